// The race display's benchmarks, translated and on the interpreter from the
// same fixture (the reference cartridge's listings): the race palette fade
// step (the palette work calls it up to eight times per player colour in
// every vertical interrupt of a fade), one colour from black to white and the
// call at the target; the race frame upload (the busiest upload: every race
// frame) of a two-player frame with both windows, the sprite table and both
// window patterns; player 2's view window upload with its pattern request;
// the dashboard's race VBlank driver sending all of player 1's slots and a
// banner tile through the flush; the race VBlank handler itself in a frame
// VBlank of that two-player frame (its race logic, palette work and sound
// vectors return at once, as the cartridge's stand-ins do).
#include <benchmark/benchmark.h>

#include "cart_guest_race_display.h"
#include "guest/dispatch_table.h"
#include "guest/race_display/race_display.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceDisplayDispatch);

void run_fade(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_display_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[4] = 0x0000;
    g_cpu.D[5] = 0x0EEE;
    for (int n = 0; n < 8; ++n) gb_call(0x00673C, mode);
  }
}

void BM_GuestRaceFadeStep_Translated(benchmark::State& st) { run_fade(st, GB_TRANSLATED); }
void BM_GuestRaceFadeStep_Interpreted(benchmark::State& st) { run_fade(st, GB_INTERPRETED); }

// A two-player race frame: the sprite table, both window patterns and both
// windows, DMA enabled and auto-increment 2 as the race vertical handler has them.
bool upload_fixture(benchmark::State& st) {
  if (!gb_setup_cart(kCart_guest_race_display_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return false;
  }
  gb_ram16(gram::vdp_reg1_shadow, 0x8124);
  m68k_write16(0xC00004, 0x8134);
  m68k_write16(0xC00004, 0x8F02);
  gb_ram16(gram::two_player_flag, 1);
  gb_ram32(gram::hint_table_ptr, gram::scanline_table1);
  gb_ram32(gram::scanline_table_ptr, gram::scanline_table2);
  gb_ram32(gram::scanline_table3_ptr, gram::scanline_table3);
  gb_ram32(gram::scanline_table4_ptr, gram::scanline_table4);
  gb_ram32(gram::split_entry_offset, 0x340);
  // 256 words from the sprite list to $BE00; 512 words from $FF9000 and $FF9400.
  const uint16_t sprite[8] = {0x0200, 0x9300, 0x9401, 0x954D, 0x969E, 0x977F, 0x7E00, 0x0082};
  for (uint32_t i = 0; i < 8; ++i) gb_ram16(gram::sprite_dma_request + 2 * i, sprite[i]);
  const uint16_t tiles[6] = {0x977F, 0x9500, 0x96C8, 0x977F, 0x9500, 0x96CA};
  for (uint32_t i = 0; i < 6; ++i) gb_ram16(gram::view_window_pattern_dma + 2 * i, tiles[i]);
  gb_ram8(gram::view_tile_dirty, 0xFF);  // player 1's window (player 2's follows its pattern)
  return true;
}

void run_frame_upload(benchmark::State& st, GbMode mode) {
  if (!upload_fixture(st)) return;
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[6] = 0xC00000;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x004A24, mode);
  }
}

void BM_GuestRaceFrameUpload_Translated(benchmark::State& st) { run_frame_upload(st, GB_TRANSLATED); }
void BM_GuestRaceFrameUpload_Interpreted(benchmark::State& st) { run_frame_upload(st, GB_INTERPRETED); }

// Player 2's pattern request (64 words from $FF9900) and its window, renewed each time.
void run_window_upload(benchmark::State& st, GbMode mode) {
  if (!upload_fixture(st)) return;
  m68k_write16(0xC00004, 0x8124);
  const uint16_t sized[6] = {0x977F, 0x9580, 0x96CC, 0x0040, 0x9340, 0x9400};
  for (uint32_t i = 1; i < 6; ++i) gb_ram16(gram::view_pattern_request_p2 + 2 * i, sized[i]);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(gram::view_pattern_request_p2, sized[0]);
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[6] = 0xC00000;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x0052C2, mode);
  }
}

void BM_GuestRaceWindowUpload_Translated(benchmark::State& st) { run_window_upload(st, GB_TRANSLATED); }
void BM_GuestRaceWindowUpload_Interpreted(benchmark::State& st) { run_window_upload(st, GB_INTERPRETED); }

// Player 1's turn with every slot pending (28 transfers from work RAM) and a
// banner tile, the mask, turn, tally and banner count renewed each time.
void run_dashboard_upload(benchmark::State& st, GbMode mode) {
  if (!upload_fixture(st)) return;
  m68k_write16(0xC00004, 0x8124);
  for (uint32_t k = 0; k < 28; ++k) {
    const uint32_t src = 0xFF9000 + 0x180 * k;
    gb_ram16(gram::hud_dma_queue + 6 * k, uint16_t(0x9500 | ((src >> 1) & 0xFF)));
    gb_ram16(gram::hud_dma_queue + 6 * k + 2, uint16_t(0x9600 | ((src >> 9) & 0xFF)));
    gb_ram16(gram::hud_dma_queue + 6 * k + 4, 0x977F);
  }
  gb_ram16(gram::hud_pass_count, 2);
  const uint32_t banner = gram::player1_record;
  gb_ram16(banner + gram::banner_vram_addr, 0x3520);
  gb_ram32(banner + gram::banner_source, 0xFF9E00);
  gb_ram32(banner + gram::banner_dma_src, 0x950096CF);
  gb_ram16(banner + gram::banner_dma_src_high, 0x977F);
  gb_ram32(banner + gram::banner_dma_command, 0x75200080);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(gram::hud_upload_turn, 1);
    gb_ram32(gram::hud_pending_slots, 0x0FFFFFFF);
    gb_ram16(gram::vblank_dma_tally_p1, 0);
    gb_ram8(banner + gram::banner_tiles_left, 9);
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[6] = 0xC00000;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x00E4A0, mode);
  }
}

void BM_GuestRaceDashboardUpload_Translated(benchmark::State& st) { run_dashboard_upload(st, GB_TRANSLATED); }
void BM_GuestRaceDashboardUpload_Interpreted(benchmark::State& st) { run_dashboard_upload(st, GB_INTERPRETED); }

// A callee that returns at once, in place of the translated race logic,
// palette work and sound vectors (the cartridge has an RTS at each).
void rts_double() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

// The upload fixture's frame, finished again before each vertical interrupt.
void run_race_vblank(benchmark::State& st, GbMode mode) {
  if (!upload_fixture(st)) return;
  m68k_write16(0xC00004, 0x8124);
  for (uint32_t a : {0x00665Au, 0x00DB02u, 0x070010u, 0x07001Cu}) gb_override(a, rts_double);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram8(gram::race_frame_ready, 1);
    gb_ram8(gram::view_tile_dirty, 0xFF);
    g_cpu.A[6] = 0xC00000;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.SR = 0x2300;
    gb_push_exception_frame(0x2300);
    gb_enter(0x004714, mode);
  }
}

void BM_GuestRaceVblank_Translated(benchmark::State& st) { run_race_vblank(st, GB_TRANSLATED); }
void BM_GuestRaceVblank_Interpreted(benchmark::State& st) { run_race_vblank(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRaceFadeStep_Translated);
BENCHMARK(BM_GuestRaceFadeStep_Interpreted);
BENCHMARK(BM_GuestRaceFrameUpload_Translated);
BENCHMARK(BM_GuestRaceFrameUpload_Interpreted);
BENCHMARK(BM_GuestRaceWindowUpload_Translated);
BENCHMARK(BM_GuestRaceWindowUpload_Interpreted);
BENCHMARK(BM_GuestRaceDashboardUpload_Translated);
BENCHMARK(BM_GuestRaceDashboardUpload_Interpreted);
BENCHMARK(BM_GuestRaceVblank_Translated);
BENCHMARK(BM_GuestRaceVblank_Interpreted);
