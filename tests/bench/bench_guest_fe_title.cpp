// The title menu's sprite refresh (func_01F258), the routine its loop runs
// every frame, translated and on the interpreter from the same fixture (the
// title chain's reference listing): the work list reset, the phase's draw
// routine through the draw table (the listing's, interpreted in both runs),
// the list closed into the table image and its transfer queued. The
// translated run calls the translated system library; the listing's
// $001C82, $001D1A and $001272 are its logging stand-ins.
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "cart_guest_fe_title.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guest/fe_screens/title_screen.h"
#include "guest/guest_ram.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"

namespace {

constexpr auto kTable = guest_merge_tables(kBootDisplayDispatch, kBootSysDispatch, kTitleScreenDispatch);
constexpr uint32_t kLog = 0xFFF000;

void run_refresh(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_fe_title_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  gb_ram16(gram::sprite_limit, 80);
  gb_ram16(gram::title_menu_object, 1);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram32(kLog, kLog + 4);
    gb_ram32(gram::dma_queue_ptr, 0);  // the transfer queue empty
    gb_ram16(0xFFEFFE, 1);         // the listing's list closer answers one sprite
    g_cpu.A[4] = gram::title_menu_object;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[5] = 0x2140;
    gb_call(0x01F258, mode);
  }
}

void BM_GuestFeTitleRefresh_Translated(benchmark::State& st) { run_refresh(st, GB_TRANSLATED); }
void BM_GuestFeTitleRefresh_Interpreted(benchmark::State& st) { run_refresh(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFeTitleRefresh_Translated);
BENCHMARK(BM_GuestFeTitleRefresh_Interpreted);
