// The inline path of translated code's memory accesses (the helper layer's
// m68k_read8 ... m68k_write32; glue_helpers.h maps those names here).
//
// Work RAM (every mirror whose low 24 bits are $FF0000-$FFFFFF), ROM reads
// (below $400000) and byte reads and writes of the YM2612 ports
// ($A04000-$A04003: the status read, the port write into the chip-write ring)
// are served here in one of two lanes; every step of the out-of-line access
// is kept, in its order and before the bytes or the chip are touched:
//   1. watchdog count (the access that would reach the limit goes out of line)
//   2. bus ring
//   3. spin detection (word and long reads) or the Z80-poll reset (byte reads)
//   4. hybrid count and the line budget check.
// The slice lane: a running slice whose deadline is open
// (NativeRegisterBudget::deadline). Its budget check is the one compare
// g_audio_cycle_counter < deadline, which also says that the slice runs, that
// no handler runs, that the check is the coroutine layer's own and that the
// work-RAM gate is open; a check that finds budget left only moves the mark
// (cycles_left follows from the deadline) and clears the stall count.
// The free lane: no budget check is due (no slice, or a handler runs: the
// spin detector is cleared then) and the region's bit of the gate word
// g_m68k_fast is set (the ROM and YM2612 bits are tested in both lanes).
// The VDP's data and control ports ($C00000-$C00007: word reads and writes,
// long writes) go to their own out-of-line functions (glue_vdp_*), which take
// every step of the out-of-line access without the bus decode.
// Anything else (a spent slice, a slice without its deadline, other devices, the
// cartridge-RAM window, flat test memory, a running access trace, a word at
// $FFFFFF or the last ROM byte, a long that wraps) calls the out-of-line
// function from its first step; a spin repeat that must yield calls its rest.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

// The hot helpers of translated code: always inlined, whatever the size of
// the routine that uses them.
#define GLUE_INLINE inline __attribute__((always_inline))

// The free lane's condition: no budget check is due (no slice, or a handler
// runs: active and in_irq in one load, returned in `state`) and the region's
// gate bit is set (`gate` 0: the caller tested it). The slice lane's is
// g_audio_cycle_counter < g_native_register_budget.deadline.
GLUE_INLINE bool glue_free_lane(uint32_t gate, uint64_t& state) {
  __builtin_memcpy(&state, &g_native_register_budget.active, sizeof state);
  const bool no_check = uint32_t(state) == 0 || (state >> 32) != 0;
  return no_check && (!gate || (g_m68k_fast & gate));
}
GLUE_INLINE bool glue_in_handler(uint64_t state) { return (state >> 32) != 0; }
static_assert(offsetof(NativeRegisterBudget, in_irq) == offsetof(NativeRegisterBudget, active) + 4);

// Steps 1 and 2. The access that would reach the watchdog's limit goes out of
// line (glue_watchdog_near) before anything is counted.
GLUE_INLINE bool glue_watchdog_near() {
  // Compared in memory: the count itself is incremented there (note).
  return *static_cast<const volatile uint32_t*>(&s_watchdog_counter) == kWatchdogAccessLimit - 1;
}
GLUE_INLINE void glue_access_note(uint32_t a, uint8_t kind) {
  s_watchdog_counter += 1;
  M68kBusRing& r = g_m68k_bus_ring;
  M68kBusRingEntry& e = r.entry[r.head & (kBusRingSize - 1)];
  e.address = a;
  e.kind = kind;
  r.total += 1;  // and so head
}

// Step 3 of word and long reads; true on the repeat that must yield (the
// caller finishes the read out of line). A handler clears the detector.
template <bool Slice>
GLUE_INLINE bool glue_spin_repeat(uint32_t a, uint64_t state) {
  if (!Slice && glue_in_handler(state)) [[unlikely]] {
    s_spin_addr = 0;
    s_spin_count = 0;
    return false;
  }
  if (__builtin_expect(a != s_spin_addr, 1)) {
    s_spin_addr = a;
    s_spin_count = 1;
    return false;
  }
  s_spin_count += 1;
  return s_spin_count > kPollYieldThreshold;
}

// Step 4 in a lane: the hybrid count, and in the slice lane the check that
// found budget left at counter value `c`.
template <bool Slice>
GLUE_INLINE void glue_lane_budget(uint32_t c) {
  g_hybrid_cycle_counter += 10;
  if (Slice) {
    g_native_register_budget.audio_mark = c;
    s_main_cpu_stalls = 0;
  }
}

// The lanes of each access kind, given the address `a` (24 bits), its host
// bytes and the counter; `a` also goes to the out-of-line functions, which
// ignore the bits it lacks.
template <bool Slice>
GLUE_INLINE uint32_t glue_lane_read16(uint32_t a, const uint8_t* p, uint32_t c, uint64_t state) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_read16(a);
  glue_access_note(a, M68K_ACC_R16);
  if (glue_spin_repeat<Slice>(a, state)) [[unlikely]]
    return m68k_read16_spin(a);
  glue_lane_budget<Slice>(c);
  uint16_t v;  // guest byte order: big-endian
  __builtin_memcpy(&v, p, sizeof v);
  return __builtin_bswap16(v);
}
template <bool Slice>
GLUE_INLINE uint32_t glue_lane_read32(uint32_t a, const uint8_t* p, uint32_t c, uint64_t state) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_read32(a);
  glue_access_note(a, M68K_ACC_R32);
  if (glue_spin_repeat<Slice>(a, state)) [[unlikely]]
    return m68k_read32_spin(a);
  glue_lane_budget<Slice>(c);
  uint32_t v;
  __builtin_memcpy(&v, p, sizeof v);
  return __builtin_bswap32(v);
}
template <bool Slice>
GLUE_INLINE uint32_t glue_lane_read8(uint32_t a, const uint8_t* p, uint32_t c, uint64_t) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_read8(a);
  glue_access_note(a, M68K_ACC_R8);
  s_z80poll_last_addr = 0;
  s_z80poll_streak = 0;
  glue_lane_budget<Slice>(c);
  return p[0];
}
template <bool Slice>
GLUE_INLINE void glue_lane_write16(uint32_t a, uint8_t* p, uint32_t c, uint64_t, uint32_t value) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_write16(a, value);
  glue_access_note(a, M68K_ACC_W16);
  glue_lane_budget<Slice>(c);
  const uint16_t v = __builtin_bswap16(uint16_t(value));
  __builtin_memcpy(p, &v, sizeof v);
}
template <bool Slice>
GLUE_INLINE void glue_lane_write32(uint32_t a, uint8_t* p, uint32_t c, uint64_t, uint32_t value) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_write32(a, value);
  glue_access_note(a, M68K_ACC_W32);
  glue_lane_budget<Slice>(c);
  const uint32_t v = __builtin_bswap32(value);
  __builtin_memcpy(p, &v, sizeof v);
}
template <bool Slice>
GLUE_INLINE void glue_lane_write8(uint32_t a, uint8_t* p, uint32_t c, uint64_t, uint32_t value) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_write8(a, value);
  glue_access_note(a, M68K_ACC_W8);
  glue_lane_budget<Slice>(c);
  p[0] = uint8_t(value);
}

// The YM2612 ports' byte lanes (`p` unused): the bus decode's status read
// and port write without the decode.
template <bool Slice>
GLUE_INLINE uint32_t glue_lane_ym_read8(uint32_t a, const uint8_t*, uint32_t c, uint64_t) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_read8(a);
  glue_access_note(a, M68K_ACC_R8);
  s_z80poll_last_addr = 0;
  s_z80poll_streak = 0;
  glue_lane_budget<Slice>(c);
  return gbus_ym_status_68k(&g_machine.bus);
}
template <bool Slice>
GLUE_INLINE void glue_lane_ym_write8(uint32_t a, uint8_t*, uint32_t c, uint64_t, uint32_t value) {
  if (glue_watchdog_near()) [[unlikely]]
    return m68k_write8(a, value);
  glue_access_note(a, M68K_ACC_W8);
  glue_lane_budget<Slice>(c);
  gbus_ym_write_68k(&g_machine.bus, a, uint8_t(value));
}

// A run of `n` accesses of one kind and `size` bytes at consecutive addresses
// (a MOVEM's registers): `first` is the first access's address, `step` the
// distance to the next (negative for -(An)). When the whole run lies in work
// RAM without a wrap, the RAM gate is open, a lane holds for it (the counter
// does not move within a run), no access of it reaches the watchdog's limit
// and its first read does not repeat the spin address, the steps every access
// would take have the same end as one pass of each step for the run: the
// watchdog count and the ring (each access, in order), the spin detector (the
// last address, count 1; cleared in a handler), the hybrid count and the
// budget check. Returns the host bytes at the run's lowest address after those
// steps, or null when the run must be made access by access (nothing done).
GLUE_INLINE uint8_t* glue_ram_run(uint32_t first, int32_t step, uint32_t n, uint32_t size, uint8_t kind, bool read) {
  const uint32_t bytes = n * size;
  const uint32_t lo = (step < 0 ? first + uint32_t(step) * (n - 1) : first) & 0xFFFFFF;
  if (n == 0 || lo - 0xFF0000u > 0x10000u - bytes || !(g_m68k_fast & M68K_FAST_RAM)) return nullptr;
  if (s_watchdog_counter >= kWatchdogAccessLimit - n) return nullptr;
  const uint32_t c = g_audio_cycle_counter;
  const bool slice = c < g_native_register_budget.deadline;
  uint64_t state = 0;
  if (!slice && !glue_free_lane(M68K_FAST_RAM, state)) return nullptr;
  const uint32_t last = (first + uint32_t(step) * (n - 1)) & 0xFFFFFF;
  if (read) {
    if (!slice && glue_in_handler(state)) {
      s_spin_addr = 0;
      s_spin_count = 0;
    } else {
      if ((first & 0xFFFFFF) == s_spin_addr) return nullptr;
      s_spin_addr = last;
      s_spin_count = 1;
    }
  }
  s_watchdog_counter += n;
  M68kBusRing& r = g_m68k_bus_ring;
  uint32_t a = first;
  for (uint32_t i = 0; i < n; i++, a += uint32_t(step)) {
    M68kBusRingEntry& e = r.entry[(r.head + i) & (kBusRingSize - 1)];
    e.address = a & 0xFFFFFF;
    e.kind = kind;
  }
  r.total += n;
  g_hybrid_cycle_counter += 10ull * n;
  if (slice) {
    g_native_register_budget.audio_mark = c;
    s_main_cpu_stalls = 0;
  }
  return &g_ram[lo - 0xFF0000u];
}

// ---------------------------------------------------------------- the six

// Both lanes of a region: the slice lane first, the free lane, else out of line.
#define GLUE_LANES(lane, out, gate, ...)                                \
  do {                                                               \
    const uint32_t c = g_audio_cycle_counter;                        \
    if (__builtin_expect(c < g_native_register_budget.deadline, 1))  \
      return lane<true>(a, p, c, 0 __VA_OPT__(, ) __VA_ARGS__);      \
    uint64_t state;                                                  \
    if (glue_free_lane(gate, state))                                 \
      return lane<false>(a, p, c, state __VA_OPT__(, ) __VA_ARGS__); \
    return out(a __VA_OPT__(, ) __VA_ARGS__);                        \
  } while (0)

// Work RAM, then ROM while its gate bit is set, then `more` (the YM2612
// ports of byte accesses), else out of line; an access that would wrap at
// $FFFFFF or past the end of ROM is left out of line.
#define GLUE_LANE_READ(span, lane, out, more)                  \
  const uint32_t a = address & 0xFFFFFF;                      \
  if (__builtin_expect(a - 0xFF0000u <= 0x10000u - span, 1)) { \
    const uint8_t* p = &g_ram[a - 0xFF0000u];                  \
    GLUE_LANES(lane, out, M68K_FAST_RAM);                           \
  }                                                            \
  if (a <= kRomBufferSize - span && (g_m68k_fast & M68K_FAST_ROM)) { \
    const uint8_t* p = &g_rom[a];                              \
    GLUE_LANES(lane, out, 0);                                    \
  }                                                            \
  more;                                                        \
  return out(a)

#define GLUE_LANE_WRITE(span, lane, out, more)                 \
  const uint32_t a = address & 0xFFFFFF;                      \
  if (__builtin_expect(a - 0xFF0000u <= 0x10000u - span, 1)) { \
    uint8_t* p = &g_ram[a - 0xFF0000u];                        \
    GLUE_LANES(lane, out, M68K_FAST_RAM, value);                    \
  }                                                            \
  more;                                                        \
  return out(a, value)

// A byte at a YM2612 port while its gate bit is set, in both lanes.
#define GLUE_LANE_YM(lane, out, ...)                                \
  if (a - 0xA04000u <= 3u && (g_m68k_fast & M68K_FAST_YM)) {       \
    [[maybe_unused]] uint8_t* p = nullptr;                          \
    GLUE_LANES(lane, out, 0 __VA_OPT__(, ) __VA_ARGS__);            \
  }

// The VDP's data and control ports while their gate bit is set: the port's
// own out-of-line function.
#define GLUE_VDP_PORT(span, fn, ...)                                  \
  if (a - 0xC00000u <= 8u - span && (g_m68k_fast & M68K_FAST_VDP)) \
  return fn(a __VA_OPT__(, ) __VA_ARGS__)

GLUE_INLINE uint32_t glue_read16(uint32_t address) {
  GLUE_LANE_READ(2, glue_lane_read16, m68k_read16, GLUE_VDP_PORT(2, glue_vdp_read16));
}
GLUE_INLINE uint32_t glue_read32(uint32_t address) { GLUE_LANE_READ(4, glue_lane_read32, m68k_read32, ); }
GLUE_INLINE uint32_t glue_read8(uint32_t address) {
  GLUE_LANE_READ(1, glue_lane_read8, m68k_read8, GLUE_LANE_YM(glue_lane_ym_read8, m68k_read8));
}
GLUE_INLINE void glue_write16(uint32_t address, uint32_t value) {
  GLUE_LANE_WRITE(2, glue_lane_write16, m68k_write16, GLUE_VDP_PORT(2, glue_vdp_write16, value));
}
GLUE_INLINE void glue_write32(uint32_t address, uint32_t value) {
  GLUE_LANE_WRITE(4, glue_lane_write32, m68k_write32, GLUE_VDP_PORT(4, glue_vdp_write32, value));
}
GLUE_INLINE void glue_write8(uint32_t address, uint32_t value) {
  GLUE_LANE_WRITE(1, glue_lane_write8, m68k_write8, GLUE_LANE_YM(glue_lane_ym_write8, m68k_write8, value));
}

#undef GLUE_LANES
#undef GLUE_LANE_READ
#undef GLUE_LANE_WRITE
#undef GLUE_LANE_YM
#undef GLUE_VDP_PORT
