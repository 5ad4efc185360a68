// The dashboard sprite entries of a two-player race frame with both view flag
// words set, the busiest call of the sprite list routines (four fills of 88
// words, the closing six records), translated and on the interpreter from the
// same fixture (the reference cartridge's listing); and player 1's view tile
// window driver showing a new pattern block as window sprites.
#include <benchmark/benchmark.h>

#include "cart_guest_sprites.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/sprites/sprites.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kSpritesDispatch);

void run_dashboard_entries(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_sprites_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  gb_ram16(gram::two_player_flag, 1);
  gb_ram16(gram::player1_record + gram::pr_view_flags, 3);
  gb_ram16(gram::player2_record + gram::pr_view_flags, 3);
  gb_ram32(gram::scanline_table_ptr, 0xFF44EA);
  gb_ram32(gram::sprite_list_ptr, 0xFF3C9A);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(gram::sprite_list_index, 0x60);
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00F37E, mode);
  }
}

void BM_GuestDashboardEntries_Translated(benchmark::State& st) { run_dashboard_entries(st, GB_TRANSLATED); }
void BM_GuestDashboardEntries_Interpreted(benchmark::State& st) { run_dashboard_entries(st, GB_INTERPRETED); }

// Player 1's view tile window driver on its busiest path: a sprite window
// whose pattern block differs from the last one (the DMA source written),
// then the window sprite entries and the tile buffer clear.
void run_window_driver(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_sprites_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  for (uint32_t n = 0; n < 16; n++) {
    gb_rom16(0x00A854 + 4 * n, uint16_t(0x00E0 + n));
    gb_rom16(0x00A854 + 4 * n + 2, uint16_t(0x400 * n));
  }
  gb_ram16(gram::view_player_select, 0x4050);
  gb_ram16(gram::view_player_dist, 0x0021);
  gb_ram32(gram::road_sub_d_ptr, 0xFF7400);
  gb_ram16(gram::player1_record + gram::pr_vertical_speed, 0x0300);
  gb_ram32(gram::sprite_list_ptr, 0xFF3C9A);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(gram::last_view_frame_code, 0xFFFF);
    gb_ram16(gram::sprite_list_index, 0x60);
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00A544, mode);
  }
}

void BM_GuestWindowDriver_Translated(benchmark::State& st) { run_window_driver(st, GB_TRANSLATED); }
void BM_GuestWindowDriver_Interpreted(benchmark::State& st) { run_window_driver(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestDashboardEntries_Translated);
BENCHMARK(BM_GuestDashboardEntries_Interpreted);
BENCHMARK(BM_GuestWindowDriver_Translated);
BENCHMARK(BM_GuestWindowDriver_Interpreted);
