// Loaders the front-end screens share: a display object block's tiles at the
// tile allocator, and the shared background picture in plane B.
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ops.h"
#include "guest/race_gfx/race_gfx.h"

namespace {

constexpr uint32_t kBackground = 0x0B0702;  // ROM: the packed background picture
constexpr uint32_t kPlaneB = 0xE000;        // plane B's name table in the front-end mode

}  // namespace

// The tiles of the DisplayObjectBlock at A0 sent by immediate DMA to the
// tiles from vram_tile_cursor on; D5.w = the first tile, D1.w its VRAM
// address, A0 the tile data. The cursor's 16-bit add is not bounded.
void func_02088C() {
  GLUE_ENTER();
  /* 02088C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + DisplayObjectBlock::tile_count)));  glue_charge(12);
  /* 020890 */ A0 += m68k_read32(A0 + DisplayObjectBlock::tile_data);                            glue_charge(18);
  /* 020894 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A3V(vram_tile_cursor))));              glue_charge(12);
  /* 020898 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                     glue_charge(8);
  /* 02089A */ m68k_write16(A3V(vram_tile_cursor), glue_add<16>(m68k_read16(A3V(vram_tile_cursor)), D0)); glue_charge(16);
  /* 02089E */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                           glue_charge(14);
  /* 0208A0 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                                           glue_charge(16);
  /* 0208A2 */ GLUE_JSR_L(0208A2, 0010EC);
  /* 0208A8 */ glue_set<16>(D5, glue_nz<16>(m68k_read16(A7))); A7 += 2;                        glue_charge(8);
  /* 0208AA */ GLUE_RTS(0);
}

// The background picture unpacked behind the plane image at A4, its tiles
// loaded, the image filled with its first tile and its map laid at the top
// left, the whole image sent to plane B, then the image's rows from row 9 on
// sent again to the plane rows from the picture's height to row 31. A4 kept;
// D0.w = plane_bytes.
void func_01FC5A() {
  GLUE_ENTER();
  /* 01FC5A */ glue_set<16>(D0, glue_nz<16>(m68k_read16(gram::vram_map_bytes)));               glue_charge(16);
  /* 01FC60 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                     glue_charge(8);
  /* 01FC62 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                                     glue_charge(12);
  /* 01FC64 */ A4 += glue_sext16(D0);                                                           glue_charge(8);
  /* 01FC66 */ A0 = kBackground;                                                                glue_charge(12);
  /* 01FC6C */ A1 = A4;                                                                         glue_charge(4);
  /* 01FC6E */ GLUE_JSR_L(01FC6E, 004512);
  /* 01FC74 */ A0 = A4;                                                                         glue_charge(4);
  /* 01FC76 */ GLUE_BSR_W(01FC76, 02086C);
  /* 01FC7A */ A0 = m68k_read32(A4 + PictureBlock::map);                                        glue_charge(16);
  /* 01FC7E */ A0 = A0 + A4;                                                                    glue_charge(12);
  /* 01FC82 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A4 + PictureBlock::width)));           glue_charge(8);
  /* 01FC84 */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A4 + PictureBlock::height)));          glue_charge(12);
  /* 01FC88 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::vram_map_pitch)));               glue_charge(16);
  /* 01FC8E */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::vram_map_rows)));                glue_charge(16);
  /* 01FC94 */ glue_set<16>(D6, glue_nz<16>(0));                                                glue_charge(8);
  /* 01FC98 */ glue_set<16>(D7, glue_nz<16>(0));                                                glue_charge(8);
  /* 01FC9C */ A1 = m68k_read32(A7);                                                            glue_charge(12);
  /* 01FC9E */ A7 = glue_movem_predec(0x7FC0, A7, 1);                                           glue_charge(80);  // d1-d7/a0-a1
  /* 01FCA2 */ A7 = glue_movem_predec(0x0040, A7, 1);                                           glue_charge(16);  // a1
  /* 01FCA6 */ A7 = glue_movem_predec(0x1800, A7, 0);                                           glue_charge(16);  // d3-d4 (words)
  /* 01FCAA */ GLUE_JSR_L(01FCAA, 001476);
  // The whole image to plane B.
  /* 01FCB0 */ A7 = glue_movem_load(0x0018, A7, 0);                                             glue_charge(20);
  /* 01FCB4 */ A0 = m68k_read32(A7); A7 += 4;                                                   glue_charge(12);
  /* 01FCB6 */ glue_set<16>(D0, glue_nz<16>(D3));                                               glue_charge(4);
  /* 01FCB8 */ { const uint32_t mc = mulu_cycles(D4); D0 = glue_mulu(D0, D4);                   glue_charge(mc); }
  /* 01FCBA */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                           glue_charge(8);
  /* 01FCBC */ glue_set<16>(D1, glue_nz<16>(kPlaneB));                                          glue_charge(8);
  /* 01FCC0 */ GLUE_JSR_L(01FCC0, 0010EC);
  /* 01FCC6 */ A7 = glue_movem_load(0x03FE, A7, 1);                                             glue_charge(84);
  // Image rows 9 on to plane rows height..31.
  /* 01FCCA */ glue_set<16>(D0, glue_nz<16>(32));                                               glue_charge(8);
  /* 01FCCE */ glue_set<16>(D0, glue_sub<16>(D0, D2));                                          glue_charge(4);
  /* 01FCD0 */ { const uint32_t mc = mulu_cycles(D3); D0 = glue_mulu(D0, D3);                   glue_charge(mc); }
  /* 01FCD2 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                           glue_charge(8);
  /* 01FCD4 */ glue_set<16>(D1, glue_nz<16>(kPlaneB));                                          glue_charge(8);
  /* 01FCD8 */ { const uint32_t mc = mulu_cycles(D3); D2 = glue_mulu(D2, D3);                   glue_charge(mc); }
  /* 01FCDA */ glue_set<16>(D1, glue_add<16>(D1, D2));                                          glue_charge(4);
  /* 01FCDC */ A0 = m68k_read32(A7);                                                            glue_charge(12);
  /* 01FCDE */ { const uint32_t mc = mulu_cycles(9) + 4; D3 = glue_mulu(D3, 9);                 glue_charge(mc); }
  /* 01FCE2 */ A0 += glue_sext16(D3);                                                           glue_charge(8);
  /* 01FCE4 */ GLUE_JSR_L(01FCE4, 0010EC);
  /* 01FCEA */ A4 = m68k_read32(A7); A7 += 4;                                                   glue_charge(12);
  /* 01FCEC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;                        glue_charge(8);
  /* 01FCEE */ GLUE_RTS(0);
}
