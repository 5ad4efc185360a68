// Player 1's race pipeline (func_00CD84: banner timers, motion, marker flags,
// segment lookup, marker count, edge sounds, the forced-settings steering,
// the physics stand-in and the sound request), translated and on the
// interpreter from the same fixture (the guest_car2 cartridge's listings): a
// demonstration race with a car steered at full lock against its drift in an
// edge band, on a marker segment it has just entered, with a pending request.
// The message start and the sound requests return at once on both sides.
#include <benchmark/benchmark.h>

#include "cart_guest_car2.h"
#include "guest/car_steps/race_pipeline.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/guestbench.h"
#include "bench/bench_fresh.h"

namespace {

void rts_double() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

constexpr std::array<DispatchEntry, 1> kPhysicsStandIn{{{0x00CDBE, rts_double}}};
constexpr auto kTable = guest_merge_tables(kRacePipelineDispatch, kPhysicsStandIn);
constexpr uint32_t kP1 = gram::player1_record, kTrack = 0xFFF100;

void pipeline_fixture() {
  gb_ram16(gram::demo_mode, 1);
  gb_ram16(gram::race_phase, 0x0064);
  gb_ram16(gram::race_vblank_count, 8);
  gb_ram16(gram::curve_scale, 0x0321);
  gb_ram32(gram::lateral_limit_low, 0xFFFFFF00);
  gb_ram32(gram::lateral_limit_high, 0x00000100);
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_ram32(kTrack + TrackRecord::lateral_curve_table, 0x030000);
  gb_ram8(kTrack + TrackRecord::lap_byte, 3);
  for (uint32_t i = 0; i < 64; ++i) gb_ram8(gram::segment_wrap_table + i, uint8_t(i % 40));
  gb_ram8(gram::segment_table + 16 * 9 + 0, 0xFB);
  gb_ram8(gram::segment_table + 16 * 9 + 1, 0x05);
  gb_ram16(gram::segment_table + 16 * 9 + 8, 1);
  gb_ram16(gram::segment_table + 16 * 9 + 10, 0x0120);
  gb_ram16(gram::segment_table + 16 * 9 + 12, 0x0044);
  gb_ram32(kP1 + gram::pr_position, 0x00098000);
  gb_ram32(kP1 + gram::pr_position_copy, 0x00097000);
  gb_ram32(kP1 + gram::pr_lateral, 0xFFA61234);  // -90: the left inner band of K = 100
  gb_ram16(kP1 + gram::pr_speed, 0x0500);
  gb_ram16(kP1 + gram::pr_steer, 32);
  gb_ram16(kP1 + gram::pr_curve_code, 0xFFFB);
  gb_ram16(kP1 + gram::pr_status, 0);
  gb_ram32(kP1 + gram::pr_drift, 0xFFF40000);
  gb_ram16(kP1 + gram::pr_advance, 0x0480);
  gb_ram16(kP1 + gram::pr_advance_floor, 0x0200);
  gb_ram16(kP1 + gram::pr_lateral_gain, 0x0180);
  gb_ram16(kP1 + gram::pr_surge_flag, 1);
  gb_ram16(kP1 + gram::pr_armed_advance, 0xFFFF);
  gb_ram16(kP1 + gram::pr_marker_latch, 0);
  gb_ram16(kP1 + gram::pr_marker_count, 1);
  gb_ram16(kP1 + gram::pr_banner_timer, 5);
  gb_ram16(kP1 + gram::pr_banner_saved_timer, 0);
  gb_ram16(kP1 + gram::pr_edge_band, 0);
  gb_ram16(kP1 + gram::pr_sequence_a, 0);
  gb_ram16(kP1 + gram::pr_sequence_b, 0);
  gb_ram16(kP1 + gram::pr_sfx_request, 25);
}

void run_pipeline(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_car2_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  for (uint32_t a : {0x00CDBEu, 0x0102DCu, 0x0250E2u, 0x025114u}) gb_override(a, rts_double);
  for (auto _ : st) {
    pipeline_fixture();
    gb_seed_registers(1, 0xFFFE00, 0x2300);
    g_cpu.A[3] = gram::work_base;
    bench_fresh_iteration();
    bench_time_call(st, [&] { gb_call(0x00CD84, mode); });
  }
}

void BM_GuestCarPipelineTranslated(benchmark::State& st) { run_pipeline(st, GB_TRANSLATED); }
void BM_GuestCarPipelineInterpreted(benchmark::State& st) { run_pipeline(st, GB_INTERPRETED); }
BENCHMARK(BM_GuestCarPipelineTranslated)->UseManualTime();
BENCHMARK(BM_GuestCarPipelineInterpreted)->UseManualTime();

}  // namespace
