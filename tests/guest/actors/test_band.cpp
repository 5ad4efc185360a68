// The kind-$8A band actor and its band row generator. The band: the
// horizontal clip in its order, the height h = q - 4(q >> 5), the three
// vertical clips, each band line's vertical word (row base - (L + first
// screen line)) and horizontal word (X + 128), actor_drawn, the row, then
// the post pairs from y - 1 upward with the last pair at T + s, at the
// unclipped x - w and x + w; the early exits and what they leave. The row:
// full cells, the partial cell and its tables, blanks, the mirrored half,
// the full row of wide bands (also for widths 256-511, which would overrun
// the row), the pattern longs of both players, and the charges. Each case
// also against the reference listing on the interpreter, cycles compared.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "actors3_fixture.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

using namespace actors3_fixture;

uint16_t row_base(uint16_t player) { return player ? 0x64 : 0x58; }

// ---------------------------------------------------------------- band lines and posts

struct Drawn {
  Band b;
  int16_t first, last;      // band lines written, first <= last
  uint16_t horizontal;      // X + 128
  int16_t w;                // unclipped half width
  int16_t pair, pairs;      // lines of the post pairs: pair, pair - s, ... (pairs of them)
  int16_t last_pair;        // T + s
  int16_t top, span;        // band_actor_state +6 (T) and +8 (3h - 1)
};

const Drawn kDrawn[] = {
    // Player 2, unclipped: w 64, h 16, B 48, T 32.
    {{10, 80, 0x0400, 90, 1, 4}, 33, 48, 0x008A, 64, 79, 11, 36, 32, 47},
    // Player 2, top above line 0: lines B = 6 down to 0, B not held to the clip line 5.
    {{-20, 30, 0x0300, 5, 1, 4}, 0, 6, 0x006C, 48, 29, 8, -2, -6, 35},
    // Player 2, bottom 84 at the clip line 80: lines 79 up to T + 1 = 77.
    {{0, 100, 0x0200, 80, 1, 5}, 77, 79, 0x0080, 32, 99, 4, 81, 76, 23},
    // Player 1, right edge 164: W 46, X 82.
    {{100, 60, 0x0400, 90, 0, 4}, 13, 28, 0x00D2, 64, 59, 11, 16, 12, 47},
    // Player 1, left edge -164: W 46, X -82.
    {{-100, 60, 0x0400, 90, 0, 4}, 13, 28, 0x002E, 64, 59, 11, 16, 12, 47},
    // Player 1, both edges beyond: the right-clip computation, W 192, X -64.
    {{0, 170, 0x1000, 90, 0, 16}, 3, 58, 0x0040, 256, 169, 10, 18, 2, 167},
    // Player 1, R = 128 exactly: the right-clip computation, W 64, X 64.
    {{64, 60, 0x0400, 90, 0, 4}, 13, 28, 0x00C0, 64, 59, 11, 16, 12, 47},
};

void check_drawn(const Drawn& k, const M68kCpu& entry) {
  const uint16_t player = k.b.player;
  const uint32_t buffer = line_buffer_of(player);
  for (int l = 0; l < int(kViewLines); l++) {
    const bool band = l >= k.first && l <= k.last;
    const uint16_t vertical = uint16_t(row_base(player) - (l + first_screen_line_of(player)));
    EXPECT_EQ(r16(kScanlines + 8 * l), band ? vertical : uint16_t(kScanMarker + l)) << l;
    EXPECT_EQ(r16(buffer + 4 * l), band ? k.horizontal : uint16_t(kBufferMarker + l)) << l;
  }
  EXPECT_EQ(glue_peek8(gram::actor_drawn), 0xFF);
  EXPECT_EQ(r16(gram::view_tile_select), 0xFFFF);
  EXPECT_EQ(r16(gram::band_actor_state), k.b.frame);
  EXPECT_EQ(int16_t(r16(gram::band_actor_state + 2)), k.w);
  EXPECT_EQ(int16_t(r16(gram::band_actor_state + 4)), k.b.x);
  EXPECT_EQ(int16_t(r16(gram::band_actor_state + 6)), k.top);
  EXPECT_EQ(int16_t(r16(gram::band_actor_state + 8)), k.span);
  EXPECT_EQ(r16(record_of(player) + gram::band_row), 0xA186);  // the row was built
  // The posts: pairs left then right at the unclipped edges.
  const std::vector<Call> got = calls();
  ASSERT_EQ(got.size(), size_t(2 * k.pairs + 2));
  for (size_t i = 0; i < got.size(); i++) {
    const int16_t line = i / 2 < size_t(k.pairs) ? int16_t(k.pair - int(i / 2) * k.b.post_step) : k.last_pair;
    EXPECT_EQ(int16_t(got[i].d[2]), line) << i;
    EXPECT_EQ(int16_t(got[i].d[1]), int16_t(i % 2 ? k.b.x + k.w : k.b.x - k.w)) << i;
    EXPECT_EQ(got[i].a[1], kPostPart) << i;
    EXPECT_EQ(uint16_t(got[i].d[7]), k.b.frame) << i;
    EXPECT_EQ(got[i].select, 0xFFFF) << i;
  }
  for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << "D" << r;
  for (int r = 0; r < 3; r++) EXPECT_EQ(g_cpu.A[r], entry.A[r]) << "A" << r;
  EXPECT_EQ(g_cpu.A[3], gram::ram_base);
  EXPECT_EQ(g_cpu.A[4], buffer + 4 * uint32_t(k.first - 1));  // left one group above the band
  EXPECT_EQ(g_cpu.A[7], kSp);
}

TEST(BandActor, LinesAndPostsOfTheBand) {
  setup_bench();
  for (const Drawn& k : kDrawn) {
    SCOPED_TRACE(testing::Message() << "x " << k.b.x << " y " << k.b.y << " scale " << k.b.scale);
    gb_reset();
    load_band(k.b);
    const M68kCpu entry = g_cpu;
    ASSERT_EQ(gb_call(0x00B9FA, GB_TRANSLATED), 0);
    check_drawn(k, entry);
    EXPECT_EQ(gb_differential(0x00B9FA, [&] { load_band(k.b); }), "");
    EXPECT_EQ(gb_differential(0x00B9FA, [&] { load_band(k.b); gb_refuse_spans(); }), "");
  }
}

// h = q - 4(q >> 5), q = w >> 2: the band falls by 4 lines at every multiple of 32.
TEST(BandActor, HeightFromTheQuarterWidth) {
  setup_bench();
  struct Case {
    uint16_t q;
    int h;
    int16_t y;
  };
  const Case cases[] = {{1, 1, 60}, {31, 31, 99}, {32, 28, 99}, {33, 29, 99}, {63, 59, 180}, {64, 56, 180}};
  for (const auto& [q, h, y] : cases) {
    const Band b{0, y, uint16_t(q << 6), 100, 1, 16};
    gb_reset();
    load_band(b);
    ASSERT_EQ(gb_call(0x00B9FA, GB_TRANSLATED), 0);
    int lines = 0;
    for (uint32_t l = 0; l < kViewLines; l++) lines += r16(kScanlines + 8 * l) != uint16_t(kScanMarker + l);
    EXPECT_EQ(lines, h) << q;
    EXPECT_EQ(int16_t(r16(gram::band_actor_state + 8)), 3 * h - 1) << q;
    EXPECT_EQ(gb_differential(0x00B9FA, [&] { load_band(b); }), "") << q;
  }
}

struct Early {
  Band b;
  uint16_t top, span;  // band_actor_state +6, +8 afterwards (0x4321 / 0x8765: an earlier call's)
};

const Early kEarly[] = {
    {{-160, 60, 0x0200}, 0x4321, 0x8765},        // R = -128: W 0 from the left-clip computation
    {{160, 60, 0x0200}, 0x4321, 0x8765},         // L = 128: W 0 from the right-clip computation
    {{-161, 60, 0x0200}, 0x4321, 0x8765},        // R < -128
    {{161, 60, 0x0200}, 0x4321, 0x8765},         // L > 128
    {{0, 60, 0x000F}, 0x4321, 0x8765},           // w 0
    {{0, 40, 0x0030}, 40, 0xFFFF},               // w 3: h 0, no line
    {{0, 95, 0x0010, 90}, 95, 0xFFFF},           // w 1 at the clip line
    {{0, 150, 0x0400, 90, 1}, 102, 47},          // T = 102 at or below the clip line
    {{0, 20, 0x0400}, 0x4321, 0x8765},           // B < 0
};

TEST(BandActor, EarlyExitsDrawNothing) {
  setup_bench();
  for (const Early& k : kEarly) {
    SCOPED_TRACE(testing::Message() << "x " << k.b.x << " y " << k.b.y << " scale " << k.b.scale);
    Band b = k.b;
    b.drawn = 0x5A;
    gb_reset();
    load_band(b);
    const M68kCpu entry = g_cpu;
    ASSERT_EQ(gb_call(0x00B9FA, GB_TRANSLATED), 0);
    for (uint32_t l = 0; l < kViewLines; l++) {
      EXPECT_EQ(r16(kScanlines + 8 * l), uint16_t(kScanMarker + l)) << l;
      EXPECT_EQ(r16(line_buffer_of(b.player) + 4 * l), uint16_t(kBufferMarker + l)) << l;
    }
    EXPECT_EQ(glue_peek8(gram::actor_drawn), 0x5A);
    EXPECT_EQ(r16(gram::view_tile_select), 0xFFFE);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(r16(record_of(b.player) + gram::band_row), kRowMarker);  // no row
    EXPECT_EQ(r16(gram::band_actor_state), b.frame);
    EXPECT_EQ(r16(gram::band_actor_state + 2), b.scale >> 4);
    EXPECT_EQ(int16_t(r16(gram::band_actor_state + 4)), b.x);
    EXPECT_EQ(r16(gram::band_actor_state + 6), k.top);
    EXPECT_EQ(r16(gram::band_actor_state + 8), k.span);
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << "D" << r;
    EXPECT_EQ(gb_differential(0x00B9FA, [&] { load_band(b); }), "");
  }
}

// ---------------------------------------------------------------- charges

// The row generator's charge for a width, by its stretches.
uint32_t row_cycles(uint16_t width, uint16_t player) {
  const uint32_t head = 24 + 38 + (player ? 0 : 20) + 16 + 10;
  if (width >= 0x100) return head + 40 + 348;  // the full row (also 256-511)
  const uint32_t n = width >> 3, r = width & 7;
  const uint32_t blanks = 32 - n - (r ? 1 : 0);
  return head + 28 + 22 + (n ? 24 + 22 * n + 4 : 0) + 18 + (r ? 70 : 0) + (blanks ? 12 + 18 * blanks : 0) + 16 +
         16 * 38 + 16;
}

TEST(BandActor, ChargesByStretch) {
  setup_bench();
  const uint32_t callee = recorder_cycles();
  // Player 2, unclipped, 16 lines, 11 pairs and the last pair.
  const Band b{10, 80, 0x0400, 90, 1, 4};
  const uint32_t band = 222 + 4 * 18 + 4 + 14 + 106 + 50 + 48 + 66 + 16 + 16 * 46 + 22;
  const uint32_t posts = 126 + 11 * (14 + 22 + 522 + 2 * callee) + 14 + 22 + 298 + 2 * callee;
  EXPECT_EQ(run_translated(0x00B9FA, [&] { load_band(b); }), band + row_cycles(64, 1) + posts + 116);
  // Player 2, bottom clipped (3 lines), 4 pairs and the last.
  const Band c{0, 100, 0x0200, 80, 1, 5};
  const uint32_t band_c = 222 + 4 * 18 + 4 + 14 + 106 + 50 + 76 + 66 + 16 + 3 * 46 + 22;
  const uint32_t posts_c = 126 + 4 * (14 + 22 + 522 + 2 * callee) + 14 + 22 + 298 + 2 * callee;
  EXPECT_EQ(run_translated(0x00B9FA, [&] { load_band(c); }), band_c + row_cycles(32, 1) + posts_c + 116);
  // Top above line 0 (7 lines), right clip and left clip paths.
  const Band d{-20, 30, 0x0300, 5, 1, 4};
  EXPECT_EQ(run_translated(0x00B9FA, [&] { load_band(d); }),
            222 + 4 * 18 + 4 + 14 + 106 + 50 + 22 + 66 + 16 + 7 * 46 + 22 + row_cycles(48, 1) + 126 +
                8 * (14 + 22 + 522 + 2 * callee) + 14 + 22 + 298 + 2 * callee + 116);
  const Band e{100, 60, 0x0400};
  const Band f{-100, 60, 0x0400};
  const uint32_t rest = 106 + 50 + 48 + 66 + 16 + 16 * 46 + 22 + row_cycles(46, 0) + 126 +
                        11 * (14 + 22 + 522 + 2 * callee) + 14 + 22 + 298 + 2 * callee + 116;
  EXPECT_EQ(run_translated(0x00B9FA, [&] { load_band(e); }), 222 + 3 * 18 + 42 + 14 + rest);
  EXPECT_EQ(run_translated(0x00B9FA, [&] { load_band(f); }), 222 + 4 * 18 + 38 + 14 + rest);
  // Exits: at the first clip test, at the clip line.
  EXPECT_EQ(run_translated(0x00B9FA, [&] { load_band({-161, 60, 0x0200}); }), 222 + 18 + 116);
  EXPECT_EQ(run_translated(0x00B9FA, [&] { load_band({0, 150, 0x0400, 90, 1}); }),
            222 + 4 * 18 + 4 + 14 + 106 + 50 + 26 + 116);
}

// ---------------------------------------------------------------- endless posts

uint32_t s_calls = 0;
void counting_dispatcher() {
  GLUE_ENTER();
  s_calls++;
  g_cpu.D[0] = 0x0BAD0000;
  glue_charge(100);
  GLUE_RTS(0);
}

// A post step of 0 repeats the first pair forever: charged, yielding every pass.
TEST(BandActor, PostStepZeroYieldsEveryPass) {
  setup_bench();
  if (!s_game_fiber) glue_init(nullptr, 0);
  bool done = false;
  g_gb_entry = [&] {
    load_band({10, 80, 0x0400, 90, 1, 0});
    gb_override(0x00B584, counting_dispatcher);
    gb_call(0x00B9FA, GB_TRANSLATED);
    done = true;
    for (;;) glue_charge(1000);
  };
  s_calls = 0;
  glue_restart_game_fiber(0);
  uint32_t last = s_calls;
  for (int frame = 0; frame < 3; frame++) {
    machine_run_frame_ex(nullptr, nullptr, nullptr);
    EXPECT_FALSE(done) << frame;
    EXPECT_GT(s_calls, last) << frame;
    last = s_calls;
  }
  for (int pass = 0; pass < 2; pass++) {
    fiber_switch(s_game_fiber);
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP)) << pass;
    EXPECT_EQ(s_calls, last + 2 * (pass + 1)) << pass;  // one pair a pass
  }
  g_gb_entry = nullptr;
  glue_restart_game_fiber(0);
}

// ---------------------------------------------------------------- band row

struct Row {
  uint16_t width, player;
  std::vector<std::pair<int, uint16_t>> runs;  // the 64 words as runs of one word
  uint32_t record0, record1;                   // first longs of pattern records 0 and 1
};

constexpr uint32_t kUntouched = 0xEEEEEEEE;

const Row kRows[] = {
    {8, 0, {{1, 0xA186}, {31, 0x0002}, {31, 0x0802}, {1, 0xA986}}, 0xAAAAAAAA, kUntouched},
    {5, 0, {{1, 0xA186}, {31, 0x0002}, {31, 0x0802}, {1, 0xA986}}, partial_long(0, 5), kUntouched},
    {255, 0, {{31, 0xA186}, {1, 0xA187}, {1, 0xA987}, {31, 0xA986}}, 0xAAAAAAAA, partial_long(0, 7)},
    {248, 0, {{31, 0xA186}, {1, 0x0002}, {1, 0x0802}, {31, 0xA986}}, 0xAAAAAAAA, kUntouched},
    {512, 0, {{64, 0xA186}}, 0xAAAAAAAA, kUntouched},
    {13, 1, {{1, 0xA186}, {1, 0xA187}, {30, 0x0002}, {30, 0x0802}, {1, 0xA987}, {1, 0xA986}}, 0xBBBBBBBB,
     partial_long(1, 5)},
    {1, 1, {{1, 0xA186}, {31, 0x0002}, {31, 0x0802}, {1, 0xA986}}, partial_long(1, 1), kUntouched},
    {0, 0, {{32, 0x0002}, {32, 0x0802}}, kUntouched, kUntouched},
    {0x7FFF, 1, {{64, 0xA186}}, 0xBBBBBBBB, kUntouched},
};

void check_row(const Row& k) {
  const uint32_t base = record_of(k.player) + gram::band_row;
  int word = 0;
  for (const auto& [count, value] : k.runs)
    for (int i = 0; i < count; i++, word++) EXPECT_EQ(r16(base + 2 * word), value) << k.width << " word " << word;
  ASSERT_EQ(word, 64);
  const uint32_t records = record_of(k.player) + gram::band_pattern_records;
  EXPECT_EQ(r32(records), k.record0) << k.width;
  EXPECT_EQ(r32(records + 12), k.record1) << k.width;
  for (uint32_t off = 4; off < 0x80; off += 4)
    if (off != 12) {
      EXPECT_EQ(r32(records + off), kUntouched) << k.width << " +" << off;
    }
}

TEST(BandRow, RowsAndPatternLongs) {
  setup_bench();
  for (const Row& k : kRows) {
    gb_reset();
    load_row(k.width, k.player);
    const M68kCpu entry = g_cpu;
    ASSERT_EQ(gb_call(0x00BBC6, GB_TRANSLATED), 0);
    check_row(k);
    for (int r = 5; r < 8; r++) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << "D" << r;
    for (int r = 3; r < 8; r++) EXPECT_EQ(g_cpu.A[r], entry.A[r]) << "A" << r;
    EXPECT_EQ(g_cpu.D[4], k.player ? 0xBBBBBBBBu : 0xAAAAAAAAu);
    EXPECT_EQ(g_cpu.A[2], k.player ? kPartialP2 : kPartialP1);
  }
}

// Widths 256 to 511 (and negative words) take the full row: the same machine as 512, nothing
// written outside +$300-+$383 (the blank fill would run over all of RAM).
TEST(BandRow, WidthsThatWouldOverrunTakeTheFullRow) {
  setup_bench();
  gb_reset();
  load_row(512, 0);
  gb_call(0x00BBC6, GB_TRANSLATED);
  const GbState full = gb_capture();
  for (uint16_t width : {256, 300, 511, 0x8000, 0xFFFF}) {
    gb_reset();
    load_row(width, 0);
    const GbState before = gb_capture();
    ASSERT_EQ(gb_call(0x00BBC6, GB_TRANSLATED), 0);
    GbState after = gb_capture();
    after.cpu.D[4] = full.cpu.D[4];
    EXPECT_EQ(gb_diff(full, after), "") << width;
    const uint32_t first = gram::player1_record + gram::band_row, last = first + 0x83;
    for (uint32_t a = 0xFF0000; a <= 0xFFFFFF; a++) {
      if ((a >= first && a <= last) || (a >= kSp - 4 && a < kSp)) continue;  // the row and the return slot
      ASSERT_EQ(before.ram[a & 0xFFFF], after.ram[a & 0xFFFF]) << width << std::hex << " at " << a;
    }
    EXPECT_EQ(gb_cycles(), row_cycles(width, 0)) << width;
  }
}

TEST(BandRow, AgainstTheListingAndChargedByStretch) {
  setup_bench();
  std::vector<uint16_t> widths;
  for (uint16_t w = 0; w < 256; w += 7) widths.push_back(w);
  for (uint16_t w : {8, 248, 255, 512, 513, 4095, 0x7FFF}) widths.push_back(w);
  for (uint16_t player : {0, 1}) {
    for (uint16_t w : widths) {
      EXPECT_EQ(gb_differential(0x00BBC6, [&] { load_row(w, player); }), "") << w << " " << player;
      EXPECT_EQ(gb_differential(0x00BBC6, [&] { load_row(w, player); gb_refuse_spans(); }), "") << w;
      EXPECT_EQ(run_translated(0x00BBC6, [&] { load_row(w, player); }), row_cycles(w, player)) << w << " " << player;
    }
  }
}

}  // namespace
