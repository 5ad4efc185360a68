// Memory maps of the two sound Z80s: RAM mirror, YM2612 and PSG writes into
// the chip-write ring, the bank register, the 68000 window and the ports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/z80.h"

namespace {

struct RouteCall {
  int kind;
  uint16_t address;
  uint8_t value;
};
std::vector<RouteCall> s_route_calls;
int s_route_answer = 0;

int route_fn(int kind, uint16_t address, uint8_t value) {
  s_route_calls.push_back({kind, address, value});
  return s_route_answer;
}

class Z80MapTest : public ::testing::Test {
 protected:
  DuravurBus* bus = &g_machine.bus;
  Z80Cpu* main_z = &g_machine.z80[0];
  Z80Cpu* sfx_z = &g_machine.z80[1];

  void SetUp() override {
    duravur_machine_power_on();
    z80_install_main(main_z, bus);
    z80_install_sfx(sfx_z, bus);
    memset(g_ram, 0, sizeof g_ram);
    reset_globals();
  }
  void TearDown() override { reset_globals(); }

  static void reset_globals() {
    g_snd_frame = 0;
    g_snd_pcz = 0;
    s_line_base = 0;
    s_z80_off = 0;
    g_second_z80 = 0;
    g_z80_route_fn = nullptr;
    g_chip_routing_dual = 0;
    g_ym68k = YmPortState{};
    s_route_calls.clear();
    s_route_answer = 0;
    chipwrite_clear();
  }

  static std::vector<ChipWriteEvent> queued() {
    std::vector<ChipWriteEvent> v(chipwrite_pending());
    chipwrite_peek(v.data(), v.size());
    return v;
  }

  // Loads a bank number by nine writes of its bits, least significant first.
  void set_bank(Z80Cpu* z, uint32_t bank) {
    for (int i = 0; i < 9; i++) z->write_byte(bus, 0x6000, uint8_t((bank >> i) & 1));
  }
};

TEST_F(Z80MapTest, RamMirrorAndUnmappedArea) {
  bus->z80_ram[0x0005] = 0x42;
  bus->z80b_ram[0x0005] = 0x24;
  EXPECT_EQ(z80_read(bus, 0x2005), 0x42);
  EXPECT_EQ(z80_sfx_read(bus, 0x2005), 0x24);
  z80_write(bus, 0x3FFF, 0x99);
  EXPECT_EQ(bus->z80_ram[0x1FFF], 0x99);
  z80_sfx_write(bus, 0x1FFF, 0x77);
  EXPECT_EQ(bus->z80b_ram[0x1FFF], 0x77);
  EXPECT_EQ(bus->z80_ram[0x1FFF], 0x99);

  for (uint16_t a : {0x6000, 0x60FF, 0x6100, 0x7F11, 0x7FFF}) EXPECT_EQ(z80_read(bus, a), 0xFF) << std::hex << a;
  z80_write(bus, 0x7F10, 0x12);  // dropped
  z80_write(bus, 0x6100, 0x01);  // dropped, bank unchanged
  EXPECT_EQ(chipwrite_pending(), 0u);
  EXPECT_EQ(bus->z80_bank, 0u);
}

TEST_F(Z80MapTest, BankRegisterShiftsInBitZero) {
  set_bank(main_z, 0x1FF);
  EXPECT_EQ(bus->z80_bank, 0x1FFu);
  EXPECT_EQ(bus->z80b_bank, 0u);
  z80_write(bus, 0x60FF, 0xFE);  // only bit 0 counts, any address in $6000-$60FF
  EXPECT_EQ(bus->z80_bank, 0x0FFu);
  set_bank(sfx_z, 0x0A5);
  EXPECT_EQ(bus->z80b_bank, 0x0A5u);
  EXPECT_EQ(bus->z80_bank, 0x0FFu);
}

TEST_F(Z80MapTest, WindowReadsThe68000Map) {
  g_ram[0x8000] = 0xAB;
  g_ram[0x8001] = 0xCD;
  set_bank(main_z, 0x1FF);  // $FF8000: work RAM $8000
  EXPECT_EQ(z80_read(bus, 0x8000), 0xAB);
  EXPECT_EQ(z80_read(bus, 0x8001), 0xCD);

  g_rom[0x18000 + 0x7FFF] = 0x5E;  // bank 3, last byte of the window
  set_bank(main_z, 3);
  EXPECT_EQ(z80_read(bus, 0xFFFF), 0x5E);

  bus->sram_enabled = bus->sram_mapped = 1;
  bus->sram_start = 0x200001;
  bus->sram_end = 0x203FFF;
  bus->sram_size = 0x3FFF;
  bus->sram[0x10] = 0x6C;
  set_bank(main_z, 0x200001 >> 15);
  EXPECT_EQ(z80_read(bus, 0x8011), 0x6C);
}

TEST_F(Z80MapTest, WindowOnZ80RamReadsItDirectlyWithRouting) {
  bus->z80_ram[0x0011] = 0x11;
  bus->z80b_ram[0x0011] = 0x22;
  set_bank(main_z, 0x140);  // $A00000
  EXPECT_EQ(z80_read(bus, 0x8011), 0x11);
  EXPECT_TRUE(s_route_calls.empty());  // route asked only while the second Z80 is on

  g_second_z80 = 1;
  g_z80_route_fn = route_fn;
  s_route_answer = 1;
  EXPECT_EQ(z80_read(bus, 0x8011), 0x22);
  // One byte read asks about that byte (a word read of the 68000 map would ask about $0010).
  ASSERT_EQ(s_route_calls.size(), 1u);
  EXPECT_EQ(s_route_calls[0].kind, GBUS_ROUTE_RAM);
  EXPECT_EQ(s_route_calls[0].address, 0x0011);
  EXPECT_EQ(s_route_calls[0].value, 0);
  s_route_answer = 0;
  EXPECT_EQ(z80_read(bus, 0x8011), 0x11);
}

TEST_F(Z80MapTest, WindowWritesGoThroughThe68000Map) {
  set_bank(main_z, 0x1FF);
  z80_write(bus, 0x8123, 0x5A);
  EXPECT_EQ(g_ram[0x8123], 0x5A);
  // $C00011 through the window is a 68000 PSG write.
  set_bank(main_z, 0xC00000 >> 15);
  z80_write(bus, 0x8011, 0x9F);
  auto q = queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].port, CHIPW_PORT_PSG);
  EXPECT_EQ(q[0].value, 0x9F);
  EXPECT_EQ(q[0].origin, CHIPW_ORIGIN_68K);
}

TEST_F(Z80MapTest, ChipWritesAreQueuedWithOriginAndStamp) {
  s_line_base = 5 * kMasterPerLine;
  s_z80_off = 40 * 15;
  main_z->pc = 0x0123;
  sfx_z->pc = 0x0456;
  z80_write(bus, 0x4000, 0x28);
  z80_write(bus, 0x5FFD, 0xF0);  // port Z & 3 = 1
  EXPECT_EQ(g_snd_pcz, 0x0123u);
  z80_write(bus, 0x7F11, 0x90);
  z80_sfx_write(bus, 0x4002, 0x30);
  EXPECT_EQ(g_snd_pcz, 0x0456u);
  z80_sfx_write(bus, 0x7F11, 0x91);

  struct Want {
    uint8_t port, value, origin;
  } want[] = {
      {0, 0x28, CHIPW_ORIGIN_Z80}, {1, 0xF0, CHIPW_ORIGIN_Z80}, {CHIPW_PORT_PSG, 0x90, CHIPW_ORIGIN_Z80},
      {2, 0x30, CHIPW_ORIGIN_Z80B}, {CHIPW_PORT_PSG, 0x91, CHIPW_ORIGIN_Z80B},
  };
  auto q = queued();
  ASSERT_EQ(q.size(), std::size(want));
  for (size_t i = 0; i < q.size(); i++) {
    EXPECT_EQ(q[i].stamp, 5 * kMasterPerLine + 600) << i;
    EXPECT_EQ(q[i].port, want[i].port) << i;
    EXPECT_EQ(q[i].value, want[i].value) << i;
    EXPECT_EQ(q[i].origin, want[i].origin) << i;
  }
  // Port-side state: the main Z80 updates `ym`, the second one only g_ym68k.
  EXPECT_EQ(bus->ym.addr_latch[0], 0x28);
  EXPECT_EQ(bus->ym.addr_latch[1], 0x00);
  EXPECT_EQ(g_ym68k.addr_latch[1], 0x30);
  EXPECT_EQ(g_ym68k.addr_latch[0], 0x00);
}

TEST_F(Z80MapTest, YmStatusAdvancesTimerBToZ80Time) {
  // Timer B with value $FF overflows after 16,128 master clocks.
  z80_write(bus, 0x4000, 0x26);
  z80_write(bus, 0x4001, 0xFF);
  z80_write(bus, 0x4000, 0x27);
  z80_write(bus, 0x4001, 0x0A);  // load and enable flag of timer B
  EXPECT_EQ(z80_read(bus, 0x4000) & 0x02, 0);
  s_line_base = 4 * kMasterPerLine;
  s_z80_off = 200 * 15;  // 16,680 clocks later
  EXPECT_EQ(z80_read(bus, 0x4000) & 0x02, 0x02);
  EXPECT_EQ(z80_read(bus, 0x5FFF) & 0x02, 0x02);
  EXPECT_EQ(z80_sfx_read(bus, 0x4000), 0x00);  // the second chip is separate
}

TEST_F(Z80MapTest, PortsUseBAsHighAddressByte) {
  // OUT (C),A with B = $7F, C = $11 writes the PSG.
  main_z->b = 0x7F;
  main_z->port_out(main_z, 0x11, 0x9C);
  auto q = queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].port, CHIPW_PORT_PSG);
  EXPECT_EQ(q[0].origin, CHIPW_ORIGIN_Z80);
  // IN A,($00) with B = $40 reads the YM2612 status.
  bus->ym.status = 0x02;
  main_z->b = 0x40;
  EXPECT_EQ(main_z->port_in(main_z, 0x00), 0x02);
  // B = $00: Z80 RAM.
  bus->z80b_ram[0x0033] = 0x66;
  sfx_z->b = 0x00;
  EXPECT_EQ(sfx_z->port_in(sfx_z, 0x33), 0x66);
  sfx_z->b = 0x60;
  sfx_z->port_out(sfx_z, 0x00, 0x01);
  EXPECT_EQ(bus->z80b_bank, 0x100u);
}

TEST_F(Z80MapTest, InstructionsReachTheMapThroughTheRecord) {
  // LD BC,$7F11; LD A,$9F; OUT (C),A; IN A,($00) with B = $7F: $FF.
  const uint8_t code[] = {0x01, 0x11, 0x7F, 0x3E, 0x9F, 0xED, 0x79, 0xDB, 0x00};
  memcpy(bus->z80_ram, code, sizeof code);
  for (int i = 0; i < 4; i++) z80_step(main_z);
  EXPECT_EQ(main_z->a, 0xFF);
  auto q = queued();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].value, 0x9F);
  EXPECT_EQ(g_snd_pcz, 7u);
}

}  // namespace
