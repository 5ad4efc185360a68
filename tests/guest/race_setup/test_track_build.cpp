// The finishing steps (running sums and curve scale, last bend, start shift,
// wrap copy, style longs), the whole track build from a TrackRecord, the
// set-up words, and the two loops that never end on bad track data, which
// run on while the host keeps running frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "track_fixture.h"

namespace {

using namespace track_fixture;

// `count` segments whose curve steps are `bends` (the rest 0) and whose
// profile steps count up; A1 holds a marker for a track without bends.
constexpr uint32_t kA1Marker = 0x00ABCDEF;
void sums_machine(uint32_t count, const std::vector<std::pair<uint32_t, int8_t>>& bends) {
  machine();
  fill_segments(0x11);
  gb_ram16(gram::segment_count, uint16_t(count));
  for (uint32_t i = 0; i < count; i++) {
    gb_ram8(seg(i, TrackSegment::curve_step), 0);
    gb_ram8(seg(i, TrackSegment::profile_step), uint8_t(int8_t(i % 13) - 6));
  }
  for (auto [i, b] : bends) gb_ram8(seg(i, TrackSegment::curve_step), uint8_t(b));
  g_cpu.A[1] = kA1Marker;
}

// Bends summing to `total`, in steps of at most 128.
std::vector<std::pair<uint32_t, int8_t>> bends_for(int32_t total, uint32_t* count) {
  std::vector<std::pair<uint32_t, int8_t>> out;
  uint32_t i = 0;
  while (total != 0) {
    const int32_t b = total > 127 ? 127 : total < -128 ? -128 : total;
    out.push_back({i++, int8_t(b)});
    total -= b;
  }
  *count = i < 60 ? 60 : i;
  return out;
}

struct ScaleCase {
  const char* name;
  int32_t total;  // the sum of the curve steps (the routine takes its magnitude)
  uint16_t scale;
  uint32_t doublings;
};

const ScaleCase kScales[] = {
    {"none", 0, 256, 1},          {"minus_64", -64, 512, 0},     {"plus_300", 300, 436, 2},
    {"minus_8000", -0x8000, 256, 8}, {"minus_10000", -0x10000, 256, 1},
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class TrackSums : public ::testing::TestWithParam<ScaleCase> {
 protected:
  void SetUp() override { setup_bench(); }
};

TEST_P(TrackSums, RunningSumsCurveScaleAndCharge) {
  const ScaleCase& c = GetParam();
  uint32_t count = 0;
  const auto bends = bends_for(c.total, &count);
  sums_machine(count, bends);
  ASSERT_EQ(gb_call(0x0038C8, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::curve_scale), c.scale);
  uint16_t curve = 0, profile = 0;
  for (uint32_t i = 0; i < count; i++) {
    EXPECT_EQ(ram16(seg(i, TrackSegment::curve_sum)), curve) << i;
    EXPECT_EQ(ram16(seg(i, TrackSegment::profile_sum)), profile) << i;
    curve = uint16_t(curve + seg_s8(i, TrackSegment::curve_step));
    profile = uint16_t(profile + seg_s8(i, TrackSegment::profile_step));
  }
  const uint32_t with_bend = uint32_t(bends.size());
  EXPECT_EQ(gb_cycles(), 330 + 188 * count + 32 * c.doublings + 4 * with_bend + (c.total < 0 ? 6 : 0) +
                             ((uint32_t(c.total < 0 ? -c.total : c.total) & 0xFFFF) == 0 ? 8 : 0));
  EXPECT_EQ(ram32(gram::last_curve_segment_ptr), bends.empty() ? kA1Marker : seg(bends.back().first));
  EXPECT_EQ(gb_differential(0x0038C8, [&] { sums_machine(count, bends); }), "");
}

INSTANTIATE_TEST_SUITE_P(Totals, TrackSums, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& i) { return std::string(i.param.name); });

TEST(TrackFinish, LastBendOfSixtySegmentsWithBendsAtFiveAndSeventeen) {
  setup_bench();
  sums_machine(60, {{5, 3}, {17, 2}});
  ASSERT_EQ(gb_call(0x0038C8, GB_TRANSLATED), 0);
  EXPECT_EQ(ram32(gram::last_curve_segment_ptr), 0xFF6532u);
}

// Record i below 240 takes the height fields of record count - 3 + i; the
// copies after the last segment show the shifted records.
void shift_machine(uint16_t count, uint16_t rotation) {
  Track t;
  t.start_rotation = rotation;
  track_machine(t);
  fill_segments(0x3C);
  gb_ram16(gram::segment_count, count);
}

TEST(TrackFinish, StartShiftByThreeOnAHundredSegments) {
  setup_bench();
  shift_machine(100, 3);
  std::vector<std::vector<uint8_t>> before;
  for (uint32_t i = 0; i < 340; i++) before.push_back(record(i));
  ASSERT_EQ(gb_call(0x002E06, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 16038u + 2 * 21670u);
  auto height_of = [&](uint32_t from) {
    std::vector<uint8_t> r = before[from];
    return std::vector<uint8_t>{r[1], r[12], r[13]};
  };
  for (uint32_t i = 0; i < 100; i++) {
    const std::vector<uint8_t> now = record(i);
    const uint32_t from = i < 3 ? 97 + i : i - 3;
    EXPECT_EQ((std::vector<uint8_t>{now[1], now[12], now[13]}), height_of(from)) << i;
    EXPECT_EQ(now[0], before[i][0]) << i;  // the bend stays in place
    EXPECT_EQ(std::vector<uint8_t>(now.begin() + 2, now.begin() + 12),
              std::vector<uint8_t>(before[i].begin() + 2, before[i].begin() + 12))
        << i;
  }
  for (uint32_t k = 0; k < 240; k++) EXPECT_EQ(record(100 + k), record(k % 100)) << k;
  // A rotation above the count reads records below the table, a longer
  // track shifts only its first 240 records: guest RAM through the bus.
  for (auto [count, rotation] : {std::pair<uint16_t, uint16_t>{100, 3}, {100, 120}, {280, 7}})
    EXPECT_EQ(gb_differential(0x002E06, [&] { shift_machine(count, rotation); }), "") << count << " " << rotation;
}

TEST(TrackFinish, NoStartShiftChangesNothing) {
  setup_bench();
  shift_machine(100, 0);
  ASSERT_EQ(gb_call(0x002E06, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 54u);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  EXPECT_EQ(g_cpu.A[0], kTrack);
  EXPECT_EQ(gb_differential(0x002E06, [] { shift_machine(100, 0); }), "");
}

// The upward copy repeats a track shorter than 240 segments; a longer one
// gets records 0-239 as they are.
TEST(TrackFinish, WrapCopyRepeatsAShortTrack) {
  setup_bench();
  for (uint16_t count : {36, 100, 240, 260, 320}) {  // 320: the copy runs past the 544 record slots
    gb_reset();
    shift_machine(count, 0);
    std::vector<std::vector<uint8_t>> before;
    for (uint32_t i = 0; i < count; i++) before.push_back(record(i));
    ASSERT_EQ(gb_call(0x002DE6, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles(), 21670u);
    for (uint32_t i = 0; i < count + 240u; i++) EXPECT_EQ(record(i), before[i % count]) << count << " record " << i;
    EXPECT_EQ(g_cpu.A[1], 0xFF7322u);
    EXPECT_EQ(gb_differential(0x002DE6, [&] { shift_machine(count, 0); }), "") << count;
  }
}

TEST(TrackFinish, StyleLongsForEveryRecordSlot) {
  setup_bench();
  auto setup = [] {
    machine();
    fill_segments(0);
    for (uint32_t i = 0; i < kSegmentSlots; i++)
      gb_ram16(seg(i, TrackSegment::style_index), uint16_t(i % 7 == 0 ? i % 6 : 0));
  };
  setup();
  ASSERT_EQ(gb_call(0x00408A, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 33776u);
  for (uint32_t i = 0; i < kSegmentSlots; i++) {
    const uint32_t style = i % 7 == 0 ? i % 6 : 0;
    EXPECT_EQ(ram32(gram::segment_style_longs + 4 * i), 0x00C00000u + style * 0x10001u) << i;
  }
  EXPECT_EQ(g_cpu.A[4], 0xFF862Au);
  EXPECT_EQ(gb_differential(0x00408A, setup), "");
}

// ---------------------------------------------------------------- the whole build

constexpr uint32_t kWordTables[] = {0x0055C8, 0x0055FC, 0x005616};

void build_machine(const Track& t, uint16_t word_b) {
  track_machine(t);
  fill_segments(0x77);
  gb_rom16(kWordTables[0], 0x1357);
  gb_rom16(kWordTables[1], word_b);
  gb_rom16(kWordTables[2], 0x2000);
  gb_rom16(kWordTables[0] + 2, 0xDEAD);  // never read: the index is 0
}

Track build_track() {
  Track t;
  t.n = 60;
  t.stretch = 128;  // 120 segments
  t.ramp = 90;
  t.steep = 70;
  t.seed = 0x0BADF00D;
  t.start_rotation = 5;
  return t;
}

TEST(TrackBuild, BuildsTheSameTrackInEveryRaceWithItsWrapCopy) {
  setup_bench();
  const Track t = build_track();
  build_machine(t, 0xFFFF);
  ASSERT_EQ(gb_call(0x00893A, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::setup_word_a), 0x1357u);
  EXPECT_EQ(ram16(gram::setup_word_b), 0xFFFFu);
  EXPECT_EQ(ram16(gram::setup_word_c), 0x1FFFu);  // the word at $005616 minus 1
  EXPECT_EQ(ram16(gram::setup_word_d), 0x4002u);  // the shift is unsigned
  EXPECT_EQ(ram32(gram::setup_table_ptr), 0x5750u);
  const uint16_t count = ram16(gram::segment_count);
  ASSERT_EQ(count, 120u);
  for (uint32_t k = 0; k < 240; k++) EXPECT_EQ(record(count + k), record(k)) << k;
  EXPECT_EQ(ram16(seg(0, TrackSegment::curve_sum)), 0u);
  EXPECT_EQ(ram16(seg(5, TrackSegment::profile_sum)), 0u);  // record 0's sum, shifted by 5
  const std::vector<uint8_t> table = peek_bytes(kSegs, kSegmentSlots * 16);
  const uint16_t scale = ram16(gram::curve_scale);
  const uint32_t last = ram32(gram::last_curve_segment_ptr);
  // Another race on the same track, over a table full of the last one's data.
  fill_segments(0x99);
  ASSERT_EQ(gb_call(0x00893A, GB_TRANSLATED), 0);
  EXPECT_EQ(peek_bytes(kSegs, kSegmentSlots * 16), table);
  EXPECT_EQ(ram16(gram::curve_scale), scale);
  EXPECT_EQ(ram32(gram::last_curve_segment_ptr), last);
  EXPECT_EQ(g_cpu.A[3], gram::work_base);
  EXPECT_EQ(g_cpu.A[7], kSp);
}

TEST(TrackBuild, WholeBuildMatchesTheListingWithoutADispatchMiss) {
  setup_bench();
  for (uint16_t word_b : {0xFFFF, 0x0010}) {
    Track t = build_track();
    t.start_rotation = word_b == 0xFFFF ? 5 : 0;
    EXPECT_EQ(gb_differential(0x00893A, [&] { build_machine(t, word_b); }), "") << word_b;
    for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
      for (const DispatchEntry& e : kOwnDispatch) EXPECT_NE(g_miss_unique_addrs[i], e.address);
  }
}

// The table clear reaches every record slot and falls into the wrap copy.
TEST(TrackBuild, TableClearRunsTheGenerationStepsAndFallsIntoTheWrapCopy) {
  setup_bench();
  Track t = build_track();
  auto setup = [&] {
    track_machine(t);
    fill_segments(0x42);
    g_cpu.A[0] = 0;  // func_00373C's work is done by hand here
    gb_ram32(gram::segment_table_ptr, gram::segment_table);
    gb_ram16(gram::generation_start_index, 0);
    gb_ram16(gram::profile_ramp_param, t.ramp);
    gb_ram16(gram::profile_steep_param, t.steep);
  };
  setup();
  ASSERT_EQ(gb_call(0x002DB2, GB_TRANSLATED), 0);
  const uint16_t count = ram16(gram::segment_count);
  for (uint32_t i = count + 240; i < kSegmentSlots; i++) EXPECT_EQ(record(i), std::vector<uint8_t>(16, 0)) << i;
  for (uint32_t k = 0; k < 240; k++) EXPECT_EQ(record(count + k), record(k)) << k;
  EXPECT_EQ(gb_entry_count(0x002DE6), 1u);
  EXPECT_EQ(gb_differential(0x002DB2, setup), "");
}

// ---------------------------------------------------------------- endless loops

// Runs `routine` translated on the game fiber for a few frames: it never
// returns, yet every frame ends and the guest's cycles go on; the loop hands
// the rest of each frame back like a wait loop.
void expect_endless_but_yielding(uint32_t routine, const std::function<void()>& setup) {
  setup_bench();
  if (!s_game_fiber) glue_init(nullptr, 0);
  bool done = false;
  g_gb_entry = [&] {
    setup();
    gb_call(routine, GB_TRANSLATED);
    done = true;
    for (;;) glue_charge(1000);
  };
  glue_restart_game_fiber(0);
  uint32_t last = gb_cycles();
  for (int frame = 0; frame < 4; frame++) {
    machine_run_frame_ex(nullptr, nullptr, nullptr);
    EXPECT_FALSE(done) << frame;
    EXPECT_GT(gb_cycles(), last) << frame;
    last = gb_cycles();
  }
  // Outside a frame's slice (no budget) the loop still hands control back.
  for (int pass = 0; pass < 3; pass++) {
    fiber_switch(s_game_fiber);
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP)) << pass;
    EXPECT_FALSE(done) << pass;
    EXPECT_GT(gb_cycles(), last) << pass;
    last = gb_cycles();
  }
  g_gb_entry = nullptr;
  glue_restart_game_fiber(0);
}

TEST(TrackEndless, CurveScaleOfAQuotientOfZeroOrHalfARangeNeverEnds) {
  for (int32_t total : {1, 0x8001, -0x1FFFF}) {
    uint32_t count = 0;
    const auto bends = bends_for(total, &count);
    expect_endless_but_yielding(0x0038C8, [&] {
      sums_machine(count, bends);
      gb_ram16(gram::curve_scale, 0x5555);
    });
    EXPECT_EQ(ram16(gram::curve_scale), 0x5555u) << total;
  }
}

TEST(TrackEndless, ProfileWithBothParametersAt140NeverEnds) {
  expect_endless_but_yielding(0x002E4E, [] {
    machine();
    gb_ram16(gram::segment_count, 60);
    gb_ram32(gram::segment_table_ptr, gram::segment_table);
    gb_ram16(gram::generation_start_index, 0);
    gb_ram16(gram::profile_ramp_param, 140);
    gb_ram16(gram::profile_steep_param, 140);
  });
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 18u);  // nothing written after the flat start
}

// The profile never ends when every section is a ramp of step 6 (ramp
// parameter 134 or more, steep parameter 140 or more) that cannot fit from
// level 0: 12 records long (ramp parameter 140 or more) or turned upwards
// (steep parameter 200 or more). One step short of either bound, some ramp
// fits now and then and the step ends.
TEST(TrackEndless, ProfileNeverEndsExactlyWhenNoRampCanFit) {
  struct Case {
    uint8_t ramp, steep;
    bool endless;
  };
  const Case cases[] = {
      {134, 200, true},  {139, 200, true},  {134, 255, true},  {140, 140, true},  {255, 140, true},
      {133, 200, false}, {134, 199, false}, {140, 139, false}, {139, 140, false},
  };
  for (const Case& c : cases) {
    const uint16_t count = c.endless ? 60 : 30;
    const auto setup = [&] {
      machine();
      gb_ram16(gram::segment_count, count);
      gb_ram32(gram::segment_table_ptr, gram::segment_table);
      gb_ram16(gram::generation_start_index, 0);
      gb_ram16(gram::profile_ramp_param, c.ramp);
      gb_ram16(gram::profile_steep_param, c.steep);
      for (uint32_t i = 0; i < 4; i++) gb_ram32(gram::track_rng_state + 4 * i, 0x2468ACE1);
    };
    SCOPED_TRACE(std::to_string(c.ramp) + "/" + std::to_string(c.steep));
    if (c.endless) {
      expect_endless_but_yielding(0x002E4E, setup);
      EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 18u);
    } else {
      setup_bench();
      setup();
      ASSERT_EQ(gb_call(0x002E4E, GB_TRANSLATED), 0);
      EXPECT_GT(g_cpu.D[7] & 0xFFFF, count);
    }
  }
}

}  // namespace
