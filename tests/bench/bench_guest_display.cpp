// Text output, the busiest of the display library's routines on a front-end
// screen: a 16-character string of 2 x 2 glyphs into VRAM, translated and on
// the interpreter over the same fixture (the reference cartridge).
#include <benchmark/benchmark.h>

#include "cart_guest_gfx.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guestbench/guestbench.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kBootSysDispatch, kBootDisplayDispatch);

void run_print(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_gfx_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  g_cpu.A[6] = 0xC00000;
  m68k_write16(0xC00004, 0x8F02);
  gb_ram16(0xFF01D8, 0x2100);  // tile base, 2 x 2 glyphs of 4 cells, VRAM $C000, 128-byte rows
  gb_ram16(0xFF01DA, 2);
  gb_ram16(0xFF01DC, 2);
  gb_ram16(0xFF01DE, 4);
  gb_ram32(0xFF01E0, 0xC000);
  gb_ram16(0xFF01E4, 0x80);
  const char* text = "QUASAR DRIFT TWO";
  for (uint32_t i = 0; text[i]; i++) m68k_write8(0xFF6800 + i, uint8_t(text[i]));
  m68k_write8(0xFF6810, 0);
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[0] = 0xFF6800;
    g_cpu.D[1] = 2;
    g_cpu.D[2] = 4;
    gb_call(0x001864, mode);
  }
}

void BM_GuestPrintGlyphs_Translated(benchmark::State& st) { run_print(st, GB_TRANSLATED); }
void BM_GuestPrintGlyphs_Interpreted(benchmark::State& st) { run_print(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestPrintGlyphs_Translated);
BENCHMARK(BM_GuestPrintGlyphs_Interpreted);
