// The machine record's power-on state and the re-installation of its host
// pointers after a byte-for-byte load.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/machine.h"
#include "runtime/sched_layout.h"

namespace {

// Does nothing when called. The test needs only its address, to recognise which callback was
// installed.
void cram_sink(void*, int, uint16_t) {}

TEST(Records, PowerOnState) {
  // Filled with a non-zero pattern so that a field power-on forgets to set shows up, instead of
  // passing because it was already zero.
  memset(&g_machine, 0xA5, sizeof g_machine);
  // These two live outside g_machine, so the fill does not reach them and they are dirtied by
  // hand.
  g_pending_68k_stall = 99;
  g_ym68k.status = 2;
  duravur_machine_power_on();
  const DuravurMachine& m = g_machine;
  EXPECT_EQ(m.vdp.reg[15], 2);
  for (int r = 0; r < 24; ++r) {
    if (r != 15) {
      EXPECT_EQ(m.vdp.reg[r], 0) << r;
    }
  }
  EXPECT_EQ(m.vdp.cmd_pending, 0);
  EXPECT_EQ(m.vdp.fill_pending, 0);
  EXPECT_EQ(m.vdp.vint_pending, 0);
  EXPECT_EQ(m.vdp.dma_read, &vdp_bus_read);
  // The record points into itself, so a copy of it still refers to the live global. The Z80
  // userdata checked below works the same way.
  EXPECT_EQ(m.bus.vdp, &g_machine.vdp);
  EXPECT_EQ(m.bus.io_version, 0x80);
  EXPECT_EQ(m.bus.sram_enabled, 0);
  EXPECT_EQ(m.bus.sram_mapped, 0);
  EXPECT_EQ(m.bus.z80_reset, 0);
  EXPECT_EQ(m.bus.z80_busreq, 0);
  EXPECT_EQ(m.master_clock, 0u);
  EXPECT_EQ(g_pending_68k_stall, 0);
  EXPECT_EQ(g_ym68k.status, 0);
  for (const Z80Cpu& z : m.z80) {
    EXPECT_EQ(z.pc, 0);
    EXPECT_EQ(z.sp, 0xFFFF);
    EXPECT_EQ(z.flags, 0xFF);
    EXPECT_EQ(z.int_data, 0xFF);
    EXPECT_EQ(z.state, 0);
    EXPECT_EQ(z.userdata, &g_machine.bus);
  }
  // The two Z80s get different handler sets, so mixing them up would fail here.
  EXPECT_EQ(m.z80[0].read_byte, &z80_read);
  EXPECT_EQ(m.z80[0].port_out, &z80_port_out);
  EXPECT_EQ(m.z80[1].write_byte, &z80_sfx_write);
  EXPECT_EQ(m.z80[1].port_in, &z80_sfx_port_in);
}

TEST(Records, LoadedRecordGetsItsHostPointersBack) {
  const VdpCramWriteFn saved_callback = g_machine_cram_callback;
  // Must precede power-on, which copies this callback into the record. The later comparison needs
  // the same pointer in both.
  g_machine_cram_callback = cram_sink;
  duravur_machine_power_on();
  g_machine.vdp.vram[10] = 0x5A;
  g_machine.master_clock = 123456;
  std::vector<uint8_t> saved(sizeof g_machine);
  memcpy(saved.data(), &g_machine, sizeof g_machine);
  // A stored record carries zeros in place of host pointers.
  DuravurMachine* stored = reinterpret_cast<DuravurMachine*>(saved.data());
  stored->bus.vdp = nullptr;
  stored->vdp.dma_read = nullptr;
  stored->vdp.on_cram_write = nullptr;
  for (Z80Cpu& z : stored->z80) {
    z.read_byte = nullptr;
    z.write_byte = nullptr;
    z.port_in = nullptr;
    z.port_out = nullptr;
    z.userdata = nullptr;
  }
  // The reference copy, taken before the load while its pointers are still valid.
  const DuravurMachine live = g_machine;
  memcpy(&g_machine, saved.data(), sizeof g_machine);
  duravur_machine_install_callbacks(&g_machine);
  EXPECT_EQ(memcmp(&live, &g_machine, sizeof g_machine), 0);
  EXPECT_EQ(g_machine.vdp.on_cram_write, &cram_sink);
  EXPECT_EQ(g_machine.master_clock, 123456u);
  // The second power-on takes cram_sink out of the record again.
  g_machine_cram_callback = saved_callback;
  duravur_machine_power_on();
}

// Pins byte offsets of the stored layout. On a little-endian host -4 is stored as FC FF FF FF,
// filling bytes 168 to 171.
TEST(Records, SchedSectionIsPlainBytes) {
  SchedSection s{};
  s.rte_pending_is_dummy = 1;
  s.split_sp_popped = -4;
  uint8_t raw[kSchedSectionSize];
  memcpy(raw, &s, sizeof raw);
  EXPECT_EQ(raw[52], 1);
  EXPECT_EQ(raw[168], 0xFC);
  EXPECT_EQ(raw[171], 0xFF);
}

}  // namespace
