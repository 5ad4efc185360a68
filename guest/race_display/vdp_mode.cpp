// The race screen's VDP mode: the 19 register command words of the race
// display written to the control port in register order, each recorded in
// vdp_reg_shadow except those of registers 6, 8, 9 and 14 (no function in
// the display mode; three NOPs stand where their store would be, so their
// shadow slots keep what they held). Interrupts stay masked on return.
#include "guest/guest_ops.h"
#include "guest/race_display/race_display.h"
#include "guest/sprites/span.h"

namespace {

constexpr uint32_t kShadow = gram::vdp_reg_shadow;  // register n's word at +2n

}  // namespace

void func_002520() {
  GLUE_ENTER();
  /* 002520 */ g_cpu.SR = 0x2700;                                                              glue_charge(16);
  /* 002524 */ m68k_write16(A6 + 4, glue_nz<16>(0x8014));                                     glue_charge(16);  // register 0
  /* 00252A */ m68k_write16(kShadow + 0, glue_nz<16>(0x8014));                                glue_charge(20);
  /* 002532 */ m68k_write16(A6 + 4, glue_nz<16>(0x8124));                                     glue_charge(16);  // register 1
  /* 002538 */ m68k_write16(kShadow + 2, glue_nz<16>(0x8124));                                glue_charge(20);
  /* 002540 */ m68k_write16(A6 + 4, glue_nz<16>(0x8230));                                     glue_charge(16);  // register 2
  /* 002546 */ m68k_write16(kShadow + 4, glue_nz<16>(0x8230));                                glue_charge(20);
  /* 00254E */ m68k_write16(A6 + 4, glue_nz<16>(0x8300));                                     glue_charge(16);  // register 3
  /* 002554 */ m68k_write16(kShadow + 6, glue_nz<16>(0x8300));                                glue_charge(20);
  /* 00255C */ m68k_write16(A6 + 4, glue_nz<16>(0x8407));                                     glue_charge(16);  // register 4
  /* 002562 */ m68k_write16(kShadow + 8, glue_nz<16>(0x8407));                                glue_charge(20);
  /* 00256A */ m68k_write16(A6 + 4, glue_nz<16>(0x855F));                                     glue_charge(16);  // register 5
  /* 002570 */ m68k_write16(kShadow + 10, glue_nz<16>(0x855F));                               glue_charge(20);
  /* 002578 */ m68k_write16(A6 + 4, glue_nz<16>(0x8600));                                     glue_charge(16);  // register 6
  {  // no shadow slot: three NOPs, one register span
    const SpriteSpan s = span_begin(3, 12);
    /* 00257E */ span_step(s, 4);  // NOP
    /* 002580 */ span_step(s, 4);  // NOP
    /* 002582 */ span_step(s, 4);  // NOP
    span_end(s);
  }
  /* 002584 */ m68k_write16(A6 + 4, glue_nz<16>(0x8700));                                     glue_charge(16);  // register 7
  /* 00258A */ m68k_write16(kShadow + 14, glue_nz<16>(0x8700));                               glue_charge(20);
  /* 002592 */ m68k_write16(A6 + 4, glue_nz<16>(0x8800));                                     glue_charge(16);  // register 8
  {  // no shadow slot: three NOPs, one register span
    const SpriteSpan s = span_begin(3, 12);
    /* 002598 */ span_step(s, 4);  // NOP
    /* 00259A */ span_step(s, 4);  // NOP
    /* 00259C */ span_step(s, 4);  // NOP
    span_end(s);
  }
  /* 00259E */ m68k_write16(A6 + 4, glue_nz<16>(0x8900));                                     glue_charge(16);  // register 9
  {  // no shadow slot: three NOPs, one register span
    const SpriteSpan s = span_begin(3, 12);
    /* 0025A4 */ span_step(s, 4);  // NOP
    /* 0025A6 */ span_step(s, 4);  // NOP
    /* 0025A8 */ span_step(s, 4);  // NOP
    span_end(s);
  }
  /* 0025AA */ m68k_write16(A6 + 4, glue_nz<16>(0x8A00));                                     glue_charge(16);  // register 10
  /* 0025B0 */ m68k_write16(kShadow + 20, glue_nz<16>(0x8A00));                               glue_charge(20);
  /* 0025B8 */ m68k_write16(A6 + 4, glue_nz<16>(0x8B03));                                     glue_charge(16);  // register 11
  /* 0025BE */ m68k_write16(kShadow + 22, glue_nz<16>(0x8B03));                               glue_charge(20);
  /* 0025C6 */ m68k_write16(A6 + 4, glue_nz<16>(0x8C00));                                     glue_charge(16);  // register 12
  /* 0025CC */ m68k_write16(kShadow + 24, glue_nz<16>(0x8C00));                               glue_charge(20);
  /* 0025D4 */ m68k_write16(A6 + 4, glue_nz<16>(0x8D2E));                                     glue_charge(16);  // register 13
  /* 0025DA */ m68k_write16(kShadow + 26, glue_nz<16>(0x8D2E));                               glue_charge(20);
  /* 0025E2 */ m68k_write16(A6 + 4, glue_nz<16>(0x8E00));                                     glue_charge(16);  // register 14
  {  // no shadow slot: three NOPs, one register span
    const SpriteSpan s = span_begin(3, 12);
    /* 0025E8 */ span_step(s, 4);  // NOP
    /* 0025EA */ span_step(s, 4);  // NOP
    /* 0025EC */ span_step(s, 4);  // NOP
    span_end(s);
  }
  /* 0025EE */ m68k_write16(A6 + 4, glue_nz<16>(0x8F02));                                     glue_charge(16);  // register 15
  /* 0025F4 */ m68k_write16(kShadow + 30, glue_nz<16>(0x8F02));                               glue_charge(20);
  /* 0025FC */ m68k_write16(A6 + 4, glue_nz<16>(0x9011));                                     glue_charge(16);  // register 16
  /* 002602 */ m68k_write16(kShadow + 32, glue_nz<16>(0x9011));                               glue_charge(20);
  /* 00260A */ m68k_write16(A6 + 4, glue_nz<16>(0x9100));                                     glue_charge(16);  // register 17
  /* 002610 */ m68k_write16(kShadow + 34, glue_nz<16>(0x9100));                               glue_charge(20);
  /* 002618 */ m68k_write16(A6 + 4, glue_nz<16>(0x9201));                                     glue_charge(16);  // register 18
  /* 00261E */ m68k_write16(kShadow + 36, glue_nz<16>(0x9201));                               glue_charge(20);
  /* 002626 */ GLUE_RTS(0);
}
