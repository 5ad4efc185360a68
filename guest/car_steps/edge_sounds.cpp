// The edge sounds: the magnitude of the lateral word +4 against the edge
// constant K (the ROM word just before the routine) gives an edge band (+748
// high byte, with a 15-frame count-down in its low byte; effect 36 when a
// band is entered); with no band, or after the count-down, the edge bits +750
// follow from +4 while the advance +194 is at least $0100, and effect 6 is
// requested while one is set. Requests only while +728 and +730 are both 0.
#include "guest/car_steps/race_pipeline.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "guest/sprites/span.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kEdgeConstant = 0x00CE58;  // ROM word K
constexpr uint32_t kBsetDn = 10;              // BSET #n,Dn as the emission scheme charges it

}  // namespace

void func_00CE5A() {
  GLUE_ENTER();
  /* 00CE5A */ guest_move_d<16>(D1, m68k_read16(kEdgeConstant));                                   glue_charge(12);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CE5E */ guest_move_d<16>(D2, D1);                                                           span_step(s, 4);
    /* 00CE60 */ glue_set<16>(D2, glue_add<16>(D2, 12));                                            span_step(s, 8);
    span_end(s);
  }
  /* 00CE64 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_lateral));                           glue_charge(12);
  /* 00CE68 */ guest_move_d<16>(D6, D0);                                                             glue_charge(4);
  /* 00CE6A */ GLUE_BCC_LOCAL(CC_PL, l_right);

  // Left of the centre: the inner band is band 1, the outer one band 2.
  {
    const SpriteSpan s = span_begin(4, 20);
    /* 00CE6C */ glue_set<16>(D0, glue_neg<16>(D0));                                                span_step(s, 4);
    /* 00CE6E */ guest_move_d<16>(D3, D0);                                                           span_step(s, 4);
    /* 00CE70 */ glue_set<16>(D3, glue_add<16>(D3, 30));                                            span_step(s, 8);
    /* 00CE74 */ glue_cmp<16>(D3, D1);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CE76 */ GLUE_BCC_LOCAL(CC_LT, l_no_band);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CE7A */ glue_set<16>(D3, glue_sub<16>(D3, 10));                                            span_step(s, 8);
    /* 00CE7E */ glue_cmp<16>(D3, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CE80 */ GLUE_BCC_LOCAL(CC_GT, l_left_outer);
  /* 00CE82 */ guest_move_d<16>(D5, 0x0100);                                                         glue_charge(8);
  /* 00CE86 */ GLUE_BRA_LOCAL(l_band);
l_left_outer:
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CE88 */ glue_set<16>(D0, glue_sub<16>(D0, 30));                                            span_step(s, 8);
    /* 00CE8C */ glue_cmp<16>(D0, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CE8E */ GLUE_BCC_LOCAL(CC_GT, l_no_band);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CE90 */ glue_set<16>(D0, glue_add<16>(D0, 10));                                            span_step(s, 8);
    /* 00CE94 */ glue_cmp<16>(D0, D1);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CE96 */ GLUE_BCC_LOCAL(CC_LT, l_no_band);
  /* 00CE98 */ guest_move_d<16>(D5, 0x0200);                                                         glue_charge(8);
  /* 00CE9C */ GLUE_BRA_LOCAL(l_band);

  // Right of the centre: the inner band is band 2, the outer one band 1.
l_right:
  {
    const SpriteSpan s = span_begin(3, 16);
    /* 00CE9E */ guest_move_d<16>(D3, D0);                                                           span_step(s, 4);
    /* 00CEA0 */ glue_set<16>(D3, glue_add<16>(D3, 30));                                            span_step(s, 8);
    /* 00CEA4 */ glue_cmp<16>(D3, D1);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CEA6 */ GLUE_BCC_LOCAL(CC_LT, l_no_band);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CEA8 */ glue_set<16>(D3, glue_sub<16>(D3, 10));                                            span_step(s, 8);
    /* 00CEAC */ glue_cmp<16>(D3, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CEAE */ GLUE_BCC_LOCAL(CC_GT, l_right_outer);
  /* 00CEB0 */ guest_move_d<16>(D5, 0x0200);                                                         glue_charge(8);
  /* 00CEB4 */ GLUE_BRA_LOCAL(l_band);
l_right_outer:
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CEB6 */ glue_set<16>(D0, glue_sub<16>(D0, 30));                                            span_step(s, 8);
    /* 00CEBA */ glue_cmp<16>(D0, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CEBC */ GLUE_BCC_LOCAL(CC_GT, l_no_band);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CEBE */ glue_set<16>(D0, glue_add<16>(D0, 10));                                            span_step(s, 8);
    /* 00CEC2 */ glue_cmp<16>(D0, D1);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CEC4 */ GLUE_BCC_LOCAL(CC_LT, l_no_band);
  /* 00CEC6 */ guest_move_d<16>(D5, 0x0100);                                                         glue_charge(8);

  // In a band: a new band restarts the count-down at 15 (effect 36), the
  // same band counts down; at 0 the second half runs.
l_band:
  /* 00CECA */ guest_move_d<16>(D4, m68k_read16(A4 + gram::pr_edge_band));                         glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 16);
    /* 00CECE */ guest_move_d<16>(D7, D4);                                                           span_step(s, 4);
    /* 00CED0 */ glue_set<16>(D4, glue_nz<16>(D4 & 0xFF00));                                        span_step(s, 8);
    /* 00CED4 */ glue_cmp<16>(D5, D4);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CED6 */ GLUE_BCC_LOCAL(CC_EQ, l_same_band);
  /* 00CED8 */ guest_move_d<16>(D7, 15);                                                             glue_charge(8);
  /* 00CEDC */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_sequence_a));                        glue_charge(12);
  /* 00CEE0 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(A4 + gram::pr_sequence_b)));          glue_charge(12);
  /* 00CEE4 */ GLUE_BCC_LOCAL(CC_NE, l_store_band);
  /* 00CEE6 */ guest_move_d<16>(D0, 36);                                                             glue_charge(8);
  /* 00CEEA */ GLUE_JSR_L(00CEEA, 0250E2);
  /* 00CEF0 */ GLUE_BRA_LOCAL(l_store_band);
l_same_band:
  /* 00CEF2 */ glue_set<16>(D7, glue_nz<16>(D7 & 0x00FF));                                          glue_charge(8);
  /* 00CEF6 */ GLUE_BCC_LOCAL(CC_EQ, l_edge_bits);
  /* 00CEF8 */ glue_set<8>(D7, glue_sub<8>(D7, 1));                                                 glue_charge(4);
l_store_band:
  /* 00CEFA */ glue_set<16>(D5, glue_nz<16>(D5 | D7));                                              glue_charge(4);
  /* 00CEFC */ m68k_write16(A4 + gram::pr_edge_band, glue_nz<16>(D5));                              glue_charge(12);
  /* 00CF00 */ GLUE_RTS(0);

  // Second half: the edge bits.
l_no_band:
  /* 00CF06 */ m68k_read16(A4 + gram::pr_edge_band); m68k_write16(A4 + gram::pr_edge_band, glue_clr()); glue_charge(16);
l_edge_bits:
  /* 00CF0A */ glue_set<16>(D7, glue_clr());                                                         glue_charge(4);
  /* 00CF0C */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_advance));                           glue_charge(12);
  /* 00CF10 */ GLUE_BCC_LOCAL(CC_MI, l_bits_done);
  /* 00CF12 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF00));                                          glue_charge(8);
  /* 00CF16 */ GLUE_BCC_LOCAL(CC_EQ, l_bits_done);
  /* 00CF18 */ guest_move_d<16>(D0, D6);                                                             glue_charge(4);
  /* 00CF1A */ GLUE_BCC_LOCAL(CC_PL, l_right_bits);
  {
    const SpriteSpan s = span_begin(4, 20);
    /* 00CF1C */ glue_set<16>(D0, glue_neg<16>(D0));                                                span_step(s, 4);
    /* 00CF1E */ guest_move_d<16>(D3, D0);                                                           span_step(s, 4);
    /* 00CF20 */ glue_set<16>(D3, glue_add<16>(D3, 20));                                            span_step(s, 8);
    /* 00CF24 */ glue_cmp<16>(D3, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CF26 */ GLUE_BCC_LOCAL(CC_LT, l_bits_done);
  /* 00CF28 */ D7 = glue_bset(D7, 1);                                                                glue_charge(kBsetDn);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CF2C */ glue_set<16>(D0, glue_sub<16>(D0, 30));                                            span_step(s, 8);
    /* 00CF30 */ glue_cmp<16>(D0, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CF32 */ GLUE_BCC_LOCAL(CC_LT, l_bits_done);
  /* 00CF34 */ D7 = glue_bset(D7, 0);                                                                glue_charge(kBsetDn);
  /* 00CF38 */ GLUE_BRA_LOCAL(l_bits_done);
l_right_bits:
  {
    const SpriteSpan s = span_begin(3, 16);
    /* 00CF3A */ guest_move_d<16>(D3, D0);                                                           span_step(s, 4);
    /* 00CF3C */ glue_set<16>(D3, glue_add<16>(D3, 20));                                            span_step(s, 8);
    /* 00CF40 */ glue_cmp<16>(D3, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CF42 */ GLUE_BCC_LOCAL(CC_LT, l_bits_done);
  /* 00CF44 */ D7 = glue_bset(D7, 0);                                                                glue_charge(kBsetDn);
  {
    const SpriteSpan s = span_begin(2, 12);
    /* 00CF48 */ glue_set<16>(D0, glue_sub<16>(D0, 30));                                            span_step(s, 8);
    /* 00CF4C */ glue_cmp<16>(D0, D2);                                                               span_step(s, 4);
    span_end(s);
  }
  /* 00CF4E */ GLUE_BCC_LOCAL(CC_LT, l_bits_done);
  /* 00CF50 */ D7 = glue_bset(D7, 1);                                                                glue_charge(kBsetDn);
l_bits_done:
  /* 00CF54 */ m68k_write16(A4 + gram::pr_edge_bits, glue_nz<16>(D7));                              glue_charge(12);
  /* 00CF58 */ glue_set<16>(D7, glue_nz<16>(D7 & 3));                                               glue_charge(8);
  /* 00CF5C */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00CF5E */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_sequence_a));                        glue_charge(12);
  /* 00CF62 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(A4 + gram::pr_sequence_b)));          glue_charge(12);
  /* 00CF66 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 00CF68 */ guest_move_d<16>(D0, 6);                                                              glue_charge(8);
  /* 00CF6C */ GLUE_JSR_L(00CF6C, 0250E2);
l_done:
  /* 00CF72 */ GLUE_RTS(0);
}
