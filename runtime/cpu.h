// The 68000 register file, guest memories and the runtime's cycle counters.
// Everything here belongs to the main thread (the game coroutine shares it).
#pragma once

#include <cstddef>
#include <cstdint>

// Stored raw as the CPU section of every snapshot: the layout is a file format.
struct M68kCpu {
  uint32_t D[8];    // 0   data registers
  uint32_t A[8];    // 32  address registers; A[7] is the active stack pointer
  uint16_t SR;      // 64  C0 V1 Z2 N3 X4, mask 8-10, S 13
  uint16_t pad_;    // 66
  uint32_t PC;      // 68  kept by the interpreter, dispatcher, traps and RTE only
  uint32_t USP;     // 72  MOVE USP only; no stack swap
};
static_assert(sizeof(M68kCpu) == 76);
static_assert(offsetof(M68kCpu, A) == 32);
static_assert(offsetof(M68kCpu, SR) == 64);
static_assert(offsetof(M68kCpu, PC) == 68);
static_assert(offsetof(M68kCpu, USP) == 72);

enum : uint16_t {
  SR_C = 1u << 0,
  SR_V = 1u << 1,
  SR_Z = 1u << 2,
  SR_N = 1u << 3,
  SR_X = 1u << 4,
  SR_MASK = 7u << 8,
  SR_S = 1u << 13,
};

inline constexpr size_t kRamSize = 65536;          // $FF0000-$FFFFFF
inline constexpr size_t kRomBufferSize = 4u << 20;  // $000000-$3FFFFF

// Timing: 7 master clocks per 68000 cycle, 15 per Z80 T-state.
inline constexpr uint32_t kMasterPerLine = 3420;
inline constexpr uint32_t kLinesPerFrame = 262;
inline constexpr uint32_t kMasterPerFrame = kMasterPerLine * kLinesPerFrame;  // 896,040
inline constexpr uint32_t kCpuCyclesPerLine = 488;
inline constexpr uint32_t kZ80CyclesPerLine = 228;
inline constexpr uint32_t kVblankThresholdDefault = 224 * kCpuCyclesPerLine;  // 109,312
static_assert(kMasterPerFrame == 896040);

extern M68kCpu g_cpu;
extern uint8_t g_ram[kRamSize];       // guest byte order
extern uint8_t g_rom[kRomBufferSize];  // guest byte order; bytes past the dump stay 0

// Cycle counters and clocks.
//
// The charge clock: every charged instruction moves it with one add of
// (1 << 32) + cycles. Its low half is the audio cycle counter, its high half
// the instruction count (modulo 2^32: compare counts by their 32-bit
// difference), and the cycle accumulator is the low half less
// g_accumulator_base. The three keep the names and the behaviour of three
// variables (g_audio_cycle_counter, g_native_insn_count, g_cycle_accumulator):
// writing one leaves the other two as they were. Only the low half's wrap
// (2^32 cycles without a frame's reset) carries one into the count.
extern uint64_t g_charge_clock;
extern uint32_t g_accumulator_base;
extern uint32_t g_vblank_threshold;

struct AudioCycleCounter {
  operator uint32_t() const { return uint32_t(g_charge_clock); }
  uint32_t operator=(uint32_t v) const {
    g_accumulator_base += v - uint32_t(g_charge_clock);  // the accumulator stays
    g_charge_clock = (g_charge_clock & ~0xFFFFFFFFull) | v;
    return v;
  }
  uint32_t operator+=(uint32_t d) const { return *this = uint32_t(*this) + d; }
  uint32_t operator-=(uint32_t d) const { return *this = uint32_t(*this) - d; }
};
struct NativeInsnCount {
  operator uint64_t() const { return g_charge_clock >> 32; }
  uint64_t operator=(uint64_t v) const {
    g_charge_clock = uint32_t(g_charge_clock) | (v << 32);
    return uint32_t(v);
  }
  uint64_t operator+=(uint64_t d) const { return *this = uint64_t(*this) + d; }
};
struct CycleAccumulator {
  operator uint32_t() const { return uint32_t(g_charge_clock) - g_accumulator_base; }
  uint32_t operator=(uint32_t v) const {
    g_accumulator_base = uint32_t(g_charge_clock) - v;
    return v;
  }
  uint32_t operator+=(uint32_t d) const { return *this = uint32_t(*this) + d; }
  uint32_t operator-=(uint32_t d) const { return *this = uint32_t(*this) - d; }
};
inline constexpr AudioCycleCounter g_audio_cycle_counter{};
inline constexpr NativeInsnCount g_native_insn_count{};
inline constexpr CycleAccumulator g_cycle_accumulator{};

// One charged instruction's worth (or `insns` instructions' and `cycles`):
// the clock's one add; true when the accumulator has reached the threshold.
// Always inline: in the largest translated routines the compiler's growth
// limits otherwise leave it a call at every charge.
[[gnu::always_inline]] inline bool charge_clock(uint32_t insns, uint32_t cycles) {
  const uint64_t c = g_charge_clock + ((uint64_t(insns) << 32) | cycles);
  g_charge_clock = c;
  return uint32_t(c) - g_accumulator_base >= g_vblank_threshold;
}
extern uint32_t g_68k_stamp_rebase;
extern uint64_t g_hybrid_cycle_counter;
extern uint64_t g_frame_count;
extern uint64_t g_snd_frame;
extern uint32_t g_snd_line;
extern uint32_t g_snd_pcz;
extern int32_t g_split_sp_popped;
extern uint32_t* g_rte_pending_ptr;

// Statistics (never reset by the runtime).
extern uint64_t g_native_direct_calls;
extern uint64_t g_native_direct_tails;
extern uint64_t g_native_span_count;
extern uint64_t g_miss_count_any;
extern uint64_t g_chunk_yield_count;
extern uint64_t g_spin_yields;
extern uint64_t g_z80poll_yields;
extern uint64_t g_z80poll_fallback_hits;

// The game coroutine's line budget.
struct NativeRegisterBudget {
  uint64_t insn_mark;    // g_native_insn_count when the game was last switched in or out
  uint32_t active;       // 1 while the game runs a budgeted line slice
  uint32_t in_irq;       // 1 while a handler runs from the scheduler side ("vblank_service")
  uint32_t divisor;      // always 1
  int32_t cycles_left;   // cycles left in the current slice
  uint32_t audio_mark;   // g_audio_cycle_counter at the last budget check
  // Not part of the budget's state: the slice's end on g_audio_cycle_counter
  // (audio_mark + cycles_left) while a running slice lets accesses make the
  // budget check with one compare, 0 otherwise (glue_slice_begin opens it).
  // While it is non-zero such a check moves only audio_mark, and cycles_left
  // is deadline - audio_mark (glue_budget_settle writes it back before it is
  // read). Code that writes audio_mark or cycles_left itself first sets it to
  // 0 (as a whole assignment of the record does; glue_budget_close).
  uint32_t deadline = 0;
};
extern NativeRegisterBudget g_native_register_budget;
