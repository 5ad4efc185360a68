// The standings computations, their random steps and the page change's
// sprite refresh: each against its reference listing on the interpreter,
// then against expectations worked out here from the generator's arithmetic,
// the season's tables and the scene's sprite layout.
#include <algorithm>
#include <set>
#include <vector>

#include "standings_fixture.h"

using namespace standings_fixture;

namespace {

// ---------------------------------------------------------------- random steps

TEST(FeStandingsRandom, StepMatchesTheListing) {
  setup();
  // A thousand successive states, each step run both ways from the same state.
  uint32_t s = 0x3A7D5678;
  for (int i = 0; i < 1000; i++) {
    const uint32_t from = s;
    EXPECT_EQ(gb_differential(0x004484, [&] { machine(0x2100 + i); gb_ram32(kRng, from); }), "") << i;
    s = ram32(kRng);
    ASSERT_EQ(s, model_step(from)) << std::hex << from;
  }
}

TEST(FeStandingsRandom, StepEdgeCases) {
  setup();
  struct Case {
    uint32_t state, next;
  };
  const Case cases[] = {
      {0x00000000, 0x00000001},  // sum 0: plus one
      {0x00000001, 0x00000002},
      {0x80000000, 0x00000001},  // bit 31 takes no part
      {0x7FBFAA03, 0x7E520000},  // A + B = $7E51FFFF: the increment carries into the third byte
      // The largest sum below 2^31 any state gives (A + B = $7FFFFDAB): plus
      // one. No state sums to $7FFFFFFF or carries past the third byte (all
      // 2^31 states tried against the model), so the stored bit 31 stays 0.
      {0x4A2BA9FF, 0x7FFFFDAC},
  };
  for (const Case& c : cases) {
    machine();
    gb_ram32(kRng, c.state);
    g_cpu.D[1] = 0x00018000;
    g_cpu.D[0] = 0x12345678;
    ASSERT_EQ(gb_call(0x004484, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kRng), c.next) << std::hex << c.state;
    EXPECT_EQ(g_cpu.D[0], ((c.state & 0xFFFF) << 16) | (c.next & 0xFFFF)) << std::hex << c.state;
    EXPECT_EQ(g_cpu.D[1], 0xFFFF8000u);  // restored from its word, sign-extended
    EXPECT_EQ(g_cpu.SR & 0x0F, (c.next & 0x8000 ? 8 : 0) | ((c.next & 0xFFFF) == 0 ? 4 : 0)) << std::hex << c.state;
  }
}

// States whose next low five bits are 20-31 (a redraw) or below 20.
uint32_t state_with_draw(bool reject, uint32_t from) {
  for (uint32_t s = from;; s = s * 69069 + 1) {
    const uint32_t t = s & 0x7FFFFFFF;
    const bool rejected = (model_step(t) & 0x1F) >= 20;
    if (rejected == reject && (!reject || (model_step(model_step(t)) & 0x1F) < 20)) return t;
  }
}

TEST(FeStandingsRandom, OneToTwentyRedrawsAboveNineteen) {
  setup();
  for (const bool reject : {false, true}) {
    for (uint32_t seed = 1; seed < 40; seed++) {
      const uint32_t s = state_with_draw(reject, seed * 0x01234567);
      const uint32_t after = reject ? model_step(model_step(s)) : model_step(s);
      machine();
      gb_ram32(kRng, s);
      EXPECT_EQ(gb_differential(0x004368, [&] { machine(seed); gb_ram32(kRng, s); }), "");
      EXPECT_EQ(ram32(kRng), after) << std::hex << s;
      EXPECT_EQ(g_cpu.D[0] & 0xFFFF, (after & 0x1F) + 1) << std::hex << s;
      EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 0x1Fu);
      EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 4u);
      EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 20u);
    }
  }
}

// ---------------------------------------------------------------- finishing times

std::vector<uint16_t> s_draws;
size_t s_next_draw = 0;
// Stands in for the 16-bit step: the scripted words in turn.
void scripted_rng16() {
  GLUE_ENTER();
  glue_set<16>(g_cpu.D[0], s_draws[s_next_draw++ % s_draws.size()]);
  GLUE_RTS(0);
}

struct TimesCase {
  const char* what;
  std::array<uint16_t, 10> recorded;
  uint32_t nearer, farther;    // distances to go of two unfinished cars (0: finished)
  uint16_t draw;               // every draw of the 16-bit step
  std::array<uint16_t, 10> expected;
};

void times_fixture(const TimesCase& c) {
  gb_ram32(kRaceLength, 0x00500000);
  for (uint32_t k = 0; k < 20; k++) gb_ram32(kCars + 12 * k, 0x00500000 + k);
  if (c.farther) gb_ram32(kCars, 0x00500000 - c.farther);
  if (c.nearer) gb_ram32(kCars + 12 * 5, 0x00500000 - c.nearer);
  for (uint32_t k = 0; k < 10; k++) gb_ram16(kFinishTimes + 2 * k, c.recorded[k]);
  gb_ram16(kRng16, 0x3A7D);
}

TEST(FeStandingsTimes, CompletedAsDescribed) {
  setup();
  const TimesCase cases[] = {
      // 100 doubled plus the bit; $8000 doubles to 0 and is invented: gap 40
      // (the nearer car's $10000 x 40 / 65,536) plus 3 x 2, 3 x 2, 3 x 3 ...
      {"recorded, $8000 and empty places", {100, 0x8000, 0, 0, 0, 0, 0, 0, 0, 0}, 0x10000, 0x20000, 0x0103,
       {201, 248, 254, 263, 272, 284, 296, 311, 326, 344}},
      // Every car finished: the gap starts at 0; a low byte of 0 counts 1.
      {"every car finished", {500, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0x0100,
       {1000, 1002, 1004, 1007, 1010, 1014, 1018, 1023, 1028, 1034}},
      // A time above $8000 wraps when doubled.
      {"wrapping time", {0x8005, 0x9000, 1, 2, 3, 4, 5, 6, 7, 8}, 0, 0, 0x0001,
       {0x000B, 0x2001, 3, 5, 7, 9, 11, 13, 15, 17}},
  };
  for (const TimesCase& c : cases) {
    machine();
    times_fixture(c);
    s_draws = {c.draw};
    s_next_draw = 0;
    gb_override(0x004430, scripted_rng16);
    ASSERT_EQ(gb_call(0x0040C4, GB_TRANSLATED), 0) << c.what;
    for (uint32_t k = 0; k < 10; k++) EXPECT_EQ(ram16(kFinishTimes + 2 * k), c.expected[k]) << c.what << " place " << k;
    const size_t invented = size_t(std::count(c.recorded.begin(), c.recorded.end(), 0)) +
                            size_t(std::count(c.recorded.begin(), c.recorded.end(), 0x8000));
    EXPECT_EQ(s_next_draw, 10 + invented) << c.what;
  }
  // Against the listing with the library's own step.
  for (const TimesCase& c : cases)
    EXPECT_EQ(gb_differential(0x0040C4, [&] { machine(); times_fixture(c); }), "") << c.what;
}

// ---------------------------------------------------------------- this race's result

struct ResultCase {
  const char* what;
  bool two_players;
  uint16_t p1, p2;
};

void result_fixture(const Season& season, const std::array<uint16_t, 20>& totals, const ResultCase& c,
                    uint32_t rng) {
  write_season(season);
  write_entries(totals);
  gb_ram16(kTwoPlayer, c.two_players ? 1 : 0);
  gb_ram16(kP1Position, c.p1);
  gb_ram16(kP2Position, c.p2);
  gb_ram32(kRng, rng);
  g_cpu.A[0] = kResult;
}

TEST(FeStandingsResult, PlacesOnceEachPlayersKeptPointsAdded) {
  setup();
  const ResultCase cases[] = {
      {"one player", false, 5, 0},
      {"two players", true, 3, 7},
      {"player 2 position ignored alone", false, 20, 1},
      {"player position 0 drawn", false, 0, 0},
  };
  std::array<uint16_t, 20> totals{};
  for (uint32_t k = 0; k < 20; k++) totals[k] = uint16_t(7 * k);
  const Season season = plain_season();
  for (const ResultCase& c : cases) {
    for (uint32_t rng : {0x3A7D5678u, 0x00000001u, 0x7FFF1234u}) {
      machine();
      result_fixture(season, totals, c, rng);
      ASSERT_EQ(gb_call(0x0041EA, GB_TRANSLATED), 0) << c.what;
      std::set<int> places;
      for (uint32_t k = 0; k < 20; k++) {
        const uint32_t e = kStandings + 6 * k;
        const uint8_t place = ram8(e + 4);
        EXPECT_EQ(ram8(kResult + k), place) << c.what;
        places.insert(place);
        ASSERT_GE(place, 1) << c.what;
        ASSERT_LE(place, 20) << c.what;
        EXPECT_EQ(ram16(e + 2), totals[k] + season.points[place - 1]) << c.what << " entry " << k;
      }
      EXPECT_EQ(places.size(), 20u) << c.what;
      if (c.p1) {
        EXPECT_EQ(ram8(kResult + 19), c.p1) << c.what;
      }
      if (c.two_players) {
        EXPECT_EQ(ram8(kResult + 18), c.p2) << c.what;
      }
      EXPECT_EQ(g_cpu.A[0], 0xFF221Au);
      EXPECT_EQ(g_cpu.A[1], 0xFF221Au);
      EXPECT_EQ(g_cpu.A[7], kSp);
      EXPECT_EQ(gb_differential(0x0041EA, [&] { machine(); result_fixture(season, totals, c, rng); }), "") << c.what;
    }
  }
}

TEST(FeStandingsResult, CapsForceRestartsUntilEveryTotalFits) {
  setup();
  // Entries 0-3 may win at most 10 points: only places 11-20 keep them
  // within their caps, so most draws are discarded.
  Season season = plain_season();
  for (uint32_t k = 0; k < 4; k++) season.caps[k] = 10;
  const std::array<uint16_t, 20> totals{};
  const ResultCase c{"capped", false, 1, 0};
  machine();
  result_fixture(season, totals, c, 0x3A7D5678);
  ASSERT_EQ(gb_call(0x0041EA, GB_TRANSLATED), 0);
  for (uint32_t k = 0; k < 19; k++)
    EXPECT_LE(ram16(kStandings + 6 * k + 2), season.caps[k]) << "entry " << k;
  for (uint32_t k = 0; k < 4; k++) EXPECT_GE(ram8(kStandings + 6 * k + 4), 11) << "entry " << k;
  // 19 entries are drawn in a draw that is kept; the test of each discarded
  // one came on top.
  EXPECT_GT(gb_entry_count(0x0042A6), 19u);
  EXPECT_EQ(gb_differential(0x0041EA, [&] { machine(); result_fixture(season, totals, c, 0x3A7D5678); }), "");
}

// The cap inside the whole draw: entry 3 (no points yet) may end at most at
// its cap. Every place worth exactly the cap: accepted at once, 19 drawn
// entries and no restart. The cap one below every place but the 20th: each
// draw that gives entry 3 another place is thrown away whole, until one
// gives it the 20th, whose points equal the cap.
TEST(FeStandingsResult, CapInTheDrawEqualKeptOneAboveRestarts) {
  setup();
  struct Case {
    const char* what;
    uint16_t cap;
    bool restarts;
    uint8_t place;  // entry 3's place, 0: any
  };
  const Case cases[] = {{"equal to the cap", 5, false, 0}, {"one above but in 20th", 4, true, 20}};
  for (const Case& c : cases) {
    Season season = plain_season();
    season.points.fill(5);
    season.points[19] = 4;
    season.caps[3] = c.cap;
    const std::array<uint16_t, 20> totals{};
    const ResultCase rc{c.what, false, 1, 0};
    machine();
    result_fixture(season, totals, rc, 0x3A7D5678);
    ASSERT_EQ(gb_call(0x0041EA, GB_TRANSLATED), 0) << c.what;
    const uint8_t place = ram8(kStandings + 6 * 3 + 4);
    if (c.place) {
      EXPECT_EQ(place, c.place) << c.what;
    }
    EXPECT_EQ(ram16(kStandings + 6 * 3 + 2), season.points[place - 1]) << c.what;
    EXPECT_LE(ram16(kStandings + 6 * 3 + 2), c.cap) << c.what;
    if (c.restarts) {
      EXPECT_GT(gb_entry_count(0x0042A6), 19u) << c.what;
    } else {
      EXPECT_EQ(gb_entry_count(0x0042A6), 19u) << c.what;
    }
    EXPECT_EQ(gb_differential(0x0041EA, [&] { machine(); result_fixture(season, totals, rc, 0x3A7D5678); }), "") << c.what;
  }
}

TEST(FeStandingsResult, CapTestAcceptsEqualRefusesOneAbove) {
  setup();
  struct Case {
    uint16_t total, points, cap;
    bool carry;
  };
  const Case cases[] = {
      {30, 12, 42, false},     // equal: accepted
      {30, 12, 41, true},      // one above: refused
      {0, 0, 0, false},
      {0xFFF0, 0x20, 0x10, false},  // the 16-bit sum wraps below the cap
  };
  for (const Case& c : cases) {
    Season season = plain_season();
    season.points[6] = c.points;
    season.caps[9] = c.cap;
    machine();
    write_season(season);
    std::array<uint16_t, 20> totals{};
    totals[9] = c.total;
    write_entries(totals);
    g_cpu.D[0] = 0xABCD0007;  // position 7
    g_cpu.D[1] = 0x55550009;  // entry 9
    ASSERT_EQ(gb_call(0x0042A6, GB_TRANSLATED), 0);
    EXPECT_EQ((g_cpu.SR & 1) != 0, c.carry) << c.total << "+" << c.points << " cap " << c.cap;
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, c.cap);
    EXPECT_EQ(g_cpu.D[4] & 0xFFFF, uint16_t(c.total + c.points));
    EXPECT_EQ(g_cpu.D[1], 0x55550009u);
    EXPECT_EQ(g_cpu.A[1], 0x004390u);
  }
}

TEST(FeStandingsResult, TiesShareAStanding) {
  setup();
  struct Case {
    const char* what;
    std::array<uint16_t, 20> totals;
    std::array<uint8_t, 20> standings;
  };
  const Case cases[] = {
      {"1, 2, 2, 4", {50, 40, 40, 10}, {1, 2, 2, 4, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
      {"all equal", {}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"unsigned totals", {0x8000, 0x7FFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFF},
       {2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 1}},
  };
  for (const Case& c : cases) {
    machine();
    write_entries(c.totals);
    ASSERT_EQ(gb_call(0x00430A, GB_TRANSLATED), 0) << c.what;
    for (uint32_t k = 0; k < 20; k++) EXPECT_EQ(ram8(kStandings + 6 * k + 5), c.standings[k]) << c.what << " " << k;
    EXPECT_EQ(gb_differential(0x00430A, [&] { machine(); write_entries(c.totals); }), "") << c.what;
  }
}

TEST(FeStandingsResult, ByteSearch) {
  setup();
  struct Case {
    uint8_t sought;
    bool found;
    uint32_t a1, d7;
  };
  const uint8_t bytes[20] = {4, 9, 0, 17, 3, 3, 20, 1, 2, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 19};
  const Case cases[] = {{4, true, 1, 19}, {3, true, 5, 15}, {19, true, 20, 0}, {16, false, 20, 0}};
  for (const Case& c : cases) {
    const auto fixture = [&] {
      machine();
      for (uint32_t k = 0; k < 20; k++) gb_ram8(kResult + k, bytes[k]);
      g_cpu.A[1] = kResult;
      g_cpu.D[7] = 0x77770014;
      g_cpu.D[0] = 0x12345600 | c.sought;
    };
    fixture();
    ASSERT_EQ(gb_call(0x004352, GB_TRANSLATED), 0);
    EXPECT_EQ((g_cpu.SR & 4) != 0, c.found) << int(c.sought);
    EXPECT_EQ(g_cpu.A[1], kResult + c.a1) << int(c.sought);
    EXPECT_EQ(g_cpu.D[7], 0x77770000u | c.d7) << int(c.sought);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(gb_differential(0x004352, fixture), "") << int(c.sought);
  }
}

// ---------------------------------------------------------------- page change

constexpr uint32_t kList = kWork + 0x2B2;
constexpr uint16_t kOrigins[5] = {144, 174, 174, 400, 422};  // the scene's objects, oldest first

void sprite_fixture() {
  gb_ram16(kWork, 0);
  gb_ram8(kList, 5);
  for (uint32_t n = 1; n <= 5; n++) {
    gb_ram8(kList + 4 + (n - 1), uint8_t(n - 1));
    gb_ram16(kList + 86 + 8 * (n - 1), kOrigins[n - 1]);
  }
  g_cpu.A[4] = kWork;
}

TEST(FeStandingsPageChange, SixtyFourFramesScrollAPage) {
  setup();
  machine();
  sprite_fixture();
  for (int frame = 0; frame < 64; frame++) {
    g_cpu.D[0] = 4;
    fe_fixture::route_callees_to_listing();
    ASSERT_EQ(gb_call(0x021396, GB_TRANSLATED), 0);
  }
  EXPECT_EQ(ram16(kWork), 256);
  const uint16_t expected[5] = {uint16_t(-112), uint16_t(-82), uint16_t(-82), 144, 166};
  for (uint32_t n = 0; n < 5; n++) EXPECT_EQ(ram16(kList + 86 + 8 * n), expected[n]) << n;
  EXPECT_EQ(gb_differential(0x021396, [] { machine(); sprite_fixture(); g_cpu.D[0] = 4; fe_fixture::route_callees_to_listing(); }), "");
}

TEST(FeStandingsPageChange, ZeroOnlyQueuesTheTable) {
  setup();
  machine();
  sprite_fixture();
  gb_ram16(kWork, 0x0123);
  g_cpu.D[0] = 0;
  fe_fixture::route_callees_to_listing();
  ASSERT_EQ(gb_call(0x021396, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(kWork), 0x0123);
  for (uint32_t n = 0; n < 5; n++) EXPECT_EQ(ram16(kList + 86 + 8 * n), kOrigins[n]) << n;
  // The log: the table built from the list at A4 + 42, then one queue entry
  // of 5 sprites x 4 words to $A800.
  const uint32_t log = fe_fixture::kCallLog;
  ASSERT_EQ(ram32(fe_fixture::kCallLogPtr), log + 28);
  EXPECT_EQ(ram16(log), 0x1D1A);
  EXPECT_EQ(ram32(log + 10), kWork + 42);
  EXPECT_EQ(ram16(log + 14), 0x1272);
  EXPECT_EQ(ram16(log + 16), 20);
  EXPECT_EQ(ram16(log + 18), 0xA800);
  EXPECT_EQ(ram32(log + 20), 0x804000u);
  EXPECT_EQ(ram32(log + 24), kWork + 42);
  EXPECT_EQ(gb_differential(0x021396, [] {
    machine();
    sprite_fixture();
    gb_ram16(kWork, 0x0123);
    g_cpu.D[0] = 0;
    fe_fixture::route_callees_to_listing();
  }), "");
}

}  // namespace
