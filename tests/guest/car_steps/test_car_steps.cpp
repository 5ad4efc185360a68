// The car steps against their listings on seeded race states, and in the
// cases of their behaviour: the update chains, the car step's handler
// sequence and lateral limit, its track-object contact, and the counter
// slots with their level update.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "guest/car_steps/car_steps_fixture.h"

using namespace car_steps_fixture;

namespace {

// Runs guest routines by address and compares what they leave in RAM, registers and the call log.
// A behaviour test builds a state with machine or car_at_object, writes its case's fields on top,
// calls the routine through gb_call and reads the results back. That order matters, because the
// helpers lay down the state that the case then changes. The randomised tests instead pass a setup
// function to gb_differential, where an empty string means agreement. Cases share guest memory and
// the call log, so loops rebuild the state for each case.
class CarSteps : public ::testing::Test {
 protected:
  void SetUp() override { use_cart(); }
  void TearDown() override { gb_calls_reset(); }
};

// ---------------------------------------------------------------- seeded states

// A handler selector whose table index is 0..9 (indexes 10-15 read the car
// step's own code as addresses).
uint8_t safe_selector(std::mt19937& r) {
  // Draws again until the index fits. With the sign bit set the low nibble must be 0 to 9; with it
  // clear, 5 is added modulo 16, so nibbles 0 to 4 give 5 to 9 and 11 to 15 give 0 to 4. For
  // example $0B gives (11 + 5) AND 15 = 0 and is accepted, while $05 gives 10 and is drawn again.
  for (;;) {
    const uint8_t s = uint8_t(r());
    const uint32_t index = ((s & 15) + ((s & 0x80) ? 0 : 5)) & 15;
    if (index < 10) return s;
  }
}

// Fills the whole record with noise first, then overwrites the fields that steer branches. The
// lists hold values on both sides of a threshold and repeat the common ones, since uniform noise
// would seldom hit an exact limit or a zero flag.
void random_record(std::mt19937& r, uint32_t rec) {
  fill_random(rec, rec + 0x3F0, r);
  const uint16_t unit = uint16_t(r() % 64);
  // The upper word is the unit, 0 to 63, and the lower word its fraction. The fixed fractions sit
  // on or next to the edges of the slot windows checked in SlotWindows.
  gb_ram32(rec + gram::pr_position, uint32_t(unit) << 16 | pick<uint32_t>(r, {0xE000, 0x0000, 0x3FFF, 0x6000, 0xA000, 0xC000, uint32_t(r() & 0xFFFF)}));
  // Whole units on both sides of the limits -32 and 32, which the pair $FFFFFFE0 written by
  // random_race produces. The random cast to 16 bits also reaches differences that overflow.
  const int16_t lateral = int16_t(pick<int>(r, {-200, -40, -32, -31, 0, 5, 31, 32, 40, 200, int(int16_t(r()))}));
  gb_ram32(rec + gram::pr_lateral, uint32_t(uint16_t(lateral)) << 16 | (r() & 0xFFFF));
  gb_ram8(rec + gram::pr_handler_counter, pick<uint8_t>(r, {0, 0, 1, 2, 14, 15, uint8_t(r())}));
  gb_ram8(rec + gram::pr_handler_selector, safe_selector(r));
  gb_ram16(rec + gram::pr_marker_3_flag, pick<uint16_t>(r, {0, 0, 1}));
  gb_ram16(rec + gram::pr_marker_2_flag, pick<uint16_t>(r, {0, 1}));
  gb_ram16(rec + gram::pr_object_contact, pick<uint16_t>(r, {0, 1}));
  gb_ram16(rec + gram::pr_status, pick<uint16_t>(r, {0, 0, 1}));
  gb_ram16(rec + gram::pr_height, pick<uint16_t>(r, {0, 0, 0x1000, 0x2000, 0x4000, 0x4001, uint16_t(r())}));
  gb_ram16(rec + gram::pr_steer, pick<uint16_t>(r, {0, 0, 3, 0xFFFB, 0xFFF1, 0xFFF0, 15, 16, 20}));
  gb_ram16(rec + gram::pr_speed, pick<uint16_t>(r, {0x0700, 0x0800, 0x1800, 0x8000, uint16_t(r())}));
  gb_ram16(rec + gram::pr_advance, pick<uint16_t>(r, {0x0B00, 0x0C00, 0x1100, 0x1200, uint16_t(r())}));
  gb_ram16(rec + gram::pr_sequence_a, pick<uint16_t>(r, {0, 0, 0, 5}));
  gb_ram16(rec + gram::pr_sequence_b, pick<uint16_t>(r, {0, 0, 0, 0xFFF0}));
  gb_ram16(rec + gram::pr_launch_timer, pick<uint16_t>(r, {0, 0, 3}));
  gb_ram8(rec + gram::pr_uses_left, pick<uint8_t>(r, {0, 7, 8, 9, 0xFF}));
}

// A whole race state: both records, limits, factors, segments, objects.
void random_race(std::mt19937& r) {
  // Either record can be the one the step runs on, so both are randomised below and a write to the
  // wrong record can show up as a difference.
  machine(r(), (r() & 1) ? kP1 : kP2);
  random_record(r, kP1);
  random_record(r, kP2);
  gb_ram16(gram::two_player_flag, pick<uint16_t>(r, {0, 1}));
  gb_ram32(gram::lateral_ref_b, pick<uint32_t>(r, {0xFFFFFFE0, 0x0000FFD0, uint32_t(r())}));
  gb_ram32(gram::lateral_ref_a, pick<uint32_t>(r, {0xFFFFFFE0, 0x7FFFFF00, uint32_t(r())}));
  fill_random(gram::car_constants, gram::car_constants + 16, r);
  // An even count from 2 to 200. Half of it is the distance in records to a segment's copy, which
  // the pick-up code also clears.
  gb_ram16(gram::segment_count, uint16_t(2 * (r() % 100 + 1)));
  fill_random(gram::segment_wrap_table, gram::segment_wrap_table + 70, r);
  for (uint32_t k = 0; k < 70; ++k) gb_ram8(gram::segment_wrap_table + k, uint8_t(r() % 24));
  fill_random(gram::segment_table, gram::segment_table + 16 * 256, r);
  static constexpr uint8_t kAttributes[] = {0,   112, 113, 127, 128, 129, 130, 134, 134, 135, 135, 138, 139,
                                            140, 141, 147, 149, 149, 165, 165, 200, 248, 255, 111, 131};
  // Plants one listed attribute in each of the 256 records, in the high byte of the slot word at
  // +2, +4 or +6. The list covers the special objects and the values around the range edges, with
  // 134, 135, 149 and 165 entered twice to be drawn more often.
  for (uint32_t i = 0; i < 256; ++i)
    gb_ram8(gram::segment_table + 16 * i + 2 + 2 * (r() % 3), kAttributes[r() % std::size(kAttributes)]);
  for (uint32_t k = 0; k < 16; ++k) gb_ram8(gram::gfx_kind_by_slot + k, pick<uint8_t>(r, {0, 129, 134, 139, 165, 200}));
  fill_random(gram::track_object_table, gram::track_object_table + 16 * 256, r);
  gb_ram16(gram::race_rng16_state, uint16_t(r()));
  gb_ram16(kEventsZ, pick<uint16_t>(r, {0, 1}));
}

TEST_F(CarSteps, TranslationsMatchListings) {
  // The state counts add up to 5600 + 2 x 1200 + 4 x 500 = 10000, which the check after the loops
  // repeats, so a changed row must be matched there.
  struct Run {
    uint32_t address, states;
  } const runs[] = {{0x008CBE, 5600}, {0x0091B0, 1200}, {0x0093E4, 1200}, {0x008BC8, 500},
                    {0x008BEA, 500},  {0x008C0C, 500},  {0x008C2E, 500}};
  std::mt19937 rng(11103);
  uint32_t total = 0;
  for (const Run& run : runs) {
    for (uint32_t i = 0; i < run.states; ++i, ++total) {
      // Drawn outside the setup function, which builds its own generator from it. Running the
      // setup again therefore gives the identical state, without which the two sides could not be
      // compared.
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << run.address << " " << std::dec << i);
      const std::string d = gb_differential(run.address, [&] {
        std::mt19937 r(seed);
        random_race(r);
        // The four counter slots take their amount in the low word of D0. $FFFF0001 has a low word
        // of 1 under a filled upper word, and 40 and 64 are amounts that CounterSlots expects to
        // leave the counter unchanged.
        if (run.address == 0x008BC8 || run.address == 0x008BEA || run.address == 0x008C0C || run.address == 0x008C2E)
          g_cpu.D[0] = pick<uint32_t>(r, {1, 2, 3, 4, 40, 64, 0xFFFF0001, uint32_t(r())});
      });
      ASSERT_EQ(d, "");
    }
  }
  EXPECT_EQ(total, 10000u);
  expect_no_miss();
}

// The same runs with every register span refused.
TEST_F(CarSteps, TranslationsMatchListingsWithoutSpans) {
  std::mt19937 rng(11104);
  for (uint32_t address : {0x008CBEu, 0x0091B0u, 0x0093E4u, 0x008C2Eu}) {
    for (int i = 0; i < 200; ++i) {
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << address << " " << std::dec << i);
      ASSERT_EQ(gb_differential(address, [&] {
                  std::mt19937 r(seed);
                  random_race(r);
                  // Comes after random_race, so that the state is written first and the refusal is
                  // in force when the routine runs.
                  gb_refuse_spans();
                }),
                "");
    }
  }
  // Lifts the refusal again, so that tests running later in the same process get their spans.
  gb_allow_spans();
}

// ---------------------------------------------------------------- update chains

TEST_F(CarSteps, PlayerTwoChainInAOnePlayerRace) {
  machine(1);
  gb_ram16(gram::two_player_flag, 0);
  gb_ram16(kP2 + gram::pr_chain_clear_word, 0x1234);
  // Cleared so that finding player 2's record in A4 afterwards proves the routine loaded it before
  // leaving early.
  g_cpu.A[4] = 0;
  ASSERT_EQ(gb_call(0x0093E4, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_insns(), 1u + 4) << "the call, then the routine's";
  EXPECT_EQ(gb_cycles(), 46u);
  EXPECT_EQ(g_cpu.A[4], kP2) << "A4 names player 2's record in every race";
  EXPECT_EQ(ram16(kP2 + gram::pr_chain_clear_word), 0x1234);
  EXPECT_TRUE(g_gb_call_log.empty());
}

// The chain's steps in order on its own record, with the lateral word the car
// step left (the limit clamps it to 32 here).
TEST_F(CarSteps, ChainsRunTheirStepsInOrder) {
  struct Case {
    // The three return addresses tell calls from jumps. Player 1's second call returns to $0091C8,
    // which is the tail routine itself, so that chain simply runs on into it. Player 2's chain
    // returns to $009404 and has to jump there. In both the tail sees the caller's own return
    // address, kGbSentinel, because nothing new was pushed.
    uint32_t entry, record, other, position_ret, other_ret, tail_ret;
  } const cases[] = {
      {0x0091B0, kP1, 0x009510, 0x0091C4, 0x0091C8, kGbSentinel},
      {0x0093E4, kP2, 0x009520, 0x009400, 0x009404, kGbSentinel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry);
    machine(2);
    gb_ram16(gram::two_player_flag, 1);
    gb_ram16(c.record + gram::pr_chain_clear_word, 0xBEEF);
    gb_ram16(c.record + gram::pr_marker_3_flag, 1);
    gb_ram32(gram::lateral_ref_b, 0xFFFFFFE0);
    // Whole part $50 = 80, beyond the limit of 32, so the car step clamps it before the position
    // call receives it in D0.
    gb_ram32(c.record + gram::pr_lateral, 0x00500000);
    g_cpu.D[0] = 0xABCD0000;
    ASSERT_EQ(gb_call(c.entry, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.A[4], c.record);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(ram16(c.record + gram::pr_chain_clear_word), 0);
    std::vector<uint32_t> order;
    // The clamp is a limit hit and makes a sound call of its own through $025114. It is left out
    // here so that only the chain's steps are compared.
    for (const GbCallRecord& r : g_gb_call_log)
      if (r.address != 0x025114) order.push_back(r.address);
    EXPECT_EQ(order, (std::vector<uint32_t>{0x009408, c.other, 0x0091C8}));
    EXPECT_EQ(d0_of_calls(0x009408), std::vector<uint16_t>{32}) << "the +4 word after the clamp";
    EXPECT_EQ(returns_of_calls(0x009408), std::vector<uint32_t>{c.position_ret});
    EXPECT_EQ(returns_of_calls(c.other), std::vector<uint32_t>{c.other_ret});
    EXPECT_EQ(returns_of_calls(0x0091C8), std::vector<uint32_t>{c.tail_ret}) << "the tail returns to the race logic";
  }
}

// ---------------------------------------------------------------- handler sequence and lateral limit

struct LimitCase {
  const char* name;
  uint16_t marker3, marker2;
  // The names cross over: pair_a is written to lateral_ref_b and is used under marker 3, while
  // pair_b goes to lateral_ref_a and is used under marker 2. Marker 3 wins when both are set.
  uint32_t pair_a, pair_b;
  uint32_t lateral_before;
  // Whole part in the upper word, fraction in the lower. A hit replaces both: $FFD81234 (-40)
  // becomes $FFE0FFFF at the lower limit, and $00281234 (40) becomes $00200000 at the upper.
  // Without a hit even the fraction $1234 must survive.
  uint32_t lateral_after;
  // A hit stores $82 at the lower limit and $02 at the upper, so the sign bit tells the sides
  // apart and the two lead to handler indexes 2 and 7.
  int selector;  // -1: unchanged
  bool hit;
};

TEST_F(CarSteps, LateralLimits) {
  const LimitCase cases[] = {
      {"lower hit", 1, 0, 0xFFFFFFE0, 0, 0xFFD81234, 0xFFE0FFFF, 0x82, true},
      {"upper hit", 1, 0, 0xFFFFFFE0, 0, 0x00281234, 0x00200000, 0x02, true},
      {"on the lower limit", 1, 0, 0xFFFFFFE0, 0, 0xFFE01234, 0xFFE01234, -1, false},
      {"on the upper limit", 1, 0, 0xFFFFFFE0, 0, 0x00201234, 0x00201234, -1, false},
      {"pair A over pair B", 1, 1, 0xFFFFFFE0, 0x7FFFFF00, 0x00281234, 0x00200000, 0x02, true},
      {"pair B", 0, 1, 0x7FFFFF00, 0xFFFFFFF0, 0x00281234, 0x00100000, 0x02, true},
      {"no pair", 0, 0, 0xFFFFFFE0, 0xFFFFFFE0, 0x7F001234, 0x7F001234, -1, false},
      // Only the sign of the 16-bit difference decides: 32752 - (-32) overflows to
      // $8010, negative, so a car far on the right is taken back to the lower limit.
      {"sign bit, not signed order", 1, 0, 0xFFFFFFE0, 0, 0x7FF01234, 0xFFE0FFFF, 0x82, true},
  };
  for (const LimitCase& c : cases) {
    SCOPED_TRACE(c.name);
    machine(3);
    gb_ram16(kP1 + gram::pr_marker_3_flag, c.marker3);
    gb_ram16(kP1 + gram::pr_marker_2_flag, c.marker2);
    gb_ram32(gram::lateral_ref_b, c.pair_a);
    gb_ram32(gram::lateral_ref_a, c.pair_b);
    gb_ram32(kP1 + gram::pr_lateral, c.lateral_before);
    // An arbitrary value that a hit never writes, so it can only remain if the selector was left
    // alone. The counter starts at 0, where the handler sequence rests, so a 1 afterwards comes
    // from the hit.
    gb_ram8(kP1 + gram::pr_handler_selector, 0x55);
    gb_ram8(kP1 + gram::pr_handler_counter, 0);
    gb_ram16(kP1 + gram::pr_object_contact, 1);
    // Nonzero, to show that the step clears the request on both the hit and the no-hit path.
    gb_ram16(kP1 + gram::pr_sfx_request, 9);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kP1 + gram::pr_lateral), c.lateral_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_sfx_request), 0);
    EXPECT_EQ(ram8(kP1 + gram::pr_handler_selector), c.selector < 0 ? 0x55 : c.selector);
    EXPECT_EQ(ram8(kP1 + gram::pr_handler_counter), c.hit ? 1 : 0);
    EXPECT_EQ(d0_of_calls(0x025114), c.hit ? std::vector<uint16_t>{7} : std::vector<uint16_t>{});
    if (c.hit) {
      EXPECT_EQ(returns_of_calls(0x025114), std::vector<uint32_t>{0x008D56});
    }
    // A hit ends the step; otherwise the contact check ran (empty slot: latch cleared).
    EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), c.hit ? 1 : 0);
  }
}

// The push is taken from the speed before it is reduced: ($8000 >> 8) + 10 = 138, where the
// reduced $6000 would give 106. The first car constant is a fraction of 65536, so $C000 keeps
// three quarters and $8000 becomes $6000.
TEST_F(CarSteps, LimitHitSlowsAndPushesInwards) {
  struct Case {
    uint32_t lateral;
    uint16_t push;
  } const cases[] = {{0x00280000, uint16_t(-138)}, {0xFFD80000, 138}};
  for (const Case& c : cases) {
    machine(4);
    gb_ram16(kP1 + gram::pr_marker_3_flag, 1);
    gb_ram32(gram::lateral_ref_b, 0xFFFFFFE0);
    gb_ram32(kP1 + gram::pr_lateral, c.lateral);
    gb_ram16(kP1 + gram::pr_speed, 0x8000);
    gb_ram16(gram::car_constants, 0xC000);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_speed), 0x6000);
    EXPECT_EQ(ram16(kP1 + gram::pr_advance), 0x6000);
    EXPECT_EQ(ram16(kP1 + gram::pr_drift), c.push) << "($8000 >> 8) + 10, away from the limit";
  }
}

TEST_F(CarSteps, HandlerSequence) {
  // The counter rests at 0, otherwise advances modulo 16 by its low nibble, and calls a handler
  // only on the step from 1 to 2. So 15 wraps to 0, and $12 becomes 3 without a call.
  struct Case {
    uint8_t counter, selector;
    uint16_t speed;
    uint8_t counter_after;
    int handler;  // -1: none
    // Two bits of the speed, (speed >> 11) AND 3, handed to the handler in D0: $07FF gives 0,
    // $0800 gives 1, $1800 gives 3, and $2000 wraps round to 0.
    uint16_t speed_class;
  } const cases[] = {
      {0, 0x82, 0, 0, -1, 0},        {1, 0x82, 0x07FF, 2, 2, 0}, {15, 0x82, 0, 0, -1, 0},
      {1, 0x02, 0x0800, 2, 7, 1},    {1, 0x0B, 0x1000, 2, 0, 2}, {1, 0x89, 0x1800, 2, 9, 3},
      {1, 0x04, 0x2000, 2, 9, 0},    {2, 0x80, 0, 3, -1, 0},     {0x12, 0x80, 0x0FFF, 3, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.counter) << " " << std::hex << int(c.selector));
    machine(5);
    gb_ram8(kP1 + gram::pr_handler_counter, c.counter);
    gb_ram8(kP1 + gram::pr_handler_selector, c.selector);
    gb_ram16(kP1 + gram::pr_speed, c.speed);
    // Neither value can pass for a result: $FFFF is no handler number, and the call count starts
    // at 0 so that exactly one call can be checked.
    gb_ram16(kHandlerN, 0xFFFF);
    gb_ram16(kHandlerCalls, 0);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(ram8(kP1 + gram::pr_handler_counter), c.counter_after);
    EXPECT_EQ(ram16(kHandlerCalls), c.handler < 0 ? 0 : 1);
    if (c.handler >= 0) {
      EXPECT_EQ(ram16(kHandlerN), c.handler);
      EXPECT_EQ(ram16(kHandlerD0), c.speed_class);
    }
  }
}

// Indexes 10-15 take the car step's own first bytes as handler addresses:
// index 10 the first long ($426C02F2: the call goes to $6C02F2).
TEST_F(CarSteps, HighIndexesReadTheRoutinesOwnBytes) {
  machine(6);
  // Only the lower 24 bits of the long form an address on this processor, so the top byte $42
  // falls away.
  const uint32_t target = ram32(0x008CBE) & 0xFFFFFF;
  std::vector<DispatchEntry> table(kTable.begin(), kTable.end());
  table.push_back({target, gb_recorder(target, GbPass::kReturn)});
  // The new entry was appended at the end, so the sort restores the ascending address order before
  // the table is put in use.
  std::sort(table.begin(), table.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
  gb_use_table(table.data(), uint32_t(table.size()));
  gb_ram8(kP1 + gram::pr_handler_counter, 1);
  gb_ram8(kP1 + gram::pr_handler_selector, 0x05);  // (5 + 5) AND 15 = 10
  ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
  ASSERT_EQ(g_gb_call_log.size(), 1u);
  EXPECT_EQ(g_gb_call_log[0].address, target);
  EXPECT_EQ(g_gb_call_log[0].ret, 0x008CFEu);
  // gb_use_table was given a pointer into the local vector, which is freed when the test ends, so
  // the shared table must go back in first.
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
}

// ---------------------------------------------------------------- track-object contact

// Where the position falls: slot 0 of the record unit 6 names for 5.$E000, no
// slot read and +198 cleared for 6.$0000, slot windows by the sum's fraction.
TEST_F(CarSteps, SlotWindows) {
  struct Case {
    // The expected slots follow from adding $2000 to the position and reading the sum's fraction:
    // its top two bits give the slot, and the next bit must be clear. $0005E000 becomes 6.$0000,
    // slot 0 of unit 6. $00063FFF becomes 6.$5FFF, still slot 1, while $00064000 becomes 6.$6000,
    // between two windows. $0006E000 carries into unit 7.
    uint32_t position;
    int slot;        // -1: outside the windows (+198 cleared), 3: slot 3 (+198 kept)
    uint8_t record;  // the record the sum's unit names
  } const cases[] = {
      {0x0005E000, 0, 6}, {0x0005F000, 0, 6}, {0x00060000, -1, 6}, {0x00062000, 1, 6}, {0x00063FFF, 1, 6},
      {0x00066000, 2, 6}, {0x0006A000, 3, 6}, {0x0006C000, -1, 6}, {0x0006E000, 0, 7}, {0x00064000, -1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.position);
    machine(8);
    gb_ram32(kP1 + gram::pr_position, c.position);
    // Units 6 and 7 name records 46 and 47, whose slots hold usual objects
    // right under the car with sound codes 10-12 and 13-15.
    segment_unit(6, 46), segment_unit(7, 47);
    for (uint32_t s = 0; s < 3; ++s) {
      object_slot(46, s, uint8_t(150 + s), 0), object_slot(47, s, uint8_t(153 + s), 0);
      object_entry(150 + s, 0, uint8_t(10 + s)), object_entry(153 + s, 0, uint8_t(13 + s));
    }
    // A marker value: the step either clears this word, when no window matches, or must leave it
    // untouched.
    gb_ram16(kP1 + gram::pr_slot_word, 0x7777);
    // Starts latched, so that the first call separates the paths: a touched object keeps the
    // latch, while slot 3 and the gaps clear it.
    gb_ram16(kP1 + gram::pr_object_contact, 1);
    gb_ram16(kP1 + gram::pr_sfx_request, 0);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_slot_word), c.slot < 0 ? 0 : 0x7777);
    if (c.slot >= 0 && c.slot < 3) {
      EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 1) << "latched: the object did nothing";
      // Unlatched, the slot's object acts: its sound names the slot.
      gb_ram16(kP1 + gram::pr_object_contact, 0);
      // Empties the log so that only the second call's sound is compared, and then names the calls
      // to record once more.
      gb_calls_reset();
      gb_record_calls({0x025114, 0x0102DC}, GbPass::kReturn);
      ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
      // The sound code identifies both record and slot: record 46 gives 10 to 12 and record 47
      // gives 13 to 15, so position $0006E000 must sound 13.
      EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{uint16_t((c.record == 7 ? 13 : 10) + c.slot)});
    } else {
      EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 0);
      EXPECT_TRUE(d0_of_calls(0x025114).empty());
    }
  }
}

// Half width ((width byte + 56) >> 1) = 28 for width 0: contact while
// object - car is in [-28, 27]; the object lies at value byte x 16.
TEST_F(CarSteps, ContactWindowOfHalfWidth28) {
  for (int diff = -40; diff <= 40; ++diff) {
    // Value byte 2 puts the object at 32, so a car at 32 - diff makes object minus car exactly
    // diff. At 27 the car stands at 5 and still touches; at 28 it stands at 4 and does not,
    // although -28 on the other side does.
    car_at_object(150, 2, int16_t(32 - diff));
    object_entry(150, 0, 5);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    const bool touch = diff >= -28 && diff <= 27;
    EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), touch ? 1 : 0) << diff;
  }
}

TEST_F(CarSteps, UsualObjectActsOnceThenHoldsThenClears) {
  // The object lies at 0 and the car at 10, so the car is on the positive side and the drift must
  // come out negative.
  car_at_object(150, 0, 10, 0x1000);
  object_entry(150, 0, 5);
  ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
  EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{5});
  EXPECT_EQ(returns_of_calls(0x025114), std::vector<uint32_t>{0x0090BA});
  EXPECT_EQ(ram16(kP1 + gram::pr_speed), 0x0800);
  EXPECT_EQ(ram16(kP1 + gram::pr_advance), 0x0800);
  // Uses the speed from before the halving: $1000 >> 8 is 16, plus 16 makes 32. The halved $0800
  // would give 24.
  EXPECT_EQ(ram16(kP1 + gram::pr_drift), uint16_t(-(0x10 + 16))) << "(speed >> 8) + 16, negated on the positive side";
  EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 1);
  // Second frame: only the latch.
  gb_calls_reset();
  gb_record_calls({0x025114}, GbPass::kReturn);
  ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
  EXPECT_TRUE(g_gb_call_log.empty());
  EXPECT_EQ(ram16(kP1 + gram::pr_speed), 0x0800);
  EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 1);
  // Out of reach: cleared.
  gb_ram16(kP1 + gram::pr_lateral, 200);
  ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 0);
}

TEST_F(CarSteps, SoundCodesAbove42BecomeSeven) {
  // 42 is the last code passed through unchanged. From 43 on the step sounds 7, the same code as a
  // lateral limit hit.
  for (uint8_t code : {uint8_t(41), uint8_t(42), uint8_t(43), uint8_t(0xFF)}) {
    car_at_object(150, 0, 0);
    object_entry(150, 0, code);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{uint16_t(code > 42 ? 7 : code)});
  }
}

// Attributes that are no object, and a remap byte of 0 (the entry at $005930 - 512).
TEST_F(CarSteps, NoObjectCodesAndRemaps) {
  for (uint8_t attribute : {uint8_t(0), uint8_t(130), uint8_t(248), uint8_t(255)}) {
    car_at_object(attribute, 0, 0);
    // Latched beforehand, since only a cleared latch shows that the attribute was taken as empty
    // rather than skipped.
    gb_ram16(kP1 + gram::pr_object_contact, 1);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 0) << int(attribute);
    EXPECT_TRUE(g_gb_call_log.empty());
  }
  car_at_object(117, 0, 0);
  // Attribute 117 is looked up at 117 - 112 = 5 in the remap bytes, and the byte found there takes
  // its place.
  gb_ram8(gram::gfx_kind_by_slot + 5, 0);
  // Entries are four bytes, counted from attribute 128, so a remapped 0 lies at (0 - 128) x 4 =
  // -512. An attribute of 0 in the slot is no object, but a 0 from the remap still reads this
  // entry, with width 0 and sound $21.
  gb_rom16(kObjectTable - 512, 0x0000), gb_rom16(kObjectTable - 510, 0x0021);
  ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
  EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{0x21});
  car_at_object(117, 0, 0);
  gb_ram8(gram::gfx_kind_by_slot + 5, 151);
  object_entry(151, 0, 0x22);
  ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
  EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{0x22});
}

TEST_F(CarSteps, PickUps) {
  // 139 adds a use with message 9 until there are 8; at 8 it is still removed and still requests
  // 25, but sends no message. 140 stays on the track and sets the launch timer to 200 only when it
  // was 0; with the timer running nothing happens, not even the request. 141 is counted and
  // removed.
  struct Case {
    uint8_t attribute, uses_left;
    uint16_t launch_timer;
    bool removed;
    std::vector<uint16_t> messages;
    uint8_t uses_after;
    uint16_t launch_after, count_141_after, request;
  } const cases[] = {
      {139, 3, 0, true, {9}, 4, 0, 0, 25},
      {139, 8, 0, true, {}, 8, 0, 0, 25},
      {140, 0, 0, false, {10}, 0, 200, 0, 25},
      {140, 0, 5, false, {}, 0, 5, 0, 0},
      {141, 0, 0, true, {11}, 0, 0, 1, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.attribute) << " " << int(c.uses_left));
    car_at_object(c.attribute, 0, 0);
    gb_ram8(kP1 + gram::pr_uses_left, c.uses_left);
    gb_ram16(kP1 + gram::pr_launch_timer, c.launch_timer);
    gb_ram16(kP1 + gram::pr_object_141_count, 0);
    gb_ram16(kP1 + gram::pr_object_contact, 0);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    // A slot word holds the attribute in its high byte and the value in its low byte, here 0. An
    // object that stays therefore reads as attribute << 8, and a removed one as 0.
    const uint16_t left = uint16_t(c.removed ? 0 : c.attribute << 8);
    EXPECT_EQ(ram16(gram::segment_table + 16 * 3 + 2), left);
    EXPECT_EQ(ram16(gram::segment_table + 16 * 103 + 2), left) << "the copy segment_count records on";
    EXPECT_EQ(d0_of_calls(0x0102DC), c.messages);
    for (const GbCallRecord& r : g_gb_call_log)
      if (r.address == 0x0102DC) {
        // The message number travels in D0, and the low word of D1 must be 0 with it.
        EXPECT_EQ(uint16_t(r.cpu.D[1]), 0);
      }
    EXPECT_EQ(ram8(kP1 + gram::pr_uses_left), c.uses_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_launch_timer), c.launch_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_object_141_count), c.count_141_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_sfx_request), c.request);
    EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 0) << "pick-ups leave the latch alone";
    EXPECT_TRUE(d0_of_calls(0x025114).empty());
  }
}

TEST_F(CarSteps, Jumps) {
  // A jump needs a small steer and a speed of at least $0800: -15 passes, while -16 and 20 do not.
  // The steer is judged first and zeroed as soon as it passes, so 3 at speed $0700 ends as 0
  // although the car does not jump. Failing either test gives the usual object effect, with its
  // latch. After a jump, 149 latches and 135 does not.
  struct Case {
    uint8_t attribute;
    uint16_t steer, speed;
    bool jumps;
    uint16_t steer_after, latch_after;
  } const cases[] = {
      {135, 0, 0x1000, true, 0, 0},  {149, 0, 0x1000, true, 0, 1},     {135, 20, 0x1000, false, 20, 1},
      {135, 3, 0x0700, false, 0, 1}, {135, uint16_t(-15), 0x0800, true, 0, 0}, {135, uint16_t(-16), 0x1000, false, uint16_t(-16), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.attribute) << " " << int16_t(c.steer) << " " << c.speed);
    car_at_object(c.attribute, 0, 0, c.speed);
    object_entry(c.attribute, 0, 5);
    gb_ram16(kP1 + gram::pr_steer, c.steer);
    gb_ram16(kP1 + gram::pr_airborne, 0);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kP1 + gram::pr_steer), c.steer_after);
    EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), c.latch_after);
    if (c.jumps) {
      // A speed of $1000 gives $0100 + $0600 = $0700, and the slowest jump at $0800 gives $0680.
      // The forward speed itself is not reduced by a jump.
      EXPECT_EQ(ram16(kP1 + gram::pr_vertical_speed), (c.speed >> 4) + 0x0600);
      EXPECT_EQ(ram16(kP1 + gram::pr_airborne), 1);
      EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{uint16_t(c.attribute == 135 ? 2 : 39)});
      EXPECT_EQ(ram16(kP1 + gram::pr_speed), c.speed);
    } else {
      EXPECT_EQ(ram16(kP1 + gram::pr_airborne), 0);
      EXPECT_EQ(d0_of_calls(0x025114), std::vector<uint16_t>{5}) << "the usual effect";
      EXPECT_EQ(ram16(kP1 + gram::pr_speed), c.speed / 2);
    }
  }
}

TEST_F(CarSteps, Object165) {
  // With steer 0 the object only sounds 36 and slows the car. Otherwise it sounds 2 and calls
  // $009336 with an amount set by the advance: 0 below $0C00, then 16, 32 from $1000 at the
  // latest, and 48 at $1200. Only if that answers with Z clear is the amount stored in sequence_b,
  // signed like the steer, the divider set to 1 and the car slowed.
  struct Case {
    uint16_t steer, advance, events_z;
    std::vector<uint16_t> sounds;
    uint16_t sequence_b;
    uint8_t divider;
    bool events_called;
    uint16_t events_d1;
  } const cases[] = {
      {0, 0x1100, 1, {36}, 0, 0x55, false, 0},
      {uint16_t(-5), 0x1100, 1, {2}, uint16_t(-32), 1, true, 32},
      {5, 0x1200, 1, {2}, 48, 1, true, 48},
      {5, 0x0C00, 1, {2}, 16, 1, true, 16},
      {5, 0x0BFF, 1, {2}, 0, 0x55, true, 0},  // D1 = 0: the events answer Z set
      {5, 0x1000, 0, {2}, 0, 0x55, true, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int16_t(c.steer) << " " << std::hex << c.advance << " " << c.events_z);
    car_at_object(165, 0, 0, 0x1000);
    gb_ram16(kP1 + gram::pr_steer, c.steer);
    gb_ram16(kP1 + gram::pr_advance, c.advance);
    // A value the step does not write, so $55 afterwards means the sequence was not started.
    gb_ram8(kP1 + gram::pr_sequence_divider, 0x55);
    // The stand-in answers Z from EVENTS_Z, and Z set whenever D1.w is 0.
    gb_ram16(kEventsZ, c.events_z);
    // Works only because the observer runs before the answer is taken from kEventsZ. The write
    // outlives the call, which is why the case's own value is put back at the top of the loop.
    g_gb_call_observer = [](const GbCallRecord& r) {
      if (r.address == 0x009336 && uint16_t(r.cpu.D[1]) == 0) gb_ram16(kEventsZ, 0);
    };
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    EXPECT_EQ(d0_of_calls(0x025114), c.sounds);
    std::vector<uint32_t> events;
    for (const GbCallRecord& r : g_gb_call_log)
      if (r.address == 0x009336) events.push_back(uint16_t(r.cpu.D[1]));
    EXPECT_EQ(events, c.events_called ? std::vector<uint32_t>{c.events_d1} : std::vector<uint32_t>{});
    EXPECT_EQ(ram16(kP1 + gram::pr_sequence_b), c.sequence_b);
    EXPECT_EQ(ram8(kP1 + gram::pr_sequence_divider), c.divider);
    // Kept at full speed only when the events were called and answered Z set, either because the
    // case asks for it or because the amount was 0.
    const bool slowed = c.events_called ? (c.events_z != 0 && c.events_d1 != 0) : true;
    EXPECT_EQ(ram16(kP1 + gram::pr_speed), slowed ? 0x0C00 : 0x1000) << "three quarters of $1000";
    EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 0);
  }
}

// Moving objects: the TrackObject named by the value byte, pushed 32..63 by
// the race random step; 134 counts on slot 0 even while latched.
TEST_F(CarSteps, MovingObjects) {
  struct Case {
    uint8_t attribute;
    int16_t object_x;  // the object's lateral (+0 >> 3)
    uint16_t latch;
    int side;  // +1 positive, -1 negative, 0 none
  } const cases[] = {
      {134, 10, 0, 1}, {134, 10, 1, 1}, {134, -10, 0, -1}, {129, 10, 0, 1}, {129, -10, 1, -1}, {134, 40, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.attribute) << " " << c.object_x << " " << c.latch);
    car_at_object(c.attribute, 5, 0, 0x1000);
    object_entry(c.attribute, 0, 9);
    const uint32_t obj = gram::track_object_table + 16 * 5;
    // Stored in eighths, so the lateral 10 is written as 80. The case with 40 lies outside the
    // contact window and must leave the object where it is.
    gb_ram16(obj, uint16_t(c.object_x * 8));
    gb_ram16(obj + 2, 0x0900);
    gb_ram16(obj + 6, 0x1111), gb_ram16(obj + 8, 0x2222);
    gb_ram16(kP1 + gram::pr_object_contact, c.latch);
    gb_ram16(gram::race_rng16_state, 0x4261);
    // Both zeroed, so that the counter afterwards equals the gain alone: amount 1 x 8 - 0 = 8.
    gb_ram8(kP1 + gram::pr_counter_deduction_0, 0);
    gb_ram8(kP1 + gram::pr_counter_0, 0);
    ASSERT_EQ(gb_call(0x008CBE, GB_TRANSLATED), 0);
    if (c.side == 0) {
      EXPECT_EQ(ram16(obj), uint16_t(c.object_x * 8));
      EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), 0);
      continue;
    }
    // $45EE AND $1F is 14, plus 32 makes a push of 46, signed by the object's side of the car. The
    // object at -10 therefore goes from -80 to -126 in stored eighths. The generator state is
    // fixed above so that this number is known.
    const uint16_t push = uint16_t(c.side * int((0x45EE & 0x1F) + 32));  // first random word from $4261
    if (c.attribute == 134) {
      EXPECT_EQ(ram16(obj), uint16_t(c.object_x * 8 + int16_t(push)));
      EXPECT_EQ(ram16(obj + 6), push);
      EXPECT_EQ(ram16(obj + 8), 0x0700);
      EXPECT_EQ(ram16(obj + 2), 0x0D00);
      EXPECT_EQ(ram8(kP1 + gram::pr_counter_0), 8) << "slot 0 with amount 1";
    } else {
      EXPECT_EQ(ram16(obj), uint16_t(c.object_x * 8));
      EXPECT_EQ(ram8(kP1 + gram::pr_counter_0), 0);
    }
    // Unlike the usual object, a moving one neither sets nor clears the latch on contact; the
    // latch only silences the sound and the slowing.
    EXPECT_EQ(ram16(kP1 + gram::pr_object_contact), c.latch);
    EXPECT_EQ(d0_of_calls(0x025114), c.latch ? std::vector<uint16_t>{} : std::vector<uint16_t>{9});
    const uint16_t factor = c.attribute == 134 ? 0x4000 : 0xC000;
    // The factors are fractions of 65536: 134 leaves a quarter, $0400, and 129 three quarters,
    // $0C00.
    EXPECT_EQ(ram16(kP1 + gram::pr_speed), c.latch ? 0x1000 : uint16_t((0x1000u * factor) >> 16));
  }
}

// ---------------------------------------------------------------- counter slots

TEST_F(CarSteps, CounterSlots) {
  // The rows fit a gain of 8 x amount - 2 x deduction: amount 2 with deduction 2 adds 12 and takes
  // 10 to 22. A gain of zero or less changes nothing, and a sum past 255 stops there, as 250 + 8
  // does. Amount 31 still adds 248, but 40 and 64 add nothing.
  struct Case {
    uint32_t slot;
    uint8_t deduction, counter;
    uint16_t amount;
    uint8_t counter_after;
  } const cases[] = {
      {0x008BC8, 0, 250, 1, 255}, {0x008BC8, 6, 100, 1, 100}, {0x008BC8, 4, 100, 1, 100},
      {0x008BC8, 0, 100, 40, 100}, {0x008BC8, 0, 100, 64, 100}, {0x008BC8, 0, 5, 31, 5 + 248},
      {0x008BEA, 2, 10, 2, 22},   {0x008C0C, 0, 0, 3, 24},     {0x008C2E, 8, 7, 3, 15},
  };
  const uint32_t counter_of[] = {gram::pr_counter_0, gram::pr_counter_1, gram::pr_counter_2, gram::pr_counter_3};
  // The fourth slot has no deduction of its own and shares the third one's, so entry 2 appears
  // twice.
  const uint32_t deduction_of[] = {gram::pr_counter_deduction_0, gram::pr_counter_deduction_1,
                                   gram::pr_counter_deduction_2, gram::pr_counter_deduction_2};
  for (const Case& c : cases) {
    // The slot routines lie $22 bytes apart, so the address itself gives the number 0 to 3.
    const uint32_t k = (c.slot - 0x008BC8) / 0x22;
    SCOPED_TRACE(testing::Message() << "slot " << k << " d " << int(c.deduction) << " a " << c.amount);
    machine(9);
    // The other counters hold $C0, level 3, which makes their share of the sum 3 x 3 = 9. The
    // levels are preset to $77, so one that was not rewritten is noticed.
    for (uint32_t i = 0; i < 4; ++i) gb_ram8(kP1 + counter_of[i], 0xC0);
    gb_ram8(kP1 + deduction_of[k], c.deduction);
    gb_ram8(kP1 + counter_of[k], c.counter);
    for (uint32_t i = 0; i < 4; ++i) gb_ram8(kP1 + gram::pr_counter_level_0 + i, 0x77);
    g_cpu.D[0] = c.amount;
    ASSERT_EQ(gb_call(c.slot, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(ram8(kP1 + counter_of[k]), c.counter_after);
    EXPECT_EQ(ram8(kP1 + gram::pr_counter_level_0 + k), c.counter_after >> 6) << "levels rewritten on every call";
    EXPECT_EQ(ram8(kP1 + gram::pr_counter_level_sum), 3 * 3 + (c.counter_after >> 6));
  }
}

TEST_F(CarSteps, LevelsAndRestoredRegisters) {
  machine(10);
  const uint8_t counters[] = {255, 64, 63, 0};
  for (uint32_t i = 0; i < 4; ++i) gb_ram8(kP1 + gram::pr_counter_0 + i, counters[i]);
  // Deduction 6 outweighs amount 1 (8 - 12 is negative), so the counter stays at 64 and the
  // expected levels follow straight from the list above.
  gb_ram8(kP1 + gram::pr_counter_deduction_1, 6);
  g_cpu.D[0] = 0x12340001;
  g_cpu.D[1] = 0x1234FFFE;
  g_cpu.D[2] = 0xFFFF7FFF;
  ASSERT_EQ(gb_call(0x008BEA, GB_TRANSLATED), 0);
  const uint8_t levels[] = {3, 1, 0, 0};
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(ram8(kP1 + gram::pr_counter_level_0 + i), levels[i]);
  EXPECT_EQ(ram8(kP1 + gram::pr_counter_level_sum), 4);
  EXPECT_EQ(g_cpu.D[0], 0x12340000u) << "level 3, upper word kept";
  // D1 and D2 come back as sign-extended words, so their upper halves are not preserved: $1234FFFE
  // returns as $FFFFFFFE and $FFFF7FFF as $00007FFF. A caller cannot keep a long in either of
  // them.
  EXPECT_EQ(g_cpu.D[1], 0xFFFFFFFEu);
  EXPECT_EQ(g_cpu.D[2], 0x00007FFFu);
  // The sum is 4, neither negative nor zero, so all four condition bits are clear.
  EXPECT_EQ(g_cpu.SR & 0x0F, 0) << "flags of the sum's store";
}

// The slots leave their two words pushed and reach the level update by a
// displaced BMI, BRA or fall-through; the level update's RTS then returns to
// the slot's caller, on both machines, also with spans refused.
TEST_F(CarSteps, DisplacedExitsReturnToTheCaller) {
  struct Case {
    uint32_t slot;
    uint8_t deduction;
  } const cases[] = {{0x008BC8, 6}, {0x008BC8, 0}, {0x008C2E, 6}, {0x008C2E, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.slot << " " << int(c.deduction));
    // Shared by the direct call and the comparison, so both start from the same state. Both
    // deductions are written because slot $008BC8 reads the first and $008C2E the third; with
    // amount 1, a deduction of 6 takes the negative exit and 0 the adding one.
    const auto setup = [&] {
      machine(11);
      gb_ram8(kP1 + gram::pr_counter_deduction_0, c.deduction);
      gb_ram8(kP1 + gram::pr_counter_deduction_2, c.deduction);
      g_cpu.D[0] = 1;
    };
    setup();
    // The counter runs on across calls, so only its change over this one call is checked.
    const uint64_t tails = g_native_direct_tails;
    ASSERT_EQ(gb_call(c.slot, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(g_native_direct_tails - tails, 1u) << "one tail into the level update";
    EXPECT_EQ(gb_differential(c.slot, setup), "");
  }
}

}  // namespace
