// The race pad reader (both pads of a two-player race, every frame: the
// port reads inside the bus request, the button byte, seven control words
// and the action copies), translated and on the interpreter from the same
// fixture (the reference cartridge's listing). It is the race state
// machine's busiest routine that calls nothing: the program links the
// product's guest code, in which the race logic's callees cannot be swapped
// for stand-ins.
#include <benchmark/benchmark.h>

#include "cart_guest_race_state.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_state/race_state.h"
#include "guestbench/guestbench.h"
#include "runtime/bus.h"
#include "runtime/frame.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kRaceStateDispatch);

void run_pads(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_state_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  gb_ram16(gram::two_player_flag, 1);
  for (uint32_t r : {gram::player1_record, gram::player2_record})
    for (uint32_t i = 0; i < 7; ++i) gb_ram16(r + gram::pr_control_words + 2 * i, uint16_t(i));
  m68k_write8(0xA10009, 0x40);
  m68k_write8(0xA1000B, 0x40);
  SimInput in{};
  in.buttons[0] = BTN_UP | BTN_LEFT | BTN_B | BTN_START;
  in.buttons[1] = BTN_DOWN | BTN_RIGHT | BTN_C;
  in.connected = 3;
  gbus_pads_frame(&g_machine.bus, &in);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.SR = 0x2300;
    gb_call(0x00D7A6, mode);
  }
}

void BM_GuestRacePads_Translated(benchmark::State& st) { run_pads(st, GB_TRANSLATED); }
void BM_GuestRacePads_Interpreted(benchmark::State& st) { run_pads(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRacePads_Translated);
BENCHMARK(BM_GuestRacePads_Interpreted);
