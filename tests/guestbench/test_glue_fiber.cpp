// The game coroutine: yields of translated code to the main fiber, line
// slices, the "exec" snapshot section, and the fatal paths of the contract.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "guestbench/bench_routines.h"
#include "guestbench/guestbench.h"
#include "runtime/fiber.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"

namespace {

// Starts a fresh game fiber whose body is `body`; the first switch runs it.
void start_game(std::function<void()> body) {
  // The bench is set up before the ROM poke and the restart. The game fiber is created only if
  // none exists; later tests restart the same one with a new body.
  bench_setup();
  if (!s_game_fiber) glue_init(nullptr, 0);
  ASSERT_NE(s_game_fiber, nullptr);
  g_gb_entry = std::move(body);
  glue_restart_game_fiber(0);
  gb_rom32(0, 0xFFFE00);  // initial stack pointer read by the body
}

TEST(GlueFiber, WaitLoopYieldsToTheMainFiberUntilTheFlagIsSet) {
  bool done = false;
  start_game([&] {
    gb_call(0x001D00, GB_TRANSLATED);
    done = true;
  });
  // Cleared so that the value checked at the end comes from the routine.
  g_cpu.D[0] = 0;
  for (int i = 0; i < 3; i++) {
    fiber_switch(s_game_fiber);
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP));
    EXPECT_FALSE(done);
  }
  // Sets the high byte of the word at $FF0100, which is why the check below shifts by 8; the
  // routine has cleared it again by the time it returns.
  gb_ram8(0xFF0100, 1);
  fiber_switch(s_game_fiber);
  EXPECT_TRUE(done);
  EXPECT_EQ(s_yield_site, uint32_t(YIELD_PARKED));
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 1u);
  EXPECT_EQ(gb_peek_ram16(0xFF0100) >> 8, 0u);
  EXPECT_EQ(g_cpu.A[7], 0xFFFE00u);
}

TEST(GlueFiber, SliceEndsAtTheFirstAccessAfterItsCyclesAreSpent) {
  start_game([] {
    // Each pass charges 12 cycles after its read, so a slice overshoots by less than one pass: 488
    // ends at 41 passes (492 cycles) and 376 at 32 passes (384).
    for (uint32_t i = 0;; i++) {
      m68k_read16(0xFF0000 + (i & 0xFF) * 2);
      glue_charge(12);
    }
  });
  for (uint32_t size : {488u, 376u, 488u}) {
    const uint32_t c0 = g_audio_cycle_counter;
    glue_run_slice(size);
    const uint32_t spent = g_audio_cycle_counter - c0;
    EXPECT_EQ(s_yield_site, uint32_t(YIELD_BUDGET));
    EXPECT_GE(spent, size);
    EXPECT_LT(spent, size + 12);
    EXPECT_EQ(g_native_register_budget.active, 0u);
  }
}

TEST(GlueFiber, ExecSectionReloadResumesWithTheSameGuestResults) {
  start_game([] {
    // volatile keeps the counter in stack memory, so its value after a reload shows whether the
    // saved stack came back.
    volatile uint32_t local = 0;  // lives only on the fiber's host stack
    for (;;) {
      local = local + 3;
      g_cpu.D[1] = local;
      glue_wait_loop_yield();
    }
  });
  fiber_switch(s_game_fiber);
  ASSERT_EQ(g_cpu.D[1], 3u);
  // With no buffer the call only reports the size needed; a buffer one byte short makes it return
  // 0.
  const size_t need = glue_rb_exec_save(nullptr, 0);
  ASSERT_GT(need, 124u);
  std::vector<uint8_t> exec(need);
  ASSERT_EQ(glue_rb_exec_save(exec.data(), exec.size()), need);
  EXPECT_EQ(glue_rb_exec_save(exec.data(), need - 1), 0u);
  // The registers are kept separately and put back by hand after the load.
  const M68kCpu cpu = g_cpu;

  fiber_switch(s_game_fiber);
  const uint32_t next_after_save = g_cpu.D[1];
  fiber_switch(s_game_fiber);
  fiber_switch(s_game_fiber);
  ASSERT_EQ(g_cpu.D[1], 12u);

  // Mismatched stack bounds: refused, nothing changes.
  std::vector<uint8_t> bad = exec;
  bad[20] ^= 0x10;
  DispatchFrame* frame = g_vantor_native_frame;
  EXPECT_EQ(glue_rb_exec_load(bad.data(), bad.size()), 0);
  EXPECT_EQ(glue_rb_exec_load(exec.data(), exec.size() - 1), 0);
  EXPECT_EQ(g_vantor_native_frame, frame);
  // The counter goes on from 12 to 15, so neither refused load touched the fiber's stack.
  fiber_switch(s_game_fiber);
  EXPECT_EQ(g_cpu.D[1], 15u);

  // Rewinds the stack to the save, where the counter was 3; the next pass gives 6 again instead of
  // 18.
  ASSERT_EQ(glue_rb_exec_load(exec.data(), exec.size()), 1);
  g_cpu = cpu;
  fiber_switch(s_game_fiber);
  EXPECT_EQ(g_cpu.D[1], next_after_save);
  EXPECT_EQ(next_after_save, 6u);
}

// The message shows only the low 24 bits of the target, hence $345678.
TEST(GlueFiberDeath, TailCallWithoutDispatchFrameExits2) {
  EXPECT_EXIT(
      {
        g_vantor_native_frame = nullptr;
        vantor_tail_call(0x12345678);
      },
      ::testing::ExitedWithCode(2), "recompiled tail call without dispatch frame at \\$345678");
}

// A routine that leaves a long pushed without saying so: the call site sees
// its stack pointer off by four.
void func_unbalanced() {
  GLUE_ENTER();
  g_cpu.A[7] -= 4;
  GLUE_RTS(0);
}

// The call puts its return address at $FFFDFC and the routine moves A7 on to $FFFDF8, which are
// the slot and post values in the strict message.
void call_unbalanced() {
  g_cpu.A[7] = 0xFFFE00;
  glue_call(0x003000, 0x003006, 0x003100, func_unbalanced, 20);
}

// The variable is set inside the death statement, so it changes the child process and not the
// tests that follow.
TEST(GlueFiberDeath, StrictJsrStackTurnsAMismatchIntoStatus3) {
  EXPECT_EXIT(
      {
        setenv("DURAVUR_STRICT_JSR_STACK", "", 1);
        bench_setup();
        call_unbalanced();
      },
      ::testing::ExitedWithCode(3),
      "JSR stack mismatch at \\$003000 -> \\$003100: pre=\\$00FFFE00 slot=\\$00FFFDFC post=\\$00FFFDF8");
}

// The variable is removed first because the environment may already hold it. Execution goes on
// with A7 four below its value before the call, as the extra long is still on the stack.
TEST(GlueFiber, StackMismatchIsRepairedWithoutTheStrictSwitch) {
  unsetenv("DURAVUR_STRICT_JSR_STACK");
  bench_setup();
  call_unbalanced();
  EXPECT_EQ(g_cpu.A[7], 0xFFFDFCu);  // post + 4
}

// A routine that tail-calls itself for ever.
void func_004000() {
  GLUE_ENTER();
  GLUE_BRA(004000);
}

void drain_forever() {
  bench_setup();
  // The frame lives on this function's stack and is made current before the drain, since a tail
  // call without a current frame also exits with 2. Only the message tells the two exits apart.
  DispatchFrame frame{1, 0x004000, nullptr, func_004000};
  g_vantor_native_frame = &frame;
  vantor_drain_tailcalls(&frame);
}

TEST(GlueFiberDeath, RunawayDrainExits2) {
  EXPECT_EXIT(drain_forever(), ::testing::ExitedWithCode(2), "recompiled tail-dispatch runaway at \\$004000");
}

// Writes to stderr because that is the stream a death test matches its pattern against.
void report_to_stderr(const char* text, uint32_t address, int kind, uint64_t) {
  std::fprintf(stderr, "REPORT[%s] $%06X kind %d\n", text, address, kind);
}

// Division by zero is vector 5 and an illegal instruction vector 4. The first two checks run
// without a report hook; the last two expect the report on the line after the trap message. The
// hook is global, so the old one is put back.
TEST(GlueFiberDeath, TrapsAbortWithTheirVectorAfterTheCrashReport) {
  const auto saved = g_m68k_access_hooks.crash_report;
  g_m68k_access_hooks.crash_report = nullptr;
  EXPECT_DEATH(glue_divu(0x001234, 5, 0), "m68k trap vec=5 pc=001234 opcode=0000");
  EXPECT_DEATH(m68k_illegal_trap(0x002222), "m68k trap vec=4 pc=002222 opcode=4AFC");
  g_m68k_access_hooks.crash_report = &report_to_stderr;
  EXPECT_DEATH(glue_divu(0x001234, 5, 0),
               "m68k trap vec=5 pc=001234 opcode=0000 .*\n"
               "REPORT\\[guest trap: vector 5 at \\$001234\\] \\$001234 kind -1");
  EXPECT_DEATH(m68k_illegal_trap(0x002222),
               "m68k trap vec=4 pc=002222 opcode=4AFC .*\n"
               "REPORT\\[guest trap: vector 4 at \\$002222\\] \\$002222 kind -1");
  g_m68k_access_hooks.crash_report = saved;
}

}  // namespace
