// The second tile-map composer of the view tile window, the busiest of the
// window routines: its two window sprites, the clear, a pattern request and a
// mirrored 12 x 10 map without empty cells, translated and on the interpreter
// from the same fixture (the reference cartridge's listing).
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
constexpr uint32_t kImages = 0x0EB104, kMaps = 0x0EA894, kModeTable = 0x00ABB0;

void run_composer2(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_sprites_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  // Image 3: map at +$100, patterns at +$200, $340 bytes; 120 map words, none zero.
  gb_rom16(kImages + 18, 0x0100);
  gb_rom16(kImages + 20, 0x0200);
  gb_rom16(kImages + 22, 0x0340);
  for (uint32_t i = 0; i < 120; i++) gb_rom16(kMaps + 0x100 + 2 * i, uint16_t(i + 1));
  gb_rom16(kModeTable + 4, 0x0000);
  gb_rom16(kModeTable + 6, 0x0001);
  gb_ram32(gram::sprite_list_ptr, 0xFF3C9A);
  gb_ram16(gram::view_tile_select, 1);
  gb_ram16(gram::view_draw_origin, 0x0030);
  gb_ram16(gram::view_sprite_y, 0x00EF);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(gram::sprite_list_index, 0x60);
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.A[0] = gram::view_block_dma2;
    g_cpu.A[1] = kModeTable;
    g_cpu.A[4] = gram::view_pattern_request_p2;
    g_cpu.D[0] = 4;
    g_cpu.D[4] = 0x0197;
    g_cpu.D[5] = 0;
    g_cpu.D[6] = 0x0803;
    g_cpu.D[7] = 0x003A;
    gb_call(0x00ACF2, mode);
  }
}

void BM_GuestComposer2_Translated(benchmark::State& st) { run_composer2(st, GB_TRANSLATED); }
void BM_GuestComposer2_Interpreted(benchmark::State& st) { run_composer2(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestComposer2_Translated);
BENCHMARK(BM_GuestComposer2_Interpreted);
