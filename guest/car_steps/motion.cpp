// The motion step: the distance +0 advances by +194 (5/6 of it unless
// pal_flag is set; a negative advance adds nothing), the lateral position +4
// moves by the steering term, the curve term (the track's curve table entry
// of +18 times the speed) and half the drift, is clamped to the lateral
// limits and stored; the steering advance may arm +168; steering at full
// lock against the lateral movement requests effect 35 or 36.
#include "guest/car_steps/race_pipeline.h"
#include "guest/race_setup/race_setup.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "guest/guest_ops.h"

namespace {

// MULS as the emission scheme charges it: 54 plus the source's address time.
constexpr uint32_t kMulsD16An = 62;

}  // namespace

void func_00D4C6() {
  GLUE_ENTER();
  // Advance along the track.
  /* 00D4C6 */ D4 = glue_nz<32>(m68k_read32(A4 + gram::pr_lateral));                               glue_charge(16);
  /* 00D4CA */ D7 = glue_nz<32>(m68k_read32(A4 + gram::pr_position));                              glue_charge(16);
  /* 00D4CE */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_advance));                           glue_charge(12);
  /* 00D4D2 */ glue_ext_l(D0);                                                                       glue_charge(4);
  /* 00D4D4 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D0));                                          glue_charge(12);
  /* 00D4D6 */ GLUE_BCC_LOCAL(CC_MI, l_pop);
  /* 00D4D8 */ glue_nz<16>(m68k_read16(A3V(pal_flag)));                                             glue_charge(12);
  /* 00D4DC */ GLUE_BCC_LOCAL(CC_NE, l_add);
  /* 00D4DE */ D1 = glue_nz<32>(D0);                                                                 glue_charge(4);
  /* 00D4E0 */ D0 = glue_lsl<32>(D0, 2);                                                             glue_charge(12);
  /* 00D4E2 */ D0 = glue_add<32>(D0, D1);                                                            glue_charge(8);
  /* 00D4E4 */ D0 = glue_divu(0x00D4E4, D0, 6);                                                     glue_charge(144);
  /* 00D4E8 */ D0 = glue_nz<32>(D0 & 0xFFFF);                                                        glue_charge(16);
l_add:
  /* 00D4EE */ D7 = glue_add<32>(D7, D0);                                                            glue_charge(8);
l_pop:
  /* 00D4F0 */ D0 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                                          glue_charge(12);
  /* 00D4F2 */ m68k_write32(A4 + gram::pr_position, glue_nz<32>(D7));                               glue_charge(16);

  // Steering advance a in D0.w: the soft limits halve the 16-bit sums.
  /* 00D4F6 */ glue_nz<16>(D0);                                                                      glue_charge(4);
  /* 00D4F8 */ GLUE_BCC_LOCAL(CC_EQ, l_advance);
  /* 00D4FA */ glue_nz<16>(m68k_read16(A4 + gram::pr_soft_cap_flag));                               glue_charge(12);
  /* 00D4FE */ GLUE_BCC_LOCAL(CC_EQ, l_floor);
  /* 00D500 */ glue_cmp<16>(D0, m68k_read16(A4 + gram::pr_advance_cap));                            glue_charge(12);
  /* 00D504 */ GLUE_BCC_LOCAL(CC_CS, l_floor);
  /* 00D506 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A4 + gram::pr_advance_cap)));          glue_charge(12);
  /* 00D50A */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
l_floor:
  /* 00D50C */ glue_cmp<16>(D0, m68k_read16(A4 + gram::pr_advance_floor));                          glue_charge(12);
  /* 00D510 */ GLUE_BCC_LOCAL(CC_CC, l_advance);
  /* 00D512 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A4 + gram::pr_advance_floor)));        glue_charge(12);
  /* 00D516 */ glue_set<16>(D0, glue_lsr<16>(D0, 1));                                               glue_charge(8);
l_advance:
  /* 00D518 */ guest_move_d<16>(D1, D0);                                                             glue_charge(4);

  // Steering term: sign(p) x ((|p| >> 3) x gain >> 10), p = a x steer.
  /* 00D51A */ D1 = glue_muls(D1, m68k_read16(A4 + gram::pr_steer));                                glue_charge(kMulsD16An);
  /* 00D51E */ GLUE_BCC_LOCAL(CC_PL, l_term_positive);
  /* 00D520 */ D1 = glue_neg<32>(D1);                                                                glue_charge(6);
  /* 00D522 */ D1 = glue_asr<32>(D1, 3);                                                             glue_charge(14);
  /* 00D524 */ D1 = glue_muls(D1, m68k_read16(A4 + gram::pr_lateral_gain));                        glue_charge(kMulsD16An);
  /* 00D528 */ D1 = glue_asr<32>(D1, 8);                                                             glue_charge(24);
  /* 00D52A */ D1 = glue_asr<32>(D1, 2);                                                             glue_charge(12);
  /* 00D52C */ D1 = glue_neg<32>(D1);                                                                glue_charge(6);
  /* 00D52E */ GLUE_BRA_LOCAL(l_term_add);
l_term_positive:
  /* 00D530 */ D1 = glue_asr<32>(D1, 3);                                                             glue_charge(14);
  /* 00D532 */ D1 = glue_muls(D1, m68k_read16(A4 + gram::pr_lateral_gain));                        glue_charge(kMulsD16An);
  /* 00D536 */ D1 = glue_asr<32>(D1, 8);                                                             glue_charge(24);
  /* 00D538 */ D1 = glue_asr<32>(D1, 2);                                                             glue_charge(12);
l_term_add:
  /* 00D53A */ D4 = glue_add<32>(D4, D1);                                                            glue_charge(8);

  // Armed advance: +168 takes a while it is negative, once the race phase
  // has reached 50; player 1's words $FF1972/$FF1974 are written whichever
  // record A4 names.
  /* 00D53C */ glue_nz<16>(m68k_read16(A4 + gram::pr_status));                                      glue_charge(12);
  /* 00D540 */ GLUE_BCC_LOCAL(CC_NE, l_curve);
  /* 00D544 */ glue_nz<16>(m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 00D548 */ GLUE_BCC_LOCAL(CC_EQ, l_speed_test);
  /* 00D54A */ glue_nz<16>(m68k_read16(A4 + gram::pr_surge_flag));                                  glue_charge(12);
  /* 00D54E */ GLUE_BCC_LOCAL(CC_EQ, l_speed_test);
  /* 00D550 */ D1 = glue_nz<32>(0xFFFFFFFFu);                                                       glue_charge(4);
  /* 00D552 */ GLUE_BRA_LOCAL(l_arm);
l_speed_test:
  /* 00D554 */ guest_move_d<16>(D1, m68k_read16(A4 + gram::pr_speed));                              glue_charge(12);
  /* 00D558 */ glue_set<16>(D1, glue_sub<16>(D1, D0));                                              glue_charge(4);
  /* 00D55A */ D1 = glue_muls(D1, m68k_read16(A4 + gram::pr_steer));                                glue_charge(kMulsD16An);
  /* 00D55E */ GLUE_BCC_LOCAL(CC_PL, l_magnitude);
  /* 00D560 */ D1 = glue_neg<32>(D1);                                                                glue_charge(6);
l_magnitude:
  /* 00D562 */ D1 = glue_sub<32>(D1, 0x8000);                                                       glue_charge(16);
  /* 00D568 */ GLUE_BCC_LOCAL(CC_MI, l_curve);
l_arm:
  /* 00D56A */ glue_nz<16>(m68k_read16(A4 + gram::pr_armed_advance));                               glue_charge(12);
  /* 00D56E */ GLUE_BCC_LOCAL(CC_PL, l_curve);
  /* 00D570 */ glue_cmp<16>(m68k_read16(A3V(race_phase)), 50);                                      glue_charge(16);
  /* 00D576 */ GLUE_BCC_LOCAL(CC_MI, l_curve);
  /* 00D578 */ m68k_write16(A3VO(player1_record, gram::pr_armed_set), glue_nz<16>(1));              glue_charge(16);
  /* 00D57E */ m68k_read16(A3VO(player1_record, gram::pr_armed_advance));
               m68k_write16(A3VO(player1_record, gram::pr_armed_advance), glue_clr());              glue_charge(16);
  /* 00D582 */ m68k_write16(A4 + gram::pr_armed_advance, glue_nz<16>(D0));                          glue_charge(12);

  // Curve term (the table at TrackRecord +40, entry +18, times the speed)
  // and half the drift, halved toward zero.
l_curve:
  /* 00D586 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_curve_code));                        glue_charge(12);
  /* 00D58A */ glue_set<16>(D0, glue_add<16>(D0, D0));                                              glue_charge(4);
  /* 00D58C */ glue_ext_l(D0);                                                                       glue_charge(4);
  /* 00D58E */ A0 = m68k_read32(A3V(track_record_ptr));                                             glue_charge(16);
  /* 00D592 */ A0 = m68k_read32(A0 + TrackRecord::lateral_curve_table);                            glue_charge(16);
  /* 00D596 */ A0 += D0;                                                                             glue_charge(8);
  /* 00D598 */ guest_move_d<16>(D0, m68k_read16(A0));                                               glue_charge(8);
  /* 00D59A */ D0 = glue_muls(D0, m68k_read16(A4 + gram::pr_speed));                                glue_charge(kMulsD16An);
  /* 00D59E */ D4 = glue_add<32>(D4, D0);                                                            glue_charge(8);
  /* 00D5A0 */ D0 = glue_nz<32>(m68k_read32(A4 + gram::pr_drift));                                  glue_charge(16);
  /* 00D5A4 */ GLUE_BCC_LOCAL(CC_PL, l_drift_positive);
  /* 00D5A6 */ D0 = glue_neg<32>(D0);                                                                glue_charge(6);
  /* 00D5A8 */ D0 = glue_asr<32>(D0, 1);                                                             glue_charge(10);
  /* 00D5AA */ D0 = glue_neg<32>(D0);                                                                glue_charge(6);
  /* 00D5AC */ GLUE_BRA_LOCAL(l_drift_add);
l_drift_positive:
  /* 00D5AE */ D0 = glue_asr<32>(D0, 1);                                                             glue_charge(10);
l_drift_add:
  /* 00D5B0 */ D4 = glue_add<32>(D4, D0);                                                            glue_charge(8);

  // Clamp by the sign of the 16-bit difference; a clamped position takes the
  // whole bound long, so its fraction is the bound's high word.
  /* 00D5B2 */ glue_swap(D4);                                                                        glue_charge(4);
  /* 00D5B4 */ D0 = glue_nz<32>(m68k_read32(A3V(lateral_limit_low)));                               glue_charge(16);
  /* 00D5B8 */ glue_cmp<16>(D4, D0);                                                                 glue_charge(4);
  /* 00D5BA */ GLUE_BCC_LOCAL(CC_PL, l_high);
  /* 00D5BC */ D4 = glue_nz<32>(D0);                                                                 glue_charge(4);
l_high:
  /* 00D5BE */ D0 = glue_nz<32>(m68k_read32(A3V(lateral_limit_high)));                              glue_charge(16);
  /* 00D5C2 */ glue_cmp<16>(D4, D0);                                                                 glue_charge(4);
  /* 00D5C4 */ GLUE_BCC_LOCAL(CC_MI, l_store);
  /* 00D5C6 */ D4 = glue_nz<32>(D0);                                                                 glue_charge(4);
l_store:
  /* 00D5C8 */ glue_swap(D4);                                                                        glue_charge(4);
  /* 00D5CA */ D0 = glue_nz<32>(m68k_read32(A4 + gram::pr_lateral));                                glue_charge(16);
  /* 00D5CE */ m68k_write32(A4 + gram::pr_lateral, glue_nz<32>(D4));                                glue_charge(16);
  /* 00D5D2 */ D4 = glue_sub<32>(D4, D0);                                                            glue_charge(8);

  // Lateral sound: full lock (|steer| >= 32) against a change of at least one
  // unit, in frames whose counter has bits 0 and 2 clear.
  /* 00D5D4 */ D0 = glue_nz<32>(0);                                                                  glue_charge(4);
  /* 00D5D6 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_steer));                              glue_charge(12);
  /* 00D5DA */ guest_move_d<16>(D1, m68k_read16(A4 + gram::pr_steer));                              glue_charge(12);
  /* 00D5DE */ GLUE_BCC_LOCAL(CC_PL, l_lock);
  /* 00D5E0 */ glue_set<16>(D1, glue_neg<16>(D1));                                                  glue_charge(4);
l_lock:
  /* 00D5E2 */ glue_cmp<16>(D1, 32);                                                                 glue_charge(8);
  /* 00D5E6 */ GLUE_BCC_LOCAL(CC_LT, l_done);
  /* 00D5EA */ glue_swap(D0);                                                                        glue_charge(4);
  /* 00D5EC */ D0 = glue_nz<32>(D0 ^ D4);                                                            glue_charge(8);
  /* 00D5EE */ glue_btst(D0, 31);                                                                    glue_charge(10);
  /* 00D5F2 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00D5F6 */ glue_nz<32>(D4);                                                                      glue_charge(4);
  /* 00D5F8 */ GLUE_BCC_LOCAL(CC_PL, l_size);
  /* 00D5FA */ D4 = glue_neg<32>(D4);                                                                glue_charge(6);
l_size:
  /* 00D5FC */ glue_cmp<32>(D4, 0x10000);                                                            glue_charge(14);
  /* 00D602 */ GLUE_BCC_LOCAL(CC_LT, l_done);
  /* 00D606 */ guest_move_d<16>(D0, m68k_read16(A3V(race_vblank_count)));                           glue_charge(12);
  /* 00D60A */ glue_btst(D0, 2);                                                                     glue_charge(10);
  /* 00D60E */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00D612 */ guest_move_d<16>(D1, D0);                                                             glue_charge(4);
  /* 00D614 */ glue_cmp<32>(D4, 0x58000);                                                            glue_charge(14);
  /* 00D61A */ GLUE_BCC_LOCAL(CC_LT, l_small);
  /* 00D61C */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                                               glue_charge(8);
  /* 00D620 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00D622 */ guest_move_d<16>(D0, 35);                                                             glue_charge(8);
  /* 00D626 */ glue_btst(D1, 1);                                                                     glue_charge(10);
  /* 00D62A */ GLUE_BCC_LOCAL(CC_EQ, l_request);
  /* 00D62C */ guest_move_d<16>(D0, 36);                                                             glue_charge(8);
  /* 00D630 */ GLUE_BRA_LOCAL(l_request);
l_small:
  /* 00D632 */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                                               glue_charge(8);
  /* 00D636 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00D638 */ guest_move_d<16>(D0, 35);                                                             glue_charge(8);
l_request:
  /* 00D63C */ GLUE_JSR_L(00D63C, 0250E2);
l_done:
  /* 00D642 */ GLUE_RTS(0);
}
