// The packed-stream decompressor, the busiest routine of the race-screen
// loading: a 4 KiB block of tile-like data (runs, repeats, deltas, copies)
// unpacked translated and on the interpreter from the same fixture stream (the
// reference cartridge's listing). And the whole race-screen loader with the
// scenery set it continues into, on a track of screen-sized blocks.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "guestbench/fe_bench.h"
#include "cart_guest_race_gfx.h"
#include "guest/dispatch_table.h"
#include "guest/race_gfx/race_gfx.h"
#include "guestbench/guestbench.h"
#include "guestbench/packed_stream.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"
#include "bench/bench_fresh.h"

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

// The reference cartridge with the dispatch table; false (the benchmark
// skipped) when the cartridge is missing.
template <size_t N>
bool bench_cart(benchmark::State& st, const std::array<DispatchEntry, N>& table) {
  if (!gb_load_cart(kCart_guest_race_gfx_path)) {
    st.SkipWithError("reference cartridge missing");
    return false;
  }
  gb_use_table(table.data(), uint32_t(table.size()));
  gb_reset();
  return true;
}
// `bytes` packed into ROM at `at`.
void rom_stream(uint32_t at, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> s = packed_encode(bytes);
  if (s.size() & 1) s.push_back(0);
  for (size_t i = 0; i < s.size(); i += 2) gb_rom16(at + uint32_t(i), uint16_t(s[i] << 8 | s[i + 1]));
}

void run_unpack(benchmark::State& st, GbMode mode) {
  if (!bench_cart(st, kTable)) return;
  rom_stream(kStream, tile_data());
  for (auto _ : st) {
    bench_fresh_iteration();
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[0] = kStream;
    g_cpu.A[1] = 0xFF9F3C;
    gb_call(0x004512, mode);
  }
  st.SetBytesProcessed(int64_t(st.iterations()) * 4096);
}

void BM_GuestUnpack_Translated(benchmark::State& st) { run_unpack(st, GB_TRANSLATED); }
void BM_GuestUnpack_Interpreted(benchmark::State& st) { run_unpack(st, GB_INTERPRETED); }

// ---------------------------------------------------------------- race-screen loader

constexpr auto kLoaderTable = guest_merge_tables(kRaceGfxDispatch, kGbDmaStandin);
constexpr uint32_t kTrack = 0x050000;

// MapBlock of w x h cells and n tiles of tile-like data.
std::vector<uint8_t> map_block(uint16_t w, uint16_t h, uint16_t n) {
  const uint32_t tiles_at = 16 + 2u * w * h;
  std::vector<uint8_t> d = {uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 8), uint8_t(h), 0, 0, 0, 16,
                            uint8_t(tiles_at >> 24), uint8_t(tiles_at >> 16), uint8_t(tiles_at >> 8), uint8_t(tiles_at),
                            uint8_t(n >> 8), uint8_t(n), 0, 0};
  for (uint32_t i = 0; i < uint32_t(w) * h; i++) {
    const uint16_t e = uint16_t((i * 7 + i / w) % n | ((i & 5) == 4 ? 0x0800 : 0));
    d.push_back(uint8_t(e >> 8));
    d.push_back(uint8_t(e));
  }
  const std::vector<uint8_t> t = tile_data();
  d.insert(d.end(), t.begin(), t.begin() + n * 32);
  return d;
}

// A track with all of the loader's paths (byte +3 bit 5), an empty graphics
// list and a demonstration race's picture.
void loader_fixture() {
  gb_rom16(kTrack + 2, 0x20);
  const uint32_t upper = 0x060000, middle = 0x062000, lower = 0x064000, tiles = 0x066000, base = 0x067000;
  gb_rom32(kTrack + 0x8C, base);
  gb_rom32(kTrack + 0x90, 0x066F00);
  gb_rom32(0x066F00, 0xFFFFFFFF);
  gb_rom32(kTrack + 92, lower);
  gb_rom32(kTrack + 108, tiles);
  gb_rom32(kTrack + 116, upper);
  gb_rom32(kTrack + 120, middle);
  gb_rom32(kTrack + 156, tiles);
  gb_rom32(kTrack + 162, tiles);
  gb_rom32(kTrack + 168, tiles);
  rom_stream(upper, map_block(32, 18, 96));
  rom_stream(middle, map_block(32, 9, 48));
  rom_stream(lower, map_block(64, 8, 64));
  rom_stream(0x0C9996, map_block(4, 32, 24));
  std::vector<uint8_t> b = {0, 0, 0, 8, 0, 0, 0, 0x20};
  b.resize(0x20 + 8 * 32, 0x11);
  rom_stream(base, b);
  for (uint32_t at : {0x0A0000u, 0x0A0096u}) {
    std::vector<uint8_t> pic(16, 0);
    pic[11] = 16;
    pic[13] = 4;
    pic.resize(16 + 4 * 32, 0x22);
    rom_stream(at, pic);
  }
  for (uint32_t i = 0; i < 32; i++) gb_rom16(tiles + 2 * i, uint16_t(i * 0x1111));
  gb_ram32(0xFF241C, kTrack);
  gb_ram16(0xFF183A, 1);
  m68k_write16(0xC00004, 0x8F02);
}

void run_loader(benchmark::State& st, GbMode mode) {
  if (!bench_cart(st, kLoaderTable)) return;
  loader_fixture();
  for (auto _ : st) {
    bench_fresh_iteration(kBenchLongCallThreshold);  // a call charges more than the budget's gate
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = 0xFF8408;
    g_cpu.A[6] = 0xC00000;
    gb_override(0x0010EC, gb_via_dispatcher<0x0010EC>);
    if (gb_call(0x002628, mode) != 0) {
      st.SkipWithError("the loader did not return");
      return;
    }
  }
}

void BM_GuestRaceScreen_Translated(benchmark::State& st) { run_loader(st, GB_TRANSLATED); }
void BM_GuestRaceScreen_Interpreted(benchmark::State& st) { run_loader(st, GB_INTERPRETED); }

}  // namespace

BENCHMARK(BM_GuestUnpack_Translated);
BENCHMARK(BM_GuestUnpack_Interpreted);
BENCHMARK(BM_GuestRaceScreen_Translated);
BENCHMARK(BM_GuestRaceScreen_Interpreted);
