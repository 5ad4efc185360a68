// This race's result (func_0041EA), the busiest of the standings routines,
// translated and on the interpreter from the same fixture (the standings
// reference listing): a one-player season with plain tables, every draw of
// the twenty entries, the points and standings passes.
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "cart_guest_fe_standings.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"

namespace {

constexpr auto kTable = guest_merge_tables(kFeScreensDispatch, kFeScenesDispatch);

void season_tables() {
  for (uint32_t k = 0; k < 20; k++) {
    gb_rom16(standings_rom::points_table + 2 * k, uint16_t(20 - k));
    gb_rom16(standings_rom::points_cap_table + 2 * k, 0xFFFF);
  }
  for (const uint32_t base : {standings_rom::position_table_a, standings_rom::position_table_b,
                              standings_rom::position_table_c})
    for (uint32_t k = 0; k < 20; k += 2) gb_rom16(base + k, uint16_t(((k % 7 + 1) << 8) | (19 - k)));
}

void run_result(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_fe_standings_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  season_tables();
  uint32_t seed = 0x3A7D5678;
  for (auto _ : st) {
    bench_fresh_iteration(kBenchLongCallThreshold);  // a call charges more than the budget's gate
    gb_seed_registers(1, 0xFFFE00, 0x2700);
    g_cpu.A[3] = 0xFF8408;
    for (uint32_t k = 0; k < 20; k++) {
      gb_ram8(gram::standings_table + 6 * k, uint8_t(k + 1));
      gb_ram8(gram::standings_table + 6 * k + 1, uint8_t(k));
      gb_ram16(gram::standings_table + 6 * k + 2, uint16_t(3 * k));
    }
    gb_ram16(gram::two_player_flag, 0);
    gb_ram16(gram::player1_record + gram::pr_race_position, 4);
    seed = seed * 69069 + 1;
    gb_ram32(gram::rng_state, seed & 0x7FFFFFFF);
    g_cpu.A[0] = gram::decomp_buffer + StandingsSceneArea::race_result;
    gb_call(0x0041EA, mode);
  }
}

void BM_GuestFeStandingsResult_Translated(benchmark::State& st) { run_result(st, GB_TRANSLATED); }
void BM_GuestFeStandingsResult_Interpreted(benchmark::State& st) { run_result(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFeStandingsResult_Translated);
BENCHMARK(BM_GuestFeStandingsResult_Interpreted);
