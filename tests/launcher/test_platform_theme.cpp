// Themes, texture decoding and the gamepad queries.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/platform_assets.h"
#include "launcher/shell/platform_theme.h"
#include "launcher_test_util.h"
#include "runtime/host_file.h"
#include "support/unreadable_file.h"

namespace {

// Checks the launcher's theme palettes, its picture size limits and decoders, and its gamepad
// queries. The theme test fills a LauncherTheme for each palette and compares fields with fixed
// values. The texture tests write small files into a scratch folder and pass their paths to the
// decoders, so size checks, refusals and colour keying run on real files. The pad test drives an
// SDL virtual controller and asks about it by the instance id kept in s_open, which is why its
// fixture opens the pad first.
TEST(LauncherTheme, PalettesKeepTheirColoursAndSlots) {
  LauncherTheme t{};
  launcher_theme_fill(launcher_palette_for_platform("duravur"), &t);
  // The colours are numbered in record order: slot 7 is highlight, 10 accent.
  const auto* slots = reinterpret_cast<const LauncherColor*>(&t);
  // The cast reads the record as a flat array, which works only while the colours come first with
  // nothing between them. A colour added or moved ahead of highlight shifts slot 7 and fails here.
  EXPECT_FLOAT_EQ(slots[7].b, 0.902f);
  EXPECT_FLOAT_EQ(slots[7].g, 0.635f);
  EXPECT_EQ(offsetof(LauncherTheme, accent), 10 * sizeof(LauncherColor));
  EXPECT_EQ(offsetof(LauncherTheme, scanline), 16 * sizeof(LauncherColor));
  EXPECT_FLOAT_EQ(t.bg.r, 0.035f);
  EXPECT_EQ(t.crt_scanlines, 1);
  EXPECT_FLOAT_EQ(t.font_size, 18.0f);
  EXPECT_FLOAT_EQ(t.scanline.a, 0.18f);
  EXPECT_FLOAT_EQ(t.focus_width, 2.5f);

  struct Case {
    LauncherPalette p;
    float highlight_r, on_highlight_r, accent_b, text_muted_g;
    int scanlines;
  } cases[] = {
      {LauncherPalette::Default, 0.604f, 1.0f, 1.0f, 0.565f, 1}, {LauncherPalette::Psx, 0.180f, 1.0f, 1.0f, 0.541f, 0},
      {LauncherPalette::Gba, 0.463f, 1.0f, 0.945f, 0.510f, 0},   {LauncherPalette::Gb, 0.545f, 0.043f, 1.0f, 0.573f, 0},
      {LauncherPalette::Gbc, 0.859f, 1.0f, 1.0f, 0.541f, 0},     {LauncherPalette::N64, 0.878f, 1.0f, 0.878f, 0.557f, 0},
      {LauncherPalette::Nes, 0.898f, 1.0f, 0.153f, 0.557f, 1},   {LauncherPalette::Nds, 0.078f, 0.020f, 0.929f, 0.596f, 0},
  };
  for (const auto& c : cases) {
    // The record is not cleared between palettes, so a fill that skipped one of the compared
    // fields would show the previous palette's value.
    launcher_theme_fill(c.p, &t);
    EXPECT_FLOAT_EQ(t.highlight.r, c.highlight_r) << int(c.p);
    EXPECT_FLOAT_EQ(t.on_highlight.r, c.on_highlight_r) << int(c.p);
    EXPECT_FLOAT_EQ(t.accent.b, c.accent_b) << int(c.p);
    EXPECT_FLOAT_EQ(t.text_muted.g, c.text_muted_g) << int(c.p);
    EXPECT_EQ(t.crt_scanlines, c.scanlines) << int(c.p);
    EXPECT_FLOAT_EQ(t.success.g, 0.890f);
  }
  LauncherTheme psx{};
  launcher_theme_psx(&psx);
  EXPECT_FLOAT_EQ(psx.border.b, 0.282f);
  EXPECT_EQ(launcher_palette_for_platform("unknown"), LauncherPalette::Default);
  EXPECT_EQ(launcher_palette_for_platform(nullptr), LauncherPalette::Default);
}

TEST(LauncherTexture, SizeLimits) {
  // Both sides are below the 16384 passed in and the size is still refused, so a second limit
  // applies. 4096 x 4096 is exactly within it and one more row is too many.
  EXPECT_FALSE(launcher_texture_size_ok(4096, 4097, 16384));
  EXPECT_TRUE(launcher_texture_size_ok(4096, 4096, 16384));
  EXPECT_FALSE(launcher_texture_size_ok(4096, 4096, 2048));
  EXPECT_FALSE(launcher_texture_size_ok(0, 10, 16384));
  EXPECT_FALSE(launcher_texture_size_ok(10, -1, 16384));
  // The product is 2^32, which wraps to 0 in 32 bits and would then look small enough. Both sides
  // are within the limit of 1048576, so only a wider product refuses it.
  EXPECT_FALSE(launcher_texture_size_ok(65536, 65536, 1 << 20));  // product beyond 32 bits
}

// A BMP header only: the size is refused before any pixel is read.
std::string bmp_header(int w, int h) {
  std::string b(54, '\0');
  // Writes the low byte first, as BMP fields need: 4097 becomes the bytes 1, 16, 0, 0.
  auto le32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  le32(2, 54);
  le32(10, 54);
  le32(14, 40);
  le32(18, uint32_t(w));
  le32(22, uint32_t(h));
  b[26] = 1;
  b[28] = 24;
  return b;
}

TEST(LauncherTexture, DecodeChecksTheHeaderBeforeDecoding) {
  ScratchDir dir;
  LauncherImage img;
  EXPECT_FALSE(launcher_image_decode(dir.put("big.bmp", bmp_header(4096, 4097)).c_str(), -1, 16384, &img));
  EXPECT_FALSE(launcher_image_decode(dir.at("missing.png").c_str(), -1, 16384, &img));
  EXPECT_FALSE(launcher_image_decode(dir.put("junk.png", "not a picture").c_str(), -1, 16384, &img));
}

// Every launcher picture (textures, the flag sheet, the window icon) is read
// through one decoder: a picture that is not a regular file (a FIFO, a
// folder, a link to itself) or is larger than the launcher reads (a good
// picture made sparse past the bound) is refused before anything reads it,
// the FIFO never waited on, and left as it is.
TEST(LauncherTexture, APictureThatCannotBeReadIsRefusedWithoutWaiting) {
  ScratchDir dir;
  const std::string path = dir.at("flags.png");
  const std::vector<uint8_t> cells(26 * 26 * 4, 255);  // a flag sheet of 1 x 1 cells
  auto decoders = [&] {
    LauncherImage img;
    LauncherFlagSheet sheet;
    return std::vector<bool>{launcher_image_decode(path.c_str(), -1, 16384, &img),
                             launcher_flag_sheet_load(path.c_str(), &sheet)};
  };
  // Both readers must accept the good picture first. Otherwise the refusals below could come from
  // a picture they could not use anyway.
  ASSERT_TRUE(stbi_write_png(path.c_str(), 26, 26, 4, cells.data(), 26 * 4));
  ASSERT_EQ(decoders(), (std::vector<bool>{true, true}));
  for (int c = 0; c < kRefusedCases; ++c) {
    SCOPED_TRACE(refused_case_name(c));
    ASSERT_TRUE(make_refused(c, path, kReadMaxAsset,
                             [&] { return stbi_write_png(path.c_str(), 26, 26, 4, cells.data(), 26 * 4) != 0; }));
    testing::internal::CaptureStderr();
    alarm(30);  // a decoder that waits on the FIFO ends the test program
    EXPECT_EQ(decoders(), (std::vector<bool>{false, false}));
    // Cancels the pending alarm, which would otherwise end the program during a later test. The
    // EXPECT before it does not return on failure, so the cancel and the end of the capture are
    // reached either way.
    alarm(0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(refused_unchanged(c, path, kReadMaxAsset));
    // Frees the name for the next case. A link is removed itself, not followed, which the link to
    // itself needs.
    std::filesystem::remove(path);
  }
}

TEST(LauncherTexture, ColourKeyClearsPixelsNearTheCorner) {
  ScratchDir dir;
  // 4 x 1, 24-bit: magenta corner, near magenta (24 off), just too far (25 off), black.
  const uint8_t rgb[] = {255, 0, 255, 231, 24, 255, 255, 25, 230, 0, 0, 0};
  const std::string path = dir.at("pad.png");
  ASSERT_TRUE(stbi_write_png(path.c_str(), 4, 1, 3, rgb, 12));
  LauncherImage img;
  ASSERT_TRUE(launcher_image_decode(path.c_str(), 24, 16384, &img));
  ASSERT_EQ(img.width, 4);
  ASSERT_EQ(img.rgba.size(), 16u);
  // The tolerance of 24 applies to each channel, not to their sum: the second pixel is 24 off in
  // red and 24 off in green, 48 together, and is still cleared. The third is 25 off in green and
  // blue and stays opaque.
  EXPECT_EQ(img.rgba[3], 0);
  EXPECT_EQ(img.rgba[7], 0);
  EXPECT_EQ(img.rgba[11], 255);
  EXPECT_EQ(img.rgba[15], 255);
  // The same image is decoded into again, so the alpha cleared above must be replaced, not kept.
  ASSERT_TRUE(launcher_image_decode(path.c_str(), -1, 16384, &img));
  EXPECT_EQ(img.rgba[3], 255);  // no key
}

class LauncherPads : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    ASSERT_TRUE(launcher_pads_open(index_));
    // SDL finds a joystick by instance id only once it is open, so this follows the open. The id
    // is not the device index that the attach returned.
    joy_ = SDL_JoystickFromInstanceID(s_open[0].instance_id);
    ASSERT_NE(joy_, nullptr);
  }
  void TearDown() override {
    launcher_pads_close_all();
    // TearDown also runs when SetUp stopped at a failed assertion, and index_ is then still -1 or
    // negative if nothing was attached.
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    SDL_Quit();
  }
  void set_axis(int axis, int16_t v) {
    SDL_JoystickSetVirtualAxis(joy_, axis, v);
    // Values set on a virtual joystick reach the controller state at the next update, so without
    // this call the queries would read the old state.
    SDL_GameControllerUpdate();
  }
  void set_button(int b, bool down) {
    SDL_JoystickSetVirtualButton(joy_, b, down ? 1 : 0);
    SDL_GameControllerUpdate();
  }
  int index_ = -1;
  SDL_Joystick* joy_ = nullptr;
};

TEST_F(LauncherPads, RestAndButtonMask) {
  const int32_t id = s_open[0].instance_id;
  EXPECT_TRUE(launcher_input_gamepad_at_rest(id));
  EXPECT_EQ(launcher_input_gamepad_button_mask(id), 0u);
  set_axis(SDL_CONTROLLER_AXIS_LEFTX, 8000);
  EXPECT_FALSE(launcher_input_gamepad_at_rest(id));
  set_axis(SDL_CONTROLLER_AXIS_LEFTX, 7999);
  EXPECT_TRUE(launcher_input_gamepad_at_rest(id));
  set_axis(SDL_CONTROLLER_AXIS_RIGHTY, -8000);
  EXPECT_FALSE(launcher_input_gamepad_at_rest(id));
  set_axis(SDL_CONTROLLER_AXIS_RIGHTY, -7999);
  EXPECT_TRUE(launcher_input_gamepad_at_rest(id));
  set_button(SDL_CONTROLLER_BUTTON_B, true);
  set_button(SDL_CONTROLLER_BUTTON_START, true);
  EXPECT_FALSE(launcher_input_gamepad_at_rest(id));
  EXPECT_EQ(launcher_input_gamepad_button_mask(id),
            (1u << SDL_CONTROLLER_BUTTON_B) | (1u << SDL_CONTROLLER_BUTTON_START));
  // An id no slot holds: at rest, no buttons.
  EXPECT_TRUE(launcher_input_gamepad_at_rest(id + 1000));
  EXPECT_EQ(launcher_input_gamepad_button_mask(id + 1000), 0u);
}

}  // namespace
