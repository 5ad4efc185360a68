// The timer step of the racing state: while the status word is clear and no
// timed sequence runs, it counts down +746 and then +186; with both at 0 a
// press of the use button (bit 4 of the control byte) spends one of the uses
// in +724 (+186 loaded from the duration table by the car byte +664, sound
// effect 4 and a message drawn at random from eight, never the last one
// again), or, with no use left, a fresh press starts the hold-off timer +742
// (15, 30 in two-player races) with the same sound; +742 counts down while
// the button is not pressed.
#include "guest/car_steps/car_steps.h"
#include "guest/routines.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kDurations = 0x00E0B2;  // words by +664
constexpr uint32_t kMessages = 0x00E104;   // eight message codes

}  // namespace

void func_00E082() {
  GLUE_ENTER();
  /* 00E082 */ glue_nz<16>(m68k_read16(A4 + gram::pr_status));                                    glue_charge(12);
  /* 00E086 */ GLUE_BCC_LOCAL(CC_NE, l_status);
  /* 00E08A */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_sequence_a));                       glue_charge(12);
  /* 00E08E */ guest_move_d<16>(D0, D0 | m68k_read16(A4 + gram::pr_sequence_b));                  glue_charge(12);
  /* 00E092 */ GLUE_BCC_LOCAL(CC_NE, l_return);
  /* 00E096 */ glue_nz<16>(m68k_read16(A4 + gram::pr_launch_timer));                              glue_charge(12);
  /* 00E09A */ GLUE_BCC_LOCAL(CC_NE, l_first);
  /* 00E09E */ glue_nz<16>(m68k_read16(A4 + gram::pr_use_timer));                                 glue_charge(12);
  /* 00E0A2 */ GLUE_BCC_LOCAL(CC_NE, l_second);
  /* 00E0A6 */ glue_btst(m68k_read8(A4 + gram::pr_controls), 4);                                   glue_charge(16);
  /* 00E0AC */ GLUE_BCC_LOCAL(CC_EQ, l_hold_off);

  // A use: the duration, sound 4, a message other than the last one.
  /* 00E0C2 */ glue_nz<8>(m68k_read8(A4 + gram::pr_uses_left));                                    glue_charge(12);
  /* 00E0C6 */ GLUE_BCC_LOCAL(CC_EQ, l_no_use);
  /* 00E0C8 */ m68k_write8(A4 + gram::pr_uses_left, glue_sub<8>(m68k_read8(A4 + gram::pr_uses_left), 1)); glue_charge(16);
  /* 00E0CC */ glue_set<16>(D0, glue_clr());                                                       glue_charge(4);
  /* 00E0CE */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + gram::pr_use_duration_index)));          glue_charge(12);
  /* 00E0D2 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                             glue_charge(4);
  /* 00E0D4 */ m68k_write16(A4 + gram::pr_use_timer, glue_nz<16>(m68k_read16(kDurations + glue_sext16(D0)))); glue_charge(22);
  /* 00E0DA */ guest_move_d<16>(D0, 4);                                                            glue_charge(8);
  /* 00E0DE */ GLUE_JSR_L(00E0DE, 025114);
l_draw:
  /* 00E0E4 */ GLUE_JSR_L(00E0E4, 00445A);
  /* 00E0EA */ glue_set<16>(D0, glue_nz<16>(D0 & 7));                                              glue_charge(8);
  /* 00E0EE */ glue_set<8>(D0, glue_nz<8>(m68k_read8(kMessages + glue_sext16(D0))));               glue_charge(14);
  /* 00E0F2 */ glue_cmp<8>(D0, m68k_read8(A4 + gram::pr_last_timer_message));                      glue_charge(12);
  /* 00E0F6 */ GLUE_BCC_LOCAL(CC_EQ, l_draw);
  /* 00E0F8 */ m68k_write8(A4 + gram::pr_last_timer_message, glue_nz<8>(D0));                      glue_charge(12);
  /* 00E0FC */ glue_set<16>(D1, glue_clr());                                                       glue_charge(4);
  /* 00E0FE */ GLUE_BSR_W(00E0FE, 0102DC);
  /* 00E102 */ GLUE_BRA_LOCAL(l_return);

  // No use left: a fresh press starts the hold-off timer.
l_no_use:
  /* 00E10C */ glue_nz<8>(m68k_read8(A4 + gram::pr_hold_off_timer));                               glue_charge(12);
  /* 00E110 */ GLUE_BCC_LOCAL(CC_NE, l_count);
  /* 00E112 */ glue_btst(m68k_read8(A4 + gram::pr_controls_previous), 4);                          glue_charge(16);
  /* 00E118 */ GLUE_BCC_LOCAL(CC_NE, l_return);
  /* 00E11A */ glue_set<8>(D0, glue_nz<8>(15));                                                    glue_charge(8);
  /* 00E11E */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                     glue_charge(12);
  /* 00E122 */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00E124 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                             glue_charge(4);
l_store:
  /* 00E126 */ m68k_write8(A4 + gram::pr_hold_off_timer, glue_nz<8>(D0));                          glue_charge(12);
  /* 00E12A */ guest_move_d<16>(D0, 4);                                                            glue_charge(8);
  /* 00E12E */ GLUE_JSR_L(00E12E, 025114);
l_hold_off:
  /* 00E134 */ glue_nz<8>(m68k_read8(A4 + gram::pr_hold_off_timer));                               glue_charge(12);
  /* 00E138 */ GLUE_BCC_LOCAL(CC_EQ, l_return);
l_count:
  /* 00E13A */ m68k_write8(A4 + gram::pr_hold_off_timer, glue_sub<8>(m68k_read8(A4 + gram::pr_hold_off_timer), 1)); glue_charge(16);
  /* 00E13E */ GLUE_RTS(0);
l_second:
  /* 00E140 */ m68k_write16(A4 + gram::pr_use_timer, glue_sub<16>(m68k_read16(A4 + gram::pr_use_timer), 1)); glue_charge(16);
  /* 00E144 */ GLUE_BRA_LOCAL(l_return);
l_first:
  /* 00E146 */ m68k_write16(A4 + gram::pr_launch_timer, glue_sub<16>(m68k_read16(A4 + gram::pr_launch_timer), 1)); glue_charge(16);
  /* 00E14A */ GLUE_BRA_LOCAL(l_return);
l_status:
  /* 00E14C */ m68k_read16(A4 + gram::pr_use_timer); m68k_write16(A4 + gram::pr_use_timer, glue_clr()); glue_charge(16);
  /* 00E150 */ GLUE_RTS(0);
l_return:
  /* 00E152 */ GLUE_RTS(0);
}
