// Line budget, interrupt delivery and the vblank wait, driven as the frame
// driver drives them.
#include <gtest/gtest.h>

#include <cstring>

#include "guestbench/bench_routines.h"
#include "guestbench/guestbench.h"
#include "runtime/fiber.h"
#include "runtime/glue_helpers.h"
#include "runtime/machine.h"

namespace {

// Scheduler state is global and outlives a test, so debts, latches, pending interrupts and
// handlers are cleared here. Table-driven tests call this for every case, or one case's debt would
// shorten the next one's slices.
void reset_sched() {
  bench_setup();
  fiber_convert_thread();
  s_game_running = 1;
  s_irq_cycle_debt = 0;
  s_irq_cycle_debt_level = 0;
  s_own_vint_latched = 0;
  s_own_hint_latched = 0;
  s_pending_irq = 0;
  s_irq_in_progress = 0;
  s_game_yielded_vblank = 0;
  s_vblank_fired_this_frame = 0;
  g_pacing_mode = 0;
  s_interleave_irq = 0;
  g_gb_vblank = nullptr;
  g_gb_hblank = nullptr;
}

// A handler that spends `cycles` and scribbles over its stack area.
std::function<void()> handler_spending(uint32_t cycles, int* runs) {
  // The handler keeps a pointer to the caller's counter, so the counter must live as long as the
  // handler can run. The loop overwrites 256 bytes, $FFFEFE to $FFFFFD, the same range the
  // delivery test compares.
  return [cycles, runs] {
    (*runs)++;
    for (uint32_t a = 0xFFFEFE; a < 0xFFFFFE; a += 2) m68k_write16(a, 0xDEAD);
    g_cpu.D[0] = 0x12345678;  // handlers save their own registers; this one is careless on purpose
    g_cpu.A[7] = 0xFFFF00;
    g_cpu.SR = 0x2000;
    glue_charge(cycles);
  };
}

TEST(GlueBudget, HandlerCyclesBecomeDebtTakenFromTheNextSlices) {
  struct Case {
    uint32_t handler_cycles;
    std::vector<uint32_t> slices;
  };
  // Each line of 488 cycles pays off as much debt as it can and the game gets the rest. 600 takes
  // one whole line and 112 of the next (376 left); 1000 takes two lines and 24 of the third (464
  // left).
  const Case cases[] = {
      {600, {0, 376, 488}},
      {488, {0, 488}},
      {300, {188, 488}},
      {0, {488}},
      {1000, {0, 0, 464, 488}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handler_cycles);
    reset_sched();
    int runs = 0;
    g_gb_vblank = handler_spending(c.handler_cycles, &runs);
    // Mask 3 is below level 6, so the raise runs the handler at once.
    g_cpu.SR = 0x2300;
    glue_raise_vint();
    ASSERT_EQ(runs, 1);
    // The level is recorded only with a debt: a handler that charges nothing leaves it at 0.
    EXPECT_EQ(s_irq_cycle_debt_level, c.handler_cycles ? 6u : 0u);
    for (uint32_t want : c.slices) EXPECT_EQ(glue_line_slice(), want);
    EXPECT_EQ(s_irq_cycle_debt, 0u);
    EXPECT_EQ(s_irq_cycle_debt_level, 0u);
  }
}

TEST(GlueBudget, DeliveryLeavesTheGamesRegistersAndTopOfRamIntact) {
  reset_sched();
  int runs = 0;
  g_gb_vblank = handler_spending(40, &runs);
  // A varying pattern, so that bytes restored to the wrong place would show up as well as bytes
  // lost.
  for (uint32_t a = 0xFFFEFE; a < 0xFFFFFE; a++) gb_ram8(a, uint8_t(a * 7));
  gb_ram8(0xFFFEFD, 0x11);
  // Values unlike those the handler leaves behind, so that a register not restored is noticed.
  g_cpu.SR = 0x2015;
  g_cpu.A[7] = 0xFFF000;
  g_cpu.PC = 0x1234;
  g_split_sp_popped = -8;
  std::vector<uint8_t> before(g_ram, g_ram + kRamSize);
  // Starts at 0 so the check below can tell that the flag raised for the handler is put back.
  g_machine.vdp.vblank = 0;
  own_deliver_vint();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(memcmp(before.data() + 0xFEFE, g_ram + 0xFEFE, 256), 0);
  EXPECT_EQ(g_cpu.SR, 0x2015);
  EXPECT_EQ(g_cpu.A[7], 0xFFF000u);
  EXPECT_EQ(g_cpu.PC, 0x1234u);
  EXPECT_EQ(g_split_sp_popped, -8);
  EXPECT_EQ(g_cpu.D[0], 0x12345678u);  // data registers are the handler's business
  EXPECT_EQ(g_machine.vdp.vblank, 0);
  EXPECT_EQ(g_native_register_budget.in_irq, 0u);
  EXPECT_EQ(g_rte_pending_ptr, &s_rte_real);
}

TEST(GlueBudget, HandlerRunsOnTheDummyUnwindCounterWithItsOwnStack) {
  reset_sched();
  uint32_t seen_a7 = 0, seen_vblank = 0, seen_in_irq = 0;
  const uint32_t* seen_ptr = nullptr;
  // The values are copied out while the handler runs, because delivery restores them before it
  // returns.
  g_gb_vblank = [&] {
    seen_a7 = g_cpu.A[7];
    seen_vblank = g_machine.vdp.vblank;
    seen_in_irq = g_native_register_budget.in_irq;
    seen_ptr = g_rte_pending_ptr;
    *g_rte_pending_ptr = 1;  // its RTE
  };
  own_deliver_vint();
  EXPECT_EQ(seen_a7, 0xFFFFFEu);
  EXPECT_EQ(seen_vblank, 1u);
  EXPECT_EQ(seen_in_irq, 1u);
  EXPECT_EQ(seen_ptr, &s_rte_dummy);
  // The handler's RTE was counted in s_rte_dummy, so the counter of the interrupted code is
  // untouched.
  EXPECT_EQ(s_rte_real, 0u);
}

TEST(GlueBudget, MaskedVerticalInterruptIsTakenAtTheFirstLineStartAfterTheMaskDrops) {
  reset_sched();
  int runs = 0;
  g_gb_vblank = handler_spending(0, &runs);
  // The vertical interrupt has level 6 and is taken only when the mask is lower: 6 holds it back,
  // 5 lets it through.
  g_cpu.SR = 0x2600;
  glue_raise_vint();
  EXPECT_EQ(runs, 0);
  EXPECT_EQ(s_own_vint_latched, 1u);
  glue_deliver_latched(0);  // next line: still masked
  EXPECT_EQ(runs, 0);
  g_cpu.SR = 0x2500;
  // Register value 0 does not hold back the vertical interrupt, unlike the horizontal one in the
  // next test.
  glue_deliver_latched(0);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(s_own_vint_latched, 0u);
  // Delivery cleared the latch, so another line start must not run the handler again.
  glue_deliver_latched(0);
  EXPECT_EQ(runs, 1);
}

TEST(GlueBudget, HorizontalInterruptLatchesUnderMaskFourAndNeedsTheEnableBit) {
  struct Case {
    uint16_t sr_at_raise;
    uint16_t sr_at_line;
    uint8_t reg0;
    int runs_at_raise, runs_after_line;
  };
  // The horizontal interrupt has level 4, so mask 3 lets it in and mask 4 latches it. Bit $10 of
  // the register value passed at the line start is its enable bit; in the last row the mask has
  // dropped but the cleared bit still keeps the handler from running.
  const Case cases[] = {
      {0x2300, 0x2300, 0x10, 1, 1},  // taken at once
      {0x2400, 0x2400, 0x10, 0, 0},  // latched, still masked
      {0x2400, 0x2300, 0x10, 0, 1},  // latched, delivered at the line start
      {0x2400, 0x2300, 0x00, 0, 0},  // latched, horizontal interrupts disabled
  };
  for (const Case& c : cases) {
    reset_sched();
    int runs = 0;
    g_gb_hblank = handler_spending(100, &runs);
    g_cpu.SR = c.sr_at_raise;
    glue_raise_hint();
    EXPECT_EQ(runs, c.runs_at_raise);
    g_cpu.SR = c.sr_at_line;
    glue_deliver_latched(c.reg0);
    EXPECT_EQ(runs, c.runs_after_line);
    if (c.runs_after_line) {
      // The handler's 100 cycles are owed at the horizontal interrupt's own level.
      EXPECT_EQ(s_irq_cycle_debt_level, 4u);
    }
  }
}

TEST(GlueBudget, CheckCycleBudgetTakesChargesOutOfTheSliceAndYieldsWhenSpent) {
  reset_sched();
  NativeRegisterBudget& b = g_native_register_budget;
  b.active = 1;
  b.cycles_left = 10;
  // The mark is the counter value up to which charges have already been taken from the slice.
  b.audio_mark = g_audio_cycle_counter = 100;
  const uint64_t yields = g_chunk_yield_count;
  // 4 cycles since the mark: 10 - 4 leaves 6, and the mark moves to 104 so that they are not taken
  // twice.
  g_audio_cycle_counter = 104;
  check_cycle_budget();
  EXPECT_EQ(b.cycles_left, 6);
  EXPECT_EQ(b.audio_mark, 104u);
  EXPECT_EQ(g_chunk_yield_count, yields);
  // 8 more cycles take the 6 left to -2. The slice is spent, so the check yields and clears the
  // watchdog count.
  g_audio_cycle_counter = 112;
  s_watchdog_counter = 55;
  check_cycle_budget();
  EXPECT_EQ(b.cycles_left, -2);
  EXPECT_EQ(g_chunk_yield_count, yields + 1);
  EXPECT_EQ(s_yield_site, uint32_t(YIELD_BUDGET));
  EXPECT_EQ(s_watchdog_counter, 0u);
  b.active = 0;
}

TEST(GlueBudget, SpanReadiness) {
  struct Case {
    uint32_t threshold, accumulator, span;
    uint32_t active;
    int32_t cycles_left;
    uint32_t charged_since_mark;
    int ready;
  };
  // With a slice running, either condition is enough: the span fits what is left of the slice, as
  // in the second row, or the accumulator stays below the gate, as in the fifth row with nothing
  // left. The third row has 40 left but 30 not yet taken off, so it is refused like the first row
  // with 10.
  const Case cases[] = {
      {kVblankThresholdDefault, 300000, 16, 1, 10, 0, 0},                          // over the gate, slice too small
      {kVblankThresholdDefault, 300000, 16, 1, 40, 0, 1},                          // fits the slice
      {kVblankThresholdDefault, 300000, 16, 1, 40, 30, 0},                         // 10 left after charges
      {kVblankThresholdDefault, kVblankThresholdDefault - 100, 16, 1, 0, 0, 1},    // ends before the threshold
      {kVblankThresholdDefault, kVblankThresholdDefault - 100, 100, 1, 0, 0, 1},   // reaches it, but stays below the gate
      {kVblankThresholdDefault, 200000, 40000, 0, 0, 0, 1},                        // no slice running
      {kVblankThresholdDefault, 250000, 6000, 1, 0, 0, 0},                         // would cross the gate
      {kVblankThresholdDefault, 250000, 5000, 1, 0, 0, 1},                         // stays below the gate
  };
  for (const Case& c : cases) {
    reset_sched();
    NativeRegisterBudget& b = g_native_register_budget;
    g_vblank_threshold = c.threshold;
    g_cycle_accumulator = c.accumulator;
    b.active = c.active;
    b.cycles_left = c.cycles_left;
    b.audio_mark = 1000;
    g_audio_cycle_counter = 1000 + c.charged_since_mark;
    // Marked at the current count, so no instructions are outstanding and only the cycles of the
    // row matter.
    b.insn_mark = g_native_insn_count;
    EXPECT_EQ(duravur_native_register_span_ready(c.span), c.ready) << c.accumulator << " " << c.span;
    b.active = 0;
  }
  // The threshold is global and must not carry over into later tests.
  g_vblank_threshold = kVblankThresholdDefault;
}

TEST(GlueVblankWait, PacingDecidesWhetherTheAccumulatorIsReset) {
  for (int mode : {0, 1}) {
    reset_sched();
    g_pacing_mode = mode;
    g_cycle_accumulator = 5000;
    // One past the 24-bit address range; the wait is expected to bring the stack pointer back to
    // $FFFFFE.
    g_cpu.A[7] = 0x1000000;
    glue_yield_for_vblank();  // on the main fiber the switch itself is a no-op
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_VBLANK_WAIT));
    EXPECT_EQ(s_vblank_fired_this_frame, 1u);
    EXPECT_EQ(g_cpu.A[7], 0xFFFFFEu);
    // Pacing mode 0 clears the accumulator; mode 1 puts it at the threshold, whatever it held
    // before (5000 here).
    EXPECT_EQ(g_cycle_accumulator, mode == 0 ? 0u : kVblankThresholdDefault);
  }
  g_pacing_mode = 0;
}

TEST(GlueVblankWait, DeferredInterruptRunsInsideTheWaitWithItsLevelInTheMask) {
  reset_sched();
  uint16_t seen_sr = 0;
  uint32_t seen_progress = 0, seen_a7 = 0;
  g_gb_vblank = [&] {
    seen_sr = g_cpu.SR;
    seen_progress = s_irq_in_progress;
    seen_a7 = g_cpu.A[7];
    m68k_write16(0xFFFFF0, 0xBEEF);
    *g_rte_pending_ptr = 1;
  };
  // With both flags set, the raise does not run the handler although mask 0 would allow it. It
  // records level 6 as pending and clears the yielded flag, leaving delivery to the wait.
  s_interleave_irq = 1;
  s_game_yielded_vblank = 1;
  g_cpu.SR = 0x2000;
  glue_raise_vint();  // deferred into the wait
  EXPECT_EQ(s_pending_irq, 6u);
  EXPECT_EQ(s_game_yielded_vblank, 0u);
  g_cpu.A[7] = 0xFFF800;
  glue_yield_for_vblank();
  // The handler sees the game's SR with its mask replaced by level 6: $2000 becomes $2600.
  EXPECT_EQ(seen_sr, 0x2600);
  EXPECT_EQ(seen_progress, 1u);
  EXPECT_EQ(seen_a7, 0xFFFFFEu);
  EXPECT_EQ(g_cpu.SR, 0x2000);
  EXPECT_EQ(g_cpu.A[7], 0xFFF800u);
  // The handler's write near the top of RAM is undone, as its stack area is saved and restored
  // around it.
  EXPECT_EQ(gb_peek_ram16(0xFFFFF0), 0u);
  EXPECT_EQ(s_pending_irq, 0u);
  EXPECT_EQ(s_irq_in_progress, 0u);
  // As with direct delivery, the handler's RTE must not reach the game's own counter.
  EXPECT_EQ(s_rte_real, 0u);
  EXPECT_EQ(g_rte_pending_ptr, &s_rte_real);
  s_interleave_irq = 0;
}

TEST(GlueVblankWait, FrameSettleRaisesTheAccumulatorOncePerFrame) {
  reset_sched();
  // Below the threshold, so settling has to raise it; the audio cycle counter restarts from 0 at
  // the same time.
  g_cycle_accumulator = 10;
  g_audio_cycle_counter = 999;
  glue_frame_settle();
  EXPECT_EQ(g_cycle_accumulator, kVblankThresholdDefault);
  EXPECT_EQ(g_audio_cycle_counter, 0u);
  EXPECT_EQ(s_vblank_fired_this_frame, 0u);
}

}  // namespace
