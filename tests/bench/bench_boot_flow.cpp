// Translated against interpreted, on the boot-step cartridge, which holds the
// routines' listings (and their callees') at their own addresses: the random
// step and the game-state initialisation.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "bench/bench_fresh.h"
#include "cart_boot_steps.h"
#include "guest/guest_ram.h"
#include "guest/routines.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/glue_helpers.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_decode.h"
#include "runtime/m68k_exec.h"
#include "runtime/machine.h"

namespace {

constexpr uint32_t kReturn = 0x000FF0;  // return address: the run ends when it is reached

bool load_fixture() {
  std::ifstream in(kCart_boot_steps_path, std::ios::binary);
  std::vector<uint8_t> rom((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (rom.empty()) return false;
  duravur_machine_power_on();
  m68k_busview_install();
  std::memset(g_rom, 0, kRomBufferSize);
  std::memcpy(g_rom, rom.data(), rom.size() < kRomBufferSize ? rom.size() : kRomBufferSize);
  g_cpu = {};
  g_cpu.SR = 0x2700;
  g_cpu.A[7] = 0xFFFE00;
  g_cpu.A[3] = gram::work_base;
  g_native_register_budget = {0, 0, 0, 1, 0, 0};
  g_vantor_native_frame = nullptr;
  *g_rte_pending_ptr = 0;
  return true;
}

void fresh_run() {
  bench_fresh_iteration();
  g_cpu.A[7] = 0xFFFE00;
}

// One call of the routine at `address` (translated: through a call site, as
// translated callers call it; interpreted: from the same listing in the ROM).
void run_translated(benchmark::State& st, uint32_t address, GuestFn fn) {
  if (!load_fixture()) return st.SkipWithError("boot-step cartridge missing");
  for (auto _ : st) {
    fresh_run();
    glue_call(0, kReturn, address, fn, 0);
  }
  st.SetItemsProcessed(int64_t(st.iterations()));
}

void run_interpreted(benchmark::State& st, uint32_t address) {
  if (!load_fixture()) return st.SkipWithError("boot-step cartridge missing");
  for (auto _ : st) {
    fresh_run();
    glue_push_return(kReturn);
    g_cpu.PC = address;
    while (g_cpu.PC != kReturn) {
      DecodedInsn insn;
      m68k_decode(g_cpu.PC, &insn);
      s_illegal_ea = 0;
      uint32_t next = 0;
      if (exec_one(&insn, &next) != 0 || s_illegal_ea) return st.SkipWithError("interpreter stopped");
      g_cpu.PC = next & 0xFFFFFF;
      m68k_interp_charge(&insn);
    }
  }
  st.SetItemsProcessed(int64_t(st.iterations()));
}

// The random step: run by every front-end vertical interrupt and by the race,
// track and standings code, the boot subsystem's most called routine.
void BM_RandomStepTranslated(benchmark::State& st) { run_translated(st, 0x004430, func_004430); }
void BM_RandomStepInterpreted(benchmark::State& st) { run_interpreted(st, 0x004430); }
BENCHMARK(BM_RandomStepTranslated);
BENCHMARK(BM_RandomStepInterpreted);

// The game-state initialisation: the most instructions per call.
void BM_GameStateInitTranslated(benchmark::State& st) { run_translated(st, 0x0020C4, func_0020C4); }
void BM_GameStateInitInterpreted(benchmark::State& st) { run_interpreted(st, 0x0020C4); }
BENCHMARK(BM_GameStateInitTranslated);
BENCHMARK(BM_GameStateInitInterpreted);

}  // namespace
