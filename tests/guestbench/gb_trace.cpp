// The access wrappers behind gb_trace (linked with --wrap on the six guest
// access functions' symbols): each forwards to the real function and records
// the accesses that fall in the traced ranges.
#include "guestbench/gb_trace.h"

#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

bool s_on;
std::vector<GbTraceEntry> s_trace;
bool s_window;
uint32_t s_first, s_last;

bool traced(uint32_t a, uint8_t size) {
  a &= 0xFFFFFF;
  if (s_window && a <= s_last && a + size - 1 >= s_first) return true;
  return (a >= 0xA00000 && a <= 0xA0FFFF) || (a >= 0xA10000 && a <= 0xA1001F) || (a & ~1u) == 0xA11100 ||
         (a & ~1u) == 0xA11200;
}

void note(uint32_t a, uint32_t v, uint8_t size, bool write) {
  if (s_on && traced(a, size)) s_trace.push_back({g_frame_count, g_audio_cycle_counter, a & 0xFFFFFF, v, size, write});
}

}  // namespace

// While recording, translated code's accesses take the out-of-line
// functions too, so that the wrappers see every one.
void gb_trace_start() {
  s_trace.clear();
  s_on = true;
  m68k_access_trace_set(1);
}
void gb_trace_stop() {
  s_on = false;
  s_window = false;
  m68k_access_trace_set(0);
}
void gb_trace_window(uint32_t first, uint32_t last) {
  s_window = true;
  s_first = first & 0xFFFFFF;
  s_last = last & 0xFFFFFF;
}
const std::vector<GbTraceEntry>& gb_trace() { return s_trace; }

// The real functions and their wrappers, by the symbols the linker wraps.
extern "C" {
uint32_t __real__Z10m68k_read8j(uint32_t);
uint32_t __real__Z11m68k_read16j(uint32_t);
uint32_t __real__Z11m68k_read32j(uint32_t);
void __real__Z11m68k_write8jj(uint32_t, uint32_t);
void __real__Z12m68k_write16jj(uint32_t, uint32_t);
void __real__Z12m68k_write32jj(uint32_t, uint32_t);

uint32_t __wrap__Z10m68k_read8j(uint32_t a) {
  const uint32_t v = __real__Z10m68k_read8j(a);
  note(a, v, 1, false);
  return v;
}
uint32_t __wrap__Z11m68k_read16j(uint32_t a) {
  const uint32_t v = __real__Z11m68k_read16j(a);
  note(a, v, 2, false);
  return v;
}
uint32_t __wrap__Z11m68k_read32j(uint32_t a) {
  const uint32_t v = __real__Z11m68k_read32j(a);
  note(a, v, 4, false);
  return v;
}
void __wrap__Z11m68k_write8jj(uint32_t a, uint32_t v) {
  note(a, v & 0xFF, 1, true);
  __real__Z11m68k_write8jj(a, v);
}
void __wrap__Z12m68k_write16jj(uint32_t a, uint32_t v) {
  note(a, v & 0xFFFF, 2, true);
  __real__Z12m68k_write16jj(a, v);
}
void __wrap__Z12m68k_write32jj(uint32_t a, uint32_t v) {
  note(a, v, 4, true);
  __real__Z12m68k_write32jj(a, v);
}
}
