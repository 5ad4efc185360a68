// Translated code's inline access path (glue_access.h): for every access kind,
// address class and scheduling state, an access through the helper layer
// leaves exactly what the out-of-line function leaves (value, memory, ring,
// watchdog, detectors, hybrid count, budget, yields, hook calls), and the gate
// word follows the memory map.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/glue.h"
#include "runtime/glue_helpers.h"
#include "test_m68k_fixture.h"

namespace {

using namespace m68k_test;

int s_hook_calls;
int s_yields;

int count_yield(int, const char*) {
  s_yields++;
  return 0;
}

// Everything an access may change.
struct Outcome {
  uint32_t value;
  std::vector<uint8_t> ram, sram;
  M68kBusRing ring;
  uint32_t watchdog, spin_addr, spin_count, poll_addr, poll_streak, stalls;
  uint64_t hybrid, spin_yields, chunk_yields;
  int32_t cycles_left;
  uint32_t audio_mark;
  int hook_calls, yields;
  uint32_t sram_mapped;
};

Outcome capture(uint32_t value) {
  Outcome o;
  o.value = value;
  o.ram.assign(g_ram, g_ram + sizeof g_ram);
  o.sram.assign(g_machine.bus.sram, g_machine.bus.sram + kSramMaxSize);
  std::memcpy(&o.ring, &g_m68k_bus_ring, sizeof o.ring);
  o.watchdog = s_watchdog_counter;
  o.spin_addr = s_spin_addr;
  o.spin_count = s_spin_count;
  o.poll_addr = s_z80poll_last_addr;
  o.poll_streak = s_z80poll_streak;
  o.stalls = s_main_cpu_stalls;
  o.hybrid = g_hybrid_cycle_counter;
  o.spin_yields = g_spin_yields;
  o.chunk_yields = g_chunk_yield_count;
  o.cycles_left = g_native_register_budget.cycles_left;
  o.audio_mark = g_native_register_budget.audio_mark;
  o.hook_calls = s_hook_calls;
  o.yields = s_yields;
  o.sram_mapped = g_machine.bus.sram_mapped;
  return o;
}

std::string diff(const Outcome& a, const Outcome& b) {
  std::string d;
  auto field = [&d](const char* name, uint64_t x, uint64_t y) {
    if (x != y) d += std::string(name) + " " + std::to_string(x) + " vs " + std::to_string(y) + "; ";
  };
  field("value", a.value, b.value);
  if (a.ram != b.ram) d += "work RAM; ";
  if (a.sram != b.sram) d += "cartridge RAM; ";
  if (std::memcmp(&a.ring, &b.ring, sizeof a.ring) != 0) d += "bus ring; ";
  field("watchdog", a.watchdog, b.watchdog);
  field("spin_addr", a.spin_addr, b.spin_addr);
  field("spin_count", a.spin_count, b.spin_count);
  field("poll_addr", a.poll_addr, b.poll_addr);
  field("poll_streak", a.poll_streak, b.poll_streak);
  field("stalls", a.stalls, b.stalls);
  field("hybrid", a.hybrid, b.hybrid);
  field("spin_yields", a.spin_yields, b.spin_yields);
  field("chunk_yields", a.chunk_yields, b.chunk_yields);
  field("cycles_left", uint32_t(a.cycles_left), uint32_t(b.cycles_left));
  field("audio_mark", a.audio_mark, b.audio_mark);
  field("hook_calls", a.hook_calls, b.hook_calls);
  field("yields", a.yields, b.yields);
  field("sram_mapped", a.sram_mapped, b.sram_mapped);
  return d;
}

// Scheduling states an access meets.
struct State {
  const char* name;
  std::function<void(uint32_t address)> set;
};

void slice(int32_t left, uint32_t charged) {
  g_native_register_budget = {0, 1, 0, 1, left, 1000};
  g_audio_cycle_counter = 1000 + charged;
}

const State kStates[] = {
    {"no slice", [](uint32_t) {}},
    {"slice with budget left", [](uint32_t) { slice(400, 8); }},
    {"slice, nothing charged", [](uint32_t) { slice(400, 0); }},
    {"slice spent", [](uint32_t) { slice(6, 8); }},
    {"counter behind the mark", [](uint32_t) {
       slice(400, 0);
       g_audio_cycle_counter = 10;
     }},
    {"interrupt handler", [](uint32_t a) {
       slice(400, 8);
       g_native_register_budget.in_irq = 1;
       s_spin_addr = a & 0xFFFFFF;
       s_spin_count = 5;
     }},
    {"test hook", [](uint32_t) {
       slice(400, 8);
       g_m68k_access_hooks.check_cycle_budget = [] { s_hook_calls++; };
     }},
    {"no budget hook", [](uint32_t) {
       slice(400, 8);
       g_m68k_access_hooks.check_cycle_budget = nullptr;
     }},
    {"spin repeat 257", [](uint32_t a) {
       slice(400, 8);
       s_spin_addr = a & 0xFFFFFF;
       s_spin_count = kPollYieldThreshold;
     }},
    {"spin repeat 200", [](uint32_t a) {
       s_spin_addr = a & 0xFFFFFF;
       s_spin_count = 200;
     }},
    {"z80 poll streak", [](uint32_t) {
       s_z80poll_last_addr = 0xA01FFD;
       s_z80poll_streak = 7;
     }},
    {"watchdog one short", [](uint32_t) { s_watchdog_counter = kWatchdogAccessLimit - 2; }},
    {"window over ROM", [](uint32_t) {
       DuravurBus& b = g_machine.bus;
       b.sram_enabled = 1;
       b.sram_start = 0x200000;
       b.sram_end = 0x203FFF;
       b.sram_size = 0x4000;
       b.sram[0x10] = 0x5A;
       m68k_write8(0xA130F1, 1);  // maps it, through the switch
     }},
    {"window over work RAM", [](uint32_t) {
       DuravurBus& b = g_machine.bus;
       b.sram_enabled = 1;
       b.sram_start = 0xFF1000;
       b.sram_end = 0xFF13FF;
       b.sram_size = 0x400;
       b.sram[0x10] = 0xA5;
       m68k_write16(0xA130F0, 1);
     }},
};

enum Kind { R8, R16, R32, W8, W16, W32 };
constexpr const char* kKindNames[] = {"R8", "R16", "R32", "W8", "W16", "W32"};

uint32_t inline_access(Kind k, uint32_t a, uint32_t v) {
  switch (k) {
    case R8: return m68k_read8(a);
    case R16: return m68k_read16(a);
    case R32: return m68k_read32(a);
    case W8: m68k_write8(a, v); return 0;
    case W16: m68k_write16(a, v); return 0;
    default: m68k_write32(a, v); return 0;
  }
}

// The parenthesised names call the out-of-line functions.
uint32_t outofline_access(Kind k, uint32_t a, uint32_t v) {
  switch (k) {
    case R8: return (m68k_read8)(a);
    case R16: return (m68k_read16)(a);
    case R32: return (m68k_read32)(a);
    case W8: (m68k_write8)(a, v); return 0;
    case W16: (m68k_write16)(a, v); return 0;
    default: (m68k_write32)(a, v); return 0;
  }
}

class GlueAccessTest : public M68kTest {
 protected:
  // A powered-on machine with the coroutine layer's hooks and recognisable
  // RAM and ROM, then the state's set-up.
  static void prepare(const State& s, uint32_t address) {
    reset_machine();
    std::memset(&g_m68k_bus_ring, 0, sizeof g_m68k_bus_ring);  // both runs start from the same ring
    g_chunk_yield_count = 0;                                    // and the same statistics
    g_spin_yields = 0;
    glue_install_access_hooks();
    g_m68k_access_hooks.yield_to_main = count_yield;
    s_hook_calls = 0;
    s_yields = 0;
    for (uint32_t i = 0; i < sizeof g_ram; i++) g_ram[i] = uint8_t(i * 7 + 3);
    for (uint32_t i = 0; i < 0x100; i++) g_rom[0x1000 + i] = uint8_t(i ^ 0x5C);
    for (uint32_t i = 0; i < 0x100; i++) g_rom[kRomBufferSize - 0x100 + i] = uint8_t(i + 1);
    g_rom[0x200010] = 0x11;
    s.set(address);
  }
};

TEST_F(GlueAccessTest, InlinePathLeavesWhatTheOutOfLineFunctionLeaves) {
  static constexpr uint32_t kAddresses[] = {
      0xFF1234,   0x7FFF1235, 0xFFFFFE, 0xFFFFFF, 0xFFFFFC, 0xFFFFFD, 0xFF0000, 0xFF1010,
      0x001000,   0x001001,   0x3FFFFF, 0x3FFFFE, 0x3FFFFC, 0x200010, 0xA01FFD, 0xA11100,
      0xC00004,   0x400000,
  };
  for (const State& s : kStates)
    for (uint32_t a : kAddresses)
      for (int k = R8; k <= W32; k++) {
        const uint32_t value = 0xC3A59617;
        prepare(s, a);
        const Outcome out = capture(outofline_access(Kind(k), a, value));
        prepare(s, a);
        const Outcome in = capture(inline_access(Kind(k), a, value));
        EXPECT_EQ(diff(out, in), "") << s.name << ", " << kKindNames[k] << " at $" << std::hex << a;
      }
}

// The access that would be the watchdog's 10,000,000th goes out of line,
// which ends the process.
TEST_F(GlueAccessTest, WatchdogLimitEndsTheProcessFromTheInlinePath) {
  for (int k = R8; k <= W32; k++) {
    prepare(kStates[0], 0xFF0100);
    s_watchdog_counter = kWatchdogAccessLimit - 1;
    EXPECT_EXIT(inline_access(Kind(k), 0xFF0100, 0), ::testing::ExitedWithCode(2), "watchdog")
        << kKindNames[k];
  }
}

// The gate follows the map; while a region's bit is clear its accesses go
// out of line (seen here through flat memory the gate was not told about).
TEST_F(GlueAccessTest, GateFollowsTheMemoryMap) {
  constexpr uint32_t kBoth = M68K_FAST_RAM | M68K_FAST_ROM;
  EXPECT_EQ(g_m68k_fast, kBoth);

  static uint8_t flat_mem[M68kFlatMemory::kSize];
  static M68kFlatMemory flat;
  flat = {};
  flat.mem = flat_mem;
  flat_mem[0xFF0040] = 0xEE;
  g_ram[0x0040] = 0x11;
  m68k_install_flat(&flat);
  EXPECT_EQ(g_m68k_fast, 0u);
  EXPECT_EQ(m68k_read8(0xFF0040), 0xEEu);
  m68k_install_flat(nullptr);
  EXPECT_EQ(g_m68k_fast, kBoth);
  EXPECT_EQ(m68k_read8(0xFF0040), 0x11u);

  g_m68k_flat = &flat;  // behind the gate's back: the inline path still serves RAM
  EXPECT_EQ(m68k_read8(0xFF0040), 0x11u);
  EXPECT_EQ((m68k_read8)(0xFF0040), 0xEEu);
  g_m68k_flat = nullptr;

  m68k_access_trace_set(1);
  EXPECT_EQ(g_m68k_fast, 0u);
  duravur_machine_power_on();  // a trace outlives a reset of the machine
  EXPECT_EQ(g_m68k_fast, 0u);
  m68k_access_trace_set(0);
  EXPECT_EQ(g_m68k_fast, kBoth);

  // The cartridge-RAM window: switched by byte and word writes, set up from a
  // header, and brought back by a loaded machine record.
  uint8_t header[0x1BC] = {};
  header[0x1B0] = 'R';
  header[0x1B1] = 'A';
  const uint8_t range[8] = {0x00, 0x20, 0x00, 0x01, 0x00, 0x20, 0x3F, 0xFF};
  std::memcpy(header + 0x1B4, range, sizeof range);
  ASSERT_EQ(gbus_setup_sram(&g_machine.bus, header, sizeof header), 1);
  EXPECT_EQ(g_m68k_fast, kBoth);  // declared, not mapped
  m68k_write8(0xA130F1, 1);
  EXPECT_EQ(g_m68k_fast, M68K_FAST_RAM);
  m68k_write16(0xA130F0, 0);
  EXPECT_EQ(g_m68k_fast, kBoth);
  m68k_write16(0xA130F0, 1);
  EXPECT_EQ(g_m68k_fast, M68K_FAST_RAM);

  static DuravurMachine saved;
  std::memcpy(&saved, &g_machine, sizeof saved);
  m68k_write8(0xA130F1, 0);
  EXPECT_EQ(g_m68k_fast, kBoth);
  std::memcpy(&g_machine, &saved, sizeof saved);
  duravur_machine_install_callbacks(&g_machine);
  EXPECT_EQ(g_m68k_fast, M68K_FAST_RAM);
  ASSERT_EQ(gbus_setup_sram(&g_machine.bus, header, 0x100), 0);  // disabled again
  EXPECT_EQ(g_m68k_fast, kBoth);
}

}  // namespace
