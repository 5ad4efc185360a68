// Interpreter throughput: decode + exec_one + charge per instruction, on a
// loop of typical game instructions in ROM touching work RAM, and on the
// self-checking cartridge's first cases.
#include <benchmark/benchmark.h>

#include <cstring>

#include "runtime/cpu.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_decode.h"
#include "runtime/m68k_exec.h"
#include "runtime/machine.h"

namespace {

void put(uint32_t a, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    g_rom[a] = uint8_t(w >> 8);
    g_rom[a + 1] = uint8_t(w);
    a += 2;
  }
}

// loop: MOVE.W (A0)+,D1 ; ADD.W D1,D2 ; MOVE.W D2,-$10(A0) ; LSL.W #2,D3 ;
//       CMPI.W #5,D1 ; BEQ.S +0 ; ANDI.W #$0FFF,D4 ; DBF D0,loop ; BRA start
void BM_InterpretLoop(benchmark::State& st) {
  duravur_machine_power_on();
  std::memset(g_rom, 0, 0x2000);
  put(0x1000, {0x41F9, 0x00FF, 0x1000,  // start: LEA $FF1000,A0
               0x303C, 0x03FF,          // MOVE.W #$3FF,D0
               0x3218,                  // loop: MOVE.W (A0)+,D1
               0xD441,                  // ADD.W D1,D2
               0x3142, 0xFFF0,          // MOVE.W D2,-$10(A0)
               0xE54B,                  // LSL.W #2,D3
               0x0C41, 0x0005,          // CMPI.W #5,D1
               0x6700,  0x0002,         // BEQ.W +2
               0x0244, 0x0FFF,          // ANDI.W #$0FFF,D4
               0x51C8, 0xFFEC,          // DBF D0,loop
               0x60E2});                // BRA start
  g_cpu = {};
  g_cpu.SR = 0x2700;
  g_cpu.A[7] = 0xFFFE00;
  g_cpu.PC = 0x1000;
  g_native_register_budget = {0, 0, 0, 1, 0, 0};
  for (auto _ : st) {
    // The loop never yields: every instruction starts a fresh slice for the
    // access and instruction watchdogs, within the frame.
    s_watchdog_counter = 0;
    g_native_register_budget.insn_mark = g_native_insn_count;
    g_cycle_accumulator = 0;
    DecodedInsn insn;
    m68k_decode(g_cpu.PC, &insn);
    s_illegal_ea = 0;
    uint32_t next;
    exec_one(&insn, &next);
    g_cpu.PC = next & 0xFFFFFF;
    m68k_interp_charge(&insn);
  }
  st.SetItemsProcessed(int64_t(st.iterations()));
}
BENCHMARK(BM_InterpretLoop);

void BM_DecodeOnly(benchmark::State& st) {
  put(0x1000, {0x3142, 0xFFF0});
  for (auto _ : st) {
    DecodedInsn insn;
    m68k_decode(0x1000, &insn);
    benchmark::DoNotOptimize(insn);
  }
}
BENCHMARK(BM_DecodeOnly);

}  // namespace

