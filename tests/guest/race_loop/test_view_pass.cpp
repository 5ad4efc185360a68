// The per-player view passes: set-up words, the strip list copy, the merge
// order of the three key streams (ties car, strip, player), the per-line view
// steps gated by line_fill_key and walk_fill_key (read anew for every test),
// the steps after the merge, the own-car selection (slot cleared before every
// candidate, index 5 or more ends it, whole low word of D0 tested, candidate
// 3 falls to 4), the default phase and the two fixed entries; each case also
// against the reference listing on the interpreter, cycles compared. With
// segment_count 0 and a car behind the view the car preset never ends but
// yields every pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "view_fixture.h"

namespace {

using namespace view_fixture;

constexpr uint16_t kStrip = 0xA43C, kCar = 0xAFC2, kPlayer = 0xA544;
constexpr uint16_t kLine1 = 0xC2E2, kLine2 = 0xC380;

// The strip word at `key` of a view at a whole segment (fraction 0): the
// TrackSegment record bytes the strip list copy takes it from.
void strip(View& v, uint16_t key, uint16_t word) {
  ASSERT_EQ(v.pos & 0xFFFF, 0u);
  const uint32_t j = (0x78 - key) / 4;
  const uint32_t a = 0xFF044C - 2 * j - gram::view_strip_list;  // offset in the strip list
  ASSERT_NE(a % 8, 6u) << "key " << key << " reads an entry's zero word";
  const uint32_t r = (v.pos >> 16) % v.segments;
  const uint32_t record = r - 1 + a / 8;
  v.strips.push_back({gram::segment_table + 16 * record + 2 + a % 8, word});
}

// Items handed to the item steps, as (step, key).
std::vector<std::pair<uint16_t, uint16_t>> items() {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  for (const Entry& e : log_entries()) {
    if (e.id == kStrip || e.id == 0xA492) out.push_back({kStrip, e.w[0]});
    if (e.id == kPlayer || e.id == 0xA670) out.push_back({kPlayer, e.w[0]});
    if (e.id == kCar || e.id == 0xB008) out.push_back({kCar, e.w[0]});
  }
  return out;
}
// Keys of the items for which a per-line step ran: the largest of D0-D2 as
// the step found them (the chosen stream's key).
std::vector<uint16_t> keys_of(std::initializer_list<uint16_t> steps) {
  std::vector<uint16_t> out;
  for (const Entry& e : log_entries())
    if (std::find(steps.begin(), steps.end(), e.id) != steps.end())
      out.push_back(uint16_t(std::max({int16_t(e.w[0]), int16_t(e.w[1]), int16_t(e.w[2])})));
  return out;
}

// Three streams with ties at $70 (car, strip) and $50 (car, strip, player 2).
View golden(int player = 1) {
  View v;
  v.player = player;
  v.cars = {{0x00170000, 0x0101, 0x0011}, {0x00150000, 0x0102, 0x0012}, {0x00130000, 0x0103, 0x0013},
            {0x00080000, 0x0104, 0x0014}, {0x00120000, 0x0105, 0x0015}};
  strip(v, 0x70, 0x8101);
  strip(v, 0x50, 0x8202);
  strip(v, 0x20, 0x8303);
  (player == 1 ? v.track_pos1 : v.track_pos2) = 0x00100000;
  (player == 1 ? v.track_pos2 : v.track_pos1) = 0x00150000;
  return v;
}
const std::vector<std::pair<uint16_t, uint16_t>> kGoldenItems = {
    {kCar, 0x70}, {kStrip, 0x70}, {kCar, 0x50}, {kStrip, 0x50},
    {kPlayer, 0x50}, {kCar, 0x30}, {kStrip, 0x20}, {kPlayer, 0x00}};

TEST(ViewPass, MergesFarthestFirstWithTiesCarStripPlayer) {
  setup_bench();
  for (int player : {1, 2}) {
    SCOPED_TRACE(player);
    const View v = golden(player);
    ASSERT_EQ(run_pass(v), 0);
    EXPECT_EQ(items(), kGoldenItems);
    // The car behind the view ends the car stream: the fifth record is not read.
    EXPECT_EQ(r16(gram::view_car_select), 0x0014);
    EXPECT_EQ(r16(gram::view_car_dist), 0xFFFF);
    EXPECT_EQ(r16(gram::view_strip_dist), 0xFFFF);
    EXPECT_EQ(r16(gram::view_player_dist), 0xFFFF);
    EXPECT_TRUE(keys_of({kLine1, kLine2, 0xC2C2, 0xC366}).empty());  // both keys at $8000: no per-line step
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(differential(v), "");
  }
}

// The road-object pass sets the two keys; each per-line step runs for every
// item at or below its key (equal included), unless a step moves the key back.
TEST(ViewPass, PerLineStepsRunForKeysAtOrBelowTheirWords) {
  setup_bench();
  struct Case {
    uint16_t keys[2];
    uint16_t line_reset;
    std::vector<uint16_t> line1, line2;
  };
  const Case cases[] = {
      {{0x0050, 0x0030}, 0, {0x50, 0x50, 0x50, 0x30, 0x20, 0x00}, {0x30, 0x20, 0x00}},
      {{0x0050, 0x0030}, 1, {0x50}, {0x30, 0x20, 0x00}},
      {{0x004F, 0x8000}, 0, {0x30, 0x20, 0x00}, {}},
      {{0x7FFF, 0x0000}, 1, {0x70}, {0x00}},
      {{0xFFFF, 0xFFFF}, 0, {}, {}},
  };
  for (int player : {1, 2})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(player) + " " + std::to_string(c.keys[0]) + "/" + std::to_string(c.line_reset));
      View v = golden(player);
      v.road_flags = 4;  // the road-object pass builds the list: poke it in place
      for (auto& [address, word] : v.strips) {
        const uint32_t record = (address - gram::segment_table) / 16, byte = (address - gram::segment_table) % 16;
        address = gram::view_strip_list + 8 * (record - 15) + byte - 2;
      }
      v.keys[0] = c.keys[0];
      v.keys[1] = c.keys[1];
      v.line_reset = c.line_reset;
      ASSERT_EQ(run_pass(v), 0);
      EXPECT_EQ(items(), kGoldenItems);
      EXPECT_EQ(keys_of({player == 1 ? kLine1 : uint16_t(0xC2C2)}), c.line1);
      EXPECT_EQ(keys_of({player == 1 ? kLine2 : uint16_t(0xC366)}), c.line2);
      EXPECT_TRUE(keys_of({player == 1 ? uint16_t(0xC2C2) : kLine1, player == 1 ? uint16_t(0xC366) : kLine2}).empty());
      EXPECT_EQ(differential(v), "");
    }
}

TEST(ViewPass, RoadObjectPassGetsTheStripListRegisters) {
  setup_bench();
  View v = golden();
  v.road_flags = 4;
  ASSERT_EQ(run_pass(v), 0);
  const std::vector<Entry> log = log_entries();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0].id, 0x9612);
  EXPECT_EQ(log[0].w[0], 0x0458);                        // A0: the first byte above the list
  EXPECT_EQ(log[0].w[1], (0x6422 + 16 * 16 + 136) & 0xFFFF);  // A1: byte +8 of record r + 8
  EXPECT_EQ(log[0].w[3], 16 * 16);                       // D1: r x 16
}

TEST(ViewPass, CopiesTenRecordsIntoTheStripList) {
  setup_bench();
  View v;
  v.pos = 0x00050000;
  for (uint32_t r = 0; r < 20; r++)
    for (uint32_t b = 0; b < 16; b += 2) v.strips.push_back({gram::segment_table + 16 * r + b, uint16_t(r << 8 | b)});
  ASSERT_EQ(run_pass(v), 0);
  for (uint32_t i = 0; i < 10; i++) {
    const uint32_t e = gram::view_strip_list + 8 * i, r = 4 + i;
    EXPECT_EQ(r32(e), uint32_t(r << 8 | 2) << 16 | (r << 8 | 4)) << i;
    EXPECT_EQ(r16(e + 4), r << 8 | 6) << i;
    EXPECT_EQ(r16(e + 6), 0) << i;
  }
  EXPECT_EQ(differential(v), "");
}

TEST(ViewPass, AllStreamsExhaustedRunsNoItemButTheLaterSteps) {
  setup_bench();
  View v;
  v.cars = {{0x00000000, 0, 0}};  // behind the view: out of range
  v.mask = 0x0000;                // the deferred actor step asks for the actor sprite step
  v.drawn = 0xFF;
  v.tile_select = 0;
  ASSERT_EQ(run_pass(v), 0);
  EXPECT_TRUE(items().empty());
  EXPECT_EQ(log_ids({0xC3E2, 0xB7C0, 0x9AF2}), (std::vector<uint16_t>{0xC3E2, 0xB7C0, 0x9AF2}));
  EXPECT_EQ(r16(gram::sprite_list_index), 0x3E);
  EXPECT_EQ(differential(v), "");
  v.mask = 0x8000;  // negative: no actor sprite step
  ASSERT_EQ(run_pass(v), 0);
  EXPECT_EQ(log_ids({0xC3E2, 0xB7C0}), (std::vector<uint16_t>{0xC3E2}));
}

TEST(ViewPass, SetUpWords) {
  setup_bench();
  for (uint16_t height : {200, 96})
    for (int player : {1, 2}) {
      View v;
      v.player = player;
      v.view_height = height;
      v.pos = 0x0010C000;
      gb_reset();
      stand_ins();
      machine(v);
      gb_ram16(v.pr() + gram::pr_view_clear, 0x1234);
      gb_ram16(v.pr() + gram::pr_view_flags, 0x5555);
      gb_ram16(gram::mask_band_line, 7);
      gb_ram16(gram::mask_band_line_p1, 0x7777);
      ASSERT_EQ(gb_call(pass_address(v), GB_TRANSLATED), 0);
      EXPECT_EQ(r16(gram::actor_view_depth), height * 8);
      EXPECT_EQ(r16(gram::actor_clip_line), height);
      EXPECT_EQ(r16(gram::actor_clip_right), 0x0130);
      EXPECT_EQ(r16(gram::actor_clip_left), 0);
      EXPECT_EQ(r16(gram::view_sprite_y), player == 1 ? 0x88 : 0xEF);
      EXPECT_EQ(r16(v.pr() + gram::pr_view_clear), 0);
      EXPECT_EQ(r16(v.pr() + gram::pr_view_flags), 3);
      EXPECT_EQ(r32(gram::view_position_copy), 0x0010C000u);
      EXPECT_EQ(r16(gram::view_pass_word), 0xFFE0);
      EXPECT_EQ(r16(gram::mask_band_line), 0);
      EXPECT_EQ(r16(gram::mask_band_line_p1), player == 1 ? 0 : 0x7777);
      // Nine segments less the fraction: S = $84000 << 4.
      EXPECT_EQ(r16(gram::view_strip_frac), 0x0000);
      EXPECT_EQ(r32(gram::view_strip_window_end), 0xFF0458u - (0x84 - 0x7C) / 2 - 64);
    }
  // The effect flag keeps PlayerRecord +722.
  View v;
  v.effect_flag = 0xFF;
  gb_reset();
  stand_ins();
  machine(v);
  gb_ram16(kP1 + gram::pr_view_flags, 0x5555);
  ASSERT_EQ(gb_call(0x00977C, GB_TRANSLATED), 0);
  EXPECT_EQ(r16(kP1 + gram::pr_view_flags), 0x5555);
}

TEST(ViewPass, CarPresetWrapsTheFirstCarsSegment) {
  setup_bench();
  struct Case {
    uint32_t pos, car;
    uint32_t rel;
  };
  const Case cases[] = {
      {0x00100000, 0x00150000, 0x00050000},  // ahead: one count added, wrapped by the look-up
      {0x00100000, 0x00100000, 0x00000000},
      {0x00100000, 0x000E8000, 0x003E8000},  // behind: the count added until non-negative
      {0x003F0000, 0x00018000, 0x00028000},
      {0x00000000, 0xFF800000, 0x00000000},  // far behind: many additions
  };
  for (const Case& c : cases) {
    View v;
    v.pos = c.pos;
    v.cars = {{c.car, 0, 0}};
    gb_reset();
    stand_ins();
    machine(v);
    gb_ram16(gram::car_count, 0xFFFF);  // no car record is read: the preset stays
    ASSERT_EQ(gb_call(0x00977C, GB_TRANSLATED), 0);
    EXPECT_EQ(r32(gram::view_car_rel_pos), c.rel) << std::hex << c.car;
    EXPECT_EQ(r32(gram::view_car_prev_pos), c.car);
    EXPECT_EQ(differential(v), "");
  }
}

// ---------------------------------------------------------------- own-car sprite

struct OwnCase {
  const char* what;
  std::function<void(View&)> set;
  std::vector<uint16_t> builders;  // builders called, in order
  uint16_t index;                  // D0 the last builder saw
};

std::vector<uint16_t> builders_called(uint16_t* last_index = nullptr, uint16_t* last_d6 = nullptr) {
  std::vector<uint16_t> out;
  for (const Entry& e : log_entries())
    if (e.id == 0x9ED2 || e.id == 0x9C12 || e.id == 0x9CF0 || e.id == 0x9DEA || e.id == 0x9AF2) {
      out.push_back(e.id);
      if (last_index) *last_index = e.w[0];
      if (last_d6) *last_d6 = e.w[2];
      EXPECT_EQ(e.w[3], 0) << "slot word not cleared before builder " << std::hex << e.id;
    }
  return out;
}

TEST(ViewPass, OwnCarCandidatesInOrder) {
  setup_bench();
  const std::vector<OwnCase> cases = {
      {"none applies", [](View&) {}, {0x9AF2}, 3},
      {"1 builds", [](View& v) { v.own_a = 1; v.results[0] = 0x00FF; }, {0x9ED2}, 3},
      {"1 declines", [](View& v) { v.own_a = 1; }, {0x9ED2, 0x9AF2}, 3},
      {"1 high byte only", [](View& v) { v.own_a = 1; v.results[0] = 0x0100; }, {0x9ED2}, 3},
      {"1 index 5", [](View& v) { v.own_a = 1; v.builder_index = 5; }, {}, 0},
      {"1 index negative", [](View& v) { v.own_a = 1; v.builder_index = 0xFFFF; }, {}, 0},
      {"1 request word", [](View& v) { v.own_a = 1; v.builder_index = 7; v.request_word = 0x0100; }, {0x9ED2, 0x9AF2}, 2},
      {"2 declines", [](View& v) { v.own_b = 1; }, {0x9C12, 0x9AF2}, 3},
      {"2 builds", [](View& v) { v.own_b = 1; v.results[1] = 0xFF00; }, {0x9C12}, 3},
      {"2 shut out", [](View& v) { v.own_b = 1; v.request_word = 1; }, {0x9AF2}, 2},
      {"3 declines, 4 applies", [](View& v) { v.surge = 1; v.edge_bits = 1; }, {0x9CF0, 0x9DEA, 0x9AF2}, 3},
      {"3 declines, 4 not", [](View& v) { v.edge_band = 0x0001; }, {0x9CF0, 0x9AF2}, 3},
      {"3 by the high byte of +748 only", [](View& v) { v.edge_band = 0x0100; }, {0x9AF2}, 3},
      {"3 builds", [](View& v) { v.surge = 1; v.edge_bits = 1; v.results[2] = 1; }, {0x9CF0}, 3},
      {"4 declines", [](View& v) { v.edge_bits = 1; }, {0x9DEA, 0x9AF2}, 3},
      {"4 builds", [](View& v) { v.edge_bits = 1; v.results[3] = 0x00FF; }, {0x9DEA}, 3},
      {"3 and 4 shut out", [](View& v) { v.surge = 1; v.edge_bits = 1; v.request_word = 1; }, {0x9AF2}, 2},
      {"2 index 6", [](View& v) { v.own_b = 1; v.builder_index = 6; }, {}, 0},
      {"default index 5", [](View& v) { v.builder_index = 5; }, {}, 0},
      {"status", [](View& v) { v.status = 1; v.own_a = 1; }, {}, 0},
      {"hold", [](View& v) { v.hold = 0x8000; }, {}, 0},
      {"hold 2", [](View& v) { v.hold2 = 1; }, {}, 0},
  };
  for (int player : {1, 2})
    for (const OwnCase& c : cases) {
      SCOPED_TRACE(std::to_string(player) + ": " + c.what);
      View v;
      v.player = player;
      v.tile_select = player == 1 ? 0 : 1;
      v.builder_index = 3;
      c.set(v);
      const uint32_t slot = player == 1 ? gram::view_block_dma : gram::view_block_dma2;
      gb_reset();
      stand_ins();
      machine(v);
      gb_ram16(slot, 0x9999);
      ASSERT_EQ(gb_call(pass_address(v), GB_TRANSLATED), 0);
      uint16_t index = 0;
      EXPECT_EQ(builders_called(&index), c.builders);
      if (!c.builders.empty()) {
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(r16(slot), c.builders.back());  // the stand-in marks the slot
      } else if (v.status == 0 && v.hold == 0 && v.hold2 == 0) {
        EXPECT_EQ(r16(slot), 0);  // cleared by the candidate that ended the selection
      } else {
        EXPECT_EQ(r16(slot), 0x9999);
      }
      EXPECT_EQ(differential(v), "");
    }
}

TEST(ViewPass, OwnCarGateIsThePlayersWindow) {
  setup_bench();
  for (int player : {1, 2})
    for (uint16_t select : {0, 1, 2}) {
      View v;
      v.player = player;
      v.tile_select = select;
      ASSERT_EQ(run_pass(v), 0);
      const bool open = select == (player == 1 ? 0 : 1);
      EXPECT_EQ(builders_called().size(), open ? 1u : 0u) << player << " " << select;
    }
}

TEST(ViewPass, DefaultPhase) {
  setup_bench();
  struct Case {
    int player;
    uint16_t two_player, speed, source;
    uint16_t phase;
  };
  const Case cases[] = {
      {1, 0, 1, 0x3000, 3}, {1, 0, 1, 0x1000, 1}, {1, 0, 1, 0x4000, 0}, {1, 0, 0, 0x3000, 0},
      {1, 1, 1, 0x6000, 3}, {1, 1, 1, 0x2000, 1}, {1, 1, 1, 0x1000, 0}, {1, 1, 1, 0x8000, 0},
      {2, 0, 1, 0x6000, 3}, {2, 0, 1, 0x1000, 0}, {2, 1, 1, 0x4000, 2}, {2, 1, 0, 0x6000, 0},
  };
  for (const Case& c : cases) {
    View v;
    v.player = c.player;
    v.tile_select = c.player == 1 ? 0 : 1;
    v.two_player = c.two_player;
    v.speed = c.speed;
    v.phase_source = c.source;
    ASSERT_EQ(run_pass(v), 0);
    uint16_t d6 = 0xFFFF;
    EXPECT_EQ(builders_called(nullptr, &d6), std::vector<uint16_t>{0x9AF2});
    EXPECT_EQ(d6, c.phase) << c.player << " " << c.two_player << " " << std::hex << c.source;
    EXPECT_EQ(differential(v), "");
  }
}

// ---------------------------------------------------------------- fixed entries

TEST(ViewPass, FixedEntriesBelowTheIndexWithoutARoomCheck) {
  setup_bench();
  struct Case {
    int player;
    uint8_t drawn;
    uint16_t index;
  };
  const Case cases[] = {{1, 0, 0x40}, {1, 0xFF, 0x40}, {1, 1, 1}, {2, 0, 0x40}, {2, 0, 1}, {2, 0xFF, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.player) + " " + std::to_string(c.drawn) + " " + std::to_string(c.index));
    View v;
    v.player = c.player;
    v.drawn = c.drawn;
    v.list_index = c.index;
    ASSERT_EQ(run_pass(v), 0);
    const bool written = c.player == 2 || c.drawn != 0;
    EXPECT_EQ(r16(gram::sprite_list_index), uint16_t(written ? c.index - 2 : c.index));
    const uint16_t y = c.player == 1 ? 0x0068 : 0x00CF;
    const uint32_t top = gram::race_sprite_list + 8 * int32_t(int16_t(c.index));
    const std::vector<uint16_t> expected = {y, 0x0300, 0x0105, 0x0001, y, 0x0300, 0x0100, 0x0000};
    std::vector<uint16_t> got;
    for (uint32_t a = top - 16; a < top; a += 2) got.push_back(r16(a));
    if (written) {
      EXPECT_EQ(got, expected);
    } else {
      EXPECT_EQ(got, std::vector<uint16_t>(8, 0));
    }
    EXPECT_EQ(differential(v), "");
  }
}

// ---------------------------------------------------------------- endless preset

TEST(ViewPassEndless, CarBehindTheViewWithSegmentCountZeroYieldsEveryPass) {
  setup_bench();
  if (!s_game_fiber) glue_init(nullptr, 0);
  View v;
  v.segments = 0;
  v.cars = {{0x00080000, 0, 0}};  // behind: the high word stays negative
  bool done = false;
  g_gb_entry = [&] {
    machine(v);
    gb_call(0x00977C, GB_TRANSLATED);
    done = true;
    for (;;) glue_charge(1000);
  };
  glue_restart_game_fiber(0);
  uint32_t last = gb_cycles();
  for (int frame = 0; frame < 3; frame++) {
    machine_run_frame_ex(nullptr, nullptr, nullptr);
    EXPECT_FALSE(done) << frame;
    EXPECT_GT(gb_cycles(), last) << frame;
    last = gb_cycles();
  }
  for (int pass = 0; pass < 3; pass++) {
    fiber_switch(s_game_fiber);
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP)) << pass;
    EXPECT_FALSE(done) << pass;
    EXPECT_GT(gb_cycles(), last) << pass;
    last = gb_cycles();
  }
  g_gb_entry = nullptr;
  glue_restart_game_fiber(0);
  // A car ahead of the view gets its one addition and the pass ends.
  v.cars = {{0x00000000, 0, 0}};
  v.pos = 0x00000000;
  ASSERT_EQ(run_pass(v), 0);
  EXPECT_EQ(r32(gram::view_car_rel_pos) >> 16, 0u);
}

}  // namespace
