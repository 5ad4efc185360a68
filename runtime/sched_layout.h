// Byte layout of the 176-byte snapshot section "sched": the scheduler's state
// variables and the game coroutine's line budget, all little-endian. The
// snapshot service fills and reads this record; nothing else here has any
// behaviour. Fields named after the variable they hold; zero_* fields are
// always written as 0.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Fixes the byte positions of the scheduler's saved state, so that the record can be copied to and
// from a snapshot as raw bytes. The fields run from offset 0 to 176 without hidden padding, and
// the assertions below stop the build if a field moves or the total size changes. Moving,
// inserting or resizing a field therefore changes the saved format, not just this struct.
struct SchedSection {
  uint64_t frame_count;               // 0   g_frame_count
  uint32_t cycle_accumulator;         // 8   g_cycle_accumulator
  uint32_t vblank_threshold;          // 12  g_vblank_threshold
  uint32_t audio_cycle_counter;       // 16  g_audio_cycle_counter
  uint32_t stamp_rebase_68k;          // 20  g_68k_stamp_rebase
  // Holds only the low half of the counter: 0x100000005 would be stored as 5, so the upper half
  // cannot be recovered from this field.
  uint32_t hybrid_cycle_counter_lo;   // 24  g_hybrid_cycle_counter, low 32 bits
  uint32_t ws_margin;                 // 28  g_ws_margin (always 0)
  uint8_t controller1_buttons;        // 32  g_controller1_buttons (legacy)
  uint8_t controller2_buttons;        // 33  g_controller2_buttons (legacy)
  // Fills the gap before the next 4-byte field. Without it the compiler would pad here anyway, but
  // those bytes would have no name through which to zero them.
  uint8_t zero_34[2];                 // 34
  uint32_t vblank_fired_this_frame;   // 36
  uint32_t vblank_executed_this_frame;  // 40
  uint32_t rte_real;                  // 44
  uint32_t rte_dummy;                 // 48
  // A flag stands in for the pointer, since a host address saved in one run means nothing in
  // another.
  uint32_t rte_pending_is_dummy;      // 52  1 when g_rte_pending_ptr points at the dummy counter
  uint32_t early_return;              // 56  g_early_return
  uint32_t budget_in_irq;             // 60
  uint32_t game_running;              // 64
  uint32_t game_fiber_resume_pc;      // 68
  uint32_t yield_site;                // 72
  uint32_t main_cpu_clock;            // 76  always 0
  uint32_t budget_divisor;            // 80
  uint32_t main_cpu_stalls;           // 84  DMA stall cycles since the last budget check
  uint32_t irq_in_progress;           // 88
  // Signed, unlike its neighbours, so a value below zero keeps its meaning when read back.
  int32_t budget_cycles_left;         // 92
  uint32_t game_yielded_vblank;       // 96
  uint32_t irq_cycle_debt;            // 100
  uint32_t irq_cycle_debt_level;      // 104
  uint32_t budget_audio_mark;         // 108
  // Holds its place in the layout: removing it would pull budget_active down to 112 and shift what
  // follows.
  uint32_t zero_112;                  // 112
  uint32_t budget_active;             // 116
  uint32_t chunk_cycles_lo;           // 120 s_chunk_cycles, low 32 bits
  uint32_t own_vint_latched;          // 124
  uint32_t own_hint_latched;          // 128
  uint32_t pending_irq;               // 132
  uint32_t state_requested;           // 136
  uint32_t state_parked;              // 140
  uint32_t spin_addr;                 // 144
  uint32_t spin_count;                // 148
  uint32_t z80poll_last_addr;         // 152
  uint32_t z80poll_streak;            // 156
  uint32_t in_floor;                  // 160
  uint32_t watchdog_counter;          // 164
  int32_t split_sp_popped;            // 168 g_split_sp_popped
  // Ends the record at 176, a multiple of the 8-byte alignment that frame_count imposes, so no
  // unnamed tail padding appears.
  uint32_t zero_172;                  // 172
};

// Written as a literal rather than taken from sizeof, so the assertion below compares two
// independent numbers. One more uint32_t at the end would give 184, not 180, because of the 8-byte
// alignment.
inline constexpr size_t kSchedSectionSize = 176;
static_assert(sizeof(SchedSection) == kSchedSectionSize);
// The size check alone would miss two equal-sized fields trading places; the offset checks catch
// that. They also catch a widened field: a 64-bit cycle_accumulator would push vblank_threshold
// from 12 to 16.
static_assert(offsetof(SchedSection, cycle_accumulator) == 8);
static_assert(offsetof(SchedSection, vblank_threshold) == 12);
static_assert(offsetof(SchedSection, audio_cycle_counter) == 16);
static_assert(offsetof(SchedSection, stamp_rebase_68k) == 20);
static_assert(offsetof(SchedSection, hybrid_cycle_counter_lo) == 24);
static_assert(offsetof(SchedSection, ws_margin) == 28);
static_assert(offsetof(SchedSection, controller1_buttons) == 32);
static_assert(offsetof(SchedSection, controller2_buttons) == 33);
static_assert(offsetof(SchedSection, zero_34) == 34);
static_assert(offsetof(SchedSection, vblank_fired_this_frame) == 36);
static_assert(offsetof(SchedSection, vblank_executed_this_frame) == 40);
static_assert(offsetof(SchedSection, rte_real) == 44);
static_assert(offsetof(SchedSection, rte_dummy) == 48);
static_assert(offsetof(SchedSection, rte_pending_is_dummy) == 52);
static_assert(offsetof(SchedSection, early_return) == 56);
static_assert(offsetof(SchedSection, budget_in_irq) == 60);
static_assert(offsetof(SchedSection, game_running) == 64);
static_assert(offsetof(SchedSection, game_fiber_resume_pc) == 68);
static_assert(offsetof(SchedSection, yield_site) == 72);
static_assert(offsetof(SchedSection, main_cpu_clock) == 76);
static_assert(offsetof(SchedSection, budget_divisor) == 80);
static_assert(offsetof(SchedSection, main_cpu_stalls) == 84);
static_assert(offsetof(SchedSection, irq_in_progress) == 88);
// Only the position is checked here. Changing this field from signed to unsigned would still pass,
// so types need care when the struct is edited.
static_assert(offsetof(SchedSection, budget_cycles_left) == 92);
static_assert(offsetof(SchedSection, game_yielded_vblank) == 96);
static_assert(offsetof(SchedSection, irq_cycle_debt) == 100);
static_assert(offsetof(SchedSection, irq_cycle_debt_level) == 104);
static_assert(offsetof(SchedSection, budget_audio_mark) == 108);
static_assert(offsetof(SchedSection, zero_112) == 112);
static_assert(offsetof(SchedSection, budget_active) == 116);
static_assert(offsetof(SchedSection, chunk_cycles_lo) == 120);
static_assert(offsetof(SchedSection, own_vint_latched) == 124);
static_assert(offsetof(SchedSection, own_hint_latched) == 128);
static_assert(offsetof(SchedSection, pending_irq) == 132);
static_assert(offsetof(SchedSection, state_requested) == 136);
static_assert(offsetof(SchedSection, state_parked) == 140);
static_assert(offsetof(SchedSection, spin_addr) == 144);
static_assert(offsetof(SchedSection, spin_count) == 148);
static_assert(offsetof(SchedSection, z80poll_last_addr) == 152);
static_assert(offsetof(SchedSection, z80poll_streak) == 156);
static_assert(offsetof(SchedSection, in_floor) == 160);
static_assert(offsetof(SchedSection, watchdog_counter) == 164);
static_assert(offsetof(SchedSection, split_sp_popped) == 168);
// Together with the size check this proves that the last field covers bytes 172 to 175 and nothing
// follows it.
static_assert(offsetof(SchedSection, zero_172) == 172);
// The host is little-endian (x86-64), so the record can be copied as bytes.
static_assert(std::endian::native == std::endian::little);
