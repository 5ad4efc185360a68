// The end of the race-screen loading: the track's own blocks, two road words,
// then either the two players' name labels drawn from a font at tiles $1A9 and
// $1BB or (in a demonstration race) the picture block at tile $1A9, and always
// the block at tile $19F. The last routine's RTS returns to the race main.
#include "guest/boot/sys.h"
#include "guest/guest_ram.h"
#include "guest/race_gfx/race_gfx.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

// A work-RAM variable reached as a displacement from A3 (the RAM base).
inline uint32_t a3(uint32_t address) { return A3 + glue_sext16(address - gram::ram_base); }

constexpr uint32_t kLabelFont = 0x0A011C;     // packed font of the name labels
constexpr uint32_t kPictureBlock = 0x0A0000;  // packed picture block (tile $1A9, demonstration races)
constexpr uint32_t kBlock19F = 0x0A0096;      // packed block of tile $19F
constexpr uint32_t kFont = 0xFF9F48;          // the unpacked font, right after the label being built

// The TileBlock unpacked at decomp_buffer made ready for the immediate DMA
// of its T tiles (word +12) from its pattern offset (long +8) to tile `tile`:
// A0 = patterns, D0.w = T * 16 words, D1.w = tile * 32.
inline void tile_block_dma_args(uint32_t tile) {
  A0 = gram::decomp_buffer;                                                  glue_charge(12);  // lea decomp_buffer,a0
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + 12)));                      glue_charge(12);  // move.w 12(a0),d0
  A0 += m68k_read32(A0 + 8);                                                 glue_charge(18);  // adda.l 8(a0),a0
  glue_set<16>(D0, glue_lsl<16>(D0, 4));                                     glue_charge(14);  // lsl.w #4,d0
  glue_set<16>(D1, glue_nz<16>(tile));                                       glue_charge(8);   // move.w #tile,d1
  glue_set<16>(D1, glue_lsl<16>(D1, 5));                                     glue_charge(16);  // lsl.w #5,d1
}

}  // namespace

// Stores the track's byte +$AC as the high byte of $FF2412, then the set.
void func_002BEC() {
  GLUE_ENTER();
  /* 002BEC */ A0 = m68k_read32(gram::track_record_ptr);                     glue_charge(20);
  /* 002BF2 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + 0xAC)));           glue_charge(12);
  /* 002BF6 */ glue_set<16>(D0, glue_lsl<16>(D0, 8));                        glue_charge(22);
  /* 002BF8 */ m68k_write16(a3(gram::band_shear_step), glue_nz<16>(D0));      glue_charge(12);
  GLUE_FALL(002BFC);
}

void func_002BFC() {
  GLUE_ENTER();
  /* 002BFC */ m68k_write32(a3(gram::block_copy_ptr), glue_nz<32>(gram::block_copy_area));  glue_charge(24);
  /* 002C04 */ GLUE_BSR_W(002C04, 0021B6);
  /* 002C08 */ GLUE_BSR_W(002C08, 00224A);
  /* 002C0C */ A0 = m68k_read32(a3(gram::track_record_ptr));                 glue_charge(16);
  /* 002C10 */ m68k_write16(a3(gram::band_scroll_base), glue_nz<16>(m68k_read16(A0 + 0x94)));  glue_charge(20);
  /* 002C16 */ m68k_write16(a3(gram::band_offset_base), glue_nz<16>(m68k_read16(A0 + 0x96)));  glue_charge(20);
  /* 002C1C */ glue_nz<16>(m68k_read16(a3(gram::demo_mode)));               glue_charge(12);
  /* 002C20 */ GLUE_BCC(CC_NE, 002CE4);
  /* 002C24 */ A0 = kLabelFont;                                              glue_charge(12);
  /* 002C2A */ A1 = kFont;                                                   glue_charge(12);
  /* 002C30 */ GLUE_JSR_L(002C30, 004512);
  /* 002C36 */ A2 = a3(gram::player1_name);                                  glue_charge(8);
  /* 002C3A */ A4 = a3(gram::player1_record);                                glue_charge(8);
  /* 002C3E */ glue_set<16>(D0, glue_nz<16>(0x1A9));                         glue_charge(8);
  /* 002C42 */ GLUE_BSR_S(002C42, 002C56);
  /* 002C44 */ A2 = a3(gram::player2_name);                                  glue_charge(8);
  /* 002C48 */ A4 = a3(gram::player2_record);                                glue_charge(8);
  /* 002C4C */ glue_set<16>(D0, glue_nz<16>(0x1BB));                         glue_charge(8);
  /* 002C50 */ GLUE_BSR_S(002C50, 002C56);
  /* 002C52 */ GLUE_BRA(002D12);
}

// One 12-character label (A2 = text, D0.w = first tile): the text up to its
// first "." centred in 12 spaces at decomp_buffer, then each character's glyph
// (8 longs of the font) to VRAM from tile D0.
void func_002C56() {
  GLUE_ENTER();
  /* 002C56 */ A0 = a3(gram::decomp_buffer);                                 glue_charge(8);
  /* 002C5A */ D1 = glue_nz<32>(0x20202020);                                 glue_charge(12);
  /* 002C60 */ m68k_write32(A0, glue_nz<32>(D1));                            glue_charge(12);
  /* 002C62 */ m68k_write32(A0 + 4, glue_nz<32>(D1));                        glue_charge(16);
  /* 002C66 */ m68k_write32(A0 + 8, glue_nz<32>(D1));                        glue_charge(16);
  /* 002C6A */ A7 -= 4; m68k_write32(A7, A2);                                glue_charge(12);
  /* 002C6C */ D2 = glue_nz<32>(0);                                          glue_charge(4);
  /* 002C6E */ D3 = glue_nz<32>(11);                                         glue_charge(4);
l_002C70:
  /* 002C70 */ glue_cmp<8>(m68k_read8(A2), 0x2E); A2 += 1;                   glue_charge(12);
  /* 002C74 */ GLUE_BCC_LOCAL(CC_EQ, l_002C7C);
  /* 002C76 */ glue_set<16>(D2, glue_add<16>(D2, 1));                        glue_charge(4);
  /* 002C78 */ GLUE_DBRA(3, l_002C70);
l_002C7C:
  /* 002C7C */ A2 = m68k_read32(A7); A7 += 4;                                glue_charge(12);
  /* 002C7E */ glue_nz<16>(D2);                                              glue_charge(4);
  /* 002C80 */ GLUE_BCC_LOCAL(CC_EQ, l_002C96);
  /* 002C82 */ glue_set<16>(D3, glue_nz<16>(D2));                            glue_charge(4);
  /* 002C84 */ glue_set<16>(D3, glue_lsr<16>(D3, 1));                        glue_charge(8);
  /* 002C86 */ D1 = glue_nz<32>(6);                                          glue_charge(4);
  /* 002C88 */ glue_set<16>(D1, glue_sub<16>(D1, D3));                       glue_charge(4);
  /* 002C8A */ A1 = A0 + glue_sext16(D1);                                    glue_charge(12);
  /* 002C8E */ glue_set<16>(D2, glue_sub<16>(D2, 1));                        glue_charge(4);
l_002C90:
  /* 002C90 */ m68k_write8(A1, glue_nz<8>(m68k_read8(A2))); A2 += 1; A1 += 1;  glue_charge(12);
  /* 002C92 */ GLUE_DBRA(2, l_002C90);
l_002C96:
  /* 002C96 */ glue_set<16>(D0, glue_lsl<16>(D0, 5));                        glue_charge(16);
  /* 002C98 */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 002C9A */ glue_set<16>(D1, glue_nz<16>(D1 & 0x3FFF));                   glue_charge(8);
  /* 002C9E */ glue_set<16>(D1, glue_nz<16>(D1 | 0x4000));                   glue_charge(8);
  /* 002CA2 */ glue_swap(D1);                                                glue_charge(4);
  /* 002CA4 */ glue_set<16>(D1, glue_nz<16>(D0));                            glue_charge(4);
  /* 002CA6 */ glue_set<16>(D1, glue_rol<16>(D1, 2));                        glue_charge(10);
  /* 002CA8 */ glue_set<16>(D1, glue_nz<16>(D1 & 3));                        glue_charge(8);
  /* 002CAC */ m68k_write32(A6 + 4, glue_nz<32>(D1));                        glue_charge(16);
  /* 002CB0 */ A1 = a3(kFont);                                               glue_charge(8);
  /* 002CB4 */ A1 += m68k_read32(a3(gram::decomp_buffer + 0x14));            glue_charge(18);
  /* 002CB8 */ D7 = glue_nz<32>(11);                                         glue_charge(4);
l_002CBA:
  /* 002CBA */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 002CBC */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0))); A0 += 1;         glue_charge(8);
  /* 002CBE */ glue_set<16>(D0, glue_sub<16>(D0, 0x20));                     glue_charge(8);
  /* 002CC2 */ glue_set<16>(D0, glue_lsl<16>(D0, 5));                        glue_charge(16);
  /* 002CC4 */ A2 = A1 + glue_sext16(D0);                                    glue_charge(12);
  /* 002CC8 */ D1 = glue_nz<32>(7);                                          glue_charge(4);
l_002CCA:
  /* 002CCA */ m68k_write32(A6, glue_nz<32>(m68k_read32(A2))); A2 += 4;      glue_charge(20);
  /* 002CCC */ GLUE_DBRA(1, l_002CCA);
  /* 002CD0 */ GLUE_DBRA(7, l_002CBA);
  /* 002CD4 */ GLUE_RTS(0);
}

// The picture block to tile $1A9, then on into the block of tile $19F.
void func_002CE4() {
  GLUE_ENTER();
  /* 002CE4 */ A0 = kPictureBlock;                                           glue_charge(12);
  /* 002CEA */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 002CF0 */ GLUE_JSR_L(002CF0, 004512);
  /* 002CF6 */ tile_block_dma_args(0x1A9);
  /* 002D0C */ GLUE_JSR_L(002D0C, 0010EC);
  GLUE_FALL(002D12);
}

// The block of tile $19F; returns to the race main.
void func_002D12() {
  GLUE_ENTER();
  /* 002D12 */ A0 = kBlock19F;                                               glue_charge(12);
  /* 002D18 */ A1 = gram::decomp_buffer;                                     glue_charge(12);
  /* 002D1E */ GLUE_JSR_L(002D1E, 004512);
  /* 002D24 */ tile_block_dma_args(0x19F);
  /* 002D3A */ GLUE_JSR_L(002D3A, 0010EC);
  /* 002D40 */ GLUE_RTS(0);
}
