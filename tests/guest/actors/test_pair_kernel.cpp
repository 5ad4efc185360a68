// The two-buffer kernel of the kind-$F8 band: the worked rows and charges
// (empty, uniform and blank rows, plain rows, the windowed row of half width
// $13), every half width of both modes against a pixel model of the band and
// the window, the half widths $100-$1FF drawn as $FF with nothing written
// outside the scratch areas and the player record, and seeded runs against
// the reference listing with register spans allowed and refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "cart_guest_actors4.h"
#include "row_runs.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/gb_trace.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

constexpr auto kTable = guest_merge_tables(kActorsDispatch);
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kKernel = 0x00C660;
constexpr uint8_t kMarker = 0xC3;  // the player record from the band row on, before the call
constexpr uint32_t kMarkerLong = 0xC3C3C3C3;
constexpr uint32_t kBlank = 0x55555555;
constexpr uint32_t kTailBytes = gram::player_record_size - gram::band_row;  // band row to the record's end

// One call: the half width, the mode, and the window's words.
struct Band {
  uint16_t w;
  bool windowed = false;
  uint16_t player = 0;    // current_player_index
  uint16_t x = 0x80;      // D1.w: the band's centre + $80
  uint16_t centre = 0;    // pair_actor_centre
  uint16_t extent = 0;    // pair_actor_extent in windowed mode (plain mode: $FFFF)
};

uint32_t record_of(uint16_t player) { return player ? gram::player2_record : gram::player1_record; }
uint32_t pattern_of(uint16_t player) { return player ? 0xBBBBBBBB : 0xAAAAAAAA; }

void load(const Band& b, uint32_t seed = 0x6C) {
  gb_seed_registers(seed, kSp, uint16_t(0x2700 | (seed & 0x1F)));
  g_cpu.A[3] = gram::ram_base;
  g_cpu.D[4] = (g_cpu.D[4] & 0xFFFF0000u) | b.w;
  g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | b.x;
  gb_ram16(gram::current_player_index, b.player);
  gb_ram32(gram::current_player_ptr, record_of(b.player));
  gb_ram16(gram::pair_actor_centre, b.centre);
  gb_ram16(gram::pair_actor_extent, b.windowed ? b.extent : 0xFFFF);
  for (uint32_t a = 0; a < kTailBytes; a++) gb_ram8(record_of(b.player) + gram::band_row + a, kMarker);
  for (uint32_t a = 0; a < 0x300; a += 4) gb_ram32(gram::band_scratch_rows + a, 0xE7E7E7E7u);
}

void run(const Band& b, uint32_t seed = 0x6C) {
  gb_reset();
  load(b, seed);
  ASSERT_EQ(gb_call(kKernel, GB_TRANSLATED), 0);
}

uint32_t r32(uint32_t a) { return (uint32_t(gb_peek_ram16(a)) << 16) | gb_peek_ram16(a + 2); }

std::array<uint16_t, 64> row(uint16_t player) {
  std::array<uint16_t, 64> r{};
  for (uint32_t k = 0; k < 64; k++) r[k] = gb_peek_ram16(record_of(player) + gram::band_row + 2 * k);
  return r;
}

using Record = std::array<uint32_t, 3>;
Record record(uint16_t player, uint32_t k) {
  const uint32_t a = record_of(player) + gram::band_pattern_records + 12 * k;
  return {r32(a), r32(a + 4), r32(a + 8)};
}

// ---------------------------------------------------------------- pixel model
// Positions 0-$1FF, eight to a cell, pixel 0 of a cell in the top nibble. The
// band covers $100 - W to $100 + W - 1. The window, when it is open, covers T
// to B - 1 with T = $100 + centre - (x - $80) - E and B = T + 2E; it is shut
// when T or B lies outside 0-$1FF or E is below 4. A cell's three pattern
// rows: the first P outside the band and 0 in it; the second P outside the
// band, in it 0 inside the window and 5 outside; the third P outside and 5 in.

struct Window {
  bool open;
  int t, b;
};

Window window_of(const Band& s) {
  if (!s.windowed) return {false, 0, 0};
  const int16_t e = int16_t(s.extent);
  const int16_t t = int16_t(0x100 + s.centre - (s.x - 0x80) - e);
  const int16_t b = int16_t(t + 2 * e);
  const bool open = t >= 0 && t < 0x200 && b >= 0 && b < 0x200 && e >= 4;
  return {open, t, b};
}

Record model_cell(const Band& s, uint32_t cell) {
  const Window win = window_of(s);
  const int w = s.w > 0xFF ? 0xFF : s.w;
  const uint32_t p = pattern_of(s.player) & 0xF;
  Record r{};
  for (int i = 0; i < 8; i++) {
    const int x = int(8 * cell) + i;
    const bool band = x >= 0x100 - w && x < 0x100 + w;
    const bool inside = win.open && x >= win.t && x < win.b;
    const uint32_t n0 = band ? 0 : p, n1 = band ? (inside ? 0 : 5) : p, n2 = band ? 5 : p;
    const int shift = 28 - 4 * i;
    r[0] |= n0 << shift;
    r[1] |= n1 << shift;
    r[2] |= n2 << shift;
  }
  return r;
}

// Word k of the row shows cell (k + 32) & 63: the band sits at both ends.
// Every word's tile must carry its cell's rows, the tiles must run from $186
// without a gap, and the records after the last one must be untouched.
// Returns the number of records.
uint32_t expect_model(const Band& s) {
  const std::array<uint16_t, 64> words = row(s.player);
  uint32_t count = 0;
  for (uint32_t k = 0; k < 64; k++) {
    const uint32_t tile = uint16_t(words[k] - 0xA186);
    EXPECT_LT(tile, 9u) << "word " << k;
    if (tile >= 9) return 0;
    count = std::max(count, tile + 1);
    EXPECT_EQ(record(s.player, tile), model_cell(s, (k + 32) & 63)) << "word " << k;
  }
  std::vector<bool> used(count, false);
  for (uint16_t wd : words) used[wd - 0xA186] = true;
  for (uint32_t t = 0; t < count; t++) EXPECT_TRUE(used[t]) << "tile " << t << " has no word";
  const uint32_t tail = record_of(s.player) + gram::band_pattern_records + 12 * count;
  for (uint32_t a = tail; a < record_of(s.player) + gram::player_record_size; a++)
    EXPECT_EQ(glue_peek8(a), kMarker) << "past the last record, +" << (a - record_of(s.player));
  return count;
}

// Windowed mode numbers the cells' records in cell order, a new one only where
// a cell differs from the cell before it.
void expect_one_record_per_run(const Band& s) {
  const std::array<uint16_t, 64> words = row(s.player);
  uint16_t expected = 0xA186;
  for (uint32_t c = 0; c < 64; c++) {
    if (c > 0 && model_cell(s, c) != model_cell(s, c - 1)) expected++;
    EXPECT_EQ(words[(c + 32) & 63], expected) << "cell " << c;
  }
}

struct Range {
  uint64_t lo = ~uint64_t(0), hi = 0;
  void add(uint64_t v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

class PairKernel : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_setup_cart(kCart_guest_actors4_path, kTable.data(), uint32_t(kTable.size())));
  }
};

// ---------------------------------------------------------------- worked cases

// W = 0: three instructions, 30 cycles, Z set, only D0.w changes; nothing in
// RAM but the call's return address.
TEST_F(PairKernel, ZeroWidthWritesNothing) {
  for (bool windowed : {false, true}) {
    gb_reset();
    load({0x0000, windowed});
    const GbState before = gb_capture();
    ASSERT_EQ(gb_call(kKernel, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_insns(), 1u + 3);
    EXPECT_EQ(gb_cycles(), 30u);
    GbState after = gb_capture();
    EXPECT_TRUE(after.cpu.SR & SR_Z);
    EXPECT_EQ(after.cpu.D[0], before.cpu.D[0] & 0xFFFF0000u);
    after.cpu.D[0] = before.cpu.D[0];
    after.cpu.SR = before.cpu.SR;
    for (uint32_t a = kSp - 4; a < kSp; a++) after.ram[a & 0xFFFF] = before.ram[a & 0xFFFF];
    EXPECT_EQ(gb_diff(before, after), "") << "windowed " << windowed;
  }
}

// Negative W: a row of $A186 over (P, P, P); W above $1FF: over (0, 0, 5s).
// In both modes, 36 instructions and 584 cycles, or 40 and 620, for player 1;
// player 2's choice of pattern takes two instructions and 20 cycles less.
TEST_F(PairKernel, UniformRows) {
  struct Case {
    uint16_t w;
    bool blank;
  };
  for (const Case c : {Case{0xFFFF, false}, Case{0x8000, false}, Case{0x0200, true}, Case{0x7FFF, true}}) {
    for (uint16_t player : {0, 1}) {
      for (bool windowed : {false, true}) {
        SCOPED_TRACE(testing::Message() << "w " << c.w << " player " << player << " windowed " << windowed);
        const Band b{c.w, windowed, player, 0x80, 0x40, 0x20};
        run(b);
        const uint32_t p = pattern_of(player);
        EXPECT_EQ(row(player), runs({{64, 0xA186}}));
        EXPECT_EQ(record(player, 0), (c.blank ? Record{0, 0, kBlank} : Record{p, p, p}));
        EXPECT_EQ(record(player, 1), (Record{kMarkerLong, kMarkerLong, kMarkerLong}));
        EXPECT_EQ(gb_insns(), 1u + (c.blank ? 40 : 36) - (player ? 2 : 0));
        EXPECT_EQ(gb_cycles(), (c.blank ? 620u : 584u) - (player ? 20 : 0));
        EXPECT_EQ(g_cpu.A[7], kSp);
        EXPECT_EQ(gb_differential(kKernel, [&] { load(b); }), "");
      }
    }
  }
}

// Plain mode: the row from both ends, the records in the order inside, front
// edge, back edge, pattern; charges where the description states them.
TEST_F(PairKernel, PlainRows) {
  const uint32_t P = pattern_of(0);
  const Record inside{0, kBlank, kBlank}, pattern{P, P, P};
  // Edge records for an edge 3 pixels into a cell: the band's right edge at
  // the front, its left edge at the back.
  const Record front3{0x000AAAAA, 0x555AAAAA, 0x555AAAAA}, back3{0xAAAAA000, 0xAAAAA555, 0xAAAAA555};
  const Record front1{0x0AAAAAAA, 0x5AAAAAAA, 0x5AAAAAAA}, back1{0xAAAAAAA0, 0xAAAAAAA5, 0xAAAAAAA5};
  struct Case {
    uint16_t w;
    std::array<uint16_t, 64> words;
    std::vector<Record> records;
    uint64_t insns;    // 0: not stated
    uint32_t cycles;
  };
  const Case cases[] = {
      {0x0008, runs({{1, 0xA186}, {62, 0xA187}, {1, 0xA186}}), {inside, pattern}, 0, 0},
      {0x0040, runs({{8, 0xA186}, {48, 0xA187}, {8, 0xA186}}), {inside, pattern}, 144, 1274},
      {0x0043, runs({{8, 0xA186}, {1, 0xA187}, {46, 0xA189}, {1, 0xA188}, {8, 0xA186}}),
       {inside, front3, back3, pattern}, 157, 1488},
      {0x0003, runs({{1, 0xA186}, {62, 0xA188}, {1, 0xA187}}), {front3, back3, pattern}, 0, 0},
      {0x00F9, runs({{31, 0xA186}, {1, 0xA187}, {1, 0xA188}, {31, 0xA186}}), {inside, front1, back1}, 0, 0},
      {0x00F8, runs({{31, 0xA186}, {2, 0xA187}, {31, 0xA186}}), {inside, pattern}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "w " << c.w);
    const Band b{c.w};
    run(b);
    EXPECT_EQ(row(0), c.words);
    for (uint32_t k = 0; k < c.records.size(); k++) EXPECT_EQ(record(0, k), c.records[k]) << "record " << k;
    EXPECT_EQ(record(0, uint32_t(c.records.size())), (Record{kMarkerLong, kMarkerLong, kMarkerLong}));
    if (c.insns) {
      EXPECT_EQ(gb_insns(), 1 + c.insns);
      EXPECT_EQ(gb_cycles(), c.cycles);
    }
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(gb_differential(kKernel, [&] { load(b); }), "");
  }
}

// Windowed, player 1, W = $13 with the window shut: cells 0-28 (P, P, P), the
// left edge cell 29, the inside 30-33, the right edge cell 34, cells 35-63
// (P, P, P) again as a fifth record; then the halves exchanged. With T below
// 0, 1,838 instructions and 18,540 cycles: 64 blank window longs, two inside
// pairs, the table edges, 29 outside pairs, the merge, 59 repeated and 4 new
// cells, the exchange; E below 4 runs the four further window tests too.
TEST_F(PairKernel, WindowedWorkedRow) {
  const uint32_t P = 0xAAAAAAAA;
  const uint32_t left_mask = 0xFFFFF000, right_mask = 0x000FFFFF;  // third longs of $00C148, $00C12C
  const uint32_t left_fill = 0xAAAAA555, right_fill = 0x555AAAAA;  // third longs of $00C084, $00C04C
  const Record left{left_mask & P, (left_mask & P) | (~left_mask & kBlank), left_fill};
  const Record right{right_mask & P, (right_mask & P) | (~right_mask & kBlank), right_fill};
  struct Case {
    uint16_t extent;
    uint64_t insns;
    uint32_t cycles;
  };
  for (const Case c : {Case{0x7FFF, 1838, 18540}, Case{0, 1846, 18608}, Case{3, 1846, 18608}}) {
    const uint16_t extent = c.extent;
    SCOPED_TRACE(testing::Message() << "extent " << extent);
    const Band b{0x0013, true, 0, 0x80, 0x00, extent};
    run(b);
    EXPECT_EQ(row(0), runs({{2, 0xA188}, {1, 0xA189}, {29, 0xA18A}, {29, 0xA186}, {1, 0xA187}, {2, 0xA188}}));
    const Record records[] = {{P, P, P}, left, {0, kBlank, kBlank}, right, {P, P, P}};
    for (uint32_t k = 0; k < 5; k++) EXPECT_EQ(record(0, k), records[k]) << "record " << k;
    EXPECT_EQ(record(0, 5), (Record{kMarkerLong, kMarkerLong, kMarkerLong}));
    EXPECT_EQ(gb_insns(), 1 + c.insns);
    EXPECT_EQ(gb_cycles(), c.cycles);
    for (uint32_t c = 0; c < 64; c++) {  // the window area before the merge: all 5s
      const Record cell = model_cell(b, c);
      EXPECT_EQ(r32(gram::band_scratch_rows + 4 * c), cell[0]) << "edge area " << c;
      EXPECT_EQ(r32(gram::band_scratch_rows + 0x100 + 4 * c), cell[1]) << "window area " << c;
      EXPECT_EQ(r32(gram::band_scratch_rows + 0x200 + 4 * c), cell[2]) << "fill area " << c;
    }
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(gb_differential(kKernel, [&] { load(b); }), "");
  }
}

// The two CLR.L on memory read their long before they write 0: record 0's
// first long in plain mode, the window's first cell when T falls on a cell
// boundary (T $E0: long $1C of the window area, read again by the merge).
TEST_F(PairKernel, ClearsReadTheirLongFirst) {
  struct Case {
    Band b;
    uint32_t address;
    uint32_t before;
  };
  const Case cases[] = {
      {{0x0008}, gram::player1_record + gram::band_pattern_records, kMarkerLong},
      {{0x0013, true, 0, 0x80, 0x00, 0x0020}, gram::band_scratch_rows + 0x100 + 4 * 0x1C, 0xE7E7E7E7u},
  };
  for (const Case& c : cases) {
    for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
      gb_reset();
      load(c.b);
      gb_trace_start();
      gb_trace_window(c.address, c.address + 3);
      ASSERT_EQ(gb_call(kKernel, mode), 0);
      std::vector<GbTraceEntry> seen = gb_trace();
      gb_trace_stop();
      ASSERT_GE(seen.size(), 2u) << "mode " << mode;
      EXPECT_FALSE(seen[0].write) << "mode " << mode;
      EXPECT_EQ(seen[0].address, c.address);
      EXPECT_EQ(seen[0].size, 4);
      EXPECT_EQ(seen[0].value, c.before);
      EXPECT_TRUE(seen[1].write) << "mode " << mode;
      EXPECT_EQ(seen[1].value, 0u);
    }
  }
}

// Neighbouring cells that differ only in their third long still get two
// records: the right edge's mask made all outside ($FFFFFFFF at $00C134) and
// its fill long marked leave cell 34 as (P, P, fill) beside (P, P, P).
TEST_F(PairKernel, ThirdLongAloneMakesANewRecord) {
  const uint32_t P = 0xAAAAAAAA, fill = 0x12345678;
  gb_rom32(0x00C12C + 8, 0xFFFFFFFF);
  gb_rom32(0x00C030 + 0x1C + 8, fill);
  const Band b{0x0013, true, 0, 0x80, 0x00, 0x0000};
  run(b);
  EXPECT_EQ(row(0), runs({{2, 0xA188}, {1, 0xA189}, {29, 0xA18A}, {29, 0xA186}, {1, 0xA187}, {2, 0xA188}}));
  EXPECT_EQ(record(0, 3), (Record{P, P, fill}));
  EXPECT_EQ(record(0, 4), (Record{P, P, P}));
  EXPECT_EQ(gb_differential(kKernel, [&] { load(b); }), "");
}

// ---------------------------------------------------------------- the model

// Every W of 1-$FF in plain mode and in windowed mode under a set of windows
// (shut, open with edges on and off cell boundaries, at both ends of the
// range, around and across the band), for both players; the range of plain
// mode's charges.
TEST_F(PairKernel, EveryWidthAgainstThePixelModel) {
  struct Win {
    uint16_t x, centre, extent;
  };
  // T = $100 + centre - (x - $80) - E.
  const Win windows[] = {
      {0x80, 0x00, 0x0020},   // T $E0, B $120: around the band's centre
      {0x80, 0x13, 0x0009},   // T $10A, B $11C: edges inside cells
      {0x80, 0xFF04, 0x0004}, // T 0, B 8: the narrowest at the left end
      {0x80, 0xFC, 0x0004},   // T $1F8, B $200: shut at the right end
      {0x80, 0xF7, 0x0004},   // T $1F3, B $1FB
      {0x100, 0x7F, 0x0080},  // x ignored but for T: T $7F, B $17F
      {0x80, 0x00, 0x00FF},   // T 1, B $1FF: the widest open window
      {0x80, 0x00, 0x0100},   // B $200: shut
      {0x80, 0x00, 0x0101},   // T below 0: shut
      {0x90, 0x40, 0x0002},   // E below 4: shut
      {0x80, 0x40, 0x0000},
  };
  Range plain_insns, plain_cycles;
  for (uint16_t player : {0, 1}) {
    for (uint16_t w = 1; w <= 0xFF; w++) {
      const Band plain{w, false, player};
      run(plain);
      plain_insns.add(gb_insns() - 1);
      plain_cycles.add(gb_cycles());
      const uint32_t records = expect_model(plain);
      const uint32_t n = w >> 3;
      EXPECT_EQ(records, (n ? 1u : 0u) + ((w & 7) ? 2u : 0u) + (n == 31 && (w & 7) ? 0u : 1u)) << "w " << w;
      for (const Win& v : windows) {
        const Band b{w, true, player, v.x, v.centre, v.extent};
        SCOPED_TRACE(testing::Message() << "player " << player << " w " << w << " window " << v.centre << "/"
                                        << v.extent);
        run(b);
        expect_model(b);
        expect_one_record_per_run(b);
        EXPECT_EQ(g_cpu.A[7], kSp);
        if (HasFailure()) return;
      }
    }
  }
  // Plain mode over W = 1 to $FF: 135 to 179 instructions, 1,226 to 1,576
  // cycles (the least for player 2, whose pattern takes two instructions less).
  EXPECT_EQ(plain_insns.lo, 135u);
  EXPECT_EQ(plain_insns.hi, 179u);
  EXPECT_EQ(plain_cycles.lo, 1226u);
  EXPECT_EQ(plain_cycles.hi, 1576u);
}

// ---------------------------------------------------------------- wide bands

// W from $100 to $1FF: drawn as $FF, at $FF's charges, with no byte written
// outside band_scratch_rows, the player record and the call's own stack frame
// (return address, A4, the row address and P).
TEST_F(PairKernel, WideBandsStayInTheirAreas) {
  for (uint16_t player : {0, 1}) {
    for (bool windowed : {false, true}) {
      Band widest{0xFF, windowed, player, 0x80, 0x10, 0x30};
      run(widest);
      const uint32_t cycles_ff = gb_cycles();
      const uint64_t insns_ff = gb_insns();
      const std::array<uint16_t, 64> words_ff = row(player);
      for (uint16_t w = 0x100; w <= 0x1FF; w++) {
        SCOPED_TRACE(testing::Message() << "player " << player << " windowed " << windowed << " w " << w);
        Band b = widest;
        b.w = w;
        gb_reset();
        load(b);
        const GbState before = gb_capture();
        ASSERT_EQ(gb_call(kKernel, GB_TRANSLATED), 0);
        const GbState after = gb_capture();
        std::string outside;
        for (uint32_t a = 0; a < 0x10000; a++) {
          const uint32_t address = 0xFF0000 + a;
          const bool scratch = address >= gram::band_scratch_rows && address < gram::band_scratch_rows + 0x300;
          const bool rec = address >= record_of(player) && address < record_of(player) + gram::player_record_size;
          const bool frame = address >= kSp - 16 && address < kSp;
          if (!scratch && !rec && !frame && before.ram[a] != after.ram[a]) outside += std::to_string(address) + " ";
        }
        EXPECT_EQ(outside, "");
        EXPECT_EQ(row(player), words_ff);
        expect_model(b);
        EXPECT_EQ(gb_cycles(), cycles_ff);
        EXPECT_EQ(gb_insns(), insns_ff);
        EXPECT_EQ(g_cpu.A[7], kSp);
        if (HasFailure()) return;
      }
    }
  }
}

// ---------------------------------------------------------------- against the listing

// Windows whose B wraps below T (E of $7F01 and more with T and B both in
// 0-$1FF) send the listing's inside loop over all of work RAM, the stack
// included; they stay out of the seeded runs, as do W of $100-$1FF.
bool runaway_window(const Band& b) {
  const Window win = window_of(b);
  return win.open && win.b < win.t;
}

TEST_F(PairKernel, SeededRunsAgreeWithTheListing) {
  for (uint32_t seed = 1; seed <= 4000; seed++) {
    std::mt19937 rng(seed);
    Band b;
    do {
      b.windowed = rng() % 4 != 0;
      b.player = uint16_t(rng() % 6 == 0 ? rng() : rng() % 2);
      b.w = uint16_t(rng() % 5 == 0 ? rng() : rng() % 0x108);
      b.x = uint16_t(rng() % 6 == 0 ? rng() : rng() % 0x200);
      b.centre = uint16_t(rng() % 6 == 0 ? rng() : int(rng() % 0x300) - 0x100);
      b.extent = uint16_t(rng() % 6 == 0 ? rng() % 0x8000 : rng() % 0x120);
    } while ((b.w >= 0x100 && b.w <= 0x1FF) || runaway_window(b));
    const uint32_t regs = uint32_t(rng());
    const bool refuse = rng() % 4 == 0;
    const std::string d = gb_differential(kKernel, [&] {
      load(b, regs);
      if (refuse) gb_refuse_spans();
    });
    ASSERT_EQ(d, "") << "seed " << seed << " w " << b.w << " windowed " << b.windowed << " extent " << b.extent;
  }
  gb_allow_spans();
}

}  // namespace
