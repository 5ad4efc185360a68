// The race pad reader (both pads of a two-player race, every frame: the
// port reads inside the bus request, the button byte, seven control words
// and the action copies), translated and on the interpreter from the same
// fixture (the reference cartridge's listing). It is the race state
// machine's busiest routine that calls nothing: the program links the
// product's guest code, in which the race logic's callees cannot be swapped
// for stand-ins. Also the car-order table, the racing state's busiest step:
// a one-player field of 19 cars moved by one frame, some held behind the car
// above, on the race field cartridge.
#include <benchmark/benchmark.h>

#include "cart_guest_race_field.h"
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

// 19 cars 3 segments apart on a 200-segment ring, the even ones closing in
// on the car above; every segment's bounds -64..64 (x 16).
void car_order_field() {
  gb_ram16(gram::car_count, 18);
  gb_ram16(gram::car_table_last_offset, 18 * 12);
  gb_ram32(gram::ring_back16_offset, 184u << 16);
  gb_ram16(gram::pal_flag, 0);
  gb_ram16(gram::car_speed_bonus, 40);
  for (uint32_t k = 0; k < 256; ++k) gb_ram8(gram::segment_lookup + k, uint8_t(k));
  for (uint32_t n = 0; n < 256; ++n) {
    gb_ram8(gram::segment_table + 16 * n + 14, uint8_t(-64));
    gb_ram8(gram::segment_table + 16 * n + 15, 64);
  }
  for (uint32_t i = 0; i <= 18; ++i) {
    const uint32_t a = gram::car_table + 12 * i;
    gb_ram32(a, ((100 - 3 * i) << 16) + ((i & 1) ? 0 : 0xC000));
    gb_ram16(a + 4, uint16_t(int16_t(i * 50) - 450));
    gb_ram16(a + 6, uint16_t(300 + 20 * i));
    gb_ram16(a + 8, uint16_t(400 + 10 * i));
    gb_ram16(a + 10, uint16_t((i & 1) ? 2 : -1));
  }
}

void run_car_order(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_field_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_use_hook_sites(nullptr, 0);
  gb_reset();
  for (auto _ : st) {
    car_order_field();
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::ram_base;
    g_cpu.SR = 0x2300;
    bench_time_call(st, [&] { gb_call(0x00D98A, mode); });
  }
}

void BM_GuestRacePads_Translated(benchmark::State& st) { run_pads(st, GB_TRANSLATED); }
void BM_GuestRacePads_Interpreted(benchmark::State& st) { run_pads(st, GB_INTERPRETED); }
void BM_GuestCarOrder_Translated(benchmark::State& st) { run_car_order(st, GB_TRANSLATED); }
void BM_GuestCarOrder_Interpreted(benchmark::State& st) { run_car_order(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestRacePads_Translated);
BENCHMARK(BM_GuestRacePads_Interpreted);
BENCHMARK(BM_GuestCarOrder_Translated)->UseManualTime();
BENCHMARK(BM_GuestCarOrder_Interpreted)->UseManualTime();
