// The car events' look-ahead, translated and on the interpreter from the same
// fixture (the car contact cartridge's listing): its longest path, twenty
// segment records with none of the five object codes (the others' codes in
// their bytes), answered by the caller's D1.
#include <benchmark/benchmark.h>

#include "cart_guest_car_contact.h"
#include "guest/car_steps/car_steps.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_state/race_state.h"
#include "guestbench/guestbench.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kCarStepsDispatch, kRaceStateDispatch);
constexpr uint32_t kP1 = gram::player1_record;

void look_ahead_fixture() {
  gb_ram32(kP1 + gram::pr_position, 0x0005C000);
  gb_ram8(gram::track_effect_flag, 0);
  gb_ram8(gram::segment_wrap_table + 5, 40);
  for (uint32_t r = 40; r < 60; ++r)
    for (uint32_t slot = 0; slot < 3; ++slot) gb_ram8(gram::segment_table + 16 * r + 2 + 2 * slot, uint8_t(0x81 + slot));
}

void run_look_ahead(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_car_contact_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  for (auto _ : st) {
    look_ahead_fixture();
    gb_seed_registers(1, 0xFFFE00, 0x2300);
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[4] = kP1;
    g_cpu.D[1] = 32;
    bench_fresh_iteration();
    bench_time_call(st, [&] { gb_call(0x009336, mode); });
  }
}

void BM_GuestCarLookAheadTranslated(benchmark::State& st) { run_look_ahead(st, GB_TRANSLATED); }
void BM_GuestCarLookAheadInterpreted(benchmark::State& st) { run_look_ahead(st, GB_INTERPRETED); }
BENCHMARK(BM_GuestCarLookAheadTranslated)->UseManualTime();
BENCHMARK(BM_GuestCarLookAheadInterpreted)->UseManualTime();

}  // namespace
