// Audio bridge: one second of device output per iteration (47 callbacks of
// 1,024 frames at 48 kHz, each after publishing the frames it consumes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "runner/audio_bridge.h"

namespace {

constexpr double kIn = 223721.0;

void run_second(benchmark::State& state, double rate, bool conceal) {
  rab_bridge b{};
  if (rab_init(&b, rate, 0) != 0) {
    state.SkipWithError("rab_init failed");
    return;
  }
  // A few seconds of a two-tone signal to publish from.
  std::vector<float> src(2 * 65536);
  for (size_t k = 0; k < 65536; ++k) {
    src[2 * k] = float(0.4 * std::sin(k * 0.0123) + 0.2 * std::sin(k * 0.071));
    src[2 * k + 1] = float(0.4 * std::cos(k * 0.0097));
  }
  size_t at = 0;
  auto publish = [&](size_t n) {
    while (n > 0) {
      size_t take = n < 65536 - at ? n : 65536 - at;
      rab_publish(&b, src.data() + 2 * at, nullptr, take);
      at = (at + take) % 65536;
      n -= take;
    }
  };
  publish(size_t(0.251 * kIn));
  std::vector<int16_t> out(2 * 1024);
  rab_pull(&b, out.data(), 1024);
  double owed = 0.0;
  const int callbacks = int(rate / 1024.0 + 0.5);
  for (auto _ : state) {
    for (int cb = 0; cb < callbacks; ++cb) {
      owed += 1024.0 * kIn / rate;
      size_t n = size_t(owed);
      owed -= double(n);
      if (!conceal) publish(n);
      rab_pull(&b, out.data(), 1024);
      benchmark::DoNotOptimize(out.data());
    }
    if (conceal) {  // back to real data for the next second
      publish(size_t(0.06 * kIn));
    }
  }
  rab_free(&b);
}

void BM_Resampler48k(benchmark::State& state) { run_second(state, 48000.0, false); }
void BM_Resampler44k(benchmark::State& state) { run_second(state, 44100.0, false); }
void BM_Resampler96k(benchmark::State& state) { run_second(state, 96000.0, false); }
// A stalled producer: the second is played by the concealment loop.
void BM_ResamplerConcealed48k(benchmark::State& state) { run_second(state, 48000.0, true); }

}  // namespace

BENCHMARK(BM_Resampler48k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resampler44k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resampler96k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ResamplerConcealed48k)->Unit(benchmark::kMillisecond);
