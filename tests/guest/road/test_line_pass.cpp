// The road line pass: walks that are not stopped for every n, the stop
// outcomes at their boundaries, the entries' stores, the flag bytes cleared
// by read-then-write, the bend rate left below the stack pointer, the cycle
// charges; and the translation against its listing on the interpreter.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "guestbench/gb_trace.h"
#include "road_fixture.h"

namespace {

using namespace road_fixture;

// Tables whose lines stay near the base words.
Walk random_walk(std::mt19937& rng, uint16_t vh, int n, int spread) {
  Walk w;
  w.vh = vh;
  w.pos = uint16_t(n << 12 | (rng() & 0x0FFF));
  for (int r = 0; r < 9; r++) {
    w.bend[size_t(r)] = int8_t(rng());
    w.slope[size_t(r)] = int8_t(int(rng() % 7) - 3);
  }
  for (size_t k = 0; k < 128; k++) {
    w.base[k] = uint16_t(vh / 4 + rng() % (vh / 2));
    w.scale[k] = uint16_t(int(rng() % (2 * spread + 1)) - spread);
  }
  return w;
}

// A walk that the model says is not stopped.
Walk unstopped_walk(std::mt19937& rng, uint16_t vh, int n) {
  for (;;) {
    Walk w = random_walk(rng, vh, n, 40);
    if (!walk_model(w).stopped) return w;
  }
}

// Lines given outright (scale words 0): line k = base word k.
Walk line_walk(uint16_t vh, int n, std::vector<uint16_t> lines) {
  Walk w;
  w.vh = vh;
  w.pos = uint16_t(n << 12 | 0x0ABC);
  for (int r = 0; r < 9; r++) {
    w.bend[size_t(r)] = int8_t(5 * r - 17);
    w.slope[size_t(r)] = int8_t(r - 4);
  }
  for (size_t k = 0; k < 128; k++) w.base[k] = k < lines.size() ? lines[k] : uint16_t(vh - 1 - k % vh);
  return w;
}

// Runs the walk translated (the shared routine called directly, or through
// an entry) and checks it against the model.
void check_walk(const Walk& w, const std::string& where, uint32_t entry = 0) {
  const WalkResult m = walk_model(w);
  gb_reset();
  machine();
  walk_memory(w);
  const uint32_t record = entry == 0x007FA8 ? gram::player2_record : gram::player1_record;
  if (entry) {
    walk_player(w, record);
  } else {
    walk_registers(w);
  }
  ASSERT_EQ(gb_call(entry ? entry : 0x007FC0, GB_TRANSLATED), 0) << where;
  EXPECT_EQ(gb_cycles(), m.cycles + (entry ? 98 : 0)) << where;
  EXPECT_EQ(g_cpu.D[0], m.count) << where;
  EXPECT_EQ(g_cpu.D[1] & 0xFFFF, m.top) << where;
  if (m.stopped && m.above) {
    EXPECT_EQ(g_cpu.D[1], 0u) << where;
  }
  EXPECT_EQ(g_cpu.A[1], kList) << where;
  const uint32_t steps = uint32_t(m.entries.size());
  EXPECT_EQ(g_cpu.A[2], m.stopped ? kList + 8 * (steps - 1) + 4 : kList + 8 * 128) << where;
  EXPECT_EQ(g_cpu.A[4], base_table(w.two) + 2 * m.words) << where;
  EXPECT_EQ(g_cpu.A[0], w.seg + 16 * m.records) << where;
  // The word below the walk's return address: the last bend rate.
  EXPECT_EQ(r16(kSp - (entry ? 8 : 4) - 2), m.last_rate) << where;
  if (entry) {
    EXPECT_EQ(r16(record + gram::pr_line_count), m.count) << where;
    EXPECT_EQ(r16(record + gram::pr_top_line), m.top) << where;
  }
  // Entry 0 is the sentinel whatever the walk wrote; the others as the model
  // says, the stopping one partly written over the earlier pattern.
  EXPECT_EQ(r16(kList), 0) << where;
  EXPECT_EQ(r16(kList + 2), w.vh) << where;
  EXPECT_EQ(r16(kList + 4), w.vh) << where;
  EXPECT_EQ(r16(kList + 6), 0) << where;
  for (uint32_t k = 1; k < 128; k++) {
    const uint32_t a = kList + 8 * k;
    const uint16_t old[4] = {uint16_t(0xE000 + 4 * k), uint16_t(0xE001 + 4 * k), uint16_t(0xE002 + 4 * k),
                             uint16_t(0xE003 + 4 * k)};
    const Entry e = k < steps ? m.entries[k] : Entry{old[0], old[1], old[2], old[3]};
    EXPECT_EQ(r16(a), e.offset) << where << " entry " << k;
    EXPECT_EQ(r16(a + 2), e.line) << where << " entry " << k;
    EXPECT_EQ(r16(a + 4), e.top == 0xFFFF && m.stopped && k == steps - 1 ? old[2] : e.top) << where << " entry " << k;
    EXPECT_EQ(r16(a + 6), e.rate == 0xFFFF && m.stopped && k == steps - 1 ? old[3] : e.rate) << where << " entry " << k;
  }
  EXPECT_EQ(r16(gram::road_range_low), 0x7FFF) << where;
  EXPECT_EQ(r16(gram::road_range_high), 0x8001) << where;
  EXPECT_EQ(glue_peek8(gram::road_object_flags), 0u) << where;
  EXPECT_EQ(glue_peek8(gram::pair_actor_flags), 0u) << where;
}

TEST(RoadLinePass, WalksNotStoppedRecord128EntriesWhateverN) {
  setup_bench();
  std::mt19937 rng(1401);
  for (int n : {0, 15, 7, 1, 14}) {
    const Walk w = unstopped_walk(rng, 200, n);
    const WalkResult m = walk_model(w);
    ASSERT_EQ(m.records, 9u);
    ASSERT_EQ(m.cycles, 27612 + 4 * m.lowered);
    check_walk(w, "n " + std::to_string(n));
    // The entry stores the count and the top line; 98 cycles of its own.
    check_walk(w, "player 1 entry, n " + std::to_string(n), 0x007F90);
    Walk two = unstopped_walk(rng, 96, n);
    two.two = true;
    check_walk(two, "player 2 entry, n " + std::to_string(n), 0x007FA8);
  }
}

// The same charges whether the budget would take register spans or not.
TEST(RoadLinePass, ChargesDoNotDependOnTheBudget) {
  setup_bench();
  std::mt19937 rng(7);
  const Walk w = unstopped_walk(rng, 200, 3);
  const WalkResult m = walk_model(w);
  for (bool refuse : {false, true}) {
    gb_reset();
    machine();
    walk_memory(w);
    walk_player(w, gram::player1_record);
    if (refuse) gb_refuse_spans();
    ASSERT_EQ(gb_call(0x007F90, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles(), m.cycles + 98) << refuse;
    gb_allow_spans();
  }
}

TEST(RoadLinePass, StopsAtTheirBoundaries) {
  setup_bench();
  struct Case {
    const char* what;
    uint16_t vh;
    int n;
    std::vector<uint16_t> lines;  // the first lines; the rest stay in view
    bool stopped, above;
    uint16_t count, top;
  } cases[] = {
      {"first line equal to the view height", 200, 4, {200}, true, false, 0, 200},
      {"first line $FFFF", 200, 4, {0xFFFF}, true, true, 1, 0},
      {"$80C7 is below the view", 200, 0, {150, 120, 130, 110, 140, 0x80C7}, true, false, 5, 110},
      {"$80C8 is above the view", 200, 0, {150, 120, 130, 110, 140, 0x80C8}, true, true, 6, 0},
      {"a line of 150 stops a two-player walk", 96, 9, {90, 80, 150}, true, false, 2, 80},
      {"a line of 150 is recorded in a one-player walk", 200, 9, {90, 80, 150}, false, false, 128, 72},
      {"a stop in phase 2", 200, 2, std::vector<uint16_t>(40, 100), true, true, 41, 0},
      {"a stop at the last step", 200, 0, std::vector<uint16_t>(128, 100), true, false, 127, 100},
  };
  cases[6].lines.push_back(0xFFF0);
  cases[7].lines.back() = 201;
  for (const Case& c : cases) {
    const Walk w = line_walk(c.vh, c.n, c.lines);
    const WalkResult m = walk_model(w);
    ASSERT_EQ(m.stopped, c.stopped) << c.what;
    ASSERT_EQ(m.above, c.above) << c.what;
    ASSERT_EQ(m.count, c.count) << c.what;
    ASSERT_EQ(m.top, c.top) << c.what;
    check_walk(w, c.what);
    check_walk(w, std::string(c.what) + " (entry)", 0x007F90);
  }
}

// Bend rate and offset wrap at 16 bits; gradient and height are 32-bit and
// only the height's low word enters the multiply.
TEST(RoadLinePass, WideValuesWrapAsTheGuestsWords) {
  setup_bench();
  std::mt19937 rng(99);
  for (int round = 0; round < 20; round++) {
    Walk w = random_walk(rng, 200, int(rng() % 16), 0x7FFF);
    for (auto& b : w.bend) b = int8_t(rng() & 1 ? 127 : -128);
    for (auto& s : w.slope) s = int8_t(rng());
    check_walk(w, "round " + std::to_string(round));
  }
}

// Both flag bytes are read before they are cleared; the walk reads nothing
// of the list.
TEST(RoadLinePass, FlagsAreReadThenClearedAndTheListIsOnlyWritten) {
  setup_bench();
  std::mt19937 rng(5);
  const Walk w = unstopped_walk(rng, 200, 5);
  for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
    gb_reset();
    machine();
    walk_memory(w);
    walk_registers(w);
    gb_trace_window(gram::road_line_list, gram::pair_actor_flags);
    gb_trace_start();
    ASSERT_EQ(gb_call(0x007FC0, mode), 0);
    gb_trace_stop();
    std::vector<GbTraceEntry> flags;
    for (const GbTraceEntry& e : gb_trace()) {
      if (e.address >= kList && e.address < kList + 0x400) {
        EXPECT_TRUE(e.write) << mode << std::hex << e.address;
      }
      if (e.address == gram::road_object_flags || e.address == gram::pair_actor_flags) flags.push_back(e);
    }
    ASSERT_EQ(flags.size(), 4u) << mode;
    EXPECT_FALSE(flags[0].write);
    EXPECT_EQ(flags[0].address, gram::road_object_flags);
    EXPECT_EQ(flags[0].value, 0x3Fu);
    EXPECT_TRUE(flags[1].write);
    EXPECT_FALSE(flags[2].write);
    EXPECT_EQ(flags[2].address, gram::pair_actor_flags);
    EXPECT_EQ(flags[2].value, 0x03u);
    EXPECT_TRUE(flags[3].write);
  }
}

TEST(RoadLinePass, MatchesTheListing) {
  setup_bench();
  std::mt19937 rng(14101);
  for (int round = 0; round < 40; round++) {
    const bool two = round % 3 == 2;
    Walk w = random_walk(rng, two ? 96 : 200, int(rng() % 16), round % 2 ? 40 : 400);
    w.two = two;
    const uint32_t routine = round % 4 == 0 ? 0x007F90 : round % 4 == 1 ? 0x007FA8 : 0x007FC0;
    const std::string where = "round " + std::to_string(round);
    EXPECT_EQ(gb_differential(routine,
                              [&] {
                                machine(uint32_t(round));
                                walk_memory(w);
                                walk_player(w, gram::player1_record);
                                walk_player(w, gram::player2_record);
                                walk_registers(w);
                              }),
              "")
        << where;
    if (HasFailure()) break;
  }
}

}  // namespace
