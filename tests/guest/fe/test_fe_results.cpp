// Result block of the post-race results scene: which texts it prints where,
// the row it uses with and without points, and the award word it adds to.
#include <gtest/gtest.h>

#include "cart_guest_fe_results.h"
#include "fe_fixture.h"
#include "guest/fe_scenes/results.h"
#include "guestbench/call_log.h"

namespace {

constexpr uint32_t kName = 0xFF1680, kRecord = 0xFF18CA;
constexpr uint32_t kPlace = kRecord + 210, kAward = kRecord + 698;

struct BlockCase {
  const char* what;
  uint16_t place, points, value, award_before, award_after;
};

TEST(FeResultsBlock, TextsRowsAndAward) {
  const BlockCase cases[] = {
      {"first place", 1, 25, 1000, 0x0100, 0x0100 + 1000},
      {"sixth place, award wraps", 6, 8, 0x0300, 0xFF00, 0x0200},
      {"third place, high value wraps", 3, 10, 0x8000, 0x9000, 0x1000},
      {"no points: one line, no award", 12, 0, 0x0777, 0x1234, 0x1234},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_results_path, kResultsDispatch.data(), uint32_t(kResultsDispatch.size())));
    fe_fixture::machine();
    gb_calls_reset();
    gb_record_calls({0x00189A, 0x001864}, GbPass::kReturn);
    const uint32_t p = c.place - 1;
    gb_rom16(results_rom::points_table + 2 * p, c.points);
    gb_rom16(results_rom::award_values + 2 * p, c.value);
    gb_ram16(kPlace, c.place);
    gb_ram16(kAward, c.award_before);
    g_cpu.A[0] = kName;
    g_cpu.A[1] = kRecord;
    g_cpu.D[5] = 9;   // left column L
    g_cpu.D[6] = 6;   // top row R
    ASSERT_EQ(gb_call(0x020D36, GB_TRANSLATED), 0) << c.what;

    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, c.place) << c.what;
    EXPECT_EQ(glue_peek16(kAward), c.award_after) << c.what;
    EXPECT_EQ(g_cpu.A[1], kRecord) << c.what;
    const auto& log = g_gb_call_log;
    struct Want { uint32_t fn, ret, a0; uint16_t row, column, count; };
    std::vector<Want> want;
    const uint16_t line1 = c.points ? 7 : 8;  // R + 1, or R + 2 without points
    want.push_back({0x00189A, 0x020D66, kName, line1, 11, 12});
    want.push_back({0x00189A, 0x020D86, 0x0230F2 + 4 * p, line1, 25, 4});
    if (c.points) {
      want.push_back({0x00189A, 0x020DAC, 0x0230C6 + 2 * p, 10, 11, 2});
      want.push_back({0x001864, 0x020DC4, c.place == 6 ? 0x02323Au : 0x023232u, 10, 11, 2});
      want.push_back({0x00189A, 0x020DF4, 0x02327C + 6 * p, 10, 23, 6});
    }
    ASSERT_EQ(log.size(), want.size()) << c.what;
    for (size_t k = 0; k < want.size(); k++) {
      EXPECT_EQ(log[k].address, want[k].fn) << c.what << " call " << k;
      EXPECT_EQ(log[k].ret, want[k].ret) << c.what << " call " << k;
      EXPECT_EQ(log[k].cpu.A[0], want[k].a0) << c.what << " call " << k;
      EXPECT_EQ(log[k].cpu.D[1] & 0xFFFF, want[k].row) << c.what << " call " << k;
      if (want[k].fn == 0x00189A) {
        EXPECT_EQ(log[k].cpu.D[2] & 0xFFFF, want[k].column) << c.what << " call " << k;
        EXPECT_EQ(log[k].cpu.D[7] & 0xFFFF, want[k].count) << c.what << " call " << k;
      }
    }
    EXPECT_EQ(g_cpu.D[6] & 0xFFFF, c.points ? 6u : 7u) << c.what;
  }
}

}  // namespace

namespace {

// The panel: unpacked at A4 + $2598, its tiles loaded, then a jump into the
// map placer with the block's size and map, the plane geometry, the cell
// given by the caller and the first tile on palette line 1.
TEST(FeResultsPanel, PlacerArgumentsAndTail) {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_results_path, kResultsDispatch.data(), uint32_t(kResultsDispatch.size())));
  fe_fixture::machine();
  gb_calls_reset();
  gb_record_calls({0x004512, 0x02086C, 0x00148E}, GbPass::kReturn);
  g_gb_call_observer = [](const GbCallRecord& r) {
    if (r.address == 0x02086C) g_cpu.D[5] = 0x00AB0042;  // first tile 66
  };
  const uint32_t a4 = 0xFF9F3C, block = a4 + 0x2598;
  gb_ram16(block, 7);            // width in cells
  gb_ram16(block + 2, 5);        // rows
  gb_ram32(block + 4, 0x40);     // map offset
  g_cpu.A[4] = a4;
  g_cpu.A[0] = 0x0B7AE2;
  g_cpu.D[6] = 0x11110009;
  g_cpu.D[7] = 0x2222000B;
  ASSERT_EQ(gb_call(0x020DF8, GB_TRANSLATED), 0);
  const auto& log = g_gb_call_log;
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].cpu.A[0], 0x0B7AE2u);
  EXPECT_EQ(log[0].cpu.A[1], block);
  EXPECT_EQ(log[1].cpu.A[0], block);
  const auto& placer = log[2].cpu;
  EXPECT_EQ(log[2].ret, kGbSentinel);  // entered by a jump: the caller's return address
  EXPECT_EQ(placer.A[0], block + 0x40);
  EXPECT_EQ(placer.A[1], a4 + 0x598);
  EXPECT_EQ(placer.D[1] & 0xFFFF, 7u);
  EXPECT_EQ(placer.D[2] & 0xFFFF, 5u);
  EXPECT_EQ(placer.D[3] & 0xFFFF, 128u);
  EXPECT_EQ(placer.D[4] & 0xFFFF, 64u);
  EXPECT_EQ(placer.D[5] & 0xFFFF, 0x2042u);
  EXPECT_EQ(placer.D[6], 9u);   // MOVEM.W back: sign-extended words
  EXPECT_EQ(placer.D[7], 11u);
}

}  // namespace
