// The per-frame dashboard update, the busiest routine of the dashboard's race
// frames (the markers, the leader block and two gauge passes of 28 slots,
// with one counter redrawn each run), and the race-start set-up, translated
// and on the interpreter from the same fixture (the reference cartridge's
// listing).
#include <benchmark/benchmark.h>

#include <vector>

#include "cart_guest_dashboard.h"
#include "guest/dashboard/dashboard.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/fe_bench.h"
#include "guestbench/guestbench.h"
#include "guestbench/packed_stream.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr uint32_t kTrack = 0x050000;
constexpr auto kTable = guest_merge_tables(kDashboardDispatch);

void run_update(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_dashboard_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_rom16(kTrack + 6, 9);
  gb_ram16(gram::two_player_flag, 1);
  gb_ram16(gram::car_count, 17);
  for (uint32_t i = 0; i < 18; i++) gb_ram32(gram::car_view_table + 8 * i, 0x00100000u * (i % 7));
  for (uint32_t p : {gram::player1_record, gram::player2_record}) {
    gb_ram16(p + gram::pr_race_position, p == gram::player1_record ? 3 : 5);
    gb_ram16(p + gram::pr_engine_speed, 4000);
    gb_ram16(p + gram::pr_speed, 6000);
    gb_ram16(p + gram::pr_marker_count, 2);
    gb_ram8(p + gram::pr_uses_left, 6);
  }
  uint8_t level = 0;
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram8(gram::player1_record + gram::pr_counter_level + 1, level ^= 1);
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00F522, mode);
  }
}

void BM_GuestDashboardUpdate_Translated(benchmark::State& st) { run_update(st, GB_TRANSLATED); }
void BM_GuestDashboardUpdate_Interpreted(benchmark::State& st) { run_update(st, GB_INTERPRETED); }

// The race-start dashboard set-up of a two-player race (fixed sprites, sprite
// tiles, plane-A layout, tile fill, both players' panels, each unpacking the
// track block). On the interpreter the VRAM fill is the cartridge's stand-in
// (the same port writes without the Z80 bus request).
void run_setup(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_dashboard_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  std::vector<uint8_t> block = {0x00, 0x04, 0x00, 0x06, 0x00, 0x10};
  for (uint32_t i = 6; i < 16 + 1536; i++) block.push_back(uint8_t(i * 13 + (i >> 6)));
  gb_rom_bytes(kTrack + 0x1000, packed_encode(block));
  gb_rom32(kTrack + 28, kTrack + 0x1000);
  gb_rom16(kTrack + 34, 256);
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_ram16(gram::two_player_flag, 1);
  gb_ram16(gram::lap_param, 3);
  gb_ram16(gram::vdp_reg1_shadow, 0x8124);
  m68k_write16(0xC00004, 0x8124);
  m68k_write16(0xC00004, 0x8F02);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.A[6] = 0xC00000;
    gb_call(0x00F7FA, mode);
  }
}

void BM_GuestDashboardSetup_Translated(benchmark::State& st) { run_setup(st, GB_TRANSLATED); }
void BM_GuestDashboardSetup_Interpreted(benchmark::State& st) { run_setup(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestDashboardUpdate_Translated);
BENCHMARK(BM_GuestDashboardUpdate_Interpreted);
BENCHMARK(BM_GuestDashboardSetup_Translated);
BENCHMARK(BM_GuestDashboardSetup_Interpreted);
