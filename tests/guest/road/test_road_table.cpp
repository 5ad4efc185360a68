// The road-table step and its kernel sets: the entries' state and charges,
// the set chosen by TrackRecord +3, set A's core state from the worked
// position, whole runs of every set and player against the host model (lines
// written, nothing else touched, charges with register runs taken whole or one
// by one, registers left), the line routines' results, the far flag, the
// clamp and the window offsets, a top line at or past the view's end, the
// table's routines reached through the dispatcher; and the translations
// against their listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "road_table_fixture.h"
#include "runtime/dispatch.h"

namespace {

using namespace road_table_fixture;

// Registers and cycles where a probe stood in for a routine.
M68kCpu s_seen;
uint32_t s_seen_cycles = 0;
bool s_probed = false;
void probe() {
  s_seen = g_cpu;
  s_seen_cycles = gb_cycles();
  s_probed = true;
}

int run(const Kernel& k, bool refuse = false, uint32_t seed = 0x3000) {
  gb_reset();
  machine(seed);
  kernel_memory(k);
  if (refuse) gb_refuse_spans();
  const int st = gb_call(entry(k.player), GB_TRANSLATED);
  gb_allow_spans();
  return st;
}

// The state handed to the family head: both entries, both paths of player 1.
TEST(RoadTable, EntriesLoadTheKernelEntryState) {
  setup_bench();
  struct Case {
    int player;
    bool two;
    uint32_t cycles;
  };
  for (const Case c : {Case{0, false, 156}, Case{0, true, 146}, Case{1, true, 1140}}) {
    const std::string where = "player " + std::to_string(c.player + 1) + (c.two ? " two players" : " one player");
    Kernel k;
    k.player = c.player;
    k.two = c.two;
    k.vh = c.two ? 96 : 200;
    k.s = 37;
    k.pos = 0x0123ABCD;
    gb_reset();
    machine();
    kernel_memory(k);
    const M68kCpu before = g_cpu;
    gb_override(0x007A82, probe);
    s_probed = false;
    ASSERT_EQ(gb_call(entry(c.player), GB_TRANSLATED), 0) << where;
    ASSERT_TRUE(s_probed) << where;
    EXPECT_EQ(s_seen_cycles, c.cycles) << where;
    // Player 1 keeps the upper words; player 2 loads whole registers with 0 first.
    const auto upper = [&](int d) { return c.player ? 0u : before.D[d] & 0xFFFF0000u; };
    EXPECT_EQ(s_seen.D[0], upper(0) | 37u) << where;
    EXPECT_EQ(s_seen.D[1], upper(1) | 0x1234u) << where;
    EXPECT_EQ(s_seen.D[2], upper(2) | 0x5678u) << where;
    EXPECT_EQ(s_seen.D[3], upper(3)) << where;
    EXPECT_EQ(s_seen.D[4], upper(4) | (c.player ? 0x0001u : 0x0068u)) << where;
    EXPECT_EQ(s_seen.D[5], 0x0123ABCDu) << where;
    EXPECT_EQ(s_seen.D[6], upper(6) | k.vh) << where;
    EXPECT_EQ(s_seen.D[7], upper(7) | (c.player ? 0x006Eu : 0x0007u)) << where;
    EXPECT_EQ(s_seen.A[0], c.player ? 0u : before.A[0]) << where;
    EXPECT_EQ(s_seen.A[1], kScan + (c.player ? 0x370u : 0x38u)) << where;
    EXPECT_EQ(s_seen.A[2], c.player ? 0xFF0C5Eu : 0xFF065Eu) << where;
    EXPECT_EQ(s_seen.A[4], c.player ? 0xFF6046u : 0xFF5F78u) << where;
    EXPECT_EQ(s_seen.A[7], kSp - 4) << where;
    EXPECT_EQ(s_seen.SR & 0x0F, SR_Z) << where;
    // Player 2 clears the 440 bytes from $FF5F6A, and nothing around them.
    for (uint32_t e = 0; e < 220; e++)
      EXPECT_EQ(r16(delta_word(e)), c.player ? 0 : delta_fill(e)) << where << " word " << e;
  }
  // The 440 bytes end below $FF6122.
  Kernel k;
  k.player = 1;
  k.vh = 96;
  gb_reset();
  machine();
  kernel_memory(k);
  gb_ram16(gram::line_delta_words - 2, 0xBEEF);
  gb_ram16(gram::line_delta_words + 440, 0xCAFE);
  gb_override(0x007A82, probe);
  ASSERT_EQ(gb_call(0x007A10, GB_TRANSLATED), 0);
  EXPECT_EQ(r16(gram::line_delta_words - 2), 0xBEEFu);
  EXPECT_EQ(r16(gram::line_delta_words + 440), 0xCAFEu);
}

TEST(RoadTable, TrackRecordBitsChooseTheSet) {
  setup_bench();
  struct Case {
    uint8_t bits;
    Set set;
  };
  for (const Case c : {Case{0x18, kSetB}, Case{0x08, kSetB}, Case{0x10, kSetC}, Case{0xF7, kSetC}, Case{0x00, kSetA},
                       Case{0x07, kSetA}, Case{0xE7, kSetA}}) {
    Kernel k;
    k.bits = c.bits;
    k.s = 190;
    ASSERT_EQ(run(k), 0);
    const std::string where = "bits " + std::to_string(c.bits);
    EXPECT_EQ(gb_entry_count(0x007C68), c.set == kSetB ? 1u : 0u) << where;
    EXPECT_EQ(gb_entry_count(0x007DFC), c.set == kSetC ? 1u : 0u) << where;
    EXPECT_EQ(gb_entry_count(0x007AE2) > 0, c.set == kSetA) << where;
    EXPECT_EQ(gb_cycles(), kernel_model(k).cycles) << where;
  }
}

// P = $0005C3F0 with three segments: k = 2, q = 3, f = $3F.
TEST(RoadTable, SetACoreStateFromThePosition) {
  setup_bench();
  for (uint16_t s : {uint16_t(0), uint16_t(20)}) {
    Kernel k;
    k.s = s;
    k.pos = 0x0005C3F0;
    gb_reset();
    machine();
    kernel_memory(k);
    gb_override(0x007AE2, probe);
    const uint32_t sp = kSp - 4;
    ASSERT_EQ(gb_call(0x0079D6, GB_TRANSLATED), 0);
    EXPECT_EQ(s_seen_cycles, 156u + 264) << "s " << s;
    EXPECT_EQ(s_seen.A[0], gram::segment_patterns + 8) << "s " << s;
    EXPECT_EQ(s_seen.D[1] & 0xFFFF, 3u) << "s " << s;
    EXPECT_EQ(s_seen.D[5], 0x0005003Fu) << "s " << s;
    EXPECT_EQ(s_seen.D[7], 0x0FC00000u | (7u + s)) << "s " << s;
    EXPECT_EQ(s_seen.D[2] & 0xFFFF, s) << "s " << s;
    EXPECT_EQ(s_seen.D[4] & 0xFFFF, 0x68u - s) << "s " << s;
    EXPECT_EQ(s_seen.D[0] & 0xFFFF, 8u * s) << "s " << s;
    EXPECT_EQ(s_seen.D[3] & 0xFFFF, 0u) << "s " << s;
    EXPECT_EQ(s_seen.A[1], kScan + 0x38 + 8u * s) << "s " << s;
    EXPECT_EQ(s_seen.A[2], 0xFF065Eu + 6u * s) << "s " << s;
    EXPECT_EQ(s_seen.A[4], 0xFF5F78u + 2u * s) << "s " << s;
    EXPECT_EQ(s_seen.A[7], sp) << "s " << s;
    EXPECT_EQ(r16(sp - 2), 7u + s) << "s " << s;  // the word pushed and popped stays below A7
  }
}

// Whole runs of every set for every player against the model.
TEST(RoadTable, RunsWriteTheRoadLinesOfTheView) {
  setup_bench();
  struct Case {
    int player;
    bool two;
    uint16_t s;
  };
  const Case cases[] = {{0, false, 0}, {0, false, 20}, {0, false, 199}, {0, true, 0}, {0, true, 57},
                        {1, true, 0},  {1, true, 33},  {1, true, 95}};
  for (uint8_t bits : {uint8_t(0x00), uint8_t(0x08), uint8_t(0x10)})
    for (const Case& c : cases)
      for (bool refuse : {false, true}) {
        Kernel k;
        k.player = c.player;
        k.two = c.two;
        k.vh = c.two ? 96 : 200;
        k.s = c.s;
        k.bits = bits;
        k.pos = 0x0011B7F0 + uint32_t(c.s) * 0x10;
        k.segments = 5;
        // Depth words over the whole range: far lines, clamped sums, wrapped sums.
        k.depth = [](uint32_t n) { return uint16_t(n * 0x1F3 + (n % 7 == 3 ? 0x7000 : 0) - (n % 11 == 5 ? 0x9000 : 0)); };
        const std::string where = "bits " + std::to_string(bits) + " player " + std::to_string(c.player + 1) +
                                  (c.two ? " two" : " one") + " s " + std::to_string(c.s) + " refuse " +
                                  std::to_string(refuse);
        const KernelModel m = kernel_model(k);
        const uint64_t misses = g_miss_count_any;
        ASSERT_EQ(run(k, refuse), 0) << where;
        EXPECT_EQ(g_miss_count_any, misses) << where;
        EXPECT_EQ(gb_cycles(), m.cycles) << where;
        const uint32_t e0 = entry_index0(c.player);
        for (uint32_t e = 0; e < 210; e++) {
          const bool mine = e >= e0 + c.s && e < e0 + k.vh;
          const Line* l = mine ? &m.lines[e - e0 - c.s] : nullptr;
          EXPECT_EQ(r16(scan_entry(e)), l ? l->word0 : 0x5A00 + e) << where << " entry " << e;
          EXPECT_EQ(r16(scan_entry(e) + 2), l ? l->word1 : k.word1(e)) << where << " entry " << e;
          EXPECT_EQ(m68k_read32(scan_entry(e) + 4), 0x40000010u) << where << " entry " << e;
          if (l) {
            EXPECT_EQ(uint16_t(e + r16(scan_entry(e))), 111u) << where << " entry " << e;
          }
        }
        for (uint32_t b = 210 * 8; b < kTableBytes; b += 2) EXPECT_EQ(r16(kScan + b), 0x7E7Eu) << where;
        for (uint32_t e = 0; e < 220; e++) {
          const bool mine = e >= e0 + c.s && e < e0 + k.vh;
          const uint16_t before = c.player ? 0 : delta_fill(e);
          EXPECT_EQ(r16(delta_word(e)), mine ? m.lines[e - e0 - c.s].delta : before) << where << " word " << e;
        }
        // Registers left to the frame body.
        EXPECT_EQ(g_cpu.D[2] & 0xFFFF, k.vh) << where;
        EXPECT_EQ(g_cpu.D[7] & 0xFFFF, e0 + k.vh) << where;
        EXPECT_EQ(g_cpu.D[4] & 0xFFFF, uint16_t((c.player ? 1 : 0x68) - k.vh)) << where;
        EXPECT_EQ(g_cpu.A[1], scan_entry(e0 + k.vh)) << where;
        EXPECT_EQ(g_cpu.A[2], records_depth(c.player) + 6u * k.vh) << where;
        EXPECT_EQ(g_cpu.A[4], delta_word(e0 + k.vh)) << where;
        EXPECT_EQ(g_cpu.A[7], kSp) << where;
        EXPECT_EQ(g_cpu.SR & 0x0F, SR_Z) << where;
        if (HasFailure()) return;
      }
}

// One player, s 20: entries 27 to 206, data word 0 from 84 down to $FFA1.
TEST(RoadTable, OnePlayerFromLineTwenty) {
  setup_bench();
  for (uint8_t bits : {uint8_t(0x00), uint8_t(0x08), uint8_t(0x10)}) {
    Kernel k;
    k.s = 20;
    k.bits = bits;
    ASSERT_EQ(run(k), 0);
    EXPECT_EQ(r16(scan_entry(26)), 0x5A00u + 26);
    EXPECT_EQ(r16(scan_entry(27)), 84u);
    EXPECT_EQ(r16(scan_entry(206)), 0xFFA1u);
    EXPECT_EQ(r16(scan_entry(207)), 0x5A00u + 207);
    EXPECT_EQ(r16(delta_word(7 + 19)), delta_fill(26));
    EXPECT_NE(r16(delta_word(7 + 20)), delta_fill(27));
  }
}

// The line routines on one line (the last), called with the core's registers.
TEST(RoadTable, LineRoutines) {
  setup_bench();
  struct Case {
    const char* what;
    uint32_t routine;
    uint16_t e, d1, far, word1, delta;
  };
  const Case cases[] = {
      {"set A rebuild $0168, delta 0", 0x007BEC, 7, 0xFFFF, 0, 0x0164, 0x0000},
      {"set A rebuild $0120", 0x007C14, 110, 0x0100, 0, 0x0169, 0x0048},
      {"set A rebuild $0168, delta $FFB8", 0x007C3E, 7, 0x8000, 0, 0x4164, 0xFFB8},
      {"set A raise", 0x007BA4, 7, 0xFFA0, 0, 0x0030, 0xFF70},
      {"set A keep", 0x007B88, 7, 0x1234, 0, 0x1234, 0x0090},
      {"set B rebuild $0120, $0010", 0x007DA8, 0x20, 0x0010, 0, 0x0118, 0x0048},
      {"set B rebuild $0120, $FFF0", 0x007DA8, 0x20, 0xFFF0, 0, 0x0108, 0x0048},
      {"set C rebuild $0120, $8000", 0x007F3C, 7, 0x8000, 0, 0x411C, 0x0048},
      {"set B rebuild $0168, $8000", 0x007DD2, 7, 0x8000, 0, 0x4164, 0xFFB8},
      {"set B raise", 0x007D84, 7, 0xFF80, 0, 0x0010, 0xFF70},
      {"set C raise", 0x007F18, 7, 0xFF80, 0, 0x0010, 0xFF70},
      {"set B keep", 0x007D64, 7, 0xFF80, 0, 0xFF80, 0x0090},
      {"set C keep far: rebuild $0120", 0x007EF8, 7, 0x8000, 0x00FF, 0x411C, 0x0048},
      {"set B raise far: rebuild $0168", 0x007D84, 7, 0x8000, 0x00FF, 0x4164, 0xFFB8},
  };
  for (const Case& c : cases) {
    gb_reset();
    machine();
    const uint32_t ent = kScan + 8 * c.e, del = gram::line_delta_words + 2 * c.e;
    gb_ram16(ent, 0x5555);
    gb_ram16(ent + 2, c.d1);
    gb_ram32(ent + 4, 0x40000010);
    gb_ram16(del, 0x7777);
    g_cpu.D[2] = 95, g_cpu.D[6] = 96;
    g_cpu.D[7] = 0xABCD0000u | c.e;
    g_cpu.D[4] = uint16_t(111 - c.e);
    g_cpu.D[3] = c.far;
    g_cpu.A[1] = ent, g_cpu.A[4] = del, g_cpu.A[2] = 0xFF065E;
    ASSERT_EQ(gb_call(c.routine, GB_TRANSLATED), 0) << c.what;
    EXPECT_EQ(r16(ent), uint16_t(111 - c.e)) << c.what;
    EXPECT_EQ(r16(ent + 2), c.word1) << c.what;
    EXPECT_EQ(m68k_read32(ent + 4), 0x40000010u) << c.what;
    EXPECT_EQ(r16(del), c.delta) << c.what;
    EXPECT_EQ(g_cpu.A[1], ent + 8) << c.what;
    EXPECT_EQ(g_cpu.A[4], del + 2) << c.what;
    EXPECT_EQ(g_cpu.A[2], 0xFF065Eu + 6) << c.what;
    EXPECT_EQ(g_cpu.D[7], 0xABCD0000u | (c.e + 1u)) << c.what;
    EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 96u) << c.what;
    const bool rebuild = c.delta == 0x0048 || c.delta == 0xFFB8 || c.delta == 0;
    const bool handed = c.far != 0 && (c.routine == 0x007EF8 || c.routine == 0x007D84);
    uint32_t cycles = c.routine == 0x007B88 ? 78 : c.routine == 0x007BA4 ? 94 : rebuild ? 118 : 0;
    if (c.routine == 0x007D64) cycles = 92;
    if (c.routine == 0x007D84 || c.routine == 0x007F18) cycles = 108;
    if (handed) cycles = 14 + 118;
    EXPECT_EQ(gb_cycles(), cycles) << c.what;
  }
}

// Far flag and window offset of one line through each core: the pattern
// window holds code 1 (raise) at the expected offset only, code 0 (keep)
// elsewhere.
TEST(RoadTable, FarFlagClampAndWindowOffsets) {
  setup_bench();
  struct Case {
    const char* what;
    uint16_t depth;
    uint16_t fine;  // f
    uint32_t quarter;
    uint32_t offset;  // window offset read
    bool clamp;
    bool far_b, far_c;
  };
  const Case cases[] = {
      {"$1100", 0x1100, 0, 0, 4, false, true, true},
      {"$10FF", 0x10FF, 0, 1, 5, false, false, true},
      {"$0A00", 0x0A00, 0, 0, 2, false, false, true},
      {"$09FF", 0x09FF, 0, 2, 4, false, false, false},
      {"negative", 0xF000, 0, 0, 31, true, false, false},
      {"sum $03FF", 0x03FF, 0, 0, 0, false, false, false},
      {"sum $0400", 0x0300, 0x100, 2, 3, false, false, false},
      {"sum $7FFF", 0x7FFF, 0, 0, 31, false, true, true},
      {"$7E00 + $3FF clamps", 0x7E00, 0x3FF, 2, 33, true, true, true},
      {"$7C01 + $3FF clamps", 0x7C01, 0x3FF, 0, 31, true, true, true},
      {"$7F00 + $200 clamps", 0x7F00, 0x200, 1, 32, true, true, true},
      {"$FFF0 clamps", 0xFFF0, 0, 0, 31, true, false, false},
      {"$FF00 + $80 clamps", 0xFF00, 0x80, 1, 32, true, false, false},
      {"$FC10 + $3FF wraps", 0xFC10, 0x3FF, 1, 1, false, false, false},
      {"$FF00 + $3FF wraps", 0xFF00, 0x3FF, 3, 3, false, false, false},
      {"q 3 and 31 quarters", 0x7C00, 0, 3, 34, false, true, true},
  };
  for (Set set : {kSetA, kSetB, kSetC})
    for (const Case& c : cases) {
      const std::string where = std::string(c.what) + " set " + std::to_string(int(set));
      Kernel k;
      k.bits = set == kSetA ? 0 : set == kSetB ? 0x08 : 0x10;
      k.s = 199;
      k.pos = 0x00040000u | (c.quarter << 14) | (uint32_t(c.fine) << 4);
      k.segments = 11;  // H = 4: segment 4
      k.pattern = [&](uint32_t i) { return uint8_t(i == 16 + c.offset ? 0xF1 : 0xF0); };
      k.depth = [&](uint32_t) { return c.depth; };
      k.table = {};
      k.table[1] = 1;
      k.table[0] = 0;
      for (int i = 2; i < 32; i++) k.table[size_t(i)] = set == kSetA ? 2 : 3;
      ASSERT_EQ(run(k), 0) << where;
      const bool far = set == kSetB ? c.far_b : set == kSetC ? c.far_c : false;
      const uint16_t delta = far ? 0xFFB8 : 0xFF70;  // a far raise goes on to the rebuild with $0168
      EXPECT_EQ(r16(delta_word(206)), delta) << where;
      const uint32_t core = set == kSetA ? 134 : 156, raise = set == kSetA ? 78 : far ? 116 : 92;
      const uint32_t head = set == kSetA ? 264 : set == kSetB ? 246 : 272;
      EXPECT_EQ(gb_cycles(), 156 + head + core + (c.clamp ? 8 : 0) + raise + 16) << where;
      if (set != kSetA) {
        EXPECT_EQ(g_cpu.D[3] & 0xFFFF, far ? 0x00FFu : 0u) << where;
      }
      EXPECT_EQ(kernel_model(k).cycles, gb_cycles()) << where;
    }
}

// s = view_height - 1 writes one line; s = view_height (no road step
// recorded) and beyond write nothing and return after the head.
TEST(RoadTable, TopLineAtTheEndOfTheView) {
  setup_bench();
  for (uint8_t bits : {uint8_t(0x00), uint8_t(0x08), uint8_t(0x10)})
    for (int player : {0, 1})
      for (int past : {-1, 0, 1, 0x7F00}) {
        Kernel k;
        k.player = player;
        k.vh = player ? 96 : 200;
        k.bits = bits;
        k.s = uint16_t(k.vh + past);
        const std::string where = "bits " + std::to_string(bits) + " player " + std::to_string(player + 1) +
                                  " s vh + " + std::to_string(past);
        ASSERT_EQ(run(k), 0) << where;
        const KernelModel m = kernel_model(k);
        EXPECT_EQ(m.lines.size(), past < 0 ? 1u : 0u) << where;
        EXPECT_EQ(gb_cycles(), m.cycles) << where;
        const uint32_t e0 = entry_index0(player);
        for (uint32_t e = 0; e < 210; e++) {
          const bool mine = past < 0 && e == e0 + k.vh - 1;
          EXPECT_EQ(r16(scan_entry(e)) != 0x5A00 + e, mine) << where << " entry " << e;
        }
        for (uint32_t b = 210 * 8; b < kTableBytes; b += 2) EXPECT_EQ(r16(kScan + b), 0x7E7Eu) << where;
        for (uint32_t e = 0; e < 220; e++) {
          const uint16_t before = player ? 0 : delta_fill(e);
          if (!(past < 0 && e == e0 + k.vh - 1)) {
            EXPECT_EQ(r16(delta_word(e)), before) << where << " word " << e;
          }
        }
        EXPECT_EQ(g_cpu.A[7], kSp) << where;
        if (HasFailure()) return;
      }
}

// A table long naming an address with no translated routine goes to the
// dispatcher like any computed jump: a logged dispatch miss at that address
// (what the dispatcher then does is the runtime's: with the interpreter
// floor off, as here, the run ends there). The lines before it are written.
TEST(RoadTable, UntranslatedTableTargetsGoToTheDispatcher) {
  setup_bench();
  std::vector<DispatchEntry> without;
  for (const DispatchEntry& e : kTable)
    if (e.address != 0x007BA4 && e.address != 0x007D84 && e.address != 0x007F18) without.push_back(e);
  for (uint8_t bits : {uint8_t(0x00), uint8_t(0x08), uint8_t(0x10)}) {
    const uint32_t raise = bits == 0 ? 0x007BA4 : bits == 8 ? 0x007D84 : 0x007F18;
    Kernel k;
    k.bits = bits;
    k.s = 150;
    // Window offset 0 (code 0, keep) on every line but line 170, which reads offset 1 (code 1, raise).
    k.depth = [](uint32_t n) { return uint16_t(n == 170 ? 0x0400 : 0x0100); };
    k.pattern = [](uint32_t i) { return uint8_t(i == 4 * 2 + 1 ? 0x01 : 0x00); };
    k.table = {};
    k.table[1] = 1;
    gb_use_table(without.data(), uint32_t(without.size()));
    gb_reset();
    machine();
    kernel_memory(k);
    const uint64_t misses = g_miss_count_any;
    ASSERT_EQ(gb_call(entry(0), GB_TRANSLATED), 0);
    gb_use_table(kTable.data(), uint32_t(kTable.size()));
    const std::string where = "bits " + std::to_string(bits);
    EXPECT_EQ(g_miss_count_any, misses + 1) << where;
    EXPECT_NE(std::find(g_miss_unique_addrs, g_miss_unique_addrs + g_miss_unique_count, raise),
              g_miss_unique_addrs + g_miss_unique_count)
        << where;
    EXPECT_EQ(m68k_read32(kSp - 8), raise) << where;  // the long the core pushed below the return address
    for (uint32_t n = 150; n < 200; n++)
      EXPECT_EQ(r16(scan_entry(7 + n)), n < 170 ? uint16_t(0x68 - n) : uint16_t(0x5A00 + 7 + n)) << where << " line " << n;
  }
}

// The translations against the listing: the entries and the family head with
// every set, set A's core from its own state (cycles compared; the entries
// and sets B and C are exempt: their cores charge SGE 6 either way).
TEST(RoadTable, MatchesTheListing) {
  setup_bench();
  std::mt19937 rng(14106);
  for (int round = 0; round < 36; round++) {
    Kernel k;
    k.player = round % 3 == 2 ? 1 : 0;
    k.two = k.player == 1 || round % 2;
    k.vh = k.two ? 96 : 200;
    k.s = uint16_t(rng() % k.vh);
    k.bits = uint8_t(rng());
    if (round % 3 == 0) k.bits &= 0xE7;
    k.pos = (rng() % 2304) << 16 | (rng() & 0xFFFF);
    k.segments = 1 + rng() % 256;
    const uint32_t salt = rng();
    k.pattern = [salt](uint32_t i) { return uint8_t((i * 2654435761u + salt) >> 13); };
    k.depth = [salt](uint32_t n) { return uint16_t((n * 0x9E3779B9u + salt) >> 7); };
    k.word1 = [salt](uint32_t e) { return uint16_t((e * 0x85EBCA6Bu ^ salt) >> 3); };
    for (int c = 0; c < 32; c++) k.table[size_t(c)] = int(rng() % 5);
    const std::string where = "round " + std::to_string(round);
    EXPECT_EQ(gb_differential(entry(k.player),
                              [&] {
                                machine(uint32_t(round));
                                kernel_memory(k);
                              }),
              "")
        << where;
    if (set_of(k.bits) != kSetA) continue;
    // Set A's core from the state the family head leaves.
    EXPECT_EQ(gb_differential(0x007AE2,
                              [&] {
                                machine(uint32_t(round));
                                kernel_memory(k);
                                const uint16_t H = uint16_t(k.pos >> 16), L = uint16_t(k.pos);
                                const uint32_t e0 = entry_index0(k.player);
                                g_cpu.D[1] = (L >> 14) & 3;
                                g_cpu.D[2] = k.s;
                                g_cpu.D[3] = 0;
                                g_cpu.D[4] = uint16_t((k.player ? 1 : 0x68) - k.s);
                                g_cpu.D[5] = uint32_t(H) << 16 | ((L >> 4) & 0x3FF);
                                g_cpu.D[6] = k.vh;
                                g_cpu.D[7] = uint32_t(uint16_t(L << 2)) << 16 | (e0 + k.s);
                                g_cpu.A[0] = gram::segment_patterns + 4 * (H % k.segments);
                                g_cpu.A[1] = scan_entry(e0 + k.s);
                                g_cpu.A[2] = records_depth(k.player) + 6u * k.s;
                                g_cpu.A[4] = delta_word(e0 + k.s);
                              }),
              "")
        << where << " core";
    if (HasFailure()) break;
  }
}

}  // namespace
