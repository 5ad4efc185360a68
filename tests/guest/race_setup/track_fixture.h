// Fixture of the track build tests: the reference cartridge, a TrackRecord in
// ROM with its packed track block (made with the host encoder) and curve
// table, the bench table of the track build's own routines (the car-parameter
// and actor steps stay the cartridge's stand-ins, also once translated), and
// readers of the segment table.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_track.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_gfx/race_gfx_fixture.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/guestbench.h"
#include "guestbench/packed_stream.h"
#include "runtime/dispatch.h"
#include "runtime/m68k_access.h"

namespace track_fixture {

using race_gfx_fixture::peek_bytes;
using race_gfx_fixture::ram16;
using race_gfx_fixture::ram32;
using race_gfx_fixture::ram_bytes;
using race_gfx_fixture::rom_bytes;

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTrack = 0x050000;   // ROM: the fixture's TrackRecord
constexpr uint32_t kCurves = 0x050F00;  // ROM: its curve table (16 signed bytes)
constexpr uint32_t kBlock = 0x051000;   // ROM: its packed track block
constexpr uint32_t kSegs = gram::segment_table;

// Steps of the build that other routine groups own: the cartridge's stand-ins
// (a bare RTS) run in their place.
constexpr uint32_t kStandIns[] = {0x003010, 0x0030EA, 0x003256, 0x003496, 0x0034C2, 0x00396C, 0x003AFA, 0x0089BC};

constexpr bool is_stand_in(uint32_t address) {
  for (uint32_t a : kStandIns)
    if (a == address) return true;
  return false;
}
constexpr size_t own_count() {
  size_t n = 0;
  for (const DispatchEntry& e : kRaceSetupDispatch) n += is_stand_in(e.address) ? 0 : 1;
  return n;
}
constexpr auto own_table() {
  std::array<DispatchEntry, own_count()> out{};
  size_t n = 0;
  for (const DispatchEntry& e : kRaceSetupDispatch)
    if (!is_stand_in(e.address)) out[n++] = e;
  return out;
}
inline constexpr auto kOwnDispatch = own_table();
inline constexpr auto kBenchTable = guest_merge_tables(kOwnDispatch, kRaceGfxDispatch);

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_track_path, kBenchTable.data(), uint32_t(kBenchTable.size())));
}

// Registers with distinct values, A3 as in guest code; the stand-ins in place.
inline void machine(uint32_t seed = 0x3000) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::work_base;
  gb_override(0x003010, gb_via_dispatcher<0x003010>);
  gb_override(0x0030EA, gb_via_dispatcher<0x0030EA>);
  gb_override(0x003256, gb_via_dispatcher<0x003256>);
  gb_override(0x003496, gb_via_dispatcher<0x003496>);
  gb_override(0x0034C2, gb_via_dispatcher<0x0034C2>);
  gb_override(0x00396C, gb_via_dispatcher<0x00396C>);
  gb_override(0x003AFA, gb_via_dispatcher<0x003AFA>);
  gb_override(0x0089BC, gb_via_dispatcher<0x0089BC>);
}

// A track: its block (N entries per section, sections A, B and the curve
// codes C), the stretch, the curve table and the record's parameters.
struct Track {
  uint16_t n = 60;
  uint16_t stretch = 256;
  std::vector<uint8_t> a, b, c;  // N bytes each (filled from the entry index when empty)
  std::array<int8_t, 16> curves{0, 1, -1, 2, -2, 3, -3, 4, -4, 5, -5, 6, -6, 7, -7, 8};
  uint8_t lap = 2, ramp = 60, steep = 50, density = 7, spacing = 9;
  uint32_t seed = 0x12345678;
  uint16_t start_rotation = 0;
};

// The unpacked block: N, S = 6, an unused word, then sections A, B and C.
inline std::vector<uint8_t> block_bytes(const Track& t) {
  std::vector<uint8_t> d = {uint8_t(t.n >> 8), uint8_t(t.n), 0x00, 0x06, 0x12, 0x34};
  for (int s = 0; s < 3; s++) {
    const std::vector<uint8_t>& v = s == 0 ? t.a : s == 1 ? t.b : t.c;
    for (uint32_t i = 0; i < t.n; i++)
      d.push_back(i < v.size() ? v[i] : uint8_t(s == 2 ? (i * 7 + i / 5) : (0x40 * s + i)));
  }
  return d;
}

inline void track_rom(const Track& t) {
  std::vector<uint8_t> rec(160, 0xEE);
  auto put16 = [&](size_t at, uint32_t v) {
    rec[at] = uint8_t(v >> 8);
    rec[at + 1] = uint8_t(v);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, v >> 16);
    put16(at + 2, v);
  };
  rec[TrackRecord::lap_byte] = t.lap;
  put16(TrackRecord::start_rotation, t.start_rotation);
  rec[TrackRecord::ramp_byte] = t.ramp;
  rec[TrackRecord::steep_byte] = t.steep;
  rec[TrackRecord::density_byte] = t.density;
  rec[TrackRecord::spacing_byte] = t.spacing;
  put32(TrackRecord::seed, t.seed);
  put32(TrackRecord::track_block_ptr, kBlock);
  put16(TrackRecord::segment_stretch, t.stretch);
  put32(TrackRecord::curve_table_ptr, kCurves);
  rom_bytes(kTrack, rec);
  rom_bytes(kCurves, std::vector<uint8_t>(t.curves.begin(), t.curves.end()));
  rom_bytes(kBlock, packed_encode(block_bytes(t)));
}

// The machine with the track selected.
inline void track_machine(const Track& t) {
  machine();
  track_rom(t);
  gb_ram32(gram::track_record_ptr, kTrack);
}

inline uint32_t seg(uint32_t i, uint32_t field = 0) { return kSegs + 16 * i + field; }
inline int8_t seg_s8(uint32_t i, uint32_t field) { return int8_t(glue_peek8(seg(i, field))); }
inline std::vector<uint8_t> record(uint32_t i) { return peek_bytes(seg(i), 16); }

// Every record slot filled with a pattern, so that a step's writes show.
inline void fill_segments(uint8_t salt) {
  std::vector<uint8_t> all(kSegmentSlots * 16);
  for (size_t i = 0; i < all.size(); i++) all[i] = uint8_t(i * 13 + salt + (i >> 9));
  ram_bytes(kSegs, all);
}

}  // namespace track_fixture
