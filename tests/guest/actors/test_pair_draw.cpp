// The kind-$F8 drawing routine and its single draw: every word of the
// per-line tables against a model written here from their description (the
// window, the body's rows stepped at P + 2 and Q + 2 with a partner or one
// row and plane B row $1B0 without, the plane B rule and its cleared delta
// words, stages 2 and 3), the kernel each calls with what it gets, the pass
// words, the registers on return; the tail without a partner; the charges of
// the worked examples; and seeded runs against the listings.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "cart_guest_actors5.h"
#include "guestbench/bands_bench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

using namespace bands_bench;

constexpr uint32_t kLogPtr = 0xFF7000;  // the recorders' call log: next free place, then the records
constexpr uint32_t kLog = 0xFF7004;
constexpr uint32_t kRecordSize = 28;

void setup_bench() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_actors5_path, kTable.data(), uint32_t(kTable.size())));
}

// A scene with both kernels as the listing's recorders, in either mode.
void load_recorded(const Scene& s) {
  load(s);
  gb_ram32(kLogPtr, kLog);
  gb_override(0x00C180, gb_interpreted<0x00C180>);
  gb_override(0x00C660, gb_interpreted<0x00C660>);
}

// One kernel call as the recorders log it.
struct KernelCall {
  uint16_t kernel = 0, d1 = 0, d4 = 0;
  uint32_t a3 = 0, sp = 0, ret = 0;
  uint16_t words[3] = {};  // the three words above the return address: h, top, F
};

std::vector<KernelCall> logged_calls() {
  std::vector<KernelCall> out;
  for (uint32_t a = kLog; a < glue_peek32(kLogPtr); a += kRecordSize) {
    KernelCall c;
    c.kernel = uint16_t(glue_peek16(a));
    c.d1 = uint16_t(glue_peek16(a + 4));
    c.d4 = uint16_t(glue_peek16(a + 8));
    c.a3 = glue_peek32(a + 10);
    c.sp = glue_peek32(a + 14);
    c.ret = glue_peek32(a + 18);
    for (int k = 0; k < 3; k++) c.words[k] = uint16_t(glue_peek16(a + 22 + 2 * k));
    out.push_back(c);
  }
  return out;
}

struct Want {
  std::vector<uint16_t> row, plane_b, buffer, delta;
  bool drawn = false;
  bool kernel = false;
  uint16_t half = 0, centre_word = 0, h = 0, top = 0;
  uint16_t line_after = 0;
  uint8_t flags = 0;
  uint32_t a4 = kBuffer;
};

int16_t w16(int v) { return int16_t(uint16_t(v)); }

// What the description gives for a scene: with bit 1 of the pass flags the
// partner's rows (R1 from line P + 2 down, R1 + 1 from P + 1 to Q + 2, R1 + 2
// below) with the plane B rule on the R1 lines only; without, row R1 and plane
// B row $1B0 - (L + F) on lines at or above the split line, the rule below.
Want model(const Scene& s) {
  Want t;
  t.row.assign(kViewLines, kUnwritten);
  t.plane_b = s.plane_b;
  t.buffer.assign(kViewLines, kUnwritten);
  t.delta.assign(400, kDeltaMarker);
  t.line_after = s.pass_line;
  t.flags = s.flags;
  if (s.b < 0) return t;
  t.flags |= 1;
  const bool partner = s.flags & 2;
  const int F = int16_t(s.first_line), S = int16_t(s.split), CL = int16_t(s.clip), y = s.b;
  const uint16_t E = s.size, G = s.saved_size;
  const int w = (E >> 4) + (E >> 6), h = (E >> 5) + (E >> 6), hP = (G >> 5) + (G >> 6);
  int P = int16_t(s.pass_line);
  const int Q = w16(P - hP);
  if (partner && P > int16_t(s.saved_clip)) P = int16_t(s.saved_clip);
  if (partner) t.line_after = uint16_t(P);
  const WindowCut cut = window_cut(s.x, uint16_t(w));
  t.half = cut.half;
  t.centre_word = uint16_t(cut.centre + 128);
  auto line = [&](int v, int row) {
    t.row[v] = uint16_t(row - (v + F));
    t.drawn = true;
  };
  auto plane_b_rule = [&](int v) {
    const int s1 = v + F - 1;
    const int moved = w16(t.plane_b[v] + s1);
    if (moved < 0x120) {
      t.plane_b[v] = uint16_t((uint16_t(moved - 0x90) >> 1) + 0x168 - s1);
      t.delta[s1] = 0;
    }
  };
  // The body.
  const int R1 = uint16_t(12 * s.player + 0x58);
  const int top = w16(y - h);
  t.h = uint16_t(h), t.top = uint16_t(top);
  int low = 1, high = 0;
  if (top < 0) {
    low = 0, high = y;
  } else if (top < CL) {
    low = top + 1, high = std::min(y, CL - 1);
  }
  for (int v = high; v >= low; v--) {
    int step = 0;
    if (partner && v - 1 <= P) step = v - 1 > Q ? 1 : 2;
    line(v, R1 + step);
    t.buffer[v] = t.centre_word;
    if (partner ? step == 0 : v > S) {
      plane_b_rule(v);
    } else if (!partner) {
      t.plane_b[v] = uint16_t(0x1B0 - (v + F));
    }
  }
  t.kernel = high >= low;
  if (t.kernel) t.a4 = kBuffer + 4 * (low - 1);
  if (top < 0) return t;
  // Stage 2: (h >> 1) + (h >> 2) + 1 lines above the body, row 113 + player.
  const int h2 = (h >> 1) + (h >> 2) + 1, top2 = top - h2;
  int start = top, count = h2;
  if (top2 < 0) {
    count = top + 1;
  } else if (top2 >= CL) {
    return t;
  } else if (top >= CL) {
    start = CL - 1, count = CL - 1 - top2;
  }
  for (int k = 0; k < count; k++) line(start - k, 0x71 + s.player);
  const int above = start - std::max(count, 0);
  // Stage 3: row 115 down to max(P - h3, 0) or max(S - 3, 0).
  const int h3 = (hP >> 1) + (hP >> 2) + 1;
  const int lowest = std::max<int>(partner ? w16(P - h3) : w16(S - 3), 0);
  for (int v = above; v >= lowest; v--) line(v, 0x73);
  return t;
}

std::string differences(const Want& want, const Scene& s) {
  std::string out;
  auto word = [&](const char* what, size_t k, uint16_t a, uint16_t b) {
    if (a != b) out += std::string(what) + "[" + std::to_string(k) + "] " + std::to_string(a) + " vs " + std::to_string(b) + "\n";
  };
  for (uint32_t v = 0; v < kViewLines; v++) {
    word("row", v, want.row[v], scan_row(v));
    word("plane_b", v, want.plane_b[v], plane_b(v));
    word("buffer", v, want.buffer[v], buffer_word(v));
  }
  for (uint32_t k = 0; k < 400; k++) word("delta", k, want.delta[k], gb_peek_ram16(gram::line_delta_words + 2 * k));
  if (want.drawn != (glue_peek8(gram::actor_drawn) == 0xFF)) out += "actor_drawn\n";
  word("pair_actor_line", 0, want.line_after, gb_peek_ram16(gram::pair_actor_line));
  word("pair_actor_flags", 0, want.flags, uint16_t(glue_peek8(gram::pair_actor_flags)));
  // The kernel: once after a body, with the half width, X + 128 and the three
  // words above its return address; the partner's two-buffer kernel, else the first.
  const std::vector<KernelCall> calls = logged_calls();
  if (calls.size() != (want.kernel ? 1u : 0u)) return out + "kernel calls " + std::to_string(calls.size()) + "\n";
  if (!want.kernel || s.b < 0) return out;
  const KernelCall& c = calls[0];
  const bool partner = s.flags & 2;
  word("kernel", 0, partner ? 0xC660 : 0xC180, c.kernel);
  word("kernel D4", 0, want.half, c.d4);
  word("kernel D1", 0, want.centre_word, c.d1);
  word("kernel A3 high", 0, uint16_t(gram::ram_base >> 16), uint16_t(c.a3 >> 16));
  word("kernel A3 low", 0, uint16_t(gram::ram_base), uint16_t(c.a3));
  // The return address on the caller's 44 bytes of registers and three words.
  word("return", 0, partner ? 0xC5AA : 0xCCD8, uint16_t(c.ret));
  word("kernel A7", 0, uint16_t(kSp - 4 - 44 - 6 - 4), uint16_t(c.sp));
  word("h", 0, want.h, c.words[0]);
  word("top", 0, want.top, c.words[1]);
  word("F", 0, s.first_line, c.words[2]);
  return out;
}

Scene scene(int16_t x, int16_t y, uint16_t size, uint16_t clip, uint16_t split) {
  Scene s;
  s.x = x, s.b = y, s.size = size, s.clip = clip, s.split = split;
  s.saved_size = 0x0200, s.saved_clip = 200, s.pass_line = 80;
  for (uint32_t v = 0; v < kViewLines; v++) s.plane_b[v] = uint16_t(v * 7 % 300);
  return s;
}
Scene partner(Scene s, uint16_t line, uint16_t scale, uint16_t limit) {
  s.flags = 0x02, s.pass_line = line, s.saved_size = scale, s.saved_clip = limit;
  return s;
}

struct Case {
  const char* what;
  Scene s;
};

std::vector<Case> cases() {
  // Size $500: w 100, h 60. Partner scale $200: hP 24.
  std::vector<Case> c = {
      {"partner: R1, R1 + 1, R1 + 2", partner(scene(0, 100, 0x500, 200, 10), 80, 0x200, 200)},
      {"Q past the limit: R1 + 2 from P + 1", partner(scene(0, 100, 0x500, 200, 10), 120, 0x200, 70)},
      {"partner line limited: R1 + 1 from P + 1 to Q + 2", partner(scene(0, 100, 0x500, 200, 10), 90, 0x200, 75)},
      {"partner scale below 32: no R1 + 1", partner(scene(0, 100, 0x500, 200, 10), 80, 0x1F, 200)},
      {"partner above the body: all R1", partner(scene(0, 100, 0x500, 200, 10), 20, 0x200, 200)},
      {"body at or above P + 1: R1 + 1 and R1 + 2 only", partner(scene(0, 100, 0x500, 200, 10), 99, 0x200, 200)},
      {"body above Q + 1: R1 + 2 only", partner(scene(0, 100, 0x500, 200, 10), 150, 0x200, 200)},
      {"body between: R1 + 1 only", partner(scene(0, 60, 0x500, 200, 10), 120, 0x1000, 200)},
      {"partner, top above line 0", partner(scene(0, 30, 0x500, 200, 10), 20, 0x200, 200)},
      {"partner, top at the clip line", partner(scene(0, 150, 0x500, 90, 10), 80, 0x200, 200)},
      {"partner, top at the clip line, stage 2 from top", partner(scene(0, 70, 0x500, 5, 10), 80, 0x200, 200)},
      {"partner, bottom clipped", partner(scene(0, 150, 0x500, 120, 10), 100, 0x200, 200)},
      {"partner, stage 3 to line 0", partner(scene(0, 200, 0x300, 230, 10), 20, 0x400, 230)},
      {"partner, right cut", partner(scene(100, 100, 0x500, 200, 10), 80, 0x200, 200)},
      {"partner, left cut", partner(scene(-100, 100, 0x500, 200, 10), 80, 0x200, 200)},
      {"partner, outside", partner(scene(300, 100, 0x500, 200, 10), 80, 0x200, 200)},
      {"partner, half width of $100-$1FF", partner(scene(0, 120, 0x1400, 230, 10), 80, 0x200, 200)},
      {"partner, negative line", partner(scene(0, -1, 0x500, 200, 10), 80, 0x200, 200)},
      {"single: split above the body", scene(0, 100, 0x500, 200, 10)},
      {"single: split at y, $1B0 everywhere", scene(0, 100, 0x500, 200, 100)},
      {"single: split within the body", scene(0, 100, 0x500, 200, 70)},
      {"single: split below the body", scene(0, 100, 0x500, 200, 230)},
      {"single: split below 3, stage 3 to line 0", scene(0, 100, 0x500, 200, 2)},
      {"single: split negative", scene(0, 100, 0x500, 200, uint16_t(-30))},
      {"single: top above line 0", scene(0, 30, 0x500, 200, 10)},
      {"single: top at the clip line", scene(0, 150, 0x500, 90, 10)},
      {"single: bottom clipped", scene(0, 150, 0x500, 120, 60)},
      {"single: right cut", scene(100, 100, 0x500, 200, 80)},
      {"single: left cut", scene(-100, 100, 0x500, 200, 80)},
      {"single: outside", scene(-300, 100, 0x500, 200, 80)},
      {"single: negative line", scene(0, -1, 0x500, 200, 10)},
  };
  Case p2 = {"partner, player 2", partner(scene(20, 60, 0x600, 90, 30), 50, 0x300, 80)};
  p2.s.player = 1, p2.s.first_line = 111;
  c.push_back(p2);
  Case s2 = {"single, player 2", scene(20, 60, 0x600, 90, 30)};
  s2.s.player = 1, s2.s.first_line = 111;
  c.push_back(s2);
  // Plane B words that wrap below $90 and stay at or above $120.
  Case wrap = {"partner, plane B rows low and high", partner(scene(0, 120, 0x600, 200, 60), 40, 0x200, 200)};
  for (uint32_t v = 0; v < kViewLines; v++) wrap.s.plane_b[v] = uint16_t(v % 3 == 0 ? 10 : v % 3 == 1 ? 300 : 0xFFF0);
  c.push_back(wrap);
  Case wrap1 = wrap;
  wrap1.what = "single, plane B rows low and high";
  wrap1.s.flags = 0;
  c.push_back(wrap1);
  return c;
}

TEST(PairDraw, TablesKernelAndPassWordsAsDescribedTranslatedAndListed) {
  setup_bench();
  for (const Case& c : cases()) {
    const Want want = model(c.s);
    for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
      gb_reset();
      gb_seed_registers(0x4D, kSp, 0x2700);
      load_recorded(c.s);
      const M68kCpu entry = g_cpu;
      ASSERT_EQ(gb_call(0x00C404, mode), 0);
      SCOPED_TRACE(testing::Message() << c.what << (mode == GB_TRANSLATED ? " translated" : " listing"));
      EXPECT_EQ(differences(want, c.s), "");
      // D0-D7/A0-A2 restored, A4 on the line buffer entry above the body.
      for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << "D" << r;
      for (int r : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(g_cpu.A[r], entry.A[r]) << "A" << r;
      if (c.s.b >= 0) {
        EXPECT_EQ(g_cpu.A[4], want.a4);
      }
    }
  }
}

// The edge cases' words, each named: the partner's three rows at their
// boundary lines, plane B word $87 (row + s) becoming $8163 - s, no R1 + 1
// line for a partner scale below 32, a body whose top is at the clip line
// giving stage 2 only, split line at y giving $1B0 - (L + F) on every body
// line with no delta word cleared, and a split line below 3 taking stage 3 to
// line 0.
TEST(PairDraw, EdgeCaseWords) {
  setup_bench();
  auto run = [](const Scene& s) {
    gb_reset();
    load_recorded(s);
    ASSERT_EQ(gb_call(0x00C404, GB_TRANSLATED), 0);
  };
  const int F = 8;
  auto shown = [&](int v) { return uint16_t(scan_row(v) + v + F); };
  {
    // y 100, h 60 (top 40); P 80, hP 24 (Q 56): R1 from 100 to 82, R1 + 1 from 81 to 58, R1 + 2 from 57 to 41.
    run(partner(scene(0, 100, 0x500, 200, 10), 80, 0x200, 200));
    for (int v : {100, 82}) EXPECT_EQ(shown(v), 0x58) << v;
    for (int v : {81, 58}) EXPECT_EQ(shown(v), 0x59) << v;
    for (int v : {57, 41}) EXPECT_EQ(shown(v), 0x5A) << v;
    EXPECT_EQ(shown(40), 0x71);
    EXPECT_EQ(logged_calls().size(), 1u);
  }
  for (uint8_t flags : {0x02, 0x00}) {
    // Line 90 (s = 97) with plane B word $87 - 97 on an R1 line (or a line below the split line).
    Scene s = partner(scene(0, 100, 0x500, 200, 10), 20, 0x200, 200);
    s.flags = flags;
    s.plane_b[90] = uint16_t(0x87 - 97);
    run(s);
    EXPECT_EQ(plane_b(90), uint16_t(0x8163 - 97)) << int(flags);
    EXPECT_EQ(delta(98), 0) << int(flags);
  }
  {
    // Partner scale $1F: hP 0, Q = P = 80: R1 down to 82, then R1 + 2.
    run(partner(scene(0, 100, 0x500, 200, 10), 80, 0x1F, 200));
    EXPECT_EQ(shown(82), 0x58);
    for (int v = 41; v <= 81; v++) EXPECT_EQ(shown(v), 0x5A) << v;
  }
  for (uint8_t flags : {0x02, 0x00}) {
    // Top 90 at clip line 90: no body, no kernel; stage 2 from line 89 up to top2 + 1 = 90 - 46 + 1.
    Scene s = partner(scene(0, 150, 0x500, 90, 10), 80, 0x200, 200);
    s.flags = flags;
    run(s);
    EXPECT_EQ(logged_calls().size(), 0u) << int(flags);
    for (int v = 90; v <= 150; v++) EXPECT_EQ(scan_row(v), kUnwritten) << v;
    for (int v = 45; v <= 89; v++) EXPECT_EQ(shown(v), 0x71) << v;
    EXPECT_NE(shown(44), 0x71);
  }
  {
    // Split line 100 = y: every body line gets $1B0 - (L + F); no delta word changes.
    run(scene(0, 100, 0x500, 200, 100));
    for (int v = 41; v <= 100; v++) EXPECT_EQ(plane_b(v), uint16_t(0x1B0 - (v + F))) << v;
    for (uint32_t y = 1; y <= 400; y++) ASSERT_EQ(delta(y), kDeltaMarker) << y;
  }
  for (uint16_t split : {uint16_t(2), uint16_t(0), uint16_t(-5)}) {
    // Split line below 3: stage 3 (row 115) from the line above stage 2 down to line 0.
    // Size $300: h 36, top 64; stage 2 from 64 to 37 (h2 28), stage 3 from 36.
    run(scene(0, 100, 0x300, 200, split));
    EXPECT_EQ(shown(37), 0x71);
    for (int v = 0; v <= 36; v++) EXPECT_EQ(shown(v), 0x73) << v << " split " << int16_t(split);
  }
}

// Without a partner: the tail reaches the single draw with every register as
// received, Z set, N, V and C clear, X kept, bit 0 already set; the partner
// test's two stretches charge 14 and 46 cycles.
M68kCpu s_tail_entry;
uint8_t s_tail_flags = 0;
void single_draw_probe() {
  GLUE_ENTER();
  s_tail_entry = g_cpu;
  s_tail_flags = uint8_t(glue_peek8(gram::pair_actor_flags));
  GLUE_RTS(0);
}

TEST(PairDraw, WithoutPartnerTheTailCarriesEveryRegister) {
  setup_bench();
  for (uint16_t sr : {0x2700, 0x271F, 0x2710, 0x270F}) {
    for (uint8_t flags : {0x00, 0x01, 0xFD}) {
      gb_reset();
      gb_seed_registers(0x77, kSp, sr);
      load(scene(0, 100, 0x500, 200, 10));
      gb_ram8(gram::pair_actor_flags, flags);
      gb_override(0x00CBAE, single_draw_probe);
      const M68kCpu entry = g_cpu;
      ASSERT_EQ(gb_call(0x00C404, GB_TRANSLATED), 0);
      EXPECT_EQ(gb_entry_count(0x00CBAE), 1u);
      for (int r = 0; r < 8; r++) EXPECT_EQ(s_tail_entry.D[r], entry.D[r]) << "D" << r;
      for (int r = 0; r < 7; r++) EXPECT_EQ(s_tail_entry.A[r], entry.A[r]) << "A" << r;
      EXPECT_EQ(s_tail_entry.A[7], kSp - 4);  // the return address of the call, nothing more
      EXPECT_EQ(s_tail_entry.SR & 0x1F, (sr & 0x10) | 0x04) << std::hex << sr;
      EXPECT_EQ(s_tail_flags, flags | 0x01);
      EXPECT_EQ(gb_cycles(), 14u + 46u + 16u) << "the partner test, then the double's RTS";
    }
  }
}

// A negative line: three instructions and 30 cycles, the pass flags untouched,
// only the condition codes change.
TEST(PairDraw, NegativeLineReturnsAtOnce) {
  setup_bench();
  for (int16_t y : {int16_t(-1), int16_t(-100), int16_t(0x8000)}) {
    for (uint8_t flags : {0x00, 0x02}) {
      Scene s = partner(scene(0, y, 0x500, 200, 10), 80, 0x200, 200);
      s.flags = flags;
      gb_reset();
      gb_seed_registers(0x21, kSp, 0x2700);
      load_recorded(s);
      const M68kCpu entry = g_cpu;
      ASSERT_EQ(gb_call(0x00C404, GB_TRANSLATED), 0);
      EXPECT_EQ(gb_insns(), 1u + 3u);
      EXPECT_EQ(gb_cycles(), 30u);
      EXPECT_EQ(glue_peek8(gram::pair_actor_flags), flags);
      EXPECT_EQ(gb_peek_ram16(gram::pair_actor_line), 80);
      for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << "D" << r;
      for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.A[r], entry.A[r]) << "A" << r;
      EXPECT_EQ(scan_row(0), kUnwritten);
      EXPECT_EQ(gb_differential(0x00C404, [&] { load_recorded(s); }), "");
    }
  }
}

// The worked examples' totals, the kernel a double whose RTS adds one
// instruction and 16 cycles. Single draw: y 100, h 48 (N 48, all lines at or
// above the split line 150), h2 37, stage 3 empty. Partner: the same body with
// P 120 and Q 99, every line R1 + 2 through loop 2, stage 3 empty.
void kernel_double() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

TEST(PairDraw, WorkedExampleCharges) {
  setup_bench();
  const uint64_t N = 48, h2 = 37;
  struct Charge {
    const char* what;
    uint32_t entry;
    Scene s;
    uint64_t insns;
    uint32_t cycles;
  };
  const Charge charges[] = {
      {"single", 0x00CBAE, scene(0, 100, 0x400, 200, 150),
       1 + 8 + 11 + 7 + 7 + 11 + 4 + 2 + 15 + N * 14 + 2 + 10 + 5 + 2 + 6 + 4 + h2 * 5 + 3 + 5 + 2,
       uint32_t(96 + 72 + 78 + 58 + 46 + 96 + 44 + 14 + 92 + N * 110 + 22 + 86 + 40 + 22 + 54 + 28 + h2 * 34 + 26 + 32 +
                116)},
      {"partner", 0x00C404, partner(scene(0, 100, 0x400, 200, 150), 120, 0x1C0, 200),
       2 + 3 + 1 + 11 + 8 + 11 + 7 + 7 + 11 + 4 + 2 + 13 + 4 + 2 + 4 + 6 + 4 + 2 + N * 8 + 2 + 10 + 5 + 2 + 6 + 4 +
           h2 * 5 + 14 + 5 + 2,
       uint32_t(14 + 46 + 96 + 98 + 72 + 78 + 58 + 46 + 96 + 44 + 14 + 80 + 30 + 14 + 30 + 30 + 22 + 8 + N * 54 + 22 +
                86 + 40 + 22 + 54 + 28 + h2 * 34 + 102 + 32 + 116)},
  };
  for (const Charge& c : charges) {
    for (bool refuse : {false, true}) {
      gb_reset();
      load_recorded(c.s);
      gb_override(0x00C180, kernel_double);
      gb_override(0x00C660, kernel_double);
      if (refuse) gb_refuse_spans();
      ASSERT_EQ(gb_call(c.entry, GB_TRANSLATED), 0);
      EXPECT_EQ(gb_insns(), 1 + c.insns + 1) << c.what << " " << refuse;
      EXPECT_EQ(gb_cycles(), c.cycles + 16) << c.what << " " << refuse;
      EXPECT_EQ(gb_differential(c.entry, [&] { load_recorded(c.s); if (refuse) gb_refuse_spans(); }), "") << c.what;
      gb_allow_spans();
    }
  }
}

// One pass with both kinds, all translated: the kind-$F9 entry records its
// actor (line 80, size $200: half height 24, so Q = 56), the draw dispatcher
// hands the kind-$F8 actor to its routine, which draws with the recorded words
// and the two-buffer kernel, and the end-of-pass step then leaves the
// deferred draw alone.
TEST(PairDraw, PassWithAKindF9ActorFirst) {
  setup_bench();
  Scene s = scene(0, 100, 0x500, 200, 10);
  gb_reset();
  gb_seed_registers(0x3A, kSp, 0x2700);
  load_recorded(s);
  gb_override(0x00C9B6, func_00C9B6);  // the extent step itself, not the scene's stand-in
  gb_ram16(gram::actor_size, 0x0200);
  g_cpu.D[1] = 0x10, g_cpu.D[2] = 80;
  ASSERT_EQ(gb_call(0x00C3C4, GB_TRANSLATED), 0);
  EXPECT_EQ(glue_peek8(gram::pair_actor_flags), 0x02);
  gb_ram16(gram::actor_size, s.size);
  gb_ram16(gram::view_tile_select, 0xFFFE);
  gb_ram16(gram::actor_kind, 0x00F8);
  g_cpu.D[1] = uint16_t(s.x), g_cpu.D[2] = uint16_t(s.b);
  ASSERT_EQ(gb_call(0x00B584, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_entry_count(0x00C404), 1u);
  EXPECT_EQ(glue_peek8(gram::pair_actor_flags), 0x03);
  const std::vector<KernelCall> calls = logged_calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].kernel, 0xC660);
  EXPECT_EQ(calls[0].ret, 0x00C5AAu);
  const auto shown = [](int v) { return uint16_t(scan_row(v) + v + 8); };
  EXPECT_EQ(shown(82), 0x58);
  EXPECT_EQ(shown(81), 0x59);
  EXPECT_EQ(shown(58), 0x59);
  EXPECT_EQ(shown(57), 0x5A);
  EXPECT_EQ(shown(41), 0x5A);
  ASSERT_EQ(gb_call(0x00C3E2, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_entry_count(0x00CA42), 0u);
}

// Seeded scenes: the model on scenes within the view's ranges, and the
// listings against the translations (entered at either routine) on any words,
// a quarter of them with register spans refused.
Scene random_scene(std::mt19937& rng, bool any) {
  auto pick = [&](int range, int offset) { return int16_t(any && rng() % 8 == 0 ? rng() : rng() % range - offset); };
  Scene s;
  s.x = pick(800, 400);
  s.b = int16_t(rng() % 5 == 0 ? -int(rng() % 40) : int(rng() % 240));
  s.size = uint16_t(any && rng() % 6 == 0 ? rng() : rng() % 0x1400);
  s.saved_size = uint16_t(any && rng() % 6 == 0 ? rng() : rng() % 0x1400);
  s.clip = uint16_t(pick(250, 10));
  s.saved_clip = uint16_t(pick(250, 10));
  s.split = uint16_t(pick(250, 20));
  s.pass_line = uint16_t(pick(280, 40));
  s.first_line = rng() % 2 ? 8 : 111;
  s.player = uint16_t(any && rng() % 4 == 0 ? rng() % 3 : rng() % 2);
  s.flags = uint8_t(rng() % 3 == 0 ? rng() : rng() % 4);
  for (uint16_t& p : s.plane_b) p = uint16_t(rng() % 4 == 0 ? rng() : rng() % 0x200);
  return s;
}

TEST(PairDrawSeeded, ModelOnSceneRanges) {
  setup_bench();
  for (uint32_t seed = 1; seed <= 3000; seed++) {
    std::mt19937 rng(seed);
    const Scene s = random_scene(rng, false);
    gb_reset();
    load_recorded(s);
    ASSERT_EQ(gb_call(0x00C404, GB_TRANSLATED), 0);
    ASSERT_EQ(differences(model(s), s), "") << "seed " << seed;
  }
}

TEST(PairDrawSeeded, TranslationsAgreeWithTheListings) {
  setup_bench();
  for (uint32_t entry : {0x00C404, 0x00CBAE}) {
    for (uint32_t seed = 1; seed <= 5000; seed++) {
      std::mt19937 rng(seed * 3 + entry);
      Scene s = random_scene(rng, true);
      if (entry == 0x00CBAE && s.b < 0) s.b = int16_t(-s.b);  // the single draw is entered with y not negative
      const uint32_t seed_regs = uint32_t(rng());
      const bool refuse = rng() % 4 == 0;
      const std::string d = gb_differential(entry, [&] {
        gb_seed_registers(seed_regs, kSp, uint16_t(0x2700 | (seed_regs & 0x1F)));
        load_recorded(s);
        if (refuse) gb_refuse_spans();
      });
      ASSERT_EQ(d, "") << "entry $" << std::hex << entry << std::dec << " seed " << seed;
    }
  }
  gb_allow_spans();
}

}  // namespace
