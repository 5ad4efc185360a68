// The standings computations: the finishing times of the first ten places,
// this race's finishing positions of the computer drivers (drawn near a
// target from one of three position tables, the whole draw repeated while
// a driver would pass its points cap), the points and the standings.
#include "guest/boot/boot.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/guest_ops.h"

using namespace standings_rom;

// finish_times 0-9: a recorded time doubled plus a random bit; an empty
// place (or $8000, which doubles to 0) invented above the last recorded time
// by the leading unfinished car's distance x 40 / 65,536 plus random gaps
// weighted 1, 2, 2, 3 ... 6 that add up from place to place.
void func_0040C4() {
  GLUE_ENTER();
  /* 0040C4 */ D0 = glue_nz<32>(m68k_read32(A3V(race_length)));                          glue_charge(16);
  /* 0040C8 */ A0 = A3V(car_table);                                                       glue_charge(8);
  /* 0040CC */ D4 = glue_nz<32>(0);                                                       glue_charge(4);
  /* 0040CE */ guest_move_d<16>(D7, 19);                                                  glue_charge(8);
l_car:
  /* 0040D2 */ D2 = glue_nz<32>(m68k_read32(A0));                                         glue_charge(12);
  /* 0040D4 */ D2 = glue_sub<32>(D2, D0);                                                 glue_charge(8);
  /* 0040D6 */ GLUE_BCC_LOCAL(CC_PL, l_next_car);
  /* 0040D8 */ D2 = glue_neg<32>(D2);                                                     glue_charge(6);
  /* 0040DA */ glue_nz<32>(D4);                                                           glue_charge(4);
  /* 0040DC */ GLUE_BCC_LOCAL(CC_EQ, l_nearer);
  /* 0040DE */ D1 = glue_nz<32>(D2);                                                      glue_charge(4);
  /* 0040E0 */ D1 = glue_sub<32>(D1, D4);                                                 glue_charge(8);
  /* 0040E2 */ GLUE_BCC_LOCAL(CC_PL, l_next_car);
l_nearer:
  /* 0040E4 */ D4 = glue_nz<32>(D2);                                                      glue_charge(4);
l_next_car:
  /* 0040E6 */ A0 += 12;                                                                  glue_charge(8);
  /* 0040EA */ GLUE_DBRA(7, l_car);
  /* 0040EE */ D4 = glue_lsl<32>(D4, 3);                                                  glue_charge(14);
  /* 0040F0 */ D1 = glue_nz<32>(D4);                                                      glue_charge(4);
  /* 0040F2 */ D1 = glue_lsl<32>(D1, 2);                                                  glue_charge(12);
  /* 0040F4 */ D4 = glue_add<32>(D4, D1);                                                 glue_charge(8);
  /* 0040F6 */ glue_swap(D4);                                                             glue_charge(4);
  /* 0040F8 */ D5 = glue_nz<32>(0);                                                       glue_charge(4);
  /* 0040FA */ guest_move_d<16>(D3, 3);                                                   glue_charge(8);
  /* 0040FE */ D6 = glue_nz<32>(9);                                                       glue_charge(4);
  /* 004100 */ A1 = A3V(finish_times);                                                    glue_charge(8);
l_place:
  /* 004104 */ GLUE_JSR_L(004104, 004430);
  /* 00410A */ guest_move_d<16>(D2, D0);                                                  glue_charge(4);
  /* 00410C */ glue_set<16>(D2, glue_nz<16>(D2 & 1));                                     glue_charge(8);
  /* 004110 */ guest_move_d<16>(D1, m68k_read16(A1));                                     glue_charge(8);
  /* 004112 */ glue_set<16>(D1, glue_add<16>(D1, D1));                                    glue_charge(4);
  /* 004114 */ GLUE_BCC_LOCAL(CC_NE, l_recorded);
  /* 004116 */ GLUE_JSR_L(004116, 004430);
  /* 00411C */ glue_set<16>(D0, glue_nz<16>(D0 & 0xFF));                                  glue_charge(8);
  /* 004120 */ GLUE_BCC_LOCAL(CC_NE, l_gap);
  /* 004122 */ D0 = glue_nz<32>(1);                                                       glue_charge(4);
l_gap:
  /* 004124 */ guest_move_d<16>(D1, D3);                                                  glue_charge(4);
  /* 004126 */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                     glue_charge(8);
  /* 004128 */ { const uint32_t mc = mulu_cycles(D1); D0 = glue_mulu(D0, D1);             glue_charge(mc); }
  /* 00412A */ glue_set<16>(D4, glue_add<16>(D4, D0));                                    glue_charge(4);
  /* 00412C */ guest_move_d<16>(D1, D4);                                                  glue_charge(4);
  /* 00412E */ glue_set<16>(D1, glue_add<16>(D1, D5));                                    glue_charge(4);
  /* 004130 */ glue_set<16>(D1, glue_add<16>(D1, D2));                                    glue_charge(4);
  /* 004132 */ GLUE_BRA_LOCAL(l_store);
l_recorded:
  /* 004134 */ glue_set<16>(D1, glue_add<16>(D1, D2));                                    glue_charge(4);
  /* 004136 */ guest_move_d<16>(D5, D1);                                                  glue_charge(4);
l_store:
  /* 004138 */ m68k_write16(A1, glue_nz<16>(D1)); A1 += 2;                                glue_charge(8);
  /* 00413A */ glue_set<16>(D3, glue_add<16>(D3, 1));                                     glue_charge(4);
  /* 00413C */ GLUE_DBRA(6, l_place);
  /* 004140 */ GLUE_RTS(0);
}

// race_result (A0, 20 bytes): the players' positions, then each open entry
// drawn at random and placed at the first free position at or below its
// target, else the first free one above it. A position that lifts the
// entry's total above its cap discards the whole draw (no bound: the caps
// decide when it ends). Ends in the points pass.
void func_0041EA() {
  GLUE_ENTER();
l_restart:
  /* 0041EA */ A1 = A0;                                                                   glue_charge(4);
  /* 0041EC */ guest_move_d<16>(D7, 19);                                                  glue_charge(8);
l_clear:
  /* 0041F0 */ m68k_read8(A1); m68k_write8(A1, glue_clr()); A1 += 1;                      glue_charge(12);
  /* 0041F2 */ GLUE_DBRA(7, l_clear);
  /* 0041F6 */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_race_position))); glue_charge(12);
  /* 0041FA */ m68k_write8(A0 + 19, glue_nz<8>(D0));                                      glue_charge(12);
  /* 0041FE */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                            glue_charge(12);
  /* 004202 */ GLUE_BCC_LOCAL(CC_EQ, l_open);
  /* 004204 */ guest_move_d<16>(D0, m68k_read16(A3VO(player2_record, gram::pr_race_position))); glue_charge(12);
  /* 004208 */ m68k_write8(A0 + 18, glue_nz<8>(D0));                                      glue_charge(12);
l_open:
  /* 00420C */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
  /* 00420E */ A1 = A0;                                                                   glue_charge(4);
  /* 004210 */ guest_move_d<16>(D7, 20);                                                  glue_charge(8);
  /* 004214 */ GLUE_BSR_W(004214, 004352);
  /* 004218 */ GLUE_BCC(CC_NE, 0042D4);
l_draw:
  /* 00421C */ GLUE_BSR_W(00421C, 004368);
  /* 004220 */ guest_move_d<16>(D1, D0);                                                  glue_charge(4);
  /* 004222 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                     glue_charge(4);
  /* 004224 */ glue_nz<8>(m68k_read8(A0 + glue_sext16(D1)));                              glue_charge(14);
  /* 004228 */ GLUE_BCC_LOCAL(CC_NE, l_draw);
  /* 00422A */ guest_move_d<16>(D2, D1);                                                  glue_charge(4);
  /* 00422C */ { const uint32_t mc = mulu_cycles(6) + 4; D2 = glue_mulu(D2, 6);           glue_charge(mc); }
  /* 004230 */ glue_set<16>(D3, glue_clr());                                              glue_charge(4);
  /* 004232 */ A1 = A3V(standings_table);                                                 glue_charge(8);
  /* 004236 */ guest_move_d<8>(D3, m68k_read8(A1 + glue_sext16(D2) + StandingsEntry::table_index));  glue_charge(14);
  // The target table: $0043FA unless bits 6-7 are set, then $0043DA when
  // bits 0-1 are clear, else $0043BA.
  /* 00423A */ GLUE_BSR_W(00423A, 004484);
  /* 00423E */ A1 = position_table_c;                                                     glue_charge(12);
  /* 004244 */ guest_move_d<16>(D2, D0);                                                  glue_charge(4);
  /* 004246 */ glue_set<16>(D2, glue_nz<16>(D2 & 0xC0));                                  glue_charge(8);
  /* 00424A */ GLUE_BCC_LOCAL(CC_EQ, l_target);
  /* 00424C */ A1 = position_table_a;                                                     glue_charge(12);
  /* 004252 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                     glue_charge(8);
  /* 004256 */ GLUE_BCC_LOCAL(CC_NE, l_target);
  /* 004258 */ A1 = position_table_b;                                                     glue_charge(12);
l_target:
  /* 00425E */ glue_set<16>(D2, glue_clr());                                              glue_charge(4);
  /* 004260 */ guest_move_d<8>(D2, m68k_read8(A1 + glue_sext16(D3)));                     glue_charge(14);
  /* 004264 */ guest_move_d<16>(D3, D2);                                                  glue_charge(4);
  // Downward from the target; the search's flags kept across the decrement.
l_down:
  /* 004266 */ guest_move_d<16>(D0, D2);                                                  glue_charge(4);
  /* 004268 */ A1 = A0;                                                                   glue_charge(4);
  /* 00426A */ guest_move_d<16>(D7, 20);                                                  glue_charge(8);
  /* 00426E */ GLUE_BSR_W(00426E, 004352);
  /* 004272 */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  /* 004274 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                                     glue_charge(4);
  /* 004276 */ GLUE_BCC_LOCAL(CC_EQ, l_lowest);
  /* 004278 */ g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  /* 00427A */ GLUE_BCC_LOCAL(CC_EQ, l_down);
l_take:
  /* 00427C */ m68k_write8(A0 + glue_sext16(D1), glue_nz<8>(D0));                         glue_charge(14);
  /* 004280 */ GLUE_BSR_W(004280, 0042A6);
  /* 004284 */ GLUE_BCC_LOCAL(CC_CS, l_restart);
  /* 004288 */ GLUE_BRA_LOCAL(l_open);
l_lowest:
  /* 00428A */ g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  /* 00428C */ GLUE_BCC_LOCAL(CC_NE, l_take);
  // Upward from the target itself.
  /* 00428E */ guest_move_d<16>(D2, D3);                                                  glue_charge(4);
l_up:
  /* 004290 */ guest_move_d<16>(D0, D2);                                                  glue_charge(4);
  /* 004292 */ A1 = A0;                                                                   glue_charge(4);
  /* 004294 */ guest_move_d<16>(D7, 20);                                                  glue_charge(8);
  /* 004298 */ GLUE_BSR_W(004298, 004352);
  /* 00429C */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  /* 00429E */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     glue_charge(4);
  /* 0042A0 */ g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  /* 0042A2 */ GLUE_BCC_LOCAL(CC_EQ, l_up);
  /* 0042A4 */ GLUE_BRA_LOCAL(l_take);
}

// Carry set when entry D1.w's points plus the points of position D0.w
// (16-bit sum) exceed its cap; D0.w = the cap, D4.w = the sum.
void func_0042A6() {
  GLUE_ENTER();
  /* 0042A6 */ guest_move_d<16>(D4, D1);                                                  glue_charge(4);
  /* 0042A8 */ { const uint32_t mc = mulu_cycles(6) + 4; D4 = glue_mulu(D4, 6);           glue_charge(mc); }
  /* 0042AC */ A1 = A3V(standings_table);                                                 glue_charge(8);
  /* 0042B0 */ guest_move_d<16>(D4, m68k_read16(A1 + glue_sext16(D4) + StandingsEntry::points));  glue_charge(14);
  /* 0042B4 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     glue_charge(4);
  /* 0042B6 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                    glue_charge(4);
  /* 0042B8 */ A1 = points_table;                                                         glue_charge(12);
  /* 0042BE */ glue_set<16>(D4, glue_add<16>(D4, m68k_read16(A1 + glue_sext16(D0))));     glue_charge(14);
  /* 0042C2 */ A1 = points_cap_table;                                                     glue_charge(12);
  /* 0042C8 */ guest_move_d<16>(D0, D1);                                                  glue_charge(4);
  /* 0042CA */ glue_set<16>(D0, glue_add<16>(D0, D0));                                    glue_charge(4);
  /* 0042CC */ guest_move_d<16>(D0, m68k_read16(A1 + glue_sext16(D0)));                   glue_charge(14);
  /* 0042D0 */ glue_cmp<16>(D0, D4);                                                      glue_charge(4);
  /* 0042D2 */ GLUE_RTS(0);
}

// Each entry's finishing position into +4 and its points added to +2 (A0 =
// race_result), then the standings.
void func_0042D4() {
  GLUE_ENTER();
  /* 0042D4 */ A7 -= 4; m68k_write32(A7, A4);                                             glue_charge(12);
  /* 0042D6 */ A4 = points_table;                                                         glue_charge(12);
  /* 0042DC */ A1 = A3V(standings_table);                                                 glue_charge(8);
  /* 0042E0 */ guest_move_d<16>(D6, StandingsEntry::size);                                glue_charge(8);
  /* 0042E4 */ D7 = glue_nz<32>(19);                                                      glue_charge(4);
  /* 0042E6 */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
l_entry:
  /* 0042E8 */ guest_move_d<8>(D0, m68k_read8(A0)); A0 += 1;                              glue_charge(8);
  /* 0042EA */ m68k_write8(A1 + StandingsEntry::place, glue_nz<8>(D0));                   glue_charge(12);
  /* 0042EE */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                     glue_charge(4);
  /* 0042F0 */ glue_set<16>(D0, glue_add<16>(D0, D0));                                    glue_charge(4);
  /* 0042F2 */ guest_move_d<16>(D0, m68k_read16(A4 + glue_sext16(D0)));                   glue_charge(14);
  /* 0042F6 */ m68k_write16(A1 + StandingsEntry::points, glue_add<16>(m68k_read16(A1 + StandingsEntry::points), D0));  glue_charge(16);
  /* 0042FA */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
  /* 0042FC */ A1 += glue_sext16(D6);                                                     glue_charge(8);
  /* 0042FE */ GLUE_DBRA(7, l_entry);
  /* 004302 */ A4 = m68k_read32(A7); A7 += 4;                                             glue_charge(12);
  /* 004304 */ GLUE_BSR_W(004304, 00430A);
  /* 004308 */ GLUE_RTS(0);
}

// +5 of every entry: its standing.
void func_00430A() {
  GLUE_ENTER();
  /* 00430A */ guest_move_d<16>(D3, 19);                                                  glue_charge(8);
  /* 00430E */ guest_move_d<16>(D4, StandingsEntry::size);                                glue_charge(8);
  /* 004312 */ A0 = A3V(standings_table);                                                 glue_charge(8);
l_entry:
  /* 004316 */ GLUE_BSR_W(004316, 004326);
  /* 00431A */ m68k_write8(A0 + StandingsEntry::standing, glue_nz<8>(D2));                glue_charge(12);
  /* 00431E */ A0 += glue_sext16(D4);                                                     glue_charge(8);
  /* 004320 */ GLUE_DBRA(3, l_entry);
  /* 004324 */ GLUE_RTS(0);
}

// D2.w := 1 + the entries of another driver whose total is greater than
// that of the entry at A0 (unsigned): equal totals share a standing.
void func_004326() {
  GLUE_ENTER();
  /* 004326 */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
  /* 004328 */ guest_move_d<8>(D0, m68k_read8(A0 + StandingsEntry::driver));              glue_charge(8);
  /* 00432A */ guest_move_d<16>(D1, m68k_read16(A0 + StandingsEntry::points));            glue_charge(12);
  /* 00432E */ guest_move_d<16>(D2, 1);                                                   glue_charge(8);
  /* 004332 */ guest_move_d<16>(D6, StandingsEntry::size);                                glue_charge(8);
  /* 004336 */ guest_move_d<16>(D7, 19);                                                  glue_charge(8);
  /* 00433A */ A1 = A3V(standings_table);                                                 glue_charge(8);
l_other:
  /* 00433E */ glue_cmp<8>(D0, m68k_read8(A1 + StandingsEntry::driver));                  glue_charge(8);
  /* 004340 */ GLUE_BCC_LOCAL(CC_EQ, l_next);
  /* 004342 */ glue_cmp<16>(D1, m68k_read16(A1 + StandingsEntry::points));                glue_charge(12);
  /* 004346 */ GLUE_BCC_LOCAL(CC_CC, l_next);
  /* 004348 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     glue_charge(4);
l_next:
  /* 00434A */ A1 += glue_sext16(D6);                                                     glue_charge(8);
  /* 00434C */ GLUE_DBRA(7, l_other);
  /* 004350 */ GLUE_RTS(0);
}

// Z set when D0.b occurs among the D7.w bytes from A1 (A1 past the match);
// otherwise the last comparison's flags with Z clear. The flags are kept on
// the stack across the count's test.
void func_004352() {
  GLUE_ENTER();
l_byte:
  /* 004352 */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
  /* 004354 */ glue_cmp<8>(D0, m68k_read8(A1)); A1 += 1;                                  glue_charge(8);
  /* 004356 */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 004358 */ A7 -= 2; m68k_write16(A7, g_cpu.SR);                                       glue_charge(14);
  /* 00435A */ glue_nz<16>(D7);                                                           glue_charge(4);
  /* 00435C */ GLUE_BCC_LOCAL(CC_EQ, l_end);
  /* 00435E */ g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
  /* 004360 */ GLUE_BRA_LOCAL(l_byte);
l_end:
  /* 004362 */ g_cpu.SR = m68k_read16(A7); A7 += 2;                                       glue_charge(16);
l_done:
  /* 004364 */ GLUE_RTS(0);
}
