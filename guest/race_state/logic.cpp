// Race logic, once per frame from the race vertical handler: the video
// standard bit, the two pass counters, the demonstration's time limit, the
// per-player up-counters, the pads, Start (a pause, its end by the pausing
// player only, 20 passes of debounce after a pause start; in a demonstration
// a Start bit starts the finish countdown), the effect hold counter; then
// either the paused path or the engine sound, both car updates and the race
// state: after-finish, finish-confirm, racing, or the start state the ROM
// table at $00DD2E names, reached by a computed jump. No RTS of its own: the
// state's common tail returns to the handler. Also the race-start state the
// race main runs before the first frame.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kStartStates = 0x00DD2E;  // 13 longs: the start-state handlers

// BTST #7 of a byte reached as d16(A3).
inline void btst7(uint32_t ea) {
  glue_btst(m68k_read8(ea), 7);                                              glue_charge(16);
}

}  // namespace

void func_00DAE8() {
  GLUE_ENTER();
  /* 00DAE8 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));              glue_charge(12);
  /* 00DAEC */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                           glue_charge(8);
  /* 00DAF0 */ m68k_write16(A3V(pal_flag), glue_nz<16>(D0));                     glue_charge(12);
  /* 00DAF4 */ GLUE_BSR_W(00DAF4, 00D98A);
  /* 00DAF8 */ GLUE_BSR_W(00DAF8, 00CD84);
  /* 00DAFC */ GLUE_BSR_W(00DAFC, 00CD76);
  /* 00DB00 */ GLUE_RTS(0);
}

void func_00DB02() {
  GLUE_ENTER();
  // The video standard bit, the pass counters, the demonstration's limit.
  /* 00DB02 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A6 + 4)));              glue_charge(12);
  /* 00DB06 */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                           glue_charge(8);
  /* 00DB0A */ m68k_write16(A3V(pal_flag), glue_nz<16>(D0));                     glue_charge(12);
  /* 00DB0E */ m68k_write16(A3V(race_logic_count), glue_add<16>(m68k_read16(A3V(race_logic_count)), 1)); glue_charge(16);
  /* 00DB12 */ m68k_write16(A3V(demo_timer), glue_add<16>(m68k_read16(A3V(demo_timer)), 1)); glue_charge(16);
  /* 00DB16 */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                         glue_charge(12);
  /* 00DB1A */ GLUE_BCC_LOCAL(CC_EQ, l_counters);
  /* 00DB1C */ glue_cmp<16>(m68k_read16(A3V(demo_timer)), 1000);                 glue_charge(16);
  /* 00DB22 */ GLUE_BCC_LOCAL(CC_MI, l_counters);
  /* 00DB24 */ m68k_write16(A3V(race_over), glue_nz<16>(1));                     glue_charge(16);
l_counters:
  /* 00DB2A */ GLUE_BSR_W(00DB2A, 00E15A);
  /* 00DB2E */ GLUE_BSR_W(00DB2E, 00D7A6);
  // Start handling: only before the finish countdown and the race's end.
  /* 00DB32 */ glue_nz<16>(m68k_read16(A3V(finish_countdown)));                  glue_charge(12);
  /* 00DB36 */ GLUE_BCC_LOCAL(CC_PL, l_sfx);
  /* 00DB3A */ glue_nz<16>(m68k_read16(A3V(race_over)));                         glue_charge(12);
  /* 00DB3E */ GLUE_BCC_LOCAL(CC_NE, l_sfx);
  /* 00DB42 */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                         glue_charge(12);
  /* 00DB46 */ GLUE_BCC_LOCAL(CC_NE, l_demo);
  /* 00DB4A */ glue_cmp<16>(m68k_read16(A3V(race_phase)), 100);                  glue_charge(16);
  /* 00DB50 */ GLUE_BCC_LOCAL(CC_LT, l_sfx);
  /* 00DB54 */ glue_nz<16>(m68k_read16(A3V(pause_debounce)));                    glue_charge(12);
  /* 00DB58 */ GLUE_BCC_LOCAL(CC_NE, l_debounce);
  /* 00DB5C */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(pause_flag))));      glue_charge(12);
  /* 00DB60 */ GLUE_BCC_LOCAL(CC_NE, l_paused);
  // Pause start: player 1's press, else player 2's in a two-player race.
  /* 00DB62 */ btst7(A3VO(player1_record, gram::pr_pad_bits));
  /* 00DB68 */ GLUE_BCC_LOCAL(CC_EQ, l_p2_start);
  /* 00DB6C */ btst7(A3VO(player1_record, gram::pr_pad_state));
  /* 00DB72 */ GLUE_BCC_LOCAL(CC_NE, l_sfx);
  /* 00DB76 */ glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_status)));   glue_charge(12);
  /* 00DB7A */ GLUE_BCC_LOCAL(CC_NE, l_sfx);
  /* 00DB7E */ D0 = glue_bset(D0, 0);                                          glue_charge(12);
  /* 00DB82 */ clr_b<gram::player1_record + gram::pr_banner_code>();
  /* 00DB86 */ clr_b<gram::player1_record + gram::pr_banner_step>();
  /* 00DB8A */ GLUE_BRA_LOCAL(l_pause);
l_p2_start:
  /* 00DB8C */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                   glue_charge(12);
  /* 00DB90 */ GLUE_BCC_LOCAL(CC_EQ, l_sfx);
  /* 00DB94 */ btst7(A3VO(player2_record, gram::pr_pad_bits));
  /* 00DB9A */ GLUE_BCC_LOCAL(CC_EQ, l_sfx);
  /* 00DB9E */ btst7(A3VO(player2_record, gram::pr_pad_state));
  /* 00DBA4 */ GLUE_BCC_LOCAL(CC_NE, l_sfx);
  /* 00DBA8 */ glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_status)));   glue_charge(12);
  /* 00DBAC */ GLUE_BCC_LOCAL(CC_NE, l_sfx);
  /* 00DBB0 */ D0 = glue_bset(D0, 1);                                          glue_charge(12);
  /* 00DBB4 */ clr_b<gram::player2_record + gram::pr_banner_code>();
  /* 00DBB8 */ clr_b<gram::player2_record + gram::pr_banner_step>();
l_pause:
  /* 00DBBC */ m68k_write16(A3V(pause_flag), glue_nz<16>(D0));                   glue_charge(12);
  /* 00DBC0 */ m68k_write16(A3V(pause_debounce), glue_nz<16>(20));               glue_charge(16);
  /* 00DBC6 */ GLUE_JSR_L(00DBC6, 025032);
  /* 00DBCC */ clr_w<gram::hint_view_select>();
  /* 00DBD0 */ GLUE_BRA_LOCAL(l_sfx);
  // Pause end: only the pausing player's press; a held Start does nothing.
l_paused:
  /* 00DBD4 */ glue_btst(D0, 0);                                                  glue_charge(10);
  /* 00DBD8 */ GLUE_BCC_LOCAL(CC_EQ, l_p2_end);
  /* 00DBDA */ btst7(A3VO(player1_record, gram::pr_pad_bits));
  /* 00DBE0 */ GLUE_BCC_LOCAL(CC_EQ, l_p2_end);
  /* 00DBE2 */ btst7(A3VO(player1_record, gram::pr_pad_state));
  /* 00DBE8 */ GLUE_BCC_LOCAL(CC_NE, l_sfx);
  /* 00DBEC */ glue_set<16>(D0, glue_sub<16>(D0, 1));                             glue_charge(4);
  /* 00DBEE */ m68k_write16(A3V(pause_flag), glue_nz<16>(D0));                   glue_charge(12);
  /* 00DBF2 */ GLUE_JSR_L(00DBF2, 025078);
l_p2_end:
  /* 00DBF8 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                   glue_charge(12);
  /* 00DBFC */ GLUE_BCC_LOCAL(CC_EQ, l_sfx);
  /* 00DC00 */ glue_btst(D0, 1);                                                  glue_charge(10);
  /* 00DC04 */ GLUE_BCC_LOCAL(CC_EQ, l_sfx);
  /* 00DC08 */ glue_btst(m68k_read8(gram::pad2_buttons), 7);                      glue_charge(20);
  /* 00DC10 */ GLUE_BCC_LOCAL(CC_EQ, l_sfx);
  /* 00DC14 */ glue_btst(m68k_read8(gram::player2_record + gram::pr_pad_state), 7); glue_charge(20);
  /* 00DC1C */ GLUE_BCC_LOCAL(CC_NE, l_sfx);
  /* 00DC20 */ D0 = glue_bclr(D0, 1);                                             glue_charge(14);
  /* 00DC24 */ m68k_write16(A3V(pause_flag), glue_nz<16>(D0));                   glue_charge(12);
  /* 00DC28 */ GLUE_JSR_L(00DC28, 025078);
  /* 00DC2E */ GLUE_BRA_LOCAL(l_sfx);
  // Demonstration: a Start bit of either player (also player 2's in a
  // one-player race) starts the finish countdown.
l_demo:
  /* 00DC32 */ btst7(A3VO(player1_record, gram::pr_pad_state));
  /* 00DC38 */ GLUE_BCC_LOCAL(CC_NE, l_demo_end);
  /* 00DC3A */ btst7(A3VO(player2_record, gram::pr_pad_state));
  /* 00DC40 */ GLUE_BCC_LOCAL(CC_EQ, l_sfx);
l_demo_end:
  /* 00DC44 */ m68k_write16(A3V(finish_countdown), glue_nz<16>(1));              glue_charge(16);
  /* 00DC4A */ GLUE_BRA_LOCAL(l_sfx);
l_debounce:
  /* 00DC4E */ m68k_write16(A3V(pause_debounce), glue_sub<16>(m68k_read16(A3V(pause_debounce)), 1)); glue_charge(16);
  /* 00DC52 */ GLUE_BRA_LOCAL(l_sfx);
  // The effect hold counter, down to 0.
l_sfx:
  /* 00DCC2 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A3V(sfx_hold_counter)))); glue_charge(12);
  /* 00DCC6 */ GLUE_BCC_LOCAL(CC_EQ, l_hold_done);
  /* 00DCC8 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                             glue_charge(4);
  /* 00DCCA */ m68k_write16(A3V(sfx_hold_counter), glue_nz<16>(D0));             glue_charge(12);
l_hold_done:
  /* 00DCCE */ glue_nz<16>(m68k_read16(A3V(pause_flag)));                        glue_charge(12);
  /* 00DCD2 */ GLUE_BCC_LOCAL(CC_EQ, l_running);
  // Paused: the per-player step of each player, then the common tail.
  /* 00DCD4 */ A4 = gram::player1_record;                                         glue_charge(12);
  /* 00DCDA */ GLUE_BSR_W(00DCDA, 00D644);
  /* 00DCDE */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                   glue_charge(12);
  /* 00DCE2 */ GLUE_BCC_LOCAL(CC_EQ, l_paused_tail);
  /* 00DCE4 */ A4 = gram::player2_record;                                         glue_charge(12);
  /* 00DCEA */ GLUE_BSR_W(00DCEA, 00D644);
l_paused_tail:
  /* 00DCEE */ GLUE_BRA(00DF8C);
  // Running: the engine sound (its own hook site decides), both car updates,
  // then the race state.
l_running:
  /* 00DCF2 */ glue_nz<16>(m68k_read16(A3V(race_finish_state)));                 glue_charge(12);
  /* 00DCF6 */ GLUE_BCC_LOCAL(CC_NE, l_cars);
  /* 00DCF8 */ GLUE_JSR_L(00DCF8, 0252CC);
l_cars:
  /* 00DCFE */ GLUE_BSR_W(00DCFE, 0091B0);
  /* 00DD02 */ GLUE_BSR_W(00DD02, 0093E4);
  /* 00DD06 */ glue_nz<16>(m68k_read16(A3V(finish_countdown)));                  glue_charge(12);
  /* 00DD0A */ GLUE_BCC(CC_PL, 00DF2C);
  /* 00DD0E */ glue_cmp<16>(m68k_read16(A3V(race_finish_state)), 2);             glue_charge(16);
  /* 00DD14 */ GLUE_BCC(CC_EQ, 00DF18);
  /* 00DD18 */ glue_nz<16>(m68k_read16(A3V(race_phase)));                        glue_charge(12);
  /* 00DD1C */ GLUE_BCC(CC_PL, 00DF36);
  // A start state: the handler the table names for start_state_index.
  /* 00DD20 */ glue_set<16>(D0, glue_clr());                                      glue_charge(4);
  /* 00DD22 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A3V(race_start_state))));    glue_charge(12);
  /* 00DD26 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                             glue_charge(10);
  /* 00DD28 */ A0 = m68k_read32(kStartStates + glue_sext16(D0));                  glue_charge(18);
  /* 00DD2C */ GLUE_JMP_DYN(8, 0, A0);
}

// The up-counter +200 of each player: +1 while non-zero (player 2's also in a
// one-player race).
void func_00E15A() {
  GLUE_ENTER();
  /* 00E15A */ glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_up_counter))); glue_charge(12);
  /* 00E15E */ GLUE_BCC_LOCAL(CC_EQ, l_p2);
  /* 00E160 */ m68k_write16(A3VO(player1_record, gram::pr_up_counter), glue_add<16>(m68k_read16(A3VO(player1_record, gram::pr_up_counter)), 1)); glue_charge(16);
l_p2:
  /* 00E164 */ glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_up_counter))); glue_charge(12);
  /* 00E168 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00E16A */ m68k_write16(A3VO(player2_record, gram::pr_up_counter), glue_add<16>(m68k_read16(A3VO(player2_record, gram::pr_up_counter)), 1)); glue_charge(16);
l_done:
  /* 00E16E */ GLUE_RTS(0);
}
