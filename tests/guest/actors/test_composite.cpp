// The composite actor entry: segments stacked upward a step apart from the
// actor's line, the kind's own part on top, every part through the draw
// dispatcher with view_tile_select $FFFF; the step table read at run time,
// registers kept around the segment calls, the charges of each stretch; an
// endless column yields every pass. Each case also against the reference
// listing on the interpreter, cycles compared.
#include <gtest/gtest.h>

#include <vector>

#include "actors3_fixture.h"
#include "guestbench/gb_trace.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

using namespace actors3_fixture;

struct Case {
  Composite c;
  std::vector<uint16_t> segments;  // lines of the segment calls, in order
  bool top;
  uint16_t top_line;
};

// Span n = (scale >> 4) + 3; segments at line - j * step while (j + 1) * step < n,
// the top part at line - n + step.
const Case kCases[] = {
    {{1, 0x000F, 50}, {50, 49}, true, 48},
    {{2, 0x0000, 50}, {50}, true, 49},
    {{0, 0x000F, 50}, {}, true, 50},
    {{3, 0x0000, 50}, {}, true, 50},  // step = span: no segment
    {{5, 0x0000, 50}, {}, true, 52},  // step above the span: the top part below the line
    {{3, 0x0050, 40}, {40, 37}, true, 35},
    {{1, 0x00F0, 10}, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xFFFF, 0xFFFE, 0xFFFD, 0xFFFC, 0xFFFB, 0xFFFA}, true, 0xFFF9},
    {{4, 0x0000, 0x8001}, {}, false, 0},  // the limit line wraps to $7FFE: nothing drawn
    {{0xE000, 0x0000, 50}, {50, 8242, 16434}, true, 0xE02F},  // negative step: until the line wraps
    {{2, 0x0020, 20, 0xFF80, 9}, {20, 18}, true, 17},
};

void check_calls(const Case& k) {
  const std::vector<Call> got = calls();
  ASSERT_EQ(got.size(), k.segments.size() + (k.top ? 1 : 0));
  for (size_t i = 0; i < got.size(); i++) {
    const bool top = i == k.segments.size();
    const Call& c = got[i];
    EXPECT_EQ(c.a[1], top ? kTopPart : kSegmentPart) << i;
    EXPECT_EQ(uint16_t(c.d[2]), top ? k.top_line : k.segments[i]) << i;
    EXPECT_EQ(uint16_t(c.d[1]), k.c.x) << i;
    EXPECT_EQ(uint16_t(c.d[7]), k.c.frame) << i;
    EXPECT_EQ(c.select, 0xFFFF) << i;
    if (!top) {  // the loop's next line
      EXPECT_EQ(uint16_t(c.d[0]), uint16_t(k.segments[i] - k.c.step)) << i;
    }
    // Every segment call sees the registers of the first but D0 and D2.
    if (!top && i > 0) {
      for (int r : {1, 3, 4, 5, 6, 7}) EXPECT_EQ(c.d[r], got[0].d[r]) << i << " D" << r;
      for (int r = 0; r < 5; r++) EXPECT_EQ(c.a[r], got[0].a[r]) << i << " A" << r;
    }
  }
}

TEST(CompositeActor, SegmentsAndTopPartFromTheStepTable) {
  setup_bench();
  for (const Case& k : kCases) {
    SCOPED_TRACE(testing::Message() << "step " << k.c.step << " scale " << k.c.scale << " line " << k.c.line);
    gb_reset();
    load_composite(k.c);
    const M68kCpu entry = g_cpu;
    ASSERT_EQ(gb_call(0x00B9A2, GB_TRANSLATED), 0);
    check_calls(k);
    EXPECT_EQ(r16(gram::view_tile_select), 0xFFFF);
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << "D" << r;
    for (int r = 0; r < 5; r++) EXPECT_EQ(g_cpu.A[r], entry.A[r]) << "A" << r;
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(gb_differential(0x00B9A2, [&] { load_composite(k.c); }), "");
  }
}

// The top part's call gets D3 as the limit line (line - span) the loop left.
TEST(CompositeActor, TopPartSeesTheLimitLine) {
  setup_bench();
  gb_reset();
  load_composite({3, 0x0050, 40});
  ASSERT_EQ(gb_call(0x00B9A2, GB_TRANSLATED), 0);
  const std::vector<Call> got = calls();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(uint16_t(got[2].d[3]), 40 - 8);
  EXPECT_EQ(uint16_t(got[2].d[4]), 3);
}

// The step table is read when the routine runs: a new word, a new column.
TEST(CompositeActor, StepTableReadAtRunTime) {
  setup_bench();
  for (uint16_t step : {1, 2, 4}) {
    gb_reset();
    load_composite({step, 0x0000, 30});
    ASSERT_EQ(gb_call(0x00B9A2, GB_TRANSLATED), 0);
    EXPECT_EQ(calls().size(), step == 1 ? 3u : step == 2 ? 2u : 1u) << step;
  }
}

// A step of 0 draws the top part without reading the scale word.
TEST(CompositeActor, StepZeroLeavesTheScaleWordUnread) {
  setup_bench();
  for (uint16_t step : {0, 1}) {
    gb_reset();
    load_composite({step, 0x0000, 30});
    gb_trace_start();
    gb_trace_window(gram::actor_scale_word, gram::actor_scale_word + 1);
    ASSERT_EQ(gb_call(0x00B9A2, GB_TRANSLATED), 0);
    const size_t reads = gb_trace().size();
    gb_trace_stop();
    EXPECT_EQ(reads, step ? 1u : 0u) << step;
  }
}

// Charges by the stretches: entry 156, set-up 46, head 14, next-line test 22,
// one segment 260, top after the loop 40 (top alone 32), exit 116, plus the
// callee of each call.
TEST(CompositeActor, ChargesByStretch) {
  setup_bench();
  const uint32_t callee = recorder_cycles();
  struct Charge {
    Composite c;
    uint32_t cycles;
  };
  const Charge cases[] = {
      {{1, 0x000F, 50}, 156 + 46 + 2 * (14 + 22 + 260) + 14 + 22 + 40 + 116 + 3 * callee},
      {{3, 0x0050, 40}, 156 + 46 + 2 * (14 + 22 + 260) + 14 + 22 + 40 + 116 + 3 * callee},
      {{0, 0x000F, 50}, 156 + 32 + 116 + callee},
      {{4, 0x0000, 0x8001}, 156 + 46 + 14 + 116},
  };
  for (const Charge& k : cases) {
    EXPECT_EQ(run_translated(0x00B9A2, [&] { load_composite(k.c); }), k.cycles) << k.c.step << " " << k.c.line;
  }
}

// Dispatcher double of the endless runs: counts, changes what the dispatcher may.
uint32_t s_calls = 0;
void counting_dispatcher() {
  GLUE_ENTER();
  s_calls++;
  g_cpu.D[0] = 0x0BAD0000;
  g_cpu.A[0] = 0x00DEAD00;
  glue_charge(100);
  GLUE_RTS(0);
}

// Columns that never end: every value the line takes stays above the limit
// (a step of $8000 from a negative line, a step of $4000 from a line whose
// values ≡ line mod $4000 all lie above the limit). They yield every pass.
TEST(CompositeActor, EndlessColumnsYieldEveryPass) {
  setup_bench();
  if (!s_game_fiber) glue_init(nullptr, 0);
  const Composite cases[] = {{0x8000, 0x0000, 0xFFF0}, {0x4000, 0x0000, 0xB000}, {0xC000, 0x0010, 0x9000}};
  for (const Composite& c : cases) {
    bool done = false;
    g_gb_entry = [&] {
      load_composite(c);
      gb_override(0x00B584, counting_dispatcher);
      gb_call(0x00B9A2, GB_TRANSLATED);
      done = true;
      for (;;) glue_charge(1000);
    };
    s_calls = 0;
    glue_restart_game_fiber(0);
    uint32_t last = s_calls;
    for (int frame = 0; frame < 3; frame++) {
      machine_run_frame_ex(nullptr, nullptr, nullptr);
      EXPECT_FALSE(done) << c.step << " " << frame;
      EXPECT_GT(s_calls, last) << frame;
      last = s_calls;
    }
    for (int pass = 0; pass < 2; pass++) {
      fiber_switch(s_game_fiber);
      EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP)) << pass;
      EXPECT_EQ(s_calls, last + 1 + pass) << pass;  // one segment a pass
    }
    g_gb_entry = nullptr;
    glue_restart_game_fiber(0);
  }
}

}  // namespace
