// The race counter slots: each adds 2 x ((4a - deduction) mod 256) to its
// saturating counter byte when that byte difference is below 128, then goes
// on in the level update with D1 and D2 (as words) still on the stack.
#include "guest/car_steps/car_steps.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint16_t kSaveD1D2 = 0x6000;  // MOVEM.W D1-D2,-(A7) (list reversed)
constexpr uint16_t kLoadD1D2 = 0x0006;  // MOVEM.W (A7)+,D1-D2

}  // namespace

void func_008BC8() {
  GLUE_ENTER();
  /* 008BC8 */ A7 = glue_movem_predec(kSaveD1D2, A7, 0);                                         glue_charge(16);
  /* 008BCC */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_deduction_0)));       glue_charge(12);
  /* 008BD0 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                              glue_charge(10);
  /* 008BD2 */ glue_set<8>(D0, glue_sub<8>(D0, D1));                                               glue_charge(4);
  /* 008BD4 */ GLUE_BCC_D(CC_MI, -4, 008C4E);
  /* 008BD6 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_0)));                  glue_charge(12);
  /* 008BDA */ glue_set<16>(D0, glue_lsl<16>(D0, 1));                                              glue_charge(8);
  /* 008BDC */ glue_set<8>(D2, glue_add<8>(D2, D0));                                               glue_charge(4);
  /* 008BDE */ GLUE_BCC_LOCAL(CC_CC, l_store);
  /* 008BE0 */ glue_set<16>(D2, glue_nz<16>(0xFFFF));                                              glue_charge(8);
l_store:
  /* 008BE4 */ m68k_write8(A4 + gram::pr_counter_0, glue_nz<8>(D2));                              glue_charge(12);
  /* 008BE8 */ GLUE_TAIL(10, -4, 008C4E);
}

void func_008BEA() {
  GLUE_ENTER();
  /* 008BEA */ A7 = glue_movem_predec(kSaveD1D2, A7, 0);                                         glue_charge(16);
  /* 008BEE */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_deduction_1)));       glue_charge(12);
  /* 008BF2 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                              glue_charge(10);
  /* 008BF4 */ glue_set<8>(D0, glue_sub<8>(D0, D1));                                               glue_charge(4);
  /* 008BF6 */ GLUE_BCC_D(CC_MI, -4, 008C4E);
  /* 008BF8 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_1)));                  glue_charge(12);
  /* 008BFC */ glue_set<16>(D0, glue_lsl<16>(D0, 1));                                              glue_charge(8);
  /* 008BFE */ glue_set<8>(D2, glue_add<8>(D2, D0));                                               glue_charge(4);
  /* 008C00 */ GLUE_BCC_LOCAL(CC_CC, l_store);
  /* 008C02 */ glue_set<16>(D2, glue_nz<16>(0xFFFF));                                              glue_charge(8);
l_store:
  /* 008C06 */ m68k_write8(A4 + gram::pr_counter_1, glue_nz<8>(D2));                              glue_charge(12);
  /* 008C0A */ GLUE_TAIL(10, -4, 008C4E);
}

void func_008C0C() {
  GLUE_ENTER();
  /* 008C0C */ A7 = glue_movem_predec(kSaveD1D2, A7, 0);                                         glue_charge(16);
  /* 008C10 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_deduction_2)));       glue_charge(12);
  /* 008C14 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                              glue_charge(10);
  /* 008C16 */ glue_set<8>(D0, glue_sub<8>(D0, D1));                                               glue_charge(4);
  /* 008C18 */ GLUE_BCC_D(CC_MI, -4, 008C4E);
  /* 008C1A */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_2)));                  glue_charge(12);
  /* 008C1E */ glue_set<16>(D0, glue_lsl<16>(D0, 1));                                              glue_charge(8);
  /* 008C20 */ glue_set<8>(D2, glue_add<8>(D2, D0));                                               glue_charge(4);
  /* 008C22 */ GLUE_BCC_LOCAL(CC_CC, l_store);
  /* 008C24 */ glue_set<16>(D2, glue_nz<16>(0xFFFF));                                              glue_charge(8);
l_store:
  /* 008C28 */ m68k_write8(A4 + gram::pr_counter_2, glue_nz<8>(D2));                              glue_charge(12);
  /* 008C2C */ GLUE_TAIL(10, -4, 008C4E);
}

// Slot 3 shares slot 2's deduction and has no BRA: it runs on into the level update.
void func_008C2E() {
  GLUE_ENTER();
  /* 008C2E */ A7 = glue_movem_predec(kSaveD1D2, A7, 0);                                         glue_charge(16);
  /* 008C32 */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_deduction_2)));       glue_charge(12);
  /* 008C36 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                              glue_charge(10);
  /* 008C38 */ glue_set<8>(D0, glue_sub<8>(D0, D1));                                               glue_charge(4);
  /* 008C3A */ GLUE_BCC_D(CC_MI, -4, 008C4E);
  /* 008C3C */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_3)));                  glue_charge(12);
  /* 008C40 */ glue_set<16>(D0, glue_lsl<16>(D0, 1));                                              glue_charge(8);
  /* 008C42 */ glue_set<8>(D2, glue_add<8>(D2, D0));                                               glue_charge(4);
  /* 008C44 */ GLUE_BCC_LOCAL(CC_CC, l_store);
  /* 008C46 */ glue_set<16>(D2, glue_nz<16>(0xFFFF));                                              glue_charge(8);
l_store:
  /* 008C4A */ m68k_write8(A4 + gram::pr_counter_3, glue_nz<8>(D2));                              glue_charge(12);
  /* 008C4E */ GLUE_FALL_D(-4, 008C4E);
}

// Level k := counter k >> 6 for all four counters, their sum into
// counter_level_sum; D0.w is left holding level 3. Entered with the slot's two
// words on the stack (entry displacement -4), which its MOVEM takes back.
void func_008C4E() {
  GLUE_ENTER();
  /* 008C4E */ glue_set<16>(D2, glue_clr());                                                       glue_charge(4);
  /* 008C50 */ glue_set<16>(D1, glue_nz<16>(3));                                                   glue_charge(8);
  for (uint32_t k = 0; k < 4; ++k) {  // $008C54, $008C62, $008C70, $008C7E
    glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + gram::pr_counter_0 + k)));                         glue_charge(12);
    glue_set<8>(D0, glue_rol<8>(D0, 2));                                                           glue_charge(10);
    glue_set<16>(D0, glue_nz<16>(D0 & D1));                                                        glue_charge(4);
    m68k_write8(A4 + gram::pr_counter_level_0 + k, glue_nz<8>(D0));                               glue_charge(12);
    glue_set<16>(D2, glue_add<16>(D2, D0));                                                        glue_charge(4);
  }
  /* 008C8C */ m68k_write8(A4 + gram::pr_counter_level_sum, glue_nz<8>(D2));                       glue_charge(12);
  /* 008C90 */ A7 = glue_movem_load(kLoadD1D2, A7, 0);                                            glue_charge(20);
  /* 008C94 */ GLUE_RTS(4);
}
