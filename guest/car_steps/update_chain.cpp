// The car update chains of the race logic: A4 := the player's record, +752
// cleared, then the car step, the car-table position with D0.w = the player's
// lateral word (read after the car step), the other player's data with the
// car against car, and the car step tail, whose RTS returns to the race logic.
#include "guest/car_steps/car_steps.h"
#include "guest/routines.h"
#include "guest/guest_ops.h"

void func_0091B0() {
  GLUE_ENTER();
  /* 0091B0 */ A4 = A3V(player1_record);                                                           glue_charge(8);
  /* 0091B4 */ m68k_read16(A4 + gram::pr_chain_clear_word); m68k_write16(A4 + gram::pr_chain_clear_word, glue_clr()); glue_charge(16);
  /* 0091B8 */ GLUE_JSR_PC(0091B8, 008CBE);
  /* 0091BC */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_lateral)))); glue_charge(12);
  /* 0091C0 */ GLUE_JSR_PC(0091C0, 009408);
  /* 0091C4 */ GLUE_JSR_PC(0091C4, 009510);
  /* 0091C8 */ GLUE_FALL(0091C8);
}

// Player 2's record is named in every race; the chain itself runs only in a
// two-player race (else four instructions, 46 cycles, nothing written).
void func_0093E4() {
  GLUE_ENTER();
  /* 0093E4 */ A4 = A3V(player2_record);                                                           glue_charge(8);
  /* 0093E8 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                     glue_charge(12);
  /* 0093EC */ GLUE_BCC_LOCAL(CC_EQ, l_one_player);
  /* 0093F0 */ m68k_read16(A4 + gram::pr_chain_clear_word); m68k_write16(A4 + gram::pr_chain_clear_word, glue_clr()); glue_charge(16);
  /* 0093F4 */ GLUE_JSR_PC(0093F4, 008CBE);
  /* 0093F8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_lateral)))); glue_charge(12);
  /* 0093FC */ GLUE_JSR_PC(0093FC, 009408);
  /* 009400 */ GLUE_JSR_PC(009400, 009520);
  /* 009404 */ GLUE_BRA(0091C8);
l_one_player:
  /* 0093E2 */ GLUE_RTS(0);
}
