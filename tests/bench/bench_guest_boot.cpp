// The busiest routine of the system library, the default front-end
// vertical-interrupt handler with three queued transfers, translated and on
// the interpreter over the same fixture (the reference cartridge).
#include <benchmark/benchmark.h>

#include "cart_guest_sys.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

// The random step is another routine's: a stand-in that counts calls, as the
// reference cartridge's does.
void standin_random() {
  GLUE_ENTER();
  m68k_write16(0xFF0F00, glue_add<16>(m68k_read16(0xFF0F00), 1));            glue_charge(20);
  GLUE_RTS(0);
}
constexpr std::array<DispatchEntry, 1> kStandins{{{0x004430, standin_random}}};
constexpr auto kTable = guest_merge_tables(kBootSysDispatch, kStandins);

void queue_three() {
  for (int n = 0; n < 3; n++) {
    const uint32_t e = 0xFF0006 + 16 * n;
    gb_ram32(e, 0x93109400);
    gb_ram32(e + 4, 0x95009680);
    gb_ram16(e + 8, 0x977F);
    gb_ram16(e + 10, uint16_t(0x4000 + 0x400 * n));
    gb_ram16(e + 12, 0x0080);
  }
  gb_ram32(0xFF0002, 0x00030000);
}

void run_vint(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_sys_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  g_cpu.A[6] = 0xC00000;
  gb_ram16(0xFF0108, 0x8164);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    queue_three();
    gb_push_exception_frame(0x2000);
    gb_enter(0x01E722, mode);
  }
}

void BM_GuestVintDefault_Translated(benchmark::State& st) { run_vint(st, GB_TRANSLATED); }
void BM_GuestVintDefault_Interpreted(benchmark::State& st) { run_vint(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestVintDefault_Translated);
BENCHMARK(BM_GuestVintDefault_Interpreted);
