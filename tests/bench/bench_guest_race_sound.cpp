// The busiest race-sound routine, the engine-sound step of every race frame,
// in a two-player race that computes and sends both players' pitches
// (two divisions, both frequency commands), translated and on the
// interpreter over the same fixture (the reference cartridge).
#include <benchmark/benchmark.h>

#include "cart_guest_sound.h"
#include "guest/dispatch_table.h"
#include "guest/sound/sound.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace {

constexpr uint32_t kP1 = 0xFF18CA, kP2 = 0xFF1D22;
const auto kTable = guest_merge_tables(kSoundDispatch);

void both_players_racing() {
  gb_ram16(0xFF189E, 1);  // two players
  for (uint32_t p : {kP1, kP2}) {
    gb_ram32(p + 0x00, 0x00010000);
    gb_ram32(p + 0x08, 0x00012000);  // well inside the distance gate
    gb_ram16(p + 0x0E, 40);          // speed
    gb_ram16(p + 0x1A, 1);           // status: racing, pitch by speed
    gb_ram16(p + 0x2A, 0x4321);
  }
}

void run_engine_sound(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_sound_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  g_cpu.A[3] = 0xFF8408;
  both_players_racing();
  for (auto _ : st) {
    g_native_register_budget.insn_mark = g_native_insn_count;  // each step is a fresh slice for the watchdogs
    s_watchdog_counter = 0;
    g_cycle_accumulator = 0;
    g_cpu.A[7] = 0xFFFE00;
    gb_ram16(kP1 + 0x2F4, 0xFFF0);  // player 1's counter, stepping towards 0: divisor 114
    gb_call(0x0252CC, mode);
  }
}

void BM_GuestEngineSound_Translated(benchmark::State& st) { run_engine_sound(st, GB_TRANSLATED); }
void BM_GuestEngineSound_Interpreted(benchmark::State& st) { run_engine_sound(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestEngineSound_Translated);
BENCHMARK(BM_GuestEngineSound_Interpreted);

