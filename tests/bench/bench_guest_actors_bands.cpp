// The kind-$FC band drawing routine with its block-fill kernel on one actor
// cut on the right (half width 126, body of 108 lines, upper and column
// bands), translated and on the reference cartridge's listing.
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "guestbench/bands_bench.h"

namespace {

using namespace bands_bench;

void run_band_actor(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_actors2_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  Scene s;
  s.x = 20, s.b = 150, s.size = 0x0900, s.clip = 200, s.split = 40;
  load(s);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = kSp;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.D[1] = uint16_t(s.x);
    g_cpu.D[2] = uint16_t(s.b);
    gb_call(0x00BCFC, mode);
  }
}

void BM_GuestBandActor_Translated(benchmark::State& st) { run_band_actor(st, GB_TRANSLATED); }
void BM_GuestBandActor_Interpreted(benchmark::State& st) { run_band_actor(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestBandActor_Translated);
BENCHMARK(BM_GuestBandActor_Interpreted);
