// The busiest sound routines, translated and on the interpreter over the same
// fixture (the reference cartridge): the FM tick with all six channels
// reading a note with a new instrument (every register of the instrument
// written), and the race's engine-sound step in a two-player race that
// computes and sends both players' pitches (two divisions, both frequency
// commands).
#include <benchmark/benchmark.h>

#include "cart_guest_sound.h"
#include "guest/dispatch_table.h"
#include "guest/sound/sound.h"
#include "guestbench/guestbench.h"
#include "runtime/chipwrite.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr uint32_t kFmRec = 0xFF862E;
constexpr uint32_t kP1 = 0xFF18CA, kP2 = 0xFF1D22;
const auto kTable = guest_merge_tables(kSoundDispatch);

void six_new_notes() {
  for (uint32_t c = 0; c < 6; c++) {
    gb_ram32(kFmRec + 4 * c, 0x071300);       // the fixture's first FM sequence
    gb_ram16(kFmRec + 36 + 2 * c, 1);         // countdown 1: the note is read now
    gb_ram16(kFmRec + 48 + 2 * c, 2);
    gb_ram16(kFmRec + 60 + 2 * c, 0xFFFF);    // no instrument yet
    gb_ram16(kFmRec + 72 + 2 * c, 0xFFFF);
  }
  chipwrite_clear();
}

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
// Player 1's counter, stepping towards 0 on every call: divisor 114.
void counter_negative() { gb_ram16(kP1 + 0x2F4, 0xFFF0); }
void nothing() {}

// One call of the routine at address per iteration; `each` puts back what
// the routine consumed.
void run_sound(benchmark::State& st, GbMode mode, uint32_t address, void (*once)(), void (*each)()) {
  if (!gb_load_cart(kCart_guest_sound_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  g_cpu.A[3] = 0xFF8408;
  g_cpu.A[4] = kFmRec;
  once();
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    each();
    gb_call(address, mode);
  }
}

void BM_GuestFmTick_Translated(benchmark::State& st) { run_sound(st, GB_TRANSLATED, 0x070AC0, nothing, six_new_notes); }
void BM_GuestFmTick_Interpreted(benchmark::State& st) { run_sound(st, GB_INTERPRETED, 0x070AC0, nothing, six_new_notes); }
void BM_GuestEngineSound_Translated(benchmark::State& st) {
  run_sound(st, GB_TRANSLATED, 0x0252CC, both_players_racing, counter_negative);
}
void BM_GuestEngineSound_Interpreted(benchmark::State& st) {
  run_sound(st, GB_INTERPRETED, 0x0252CC, both_players_racing, counter_negative);
}

}  // namespace

BENCHMARK(BM_GuestFmTick_Translated);
BENCHMARK(BM_GuestFmTick_Interpreted);
BENCHMARK(BM_GuestEngineSound_Translated);
BENCHMARK(BM_GuestEngineSound_Interpreted);
