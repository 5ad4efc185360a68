// The track generator's random step: one chain of 32-bit additions with carry
// over four state longs and their constants. The accumulator is not reset
// between the longs and every carry enters the next addition, also across
// state longs; the carry out of the last one stays in X.
#include "guest/race_setup/race_setup.h"
#include "guest/guest_ops.h"

namespace {

constexpr uint32_t kStepConstants[4] = {0x736FA41F, 0x13243959, 0x86861142, 0x44F02127};

}  // namespace

// Returns the new S3 in D0 with N and Z from it, V and C clear, X the carry
// out of the last addition; D1 and A0 are kept (saved on the guest stack).
void func_0036E2() {
  GLUE_ENTER();
  /* 0036E2 */ A7 = glue_movem_predec(0x4080, A7, 1);                        glue_charge(24);  // MOVEM.L D1/A0,-(A7)
  /* 0036E6 */ D0 = glue_nz<32>(0);                                          glue_charge(4);
  /* 0036E8 */ g_cpu.SR = uint16_t(g_cpu.SR & 0xFF00);                       glue_charge(16);  // MOVE #0,CCR
  /* 0036EC */ A0 = A3V(track_rng_state);                                    glue_charge(8);
  // $0036F0-$003726: four blocks of five instructions. When the budget takes
  // them whole they run as one span: the chain in 64 bits, each long read and
  // written in guest order, the flags of the last block.
  if (glue_span_ready(208)) {
    uint32_t x = 0;
    for (uint32_t k : kStepConstants) {
      const uint64_t sum = uint64_t(D0) + m68k_read32(A0) + x;
      const uint64_t wide = (sum & 0xFFFFFFFFu) + k + (sum >> 32);
      D0 = uint32_t(wide);
      x = uint32_t(wide >> 32);
      m68k_write32(A0, D0); A0 += 4;
    }
    D1 = kStepConstants[3];
    g_cpu.SR = uint16_t((g_cpu.SR & 0xFFE0) | (x ? SR_X : 0) | (D0 & 0x80000000u ? SR_N : 0) | (D0 == 0 ? SR_Z : 0));
    glue_span_charge(20, 208);
  } else {
    for (uint32_t k : kStepConstants) {  // $0036F0, $0036FE, $00370C, $00371A
      D1 = glue_nz<32>(m68k_read32(A0));                                     glue_charge(12);
      D0 = glue_addx<32>(D0, D1);                                            glue_charge(8);
      D1 = glue_nz<32>(k);                                                   glue_charge(12);
      D0 = glue_addx<32>(D0, D1);                                            glue_charge(8);
      m68k_write32(A0, glue_nz<32>(D0)); A0 += 4;                            glue_charge(12);
    }
  }
  /* 003728 */ A7 = glue_movem_load(0x0102, A7, 1);                          glue_charge(28);  // MOVEM.L (A7)+,D1/A0
  /* 00372C */ GLUE_RTS(0);
}
