// Sound chips: one second of output per iteration.
#include <benchmark/benchmark.h>

#include "runtime/psg.h"
#include "runtime/ym2612.h"

namespace {

// Sets up one FM chip or one PSG chip in slot 0, then makes it produce a second of samples in
// blocks and discards them. Initialisation comes before the register writes. After each block the
// produced and consumed counts return to zero, so the next block starts at the front of the
// buffer.
constexpr uint32_t kFmFramesPerSecond = 53267;
constexpr uint32_t kPsgTicksPerSecond = 223721;

// Bits 8 and up of the address pick the port pair: 0x1B0 sends 0xB0 to port 2, then the value to
// port 3. The address goes first because the data write lands in the register last selected.
void fm_reg(int slot, uint32_t addr, uint8_t v) {
  const uint8_t part = uint8_t(addr >> 8);
  ym2612_write(slot, uint8_t(part * 2), uint8_t(addr));
  ym2612_write(slot, uint8_t(part * 2 + 1), v);
}

// Six channels playing, every operator sounding, LFO on, one SSG-EG operator.
void busy_fm(int slot) {
  ym2612_init_chip(slot);
  fm_reg(slot, 0x22, 0x0B);
  for (int ch = 0; ch < 6; ++ch) {
    const uint32_t part = ch >= 3 ? 0x100 : 0, c = uint32_t(ch % 3);
    fm_reg(slot, part + 0xB0 + c, uint8_t(ch | (5 << 3)));
    fm_reg(slot, part + 0xB4 + c, uint8_t(0xC0 | (1 << 4) | 3));
    for (uint32_t s = 0; s < 16; s += 4) {
      fm_reg(slot, part + 0x30 + s + c, uint8_t(0x11 + s / 4));
      fm_reg(slot, part + 0x40 + s + c, uint8_t(8 * s / 4));
      fm_reg(slot, part + 0x50 + s + c, 0x5F);
      fm_reg(slot, part + 0x60 + s + c, 0x85);
      fm_reg(slot, part + 0x70 + s + c, 0x02);
      fm_reg(slot, part + 0x80 + s + c, 0x2F);
    }
    // High frequency byte first: the chip holds it until the low byte is written.
    fm_reg(slot, part + 0xA4 + c, uint8_t((3 + ch % 3) << 3 | 4));
    fm_reg(slot, part + 0xA0 + c, uint8_t(0x3B + 17 * ch));
    // Keys on all four operators. The chip skips channel code 3, so ch 4 writes 0xF5.
    fm_reg(slot, 0x28, uint8_t(0xF0 | (ch >= 3 ? 4 + ch - 3 : ch)));
  }
  fm_reg(slot, 0x90, 0x0A);
}

void BM_FmOneSecondSixChannels(benchmark::State& state) {
  busy_fm(0);
  YmChip& c = *ym2612_chip(0);
  for (auto _ : state) {
    uint32_t left = kFmFramesPerSecond;
    while (left) {
      const uint32_t n = left < 8192 ? left : 8192;
      ym2612_emit_samples(0, n);
      benchmark::DoNotOptimize(c.filtered[n - 1][0]);
      c.produced = c.consumed = 0;
      left -= n;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kFmFramesPerSecond);
}
BENCHMARK(BM_FmOneSecondSixChannels)->Unit(benchmark::kMillisecond);

void BM_PsgOneSecond(benchmark::State& state) {
  psg_init_chip(0);
  const uint8_t writes[] = {0x8E, 0x0F, 0x90, 0xA5, 0x07, 0xB3, 0xC1, 0x3F, 0xD8, 0xE5, 0xF2};
  for (uint8_t w : writes) psg_write(0, w);
  PsgChip& c = *psg_chip(0);
  for (auto _ : state) {
    uint32_t left = kPsgTicksPerSecond;
    while (left) {
      // 223721 ticks make 27 blocks of 8192 and a last one of 2537.
      const uint32_t n = left < 8192 ? left : 8192;
      psg_advance_chip(0, n * kPsgMasterPerTick);
      benchmark::DoNotOptimize(c.filtered[n - 1]);
      c.produced = c.consumed = 0;
      left -= n;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kPsgTicksPerSecond);
}
BENCHMARK(BM_PsgOneSecond)->Unit(benchmark::kMillisecond);

// With no register written after the init, this times the chip in its initial state.
void BM_PsgOneSecondSilent(benchmark::State& state) {
  psg_init_chip(0);
  PsgChip& c = *psg_chip(0);
  for (auto _ : state) {
    uint32_t left = kPsgTicksPerSecond;
    while (left) {
      const uint32_t n = left < 8192 ? left : 8192;
      psg_advance_chip(0, n * kPsgMasterPerTick);
      c.produced = c.consumed = 0;
      left -= n;
    }
  }
}
BENCHMARK(BM_PsgOneSecondSilent)->Unit(benchmark::kMicrosecond);

}  // namespace
