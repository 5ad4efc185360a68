// The title menu's release wait (func_01EEEA), the handler every page runs in
// each frame while a press is held, translated and on the interpreter from
// the same fixture (the reference cartridge's listing): a pad byte that
// differs from the stored one, so the counter is stepped each call and
// reset before the next.
#include <benchmark/benchmark.h>

#include "cart_guest_menus.h"
#include "guest/dispatch_table.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "bench/bench_fresh.h"

namespace {

constexpr uint32_t kTitle = 0xFF2554;

void run_wait(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_menus_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kMenusDispatch.data(), uint32_t(kMenusDispatch.size()));
  gb_reset();
  gb_ram16(kTitle + 2, 2);
  gb_ram16(kTitle + 20, 0x01);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(kTitle + 24, 2);
    g_cpu.A[4] = kTitle;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[0] = 0x41;
    gb_call(0x01EEEA, mode);
  }
}

void BM_GuestMenuReleaseWait_Translated(benchmark::State& st) { run_wait(st, GB_TRANSLATED); }
void BM_GuestMenuReleaseWait_Interpreted(benchmark::State& st) { run_wait(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestMenuReleaseWait_Translated);
BENCHMARK(BM_GuestMenuReleaseWait_Interpreted);

// The set-up screen's name entry (func_021AD8), run for each player on every
// frame of the name page: a Right press that crosses a key three cells wide
// (three looks into the key map), the highlight put back before each call.
namespace {

constexpr uint32_t kSetupObject = 0xFF2556;

void run_name_entry(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_menus_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kMenusDispatch.data(), uint32_t(kMenusDispatch.size()));
  gb_reset();
  gb_ram16(kSetupObject, 1);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram16(kSetupObject + 2, 1);
    gb_ram16(kSetupObject + 6, 27);  // the wide key at row 3, columns 1-3
    gb_ram16(kSetupObject + 32, 1);
    gb_ram16(kSetupObject + 34, 3);
    g_cpu.A[4] = kSetupObject;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[0] = 0x08;
    gb_call(0x021AD8, mode);
  }
}

void BM_GuestSetupNameEntry_Translated(benchmark::State& st) { run_name_entry(st, GB_TRANSLATED); }
void BM_GuestSetupNameEntry_Interpreted(benchmark::State& st) { run_name_entry(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestSetupNameEntry_Translated);
BENCHMARK(BM_GuestSetupNameEntry_Interpreted);
