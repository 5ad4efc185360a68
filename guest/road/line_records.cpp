// The per-line table pass: the player's road_line_list (entry 0 the sentinel
// on the line below the view, entry N-1 the farthest point) becomes one
// 6-byte record per view line, from the farthest point's line down: the bend
// offset of the nearer of the two points around the line, a scale word
// interpolated between their words of the scale table, and a depth word (the
// farther point's index x 256, less the fill's depth step per line). A fill
// takes its per-line scale increment and depth step from two slope-table
// lookups and interpolates in 16.16 by exchanging the halves of D0. D7 is
// both the depth word and the iteration counter; the last iteration pairs the
// sentinel with the words just below the list and below the scale table, as
// the guest does.
#include "guest/guest_ops.h"
#include "guest/road/road.h"

void func_008402() {
  GLUE_ENTER();
  /* 008402 */ A4 = A3V(road_line_list);                                                 glue_charge(8);
  /* 008406 */ A1 = A3V(road_line_records2);                                             glue_charge(8);
  /* 00840A */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_line_count)));  glue_charge(12);
  /* 00840E */ D4 = glue_nz<32>(m68k_read32(A3VO(player2_record, gram::pr_view_position)));   glue_charge(16);
  /* 008412 */ GLUE_BRA(008424);
}

void func_008414() {
  GLUE_ENTER();
  /* 008414 */ A4 = A3V(road_line_list);                                                 glue_charge(8);
  /* 008418 */ A1 = A3V(road_line_records);                                              glue_charge(8);
  /* 00841C */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_line_count)));  glue_charge(12);
  /* 008420 */ D4 = glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_view_position)));   glue_charge(16);
  GLUE_FALL(008424);
}

void func_008424() {
  GLUE_ENTER();
  // Set-up: D7 = (N - 1) x 256, A0 past the scale word of index N - 1, A4
  // behind word +2 of entry N - 2, D1 = the farthest line, D0 its scale word,
  // A1 at the record of the farthest line.
  /* 008424 */ guest_move_d<16>(D7, D0);                                                 glue_charge(4);
  /* 008426 */ guest_move_d<16>(D6, D7);                                                 glue_charge(4);
  /* 008428 */ glue_set<16>(D6, glue_add<16>(D6, D6));                                   glue_charge(4);
  /* 00842A */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                    glue_charge(4);
  /* 00842C */ glue_set<16>(D7, glue_asl<16>(D7, 8));                                    glue_charge(22);
  /* 00842E */ A0 = m68k_read32(A3V(road_table_ptr));                                    glue_charge(16);
  /* 008432 */ A0 += glue_sext16(D6);                                                    glue_charge(8);
  /* 008434 */ glue_set<16>(D6, glue_add<16>(D6, D6));                                   glue_charge(4);
  /* 008436 */ glue_set<16>(D6, glue_add<16>(D6, D6));                                   glue_charge(4);
  /* 008438 */ A4 += glue_sext16(D6);                                                    glue_charge(8);
  /* 00843A */ A2 = m68k_read32(A3V(slope_table_ptr));                                   glue_charge(16);
  /* 00843E */ A4 -= 4;                                                                  glue_charge(8);
  /* 008440 */ A4 -= 2; guest_move_d<16>(D1, m68k_read16(A4));                           glue_charge(10);
  /* 008442 */ A4 -= 6;                                                                  glue_charge(8);
  /* 008444 */ A0 -= 2; guest_move_d<16>(D0, m68k_read16(A0));                           glue_charge(10);
  /* 008446 */ guest_move_d<16>(D3, D1);                                                 glue_charge(4);
  /* 008448 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                   glue_charge(4);
  /* 00844A */ glue_set<16>(D3, glue_add<16>(D3, D1));                                   glue_charge(4);
  /* 00844C */ glue_set<16>(D3, glue_add<16>(D3, D3));                                   glue_charge(4);
  /* 00844E */ A1 += glue_sext16(D3);                                                    glue_charge(8);
  /* 008450 */ D6 = glue_nz<32>(0xFFFFFFFF);                                             glue_charge(4);
  // One pair: the farther point (D1 line, D0 scale) and the next nearer entry.
pair:
  /* 008452 */ A4 -= 2; guest_move_d<16>(D5, m68k_read16(A4));                           glue_charge(10);
  /* 008454 */ A4 -= 2; guest_move_d<16>(D2, m68k_read16(A4));                           glue_charge(10);
  /* 008456 */ A4 -= 4;                                                                  glue_charge(8);
  /* 008458 */ A0 -= 2; guest_move_d<16>(D4, m68k_read16(A0));                           glue_charge(10);
  /* 00845A */ glue_cmp<16>(D1, D5);                                                     glue_charge(4);
  /* 00845C */ GLUE_BCC_LOCAL(CC_EQ, same);
  /* 00845E */ glue_set<16>(D1, glue_sub<16>(D1, D5));                                   glue_charge(4);
  /* 008460 */ glue_cmp<16>(D1, D6);                                                     glue_charge(4);
  /* 008462 */ GLUE_BCC_LOCAL(CC_EQ, one);
  /* 008464 */ GLUE_BCC_LOCAL(CC_MI, fill);
  // Back-step: the nearer point lies higher on the view; A1 goes back 6d
  // bytes to its line and nothing is written.
  /* 008466 */ glue_set<16>(D1, glue_add<16>(D1, D1));                                   glue_charge(4);
  /* 008468 */ A1 -= glue_sext16(D1);                                                    glue_charge(8);
  /* 00846A */ glue_set<16>(D1, glue_add<16>(D1, D1));                                   glue_charge(4);
  /* 00846C */ A1 -= glue_sext16(D1);                                                    glue_charge(8);
  /* 00846E */ guest_move_d<16>(D0, D4);                                                 glue_charge(4);
  /* 008470 */ guest_move_d<16>(D1, D5);                                                 glue_charge(4);
  /* 008472 */ GLUE_BRA_LOCAL(next);
  // Equal lines: nothing written, the nearer scale word passed on.
same:
  /* 008474 */ guest_move_d<16>(D0, D4);                                                 glue_charge(4);
  /* 008476 */ GLUE_BRA_LOCAL(next);
  // One line lower: one record.
one:
  /* 008478 */ m68k_write16(A1, glue_nz<16>(D2)); A1 += 2;                               glue_charge(8);
  /* 00847A */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                               glue_charge(8);
  /* 00847C */ m68k_write16(A1, glue_nz<16>(D7)); A1 += 2;                               glue_charge(8);
nearer:
  /* 00847E */ guest_move_d<16>(D0, D4);                                                 glue_charge(4);
  /* 008480 */ guest_move_d<16>(D1, D5);                                                 glue_charge(4);
next:
  /* 008482 */ glue_set<16>(D7, glue_sub<16>(D7, 0x0100));                               glue_charge(8);
  /* 008486 */ GLUE_BCC_LOCAL(CC_PL, pair);
  /* 008488 */ GLUE_RTS(0);
  // Fill of n = -d lines: the depth step from row 1 of the slope table, the
  // scale increment from row (scale difference >> 4), both indexed by n.
fill:
  /* 00848A */ glue_set<16>(D1, glue_neg<16>(D1));                                       glue_charge(4);
  /* 00848C */ glue_ext_l(D0);                                                           glue_charge(4);
  /* 00848E */ guest_move_d<16>(D3, D1);                                                 glue_charge(4);
  /* 008490 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                   glue_charge(4);
  /* 008492 */ glue_set<16>(D3, glue_add<16>(D3, D3));                                   glue_charge(4);
  /* 008494 */ D3 = glue_nz<32>(m68k_read32(A2 + 0x40 + glue_sext16(D3)));               glue_charge(18);
  /* 008498 */ D3 = glue_asl<32>(D3, 4);                                                 glue_charge(16);
  /* 00849A */ glue_swap(D3);                                                            glue_charge(4);
  /* 00849C */ m68k_write16(A3V(fill_depth_step), glue_nz<16>(D3));                      glue_charge(12);
  /* 0084A0 */ guest_move_d<16>(D3, D4);                                                 glue_charge(4);
  /* 0084A2 */ glue_set<16>(D3, glue_sub<16>(D3, D0));                                   glue_charge(4);
  /* 0084A4 */ glue_set<16>(D3, glue_nz<16>(D3 & 0xFFF0));                               glue_charge(8);
  /* 0084A8 */ glue_set<16>(D3, glue_add<16>(D3, D1));                                   glue_charge(4);
  /* 0084AA */ glue_set<16>(D3, glue_add<16>(D3, D3));                                   glue_charge(4);
  /* 0084AC */ glue_set<16>(D3, glue_add<16>(D3, D3));                                   glue_charge(4);
  /* 0084AE */ D3 = glue_nz<32>(m68k_read32(A2 + glue_sext16(D3)));                      glue_charge(18);
  /* 0084B2 */ glue_set<16>(D1, glue_sub<16>(D1, 2));                                    glue_charge(4);
line:
  /* 0084B4 */ glue_set<16>(D7, glue_sub<16>(D7, m68k_read16(A3V(fill_depth_step))));    glue_charge(12);
  /* 0084B8 */ m68k_write16(A1, glue_nz<16>(D2)); A1 += 2;                               glue_charge(8);
  /* 0084BA */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                               glue_charge(8);
  /* 0084BC */ m68k_write16(A1, glue_nz<16>(D7)); A1 += 2;                               glue_charge(8);
  /* 0084BE */ glue_swap(D0);                                                            glue_charge(4);
  /* 0084C0 */ D0 = glue_add<32>(D0, D3);                                                glue_charge(8);
  /* 0084C2 */ glue_swap(D0);                                                            glue_charge(4);
  /* 0084C4 */ GLUE_DBRA(1, line);
  /* 0084C8 */ glue_set<16>(D7, glue_sub<16>(D7, m68k_read16(A3V(fill_depth_step))));    glue_charge(12);
  /* 0084CC */ m68k_write16(A1, glue_nz<16>(D2)); A1 += 2;                               glue_charge(8);
  /* 0084CE */ m68k_write16(A1, glue_nz<16>(D0)); A1 += 2;                               glue_charge(8);
  /* 0084D0 */ m68k_write16(A1, glue_nz<16>(D7)); A1 += 2;                               glue_charge(8);
  /* 0084D2 */ glue_set<16>(D7, glue_nz<16>(D7 & 0xFF00));                               glue_charge(8);
  /* 0084D6 */ glue_set<16>(D7, glue_add<16>(D7, 0x0100));                               glue_charge(8);
  /* 0084DA */ GLUE_BRA_LOCAL(nearer);
}
