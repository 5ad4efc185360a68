// The per-iteration reset of the guest benchmarks: each call starts a fresh
// slice for the instruction and access watchdogs, at the start of a frame's
// cycle count (as the line loop keeps it), so no iteration runs into the
// vertical-blank check or a watchdog left over from earlier iterations.
// Translated routines' direct calls skip the bench's entry count (doubles
// still stand in), so they cost what they cost in the product.
#pragma once

#include "guestbench/guestbench.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"

inline void bench_fresh_iteration() {
  g_native_register_budget.insn_mark = g_native_insn_count;
  s_watchdog_counter = 0;
  g_cycle_accumulator = 0;
  gb_count_entries(false);
}
