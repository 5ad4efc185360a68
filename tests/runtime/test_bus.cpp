// The 68000 memory map: read/write decoding, Z80 lines, pads, YM2612 timer B,
// the cartridge-RAM window and the side-effect-free peek.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/frame.h"
#include "runtime/machine.h"

namespace {

void reset_runtime_globals() {
  g_audio_cycle_counter = 0;
  g_68k_stamp_rebase = 0;
  g_snd_frame = 0;
  g_snd_pcz = 0;
  g_second_z80 = 0;
  g_z80_route_fn = nullptr;
  g_chip_routing_dual = 0;
  g_pending_68k_stall = 0;
  s_main_cpu_stalls = 0;
  g_native_register_budget = {0, 0, 0, 1, 0, 0};
  chipwrite_clear();
}

class BusTest : public ::testing::Test {
 protected:
  DuravurBus* bus = &g_machine.bus;

  void SetUp() override {
    duravur_machine_power_on();
    memset(g_ram, 0, sizeof g_ram);
    memset(g_rom, 0, sizeof g_rom);
    reset_runtime_globals();
  }
  void TearDown() override { reset_runtime_globals(); }

  // Maps a cartridge-RAM window of `size` bytes at `start` and switches it in.
  void map_sram(uint32_t start, uint32_t size) {
    bus->sram_enabled = 1;
    bus->sram_start = start;
    bus->sram_end = start + size - 1;
    bus->sram_size = size;
    bus->sram_mapped = 1;
  }

  std::vector<ChipWriteEvent> queued() {
    std::vector<ChipWriteEvent> v(chipwrite_pending());
    chipwrite_peek(v.data(), v.size());
    return v;
  }
};

// ---------------------------------------------------------------------------
// Reads

TEST_F(BusTest, WordReadsOfRomRamAndUnmappedRegions) {
  g_rom[0x000100] = 0x12;
  g_rom[0x000101] = 0x34;
  g_rom[0x000102] = 0x56;
  g_rom[0x3FFFFF] = 0x9A;
  g_ram[0x0010] = 0xAB;
  g_ram[0x0011] = 0xCD;
  g_ram[0x0012] = 0xEF;
  g_ram[0xFFFF] = 0x77;
  g_ram[0x0000] = 0x88;
  struct Case {
    uint32_t address;
    uint16_t expected;
  } cases[] = {
      {0x000100, 0x1234},    // ROM
      {0x000101, 0x3456},    // odd ROM address: bytes A and A + 1
      {0x3FFFFF, 0x9A00},    // last ROM byte; the byte past the buffer reads 0
      {0x200000, 0x0000},    // past the dump, inside the buffer
      {0xFF0010, 0xABCD},    // RAM
      {0xFF0011, 0xCDEF},    // odd RAM address
      {0xFFFFFF, 0x7788},    // wraps to $FF0000
      {0x12FF0010, 0xABCD},  // bits 24-31 ignored
      {0x400000, 0xFFFF},    {0x9FFFFE, 0xFFFF}, {0xA06000, 0xFFFF}, {0xA0FFFE, 0xFFFF},
      {0xA10020, 0xFFFF},    {0xA11000, 0xFFFF}, {0xA11102, 0xFFFF}, {0xA11202, 0xFFFF},
      {0xA13000, 0xFFFF},    {0xBFFFFE, 0xFFFF}, {0xC00010, 0xFFFF}, {0xFEFFFE, 0xFFFF},
  };
  for (const Case& c : cases) EXPECT_EQ(gbus_read16(bus, c.address), c.expected) << std::hex << c.address;
}

TEST_F(BusTest, IoRegisterReads) {
  bus->io_ctrl[0] = 0x40;
  bus->io_ctrl[1] = 0x41;
  bus->io_ctrl[2] = 0x42;
  bus->io_data[0] = 0x40;  // TH high, nothing pressed
  bus->io_data[1] = 0x40;
  struct Case {
    uint32_t address;
    uint16_t expected;
  } cases[] = {
      {0xA10000, 0x0080}, {0xA10002, 0x007F}, {0xA10004, 0x007F}, {0xA10006, 0x00FF}, {0xA10008, 0x0040},
      {0xA1000A, 0x0041}, {0xA1000C, 0x0042}, {0xA1000E, 0x0000}, {0xA1001E, 0x0000}, {0xA10003, 0x007F},
  };
  for (const Case& c : cases) EXPECT_EQ(gbus_read16(bus, c.address), c.expected) << std::hex << c.address;
}

TEST_F(BusTest, Z80AreaReadsRamAndYmStatus) {
  bus->z80_ram[0x0000] = 0x11;
  bus->z80_ram[0x0001] = 0x22;
  bus->z80_ram[0x1FFF] = 0x33;
  bus->ym.status = 0x02;
  EXPECT_EQ(gbus_read16(bus, 0xA00000), 0x1122);
  EXPECT_EQ(gbus_read16(bus, 0xA01FFF), 0x3311);  // wraps inside the 8 KiB
  EXPECT_EQ(gbus_read16(bus, 0xA02000), 0x0202);  // $A02000-$A03FFF reads the status too
  EXPECT_EQ(gbus_read16(bus, 0xA04000), 0x0202);
  EXPECT_EQ(gbus_read16(bus, 0xA05FFE), 0x0202);
  g_chip_routing_dual = 1;  // the 68000's own chip state is then the separate one
  EXPECT_EQ(gbus_read16(bus, 0xA04000), 0x0000);
}

// ---------------------------------------------------------------------------
// Writes

TEST_F(BusTest, RamAndRomWrites) {
  gbus_write16(bus, 0xFFFFFF, 0xA1B2);
  EXPECT_EQ(g_ram[0xFFFF], 0xA1);
  EXPECT_EQ(g_ram[0x0000], 0xB2);
  gbus_write8(bus, 0xFF1235, 0x5C);
  EXPECT_EQ(g_ram[0x1235], 0x5C);
  gbus_write16(bus, 0x000100, 0xFFFF);
  gbus_write8(bus, 0x000101, 0xFF);
  EXPECT_EQ(g_rom[0x100], 0);
  EXPECT_EQ(g_rom[0x101], 0);
}

TEST_F(BusTest, Z80RamWritesStoreHighByteOfWordsAndWholeBytes) {
  gbus_write16(bus, 0xA00010, 0xABCD);
  EXPECT_EQ(bus->z80_ram[0x0010], 0xAB);
  EXPECT_EQ(bus->z80_ram[0x0011], 0x00);
  gbus_write8(bus, 0xA00001, 0x5A);
  EXPECT_EQ(bus->z80_ram[0x0001], 0x5A);
  gbus_write16(bus, 0xA02000, 0x1234);  // no RAM, no chip here
  gbus_write8(bus, 0xA06000, 0x12);
  EXPECT_EQ(chipwrite_pending(), 0u);
}

TEST_F(BusTest, Z80BusRequestAndResetLines) {
  bus->z80_reset = 1;
  gbus_write16(bus, 0xA11100, 0x0100);
  EXPECT_EQ(bus->z80_busreq, 1);
  EXPECT_EQ(gbus_read16(bus, 0xA11100), 0x0000);  // granted at once
  gbus_write16(bus, 0xA11100, 0x0000);
  EXPECT_EQ(gbus_read16(bus, 0xA11100), 0x0100);
  gbus_write8(bus, 0xA11100, 0x01);  // a byte write doubles the byte: bit 0 lands in bit 8
  EXPECT_EQ(bus->z80_busreq, 1);

  EXPECT_EQ(gbus_read16(bus, 0xA11200), 0x0100);
  gbus_write16(bus, 0xA11200, 0x0000);  // 1 -> 0: edge
  EXPECT_EQ(bus->z80_reset, 0);
  EXPECT_EQ(bus->z80_reset_edge, 1);
  EXPECT_EQ(gbus_read16(bus, 0xA11200), 0x0000);
  bus->z80_reset_edge = 0;
  gbus_write16(bus, 0xA11200, 0x0000);  // 0 -> 0: no edge
  EXPECT_EQ(bus->z80_reset_edge, 0);
  gbus_write16(bus, 0xA11200, 0x0100);
  EXPECT_EQ(bus->z80_reset, 1);
  EXPECT_EQ(bus->z80_reset_edge, 0);
}

TEST_F(BusTest, IoWrites) {
  gbus_write16(bus, 0xA10008, 0x1240);
  gbus_write8(bus, 0xA1000B, 0x41);
  gbus_write16(bus, 0xA1000C, 0x0042);
  gbus_write8(bus, 0xA10007, 0x33);
  gbus_write16(bus, 0xA10000, 0x0011);  // version: ignored
  EXPECT_EQ(bus->io_ctrl[0], 0x40);
  EXPECT_EQ(bus->io_ctrl[1], 0x41);
  EXPECT_EQ(bus->io_ctrl[2], 0x42);
  EXPECT_EQ(bus->io_data[2], 0x33);
  EXPECT_EQ(bus->io_version, 0x80);
}

// ---------------------------------------------------------------------------
// Sound-chip writes go into the chip-write ring

TEST_F(BusTest, PsgAndYmWritesAreQueuedWithStampAndOrigin) {
  g_audio_cycle_counter = 100;
  g_68k_stamp_rebase = 5;
  gbus_write16(bus, 0xC00010, 0x129F);  // PSG word: low byte
  gbus_write8(bus, 0xC00011, 0xBF);     // PSG byte
  gbus_write8(bus, 0xC00017, 0xDF);     // PSG byte at another address: as a word
  gbus_write16(bus, 0xA04000, 0x0028);  // YM port 0, low byte
  gbus_write8(bus, 0xA04001, 0xF0);     // YM port 1
  gbus_write8(bus, 0xA04003, 0x12);     // YM port 3
  EXPECT_EQ(g_snd_pcz, 0xFFFFu);
  const std::vector<ChipWriteEvent> q = queued();
  struct Expect {
    uint8_t port, value;
  } expect[] = {{4, 0x9F}, {4, 0xBF}, {4, 0xDF}, {0, 0x28}, {1, 0xF0}, {3, 0x12}};
  ASSERT_EQ(q.size(), std::size(expect));
  for (size_t i = 0; i < q.size(); ++i) {
    EXPECT_EQ(q[i].stamp, 705u) << i;
    EXPECT_EQ(q[i].port, expect[i].port) << i;
    EXPECT_EQ(q[i].value, expect[i].value) << i;
    EXPECT_EQ(q[i].origin, CHIPW_ORIGIN_68K) << i;
  }
  EXPECT_EQ(bus->ym.addr_latch[0], 0x28);
}

TEST_F(BusTest, TimerBOverflowsOnItsOwnClockAndIsCleared) {
  YmPortState& ym = bus->ym;
  gbus_write8(bus, 0xA04000, 0x26);
  gbus_write8(bus, 0xA04001, 0xF0);
  EXPECT_EQ(ym.period, 16u * 16128u);
  gbus_write8(bus, 0xA04000, 0x27);
  gbus_write8(bus, 0xA04001, 0x0A);  // load and enable timer B
  EXPECT_EQ(ym.timer_b_running, 1);
  EXPECT_EQ(ym.next_expiry, 16u * 16128u);
  EXPECT_EQ(gbus_read16(bus, 0xA04000) & 0xFF, 0x00);

  g_audio_cycle_counter = (16 * 16128) / 7 + 1;  // past the first expiry
  EXPECT_EQ(gbus_read16(bus, 0xA04000), 0x0202);
  EXPECT_GT(ym.next_expiry, gbus_now_68k());

  gbus_write8(bus, 0xA04001, 0x2A);  // reset flag B, keep running
  EXPECT_EQ(gbus_read16(bus, 0xA04000), 0x0000);

  // Several missed periods are skipped: the next expiry lies after now.
  g_snd_frame = 3;
  EXPECT_EQ(gbus_read16(bus, 0xA04000), 0x0202);
  const uint64_t now = gbus_now_68k();
  EXPECT_GT(ym.next_expiry, now);
  EXPECT_LE(ym.next_expiry - ym.period, now);
  EXPECT_EQ(ym.next_expiry % ym.period, 0u);
}

TEST_F(BusTest, TimerBSideEffectRules) {
  YmPortState s{};
  ym_write_side_effect(&s, 0, 0x27, 0);
  ym_write_side_effect(&s, 1, 0x02, 1000);  // load with no period set: (256 - 0) x 16,128
  EXPECT_EQ(s.period, 256u * 16128u);
  EXPECT_EQ(s.next_expiry, 1000u + 256u * 16128u);
  ym_write_side_effect(&s, 1, 0x02, 5000);  // a write while running does not restart it
  EXPECT_EQ(s.next_expiry, 1000u + 256u * 16128u);
  ym_write_side_effect(&s, 2, 0x26, 6000);  // port 2 latches part II only
  EXPECT_EQ(s.addr_latch[1], 0x26);
  ym_write_side_effect(&s, 3, 0x80, 6000);  // part II data: nothing
  EXPECT_EQ(s.timer_b_value, 0);
  ym_write_side_effect(&s, 0, 0x26, 7000);
  ym_write_side_effect(&s, 1, 0xFF, 7000);  // new period at once, expiry kept
  EXPECT_EQ(s.period, 16128u);
  EXPECT_EQ(s.next_expiry, 1000u + 256u * 16128u);
  // Without bit 3 of $27 the overflow sets no flag.
  ym_advance_timer_b(&s, s.next_expiry);
  EXPECT_EQ(s.status, 0);
  ym_write_side_effect(&s, 0, 0x27, 8000);
  ym_write_side_effect(&s, 1, 0x00, 8000);  // stop
  EXPECT_EQ(s.timer_b_running, 0);
}

// ---------------------------------------------------------------------------
// Pads

struct PadCase {
  bool six;
  uint8_t th_count;
  bool th_high;
  uint16_t buttons;
  uint8_t expected;
};

TEST_F(BusTest, PadReadProtocol) {
  const PadCase cases[] = {
      // three-button
      {false, 0, true, 0, 0x7F},
      {false, 0, true, BTN_UP | BTN_C, 0x5E},
      {false, 0, false, 0, 0x33},
      {false, 0, false, BTN_START | BTN_A | BTN_DOWN, 0x01},
      {false, 5, true, BTN_X, 0x7F},  // a three-button pad ignores the count
      {false, 5, false, 0, 0x33},
      // six-button
      {true, 2, true, BTN_RIGHT, 0x77},
      {true, 2, false, BTN_UP, 0x32},
      {true, 3, true, BTN_Z | BTN_MODE, 0x76},
      {true, 3, true, BTN_X | BTN_Y, 0x79},
      {true, 3, false, BTN_UP | BTN_DOWN, 0x30},
      {true, 3, false, BTN_START, 0x10},
      {true, 4, false, BTN_A, 0x2F},
      {true, 255, true, 0, 0x7F},
  };
  for (const PadCase& c : cases) {
    bus->pad_six_button[1] = c.six ? 1 : 0;
    bus->pad_th_count[1] = c.th_count;
    bus->io_data[1] = c.th_high ? 0x40 : 0x00;
    bus->pad_buttons[1] = c.buttons;
    EXPECT_EQ(pad_read(bus, 1), c.expected)
        << "six=" << c.six << " count=" << int(c.th_count) << " th=" << c.th_high << " buttons=" << c.buttons;
  }
}

TEST_F(BusTest, SixButtonPadAfterThreeFallingEdges) {
  SimInput in{};
  in.buttons[0] = BTN_Z | BTN_X;
  in.six_button[0] = 1;
  gbus_pads_frame(bus, &in);
  for (int i = 0; i < 3; ++i) {
    gbus_write8(bus, 0xA10003, 0x40);
    gbus_write8(bus, 0xA10003, 0x00);
  }
  EXPECT_EQ(bus->pad_th_count[0], 3);
  EXPECT_EQ(gbus_read16(bus, 0xA10002) & 0x0F, 0x00);  // TH low: bits 0-3 read 0
  gbus_write8(bus, 0xA10003, 0x40);
  EXPECT_EQ(gbus_read16(bus, 0xA10002), 0x7A);  // TH high: Mode, X, Y, Z (Z and X pressed)

  // A three-button pad does not count edges at all.
  in.six_button[0] = 0;
  gbus_pads_frame(bus, &in);
  EXPECT_EQ(bus->pad_last_th[0], 0x40);
  gbus_write8(bus, 0xA10003, 0x00);
  EXPECT_EQ(bus->pad_th_count[0], 0);
}

TEST_F(BusTest, ThCountSaturatesAt255) {
  bus->pad_six_button[0] = 1;
  for (int i = 0; i < 300; ++i) {
    gbus_write16(bus, 0xA10002, 0x0040);
    gbus_write16(bus, 0xA10002, 0x0000);
  }
  EXPECT_EQ(bus->pad_th_count[0], 255);
}

TEST_F(BusTest, PadsFrameRefresh) {
  bus->io_data[0] = 0x40;
  bus->io_data[1] = 0x00;
  bus->pad_th_count[0] = 7;
  SimInput in{};
  in.buttons[0] = BTN_A;
  in.buttons[1] = BTN_B;
  in.six_button[1] = 0x80;  // any non-zero flag makes a six-button pad
  gbus_pads_frame(bus, &in);
  EXPECT_EQ(bus->pad_buttons[0], BTN_A);
  EXPECT_EQ(bus->pad_buttons[1], BTN_B);
  EXPECT_EQ(bus->pad_six_button[0], 0);
  EXPECT_EQ(bus->pad_six_button[1], 1);
  EXPECT_EQ(bus->pad_th_count[0], 0);
  EXPECT_EQ(bus->pad_last_th[0], 0x40);
  EXPECT_EQ(bus->pad_last_th[1], 0x00);
}

// ---------------------------------------------------------------------------
// Cartridge-RAM window

TEST_F(BusTest, CartridgeRamWindow) {
  map_sram(0x200000, 0x100);
  bus->sram[0x00] = 0x11;
  bus->sram[0x01] = 0x22;
  bus->sram[0xFF] = 0x99;
  EXPECT_EQ(gbus_read16(bus, 0x200000), 0x1122);
  EXPECT_EQ(gbus_read16(bus, 0x2000FF), 0x9911);  // low byte from the first byte
  gbus_write16(bus, 0x2000FF, 0xA5B6);
  EXPECT_EQ(bus->sram[0xFF], 0xA5);
  EXPECT_EQ(bus->sram[0x00], 0xB6);
  gbus_write8(bus, 0x200010, 0x3C);
  EXPECT_EQ(bus->sram[0x10], 0x3C);
  EXPECT_EQ(gbus_read16(bus, 0x200100), 0x0000);  // past the window: ROM

  gbus_write8(bus, 0xA130F1, 0x00);  // switched out: ROM shows through
  EXPECT_EQ(bus->sram_mapped, 0);
  EXPECT_EQ(gbus_read16(bus, 0x200000), 0x0000);
  gbus_write16(bus, 0x200000, 0x7777);
  EXPECT_EQ(bus->sram[0], 0xB6);
  gbus_write16(bus, 0xA130F0, 0x0001);
  EXPECT_EQ(bus->sram_mapped, 1);
  gbus_write8(bus, 0xA130F0, 0x02);
  EXPECT_EQ(bus->sram_mapped, 0);
}

TEST_F(BusTest, CartridgeRamWindowOverRam) {
  map_sram(0xFF0000, 0x10);
  bus->sram[0] = 0x42;
  EXPECT_EQ(gbus_read16(bus, 0xFF0000) >> 8, 0x42);  // the window lies over reads
  gbus_write16(bus, 0xFF0000, 0x1234);                // writes reach RAM first
  EXPECT_EQ(g_ram[0], 0x12);
  EXPECT_EQ(bus->sram[0], 0x42);
}

TEST_F(BusTest, CartridgeRamHeader) {
  struct Case {
    const char* magic;
    uint32_t start, end;
    int enabled;
    uint32_t size;
  } cases[] = {
      {"RA", 0x200001, 0x203FFF, 1, 0x4000},
      {"RA", 0x200000, 0x2001FF, 1, 0x200},
      {"RA", 0x200000, 0x204000, 0, 0},  // 16,385 bytes: too big
      {"RA", 0x200000, 0x200000, 0, 0},  // end not above start
      {"RB", 0x200000, 0x2001FF, 0, 0},
      {"RA", 0xFFFFFF00, 0xFFFFFFFF, 1, 0x100},
  };
  std::vector<uint8_t> rom(0x200);
  for (const Case& c : cases) {
    rom[0x1B0] = uint8_t(c.magic[0]);
    rom[0x1B1] = uint8_t(c.magic[1]);
    for (int i = 0; i < 4; ++i) {
      rom[0x1B4 + i] = uint8_t(c.start >> (24 - 8 * i));
      rom[0x1B8 + i] = uint8_t(c.end >> (24 - 8 * i));
    }
    bus->sram_enabled = 0;
    bus->sram_size = 0;
    EXPECT_EQ(gbus_setup_sram(bus, rom.data(), rom.size()), c.enabled) << std::hex << c.start << " " << c.end;
    EXPECT_EQ(bus->sram_enabled, c.enabled);
    if (c.enabled) {
      EXPECT_EQ(bus->sram_size, c.size);
    }
    EXPECT_EQ(bus->sram_mapped, 0);
  }
  EXPECT_EQ(gbus_setup_sram(bus, rom.data(), 0x100), 0);  // image too short for a header
}

TEST_F(BusTest, InconsistentWindowStaysInsideTheBuffer) {
  // A record whose window fields disagree (as a damaged load could make them)
  // never reaches outside the cartridge-RAM buffer.
  bus->sram_enabled = 1;
  bus->sram_mapped = 1;
  bus->sram_start = 0x200000;
  bus->sram_end = 0x2FFFFF;
  bus->sram_size = 0;
  const DuravurBus before = *bus;
  // Window byte n is buffer byte n & $3FFF; with no size the byte after
  // any byte wraps to 0.
  gbus_write16(bus, 0x204000, 0xABCD);
  EXPECT_EQ(bus->sram[0], 0xCD);
  gbus_write8(bus, 0x204001, 0x77);
  EXPECT_EQ(bus->sram[1], 0x77);
  gbus_write16(bus, 0x2FFFFF, 0x1234);
  EXPECT_EQ(bus->sram[kSramMaxSize - 1], 0x12);
  EXPECT_EQ(bus->sram[0], 0x34);
  gbus_write8(bus, 0x2FFFFF, 0x56);
  EXPECT_EQ(bus->sram[kSramMaxSize - 1], 0x56);
  EXPECT_EQ(gbus_read16(bus, 0x2FFFFF), 0x5634);
  EXPECT_EQ(gbus_read16(bus, 0x204001), 0x7734);
  // Nothing else of the record changed.
  DuravurBus after = *bus;
  for (size_t i : {size_t(0), size_t(1), kSramMaxSize - 1}) after.sram[i] = before.sram[i];
  EXPECT_EQ(std::memcmp(&after, &before, sizeof before), 0);
}

// ---------------------------------------------------------------------------
// Routing to the second Z80

int s_route_calls;
int route_all(int, uint16_t, uint8_t) {
  ++s_route_calls;
  return 1;
}

TEST_F(BusTest, RoutedAccessesReachTheSecondZ80) {
  s_route_calls = 0;
  g_z80_route_fn = route_all;
  gbus_write16(bus, 0xA00000, 0x5500);
  gbus_write16(bus, 0xA11100, 0x0100);
  EXPECT_EQ(s_route_calls, 0);  // not asked while the second Z80 is off
  EXPECT_EQ(bus->z80_ram[0], 0x55);
  EXPECT_EQ(bus->z80_busreq, 1);

  g_second_z80 = 1;
  bus->z80b_reset = 1;
  gbus_write16(bus, 0xA00000, 0x6600);
  gbus_write8(bus, 0xA00001, 0x77);
  gbus_write16(bus, 0xA11100, 0x0000);
  gbus_write16(bus, 0xA11200, 0x0000);
  EXPECT_EQ(bus->z80b_ram[0], 0x66);
  EXPECT_EQ(bus->z80b_ram[1], 0x77);
  EXPECT_EQ(bus->z80_ram[0], 0x55);
  EXPECT_EQ(bus->z80b_busreq, 0);
  EXPECT_EQ(bus->z80_busreq, 1);
  EXPECT_EQ(bus->z80b_reset_edge, 1);
  EXPECT_EQ(gbus_read16(bus, 0xA00000), 0x6677);
  EXPECT_EQ(gbus_read16(bus, 0xA11100), 0x0100);
  EXPECT_GT(s_route_calls, 0);
  // The peek always shows the main Z80.
  EXPECT_EQ(gbus_peek16(0xA00000), 0x5500);
  EXPECT_EQ(gbus_peek16(0xA11100), 0x0000);
}

// ---------------------------------------------------------------------------
// Peek has no side effects

TEST_F(BusTest, PeekHasNoSideEffects) {
  DuravurVdp* vdp = &g_machine.vdp;
  vdp->vram[0x20] = 0xDE;
  vdp->vram[0x21] = 0xAD;
  vdp->addr = 0x20;
  vdp->code = 0;
  vdp->cmd_pending = 1;
  vdp->vint_pending = 1;
  vdp->vcounter = 0x45;
  EXPECT_EQ(gbus_peek16(0xC00000), 0xDEAD);
  EXPECT_EQ(gbus_peek16(0xC00004), 0x3680);
  EXPECT_EQ(gbus_peek16(0xC00006), 0x3680);
  EXPECT_EQ(gbus_peek16(0xC00008), 0x4580);
  EXPECT_EQ(vdp->addr, 0x20);
  EXPECT_EQ(vdp->cmd_pending, 1);
  EXPECT_EQ(vdp->vint_pending, 1);
  EXPECT_EQ(vdp->hblank_toggle, 0);

  bus->ym.timer_b_running = 1;
  bus->ym.timer_control = 0x0A;
  bus->ym.period = 16128;
  bus->ym.next_expiry = 1;
  g_audio_cycle_counter = 100000;
  EXPECT_EQ(gbus_peek16(0xA04000), 0x0000);
  EXPECT_EQ(bus->ym.next_expiry, 1u);

  g_ram[0x10] = 0x12;
  g_ram[0x11] = 0x34;
  EXPECT_EQ(gbus_peek16(0xFF0010), 0x1234);
  EXPECT_EQ(gbus_peek16(0xA10000), 0x0080);
  EXPECT_EQ(gbus_peek16(0xA11200), 0x0000);
  EXPECT_EQ(gbus_peek16(0x500000), 0xFFFF);
}

TEST_F(BusTest, VdpBusReadIsTheFullMap) {
  g_ram[0x0100] = 0x12;
  g_ram[0x0101] = 0x34;
  EXPECT_EQ(vdp_bus_read(nullptr, 0xFF0100), 0x1234);
  EXPECT_EQ(vdp_bus_read(nullptr, 0xC00004) & 0x3600, 0x3600);
  EXPECT_EQ(g_machine.vdp.hblank_toggle, 1);  // the status read's side effect
}

}  // namespace
