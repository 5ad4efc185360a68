// The actor builder and draw dispatcher over a frame of twelve actor
// requests (near ones interpolated, far ones direct, view actors mapped
// through the frame table; three parts of two pieces each), translated and
// on the reference cartridge's listings. The sprite part is the cartridge's
// logging stand-in in both runs (its translated double in the translated
// one).
#include <benchmark/benchmark.h>

#include "cart_guest_actors.h"
#include "guest/actors/actors.h"
#include "guest/dispatch_table.h"
#include "guestbench/actors_bench.h"
#include "bench/bench_fresh.h"

namespace {

using namespace actors_bench;

constexpr auto kTable = guest_merge_tables(kActorsDispatch);

struct Request {
  uint16_t n, lateral, fraction, row;
  uint32_t a1;
  uint16_t select;
};

void run_actor_frame(benchmark::State& st, GbMode mode) {
  if (!gb_setup_cart(kCart_guest_actors_path, kTable.data(), uint32_t(kTable.size()))) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  Scene s = scene();
  s.parts = {{0x10, 4, 0x0000, 2}, {0x08, 12, 0x0800, 2}, {0x0C, -4, 0x0000, 2}};
  for (uint32_t i = 0; i < s.lines.size(); i++) s.lines[i].centre = uint16_t(i * 3 - 0x60);
  load(s);
  Request requests[12];
  for (uint32_t k = 0; k < 12; k++) {
    const bool view = k % 4 == 3;
    requests[k] = {uint16_t(8 + 10 * k), uint16_t(k * 0x30 - 0x100), uint16_t(0x1111 * k), uint16_t(k % 6),
                   view ? kViewPart : kPart, uint16_t(view ? 5 : 0xFFFF)};
  }
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram32(kPieceLogPtr, kPieceLog);
    for (const Request& r : requests) {
      g_cpu.A[7] = kSp;
      g_cpu.A[3] = gram::ram_base;
      gb_ram16(gram::actor_line_count, 0x70);
      gb_ram16(gram::view_tile_select, r.select);
      gb_ram32(kPieceLogPtr, kPieceLog);
      g_cpu.D[0] = r.n;
      g_cpu.D[1] = r.lateral;
      g_cpu.D[2] = r.fraction;
      g_cpu.D[4] = 0;
      g_cpu.D[7] = r.row;
      g_cpu.A[1] = r.a1;
      gb_call(0x00B314, mode);
    }
  }
}

void BM_GuestActorFrame_Translated(benchmark::State& st) { run_actor_frame(st, GB_TRANSLATED); }
void BM_GuestActorFrame_Interpreted(benchmark::State& st) { run_actor_frame(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestActorFrame_Translated);
BENCHMARK(BM_GuestActorFrame_Interpreted);
