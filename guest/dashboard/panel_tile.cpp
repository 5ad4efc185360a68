// One 32-byte tile to VRAM by CPU writes: the VRAM-write command long for the
// byte address in D5.w, then the eight longs at A2 to the data port. The copy
// runs through A0 and D7, both saved around it; D5 and A2 keep their values.
#include "guest/dashboard/dashboard.h"
#include "guest/guest_ops.h"

void func_00FC2E() {
  GLUE_ENTER();
  /* 00FC2E */ A7 -= 4; m68k_write32(A7, A0);                                        glue_charge(12);
  /* 00FC30 */ A7 -= 4; m68k_write32(A7, glue_nz<32>(D7));                           glue_charge(12);
  /* 00FC32 */ A7 -= 2; m68k_write16(A7, glue_nz<16>(D5));                           glue_charge(8);
  /* 00FC34 */ guest_move_d<16>(D7, D5);                                             glue_charge(4);
  /* 00FC36 */ D7 = glue_nz<32>(D7 & 0xFFFF);                                        glue_charge(16);
  /* 00FC3C */ D7 = glue_lsl<32>(D7, 2);                                             glue_charge(12);
  /* 00FC3E */ glue_set<16>(D7, glue_lsr<16>(D7, 2));                                glue_charge(10);
  /* 00FC40 */ D7 = glue_bset(D7, 14);                                               glue_charge(12);
  /* 00FC44 */ glue_swap(D7);                                                        glue_charge(4);
  /* 00FC46 */ m68k_write32(A6 + 4, glue_nz<32>(D7));                                glue_charge(16);
  /* 00FC4A */ guest_move_d<16>(D5, m68k_read16(A7)); A7 += 2;                      glue_charge(8);
  /* 00FC4C */ A0 = A2;                                                              glue_charge(4);
  /* 00FC4E */ D7 = glue_nz<32>(7);                                                  glue_charge(4);
l_long:
  /* 00FC50 */ m68k_write32(A6, glue_nz<32>(m68k_read32(A0))); A0 += 4;             glue_charge(20);
  /* 00FC52 */ GLUE_DBRA(7, l_long);
  /* 00FC56 */ D7 = glue_nz<32>(m68k_read32(A7)); A7 += 4;                          glue_charge(12);
  /* 00FC58 */ A0 = m68k_read32(A7); A7 += 4;                                        glue_charge(12);
  /* 00FC5A */ GLUE_RTS(0);
}
