// The options screen's phase dispatch and sprite refresh. The dispatch reads
// the handler long of (phase AND 3) through the bus and jumps to it, so a
// phase above 3 selects the handler of its two low bits. The refresh draws
// player 1's half at cell (7, 9), or (7, 2) and player 2's at (7, 16) with
// two players (player 2's tile base two palette lines further), and queues
// the sprite table only when it holds sprites.
#include "guest/fe_screens/options_screen.h"

#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/race_gfx/race_gfx.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kPhaseTable = 0x0201B8;  // options_phase_table: four handler longs
constexpr uint32_t kTilesOnly = 0x0B684E;   // packed picture: its tiles only
constexpr uint32_t kPanelPicture = 0x0B469A;  // packed picture: its map at each panel on plane B
constexpr uint32_t kSpriteBlock = 0x0B4C0C;  // packed display object block
constexpr uint32_t kPaletteA = 0x0B4BEC, kPaletteB = 0x01E6E2;  // lines 0 and 1 (2 and 3)

// The 68000's MOVE.L An,-(A7) and MOVEA.L (A7)+,An.
inline void push_long(uint32_t v) { A7 -= 4; m68k_write32(A7, glue_nz<32>(v)); }
inline uint32_t pop_long() { const uint32_t v = m68k_read32(A7); A7 += 4; return v; }
inline void push_word(uint32_t v) { A7 -= 2; m68k_write16(A7, glue_nz<16>(v)); }
inline uint32_t pop_word() { const uint32_t v = m68k_read16(A7); A7 += 2; return v; }

static_assert(gram::options_obj_p2 - gram::options_obj_p1 == OptionsWork::player2);
static_assert(gram::options_vscroll - gram::options_obj_p1 == OptionsWork::vscroll);
static_assert(gram::options_sprite_table - gram::options_obj_p1 == OptionsWork::sprite_table);
static_assert(gram::options_plane_a_image - gram::options_obj_p1 == OptionsWork::plane_a);
static_assert(gram::options_sprite_work - gram::options_obj_p1 == OptionsWork::sprite_work);
static_assert(gram::options_sprite_block - gram::options_obj_p1 == OptionsWork::sprite_block);

}  // namespace

// The options screen: built with the display off and interrupts masked,
// faded in, then one frame per pass until the active players' results (ANDed
// with two players) are non-zero; the values go back to the option bytes,
// the palette fades out and the display is switched off.
void func_01FD48() {
  GLUE_ENTER();
  /* 01FD48 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 01FD4C */ A6 = 0xC00000;                                                glue_charge(12);
  /* 01FD52 */ GLUE_BSR_W(01FD52, 01F508);
  /* 01FD56 */ fe_display(false);
  /* 01FD66 */ fe_vdp_register(0x8C00, gram::vdp_reg_shadow + 2 * 12);
  /* 01FD74 */ GLUE_JSR_L(01FD74, 001372);
  /* 01FD7A */ fe_handler_pair(0x01FCF0, 0x01FD3C);
  // VRAM bytes 0-63 cleared; tiles from 1 on.
  /* 01FD9E */ m68k_write32(A6 + 4, glue_nz<32>(0x40000000));                glue_charge(24);
  /* 01FDA6 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
  /* 01FDAA */ D0 = glue_nz<32>(0);                                          glue_charge(4);
clear_vram:
  /* 01FDAC */ m68k_write32(A6, glue_nz<32>(D0));                            glue_charge(12);
  /* 01FDAE */ GLUE_DBRA(7, clear_vram);
  /* 01FDB2 */ m68k_write16(A3V(vram_tile_cursor), glue_nz<16>(1));          glue_charge(16);
  // The pictures unpacked behind the plane-B image.
  /* 01FDB8 */ A4 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01FDBE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::plane_bytes))); glue_charge(16);
  /* 01FDC4 */ A4 += glue_sext16(D0);                                        glue_charge(8);
  /* 01FDC6 */ A0 = kTilesOnly;                                              glue_charge(12);
  /* 01FDCC */ A1 = A4;                                                      glue_charge(4);
  /* 01FDCE */ GLUE_JSR_L(01FDCE, 004512);
  /* 01FDD4 */ A0 = A4;                                                      glue_charge(4);
  /* 01FDD6 */ GLUE_BSR_W(01FDD6, 02086C);
  /* 01FDDA */ glue_set<16>(D6, glue_nz<16>(1));                             glue_charge(8);
  /* 01FDDE */ GLUE_BSR_W(01FDDE, 0207F2);
  /* 01FDE2 */ A0 = kPanelPicture;                                           glue_charge(12);
  /* 01FDE8 */ A1 = A4;                                                      glue_charge(4);
  /* 01FDEA */ GLUE_JSR_L(01FDEA, 004512);
  /* 01FDF0 */ A0 = A4;                                                      glue_charge(4);
  /* 01FDF2 */ GLUE_BSR_W(01FDF2, 02086C);
  // Its map at column 7 of row 9 (rows 2 and 16, line 2 for the second).
  /* 01FDF6 */ glue_set<16>(D6, glue_nz<16>(7));                             glue_charge(8);
  /* 01FDFA */ A0 = m68k_read32(A4 + 4);                                     glue_charge(16);
  /* 01FDFE */ A0 = A0 + A4;                                                 glue_charge(12);
  /* 01FE02 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));               glue_charge(8);
  /* 01FE04 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + 2)));           glue_charge(12);
  /* 01FE08 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes))); glue_charge(16);
  /* 01FE0E */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows)));  glue_charge(16);
  /* 01FE14 */ glue_set<16>(D7, glue_nz<16>(9));                             glue_charge(8);
  /* 01FE18 */ glue_nz<16>(m68k_read16(gram::two_player_flag));              glue_charge(16);
  /* 01FE1E */ GLUE_BCC_LOCAL(CC_EQ, one_panel);
  /* 01FE20 */ glue_set<16>(D7, glue_nz<16>(2));                             glue_charge(8);
one_panel:
  /* 01FE24 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01FE2A */ A7 = glue_movem_predec(0x7FC0, A7, 1);                        glue_charge(80);  // d1-d7/a0-a1
  /* 01FE2E */ GLUE_JSR_L(01FE2E, 00148E);
  /* 01FE34 */ A7 = glue_movem_load(0x03FE, A7, 1);                          glue_charge(84);
  /* 01FE38 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 01FE3C */ GLUE_BCC_LOCAL(CC_EQ, plane_b);
  /* 01FE3E */ glue_set<16>(D5, glue_nz<16>(D5 | 0x4000));                   glue_charge(8);
  /* 01FE42 */ glue_set<16>(D7, glue_nz<16>(16));                            glue_charge(8);
  /* 01FE46 */ GLUE_JSR_L(01FE46, 00148E);
plane_b:
  /* 01FE4C */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 01FE52 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 01FE58 */ glue_set<16>(D1, glue_nz<16>(0xE000));                        glue_charge(8);
  /* 01FE5C */ GLUE_JSR_L(01FE5C, 0010EC);
  // Both objects' palette fields: delay 0, reload 1, the line mask, the
  // two palettes with every component halved.
  /* 01FE62 */ A4 = A3V(options_obj_p1);                                     glue_charge(8);
  /* 01FE66 */ A0 = A4 + 50;                                                 glue_charge(8);
  /* 01FE6A */ A1 = A4 + 170;                                                glue_charge(8);
  /* 01FE6E */ m68k_read16(A0); m68k_write16(A0, glue_clr()); A0 += 2;       glue_charge(12);
  /* 01FE70 */ m68k_read16(A1); m68k_write16(A1, glue_clr()); A1 += 2;       glue_charge(12);
  /* 01FE72 */ m68k_write16(A0, glue_nz<16>(1)); A0 += 2;                    glue_charge(12);
  /* 01FE76 */ m68k_write16(A1, glue_nz<16>(1)); A1 += 2;                    glue_charge(12);
  /* 01FE7A */ m68k_write16(A0, glue_nz<16>(3)); A0 += 2;                    glue_charge(12);
  /* 01FE7E */ m68k_write16(A1, glue_nz<16>(12)); A1 += 2;                   glue_charge(12);
  /* 01FE82 */ A2 = kPaletteA;                                               glue_charge(12);
  /* 01FE88 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
halve_a:
  /* 01FE8C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A2))); A2 += 2;      glue_charge(8);
  /* 01FE8E */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                        glue_charge(8);
  /* 01FE90 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0EEE));                   glue_charge(8);
  /* 01FE94 */ m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                   glue_charge(8);
  /* 01FE96 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                   glue_charge(8);
  /* 01FE98 */ GLUE_DBRA(7, halve_a);
  /* 01FE9C */ A2 = kPaletteB;                                               glue_charge(12);
  /* 01FEA2 */ glue_set<16>(D7, glue_nz<16>(15));                            glue_charge(8);
halve_b:
  /* 01FEA6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A2))); A2 += 2;      glue_charge(8);
  /* 01FEA8 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                        glue_charge(8);
  /* 01FEAA */ glue_set<16>(D0, glue_nz<16>(D0 & 0x0EEE));                   glue_charge(8);
  /* 01FEAE */ m68k_write16(A0, glue_nz<16>(D0)); A0 += 2;                   glue_charge(8);
  /* 01FEB0 */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                   glue_charge(8);
  /* 01FEB2 */ GLUE_DBRA(7, halve_b);
  // The sprite block; an unpack ending at or past $1000000 stops the game
  // with a blue backdrop.
  /* 01FEB6 */ A0 = kSpriteBlock;                                            glue_charge(12);
  /* 01FEBC */ A1 = A4 + OptionsWork::sprite_block;                          glue_charge(8);
  /* 01FEC0 */ GLUE_JSR_L(01FEC0, 004512);
  /* 01FEC6 */ D0 = glue_nz<32>(A1);                                         glue_charge(4);
  /* 01FEC8 */ D0 = glue_nz<32>(D0 & 0xFF000000);                            glue_charge(16);
  /* 01FECE */ GLUE_BCC_LOCAL(CC_EQ, unpacked);
  /* 01FED0 */ m68k_write32(A6 + 4, glue_nz<32>(0xC0000000));                glue_charge(24);
  /* 01FED8 */ m68k_write16(A6, glue_nz<16>(0x0E00));                        glue_charge(12);
  /* 01FEDC */ GLUE_ILLEGAL(01FEDC);
  return;
unpacked:
  /* 01FEDE */ A0 = A4 + OptionsWork::sprite_block;                          glue_charge(8);
  /* 01FEE2 */ GLUE_BSR_W(01FEE2, 02088C);
  // The plane-A image cleared, the panel frames (object 1) in line 1 (and 3).
  /* 01FEE6 */ A0 = A4 + OptionsWork::sprite_block;                          glue_charge(8);
  /* 01FEEA */ A1 = A4 + OptionsWork::plane_a;                               glue_charge(8);
  /* 01FEEE */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::plane_row_bytes))); glue_charge(16);
  /* 01FEF4 */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::plane_rows)));  glue_charge(16);
  /* 01FEFA */ glue_set<16>(D7, glue_nz<16>(D3));                            glue_charge(4);
  /* 01FEFC */ { const uint32_t mc = mulu_cycles(D4); D7 = glue_mulu(D7, D4); glue_charge(mc); }
  /* 01FEFE */ glue_set<16>(D7, glue_lsr<16>(D7, 2));                        glue_charge(10);
  /* 01FF00 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                        glue_charge(4);
  /* 01FF02 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 01FF04 */ push_long(A1);                                                glue_charge(12);
clear_plane:
  /* 01FF06 */ m68k_write32(A1, glue_nz<32>(D0)); A1 += 4;                   glue_charge(12);
  /* 01FF08 */ GLUE_DBRA(7, clear_plane);
  /* 01FF0C */ A1 = pop_long();                                              glue_charge(12);
  /* 01FF0E */ glue_set<16>(D6, glue_nz<16>(7));                             glue_charge(8);
  /* 01FF12 */ glue_set<16>(D7, glue_nz<16>(9));                             glue_charge(8);
  /* 01FF16 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 01FF1A */ GLUE_BCC_LOCAL(CC_EQ, one_frame);
  /* 01FF1C */ glue_set<16>(D7, glue_nz<16>(2));                             glue_charge(8);
one_frame:
  /* 01FF20 */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 01FF24 */ push_word(D5);                                                glue_charge(8);
  /* 01FF26 */ glue_set<16>(D5, glue_add<16>(D5, 0x2000));                   glue_charge(8);
  /* 01FF2A */ GLUE_BSR_W(01FF2A, 0208AC);
  /* 01FF2E */ glue_set<16>(D5, glue_nz<16>(pop_word()));                    glue_charge(8);
  /* 01FF30 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 01FF34 */ GLUE_BCC_LOCAL(CC_EQ, plane_a);
  /* 01FF36 */ glue_set<16>(D7, glue_nz<16>(16));                            glue_charge(8);
  /* 01FF3A */ push_word(D5);                                                glue_charge(8);
  /* 01FF3C */ glue_set<16>(D0, glue_nz<16>(1));                             glue_charge(8);
  /* 01FF40 */ glue_set<16>(D5, glue_add<16>(D5, 0x6000));                   glue_charge(8);
  /* 01FF44 */ GLUE_BSR_W(01FF44, 0208AC);
  /* 01FF48 */ glue_set<16>(D5, glue_nz<16>(pop_word()));                    glue_charge(8);
plane_a:
  /* 01FF4A */ push_word(D5);                                                glue_charge(8);
  /* 01FF4C */ A0 = A4 + OptionsWork::plane_a;                               glue_charge(8);
  /* 01FF50 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::plane_words))); glue_charge(16);
  /* 01FF56 */ glue_set<16>(D1, glue_nz<16>(0xC000));                        glue_charge(8);
  /* 01FF5A */ GLUE_JSR_L(01FF5A, 0010EC);
  /* 01FF60 */ A0 = A3V(options_vscroll);                                    glue_charge(8);
  /* 01FF64 */ glue_set<16>(D7, glue_nz<16>(127));                           glue_charge(8);
  /* 01FF68 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
clear_vscroll:
  /* 01FF6A */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                   glue_charge(12);
  /* 01FF6C */ GLUE_DBRA(7, clear_vscroll);
  // Phase, pad byte, row and level cursor of both objects; the values in,
  // and their copies as the start values.
  /* 01FF70 */ m68k_read16(A4); m68k_write16(A4, glue_clr());                glue_charge(12);
  /* 01FF72 */ m68k_read16(A4 + 120); m68k_write16(A4 + 120, glue_clr());    glue_charge(16);
  /* 01FF76 */ m68k_read16(A4 + 2); m68k_write16(A4 + 2, glue_clr());        glue_charge(16);
  /* 01FF7A */ m68k_read16(A4 + 122); m68k_write16(A4 + 122, glue_clr());    glue_charge(16);
  /* 01FF7E */ m68k_read16(A4 + 6); m68k_write16(A4 + 6, glue_clr());        glue_charge(16);
  /* 01FF82 */ m68k_read16(A4 + 126); m68k_write16(A4 + 126, glue_clr());    glue_charge(16);
  /* 01FF86 */ m68k_read16(A4 + 8); m68k_write16(A4 + 8, glue_clr());        glue_charge(16);
  /* 01FF8A */ m68k_read16(A4 + 128); m68k_write16(A4 + 128, glue_clr());    glue_charge(16);
  /* 01FF8E */ GLUE_BSR_W(01FF8E, 020114);
  /* 01FF92 */ A0 = A4 + 10;                                                 glue_charge(8);
  /* 01FF96 */ A1 = A4 + 30;                                                 glue_charge(8);
  /* 01FF9A */ glue_set<16>(D7, glue_nz<16>(9));                             glue_charge(8);
copy_p1:
  /* 01FF9E */ m68k_write16(A1, glue_nz<16>(m68k_read16(A0))); A0 += 2; A1 += 2; glue_charge(12);
  /* 01FFA0 */ GLUE_DBRA(7, copy_p1);
  /* 01FFA4 */ A0 = A4 + 130;                                                glue_charge(8);
  /* 01FFA8 */ A1 = A4 + 150;                                                glue_charge(8);
  /* 01FFAC */ glue_set<16>(D7, glue_nz<16>(9));                             glue_charge(8);
copy_p2:
  /* 01FFB0 */ m68k_write16(A1, glue_nz<16>(m68k_read16(A0))); A0 += 2; A1 += 2; glue_charge(12);
  /* 01FFB2 */ GLUE_DBRA(7, copy_p2);
  /* 01FFB6 */ GLUE_BSR_W(01FFB6, 020458);
  // Fade-in.
  /* 01FFBA */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr()); glue_charge(20);
  /* 01FFC0 */ g_cpu.SR = 0x2300;                                            glue_charge(16);
  /* 01FFC4 */ fe_frame_wait();
  /* 01FFD6 */ fe_display(true);
  /* 01FFE6 */ fe_fade_in_args(3, kPaletteA, kPaletteB);
  /* 020004 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 020008 */ GLUE_BCC_LOCAL(CC_EQ, fade);
  /* 02000A */ A2 = A0;                                                      glue_charge(4);
  /* 02000C */ A3 = A1;                                                      glue_charge(4);
  /* 02000E */ glue_set<16>(D0, glue_nz<16>(D0 | 0x000C));                   glue_charge(8);
fade:
  /* 020012 */ GLUE_JSR_L(020012, 001680);
  /* 020018 */ A7 = glue_movem_load(0x1F00, A7, 1);                          glue_charge(52);  // a0-a4
  /* 02001C */ glue_set<16>(D5, glue_nz<16>(pop_word()));                    glue_charge(8);
  // One frame a pass.
frame:
  /* 02001E */ fe_frame_wait();
  /* 020030 */ push_long(A4);                                                glue_charge(12);
  /* 020032 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(gram::pad1_buttons)));  glue_charge(16);
  /* 020038 */ GLUE_BSR_W(020038, 0201AA);
  /* 02003C */ A4 = pop_long();                                              glue_charge(12);
  /* 02003E */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 020042 */ GLUE_BCC_LOCAL(CC_EQ, refresh);
  /* 020044 */ push_long(A4);                                                glue_charge(12);
  /* 020046 */ push_word(D0);                                                glue_charge(8);
  /* 020048 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(pad2_buttons))));  glue_charge(12);
  /* 02004C */ A4 += OptionsWork::player2;                                   glue_charge(8);
  /* 020050 */ GLUE_BSR_W(020050, 0201AA);
  /* 020054 */ glue_set<16>(D1, glue_nz<16>(pop_word()));                    glue_charge(8);
  /* 020056 */ glue_set<16>(D0, glue_nz<16>(D0 & D1));                      glue_charge(4);
  /* 020058 */ A4 = pop_long();                                              glue_charge(12);
refresh:
  /* 02005A */ push_word(D0);                                                glue_charge(8);
  /* 02005C */ GLUE_BSR_W(02005C, 020458);
  /* 020060 */ glue_set<16>(D0, glue_nz<16>(pop_word()));                    glue_charge(8);
  /* 020062 */ glue_nz<16>(D0);                                              glue_charge(4);
  /* 020064 */ GLUE_BCC_LOCAL(CC_EQ, frame);
  // The values back; fade out; display off.
  /* 020068 */ GLUE_BSR_W(020068, 02009A);
  /* 02006C */ GLUE_JSR_L(02006C, 0014FC);
  /* 020072 */ fe_frame_wait();
  /* 020084 */ fe_display(false);
  /* 020094 */ g_cpu.SR = 0x2700;                                            glue_charge(16);
  /* 020098 */ GLUE_RTS(0);
}

void func_0201AA() {
  GLUE_ENTER();
  /* 0201AA */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4)));               glue_charge(8);
  /* 0201AC */ glue_set<16>(D1, glue_nz<16>(D1 & 3));                        glue_charge(8);
  /* 0201B0 */ glue_set<16>(D1, glue_lsl<16>(D1, 2));                        glue_charge(10);
  /* 0201B2 */ A0 = m68k_read32(kPhaseTable + glue_sext16(D1));              glue_charge(18);
  /* 0201B6 */ GLUE_JMP_DYN(8, 0, A0);
}

void func_020458() {
  GLUE_ENTER();
  /* 020458 */ A2 = A4 + OptionsWork::sprite_work;                           glue_charge(8);
  /* 02045C */ GLUE_JSR_L(02045C, 001C82);
  /* 020462 */ A0 = A4 + OptionsWork::sprite_block;                          glue_charge(8);
  /* 020466 */ glue_set<16>(D6, glue_nz<16>(7));                             glue_charge(8);
  /* 02046A */ glue_set<16>(D7, glue_nz<16>(9));                             glue_charge(8);
  /* 02046E */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 020472 */ GLUE_BCC_LOCAL(CC_EQ, origin);
  /* 020474 */ glue_set<16>(D7, glue_nz<16>(2));                             glue_charge(8);
origin:
  /* 020478 */ glue_set<16>(D6, glue_lsl<16>(D6, 3));                        glue_charge(12);
  /* 02047A */ glue_set<16>(D6, glue_add<16>(D6, 128));                      glue_charge(8);
  /* 02047E */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                        glue_charge(12);
  /* 020480 */ glue_set<16>(D7, glue_add<16>(D7, 128));                      glue_charge(8);
  /* 020484 */ A1 = A4;                                                      glue_charge(4);
  /* 020486 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 020488 */ GLUE_BSR_W(020488, 0204E0);
  /* 02048C */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 02048E */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));              glue_charge(12);
  /* 020492 */ GLUE_BCC_LOCAL(CC_EQ, table);
  /* 020494 */ glue_set<16>(D7, glue_nz<16>(16));                            glue_charge(8);
  /* 020498 */ glue_set<16>(D7, glue_lsl<16>(D7, 3));                        glue_charge(12);
  /* 02049A */ glue_set<16>(D7, glue_add<16>(D7, 128));                      glue_charge(8);
  /* 02049E */ A1 = A4 + OptionsWork::player2;                               glue_charge(8);
  /* 0204A2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                   glue_charge(8);
  /* 0204A4 */ glue_set<16>(D5, glue_add<16>(D5, 0x4000));                   glue_charge(8);
  /* 0204A8 */ GLUE_BSR_W(0204A8, 0204E0);
  /* 0204AC */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
table:
  /* 0204AE */ A0 = A4 + OptionsWork::sprite_table;                          glue_charge(8);
  /* 0204B2 */ GLUE_JSR_L(0204B2, 001D1A);
  /* 0204B8 */ A0 = A4;                                                      glue_charge(4);
  /* 0204BA */ A0 += OptionsWork::sprite_table;                              glue_charge(12);
  /* 0204BE */ glue_set<16>(D0, glue_nz<16>(D7));                            glue_charge(4);
  /* 0204C0 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0204C2 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                        glue_charge(10);
  /* 0204C4 */ glue_set<16>(D1, glue_nz<16>(0xA800));                        glue_charge(8);
  /* 0204C8 */ D2 = glue_nz<32>(0x00804000);                                 glue_charge(12);
  /* 0204CE */ GLUE_JSR_L(0204CE, 001272);
done:
  /* 0204D4 */ GLUE_RTS(0);
}
