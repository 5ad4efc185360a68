// Definitions of the register file, guest memories and cycle counters.
#include "runtime/cpu.h"

// Holds the one copy of the emulated processor's registers, memories and counters that other files
// reach through extern declarations; whatever has no initialiser starts at zero.
M68kCpu g_cpu;
alignas(64) uint8_t g_ram[kRamSize];
alignas(64) uint8_t g_rom[kRomBufferSize];

uint64_t g_charge_clock;
uint32_t g_accumulator_base;
uint32_t g_vblank_threshold = kVblankThresholdDefault;
uint32_t g_68k_stamp_rebase;
uint64_t g_hybrid_cycle_counter;
uint64_t g_frame_count;
uint64_t g_snd_frame;
uint32_t g_snd_line;
uint32_t g_snd_pcz;
int32_t g_split_sp_popped;
uint32_t* g_rte_pending_ptr;

uint64_t g_native_direct_calls;
uint64_t g_native_direct_tails;
uint64_t g_native_span_count;
uint64_t g_miss_count_any;
uint64_t g_chunk_yield_count;
uint64_t g_spin_yields;
uint64_t g_z80poll_yields;
uint64_t g_z80poll_fallback_hits;

// The 1 is the divisor; deadline is not listed and keeps its default of 0.
NativeRegisterBudget g_native_register_budget = {0, 0, 0, 1, 0, 0};
