// Guest memory access: bus ring, watchdog, budget check ordering, spin and
// Z80-poll detection, byte-write decoding, host peek/poke, flat test memory.
#include <string>

#include "runtime/chipwrite.h"
#include "test_m68k_fixture.h"

namespace {

using namespace m68k_test;

// File-level state that the hooks below write and the tests read. The hooks take no context
// argument, so the counts sit outside the fixture, and SetUp must clear them before each test.
int s_yields;
int s_last_site;
std::string s_last_reason;
int s_budget_checks;

// Stands in for the switch to the main fiber: it records the call and returns at once, so the
// access that asked for the yield carries on in the same test. Returning 1 is what lets the access
// code count the yield in g_spin_yields or g_z80poll_yields.
int count_yield(int site, const char* reason) {
  s_yields++;
  s_last_site = site;
  s_last_reason = reason;
  return 1;
}

// Fixture that swaps the yield and budget hooks for counters. The base SetUp runs first, so
// nothing it sets can replace the hooks installed here; TearDown goes in the opposite order. No
// slice is active at the start: a test that needs one calls enter_slice().
class M68kAccessTest : public M68kTest {
 protected:
  void SetUp() override {
    M68kTest::SetUp();
    s_yields = 0;
    s_last_site = 0;
    s_last_reason.clear();
    s_budget_checks = 0;
    g_m68k_access_hooks.yield_to_main = count_yield;
    g_m68k_access_hooks.check_cycle_budget = [] { s_budget_checks++; };
    chipwrite_clear();
  }
  void TearDown() override {
    chipwrite_clear();
    M68kTest::TearDown();
  }
  // Meets both conditions of the budget check: a slice is active and no interrupt handler is
  // running.
  static void enter_slice() {
    g_native_register_budget.active = 1;
    g_native_register_budget.in_irq = 0;
  }
};

// One access makes one ring entry, one watchdog count and 10 cycles whatever its width, so six
// accesses give 6 and 60, longs included. Addresses are recorded in 24 bits: $12FF0001 appears as
// $FF0001.
TEST_F(M68kAccessTest, RingRecordsEveryAccessWithItsKind) {
  const uint64_t total = g_m68k_bus_ring.total;
  m68k_read8(0x12FF0001);
  m68k_read16(0xFF0002);
  m68k_read32(0xFF0004);
  m68k_write8(0xFF0008, 1);
  m68k_write16(0xFF000A, 2);
  m68k_write32(0xFF000C, 3);
  ASSERT_EQ(g_m68k_bus_ring.total, total + 6);
  const uint8_t kinds[] = {M68K_ACC_R8, M68K_ACC_R16, M68K_ACC_R32, M68K_ACC_W8, M68K_ACC_W16, M68K_ACC_W32};
  const uint32_t addrs[] = {0xFF0001, 0xFF0002, 0xFF0004, 0xFF0008, 0xFF000A, 0xFF000C};
  for (uint32_t i = 0; i < 6; i++) {
    // head is one past the newest entry, and the mask wraps the index over 64 slots. With head at
    // 2, the first of the six is at (2 - 6) & 63 = 60.
    const M68kBusRingEntry& e = g_m68k_bus_ring.entry[(g_m68k_bus_ring.head - 6 + i) & 63];
    EXPECT_EQ(e.kind, kinds[i]);
    EXPECT_EQ(e.address, addrs[i]);
  }
  EXPECT_EQ(s_watchdog_counter, 6u);
  EXPECT_EQ(g_hybrid_cycle_counter, 60u);
  EXPECT_EQ(ram32(0xFF000C), 3u);
}

// The ring is global, so the test works on an emptied one and puts the saved copy back. 70 word
// reads and one byte write make 71 accesses; 64 slots lose the first 7, so the oldest line is read
// number 7, at $FF0000 + 14 = $FF000E.
TEST_F(M68kAccessTest, DumpBusRingPrintsOldestFirst) {
  const M68kBusRing saved = g_m68k_bus_ring;
  g_m68k_bus_ring = {};
  testing::internal::CaptureStderr();
  dump_bus_ring();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "\n  Bus ring (last 0 of 0 accesses):\n");

  for (uint32_t i = 0; i < 70; i++) m68k_read16(0xFF0000 + 2 * i);
  m68k_write8(0xFF1234, 0);
  g_m68k_bus_ring.entry[(g_m68k_bus_ring.head - 2) & 63].kind = 9;
  testing::internal::CaptureStderr();
  dump_bus_ring();
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_EQ(out.rfind("\n  Bus ring (last 64 of 71 accesses):\n    [ 0] R16 $FF000E\n", 0), 0u) << out;
  EXPECT_NE(out.find("    [62] ?? $FF008A\n    [63] W8 $FF1234\n"), std::string::npos) << out;
  g_m68k_bus_ring = saved;
}

TEST_F(M68kAccessTest, WatchdogEndsTheProcessAtTheTenMillionthAccess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  s_watchdog_counter = kWatchdogAccessLimit - 2;
  m68k_read16(0xFF0000);  // the 9,999,999th
  EXPECT_EQ(s_watchdog_counter, kWatchdogAccessLimit - 1);
  // The threadsafe style runs the test again from its start in a new process, so the read above is
  // repeated there and shows up as R16 $FF0000 in the child's ring dump.
  EXPECT_EXIT(
      {
        s_watchdog_counter = kWatchdogAccessLimit - 1;
        m68k_write16(0xFF0040, 1);
      },
      testing::ExitedWithCode(2),
      "watchdog: 10000000 bus accesses without yield.*\n  Bus ring \\(last [0-9]+ of [0-9]+ accesses\\):\n"
      "(.|\n)*R16 \\$FF0000");
  EXPECT_EQ(ram16(0xFF0040), 0);
}

// With a crash_report hook installed, the message goes through it along with the masked address
// ($01A00010 becomes $A00010) and the access kind, 0 for a byte read. The process still ends with
// status 2 after the hook returns.
TEST_F(M68kAccessTest, WatchdogUsesTheCrashReportHook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        g_m68k_access_hooks.crash_report = [](const char* text, uint32_t address, int kind, uint64_t) {
          std::fprintf(stderr, "REPORT[%s] $%06X kind %d\n", text, address, kind);
        };
        s_watchdog_counter = kWatchdogAccessLimit - 1;
        m68k_read8(0x01A00010);
      },
      testing::ExitedWithCode(2), "REPORT\\[watchdog: 10000000 bus accesses without yield\\] \\$A00010 kind 0");
}

// The hook changes the very byte being read. Getting $77 back proves that the check runs before
// the access, so a read that follows a frame's work sees fresh data. Outside a slice, or with
// in_irq set, the hook isn't called.
TEST_F(M68kAccessTest, BudgetIsCheckedBeforeTheAccessOnlyInAnActiveSlice) {
  g_m68k_access_hooks.check_cycle_budget = [] {
    s_budget_checks++;
    g_ram[0x0100] = 0x77;  // the frame driver ran meanwhile
  };
  EXPECT_EQ(m68k_read8(0xFF0100), 0u);
  EXPECT_EQ(s_budget_checks, 0);
  enter_slice();
  EXPECT_EQ(m68k_read8(0xFF0100), 0x77u);
  EXPECT_EQ(s_budget_checks, 1);
  g_native_register_budget.in_irq = 1;
  m68k_write16(0xFF0000, 1);
  EXPECT_EQ(s_budget_checks, 1);
}

// The count follows the address and not the width: 256 word reads bring it to 256, and a long read
// of the same address is the 257th, which yields and resets it to 0. The next read starts again at
// 1. None of this needs an active slice.
TEST_F(M68kAccessTest, SpinOnOneAddressYieldsOnThe257thRead) {
  for (int i = 0; i < 256; i++) m68k_read16(0xFF0010);
  EXPECT_EQ(s_yields, 0);
  EXPECT_EQ(s_spin_count, 256u);
  const uint64_t spin_yields = g_spin_yields;
  m68k_read32(0xFF0010);
  EXPECT_EQ(s_yields, 1);
  EXPECT_EQ(s_last_site, M68K_YIELD_SPIN);
  EXPECT_EQ(s_last_reason, "spin-read");
  EXPECT_EQ(g_spin_yields, spin_yields + 1);
  EXPECT_EQ(s_spin_count, 0u);
  m68k_read16(0xFF0010);
  EXPECT_EQ(s_spin_count, 1u);

  // Another address restarts the count; interrupt handlers clear it.
  m68k_read16(0xFF0012);
  EXPECT_EQ(s_spin_addr, 0xFF0012u);
  EXPECT_EQ(s_spin_count, 1u);
  g_native_register_budget.in_irq = 1;
  m68k_read16(0xFF0012);
  EXPECT_EQ(s_spin_addr, 0u);
  EXPECT_EQ(s_spin_count, 0u);

  // Without a main fiber the count still restarts but nothing is counted.
  g_native_register_budget.in_irq = 0;
  // The 257th read still resets the count with no hook to call, but g_spin_yields must not grow,
  // since it counts yields that took place.
  g_m68k_access_hooks.yield_to_main = nullptr;
  for (int i = 0; i < 257; i++) m68k_read16(0xFF0020);
  EXPECT_EQ(s_spin_count, 0u);
  EXPECT_EQ(g_spin_yields, spin_yields + 1);
}

// 300 reads are well past the 257 that would yield at an ordinary address. The byte read returns
// the high half of the same $0100 word.
TEST_F(M68kAccessTest, BusRequestWordReadsSkipSpinDetection) {
  for (int i = 0; i < 300; i++) EXPECT_EQ(m68k_read16(0xA11100), 0x0100u);
  EXPECT_EQ(s_yields, 0);
  EXPECT_EQ(m68k_read8(0xA11100), 0x01u);
}

TEST_F(M68kAccessTest, MailboxReadOutsideASliceReturnsZeroAndTouchesNothing) {
  g_machine.bus.z80_ram[0x1FFF] = 0x55;
  // Presets a streak on the same address, so a read that either extended or restarted it would
  // change the 7. The ring and the watchdog still count this access; the cycle counter doesn't.
  s_z80poll_last_addr = 0xA01FFF;
  s_z80poll_streak = 7;
  const uint64_t ring = g_m68k_bus_ring.total;
  EXPECT_EQ(m68k_read8(0xA01FFF), 0u);
  EXPECT_EQ(g_m68k_bus_ring.total, ring + 1);
  EXPECT_EQ(s_watchdog_counter, 1u);
  EXPECT_EQ(g_hybrid_cycle_counter, 0u);
  EXPECT_EQ(s_z80poll_streak, 7u);
  EXPECT_EQ(s_yields, 0);
}

// Each of the first 256 polls yields once and returns the real byte. From the 257th on, the read
// gives 0 without yielding and counts as a fallback hit, until a byte read elsewhere clears the
// streak.
TEST_F(M68kAccessTest, MailboxPollingInASliceYieldsThenFallsBack) {
  enter_slice();
  g_machine.bus.z80_ram[0x1FFD] = 0x42;
  const uint64_t yields = g_z80poll_yields, fallback = g_z80poll_fallback_hits;
  for (int i = 0; i < 256; i++) ASSERT_EQ(m68k_read8(0xA01FFD), 0x42u);
  EXPECT_EQ(s_yields, 256);
  EXPECT_EQ(s_last_site, M68K_YIELD_Z80POLL);
  EXPECT_EQ(s_last_reason, "z80-poll");
  EXPECT_EQ(g_z80poll_yields, yields + 256);
  EXPECT_EQ(m68k_read8(0xA01FFD), 0u);  // the 257th
  EXPECT_EQ(m68k_read8(0xA01FFD), 0u);
  EXPECT_EQ(s_yields, 256);
  EXPECT_EQ(g_z80poll_fallback_hits, fallback + 2);
  m68k_read8(0xFF0000);  // another byte read restarts the streak
  EXPECT_EQ(s_z80poll_streak, 0u);
  EXPECT_EQ(m68k_read8(0xA01FFD), 0x42u);
  EXPECT_EQ(s_yields, 257);
}

// A byte is put on both halves of the word, so an odd address reaches a register bit in the high
// half. Writing 1 at $A11101 acts as $0101, with bit 8 set; $FE acts as $FEFE, with bit 8 clear,
// and releases the bus.
TEST_F(M68kAccessTest, ByteWritesDecodeLikeTheWordBus) {
  DuravurBus& b = g_machine.bus;
  m68k_write8(0xA11101, 1);  // $0101 at $A11100: bus requested
  EXPECT_EQ(b.z80_busreq, 1);
  m68k_write8(0xA11101, 0xFE);
  EXPECT_EQ(b.z80_busreq, 0);
  m68k_write8(0xA11100, 1);
  EXPECT_EQ(b.z80_busreq, 1);

  m68k_write8(0xA00123, 0x9A);
  EXPECT_EQ(b.z80_ram[0x123], 0x9A);
  m68k_write8(0xA02000, 0x11);  // rest of the Z80 area: ignored
  m68k_write8(0xA130F1, 0x03);
  EXPECT_EQ(b.sram_mapped, 1);

  m68k_write8(0xC00011, 0x9F);  // PSG
  m68k_write8(0xA04000, 0x26);  // YM2612 address, then data
  m68k_write8(0xA04001, 0xF0);
  EXPECT_EQ(b.ym.addr_latch[0], 0x26);
  EXPECT_EQ(b.ym.timer_b_value, 0xF0);
  // There is room for one event more than expected, so a stray fourth write would show in the
  // count. The order matters too: the YM2612 address has to be latched before its data.
  ChipWriteEvent ev[4];
  ASSERT_EQ(chipwrite_peek(ev, 4), 3u);
  EXPECT_EQ(ev[0].port, CHIPW_PORT_PSG);
  EXPECT_EQ(ev[0].value, 0x9F);
  EXPECT_EQ(ev[1].port, 0);
  EXPECT_EQ(ev[2].port, 1);
  EXPECT_EQ(ev[2].value, 0xF0);
  EXPECT_EQ(g_snd_pcz, 0xFFFFu);

  m68k_write8(0xFF8001, 0x5A);
  EXPECT_EQ(g_ram[0x8001], 0x5A);
  EXPECT_EQ(g_ram[0x8000], 0x00);
}

// The writers share one decode and differ in two rules: whether Z80 RAM asks
// the race-sound route (the machine's own writers) and whether a
// cartridge-RAM window over the Z80 area takes a byte first.
TEST_F(M68kAccessTest, WritersDifferOnlyInRoutingAndWindowOrder) {
  DuravurBus& b = g_machine.bus;
  // The 16-bit writers get the byte in both halves ($5C becomes $5C5C), so one expected value
  // serves for all rows whichever half a byte-wide target takes.
  struct Writer {
    const char* name;
    void (*write)(uint32_t address, uint8_t value);
    bool routed;        // Z80 RAM of the second Z80 when the route claims it
    bool window_first;  // a window over $A00000-$A0FFFF takes the byte
  } writers[] = {
      {"m68k_write8", [](uint32_t a, uint8_t v) { m68k_write8(a, v); }, true, true},
      {"m68k_write16", [](uint32_t a, uint8_t v) { m68k_write16(a, uint32_t(v) << 8 | v); }, true, true},
      {"gbus_write8", [](uint32_t a, uint8_t v) { gbus_write8(&g_machine.bus, a, v); }, true, false},
      {"glue_poke8", [](uint32_t a, uint8_t v) { glue_poke8(a, v); }, false, true},
      {"glue_poke16", [](uint32_t a, uint8_t v) { glue_poke16(a, uint32_t(v) << 8 | v); }, false, false},
  };
  // Claims every Z80 RAM write for the second Z80. It takes effect only while g_second_z80 is set,
  // which is why each round clears that flag before the window check.
  g_z80_route_fn = [](int, uint16_t, uint8_t) { return 1; };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    g_second_z80 = 1;
    std::memset(b.z80_ram, 0, sizeof b.z80_ram);
    std::memset(b.z80b_ram, 0, sizeof b.z80b_ram);
    w.write(0xA00040, 0x5C);
    EXPECT_EQ(b.z80b_ram[0x40], w.routed ? 0x5C : 0x00);
    EXPECT_EQ(b.z80_ram[0x40], w.routed ? 0x00 : 0x5C);
    g_second_z80 = 0;

    // A window a header placed over the start of the Z80 area.
    b.sram_enabled = b.sram_mapped = 1;
    b.sram_start = 0xA00000;
    b.sram_end = 0xA03FFF;
    b.sram_size = 0x4000;
    std::memset(b.sram, 0, sizeof b.sram);
    std::memset(b.z80_ram, 0, sizeof b.z80_ram);
    w.write(0xA00100, 0x6D);
    EXPECT_EQ(b.sram[0x100], w.window_first ? 0x6D : 0x00);
    EXPECT_EQ(b.z80_ram[0x100], w.window_first ? 0x00 : 0x6D);
    // The window must be gone before the next round, whose routing check writes $A00040, an
    // address inside it.
    b.sram_enabled = b.sram_mapped = 0;

    // The ports decode the same for all.
    chipwrite_clear();
    w.write(0xA04000, 0x27);
    w.write(0xC00011, 0x9F);
    ChipWriteEvent ev[2];
    ASSERT_EQ(chipwrite_peek(ev, 2), 2u);
    EXPECT_EQ(ev[0].port, 0);
    EXPECT_EQ(ev[0].value, 0x27);
    EXPECT_EQ(ev[1].port, CHIPW_PORT_PSG);
    EXPECT_EQ(ev[1].value, 0x9F);
    // Doubled to $8F8F, the byte is a complete VDP register command: the top bits 10 select a
    // register write, the low bits of the high byte ($0F) name register 15, and the low byte is
    // its value.
    w.write(0xC00005, 0x8F);  // VDP control: register 15 = $8F
    EXPECT_EQ(g_machine.vdp.reg[15], 0x8F);
    // Puts another value back so that the next writer can't pass on the $8F left by this one.
    g_machine.vdp.reg[15] = 2;
  }
  // The route is global and this fixture's TearDown doesn't clear it, so the test removes it
  // itself.
  g_z80_route_fn = nullptr;
  chipwrite_clear();
}

// Odd addresses are neither rounded down nor refused. From the bytes A1 B2 C3 D4 at $FF0010, a
// long read at $FF0011 gives B2 C3 D4 and then the untouched 00 at $FF0014.
TEST_F(M68kAccessTest, LongAndOddAccessesSplitIntoWords) {
  m68k_write32(0xFFFFFE, 0x12345678);  // low word goes to $000000: ROM, dropped
  EXPECT_EQ(ram16(0xFFFFFE), 0x1234);
  EXPECT_EQ(g_rom[0], 0);
  EXPECT_EQ(g_rom[1], 0);
  set_ram32(0xFF0010, 0xA1B2C3D4);
  EXPECT_EQ(m68k_read16(0xFF0011), 0xB2C3u);
  EXPECT_EQ(m68k_read32(0xFF0011), 0xB2C3D400u);
  EXPECT_EQ(m68k_read8(0xFF0013), 0xD4u);
  EXPECT_EQ(m68k_read16(0x500000), 0xFFFFu);  // unmapped
  EXPECT_EQ(m68k_read8(0x500001), 0xFFu);
}

TEST_F(M68kAccessTest, TrampolineTargetWritesMatchTheLongWrite) {
  m68k_write32_FF01EC(0x4EF90001);
  m68k_write32_FFFA00(0x00023456);
  EXPECT_EQ(ram32(0xFF01EC), 0x4EF90001u);
  EXPECT_EQ(ram32(0xFFFA00), 0x00023456u);
}

// Runs inside an active slice, where a guest access would check the budget, so the unchanged ring
// and the zero counters at the end show that peeks and pokes take another path.
TEST_F(M68kAccessTest, HostPeekAndPokeBypassTheGuestPath) {
  const uint64_t ring = g_m68k_bus_ring.total;
  enter_slice();
  glue_poke32(0xFF01C6, 0x01020304);
  EXPECT_EQ(glue_peek32(0xFF01C6), 0x01020304u);
  EXPECT_EQ(glue_peek16(0xFF01C7), 0x0203u);
  EXPECT_EQ(glue_peek8(0xFF01C9), 0x04u);
  glue_poke8(0xA00010, 0x77);
  EXPECT_EQ(glue_peek8(0xA00010), 0x77u);
  glue_poke16(0xA00020, 0xABCD);  // Z80 RAM gets the high byte
  EXPECT_EQ(g_machine.bus.z80_ram[0x20], 0xAB);
  EXPECT_EQ(g_machine.bus.z80_ram[0x21], 0x00);
  g_rom[0x100] = 0x53;
  EXPECT_EQ(glue_peek8(0x100), 0x53u);
  EXPECT_EQ(g_m68k_bus_ring.total, ring);
  EXPECT_EQ(s_watchdog_counter, 0u);
  EXPECT_EQ(s_budget_checks, 0);
  EXPECT_EQ(g_hybrid_cycle_counter, 0u);
}

TEST_F(M68kAccessTest, FlatMemoryReplacesTheMapAndTheFetchView) {
  // Static because the array covers the 24-bit address space, far too much for a stack frame. Its
  // contents therefore outlive the test, and the bytes touched are cleared at the end.
  static uint8_t mem[M68kFlatMemory::kSize];
  M68kFlatMemory flat{};
  flat.mem = mem;
  g_m68k_flat = &flat;
  enter_slice();
  // The odd long is stored as four single bytes, $C00003 to $C00006, so it counts as one odd
  // access but four writes. The VDP sees nothing of it.
  m68k_write32(0xC00003, 0xDEADBEEF);  // odd long at the VDP's address: plain bytes
  EXPECT_EQ(mem[0xC00003], 0xDE);
  EXPECT_EQ(mem[0xC00006], 0xEF);
  EXPECT_EQ(flat.odd_accesses, 1u);
  EXPECT_EQ(flat.write_count, 4u);
  EXPECT_EQ(flat.written[0], 0xC00003u);
  EXPECT_EQ(m68k_read16(0xC00004), 0xADBEu);
  m68k_write8(0xFFFFFF, 0x11);
  mem[0] = 0xDE;
  EXPECT_EQ(m68k_read16(0xFFFFFF), 0x11DEu);  // wraps to $000000
  EXPECT_EQ(busview_fetch8(0xC00004), 0xAD);
  EXPECT_EQ(s_budget_checks, 0);
  EXPECT_EQ(s_yields, 0);
  // flat is a local, so the global pointer has to be dropped before the test returns.
  g_m68k_flat = nullptr;
  mem[0] = 0;
  for (uint32_t a : {0xC00003u, 0xC00004u, 0xC00005u, 0xC00006u, 0xFFFFFFu}) mem[a] = 0;
}

}  // namespace

namespace {

using namespace m68k_test;

// The window needs both its enable flag and a 1 written to $A130F1; until then a write goes to ROM
// and is lost. Offsets count from sram_start, so $200001 is sram[1]. The host's peek and poke obey
// the same mapping, and a poke to the even address $A130F0 can switch it off.
TEST_F(M68kTest, CartridgeRamWindowBytes) {
  DuravurBus& b = g_machine.bus;
  b.sram_enabled = 1;
  b.sram_start = 0x200000;
  b.sram_end = 0x203FFF;
  b.sram_size = 0x4000;
  m68k_write8(0x200001, 0x11);  // window not mapped: ROM, dropped
  EXPECT_EQ(b.sram[1], 0);
  m68k_write8(0xA130F1, 1);
  m68k_write8(0x200001, 0x22);
  EXPECT_EQ(b.sram[1], 0x22);
  EXPECT_EQ(m68k_read8(0x200001), 0x22u);
  EXPECT_EQ(glue_peek8(0x200001), 0x22u);
  glue_poke8(0x200002, 0x33);
  EXPECT_EQ(b.sram[2], 0x33);
  glue_poke8(0xA130F0, 0);
  EXPECT_EQ(b.sram_mapped, 0);
}

}  // namespace
