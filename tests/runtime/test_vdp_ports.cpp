// VDP ports through the bus: command protocol, data port, DMA kinds and their
// stall charge, status word, HV counter and the frame driver's line counters.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/vdp.h"

namespace {

struct CramCall {
  int index;
  uint16_t colour;
};
std::vector<CramCall> s_cram_calls;
void record_cram(void*, int index, uint16_t colour) { s_cram_calls.push_back({index, colour}); }

void reset_globals() {
  g_audio_cycle_counter = 0;
  g_68k_stamp_rebase = 0;
  g_snd_frame = 0;
  g_pending_68k_stall = 0;
  s_main_cpu_stalls = 0;
  g_native_register_budget = {0, 0, 0, 1, 0, 0};
  chipwrite_clear();
}

class VdpPortsTest : public ::testing::Test {
 protected:
  DuravurBus* bus = &g_machine.bus;
  DuravurVdp* vdp = &g_machine.vdp;

  VdpCramWriteFn saved_cram_callback = g_machine_cram_callback;
  void* saved_cram_ctx = g_machine_cram_callback_ctx;

  void SetUp() override {
    reset_globals();
    g_machine_cram_callback = record_cram;
    g_machine_cram_callback_ctx = nullptr;
    duravur_machine_power_on();
    memset(g_ram, 0, sizeof g_ram);
    s_cram_calls.clear();
  }
  void TearDown() override {
    reset_globals();
    g_machine_cram_callback = saved_cram_callback;
    g_machine_cram_callback_ctx = saved_cram_ctx;
    duravur_machine_power_on();
  }

  void ctrl(uint16_t w) { gbus_write16(bus, 0xC00004, w); }
  void data(uint16_t w) { gbus_write16(bus, 0xC00000, w); }
  uint16_t read_data() { return gbus_read16(bus, 0xC00000); }
  uint16_t status() { return gbus_read16(bus, 0xC00004); }
  void reg(int n, uint8_t v) { ctrl(uint16_t(0x8000 | n << 8 | v)); }
  // Two command words for access code `code` at address `addr`.
  void command(uint8_t code, uint16_t addr) {
    ctrl(uint16_t((code & 3) << 14 | (addr & 0x3FFF)));
    ctrl(uint16_t((code & 0x3C) << 2 | addr >> 14));
  }
  void dma_length(uint32_t words) {
    reg(19, uint8_t(words));
    reg(20, uint8_t(words >> 8));
  }
  // 68000-to-VDP DMA source registers for a byte address.
  void dma_source(uint32_t address) {
    reg(21, uint8_t(address >> 1));
    reg(22, uint8_t(address >> 9));
    reg(23, uint8_t((address >> 17) & 0x7F));
  }
};

constexpr uint8_t kVramWrite = 0x01, kCramWrite = 0x03, kVsramWrite = 0x05;
constexpr uint8_t kVramRead = 0x00, kCramRead = 0x08, kVsramRead = 0x04;
constexpr uint8_t kDma = 0x20;

TEST_F(VdpPortsTest, RegisterWrites) {
  ctrl(0x8F02);
  EXPECT_EQ(vdp->reg[15], 2);
  vdp->code = 0x21;
  ctrl(0x8104);
  EXPECT_EQ(vdp->reg[1], 0x04);
  EXPECT_EQ(vdp->code, 0);
  uint8_t before[24];
  memcpy(before, vdp->reg, sizeof before);
  ctrl(0x9F00);  // register 31: no register changes
  ctrl(0x9812);  // register 24
  EXPECT_EQ(memcmp(before, vdp->reg, sizeof before), 0);
  gbus_write8(bus, 0xC00005, 0x80);  // a byte write is the doubled control word $8080
  EXPECT_EQ(vdp->reg[0], 0x80);
  EXPECT_EQ(vdp->cmd_pending, 0);
}

TEST_F(VdpPortsTest, CommandWordsAndVramWrites) {
  ctrl(0x4000);
  EXPECT_EQ(vdp->cmd_pending, 1);
  ctrl(0x0000);
  EXPECT_EQ(vdp->cmd_pending, 0);
  EXPECT_EQ(vdp->code, kVramWrite);
  EXPECT_EQ(vdp->addr, 0);
  data(0x1234);
  EXPECT_EQ(vdp->vram[0], 0x12);
  EXPECT_EQ(vdp->vram[1], 0x34);
  EXPECT_EQ(vdp->addr, 2);

  vdp->addr = 1;  // odd address: the word lands byte-swapped on the even pair
  data(0x1234);
  EXPECT_EQ(vdp->vram[0], 0x34);
  EXPECT_EQ(vdp->vram[1], 0x12);

  command(kVramWrite, 0xFFFE);  // address bits 14-15 come from the second word
  EXPECT_EQ(vdp->addr, 0xFFFE);
  data(0xAABB);
  EXPECT_EQ(vdp->vram[0xFFFE], 0xAA);
  EXPECT_EQ(vdp->vram[0xFFFF], 0xBB);
  EXPECT_EQ(vdp->addr, 0x0000);  // wraps in 16 bits
}

TEST_F(VdpPortsTest, StatusReadBetweenCommandWordsAbandonsTheFirst) {
  ctrl(0x4123);
  status();
  EXPECT_EQ(vdp->cmd_pending, 0);
  ctrl(0x8F04);  // taken as a register write, not as a second word
  EXPECT_EQ(vdp->reg[15], 4);
}

TEST_F(VdpPortsTest, CramAndVsramWritesAndReads) {
  command(kCramWrite, 0x0000);
  data(0x0ABC);
  EXPECT_EQ(vdp->cram[0], 0x0AAC);
  ASSERT_EQ(s_cram_calls.size(), 1u);
  EXPECT_EQ(s_cram_calls[0].index, 0);
  EXPECT_EQ(s_cram_calls[0].colour, 0x0AAC);
  command(kCramWrite, 0x007E);
  data(0xFFFF);
  EXPECT_EQ(vdp->cram[63], 0x0EEE);
  command(kCramWrite, 0x0080);  // index wraps at 64 entries
  data(0x0222);
  EXPECT_EQ(vdp->cram[0], 0x0222);

  command(kVsramWrite, 0x004E);
  data(0xFFFF);
  EXPECT_EQ(vdp->vsram[39], 0x03FF);
  command(kVsramWrite, 0x0050);  // dropped
  data(0x0123);
  command(kVsramRead, 0x0050);
  EXPECT_EQ(read_data(), 0);
  command(kVsramRead, 0x004E);
  EXPECT_EQ(read_data(), 0x03FF);
  command(kCramRead, 0x0002);
  vdp->cram[1] = 0x0444;
  EXPECT_EQ(read_data(), 0x0444);
  EXPECT_EQ(vdp->addr, 0x0004);

  vdp->vram[0x100] = 0x5A;
  vdp->vram[0x101] = 0xA5;
  command(kVramRead, 0x0101);  // odd address reads the even pair
  EXPECT_EQ(read_data(), 0x5AA5);
}

TEST_F(VdpPortsTest, Fill) {
  reg(1, 0x10);
  reg(15, 1);
  dma_length(4);
  reg(23, 0x80);
  command(kVramWrite | kDma, 0x0100);
  EXPECT_EQ(vdp->fill_pending, 1);
  data(0xAB00);
  EXPECT_EQ(vdp->fill_pending, 0);
  // The word at $100, then $AB at ($100 + k) XOR 1 for k = 1..4.
  const uint8_t expect[] = {0xAB, 0x00, 0xAB, 0xAB, 0x00, 0xAB, 0x00};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(vdp->vram[0x100 + i], expect[i]) << i;
  EXPECT_EQ(vdp->addr, 0x105);
  EXPECT_EQ(g_audio_cycle_counter, 0u);  // no stall

  // The fill targets VRAM whatever the code; the address wraps.
  reg(15, 2);
  dma_length(2);
  command(kCramWrite | kDma, 0xFFFE);
  data(0x7700);
  EXPECT_EQ(vdp->vram[0xFFFE], 0x77);
  EXPECT_EQ(vdp->vram[0x0001], 0x77);
  EXPECT_EQ(vdp->vram[0x0003], 0x77);
  EXPECT_EQ(vdp->addr, 0x0004);
  EXPECT_TRUE(s_cram_calls.empty());
}

TEST_F(VdpPortsTest, Copy) {
  for (int i = 0; i < 8; ++i) vdp->vram[0x200 + i] = uint8_t(0x10 + i);
  reg(1, 0x10);
  reg(15, 2);
  dma_length(4);
  reg(21, 0x00);
  reg(22, 0x02);
  reg(23, 0xC0);
  command(kVramWrite | kDma, 0x0400);
  EXPECT_EQ(vdp->vram[0x400], 0x10);
  EXPECT_EQ(vdp->vram[0x402], 0x11);
  EXPECT_EQ(vdp->vram[0x404], 0x12);
  EXPECT_EQ(vdp->vram[0x406], 0x13);
  EXPECT_EQ(vdp->vram[0x401], 0x00);
  EXPECT_EQ(vdp->addr, 0x408);
  EXPECT_EQ(vdp->dma_busy, 0);
  EXPECT_EQ(g_audio_cycle_counter, 0u);
}

TEST_F(VdpPortsTest, DmaFrom68000MemoryToEachTarget) {
  for (int i = 0; i < 8; ++i) g_ram[0x1000 + i] = uint8_t(0xF0 + i);
  reg(1, 0x10);
  reg(15, 2);
  dma_length(4);
  dma_source(0xFF1000);
  command(kVramWrite | kDma, 0x0800);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(vdp->vram[0x800 + i], 0xF0 + i) << i;
  EXPECT_EQ(vdp->addr, 0x808);
  EXPECT_EQ(vdp->dma_busy, 0);
  EXPECT_EQ(vdp->reg[19], 4);  // length and source registers stay as written
  EXPECT_EQ(vdp->reg[21], uint8_t(0xFF1000 >> 1));

  dma_length(2);
  command(kCramWrite | kDma, 0x0002);
  EXPECT_EQ(vdp->cram[1], 0xF0F1 & 0x0EEE);
  EXPECT_EQ(vdp->cram[2], 0xF2F3 & 0x0EEE);
  EXPECT_EQ(s_cram_calls.size(), 2u);

  command(kVsramWrite | kDma, 0x004E);  // the second word falls past $4F
  EXPECT_EQ(vdp->vsram[39], 0xF0F1 & 0x03FF);
}

TEST_F(VdpPortsTest, DmaStallByModeAndBlanking) {
  struct Case {
    bool h40, display, vblank;
    uint32_t words, stall;
  } cases[] = {
      {true, true, false, 100, 2711},  // 100 x 488 / 18
      {true, false, false, 100, 238},  // / 205
      {true, true, true, 100, 238},
      {false, true, false, 100, 3050},  // / 16
      {false, false, false, 100, 293},  // / 166
      {true, false, false, 0, 65536u * 488 / 205},
  };
  for (const Case& c : cases) {
    g_audio_cycle_counter = 1000;
    vdp->vblank = c.vblank;
    reg(1, uint8_t(0x10 | (c.display ? 0x40 : 0)));
    reg(12, c.h40 ? 0x81 : 0x00);
    dma_length(c.words);
    dma_source(0xFF0000);
    command(kVramWrite | kDma, 0x0000);
    EXPECT_EQ(g_audio_cycle_counter, 1000u + c.stall) << c.h40 << c.display << c.vblank << " " << c.words;
    EXPECT_EQ(g_pending_68k_stall, 0);
    EXPECT_EQ(s_main_cpu_stalls, 0u);  // no line budget active
  }
}

TEST_F(VdpPortsTest, StallReachesTheBudgetOnlyOutsideInterrupts) {
  reg(1, 0x50);
  reg(12, 0x81);
  dma_length(100);
  dma_source(0xFF0000);
  g_native_register_budget.active = 1;
  command(kVramWrite | kDma, 0x0000);
  EXPECT_EQ(s_main_cpu_stalls, 2711u);
  g_native_register_budget.in_irq = 1;
  command(kVramWrite | kDma, 0x0000);
  EXPECT_EQ(s_main_cpu_stalls, 2711u);
  EXPECT_EQ(g_audio_cycle_counter, 2u * 2711u);

  // A stall still pending is charged by the next write to any VDP port,
  // the HV counter included.
  g_pending_68k_stall = 7;
  gbus_write16(bus, 0xC00008, 0);
  EXPECT_EQ(g_audio_cycle_counter, 2u * 2711u + 7u);
  EXPECT_EQ(g_pending_68k_stall, 0);
}

TEST_F(VdpPortsTest, DmaSourceWrapsWithinIts128KiBBlock) {
  g_rom[0x01FFFE] = 0x11;
  g_rom[0x01FFFF] = 0x22;
  g_rom[0x000000] = 0x33;
  g_rom[0x000001] = 0x44;
  g_rom[0x020000] = 0x99;  // must not be read
  reg(1, 0x10);
  reg(15, 2);
  dma_length(2);
  dma_source(0x01FFFE);
  command(kVramWrite | kDma, 0x0000);
  EXPECT_EQ(vdp->vram[0], 0x11);
  EXPECT_EQ(vdp->vram[1], 0x22);
  EXPECT_EQ(vdp->vram[2], 0x33);
  EXPECT_EQ(vdp->vram[3], 0x44);
  g_rom[0x01FFFE] = g_rom[0x01FFFF] = g_rom[0] = g_rom[1] = g_rom[0x020000] = 0;
}

// The same reads through a callback other than the bus's own: every word
// takes the one-read-per-word path.
uint16_t word_by_word(void*, uint32_t address) { return gbus_read16(&g_machine.bus, address); }

// Work RAM and ROM runs are copied in bulk; each must leave the VDP exactly
// as word-by-word reads do, at the block wrap, the end of work RAM, across
// the cartridge-RAM window, at odd addresses and steps, into each target.
TEST_F(VdpPortsTest, DmaBulkLaneAgreesWithWordReads) {
  struct Case {
    uint32_t source, words;
    uint8_t code, step;
    uint16_t addr;
    bool window;
  } cases[] = {
      {0xFF1000, 300, kVramWrite, 2, 0x0800, false},
      {0xFF1000, 300, kVramWrite, 2, 0xFF00, false},  // VRAM address wraps at $10000
      {0xFFFFF0, 20, kVramWrite, 2, 0x1000, false},   // past $FFFFFF: $FE0000 reads $FFFF
      {0xFEFFF8, 12, kVramWrite, 2, 0x1000, false},   // into work RAM from below it
      {0x2000F0, 40, kVramWrite, 2, 0x0000, true},    // ROM into the mapped window
      {0x2000F0, 40, kVramWrite, 2, 0x0000, false},   // the same with the window unmapped
      {0x3FFFF0, 12, kVramWrite, 2, 0x2000, false},   // the last ROM words, then the block start
      {0xFF2001, 16, kVramWrite, 3, 0x0101, false},   // odd step, odd VRAM address
      {0xFF3000, 70, kCramWrite, 2, 0x0000, false},
      {0x000100, 45, kVsramWrite, 2, 0x0000, false},
  };
  for (uint32_t i = 0; i < sizeof g_ram; ++i) g_ram[i] = uint8_t(i * 7 + (i >> 8));
  for (uint32_t i = 0; i < 0x400; ++i) {
    g_rom[i] = uint8_t(i * 3);
    g_rom[0x200000 + i] = uint8_t(i * 5 + 1);
    g_rom[0x3FFC00 + i] = uint8_t(i * 11 + 2);
    g_rom[0x3E0000 + i] = uint8_t(i * 13 + 3);
  }
  bus->sram_start = 0x200100;
  bus->sram_end = 0x2001FF;
  bus->sram_size = 0x4000;
  for (uint32_t i = 0; i < 64; ++i) bus->sram[i] = uint8_t(0xA0 + i);
  for (const Case& c : cases) {
    std::vector<uint8_t> seen[2];
    for (int lane = 0; lane < 2; ++lane) {
      memset(vdp->vram, 0, sizeof vdp->vram);
      memset(vdp->cram, 0, sizeof vdp->cram);
      memset(vdp->vsram, 0, sizeof vdp->vsram);
      vdp->dma_read = lane == 0 ? vdp_bus_read : word_by_word;
      bus->sram_enabled = bus->sram_mapped = c.window ? 1 : 0;
      reg(1, 0x10);
      reg(15, c.step);
      dma_length(c.words);
      dma_source(c.source);
      command(uint8_t(c.code | kDma), c.addr);
      seen[lane].assign(vdp->vram, vdp->vram + sizeof vdp->vram);
      const auto* cram = reinterpret_cast<const uint8_t*>(vdp->cram);
      const auto* vsram = reinterpret_cast<const uint8_t*>(vdp->vsram);
      seen[lane].insert(seen[lane].end(), cram, cram + sizeof vdp->cram);
      seen[lane].insert(seen[lane].end(), vsram, vsram + sizeof vdp->vsram);
      seen[lane].push_back(uint8_t(vdp->addr));
      seen[lane].push_back(uint8_t(vdp->addr >> 8));
    }
    EXPECT_TRUE(seen[0] == seen[1]) << std::hex << c.source << " " << c.words;
  }
  memset(g_rom, 0, 0x400);
  memset(g_rom + 0x200000, 0, 0x400);
  memset(g_rom + 0x3FFC00, 0, 0x400);
  memset(g_rom + 0x3E0000, 0, 0x400);
  bus->sram_enabled = bus->sram_mapped = 0;
}

TEST_F(VdpPortsTest, DmaNotStartedOrWithoutSource) {
  g_ram[0] = 0x12;
  dma_length(1);
  dma_source(0xFF0000);
  command(kVramWrite | kDma, 0x0000);  // DMA disabled in register 1: a plain command
  EXPECT_EQ(vdp->vram[0], 0x00);
  EXPECT_EQ(g_audio_cycle_counter, 0u);
  EXPECT_EQ(vdp->fill_pending, 0);

  reg(1, 0x10);
  vdp->dma_read = nullptr;
  command(kVramWrite | kDma, 0x0000);
  EXPECT_EQ(vdp->vram[0], 0x00);
  EXPECT_EQ(vdp->dma_busy, 0);
  EXPECT_EQ(g_audio_cycle_counter, 0u);
}

TEST_F(VdpPortsTest, DmaReadingTheStatusPortSeesBusy) {
  reg(1, 0x10);
  reg(15, 2);
  dma_length(1);
  dma_source(0xC00004);
  command(kVramWrite | kDma, 0x0000);
  const uint16_t seen = uint16_t(vdp->vram[0] << 8 | vdp->vram[1]);
  EXPECT_EQ(seen & 0x0002, 0x0002);
  EXPECT_EQ(status() & 0x0002, 0);
}

TEST_F(VdpPortsTest, StatusWordAndHvCounter) {
  vdp->vint_pending = 1;
  vdp->sprite_overflow = 1;
  vdp->collision = 1;
  vdp->vblank = 1;
  vdp->vcounter = 0x1E5;
  const uint16_t s1 = status();
  EXPECT_EQ(s1, 0x3600 | 0x80 | 0x40 | 0x20 | 0x08);
  EXPECT_EQ(vdp->vint_pending, 0);
  EXPECT_EQ(vdp->sprite_overflow, 1);  // not cleared by the read
  const uint16_t hv = gbus_read16(bus, 0xC00008);
  EXPECT_EQ(hv, 0xE500);  // H-blank bit now set: no $80
  EXPECT_EQ(gbus_read16(bus, 0xC0000E), 0xE500);
  const uint16_t s2 = gbus_read16(bus, 0xC00006);
  EXPECT_NE(s1 & 0x04, s2 & 0x04);
  EXPECT_EQ(gbus_read16(bus, 0xC00008), 0xE580);
}

TEST_F(VdpPortsTest, LineCounters) {
  reg(0, 0x10);  // horizontal interrupt enabled
  reg(1, 0x20);  // vertical interrupt enabled, V28
  reg(10, 2);
  vdp->vblank = 1;
  std::vector<uint32_t> hint_lines;
  uint32_t vint_line = 0, vint_count = 0;
  for (uint32_t line = 0; line < kLinesPerFrame; ++line) {
    const uint32_t due = gvdp_begin_line(vdp, line);
    if (line == 0) { EXPECT_EQ(vdp->vblank, 0); }
    if (due & GVDP_LINE_HINT) hint_lines.push_back(line);
    if (due & GVDP_LINE_VINT) {
      vint_line = line;
      ++vint_count;
    }
    EXPECT_EQ(vdp->vcounter, line);
  }
  ASSERT_GE(hint_lines.size(), 3u);
  EXPECT_EQ(hint_lines[0], 0u);  // counter starts at 0 after power-on
  EXPECT_EQ(hint_lines[1], 3u);
  EXPECT_EQ(hint_lines[2], 6u);
  EXPECT_LT(hint_lines.back(), 224u);
  EXPECT_EQ(vint_count, 1u);
  EXPECT_EQ(vint_line, 224u);
  EXPECT_EQ(vdp->vblank, 1);
  EXPECT_EQ(vdp->vint_pending, 1);
  EXPECT_EQ(vdp->hint_counter, 2);

  reg(1, 0x08);  // V30, vertical interrupt disabled: flags still set at 240
  vdp->vint_pending = 0;
  EXPECT_EQ(gvdp_begin_line(vdp, 240), 0u);
  EXPECT_EQ(vdp->vint_pending, 1);
  EXPECT_EQ(gvdp_active_height(vdp), 240u);
}

}  // namespace
