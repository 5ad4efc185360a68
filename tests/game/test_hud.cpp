// HUD placement at the screen edges on the race-like fixture.
#include <gtest/gtest.h>

#include "test_widescreen_fixture.h"

namespace {

using namespace ws;

class HudEdges : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_video();
    build_race_screen();
    g_qd2_video.hud_edges = 1;
  }
  void TearDown() override { reset_video(); }

  std::vector<uint32_t> line(int n, int dst_w) {
    uint32_t row[kGvdpMaxRow];
    native_row(n, row);
    std::vector<uint32_t> out(size_t(dst_w), 0);
    qd2_video_scanline(&g_machine, n, row, gvdp_active_width(&g_machine.vdp), out.data(), dst_w);
    return out;
  }
  static void sprite(int index, int x, int y, uint8_t size, uint16_t attr, int link) {
    const uint32_t s = kSprites + uint32_t(index) * 8;
    vram16(s + 0, uint16_t(128 + y));
    vram16(s + 2, uint16_t(size << 8 | link));
    vram16(s + 4, attr);
    vram16(s + 6, uint16_t(128 + x));
  }
  // Plane B's colour under native column x on line n (scroll 0).
  static uint32_t scenery_at(int x, int n) { return colour_of(ref_pixel(0xE000, x, n)); }
};

constexpr uint32_t kLeftHud = 0, kRightHud = 1;
uint32_t hud_colour(uint32_t which) { return argb(which == kLeftHud ? 0x00EE : 0x0EEE); }

TEST_F(HudEdges, DigitsMoveToTheEdgesAndTheRoadShowsUnderneath) {
  // Line 16 is the digits' top row: columns 8-15 and 200-207 fully lit.
  const auto out = line(16, 398);
  EXPECT_EQ(out[10], hud_colour(kLeftHud));
  EXPECT_EQ(out[342], hud_colour(kRightHud));
  EXPECT_EQ(out[71 + 10], scenery_at(10, 16));
  EXPECT_EQ(out[71 + 200], scenery_at(200, 16));
  EXPECT_EQ(g_qd2_frame.hud_plane_pixels, 16u);
  // Centred HUD: the digits stay in place.
  g_qd2_video.hud_edges = 0;
  const auto centred = line(16, 398);
  EXPECT_EQ(centred[71 + 10], hud_colour(kLeftHud));
  EXPECT_EQ(centred[71 + 200], hud_colour(kRightHud));
  EXPECT_NE(centred[10], hud_colour(kLeftHud));
}

TEST_F(HudEdges, NothingMovesAtNativeWidthOr40Cells) {
  const auto same = line(16, 256);
  EXPECT_EQ(same[10], hud_colour(kLeftHud));
  EXPECT_EQ(same[200], hud_colour(kRightHud));
  g_machine.vdp.reg[12] = 0x81;
  uint32_t row[kGvdpMaxRow];
  native_row(16, row);
  const auto wide = line(16, 398);
  for (int k = 0; k < 320; ++k) ASSERT_EQ(wide[39 + k], row[k]);
}

TEST_F(HudEdges, HudInsideTheWindowBandIsNotMoved) {
  // Window: left band over columns 0-15 on every line.
  g_machine.vdp.reg[17] = 0x01;
  for (int cy = 0; cy < 28; ++cy) put_entry(kWindowBase, 32, 0, cy, 0);
  const auto out = line(16, 398);
  EXPECT_NE(out[10], hud_colour(kLeftHud));
  EXPECT_EQ(out[342], hud_colour(kRightHud));
}

TEST_F(HudEdges, SpriteClasses) {
  struct Case {
    const char* what;
    int x;
    uint8_t size;
    uint16_t attr;
    int at;        // output column expected to show the sprite colour
    int not_at;    // output column that must not
  };
  const Case cases[] = {
      {"right-group sprite (tile 70 at x 180)", 180, 0, 0xA046, 180 + 142, 71 + 180},
      {"tile 70 at x 100 stays in place", 100, 0, 0xA046, 71 + 100, 100 + 142},
      {"marker at x 100 moves right", 100, 5, 0xA106, 100 + 142, 71 + 100},
      {"marker with tile $10E", 20, 5, 0xA10E, 20 + 142, 71 + 20},
      {"low priority tile 70 stays", 180, 0, 0x2046, 71 + 180, 180 + 142},
  };
  for (const Case& c : cases) {
    build_race_screen();
    for (int t : {70, 71, 0x106, 0x107, 0x10E, 0x10F}) solid_tile(uint16_t(t), 14);
    g_qd2_video.hud_edges = 1;
    sprite(0, c.x, 100, c.size, c.attr, 1);
    sprite(1, 112, 170, 0x0D, 1000, 0);
    const auto out = line(102, 398);
    EXPECT_EQ(out[size_t(c.at)], hud_colour(kRightHud)) << c.what;
    EXPECT_NE(out[size_t(c.not_at)], hud_colour(kRightHud)) << c.what;
  }
}

TEST_F(HudEdges, SpriteAtXZeroEndsTheLinesWalk) {
  solid_tile(70, 14);
  sprite(0, 50, 100, 0, 0x1000, 1);  // an ordinary sprite on the line (blank tile)
  sprite(1, -128, 100, 0, 0, 2);     // x = 0: masks the rest
  sprite(2, 180, 100, 0, 0xA046, 0);
  const auto out = line(102, 398);
  EXPECT_NE(out[180 + 142], hud_colour(kRightHud));
  EXPECT_EQ(g_qd2_frame.hud_sprite_pixels, 0u);
  // Without the mask the HUD sprite moves.
  sprite(1, 20, 100, 0, 0x1000, 2);
  const auto moved = line(102, 398);
  EXPECT_EQ(moved[180 + 142], hud_colour(kRightHud));
  EXPECT_EQ(g_qd2_frame.hud_sprite_pixels, 8u);
}

}  // namespace
