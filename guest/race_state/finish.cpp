// Finish step of the racing state: each player past finish_position in race
// position 1-10, then the computer cars of car_table from the first
// unrecorded one down the table, get the race clock's whole ticks in
// finish_time_table, and the clock moves one tick per finisher. Once ten have
// finished, a player in position 11 or worse gets status 1.
#include "guest/guest_ops.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

void func_00E22C() {
  GLUE_ENTER();
  // Set-up: the next free time word and the next car to test.
  /* 00E22C */ A2 = gram::player1_record;                                                 glue_charge(12);
  /* 00E232 */ A4 = gram::player2_record;                                                 glue_charge(12);
  /* 00E238 */ guest_move_d<16>(D3, m68k_read16(A3V(finisher_count)));                   glue_charge(12);
  /* 00E23C */ A1 = gram::finish_time_table;                                              glue_charge(12);
  /* 00E242 */ guest_move_d<16>(D2, D3);                                                  glue_charge(4);
  /* 00E244 */ glue_set<16>(D2, glue_add<16>(D2, D2));                                    glue_charge(4);
  /* 00E246 */ A1 += glue_sext16(D2);                                                     glue_charge(8);
  /* 00E248 */ guest_move_d<16>(D1, m68k_read16(A3V(finished_car_count)));               glue_charge(12);
  /* 00E24C */ A0 = A3VO(car_table, 0);                                                   glue_charge(8);
  /* 00E250 */ guest_move_d<16>(D2, D1);                                                  glue_charge(4);
  /* 00E252 */ D2 = glue_mulu(D2, 12);                                                    glue_charge(mulu_cycles(12) + 4);
  /* 00E256 */ A0 += glue_sext16(D2);                                                     glue_charge(8);
  /* 00E258 */ D0 = glue_nz<32>(m68k_read32(A3V(finish_position)));                      glue_charge(16);
  // Player 1: in position 1-10 and past finish_position; a player with a
  // status is recorded again only when +206 is 0. The sound request names
  // A4's record (player 2's) for either player.
  /* 00E25C */ glue_cmp<16>(m68k_read16(A2 + gram::pr_race_position), 11);               glue_charge(16);
  /* 00E262 */ GLUE_BCC_LOCAL(CC_CC, l_player2);
  /* 00E264 */ D4 = glue_nz<32>(D0);                                                      glue_charge(4);
  /* 00E266 */ D4 = glue_sub<32>(D4, m68k_read32(A2));                                    glue_charge(14);
  /* 00E268 */ GLUE_BCC_LOCAL(CC_PL, l_player2);
  /* 00E26A */ glue_nz<16>(m68k_read16(A2 + gram::pr_status));                           glue_charge(12);
  /* 00E26E */ GLUE_BCC_LOCAL(CC_EQ, l_record1);
  /* 00E270 */ glue_nz<32>(m68k_read32(A2 + gram::pr_finish_mark));                      glue_charge(16);
  /* 00E274 */ GLUE_BCC_LOCAL(CC_NE, l_player2);
  /* 00E276 */ m68k_write32(A2 + gram::pr_finish_mark, glue_nz<32>(1));                  glue_charge(24);
l_record1:
  /* 00E27E */ m68k_write16(A2 + gram::pr_status, glue_nz<16>(2));                       glue_charge(16);
  /* 00E284 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                     glue_charge(4);
  /* 00E286 */ m68k_write16(A1, glue_nz<16>(m68k_read16(A3V(race_clock)))); A1 += 2;      glue_charge(16);
  /* 00E28A */ m68k_write16(A3V(race_clock), glue_add<16>(m68k_read16(A3V(race_clock)), 1)); glue_charge(16);
  /* 00E28E */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                glue_charge(8);
  /* 00E290 */ guest_move_d<16>(D0, 0x29);                                                glue_charge(8);
  /* 00E294 */ GLUE_JSR_L(00E294, 025114);
  /* 00E29A */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                            glue_charge(8);
  /* 00E29C */ glue_nz<16>(m68k_read16(A2 + gram::pr_finish_timer));                     glue_charge(12);
  /* 00E2A0 */ GLUE_BCC_LOCAL(CC_NE, l_player2);
  /* 00E2A2 */ m68k_write16(A2 + gram::pr_finish_timer, glue_nz<16>(1));                 glue_charge(16);
l_player2:
  // Player 2 in the same way, in a two-player race.
  /* 00E2A8 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 00E2AC */ GLUE_BCC_LOCAL(CC_EQ, l_cars);
  /* 00E2B0 */ glue_cmp<16>(m68k_read16(A4 + gram::pr_race_position), 11);               glue_charge(16);
  /* 00E2B6 */ GLUE_BCC_LOCAL(CC_CC, l_cars);
  /* 00E2B8 */ D4 = glue_nz<32>(D0);                                                      glue_charge(4);
  /* 00E2BA */ D4 = glue_sub<32>(D4, m68k_read32(A4));                                    glue_charge(14);
  /* 00E2BC */ GLUE_BCC_LOCAL(CC_PL, l_cars);
  /* 00E2BE */ glue_nz<16>(m68k_read16(A4 + gram::pr_status));                           glue_charge(12);
  /* 00E2C2 */ GLUE_BCC_LOCAL(CC_EQ, l_record2);
  /* 00E2C4 */ glue_nz<32>(m68k_read32(A4 + gram::pr_finish_mark));                      glue_charge(16);
  /* 00E2C8 */ GLUE_BCC_LOCAL(CC_NE, l_cars);
  /* 00E2CA */ m68k_write32(A4 + gram::pr_finish_mark, glue_nz<32>(1));                  glue_charge(24);
l_record2:
  /* 00E2D2 */ m68k_write16(A4 + gram::pr_status, glue_nz<16>(2));                       glue_charge(16);
  /* 00E2D8 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                     glue_charge(4);
  /* 00E2DA */ m68k_write16(A1, glue_nz<16>(m68k_read16(A3V(race_clock)))); A1 += 2;      glue_charge(16);
  /* 00E2DE */ m68k_write16(A3V(race_clock), glue_add<16>(m68k_read16(A3V(race_clock)), 1)); glue_charge(16);
  /* 00E2E2 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                glue_charge(8);
  /* 00E2E4 */ guest_move_d<16>(D0, 0x29);                                                glue_charge(8);
  /* 00E2E8 */ GLUE_JSR_L(00E2E8, 025114);
  /* 00E2EE */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                            glue_charge(8);
  /* 00E2F0 */ glue_nz<16>(m68k_read16(A4 + gram::pr_finish_timer));                     glue_charge(12);
  /* 00E2F4 */ GLUE_BCC_LOCAL(CC_NE, l_cars);
  /* 00E2F6 */ m68k_write16(A4 + gram::pr_finish_timer, glue_nz<16>(1));                 glue_charge(16);
l_cars:
  // Computer cars, until one has not passed finish_position.
  /* 00E2FC */ guest_move_d<16>(D2, m68k_read16(A3V(car_count)));                        glue_charge(12);
  /* 00E300 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     glue_charge(4);
l_car:
  /* 00E302 */ glue_cmp<16>(D1, D2);                                                      glue_charge(4);
  /* 00E304 */ GLUE_BCC_LOCAL(CC_EQ, l_store);
  /* 00E306 */ D4 = glue_nz<32>(D0);                                                      glue_charge(4);
  /* 00E308 */ D4 = glue_sub<32>(D4, m68k_read32(A0)); A0 += 4;                           glue_charge(14);
  /* 00E30A */ GLUE_BCC_LOCAL(CC_PL, l_store);
  /* 00E30C */ m68k_write16(A1, glue_nz<16>(m68k_read16(A3V(race_clock)))); A1 += 2;      glue_charge(16);
  /* 00E310 */ m68k_write16(A3V(race_clock), glue_add<16>(m68k_read16(A3V(race_clock)), 1)); glue_charge(16);
  /* 00E314 */ glue_set<16>(D1, glue_add<16>(D1, 1));                                     glue_charge(4);
  /* 00E316 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                     glue_charge(4);
  /* 00E318 */ A0 += 8;                                                                   glue_charge(8);
  /* 00E31A */ GLUE_BRA_LOCAL(l_car);
l_store:
  /* 00E31C */ m68k_write16(A3V(finished_car_count), glue_nz<16>(D1));                   glue_charge(12);
  /* 00E320 */ m68k_write16(A3V(finisher_count), glue_nz<16>(D3));                       glue_charge(12);
  // Ten finishers: status 1 for a player in position 11 or worse.
  /* 00E324 */ glue_cmp<16>(D3, 10);                                                      glue_charge(8);
  /* 00E328 */ GLUE_BCC_LOCAL(CC_CS, l_done);
  /* 00E32A */ glue_cmp<16>(m68k_read16(A2 + gram::pr_race_position), 11);               glue_charge(16);
  /* 00E330 */ GLUE_BCC_LOCAL(CC_CS, l_second);
  /* 00E332 */ m68k_write16(A2 + gram::pr_status, glue_nz<16>(1));                       glue_charge(16);
l_second:
  /* 00E338 */ glue_cmp<16>(m68k_read16(A4 + gram::pr_race_position), 11);               glue_charge(16);
  /* 00E33E */ GLUE_BCC_LOCAL(CC_CS, l_done);
  /* 00E340 */ m68k_write16(A4 + gram::pr_status, glue_nz<16>(1));                       glue_charge(16);
l_done:
  /* 00E346 */ GLUE_RTS(0);
}
