// The race pipeline and its steps against their listings on seeded race
// states, and in the cases of their behaviour: the entries and the step
// order, the banner timers, the motion step, the segment lookup, the marker
// flags and count, the forced-settings steering, the edge sounds and the
// position steps.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "guest/car_steps/race_pipeline_fixture.h"

using namespace race_pipeline_fixture;

namespace {

// Fixture shared by the tests below. It holds no data of its own: the emulated registers, RAM and
// call log are globals, so each test builds its own state with machine() before writing fields.
class RacePipeline : public ::testing::Test {
 protected:
  void SetUp() override { use_cart(); }
  // The reset sits here and not at the end of the tests because an ASSERT leaves a test body
  // early, while googletest still runs TearDown.
  void TearDown() override { gb_calls_reset(); }
};

// ---------------------------------------------------------------- seeded states

void random_record(std::mt19937& r, uint32_t rec) {
  // The blanket fill comes first and the writes below then replace chosen fields. Uniform 16-bit
  // values would almost never land on the thresholds the steps compare against.
  fill_random(rec, rec + 0x3F0, r);
  // Track units mostly on the table, sometimes past either end of it.
  const uint16_t unit = pick<uint16_t>(r, {uint16_t(r() % 300), uint16_t(r() % 300), uint16_t(r() % 300), 2304,
                                           2400, 0xFFFF, 0x8000, uint16_t(r())});
  // The upper word is the track unit and the lower word the fraction within it. Unit 2304 is the
  // first one past the wrap table entries that random_race writes.
  gb_ram32(rec + gram::pr_position_copy, uint32_t(unit) << 16 | pick<uint32_t>(r, {0, 0xFFFF, uint32_t(r() & 0xFFFF)}));
  // This reads back the copy written just above, so the order matters. The gaps of 10000 and 3000
  // lie on either side of the catch-up step of 4,000, and -5 puts the copy past the position
  // already.
  gb_ram32(rec + gram::pr_position, pick<uint32_t>(r, {ram32(rec + gram::pr_position_copy) + 10000,
                                                       ram32(rec + gram::pr_position_copy) + 3000,
                                                       ram32(rec + gram::pr_position_copy) - 5, uint32_t(r() % 0x01200000)}));
  // The pairs around kEdgeK (-8 and -7, +19 and +20, +42 and +43) straddle limits of the edge
  // bands that EdgeBands checks one by one. -32768 is there because its magnitude does not fit in
  // 16 bits.
  const int16_t lateral = int16_t(pick<int>(r, {-kEdgeK - 42, -kEdgeK - 20, -kEdgeK + 8, -kEdgeK, kEdgeK - 30, kEdgeK - 8,
                                                kEdgeK - 7, kEdgeK + 19, kEdgeK + 20, kEdgeK + 42, kEdgeK + 43, -32768, 0,
                                                int(int16_t(r()))}));
  gb_ram32(rec + gram::pr_lateral, uint32_t(uint16_t(lateral)) << 16 | (r() & 0xFFFF));
  gb_ram16(rec + gram::pr_speed, pick<uint16_t>(r, {0, 0, 0x0200, 0x0800, uint16_t(r())}));
  // 32 and $FFE0 (-32) are full lock, 31 and $FFE1 (-31) one short of it, which decides whether
  // the motion step may request a sound.
  gb_ram16(rec + gram::pr_steer, pick<uint16_t>(r, {0, 31, 32, 0xFFE1, 0xFFE0, 20, 0xFFF0, uint16_t(r())}));
  // Gives -128 to 127, the range of the signed segment byte that the lookup stores in this field.
  gb_ram16(rec + gram::pr_curve_code, uint16_t(int16_t(r() % 256) - 128));
  // Zero is listed three times because a status of 1 makes the motion step skip its armed block,
  // which would then be reached too rarely.
  gb_ram16(rec + gram::pr_status, pick<uint16_t>(r, {0, 0, 0, 1, 2}));
  // The motion step adds half of this, rounded toward zero, so the odd values -1 and 3 check the
  // rounding on both sides.
  gb_ram32(rec + gram::pr_drift, pick<uint32_t>(r, {0, 0xFFFA0000, 0x00060000, 0xFFFFFFFF, 3, uint32_t(r())}));
  gb_ram16(rec + gram::pr_soft_cap_flag, pick<uint16_t>(r, {0, 0xFFFF}));
  // Two negative values, which may arm, and one positive value, which may not.
  gb_ram16(rec + gram::pr_armed_advance, pick<uint16_t>(r, {0xFFFF, 0x8000, 5}));
  gb_ram16(rec + gram::pr_surge_flag, pick<uint16_t>(r, {0, 1}));
  // $00FF and $0100 are the two sides of the smallest advance at which the edge step acts; $FF00
  // is negative and must count as below it.
  gb_ram16(rec + gram::pr_advance, pick<uint16_t>(r, {0, 0x00FF, 0x0100, 600, 0x7FFF, 0xFF00, uint16_t(r())}));
  gb_ram16(rec + gram::pr_advance_cap, pick<uint16_t>(r, {0x0400, 0xFF00, uint16_t(r())}));
  gb_ram16(rec + gram::pr_advance_floor, pick<uint16_t>(r, {0x0100, 0x8000, uint16_t(r())}));
  gb_ram16(rec + gram::pr_lateral_gain, pick<uint16_t>(r, {0x0100, 0x7FFF, 0x8000, uint16_t(r())}));
  gb_ram16(rec + gram::pr_marker_latch, pick<uint16_t>(r, {0, 1}));
  // $FFFF is the count before the first marker and goes to 0 without a message; $7FFF turns
  // negative when counted up.
  gb_ram16(rec + gram::pr_marker_count, pick<uint16_t>(r, {0xFFFF, 0, 2, 0x7FFF, uint16_t(r())}));
  gb_ram16(rec + gram::pr_banner_timer, pick<uint16_t>(r, {0, 1, 0xFFFF, 0x8000, uint16_t(r())}));
  gb_ram16(rec + gram::pr_banner_saved_timer, pick<uint16_t>(r, {0, 1, 0xFFFF, uint16_t(r())}));
  // The upper byte is the band and the lower byte its count-down: $010F is band 1 with 15 calls
  // left, $0200 band 2 with its count run out.
  gb_ram16(rec + gram::pr_edge_band, pick<uint16_t>(r, {0, 0x0100, 0x010F, 0x0201, 0x0200, uint16_t(r())}));
  gb_ram16(rec + gram::pr_sequence_a, pick<uint16_t>(r, {0, 0, 0, 3}));
  gb_ram16(rec + gram::pr_sequence_b, pick<uint16_t>(r, {0, 0, 0, 0xFFF0}));
  gb_ram16(rec + gram::pr_sfx_request, pick<uint16_t>(r, {0, 0, 7, 25}));
}

// A whole race state: both records, the segments and their index table, the
// limits and the counters the steps read.
void random_race(std::mt19937& r) {
  // The second argument is the value A4 starts with, so the steps called directly work on either
  // player's record.
  machine(r(), (r() & 1) ? kP1 : kP2);
  random_record(r, kP1);
  random_record(r, kP2);
  gb_ram16(gram::two_player_flag, pick<uint16_t>(r, {0, 1}));
  gb_ram16(gram::demo_mode, pick<uint16_t>(r, {0, 1}));
  gb_ram16(gram::pal_flag, pick<uint16_t>(r, {0, 0, 1}));
  // 49 and 50 lie on either side of the limit for arming, and $FF06 is the value at which the
  // position copies are held.
  gb_ram16(gram::race_phase, pick<uint16_t>(r, {0xFF06, 50, 49, 0x0064, uint16_t(r())}));
  gb_ram16(gram::race_vblank_count, uint16_t(r()));
  gb_ram16(gram::curve_scale, pick<uint16_t>(r, {0x0100, 0x0321, uint16_t(r())}));
  // Half of the states get limits built by the helper, the other half two unrelated random longs
  // that may even be in the wrong order. The comma keeps both writes under the else; a semicolon
  // would run the second one in every state.
  if (r() & 1) lateral_limits(int16_t(r() % 64));
  else gb_ram32(gram::lateral_limit_low, r()), gb_ram32(gram::lateral_limit_high, r());
  // Units fold onto segments 0 to count - 1. With a count of 40, unit 45 reads segment 5. The
  // count stops at 200, so the entries fit in a byte and stay inside the 300 records randomised
  // below.
  const uint32_t count = r() % 200 + 1;
  for (uint32_t i = 0; i < 2304; ++i) gb_ram8(gram::segment_wrap_table + i, uint8_t(i % count));
  fill_random(gram::segment_table, gram::segment_table + 16 * 300, r);
  // Written after the random fill, as a random word would hardly ever be one of the small codes
  // that the marker steps act on.
  for (uint32_t s = 0; s < 300; ++s) gb_ram16(segment(s) + TrackSegment::style_index, uint16_t(r() % 6));
  gb_ram8(kTrackRecord + TrackRecord::lap_byte, uint8_t(r() % 8));
  // In about a quarter of the states the curve table pointer leads to record 32 of the randomised
  // segments, so the motion step multiplies by arbitrary words.
  if (r() % 4 == 0) gb_ram32(kTrackRecord + TrackRecord::lateral_curve_table, gram::segment_table + 0x200);
}

// Runs each routine through gb_differential on seeded states; an empty string means no difference
// was found. On a failure the trace gives the address and the index of the state.
TEST_F(RacePipeline, TranslationsMatchListings) {
  // The larger budgets go to the two pipeline entries, the motion step and the edge step. The
  // budgets add up to the 10000 checked after the loops, so a change here needs that number
  // changed too.
  struct Run {
    uint32_t address, states;
  } const runs[] = {{0x00CD84, 1500}, {0x00CD76, 1500}, {0x00CD88, 500}, {0x00CDEA, 500}, {0x00D4C6, 1500},
                    {0x00CE18, 500},  {0x00D644, 700},  {0x00D65E, 500}, {0x00DA82, 700}, {0x00CE5A, 1000},
                    {0x00D706, 300},  {0x0088A2, 500},  {0x00DEF6, 300}};
  std::mt19937 rng(11130);
  uint32_t total = 0;
  for (const Run& run : runs) {
    for (uint32_t i = 0; i < run.states; ++i, ++total) {
      // Drawn outside the setup lambda, which seeds its own generator from it. The lambda
      // therefore builds the same state however often it is run; drawing from rng inside it would
      // not.
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << run.address << " " << std::dec << i);
      ASSERT_EQ(gb_differential(run.address, [&] {
                  std::mt19937 r(seed);
                  random_race(r);
                  // This entry takes the position in D0, whereas $00D644 reads it from the record,
                  // so D0 needs a random value of its own.
                  if (run.address == 0x00D65E) g_cpu.D[0] = r();
                }),
                "");
    }
  }
  EXPECT_EQ(total, 10000u);
  expect_no_miss();
}

// The same with every register span refused.
TEST_F(RacePipeline, TranslationsMatchListingsWithoutSpans) {
  std::mt19937 rng(11131);
  // A shorter list than above: one pipeline entry and three of its steps, 300 states each.
  for (uint32_t address : {0x00CD84u, 0x00CE5Au, 0x00D706u, 0x00CE18u}) {
    for (int i = 0; i < 300; ++i) {
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << address << " " << std::dec << i);
      ASSERT_EQ(gb_differential(address, [&] {
                  std::mt19937 r(seed);
                  random_race(r);
                  gb_refuse_spans();
                }),
                "");
    }
  }
  gb_allow_spans();
}

// ---------------------------------------------------------------- entries and step order

TEST_F(RacePipeline, PlayerTwoEntryInAOnePlayerRace) {
  // $00123456 is no record address. The entry must return before it loads A4, so finding this
  // value there afterwards shows that no record was chosen.
  machine(1, 0x00123456);
  gb_ram16(gram::two_player_flag, 0);
  std::mt19937 r(5);
  // Random contents make a stray write show up; on a cleared record a stored 0 would pass
  // unnoticed. The snapshot has to be taken after this fill.
  fill_random(kP2, kP2 + 0x3F0, r);
  std::vector<uint8_t> before;
  for (uint32_t a = kP2; a < kP2 + 0x3F0; ++a) before.push_back(ram8(a));
  ASSERT_EQ(gb_call(0x00CD76, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_insns(), 1u + 3) << "the call, then TST, BEQ, RTS";
  // TST 12, BEQ 10 and RTS 16.
  EXPECT_EQ(gb_cycles(), 38u);
  EXPECT_EQ(g_cpu.A[4], 0x00123456u);
  for (uint32_t a = kP2; a < kP2 + 0x3F0; ++a) ASSERT_EQ(ram8(a), before[a - kP2]) << std::hex << a;
  EXPECT_TRUE(g_gb_call_log.empty());
}

// The steps in the table's order with their return addresses; the steering
// step only while demo_mode is set; the request only for a non-zero +754.
TEST_F(RacePipeline, StepsRunInTheTablesOrder) {
  using Pairs = std::vector<std::pair<uint32_t, uint32_t>>;
  // Each pair is the routine called and the address it returns to. The return addresses are 4
  // apart, the length of a BSR with a word displacement, so a swapped or missing call changes the
  // list.
  const Pairs head = {{0x00CDEA, 0x00CD8C}, {0x00D4C6, 0x00CD90}, {0x00CE18, 0x00CD94},
                      {0x00D644, 0x00CD98}, {0x00DA82, 0x00CD9C}, {0x00CE5A, 0x00CDA0}};
  struct Case {
    uint32_t entry, record;
    uint16_t demo, request;
  } const cases[] = {{0x00CD84, kP1, 0, 0}, {0x00CD84, kP1, 1, 25}, {0x00CD76, kP2, 1, 0}, {0x00CD76, kP2, 0, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry << " demo " << c.demo << " request " << c.request);
    machine(2, 0);
    // The doubles return at once, so what is measured is the pipeline's own code. No real step
    // runs that could change the request or demo_mode before the pipeline reads them.
    gb_record_calls({0x00CDEA, 0x00D4C6, 0x00CE18, 0x00D644, 0x00DA82, 0x00CE5A, 0x00D706, kPhysics}, GbPass::kReturn);
    gb_ram16(gram::two_player_flag, 1);
    gb_ram16(gram::demo_mode, c.demo);
    gb_ram16(c.record + gram::pr_sfx_request, c.request);
    const uint32_t cycles_before = gb_cycles();
    ASSERT_EQ(gb_call(c.entry, GB_TRANSLATED), 0);
    Pairs expected = head;
    // The optional steering call sits between the fixed steps and the physics call. Physics
    // returns to $00CDAE with or without it, because the branch skips the call and does not move
    // it.
    if (c.demo) expected.push_back({0x00D706, 0x00CDAA});
    expected.push_back({kPhysics, 0x00CDAE});
    if (c.request) expected.push_back({kSfxRequest, 0x00CDBC});
    EXPECT_EQ(gb_call_pairs(), expected);
    // machine() was given 0 for A4, so the entry itself has to load the record, and it must still
    // be there at every call.
    for (const GbCallRecord& rec : g_gb_call_log) EXPECT_EQ(rec.cpu.A[4], c.record) << std::hex << rec.address;
    if (c.request) {
      EXPECT_EQ(d0_of_calls(kSfxRequest), std::vector<uint16_t>{c.request});
    }
    EXPECT_EQ(g_cpu.A[7], kSp);
    // Each step a BSR (18) into a double that returns (16); the entry's own
    // instructions; TST and BEQ of demo_mode; MOVE and BEQ of +754, the JSR
    // (20) only for a request; the RTS.
    const uint32_t entry = c.entry == 0x00CD84 ? 8 : 12 + 10 + 8 + 10;
    // Six fixed steps and the physics call cost 34 cycles each, 238 in all, or 272 with the
    // steering step.
    const uint32_t steps = 6 * 34 + (c.demo ? 34 : 0) + 34;
    // Entry $00CD84 without demo or request: 8 + 238 + 22 + 22 + 16 = 306. With both: 8 + 272 + 22
    // + 22 + 36 + 16 = 376. The two 22s are the same in every case because a branch is counted as
    // 10 cycles whether it is taken or not.
    EXPECT_EQ(gb_cycles() - cycles_before, entry + steps + 22 + 22 + (c.request ? 36 : 0) + 16);
  }
}

// ---------------------------------------------------------------- banner timers

TEST_F(RacePipeline, BannerTimers) {
  // The two timers follow the same rule independently: a positive value counts down, 0 clears the
  // fields of its own message, a negative value is left alone. The saved timer is handled last, so
  // d0 equals saved_after in each case.
  struct Case {
    const char* name;
    uint16_t timer, saved;
    uint16_t timer_after, saved_after;
    bool shown_cleared, saved_cleared;
    uint16_t d0;
  } const cases[] = {
      {"1 counts to 0, fields kept", 1, 5, 0, 4, false, false, 4},
      {"0 clears the shown message", 0, 0xFFFF, 0, 0xFFFF, true, false, 0xFFFF},
      {"-1 holds", 0xFFFF, 0, 0xFFFF, 0, false, true, 0},
      {"$8000 holds", 0x8000, 0x8000, 0x8000, 0x8000, false, false, 0x8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(3);
    gb_ram16(kP1 + gram::pr_banner_timer, c.timer);
    gb_ram16(kP1 + gram::pr_banner_saved_timer, c.saved);
    // Three different non-zero bytes, so that a clear which hits the wrong field can be told from
    // the right one.
    gb_ram8(kP1 + gram::pr_banner_code, 0x11);
    gb_ram8(kP1 + gram::pr_banner_step, 0x22);
    gb_ram8(kP1 + gram::pr_banner_saved_code, 0x33);
    // The upper half is a marker: the step must change only the low word of D0.
    g_cpu.D[0] = 0xABCD0000;
    ASSERT_EQ(gb_call(0x00CDEA, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_banner_timer), c.timer_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_banner_saved_timer), c.saved_after);
    EXPECT_EQ(ram8(kP1 + gram::pr_banner_code), c.shown_cleared ? 0 : 0x11);
    EXPECT_EQ(ram8(kP1 + gram::pr_banner_step), c.shown_cleared ? 0 : 0x22);
    EXPECT_EQ(ram8(kP1 + gram::pr_banner_saved_code), c.saved_cleared ? 0 : 0x33);
    EXPECT_EQ(g_cpu.D[0], 0xABCD0000u | c.d0) << "D0's upper word kept";
  }
}

// A timer of 1 reaches 0 on the first call and clears on the second.
TEST_F(RacePipeline, BannerTimerClearsOnTheCallAfterZero) {
  machine(4);
  // The step tests the timer as it finds it. A call that finds 1 only counts, and the clearing
  // waits for the call that finds 0, so the message outlives the moment the timer reaches 0 by one
  // call.
  gb_ram16(kP1 + gram::pr_banner_timer, 1);
  gb_ram8(kP1 + gram::pr_banner_code, 9);
  gb_ram8(kP1 + gram::pr_banner_step, 4);
  ASSERT_EQ(gb_call(0x00CDEA, GB_TRANSLATED), 0);
  EXPECT_EQ(ram8(kP1 + gram::pr_banner_code), 9);
  ASSERT_EQ(gb_call(0x00CDEA, GB_TRANSLATED), 0);
  EXPECT_EQ(ram8(kP1 + gram::pr_banner_code), 0);
  EXPECT_EQ(ram8(kP1 + gram::pr_banner_step), 0);
}

// ---------------------------------------------------------------- motion

// A record on which every term but the one a case sets is 0: no steering
// (+194 = 0), no curve (+14 = 0), no drift, the armed block skipped (+26 = 1),
// limits of w = 10 (-72 .. 72).
void quiet_car(uint32_t rec = kP1) {
  // Call this after machine() and before a case writes its fields, since it wipes the record. The
  // curve term is a table word times the speed, so it is the speed of 0 that silences it, whatever
  // the curve code.
  clear_record(rec);
  gb_ram16(rec + gram::pr_status, 1);
  // The limits are globals outside the record, so they hold for both players, and a later call
  // replaces them.
  lateral_limits(10);
}

TEST_F(RacePipeline, MotionAdvance) {
  // Without the PAL flag five sixths of the advance are added, rounded down: 601 x 5 / 6 = 500 and
  // 32767 x 5 / 6 = 27305. With it the advance is added whole. A negative advance adds nothing in
  // either mode.
  struct Case {
    uint16_t advance, pal;
    uint32_t added;
  } const cases[] = {{600, 0, 500}, {600, 1, 600}, {601, 0, 500}, {0xFFFB, 0, 0}, {0x8000, 1, 0}, {0x7FFF, 0, 27305}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.advance << " pal " << c.pal);
    machine(5);
    quiet_car();
    gb_ram16(kP1 + gram::pr_advance, c.advance);
    gb_ram16(kP1 + gram::pr_advance_floor, 0);  // a = +194, no steering anyway (+16 = 0)
    gb_ram16(gram::pal_flag, c.pal);
    gb_ram32(kP1 + gram::pr_position, 0x00051234);
    ASSERT_EQ(gb_call(0x00D4C6, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kP1 + gram::pr_position), 0x00051234u + c.added);
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
}

// The lateral change of one frame from each term alone, and the clamp.
TEST_F(RacePipeline, MotionLateral) {
  // The steering term is ((a x steer) / 8 x gain) >> 10. The two limits differ at equality: an
  // upper word of $0048 is already clamped and loses its fraction, while $FFB8 is kept as it is.
  // Half of a drift of -3 is -1, which takes $00010000 to $0000FFFF.
  struct Case {
    const char* name;
    uint16_t advance, floor, cap, cap_flag, steer, gain, speed, curve;
    uint32_t drift, before, after;
  } const cases[] = {
      // a = 1000, p = 20000: (2500 x 300) >> 10 = 732, toward zero on either side.
      {"steering right", 1000, 0, 0, 0, 20, 300, 0, 0, 0, 0x00000000, 0x000002DC},
      {"steering left", 1000, 0, 0, 0, 0xFFEC, 300, 0, 0, 0, 0x00000000, 0xFFFFFD24},
      // a below the floor: (100 + 300) / 2 = 200; p = 200 x 16 = 3200: (400 x 1024) >> 10 = 400.
      {"lower soft limit", 100, 300, 0, 0, 16, 1024, 0, 0, 0, 0, 400},
      // a at or above the cap (with +36 set): (2000 + 1000) / 2 = 1500 = p / 16.
      {"upper soft limit", 2000, 0, 1000, 0xFFFF, 16, 1024, 0, 0, 0, 0, 3000},
      // the 16-bit sum wraps before the halving: ($F000 + $2000) mod $10000 / 2 = $0800.
      {"soft limit wraps", 0xF000, 0, 0x2000, 0xFFFF, 8, 1024, 0, 0, 0, 0, (0x0800 * 8 >> 3) * 1024 >> 10},
      // curve code 5: table word 3 x 5 - 7 = 8, times the speed 100.
      {"curve", 0, 0, 0, 0, 0, 0, 100, 5, 0, 0x00010000, 0x00010320},
      {"negative curve code", 0, 0, 0, 0, 0, 0, 100, 0xFFFE, 0, 0x00010000, 0x00010000 - 1300},
      {"half drift toward zero", 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFD, 0x00010000, 0x0000FFFF},
      {"half drift", 0, 0, 0, 0, 0, 0, 0, 0, 0x00060003, 0x00010000, 0x00040001},
      {"on the upper limit: clamped, fraction 0", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00481234, 0x00480000},
      {"above it", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01001234, 0x00480000},
      {"on the lower limit: kept", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFB81234, 0xFFB81234},
      {"below it: its fraction $FFFF", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFB71234, 0xFFB8FFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(6);
    // Must come before the writes below, which it would otherwise clear.
    quiet_car();
    gb_ram16(kP1 + gram::pr_advance, c.advance);
    gb_ram16(kP1 + gram::pr_advance_floor, c.floor);
    gb_ram16(kP1 + gram::pr_advance_cap, c.cap);
    gb_ram16(kP1 + gram::pr_soft_cap_flag, c.cap_flag);
    gb_ram16(kP1 + gram::pr_steer, c.steer);
    gb_ram16(kP1 + gram::pr_lateral_gain, c.gain);
    gb_ram16(kP1 + gram::pr_speed, c.speed);
    gb_ram16(kP1 + gram::pr_curve_code, c.curve);
    gb_ram32(kP1 + gram::pr_drift, c.drift);
    gb_ram32(kP1 + gram::pr_lateral, c.before);
    ASSERT_EQ(gb_call(0x00D4C6, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kP1 + gram::pr_lateral), c.after);
  }
}

// Full lock against the lateral movement: effect 35, or 36 for a change of
// $58000 or more in a frame whose counter has bit 1 set; nothing with bit 0
// or bit 2 of the counter set, below full lock, with the movement, or below
// one unit.
TEST_F(RacePipeline, MotionLateralSound) {
  // change is in 1/65536 units, so $10000 is one unit. Counter 8 has bits 0 to 2 clear and gives
  // 35 even for a large change; 10 adds bit 1 and gives 36, but not for $57FFE, just under the
  // limit; 6 has bit 2 set and stays silent.
  struct Case {
    uint16_t steer;
    int32_t change;
    uint16_t counter;
    std::vector<uint16_t> effects;
  } const cases[] = {
      {32, -0x10000, 8, {35}},   {32, -0x60000, 10, {36}}, {32, -0x60000, 8, {35}}, {32, -0x57FFE, 10, {35}},
      {32, -0x60000, 1, {}},     {32, -0x60000, 3, {}},    {32, -0x10000, 4, {}},   {32, -0x10000, 5, {}},
      {32, -0x10000, 6, {}},     {32, -0x10000, 7, {}},    {32, -0xFFFE, 8, {}},    {32, 0x10000, 8, {}},
      {31, -0x60000, 8, {}},     {0xFFE1, 0x60000, 8, {}}, {0xFFE0, 0x10000, 0, {35}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.steer << " " << c.change << " " << c.counter);
    machine(7);
    quiet_car();
    // Wide limits keep the clamp out, so the lateral position moves by exactly the change under
    // test.
    lateral_limits(1000);
    gb_ram16(kP1 + gram::pr_steer, c.steer);  // no steering term: a = 0
    // The step adds half the drift, so twice the change is stored.
    gb_ram32(kP1 + gram::pr_drift, uint32_t(2 * c.change));
    gb_ram32(kP1 + gram::pr_lateral, 0x00100000);
    gb_ram16(gram::race_vblank_count, c.counter);
    ASSERT_EQ(gb_call(0x00D4C6, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kP1 + gram::pr_lateral), uint32_t(0x00100000 + c.change));
    EXPECT_EQ(d0_of_calls(kSfx), c.effects);
    if (!c.effects.empty()) {
      // Effects 35 and 36 are held to the same return address: they share one call and differ only
      // in the number passed.
      EXPECT_EQ(g_gb_call_log[0].ret, 0x00D642u);
    }
  }
}

// The armed advance: +168 takes a while it is negative and race_phase - 50 is
// not negative; player 1's $FF1972/$FF1974 are written for either player.
TEST_F(RacePipeline, MotionArmedAdvance) {
  // surge = 1 arms without the speed test; with surge = 0 the product of the speed difference and
  // the steering must reach $8000. The phase is compared as a signed number, so $FF06 lies below
  // 50.
  struct Case {
    const char* name;
    uint32_t rec;
    uint16_t armed, phase, speed, surge;
    bool arms;
  } const cases[] = {
      {"player 1", kP1, 0xFFFF, 50, 0x0300, 1, true},
      {"player 2, race_phase $FF06", kP2, 0x8000, 0xFF06, 0x0300, 1, false},
      {"player 2", kP2, 0x8000, 0x0064, 0x0300, 1, true},
      {"not armed", kP1, 5, 50, 0x0300, 1, false},
      {"phase 49", kP1, 0xFFFF, 49, 0x0300, 1, false},
      // |(+14 - a) x +16| = |(0x0300 - 0x0200) x 32| = $2000 < $8000: no arming.
      {"speed test fails", kP1, 0xFFFF, 50, 0x0300, 0, false},
      // (0x0600 - 0x0200) x 32 = $8000: not below.
      {"speed test passes", kP1, 0xFFFF, 50, 0x0600, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(8, c.rec);
    // Both records are prepared because arming player 2 also writes fields of player 1.
    quiet_car(kP1);
    quiet_car(c.rec);
    // Undoes the status of 1 from quiet_car, with which the armed block would be skipped.
    gb_ram16(c.rec + gram::pr_status, 0);
    gb_ram16(c.rec + gram::pr_advance, 0x0200);
    gb_ram16(c.rec + gram::pr_steer, 32);
    // With a gain of 0 the full-lock steering feeds the speed test but adds nothing to the lateral
    // position.
    gb_ram16(c.rec + gram::pr_lateral_gain, 0);
    gb_ram16(c.rec + gram::pr_speed, c.speed);
    gb_ram16(c.rec + gram::pr_surge_flag, c.surge);
    gb_ram16(c.rec + gram::pr_armed_advance, c.armed);
    gb_ram16(gram::race_phase, c.phase);
    // For player 1 this is the field set two lines up and must keep its value. For player 2 it
    // gets a marker, so the 0 written on arming can be seen.
    gb_ram16(kP1 + gram::pr_armed_advance, c.rec == kP1 ? c.armed : 0x7777);
    gb_ram16(kP1 + gram::pr_armed_set, 0x5555);
    ASSERT_EQ(gb_call(0x00D4C6, GB_TRANSLATED), 0);
    // For player 1 the field that is zeroed and the field that takes the advance are the same one,
    // so the advance has to be stored last to survive.
    EXPECT_EQ(ram16(c.rec + gram::pr_armed_advance), c.arms ? 0x0200 : c.armed);
    EXPECT_EQ(ram16(kP1 + gram::pr_armed_set), c.arms ? 1 : 0x5555);
    if (c.rec == kP2) {
      EXPECT_EQ(ram16(kP1 + gram::pr_armed_advance), c.arms ? 0 : 0x7777);
    }
  }
}

// ---------------------------------------------------------------- segment lookup

struct SegmentCase {
  // b0 and b1 are the signed step bytes of a segment, w10 and w12 its sums at the segment's start,
  // and sum_a and sum_b the results expected at the given position.
  const char* name;
  uint32_t position;
  int8_t b0, b1;
  uint16_t w10, w12, scale;
  int16_t sum_a, sum_b;
};

// Example "b1 = 64": the position's low word $1000 gives f = 256. Doubling 64 in 8 bits gives
// -128, the product term is -128, and the result is +128. In "scaled", 127 x 4095 / 128 = 4062, so
// sum_a is (320 + 4062) x 768 / 512 = 6573.
TEST_F(RacePipeline, SegmentLookup) {
  // Expectations worked out by hand: f = L >> 4; +22 = -(32 w12 + trunc(2b1 (8 bits) x f / 256));
  // +20 = trunc((32 w10 + trunc(b0 f / 128)) x scale / 512).
  const SegmentCase cases[] = {
      {"start of a segment", 0x00070000, 5, 3, 2, 3, 512, 64, -96},
      {"b0 = -1, f = 100 adds 0", 0x00070640, -1, 0, 2, 0, 512, 64, 0},
      {"b1 = 32", 0x00071000, 0, 32, 0, 0, 512, 0, -64},
      {"b1 = 64 turns the sign", 0x00071000, 0, 64, 0, 0, 512, 0, 128},
      {"negative product truncated", 0x00070030, -128, 0, 0, 0, 100, 0, 0},
      {"scaled", 0x0007FFFF, 127, -1, 10, 0xFFFF, 0x0300, int16_t((320 + 127 * 4095 / 128) * 0x300 / 512),
       int16_t(32 - (-2 * 4095 / 256))},
  };
  for (const SegmentCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine(9);
    clear_record(kP1);
    // Maps track unit 7, the upper word of every position above, to segment 12. The two numbers
    // differ, so using the unit directly as a segment number would fail.
    unit_segment(7, 12);
    gb_ram8(segment(12) + TrackSegment::curve_step, uint8_t(c.b0));
    gb_ram8(segment(12) + TrackSegment::profile_step, uint8_t(c.b1));
    gb_ram16(segment(12) + TrackSegment::curve_sum, c.w10);
    gb_ram16(segment(12) + TrackSegment::profile_sum, c.w12);
    gb_ram16(gram::curve_scale, c.scale);
    gb_ram32(kP1 + gram::pr_position_copy, c.position);
    gb_ram16(kP1 + gram::pr_speed, 0x1234);
    ASSERT_EQ(gb_call(0x00D644, GB_TRANSLATED), 0);
    // The byte is stored sign-extended to a word: -128 becomes $FF80.
    EXPECT_EQ(int16_t(ram16(kP1 + gram::pr_curve_code)), c.b0);
    EXPECT_EQ(int16_t(ram16(kP1 + gram::pr_segment_sum_a)), c.sum_a);
    EXPECT_EQ(int16_t(ram16(kP1 + gram::pr_segment_sum_b)), c.sum_b);
    EXPECT_EQ(ram8(kP1 + gram::pr_segment_number), 12);
    EXPECT_EQ(ram16(kP1 + gram::pr_speed_copy), 0x1234);
  }
}

// The registers the lookup leaves: the quarter of the segment in D7 and D0.
TEST_F(RacePipeline, SegmentLookupRegisters) {
  // The quarter is the top two bits of the position's low word: $BFFF >> 14 = 2.
  struct Case {
    uint16_t low, quarter;
  } const cases[] = {{0x0000, 0}, {0x3FFF, 0}, {0x4000, 1}, {0xBFFF, 2}, {0xFFFF, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    machine(10);
    unit_segment(7, 12);
    g_cpu.D[0] = 0x00070000u | c.low;
    ASSERT_EQ(gb_call(0x00D65E, GB_TRANSLATED), 0);
    // The upper word keeps the fraction and the lower word is an offset into the table: 16 bytes
    // per record plus 2 per quarter. For $BFFF that is $BFFF00C4, as 192 + 4 = $C4.
    EXPECT_EQ(g_cpu.D[7], uint32_t(c.low) << 16 | (16 * 12 + 2 * c.quarter));
    EXPECT_EQ(g_cpu.D[0], 0x00070000u | (2 * c.quarter));
    EXPECT_EQ(g_cpu.D[3] & 0xFFFF, uint32_t(c.low >> 4));
    EXPECT_EQ(g_cpu.A[0], gram::segment_table);
  }
}

// ---------------------------------------------------------------- marker flags and count

TEST_F(RacePipeline, MarkerFlags) {
  // Code 2 sets the first flag and leaves the other as it was, here $1234. Every other code tested
  // clears the first flag, and the second is then 1 for code 3 and 0 otherwise.
  struct Case {
    uint16_t code, flag3_before, flag2, flag3;
  } const cases[] = {{2, 0x1234, 1, 0x1234}, {3, 0, 0, 1}, {0, 1, 0, 0}, {1, 1, 0, 0}, {4, 1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    machine(11);
    gb_ram16(gram::segment_count, 40);
    unit_segment(45, 5);  // position 45 folds onto segment 5, as 5 does
    gb_ram16(segment(5) + TrackSegment::style_index, c.code);
    gb_ram32(kP1 + gram::pr_position_copy, 0x002D8000);
    gb_ram16(kP1 + gram::pr_marker_2_flag, 0x7777);
    gb_ram16(kP1 + gram::pr_marker_3_flag, c.flag3_before);
    ASSERT_EQ(gb_call(0x00CE18, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_marker_2_flag), c.flag2);
    EXPECT_EQ(ram16(kP1 + gram::pr_marker_3_flag), c.flag3);
    EXPECT_EQ(uint16_t(g_cpu.D[0]), c.code);
    // The fraction $8000 is the third quarter of the segment, yet the offset is a plain 16 x 5:
    // this step leaves out the quarter that the lookup at $00D65E adds.
    EXPECT_EQ(g_cpu.D[7], 0x80000000u | 16 * 5);
  }
}

// The latch makes a stay on codes 1 or 4 count once, until another code clears it. The message
// depends on the count after the increment: 2 becomes 3, which is one less than 4 laps and gives
// message 4; with 3 or 5 laps it gives message 2.
TEST_F(RacePipeline, MarkerCount) {
  struct Case {
    const char* name;
    uint16_t code, latch, count;
    uint8_t laps;
    uint16_t latch_after, count_after;
    std::vector<uint16_t> messages;
  } const cases[] = {
      {"first entry counts without a message", 1, 0, 0xFFFF, 3, 1, 0, {}},
      {"one before the laps: message 4", 4, 0, 2, 4, 1, 3, {4}},
      {"otherwise message 2", 1, 0, 2, 5, 1, 3, {2}},
      {"at the laps: message 2", 1, 0, 2, 3, 1, 3, {2}},
      {"past the laps: message 2", 1, 0, 5, 3, 1, 6, {2}},
      {"a stay counts once", 4, 1, 2, 4, 1, 2, {}},
      {"code 2 clears the latch only", 2, 1, 2, 4, 0, 2, {}},
      {"code 0", 0, 1, 2, 4, 0, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(12);
    unit_segment(9, 3);
    gb_ram16(segment(3) + TrackSegment::style_index, c.code);
    gb_ram32(kP1 + gram::pr_position_copy, 0x00090000);
    gb_ram16(kP1 + gram::pr_marker_latch, c.latch);
    gb_ram16(kP1 + gram::pr_marker_count, c.count);
    gb_ram8(kTrackRecord + TrackRecord::lap_byte, c.laps);
    ASSERT_EQ(gb_call(0x00DA82, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_marker_latch), c.latch_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_marker_count), c.count_after);
    EXPECT_EQ(d0_of_calls(kMessage), c.messages);
    for (const GbCallRecord& r : g_gb_call_log) {
      EXPECT_EQ(r.ret, kGbSentinel) << "a tail: the message start returns to the step's caller";
      // The message number goes in D0, checked above, with 0 in the low word of D1 and the record
      // in A4.
      EXPECT_EQ(uint16_t(r.cpu.D[1]), 0);
      EXPECT_EQ(r.cpu.A[4], kP1);
    }
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
}

// ---------------------------------------------------------------- forced-settings steering

TEST_F(RacePipeline, ForcedSteering) {
  // S = 0 here, so d = -(+4 >> 4).
  struct Case {
    // The control byte is 8 for |d| below 8, 10 from d = 8 up and 9 from d = -8 down. A lateral of
    // -112 gives d = 7 and still 8; -128 gives d = 8 and 10. The shift rounds down, so -15 gives d
    // = 1.
    int16_t lateral;
    uint8_t control;
  } const cases[] = {{-112, 8}, {112, 8}, {-128, 10}, {128, 9}, {0, 8}, {-32768, 10}, {32767, 9}, {-15, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lateral);
    machine(13);
    clear_record(kP1);
    gb_ram32(kP1 + gram::pr_position, 0x00208000);
    gb_ram32(kP1 + gram::pr_lateral, uint32_t(uint16_t(c.lateral)) << 16);
    ASSERT_EQ(gb_call(0x00D706, GB_TRANSLATED), 0);
    EXPECT_EQ(ram8(kP1 + gram::pr_controls), c.control);
    EXPECT_EQ(g_cpu.D[2], uint32_t(c.control));
  }
}

// The segment bytes ahead (records n + 1 and n + 2) and record 0's bytes 14
// and 15 make S; the same bytes of other records do nothing.
TEST_F(RacePipeline, ForcedSteeringReadsTheRoadAhead) {
  // A byte in the two records ahead counts with its sign reversed, while the two bytes of record 0
  // are halved and keep theirs: 16 >> 1 = 8 just reaches the threshold.
  struct Case {
    const char* name;
    uint32_t address;
    int8_t value;
    uint8_t control;
  } const cases[] = {
      {"record n + 1", segment(0x21), -16, 10},  // S = 16, d = 8
      {"record n + 2", segment(0x22), 16, 9},    // S = -16, d = -8
      {"record 0 byte 14", segment(0) + TrackSegment::band_low, 16, 10},
      {"record 0 byte 15", segment(0) + TrackSegment::band_high, -17, 9},  // -17 >> 1 = -9
      {"record n", segment(0x20), 100, 8},
      {"record 1 byte 14", segment(1) + TrackSegment::band_low, 100, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(14);
    clear_record(kP1);
    // Clears the records up to $2F, which covers record 0 and the records around $20, so the one
    // byte planted below is all that makes S. Planting it has to come after this loop.
    for (uint32_t a = segment(0); a < segment(0x30); a += 2) gb_ram16(a, 0);
    gb_ram32(kP1 + gram::pr_position, 0x00200000);
    gb_ram8(c.address, uint8_t(c.value));
    ASSERT_EQ(gb_call(0x00D706, GB_TRANSLATED), 0);
    EXPECT_EQ(ram8(kP1 + gram::pr_controls), c.control);
  }
}

// ---------------------------------------------------------------- edge sounds

TEST_F(RacePipeline, EdgeBands) {
  // The band numbers swap sides: band 2 is inner right and outer left, band 1 inner left and outer
  // right. While a count runs the edge bits are left alone. Otherwise they are 1 for right, 2 for
  // left, 3 beyond the outer band and 0 inside. A running sequence suppresses the effect but not
  // the band change.
  struct Case {
    const char* name;
    int16_t lateral;
    uint16_t band_before, sequence_b, advance;
    uint16_t band_after, bits_after;
    std::vector<uint16_t> effects;
  } const cases[] = {
      {"inner right: band 2", kEdgeK - 8, 0, 0, 0x0100, 0x020F, 0x5555, {36}},
      {"inner left: band 1", -(kEdgeK - 8), 0, 0, 0x0100, 0x010F, 0x5555, {36}},
      {"outer right: band 1", kEdgeK + 20, 0, 0, 0x0100, 0x010F, 0x5555, {36}},
      {"outer left: band 2", -(kEdgeK + 42), 0, 0, 0x0100, 0x020F, 0x5555, {36}},
      {"same band counts down", -(kEdgeK - 8), 0x010F, 0, 0x0100, 0x010E, 0x5555, {}},
      {"band changed", kEdgeK - 8, 0x0105, 0, 0x0100, 0x020F, 0x5555, {36}},
      {"sequence running: no effect", kEdgeK - 8, 0, 3, 0x0100, 0x020F, 0x5555, {}},
      {"count-down over: second half", -(kEdgeK - 8), 0x0100, 0, 0x0100, 0x0100, 2, {6}},
      {"between the bands", kEdgeK - 7, 0x0203, 0, 0x0100, 0, 1, {6}},
      {"between, left", -(kEdgeK + 19), 0x0203, 0, 0x0100, 0, 2, {6}},
      {"beyond the outer band", kEdgeK + 43, 0x0203, 0, 0x0100, 0, 3, {6}},
      {"inside", kEdgeK - 31, 0x0203, 0, 0x0100, 0, 0, {}},
      {"advance $00FF", kEdgeK + 43, 0, 0, 0x00FF, 0, 0, {}},
      {"negative advance", kEdgeK + 43, 0, 0, 0xFF00, 0, 0, {}},
      {"-32768", -32768, 0x0100, 0, 0x0100, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(15);
    gb_ram16(kP1 + gram::pr_lateral, uint16_t(c.lateral));
    gb_ram16(kP1 + gram::pr_edge_band, c.band_before);
    // A marker: $5555 afterwards means that the step did not write the edge bits.
    gb_ram16(kP1 + gram::pr_edge_bits, 0x5555);
    gb_ram16(kP1 + gram::pr_sequence_a, 0);
    gb_ram16(kP1 + gram::pr_sequence_b, c.sequence_b);
    gb_ram16(kP1 + gram::pr_advance, c.advance);
    ASSERT_EQ(gb_call(0x00CE5A, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_edge_band), c.band_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_edge_bits), c.bits_after);
    EXPECT_EQ(d0_of_calls(kSfx), c.effects);
  }
}

// Entering band 1 writes $010F and requests 36, the next call $010E, and
// after the count-down the band stays at $0100 and the edge bits follow.
TEST_F(RacePipeline, EdgeBandOverFrames) {
  machine(16);
  gb_ram16(kP1 + gram::pr_lateral, uint16_t(-(kEdgeK - 8)));
  gb_ram16(kP1 + gram::pr_advance, 0x0100);
  std::vector<uint16_t> bands;
  // Frame 0 enters the band at $010F, frames 1 to 15 count down to $0100, and frames 16 and 17
  // find the count at 0. Those last two each request effect 6.
  for (int frame = 0; frame < 18; ++frame) {
    ASSERT_EQ(gb_call(0x00CE5A, GB_TRANSLATED), 0);
    bands.push_back(ram16(kP1 + gram::pr_edge_band));
  }
  std::vector<uint16_t> expected;
  for (int n = 15; n >= 0; --n) expected.push_back(uint16_t(0x0100 + n));
  expected.push_back(0x0100);
  expected.push_back(0x0100);
  EXPECT_EQ(bands, expected);
  EXPECT_EQ(d0_of_calls(kSfx), (std::vector<uint16_t>{36, 6, 6}));
  EXPECT_EQ(ram16(kP1 + gram::pr_edge_bits), 2);
}

// ---------------------------------------------------------------- position steps

TEST_F(RacePipeline, PositionCopies) {
  // Copying can be held per player, by a status of 2, or for both, by the phase. The segment
  // pointers are still refreshed when copying is held. In a one-player race player 2 gets neither,
  // but its speed is copied all the same.
  struct Case {
    const char* name;
    uint16_t two_players, phase, status1, status2;
    bool copy1, copy2, p2_segment;
  } const cases[] = {
      {"both copied", 1, 0x0064, 0, 1, true, true, true},
      {"+26 = 2 holds player 1", 1, 0x0064, 2, 0, false, true, true},
      {"race_phase $FF06 holds both", 1, 0xFF06, 0, 0, false, false, true},
      {"one player", 0, 0x0064, 0, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(17);
    clear_record(kP1);
    clear_record(kP2);
    // Four units with four different segments: 4 and 8 are the old copies of players 1 and 2, 6
    // and 10 their new positions. The segment found tells which of the two was looked up.
    unit_segment(4, 9), unit_segment(6, 11), unit_segment(8, 13), unit_segment(10, 15);
    gb_ram16(gram::two_player_flag, c.two_players);
    gb_ram16(gram::race_phase, c.phase);
    const uint32_t recs[2] = {kP1, kP2};
    for (int p = 0; p < 2; ++p) {
      gb_ram32(recs[p] + gram::pr_position, uint32_t(6 + 4 * p) << 16 | 0x1234);
      gb_ram32(recs[p] + gram::pr_lateral, 0x00170000u + p);
      gb_ram32(recs[p] + gram::pr_position_copy, uint32_t(4 + 4 * p) << 16);
      gb_ram16(recs[p] + gram::pr_lateral_copy, 0x0909);
      gb_ram16(recs[p] + gram::pr_speed, uint16_t(0x0300 + p));
      gb_ram16(recs[p] + gram::pr_status, p ? c.status2 : c.status1);
    }
    ASSERT_EQ(gb_call(0x0088A2, GB_TRANSLATED), 0);
    const bool copy[2] = {c.copy1, c.copy2};
    for (int p = 0; p < 2; ++p) {
      SCOPED_TRACE(p + 1);
      EXPECT_EQ(ram16(recs[p] + gram::pr_speed_copy_frame), 0x0300 + p) << "copied in every race";
      EXPECT_EQ(ram32(recs[p] + gram::pr_position_copy), copy[p] ? uint32_t(6 + 4 * p) << 16 | 0x1234 : uint32_t(4 + 4 * p) << 16);
      EXPECT_EQ(ram16(recs[p] + gram::pr_lateral_copy), copy[p] ? 0x0017 : 0x0909);
      const bool handled = p == 0 || c.p2_segment;
      // The segment follows the copy as it stands after the step: 11 and 15 if the position was
      // copied, 9 and 13 if it was held.
      const uint32_t seg = segment(copy[p] ? 11 + 4 * p : 9 + 4 * p);
      // 0 is what clear_record left there, so it shows that the pointer was not written.
      EXPECT_EQ(ram32(recs[p] + gram::pr_segment_ptr), handled ? seg : 0);
      EXPECT_EQ(ram32(recs[p] + gram::pr_segment_ptr_2), handled ? seg : 0);
    }
    EXPECT_EQ(g_cpu.A[2], c.two_players ? kP2 : kP1);
  }
}

// +8 moves up by 4,000 per call and stops exactly at +0.
TEST_F(RacePipeline, PositionCatchUp) {
  // The result byte is $FF when the copy is set to the position because less than a full step was
  // left. A gap of exactly 4000 is closed by a normal step and returns 0, so $FF comes one call
  // later. A copy ahead of the position, gap -50, is pulled back at once.
  struct Case {
    int32_t gap;
    std::vector<int32_t> gaps_after;
    std::vector<uint8_t> results;
  } const cases[] = {
      {10000, {6000, 2000, 0}, {0x00, 0x00, 0xFF}},
      {4000, {0, 0}, {0x00, 0xFF}},
      {3999, {0}, {0xFF}},
      {-50, {0}, {0xFF}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gap);
    machine(18);
    gb_ram32(kP1 + gram::pr_position, 0x00400000);
    gb_ram32(kP1 + gram::pr_position_copy, uint32_t(0x00400000 - c.gap));
    // The calls build on each other: each starts from the copy the one before it left.
    for (size_t k = 0; k < c.gaps_after.size(); ++k) {
      ASSERT_EQ(gb_call(0x00DEF6, GB_TRANSLATED), 0);
      EXPECT_EQ(int32_t(0x00400000 - ram32(kP1 + gram::pr_position_copy)), c.gaps_after[k]) << k;
      EXPECT_EQ(uint8_t(g_cpu.D[0]), c.results[k]) << k;
    }
  }
}

}  // namespace
