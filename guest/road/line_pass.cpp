// The road line pass: from the player's current segment record it projects
// 128 depth steps onto the view. Each step adds the record's bend byte into
// the bend rate and half the rate into the bend offset, the negated slope
// byte into the gradient and the gradient into the height, and turns the
// height into a view line through the step's scale and base words; the step
// is recorded in road_line_list until a line leaves the view. The steps fall
// 15 - n on the current record, 16 on each of the next seven (written out,
// counted per record) and n + 1 on the ninth, n being bits 12-15 of the
// position word. The pass returns the entry count in D0 and the top line in
// D1; the entries store them in the player's record.
#include "guest/guest_ops.h"
#include "guest/road/road.h"

namespace {

// Record read (14 bytes of code; offsets from its first instruction): the
// bend byte into D4.w, the slope byte into D5.l, A0 on to the next record.
void record_read() {
  /* +00 */ glue_set<8>(D4, glue_nz<8>(m68k_read8(A0))); A0 += 1;                  glue_charge(8);
  /* +02 */ glue_ext_w(D4);                                                         glue_charge(4);
  /* +04 */ glue_set<8>(D5, glue_nz<8>(m68k_read8(A0))); A0 += 1;                  glue_charge(8);
  /* +06 */ glue_ext_w(D5);                                                         glue_charge(4);
  /* +08 */ glue_ext_l(D5);                                                         glue_charge(4);
  /* +0A */ A0 += 14;                                                               glue_charge(8);  // LEA 14(A0),A0
}

// One depth step (48 bytes of code; offsets from its first instruction). The
// bend rate is pushed and popped around the halving, so the word below the
// stack pointer keeps the last rate. True when the line is not inside the
// view: the BCC.W to the stop path was taken.
bool line_step() {
  /* +00 */ glue_set<16>(D0, glue_add<16>(D0, D4));                                glue_charge(4);
  /* +02 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                             glue_charge(8);
  /* +04 */ glue_set<16>(D0, glue_asr<16>(D0, 1));                                  glue_charge(8);
  /* +06 */ glue_set<16>(D2, glue_add<16>(D2, D0));                                 glue_charge(4);
  /* +08 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                         glue_charge(8);
  /* +0A */ m68k_write16(A2, glue_nz<16>(D2)); A2 += 2;                             glue_charge(8);
  /* +0C */ D1 = glue_sub<32>(D1, D5);                                              glue_charge(8);
  /* +0E */ D3 = glue_add<32>(D3, D1);                                              glue_charge(8);
  /* +10 */ D6 = glue_nz<32>(D3);                                                   glue_charge(4);
  /* +12 */ D6 = glue_muls(D6, m68k_read16(A4 + 0x200));                            glue_charge(62);
  /* +16 */ D6 = glue_asl<32>(D6, 2);                                               glue_charge(12);
  /* +18 */ glue_swap(D6);                                                          glue_charge(4);
  /* +1A */ glue_set<16>(D6, glue_add<16>(D6, m68k_read16(A4))); A4 += 2;           glue_charge(8);
  /* +1C */ m68k_write16(A2, glue_nz<16>(D6)); A2 += 2;                             glue_charge(8);
  /* +1E */ glue_cmp<16>(D6, m68k_read16(A3V(view_height)));                        glue_charge(12);
  /* +22 */ const bool outside = glue_cc(CC_CC);                                    glue_charge(10);
  if (outside) return true;
  /* +26 */ glue_cmp<16>(D6, D7);                                                   glue_charge(4);
  /* +28 */ const bool not_above = glue_cc(CC_PL);                                  glue_charge(10);
  if (!not_above) {
    /* +2A */ guest_move_d<16>(D7, D6);                                             glue_charge(4);
  }
  /* +2C */ m68k_write16(A2, glue_nz<16>(D7)); A2 += 2;                             glue_charge(8);
  /* +2E */ m68k_write16(A2, glue_nz<16>(D0)); A2 += 2;                             glue_charge(8);
  return false;
}

// Final step (offsets from its first instruction): entry 0 becomes 0,
// view_height, view_height, 0 whatever the walk wrote there.
void final_step() {
  /* +00 */ m68k_write16(A1, glue_nz<16>(0));                                       glue_charge(12);
  /* +04 */ m68k_write16(A1 + 2, glue_nz<16>(m68k_read16(A3V(view_height))));       glue_charge(20);
  /* +0A */ m68k_write16(A1 + 4, glue_nz<16>(m68k_read16(A3V(view_height))));       glue_charge(20);
  /* +10 */ m68k_write16(A1 + 6, glue_nz<16>(0));                                   glue_charge(16);
}

}  // namespace

void func_007F90() {
  GLUE_ENTER();
  /* 007F90 */ D0 = glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_view_position)));  glue_charge(16);
  /* 007F94 */ A2 = A3V(road_line_list);                                                     glue_charge(8);
  /* 007F98 */ A0 = m68k_read32(A3VO(player1_record, gram::pr_segment_ptr));                 glue_charge(16);
  /* 007F9C */ GLUE_BSR_S(007F9C, 007FC0);
  /* 007F9E */ m68k_write16(A3VO(player1_record, gram::pr_line_count), glue_nz<16>(D0));      glue_charge(12);
  /* 007FA2 */ m68k_write16(A3VO(player1_record, gram::pr_top_line), glue_nz<16>(D1));        glue_charge(12);
  /* 007FA6 */ GLUE_RTS(0);
}

void func_007FA8() {
  GLUE_ENTER();
  /* 007FA8 */ D0 = glue_nz<32>(m68k_read32(A3VO(player2_record, gram::pr_view_position)));  glue_charge(16);
  /* 007FAC */ A2 = A3V(road_line_list);                                                     glue_charge(8);
  /* 007FB0 */ A0 = m68k_read32(A3VO(player2_record, gram::pr_segment_ptr));                 glue_charge(16);
  /* 007FB4 */ GLUE_BSR_S(007FB4, 007FC0);
  /* 007FB6 */ m68k_write16(A3VO(player2_record, gram::pr_line_count), glue_nz<16>(D0));      glue_charge(12);
  /* 007FBA */ m68k_write16(A3VO(player2_record, gram::pr_top_line), glue_nz<16>(D1));        glue_charge(12);
  /* 007FBE */ GLUE_RTS(0);
}

void func_007FC0() {
  GLUE_ENTER();
  // Prologue: the range words, both pass flag bytes cleared (read, then
  // written), n and the phase counters, the walk's registers, record 0.
  /* 007FC0 */ m68k_write16(A3V(road_range_low), glue_nz<16>(0x7FFF));                  glue_charge(16);
  /* 007FC6 */ m68k_write16(A3V(road_range_high), glue_nz<16>(0x8001));                 glue_charge(16);
  /* 007FCC */ m68k_read8(A3V(road_object_flags)); m68k_write8(A3V(road_object_flags), glue_clr());  glue_charge(16);
  /* 007FD0 */ m68k_read8(A3V(pair_actor_flags)); m68k_write8(A3V(pair_actor_flags), glue_clr());    glue_charge(16);
  /* 007FD4 */ A1 = A2;                                                                 glue_charge(4);
  /* 007FD6 */ A4 = m68k_read32(A3V(road_base_table_ptr));                              glue_charge(16);
  /* 007FDA */ guest_move_d<16>(D1, D0);                                                glue_charge(4);
  /* 007FDC */ glue_set<16>(D1, glue_rol<16>(D1, 4));                                   glue_charge(14);
  /* 007FDE */ glue_set<16>(D1, glue_nz<16>(D1 & 0x000F));                              glue_charge(8);
  /* 007FE2 */ D6 = glue_nz<32>(15);                                                    glue_charge(4);
  /* 007FE4 */ glue_set<16>(D6, glue_sub<16>(D6, D1));                                  glue_charge(4);
  /* 007FE6 */ m68k_write16(A3V(line_pass_lead_count), glue_nz<16>(D6));                glue_charge(12);
  /* 007FEA */ guest_move_d<16>(D6, D1);                                                glue_charge(4);
  /* 007FEC */ glue_set<16>(D6, glue_add<16>(D6, 1));                                   glue_charge(4);
  /* 007FEE */ m68k_write16(A3V(line_pass_tail_count), glue_nz<16>(D6));                glue_charge(12);
  /* 007FF2 */ D0 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 007FF4 */ D2 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 007FF6 */ D1 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 007FF8 */ D3 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 007FFA */ guest_move_d<16>(D7, m68k_read16(A3V(view_height)));                     glue_charge(12);
  /* 007FFE */ record_read();
  /* 00800C */ glue_nz<16>(m68k_read16(A3V(line_pass_lead_count)));                     glue_charge(12);
  /* 008010 */ GLUE_BCC_LOCAL(CC_EQ, phase2);
  // Phase 1: 15 - n steps on the current record.
phase1:
  /* 008012 */ if (line_step()) goto stop;
  /* 008042 */ m68k_write16(A3V(line_pass_lead_count), glue_sub<16>(m68k_read16(A3V(line_pass_lead_count)), 1));  glue_charge(16);
  /* 008046 */ GLUE_BCC_LOCAL(CC_NE, phase1);
  // Phase 2: seven records of 16 steps written out, counted per record.
phase2:
  /* 008048 */ m68k_write16(A3V(line_pass_record_count), glue_nz<16>(7));               glue_charge(16);
record:
  /* 00804E */ record_read();
  /* 00805C */ if (line_step()) goto stop;
  /* 00808C */ if (line_step()) goto stop;
  /* 0080BC */ if (line_step()) goto stop;
  /* 0080EC */ if (line_step()) goto stop;
  /* 00811C */ if (line_step()) goto stop;
  /* 00814C */ if (line_step()) goto stop;
  /* 00817C */ if (line_step()) goto stop;
  /* 0081AC */ if (line_step()) goto stop;
  /* 0081DC */ if (line_step()) goto stop;
  /* 00820C */ if (line_step()) goto stop;
  /* 00823C */ if (line_step()) goto stop;
  /* 00826C */ if (line_step()) goto stop;
  /* 00829C */ if (line_step()) goto stop;
  /* 0082CC */ if (line_step()) goto stop;
  /* 0082FC */ if (line_step()) goto stop;
  /* 00832C */ if (line_step()) goto stop;
  /* 00835C */ m68k_write16(A3V(line_pass_record_count), glue_sub<16>(m68k_read16(A3V(line_pass_record_count)), 1));  glue_charge(16);
  /* 008360 */ GLUE_BCC_LOCAL(CC_NE, record);
  // Phase 3: n + 1 steps on the ninth record; 128 entries, the top line.
  /* 008364 */ record_read();
phase3:
  /* 008372 */ if (line_step()) goto stop;
  /* 0083A2 */ m68k_write16(A3V(line_pass_tail_count), glue_sub<16>(m68k_read16(A3V(line_pass_tail_count)), 1));  glue_charge(16);
  /* 0083A6 */ GLUE_BCC_LOCAL(CC_NE, phase3);
  /* 0083A8 */ guest_move_d<16>(D1, D7);                                                glue_charge(4);
  /* 0083AA */ guest_move_d<16>(D0, 0x0080);                                            glue_charge(8);
  /* 0083AE */ GLUE_BRA_LOCAL(final);
  // Stop: a line outside the view. Its entry keeps the bend offset and a 0
  // line; a line above the view (negative as a signed word) counts the entry
  // with top line 0, a line at or below the bottom does not count it.
stop:
  /* 0083B0 */ m68k_write16(A2 - 2, glue_nz<16>(0));                                    glue_charge(16);
  /* 0083B6 */ glue_cmp<16>(D6, m68k_read16(A3V(view_height)));                         glue_charge(12);
  /* 0083BA */ GLUE_BCC_LOCAL(CC_MI, above);
  /* 0083BC */ guest_move_d<16>(D1, D7);                                                glue_charge(4);
  /* 0083BE */ D0 = glue_nz<32>(A2);                                                    glue_charge(4);
  /* 0083C0 */ D0 = glue_sub<32>(D0, A1);                                               glue_charge(8);
  /* 0083C2 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                   glue_charge(12);
final:
  /* 0083C4 */ final_step();
  /* 0083DA */ GLUE_RTS(0);
above:
  /* 0083DC */ m68k_write16(A2, glue_nz<16>(0));                                        glue_charge(12);
  /* 0083E0 */ D1 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 0083E2 */ D0 = glue_nz<32>(A2);                                                    glue_charge(4);
  /* 0083E4 */ D0 = glue_sub<32>(D0, A1);                                               glue_charge(8);
  /* 0083E6 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                   glue_charge(12);
  /* 0083E8 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                   glue_charge(4);
  /* 0083EA */ final_step();
  /* 008400 */ GLUE_RTS(0);
}
