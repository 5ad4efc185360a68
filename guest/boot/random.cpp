// Random number steps: the cold-start seeds of the three states and the
// 16-bit step x' = 1509 x + 41 on rng16_state, computed with shifts and adds.
#include "guest/boot/boot.h"
#include "guest/guest_ops.h"

void func_00441A() {
  GLUE_ENTER();
  /* 00441A */ m68k_write16(A3V(rng16_state), glue_nz<16>(0x3A7D));                             glue_charge(16);
  /* 004420 */ m68k_write16(A3V(race_rng16_state), glue_nz<16>(0x4261));                        glue_charge(16);
  /* 004426 */ m68k_write32(A3V(rng_state), glue_nz<32>(0x3A7D5678));                           glue_charge(24);
  /* 00442E */ GLUE_RTS(0);
}

void func_004430() {
  GLUE_ENTER();
  /* 004430 */ A7 = glue_movem_predec(0x6000, A7, 0);                                           glue_charge(16);
  /* 004434 */ guest_move_d<16>(D0, m68k_read16(A3V(rng16_state)));                             glue_charge(12);
  // $004438-$00444C touch only D0-D2 and the flags: one closed-form span when
  // the budget allows (D1 = x, D2 = 15x, D0 = 1509x + 41 with ADDI's flags).
  if (glue_span_ready(76)) {
    const uint32_t x = D0 & 0xFFFF;
    glue_set<16>(D1, x);
    glue_set<16>(D2, x * 15);
    glue_set<16>(D0, glue_add<16>(x * 1509, 41));
    glue_span_charge(11, 76);
  } else {
    /* 004438 */ guest_move_d<16>(D1, D0);                                                        glue_charge(4);
    /* 00443A */ glue_set<16>(D0, glue_lsl<16>(D0, 4));                                           glue_charge(14);
    /* 00443C */ guest_move_d<16>(D2, D0);                                                        glue_charge(4);
    /* 00443E */ glue_set<16>(D0, glue_lsl<16>(D0, 1));                                           glue_charge(8);
    /* 004440 */ glue_set<16>(D2, glue_sub<16>(D2, D1));                                          glue_charge(4);
    /* 004442 */ glue_set<16>(D0, glue_add<16>(D0, D2));                                          glue_charge(4);
    /* 004444 */ glue_set<16>(D0, glue_lsl<16>(D0, 3));                                           glue_charge(12);
    /* 004446 */ glue_set<16>(D0, glue_add<16>(D0, D1));                                          glue_charge(4);
    /* 004448 */ glue_set<16>(D0, glue_lsl<16>(D0, 2));                                           glue_charge(10);
    /* 00444A */ glue_set<16>(D0, glue_add<16>(D0, D1));                                          glue_charge(4);
    /* 00444C */ glue_set<16>(D0, glue_add<16>(D0, 41));                                          glue_charge(8);
  }
  /* 004450 */ m68k_write16(A3V(rng16_state), glue_nz<16>(D0));                                 glue_charge(12);
  /* 004454 */ A7 = glue_movem_load(0x0006, A7, 0);                                             glue_charge(20);
  /* 004458 */ GLUE_RTS(0);
}
