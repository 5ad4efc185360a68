// Display objects as sprites: object i of a DisplayObjectBlock is found at
// +8 + 6i (16-bit arithmetic on D0, the offset added with sign extension);
// its piece count and piece list offset lie there. Each piece becomes one
// sprite of the SpritePool at A2 through func_001CE0, whose answer is not
// tested (a full pool drops the rest silently).
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/guest_ops.h"

namespace {


// D1 := 2i; D0 := 4i + D1 + 8, the object entry's offset in the block.
inline void object_entry_offset() {
  glue_set<16>(D1, glue_nz<16>(D0));                                          glue_charge(4);
  glue_set<16>(D1, glue_add<16>(D1, D1));                                     glue_charge(4);
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                      glue_charge(10);
  glue_set<16>(D0, glue_add<16>(D0, D1));                                     glue_charge(4);
  glue_set<16>(D0, glue_add<16>(D0, 8));                                      glue_charge(4);
}

// LEA 0(A0,D0.W),A0; MOVE.W (A0)+,D0; MOVEA.L (A0),A0; ADDA.L (A7),A0;
// SUBQ.W #1,D0: A0 the piece list (the block's start is on the stack), D0.w
// the piece count - 1.
inline void locate_pieces() {
  A0 += glue_sext16(D0);                                                      glue_charge(12);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;                   glue_charge(8);
  A0 = m68k_read32(A0);                                                       glue_charge(12);
  A0 += m68k_read32(A7);                                                      glue_charge(14);
  glue_set<16>(D0, glue_sub<16>(D0, 1));                                      glue_charge(4);
}

// One sprite's words from the piece at A0 (A0 += 8): y + D7, size AND $FF00,
// tile word + D5, x + D6.
inline void piece_words() {
  glue_set<16>(D1, glue_nz<16>(m68k_read16(A0))); A0 += 2;                   glue_charge(8);
  glue_set<16>(D1, glue_add<16>(D1, D7));                                     glue_charge(4);
  glue_set<16>(D2, glue_nz<16>(m68k_read16(A0))); A0 += 2;                   glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                                 glue_charge(8);
  glue_set<16>(D3, glue_nz<16>(m68k_read16(A0))); A0 += 2;                   glue_charge(8);
  glue_set<16>(D3, glue_add<16>(D3, D5));                                     glue_charge(4);
  glue_set<16>(D4, glue_nz<16>(m68k_read16(A0))); A0 += 2;                   glue_charge(8);
  glue_set<16>(D4, glue_add<16>(D4, D6));                                     glue_charge(4);
}

inline void push_d0_a0() {
  A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                 glue_charge(8);
  A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                                 glue_charge(12);
}
inline void pop_a0_d0() {
  A0 = m68k_read32(A7); A7 += 4;                                              glue_charge(12);
  glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;                   glue_charge(8);
}

}  // namespace

// Every piece of object D0.w as one sprite, origin (D6, D7) and tile base D5
// added. D0.w and A0 kept; D1-D4 the words of the last piece offered.
void func_0206AE() {
  GLUE_ENTER();
  /* 0206AE */ push_d0_a0();
  /* 0206B2 */ object_entry_offset();
  /* 0206BC */ locate_pieces();
piece:
  /* 0206C6 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  /* 0206C8 */ piece_words();
  /* 0206DC */ GLUE_JSR_L(0206DC, 001CE0);
  /* 0206E2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 0206E4 */ GLUE_DBRA(0, piece);
  /* 0206E8 */ pop_a0_d0();
  /* 0206EC */ GLUE_RTS(0);
}

// As func_0206AE until three pieces remain; those three are drawn into the
// plane A image at A4 + 1400 relative to the origin's cell, that cell's row
// (12 cells) is queued for DMA to plane A, and 16 words of options_vscroll
// from the row's first line - 1 get -(y AND 7), so that the row shows at the
// object's exact line. D5-D7 come back from words (sign-extended) on that
// path.
void func_0206EE() {
  GLUE_ENTER();
  /* 0206EE */ push_d0_a0();
  /* 0206F2 */ object_entry_offset();
  /* 0206FC */ locate_pieces();
piece:
  /* 020708 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  /* 02070A */ piece_words();
  /* 02071C */ GLUE_JSR_L(02071C, 001CE0);
  /* 020722 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020724 */ glue_cmp<16>(D0, 3);                                         glue_charge(8);
  /* 020728 */ GLUE_BCC_LOCAL(CC_EQ, plane);
  /* 02072A */ GLUE_DBRA(0, piece);
  /* 02072E */ GLUE_BRA_LOCAL(done);
plane:
  /* 020732 */ glue_set<16>(D0, glue_nz<16>(2));                            glue_charge(8);
  /* 020736 */ A7 = glue_movem_predec(0x9F00, A7, 0);                       glue_charge(32);  // d0/d3-d7 (words)
  /* 02073A */ A7 = glue_movem_predec(0x0060, A7, 1);                       glue_charge(24);  // a1-a2
  /* 02073E */ A1 = A4 + 1400;                                              glue_charge(8);
  /* 020742 */ A2 = A1;                                                     glue_charge(4);
  /* 020744 */ glue_set<16>(D3, glue_nz<16>(m68k_read16(gram::vram_map_pitch))); glue_charge(16);
  /* 02074A */ glue_set<16>(D4, glue_nz<16>(m68k_read16(gram::vram_map_rows)));  glue_charge(16);
  /* 020750 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A0));                  glue_charge(12);
  /* 020752 */ glue_set<16>(D6, glue_sub<16>(D6, 128));                     glue_charge(8);
  /* 020756 */ glue_set<16>(D7, glue_sub<16>(D7, 128));                     glue_charge(8);
  /* 02075A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                  glue_charge(8);
  /* 02075C */ glue_set<16>(D6, glue_lsr<16>(D6, 3));                       glue_charge(12);
  /* 02075E */ glue_set<16>(D7, glue_lsr<16>(D7, 3));                       glue_charge(12);
  /* 020760 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D6));                  glue_charge(8);
  /* 020762 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                  glue_charge(8);
  /* 020764 */ GLUE_BSR_W(020764, 0208DA);
  // The origin cell's row, 12 cells from its column, queued for plane A.
  /* 020768 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 02076A */ { const uint32_t mc = mulu_cycles(D3); D1 = glue_mulu(D1, D3); glue_charge(mc); }
  /* 02076C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 02076E */ glue_set<16>(D0, glue_add<16>(D0, D0));                      glue_charge(4);
  /* 020770 */ glue_set<16>(D1, glue_add<16>(D1, D0));                      glue_charge(4);
  /* 020772 */ A0 = A4;                                                     glue_charge(4);
  /* 020774 */ A0 += 1400;                                                  glue_charge(12);
  /* 020778 */ A0 += glue_sext16(D1);                                       glue_charge(8);
  /* 02077A */ glue_set<16>(D1, glue_add<16>(D1, 0xC000));                  glue_charge(8);
  /* 02077E */ glue_set<16>(D0, glue_nz<16>(12));                           glue_charge(8);
  /* 020782 */ D2 = glue_nz<32>(0x00804000);                                glue_charge(12);
  /* 020788 */ GLUE_JSR_W(020788, 001272);
  // The row's lines in options_vscroll.
  /* 02078C */ glue_set<16>(D7, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 02078E */ A0 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020790 */ glue_set<16>(D7, glue_add<16>(D7, m68k_read16(A0)));         glue_charge(8);
  /* 020792 */ glue_set<16>(D0, glue_nz<16>(D7));                           glue_charge(4);
  /* 020794 */ glue_set<16>(D0, glue_nz<16>(D0 & 7));                       glue_charge(8);
  /* 020798 */ glue_set<16>(D0, glue_neg<16>(D0));                          glue_charge(4);
  /* 02079A */ glue_set<16>(D7, glue_nz<16>(D7 & 0xFFF8));                  glue_charge(8);
  /* 02079E */ glue_set<16>(D7, glue_sub<16>(D7, 1));                       glue_charge(4);
  /* 0207A0 */ glue_set<16>(D7, glue_add<16>(D7, D7));                      glue_charge(4);
  /* 0207A2 */ A1 = A3V(options_vscroll);                                   glue_charge(8);
  /* 0207A6 */ A1 += glue_sext16(D7);                                       glue_charge(8);
  /* 0207A8 */ D1 = glue_nz<32>(15);                                        glue_charge(4);
fill:
  /* 0207AA */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                  glue_charge(8);
  /* 0207AC */ GLUE_DBRA(1, fill);
  /* 0207B0 */ A7 = glue_movem_load(0x0600, A7, 1);                         glue_charge(28);
  /* 0207B4 */ A7 = glue_movem_load(0x00F9, A7, 0);                         glue_charge(36);
done:
  /* 0207B8 */ pop_a0_d0();
  /* 0207BC */ GLUE_RTS(0);
}

// The piece list of object D0.w in A1 (its count is read, not returned);
// D1.w = 2 x D0.w; D0.w and A0 kept.
void func_0207D6() {
  GLUE_ENTER();
  /* 0207D6 */ push_d0_a0();
  /* 0207DA */ object_entry_offset();
  /* 0207E4 */ A0 += glue_sext16(D0);                                       glue_charge(8);
  /* 0207E6 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;     glue_charge(8);
  /* 0207E8 */ A1 = m68k_read32(A0);                                        glue_charge(12);
  /* 0207EA */ A1 += m68k_read32(A7);                                       glue_charge(14);
  /* 0207EC */ pop_a0_d0();
  /* 0207F0 */ GLUE_RTS(0);
}
