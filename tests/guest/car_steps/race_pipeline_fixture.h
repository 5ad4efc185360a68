// Fixture of the race pipeline tests: the reference cartridge guest_car2
// (the pipeline, its steps and the position steps at their addresses, the
// edge constant K = 100 at $00CE58, a curve table at $030000 whose word c is
// 3c - 7, and stand-ins that return at once for the car physics, the banner's
// message start and the sound-effect requests), the bench table, and
// builders of the records, segments and track record the steps read.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_car2.h"
#include "guest/car_steps/race_pipeline.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/call_log.h"
#include "guestbench/guestbench.h"
#include "runtime/dispatch.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"

namespace race_pipeline_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr int16_t kEdgeK = 100;                      // the cartridge's word at $00CE58
constexpr uint32_t kCurveTable = 0x030000;           // word c: 3c - 7
constexpr uint32_t kTrackRecord = 0xFFF100;          // a TrackRecord in work RAM
constexpr uint32_t kPhysics = 0x00CDBE, kMessage = 0x0102DC, kSfx = 0x0250E2, kSfxRequest = 0x025114;

// The callees the cartridge has as stand-ins: the sound requests and the
// message start are translated routines (called directly: recording doubles
// stand in for them); the car physics is translated too, and a double that
// returns at once stands in for it (in the bench table for the interpreter,
// by override for the direct call).
inline constexpr uint32_t kStandIns[] = {kMessage, kSfx, kSfxRequest};
inline void stand_in_rts() {
  GLUE_ENTER();
  GLUE_RTS(0);
}
inline constexpr std::array<DispatchEntry, 1> kDoubles{{{kPhysics, stand_in_rts}}};
inline const auto kTable = guest_merge_tables(kRacePipelineDispatch, kDoubles);

inline void use_cart() { ASSERT_TRUE(gb_setup_cart(kCart_guest_car2_path, kTable.data(), uint32_t(kTable.size()))); }

// Registers from `seed`, A3 on the work base, A4 on the record, the track
// record's curve table at kCurveTable, a fresh call log with the stand-ins
// recorded (and, with steps, the pipeline's steps too, which then run).
inline void machine(uint32_t seed, uint32_t record = kP1) {
  gb_seed_registers(seed, kSp, 0x2300);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[4] = record;
  gb_override(kPhysics, stand_in_rts);
  gb_ram32(gram::track_record_ptr, kTrackRecord);
  gb_ram32(kTrackRecord + TrackRecord::lateral_curve_table, kCurveTable);
  gb_calls_reset();
  gb_record_calls(std::vector<uint32_t>(std::begin(kStandIns), std::end(kStandIns)), GbPass::kReturn);
}

// A cleared record (every field 0) and the lateral limits -(4w) - 32 and 4w + 32.
inline void clear_record(uint32_t rec) {
  for (uint32_t a = rec; a < rec + 0x3F0; a += 2) gb_ram16(a, 0);
}
inline void lateral_limits(int16_t w) {
  const int16_t four_w = int16_t(4 * w);
  gb_ram32(gram::lateral_limit_low, uint32_t(int32_t(-four_w - 32)));
  gb_ram32(gram::lateral_limit_high, uint32_t(int32_t(four_w + 32)));
}

// Track unit `unit` lies in segment `s`; segment s's fields.
inline void unit_segment(uint16_t unit, uint8_t s) { gb_ram8(gram::segment_wrap_table + unit, s); }
inline uint32_t segment(uint32_t s) { return gram::segment_table + TrackSegment::size * s; }

inline uint8_t ram8(uint32_t a) { return uint8_t(m68k_read8(a)); }
inline uint16_t ram16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint32_t ram32(uint32_t a) { return m68k_read32(a); }

// The D0 words a callee received, in call order.
inline std::vector<uint16_t> d0_of_calls(uint32_t callee) {
  std::vector<uint16_t> out;
  for (const GbCallRecord& r : g_gb_call_log)
    if (r.address == callee) out.push_back(uint16_t(r.cpu.D[0]));
  return out;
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

}  // namespace race_pipeline_fixture
