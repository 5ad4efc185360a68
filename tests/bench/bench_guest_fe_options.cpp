// One player's half of the options screen (func_0204E0), which its sprite
// refresh runs for each player every frame, translated and on the
// interpreter from the same fixture (the front-end reference listing): the
// display objects as sprites, the row's object with its plane cells, the
// level sprite, the money 1023 in eight cells queued for plane A and the
// level cursor. The translated run calls the translated system library; the
// listing's $001CE0 and $001272 are its logging stand-ins.
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "cart_guest_fe.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/guest_ram.h"
#include "guestbench/fe_bench.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"

namespace {

constexpr auto kTable = guest_merge_tables(kBootDisplayDispatch, kBootSysDispatch, kFeHelpersDispatch);
constexpr uint32_t kLog = 0xFFF000;

FeObjectBlock block() {
  FeObjectBlock b;
  for (int i = 0; i < 19; i++) {
    const int n = (i >= 4 && i <= 12) || i >= 14 ? 6 : i == 1 ? 2 : 1;
    std::vector<FePiece> pieces;
    for (int k = 0; k < n; k++) pieces.push_back({int16_t(4 * k), 0x0500, uint16_t(k), int16_t(-8 * k)});
    b.objects.push_back(pieces);
  }
  return b;
}

void run_half(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_fe_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  gb_ram16(gram::sprite_limit, 64);
  gb_ram16(gram::plane_row_bytes, 128);
  gb_ram_bytes(gram::options_sprite_block, fe_object_block_bytes(block()));
  // Row 3 at level 2, the level cursor on level 1, money 1023.
  gb_ram_words(gram::options_obj_p1, {0, 0, 0, 3, 2, 1, 1, 1, 2, 1, 1, 1, 1, 1, 1023});
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram32(kLog, kLog + 4);
    gb_ram32(gram::dma_queue_ptr, 0);  // the transfer queue empty
    g_cpu.A[0] = gram::options_sprite_block;
    g_cpu.A[1] = gram::options_obj_p1;
    g_cpu.A[2] = gram::options_sprite_work;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.A[4] = gram::options_obj_p1;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[5] = 0x0120;
    g_cpu.D[6] = 184;
    g_cpu.D[7] = 200;
    gb_call(0x0204E0, mode);
  }
}

void BM_GuestFeOptionsHalf_Translated(benchmark::State& st) { run_half(st, GB_TRANSLATED); }
void BM_GuestFeOptionsHalf_Interpreted(benchmark::State& st) { run_half(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFeOptionsHalf_Translated);
BENCHMARK(BM_GuestFeOptionsHalf_Interpreted);
