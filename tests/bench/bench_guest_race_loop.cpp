// The per-frame player snapshot of the race loop (both players' seven fields
// and 19 computer cars, every frame), translated and on the interpreter from
// the same fixture (the reference cartridge's listing). It is the race loop's
// busiest routine that calls nothing: the program links the product's guest
// code, in which the frame body's callees cannot be swapped for stand-ins.
#include <benchmark/benchmark.h>

#include "cart_guest_race_loop.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/guestbench.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceLoopDispatch);

void run_snapshot(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_loop_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  gb_ram16(gram::car_count, 18);
  for (uint32_t i = 0; i < 12 * 19; i += 2) gb_ram16(gram::car_table + i, uint16_t(0x1111 * i));
  for (uint32_t i = 0; i < 0x458; i += 2) {
    gb_ram16(gram::player1_record + i, uint16_t(i));
    gb_ram16(gram::player2_record + i, uint16_t(~i));
  }
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00E170, mode);
  }
}

void BM_GuestRaceSnapshot_Translated(benchmark::State& st) { run_snapshot(st, GB_TRANSLATED); }
void BM_GuestRaceSnapshot_Interpreted(benchmark::State& st) { run_snapshot(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRaceSnapshot_Translated);
BENCHMARK(BM_GuestRaceSnapshot_Interpreted);
