// Line budget, vblank wait, interrupt delivery, traps, and the out-of-line
// parts of the translated-routine helpers.
#include "runtime/glue.h"

#include <cpuid.h>

#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_exec.h"
#include "runtime/machine.h"
#include "runtime/sched_layout.h"

// Set once the vblank wait has brought the accumulator up to the threshold, so that
// glue_frame_settle does not do it a second time. glue_frame_settle clears it for the next frame.
uint32_t s_vblank_fired_this_frame;
uint32_t s_vblank_executed_this_frame;
uint32_t s_rte_real;
uint32_t s_rte_dummy;
uint32_t g_early_return;
uint32_t s_main_cpu_clock;
uint32_t s_main_cpu_stalls;
uint32_t s_irq_in_progress;
uint32_t s_game_yielded_vblank;
// Cycles that handlers run from the scheduler side have used outside a slice. glue_line_slice pays
// them back by shortening or skipping later slices.
uint32_t s_irq_cycle_debt;
// Level behind the current debt: 6 after a vertical handler, 4 after a horizontal one unless a
// higher level is already noted. It returns to 0 when the debt is paid.
uint32_t s_irq_cycle_debt_level;
uint64_t s_chunk_cycles;
uint32_t s_own_vint_latched;
uint32_t s_own_hint_latched;
// Level of the interrupt that the game fiber has to run itself when it resumes inside the vblank
// wait; 0 means none.
uint32_t s_pending_irq;
uint32_t s_state_requested;
uint32_t s_state_parked;
uint32_t s_line_base;
uint32_t s_z80_off;
int g_pacing_mode;
int s_interleave_irq = -1;
RuntimeServices g_runtime_services;

// The return-unwind counter is never null.
static const bool s_rte_ptr_ready = [] {
  if (!g_rte_pending_ptr) g_rte_pending_ptr = &s_rte_real;
  return true;
}();

static int access_yield(int site, const char* reason) { return glue_yield_to_main(reason, uint32_t(site)); }

void glue_install_access_hooks() {
  (void)s_rte_ptr_ready;
  g_m68k_access_hooks.check_cycle_budget = &check_cycle_budget;
  g_m68k_access_hooks.yield_to_main = &access_yield;
  glue_budget_close();  // the next slice opens the deadline again for this hook
  vantor_sync_interp_hooks();
}

// Returns 0 at once when there is no main fiber to switch to. Otherwise 1 is returned much later,
// when something switches back to the game fiber, so globals may have changed across the call.
int glue_yield_to_main(const char* reason, uint32_t site) {
  if (!s_main_fiber) return 0;
  // Its address lies in the current host stack frame, which gives game_stack_note a position on
  // the stack; volatile keeps the variable in memory.
  volatile char here = 0;
  game_stack_note(reason, const_cast<const char*>(&here));
  s_yield_site = site;
  fiber_switch(s_main_fiber);
  return 1;
}

// ---------------------------------------------------------------- budget

[[gnu::noinline]] static void budget_spent() {
  g_chunk_yield_count += 1;
  s_watchdog_counter = 0;
  glue_yield_to_main("cycle-budget", YIELD_BUDGET);
}

// The budget check's body; glue_check_vblank runs it inline after every
// interpreted instruction. The deadline stays right while the counter does not
// go back behind the mark.
static inline void budget_check_inline() {
  NativeRegisterBudget& b = g_native_register_budget;
  const uint32_t m = b.audio_mark, c = g_audio_cycle_counter;
  // cycles_left may be stale while a deadline is open, so it is rebuilt before the elapsed cycles
  // are taken off. With mark 1000, deadline 1100 and the counter at 1040, it becomes 100, then 60.
  // The new mark 1040 plus 60 is still 1100, which is why the deadline needs no change.
  glue_budget_settle();
  s_main_cpu_stalls = 0;
  if (m < c)
    b.cycles_left -= int32_t(c - m);
  else if (m > c)
    b.deadline = 0;
  // Moving the mark in both cases makes the next check count from here, so no cycle is charged
  // twice.
  b.audio_mark = c;
  if (b.cycles_left > 0) return;
  budget_spent();
}

void check_cycle_budget() { budget_check_inline(); }

[[noreturn]] static void insn_watchdog(uint64_t count) {
  char text[128];
  snprintf(text, sizeof text, "instruction watchdog: %llu native insns without yielding", (unsigned long long)count);
  const DuravurBus& bus = g_machine.bus;
  const Z80Cpu& z = g_machine.z80[0];
  int nonzero = 0;
  // A count of zero in the report shows that no program was loaded into the Z80's RAM, or that it
  // was cleared.
  for (size_t i = 0; i < kZ80RamSize; i++) nonzero += bus.z80_ram[i] != 0;
  fprintf(stderr,
          "[OWN-DIAG] cpuPC=$%06X z80pc=$%04X z80_run=%d busreq=%d reset_off=%d bank=$%03X nz_z80ram=%d "
          "ram_F00D=$%02X ram_F00A=$%02X%02X\n",
          g_cpu.PC & 0xFFFFFF, z.pc, (!bus.z80_busreq && bus.z80_reset) ? 1 : 0, bus.z80_busreq, bus.z80_reset,
          bus.z80_bank & 0x1FF, nonzero, g_ram[0xF00D], g_ram[0xF00A], g_ram[0xF00B]);
  fprintf(stderr, "[OWN-DIAG] z80_ram[0..0x1F]:");
  for (int i = 0; i < 32; i++) fprintf(stderr, " %02X", bus.z80_ram[i]);
  fprintf(stderr, "  | around z80pc[$%04X-8..+8]:", z.pc);
  // The window is clipped to the Z80 RAM: with pc 3 it runs from -5 to 11 and prints bytes 0 to
  // 11.
  for (int i = int(z.pc) - 8; i <= int(z.pc) + 8; i++)
    if (i >= 0 && i < int(kZ80RamSize)) fprintf(stderr, " %02X", bus.z80_ram[i]);
  fprintf(stderr, "\n");
  if (g_m68k_access_hooks.crash_report) g_m68k_access_hooks.crash_report(text, g_cpu.PC & 0xFFFFFF, -1, g_frame_count);
  dump_bus_ring();
  fflush(stderr);
  exit(2);
}

void glue_check_vblank() {
  const NativeRegisterBudget& b = g_native_register_budget;
  // insn_mark is taken when a slice begins and again when it ends, so the count covers the time
  // since the last of these. The watchdog test below applies even when no budget is active.
  const uint32_t run = uint32_t(g_native_insn_count - b.insn_mark);  // modulo 2^32
  if (run > kInsnWatchdogLimit) [[unlikely]]
    insn_watchdog(run);
  // Inside a scheduler-side handler the budget is not consulted, because a yield there would leave
  // the handler half run. Outside a slice there is no budget to spend.
  if (b.active && !b.in_irq && g_cycle_accumulator > kBudgetAccumulatorGate) budget_check_inline();
}

int duravur_native_register_span_ready(uint32_t n) {
  glue_budget_settle();
  const NativeRegisterBudget& b = g_native_register_budget;
  const uint32_t t = g_vblank_threshold, a = g_cycle_accumulator;
  // The span ends below both the threshold and the gate, so stepping through it would have
  // triggered no check. With t = 255712 and a = 255700, n = 11 ends at 255711 and passes; n = 12
  // falls through to the tests below.
  if (t <= kBudgetAccumulatorGate + 1 && a < t && n < t - a) return 1;
  const uint32_t run = uint32_t(g_native_insn_count - b.insn_mark);  // modulo 2^32
  // Leaves room for at least three more instructions before the watchdog limit: a run of 19999997
  // passes, 19999998 does not.
  if (run > kInsnWatchdogLimit || kInsnWatchdogLimit + 1 - run < 3) return 0;
  if (uint64_t(a) + n > 0xFFFFFFFFu || uint64_t(g_audio_cycle_counter) + n > 0xFFFFFFFFu) return 0;
  if (!b.active || b.in_irq) return 1;
  // At or below the gate the budget is not consulted, so the span may end on the gate itself but
  // not beyond it.
  if (a <= kBudgetAccumulatorGate) return n < kBudgetAccumulatorGate + 1 - a ? 1 : 0;
  if (b.cycles_left <= 0 || b.audio_mark > g_audio_cycle_counter) return 0;
  const uint32_t used = g_audio_cycle_counter - b.audio_mark;
  if (used >= uint32_t(b.cycles_left)) return 0;
  // Strictly less, because a check that finds zero cycles left yields. With 100 left and 40 used
  // since the mark, 59 is accepted and 60 is refused.
  return n < uint32_t(b.cycles_left) - used ? 1 : 0;
}

// ---------------------------------------------------------------- interrupts

// What an interrupt handler must leave as it found: the top 256 bytes of work
// RAM (its stack), A7, SR, PC and the stack displacement.
struct IrqFrame {
  uint8_t ram[kIrqRamSaveSize];
  uint32_t a7, pc;
  uint16_t sr;
  int32_t popped;
};

static void irq_frame_save(IrqFrame* f) {
  // The mask turns the guest address into an offset in g_ram: $FEFE up to and including $FFFD.
  // Handlers start with A7 at $FFFFFE, so what they push lands in this window as long as they stay
  // within 256 bytes.
  memcpy(f->ram, &g_ram[kIrqRamSaveStart & 0xFFFF], kIrqRamSaveSize);
  f->a7 = g_cpu.A[7];
  f->sr = g_cpu.SR;
  f->pc = g_cpu.PC;
  f->popped = g_split_sp_popped;
  // The handler starts with no displacement of its own; the interrupted code's value is already in
  // the frame.
  g_split_sp_popped = 0;
}

static void irq_frame_restore_ram(const IrqFrame* f) {
  memcpy(&g_ram[kIrqRamSaveStart & 0xFFFF], f->ram, kIrqRamSaveSize);
}

static void irq_frame_restore_regs(const IrqFrame* f) {
  g_cpu.A[7] = f->a7;
  g_cpu.SR = f->sr;
  g_cpu.PC = f->pc;
  g_split_sp_popped = f->popped;
}

static uint32_t vector(uint32_t address) { return m68k_read32(address) & 0xFFFFFF; }

// Runs the game's handler for level 6 (vertical) or 4 (horizontal).
static void run_handler(int level) {
  if (duravur_force_interp()) {
    // A vector into work RAM (a handler or trampoline the game installed there)
    // runs through the RAM-code runner, which also ends at the handler's RTE.
    const uint32_t pc = vector(level == 6 ? 0x78 : 0x70);
    if (pc >= 0xFF0000)
      vantor_run_ram_code(pc);
    else
      m68k_interp_run_handler(pc);
  } else {
    void (*handler)() = level == 6 ? g_game_spec.vblank : g_game_spec.hblank;
    // A game record without this handler makes the interrupt a no-op; the callers still save and
    // restore around it.
    if (handler) handler();
  }
}

static int interleave_irq() {
  // The environment is read on the first call and the answer kept. Unset, empty, or starting with
  // 0 means off.
  if (s_interleave_irq < 0) {
    const char* v = getenv("DURAVUR_INTERLEAVE_IRQ");
    s_interleave_irq = (v && v[0] && v[0] != '0') ? 1 : 0;
  }
  return s_interleave_irq;
}

// A handler run from the scheduler side (vertical: level 6, horizontal: 4).
static void deliver_from_scheduler(int level) {
  NativeRegisterBudget& b = g_native_register_budget;
  IrqFrame f;
  irq_frame_save(&f);
  // A fixed stack top keeps the handler's pushes inside the saved window, wherever the interrupted
  // code had its stack.
  g_cpu.A[7] = 0xFFFFFE;
  b.in_irq = 1;
  glue_budget_close();  // a handler's accesses make no budget check
  const uint32_t rebase = g_68k_stamp_rebase;
  // Chosen so that the counter times 7 plus the rebase equals the current position in the frame
  // when the handler starts. With the line base at 34200, offset 0 and the counter at 5000, the
  // rebase is -800 modulo 2^32; ten cycles later the sum is 34270.
  g_68k_stamp_rebase = s_line_base + s_z80_off - g_audio_cycle_counter * 7;
  *g_rte_pending_ptr = 0;
  const uint8_t vblank = g_machine.vdp.vblank;
  // The handler gets its own unwind counter, so an unwind it starts cannot be taken for one of the
  // interrupted routine.
  g_rte_pending_ptr = &s_rte_dummy;
  // A vertical handler that reads the VDP status sees blanking, whatever the flag was; the saved
  // value is put back afterwards.
  if (level == 6) g_machine.vdp.vblank = 1;
  const uint32_t c0 = g_audio_cycle_counter;
  s_rte_dummy = 0;
  run_handler(level);
  // The handler ran outside a slice, so its cycles are owed by the game's coming lines.
  s_irq_cycle_debt += g_audio_cycle_counter - c0;
  if (level == 6) {
    if (s_irq_cycle_debt != 0) s_irq_cycle_debt_level = 6;
  } else if (s_irq_cycle_debt != 0 && s_irq_cycle_debt_level <= 3) {
    s_irq_cycle_debt_level = 4;
  }
  g_68k_stamp_rebase = rebase;
  g_machine.vdp.vblank = vblank;
  irq_frame_restore_ram(&f);
  g_rte_pending_ptr = &s_rte_real;
  s_rte_real = 0;
  b.in_irq = 0;
  irq_frame_restore_regs(&f);
  // A vertical interrupt ends the game's wait: with the flag cleared, the frame driver hands out
  // slices again. A horizontal one leaves the game waiting.
  if (level == 6) s_game_yielded_vblank = 0;
}

void own_deliver_vint() {
  (void)duravur_force_interp();
  deliver_from_scheduler(6);
}

void glue_own_interrupt(int level) {
  if (level != 4) return;
  // This SR bit is the top bit of the interrupt mask and is set for masks 4 to 7, which hold back
  // level 4. The request stays latched until glue_deliver_latched finds the mask lowered.
  if (g_cpu.SR & 0x0400) {
    s_own_hint_latched = 1;
    return;
  }
  s_own_hint_latched = 0;
  deliver_from_scheduler(4);
}

void glue_yield_for_vblank() {
  s_watchdog_counter = 0;
  if (FILE* log = g_runtime_services.yield_log)
    fprintf(log, "%llu %u %u %u\n", (unsigned long long)g_frame_count, uint32_t(g_cycle_accumulator), glue_peek32(0x0001C6),
            glue_peek8(0x000000));
  if (g_cpu.A[7] > 0xFFFFFE) g_cpu.A[7] = 0xFFFFFE;
  // Must be set before the switch, since the frame driver reads it to withhold slices while the
  // game waits.
  s_game_yielded_vblank = 1;
  glue_yield_to_main("WaitForVint", YIELD_VBLANK_WAIT);
  // Interrupts deferred into the wait run here, on the game fiber.
  while (s_pending_irq != 0) {
    const int level = int(s_pending_irq);
    IrqFrame f;
    irq_frame_save(&f);
    const uint8_t vblank = g_machine.vdp.vblank;
    // Cleared before the handler runs, so that a request made while it runs is kept and the loop
    // goes round again.
    s_pending_irq = 0;
    // Raises the mask to the level being served, as the processor does: SR $2300 with level 6
    // becomes $2600. The saved SR comes back with the registers.
    g_cpu.SR = uint16_t((g_cpu.SR & 0xF8FF) | ((level << 8) & 0x0700));
    g_cpu.A[7] = 0xFFFFFE;
    // This handler runs on the game fiber with the budget still in force, so it can yield and span
    // several lines. While the flag is set, glue_raise_vint and glue_raise_hint latch new
    // interrupts instead of nesting them.
    s_irq_in_progress = 1;
    g_machine.vdp.vblank = 1;
    *g_rte_pending_ptr = 0;
    g_rte_pending_ptr = &s_rte_dummy;
    s_rte_dummy = 0;
    run_handler(level);
    g_rte_pending_ptr = &s_rte_real;
    s_rte_real = 0;
    irq_frame_restore_ram(&f);
    g_machine.vdp.vblank = vblank;
    irq_frame_restore_regs(&f);
    s_irq_in_progress = 0;
    s_game_yielded_vblank = 0;
  }
  if (!s_vblank_fired_this_frame) {
    // The wait gives up the rest of the frame, so the accumulator is moved forward to the
    // threshold; it is not moved back when already past it.
    if (g_cycle_accumulator < g_vblank_threshold) g_cycle_accumulator = g_vblank_threshold;
    glue_check_vblank();
    s_vblank_fired_this_frame = 1;
  }
  if (g_pacing_mode == 0) g_cycle_accumulator = 0;
}

// A guest trap ends the process: its line, the crash report, abort.
[[noreturn]] static void guest_trap(uint32_t vector, uint32_t pc, uint32_t opcode) {
  fprintf(stderr, "[ILLEGAL] m68k trap vec=%u pc=%06X opcode=%04X \xE2\x80\x94 abort\n", vector, pc & 0xFFFFFF, opcode);
  if (g_m68k_access_hooks.crash_report) {
    char text[96];
    snprintf(text, sizeof text, "guest trap: vector %u at $%06X", vector, pc & 0xFFFFFF);
    g_m68k_access_hooks.crash_report(text, pc & 0xFFFFFF, -1, g_frame_count);
  }
  // abort need not flush the streams, so the report is pushed out first.
  fflush(stderr);
  abort();
}

void m68k_trap_vector() { guest_trap(5u, g_cpu.PC, 0u); }

// The report shows the ILLEGAL opcode $4AFC without reading the word at pc.
void m68k_illegal_trap(uint32_t pc) { guest_trap(4u, pc, 0x4AFCu); }

// ---------------------------------------------------------------- frame driver side

uint32_t glue_line_slice() {
  // Debt is paid just on lines where the frame driver asks for a slice, not while the game is
  // parked or waiting. If a line had 500 cycles, a debt of 1200 would give slices of 0, 0 and 300.
  if (s_irq_cycle_debt == 0) return kCpuCyclesPerLine;
  if (s_irq_cycle_debt < kCpuCyclesPerLine) {
    const uint32_t size = kCpuCyclesPerLine - s_irq_cycle_debt;
    s_irq_cycle_debt = 0;
    s_irq_cycle_debt_level = 0;
    return size;
  }
  s_irq_cycle_debt -= kCpuCyclesPerLine;
  if (s_irq_cycle_debt == 0) s_irq_cycle_debt_level = 0;
  return 0;
}

void glue_slice_begin(uint32_t size) {
  NativeRegisterBudget& b = g_native_register_budget;
  s_chunk_cycles = size;
  b.cycles_left = int32_t(size);
  b.divisor = 1;
  b.audio_mark = g_audio_cycle_counter;
  s_main_cpu_stalls = 0;
  // Restarts the watchdog's count, so its limit applies to one slice.
  b.insn_mark = g_native_insn_count;
  b.active = 1;
  // The one-compare check of work-RAM and ROM accesses: only under the
  // coroutine layer's own check, outside a handler, with the work-RAM gate
  // open and a slice end the counter can reach without wrapping.
  const uint64_t end = uint64_t(b.audio_mark) + uint32_t(b.cycles_left);
  const bool open = !b.in_irq && g_m68k_access_hooks.check_cycle_budget == &check_cycle_budget &&
                    (g_m68k_fast & M68K_FAST_RAM) && b.cycles_left > 0 && end <= 0xFFFFFFFFu;
  // The deadline is the absolute counter value at which the slice is spent, so an access needs one
  // comparison; 0 sends it to the full check.
  b.deadline = open ? uint32_t(end) : 0;
}

void glue_slice_end() {
  NativeRegisterBudget& b = g_native_register_budget;
  // Closing first writes cycles_left back from the deadline, which would otherwise be lost.
  glue_budget_close();
  b.active = 0;
  b.insn_mark = g_native_insn_count;
}

void glue_run_slice(uint32_t size) {
  glue_slice_begin(size);
  // Returns when the game yields, whether its budget is spent or it is waiting.
  fiber_switch(s_game_fiber);
  glue_slice_end();
}

void glue_deliver_latched(uint8_t vdp_reg0) {
  if (!s_game_running) return;
  // The vertical interrupt goes first, as the higher level. Its handler restores SR, so the
  // horizontal test below sees the interrupted code's mask.
  if (s_own_vint_latched && ((g_cpu.SR >> 8) & 7) < 6) {
    s_own_vint_latched = 0;
    own_deliver_vint();
  }
  // vdp_reg0 is the value the frame driver read before the line's slice. While its interrupt
  // enable bit is clear, the request stays latched.
  if (s_own_hint_latched && !s_irq_in_progress && !s_pending_irq && (vdp_reg0 & 0x10) && !(g_cpu.SR & 0x0400))
    glue_own_interrupt(4);
}

void glue_raise_vint() {
  if (!s_game_running) return;
  if (!s_irq_in_progress && ((g_cpu.SR >> 8) & 7) < 6 && !g_native_register_budget.in_irq) {
    s_own_vint_latched = 0;
    // In interleaved mode a waiting game runs the handler itself. Clearing the wait flag makes the
    // driver give it a slice on the next line, and it resumes in glue_yield_for_vblank with level
    // 6 pending.
    if (interleave_irq() && s_game_yielded_vblank) {
      s_pending_irq = 6;
      s_game_yielded_vblank = 0;
    } else {
      own_deliver_vint();
    }
  } else {
    // A flag, not a count: several vertical interrupts held back together are delivered as one.
    s_own_vint_latched = 1;
  }
}

void glue_raise_hint() {
  if (!s_game_running) return;
  if (s_irq_in_progress)
    s_own_hint_latched = 1;
  else
    glue_own_interrupt(4);
}

void glue_frame_settle() {
  if (!s_vblank_fired_this_frame) {
    if (g_cycle_accumulator < g_vblank_threshold) g_cycle_accumulator = g_vblank_threshold;
    glue_check_vblank();
  }
  s_vblank_fired_this_frame = 0;
  s_vblank_executed_this_frame = 0;
  // The counter restarts with each frame; the next glue_slice_begin takes a fresh mark from it, so
  // the step back does not disturb the budget.
  g_audio_cycle_counter = 0;
}

// ---------------------------------------------------------------- helper layer, out of line

bool glue_call_mismatch(int dynamic, uint32_t site, uint32_t target, uint32_t pre, uint32_t slot, uint32_t post,
                        uint32_t cycles) {
  // Strict mode turns a mismatch into a fatal error with exit code 3, before any unwinding is
  // considered.
  if (getenv("DURAVUR_STRICT_JSR_STACK")) {
    if (dynamic)
      fprintf(stderr, "dynamic JSR stack mismatch at $%06X: pre=$%08X slot=$%08X post=$%08X\n", site, pre, slot, post);
    else
      fprintf(stderr, "JSR stack mismatch at $%06X -> $%06X: pre=$%08X slot=$%08X post=$%08X\n", site, target, pre,
              slot, post);
    fflush(stderr);
    exit(3);
  }
  // A pending unwind is consumed one level per call: a count of 2 makes two calls return true, and
  // the third finds 0 and carries on with A7 set from post.
  if (*g_rte_pending_ptr != 0) {
    *g_rte_pending_ptr -= 1;
    glue_charge(cycles);
    return true;
  }
  g_cpu.A[7] = post + 4;
  return false;
}

void glue_wait_loop_yield() {
  // A handler run from the scheduler side is not on the game fiber, so it must run through without
  // a switch.
  if (g_native_register_budget.in_irq || !s_main_fiber) return;
  s_watchdog_counter = 0;
  glue_yield_to_main("irq-poll", YIELD_WAIT_LOOP);
}

// MOVEM register by register, when the run cannot be served at once.
uint32_t glue_movem_store_each(uint16_t mask, uint32_t address, int long_size) {
  // Registers go out in ascending order, bit 0 being D0 and bit 15 A7. The result is the address
  // just past the last one, or the start address for an empty mask.
  for (int i = 0; i < 16; i++) {
    if (!(mask & (1u << i))) continue;
    const uint32_t r = glue_movem_reg(i);
    if (long_size) {
      m68k_write32(address, r);
      address += 4;
    } else {
      m68k_write16(address, r & 0xFFFF);
      address += 2;
    }
  }
  return address;
}

uint32_t glue_movem_predec_each(uint16_t reversed_mask, uint32_t address, int long_size) {
  for (int i = 0; i < 16; i++) {
    if (!(reversed_mask & (1u << i))) continue;
    // The predecrement form has its mask reversed, bit 0 being A7, so registers are stored from
    // the highest down. Mask $0003 with longs from $1000 puts A7 at $0FFC and A6 at $0FF8, and
    // returns $0FF8.
    const uint32_t r = glue_movem_reg(15 - i);
    if (long_size) {
      address -= 4;
      m68k_write32(address, r);
    } else {
      address -= 2;
      m68k_write16(address, r & 0xFFFF);
    }
  }
  return address;
}

uint32_t glue_movem_load_each(uint16_t mask, uint32_t address, int long_size) {
  for (int i = 0; i < 16; i++) {
    if (!(mask & (1u << i))) continue;
    uint32_t v;
    if (long_size) {
      v = m68k_read32(address);
      address += 4;
    } else {
      // A word load fills the whole register, data registers included: $8000 becomes $FFFF8000.
      v = glue_sext16(m68k_read16(address));
      address += 2;
    }
    glue_movem_reg(i) = v;
  }
  return address;
}

// ---------------------------------------------------------------- "sched" section

void glue_sched_store(SchedSection* s) {
  // Without this the record could hold a cycles_left from before the last accesses, since the
  // deadline itself is not stored.
  glue_budget_settle();
  const NativeRegisterBudget& b = g_native_register_budget;
  // Clears any padding too, so equal states give equal bytes.
  memset(s, 0, sizeof *s);
  s->frame_count = g_frame_count;
  s->cycle_accumulator = g_cycle_accumulator;
  s->vblank_threshold = g_vblank_threshold;
  s->audio_cycle_counter = g_audio_cycle_counter;
  s->stamp_rebase_68k = g_68k_stamp_rebase;
  s->hybrid_cycle_counter_lo = uint32_t(g_hybrid_cycle_counter);
  s->vblank_fired_this_frame = s_vblank_fired_this_frame;
  s->vblank_executed_this_frame = s_vblank_executed_this_frame;
  s->rte_real = s_rte_real;
  s->rte_dummy = s_rte_dummy;
  // A host address means nothing in another process, so the pointer is stored as a choice between
  // the two counters.
  s->rte_pending_is_dummy = g_rte_pending_ptr == &s_rte_dummy ? 1 : 0;
  s->early_return = g_early_return;
  s->budget_in_irq = b.in_irq;
  s->game_running = s_game_running;
  s->game_fiber_resume_pc = s_game_fiber_resume_pc;
  s->yield_site = s_yield_site;
  s->main_cpu_clock = s_main_cpu_clock;
  s->budget_divisor = b.divisor;
  s->main_cpu_stalls = s_main_cpu_stalls;
  s->irq_in_progress = s_irq_in_progress;
  s->budget_cycles_left = b.cycles_left;
  s->game_yielded_vblank = s_game_yielded_vblank;
  s->irq_cycle_debt = s_irq_cycle_debt;
  s->irq_cycle_debt_level = s_irq_cycle_debt_level;
  s->budget_audio_mark = b.audio_mark;
  s->budget_active = b.active;
  s->chunk_cycles_lo = uint32_t(s_chunk_cycles);
  s->own_vint_latched = s_own_vint_latched;
  s->own_hint_latched = s_own_hint_latched;
  s->pending_irq = s_pending_irq;
  s->state_requested = s_state_requested;
  s->state_parked = s_state_parked;
  s->spin_addr = s_spin_addr;
  s->spin_count = s_spin_count;
  s->z80poll_last_addr = s_z80poll_last_addr;
  s->z80poll_streak = s_z80poll_streak;
  s->in_floor = s_in_floor;
  s->watchdog_counter = s_watchdog_counter;
  s->split_sp_popped = g_split_sp_popped;
}

void glue_sched_load(const SchedSection* s) {
  NativeRegisterBudget& b = g_native_register_budget;
  b.deadline = 0;  // the record's budget replaces the running one
  g_frame_count = s->frame_count;
  g_cycle_accumulator = s->cycle_accumulator;
  g_vblank_threshold = s->vblank_threshold;
  g_audio_cycle_counter = s->audio_cycle_counter;
  g_68k_stamp_rebase = s->stamp_rebase_68k;
  // The record holds the low 32 bits, so the upper half of the counter restarts at zero.
  g_hybrid_cycle_counter = s->hybrid_cycle_counter_lo;
  s_vblank_fired_this_frame = s->vblank_fired_this_frame;
  s_vblank_executed_this_frame = s->vblank_executed_this_frame;
  s_rte_real = s->rte_real;
  s_rte_dummy = s->rte_dummy;
  g_rte_pending_ptr = s->rte_pending_is_dummy ? &s_rte_dummy : &s_rte_real;
  g_early_return = s->early_return;
  b.in_irq = s->budget_in_irq;
  s_game_running = s->game_running;
  s_game_fiber_resume_pc = s->game_fiber_resume_pc;
  s_yield_site = s->yield_site;
  s_main_cpu_clock = s->main_cpu_clock;
  b.divisor = s->budget_divisor;
  s_main_cpu_stalls = s->main_cpu_stalls;
  s_irq_in_progress = s->irq_in_progress;
  b.cycles_left = s->budget_cycles_left;
  s_game_yielded_vblank = s->game_yielded_vblank;
  s_irq_cycle_debt = s->irq_cycle_debt;
  s_irq_cycle_debt_level = s->irq_cycle_debt_level;
  b.audio_mark = s->budget_audio_mark;
  // An active budget goes on from cycles_left and audio_mark; with the deadline at 0, accesses
  // take the full check until the next glue_slice_begin.
  b.active = s->budget_active;
  s_chunk_cycles = s->chunk_cycles_lo;
  s_own_vint_latched = s->own_vint_latched;
  s_own_hint_latched = s->own_hint_latched;
  s_pending_irq = s->pending_irq;
  s_state_requested = s->state_requested;
  s_state_parked = s->state_parked;
  s_spin_addr = s->spin_addr;
  s_spin_count = s->spin_count;
  s_z80poll_last_addr = s->z80poll_last_addr;
  s_z80poll_streak = s->z80poll_streak;
  s_in_floor = s->in_floor;
  s_watchdog_counter = s->watchdog_counter;
  g_split_sp_popped = s->split_sp_popped;
}

bool glue_host_cpu_supported() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  // __get_cpuid returns 0 when the processor lacks this extended leaf, which counts as
  // unsupported.
  if (!__get_cpuid(0x80000001, &a, &b, &c, &d)) return false;
  return (c & 1u) != 0;  // LAHF/SAHF in 64-bit mode
}
