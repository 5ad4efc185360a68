// Fixture of the car contact tests: the reference cartridge (the car-table
// position, car against car, the car step tail, the car events and the timer
// step at their addresses with the counter slots and the race random step,
// fixture ROM tables and logging stand-ins for the banner's message start and
// the sound request), the bench table with the stand-ins' translations, and
// builders of the player records, the car table and the segments the steps
// read.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_car_contact.h"
#include "guest/car_steps/car_steps.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_state/race_state.h"
#include "guestbench/call_log.h"
#include "guestbench/guestbench.h"
#include "runtime/dispatch.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"

namespace car_contact_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
// What the cartridge's stand-ins log.
constexpr uint32_t kBannerD0 = 0xFFF020, kBannerD1 = 0xFFF022, kBannerCalls = 0xFFF024;
constexpr uint32_t kBannerRefuse = 0xFFF026;  // word: non-zero makes the banner refuse (D0.w := 0)
constexpr uint32_t kSoundD0 = 0xFFF028, kSoundCalls = 0xFFF02A;
constexpr uint32_t kContMark = 0xFFF02C;
// The ROM tables (fixture bytes of the cartridge).
constexpr uint32_t kTailMessages = 0x009276, kDurations = 0x00E0B2, kTimerMessages = 0x00E104;
// The continuation test entry: pushes $009F10 and runs on into the car step tail.
constexpr uint32_t kContEntry = 0x009F00, kContReturn = 0x009F10;

// Translations of the cartridge's stand-ins and continuation test entry (the
// same effects and charges).
inline void banner_double() {
  GLUE_ENTER();
  m68k_write16(kBannerD0, glue_nz<16>(g_cpu.D[0]));                              glue_charge(16);
  m68k_write16(kBannerD1, glue_nz<16>(g_cpu.D[1]));                              glue_charge(16);
  m68k_write16(kBannerCalls, glue_add<16>(m68k_read16(kBannerCalls), 1));        glue_charge(20);
  glue_nz<16>(m68k_read16(kBannerRefuse));                                       glue_charge(16);
  const bool keep = glue_cc(CC_EQ);                                              glue_charge(10);
  if (!keep) {
    glue_set<16>(g_cpu.D[0], glue_clr());                                        glue_charge(4);
  }
  GLUE_RTS(0);
}
inline void sound_double() {
  GLUE_ENTER();
  m68k_write16(kSoundD0, glue_nz<16>(g_cpu.D[0]));                               glue_charge(16);
  m68k_write16(kSoundCalls, glue_add<16>(m68k_read16(kSoundCalls), 1));          glue_charge(20);
  GLUE_RTS(0);
}
inline void cont_entry_double() {
  GLUE_ENTER();
  glue_push_return(kContReturn);                                                 glue_charge(20);
  GLUE_TAIL(10, -4, 0091C8);
}
inline void cont_return_double() {
  GLUE_ENTER();
  m68k_write16(kContMark, glue_nz<16>(0x5A5A));                                  glue_charge(20);
  GLUE_RTS(0);
}
inline constexpr std::array<DispatchEntry, 4> kDoubles{{
    {0x009F00, cont_entry_double}, {0x009F10, cont_return_double}, {0x0102DC, banner_double}, {0x025114, sound_double},
}};
inline constexpr auto kTable = guest_merge_tables(kCarStepsDispatch, kRaceStateDispatch, kDoubles);
static_assert(guest_table_strictly_sorted(kTable));

inline void use_cart() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_car_contact_path, kTable.data(), uint32_t(kTable.size())));
}

// A power-on machine (the cartridge kept), registers with distinct values
// from `seed`, A3 on the work base, A4 on the record; the translated banner and sound routines swapped for recorders that
// hand the call on to the stand-ins' doubles; a track of 100 segments.
inline void machine(uint32_t seed, uint32_t record = kP1) {
  gb_reset();
  gb_seed_registers(seed, kSp, 0x2300);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[4] = record;
  gb_calls_reset();
  gb_record_calls({0x0102DC, 0x025114}, GbPass::kDispatch);
  gb_ram16(gram::segment_count, 100);
}
// The calls of the car steps' own callees recorded too (they run on).
inline void record_steps() { gb_record_calls({0x008BC8, 0x008BEA, 0x00929A, 0x009336}, GbPass::kDispatch); }

inline uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
inline uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint32_t ram32(uint32_t a) { return m68k_read32(a); }

// The calls of one callee in the log: the D0 (D1) word each received, and their return addresses.
inline std::vector<uint16_t> d0_of_calls(uint32_t callee) {
  std::vector<uint16_t> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(uint16_t(r.cpu.D[0]));
  return out;
}
inline std::vector<uint16_t> d1_of_calls(uint32_t callee) {
  std::vector<uint16_t> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(uint16_t(r.cpu.D[1]));
  return out;
}
inline std::vector<uint32_t> returns_of_calls(uint32_t callee) {
  std::vector<uint32_t> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(r.ret);
  return out;
}

// A player's car: position, lateral word (its fraction 0), speed.
inline void player(uint32_t record, uint32_t position, int16_t lateral, uint16_t speed) {
  gb_ram32(record + gram::pr_position, position);
  gb_ram32(record + gram::pr_lateral, uint32_t(uint16_t(lateral)) << 16);
  gb_ram16(record + gram::pr_speed, speed);
}
// car_table with `count` entries (car_count and the last entry's offset set).
inline void car_table_size(uint16_t count) {
  gb_ram16(gram::car_count, uint16_t(count - 1));
  gb_ram16(gram::car_table_last_offset, uint16_t(12 * (count - 1)));
}
inline uint32_t car_entry(uint32_t i) { return gram::car_table + 12 * i; }
inline void car(uint32_t i, uint32_t position, int16_t lateral, uint16_t speed, int16_t step = 0) {
  const uint32_t e = car_entry(i);
  gb_ram32(e, position);
  gb_ram16(e + 4, uint16_t(lateral));
  gb_ram16(e + 6, speed);
  gb_ram16(e + 8, 0x0C0C);
  gb_ram16(e + 10, uint16_t(step));
}

// The race random step's next word, as the test's own model of it.
inline uint16_t rng_next(uint16_t x) { return uint16_t(x * 1509 + 41); }

// Position high word `unit` lies in segment record `record`; object byte
// `slot` (0..2: +2, +4, +6) of a record.
inline void segment_unit(uint16_t unit, uint8_t record) { gb_ram8(gram::segment_wrap_table + unit, record); }
inline void object_byte(uint32_t record, uint32_t slot, uint8_t code) {
  gb_ram8(gram::segment_table + 16 * record + 2 + 2 * slot, code);
}

// No dispatch miss at any address of the table.
inline void expect_no_miss() {
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++) {
    const uint32_t a = g_miss_unique_addrs[i];
    for (const DispatchEntry& e : kTable) EXPECT_NE(a, e.address) << std::hex << "dispatch miss at " << a;
  }
}

}  // namespace car_contact_fixture
