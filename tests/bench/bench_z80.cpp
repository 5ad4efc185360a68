// Z80 interpreter throughput: a sound-driver-like loop (table reads, indexed
// arithmetic, stores, calls, bit tests) on a flat memory and on the main
// Z80's memory map. Counter "Tstates/s": one real-time Z80 needs 3.58 M.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/machine.h"
#include "runtime/z80.h"

namespace {

// clang-format off
const uint8_t k_loop[] = {
  0x31, 0xF0, 0x1F,        // 0000 ld sp,$1FF0
  0xDD, 0x21, 0x00, 0x18,  // 0003 ld ix,$1800
  0x21, 0x00, 0x10,        // 0007 ld hl,$1000   <- loop
  0x06, 0x40,              // 000A ld b,$40
  0x7E,                    // 000C ld a,(hl)     <- inner
  0xDD, 0x86, 0x01,        // 000D add a,(ix+1)
  0x77,                    // 0010 ld (hl),a
  0xCB, 0x46,              // 0011 bit 0,(hl)
  0x28, 0x03,              // 0013 jr z,+3
  0xCD, 0x20, 0x00,        // 0015 call $0020
  0x23,                    // 0018 inc hl
  0x10, 0xF1,              // 0019 djnz inner
  0x18, 0xEA,              // 001B jr loop
  0x00, 0x00, 0x00,        // 001D
  0xF5,                    // 0020 push af
  0xDD, 0x34, 0x02,        // 0021 inc (ix+2)
  0xF1,                    // 0024 pop af
  0xC9,                    // 0025 ret
};
// clang-format on

uint8_t s_flat[65536];
uint8_t flat_read(void*, uint16_t a) { return s_flat[a]; }
void flat_write(void*, uint16_t a, uint8_t v) { s_flat[a] = v; }
uint8_t no_in(Z80Cpu*, uint8_t) { return 0xFF; }
void no_out(Z80Cpu*, uint8_t, uint8_t) {}

void run(benchmark::State& state, Z80Cpu* z) {
  uint64_t total = 0;
  for (auto _ : state) {
    z->cycles = 0;
    z80_run(z, 228 * 262);  // one frame of one Z80
    total += z->cycles;
  }
  state.counters["Tstates/s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}

void BM_Z80FlatMemory(benchmark::State& state) {
  memset(s_flat, 0, sizeof s_flat);
  memcpy(s_flat, k_loop, sizeof k_loop);
  Z80Cpu z{};
  z.read_byte = flat_read;
  z.write_byte = flat_write;
  z.port_in = no_in;
  z.port_out = no_out;
  z80_init(&z);
  run(state, &z);
}
BENCHMARK(BM_Z80FlatMemory);

void BM_Z80MainMap(benchmark::State& state) {
  duravur_machine_power_on();
  Z80Cpu* z = &g_machine.z80[0];
  z80_install_main(z, &g_machine.bus);
  memcpy(g_machine.bus.z80_ram, k_loop, sizeof k_loop);
  run(state, z);
}
BENCHMARK(BM_Z80MainMap);

}  // namespace
