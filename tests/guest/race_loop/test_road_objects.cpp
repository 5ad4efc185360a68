// The road-object pass: the ten groups of the strip list (the first and last
// with k = 3 - quarter leading words blank, markers $FD00/$FC00 counted only
// in word +2 and not in blanked groups, every flag word ORed), the choice of
// the fill by that OR, the peak and trough scans over the road line tables
// (the second miss in a row ends them, the count one above the best line
// after a single miss, the counter's end, a negative counter reading on below
// line 0, no improving line taking the key from $FF040C) and the span walk
// (the earlier of equal values, a value equal to word +4 allowed, only the
// first 64 entries); each case also against the reference listing on the
// interpreter, cycles compared. The scroll table at $009716 is the listing
// cartridge's fixture.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "cart_guest_race_loop.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kSegment = 20;  // the record r the pass works around: records r - 1 .. r + 8
constexpr uint32_t kLines = gram::road_line_records;
constexpr uint32_t kRoadTable = 0xFFE000;
inline constexpr auto kTable = guest_merge_tables(kRaceLoopDispatch);

// The cartridge's fixture scroll table: word i is $11 * i, the last $7F00.
uint16_t scroll_word(int i) { return i == 15 ? 0x7F00 : uint16_t(0x11 * i); }

uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
uint32_t record(uint32_t i) { return gram::segment_table + 16 * i; }

struct Segment {
  uint16_t flags = 0, w2 = 0, w4 = 0, w6 = 0;
};

// One pass: ten segment records (index 0 = record r - 1 ... 9 = record r + 8),
// the quarter, the view height and top line, the road line values (a, b = 0,
// c) from line view_height - 33 down, the span entries and road table words.
struct Pass {
  std::array<Segment, 10> seg{};
  uint16_t quarter = 3, view_height = 200, top_line = 100;
  uint16_t line_default = 0x8000;          // a of every other line (misses a peak scan)
  std::vector<std::pair<int, uint16_t>> a;  // {line, a}
  std::vector<std::pair<int, uint16_t>> c;  // {line, c}
  std::vector<std::array<uint16_t, 3>> spans;  // {index, word +2, word +4}
  uint16_t span_limit = 0xFF9C;            // word +4 of every other entry (nothing qualifies)
  uint16_t road_word = 0x0640;             // every road-table word: h = 75
};

void setup(const Pass& p) {
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0x5A5A0000u + uint32_t(i) * 0x11111111u;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2700;
  for (uint32_t i = 0; i < 10; i++) {
    const uint32_t r = record(kSegment - 1 + i);
    gb_ram16(r, p.seg[i].flags);
    gb_ram16(r + 2, p.seg[i].w2);
    gb_ram16(r + 4, p.seg[i].w4);
    gb_ram16(r + 6, p.seg[i].w6);
  }
  // Lines from 12 below line 0 up to the view's bottom.
  for (int line = -12; line < p.view_height; line++) {
    gb_ram16(kLines + 6 * line, p.line_default);
    gb_ram16(kLines + 6 * line + 2, 0);
    gb_ram16(kLines + 6 * line + 4, 0x1000);
  }
  for (const auto& [line, a] : p.a) gb_ram16(kLines + 6 * line, a);
  for (const auto& [line, c] : p.c) gb_ram16(kLines + 6 * line + 4, c);
  for (uint32_t i = 0; i < 66; i++) {
    gb_ram16(gram::road_line_list + 8 * i + 2, 0);
    gb_ram16(gram::road_line_list + 8 * i + 4, p.span_limit);
    gb_ram16(kRoadTable + 2 * i, p.road_word);
  }
  for (const auto& s : p.spans) {
    gb_ram16(gram::road_line_list + 8 * s[0] + 2, s[1]);
    gb_ram16(gram::road_line_list + 8 * s[0] + 4, s[2]);
  }
  gb_ram32(gram::road_table_ptr, kRoadTable);
  gb_ram16(gram::view_height, p.view_height);
  gb_ram8(gram::road_object_flags, 0x04);
  gb_ram16(gram::line_fill_key, 0x8000);
  gb_ram16(gram::walk_fill_key, 0x8000);
  gb_ram16(gram::line_fill_count, 0x1111);
  gb_ram16(gram::line_fill_scroll, 0x2222);
  gb_ram16(gram::walk_fill_count, 0x3333);
  // The view pass's entry registers.
  g_cpu.A[0] = gram::view_strip_top;
  g_cpu.A[1] = record(kSegment + 8) + 8;
  g_cpu.A[4] = kLines;
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | uint32_t(p.quarter) << 14 | 0x1234;
  g_cpu.D[3] = 10;
  g_cpu.D[6] = 9;
  g_cpu.D[7] = (g_cpu.D[7] & 0xFFFF0000u) | p.top_line;
}

struct Result {
  uint8_t flags;
  uint16_t line_key, walk_key, count, scroll, walk_count;
};

// The pass against the listing, then translated for its results.
Result run(const Pass& p) {
  EXPECT_EQ(gb_differential(0x009612, [&] { setup(p); }), "");
  gb_reset();
  setup(p);
  EXPECT_EQ(gb_call(0x009612, GB_TRANSLATED), 0);
  return {uint8_t(glue_peek8(gram::road_object_flags)), r16(gram::line_fill_key), r16(gram::walk_fill_key),
          r16(gram::line_fill_count), r16(gram::line_fill_scroll), r16(gram::walk_fill_count)};
}

class RoadObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_setup_cart(kCart_guest_race_loop_path, kTable.data(), uint32_t(kTable.size())));
  }
};

// ---------------------------------------------------------------- the groups

// Group g (0 = nearest the list's top, record r + 8) in ascending addresses:
// words +2, +4, +6, 0; with k words blank in the first and last group, counted
// from the group's end.
TEST_F(RoadObjects, GroupsBlankTheLeadingWordsOfTheFirstAndLastByQuarter) {
  Pass p;
  for (uint16_t i = 0; i < 10; i++) p.seg[i] = {0, uint16_t(0x0100 + i), uint16_t(0x0200 + i), uint16_t(0x0300 + i)};
  for (uint16_t quarter = 0; quarter < 4; quarter++) {
    p.quarter = quarter;
    const int k = 3 - quarter;
    run(p);
    for (int g = 0; g < 10; g++) {
      const uint32_t base = gram::view_strip_top - 8 - 8 * uint32_t(g);
      const int i = 9 - g;  // the group's record
      uint16_t want[4] = {uint16_t(0x0100 + i), uint16_t(0x0200 + i), uint16_t(0x0300 + i), 0};
      if (g == 0 || g == 9)
        for (int w = 0; w < k; w++) want[2 - w] = 0;
      for (int w = 0; w < 4; w++)
        EXPECT_EQ(r16(base + 2 * uint32_t(w)), want[w]) << "quarter " << quarter << " group " << g << " word " << w;
    }
  }
}

// Markers: the flag bit and no fill when counted; not counted in word +4 or
// +6, nor in a blanked group's word +2; the blanked groups' flag words still
// enter the OR (here: the peak scan's bit 3).
TEST_F(RoadObjects, MarkersCountOnlyInWordTwoOfCopiedGroups) {
  struct Case {
    const char* what;
    uint16_t quarter;
    int rec;  // record index 0-9
    Segment s;
    uint8_t flags;
  };
  const Case cases[] = {
      {"first marker in +2", 3, 4, {0x0100, 0xFD00, 0, 0}, 0x05},
      {"second marker in +2", 3, 4, {0x0100, 0xFC00, 0, 0}, 0x06},
      {"first marker in +4", 3, 4, {0x0100, 0, 0xFD00, 0}, 0x0C},
      {"second marker in +6", 3, 4, {0x0100, 0, 0, 0xFC00}, 0x0C},
      {"marker in the blank last group", 0, 0, {0x0100, 0xFD00, 0, 0}, 0x0C},
      {"marker in the blank first group", 0, 9, {0x0100, 0xFC00, 0, 0}, 0x0C},
      {"marker in the last group, quarter 1", 1, 0, {0x0100, 0xFD00, 0, 0}, 0x05},
  };
  for (const Case& c : cases) {
    Pass p;
    p.quarter = c.quarter;
    p.seg[size_t(c.rec)] = c.s;
    const Result r = run(p);
    EXPECT_EQ(r.flags, c.flags) << c.what;
    if (c.flags & 0x03) {
      EXPECT_EQ(r.line_key, 0x8000) << c.what;
      EXPECT_EQ(r.walk_key, 0x8000) << c.what;
      EXPECT_EQ(r.count, 0x1111) << c.what;
    }
  }
}

// The OR of the ten flag words picks the fill.
TEST_F(RoadObjects, FlagWordOrChoosesTheFill) {
  struct Case {
    uint16_t first, second;  // flag words of records r - 1 and r + 3
    uint8_t flags;
  };
  const Case cases[] = {{0x8000, 0x0000, 0x14}, {0x0100, 0x0001, 0x0C}, {0x7F00, 0x8000, 0x14},
                        {0x0001, 0x0040, 0x24}, {0x0000, 0x0000, 0x04}};
  for (const Case& c : cases) {
    Pass p;
    p.quarter = 0;
    p.seg[0].flags = c.first;
    p.seg[4].flags = c.second;
    p.a = {{167, 5}};
    const Result r = run(p);
    EXPECT_EQ(r.flags, c.flags) << std::hex << c.first << " " << c.second;
    if (c.flags == 0x04) {
      EXPECT_EQ(r.line_key, 0x8000);
      EXPECT_EQ(r.walk_key, 0x8000);
      EXPECT_EQ(r.walk_count, 0x3333);
    }
  }
}

// ---------------------------------------------------------------- scans

TEST_F(RoadObjects, ScansEndAtTheSecondMissInARow) {
  struct Case {
    const char* what;
    uint16_t or_word, top_line, view_height;
    std::vector<std::pair<int, uint16_t>> a, c;
    uint16_t count, key, scroll;
  };
  const Case cases[] = {
      // Improve 167, 166, miss 165, improve 164, misses 163 and 162: best 164, count 165.
      {"peak, a single miss", 0x0100, 100, 200,
       {{167, 10}, {166, 20}, {165, 5}, {164, 30}, {163, 1}, {162, 0}}, {{164, 0xA5FF}, {166, 0x2000}},
       165, 0xA5, uint16_t(30 - 0xAA)},
      // Improve 167, misses 166 and 165: best 167, count 167; the table's last word.
      {"peak, two misses", 0x0100, 100, 200, {{167, 300}, {166, 299}, {165, 100}, {164, 400}}, {{167, 0xF000}},
       167, 0xF0, uint16_t(300 - 0x7F00)},
      // Trough: 50, 40, then 60 and 60: best 166.
      {"trough", 0x8000, 100, 200, {{167, 50}, {166, 40}, {165, 60}, {164, 60}, {163, 0}}, {{166, 0x3310}},
       166, 0x33, uint16_t(40 + 0x33)},
      // An equal value improves a trough too.
      {"trough, equal values", 0xC000, 100, 200, {{167, 50}, {166, 50}, {165, 51}, {164, 51}}, {{166, 0x1200}},
       166, 0x12, uint16_t(50 + 0x11)},
      // Counter 2 from top line 165: lines 167, 166, 165 improve, the scan ends.
      {"peak, the counter runs out", 0x0100, 165, 200, {{167, 1}, {166, 2}, {165, 3}, {164, 4}, {163, 5}},
       {{165, 0x2200}}, 165, 0x22, uint16_t(3 - 0x22)},
      // Top line below the start: the first miss ends the scan.
      {"peak, negative counter", 0x0100, 170, 200, {{167, 7}, {166, 6}, {165, 9}}, {{167, 0x4400}},
       167, 0x44, uint16_t(7 - 0x44)},
      // Negative counter with improving lines down through line 0 and one below it.
      {"peak, on below line 0", 0x0100, 60, 40,
       {{7, 1}, {6, 2}, {5, 3}, {4, 4}, {3, 5}, {2, 6}, {1, 7}, {0, 8}, {-1, 9}, {-2, 0}}, {{-1, 0x5500}},
       0xFFFF, 0x55, uint16_t(9 - 0x55)},
  };
  for (const Case& c : cases) {
    Pass p;
    p.seg[3].flags = c.or_word;
    p.top_line = c.top_line;
    p.view_height = c.view_height;
    p.line_default = c.or_word & 0x8000 ? 0x7FFF : 0x8000;
    p.a = c.a;
    p.c = c.c;
    const Result r = run(p);
    EXPECT_EQ(r.flags, c.or_word & 0x8000 ? 0x14 : 0x0C) << c.what;
    EXPECT_EQ(r.count, c.count) << c.what;
    EXPECT_EQ(r.line_key, c.key) << c.what;
    EXPECT_EQ(r.scroll, c.scroll) << c.what;
    EXPECT_EQ(r.walk_key, 0x8000) << c.what;
  }
}

// No improving line (the peak scan's lines all $8000): the key and table index
// from the word at $FF040C (the last group's word +6), the count view_height - 32.
TEST_F(RoadObjects, PeakWithoutAnImprovingLineReadsTheListWord) {
  Pass p;
  p.seg[2].flags = 0x0200;
  p.seg[0].w6 = 0x3C77;
  const Result r = run(p);
  EXPECT_EQ(r.flags, 0x0C);
  EXPECT_EQ(r.count, 168);
  EXPECT_EQ(r.line_key, 0x3C);
  EXPECT_EQ(r.scroll, uint16_t(0x8001 - scroll_word(3)));
}

// ---------------------------------------------------------------- span walk

TEST_F(RoadObjects, SpanWalkKeepsTheEarliestLargestValueWithinItsLimit) {
  struct Case {
    const char* what;
    std::vector<std::array<uint16_t, 3>> spans;  // {index, value (before h is added), word +4}
    uint16_t key, count;
  };
  const Case cases[] = {
      {"equal values", {{5, 50, 100}, {9, 50, 100}, {3, 20, 100}}, 5, 50},
      {"a value equal to its limit", {{5, 50, 100}, {12, 80, 80}, {20, 90, 89}}, 12, 80},
      {"one above its limit", {{20, 90, 89}}, 0x8001, 0x8001},
      {"only the first 64 entries", {{63, 10, 10}, {64, 500, 600}}, 63, 10},
      {"nothing qualifies", {}, 0x8001, 0x8001},
  };
  for (const Case& c : cases) {
    Pass p;
    p.seg[7].flags = 0x0010;
    for (const auto& s : c.spans) p.spans.push_back({s[0], uint16_t(s[1] + 75), uint16_t(s[2])});
    const Result r = run(p);
    EXPECT_EQ(r.flags, 0x24) << c.what;
    EXPECT_EQ(r.walk_key, c.key) << c.what;
    EXPECT_EQ(r.walk_count, c.count) << c.what;
    EXPECT_EQ(r.line_key, 0x8000) << c.what;
    EXPECT_EQ(r.count, 0x1111) << c.what;
  }
}

// h = w >> 5 plus half of it, logical shifts: the largest road word.
TEST_F(RoadObjects, SpanWalkSubtractsOneAndAHalfTimesTheRoadWordOverThirtyTwo) {
  Pass p;
  p.seg[7].flags = 0x0001;
  p.road_word = 0xFFFF;  // >> 5 = 2047, h = 3070
  p.spans = {{4, uint16_t(3070 + 33), 40}};
  const Result r = run(p);
  EXPECT_EQ(r.walk_key, 4);
  EXPECT_EQ(r.walk_count, 33);
}

}  // namespace
