// Race positions of the racing state: each player's rank by track position
// (1 + the cars strictly ahead, the other player counted as a car), frozen
// once the player is finished or placed; a changed position runs the
// position event: sound effect 41, then random rolls until one ends in the
// blank banner request or names one of the four position messages other
// than the last one the banner accepted.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;
constexpr uint32_t kPositionMessages = 0x00E3F4;  // ROM: four message codes

}  // namespace

void func_00E348() {
  GLUE_ENTER();
  // Player 1, unless both its finish mark and its status are set.
  /* 00E348 */ glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_finish_mark)));     glue_charge(16);
  /* 00E34C */ GLUE_BCC_LOCAL(CC_EQ, l_count1);
  /* 00E34E */ glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_status)));          glue_charge(12);
  /* 00E352 */ GLUE_BCC_LOCAL(CC_NE, l_player2);
l_count1:
  /* 00E354 */ D0 = glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_position)));   glue_charge(16);
  /* 00E358 */ D1 = glue_nz<32>(m68k_read32(A3VO(player2_record, gram::pr_position)));   glue_charge(16);
  /* 00E35C */ GLUE_BSR_W(00E35C, 00E3F8);
  /* 00E360 */ guest_move_d<16>(D0, m68k_read16(at3<kP1 + gram::pr_race_position>()));  glue_charge(12);
  /* 00E364 */ m68k_write16(at3<kP1 + gram::pr_race_position>(), glue_nz<16>(D4));      glue_charge(12);
  /* 00E368 */ A4 = A3VO(player1_record, 0);                                              glue_charge(8);
  /* 00E36C */ glue_set<16>(D0, glue_sub<16>(D0, D4));                                    glue_charge(4);
  /* 00E36E */ GLUE_BCC_LOCAL(CC_EQ, l_player2);
  /* 00E370 */ GLUE_BSR_S(00E370, 00E3A6);
l_player2:
  // Player 2 in a two-player race, at A4 from its test on.
  /* 00E372 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 00E376 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00E378 */ glue_nz<32>(m68k_read32(at3<kP2 + gram::pr_finish_mark>()));              glue_charge(16);
  /* 00E37C */ GLUE_BCC_LOCAL(CC_EQ, l_count2);
  /* 00E37E */ glue_nz<16>(m68k_read16(at3<kP2 + gram::pr_status>()));                   glue_charge(12);
  /* 00E382 */ GLUE_BCC_LOCAL(CC_NE, l_done);
l_count2:
  /* 00E384 */ A4 = A3VO(player2_record, 0);                                              glue_charge(8);
  /* 00E388 */ D0 = glue_nz<32>(m68k_read32(A4));                                         glue_charge(12);
  /* 00E38A */ D1 = glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_position)));   glue_charge(16);
  /* 00E38E */ GLUE_BSR_W(00E38E, 00E3F8);
  /* 00E392 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_race_position));           glue_charge(12);
  /* 00E396 */ m68k_write16(A4 + gram::pr_race_position, glue_nz<16>(D4));               glue_charge(12);
  /* 00E39A */ glue_set<16>(D0, glue_sub<16>(D0, D4));                                    glue_charge(4);
  /* 00E39C */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00E3A0 */ GLUE_BSR_W(00E3A0, 00E3A6);
l_done:
  /* 00E3A4 */ GLUE_RTS(0);
}

// Position event of the player at A4.
void func_00E3A6() {
  GLUE_ENTER();
  /* 00E3A6 */ guest_move_d<16>(D0, 0x29);                                                glue_charge(8);
  /* 00E3AA */ A7 -= 4; m68k_write32(A7, glue_nz<32>(A4));                               glue_charge(12);
  /* 00E3AC */ GLUE_JSR_L(00E3AC, 0250E2);
  /* 00E3B2 */ A7 = glue_movem_load(0x1000, A7, 1);                                       glue_charge(20);
l_roll:
  // Bit 15, 5 or 6 set: the blank request; else a message of the table.
  /* 00E3B6 */ GLUE_JSR_W(00E3B6, 00445A);
  /* 00E3BA */ GLUE_BCC_LOCAL(CC_MI, l_blank);
  /* 00E3BC */ glue_btst(D0, 5);                                                          glue_charge(10);
  /* 00E3C0 */ GLUE_BCC_LOCAL(CC_NE, l_blank);
  /* 00E3C2 */ glue_btst(D0, 6);                                                          glue_charge(10);
  /* 00E3C6 */ GLUE_BCC_LOCAL(CC_NE, l_blank);
  /* 00E3C8 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                     glue_charge(8);
  /* 00E3CC */ guest_move_d<8>(D0, m68k_read8(kPositionMessages + glue_sext16(D0)));      glue_charge(14);
  /* 00E3D0 */ glue_cmp<8>(D0, m68k_read8(A4 + gram::pr_position_message));              glue_charge(12);
  /* 00E3D4 */ GLUE_BCC_LOCAL(CC_EQ, l_roll);
  /* 00E3D6 */ guest_move_d<16>(D1, 2);                                                   glue_charge(8);
  /* 00E3DA */ GLUE_JSR_L(00E3DA, 0102DC);
  /* 00E3E0 */ glue_nz<16>(D0);                                                           glue_charge(4);
  /* 00E3E2 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00E3E4 */ m68k_write8(A4 + gram::pr_position_message, glue_nz<8>(D0));              glue_charge(12);
l_done:
  /* 00E3E8 */ GLUE_RTS(0);
l_blank:
  /* 00E3EA */ guest_move_d<16>(D0, 0xFFFF);                                              glue_charge(8);
  /* 00E3EE */ glue_set<16>(D1, glue_clr());                                              glue_charge(4);
  /* 00E3F0 */ GLUE_BRA(0102DC);
}

// D4 := 1 + the computer cars ahead of D0 + 1 when D1 is ahead (unsigned).
void func_00E3F8() {
  GLUE_ENTER();
  /* 00E3F8 */ D4 = glue_nz<32>(1);                                                       glue_charge(4);
  /* 00E3FA */ A0 = A3VO(car_table, 0);                                                   glue_charge(8);
  /* 00E3FE */ guest_move_d<16>(D7, m68k_read16(A3V(car_count)));                        glue_charge(12);
l_car:
  /* 00E402 */ glue_cmp<32>(D0, m68k_read32(A0));                                         glue_charge(14);
  /* 00E404 */ GLUE_BCC_LOCAL(CC_CC, l_next);
  /* 00E406 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                     glue_charge(4);
l_next:
  /* 00E408 */ A0 = A0 + 12;                                                              glue_charge(8);
  /* 00E40C */ GLUE_DBRA(7, l_car);
  /* 00E410 */ glue_cmp<32>(D0, D1);                                                      glue_charge(6);
  /* 00E412 */ GLUE_BCC_LOCAL(CC_CC, l_done);
  /* 00E414 */ glue_set<16>(D4, glue_add<16>(D4, 1));                                     glue_charge(4);
l_done:
  /* 00E416 */ GLUE_RTS(0);
}
