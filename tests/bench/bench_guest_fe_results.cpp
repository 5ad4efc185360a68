// The result block of the post-race results scene (func_020D36), the busiest
// of its routines (run once per player, every line of text through it),
// translated and on the interpreter from the same fixture (the results
// reference listing): place 6 with points, so both lines, its own text and
// the award. The text printers return at once on both sides (an RTS in the
// image, a double in the translation), so the pair times the block alone.
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "cart_guest_fe_results.h"
#include "guest/dispatch_table.h"
#include "guest/fe_scenes/results.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"

namespace {

void returns() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

void run_block(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_fe_results_path, kResultsDispatch.data(), uint32_t(kResultsDispatch.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  for (const uint32_t printer : {0x00189Au, 0x001864u}) {
    gb_rom16(printer, 0x4E75);
    gb_override(printer, returns);
  }
  for (uint32_t k = 0; k < 20; k++) {
    gb_rom16(results_rom::points_table + 2 * k, uint16_t(k < 6 ? 10 - k : 0));
    gb_rom16(results_rom::award_values + 2 * k, uint16_t(0x100 + k));
  }
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_seed_registers(1, 0xFFFE00, 0x2700);
    g_cpu.A[0] = gram::entry_text_p1;
    g_cpu.A[1] = gram::player1_record;
    g_cpu.D[5] = 9;
    g_cpu.D[6] = 6;
    gb_ram16(gram::player1_record + gram::pr_race_position, 6);
    gb_call(0x020D36, mode);
  }
}

void BM_GuestFeResultBlock_Translated(benchmark::State& st) { run_block(st, GB_TRANSLATED); }
void BM_GuestFeResultBlock_Interpreted(benchmark::State& st) { run_block(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFeResultBlock_Translated);
BENCHMARK(BM_GuestFeResultBlock_Interpreted);
