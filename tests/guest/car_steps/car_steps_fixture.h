// Fixture of the car step tests: the reference cartridge (the counter slots,
// the car step and the update chains at their addresses, the race random
// step, fixture handlers behind the handler table, a fixture object table
// and stand-ins for the callees), the bench table of the car steps and the
// race random step, and builders of the player record, the segments and the
// objects the car step reads.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_car_steps.h"
#include "guest/car_steps/car_steps.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_state/race_state.h"
#include "guestbench/call_log.h"
#include "guestbench/guestbench.h"
#include "runtime/dispatch.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"

namespace car_steps_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
// What the cartridge's fixture handlers and the car events' stand-in use.
constexpr uint32_t kHandlerN = 0xFFF000, kHandlerD0 = 0xFFF002, kHandlerCalls = 0xFFF004;
constexpr uint32_t kEventsZ = 0xFFF010;  // word: 0 makes the car events answer Z set
constexpr uint32_t kObjectTable = 0x005930;

// Translated callees the cartridge has as stand-ins that return at once,
// and the translated callees it has as stand-ins with effects (the car
// contact steps and the car events), whose doubles the bench table holds in
// place of their translations.
inline constexpr uint32_t kStandIns[] = {0x0102DC, 0x025114};
inline constexpr uint32_t kStubCallees[] = {0x0091C8, 0x009336, 0x009408, 0x009510, 0x009520};

// Translations of the cartridge's fixture handlers and of those callees'
// stand-ins (the same effects and charges), so that the dispatcher finds
// them in the bench table as the interpreter finds them in the cartridge.
template <uint16_t N>
void fixture_handler() {
  GLUE_ENTER();
  m68k_write16(kHandlerN, glue_nz<16>(N));                                    glue_charge(20);
  m68k_write16(kHandlerD0, glue_nz<16>(g_cpu.D[0]));                          glue_charge(16);
  m68k_write16(kHandlerCalls, glue_add<16>(m68k_read16(kHandlerCalls), 1));   glue_charge(20);
  GLUE_RTS(0);
}
inline void stand_in_rts() {
  GLUE_ENTER();
  GLUE_RTS(0);
}
inline void stand_in_events() {
  GLUE_ENTER();
  glue_nz<16>(m68k_read16(kEventsZ));                                         glue_charge(16);
  GLUE_RTS(0);
}
inline constexpr std::array<DispatchEntry, 15> kDoubles{{
    {0x008A00, fixture_handler<0>}, {0x008A20, fixture_handler<1>}, {0x008A40, fixture_handler<2>},
    {0x008A60, fixture_handler<3>}, {0x008A80, fixture_handler<4>}, {0x008AA0, fixture_handler<5>},
    {0x008AC0, fixture_handler<6>}, {0x008AE0, fixture_handler<7>}, {0x008B00, fixture_handler<8>},
    {0x008B20, fixture_handler<9>}, {0x0091C8, stand_in_rts},       {0x009336, stand_in_events},
    {0x009408, stand_in_rts},       {0x009510, stand_in_rts},       {0x009520, stand_in_rts},
}};

// The car steps' table without the routines the doubles stand in for.
inline const std::vector<DispatchEntry> kTable = [] {
  const auto merged = guest_merge_tables(kCarStepsDispatch, kRaceStateDispatch);
  std::vector<DispatchEntry> t;
  for (const DispatchEntry& e : merged)
    if (std::find(std::begin(kStubCallees), std::end(kStubCallees), e.address) == std::end(kStubCallees))
      t.push_back(e);
  t.insert(t.end(), kDoubles.begin(), kDoubles.end());
  std::sort(t.begin(), t.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
  return t;
}();

inline void use_cart() { ASSERT_TRUE(gb_setup_cart(kCart_guest_car_steps_path, kTable.data(), uint32_t(kTable.size()))); }

// Registers with distinct values from `seed`, A3 on the work base, A4 on
// player 1's record, a fresh call log with every callee above recorded.
inline void machine(uint32_t seed, uint32_t record = kP1) {
  gb_seed_registers(seed, kSp, 0x2300);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[4] = record;
  gb_calls_reset();
  gb_record_calls(std::vector<uint32_t>(std::begin(kStandIns), std::end(kStandIns)), GbPass::kReturn);
  gb_record_calls(std::vector<uint32_t>(std::begin(kStubCallees), std::end(kStubCallees)), GbPass::kDispatch);
}

inline uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
inline uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint32_t ram32(uint32_t a) { return m68k_read32(a); }

// The calls of one callee in the log: the D0 word each received.
inline std::vector<uint16_t> d0_of_calls(uint32_t callee) {
  std::vector<uint16_t> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(uint16_t(r.cpu.D[0]));
  return out;
}
inline std::vector<uint32_t> returns_of_calls(uint32_t callee) {
  std::vector<uint32_t> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(r.ret);
  return out;
}

// Track unit `unit` lies in segment record `record`, whose object slot `slot`
// holds attribute and value bytes.
inline void segment_unit(uint16_t unit, uint8_t record) { gb_ram8(gram::segment_wrap_table + unit, record); }
inline void object_slot(uint8_t record, uint32_t slot, uint8_t attribute, uint8_t value) {
  gb_ram8(gram::segment_table + 16 * record + 2 + 2 * slot, attribute);
  gb_ram8(gram::segment_table + 16 * record + 3 + 2 * slot, value);
}
// The object table entry of attribute a: width byte and sound code.
inline void object_entry(uint32_t attribute, uint8_t width, uint8_t sound) {
  const uint32_t e = kObjectTable + 4 * (attribute - 128);
  gb_rom16(e, uint16_t(width << 8 | 0x5A));
  gb_rom16(e + 2, uint16_t(0xA500 | sound));
}

// A car on the ground at integer position 5 (fraction $E000: slot 0 of the
// segment that unit 6 names, record 3), lateral `lateral`, speed `speed`, no
// limit pair, the sequence counter idle, the latch clear.
inline void car_at_object(uint8_t attribute, int8_t value, int16_t lateral, uint16_t speed = 0x1000) {
  machine(7);
  for (uint32_t a = kP1; a < kP1 + 0x3F0; a += 2) gb_ram16(a, 0);
  gb_ram32(kP1 + gram::pr_position, 0x0005E000);
  gb_ram32(kP1 + gram::pr_lateral, uint32_t(uint16_t(lateral)) << 16);
  gb_ram16(kP1 + gram::pr_speed, speed);
  gb_ram16(gram::segment_count, 100);
  segment_unit(6, 3);
  object_slot(3, 0, attribute, uint8_t(value));
  object_slot(103, 0, attribute, uint8_t(value));
  gb_ram16(gram::car_constants + 4, 0x8000);  // usual contact: half the speed
  gb_ram16(gram::car_constants + 8, 0xC000);  // 147 and 129
  gb_ram16(gram::car_constants + 14, 0x4000);  // 134
}

template <typename T>
T pick(std::mt19937& rng, std::initializer_list<T> values) {
  return *(values.begin() + rng() % values.size());
}
inline void fill_random(uint32_t from, uint32_t to, std::mt19937& rng) {
  for (uint32_t a = from; a < to; ++a) gb_ram8(a, uint8_t(rng()));
}

// No dispatch miss at any address of the routines these tests cover.
inline void expect_no_miss() {
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++) {
    const uint32_t a = g_miss_unique_addrs[i];
    for (const DispatchEntry& e : kTable) EXPECT_NE(a, e.address) << std::hex << "dispatch miss at " << a;
  }
}

}  // namespace car_steps_fixture
