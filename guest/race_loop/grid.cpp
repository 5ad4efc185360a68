// Starting grid and the race's grid random steps: the starting order places
// both players and the computer cars on the 20 grid slots (start positions
// and lateral words from the two ROM tables, read from their ends; two random
// attributes per car; every car's view select word last), the grid random
// step and its bounded form, the exception entry that takes one grid step,
// and the colour-flash trigger of the frame body.
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"
#include "guest/routines.h"

namespace {

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kP2 = gram::player2_record;
constexpr uint32_t kStartPositions = 0x005778;     // ROM: 20 start position longs, slot 19 first
constexpr uint32_t kStartPositionsEnd = 0x0057C8;

}  // namespace

// Exception entry: one grid step with every register kept.
void func_004704() {
  GLUE_ENTER();
  /* 004704 */ A7 = glue_movem_predec(0xFFF8, A7, 1);                                    glue_charge(112);  // MOVEM.L D0-D7/A0-A4,-(A7)
  /* 004708 */ GLUE_JSR_L(004708, 008AD2);
  /* 00470E */ A7 = glue_movem_load(0x1FFF, A7, 1);                                      glue_charge(116);
  /* 004712 */ GLUE_RTE();
}

void func_007336() {
  GLUE_ENTER();
  // Demonstration: the players come in at positions 1 and 2.
  /* 007336 */ glue_nz<16>(m68k_read16(A3V(demo_race_flag)));                            glue_charge(12);
  /* 00733A */ GLUE_BCC_LOCAL(CC_EQ, l_slots);
  /* 00733C */ m68k_write16(kP1 + gram::pr_race_position, glue_nz<16>(1));                glue_charge(20);
  /* 007344 */ m68k_write16(kP2 + gram::pr_race_position, glue_nz<16>(2));                glue_charge(20);
l_slots:
  // Slots 20 - position; player 2 has none in a one-player race.
  /* 00734C */ D0 = glue_nz<32>(20);                                                      glue_charge(4);
  /* 00734E */ glue_set<16>(D0, glue_sub<16>(D0, m68k_read16(kP1 + gram::pr_race_position))); glue_charge(16);
  /* 007354 */ m68k_write16(kP1 + gram::pr_race_position, glue_nz<16>(D0));               glue_charge(16);
  /* 00735A */ D0 = glue_nz<32>(20);                                                      glue_charge(4);
  /* 00735C */ glue_set<16>(D0, glue_sub<16>(D0, m68k_read16(kP2 + gram::pr_race_position))); glue_charge(16);
  /* 007362 */ D2 = glue_nz<32>(17);                                                      glue_charge(4);
  /* 007364 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 007368 */ GLUE_BCC_LOCAL(CC_NE, l_counts);
  /* 00736A */ D0 = glue_nz<32>(0xFFFFFFFF);                                              glue_charge(4);
  /* 00736C */ D2 = glue_nz<32>(18);                                                      glue_charge(4);
l_counts:
  /* 00736E */ m68k_write16(kP2 + gram::pr_race_position, glue_nz<16>(D0));               glue_charge(16);
  /* 007374 */ m68k_write16(A3V(car_count), glue_nz<16>(D2));                            glue_charge(12);
  /* 007378 */ D2 = glue_mulu(D2, 12);                                                    glue_charge(mulu_cycles(12) + 4);
  /* 00737C */ m68k_write16(A3V(car_table_last_offset), glue_nz<16>(D2));                glue_charge(12);
  /* 007380 */ m68k_write16(A3V(grid_slot_count), glue_nz<16>(20));                      glue_charge(16);
  /* 007386 */ clr_w<gram::player1_slot>();
  /* 00738A */ m68k_write16(A3V(player2_slot), glue_nz<16>(1));                          glue_charge(16);
  /* 007390 */ m68k_read32(kP1 + gram::pr_position); m68k_write32(kP1 + gram::pr_position, glue_clr()); glue_charge(28);
  /* 007396 */ m68k_read32(kP2 + gram::pr_position); m68k_write32(kP2 + gram::pr_position, glue_clr()); glue_charge(28);
  // The two ROM tables from their ends, the car table from its start.
  /* 00739C */ A0 = kStartPositionsEnd;                                                   glue_charge(12);
  /* 0073A2 */ A1 = m68k_read32(gram::grid_lateral_table_ptr);                           glue_charge(20);
  /* 0073A8 */ A1 = A1 + 40;                                                              glue_charge(8);
  /* 0073AC */ A2 = A3VO(car_table, 0);                                                   glue_charge(8);
  /* 0073B0 */ A4 = m68k_read32(gram::track_record_ptr);                                 glue_charge(20);
  /* 0073B6 */ D3 = glue_nz<32>(0);                                                       glue_charge(4);
l_slot:
  // Slot D3: the start position with segment_count - 20 added to its segment.
  /* 0073B8 */ A0 -= 4; D5 = glue_nz<32>(m68k_read32(A0));                                glue_charge(14);
  /* 0073BA */ A1 -= 2; guest_move_d<16>(D6, m68k_read16(A1));                            glue_charge(10);
  /* 0073BC */ D5 = glue_sub<32>(D5, 0x00140000);                                         glue_charge(16);
  /* 0073C2 */ glue_swap(D5);                                                             glue_charge(4);
  /* 0073C4 */ glue_set<16>(D5, glue_add<16>(D5, m68k_read16(A3V(segment_count))));      glue_charge(12);
  /* 0073C8 */ glue_swap(D5);                                                             glue_charge(4);
  /* 0073CA */ glue_cmp<16>(D3, m68k_read16(kP1 + gram::pr_race_position));               glue_charge(16);
  /* 0073D0 */ GLUE_BCC_LOCAL(CC_EQ, l_player1);
  /* 0073D4 */ glue_cmp<16>(D3, m68k_read16(kP2 + gram::pr_race_position));               glue_charge(16);
  /* 0073DA */ GLUE_BCC_LOCAL(CC_EQ, l_player2);
  // A computer car: position, lateral word, speed 0.
  /* 0073DE */ m68k_write32(A2, glue_nz<32>(D5)); A2 += 4;                                glue_charge(12);
  /* 0073E0 */ m68k_write16(A2, glue_nz<16>(D6)); A2 += 2;                                glue_charge(8);
  /* 0073E2 */ m68k_read16(A2); m68k_write16(A2, glue_clr()); A2 += 2;                    glue_charge(12);
  // +8: -1024..1023, raised by a second draw on tracks with bit 3 of byte +4.
  /* 0073E4 */ GLUE_BSR_W(0073E4, 008AD2);
  /* 0073E8 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x07FF));                                glue_charge(8);
  /* 0073EC */ glue_set<16>(D0, glue_sub<16>(D0, 0x0400));                                glue_charge(8);
  /* 0073F0 */ glue_btst(m68k_read8(A4 + 4), 3);                                          glue_charge(16);
  /* 0073F6 */ GLUE_BCC_LOCAL(CC_EQ, l_store8);
  /* 0073F8 */ glue_cmp<16>(D0, 0x0100);                                                  glue_charge(8);
  /* 0073FC */ GLUE_BCC_LOCAL(CC_GE, l_store8);
  /* 0073FE */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                glue_charge(8);
  /* 007400 */ GLUE_BSR_W(007400, 008AD2);
  /* 007404 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x00FF));                                glue_charge(8);
  /* 007408 */ glue_set<16>(D0, glue_add<16>(D0, 0x0080));                                glue_charge(8);
  /* 00740C */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A7))); A7 += 2;              glue_charge(8);
l_store8:
  /* 00740E */ m68k_write16(A2, glue_nz<16>(D0)); A2 += 2;                                glue_charge(8);
l_draw10:
  // +10: -2, -1, 1 or 2; draws of 2, 5, 6 and 7 are discarded.
  /* 007410 */ GLUE_BSR_W(007410, 008AD2);
  /* 007414 */ glue_set<16>(D0, glue_nz<16>(D0 & 7));                                     glue_charge(8);
  /* 007418 */ glue_cmp<16>(D0, 5);                                                       glue_charge(8);
  /* 00741C */ GLUE_BCC_LOCAL(CC_CC, l_draw10);
  /* 00741E */ glue_cmp<16>(D0, 2);                                                       glue_charge(8);
  /* 007422 */ GLUE_BCC_LOCAL(CC_EQ, l_draw10);
  /* 007424 */ glue_set<16>(D0, glue_sub<16>(D0, 2));                                     glue_charge(4);
  /* 007426 */ m68k_write16(A2, glue_nz<16>(D0)); A2 += 2;                                glue_charge(8);
l_next:
  /* 007428 */ glue_set<16>(D3, glue_add<16>(D3, 1));                                     glue_charge(4);
  /* 00742A */ glue_cmp<16>(D3, m68k_read16(A3V(grid_slot_count)));                      glue_charge(12);
  /* 00742E */ GLUE_BCC_LOCAL(CC_NE, l_slot);
  /* 007430 */ GLUE_BRA_LOCAL(l_grid_done);
l_player1:
  /* 007432 */ m68k_write32(kP1 + gram::pr_position, glue_nz<32>(D5));                   glue_charge(20);
  /* 007438 */ m68k_write16(kP1 + gram::pr_lateral, glue_nz<16>(D6));                    glue_charge(16);
  /* 00743E */ GLUE_BRA_LOCAL(l_next);
l_player2:
  /* 007440 */ m68k_write32(kP2 + gram::pr_position, glue_nz<32>(D5));                   glue_charge(20);
  /* 007446 */ m68k_write16(kP2 + gram::pr_lateral, glue_nz<16>(D6));                    glue_charge(16);
  /* 00744C */ GLUE_BRA_LOCAL(l_next);
l_grid_done:
  // ring_back16_offset; the players' positions from their slots.
  /* 00744E */ guest_move_d<16>(D0, m68k_read16(A3V(segment_count)));                    glue_charge(12);
  /* 007452 */ glue_set<16>(D0, glue_sub<16>(D0, 16));                                    glue_charge(8);
  /* 007456 */ glue_swap(D0);                                                             glue_charge(4);
  /* 007458 */ glue_set<16>(D0, glue_clr());                                              glue_charge(4);
  /* 00745A */ m68k_write32(A3V(ring_back16_offset), glue_nz<32>(D0));                   glue_charge(16);
  /* 00745E */ m68k_write16(kP1 + gram::pr_race_position, glue_add<16>(m68k_read16(kP1 + gram::pr_race_position), 1)); glue_charge(20);
  /* 007464 */ m68k_write16(kP2 + gram::pr_race_position, glue_add<16>(m68k_read16(kP2 + gram::pr_race_position), 1)); glue_charge(20);
  // Demonstration: the whole field segment_count / 2 + 0..31 segments back.
  /* 00746A */ glue_nz<16>(m68k_read16(A3V(demo_race_flag)));                            glue_charge(12);
  /* 00746E */ GLUE_BCC_LOCAL(CC_EQ, l_marks);
  /* 007472 */ GLUE_JSR_L(007472, 004430);
  /* 007478 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1F));                                  glue_charge(8);
  /* 00747C */ guest_move_d<16>(D1, m68k_read16(A3V(segment_count)));                    glue_charge(12);
  /* 007480 */ glue_set<16>(D1, glue_lsr<16>(D1, 1));                                     glue_charge(8);
  /* 007482 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                    glue_charge(4);
  /* 007484 */ m68k_write16(kP1 + gram::pr_position, glue_sub<16>(m68k_read16(kP1 + gram::pr_position), D0)); glue_charge(20);
  /* 00748A */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 00748E */ GLUE_BCC_LOCAL(CC_EQ, l_cars_back);
  /* 007490 */ m68k_write16(kP2 + gram::pr_position, glue_sub<16>(m68k_read16(kP2 + gram::pr_position), D0)); glue_charge(20);
l_cars_back:
  /* 007496 */ A0 = A3VO(car_table, 0);                                                   glue_charge(8);
  /* 00749A */ guest_move_d<16>(D7, m68k_read16(A3V(car_count)));                        glue_charge(12);
l_car_back:
  /* 00749E */ m68k_write16(A0, glue_sub<16>(m68k_read16(A0), D0));                       glue_charge(12);
  /* 0074A0 */ A0 = A0 + 12;                                                              glue_charge(8);
  /* 0074A4 */ GLUE_DBRA(7, l_car_back);
l_marks:
  // +62 := +0 OR $3FFF.
  /* 0074A8 */ D0 = glue_nz<32>(m68k_read32(kP1 + gram::pr_position));                   glue_charge(20);
  /* 0074AE */ D0 = glue_nz<32>(D0 | 0x3FFF);                                             glue_charge(16);
  /* 0074B4 */ m68k_write32(kP1 + gram::pr_position_mark, glue_nz<32>(D0));              glue_charge(20);
  /* 0074BA */ D0 = glue_nz<32>(m68k_read32(kP2 + gram::pr_position));                   glue_charge(20);
  /* 0074C0 */ D0 = glue_nz<32>(D0 | 0x3FFF);                                             glue_charge(16);
  /* 0074C6 */ m68k_write32(kP2 + gram::pr_position_mark, glue_nz<32>(D0));              glue_charge(20);
  // +8: slot 19's position less 400000, or in a demonstration the own +0.
  /* 0074CC */ glue_nz<16>(m68k_read16(A3V(demo_race_flag)));                            glue_charge(12);
  /* 0074D0 */ GLUE_BCC_LOCAL(CC_NE, l_demo_copies);
  /* 0074D2 */ D0 = glue_nz<32>(m68k_read32(kStartPositions));                            glue_charge(16);
  /* 0074D6 */ glue_swap(D0);                                                             glue_charge(4);
  /* 0074D8 */ glue_set<16>(D0, glue_add<16>(D0, m68k_read16(A3V(segment_count))));      glue_charge(12);
  /* 0074DC */ glue_set<16>(D0, glue_sub<16>(D0, 20));                                    glue_charge(8);
  /* 0074E0 */ glue_swap(D0);                                                             glue_charge(4);
  /* 0074E2 */ D0 = glue_sub<32>(D0, 400000);                                             glue_charge(16);
  /* 0074E8 */ m68k_write32(kP1 + gram::pr_position_copy, glue_nz<32>(D0));              glue_charge(20);
  /* 0074EE */ m68k_write32(kP2 + gram::pr_position_copy, glue_nz<32>(D0));              glue_charge(20);
  /* 0074F4 */ GLUE_BRA_LOCAL(l_laterals);
l_demo_copies:
  /* 0074F6 */ m68k_write32(kP1 + gram::pr_position_copy, glue_nz<32>(m68k_read32(kP1 + gram::pr_position))); glue_charge(36);
  /* 007500 */ m68k_write32(kP2 + gram::pr_position_copy, glue_nz<32>(m68k_read32(kP2 + gram::pr_position))); glue_charge(36);
l_laterals:
  /* 00750A */ m68k_write16(kP1 + gram::pr_lateral_copy, glue_nz<16>(m68k_read16(kP1 + gram::pr_lateral))); glue_charge(28);
  /* 007514 */ m68k_write16(kP2 + gram::pr_lateral_copy, glue_nz<16>(m68k_read16(kP2 + gram::pr_lateral))); glue_charge(28);
  // Every car's view select word: 2-3 with two players, 1-3 with one.
  /* 00751E */ A0 = A3VO(car_view_table, 6);                                              glue_charge(8);
  /* 007522 */ guest_move_d<16>(D7, m68k_read16(A3V(car_count)));                        glue_charge(12);
l_select:
  /* 007526 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                           glue_charge(12);
  /* 00752A */ GLUE_BCC_LOCAL(CC_EQ, l_one_player);
  /* 00752C */ D2 = glue_nz<32>(2);                                                       glue_charge(4);
  /* 00752E */ GLUE_BSR_W(00752E, 008AC4);
  /* 007532 */ glue_set<16>(D2, glue_add<16>(D2, 2));                                     glue_charge(4);
  /* 007534 */ m68k_write16(A0, glue_nz<16>(D2));                                         glue_charge(8);
  /* 007536 */ GLUE_BRA_LOCAL(l_select_next);
l_one_player:
  /* 007538 */ D2 = glue_nz<32>(3);                                                       glue_charge(4);
  /* 00753A */ GLUE_BSR_W(00753A, 008AC4);
  /* 00753E */ glue_set<16>(D2, glue_add<16>(D2, 1));                                     glue_charge(4);
  /* 007540 */ m68k_write16(A0, glue_nz<16>(D2));                                         glue_charge(8);
l_select_next:
  /* 007542 */ A0 = A0 + 8;                                                               glue_charge(8);
  /* 007546 */ GLUE_DBRA(7, l_select);
  /* 00754A */ GLUE_RTS(0);
}

// Colour flash: started at 15..46 frames when none runs and the system draw
// has every flash_mask bit clear.
void func_00887C() {
  GLUE_ENTER();
  /* 00887C */ glue_nz<16>(m68k_read16(A3V(flash_countdown)));                           glue_charge(12);
  /* 008880 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 008884 */ GLUE_JSR_L(008884, 004430);
  /* 00888A */ guest_move_d<16>(D1, m68k_read16(A3V(flash_mask)));                       glue_charge(12);
  /* 00888E */ glue_set<16>(D1, glue_nz<16>(D1 & D0));                                    glue_charge(4);
  /* 008890 */ GLUE_BCC_LOCAL(CC_NE, l_done);
  /* 008892 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1F));                                  glue_charge(8);
  /* 008896 */ glue_set<16>(D0, glue_add<16>(D0, 15));                                    glue_charge(8);
  /* 00889A */ m68k_write16(A3V(flash_countdown), glue_nz<16>(D0));                      glue_charge(12);
l_done:
  /* 00889E */ GLUE_RTS(0);
}

// D2.w := (D2.w x the next grid word) / 65536, the product's halves exchanged.
void func_008AC4() {
  GLUE_ENTER();
  /* 008AC4 */ GLUE_BSR_W(008AC4, 008AD2);
  /* 008AC8 */ { const uint32_t mc = mulu_cycles(D0); D2 = glue_mulu(D2, D0);           glue_charge(mc); }
  /* 008ACA */ glue_swap(D2);                                                             glue_charge(4);
  /* 008ACC */ GLUE_RTS(0);
}

// grid_rng_state := 1509 s + 41; D0.l the whole product plus 41.
void func_008AD2() {
  GLUE_ENTER();
  /* 008AD2 */ guest_move_d<16>(D0, m68k_read16(A3V(grid_rng_state)));                   glue_charge(12);
  /* 008AD6 */ D0 = glue_mulu(D0, 1509);                                                  glue_charge(mulu_cycles(1509) + 4);
  /* 008ADA */ D0 = glue_add<32>(D0, 41);                                                 glue_charge(16);
  /* 008AE0 */ m68k_write16(A3V(grid_rng_state), glue_nz<16>(D0));                       glue_charge(12);
  /* 008AE4 */ GLUE_RTS(0);
}
