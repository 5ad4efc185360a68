// The inline path of translated code's memory accesses (the helper layer's
// m68k_read8 ... m68k_write32; glue_helpers.h maps those names here).
//
// Work RAM (every mirror whose low 24 bits are $FF0000-$FFFFFF) and ROM reads
// (below $400000) are served here while g_m68k_fast allows the region; every
// step of the out-of-line access is kept, in its order and before the bytes
// are touched:
//   1. watchdog count (the access that would reach the limit goes out of line)
//   2. bus ring
//   3. spin detection (word and long reads) or the Z80-poll reset (byte reads)
//   4. hybrid count and the line budget check: the standard check is made
//      here without a call; a spent slice (the yield) or another hook hands
//      the rest of the access to the out-of-line function, which checks.
// Anything else (devices, the cartridge-RAM window, flat test memory, a
// running access trace, a word at $FFFFFF or the last ROM byte, a long that
// wraps) calls the out-of-line function from its first step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"

// The hot helpers of translated code: always inlined, whatever the size of
// the routine that uses them.
#define GLUE_INLINE inline __attribute__((always_inline))

// Region of an access the inline path may serve: the host bytes, or null.
// `span` is the access's size in bytes; the access must not wrap.
template <uint32_t Span>
GLUE_INLINE const uint8_t* glue_fast_read_bytes(uint32_t a) {
  const uint32_t fast = g_m68k_fast;
  if (__builtin_expect(a - 0xFF0000u <= 0x10000u - Span, 1))
    return (fast & M68K_FAST_RAM) ? &g_ram[a - 0xFF0000u] : nullptr;
  if (a <= kRomBufferSize - Span) return (fast & M68K_FAST_ROM) ? &g_rom[a] : nullptr;
  return nullptr;
}
template <uint32_t Span>
GLUE_INLINE uint8_t* glue_fast_write_bytes(uint32_t a) {
  if (a - 0xFF0000u <= 0x10000u - Span && (g_m68k_fast & M68K_FAST_RAM)) return &g_ram[a - 0xFF0000u];
  return nullptr;
}

// Steps 1 and 2 of an access served inline. The gate has already sent the
// access that would reach the watchdog's limit out of line.
GLUE_INLINE bool glue_watchdog_near() { return s_watchdog_counter == kWatchdogAccessLimit - 1; }
GLUE_INLINE void glue_access_note(uint32_t a, uint8_t kind) {
  s_watchdog_counter += 1;
  M68kBusRing& r = g_m68k_bus_ring;
  const uint32_t head = r.head;
  M68kBusRingEntry& e = r.entry[head & (kBusRingSize - 1)];
  e.address = a;
  e.kind = kind;
  r.head = head + 1;
  r.total += 1;
}

// The line budget's state in one load: kSliceRunning while the game runs a
// budgeted slice (active, not in an interrupt handler), 0 with no slice.
inline constexpr uint64_t kSliceRunning = 1;
GLUE_INLINE uint64_t glue_slice_state() {
  uint64_t v;
  __builtin_memcpy(&v, &g_native_register_budget.active, sizeof v);
  return v;
}
static_assert(offsetof(NativeRegisterBudget, in_irq) == offsetof(NativeRegisterBudget, active) + 4);

// Spin detection of word and long reads; true on the repeat that must yield
// (the caller finishes the read out of line).
GLUE_INLINE bool glue_access_spin(uint32_t a, uint64_t slice) {
  if (slice != kSliceRunning && slice != 0 && g_native_register_budget.in_irq) {
    s_spin_addr = 0;
    s_spin_count = 0;
    return false;
  }
  if (a != s_spin_addr) {
    s_spin_addr = a;
    s_spin_count = 1;
    return false;
  }
  s_spin_count += 1;
  return s_spin_count > kPollYieldThreshold;
}

// Step 4: hybrid count and budget check. False: the check must call out of
// line (a spent slice yields, or another hook is installed); nothing of this
// step has been done then.
GLUE_INLINE bool glue_access_budget(uint64_t slice) {
  NativeRegisterBudget& b = g_native_register_budget;
  if (slice == kSliceRunning || (slice != 0 && b.active && !b.in_irq)) {
    void (*hook)() = g_m68k_access_hooks.check_cycle_budget;
    if (__builtin_expect(hook == &check_cycle_budget, 1)) {
      const uint32_t m = b.audio_mark, c = g_audio_cycle_counter;
      const int32_t left = m < c ? int32_t(uint32_t(b.cycles_left) - (c - m)) : b.cycles_left;
      if (left <= 0) return false;
      s_main_cpu_stalls = 0;
      b.cycles_left = left;
      b.audio_mark = c;
    } else if (hook) {
      return false;
    }
  }
  g_hybrid_cycle_counter += 10;
  return true;
}

// ---------------------------------------------------------------- reads

GLUE_INLINE uint32_t glue_read16(uint32_t address) {
  const uint32_t a = address & 0xFFFFFF;
  const uint8_t* p = glue_fast_read_bytes<2>(a);
  if (!p || glue_watchdog_near()) [[unlikely]]
    return m68k_read16(address);
  glue_access_note(a, M68K_ACC_R16);
  const uint64_t slice = glue_slice_state();
  if (glue_access_spin(a, slice)) [[unlikely]]
    return m68k_read16_spin(a);
  if (!glue_access_budget(slice)) [[unlikely]]
    return m68k_read16_rest(a);
  return uint32_t(p[0]) << 8 | p[1];
}

GLUE_INLINE uint32_t glue_read32(uint32_t address) {
  const uint32_t a = address & 0xFFFFFF;
  const uint8_t* p = glue_fast_read_bytes<4>(a);
  if (!p || glue_watchdog_near()) [[unlikely]]
    return m68k_read32(address);
  glue_access_note(a, M68K_ACC_R32);
  const uint64_t slice = glue_slice_state();
  if (glue_access_spin(a, slice)) [[unlikely]]
    return m68k_read32_spin(a);
  if (!glue_access_budget(slice)) [[unlikely]]
    return m68k_read32_rest(a);
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

GLUE_INLINE uint32_t glue_read8(uint32_t address) {
  const uint32_t a = address & 0xFFFFFF;
  const uint8_t* p = glue_fast_read_bytes<1>(a);
  if (!p || glue_watchdog_near()) [[unlikely]]
    return m68k_read8(address);
  glue_access_note(a, M68K_ACC_R8);
  s_z80poll_last_addr = 0;
  s_z80poll_streak = 0;
  if (!glue_access_budget(glue_slice_state())) [[unlikely]]
    return m68k_read8_rest(a);
  return p[0];
}

// ---------------------------------------------------------------- writes

GLUE_INLINE void glue_write16(uint32_t address, uint32_t value) {
  const uint32_t a = address & 0xFFFFFF;
  uint8_t* p = glue_fast_write_bytes<2>(a);
  if (!p || glue_watchdog_near()) [[unlikely]]
    return m68k_write16(address, value);
  glue_access_note(a, M68K_ACC_W16);
  if (!glue_access_budget(glue_slice_state())) [[unlikely]]
    return m68k_write16_rest(a, value);
  p[0] = uint8_t(value >> 8);
  p[1] = uint8_t(value);
}

GLUE_INLINE void glue_write32(uint32_t address, uint32_t value) {
  const uint32_t a = address & 0xFFFFFF;
  uint8_t* p = glue_fast_write_bytes<4>(a);
  if (!p || glue_watchdog_near()) [[unlikely]]
    return m68k_write32(address, value);
  glue_access_note(a, M68K_ACC_W32);
  if (!glue_access_budget(glue_slice_state())) [[unlikely]]
    return m68k_write32_rest(a, value);
  p[0] = uint8_t(value >> 24);
  p[1] = uint8_t(value >> 16);
  p[2] = uint8_t(value >> 8);
  p[3] = uint8_t(value);
}

GLUE_INLINE void glue_write8(uint32_t address, uint32_t value) {
  const uint32_t a = address & 0xFFFFFF;
  uint8_t* p = glue_fast_write_bytes<1>(a);
  if (!p || glue_watchdog_near()) [[unlikely]]
    return m68k_write8(address, value);
  glue_access_note(a, M68K_ACC_W8);
  if (!glue_access_budget(glue_slice_state())) [[unlikely]]
    return m68k_write8_rest(a, value);
  p[0] = uint8_t(value);
}
