// 68000 interpreter, part 2: executing one decoded instruction, its cycle
// estimate, the interrupt-handler runner, coverage and discovery lists.
// No exception processing: what would trap, and the kinds not implemented,
// stop the run and are reported to the caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/m68k_decode.h"

// Opcode and address of the instruction at which the interpreter stopped.
extern uint16_t g_m68ki_bad_op;
extern uint32_t g_m68ki_bad_pc;
// Instructions run by the current m68k_interp_run_handler call.
extern uint64_t g_m68ki_insn_count;
// Distinct 24-bit JSR/BSR/JMP targets reached since the caller cleared the
// count; at most kDiscoverMax are held.
inline constexpr uint32_t kDiscoverMax = 512;
extern uint32_t g_m68ki_discover[kDiscoverMax];
extern uint32_t g_m68ki_discover_count;

// Executed-address bitmap (256 KiB, allocated on the first executed
// instruction; null before or when the allocation failed): for every
// instruction address below $400000, bit ((address >> 1) & 7) of byte
// address / 16.
inline constexpr size_t kExecCoverageBytes = 256 * 1024;
const uint8_t* m68k_exec_coverage();

// What the interpreter loops need from the coroutine layer and the game.
// Every pointer may be null.
struct M68kInterpHooks {
  // The per-charge threshold check (the coroutine layer's glue_check_vblank).
  void (*check_vblank)();
  // The game's sorted hook-site table and its instruction hook.
  const uint32_t* hook_sites;
  size_t hook_site_count;
  int (*instruction_hook)(uint32_t pc);
};
extern M68kInterpHooks g_m68k_interp_hooks;

// Executes one instruction. *next_pc = address + length, or the target of a
// taken branch, jump, call or return. Returns 0 when done, 1 when the kind
// is not supported or a division by zero (g_m68ki_bad_op/_pc set). g_cpu.PC
// is not touched.
int exec_one(const DecodedInsn* insn, uint32_t* next_pc);

// 68000 cycles to charge for the instruction (from the record alone).
int interp_estimate_cycles(const DecodedInsn* insn);

// Charges one interpreted instruction: the estimate (4 when negative) to the
// audio and vblank cycle counters, one instruction, and the vblank
// threshold check. Returns the cycles charged.
uint32_t m68k_interp_charge(const DecodedInsn* insn);

// Condition codes; size 0 byte, 1 word, 2 long. flags_cmp leaves X.
void flags_add(uint32_t dst, uint32_t src, uint32_t result, int size);
void flags_sub(uint32_t dst, uint32_t src, uint32_t result, int size);
void flags_cmp(uint32_t dst, uint32_t src, uint32_t result, int size);
// 1 when the 4-bit condition holds on the current SR.
int eval_cond(int cc);

// ADDX/SUBX (add = 1 for ADDX) and the BCD kinds (op 0 ABCD, 1 SBCD, 2 NBCD).
void do_addx_subx(const DecodedInsn* insn, int size, int add);
void do_bcd(const DecodedInsn* insn, int op);

// Runs an interrupt handler on the interpreter from pc until its final RTE
// (not executed), an unsupported instruction, a hook answering at depth 0,
// the PC leaving ROM, or 50,000,000 instructions.
void m68k_interp_run_handler(uint32_t pc);

// 1 when pc is one of the hook sites in g_m68k_interp_hooks.
int m68k_is_hook_site(uint32_t pc);
