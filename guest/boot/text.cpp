// Text output: one character, a zero-ended string or a counted string, drawn
// as one-cell text (one name-table word per character) or as glyphs (a block
// of cells into VRAM or RAM, or one sprite into a sprite pool). As the
// cartridge does, one-cell text to a VRAM destination stores its cell words
// over text_dest at $FF01E0 and onward, and leaves VRAM unchanged; a count of
// 0 draws 65,536 characters.

#include "guest/boot/display.h"
#include "guest/guest_ram.h"
#include "guest/routines.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

namespace {

constexpr uint16_t kSaveD3D7 = 0x1F00, kLoadD3D7 = 0x00F8;  // D3-D7 (predecrement list reversed)
constexpr uint16_t kSaveA1A2 = 0x0060, kLoadA1A2 = 0x0600;  // A1-A2
constexpr uint16_t kSaveD1D2 = 0x6000, kLoadD1D2 = 0x0006;  // D1-D2

inline uint32_t mulu_cycles(uint32_t src, uint32_t ea) { return 38 + ea + 2 * glue_popcount16(src); }

// The printing routines' head: save D3-D7 (words) and A1-A2, A2 on the text
// fields, D3.w = tiles per glyph.
inline void print_head() {
  A7 = glue_movem_predec(kSaveD3D7, A7, 0);                                  glue_charge(28);
  A7 = glue_movem_predec(kSaveA1A2, A7, 1);                                  glue_charge(24);
}
inline void print_mode() {
  A2 = gram::text_tile_base;                                                 glue_charge(12);
  glue_set<16>(D3, glue_nz<16>(m68k_read16(A2 + 6)));                        glue_charge(12);
}
// ... and tail: restore them (D3-D7 sign-extended from their words).
inline void print_tail() {
  A7 = glue_movem_load(kLoadA1A2, A7, 1);                                    glue_charge(28);
  A7 = glue_movem_load(kLoadD3D7, A7, 0);                                    glue_charge(32);
}

// VDP write command for VRAM address D (low word), in D5.
inline void vram_command_d5(uint32_t address) {
  D5 = glue_nz<32>(0);                                                       glue_charge(4);
  glue_set<16>(D5, glue_nz<16>(address));                                    glue_charge(4);
  D5 = glue_lsl<32>(D5, 2);                                                  glue_charge(12);
  glue_set<16>(D5, glue_lsr<16>(D5, 2));                                     glue_charge(10);
  glue_swap(D5);                                                             glue_charge(4);
  D5 = glue_nz<32>(D5 | 0x40000000);                                         glue_charge(16);
}

// A sprite's arguments for the pool: D2.w = size code, D3.w = tile word,
// A2 = the pool (the text fields' A2 saved on the stack).
inline void sprite_args() {
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A2 + 4)));                        glue_charge(12);
  glue_set<16>(D2, glue_sub<16>(D2, 1));                                     glue_charge(4);
  glue_set<16>(D3, glue_nz<16>(m68k_read16(A2 + 2)));                        glue_charge(12);
  glue_set<16>(D3, glue_sub<16>(D3, 1));                                     glue_charge(4);
  glue_set<16>(D3, glue_lsl<16>(D3, 2));                                     glue_charge(10);
  glue_set<16>(D2, glue_nz<16>(D2 | D3));                                    glue_charge(4);
  glue_set<16>(D2, glue_lsl<16>(D2, 8));                                     glue_charge(22);
  glue_set<16>(D3, glue_nz<16>(D0));                                         glue_charge(4);
  D0 = glue_nz<32>(m68k_read32(A1));                                         glue_charge(12);
  D0 = glue_nz<32>(D0 & 0x3FFFFFFF);                                         glue_charge(16);
  A7 -= 4; m68k_write32(A7, A2);                                             glue_charge(12);
  A2 = D0;                                                                   glue_charge(4);
}

}  // namespace

// One character (D0.b) at row D1.w, column D2.w.
void func_001838() {
  GLUE_ENTER();
  /* 001838 */ print_head();
  /* 001840 */ print_mode();
  /* 00184A */ GLUE_BCC_LOCAL(CC_EQ, one_cell);
  /* 00184C */ GLUE_BSR_W(00184C, 001964);
  /* 001850 */ GLUE_BRA_LOCAL(done);
one_cell:
  /* 001852 */ GLUE_BSR_W(001852, 001A90);
  /* 001856 */ GLUE_BSR_W(001856, 001ACE);
done:
  /* 00185A */ print_tail();
  /* 001862 */ GLUE_RTS(0);
}

// The codes at A0 up to a zero byte.
void func_001864() {
  GLUE_ENTER();
  print_head();
  print_mode();
  GLUE_BCC_LOCAL(CC_NE, glyphs);
  /* 00187C */ GLUE_BSR_W(00187C, 001A90);
cells:
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, done);
  /* 001882 */ GLUE_BSR_W(001882, 001ACE);
  GLUE_BRA_LOCAL(cells);
glyphs:
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);
  GLUE_BCC_LOCAL(CC_EQ, done);
  /* 00188A */ GLUE_BSR_W(00188A, 001964);
  GLUE_BRA_LOCAL(glyphs);
done:
  print_tail();
  GLUE_RTS(0);
}

// D7.w codes at A0, zero bytes included (a count of 0 draws 65,536).
void func_00189A() {
  GLUE_ENTER();
  print_head();
  glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
  print_mode();
  GLUE_BCC_LOCAL(CC_NE, glyphs);
  /* 0018B4 */ GLUE_BSR_W(0018B4, 001A90);
cells:
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                                glue_charge(8);
  /* 0018C0 */ GLUE_BSR_W(0018C0, 001ACE);
  glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  GLUE_DBRA(7, cells);
  GLUE_BRA_LOCAL(done);
glyphs:
  glue_set<8>(D0, glue_nz<8>(m68k_read8(A0))); A0 += 1;                      glue_charge(8);
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                                glue_charge(8);
  /* 0018C8 */ GLUE_BSR_W(0018C8, 001964);
  glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  GLUE_DBRA(7, glyphs);
done:
  print_tail();
  GLUE_RTS(0);
}

// One glyph (D0.b) at row D1.w, column D2.w: a block of W x H cells into VRAM
// or RAM, or one sprite into the pool text_dest names.
void func_001964() {
  GLUE_ENTER();
  // 1. the glyph's first cell word; D5.w = code - $20
  A1 = gram::text_dest;                                                      glue_charge(12);
  glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                glue_charge(8);
  glue_set<16>(D0, glue_sub<16>(D0, 0x20));                                  glue_charge(8);
  glue_set<16>(D5, glue_nz<16>(D0));                                         glue_charge(4);
  {
    const uint16_t n = m68k_read16(A2 + 6);
    D0 = glue_mulu(D0, n);                                                   glue_charge(mulu_cycles(n, 8));
  }
  glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A2)));                       glue_charge(8);
  glue_btst(m68k_read8(A1), 7);                                              glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, sprite);
  // 2. block output: t = text_dest + D1 x step + 2 x D2 (low word)
  {
    glue_set<16>(D3, glue_nz<16>(D1));                                       glue_charge(4);
    const uint16_t step = m68k_read16(A2 + 12);
    D3 = glue_mulu(D3, step);                                                glue_charge(mulu_cycles(step, 8));
  }
  glue_set<16>(D5, glue_nz<16>(m68k_read16(A2 + 12)));                       glue_charge(12);
  glue_set<16>(D6, glue_nz<16>(m68k_read16(A2 + 4)));                        glue_charge(12);
  glue_set<16>(D4, glue_nz<16>(D2));                                         glue_charge(4);
  glue_set<16>(D7, glue_nz<16>(m68k_read16(A2 + 2)));                        glue_charge(12);
  glue_set<16>(D2, glue_add<16>(D2, D7));                                    glue_charge(4);
  glue_set<16>(D4, glue_add<16>(D4, D4));                                    glue_charge(4);
  glue_set<16>(D3, glue_add<16>(D3, D4));                                    glue_charge(4);
  D3 = glue_add<32>(D3, m68k_read32(A1));                                    glue_charge(14);
  glue_swap(D3);                                                             glue_charge(4);
  glue_nz<16>(D3);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, ram);
  glue_swap(D3);                                                             glue_charge(4);
  // VRAM: column by column (D1 counts them), row by row
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(D7));                                         glue_charge(4);
  glue_set<16>(D1, glue_sub<16>(D1, 1));                                     glue_charge(4);
vram_column:
  glue_set<16>(D7, glue_nz<16>(D6));                                         glue_charge(4);
  glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
  glue_set<16>(D4, glue_nz<16>(D3));                                         glue_charge(4);
vram_row:
  vram_command_d5(D4);
  m68k_write32(A6 + 4, glue_nz<32>(D5));                                     glue_charge(16);
  m68k_write16(A6, glue_nz<16>(D0));                                         glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, 1));                                     glue_charge(4);
  glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A2 + 12)));                  glue_charge(12);
  GLUE_DBRA(7, vram_row);
  glue_set<16>(D3, glue_add<16>(D3, 2));                                     glue_charge(4);
  GLUE_DBRA(1, vram_column);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  GLUE_RTS(0);
ram:
  // RAM: A0 walks each column of the map copy
  glue_swap(D3);                                                             glue_charge(4);
  A7 -= 4; m68k_write32(A7, A0);                                             glue_charge(12);
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                                glue_charge(8);
  glue_set<16>(D1, glue_nz<16>(D7));                                         glue_charge(4);
  glue_set<16>(D1, glue_sub<16>(D1, 1));                                     glue_charge(4);
ram_column:
  A0 = D3;                                                                   glue_charge(4);
  glue_set<16>(D7, glue_nz<16>(D6));                                         glue_charge(4);
  glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
ram_row:
  m68k_write16(A0, glue_nz<16>(D0));                                         glue_charge(8);
  A0 += glue_sext16(D5);                                                     glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, 1));                                     glue_charge(4);
  GLUE_DBRA(7, ram_row);
  glue_set<16>(D3, glue_add<16>(D3, 2));                                     glue_charge(4);
  GLUE_DBRA(1, ram_column);
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  A0 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  GLUE_RTS(0);
sprite:
  // 3. sprite output: bit 30 chooses cells or pixels
  glue_btst(m68k_read8(A1), 6);                                              glue_charge(12);
  GLUE_BCC_LOCAL(CC_NE, pixels);
  glue_set<16>(D4, glue_nz<16>(D2));                                         glue_charge(4);
  glue_set<16>(D2, glue_add<16>(D2, m68k_read16(A2 + 2)));                   glue_charge(12);
  glue_nz<16>(D5);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, space);
  A7 = glue_movem_predec(kSaveD1D2, A7, 0);                                  glue_charge(16);
  glue_set<16>(D4, glue_lsl<16>(D4, 3));                                     glue_charge(12);
  glue_set<16>(D4, glue_add<16>(D4, 0x80));                                  glue_charge(8);
  glue_set<16>(D1, glue_lsl<16>(D1, 3));                                     glue_charge(12);
  glue_set<16>(D1, glue_add<16>(D1, 0x80));                                  glue_charge(8);
  sprite_args();
  /* 001A4A */ GLUE_BSR_W(001A4A, 001CE0);
  A2 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  A7 = glue_movem_load(kLoadD1D2, A7, 0);                                    glue_charge(20);
space:
  GLUE_RTS(0);
pixels:
  glue_set<16>(D4, glue_nz<16>(D2));                                         glue_charge(4);
  glue_set<16>(D3, glue_nz<16>(m68k_read16(A2 + 2)));                        glue_charge(12);
  glue_set<16>(D3, glue_lsl<16>(D3, 3));                                     glue_charge(12);
  glue_set<16>(D2, glue_add<16>(D2, D3));                                    glue_charge(4);
  glue_nz<16>(D5);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_EQ, space);
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D2));                                glue_charge(8);
  sprite_args();
  /* 001A86 */ GLUE_BSR_W(001A86, 001CE0);
  A2 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
  GLUE_RTS(0);
}

// One-cell text: the address of the cell at row D1.w, column D2.w; programs
// the VDP for a VRAM destination, else A1 = the RAM address.
void func_001A90() {
  GLUE_ENTER();
  A1 = gram::text_dest;                                                      glue_charge(12);
  glue_set<16>(D3, glue_nz<16>(D1));                                         glue_charge(4);
  {
    const uint16_t step = m68k_read16(gram::text_line_step);
    D3 = glue_mulu(D3, step);                                                glue_charge(mulu_cycles(step, 12));
  }
  glue_set<16>(D4, glue_nz<16>(D2));                                         glue_charge(4);
  glue_set<16>(D4, glue_add<16>(D4, D4));                                    glue_charge(4);
  glue_set<16>(D3, glue_add<16>(D3, D4));                                    glue_charge(4);
  D3 = glue_add<32>(D3, m68k_read32(gram::text_dest));                       glue_charge(22);
  glue_swap(D3);                                                             glue_charge(4);
  glue_nz<16>(D3);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, ram);
  // VRAM: the write command, left in D3 with its words swapped back
  glue_swap(D3);                                                             glue_charge(4);
  glue_set<16>(D5, glue_nz<16>(D3));                                         glue_charge(4);
  glue_set<16>(D5, glue_rol<16>(D5, 2));                                     glue_charge(10);
  glue_set<16>(D5, glue_nz<16>(D5 & 3));                                     glue_charge(8);
  D3 = glue_nz<32>(D3 & 0x3FFF);                                             glue_charge(16);
  glue_swap(D3);                                                             glue_charge(4);
  glue_set<16>(D3, glue_nz<16>(D3 | D5));                                    glue_charge(4);
  D3 = glue_nz<32>(D3 | 0x40000000);                                         glue_charge(16);
  m68k_write32(A6 + 4, glue_nz<32>(D3));                                     glue_charge(16);
  glue_swap(D3);                                                             glue_charge(4);
  GLUE_RTS(0);
ram:
  glue_swap(D3);                                                             glue_charge(4);
  A1 = D3;                                                                   glue_charge(4);
  glue_swap(D3);                                                             glue_charge(4);
  GLUE_RTS(0);
}

// One-cell text: the cell word of code D0.b to the VDP (D3.w = 0) or to (A1)+;
// D2.w + 1.
void func_001ACE() {
  GLUE_ENTER();
  glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                glue_charge(8);
  glue_set<16>(D0, glue_sub<16>(D0, 0x20));                                  glue_charge(8);
  glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A2)));                       glue_charge(8);
  glue_nz<16>(D3);                                                           glue_charge(4);
  GLUE_BCC_LOCAL(CC_NE, ram);
  m68k_write16(A6, glue_nz<16>(D0));                                         glue_charge(8);
  GLUE_BRA_LOCAL(column);
ram:
  m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                                glue_charge(8);
column:
  glue_set<16>(D2, glue_add<16>(D2, 1));                                     glue_charge(4);
  GLUE_RTS(0);
}
