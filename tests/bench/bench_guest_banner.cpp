// The per-frame banner step, the busiest of the banner routines (both players
// of a two-player race with a four-record message picture each), translated
// and on the interpreter from the same fixture (the reference cartridge's
// listing).
#include <benchmark/benchmark.h>

#include "cart_guest_banner.h"
#include "guest/dashboard/dashboard.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kDashboardDispatch);

void run_banners(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_banner_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  gb_ram16(gram::two_player_flag, 1);
  gb_ram32(gram::sprite_list_ptr, gram::race_sprite_list);
  gb_ram8(gram::race_start_state, 4);
  // The block: tile area at +$600, entries 3 and 11 with four records each.
  const uint32_t block = gram::decomp_buffer;
  gb_ram32(block + banner_block::tile_area, 0x600);
  for (uint32_t i : {3u, 11u}) {
    gb_ram16(block + banner_block::entries + 6 * i, 4);
    gb_ram32(block + banner_block::entries + 6 * i + 2, 0x100 + 0x40 * i);
    for (uint32_t j = 0; j < 4; j++) {
      const uint32_t r = block + 0x100 + 0x40 * i + 8 * j;
      gb_ram16(r, uint16_t(8 * j));
      gb_ram16(r + 2, 0x0500);
      gb_ram16(r + 4, uint16_t(0x0800 | (10 + 2 * j)));
      gb_ram16(r + 6, uint16_t(24 * j));
    }
  }
  gb_ram8(gram::player1_record + gram::pr_banner_code, 4);
  gb_ram8(gram::player2_record + gram::pr_banner_code, 12);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(gram::sprite_list_index, 0x7F);
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x00FF6A, mode);
  }
}

void BM_GuestBannerStep_Translated(benchmark::State& st) { run_banners(st, GB_TRANSLATED); }
void BM_GuestBannerStep_Interpreted(benchmark::State& st) { run_banners(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestBannerStep_Translated);
BENCHMARK(BM_GuestBannerStep_Interpreted);
