// The car step tail: what the contact steps left in the record becomes a
// counter step (slot 0 for a positive speed difference, slot 1 for a
// negative one, amount 1 + bits 11-12 of its size), sound effect 5 and, for
// a positive difference with no timed sequence running and no vertical
// speed, the car event step: a started sequence puts the speed back to the
// copy +736, else one of four messages is drawn at random (never the last
// one again). An object contact (+158) takes the other path: counter slot 0
// with 1 and the car event step with the speed copy.
//
// Entered only as the chains' continuation: the stack displacement it is
// entered with is applied at its RTS and handed on by its tail jump.
#include "guest/car_steps/car_steps.h"
#include "guest/routines.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kMessageCodes = 0x009276;  // four ROM bytes behind the routine

}  // namespace

void func_0091C8() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 0091C8 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_speed_copy));                       glue_charge(12);
  /* 0091CC */ glue_nz<16>(m68k_read16(A4 + gram::pr_object_contact));                             glue_charge(12);
  /* 0091D0 */ GLUE_BCC_LOCAL(CC_NE, l_object);

  // The counter step by the sign and size of the speed difference.
  /* 0091D4 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_contact_speed_diff));               glue_charge(12);
  /* 0091D8 */ GLUE_BCC_LOCAL(CC_EQ, l_return);
  /* 0091DC */ GLUE_BCC_LOCAL(CC_PL, l_faster);
  /* 0091DE */ glue_set<16>(D0, glue_neg<16>(D0));                                                 glue_charge(4);
  /* 0091E0 */ glue_set<16>(D0, glue_rol<16>(D0, 5));                                             glue_charge(16);
  /* 0091E2 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                              glue_charge(8);
  /* 0091E6 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                              glue_charge(4);
  /* 0091E8 */ GLUE_BSR_W(0091E8, 008BEA);
  /* 0091EC */ GLUE_BRA_LOCAL(l_sound);
l_faster:
  /* 0091EE */ glue_set<16>(D0, glue_rol<16>(D0, 5));                                             glue_charge(16);
  /* 0091F0 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                              glue_charge(8);
  /* 0091F4 */ glue_set<16>(D0, glue_add<16>(D0, 1));                                              glue_charge(4);
  /* 0091F6 */ GLUE_BSR_W(0091F6, 008BC8);
l_sound:
  /* 0091FA */ guest_move_d<16>(D0, 5);                                                            glue_charge(8);
  /* 0091FE */ GLUE_JSR_L(0091FE, 025114);

  // A positive difference, no sequence running, on the ground: the car event step.
  /* 009204 */ guest_move_d<16>(D0, m68k_read16(A4 + gram::pr_contact_speed_diff));               glue_charge(12);
  /* 009208 */ GLUE_BCC_LOCAL(CC_LT, l_return);
  /* 00920C */ guest_move_d<16>(D1, m68k_read16(A4 + gram::pr_sequence_a));                       glue_charge(12);
  /* 009210 */ guest_move_d<16>(D1, D1 | m68k_read16(A4 + gram::pr_sequence_b));                  glue_charge(12);
  /* 009214 */ GLUE_BCC_LOCAL(CC_NE, l_return);
  /* 009218 */ glue_nz<16>(m68k_read16(A4 + gram::pr_vertical_speed));                             glue_charge(12);
  /* 00921C */ GLUE_BCC_LOCAL(CC_NE, l_return);
  /* 009220 */ GLUE_BSR_W(009220, 00929A);
  /* 009224 */ guest_move_d<16>(D1, m68k_read16(A4 + gram::pr_sequence_a));                       glue_charge(12);
  /* 009228 */ guest_move_d<16>(D1, D1 | m68k_read16(A4 + gram::pr_sequence_b));                  glue_charge(12);
  /* 00922C */ GLUE_BCC_LOCAL(CC_EQ, l_no_event);
  // A sequence started: the speed back to the copy.
  /* 00922E */ m68k_write16(A4 + gram::pr_advance, glue_nz<16>(m68k_read16(A4 + gram::pr_speed_copy))); glue_charge(20);
  /* 009234 */ m68k_write16(A4 + gram::pr_speed, glue_nz<16>(m68k_read16(A4 + gram::pr_speed_copy)));   glue_charge(20);
  /* 00923A */ GLUE_RTS(0);

  // A random message, drawn again while it equals the last one; a negative draw ends the step.
l_no_event:
  /* 00923C */ glue_btst(m68k_read8(A4 + gram::pr_contact_flags), 0);                              glue_charge(16);
  /* 009242 */ GLUE_BCC_LOCAL(CC_EQ, l_return);
l_draw:
  /* 009246 */ GLUE_JSR_L(009246, 00445A);
  /* 00924C */ glue_nz<16>(D0);                                                                    glue_charge(4);
  /* 00924E */ GLUE_BCC_LOCAL(CC_MI, l_return);
  /* 009252 */ glue_set<16>(D0, glue_nz<16>(D0 & 3));                                              glue_charge(8);
  /* 009256 */ glue_set<8>(D0, glue_nz<8>(m68k_read8(kMessageCodes + glue_sext16(D0))));           glue_charge(14);
  /* 00925A */ glue_cmp<8>(D0, m68k_read8(A4 + gram::pr_last_random_message));                     glue_charge(12);
  /* 00925E */ GLUE_BCC_LOCAL(CC_EQ, l_draw);
  /* 009260 */ guest_move_d<16>(D1, 1);                                                            glue_charge(8);
  /* 009264 */ GLUE_JSR_L(009264, 0102DC);
  /* 00926A */ glue_nz<16>(D0);                                                                    glue_charge(4);
  /* 00926C */ GLUE_BCC_LOCAL(CC_EQ, l_return);
  /* 009270 */ m68k_write8(A4 + gram::pr_last_random_message, glue_nz<8>(D0));                     glue_charge(12);
l_return:
  /* 009274 */ GLUE_RTS(0);

  // Object contact: counter slot 0 with 1 (D0 kept on the stack), then the
  // car event step with the speed copy unless a sequence runs or the car is
  // in the air.
l_object:
  /* 00927A */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D0));                                         glue_charge(8);
  /* 00927C */ guest_move_d<16>(D0, 1);                                                            glue_charge(8);
  /* 009280 */ GLUE_BSR_W(009280, 008BC8);
  /* 009284 */ guest_move_d<16>(D0, m68k_read16(A7)); A7 += 2;                                      glue_charge(8);
  /* 009286 */ guest_move_d<16>(D1, m68k_read16(A4 + gram::pr_sequence_a));                       glue_charge(12);
  /* 00928A */ guest_move_d<16>(D1, D1 | m68k_read16(A4 + gram::pr_sequence_b));                  glue_charge(12);
  /* 00928E */ GLUE_BCC_LOCAL(CC_NE, l_object_return);
  /* 009290 */ glue_nz<16>(m68k_read16(A4 + gram::pr_vertical_speed));                             glue_charge(12);
  /* 009294 */ GLUE_BCC(CC_EQ, 00929A);
l_object_return:
  /* 009298 */ GLUE_RTS(0);
}
