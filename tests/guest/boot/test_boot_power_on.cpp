// Power-on through frames: a sealed fixture image booted as the game layer
// boots the game reaches the main-loop head with the cold state; a wrong
// header sum never does. The installers, with real vertical interrupts.
#include <gtest/gtest.h>

#include <cstring>

#include "boot_test_util.h"
#include "guestbench/gb_trace.h"
#include "runtime/glue_helpers.h"
#include "runtime/machine.h"


using namespace boot_test;

namespace {

constexpr uint32_t kMarker = 0xFFFC00;  // bottom of the stack area the cold clear keeps

struct AtMainLoop {
  bool reached = false;
  int frame = 0;
  GbState state;
};

// Boots a sealed (or wrongly sealed) fixture image for up to `frames` frames
// and stops at the first main-loop head.
AtMainLoop boot_to_main_loop(bool right_sum, int frames, const std::function<void()>& before_frames = nullptr) {
  std::vector<uint8_t> img = gb_fixture_image();
  gb_seal(img, right_sum);
  gb_reset();
  gb_use_boot_table();
  gb_flow_reset();
  // The sound CPU start runs before the cold clear: it leaves marks on both sides of $FFFC00.
  g_gb_flow.on_call = [](uint32_t a) {
    if (a != 0x024C76) return;
    m68k_write32(kMarker, 0xC0FFEE01);
    m68k_write32(kMarker - 4, 0xC0FFEE02);
  };
  AtMainLoop out;
  int frame = 0;
  g_gb_hook = [&](uint32_t pc) {
    if (pc != 0x001E18) return 0;
    if (!out.reached) out.reached = true, out.frame = frame, out.state = gb_capture();
    return 1;  // the run ends here
  };
  EXPECT_TRUE(gb_boot(img));
  if (before_frames) before_frames();
  for (; frame < frames && !out.reached; ++frame) gb_frames(1);
  g_gb_hook = nullptr;
  return out;
}

uint8_t st8(const GbState& s, uint32_t a) { return s.ram[a & 0xFFFF]; }
uint16_t st16(const GbState& s, uint32_t a) { return uint16_t(st8(s, a) << 8 | st8(s, a + 1)); }
uint32_t st32(const GbState& s, uint32_t a) { return uint32_t(st16(s, a)) << 16 | st16(s, a + 2); }

TEST(BootPowerOn, SealedImageReachesTheMainLoopWithTheColdState) {
  const AtMainLoop r = boot_to_main_loop(true, 400);
  ASSERT_TRUE(r.reached);
  const GbState& s = r.state;
  for (int p = 0; p < 2; ++p) {
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(st16(s, pfield(p, gram::pr_setup_words + 2 * w)), (w == 0 || w == 3) ? 1 : 0) << p << w;
    EXPECT_EQ(st8(s, pfield(p, gram::pr_option_byte9)), p);
  }
  EXPECT_EQ(st8(s, gram::first_pass_flag), 0xFF);
  EXPECT_EQ(st16(s, gram::rng16_state), 0x3A7D);
  EXPECT_EQ(st16(s, gram::race_rng16_state), 0x4261);
  EXPECT_EQ(st32(s, gram::rng_state), 0x3A7D5678u);
  EXPECT_EQ(std::memcmp(&s.ram[gram::player1_name & 0xFFFF], "PLAYER ONE  ", 12), 0);
  EXPECT_EQ(std::memcmp(&s.ram[gram::player2_name & 0xFFFF], "PLAYER TWO  ", 12), 0);
  for (uint32_t a : {gram::two_player_flag, gram::sound_mode, gram::title_option, gram::start_mode, gram::track_index})
    EXPECT_EQ(st16(s, a), 0) << std::hex << a;
  EXPECT_EQ(st32(s, kMarker), 0xC0FFEE01u) << "the stack area survives the cold clear";
  EXPECT_EQ(st32(s, kMarker - 4), 0u) << "the byte below it does not";
  EXPECT_EQ(st32(s, gram::vint_target), 0u) << "the boot handlers' trampolines are cleared too";
  EXPECT_EQ(s.cpu.A[7], 0xFFFE00u);
  EXPECT_EQ(s.cpu.A[3], gram::work_base);
  EXPECT_EQ(s.cpu.A[6], 0xC00000u);
  EXPECT_EQ(s.cpu.SR & 0x0700, 0x0700);
  // The reset routine's set-up from the table, then the cold start's register 1.
  EXPECT_EQ(s.vdp_reg[1], 0x24);
  EXPECT_EQ(s.vdp_reg[12], 0x81);
  EXPECT_EQ(s.vdp_reg[15], 0x02);
  const uint8_t z80[6] = {0xF3, 0x31, 0xF0, 0x1F, 0x18, 0xFE};
  EXPECT_EQ(std::memcmp(s.z80_ram.data(), z80, 6), 0);
  // Sound variables, game state, new game, passwords and sound, in this order.
  EXPECT_EQ(g_gb_calls, (std::vector<uint32_t>{0x024C76, 0x025144, 0x0234C6, 0x025298, 0x0251D8}));
  EXPECT_EQ(gb_entry_count(0x004142), 1u);
  EXPECT_EQ(gb_entry_count(0x0041B6), 1u);
  EXPECT_GT(r.frame, 50) << "the header sum takes its time";
}

// The reset routine's conversation with the Z80 side, as the trace saw it.
TEST(BootPowerOn, ResetRoutineLoadsTheZ80ProgramUnderBusRequestAndReset) {
  gb_trace_start();
  const AtMainLoop r = boot_to_main_loop(true, 400);
  gb_trace_stop();
  ASSERT_TRUE(r.reached);
  std::vector<GbTraceEntry> writes;
  int bus_polls = 0;
  for (const GbTraceEntry& e : gb_trace()) {
    if (e.write) writes.push_back(e);
    if (!e.write && e.address == 0xA11100 && e.size == 1) ++bus_polls;
  }
  const uint8_t z80[6] = {0xF3, 0x31, 0xF0, 0x1F, 0x18, 0xFE};
  std::vector<std::pair<uint32_t, uint32_t>> want = {{0xA11100, 0x0100}, {0xA11200, 0x0100}};
  for (uint32_t i = 0; i < 38; ++i) want.push_back({0xA00000 + i, i < 6 ? z80[i] : 0});
  for (auto w : {std::pair<uint32_t, uint32_t>{0xA11200, 0}, {0xA11100, 0}, {0xA11200, 0x0100}, {0xA11200, 0}})
    want.push_back(w);
  ASSERT_GE(writes.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(writes[i].address, want[i].first) << i;
    EXPECT_EQ(writes[i].value, want[i].second) << i;
  }
  EXPECT_GE(bus_polls, 1) << "the bus grant is read before the program is copied";
  for (size_t i = 1; i < gb_trace().size(); ++i) {
    const GbTraceEntry& a = gb_trace()[i - 1];
    const GbTraceEntry& b = gb_trace()[i];
    EXPECT_TRUE(b.frame > a.frame || (b.frame == a.frame && b.cycle >= a.cycle)) << "stamps in order at " << i;
  }
  EXPECT_EQ(gb_trace().front().address, 0xA10008u) << "the I/O control registers are read first";
}

// Non-zero I/O control registers at power-on: the reset routine's set-up is
// skipped, the cold start runs in full.
TEST(BootPowerOn, NonZeroIoControlSkipsTheResetTable) {
  const struct {
    int ctrl;  // port 1, port 2 (both in the long at $A10008) or the expansion port ($A1000C)
    bool skipped;
  } cases[] = {{-1, false}, {0, true}, {1, true}, {2, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ctrl);
    const AtMainLoop r = boot_to_main_loop(true, 400, [&] {
      if (c.ctrl >= 0) g_machine.bus.io_ctrl[c.ctrl] = 0x40;
      g_ram[0xFD00] = 0x77;  // in the stack area: only the reset routine's clear reaches it
    });
    ASSERT_TRUE(r.reached);
    EXPECT_EQ(r.state.vdp_reg[12], c.skipped ? 0x00 : 0x81);
    EXPECT_EQ(r.state.z80_ram[0], c.skipped ? 0x00 : 0xF3);
    EXPECT_EQ(r.state.ram[0xFD00], c.skipped ? 0x77 : 0x00);
    EXPECT_EQ(r.state.vdp_reg[1], 0x24) << "the cold start runs either way";
    EXPECT_EQ(st16(r.state, gram::rng16_state), 0x3A7D);
  }
}

TEST(BootPowerOn, WrongHeaderSumNeverReachesTheMainLoop) {
  const AtMainLoop right = boot_to_main_loop(true, 400);
  ASSERT_TRUE(right.reached);
  const AtMainLoop wrong = boot_to_main_loop(false, right.frame + 60);
  EXPECT_FALSE(wrong.reached);
  EXPECT_EQ(g_machine.vdp.reg[1], 0x04) << "display and vertical interrupt stay off";
  EXPECT_EQ(g_cpu.SR & 0x0700, 0x0700);
  EXPECT_TRUE(g_gb_calls.empty());
}

// ---------------------------------------------------------------- installers

// A race vertical handler and the default pair, doubled: count the blank, RTE.
void dbl_vint() {
  GLUE_ENTER();
  m68k_write16(gram::vblank_counter, m68k_read16(gram::vblank_counter) + 1);
  GLUE_RTE();
}
void dbl_rte() {
  GLUE_ENTER();
  GLUE_RTE();
}

std::vector<uint8_t> bytes(uint32_t a, int n) {
  std::vector<uint8_t> v;
  for (int i = 0; i < n; ++i) v.push_back(g_ram[(a + i) & 0xFFFF]);
  return v;
}

// Runs body on the game coroutine of a booted fixture image until it is done.
void run_on_game(const std::function<void()>& body) {
  std::vector<uint8_t> img = gb_fixture_image();
  gb_seal(img, true);
  bool done = false;
  ASSERT_TRUE(gb_boot(img, [&] {
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[6] = 0xC00000;
    body();
    done = true;
  }));
  for (int f = 0; f < 20 && !done; ++f) gb_frames(1);
  ASSERT_TRUE(done);
}

TEST(BootInstallers, BootPairOneVerticalInterruptAndTheSoundCpu) {
  gb_reset();
  gb_use_boot_table();
  gb_flow_reset();
  uint16_t sr = 0, counter = 0;
  run_on_game([&] {
    m68k_write16(0xC00004, 0x8124);  // vertical interrupts on
    gb_ram16(gram::vblank_counter, 0x5555);
    gb_call(0x00204C, GB_TRANSLATED);
    sr = g_cpu.SR;
    counter = ram16(gram::vblank_counter);
  });
  EXPECT_EQ(bytes(gram::vint_trampoline, 6), (std::vector<uint8_t>{0x4E, 0xF9, 0x00, 0x00, 0x20, 0x98}));
  EXPECT_EQ(bytes(gram::hint_trampoline, 6), (std::vector<uint8_t>{0x4E, 0xF9, 0x00, 0x00, 0x20, 0xC0}));
  EXPECT_EQ(sr, 0x2700);
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(g_gb_calls, (std::vector<uint32_t>{0x024C76}));
}

TEST(BootInstallers, LeavingTheRaceForTheFrontEnd) {
  const struct {
    uint16_t sound_mode, demo_mode;
    std::vector<uint32_t> calls;
    std::vector<uint32_t> vint_targets;  // at each call, in order
  } cases[] = {
      {0, 0, {0x025298, 0x024C76}, {0x004714, 0x002098}},
      {1, 0, {0x025298}, {0x004714}},
      {0, 0xFFFF, {0x025298}, {0x004714}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sound_mode << " " << c.demo_mode);
    gb_reset();
    gb_use_boot_table({{0x004714, dbl_vint}, {0x01E722, dbl_vint}, {0x01E762, dbl_rte}});
    gb_flow_reset();
    std::vector<uint32_t> targets;
    g_gb_flow.on_call = [&](uint32_t) { targets.push_back(ram32(gram::vint_target)); };
    uint16_t sr = 0, counter = 0;
    run_on_game([&] {
      // The race's pair: its vertical handler, its routine copied over the horizontal trampoline.
      gb_ram16(gram::vint_trampoline, 0x4EF9);
      gb_ram32(gram::vint_target, 0x004714);
      for (uint32_t a = gram::hint_trampoline; a < 0xFFFA80; ++a) gb_ram8(a, uint8_t(a));
      gb_ram16(gram::vdp_reg1_shadow, 0x8174);
      m68k_write16(0xC00004, 0x8174);
      gb_ram16(gram::sound_mode, c.sound_mode);
      gb_ram16(gram::demo_mode, c.demo_mode);
      gb_ram16(gram::vblank_counter, 0x1000);
      g_cpu.SR = 0x2000;
      gb_call(0x02301E, GB_TRANSLATED);
      sr = g_cpu.SR;
      counter = ram16(gram::vblank_counter);
    });
    EXPECT_EQ(g_gb_calls, c.calls);
    EXPECT_EQ(targets, c.vint_targets);
    EXPECT_EQ(bytes(gram::vint_trampoline, 6), (std::vector<uint8_t>{0x4E, 0xF9, 0x00, 0x01, 0xE7, 0x22}));
    EXPECT_EQ(bytes(gram::hint_trampoline, 6), (std::vector<uint8_t>{0x4E, 0xF9, 0x00, 0x01, 0xE7, 0x62}));
    for (uint32_t a = 0xFFFA04; a < 0xFFFA80; ++a) EXPECT_EQ(g_ram[a & 0xFFFF], uint8_t(a)) << std::hex << a;
    EXPECT_EQ(ram16(gram::vdp_reg1_shadow), 0x8124) << "display and DMA off, vertical interrupt kept";
    EXPECT_EQ(g_machine.vdp.reg[1], 0x24);
    EXPECT_EQ(sr, 0x2700);
    if (c.calls.size() == 2) {
      EXPECT_EQ(counter, 1) << "only the boot handler's count after the clear";
    } else {
      EXPECT_EQ(counter, 0x1001) << "one blank waited for";
    }
  }
}

}  // namespace

namespace {

// Loads the Z80 stand-in at `rom` into Z80 RAM as a sound routine would and starts the Z80.
void start_z80_stub(uint32_t rom) {
  m68k_write16(0xA11100, 0x0100);
  m68k_write16(0xA11200, 0x0000);
  while (m68k_read8(0xA11100) & 1) {
  }
  for (uint32_t i = 0; i < gb_z80_stub_size(rom); ++i) m68k_write8(0xA00000 + i, m68k_read8(rom + i));
  m68k_write16(0xA11200, 0x0100);
  m68k_write16(0xA11100, 0x0000);
}

TEST(BootZ80StandIns, CopyStubAnswersTheSixtyEightThousandsWrites) {
  gb_reset();
  gb_use_boot_table();
  ASSERT_GT(gb_z80_stub_size(kGbZ80CopyStub), 0u);
  run_on_game([] { start_z80_stub(kGbZ80CopyStub); });
  for (uint8_t v : {0x5A, 0xA5, 0x00}) {
    g_machine.bus.z80_ram[0x0080] = v;
    gb_frames(1);
    EXPECT_EQ(g_machine.bus.z80_ram[0x0081], v);
  }
}

TEST(BootZ80StandIns, MailboxStubBeginsWithItsJumpAndLogsItsMailbox) {
  gb_reset();
  gb_use_boot_table();
  const std::vector<uint8_t> img = gb_fixture_image();
  EXPECT_EQ(img[kGbZ80MailboxStub], 0xC3);
  EXPECT_EQ(img[kGbZ80MailboxStub + 1], 0x10);
  EXPECT_EQ(img[kGbZ80MailboxStub + 2], 0x04);
  run_on_game([] { start_z80_stub(kGbZ80MailboxStub); });
  for (uint8_t v : {0x11, 0x22, 0x33}) {
    g_machine.bus.z80_ram[0x025E] = v;
    gb_frames(1);
  }
  EXPECT_EQ(g_machine.bus.z80_ram[0x1DFF], 3);
  EXPECT_EQ(g_machine.bus.z80_ram[0x1E00], 0x11);
  EXPECT_EQ(g_machine.bus.z80_ram[0x1E01], 0x22);
  EXPECT_EQ(g_machine.bus.z80_ram[0x1E02], 0x33);
}

}  // namespace
