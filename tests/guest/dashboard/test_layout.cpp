// The dashboard's plane-A layout: the row fill, the two copies of the eight
// rectangles, one rectangle on its own, each also against its listing; the
// register spans allowed and refused give the same state and charge.
#include <map>
#include <set>

#include "dashboard_fixture.h"
#include "guestbench/gb_trace.h"

namespace {

using namespace dash_fixture;

constexpr uint32_t kPlane = 0xC000;
constexpr uint16_t kMarker = 0x7777;  // what the fixture leaves in plane A

// Plane A rows 0-11 prefilled with a marker, auto-increment 2 (race mode).
void layout_machine() {
  machine();
  g_cpu.A[6] = 0xC00000;
  m68k_write16(0xC00004, 0x8F02);
  m68k_write32(0xC00004, 0x40000003);
  for (int i = 0; i < 64 * 12; i++) m68k_write16(0xC00000, kMarker);
}

uint16_t vram16(const GbState& s, uint32_t a) { return uint16_t(s.vram[a] << 8 | s.vram[a + 1]); }
uint16_t cell(const GbState& s, uint32_t col, uint32_t row) { return vram16(s, kPlane + row * 128 + col * 2); }

TEST(DashLayout, RowsHoldEachDashboardTileOnce) {
  setup_bench();
  gb_reset();
  layout_machine();
  gb_trace_start();
  gb_trace_window(0xC00000, 0xC0001F);
  ASSERT_EQ(gb_call(0x00FD9C, GB_TRANSLATED), 0);
  // The last cell written: its command long, then $8105.
  std::vector<GbTraceEntry> writes;
  for (const GbTraceEntry& e : gb_trace())
    if (e.write) writes.push_back(e);
  gb_trace_stop();
  const GbState s = gb_capture();
  std::map<uint16_t, int> seen;
  int background = 0;
  for (uint32_t row = 0; row < 11; row++)
    for (uint32_t col = 0; col < 64; col++) {
      const uint16_t w = cell(s, col, row);
      if (w == 0x0002) background++;
      else seen[w]++;
    }
  EXPECT_EQ(background, 446);
  ASSERT_EQ(seen.size(), 258u);
  EXPECT_EQ(seen.begin()->first, 0x8004);
  EXPECT_EQ(seen.rbegin()->first, 0x8105);
  for (const auto& [w, n] : seen) EXPECT_EQ(n, 1) << std::hex << w;
  for (uint32_t col = 0; col < 64; col++) EXPECT_EQ(cell(s, col, 11), kMarker) << col;
  EXPECT_EQ(cell(s, 2, 0), 0x8004);
  EXPECT_EQ(cell(s, 2, 1), 0x8005);
  EXPECT_EQ(cell(s, 3, 0), 0x8008);
  // Copy 2 repeats copy 1 129 tiles on, 32 columns to the right.
  for (uint32_t row = 0; row < 11; row++)
    for (uint32_t col = 0; col < 32; col++) {
      const uint16_t a = cell(s, col, row), b = cell(s, col + 32, row);
      EXPECT_EQ(b, a == 0x0002 ? 0x0002 : a + 129) << col << "," << row;
    }
  ASSERT_GE(writes.size(), 2u);
  EXPECT_EQ(writes[writes.size() - 2].address, 0xC00004u);
  EXPECT_EQ(writes[writes.size() - 2].value, 0x44F60003u);  // VRAM $C4F6
  EXPECT_EQ(writes.back().address, 0xC00000u);
  EXPECT_EQ(writes.back().value, 0x8105u);
  EXPECT_EQ(g_cpu.A[7], kSp);
}

// The first name word of each rectangle of both copies, and the column order
// inside a rectangle.
TEST(DashLayout, RectanglesRunColumnByColumn) {
  setup_bench();
  gb_reset();
  layout_machine();
  ASSERT_EQ(gb_call(0x00FD9C, GB_TRANSLATED), 0);
  const GbState s = gb_capture();
  struct R { uint32_t col, row, w, h; uint16_t first; };
  const R rects[] = {{2, 0, 6, 4, 0x8004},  {2, 4, 7, 3, 0x801C},  {3, 7, 4, 3, 0x8031},  {22, 0, 4, 4, 0x803D},
                     {26, 0, 4, 4, 0x804D}, {22, 4, 4, 4, 0x805D}, {26, 4, 4, 4, 0x806D}, {24, 8, 4, 2, 0x807D}};
  for (uint32_t copy = 0; copy < 2; copy++)
    for (const R& r : rects)
      for (uint32_t i = 0; i < r.w; i++)
        for (uint32_t j = 0; j < r.h; j++)
          EXPECT_EQ(cell(s, 32 * copy + r.col + i, r.row + j), uint16_t(r.first + 129 * copy + i * r.h + j))
              << copy << ":" << r.col << "," << r.row;
}

// One 1 x 1 rectangle: one cell, D0 + 1, the registers as documented.
TEST(DashLayout, OneCellRectangle) {
  setup_bench();
  gb_reset();
  layout_machine();
  g_cpu.A[0] = 0x0000C040;
  g_cpu.D[0] = 0x12348123;
  g_cpu.D[4] = 0xAAAA0001;
  g_cpu.D[5] = 0xBBBB0001;
  g_cpu.D[6] = 0xCCCC0005;
  g_cpu.D[7] = 0xDDDD0003;
  const GbState before = gb_capture();
  ASSERT_EQ(gb_call(0x00FE42, GB_TRANSLATED), 0);
  const GbState s = gb_capture();
  int changed = 0;
  for (uint32_t a = kPlane; a < kPlane + 12 * 128; a += 2) changed += vram16(s, a) != vram16(before, a);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(cell(s, 32 + 5, 3), 0x8123);
  EXPECT_EQ(g_cpu.D[0], 0x12348124u);
  EXPECT_EQ(g_cpu.D[1], 0x0000C04Cu + 3 * 128);
  EXPECT_EQ(g_cpu.D[3] & 0xFFFF, 0x0080u);
  EXPECT_EQ(g_cpu.D[4], 0xAAAAFFFFu);
  EXPECT_EQ(g_cpu.D[5], 0xBBBB0000u);
  EXPECT_EQ(g_cpu.D[6], 0x00000005u);  // restored sign-extended
  EXPECT_EQ(g_cpu.D[7], 0x00000003u);
  EXPECT_EQ(g_cpu.A[0], 0x0000C040u);
  EXPECT_EQ(g_cpu.A[7], kSp);
}

TEST(DashLayout, MatchesListing) {
  setup_bench();
  EXPECT_EQ(gb_differential(0x00FD9C, [] { layout_machine(); }), "");
  EXPECT_EQ(gb_differential(0x00FDCA, [] {
              layout_machine();
              g_cpu.A[0] = 0x0000C040;
              g_cpu.D[0] = 0x8085;
            }), "");
  for (uint32_t w : {1u, 3u})
    EXPECT_EQ(gb_differential(0x00FE42, [&] {
                layout_machine();
                g_cpu.A[0] = 0x0000C000;
                g_cpu.D[0] = 0xFFFF;  // the name word wraps
                g_cpu.D[4] = w;
                g_cpu.D[5] = 2;
                g_cpu.D[6] = 0xFFFF0007;
                g_cpu.D[7] = 0x8000000A;
              }), "")
        << w;
}

TEST(DashLayout, SpansRefusedGiveTheSameStateAndCharge) {
  setup_bench();
  GbState st[2];
  uint32_t cycles[2];
  uint64_t spans[2];
  for (int refuse = 0; refuse < 2; refuse++) {
    gb_reset();
    layout_machine();
    if (refuse) gb_refuse_spans();
    const uint64_t s0 = g_native_span_count;
    const uint32_t c0 = gb_cycles();
    ASSERT_EQ(gb_call(0x00FD9C, GB_TRANSLATED), 0);
    gb_allow_spans();
    spans[refuse] = g_native_span_count - s0;
    cycles[refuse] = gb_cycles() - c0;
    st[refuse] = gb_capture();
  }
  EXPECT_EQ(spans[0], 18u);  // two in the fill's set-up, eight per copy
  EXPECT_EQ(spans[1], 0u);
  EXPECT_EQ(cycles[0], cycles[1]);
  EXPECT_EQ(gb_diff(st[0], st[1]), "");
}

// The copy routine's own charge: 364 cycles besides the rectangles.
TEST(DashLayout, CopyChargesItsStatedCycles) {
  setup_bench();
  gb_reset();
  layout_machine();
  g_cpu.A[0] = 0x0000C000;
  g_cpu.D[0] = 0x8004;
  gb_override(0x00FE42, [] { GLUE_ENTER(); GLUE_RTS(0); });
  const uint32_t c0 = gb_cycles();
  ASSERT_EQ(gb_call(0x00FDCA, GB_TRANSLATED), 0);
  // Less the eight RTS (16 cycles each) of the stand-in rectangles.
  EXPECT_EQ(gb_cycles() - c0 - 8 * 16, 364u);
}

}  // namespace

// ---------------------------------------------------------------- panel tile writer

namespace {

using namespace dash_fixture;

constexpr uint32_t kGlyph = 0x0A0F6E;

void tile_machine(uint16_t vram) {
  layout_machine();
  for (uint32_t i = 0; i < 32; i += 2) gb_rom16(kGlyph + i, uint16_t(0x1100 * (i + 1) + i));
  g_cpu.A[2] = kGlyph;
  g_cpu.D[5] = 0xABCD0000u | vram;
}

// The command long, then the eight longs in order; D5, A2, A0 and D7 kept;
// 402 cycles.
TEST(DashPanelTile, OneTileByCpuWrites) {
  setup_bench();
  for (uint16_t vram : {uint16_t(0x0260), uint16_t(0x4C74), uint16_t(0xC4F6)}) {
    gb_reset();
    tile_machine(vram);
    const uint32_t a0 = g_cpu.A[0], d7 = g_cpu.D[7];
    gb_trace_start();
    gb_trace_window(0xC00000, 0xC0001F);
    const uint32_t c0 = gb_cycles();
    ASSERT_EQ(gb_call(0x00FC2E, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles() - c0, 402u);
    // (port, size, value) of every write.
    std::vector<std::array<uint32_t, 3>> got;
    for (const GbTraceEntry& e : gb_trace())
      if (e.write) got.push_back({e.address, e.size, e.value});
    gb_trace_stop();
    std::vector<std::array<uint32_t, 3>> want = {
        {0xC00004, 4, 0x40000000u | uint32_t(vram & 0x3FFF) << 16 | uint32_t(vram >> 14)}};
    for (uint32_t i = 0; i < 32; i += 4) want.push_back({0xC00000, 4, m68k_read32(kGlyph + i)});
    EXPECT_EQ(got, want) << std::hex << vram;
    EXPECT_EQ(g_cpu.D[5], 0xABCD0000u | vram);
    EXPECT_EQ(g_cpu.A[2], kGlyph);
    EXPECT_EQ(g_cpu.A[0], a0);
    EXPECT_EQ(g_cpu.D[7], d7);
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
  EXPECT_EQ(gb_differential(0x00FC2E, [] { tile_machine(0x07A0); }), "");
}

}  // namespace
