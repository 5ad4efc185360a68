// Display objects drawn into the RAM image of a plane's name table: each
// piece a rectangle of cells whose tile numbers run down each column first,
// the order of a VDP sprite's tiles. Offsets are divided by 8 toward zero;
// the piece's priority, palette and flip bits and bit 10 of its tile number
// are dropped.
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kSpriteSizes = 0x02094A;  // ROM: by size code, columns - 1 and rows - 1


// An offset in pixels to cells, the remainder dropped toward zero (BPL.S over
// NEG.W, LSR.W #3, NEG.W, BRA.S; else LSR.W #3).
inline void cells_toward_zero(uint32_t& dn) {
  const bool plus = glue_cc(CC_PL);                                           glue_charge(10);
  if (plus) {
    glue_set<16>(dn, glue_lsr<16>(dn, 3));                                    glue_charge(12);
    return;
  }
  glue_set<16>(dn, glue_neg<16>(dn));                                         glue_charge(4);
  glue_set<16>(dn, glue_lsr<16>(dn, 3));                                      glue_charge(12);
  glue_set<16>(dn, glue_neg<16>(dn));                                         glue_charge(4);
  glue_charge(10);                                                                              // bra.s
}

}  // namespace

// D0.w + 1 pieces from A0 into the image at A2 (rows D3 bytes apart), tile
// numbers + D5, origin cell (D6, D7). A2 and D3-D7 kept; D0.w ends $FFFF.
void func_0208DA() {
  GLUE_ENTER();
piece:
  /* 0208DA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A2));                  glue_charge(12);
  /* 0208DC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                  glue_charge(8);
  // Row offset: (y / 8 + D7) x D3.
  /* 0208DE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0 + DisplayPiece::y))); glue_charge(8);
  /* 0208E0 */ cells_toward_zero(D0);
  /* 0208EC */ glue_set<16>(D0, glue_add<16>(D0, D7));                      glue_charge(4);
  /* 0208EE */ { const uint32_t mc = mulu_cycles(D3); D0 = glue_mulu(D0, D3); glue_charge(mc); }
  // Column offset: 2 (x / 8 + D6).
  /* 0208F0 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + DisplayPiece::x))); glue_charge(12);
  /* 0208F4 */ cells_toward_zero(D1);
  /* 020900 */ glue_set<16>(D1, glue_add<16>(D1, D6));                      glue_charge(4);
  /* 020902 */ glue_set<16>(D1, glue_add<16>(D1, D1));                      glue_charge(4);
  /* 020904 */ glue_set<16>(D0, glue_add<16>(D0, D1));                      glue_charge(4);
  /* 020906 */ A2 += glue_sext16(D0);                                       glue_charge(8);
  // Columns - 1 and rows - 1 from the size table.
  /* 020908 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A0 + DisplayPiece::size))); glue_charge(12);
  /* 02090C */ glue_set<16>(D1, glue_nz<16>(D1 & 0x0F00));                  glue_charge(8);
  /* 020910 */ glue_set<16>(D1, glue_lsr<16>(D1, 6));                       glue_charge(18);
  /* 020912 */ A1 = kSpriteSizes;                                           glue_charge(8);
  /* 020916 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A1 + glue_sext16(D1))));     glue_charge(14);
  /* 02091A */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A1 + 2 + glue_sext16(D1)))); glue_charge(14);
  // First tile.
  /* 02091E */ glue_set<16>(D2, glue_nz<16>(m68k_read16(A0 + DisplayPiece::tile))); glue_charge(12);
  /* 020922 */ glue_set<16>(D2, glue_nz<16>(D2 & 0x03FF));                  glue_charge(8);
  /* 020926 */ glue_set<16>(D2, glue_add<16>(D2, D5));                      glue_charge(4);
column:
  /* 020928 */ A1 = A2;                                                     glue_charge(4);
  /* 02092A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D1));                  glue_charge(8);
cell:
  /* 02092C */ m68k_write16(A1, glue_nz<16>(D2));                           glue_charge(8);
  /* 02092E */ glue_set<16>(D2, glue_add<16>(D2, 1));                       glue_charge(4);
  /* 020930 */ A1 += glue_sext16(D3);                                       glue_charge(8);
  /* 020932 */ GLUE_DBRA(1, cell);
  /* 020936 */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020938 */ A2 += 2;                                                     glue_charge(8);
  /* 02093A */ GLUE_DBRA(0, column);
  /* 02093E */ A0 += DisplayPiece::bytes;                                   glue_charge(8);
  /* 020940 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;     glue_charge(8);
  /* 020942 */ A2 = m68k_read32(A7); A7 += 4;                               glue_charge(12);
  /* 020944 */ GLUE_DBRA(0, piece);
  /* 020948 */ GLUE_RTS(0);
}

// Object D0.w of the block at A0 into the image at A1. D0 and D3-D7 come
// back from words (sign-extended), A0-A2 as at entry; D1 and D2 changed.
void func_0208AC() {
  GLUE_ENTER();
  /* 0208AC */ A7 = glue_movem_predec(0x9F00, A7, 0);                       glue_charge(32);  // d0/d3-d7 (words)
  /* 0208B0 */ A7 = glue_movem_predec(0x00E0, A7, 1);                       glue_charge(32);  // a0-a2
  /* 0208B4 */ A2 = A1;                                                     glue_charge(4);
  /* 0208B6 */ glue_set<16>(D1, glue_nz<16>(D0));                           glue_charge(4);
  /* 0208B8 */ glue_set<16>(D1, glue_add<16>(D1, D1));                      glue_charge(4);
  /* 0208BA */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                       glue_charge(10);
  /* 0208BC */ glue_set<16>(D0, glue_add<16>(D0, D1));                      glue_charge(4);
  /* 0208BE */ glue_set<16>(D0, glue_add<16>(D0, 8));                       glue_charge(4);
  /* 0208C0 */ A0 += glue_sext16(D0);                                       glue_charge(12);
  /* 0208C4 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A0))); A0 += 2;     glue_charge(8);
  /* 0208C6 */ A0 = m68k_read32(A0);                                        glue_charge(12);
  /* 0208C8 */ A0 += m68k_read32(A7);                                       glue_charge(14);
  /* 0208CA */ glue_set<16>(D0, glue_sub<16>(D0, 1));                       glue_charge(4);
  /* 0208CC */ GLUE_BSR_W(0208CC, 0208DA);
  /* 0208D0 */ A7 = glue_movem_load(0x0700, A7, 1);                         glue_charge(36);
  /* 0208D4 */ A7 = glue_movem_load(0x00F9, A7, 0);                         glue_charge(36);
  /* 0208D8 */ GLUE_RTS(0);
}
