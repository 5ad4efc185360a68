// The road-table step: each player's entry loads the kernel entry state (the
// road's top line s, the position long P, the view height, the player's first
// ScanlineTable entry, depth word and delta word), player 2's after clearing
// both players' line_delta_words; the family head picks the kernel set from
// bits 3 and 4 of TrackRecord +3 and, for set A, prepares the core's
// registers itself. Nothing here calls; every exit is a tail.
//
// A top line at or above the view height (the road line pass stores the view
// height when it recorded no step) would run the kernels' loop until the
// 16-bit line counter wrapped, writing far past the tables: the heads then
// return to the frame body at once instead (one RTS).
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

void func_0079D6() {
  GLUE_ENTER();
  /* 0079D6 */ guest_move_d<16>(D1, m68k_read16(A3VO(player1_record, gram::pr_speed)));       glue_charge(12);
  /* 0079DA */ guest_move_d<16>(D2, m68k_read16(A3VO(player1_record, gram::pr_status)));      glue_charge(12);
  /* 0079DE */ A1 = m68k_read32(A3V(scanline_table_ptr));                                     glue_charge(16);
  road_register_run(2, 16, [](auto charge) {
    /* 0079E2 */ A1 += 0x38;                                                                  charge(8);
    /* 0079E6 */ A2 = A3VO(road_line_records, 10);                                            charge(8);
  });
  /* 0079EA */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_top_line)));    glue_charge(12);
  /* 0079EE */ guest_move_d<16>(D4, 0x0068);                                                  glue_charge(8);
  /* 0079F2 */ D5 = glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_view_position)));   glue_charge(16);
  /* 0079F6 */ guest_move_d<16>(D6, m68k_read16(A3V(view_height)));                           glue_charge(12);
  road_register_run(2, 16, [](auto charge) {
    /* 0079FA */ guest_move_d<16>(D7, 0x0007);                                                charge(8);
    /* 0079FE */ A4 = A3VO(line_delta_words, 2 * 7);                                          charge(8);
  });
  /* 007A02 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                                glue_charge(12);
  /* 007A06 */ GLUE_BCC(CC_NE, 007A80);
  /* 007A0A */ glue_set<16>(D3, glue_clr());                                                  glue_charge(4);
  /* 007A0C */ GLUE_TAIL(10, 0, 007A82);
}

void func_007A10() {
  GLUE_ENTER();
  // Both players' delta words: eleven stores of ten zero longs below $FF6122.
  road_register_run(8, 36, [](auto charge) {
    /* 007A10 */ A2 = A3VO(line_delta_words, 440);                                            charge(8);
    /* 007A14 */ D0 = glue_nz<32>(0);                                                         charge(4);
    /* 007A16 */ D1 = glue_nz<32>(0);                                                         charge(4);
    /* 007A18 */ D2 = glue_nz<32>(0);                                                         charge(4);
    /* 007A1A */ D3 = glue_nz<32>(0);                                                         charge(4);
    /* 007A1C */ D4 = glue_nz<32>(0);                                                         charge(4);
    /* 007A1E */ D5 = glue_nz<32>(0);                                                         charge(4);
    /* 007A20 */ D6 = glue_nz<32>(0);                                                         charge(4);
  });
  road_register_run(3, 12, [](auto charge) {
    /* 007A22 */ D7 = glue_nz<32>(0);                                                         charge(4);
    /* 007A24 */ A0 = D0;                                                                     charge(4);
    /* 007A26 */ A1 = D0;                                                                     charge(4);
  });
  constexpr uint16_t kD0ToA1 = 0xFFC0;  // D0-D7/A0-A1, reversed for the pre-decrement form
  for (int i = 0; i < 11; i++) {
    /* 007A28 */ A2 = glue_movem_predec(kD0ToA1, A2, 1);                                      glue_charge(88);
  }
  // Player 2's entry state.
  /* 007A54 */ guest_move_d<16>(D1, m68k_read16(A3VO(player2_record, gram::pr_speed)));       glue_charge(12);
  /* 007A58 */ guest_move_d<16>(D2, m68k_read16(A3VO(player2_record, gram::pr_status)));      glue_charge(12);
  /* 007A5C */ A1 = m68k_read32(A3V(scanline_table_ptr));                                     glue_charge(16);
  road_register_run(2, 16, [](auto charge) {
    /* 007A60 */ A1 += 0x370;                                                                 charge(8);
    /* 007A64 */ A2 = A3VO(road_line_records2, 10);                                           charge(8);
  });
  /* 007A68 */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_top_line)));    glue_charge(12);
  /* 007A6C */ guest_move_d<16>(D4, 0x0001);                                                  glue_charge(8);
  /* 007A70 */ D5 = glue_nz<32>(m68k_read32(A3VO(player2_record, gram::pr_view_position)));   glue_charge(16);
  /* 007A74 */ guest_move_d<16>(D6, m68k_read16(A3V(view_height)));                           glue_charge(12);
  /* 007A78 */ guest_move_d<16>(D7, 0x006E);                                                  glue_charge(8);
  /* 007A7C */ A4 = A3VO(line_delta_words, 2 * 110);                                          glue_charge(8);
  GLUE_FALL(007A80);
}

void func_007A80() {
  GLUE_ENTER();
  /* 007A80 */ glue_set<16>(D3, glue_clr());                                                  glue_charge(4);
  GLUE_FALL(007A82);
}

void func_007A82() {
  GLUE_ENTER();
  /* 007A82 */ A0 = m68k_read32(A3V(track_record_ptr));                                       glue_charge(16);
  /* 007A86 */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 3);                              glue_charge(16);
  /* 007A8C */ GLUE_BCC(CC_NE, 007C68);
  /* 007A90 */ glue_btst(m68k_read8(A0 + TrackRecord::bits), 4);                              glue_charge(16);
  /* 007A96 */ GLUE_BCC(CC_NE, 007DFC);
  // Set A: the start line's entry, pointers and the pattern window.
  /* 007A9A */ glue_set<16>(D7, glue_add<16>(D7, D0));                                        glue_charge(4);
  /* 007A9C */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D7));                                    glue_charge(8);
  /* 007A9E */ glue_swap(D5);                                                                 glue_charge(4);
  /* 007AA0 */ guest_move_d<16>(D7, D5);                                                      glue_charge(4);
  /* 007AA2 */ glue_swap(D5);                                                                 glue_charge(4);
  /* 007AA4 */ guest_move_d<16>(D2, D0);                                                      glue_charge(4);
  /* 007AA6 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007AA8 */ A4 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007AAA */ A2 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007AAC */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007AAE */ A2 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007AB0 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                        glue_charge(4);
  /* 007AB2 */ A1 += glue_sext16(D0);                                                         glue_charge(8);
  /* 007AB4 */ A0 = A3V(segment_pattern_index);                                               glue_charge(8);
  /* 007AB8 */ guest_move_d<8>(D7, m68k_read8(A0 + glue_sext16(D7)));                         glue_charge(14);
  /* 007ABC */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                                    glue_charge(8);
  /* 007AC0 */ glue_set<16>(D7, glue_add<16>(D7, D7));                                        glue_charge(4);
  /* 007AC2 */ glue_set<16>(D7, glue_add<16>(D7, D7));                                        glue_charge(4);
  /* 007AC4 */ A0 = gram::segment_patterns;                                                   glue_charge(12);
  /* 007ACA */ A0 += glue_sext16(D7);                                                         glue_charge(8);
  // The quarter q into D1, the fine position f into D5.w.
  /* 007ACC */ D7 = glue_nz<32>(D5);                                                          glue_charge(4);
  /* 007ACE */ glue_set<16>(D5, glue_ror<16>(D5, 4));                                         glue_charge(14);
  /* 007AD0 */ glue_set<16>(D5, glue_nz<16>(D5 & 0x03FF));                                    glue_charge(8);
  /* 007AD4 */ D7 = glue_asl<32>(D7, 2);                                                      glue_charge(12);
  /* 007AD6 */ glue_swap(D7);                                                                 glue_charge(4);
  /* 007AD8 */ glue_set<16>(D7, glue_nz<16>(D7 & 0x0003));                                    glue_charge(8);
  /* 007ADC */ guest_move_d<16>(D1, D7);                                                      glue_charge(4);
  /* 007ADE */ glue_set<16>(D4, glue_sub<16>(D4, D2));                                        glue_charge(4);
  /* 007AE0 */ guest_move_d<16>(D7, m68k_read16(A7)); A7 += 2;                                glue_charge(8);
  // No line to write: back to the frame body.
  if (uint16_t(D2) >= uint16_t(D6)) GLUE_RTS(0);
  GLUE_FALL(007AE2);
}
