// The guest library's wiring: the compile-time merge of the subsystems'
// dispatch tables, and the bench's swap of a directly called callee.
#include <gtest/gtest.h>

#include "guest/dispatch_table.h"
#include "guestbench/bench_routines.h"
#include "guestbench/guestbench.h"
#include "runtime/glue_helpers.h"

namespace {

void fn_a() {}
void fn_b() {}
void fn_c() {}

constexpr std::array<DispatchEntry, 2> kFirst{{{0x001E18, fn_a}, {0x0041B6, fn_b}}};
constexpr std::array<DispatchEntry, 2> kSecond{{{0x000200, fn_c}, {0x024C76, fn_a}}};
constexpr auto kMerged = guest_merge_tables(kFirst, kSecond);
static_assert(kMerged.size() == 4);
static_assert(guest_table_strictly_sorted(kMerged));
static_assert(!guest_table_strictly_sorted(guest_merge_tables(kFirst, kFirst)), "an address twice is refused");
static_assert(guest_merge_tables().empty());

TEST(GuestDispatchTable, MergeSortsAcrossSubsystemsAndKeepsEachRoutine) {
  const uint32_t want[] = {0x000200, 0x001E18, 0x0041B6, 0x024C76};
  const GuestFn fns[] = {fn_c, fn_a, fn_b, fn_a};
  for (size_t i = 0; i < kMerged.size(); ++i) {
    EXPECT_EQ(kMerged[i].address, want[i]);
    EXPECT_EQ(kMerged[i].fn, fns[i]);
  }
}

// Stands in for $001A20 (which would set D5 = 1 and call $001A40).
void double_001A20() {
  GLUE_ENTER();
  g_cpu.D[5] = 0x55;
  GLUE_RTS(0);
}

TEST(GuestBenchOverride, DoubleReplacesADirectCalleeUntilReset) {
  bench_setup();
  const uint32_t sp = 0xFFFE00;
  g_cpu.A[7] = sp;
  gb_override(0x001A20, double_001A20);
  gb_call(0x001A00, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.D[5], 0x55u);
  EXPECT_EQ(g_cpu.D[6] & 0xFFFF, 0x1111u);  // the caller went on after the double's return
  EXPECT_EQ(g_cpu.A[7], sp);

  gb_reset();  // the override is gone: the real callee runs
  g_cpu.A[7] = sp;
  gb_call(0x001A00, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.D[5], 1u);
}

}  // namespace
