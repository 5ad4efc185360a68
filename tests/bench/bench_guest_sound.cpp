// The busiest sound routine, the FM tick, with all six channels reading a
// note with a new instrument (every register of the instrument written),
// translated and on the interpreter over the same fixture (the reference
// cartridge).
#include <benchmark/benchmark.h>

#include "cart_guest_sound.h"
#include "guest/dispatch_table.h"
#include "guest/sound/sound.h"
#include "guestbench/guestbench.h"
#include "runtime/chipwrite.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace {

constexpr uint32_t kFmRec = 0xFF862E;
const auto kTable = guest_merge_tables(kSoundDispatch);

void six_new_notes() {
  for (uint32_t c = 0; c < 6; c++) {
    gb_ram32(kFmRec + 4 * c, 0x071300);       // the fixture's first FM sequence
    gb_ram16(kFmRec + 36 + 2 * c, 1);         // countdown 1: the note is read now
    gb_ram16(kFmRec + 48 + 2 * c, 2);
    gb_ram16(kFmRec + 60 + 2 * c, 0xFFFF);    // no instrument yet
    gb_ram16(kFmRec + 72 + 2 * c, 0xFFFF);
  }
}

void run_fm_tick(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_sound_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  g_cpu.A[3] = 0xFF8408;
  g_cpu.A[4] = kFmRec;
  for (auto _ : st) {
    g_native_register_budget.insn_mark = g_native_insn_count;  // each tick is a fresh slice for the watchdogs
    s_watchdog_counter = 0;
    g_cycle_accumulator = 0;  // and within the frame, as the line loop keeps it
    g_cpu.A[7] = 0xFFFE00;
    six_new_notes();
    chipwrite_clear();
    gb_call(0x070AC0, mode);
  }
}

void BM_GuestFmTick_Translated(benchmark::State& st) { run_fm_tick(st, GB_TRANSLATED); }
void BM_GuestFmTick_Interpreted(benchmark::State& st) { run_fm_tick(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFmTick_Translated);
BENCHMARK(BM_GuestFmTick_Interpreted);
