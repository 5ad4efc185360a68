// Fixture of the band drawing tests: the reference cartridge of the band
// drawing routines, the block-fill kernel and the kind-$F9 steps with the
// bench table of their translations, and the scene builder of the guest bench
// (bands_bench.h).
#pragma once

#include <gtest/gtest.h>

#include "guestbench/bands_bench.h"

namespace bands_fixture {

using namespace bands_bench;

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_actors2_path, kTable.data(), uint32_t(kTable.size())));
}

}  // namespace bands_fixture
