// Fixture of the dashboard update tests: the reference cartridge with the
// dashboard's own routines in the bench table, a TrackRecord and the small ROM
// tables the passes read, the counter glyph tables filled with a pattern, a
// player record builder, and readers of the slot arrays.
#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_dashboard.h"
#include "guest/dashboard/dashboard.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/dispatch.h"
#include "runtime/m68k_access.h"

namespace dash_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTrack = 0x050000;  // ROM: the fixture's TrackRecord
constexpr uint32_t kRecord[2] = {gram::player1_record, gram::player2_record};
constexpr uint32_t kQueue[2] = {gram::hud_dma_queue, gram::hud_dma_queue_p2};
constexpr uint32_t kPending[2] = {gram::hud_pending_slots, gram::hud_pending_slots_p2};
inline constexpr auto kBenchTable = guest_merge_tables(kDashboardDispatch);

inline uint32_t ram32(uint32_t a) { return glue_peek32(a); }
inline uint16_t ram16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint8_t ram8(uint32_t a) { return uint8_t(glue_peek8(a)); }
inline std::vector<uint8_t> peek_bytes(uint32_t at, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; i++) out[i] = ram8(at + uint32_t(i));
  return out;
}

// A byte of counter K's glyph table at offset i (distinct per table).
constexpr uint8_t glyph_byte(int k, uint32_t i) { return uint8_t(i * 7 + uint32_t(k) * 61 + (i >> 8) * 13 + 1); }

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_dashboard_path, kBenchTable.data(), uint32_t(kBenchTable.size())));
  // The counters' glyph tables, $0A3A0E up to the leader marker blocks.
  for (int k = 0; k < 4; k++) {
    const uint32_t end = k < 3 ? dash_rom::counter_glyphs[k + 1] : dash_rom::lead_marker_blocks;
    for (uint32_t a = dash_rom::counter_glyphs[k]; a < end; a += 2) {
      const uint32_t i = a - dash_rom::counter_glyphs[k];
      gb_rom16(a, uint16_t(glyph_byte(k, i) << 8 | glyph_byte(k, i + 1)));
    }
  }
}

// The machine as a race leaves it for the update: registers with distinct
// values, A3 the work base, the track record with `laps` in byte +7, the
// position tile pairs and the option bases in ROM, both players' slots and
// masks as race initialisation leaves them.
inline void machine(uint32_t seed = 0, uint8_t laps = 9) {
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0x01234567u * (seed + 3) + uint32_t(i) * 0x11111111u;
  for (int i = 0; i < 7; i++) g_cpu.A[i] = 0x00FF3000u + uint32_t(i) * 0x100u + seed;
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2700;
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_rom16(kTrack + 6, laps);
  for (uint32_t e = 0; e < 4; e++) {
    gb_rom32(dash_rom::position_tiles + 8 * e, 0x0B1000 + 0x100 * e);
    gb_rom32(dash_rom::position_tiles + 8 * e + 4, 0x0B1080 + 0x100 * e);
    gb_rom16(dash_rom::gauge38_bases + 2 * e, uint16_t(0x0C00 * e));
  }
  for (int p = 0; p < 2; p++) {
    gb_ram32(kRecord[p] + gram::pr_counter_drawn, 0xFFFFFFFF);
    gb_ram16(kRecord[p] + gram::pr_marker_count, 0xFFFF);
    gb_ram16(kRecord[p] + gram::pr_race_position, uint16_t(p + 1));
    gb_ram8(kRecord[p] + gram::pr_uses_left, 6);
  }
}

// The dashboard fields of one player record.
struct Player {
  uint16_t engine = 0, speed = 0, gear = 0, setup2 = 0;
  int16_t marker = -1, position = 1;
  uint8_t option3 = 0;
  int8_t uses = 6;
  uint32_t levels = 0;
};
inline void player(int p, const Player& v) {
  const uint32_t r = kRecord[p];
  gb_ram16(r + gram::pr_engine_speed, v.engine);
  gb_ram16(r + gram::pr_speed, v.speed);
  gb_ram16(r + gram::pr_gear, v.gear);
  gb_ram16(r + gram::pr_setup_word2, v.setup2);
  gb_ram16(r + gram::pr_marker_count, uint16_t(v.marker));
  gb_ram16(r + gram::pr_race_position, uint16_t(v.position));
  gb_ram8(r + gram::pr_option3, v.option3);
  gb_ram8(r + gram::pr_uses_left, uint8_t(v.uses));
  gb_ram32(r + gram::pr_counter_level, v.levels);
}

// The three DMA source register words of a source address.
struct Slot {
  uint32_t l;
  uint16_t m;
  bool operator==(const Slot&) const = default;
};
constexpr Slot slot_of(uint32_t s) {
  return {0x95009600u | ((s >> 1) & 0xFF) << 16 | ((s >> 9) & 0xFF), uint16_t(0x9700 | ((s >> 17) & 0x7F))};
}
inline Slot slot_at(uint32_t a) { return {ram32(a), ram16(a + 4)}; }
inline Slot queue_slot(int p, int k) { return slot_at(kQueue[p] + 6 * uint32_t(k)); }
inline void PrintTo(const Slot& s, std::ostream* os) { *os << std::hex << s.l << "/" << s.m; }
// Source of glyph g as the glyph entry forms it (bytes 8-63).
constexpr uint32_t glyph(uint32_t g) { return dash_rom::digit_glyphs + uint32_t(int32_t(int16_t(uint16_t(g * 64 + 8)))); }

// One player's gauge pass at its own slots.
inline int run_pass(int p, GbMode mode = GB_TRANSLATED) {
  g_cpu.A[4] = kRecord[p];
  g_cpu.A[0] = kQueue[p];
  return gb_call(0x00F5A0, mode);
}

}  // namespace dash_fixture
