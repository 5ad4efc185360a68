// Fixture of the composite and band actor tests: the reference cartridge
// guest_actors3 with the bench table of the actor translations, and the
// scenes of the guest bench (band_bench.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "cart_guest_actors3.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guestbench/band_bench.h"
#include "guestbench/gb_timing.h"

namespace actors3_fixture {

using namespace band_bench;

inline constexpr auto kTable = guest_merge_tables(kActorsDispatch);

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_actors3_path, kTable.data(), uint32_t(kTable.size())));
}

// One translated run from a fresh machine; the cycles it charged, the
// recorder's calls by the timing tables as in a differential run.
inline uint32_t run_translated(uint32_t address, const std::function<void()>& setup) {
  gb_set_table_timing(true);
  gb_reset();
  setup();
  gb_call(address, GB_TRANSLATED);
  gb_set_table_timing(false);
  return gb_cycles();
}

// What one recorded dispatcher call costs by the timing tables (its RTS
// included; the call site's BSR is the caller's).
inline uint32_t recorder_cycles() {
  gb_set_table_timing(true);
  gb_reset();
  base(1);
  gb_call(0x00B584, GB_INTERPRETED);
  gb_set_table_timing(false);
  return gb_cycles();
}

}  // namespace actors3_fixture
