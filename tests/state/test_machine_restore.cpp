// The machine step shared by snapshot and slot-file loads: the record and
// g_snd_frame read as one part, host pointers re-installed from live values,
// the colour cache rebuilt, and a short part changing nothing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/frame.h"
#include "runtime/machine.h"
#include "runtime/vdp_render.h"
#include "state/machine_restore.h"
#include "state/snapshot.h"

namespace {

// The tests use its address as the callback context, a live pointer they can recognise after a
// load.
int s_cram_calls;
void count_cram(void*, int, uint16_t) { ++s_cram_calls; }

// A stored machine part: the live machine with some changes, then g_snd_frame.
std::vector<uint8_t> stored_part(uint16_t cram5, uint64_t snd_frame) {
  std::vector<uint8_t> part(kRestoreMachineSize);
  // The new colour sits in the live machine only while the record is stored, then the old one goes
  // back. A later load therefore has a real difference to install, and a refused load has an
  // unchanged machine to be compared with.
  const uint16_t old = g_machine.vdp.cram[5];
  g_machine.vdp.cram[5] = cram5;
  duravur_machine_record_store(part.data());
  g_machine.vdp.cram[5] = old;
  // The frame number follows directly after the record, so a part cut at sizeof(DuravurMachine)
  // holds a whole machine but no frame.
  rb_put64(part.data() + sizeof(DuravurMachine), snd_frame);
  return part;
}

class MachineRestore : public ::testing::Test {
 protected:
  void SetUp() override {
    duravur_machine_power_on();
    g_machine.vdp.on_cram_write = count_cram;
    g_machine.vdp.on_cram_write_ctx = &s_cram_calls;
    gvdp_rebuild_cram_argb(&g_machine.vdp);
    // A start value that differs from the stored ones, so both an install and a refusal show.
    g_snd_frame = 3;
  }
  void TearDown() override { duravur_machine_power_on(); }
};

TEST_F(MachineRestore, LoadStateInstallsTheRecordLivePointersAndColours) {
  // 0x0EEE sets all three bits of blue, green and red, which gives 7 * 64 + 7 * 8 + 7 = 511.
  std::vector<uint8_t> part = stored_part(0x0EEE, 0x1122334455667788ull);
  FILE* f = fmemopen(part.data(), part.size(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(machine_load_state(f), 1);
  std::fclose(f);
  EXPECT_EQ(g_machine.vdp.cram[5], 0x0EEE);
  EXPECT_EQ(g_snd_frame, 0x1122334455667788ull);
  // Host pointers come from live values, never from the stored zeros.
  EXPECT_EQ(g_machine.bus.vdp, &g_machine.vdp);
  EXPECT_EQ(g_machine.vdp.on_cram_write, &count_cram);
  EXPECT_EQ(g_machine.vdp.on_cram_write_ctx, &s_cram_calls);
  EXPECT_NE(g_machine.vdp.dma_read, nullptr);
  EXPECT_EQ(g_machine.z80[0].userdata, &g_machine.bus);
  EXPECT_NE(g_machine.z80[1].read_byte, nullptr);
  // DAC index 511: normal, shadow and highlight.
  const uint32_t* argb = gvdp_cram_argb();
  EXPECT_EQ(argb[5], duravur_dac_colors[511]);
  // The cache keeps 64 entries per brightness and the colour table 512, so colour 5 is also at 69
  // and 133, taken from table entries 1023 and 1535.
  EXPECT_EQ(argb[5 + 64], duravur_dac_colors[512 + 511]);
  EXPECT_EQ(argb[5 + 128], duravur_dac_colors[1024 + 511]);
}

TEST_F(MachineRestore, ShortPartsChangeNothing) {
  const std::vector<uint8_t> part = stored_part(0x0EEE, 77);
  std::vector<uint8_t> before(sizeof(DuravurMachine));
  std::memcpy(before.data(), &g_machine, before.size());
  // The last two sizes hold the complete record but not the complete frame number. They fail if
  // the machine is installed before the whole part has been read.
  for (size_t size : {size_t(0), size_t(100), sizeof(DuravurMachine), part.size() - 1}) {
    std::vector<uint8_t> cut(part.begin(), part.begin() + long(size));
    cut.push_back(0);  // fmemopen needs a buffer
    FILE* f = fmemopen(cut.data(), size, "rb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(machine_load_state(f), 0) << size;
    std::fclose(f);
    EXPECT_EQ(std::memcmp(before.data(), &g_machine, before.size()), 0) << size;
    EXPECT_EQ(g_snd_frame, 3u) << size;
  }
  // The same bytes at full length are accepted, so the refusals above came from the length alone.
  EXPECT_EQ(duravur_restore_machine(part.data()), 1);
  EXPECT_EQ(g_machine.vdp.cram[5], 0x0EEE);
  EXPECT_EQ(g_snd_frame, 77u);
}

// Loaded values that drive the frame driver's loops are bounded.
TEST_F(MachineRestore, LineCarriesOutsideOneLineAreRefused) {
  struct Case {
    int z80;
    uint32_t carry;
    bool valid;
  };
  // The carry must be below one line's cycles. 0x80000000 and 0xFFFFFFFF would be negative as
  // signed 32-bit values, so a signed upper-bound check alone would let them through.
  const Case cases[] = {
      {0, 0, true},           {0, kZ80CyclesPerLine - 1, true}, {0, kZ80CyclesPerLine, false},
      {0, 0x80000000u, false}, {0, 0x7FFFFFFFu, false},          {0, 0xFFFFFFFFu, false},
      {1, 23, true},          {1, 0x80000000u, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> part = stored_part(0, 0);
    // Overwrites one CPU's carry inside the stored bytes; the live machine is not touched.
    rb_put32(part.data() + offsetof(DuravurMachine, z80) + size_t(c.z80) * sizeof(Z80Cpu) +
                 offsetof(Z80Cpu, line_cycle_carry),
             c.carry);
    EXPECT_EQ(duravur_machine_record_valid(part.data(), sizeof(DuravurMachine)), c.valid ? 1 : 0)
        << c.z80 << " " << c.carry;
  }
  // Unlike the carry, the stall limit is inclusive: the maximum itself passes and one more is
  // refused.
  const struct {
    uint32_t stored;
    int valid;
  } stalls[] = {{0, 1}, {uint32_t(kRestoreMaxPendingStall), 1}, {uint32_t(kRestoreMaxPendingStall) + 1, 0},
                {0x80000000u, 0}, {0xFFFFFFFFu, 0}};
  for (const auto& s : stalls) EXPECT_EQ(duravur_restore_stall_valid(s.stored), s.valid) << s.stored;
}

}  // namespace
