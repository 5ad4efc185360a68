// The computer-car key stream of the view passes over a whole car table (19
// records, none in range, so every record is read), translated and on the
// interpreter from the same fixture (the reference cartridge's listing). It is
// the view passes' busiest routine that calls nothing: the program links the
// product's guest code, in which the passes' callees cannot be swapped for
// stand-ins.
#include <benchmark/benchmark.h>

#include "cart_guest_race_view.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/guestbench.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceLoopDispatch);

void run_car_stream(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_view_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  gb_ram16(gram::segment_count, 64);
  for (uint32_t i = 0; i < 19; i++) gb_ram32(gram::car_view_table + 8 * i, 0x00200000 + 0x00010000 * i);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.A[0] = gram::car_view_table;
    gb_ram16(gram::view_car_left, 19);
    gb_ram16(gram::view_car_in_range, 0);
    gb_ram32(gram::view_car_prev_pos, 0x00200000);
    gb_ram32(gram::view_car_rel_pos, 0x00100000);
    gb_call(0x00A334, mode);
  }
}

void BM_GuestViewCarStream_Translated(benchmark::State& st) { run_car_stream(st, GB_TRANSLATED); }
void BM_GuestViewCarStream_Interpreted(benchmark::State& st) { run_car_stream(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestViewCarStream_Translated);
BENCHMARK(BM_GuestViewCarStream_Interpreted);
