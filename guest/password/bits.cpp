// The two halves of the password's scrambling, both driven by the
// cartridge's tables: the permutation at $0239C2 scatters the 80 packed bits
// (packed bit k goes to permuted position t[k]), and the offsets at $0239B2
// turn each 5-bit group of the permuted bits into a character code,
// ((group + offset) AND 31) + 1. The decode direction undoes both with the
// same tables. The tables are read from the image through the bus.
#include "guest/password/password.h"
#include "guest/guest_ops.h"

namespace {

// 68000 shift of the 80-bit value D1:D2:D3.W one place left (D1 most
// significant); the bit out of D1 is left in X and C.
inline void shift_left_80_add() {
  glue_set<16>(D3, glue_add<16>(D3, D3));                                                           glue_charge(4);
  D2 = glue_addx<32>(D2, D2);                                                                       glue_charge(8);
  D1 = glue_addx<32>(D1, D1);                                                                       glue_charge(8);
}

}  // namespace

// Clears permuted_bits and sets permuted bit t[k] for every packed bit k that
// is 1. Leaves A1 = A0 + 16, D1 = D2 = 0, D3.W = 0, D7.W = $FFFF; A2 kept.
void func_023884() {
  GLUE_ENTER();
  /* 023884 */ A7 -= 4; m68k_write32(A7, A2);                                                       glue_charge(12);
  /* 023886 */ A1 = A0 + PasswordWork::permuted_bits;                                               glue_charge(8);
  /* 02388A */ guest_move_d<16>(D7, 9);                                                             glue_charge(8);
  /* 02388E */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
l_clear:
  /* 023890 */ m68k_write8(A1, glue_nz<8>(D0)); A1 += 1;                                            glue_charge(8);
  /* 023892 */ GLUE_DBRA(7, l_clear);
  /* 023896 */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
  /* 023898 */ A1 = A0 + PasswordWork::permuted_bits;                                               glue_charge(8);
  /* 02389C */ A2 = kPasswordPermutationTable;                                                      glue_charge(12);
  /* 0238A2 */ D1 = glue_nz<32>(m68k_read32(A0 + PasswordWork::packed_bits));                       glue_charge(16);
  /* 0238A6 */ D2 = glue_nz<32>(m68k_read32(A0 + PasswordWork::packed_bits + 4));                   glue_charge(16);
  /* 0238AA */ guest_move_d<16>(D3, m68k_read16(A0 + PasswordWork::packed_bits + 8));               glue_charge(12);
  /* 0238AE */ guest_move_d<16>(D7, 79);                                                            glue_charge(8);
l_bit:
  /* 0238B2 */ guest_move_d<8>(D0, m68k_read8(A2)); A2 += 1;                                        glue_charge(8);
  /* 0238B4 */ shift_left_80_add();
  /* 0238BA */ GLUE_BCC_LOCAL(CC_CC, l_next);
  /* 0238BC */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 0238BE */ glue_set<16>(D6, glue_nz<16>(~D6));                                                  glue_charge(4);
  /* 0238C0 */ glue_set<16>(D6, glue_nz<16>(D6 & 7));                                               glue_charge(8);
  /* 0238C4 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                               glue_charge(12);
  /* 0238C6 */ {
    const uint32_t a = A1 + glue_sext16(D0);
    m68k_write8(a, glue_bset(m68k_read8(a), D6 & 7));                                               glue_charge(18);
  }
l_next:
  /* 0238CA */ GLUE_DBRA(7, l_bit);
  /* 0238CE */ A2 = m68k_read32(A7); A7 += 4;                                                       glue_charge(12);
  /* 0238D0 */ GLUE_RTS(0);
}

// Packed bit k := permuted bit t[k], for k = 0..79. Leaves A1 = A0 + 26,
// D4.W = 80, D7.W = $FFFF; D0, D5, D6 changed; A2 and A4 kept.
void func_0238D2() {
  GLUE_ENTER();
  /* 0238D2 */ A7 = glue_movem_predec(0x0028, A7, 1);                                               glue_charge(24);  // A2/A4
  /* 0238D6 */ A1 = A0 + PasswordWork::packed_bits;                                                 glue_charge(8);
  /* 0238DA */ guest_move_d<16>(D7, 9);                                                             glue_charge(8);
l_clear:
  /* 0238DE */ m68k_read8(A1); m68k_write8(A1, glue_clr()); A1 += 1;                                glue_charge(12);
  /* 0238E0 */ GLUE_DBRA(7, l_clear);
  /* 0238E4 */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
  /* 0238E6 */ glue_set<16>(D4, glue_clr());                                                        glue_charge(4);
  /* 0238E8 */ A1 = A0 + PasswordWork::packed_bits;                                                 glue_charge(8);
  /* 0238EC */ A2 = kPasswordPermutationTable;                                                      glue_charge(12);
  /* 0238F2 */ A4 = A0 + PasswordWork::permuted_bits;                                               glue_charge(8);
  /* 0238F6 */ guest_move_d<16>(D7, 79);                                                            glue_charge(8);
l_bit:
  /* 0238FA */ guest_move_d<8>(D0, m68k_read8(A2)); A2 += 1;                                        glue_charge(8);
  /* 0238FC */ guest_move_d<16>(D6, D0);                                                            glue_charge(4);
  /* 0238FE */ glue_set<16>(D6, glue_nz<16>(~D6));                                                  glue_charge(4);
  /* 023900 */ glue_set<16>(D6, glue_nz<16>(D6 & 7));                                               glue_charge(8);
  /* 023904 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                               glue_charge(12);
  /* 023906 */ glue_btst(m68k_read8(A4 + glue_sext16(D0)), D6 & 7);                                 glue_charge(14);
  /* 02390A */ GLUE_BCC_LOCAL(CC_EQ, l_next);
  /* 02390C */ guest_move_d<16>(D5, D4);                                                            glue_charge(4);
  /* 02390E */ glue_set<16>(D5, glue_lsr<16>(D5, 3));                                               glue_charge(12);
  /* 023910 */ guest_move_d<16>(D6, D4);                                                            glue_charge(4);
  /* 023912 */ glue_set<16>(D6, glue_nz<16>(~D6));                                                  glue_charge(4);
  /* 023914 */ glue_set<16>(D6, glue_nz<16>(D6 & 7));                                               glue_charge(8);
  /* 023918 */ {
    const uint32_t a = A1 + glue_sext16(D5);
    m68k_write8(a, glue_bset(m68k_read8(a), D6 & 7));                                               glue_charge(18);
  }
l_next:
  /* 02391C */ glue_set<16>(D4, glue_add<16>(D4, 1));                                               glue_charge(4);
  /* 02391E */ GLUE_DBRA(7, l_bit);
  /* 023922 */ A7 = glue_movem_load(0x1400, A7, 1);                                                 glue_charge(28);  // A2/A4
  /* 023926 */ GLUE_RTS(0);
}

// Character k = ((permuted bits 5k..5k+4, 5k the highest) + offset k) AND 31,
// plus 1. Leaves A1 = A0 + 16, D0.W = the last code, D1 = D2 = 0, D3.W = 0,
// D5.W = 4, D6.W = D7.W = $FFFF; A2 kept.
void func_02392A() {
  GLUE_ENTER();
  /* 02392A */ A7 -= 4; m68k_write32(A7, A2);                                                       glue_charge(12);
  /* 02392C */ A1 = A0;                                                                             glue_charge(4);
  /* 02392E */ A2 = kPasswordOffsetTable;                                                           glue_charge(12);
  /* 023934 */ D1 = glue_nz<32>(m68k_read32(A0 + PasswordWork::permuted_bits));                     glue_charge(16);
  /* 023938 */ D2 = glue_nz<32>(m68k_read32(A0 + PasswordWork::permuted_bits + 4));                 glue_charge(16);
  /* 02393C */ guest_move_d<16>(D3, m68k_read16(A0 + PasswordWork::permuted_bits + 8));             glue_charge(12);
  /* 023940 */ guest_move_d<16>(D7, 15);                                                            glue_charge(8);
  /* 023944 */ guest_move_d<16>(D5, 4);                                                             glue_charge(8);
l_char:
  /* 023948 */ guest_move_d<16>(D6, D5);                                                            glue_charge(4);
  /* 02394A */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
l_bit:
  // The 80-bit shift as in the permutation, its lowest word by a shift instruction.
  /* 02394C */ glue_set<16>(D3, glue_lsl<16>(D3, 1));                                               glue_charge(8);
  /* 02394E */ D2 = glue_addx<32>(D2, D2);                                                          glue_charge(8);
  /* 023950 */ D1 = glue_addx<32>(D1, D1);                                                          glue_charge(8);
  /* 023952 */ glue_set<16>(D0, glue_roxl<16>(D0, 1));                                              glue_charge(8);
  /* 023954 */ GLUE_DBRA(6, l_bit);
  /* 023958 */ glue_set<8>(D0, glue_add<8>(D0, m68k_read8(A2))); A2 += 1;                           glue_charge(8);
  /* 02395A */ glue_set<16>(D0, glue_nz<16>(D0 & 31));                                              glue_charge(8);
  /* 02395E */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 023960 */ m68k_write8(A1, glue_nz<8>(D0)); A1 += 1;                                            glue_charge(8);
  /* 023962 */ GLUE_DBRA(7, l_char);
  /* 023966 */ A2 = m68k_read32(A7); A7 += 4;                                                       glue_charge(12);
  /* 023968 */ GLUE_RTS(0);
}

// Each code, last position first, becomes its group (code - 1 - offset, on
// bytes, AND 31), shifted in from the top of D1:D2:D3.W five bits at a time;
// the 80 bits are then stored at permuted_bits. Codes outside 1..32 (an
// empty position among them) give a group by the same arithmetic. Leaves
// A1 = A0, D0-D3, D5-D7 changed; A2 kept.
void func_02396A() {
  GLUE_ENTER();
  /* 02396A */ A7 -= 4; m68k_write32(A7, A2);                                                       glue_charge(12);
  /* 02396C */ A1 = A0 + PasswordWork::permuted_bits;                                               glue_charge(8);
  /* 023970 */ A2 = kPasswordPermutationTable;                                                      glue_charge(12);
  /* 023976 */ D1 = glue_nz<32>(0);                                                                 glue_charge(4);
  /* 023978 */ D2 = glue_nz<32>(0);                                                                 glue_charge(4);
  /* 02397A */ D3 = glue_nz<32>(0);                                                                 glue_charge(4);
  /* 02397C */ guest_move_d<16>(D7, 15);                                                            glue_charge(8);
  /* 023980 */ guest_move_d<16>(D5, 4);                                                             glue_charge(8);
l_char:
  /* 023984 */ glue_set<16>(D0, glue_clr());                                                        glue_charge(4);
  /* 023986 */ A1 -= 1; guest_move_d<8>(D0, m68k_read8(A1));                                        glue_charge(10);
  /* 023988 */ glue_set<8>(D0, glue_sub<8>(D0, 1));                                                 glue_charge(4);
  /* 02398A */ A2 -= 1; glue_set<8>(D0, glue_sub<8>(D0, m68k_read8(A2)));                           glue_charge(10);
  /* 02398C */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1F));                                            glue_charge(8);
  /* 023990 */ guest_move_d<16>(D6, D5);                                                            glue_charge(4);
l_bit:
  /* 023992 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
  /* 023994 */ D1 = glue_roxr<32>(D1, 1);                                                           glue_charge(10);
  /* 023996 */ D2 = glue_roxr<32>(D2, 1);                                                           glue_charge(10);
  /* 023998 */ glue_set<16>(D3, glue_roxr<16>(D3, 1));                                              glue_charge(8);
  /* 02399A */ GLUE_DBRA(6, l_bit);
  /* 02399E */ GLUE_DBRA(7, l_char);
  /* 0239A2 */ m68k_write32(A0 + PasswordWork::permuted_bits, glue_nz<32>(D1));                     glue_charge(16);
  /* 0239A6 */ m68k_write32(A0 + PasswordWork::permuted_bits + 4, glue_nz<32>(D2));                 glue_charge(16);
  /* 0239AA */ m68k_write16(A0 + PasswordWork::permuted_bits + 8, glue_nz<16>(D3));                 glue_charge(12);
  /* 0239AE */ A2 = m68k_read32(A7); A7 += 4;                                                       glue_charge(12);
  /* 0239B0 */ GLUE_RTS(0);
}
