// The kind-$F9 extent step (func_00C9B6) for the worked box (x $40, line $10,
// scale $100, clip line $30), and the two-buffer kernel (func_00C660) in
// windowed mode for player 1 (half width $13, a window from $E0 to $120),
// translated and on the reference cartridge's listing; and the kind-$F8
// drawing routine (func_00C404) with a partner: an actor cut on the right
// (half width 144), body of 108 lines from line 150 in the rows R1, R1 + 1 and
// R1 + 2 (P 110, Q 74), stage 2 down to line 0, the two-buffer kernel being
// its listing's recorder on the interpreter in both runs (guest_actors5).
#include <benchmark/benchmark.h>

#include "bench/bench_fresh.h"
#include "cart_guest_actors4.h"
#include "cart_guest_actors5.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guestbench/bands_bench.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"

namespace {

constexpr auto kTable = guest_merge_tables(kActorsDispatch);
constexpr uint32_t kSp = 0xFFFE00;

void run_extent_step(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_actors4_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_seed_registers(0x59, kSp, 0x2700);
  gb_ram16(gram::pair_actor_scale, 0x0100);
  gb_ram16(gram::pair_actor_limit, 0x0030);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = kSp;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.D[1] = 0x0040;
    g_cpu.D[2] = 0x0010;
    gb_call(0x00C9B6, mode);
  }
}

void BM_GuestPairExtent_Translated(benchmark::State& st) { run_extent_step(st, GB_TRANSLATED); }
void BM_GuestPairExtent_Interpreted(benchmark::State& st) { run_extent_step(st, GB_INTERPRETED); }

void run_pair_kernel(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_actors4_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_seed_registers(0x6C, kSp, 0x2700);
  gb_ram16(gram::current_player_index, 0);
  gb_ram32(gram::current_player_ptr, gram::player1_record);
  gb_ram16(gram::pair_actor_centre, 0x0000);
  gb_ram16(gram::pair_actor_extent, 0x0020);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = kSp;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.D[1] = 0x0080;
    g_cpu.D[4] = 0x0013;
    gb_call(0x00C660, mode);
  }
}

void BM_GuestPairKernel_Translated(benchmark::State& st) { run_pair_kernel(st, GB_TRANSLATED); }
void BM_GuestPairKernel_Interpreted(benchmark::State& st) { run_pair_kernel(st, GB_INTERPRETED); }

void run_pair_draw(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_actors5_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  bands_bench::Scene s;
  s.x = 20, s.b = 150, s.size = 0x0900, s.clip = 200, s.split = 40;
  s.flags = 0x02, s.pass_line = 110, s.saved_size = 0x0300, s.saved_clip = 200;
  bands_bench::load(s);
  gb_override(0x00C660, gb_interpreted<0x00C660>);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram32(0xFF7000, 0xFF7004);  // the recorder's call log, emptied
    g_cpu.A[7] = kSp;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.D[1] = uint16_t(s.x);
    g_cpu.D[2] = uint16_t(s.b);
    gb_call(0x00C404, mode);
  }
}

void BM_GuestPairDraw_Translated(benchmark::State& st) { run_pair_draw(st, GB_TRANSLATED); }
void BM_GuestPairDraw_Interpreted(benchmark::State& st) { run_pair_draw(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestPairExtent_Translated);
BENCHMARK(BM_GuestPairExtent_Interpreted);
BENCHMARK(BM_GuestPairKernel_Translated);
BENCHMARK(BM_GuestPairKernel_Interpreted);
BENCHMARK(BM_GuestPairDraw_Translated);
BENCHMARK(BM_GuestPairDraw_Interpreted);
