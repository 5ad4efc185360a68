// The packed-stream decompressor, the busiest routine of the race-screen
// loading: a 4 KiB block of tile-like data (runs, repeats, deltas, copies)
// unpacked translated and on the interpreter from the same fixture stream (the
// reference cartridge's listing).
#include <benchmark/benchmark.h>

#include <vector>

#include "cart_guest_race_gfx.h"
#include "guest/dispatch_table.h"
#include "guest/race_gfx/race_gfx.h"
#include "guestbench/guestbench.h"
#include "guestbench/packed_stream.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace {

constexpr uint32_t kStream = 0x040000;
constexpr auto kTable = guest_merge_tables(kRaceGfxDispatch);

std::vector<uint8_t> tile_data() {
  std::vector<uint8_t> d;
  for (uint32_t t = 0; t < 128; t++)
    for (uint32_t i = 0; i < 32; i++) {
      const uint32_t row = i / 4;
      d.push_back(uint8_t(((t * 7 + row) % 5 == 0) ? 0x11 * (t & 15) : (row * 0x12 + (i & 3) + (t >> 3))));
    }
  return d;
}

void run_unpack(benchmark::State& st, GbMode mode) {
  if (!gb_load_cart(kCart_guest_race_gfx_path)) {
    st.SkipWithError("reference cartridge missing");
    return;
  }
  gb_use_table(kTable.data(), uint32_t(kTable.size()));
  gb_reset();
  std::vector<uint8_t> s = packed_encode(tile_data());
  if (s.size() & 1) s.push_back(0);
  for (size_t i = 0; i < s.size(); i += 2) gb_rom16(kStream + uint32_t(i), uint16_t(s[i] << 8 | s[i + 1]));
  for (auto _ : st) {
    g_native_register_budget.insn_mark = g_native_insn_count;
    s_watchdog_counter = 0;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[0] = kStream;
    g_cpu.A[1] = 0xFF9F3C;
    gb_call(0x004512, mode);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * 4096);
}

void BM_GuestUnpack_Translated(benchmark::State& st) { run_unpack(st, GB_TRANSLATED); }
void BM_GuestUnpack_Interpreted(benchmark::State& st) { run_unpack(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestUnpack_Translated);
BENCHMARK(BM_GuestUnpack_Interpreted);
