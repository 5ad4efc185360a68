// The benchmark fixtures on the translated doubles of the front-end listings'
// stand-ins (fe_listing_doubles.h): the translated routine does what its
// listing does on the interpreter, record for record and cycle for cycle.
#include <gtest/gtest.h>

#include "cart_guest_fe_prerace.h"
#include "cart_guest_fe_title.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/fe_screens/title_screen.h"
#include "guest/guest_ram.h"
#include "guestbench/fe_listing_doubles.h"
#include "guestbench/guestbench.h"

namespace {

// The title test runs with this one table, so the screen's routine and the translated doubles of
// its callees are found by address in the same lookup.
constexpr auto kTable = guest_merge_tables(kBootDisplayDispatch, kBootSysDispatch, kTitleScreenDispatch,
                                           fe_listing_doubles::kDoublesDispatch);
// The long here is seeded with an address before each run: kLog + 4 = 0xFFF004 in the title test,
// 0xFFD000 in the band test.
constexpr uint32_t kLog = 0xFFF000;

TEST(FeListingDoubles, TitleRefreshOnTheDoublesAgreesWithTheListing) {
  ASSERT_TRUE(gb_load_cart(kCart_guest_fe_title_path));
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  struct Case {
    uint16_t phase, sprites;
    uint32_t d5;
  };
  // The second case pairs a count of zero with a non-zero upper half of D5 (0x1234), so any
  // difference in how the two sides treat that half can show.
  for (const Case& c : {Case{1, 1, 0x2140}, Case{0, 0, 0x12342140}, Case{3, 3, 0x00008010}}) {
    EXPECT_EQ(gb_differential(0x01F258,
                              [&] {
                                fe_listing_doubles::override_title_callees();
                                gb_ram16(gram::sprite_limit, 80);
                                gb_ram16(gram::title_menu_object, c.phase);
                                gb_ram32(kLog, kLog + 4);
                                gb_ram32(gram::dma_queue_ptr, 0);
                                gb_ram16(0xFFEFFE, c.sprites);
                                g_cpu.A[4] = gram::title_menu_object;
                                // The stack grows down from here towards the log, with 0xFFFE00 -
                                // 0xFFF000 = 3584 bytes between their starts.
                                g_cpu.A[7] = 0xFFFE00;
                                g_cpu.D[5] = c.d5;
                              }),
              "")
        << c.phase << " " << c.sprites;
  }
}

// The track presentation's band step, its queue entry on the transfer's double.
TEST(FeListingDoubles, BandStepOnTheTransferDoubleAgreesWithTheListing) {
  ASSERT_TRUE(gb_load_cart(kCart_guest_fe_prerace_path));
  // Only the routine under test is listed; its callee at 0x001272 is supplied by the override in
  // the setup.
  constexpr std::array<DispatchEntry, 1> kBandTable{{{0x01FC2C, func_01FC2C}}};
  gb_use_table(kBandTable.data(), uint32_t(kBandTable.size()));
  EXPECT_EQ(gb_differential(0x01FC2C,
                            [] {
                              gb_override(0x001272, fe_listing_doubles::transfer_double);
                              // Each long holds its own index (entry 5, at +20, holds 5), so a
                              // read from the wrong entry gives a different value.
                              for (uint32_t i = 0; i < 64; i++) gb_ram32(gram::track_band_scroll + 4 * i, i);
                              gb_ram32(0xFFF000, 0xFFD000);
                              g_cpu.A[7] = 0xFFFE00;
                            }),
            "");
}

}  // namespace
