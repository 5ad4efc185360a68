// Translated code's inline access path (glue_access.h): for every access kind,
// address class and scheduling state, an access through the helper layer
// leaves exactly what the out-of-line function leaves (value, memory, ring,
// watchdog, detectors, hybrid count, budget, yields, hook calls), and the gate
// word follows the memory map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/chipwrite.h"
#include "runtime/glue.h"
#include "runtime/glue_helpers.h"
#include "runtime/sched_layout.h"
#include "test_m68k_fixture.h"

namespace {

using namespace m68k_test;

int s_hook_calls;
int s_yields;
uint64_t s_overflows_before;  // the ring's drop count is kept for the process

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
  YmPortState ym, ym_second;  // the YM2612 ports' state, as the guest's status reads see it
  std::vector<ChipWriteEvent> chip_writes;
  uint64_t chip_overflows;
  uint32_t snd_pcz, snd_line;
  std::vector<uint8_t> vram, cram, vsram, vdp_reg;  // the VDP as its ports leave it
  uint32_t vdp_addr, vdp_code, vdp_flags, counter;
  int32_t pending_stall;
};

bool same_ym(const YmPortState& a, const YmPortState& b) {
  return std::memcmp(a.addr_latch, b.addr_latch, 6) == 0 && a.next_expiry == b.next_expiry && a.period == b.period;
}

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
  o.ym = g_machine.bus.ym;
  o.ym_second = g_ym68k;
  o.chip_writes.resize(chipwrite_pending());
  o.chip_writes.resize(chipwrite_peek(o.chip_writes.data(), o.chip_writes.size()));
  o.chip_overflows = chipwrite_overflow_count() - s_overflows_before;
  o.snd_pcz = g_snd_pcz;
  o.snd_line = g_snd_line;
  const DuravurVdp& v = g_machine.vdp;
  o.vram.assign(v.vram, v.vram + sizeof v.vram);
  o.cram.assign(reinterpret_cast<const uint8_t*>(v.cram), reinterpret_cast<const uint8_t*>(v.cram) + sizeof v.cram);
  o.vsram.assign(reinterpret_cast<const uint8_t*>(v.vsram),
                 reinterpret_cast<const uint8_t*>(v.vsram) + sizeof v.vsram);
  o.vdp_reg.assign(v.reg, v.reg + sizeof v.reg);
  o.vdp_addr = v.addr;
  o.vdp_code = v.code;
  o.vdp_flags = uint32_t(v.cmd_pending) | uint32_t(v.dma_busy) << 1 | uint32_t(v.fill_pending) << 2 |
                uint32_t(v.vint_pending) << 3 | uint32_t(v.hblank_toggle) << 4;
  o.counter = g_audio_cycle_counter;
  o.pending_stall = g_pending_68k_stall;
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
  if (!same_ym(a.ym, b.ym)) d += "YM2612 port state; ";
  if (!same_ym(a.ym_second, b.ym_second)) d += "second YM2612 port state; ";
  field("chip writes", a.chip_writes.size(), b.chip_writes.size());
  // memcmp wants real pointers even for no bytes; an empty ring has none.
  if (!a.chip_writes.empty() && a.chip_writes.size() == b.chip_writes.size() &&
      std::memcmp(a.chip_writes.data(), b.chip_writes.data(), a.chip_writes.size() * sizeof(ChipWriteEvent)) != 0)
    d += "chip-write ring; ";
  field("chip-write overflows", a.chip_overflows, b.chip_overflows);
  field("snd_pcz", a.snd_pcz, b.snd_pcz);
  field("snd_line", a.snd_line, b.snd_line);
  if (a.vram != b.vram || a.cram != b.cram || a.vsram != b.vsram || a.vdp_reg != b.vdp_reg) d += "VDP memory; ";
  field("vdp addr", a.vdp_addr, b.vdp_addr);
  field("vdp code", a.vdp_code, b.vdp_code);
  field("vdp flags", a.vdp_flags, b.vdp_flags);
  field("counter", a.counter, b.counter);
  field("pending stall", uint32_t(a.pending_stall), uint32_t(b.pending_stall));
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

// The chip-write ring with one entry short of its capacity: full.
void fill_chip_ring() {
  static const std::vector<ChipWriteEvent> full(kChipRingSize - 1, ChipWriteEvent{5, 1, 2, 0, 0});
  chipwrite_restore(full.data(), full.size());
}

// Timer B running with its expiry behind the access's time, overflow flag
// enabled, the part I latch at $27 (the timer control) and a stamp rebase in
// a later frame.
void ym_ports_busy(YmPortState& s) {
  g_snd_frame = 3;
  g_68k_stamp_rebase = 7000;
  s.addr_latch[0] = 0x27;
  s.addr_latch[1] = 0xB4;
  s.timer_b_value = 0xF0;
  s.timer_control = 0x0A;
  s.timer_b_running = 1;
  s.period = 16 * kYmTimerBTick;
  s.next_expiry = 3 * uint64_t(kMasterPerFrame) + 100;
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
    {"window over the YM2612 ports", [](uint32_t) {
       DuravurBus& b = g_machine.bus;
       b.sram_enabled = 1;
       b.sram_start = 0xA04002;
       b.sram_end = 0xA04101;
       b.sram_size = 0x100;
       b.sram[0x01] = 0x96;
       m68k_write8(0xA130F1, 1);
     }},
    {"timer B due, latch at $27", [](uint32_t) { ym_ports_busy(g_machine.bus.ym); }},
    {"race-sound routing, latch at $26", [](uint32_t) {
       g_chip_routing_dual = 1;
       ym_ports_busy(g_ym68k);
       g_ym68k.addr_latch[0] = 0x26;
     }},
    {"chip-write ring full", [](uint32_t) { fill_chip_ring(); }},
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
    chipwrite_clear();
    s_overflows_before = chipwrite_overflow_count();
    g_chip_routing_dual = 0;
    g_snd_frame = 0;
    g_68k_stamp_rebase = 0;
    g_snd_pcz = 0;
    g_snd_line = 0;
    g_machine.bus.ym.status = 0x01;
    g_ym68k.status = 0x80;  // busy, as a status byte reads
    s.set(address);
  }
  void TearDown() override {
    chipwrite_clear();
    g_chip_routing_dual = 0;
    g_snd_frame = 0;
    g_68k_stamp_rebase = 0;
    M68kTest::TearDown();
  }
};

TEST_F(GlueAccessTest, InlinePathLeavesWhatTheOutOfLineFunctionLeaves) {
  static constexpr uint32_t kAddresses[] = {
      0xFF1234,   0x7FFF1235, 0xFFFFFE, 0xFFFFFF, 0xFFFFFC, 0xFFFFFD, 0xFF0000, 0xFF1010,
      0x001000,   0x001001,   0x3FFFFF, 0x3FFFFE, 0x3FFFFC, 0x200010, 0xA01FFD, 0xA11100,
      0xC00004,   0x400000,   0xA04000, 0xA04001, 0xA04002, 0xA04003, 0xA03FFF, 0xA04004,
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

// The VDP's data and control ports through their own functions leave what
// the out-of-line functions leave, the VDP and the counter included: register
// writes, a command's two words with a DMA from work RAM and its stall, data
// writes and reads, status reads (spin detection), in every scheduling state
// and also with a command's first word already written.
TEST_F(GlueAccessTest, VdpPortsLeaveWhatTheOutOfLineFunctionsLeave) {
  static constexpr uint32_t kPorts[] = {0xC00000, 0xC00002, 0xC00004, 0xC00006, 0xC00001,
                                        0xC00005, 0xC00007, 0xC00008, 0xBFFFFE, 0x7FC00004};
  // Two register writes; a VRAM write command whose second word starts a
  // DMA (16 words from $FF0000) when DMA is enabled.
  static constexpr uint32_t kValues[] = {0x8F048134, 0x40000080};
  for (const State& s : kStates)
    for (uint32_t a : kPorts)
      for (uint32_t value : kValues)
        for (bool first_word : {false, true})
          for (int k = R8; k <= W32; k++) {
            auto set_up = [&] {
              s_main_cpu_stalls = 0;  // a DMA's stall of the run before
              prepare(s, a);
              DuravurVdp& v = g_machine.vdp;
              v.reg[1] = 0x54;  // display and DMA on
              v.reg[15] = 2;
              v.reg[19] = 0x10;
              v.reg[20] = 0;
              v.reg[21] = 0;
              v.reg[22] = 0x80;
              v.reg[23] = 0x7F;
              v.vram[0x20] = 0x5A;
              if (first_word) gvdp_control_write(&v, 0x4020);
            };
            set_up();
            const Outcome out = capture(outofline_access(Kind(k), a, value));
            set_up();
            const Outcome in = capture(inline_access(Kind(k), a, value));
            EXPECT_EQ(diff(out, in), "") << s.name << ", " << kKindNames[k] << " at $" << std::hex << a << " of $"
                                         << value << (first_word ? " after a first word" : "");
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
  // A MOVEM whose last register would be that access.
  prepare(kStates[0], 0xFF0100);
  s_watchdog_counter = kWatchdogAccessLimit - 16;
  EXPECT_EXIT(glue_movem_predec(0xFFFF, 0xFF8000, 1), ::testing::ExitedWithCode(2), "watchdog");
  s_watchdog_counter = kWatchdogAccessLimit - 3;
  EXPECT_EXIT(glue_movem_load(0x0007, 0xFF8000, 0), ::testing::ExitedWithCode(2), "watchdog");
}

// Port writes through the lane reach the write dump named by
// DURAVUR_AUDIO_WRITEDUMP (read once per process: a fresh one runs the
// writes), each line written before its write is queued.
TEST_F(GlueAccessTest, PortWritesReachTheWriteDump) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DURAVUR_AUDIO_WRITEDUMP", "/dev/stderr", 1);
        chipwrite_clear();
        g_audio_cycle_counter = 1000;
        m68k_write8(0xA04000, 0x28);
        g_audio_cycle_counter += 8;
        m68k_write8(0xA04001, 0xF0);
        std::exit(chipwrite_pending() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0),
      "f=0 sl=2 FM  p0 \\$28 mc=7000 wf=0 pcz=\\$FFFF\n"
      "f=0 sl=2 FM  p1 \\$F0 mc=7056 wf=0 pcz=\\$FFFF\n");
}

// The gate follows the map; while a region's bit is clear its accesses go
// out of line (seen here through flat memory the gate was not told about).
TEST_F(GlueAccessTest, GateFollowsTheMemoryMap) {
  constexpr uint32_t kAll = M68K_FAST_RAM | M68K_FAST_ROM | M68K_FAST_YM | M68K_FAST_VDP;
  EXPECT_EQ(g_m68k_fast, kAll);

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
  EXPECT_EQ(g_m68k_fast, kAll);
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
  EXPECT_EQ(g_m68k_fast, kAll);

  // The cartridge-RAM window: switched by byte and word writes, set up from a
  // header, and brought back by a loaded machine record.
  uint8_t header[0x1BC] = {};
  header[0x1B0] = 'R';
  header[0x1B1] = 'A';
  const uint8_t range[8] = {0x00, 0x20, 0x00, 0x01, 0x00, 0x20, 0x3F, 0xFF};
  std::memcpy(header + 0x1B4, range, sizeof range);
  ASSERT_EQ(gbus_setup_sram(&g_machine.bus, header, sizeof header), 1);
  EXPECT_EQ(g_m68k_fast, kAll);  // declared, not mapped
  m68k_write8(0xA130F1, 1);
  EXPECT_EQ(g_m68k_fast, M68K_FAST_RAM | M68K_FAST_YM | M68K_FAST_VDP);
  m68k_write16(0xA130F0, 0);
  EXPECT_EQ(g_m68k_fast, kAll);
  m68k_write16(0xA130F0, 1);
  EXPECT_EQ(g_m68k_fast, M68K_FAST_RAM | M68K_FAST_YM | M68K_FAST_VDP);

  static DuravurMachine saved;
  std::memcpy(&saved, &g_machine, sizeof saved);
  m68k_write8(0xA130F1, 0);
  EXPECT_EQ(g_m68k_fast, kAll);
  std::memcpy(&g_machine, &saved, sizeof saved);
  duravur_machine_install_callbacks(&g_machine);
  EXPECT_EQ(g_m68k_fast, M68K_FAST_RAM | M68K_FAST_YM | M68K_FAST_VDP);
  ASSERT_EQ(gbus_setup_sram(&g_machine.bus, header, 0x100), 0);  // disabled again
  EXPECT_EQ(g_m68k_fast, kAll);

  // A window over the YM2612 ports' last byte, or over their first, closes
  // their bit only; one that ends just before them leaves it; the same for
  // the VDP's data and control ports.
  struct Window {
    uint32_t start, end, fast;
  };
  const Window windows[] = {
      {0xA04002, 0xA04101, M68K_FAST_RAM | M68K_FAST_ROM | M68K_FAST_VDP},
      {0xA03F04, 0xA04003, M68K_FAST_RAM | M68K_FAST_ROM | M68K_FAST_VDP},
      {0xA03F00, 0xA03FFF, kAll},
      {0xC00006, 0xC00105, M68K_FAST_RAM | M68K_FAST_ROM | M68K_FAST_YM},
      {0xBFFF00, 0xC00000, M68K_FAST_RAM | M68K_FAST_ROM | M68K_FAST_YM},
      {0xC00008, 0xC000FF, kAll},
  };
  for (const Window& w : windows) {
    DuravurBus& b = g_machine.bus;
    b.sram_enabled = 1;
    b.sram_start = w.start;
    b.sram_end = w.end;
    b.sram_size = w.end + 1 - w.start;
    m68k_write8(0xA130F1, 1);
    EXPECT_EQ(g_m68k_fast, w.fast) << std::hex << w.start;
    m68k_write8(0xA130F1, 0);
    EXPECT_EQ(g_m68k_fast, kAll);
  }
}


// ---------------------------------------------------------------- the slice lane

namespace slice_lane {

// A slice as the frame driver opens it (mark at counter 1000, `left` cycles),
// `charged` cycles into it; with s_full_check the same budget without its
// deadline, so that every check is made in full.
bool s_full_check;
void open_slice(uint32_t left, uint32_t charged) {
  g_audio_cycle_counter = 1000;
  glue_slice_begin(left);
  if (s_full_check) g_native_register_budget = {g_native_insn_count, 1, 0, 1, int32_t(left), 1000};
  g_audio_cycle_counter = 1000 + charged;
}

void map_window(uint32_t start, uint32_t end) {
  DuravurBus& b = g_machine.bus;
  b.sram_enabled = 1;
  b.sram_start = start;
  b.sram_end = end;
  b.sram_size = end - start + 1;
  b.sram[0x10] = 0x3C;
  m68k_write8(0xA130F1, 1);
}

const State kStates[] = {
    {"budget left", [](uint32_t) { open_slice(400, 8); }},
    {"one cycle left", [](uint32_t) { open_slice(9, 8); }},
    {"spent at the access", [](uint32_t) { open_slice(8, 8); }},
    {"a DMA stall since the last check", [](uint32_t) {
       open_slice(400, 8);
       s_main_cpu_stalls = 30;
       g_audio_cycle_counter += 30;
     }},
    {"spin repeat 257", [](uint32_t a) {
       open_slice(400, 8);
       s_spin_addr = a & 0xFFFFFF;
       s_spin_count = kPollYieldThreshold;
     }},
    {"z80 poll streak", [](uint32_t) {
       open_slice(400, 8);
       s_z80poll_last_addr = 0xA01FFF;
       s_z80poll_streak = 9;
     }},
    {"watchdog one short", [](uint32_t) {
       open_slice(400, 8);
       s_watchdog_counter = kWatchdogAccessLimit - 2;
     }},
    {"window over work RAM", [](uint32_t) {
       open_slice(400, 8);
       map_window(0xFF1000, 0xFF13FF);
     }},
    {"window over ROM", [](uint32_t) {
       open_slice(400, 8);
       map_window(0x200000, 0x203FFF);
     }},
    {"timer B due, latch at $27", [](uint32_t) {
       open_slice(400, 8);
       ym_ports_busy(g_machine.bus.ym);
     }},
    {"race-sound routing, chip-write ring full", [](uint32_t) {
       open_slice(400, 8);
       g_chip_routing_dual = 1;
       fill_chip_ring();
     }},
};

// The budget's fields as a reader sees them, without settling them.
int32_t cycles_left_seen() {
  const NativeRegisterBudget& b = g_native_register_budget;
  return b.deadline ? int32_t(b.deadline - b.audio_mark) : b.cycles_left;
}

}  // namespace slice_lane

// A MOVEM through the helper layer leaves what its accesses, made one by one
// through the out-of-line functions in the instruction's order, leave:
// registers, final address and everything an access changes, for runs the
// helper serves at once and runs it hands to the accesses.
TEST_F(GlueAccessTest, MovemLeavesWhatItsAccessesOneByOneLeave) {
  enum Form { Store, Predec, Load };
  struct Case {
    Form form;
    uint16_t mask;
    uint32_t address;
    int long_size;
  };
  static constexpr Case kCases[] = {
      {Predec, 0xFFF8, 0xFFFE00, 1},  {Predec, 0x0018, 0x7FFF8010, 1}, {Predec, 0x8001, 0xFF1001, 0},
      {Predec, 0xFFFF, 0xFF0020, 1},  {Predec, 0x00C0, 0x000004, 1},   {Load, 0x1FFF, 0xFFFDD0, 1},
      {Load, 0x1800, 0x7FFF8008, 1},  {Load, 0x00FF, 0xFF2000, 0},    {Load, 0x0003, 0xFFFFFC, 1},
      {Load, 0x0001, 0xFFFFFE, 0},    {Load, 0x0003, 0x001000, 1},    {Store, 0x0F0F, 0xFF3000, 1},
      {Store, 0x0101, 0xFFFFFC, 0},
  };
  // The instruction as its accesses, one by one.
  auto one_by_one = [](const Case& c) {
    const uint32_t size = c.long_size ? 4 : 2;
    uint32_t a = c.address;
    for (int i = 0; i < 16; i++) {
      if (!(c.mask & (1u << i))) continue;
      if (c.form == Predec) {
        const int reg = 15 - i;
        a -= size;
        const uint32_t v = reg < 8 ? g_cpu.D[reg] : g_cpu.A[reg - 8];
        c.long_size ? (m68k_write32)(a, v) : (m68k_write16)(a, v & 0xFFFF);
      } else if (c.form == Store) {
        const uint32_t v = i < 8 ? g_cpu.D[i] : g_cpu.A[i - 8];
        c.long_size ? (m68k_write32)(a, v) : (m68k_write16)(a, v & 0xFFFF);
        a += size;
      } else {
        const uint32_t v = c.long_size ? (m68k_read32)(a) : uint32_t(int32_t(int16_t((m68k_read16)(a))));
        (i < 8 ? g_cpu.D[i] : g_cpu.A[i - 8]) = v;
        a += size;
      }
    }
    return a;
  };
  auto helper = [](const Case& c) {
    switch (c.form) {
      case Store: return glue_movem_store(c.mask, c.address, c.long_size);
      case Predec: return glue_movem_predec(c.mask, c.address, c.long_size);
      default: return glue_movem_load(c.mask, c.address, c.long_size);
    }
  };
  const State states[] = {
      kStates[0],  // no slice
      {"slice", [](uint32_t) { slice_lane::open_slice(400, 8); }},
      {"slice spent", [](uint32_t) { slice_lane::open_slice(8, 8); }},
      {"interrupt handler", [](uint32_t) {
         slice(400, 8);
         g_native_register_budget.in_irq = 1;
         s_spin_addr = 0xFF0000;
         s_spin_count = 5;
       }},
      {"first read repeats the spin address", [](uint32_t a) {
         s_spin_addr = a & 0xFFFFFF;
         s_spin_count = kPollYieldThreshold;
       }},
      {"watchdog 17 short", [](uint32_t) { s_watchdog_counter = kWatchdogAccessLimit - 17; }},
      {"window over work RAM", [](uint32_t) {
         slice_lane::open_slice(400, 8);
         slice_lane::map_window(0xFF1000, 0xFFFFFF);
       }},
  };
  for (const State& s : states)
    for (const Case& c : kCases) {
      const uint32_t first = c.form == Predec ? c.address - (c.long_size ? 4 : 2) : c.address;
      auto regs = [] {
        for (int i = 0; i < 8; i++) {
          g_cpu.D[i] = 0x10203040u * uint32_t(i + 1) + 0x8001u;
          g_cpu.A[i] = 0xA0B0C0D0u - 0x01010101u * uint32_t(i);
        }
      };
      prepare(s, first);
      regs();
      const uint32_t out_end = one_by_one(c);
      glue_budget_settle();
      const M68kCpu out_cpu = g_cpu;
      const Outcome out = capture(out_end);
      glue_slice_end();
      prepare(s, first);
      regs();
      const uint32_t in_end = helper(c);
      glue_budget_settle();
      const M68kCpu in_cpu = g_cpu;
      const Outcome in = capture(in_end);
      glue_slice_end();
      EXPECT_EQ(diff(out, in), "") << s.name << ", form " << c.form << " mask $" << std::hex << c.mask << " at $"
                                   << c.address;
      EXPECT_EQ(std::memcmp(&out_cpu, &in_cpu, sizeof out_cpu), 0)
          << s.name << ", form " << c.form << " mask $" << std::hex << c.mask << " at $" << c.address;
    }
}

// In a running slice the inline path's one-compare check leaves, once the
// budget is settled, what the out-of-line function leaves with the check made
// in full (the same budget without a deadline).
TEST_F(GlueAccessTest, SliceLaneLeavesWhatTheFullCheckLeaves) {
  static constexpr uint32_t kAddresses[] = {0xFF1234, 0x7FFF1235, 0xFFFFFE, 0xFFFFFF, 0xFFFFFC, 0xFF1010,
                                            0x001000, 0x001001,   0x3FFFFF, 0x3FFFFC, 0x200010, 0xA01FFF,
                                            0xC00004, 0xA04000, 0xA04001, 0xA04002, 0xA04003};
  for (const State& s : slice_lane::kStates)
    for (uint32_t a : kAddresses)
      for (int k = R8; k <= W32; k++) {
        const uint32_t value = 0x5AC3A596;
        slice_lane::s_full_check = true;
        prepare(s, a);
        const Outcome full = capture(outofline_access(Kind(k), a, value));
        slice_lane::s_full_check = false;
        prepare(s, a);
        const uint32_t v = inline_access(Kind(k), a, value);
        glue_budget_settle();
        const Outcome lane = capture(v);
        EXPECT_EQ(diff(full, lane), "") << s.name << ", " << kKindNames[k] << " at $" << std::hex << a;
        glue_slice_end();
      }
}

// The lane serves work RAM and ROM itself (flat memory installed behind the
// gate's back is seen only out of line); the work-RAM gate closes it.
TEST_F(GlueAccessTest, SliceLaneServesWorkRamAndRomInPlace) {
  prepare(kStates[0], 0);
  slice_lane::open_slice(400, 0);
  ASSERT_EQ(g_native_register_budget.deadline, 1400u);
  static uint8_t flat_mem[M68kFlatMemory::kSize];
  static M68kFlatMemory flat;
  flat = {};
  flat.mem = flat_mem;
  flat_mem[0xFF0040] = 0xEE;
  flat_mem[0x001000] = 0xDD;
  g_m68k_flat = &flat;
  EXPECT_EQ(m68k_read8(0xFF0040), g_ram[0x40]);
  EXPECT_EQ(m68k_read8(0x001000), g_rom[0x1000]);
  EXPECT_EQ((m68k_read8)(0xFF0040), 0xEEu);
  g_m68k_flat = nullptr;
  // Only the frame driver's slice opens the deadline; the slice's end, a
  // handler and a mapped window over work RAM close it.
  glue_slice_end();
  EXPECT_EQ(g_native_register_budget.deadline, 0u);
  EXPECT_EQ(g_native_register_budget.cycles_left, 400);
  slice_lane::open_slice(400, 0);
  slice_lane::map_window(0xFF1000, 0xFF13FF);
  EXPECT_EQ(g_native_register_budget.deadline, 0u);
  glue_slice_end();
  m68k_write8(0xA130F1, 0);
  g_m68k_access_hooks.check_cycle_budget = [] {};
  slice_lane::open_slice(400, 0);
  EXPECT_EQ(g_native_register_budget.deadline, 0u) << "another budget hook";
  glue_slice_end();
}

// A slice's worth of charges, accesses of every kind, DMA stalls, threshold
// checks and span queries, run once through the lane with the deadline open
// and once with it closed through the out-of-line functions: after every step
// the budget a reader sees, the stall count and the yields agree, and so do
// the "sched" sections stored on the way and at the end.
TEST_F(GlueAccessTest, SliceLaneKeepsTheBudgetOverASlice) {
  enum Op { Charge, Read8, Read16, Read32, Write8, Write16, Write32, Stall, Check, Span, Store };
  struct Step {
    Op op;
    uint32_t n;  // cycles, address or span
  };
  const Step steps[] = {
      {Charge, 8},  {Read16, 0xFF0100}, {Charge, 12},       {Write16, 0xFF0102}, {Store, 0},         {Read32, 0x001000},
      {Stall, 40},  {Charge, 4},        {Read8, 0xFF0105},  {Span, 30},          {Write32, 0xFF0200}, {Check, 0},
      {Charge, 16}, {Read16, 0x001002}, {Write8, 0xFF0300}, {Charge, 24},        {Check, 0},  // the slice is spent here
      {Read16, 0xFF0100}, {Charge, 8}, {Store, 0},          {Stall, 6},          {Read32, 0xFF0104}, {Span, 4},
      {Write16, 0xFF0106}, {Read8, 0x001003},
  };
  struct Seen {
    int32_t cycles_left;
    uint32_t audio_mark, stalls, watchdog;
    uint64_t chunk_yields, hybrid;
    int span;
    bool operator==(const Seen&) const = default;
  };
  auto run = [&](bool lane, std::vector<SchedSection>* sched) {
    prepare(kStates[0], 0);
    g_cycle_accumulator = 300000;  // past the gate: the threshold check consults the budget
    g_vblank_threshold = 400000;
    slice_lane::s_full_check = !lane;
    slice_lane::open_slice(100, 0);
    slice_lane::s_full_check = false;
    std::vector<Seen> seen;
    for (const Step& s : steps) {
      int span = -1;
      switch (s.op) {
        case Charge: g_audio_cycle_counter += s.n; break;
        case Read8: lane ? m68k_read8(s.n) : (m68k_read8)(s.n); break;
        case Read16: lane ? m68k_read16(s.n) : (m68k_read16)(s.n); break;
        case Read32: lane ? m68k_read32(s.n) : (m68k_read32)(s.n); break;
        case Write8: lane ? m68k_write8(s.n, 1) : (m68k_write8)(s.n, 1); break;
        case Write16: lane ? m68k_write16(s.n, 2) : (m68k_write16)(s.n, 2); break;
        case Write32: lane ? m68k_write32(s.n, 3) : (m68k_write32)(s.n, 3); break;
        case Stall:  // as a DMA's stall in a running slice
          g_audio_cycle_counter += s.n;
          s_main_cpu_stalls += s.n;
          break;
        case Check: glue_check_vblank(); break;
        case Span: span = duravur_native_register_span_ready(s.n); break;
        case Store: glue_sched_store(&sched->emplace_back()); break;
      }
      seen.push_back({slice_lane::cycles_left_seen(), g_native_register_budget.audio_mark, s_main_cpu_stalls,
                      s_watchdog_counter, g_chunk_yield_count, g_hybrid_cycle_counter, span});
    }
    glue_sched_store(&sched->emplace_back());
    glue_slice_end();
    g_vblank_threshold = kVblankThresholdDefault;
    g_cycle_accumulator = 0;
    return seen;
  };
  std::vector<SchedSection> with_lane, full;
  const std::vector<Seen> a = run(true, &with_lane), b = run(false, &full);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); i++)
    EXPECT_TRUE(a[i] == b[i]) << "step " << i << ": cycles_left " << a[i].cycles_left << " vs " << b[i].cycles_left
                              << ", mark " << a[i].audio_mark << " vs " << b[i].audio_mark << ", stalls "
                              << a[i].stalls << " vs " << b[i].stalls << ", yields " << a[i].chunk_yields << " vs "
                              << b[i].chunk_yields << ", span " << a[i].span << " vs " << b[i].span;
  EXPECT_EQ(a[16].chunk_yields, a[15].chunk_yields + 1) << "the check after the slice's end yields";
  ASSERT_EQ(with_lane.size(), full.size());
  for (size_t i = 0; i < full.size(); i++)
    EXPECT_EQ(std::memcmp(&with_lane[i], &full[i], sizeof full[i]), 0) << "section " << i;
}

}  // namespace
