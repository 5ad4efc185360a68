// Fixture of the race field tests: the reference cartridge (the starting
// grid and its random steps, the flash trigger, the exception entry, the race
// random step, the finish step, the car-order table, the positions and the
// track objects, with stand-ins for the sound requests and the banner's
// message start and fixture start tables at $005750 / $005778 and message
// codes at $00E3F4), the bench table of both subsystems' routines, and
// builders of the race state they read.
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_race_field.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guest/race_setup/race_setup.h"
#include "guest/race_state/race_state.h"
#include "guestbench/call_log.h"
#include "guestbench/guestbench.h"
#include "runtime/dispatch.h"
#include "runtime/m68k_access.h"

namespace race_field_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr uint32_t kLateralTable = 0x005750;   // the cartridge's fixture tables (see the listing)
constexpr uint32_t kPositionTable = 0x005778;
constexpr uint32_t kMessageCodes = 0x00E3F4;   // 3, 5, 2, 7
constexpr uint32_t kTrackRecord = 0xFF3000;    // a TrackRecord's byte +4 for the grid
// The translated callees the cartridge has as stand-ins that return at once.
inline constexpr uint32_t kStandIns[] = {0x0102DC, 0x0250E2, 0x025114};

inline const auto kTable = guest_merge_tables(kRaceLoopDispatch, kRaceStateDispatch);

inline void use_cart() { ASSERT_TRUE(gb_setup_cart(kCart_guest_race_field_path, kTable.data(), uint32_t(kTable.size()))); }

// Registers with distinct values from `seed`, A3 on the work base, a fresh
// call log with the stand-ins recorded; a run's set-up starts here.
inline void machine(uint32_t seed) {
  gb_seed_registers(seed, kSp, 0x2300);
  g_cpu.A[3] = gram::work_base;
  gb_calls_reset();
  gb_record_calls(std::vector<uint32_t>(std::begin(kStandIns), std::end(kStandIns)), GbPass::kReturn);
}

inline uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
inline uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint32_t ram32(uint32_t a) { return m68k_read32(a); }

// One step of the random recurrence every random word of the race runs.
constexpr uint16_t lcg(uint16_t x) { return uint16_t(x * 1509u + 41u); }

// A CarRecord of car_table.
struct Car {
  uint32_t position;
  uint16_t lateral, speed, target, drift;
};
inline void put_car(uint32_t i, const Car& c) {
  const uint32_t a = gram::car_table + 12 * i;
  gb_ram32(a, c.position), gb_ram16(a + 4, c.lateral), gb_ram16(a + 6, c.speed);
  gb_ram16(a + 8, c.target), gb_ram16(a + 10, c.drift);
}
inline Car car(uint32_t i) {
  const uint32_t a = gram::car_table + 12 * i;
  return {ram32(a), ram16(a + 4), ram16(a + 6), ram16(a + 8), ram16(a + 10)};
}
// car_count and the offsets the starting order derives from it.
inline void car_count(uint16_t n, uint16_t segments = 200) {
  gb_ram16(gram::car_count, n);
  gb_ram16(gram::car_table_last_offset, uint16_t(12 * n));
  gb_ram32(gram::ring_back16_offset, uint32_t(uint16_t(segments - 16)) << 16);
}
// Segment k of the track lies in TrackSegment record `record`, whose lateral
// bounds are low x 16 .. high x 16.
inline void segment(uint16_t k, uint8_t record, int8_t low, int8_t high) {
  gb_ram8(gram::segment_lookup + k, record);
  gb_ram8(gram::segment_table + 16 * record + 14, uint8_t(low));
  gb_ram8(gram::segment_table + 16 * record + 15, uint8_t(high));
}
// A TrackObject record.
inline void put_object(uint32_t i, uint16_t position, uint16_t height, uint16_t step, uint16_t vspeed,
                       uint16_t delay, uint32_t handler) {
  const uint32_t a = gram::track_object_table + TrackObject::size * i;
  gb_ram16(a + TrackObject::position, position), gb_ram16(a + TrackObject::height, height);
  gb_ram16(a + TrackObject::lateral_speed, step), gb_ram16(a + TrackObject::vertical_speed, vspeed);
  gb_ram16(a + TrackObject::start_delay, delay), gb_ram32(a + TrackObject::handler, handler);
}

// Deterministic bytes over a RAM range.
inline void fill_random(uint32_t from, uint32_t to, std::mt19937& rng) {
  for (uint32_t a = from; a < to; ++a) gb_ram8(a, uint8_t(rng()));
}
template <typename T>
T pick(std::mt19937& rng, std::initializer_list<T> values) {
  return *(values.begin() + rng() % values.size());
}

// No dispatch miss at any address of the routines these tests cover.
inline void expect_no_miss() {
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++) {
    const uint32_t a = g_miss_unique_addrs[i];
    for (const DispatchEntry& e : kTable) EXPECT_NE(a, e.address) << std::hex << "dispatch miss at " << a;
  }
}

}  // namespace race_field_fixture
