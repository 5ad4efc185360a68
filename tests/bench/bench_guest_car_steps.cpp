// The car step, translated and on the interpreter from the same fixture (the
// car steps cartridge's listing): its longest path that reaches no foreign
// routine, a car inside limit pair A touching a moving object (attribute 134)
// while latched: the object pushed by the race random step, counter slot 0
// and the level update, the latch kept.
#include <benchmark/benchmark.h>

#include "cart_guest_car_steps.h"
#include "guest/car_steps/car_steps.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_state/race_state.h"
#include "guestbench/guestbench.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kCarStepsDispatch, kRaceStateDispatch);
constexpr uint32_t kP1 = gram::player1_record;

void car_step_fixture() {
  gb_ram32(kP1 + gram::pr_position, 0x0005E000);
  gb_ram32(kP1 + gram::pr_lateral, 0x00050000);
  gb_ram16(kP1 + gram::pr_speed, 0x1000);
  gb_ram16(kP1 + gram::pr_height, 0);
  gb_ram16(kP1 + gram::pr_marker_3_flag, 1);
  gb_ram32(gram::lateral_ref_b, 0xFFFFFFC0);
  gb_ram16(kP1 + gram::pr_object_contact, 1);
  gb_ram16(gram::segment_count, 100);
  gb_ram8(gram::segment_wrap_table + 6, 3);
  gb_ram8(gram::segment_table + 16 * 3 + 2, 134);
  gb_ram8(gram::segment_table + 16 * 3 + 3, 5);
  const uint32_t obj = gram::track_object_table + 16 * 5;
  gb_ram16(obj, 10 * 8);
  gb_ram16(obj + 2, 0x0900);
  gb_ram16(gram::race_rng16_state, 0x4261);
  gb_ram8(kP1 + gram::pr_counter_0, 0);
}

void run_car_step(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_car_steps_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  for (auto _ : st) {
    car_step_fixture();
    gb_seed_registers(1, 0xFFFE00, 0x2300);
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[4] = kP1;
    bench_fresh_iteration();
    bench_time_call(st, [&] { gb_call(0x008CBE, mode); });
  }
}

void BM_GuestCarStepTranslated(benchmark::State& st) { run_car_step(st, GB_TRANSLATED); }
void BM_GuestCarStepInterpreted(benchmark::State& st) { run_car_step(st, GB_INTERPRETED); }
BENCHMARK(BM_GuestCarStepTranslated)->UseManualTime();
BENCHMARK(BM_GuestCarStepInterpreted)->UseManualTime();

}  // namespace
