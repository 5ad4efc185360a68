// The composite actor entry: a column of one repeated segment part stacked
// upward from the actor's line, a step apart (the step table at $010AA4 by
// the frame code), with the kind's own part on top; every part goes through
// the draw dispatcher with view_tile_select $FFFF. A step of 0 draws the top
// part alone at the actor's line.
#include "guest/actors/actors.h"
#include "guest/actors/column_loop.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kStepTable = 0x010AA4;  // ROM words by frame code: lines between parts
constexpr uint16_t kDrawPart = 0xFFFF;     // view_tile_select: the dispatcher draws the part at A1
constexpr uint16_t kSaveD0A2 = 0xFFE0;     // MOVEM.L D0-D7/A0-A2,-(A7)
constexpr uint16_t kLoadD0A2 = 0x07FF;     // MOVEM.L (A7)+,D0-D7/A0-A2
constexpr uint16_t kSaveD0A4 = 0xFFF8;     // MOVEM.L D0-D7/A0-A4,-(A7)
constexpr uint16_t kLoadD0A4 = 0x1FFF;     // MOVEM.L (A7)+,D0-D7/A0-A4

}  // namespace

// In: D1.w x, D2.w the actor's (lowest) line, D7.w frame code, D6.l the
// segment ActorPart, A4 the kind's own part, A3 the RAM base. D0-D7 and
// A0-A2 come back as they were.
void func_00B9A2() {
  GLUE_ENTER();
  bool endless = false;
  // The step between parts; 0: only the top part.
  /* 00B9A2 */ A7 = glue_movem_predec(kSaveD0A2, A7, 1);                          glue_charge(96);
  /* 00B9A6 */ m68k_write16(A3V(view_tile_select), glue_nz<16>(kDrawPart));       glue_charge(16);
  /* 00B9AC */ guest_move_d<16>(D4, D7);                                          glue_charge(4);
  /* 00B9AE */ glue_set<16>(D4, glue_add<16>(D4, D4));                            glue_charge(4);
  /* 00B9B0 */ A0 = kStepTable;                                                   glue_charge(12);
  /* 00B9B6 */ guest_move_d<16>(D4, m68k_read16(A0 + glue_sext16(D4)));           glue_charge(14);
  /* 00B9BA */ GLUE_BCC_LOCAL(CC_EQ, top);
  // The column spans (scale >> 4) + 3 lines: D3 is the line above it.
  /* 00B9BC */ A1 = D6;                                                           glue_charge(4);
  /* 00B9BE */ guest_move_d<16>(D6, m68k_read16(A3V(actor_scale_word)));          glue_charge(12);
  /* 00B9C2 */ glue_set<16>(D6, glue_lsr<16>(D6, 4));                             glue_charge(14);
  /* 00B9C4 */ glue_set<16>(D6, glue_add<16>(D6, 2));                             glue_charge(4);
  /* 00B9C6 */ guest_move_d<16>(D3, D2);                                          glue_charge(4);
  /* 00B9C8 */ glue_set<16>(D3, glue_sub<16>(D3, D6));                            glue_charge(4);
  /* 00B9CA */ glue_set<16>(D3, glue_sub<16>(D3, 1));                             glue_charge(4);
  endless = column_loop_endless(uint16_t(D2), uint16_t(D3), uint16_t(D4));
head:
  // A segment while the next step stays above the limit line.
  /* 00B9CC */ glue_cmp<16>(D2, D3);                                              glue_charge(4);
  /* 00B9CE */ GLUE_BCC_LOCAL(CC_LE, exit);
  /* 00B9D0 */ guest_move_d<16>(D0, D2);                                          glue_charge(4);
  /* 00B9D2 */ glue_set<16>(D0, glue_sub<16>(D0, D4));                            glue_charge(4);
  /* 00B9D4 */ glue_cmp<16>(D0, D3);                                              glue_charge(4);
  /* 00B9D6 */ GLUE_BCC_LOCAL(CC_GT, segment);
  // The top part one step above the limit line.
  /* 00B9D8 */ guest_move_d<16>(D2, D3);                                          glue_charge(4);
  /* 00B9DA */ glue_set<16>(D2, glue_add<16>(D2, D4));                            glue_charge(4);
top:
  /* 00B9DC */ A1 = A4;                                                           glue_charge(4);
  /* 00B9DE */ GLUE_BSR_W(00B9DE, 00B584);
  /* 00B9E2 */ GLUE_BRA_LOCAL(exit);
segment:
  /* 00B9E4 */ A7 = glue_movem_predec(kSaveD0A4, A7, 1);                          glue_charge(112);
  /* 00B9E8 */ GLUE_BSR_W(00B9E8, 00B584);
  /* 00B9EC */ A7 = glue_movem_load(kLoadD0A4, A7, 1);                            glue_charge(116);
  /* 00B9F0 */ glue_set<16>(D2, glue_sub<16>(D2, D4));                            glue_charge(4);
  if (endless) glue_wait_loop_yield();  // never ends: yield every pass
  /* 00B9F2 */ GLUE_BRA_LOCAL(head);
exit:
  /* 00B9F4 */ A7 = glue_movem_load(kLoadD0A2, A7, 1);                            glue_charge(100);
  /* 00B9F8 */ GLUE_RTS(0);
}
