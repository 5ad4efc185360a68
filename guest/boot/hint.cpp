// Horizontal-interrupt handlers of the line-scroll screens: each sends the
// next word of a per-line table (A5, left by the vertical partner and carried
// from one interrupt to the next) to the VDP.
#include "guest/boot/sys.h"
#include "guest/guest_ram.h"
#include "runtime/glue_helpers.h"
#include "guest/regs.h"

// Vertical-scroll step: the word at (A5)+ to VSRAM 0, then VSRAM 0 addressed
// again for the next line.
void func_021472() {
  GLUE_ENTER();
  /* 021472 */ m68k_write16(A6, glue_nz<16>(m68k_read16(A5))); A5 += 2;      glue_charge(12);
  /* 021474 */ m68k_write32(A6 + 4, glue_nz<32>(0x40000010));                glue_charge(24);
  /* 02147C */ GLUE_RTE();
}

// The same three instructions stand at $01FD3C and $023C54.
void func_01FD3C() {
  GLUE_ENTER();
  GLUE_FALL(021472);
}

void func_023C54() {
  GLUE_ENTER();
  GLUE_FALL(021472);
}

// The text scene's ring: the word at (A5)+ to the next horizontal-scroll
// entry; past the ring's 512 words A5 wraps to its start. The wrap test comes
// after the write, so A5 one word past the ring sends that word first.
void func_022C98() {
  GLUE_ENTER();
  /* 022C98 */ m68k_write16(A6, glue_nz<16>(m68k_read16(A5))); A5 += 2;      glue_charge(12);
  /* 022C9A */ A7 = glue_movem_predec(0x80C0, A7, 1);                        glue_charge(32);  // d0/a0-a1
  /* 022C9E */ A0 = gram::decomp_buffer;                                     glue_charge(12);
  /* 022CA4 */ A1 = A0 + 6;                                                  glue_charge(8);
  /* 022CA8 */ D0 = glue_nz<32>(A5);                                         glue_charge(4);
  /* 022CAA */ D0 = glue_sub<32>(D0, A1);                                    glue_charge(8);
  /* 022CAC */ glue_cmp<32>(D0, 0x400);                                      glue_charge(14);
  /* 022CB2 */ GLUE_BCC_LOCAL(CC_LT, restore);
  /* 022CB4 */ A5 = A1;                                                      glue_charge(4);
restore:
  /* 022CB6 */ A7 = glue_movem_load(0x0301, A7, 1);                          glue_charge(36);
  /* 022CBA */ GLUE_RTE();
}
