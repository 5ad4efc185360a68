// Race frame loop: one frame body, then the frame wait until the race
// vertical handler has uploaded it (each pass of a wait yields the game
// coroutine), the handoff word passed on, and the race_over test. Once the
// race is over: one more frame, the race palettes cleared, the closing fade,
// frames until the fade reports its end, and the RTS that returns to the race
// main's caller. $0065F2 is a state boundary site and an entry of its own.
#include "guest/guest_ops.h"
#include "guest/race_loop/race_loop.h"

void func_0065EE() {
  GLUE_ENTER();
  /* 0065EE */ GLUE_JSR_W(0065EE, 0067B6);
  /* 0065F2 */ GLUE_FALL(0065F2);
}

void func_0065F2() {
  GLUE_ENTER();
l_wait:
  /* 0065F2 */ GLUE_HOOK(0065F2);
  /* 0065F2 */ glue_nz<8>(m68k_read8(A3V(race_frame_ready)));                          glue_charge(12);
  /* 0065F6 */ GLUE_WAIT_LOOP(CC_NE, l_wait);
  /* 0065F8 */ m68k_write16(A3V(frame_handoff_copy), glue_nz<16>(m68k_read16(A3V(frame_handoff)))); glue_charge(20);
  /* 0065FE */ m68k_read16(A3V(frame_handoff)); m68k_write16(A3V(frame_handoff), glue_clr()); glue_charge(16);
  /* 006602 */ glue_nz<16>(m68k_read16(A3V(race_over)));                               glue_charge(12);
  /* 006606 */ GLUE_BCC(CC_EQ, 0065EE);
  // Race over: one more frame, the target palettes cleared, the closing fade.
  /* 006608 */ GLUE_JSR_W(006608, 0067B6);
  /* 00660C */ A0 = gram::race_palettes;                                               glue_charge(12);
  /* 006612 */ glue_set<16>(D7, glue_nz<16>(31));                                      glue_charge(8);
l_clear:
  /* 006616 */ m68k_read32(A0); m68k_write32(A0, glue_clr()); A0 += 4;                glue_charge(20);
  /* 006618 */ GLUE_DBRA(7, l_clear);
l_wait2:
  /* 00661C */ glue_nz<8>(m68k_read8(A3V(race_frame_ready)));                          glue_charge(12);
  /* 006620 */ GLUE_WAIT_LOOP(CC_NE, l_wait2);
  /* 006622 */ m68k_write16(A3V(frame_handoff_copy), glue_nz<16>(m68k_read16(A3V(frame_handoff)))); glue_charge(20);
  /* 006628 */ m68k_read16(A3V(frame_handoff)); m68k_write16(A3V(frame_handoff), glue_clr()); glue_charge(16);
  /* 00662C */ m68k_read16(A3V(race_fade_step)); m68k_write16(A3V(race_fade_step), glue_clr()); glue_charge(16);
  /* 006630 */ m68k_write16(A3V(race_fade_state), glue_nz<16>(1));                    glue_charge(16);
  /* 006636 */ m68k_write16(A3V(race_fade_mode), glue_nz<16>(2));                     glue_charge(16);
l_fade:
  /* 00663C */ GLUE_JSR_W(00663C, 0067B6);
l_wait3:
  /* 006640 */ glue_nz<8>(m68k_read8(A3V(race_frame_ready)));                          glue_charge(12);
  /* 006644 */ GLUE_WAIT_LOOP(CC_NE, l_wait3);
  /* 006646 */ m68k_write16(A3V(frame_handoff_copy), glue_nz<16>(m68k_read16(A3V(frame_handoff)))); glue_charge(20);
  /* 00664C */ m68k_read16(A3V(frame_handoff)); m68k_write16(A3V(frame_handoff), glue_clr()); glue_charge(16);
  /* 006650 */ glue_nz<16>(m68k_read16(A3V(race_fade_state)));                         glue_charge(12);
  /* 006654 */ GLUE_BCC_LOCAL(CC_PL, l_fade);
  /* 006656 */ GLUE_RTS(0);
}
