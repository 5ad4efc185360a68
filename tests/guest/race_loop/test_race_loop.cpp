// Race mode loop: the race main, the frame loop and frame wait, the frame
// body, the race palette work and the per-frame player snapshot, each
// against its reference listing on the interpreter, then whole races run
// frame by frame on the game coroutine with recorded callees.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "guest/race_loop/race_loop_fixture.h"
#include "guestbench/boot_bench.h"
#include "runtime/dispatch.h"

using namespace race_loop_fixture;

namespace {

using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;

// Deterministic bytes over a RAM range.
void fill(uint32_t from, uint32_t to, uint32_t seed) {
  // The generator is local and starts from the seed at each call, so a set-up that runs more than
  // once gives the same bytes.
  std::mt19937 rng(seed);
  for (uint32_t a = from; a < to; ++a) gb_ram8(a, uint8_t(rng()));
}

// Registers with distinct values, A3 and A7 as in guest code.
void registers(uint32_t seed) {
  std::mt19937 rng(seed);
  for (int i = 0; i < 8; ++i) g_cpu.D[i] = rng();
  // Addresses are cut to the 24 bits of the 68000's address bus.
  for (int i = 0; i < 7; ++i) g_cpu.A[i] = rng() & 0xFFFFFF;
  // Set after the loop, which has just put a random value in A3.
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[7] = kSp;
  // Supervisor mode with interrupt mask 7, so a vertical interrupt, which is level 6, cannot cut
  // into the routine under test.
  g_cpu.SR = 0x2700;
}

// The players, the car table and the tables the frame body reads, random.
void race_state(uint32_t seed) {
  // Each car table is filled for 20 entries, and each range gets its own seed, so a copy from the
  // wrong table is unlikely to match.
  fill(gram::car_view_table, gram::car_view_table + 8 * 20, seed);
  fill(gram::car_table, gram::car_table + 12 * 20, seed + 1);
  fill(gram::car_snapshot_table, gram::car_snapshot_table + 6 * 20, seed + 2);
  fill(kP1, gram::player_records_end, seed + 3);
  // 128 bytes are 64 colours of one word each, in the buffer and in the race palettes alike.
  fill(gram::palette_buffer, gram::palette_buffer + 128, seed + 4);
  fill(gram::race_palettes, gram::race_palettes + 128, seed + 5);
  fill(0xFF2300, 0xFF2460, seed + 6);
  fill(0xFF1830, 0xFF1850, seed + 7);
}

// Fixture for routines called one at a time, without the game coroutine and the frames that
// run_race plays. registers() masks the interrupts, so where a routine would wait for one, the
// test answers the wait through g_gb_hook.
class RaceLoopListing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_load_cart(kCart_guest_race_loop_path));
    use_table();
    g_gb_hook = nullptr;
  }
  // The hook is global and may refer to locals of the test that set it, so it has to go before the
  // next test.
  void TearDown() override { g_gb_hook = nullptr; }
};

TEST_F(RaceLoopListing, SnapshotCopiesSevenFieldsPerPlayerAndEveryCar) {
  // car_count is the index of the last car, so 0 still copies one car and 18 copies 19.
  for (uint16_t cars : {0, 5, 18}) {
    SCOPED_TRACE(cars);
    const std::string d = gb_differential(0x00E170, [&] {
      registers(cars);
      race_state(100 + cars);
      gb_ram16(gram::car_count, cars);
    });
    EXPECT_EQ(d, "");
  }
  // The worked layout: +0 -> +70, +164 -> +74, +8 -> +78, +12 -> +82, +32 -> +88, +20 -> +84, +22 -> +86.
  gb_reset();
  registers(1);
  race_state(7);
  gb_ram16(gram::car_count, 18);
  // The sources are read before the call. The comparison above shows that both sides agree; these
  // values show which field goes where.
  const uint32_t p2_pos = ram32(kP2 + 0), p1_164 = ram32(kP1 + 164), p1_32 = ram16(kP1 + 32);
  const uint32_t car18 = ram32(gram::car_table + 12 * 18), lat18 = ram16(gram::car_table + 12 * 18 + 4);
  // Entry 19 is the first one past the 19 that car_count 18 asks for.
  const uint16_t after = ram16(gram::car_snapshot_table + 6 * 19);
  ASSERT_EQ(gb_call(0x00E170, GB_TRANSLATED), 0);
  EXPECT_EQ(ram32(kP2 + 70), p2_pos);
  EXPECT_EQ(ram32(kP1 + 74), p1_164);
  EXPECT_EQ(ram16(kP1 + 88), p1_32);
  EXPECT_EQ(ram32(gram::car_snapshot_table + 6 * 18), car18);
  EXPECT_EQ(ram16(gram::car_snapshot_table + 6 * 18 + 4), lat18);
  EXPECT_EQ(ram16(gram::car_snapshot_table + 6 * 19), after) << "car_count + 1 entries only";
  // The car loop counts D7.w down through 0 to -1, as DBF leaves it.
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
}

TEST_F(RaceLoopListing, FrameBodyInEveryBranch) {
  uint32_t seed = 1;
  // The four flags give sixteen machines, each with its own seed.
  for (uint16_t two : {0, 1})
    for (uint8_t lines : {0x00, 0xFF})
      for (uint8_t flash : {0x00, 0xFF})
        for (uint16_t pause : {0, 2}) {
          SCOPED_TRACE(testing::Message() << two << " " << int(lines) << " " << int(flash) << " " << pause);
          const std::string d = gb_differential(0x0067B6, [&] {
            stand_ins();
            registers(seed);
            race_state(seed * 10);
            gb_ram16(gram::two_player_flag, two);
            gb_ram8(gram::track_effect_flag, lines);
            gb_ram8(gram::flash_enable, flash);
            gb_ram16(gram::pause_flag, pause);
            // 18 with one player and 17 with two, the values the starting grid leaves.
            gb_ram16(gram::car_count, uint16_t(17 + (two ^ 1)));
          });
          EXPECT_EQ(d, "");
          ++seed;
        }
}

TEST_F(RaceLoopListing, PaletteWorkInEveryModeAndStep) {
  uint32_t seed = 1;
  for (uint16_t mode : {0, 1, 2, 3})
    for (uint16_t step : {0, 1, 6, 40})
      for (bool same : {false, true}) {
        SCOPED_TRACE(testing::Message() << mode << " " << step << " " << same);
        const std::string d = gb_differential(0x00665A, [&] {
          stand_ins();
          registers(seed);
          race_state(seed * 3);
          // With equal palettes the palette step has no colour to move, which is the case that
          // ends a fade; random palettes take the other way.
          if (same)
            for (uint32_t i = 0; i < 128; i += 2) gb_ram16(gram::race_palettes + i, ram16(gram::palette_buffer + i));
          gb_ram16(gram::race_fade_mode, mode);
          gb_ram16(gram::race_fade_step, step);
          // 1 marks a running fade. When it ends the routine leaves 0 here, or 0xFFFF in mode 2.
          gb_ram16(gram::race_fade_state, 1);
        });
        EXPECT_EQ(d, "");
        ++seed;
      }
}

TEST_F(RaceLoopListing, SetUpSteps) {
  // Unlike 0x340 and 0, the offset 0x12 is not a whole number of eight-byte entries.
  for (uint32_t offset : {0x340u, 0x0u, 0x12u}) {
    SCOPED_TRACE(offset);
    EXPECT_EQ(gb_differential(0x00236E, [&] {
      registers(offset);
      race_state(offset + 5);
      fill(gram::palette_buffer, gram::palette_buffer + 128, offset);
      gb_ram32(gram::hint_table_ptr, gram::scanline_table1);
      gb_ram32(gram::scanline_table4_ptr, gram::scanline_table4);
      gb_ram32(gram::split_entry_offset, offset);
    }), "");
  }
  EXPECT_EQ(gb_differential(0x004654, [] { registers(2); }), "");
  EXPECT_EQ(gb_differential(0x00466E, [] { registers(3); }), "");
  EXPECT_EQ(gb_differential(0x002D9E, [] {
    stand_ins();
    registers(4);
  }), "");
}

// The race main and the frame loop end to end without a vertical interrupt:
// the frame body answers its last hook site at once (so no frame waits for
// an upload) and stands in for the palette work by ending any fade.
int quick_frames(uint32_t pc) {
  // 0 lets the guest code go on, so the other hook sites behave as if no hook were set.
  if (pc != 0x006982) return 0;
  // A fade counts as finished once the state is 0xFFFF, so a loop that waits for its end does not
  // run on.
  m68k_write16(gram::race_fade_state, 0xFFFF);
  // A non-zero answer makes the routine return at the site.
  return 1;
}

TEST_F(RaceLoopListing, RaceMainAndFrameLoopEndToEnd) {
  const struct {
    uint16_t two, sound, demo;
  } cases[] = {{0, 0, 0}, {1, 1, 0}, {0, 1, 0xFFFF}, {1, 0, 0}};
  uint32_t seed = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.two << " " << c.sound << " " << c.demo);
    ++seed;
    const std::string d = gb_differential(0x0064C2, [&] {
      stand_ins();
      registers(seed);
      race_state(seed * 7);
      gb_ram16(gram::two_player_flag, c.two);
      gb_ram16(gram::sound_mode, c.sound);
      gb_ram16(gram::demo_mode, c.demo);
      gb_ram16(gram::car_count, 18);
      // Set beforehand, because no vertical interrupt comes to set it; the frame loop can leave as
      // soon as it looks.
      gb_ram16(gram::race_over, 1);
      gb_ram32(gram::hint_table_ptr, gram::scanline_table1);
      gb_ram32(gram::scanline_table4_ptr, gram::scanline_table4);
      // Without this hook the frame wait would stand waiting for an upload that no interrupt
      // makes.
      g_gb_hook = quick_frames;
    });
    EXPECT_EQ(d, "");
  }
  // Entered at the state boundary site.
  EXPECT_EQ(gb_differential(0x0065F2, [] {
    stand_ins();
    registers(9);
    race_state(90);
    gb_ram16(gram::car_count, 3);
    // A value other than 1 ends the race as well.
    gb_ram16(gram::race_over, 2);
    gb_ram16(gram::race_frame_ready, 0x0033);  // uploaded; the count byte is not the waits' business
    g_gb_hook = quick_frames;
  }), "");
}

// ---------------------------------------------------------------- direct checks

TEST_F(RaceLoopListing, HorizontalRoutineCopyStopsAtItsEnd) {
  gb_reset();
  registers(5);
  // A marker in the first long word past the copy; a 66th word would overwrite its upper half.
  gb_ram32(0xFFFA80, 0x12345678);
  ASSERT_EQ(gb_call(0x004654, GB_TRANSLATED), 0);
  // The source starts at $004682, and 65 words are 130 bytes, so A0 stops at $004704.
  EXPECT_EQ(g_cpu.A[0], 0x004704u);
  EXPECT_EQ(g_cpu.A[1], 0xFFFFFA80u) << "abs.W: sign-extended";
  for (uint32_t i = 0; i < 130; i += 2) ASSERT_EQ(ram16(gram::hint_trampoline + i), ram16(0x004682 + i)) << i;
  EXPECT_EQ(ram32(0xFFFA80), 0x12345678u) << "65 words, no more";
  ASSERT_EQ(gb_call(0x00466E, GB_TRANSLATED), 0);
  // The trampoline is a jump: 0x4EF9 is the opcode of JMP with a long address, and vint_target
  // holds that address.
  EXPECT_EQ(ram16(gram::vint_trampoline), 0x4EF9);
  EXPECT_EQ(ram32(gram::vint_target), 0x00004714u);
}

TEST_F(RaceLoopListing, PlayerColoursAfterEachCallOfAFade) {
  for (uint16_t mode : {0, 2, 3}) {
    SCOPED_TRACE(mode);
    gb_reset();
    stand_ins();
    registers(11);
    gb_ram16(kP1 + gram::pr_colour, kColour1);
    gb_ram16(kP2 + gram::pr_colour, kColour2);
    for (uint32_t i = 0; i < 128; i += 2) gb_ram16(gram::race_palettes + i, uint16_t(0x0222 + i));
    gb_ram16(gram::race_fade_mode, mode);
    gb_ram16(gram::race_fade_step, 0);
    gb_ram16(gram::race_fade_state, 1);
    // The largest component, 0xE, needs seven steps of 2. The eighth call shows that a colour at
    // its target stays there.
    for (int n = 1; n <= 8; ++n) {
      g_cpu.A[7] = kSp;
      g_cpu.A[3] = gram::work_base;
      ASSERT_EQ(gb_call(0x00665A, GB_TRANSLATED), 0);
      const bool closing = mode == 2;
      // Mode 2 goes from the player's colour to black, the other two from black to the colour. For
      // 0x0ECA an opening gives 0x0222 after call 1, 0x0CCA after call 6 and 0x0ECA after call 7.
      const uint16_t c1 = closing ? colour_steps(kColour1, 0, n) : colour_steps(0, kColour1, n);
      const uint16_t c2 = closing ? colour_steps(kColour2, 0, n) : colour_steps(0, kColour2, n);
      // Each player's colour is kept at two addresses, and both must show the new step after the
      // same call.
      EXPECT_EQ(ram16(0xFF017A), c1) << n;
      EXPECT_EQ(ram16(0xFF8C32), c1) << n;
      EXPECT_EQ(ram16(0xFF017C), c2) << n;
      EXPECT_EQ(ram16(0xFF8C34), c2) << n;
      // The step counts calls: it goes on rising here although the fade has already ended.
      EXPECT_EQ(ram16(gram::race_fade_step), n);
      EXPECT_EQ(ram8(gram::palette_queued), 0xFF);
      EXPECT_EQ(g_cpu.A[3], gram::work_base) << "A0-A4 kept";
    }
    // The second call found every colour at its target: the fade ended.
    EXPECT_EQ(ram16(gram::race_fade_state), mode == 2 ? 0xFFFF : 0);
  }
}

TEST_F(RaceLoopListing, AFirstCallThatChangesNothingEndsTheFade) {
  for (uint16_t mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    gb_reset();
    stand_ins();
    registers(12);
    for (uint32_t i = 0; i < 128; i += 2) {
      // Source and target start out equal, so the very first palette step finds nothing to change.
      gb_ram16(gram::race_palettes + i, uint16_t(0x0444 + i));
      gb_ram16(gram::palette_buffer + i, uint16_t(0x0444 + i));
    }
    gb_ram16(gram::race_fade_mode, mode);
    gb_ram16(gram::race_fade_step, 0);
    gb_ram16(gram::race_fade_state, 1);
    ASSERT_EQ(gb_call(0x00665A, GB_TRANSLATED), 0);
    // An opening fade ends in state 0 and the closing one in 0xFFFF, the value a finished race is
    // left with.
    EXPECT_EQ(ram16(gram::race_fade_state), mode == 2 ? 0xFFFF : 0);
    EXPECT_EQ(ram16(gram::race_fade_step), 1);
  }
}

TEST_F(RaceLoopListing, NoCarsCopiesOneCarAndKeepsEverySelectWord) {
  gb_reset();
  stand_ins();
  registers(13);
  race_state(130);
  gb_ram16(gram::car_count, 0);
  std::vector<uint16_t> select;
  // The select word at +6 was drawn with the grid and must outlive the frames; the frame body
  // copies the position and lateral word into the six bytes before it.
  for (uint32_t i = 0; i < 20; ++i) select.push_back(ram16(gram::car_view_table + 8 * i + 6));
  const uint32_t pos0 = ram32(gram::car_table), pos1_view = ram32(gram::car_view_table + 8);
  const uint16_t lat0 = ram16(gram::car_table + 4);
  ASSERT_EQ(gb_call(0x0067B6, GB_TRANSLATED), 0);
  EXPECT_EQ(ram32(gram::car_view_table), pos0);
  EXPECT_EQ(ram16(gram::car_view_table + 4), lat0);
  EXPECT_EQ(ram32(gram::car_view_table + 8), pos1_view) << "one entry only";
  for (uint32_t i = 0; i < 20; ++i) EXPECT_EQ(ram16(gram::car_view_table + 8 * i + 6), select[i]) << i;
}

TEST_F(RaceLoopListing, ANonZeroHookAtTheFrameWaitReturnsWithTheHandoffUntouched) {
  gb_reset();
  registers(14);
  // The high byte is the ready flag, the low byte a count. With the flag at 1 and no interrupt to
  // clear it, the wait would not end without the hook's answer.
  gb_ram16(gram::race_frame_ready, 0x0107);
  gb_ram16(gram::frame_handoff, 0x2222);
  gb_ram16(gram::frame_handoff_copy, 0x3333);
  std::vector<uint32_t> asked;
  g_gb_hook = [&](uint32_t pc) {
    asked.push_back(pc);
    // The boundary site alone gets a non-zero answer, so a list with just that address shows the
    // routine stopped there and asked at no later site.
    return pc == 0x0065F2 ? 1 : 0;
  };
  const uint32_t sp = g_cpu.A[7];
  ASSERT_EQ(gb_call(0x0065F2, GB_TRANSLATED), 0);
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x0065F2}));
  EXPECT_EQ(ram16(gram::race_frame_ready), 0x0107);
  EXPECT_EQ(ram16(gram::frame_handoff), 0x2222);
  EXPECT_EQ(ram16(gram::frame_handoff_copy), 0x3333);
  // The return address is taken once, as by an ordinary return.
  EXPECT_EQ(g_cpu.A[7], sp);
}

// ---------------------------------------------------------------- whole races

// The race main's calls, in order, as (callee, return address).
Pairs race_main_calls(bool engine, bool demo) {
  // The return address tells apart calls of one routine from different places: $0067B6 comes back
  // to $0065AC once and then to $0065C2 five times.
  Pairs p = {{0x002304, 0x0064CC}, {0x00893A, 0x0064D2}, {0x00754C, 0x006504}, {0x008B32, 0x006508},
             {0x007336, 0x00650C}, {0x002520, 0x006512}, {0x002628, 0x006518}, {0x00F7FA, 0x00651E},
             {0x007218, 0x006528}};
  // An effects race makes these two calls, and so does a music race under race sound 2.
  if (engine) p.insert(p.end(), {{0x0253EE, 0x006540}, {0x025418, 0x006546}});
  p.insert(p.end(), {{0x0012E8, 0x006552}, {0x0023B2, 0x006558}, {0x001458, 0x00656C}, {0x002D9E, 0x006572},
                     {0x004654, 0x006580}, {0x00466E, 0x006584}, {0x00F522, 0x00658A}, {0x00E66A, 0x006590}});
  // D7 counts from 200 down through 0, which makes 201 calls.
  if (demo)
    for (int i = 0; i < 201; ++i) p.push_back({0x00DAE8, 0x0065A2});
  p.insert(p.end(), {{0x0067B6, 0x0065AC}, {0x0052C2, 0x0065B4}});
  // Together with the body before it, these make six frames before the opening fade starts.
  for (int i = 0; i < 5; ++i) p.push_back({0x0067B6, 0x0065C2});
  p.push_back({0x00236E, 0x0065DE});
  return p;
}

TEST(RaceLoopRaces, CallLogsOfTheThreeKindsOfRace) {
  const struct {
    const char* what;
    uint16_t two, sound, demo;
    bool engine;
    uint16_t view_height;
  } cases[] = {
      {"one-player effects race", 0, 0, 0, true, 200},
      {"two-player music race", 1, 1, 0, false, 96},
      {"demonstration race", 0, 1, 0xFFFF, false, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RaceSettings s;
    s.two_player = c.two;
    s.sound_mode = c.sound;
    s.demo = c.demo;
    s.race_over_after = 12;
    uint16_t view_height = 0;
    int pushed_d7_mismatches = 0;
    s.observer = [&](const GbCallRecord& r) {
      // Read as $00754C is called, which shows that the height is set before that callee runs and
      // not merely by the end of the race.
      if (r.address == 0x00754C) view_height = ram16(gram::view_height);
      // The start-state loop keeps D7.w on the stack around each call.
      if (r.address == 0x00DAE8 && ram16(r.cpu.A[7] + 4) != (r.cpu.D[7] & 0xFFFF)) ++pushed_d7_mismatches;
    };
    const RaceResult res = run_race(s);
    ASSERT_TRUE(res.returned);
    EXPECT_EQ(res.misses, 0u);
    // The range of addresses stops before the frame loop, whose number of calls depends on how
    // many vertical interrupts the race lasts.
    EXPECT_EQ(gb_call_pairs(0x0064C2, 0x0065EE), race_main_calls(c.engine, c.demo != 0));
    EXPECT_EQ(view_height, c.view_height);
    EXPECT_EQ(ram16(gram::view_height), c.view_height);
    const size_t start_states =
        std::count_if(g_gb_call_log.begin(), g_gb_call_log.end(), [](const GbCallRecord& r) { return r.address == 0x00DAE8; });
    EXPECT_EQ(start_states, c.demo ? 201u : 0u);
    EXPECT_EQ(pushed_d7_mismatches, 0);
    if (c.demo) {
      // The first call must see the counter's start value; with the count of 201 this fixes both
      // ends of the loop.
      EXPECT_EQ(g_gb_call_log[std::size_t(std::find_if(g_gb_call_log.begin(), g_gb_call_log.end(),
                                                         [](const GbCallRecord& r) { return r.address == 0x00DAE8; }) -
                                            g_gb_call_log.begin())]
                    .cpu.D[7] & 0xFFFF,
                200u);
    }
  }
}

TEST(RaceLoopRaces, RaceSoundBothStartsTheEngineInAMusicRace) {
  RaceSettings s;
  s.two_player = 1;
  s.sound_mode = 1;
  // With race sound 2 the race main takes the effects branch although sound_mode is 1, so the
  // engine calls below are expected in a music race.
  s.race_sound = 2;
  s.race_over_after = 8;
  std::vector<uint16_t> sound_at_engine;
  s.observer = [&](const GbCallRecord& r) {
    // $0253EE is called before $0012E8, so entry 0 shows the mode as the engine starts and entry 1
    // the mode just after.
    if (r.address == 0x0253EE || r.address == 0x0012E8) sound_at_engine.push_back(ram16(gram::sound_mode));
  };
  const RaceResult res = run_race(s);
  ASSERT_TRUE(res.returned);
  EXPECT_EQ(gb_call_pairs(0x0064C2, 0x0065EE), race_main_calls(true, false));
  ASSERT_GE(sound_at_engine.size(), 2u);
  EXPECT_EQ(sound_at_engine[0], 1) << "restored at $006538, before the engine starts";
  EXPECT_EQ(sound_at_engine[1], 1);
}

TEST(RaceLoopRaces, ThirtyFramesOfARace) {
  for (uint16_t two : {0, 1}) {
    SCOPED_TRACE(two);
    RaceSettings s;
    s.two_player = two;
    s.race_over_after = 30;
    // Three of the thirty interrupts are paused, with unpaused ones before and after them, so the
    // counters are seen both standing and moving.
    s.paused = {14, 15, 16};
    // What a frame body finds at its start: where it was called from and the state the frame wait
    // and the interrupts left for it.
    struct Body {
      uint32_t ret;
      uint8_t ready;
      uint16_t steps, frames, pause, fade_state, fade_mode;
    };
    std::vector<Body> bodies;
    std::vector<std::pair<uint32_t, uint16_t>> passes;  // road pass entry, current_player_index
    s.observer = [&](const GbCallRecord& r) {
      if (r.address == 0x0067B6)
        bodies.push_back({r.ret, ram8(gram::race_frame_ready), ram16(gram::frame_step_counter),
                          ram16(gram::race_frame_counter), ram16(gram::pause_flag), ram16(gram::race_fade_state),
                          ram16(gram::race_fade_mode)});
      if (r.address == 0x007FA8 || r.address == 0x007F90)
        passes.push_back({r.address, ram16(gram::current_player_index)});
    };
    const RaceResult res = run_race(s);
    ASSERT_TRUE(res.returned);
    EXPECT_EQ(res.misses, 0u);
    // The low byte holds the condition codes and is left out.
    EXPECT_EQ(res.sr & 0xFF00, 0x2300) << "interrupt mask 3";
    ASSERT_GE(bodies.size(), 30u);
    // The ready byte is 0 again once a frame has been uploaded, so no body may start while the
    // last frame still waits.
    for (size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i].ready, 0) << "body " << i << " started while ready";
    for (size_t i = 1; i < bodies.size(); ++i) {
      // frame_step_counter goes on by 2 per body even in a pause, while race_frame_counter below
      // stands still after a paused body.
      EXPECT_EQ(uint16_t(bodies[i].steps - bodies[i - 1].steps), 2) << i;
      EXPECT_EQ(uint16_t(bodies[i].frames - bodies[i - 1].frames), bodies[i - 1].pause ? 0 : 1) << i;
    }
    EXPECT_TRUE(std::any_of(bodies.begin(), bodies.end(), [](const Body& b) { return b.pause != 0; }));
    // Six bodies before the opening fade, the seventh with the fade started.
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(bodies[i].fade_state, 0xFFFF) << i;
    EXPECT_EQ(bodies[6].ret, 0x0065F2u);
    EXPECT_EQ(bodies[6].fade_state, 1);
    EXPECT_EQ(bodies[6].fade_mode, 0);
    // Passes: player 2's first in a two-player frame.
    ASSERT_EQ(passes.size(), bodies.size() * (two ? 2 : 1));
    // In a two-player race the even places are $007FA8 with player index 1 and the odd ones
    // $007F90 with index 0.
    for (size_t i = 0; i < passes.size(); ++i) {
      if (two) {
        EXPECT_EQ(passes[i], (std::pair<uint32_t, uint16_t>{i % 2 ? 0x007F90 : 0x007FA8, i % 2 ? 0 : 1})) << i;
      } else {
        EXPECT_EQ(passes[i], (std::pair<uint32_t, uint16_t>{0x007F90, 0})) << i;
      }
    }
    // The end: one more body, the palettes cleared, the closing fade.
    const auto over = std::find_if(bodies.begin(), bodies.end(), [](const Body& b) { return b.ret == 0x00660C; });
    // over and the body after it are read below, so both are asserted to exist first.
    ASSERT_NE(over, bodies.end());
    EXPECT_EQ(std::count_if(bodies.begin(), bodies.end(), [](const Body& b) { return b.ret == 0x00660C; }), 1);
    ASSERT_NE(over + 1, bodies.end());
    EXPECT_EQ((over + 1)->ret, 0x006640u);
    EXPECT_EQ((over + 1)->fade_mode, 2);
    EXPECT_EQ((over + 1)->fade_state, 1);
  }
}

TEST(RaceLoopRaces, AtTheEndTheCallerRegainsControlWithTheRaceHandlersInstalled) {
  // The two counts put the end of the race one vertical interrupt apart, so the checks do not rest
  // on a single moment within a frame.
  for (int over_after : {20, 21}) {
    SCOPED_TRACE(over_after);
    RaceSettings s;
    s.race_over_after = over_after;
    bool palettes_clear = false;
    // 0x5555 is no fade state used here, so it stays visible if the body after the end of the race
    // was not called.
    uint16_t state_at_over = 0x5555;
    s.observer = [&](const GbCallRecord& r) {
      if (r.address == 0x0067B6 && r.ret == 0x00660C) state_at_over = ram16(gram::race_fade_state);
      if (r.address == 0x0067B6 && r.ret == 0x006640) {
        // Raised at the call and lowered by any colour left over. It starts as false, so a race
        // without this call fails the test.
        palettes_clear = true;
        // Colours 26 and 27 are the palette work's own (a vertical interrupt
        // may fall between the fade start and this call).
        for (uint32_t i = 0; i < 128; i += 2)
          if (i != 0x34 && i != 0x36) palettes_clear &= ram16(gram::race_palettes + i) == 0;
      }
    };
    const RaceResult res = run_race(s);
    ASSERT_TRUE(res.returned);
    EXPECT_EQ(res.misses, 0u);
    EXPECT_EQ(state_at_over, 0) << "the opening fade is over";
    EXPECT_TRUE(palettes_clear) << "cleared before the closing fade's first frame";
    EXPECT_EQ(res.sr & 0xFF00, 0x2300) << "interrupt mask 3";
    EXPECT_EQ(ram16(gram::vint_trampoline), 0x4EF9);
    EXPECT_EQ(ram32(gram::vint_target), 0x00004714u);
    // 0x4E73 is the opcode of RTE, the first word of the copied horizontal routine.
    EXPECT_EQ(ram16(gram::hint_trampoline), 0x4E73);
    EXPECT_EQ(ram16(gram::race_fade_state), 0xFFFF);
    EXPECT_EQ(ram16(gram::race_fade_mode), 2);
    // The closing fade moves the player colours toward black; the race ends
    // with the first step that changed nothing.
    EXPECT_EQ(ram16(0xFF017A), colour_steps(kColour1, 0, ram16(gram::race_fade_step)));
    EXPECT_EQ(g_cpu.A[7], kSp) << "the race main's return address taken by the frame wait's RTS";
  }
}

TEST(RaceLoopRaces, ALoadedStateResumesAtTheFrameWait) {
  gb_reset();
  gb_calls_reset();
  ASSERT_TRUE(gb_load_cart(kCart_guest_race_loop_path));
  int vblanks = 0, bodies = 0;
  g_gb_call_observer = [&](const GbCallRecord& r) {
    // Calls of $00DB02 serve as the count of vertical interrupts. The fifth sets race_over, and
    // from then on the frame loop can end.
    if (r.address == 0x00DB02 && ++vblanks >= 5) m68k_write16(gram::race_over, 1);
    if (r.address == 0x0067B6) ++bodies;
  };
  // $00DB02 is not among the foreign callees recorded below, so its recorder goes in as an extra
  // table entry.
  use_table({{0x00DB02, gb_recorder(0x00DB02, GbPass::kReturn)}});
  bool done = false;
  ASSERT_TRUE(gb_boot(image(), [&] {
    // As a state saved at the boundary site leaves it: the race handlers
    // installed, a frame waiting for its upload, interrupts enabled.
    m68k_write16(0xC00004, 0x8164);
    g_cpu.A[7] = kSp;
    g_cpu.A[3] = gram::work_base;
    m68k_write16(gram::vint_trampoline, 0x4EF9);
    m68k_write32(gram::vint_target, 0x004714);
    m68k_write8(gram::race_frame_ready, 1);
    m68k_write16(gram::frame_handoff, 0x0042);
    m68k_write16(gram::race_fade_state, 0);
    // Set last, when the trampoline and its target are in place, so the first interrupt let
    // through finds its handler. Mask 3 admits the vertical interrupt at level 6.
    g_cpu.SR = 0x2300;
    gb_call(0x0065F2, GB_TRANSLATED);
    done = true;
  }));
  gb_record_calls(std::vector<uint32_t>(std::begin(kForeignCallees), std::end(kForeignCallees)), GbPass::kReturn);
  // These are recorded and then run, so the frame bodies are counted and still do their work.
  for (uint32_t a : kOwnCallees) gb_override(a, gb_recorder(a, GbPass::kDispatch));
  // Forty frames bound the run: if the race does not end, the loop stops and the assertion on done
  // fails.
  for (int f = 0; f < 40 && !done; ++f) gb_frames(1);
  // The observer refers to this test's counters and must not outlive them.
  g_gb_call_observer = nullptr;
  ASSERT_TRUE(done);
  EXPECT_GE(bodies, 5) << "the race went on frame by frame until it was over";
  EXPECT_EQ(ram16(gram::race_fade_state), 0xFFFF);
  EXPECT_EQ(g_cpu.A[7], kSp);
}

}  // namespace
