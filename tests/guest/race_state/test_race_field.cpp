// The race field of the racing state: the car-order table, the finish step,
// the race positions with their position event, the track objects and the
// race random step, against their listings on seeded race states and in the
// cases of their behaviour.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "guest/race_state/race_field_fixture.h"

using namespace race_field_fixture;

namespace {

class RaceField : public ::testing::Test {
 protected:
  void SetUp() override { use_cart(); }
  void TearDown() override { gb_calls_reset(); }
};

// A random race field: records, cars, segments, objects, finish variables.
void random_field(std::mt19937& r) {
  // Every value below is drawn from r, so the same seed builds the same field again.
  machine(r());
  gb_ram16(gram::two_player_flag, pick<uint16_t>(r, {0, 1}));
  gb_ram16(gram::pal_flag, pick<uint16_t>(r, {0, 1}));
  const uint16_t n = pick<uint16_t>(r, {0, 1, 5, 17, 18});
  // The segment counts give a ring_back16_offset of 184 segments, of 0, and for 2 a wrapped upper
  // word of $FFF2.
  car_count(n, pick<uint16_t>(r, {200, 16, 2}));
  gb_ram16(gram::car_speed_bonus, pick<uint16_t>(r, {0, 50, 0xFFF0}));
  const uint32_t base = r();
  // car_count holds the index of the last entry, so n + 1 records are filled; n = 0 still leaves
  // one car.
  for (uint32_t i = 0; i <= n; ++i) {
    // The fixed gaps lie around $4000, the distance at which a car is held behind the one above
    // it. The gap is drawn anew for each car and multiplied by i, so the table need not be in
    // descending order.
    const uint32_t gap = pick<uint32_t>(r, {0, 0x3FFF, 0x4000, 0x4001, 0x10000, uint32_t(r())});
    put_car(i, {base - i * gap, uint16_t(r() % 400 - 200), pick<uint16_t>(r, {0, 100, 300, 0xFFFF, uint16_t(r())}),
                pick<uint16_t>(r, {0, 100, 300, uint16_t(r())}), pick<uint16_t>(r, {0, 1, 0xFFFE, 0x8000, 2})});
  }
  fill_random(gram::segment_lookup, gram::segment_lookup + 0x100, r);
  // Offsets $FF00 to $FFFF are -256 to -1 as signed words, so segment numbers just below 0 also
  // meet drawn bytes.
  fill_random(gram::segment_lookup + 0xFF00, gram::segment_lookup + 0x10000, r);
  // 256 records of 16 bytes: whatever byte the lookup holds, it names a filled record.
  fill_random(gram::segment_table, gram::segment_table + 16 * 256, r);
  // Both player records are filled with noise first; the fields that steer the routines are then
  // set over it, so this order must stay.
  fill_random(kP1, kP1 + 700, r);
  fill_random(kP2, kP2 + 700, r);
  for (uint32_t rec : {kP1, kP2}) {
    gb_ram32(rec + gram::pr_position, base - pick<uint32_t>(r, {0, 5, 0x20000, uint32_t(r())}));
    gb_ram16(rec + gram::pr_status, pick<uint16_t>(r, {0, 0, 1, 2}));
    gb_ram32(rec + gram::pr_finish_mark, pick<uint32_t>(r, {0xFFFFFFFF, 0, 1}));
    // 10 and 11 are the two sides of the top-ten limit in the finish step.
    gb_ram16(rec + gram::pr_race_position, pick<uint16_t>(r, {1, 10, 11, 20, 0}));
    gb_ram16(rec + gram::pr_finish_timer, pick<uint16_t>(r, {0, 0, 7}));
    // 3, 5, 2 and 7 are the cartridge's message codes, so a drawn code can equal the last one
    // shown; 0 equals none of them.
    gb_ram8(rec + gram::pr_position_message, pick<uint8_t>(r, {0, 3, 5, 2, 7}));
  }
  gb_ram32(gram::finish_position, base - pick<uint32_t>(r, {0, 0x8000, 0x40000, uint32_t(r())}));
  // From 9, one more finisher makes the ten that place the remaining players.
  gb_ram16(gram::finisher_count, pick<uint16_t>(r, {0, 3, 9, 19}));
  // Ranges from 0 to n + 1, where n + 1 means that every car of the table has finished.
  gb_ram16(gram::finished_car_count, uint16_t(r() % (n + 2)));
  gb_ram32(gram::race_clock, r());
  gb_ram16(gram::race_rng16_state, uint16_t(r()));
  const uint16_t objects = pick<uint16_t>(r, {0, 1, 4, 64});
  gb_ram16(gram::track_object_count, objects);
  // Each object gets the flight handler ($00E436) or the crossing handler ($00E46C) at random. The
  // fixed values reach their edges: $1FF0 + 159 passes $1FFF, and $7FF0 + $20 overflows a signed
  // word.
  for (uint32_t i = 0; i < objects; ++i)
    put_object(i, pick<uint16_t>(r, {0x1FF0, 0x1F00, 5, 0x7FF0, uint16_t(r())}),
               pick<uint16_t>(r, {0, 0x0D00, 1, uint16_t(r())}), pick<uint16_t>(r, {159, 0xFFF6, 0x20, uint16_t(r())}),
               uint16_t(r()), pick<uint16_t>(r, {0, 0, 1, 100}), (r() & 1) ? 0x00E436 : 0x00E46C);
  g_cpu.A[4] = kP2;
}

// Runs each of the nine routines on 48 random fields and expects the translation to agree with its
// listing; an empty string from gb_differential means no difference.
TEST_F(RaceField, TranslationsMatchListings) {
  std::mt19937 rng(10106);
  for (uint32_t address : {0x00D98Au, 0x00E22Cu, 0x00E348u, 0x00E3A6u, 0x00E3F8u, 0x00E418u, 0x00E436u, 0x00E46Cu,
                           0x00445Au}) {
    for (int i = 0; i < 48; ++i) {
      // Drawn outside the set-up, which builds its own generator from it, so each run of the
      // set-up gives the same state and the outer sequence does not depend on how often it runs.
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << address << " " << std::dec << i);
      EXPECT_EQ(gb_differential(address, [&] {
                  std::mt19937 r(seed);
                  random_field(r);
                  // Entered directly, the two object handlers have no loop before them to point A0
                  // at a record.
                  if (address == 0x00E436 || address == 0x00E46C) g_cpu.A[0] = gram::track_object_table;
                  // The position event works on the player whose record is in A4, so both players
                  // are tried.
                  if (address == 0x00E3A6) g_cpu.A[4] = (r() & 1) ? kP1 : kP2;
                }),
                "");
    }
  }
  expect_no_miss();
}

// ---------------------------------------------------------------- race random step

TEST_F(RaceField, RaceRandomStepFromPowerOnSeed) {
  machine(1);
  // $4261 is 16993; 16993 x 1509 + 41 is 25642478, whose low word is $45EE, the first value
  // expected below.
  gb_ram16(gram::race_rng16_state, 0x4261);
  g_cpu.D[0] = 0xAAAA0000;
  // One low word has bit 15 set and the other has not, so a word restore that extends the sign
  // shows in D1 and leaves D2 as it was.
  g_cpu.D[1] = 0x12348765, g_cpu.D[2] = 0x00001234;
  std::vector<uint16_t> first;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(gb_call(0x00445A, GB_TRANSLATED), 0);
    first.push_back(uint16_t(g_cpu.D[0]));
    if (i == 0) {
      EXPECT_EQ(g_cpu.D[0] >> 16, 0xAAAAu) << "upper word kept";
      EXPECT_EQ(g_cpu.D[1], 0xFFFF8765u) << "restored sign-extended";
      EXPECT_EQ(g_cpu.D[2], 0x00001234u);
      EXPECT_EQ(g_cpu.SR & 0x0C, 0) << "N and Z from $45EE";
    }
  }
  EXPECT_EQ(first, (std::vector<uint16_t>{0x45EE, 0x340F, 0xDC94, 0x348D, 0xC34A}));
  EXPECT_EQ(g_cpu.SR & 0x08, 0x08) << "N from $C34A";
  // Five calls are already made, so the count starts at 5. With the multiplier one more than a
  // multiple of 4 and an odd increment, the recurrence passes through all 65,536 words before it
  // repeats.
  for (int i = 5; i < 65536; ++i) ASSERT_EQ(gb_call(0x00445A, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::race_rng16_state), 0x4261) << "back at the seed after 65,536 calls";
}

// ---------------------------------------------------------------- car-order table

// One car alone on a wide segment (bounds -100..100 x 16).
void lone_car(uint16_t speed, uint16_t target, uint16_t pal, int16_t lateral = 0, uint16_t drift = 1) {
  // With car_count 0, entry 0 is the whole table. The segment number is the upper word of the
  // position, so $00100000 lies in segment $10, whose record 3 gives lateral bounds of -1600 and
  // 1600.
  machine(2);
  car_count(0);
  gb_ram16(gram::pal_flag, pal);
  gb_ram16(gram::car_speed_bonus, 0);
  segment(0x0010, 3, -100, 100);
  put_car(0, {0x00100000, uint16_t(lateral), speed, target, drift});
}

// The new speed is set before the car advances: from 100 toward 300 the advance is already 102. A
// rise is a 128th of the gap plus 1, a drop is taken at once, and with pal_flag 0 the advance is
// scaled down while the stored speed is not.
TEST_F(RaceField, SpeedTowardTheTargetAndTheAdvance) {
  struct Case {
    uint16_t speed, target, pal;
    uint16_t speed_after;
    uint32_t advance;
  } const cases[] = {
      {100, 300, 1, 102, 102},     // (200 / 128) + 1
      {300, 100, 1, 100, 100},     // at once
      {60, 60, 0, 60, 49},         // 60 x $D555 / $10000 = 49.99
      {60, 60, 1, 60, 60},
      {299, 300, 1, 300, 300},     // 0 + 1: reaches the target exactly
      {0xFFFF, 0x0000, 1, 0, 0},   // a target below: dropped to it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " -> " << c.target << " pal " << c.pal);
    lone_car(c.speed, c.target, c.pal);
    ASSERT_EQ(gb_call(0x00D98A, GB_TRANSLATED), 0);
    EXPECT_EQ(car(0).speed, c.speed_after);
    EXPECT_EQ(car(0).position, 0x00100000 + c.advance);
  }
  // From 100 toward 300 the speed rises every frame and ends exactly at 300.
  lone_car(100, 300, 1);
  uint16_t last = 100;
  for (int f = 0; f < 200; ++f) {
    // Puts the car back at the start of segment $10 before each frame. The gap of 200 closes by 2
    // for 37 frames, down to 126, then by 1 for 126 more, so 163 of the 200 frames reach the
    // target.
    gb_ram32(gram::car_table, 0x00100000);
    ASSERT_EQ(gb_call(0x00D98A, GB_TRANSLATED), 0);
    EXPECT_LE(car(0).speed, 300);
    EXPECT_GE(car(0).speed, last);
    last = car(0).speed;
  }
  EXPECT_EQ(last, 300);
}

// Outside the bounds the car moves 4 inward and its drift is not added in that frame; the drift is
// negated only if it still points outward. The upper bound itself counts as outside, the lower one
// as inside.
TEST_F(RaceField, DriftAtAndInsideTheBounds) {
  struct Case {
    int16_t lateral;
    uint16_t drift;
    int16_t lateral_after;
    uint16_t drift_after;
  } const cases[] = {
      {0, 3, 3, 3},                   // inside: +V
      {1600, 3, 1596, 0xFFFD},        // exactly on the upper bound: pushed down, step turned down
      {1700, 0xFFFD, 1696, 0xFFFD},   // beyond, already downward
      {-1601, 0xFFFD, -1597, 3},      // below the lower bound: pushed up, step turned up
      {-1600, 0xFFFD, -1603, 0xFFFD}, // on the lower bound counts as inside
      {-1700, 0x8000, -1696, 0x8000}, // negating $8000 leaves $8000
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lateral);
    // Speed and target 0 keep the car in segment $10, so only the lateral words move.
    lone_car(0, 0, 1, c.lateral, c.drift);
    ASSERT_EQ(gb_call(0x00D98A, GB_TRANSLATED), 0);
    EXPECT_EQ(int16_t(car(0).lateral), c.lateral_after);
    EXPECT_EQ(car(0).drift, c.drift_after);
  }
}

TEST_F(RaceField, HeldBehindTheCarAboveExchangesPaceWords) {
  machine(3);
  car_count(1);
  gb_ram16(gram::pal_flag, 1);
  segment(0x0010, 3, -100, 100);
  // The follower starts in segment $0F, just below the front car's segment; both use record 3 and
  // so have the same bounds.
  segment(0x000F, 3, -100, 100);
  put_car(0, {0x00100000, 0, 10, 10, 1});
  // The follower starts 50 short of the $4000 distance. Its 200 against the front car's 10 would
  // bring it 140 too close, so it is set back to the limit.
  put_car(1, {0x00100000 - 0x4000 - 50, 0, 200, 200, 2});
  ASSERT_EQ(gb_call(0x00D98A, GB_TRANSLATED), 0);
  const Car front = car(0), held = car(1);
  EXPECT_EQ(front.position, 0x00100000u + 10);
  EXPECT_EQ(held.position, front.position - 0x4000) << "exactly $4000 behind";
  // The front car had already advanced by its old speed of 10, so the 200 it takes over first
  // counts in the next frame.
  EXPECT_EQ(front.speed, 200) << "the car ahead takes the follower's speed";
  EXPECT_EQ(held.speed, 10);
  EXPECT_EQ(front.target, 200);
  EXPECT_EQ(front.drift, 2);
  EXPECT_EQ(held.target, 10);
  EXPECT_EQ(held.drift, 1);
}

TEST_F(RaceField, EntryZeroHeldAgainstTheLastPlusRingBack) {
  machine(4);
  car_count(2, 40);  // ring_back16_offset = 24 segments
  gb_ram16(gram::pal_flag, 1);
  segment(0x001F, 3, -100, 100);
  segment(0x0007, 3, -100, 100);
  // The limit is $00070000 + $00180000 = $001F0000, just where entry 0 starts, so its whole
  // advance of 500 is taken back and the exchange follows.
  put_car(0, {0x001F0000, 0, 500, 500, 1});
  put_car(1, {0x000A0000, 0, 0, 0, 1});
  put_car(2, {0x00070000, 0, 7, 7, 2});
  ASSERT_EQ(gb_call(0x00D98A, GB_TRANSLATED), 0);
  EXPECT_EQ(car(0).position, 0x00070000u + 0x00180000u) << "the last car's stored position plus ring_back16_offset";
  EXPECT_EQ(car(0).speed, 7) << "exchanged with the last car";
  // Entry 0 is handled before the last entry, so the exchanged speed takes effect within the same
  // call, unlike that of a front car already passed.
  EXPECT_EQ(car(2).position, 0x00070000u + 500) << "the last car ran with the speed handed to it";
  EXPECT_EQ(car(2).speed, 500);
  EXPECT_EQ(car(2).target, 500);
}

// ---------------------------------------------------------------- finish step

void finish_race(uint16_t two_player) {
  // Nobody has finished: both players and all four cars stand $00100000 short of finish_position,
  // and each test moves the ones it needs over the line.
  machine(5);
  gb_ram16(gram::two_player_flag, two_player);
  car_count(3);
  gb_ram32(gram::finish_position, 0x00500000);
  // The finish times come from the upper word of the clock, here 100.
  gb_ram32(gram::race_clock, 0x00640000);
  gb_ram16(gram::finisher_count, 0), gb_ram16(gram::finished_car_count, 0);
  for (uint32_t i = 0; i < 4; ++i) put_car(i, {0x00400000 - i, 0, 0, 0, 0});
  for (uint32_t rec : {kP1, kP2}) {
    gb_ram32(rec + gram::pr_position, 0x00400000);
    gb_ram16(rec + gram::pr_status, 0), gb_ram32(rec + gram::pr_finish_mark, 0xFFFFFFFF);
    gb_ram16(rec + gram::pr_finish_timer, 0);
  }
  gb_ram16(kP1 + gram::pr_race_position, 2), gb_ram16(kP2 + gram::pr_race_position, 3);
}

TEST_F(RaceField, PlayerAndCarFinishingTogetherGetSuccessiveTimes) {
  finish_race(1);
  gb_ram32(kP1 + gram::pr_position, 0x00500001);
  // Car 0 passes the line in the same call as player 1. Each recorded finisher takes the current
  // tick and moves the clock on by one, hence 100 and 101 and a clock of 102.
  put_car(0, {0x00500000 + 0x20000, 0, 0, 0, 0});
  ASSERT_EQ(gb_call(0x00E22C, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::finish_time_table), 100);
  EXPECT_EQ(ram16(gram::finish_time_table + 2), 101);
  EXPECT_EQ(ram32(gram::race_clock), 0x00660000u) << "two ticks on";
  EXPECT_EQ(ram16(gram::finisher_count), 2);
  EXPECT_EQ(ram16(gram::finished_car_count), 1);
  EXPECT_EQ(ram16(kP1 + gram::pr_status), 2);
  EXPECT_EQ(ram16(kP1 + gram::pr_finish_timer), 1);
  EXPECT_EQ(ram16(kP2 + gram::pr_status), 0);
  ASSERT_EQ(g_gb_call_log.size(), 1u);
  EXPECT_EQ(g_gb_call_log[0].address, 0x025114u);
  EXPECT_EQ(g_gb_call_log[0].ret, 0x00E29Au);
  EXPECT_EQ(g_gb_call_log[0].cpu.D[0] & 0xFF, 0x29u);
  EXPECT_EQ(g_gb_call_log[0].cpu.A[4], kP2) << "the request names player 2's record";
  EXPECT_EQ(g_cpu.D[0], 0x00500000u) << "finish_position again after the call";
  // A car exactly on finish_position has not passed it.
  put_car(1, {0x00500000, 0, 0, 0, 0});
  // Entry 0 is still past the line but is not counted again, so the count stays at 1 for both
  // cars.
  ASSERT_EQ(gb_call(0x00E22C, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(gram::finished_car_count), 1);
}

TEST_F(RaceField, PlayerTwoFinishesSilentlyAndOutsideTheTopTen) {
  finish_race(1);
  gb_ram32(kP2 + gram::pr_position, 0x00600000);
  gb_ram32(kP1 + gram::pr_position, 0x00600000);
  // Player 1 is past the line too, but a race position above 10 keeps it from being recorded; only
  // player 2 takes a place.
  gb_ram16(kP1 + gram::pr_race_position, 11);
  ASSERT_EQ(gb_call(0x00E22C, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(kP1 + gram::pr_status), 0) << "position 11: no entry";
  EXPECT_EQ(ram16(kP2 + gram::pr_status), 2);
  EXPECT_EQ(ram16(gram::finisher_count), 1);
  ASSERT_EQ(g_gb_call_log.size(), 1u);
  EXPECT_EQ(g_gb_call_log[0].ret, 0x00E2EEu);
  EXPECT_EQ(ram16(kP2 + gram::pr_status), 2) << "the request meets +26 = 2: no sound for player 2";
}

TEST_F(RaceField, TenFinishersPlaceTheRestOutsideTheTopTen) {
  for (uint16_t two : {0, 1}) {
    SCOPED_TRACE(two);
    finish_race(two);
    gb_ram16(gram::finisher_count, 9);
    // This car is the tenth finisher. Both players are still short of the line and get status 1 in
    // the same call.
    put_car(0, {0x00600000, 0, 0, 0, 0});
    gb_ram16(kP1 + gram::pr_race_position, 11);
    gb_ram16(kP2 + gram::pr_race_position, 0x0012);
    gb_ram16(kP2 + gram::pr_status, 2);
    ASSERT_EQ(gb_call(0x00E22C, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(gram::finisher_count), 10);
    EXPECT_EQ(ram16(kP1 + gram::pr_status), 1);
    EXPECT_EQ(ram16(kP2 + gram::pr_status), 1) << "also over 2, also in a one-player race";
  }
}

TEST_F(RaceField, RecordedPlayerWithAStatusOnlyWhenItsMarkIsZero) {
  for (uint32_t mark : {0xFFFFFFFFu, 0u}) {
    finish_race(0);
    gb_ram32(kP1 + gram::pr_position, 0x00600000);
    // A status other than 0 normally keeps a player past the line from being recorded again; a
    // finish mark of 0 lets it through, and the mark is then 1.
    gb_ram16(kP1 + gram::pr_status, 1);
    gb_ram32(kP1 + gram::pr_finish_mark, mark);
    ASSERT_EQ(gb_call(0x00E22C, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(gram::finisher_count), mark ? 0 : 1) << mark;
    EXPECT_EQ(ram32(kP1 + gram::pr_finish_mark), mark ? mark : 1u);
  }
}

// ---------------------------------------------------------------- positions

void positions_race(uint16_t two_player) {
  // Three cars at $00300000, $00200000 and $00100000 give a player's rank by eye. The position
  // tests and event() all start from here, with an empty call log from machine().
  machine(6);
  gb_ram16(gram::two_player_flag, two_player);
  car_count(2);
  put_car(0, {0x00300000, 0, 0, 0, 0});
  put_car(1, {0x00200000, 0, 0, 0, 0});
  put_car(2, {0x00100000, 0, 0, 0, 0});
  for (uint32_t rec : {kP1, kP2}) {
    gb_ram32(rec + gram::pr_finish_mark, 0xFFFFFFFF);
    gb_ram16(rec + gram::pr_status, 0);
    gb_ram8(rec + gram::pr_position_message, 0);
  }
  gb_ram16(gram::race_rng16_state, 0);
}

// A rank is 1 plus the number of cars and players strictly ahead. In the third case $00300000,
// $00250000 (player 2) and $00200000 are ahead of $00150000, which gives 4.
TEST_F(RaceField, PositionsByTrackPosition) {
  struct Case {
    uint16_t two;
    uint32_t p1, p2;
    uint16_t pos1, pos2;
  } const cases[] = {
      {1, 0x00400000, 0x00000001, 1, 5},   // ahead of all; behind all: car_count + 3
      {1, 0x00200000, 0x00200000, 2, 2},   // equal positions share the better rank
      {0, 0x00150000, 0x00250000, 4, 0xEEEE},  // player 2 counts as a car; its +210 is not written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.p1 << " " << c.p2);
    positions_race(c.two);
    gb_ram32(kP1 + gram::pr_position, c.p1), gb_ram32(kP2 + gram::pr_position, c.p2);
    // Player 1 starts with the rank it will get, so it raises no event. Player 2 starts with
    // $EEEE, which no rank equals, so a write to it shows and counts as a change.
    gb_ram16(kP1 + gram::pr_race_position, c.pos1), gb_ram16(kP2 + gram::pr_race_position, 0xEEEE);
    ASSERT_EQ(gb_call(0x00E348, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_race_position), c.pos1);
    EXPECT_EQ(ram16(kP2 + gram::pr_race_position), c.pos2);
    // Player 1's position was unchanged: only player 2's changed position fires.
    int events = 0;
    for (const GbCallRecord& r : g_gb_call_log) events += r.address == 0x0250E2;
    EXPECT_EQ(events, c.two && c.pos2 != 0xEEEE ? 1 : 0);
  }
  // A finished and placed player keeps its position.
  positions_race(0);
  // Ahead of every car, player 1 would be ranked far better than 9 if its status of 2 did not hold
  // the old value.
  gb_ram32(kP1 + gram::pr_position, 0x00400000);
  gb_ram16(kP1 + gram::pr_race_position, 9), gb_ram16(kP1 + gram::pr_status, 2);
  ASSERT_EQ(gb_call(0x00E348, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(kP1 + gram::pr_race_position), 9);
  EXPECT_TRUE(g_gb_call_log.empty());
}

// The calls of one event of player 1 from position 7: sound, then banner.
std::vector<GbCallRecord> event(uint16_t seed, uint8_t last_message) {
  positions_race(0);
  gb_ram32(kP1 + gram::pr_position, 0x00400000);
  // No car is ahead of player 1, so its new rank cannot be 7 and the event is certain to fire.
  gb_ram16(kP1 + gram::pr_race_position, 7);
  gb_ram8(kP1 + gram::pr_position_message, last_message);
  gb_ram16(gram::race_rng16_state, seed);
  EXPECT_EQ(gb_call(0x00E348, GB_TRANSLATED), 0);
  return g_gb_call_log;
}

// Seed 0 rolls 41 ($0029), where bit 5 asks for the blank request. Seed 1 rolls 1550 ($060E),
// which has none of the three bits; its low two bits are 2, the index of code 2.
TEST_F(RaceField, PositionEventRollsForAMessageOrTheBlankRequest) {
  // The first roll of each seed decides: bit 15, 5 or 6 set gives the blank
  // request; else the table byte (roll AND 3), unless it is +657.
  for (uint16_t seed = 0; seed < 64; ++seed) {
    SCOPED_TRACE(seed);
    const uint16_t r = lcg(seed);
    const uint8_t codes[4] = {3, 5, 2, 7};
    // A last message of 0 matches none of the four codes, so no roll is turned down as a repeat.
    const std::vector<GbCallRecord> calls = event(seed, 0);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].address, 0x0250E2u);
    EXPECT_EQ(calls[0].cpu.D[0] & 0xFFFF, 0x29u);
    EXPECT_EQ(calls[0].cpu.A[4], kP1);
    EXPECT_EQ(calls[1].address, 0x0102DCu);
    if ((r & 0x8060) != 0) {
      EXPECT_EQ(calls[1].cpu.D[0] & 0xFFFF, 0xFFFFu);
      EXPECT_EQ(calls[1].cpu.D[1] & 0xFFFF, 0u);
      EXPECT_EQ(calls[1].ret, 0x00E372u) << "a tail into the banner returns to the positions";
    } else {
      EXPECT_EQ(calls[1].cpu.D[0] & 0xFFFF, codes[r & 3]);
      EXPECT_EQ(calls[1].cpu.D[1] & 0xFFFF, 2u);
      EXPECT_EQ(calls[1].ret, 0x00E3E0u);
      EXPECT_EQ(ram8(kP1 + gram::pr_position_message), codes[r & 3]) << "accepted (D0 non-zero)";
    }
  }
}

TEST_F(RaceField, AllFourCodesEqualToTheLastEndInTheBlankRequest) {
  // Two words overwrite all four code bytes with 5, the last message given to event() below. Of
  // the seeds, 1 gets past the blank bits with its first roll and meets the repeated code; the
  // other three ask for the blank request at once.
  for (uint32_t a = kMessageCodes; a < kMessageCodes + 4; a += 2) gb_rom16(a, 0x0505);
  for (uint16_t seed : {0, 1, 0x1234, 0xFFFF}) {
    const std::vector<GbCallRecord> calls = event(seed, 5);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].cpu.D[0] & 0xFFFF, 0xFFFFu) << seed;
    EXPECT_EQ(ram8(kP1 + gram::pr_position_message), 5);
  }
}

TEST_F(RaceField, RefusedMessageKeepsTheLastCode) {
  // The first roll from 7 reaches the table.
  uint16_t seed = 0;
  while ((lcg(seed) & 0x8060) != 0) ++seed;
  // Set up by hand, not through event(), because the observer has to be in place between the
  // set-up and the call.
  positions_race(0);
  gb_ram32(kP1 + gram::pr_position, 0x00400000);
  gb_ram16(kP1 + gram::pr_race_position, 7);
  // 9 is not in the code table, so the drawn code differs from it and the banner is asked.
  gb_ram8(kP1 + gram::pr_position_message, 9);
  gb_ram16(gram::race_rng16_state, seed);
  g_gb_call_observer = [](const GbCallRecord& r) {
    if (r.address == 0x0102DC) g_cpu.D[0] &= 0xFFFF0000u;  // refused
  };
  ASSERT_EQ(gb_call(0x00E348, GB_TRANSLATED), 0);
  EXPECT_EQ(ram8(kP1 + gram::pr_position_message), 9);
}

// ---------------------------------------------------------------- track objects

uint16_t object_word(uint32_t i, uint32_t field) { return ram16(gram::track_object_table + 16 * i + field); }

TEST_F(RaceField, NoObjectsCallsNothing) {
  machine(8);
  gb_ram16(gram::track_object_count, 0);
  // A record that would fly if it were visited: it has height, a step and an upward speed, so
  // unchanged words prove that the count of 0 is obeyed.
  put_object(0, 100, 0x0D00, 5, 0x200, 0, 0x00E436);
  ASSERT_EQ(gb_call(0x00E418, GB_TRANSLATED), 0);
  EXPECT_EQ(object_word(0, TrackObject::position), 100);
  EXPECT_EQ(object_word(0, TrackObject::height), 0x0D00);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0u);
}

// A step is dropped when the sum is negative (5 - 10), when it overflows ($7FF0 + $20), or when
// the position is already negative, as with $FFF0, although that sum would be $0010. The vertical
// part runs in each case.
TEST_F(RaceField, FlightSteps) {
  struct Case {
    uint16_t position, step;
    uint16_t position_after;
  } const cases[] = {{5, 0xFFF6, 5}, {0x7FF0, 0x20, 0x7FF0}, {5, 3, 8}, {0xFFF0, 0x20, 0xFFF0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    machine(9);
    gb_ram16(gram::track_object_count, 1);
    put_object(0, c.position, 0x0D00, c.step, 0x0100, 0, 0x00E436);
    ASSERT_EQ(gb_call(0x00E418, GB_TRANSLATED), 0);
    EXPECT_EQ(object_word(0, TrackObject::position), c.position_after);
    EXPECT_EQ(object_word(0, TrackObject::vertical_speed), 0x00C0) << "lowered by 64 either way";
    // The speed is lowered before it is added: $0D00 + $00C0, not $0D00 + $0100.
    EXPECT_EQ(object_word(0, TrackObject::height), 0x0DC0);
  }
  // h + k v - 32 k (k + 1) until the first step below 0, which leaves 0.
  machine(9);
  gb_ram16(gram::track_object_count, 1);
  put_object(0, 0, 0x0D00, 1, 0x0100, 0, 0x00E436);
  int k = 0;
  // The height is still 192 after 14 calls; the formula gives -512 for the 15th, which is stored
  // as 0. The limit of 100 ends the loop if the object never lands.
  for (; k < 100 && object_word(0, TrackObject::height) != 0; ) {
    ++k;
    ASSERT_EQ(gb_call(0x00E418, GB_TRANSLATED), 0);
    const int expect = 0x0D00 + k * 0x100 - 32 * k * (k + 1);
    EXPECT_EQ(object_word(0, TrackObject::height), expect < 0 ? 0 : expect) << k;
    EXPECT_EQ(int16_t(object_word(0, TrackObject::vertical_speed)), 0x100 - 64 * k) << k;
  }
  EXPECT_EQ(k, 15);
  // The lateral step of 1 was also taken in the landing call, so the position is 15; with height 0
  // this further call leaves it there.
  ASSERT_EQ(gb_call(0x00E418, GB_TRANSLATED), 0);
  EXPECT_EQ(object_word(0, TrackObject::position), 15) << "at rest: nothing moves";
}

TEST_F(RaceField, CrossingDelayAndRestart) {
  machine(10);
  // The restart stores its drawn word at +6 from A4, so A4 must point at a known record; the $AAAA
  // put there below shows that it was overwritten.
  g_cpu.A[4] = kP2;
  gb_ram16(gram::track_object_count, 2);
  put_object(0, 0x1000, 0, 159, 0, 3, 0x00E46C);
  // Starts one step short of $1FFF, so the restart happens in the first call, while object 0 is
  // still waiting out its delay.
  put_object(1, 0x1FFF - 159, 0, 159, 0, 0, 0x00E46C);
  gb_ram16(gram::race_rng16_state, 0x0777);
  gb_ram16(kP2 + 6, 0xAAAA);
  std::vector<uint16_t> first;
  for (int call = 1; call <= 5; ++call) {
    ASSERT_EQ(gb_call(0x00E418, GB_TRANSLATED), 0);
    first.push_back(object_word(0, TrackObject::position));
    if (call == 1) {
      EXPECT_EQ(object_word(1, TrackObject::position), 0xE001) << "a sum of exactly $1FFF restarts";
      // $0777 steps to $009C, whose low five bits are 28, so the word is 172; the possible range
      // is 144 to 175.
      EXPECT_EQ(ram16(kP2 + 6), (lcg(0x0777) & 0x1F) + 144) << "into $FF1D28";
      EXPECT_EQ(object_word(1, TrackObject::lateral_speed), 159) << "the object keeps its step";
    }
  }
  EXPECT_EQ(first, (std::vector<uint16_t>{0x1000, 0x1000, 0x1000, 0x1000 + 159, 0x1000 + 2 * 159}))
      << "delay 3: the first move in call 4";
  // $1FFE is stored as it is.
  machine(10);
  gb_ram16(gram::track_object_count, 1);
  // One less than in the case above: the sum ends just below the restart limit, so the position is
  // stored and the random state stays as it was.
  put_object(0, 0x1FFE - 159, 0, 159, 0, 0, 0x00E46C);
  gb_ram16(gram::race_rng16_state, 0x0777);
  ASSERT_EQ(gb_call(0x00E418, GB_TRANSLATED), 0);
  EXPECT_EQ(object_word(0, TrackObject::position), 0x1FFE);
  EXPECT_EQ(ram16(gram::race_rng16_state), 0x0777) << "no draw";
}

}  // namespace
