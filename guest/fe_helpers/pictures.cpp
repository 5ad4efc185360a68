// Picture loaders: a PictureBlock's tiles at the tile allocator
// (vram_tile_cursor, never bounded or reset here), the pre-race picture laid
// into the plane image at decomp_buffer in the one- or two-player layout, and
// the per-cell upload that gives every map cell a VRAM tile of its own.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"
#include "guest/race_gfx/race_gfx.h"

namespace {

constexpr uint32_t kPrePicture = 0x0B4044;  // ROM: the pre-race screens' packed picture


// The VRAM write command for the byte address in the low word of dn, sent to
// the control port: the upper word cleared, the long shifted left by 2, the
// low word right by 2, bit 14 set, the words exchanged.
inline void vram_write_command(uint32_t& dn) {
  dn = glue_nz<32>(dn & 0xFFFF);                                             glue_charge(16);
  dn = glue_lsl<32>(dn, 2);                                                  glue_charge(12);
  glue_set<16>(dn, glue_lsr<16>(dn, 2));                                     glue_charge(10);
  glue_set<16>(dn, glue_nz<16>(dn | 0x4000));                                glue_charge(8);
  glue_swap(dn);                                                             glue_charge(4);
  m68k_write32(A6 + 4, glue_nz<32>(dn));                                     glue_charge(16);
}

}  // namespace

// Tile loader: D0.w tiles of the block at A0 sent by immediate DMA to the
// tiles from vram_tile_cursor on (16-bit length and address shifts); D5.w =
// the first tile.
void func_02086C() {
  GLUE_ENTER();
  /* 02086C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + MapBlock::tile_count)));         glue_charge(12);
  /* 020870 */ A0 += m68k_read32(A0 + MapBlock::tiles);                                        glue_charge(18);
  /* 020874 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));             glue_charge(12);
  /* 020878 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                    glue_charge(8);
  /* 02087A */ m68k_write16(A3V(vram_tile_cursor), glue_add<16>(m68k_read16(A3V(vram_tile_cursor)), D0)); glue_charge(16);
  /* 02087E */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                          glue_charge(14);
  /* 020880 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                                          glue_charge(16);
  /* 020882 */ GLUE_JSR_L(020882, 0010EC);
  /* 020888 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;                       glue_charge(8);
  /* 02088A */ GLUE_RTS(0);
}

// The pre-race picture: unpacked into A4, its tiles loaded, its map laid into
// the plane image at decomp_buffer at column D6, row 8 (one player), or its
// two maps at rows 1 and 15, the second with palette line 2 (two players).
void func_0207F2() {
  GLUE_ENTER();
  /* 0207F2 */ A0 = kPrePicture;                                                               glue_charge(12);
  /* 0207F8 */ A1 = A4;                                                                        glue_charge(4);
  /* 0207FA */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D6));                                    glue_charge(8);
  /* 0207FC */ GLUE_JSR_L(0207FC, 004512);
  /* 020802 */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A7))); A7 += 2;                       glue_charge(8);
  /* 020804 */ A0 = A4;                                                                        glue_charge(4);
  /* 020806 */ GLUE_BSR_W(020806, 02086C);
  /* 02080A */ A0 = m68k_read32(A4 + MapBlock::map);                                           glue_charge(16);
  /* 02080E */ A0 = A0 + A4;                                                                   glue_charge(12);
  /* 020812 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + MapBlock::width)));              glue_charge(8);
  /* 020814 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + MapBlock::height)));             glue_charge(12);
  /* 020818 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::vram_map_pitch)));              glue_charge(16);
  /* 02081E */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::vram_map_rows)));               glue_charge(16);
  /* 020824 */ glue_set<16>(D7, glue_nz<16>(8));                                               glue_charge(8);
  /* 020828 */ glue_nz<16>(m68k_read16(gram::two_player_flag));                                glue_charge(16);
  /* 02082E */ GLUE_BCC_LOCAL(CC_EQ, one_player);
  /* 020830 */ glue_set<16>(D7, glue_nz<16>(1));                                               glue_charge(8);
one_player:
  /* 020834 */ A1 = gram::decomp_buffer;                                                       glue_charge(12);
  /* 02083A */ A7 = glue_movem_predec(0x7EC0, A7, 1);                                          glue_charge(72);  // d1-d6/a0-a1
  /* 02083E */ GLUE_JSR_L(02083E, 001476);
  /* 020844 */ A7 = glue_movem_load(0x037E, A7, 1);                                            glue_charge(76);
  /* 020848 */ glue_nz<16>(m68k_read16(gram::two_player_flag));                                glue_charge(16);
  /* 02084E */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 020850 */ glue_set<16>(D5, glue_nz<16>(D5 | 0x4000));                                     glue_charge(8);
  /* 020854 */ glue_set<16>(D0, glue_nz<16>(D1));                                              glue_charge(4);
  /* 020856 */ { const uint32_t mc = mulu_cycles(D2); D0 = glue_mulu(D0, D2);                  glue_charge(mc); }
  /* 020858 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                         glue_charge(4);
  /* 02085A */ A0 += glue_sext16(D0);                                                          glue_charge(8);
  /* 02085C */ D7 = glue_nz<32>(15);                                                           glue_charge(4);
  /* 02085E */ A1 = gram::decomp_buffer;                                                       glue_charge(12);
  /* 020864 */ GLUE_JSR_L(020864, 00148E);
done:
  /* 02086A */ GLUE_RTS(0);
}

// Per-cell tile upload, with the interrupts masked by the caller: for each of
// the D3 cells of the map at A0, source tile (cell AND $07FF) of A1 written
// through the data port into the next free tile and the cell renamed to it;
// then the D2 rows of D1 cells written to the name table from D7 on. Every
// register is kept.
void func_01FB94() {
  GLUE_ENTER();
  /* 01FB94 */ A7 = glue_movem_predec(0xFFF8, A7, 1);                                          glue_charge(112);  // d0-d7/a0-a4
  /* 01FB98 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                                    glue_charge(8);
  /* 01FB9A */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                                    glue_charge(12);
  /* 01FB9C */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));             glue_charge(12);
  /* 01FBA0 */ m68k_write16(A3V(vram_tile_cursor), glue_add<16>(m68k_read16(A3V(vram_tile_cursor)), D3)); glue_charge(16);
  /* 01FBA4 */ glue_set<16>(D6, glue_nz<16>(D5));                                              glue_charge(4);
  /* 01FBA6 */ glue_set<16>(D6, glue_lsl<16>(D6, 5));                                          glue_charge(16);
  /* 01FBA8 */ glue_set<16>(D3, glue_sub<16>(D3, 1));                                          glue_charge(4);
cell:
  /* 01FBAA */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D6));                                    glue_charge(8);
  /* 01FBAC */ vram_write_command(D6);
  /* 01FBC0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0)));                                 glue_charge(8);
  /* 01FBC2 */ glue_set<16>(D4, glue_nz<16>(D0));                                              glue_charge(4);
  /* 01FBC4 */ glue_set<16>(D4, glue_nz<16>(D4 & 0xF800));                                     glue_charge(8);
  /* 01FBC8 */ glue_set<16>(D4, glue_nz<16>(D4 | D5));                                         glue_charge(4);
  /* 01FBCA */ m68k_write16(A0, glue_nz<16>(D4)); A0 += 2;                                    glue_charge(8);
  /* 01FBCC */ glue_set<16>(D0, glue_nz<16>(D0 & 0x07FF));                                     glue_charge(8);
  /* 01FBD0 */ glue_set<16>(D0, glue_lsl<16>(D0, 5));                                          glue_charge(16);
  /* 01FBD2 */ A2 = A1 + glue_sext16(D0);                                                      glue_charge(12);
  // $01FBD6-$01FBE4: eight MOVE.L (A2)+,(A6).
  for (int i = 0; i < 8; i++) {
    m68k_write32(A6, glue_nz<32>(m68k_read32(A2))); A2 += 4;                                  glue_charge(20);
  }
  /* 01FBE6 */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A7))); A7 += 2;                       glue_charge(8);
  /* 01FBE8 */ glue_set<16>(D6, glue_add<16>(D6, 32));                                         glue_charge(8);
  /* 01FBEC */ glue_set<16>(D5, glue_add<16>(D5, 1));                                          glue_charge(4);
  /* 01FBEE */ GLUE_DBRA(3, cell);
  /* 01FBF2 */ A0 = m68k_read32(A7); A7 += 4;                                                  glue_charge(12);
  /* 01FBF4 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;                       glue_charge(8);
  /* 01FBF6 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                          glue_charge(4);
row:
  /* 01FBF8 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                                    glue_charge(8);
  /* 01FBFA */ vram_write_command(D7);
  /* 01FC0E */ glue_set<16>(D0, glue_nz<16>(D1));                                              glue_charge(4);
  /* 01FC10 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                          glue_charge(4);
words:
  /* 01FC12 */ m68k_write16(A6, glue_nz<16>(m68k_read16(A0))); A0 += 2;                       glue_charge(12);
  /* 01FC14 */ GLUE_DBRA(0, words);
  /* 01FC18 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;                       glue_charge(8);
  /* 01FC1A */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(gram::vram_map_pitch)));         glue_charge(16);
  /* 01FC20 */ GLUE_DBRA(2, row);
  /* 01FC24 */ A7 = glue_movem_load(0x1FFF, A7, 1);                                            glue_charge(116);
  /* 01FC28 */ GLUE_RTS(0);
}
