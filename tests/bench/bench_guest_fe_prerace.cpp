// The track presentation's band step (func_01FC2C), run once a frame and
// twice in each fade: 64 scroll words lowered and one DMA queue entry,
// translated and on the interpreter from the same fixture (the reference
// cartridge's listing). The queue entry goes to the listing's logging
// stand-in, in the translated run to its translated double
// (fe_listing_doubles.h); the log pointer is reset before each call.
#include <benchmark/benchmark.h>

#include "cart_guest_fe_prerace.h"
#include "guest/dispatch_table.h"
#include "guest/fe_screens/setup_screen.h"
#include "guest/guest_ram.h"
#include "guestbench/fe_listing_doubles.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"
#include "bench/bench_fresh.h"

namespace {

constexpr std::array<DispatchEntry, 1> kTable{{{0x01FC2C, func_01FC2C}}};
constexpr uint32_t kLogPtr = 0xFFF000, kLog = 0xFFD000;

void run_band_step(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_fe_prerace_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  gb_override(0x001272, fe_listing_doubles::transfer_double);
  for (uint32_t i = 0; i < 64; i++) gb_ram32(gram::track_band_scroll + 4 * i, i);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram32(kLogPtr, kLog);
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x01FC2C, mode);
  }
}

void BM_GuestFeBandStep_Translated(benchmark::State& st) { run_band_step(st, GB_TRANSLATED); }
void BM_GuestFeBandStep_Interpreted(benchmark::State& st) { run_band_step(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFeBandStep_Translated);
BENCHMARK(BM_GuestFeBandStep_Interpreted);
