// The optional line-table pass: the band rows of plane A (k = 31 x the race
// frame counter, the wrap at line k), the horizontal ramp of the shear step,
// the words left alone, the charges with register runs taken whole or one by
// one; and the translation against its listing.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "road_fixture.h"

namespace {

using namespace road_fixture;

constexpr uint32_t kScan = gram::scanline_table3;  // the ScanlineTable being built

// One case of the pass. Player 2 starts at ScanlineTable entry 110 and player 1 at entry 7, so a
// view of 96 or 200 lines stays inside the filled table.
struct Band {
  int player = 0;
  uint16_t vh = 200;
  uint16_t counter = 0;  // race_frame_counter
  uint8_t step_byte = 0; // TrackRecord +172: band_shear_step is it in the high byte
};

uint32_t first_entry(int player) { return player ? 110 : 7; }
// A line's buffer slot is four bytes wide and its index is one above the line's ScanlineTable
// entry: 8 against 7 for player 1, 111 against 110 for player 2.
uint32_t line_word(int player, uint32_t line) { return gram::view_line_buffers + 4 * ((player ? 111 : 8) + line); }
uint32_t scan_entry(int player, uint32_t line) { return kScan + 8 * (first_entry(player) + line); }

// The fill patterns show which words the pass wrote: ramp words stay within 398 of zero and band
// words between -237 and $180, so neither can equal $5555 or $6666.
void band_memory(const Band& b) {
  gb_ram16(gram::view_height, b.vh);
  gb_ram16(gram::race_frame_counter, b.counter);
  gb_ram16(gram::band_shear_step, uint16_t(b.step_byte << 8));
  gb_ram32(gram::scanline_table_ptr, kScan);
  for (uint32_t a = gram::view_line_buffers; a < gram::view_line_buffers + 0x400; a += 2) gb_ram16(a, 0x5555);
  for (uint32_t a = kScan; a < kScan + 0x6A0; a += 2) gb_ram16(a, 0x6666);
}

uint32_t entry(int player) { return player ? 0x0087FC : 0x0087EA; }

// Only the low byte of the product counts, so counters 256 apart give the same k: 31 x 257 = 7967,
// which is 31 modulo 256.
uint32_t band_k(uint16_t counter) { return (31u * counter) & 0xFF; }

// The charge from the entry on.
uint32_t band_cycles(const Band& b) {
  const uint32_t k = band_k(b.counter), n = b.vh;
  const uint32_t lines = k < n ? 72 * k + 80 + 58 * (n - k - 1) : 72 * n;
  return (b.player ? 40 : 50) + 148 + lines + 16;
}

void check_band(const Band& b, const std::string& where) {
  const uint32_t k = band_k(b.counter);
  const uint16_t d6 = uint16_t(first_entry(b.player));
  // Both ways of taking register runs must leave the same memory and the same cycle count.
  for (bool refuse : {false, true}) {
    gb_reset();
    machine();
    band_memory(b);
    if (refuse) gb_refuse_spans();
    ASSERT_EQ(gb_call(entry(b.player), GB_TRANSLATED), 0) << where;
    gb_allow_spans();
    EXPECT_EQ(gb_cycles(), band_cycles(b)) << where << " refuse " << refuse;
    EXPECT_EQ(g_cpu.D[6] & 0xFFFF, d6) << where;
    const int32_t step16 = int32_t(int16_t(uint16_t(b.step_byte << 8))) * 4;  // 16.16
    for (uint32_t i = 0; i < b.vh; i++) {
      const uint16_t ramp = uint16_t((int64_t(i) * step16) >> 16);
      EXPECT_EQ(r16(line_word(b.player, i)), ramp) << where << " line " << i;
      EXPECT_EQ(r16(line_word(b.player, i) + 2), 0x5555) << where << " line " << i;
      const uint16_t band = uint16_t((i < k ? 0x180 : 0x80) - d6 - k);
      EXPECT_EQ(r16(scan_entry(b.player, i)), band) << where << " line " << i;
      EXPECT_EQ(uint16_t(first_entry(b.player) + i + band), uint16_t(i < k ? 0x180 - k + i : 0x80 + i - k))
          << where << " line " << i;
      for (uint32_t w = 1; w < 4; w++) EXPECT_EQ(r16(scan_entry(b.player, i) + 2 * w), 0x6666) << where << " line " << i;
    }
    // Nothing before the view's first line or after its last.
    EXPECT_EQ(r16(scan_entry(b.player, 0) - 8), 0x6666) << where;
    EXPECT_EQ(r16(scan_entry(b.player, b.vh)), 0x6666) << where;
    EXPECT_EQ(r16(line_word(b.player, 0) - 4), 0x5555) << where;
    EXPECT_EQ(r16(line_word(b.player, b.vh)), 0x5555) << where;
  }
}

TEST(RoadBandPass, BandRowsAndRamp) {
  setup_bench();
  const struct {
    const char* what;
    Band band;
  } cases[] = {
      {"counter 0 wraps at line 0", {0, 200, 0, 0x10}},
      {"counter 1 gives k 31", {0, 200, 1, 0x10}},
      {"counter 257 gives k 31 too", {0, 200, 257, 0x10}},
      {"step byte $FF: 0 on line 0, $FFFF on lines 1-64", {0, 200, 5, 0xFF}},
      {"k 124 is not below a two-player view: no wrap", {0, 96, 4, 0x7F}},
      {"player 2, k 62", {1, 96, 2, 0x80}},
      {"player 2, k 124, no wrap", {1, 96, 4, 0x01}},
      {"player 1 in a two-player race, step 0", {0, 96, 3, 0x00}},
      {"k 255", {0, 200, 0xFFFF - 30, 0x33}},
  };
  for (const auto& c : cases) check_band(c.band, c.what);
  // The expectations above take k from band_k itself, so it is pinned to known values here.
  EXPECT_EQ(band_k(1), 31u);
  EXPECT_EQ(band_k(4), 124u);
}

TEST(RoadBandPass, MatchesTheListing) {
  setup_bench();
  std::mt19937 rng(14109);
  for (int round = 0; round < 30; round++) {
    Band b;
    b.player = round % 2;
    b.vh = b.player || round % 3 == 0 ? 96 : 200;
    b.counter = uint16_t(rng());
    b.step_byte = uint8_t(rng());
    // The case is drawn before the setup lambda, which therefore lays out the same state each time
    // it runs.
    EXPECT_EQ(gb_differential(entry(b.player),
                              [&] {
                                machine(uint32_t(round));
                                band_memory(b);
                              }),
              "")
        << "round " << round;
    if (HasFailure()) break;
  }
}

}  // namespace
