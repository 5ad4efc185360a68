// The per-frame player snapshot of the race loop (both players' seven fields
// and 19 computer cars, every frame) and the road-object pass of one view,
// translated and on the interpreter from the same fixture (the reference
// cartridge's listing). The snapshot is the race loop's busiest routine that
// calls nothing (the program links the product's guest code, in which the
// frame body's callees cannot be swapped for stand-ins); the road-object pass
// calls only its own group copy.
#include <benchmark/benchmark.h>

#include "cart_guest_race_loop.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/guestbench.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceLoopDispatch);

void run_snapshot(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_loop_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  gb_ram16(gram::car_count, 18);
  for (uint32_t i = 0; i < 12 * 19; i += 2) gb_ram16(gram::car_table + i, uint16_t(0x1111 * i));
  for (uint32_t i = 0; i < 0x458; i += 2) {
    gb_ram16(gram::player1_record + i, uint16_t(i));
    gb_ram16(gram::player2_record + i, uint16_t(~i));
  }
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00E170, mode);
  }
}

void BM_GuestRaceSnapshot_Translated(benchmark::State& st) { run_snapshot(st, GB_TRANSLATED); }
void BM_GuestRaceSnapshot_Interpreted(benchmark::State& st) { run_snapshot(st, GB_INTERPRETED); }

// The road-object pass of one view: ten groups copied around segment 20, no
// marker, a flag-word OR with only a low byte, so the span walk runs over all
// 64 entries of road_line_list and the road table (the pass's longest path).
void run_road_objects(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_race_loop_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  constexpr uint32_t kRoadTable = 0xFFE000;
  for (uint32_t i = 0; i < 16 * 10; i += 2)  // flag word $0010, object words $0202-$0F0F
    gb_ram16(gram::segment_table + 16 * 19 + i, uint16_t(i & 15 ? 0x0101 * (i & 15) : 0x0010));
  for (uint32_t i = 0; i < 64; i++) {
    gb_ram16(gram::road_line_list + 8 * i + 2, uint16_t(40 + 3 * i));
    gb_ram16(gram::road_line_list + 8 * i + 4, uint16_t(200 - i));
    gb_ram16(kRoadTable + 2 * i, uint16_t(0x0400 + 16 * i));
  }
  gb_ram32(gram::road_table_ptr, kRoadTable);
  gb_ram16(gram::view_height, 200);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_seed_registers(1, 0xFFFE00, 0x2700);
    g_cpu.A[3] = gram::ram_base;
    g_cpu.A[0] = gram::view_strip_top;
    g_cpu.A[1] = gram::segment_table + 16 * 28 + 8;
    g_cpu.A[4] = gram::road_line_records;
    g_cpu.D[0] = 0xC000;
    g_cpu.D[3] = 10;
    g_cpu.D[6] = 9;
    g_cpu.D[7] = 100;
    gb_ram8(gram::road_object_flags, 0x04);
    gb_call(0x009612, mode);
  }
}

void BM_GuestRoadObjects_Translated(benchmark::State& st) { run_road_objects(st, GB_TRANSLATED); }
void BM_GuestRoadObjects_Interpreted(benchmark::State& st) { run_road_objects(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRaceSnapshot_Translated);
BENCHMARK(BM_GuestRaceSnapshot_Interpreted);
BENCHMARK(BM_GuestRoadObjects_Translated);
BENCHMARK(BM_GuestRoadObjects_Interpreted);
