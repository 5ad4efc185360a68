// The race initialisation, the busiest routine of the race set-up (2,304
// passes of the segment wrap table, both players' fields, the pad ports and
// the control layouts), translated and on the interpreter from the same
// fixture (the reference cartridge's listing).
#include <benchmark/benchmark.h>

#include "cart_guest_race_setup.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr uint32_t kTrack = 0x050000;
constexpr uint32_t kRoad = 0x060000;
constexpr auto kTable = guest_merge_tables(kRaceSetupDispatch);

void run_race_init(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_setup_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  for (uint32_t i = 0; i < 8; i++) gb_rom16(0x0055B8 + 2 * i, uint16_t(0x5500 + i));
  for (uint32_t i = 0; i < 28; i++) gb_rom16(0x007942 + 2 * i, uint16_t(0x7900 + i));
  gb_rom32(kTrack + 76, 0x0ABCDE);
  gb_rom32(kTrack + 124, kRoad);
  gb_rom16(kRoad + 0x402, 0x1234);
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_ram16(gram::segment_count, 200);
  gb_ram16(gram::lap_param, 2);
  gb_ram16(gram::player2_record + 764, 1);
  // One run charges more than a frame's cycles (bench_fresh_iteration raises
  // the threshold).
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00754C, mode);
  }
}

void BM_GuestRaceInit_Translated(benchmark::State& st) { run_race_init(st, GB_TRANSLATED); }
void BM_GuestRaceInit_Interpreted(benchmark::State& st) { run_race_init(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRaceInit_Translated);
BENCHMARK(BM_GuestRaceInit_Interpreted);
