// Cycle-stamped trace of the guest's accesses to the Z80 side and the pads:
// Z80 RAM ($A00000-$A0FFFF), the I/O ports ($A10000-$A1001F: pad data and
// control), the Z80 bus request ($A11100) and the Z80 reset ($A11200), by
// translated and interpreted code alike.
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

// Clears the trace and records from now on; stop ends recording.
void gb_trace_start();
void gb_trace_stop();
const std::vector<GbTraceEntry>& gb_trace();
