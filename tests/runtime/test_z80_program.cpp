// An assembled Z80 sound program (tests/carts/z80_sound.s) run on the Z80
// memory map in line slices of 228 T-states, as the frame driver runs it:
// RAM results, chip writes with origin and stamp, the bank switch, the
// 68000 window and IM 1 interrupts raised at the vertical-interrupt line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/z80.h"

namespace {

constexpr uint32_t kVintLine = 224;

std::vector<uint8_t> load_program() {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(QD2_Z80_SOUND_PROGRAM, "rb");
  if (!f) return bytes;
  uint8_t buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

class Z80ProgramTest : public ::testing::Test {
 protected:
  DuravurBus* bus = &g_machine.bus;

  void SetUp() override {
    duravur_machine_power_on();
    z80_install_main(&g_machine.z80[0], bus);
    z80_install_sfx(&g_machine.z80[1], bus);
    memset(g_ram, 0, sizeof g_ram);
    g_ram[0x8010] = 0xC3;
    g_snd_frame = 0;
    g_second_z80 = 0;
    g_z80_route_fn = nullptr;
    g_ym68k = YmPortState{};
    chipwrite_clear();
    program = load_program();
    ASSERT_FALSE(program.empty()) << "missing " << QD2_Z80_SOUND_PROGRAM;
    ASSERT_LE(program.size(), kZ80RamSize);
  }
  void TearDown() override {
    chipwrite_clear();
    g_ym68k = YmPortState{};
    s_line_base = s_z80_off = 0;
    g_snd_frame = 0;
  }

  // One line's slice: instructions start while the line has T-states left;
  // the overrun is carried into the next line.
  static void run_slice(Z80Cpu* z) {
    int32_t t = int32_t(z->line_cycle_carry);
    while (t < int32_t(kZ80CyclesPerLine)) {
      s_z80_off = uint32_t(t) * 15u;
      const uint64_t before = z->cycles;
      z80_step(z);
      t += int32_t(z->cycles - before);
    }
    z->line_cycle_carry = uint32_t(t - int32_t(kZ80CyclesPerLine));
  }

  static void run_frame(Z80Cpu* z) {
    for (uint32_t line = 0; line < kLinesPerFrame; line++) {
      s_line_base = line * kMasterPerLine;
      s_z80_off = 0;
      run_slice(z);
      if (line == kVintLine) z80_request_interrupt(z);
      z->cycles = 0;
    }
    g_snd_frame++;
  }

  static std::vector<ChipWriteEvent> queued() {
    std::vector<ChipWriteEvent> v(chipwrite_pending());
    chipwrite_peek(v.data(), v.size());
    return v;
  }

  std::vector<uint8_t> program;
};

struct WantWrite {
  uint32_t stamp;
  uint8_t port;
  uint8_t value;
};
// Instruction start times of the program's chip writes (see the listing).
constexpr WantWrite kWantWrites[] = {
    {39 * 15, CHIPW_PORT_PSG, 0x9F},
    {59 * 15, 0, 0x28},
    {79 * 15, 1, 0xF0},
    {109 * 15, CHIPW_PORT_PSG, 0xBF},
    {kMasterPerLine + (405 - 228) * 15, CHIPW_PORT_PSG, 0xDF},
};

TEST_F(Z80ProgramTest, MainZ80RunsTheDriverFrameByFrame) {
  Z80Cpu* z = &g_machine.z80[0];
  memcpy(bus->z80_ram, program.data(), program.size());
  bus->ym.status = 0x02;  // answered to IN A,(C) with B = $40

  run_frame(z);
  auto q = queued();
  ASSERT_EQ(q.size(), std::size(kWantWrites));
  for (size_t i = 0; i < q.size(); i++) {
    EXPECT_EQ(q[i].stamp, kWantWrites[i].stamp) << i;
    EXPECT_EQ(q[i].port, kWantWrites[i].port) << i;
    EXPECT_EQ(q[i].value, kWantWrites[i].value) << i;
    EXPECT_EQ(q[i].origin, CHIPW_ORIGIN_Z80) << i;
  }
  EXPECT_EQ(bus->ym.addr_latch[0], 0x28);
  EXPECT_EQ(g_ym68k.addr_latch[0], 0x00);
  EXPECT_EQ(bus->z80_bank, 0x1FFu);
  EXPECT_EQ(bus->z80_ram[0x1F02], 1);
  EXPECT_EQ(bus->z80_ram[0x1F03], 0x02);
  EXPECT_EQ(bus->z80_ram[0x1F10], 0xC3);
  EXPECT_EQ(g_ram[0x8011], 0x5A);
  EXPECT_EQ(bus->z80_ram[0x1F00], 1);  // the frame's interrupt

  chipwrite_clear();
  run_frame(z);
  run_frame(z);
  EXPECT_EQ(bus->z80_ram[0x1F00] | bus->z80_ram[0x1F01] << 8, 3);
  EXPECT_EQ(chipwrite_pending(), 0u);  // idles in HALT
  EXPECT_TRUE(z->state & Z80_STATE_HALTED);
  EXPECT_EQ(z->interrupt_mode, 1);
  EXPECT_EQ(z->sp, 0x1FF0);
}

TEST_F(Z80ProgramTest, SecondZ80QueuesWithItsOwnOriginAndChip) {
  Z80Cpu* z = &g_machine.z80[1];
  memcpy(bus->z80b_ram, program.data(), program.size());
  run_frame(z);
  auto q = queued();
  ASSERT_EQ(q.size(), std::size(kWantWrites));
  for (size_t i = 0; i < q.size(); i++) {
    EXPECT_EQ(q[i].stamp, kWantWrites[i].stamp) << i;
    EXPECT_EQ(q[i].origin, CHIPW_ORIGIN_Z80B) << i;
  }
  EXPECT_EQ(g_ym68k.addr_latch[0], 0x28);
  EXPECT_EQ(bus->ym.addr_latch[0], 0x00);
  EXPECT_EQ(bus->z80b_bank, 0x1FFu);
  EXPECT_EQ(bus->z80_bank, 0u);
  EXPECT_EQ(bus->z80b_ram[0x1F00], 1);
  EXPECT_EQ(bus->z80b_ram[0x1F10], 0xC3);
  EXPECT_EQ(bus->z80_ram[0x1F02], 0);
}

// The same program through the machine's own frame driver: released reset
// line, vertical interrupt enabled in the VDP, no game running.
TEST_F(Z80ProgramTest, FrameDriverRunsTheMainZ80) {
  ASSERT_EQ(s_game_running, 0u);
  memcpy(bus->z80_ram, program.data(), program.size());
  bus->z80_reset = 1;
  bus->z80_busreq = 0;
  g_machine.vdp.reg[1] = 0x20;  // vertical interrupt on, display off
  machine_run_frame_ex(nullptr, nullptr, nullptr);
  auto q = queued();
  ASSERT_EQ(q.size(), std::size(kWantWrites));
  for (size_t i = 0; i < q.size(); i++) {
    EXPECT_EQ(q[i].stamp, kWantWrites[i].stamp) << i;
    EXPECT_EQ(q[i].value, kWantWrites[i].value) << i;
    EXPECT_EQ(q[i].origin, CHIPW_ORIGIN_Z80) << i;
  }
  chipwrite_clear();
  machine_run_frame_ex(nullptr, nullptr, nullptr);
  EXPECT_EQ(bus->z80_ram[0x1F00], 2);
  EXPECT_EQ(g_ram[0x8011], 0x5A);
  // Held bus: the Z80 does not run.
  bus->z80_busreq = 1;
  machine_run_frame_ex(nullptr, nullptr, nullptr);
  EXPECT_EQ(bus->z80_ram[0x1F00], 2);
}

}  // namespace
