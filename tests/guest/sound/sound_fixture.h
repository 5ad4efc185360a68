// The sound tests' bench set-up: the sound cartridge with the sound table,
// registers with distinct values, peeks of RAM, Z80 RAM and chip writes.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "cart_guest_sound.h"
#include "guest/dispatch_table.h"
#include "guest/sound/sound.h"
#include "guestbench/guestbench.h"
#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/dispatch.h"
#include "runtime/machine.h"

inline constexpr uint32_t kSp = 0xFFFE00;
inline constexpr uint32_t kRamBase = 0xFF8408;
inline constexpr uint32_t kPsgRec = 0xFF8622, kFmRec = 0xFF862E;
inline constexpr uint32_t kDemoFlag = 0xFF183A, kSoundMode = 0xFF240E, kTrackIndex = 0xFF16BE;

inline const auto kTable = guest_merge_tables(kSoundDispatch);

inline void sound_setup() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_sound_path, kTable.data(), uint32_t(kTable.size())));
}

// Registers with distinct values; A3 on the RAM base, A4 on the record.
inline void machine(uint32_t a4 = kFmRec, uint32_t seed = 0x1000) {
  for (int i = 0; i < 8; i++) g_cpu.D[i] = seed * 0x01010101u + uint32_t(i) * 0x11111111u;
  for (int i = 0; i < 6; i++) g_cpu.A[i] = 0x00FF3000u + uint32_t(i) * 0x100u + seed;
  g_cpu.A[3] = kRamBase;
  g_cpu.A[4] = a4;
  g_cpu.A[6] = 0xC00000;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2000;
}

inline uint8_t ram8(uint32_t a) { return uint8_t(gb_peek_ram16(a & ~1u) >> ((a & 1) ? 0 : 8)); }
inline uint16_t ram16(uint32_t a) { return gb_peek_ram16(a); }
inline uint32_t ram32(uint32_t a) { return (uint32_t(ram16(a)) << 16) | ram16(a + 2); }
inline uint8_t z80(uint32_t a) { return g_machine.bus.z80_ram[a]; }
inline uint8_t rom8(uint32_t a) { return g_rom[a]; }

inline std::vector<ChipWriteEvent> chip_writes() {
  std::vector<ChipWriteEvent> ev(chipwrite_pending());
  ev.resize(chipwrite_peek(ev.data(), ev.size()));
  return ev;
}
// The writes as (port, value) pairs.
inline std::vector<std::pair<int, int>> writes() {
  std::vector<std::pair<int, int>> out;
  for (const ChipWriteEvent& e : chip_writes()) out.emplace_back(e.port, e.value);
  return out;
}

// Every data and address register as in `before`.
inline void expect_registers(const M68kCpu& before, const std::string& what = "") {
  for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]) << what << " D" << i;
  for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.A[i], before.A[i]) << what << " A" << i;
}

// A routine translated against its listing on the interpreter.
struct DiffCase {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
};
inline std::string case_name(const ::testing::TestParamInfo<DiffCase>& info) { return info.param.name; }
inline void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

// The differential run of one case, and no dispatch miss at a sound routine.
inline void expect_translation_matches(const DiffCase& c) {
  EXPECT_EQ(gb_differential(c.address, c.setup), "") << c.name;
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
    for (const DispatchEntry& e : kSoundDispatch) EXPECT_NE(g_miss_unique_addrs[i], e.address) << c.name;
}
