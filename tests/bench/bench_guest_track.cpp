// The height profile step, the busiest routine of the track build (a random
// draw per section, hundreds of records): a 240-segment track profiled
// translated and on the interpreter from the same state (the reference
// cartridge's listing).
#include <benchmark/benchmark.h>

#include "cart_guest_track.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceSetupDispatch);

void run_profile(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_track_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  gb_ram16(gram::segment_count, 240);
  gb_ram32(gram::segment_table_ptr, gram::segment_table);
  gb_ram16(gram::profile_ramp_param, 90);
  gb_ram16(gram::profile_steep_param, 70);
  // The profile's 200,000-odd cycles stay under the raised threshold
  // (bench_fresh_iteration).
  for (auto _ : st) {
    bench_fresh_iteration();
    for (uint32_t i = 0; i < 4; i++) m68k_write32(gram::track_rng_state + 4 * i, 0x0BADF00D);
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x002E4E, mode);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * 240);
}

void BM_GuestTrackProfile_Translated(benchmark::State& st) { run_profile(st, GB_TRANSLATED); }
void BM_GuestTrackProfile_Interpreted(benchmark::State& st) { run_profile(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestTrackProfile_Translated);
BENCHMARK(BM_GuestTrackProfile_Interpreted);
