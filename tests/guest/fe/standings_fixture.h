// Fixture of the standings tests: the standings listing cartridge with the
// front-end scene and screen tables, the championship's ROM tables and
// entries written by the case, and a model of the rng_state step written
// from the generator's arithmetic (A + B, bit 31 dropped or one added).
#pragma once

#include <array>
#include <cstdint>

#include "cart_guest_fe_standings.h"
#include "fe_fixture.h"
#include "guest/fe_scenes/fe_scenes.h"

namespace standings_fixture {

using fe_fixture::ram16;
using fe_fixture::ram32;

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kStandings = 0xFF21A2;
constexpr uint32_t kRng = 0xFF23A2;
constexpr uint32_t kRng16 = 0xFF239E;
constexpr uint32_t kFinishTimes = 0xFF16CA;
constexpr uint32_t kRaceLength = 0xFF1872;
constexpr uint32_t kCars = 0xFF053C;
constexpr uint32_t kTwoPlayer = 0xFF189E;
constexpr uint32_t kP1Position = 0xFF199C;
constexpr uint32_t kP2Position = 0xFF1DF4;
constexpr uint32_t kWork = 0xFF9F3C;        // the scene's work area
constexpr uint32_t kResult = kWork + 2;     // race_result
constexpr uint32_t kPoints = 0x023098;
constexpr uint32_t kCaps = 0x004390;
constexpr uint32_t kTableA = 0x0043BA, kTableB = 0x0043DA, kTableC = 0x0043FA;

inline constexpr auto kTable = guest_merge_tables(kFeScreensDispatch, kFeScenesDispatch);

inline void setup() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_standings_path, kTable.data(), uint32_t(kTable.size())));
}

// Registers with distinct values, A3 as in guest code, an empty call log.
inline void machine(uint32_t seed = 0x2100) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[3] = 0xFF8408;
  gb_ram32(fe_fixture::kCallLogPtr, fe_fixture::kCallLog);
}

// The next rng_state, from the step's description.
inline uint32_t model_step(uint32_t s) {
  const uint32_t hi = s >> 16, lo = s & 0xFFFF;
  const uint32_t a_hi = ((((s >> 8) & 0xFFFF) << 1) | ((s >> 15) & 1)) & 0xFFFF;
  const uint32_t a_lo = (((((s >> 8) & 0x7F) << 1) | ((s >> 30) & 1)) << 8) | ((hi << 2) & 0xFF);
  const uint32_t sum = ((a_hi << 16) | a_lo) + ((((hi << 2) & 0xFFFF) << 16) | lo);
  return (sum & 0x80000000u) ? sum - 0x80000000u : sum + 1;
}

// The championship's cartridge tables.
struct Season {
  std::array<uint16_t, 20> points{};   // by finishing position - 1
  std::array<uint16_t, 20> caps{};     // by entry
  std::array<std::array<uint8_t, 20>, 3> targets{};  // tables $0043BA, $0043DA, $0043FA by index
};
// 20 points for first down to 1 for twentieth, caps out of reach, targets
// k + 1, 20 - k and k + 1 for index k.
inline Season plain_season() {
  Season s;
  for (int k = 0; k < 20; k++) {
    s.points[k] = uint16_t(20 - k);
    s.caps[k] = 0xFFFF;
    s.targets[0][k] = uint8_t(k + 1);
    s.targets[1][k] = uint8_t(20 - k);
    s.targets[2][k] = uint8_t(k + 1);
  }
  return s;
}
inline void write_season(const Season& s) {
  for (uint32_t k = 0; k < 20; k++) {
    gb_rom16(kPoints + 2 * k, s.points[k]);
    gb_rom16(kCaps + 2 * k, s.caps[k]);
  }
  const uint32_t bases[3] = {kTableA, kTableB, kTableC};
  for (int t = 0; t < 3; t++)
    for (uint32_t k = 0; k < 32; k += 2)
      gb_rom16(bases[t] + k, uint16_t((k < 20 ? s.targets[t][k] << 8 : 0) | (k + 1 < 20 ? s.targets[t][k + 1] : 0)));
}

// Entry k: driver k + 1, index k, the given total.
inline void write_entries(const std::array<uint16_t, 20>& totals) {
  for (uint32_t k = 0; k < 20; k++) {
    const uint32_t e = kStandings + 6 * k;
    gb_ram8(e, uint8_t(k + 1));
    gb_ram8(e + 1, uint8_t(k));
    gb_ram16(e + 2, totals[k]);
    gb_ram16(e + 4, 0);
  }
}

inline uint8_t ram8(uint32_t a) { return uint8_t(glue_peek8(a)); }

}  // namespace standings_fixture
