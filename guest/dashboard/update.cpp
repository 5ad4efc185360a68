// The per-frame dashboard update: the track-map markers, the leader count k
// (human players ahead of every computer car) choosing the leader marker's
// tile block, then each player's gauge pass with its changed slots ORed into
// the player's hud_pending_slots. The mask is read before the pass and
// written after it, so bits a vertical interrupt clears in between are set
// again and those slots go out twice (the same data).
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"

void func_00F522() {
  GLUE_ENTER();
  /* 00F522 */ GLUE_BSR_W(00F522, 00FE8A);
  // k in D2: 1 when player 1 leads; with two players 2 when both lead, 1 when one does.
  /* 00F526 */ D2 = glue_nz<32>(0);                                                     glue_charge(4);
  /* 00F528 */ guest_move_d<16>(D0, m68k_read16(A3VO(player1_record, gram::pr_race_position)));  glue_charge(12);
  /* 00F52C */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                   glue_charge(4);
  /* 00F52E */ GLUE_BCC_LOCAL(CC_NE, l_players);
  /* 00F530 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                   glue_charge(4);
l_players:
  /* 00F532 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                          glue_charge(12);
  /* 00F536 */ GLUE_BCC_LOCAL(CC_EQ, l_source);
  /* 00F538 */ guest_move_d<16>(D1, m68k_read16(A3VO(player2_record, gram::pr_race_position)));  glue_charge(12);
  /* 00F53C */ glue_nz<16>(D2);                                                         glue_charge(4);
  /* 00F53E */ GLUE_BCC_LOCAL(CC_EQ, l_p1_behind);
  // $00F540-$00F542: p2 - 2 (a register span).
  if (glue_span_ready(8)) {
    glue_set<16>(D1, glue_sub<16>(D1, 1));
    glue_set<16>(D1, glue_sub<16>(D1, 1));
    glue_span_charge(2, 8);
  } else {
    /* 00F540 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                 glue_charge(4);
    /* 00F542 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                 glue_charge(4);
  }
  /* 00F544 */ GLUE_BCC_LOCAL(CC_NE, l_source);
  /* 00F546 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                   glue_charge(4);
  /* 00F548 */ GLUE_BRA_LOCAL(l_source);
l_p1_behind:
  /* 00F54A */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                   glue_charge(4);
  /* 00F54C */ GLUE_BCC_LOCAL(CC_NE, l_source);
  // $00F54E-$00F550: k + 1 and p1 - 2 (a register span).
  if (glue_span_ready(8)) {
    glue_set<16>(D2, glue_add<16>(D2, 1));
    glue_set<16>(D0, glue_sub<16>(D0, 1));
    glue_span_charge(2, 8);
  } else {
    /* 00F54E */ glue_set<16>(D2, glue_add<16>(D2, 1));                                 glue_charge(4);
    /* 00F550 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                 glue_charge(4);
  }
  /* 00F552 */ GLUE_BCC_LOCAL(CC_NE, l_source);
  /* 00F554 */ glue_set<16>(D2, glue_add<16>(D2, 1));                                   glue_charge(4);
l_source:
  // The leader marker's block k into lead_marker_source, its flag into lead_marker_changed.
  /* 00F556 */ glue_set<16>(D2, glue_lsl<16>(D2, 7));                                   glue_charge(20);
  // $00F558-$00F568: source, entry, mask and slot number (a register span).
  if (glue_span_ready(42)) {
    A2 = dash_rom::lead_marker_blocks + glue_sext16(D2);
    A0 = gram::lead_marker_source;
    D6 = glue_clr();
    glue_set<16>(D7, glue_clr());
    glue_span_charge(5, 42);
  } else {
    /* 00F558 */ A2 = dash_rom::lead_marker_blocks;                                     glue_charge(12);
    /* 00F55E */ A2 += glue_sext16(D2);                                                 glue_charge(8);
    /* 00F560 */ A0 = gram::lead_marker_source;                                         glue_charge(12);
    /* 00F566 */ D6 = glue_clr();                                                       glue_charge(6);
    /* 00F568 */ glue_set<16>(D7, glue_clr());                                          glue_charge(4);
  }
  /* 00F56A */ GLUE_BSR_W(00F56A, 00F79A);
  /* 00F56E */ m68k_write16(A0, glue_nz<16>(D6));                                       glue_charge(8);
  // Player 1's pass.
  // $00F570-$00F576: slot 0 and the record (a register span).
  if (glue_span_ready(20)) {
    A0 = gram::hud_dma_queue;
    A4 = A3V(player1_record);
    glue_span_charge(2, 20);
  } else {
    /* 00F570 */ A0 = gram::hud_dma_queue;                                              glue_charge(12);
    /* 00F576 */ A4 = A3V(player1_record);                                              glue_charge(8);
  }
  /* 00F57A */ D5 = glue_nz<32>(m68k_read32(A3V(hud_pending_slots)));                   glue_charge(16);
  /* 00F57E */ GLUE_BSR_W(00F57E, 00F5A0);
  /* 00F582 */ D5 = glue_nz<32>(D5 | D6);                                               glue_charge(8);
  /* 00F584 */ m68k_write32(A3V(hud_pending_slots), glue_nz<32>(D5));                   glue_charge(16);
  // Player 2's pass in a two-player race, from where player 1's left A0.
  /* 00F588 */ glue_nz<16>(m68k_read16(A3V(two_player_flag)));                          glue_charge(12);
  /* 00F58C */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00F58E */ A4 = A3V(player2_record);                                                glue_charge(8);
  /* 00F592 */ D5 = glue_nz<32>(m68k_read32(A3V(hud_pending_slots_p2)));                glue_charge(16);
  /* 00F596 */ GLUE_BSR_S(00F596, 00F5A0);
  /* 00F598 */ D5 = glue_nz<32>(D5 | D6);                                               glue_charge(8);
  /* 00F59A */ m68k_write32(A3V(hud_pending_slots_p2), glue_nz<32>(D5));                glue_charge(16);
l_done:
  /* 00F59E */ GLUE_RTS(0);
}
