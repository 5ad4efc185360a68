// The line-table pass into the line buffer: for each view line from the
// road's top line F to the last line of the view, the line's record gives
// its horizontal offset (the bend offset plus twice the player's lateral
// copy, times the scale word, bits 13-28 of the product), stored back into
// word 0; both horizontal-scroll words of the line get offset + $80, and
// plane B's vertical-scroll word of the line's ScanlineTable entry gets the
// row-table row of the scale word less the screen line. An offset of $160 or
// more in size scrolls $160 and shows plane B row 0. Register runs are
// charged at once when the budget takes them, else instruction by
// instruction.
#include "guest/guest_ops.h"
#include "guest/road/register_run.h"
#include "guest/road/road.h"

void func_008708() {
  GLUE_ENTER();
  /* 008708 */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_top_line)));   glue_charge(12);
  road_register_run(2, 8, [](auto charge) {
    /* 00870C */ guest_move_d<16>(D2, D0);                                                  charge(4);
    /* 00870E */ glue_set<16>(D2, glue_add<16>(D2, 8));                                     charge(4);
  });
  /* 008710 */ guest_move_d<16>(D4, m68k_read16(A3VO(player1_record, gram::pr_view_lateral)));  glue_charge(12);
  /* 008714 */ A0 = m68k_read32(A3V(scanline_table_ptr));                                   glue_charge(16);
  road_register_run(3, 24, [](auto charge) {
    /* 008718 */ A0 += 0x3A;                                                                charge(8);
    /* 00871C */ A1 = A3VO(view_line_buffers, 4 * 8);                                       charge(8);
    /* 008720 */ A4 = A3V(road_line_records);                                               charge(8);
  });
  /* 008724 */ GLUE_BRA(008744);
}

void func_008726() {
  GLUE_ENTER();
  /* 008726 */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_top_line)));   glue_charge(12);
  road_register_run(2, 12, [](auto charge) {
    /* 00872A */ guest_move_d<16>(D2, D0);                                                  charge(4);
    /* 00872C */ glue_set<16>(D2, glue_add<16>(D2, 0x6F));                                  charge(8);
  });
  /* 008730 */ guest_move_d<16>(D4, m68k_read16(A3VO(player2_record, gram::pr_view_lateral)));  glue_charge(12);
  /* 008734 */ A0 = m68k_read32(A3V(scanline_table_ptr));                                   glue_charge(16);
  /* 008738 */ A0 += 0x372;                                                                 glue_charge(8);
  /* 00873C */ A1 = A3VO(view_line_buffers, 4 * 111);                                       glue_charge(8);
  /* 008740 */ A4 = A3V(road_line_records2);                                                glue_charge(8);
  GLUE_FALL(008744);
}

void func_008744() {
  GLUE_ENTER();
  // Set-up: the row table, the line count less one in D7, A4 at the record of
  // line F, road_first_row from it, D4 doubled, A1 and A0 at line F.
  /* 008744 */ A2 = m68k_read32(A3V(road_row_table_ptr));                                   glue_charge(16);
  /* 008748 */ guest_move_d<16>(D7, m68k_read16(A3V(view_height)));                         glue_charge(12);
  road_register_run(7, 40, [](auto charge) {
    /* 00874C */ glue_set<16>(D7, glue_sub<16>(D7, D0));                                    charge(4);
    /* 00874E */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                     charge(4);
    /* 008750 */ guest_move_d<16>(D1, D0);                                                  charge(4);
    /* 008752 */ glue_set<16>(D1, glue_add<16>(D1, D1));                                    charge(4);
    /* 008754 */ A4 += glue_sext16(D1);                                                     charge(8);
    /* 008756 */ A4 += glue_sext16(D1);                                                     charge(8);
    /* 008758 */ A4 += glue_sext16(D1);                                                     charge(8);
  });
  /* 00875A */ guest_move_d<16>(D1, m68k_read16(A4 + 2));                                   glue_charge(12);
  /* 00875E */ glue_set<16>(D1, glue_lsr<16>(D1, 4));                                       glue_charge(14);
  /* 008760 */ m68k_write16(A3V(road_first_row), glue_nz<16>(D1));                          glue_charge(12);
  /* 008764 */ glue_set<16>(D4, glue_asl<16>(D4, 1));                                       glue_charge(8);
  road_register_run(6, 32, [](auto charge) {
    /* 008766 */ guest_move_d<16>(D1, D0);                                                  charge(4);
    /* 008768 */ glue_set<16>(D1, glue_add<16>(D1, D1));                                    charge(4);
    /* 00876A */ glue_set<16>(D1, glue_add<16>(D1, D1));                                    charge(4);
    /* 00876C */ A1 += glue_sext16(D1);                                                     charge(8);
    /* 00876E */ glue_set<16>(D1, glue_add<16>(D1, D1));                                    charge(4);
    /* 008770 */ A0 += glue_sext16(D1);                                                     charge(8);
  });
  // F = view_height (no road step recorded) leaves no line to write: the
  // count of 0 would run the DBF loop 65,536 times over the tables, so the
  // pass goes straight to its exit.
  if ((D7 & 0xFFFF) == 0xFFFF) goto done;
  // One line per pass, view_height - F of them.
line:
  /* 008772 */ guest_move_d<16>(D0, m68k_read16(A4)); A4 += 2;                              glue_charge(8);
  /* 008774 */ guest_move_d<16>(D1, m68k_read16(A4)); A4 += 2;                              glue_charge(8);
  /* 008776 */ A4 += 2;                                                                     glue_charge(8);
  /* 008778 */ m68k_write16(A4 - 4, glue_nz<16>(D1));                                       glue_charge(12);
  /* 00877C */ guest_move_d<16>(D5, D1);                                                    glue_charge(4);
  /* 00877E */ glue_set<16>(D5, glue_lsr<16>(D5, 4));                                       glue_charge(14);
  /* 008780 */ glue_set<16>(D5, glue_add<16>(D5, D5));                                      glue_charge(4);
  /* 008782 */ guest_move_d<16>(D5, m68k_read16(A2 + glue_sext16(D5)));                     glue_charge(14);
  road_register_run(2, 8, [](auto charge) {
    /* 008786 */ glue_set<16>(D0, glue_add<16>(D0, D4));                                    charge(4);
    /* 008788 */ glue_set<16>(D0, glue_neg<16>(D0));                                       charge(4);
  });
  /* 00878A */ D1 = glue_muls(D1, D0);                                                      glue_charge(54);
  /* 00878C */ D1 = glue_asl<32>(D1, 3);                                                    glue_charge(14);
  road_register_run(2, 8, [](auto charge) {
    /* 00878E */ glue_swap(D1);                                                             charge(4);
    /* 008790 */ glue_nz<16>(D1);                                                           charge(4);
  });
  /* 008792 */ GLUE_BCC_LOCAL(CC_MI, negative);
  /* 008794 */ glue_cmp<16>(D1, 0x160);                                                     glue_charge(8);
  /* 008798 */ GLUE_BCC_LOCAL(CC_LT, in_range);
  /* 00879A */ m68k_write16(A4 - 6, glue_nz<16>(D1));                                       glue_charge(12);
  road_register_run(3, 24, [](auto charge) {
    /* 00879E */ glue_set<16>(D1, glue_add<16>(D1, 0x80));                                 charge(8);
    /* 0087A2 */ guest_move_d<16>(D1, 0x160);                                               charge(8);
    /* 0087A6 */ guest_move_d<16>(D5, 0);                                                   charge(8);
  });
  /* 0087AA */ GLUE_BRA_LOCAL(scroll);
negative:
  road_register_run(2, 12, [](auto charge) {
    /* 0087AC */ glue_set<16>(D1, glue_neg<16>(D1));                                       charge(4);
    /* 0087AE */ glue_cmp<16>(D1, 0x160);                                                   charge(8);
  });
  /* 0087B2 */ GLUE_BCC_LOCAL(CC_GE, out_negative);
  /* 0087B4 */ glue_set<16>(D1, glue_neg<16>(D1));                                         glue_charge(4);
in_range:
  /* 0087B6 */ m68k_write16(A4 - 6, glue_nz<16>(D1));                                       glue_charge(12);
  /* 0087BA */ glue_set<16>(D1, glue_add<16>(D1, 0x80));                                    glue_charge(8);
scroll:
  /* 0087BE */ m68k_write16(A1, glue_nz<16>(D1)); A1 += 2;                                  glue_charge(8);
  /* 0087C0 */ m68k_write16(A1, glue_nz<16>(D1)); A1 += 2;                                  glue_charge(8);
  /* 0087C2 */ glue_set<16>(D5, glue_sub<16>(D5, D2));                                      glue_charge(4);
  /* 0087C4 */ m68k_write16(A0, glue_nz<16>(D5));                                           glue_charge(8);
  road_register_run(2, 12, [](auto charge) {
    /* 0087C6 */ A0 += 8;                                                                   charge(8);
    /* 0087C8 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     charge(4);
  });
  /* 0087CA */ GLUE_DBRA(7, line);
done:
  /* 0087CE */ guest_move_d<16>(D2, 0x00FF);                                                glue_charge(8);
  /* 0087D2 */ GLUE_RTS(0);
out_negative:
  road_register_run(2, 12, [](auto charge) {
    /* 0087D4 */ glue_set<16>(D1, glue_add<16>(D1, 0x80));                                 charge(8);
    /* 0087D8 */ glue_set<16>(D1, glue_neg<16>(D1));                                       charge(4);
  });
  /* 0087DA */ m68k_write16(A4 - 6, glue_nz<16>(D1));                                       glue_charge(12);
  road_register_run(2, 16, [](auto charge) {
    /* 0087DE */ guest_move_d<16>(D1, 0x160);                                               charge(8);
    /* 0087E2 */ guest_move_d<16>(D5, 0);                                                   charge(8);
  });
  /* 0087E6 */ GLUE_BRA_LOCAL(scroll);
}
