// The race palette fade step (the race display's busiest routine: the palette
// work calls it up to eight times per player colour in every vertical
// interrupt of a fade), one colour from black to white and the call at the
// target, translated and on the interpreter from the same fixture (the
// reference cartridge's listing).
#include <benchmark/benchmark.h>

#include "cart_guest_race_display.h"
#include "guest/dispatch_table.h"
#include "guest/race_display/race_display.h"
#include "guestbench/guestbench.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceDisplayDispatch);

void run_fade(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_display_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[4] = 0x0000;
    g_cpu.D[5] = 0x0EEE;
    for (int n = 0; n < 8; ++n) gb_call(0x00673C, mode);
  }
}

void BM_GuestRaceFadeStep_Translated(benchmark::State& st) { run_fade(st, GB_TRANSLATED); }
void BM_GuestRaceFadeStep_Interpreted(benchmark::State& st) { run_fade(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRaceFadeStep_Translated);
BENCHMARK(BM_GuestRaceFadeStep_Interpreted);
