// Table-byte steps of the race start: the engine speed +42 rises by a step
// of the ROM table behind func_00D446 (chosen by bits 0-1 of the FM effect
// byte +110) while the throttle is held and falls by 200 otherwise, within
// 0 .. 7,999 (a sum past 32,767 reads negative and becomes 0); func_00D492
// then loads the start timer +746 from the table behind it while the engine
// speed lies in 4,096 .. 5,460.
#include "guest/car_steps/car_physics.h"
#include "guest/guest_ops.h"

using namespace gram;

namespace {

constexpr uint32_t kRiseTable = 0x00D48A;   // 4 words behind func_00D446
constexpr uint32_t kStartTable = 0x00D4BE;  // 4 words behind func_00D492

// ANDI.W #3,D1; ADD.W D1,D1: one span of 12 cycles.
void table_offset() {
  if (glue_span_ready(12)) {
    glue_set<16>(D1, glue_add<16>(D1 & 3, D1 & 3));
    glue_span_charge(2, 12);
    return;
  }
  glue_set<16>(D1, glue_nz<16>(D1 & 3));                                                         glue_charge(8);
  glue_set<16>(D1, glue_add<16>(D1, D1));                                                        glue_charge(4);
}

}  // namespace

void func_00D446() {
  GLUE_ENTER();
  /* 00D446 */ guest_move_d<16>(D0, m68k_read16(A4 + pr_engine_speed));                          glue_charge(12);
  /* 00D44A */ glue_btst(m68k_read8(A4 + pr_controls), 3);                                       glue_charge(16);
  /* 00D450 */ GLUE_BCC_LOCAL(CC_NE, l_rise);
  /* 00D452 */ guest_move_d<16>(D1, 0xFF38);                                                     glue_charge(8);
  /* 00D456 */ GLUE_BRA_LOCAL(l_add);
l_rise:
  /* 00D458 */ glue_set<16>(D1, glue_clr());                                                     glue_charge(4);
  /* 00D45A */ guest_move_d<8>(D1, m68k_read8(A3VO(sfx_fm_state, 110)));                         glue_charge(12);
  /* 00D45E */ table_offset();
  /* 00D464 */ guest_move_d<16>(D1, m68k_read16(kRiseTable + glue_sext16(D1)));                  glue_charge(14);
  /* 00D468 */ glue_set<16>(D1, glue_add<16>(D1, 200));                                          glue_charge(8);
l_add:
  // ADD.W D1,D0; CMPI.W #0,D0 (X from the ADD): one span of 12 cycles.
  if (glue_span_ready(12)) {
    glue_set<16>(D0, glue_add<16>(D0, D1));
    glue_cmp<16>(D0, 0);
    glue_span_charge(2, 12);
  } else {
    /* 00D46C */ glue_set<16>(D0, glue_add<16>(D0, D1));                                         glue_charge(4);
    /* 00D46E */ glue_cmp<16>(D0, 0);                                                            glue_charge(8);
  }
  /* 00D472 */ GLUE_BCC_LOCAL(CC_PL, l_high);
  /* 00D474 */ guest_move_d<16>(D0, 0);                                                          glue_charge(8);
  /* 00D478 */ GLUE_BRA_LOCAL(l_store);
l_high:
  /* 00D47A */ glue_cmp<16>(D0, 0x1F3F);                                                         glue_charge(8);
  /* 00D47E */ GLUE_BCC_LOCAL(CC_MI, l_store);
  /* 00D480 */ guest_move_d<16>(D0, 0x1F3F);                                                     glue_charge(8);
l_store:
  /* 00D484 */ m68k_write16(A4 + pr_engine_speed, glue_nz<16>(D0));                              glue_charge(12);
  /* 00D488 */ GLUE_RTS(0);
}

void func_00D492() {
  GLUE_ENTER();
  /* 00D492 */ GLUE_BSR_S(00D492, 00D446);
  /* 00D494 */ glue_cmp<16>(D0, 0x1555);                                                         glue_charge(8);
  /* 00D498 */ GLUE_BCC_LOCAL(CC_PL, l_done);
  /* 00D49C */ glue_cmp<16>(D0, 0x1000);                                                         glue_charge(8);
  /* 00D4A0 */ GLUE_BCC_LOCAL(CC_MI, l_done);
  /* 00D4A4 */ glue_set<16>(D1, glue_clr());                                                     glue_charge(4);
  /* 00D4A6 */ guest_move_d<8>(D1, m68k_read8(A3VO(sfx_fm_state, 113)));                         glue_charge(12);
  /* 00D4AA */ table_offset();
  /* 00D4B0 */ guest_move_d<16>(D1, m68k_read16(kStartTable + glue_sext16(D1)));                 glue_charge(14);
  /* 00D4B4 */ glue_set<16>(D1, glue_add<16>(D1, 50));                                           glue_charge(8);
  /* 00D4B8 */ m68k_write16(A4 + pr_launch_timer, glue_nz<16>(D1));                              glue_charge(12);
l_done:
  /* 00D4BC */ GLUE_RTS(0);
}
