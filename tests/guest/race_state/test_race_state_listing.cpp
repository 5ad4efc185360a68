// Race state machine against its reference listings on the interpreter:
// the race logic in every path (pause, its debounce and end, demonstration,
// the state choice and each start state of the fixture table), the pad
// reader over buttons and control words, each start handler, the race
// states, the tail and the helpers, over seeded race states.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "guest/race_state/race_state_fixture.h"

using namespace race_state_fixture;

namespace {

// Deterministic bytes over a RAM range.
void fill_random(uint32_t from, uint32_t to, std::mt19937& rng) {
  for (uint32_t a = from; a < to; ++a) gb_ram8(a, uint8_t(rng()));
}

template <typename T>
T pick(std::mt19937& rng, std::initializer_list<T> values) {
  return *(values.begin() + rng() % values.size());
}

// A random race state: both records and the race variables random, then
// the fields the routines branch on drawn from their interesting values.
void random_race(std::mt19937& rng) {
  race(pick<uint16_t>(rng, {0, 1}), pick<uint16_t>(rng, {0x0063, 0x0064, 0x0100, 0x01FF, 0xFF06}));
  for (int i = 0; i < 8; ++i) g_cpu.D[i] = rng();
  g_cpu.A[0] = rng() & 0xFFFFFF, g_cpu.A[4] = rng() & 0xFFFFFF;
  fill_random(kP1, gram::player_records_end, rng);
  fill_random(0xFF1690, 0xFF1700, rng);
  fill_random(0xFF1730, 0xFF1740, rng);
  fill_random(0xFF17D6, 0xFF17DA, rng);
  fill_random(0xFF23B8, 0xFF23C3, rng);
  gb_ram16(gram::demo_mode, pick<uint16_t>(rng, {0, 0, 0, 0xFFFF}));
  gb_ram16(gram::demo_timer, pick<uint16_t>(rng, {0, 998, 999, 1000, 33767, 33768, 0xFFFF}));
  gb_ram16(gram::race_over, pick<uint16_t>(rng, {0, 0, 0, 1, 6}));
  gb_ram16(gram::finish_countdown, pick<uint16_t>(rng, {0xFFFF, 0xFFFF, 0xFFFF, 0, 1, 150, 0x8000}));
  gb_ram16(gram::race_finish_state, pick<uint16_t>(rng, {0, 0, 1, 2, 3}));
  gb_ram16(gram::pause_flag, pick<uint16_t>(rng, {0, 0, 1, 2, 3}));
  gb_ram16(gram::pause_debounce, pick<uint16_t>(rng, {0, 0, 0, 1, 20}));
  gb_ram16(gram::sfx_hold_counter, pick<uint16_t>(rng, {0, 1, 10}));
  gb_ram16(gram::pal_flag, pick<uint16_t>(rng, {0, 1}));
  gb_ram8(gram::race_start_state, uint8_t(rng() % 13));
  gb_ram8(gram::start_state_timer, pick<uint8_t>(rng, {0, 1, 2, 19, 20, 21, 60, 255}));
  for (uint32_t r : {kP1, kP2}) {
    gb_ram8(r + gram::pr_pad_state, pick<uint8_t>(rng, {0, 0x80, 0x7F, 0xFF}));
    gb_ram16(r + gram::pr_status, pick<uint16_t>(rng, {0, 0, 1, 2}));
    gb_ram16(r + gram::pr_speed, pick<uint16_t>(rng, {0, 0, 5}));
    gb_ram16(r + gram::pr_race_position, pick<uint16_t>(rng, {0, 1, 10, 11, 20, 0xFFFF}));
    gb_ram16(r + gram::pr_up_counter, pick<uint16_t>(rng, {0, 1, 0xFFFF}));
    for (uint32_t i = 0; i < 7; ++i) gb_ram16(r + gram::pr_control_words + 2 * i, uint16_t(rng() % 48));
  }
  // The catch-up step's distances: caught up, one step short, several steps.
  for (uint32_t r : {kP1, kP2}) {
    const uint32_t pos = rng() & 0x7FFFFFFF;
    gb_ram32(r + 0, pos);
    gb_ram32(r + 8, pos - pick<uint32_t>(rng, {0, 1, 3999, 4000, 4001, 12000}));
  }
  pads(uint16_t(rng() & 0xFF), uint16_t(rng() & 0xFF));
  translated_stand_ins();
}

class RaceStateListing : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_load_cart(kCart_guest_race_state_path));
    use_table();
    gb_calls_reset();
  }
  void TearDown() override { gb_calls_reset(); }
};

TEST_F(RaceStateListing, CallSitesStandAtTheirAddresses) {
  // The listing's symbols expect_ADDR would have moved the routines; their
  // code is where the call table puts it when these words are in place.
  const std::pair<uint32_t, uint16_t> words[] = {
      {0x00DB2A, 0x6100}, {0x00DB2E, 0x6100}, {0x00DBC6, 0x4EB9}, {0x00DBF2, 0x4EB9}, {0x00DC28, 0x4EB9},
      {0x00DCDA, 0x6100}, {0x00DCEA, 0x6100}, {0x00DCF8, 0x4EB9}, {0x00DCFE, 0x6100}, {0x00DD02, 0x6100},
      {0x00DD2C, 0x4ED0}, {0x00DF7C, 0x6100}, {0x00DAF4, 0x6100}, {0x00E1DE, 0x6000}};
  for (const auto& [address, op] : words) EXPECT_EQ(gbus_peek16(address), op) << std::hex << address;
}

TEST_F(RaceStateListing, RaceLogicInEveryPath) {
  std::mt19937 rng(58);
  for (int i = 0; i < 400; ++i) {
    const uint32_t seed = rng();
    SCOPED_TRACE(i);
    EXPECT_EQ(gb_differential(0x00DB02, [&] {
                std::mt19937 r(seed);
                random_race(r);
              }),
              "");
  }
}

TEST_F(RaceStateListing, PadReaderOverButtonsAndControlWords) {
  std::mt19937 rng(102);
  for (int i = 0; i < 128; ++i) {
    const uint32_t seed = rng();
    SCOPED_TRACE(i);
    EXPECT_EQ(gb_differential(0x00D7A6, [&] {
                std::mt19937 r(seed);
                random_race(r);
              }),
              "");
  }
}

TEST_F(RaceStateListing, StartHandlers) {
  std::mt19937 rng(103);
  for (const DispatchEntry& e : kRaceStateDispatch) {
    if (e.address < 0x00DD62 || e.address > 0x00DEAE || e.address == 0x00DE32 || e.address == 0x00DE42) continue;
    for (int i = 0; i < 24; ++i) {
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << e.address << " " << std::dec << i);
      EXPECT_EQ(gb_differential(e.address, [&] {
                  std::mt19937 r(seed);
                  random_race(r);
                }),
                "");
    }
  }
}

TEST_F(RaceStateListing, RaceStatesTailAndHelpers) {
  std::mt19937 rng(104);
  for (uint32_t address : {0x00DAE8u, 0x00DF18u, 0x00DF2Cu, 0x00DF36u, 0x00DF8Cu, 0x00E068u, 0x00E146u, 0x00E15Au,
                           0x00E1E2u}) {
    for (int i = 0; i < 40; ++i) {
      const uint32_t seed = rng();
      SCOPED_TRACE(testing::Message() << std::hex << address << " " << std::dec << i);
      EXPECT_EQ(gb_differential(address, [&] {
                  std::mt19937 r(seed);
                  random_race(r);
                }),
                "");
    }
  }
}

}  // namespace
