// The per-player race pipeline: the two entries name the player's record in
// A4 and run on into the pipeline body, which calls the player's steps in a
// fixed order (banner timers, motion, marker flags, segment lookup, marker
// count, edge sounds, the forced-settings steering while demo_mode is set,
// physics) and then hands a non-zero +754 to the sound-effect request.
// The banner timer step lives here too: it is the pipeline's first step.
#include "guest/car_steps/race_pipeline.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "guest/guest_ops.h"

void func_00CD84() {
  GLUE_ENTER();
  /* 00CD84 */ A4 = A3V(player1_record);                                                            glue_charge(8);
  GLUE_FALL(00CD88);
}

// In a one-player race: TST, BEQ, RTS (38 cycles), A4 and the record untouched.
void func_00CD76() {
  GLUE_ENTER();
  /* 00CD76 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                      glue_charge(12);
  /* 00CD7A */ GLUE_BCC_LOCAL(CC_EQ, l_one_player);
  /* 00CD7C */ A4 = A3V(player2_record);                                                            glue_charge(8);
  /* 00CD80 */ GLUE_BRA(00CD88);
l_one_player:
  /* 00CD82 */ GLUE_RTS(0);
}

void func_00CD88() {
  GLUE_ENTER();
  /* 00CD88 */ GLUE_BSR_W(00CD88, 00CDEA);
  /* 00CD8C */ GLUE_BSR_W(00CD8C, 00D4C6);
  /* 00CD90 */ GLUE_BSR_W(00CD90, 00CE18);
  /* 00CD94 */ GLUE_BSR_W(00CD94, 00D644);
  /* 00CD98 */ GLUE_BSR_W(00CD98, 00DA82);
  /* 00CD9C */ GLUE_BSR_W(00CD9C, 00CE5A);
  /* 00CDA0 */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                                            glue_charge(12);
  /* 00CDA4 */ GLUE_BCC_LOCAL(CC_EQ, l_physics);
  /* 00CDA6 */ GLUE_BSR_W(00CDA6, 00D706);
l_physics:
  /* 00CDAA */ GLUE_BSR_W(00CDAA, 00CDBE);
  /* 00CDAE */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_sfx_request));                       glue_charge(12);
  /* 00CDB2 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00CDB6 */ GLUE_JSR_L(00CDB6, 025114);
l_done:
  /* 00CDBC */ GLUE_RTS(0);
}

// Banner timers: the shown message's time +678 and the displaced one's +672
// count down; a timer found at 0 clears what it guards; a negative one holds.
void func_00CDEA() {
  GLUE_ENTER();
  /* 00CDEA */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_banner_timer));                      glue_charge(12);
  /* 00CDEE */ GLUE_BCC_LOCAL(CC_MI, l_saved);
  /* 00CDF0 */ GLUE_BCC_LOCAL(CC_EQ, l_clear_shown);
  /* 00CDF2 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00CDF4 */ m68k_write16(A4 + gram::pr_banner_timer, glue_nz<16>(D0));                           glue_charge(12);
l_saved:
  /* 00CDF8 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_banner_saved_timer));                glue_charge(12);
  /* 00CDFC */ GLUE_BCC_LOCAL(CC_MI, l_done);
  /* 00CDFE */ GLUE_BCC_LOCAL(CC_EQ, l_clear_saved);
  /* 00CE00 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                               glue_charge(4);
  /* 00CE02 */ m68k_write16(A4 + gram::pr_banner_saved_timer, glue_nz<16>(D0));                     glue_charge(12);
l_done:
  /* 00CE06 */ GLUE_RTS(0);
l_clear_shown:
  /* 00CE08 */ m68k_read8(A4 + gram::pr_banner_code); m68k_write8(A4 + gram::pr_banner_code, glue_clr()); glue_charge(16);
  /* 00CE0C */ m68k_read8(A4 + gram::pr_banner_step); m68k_write8(A4 + gram::pr_banner_step, glue_clr()); glue_charge(16);
  /* 00CE10 */ GLUE_BRA_LOCAL(l_saved);
l_clear_saved:
  /* 00CE12 */ m68k_read8(A4 + gram::pr_banner_saved_code); m68k_write8(A4 + gram::pr_banner_saved_code, glue_clr()); glue_charge(16);
  /* 00CE16 */ GLUE_BRA_LOCAL(l_done);
}
