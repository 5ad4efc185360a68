// The title menu's release wait (func_01EEEA), the handler every page runs in
// each frame while a press is held, translated and on the interpreter from
// the same fixture (the reference cartridge's listing): a pad byte that
// differs from the stored one, so the counter is stepped each call and
// reset before the next.
#include <benchmark/benchmark.h>

#include "cart_guest_menus.h"
#include "guest/dispatch_table.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "bench/bench_fresh.h"

namespace {

constexpr uint32_t kTitle = 0xFF2554;

void run_wait(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_menus_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kMenusDispatch.data(), uint32_t(kMenusDispatch.size()));
  gb_reset();
  gb_ram16(kTitle + 2, 2);
  gb_ram16(kTitle + 20, 0x01);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(kTitle + 24, 2);
    g_cpu.A[4] = kTitle;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[0] = 0x41;
    gb_call(0x01EEEA, mode);
  }
}

void BM_GuestMenuReleaseWait_Translated(benchmark::State& st) { run_wait(st, GB_TRANSLATED); }
void BM_GuestMenuReleaseWait_Interpreted(benchmark::State& st) { run_wait(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestMenuReleaseWait_Translated);
BENCHMARK(BM_GuestMenuReleaseWait_Interpreted);
