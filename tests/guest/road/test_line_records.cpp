// The per-line table pass: one-line steps, fills (depth steps, the 16.16
// scale interpolation, a negative starting scale, a falling scale below the
// slope table), back-steps, points on one line, N = 0, player 2, the words
// below the list; the records written and those left alone, the registers at
// the return, the charges; and the translation against its listing.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>

#include "road_fixture.h"

namespace {

using namespace road_fixture;

struct Record {
  uint16_t bend, scale, depth;
};

// The pattern lines_memory leaves in a record word.
uint16_t pattern(uint32_t a) { return uint16_t(0xC000 + ((a >> 1) & 0xFFF)); }

struct Case {
  const char* what;
  Lines lines;
  std::map<uint32_t, Record> written;  // by view line; every other record keeps its pattern
  uint32_t cycles;                     // from the entry on
  uint16_t a1_line;                    // A1 at the return: the record of this line
  std::function<void()> extra;         // slope longs and words below the list
};

Lines list(uint16_t vh, std::vector<std::array<uint16_t, 2>> points, std::vector<uint16_t> scale,
           uint16_t below_line = 0) {
  Lines l;
  l.vh = vh;
  l.points = std::move(points);
  l.scale = std::move(scale);
  l.below_line = below_line;
  return l;
}

void run_case(const Case& c) {
  const Lines& l = c.lines;
  gb_reset();
  machine();
  lines_memory(l);
  if (c.extra) c.extra();
  ASSERT_EQ(gb_call(line_pass_entry(l.player), GB_TRANSLATED), 0) << c.what;
  EXPECT_EQ(gb_cycles(), c.cycles) << c.what;
  for (int player = 0; player < 2; player++)
    for (uint32_t line = 0; line < 256; line++) {
      if (player == 1 && line >= 253) continue;  // the words below the list
      const uint32_t a = record_at(player, line);
      const auto it = player == l.player ? c.written.find(line) : c.written.end();
      const Record want = it != c.written.end() ? it->second : Record{pattern(a), pattern(a + 2), pattern(a + 4)};
      EXPECT_EQ(r16(a), want.bend) << c.what << " player " << player + 1 << " line " << line;
      EXPECT_EQ(r16(a + 2), want.scale) << c.what << " player " << player + 1 << " line " << line;
      EXPECT_EQ(r16(a + 4), want.depth) << c.what << " player " << player + 1 << " line " << line;
    }
  // Registers at the return.
  EXPECT_EQ(g_cpu.A[1], record_at(l.player, c.a1_line)) << c.what;
  // After N iterations A4 and A0 stand one slot below index -1; N = 0 makes
  // its one iteration a slot lower.
  const uint32_t low = l.points.empty() ? 1 : 0;
  EXPECT_EQ(g_cpu.A[4], kList - 12 - 8 * low) << c.what;
  EXPECT_EQ(g_cpu.A[0], scale_table(l.two) - 2 - 2 * low) << c.what;
  EXPECT_EQ(g_cpu.A[2], slope_table()) << c.what;
  EXPECT_EQ(g_cpu.D[6], 0xFFFFFFFFu) << c.what;
  EXPECT_TRUE(g_cpu.D[7] & 0x8000) << c.what;
  if (!l.points.empty()) {
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, r16(scale_table(l.two) - 2)) << c.what;
    EXPECT_EQ(g_cpu.D[4] & 0xFFFF, r16(scale_table(l.two) - 2)) << c.what;
    EXPECT_EQ(g_cpu.D[1] & 0xFFFF, r16(kList - 6)) << c.what;
    EXPECT_EQ(g_cpu.D[5] & 0xFFFF, r16(kList - 6)) << c.what;
    EXPECT_EQ(g_cpu.D[2] & 0xFFFF, r16(kList - 8)) << c.what;
  }
  EXPECT_EQ(gb_differential(line_pass_entry(l.player),
                            [&] {
                              machine();
                              lines_memory(l);
                              if (c.extra) c.extra();
                            }),
            "")
      << c.what;
}

// The depth step of an n-line fill (row 1 of the slope table) and the scale
// increment of row q (scale difference >> 4) for n lines.
void depth_step(uint32_t n, uint16_t step) { slope_long(int32_t(16 + n), uint32_t(step) << 12 | 0xABC); }
void scale_step(int32_t q, uint32_t n, uint32_t v) { slope_long(16 * q + int32_t(n), v); }

constexpr uint32_t kEntry1 = 44, kEntry2 = 54, kSetUp = 158, kEqual = 84, kOne = 120, kBack = 140, kRts = 16;
constexpr uint32_t fill(uint32_t n) { return 226 + 62 * n; }

TEST(RoadLineRecords, CasesWriteTheirRecordsAndNothingElse) {
  setup_bench();
  const Case cases[] = {
      {"one-line steps: nearer bend, farther scale, far index x 256",
       list(200, {{0, 200}, {0x1234, 199}, {0x5678, 198}}, {0x0DDD, 0x0AAA, 0x0100, 0x0200, 0x0300}),
       {{198, {0x1234, 0x0300, 0x0200}}, {199, {0x0000, 0x0200, 0x0100}}},
       kEntry1 + kSetUp + 2 * kOne + kBack + kRts, 0, nullptr},
      {"a two-line fill with a step of 128",
       list(200, {{0, 200}, {0x1111, 198}}, {0, 0x0AAA, 0x0120, 0x0100}),
       {{198, {0x0000, 0x0100, 0x0080}}, {199, {0x0000, 0x0110, 0x0000}}},
       kEntry1 + kSetUp + fill(2) + kBack + kRts, 0,
       [] {
         depth_step(2, 128);
         scale_step(2, 2, 0x00108000);
       }},
      {"a negative farther scale starts the fraction at $FFFF",
       list(200, {{0, 200}, {0x1111, 198}}, {0, 0x0AAA, 0x0010, 0xFFF0}),
       {{198, {0x0000, 0xFFF0, 0x0080}}, {199, {0x0000, 0xFFF2, 0x0000}}},
       kEntry1 + kSetUp + fill(2) + kBack + kRts, 0,
       [] {
         depth_step(2, 128);
         scale_step(2, 2, 0x00010001);
       }},
      {"a positive farther scale starts it at 0",
       list(200, {{0, 200}, {0x1111, 198}}, {0, 0x0AAA, 0x0120, 0x0100}),
       {{198, {0x0000, 0x0100, 0x0080}}, {199, {0x0000, 0x0101, 0x0000}}},
       kEntry1 + kSetUp + fill(2) + kBack + kRts, 0,
       [] {
         depth_step(2, 128);
         scale_step(2, 2, 0x00010001);
       }},
      {"a falling scale reads row -1 below the slope table",
       list(200, {{0, 200}, {0x1111, 198}}, {0, 0x0AAA, 0x00F0, 0x0100}),
       {{198, {0x0000, 0x0100, 0x0080}}, {199, {0x0000, 0x00F8, 0x0000}}},
       kEntry1 + kSetUp + fill(2) + kBack + kRts, 0,
       [] {
         depth_step(2, 128);
         scale_step(-1, 2, 0xFFF80000);
       }},
      {"a back-step of 20 lines writes nothing",
       list(200, {{0, 200}}, {0, 0x0AAA, 0x0100}, 180), {}, kEntry1 + kSetUp + kBack + kRts, 180, nullptr},
      {"a back-step, then a fill from the nearer point's line",
       list(200, {{0, 200}, {0x1111, 190}, {0x2222, 198}}, {0, 0x0AAA, 0x0500, 0x0400, 0x0300}),
       {{190, {0, 0x0400, 0x0100 - 25}},
        {191, {0, 0x0401, 0x0100 - 50}},
        {192, {0, 0x0402, 0x0100 - 75}},
        {193, {0, 0x0403, 0x0100 - 100}},
        {194, {0, 0x0404, 0x0100 - 125}},
        {195, {0, 0x0405, 0x0100 - 150}},
        {196, {0, 0x0406, 0x0100 - 175}},
        {197, {0, 0x0407, 0x0100 - 200}},
        {198, {0, 0x0408, 0x0100 - 225}},
        {199, {0, 0x0409, 0x0100 - 250}}},
       kEntry1 + kSetUp + kBack + fill(10) + kBack + kRts, 0,
       [] {
         depth_step(10, 25);
         scale_step(16, 10, 0x00010000);
       }},
      {"points on one line: the scale of the last, the bend of the next",
       list(200, {{0, 200}, {0x0100, 198}, {0x0200, 197}, {0x0300, 197}}, {0, 0x0AAA, 0x0111, 0x0111, 0x0222, 0x0333}),
       {{197, {0x0100, 0x0222, 0x0200}}, {198, {0x0000, 0x0111, 0x0080}}, {199, {0x0000, 0x0111, 0x0000}}},
       kEntry1 + kSetUp + kEqual + kOne + fill(2) + kBack + kRts, 0,
       [] {
         depth_step(2, 128);
         scale_step(0, 2, 0);
       }},
      {"the sentinel and an equal word below the list",
       list(200, {{0, 200}, {0x1111, 199}}, {0, 0x0AAA, 0x0100, 0x0200}, 200),
       {{199, {0x0000, 0x0200, 0x0100}}}, kEntry1 + kSetUp + kOne + kEqual + kRts, 200, nullptr},
      {"a word below the list above the view height fills from the view height on",
       list(200, {{0, 200}}, {0, 0x0A00, 0x0100}, 203),
       {{200, {0x0B0B, 0x0100, 0xFFB0}}, {201, {0x0B0B, 0x0101, 0xFF60}}, {202, {0x0B0B, 0x0102, 0xFF10}}},
       kEntry1 + kSetUp + fill(3) + kRts, 203,
       [] {
         depth_step(3, 80);
         scale_step(0x90, 3, 0x00010000);  // rising from $0100 to $0A00: row $90
       }},
  };
  for (const Case& c : cases) run_case(c);
}

// N = 0: one iteration on the slots at indexes -1 and -2 below the list.
TEST(RoadLineRecords, NoEntriesMakeOneIterationBelowTheList) {
  setup_bench();
  Case c{"N = 0", list(200, {}, {0x0222, 0x0111}, 150), {{150, {0x4444, 0x0111, 0xFF00}}},
         kEntry1 + kSetUp + kOne + kRts, 151, [] {
           gb_ram16(kList - 16, 0x4444);
           gb_ram16(kList - 14, 151);
           gb_ram16(kList, 0x9999);  // the sentinel is not read
           gb_ram16(kList + 2, 7);
         }};
  run_case(c);
}

// Player 2 writes from $FF0C54 with its sentinel on line 96, reading the
// two-player scale table $100 higher.
TEST(RoadLineRecords, PlayerTwoWritesItsOwnRecords) {
  setup_bench();
  Lines l = list(96, {{0, 96}, {0x1111, 95}, {0x2222, 94}}, {0, 0x0AAA, 0x0100, 0x0200, 0x0300});
  l.player = 1;
  l.two = true;
  Case c{"player 2", l, {{94, {0x1111, 0x0300, 0x0200}}, {95, {0x0000, 0x0200, 0x0100}}},
         kEntry2 + kSetUp + 2 * kOne + kBack + kRts, 0, nullptr};
  run_case(c);
  gb_reset();
  machine();
  lines_memory(l);
  gb_rom16(scale_table(false) + 4, 0x7777);  // the one-player table is not read
  ASSERT_EQ(gb_call(0x008402, GB_TRANSLATED), 0);
  EXPECT_EQ(r16(record_at(1, 94) + 2), 0x0300);
}

// Lists as the line pass leaves them: lines falling from the sentinel with
// repeats and back-steps, fills whose depth steps keep n x step within 256.
TEST(RoadLineRecords, MatchesTheListing) {
  setup_bench();
  std::mt19937 rng(14102);
  for (int round = 0; round < 60; round++) {
    const bool p2 = round % 3 == 1;
    Lines l;
    l.vh = p2 || round % 5 == 0 ? 96 : 200;
    l.player = p2 ? 1 : 0;
    l.two = l.vh == 96;
    const uint32_t n = round % 7 == 0 ? rng() % 3 : 1 + rng() % 128;
    int line = l.vh;
    for (uint32_t k = 0; k < n; k++) {
      l.points.push_back({uint16_t(k ? rng() : 0), uint16_t(line)});
      const int r = int(rng() % 10);
      line = r < 2 ? line : r < 8 ? line - 1 - int(rng() % 4) : line + 1 + int(rng() % 3);
      line = std::clamp(line, 0, l.vh - 1);
    }
    for (uint32_t k = 0; k < n + 2; k++) l.scale.push_back(uint16_t(rng() % 0x400));
    l.below_bend = uint16_t(rng());
    l.below_line = uint16_t(rng() % (l.vh + 1));
    std::vector<uint32_t> slope(2 * 1600);
    for (auto& v : slope) v = rng();
    auto extra = [&] {
      for (int32_t i = -1600; i < 1600; i++) slope_long(i, slope[size_t(i + 1600)]);
      for (uint32_t k = 1; k < 256; k++) depth_step(k, uint16_t(1 + rng() % (256 / k)));
    };
    const std::string where = "round " + std::to_string(round) + " N " + std::to_string(n);
    const uint32_t seed = rng();
    EXPECT_EQ(gb_differential(line_pass_entry(l.player),
                              [&] {
                                rng.seed(seed);
                                machine(uint32_t(round));
                                lines_memory(l);
                                extra();
                              }),
              "")
        << where;
    if (HasFailure()) break;
  }
}

}  // namespace
