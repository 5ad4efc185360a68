// Fixture of the actor tests: the reference cartridge of the actor builder
// and draw dispatcher with the bench table of their translations, and the
// scene builder of the guest bench (actors_bench.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cart_guest_actors.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guestbench/actors_bench.h"
#include "guestbench/gb_timing.h"

namespace actors_fixture {

using namespace actors_bench;

inline constexpr auto kTable = guest_merge_tables(kActorsDispatch);

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_actors_path, kTable.data(), uint32_t(kTable.size())));
}

// The translated run's charges against the listing's by the timing tables:
// "" when equal. For the builder (on the exemption list: its MULS and its
// shift by D4 have fixed charges) the fixtures choose operands whose table
// times are those charges.
inline std::string charges_against_tables(uint32_t address, const std::function<void()>& setup) {
  gb_set_table_timing(true);
  gb_reset();
  setup();
  gb_call(address, GB_INTERPRETED);
  const uint32_t interpreted = gb_cycles();
  gb_reset();
  setup();
  gb_call(address, GB_TRANSLATED);
  const uint32_t translated = gb_cycles();
  gb_set_table_timing(false);
  if (interpreted == translated) return "";
  return std::to_string(interpreted) + " cycles (listing, timing tables) vs " + std::to_string(translated);
}

}  // namespace actors_fixture
