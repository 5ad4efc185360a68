// The band drawing routines of kinds $FC and $FD and of the deferred kind-$F9
// draw: every word of the per-line tables against a model of the bands
// written here from their description (window and cuts, body band with each
// routine's plane B rule and cleared delta words, upper and column bands),
// run translated and on the listing; the half width the kernel receives; the
// copies kind $FD makes; registers on return.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bands_fixture.h"

namespace {

using namespace bands_fixture;

uint32_t s_kernel_calls = 0;
uint16_t s_kernel_d4 = 0;
// Stands in for the block-fill kernel: notes the half width and returns.
void kernel_probe() {
  GLUE_ENTER();
  s_kernel_calls += 1;
  s_kernel_d4 = uint16_t(g_cpu.D[4]);
  GLUE_RTS(0);
}

struct Tables {
  std::vector<uint16_t> row, plane_b, buffer, delta;
  bool drawn = false;
  bool body = false;
  uint16_t half = 0;
};

// What the description gives for a scene: rows R - y of the bands, the body's
// horizontal-scroll word and plane B rule, the line delta words cleared where
// plane B is rewritten.
Tables model(uint32_t routine, const Scene& s) {
  Tables t;
  t.row.assign(kViewLines, kUnwritten);
  t.plane_b = s.plane_b;
  t.buffer.assign(kViewLines, kUnwritten);
  t.delta.assign(kViewLines + 120, kDeltaMarker);
  if (s.b < 0) return t;
  const int F = int16_t(s.first_line), i = int16_t(s.player), S = int16_t(s.split);
  const bool fc = routine == 0x00BCFC;
  const uint16_t size = routine == 0x00CA42 ? s.saved_size : s.size;
  const int CL = int16_t(routine == 0x00CA42 ? s.saved_clip : s.clip);
  uint16_t w = size >> 4;
  if (routine == 0x00CA42) w = uint16_t(w + (w >> 2));
  const int h = (size >> 5) + (size >> 6);
  const WindowCut cut = window_cut(s.x, w);
  t.half = cut.half;
  const int centre = cut.centre;
  auto band = [&](int v, int row_of_plane_a) {
    t.row[v] = uint16_t(row_of_plane_a - (v + F));
    t.drawn = true;
  };
  // Body band.
  const int top = int16_t(s.b - h);
  int low = 1, high = 0;
  if (top < 0) {
    low = 0, high = s.b;
  } else if (top < CL) {
    low = top + 1, high = std::min<int>(s.b, CL - 1);
  }
  for (int v = low; v <= high; v++) {
    const int y = v + F;
    band(v, 88 + 12 * i);
    t.buffer[v] = uint16_t(centre + 128);
    // t = the old word + y - 1 (the row shown, less one), a signed word.
    const int tw = int16_t(uint16_t(t.plane_b[v] + y - 1));
    bool rewritten = false;
    if (fc && v - 1 < S) {
      t.plane_b[v] = uint16_t(432 - y), rewritten = true;
    } else if (fc && tw < 288) {
      t.plane_b[v] = uint16_t((uint16_t(tw - 144) >> 1) + 360 - (y - 1)), rewritten = true;
    } else if (!fc && (routine == 0x00BEC2 ? v - 1 > S : v - 1 >= S) && tw >= 288) {
      t.plane_b[v] = uint16_t(2 * (tw - 288) - (y - 1)), rewritten = true;
    }
    if (rewritten) t.delta[y - 1] = 0;
  }
  t.body = high >= low;
  if (top < 0) return t;
  if (!fc) {
    // One upper band from the top line (or CL - 1) up to view line 0.
    if (CL <= 0) return t;
    for (int v = std::min(top, CL - 1); v >= 0; v--) band(v, 113 + i);
    return t;
  }
  // Upper band of (h >> 1) + (h >> 2) + 1 lines, then the column band down to max(S - 3, 0).
  const int h2 = (h >> 1) + ((h >> 1) >> 1) + 1;
  int start = top, count = h2;
  if (top - h2 < 0) {
    count = top + 1;
  } else if (top - h2 >= CL) {
    return t;
  } else if (top >= CL) {
    start = CL - 1, count = CL - 1 - (top - h2);
  }
  for (int k = 0; k < count; k++) band(start - k, 113 + i);
  const int after = start - std::max(count, 0);
  const int lo = std::max(S - 3, 0), hi = std::max(after + 1, 0);
  for (int v = after; hi > lo && v >= lo; v--) band(v, 115);
  return t;
}

Tables observed() {
  Tables t;
  for (uint32_t v = 0; v < kViewLines; v++) {
    t.row.push_back(scan_row(v));
    t.plane_b.push_back(plane_b(v));
    t.buffer.push_back(buffer_word(v));
  }
  for (uint32_t y = 1; y <= kViewLines + 120; y++) t.delta.push_back(delta(y));
  t.drawn = gb_peek_ram16(gram::actor_drawn) >> 8 == 0xFF;
  return t;
}

std::string differences(const Tables& want, const Tables& got) {
  std::string out;
  auto words = [&](const char* what, const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
    for (size_t k = 0; k < a.size(); k++)
      if (a[k] != b[k]) out += std::string(what) + "[" + std::to_string(k) + "] " + std::to_string(a[k]) + " vs " +
                               std::to_string(b[k]) + "\n";
  };
  words("row", want.row, got.row);
  words("plane_b", want.plane_b, got.plane_b);
  words("buffer", want.buffer, got.buffer);
  words("delta", want.delta, got.delta);
  if (want.drawn != got.drawn) out += "actor_drawn\n";
  return out;
}

struct Case {
  const char* what;
  Scene s;
};

Scene with(int16_t x, int16_t b, uint16_t size, uint16_t clip, uint16_t split) {
  Scene s;
  s.x = x, s.b = b, s.size = s.saved_size = size, s.clip = s.saved_clip = clip, s.split = split;
  for (uint32_t v = 0; v < kViewLines; v++) s.plane_b[v] = uint16_t(v * 7 % 300);
  return s;
}

std::vector<Case> cases() {
  std::vector<Case> c = {
      {"visible", with(0, 100, 960, 200, 10)},
      {"right cut", with(100, 100, 960, 200, 80)},
      {"left cut", with(-100, 100, 960, 200, 80)},
      {"outside right", with(300, 100, 960, 200, 80)},
      {"outside left", with(-300, 100, 960, 200, 80)},
      {"wider than the window", with(10, 120, 200 << 4, 230, 30)},
      {"size below 32", with(0, 90, 31, 200, 20)},
      {"size below 32, b at the clip line", with(0, 90, 31, 90, 20)},
      {"top above line 0", with(0, 30, 960, 200, 10)},
      {"top at the clip line", with(0, 150, 960, 105, 10)},
      {"b below the clip line", with(0, 150, 960, 120, 10)},
      {"clip line 0", with(0, 40, 960, 0, 10)},
      {"split line negative", with(0, 100, 1600, 200, uint16_t(-40))},
      {"split line above the body", with(0, 100, 1600, 200, 200)},
      {"negative b", with(0, -1, 960, 200, 10)},
  };
  Case p2 = {"player 2", with(20, 60, 2000, 90, 30)};
  p2.s.player = 1, p2.s.first_line = 111;
  c.push_back(p2);
  // Plane B words whose rows wrap below 145 (kind $FC) and reach past 289 (kinds $FD and $F9).
  Case wrap = {"plane B rows low and high", with(0, 120, 1600, 200, 60)};
  for (uint32_t v = 0; v < kViewLines; v++) wrap.s.plane_b[v] = uint16_t(v % 3 == 0 ? 10 : v % 3 == 1 ? 300 : 0xFFF0);
  c.push_back(wrap);
  return c;
}

TEST(Bands, TablesAsDescribedTranslatedAndListed) {
  setup_bench();
  for (uint32_t routine : {0x00BCFC, 0x00BEC2, 0x00CA42}) {
    for (const Case& c : cases()) {
      const Tables want = model(routine, c.s);
      for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
        gb_reset();
        load(c.s);
        s_kernel_calls = 0;
        if (mode == GB_TRANSLATED) gb_override(0x00C180, kernel_probe);
        ASSERT_EQ(gb_call(routine, mode), 0);
        EXPECT_EQ(differences(want, observed()), "")
            << std::hex << "$" << routine << " " << c.what << (mode == GB_TRANSLATED ? " translated" : " listing");
        if (mode == GB_TRANSLATED) {
          // One kernel call after a body band, with the visible half width; none without one.
          EXPECT_EQ(s_kernel_calls, want.body ? 1u : 0u) << std::hex << "$" << routine << " " << c.what;
          if (want.body) {
            EXPECT_EQ(s_kernel_d4, want.half) << std::hex << "$" << routine << " " << c.what;
          }
        }
      }
    }
  }
}

// The worked examples of the window: half width and horizontal-scroll word.
TEST(Bands, WindowCuts) {
  setup_bench();
  struct Window {
    int16_t x;
    uint16_t w, half, scroll;
  };
  const Window windows[] = {
      {100, 60, 44, 212},        // cut on the right: left edge 40, centre 84
      {-100, 60, 44, 44},        // cut on the left: right edge -40, centre -84
      {300, 60, 0xFFFF, 428},    // outside: the unclipped centre + 128
      {-300, 60, 0xFFFF, 0xFF54},
      {0, 60, 60, 128},
      {10, 200, 159, 97},        // wider than the window: the right cut
  };
  for (uint32_t routine : {0x00BCFC, 0x00BEC2, 0x00CA42}) {
    for (const Window& k : windows) {
      // The deferred draw widens w by a quarter: its size gives w' = w.
      const uint16_t size = uint16_t(routine == 0x00CA42 ? (k.w * 4 / 5) << 4 : k.w << 4);
      Scene s = with(k.x, 100, size, 200, 0);
      gb_reset();
      load(s);
      s_kernel_calls = 0;
      gb_override(0x00C180, kernel_probe);
      ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0);
      EXPECT_EQ(s_kernel_calls, 1u);
      EXPECT_EQ(s_kernel_d4, k.half) << std::hex << routine << " x " << k.x;
      EXPECT_EQ(buffer_word(100), k.scroll) << std::hex << routine << " x " << k.x;
    }
  }
}

// Kind $FD copies the size and clip line even when it draws nothing; the
// routines restore D0-D7/A0-A2 and leave A4 on the line buffer entry above
// the body.
TEST(Bands, CopiesAndRegisters) {
  setup_bench();
  Scene s = with(0, -5, 0x1234, 77, 0);
  s.saved_size = 0x1111, s.saved_clip = 0x2222;
  gb_reset();
  load(s);
  ASSERT_EQ(gb_call(0x00BEC2, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_peek_ram16(gram::actor_saved_size), 0x1234);
  EXPECT_EQ(gb_peek_ram16(gram::actor_saved_clip_line), 77);
  for (uint32_t routine : {0x00BCFC, 0x00BEC2, 0x00CA42}) {
    Scene d = with(0, 100, 960, 200, 10);
    gb_reset();
    gb_seed_registers(9, kSp, 0x2700);
    load(d);
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0);
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
    for (int r : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(g_cpu.A[r], before.A[r]) << "A" << r;
    // Body lines 56 to 100: A4 ends on line 55's buffer entry.
    EXPECT_EQ(g_cpu.A[4], kBuffer + 4 * 55) << std::hex << routine;
  }
}

}  // namespace
