// The whole machine running the basic test cartridge on the interpreter:
// interrupts per frame, sound, the picture, and the frame step's edges.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "runtime/boot.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "tools/homebrew_game.h"

const GameSpec g_game_spec = QD2_HOMEBREW_GAME_SPEC("basic", kCart_basic_crc32);

namespace {

uint32_t ram32(uint32_t a) {
  a &= 0xFFFF;
  return uint32_t(g_ram[a]) << 24 | uint32_t(g_ram[a + 1]) << 16 | uint32_t(g_ram[a + 2]) << 8 | g_ram[a + 3];
}
uint16_t z80ram16(uint16_t a) { return uint16_t(g_machine.bus.z80_ram[a] | g_machine.bus.z80_ram[a + 1] << 8); }

struct FrameOut {
  std::array<int32_t, 4096> fm{};
  std::array<int16_t, 16384> psg{};
  size_t fm_count = 0, psg_count = 0;
  SimAudioOut audio{fm.data(), fm.size(), &fm_count, psg.data(), psg.size(), &psg_count};
};

// One boot per process: the game coroutine and the machine are process-wide.
class BasicCart : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(kCart_basic_path, std::ios::binary);
    rom_ = std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(rom_.size(), 1048576u);
    ASSERT_EQ(duravur_machine_boot(rom_.data(), rom_.size()), 1);
    for (int f = 0; f < 10; ++f) step();  // set-up done, Z80 released, interrupts enabled
  }
  static int step(FrameOut* out = nullptr, const FrameHooks* hooks = nullptr) {
    static FrameOut scratch;
    SimInput in{};
    in.connected = 3;
    return duravur_sim_step(&in, out ? &out->audio : &scratch.audio, hooks);
  }
  static std::vector<uint8_t> rom_;
};
std::vector<uint8_t> BasicCart::rom_;

// Each test starts from the booted, warmed-up machine and leaves it running.
TEST_F(BasicCart, InterruptsPerFrameAndSound) {
  bool fm_heard = false, psg_heard = false;
  for (int f = 0; f < 300; ++f) {
    uint32_t v0 = ram32(0xFF0000), h0 = ram32(0xFF0004);
    uint16_t z0 = z80ram16(0x1F00);
    FrameOut out;
    ASSERT_EQ(step(&out), 1);
    EXPECT_EQ(ram32(0xFF0000) - v0, 1u) << "frame " << f;
    // Register 10 = 3: after lines 3, 7, ..., 223.
    EXPECT_EQ(ram32(0xFF0004) - h0, 56u) << "frame " << f;
    EXPECT_EQ(uint16_t(z80ram16(0x1F00) - z0), 1u) << "frame " << f;
    EXPECT_GT(out.psg_count, 3700u);
    EXPECT_GT(out.fm_count, 880u);  // 53,267 Hz frames, one packed stereo pair each
    for (size_t i = 0; i < out.fm_count; ++i) fm_heard |= out.fm[i] != 0;
    for (size_t i = 0; i < out.psg_count; ++i) psg_heard |= out.psg[i] != 0;
  }
  EXPECT_TRUE(fm_heard);
  EXPECT_TRUE(psg_heard);
  EXPECT_EQ(g_machine.bus.z80_ram[0x1F02], 1) << "the Z80 program started its note";
}

TEST_F(BasicCart, PostDrainZeroStopsTheStep) {
  FrameHooks hooks{};
  hooks.post_drain = [](void*) { return 0; };
  uint64_t frames = g_frame_count;
  EXPECT_EQ(step(nullptr, &hooks), 0);
  EXPECT_EQ(g_frame_count, frames);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(g_frame_count, frames + 1);
}

TEST_F(BasicCart, HeldZ80KeepsItsCarry) {
  DuravurBus& bus = g_machine.bus;
  bus.z80_busreq = 1;
  int32_t carry = g_machine.z80[0].line_cycle_carry;
  uint16_t pc = g_machine.z80[0].pc;
  uint64_t cycles = g_machine.z80[0].cycles;
  step();
  EXPECT_EQ(g_machine.z80[0].line_cycle_carry, carry);
  EXPECT_EQ(g_machine.z80[0].pc, pc);
  EXPECT_EQ(g_machine.z80[0].cycles, cycles);
  bus.z80_busreq = 0;
  step();
  EXPECT_NE(g_machine.z80[0].cycles, cycles);
}

TEST_F(BasicCart, VerticalInterruptsOffStillFlagLine224) {
  gbus_write16(&g_machine.bus, 0xC00004, 0x8154);  // register 1: display on, vertical interrupts off
  uint32_t v0 = ram32(0xFF0000);
  uint16_t z0 = z80ram16(0x1F00);
  struct Probe {
    int vblank_seen_at = -1;
  } probe;
  FrameHooks hooks{};
  hooks.ctx = &probe;
  hooks.row_sink = [](void*, int, const uint32_t*, int, const uint32_t*) {};
  for (int f = 0; f < 3; ++f) ASSERT_EQ(step(nullptr, &hooks), 1);
  EXPECT_EQ(ram32(0xFF0000), v0);
  EXPECT_EQ(z80ram16(0x1F00), z0);
  EXPECT_EQ(g_machine.vdp.vblank, 1);  // set at line 224, cleared only at line 0
  EXPECT_EQ(g_machine.vdp.vint_pending, 1);
  gbus_write16(&g_machine.bus, 0xC00004, 0x8174);
  step();
  EXPECT_EQ(ram32(0xFF0000), v0 + 1);
}

// The picture: rows through the sink equal the committed expected image.
TEST_F(BasicCart, PictureMatchesTheCommittedImage) {
  static uint32_t frame[240][320];
  static int rows;
  rows = 0;
  FrameHooks hooks{};
  hooks.row_sink = [](void*, int row, const uint32_t* argb, int count, const uint32_t*) {
    if (row < 240 && count == 320) std::memcpy(frame[row], argb, 320 * 4);
    rows++;
  };
  // The sprite moves one pixel per frame; its x word goes back to 160 so that
  // the picture is the committed one whatever ran before.
  gbus_write16(&g_machine.bus, 0xC00004, 0x5806);  // VRAM write at $D806
  gbus_write16(&g_machine.bus, 0xC00004, 0x0003);
  gbus_write16(&g_machine.bus, 0xC00000, 128 + 160);
  ASSERT_EQ(step(nullptr, &hooks), 1);
  EXPECT_EQ(rows, 224);
  std::string golden = std::string(std::getenv("QD2_SOURCE_DIR") ? std::getenv("QD2_SOURCE_DIR") : ".") +
                       "/tests/machine/golden/basic.png";
  int w = 0, h = 0, n = 0;
  unsigned char* img = stbi_load(golden.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr) << golden;
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 224);
  int mismatches = 0;
  for (int y = 0; y < 224; ++y)
    for (int x = 0; x < 320; ++x) {
      const unsigned char* p = img + (y * 320 + x) * 4;
      uint32_t want = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      mismatches += frame[y][x] != want;
    }
  stbi_image_free(img);
  EXPECT_EQ(mismatches, 0);
}

// Two separate runs of 300 frames end on the committed picture (the sprite
// moves every frame, so a frame more or less has another hash).
TEST(BasicCartProcess, FrameHashMatchesTheCommittedValueInEveryRun) {
  std::string cmd = std::string(QD2_CARTRUN_EXE) + " " + kCart_basic_path + " --frames 300 2>/dev/null";
  for (int run = 0; run < 2; ++run) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    ASSERT_EQ(pclose(p), 0);
    EXPECT_EQ(out.substr(0, out.find(" fps=")), "frames=300 fbhash=44a6647596cca432") << "run " << run;
  }
}

}  // namespace
