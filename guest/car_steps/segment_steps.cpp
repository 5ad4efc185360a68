// Steps that read the TrackSegment under the car: the marker flags +32/+34
// (codes 2 and 3), the segment lookup (+18, +20, +22, +669, +736), the
// steering of the forced-settings race (control byte +48 from the segment
// bytes ahead and the lateral word) and the marker count +202 with its latch
// +24 (codes 1 and 4), which starts a banner message on every count after
// the first.
#include "guest/car_steps/race_pipeline.h"
#include "guest/dashboard/dashboard.h"
#include "guest/race_setup/race_setup.h"
#include "guest/routines.h"
#include "guest/sprites/span.h"
#include "guest/guest_ops.h"

namespace {

// MULS as the emission scheme charges it: 54, 62 from d16(An).
constexpr uint32_t kMulsDn = 54, kMulsD16An = 62;

}  // namespace

void func_00CE18() {
  GLUE_ENTER();
  /* 00CE18 */ D7 = glue_nz<32>(m68k_read32(A4 + gram::pr_position_copy));                        glue_charge(16);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CE1C */ glue_swap(D7);                                                                      span_step(s, 4);
    /* 00CE1E */ A0 = A3V(segment_wrap_table);                                                       span_step(s, 8);
    span_end(s);
  }
  /* 00CE22 */ glue_set<8>(D7, glue_nz<8>(m68k_read8(A0 + glue_sext16(D7))));                       glue_charge(14);
  /* 00CE26 */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                                          glue_charge(8);
  /* 00CE2A */ glue_set<16>(D7, glue_asl<16>(D7, 4));                                               glue_charge(14);
  /* 00CE2C */ A0 = A3V(segment_table);                                                              glue_charge(8);
  /* 00CE30 */ guest_move_d<16>(D0, m68k_read16(A0 + glue_sext16(D7) + TrackSegment::style_index)); glue_charge(14);
  /* 00CE34 */ m68k_read16(A4 + gram::pr_marker_2_flag); m68k_write16(A4 + gram::pr_marker_2_flag, glue_clr()); glue_charge(16);
  /* 00CE38 */ glue_cmp<16>(D0, 2);                                                                  glue_charge(8);
  /* 00CE3C */ GLUE_BCC_LOCAL(CC_NE, l_code_3);
  /* 00CE3E */ m68k_write16(A4 + gram::pr_marker_2_flag, glue_nz<16>(1));                           glue_charge(16);
  /* 00CE44 */ GLUE_RTS(0);
l_code_3:
  /* 00CE46 */ m68k_read16(A4 + gram::pr_marker_3_flag); m68k_write16(A4 + gram::pr_marker_3_flag, glue_clr()); glue_charge(16);
  /* 00CE4A */ glue_cmp<16>(D0, 3);                                                                  glue_charge(8);
  /* 00CE4E */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00CE50 */ m68k_write16(A4 + gram::pr_marker_3_flag, glue_nz<16>(1));                           glue_charge(16);
l_done:
  /* 00CE56 */ GLUE_RTS(0);
}

void func_00D644() {
  GLUE_ENTER();
  /* 00D644 */ m68k_write16(A4 + gram::pr_speed_copy, glue_nz<16>(m68k_read16(A4 + gram::pr_speed))); glue_charge(20);
  /* 00D64A */ D0 = glue_nz<32>(m68k_read32(A4 + gram::pr_position_copy));                         glue_charge(16);
  /* 00D64E */ GLUE_BSR_S(00D64E, 00D65E);
  /* 00D650 */ m68k_write16(A4 + gram::pr_curve_code, glue_nz<16>(D4));                             glue_charge(12);
  /* 00D654 */ m68k_write16(A4 + gram::pr_segment_sum_b, glue_nz<16>(D5));                          glue_charge(12);
  /* 00D658 */ m68k_write16(A4 + gram::pr_segment_sum_a, glue_nz<16>(D6));                          glue_charge(12);
  /* 00D65C */ GLUE_RTS(0);
}

// D0 = the track position (H.L). Every division is toward zero: the
// magnitude is shifted and the sign put back.
void func_00D65E() {
  GLUE_ENTER();
  /* 00D65E */ D7 = glue_nz<32>(D0);                                                                 glue_charge(4);
  /* 00D660 */ glue_swap(D7);                                                                        glue_charge(4);
  /* 00D662 */ A0 = A3V(segment_wrap_table);                                                         glue_charge(8);
  /* 00D666 */ glue_set<8>(D7, glue_nz<8>(m68k_read8(A0 + glue_sext16(D7))));                       glue_charge(14);
  /* 00D66A */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                                          glue_charge(8);
  /* 00D66E */ m68k_write8(A4 + gram::pr_segment_number, glue_nz<8>(D7));                           glue_charge(12);
  /* 00D672 */ glue_set<16>(D7, glue_lsl<16>(D7, 4));                                               glue_charge(14);
  /* 00D674 */ guest_move_d<16>(D3, D0);                                                             glue_charge(4);
  /* 00D676 */ glue_set<16>(D3, glue_lsr<16>(D3, 4));                                               glue_charge(14);
  /* 00D678 */ A0 = A3V(segment_table);                                                              glue_charge(8);

  // +22: -(32 x word +12 + trunc(b1' x f / 256)), b1 doubled in 8 bits.
  /* 00D67C */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + glue_sext16(D7) + TrackSegment::profile_step))); glue_charge(14);
  /* 00D680 */ glue_set<8>(D2, glue_add<8>(D2, D2));                                                glue_charge(4);
  /* 00D682 */ glue_ext_w(D2);                                                                       glue_charge(4);
  /* 00D684 */ D2 = glue_muls(D2, D3);                                                               glue_charge(kMulsDn);
  /* 00D686 */ glue_nz<32>(D2);                                                                      glue_charge(4);
  /* 00D688 */ GLUE_BCC_LOCAL(CC_PL, l_b1_positive);
  /* 00D68A */ D2 = glue_neg<32>(D2);                                                                glue_charge(6);
  /* 00D68C */ D2 = glue_asr<32>(D2, 8);                                                             glue_charge(24);
  /* 00D68E */ D2 = glue_neg<32>(D2);                                                                glue_charge(6);
  /* 00D690 */ GLUE_BRA_LOCAL(l_b1_done);
l_b1_positive:
  /* 00D692 */ D2 = glue_asr<32>(D2, 8);                                                             glue_charge(24);
l_b1_done:
  /* 00D694 */ guest_move_d<16>(D1, m68k_read16(A0 + glue_sext16(D7) + TrackSegment::profile_sum)); glue_charge(14);
  /* 00D698 */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                                               glue_charge(16);
  /* 00D69A */ glue_set<16>(D2, glue_add<16>(D2, D1));                                              glue_charge(4);
  /* 00D69C */ glue_set<16>(D2, glue_neg<16>(D2));                                                  glue_charge(4);
  /* 00D69E */ guest_move_d<16>(D5, D2);                                                             glue_charge(4);

  // +18 = b0; +20 = trunc(v x curve_scale / 512), v = 32 x word +10 + trunc(b0 x f / 128).
  /* 00D6A0 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + glue_sext16(D7) + TrackSegment::curve_step))); glue_charge(14);
  /* 00D6A4 */ glue_ext_w(D2);                                                                       glue_charge(4);
  /* 00D6A6 */ guest_move_d<16>(D4, D2);                                                             glue_charge(4);
  /* 00D6A8 */ D2 = glue_muls(D2, D3);                                                               glue_charge(kMulsDn);
  /* 00D6AA */ glue_nz<32>(D2);                                                                      glue_charge(4);
  /* 00D6AC */ GLUE_BCC_LOCAL(CC_PL, l_b0_positive);
  /* 00D6AE */ D2 = glue_neg<32>(D2);                                                                glue_charge(6);
  /* 00D6B0 */ D2 = glue_lsr<32>(D2, 7);                                                             glue_charge(22);
  /* 00D6B2 */ D2 = glue_neg<32>(D2);                                                                glue_charge(6);
  /* 00D6B4 */ GLUE_BRA_LOCAL(l_b0_done);
l_b0_positive:
  /* 00D6B6 */ D2 = glue_lsr<32>(D2, 7);                                                             glue_charge(22);
l_b0_done:
  /* 00D6B8 */ guest_move_d<16>(D1, m68k_read16(A0 + glue_sext16(D7) + TrackSegment::curve_sum));   glue_charge(14);
  /* 00D6BC */ glue_set<16>(D1, glue_lsl<16>(D1, 5));                                               glue_charge(16);
  /* 00D6BE */ glue_set<16>(D2, glue_add<16>(D2, D1));                                              glue_charge(4);
  /* 00D6C0 */ D2 = glue_muls(D2, m68k_read16(A3V(curve_scale)));                                   glue_charge(kMulsD16An);
  /* 00D6C4 */ glue_nz<32>(D2);                                                                      glue_charge(4);
  /* 00D6C6 */ GLUE_BCC_LOCAL(CC_PL, l_sum_positive);
  /* 00D6C8 */ D2 = glue_neg<32>(D2);                                                                glue_charge(6);
  /* 00D6CA */ D2 = glue_asr<32>(D2, 8);                                                             glue_charge(24);
  /* 00D6CC */ D2 = glue_asr<32>(D2, 1);                                                             glue_charge(10);
  /* 00D6CE */ D2 = glue_neg<32>(D2);                                                                glue_charge(6);
  /* 00D6D0 */ GLUE_BRA_LOCAL(l_sum_done);
l_sum_positive:
  /* 00D6D2 */ D2 = glue_asr<32>(D2, 8);                                                             glue_charge(24);
  /* 00D6D4 */ D2 = glue_asr<32>(D2, 1);                                                             glue_charge(10);
l_sum_done:
  /* 00D6D6 */ guest_move_d<16>(D6, D2);                                                             glue_charge(4);
  /* 00D6D8 */ glue_charge(10);  // BRA.S to the next step

  // D7.w := 16 s + 2 x the quarter of the segment (L >> 14).
  /* 00D6DC */ glue_set<16>(D0, glue_lsr<16>(D0, 6));                                               glue_charge(18);
  /* 00D6DE */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                               glue_charge(22);
  /* 00D6E0 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                              glue_charge(4);
  /* 00D6E2 */ glue_set<16>(D7, glue_add<16>(D7, D0));                                              glue_charge(4);
  /* 00D6E4 */ GLUE_RTS(0);
}

// d = (S >> 1) - (+4 >> 4), S = record 0's bytes 14 and 15 less byte +0 of
// records n + 1 and n + 2; |d| >= 8 steers (bit 0 for d < 0, bit 1 for d > 0).
void func_00D706() {
  GLUE_ENTER();
  /* 00D706 */ guest_move_d<16>(D1, m68k_read16(A4 + gram::pr_position));                          glue_charge(12);
  /* 00D708 */ glue_set<16>(D1, glue_asl<16>(D1, 4));                                               glue_charge(14);
  /* 00D70A */ A0 = A3V(segment_table);                                                              glue_charge(8);
  /* 00D70E */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A0 + TrackSegment::band_low)));                glue_charge(12);
  /* 00D712 */ glue_ext_w(D0);                                                                       glue_charge(4);
  /* 00D714 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + TrackSegment::band_high)));               glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 00D718 */ glue_ext_w(D2);                                                                     span_step(s, 4);
    /* 00D71A */ glue_set<16>(D0, glue_add<16>(D0, D2));                                            span_step(s, 4);
    span_end(s);
  }
  /* 00D71C */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + glue_sext16(D1) + TrackSegment::size)));  glue_charge(14);
  {
    const SpriteSpan s = span_begin(3, 12);
    /* 00D720 */ glue_ext_w(D2);                                                                     span_step(s, 4);
    /* 00D722 */ glue_set<16>(D2, glue_neg<16>(D2));                                                span_step(s, 4);
    /* 00D724 */ glue_set<16>(D0, glue_add<16>(D0, D2));                                            span_step(s, 4);
    span_end(s);
  }
  /* 00D726 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + glue_sext16(D1) + 2 * TrackSegment::size))); glue_charge(14);
  {
    const SpriteSpan s = span_begin(3, 12);
    /* 00D72A */ glue_ext_w(D2);                                                                     span_step(s, 4);
    /* 00D72C */ glue_set<16>(D2, glue_neg<16>(D2));                                                span_step(s, 4);
    /* 00D72E */ glue_set<16>(D0, glue_add<16>(D0, D2));                                            span_step(s, 4);
    span_end(s);
  }
  /* 00D730 */ glue_set<16>(D0, glue_asr<16>(D0, 1));                                               glue_charge(8);
  /* 00D732 */ guest_move_d<16>(D1, m68k_read16(A4 + gram::pr_lateral));                           glue_charge(12);
  /* 00D736 */ glue_set<16>(D1, glue_asr<16>(D1, 4));                                               glue_charge(14);
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 00D738 */ D2 = glue_nz<32>(0);                                                                span_step(s, 4);
    /* 00D73A */ glue_set<16>(D0, glue_sub<16>(D0, D1));                                            span_step(s, 4);
    span_end(s);
  }
  /* 00D73C */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00D73E */ GLUE_BCC_LOCAL(CC_PL, l_right);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00D740 */ glue_set<16>(D0, glue_neg<16>(D0));                                                span_step(s, 4);
    /* 00D742 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFFF8));                                        span_step(s, 8);
    span_end(s);
  }
  /* 00D746 */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00D748 */ D2 = glue_nz<32>(1);                                                                  glue_charge(4);
  /* 00D74A */ GLUE_BRA_LOCAL(l_store);
l_right:
  /* 00D74C */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFFF8));                                          glue_charge(8);
  /* 00D750 */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00D752 */ D2 = glue_nz<32>(2);                                                                  glue_charge(4);
l_store:
  /* 00D754 */ glue_set<16>(D2, glue_nz<16>(D2 | 8));                                               glue_charge(8);
  /* 00D758 */ m68k_write8(A4 + gram::pr_controls, glue_nz<8>(D2));                                 glue_charge(12);
  /* 00D75C */ GLUE_RTS(0);
}

// The first entry into a marker segment after the start (+202 from -1 to 0)
// only counts; later ones start message 4 (one short of byte +7 of the track)
// or 2 on this player's banner, as a tail into the message start.
void func_00DA82() {
  GLUE_ENTER();
  /* 00DA82 */ guest_move_d<16>(D7, m68k_read16(A4 + gram::pr_position_copy));                     glue_charge(12);
  /* 00DA86 */ A0 = A3V(segment_wrap_table);                                                         glue_charge(8);
  /* 00DA8A */ glue_set<8>(D7, glue_nz<8>(m68k_read8(A0 + glue_sext16(D7))));                       glue_charge(14);
  /* 00DA8E */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                                          glue_charge(8);
  /* 00DA92 */ glue_set<16>(D7, glue_asl<16>(D7, 4));                                               glue_charge(14);
  /* 00DA94 */ A0 = A3V(segment_table);                                                              glue_charge(8);
  /* 00DA98 */ guest_move_d<16>(D0, m68k_read16(A0 + glue_sext16(D7) + TrackSegment::style_index)); glue_charge(14);
  /* 00DA9C */ glue_cmp<16>(D0, 1);                                                                  glue_charge(8);
  /* 00DAA0 */ GLUE_BCC_LOCAL(CC_EQ, l_marker);
  /* 00DAA2 */ glue_cmp<16>(D0, 4);                                                                  glue_charge(8);
  /* 00DAA6 */ GLUE_BCC_LOCAL(CC_EQ, l_marker);
  /* 00DAA8 */ m68k_read16(A4 + gram::pr_marker_latch); m68k_write16(A4 + gram::pr_marker_latch, glue_clr()); glue_charge(16);
l_done:
  /* 00DAAC */ GLUE_RTS(0);
l_marker:
  /* 00DAAE */ glue_nz<16>(m68k_read16(A4 + gram::pr_marker_latch));                                glue_charge(12);
  /* 00DAB2 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00DAB4 */ m68k_write16(A4 + gram::pr_marker_latch, glue_add<16>(m68k_read16(A4 + gram::pr_marker_latch), 1)); glue_charge(16);
  /* 00DAB8 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_marker_count));                      glue_charge(12);
  /* 00DABC */ glue_set<16>(D0, glue_add<16>(D0, 1));                                               glue_charge(4);
  /* 00DABE */ m68k_write16(A4 + gram::pr_marker_count, glue_nz<16>(D0));                           glue_charge(12);
  /* 00DAC2 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00DAC4 */ glue_set<16>(D1, glue_clr());                                                         glue_charge(4);
  /* 00DAC6 */ A0 = m68k_read32(A3V(track_record_ptr));                                             glue_charge(16);
  /* 00DACA */ glue_set<8>(D1, glue_nz<8>(m68k_read8(A0 + TrackRecord::lap_byte)));                glue_charge(12);
  /* 00DACE */ glue_set<16>(D1, glue_sub<16>(D1, m68k_read16(A4 + gram::pr_marker_count)));        glue_charge(12);
  /* 00DAD2 */ guest_move_d<16>(D0, 4);                                                              glue_charge(8);
  /* 00DAD6 */ glue_cmp<16>(D1, 1);                                                                  glue_charge(8);
  /* 00DADA */ GLUE_BCC_LOCAL(CC_EQ, l_start);
  /* 00DADC */ guest_move_d<16>(D0, 2);                                                              glue_charge(8);
l_start:
  /* 00DAE0 */ glue_set<16>(D1, glue_clr());                                                         glue_charge(4);
  /* 00DAE2 */ GLUE_BRA(0102DC);
}
