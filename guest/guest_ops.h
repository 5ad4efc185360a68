// Shorthands for translated routine sources (include only from guest/**/*.cpp
// and the bench's model translations):
// the guest registers by their names (guest/regs.h) and the A3-relative effective address of
// a work-RAM variable. A routine reaches a variable as d16(A3) only where the
// guest does; A3V refuses at compile time a variable out of reach of A3.
#pragma once

#include "guest/guest_ram.h"
#include "runtime/glue_helpers.h"
// Register names last: they are macros.
#include "guest/regs.h"


// d16(A3) with the displacement of a named variable (plus a byte offset).
GLUE_INLINE uint32_t guest_a3(int16_t disp) { return g_cpu.A[3] + glue_sext16(uint16_t(disp)); }
#define A3V(name) A3VO(name, 0)
#define A3VO(name, off)                                                                    \
  ([] {                                                                                    \
    static_assert(gram::a3_reachable(gram::name + (off)), #name " is out of reach of A3"); \
  }(),                                                                                     \
   guest_a3(gram::a3_disp(gram::name + (off))))

// MOVE to a data register of the given size: flags from the value, the rest of the register kept.
template <int Bits>
GLUE_INLINE void guest_move_d(uint32_t& dn, uint32_t v) {
  glue_set<Bits>(dn, glue_nz<Bits>(v));
}
