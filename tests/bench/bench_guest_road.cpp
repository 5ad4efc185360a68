// The road line pass, the busiest routine of the road work (128 depth steps
// over nine segment records, four list words per step, about a fifth of a
// frame's cycles): player 1's entry translated and on the interpreter from
// the same fixture (the reference cartridge's listing).
#include <benchmark/benchmark.h>

#include "cart_guest_road.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/road/road.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRoadDispatch);
constexpr uint32_t kRoad = 0x060000;

void run_line_pass(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_road_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  // A walk that stays in the view: lines falling from 199, small scale words.
  gb_ram32(gram::road_base_table_ptr, kRoad + 0x202);
  gb_ram16(gram::view_height, 200);
  for (uint32_t k = 0; k < 128; k++) {
    gb_rom16(kRoad + 0x202 + 2 * k, uint16_t(199 - k));
    gb_rom16(kRoad + 0x402 + 2 * k, uint16_t(k & 7));
  }
  for (uint32_t r = 0; r < 9; r++) gb_ram16(gram::segment_table + 16 * r, uint16_t((r * 37 & 0xFF) << 8 | (r & 1)));
  gb_ram32(gram::player1_record + gram::pr_view_position, 0x00125000);
  gb_ram32(gram::player1_record + gram::pr_segment_ptr, gram::segment_table);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x007F90, mode);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * 128);
}

void BM_GuestRoadLinePass_Translated(benchmark::State& st) { run_line_pass(st, GB_TRANSLATED); }
void BM_GuestRoadLinePass_Interpreted(benchmark::State& st) { run_line_pass(st, GB_INTERPRETED); }

// The road and line-table update of player 1 with its two callees: a view of
// 200 lines whose top 100 get the fill rows and the band (offset 0: 36 fill
// lines, 64 band lines) and the rest the line-table pass.
void run_update(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_road_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  constexpr uint32_t kTrack = 0x068000, kRows = kRoad + 0x1802;
  const uint32_t p1 = gram::player1_record;
  gb_ram16(gram::view_height, 200);
  gb_ram16(p1 + gram::pr_view_band, 0x0020);
  gb_ram16(p1 + gram::pr_view_band_scroll, 0x0345);
  gb_ram16(p1 + gram::pr_top_line, 100);
  gb_ram32(p1 + gram::pr_segment_ptr, gram::segment_table);
  gb_ram32(gram::track_record_ptr, kTrack);
  gb_rom16(kTrack + 32, 0x0200);
  gb_ram16(gram::band_offset_base, 4);
  gb_ram16(gram::band_scroll_base, 0x10);
  gb_ram32(gram::scanline_table_ptr, gram::scanline_table1);
  gb_ram32(gram::road_row_table_ptr, kRows);
  for (uint32_t i = 0; i < 4096; i++) gb_rom16(kRows + 2 * i, uint16_t(0x0300 + i));
  for (uint32_t line = 0; line < 200; line++) {
    gb_ram16(gram::road_line_records + 6 * line, uint16_t(line * 3));
    gb_ram16(gram::road_line_records + 6 * line + 2, uint16_t(0x0400 + 0x10 * line));
  }
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x008548, mode);
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * 200);
}

void BM_GuestRoadUpdate_Translated(benchmark::State& st) { run_update(st, GB_TRANSLATED); }
void BM_GuestRoadUpdate_Interpreted(benchmark::State& st) { run_update(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRoadUpdate_Translated);
BENCHMARK(BM_GuestRoadUpdate_Interpreted);
BENCHMARK(BM_GuestRoadLinePass_Translated);
BENCHMARK(BM_GuestRoadLinePass_Interpreted);
