// The car contact steps against their listings on seeded race states, and in
// the cases of their behaviour: the car-table position's window and contacts,
// car against car, the car step tail with its car events and look-ahead, and
// the timer step; the loops the cartridge never leaves on a zero track
// length or a message table of one code meet the runtime's watchdog.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "guest/car_steps/car_contact_fixture.h"

using namespace car_contact_fixture;

namespace {

class CarContact : public ::testing::Test {
 protected:
  void SetUp() override { use_cart(); }
  void TearDown() override { gb_calls_reset(); }
};

template <typename T>
T pick(std::mt19937& r, std::initializer_list<T> values) {
  return *(values.begin() + r() % values.size());
}

// ---------------------------------------------------------------- seeded states

void random_record(std::mt19937& r, uint32_t rec, uint16_t segs) {
  for (uint32_t a = rec; a < rec + 0x300; ++a) gb_ram8(a, uint8_t(r()));
  const uint32_t unit = r() % (3u * segs);
  gb_ram32(rec + gram::pr_position, pick<uint32_t>(r, {uint32_t(unit << 16 | (r() & 0xFFFF)), uint32_t(r() & 0x0003FFFF), 0x0000F000}));
  gb_ram32(rec + gram::pr_lateral, uint32_t(pick<uint16_t>(r, {0, 0xFFFF, 20, 0xFFE0, uint16_t(r())})) << 16 | (r() & 0xFFFF));
  gb_ram16(rec + gram::pr_speed, pick<uint16_t>(r, {0x0800, 0x1000, 0x1800, 0x8000, uint16_t(r())}));
  gb_ram16(rec + gram::pr_status, pick<uint16_t>(r, {0, 0, 0, 1}));
  gb_ram16(rec + gram::pr_vertical_speed, pick<uint16_t>(r, {0, 0, 0, 0x0100}));
  gb_ram16(rec + gram::pr_object_contact, pick<uint16_t>(r, {0, 0, 1}));
  gb_ram16(rec + gram::pr_contact_speed_diff,
           pick<uint16_t>(r, {0, 0x0800, 0x0C00, 0x1000, 0x1200, 0x1800, 0xF800, 0x8000, uint16_t(r())}));
  gb_ram16(rec + gram::pr_speed_copy, pick<uint16_t>(r, {0x0BFF, 0x0C00, 0x1100, 0x1300, uint16_t(r())}));
  gb_ram16(rec + gram::pr_sequence_a, pick<uint16_t>(r, {0, 0, 0, 0, 39}));
  gb_ram16(rec + gram::pr_sequence_b, pick<uint16_t>(r, {0, 0, 0, 0, 0xFFF0}));
  gb_ram16(rec + gram::pr_launch_timer, pick<uint16_t>(r, {0, 0, 0, 3}));
  gb_ram16(rec + gram::pr_use_timer, pick<uint16_t>(r, {0, 0, 0, 10}));
  gb_ram8(rec + gram::pr_hold_off_timer, pick<uint8_t>(r, {0, 0, 5}));
  gb_ram8(rec + gram::pr_uses_left, pick<uint8_t>(r, {0, 0, 2, 0xFF}));
  gb_ram8(rec + gram::pr_banner_step, pick<uint8_t>(r, {0, 3}));
  gb_ram8(rec + gram::pr_last_random_message, pick<uint8_t>(r, {3, 6, 12, 0}));
  gb_ram8(rec + gram::pr_last_timer_message, pick<uint8_t>(r, {21, 22, 25, 0}));
}

// Both records, car_table, segments, flags; the tables' fixture bytes as the
// cartridge has them (mixed codes), segment_count never 0.
void random_race(std::mt19937& r) {
  const uint16_t segs = pick<uint16_t>(r, {2, 100, 200, uint16_t(1 + r() % 250), uint16_t(0x8000 + r() % 0x100)});
  machine(r(), (r() & 1) ? kP1 : kP2);
  gb_ram16(gram::segment_count, segs);
  random_record(r, kP1, std::min<uint16_t>(segs, 250));
  random_record(r, kP2, std::min<uint16_t>(segs, 250));
  gb_ram16(gram::two_player_flag, pick<uint16_t>(r, {0, 1}));
  for (uint32_t a = gram::car_constants; a < gram::car_constants + 16; ++a) gb_ram8(a, uint8_t(r()));
  // The computer cars around the player's position, in descending order.
  const uint16_t count = uint16_t(1 + r() % 19);
  car_table_size(count);
  uint32_t pos = ram32(g_cpu.A[4] + gram::pr_position) + (r() % 0x30000) - 0x8000;
  const int16_t own = int16_t(ram16(g_cpu.A[4] + gram::pr_lateral));
  for (uint32_t i = 0; i < count; ++i) {
    car(i, pos, int16_t(own + pick<int>(r, {-57, -56, 0, 30, 55, 56, int(int16_t(r()))})),
        pick<uint16_t>(r, {0x0800, 0x1000, 0x2000, uint16_t(r())}), int16_t(pick<int>(r, {0, -5, 5, -32768})));
    pos -= pick<uint32_t>(r, {0x1000, 0x4000, 0x9000, uint32_t(r() % 0x20000)});
  }
  // The look-ahead's tables: segment numbers and object bytes with some of the five codes.
  for (uint32_t k = 0; k < 768; ++k) gb_ram8(gram::segment_wrap_table + k, uint8_t(r() % 200));
  for (uint32_t rec = 0; rec < 256; ++rec)
    for (uint32_t slot = 0; slot < 3; ++slot)
      object_byte(rec, slot, r() % 40 ? pick<uint8_t>(r, {0, 0x83, 0x84, 0xBD, 0x8B, 0x81}) :
                                        pick<uint8_t>(r, {0x8A, 0xF8, 0xF9, 0xFC, 0xFD}));
  gb_ram8(gram::track_effect_flag, pick<uint8_t>(r, {0, 0, 0, 0xFF}));
  gb_ram16(gram::race_vblank_count, uint16_t(r()));
  gb_ram16(gram::race_rng16_state, uint16_t(r()));
  gb_ram16(kBannerRefuse, pick<uint16_t>(r, {0, 0, 1}));
  // Pads: the use button this frame and the last.
  for (uint32_t rec : {kP1, kP2}) {
    gb_ram8(rec + gram::pr_controls, pick<uint8_t>(r, {0x00, 0x10, 0x10, 0xEF}));
    gb_ram8(rec + gram::pr_controls_previous, pick<uint8_t>(r, {0x00, 0x10}));
  }
  // Per routine: D0 as the car events and D1 as the look-ahead receive them.
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | pick<uint16_t>(r, {0x0BFF, 0x0C00, 0x0FFF, 0x1000, 0x11FF, 0x1200, 0x8000, uint16_t(r())});
  g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000) | pick<uint16_t>(r, {0, 16, 32, 48});
}

TEST_F(CarContact, TranslationsMatchListings) {
  struct Run {
    uint32_t address, states;
  } const runs[] = {{0x009408, 2000}, {0x009510, 1000}, {0x009520, 1000}, {0x009530, 1000},
                    {0x0091C8, 2000}, {0x00929A, 1000}, {0x009336, 1000}, {0x00E082, 1000}};
  std::mt19937 rng(11120);
  uint32_t total = 0;
  for (const Run& run : runs) {
    for (uint32_t i = 0; i < run.states; ++i, ++total) {
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << run.address << " " << std::dec << i);
      const std::string d = gb_differential(run.address, [&] {
        std::mt19937 r(seed);
        random_race(r);
        if (run.address == 0x009530) {  // the other car in registers, near the own one
          g_cpu.D[1] = ram32(g_cpu.A[4] + gram::pr_position) + (r() % 0x6000) - 0x3000 + pick<uint32_t>(r, {0, 0, 0x640000});
          g_cpu.D[2] = (g_cpu.D[2] & 0xFFFF0000) | uint16_t(ram16(g_cpu.A[4] + gram::pr_lateral) + (r() % 140) - 70);
        }
      });
      ASSERT_EQ(d, "");
    }
  }
  EXPECT_EQ(total, 10000u);
  expect_no_miss();
}

// The same runs with every register span refused, and the continuation
// entered with a word pair pushed (its RTS, or the banner's after its tail
// jump, returns into the pushed address).
TEST_F(CarContact, TranslationsMatchListingsWithoutSpansAndAsAContinuation) {
  std::mt19937 rng(11122);
  for (uint32_t address : {0x009408u, 0x009510u, 0x0091C8u, 0x00E082u, kContEntry}) {
    for (int i = 0; i < 300; ++i) {
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << address << " " << std::dec << i);
      ASSERT_EQ(gb_differential(address, [&] {
                  std::mt19937 r(seed);
                  random_race(r);
                  if (address != kContEntry) gb_refuse_spans();
                }),
                "");
    }
  }
  gb_allow_spans();
}

// ---------------------------------------------------------------- car-table position

constexpr uint32_t kPos = 0x00100000;  // the player's position in the window cases
constexpr uint16_t kSpeed = 0x1000;

// One car in car_table against player 1 (lateral 0, speed $1000); what
// happened: nothing, a sideways push of the entry or a rear contact.
enum class Outcome { kNone, kPush, kRear };

Outcome run_position(uint32_t position, int16_t gap, uint16_t speed) {
  machine(1);
  player(kP1, kPos, 100, kSpeed);
  gb_ram16(gram::car_constants + 2, 0xC000);
  car_table_size(1);
  const int16_t step = gap < 0 ? 5 : -5;  // towards the player: a push turns it
  car(0, position, int16_t(100 + gap), speed, step);
  EXPECT_EQ(gb_call(0x009408, GB_TRANSLATED), 0);
  const bool moved = ram32(kP1 + gram::pr_position) != kPos;
  const bool pushed = ram16(car_entry(0) + 4) != uint16_t(100 + gap) || ram16(car_entry(0) + 10) != uint16_t(step);
  EXPECT_FALSE(moved && pushed) << "a contact acts on one car only";
  return moved ? Outcome::kRear : pushed ? Outcome::kPush : Outcome::kNone;
}

TEST_F(CarContact, PositionWindowAndLateralReach) {
  struct Case {
    const char* name;
    int32_t ahead;
    int16_t gap;
    uint16_t speed;
    Outcome outcome;
  } const cases[] = {
      {"8192 behind is in", -8192, 0, kSpeed, Outcome::kPush},
      {"8193 behind is out", -8193, 0, kSpeed, Outcome::kNone},
      {"8191 ahead, slower", 8191, 0, 0x0800, Outcome::kRear},
      {"8192 ahead is out", 8192, 0, 0x0800, Outcome::kNone},
      {"gap -56 touches", 0, -56, kSpeed, Outcome::kPush},
      {"gap 55 touches", 0, 55, kSpeed, Outcome::kPush},
      {"gap 56 does not", 0, 56, kSpeed, Outcome::kNone},
      {"gap -57 does not", 0, -57, kSpeed, Outcome::kNone},
      {"level and slower", 0, 0, 0x0FFF, Outcome::kRear},
      {"level, equal speeds", 0, 0, kSpeed, Outcome::kPush},
      {"ahead and faster", 100, 0, 0x1001, Outcome::kPush},
      {"behind and slower", -1, 0, 0x0001, Outcome::kPush},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_position(kPos + uint32_t(c.ahead), c.gap, c.speed), c.outcome);
  }
}

// Level and slower: 8,192 behind the car, the speed scaled by word 1, the
// difference and bit 0 (bit 1 from $8000 on), the push k = (s >> 11) + 16
// and -8/+8 away from the car.
TEST_F(CarContact, RearContact) {
  struct Case {
    uint16_t speed, other;
    int16_t gap;
    uint16_t diff;
    uint8_t flags;
    uint16_t drift, push;
  } const cases[] = {
      {0x1000, 0x0800, 10, 0x0800, 1, uint16_t(-18), 8},
      {0x1000, 0x0800, -10, 0x0800, 1, 18, uint16_t(-8)},
      {0x9000, 0x1000, 0, 0x8000, 2, uint16_t(-(18 + 16)), 8},
      {0xF800, 0x0000, 0, 0xF800, 2, uint16_t(-(31 + 16)), 8},
  };
  for (const Case& c : cases) {
    machine(2);
    player(kP1, kPos, 100, c.speed);
    gb_ram16(gram::car_constants + 2, 0xC000);
    gb_ram8(kP1 + gram::pr_contact_flags, 0xFC);
    car_table_size(2);
    car(0, kPos + 0x8000, 100, 0x0100);
    car(1, kPos, int16_t(100 + c.gap), c.other, 7);
    ASSERT_EQ(gb_call(0x009408, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kP1 + gram::pr_position), kPos - 8192);
    EXPECT_EQ(ram16(kP1 + gram::pr_speed), uint16_t(c.speed * 3 / 4));
    EXPECT_EQ(ram16(kP1 + gram::pr_advance), uint16_t(c.speed * 3 / 4));
    EXPECT_EQ(ram16(kP1 + gram::pr_contact_speed_diff), c.diff);
    EXPECT_EQ(ram8(kP1 + gram::pr_contact_flags), c.flags) << "+659 cleared first";
    EXPECT_EQ(ram16(kP1 + gram::pr_drift), c.drift);
    EXPECT_EQ(ram16(kP1 + gram::pr_lateral_push), c.push);
    EXPECT_EQ(ram16(car_entry(1) + 4), uint16_t(100 + c.gap)) << "the entry is not moved";
    EXPECT_EQ(ram16(car_entry(1) + 10), 7);
  }
}

// The entry's lateral to 56 beside the player, its step turned away (0
// stays 0, $8000 stays $8000); the player's record untouched.
TEST_F(CarContact, SidewaysPush) {
  struct Case {
    int16_t gap, step;
    int16_t lateral_after, step_after;
  } const cases[] = {
      {-10, 0, -56 + 40, 0},   {-10, 5, -56 + 40, -5},          {-10, -5, -56 + 40, -5},
      {10, -5, 56 + 40, 5},    {10, -32768, 56 + 40, -32768},   {0, 5, 56 + 40, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gap << " " << c.step);
    machine(3);
    player(kP1, kPos, 40, kSpeed);
    gb_ram16(kP1 + gram::pr_contact_speed_diff, 0x1234);
    car_table_size(1);
    car(0, kPos + 50, int16_t(40 + c.gap), kSpeed, c.step);
    ASSERT_EQ(gb_call(0x009408, GB_TRANSLATED), 0);
    EXPECT_EQ(int16_t(ram16(car_entry(0) + 4)), c.lateral_after);
    EXPECT_EQ(int16_t(ram16(car_entry(0) + 10)), c.step_after);
    EXPECT_EQ(ram32(kP1 + gram::pr_position), kPos);
    EXPECT_EQ(ram16(kP1 + gram::pr_speed), kSpeed);
    EXPECT_EQ(ram16(kP1 + gram::pr_contact_speed_diff), 0);
  }
}

// Only the first car in the window is looked at; with none (or none in
// reach) the contact fields are still cleared.
TEST_F(CarContact, FirstCarInTheWindowOnly) {
  machine(4);
  player(kP1, kPos, 0, kSpeed);
  gb_ram16(kP1 + gram::pr_contact_speed_diff, 0x1234);
  gb_ram8(kP1 + gram::pr_contact_flags, 0xFF);
  car_table_size(3);
  car(0, kPos + 0x9000, 0, 0x0100);  // ahead of the window
  car(1, kPos + 100, 200, 0x0100);   // in the window, out of reach
  car(2, kPos - 100, 0, kSpeed, 3);  // in the window and in reach
  ASSERT_EQ(gb_call(0x009408, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(car_entry(1) + 4), 200);
  EXPECT_EQ(ram16(car_entry(2) + 4), 0);
  EXPECT_EQ(ram16(car_entry(2) + 10), 3);
  EXPECT_EQ(ram32(kP1 + gram::pr_position), kPos);
  EXPECT_EQ(ram16(kP1 + gram::pr_contact_speed_diff), 0);
  EXPECT_EQ(ram8(kP1 + gram::pr_contact_flags), 0);
}

// A player laps ahead of (or behind) the field is compared within one lap:
// the window moves by whole track lengths, the rear contact lands in the
// player's own lap.
TEST_F(CarContact, PlayerLapsAwayIsComparedWithinOneLap) {
  constexpr uint32_t kLap = 100u << 16;
  struct Case {
    int laps;
    int32_t ahead;  // the car relative to the player within the lap
    uint16_t speed;
    Outcome outcome;
  } const cases[] = {
      {1, -100, kSpeed, Outcome::kPush}, {3, 100, 0x0800, Outcome::kRear}, {-2, 100, 0x0800, Outcome::kRear},
      {1, 8192, 0x0800, Outcome::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.laps);
    const uint32_t e = 0x00300000;
    const uint32_t p = e - uint32_t(c.ahead) + uint32_t(c.laps) * kLap;
    machine(5);
    player(kP1, p, 0, kSpeed);
    gb_ram16(gram::car_constants + 2, 0x8000);
    car_table_size(1);
    car(0, e, 0, c.speed);
    ASSERT_EQ(gb_call(0x009408, GB_TRANSLATED), 0);
    const bool rear = ram32(kP1 + gram::pr_position) != p;
    const bool push = ram16(car_entry(0) + 4) != 0;
    EXPECT_EQ(rear ? Outcome::kRear : push ? Outcome::kPush : Outcome::kNone, c.outcome);
    if (rear) {
      EXPECT_EQ(ram32(kP1 + gram::pr_position), p + uint32_t(c.ahead) - 8192);
    }
  }
}

// ---------------------------------------------------------------- car against car

// Player 1 at kPos, lateral 40, speed $1000, against other-car registers.
void versus(uint32_t other_position, int16_t other_lateral, uint16_t other_speed) {
  machine(6);
  player(kP1, kPos, 40, kSpeed);
  gb_ram16(gram::car_constants + 2, 0x8000);
  gb_ram16(kP1 + gram::pr_lateral_push, 0xABCD);
  g_cpu.D[1] = other_position;
  g_cpu.D[2] = 0x77770000 | uint16_t(other_lateral);
  g_cpu.D[3] = 0x66660000 | other_speed;
}

// Reach: the gap first (the other position not looked at: D1 not swapped),
// then the other position's high word, then 0 .. 8191 ahead modulo the track.
TEST_F(CarContact, CarAgainstCarReach) {
  constexpr uint32_t kLap = 100u << 16;
  struct Case {
    const char* name;
    uint32_t other;
    int16_t gap;
    bool contact;
    uint32_t cycles;  // 0: not checked
  } const cases[] = {
      {"gap -57: out at once", kPos + 10, -57, false, 12 + 8 + 10 + 16},
      {"gap 56: out at once", kPos + 10, 56, false, 12 + 8 + 10 + 8 + 10 + 16},
      {"gap -56", kPos + 10, -56, true, 0},
      {"gap 55", kPos + 10, 55, true, 0},
      {"idle other record", 0x0000FFFF, 0, false, 12 + 8 + 10 + 8 + 10 + 4 + 4 + 10 + 16},
      {"level", kPos, 0, true, 0},
      {"8191 ahead", kPos + 8191, 0, true, 0},
      {"8192 ahead", kPos + 8192, 0, false, 0},
      {"just behind", kPos - 1, 0, false, 0},
      {"a lap behind, just ahead on the track", kPos - kLap + 100, 0, true, 0},
      {"two laps behind, just ahead on the track", kPos - 2 * kLap + 100, 0, true, 0},
      {"two laps ahead, just ahead on the track", kPos + 2 * kLap + 100, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    versus(c.other, int16_t(40 + c.gap), 0x0100);
    ASSERT_EQ(gb_call(0x009530, GB_TRANSLATED), 0);
    const bool contact = ram8(kP1 + gram::pr_contact_flags) != 0;
    EXPECT_EQ(contact, c.contact);
    if (c.cycles) {
      EXPECT_EQ(gb_cycles(), c.cycles);
    }
    if (c.cycles && c.gap != 0) {
      EXPECT_EQ(g_cpu.D[1], c.other) << "the position is not looked at";
    }
    if (contact) {
      const int64_t lap = kLap, distance = ((int64_t(int32_t(c.other - kPos)) % lap) + lap) % lap;
      EXPECT_EQ(ram32(kP1 + gram::pr_position), kPos + uint32_t(distance) - 8192);
    }
    EXPECT_EQ(ram16(kP1 + gram::pr_lateral_push), 0xABCD) << "+196 is never written";
  }
}

// Factor $8000 and speed $1000: v = $0800, k = ($0800 >> 10) + 16 = 18 away
// from the other car; the difference v - other speed and its bit added to +659.
TEST_F(CarContact, CarAgainstCarContact) {
  struct Case {
    int16_t gap;
    uint16_t other_speed;
    uint8_t flags_before, flags_after;
    uint16_t diff, drift;
  } const cases[] = {
      {5, 0x0100, 0x00, 0x01, 0x0700, uint16_t(-18)},
      {-5, 0x0100, 0x02, 0x03, 0x0700, 18},
      {0, 0x0900, 0x01, 0x03, 0xFF00, uint16_t(-18)},
  };
  for (const Case& c : cases) {
    versus(kPos + 0x1000, int16_t(40 + c.gap), c.other_speed);
    gb_ram8(kP1 + gram::pr_contact_flags, c.flags_before);
    ASSERT_EQ(gb_call(0x009530, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kP1 + gram::pr_position), kPos + 0x1000 - 8192);
    EXPECT_EQ(ram16(kP1 + gram::pr_speed), 0x0800);
    EXPECT_EQ(ram16(kP1 + gram::pr_advance), 0x0800);
    EXPECT_EQ(ram16(kP1 + gram::pr_drift), c.drift);
    EXPECT_EQ(ram16(kP1 + gram::pr_contact_speed_diff), c.diff);
    EXPECT_EQ(ram8(kP1 + gram::pr_contact_flags), c.flags_after);
  }
}

// The loaders hand the other record's +0, +4 word and +14 to the step at
// their call sites; the record at A4 alone changes.
TEST_F(CarContact, CarAgainstCarLoaders) {
  struct Case {
    uint32_t entry, own, other, ret;
  } const cases[] = {{0x009510, kP1, kP2, 0x00951E}, {0x009520, kP2, kP1, 0x00952E}};
  for (const Case& c : cases) {
    machine(7, c.own);
    player(c.own, kPos, 0, kSpeed);
    player(c.other, kPos + 0x1000, 10, 0x0200);
    gb_ram16(gram::car_constants + 2, 0x8000);
    gb_record_calls({0x009530}, GbPass::kDispatch);
    ASSERT_EQ(gb_call(c.entry, GB_TRANSLATED), 0);
    EXPECT_EQ(returns_of_calls(0x009530), std::vector<uint32_t>{c.ret});
    EXPECT_EQ(ram32(c.own + gram::pr_position), kPos + 0x1000 - 8192);
    EXPECT_EQ(ram16(c.own + gram::pr_drift), uint16_t(-18)) << "the other car on the upper side";
    EXPECT_EQ(ram16(c.own + gram::pr_contact_speed_diff), 0x0600);
    EXPECT_EQ(ram32(c.other + gram::pr_position), kPos + 0x1000);
    EXPECT_EQ(ram16(c.other + gram::pr_speed), 0x0200);
    // Out of reach: the loader's three moves, the call, the step's first three and both RTS.
    machine(7, c.own);
    player(c.own, kPos, 0, kSpeed);
    player(c.other, kPos, -57, kSpeed);
    ASSERT_EQ(gb_call(c.entry, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles(), 16u + 12 + 12 + 18 + 16 + (12 + 8 + 10 + 16));
  }
}

// ---------------------------------------------------------------- car step tail

// Player 1 with nothing running; the look-ahead clear and an even frame.
void tail_state(uint16_t diff, uint16_t object_contact = 0) {
  machine(8);
  record_steps();
  player(kP1, 0x00050000, 10, 0x2000);
  gb_ram16(kP1 + gram::pr_contact_speed_diff, diff);
  gb_ram16(kP1 + gram::pr_object_contact, object_contact);
  gb_ram16(kP1 + gram::pr_speed_copy, 0x1300);
  gb_ram8(kP1 + gram::pr_contact_flags, 0);
  gb_ram16(gram::race_vblank_count, 0x0100);
}

TEST_F(CarContact, TailCounterStepsAndEvents) {
  struct Case {
    const char* name;
    uint16_t diff, object_contact;
    std::vector<uint16_t> slot0, slot1, sound, events;
  } const cases[] = {
      {"no difference", 0, 0, {}, {}, {}, {}},
      {"$0800", 0x0800, 0, {2}, {}, {5}, {0x0800}},
      {"$1800", 0x1800, 0, {4}, {}, {5}, {0x1800}},
      {"$7FFF", 0x7FFF, 0, {4}, {}, {5}, {0x7FFF}},
      {"$F800", 0xF800, 0, {}, {2}, {5}, {}},
      {"$8000", 0x8000, 0, {}, {1}, {5}, {}},
      {"object contact", 0x0800, 1, {1}, {}, {}, {0x1300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tail_state(c.diff, c.object_contact);
    ASSERT_EQ(gb_call(0x0091C8, GB_TRANSLATED), 0);
    EXPECT_EQ(d0_of_calls(0x008BC8), c.slot0);
    EXPECT_EQ(d0_of_calls(0x008BEA), c.slot1);
    EXPECT_EQ(d0_of_calls(0x025114), c.sound);
    EXPECT_EQ(d0_of_calls(0x00929A), c.events);
    if (!c.events.empty()) {
      EXPECT_EQ(d1_of_calls(0x00929A), std::vector<uint16_t>{0});
    }
    EXPECT_EQ(g_cpu.A[7], kSp) << "the object path's push and pop";
  }
}

// The event step is skipped while a sequence runs or the car is in the air.
TEST_F(CarContact, TailSkipsTheEventStep) {
  struct Case {
    uint16_t object_contact, sequence_a, sequence_b, vertical;
  } const cases[] = {{0, 1, 0, 0}, {0, 0, 0xFFF0, 0}, {0, 0, 0, 0x0100}, {1, 1, 0, 0}, {1, 0, 0, 0xFF00}};
  for (const Case& c : cases) {
    tail_state(0x1300, c.object_contact);
    gb_ram16(kP1 + gram::pr_sequence_a, c.sequence_a);
    gb_ram16(kP1 + gram::pr_sequence_b, c.sequence_b);
    gb_ram16(kP1 + gram::pr_vertical_speed, c.vertical);
    ASSERT_EQ(gb_call(0x0091C8, GB_TRANSLATED), 0);
    EXPECT_TRUE(d0_of_calls(0x00929A).empty());
    EXPECT_EQ(ram16(kBannerCalls), 0);
  }
}

// A started event puts both speeds to the copy and starts no message.
TEST_F(CarContact, TailEventStartedRestoresTheSpeed) {
  tail_state(0x1300);
  gb_ram8(kP1 + gram::pr_contact_flags, 1);
  ASSERT_EQ(gb_call(0x0091C8, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(kP1 + gram::pr_sequence_a), 39);
  EXPECT_EQ(ram16(kP1 + gram::pr_speed), 0x1300);
  EXPECT_EQ(ram16(kP1 + gram::pr_advance), 0x1300);
  EXPECT_EQ(ram16(kBannerCalls), 0);
}

// No event (a weak difference), bit 0 of +659: a message code drawn from the
// four ROM bytes by the random word's low bits, drawn again while it equals
// +658, none after a negative word; a refused banner keeps +658.
TEST_F(CarContact, TailRandomMessage) {
  struct Case {
    uint8_t flags, last;
    uint16_t refuse;
  } const cases[] = {{1, 3, 0}, {1, 6, 0}, {1, 12, 0}, {1, 3, 1}, {2, 3, 0}};
  for (const Case& c : cases) {
    for (uint16_t state : {0x0000, 0x1234, 0x7FFE, 0xBEEF, 0x4321}) {
      SCOPED_TRACE(testing::Message() << int(c.last) << " " << state << " " << c.refuse);
      tail_state(0x0800);
      gb_ram8(kP1 + gram::pr_contact_flags, c.flags);
      gb_ram8(kP1 + gram::pr_last_random_message, c.last);
      gb_ram16(gram::race_rng16_state, state);
      gb_ram16(kBannerRefuse, c.refuse);
      // The test's own draw: codes 3, 6, 3, 12 (the cartridge's fixture bytes).
      static constexpr uint8_t kCodes[4] = {3, 6, 3, 12};
      int code = -1;
      uint16_t x = state;
      if (c.flags & 1) {
        for (;;) {
          x = rng_next(x);
          if (x & 0x8000) break;
          if (kCodes[x & 3] != c.last) {
            code = kCodes[x & 3];
            break;
          }
        }
      }
      ASSERT_EQ(gb_call(0x0091C8, GB_TRANSLATED), 0);
      EXPECT_EQ(ram16(gram::race_rng16_state), x);
      EXPECT_EQ(d0_of_calls(0x0102DC), code < 0 ? std::vector<uint16_t>{} : std::vector<uint16_t>{uint16_t(code)});
      if (code >= 0) {
        EXPECT_EQ(d1_of_calls(0x0102DC), std::vector<uint16_t>{1});
      }
      EXPECT_EQ(ram8(kP1 + gram::pr_last_random_message), code < 0 || c.refuse ? c.last : code);
    }
  }
}

// Entered as a continuation with a word pair pushed: the RTS of the tail (or
// of the banner after the event step's tail jump) returns into the pushed
// address; without a contact, with a message, and through the object path.
TEST_F(CarContact, TailAsAContinuation) {
  struct Case {
    uint16_t diff, object_contact, vblank;
  } const cases[] = {{0, 0, 0}, {0x0800, 0, 0}, {0x1300, 1, 1}, {0x1300, 1, 0}};
  for (const Case& c : cases) {
    tail_state(c.diff, c.object_contact);
    gb_ram16(gram::race_vblank_count, c.vblank);
    ASSERT_EQ(gb_call(kContEntry, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kContMark), 0x5A5A);
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
}

// ---------------------------------------------------------------- car events

// Player 1 with the lateral word `lateral`, the banner on show (+674 5, +675 2).
void events_state(uint16_t strength, int16_t lateral = 10) {
  machine(9);
  record_steps();
  player(kP1, 0x00050000, lateral, 0x2000);
  gb_ram8(kP1 + gram::pr_banner_code, 5);
  gb_ram8(kP1 + gram::pr_banner_step, 2);
  gb_ram16(gram::race_vblank_count, 0x0100);
  g_cpu.D[0] = 0xAAAA0000 | strength;
}

TEST_F(CarContact, EventStrengths) {
  struct Case {
    uint16_t strength;
    std::vector<uint16_t> look_ahead;  // D1.w it received
    uint16_t sequence_b, sequence_a;
  } const cases[] = {
      {0x0BFF, {}, 0, 0},    {0x0C00, {16}, 16, 0}, {0x0FFF, {16}, 16, 0}, {0x1000, {32}, 32, 0},
      {0x11FF, {32}, 32, 0}, {0x1200, {32}, 0, 39}, {0x8000, {32}, 0, 39}, {0xFFFF, {32}, 0, 39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.strength);
    events_state(c.strength);
    ASSERT_EQ(gb_call(0x00929A, GB_TRANSLATED), 0);
    EXPECT_EQ(d1_of_calls(0x009336), c.look_ahead);
    EXPECT_EQ(ram16(kP1 + gram::pr_sequence_b), c.sequence_b);
    EXPECT_EQ(ram16(kP1 + gram::pr_sequence_a), c.sequence_a);
    const bool started = c.sequence_a || c.sequence_b;
    EXPECT_EQ(ram8(kP1 + gram::pr_sequence_divider), started ? 1 : 0);
    EXPECT_EQ(ram8(kP1 + gram::pr_banner_code), started ? 0 : 5) << "cleared with +675 only when a sequence starts";
    EXPECT_EQ(ram8(kP1 + gram::pr_banner_step), started ? 0 : 2);
    EXPECT_TRUE(d0_of_calls(0x008BC8).empty());
    EXPECT_EQ(ram16(kBannerCalls), 0);
  }
}

// Direction by the sign of the lateral word; +674 kept while +675 is 0.
TEST_F(CarContact, EventDirection) {
  struct Case {
    uint16_t strength;
    int16_t lateral;
    uint32_t field;
    int16_t value;
  } const cases[] = {
      {0x1300, 0, gram::pr_sequence_a, 39},  {0x1300, -1, gram::pr_sequence_a, -39},
      {0x0C00, 0, gram::pr_sequence_b, 16},  {0x0C00, -1, gram::pr_sequence_b, -16},
      {0x1000, -300, gram::pr_sequence_b, -32},
      // Bit 7 of the high byte alone decides.
      {0x1300, 0x4000, gram::pr_sequence_a, 39},  {0x1300, -32768, gram::pr_sequence_a, -39},
      {0x0C00, 0x4000, gram::pr_sequence_b, 16},  {0x0C00, 0x0080, gram::pr_sequence_b, 16},
      {0x1000, -32768, gram::pr_sequence_b, -32},
  };
  for (const Case& c : cases) {
    events_state(c.strength, c.lateral);
    gb_ram8(kP1 + gram::pr_banner_step, 0);
    ASSERT_EQ(gb_call(0x00929A, GB_TRANSLATED), 0);
    EXPECT_EQ(int16_t(ram16(kP1 + c.field)), c.value);
    EXPECT_EQ(ram8(kP1 + gram::pr_banner_code), 5);
  }
}

// An object ahead, an odd frame or the scan switched off: counter slot 0
// with 1 and message 20 with D1.w 0 (the banner routine's RTS returns for
// the event step).
TEST_F(CarContact, EventMessagePath) {
  struct Case {
    const char* name;
    uint16_t vblank;
    uint8_t scan_off, object;
  } const cases[] = {
      {"odd frame", 0x0101, 0, 0}, {"scan off", 0x0100, 0xFF, 0}, {"object ahead", 0x0100, 0, 0xF9}};
  for (const Case& c : cases) {
    for (uint16_t strength : {0x0C00, 0x1200}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << strength);
      events_state(strength);
      gb_ram16(gram::race_vblank_count, c.vblank);
      gb_ram8(gram::track_effect_flag, c.scan_off);
      segment_unit(5, 40);
      object_byte(44, 1, c.object);
      ASSERT_EQ(gb_call(0x00929A, GB_TRANSLATED), 0);
      EXPECT_EQ(d0_of_calls(0x008BC8), std::vector<uint16_t>{1});
      EXPECT_EQ(returns_of_calls(0x008BC8), std::vector<uint32_t>{0x0092F6});
      EXPECT_EQ(d0_of_calls(0x0102DC), std::vector<uint16_t>{20});
      EXPECT_EQ(d1_of_calls(0x0102DC), std::vector<uint16_t>{0});
      EXPECT_EQ(returns_of_calls(0x0102DC), std::vector<uint32_t>{kGbSentinel});
      EXPECT_EQ(ram16(kP1 + gram::pr_sequence_a) | ram16(kP1 + gram::pr_sequence_b), 0);
      EXPECT_EQ(ram8(kP1 + gram::pr_banner_step), 2);
    }
  }
}

// The look-ahead: the five codes in bytes +2, +4, +6 of the car's record and
// the 19 after it, reported by Z (D0.w the code); other codes and record 21
// do not count; with nothing found, Z from D1.w.
TEST_F(CarContact, LookAhead) {
  struct Case {
    const char* name;
    uint32_t record_offset, slot;
    uint8_t code;
    uint16_t d1;
    bool z;
    uint16_t d0;  // checked when z
  } const cases[] = {
      {"$8A in the car's record", 0, 0, 0x8A, 16, true, 0x8A},
      {"$F8 byte +4", 3, 1, 0xF8, 16, true, 0xF8},
      {"$F9 byte +6", 7, 2, 0xF9, 16, true, 0xF9},
      {"$FC byte +2", 12, 0, 0xFC, 16, true, 0xFC},
      {"$FD byte +6 of record 20", 19, 2, 0xFD, 32, true, 0xFD},
      {"$FC byte +2 of record 21", 20, 0, 0xFC, 32, false, 0},
      {"$83", 2, 0, 0x83, 48, false, 0},
      {"$84", 2, 1, 0x84, 48, false, 0},
      {"$BD", 2, 2, 0xBD, 48, false, 0},
      {"nothing, D1 0", 0, 0, 0x00, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine(10);
    player(kP1, 0x0123C000, 0, 0);
    segment_unit(0x0123, 30);
    object_byte(30 + c.record_offset, c.slot, c.code);
    g_cpu.D[1] = 0x12340000 | c.d1;
    ASSERT_EQ(gb_call(0x009336, GB_TRANSLATED), 0);
    EXPECT_EQ((g_cpu.SR & SR_Z) != 0, c.z);
    if (c.z) {
      EXPECT_EQ(g_cpu.D[0] & 0xFFFF, c.d0);
    }
    EXPECT_EQ(g_cpu.D[1], 0x12340000u | c.d1);
  }
  // Switched off: Z set, D0.w 0, nothing read.
  machine(11);
  gb_ram8(gram::track_effect_flag, 0xFF);
  g_cpu.D[1] = 16;
  ASSERT_EQ(gb_call(0x009336, GB_TRANSLATED), 0);
  EXPECT_TRUE(g_cpu.SR & SR_Z);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  EXPECT_EQ(gb_cycles(), 12u + 10 + 4 + 16);
}

// ---------------------------------------------------------------- timer step

// Player 1 idle: no status, no sequence, timers 0, buttons up, uses 0.
void timer_state(uint32_t record = kP1) {
  machine(12, record);
  for (uint32_t a = record; a < record + 0x300; a += 2) gb_ram16(a, 0);
  gb_ram8(record + gram::pr_last_timer_message, 21);
}

// What the sound request's stand-in charges (two moves to memory, RTS).
constexpr uint32_t kSoundStandIn = 16 + 20 + 16;

struct TimerCase {
  const char* name;
  uint16_t status, sequence_b, launch, use_timer;
  uint8_t controls, previous, uses, hold_off;
  uint16_t two_player;
  // After:
  uint16_t launch_after, use_timer_after;
  uint8_t uses_after, hold_off_after;
  std::vector<uint16_t> sounds;
  uint32_t cycles;  // the Part's charges along the path (0: not checked)
};

TEST_F(CarContact, TimerStep) {
  const TimerCase cases[] = {
      {"status clears +186", 1, 0, 7, 50, 0x10, 0, 2, 5, 0, 7, 0, 2, 5, {}, 12 + 10 + 16 + 16},
      {"sequence: nothing", 0, 1, 7, 50, 0x10, 0, 2, 5, 0, 7, 50, 2, 5, {}, 12 + 10 + 12 + 12 + 10 + 16},
      {"+746 first", 0, 0, 3, 10, 0x10, 0, 2, 5, 0, 2, 10, 2, 5, {}, 12 + 10 + 12 + 12 + 10 + 12 + 10 + 16 + 10 + 16},
      {"then +186", 0, 0, 0, 10, 0x10, 0, 2, 5, 0, 0, 9, 2, 5, {},
       12 + 10 + 12 + 12 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 16},
      {"held, no use", 0, 0, 0, 0, 0x10, 0x10, 0, 0, 0, 0, 0, 0, 0, {},
       12 + 10 + 12 + 12 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 16},
      {"fresh press, no use", 0, 0, 0, 0, 0x10, 0x00, 0, 0, 0, 0, 0, 0, 14, {4},
       12 + 10 + 12 + 12 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 8 + 12 + 10 + 12 + 8 +
           20 + kSoundStandIn + 12 + 10 + 16 + 16},
      {"fresh press, two players", 0, 0, 0, 0, 0x10, 0x00, 0, 0, 1, 0, 0, 0, 29, {4},
       12 + 10 + 12 + 12 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 8 + 12 + 10 + 4 + 12 +
           8 + 20 + kSoundStandIn + 12 + 10 + 16 + 16},
      {"pressed while holding off", 0, 0, 0, 0, 0x10, 0x00, 0, 9, 0, 0, 0, 0, 8, {}, 0},
      {"released: hold-off counts", 0, 0, 0, 0, 0x00, 0x10, 2, 5, 0, 0, 0, 2, 4, {},
       12 + 10 + 12 + 12 + 10 + 12 + 10 + 12 + 10 + 16 + 10 + 12 + 10 + 16 + 16},
      {"released, idle", 0, 0, 0, 0, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, {}, 0},
  };
  for (const TimerCase& c : cases) {
    SCOPED_TRACE(c.name);
    timer_state();
    gb_ram16(kP1 + gram::pr_status, c.status);
    gb_ram16(kP1 + gram::pr_sequence_b, c.sequence_b);
    gb_ram16(kP1 + gram::pr_launch_timer, c.launch);
    gb_ram16(kP1 + gram::pr_use_timer, c.use_timer);
    gb_ram8(kP1 + gram::pr_controls, c.controls);
    gb_ram8(kP1 + gram::pr_controls_previous, c.previous);
    gb_ram8(kP1 + gram::pr_uses_left, c.uses);
    gb_ram8(kP1 + gram::pr_hold_off_timer, c.hold_off);
    gb_ram16(gram::two_player_flag, c.two_player);
    ASSERT_EQ(gb_call(0x00E082, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_launch_timer), c.launch_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_use_timer), c.use_timer_after);
    EXPECT_EQ(ram8(kP1 + gram::pr_uses_left), c.uses_after);
    EXPECT_EQ(ram8(kP1 + gram::pr_hold_off_timer), c.hold_off_after);
    EXPECT_EQ(d0_of_calls(0x025114), c.sounds);
    EXPECT_EQ(ram16(kBannerCalls), 0);
    EXPECT_EQ(ram8(kP1 + gram::pr_last_timer_message), 21);
    if (c.cycles) {
      EXPECT_EQ(gb_cycles(), c.cycles);
    }
  }
}

// A use: +724 down by one, +186 from the duration table by +664, effect 4,
// then a message drawn from the eight codes by the random word's low three
// bits, drawn again (the random word advancing) while it equals +656.
TEST_F(CarContact, TimerUse) {
  static constexpr uint8_t kCodes[8] = {21, 22, 23, 24, 21, 22, 23, 25};  // the cartridge's fixture bytes
  for (uint8_t k : {0, 3, 7}) {
    for (uint8_t last : {21, 25, 0}) {
      for (uint16_t state : {0x0000, 0x0007, 0x8001, 0xABCD}) {
        SCOPED_TRACE(testing::Message() << int(k) << " " << int(last) << " " << state);
        timer_state();
        gb_ram8(kP1 + gram::pr_controls, 0x10);
        gb_ram8(kP1 + gram::pr_controls_previous, 0x10);
        gb_ram8(kP1 + gram::pr_uses_left, 2);
        gb_ram8(kP1 + gram::pr_use_duration_index, k);
        gb_ram8(kP1 + gram::pr_last_timer_message, last);
        gb_ram16(gram::race_rng16_state, state);
        uint16_t x = state;
        int draws = 0;
        do {
          x = rng_next(x);
          ++draws;
        } while (kCodes[x & 7] == last);
        ASSERT_EQ(gb_call(0x00E082, GB_TRANSLATED), 0);
        EXPECT_EQ(ram8(kP1 + gram::pr_uses_left), 1);
        EXPECT_EQ(ram16(kP1 + gram::pr_use_timer), 100 * (k + 1));
        EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{4});
        EXPECT_EQ(returns_of_calls(0x025114), std::vector<uint32_t>{0x00E0E4});
        EXPECT_EQ(ram16(gram::race_rng16_state), x) << draws << " draws";
        EXPECT_EQ(d0_of_calls(0x0102DC), std::vector<uint16_t>{kCodes[x & 7]});
        EXPECT_EQ(d1_of_calls(0x0102DC), std::vector<uint16_t>{0});
        EXPECT_EQ(returns_of_calls(0x0102DC), std::vector<uint32_t>{0x00E102});
        EXPECT_EQ(ram8(kP1 + gram::pr_last_timer_message), kCodes[x & 7]);
        EXPECT_EQ(ram8(kP1 + gram::pr_hold_off_timer), 0);
      }
    }
  }
}

// The racing state's per-player steps: player 1 by its call, player 2 (two
// players only) by its tail; none in a demonstration race.
TEST_F(CarContact, TimerStepForEachPlayer) {
  struct Case {
    uint16_t demo, two_player;
    uint16_t p1_after, p2_after;
  } const cases[] = {{0, 0, 2, 3}, {0, 1, 2, 2}, {1, 1, 3, 3}};
  for (const Case& c : cases) {
    timer_state(kP1);
    for (uint32_t a = kP2; a < kP2 + 0x300; a += 2) gb_ram16(a, 0);
    gb_ram16(kP1 + gram::pr_launch_timer, 3);
    gb_ram16(kP2 + gram::pr_launch_timer, 3);
    gb_ram16(gram::demo_race_flag, c.demo);
    gb_ram16(gram::two_player_flag, c.two_player);
    ASSERT_EQ(gb_call(0x00E068, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_launch_timer), c.p1_after);
    EXPECT_EQ(ram16(kP2 + gram::pr_launch_timer), c.p2_after);
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
}

// ---------------------------------------------------------------- loops without an end

// Inside the race vertical interrupt nothing yields: a zero track length in
// the window or wrap loops, or a message table of one code equal to +656,
// keeps the step running until the instruction watchdog ends the process
// with status 2.
TEST(CarContactDeath, LoopsWithoutAnEndMeetTheWatchdog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!gb_setup_cart(kCart_guest_car_contact_path, kTable.data(), kTable.size())) std::exit(9);
        machine(13);
        gb_ram16(gram::segment_count, 0);
        player(kP1, 0x00200000, 0, 0x1000);
        car_table_size(1);
        car(0, 0x00100000, 0, 0x1000);
        gb_call(0x009408, GB_TRANSLATED);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "Bus ring");
  EXPECT_EXIT(
      {
        if (!gb_setup_cart(kCart_guest_car_contact_path, kTable.data(), kTable.size())) std::exit(9);
        machine(14);
        gb_ram16(gram::segment_count, 0);
        player(kP1, 0x00200000, 0, 0x1000);
        g_cpu.D[1] = 0x00100000;
        g_cpu.D[2] = 0;
        gb_call(0x009530, GB_TRANSLATED);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "Bus ring");
  EXPECT_EXIT(
      {
        if (!gb_setup_cart(kCart_guest_car_contact_path, kTable.data(), kTable.size())) std::exit(9);
        machine(15);
        for (uint32_t k = 0; k < 8; k += 2) gb_rom16(kTimerMessages + k, 0x1515);
        gb_ram8(kP1 + gram::pr_controls, 0x10);
        gb_ram8(kP1 + gram::pr_uses_left, 1);
        gb_ram8(kP1 + gram::pr_last_timer_message, 21);
        gb_call(0x00E082, GB_TRANSLATED);
        std::exit(0);
      },
      ::testing::ExitedWithCode(2), "Bus ring");
}

}  // namespace
