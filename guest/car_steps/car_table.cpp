// The car-table position: the player's car against the first computer car
// of car_table whose position lies from 8,192 behind to 8,192 ahead of it
// (the window moved by whole laps towards the table's span first). A car
// within 56 lateral units ahead and slower is a rear contact (the player set
// 8,192 behind it and slowed, the speed difference and a contact bit left
// for the car step tail); any other car in reach is shoved sideways to 56
// units beside the player with its lateral step turned away. Only the first
// car in the window is looked at.
#include "guest/car_steps/car_steps.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kMulu = 62;  // MULU d16(A3),Dn as the step charges it, whatever the operands

}  // namespace

void func_009408() {
  GLUE_ENTER();
  /* 009408 */ m68k_read16(A4 + gram::pr_contact_speed_diff); m68k_write16(A4 + gram::pr_contact_speed_diff, glue_clr()); glue_charge(16);
  /* 00940C */ m68k_read8(A4 + gram::pr_contact_flags); m68k_write8(A4 + gram::pr_contact_flags, glue_clr()); glue_charge(16);

  // The track length L = segment_count << 16, and the window p - 8192 .. p + 8192.
  /* 009410 */ D1 = glue_clr();                                                                   glue_charge(4);
  /* 009412 */ guest_move_d<16>(D1, m68k_read16(A3V(segment_count)));                             glue_charge(12);
  /* 009416 */ glue_swap(D1);                                                                      glue_charge(4);
  /* 009418 */ A0 = A3V(car_table);                                                                glue_charge(8);
  /* 00941C */ D5 = glue_nz<32>(m68k_read32(A4 + gram::pr_position));                             glue_charge(16);
  /* 009420 */ guest_move_d<16>(D6, m68k_read16(A3V(car_table_last_offset)));                     glue_charge(12);
  /* 009424 */ D3 = glue_nz<32>(m68k_read32(A0));                                                  glue_charge(12);
  /* 009426 */ D4 = glue_nz<32>(m68k_read32(A0 + glue_sext16(D6)));                                glue_charge(18);
  /* 00942A */ D6 = glue_nz<32>(D5);                                                               glue_charge(4);
  /* 00942C */ D5 = glue_sub<32>(D5, 0x2000);                                                      glue_charge(16);
  /* 009432 */ D6 = glue_add<32>(D6, 0x2000);                                                      glue_charge(16);

  // Down by laps while lo - F is not negative, then up while hi - T is
  // negative (a zero track length loops for ever, as the cartridge does).
l_down:
  /* 009438 */ glue_cmp<32>(D5, D3);                                                               glue_charge(6);
  /* 00943A */ GLUE_BCC_LOCAL(CC_MI, l_up);
  /* 00943C */ D5 = glue_sub<32>(D5, D1);                                                          glue_charge(8);
  /* 00943E */ D6 = glue_sub<32>(D6, D1);                                                          glue_charge(8);
  /* 009440 */ GLUE_BRA_LOCAL(l_down);
l_up:
  /* 009442 */ glue_cmp<32>(D6, D4);                                                               glue_charge(6);
  /* 009444 */ GLUE_BCC_LOCAL(CC_PL, l_scan);
  /* 009446 */ D5 = glue_add<32>(D5, D1);                                                          glue_charge(8);
  /* 009448 */ D6 = glue_add<32>(D6, D1);                                                          glue_charge(8);
  /* 00944A */ GLUE_BRA_LOCAL(l_up);

  // The scan: the first entry with e - lo not negative and e - hi negative.
l_scan:
  /* 00944C */ guest_move_d<16>(D7, m68k_read16(A3V(car_count)));                                  glue_charge(12);
l_entry:
  /* 009450 */ D1 = glue_nz<32>(m68k_read32(A0)); A0 += 4;                                          glue_charge(12);
  /* 009452 */ D4 = glue_nz<32>(m68k_read32(A0)); A0 += 4;                                          glue_charge(12);
  /* 009454 */ A0 += 4;                                                                             glue_charge(8);
  /* 009456 */ glue_cmp<32>(D1, D5);                                                               glue_charge(6);
  /* 009458 */ GLUE_BCC_LOCAL(CC_MI, l_none);
  /* 00945A */ D1 = glue_sub<32>(D1, D6);                                                          glue_charge(8);
  /* 00945C */ GLUE_BCC_LOCAL(CC_MI, l_found);
  /* 00945E */ GLUE_DBRA(7, l_entry);
l_none:
  /* 009462 */ GLUE_BRA_LOCAL(l_return);

  // Lateral reach: -56 <= entry lateral - own +4 word <= 55.
l_found:
  /* 009464 */ D2 = glue_nz<32>(D4);                                                               glue_charge(4);
  /* 009466 */ glue_swap(D2);                                                                      glue_charge(4);
  /* 009468 */ glue_set<16>(D2, glue_sub<16>(D2, m68k_read16(A4 + gram::pr_lateral)));            glue_charge(12);
  /* 00946C */ glue_cmp<16>(D2, 0xFFC8);                                                           glue_charge(8);
  /* 009470 */ GLUE_BCC_LOCAL(CC_MI, l_none);
  /* 009472 */ glue_cmp<16>(D2, 56);                                                               glue_charge(8);
  /* 009476 */ GLUE_BCC_LOCAL(CC_PL, l_none);
  // Behind the player, or ahead and not slower (unsigned): the sideways push.
  /* 009478 */ D1 = glue_add<32>(D1, 0x2000);                                                      glue_charge(16);
  /* 00947E */ GLUE_BCC_LOCAL(CC_MI, l_sideways);
  /* 009480 */ glue_cmp<16>(D4, m68k_read16(A4 + gram::pr_speed));                                 glue_charge(12);
  /* 009484 */ GLUE_BCC_LOCAL(CC_CC, l_sideways);

  // Rear contact: 8,192 behind the car, the speed scaled, the push k.
  /* 009486 */ D1 = glue_sub<32>(D1, 0x2000);                                                      glue_charge(16);
  /* 00948C */ m68k_write32(A4 + gram::pr_position, glue_add<32>(m68k_read32(A4 + gram::pr_position), D1)); glue_charge(24);
  /* 009490 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_speed));                             glue_charge(12);
  /* 009494 */ guest_move_d<16>(D4, D0);                                                           glue_charge(4);
  /* 009496 */ guest_move_d<16>(D1, D0);                                                           glue_charge(4);
  /* 009498 */ D0 = glue_mulu(D0, m68k_read16(A3VO(car_constants, 2)));                            glue_charge(kMulu);
  /* 00949C */ glue_swap(D0);                                                                      glue_charge(4);
  /* 00949E */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(D0));                               glue_charge(12);
  /* 0094A2 */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(D0));                                 glue_charge(12);
  /* 0094A6 */ glue_set<16>(D1, glue_lsr<16>(D1, 8));                                             glue_charge(22);
  /* 0094A8 */ glue_set<16>(D1, glue_lsr<16>(D1, 3));                                             glue_charge(12);
  /* 0094AA */ guest_move_d<16>(D0, D1);                                                           glue_charge(4);
  /* 0094AC */ glue_set<16>(D0, glue_add<16>(D0, 16));                                             glue_charge(8);
  /* 0094B0 */ guest_move_d<16>(D1, 0xFFF8);                                                       glue_charge(8);
  /* 0094B4 */ glue_set<16>(D4, glue_sub<16>(D4, m68k_read16(A0 - 6)));                            glue_charge(12);
  /* 0094B8 */ GLUE_BCC_LOCAL(CC_MI, l_slower_bit);
  /* 0094BA */ m68k_write16(A4 + gram::pr_contact_speed_diff, glue_nz<16>(D4));                    glue_charge(12);
  /* 0094BE */ m68k_write8(A4 + gram::pr_contact_flags, glue_bset(m68k_read8(A4 + gram::pr_contact_flags), 0)); glue_charge(20);
l_side:
  /* 0094C4 */ glue_nz<16>(D2);                                                                    glue_charge(4);
  /* 0094C6 */ GLUE_BCC_LOCAL(CC_MI, l_push);
  /* 0094C8 */ glue_set<16>(D0, glue_neg<16>(D0));                                                 glue_charge(4);
  /* 0094CA */ glue_set<16>(D1, glue_neg<16>(D1));                                                 glue_charge(4);
l_push:
  /* 0094CC */ m68k_write16(A4 + gram::pr_drift, glue_nz<16>(D0));                                 glue_charge(12);
  /* 0094D0 */ m68k_write16(A4 + gram::pr_lateral_push, glue_nz<16>(D1));                          glue_charge(12);
l_return:
  /* 0094D4 */ GLUE_RTS(0);
l_slower_bit:
  /* 0094D6 */ m68k_write16(A4 + gram::pr_contact_speed_diff, glue_nz<16>(D4));                    glue_charge(12);
  /* 0094DA */ m68k_write8(A4 + gram::pr_contact_flags, glue_bset(m68k_read8(A4 + gram::pr_contact_flags), 1)); glue_charge(20);
  /* 0094E0 */ GLUE_BRA_LOCAL(l_side);

  // Sideways push: the entry's lateral to 56 beside the player, its step
  // turned away from the player (0 and $8000 stay as they are).
l_sideways:
  /* 0094E2 */ glue_nz<16>(D2);                                                                    glue_charge(4);
  /* 0094E4 */ GLUE_BCC_LOCAL(CC_PL, l_right);
  /* 0094E6 */ guest_move_d<16>(D2, 0xFFC8);                                                       glue_charge(8);
  /* 0094EA */ glue_nz<16>(m68k_read16(A0 - 2));                                                   glue_charge(12);
  /* 0094EE */ GLUE_BCC_LOCAL(CC_MI, l_left_kept);
  /* 0094F0 */ m68k_write16(A0 - 2, glue_neg<16>(m68k_read16(A0 - 2)));                            glue_charge(16);
l_left_kept:
  /* 0094F4 */ GLUE_BRA_LOCAL(l_beside);
l_right:
  /* 0094F6 */ guest_move_d<16>(D2, 56);                                                           glue_charge(8);
  /* 0094FA */ glue_nz<16>(m68k_read16(A0 - 2));                                                   glue_charge(12);
  /* 0094FE */ GLUE_BCC_LOCAL(CC_PL, l_beside);
  /* 009500 */ m68k_write16(A0 - 2, glue_neg<16>(m68k_read16(A0 - 2)));                            glue_charge(16);
l_beside:
  /* 009504 */ glue_set<16>(D2, glue_add<16>(D2, m68k_read16(A4 + gram::pr_lateral)));            glue_charge(12);
  /* 009508 */ m68k_write16(A0 - 8, glue_nz<16>(D2));                                              glue_charge(12);
  /* 00950C */ GLUE_BRA_LOCAL(l_return);
}
