// The road and line-table update: each player's entry derives the band offset
// (PlayerRecord +132 divided by 8 toward zero, less band_offset_base) and the
// band's plane B scroll (+134 shifted right by TrackRecord +32, arithmetically
// or rounding toward zero by track_shift_mode, less band_scroll_base), loads
// the upper fill's registers, then runs the upper fill and the player's
// line-table pass. The shift by a register count is charged 14 whatever the
// count.
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

// Runs the player 2 pass entirely through registers. By the first call D0 holds the band offset,
// D7 the plane B scroll, D6 the top line, D2 the first view line, D3 the plane A value, A0 and A2
// the output positions and A1 the segment record. func_0085AA takes all of these as input, so
// nothing placed between the set-up and that call may disturb them.
void func_0084E6() {
  // The load also sets the flags the branch tests, so it must stay directly before it. Negating
  // around the logical shift rounds toward zero: -20 becomes 20, then 2, then -2, where an
  // arithmetic shift would give -3.
  GLUE_ENTER();
  /* 0084E6 */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_view_band)));            glue_charge(12);
  /* 0084EA */ GLUE_BCC_LOCAL(CC_PL, positive);
  /* 0084EC */ glue_set<16>(D0, glue_neg<16>(D0));                                         glue_charge(4);
  /* 0084EE */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                      glue_charge(12);
  /* 0084F0 */ glue_set<16>(D0, glue_neg<16>(D0));                                         glue_charge(4);
  /* 0084F2 */ GLUE_BRA_LOCAL(offset);
// Zero comes here too. With the sign bit clear, a logical shift is already a correct division by
// 8.
positive:
  /* 0084F4 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                      glue_charge(12);
// The sign of D0 picks the path in func_0085AA: 80 / 8 less a base of 26 gives -16, which leaves
// -16 + 64 = 48 band rows above the region's end. D6 is cleared first because the byte load
// replaces just its low eight bits, and the shift count must not pick up stale ones.
offset:
  /* 0084F6 */ glue_set<16>(D0, glue_sub<16>(D0, m68k_read16(A3V(band_offset_base))));    glue_charge(12);
  /* 0084FA */ glue_set<16>(D6, glue_nz<16>(0));                                           glue_charge(4);
  /* 0084FC */ A0 = m68k_read32(A3V(track_record_ptr));                                     glue_charge(16);
  /* 008500 */ guest_move_d<8>(D6, m68k_read8(A0 + 32));                                    glue_charge(12);
  /* 008504 */ guest_move_d<16>(D7, m68k_read16(A3VO(player2_record, gram::pr_view_band_scroll)));     glue_charge(12);
  /* 008508 */ glue_nz<8>(m68k_read8(A3V(track_shift_mode)));                               glue_charge(12);
  /* 00850C */ GLUE_BCC_LOCAL(CC_NE, arithmetic);
  /* 00850E */ glue_nz<16>(D7);                                                            glue_charge(4);
  /* 008510 */ GLUE_BCC_LOCAL(CC_MI, negative);
  /* 008512 */ glue_set<16>(D7, glue_lsr<16>(D7, D6));                                     glue_charge(14);
  /* 008514 */ GLUE_BRA_LOCAL(scroll);
// Shifting a negative word logically without the negation would bring zeros into the sign bit and
// turn it into a large positive scroll.
negative:
  /* 008516 */ glue_set<16>(D7, glue_neg<16>(D7));                                         glue_charge(4);
  /* 008518 */ glue_set<16>(D7, glue_lsr<16>(D7, D6));                                     glue_charge(14);
  /* 00851A */ glue_set<16>(D7, glue_neg<16>(D7));                                         glue_charge(4);
  /* 00851C */ GLUE_BRA_LOCAL(scroll);
// A nonzero track_shift_mode rounds down instead: -5 shifted by 1 gives -3 here but -2 on the
// negating path.
arithmetic:
  /* 00851E */ glue_set<16>(D7, glue_asr<16>(D7, D6));                                     glue_charge(14);
// A0 is reused here, so the shift count has to be read from the track record before this point.
scroll:
  /* 008520 */ glue_set<16>(D7, glue_sub<16>(D7, m68k_read16(A3V(band_scroll_base))));    glue_charge(12);
  /* 008524 */ A1 = m68k_read32(A3VO(player2_record, gram::pr_segment_ptr));                           glue_charge(16);
  /* 008528 */ A0 = m68k_read32(A3V(scanline_table_ptr));                                   glue_charge(16);
  road_register_run(5, 32, [](auto charge) {
    /* 00852C */ A0 += 0x370;                                                                charge(8);
    /* 008530 */ A2 = A3VO(view_line_buffers, 4 * 111 + 2);                                     charge(8);
    /* 008534 */ D2 = glue_nz<32>(0x6F);                                                    charge(4);
    /* 008536 */ guest_move_d<16>(D3, 0x70);                                                charge(8);
    /* 00853A */ glue_set<16>(D3, glue_sub<16>(D3, D2));                                    charge(4);
  });
  /* 00853C */ guest_move_d<16>(D6, m68k_read16(A3VO(player2_record, gram::pr_top_line)));             glue_charge(12);
  /* 008540 */ GLUE_BSR_S(008540, 0085AA);
  /* 008542 */ GLUE_BSR_W(008542, 008726);
  /* 008546 */ GLUE_RTS(0);
}

void func_008548() {
  // Values from -7 to 7 all give 0 before the base is subtracted.
  GLUE_ENTER();
  /* 008548 */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_view_band)));            glue_charge(12);
  /* 00854C */ GLUE_BCC_LOCAL(CC_PL, positive);
  /* 00854E */ glue_set<16>(D0, glue_neg<16>(D0));                                         glue_charge(4);
  /* 008550 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                      glue_charge(12);
  /* 008552 */ glue_set<16>(D0, glue_neg<16>(D0));                                         glue_charge(4);
  /* 008554 */ GLUE_BRA_LOCAL(offset);
positive:
  /* 008556 */ glue_set<16>(D0, glue_lsr<16>(D0, 3));                                      glue_charge(12);
// A0 points at the track record just long enough to fetch the shift count.
offset:
  /* 008558 */ glue_set<16>(D0, glue_sub<16>(D0, m68k_read16(A3V(band_offset_base))));    glue_charge(12);
  /* 00855C */ glue_set<16>(D6, glue_nz<16>(0));                                           glue_charge(4);
  /* 00855E */ A0 = m68k_read32(A3V(track_record_ptr));                                     glue_charge(16);
  /* 008562 */ guest_move_d<8>(D6, m68k_read8(A0 + 32));                                    glue_charge(12);
  /* 008566 */ guest_move_d<16>(D7, m68k_read16(A3VO(player1_record, gram::pr_view_band_scroll)));     glue_charge(12);
  /* 00856A */ glue_nz<8>(m68k_read8(A3V(track_shift_mode)));                               glue_charge(12);
  /* 00856E */ GLUE_BCC_LOCAL(CC_NE, arithmetic);
  /* 008570 */ glue_nz<16>(D7);                                                            glue_charge(4);
  /* 008572 */ GLUE_BCC_LOCAL(CC_MI, negative);
  /* 008574 */ glue_set<16>(D7, glue_lsr<16>(D7, D6));                                     glue_charge(14);
  /* 008576 */ GLUE_BRA_LOCAL(scroll);
// D7 was tested again before this branch because testing track_shift_mode had replaced its flags.
negative:
  /* 008578 */ glue_set<16>(D7, glue_neg<16>(D7));                                         glue_charge(4);
  /* 00857A */ glue_set<16>(D7, glue_lsr<16>(D7, D6));                                     glue_charge(14);
  /* 00857C */ glue_set<16>(D7, glue_neg<16>(D7));                                         glue_charge(4);
  /* 00857E */ GLUE_BRA_LOCAL(scroll);
arithmetic:
  /* 008580 */ glue_set<16>(D7, glue_asr<16>(D7, D6));                                     glue_charge(14);
// func_0085AA writes D7 on band lines, while fill lines get the fixed word 0x0100. D6 can take the
// top line below because the shift count is no longer needed.
scroll:
  /* 008582 */ glue_set<16>(D7, glue_sub<16>(D7, m68k_read16(A3V(band_scroll_base))));    glue_charge(12);
  /* 008586 */ A1 = m68k_read32(A3VO(player1_record, gram::pr_segment_ptr));                           glue_charge(16);
  /* 00858A */ A0 = m68k_read32(A3V(scanline_table_ptr));                                   glue_charge(16);
  road_register_run(5, 32, [](auto charge) {
    /* 00858E */ A0 += 0x38;                                                                charge(8);
    /* 008592 */ A2 = A3VO(view_line_buffers, 4 * 8 + 2);                                     charge(8);
    /* 008596 */ D2 = glue_nz<32>(8);                                                    charge(4);
    /* 008598 */ guest_move_d<16>(D3, 0x70);                                                charge(8);
    /* 00859C */ glue_set<16>(D3, glue_sub<16>(D3, D2));                                    charge(4);
  });
  /* 00859E */ guest_move_d<16>(D6, m68k_read16(A3VO(player1_record, gram::pr_top_line)));             glue_charge(12);
  /* 0085A2 */ GLUE_BSR_S(0085A2, 0085AA);
  /* 0085A4 */ GLUE_BSR_W(0085A4, 008708);
  /* 0085A8 */ GLUE_RTS(0);
}
