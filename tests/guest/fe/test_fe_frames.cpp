// The front end's blocking fades run over frames: the routine on the game
// fiber, the default front-end handler as the vertical interrupt (it counts
// vblank_counter and flushes the transfer queue), the game's whole dispatch
// table, until the routine returns.
#include <functional>

#include "fe_fixture.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kVblankCounter = 0xFF01C6;

struct FrameRun {
  bool done = false;
  int frames = 0;
  uint32_t vblanks = 0;
  uint64_t misses = 0;
  M68kCpu before{}, after{};
};

// Runs the routine at `address` translated on the game fiber, `setup` after
// machine(); frames step until it returns or max_frames pass.
FrameRun run_frames(uint32_t address, const std::function<void()>& setup, int max_frames = 600) {
  FrameRun run;
  setup_game_table();
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  m68k_write16(kVdp + 4, 0x8164);  // display and vertical interrupt on
  setup();
  g_gb_vblank = [] { vantor_call_addr(0x01E722); };
  const M68kCpu regs = g_cpu;
  const uint64_t misses = g_miss_count_any;
  g_gb_entry = [address, regs, &run] {
    g_cpu = regs;
    run.before = g_cpu;
    const uint16_t v0 = ram16(kVblankCounter);
    EXPECT_EQ(gb_call(address, GB_TRANSLATED), 0) << std::hex << address;
    run.vblanks = uint16_t(ram16(kVblankCounter) - v0);
    run.after = g_cpu;
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  g_gb_vblank = nullptr;
  g_gb_entry = nullptr;
  run.misses = g_miss_count_any - misses;
  return run;
}

void fill_palette_and_cram(uint16_t colour) {
  for (uint32_t i = 0; i < 64; i++) {
    gb_ram16(kPalette + 2 * i, colour);
    g_machine.vdp.cram[i] = colour;
  }
}

// The closing fade: the whole palette faded to black (two frames a pass),
// one more frame, then display off, interrupts masked and D0.b = $FF.
TEST(FeFrames, ClosingFadeEndsBlackDisplayOffMasked) {
  FrameRun r = run_frames(0x022076, [] {
    fill_palette_and_cram(0x0E2E);
    g_cpu.D[0] = 0x12345600;
  });
  ASSERT_TRUE(r.done) << "still running after " << r.frames << " frames";
  EXPECT_EQ(r.misses, 0u);
  EXPECT_EQ(fe_cram(), std::vector<uint16_t>(64, 0));
  EXPECT_EQ(fe_line_table(kPalette, 64), std::vector<uint16_t>(64, 0));
  EXPECT_EQ(g_machine.vdp.reg[1] & 0x40, 0) << "display still on";
  EXPECT_EQ(ram16(0xFF0108), 0x8124);
  EXPECT_EQ(r.after.SR, 0x2700);
  EXPECT_EQ(r.after.D[0] & 0xFF, 0xFFu);
  // Seven passes of two frames, then the extra frame.
  EXPECT_EQ(r.vblanks, 15u);
  EXPECT_EQ(r.after.A[7], r.before.A[7]);
}

// The blocking palette objects on the game's fade loop: palette line 3 faded
// all the way to the cartridge palette (the other lines untouched, the last
// pass in CRAM), then the object's +2 raised by one or cleared; D0.w = 0 and
// A4 still the object.
TEST(FeFrames, BlockingPaletteObjectsFadeLineThreeThenSetTheirState) {
  struct Case {
    uint32_t address, target;
    uint16_t state_after;
  };
  const Case cases[] = {{0x01EE6C, 0x01E636, 6}, {0x01EEC0, 0x0BAC3E, 0}};
  constexpr uint32_t kObject = 0xFF2554;
  for (const Case& c : cases) {
    std::vector<uint16_t> want(64);
    FrameRun r = run_frames(c.address, [&] {
      for (uint32_t i = 0; i < 64; i++) {
        want[i] = i < 48 ? fe_colour(uint8_t(i % 8), 5, 2) : fe_colour(uint8_t(i % 8), uint8_t(7 - i % 8), 7);
        gb_ram16(kPalette + 2 * i, i < 48 ? want[i] : 0);
        if (i >= 48) gb_rom16(c.target + 2 * (i - 48), want[i]);
      }
      gb_ram16(kObject + 2, 5);
      g_cpu.A[4] = kObject;
    });
    ASSERT_TRUE(r.done) << std::hex << c.address;
    EXPECT_EQ(r.misses, 0u) << std::hex << c.address;
    EXPECT_EQ(fe_line_table(kPalette, 64), want) << std::hex << c.address;
    const std::vector<uint16_t> cram = fe_cram();
    EXPECT_EQ(std::vector<uint16_t>(cram.begin() + 48, cram.end()),
              std::vector<uint16_t>(want.begin() + 48, want.end()))
        << std::hex << c.address;
    EXPECT_EQ(ram16(kObject + 2), c.state_after) << std::hex << c.address;
    EXPECT_EQ(r.after.D[0] & 0xFFFF, 0u) << std::hex << c.address;
    EXPECT_EQ(r.after.A[4], kObject) << std::hex << c.address;
    EXPECT_EQ(r.after.A[7], r.before.A[7]) << std::hex << c.address;
  }
}

}  // namespace
