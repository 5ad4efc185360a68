// Starting grid and the grid random steps: the translations against their
// listings on seeded race set-ups, and the grid's cases (slots, car counts,
// start fields, the order of the draws, the demonstration's pulled-back
// field), the grid random step's edge values, the exception entry and the
// colour-flash trigger.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "guest/race_state/race_field_fixture.h"

using namespace race_field_fixture;

namespace {

// Checks the starting grid routine at $007336, its two random steps, the exception entry that
// takes one such step and the colour-flash trigger. A test describes a race in GridIn, grid_race
// writes it to RAM, and expected_grid rebuilds the computer cars and select words in C++ from the
// same seed. expect_grid then compares this model with the RAM the routine left. Both sides follow
// one random sequence, so a draw too many or out of place shifts the values after it and the final
// state. The recorded calls are cleared after each test.
class Grid : public ::testing::Test {
 protected:
  void SetUp() override { use_cart(); }
  void TearDown() override { gb_calls_reset(); }
};

// pos1 and pos2 are the positions the players bring in. The grid turns position p into 21 - p, so
// a player who brings in 1 starts from place 20.
struct GridIn {
  uint16_t two_player, demo, pos1, pos2, segments;
  // Bit 3 of the byte at track record + 4; when set, low +8 draws are raised by a second draw.
  bool bit3;
  // seed feeds the grid's own sequence, rng16 the system one that the demonstration's pull-back
  // draws from.
  uint16_t seed, rng16;
};

void grid_race(const GridIn& in, uint32_t regs = 7) {
  machine(regs);
  gb_ram16(gram::two_player_flag, in.two_player);
  gb_ram16(gram::demo_race_flag, in.demo);
  gb_ram16(kP1 + gram::pr_race_position, in.pos1);
  gb_ram16(kP2 + gram::pr_race_position, in.pos2);
  gb_ram16(gram::segment_count, in.segments);
  gb_ram32(gram::track_record_ptr, kTrackRecord);
  // 0xF7 has every bit but bit 3 set, so a test of a wrong bit would show as a difference.
  gb_ram8(kTrackRecord + 4, in.bit3 ? 0x08 : 0xF7);
  gb_ram32(gram::grid_lateral_table_ptr, kLateralTable);
  gb_ram16(gram::grid_rng_state, in.seed);
  gb_ram16(gram::rng16_state, in.rng16);
}

// Slot k's start position: table entry 19 - k, its segment moved by
// segment_count - 20 (16-bit), its fraction kept.
uint32_t slot_position(uint32_t k, uint16_t segments) {
  // With segment_count 200 the segment moves up by 180; with 6 it moves down by 14, and the 16-bit
  // cast lets it wrap without touching the fraction.
  const uint32_t l = m68k_read32(kPositionTable + 4 * (19 - k));
  return uint32_t(uint16_t((l >> 16) + segments - 20)) << 16 | (l & 0xFFFF);
}
uint16_t slot_lateral(uint32_t k) { return uint16_t(m68k_read16(kLateralTable + 2 * (19 - k))); }

// The computer cars the grid must hold and the select words, drawn in the
// order the grid is built: per car +8 (one or two draws), then +10 (until a
// usable draw), the select words last.
struct Expected {
  std::vector<Car> cars;
  std::vector<uint16_t> selects;
  uint16_t seed_after;
};
Expected expected_grid(const GridIn& in) {
  // Position p takes slot 20 - p, so position 1 gives slot 19 and table entry 0. Position 25 gives
  // 0xFFFB, which matches no k, and all 20 slots then get a computer car.
  const uint16_t slot1 = uint16_t(20 - (in.demo ? 1 : in.pos1));
  // 0xFFFF lies outside 0 to 19, so a one-player race leaves out player 1's slot alone. Equal
  // positions also leave out a single slot.
  const uint16_t slot2 = in.two_player ? uint16_t(20 - (in.demo ? 2 : in.pos2)) : 0xFFFF;
  uint16_t s = in.seed;
  Expected e;
  for (uint16_t k = 0; k < 20; ++k) {
    if (k == slot1 || k == slot2) continue;
    s = lcg(s);
    // Eleven bits less 0x400 give -1024 to 1023.
    int16_t v = int16_t((s & 0x7FF) - 0x400);
    // With bit 3 set, a value below 256 gets 128 to 383 more and costs an extra draw: 255 can
    // reach 638, while 256 stays as it is.
    if (in.bit3 && v < 0x100) {
      s = lcg(s);
      v = int16_t(v + 0x80 + (s & 0xFF));
    }
    uint16_t d;
    // Draws of 2, 5, 6 and 7 are thrown away but still advance the state, so d - 2 is -2, -1, 1 or
    // 2 and no car has drift 0.
    do {
      s = lcg(s);
      d = s & 7;
    } while (d >= 5 || d == 2);
    e.cars.push_back({slot_position(k, in.segments), slot_lateral(k), 0, uint16_t(v), uint16_t(d - 2)});
  }
  // The number of select words follows the player flag, not the cars written: two players with
  // equal positions have 19 cars but 18 select words.
  const uint32_t entries = in.two_player ? 18 : 19;
  for (uint32_t i = 0; i < entries; ++i) {
    s = lcg(s);
    // The high word of n * s scales a draw to 0 to n - 1, which gives 2 or 3 with two players and
    // 1 to 3 with one.
    e.selects.push_back(in.two_player ? uint16_t(2 + ((2u * s) >> 16)) : uint16_t(1 + ((3u * s) >> 16)));
  }
  e.seed_after = s;
  return e;
}

void expect_grid(const GridIn& in) {
  const Expected e = expected_grid(in);
  for (size_t i = 0; i < e.cars.size(); ++i) {
    const Car c = car(uint32_t(i));
    EXPECT_EQ(c.position, e.cars[i].position) << "car " << i;
    EXPECT_EQ(c.lateral, e.cars[i].lateral) << "car " << i;
    EXPECT_EQ(c.speed, 0) << "car " << i;
    EXPECT_EQ(c.target, e.cars[i].target) << "car " << i;
    EXPECT_EQ(c.drift, e.cars[i].drift) << "car " << i;
  }
  for (size_t i = 0; i < e.selects.size(); ++i)
    EXPECT_EQ(ram16(gram::car_view_table + 8 * i + 6), e.selects[i]) << "select word " << i;
  EXPECT_EQ(ram16(gram::grid_rng_state), e.seed_after) << "no reseed; every draw in order";
}

TEST_F(Grid, TranslationMatchesListing) {
  std::mt19937 rng(7336);
  for (int i = 0; i < 160; ++i) {
    const uint32_t seed = rng();
    SCOPED_TRACE(i);
    EXPECT_EQ(gb_differential(0x007336, [&] {
                // The generator starts again from the captured seed, so each run of this set-up
                // builds the same machine. The braces of GridIn fix the order of the draws from
                // left to right.
                std::mt19937 r(seed);
                GridIn in{pick<uint16_t>(r, {0, 1}), pick<uint16_t>(r, {0, 0, 1}),
                          pick<uint16_t>(r, {1, 2, 3, 10, 20, 0, 21, 0xFFFF}),
                          pick<uint16_t>(r, {1, 2, 3, 10, 20, 0, 21, 0xFFFF}),
                          pick<uint16_t>(r, {200, 240, 20, 16, 6, 0, 0xFFFE}), bool(r() & 1), uint16_t(r()),
                          uint16_t(r())};
                grid_race(in, r());
                fill_random(gram::car_table, gram::car_table + 12 * 20, r);
              }),
              "");
  }
  expect_no_miss();
}

TEST_F(Grid, RandomStepsAndFlashMatchListing) {
  std::mt19937 rng(8877);
  for (int i = 0; i < 64; ++i) {
    const uint32_t seed = rng();
    SCOPED_TRACE(i);
    const auto setup = [&] {
      std::mt19937 r(seed);
      machine(r());
      // 0x12340003 has a filled high word, which must not enter the product: the bounded step
      // takes n from the low word.
      g_cpu.D[2] = pick<uint32_t>(r, {0, 1, 2, 3, 0xFFFF, 0x12340003, uint32_t(r())});
      gb_ram16(gram::grid_rng_state, pick<uint16_t>(r, {0, 0xFFFF, uint16_t(r())}));
      gb_ram16(gram::rng16_state, uint16_t(r()));
      gb_ram16(gram::flash_countdown, pick<uint16_t>(r, {0, 0, 1, 30}));
      gb_ram16(gram::flash_mask, pick<uint16_t>(r, {0, 0xFF00, 0x0100, uint16_t(r())}));
    };
    EXPECT_EQ(gb_differential(0x008AD2, setup), "");
    EXPECT_EQ(gb_differential(0x008AC4, setup), "");
    EXPECT_EQ(gb_differential(0x00887C, setup), "");
    EXPECT_EQ(gb_differential(0x004704, [&] {
                setup();
                gb_push_exception_frame(uint16_t(0x2000 | (seed & 0x1F)));
              }, true),
              "");
  }
  expect_no_miss();
}

TEST_F(Grid, GridRandomStepEdges) {
  struct Case {
    uint16_t from;
    uint32_t d0;
    uint16_t to;
  } const cases[] = {{0, 41, 41}, {0xFFFF, 65535u * 1509u + 41u, 0xFA44}, {0x4261, 0x4261u * 1509u + 41u, lcg(0x4261)}};
  for (const Case& c : cases) {
    machine(3);
    gb_ram16(gram::grid_rng_state, c.from);
    const uint32_t d1 = g_cpu.D[1];
    ASSERT_EQ(gb_call(0x008AD2, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0], c.d0) << c.from;
    EXPECT_EQ(ram16(gram::grid_rng_state), c.to) << c.from;
    EXPECT_EQ(g_cpu.D[1], d1) << "no other register changed";
  }
  // Bounded form: n = 0 gives 0 and still steps; n = 3 gives 0-2, the
  // product's low half in D2's high word.
  for (uint16_t n : {0, 2, 3, 0xFFFF}) {
    machine(4);
    gb_ram16(gram::grid_rng_state, 0x1234);
    g_cpu.D[2] = 0xABCD0000u | n;
    ASSERT_EQ(gb_call(0x008AC4, GB_TRANSLATED), 0);
    // lcg(0x1234) is 0x4CAD, so n = 3 gives the product 0x0000E607 and D2 = 0xE6070000, with the
    // result 0 in the low word.
    const uint32_t product = uint32_t(n) * lcg(0x1234);
    EXPECT_EQ(g_cpu.D[2], (product << 16) | (product >> 16)) << n;
    EXPECT_LT(g_cpu.D[2] & 0xFFFF, n == 0 ? 1u : uint32_t(n)) << n;
    EXPECT_EQ(ram16(gram::grid_rng_state), lcg(0x1234)) << n;
  }
}

TEST_F(Grid, ExceptionEntryTakesOneStepAndKeepsEveryRegister) {
  machine(9);
  gb_ram16(gram::grid_rng_state, 0x0BAD);
  gb_push_exception_frame(0x2704);
  const M68kCpu before = g_cpu;
  // The routine takes the six-byte frame of SR and PC instead of a return address, hence A7 + 6
  // below.
  ASSERT_EQ(gb_enter(0x004704, GB_TRANSLATED), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g_cpu.D[i], before.D[i]) << "D" << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(g_cpu.A[i], before.A[i]) << "A" << i;
  EXPECT_EQ(g_cpu.A[7], before.A[7] + 6) << "the frame popped";
  EXPECT_EQ(g_cpu.SR, 0x2704);
  EXPECT_EQ(ram16(gram::grid_rng_state), lcg(0x0BAD));
}

TEST_F(Grid, StartingGridCases) {
  struct Case {
    const char* name;
    GridIn in;
    // car_count is the index of the last car, 17 or 18 by the player flag, whatever cars_written
    // says. A brought-in position 25 ends as 21 - 25 = -4, or 0xFFFC.
    uint16_t car_count, final1, final2;
    bool p2_slot;
    uint32_t cars_written;
  } const cases[] = {
      {"two players from 1 and 2", {1, 0, 1, 2, 200, false, 0x1234, 0}, 17, 20, 19, true, 18},
      {"one player", {0, 0, 5, 7, 200, true, 0x0001, 0}, 18, 16, 0, false, 19},
      {"two players with equal positions", {1, 0, 3, 3, 240, false, 0xBEEF, 0}, 17, 18, 18, false, 19},
      {"a position outside 1..20", {0, 0, 25, 0, 200, false, 0x7777, 0}, 18, 0xFFFC, 0, false, 20},
      {"segment_count below 20", {1, 0, 4, 9, 6, true, 0x0F0F, 0}, 17, 17, 12, true, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    grid_race(c.in);
    gb_ram16(kP2 + gram::pr_lateral, 0x5A5A);
    std::mt19937 junk(1);
    fill_random(gram::car_table, gram::car_table + 12 * 21, junk);
    ASSERT_EQ(gb_call(0x007336, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(gram::car_count), c.car_count);
    EXPECT_EQ(ram16(gram::car_table_last_offset), 12 * c.car_count);
    EXPECT_EQ(ram16(gram::grid_slot_count), 20);
    // With 6 segments the high word wraps: 6 - 16 gives 0xFFF60000.
    EXPECT_EQ(ram32(gram::ring_back16_offset), uint32_t(uint16_t(c.in.segments - 16)) << 16);
    EXPECT_EQ(ram16(gram::player1_slot), 0);
    EXPECT_EQ(ram16(gram::player2_slot), 1);
    EXPECT_EQ(ram16(kP1 + gram::pr_race_position), c.final1);
    EXPECT_EQ(ram16(kP2 + gram::pr_race_position), c.final2);
    expect_grid(c.in);
    EXPECT_EQ(expected_grid(c.in).cars.size(), c.cars_written);
    // The players: start position and lateral word of their slot, +62, +8, +12.
    const uint32_t p1 = c.final1 >= 1 && c.final1 <= 20 ? slot_position(c.final1 - 1, c.in.segments) : 0;
    EXPECT_EQ(ram32(kP1 + gram::pr_position), p1);
    EXPECT_EQ(ram32(kP1 + gram::pr_position_mark), p1 | 0x3FFF);
    if (p1) {
      EXPECT_EQ(ram16(kP1 + gram::pr_lateral), slot_lateral(c.final1 - 1));
    }
    if (c.p2_slot) {
      EXPECT_EQ(ram32(kP2 + gram::pr_position), slot_position(c.final2 - 1, c.in.segments));
      EXPECT_EQ(ram16(kP2 + gram::pr_lateral), slot_lateral(c.final2 - 1));
    }
    // 400000 is 0x61A80, that is six segments and a fraction of 0x1A80 behind slot 19.
    const uint32_t back = slot_position(19, c.in.segments) - 400000;
    EXPECT_EQ(ram32(kP1 + gram::pr_position_copy), back);
    EXPECT_EQ(ram32(kP2 + gram::pr_position_copy), back) << "player 2's too";
    EXPECT_EQ(ram16(kP1 + gram::pr_lateral_copy), ram16(kP1 + gram::pr_lateral));
    EXPECT_EQ(ram16(kP2 + gram::pr_lateral_copy), ram16(kP2 + gram::pr_lateral));
    if (!c.p2_slot) {
      EXPECT_EQ(ram32(kP2 + gram::pr_position), 0u) << "no slot: +0 cleared";
      EXPECT_EQ(ram32(kP2 + gram::pr_position_mark), 0x3FFFu);
      EXPECT_EQ(ram16(kP2 + gram::pr_lateral), 0x5A5A) << "+4 not written";
    }
  }
}

TEST_F(Grid, DemonstrationFieldPulledBack) {
  for (uint16_t two : {0, 1}) {
    SCOPED_TRACE(two);
    const GridIn in{two, 1, 9, 9, 300, false, 0x2222, 0x4321};
    grid_race(in);
    ASSERT_EQ(gb_call(0x007336, GB_TRANSLATED), 0);
    // lcg(0x4321) is 0xB1AE, so n is 150 + 14 = 164 segments.
    const uint16_t n = uint16_t(300 / 2 + (lcg(0x4321) & 0x1F));
    EXPECT_EQ(ram16(gram::rng16_state), lcg(0x4321)) << "one system draw";
    EXPECT_EQ(ram16(kP1 + gram::pr_race_position), 20) << "position 20 whatever was brought in";
    const uint32_t p1 = slot_position(19, 300) - (uint32_t(n) << 16);
    EXPECT_EQ(ram32(kP1 + gram::pr_position), p1);
    EXPECT_EQ(ram32(kP1 + gram::pr_position_copy), p1) << "+8 = +0";
    if (two) {
      EXPECT_EQ(ram16(kP2 + gram::pr_race_position), 19);
      EXPECT_EQ(ram32(kP2 + gram::pr_position), slot_position(18, 300) - (uint32_t(n) << 16));
      EXPECT_EQ(ram32(kP2 + gram::pr_position_copy), ram32(kP2 + gram::pr_position));
    } else {
      EXPECT_EQ(ram32(kP2 + gram::pr_position), 0u) << "no pull-back without player 2";
    }
    Expected e = expected_grid(in);
    // The cars move back by the same whole segments as the players, so the gaps and fractions stay
    // as the grid made them.
    for (Car& x : e.cars) x.position -= uint32_t(n) << 16;
    for (size_t i = 0; i < e.cars.size(); ++i) EXPECT_EQ(car(uint32_t(i)).position, e.cars[i].position) << i;
    EXPECT_GE(n, 150);
    EXPECT_LE(n, 150 + 31);
  }
}

TEST_F(Grid, SuccessiveRacesContinueTheSequence) {
  const GridIn in{1, 0, 1, 2, 200, true, 0x3141, 0};
  grid_race(in);
  ASSERT_EQ(gb_call(0x007336, GB_TRANSLATED), 0);
  const uint16_t after_first = ram16(gram::grid_rng_state);
  EXPECT_EQ(after_first, expected_grid(in).seed_after);
  GridIn second = in;
  second.seed = after_first;
  // The first grid left 20 and 19 in these words, which would put the players in slots 0 and 1, so
  // the brought-in positions are written again.
  gb_ram16(kP1 + gram::pr_race_position, 1), gb_ram16(kP2 + gram::pr_race_position, 2);
  ASSERT_EQ(gb_call(0x007336, GB_TRANSLATED), 0);
  expect_grid(second);
}

TEST_F(Grid, FlashStartsOnlyWhenIdleAndTheDrawClearsTheMask) {
  struct Case {
    uint16_t countdown, mask, rng16;
    // A draw is taken at countdown 0 alone, and the flash starts when it shares no bit with the
    // mask. 0x1000 draws 0x5029 and gives a countdown of 9 + 15 = 24; 0x1111 draws 0x995E, which
    // meets 0xFF00.
    bool draws, starts;
  } const cases[] = {
      {5, 0, 0x1000, false, false},
      {0, 0, 0x1000, true, true},
      {0, 0xFF00, 0x0000, true, lcg(0x0000) < 0x100},
      {0, 0xFF00, 0x1111, true, lcg(0x1111) < 0x100},
      {0, 0x0001, 0x0002, true, (lcg(0x0002) & 1) == 0},
  };
  for (const Case& c : cases) {
    machine(5);
    gb_ram16(gram::flash_countdown, c.countdown);
    gb_ram16(gram::flash_mask, c.mask);
    gb_ram16(gram::rng16_state, c.rng16);
    ASSERT_EQ(gb_call(0x00887C, GB_TRANSLATED), 0);
    const uint16_t r = lcg(c.rng16);
    EXPECT_EQ(ram16(gram::rng16_state), c.draws ? r : c.rng16);
    EXPECT_EQ(ram16(gram::flash_countdown), c.starts ? (r & 0x1F) + 15 : c.countdown) << std::hex << c.rng16;
  }
}

}  // namespace
