// VDP set-up routines: the VRAM layout words from the register shadow, the
// VRAM, VSRAM and CRAM clears, and plane maps laid in work RAM.
#include "guest/boot/display.h"
#include "guest/guest_ops.h"

namespace {

inline uint32_t reg_shadow(int r) { return gram::vdp_reg_shadow + 2 * uint32_t(r); }

constexpr uint32_t kSizeTable = 0x0013FE;  // four row pitches in the cartridge image, by the plane-size field

}  // namespace

// Derives vram_layout from the shadow words of registers 2, 3, 4, 12 and 16.
void func_001372() {
  GLUE_ENTER();
  // 1-3. name-table addresses of planes A and B and the window
  glue_set<16>(D0, glue_nz<16>(m68k_read16(reg_shadow(2))));                 glue_charge(16);
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  glue_set<16>(D0, glue_lsl<16>(D0, 8));                                     glue_charge(22);
  m68k_write16(gram::vram_plane_a, glue_nz<16>(D0));                         glue_charge(16);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(reg_shadow(4))));                 glue_charge(16);
  glue_set<16>(D0, glue_lsl<16>(D0, 5));                                     glue_charge(16);
  glue_set<16>(D0, glue_lsl<16>(D0, 8));                                     glue_charge(22);
  m68k_write16(gram::vram_plane_b, glue_nz<16>(D0));                         glue_charge(16);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(reg_shadow(3))));                 glue_charge(16);
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  glue_set<16>(D0, glue_lsl<16>(D0, 8));                                     glue_charge(22);
  m68k_write16(gram::vram_window, glue_nz<16>(D0));                          glue_charge(16);
  // 4. row pitch from the horizontal size field
  glue_set<16>(D0, glue_nz<16>(m68k_read16(reg_shadow(16))));                glue_charge(16);
  glue_set<16>(D1, glue_nz<16>(D0));                                         glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(D0 & 3));                                     glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, D0));                                    glue_charge(4);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(kSizeTable + glue_sext16(D0))));  glue_charge(14);
  m68k_write16(gram::vram_map_pitch, glue_nz<16>(D0));                       glue_charge(16);
  // 5. rows from the vertical size field
  glue_set<16>(D1, glue_nz<16>(D1 & 0x30));                                  glue_charge(8);
  glue_set<16>(D1, glue_lsr<16>(D1, 3));                                     glue_charge(12);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(kSizeTable + glue_sext16(D1))));  glue_charge(14);
  glue_set<16>(D1, glue_lsr<16>(D1, 1));                                     glue_charge(8);
  m68k_write16(gram::vram_map_rows, glue_nz<16>(D1));                        glue_charge(16);
  // 6-7. map size in bytes and in words
  const uint32_t mc = mulu_cycles(D1);
  D0 = glue_mulu(D0, D1);                                                    glue_charge(mc);
  m68k_write16(gram::vram_map_bytes, glue_nz<16>(D0));                       glue_charge(16);
  glue_set<16>(D0, glue_lsr<16>(D0, 1));                                     glue_charge(8);
  m68k_write16(gram::vram_map_words, glue_nz<16>(D0));                       glue_charge(16);
  // 8. sprite limit: 80 in H40 mode, else 64
  glue_set<16>(D0, glue_nz<16>(m68k_read16(reg_shadow(12))));               glue_charge(16);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x81));                                  glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, h32);
  glue_set<16>(D0, glue_nz<16>(80));                                         glue_charge(8);
  GLUE_BRA_LOCAL(store);
h32:
  glue_set<16>(D0, glue_nz<16>(64));                                         glue_charge(8);
store:
  m68k_write16(gram::sprite_limit, glue_nz<16>(D0));                         glue_charge(16);
  GLUE_RTS(0);
}

// Clears all 64 KiB of VRAM in four 16 KiB runs; the last falls into the fill loop.
void func_001406() {
  GLUE_ENTER();
  /* 001406 */ D5 = glue_nz<32>(0);                                          glue_charge(4);
  /* 001408 */ glue_set<16>(D6, glue_nz<16>(0x0FFF));                        glue_charge(8);
  /* 00140C */ m68k_write32(A6 + 4, glue_nz<32>(0x40000000));                glue_charge(24);
  /* 001414 */ GLUE_BSR_W(001414, 001438);
  /* 001418 */ m68k_write32(A6 + 4, glue_nz<32>(0x40000001));                glue_charge(24);
  /* 001420 */ GLUE_BSR_W(001420, 001438);
  /* 001424 */ m68k_write32(A6 + 4, glue_nz<32>(0x40000002));                glue_charge(24);
  /* 00142C */ GLUE_BSR_W(00142C, 001438);
  /* 001430 */ m68k_write32(A6 + 4, glue_nz<32>(0x40000003));                glue_charge(24);
  GLUE_FALL(001438);
}

// Writes the long D5 to the data port D6.w + 1 times.
void func_001438() {
  GLUE_ENTER();
  /* 001438 */ glue_set<16>(D7, glue_nz<16>(D6));                            glue_charge(4);
l_00143A:
  /* 00143A */ m68k_write32(A6, glue_nz<32>(D5));                          glue_charge(12);
  GLUE_DBRA(7, l_00143A);
  /* 001440 */ GLUE_RTS(0);
}

// Clears VSRAM: 20 zero longs.
void func_001442() {
  GLUE_ENTER();
  /* 001442 */ m68k_write32(A6 + 4, glue_nz<32>(0x40000010));                glue_charge(24);
  /* 00144A */ D6 = glue_nz<32>(0);                                          glue_charge(4);
  /* 00144C */ glue_set<16>(D7, glue_nz<16>(19));                            glue_charge(8);
l_001450:
  /* 001450 */ m68k_write32(A6, glue_nz<32>(D6));                          glue_charge(12);
  GLUE_DBRA(7, l_001450);
  /* 001456 */ GLUE_RTS(0);
}

// Clears CRAM and palette_buffer: 32 zero longs to each.
void func_001458() {
  GLUE_ENTER();
  /* 001458 */ m68k_write32(A6 + 4, glue_nz<32>(0xC0000000));                glue_charge(24);
  /* 001460 */ A0 = gram::palette_buffer;                                    glue_charge(12);
  /* 001466 */ glue_set<16>(D7, glue_nz<16>(31));                            glue_charge(8);
  /* 00146A */ D0 = glue_nz<32>(0);                                          glue_charge(4);
l_00146C:
  /* 00146C */ m68k_write32(A6, glue_nz<32>(D0));                          glue_charge(12);
  /* 00146E */ m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                 glue_charge(12);
  GLUE_DBRA(7, l_00146C);
  /* 001474 */ GLUE_RTS(0);
}

// Fills the map at A1 (D3 bytes a row, D4 rows) with the word D5, then copies
// a block into it (falls into func_00148E).
void func_001476() {
  GLUE_ENTER();
  /* 001476 */ glue_set<16>(D0, glue_nz<16>(D5));                            glue_charge(4);
  /* 001478 */ glue_swap(D5);                                                glue_charge(4);
  /* 00147A */ glue_set<16>(D5, glue_nz<16>(D0));                            glue_charge(4);
  /* 00147C */ glue_set<16>(D0, glue_nz<16>(D4));                            glue_charge(4);
  const uint32_t mc = mulu_cycles(D3);
  /* 00147E */ D0 = glue_mulu(D0, D3);                                       glue_charge(mc);
  /* 001480 */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                        glue_charge(10);
  /* 001482 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                        glue_charge(8);
  /* 001486 */ A2 = A1;                                                      glue_charge(4);
l_001488:
  /* 001488 */ m68k_write32(A2, glue_nz<32>(D5)); A2 += 4;                 glue_charge(12);
  GLUE_DBRA(0, l_001488);
  GLUE_FALL(00148E);
}

// Copies D2 rows of D1 words from A0 into the map at A1 (pitch D3) at column
// D6, row D7, adding D5.w to each word.
void func_00148E() {
  GLUE_ENTER();
  // 1. the block's first word in the map
  /* 00148E */ glue_set<16>(D0, glue_nz<16>(D7));                            glue_charge(4);
  const uint32_t mc = mulu_cycles(D3);
  /* 001490 */ D0 = glue_mulu(D0, D3);                                       glue_charge(mc);
  /* 001492 */ glue_set<16>(D0, glue_add<16>(D0, D6));                       glue_charge(4);
  /* 001494 */ glue_set<16>(D0, glue_add<16>(D0, D6));                       glue_charge(4);
  /* 001496 */ A2 = A1 + glue_sext16(D0);                                    glue_charge(12);
  // 2. bytes from the end of one block row to the start of the next
  /* 00149A */ glue_set<16>(D0, glue_nz<16>(D3));                            glue_charge(4);
  /* 00149C */ glue_set<16>(D0, glue_sub<16>(D0, D1));                       glue_charge(4);
  /* 00149E */ glue_set<16>(D0, glue_sub<16>(D0, D1));                       glue_charge(4);
  // 3. counts
  /* 0014A0 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 0014A2 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                        glue_charge(4);
  // 4. rows of columns
l_0014A4:
  /* 0014A4 */ glue_set<16>(D7, glue_nz<16>(D1));                          glue_charge(4);
l_0014A6:
  /* 0014A6 */ glue_set<16>(D6, glue_nz<16>(m68k_read16(A0))); A0 += 2;  glue_charge(8);
  /* 0014A8 */ glue_set<16>(D6, glue_add<16>(D6, D5));                   glue_charge(4);
  /* 0014AA */ m68k_write16(A2, glue_nz<16>(D6)); A2 += 2;               glue_charge(8);
  GLUE_DBRA(7, l_0014A6);
  /* 0014B0 */ A2 += glue_sext16(D0);                                      glue_charge(8);
  GLUE_DBRA(2, l_0014A4);
  /* 0014B6 */ GLUE_RTS(0);
}

// Writes D2 rows of D1 consecutive words from D5.w into the map at A0 (pitch
// D3) at column D6, row D7.
void func_0014D0() {
  GLUE_ENTER();
  /* 0014D0 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                   glue_charge(8);
  /* 0014D2 */ glue_set<16>(D0, glue_nz<16>(D7));                            glue_charge(4);
  const uint32_t mc = mulu_cycles(D3);
  /* 0014D4 */ D0 = glue_mulu(D0, D3);                                       glue_charge(mc);
  /* 0014D6 */ glue_set<16>(D0, glue_add<16>(D0, D6));                       glue_charge(4);
  /* 0014D8 */ glue_set<16>(D0, glue_add<16>(D0, D6));                       glue_charge(4);
  /* 0014DA */ A1 = A0 + glue_sext16(D0);                                    glue_charge(12);
  /* 0014DE */ glue_set<16>(D0, glue_nz<16>(D3));                            glue_charge(4);
  /* 0014E0 */ glue_set<16>(D0, glue_sub<16>(D0, D1));                       glue_charge(4);
  /* 0014E2 */ glue_set<16>(D0, glue_sub<16>(D0, D1));                       glue_charge(4);
  /* 0014E4 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                        glue_charge(4);
  /* 0014E6 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                        glue_charge(4);
l_0014E8:
  /* 0014E8 */ glue_set<16>(D7, glue_nz<16>(D1));                          glue_charge(4);
l_0014EA:
  /* 0014EA */ m68k_write16(A1, glue_nz<16>(D5)); A1 += 2;               glue_charge(8);
  /* 0014EC */ glue_set<16>(D5, glue_add<16>(D5, 1));                    glue_charge(4);
  GLUE_DBRA(7, l_0014EA);
  /* 0014F2 */ A1 += glue_sext16(D0);                                      glue_charge(8);
  GLUE_DBRA(2, l_0014E8);
  /* 0014F8 */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;      glue_charge(8);
  /* 0014FA */ GLUE_RTS(0);
}
