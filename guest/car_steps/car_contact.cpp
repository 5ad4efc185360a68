// Car against car: each player's chain loads the other player's position,
// lateral word and speed and runs the step on its own record. Within 56
// lateral units and less than 8,192 position units ahead (modulo the track
// length), the car at A4 is set 8,192 behind the other car, slowed by
// car_constants word 1, pushed sideways away from it, and the speed
// difference and a contact bit are left for the car step tail. An other
// position with a zero high word (an idle record) never touches.
#include "guest/car_steps/car_steps.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kMulu = 62;  // MULU d16(A3),Dn as the step charges it, whatever the operands

}  // namespace

// Player 1's chain: player 2's car.
void func_009510() {
  GLUE_ENTER();
  /* 009510 */ D1 = glue_nz<32>(m68k_read32(A3VO(player2_record, gram::pr_position)));            glue_charge(16);
  /* 009514 */ guest_move_d<16>(D2, m68k_read16(A3VO(player2_record, gram::pr_lateral)));         glue_charge(12);
  /* 009518 */ guest_move_d<16>(D3, m68k_read16(A3VO(player2_record, gram::pr_speed)));           glue_charge(12);
  /* 00951C */ GLUE_BSR_S(00951C, 009530);
  /* 00951E */ GLUE_RTS(0);
}

// Player 2's chain: player 1's car.
void func_009520() {
  GLUE_ENTER();
  /* 009520 */ D1 = glue_nz<32>(m68k_read32(A3VO(player1_record, gram::pr_position)));            glue_charge(16);
  /* 009524 */ guest_move_d<16>(D2, m68k_read16(A3VO(player1_record, gram::pr_lateral)));         glue_charge(12);
  /* 009528 */ guest_move_d<16>(D3, m68k_read16(A3VO(player1_record, gram::pr_speed)));           glue_charge(12);
  /* 00952C */ GLUE_BSR_S(00952C, 009530);
  /* 00952E */ GLUE_RTS(0);
}

// In: D1 the other car's position, D2.w its lateral word, D3.w its speed.
void func_009530() {
  GLUE_ENTER();
  // Lateral reach first: -56 <= other - own <= 55.
  /* 009530 */ glue_set<16>(D2, glue_sub<16>(D2, m68k_read16(A4 + gram::pr_lateral)));            glue_charge(12);
  /* 009534 */ glue_cmp<16>(D2, 0xFFC8);                                                           glue_charge(8);
  /* 009538 */ GLUE_BCC_LOCAL(CC_MI, l_return);
  /* 00953A */ glue_cmp<16>(D2, 56);                                                               glue_charge(8);
  /* 00953E */ GLUE_BCC_LOCAL(CC_PL, l_return);
  /* 009540 */ glue_swap(D1);                                                                      glue_charge(4);
  /* 009542 */ glue_nz<16>(D1);                                                                    glue_charge(4);
  /* 009544 */ GLUE_BCC_LOCAL(CC_EQ, l_return);
  /* 009546 */ glue_swap(D1);                                                                      glue_charge(4);

  // The distance ahead, its high word brought into 0 .. segment_count - 1
  // (a zero segment_count loops for ever, as the cartridge does).
  /* 009548 */ D1 = glue_sub<32>(D1, m68k_read32(A4 + gram::pr_position));                        glue_charge(18);
  /* 00954C */ glue_swap(D1);                                                                      glue_charge(4);
  /* 00954E */ glue_nz<16>(D1);                                                                    glue_charge(4);
  /* 009550 */ GLUE_BCC_LOCAL(CC_PL, l_down);
l_up:
  /* 009552 */ glue_set<16>(D1, glue_add<16>(D1, m68k_read16(A3V(segment_count))));               glue_charge(12);
  /* 009556 */ GLUE_BCC_LOCAL(CC_MI, l_up);
  /* 009558 */ GLUE_BRA_LOCAL(l_join);
l_down:
  /* 00955A */ glue_set<16>(D1, glue_sub<16>(D1, m68k_read16(A3V(segment_count))));               glue_charge(12);
  /* 00955E */ GLUE_BCC_LOCAL(CC_PL, l_down);
  /* 009560 */ glue_set<16>(D1, glue_add<16>(D1, m68k_read16(A3V(segment_count))));               glue_charge(12);
l_join:
  /* 009564 */ glue_swap(D1);                                                                      glue_charge(4);
  /* 009566 */ glue_cmp<32>(D1, 0x2000);                                                           glue_charge(14);
  /* 00956C */ GLUE_BCC_LOCAL(CC_CC, l_return);

  // Contact: 8,192 behind the other car, the speed scaled, the push from the new speed.
  /* 00956E */ D1 = glue_sub<32>(D1, 0x2000);                                                      glue_charge(16);
  /* 009574 */ m68k_write32(A4 + gram::pr_position, glue_add<32>(m68k_read32(A4 + gram::pr_position), D1)); glue_charge(24);
  /* 009578 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_speed));                             glue_charge(12);
  /* 00957C */ D0 = glue_mulu(D0, m68k_read16(A3VO(car_constants, 2)));                            glue_charge(kMulu);
  /* 009580 */ glue_swap(D0);                                                                      glue_charge(4);
  /* 009582 */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(D0));                               glue_charge(12);
  /* 009586 */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(D0));                                 glue_charge(12);
  /* 00958A */ guest_move_d<16>(D4, D0);                                                           glue_charge(4);
  /* 00958C */ glue_set<16>(D0, glue_lsr<16>(D0, 8));                                             glue_charge(22);
  /* 00958E */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                             glue_charge(10);
  /* 009590 */ glue_set<16>(D0, glue_add<16>(D0, 16));                                             glue_charge(8);
  /* 009594 */ glue_set<16>(D4, glue_sub<16>(D4, D3));                                             glue_charge(4);
  /* 009596 */ GLUE_BCC_LOCAL(CC_MI, l_slower_bit);
  /* 009598 */ m68k_write16(A4 + gram::pr_contact_speed_diff, glue_nz<16>(D4));                    glue_charge(12);
  /* 00959C */ m68k_write8(A4 + gram::pr_contact_flags, glue_bset(m68k_read8(A4 + gram::pr_contact_flags), 0)); glue_charge(20);
l_side:
  /* 0095A2 */ glue_nz<16>(D2);                                                                    glue_charge(4);
  /* 0095A4 */ GLUE_BCC_LOCAL(CC_MI, l_push);
  /* 0095A6 */ glue_set<16>(D0, glue_neg<16>(D0));                                                 glue_charge(4);
l_push:
  /* 0095A8 */ m68k_write16(A4 + gram::pr_drift, glue_nz<16>(D0));                                 glue_charge(12);
l_return:
  /* 0095AC */ GLUE_RTS(0);
l_slower_bit:
  /* 0095AE */ m68k_write16(A4 + gram::pr_contact_speed_diff, glue_nz<16>(D4));                    glue_charge(12);
  /* 0095B2 */ m68k_write8(A4 + gram::pr_contact_flags, glue_bset(m68k_read8(A4 + gram::pr_contact_flags), 1)); glue_charge(20);
  /* 0095B8 */ GLUE_BRA_LOCAL(l_side);
}
