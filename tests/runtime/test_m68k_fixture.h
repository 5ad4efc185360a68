// Shared set-up of the 68000 interpreter tests: a powered-on machine with
// clean work RAM and ROM code area, no hooks, and helpers to place code and
// run single instructions.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "runtime/cpu.h"
#include "runtime/m68k_access.h"
#include "runtime/m68k_decode.h"
#include "runtime/m68k_exec.h"
#include "runtime/machine.h"

namespace m68k_test {

inline constexpr uint32_t kCodeAreaSize = 0x20000;  // ROM bytes cleared per test

inline void reset_machine() {
  g_m68k_flat = nullptr;
  g_m68k_access_hooks = {};
  g_m68k_interp_hooks = {};
  duravur_machine_power_on();
  std::memset(g_ram, 0, sizeof g_ram);
  std::memset(g_rom, 0, kCodeAreaSize);
  g_cpu = {};
  g_cpu.SR = 0x2700;
  g_cpu.A[7] = 0xFFFE00;
  g_native_register_budget = {0, 0, 0, 1, 0, 0};
  s_watchdog_counter = 0;
  m68k_poll_reset();
  g_hybrid_cycle_counter = 0;
  g_cycle_accumulator = 0;
  g_audio_cycle_counter = 0;
  g_m68ki_discover_count = 0;
  m68k_busview_install();
}

// Big-endian words at a guest address in ROM or work RAM.
inline void put_words(uint32_t address, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    uint8_t* p = address >= 0xFF0000 ? &g_ram[address & 0xFFFF] : &g_rom[address];
    p[0] = uint8_t(w >> 8);
    p[1] = uint8_t(w);
    address += 2;
  }
}

inline uint16_t ram16(uint32_t address) {
  return uint16_t((g_ram[address & 0xFFFF] << 8) | g_ram[(address + 1) & 0xFFFF]);
}
inline uint32_t ram32(uint32_t address) { return (uint32_t(ram16(address)) << 16) | ram16(address + 2); }
inline void set_ram16(uint32_t address, uint16_t v) {
  g_ram[address & 0xFFFF] = uint8_t(v >> 8);
  g_ram[(address + 1) & 0xFFFF] = uint8_t(v);
}
inline void set_ram32(uint32_t address, uint32_t v) {
  set_ram16(address, uint16_t(v >> 16));
  set_ram16(address + 2, uint16_t(v));
}

// Decodes and executes the instruction at g_cpu.PC the way the runner loops
// do; returns exec_one's answer and leaves the record in *out.
inline int step(DecodedInsn* out = nullptr) {
  DecodedInsn insn;
  m68k_decode(g_cpu.PC, &insn);
  s_illegal_ea = 0;
  uint32_t next = 0;
  const int rc = exec_one(&insn, &next);
  if (rc == 0 && !s_illegal_ea) g_cpu.PC = next & 0xFFFFFF;
  if (out) *out = insn;
  return rc;
}

class M68kTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_machine(); }
  void TearDown() override { reset_machine(); }
};

}  // namespace m68k_test
