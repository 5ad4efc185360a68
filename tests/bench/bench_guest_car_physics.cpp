// The race-start step func_00D492 (the engine speed step func_00D446, then
// the start timer's load), translated and on the interpreter from the same
// fixture (the guest_car3 cartridge's listings): throttle held, the engine
// speed arriving in the loading band. Beside it, the physics step
// func_00CF7A translated on its busiest path (ground drive on the throttle
// with the advance catching up, the catch-up sound, surface, slope and an
// automatic upshift), which has no listing to run on the interpreter.
#include <benchmark/benchmark.h>

#include "cart_guest_car3.h"
#include "guest/car_steps/car_physics.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "bench/bench_fresh.h"

namespace {

void rts_double() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

constexpr uint32_t kP1 = gram::player1_record;
constexpr uint32_t kRatios = 0xFFF100, kThrottle = 0xFFF200, kCoast = 0xFFF300, kSurface = 0xFF9000;

bool use_cart(benchmark::State& st) {
  if (gb_setup_cart(kCart_guest_car3_path, kCarPhysicsDispatch.data(), uint32_t(kCarPhysicsDispatch.size()))) return true;
  st.SkipWithError("reference cartridge missing");
  return false;
}

void start_fixture() {
  gb_ram16(kP1 + gram::pr_engine_speed, 4000);
  gb_ram8(kP1 + gram::pr_controls, 0x08);
  gb_ram8(gram::sfx_fm_state + 110, 1);
  gb_ram8(gram::sfx_fm_state + 113, 2);
  gb_seed_registers(1, 0xFFFE00, 0x2300);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[4] = kP1;
}

void run_start_step(benchmark::State& st, GbMode mode) {
  if (!use_cart(st)) return;
  for (auto _ : st) {
    start_fixture();
    bench_fresh_iteration();
    bench_time_call(st, [&] { gb_call(0x00D492, mode); });
  }
}

void physics_fixture() {
  for (uint32_t k = 0; k < 63; ++k) {
    gb_ram16(kThrottle + 2 * k, uint16_t(900 + 4 * k));
    gb_ram16(kCoast + 2 * k, uint16_t(100 + 2 * k));
  }
  for (uint32_t g = 0; g < 6; ++g) gb_ram16(kRatios + 2 * g, uint16_t(12000 + 6000 * g));
  gb_ram8(kSurface + 32, 0x7F);
  gb_ram32(gram::track_byte_table_ptr, kSurface);
  gb_ram16(gram::race_vblank_count, 8);
  gb_ram32(kP1 + gram::pr_throttle_table_ptr, kThrottle);
  gb_ram32(kP1 + gram::pr_coast_table_ptr, kCoast);
  gb_ram32(kP1 + gram::pr_gear_ratio_table_ptr, kRatios);
  gb_ram32(kP1 + gram::pr_lateral, 0);
  gb_ram16(kP1 + gram::pr_speed, 1400);
  gb_ram16(kP1 + gram::pr_advance, 900);
  gb_ram16(kP1 + gram::pr_airborne, 0);
  gb_ram16(kP1 + gram::pr_height, 0);
  gb_ram16(kP1 + gram::pr_launch_word, 1);
  gb_ram16(kP1 + gram::pr_gear, 1);
  gb_ram16(kP1 + gram::pr_top_gear, 5);
  gb_ram16(kP1 + gram::pr_steer, 12);
  gb_ram16(kP1 + gram::pr_lateral_push, 3);
  gb_ram16(kP1 + gram::pr_segment_sum_b, 300);
  gb_ram8(kP1 + gram::pr_controls, 0x09);
  gb_ram16(kP1 + gram::pr_steer_rate, 2);
  gb_ram16(kP1 + gram::pr_throttle_bonus, 100);
  gb_ram8(kP1 + gram::pr_counter_level_sum, 2);
  gb_ram16(kP1 + gram::pr_surge_threshold, 256);
  gb_ram16(kP1 + gram::pr_manual_gears_off, 1);
  gb_ram16(kP1 + gram::pr_shift_hold, 0);
  gb_ram16(kP1 + gram::pr_engine_speed, 0);
  gb_ram16(kP1 + gram::pr_upshift_speed, 1000);
  gb_seed_registers(1, 0xFFFE00, 0x2300);
  g_cpu.A[3] = gram::work_base;
  g_cpu.A[4] = kP1;
}

void BM_GuestCarStartStepTranslated(benchmark::State& st) { run_start_step(st, GB_TRANSLATED); }
void BM_GuestCarStartStepInterpreted(benchmark::State& st) { run_start_step(st, GB_INTERPRETED); }
BENCHMARK(BM_GuestCarStartStepTranslated)->UseManualTime();
BENCHMARK(BM_GuestCarStartStepInterpreted)->UseManualTime();

void BM_GuestCarPhysicsTranslated(benchmark::State& st) {
  if (!use_cart(st)) return;
  gb_override(0x0250E2, rts_double);
  for (auto _ : st) {
    physics_fixture();
    bench_fresh_iteration();
    bench_time_call(st, [&] { gb_call(0x00CF7A, GB_TRANSLATED); });
  }
}
BENCHMARK(BM_GuestCarPhysicsTranslated)->UseManualTime();

}  // namespace
