// Fixture of the message banner tests: the banner listing cartridge with the
// dashboard's routines in the bench table, display times at $0102A6, digit
// glyphs at $0A1352, a TrackRecord, a BannerBlock in decomp_buffer (tile area
// and entries of distinct records), the race sprite list as the frame body
// leaves it, and a builder of a player's BannerState.
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_banner.h"
#include "guest/dashboard/dashboard.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/dispatch.h"
#include "runtime/m68k_access.h"

namespace banner_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTrack = 0x050000;  // ROM: the fixture's TrackRecord
constexpr uint32_t kRecord[2] = {gram::player1_record, gram::player2_record};
constexpr uint32_t kBlock = gram::decomp_buffer;
constexpr uint32_t kTileArea = 0x0600;   // offset of the block's tile area (behind the records)
constexpr uint32_t kEntries = 14;
constexpr uint16_t kListIndex = 0x7F;
inline constexpr auto kBenchTable = guest_merge_tables(kDashboardDispatch);

inline uint32_t ram32(uint32_t a) { return glue_peek32(a); }
inline uint16_t ram16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint8_t ram8(uint32_t a) { return uint8_t(glue_peek8(a)); }
inline std::vector<uint8_t> peek_bytes(uint32_t at, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; i++) out[i] = ram8(at + uint32_t(i));
  return out;
}

// Display time of positive code c, and a byte of digit glyph data.
constexpr uint16_t display_time(uint32_t c) { return uint16_t(100 + 3 * c); }
constexpr uint8_t glyph_byte(uint32_t a) { return uint8_t(a * 5 + (a >> 7) + 0x21); }
// Block entry i: its record count, its records' offset, its first tile.
constexpr uint16_t entry_count(uint32_t i) { return uint16_t(i % 4 + 1); }
constexpr uint32_t entry_records(uint32_t i) { return 0x0100 + 0x40 * i; }  // up to 8 records each
constexpr uint16_t entry_first_tile(uint32_t i) { return uint16_t(3 * i + 2); }
// Record j of entry i: y, size, attribute, x (bit 10 and the size's low byte set to show they are dropped).
struct Record {
  uint16_t y, size, attr, x;
};
constexpr Record record(uint32_t i, uint32_t j) {
  const uint16_t flips[4] = {0x0000, 0x6800, 0x1000, 0x7800};
  return {uint16_t(int16_t(-16 + 8 * int(j) - int(i))), uint16_t(0x0500 + 0x0100 * (j % 3) + 0x37),
          uint16_t(flips[j % 4] | 0x0400 | (entry_first_tile(i) + 2 * j)), uint16_t(8 * i + 32 * j)};
}
inline uint32_t record_at(uint32_t i, uint32_t j) { return kBlock + entry_records(i) + 8 * j; }

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_banner_path, kBenchTable.data(), uint32_t(kBenchTable.size())));
  for (uint32_t c = 1; c <= 27; c++) gb_rom16(banner_rom::display_times + 2 * (c - 1), display_time(c));
  for (uint32_t a = banner_rom::digit_glyphs - 0x400; a < banner_rom::digit_glyphs + 0x800; a += 2)
    gb_rom16(a, uint16_t(glyph_byte(a) << 8 | glyph_byte(a + 1)));
}

// The block in decomp_buffer: header, entries, records, and a tile area whose
// bytes are their own offsets' pattern.
inline void block() {
  gb_ram32(kBlock + 4, kTileArea);
  for (uint32_t i = 0; i < kEntries; i++) {
    gb_ram16(kBlock + 8 + 6 * i, entry_count(i));
    gb_ram32(kBlock + 10 + 6 * i, entry_records(i));
    for (uint32_t j = 0; j < 8; j++) {
      const Record r = record(i, j);
      gb_ram16(record_at(i, j), r.y);
      gb_ram16(record_at(i, j) + 2, r.size);
      gb_ram16(record_at(i, j) + 4, r.attr);
      gb_ram16(record_at(i, j) + 6, r.x);
    }
  }
  for (uint32_t o = 0; o < 32 * 64; o += 2) gb_ram16(kBlock + kTileArea + o, uint16_t(0xA000 + o));
}

// The machine as the frame body or the race logic leaves it: distinct
// registers, A3 the work base, the track record with `laps` in byte +7, the
// sprite list fresh, both players' race positions 1 and 2.
inline void machine(uint32_t seed = 0, uint8_t laps = 5) {
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0x01234567u * (seed + 3) + uint32_t(i) * 0x11111111u;
  for (int i = 0; i < 7; i++) g_cpu.A[i] = 0x00FF3000u + uint32_t(i) * 0x100u + seed;
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2300;
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_rom16(kTrack + 6, laps);
  gb_ram32(gram::sprite_list_ptr, gram::race_sprite_list);
  gb_ram16(gram::sprite_list_index, kListIndex);
  gb_ram8(gram::race_start_state, 5);
  for (int p = 0; p < 2; p++) gb_ram16(kRecord[p] + gram::pr_race_position, uint16_t(p + 1));
  block();
}

// A player's BannerState and the fields the banner routines read beside it.
struct Banner {
  int8_t code = 0;
  uint8_t tiles_left = 0;
  int8_t prev_code = 0;
  int16_t prev_time = 0;
  int16_t priority = 0;
  int16_t time = 0;
  uint8_t hud_sent = 0;
  uint8_t cancel = 0;
  int8_t start_position = 0;
};
inline void banner(int p, const Banner& b) {
  const uint32_t r = kRecord[p];
  gb_ram8(r + gram::pr_banner_code, uint8_t(b.code));
  gb_ram8(r + gram::banner_tiles_left, b.tiles_left);
  gb_ram8(r + gram::banner_prev_code, uint8_t(b.prev_code));
  gb_ram16(r + gram::banner_prev_time, uint16_t(b.prev_time));
  gb_ram16(r + gram::banner_priority, uint16_t(b.priority));
  gb_ram16(r + gram::banner_time, uint16_t(b.time));
  gb_ram8(r + gram::banner_hud_sent, b.hud_sent);
  gb_ram8(r + gram::banner_cancel_mode, b.cancel);
  gb_ram8(r + gram::banner_start_position, uint8_t(b.start_position));
}
inline Banner banner_of(int p) {
  const uint32_t r = kRecord[p];
  return {int8_t(ram8(r + gram::pr_banner_code)),     ram8(r + gram::banner_tiles_left),
          int8_t(ram8(r + gram::banner_prev_code)),   int16_t(ram16(r + gram::banner_prev_time)),
          int16_t(ram16(r + gram::banner_priority)),  int16_t(ram16(r + gram::banner_time)),
          ram8(r + gram::banner_hud_sent),            ram8(r + gram::banner_cancel_mode),
          int8_t(ram8(r + gram::banner_start_position))};
}

// One 8-byte entry of the race sprite list.
struct Entry {
  uint16_t y, size, attr, x;
  bool operator==(const Entry&) const = default;
};
inline void PrintTo(const Entry& e, std::ostream* os) {
  *os << std::hex << "{y " << e.y << " size " << e.size << " attr " << e.attr << " x " << e.x << "}";
}
inline Entry entry_at(uint32_t index) {
  const uint32_t a = gram::race_sprite_list + 8 * index;
  return {ram16(a), ram16(a + 2), ram16(a + 4), ram16(a + 6)};
}
// The entries taken since the list was fresh, in memory order (lowest index first).
inline std::vector<Entry> entries_taken() {
  std::vector<Entry> out;
  for (uint32_t i = ram16(gram::sprite_list_index); i < kListIndex; i++) out.push_back(entry_at(i));
  return out;
}

}  // namespace banner_fixture
