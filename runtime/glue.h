// The glue between translated guest code and the runtime: the scheduler's
// state, the line budget, the vblank wait, interrupt delivery and traps.
// The helper layer every translated routine is written with is glue_helpers.h.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/cpu.h"

struct SchedSection;

// Scheduler state (stored as the snapshot section "sched").
extern uint32_t s_vblank_fired_this_frame;
extern uint32_t s_vblank_executed_this_frame;
extern uint32_t s_rte_real;   // the return-unwind counter of the game
extern uint32_t s_rte_dummy;  // the counter in force while an interrupt handler runs
extern uint32_t g_early_return;
extern uint32_t s_main_cpu_clock;  // always 0
extern uint32_t s_main_cpu_stalls;
extern uint32_t s_irq_in_progress;  // a deferred interrupt runs inside the vblank wait
extern uint32_t s_game_yielded_vblank;
extern uint32_t s_irq_cycle_debt;
extern uint32_t s_irq_cycle_debt_level;
extern uint64_t s_chunk_cycles;
extern uint32_t s_own_vint_latched;
extern uint32_t s_own_hint_latched;
extern uint32_t s_pending_irq;
extern uint32_t s_state_requested;
extern uint32_t s_state_parked;
extern uint32_t s_line_base;  // master clock of the current line within the frame
extern uint32_t s_z80_off;    // master-clock offset of the running Z80 instruction in the line
extern int g_pacing_mode;     // 0 "fiber", 1 "accurate"
extern int s_interleave_irq;  // -1 until DURAVUR_INTERLEAVE_IRQ is read

inline constexpr uint32_t kBudgetAccumulatorGate = 255711;  // above it every check consults the budget
inline constexpr uint64_t kInsnWatchdogLimit = 19999999;
inline constexpr size_t kIrqRamSaveSize = 256;  // $FFFEFE-$FFFFFD
inline constexpr uint32_t kIrqRamSaveStart = 0xFFFEFE;

// Services the runtime uses but does not own (evidence, the yield log, paths);
// filled by the runner at start-up. Every member may be null. Crash reports go
// through g_m68k_access_hooks.crash_report.
struct RuntimeServices {
  bool (*evidence_enabled)();
  void (*evidence_session_start)(const char* game_id, const char* game_name);
  // Records address in evidence file n (0 dispatch misses, 1 floor coverage,
  // 2 interior labels, 3 floor unsafe) with the session/frame comment and
  // the extra text (may be null), when it is not there yet; a new entry
  // requests the file's write itself.
  void (*evidence_note)(int file, uint32_t address, const char* extra);
  // Requests the write of evidence file n (after floor-coverage entries).
  void (*evidence_sync)(int file);
  void (*floor_record_coverage)(uint32_t address, uint32_t missed_entry);
  // Builds the path of a file beside the executable; 0 on failure.
  int (*exe_relative)(const char* name, char* out, size_t size);
  FILE* yield_log;
};
extern RuntimeServices g_runtime_services;

// Installs the access layer's hooks (budget check, yields). glue_init calls it.
void glue_install_access_hooks();

// The line budget check of every guest access and threshold check.
void check_cycle_budget();
// Called when g_cycle_accumulator reaches g_vblank_threshold.
void glue_check_vblank();

// True when the processor runs LAHF in 64-bit mode, which the helper layer
// uses to read the host's flags after an add, subtract, compare or test.
bool glue_host_cpu_supported();
// 1 when a closed-form register span of `cycles` may be stored at once.
int duravur_native_register_span_ready(uint32_t cycles);
// The game waits for the vertical interrupt.
void glue_yield_for_vblank();
// Runs the vertical-interrupt handler now, from the scheduler side.
void own_deliver_vint();
// Raises the horizontal interrupt (level 4).
void glue_own_interrupt(int level);
[[noreturn]] void m68k_trap_vector();
[[noreturn]] void m68k_illegal_trap(uint32_t pc);

// Frame-driver helpers: the slice of one line and the end of the game's slice.
// glue_line_slice returns the slice (0: no slice this line) and takes the
// interrupt debt out; glue_run_slice runs the game for that many cycles:
// glue_slice_begin, the switch to the game, glue_slice_end. A benchmark may
// open a slice without a game fiber with the two halves.
uint32_t glue_line_slice();
void glue_run_slice(uint32_t cycles);
void glue_slice_begin(uint32_t cycles);
void glue_slice_end();

// The budget's deadline (NativeRegisterBudget::deadline). Only
// glue_slice_begin opens it; glue_budget_settle writes cycles_left back from
// it (before cycles_left is read), glue_budget_close settles and clears it
// (when the slice ends, before the budget's fields are written, and when an
// interrupt handler, another budget hook or a closed work-RAM gate no longer
// allows the one-compare check).
inline void glue_budget_settle() {
  NativeRegisterBudget& b = g_native_register_budget;
  if (b.deadline) b.cycles_left = int32_t(b.deadline - b.audio_mark);
}
inline void glue_budget_close() {
  glue_budget_settle();
  g_native_register_budget.deadline = 0;
}
// Delivers the latched interrupts at a line start (frame-driver step 4).
void glue_deliver_latched(uint8_t vdp_reg0);
// The vertical interrupt at the first line of blanking (frame-driver step 7).
void glue_raise_vint();
// The horizontal interrupt due after a line (frame-driver step 9).
void glue_raise_hint();
// The per-frame vblank settle and end-of-frame resets of the simulation step.
void glue_frame_settle();

// "sched" section: store and load every variable it holds.
void glue_sched_store(SchedSection* out);
void glue_sched_load(const SchedSection* in);
