// Start states: the handlers the start-state table names, entered by the
// race logic's computed jump with A4 = player 2's record (as the player-2
// car update leaves it) and D0.w = 4 x start_state_index. A message state
// shows its message on each active player's banner and sets the next wait's
// timer; a wait counts start_state_timer down (a timer of 0 waits 256 frames)
// and requests its effect for the record in A4 when the timer reads the
// trigger value; the catch-up state brings +8 up to +0; the start state
// clears race_phase. Each ends in the per-player start steps and the common
// tail.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kSaveD0D1 = 0xC000;  // MOVEM.W D0-D1,-(A7)
constexpr uint32_t kLoadD0D1 = 0x0003;  // MOVEM.W (A7)+,D0-D1

}  // namespace

// Message handlers: D0.w := message, D1.w := 0, the banner of player 1, then
// of player 2 in a two-player race.
void func_00DD62() {
  GLUE_ENTER();
  /* 00DD62 */ glue_set<16>(D0, glue_nz<16>(5));                              glue_charge(8);
  /* 00DD66 */ A4 = A3VO(player1_record, 0);                                  glue_charge(8);
  /* 00DD6A */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DD6C */ GLUE_JSR_L(00DD6C, 0102DC);
  /* 00DD72 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00DD76 */ GLUE_BCC_LOCAL(CC_EQ, l_next);
  /* 00DD78 */ glue_set<16>(D0, glue_nz<16>(5));                              glue_charge(8);
  /* 00DD7C */ A4 = A3VO(player2_record, 0);                                  glue_charge(8);
  /* 00DD80 */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DD82 */ GLUE_JSR_L(00DD82, 0102DC);
l_next:
  /* 00DD88 */ GLUE_JMP_L(00DE0C);
}

void func_00DD8E() {
  GLUE_ENTER();
  /* 00DD8E */ glue_set<16>(D0, glue_nz<16>(6));                              glue_charge(8);
  /* 00DD92 */ A4 = A3VO(player1_record, 0);                                  glue_charge(8);
  /* 00DD96 */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DD98 */ GLUE_JSR_L(00DD98, 0102DC);
  /* 00DD9E */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00DDA2 */ GLUE_BCC_LOCAL(CC_EQ, l_next);
  /* 00DDA4 */ glue_set<16>(D0, glue_nz<16>(6));                              glue_charge(8);
  /* 00DDA8 */ A4 = A3VO(player2_record, 0);                                  glue_charge(8);
  /* 00DDAC */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DDAE */ GLUE_JSR_L(00DDAE, 0102DC);
l_next:
  /* 00DDB4 */ GLUE_BRA(00DE0C);
}

void func_00DDB6() {
  GLUE_ENTER();
  /* 00DDB6 */ glue_set<16>(D0, glue_nz<16>(7));                              glue_charge(8);
  /* 00DDBA */ A4 = A3VO(player1_record, 0);                                  glue_charge(8);
  /* 00DDBE */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DDC0 */ GLUE_JSR_L(00DDC0, 0102DC);
  /* 00DDC6 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00DDCA */ GLUE_BCC_LOCAL(CC_EQ, l_next);
  /* 00DDCC */ glue_set<16>(D0, glue_nz<16>(7));                              glue_charge(8);
  /* 00DDD0 */ A4 = A3VO(player2_record, 0);                                  glue_charge(8);
  /* 00DDD4 */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DDD6 */ GLUE_JSR_L(00DDD6, 0102DC);
l_next:
  /* 00DDDC */ GLUE_BRA(00DE0C);
}

// Message 8 leaves a 30-frame timer and steps the index.
void func_00DDDE() {
  GLUE_ENTER();
  /* 00DDDE */ glue_set<16>(D0, glue_nz<16>(8));                              glue_charge(8);
  /* 00DDE2 */ A4 = A3VO(player1_record, 0);                                  glue_charge(8);
  /* 00DDE6 */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DDE8 */ GLUE_JSR_L(00DDE8, 0102DC);
  /* 00DDEE */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00DDF2 */ GLUE_BCC_LOCAL(CC_EQ, l_timer);
  /* 00DDF4 */ glue_set<16>(D0, glue_nz<16>(8));                              glue_charge(8);
  /* 00DDF8 */ A4 = A3VO(player2_record, 0);                                  glue_charge(8);
  /* 00DDFC */ glue_set<16>(D1, glue_clr());                                  glue_charge(4);
  /* 00DDFE */ GLUE_JSR_L(00DDFE, 0102DC);
l_timer:
  /* 00DE04 */ m68k_write8(A3V(start_state_timer), glue_nz<8>(0x1E));         glue_charge(16);
  /* 00DE0A */ GLUE_BRA(00DE12);
}

// A 60-frame timer for the next wait; falls into the index step.
void func_00DE0C() {
  GLUE_ENTER();
  /* 00DE0C */ m68k_write8(A3V(start_state_timer), glue_nz<8>(0x3C));         glue_charge(16);
  /* 00DE12 */ GLUE_FALL(00DE12);
}

void func_00DE12() {
  GLUE_ENTER();
  /* 00DE12 */ m68k_write8(A3V(race_start_state), glue_sub<8>(m68k_read8(A3V(race_start_state)), 1)); glue_charge(16);
  /* 00DE16 */ GLUE_BRA(00DE82);
}

// The waits: D0 and D1 saved (as words), the effect and its trigger value.
void func_00DE18() {
  GLUE_ENTER();
  /* 00DE18 */ A7 = glue_movem_predec(kSaveD0D1, A7, 0);                     glue_charge(16);
  /* 00DE1C */ glue_set<16>(D0, glue_nz<16>(0x19));                           glue_charge(8);
  /* 00DE20 */ glue_set<16>(D1, glue_nz<16>(1));                              glue_charge(8);
  /* 00DE24 */ GLUE_TAIL(10, -4, 00DE32);  // BRA.S with the two words pushed
}

void func_00DE26() {
  GLUE_ENTER();
  /* 00DE26 */ A7 = glue_movem_predec(kSaveD0D1, A7, 0);                     glue_charge(16);
  /* 00DE2A */ glue_set<16>(D0, glue_nz<16>(0x18));                           glue_charge(8);
  /* 00DE2E */ glue_set<16>(D1, glue_nz<16>(0x14));                           glue_charge(8);
  /* 00DE32 */ glue_tail(glue_in - 4, 0x00DE32, GLUE_CALLEE(00DE32));         // falls in, the two words pushed
}

// The effect for the record in A4 when the timer reads D1.b (before this
// frame's step); D0 and D1 come back sign-extended.
void func_00DE32() {
  GLUE_ENTER();
  /* 00DE32 */ glue_cmp<8>(D1, m68k_read8(A3V(start_state_timer)));           glue_charge(12);
  /* 00DE36 */ GLUE_BCC_LOCAL(CC_NE, l_restore);
  /* 00DE38 */ GLUE_JSR_L(00DE38, 025114);
l_restore:
  /* 00DE3E */ A7 = glue_movem_load(kLoadD0D1, A7, 0);                       glue_charge(20);
  /* 00DE42 */ glue_tail(glue_in + 4, 0x00DE42, GLUE_CALLEE(00DE42));         // falls in, the two words popped
}

// Timer step: the index steps when the timer reaches 0.
void func_00DE42() {
  GLUE_ENTER();
  /* 00DE42 */ m68k_write8(A3V(start_state_timer), glue_sub<8>(m68k_read8(A3V(start_state_timer)), 1)); glue_charge(16);
  /* 00DE46 */ GLUE_BCC_LOCAL(CC_NE, l_steps);
  /* 00DE48 */ m68k_write8(A3V(race_start_state), glue_sub<8>(m68k_read8(A3V(race_start_state)), 1)); glue_charge(16);
l_steps:
  /* 00DE4C */ GLUE_BRA(00DE82);
}

// Start: the last index step, race_phase := 0, the start check of each player.
void func_00DE4E() {
  GLUE_ENTER();
  /* 00DE4E */ m68k_write8(A3V(race_start_state), glue_sub<8>(m68k_read8(A3V(race_start_state)), 1)); glue_charge(16);
  /* 00DE52 */ clr_w<gram::race_phase>();
  /* 00DE56 */ A4 = A3VO(player1_record, 0);                                  glue_charge(8);
  /* 00DE5A */ GLUE_BSR_W(00DE5A, 00D492);
  /* 00DE5E */ GLUE_BSR_W(00DE5E, 00D644);
  /* 00DE62 */ GLUE_BSR_W(00DE62, 00CDEA);
  /* 00DE66 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00DE6A */ GLUE_BCC_LOCAL(CC_EQ, l_tail);
  /* 00DE6C */ A4 = A3VO(player2_record, 0);                                  glue_charge(8);
  /* 00DE70 */ GLUE_BSR_W(00DE70, 00D492);
  /* 00DE74 */ GLUE_BSR_W(00DE74, 00D644);
  /* 00DE78 */ GLUE_BSR_W(00DE78, 00CDEA);
l_tail:
  /* 00DE7C */ GLUE_JMP_L(00DF8C);
}

// The per-player start steps; the index and the timer stay.
void func_00DE82() {
  GLUE_ENTER();
  /* 00DE82 */ A4 = A3VO(player1_record, 0);                                  glue_charge(8);
  /* 00DE86 */ GLUE_BSR_W(00DE86, 00D446);
  /* 00DE8A */ GLUE_BSR_W(00DE8A, 00D644);
  /* 00DE8E */ GLUE_BSR_W(00DE8E, 00CDEA);
  /* 00DE92 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00DE96 */ GLUE_BCC_LOCAL(CC_EQ, l_tail);
  /* 00DE98 */ A4 = A3VO(player2_record, 0);                                  glue_charge(8);
  /* 00DE9C */ GLUE_BSR_W(00DE9C, 00D446);
  /* 00DEA0 */ GLUE_BSR_W(00DEA0, 00D644);
  /* 00DEA4 */ GLUE_BSR_W(00DEA4, 00CDEA);
l_tail:
  /* 00DEA8 */ GLUE_JMP_L(00DF8C);
}

// Catch-up: each active player's +8 toward +0; the index steps and the next
// wait gets 50 frames once every active player has caught up. The results
// wait on the guest stack while the per-player steps run.
void func_00DEAE() {
  GLUE_ENTER();
  /* 00DEAE */ A4 = A3VO(player1_record, 0);                                  glue_charge(8);
  /* 00DEB2 */ GLUE_BSR_W(00DEB2, 00DEF6);
  /* 00DEB6 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                    glue_charge(8);
  /* 00DEB8 */ GLUE_BSR_W(00DEB8, 00D644);
  /* 00DEBC */ GLUE_BSR_W(00DEBC, 00CDEA);
  /* 00DEC0 */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;       glue_charge(8);
  /* 00DEC2 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                glue_charge(12);
  /* 00DEC6 */ GLUE_BCC_LOCAL(CC_EQ, l_test);
  /* 00DEC8 */ A4 = A3VO(player2_record, 0);                                  glue_charge(8);
  /* 00DECC */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                    glue_charge(8);
  /* 00DECE */ GLUE_BSR_W(00DECE, 00DEF6);
  /* 00DED2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                    glue_charge(8);
  /* 00DED4 */ GLUE_BSR_W(00DED4, 00D644);
  /* 00DED8 */ GLUE_BSR_W(00DED8, 00CDEA);
  /* 00DEDC */ glue_set<16>(D1, glue_nz<16>(m68k_read16(A7))); A7 += 2;       glue_charge(8);
  /* 00DEDE */ glue_set<16>(D0, glue_nz<16>(m68k_read16(A7))); A7 += 2;       glue_charge(8);
  /* 00DEE0 */ glue_set<16>(D0, glue_nz<16>(D0 & D1));                        glue_charge(4);
l_test:
  /* 00DEE2 */ glue_nz<8>(D0);                                                glue_charge(4);
  /* 00DEE4 */ GLUE_BCC_LOCAL(CC_EQ, l_tail);
  /* 00DEE6 */ m68k_write8(A3V(race_start_state), glue_sub<8>(m68k_read8(A3V(race_start_state)), 1)); glue_charge(16);
  /* 00DEEA */ m68k_write8(A3V(start_state_timer), glue_nz<8>(0x32));         glue_charge(16);
l_tail:
  /* 00DEF0 */ GLUE_JMP_L(00DF8C);
}
