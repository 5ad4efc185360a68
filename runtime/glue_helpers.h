// The helper layer of translated routines.
//
// A translated routine reads like its guest listing: one statement per guest
// instruction, in guest order, each line starting with the guest address:
//
//   void func_000300() {
//     GLUE_ENTER();
//     /* 000300 */ GLUE_HOOK(000300);
//     /* 000300 */ glue_set<16>(g_cpu.D[0], glue_nz<16>(m68k_read16(g_cpu.A[0])));  glue_charge(8);
//     /* 000302 */ GLUE_BCC(CC_EQ, 000310);
//     /* 000304 */ GLUE_JSR_L(000304, 000400);
//     /* 00030A */ GLUE_JSR_AN(00030A, 1);
//     /* 00030C */ GLUE_RTS(0);
//   }
//
// Rules kept here so that routines stay short:
// - every instruction ends with glue_charge(cycles) (calls charge after the
//   callee returns, branches before they are followed, a hook answering
//   non-zero charges nothing);
// - GLUE_* macros that end the host function contain the `return`;
// - a function's static stack displacement (bytes it popped beyond its entry
//   stack pointer, negative when it left data pushed) is passed to GLUE_RTS
//   and the tails; it is usually 0.
#pragma once

#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/glue_access.h"
#include "runtime/m68k_access.h"

// Translated code's memory accesses take the inline path of glue_access.h
// under the access functions' own names (the code keeps naming m68k_read16
// and its kin; the out-of-line functions keep their symbols, which the
// interpreter and the access traces use).
#define m68k_read8(address) glue_read8(address)
#define m68k_read16(address) glue_read16(address)
#define m68k_read32(address) glue_read32(address)
#define m68k_write8(address, value) glue_write8(address, value)
#define m68k_write16(address, value) glue_write16(address, value)
#define m68k_write32(address, value) glue_write32(address, value)

// ---------------------------------------------------------------- charging

GLUE_INLINE void glue_charge(uint32_t cycles) {
  if (charge_clock(1, cycles)) glue_check_vblank();
}

// ---------------------------------------------------------------- hook sites

GLUE_INLINE int glue_hook(uint32_t pc) {
  int (*hook)(uint32_t) = g_game_spec.instruction_hook;
  return hook ? hook(pc) : 0;
}

// ---------------------------------------------------------------- calls

GLUE_INLINE void glue_push_return(uint32_t address) {
  const uint32_t a7 = g_cpu.A[7];
  g_cpu.A[7] = a7 >= 0xFFFFFF ? 0xFFFFFA : a7 - 4;
  m68k_write32(g_cpu.A[7], address);
}

// Stack mismatch after a call: strict mode ends the process with status 3,
// else the call site repairs A7. True when the caller must return (unwinding).
bool glue_call_mismatch(int dynamic, uint32_t site, uint32_t target, uint32_t pre, uint32_t slot, uint32_t post,
                        uint32_t cycles);

// After the callee: pop the frame, unwind check, stack check, charge.
inline bool glue_call_finish(DispatchFrame* frame, int32_t saved_popped, int dynamic, uint32_t site,
                             uint32_t target, uint32_t pre, uint32_t slot, uint32_t cycles) {
  g_vantor_native_frame = frame->next;
  g_split_sp_popped = saved_popped;
  if (*g_rte_pending_ptr != 0) {
    *g_rte_pending_ptr -= 1;
    glue_charge(cycles);
    return true;
  }
  const uint32_t post = g_cpu.A[7];
  if (post == slot) {
    g_cpu.A[7] = slot + 4;  // a translated RTS leaves its return address for the call site
  } else if (post != slot + 4) {
    if (glue_call_mismatch(dynamic, site, target, pre, slot, post, cycles)) return true;
  }
  glue_charge(cycles);
  return false;
}

// Direct call of a translated routine. True: the caller returns at once.
inline bool glue_call(uint32_t site, uint32_t ret, uint32_t target, GuestFn fn, uint32_t cycles) {
  const uint32_t pre = g_cpu.A[7];
  glue_push_return(ret);
  g_native_direct_calls += 1;
  const uint32_t slot = g_cpu.A[7];
  const int32_t saved = g_split_sp_popped;
  g_split_sp_popped = 0;
  DispatchFrame frame{0, 0, g_vantor_native_frame, nullptr};
  g_vantor_native_frame = &frame;
  fn();
  if (frame.pending) vantor_drain_tailcalls(&frame);
  return glue_call_finish(&frame, saved, 0, site, target, pre, slot, cycles);
}

// Call whose target is known only at run time (through the dispatcher).
inline bool glue_call_dyn(uint32_t site, uint32_t ret, uint32_t ea, uint32_t cycles) {
  const uint32_t pre = g_cpu.A[7];
  glue_push_return(ret);
  const uint32_t slot = g_cpu.A[7];
  const int32_t saved = g_split_sp_popped;
  g_split_sp_popped = 0;
  DispatchFrame frame{1, ea & 0xFFFFFF, g_vantor_native_frame, nullptr};
  g_vantor_native_frame = &frame;
  vantor_drain_tailcalls(&frame);
  return glue_call_finish(&frame, saved, 1, site, ea & 0xFFFFFF, pre, slot, cycles);
}

// ---------------------------------------------------------------- returns and tails

// Known tail: the current frame continues with fn at target.
GLUE_INLINE void glue_tail(int32_t popped, uint32_t target, GuestFn fn) {
  g_split_sp_popped = popped;
  DispatchFrame* f = g_vantor_native_frame;
  if (!f) vantor_no_frame(target);
  f->pending = 1;
  f->target = target;
  f->native = fn;
  g_native_direct_tails += 1;
}

// Computed tail through the dispatcher.
inline void glue_tail_dyn(int32_t popped, uint32_t ea) {
  g_split_sp_popped = popped;
  vantor_tail_call(ea);
}

// RTS with p = entry displacement + the function's own displacement.
GLUE_INLINE void glue_rts(int32_t p) {
  if (p < 0) {  // returns into an address the routine pushed itself
    const uint32_t ret = m68k_read32(g_cpu.A[7]);
    g_cpu.A[7] += 4;
    g_split_sp_popped = p + 4;
    glue_charge(16);
    vantor_tail_call(ret);
    return;
  }
  if (p > 3) {  // dropped its caller's return address: that many callers return too
    *g_rte_pending_ptr = uint32_t(p) >> 2;
    g_split_sp_popped = 0;
    glue_charge(16);
    return;
  }
  glue_charge(16);
}

inline void glue_rte() {
  g_cpu.SR = uint16_t(m68k_read16(g_cpu.A[7]));
  g_cpu.A[7] += 2;
  g_cpu.PC = m68k_read32(g_cpu.A[7]);
  g_cpu.A[7] += 4;
  glue_charge(20);
  *g_rte_pending_ptr = 1;
}

// ---------------------------------------------------------------- spans, waits, traps

GLUE_INLINE bool glue_span_ready(uint32_t cycles) { return duravur_native_register_span_ready(cycles) != 0; }
GLUE_INLINE void glue_span_charge(uint32_t insns, uint32_t cycles) {
  g_native_span_count += 1;
  if (charge_clock(insns, cycles)) glue_check_vblank();
}

// After a poll of a wait loop found the flag still clear: yield to the main fiber.
void glue_wait_loop_yield();

// ---------------------------------------------------------------- macros
//
// Addresses are written as six hexadecimal digits without prefix: GLUE_BSR_S(001E20, 01E764)
// calls func_01E764 at guest $01E764 from the BSR.S at $001E20.

// Test builds of the guest code (GLUE_BENCH_OVERRIDES) let the guest bench
// swap a translated callee for a double; the product calls the callee itself.
#ifdef GLUE_BENCH_OVERRIDES
GuestFn glue_bench_callee(uint32_t target, GuestFn fn);
// Nonzero while the bench counts entries or holds a double; the benchmarks
// clear it when they hold none, so their direct calls cost what the product's do.
extern uint8_t g_glue_bench_watch;
#define GLUE_CALLEE(target) \
  (__builtin_expect(g_glue_bench_watch, 1) ? glue_bench_callee(0x##target, func_##target) : func_##target)
#else
#define GLUE_CALLEE(target) func_##target
#endif

#define GLUE_ENTER() [[maybe_unused]] const int32_t glue_in = g_split_sp_popped
#define GLUE_HOOK(site) \
  do {                  \
    if (glue_hook(0x##site)) return; \
  } while (0)

#define GLUE_CALL(site, len, cycles, target) \
  do { \
    if (glue_call(0x##site, 0x##site + (len), 0x##target, GLUE_CALLEE(target), (cycles))) return; \
  } while (0)
#define GLUE_BSR_S(site, target) GLUE_CALL(site, 2, 18, target)
#define GLUE_BSR_W(site, target) GLUE_CALL(site, 4, 18, target)
#define GLUE_JSR_W(site, target) GLUE_CALL(site, 4, 18, target)
#define GLUE_JSR_L(site, target) GLUE_CALL(site, 6, 20, target)
#define GLUE_JSR_PC(site, target) GLUE_CALL(site, 4, 18, target)

#define GLUE_JSR_DYN(site, len, cycles, ea) \
  do { \
    if (glue_call_dyn(0x##site, 0x##site + (len), (ea), (cycles))) return; \
  } while (0)
#define GLUE_JSR_AN(site, an) GLUE_JSR_DYN(site, 2, 16, g_cpu.A[an])                    // JSR (An)
#define GLUE_JSR_D16AN(site, ea) GLUE_JSR_DYN(site, 4, 18, (ea))                        // JSR d16(An)
#define GLUE_JSR_IDX(site, ea) GLUE_JSR_DYN(site, 4, 22, (ea))                          // JSR d8(An,Xn) / d8(PC,Xn)

#define GLUE_RTS(disp) return glue_rts(glue_in + (disp))
#define GLUE_RTE() return glue_rte()

// Known tails: charge, hand the stack displacement on, continue at target.
#define GLUE_TAIL(cycles, disp, target) \
  do { \
    glue_charge(cycles); \
    glue_tail(glue_in + (disp), 0x##target, GLUE_CALLEE(target)); \
    return; \
  } while (0)
#define GLUE_BRA(target) GLUE_TAIL(10, 0, target)
#define GLUE_JMP_L(target) GLUE_TAIL(12, 0, target)
#define GLUE_JMP_W(target) GLUE_TAIL(10, 0, target)
// Falling through into the next host function (no instruction to charge).
// The _D forms hand on a stack displacement as GLUE_TAIL does (a routine
// that falls or branches into its continuation with data still pushed).
#define GLUE_FALL_D(disp, target) \
  do { \
    glue_tail(glue_in + (disp), 0x##target, GLUE_CALLEE(target)); \
    return; \
  } while (0)
#define GLUE_FALL(target) GLUE_FALL_D(0, target)
// Bcc to another routine or split point.
#define GLUE_BCC_D(cc, disp, target) \
  do { \
    const bool glue_t_ = glue_cc(cc); \
    glue_charge(10); \
    if (glue_t_) { \
      glue_tail(glue_in + (disp), 0x##target, GLUE_CALLEE(target)); \
      return; \
    } \
  } while (0)
#define GLUE_BCC(cc, target) GLUE_BCC_D(cc, 0, target)
// Computed tail (JMP (An), jump tables, pushed addresses).
#define GLUE_JMP_DYN(cycles, disp, ea) \
  do { \
    const uint32_t glue_ea_ = (ea); \
    glue_charge(cycles); \
    glue_tail_dyn(glue_in + (disp), glue_ea_); \
    return; \
  } while (0)

// Branches inside the host function.
#define GLUE_BCC_LOCAL(cc, label) \
  do { \
    const bool glue_t_ = glue_cc(cc); \
    glue_charge(10); \
    if (glue_t_) goto label; \
  } while (0)
#define GLUE_BRA_LOCAL(label) \
  do { \
    glue_charge(10); \
    goto label; \
  } while (0)
// DBcc Dn: condition true falls through (12); else decrement the low word and
// branch unless it expired (10 both ways).
#define GLUE_DBCC(cc, dn, label) \
  do { \
    if (glue_cc(cc)) { \
      glue_charge(12); \
      break; \
    } \
    const bool glue_t_ = glue_dbf(g_cpu.D[dn]); \
    glue_charge(10); \
    if (glue_t_) goto label; \
  } while (0)
#define GLUE_DBRA(dn, label) GLUE_DBCC(CC_F, dn, label)

// Wait loop on a RAM flag: the branch back (cc true) yields to the main fiber
// first, then polls again from the loop head.
#define GLUE_WAIT_LOOP(cc, label) \
  do { \
    const bool glue_t_ = glue_cc(cc); \
    glue_charge(10); \
    if (glue_t_) { \
      glue_wait_loop_yield(); \
      goto label; \
    } \
  } while (0)

#define GLUE_ILLEGAL(site) m68k_illegal_trap(0x##site)

// ---------------------------------------------------------------- operations and flags

enum GlueCond : int {
  CC_T = 0, CC_F, CC_HI, CC_LS, CC_CC, CC_CS, CC_NE, CC_EQ,
  CC_VC, CC_VS, CC_PL, CC_MI, CC_GE, CC_LT, CC_GT, CC_LE,
};

GLUE_INLINE bool glue_cc(int cc) {
  const uint16_t sr = g_cpu.SR;
  const bool c = sr & SR_C, v = sr & SR_V, z = sr & SR_Z, n = sr & SR_N;
  switch (cc & 15) {
    case CC_T: return true;
    case CC_F: return false;
    case CC_HI: return !c && !z;
    case CC_LS: return c || z;
    case CC_CC: return !c;
    case CC_CS: return c;
    case CC_NE: return !z;
    case CC_EQ: return z;
    case CC_VC: return !v;
    case CC_VS: return v;
    case CC_PL: return !n;
    case CC_MI: return n;
    case CC_GE: return n == v;
    case CC_LT: return n != v;
    case CC_GT: return !z && n == v;
    default: return z || n != v;  // CC_LE
  }
}

template <int Bits>
constexpr uint32_t glue_mask() {
  return Bits == 32 ? 0xFFFFFFFFu : (1u << Bits) - 1;
}
template <int Bits>
constexpr uint32_t glue_msb() {
  return 1u << (Bits - 1);
}

// Writes the low Bits of value into a register, keeping the rest (32: all).
template <int Bits>
GLUE_INLINE void glue_set(uint32_t& reg, uint32_t value) {
  reg = (reg & ~glue_mask<Bits>()) | (value & glue_mask<Bits>());
}

GLUE_INLINE uint32_t glue_sext8(uint32_t v) { return uint32_t(int32_t(int8_t(uint8_t(v)))); }
GLUE_INLINE uint32_t glue_sext16(uint32_t v) { return uint32_t(int32_t(int16_t(uint16_t(v)))); }

GLUE_INLINE void glue_flags(uint16_t keep, uint16_t set) { g_cpu.SR = uint16_t((g_cpu.SR & keep) | set); }

// The host's own flags. After an x86 ADD, SUB, CMP or TEST of the operand's
// width, SF, ZF, OF and CF are the 68000's N, Z, V and C (CF is the borrow of
// SUB and CMP on both). LAHF copies SF, ZF and CF to AH (bits 7, 6 and 0) and
// SETO puts OF in AL; glue_ccr turns that AX into condition bits, C with X
// (`x`) or alone. Operands the compiler knows take the plain C++ forms below,
// which fold to constants.
template <int Bits>
struct GlueHostInt;
template <>
struct GlueHostInt<8> {
  using type = uint8_t;
};
template <>
struct GlueHostInt<16> {
  using type = uint16_t;
};
template <>
struct GlueHostInt<32> {
  using type = uint32_t;
};
struct GlueCcrTable {
  uint8_t bits[2][256];
  constexpr GlueCcrTable() : bits{} {
    for (int x = 0; x < 2; ++x)
      for (int ah = 0; ah < 256; ++ah)
        bits[x][ah] = uint8_t(((ah & 0x80) ? SR_N : 0) | ((ah & 0x40) ? SR_Z : 0) |
                              ((ah & 0x01) ? (x ? SR_C | SR_X : SR_C) : 0));
  }
};
inline constexpr GlueCcrTable kGlueCcr{};
template <bool X>
GLUE_INLINE uint16_t glue_ccr(uint32_t ax, bool overflow_in_al) {
  return uint16_t(kGlueCcr.bits[X][(ax >> 8) & 0xFF] | (overflow_in_al ? (ax & 1) << 1 : 0));
}
// x86 `op src, dst` on the operand's width: dst's new value and the flags.
#define GLUE_HOST_OP(op, dst, src, ax)                                                       \
  asm(op " %[s], %[d]\n\tlahf\n\tseto %%al" : [d] "+r"(dst), "=a"(ax) : [s] "ri"(src) : "cc")
// ADD (Op 0) or SUB (1) of d and s, X set with C; CMP (2), X kept. Returns the result.
template <int Bits, int Op>
GLUE_INLINE uint32_t glue_host_arith(uint32_t d, uint32_t s) {
  using T = typename GlueHostInt<Bits>::type;
  T r = T(d);
  uint32_t ax;
  if (Op == 0)
    GLUE_HOST_OP("add", r, T(s), ax);
  else if (Op == 1)
    GLUE_HOST_OP("sub", r, T(s), ax);
  else
    GLUE_HOST_OP("cmp", r, T(s), ax);
  glue_flags(Op == 2 ? 0xFFF0 : 0xFFE0, glue_ccr<Op != 2>(ax, true));
  return r;
}

// A shift by 1 to Bits - 1 places on the host (SHL, SHR, SAR of the operand's
// width): CF is the last bit out, SF and ZF the result's; V is left clear.
// True when it ran (`v` and the condition bits with X set).
template <int Bits>
GLUE_INLINE bool glue_host_shift(int kind, uint32_t& v, uint32_t n) {
  if (__builtin_constant_p(v) || n < 1 || n >= uint32_t(Bits)) return false;
  using T = typename GlueHostInt<Bits>::type;
  T r = T(v);
  uint32_t ax;
  const uint8_t count = uint8_t(n);
  if (kind == 0)
    asm("shl %[n], %[r]\n\tlahf" : [r] "+r"(r), "=a"(ax) : [n] "cI"(count) : "cc");
  else if (kind == 1)
    asm("shr %[n], %[r]\n\tlahf" : [r] "+r"(r), "=a"(ax) : [n] "cI"(count) : "cc");
  else
    asm("sar %[n], %[r]\n\tlahf" : [r] "+r"(r), "=a"(ax) : [n] "cI"(count) : "cc");
  glue_flags(0xFFE0, glue_ccr<true>(ax, false));
  v = r;
  return true;
}

// MOVE, TST, AND, OR, EOR, NOT: N and Z from the value, V and C cleared.
template <int Bits>
GLUE_INLINE uint32_t glue_nz(uint32_t v) {
  v &= glue_mask<Bits>();
  if (__builtin_constant_p(v)) {
    glue_flags(0xFFF0, uint16_t((v & glue_msb<Bits>() ? SR_N : 0) | (v == 0 ? SR_Z : 0)));
  } else {
    using T = typename GlueHostInt<Bits>::type;
    const T t = T(v);
    uint32_t ax;
    asm("test %[v], %[v]\n\tlahf" : "=a"(ax) : [v] "r"(t) : "cc");
    glue_flags(0xFFF0, glue_ccr<false>(ax, false));
  }
  return v;
}
GLUE_INLINE uint32_t glue_clr() {
  glue_flags(0xFFF0, SR_Z);
  return 0;
}

template <int Bits>
GLUE_INLINE uint32_t glue_add(uint32_t d, uint32_t s) {
  constexpr uint32_t m = glue_mask<Bits>(), msb = glue_msb<Bits>();
  d &= m;
  s &= m;
  if (!(__builtin_constant_p(d) && __builtin_constant_p(s))) return glue_host_arith<Bits, 0>(d, s);
  const uint32_t r = (d + s) & m;
  const bool c = (uint64_t(d) + s) > m;
  const bool v = ((d ^ r) & (s ^ r) & msb) != 0;
  glue_flags(0xFFE0, uint16_t((c ? SR_C | SR_X : 0) | (v ? SR_V : 0) | (r == 0 ? SR_Z : 0) | (r & msb ? SR_N : 0)));
  return r;
}
// d - s with X, N, Z, V, C (SUB, SUBI, SUBQ).
template <int Bits>
GLUE_INLINE uint32_t glue_sub(uint32_t d, uint32_t s) {
  constexpr uint32_t m = glue_mask<Bits>(), msb = glue_msb<Bits>();
  d &= m;
  s &= m;
  if (!(__builtin_constant_p(d) && __builtin_constant_p(s))) return glue_host_arith<Bits, 1>(d, s);
  const uint32_t r = (d - s) & m;
  const bool c = s > d;
  const bool v = ((d ^ s) & (d ^ r) & msb) != 0;
  glue_flags(0xFFE0, uint16_t((c ? SR_C | SR_X : 0) | (v ? SR_V : 0) | (r == 0 ? SR_Z : 0) | (r & msb ? SR_N : 0)));
  return r;
}
// CMP, CMPI, CMPA (CMPA compares 32 bits after sign extension): X kept.
template <int Bits>
GLUE_INLINE void glue_cmp(uint32_t d, uint32_t s) {
  if (!(__builtin_constant_p(d) && __builtin_constant_p(s))) {
    glue_host_arith<Bits, 2>(d, s);
    return;
  }
  const uint16_t x = g_cpu.SR & SR_X;
  glue_sub<Bits>(d, s);
  g_cpu.SR = uint16_t((g_cpu.SR & ~SR_X) | x);
}
template <int Bits>
GLUE_INLINE uint32_t glue_neg(uint32_t v) {
  return glue_sub<Bits>(0, v);
}
// ADDX / SUBX / NEGX: Z only cleared by a non-zero result.
template <int Bits>
GLUE_INLINE uint32_t glue_addx(uint32_t d, uint32_t s) {
  constexpr uint32_t m = glue_mask<Bits>(), msb = glue_msb<Bits>();
  const uint32_t x = (g_cpu.SR & SR_X) ? 1 : 0;
  d &= m;
  s &= m;
  const uint64_t wide = uint64_t(d) + s + x;
  const uint32_t r = uint32_t(wide) & m;
  const bool c = wide > m;
  const bool v = ((d ^ r) & (s ^ r) & msb) != 0;
  const uint16_t z = (r == 0) ? (g_cpu.SR & SR_Z) : 0;
  glue_flags(0xFFE0, uint16_t((c ? SR_C | SR_X : 0) | (v ? SR_V : 0) | z | (r & msb ? SR_N : 0)));
  return r;
}
template <int Bits>
GLUE_INLINE uint32_t glue_subx(uint32_t d, uint32_t s) {
  constexpr uint32_t m = glue_mask<Bits>(), msb = glue_msb<Bits>();
  const uint32_t x = (g_cpu.SR & SR_X) ? 1 : 0;
  d &= m;
  s &= m;
  const uint32_t r = (d - s - x) & m;
  const bool c = uint64_t(s) + x > d;
  const bool v = ((d ^ s) & (d ^ r) & msb) != 0;
  const uint16_t z = (r == 0) ? (g_cpu.SR & SR_Z) : 0;
  glue_flags(0xFFE0, uint16_t((c ? SR_C | SR_X : 0) | (v ? SR_V : 0) | z | (r & msb ? SR_N : 0)));
  return r;
}

// Shifts and rotates by a count taken modulo 64 (register form) or 1-8 (immediate).
template <int Bits>
GLUE_INLINE uint32_t glue_lsl(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>();
  const uint32_t n = count & 63;
  v &= m;
  if (n == 0) return glue_nz<Bits>(v);
  if (glue_host_shift<Bits>(0, v, n)) return v;
  const uint32_t r = n >= Bits ? 0 : (v << n) & m;
  const bool c = n <= Bits && ((uint64_t(v) >> (Bits - n)) & 1);
  glue_nz<Bits>(r);
  g_cpu.SR = uint16_t((g_cpu.SR & ~(SR_X | SR_C)) | (c ? SR_X | SR_C : 0));
  return r;
}
template <int Bits>
GLUE_INLINE uint32_t glue_lsr(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>();
  const uint32_t n = count & 63;
  v &= m;
  if (n == 0) return glue_nz<Bits>(v);
  if (glue_host_shift<Bits>(1, v, n)) return v;
  const uint32_t r = n >= Bits ? 0 : v >> n;
  const bool c = n <= Bits && ((v >> (n - 1)) & 1);
  glue_nz<Bits>(r);
  g_cpu.SR = uint16_t((g_cpu.SR & ~(SR_X | SR_C)) | (c ? SR_X | SR_C : 0));
  return r;
}
template <int Bits>
GLUE_INLINE uint32_t glue_asl(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>();
  const uint32_t n = count & 63;
  v &= m;
  bool overflow;
  if (n >= Bits) {
    overflow = v != 0;
  } else {
    const uint32_t top = m & ~(m >> (n + 1));  // the top n + 1 bits
    overflow = (v & top) != 0 && (v & top) != top;
  }
  const uint32_t r = glue_lsl<Bits>(v, n);
  if (overflow) g_cpu.SR |= SR_V;
  return r;
}
template <int Bits>
GLUE_INLINE uint32_t glue_asr(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>(), msb = glue_msb<Bits>();
  const uint32_t n = count & 63;
  v &= m;
  if (n == 0) return glue_nz<Bits>(v);
  if (glue_host_shift<Bits>(2, v, n)) return v;
  const bool neg = v & msb;
  uint32_t r;
  bool c;
  if (n >= Bits) {
    r = neg ? m : 0;
    c = neg;
  } else {
    r = v >> n;
    if (neg) r |= m & ~(m >> n);
    c = (v >> (n - 1)) & 1;
  }
  glue_nz<Bits>(r);
  g_cpu.SR = uint16_t((g_cpu.SR & ~(SR_X | SR_C)) | (c ? SR_X | SR_C : 0));
  return r;
}
template <int Bits>
GLUE_INLINE uint32_t glue_rol(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>();
  const uint32_t n = count & 63;
  v &= m;
  const uint32_t k = n % Bits;
  const uint32_t r = k == 0 ? v : ((v << k) | (v >> (Bits - k))) & m;
  glue_nz<Bits>(r);
  if (n != 0 && (r & 1)) g_cpu.SR |= SR_C;
  return r;
}
template <int Bits>
GLUE_INLINE uint32_t glue_ror(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>(), msb = glue_msb<Bits>();
  const uint32_t n = count & 63;
  v &= m;
  const uint32_t k = n % Bits;
  const uint32_t r = k == 0 ? v : ((v >> k) | (v << (Bits - k))) & m;
  glue_nz<Bits>(r);
  if (n != 0 && (r & msb)) g_cpu.SR |= SR_C;
  return r;
}

// ROXL / ROXR: rotates through the extend bit (Bits + 1 places); C and X
// take the last bit out, C = X when the count is 0, V cleared.
template <int Bits>
GLUE_INLINE uint32_t glue_roxl(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>();
  const uint32_t n = (count & 63) % (Bits + 1);
  uint32_t x = (g_cpu.SR & SR_X) ? 1 : 0;
  v &= m;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t out = (v >> (Bits - 1)) & 1;
    v = ((v << 1) | x) & m;
    x = out;
  }
  glue_nz<Bits>(v);
  g_cpu.SR = uint16_t((g_cpu.SR & ~(SR_X | SR_C)) | (x ? SR_X | SR_C : 0));
  return v;
}
template <int Bits>
GLUE_INLINE uint32_t glue_roxr(uint32_t v, uint32_t count) {
  constexpr uint32_t m = glue_mask<Bits>();
  const uint32_t n = (count & 63) % (Bits + 1);
  uint32_t x = (g_cpu.SR & SR_X) ? 1 : 0;
  v &= m;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t out = v & 1;
    v = (v >> 1) | (x << (Bits - 1));
    x = out;
  }
  glue_nz<Bits>(v);
  g_cpu.SR = uint16_t((g_cpu.SR & ~(SR_X | SR_C)) | (x ? SR_X | SR_C : 0));
  return v;
}

// EXT.W, EXT.L, SWAP on a data register.
GLUE_INLINE void glue_ext_w(uint32_t& dn) { glue_set<16>(dn, glue_nz<16>(glue_sext8(dn))); }
GLUE_INLINE void glue_ext_l(uint32_t& dn) { dn = glue_nz<32>(glue_sext16(dn)); }
GLUE_INLINE void glue_swap(uint32_t& dn) { dn = glue_nz<32>((dn >> 16) | (dn << 16)); }

GLUE_INLINE uint32_t glue_mulu(uint32_t d, uint32_t s) { return glue_nz<32>((d & 0xFFFF) * (s & 0xFFFF)); }
GLUE_INLINE uint32_t glue_muls(uint32_t d, uint32_t s) {
  return glue_nz<32>(uint32_t(int32_t(int16_t(d)) * int32_t(int16_t(s))));
}
// DIVU / DIVS: remainder in the high word, quotient in the low word; an
// overflowing quotient sets V and leaves the register; zero divisor traps.
inline uint32_t glue_divu(uint32_t site, uint32_t d, uint32_t s) {
  s &= 0xFFFF;
  if (s == 0) {
    g_cpu.PC = site;
    m68k_trap_vector();
  }
  const uint32_t q = d / s, r = d % s;
  if (q > 0xFFFF) {
    glue_flags(0xFFF0, SR_V | SR_N);
    return d;
  }
  glue_flags(0xFFF0, uint16_t((q & 0x8000 ? SR_N : 0) | (q == 0 ? SR_Z : 0)));
  return (r << 16) | q;
}
inline uint32_t glue_divs(uint32_t site, uint32_t d, uint32_t s) {
  const int64_t den = int16_t(s);
  if (den == 0) {
    g_cpu.PC = site;
    m68k_trap_vector();
  }
  const int64_t num = int32_t(d);
  const int64_t q = num / den, r = num % den;
  if (q < -32768 || q > 32767) {
    glue_flags(0xFFF0, SR_V | SR_N);
    return d;
  }
  glue_flags(0xFFF0, uint16_t((q < 0 ? SR_N : 0) | (q == 0 ? SR_Z : 0)));
  return (uint32_t(r & 0xFFFF) << 16) | uint32_t(q & 0xFFFF);
}

// Bit operations: Z from the tested bit (the caller masks the bit number:
// & 31 for a register, & 7 for memory).
GLUE_INLINE void glue_btst(uint32_t v, uint32_t bit) {
  glue_flags(uint16_t(~SR_Z), ((v >> (bit & 31)) & 1) ? 0 : SR_Z);
}
GLUE_INLINE uint32_t glue_bset(uint32_t v, uint32_t bit) {
  glue_btst(v, bit);
  return v | (1u << (bit & 31));
}
GLUE_INLINE uint32_t glue_bclr(uint32_t v, uint32_t bit) {
  glue_btst(v, bit);
  return v & ~(1u << (bit & 31));
}
GLUE_INLINE uint32_t glue_bchg(uint32_t v, uint32_t bit) {
  glue_btst(v, bit);
  return v ^ (1u << (bit & 31));
}

// Scc: $FF when the condition holds, else 0.
GLUE_INLINE uint32_t glue_scc(int cc) { return glue_cc(cc) ? 0xFF : 0; }

// DBcc's counter step: low word - 1; true while it has not expired (-1).
GLUE_INLINE bool glue_dbf(uint32_t& dn) {
  const uint32_t w = (dn - 1) & 0xFFFF;
  glue_set<16>(dn, w);
  return w != 0xFFFF;
}

// MOVEM register lists (bit 0 = D0 ... bit 15 = A7 for the memory-destination
// forms except -(An), whose list is reversed as in the opcode). Word loads
// sign-extend to 32 bits. Each returns the final address.
// A run in work RAM that glue_ram_run serves at once is copied here, inline
// (a list the compiler knows unrolls to one load or store per register);
// otherwise the registers go one by one through the access path (_each).
uint32_t glue_movem_store_each(uint16_t mask, uint32_t address, int long_size);
uint32_t glue_movem_predec_each(uint16_t reversed_mask, uint32_t address, int long_size);
uint32_t glue_movem_load_each(uint16_t mask, uint32_t address, int long_size);

// Register i of a list (D0-D7, A0-A7).
GLUE_INLINE uint32_t& glue_movem_reg(int i) { return i < 8 ? g_cpu.D[i] : g_cpu.A[i - 8]; }
GLUE_INLINE uint32_t glue_popcount16(uint32_t v) {
  v &= 0xFFFF;
  v = v - ((v >> 1) & 0x5555);
  v = (v & 0x3333) + ((v >> 2) & 0x3333);
  v = (v + (v >> 4)) & 0x0F0F;
  return (v + (v >> 8)) & 0x1F;
}
// A register's value in guest byte order at p, and back (words sign-extend).
GLUE_INLINE void glue_run_put(uint8_t* p, uint32_t v, int long_size) {
  if (long_size) {
    const uint32_t b = __builtin_bswap32(v);
    __builtin_memcpy(p, &b, 4);
  } else {
    const uint16_t b = __builtin_bswap16(uint16_t(v));
    __builtin_memcpy(p, &b, 2);
  }
}
GLUE_INLINE uint32_t glue_run_get(const uint8_t* p, int long_size) {
  if (long_size) {
    uint32_t b;
    __builtin_memcpy(&b, p, 4);
    return __builtin_bswap32(b);
  }
  uint16_t b;
  __builtin_memcpy(&b, p, 2);
  return glue_sext16(__builtin_bswap16(b));
}

GLUE_INLINE uint32_t glue_movem_store(uint16_t mask, uint32_t address, int long_size) {
  const uint32_t size = long_size ? 4 : 2, n = glue_popcount16(mask);
  if (uint8_t* p = glue_ram_run(address, int32_t(size), n, size, long_size ? M68K_ACC_W32 : M68K_ACC_W16, false)) {
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++)
      if (mask & (1u << i)) {
        glue_run_put(p, glue_movem_reg(i), long_size);
        p += size;
      }
    return address + n * size;
  }
  return glue_movem_store_each(mask, address, long_size);
}
GLUE_INLINE uint32_t glue_movem_predec(uint16_t reversed_mask, uint32_t address, int long_size) {
  // Bit 0 of the reversed list is A7, bit 15 D0; registers are stored from A7 down.
  const uint32_t size = long_size ? 4 : 2, n = glue_popcount16(reversed_mask);
  if (uint8_t* p = glue_ram_run(address - size, -int32_t(size), n, size, long_size ? M68K_ACC_W32 : M68K_ACC_W16,
                                false)) {
    p += n * size;
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++)
      if (reversed_mask & (1u << i)) {
        p -= size;
        glue_run_put(p, glue_movem_reg(15 - i), long_size);
      }
    return address - n * size;
  }
  return glue_movem_predec_each(reversed_mask, address, long_size);
}
GLUE_INLINE uint32_t glue_movem_load(uint16_t mask, uint32_t address, int long_size) {
  const uint32_t size = long_size ? 4 : 2, n = glue_popcount16(mask);
  if (const uint8_t* p = glue_ram_run(address, int32_t(size), n, size, long_size ? M68K_ACC_R32 : M68K_ACC_R16, true)) {
#pragma GCC unroll 16
    for (int i = 0; i < 16; i++)
      if (mask & (1u << i)) {
        glue_movem_reg(i) = glue_run_get(p, long_size);
        p += size;
      }
    return address + n * size;
  }
  return glue_movem_load_each(mask, address, long_size);
}
