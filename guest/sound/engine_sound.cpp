// The engine sound: once per race frame each player's engine pitch,
// P = $1A69 + 22 q + 7 with q = the player's engine word (0 counts as 1000)
// divided by a divisor (player 1's picked by the sign of its counter, which
// steps towards 0 on every call), sent to the engine's frequency command of
// FM channel 0 or 1 unless the demo, a pause, the status and speed words or
// the distance gate say no. The pitch is sent as computed: past one block
// the F-number carries into the block bits.
#include <utility>

#include "guest/guest_ops.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"

namespace {

constexpr uint16_t kSaveWork = 0xFFE0, kLoadWork = 0x07FF;  // MOVEM.L D0-D7/A0-A2
constexpr uint16_t kSaveA3A4 = 0x0018, kLoadA3A4 = 0x1800;  // MOVEM.L A3-A4

#define P1(field) A3VO(player1_record, gram::field)
#define P2(field) A3VO(player2_record, gram::field)

inline void move_l(uint32_t& dn, uint32_t v) {
  dn = glue_nz<32>(v);                                                       glue_charge(12);
}

// The distance gate: 64 - bits 12-27 of |Dn| must not be negative. True: send.
inline bool distance_gate(uint32_t& dn) {
  glue_nz<32>(dn);                                                           glue_charge(4);
  const bool positive = glue_cc(CC_PL);                                      glue_charge(10);
  if (!positive) {
    dn = glue_neg<32>(dn);                                                   glue_charge(6);
  }
  dn = glue_lsl<32>(dn, 4);                                                  glue_charge(16);
  glue_swap(dn);                                                             glue_charge(4);
  glue_set<16>(dn, glue_sub<16>(dn, 0x0040));                                glue_charge(8);
  glue_set<16>(dn, glue_neg<16>(dn));                                        glue_charge(4);
  glue_nz<16>(dn);                                                           glue_charge(4);
  const bool negative = glue_cc(CC_MI);                                      glue_charge(10);
  return !negative;
}

// The pitch sender of one channel (entry $070028 or $07002C).
#define PITCH_SENDER(site, entry)                                                               \
  GLUE_ENTER();                                                                                 \
  A7 = glue_movem_predec(kSaveA3A4, A7, 1);                                  glue_charge(24);   \
  guest_move_d<16>(D0, D2);                                                  glue_charge(4);    \
  guest_move_d<16>(D1, D0);                                                  glue_charge(4);    \
  glue_set<16>(D1, glue_lsl<16>(D1, 1));                                     glue_charge(8);    \
  glue_set<16>(D1, glue_add<16>(D1, 3));                                     glue_charge(4);    \
  glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);   \
  glue_set<16>(D0, glue_add<16>(D0, 4));                                     glue_charge(4);    \
  glue_set<16>(D2, glue_lsl<16>(D2, 4));                                     glue_charge(14);   \
  glue_set<16>(D2, glue_add<16>(D2, D0));                                    glue_charge(4);    \
  glue_set<16>(D2, glue_add<16>(D2, D1));                                    glue_charge(4);    \
  guest_move_d<16>(D1, 0x1A69);                                              glue_charge(8);    \
  glue_set<16>(D1, glue_add<16>(D1, D2));                                    glue_charge(4);    \
  guest_move_d<16>(D0, D1);                                                  glue_charge(4);    \
  glue_set<16>(D1, glue_nz<16>(D1 & 0x00FF));                               glue_charge(8);    \
  glue_set<16>(D0, glue_lsr<16>(D0, 8));                                     glue_charge(22);   \
  A4 = gram::sfx_fm_state;                                                   glue_charge(12);   \
  GLUE_JSR_L(site, entry);                                                                      \
  A7 = glue_movem_load(kLoadA3A4, A7, 1);                                    glue_charge(28);   \
  GLUE_RTS(0)

}  // namespace

// Entry: effects mode, outside the demo, engine sound on.
void func_0252CC() {
  GLUE_ENTER();
  /* 0252CC */ GLUE_HOOK(0252CC);
  /* 0252CC */ glue_nz<16>(m68k_read16(A3V(sound_mode)));                   glue_charge(12);
  /* 0252D0 */ GLUE_HOOK(0252D0);
  /* 0252D0 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0252D2 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                    glue_charge(12);
  /* 0252D6 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0252D8 */ glue_nz<16>(m68k_read16(A3V(engine_sound_off)));             glue_charge(12);
  /* 0252DC */ GLUE_BCC(CC_EQ, 0254B8);
done:
  /* 0252E0 */ GLUE_RTS(0);
}

// Both players' pitch.
void func_0254B8() {
  GLUE_ENTER();
  // 1. The distances, read for both players in every race.
  /* 0254B8 */ D3 = glue_nz<32>(m68k_read32(P1(pr_distance)));           glue_charge(16);
  /* 0254BC */ D3 = glue_sub<32>(D3, m68k_read32(P1(pr_distance_base)));    glue_charge(18);
  /* 0254C0 */ D4 = glue_nz<32>(m68k_read32(P2(pr_distance)));           glue_charge(16);
  /* 0254C4 */ D4 = glue_sub<32>(D4, m68k_read32(P2(pr_distance_base)));    glue_charge(18);
  // 2. The dividends.
  /* 0254C8 */ guest_move_d<16>(D0, m68k_read16(P1(pr_engine_value)));      glue_charge(12);
  /* 0254CC */ guest_move_d<16>(D1, m68k_read16(P2(pr_engine_value)));      glue_charge(12);
  // 3-4. During the start sequence the words are read and written back.
  /* 0254D0 */ glue_nz<16>(m68k_read16(A3V(race_phase)));                   glue_charge(12);
  /* 0254D4 */ GLUE_BCC_LOCAL(CC_PL, saved);
  /* 0254D6 */ guest_move_d<16>(D1, m68k_read16(P1(pr_engine_hold)));       glue_charge(12);
  /* 0254DA */ guest_move_d<16>(D2, m68k_read16(P1(pr_engine_value)));      glue_charge(12);
  /* 0254DE */ m68k_write16(P1(pr_engine_value), glue_nz<16>(D2));          glue_charge(12);
  /* 0254E2 */ m68k_write16(P1(pr_engine_hold), glue_nz<16>(D1));           glue_charge(12);
  /* 0254E6 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));             glue_charge(12);
  /* 0254EA */ GLUE_BCC_LOCAL(CC_EQ, reread);
  /* 0254EC */ guest_move_d<16>(D1, m68k_read16(P2(pr_engine_hold)));       glue_charge(12);
  /* 0254F0 */ guest_move_d<16>(D2, m68k_read16(P2(pr_engine_value)));      glue_charge(12);
  /* 0254F4 */ m68k_write16(P2(pr_engine_value), glue_nz<16>(D2));          glue_charge(12);
  /* 0254F8 */ m68k_write16(P2(pr_engine_hold), glue_nz<16>(D1));           glue_charge(12);
reread:
  /* 0254FC */ guest_move_d<16>(D0, m68k_read16(P1(pr_engine_value)));      glue_charge(12);
  /* 025500 */ guest_move_d<16>(D1, m68k_read16(P2(pr_engine_value)));      glue_charge(12);
saved:
  // 5.
  /* 025504 */ A7 = glue_movem_predec(kSaveWork, A7, 1);                    glue_charge(96);
  // 6. Player 1's dividend.
  /* 025508 */ glue_nz<16>(D0);                                             glue_charge(4);
  /* 02550A */ GLUE_BCC_LOCAL(CC_NE, dividend1);
  /* 02550C */ guest_move_d<16>(D0, 1000);                                  glue_charge(8);
dividend1:
  /* 025510 */ D0 = glue_nz<32>(D0 & 0x0000FFFF);                           glue_charge(16);
  // 7. The counter one step towards 0.
  /* 025516 */ guest_move_d<16>(D2, m68k_read16(P1(pr_pitch_counter)));     glue_charge(12);
  /* 02551A */ GLUE_BCC_LOCAL(CC_EQ, divisor);
  /* 02551C */ GLUE_BCC_LOCAL(CC_PL, counter_down);
  /* 02551E */ glue_set<16>(D2, glue_add<16>(D2, 1));                       glue_charge(4);
  /* 025520 */ m68k_write16(P1(pr_pitch_counter), glue_nz<16>(D2));         glue_charge(12);
  /* 025524 */ GLUE_BRA_LOCAL(divisor);
counter_down:
  /* 025526 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                       glue_charge(4);
  /* 025528 */ m68k_write16(P1(pr_pitch_counter), glue_nz<16>(D2));         glue_charge(12);
divisor:
  // 8. Player 1's divisor by the counter's sign.
  /* 02552C */ glue_nz<16>(D2);                                             glue_charge(4);
  /* 02552E */ GLUE_BCC_LOCAL(CC_EQ, divisor_zero);
  /* 025530 */ GLUE_BCC_LOCAL(CC_MI, divisor_negative);
  /* 025532 */ move_l(D2, 218);
  /* 025538 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));             glue_charge(12);
  /* 02553C */ GLUE_BCC_LOCAL(CC_EQ, divide1);
  /* 02553E */ move_l(D2, 218);
  /* 025544 */ GLUE_BRA_LOCAL(divide1);
divisor_negative:
  /* 025546 */ D2 = glue_nz<32>(114);                                       glue_charge(4);
  /* 025548 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));             glue_charge(12);
  /* 02554C */ GLUE_BCC_LOCAL(CC_EQ, divide1);
  /* 02554E */ D2 = glue_nz<32>(114);                                       glue_charge(4);
  /* 025550 */ GLUE_BRA_LOCAL(divide1);
divisor_zero:
  /* 025552 */ move_l(D2, 192);
  /* 025558 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));             glue_charge(12);
  /* 02555C */ GLUE_BCC_LOCAL(CC_EQ, divide1);
  /* 02555E */ move_l(D2, 150);
divide1:
  // 9. q in D2.W, the divisor in D0 (a zero divisor would trap at $0255A4).
  /* 025564 */ D0 = glue_divu(0x0255A4, D0, D2);                            glue_charge(140);
  /* 025566 */ std::swap(D0, D2);                                           glue_charge(6);
  // 10. Player 1's send tests.
  /* 025568 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                   glue_charge(12);
  /* 02556C */ GLUE_BCC_LOCAL(CC_NE, restore);
  /* 02556E */ glue_nz<16>(m68k_read16(A3V(pause_flag)));                  glue_charge(12);
  /* 025572 */ GLUE_BCC_LOCAL(CC_EQ, tests1);
no_pitch1:
  /* 025574 */ GLUE_BRA_LOCAL(restore);
tests1:
  /* 025576 */ glue_nz<16>(m68k_read16(A3V(race_phase)));                  glue_charge(12);
  /* 02557A */ GLUE_BCC_LOCAL(CC_MI, gate1);
  /* 02557C */ glue_btst(m68k_read8(P1(pr_status) + 1), 1);                glue_charge(16);
  /* 025582 */ GLUE_BCC_LOCAL(CC_NE, no_pitch1);
  /* 025584 */ glue_nz<16>(m68k_read16(P1(pr_status)));                    glue_charge(12);
  /* 025588 */ GLUE_BCC_LOCAL(CC_EQ, gate1);
  /* 02558A */ glue_nz<16>(m68k_read16(P1(pr_speed)));                     glue_charge(12);
  /* 02558E */ GLUE_BCC_LOCAL(CC_EQ, no_pitch1);
gate1:
  // 11-12.
  /* 025590 */ if (!distance_gate(D3)) goto no_pitch1;
  /* 0255A4 */ A4 = A3 + glue_sext16(uint16_t(gram::a3_disp(gram::player1_record)));  glue_charge(8);
  /* 0255C4 */ GLUE_BSR_W(0255C4, 025694);
restore:
  // 14.
  /* 0255C8 */ A7 = glue_movem_load(kLoadWork, A7, 1);                     glue_charge(100);
  // 15-16. Player 2 in a two-player race.
  /* 0255CC */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));             glue_charge(12);
  /* 0255D0 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 0255D2 */ glue_nz<16>(D1);                                            glue_charge(4);
  /* 0255D4 */ GLUE_BCC_LOCAL(CC_NE, dividend2);
  /* 0255D6 */ guest_move_d<16>(D1, 1000);                                 glue_charge(8);
dividend2:
  /* 0255DA */ D1 = glue_nz<32>(D1 & 0x0000FFFF);                          glue_charge(16);
  // 17. Always 150 here.
  /* 0255E0 */ move_l(D2, 192);
  /* 0255E6 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));             glue_charge(12);
  /* 0255EA */ GLUE_BCC_LOCAL(CC_EQ, divide2);
  /* 0255EC */ move_l(D2, 150);
divide2:
  // 18. (A zero divisor would trap at $0255F4.)
  /* 0255F2 */ D1 = glue_divu(0x0255F4, D1, D2);                           glue_charge(140);
  /* 0255F4 */ std::swap(D1, D2);                                          glue_charge(6);
  // 19. Player 2's send tests.
  /* 0255F6 */ glue_nz<16>(m68k_read16(A3V(demo_flag)));                   glue_charge(12);
  /* 0255FA */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 0255FC */ glue_nz<16>(m68k_read16(A3V(pause_flag)));                  glue_charge(12);
  /* 025600 */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025602 */ glue_nz<16>(m68k_read16(A3V(race_phase)));                  glue_charge(12);
  /* 025606 */ GLUE_BCC_LOCAL(CC_MI, gate2);
  /* 025608 */ glue_btst(m68k_read8(P2(pr_status) + 1), 1);                glue_charge(16);
  /* 02560E */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 025610 */ glue_nz<16>(m68k_read16(P2(pr_status)));                    glue_charge(12);
  /* 025614 */ GLUE_BCC_LOCAL(CC_EQ, gate2);
  /* 025616 */ glue_nz<16>(m68k_read16(P2(pr_speed)));                     glue_charge(12);
  /* 02561A */ GLUE_BCC_LOCAL(CC_EQ, done);
gate2:
  // 20.
  /* 02561C */ if (!distance_gate(D4)) goto done;
  /* 025630 */ GLUE_BRA(02576E);
done:
  // 21.
  /* 025634 */ GLUE_RTS(0);
}

// Player 1's pitch to FM channel 0.
void func_025694() { PITCH_SENDER(0256BE, 070028); }

// Player 2's pitch to FM channel 1.
void func_02576E() { PITCH_SENDER(025798, 07002C); }
