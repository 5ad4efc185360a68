// The band row generator (func_00BBC6) for a band of half width 100 in
// player 1's record (12 full cells, a partial cell, 19 blanks, the mirrored
// half), translated and on the reference cartridge's listing.
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "cart_guest_actors3.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guestbench/band_bench.h"

namespace {

using namespace band_bench;

constexpr auto kTable = guest_merge_tables(kActorsDispatch);

void run_band_row(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_actors3_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  load_row(100, 0);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = kSp;
    g_cpu.A[3] = gram::ram_base;
    set_word(g_cpu.D[4], 100);
    gb_call(0x00BBC6, mode);
  }
}

void BM_GuestBandRow_Translated(benchmark::State& st) { run_band_row(st, GB_TRANSLATED); }
void BM_GuestBandRow_Interpreted(benchmark::State& st) { run_band_row(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestBandRow_Translated);
BENCHMARK(BM_GuestBandRow_Interpreted);
