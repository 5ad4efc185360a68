// Actors before sharp curves, the start record and car-order offset, an actor
// kind's base offset, the actor runs and scattered actors, and the fill /
// remap / variant pass: each translation against its reference listing on the
// interpreter, and the worked values and edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "track_actors_fixture.h"

namespace {

using namespace track_actors_fixture;

// ---------------------------------------------------------------- sharp curves

TEST(TrackCurveActors, StretchOfFiveMarksTheRecordsBeforeIt) {
  setup_bench();
  track_fixture({});
  for (uint32_t i = 24; i <= 31; i++) gb_ram8(seg(i, 0), 5);
  ASSERT_EQ(gb_call(0x003010, GB_TRANSLATED), 0);
  const uint16_t pos = 0x8800 | 18;  // (62 + 2) >> 2 = 16, + 2
  for (uint32_t i = 0; i < 40; i++) {
    EXPECT_EQ(ram16(seg(i, 2)), (i >= 20 && i <= 27) ? pos : 0) << i;
    EXPECT_EQ(ram16(seg(i, 6)), (i >= 21 && i <= 24) ? pos : 0) << i;
  }
  EXPECT_EQ(g_cpu.D[7], 256u);
  EXPECT_EQ(g_cpu.A[0], 0xFF7422u);
}

TEST(TrackCurveActors, OnlyMagnitudesFourToEightPlace) {
  setup_bench();
  const struct {
    int8_t step;
    uint16_t marker;
  } cases[] = {{3, 0}, {-3, 0}, {9, 0}, {-9, 0}, {4, 0x8812}, {8, 0x8812}, {-4, 0x87EE}, {-8, 0x87EE}, {0, 0}};
  for (const auto& c : cases) {
    gb_reset();
    track_fixture({});
    gb_ram8(seg(100, 0), uint8_t(c.step));
    ASSERT_EQ(gb_call(0x003010, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(seg(96, 2)), c.marker) << int(c.step);
    EXPECT_EQ(ram16(seg(96, 6)), 0) << int(c.step);  // the preceding stretch of zeros is long
  }
}

TEST(TrackCurveActors, MatchesTheListing) {
  setup_bench();
  for (uint32_t salt : {1u, 2u, 3u}) {
    EXPECT_EQ(gb_differential(0x003010, [&] {
                track_fixture({});
                for (uint32_t i = 0; i < 260; i++) {
                  const uint32_t h = (i * 2654435761u + salt * 977u) >> 9;
                  gb_ram8(seg(i, 0), uint8_t(int8_t(int(h % 21) - 10)));
                }
              }),
              "")
        << salt;
  }
}

// ---------------------------------------------------------------- start record, car order, base offset

TEST(TrackStartRecord, MarksRecordZeroAndSetsTheCarOrderOffset) {
  setup_bench();
  const struct {
    uint16_t option;
    uint16_t base, step;
    uint16_t expected;
  } cases[] = {
      {0, 300, 0x0480, uint16_t(300 * 4096 / 192)},
      {1, 300, 0x0480, uint16_t((300 + 4) * 4096 / 192)},
      {2, 300, 0x0480, uint16_t((300 + 9) * 4096 / 192)},
      {2, 3000, 0x9000, uint16_t((3000 + ((2 * 0x9000) & 0xFFFF) / 256) * 4096 / 192)},
      {0, 3072, 0, uint16_t(3072u * 4096u)},  // quotient over 16 bits: DIVU leaves the product
  };
  for (const auto& c : cases) {
    gb_reset();
    track_fixture({});
    gb_rom16(kTrack + 84, c.base);
    gb_rom16(kTrack + 86, c.step);
    gb_ram16(gram::title_option, c.option);
    const uint32_t cycles0 = gb_cycles();
    ASSERT_EQ(gb_call(0x003496, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles() - cycles0, 132u + 358u) << c.base;
    EXPECT_EQ(ram16(gram::car_order_offset), c.expected) << c.base << " " << c.option;
    EXPECT_EQ(ram16(seg(0, 2)), 0x8A00);
    EXPECT_EQ(ram16(seg(0, 8)), 1);
    EXPECT_EQ(ram16(seg(1, 2)), 0);
    EXPECT_EQ(g_cpu.A[0], kTrack);
    EXPECT_EQ(gb_differential(0x003496, [&] {
                track_fixture({});
                gb_rom16(kTrack + 84, c.base);
                gb_rom16(kTrack + 86, c.step);
                gb_ram16(gram::title_option, c.option);
              }),
              "");
  }
}

TEST(TrackBaseOffset, SizeStepByEntryByte) {
  setup_bench();
  const struct {
    uint8_t byte;
    uint16_t step;
  } cases[] = {{0, 0}, {1, 1}, {16, 1}, {17, 2}, {32, 2}, {33, 3}, {255, 16}};
  for (const auto& c : cases) {
    gb_reset();
    track_fixture({});
    gb_rom16(kActorKinds + 4 * 0x12, uint16_t(c.byte << 8 | 0x77));
    g_cpu.D[0] = 0xABCD0092;
    const uint32_t a0 = g_cpu.A[0];
    const uint32_t cycles0 = gb_cycles();
    ASSERT_EQ(gb_call(0x00333A, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles() - cycles0, 166u);
    EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 16u + c.step) << int(c.byte);
    EXPECT_EQ(g_cpu.D[0], 0xABCD0000u | c.step) << int(c.byte);
    EXPECT_EQ(g_cpu.A[0], a0);
    EXPECT_EQ(gb_differential(0x00333A, [&] {
                track_fixture({});
                gb_rom16(kActorKinds + 4 * 0x12, uint16_t(c.byte << 8 | 0x77));
                g_cpu.D[0] = 0xABCD0092;
              }),
              "");
  }
}

// ---------------------------------------------------------------- actor runs

struct Words {
  std::vector<uint16_t> w;
  bool operator==(const Words&) const = default;
};
Words actor_words() {
  Words out;
  for (uint32_t i = 0; i < 544; i++)
    for (uint32_t f : {2u, 4u, 6u, 8u}) out.w.push_back(ram16(seg(i, f)));
  return out;
}

TEST(TrackActorRuns, MatchTheListing) {
  setup_bench();
  const Track cases[] = {
      {.density = 60, .spacing = 60, .seed = 0x12345678},
      {.density = 3, .spacing = 3, .seed = 0},
      {.density = 150, .spacing = 100, .seed = 0xDEADBEEF},
      {.density = 255, .spacing = 255, .seed = 0x0BADF00D},
      {.density = 120, .spacing = 40,
       .seed = 0x55AA55AA,
       .run_choices = {0x8B0C, 0x8C0D, 0x8D0E, 0x8E0F, 0x8F08, 0x8001, 0x8102, 0x8203}},
  };
  for (const Track& t : cases) {
    EXPECT_EQ(gb_differential(0x0030EA, [&] {
                track_fixture(t);
                gb_ram16(seg(0, 2), 0x8A00);
              }),
              "")
        << t.density << "/" << t.spacing;
  }
}

TEST(TrackActorRuns, ChancesUseSignedTruncatingDivision) {
  setup_bench();
  track_fixture({.density = 3, .spacing = 3});
  ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::actor_run_start_chance), 63);
  EXPECT_EQ(ram16(gram::actor_run_extend_chance), 222);  // -288 / 100 = -2
  EXPECT_EQ(ram16(gram::actor_run_widen_chance), 67);
  EXPECT_EQ(ram16(gram::actor_run_place_chance), 161);
  gb_reset();
  track_fixture({.density = 255, .spacing = 255});
  ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
  EXPECT_EQ(int16_t(ram16(gram::actor_run_start_chance)), -58);
  EXPECT_EQ(int16_t(ram16(gram::actor_run_extend_chance)), -20);
}

TEST(TrackActorRuns, TwoBuildsOfOneRecordAreEqual) {
  setup_bench();
  Words first;
  uint32_t draws = 0;
  for (int build = 0; build < 2; build++) {
    gb_reset();
    track_fixture({.density = 90, .spacing = 50, .seed = 0x0F1E2D3C});
    gb_ram16(seg(0, 2), 0x8A00);
    ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
    ASSERT_EQ(gb_call(0x003256, GB_TRANSLATED), 0);
    ASSERT_EQ(gb_call(0x0034C2, GB_TRANSLATED), 0);
    if (build == 0) {
      first = actor_words();
      draws = gb_entry_count(0x0036E2);
      EXPECT_GT(draws, 768u * 2);
    } else {
      EXPECT_EQ(actor_words(), first);
      EXPECT_EQ(gb_entry_count(0x0036E2), draws);
    }
  }
  EXPECT_EQ(ram16(seg(0, 2)) >> 8, 0x8A);  // the start record's marker stays
}

TEST(TrackActorRuns, DensityOneFiftyFillsAllThreeWordsOfEmptyRunRecords) {
  setup_bench();
  // No entry with the widen flag (bit 3), so every run ends at level 1.
  track_fixture({.density = 150,
                 .spacing = 0,
                 .seed = 0x31415926,
                 .run_choices = {0x9084, 0x9181, 0x0000, 0x9242, 0x9313, 0x9440, 0x0000, 0x9580}});
  gb_ram16(seg(0, 2), 0x8A00);
  ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
  int run_records = 0;
  for (uint32_t i = 1; i < 256; i++) {
    const uint16_t m = ram16(seg(i, 2)), a = ram16(seg(i, 4)), b = ram16(seg(i, 6));
    if (m == 0) {
      EXPECT_EQ(a, 0) << i;
      EXPECT_EQ(b, 0) << i;
      continue;
    }
    run_records++;
    EXPECT_EQ(a, m) << i;
    EXPECT_EQ(b, m) << i;
  }
  EXPECT_GT(run_records, 20);
  EXPECT_EQ(ram16(seg(0, 4)), 0);  // record 0 is skipped although it counts
}

TEST(TrackActorRuns, WidenFlagTurnsLevelOneIntoLevelTwo) {
  setup_bench();
  track_fixture({.density = 150,
                 .spacing = 0,
                 .seed = 0x31415926,
                 .run_choices = {0x9088, 0x918A, 0x0000, 0x924B, 0x9309, 0x9448, 0x0000, 0x9588}});
  ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
  int run_records = 0;
  for (uint32_t i = 0; i < 256; i++) {
    const uint16_t m = ram16(seg(i, 2));
    EXPECT_EQ(ram16(seg(i, 4)), 0) << i;
    EXPECT_EQ(ram16(seg(i, 6)), m) << i;
    run_records += m != 0;
  }
  EXPECT_GT(run_records, 20);
}

TEST(TrackActorRuns, SpacingOneThirtyFourStartsNoRun) {
  setup_bench();
  for (uint16_t spacing : {134, 200, 255}) {
    gb_reset();
    track_fixture({.density = 255, .spacing = spacing});
    ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
    for (uint32_t i = 0; i < 270; i++)
      for (uint32_t f : {2u, 4u, 6u}) ASSERT_EQ(ram16(seg(i, f)), 0) << spacing << " " << i;
    EXPECT_EQ(gb_entry_count(0x0036E2), 256u) << spacing;  // one start draw per record
  }
}

// Entry 0 of the run table, kind $90: offset 16 + the size step of its
// actor_kind_table byte, positive sign, side code 0.
uint16_t run_word_90() {
  const uint32_t byte = glue_peek16(kActorKinds + 4 * 0x10) >> 8;
  return uint16_t(0x9000 | (16 + ((byte + 15) >> 4)));
}

TEST(TrackActorRuns, RunFromRecordTwoFiftyEndsTheRoutineAfterThirteenRecords) {
  setup_bench();
  track_fixture({.density = 0, .spacing = 0});
  // Records 0..249: start byte $FF fails. Record 250: start 0; entry 0 with
  // byte 0; sign 0; four lengthenings; no halving; then every place draw 0.
  std::vector<uint32_t> script(250, 0xFF);
  for (uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0xFFu}) script.push_back(v);
  for (int i = 0; i < 13; i++) script.push_back(0);
  use_script(script, 0xFF);
  ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 263u);
  EXPECT_EQ(gb_entry_count(0x0036E2), 250u + 8u + 13u);
  const uint16_t w = run_word_90();
  for (uint32_t i = 248; i < 266; i++) EXPECT_EQ(ram16(seg(i, 2)), (i >= 250 && i <= 262) ? w : 0) << i;
}

TEST(TrackActorRuns, LevelOneDrawsAndDiscardsOneValuePerRecord) {
  setup_bench();
  track_fixture({.density = 0, .spacing = 0});
  // Record 0 starts a run of 5 at level 1 (two halvings); its records place
  // marker and actor_b with 0, discard one draw ($00), actor_a with 0.
  std::vector<uint32_t> script = {0, 0, 0, 0xFF, 0, 0};
  for (int i = 0; i < 5; i++)
    for (uint32_t v : {0u, 0u, 0x5Au, 0u}) script.push_back(v);
  use_script(script, 0xFF);
  ASSERT_EQ(gb_call(0x0030EA, GB_TRANSLATED), 0);
  const uint16_t w = run_word_90();
  for (uint32_t i = 0; i < 5; i++)
    for (uint32_t f : {2u, 4u, 6u}) EXPECT_EQ(ram16(seg(i, f)), w) << i << "+" << f;
  EXPECT_EQ(ram16(seg(5, 2)), 0);
  // 6 for the run's set-up, 4 per record, then one start draw for records 5..255.
  EXPECT_EQ(gb_entry_count(0x0036E2), 6u + 20u + 251u);
}

// ---------------------------------------------------------------- scattered actors

TEST(TrackScatter, MatchesTheListing) {
  setup_bench();
  const Track cases[] = {
      {.density = 60, .spacing = 60, .seed = 0x12345678},
      {.density = 137, .spacing = 255, .seed = 0x600DCAFE},
      {.density = 0, .spacing = 0, .seed = 7},
      {.setup_b = 1000, .density = 200, .spacing = 10, .seed = 0xFEEDFACE},  // base past the reach: wraps
  };
  for (const Track& t : cases) {
    EXPECT_EQ(gb_differential(0x003256, [&] { track_fixture(t); }), "") << t.density;
    EXPECT_EQ(gb_differential(0x003256, [&] {
                track_fixture(t);
                busy_segments(t.seed);
              }),
              "")
        << t.density;
  }
}

TEST(TrackScatter, OccupiedWordsDrawAsEmptyOnesAndKeepTheirWords) {
  setup_bench();
  const Track t{.density = 137, .spacing = 80, .seed = 0x2468ACE0};
  track_fixture(t);
  ASSERT_EQ(gb_call(0x003256, GB_TRANSLATED), 0);
  const uint32_t empty_draws = gb_entry_count(0x0036E2);
  const Words empty_result = actor_words();
  gb_reset();
  track_fixture(t);
  for (uint32_t i = 0; i < 256; i++)
    for (uint32_t f : {2u, 4u, 6u}) gb_ram16(seg(i, f), 0x0100);  // kind 0, offset 1: occupied
  ASSERT_EQ(gb_call(0x003256, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_entry_count(0x0036E2), empty_draws);
  for (uint32_t i = 0; i < 256; i++)
    for (uint32_t f : {2u, 4u, 6u}) ASSERT_EQ(ram16(seg(i, f)), 0x0100) << i;
  // Density 137: every word of the empty table got an actor.
  for (size_t k = 0; k < 256 * 4; k++)
    if (k % 4 != 3) {
      ASSERT_NE(empty_result.w[k], 0) << k;
    }
}

// ---------------------------------------------------------------- all-zero choice tables

// A choice table whose eight weights are all 0 (entry bits 2-7; bits 0-1 are
// the side code) rejects every draw, so the choice loop draws for ever. Run on the game fiber, the routine never
// returns, yet each frame ends with its vertical interrupt and the loop goes
// on drawing: every pass charges its instructions and the frame's budget hands
// control back to the host.
struct EndlessChoice {
  const char* name;
  uint32_t routine;
  Track track;
};

void PrintTo(const EndlessChoice& c, std::ostream* os) { *os << c.name; }

class TrackEndlessChoice : public ::testing::TestWithParam<EndlessChoice> {};

TEST_P(TrackEndlessChoice, DrawsForEverWhileFramesRun) {
  const EndlessChoice& c = GetParam();
  setup_bench();
  if (!s_game_fiber) glue_init(nullptr, 0);
  bool done = false;
  uint32_t vblanks = 0;
  g_gb_vblank = [&] { vblanks++; };
  m68k_write16(0xC00004, 0x8164);  // VDP control: display and vertical interrupt on
  g_gb_entry = [&] {
    track_fixture(c.track);
    gb_call(c.routine, GB_TRANSLATED);
    done = true;
    for (;;) glue_charge(1000);
  };
  glue_restart_game_fiber(0);
  uint32_t draws = 0, last_vblanks = 0, last_cycles = gb_cycles();
  for (int frame = 0; frame < 30; frame++) {
    machine_run_frame_ex(nullptr, nullptr, nullptr);
    EXPECT_FALSE(done) << frame;
    EXPECT_GT(vblanks, last_vblanks) << frame;
    EXPECT_GT(gb_entry_count(0x0036E2), draws + 100) << frame;
    EXPECT_GT(gb_cycles(), last_cycles) << frame;
    draws = gb_entry_count(0x0036E2);
    last_vblanks = vblanks;
    last_cycles = gb_cycles();
    if (HasFailure()) break;
  }
  g_gb_entry = nullptr;
  g_gb_vblank = nullptr;
  glue_restart_game_fiber(0);
  // No actor was placed: the draw never got past the table.
  for (uint32_t i = 0; i < 256; i++)
    for (uint32_t f : {2u, 4u, 6u}) ASSERT_EQ(ram16(seg(i, f)), 0) << i;
}

const std::vector<uint16_t> kZeroWeights = {0x9000, 0x9101, 0x9202, 0x9303, 0x0000, 0x9401, 0x9502, 0x9603};

INSTANTIATE_TEST_SUITE_P(
    ZeroWeights, TrackEndlessChoice,
    ::testing::Values(EndlessChoice{"runs", 0x0030EA, {.density = 60, .spacing = 0, .run_choices = kZeroWeights}},
                      EndlessChoice{"scatter", 0x003256, {.density = 137, .spacing = 80, .scatter_choices = kZeroWeights}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- fill, remaps, variants

TEST(TrackActorFill, MatchesTheListing) {
  setup_bench();
  const Track cases[] = {
      {.segments = 200, .seed = 0x12345678},
      {.segments = 240, .seed = 0xCAFEBABE, .two_players = 1},
      {.segments = 16, .seed = 3, .two_players = 1},
      {.segments = 100, .seed = 99, .remaps = {0x0000, 0x00B0, 0x8000}},
  };
  for (const Track& t : cases) {
    EXPECT_EQ(gb_differential(0x0034C2, [&] {
                track_fixture(t);
                busy_segments(t.seed);
              }),
              "")
        << t.segments;
  }
}

TEST(TrackActorFill, TwoPlayersWithoutAZeroKeyLeaveEveryActorAEmpty) {
  setup_bench();
  track_fixture({.segments = 120, .two_players = 1});
  busy_segments(5);
  ASSERT_EQ(gb_call(0x0034C2, GB_TRANSLATED), 0);
  for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(ram16(seg(i, 4)), 0) << i;
  // The fill reached every empty marker_actor and actor_b of the track.
  for (uint32_t i = 0; i < 120; i++)
    for (uint32_t f : {2u, 6u}) {
      const uint16_t w = ram16(seg(i, f));
      if (w != 0) {
        EXPECT_NE(w >> 8, 0) << i;
      }
    }
  // 1 + 2 draws per filled word at most; 3 variant draws per record always.
  EXPECT_GE(gb_entry_count(0x0036E2), 768u);
}

TEST(TrackActorFill, ZeroRemapKeyGivesEmptyWordsAKind) {
  setup_bench();
  track_fixture({.segments = 60, .remaps = {0x0000, 0x00C0, 0x8000}});
  // Fill kinds all 0, so every empty word stays empty; the drawn variants
  // are for kinds $90/$A0/$A2/$B2 only.
  rom_words(kFill, {0x0500, 0x0000, 0x0000});
  busy_segments(11);
  gb_ram16(seg(3, 4), 0x0033);  // kind 0 with an offset byte
  use_script({}, 1);            // every variant draw has bit 0 set: no swaps
  ASSERT_EQ(gb_call(0x0034C2, GB_TRANSLATED), 0);
  // Record 3's actor_a was cleared by the fill (kind 0), then remapped to $C0.
  EXPECT_EQ(ram16(seg(3, 4)), 0xC000);
  for (uint32_t i = 0; i < 10; i++)
    for (uint32_t f : {2u, 4u, 6u}) EXPECT_NE(ram8(seg(i, f)), 0) << i << "+" << f;
  for (uint32_t i = 44; i < 70; i++)
    for (uint32_t f : {2u, 4u, 6u}) EXPECT_NE(ram8(seg(i, f)), 0) << i << "+" << f;
}

TEST(TrackActorFill, FillKindZeroClearsTheWholeWord) {
  setup_bench();
  track_fixture({.segments = 20});
  rom_words(kFill, {0x0891, 0x0000, 0x0000});  // kinds $91, 0, 0, 0
  for (uint32_t i = 0; i < 30; i++)
    for (uint32_t f : {2u, 4u, 6u}) gb_ram16(seg(i, f), 0x0055);
  // Record 0: marker kind 0 drawn (R & 3 = 1); actor_a: kind $91 (R & 3 = 0),
  // offset draw 2 -> 16, sign draw odd -> -(8 + 16); actor_b: kind 0.
  use_script({1, 0, 2, 1, 3}, 0x103);
  ASSERT_EQ(gb_call(0x0034C2, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(seg(0, 2)), 0x0000);
  EXPECT_EQ(ram16(seg(0, 4)), uint16_t(0x9100 | uint8_t(-24)));
  EXPECT_EQ(ram16(seg(0, 6)), 0x0000);
  EXPECT_EQ(ram16(seg(19, 6)), 0x0000);
  EXPECT_EQ(ram16(seg(20, 6)), 0x0055);  // past segment_count
}

TEST(TrackActorFill, VariantPassReadsTheSlotMapByKind) {
  setup_bench();
  track_fixture({.segments = 40, .remaps = {0x8000}});
  for (uint32_t i = 0; i < 544; i++)
    for (uint32_t f : {2u, 4u, 6u}) gb_ram16(seg(i, f), 0xA207);
  gb_ram8(gram::slot_partner_table + 0xA2, 0x55);  // the byte at $FF8CFC + $A2 - 128
  use_script({}, 0);  // bit 0 clear: every byte takes its variant
  ASSERT_EQ(gb_call(0x0034C2, GB_TRANSLATED), 0);
  for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(ram16(seg(i, 2)), 0x5507) << i;
  EXPECT_EQ(ram16(seg(256, 2)), 0xA207);  // records 0..255 only (the remap stretch ends before)
  // 3 draws per record of the variant pass, none in the fill (no empty word).
  EXPECT_EQ(gb_entry_count(0x0036E2), 768u);
}

TEST(TrackActorFill, ReportsNoDispatchMissForItsAddresses) {
  setup_bench();
  g_miss_unique_count = 0;
  track_fixture({.density = 80, .spacing = 30, .two_players = 1});
  gb_ram16(seg(0, 2), 0x8A00);
  for (uint32_t a : {0x003010u, 0x003496u, 0x0030EAu, 0x003256u, 0x0034C2u, 0x003AFAu, 0x00396Cu})
    ASSERT_EQ(gb_call(a, GB_TRANSLATED), 0);
  static constexpr uint32_t kIssueAddresses[] = {0x003010, 0x0030EA, 0x003256, 0x00333A, 0x00342E, 0x003496,
                                                  0x0034C2, 0x003692, 0x0036BE, 0x00396C, 0x003AFA};
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
    for (uint32_t a : kIssueAddresses) EXPECT_NE(g_miss_unique_addrs[i], a);
}

}  // namespace
