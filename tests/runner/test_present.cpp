// Frame sinks, the game's line renderer path with frame-buffer growth, and the
// present-time colour models.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/menu_standard.h"
#include "runner/present.h"
#include "runtime/vdp_render.h"

namespace {

// ---------------------------------------------------------------------------
// Sinks

class Sinks : public ::testing::Test {
 protected:
  // The frame buffer, stride, video hooks and target are globals, so each test starts from a reset
  // presenter with no hooks and no target, and tests of the plain sinks never meet a line
  // renderer.
  void SetUp() override {
    present_reset();
    present_set_video_hooks(nullptr);
    present_set_target(nullptr);
  }
  void TearDown() override {
    present_set_video_hooks(nullptr);
    present_set_target(nullptr);
    present_reset();
  }
};

TEST_F(Sinks, IndexedRowsAreExpandedThroughThePalette) {
  uint32_t palette[256];
  // Entry i carries i in red, green and blue (i = 7 gives 0xFF070707), so every entry is distinct
  // and a wrong index cannot pass.
  for (int i = 0; i < 256; ++i) palette[i] = 0xFF000000u | (uint32_t)i * 0x010101u;
  for (int width : {320, 256}) {
    std::vector<uint8_t> idx((size_t)width);
    // The product wraps at 256 (x = 37 gives 259, stored as 3). As 7 is odd, 256 neighbouring
    // pixels use every palette entry once.
    for (int x = 0; x < width; ++x) idx[(size_t)x] = uint8_t(x * 7);
    ASSERT_EQ(own_indexed_accepts(nullptr, 10, width), 1);
    own_indexed_sink(nullptr, 10, idx.data(), width, palette);
    EXPECT_EQ(s_screen_width, width);
    // Rows lie s_frame_stride apart whatever their width, so a 256-pixel row leaves the rest of
    // its line unused.
    for (int x = 0; x < width; ++x) ASSERT_EQ(s_framebuf[10 * s_frame_stride + x], palette[uint8_t(x * 7)]);
  }
}

TEST_F(Sinks, OutOfRangeRowsAreRefused) {
  struct Case {
    int line, width, accepts;
  } cases[] = {{0, 320, 1}, {895, 512, 1}, {896, 320, 0}, {-1, 320, 0}, {0, 0, 0}, {0, 513, 0}};
  for (const Case& c : cases) EXPECT_EQ(own_indexed_accepts(nullptr, c.line, c.width), c.accepts) << c.line;
  // Longer than the widest row passed below (513), so a sink that read that whole width would
  // still stay inside the array.
  uint32_t row[600];
  for (int i = 0; i < 600; ++i) row[i] = 0xFF00FF00u;
  s_framebuf[0] = 0x12345678;
  s_screen_width = 320;
  // A row one pixel too wide is dropped and sets the screen width to 0. A line out of range, as
  // 900 below, leaves the width as it was.
  own_scanline_sink(nullptr, 0, row, 513);
  EXPECT_EQ(s_screen_width, 0);
  EXPECT_EQ(s_framebuf[0], 0x12345678u);  // untouched
  own_scanline_sink(nullptr, 0, row, 256);
  EXPECT_EQ(s_screen_width, 256);
  EXPECT_EQ(s_framebuf[0], 0xFF00FF00u);
  own_scanline_sink(nullptr, 900, row, 256);  // ignored
  EXPECT_EQ(s_screen_width, 256);
}

TEST_F(Sinks, LiveHooksRouteIndexedRowsThroughTheAdapter) {
  FrameHooks h = present_live_hooks();
  EXPECT_EQ(h.row_sink, duravur_indexed_sink_adapter);
  EXPECT_EQ(h.sink_ctx, &s_direct_pixels);
  EXPECT_EQ(h.raster, &s_custom_producer);
  EXPECT_EQ(h.pre_raster, live_pre_raster);
  EXPECT_EQ(h.post_drain(nullptr), 1);
  EXPECT_EQ(s_resim_hooks.pre_raster, widescreen_pre_raster);
  // Without a line renderer the producer leaves every row to the sinks.
  custom_video_prepare();
  EXPECT_EQ(own_custom_row_enabled(nullptr), 0);
}

// The game's line renderer: doubles each pixel into a row twice as wide.
int g_presented_calls;
int hooks_enabled() { return 1; }
int hooks_renderer() { return 1; }
int g_width = 424;
int hooks_width(int, int, int, int) { return g_width; }
void hooks_presented(DuravurMachine*, int, int native_w, uint32_t* dst, int dst_w, RasterFetchRow fetch, void* ctx,
                     const CapturedRow*) {
  ++g_presented_calls;
  const uint32_t* src = fetch(ctx);
  // Nearest-pixel stretch: for 320 to 424, x = 2 reads source 640 / 424 = 1 and x = 423 reads 319.
  // As x stays below dst_w, the index stays below native_w.
  for (int x = 0; x < dst_w; ++x) dst[x] = src[(x * native_w) / dst_w];
}

// Adds a hidden SDL window, a software renderer, a streaming texture and a full set of hooks to
// the plain sinks. Tests set g_width, then call custom_video_prepare(), which settles the row
// width and stride that the sinks use.
class LineRenderer : public Sinks {
 protected:
  void SetUp() override {
    Sinks::SetUp();
    // A driver already chosen in the environment is kept; otherwise the dummy driver lets the test
    // run without a display.
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("t", 0, 0, 640, 360, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer_, nullptr);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 896);
    // The target holds the address of texture_, so a frame-buffer growth can put its new texture
    // into the fixture, and TearDown then destroys that one.
    PresentTarget t{renderer_, &texture_, nullptr};
    present_set_target(&t);
    hooks_ = PresentVideoHooks{};
    hooks_.enabled = hooks_enabled;
    hooks_.width = hooks_width;
    hooks_.renderer_enabled = hooks_renderer;
    hooks_.scanline_presented = hooks_presented;
    // s_video_frame.custom later points at this very object, so the hooks are a member that lives
    // as long as the test and not a local of SetUp.
    present_set_video_hooks(&hooks_);
    g_width = 424;
    g_presented_calls = 0;
  }
  void TearDown() override {
    // Done here and not in the test, so that a failed assertion cannot leave the forced limit to
    // later tests.
    unsetenv("DURAVUR_FORCE_MAX_TEXTURE_W");
    // Hooks and target are cleared while the texture and renderer still exist. The texture then
    // goes before its renderer, because SDL frees a renderer's textures along with it.
    Sinks::TearDown();
    if (texture_) SDL_DestroyTexture(texture_);
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  PresentVideoHooks hooks_{};
};

TEST_F(LineRenderer, AWiderPictureGrowsTheFrameBufferOnceAndKeepsIt) {
  SDL_Texture* before = texture_;
  RuntimeUiHost* ui = runtime_ui_host();
  SDL_Texture* ui_before = ui->texture;
  ui->texture = texture_;  // the menu holds the frame texture
  // Marks row 3, column 5, at index 1541 with a stride of 512. After the growth to 600 the same
  // pixel must be at index 1805, so rows have to be moved one by one and not copied as one block.
  s_framebuf[3 * 512 + 5] = 0xFFABCDEFu;
  custom_video_prepare();
  EXPECT_EQ(s_video_frame.custom, &hooks_);
  EXPECT_EQ(s_video_frame.row_width, 424);
  EXPECT_EQ(s_frame_stride, 512);  // 424 fits the static 512-pixel rows
  EXPECT_EQ(texture_, before);
  g_width = 600;
  custom_video_prepare();
  EXPECT_EQ(s_frame_stride, 600);
  EXPECT_NE(texture_, before);
  int tw = 0, th = 0;
  SDL_QueryTexture(texture_, nullptr, nullptr, &tw, &th);
  EXPECT_EQ(tw, 600);
  EXPECT_EQ(th, 896);
  EXPECT_EQ(ui->texture, texture_) << "the menu follows the replaced texture";
  // The menu host is global and would otherwise keep a pointer to a texture that TearDown
  // destroys.
  ui->texture = ui_before;
  EXPECT_EQ(s_framebuf[3 * 600 + 5], 0xFFABCDEFu);  // rows kept across the growth
  uint32_t* grown = s_framebuf;
  g_width = 424;  // narrower: no shrink
  custom_video_prepare();
  EXPECT_EQ(s_frame_stride, 600);
  EXPECT_EQ(s_framebuf, grown);
  EXPECT_EQ(s_video_frame.row_width, 424);
}

TEST_F(LineRenderer, RowsGoThroughTheGameAtItsWidth) {
  custom_video_prepare();
  // Refusing indexed rows makes them arrive as ARGB through own_scanline_sink, which can hand them
  // to the hook.
  EXPECT_EQ(own_indexed_accepts(nullptr, 0, 320), 0);  // the line renderer takes every row
  EXPECT_EQ(own_custom_row_enabled(nullptr), 1);
  uint32_t row[320];
  // Each pixel holds its own column, so the output value tells which source pixel was read.
  for (int x = 0; x < 320; ++x) row[x] = 0xFF000000u | (uint32_t)x;
  own_scanline_sink(nullptr, 7, row, 320);
  EXPECT_EQ(g_presented_calls, 1);
  EXPECT_EQ(s_screen_width, 424);
  // The last output pixel, 423 * 320 / 424 = 319, must hold 0xFF00013F.
  EXPECT_EQ(s_framebuf[7 * s_frame_stride + 423], row[(423 * 320) / 424]);
}

TEST_F(LineRenderer, ATextureLimitBelowTheWidthSwitchesTheLineRendererOff) {
  g_width = 600;
  // Must be set before custom_video_prepare(). The wanted 600 is above 400, so the hooks are
  // dropped and the frame buffer does not grow.
  setenv("DURAVUR_FORCE_MAX_TEXTURE_W", "400", 1);
  custom_video_prepare();
  EXPECT_EQ(s_video_frame.custom, nullptr);
  EXPECT_EQ(s_video_frame.row_width, 0);
  EXPECT_EQ(s_frame_stride, 512);
}

// ---------------------------------------------------------------------------
// Colour models

uint8_t channel(uint32_t argb, int c) { return uint8_t(argb >> (16 - 8 * c)); }

TEST(ColorModels, NamesAndRaw) {
  struct Case {
    const char* name;
    int model;
  } cases[] = {{nullptr, 0}, {"", 0}, {"raw", 0}, {"crt", 1}, {"trinitron", 2}, {"composite", 3},
               {"linear", 4}, {"CRT", -1}, {"vivid", -1}};
  // Null and the empty string mean raw, while an unknown name gives -1; matching is
  // case-sensitive, so "CRT" is unknown.
  for (const Case& c : cases) EXPECT_EQ(color_model_from_name(c.name), c.model) << (c.name ? c.name : "null");
  color_lut_build(kColorRaw);
  EXPECT_EQ(s_color_lut.raw, 1);
  // The 512 entries are 8 levels for each of three channels, with red in the lowest three bits of
  // the index.
  for (int i = 0; i < 512; ++i) ASSERT_EQ(s_color_lut.argb[i], kGvdpDacColors.argb[i]) << i;
}

TEST(ColorModels, LinearMapsTheEndsExactly) {
  color_lut_build(kColorLinear);
  EXPECT_EQ(s_color_lut.raw, 0);
  EXPECT_EQ(s_color_lut.argb[0], 0xFF000000u);
  EXPECT_EQ(s_color_lut.argb[511], 0xFFFFFFFFu);
  EXPECT_EQ(s_color_lut.argb[7], 0xFFFF0000u);  // red level 7 alone
  // Monotonic in each channel.
  for (int v = 1; v < 8; ++v) EXPECT_GT(channel(s_color_lut.argb[v], 0), channel(s_color_lut.argb[v - 1], 0));
}

TEST(ColorModels, CompositeNeverFallsBelowItsBlackLevel) {
  color_lut_build(kColorComposite);
  // The sRGB encoding of linear light 0.02: about 0.152, which rounds to byte 39.
  double floor_c = 1.055 * std::pow(0.02, 1 / 2.4) - 0.055;
  int floor_byte = (int)std::floor(floor_c * 255 + 0.5);
  for (int i = 0; i < 512; ++i)
    for (int c = 0; c < 3; ++c) ASSERT_GE(channel(s_color_lut.argb[i], c), floor_byte) << i;
  // Black itself lands on the floor, which shows the bound is reached and not merely respected.
  EXPECT_EQ(channel(s_color_lut.argb[0], 0), floor_byte);
}

TEST(ColorModels, MatrixHelpers) {
  // The determinant is 25, so an inverse exists.
  double m[9] = {2, 0, 1, 1, 3, 0, 0, 1, 4}, inv[9], id[9];
  ASSERT_TRUE(mat_inverse(inv, m));
  mat_mul(id, m, inv);
  // In a row-major 3x3 matrix the diagonal is at 0, 4 and 8, the indices divisible by 4.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(id[i], i % 4 == 0 ? 1.0 : 0.0, 1e-12) << i;
  // The second row is twice the first, so the determinant is 0 and mat_inverse must report
  // failure.
  double singular[9] = {1, 2, 3, 2, 4, 6, 0, 0, 1};
  EXPECT_FALSE(mat_inverse(inv, singular));
  // sRGB's matrix sends white (1,1,1) to the D65 white point with Y = 1.
  double x[9];
  rgb_to_xyz(x, &kSrgb);
  // Multiplying by white (1,1,1) adds up each row, so the three row sums are the X, Y and Z of
  // white.
  double X = x[0] + x[1] + x[2], Y = x[3] + x[4] + x[5], Z = x[6] + x[7] + x[8];
  EXPECT_NEAR(Y, 1.0, 1e-12);
  EXPECT_NEAR(X / (X + Y + Z), 0.3127, 1e-9);
  EXPECT_NEAR(Y / (X + Y + Z), 0.329, 1e-9);
  EXPECT_NEAR(x[3], 0.2126, 1e-3);  // BT.709 luminance of red
}

TEST(ColorModels, CrtWhiteStaysNeutralAndShadowsMapThroughTheNearestLevel) {
  color_lut_build(kColorCrt);
  uint32_t white = s_color_lut.argb[511];
  EXPECT_NEAR(channel(white, 0), channel(white, 1), 1);
  EXPECT_NEAR(channel(white, 1), channel(white, 2), 1);
  // A shadowed colour (level 3 shadow = 71) maps like its nearest normal level.
  uint32_t src[2] = {0xFF474747u /* 71 */, 0xFF575757u /* 87 = normal level 2 */};
  uint32_t dst[2];
  present_color_row(&s_color_lut, src, dst, 2);
  // Level 2 in all three channels is entry 2 + 16 + 128 = 146; both source pixels must map to it.
  EXPECT_EQ(dst[0], s_color_lut.argb[2 + 8 * 2 + 64 * 2]);
  EXPECT_EQ(dst[1], s_color_lut.argb[2 + 8 * 2 + 64 * 2]);
}

TEST(ColorModels, FrameMappingTouchesOnlyTheVisibleBlock) {
  color_lut_build(kColorLinear);
  std::vector<uint32_t> src(16 * 4, 0xFFFFFFFFu), dst(16 * 4, 0x11111111u);
  // The visible block is 10 by 3 in rows 16 apart. Columns 10 to 15 and the whole fourth row must
  // keep their old value.
  color_lut_map_frame(src.data(), dst.data(), 10, 3, 16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(dst[(size_t)y * 16 + x], (y < 3 && x < 10) ? 0xFFFFFFFFu : 0x11111111u) << x << "," << y;
  color_lut_map_frame(src.data(), dst.data(), 0, 3, 16);  // nothing
}

TEST(ColorModels, UnknownScreenNameLeavesPresentationOffSilently) {
  setenv("DURAVUR_SCREEN", "vivid", 1);
  testing::internal::CaptureStderr();
  // The variable is read on every call, so one process can go through an unknown, a known and an
  // unset name.
  present_color_model_init();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(s_color_lut_on, 0);
  setenv("DURAVUR_SCREEN", "linear", 1);
  testing::internal::CaptureStderr();
  present_color_model_init();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[VIDEO-SCREEN] present-time color model 'linear' ENABLED (present-only; raw VDP output unchanged + "
            "still the oracle)\n");
  EXPECT_EQ(s_color_lut_on, 1);
  unsetenv("DURAVUR_SCREEN");
  // With the name unset, the table switched on above goes off again, and later tests find the
  // global flag cleared.
  present_color_model_init();
  EXPECT_EQ(s_color_lut_on, 0);
}

}  // namespace
