// Fixture of the road pass tests: the reference cartridge with the road
// listings, the road data block in ROM (base and scale tables, slope table),
// the segment records in RAM, and a host model of the road line pass built
// from its arithmetic (entries, count, top line, last bend rate, cycles).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_road.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/road/road.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"

namespace road_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kRoad = 0x060000;  // ROM: the track's road data block T
constexpr uint32_t kSegs = gram::segment_table;
constexpr uint32_t kList = gram::road_line_list;
constexpr auto kTable = guest_merge_tables(kRoadDispatch);

inline uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
inline uint32_t r32(uint32_t a) { return glue_peek32(a); }

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_road_path, kTable.data(), uint32_t(kTable.size())));
}

// Registers with distinct values, A3 as in guest code.
inline void machine(uint32_t seed = 0x3000) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::ram_base;
}

// The road pointers as the race initialisation sets them (two players: the
// base and scale tables $100 higher).
inline uint32_t base_table(bool two) { return kRoad + 0x202 + (two ? 0x100 : 0); }
inline uint32_t scale_table(bool two) { return base_table(two) + 0x200; }
inline uint32_t slope_table() { return kRoad + 0x802; }
inline void road_pointers(bool two) {
  gb_ram32(gram::road_block_ptr, kRoad);
  gb_ram32(gram::road_base_table_ptr, base_table(two));
  gb_ram32(gram::road_table_ptr, scale_table(two));
  gb_ram32(gram::slope_table_ptr, slope_table());
}

// ---------------------------------------------------------------- road line pass

// One walk's inputs: the view height, the position word (n = bits 12-15), the
// nine segment records' bend and slope bytes, the 128 base and scale words.
struct Walk {
  uint16_t vh = 200;
  uint16_t pos = 0;
  std::array<int8_t, 9> bend{}, slope{};
  std::array<uint16_t, 128> base{}, scale{};
  bool two = false;
  uint32_t seg = kSegs + 16 * 5;  // the current record
};

// Lays the walk out in ROM and RAM; the list holds a pattern from earlier passes.
inline void walk_memory(const Walk& w) {
  road_pointers(w.two);
  gb_ram16(gram::view_height, w.vh);
  for (uint32_t r = 0; r < 16; r++)
    for (uint32_t b = 0; b < 16; b += 2) gb_ram16(kSegs + 16 * r + b, uint16_t(0x5A00 + 16 * r + b));
  for (uint32_t r = 0; r < 9; r++) gb_ram16(w.seg + 16 * r, uint16_t(uint8_t(w.bend[r]) << 8 | uint8_t(w.slope[r])));
  for (uint32_t k = 0; k < 128; k++) {
    gb_rom16(base_table(w.two) + 2 * k, w.base[k]);
    gb_rom16(scale_table(w.two) + 2 * k, w.scale[k]);
  }
  for (uint32_t k = 0; k < 512; k++) gb_ram16(kList + 2 * k, uint16_t(0xE000 + k));
  gb_ram8(gram::road_object_flags, 0x3F);
  gb_ram8(gram::pair_actor_flags, 0x03);
  gb_ram16(gram::road_range_low, 0x1111);
  gb_ram16(gram::road_range_high, 0x2222);
}

// Registers of a direct call of the walk.
inline void walk_registers(const Walk& w) {
  g_cpu.D[0] = 0xABCD0000u | w.pos;
  g_cpu.A[0] = w.seg;
  g_cpu.A[2] = kList;
}

// Player records for the entries: +124 with the position word, +220 the record.
inline void walk_player(const Walk& w, uint32_t record) {
  gb_ram32(record + gram::pr_view_position, 0x01230000u | w.pos);
  gb_ram32(record + gram::pr_segment_ptr, w.seg);
  gb_ram16(record + gram::pr_line_count, 0x7777);
  gb_ram16(record + gram::pr_top_line, 0x8888);
}

struct Entry {
  uint16_t offset, line, top, rate;
};

// What the pass should leave, from its arithmetic.
struct WalkResult {
  std::vector<Entry> entries;  // steps made, the stopping one included (as far as written)
  uint16_t count = 0, top = 0, last_rate = 0;
  bool stopped = false, above = false;
  uint32_t lowered = 0;  // steps that lowered the top line
  uint32_t cycles = 0;   // inside the walk (without the entry's 98)
  uint32_t records = 0;  // segment records read
  uint32_t words = 0;    // base words read
};

inline WalkResult walk_model(const Walk& w) {
  WalkResult m;
  const int n = (w.pos >> 12) & 15;
  uint16_t rate = 0, offset = 0, top = w.vh;
  int32_t gradient = 0, height = 0;
  m.cycles = 236;
  m.records = 1;
  auto step = [&](uint32_t r) {  // false: the walk stopped
    const uint32_t k = uint32_t(m.entries.size());
    rate = uint16_t(rate + w.bend[r]);
    offset = uint16_t(offset + (int16_t(rate) >> 1));
    m.last_rate = rate;
    gradient -= w.slope[r];
    height += gradient;
    const int32_t product = int32_t(int16_t(uint16_t(height))) * int32_t(int16_t(w.scale[k]));
    const uint16_t line = uint16_t(((uint32_t(product) << 2) >> 16) + w.base[k]);
    m.words++;
    if (line >= w.vh) {
      m.stopped = true;
      m.above = int16_t(uint16_t(line - w.vh)) < 0;
      m.entries.push_back({offset, 0, uint16_t(m.above ? 0 : 0xFFFF), 0xFFFF});  // 0xFFFF: kept
      m.count = uint16_t(k + (m.above ? 1 : 0));
      m.top = m.above ? 0 : top;
      m.cycles += 176 + 38 + (m.above ? 44 : 28) + 84;
      return false;
    }
    m.cycles += 206;
    if (int16_t(uint16_t(line - top)) < 0) {
      top = line;
      m.lowered++;
      m.cycles += 4;
    }
    m.entries.push_back({offset, line, top, rate});
    return true;
  };
  for (int i = 0; i < 15 - n; i++) {
    if (!step(0)) return m;
    m.cycles += 26;
  }
  m.cycles += 16;
  for (uint32_t r = 1; r <= 7; r++) {
    m.cycles += 36;
    m.records++;
    for (int i = 0; i < 16; i++)
      if (!step(r)) return m;
    m.cycles += 26;
  }
  m.cycles += 36;
  m.records++;
  for (int i = 0; i <= n; i++) {
    if (!step(8)) return m;
    m.cycles += 26;
  }
  m.cycles += 22 + 84;
  m.count = 128;
  m.top = top;
  return m;
}

// ---------------------------------------------------------------- per-line table pass

// One list: entries 0..N-1 (bend offset, line), the scale words of indexes
// -2..N-1, the words just below the list, the view height and the player.
struct Lines {
  uint16_t vh = 200;
  int player = 0;  // 0: player 1, 1: player 2
  std::vector<std::array<uint16_t, 2>> points;  // entry k: {bend offset, line}
  std::vector<uint16_t> scale;                  // index k at scale[k + 2]
  uint16_t below_bend = 0x0B0B, below_line = 0;  // entry -1: words at list - 8 and list - 6
  bool two = false;
};

inline uint32_t records_base(int player) { return player ? gram::road_line_records2 : gram::road_line_records; }
inline uint32_t record_at(int player, uint32_t line) { return records_base(player) + 6 * line; }

// Records of both players hold a pattern from earlier frames; then the list
// (and its +4/+6 words), the words below it, the scale table and N.
inline void lines_memory(const Lines& l) {
  road_pointers(l.two);
  gb_ram16(gram::view_height, l.vh);
  for (uint32_t a = gram::road_line_records; a < kList; a += 2) gb_ram16(a, uint16_t(0xC000 + ((a >> 1) & 0xFFF)));
  for (size_t k = 0; k < l.points.size(); k++) {
    gb_ram16(kList + 8 * uint32_t(k), l.points[k][0]);
    gb_ram16(kList + 8 * uint32_t(k) + 2, l.points[k][1]);
    gb_ram16(kList + 8 * uint32_t(k) + 4, 0x4444);
    gb_ram16(kList + 8 * uint32_t(k) + 6, 0x6666);
  }
  gb_ram16(kList - 8, l.below_bend);
  gb_ram16(kList - 6, l.below_line);
  for (size_t i = 0; i < l.scale.size(); i++) gb_rom16(scale_table(l.two) - 4 + 2 * uint32_t(i), l.scale[i]);
  const uint32_t rec = l.player ? gram::player2_record : gram::player1_record;
  gb_ram16(rec + gram::pr_line_count, uint16_t(l.points.size()));
  gb_ram32(rec + gram::pr_view_position, 0x00420000);
}

// The slope table's long at index i (signed).
inline void slope_long(int32_t index, uint32_t v) { gb_rom32(uint32_t(int32_t(slope_table()) + 4 * index), v); }

inline uint32_t line_pass_entry(int player) { return player ? 0x008402 : 0x008414; }

}  // namespace road_fixture
