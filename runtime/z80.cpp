// Z80 interpreter. One call per instruction; the live flags stay in the
// record's bit set (Z80Cpu::flags) and are converted to and from the Z80's
// F layout through two constant tables where an instruction computes them.
//
// Index prefixes: the main opcode switch is a template on the "HL" register
// in force (HL, IX or IY), so DD/FD forms share the unprefixed code; the
// H/L register halves map to IXH/IXL only where no (IX+d) operand is used.
#include "runtime/z80.h"

#include <bit>
#include <cstdio>

// Runs Z80 machine code against a Z80Cpu record, reaching memory and ports only through the
// callbacks in that record, which must be set before the first step. z80_run repeats z80_step,
// which passes one opcode to z80_exec_opcode and then looks at the delayed interrupt enable, NMI
// and INT, in that order. The opcode goes to exec_main, which hands prefixed forms on to exec_cb,
// exec_ed or exec_ddfd, and these use the small register, memory and flag helpers. T-states build
// up in z->cycles: a table cost first, then extras for taken branches, repeats and interrupt
// entry.
static_assert(std::endian::native == std::endian::little, "register halves are addressed by byte offset");

// ---------------------------------------------------------------------------
// T-state tables.

// clang-format off
const uint8_t k_z80_cyc_00[256] = {
  //0  1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     4, 10,  7,  6,  4,  4,  7,  4,  4, 11,  7,  6,  4,  4,  7,  4,  // 0
     8, 10,  7,  6,  4,  4,  7,  4, 12, 11,  7,  6,  4,  4,  7,  4,  // 1
     7, 10, 16,  6,  4,  4,  7,  4,  7, 11, 16,  6,  4,  4,  7,  4,  // 2
     7, 10, 13,  6, 11, 11, 10,  4,  7, 11, 13,  6,  4,  4,  7,  4,  // 3
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 4
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 5
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 6
     7,  7,  7,  7,  7,  7,  4,  7,  4,  4,  4,  4,  4,  4,  7,  4,  // 7
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 8
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // 9
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // A
     4,  4,  4,  4,  4,  4,  7,  4,  4,  4,  4,  4,  4,  4,  7,  4,  // B
     5, 10, 10, 10, 10, 11,  7, 11,  5, 10, 10,  0, 10, 17,  7, 11,  // C
     5, 10, 10, 11, 10, 11,  7, 11,  5,  4, 10, 11, 10,  0,  7, 11,  // D
     5, 10, 10, 19, 10, 11,  7, 11,  5,  4, 10,  4, 10,  0,  7, 11,  // E
     5, 10, 10,  4, 10, 11,  7, 11,  5,  6, 10,  4, 10,  0,  7, 11,  // F
};

// Costs here cover the ED prefix too, because entry ED of the unprefixed table is 0. Repeating
// block forms hold the cost of their last pass; block_repeat adds 5 for the others, so LDIR takes
// 21 per repeated byte and 16 for the final one.
const uint8_t k_z80_cyc_ed[256] = {
  //0  1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 0
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 1
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 2
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 3
    12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,  // 4
    12, 12, 15, 20,  8, 14,  8,  9, 12, 12, 15, 20,  8, 14,  8,  9,  // 5
    12, 12, 15, 20,  8, 14,  8, 18, 12, 12, 15, 20,  8, 14,  8, 18,  // 6
    12, 12, 15, 20,  8, 14,  8,  8, 12, 12, 15, 20,  8, 14,  8,  8,  // 7
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 8
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // 9
    16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,  // A
    16, 16, 16, 16,  8,  8,  8,  8, 16, 16, 16, 16,  8,  8,  8,  8,  // B
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // C
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // D
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // E
     8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  8,  // F
};

// An entry of 4 means the prefix alone, and exec_ddfd then adds the unprefixed cost; any other
// value is the total. DD 21 costs 14 outright, while DD 78 costs 4 + 4 = 8. Entry CB is 0 because
// exec_xycb adds the whole cost itself.
const uint8_t k_z80_cyc_ddfd[256] = {
  //0  1   2   3   4   5   6   7   8   9   A   B   C   D   E   F
     4,  4,  4,  4,  4,  4,  4,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 0
     4,  4,  4,  4,  4,  4,  4,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 1
     4, 14, 20, 10,  8,  8, 11,  4,  4, 15, 20, 10,  8,  8, 11,  4,  // 2
     4,  4,  4,  4, 23, 23, 19,  4,  4, 15,  4,  4,  4,  4,  4,  4,  // 3
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 4
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 5
     8,  8,  8,  8,  8,  8, 19,  8,  8,  8,  8,  8,  8,  8, 19,  8,  // 6
    19, 19, 19, 19, 19, 19,  4, 19,  4,  4,  4,  4,  8,  8, 19,  4,  // 7
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 8
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // 9
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // A
     4,  4,  4,  4,  8,  8, 19,  4,  4,  4,  4,  4,  8,  8, 19,  4,  // B
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  0,  4,  4,  4,  4,  // C
     4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  4,  // D
     4, 14,  4, 23,  4, 15,  4,  4,  4,  8,  4,  4,  4,  4,  4,  4,  // E
     4,  4,  4,  4,  4,  4,  4,  4,  4, 10,  4,  4,  4,  4,  4,  4,  // F
};
// clang-format on

namespace {

// ---------------------------------------------------------------------------
// Flag tables.

constexpr uint8_t F_C = Z80_F_C, F_N = Z80_F_N, F_PV = Z80_F_PV, F_X = Z80_F_X;
constexpr uint8_t F_H = Z80_F_H, F_Y = Z80_F_Y, F_Z = Z80_F_Z, F_S = Z80_F_S;
// Bits 3 and 5 of F. Most arithmetic copies them from the result, but CP, BIT and the block
// instructions take them from elsewhere, so those mask them separately.
constexpr uint8_t F_XY = F_X | F_Y;

// Lookup tables built at compile time. The first two convert between the record's flag order and
// F; the last two give result flags already in F order, ready to be ORed with H, N and C.
struct FlagTables {
  uint8_t f_to_flags[256];
  uint8_t flags_to_f[256];
  uint8_t szxy[256];   // S, Z, X, Y of a result byte
  uint8_t szxyp[256];  // the same plus even parity in P/V
};

// Builds all four tables in one pass over the byte values. k_map reverses the bit order, so carry,
// F bit 0, lands in record bit 7: f_to_flags[0x01] is 0x80. A reversal undoes itself, so
// flags_to_f[0x80] gives 0x01 back.
constexpr FlagTables make_flag_tables() {
  FlagTables t{};
  // Record bit n <- F bit k_map[n].
  constexpr uint8_t k_map[8] = {7, 6, 5, 4, 3, 2, 1, 0};
  for (int v = 0; v < 256; v++) {
    uint8_t packed = 0, unpacked = 0;
    for (int n = 0; n < 8; n++) {
      if (v & (1 << k_map[n])) packed |= uint8_t(1u << n);
      if (v & (1 << n)) unpacked |= uint8_t(1u << k_map[n]);
    }
    t.f_to_flags[v] = packed;
    t.flags_to_f[v] = unpacked;
    // S, Y and X are plain copies of result bits 7, 5 and 3; only Z needs a test. For 0x00 the
    // entry is just Z, and for 0xA8 it is S, Y and X together.
    uint8_t f = uint8_t((v & (F_S | F_XY)) | (v == 0 ? F_Z : 0));
    t.szxy[v] = f;
    int bits = 0;
    for (int b = 0; b < 8; b++) bits += (v >> b) & 1;
    // P/V is set for an even number of one bits, so 0x00 and 0x03 set it and 0x01 does not.
    t.szxyp[v] = uint8_t(f | ((bits & 1) ? 0 : F_PV));
  }
  return t;
}
constexpr FlagTables k_flags = make_flag_tables();
// These checks tie k_map to the header's flag constants: renumbering either side without the other
// stops the build instead of silently swapping flags.
static_assert(k_flags.f_to_flags[Z80_F_S] == Z80_FLAG_S);
static_assert(k_flags.f_to_flags[Z80_F_Y] == Z80_FLAG_Y);
static_assert(k_flags.f_to_flags[Z80_F_X] == Z80_FLAG_X);
static_assert(k_flags.f_to_flags[Z80_F_C] == Z80_FLAG_C);
static_assert(k_flags.flags_to_f[Z80_FLAG_PV] == Z80_F_PV);

inline uint8_t getf(const Z80Cpu* z) { return k_flags.flags_to_f[z->flags]; }
// The mask lets callers pass a wider value, as POP AF does with the whole 16-bit word.
inline void setf(Z80Cpu* z, unsigned f) { z->flags = k_flags.f_to_flags[f & 0xFF]; }
inline bool flag_c(const Z80Cpu* z) { return z->flags & Z80_FLAG_C; }

// ---------------------------------------------------------------------------
// Register access. Byte offsets of the 8-bit registers by operand index
// (B C D E H L - A) for each "HL" register in force.

constexpr int kIdxHL = 0, kIdxIX = 1, kIdxIY = 2;
// Rows follow kIdxHL, kIdxIX, kIdxIY. The high half of IX or IY sits at offset + 1, which is why
// the file insists on a little-endian host. Slot 6 stands for the memory operand and is only a
// filler. An offset above 255 would not compile, since braces forbid narrowing to uint8_t.
constexpr uint8_t k_r8_off[3][8] = {
    {offsetof(Z80Cpu, b), offsetof(Z80Cpu, c), offsetof(Z80Cpu, d), offsetof(Z80Cpu, e),
     offsetof(Z80Cpu, h), offsetof(Z80Cpu, l), 0, offsetof(Z80Cpu, a)},
    {offsetof(Z80Cpu, b), offsetof(Z80Cpu, c), offsetof(Z80Cpu, d), offsetof(Z80Cpu, e),
     offsetof(Z80Cpu, ix) + 1, offsetof(Z80Cpu, ix), 0, offsetof(Z80Cpu, a)},
    {offsetof(Z80Cpu, b), offsetof(Z80Cpu, c), offsetof(Z80Cpu, d), offsetof(Z80Cpu, e),
     offsetof(Z80Cpu, iy) + 1, offsetof(Z80Cpu, iy), 0, offsetof(Z80Cpu, a)},
};

// Returns a live reference into the record, so assigning to it changes the register. The index is
// masked to three bits, letting callers pass op >> 3 unmasked. Index 6 must be handled before
// calling, because its filler offset points at the first byte of the record.
template <int M>
inline uint8_t& r8(Z80Cpu* z, unsigned idx) {
  return reinterpret_cast<uint8_t*>(z)[k_r8_off[M][idx & 7]];
}

inline uint16_t get_bc(const Z80Cpu* z) { return uint16_t(z->b << 8 | z->c); }
inline uint16_t get_de(const Z80Cpu* z) { return uint16_t(z->d << 8 | z->e); }
inline uint16_t get_hl(const Z80Cpu* z) { return uint16_t(z->h << 8 | z->l); }
inline void set_bc(Z80Cpu* z, unsigned v) { z->b = uint8_t(v >> 8); z->c = uint8_t(v); }
inline void set_de(Z80Cpu* z, unsigned v) { z->d = uint8_t(v >> 8); z->e = uint8_t(v); }
inline void set_hl(Z80Cpu* z, unsigned v) { z->h = uint8_t(v >> 8); z->l = uint8_t(v); }

// The register is chosen at compile time, so each exec_main instance holds only the access for its
// own M.
template <int M>
inline uint16_t get_xy(const Z80Cpu* z) {
  if constexpr (M == kIdxHL) return get_hl(z);
  else if constexpr (M == kIdxIX) return z->ix;
  else return z->iy;
}
template <int M>
inline void set_xy(Z80Cpu* z, unsigned v) {
  if constexpr (M == kIdxHL) set_hl(z, v);
  else if constexpr (M == kIdxIX) z->ix = uint16_t(v);
  else z->iy = uint16_t(v);
}

// Register pair by the two-bit field of the opcode: BC DE HL SP.
template <int M>
inline uint16_t get_rp(const Z80Cpu* z, unsigned p) {
  switch (p & 3) {
    case 0: return get_bc(z);
    case 1: return get_de(z);
    case 2: return get_xy<M>(z);
    default: return z->sp;
  }
}
// The mask on p lets callers pass op >> 4 directly. With an index register in force, field 2
// writes IX or IY and leaves HL alone.
template <int M>
inline void set_rp(Z80Cpu* z, unsigned p, unsigned v) {
  switch (p & 3) {
    case 0: set_bc(z, v); break;
    case 1: set_de(z, v); break;
    case 2: set_xy<M>(z, v); break;
    default: z->sp = uint16_t(v); break;
  }
}

// Only the low seven bits count; bit 7 keeps what LD R,A stored. 0x7F steps to 0x00 and 0xFF steps
// to 0x80.
inline void inc_r(Z80Cpu* z) { z->r = uint8_t((z->r & 0x80) | ((z->r + 1) & 0x7F)); }

// ---------------------------------------------------------------------------
// Memory.

inline uint8_t rd(Z80Cpu* z, uint16_t a) { return z->read_byte(z->userdata, a); }
inline void wr(Z80Cpu* z, uint16_t a, uint8_t v) { z->write_byte(z->userdata, a, v); }
// 16-bit read: high byte first.
inline uint16_t rd16(Z80Cpu* z, uint16_t a) {
  // The cast wraps the address, so a word at 0xFFFF takes its high byte from 0x0000.
  uint8_t hi = rd(z, uint16_t(a + 1));
  uint8_t lo = rd(z, a);
  return uint16_t(hi << 8 | lo);
}
// 16-bit write: low byte first.
inline void wr16(Z80Cpu* z, uint16_t a, uint16_t v) {
  wr(z, a, uint8_t(v));
  wr(z, uint16_t(a + 1), uint8_t(v >> 8));
}
inline uint8_t fetch(Z80Cpu* z) { return rd(z, z->pc++); }
inline uint16_t nextw(Z80Cpu* z) {
  uint16_t v = rd16(z, z->pc);
  z->pc = uint16_t(z->pc + 2);
  return v;
}
// SP moves down before the write, so it ends up pointing at the low byte with the high byte above
// it; pop relies on that layout.
inline void push(Z80Cpu* z, uint16_t v) {
  z->sp = uint16_t(z->sp - 2);
  wr16(z, z->sp, v);
}
inline uint16_t pop(Z80Cpu* z) {
  uint16_t v = rd16(z, z->sp);
  z->sp = uint16_t(z->sp + 2);
  return v;
}

// Effective address of the (HL) operand: HL, or IX/IY plus the displacement
// fetched here (which also sets MEMPTR).
template <int M>
inline uint16_t ea(Z80Cpu* z) {
  if constexpr (M == kIdxHL) {
    return get_hl(z);
  } else {
    // This consumes an instruction byte, so ea must be called exactly once per instruction, and
    // before any immediate operand is fetched. The displacement is signed: 0xFE with IX = 0x1000
    // gives 0x0FFE.
    int8_t d = int8_t(fetch(z));
    uint16_t a = uint16_t(get_xy<M>(z) + d);
    z->mem_ptr = a;
    return a;
  }
}

// ---------------------------------------------------------------------------
// Arithmetic and logic, in the F layout.

inline void alu(Z80Cpu* z, unsigned op, uint8_t v) {
  // All eight operations share this path, and op is masked so callers can pass op >> 3. The sums
  // are done in unsigned int so that the carry or borrow out of bit 7 stays visible in bit 8.
  unsigned a = z->a, f = getf(z), r;
  switch (op & 7) {
    case 0:  // ADD
    case 1:  // ADC
      r = a + v + ((op & 1) ? (f & F_C) : 0);
      // a ^ v ^ r exposes the carry into each bit, so its bit 4 is H. Overflow means both operands
      // differ in sign from the result, and bit 7 shifted right by 5 lands on P/V. 0x7F + 0x01
      // gives 0x80 with S, H and P/V set and C clear.
      f = k_flags.szxy[r & 0xFF] | ((a ^ v ^ r) & F_H) | (((a ^ r) & (v ^ r) & 0x80) >> 5) | ((r >> 8) & F_C);
      z->a = uint8_t(r);
      break;
    case 2:  // SUB
    case 3:  // SBC
      r = a - v - ((op & 1) ? (f & F_C) : 0);
      // A borrow wraps r below zero, which sets bit 8 and so C: 0x10 - 0x20 leaves 0xF0 with C
      // set. Overflow here needs operands of different sign and a result whose sign differs from
      // A.
      f = k_flags.szxy[r & 0xFF] | F_N | ((a ^ v ^ r) & F_H) | (((a ^ v) & (a ^ r) & 0x80) >> 5) | ((r >> 8) & F_C);
      z->a = uint8_t(r);
      break;
    case 4:  // AND
      r = a & v;
      f = k_flags.szxyp[r] | F_H;
      z->a = uint8_t(r);
      break;
    case 5:  // XOR
      r = a ^ v;
      f = k_flags.szxyp[r];
      z->a = uint8_t(r);
      break;
    case 6:  // OR
      r = a | v;
      f = k_flags.szxyp[r];
      z->a = uint8_t(r);
      break;
    default:  // CP: X and Y from the operand
      r = a - v;
      f = (k_flags.szxy[r & 0xFF] & ~F_XY) | (v & F_XY) | F_N | ((a ^ v ^ r) & F_H) |
          (((a ^ v) & (a ^ r) & 0x80) >> 5) | ((r >> 8) & F_C);
      break;
  }
  setf(z, f);
}

// Carry is kept, unlike ADD A,1. H is set when the low nibble rolled over to 0, and P/V only for
// 0x7F to 0x80. The caller stores the returned value.
inline uint8_t inc8(Z80Cpu* z, uint8_t v) {
  uint8_t r = uint8_t(v + 1);
  setf(z, (getf(z) & F_C) | k_flags.szxy[r] | ((r & 0x0F) == 0 ? F_H : 0) | (r == 0x80 ? F_PV : 0));
  return r;
}

// Carry is kept. H marks a borrow from the high nibble, seen as a low nibble of F, and P/V is set
// only for 0x80 to 0x7F.
inline uint8_t dec8(Z80Cpu* z, uint8_t v) {
  uint8_t r = uint8_t(v - 1);
  setf(z, (getf(z) & F_C) | F_N | k_flags.szxy[r] | ((r & 0x0F) == 0x0F ? F_H : 0) | (r == 0x7F ? F_PV : 0));
  return r;
}

// S, Z and P/V survive; X and Y come from the high byte of the sum. H is the carry out of bit 11,
// so 0x0FFF + 1 sets it, and C is bit 16. MEMPTR takes the first operand plus one.
inline uint16_t add16(Z80Cpu* z, uint16_t a, uint16_t v) {
  unsigned r = unsigned(a) + v;
  z->mem_ptr = uint16_t(a + 1);
  setf(z, (getf(z) & (F_S | F_Z | F_PV)) | ((r >> 8) & F_XY) | (((a ^ v ^ r) >> 8) & F_H) | ((r >> 16) & F_C));
  return uint16_t(r);
}

// Unlike add16 this sets all the flags. Z is tested on the low 16 bits, because 0xFFFF + 1 leaves
// 0x10000 in r and must still count as zero. The overflow bit 15 is shifted by 13 to reach P/V.
inline void adc16(Z80Cpu* z, uint16_t v) {
  unsigned a = get_hl(z);
  unsigned r = a + v + (flag_c(z) ? 1 : 0);
  z->mem_ptr = uint16_t(a + 1);
  setf(z, ((r >> 8) & (F_S | F_XY)) | ((r & 0xFFFF) == 0 ? F_Z : 0) | (((a ^ v ^ r) >> 8) & F_H) |
              ((~(a ^ v) & (a ^ r) & 0x8000) >> 13) | ((r >> 16) & F_C));
  set_hl(z, r);
}

// Overflow requires HL and the operand to differ in sign and the result to differ from HL. A
// borrow wraps the unsigned value, so bit 16 becomes C: 0x0000 - 0x0001 gives 0xFFFF with C set.
inline void sbc16(Z80Cpu* z, uint16_t v) {
  unsigned a = get_hl(z);
  unsigned r = a - v - (flag_c(z) ? 1 : 0);
  z->mem_ptr = uint16_t(a + 1);
  setf(z, ((r >> 8) & (F_S | F_XY)) | ((r & 0xFFFF) == 0 ? F_Z : 0) | F_N | (((a ^ v ^ r) >> 8) & F_H) |
              (((a ^ v) & (a ^ r) & 0x8000) >> 13) | ((r >> 16) & F_C));
  set_hl(z, r);
}

// CB-group rotate or shift (op bits 3-5): RLC RRC RL RR SLA SRA SLL SRL.
inline uint8_t rot(Z80Cpu* z, unsigned op, uint8_t v) {
  unsigned r, c;
  switch ((op >> 3) & 7) {
    case 0: c = v >> 7; r = (v << 1) | c; break;
    case 1: c = v & 1; r = (v >> 1) | (c << 7); break;
    case 2: c = v >> 7; r = (v << 1) | (flag_c(z) ? 1 : 0); break;
    case 3: c = v & 1; r = (v >> 1) | (flag_c(z) ? 0x80 : 0); break;
    case 4: c = v >> 7; r = v << 1; break;
    case 5: c = v & 1; r = (v >> 1) | (v & 0x80); break;
    case 6: c = v >> 7; r = (v << 1) | 1; break;
    default: c = v & 1; r = v >> 1; break;
  }
  // Left shifts leave the old bit 7 in bit 8, which must go before the table lookup. c is 0 or 1
  // and so serves directly as F_C; H and N end up clear. RL of 0x80 with carry set gives 0x01 and
  // sets C.
  r &= 0xFF;
  setf(z, k_flags.szxyp[r] | c);
  return uint8_t(r);
}

// BIT n: X and Y come from `xy` (the register, or MEMPTR's high byte).
inline void bit(Z80Cpu* z, unsigned n, uint8_t v, uint8_t xy) {
  unsigned m = v & (1u << (n & 7));
  // S can be set only by BIT 7 on a set bit, since m holds nothing but the tested bit. A clear bit
  // sets Z and P/V together. Carry is kept.
  unsigned f = (getf(z) & F_C) | F_H | (xy & F_XY) | (m ? (m & F_S) : (F_Z | F_PV));
  setf(z, f);
}

// Condition codes in opcode order: NZ, Z, NC, C, PO, PE, P, M. It tests the record's own bits, so
// no conversion to F is needed. The mask allows op >> 3 to be passed as it is.
inline bool cond(const Z80Cpu* z, unsigned cc) {
  switch (cc & 7) {
    case 0: return !(z->flags & Z80_FLAG_Z);
    case 1: return z->flags & Z80_FLAG_Z;
    case 2: return !(z->flags & Z80_FLAG_C);
    case 3: return z->flags & Z80_FLAG_C;
    case 4: return !(z->flags & Z80_FLAG_PV);
    case 5: return z->flags & Z80_FLAG_PV;
    case 6: return !(z->flags & Z80_FLAG_S);
    default: return z->flags & Z80_FLAG_S;
  }
}

// Turns A back into two decimal digits after an addition or subtraction, with N choosing the
// direction. Adding 0x15 and 0x27 leaves 0x3C; the low digit is above 9, so 0x06 is added and A
// becomes 0x42.
inline void daa(Z80Cpu* z) {
  unsigned a = z->a, f = getf(z), corr = 0, c = f & F_C;
  if ((f & F_H) || (a & 0x0F) > 9) corr |= 0x06;
  // The high digit is judged on the uncorrected A. Carry can be set here but is never cleared, so
  // a carry from the addition itself survives: 0x90 + 0x90 leaves 0x20 with C, and the correction
  // gives 0x80 with C still set.
  if (c || a > 0x99) { corr |= 0x60; c = F_C; }
  unsigned h;
  if (f & F_N) {
    h = ((f & F_H) && (a & 0x0F) < 6) ? F_H : 0;
    a = (a - corr) & 0xFF;
  } else {
    h = ((a & 0x0F) > 9) ? F_H : 0;
    a = (a + corr) & 0xFF;
  }
  z->a = uint8_t(a);
  setf(z, k_flags.szxyp[a] | h | (f & F_N) | c);
}

// ---------------------------------------------------------------------------
// Block instructions.

inline void ldi_step(Z80Cpu* z, int dir) {
  // Copies one byte and moves HL and DE by dir. BC counts down afterwards, so starting at 0 wraps
  // to 0xFFFF and a repeating form moves 65536 bytes.
  uint8_t v = rd(z, get_hl(z));
  uint16_t de = get_de(z);
  wr(z, de, v);
  set_hl(z, get_hl(z) + dir);
  set_de(z, de + dir);
  uint16_t bc = uint16_t(get_bc(z) - 1);
  set_bc(z, bc);
  unsigned n = (v + z->a) & 0xFF;
  // X is bit 3 and Y is bit 1 of the byte plus A; the shift by 4 moves bit 1 to bit 5. A sum of
  // 0x0A sets both. P/V tells whether BC is still nonzero.
  setf(z, (getf(z) & (F_S | F_Z | F_C)) | (n & F_X) | ((n << 4) & F_Y) | (bc ? F_PV : 0));
}

inline void cpi_step(Z80Cpu* z, int dir) {
  uint8_t v = rd(z, get_hl(z));
  set_hl(z, get_hl(z) + dir);
  uint16_t bc = uint16_t(get_bc(z) - 1);
  set_bc(z, bc);
  z->mem_ptr = uint16_t(z->mem_ptr + dir);
  unsigned a = z->a, r = (a - v) & 0xFF;
  unsigned h = (a ^ v ^ r) & F_H;
  // X and Y come from the difference less the half borrow. With A = 0x10 and a memory byte of
  // 0x01, r is 0x0F and H is set, so n is 0x0E and both bits are set. Carry is left alone, unlike
  // CP.
  unsigned n = (r - (h ? 1 : 0)) & 0xFF;
  setf(z, (getf(z) & F_C) | (k_flags.szxy[r] & (F_S | F_Z)) | h | F_N | (n & F_X) | ((n << 4) & F_Y) |
              (bc ? F_PV : 0));
}

// INI/IND/OUTI/OUTD: only Z (B = 0) and N = 1 change. MEMPTR is BC +/- 1,
// taken before B is decremented for input and after it for output.
inline void io_flags(Z80Cpu* z) {
  // B must already be decremented when this runs, since Z reports whether it reached 0.
  setf(z, (getf(z) & ~(F_Z | F_N)) | (z->b == 0 ? F_Z : 0) | F_N);
}

inline void ini(Z80Cpu* z) {
  // Port callbacks receive the record itself, not userdata as the memory callbacks do, and only C
  // as the port number.
  uint8_t v = z->port_in(z, z->c);
  z->mem_ptr = uint16_t(get_bc(z) + 1);
  wr(z, get_hl(z), v);
  z->b--;
  set_hl(z, get_hl(z) + 1);
  io_flags(z);
}

inline void ind(Z80Cpu* z) {
  uint8_t v = z->port_in(z, z->c);
  z->mem_ptr = uint16_t(get_bc(z) - 1);
  wr(z, get_hl(z), v);
  z->b--;
  set_hl(z, get_hl(z) - 1);
  io_flags(z);
}

inline void outi(Z80Cpu* z) {
  uint8_t v = rd(z, get_hl(z));
  // B drops before the output, so a port callback that looks at the record sees the new count.
  // MEMPTR below uses the new value as well.
  z->b--;
  z->port_out(z, z->c, v);
  set_hl(z, get_hl(z) + 1);
  z->mem_ptr = uint16_t(get_bc(z) + 1);
  io_flags(z);
}

inline void outd(Z80Cpu* z) {
  uint8_t v = rd(z, get_hl(z));
  z->b--;
  z->port_out(z, z->c, v);
  set_hl(z, get_hl(z) - 1);
  z->mem_ptr = uint16_t(get_bc(z) - 1);
  io_flags(z);
}

// Repeat of a block instruction: back to its first byte, 5 more T-states,
// MEMPTR = the instruction's address + 1.
inline void block_repeat(Z80Cpu* z) {
  // The pass is repeated by running the instruction again, so each pass counts r and z80_step can
  // take an interrupt between passes. The pushed PC is then the block instruction itself, and
  // returning resumes the copy.
  z->pc = uint16_t(z->pc - 2);
  z->mem_ptr = uint16_t(z->pc + 1);
  z->cycles += 5;
}

// ---------------------------------------------------------------------------
// CB group.

void exec_cb(Z80Cpu* z) {
  uint8_t op = fetch(z);
  inc_r(z);
  z->cycles += 8;
  unsigned idx = op & 7;
  if (idx == 6) {
    uint16_t a = get_hl(z);
    uint8_t v = rd(z, a);
    switch (op >> 6) {
      case 0: z->cycles += 7; wr(z, a, rot(z, op, v)); break;
      // For (HL) the X and Y flags expose MEMPTR, so every instruction that sets mem_ptr can
      // affect this result.
      case 1: z->cycles += 4; bit(z, op >> 3, v, uint8_t(z->mem_ptr >> 8)); break;
      case 2: z->cycles += 7; wr(z, a, uint8_t(v & ~(1u << ((op >> 3) & 7)))); break;
      default: z->cycles += 7; wr(z, a, uint8_t(v | (1u << ((op >> 3) & 7)))); break;
    }
    return;
  }
  uint8_t& reg = r8<kIdxHL>(z, idx);
  switch (op >> 6) {
    case 0: reg = rot(z, op, reg); break;
    case 1: bit(z, op >> 3, reg, reg); break;
    case 2: reg = uint8_t(reg & ~(1u << ((op >> 3) & 7))); break;
    default: reg = uint8_t(reg | (1u << ((op >> 3) & 7))); break;
  }
}

// DD CB d op / FD CB d op: the operation on (IX+d); the result of the
// non-BIT forms is also copied into the register of the low three bits.
template <int M>
void exec_xycb(Z80Cpu* z) {
  // The displacement comes before the operation byte, the reverse of the usual order. Neither byte
  // counts in r, which has already been counted for the two prefix bytes.
  int8_t d = int8_t(fetch(z));
  uint8_t op = fetch(z);
  uint16_t a = uint16_t(get_xy<M>(z) + d);
  z->mem_ptr = a;
  uint8_t v = rd(z, a), r;
  switch (op >> 6) {
    case 0: r = rot(z, op, v); break;
    case 1:
      z->cycles += 20;
      bit(z, op >> 3, v, uint8_t(a >> 8));
      return;
    case 2: r = uint8_t(v & ~(1u << ((op >> 3) & 7))); break;
    default: r = uint8_t(v | (1u << ((op >> 3) & 7))); break;
  }
  z->cycles += 23;
  wr(z, a, r);
  // The copy goes to the plain H or L, never to a half of IX or IY.
  if ((op & 7) != 6) r8<kIdxHL>(z, op & 7) = r;
}

// ---------------------------------------------------------------------------
// ED group.

inline uint8_t in_c(Z80Cpu* z) {
  uint8_t v = z->port_in(z, z->c);
  // MEMPTR is worked out before the caller stores the result, so IN B,(C) and IN C,(C) still use
  // the old BC.
  z->mem_ptr = uint16_t(get_bc(z) + 1);
  setf(z, (getf(z) & F_C) | k_flags.szxyp[v]);
  return v;
}

// Runs an ED instruction. It uses the HL set throughout, so a DD or FD in front has no effect
// beyond its own 4 T-states and r count. Handled opcodes return from their case; a break leads to
// the message at the end.
void exec_ed(Z80Cpu* z) {
  uint8_t op = fetch(z);
  inc_r(z);
  z->cycles += k_z80_cyc_ed[op];
  if (op >= 0x40 && op < 0x80) {
    unsigned y = (op >> 3) & 7;
    switch (op & 7) {
      case 0:  // IN r,(C); IN (C) for y = 6
        if (y == 6) in_c(z);
        else r8<kIdxHL>(z, y) = in_c(z);
        return;
      case 1:  // OUT (C),r; OUT (C),0 for y = 6
        z->port_out(z, z->c, y == 6 ? 0 : r8<kIdxHL>(z, y));
        z->mem_ptr = uint16_t(get_bc(z) + 1);
        return;
      case 2:
        // Bit 3 of the opcode picks ADC or SBC, and the two bits above it pick the pair: $4A is
        // ADC HL,BC and $52 is SBC HL,DE.
        if (y & 1) adc16(z, get_rp<kIdxHL>(z, y >> 1));
        else sbc16(z, get_rp<kIdxHL>(z, y >> 1));
        return;
      case 3: {
        uint16_t nn = nextw(z);
        if (y & 1) set_rp<kIdxHL>(z, y >> 1, rd16(z, nn));
        else wr16(z, nn, get_rp<kIdxHL>(z, y >> 1));
        z->mem_ptr = uint16_t(nn + 1);
        return;
      }
      case 4: {  // NEG and its mirrors
        uint8_t v = z->a;
        // Negation is 0 - A through the SUB path, which yields all the flags: C is set unless A
        // was 0, and P/V only for 0x80.
        z->a = 0;
        alu(z, 2, v);
        return;
      }
      case 5:  // RETN and mirrors (IFF1 = IFF2); RETI ($4D) only returns
        if (op != 0x4D) {
          z->state = uint8_t((z->state & ~Z80_STATE_IFF1) | ((z->state & Z80_STATE_IFF2) ? Z80_STATE_IFF1 : 0));
        }
        z->pc = pop(z);
        z->mem_ptr = z->pc;
        return;
      case 6:
        switch (op) {
          case 0x46: case 0x66: z->interrupt_mode = 0; return;
          case 0x56: case 0x76: z->interrupt_mode = 1; return;
          case 0x5E: case 0x7E: z->interrupt_mode = 2; return;
          default: break;  // $4E, $6E
        }
        break;
      default:
        switch (op) {
          case 0x47: z->i = z->a; return;
          case 0x4F: z->r = z->a; return;
          case 0x57:
          case 0x5F:
            // r already includes both bytes of this instruction. P/V receives IFF2, which lets a
            // program find out whether interrupts were enabled.
            z->a = (op == 0x57) ? z->i : z->r;
            setf(z, (getf(z) & F_C) | k_flags.szxy[z->a] | ((z->state & Z80_STATE_IFF2) ? F_PV : 0));
            return;
          case 0x67: {  // RRD
            uint16_t hl = get_hl(z);
            uint8_t m = rd(z, hl);
            // The low nibble of A, the high nibble and the low nibble of memory rotate right as
            // three digits. A = 0x84 with memory 0x20 leaves memory 0x42 and A = 0x80.
            wr(z, hl, uint8_t((z->a << 4) | (m >> 4)));
            z->a = uint8_t((z->a & 0xF0) | (m & 0x0F));
            z->mem_ptr = uint16_t(hl + 1);
            setf(z, (getf(z) & F_C) | k_flags.szxyp[z->a]);
            return;
          }
          case 0x6F: {  // RLD
            uint16_t hl = get_hl(z);
            uint8_t m = rd(z, hl);
            // The same three digits rotate left: A = 0x7A with memory 0x31 leaves memory 0x1A and
            // A = 0x73.
            wr(z, hl, uint8_t((m << 4) | (z->a & 0x0F)));
            z->a = uint8_t((z->a & 0xF0) | (m >> 4));
            z->mem_ptr = uint16_t(hl + 1);
            setf(z, (getf(z) & F_C) | k_flags.szxyp[z->a]);
            return;
          }
          default: break;  // $77, $7F
        }
        break;
    }
  } else {
    switch (op) {
      case 0xA0: ldi_step(z, 1); return;
      case 0xA8: ldi_step(z, -1); return;
      case 0xB0:
      case 0xB8:
        ldi_step(z, op == 0xB0 ? 1 : -1);
        if (z->b | z->c) block_repeat(z);
        return;
      case 0xA1: cpi_step(z, 1); return;
      case 0xA9: cpi_step(z, -1); return;
      case 0xB1:
      case 0xB9:
        cpi_step(z, op == 0xB1 ? 1 : -1);
        // A match sets Z and ends the search early, with HL already one step past the matching
        // byte.
        if ((z->b | z->c) && !(z->flags & Z80_FLAG_Z)) block_repeat(z);
        return;
      case 0xA2: ini(z); return;
      case 0xAA: ind(z); return;
      case 0xA3: outi(z); return;
      case 0xAB: outd(z); return;
      case 0xB2: ini(z); if (z->b) block_repeat(z); return;
      case 0xBA: ind(z); if (z->b) block_repeat(z); return;
      case 0xB3: outi(z); if (z->b) block_repeat(z); return;
      case 0xBB: outd(z); if (z->b) block_repeat(z); return;
      default: break;
    }
  }
  // Unhandled opcodes act as a two-byte no-operation: PC, r and the table's T-states have already
  // moved on.
  std::fprintf(stderr, "unknown ED opcode: %02X\n", op);
}

// ---------------------------------------------------------------------------
// Main opcode group, for HL (M = 0) or an index register in its place. The
// caller has added the T-states of the tables and counted r.

template <int M>
void exec_main(Z80Cpu* z, uint8_t op);

// Runs the instruction after a DD or FD prefix with IX or IY standing in for HL. If another DD or
// FD follows, exec_main comes back here with that register, so the last prefix wins and each one
// costs 4 T-states.
template <int M>
void exec_ddfd(Z80Cpu* z) {
  uint8_t op = fetch(z);
  inc_r(z);
  unsigned t = k_z80_cyc_ddfd[op];
  if (t == 4) t += k_z80_cyc_00[op];
  z->cycles += t;
  if (op == 0xCB) {
    exec_xycb<M>(z);
    return;
  }
  exec_main<M>(z, op);
}

// Runs one opcode whose byte has already been fetched. PC points at its operands, so jumps are
// relative to, and calls push, the address reached after those are read. Table costs are already
// counted; only taken conditions add more here.
template <int M>
void exec_main(Z80Cpu* z, uint8_t op) {
  // LD r,r' / HALT and the ALU group with register operands.
  if (op >= 0x40 && op < 0xC0) {
    unsigned src = op & 7;
    if (op < 0x80) {
      unsigned dst = (op >> 3) & 7;
      if (op == 0x76) {
        // Only the bit is set; PC already points past HALT. z80_step then idles until an interrupt
        // clears the bit, and the return address is the following instruction.
        z->state |= Z80_STATE_HALTED;
      } else if (src == 6) {
        // When the other operand is memory, H and L mean the real registers: DD 66 d loads H from
        // (IX+d). Without a memory operand they mean the index halves, so DD 44 loads B from the
        // high byte of IX.
        r8<kIdxHL>(z, dst) = rd(z, ea<M>(z));
      } else if (dst == 6) {
        wr(z, ea<M>(z), r8<kIdxHL>(z, src));
      } else {
        r8<M>(z, dst) = r8<M>(z, src);
      }
    } else {
      alu(z, op >> 3, src == 6 ? rd(z, ea<M>(z)) : r8<M>(z, src));
    }
    return;
  }

  switch (op) {
    case 0x00: return;
    case 0x01: case 0x11: case 0x21: case 0x31: set_rp<M>(z, op >> 4, nextw(z)); return;
    // MEMPTR gets A as its high byte and C + 1 as its low byte, with no carry between them: A =
    // 0x12 and C = 0xFF give 0x1200. The load from (BC) uses a full BC + 1 instead.
    case 0x02: z->mem_ptr = uint16_t((z->a << 8) | ((z->c + 1) & 0xFF)); wr(z, get_bc(z), z->a); return;
    case 0x12: z->mem_ptr = uint16_t((z->a << 8) | ((z->e + 1) & 0xFF)); wr(z, get_de(z), z->a); return;
    case 0x0A: z->a = rd(z, get_bc(z)); z->mem_ptr = uint16_t(get_bc(z) + 1); return;
    case 0x1A: z->a = rd(z, get_de(z)); z->mem_ptr = uint16_t(get_de(z) + 1); return;
    case 0x03: case 0x13: case 0x23: case 0x33: set_rp<M>(z, op >> 4, get_rp<M>(z, op >> 4) + 1); return;
    case 0x0B: case 0x1B: case 0x2B: case 0x3B: set_rp<M>(z, op >> 4, get_rp<M>(z, op >> 4) - 1); return;
    case 0x09: case 0x19: case 0x29: case 0x39: set_xy<M>(z, add16(z, get_xy<M>(z), get_rp<M>(z, op >> 4))); return;

    case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C: {
      uint8_t& reg = r8<M>(z, op >> 3);
      reg = inc8(z, reg);
      return;
    }
    case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D: {
      uint8_t& reg = r8<M>(z, op >> 3);
      reg = dec8(z, reg);
      return;
    }
    // The address is kept in a variable because a second call to ea would swallow another
    // instruction byte.
    case 0x34: { uint16_t a = ea<M>(z); wr(z, a, inc8(z, rd(z, a))); return; }
    case 0x35: { uint16_t a = ea<M>(z); wr(z, a, dec8(z, rd(z, a))); return; }
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x3E: r8<M>(z, op >> 3) = fetch(z); return;
    // ea must run first: in the indexed form the displacement precedes the immediate byte.
    case 0x36: { uint16_t a = ea<M>(z); wr(z, a, fetch(z)); return; }

    case 0x07: {  // RLCA
      unsigned c = z->a >> 7;
      z->a = uint8_t((z->a << 1) | c);
      // The accumulator rotates keep S, Z and P/V, while the CB forms in rot recompute them.
      setf(z, (getf(z) & (F_S | F_Z | F_PV)) | (z->a & F_XY) | c);
      return;
    }
    case 0x0F: {  // RRCA
      unsigned c = z->a & 1;
      z->a = uint8_t((z->a >> 1) | (c << 7));
      setf(z, (getf(z) & (F_S | F_Z | F_PV)) | (z->a & F_XY) | c);
      return;
    }
    case 0x17: {  // RLA
      unsigned c = z->a >> 7;
      z->a = uint8_t((z->a << 1) | (flag_c(z) ? 1 : 0));
      setf(z, (getf(z) & (F_S | F_Z | F_PV)) | (z->a & F_XY) | c);
      return;
    }
    case 0x1F: {  // RRA
      unsigned c = z->a & 1;
      z->a = uint8_t((z->a >> 1) | (flag_c(z) ? 0x80 : 0));
      setf(z, (getf(z) & (F_S | F_Z | F_PV)) | (z->a & F_XY) | c);
      return;
    }
    case 0x08: {  // EX AF,AF'
      // alt_f is held in F order while the live flags are in record order, so both directions need
      // a conversion.
      uint8_t a = z->a, f = getf(z);
      z->a = z->alt_a;
      setf(z, z->alt_f);
      z->alt_a = a;
      z->alt_f = f;
      return;
    }
    case 0x10: {  // DJNZ
      int8_t d = int8_t(fetch(z));
      // B is decremented before the test, so starting from 0 loops 256 times. The displacement has
      // been fetched either way, so an untaken branch continues after it. No flags change.
      if (--z->b) {
        z->pc = uint16_t(z->pc + d);
        z->mem_ptr = z->pc;
        z->cycles += 5;
      }
      return;
    }
    case 0x18: {
      int8_t d = int8_t(fetch(z));
      z->pc = uint16_t(z->pc + d);
      z->mem_ptr = z->pc;
      return;
    }
    case 0x20: case 0x28: case 0x30: case 0x38: {
      int8_t d = int8_t(fetch(z));
      // Only the first four conditions exist for JR. $20 >> 3 is 4, which cond would read as PO;
      // masking with 3 turns it into NZ.
      if (cond(z, (op >> 3) & 3)) {
        z->pc = uint16_t(z->pc + d);
        z->mem_ptr = z->pc;
        z->cycles += 5;
      }
      return;
    }
    case 0x22: { uint16_t nn = nextw(z); wr16(z, nn, get_xy<M>(z)); z->mem_ptr = uint16_t(nn + 1); return; }
    case 0x2A: { uint16_t nn = nextw(z); set_xy<M>(z, rd16(z, nn)); z->mem_ptr = uint16_t(nn + 1); return; }
    case 0x32: {
      uint16_t nn = nextw(z);
      wr(z, nn, z->a);
      z->mem_ptr = uint16_t((z->a << 8) | ((nn + 1) & 0xFF));
      return;
    }
    case 0x3A: { uint16_t nn = nextw(z); z->a = rd(z, nn); z->mem_ptr = uint16_t(nn + 1); return; }
    case 0x27: daa(z); return;
    case 0x2F:  // CPL
      z->a = uint8_t(~z->a);
      setf(z, (getf(z) & (F_S | F_Z | F_PV | F_C)) | F_H | F_N | (z->a & F_XY));
      return;
    case 0x37:  // SCF
      setf(z, (getf(z) & (F_S | F_Z | F_PV)) | (z->a & F_XY) | F_C);
      return;
    case 0x3F: {  // CCF
      unsigned f = getf(z);
      // H receives the old carry and C its inverse, so exactly one of the two is set afterwards.
      setf(z, (f & (F_S | F_Z | F_PV)) | (z->a & F_XY) | ((f & F_C) ? F_H : F_C));
      return;
    }

    case 0xC0: case 0xC8: case 0xD0: case 0xD8: case 0xE0: case 0xE8: case 0xF0: case 0xF8:
      if (cond(z, op >> 3)) {
        z->pc = pop(z);
        z->mem_ptr = z->pc;
        z->cycles += 6;
      }
      return;
    case 0xC9: z->pc = pop(z); z->mem_ptr = z->pc; return;
    case 0xC1: set_bc(z, pop(z)); return;
    case 0xD1: set_de(z, pop(z)); return;
    case 0xE1: set_xy<M>(z, pop(z)); return;
    case 0xF1: { uint16_t v = pop(z); z->a = uint8_t(v >> 8); setf(z, v); return; }
    case 0xC5: push(z, get_bc(z)); return;
    case 0xD5: push(z, get_de(z)); return;
    case 0xE5: push(z, get_xy<M>(z)); return;
    case 0xF5: push(z, uint16_t(z->a << 8 | getf(z))); return;
    case 0xC2: case 0xCA: case 0xD2: case 0xDA: case 0xE2: case 0xEA: case 0xF2: case 0xFA: {
      uint16_t nn = nextw(z);
      // MEMPTR takes the target even when the jump is not taken.
      z->mem_ptr = nn;
      if (cond(z, op >> 3)) z->pc = nn;
      return;
    }
    case 0xC3: z->pc = z->mem_ptr = nextw(z); return;
    case 0xC4: case 0xCC: case 0xD4: case 0xDC: case 0xE4: case 0xEC: case 0xF4: case 0xFC: {
      uint16_t nn = nextw(z);
      z->mem_ptr = nn;
      if (cond(z, op >> 3)) {
        push(z, z->pc);
        z->pc = nn;
        z->cycles += 7;
      }
      return;
    }
    case 0xCD: {
      uint16_t nn = nextw(z);
      z->mem_ptr = nn;
      push(z, z->pc);
      z->pc = nn;
      return;
    }
    case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
      alu(z, op >> 3, fetch(z));
      return;
    case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
      push(z, z->pc);
      // Bits 3-5 of the opcode are the target itself: $C7 goes to 0x0000 and $FF to 0x0038.
      z->pc = z->mem_ptr = uint16_t(op & 0x38);
      return;
    case 0xD3: {  // OUT (n),A
      uint8_t n = fetch(z);
      z->port_out(z, n, z->a);
      z->mem_ptr = uint16_t((z->a << 8) | ((n + 1) & 0xFF));
      return;
    }
    case 0xDB: {  // IN A,(n)
      uint8_t n = fetch(z);
      // The old A is saved because the port read overwrites it and MEMPTR needs it. Here the
      // increment does carry into the high byte: A = 0x12 and n = 0xFF give 0x1300, where OUT
      // (n),A gives 0x1200.
      uint8_t a = z->a;
      z->a = z->port_in(z, n);
      z->mem_ptr = uint16_t(((a << 8) | n) + 1);
      return;
    }
    case 0xD9: {  // EXX
      uint8_t t;
      t = z->b; z->b = z->alt_b; z->alt_b = t;
      t = z->c; z->c = z->alt_c; z->alt_c = t;
      t = z->d; z->d = z->alt_d; z->alt_d = t;
      t = z->e; z->e = z->alt_e; z->alt_e = t;
      t = z->h; z->h = z->alt_h; z->alt_h = t;
      t = z->l; z->l = z->alt_l; z->alt_l = t;
      return;
    }
    case 0xE3: {  // EX (SP),HL
      uint16_t v = rd16(z, z->sp);
      wr16(z, z->sp, get_xy<M>(z));
      set_xy<M>(z, v);
      z->mem_ptr = v;
      return;
    }
    // Jumps to the register's value; no memory is read, and MEMPTR stays as it was.
    case 0xE9: z->pc = get_xy<M>(z); return;
    case 0xEB: {  // EX DE,HL (never the index register)
      uint16_t t = get_de(z);
      set_de(z, get_hl(z));
      set_hl(z, t);
      return;
    }
    case 0xF3:
      z->state &= uint8_t(~(Z80_STATE_IFF1 | Z80_STATE_IFF2));
      return;
    // The flip-flops are set by z80_step at the end of this same step, which then skips its
    // interrupt checks.
    case 0xFB: z->iff_delay = 1; return;
    case 0xF9: z->sp = get_xy<M>(z); return;
    case 0xCB: exec_cb(z); return;
    case 0xED: exec_ed(z); return;
    case 0xDD: exec_ddfd<kIdxIX>(z); return;
    case 0xFD: exec_ddfd<kIdxIY>(z); return;
    default: return;
  }
}

}  // namespace

// ---------------------------------------------------------------------------

uint8_t z80_get_f(const Z80Cpu* z) { return getf(z); }
void z80_set_f(Z80Cpu* z, uint8_t f) { setf(z, f); }

// Sets the starting values of the fields listed, including the cycle count. Callbacks, userdata,
// MEMPTR and the general registers are not touched, so callbacks installed earlier stay in place.
void z80_init(Z80Cpu* z) {
  z->cycles = 0;
  z->pc = 0;
  z->sp = 0xFFFF;
  z->ix = z->iy = 0;
  z->flags = 0xFF;
  z->i = z->r = 0;
  z->alt_f = 0;
  z->iff_delay = 0;
  z->interrupt_mode = 0;
  z->int_data = 0xFF;
  z->state = 0;
}

// Restarts execution at address 0 with interrupts off and drops a pending INT or NMI. Unlike
// z80_init it keeps the cycle count, SP, IX, IY, I, R and the flags.
void z80_reset(Z80Cpu* z) {
  z->pc = 0;
  z->iff_delay = 0;
  z->interrupt_mode = 0;
  z->int_data = 0xFF;
  z->state &= uint8_t(~(Z80_STATE_IFF1 | Z80_STATE_IFF2 | Z80_STATE_HALTED | Z80_STATE_INT_REQ | Z80_STATE_NMI_REQ));
}

// Runs an opcode supplied by the caller instead of one read at PC, which does not advance for it;
// any operands still come from PC. HALT idling and interrupt mode 0 depend on this.
void z80_exec_opcode(Z80Cpu* z, uint8_t opcode) {
  z->cycles += k_z80_cyc_00[opcode];
  inc_r(z);
  exec_main<kIdxHL>(z, opcode);
}

void z80_step(Z80Cpu* z) {
  // While halted, each step runs a NOP without fetching, so time and r advance but PC stays put.
  if (z->state & Z80_STATE_HALTED) z80_exec_opcode(z, 0x00);
  else z80_exec_opcode(z, fetch(z));

  // Returning here puts off both NMI and INT until one more instruction has run. After EI and RET,
  // the RET completes before a waiting interrupt is taken, so handlers do not pile up return
  // addresses.
  if (z->iff_delay) {
    if (--z->iff_delay == 0) z->state |= Z80_STATE_IFF1 | Z80_STATE_IFF2;
    return;
  }
  if (z->state & Z80_STATE_NMI_REQ) {
    // IFF2 is left alone so that RETN can restore IFF1 from it. A waiting INT stays requested,
    // because this branch returns before the test below.
    z->state &= uint8_t(~(Z80_STATE_NMI_REQ | Z80_STATE_HALTED | Z80_STATE_IFF1));
    z->cycles += 11;
    inc_r(z);
    push(z, z->pc);
    z->pc = z->mem_ptr = 0x0066;
    return;
  }
  // Without IFF1 the request stays pending and is taken once interrupts are enabled. Accepting it
  // clears the request along with both flip-flops, so the handler must execute EI to allow
  // another.
  if ((z->state & (Z80_STATE_INT_REQ | Z80_STATE_IFF1)) == (Z80_STATE_INT_REQ | Z80_STATE_IFF1)) {
    z->state &= uint8_t(~(Z80_STATE_IFF1 | Z80_STATE_IFF2 | Z80_STATE_HALTED | Z80_STATE_INT_REQ));
    inc_r(z);
    switch (z->interrupt_mode) {
      case 1:
        z->cycles += 13;
        push(z, z->pc);
        z->pc = z->mem_ptr = 0x0038;
        break;
      case 2: {
        z->cycles += 19;
        uint16_t v = rd16(z, uint16_t((z->i << 8) | z->int_data));
        push(z, z->pc);
        z->pc = z->mem_ptr = v;
        break;
      }
      case 0:
        z->cycles += 11;
        // int_data is executed as an opcode. The 0xFF set by init and reset is RST 38h, which
        // pushes PC and jumps to 0x0038.
        z80_exec_opcode(z, z->int_data);
        break;
      default:
        std::fprintf(stderr, "unsupported interrupt mode %d\n", z->interrupt_mode);
        break;
    }
  }
}

// until is an absolute value of z->cycles, not a duration. Instructions are never split, so the
// count can pass it: from 98 with until = 100, an 11 T-state instruction ends at 109. Later calls
// should use a running target so the excess is absorbed.
void z80_run(Z80Cpu* z, uint64_t until) {
  while (z->cycles < until) z80_step(z);
}
