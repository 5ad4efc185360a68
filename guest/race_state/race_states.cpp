// Race states after the start sequence and their common tail: the racing
// state (race_phase step, race clock, five-frame counter, track objects,
// other cars, and while nobody has finished the pipelines, finish step,
// finish test, positions and per-player steps), the finish-confirm state
// (one frame), the after-finish state, and the tail every race state and the
// paused path end in (finish sound, the 150-frame finish countdown that sets
// race_over, the packed lateral longs +164), whose RTS returns to the race
// vertical handler. Also the race_phase step, the finish test, the branch to
// the finish step and the per-player step runner.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;

// The packed lateral long of one player into Dn ($00DFB4 / $00DFD4).
template <uint32_t R>
inline void pack_lateral(uint32_t& dn, uint32_t tag) {
  glue_set<16>(dn, glue_nz<16>(m68k_read16(at3<R + gram::pr_lateral>())));              glue_charge(12);
  glue_swap(dn);                                                                         glue_charge(4);
  glue_set<16>(dn, glue_nz<16>(m68k_read16(at3<R + gram::pr_physics_low>())));          glue_charge(12);
  glue_set<16>(dn, glue_nz<16>(dn & 0x00FC));                                            glue_charge(8);
  glue_set<16>(D2, glue_nz<16>(m68k_read16(at3<R + gram::pr_physics_high>())));         glue_charge(12);
  glue_set<16>(D2, glue_nz<16>(D2 & 0xFF00));                                            glue_charge(8);
  glue_set<16>(dn, glue_nz<16>(dn | (D2 & 0xFFFF)));                                     glue_charge(4);
  glue_set<16>(dn, glue_nz<16>(dn | m68k_read16(tag)));                                  glue_charge(12);
  m68k_write32(at3<R + gram::pr_lateral_packed>(), glue_nz<32>(dn));                     glue_charge(16);
}

}  // namespace

// Finish-confirm: race_finish_state 2 becomes 3; no pipeline this frame.
void func_00DF18() {
  GLUE_ENTER();
  /* 00DF18 */ GLUE_BSR_W(00DF18, 00E146);
  /* 00DF1C */ m68k_write16(A3V(race_finish_state), glue_nz<16>(m68k_read16(A3V(race_finish_state)) | 1)); glue_charge(20);
  /* 00DF22 */ GLUE_BSR_W(00DF22, 00E418);
  /* 00DF26 */ GLUE_BSR_W(00DF26, 00D98A);
  /* 00DF2A */ GLUE_BRA(00DF8C);
}

// After the finish: track objects and the other cars only.
void func_00DF2C() {
  GLUE_ENTER();
  /* 00DF2C */ GLUE_BSR_W(00DF2C, 00E418);
  /* 00DF30 */ GLUE_BSR_W(00DF30, 00D98A);
  /* 00DF34 */ GLUE_BRA(00DF8C);
}

void func_00DF36() {
  GLUE_ENTER();
  /* 00DF36 */ GLUE_BSR_W(00DF36, 00E146);
  // Race clock: $D555 per frame at 60 Hz, one whole unit at 50 Hz.
  /* 00DF3A */ glue_nz<16>(m68k_read16(A3V(pal_flag)));                                 glue_charge(12);
  /* 00DF3E */ GLUE_BCC_LOCAL(CC_NE, l_pal);
  /* 00DF40 */ m68k_write32(A3V(race_clock), glue_add<32>(m68k_read32(A3V(race_clock)), 0xD555)); glue_charge(32);
  /* 00DF48 */ GLUE_BRA_LOCAL(l_five);
l_pal:
  /* 00DF4A */ m68k_write16(A3V(race_clock), glue_add<16>(m68k_read16(A3V(race_clock)), 1)); glue_charge(16);
l_five:
  // Five-frame counter: low word 0-4, the high word counts the groups.
  /* 00DF4E */ D0 = glue_nz<32>(m68k_read32(A3V(five_frame_counter)));                  glue_charge(16);
  /* 00DF52 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                    glue_charge(4);
  /* 00DF54 */ glue_cmp<16>(D0, 5);                                                      glue_charge(8);
  /* 00DF58 */ GLUE_BCC_LOCAL(CC_NE, l_store);
  /* 00DF5A */ glue_set<16>(D0, glue_clr());                                             glue_charge(4);
  /* 00DF5C */ glue_swap(D0);                                                            glue_charge(4);
  /* 00DF5E */ glue_set<16>(D0, glue_add<16>(D0, 1));                                    glue_charge(4);
  /* 00DF60 */ glue_swap(D0);                                                            glue_charge(4);
l_store:
  /* 00DF62 */ m68k_write32(A3V(five_frame_counter), glue_nz<32>(D0));                   glue_charge(16);
  /* 00DF66 */ GLUE_BSR_W(00DF66, 00E418);
  /* 00DF6A */ GLUE_BSR_W(00DF6A, 00D98A);
  /* 00DF6E */ glue_nz<16>(m68k_read16(A3V(race_finish_state)));                         glue_charge(12);
  /* 00DF72 */ GLUE_BCC(CC_NE, 00DF8C);
  /* 00DF74 */ GLUE_BSR_W(00DF74, 00CD84);
  /* 00DF78 */ GLUE_BSR_W(00DF78, 00CD76);
  /* 00DF7C */ GLUE_BSR_W(00DF7C, 00E1DE);
  /* 00DF80 */ GLUE_BSR_W(00DF80, 00E1E2);
  /* 00DF84 */ GLUE_BSR_W(00DF84, 00E348);
  /* 00DF88 */ GLUE_BSR_W(00DF88, 00E068);
  /* 00DF8C */ GLUE_FALL(00DF8C);
}

void func_00DF8C() {
  GLUE_ENTER();
  /* 00DF8C */ GLUE_BSR_W(00DF8C, 00DFFA);
  // The finish countdown: 150 once the finish test has set bit 0, race_over at 0.
  /* 00DF90 */ glue_nz<16>(m68k_read16(A3V(finish_countdown)));                          glue_charge(12);
  /* 00DF94 */ GLUE_BCC_LOCAL(CC_MI, l_no_countdown);
  /* 00DF96 */ GLUE_BCC_LOCAL(CC_EQ, l_over);
  /* 00DF98 */ m68k_write16(A3V(finish_countdown), glue_sub<16>(m68k_read16(A3V(finish_countdown)), 1)); glue_charge(16);
  /* 00DF9C */ GLUE_BRA_LOCAL(l_pack);
l_over:
  /* 00DF9E */ m68k_write16(A3V(race_over), glue_nz<16>(m68k_read16(A3V(race_over)) | 1)); glue_charge(20);
  /* 00DFA4 */ GLUE_RTS(0);
l_no_countdown:
  /* 00DFA6 */ glue_btst(m68k_read8(A3VO(race_finish_state, 1)), 0);                    glue_charge(16);
  /* 00DFAC */ GLUE_BCC_LOCAL(CC_EQ, l_pack);
  /* 00DFAE */ m68k_write16(A3V(finish_countdown), glue_nz<16>(150));                   glue_charge(16);
l_pack:
  // +164: +4 high, then +52's high byte, +16's bits 2-7 and the player's tag.
  /* 00DFB4 */ pack_lateral<kP1>(D0, A3V(player_tags));
  /* 00DFD4 */ pack_lateral<kP2>(D1, A3VO(player_tags, 2));
  /* 00DFF4 */ GLUE_RTS(0);
}

// Per-player steps of the racing state, none in a demonstration; player 2's
// runs by falling into the step, whose RTS ends this routine.
void func_00E068() {
  GLUE_ENTER();
  /* 00E068 */ glue_nz<16>(m68k_read16(A3V(demo_mode)));                                 glue_charge(12);
  /* 00E06C */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00E06E */ A4 = A3VO(player1_record, 0);                                              glue_charge(8);
  /* 00E072 */ GLUE_BSR_W(00E072, 00E082);
  /* 00E076 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 00E07A */ GLUE_BCC_LOCAL(CC_NE, l_p2);
l_done:
  /* 00E07C */ GLUE_RTS(0);
l_p2:
  /* 00E07E */ A4 = A3VO(player2_record, 0);                                              glue_charge(8);
  /* 00E082 */ GLUE_FALL(00E082);
}

// race_phase + 1; $0200 becomes $0100.
void func_00E146() {
  GLUE_ENTER();
  /* 00E146 */ m68k_write16(A3V(race_phase), glue_add<16>(m68k_read16(A3V(race_phase)), 1)); glue_charge(16);
  /* 00E14A */ glue_cmp<16>(m68k_read16(A3V(race_phase)), 0x0200);                      glue_charge(16);
  /* 00E150 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00E152 */ m68k_write16(A3V(race_phase), glue_nz<16>(0x0100));                       glue_charge(16);
l_done:
  /* 00E158 */ GLUE_RTS(0);
}

// The racing state's call of the finish step goes through this branch.
void func_00E1DE() {
  GLUE_ENTER();
  /* 00E1DE */ GLUE_BRA(00E22C);
}

// Finish test: 0 while a human player is racing or still rolling; else 1,
// or 2 with a race position below 11 (unsigned) of an active player.
void func_00E1E2() {
  GLUE_ENTER();
  /* 00E1E2 */ D0 = glue_nz<32>(0);                                                       glue_charge(4);
  /* 00E1E4 */ glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_status)));          glue_charge(12);
  /* 00E1E8 */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00E1EA */ glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_speed)));           glue_charge(12);
  /* 00E1EE */ GLUE_BCC_LOCAL(CC_NE, l_store);
  /* 00E1F0 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 00E1F4 */ GLUE_BCC_LOCAL(CC_EQ, l_finished);
  /* 00E1F6 */ glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_status)));          glue_charge(12);
  /* 00E1FA */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00E1FC */ glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_speed)));           glue_charge(12);
  /* 00E200 */ GLUE_BCC_LOCAL(CC_NE, l_store);
l_finished:
  /* 00E202 */ D0 = glue_nz<32>(1);                                                       glue_charge(4);
  /* 00E204 */ glue_cmp<16>(m68k_read16(A3VO(player1_record, gram::pr_race_position)), 11); glue_charge(16);
  /* 00E20A */ GLUE_BCC_LOCAL(CC_CS, l_top_ten);
  /* 00E20C */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 00E210 */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00E212 */ glue_cmp<16>(m68k_read16(A3VO(player2_record, gram::pr_race_position)), 11); glue_charge(16);
  /* 00E218 */ GLUE_BCC_LOCAL(CC_CC, l_store);
l_top_ten:
  /* 00E21A */ D0 = glue_nz<32>(2);                                                       glue_charge(4);
l_store:
  /* 00E21C */ m68k_write16(A3V(race_finish_state), glue_nz<16>(D0));                    glue_charge(12);
  /* 00E220 */ GLUE_RTS(0);
}
