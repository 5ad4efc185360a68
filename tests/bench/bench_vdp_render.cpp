// Renderer throughput: one 224-line frame of a busy picture (both planes,
// per-line scroll, 80 sprites) rendered to colour indices, and the same frame
// through capture and composition.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>

#include "runtime/vdp.h"
#include "runtime/vdp_capture.h"
#include "runtime/vdp_render.h"

namespace {

// Builds a video chip state directly in memory, without port writes, and times drawing 224 lines
// from it. The fixed seed makes the random tiles, cells and sprites the same on each run, so
// timings compare like with like; an added or reordered rng() call changes everything drawn after
// it. The register values must agree with the table addresses filled here. One benchmark renders
// straight to indices, the other goes through a captured row.
std::unique_ptr<DuravurVdp> busy_vdp(bool shadow_highlight, bool column_vscroll) {
  auto v = std::make_unique<DuravurVdp>();
  std::memset(v.get(), 0, sizeof(DuravurVdp));
  std::mt19937 rng(1);
  for (int i = 0; i < 0xB000; ++i) v->vram[i] = uint8_t(rng());  // tiles
  auto poke16 = [&](uint32_t a, uint16_t w) {
    v->vram[a & 0xFFFF] = uint8_t(w >> 8);
    v->vram[(a + 1) & 0xFFFF] = uint8_t(w);
  };
  // The mask clears the two flip bits, 11 and 12, and keeps priority, palette and tile number.
  for (uint32_t a = 0xC000; a < 0xD000; a += 2) poke16(a, uint16_t(rng() & 0xE7FF));  // plane A
  for (uint32_t a = 0xE000; a < 0xF000; a += 2) poke16(a, uint16_t(rng() & 0xE7FF));  // plane B
  for (int l = 0; l < 224; ++l) {
    poke16(0xFC00 + uint32_t(l) * 4, uint16_t(l * 3));
    poke16(0xFC02 + uint32_t(l) * 4, uint16_t(l));
  }
  for (int i = 0; i < 80; ++i) {  // 80 sprites spread over the screen
    const uint32_t a = 0xF000 + uint32_t(i) * 8;
    poke16(a, uint16_t(128 + (i * 37) % 224));
    v->vram[a + 2] = uint8_t(rng() & 0x0F);
    // Each sprite links to the next, and link 0 on sprite 79 ends the list.
    v->vram[a + 3] = uint8_t(i == 79 ? 0 : i + 1);
    poke16(a + 4, uint16_t(rng() & 0xE7FF));
    // Positions carry an offset of 128: sprite 7 gets 128 + 371 % 320 = 179, screen column 51.
    poke16(a + 6, uint16_t(128 + (i * 53) % 320));
  }
  for (auto& w : v->vsram) w = uint16_t(rng() & 0x3FF);
  const uint8_t regs[24] = {0x04, 0x44, 0x30, 0x2C, 0x07, 0x78, 0, 0x0D, 0, 0, 0, uint8_t(column_vscroll ? 7 : 3),
                            uint8_t(0x81 | (shadow_highlight ? 8 : 0)), 0x3F, 0, 2, 0x01, 0, 0};
  std::memcpy(v->reg, regs, sizeof regs);
  return v;
}

void BM_RenderFrame(benchmark::State& state) {
  auto v = busy_vdp(state.range(0) != 0, state.range(1) != 0);
  uint8_t out[kGvdpMaxRow];
  for (auto _ : state) {
    for (int row = 0; row < 224; ++row) gvdp_render_scanline(v.get(), row, out);
    benchmark::DoNotOptimize(out);
  }
  // An inverted rate is seconds per line: 1000 frames in 0.224 s give 0.000001, which the console
  // shows with an SI suffix.
  state.counters["ns_per_line"] =
      benchmark::Counter(double(state.iterations()) * 224, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RenderFrame)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Unit(benchmark::kMicrosecond);

void BM_CaptureComposeFrame(benchmark::State& state) {
  auto v = busy_vdp(false, false);
  auto rec = std::make_unique<CapturedRow>();
  uint8_t out[kGvdpMaxRow];
  for (auto _ : state) {
    for (int row = 0; row < 224; ++row) {
      // The one record is reused, so each row must be composed before the next capture.
      capture_scanline(v.get(), row, rec.get());
      gvdp_compose_captured(rec.get(), out);
    }
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_CaptureComposeFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
