// The two stages of an actor of kind $F9: the draw dispatcher's entry records
// the actor (its bottom line, copies of its size and clip line) and runs the
// extent step with the data registers kept; at the end of each view pass the
// deferred draw draws the recorded actor, unless the pass drew a kind-$F8
// actor (bit 0 of pair_actor_flags) or recorded none (bit 1 clear).
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

// In: D1.w horizontal position, D2.w bottom view line (from the dispatcher's
// tail jump). Out: D0-D7 as on entry; the flags as the extent step left them.
void func_00C3C4() {
  GLUE_ENTER();
  g_split_sp_popped = 0;
  /* 00C3C4 */ m68k_write16(A3V(actor_saved_clip_line), glue_nz<16>(m68k_read16(A3V(actor_clip_line))));  glue_charge(20);
  /* 00C3CA */ m68k_write16(A3V(pair_actor_line), glue_nz<16>(D2));                                      glue_charge(12);
  /* 00C3CE */ m68k_write16(A3V(actor_saved_size), glue_nz<16>(m68k_read16(A3V(actor_size))));           glue_charge(20);
  /* 00C3D4 */ A7 = glue_movem_predec(0xFF00, A7, 1);                                                   glue_charge(72);
  /* 00C3D8 */ GLUE_BSR_W(00C3D8, 00C9B6);
  /* 00C3DC */ A7 = glue_movem_load(0x00FF, A7, 1);                                                     glue_charge(76);
  /* 00C3E0 */ GLUE_RTS(0);
}

// Out: D0.b = the flag byte; when it draws, D1.w and D2.w are the recorded
// position and bottom line and the kind-$F9 drawing routine goes on from here.
void func_00C3E2() {
  GLUE_ENTER();
  /* 00C3E2 */ guest_move_d<8>(D0, m68k_read8(A3V(pair_actor_flags)));                                  glue_charge(12);
  /* 00C3E6 */ glue_btst(D0, 0);                                                                         glue_charge(10);
  /* 00C3EA */ GLUE_BCC_LOCAL(CC_NE, done);
  /* 00C3EE */ glue_btst(m68k_read8(A3V(pair_actor_flags)), 1);                                         glue_charge(16);
  /* 00C3F4 */ GLUE_BCC_LOCAL(CC_EQ, done);
  /* 00C3F6 */ guest_move_d<16>(D1, m68k_read16(A3V(pair_actor_centre)));                               glue_charge(12);
  /* 00C3FA */ guest_move_d<16>(D2, m68k_read16(A3V(pair_actor_line)));                                 glue_charge(12);
  /* 00C3FE */ GLUE_BRA(00CA42);
done:
  /* 00C402 */ GLUE_RTS(0);
}
