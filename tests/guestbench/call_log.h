// Call records for guest tests: a recording double for any callee, keyed by
// the callee's address, that logs the return address its caller left at A7
// and the registers at entry, runs the test's observer, and then either
// returns at once (RTS) or hands the call on to the dispatcher (the routine
// in the bench's table, or the cartridge image on the interpreter).
//
//   gb_calls_reset();
//   gb_record_calls({0x0088A2, 0x00E170}, GbPass::kReturn);   // after gb_reset
//   gb_call(0x0067B6, GB_TRANSLATED);
//   EXPECT_EQ(g_gb_call_log[0].ret, 0x00680A);
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/game_record.h"

struct GbCallRecord {
  uint32_t address;  // the callee
  uint32_t ret;      // the long at A7 at entry: the caller's return address
  M68kCpu cpu;       // registers at entry
};

enum class GbPass { kReturn, kDispatch };

// Every record since gb_calls_reset, in call order.
extern std::vector<GbCallRecord> g_gb_call_log;
// Runs inside every recording double after its record is logged.
extern std::function<void(const GbCallRecord&)> g_gb_call_observer;
// Clears the log, the observer and the doubles' addresses.
void gb_calls_reset();
// A recording double for address (at most 96 distinct addresses between resets).
GuestFn gb_recorder(uint32_t address, GbPass pass);
// gb_override of each address with its recording double (direct calls of
// translated callees and forwarding stubs alike).
void gb_record_calls(const std::vector<uint32_t>& addresses, GbPass pass);
// The log's (callee, return address) pairs, or only those whose return
// address lies in [lo, hi).
std::vector<std::pair<uint32_t, uint32_t>> gb_call_pairs(uint32_t lo = 0, uint32_t hi = 0x1000000);
