// The game's watchdogs: host stack notes at each further MiB and the runaway
// exit past 28 MiB, and the instruction watchdog (20,000,000 instructions
// without a yield) with its diagnostics.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/glue.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace {

constexpr size_t kMiB = size_t(1) << 20;
constexpr uint32_t kBodyPc = 0x2000;

std::function<void()> s_body;
void body_fn() { s_body(); }
const DispatchEntry kTable[] = {{kBodyPc, &body_fn}};

void report_to_stderr(const char* text, uint32_t address, int kind, uint64_t frame) {
  std::fprintf(stderr, "REPORT[%s] $%06X kind %d frame %llu\n", text, address, kind, (unsigned long long)frame);
}

// Runs `body` on the game fiber (entered through the dispatch table) until it
// yields or parks.
void run_on_game_fiber(std::function<void()> body) {
  setenv("DURAVUR_FLOOR", "1", 1);
  const uint32_t running = s_game_running;
  if (!s_game_fiber) glue_init(nullptr, 0);
  ASSERT_NE(s_game_fiber, nullptr);
  vantor_set_dispatch_table(kTable, 1);
  s_body = std::move(body);
  glue_restart_game_fiber(kBodyPc);
  fiber_switch(s_game_fiber);
  vantor_set_dispatch_table(nullptr, 0);
  s_game_running = running;  // the fiber stays; other tests run without a game
}

// Notes at s_game_stack_top - used (or + used when above).
void note_at(const char* reason, size_t used, bool above = false) {
  const uintptr_t top = s_game_stack_top;
  game_stack_note(reason, reinterpret_cast<const void*>(above ? top + used : top - used));
}

TEST(GlueWatchdogs, StackNotesReportEachFurtherMiBOfGrowth) {
  duravur_machine_power_on();
  g_frame_count = 7;
  struct Step {
    size_t used;
    bool above;
    bool reported;
  };
  const Step steps[] = {
      {kMiB / 2, false, false},     {kMiB - 1, false, false},  {kMiB, false, true},
      {kMiB + kMiB / 2, false, false}, {2 * kMiB - 1, false, false}, {2 * kMiB, false, true},
      {5 * kMiB + 3, false, true},  {6 * kMiB + 2, false, false}, {6 * kMiB + 3, false, true},
      {100 << 10, false, false},    {7 * kMiB + 3, true, true},  // distance counts in either direction
  };
  std::string out;
  run_on_game_fiber([&] {
    g_cpu.A[7] = 0x12FF8000;
    g_native_register_budget.in_irq = 1;
    for (const Step& s : steps) {
      testing::internal::CaptureStderr();
      note_at("spin-read", s.used, s.above);
      const std::string line = testing::internal::GetCapturedStderr();
      char expect[160];
      std::snprintf(expect, sizeof expect, "[STACK] reason=spin-read used=%zu frame=7 a7=FF8000 vblank_service=1\n",
                    s.used);
      EXPECT_EQ(line, s.reported ? std::string(expect) : std::string()) << s.used;
    }
    g_native_register_budget.in_irq = 0;
  });
  EXPECT_EQ(s_yield_site, uint32_t(YIELD_PARKED));
  // The main fiber's own stack is never noted.
  testing::internal::CaptureStderr();
  note_at("cycle-budget", 27 * kMiB);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

[[gnu::noinline]] void deep(int levels) {
  volatile char pad[4096];
  pad[0] = char(levels);
  if (levels > 0)
    deep(levels - 1);
  else
    glue_yield_to_main("cycle-budget", YIELD_BUDGET);
  pad[1] = pad[0];
}

TEST(GlueWatchdogs, YieldFromADeepHostStackIsNoted) {
  duravur_machine_power_on();
  testing::internal::CaptureStderr();
  run_on_game_fiber([] { deep(300); });  // about 1.2 MiB below the body's start
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_yield_site, uint32_t(YIELD_BUDGET)) << out;
  EXPECT_NE(out.find("[STACK] reason=cycle-budget used=1"), std::string::npos) << out;
  s_body = [] {};
  glue_restart_game_fiber(0);  // leaves the fiber at rest for the next test
  s_game_running = 0;
}

TEST(GlueWatchdogs, StackRunawayPast28MiBEndsTheProcessWithStatus2) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        duravur_machine_power_on();
        g_m68k_access_hooks.crash_report = &report_to_stderr;
        g_frame_count = 3;
        run_on_game_fiber([] {
          g_cpu.A[7] = 0xFF7F00;
          g_cpu.PC = 0x001234;
          note_at("z80-poll", 28 * kMiB - 1);  // reported, not fatal
          note_at("z80-poll", 28 * kMiB);
        });
        std::fprintf(stderr, "still running\n");
        std::exit(0);
      },
      testing::ExitedWithCode(2),
      "\\[STACK\\] reason=z80-poll used=29360127 frame=3 a7=FF7F00 vblank_service=0\n"
      "\\[STACK\\] reason=z80-poll used=29360128 frame=3 a7=FF7F00 vblank_service=0\n"
      "REPORT\\[game fiber stack runaway: 29360128 bytes used at z80-poll\\] \\$001234");
}

// ---------------------------------------------------------------- instruction watchdog

TEST(GlueWatchdogs, InstructionWatchdogAllowsExactlyTheLimit) {
  duravur_machine_power_on();
  NativeRegisterBudget& b = g_native_register_budget;
  b.active = 0;
  b.insn_mark = 1000;
  g_native_insn_count = 1000 + kInsnWatchdogLimit;  // 19,999,999 since the mark
  glue_check_vblank();
  // A slice moves the mark: the count may grow the whole limit again.
  b.insn_mark = g_native_insn_count;
  g_native_insn_count += kInsnWatchdogLimit;
  glue_check_vblank();
  g_native_insn_count = 0;
  b.insn_mark = 0;
}

// The count is kept modulo 2^32: a run measured across its wrap is still the
// run, both below the limit and past it.
TEST(GlueWatchdogs, InstructionWatchdogMeasuresAcrossTheCountsWrap) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  duravur_machine_power_on();
  NativeRegisterBudget& b = g_native_register_budget;
  b.active = 0;
  b.insn_mark = 0xFFFFFF00u;
  g_native_insn_count = 0xFFFFFF00u + kInsnWatchdogLimit;  // wraps to a small count
  ASSERT_LT(uint64_t(g_native_insn_count), b.insn_mark);
  glue_check_vblank();  // exactly the limit: allowed
  EXPECT_EXIT(
      {
        g_m68k_access_hooks.crash_report = &report_to_stderr;
        g_native_insn_count += 1;
        glue_check_vblank();
        std::exit(0);
      },
      testing::ExitedWithCode(2), "instruction watchdog: 20000000 native insns without yielding");
  g_native_insn_count = 0;
  b.insn_mark = 0;
}

TEST(GlueWatchdogs, InstructionWatchdogPrintsDiagnosticsAndEndsWithStatus2) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        duravur_machine_power_on();
        g_m68k_access_hooks.crash_report = &report_to_stderr;
        DuravurBus& bus = g_machine.bus;
        for (int i = 0; i < 32; i++) bus.z80_ram[i] = uint8_t(i == 0 ? 0xF3 : i == 5 ? 0xC3 : 0);
        bus.z80_ram[0x1FFF] = 0x76;
        bus.z80_busreq = 0;
        bus.z80_reset = 1;
        bus.z80_bank = 0x1AB;
        g_machine.z80[0].pc = 0x0004;
        g_ram[0xF00D] = 0x5A;
        g_ram[0xF00A] = 0x12;
        g_ram[0xF00B] = 0x34;
        g_cpu.PC = 0x01234567;
        m68k_read16(0xFF0010);  // one access in the bus ring
        g_native_register_budget.insn_mark = 50;
        g_native_insn_count = 50 + kInsnWatchdogLimit + 1;
        glue_check_vblank();
        std::exit(0);
      },
      testing::ExitedWithCode(2),
      "\\[OWN-DIAG\\] cpuPC=\\$234567 z80pc=\\$0004 z80_run=1 busreq=0 reset_off=1 bank=\\$1AB nz_z80ram=3 "
      "ram_F00D=\\$5A ram_F00A=\\$1234\n"
      "\\[OWN-DIAG\\] z80_ram\\[0..0x1F\\]: F3 00 00 00 00 C3( 00){26}  \\| around z80pc\\[\\$0004-8..\\+8\\]: "
      "F3 00 00 00 00 C3( 00){7}\n"
      "REPORT\\[instruction watchdog: 20000000 native insns without yielding\\] \\$234567 kind -1 frame 0\n"
      "(.|\n)*Bus ring(.|\n)*R16 \\$FF0010");
}

TEST(GlueWatchdogs, InterpretedEndlessLoopTripsTheInstructionWatchdog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        duravur_machine_power_on();
        glue_install_access_hooks();
        g_m68k_access_hooks.crash_report = &report_to_stderr;
        g_machine.bus.z80_busreq = 1;  // Z80 stopped
        g_ram[0x0600] = 0x60;          // $FF0600: BRA.S * (no memory access, no yield)
        g_ram[0x0601] = 0xFE;
        g_vblank_threshold = 0;  // every charge runs the threshold check
        g_native_register_budget.active = 0;
        g_native_register_budget.insn_mark = 0;
        g_native_insn_count = kInsnWatchdogLimit - 10;
        vantor_run_ram_code(0xFF0600);
        std::exit(0);
      },
      testing::ExitedWithCode(2),
      "\\[OWN-DIAG\\] cpuPC=\\$FF0600 z80pc=\\$0000 z80_run=0 busreq=1 (.|\n)*"
      "instruction watchdog: 20000000 native insns without yielding");
}

}  // namespace
