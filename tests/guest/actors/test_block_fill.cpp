// The block-fill kernel: the worked rows, every span row of both players
// against the row rules (span cells, partial cell, outer cells, mirrored right
// half with bit 11 toggled), the solid and blank rows, v = 0, the registers on
// return, and half widths of 256 to 511, which write nothing outside the row
// and the pattern rows.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "bands_fixture.h"
#include "row_runs.h"

namespace {

using namespace bands_fixture;

constexpr uint32_t kUntouched = 0xC3C3C3C3;  // what load() leaves in the pattern rows

uint32_t pattern_of(uint16_t player) { return player ? 0xBBBBBBBB : 0xAAAAAAAA; }
uint32_t table_long(uint16_t player, uint32_t r) { return (player ? 0x22222220 : 0x11111110) + r; }

void run_kernel(uint16_t player, uint16_t v, GbMode mode = GB_TRANSLATED) {
  Scene s;
  s.player = player;
  gb_reset();
  gb_seed_registers(3, kSp, 0x2700);
  load(s);
  g_cpu.D[4] = 0x44440000u | v;
  ASSERT_EQ(gb_call(0x00C180, mode), 0);
}

std::array<uint16_t, 64> row(uint16_t player) {
  std::array<uint16_t, 64> r{};
  for (uint32_t k = 0; k < 64; k++) r[k] = name_word(player, k);
  return r;
}

// The row rules for 1 <= v <= 255: n = v >> 3 cells of tile 2, then the
// partial cell ($A186) and $A187 cells when v & 7 is not 0, else $A186 cells;
// the right half the left one reversed with bit 11 toggled.
std::array<uint16_t, 64> span_row(uint32_t v) {
  std::array<uint16_t, 64> r{};
  const uint32_t n = v >> 3;
  for (uint32_t k = 0; k < 32; k++) r[k] = k < n ? 0x0002 : (v & 7) == 0 || k == n ? 0xA186 : 0xA187;
  for (uint32_t j = 0; j < 32; j++) r[32 + j] = r[31 - j] ^ 0x0800;
  return r;
}

TEST(BlockFill, WorkedRows) {
  setup_bench();
  struct Case {
    uint16_t v;
    std::array<uint16_t, 64> row;
    uint32_t at_896, at_908;
  };
  for (uint16_t p : {0, 1}) {
    const uint32_t pat = pattern_of(p);
    const Case cases[] = {
        {0xFFFF, runs({{64, 0xA186}}), pat, kUntouched},
        {600, runs({{64, 0xA186}}), 0, kUntouched},
        {1, runs({{1, 0xA186}, {31, 0xA187}, {31, 0xA987}, {1, 0xA986}}), table_long(p, 1), pat},
        {8, runs({{1, 0x0002}, {31, 0xA186}, {31, 0xA986}, {1, 0x0802}}), pat, kUntouched},
        {128, runs({{16, 0x0002}, {16, 0xA186}, {16, 0xA986}, {16, 0x0802}}), pat, kUntouched},
        {255, runs({{31, 0x0002}, {1, 0xA186}, {1, 0xA986}, {31, 0x0802}}), table_long(p, 7), kUntouched},
    };
    for (const Case& c : cases) {
      for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
        run_kernel(p, c.v, mode);
        EXPECT_EQ(row(p), c.row) << "player " << p << " v " << c.v;
        EXPECT_EQ(pattern_long(p, 0), c.at_896) << "player " << p << " v " << c.v;
        EXPECT_EQ(pattern_long(p, 12), c.at_908) << "player " << p << " v " << c.v;
      }
    }
  }
}

// Every span row of both players, with the registers the kernel leaves.
TEST(BlockFill, SpanRowsAndRegisters) {
  setup_bench();
  for (uint16_t p : {0, 1}) {
    const uint32_t P = p ? kRecordP2 : kRecordP1;
    for (uint32_t v = 1; v <= 255; v++) {
      run_kernel(p, uint16_t(v));
      const uint32_t n = v >> 3, r = v & 7;
      EXPECT_EQ(row(p), span_row(v)) << "player " << p << " v " << v;
      EXPECT_EQ(pattern_long(p, 0), r ? table_long(p, r) : pattern_of(p)) << v;
      EXPECT_EQ(pattern_long(p, 12), r && n < 31 ? pattern_of(p) : kUntouched) << v;
      EXPECT_EQ(g_cpu.D[1], 0x08000800u);
      EXPECT_EQ(g_cpu.D[2], 0x22220000u | (r ? 4 * (r - 1) : 0)) << v;  // load() puts $2222 above b
      EXPECT_EQ(g_cpu.D[3] & 0xFFFF, r ? 0xA187u : 0xA186u) << v;
      EXPECT_EQ(g_cpu.D[3] >> 16, (3 * 0x01010101u + 3 * 0x11111111u) >> 16) << v;
      EXPECT_EQ(g_cpu.D[4], pattern_of(p));
      EXPECT_EQ(g_cpu.D[5] & 0xFFFF, n ? 2u : ((3 * 0x01010101u + 5 * 0x11111111u) & 0xFFFF)) << v;
      EXPECT_EQ(g_cpu.A[0], P + 768);
      EXPECT_EQ(g_cpu.A[1], P + 896);
      EXPECT_EQ(g_cpu.A[2], p ? kTableP2 : kTableP1);
    }
  }
}

// Solid and blank rows: D0-D3 = $A186A186, D4 the pattern long or 0, A0 = P+768;
// A1 and D5 kept. v = 0 writes nothing and only D0.w (and Z) changes.
TEST(BlockFill, SolidBlankAndEmpty) {
  setup_bench();
  for (uint16_t v : {0xFFFF, 0x8000, 512, 600, 0x7FFF}) {
    run_kernel(1, v);
    for (int r = 0; r < 4; r++) EXPECT_EQ(g_cpu.D[r], 0xA186A186u) << v;
    EXPECT_EQ(g_cpu.D[4], int16_t(v) < 0 ? 0xBBBBBBBBu : 0u) << v;
    EXPECT_EQ(g_cpu.A[0], kRecordP2 + 768);
    EXPECT_EQ(g_cpu.A[1], 0xFF3000u + 0x100 + 3);
    EXPECT_EQ(g_cpu.D[5], 3 * 0x01010101u + 5 * 0x11111111u);
  }
  Scene s;
  gb_reset();
  gb_seed_registers(3, kSp, 0x2700);
  load(s);
  g_cpu.D[4] = 0x44440000u;
  const M68kCpu before = g_cpu;
  const GbState ram_before = gb_capture();
  ASSERT_EQ(gb_call(0x00C180, GB_TRANSLATED), 0);
  GbState after = gb_capture();
  after.cpu.D[0] = (after.cpu.D[0] & 0xFFFF0000u) | (before.D[0] & 0xFFFF);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  EXPECT_TRUE(g_cpu.SR & SR_Z);
  after.cpu.SR = before.SR;
  // The return address below the stack pointer is the only other change.
  for (uint32_t a = (kSp - 4) & 0xFFFF; a < (kSp & 0xFFFF); a++) after.ram[a] = ram_before.ram[a];
  EXPECT_EQ(gb_diff(ram_before, after), "");
}

// v from 256 to 511: the left half all span cells, mirrored, the pattern long
// at +896; no byte outside P+768..P+1003 (and the call's return address) changes.
TEST(BlockFill, WideHalfWidthsStayInTheRow) {
  setup_bench();
  for (uint16_t p : {0, 1}) {
    const uint32_t P = p ? kRecordP2 : kRecordP1;
    for (uint32_t v = 256; v <= 511; v++) {
      Scene s;
      s.player = p;
      gb_reset();
      load(s);
      g_cpu.D[4] = v;
      const GbState before = gb_capture();
      ASSERT_EQ(gb_call(0x00C180, GB_TRANSLATED), 0);
      const GbState after = gb_capture();
      std::string outside;
      for (uint32_t a = 0; a < 0x10000; a++) {
        const uint32_t address = 0xFF0000 + a;
        const bool inside = address >= P + 768 && address <= P + 1003;
        const bool stack = address >= kSp - 4 && address < kSp;
        if (!inside && !stack && before.ram[a] != after.ram[a]) outside += std::to_string(address) + " ";
      }
      EXPECT_EQ(outside, "") << "v " << v;
      EXPECT_EQ(row(p), runs({{32, 0x0002}, {32, 0x0802}})) << "v " << v;
      EXPECT_EQ(pattern_long(p, 0), pattern_of(p)) << "v " << v;
    }
  }
}

}  // namespace
