// Cost of one rewind capture: a whole machine snapshot (every section, the
// two YM2612 cores' state included) of the basic test cartridge after boot,
// into a buffer reused from one capture to the next as the rewind ring does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "cart_basic.h"
#include "runtime/boot.h"
#include "state/snapshot.h"

namespace {

void BM_RewindCapture(benchmark::State& st) {
  static std::vector<uint8_t> rom;
  if (rom.empty()) {
    std::ifstream f(kCart_basic_path, std::ios::binary);
    rom.assign(std::istreambuf_iterator<char>(f), {});
    if (rom.empty()) {
      st.SkipWithError("basic test cartridge missing");
      return;
    }
    duravur_machine_boot(rom.data(), rom.size());
  }
  void* buffer = nullptr;
  size_t capacity = 0, size = 0;
  for (auto _ : st) {
    if (!duravur_rb_capture(nullptr, 0, &buffer, &capacity, &size)) {
      st.SkipWithError("capture failed");
      break;
    }
    benchmark::DoNotOptimize(buffer);
  }
  st.counters["bytes"] = double(size);
  std::free(buffer);
}
BENCHMARK(BM_RewindCapture)->Unit(benchmark::kMicrosecond);

}  // namespace
