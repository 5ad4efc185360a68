// The dashboard's plane-A layout: the top eleven rows filled with the
// background name word $0002, then each player's 129 dashboard tiles mapped
// in eight rectangles, player 1's into columns 0-31 and player 2's into
// columns 32-63. The row fill relies on the VDP auto-increment of 2; every
// rectangle cell gets its own address command.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"

void func_00FD9C() {
  GLUE_ENTER();
  /* 00FD9C */ m68k_write32(A6 + 4, glue_nz<32>(0x40000003));                       glue_charge(24);
  // $00FDA4-$00FDA8: count and background word (a register span).
  if (glue_span_ready(16)) {
    glue_set<16>(D7, 0x02BF);
    glue_set<16>(D0, glue_nz<16>(0x0002));
    glue_span_charge(2, 16);
  } else {
    /* 00FDA4 */ glue_set<16>(D7, glue_nz<16>(0x02BF));                              glue_charge(8);
    /* 00FDA8 */ glue_set<16>(D0, glue_nz<16>(0x0002));                              glue_charge(8);
  }
l_fill:
  /* 00FDAC */ m68k_write16(A6, glue_nz<16>(D0));                                    glue_charge(8);
  /* 00FDAE */ GLUE_DBRA(7, l_fill);
  // $00FDB2-$00FDBC: copy 1's top-left cell and first name word (a register span).
  if (glue_span_ready(28)) {
    A0 = 0x0000C000;
    glue_set<16>(D0, glue_nz<16>(0x8004));
    glue_span_charge(3, 28);
  } else {
    /* 00FDB2 */ A0 = 0x0000C000;                                                    glue_charge(12);
    /* 00FDB8 */ glue_set<16>(D0, glue_nz<16>(0x0004));                              glue_charge(8);
    /* 00FDBC */ glue_set<16>(D0, glue_nz<16>(D0 | 0x8000));                         glue_charge(8);
  }
  /* 00FDC0 */ GLUE_BSR_W(00FDC0, 00FDCA);
  /* 00FDC4 */ A0 = 0x0000C040;                                                      glue_charge(12);
  GLUE_FALL(00FDCA);
}

namespace {

// One rectangle's registers: D7 row (set or advanced), D6 column (set or
// advanced), D4 width, D5 height, in the listing's order within a block.
struct Rect {
  int row_op;    // 0: CLR.W D7, +n: ADDQ.W #n,D7, -1: D7 carries over
  int col_add;   // ADDQ.W #n,D6 before the sizes (block 3), else 0
  uint16_t width, height;
  int col_set;   // MOVE.W #n,D6 after the sizes, -1 when absent
};

inline void rect_regs(const Rect& r, uint32_t insns, uint32_t cycles) {
  if (glue_span_ready(cycles)) {
    if (r.row_op == 0) glue_set<16>(D7, 0);
    else if (r.row_op > 0) glue_set<16>(D7, D7 + r.row_op);
    if (r.col_add) glue_set<16>(D6, D6 + r.col_add);
    glue_set<16>(D4, r.width);
    glue_set<16>(D5, r.height);
    if (r.col_set >= 0) glue_set<16>(D6, glue_nz<16>(uint32_t(r.col_set)));
    else glue_nz<16>(r.height);
    glue_span_charge(insns, cycles);
    return;
  }
  if (r.row_op == 0) {
    glue_set<16>(D7, glue_clr());                                                    glue_charge(4);
  } else if (r.row_op > 0) {
    glue_set<16>(D7, glue_add<16>(D7, r.row_op));                                    glue_charge(4);
  }
  if (r.col_add) {
    glue_set<16>(D6, glue_add<16>(D6, r.col_add));                                   glue_charge(4);
  }
  glue_set<16>(D4, glue_nz<16>(r.width));                                            glue_charge(8);
  glue_set<16>(D5, glue_nz<16>(r.height));                                           glue_charge(8);
  if (r.col_set >= 0) {
    glue_set<16>(D6, glue_nz<16>(uint32_t(r.col_set)));                              glue_charge(8);
  }
}

}  // namespace

void func_00FDCA() {
  GLUE_ENTER();
  /* 00FDCA */ rect_regs({0, 0, 6, 4, 2}, 4, 28);
  /* 00FDD8 */ GLUE_BSR_S(00FDD8, 00FE42);
  /* 00FDDA */ rect_regs({4, 0, 7, 3, -1}, 3, 20);
  /* 00FDE4 */ GLUE_BSR_S(00FDE4, 00FE42);
  /* 00FDE6 */ rect_regs({3, 1, 4, 3, -1}, 4, 24);
  /* 00FDF2 */ GLUE_BSR_S(00FDF2, 00FE42);
  /* 00FDF4 */ rect_regs({0, 0, 4, 4, 22}, 4, 28);
  /* 00FE02 */ GLUE_BSR_S(00FE02, 00FE42);
  /* 00FE04 */ rect_regs({-1, 0, 4, 4, 26}, 3, 24);
  /* 00FE10 */ GLUE_BSR_S(00FE10, 00FE42);
  /* 00FE12 */ rect_regs({4, 0, 4, 4, 22}, 4, 28);
  /* 00FE20 */ GLUE_BSR_S(00FE20, 00FE42);
  /* 00FE22 */ rect_regs({-1, 0, 4, 4, 26}, 3, 24);
  /* 00FE2E */ GLUE_BSR_S(00FE2E, 00FE42);
  /* 00FE30 */ rect_regs({4, 0, 4, 2, 24}, 4, 28);
  /* 00FE3E */ GLUE_BSR_S(00FE3E, 00FE42);
  /* 00FE40 */ GLUE_RTS(0);
}

void func_00FE42() {
  GLUE_ENTER();
  /* 00FE42 */ A7 = glue_movem_predec(0x0300, A7, 0);                                glue_charge(16);
  /* 00FE46 */ D1 = glue_nz<32>(A0);                                                            glue_charge(4);
  /* 00FE48 */ glue_set<16>(D4, glue_sub<16>(D4, 1));                                glue_charge(4);
  /* 00FE4A */ glue_set<16>(D5, glue_sub<16>(D5, 1));                                glue_charge(4);
  /* 00FE4C */ glue_set<16>(D7, glue_lsl<16>(D7, 7));                                glue_charge(20);
  /* 00FE4E */ glue_set<16>(D6, glue_add<16>(D6, D6));                               glue_charge(4);
  /* 00FE50 */ glue_set<16>(D7, glue_add<16>(D7, D6));                               glue_charge(4);
  /* 00FE52 */ glue_set<16>(D1, glue_add<16>(D1, D7));                               glue_charge(4);
  /* 00FE54 */ glue_set<16>(D3, glue_nz<16>(0x0080));                                glue_charge(8);
l_column:
  /* 00FE58 */ guest_move_d<16>(D2, D1);                                             glue_charge(4);
  /* 00FE5A */ guest_move_d<16>(D7, D5);                                             glue_charge(4);
l_cell:
  /* 00FE5C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D2));                           glue_charge(8);
  /* 00FE5E */ D2 = glue_nz<32>(D2 & 0xFFFF);                                        glue_charge(16);
  /* 00FE64 */ D2 = glue_lsl<32>(D2, 2);                                             glue_charge(12);
  /* 00FE66 */ glue_set<16>(D2, glue_lsr<16>(D2, 2));                                glue_charge(10);
  /* 00FE68 */ glue_set<16>(D2, glue_nz<16>(D2 | 0x4000));                           glue_charge(8);
  /* 00FE6C */ glue_swap(D2);                                                        glue_charge(4);
  /* 00FE6E */ m68k_write32(A6 + 4, glue_nz<32>(D2));                                glue_charge(16);
  /* 00FE72 */ guest_move_d<16>(D2, m68k_read16(A7)); A7 += 2;                      glue_charge(8);
  /* 00FE74 */ m68k_write16(A6, glue_nz<16>(D0));                                    glue_charge(8);
  /* 00FE76 */ glue_set<16>(D2, glue_add<16>(D2, D3));                               glue_charge(4);
  /* 00FE78 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                glue_charge(4);
  /* 00FE7A */ GLUE_DBRA(7, l_cell);
  /* 00FE7E */ glue_set<16>(D1, glue_add<16>(D1, 2));                                glue_charge(4);
  /* 00FE80 */ GLUE_DBRA(4, l_column);
  /* 00FE84 */ A7 = glue_movem_load(0x00C0, A7, 0);                                  glue_charge(20);
  /* 00FE88 */ GLUE_RTS(0);
}
