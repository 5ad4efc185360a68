// Fixture of the road-table step and merge tests: the reference cartridge
// with their listings, a road-table case laid out in RAM and ROM (view,
// player record fields, segment index and pattern tables, depth words,
// ScanlineTable, delta words, the kernel sets' jump tables) and a host model
// of the kernels' arithmetic and charges.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_road_table.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/road/road.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace road_table_fixture {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTrack = 0x068000;              // ROM: the TrackRecord
constexpr uint32_t kScan = gram::scanline_table1;  // the ScanlineTable being built
constexpr uint32_t kScan2 = gram::scanline_table3; // the second pair's back buffer
constexpr uint32_t kTableBytes = 0x6A0;
constexpr auto kTable = guest_merge_tables(kRoadDispatch);

enum Set { kSetA, kSetB, kSetC };

// The routines a kernel set's table may name.
constexpr uint32_t kA[5] = {0x007B88, 0x007BA4, 0x007BEC, 0x007C14, 0x007C3E};
struct Twin {
  uint32_t head, core, table, keep, raise, rebuild1, rebuild2;
  uint16_t far;
};
constexpr Twin kB{0x007C68, 0x007CB4, 0x007CE4, 0x007D64, 0x007D84, 0x007DA8, 0x007DD2, 0x1100};
constexpr Twin kC{0x007DFC, 0x007E48, 0x007E78, 0x007EF8, 0x007F18, 0x007F3C, 0x007F66, 0x0A00};
inline const Twin& twin(Set s) { return s == kSetB ? kB : kC; }

inline uint16_t r16(uint32_t a) { return uint16_t(m68k_read16(a)); }
inline uint8_t r8(uint32_t a) { return uint8_t(m68k_read8(a)); }

inline void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_road_table_path, kTable.data(), uint32_t(kTable.size())));
}

// Registers with distinct values, A3 as in guest code.
inline void machine(uint32_t seed = 0x3000) {
  gb_seed_registers(seed, kSp, 0x2700);
  g_cpu.A[3] = gram::ram_base;
}

// One road-table case.
struct Kernel {
  int player = 0;    // 0: player 1, 1: player 2
  bool two = false;  // two-player race (player 2 implies it)
  uint16_t vh = 200;
  uint16_t s = 0;
  uint32_t pos = 0x00020000;  // P: segment word H, quarter, fine position
  uint8_t bits = 0;           // TrackRecord +3
  uint32_t segments = 3;      // segment_count behind segment_pattern_index
  std::function<uint8_t(uint32_t)> pattern = [](uint32_t i) { return uint8_t(i * 7 + i / 3); };
  std::function<uint16_t(uint32_t)> depth = [](uint32_t n) { return uint16_t(0x0100 + 0x53 * n); };
  std::function<uint16_t(uint32_t)> word1 = [](uint32_t e) { return uint16_t(0x0300 + 0x101 * e); };
  // Code c of the set's table leads to routine table[c] (an index into kA, or
  // 0 keep, 1 raise, 2 rebuild with $0120, 3 rebuild with $0168).
  std::array<int, 32> table{};
  Kernel() {
    for (int c = 0; c < 32; c++) table[size_t(c)] = c % 5;
  }
};

inline Set set_of(uint8_t bits) { return bits & 8 ? kSetB : bits & 16 ? kSetC : kSetA; }
inline uint32_t entry_index0(int player) { return player ? 110 : 7; }
inline uint32_t records_depth(int player) { return (player ? gram::road_line_records2 : gram::road_line_records) + 10; }
inline uint32_t scan_entry(uint32_t e) { return kScan + 8 * e; }
inline uint32_t delta_word(uint32_t e) { return gram::line_delta_words + 2 * e; }
inline uint16_t delta_fill(uint32_t e) { return uint16_t(0xD000 + e); }
inline uint32_t record(int player) { return player ? gram::player2_record : gram::player1_record; }
inline uint32_t entry(int player) { return player ? 0x007A10 : 0x0079D6; }

// Lays the case out; the kernel tables name the routines of k.table.
inline void kernel_memory(const Kernel& k) {
  const bool two = k.two || k.player == 1;
  gb_ram16(gram::view_height, k.vh);
  gb_ram16(gram::two_player_flag, two ? 1 : 0);
  gb_ram32(gram::scanline_table_ptr, kScan);
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_rom16(kTrack + 2, uint16_t(0x5A00 | k.bits));
  for (uint32_t i = 0; i < 2304; i++) gb_ram8(gram::segment_pattern_index + i, uint8_t(i % k.segments));
  for (uint32_t i = 0; i < 544 * 4; i++) gb_ram8(gram::segment_patterns + i, k.pattern(i));
  for (int p = 0; p < 2; p++)
    for (uint32_t n = 0; n < 255; n++) gb_ram16(records_depth(p) + 6 * n, p == k.player ? k.depth(n) : 0x4444);
  for (uint32_t e = 0; e < 210; e++) {
    gb_ram16(scan_entry(e), uint16_t(0x5A00 + e));
    gb_ram16(scan_entry(e) + 2, k.word1(e));
    gb_ram32(scan_entry(e) + 4, 0x40000010);
  }
  for (uint32_t b = 210 * 8; b < kTableBytes; b += 2) gb_ram16(kScan + b, 0x7E7E);
  for (uint32_t e = 0; e < 220; e++) gb_ram16(delta_word(e), delta_fill(e));
  const uint32_t r = record(k.player);
  gb_ram16(r + gram::pr_speed, 0x1234);
  gb_ram16(r + gram::pr_status, 0x5678);
  gb_ram16(r + gram::pr_top_line, k.s);
  gb_ram32(r + gram::pr_view_position, k.pos);
  for (int c = 0; c < 32; c++) {
    gb_rom32(0x007B08 + 4 * uint32_t(c), kA[k.table[size_t(c)] % 5]);
    for (const Twin* t : {&kB, &kC}) {
      const uint32_t routes[4] = {t->keep, t->raise, t->rebuild1, t->rebuild2};
      gb_rom32(t->table + 4 * uint32_t(c), routes[k.table[size_t(c)] % 4]);
    }
  }
}

// What one line of a run leaves.
struct Line {
  uint16_t delta, word0, word1;
  uint32_t cycles;  // core and line routine, without the final RTS
};
struct KernelModel {
  std::vector<Line> lines;  // lines s to vh - 1
  uint32_t entry_cycles = 0, head_cycles = 0, cycles = 0;
};

inline uint16_t rebuilt(uint16_t d1, uint16_t e, uint16_t k) {
  return uint16_t((uint16_t(d1 + e) >> 1) - e + k);
}

inline KernelModel kernel_model(const Kernel& k) {
  KernelModel m;
  const bool two = k.two || k.player == 1;
  const Set set = set_of(k.bits);
  m.entry_cycles = k.player ? 1140 : two ? 146 : 156;
  m.head_cycles = set == kSetA ? 264 : set == kSetB ? 42 + 204 : 68 + 204;
  m.cycles = m.entry_cycles + m.head_cycles + 16;
  const uint16_t H = uint16_t(k.pos >> 16), L = uint16_t(k.pos);
  const uint32_t q = (L >> 14) & 3, f = (L >> 4) & 0x3FF;
  const uint32_t seg = uint32_t(H) % k.segments;  // tests keep H below 2,304
  const uint32_t e0 = entry_index0(k.player), b = k.player ? 1 : 0x68;
  for (uint32_t n = k.s; n < k.vh; n++) {
    const uint16_t w = k.depth(n);
    uint16_t sum = uint16_t(w + f);
    const bool clamp = sum & 0x8000;
    if (clamp) sum = 0x7FFF;
    const uint32_t j = (sum >> 10) + q;
    const uint8_t byte = k.pattern(4 * seg + j);
    const uint16_t e = uint16_t(e0 + n), d1 = k.word1(e);
    Line l{0, uint16_t(b - n), d1, 0};
    if (set == kSetA) {
      l.cycles = clamp ? 142 : 134;
      switch (k.table[byte & 15] % 5) {
        case 0: l.delta = 0x0090; l.cycles += 62; break;
        case 1: l.delta = 0xFF70; l.word1 = uint16_t(d1 + 0x90); l.cycles += 78; break;
        case 2: l.delta = 0x0000; l.word1 = rebuilt(d1, e, 0x168); l.cycles += 102; break;
        case 3: l.delta = 0x0048; l.word1 = rebuilt(d1, e, 0x120); l.cycles += 102; break;
        default: l.delta = 0xFFB8; l.word1 = rebuilt(d1, e, 0x168); l.cycles += 102; break;
      }
    } else {
      const bool far = int16_t(w) >= int16_t(twin(set).far);
      l.cycles = clamp ? 164 : 156;
      int routine = k.table[byte & 7] % 4;
      if (routine < 2 && far) {
        routine += 2;
        l.cycles += 14;
      }
      switch (routine) {
        case 0: l.delta = 0x0090; l.cycles += 76; break;
        case 1: l.delta = 0xFF70; l.word1 = uint16_t(d1 + 0x90); l.cycles += 92; break;
        case 2: l.delta = 0x0048; l.word1 = rebuilt(d1, e, 0x120); l.cycles += 102; break;
        default: l.delta = 0xFFB8; l.word1 = rebuilt(d1, e, 0x168); l.cycles += 102; break;
      }
    }
    m.lines.push_back(l);
    m.cycles += l.cycles;
  }
  return m;
}

}  // namespace road_table_fixture
