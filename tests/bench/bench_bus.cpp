// Throughput of the bus's hot paths: work-RAM and ROM words, VDP data-port
// words and a 68000-to-VRAM DMA.
#include <benchmark/benchmark.h>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"

namespace {

void BM_ReadRam(benchmark::State& st) {
  duravur_machine_power_on();
  uint32_t a = 0xFF0000, sum = 0;
  for (auto _ : st) {
    sum += gbus_read16(&g_machine.bus, a);
    a = 0xFF0000 | ((a + 2) & 0xFFFF);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ReadRam);

void BM_ReadRom(benchmark::State& st) {
  duravur_machine_power_on();
  uint32_t a = 0, sum = 0;
  for (auto _ : st) {
    sum += gbus_read16(&g_machine.bus, a);
    a = (a + 2) & 0xFFFFF;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ReadRom);

void BM_WriteRam(benchmark::State& st) {
  duravur_machine_power_on();
  uint32_t a = 0xFF0000;
  uint16_t w = 0;
  for (auto _ : st) {
    gbus_write16(&g_machine.bus, a, w++);
    a = 0xFF0000 | ((a + 2) & 0xFFFF);
  }
}
BENCHMARK(BM_WriteRam);

void BM_VdpDataPort(benchmark::State& st) {
  duravur_machine_power_on();
  gbus_write16(&g_machine.bus, 0xC00004, 0x4000);
  gbus_write16(&g_machine.bus, 0xC00004, 0x0000);
  uint16_t w = 0;
  for (auto _ : st) gbus_write16(&g_machine.bus, 0xC00000, w++);
}
BENCHMARK(BM_VdpDataPort);

// One DMA of 4,096 words from work RAM to VRAM per iteration.
void BM_DmaRamToVram(benchmark::State& st) {
  duravur_machine_power_on();
  DuravurBus* bus = &g_machine.bus;
  const uint16_t regs[] = {0x8114, 0x8F02, 0x9300, 0x9410, 0x9500, 0x9600, 0x977F};
  for (uint16_t r : regs) gbus_write16(bus, 0xC00004, r);
  for (auto _ : st) {
    gbus_write16(bus, 0xC00004, 0x4000);
    gbus_write16(bus, 0xC00004, 0x0080);
    g_audio_cycle_counter = 0;
  }
  st.SetItemsProcessed(int64_t(st.iterations()) * 4096);
}
BENCHMARK(BM_DmaRamToVram);

}  // namespace

