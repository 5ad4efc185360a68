// The per-iteration reset of the guest benchmarks: each call starts a fresh
// slice for the instruction and access watchdogs, at the start of a frame's
// cycle count (as the line loop keeps it), so no iteration runs into the
// vertical-blank check or a watchdog left over from earlier iterations.
// No frame driver runs here to take the vertical blank and reset the count,
// so the frame's threshold is raised: to the line budget's gate (a call
// charging up to that many cycles runs as under the product's threshold:
// spans take their short check and no check consults the budget), or out of
// reach for the few calls that charge more (the race screen, the free band,
// a season's standings result). Otherwise every charge past the threshold
// would call the vertical-blank check in both modes, which in the product
// the interrupt ends.
// Translated routines' direct calls skip the bench's entry count (doubles
// still stand in), so they cost what they cost in the product.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

#include "guestbench/guestbench.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"

inline constexpr uint32_t kBenchFrameThreshold = kBudgetAccumulatorGate + 1;
inline constexpr uint32_t kBenchLongCallThreshold = 0x7FFFFFFF;

inline void bench_fresh_iteration(uint32_t threshold = kBenchFrameThreshold) {
  g_native_register_budget.insn_mark = g_native_insn_count;
  s_watchdog_counter = 0;
  g_cycle_accumulator = 0;
  g_vblank_threshold = threshold;
  gb_count_entries(false);
}

// The timed part of an iteration of a benchmark registered with
// UseManualTime(): only `call`, on the steady clock. Its fixture is set up
// before, outside the time, without the library's PauseTiming/ResumeTiming,
// whose own cost (partly counted) is larger than a short routine's.
template <class Call>
void bench_time_call(benchmark::State& st, Call&& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  st.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}
