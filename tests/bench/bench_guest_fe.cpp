// A display object of six pieces emitted as sprites (func_0206AE), the
// front-end helper the screens call most, translated and on the interpreter
// from the same fixture (the reference cartridge's listing). The sprite pool
// is restored from a copy before each call, so every call adds six sprites.
// The translated run calls the translated sprite add; the listing's $001CE0
// is its stand-in, which logs the sprite instead of linking it.
#include <cstring>

#include <benchmark/benchmark.h>

#include "cart_guest_fe.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/guest_ram.h"
#include "guestbench/fe_bench.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"
#include "bench/bench_fresh.h"

namespace {

constexpr auto kTable = guest_merge_tables(kBootDisplayDispatch, kFeHelpersDispatch);
constexpr uint32_t kBlock = 0xFF5000, kPool = 0xFF6000, kLog = 0xFFF000;
constexpr size_t kPoolBytes = 86 + 8 * 80;

void run_emit(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_fe_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  FeObjectBlock b;
  b.objects = {{{-16, 0x0500, 1, 8}, {0, 0x0F00, 2, -12}, {12, 0x0D00, 3, 7}, {4, 0x0100, 4, 0}, {8, 0x0000, 5, 24},
                {-8, 0x0A00, 6, -24}}};
  gb_ram_bytes(kBlock, fe_object_block_bytes(b));
  gb_ram16(gram::sprite_limit, 80);
  g_cpu.A[2] = kPool;
  g_cpu.A[7] = 0xFFFE00;
  gb_call(0x001C82, GB_TRANSLATED);
  uint8_t pool[kPoolBytes];
  std::memcpy(pool, &g_ram[kPool - 0xFF0000], kPoolBytes);
  for (auto _ : st) {
    bench_fresh_iteration();
    std::memcpy(&g_ram[kPool - 0xFF0000], pool, kPoolBytes);
    gb_ram32(kLog, kLog + 4);
    g_cpu.A[0] = kBlock;
    g_cpu.A[2] = kPool;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[0] = 0;
    g_cpu.D[5] = 0x2100;
    g_cpu.D[6] = 0x00A0;
    g_cpu.D[7] = 0x0090;
    gb_call(0x0206AE, mode);
  }
}

void BM_GuestFeEmitObject_Translated(benchmark::State& st) { run_emit(st, GB_TRANSLATED); }
void BM_GuestFeEmitObject_Interpreted(benchmark::State& st) { run_emit(st, GB_INTERPRETED); }

// Follow-up screen 2's draw (func_022B06): a still object, two movers (one
// mirrored) and the blinking object, four display objects of one piece each,
// on the same fixture; the pool restored before each call.
void run_follow_up_draw(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_fe_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  constexpr uint32_t kWork = 0xFF2554;
  FeObjectBlock b;
  for (uint16_t n = 0; n < 8; n++) b.objects.push_back({{int16_t(n), uint16_t(0x0500), uint16_t(n + 1), int16_t(-n)}});
  gb_ram_bytes(kWork + 0x580, fe_object_block_bytes(b));
  gb_ram_words(kWork, {0, 260, 60, 4, 6, 5, 12});
  gb_ram16(gram::sprite_limit, 80);
  g_cpu.A[2] = kPool;
  g_cpu.A[7] = 0xFFFE00;
  gb_call(0x001C82, GB_TRANSLATED);
  uint8_t pool[kPoolBytes];
  std::memcpy(pool, &g_ram[kPool - 0xFF0000], kPoolBytes);
  for (auto _ : st) {
    bench_fresh_iteration();
    std::memcpy(&g_ram[kPool - 0xFF0000], pool, kPoolBytes);
    gb_ram32(kLog, kLog + 4);
    g_cpu.A[2] = kPool;
    g_cpu.A[4] = kWork;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.D[5] = 0x0040;
    g_cpu.D[6] = 0x00A0;
    g_cpu.D[7] = 0x0098;
    gb_call(0x022B06, mode);
  }
}

void BM_GuestFeFollowUpDraw_Translated(benchmark::State& st) { run_follow_up_draw(st, GB_TRANSLATED); }
void BM_GuestFeFollowUpDraw_Interpreted(benchmark::State& st) { run_follow_up_draw(st, GB_INTERPRETED); }

// The text scene's line printer (func_022F28) on a call that prints a line:
// both staging blocks blanked (two 64-word rows of one-cell glyphs), the
// blank block and the new line queued, the line printed and centred. The
// queue is emptied and the delay word set back before each call.
constexpr auto kPrinterTable = guest_merge_tables(kBootSysDispatch, kBootDisplayDispatch, kFeScreensDispatch);
void run_line_printer(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_fe_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kPrinterTable.data(), uint32_t(kPrinterTable.size()));
  gb_reset();
  constexpr uint32_t kText = 0xFF9F3C, kLine = 0x030000;
  gb_rom_bytes(kLine, {2, 'S', 'C', 'R', 'O', 'L', 'L', 'I', 'N', 'G', 0, 0});
  gb_ram16(0xFF01C8, 0xC000);
  gb_ram16(gram::plane_row_bytes, 128);
  gb_ram16(gram::plane_rows, 64);
  gb_ram_words(gram::text_cursor, {0x2041, 1, 1, 0});
  gb_ram32(gram::text_dest, kText + 0x410);
  gb_ram16(gram::text_line_step, 128);
  for (auto _ : st) {
    bench_fresh_iteration();
    gb_ram32(kLog, kLog + 4);
    gb_ram32(gram::dma_queue_ptr, 0);
    gb_ram_words(kText, {0x0148, 0, 1});
    g_cpu.A[2] = kLine;
    g_cpu.A[4] = kText;
    g_cpu.A[7] = 0xFFFE00;
    gb_call(0x022F28, mode);
  }
}

void BM_GuestFeLinePrinter_Translated(benchmark::State& st) { run_line_printer(st, GB_TRANSLATED); }
void BM_GuestFeLinePrinter_Interpreted(benchmark::State& st) { run_line_printer(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestFeLinePrinter_Translated);
BENCHMARK(BM_GuestFeLinePrinter_Interpreted);
BENCHMARK(BM_GuestFeFollowUpDraw_Translated);
BENCHMARK(BM_GuestFeFollowUpDraw_Interpreted);
BENCHMARK(BM_GuestFeEmitObject_Translated);
BENCHMARK(BM_GuestFeEmitObject_Interpreted);
