// Track objects: the runner calls each TrackObject's handler (+12) with A0 at
// the record; the flight handler moves an object in the air until its height
// would drop below 0, the crossing handler moves an object across again and
// again after its start delay. Also the race random step they and the race
// logic draw from.
#include "guest/guest_ops.h"
#include "guest/race_setup/race_setup.h"
#include "guest/race_state/race_state.h"
#include "guest/routines.h"

// race_rng16_state := 1509 x + 41, by shifts and adds; D0.w the new word with
// N and Z from it, D1 and D2 restored sign-extended from their saved words.
void func_00445A() {
  GLUE_ENTER();
  /* 00445A */ A7 = glue_movem_predec(0x6000, A7, 0);                                     glue_charge(16);
  /* 00445E */ guest_move_d<16>(D0, m68k_read16(A3V(race_rng16_state)));                 glue_charge(12);
  /* 004462 */ guest_move_d<16>(D1, D0);                                                  glue_charge(4);
  /* 004464 */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                     glue_charge(14);
  /* 004466 */ guest_move_d<16>(D2, D0);                                                  glue_charge(4);
  /* 004468 */ glue_set<16>(D0, glue_lsl<16>(D0, 1));                                     glue_charge(8);
  /* 00446A */ glue_set<16>(D2, glue_sub<16>(D2, D1));                                    glue_charge(4);
  /* 00446C */ glue_set<16>(D0, glue_add<16>(D0, D2));                                    glue_charge(4);
  /* 00446E */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                     glue_charge(12);
  /* 004470 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                    glue_charge(4);
  /* 004472 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                     glue_charge(10);
  /* 004474 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                    glue_charge(4);
  /* 004476 */ glue_set<16>(D0, glue_add<16>(D0, 41));                                    glue_charge(8);
  /* 00447A */ m68k_write16(A3V(race_rng16_state), glue_nz<16>(D0));                     glue_charge(12);
  /* 00447E */ A7 = glue_movem_load(0x0006, A7, 0);                                       glue_charge(20);
  /* 004482 */ GLUE_RTS(0);
}

void func_00E418() {
  GLUE_ENTER();
  /* 00E418 */ guest_move_d<16>(D7, m68k_read16(A3V(track_object_count)));               glue_charge(12);
  /* 00E41C */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00E41E */ glue_set<16>(D7, glue_sub<16>(D7, 1));                                     glue_charge(4);
  /* 00E420 */ A0 = gram::track_object_table;                                             glue_charge(12);
l_object:
  /* 00E426 */ A1 = m68k_read32(A0 + TrackObject::handler);                               glue_charge(16);
  /* 00E42A */ GLUE_JSR_AN(00E42A, 1);
  /* 00E42C */ A0 = A0 + TrackObject::size;                                               glue_charge(8);
  /* 00E430 */ GLUE_DBRA(7, l_object);
l_done:
  /* 00E434 */ GLUE_RTS(0);
}

// Flight: a step that would flip the sign of +0 is dropped; the vertical
// speed falls by 64 per step and the flight ends at height 0.
void func_00E436() {
  GLUE_ENTER();
  /* 00E436 */ guest_move_d<16>(D1, m68k_read16(A0 + TrackObject::height));              glue_charge(12);
  /* 00E43A */ GLUE_BCC_LOCAL(CC_EQ, l_done);
  /* 00E43C */ guest_move_d<16>(D2, m68k_read16(A0 + TrackObject::position));            glue_charge(8);
  /* 00E43E */ guest_move_d<16>(D3, D2);                                                  glue_charge(4);
  /* 00E440 */ glue_set<16>(D2, glue_add<16>(D2, m68k_read16(A0 + TrackObject::lateral_speed))); glue_charge(12);
  /* 00E444 */ glue_set<16>(D3, glue_nz<16>(D3 ^ D2));                                    glue_charge(4);
  /* 00E446 */ GLUE_BCC_LOCAL(CC_MI, l_fall);
  /* 00E448 */ m68k_write16(A0 + TrackObject::position, glue_nz<16>(D2));                glue_charge(8);
l_fall:
  /* 00E44A */ guest_move_d<16>(D0, m68k_read16(A0 + TrackObject::vertical_speed));      glue_charge(12);
  /* 00E44E */ glue_set<16>(D0, glue_sub<16>(D0, 64));                                    glue_charge(8);
  /* 00E452 */ m68k_write16(A0 + TrackObject::vertical_speed, glue_nz<16>(D0));          glue_charge(12);
  /* 00E456 */ glue_set<16>(D1, glue_add<16>(D1, D0));                                    glue_charge(4);
  /* 00E458 */ m68k_write16(A0 + TrackObject::height, glue_nz<16>(D1));                  glue_charge(12);
  /* 00E45C */ glue_nz<16>(m68k_read16(A0 + TrackObject::height));                        glue_charge(12);
  /* 00E460 */ GLUE_BCC_LOCAL(CC_PL, l_done);
  /* 00E462 */ m68k_read16(A0 + TrackObject::height); m68k_write16(A0 + TrackObject::height, glue_clr()); glue_charge(16);
l_done:
  /* 00E466 */ GLUE_RTS(0);
}

// Crossing: after the start delay +0 moves by +6; a sum of $1FFF or more
// restarts at $E001 and stores a random 144..175 into word +6 of the
// PlayerRecord at A4 (the object keeps its own step).
void func_00E46C() {
  GLUE_ENTER();
  /* 00E46C */ guest_move_d<16>(D1, m68k_read16(A0 + TrackObject::start_delay));         glue_charge(12);
  /* 00E470 */ GLUE_BCC_LOCAL(CC_NE, l_delay);
  /* 00E472 */ guest_move_d<16>(D1, m68k_read16(A0 + TrackObject::position));            glue_charge(8);
  /* 00E474 */ glue_set<16>(D1, glue_add<16>(D1, m68k_read16(A0 + TrackObject::lateral_speed))); glue_charge(12);
  /* 00E478 */ glue_cmp<16>(D1, 0x1FFF);                                                  glue_charge(8);
  /* 00E47C */ GLUE_BCC_LOCAL(CC_LT, l_store);
  /* 00E47E */ guest_move_d<16>(D1, 0xE001);                                              glue_charge(8);
  /* 00E482 */ GLUE_JSR_W(00E482, 00445A);
  /* 00E486 */ glue_set<16>(D0, glue_nz<16>(D0 & 0x1F));                                  glue_charge(8);
  /* 00E48A */ glue_set<16>(D0, glue_add<16>(D0, 144));                                   glue_charge(8);
  /* 00E48E */ m68k_write16(A4 + gram::pr_lateral + 2, glue_nz<16>(D0));                 glue_charge(12);  // the lateral fraction
l_store:
  /* 00E492 */ m68k_write16(A0 + TrackObject::position, glue_nz<16>(D1));                glue_charge(8);
  /* 00E494 */ GLUE_RTS(0);
l_delay:
  /* 00E496 */ glue_set<16>(D1, glue_sub<16>(D1, 1));                                     glue_charge(4);
  /* 00E498 */ m68k_write16(A0 + TrackObject::start_delay, glue_nz<16>(D1));             glue_charge(12);
  /* 00E49C */ GLUE_RTS(0);
}
