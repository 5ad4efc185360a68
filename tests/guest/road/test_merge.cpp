// The scanline-table merge: the one-player end entry, the two-player end
// entries, the copy into the second pair's back buffer (end markers included)
// and the delta runs with their 16-bit wrap and zero skip, the charges with
// register runs taken whole or one by one; and the translation against its
// listing.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "road_table_fixture.h"

namespace {

using namespace road_table_fixture;

struct Merge {
  bool two = true;
  uint16_t vh = 96;
  std::function<uint16_t(uint32_t)> delta = [](uint32_t) { return uint16_t(0); };  // delta word of entry e
};

uint16_t first_word(uint32_t b) { return uint16_t(0x1000 + 3 * b); }  // the first table's word at byte b
uint16_t second_word(uint32_t b) { return uint16_t(0xEE00 + b); }     // what the second holds before

void merge_memory(const Merge& m) {
  gb_ram16(gram::two_player_flag, m.two ? 0xFF00 : 0);
  gb_ram16(gram::view_height, m.vh);
  gb_ram32(gram::scanline_table_ptr, kScan);
  gb_ram32(gram::scanline_table2_ptr, kScan2);
  for (uint32_t b = 0; b < kTableBytes; b += 2) {
    gb_ram16(kScan + b, first_word(b));
    gb_ram16(kScan2 + b, second_word(b));
  }
  gb_ram16(kScan2 + kTableBytes, 0x4321);  // just past the second table
  for (uint32_t e = 0; e < 220; e++) gb_ram16(delta_word(e), m.delta(e));
}

int merge_run(const Merge& m, bool refuse = false) {
  gb_reset();
  machine();
  merge_memory(m);
  if (refuse) gb_refuse_spans();
  const int st = gb_call(0x006996, GB_TRANSLATED);
  gb_allow_spans();
  return st;
}

TEST(RoadMerge, OnePlayerSetsTheEntryAfterTheView) {
  setup_bench();
  for (uint16_t vh : {uint16_t(200), uint16_t(96)})
    for (bool refuse : {false, true}) {
      Merge m;
      m.two = false;
      m.vh = vh;
      m.delta = [](uint32_t e) { return uint16_t(e + 1); };
      ASSERT_EQ(merge_run(m, refuse), 0);
      EXPECT_EQ(gb_cycles(), 112u) << "vh " << vh;
      EXPECT_EQ(gb_insns(), 1u + 10) << "vh " << vh;  // the call, then the routine's
      const uint32_t changed = 8 * (7u + vh);
      for (uint32_t b = 0; b < kTableBytes; b += 2) {
        EXPECT_EQ(r16(kScan + b), b == changed ? uint16_t(103 - vh) : first_word(b)) << "vh " << vh << " byte " << b;
        EXPECT_EQ(r16(kScan2 + b), second_word(b)) << "vh " << vh << " byte " << b;
      }
      if (vh == 200) {
        EXPECT_EQ(r16(scan_entry(207)), 0xFF9Fu);
      }
    }
}

// Zero deltas: the second table is the first, byte for byte, with entries 102
// and 103 set before the copy.
TEST(RoadMerge, TwoPlayersCopyTheTable) {
  setup_bench();
  for (bool refuse : {false, true}) {
    Merge m;
    ASSERT_EQ(merge_run(m, refuse), 0);
    EXPECT_EQ(gb_cycles(), 13514u);
    // The call; test and branch, the ends, the copy, two runs of 96 words with their set-ups, the return.
    EXPECT_EQ(gb_insns(), 1u + 2 + 10 + 4 + 53 * 3 + 4 + 96 * 3 + 3 + 96 * 3 + 1);
    EXPECT_EQ(r16(scan_entry(102)), 8u);
    EXPECT_EQ(r16(scan_entry(103)), 7u);
    for (uint32_t b = 0; b < kTableBytes; b += 2) {
      const uint16_t want = b == 8 * 102 ? 8 : b == 8 * 103 ? 7 : first_word(b);
      EXPECT_EQ(r16(kScan + b), want) << "byte " << b;
      EXPECT_EQ(r16(kScan2 + b), want) << "byte " << b;
    }
    EXPECT_EQ(r16(kScan2 + kTableBytes), 0x4321u);
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
}

// Every delta word lands on data word 1 of its own entry of the copy.
TEST(RoadMerge, DeltasOnDataWordOne) {
  setup_bench();
  Merge m;
  // Player 1's words at entries 7-102, player 2's at 110-205, the words
  // between and around them too (never read).
  m.delta = [](uint32_t e) {
    if (e == 7) return uint16_t(0xFF70);
    if (e == 110) return uint16_t(0x0020);
    return uint16_t(e % 3 == 0 ? 0 : 0x0100 + e);
  };
  uint32_t nonzero = 0;
  for (uint32_t e = 7; e < 103; e++) nonzero += m.delta(e) != 0;
  for (uint32_t e = 110; e < 206; e++) nonzero += m.delta(e) != 0;
  gb_reset();
  machine();
  merge_memory(m);
  gb_ram16(scan_entry(7) + 2, 0x0010);
  gb_ram16(scan_entry(110) + 2, 0xFFF0);
  ASSERT_EQ(gb_call(0x006996, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 13514u + 12 * nonzero);
  EXPECT_EQ(r16(kScan2 + 8 * 7 + 2), 0xFF80u);
  EXPECT_EQ(r16(kScan2 + 8 * 110 + 2), 0x0010u);
  for (uint32_t e = 0; e < 210; e++) {
    const bool viewed = (e >= 7 && e < 103) || (e >= 110 && e < 206);
    const uint16_t w0 = e == 102 ? 8 : e == 103 ? 7 : first_word(8 * e);
    const uint16_t w1 = e == 7 ? 0x0010 : e == 110 ? 0xFFF0 : first_word(8 * e + 2);
    EXPECT_EQ(r16(kScan2 + 8 * e), w0) << "entry " << e;
    EXPECT_EQ(r16(kScan2 + 8 * e + 2), uint16_t(w1 + (viewed ? m.delta(e) : 0))) << "entry " << e;
    EXPECT_EQ(r16(kScan2 + 8 * e + 4), first_word(8 * e + 4)) << "entry " << e;
    EXPECT_EQ(r16(kScan + 8 * e + 2), w1) << "entry " << e;  // the first table's words 1 stay
  }
  for (uint32_t b = 210 * 8; b < kTableBytes; b += 2) EXPECT_EQ(r16(kScan2 + b), first_word(b));
}

TEST(RoadMerge, MatchesTheListing) {
  setup_bench();
  std::mt19937 rng(14110);
  for (int round = 0; round < 16; round++) {
    Merge m;
    m.two = round % 4 != 0;
    m.vh = m.two ? 96 : 200;
    const uint32_t salt = rng();
    m.delta = [salt](uint32_t e) { return (e * 7 + salt) % 5 == 0 ? uint16_t(0) : uint16_t((e * 0x9E3779B9u ^ salt) >> 9); };
    EXPECT_EQ(gb_differential(0x006996,
                              [&] {
                                machine(uint32_t(round));
                                merge_memory(m);
                              }),
              "")
        << "round " << round;
    if (HasFailure()) break;
  }
}

}  // namespace
