// The road-table step, the busiest routine of the road-table family: player
// 1's entry in a one-player race with kernel set B from the view's first line
// (200 lines, each through the core and a line routine reached by the pushed
// table long and RTS), translated and on the interpreter from the same
// fixture (the reference cartridge's listing).
#include <benchmark/benchmark.h>

#include "cart_guest_road_table.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/road/road.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRoadDispatch);
constexpr uint32_t kTrack = 0x068000;

void run_road_table(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_road_table_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  const uint32_t p1 = gram::player1_record;
  gb_ram16(gram::view_height, 200);
  gb_ram16(gram::two_player_flag, 0);
  gb_ram32(gram::scanline_table_ptr, gram::scanline_table1);
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_rom16(kTrack + 2, 0x0008);  // set B
  gb_ram16(p1 + gram::pr_top_line, 0);
  gb_ram32(p1 + gram::pr_view_position, 0x0002A350);
  for (uint32_t i = 0; i < 2304; i++) gb_ram8(gram::segment_pattern_index + i, uint8_t(i % 40));
  for (uint32_t i = 0; i < 544 * 4; i++) gb_ram8(gram::segment_patterns + i, uint8_t(i * 5 + i / 7));
  for (uint32_t n = 0; n < 200; n++) gb_ram16(gram::road_line_records + 10 + 6 * n, uint16_t(0x40 * n + 0x20));
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x0079D6, mode);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * 200);
}

void BM_GuestRoadTable_Translated(benchmark::State& st) { run_road_table(st, GB_TRANSLATED); }
void BM_GuestRoadTable_Interpreted(benchmark::State& st) { run_road_table(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRoadTable_Translated);
BENCHMARK(BM_GuestRoadTable_Interpreted);
