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

// d16(A3) of a work-RAM address given by number (refused at compile time when out of reach).
template <uint32_t Addr>
GLUE_INLINE uint32_t at3() {
  static_assert(gram::a3_reachable(Addr), "out of reach of A3");
  return guest_a3(gram::a3_disp(Addr));
}
// CLR.W / CLR.B / CLR.L d16(A3): the 68000 reads before it writes zero.
template <uint32_t Addr>
GLUE_INLINE void clr_w() {
  const uint32_t a = at3<Addr>();
  m68k_read16(a); m68k_write16(a, glue_clr()); glue_charge(16);
}
template <uint32_t Addr>
GLUE_INLINE void clr_b() {
  const uint32_t a = at3<Addr>();
  m68k_read8(a); m68k_write8(a, glue_clr()); glue_charge(16);
}
template <uint32_t Addr>
GLUE_INLINE void clr_l() {
  const uint32_t a = at3<Addr>();
  m68k_read32(a); m68k_write32(a, glue_clr()); glue_charge(24);
}

// MULU's time by the multiplier word's one bits (an immediate adds its fetch).
GLUE_INLINE uint32_t mulu_cycles(uint32_t src) { return 38 + 2 * glue_popcount16(src); }

// MOVE to a data register of the given size: flags from the value, the rest of the register kept.
template <int Bits>
GLUE_INLINE void guest_move_d(uint32_t& dn, uint32_t v) {
  glue_set<Bits>(dn, glue_nz<Bits>(v));
}
