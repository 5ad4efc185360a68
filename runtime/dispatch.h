// Guest-call dispatch: frames on the host stack carry run-time guest targets
// to the dispatcher, which binary-searches the game's dispatch table and
// falls back to the 68000 interpreter (RAM code, trampolines, the floor).
#pragma once

#include <cstdint>

#include "runtime/game_record.h"

struct DispatchFrame {
  int32_t pending;       // 1 = a guest call or jump is to be run
  uint32_t target;       // 24-bit guest address
  DispatchFrame* next;   // the outer frame
  GuestFn native;        // translated function to call directly; null = look the target up
};

extern DispatchFrame* g_vantor_native_frame;  // innermost frame; null outside guest code

inline constexpr uint32_t kDispatchRoundLimit = 1000000;
inline constexpr uint32_t kRamCodeInsnLimit = 50000000;
inline constexpr uint32_t kMissListSize = 64;
inline constexpr uint32_t kFloorBlacklistSize = 2048;

// Miss bookkeeping (never cleared).
extern uint32_t g_miss_unique_addrs[kMissListSize];
extern uint32_t g_miss_unique_count;
extern uint32_t s_in_floor;  // 1 while a floor run is in progress

void vantor_call_addr(uint32_t address);
void vantor_drain_tailcalls(DispatchFrame* frame);
DispatchFrame* vantor_tail_call(uint32_t address);
DispatchFrame* vantor_tail_native(uint32_t address, GuestFn fn);
void vantor_push_return(uint32_t address);
uint32_t vantor_resolve_ram_trampoline(uint32_t address);
void duravur_log_dispatch_miss(uint32_t address);
int duravur_force_interp();

// The translated function for a guest address (null when the table has none).
GuestFn vantor_lookup(uint32_t address);
// 1 when pc is one of the game's hook sites.
int glue_is_hook_site(uint32_t pc);
// Replaces the dispatch table (and hook sites) of the game record; null
// restores the record's. For test benches.
void vantor_set_dispatch_table(const DispatchEntry* table, uint32_t count);
void vantor_set_hook_sites(const uint32_t* sites, uint32_t count);
// Points the interpreter loops at the hook sites, the instruction hook and the
// threshold check.
void vantor_sync_interp_hooks();

// Fatal: no dispatch frame for a tail call.
[[noreturn]] void vantor_no_frame(uint32_t address);

// Interpreter runs used by dispatch, the forced-interpreter game body and the
// handler delivery. Status: 0 ended normally, 1 undecodable or illegal mode,
// 2 too many instructions, 3 PC outside code; others from the interpreter.
int vantor_run_ram_code(uint32_t start);
// Runs the forced-interpreter game body from reset; never returns.
[[noreturn]] void vantor_force_interp_body();
