// Throughput of the memory hot paths: translated code's work-RAM word reads
// and writes (the whole access path, inside a line slice), and the bus's
// work-RAM and ROM words, VDP data-port words and 68000-to-VRAM DMAs (from
// work RAM, and word by word through the bus).
#include <benchmark/benchmark.h>

#include "runtime/bus.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/machine.h"

namespace {

// ---- translated code's access path, inside a line slice
//
// One access per call of a wrapper the compiler may not inline, with one
// instruction's charge before it, as in a translated routine. Host
// instructions per access: run under callgrind and divide the wrapper's
// inclusive count by its calls, less the empty wrapper's:
//   valgrind --tool=callgrind qd2-bench --benchmark_filter='BM_(ReadRam|WriteRam|AccessEmpty)$'
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep translated_

[[gnu::noinline]] uint32_t translated_empty(uint32_t a) {
  asm volatile("" ::: "memory");
  return a;
}
[[gnu::noinline]] uint32_t translated_read16(uint32_t a) { return m68k_read16(a); }
[[gnu::noinline]] uint32_t translated_write16(uint32_t a) {
  m68k_write16(a, a);
  return a;
}

// A budgeted slice under the coroutine layer's check, as the frame driver
// opens it (without the switch to a game fiber), with room for every access.
void fresh_slice() {
  glue_slice_end();
  s_watchdog_counter = 0;  // no yield here: a fresh slice for the watchdog
  g_audio_cycle_counter = 0;
  glue_slice_begin(0x7FFFFFFF);
}

void run_access(benchmark::State& st, uint32_t (*access)(uint32_t)) {
  duravur_machine_power_on();
  glue_install_access_hooks();
  fresh_slice();
  if (!g_native_register_budget.deadline) st.SkipWithError("the slice's deadline did not open");
  uint32_t a = 0, sum = 0;
  for (auto _ : st) {
    for (int i = 0; i < 256; i++) {
      g_audio_cycle_counter += 8;
      sum += access(0xFF0000 | a);
      a = (a + 2) & 0xFFFF;
    }
    fresh_slice();
  }
  benchmark::DoNotOptimize(sum);
  st.SetItemsProcessed(int64_t(st.iterations()) * 256);
  glue_slice_end();
  g_native_register_budget = {0, 0, 0, 1, 0, 0};
}

void BM_ReadRam(benchmark::State& st) { run_access(st, translated_read16); }
BENCHMARK(BM_ReadRam);
void BM_WriteRam(benchmark::State& st) { run_access(st, translated_write16); }
BENCHMARK(BM_WriteRam);
void BM_AccessEmpty(benchmark::State& st) { run_access(st, translated_empty); }
BENCHMARK(BM_AccessEmpty);

// ---- the bus alone

void BM_BusReadRam(benchmark::State& st) {
  duravur_machine_power_on();
  uint32_t a = 0xFF0000, sum = 0;
  for (auto _ : st) {
    sum += gbus_read16(&g_machine.bus, a);
    a = 0xFF0000 | ((a + 2) & 0xFFFF);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_BusReadRam);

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

void BM_BusWriteRam(benchmark::State& st) {
  duravur_machine_power_on();
  uint32_t a = 0xFF0000;
  uint16_t w = 0;
  for (auto _ : st) {
    gbus_write16(&g_machine.bus, a, w++);
    a = 0xFF0000 | ((a + 2) & 0xFFFF);
  }
}
BENCHMARK(BM_BusWriteRam);

void BM_VdpDataPort(benchmark::State& st) {
  duravur_machine_power_on();
  gbus_write16(&g_machine.bus, 0xC00004, 0x4000);
  gbus_write16(&g_machine.bus, 0xC00004, 0x0000);
  uint16_t w = 0;
  for (auto _ : st) gbus_write16(&g_machine.bus, 0xC00000, w++);
}
BENCHMARK(BM_VdpDataPort);

// One DMA of 4,096 words to VRAM address 0 per iteration from the source
// `source` (even): DMA on, increment 2, length $1000, source registers
// 21-23 = source >> 1.
void dma_to_vram(benchmark::State& st, uint32_t source) {
  duravur_machine_power_on();
  DuravurBus* bus = &g_machine.bus;
  const uint32_t s = source >> 1;
  const uint16_t regs[] = {0x8114, 0x8F02, 0x9300, 0x9410, uint16_t(0x9500 | (s & 0xFF)),
                           uint16_t(0x9600 | ((s >> 8) & 0xFF)), uint16_t(0x9700 | ((s >> 16) & 0x7F))};
  for (uint16_t r : regs) gbus_write16(bus, 0xC00004, r);
  for (uint32_t i = 0; i < 8192; ++i) g_ram[i] = uint8_t(i * 7 + 1);
  for (auto _ : st) {
    gbus_write16(bus, 0xC00004, 0x4000);
    gbus_write16(bus, 0xC00004, 0x0080);
    g_audio_cycle_counter = 0;
  }
  // The words must have come from the source (a bench of the wrong source
  // would time another path).
  for (uint32_t i = 0; i < 8192; i += 2)
    if (uint16_t(g_machine.vdp.vram[i] << 8 | g_machine.vdp.vram[i + 1]) != gbus_peek16(source + i)) {
      st.SkipWithError("VRAM does not hold the source's words");
      break;
    }
  st.SetItemsProcessed(int64_t(st.iterations()) * 4096);
}

// From work RAM at $FF0000, as the game's uploads are: one block copy.
void BM_DmaRamToVram(benchmark::State& st) { dma_to_vram(st, 0xFF0000); }
BENCHMARK(BM_DmaRamToVram);

// From $FE0000, which the bus maps to nothing plain: every word is read
// through the bus one by one (the path of a source with side effects, such as
// cartridge RAM or the ports).
void BM_DmaBusWordsToVram(benchmark::State& st) { dma_to_vram(st, 0xFE0000); }
BENCHMARK(BM_DmaBusWordsToVram);

}  // namespace

