// The car step: the per-frame sound request cleared, the handler sequence
// (+163 counted modulo 16, the handler of +162 called on the frame it reaches
// 2), the lateral limit pair (a hit puts the car back on the limit, slows it
// and pushes it inwards and ends the step), then the track-object contact:
// the object slot of the car's place in its segment, the object's width and
// effect, and the contact latch +158.
#include "guest/car_steps/car_steps.h"
#include "guest/dashboard/dashboard.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"
#include "guest/sound/sound.h"
#include "guest/sprites/span.h"
#include "guest/guest_ops.h"

namespace {

// The step itself begins at $8CBE, so ($8CBE - $8C96) / 4 = 10 longs fit before it and indexes 0
// to 9 are the handler addresses. A selector of 0 to 4 or $80 to $84 stays within them.
constexpr uint32_t kHandlerTable = 0x008C96;  // 16 longs; indexes 10-15 read the car step's own first bytes
// The index is (attribute - 128) * 4. Byte 0 of an entry goes into the contact width and byte 3 is
// the sound code. Both are fetched as words, so the width is shifted down from the high half and
// the sound masked out of the low half. Attribute 138 gives offset 40, the entry at $5958.
constexpr uint32_t kObjectTable = 0x005930;   // 4 bytes per attribute, from attribute 128
// MULU as the car step charges it, whatever the operands.
constexpr uint32_t kMuluD16An = 62, kMuluDn = 54, kMuluImm = 58;

// MOVE.W d16(An),Dn and its kin, word-sized into a data register.
inline void move_w(uint32_t& dn, uint32_t v) { glue_set<16>(dn, glue_nz<16>(v)); }

}  // namespace

// A4 holds the car record and A3 the base of the shared variables; D0 to D7, A0 and A1 are all
// used as scratch. Each GLUE_BCC_LOCAL tests the flags left by the last glue_ operation before it,
// so nothing that sets flags may be put between the two. The speed is stored to both pr_advance
// and pr_speed wherever the step slows the car. The latch pr_object_contact is written only at the
// two exits that set or clear it; the other returns leave it as it was.
void func_008CBE() {
  GLUE_ENTER();
  /* 008CBE */ m68k_read16(A4 + gram::pr_sfx_request); m68k_write16(A4 + gram::pr_sfx_request, glue_clr()); glue_charge(16);

  // The handler sequence.
  /* 008CC2 */ glue_nz<8>(m68k_read8(A4 + gram::pr_handler_counter));                              glue_charge(12);
  /* 008CC6 */ GLUE_BCC_LOCAL(CC_EQ, l_limit);
  /* 008CCA */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + gram::pr_handler_counter)));            glue_charge(12);
  {
    // A counter of 0 means no sequence is running and skips all this. A hit on the limit stores 1,
    // so the next step makes it 2 and calls the handler; the following steps count on without a
    // call until 15 + 1, masked to 0, stops it. The byte load leaves the upper half of D0.w as it
    // was, and the mask also clears that half, which the word compare with 2 needs.
    const SpriteSpan s = span_begin(2, 12);
    /* 008CCE */ glue_set<16>(D0, glue_add<16>(D0, 1));                                            span_step(s, 4);
    /* 008CD0 */ glue_set<16>(D0, glue_nz<16>(D0 & 15));                                           span_step(s, 8);
    // The arguments of span_begin are the number of span_step calls in the block and the sum of
    // their costs, here 2 and 4 + 8 = 12. A step added, removed or charged differently must change
    // them too; the blocks below keep the same rule.
    span_end(s);
  }
  /* 008CD4 */ m68k_write8(A4 + gram::pr_handler_counter, glue_nz<8>(D0));                        glue_charge(12);
  /* 008CD8 */ glue_cmp<16>(D0, 2);                                                                glue_charge(8);
  /* 008CDC */ GLUE_BCC_LOCAL(CC_NE, l_limit);
  /* 008CE0 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(A4 + gram::pr_handler_selector)));           glue_charge(12);
  /* 008CE4 */ GLUE_BCC_LOCAL(CC_MI, l_index);
  /* 008CE6 */ glue_set<16>(D0, glue_add<16>(D0, 5));                                              glue_charge(4);
// Bit 7 of the selector picks the half of the table: non-negative values have 5 added, negative
// ones are used as they are, and the mask then drops bit 7. The two values a limit hit stores show
// both cases: 2 becomes index 7, offset 28, and $82 becomes index 2, offset 8.
l_index: {
    const SpriteSpan s = span_begin(2, 18);
    /* 008CE8 */ glue_set<16>(D0, glue_nz<16>(D0 & 15));                                           span_step(s, 8);
    /* 008CEC */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                            span_step(s, 10);
    span_end(s);
  }
  /* 008CEE */ A0 = m68k_read32(kHandlerTable + glue_sext16(D0));                                 glue_charge(18);
  /* 008CF2 */ move_w(D0, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  {
    // The rotate by 5 brings bits 12 and 11 of the speed down to bits 1 and 0, so the handler
    // receives (speed >> 11) & 3 in D0.w. Speed $0900 gives 1 and $1200 gives 2; from $2000 on the
    // value wraps round to 0. A0 already holds the handler address and must not change before the
    // call.
    const SpriteSpan s = span_begin(2, 24);
    /* 008CF6 */ glue_set<16>(D0, glue_rol<16>(D0, 5));                                            span_step(s, 16);
    /* 008CF8 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                            span_step(s, 8);
    span_end(s);
  }
  /* 008CFC */ GLUE_JSR_AN(008CFC, 0);

  // The lateral limit pair: A while +34 is set, else B while +32 is set, else none.
l_limit:
  /* 008CFE */ D0 = glue_nz<32>(m68k_read32(A3V(lateral_ref_b)));                                 glue_charge(16);
  /* 008D02 */ glue_nz<16>(m68k_read16(A4 + gram::pr_marker_3_flag));                              glue_charge(12);
  /* 008D06 */ GLUE_BCC_LOCAL(CC_NE, l_test);
  /* 008D0A */ glue_nz<16>(m68k_read16(A4 + gram::pr_marker_2_flag));                              glue_charge(12);
  /* 008D0E */ GLUE_BCC_LOCAL(CC_EQ, l_contact);
  /* 008D12 */ D0 = glue_nz<32>(m68k_read32(A3V(lateral_ref_a)));                                 glue_charge(16);
// D0 arrives with lateral_ref_b when pr_marker_3_flag is set, whatever the other flag says, and
// with lateral_ref_a when only pr_marker_2_flag is set. With neither flag set the car has no limit
// and this part is skipped.
l_test:
  // The limit long's low word is the limit; only the sign of each difference decides.
  /* 008D16 */ D4 = glue_nz<32>(m68k_read32(A4 + gram::pr_lateral));                              glue_charge(16);
  {
    // The lateral place is a long with its whole part in the high word and its fraction in the low
    // word. The swap brings the whole part down for the word compares and keeps the fraction in
    // the upper half, so that a second swap can restore the value in full.
    const SpriteSpan s = span_begin(2, 8);
    /* 008D1A */ glue_swap(D4);                                                                     span_step(s, 4);
    /* 008D1C */ glue_cmp<16>(D4, D0);                                                              span_step(s, 4);
    span_end(s);
  }
  /* 008D1E */ GLUE_BCC_LOCAL(CC_MI, l_lower);
  {
    // The limit word is the lower bound and its negation the upper one. With a limit of -200,
    // places from -200 to 200 pass, while -201 and 201 are hits. Equality is no hit on either
    // side, so a car that was just put on the limit is not hit again unless it moves further out.
    const SpriteSpan s = span_begin(2, 10);
    /* 008D22 */ D0 = glue_neg<32>(D0);                                                             span_step(s, 6);
    /* 008D24 */ glue_cmp<16>(D4, D0);                                                              span_step(s, 4);
    span_end(s);
  }
  /* 008D26 */ GLUE_BCC_LOCAL(CC_EQ, l_no_hit);
  /* 008D2A */ GLUE_BCC_LOCAL(CC_MI, l_no_hit);
  /* 008D2C */ D4 = glue_nz<32>(D0);                                                               glue_charge(4);
  /* 008D2E */ m68k_write8(A4 + gram::pr_handler_selector, glue_nz<8>(2));                        glue_charge(16);
  /* 008D34 */ GLUE_BRA_LOCAL(l_hit);
// D0 has not been negated on this path, so D4 takes the lower bound itself. Bit 7 in the selector
// is what tells the handler sequence that the lower side was hit.
l_lower:
  /* 008D38 */ D4 = glue_nz<32>(D0);                                                               glue_charge(4);
  /* 008D3A */ m68k_write8(A4 + gram::pr_handler_selector, glue_nz<8>(0x82));                     glue_charge(16);
// Storing 1 restarts the sequence even if an earlier one is still counting, and the handler runs
// in the next step, not in this one. The swap makes the limit the whole part of the place: a limit
// long of $FFFFFF38 (-200) is stored as $FF38FFFF on the lower side, and its negation as $00C80000
// on the upper side. The speed factor is a fraction of 65,536, since the swap after the multiply
// keeps the high word: a factor of $8000 would turn $1000 into $0800.
l_hit:
  /* 008D40 */ m68k_write8(A4 + gram::pr_handler_counter, glue_nz<8>(1));                         glue_charge(16);
  /* 008D46 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 008D48 */ m68k_write32(A4 + gram::pr_lateral, glue_nz<32>(D4));                              glue_charge(16);
  /* 008D4C */ move_w(D0, 7);                                                                       glue_charge(8);
  /* 008D50 */ GLUE_JSR_L(008D50, 025114);
  /* 008D56 */ move_w(D1, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 008D5A */ move_w(D0, D1);                                                                      glue_charge(4);
  /* 008D5C */ D0 = glue_mulu(D0, m68k_read16(A3V(car_constants)));                               glue_charge(kMuluD16An);
  /* 008D60 */ glue_swap(D0);                                                                       glue_charge(4);
  /* 008D62 */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(D0));                              glue_charge(12);
  /* 008D66 */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(D0));                                glue_charge(12);
  {
    // D1 still holds the speed from before the slowing, so the push follows how fast the car hit.
    // Its size is speed / 256 + 10: a speed of $1200 gives 18 + 10 = 28.
    const SpriteSpan s = span_begin(3, 34);
    /* 008D6A */ move_w(D0, D1);                                                                    span_step(s, 4);
    /* 008D6C */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                            span_step(s, 22);
    /* 008D6E */ glue_set<16>(D0, glue_add<16>(D0, 10));                                           span_step(s, 8);
    span_end(s);
  }
  /* 008D72 */ move_w(D2, m68k_read16(A4 + gram::pr_lateral));                                    glue_charge(12);
  /* 008D76 */ glue_nz<16>(D2);                                                                     glue_charge(4);
  /* 008D78 */ GLUE_BCC_LOCAL(CC_MI, l_push);
  /* 008D7A */ glue_set<16>(D0, glue_neg<16>(D0));                                                 glue_charge(4);
// The drift gets the sign opposite to the lateral word, with 0 counted as positive: at place 200
// the 28 above is stored as -28. The return here leaves out the object contact for this frame, so
// the latch keeps its value from the step before.
l_push:
  /* 008D7C */ m68k_write16(A4 + gram::pr_drift, glue_nz<16>(D0));                                glue_charge(12);
  /* 008D80 */ GLUE_RTS(0);
// The second swap puts the long back in its loaded order, so this write stores the same place and
// fraction that were read. D4 is then free for the contact bounds below.
l_no_hit:
  /* 008D82 */ glue_swap(D4);                                                                       glue_charge(4);
  /* 008D84 */ m68k_write32(A4 + gram::pr_lateral, glue_nz<32>(D4));                              glue_charge(16);

  // Track-object contact: the slot window of the position, shifted by $2000.
l_contact:
  /* 008D88 */ D6 = glue_nz<32>(m68k_read32(A4 + gram::pr_position));                             glue_charge(12);
  /* 008D8A */ D6 = glue_add<32>(D6, 0x2000);                                                      glue_charge(16);
  /* 008D90 */ glue_btst(D6, 13);                                                                   glue_charge(10);
  /* 008D94 */ GLUE_BCC_LOCAL(CC_NE, l_outside);
  {
    // The high word of the position is the segment and the low word the place within it. After the
    // shift, bits 15 and 14 of the low word give the slot and bit 13 must be 0, so each slot
    // answers during the $2000 just before its own point. Position $00056800 becomes $00058800,
    // slot 2 of segment 5; $0005F000 becomes $00061000, slot 0 of segment 6, because the carry
    // moves on to the next segment.
    const SpriteSpan s = span_begin(2, 8);
    /* 008D98 */ D7 = glue_nz<32>(D6);                                                              span_step(s, 4);
    /* 008D9A */ glue_swap(D7);                                                                     span_step(s, 4);
    span_end(s);
  }
  /* 008D9C */ A1 = A3V(segment_wrap_table);                                                       glue_charge(8);
  /* 008DA0 */ glue_set<8>(D7, glue_nz<8>(m68k_read8(A1 + glue_sext16(D7))));                     glue_charge(14);
  {
    // The table load replaces only the low byte of D7, so the mask is needed to remove what is
    // left of the segment number before the shift by 4 turns the record number into a byte offset.
    // The rotate by 2 brings the two slot bits down to 0 to 3. A record has objects for slots 0 to
    // 2 only, the same three bytes the look-ahead reads, so slot 3 leaves with the latch cleared.
    const SpriteSpan s = span_begin(5, 48);
    /* 008DA4 */ glue_set<16>(D7, glue_nz<16>(D7 & 0xFF));                                         span_step(s, 8);
    /* 008DA8 */ glue_set<16>(D7, glue_lsl<16>(D7, 4));                                            span_step(s, 14);
    /* 008DAA */ glue_set<16>(D6, glue_rol<16>(D6, 2));                                            span_step(s, 10);
    /* 008DAC */ glue_set<16>(D6, glue_nz<16>(D6 & 3));                                            span_step(s, 8);
    /* 008DB0 */ glue_cmp<16>(D6, 3);                                                               span_step(s, 8);
    span_end(s);
  }
  /* 008DB4 */ GLUE_BCC_LOCAL(CC_EQ, l_exit_clear);
  {
    // Each slot is a pair of bytes, the attribute at +2 and the lateral byte at +3, hence the
    // doubling. Record 6 with slot 2 gives 96 + 4 = 100, so the attribute is byte 102 of the table
    // and the lateral byte is byte 103. D7 keeps this offset, which the pick-ups need to clear the
    // slot.
    const SpriteSpan s = span_begin(2, 8);
    /* 008DB8 */ glue_set<16>(D6, glue_add<16>(D6, D6));                                           span_step(s, 4);
    /* 008DBA */ glue_set<16>(D7, glue_add<16>(D7, D6));                                           span_step(s, 4);
    span_end(s);
  }
  /* 008DBC */ A0 = A3V(segment_table);                                                            glue_charge(8);
  /* 008DC0 */ glue_set<16>(D3, glue_clr());                                                        glue_charge(4);
  /* 008DC2 */ glue_set<8>(D3, glue_nz<8>(m68k_read8(A0 + 2 + glue_sext16(D7))));                 glue_charge(14);
  /* 008DC6 */ GLUE_BCC_LOCAL(CC_EQ, l_exit_clear);
  // Attributes 112-127 through the remap bytes (a remap byte of 0 reads below the table).
  /* 008DCA */ glue_cmp<16>(D3, 112);                                                              glue_charge(8);
  /* 008DCE */ GLUE_BCC_LOCAL(CC_LT, l_codes);
  /* 008DD0 */ glue_cmp<16>(D3, 127);                                                              glue_charge(8);
  /* 008DD4 */ GLUE_BCC_LOCAL(CC_GT, l_codes);
  /* 008DD6 */ A1 = A3V(gfx_kind_by_slot);                                                         glue_charge(8);
  /* 008DDA */ glue_set<8>(D3, glue_nz<8>(m68k_read8(A1 - 112 + glue_sext16(D3))));               glue_charge(14);
// These tests come after the remap, so they also apply to remapped attributes. 130 and everything
// from 248 up can never be touched; that range takes in the look-ahead codes $F8, $F9, $FC and
// $FD, while its fifth code, $8A (138), goes on to the contact test.
l_codes:
  /* 008DDE */ glue_cmp<16>(D3, 130);                                                              glue_charge(8);
  /* 008DE2 */ GLUE_BCC_LOCAL(CC_EQ, l_exit_clear);
  /* 008DE6 */ glue_cmp<16>(D3, 248);                                                              glue_charge(8);
  /* 008DEA */ GLUE_BCC_LOCAL(CC_CC, l_exit_clear);
  // The object's sound code and half width.
  /* 008DEE */ move_w(D1, D3);                                                                      glue_charge(4);
  {
    // D1 now holds the attribute, which the choice of effect depends on, because D3 is about to
    // become the table offset and then the width. Attribute 147 gives 19 * 4 = 76. The sound word
    // is read before the width word since the latter overwrites the offset in D3.
    const SpriteSpan s = span_begin(2, 18);
    /* 008DF0 */ glue_set<16>(D3, glue_sub<16>(D3, 128));                                          span_step(s, 8);
    /* 008DF4 */ glue_set<16>(D3, glue_lsl<16>(D3, 2));                                            span_step(s, 10);
    span_end(s);
  }
  /* 008DF6 */ A1 = kObjectTable;                                                                   glue_charge(12);
  /* 008DFC */ move_w(D0, m68k_read16(A1 + 2 + glue_sext16(D3)));                                 glue_charge(14);
  /* 008E00 */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                           glue_charge(8);
  /* 008E04 */ move_w(D3, m68k_read16(A1 + glue_sext16(D3)));                                     glue_charge(14);
  {
    // The half width is (table byte + 56) / 2, rounded down, so it lies between 28 and 155. A byte
    // of 40 gives 48. D4 gets the negated value, $FFD0 for 48, which as an unsigned number is the
    // lower edge of the negative differences. D3 and D4 must stay unchanged up to the contact
    // test, including the separate one for moving objects.
    const SpriteSpan s = span_begin(5, 46);
    /* 008E08 */ glue_set<16>(D3, glue_lsr<16>(D3, 8));                                            span_step(s, 22);
    /* 008E0A */ glue_set<16>(D3, glue_add<16>(D3, 56));                                           span_step(s, 8);
    /* 008E0E */ glue_set<16>(D3, glue_lsr<16>(D3, 1));                                            span_step(s, 8);
    /* 008E10 */ move_w(D4, D3);                                                                    span_step(s, 4);
    /* 008E12 */ glue_set<16>(D4, glue_neg<16>(D4));                                               span_step(s, 4);
    span_end(s);
  }
  // The object's lateral place (attribute 138: 16 on the car's side).
  /* 008E14 */ glue_set<8>(D2, glue_nz<8>(m68k_read8(A0 + 3 + glue_sext16(D7))));                 glue_charge(14);
  /* 008E18 */ glue_ext_w(D2);                                                                      glue_charge(4);
  /* 008E1A */ glue_cmp<16>(D1, 138);                                                              glue_charge(8);
  /* 008E1E */ GLUE_BCC_LOCAL(CC_NE, l_lateral);
  {
    // For attribute 138 the lateral byte of the record is dropped and 16 * 16 = 256 is used, with
    // the sign of the car's own place. A car at -200 is tested against an object at -256, a
    // difference of -56. Such an object can therefore be met on either side of the road.
    const SpriteSpan s = span_begin(3, 26);
    /* 008E20 */ move_w(D2, 16);                                                                    span_step(s, 8);
    /* 008E24 */ move_w(D5, D2);                                                                    span_step(s, 4);
    /* 008E26 */ glue_set<16>(D2, glue_asl<16>(D2, 4));                                            span_step(s, 14);
    span_end(s);
  }
  /* 008E28 */ glue_nz<16>(m68k_read16(A4 + gram::pr_lateral));                                   glue_charge(12);
  /* 008E2C */ GLUE_BCC_LOCAL(CC_PL, l_touch_test);
  /* 008E2E */ glue_set<16>(D2, glue_neg<16>(D2));                                                 glue_charge(4);
  /* 008E30 */ GLUE_BRA_LOCAL(l_touch_test);
// The lateral byte is signed and counts in units of 16: $F0 is -16 and stands for place -256. D5
// keeps the unscaled byte, because for attributes 129 and 134 it is not a place but the number of
// an entry in track_object_table.
l_lateral: {
    const SpriteSpan s = span_begin(2, 18);
    /* 008E32 */ move_w(D5, D2);                                                                    span_step(s, 4);
    /* 008E34 */ glue_set<16>(D2, glue_asl<16>(D2, 4));                                            span_step(s, 14);
    span_end(s);
  }
  /* 008E36 */ glue_cmp<16>(D1, 134);                                                              glue_charge(8);
  /* 008E3A */ GLUE_BCC_LOCAL(CC_EQ, l_moving);
  /* 008E3E */ glue_cmp<16>(D1, 129);                                                              glue_charge(8);
  /* 008E42 */ GLUE_BCC_LOCAL(CC_EQ, l_moving);
  // Contact while -width <= object - car <= width - 1 (two unsigned compares).
l_touch_test:
  /* 008E46 */ glue_set<16>(D2, glue_sub<16>(D2, m68k_read16(A4 + gram::pr_lateral)));            glue_charge(12);
  /* 008E4A */ glue_cmp<16>(D2, D4);                                                               glue_charge(4);
  /* 008E4C */ GLUE_BCC_LOCAL(CC_CC, l_touch);
  /* 008E4E */ glue_cmp<16>(D2, D3);                                                               glue_charge(4);
  /* 008E50 */ GLUE_BCC_LOCAL(CC_CC, l_miss);
// With a half width of 48, differences from $FFD0 to $FFFF pass the first compare and 0 to 47 the
// second. D2 is loaded here with the speed factor for the usual effect, ahead of the choice by
// attribute, because the jump codes can still fall back to that effect. They must leave D2 and the
// sound code in D0 alone until then. A latch that is already set ends the step at once, so an
// effect that sets it acts once per contact.
l_touch:
  /* 008E54 */ move_w(D2, m68k_read16(A3VO(car_constants, 4)));                                    glue_charge(12);
  /* 008E58 */ glue_nz<16>(m68k_read16(A4 + gram::pr_object_contact));                             glue_charge(12);
  /* 008E5C */ GLUE_BCC_LOCAL(CC_NE, l_exit_set);
  /* 008E60 */ move_w(D3, D1);                                                                      glue_charge(4);
  /* 008E62 */ glue_cmp<16>(D3, 147);                                                              glue_charge(8);
  /* 008E66 */ GLUE_BCC_LOCAL(CC_EQ, l_object_147);
  /* 008E6A */ glue_cmp<16>(D3, 165);                                                              glue_charge(8);
  /* 008E6E */ GLUE_BCC_LOCAL(CC_EQ, l_object_165);
  /* 008E72 */ glue_cmp<16>(D3, 139);                                                              glue_charge(8);
  /* 008E76 */ GLUE_BCC_LOCAL(CC_EQ, l_object_139);
  /* 008E7A */ glue_cmp<16>(D3, 140);                                                              glue_charge(8);
  /* 008E7E */ GLUE_BCC_LOCAL(CC_EQ, l_object_140);
  /* 008E82 */ glue_cmp<16>(D3, 141);                                                              glue_charge(8);
  /* 008E86 */ GLUE_BCC_LOCAL(CC_EQ, l_object_141);
  /* 008E8A */ glue_cmp<16>(D3, 135);                                                              glue_charge(8);
  /* 008E8E */ GLUE_BCC_LOCAL(CC_EQ, l_object_135);
  /* 008E92 */ glue_cmp<16>(D3, 149);                                                              glue_charge(8);
  /* 008E96 */ GLUE_BCC_LOCAL(CC_EQ, l_object_149);
  /* 008E9A */ GLUE_BRA_LOCAL(l_usual);

  // Jumps (135 and 149): only on the ground, nearly straight, fast enough and
  // outside the timed sequences; else the usual effect.
l_object_135:
  /* 008EA6 */ glue_nz<16>(m68k_read16(A4 + gram::pr_status));                                    glue_charge(12);
  /* 008EAA */ GLUE_BCC_LOCAL(CC_NE, l_exit_clear);
  /* 008EAE */ move_w(D1, m68k_read16(A4 + gram::pr_height));                                      glue_charge(12);
  /* 008EB2 */ glue_cmp<16>(D1, 0x2000);                                                           glue_charge(8);
  /* 008EB6 */ GLUE_BCC_LOCAL(CC_CC, l_exit_clear);
  /* 008EBA */ glue_cmp<16>(m68k_read16(A4 + gram::pr_steer), 0xFFF1);                             glue_charge(16);
  /* 008EC0 */ GLUE_BCC_LOCAL(CC_MI, l_usual);
  /* 008EC4 */ glue_cmp<16>(m68k_read16(A4 + gram::pr_steer), 16);                                glue_charge(16);
  /* 008ECA */ GLUE_BCC_LOCAL(CC_PL, l_usual);
  /* 008ECE */ m68k_read16(A4 + gram::pr_steer); m68k_write16(A4 + gram::pr_steer, glue_clr());   glue_charge(16);
  /* 008ED2 */ move_w(D1, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 008ED6 */ glue_cmp<16>(D1, 0x0800);                                                           glue_charge(8);
  /* 008EDA */ GLUE_BCC_LOCAL(CC_MI, l_usual);
  /* 008EDE */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                              glue_charge(14);
  /* 008EE0 */ glue_set<16>(D1, glue_add<16>(D1, 0x0600));                                         glue_charge(8);
  /* 008EE4 */ move_w(D6, m68k_read16(A4 + gram::pr_sequence_a));                                  glue_charge(12);
  /* 008EE8 */ move_w(D6, D6 | m68k_read16(A4 + gram::pr_sequence_b));                             glue_charge(12);
  /* 008EEC */ GLUE_BCC_LOCAL(CC_NE, l_usual);
  /* 008EF0 */ m68k_write16(A4 + gram::pr_vertical_speed, glue_nz<16>(D1));                       glue_charge(12);
  /* 008EF4 */ move_w(D0, 2);                                                                       glue_charge(8);
  /* 008EF8 */ GLUE_JSR_L(008EF8, 025114);
  /* 008EFE */ m68k_write16(A4 + gram::pr_airborne, glue_nz<16>(1));                              glue_charge(16);
  /* 008F04 */ GLUE_BRA_LOCAL(l_exit_clear);
// The conditions equal those of 135: the steer value must lie from -15 to 15, the speed must be at
// least $0800 and both sequences must be 0. The steer is cleared before the speed is tested, so a
// car that is too slow loses it as well. The vertical speed is speed / 16 + $0600: $1200 gives
// $0720. What differs is the sound, 39 instead of 2, and the exit, which sets the latch here where
// 135 clears it.
l_object_149:
  /* 008F08 */ glue_nz<16>(m68k_read16(A4 + gram::pr_status));                                    glue_charge(12);
  /* 008F0C */ GLUE_BCC_LOCAL(CC_NE, l_exit_clear);
  /* 008F10 */ move_w(D1, m68k_read16(A4 + gram::pr_height));                                      glue_charge(12);
  /* 008F14 */ glue_cmp<16>(D1, 0x2000);                                                           glue_charge(8);
  /* 008F18 */ GLUE_BCC_LOCAL(CC_CC, l_exit_clear);
  /* 008F1C */ glue_cmp<16>(m68k_read16(A4 + gram::pr_steer), 0xFFF1);                             glue_charge(16);
  /* 008F22 */ GLUE_BCC_LOCAL(CC_MI, l_usual);
  /* 008F26 */ glue_cmp<16>(m68k_read16(A4 + gram::pr_steer), 16);                                glue_charge(16);
  /* 008F2C */ GLUE_BCC_LOCAL(CC_PL, l_usual);
  /* 008F30 */ m68k_read16(A4 + gram::pr_steer); m68k_write16(A4 + gram::pr_steer, glue_clr());   glue_charge(16);
  /* 008F34 */ move_w(D1, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 008F38 */ glue_cmp<16>(D1, 0x0800);                                                           glue_charge(8);
  /* 008F3C */ GLUE_BCC_LOCAL(CC_MI, l_usual);
  /* 008F40 */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                              glue_charge(14);
  /* 008F42 */ glue_set<16>(D1, glue_add<16>(D1, 0x0600));                                         glue_charge(8);
  /* 008F46 */ move_w(D6, m68k_read16(A4 + gram::pr_sequence_a));                                  glue_charge(12);
  /* 008F4A */ move_w(D6, D6 | m68k_read16(A4 + gram::pr_sequence_b));                             glue_charge(12);
  /* 008F4E */ GLUE_BCC_LOCAL(CC_NE, l_usual);
  /* 008F52 */ m68k_write16(A4 + gram::pr_vertical_speed, glue_nz<16>(D1));                       glue_charge(12);
  /* 008F56 */ move_w(D0, 39);                                                                      glue_charge(8);
  /* 008F5A */ GLUE_JSR_L(008F5A, 025114);
  /* 008F60 */ m68k_write16(A4 + gram::pr_airborne, glue_nz<16>(1));                              glue_charge(16);
  /* 008F66 */ GLUE_BRA_LOCAL(l_exit_set);

  // Pick-ups: 139 and 141 leave the track (their slot in both copies of the
  // record cleared) and start a message; 140 waits for +746 to run out.
l_object_139:
  /* 008F6A */ m68k_write16(A4 + gram::pr_sfx_request, glue_nz<16>(25));                          glue_charge(16);
  /* 008F70 */ m68k_read16(A0 + 2 + glue_sext16(D7)); m68k_write16(A0 + 2 + glue_sext16(D7), glue_clr()); glue_charge(18);
  /* 008F74 */ move_w(D0, m68k_read16(A3V(segment_count)));                                        glue_charge(12);
  /* 008F78 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                              glue_charge(14);
  /* 008F7A */ glue_set<16>(D0, glue_add<16>(D0, D7));                                             glue_charge(4);
  /* 008F7C */ m68k_read16(A0 + 2 + glue_sext16(D0)); m68k_write16(A0 + 2 + glue_sext16(D0), glue_clr()); glue_charge(18);
  /* 008F80 */ glue_cmp<8>(m68k_read8(A4 + gram::pr_uses_left), 8);                               glue_charge(16);
  /* 008F86 */ GLUE_BCC_LOCAL(CC_CC, l_return);
  /* 008F8A */ m68k_write8(A4 + gram::pr_uses_left, glue_add<8>(m68k_read8(A4 + gram::pr_uses_left), 1)); glue_charge(16);
  /* 008F8E */ move_w(D0, 9);                                                                       glue_charge(8);
  /* 008F92 */ glue_set<16>(D1, glue_clr());                                                        glue_charge(4);
  /* 008F94 */ GLUE_JSR_L(008F94, 0102DC);
// Object 139 returns here without a message when pr_uses_left is already 8 or more; by then its
// sound has been requested and its slot cleared, so it is used up all the same. Below 8 the count
// rises by one and message 9 starts. The latch is not written and is still 0, since a set latch
// never gets as far as the pick-ups.
l_return:
  /* 008F9A */ GLUE_RTS(0);
// This object keeps its slot, so the timer is what stops it from acting again: while
// pr_launch_timer is not 0 a touch does nothing at all. Otherwise the timer is set to 200 and
// message 10 starts.
l_object_140:
  /* 008F9C */ glue_nz<16>(m68k_read16(A4 + gram::pr_launch_timer));                              glue_charge(12);
  /* 008FA0 */ GLUE_BCC_LOCAL(CC_NE, l_return);
  /* 008FA4 */ m68k_write16(A4 + gram::pr_sfx_request, glue_nz<16>(25));                          glue_charge(16);
  /* 008FAA */ m68k_write16(A4 + gram::pr_launch_timer, glue_nz<16>(200));                        glue_charge(16);
  /* 008FB0 */ move_w(D0, 10);                                                                      glue_charge(8);
  /* 008FB4 */ glue_set<16>(D1, glue_clr());                                                        glue_charge(4);
  /* 008FB6 */ GLUE_JSR_L(008FB6, 0102DC);
  /* 008FBC */ GLUE_RTS(0);
// The word clear removes the attribute together with its lateral byte, so on the next step the
// slot reads 0 and leaves before the contact test. The second copy lies segment_count records
// further on: with a count of 100 and offset 100 it is at 100 * 16 + 100 = 1,700. Both must be
// cleared, or the object would still be found through the other copy. Unlike 139 there is no upper
// limit on the count.
l_object_141:
  /* 008FBE */ m68k_write16(A4 + gram::pr_sfx_request, glue_nz<16>(25));                          glue_charge(16);
  /* 008FC4 */ m68k_read16(A0 + 2 + glue_sext16(D7)); m68k_write16(A0 + 2 + glue_sext16(D7), glue_clr()); glue_charge(18);
  /* 008FC8 */ move_w(D0, m68k_read16(A3V(segment_count)));                                        glue_charge(12);
  /* 008FCC */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                              glue_charge(14);
  /* 008FCE */ glue_set<16>(D0, glue_add<16>(D0, D7));                                             glue_charge(4);
  /* 008FD0 */ m68k_read16(A0 + 2 + glue_sext16(D0)); m68k_write16(A0 + 2 + glue_sext16(D0), glue_clr()); glue_charge(18);
  /* 008FD4 */ m68k_write16(A4 + gram::pr_object_141_count, glue_add<16>(m68k_read16(A4 + gram::pr_object_141_count), 1)); glue_charge(16);
  /* 008FD8 */ move_w(D0, 11);                                                                      glue_charge(8);
  /* 008FDC */ glue_set<16>(D1, glue_clr());                                                        glue_charge(4);
  /* 008FDE */ GLUE_JSR_L(008FDE, 0102DC);
  /* 008FE4 */ GLUE_RTS(0);

  // 165: three quarters of the speed; with +16 set, sequence B by +194 when
  // the car events find the way clear.
l_object_165:
  /* 008FE6 */ glue_nz<16>(m68k_read16(A4 + gram::pr_status));                                    glue_charge(12);
  /* 008FEA */ GLUE_BCC_LOCAL(CC_NE, l_exit_clear);
  /* 008FEE */ move_w(D1, m68k_read16(A4 + gram::pr_height));                                      glue_charge(12);
  /* 008FF2 */ GLUE_BCC_LOCAL(CC_NE, l_exit_clear);
  /* 008FF6 */ glue_cmp<16>(m68k_read16(A4 + gram::pr_speed), 0x0800);                            glue_charge(16);
  /* 008FFC */ GLUE_BCC_LOCAL(CC_MI, l_exit_clear);
  /* 009000 */ move_w(D6, m68k_read16(A4 + gram::pr_sequence_a));                                  glue_charge(12);
  /* 009004 */ move_w(D6, D6 | m68k_read16(A4 + gram::pr_sequence_b));                             glue_charge(12);
  /* 009008 */ GLUE_BCC_LOCAL(CC_NE, l_exit_clear);
  /* 00900C */ glue_nz<16>(m68k_read16(A4 + gram::pr_steer));                                     glue_charge(12);
  /* 009010 */ GLUE_BCC_LOCAL(CC_NE, l_steering);
  /* 009012 */ move_w(D0, 36);                                                                      glue_charge(8);
  /* 009016 */ GLUE_JSR_L(009016, 025114);
  /* 00901C */ GLUE_BRA_LOCAL(l_slow);
// The number of cells follows pr_advance: 16 from $0C00, 32 from $1000 and 48 from $1200, so $1100
// gives 32. Below $0C00 no number is loaded, and D1.w was last set here by the height test, which
// only a height of 0 passes.
l_steering:
  /* 009020 */ move_w(D0, 2);                                                                       glue_charge(8);
  /* 009024 */ GLUE_JSR_L(009024, 025114);
  /* 00902A */ move_w(D0, m68k_read16(A4 + gram::pr_advance));                                     glue_charge(12);
  /* 00902E */ glue_cmp<16>(D0, 0x0C00);                                                           glue_charge(8);
  /* 009032 */ GLUE_BCC_LOCAL(CC_CS, l_events);
  /* 009036 */ move_w(D1, 16);                                                                      glue_charge(8);
  /* 00903A */ glue_cmp<16>(D0, 0x1000);                                                           glue_charge(8);
  /* 00903E */ GLUE_BCC_LOCAL(CC_CS, l_events);
  /* 009040 */ move_w(D1, 32);                                                                      glue_charge(8);
  /* 009044 */ glue_cmp<16>(D0, 0x1200);                                                           glue_charge(8);
  /* 009048 */ GLUE_BCC_LOCAL(CC_CS, l_events);
  /* 00904A */ move_w(D1, 48);                                                                      glue_charge(8);
// The look-ahead leaves D1 alone and, when it finds nothing, sets Z from it, so a cell count of 0
// counts as blocked too. It overwrites A0, D0 and D2 to D7, so the record offset is lost from here
// on. When the way is blocked, the step ends with neither a sequence nor a loss of speed; only the
// sound has been started.
l_events:
  /* 00904E */ GLUE_JSR_PC(00904E, 009336);
  /* 009052 */ GLUE_BCC_LOCAL(CC_EQ, l_exit_clear);
  /* 009056 */ move_w(D2, m68k_read16(A4 + gram::pr_steer));                                       glue_charge(12);
  /* 00905A */ GLUE_BCC_LOCAL(CC_PL, l_sequence);
  /* 00905C */ glue_set<16>(D1, glue_neg<16>(D1));                                                 glue_charge(4);
// The direction comes from the steer value, not from the lateral word as in the car events: 32
// cells with a steer of -5 are stored as -32. While the stored value is not 0, neither this object
// nor the jumps can act again, as they test both sequence words first.
l_sequence:
  /* 00905E */ m68k_write16(A4 + gram::pr_sequence_b, glue_nz<16>(D1));                           glue_charge(12);
  /* 009062 */ m68k_write8(A4 + gram::pr_sequence_divider, glue_nz<8>(1));                        glue_charge(16);
// The factor $C000 is 49,152 / 65,536, three quarters. The latch ends up cleared, so a car driving
// straight over the object is slowed again on each step that still touches it, until its speed is
// below $0800: $1000 goes to $0C00, $0900 and then $06C0, where the speed test above ends it.
l_slow:
  /* 009068 */ move_w(D1, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 00906C */ move_w(D0, D1);                                                                      glue_charge(4);
  /* 00906E */ D0 = glue_mulu(D0, 0xC000);                                                         glue_charge(kMuluImm);
  /* 009072 */ glue_swap(D0);                                                                       glue_charge(4);
  /* 009074 */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(D0));                              glue_charge(12);
  /* 009078 */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(D0));                                glue_charge(12);
  /* 00907C */ GLUE_BRA_LOCAL(l_exit_clear);

  // 147: slowed by factor 4 on every frame of contact (the latch stays 0).
l_object_147:
  /* 009080 */ glue_cmp<16>(D0, 42);                                                               glue_charge(8);
  /* 009084 */ GLUE_BCC_LOCAL(CC_LE, l_sound_147);
  /* 009088 */ move_w(D0, 7);                                                                       glue_charge(8);
// The factor word at +8 replaces the one loaded on contact. It is applied again on each step of
// contact, so even a mild factor adds up: $F000, for instance, would take $1000 to $0F00 and then
// to $0E10. No drift is stored, so the car is slowed without being pushed aside.
l_sound_147:
  /* 00908C */ GLUE_JSR_L(00908C, 025114);
  /* 009092 */ move_w(D2, m68k_read16(A3VO(car_constants, 8)));                                    glue_charge(12);
  /* 009096 */ move_w(D1, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 00909A */ D2 = glue_mulu(D2, D1);                                                             glue_charge(kMuluDn);
  /* 00909C */ glue_swap(D2);                                                                       glue_charge(4);
  /* 00909E */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(D2));                              glue_charge(12);
  /* 0090A2 */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(D2));                                glue_charge(12);
  /* 0090A6 */ GLUE_RTS(0);

  // The usual effect: the object's sound (codes above 42 become 7), the
  // speed by factor 2 and a push away from the middle of the road.
l_usual:
  /* 0090A8 */ glue_cmp<16>(D0, 42);                                                               glue_charge(8);
  /* 0090AC */ GLUE_BCC_LOCAL(CC_LE, l_sound);
  /* 0090B0 */ move_w(D0, 7);                                                                       glue_charge(8);
// The factor in D2 was loaded back at the contact test and is used only after this call, so the
// sound routine has to leave D2 as it is. D1 is read again from the record, as a failed jump may
// have left another value in it.
l_sound:
  /* 0090B4 */ GLUE_JSR_L(0090B4, 025114);
  /* 0090BA */ move_w(D1, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 0090BE */ D2 = glue_mulu(D2, D1);                                                             glue_charge(kMuluDn);
  /* 0090C0 */ glue_swap(D2);                                                                       glue_charge(4);
  /* 0090C2 */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(D2));                              glue_charge(12);
  /* 0090C6 */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(D2));                                glue_charge(12);
  {
    // As on the limit, the size comes from the speed before the slowing, but with 16 added instead
    // of 10: $1200 gives 18 + 16 = 34.
    const SpriteSpan s = span_begin(3, 34);
    /* 0090CA */ move_w(D0, D1);                                                                    span_step(s, 4);
    /* 0090CC */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                            span_step(s, 22);
    /* 0090CE */ glue_set<16>(D0, glue_add<16>(D0, 16));                                           span_step(s, 8);
    span_end(s);
  }
  /* 0090D2 */ move_w(D2, m68k_read16(A4 + gram::pr_lateral));                                    glue_charge(12);
  /* 0090D6 */ glue_nz<16>(D2);                                                                     glue_charge(4);
  /* 0090D8 */ GLUE_BCC_LOCAL(CC_MI, l_usual_push);
  /* 0090DA */ glue_set<16>(D0, glue_neg<16>(D0));                                                 glue_charge(4);
// The sign is again the opposite of the lateral word: at place 200 the drift is -34, at -200 it is
// 34. Control then falls through into the exit that sets the latch, so sound, slowing and push are
// not repeated until a later step clears it.
l_usual_push:
  /* 0090DC */ m68k_write16(A4 + gram::pr_drift, glue_nz<16>(D0));                                glue_charge(12);

  // The exits: latch set, latch cleared; outside the slot windows and a
  // missed contact share the BRA.
l_exit_set:
  /* 0090E0 */ m68k_write16(A4 + gram::pr_object_contact, glue_nz<16>(1));                        glue_charge(16);
  /* 0090E6 */ GLUE_RTS(0);
// Clearing the latch lets the next touch act in full. Besides steps without a contact, jump 135,
// object 165 and the refused cases of 149 end here, so these rely on their own conditions and not
// on the latch to keep from repeating.
l_exit_clear:
  /* 0090E8 */ m68k_read16(A4 + gram::pr_object_contact); m68k_write16(A4 + gram::pr_object_contact, glue_clr()); glue_charge(16);
  /* 0090EC */ GLUE_RTS(0);
// Between the windows pr_slot_word is cleared as well; a missed contact inside a window enters one
// line further down and leaves that word alone.
l_outside:
  /* 0090EE */ m68k_read16(A4 + gram::pr_slot_word); m68k_write16(A4 + gram::pr_slot_word, glue_clr()); glue_charge(16);
l_miss:
  /* 0090F2 */ GLUE_BRA_LOCAL(l_exit_clear);

  // Moving objects (129, 134): pushed 32..63 away from the car by a random
  // amount; 134 also moves its TrackObject and counts on counter slot 0.
l_moving:
  /* 0090F8 */ glue_cmp<16>(m68k_read16(A4 + gram::pr_height), 0x4000);                           glue_charge(16);
  /* 0090FE */ GLUE_BCC_LOCAL(CC_GT, l_exit_clear);
  /* 009102 */ move_w(D6, D0);                                                                      glue_charge(4);
  /* 009104 */ A1 = A3V(track_object_table);                                                       glue_charge(8);
  /* 009108 */ glue_set<16>(D5, glue_lsl<16>(D5, 4));                                              glue_charge(14);
  /* 00910A */ A1 += glue_sext16(D5);                                                               glue_charge(8);
  /* 00910C */ move_w(D5, m68k_read16(A4 + gram::pr_height));                                      glue_charge(12);
  {
    // The sound code was moved to D6 because D0 is needed for the random number, and A1 now points
    // to the 16-byte entry of the object. The limit is height / 32 + $0900: a height of $1000
    // gives $0980. The entry's word at +2 must not exceed it. With heights up to $4000 the limit
    // is at most $0B00, so an object that was just pushed, whose word is set to $0D00, cannot be
    // hit again until that word has come down.
    const SpriteSpan s = span_begin(2, 24);
    /* 009110 */ glue_set<16>(D5, glue_asr<16>(D5, 5));                                            span_step(s, 16);
    /* 009112 */ glue_set<16>(D5, glue_add<16>(D5, 0x0900));                                       span_step(s, 8);
    // The object's place now comes from the first word of its entry, divided by 8, and not from
    // the segment record: $0800 stands for place 256. The non-negative differences are tested
    // first here so that the two sides can part ways, while the bounds are the same as in the
    // ordinary contact test.
    span_end(s);
  }
  /* 009116 */ glue_cmp<16>(D5, m68k_read16(A1 + 2));                                             glue_charge(12);
  /* 00911A */ GLUE_BCC_LOCAL(CC_LT, l_exit_clear);
  /* 00911E */ move_w(D2, m68k_read16(A1));                                                        glue_charge(8);
  /* 009120 */ glue_set<16>(D2, glue_asr<16>(D2, 3));                                              glue_charge(12);
  /* 009122 */ glue_set<16>(D2, glue_sub<16>(D2, m68k_read16(A4 + gram::pr_lateral)));            glue_charge(12);
  /* 009126 */ glue_cmp<16>(D2, D3);                                                               glue_charge(4);
  /* 009128 */ GLUE_BCC_LOCAL(CC_CS, l_positive);
  /* 00912A */ glue_cmp<16>(D2, D4);                                                               glue_charge(4);
  /* 00912C */ GLUE_BCC_LOCAL(CC_CS, l_exit_clear);
  /* 00912E */ GLUE_JSR_W(00912E, 00445A);
  /* 009132 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1F));                                           glue_charge(8);
  /* 009136 */ glue_set<16>(D0, glue_add<16>(D0, 32));                                             glue_charge(8);
  /* 00913A */ glue_set<16>(D0, glue_neg<16>(D0));                                                 glue_charge(4);
  /* 00913C */ GLUE_BRA_LOCAL(l_factor);
// An object at or above the car's place is pushed by a positive amount, one below it by the
// negated amount. A random number whose low five bits are 5 gives 5 + 32 = 37 here and -37 on the
// other side. D1, D6 and A1 are used after the random routine, so it must keep them.
l_positive:
  /* 00913E */ GLUE_JSR_W(00913E, 00445A);
  /* 009142 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1F));                                           glue_charge(8);
  /* 009146 */ glue_set<16>(D0, glue_add<16>(D0, 32));                                             glue_charge(8);
// For 129 only the factor at +8 matters: its entry is not written and the random amount is
// dropped. For 134 the factor at +14 is taken, the amount is stored at +6 and also added to the
// first word at once. As that word counts in eighths, 37 moves the object by between 4 and 5
// places.
l_factor:
  /* 00914A */ move_w(D2, m68k_read16(A3VO(car_constants, 8)));                                    glue_charge(12);
  /* 00914E */ glue_cmp<16>(D1, 129);                                                              glue_charge(8);
  /* 009152 */ GLUE_BCC_LOCAL(CC_EQ, l_latched);
  /* 009154 */ move_w(D2, m68k_read16(A3VO(car_constants, 14)));                                   glue_charge(12);
  /* 009158 */ m68k_write16(A1 + 6, glue_nz<16>(D0));                                             glue_charge(12);
  /* 00915C */ m68k_write16(A1, glue_add<16>(m68k_read16(A1), D0));                               glue_charge(12);
  /* 00915E */ move_w(D1, 0x0700);                                                                  glue_charge(8);
  /* 009162 */ m68k_write16(A1 + 8, glue_nz<16>(D1));                                             glue_charge(12);
  /* 009166 */ m68k_write16(A1 + 2, glue_nz<16>(0x0D00));                                         glue_charge(16);
  /* 00916C */ move_w(D0, 1);                                                                       glue_charge(8);
  /* 009170 */ GLUE_JSR_PC(009170, 008BC8);
// The latch is tested only after the entry of a 134 has been changed, so a car already in contact
// with something still moves the object and counts it, but gets no new sound and loses no speed.
l_latched:
  /* 009174 */ glue_nz<16>(m68k_read16(A4 + gram::pr_object_contact));                             glue_charge(12);
  /* 009178 */ GLUE_BCC_LOCAL(CC_NE, l_exit_set);
  /* 00917C */ move_w(D0, D6);                                                                      glue_charge(4);
  /* 00917E */ glue_cmp<16>(D0, 42);                                                               glue_charge(8);
  /* 009182 */ GLUE_BCC_LOCAL(CC_LE, l_moving_sound);
  /* 009184 */ move_w(D0, 7);                                                                       glue_charge(8);
// D2 still has to hold the factor chosen above, through the counter routine and this sound call.
// No drift is stored and the latch is left at 0, so a 129 slows the car again on every step of
// contact, while a 134 is kept from doing so by the raised word at +2 of its entry.
l_moving_sound:
  /* 009188 */ GLUE_JSR_L(009188, 025114);
  /* 00918E */ move_w(D1, m68k_read16(A4 + gram::pr_speed));                                       glue_charge(12);
  /* 009192 */ D2 = glue_mulu(D2, D1);                                                             glue_charge(kMuluDn);
  /* 009194 */ glue_swap(D2);                                                                       glue_charge(4);
  /* 009196 */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(D2));                              glue_charge(12);
  /* 00919A */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(D2));                                glue_charge(12);
  /* 00919E */ GLUE_RTS(0);
}
