// The race frame body, the busiest routine of the race loop (every frame:
// flags, sprite list, snapshots of both players and 18 cars, view copies,
// the car table copy, both players' passes), translated and on the
// interpreter from the same fixture (the reference cartridge's listing); the
// routines it calls return at once in both modes.
#include <benchmark/benchmark.h>

#include "cart_guest_race_loop.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/guestbench.h"
#include "runtime/glue_helpers.h"
#include "runtime/machine.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceLoopDispatch);
constexpr uint32_t kCallees[] = {0x0088A2, 0x00F522, 0x007FA8, 0x008402, 0x0084E6, 0x007A10, 0x009FB6, 0x0087FC,
                                 0x00887C, 0x007F90, 0x008414, 0x008548, 0x0079D6, 0x00977C, 0x0087EA, 0x00F37E,
                                 0x006996, 0x00FF6A, 0x00B85E};

void returns_at_once() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

void run_frame_body(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_loop_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  for (uint32_t a : kCallees) gb_override(a, returns_at_once);
  gb_ram16(gram::two_player_flag, 1);
  gb_ram16(gram::car_count, 17);
  gb_ram8(gram::track_effect_flag, 0xFF);
  gb_ram8(gram::flash_enable, 0xFF);
  for (uint32_t i = 0; i < 12 * 18; i += 2) gb_ram16(gram::car_table + i, uint16_t(0x1111 * i));
  for (uint32_t i = 0; i < 0x458; i += 2) {
    gb_ram16(gram::player1_record + i, uint16_t(i));
    gb_ram16(gram::player2_record + i, uint16_t(~i));
  }
  for (auto _ : st) {
    g_cycle_accumulator = 0;
    g_native_register_budget.insn_mark = g_native_insn_count;
    s_watchdog_counter = 0;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    gb_call(0x0067B6, mode);
  }
}

void BM_GuestRaceFrameBody_Translated(benchmark::State& st) { run_frame_body(st, GB_TRANSLATED); }
void BM_GuestRaceFrameBody_Interpreted(benchmark::State& st) { run_frame_body(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRaceFrameBody_Translated);
BENCHMARK(BM_GuestRaceFrameBody_Interpreted);
