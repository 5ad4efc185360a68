// Cycle-stamped trace of the guest's accesses to the Z80 side and the pads:
// Z80 RAM ($A00000-$A0FFFF), the I/O ports ($A10000-$A1001F: pad data and
// control), the Z80 bus request ($A11100) and the Z80 reset ($A11200), by
// translated and interpreted code alike. A test may add one more window of
// addresses (work RAM, say) for one recording; none is traced by default.
//
// A test program records them by linking with the bench's access wrappers:
// in CMake, qd2_guest_bench_trace(TARGET) (tests/guest.cmake); a program
// that uses the trace without them does not link.
//
//   gb_trace_start(); ...run...; for (const GbTraceEntry& e : gb_trace()) ...
#pragma once

#include <cstdint>
#include <vector>

struct GbTraceEntry {
  uint64_t frame;   // frames stepped (g_frame_count) at the access
  uint32_t cycle;   // 68000 cycles charged (g_audio_cycle_counter) at the access
  uint32_t address; // 24-bit
  uint32_t value;   // read or written
  uint8_t size;     // 1, 2 or 4 bytes
  bool write;
  bool operator==(const GbTraceEntry&) const = default;
};

// Clears the trace and records from now on; stop ends recording and drops
// the extra window.
void gb_trace_start();
void gb_trace_stop();
// Also records the accesses that touch first..last (24-bit, inclusive) until
// the next gb_trace_stop.
void gb_trace_window(uint32_t first, uint32_t last);
const std::vector<GbTraceEntry>& gb_trace();
