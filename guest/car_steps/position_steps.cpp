// Position steps: once per race frame both players' speed copies +154, and
// for each active player the position copy +8/+12 (held while race_phase is
// negative or +26 is 2) and the segment address under +8 in +220/+224; in a
// race-start state, +8 moved up towards +0 by 4,000 per call.
#include "guest/car_steps/race_pipeline.h"
#include "guest/routines.h"
#include "guest/guest_ops.h"

// Player 1's fields first, then, in a two-player race, player 2's: each
// copy unless race_phase is negative or +26 is 2 (+26 = 0 copies at once).
void func_0088A2() {
  GLUE_ENTER();
  /* 0088A2 */ m68k_write16(A3VO(player1_record, gram::pr_speed_copy_frame),
                            glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_speed))));          glue_charge(20);
  /* 0088A8 */ m68k_write16(A3VO(player2_record, gram::pr_speed_copy_frame),
                            glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_speed))));          glue_charge(20);
  /* 0088AE */ A2 = A3V(player1_record);                                                             glue_charge(8);
  /* 0088B2 */ glue_nz<16>(m68k_read16(A3V(race_phase)));                                           glue_charge(12);
  /* 0088B6 */ GLUE_BCC_LOCAL(CC_MI, l_p1_segment);
  /* 0088B8 */ guest_move_d<16>(D0, m68k_read16(A2 + gram::pr_status));                            glue_charge(12);
  /* 0088BC */ GLUE_BCC_LOCAL(CC_EQ, l_p1_copy);
  /* 0088BE */ glue_cmp<16>(D0, 2);                                                                  glue_charge(8);
  /* 0088C2 */ GLUE_BCC_LOCAL(CC_EQ, l_p1_segment);
l_p1_copy:
  /* 0088C4 */ m68k_write32(A3VO(player1_record, gram::pr_position_copy),
                            glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_position))));       glue_charge(28);
  /* 0088CA */ m68k_write16(A3VO(player1_record, gram::pr_lateral_copy),
                            glue_nz<16>(m68k_read16(A3VO(player1_record, gram::pr_lateral))));        glue_charge(20);
l_p1_segment:
  /* 0088D0 */ A0 = A3V(segment_table);                                                              glue_charge(8);
  /* 0088D4 */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_position_copy)));     glue_charge(12);
  /* 0088D8 */ A1 = A3V(segment_wrap_table);                                                         glue_charge(8);
  /* 0088DC */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A1 + glue_sext16(D0))));                       glue_charge(14);
  /* 0088E0 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                          glue_charge(8);
  /* 0088E4 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                               glue_charge(14);
  /* 0088E6 */ A0 += glue_sext16(D0);                                                                glue_charge(8);
  /* 0088E8 */ m68k_write32(A3VO(player1_record, gram::pr_segment_ptr), glue_nz<32>(A0));           glue_charge(16);
  /* 0088EC */ m68k_write32(A3VO(player1_record, gram::pr_segment_ptr_2), glue_nz<32>(A0));         glue_charge(16);
  /* 0088F0 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                      glue_charge(12);
  /* 0088F4 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 0088F6 */ A2 = A3V(player2_record);                                                             glue_charge(8);
  /* 0088FA */ glue_nz<16>(m68k_read16(A3V(race_phase)));                                           glue_charge(12);
  /* 0088FE */ GLUE_BCC_LOCAL(CC_MI, l_p2_segment);
  /* 008900 */ guest_move_d<16>(D0, m68k_read16(A2 + gram::pr_status));                            glue_charge(12);
  /* 008904 */ GLUE_BCC_LOCAL(CC_EQ, l_p2_copy);
  /* 008906 */ glue_cmp<16>(D0, 2);                                                                  glue_charge(8);
  /* 00890A */ GLUE_BCC_LOCAL(CC_EQ, l_p2_segment);
l_p2_copy:
  /* 00890C */ m68k_write32(A3VO(player2_record, gram::pr_position_copy),
                            glue_nz<32>(m68k_read32(A3VO(player2_record, gram::pr_position))));       glue_charge(28);
  /* 008912 */ m68k_write16(A3VO(player2_record, gram::pr_lateral_copy),
                            glue_nz<16>(m68k_read16(A3VO(player2_record, gram::pr_lateral))));        glue_charge(20);
l_p2_segment:
  /* 008918 */ A0 = A3V(segment_table);                                                              glue_charge(8);
  /* 00891C */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_position_copy)));     glue_charge(12);
  /* 008920 */ A1 = A3V(segment_wrap_table);                                                         glue_charge(8);
  /* 008924 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A1 + glue_sext16(D0))));                       glue_charge(14);
  /* 008928 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                          glue_charge(8);
  /* 00892C */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                               glue_charge(14);
  /* 00892E */ A0 += glue_sext16(D0);                                                                glue_charge(8);
  /* 008930 */ m68k_write32(A3VO(player2_record, gram::pr_segment_ptr), glue_nz<32>(A0));           glue_charge(16);
  /* 008934 */ m68k_write32(A3VO(player2_record, gram::pr_segment_ptr_2), glue_nz<32>(A0));         glue_charge(16);
l_done:
  /* 008938 */ GLUE_RTS(0);
}

// D0.b = $00 when +8 moved by 4,000, $FF when it was set to +0; the flags
// from the long stored.
void func_00DEF6() {
  GLUE_ENTER();
  /* 00DEF6 */ D0 = glue_nz<32>(m68k_read32(A4 + gram::pr_position_copy));                         glue_charge(16);
  /* 00DEFA */ D0 = glue_add<32>(D0, 4000);                                                          glue_charge(16);
  /* 00DF00 */ glue_cmp<32>(D0, m68k_read32(A4 + gram::pr_position));                               glue_charge(18);
  /* 00DF02 */ GLUE_BCC_LOCAL(CC_GT, l_caught_up);
  /* 00DF04 */ m68k_write32(A4 + gram::pr_position_copy, glue_nz<32>(D0));                          glue_charge(16);
  /* 00DF08 */ glue_set<8>(D0, glue_scc(CC_F));                                                      glue_charge(6);
  /* 00DF0A */ GLUE_RTS(0);
l_caught_up:
  /* 00DF0C */ m68k_write32(A4 + gram::pr_position_copy, glue_nz<32>(m68k_read32(A4 + gram::pr_position))); glue_charge(28);
  /* 00DF10 */ glue_set<8>(D0, glue_scc(CC_T));                                                      glue_charge(6);
  /* 00DF12 */ GLUE_RTS(0);
}
