// The title menu's sprite refresh (func_01F258), the routine its loop runs
// every frame, translated and on the interpreter from the same fixture (the
// title chain's reference listing): the work list reset, the phase's draw
// routine through the draw table, the list closed into the table image and
// its transfer queued. The pool calls ($001C82, $001D1A), the transfer
// ($001272) and the draw routine are the listing's logging stand-ins; the
// translated run calls their translated doubles (fe_listing_doubles.h), so both
// runs do the same guest work, each in its own mode.
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "cart_guest_fe_title.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guest/fe_screens/title_screen.h"
#include "guest/guest_ram.h"
#include "guestbench/fe_listing_doubles.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"

namespace {

constexpr auto kTable = guest_merge_tables(kBootDisplayDispatch, kBootSysDispatch, kTitleScreenDispatch,
                                           fe_listing_doubles::kDoublesDispatch);
constexpr uint32_t kLog = 0xFFF000;

void run_refresh(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_fe_title_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  fe_listing_doubles::override_title_callees();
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
