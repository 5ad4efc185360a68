// The extent step of an actor of kind $F9: marks the actor as handled for the
// pass (actor_drawn, bit 1 of pair_actor_flags) and, when its box shows,
// leaves its centre and half width in pair_actor_centre and pair_actor_extent
// for the kind-$F8 actor's band kernel and the deferred draw. The half width
// is $FFFF when the box lies off the screen horizontally; a box that starts at
// or below the clip line leaves its half height there instead.
#include "guest/actors/actors.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"
#include "guest/sprites/span.h"

// In: D1.w centre x, D2.w the actor's line y, A3 the RAM base; the size and
// clip line copies of func_00C3C4. D0, D3, D4, D6 (and D2 when the actor
// reaches the clip line) come back changed; the caller restores them.
void func_00C9B6() {
  GLUE_ENTER();
  // ST writes the byte without reading it; the flags keep their values.
  /* 00C9B6 */ m68k_write8(A3V(actor_drawn), 0xFF);                                   glue_charge(16);
  /* 00C9BA */ m68k_write8(A3V(pair_actor_flags), glue_bset(m68k_read8(A3V(pair_actor_flags)), 1)); glue_charge(20);
  /* 00C9C0 */ glue_nz<16>(D2);                                                         glue_charge(4);
  /* 00C9C2 */ GLUE_BCC_LOCAL(CC_MI, done);
  // Half width w = a + (a >> 2), a = s >> 4; the edges; $FFFF when off screen.
  /* 00C9C4 */ guest_move_d<16>(D0, m68k_read16(A3V(actor_saved_size)));              glue_charge(12);
  /* 00C9C8 */ glue_set<16>(D0, glue_lsr<16>(D0, 4));                                 glue_charge(14);
  /* 00C9CA */ GLUE_BCC_LOCAL(CC_EQ, off_screen);
  /* 00C9CC */ guest_move_d<16>(D4, D0);                                              glue_charge(4);
  /* 00C9CE */ glue_set<16>(D0, glue_lsr<16>(D0, 2));                                 glue_charge(10);
  {
    const SpriteSpan s = span_begin(6, 28);
    /* 00C9D0 */ glue_set<16>(D0, glue_add<16>(D0, D4));                              span_step(s, 4);
    /* 00C9D2 */ guest_move_d<16>(D4, D1);                                            span_step(s, 4);
    /* 00C9D4 */ guest_move_d<16>(D6, D1);                                            span_step(s, 4);
    /* 00C9D6 */ glue_set<16>(D4, glue_add<16>(D4, D0));                              span_step(s, 4);
    /* 00C9D8 */ glue_set<16>(D6, glue_sub<16>(D6, D0));                              span_step(s, 4);
    /* 00C9DA */ glue_cmp<16>(D4, 0xFF80);                                            span_step(s, 8);
    span_end(s);
  }
  /* 00C9DE */ GLUE_BCC_LOCAL(CC_LT, off_screen);
  /* 00C9E0 */ glue_cmp<16>(D6, 0x0080);                                              glue_charge(8);
  /* 00C9E4 */ GLUE_BCC_LOCAL(CC_GT, off_screen);
  /* 00C9E6 */ GLUE_BRA_LOCAL(on_screen);
off_screen:
  /* 00C9E8 */ glue_set<16>(D4, glue_nz<16>(D4 | 0xFFFF));                            glue_charge(8);
  /* 00C9EC */ GLUE_BRA_LOCAL(height);
on_screen:
  /* 00C9EE */ guest_move_d<16>(D4, D0);                                              glue_charge(4);
height:
  // Half height V = (s >> 5) + (s >> 6); top = y - V.
  /* 00C9F0 */ guest_move_d<16>(D0, m68k_read16(A3V(actor_saved_size)));              glue_charge(12);
  /* 00C9F4 */ glue_set<16>(D0, glue_lsr<16>(D0, 5));                                 glue_charge(16);
  /* 00C9F6 */ guest_move_d<16>(D6, D0);                                              glue_charge(4);
  /* 00C9F8 */ glue_set<16>(D6, glue_lsr<16>(D6, 1));                                 glue_charge(8);
  /* 00C9FA */ glue_set<16>(D0, glue_add<16>(D0, D6));                                glue_charge(4);
  /* 00C9FC */ GLUE_BCC_LOCAL(CC_MI, done);
  {
    const SpriteSpan s = span_begin(3, 12);
    /* 00C9FE */ guest_move_d<16>(D3, D2);                                            span_step(s, 4);
    /* 00CA00 */ glue_set<16>(D3, glue_sub<16>(D3, D0));                              span_step(s, 4);
    /* 00CA02 */ glue_nz<16>(D3);                                                     span_step(s, 4);
    span_end(s);
  }
  /* 00CA04 */ GLUE_BCC_LOCAL(CC_PL, top_in_view);
  // Top above line 0: the lines y down to 0.
  {
    const SpriteSpan s = span_begin(2, 8);
    /* 00CA06 */ glue_set<16>(D0, glue_add<16>(D0, D3));                              span_step(s, 4);
    /* 00CA08 */ glue_set<16>(D0, glue_add<16>(D0, 1));                               span_step(s, 4);
    span_end(s);
  }
  /* 00CA0A */ GLUE_BRA_LOCAL(count);
top_in_view:
  // A box from the clip line on keeps its half height as the extent.
  /* 00CA0C */ glue_cmp<16>(D3, m68k_read16(A3V(actor_saved_clip_line)));             glue_charge(12);
  /* 00CA10 */ GLUE_BCC_LOCAL(CC_LT, above_clip);
  /* 00CA12 */ glue_set<16>(D4, glue_nz<16>(D4 | 0xFFFF));                            glue_charge(8);
  /* 00CA16 */ GLUE_BRA_LOCAL(store);
above_clip:
  /* 00CA18 */ glue_cmp<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));             glue_charge(12);
  /* 00CA1C */ GLUE_BCC_LOCAL(CC_LT, count);
  /* 00CA1E */ guest_move_d<16>(D2, m68k_read16(A3V(actor_saved_clip_line)));         glue_charge(12);
  {
    const SpriteSpan s = span_begin(3, 12);
    /* 00CA22 */ glue_set<16>(D2, glue_sub<16>(D2, 1));                               span_step(s, 4);
    /* 00CA24 */ guest_move_d<16>(D0, D2);                                            span_step(s, 4);
    /* 00CA26 */ glue_set<16>(D0, glue_sub<16>(D0, D3));                              span_step(s, 4);
    span_end(s);
  }
count:
  /* 00CA28 */ glue_set<16>(D0, glue_sub<16>(D0, 1));                                 glue_charge(4);
  /* 00CA2A */ GLUE_BCC_LOCAL(CC_MI, done);
  /* 00CA2C */ guest_move_d<16>(D0, D4);                                              glue_charge(4);
  /* 00CA2E */ GLUE_BCC_LOCAL(CC_EQ, done);
store:
  /* 00CA30 */ m68k_write16(A3V(pair_actor_centre), glue_nz<16>(D1));                 glue_charge(12);
  /* 00CA34 */ m68k_write16(A3V(pair_actor_extent), glue_nz<16>(D0));                 glue_charge(12);
done:
  /* 00CA38 */ GLUE_RTS(0);
}
