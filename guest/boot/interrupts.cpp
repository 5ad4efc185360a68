// Interrupt installation: the boot handler pair with its first vertical
// interrupt and the sound CPU start, the boot handlers themselves, and the
// switch that leaves a screen (after every race) for the front end's default
// handler pair. Each installer writes the opcode word and the target of the
// vertical trampoline, then of the horizontal one, with interrupts masked.
#include "guest/boot/boot.h"
#include "guest/fe_helpers/scene_steps.h"
#include "guest/guest_ops.h"
#include "guest/routines.h"

// The handler pair and the frame wait are the scenes' shared steps
// (guest/fe_helpers/scene_steps.h): the boot writes and waits the same way.

void func_00204C() {
  GLUE_ENTER();
  // 1. The boot pair.
  /* 00204C */ fe_handler_pair(0x002098, 0x0020C0);
  // 2.
  /* 002070 */ m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_clr()); glue_charge(20);
  // 3-5. One vertical interrupt (level 6 taken, level 4 not).
  /* 002076 */ g_cpu.SR = 0x2500;                                                               glue_charge(16);
  /* 00207A */ fe_frame_wait();
  /* 00208C */ g_cpu.SR = 0x2700;                                                               glue_charge(16);
  // 6. The sound CPU's program copied and started.
  /* 002090 */ GLUE_JSR_L(002090, 024C76);
  /* 002096 */ GLUE_BRA(0020C2);
}

void func_002098() {
  GLUE_ENTER();
  /* 002098 */ A7 = glue_movem_predec(0x8100, A7, 0);                                           glue_charge(16);
  /* 00209C */ g_cpu.SR = 0x2700;                                                               glue_charge(16);
  /* 0020A0 */ guest_move_d<16>(D7, 6);                                                         glue_charge(8);
  /* 0020A4 */ guest_move_d<16>(D0, m68k_read16(A6 + 4));                                       glue_charge(12);
  /* 0020A8 */ glue_set<16>(D0, glue_nz<16>(D0 & 1));                                           glue_charge(8);
  /* 0020AC */ GLUE_BCC_LOCAL(CC_EQ, wait);
  /* 0020AE */ guest_move_d<16>(D7, 0);                                                         glue_charge(8);
wait:
  /* 0020B2 */ GLUE_DBRA(7, wait);
  /* 0020B6 */ { const uint32_t v = m68k_read16(gram::vblank_counter); m68k_write16(gram::vblank_counter, glue_add<16>(v, 1)); } glue_charge(20);
  /* 0020BC */ A7 = glue_movem_load(0x0081, A7, 0);                                             glue_charge(20);
  GLUE_FALL(0020C0);
}

void func_0020C0() {
  GLUE_ENTER();
  /* 0020C0 */ GLUE_RTE();
}

void func_0020C2() {
  GLUE_ENTER();
  /* 0020C2 */ GLUE_RTS(0);
}

void func_02301E() {
  GLUE_ENTER();
  // 1. One vertical blank with the pair in force.
  /* 02301E */ fe_frame_wait();
  // 2-4. Display off, then DMA off, each written to the control port.
  /* 023030 */ g_cpu.SR = 0x2700;                                                               glue_charge(16);
  /* 023034 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) & 0xFFBF)); glue_charge(24);
  /* 02303C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));         glue_charge(24);
  /* 023044 */ m68k_write16(gram::vdp_reg1_shadow, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow) & 0xFFEF)); glue_charge(24);
  /* 02304C */ m68k_write16(A6 + 4, glue_nz<16>(m68k_read16(gram::vdp_reg1_shadow)));         glue_charge(24);
  // 5-6. Z80 bus released; sound request.
  /* 023054 */ m68k_write16(0xA11100, glue_nz<16>(0));                                          glue_charge(20);
  /* 02305C */ GLUE_JSR_L(02305C, 025298);
  // 7. Boot pair and sound CPU restart only when sound_mode and demo_mode are both 0.
  /* 023062 */ guest_move_d<16>(D0, m68k_read16(A3V(sound_mode)));                              glue_charge(12);
  /* 023066 */ glue_set<16>(D0, glue_nz<16>(D0 | m68k_read16(A3V(demo_mode))));                 glue_charge(12);
  /* 02306A */ GLUE_BCC_LOCAL(CC_NE, keep);
  /* 02306C */ GLUE_JSR_L(02306C, 00204C);
keep:
  // 8. The front end's default pair.
  /* 023072 */ fe_handler_pair(0x01E722, 0x01E762);
  /* 023096 */ GLUE_RTS(0);
}
