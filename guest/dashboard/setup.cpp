// The race-start dashboard set-up: the six fixed sprite entries of the
// track-map markers, the twelve dashboard sprite tiles from the cartridge
// (with a player's alternative four-tile pattern when that player's option
// byte, or in a demonstration the track's, is 2), the plane-A layout, both
// players' dashboard tiles cleared by one VRAM fill, then player 1's panels
// by a call and, with two players, player 2's by falling into the panel
// routine, whose RTS then returns to race main.
#include "guest/boot/sys.h"
#include "guest/dashboard/dashboard.h"
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

namespace {

// Y, size and link, attribute, X of the six fixed entries; entries 5, 4, 3
// repeat 0, 1, 2 103 lines lower.
constexpr uint16_t kFixedSprites[24] = {
    0x008E, 0x0500, 0x8106, 0x0130, 0x009E, 0x0500, 0x810E, 0x0140, 0x0096, 0x0500, 0xA10A, 0x0138,
    0x00FD, 0x0500, 0xA10A, 0x0138, 0x0105, 0x0500, 0x810E, 0x0140, 0x00F5, 0x0500, 0x8106, 0x0130,
};

// MOVE.L A0,-(A7); MOVE.L D7,-(A7); MOVE.L #command,4(A6); MOVE.W #bytes,D7;
// LSR.W #2,D7; SUBQ.W #1,D7; LEA rom,A0; the longs to the data port;
// MOVE.L (A7)+,D7; MOVEA.L (A7)+,A0.
void sprite_tiles(uint32_t command, uint16_t bytes, uint32_t rom) {
  A7 -= 4; m68k_write32(A7, A0);                                                  glue_charge(12);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(D7));                                     glue_charge(12);
  m68k_write32(A6 + 4, glue_nz<32>(command));                                     glue_charge(24);
  glue_set<16>(D7, glue_nz<16>(bytes));                                           glue_charge(8);
  glue_set<16>(D7, glue_lsr<16>(D7, 2));                                          glue_charge(10);
  glue_set<16>(D7, glue_sub<16>(D7, 1));                                          glue_charge(4);
  A0 = rom;                                                                       glue_charge(12);
l_long:
  m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;                       glue_charge(20);
  GLUE_DBRA(7, l_long);
  D7 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                                    glue_charge(12);
  A0 = m68k_read32(A7); A7 += 4;                                                  glue_charge(12);
}

}  // namespace

void func_00F7FA() {
  GLUE_ENTER();
  // The fixed sprite entries.
  /* 00F7FA */ A0 = gram::map_markers;                                            glue_charge(12);
  for (uint16_t w : kFixedSprites) {  // $00F800-$00F85C
    m68k_write16(A0, glue_nz<16>(w)); A0 += 2;                                    glue_charge(12);
  }
  // The dashboard sprite tiles $106-$111.
  /* 00F860 */ sprite_tiles(0x60C00000, 0x0180, dash_rom::sprite_tiles);
  // Player 1's option byte, the track's in a demonstration: 2 loads pattern $106's alternative.
  /* 00F884 */ A0 = m68k_read32(A3V(track_record_ptr));                           glue_charge(16);
  /* 00F888 */ guest_move_d<8>(D0, m68k_read8(A3VO(player1_record, gram::pr_option_byte9)));  glue_charge(12);
  /* 00F88C */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                          glue_charge(12);
  /* 00F890 */ GLUE_BCC_LOCAL(CC_EQ, l_p1_byte);
  /* 00F892 */ guest_move_d<8>(D0, m68k_read8(A0 + TrackRecord::demo_option_p1));  glue_charge(12);
l_p1_byte:
  /* 00F896 */ glue_cmp<8>(D0, 2);                                                glue_charge(8);
  /* 00F89A */ GLUE_BCC_LOCAL(CC_NE, l_p2_byte);
  /* 00F89C */ sprite_tiles(0x60C00000, 0x0080, dash_rom::sprite_tiles_alt1);
l_p2_byte:
  // Player 2's, read in a one-player race too: 2 loads pattern $10A's alternative.
  /* 00F8C0 */ guest_move_d<8>(D0, m68k_read8(A3VO(player2_record, gram::pr_option_byte9)));  glue_charge(12);
  /* 00F8C4 */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                          glue_charge(12);
  /* 00F8C8 */ GLUE_BCC_LOCAL(CC_EQ, l_p2_test);
  /* 00F8CA */ guest_move_d<8>(D0, m68k_read8(A0 + TrackRecord::demo_option_p2));  glue_charge(12);
l_p2_test:
  /* 00F8CE */ glue_cmp<8>(D0, 2);                                                glue_charge(8);
  /* 00F8D2 */ GLUE_BCC_LOCAL(CC_NE, l_layout);
  /* 00F8D4 */ sprite_tiles(0x61400000, 0x0080, dash_rom::sprite_tiles_alt2);
l_layout:
  /* 00F8F8 */ GLUE_BSR_W(00F8F8, 00FD9C);
  // Tile 4 and its VRAM address kept on the stack around the fill of $0080-$20BF.
  /* 00F8FC */ glue_set<16>(D1, glue_nz<16>(4));                                  glue_charge(8);
  /* 00F900 */ guest_move_d<16>(D0, D1);                                          glue_charge(4);
  /* 00F902 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                             glue_charge(16);
  /* 00F904 */ A7 = glue_movem_predec(0xC000, A7, 0);                             glue_charge(16);
  /* 00F908 */ glue_set<16>(D0, glue_nz<16>(0x203F));                             glue_charge(8);
  /* 00F90C */ glue_set<16>(D2, glue_nz<16>(0x0000));                             glue_charge(8);
  /* 00F910 */ GLUE_JSR_L(00F910, 0011CC);
  /* 00F916 */ A7 = glue_movem_load(0x0003, A7, 0);                               glue_charge(20);
  /* 00F91A */ D0 = glue_bset(D0, 15);                                            glue_charge(12);
  // Player 1's panels.
  /* 00F91E */ A0 = gram::hud_sprites_p1;                                         glue_charge(12);
  /* 00F924 */ A4 = A3V(player1_record);                                          glue_charge(8);
  /* 00F928 */ glue_set<16>(D6, glue_nz<16>(0x0090));                             glue_charge(8);
  /* 00F92C */ glue_set<16>(D7, glue_nz<16>(0x008E));                             glue_charge(8);
  /* 00F930 */ GLUE_BSR_W(00F930, 00F952);
  /* 00F934 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                    glue_charge(12);
  /* 00F938 */ GLUE_BCC_LOCAL(CC_NE, l_player2);
  /* 00F93A */ GLUE_RTS(0);
l_player2:
  // Player 2's panels from tile $85: the panel routine gives D1 back.
  /* 00F93C */ A0 = gram::hud_sprites_p2;                                         glue_charge(12);
  /* 00F942 */ A4 = A3V(player2_record);                                          glue_charge(8);
  /* 00F946 */ glue_set<16>(D6, glue_nz<16>(0x0090));                             glue_charge(8);
  /* 00F94A */ glue_set<16>(D7, glue_nz<16>(0x00F5));                             glue_charge(8);
  /* 00F94E */ glue_set<16>(D1, glue_add<16>(D1, 0x1020));                        glue_charge(8);
  GLUE_FALL(00F952);
}
