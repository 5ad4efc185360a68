// 68000 instruction execution, cycle estimate and the interrupt-handler runner.
#include "runtime/m68k_exec.h"

#include <cstdlib>

#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

// Executes decoded 68000 instructions against g_cpu and guest memory, and estimates and charges
// their cycles. exec_one sets the fall-through address, marks coverage and dispatches the frequent
// kinds to templates sized at compile time, leaving the rest to exec_other. Operands go through
// ea_read and ea_write, which consume extension words through a cursor; an instruction that reads
// and writes one operand resets the cursor in between. m68k_interp_run_handler ties this together:
// decode, execute, store the new PC, charge, repeat until the handler ends or something cannot be
// run.
uint16_t g_m68ki_bad_op;
// Written together with g_m68ki_bad_op when an instruction cannot be executed. The handler runner
// also stores the PC here when it leaves its loop through the range or instruction limit, and then
// g_m68ki_bad_op is not updated.
uint32_t g_m68ki_bad_pc;
uint64_t g_m68ki_insn_count;
// Distinct JSR, BSR and JMP targets in the order first met, with g_m68ki_discover_count valid
// entries. The handler runner restarts the list on entry.
uint32_t g_m68ki_discover[kDiscoverMax];
uint32_t g_m68ki_discover_count;
M68kInterpHooks g_m68k_interp_hooks;

namespace {

uint8_t* s_exec_cov;
// Remembers a failed allocation so that later instructions do not try again.
bool s_exec_cov_failed;

// The status register bits a 68000 implements: trace, supervisor, the three interrupt mask bits
// and X N Z V C. Other bits read back as 0 after a load through this mask.
constexpr uint16_t kSrMask = 0xA71F;
constexpr uint32_t kSizeMask[3] = {0xFF, 0xFFFF, 0xFFFFFFFF};
constexpr uint32_t kSizeMsb[3] = {0x80, 0x8000, 0x80000000};
constexpr uint32_t kSizeBytes[3] = {1, 2, 4};
constexpr uint32_t kHandlerInsnLimit = 50000000;

inline int clamp_size(int size) { return size < 0 ? 0 : size > 2 ? 2 : size; }
inline int32_t sext8(uint32_t v) { return int32_t(int8_t(uint8_t(v))); }
inline int32_t sext16(uint32_t v) { return int32_t(int16_t(uint16_t(v))); }

// Numbers registers as a MOVEM mask does: 0-7 are D0-D7 and 8-15 are A0-A7.
inline uint32_t& reg_ref(int i) { return i < 8 ? g_cpu.D[i] : g_cpu.A[i - 8]; }

// ---- operands ---------------------------------------------------------------------
// Sized inline forms of the operand functions; read_ea_ex, write_ea_ex and
// addr_ea below are these behind a size switch. S: 0 byte, 1 word, 2 long.

template <int S>
inline uint32_t mem_rd(uint32_t a) {
  if constexpr (S == 0) return m68k_read8(a);
  else if constexpr (S == 1) return m68k_read16(a);
  else return m68k_read32(a);
}

template <int S>
inline void mem_wr(uint32_t a, uint32_t v) {
  if constexpr (S == 0) m68k_write8(a, v);
  else if constexpr (S == 1) m68k_write16(a, v);
  else m68k_write32(a, v);
}

// Next extension word of the operand; advances the cursor.
inline uint16_t next_word(EaCursor* cur) {
  // A read beyond the eight stored words yields 0 and leaves the array alone, while the cursor
  // still moves on.
  const uint16_t w = cur->index < 8 ? cur->insn->words[cur->index] : 0;
  cur->index += 1;
  cur->offset += 2;
  return w;
}

// Brief-format index word: register (sign-extended word or whole) + d8.
inline uint32_t index_value(uint16_t ext) {
  const int r = (ext >> 12) & 7;
  uint32_t v = (ext & 0x8000) ? g_cpu.A[r] : g_cpu.D[r];
  // Bit 11 clear means just the low word of the index counts, as a signed value: 0xFFFE in the low
  // word moves the address back by 2 whatever the high word holds.
  if (!(ext & 0x0800)) v = uint32_t(sext16(v));
  return v + uint32_t(sext8(ext));
}

// Post-increment / pre-decrement step: a byte through A7 moves it by 2.
template <int S>
inline uint32_t step_of(int r) {
  // The exception keeps the stack pointer even when bytes are pushed or popped.
  if constexpr (S == 0) return r == 7 ? 2 : 1;
  else return kSizeBytes[S];
}

// Address of a memory operand (modes 2, 5, 6 and 7.0-7.3), consuming its words.
[[gnu::always_inline]] inline uint32_t operand_address(const DecodedInsn* insn, int mode, int r, EaCursor* cur) {
  switch (mode) {
    case 2: return g_cpu.A[r];
    case 5: return g_cpu.A[r] + uint32_t(sext16(next_word(cur)));
    case 6: return g_cpu.A[r] + index_value(next_word(cur));
    default: break;
  }
  switch (r) {
    case 0: return uint32_t(sext16(next_word(cur)));
    case 1: {
      const uint32_t hi = next_word(cur);
      return (hi << 16) | next_word(cur);
    }
    case 2: {
      // The base is the address of the extension word itself, so it must be taken before next_word
      // advances the offset. It is the instruction address + 2 for a first extension word, and + 4
      // when an immediate or register mask comes before it.
      const uint32_t base = insn->address + uint32_t(cur->offset);
      return base + uint32_t(sext16(next_word(cur)));
    }
    case 3: {
      const uint32_t base = insn->address + uint32_t(cur->offset);
      return base + index_value(next_word(cur));
    }
    default: return 0;
  }
}

// Operand value, zero-extended (registers: all 32 bits).
template <int S>
[[gnu::always_inline]] inline uint32_t ea_read(const DecodedInsn* insn, int ea, EaCursor* cur, int rmw) {
  const int mode = (ea >> 3) & 7, r = ea & 7;
  switch (mode) {
    case 0: return g_cpu.D[r];
    case 1: return g_cpu.A[r];
    case 3: {
      const uint32_t a = g_cpu.A[r];
      const uint32_t v = mem_rd<S>(a);
      // With rmw set the increment is left to the matching ea_write, which still needs the old
      // address. Doing it here as well would step the register twice.
      if (!rmw) g_cpu.A[r] = a + step_of<S>(r);
      return v;
    }
    case 4: {
      // Pre-decrement is the mirror case: it happens on the read, and ea_write skips it when rmw
      // is set. A caller that writes with rmw set must therefore have read first.
      g_cpu.A[r] -= step_of<S>(r);
      return mem_rd<S>(g_cpu.A[r]);
    }
    case 7:
      if (r == 4) {
        if constexpr (S == 2) {
          const uint32_t hi = next_word(cur);
          return (hi << 16) | next_word(cur);
        }
        const uint32_t w = next_word(cur);
        // A byte immediate occupies the low half of its extension word.
        return S == 0 ? (w & 0xFF) : w;
      }
      if (r > 4) return 0;
      [[fallthrough]];
    default:
      return mem_rd<S>(operand_address(insn, mode, r, cur));
  }
}

// Stores the low bytes of value to the operand.
template <int S>
[[gnu::always_inline]] inline void ea_write(int ea, EaCursor* cur, uint32_t value, int rmw) {
  const int mode = (ea >> 3) & 7, r = ea & 7;
  switch (mode) {
    case 0: {
      const uint32_t m = kSizeMask[S];
      // Byte and word writes to a data register leave its upper bits as they were.
      g_cpu.D[r] = (g_cpu.D[r] & ~m) | (value & m);
      return;
    }
    // Instructions that may change an address register handle it themselves and do not come here.
    // The flag makes the handler runner stop after this instruction.
    case 1: s_illegal_ea = 1; return;
    case 3: {
      const uint32_t a = g_cpu.A[r];
      mem_wr<S>(a, value);
      g_cpu.A[r] = a + step_of<S>(r);
      return;
    }
    case 4:
      if (!rmw) g_cpu.A[r] -= step_of<S>(r);
      mem_wr<S>(g_cpu.A[r], value);
      return;
    case 7:
      if (r >= 2) {  // PC-relative, immediate, 7.5-7.7: nothing is written
        if (r == 2 || r == 3) next_word(cur);
        return;
      }
      [[fallthrough]];
    default:
      mem_wr<S>(operand_address(cur->insn, mode, r, cur), value);
      return;
  }
}

inline uint32_t ea_address(const DecodedInsn* insn, int ea, EaCursor* cur) {
  const int mode = (ea >> 3) & 7, r = ea & 7;
  if (mode == 2 || mode == 5 || mode == 6 || (mode == 7 && r <= 3)) return operand_address(insn, mode, r, cur);
  return 0;
}

inline void set_ccr(uint32_t bits, uint32_t keep_mask) {
  // The caller's keep mask decides the fate of X: 0xFFF0 preserves it, 0xFFE0 replaces it along
  // with N Z V C.
  g_cpu.SR = uint16_t((g_cpu.SR & keep_mask) | bits);
}

// N and Z from the result, V = C = 0, X kept.
inline void flags_logic(uint32_t result, int size) {
  const uint32_t r = result & kSizeMask[size];
  uint32_t f = 0;
  if (r & kSizeMsb[size]) f |= SR_N;
  if (r == 0) f |= SR_Z;
  set_ccr(f, 0xFFF0);
}

inline bool x_flag() { return (g_cpu.SR & SR_X) != 0; }

// 1 when the 4-bit condition holds on the current SR.
inline int cond_holds(int cc) {
  const uint16_t sr = g_cpu.SR;
  const bool c = sr & SR_C, v = sr & SR_V, z = sr & SR_Z, n = sr & SR_N;
  switch (cc & 15) {
    case 0: return 1;
    case 1: return 0;
    case 2: return !c && !z;
    case 3: return c || z;
    case 4: return !c;
    case 5: return c;
    case 6: return !z;
    case 7: return z;
    case 8: return !v;
    case 9: return v;
    case 10: return !n;
    case 11: return n;
    // Comparing N with V gives the right signed answer even after overflow. For the byte compare
    // 0x80 - 0x01 = 0x7F, N is 0 and V is 1, so condition 13 (less than) holds, as -128 < 1
    // requires.
    case 12: return n == v;
    case 13: return n != v;
    case 14: return n == v && !z;
    default: return n != v || z;
  }
}

inline void set_data_reg(int r, int size, uint32_t value) {
  const uint32_t m = kSizeMask[size];
  g_cpu.D[r] = (g_cpu.D[r] & ~m) | (value & m);
}

inline void record_discovery(uint32_t target) {
  const uint32_t t = target & 0xFFFFFF;
  const uint32_t n = g_m68ki_discover_count;
  // A full list drops new targets silently.
  if (n >= kDiscoverMax) return;
  // Searches from the newest entry back, so a target called repeatedly in a loop is found quickly.
  for (uint32_t i = n; i-- > 0;)
    if (g_m68ki_discover[i] == t) return;
  g_m68ki_discover[n] = t;
  g_m68ki_discover_count = n + 1;
}

inline void push32(uint32_t value) {
  // The stack grows downward and A7 points at the last pushed long, so the pointer moves before
  // the write here and after the read in pop32.
  g_cpu.A[7] -= 4;
  m68k_write32(g_cpu.A[7], value);
}

inline uint32_t pop32() {
  const uint32_t v = m68k_read32(g_cpu.A[7]);
  g_cpu.A[7] += 4;
  return v;
}

// Cursor behind the immediate of ORI..CMPI.
inline EaCursor imm_cursor(const DecodedInsn* d) {
  return d->size == 2 ? EaCursor{d, 3, 6} : EaCursor{d, 2, 4};
}

inline uint32_t imm_operand(const DecodedInsn* d) {
  if (d->size == 2) return (uint32_t(d->words[1]) << 16) | d->words[2];
  return d->size == 0 ? (d->words[1] & 0xFFu) : d->words[1];
}

// Shift and rotate of `value` (size 0-2) by count; sets the flags.
uint32_t shift_op(uint32_t kind, uint32_t value, uint32_t count, int size) {
  const uint32_t w = 8u << size;
  const uint64_t mask = kSizeMask[size];
  const uint64_t msb = kSizeMsb[size];
  // Work is done in 64 bits so that shifting a long by up to 32 stays defined in C++.
  const uint64_t v = value & mask;
  uint64_t res = v;
  uint32_t c = 0, x = x_flag() ? 1 : 0, v_flag = 0;
  bool x_changes = false;
  switch (kind) {
    case OP_LSL:
    case OP_ASL:
      // A count of 0 leaves the value and X alone and clears C and V; N and Z are still set from
      // the value. The other shifts and the plain rotates treat 0 the same way.
      if (count == 0) break;
      x_changes = true;
      if (count < w) {
        res = (v << count) & mask;
        c = uint32_t(v >> (w - count)) & 1;
      } else if (count == w) {
        res = 0;
        c = uint32_t(v) & 1;
      } else {
        res = 0;
        c = 0;
      }
      if (kind == OP_ASL) {
        if (count >= w) {
          v_flag = v != 0;
        } else {
          const uint64_t top = v >> (w - 1 - count);  // the count + 1 top bits
          const uint64_t ones = (uint64_t(1) << (count + 1)) - 1;
          // V is set if the sign bit changes at any moment during the shift, which means the top
          // count + 1 bits are not all equal. For byte 0x40 shifted by 1 the top two bits are 01,
          // so V is set.
          v_flag = !(top == 0 || top == ones);
        }
      }
      x = c;
      break;
    case OP_LSR:
      if (count == 0) break;
      x_changes = true;
      if (count < w) {
        res = v >> count;
        c = uint32_t(v >> (count - 1)) & 1;
      } else if (count == w) {
        res = 0;
        c = uint32_t(v >> (w - 1)) & 1;
      } else {
        res = 0;
        c = 0;
      }
      x = c;
      break;
    case OP_ASR:
      if (count == 0) break;
      x_changes = true;
      if (count < w) {
        // Copies of the sign bit for the vacated positions. For byte 0x90 shifted by 2 the fill is
        // 0xC0 and the result is 0x24 | 0xC0 = 0xE4.
        const uint64_t fill = (v & msb) ? (mask & ~(mask >> count)) : 0;
        res = (v >> count) | fill;
        c = uint32_t(v >> (count - 1)) & 1;
      } else {
        res = (v & msb) ? mask : 0;
        c = (v & msb) ? 1 : 0;
      }
      x = c;
      break;
    case OP_ROL:
      if (count == 0) break;
      {
        // A rotate by a multiple of the width returns the value unchanged but still sets C from
        // the last bit moved, which is why count 0 was handled apart.
        const uint32_t r = count % w;
        res = r ? (((v << r) | (v >> (w - r))) & mask) : v;
        c = uint32_t(res) & 1;
      }
      break;
    case OP_ROR:
      if (count == 0) break;
      {
        const uint32_t r = count % w;
        res = r ? (((v >> r) | (v << (w - r))) & mask) : v;
        c = uint32_t(res >> (w - 1)) & 1;
      }
      break;
    case OP_ROXL:
    case OP_ROXR: {
      // X takes part as an extra bit, so the cycle is one longer than the operand: a byte is back
      // where it began after 9 steps. With no steps left, C becomes a copy of X.
      const uint32_t r = count % (w + 1);
      uint64_t cur = v;
      for (uint32_t i = 0; i < r; i++) {
        if (kind == OP_ROXL) {
          const uint32_t out = (cur & msb) ? 1 : 0;
          cur = ((cur << 1) | x) & mask;
          x = out;
        } else {
          const uint32_t out = uint32_t(cur & 1);
          cur = (cur >> 1) | (x ? msb : 0);
          x = out;
        }
      }
      res = cur;
      c = x;
      x_changes = true;
      break;
    }
    default:
      break;
  }
  uint32_t f = 0;
  if (res & msb) f |= SR_N;
  if (res == 0) f |= SR_Z;
  if (v_flag) f |= SR_V;
  if (c) f |= SR_C;
  if (x_changes) {
    f |= x ? SR_X : 0;
    set_ccr(f, 0xFFE0);
  } else {
    set_ccr(f, 0xFFF0);
  }
  return uint32_t(res);
}

int unsupported(const DecodedInsn* d) {
  // Leaves the opcode and its address for the caller to report. The result 1 travels up through
  // exec_one and stops the run.
  g_m68ki_bad_op = d->words[0];
  g_m68ki_bad_pc = d->address;
  return 1;
}

void exec_movem(const DecodedInsn* d) {
  const uint16_t op = d->words[0];
  const uint32_t mask = d->words[1];
  const int size = d->size == 2 ? 2 : 1;
  const uint32_t n = kSizeBytes[size];
  const int mode = (d->ea >> 3) & 7, r = d->ea & 7;
  // The register mask occupies words[1], so address words start at index 2, byte offset 4.
  EaCursor cur{d, 2, 4};
  uint32_t addr;
  if (mode == 3 || mode == 4)
    addr = g_cpu.A[r];
  else
    addr = addr_ea(d, d->ea, &cur);
  // Bit 10 of the opcode gives the direction: clear stores registers to memory, set loads them.
  if (!(op & 0x0400)) {
    if (mode == 4) {
      for (int i = 0; i < 16; i++) {
        if (!(mask & (1u << i))) continue;
        addr -= n;
        // The mask is reversed in pre-decrement mode: bit 0 is A7 and bit 15 is D0. Registers are
        // written from the highest address down, so memory ends up in the same D0-to-A7 order that
        // the loading form expects.
        const uint32_t v = reg_ref(15 - i);
        if (size == 1) m68k_write16(addr, v); else m68k_write32(addr, v);
      }
      // The address register is updated after the loop, so if it is in the list its original value
      // is stored.
      g_cpu.A[r] = addr;
    } else {
      for (int i = 0; i < 16; i++) {
        if (!(mask & (1u << i))) continue;
        const uint32_t v = reg_ref(i);
        if (size == 1) m68k_write16(addr, v); else m68k_write32(addr, v);
        addr += n;
      }
    }
  } else {
    for (int i = 0; i < 16; i++) {
      if (!(mask & (1u << i))) continue;
      // Word loads fill the whole register with the sign-extended value, for data registers as
      // well as address registers.
      reg_ref(i) = size == 1 ? uint32_t(sext16(m68k_read16(addr))) : m68k_read32(addr);
      addr += n;
    }
    // Comes after the loads, so the final address wins over a value loaded into the same register.
    if (mode == 3) g_cpu.A[r] = addr;
  }
}

// DIVU/DIVS; returns 1 on division by zero.
int exec_div(const DecodedInsn* d) {
  EaCursor cur = ea_cursor(d);
  const uint32_t src = read_ea_ex(d, d->ea, 1, &cur, 0) & 0xFFFF;
  // Checked before either division, which would be undefined in C++. The destination and flags are
  // still untouched at this point, though the operand read may already have stepped an address
  // register.
  if (src == 0) return unsupported(d);
  uint32_t& dn = g_cpu.D[d->reg];
  g_cpu.SR &= uint16_t(~SR_C);
  int64_t q, r;
  bool overflow;
  if (d->kind == OP_DIVU) {
    q = int64_t(dn / src);
    r = int64_t(dn % src);
    overflow = q > 0xFFFF;
  } else {
    // Widening to 64 bits makes -2^31 / -1 representable; it yields 2^31 and is then caught as
    // overflow.
    const int64_t dividend = int32_t(dn);
    const int64_t divisor = int16_t(uint16_t(src));
    q = dividend / divisor;
    r = dividend % divisor;
    overflow = q < -32768 || q > 32767;
  }
  // A quotient that does not fit 16 bits leaves the register as it was. This is a normal
  // completion, so the result is 0.
  if (overflow) {
    set_ccr(SR_N | SR_V, 0xFFF0);
    return 0;
  }
  // Remainder in the upper word, quotient in the lower. 100007 / 10 gives quotient 0x2710 and
  // remainder 7, stored as 0x00072710.
  dn = (uint32_t(r & 0xFFFF) << 16) | uint32_t(q & 0xFFFF);
  uint32_t f = 0;
  if (q & 0x8000) f |= SR_N;
  if ((q & 0xFFFF) == 0) f |= SR_Z;
  set_ccr(f, 0xFFF0);
  return 0;
}

void exec_bitop(const DecodedInsn* d) {
  const bool dynamic = (d->words[0] & 0x0100) != 0;
  // The static form has its bit number in words[1], which the operand cursor must skip.
  EaCursor start = dynamic ? ea_cursor(d) : EaCursor{d, 2, 4};
  const uint32_t number = dynamic ? g_cpu.D[d->reg] : uint32_t(d->imm);
  const bool is_reg = ((d->ea >> 3) & 7) == 0;
  const int size = is_reg ? 2 : 0;
  // The bit number wraps at the operand width: 32 for a data register, 8 for memory. Bit 9 of a
  // memory operand is therefore bit 1 of the byte.
  const uint32_t bit = 1u << (number & (is_reg ? 31 : 7));
  EaCursor cur = start;
  const bool rmw = d->kind != OP_BTST;
  const uint32_t v = read_ea_ex(d, d->ea, size, &cur, rmw ? 1 : 0);
  // Z reflects the bit before BCHG, BCLR or BSET changes it; the other flags are kept.
  set_ccr((v & bit) ? 0 : SR_Z, uint16_t(~SR_Z));
  if (!rmw) return;
  uint32_t nv = v;
  if (d->kind == OP_BCHG) nv ^= bit;
  else if (d->kind == OP_BCLR) nv &= ~bit;
  else nv |= bit;
  cur = start;
  write_ea_ex(d->ea, size, &cur, nv, 1);
}

// Flags of ADDX/SUBX/BCD: Z only cleared.
inline uint32_t keep_z_if_zero(uint32_t r) { return r == 0 ? (g_cpu.SR & SR_Z) : 0; }


// ---- sized forms of the most frequent kinds ------------------------------------

template <int S>
inline void flags_logic_s(uint32_t result) {
  const uint32_t r = result & kSizeMask[S];
  uint32_t f = 0;
  if (r & kSizeMsb[S]) f |= SR_N;
  if (r == 0) f |= SR_Z;
  set_ccr(f, 0xFFF0);
}

template <int S>
inline void flags_add_s(uint32_t dst, uint32_t src, uint32_t result) {
  const uint32_t m = kSizeMsb[S], mask = kSizeMask[S];
  const uint32_t d = dst & mask, s = src & mask, r = result & mask;
  uint32_t f = 0;
  // The sum is formed in 64 bits because a long carry would be lost in 32.
  if (uint64_t(d) + s > mask) f |= SR_C | SR_X;
  // Overflow means both operands have a sign the result lacks. For bytes 0x7F + 0x01 = 0x80 both
  // differ from the result in bit 7, so V is set.
  if ((d ^ r) & (s ^ r) & m) f |= SR_V;
  if (r & m) f |= SR_N;
  if (r == 0) f |= SR_Z;
  set_ccr(f, 0xFFE0);
}

template <int S>
inline void flags_sub_s(uint32_t dst, uint32_t src, uint32_t result) {
  const uint32_t m = kSizeMsb[S], mask = kSizeMask[S];
  const uint32_t d = dst & mask, s = src & mask, r = result & mask;
  uint32_t f = 0;
  if (d < s) f |= SR_C | SR_X;
  // Subtraction overflows when the operands differ in sign and the result's sign differs from the
  // destination's: 0x80 - 0x01 = 0x7F sets V.
  if ((s ^ d) & (r ^ d) & m) f |= SR_V;
  if (r & m) f |= SR_N;
  if (r == 0) f |= SR_Z;
  set_ccr(f, 0xFFE0);
}

template <int S>
inline void flags_cmp_s(uint32_t dst, uint32_t src, uint32_t result) {
  const uint32_t m = kSizeMsb[S], mask = kSizeMask[S];
  const uint32_t d = dst & mask, s = src & mask, r = result & mask;
  uint32_t f = 0;
  if (d < s) f |= SR_C;
  if ((s ^ d) & (r ^ d) & m) f |= SR_V;
  if (r & m) f |= SR_N;
  if (r == 0) f |= SR_Z;
  // Same arithmetic as a subtraction, but X survives a compare, hence the wider keep mask.
  set_ccr(f, 0xFFF0);
}

template <int S>
inline void set_data_reg_s(int r, uint32_t value) {
  const uint32_t m = kSizeMask[S];
  g_cpu.D[r] = (g_cpu.D[r] & ~m) | (value & m);
}

template <int S>
[[gnu::noinline]] int exec_move(const DecodedInsn* d) {
  EaCursor cur = ea_cursor(d);
  const uint32_t v = ea_read<S>(d, d->ea, &cur, 0);
  // Continues with the cursor where the source left it, so the destination finds its own extension
  // words. The source side effects are complete by then: MOVE.W (A0)+,(A0)+ writes to the
  // incremented address.
  ea_write<S>(d->ea2, &cur, v, 0);
  flags_logic_s<S>(v);
  return 0;
}

template <int S>
[[gnu::noinline]] int exec_tst(const DecodedInsn* d) {
  EaCursor cur = ea_cursor(d);
  flags_logic_s<S>(ea_read<S>(d, d->ea, &cur, 0));
  return 0;
}

template <int S>
[[gnu::noinline]] int exec_clr(const DecodedInsn* d) {
  EaCursor cur = ea_cursor(d);
  // The value is discarded but the read matters: in pre-decrement mode it is what moves the
  // address register, since the write below runs with rmw set. It also performs the bus read that
  // a 68000 does for CLR.
  ea_read<S>(d, d->ea, &cur, 1);
  cur = ea_cursor(d);
  ea_write<S>(d->ea, &cur, 0, 1);
  set_ccr(SR_Z, 0xFFF0);
  return 0;
}

// ADD (add = true) and SUB, both directions.
template <int S, bool kAdd>
[[gnu::noinline]] int exec_add_sub(const DecodedInsn* d) {
  EaCursor cur = ea_cursor(d);
  // Bit 8 of the opcode gives the direction: clear means the data register is the destination, set
  // means the operand is.
  if (!(d->words[0] & 0x100)) {
    const uint32_t s = ea_read<S>(d, d->ea, &cur, 0);
    const uint32_t dv = g_cpu.D[d->reg];
    const uint32_t r = kAdd ? dv + s : dv - s;
    if (kAdd) flags_add_s<S>(dv, s, r); else flags_sub_s<S>(dv, s, r);
    set_data_reg_s<S>(d->reg, r);
  } else {
    const uint32_t s = g_cpu.D[d->reg];
    const uint32_t dv = ea_read<S>(d, d->ea, &cur, 1);
    const uint32_t r = kAdd ? dv + s : dv - s;
    if (kAdd) flags_add_s<S>(dv, s, r); else flags_sub_s<S>(dv, s, r);
    // Rewinds to the first extension word so that the write works out the same address as the
    // read.
    cur = ea_cursor(d);
    ea_write<S>(d->ea, &cur, r, 1);
  }
  return 0;
}

template <int S>
int exec_add(const DecodedInsn* d) { return exec_add_sub<S, true>(d); }
template <int S>
int exec_sub(const DecodedInsn* d) { return exec_add_sub<S, false>(d); }

template <int S, bool kAdd>
[[gnu::noinline]] int exec_addq_subq(const DecodedInsn* d) {
  const uint32_t q = uint32_t(d->imm);
  // Address registers change in full 32 bits and no flags are touched. The general path below
  // would set flags and have its write refused by ea_write.
  if (((d->ea >> 3) & 7) == 1) {
    if (kAdd) g_cpu.A[d->ea & 7] += q; else g_cpu.A[d->ea & 7] -= q;
    return 0;
  }
  EaCursor cur = ea_cursor(d);
  const uint32_t v = ea_read<S>(d, d->ea, &cur, 1);
  const uint32_t r = kAdd ? v + q : v - q;
  if (kAdd) flags_add_s<S>(v, q, r); else flags_sub_s<S>(v, q, r);
  cur = ea_cursor(d);
  ea_write<S>(d->ea, &cur, r, 1);
  return 0;
}

template <int S>
int exec_addq(const DecodedInsn* d) { return exec_addq_subq<S, true>(d); }
template <int S>
int exec_subq(const DecodedInsn* d) { return exec_addq_subq<S, false>(d); }

// AND (is_and = true) and OR, both directions.
template <int S, bool kAnd>
[[gnu::noinline]] int exec_and_or(const DecodedInsn* d) {
  EaCursor cur = ea_cursor(d);
  if (!(d->words[0] & 0x100)) {
    const uint32_t s = ea_read<S>(d, d->ea, &cur, 0);
    const uint32_t r = kAnd ? (g_cpu.D[d->reg] & s) : (g_cpu.D[d->reg] | s);
    flags_logic_s<S>(r);
    set_data_reg_s<S>(d->reg, r);
  } else {
    const uint32_t v = ea_read<S>(d, d->ea, &cur, 1);
    const uint32_t r = kAnd ? (v & g_cpu.D[d->reg]) : (v | g_cpu.D[d->reg]);
    flags_logic_s<S>(r);
    cur = ea_cursor(d);
    ea_write<S>(d->ea, &cur, r, 1);
  }
  return 0;
}

template <int S>
int exec_and(const DecodedInsn* d) { return exec_and_or<S, true>(d); }
template <int S>
int exec_or(const DecodedInsn* d) { return exec_and_or<S, false>(d); }

template <int S>
[[gnu::noinline]] int exec_cmp(const DecodedInsn* d) {
  EaCursor cur = ea_cursor(d);
  const uint32_t s = ea_read<S>(d, d->ea, &cur, 0);
  const uint32_t dv = g_cpu.D[d->reg];
  flags_cmp_s<S>(dv, s, dv - s);
  return 0;
}

template <int S>
inline uint32_t imm_operand_s(const DecodedInsn* d) {
  // Taken from the stored words and not from imm, where byte values were sign-extended.
  if constexpr (S == 2) return (uint32_t(d->words[1]) << 16) | d->words[2];
  else if constexpr (S == 0) return d->words[1] & 0xFFu;
  else return d->words[1];
}

template <int S>
inline EaCursor imm_cursor_s(const DecodedInsn* d) {
  // Skips the immediate, which sits between the opcode and the operand's extension words: two
  // words for long, one otherwise.
  if constexpr (S == 2) return EaCursor{d, 3, 6};
  else return EaCursor{d, 2, 4};
}

template <int S>
[[gnu::noinline]] int exec_cmpi(const DecodedInsn* d) {
  const uint32_t imm = imm_operand_s<S>(d);
  EaCursor cur = imm_cursor_s<S>(d);
  const uint32_t v = ea_read<S>(d, d->ea, &cur, 0);
  flags_cmp_s<S>(v, imm, v - imm);
  return 0;
}

// ORI, ANDI, EORI, SUBI, ADDI.
template <int S>
[[gnu::noinline]] int exec_imm(const DecodedInsn* d) {
  const uint32_t imm = imm_operand_s<S>(d);
  const EaCursor start = imm_cursor_s<S>(d);
  // Works on a copy, so start still points behind the immediate when the write needs it.
  EaCursor cur = start;
  const uint32_t v = ea_read<S>(d, d->ea, &cur, 1);
  uint32_t r;
  switch (d->kind) {
    case OP_ORI: r = v | imm; flags_logic_s<S>(r); break;
    case OP_ANDI: r = v & imm; flags_logic_s<S>(r); break;
    case OP_EORI: r = v ^ imm; flags_logic_s<S>(r); break;
    case OP_SUBI: r = v - imm; flags_sub_s<S>(v, imm, r); break;
    default: r = v + imm; flags_add_s<S>(v, imm, r); break;
  }
  cur = start;
  ea_write<S>(d->ea, &cur, r, 1);
  return 0;
}

// Runs fn<size> for the clamped size.
#define M68K_BY_SIZE(fn)                 \
  switch (size) {                        \
    case 0: return fn<0>(d);             \
    case 1: return fn<1>(d);             \
    default: return fn<2>(d);            \
  }

}  // namespace

uint32_t read_ea_ex(const DecodedInsn* insn, int ea, int size, EaCursor* cur, int rmw) {
  // A record size of -1 (none) is treated as byte, and anything above 2 as long.
  switch (clamp_size(size)) {
    case 0: return ea_read<0>(insn, ea, cur, rmw);
    case 1: return ea_read<1>(insn, ea, cur, rmw);
    default: return ea_read<2>(insn, ea, cur, rmw);
  }
}

void write_ea_ex(int ea, int size, EaCursor* cur, uint32_t value, int rmw) {
  switch (clamp_size(size)) {
    case 0: ea_write<0>(ea, cur, value, rmw); return;
    case 1: ea_write<1>(ea, cur, value, rmw); return;
    default: ea_write<2>(ea, cur, value, rmw); return;
  }
}

uint32_t addr_ea(const DecodedInsn* insn, int ea, EaCursor* cur) { return ea_address(insn, ea, cur); }

// Null until the first instruction below 0x400000 has run, and also if the bitmap could not be
// allocated.
const uint8_t* m68k_exec_coverage() { return s_exec_cov; }

void flags_add(uint32_t dst, uint32_t src, uint32_t result, int size) {
  // The clamp keeps the size usable as an index into the three-entry mask tables.
  size = clamp_size(size);
  const uint32_t m = kSizeMsb[size], mask = kSizeMask[size];
  const uint32_t d = dst & mask, s = src & mask, r = result & mask;
  uint32_t f = 0;
  if (uint64_t(d) + s > mask) f |= SR_C | SR_X;
  if ((d ^ r) & (s ^ r) & m) f |= SR_V;
  if (r & m) f |= SR_N;
  if (r == 0) f |= SR_Z;
  set_ccr(f, 0xFFE0);
}

void flags_sub(uint32_t dst, uint32_t src, uint32_t result, int size) {
  size = clamp_size(size);
  const uint32_t m = kSizeMsb[size], mask = kSizeMask[size];
  const uint32_t d = dst & mask, s = src & mask, r = result & mask;
  uint32_t f = 0;
  if (d < s) f |= SR_C | SR_X;
  if ((s ^ d) & (r ^ d) & m) f |= SR_V;
  if (r & m) f |= SR_N;
  if (r == 0) f |= SR_Z;
  set_ccr(f, 0xFFE0);
}

void flags_cmp(uint32_t dst, uint32_t src, uint32_t result, int size) {
  size = clamp_size(size);
  const uint32_t m = kSizeMsb[size], mask = kSizeMask[size];
  const uint32_t d = dst & mask, s = src & mask, r = result & mask;
  uint32_t f = 0;
  if (d < s) f |= SR_C;
  if ((s ^ d) & (r ^ d) & m) f |= SR_V;
  if (r & m) f |= SR_N;
  if (r == 0) f |= SR_Z;
  set_ccr(f, 0xFFF0);
}

int eval_cond(int cc) { return cond_holds(cc); }

void do_addx_subx(const DecodedInsn* d, int size, int add) {
  size = clamp_size(size);
  const uint32_t mask = kSizeMask[size], m = kSizeMsb[size];
  const int rx = d->reg & 7, ry = d->ea & 7;
  uint32_t src, dst, ax = 0;
  if (d->rm) {
    const uint32_t sy = (size == 0 && ry == 7) ? 2 : kSizeBytes[size];
    const uint32_t sx = (size == 0 && rx == 7) ? 2 : kSizeBytes[size];
    // The source side is stepped and read before the destination side. With the same register on
    // both sides this order selects two successive operands, the source being the one at the
    // higher address.
    g_cpu.A[ry] -= sy;
    src = size == 0 ? m68k_read8(g_cpu.A[ry]) : size == 1 ? m68k_read16(g_cpu.A[ry]) : m68k_read32(g_cpu.A[ry]);
    g_cpu.A[rx] -= sx;
    ax = g_cpu.A[rx];
    dst = size == 0 ? m68k_read8(ax) : size == 1 ? m68k_read16(ax) : m68k_read32(ax);
  } else {
    src = g_cpu.D[ry];
    dst = g_cpu.D[rx];
  }
  src &= mask;
  dst &= mask;
  const uint32_t x = x_flag() ? 1 : 0;
  uint32_t r;
  uint32_t f = 0;
  if (add) {
    r = (dst + src + x) & mask;
    if (uint64_t(dst) + src + x > mask) f |= SR_C | SR_X;
    if ((dst ^ r) & (src ^ r) & m) f |= SR_V;
  } else {
    r = (dst - src - x) & mask;
    // Borrow is tested with X on the source side in 64 bits, so source 0xFFFFFFFF plus X does not
    // wrap to 0 and hide it.
    if (uint64_t(src) + x > dst) f |= SR_C | SR_X;
    if ((src ^ dst) & (r ^ dst) & m) f |= SR_V;
  }
  if (r & m) f |= SR_N;
  f |= keep_z_if_zero(r);
  set_ccr(f, 0xFFE0);
  if (d->rm) {
    if (size == 0) m68k_write8(ax, r);
    else if (size == 1) m68k_write16(ax, r);
    else m68k_write32(ax, r);
  } else {
    set_data_reg(rx, size, r);
  }
}

void do_bcd(const DecodedInsn* d, int op) {
  uint32_t src, dst;
  uint32_t ax = 0;
  EaCursor start = ea_cursor(d);
  if (op == 2) {
    EaCursor cur = start;
    // NBCD is 0 minus the operand minus X, so it shares the subtraction path with dst = 0. Reading
    // with rmw set pairs with the write at the end.
    src = read_ea_ex(d, d->ea, 0, &cur, 1) & 0xFF;
    dst = 0;
  } else if (d->rm) {
    const int rx = d->reg & 7, ry = d->ea & 7;
    g_cpu.A[ry] -= ry == 7 ? 2 : 1;
    src = m68k_read8(g_cpu.A[ry]);
    g_cpu.A[rx] -= rx == 7 ? 2 : 1;
    ax = g_cpu.A[rx];
    dst = m68k_read8(ax);
  } else {
    src = g_cpu.D[d->ea & 7] & 0xFF;
    dst = g_cpu.D[d->reg & 7] & 0xFF;
  }
  // Decimal adjust as the processor does it: identical to the digit-wise
  // rule for decimal operands, and processor-exact for non-decimal digits.
  // bc holds the binary carries/borrows out of bits 3 and 7.
  const uint32_t x = x_flag() ? 1 : 0;
  uint32_t result;
  bool carry;
  if (op == 0) {
    const uint32_t ss = (dst + src + x) & 0xFF;
    const uint32_t bc = ((dst & src) | (~ss & dst) | (~ss & src)) & 0x88;
    // Adding 0x66 carries out of each digit that exceeds 9, and the shift moves those carries onto
    // bits 3 and 7 to line up with bc.
    const uint32_t dc = (((ss + 0x66) ^ ss) & 0x110) >> 1;
    // Turns marker bits into corrections: 0x08 becomes 0x06 and 0x80 becomes 0x60. For 0x19 +
    // 0x28, ss is 0x41 with a carry out of bit 3, so 6 is added and the result is 0x47.
    const uint32_t corf = (bc | dc) - ((bc | dc) >> 2);
    result = (ss + corf) & 0xFF;
    // Decimal carry comes from the binary sum or from the correction pushing it past 0xFF. 0x99 +
    // 0x01 gives ss = 0x9A and a correction of 0x66, so the result is 0x00 with carry.
    carry = ((bc | (ss & ~result)) & 0x80) != 0;
  } else {
    const uint32_t dd = (dst - src - x) & 0xFF;
    const uint32_t bc = ((~dst & src) | (dd & ~dst) | (dd & src)) & 0x88;
    // Subtraction corrects just the digits that borrowed: 0x42 - 0x15 gives 0x2D with a borrow in
    // the low digit, and taking off 6 leaves 0x27.
    const uint32_t corf = bc - (bc >> 2);
    result = (dd - corf) & 0xFF;
    carry = ((bc | (~dd & result)) & 0x80) != 0;
  }
  uint32_t f = carry ? (SR_C | SR_X) : 0;
  if (result & 0x80) f |= SR_N;
  f |= keep_z_if_zero(result);
  set_ccr(f, 0xFFE0);
  if (op == 2) {
    EaCursor cur = start;
    write_ea_ex(d->ea, 0, &cur, result, 1);
  } else if (d->rm) {
    m68k_write8(ax, result);
  } else {
    set_data_reg(d->reg & 7, 0, result);
  }
}

namespace {

// The kinds exec_one does not run itself; kept out of line so that the
// frequent kinds pay for none of their registers.
[[gnu::noinline]] int exec_other(const DecodedInsn* d, uint32_t* next_pc) {
  const uint16_t op = d->words[0];
  const int size = clamp_size(d->size);
  const uint32_t mask = kSizeMask[size];
  switch (d->kind) {
    case OP_MOVEA: {
      EaCursor cur = ea_cursor(d);
      uint32_t v = read_ea_ex(d, d->ea, size, &cur, 0);
      // Address registers are loaded whole, so a word is sign-extended: 0x8000 becomes 0xFFFF8000.
      // Flags stay as they are.
      if (size == 1) v = uint32_t(sext16(v));
      else if (size == 0) v = uint32_t(sext8(v));
      g_cpu.A[d->reg] = v;
      return 0;
    }
    case OP_JSR: {
      EaCursor cur = ea_cursor(d);
      // The target is worked out before the push, because the operand may use A7.
      const uint32_t target = addr_ea(d, d->ea, &cur);
      record_discovery(target);
      // The return address is the instruction after this one, so it depends on the decoder having
      // counted all extension words.
      push32(d->address + d->length);
      *next_pc = target;
      return 0;
    }
    case OP_BSR:
      record_discovery(d->target);
      push32(d->address + d->length);
      *next_pc = d->target;
      return 0;
    case OP_JMP: {
      EaCursor cur = ea_cursor(d);
      const uint32_t target = addr_ea(d, d->ea, &cur);
      record_discovery(target);
      *next_pc = target;
      return 0;
    }
    case OP_RTS:
      *next_pc = pop32();
      return 0;
    case OP_RTE: {
      // The exception frame is a status word with the return address above it, six bytes in all.
      const uint32_t sr = m68k_read16(g_cpu.A[7]);
      g_cpu.SR = uint16_t(sr & kSrMask);
      g_cpu.A[7] += 2;
      *next_pc = pop32();
      return 0;
    }
    case OP_RTR: {
      const uint32_t ccr = m68k_read16(g_cpu.A[7]);
      // RTR restores the condition codes alone; the system byte of SR is kept.
      set_ccr(ccr & 0x1F, 0xFFE0);
      g_cpu.A[7] += 2;
      *next_pc = pop32();
      return 0;
    }
    case OP_NOP:
      return 0;
    case OP_MOVEM:
      exec_movem(d);
      return 0;
    case OP_LEA: {
      EaCursor cur = ea_cursor(d);
      g_cpu.A[d->reg] = addr_ea(d, d->ea, &cur);
      return 0;
    }
    case OP_PEA: {
      EaCursor cur = ea_cursor(d);
      // Computed before push32 moves the stack pointer, so PEA (A7) pushes the old A7.
      const uint32_t a = addr_ea(d, d->ea, &cur);
      push32(a);
      return 0;
    }
    case OP_NOT: {
      EaCursor cur = ea_cursor(d);
      const uint32_t r = ~read_ea_ex(d, d->ea, size, &cur, 1);
      flags_logic(r, size);
      cur = ea_cursor(d);
      write_ea_ex(d->ea, size, &cur, r, 1);
      return 0;
    }
    case OP_NEG: {
      EaCursor cur = ea_cursor(d);
      const uint32_t m = read_ea_ex(d, d->ea, size, &cur, 1) & mask;
      const uint32_t r = (0u - m) & mask;
      flags_sub(0, m, r, size);
      cur = ea_cursor(d);
      write_ea_ex(d->ea, size, &cur, r, 1);
      return 0;
    }
    case OP_NEGX: {
      EaCursor cur = ea_cursor(d);
      const uint32_t m = read_ea_ex(d, d->ea, size, &cur, 1) & mask;
      const uint32_t x = x_flag() ? 1 : 0;
      const uint32_t r = (0u - m - x) & mask;
      const uint32_t msb = kSizeMsb[size];
      uint32_t f = 0;
      // Subtracting from 0 borrows unless both the operand and X are 0.
      if (m != 0 || x) f |= SR_C | SR_X;
      if ((m & msb) && (r & msb)) f |= SR_V;
      if (r & msb) f |= SR_N;
      f |= keep_z_if_zero(r);
      set_ccr(f, 0xFFE0);
      cur = ea_cursor(d);
      write_ea_ex(d->ea, size, &cur, r, 1);
      return 0;
    }
    case OP_EXT: {
      uint32_t& dn = g_cpu.D[d->reg];
      if (d->size == 1) {
        // Extending a byte to a word leaves the upper half of the register unchanged; the long
        // form replaces all of it.
        dn = (dn & 0xFFFF0000u) | (uint32_t(sext8(dn)) & 0xFFFF);
        flags_logic(dn, 1);
      } else {
        dn = uint32_t(sext16(dn));
        flags_logic(dn, 2);
      }
      return 0;
    }
    case OP_SWAP: {
      uint32_t& dn = g_cpu.D[d->reg];
      dn = (dn >> 16) | (dn << 16);
      flags_logic(dn, 2);
      return 0;
    }
    case OP_ADDA:
    case OP_SUBA: {
      EaCursor cur = ea_cursor(d);
      uint32_t s = read_ea_ex(d, d->ea, size, &cur, 0);
      if (size == 1) s = uint32_t(sext16(s));
      if (d->kind == OP_ADDA) g_cpu.A[d->reg] += s; else g_cpu.A[d->reg] -= s;
      return 0;
    }
    case OP_EOR: {
      EaCursor cur = ea_cursor(d);
      const uint32_t r = read_ea_ex(d, d->ea, size, &cur, 1) ^ g_cpu.D[d->reg];
      flags_logic(r, size);
      cur = ea_cursor(d);
      write_ea_ex(d->ea, size, &cur, r, 1);
      return 0;
    }
    case OP_CMPA: {
      EaCursor cur = ea_cursor(d);
      uint32_t s = read_ea_ex(d, d->ea, size, &cur, 0);
      if (size == 1) s = uint32_t(sext16(s));
      const uint32_t a = g_cpu.A[d->reg];
      // The compare covers all 32 bits even for a word source, which is why the source was
      // sign-extended first.
      flags_cmp(a, s, a - s, 2);
      return 0;
    }
    case OP_CMPM: {
      EaCursor cur = ea_cursor(d);
      // Both operands are read as (An)+ whatever mode bits the record holds, source first. With
      // the same register twice, this compares two neighbouring elements.
      const uint32_t s = read_ea_ex(d, (3 << 3) | (d->ea & 7), size, &cur, 0);
      const uint32_t dv = read_ea_ex(d, (3 << 3) | (d->reg & 7), size, &cur, 0);
      flags_cmp(dv, s, dv - s, size);
      return 0;
    }
    case OP_LSL:
    case OP_LSR:
    case OP_ASL:
    case OP_ASR:
    case OP_ROL:
    case OP_ROR:
    case OP_ROXL:
    case OP_ROXR: {
      if (d->mem_shift) {
        // Memory shifts work on one word and move it by one bit.
        EaCursor cur = ea_cursor(d);
        const uint32_t v = read_ea_ex(d, d->ea, 1, &cur, 1);
        const uint32_t r = shift_op(d->kind, v, 1, 1);
        cur = ea_cursor(d);
        write_ea_ex(d->ea, 1, &cur, r, 1);
      } else {
        // A count from a register is taken modulo 64, so it can exceed the operand width; shift_op
        // handles those counts.
        const uint32_t count = d->ea >= 0 ? (g_cpu.D[d->ea & 7] & 63) : uint32_t(d->imm);
        const uint32_t r = shift_op(d->kind, g_cpu.D[d->reg], count, size);
        set_data_reg(d->reg, size, r);
      }
      return 0;
    }
    case OP_SCC: {
      EaCursor cur = ea_cursor(d);
      write_ea_ex(d->ea, 0, &cur, eval_cond((op >> 8) & 15) ? 0xFF : 0x00, 0);
      return 0;
    }
    case OP_LINK:
      push32(g_cpu.A[d->reg]);
      g_cpu.A[d->reg] = g_cpu.A[7];
      // The displacement is normally negative and reserves locals. With A7 = 0x1000 and -8, the
      // old register goes to 0xFFC, the frame register becomes 0xFFC and A7 ends at 0xFF4.
      g_cpu.A[7] += uint32_t(sext16(d->words[1]));
      return 0;
    case OP_UNLK: {
      // The loaded value is stored last, so UNLK A7 leaves A7 = the popped long.
      const uint32_t frame = g_cpu.A[d->reg];
      const uint32_t v = m68k_read32(frame);
      g_cpu.A[7] = frame + 4;
      g_cpu.A[d->reg] = v;
      return 0;
    }
    case OP_MULS:
    case OP_MULU: {
      EaCursor cur = ea_cursor(d);
      const uint32_t s = read_ea_ex(d, d->ea, 1, &cur, 0) & 0xFFFF;
      uint32_t& dn = g_cpu.D[d->reg];
      uint32_t r;
      if (d->kind == OP_MULU)
        r = (dn & 0xFFFF) * s;
      else
        r = uint32_t(int32_t(int16_t(uint16_t(dn))) * int32_t(int16_t(uint16_t(s))));
      dn = r;
      flags_logic(r, 2);
      return 0;
    }
    case OP_DIVS:
    case OP_DIVU:
      return exec_div(d);
    case OP_ABCD:
      do_bcd(d, 0);
      return 0;
    case OP_SBCD:
      do_bcd(d, 1);
      return 0;
    case OP_NBCD:
      do_bcd(d, 2);
      return 0;
    case OP_BTST:
    case OP_BCHG:
    case OP_BCLR:
    case OP_BSET:
      exec_bitop(d);
      return 0;
    case OP_TAS: {
      EaCursor cur = ea_cursor(d);
      const uint32_t v = read_ea_ex(d, d->ea, 0, &cur, 1) & 0xFF;
      // Flags describe the byte as it was, before bit 7 is set.
      flags_logic(v, 0);
      cur = ea_cursor(d);
      write_ea_ex(d->ea, 0, &cur, v | 0x80, 1);
      return 0;
    }
    case OP_MOVE_USP:
      // Bit 3 of the opcode set copies USP to the address register; clear copies the other way.
      if (op & 8) g_cpu.A[d->reg] = g_cpu.USP; else g_cpu.USP = g_cpu.A[d->reg];
      return 0;
    case OP_MOVE_SR:
    case OP_MOVE_CCR: {
      EaCursor cur = ea_cursor(d);
      const bool ccr = d->kind == OP_MOVE_CCR;
      if (d->sr_store) {
        write_ea_ex(d->ea, 1, &cur, ccr ? (g_cpu.SR & 0x1Fu) : g_cpu.SR, 0);
      } else {
        const uint32_t v = read_ea_ex(d, d->ea, 1, &cur, 0);
        if (ccr) set_ccr(v & 0x1F, 0xFF00);
        else g_cpu.SR = uint16_t(v & kSrMask);
      }
      return 0;
    }
    case OP_EXG: {
      const int x = (op >> 9) & 7, y = op & 7;
      const uint32_t mode = (op >> 3) & 0x1F;
      uint32_t* a;
      uint32_t* b;
      if (mode == 0x08) { a = &g_cpu.D[x]; b = &g_cpu.D[y]; }
      else if (mode == 0x09) { a = &g_cpu.A[x]; b = &g_cpu.A[y]; }
      else { a = &g_cpu.D[x]; b = &g_cpu.A[y]; }
      const uint32_t t = *a;
      *a = *b;
      *b = t;
      return 0;
    }
    case OP_ADDX:
      do_addx_subx(d, size, 1);
      return 0;
    case OP_SUBX:
      do_addx_subx(d, size, 0);
      return 0;
    case OP_ORI_CCR:
    case OP_ORI_SR:
      // For the CCR form the decoder limited the immediate to eight bits, so the OR cannot reach
      // the system byte. The same holds for the exclusive OR below.
      g_cpu.SR = uint16_t((g_cpu.SR | uint32_t(d->imm)) & kSrMask);
      return 0;
    case OP_ANDI_CCR:
      // An eight-bit immediate would clear the system byte in an AND, so its upper half is filled
      // with ones first.
      g_cpu.SR = uint16_t(g_cpu.SR & (uint32_t(d->imm) | 0xFF00) & kSrMask);
      return 0;
    case OP_ANDI_SR:
      g_cpu.SR = uint16_t(g_cpu.SR & uint32_t(d->imm) & kSrMask);
      return 0;
    case OP_EORI_CCR:
    case OP_EORI_SR:
      g_cpu.SR = uint16_t((g_cpu.SR ^ uint32_t(d->imm)) & kSrMask);
      return 0;
    default:  // INVALID, STOP, TRAP, MOVEP, CHK, MOVEC, RESET, TRAPV, ILLEGAL
      return unsupported(d);
  }
}

}  // namespace

namespace {

// The first instruction below $400000: allocates the coverage bitmap, then
// runs the instruction as usual. Out of line so that exec_one keeps no
// registers of its own.
[[gnu::noinline]] int exec_first(const DecodedInsn* d, uint32_t* next_pc) {
  s_exec_cov = static_cast<uint8_t*>(std::calloc(kExecCoverageBytes, 1));
  if (!s_exec_cov) s_exec_cov_failed = true;
  // Starts the same instruction over. It cannot come back here, since either the bitmap or the
  // failure flag is now set.
  return exec_one(d, next_pc);
}

}  // namespace

int exec_one(const DecodedInsn* d, uint32_t* next_pc) {
  const uint32_t address = d->address;
  *next_pc = address + d->length;
  // One bit per word address, eight to a byte: address 0x20A sets bit 5 of byte 0x20. The bit is
  // set before execution, so an instruction that turns out to be unsupported is marked too.
  if (address < 0x400000) {  // executed-address bitmap
    uint8_t* cov = s_exec_cov;
    if (cov) [[likely]]
      cov[address >> 4] |= uint8_t(1u << ((address >> 1) & 7));
    else if (!s_exec_cov_failed)
      return exec_first(d, next_pc);
  }
  const uint16_t op = d->words[0];
  const int size = clamp_size(d->size);
  switch (d->kind) {
    case OP_MOVE:
      M68K_BY_SIZE(exec_move)
    case OP_MOVEQ:
      // The decoder already sign-extended the byte, so the whole register is replaced.
      g_cpu.D[d->reg] = uint32_t(d->imm);
      flags_logic(uint32_t(d->imm), 2);
      return 0;
    case OP_BRA:
      *next_pc = d->target;
      return 0;
    case OP_BCC:
      if (cond_holds((op >> 8) & 15)) *next_pc = d->target;
      return 0;
    case OP_DBCC: {
      // The condition ends the loop: when it holds, the counter is not touched and execution falls
      // through.
      if (cond_holds((op >> 8) & 15)) return 0;
      uint32_t& dn = g_cpu.D[d->reg];
      const uint32_t old = dn & 0xFFFF;
      dn = (dn & 0xFFFF0000u) | ((old - 1) & 0xFFFF);
      // Tests the count before the decrement. A counter of 2 branches twice and then falls through
      // with 0xFFFF in the low word, so a loop body runs one time more than the starting count.
      if (old != 0) *next_pc = d->target;
      return 0;
    }
    case OP_TST:
      M68K_BY_SIZE(exec_tst)
    case OP_CLR:
      M68K_BY_SIZE(exec_clr)
    case OP_ORI:
    case OP_ANDI:
    case OP_EORI:
    case OP_SUBI:
    case OP_ADDI:
      M68K_BY_SIZE(exec_imm)
    case OP_CMPI:
      M68K_BY_SIZE(exec_cmpi)
    case OP_ADD:
      M68K_BY_SIZE(exec_add)
    case OP_SUB:
      M68K_BY_SIZE(exec_sub)
    case OP_ADDQ:
      M68K_BY_SIZE(exec_addq)
    case OP_SUBQ:
      M68K_BY_SIZE(exec_subq)
    case OP_AND:
      M68K_BY_SIZE(exec_and)
    case OP_OR:
      M68K_BY_SIZE(exec_or)
    case OP_CMP:
      M68K_BY_SIZE(exec_cmp)
    default:
      return exec_other(d, next_pc);
  }
}

// ---- cycle estimate -------------------------------------------------------------

namespace {

// Effective-address time: [mode or 8 + register for mode 7][0 byte/word, 1 long].
int ea_time(int ea, bool long_col) {
  // Covers register shifts with an immediate count, where ea is -1.
  if (ea < 0) return 0;
  static constexpr int8_t kTime[16][2] = {
      {0, 0}, {0, 0}, {4, 8}, {4, 8}, {6, 10}, {8, 12}, {10, 14}, {0, 0},
      {8, 12}, {12, 16}, {8, 12}, {10, 14}, {4, 8}, {0, 0}, {0, 0}, {0, 0},
  };
  const int mode = (ea >> 3) & 7;
  const int idx = mode == 7 ? 8 + (ea & 7) : mode;
  return kTime[idx][long_col ? 1 : 0];
}

}  // namespace

int interp_estimate_cycles(const DecodedInsn* d) {
  // The estimate uses nothing but the record. It is stored with cached decodes, so reading
  // registers or memory here would freeze a value that may change later.
  const bool lng = d->size == 2;
  const int c = ea_time(d->ea, lng);
  switch (d->kind) {
    // Both operands count. MOVE.L (A0)+ to a short absolute address is 4 + 8 + 12 = 24.
    case OP_MOVE: return 4 + c + ea_time(d->ea2, lng);
    case OP_MOVEA: return 4 + c;
    case OP_ADD: case OP_SUB: case OP_AND: case OP_OR: case OP_EOR: case OP_CMP:
      return (lng ? 6 : 4) + c;
    case OP_ADDA: case OP_SUBA: case OP_CMPA:
      return (lng ? 6 : 8) + c;
    case OP_MOVEQ: case OP_NOP: case OP_EXT: case OP_SWAP: case OP_TAS: case OP_MOVE_USP:
    case OP_CMPM: case OP_TRAPV: case OP_STOP: case OP_MOVEC:
      return 4;
    case OP_TST: case OP_CLR: case OP_NEG: case OP_NEGX: case OP_NOT:
      return lng ? 6 : 4;
    case OP_ADDQ: case OP_SUBQ: case OP_ADDX: case OP_SUBX:
      return lng ? 8 : 4;
    case OP_ORI: case OP_ANDI: case OP_SUBI: case OP_ADDI: case OP_EORI:
      return lng ? 16 : 8;
    case OP_CMPI: return lng ? 14 : 8;
    case OP_ORI_CCR: case OP_ORI_SR: case OP_ANDI_CCR: case OP_ANDI_SR: case OP_EORI_CCR: case OP_EORI_SR:
      return 8;
    case OP_JSR: return 18 + ea_time(d->ea, false);
    case OP_JMP: return 10 + ea_time(d->ea, false);
    case OP_LEA: {
      const int mode = (d->ea >> 3) & 7;
      return (mode == 0 || mode == 1) ? 4 : ea_time(d->ea, true);
    }
    case OP_PEA: return 12 + ea_time(d->ea, true);
    case OP_MOVEM: {
      const int r = __builtin_popcount(d->words[1]);
      return lng ? c + 12 + 8 * r : c + 8 + 4 * r;
    }
    case OP_MOVE_CCR: return 12 + c;
    case OP_CHK: return 10 + c;
    case OP_BRA: case OP_BCC: return 10;
    case OP_BSR: return 18;
    case OP_DBCC: return 12;
    case OP_RTS: return 16;
    case OP_RTE: case OP_RTR: return 20;
    case OP_LINK: return 16;
    case OP_UNLK: return 12;
    case OP_SCC: case OP_NBCD: case OP_MOVE_SR: case OP_ABCD: case OP_SBCD: case OP_EXG: case OP_BTST:
      return 6;
    case OP_BCHG: case OP_BCLR: case OP_BSET: return 8;
    case OP_MULS: case OP_MULU: return 70;
    case OP_DIVS: return 150;
    case OP_DIVU: return 140;
    case OP_MOVEP: return lng ? 24 : 16;
    case OP_LSL: case OP_LSR: case OP_ASL: case OP_ASR:
    case OP_ROL: case OP_ROR: case OP_ROXL: case OP_ROXR: {
      if (d->mem_shift) {
        const int k = (d->words[0] >> 9) & 7;
        return 6 + 2 * (k == 0 ? 8 : k);
      }
      // The count sits in a register and is not known from the record, so register-counted shifts
      // get a flat figure. Immediate counts add 2 per bit: a long shift by 8 is 8 + 16 = 24.
      if (d->ea >= 0) return lng ? 16 : 14;
      return (lng ? 8 : 6) + 2 * d->imm;
    }
    case OP_TRAP: case OP_ILLEGAL: return 34;
    case OP_RESET: return 132;
    case OP_INVALID: return 4 + c;
    default: return 4;
  }
}

uint32_t m68k_interp_charge(const DecodedInsn* insn) {
  int d;
  // A record that did not get its charge from the decoder is estimated now, with the same fallback
  // of 4 for a negative figure.
  if (insn->charge_ready) {
    d = insn->charge;
  } else {
    d = interp_estimate_cycles(insn);
    if (d < 0) d = 4;
  }
  // The clock is advanced first, and check_vblank follows just when charge_clock returns nonzero
  // and the hook is set.
  if (charge_clock(1, uint32_t(d)) && g_m68k_interp_hooks.check_vblank)
    g_m68k_interp_hooks.check_vblank();
  return uint32_t(d);
}

// ---- handler runner -----------------------------------------------------------------

int m68k_is_hook_site(uint32_t pc) {
  const uint32_t* sites = g_m68k_interp_hooks.hook_sites;
  size_t lo = 0, hi = g_m68k_interp_hooks.hook_site_count;
  if (!sites) return 0;
  // Binary search over the half-open range lo to hi, so hook_sites must be sorted in ascending
  // order. An empty range falls straight through to 0.
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (sites[mid] == pc) return 1;
    if (sites[mid] < pc) lo = mid + 1; else hi = mid;
  }
  return 0;
}

void m68k_interp_run_handler(uint32_t pc) {
  g_cpu.PC = pc;
  g_m68ki_insn_count = 0;
  g_m68ki_discover_count = 0;
  // Counts subroutine calls made inside the handler, so that its own end can be told from a return
  // within it.
  int depth = 0;
  if (pc >= 0x400000) return;
  while (g_cpu.PC < 0x400000) {
    if (g_m68k_interp_hooks.instruction_hook && m68k_is_hook_site(g_cpu.PC) &&
        g_m68k_interp_hooks.instruction_hook(g_cpu.PC)) {
      // A nonzero hook result means the routine at this address was dealt with. At the outermost
      // level that ends the handler; deeper down the return address is popped as RTS would do.
      if (depth == 0) return;
      const uint32_t next = m68k_read32(g_cpu.A[7]) & 0xFFFFFF;
      g_cpu.A[7] += 4;
      g_cpu.PC = next;
      depth -= 1;
      continue;
    }
    m68k_busview_install();
    DecodedInsn insn;
    m68k_decode(g_cpu.PC, &insn);
    // The handler's final RTE is not executed: the PC stays on it and the exception frame stays on
    // the stack for the caller.
    if (depth == 0 && insn.kind == OP_RTE) return;
    // Cleared before each instruction because ea_write sets it and nothing in the execution path
    // resets it.
    s_illegal_ea = 0;
    uint32_t next = 0;
    if (exec_one(&insn, &next)) return;
    if (s_illegal_ea) {
      g_m68ki_bad_op = insn.words[0];
      g_m68ki_bad_pc = insn.address;
      return;
    }
    // The PC is stored before charging, so a check_vblank callback sees the address of the next
    // instruction.
    g_cpu.PC = next & 0xFFFFFF;
    m68k_interp_charge(&insn);
    if (insn.kind == OP_JSR || insn.kind == OP_BSR) depth += 1;
    else if (insn.kind == OP_RTS || insn.kind == OP_RTR) depth -= 1;
    g_m68ki_insn_count += 1;
    // Bounds a handler that loops forever, for example while waiting for a change that does not
    // come.
    if (g_m68ki_insn_count > kHandlerInsnLimit) break;
  }
  g_m68ki_bad_pc = g_cpu.PC;
}
