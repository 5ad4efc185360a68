// OpenGL HD renderer under a private Xvfb with Mesa's software OpenGL: frames
// captured from the VDP renderer are drawn at scale 3 and read back equal to
// the native picture enlarged; same frame drawn once; colour tables; GL state
// restored; the timing file; a GL error disables the renderer; verification
// with its PNG capture. Skipped when no X server with OpenGL can be started.
// Also the pure parts: target halving and the presenter's frame checks.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_opengl.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runner/hd_renderer.h"
#include "runner/test_hd_fixture.h"
#include "runner/runner_test_util.h"
#include "support/tools.h"

namespace {

using namespace hdtest;

// ---------------------------------------------------------------------------
// Pure parts

TEST(HdRendererPure, TargetHalving) {
  // One request and its answer: rw by rh is the size asked for, max the longest side allowed, and
  // w by h the size expected back.
  struct Case {
    uint32_t rw, rh, max, w, h;
  };
  // Both sides are halved together, even when only one is too long: 1025 x 3 becomes 513 x 2
  // although 3 fits. Halving repeats until everything fits, so 5000 goes to 2500, 1250 and then
  // 625. The 10240 x 7168 result takes 280 MiB at four bytes a pixel and must pass the byte limit,
  // which 1 GiB must not.
  const Case cases[] = {
      {960, 672, 16384, 960, 672},         // 320 x 224 at scale 3
      {20480, 14336, 16384, 10240, 7168},  // scale 64: halved once
      {16384, 16384, 16384, 8192, 8192},   // 1 GiB: halved for the byte limit
      {1025, 3, 1024, 513, 2},             // odd sizes round up
      {5000, 5000, 1024, 625, 625},
  };
  for (const Case& c : cases) {
    uint32_t w = 0, h = 0;
    hd_target_size(c.rw, c.rh, c.max, &w, &h);
    EXPECT_EQ(w, c.w) << c.rw << "x" << c.rh;
    EXPECT_EQ(h, c.h) << c.rw << "x" << c.rh;
  }
}

// Takes one good frame, then spoils a single word of it at a time and expects a refusal for each.
// The good frame is checked before and after, so a refusal can only come from the word that was
// changed.
TEST(HdRendererPure, FrameChecksOfThePresenter) {
  HdFixture f;
  f.frame();
  const HdFrameView* v = gvdp_hd_acquire();
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(duravur_hd_frame_drawable(v, 320, 224));
  EXPECT_FALSE(duravur_hd_frame_drawable(v, 256, 224));
  EXPECT_FALSE(duravur_hd_frame_drawable(v, 320, 240));
  EXPECT_FALSE(duravur_hd_frame_drawable(nullptr, 320, 224));
  // Points at the same frame as v, so an edit through w is what the check reads through v.
  HdFrameView* w = const_cast<HdFrameView*>(v);
  struct Edit {
    const char* name;
    uint32_t* word;
    uint32_t value;
  };
  // Several values miss by just one, to pin the limit itself: 319 against the native width of 320,
  // 223 rows done against 224, and a span total one above the pool. The "span sub" value packs 4
  // into the low byte of shape and 5 into the next.
  const Edit edits[] = {
      {"row width", &w->row_table[7].w[kHdRowWidth], 319},
      {"left", &w->row_table[7].w[kHdRowLeft], 321},
      {"drawn", &w->row_table[7].w[kHdRowDrawn], 321},
      {"palette slot", &w->row_table[7].w[kHdRowPalette], 1024},
      {"backdrop", &w->row_table[7].w[kHdRowBackdrop], 256},
      {"span range", &w->row_table[7].w[kHdRowACount], 224u * 40u},
      {"operator offset", &w->row_table[7].w[kHdRowOpFirst], 30720u - 39u},
      {"span length", &w->span_pool[3].shape, 9},
      {"span sub", &w->span_pool[3].shape, 4u | 5u << 8},
      {"span slot", &w->span_pool[3].slot, 65536},
      {"span x", &w->span_pool[3].x, 316},
      {"palette base", &w->span_pool[3].attr, 241},
      {"rows done", &w->rows_done, 223},
      {"span total", &w->span_total, kHdSpanPool + 1},
  };
  for (const Edit& e : edits) {
    const uint32_t keep = *e.word;
    *e.word = e.value;
    // Must stay a non-fatal check: an ASSERT would return here with the word still spoiled and the
    // frame still held.
    EXPECT_FALSE(duravur_hd_frame_drawable(v, 320, 224)) << e.name;
    *e.word = keep;
  }
  // Shows that every word was put back; a forgotten one would also have made the later refusals
  // meaningless.
  EXPECT_TRUE(duravur_hd_frame_drawable(v, 320, 224));
  gvdp_hd_release(v);
}

// ---------------------------------------------------------------------------
// Under Xvfb

typedef void(APIENTRY* EnableFn)(GLenum);
typedef GLboolean(APIENTRY* IsEnabledFn)(GLenum);
typedef void(APIENTRY* GetIntegervFn)(GLenum, GLint*);
typedef void(APIENTRY* ViewportFn)(GLint, GLint, GLsizei, GLsizei);
typedef void(APIENTRY* ActiveTextureFn)(GLenum);
typedef GLenum(APIENTRY* GetErrorFn)();

// One X server, window, renderer and texture serve the whole suite, so a test must leave them
// usable for the next one. Suite set-up only records why it could not finish; the per-test SetUp
// turns that reason into a failure.
class HdGl : public ::testing::Test {
 protected:
  static inline pid_t s_xvfb = -1;
  static inline std::string s_missing;  // what the machine lacks: the tests fail naming it
  static inline SavedVideoDriver s_driver;
  static inline SDL_Window* s_window = nullptr;
  static inline SDL_Renderer* s_renderer = nullptr;
  static inline SDL_Texture* s_picture = nullptr;

  // Stops at the first thing that is lacking and leaves the reason in s_missing. The later
  // pointers then stay null, which the tear-down allows for.
  static void SetUpTestSuite() {
    std::string display;
    s_missing = missing_program("/usr/bin/Xvfb", "xvfb");
    if (!s_missing.empty()) return;
    if (!start_xvfb(&s_xvfb, &display)) {
      s_missing = "Xvfb did not start";
      return;
    }
    // SDL chooses its display when video starts, and a second init only raises a count. Video that
    // is already running has to be shut down first, or the window would open on the old display.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_driver.use_display(display);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      s_missing = std::string("SDL video under Xvfb: ") + SDL_GetError();
      return;
    }
    s_window = SDL_CreateWindow("hd", 0, 0, 320, 224, SDL_WINDOW_HIDDEN);
    // Has to be set before the renderer is created, since SDL reads the hint at that moment.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    s_renderer = s_window ? SDL_CreateRenderer(s_window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    SDL_RendererInfo info{};
    // The hint is only a preference: SDL may fall back to another driver, so the name of the
    // renderer it really made is compared.
    if (!s_renderer || SDL_GetRendererInfo(s_renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0) {
      s_missing = missing_what("an OpenGL renderer under Xvfb", "libgl1-mesa-dri");
      return;
    }
    s_picture = SDL_CreateTexture(s_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 896);
    if (!s_picture) s_missing = std::string("no frame texture: ") + SDL_GetError();
  }

  // Also runs after a set-up that stopped halfway, hence the null checks. The presenter lets go of
  // its GPU objects first, while the SDL renderer they were made with still exists; then texture,
  // renderer and window go in that order.
  static void TearDownTestSuite() {
    runner_hd_present_reset();
    if (s_picture) SDL_DestroyTexture(s_picture);
    if (s_renderer) SDL_DestroyRenderer(s_renderer);
    if (s_window) SDL_DestroyWindow(s_window);
    s_picture = nullptr;
    s_renderer = nullptr;
    s_window = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // A null value clears the hint, so later suites in this process are not held to OpenGL.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, nullptr);
    s_driver.restore();
    stop_xvfb(&s_xvfb);
  }

  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests may use s_renderer
    // and s_picture without checking them.
    if (!s_missing.empty()) GTEST_FAIL() << s_missing;
    // The verification test sets these three and leaves them set, and the caller's environment may
    // hold them too. Clearing them before each test keeps captures and timing files out of the
    // others.
    unsetenv("DURAVUR_HD_VERIFY_AT");
    unsetenv("DURAVUR_HD_CAPTURE");
    unsetenv("DURAVUR_HD_TIMINGS");
  }

  // T must be the exact signature of the named function, as the cast checks nothing. The lookup
  // relies on the GL context that the suite's SDL renderer made.
  template <class T>
  static T gl(const char* name) {
    return reinterpret_cast<T>(SDL_GL_GetProcAddress(name));
  }

  // Reads the target back as ARGB.
  static std::vector<uint32_t> read_target(SDL_Texture* target, int* w, int* h) {
    SDL_QueryTexture(target, nullptr, nullptr, w, h);
    std::vector<uint32_t> px(size_t(*w) * size_t(*h));
    // SDL reads pixels from the current render target, so the texture is made the target for the
    // read and the previous one is put back afterwards.
    SDL_Texture* saved = SDL_GetRenderTarget(s_renderer);
    SDL_SetRenderTarget(s_renderer, target);
    EXPECT_EQ(SDL_RenderReadPixels(s_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), *w * 4), 0);
    SDL_SetRenderTarget(s_renderer, saved);
    return px;
  }

  // Every output pixel equals the native pixel under it.
  static uint64_t mismatches_against_native(const std::vector<uint32_t>& px, int ow, int oh,
                                            const std::vector<uint32_t>& argb, int nw, int nh,
                                            const uint32_t* table = nullptr) {
    uint64_t bad = 0;
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x) {
        // Multiplying before dividing maps each block of output pixels to one native pixel: at 960
        // wide over 320, x = 3, 4 and 5 all give 1. Rows of argb lie 512 apart whatever the native
        // width is.
        uint32_t want = argb[size_t(y * nh / oh) * 512 + size_t(x * nw / ow)];
        if (table) want = hd_colour_table_map(table, want);
        bad += px[size_t(y) * size_t(ow) + size_t(x)] != want;
      }
    return bad;
  }
};

TEST_F(HdGl, ScaledFramesEqualTheNativePictureEnlarged) {
  vdptest::Fixture vf;  // clears the renderer's hook table: before the capture
  HdFixture hf;
  HdGpu* gpu = duravur_hd_gpu_create(s_renderer, s_picture);
  ASSERT_NE(gpu, nullptr);
  // A fixed seed draws the same frames on every run, so a failing state number can be reproduced.
  std::mt19937_64 rng(0x6E1);
  std::vector<std::vector<uint8_t>> native;
  std::vector<uint32_t> argb;
  for (int n = 0; n < 4; ++n) {
    const HdFrameView* v = capture_random_frame(vf, rng, &native, &argb, n >= 2);
    ASSERT_NE(v, nullptr);
    const int nw = int(native[0].size()), nh = int(native.size());
    ASSERT_TRUE(duravur_hd_frame_drawable(v, nw, nh));
    // States 0 and 1 are drawn at scale 3, state 2 at scale 2 and state 3 at scale 1.
    const uint32_t scale = n == 3 ? 1 : (n == 2 ? 2 : 3);
    SDL_Texture* t = duravur_hd_gpu_render(gpu, v, scale, nullptr);
    ASSERT_NE(t, nullptr) << "state " << n;
    int ow = 0, oh = 0;
    const auto px = read_target(t, &ow, &oh);
    EXPECT_EQ(ow, nw * int(scale));
    EXPECT_EQ(oh, nh * int(scale));
    EXPECT_EQ(mismatches_against_native(px, ow, oh, argb, nw, nh), 0u) << "state " << n;
    uint32_t fx, fy, want, got;
    // A second comparison that works from the captured frame instead of the native picture, and
    // also reports where the first difference lies.
    EXPECT_EQ(hd_verify_compare(v, nullptr, px.data(), ow, oh, ow, &fx, &fy, &want, &got), 0u)
        << "state " << n << " first " << fx << "," << fy << " " << std::hex << want << " " << got;
    // The same frame again is not drawn again.
    const uint64_t renders = duravur_hd_gpu_render_count(gpu);
    // Both signs of reuse are checked: the same texture comes back and the render count stands
    // still.
    EXPECT_EQ(duravur_hd_gpu_render(gpu, v, scale, nullptr), t);
    EXPECT_EQ(duravur_hd_gpu_render_count(gpu), renders);

    // Only state 0 goes on to the colour tables; either way the frame is released exactly once.
    if (n != 0) {
      gvdp_hd_release(v);
      continue;
    }
    // A colour table that applies redraws it; its flag byte set turns it off.
    std::vector<uint32_t> table(513, 0);
    // Entry 2, for example, becomes 0xFF000FE6. The largest product, 511 * 0x7F3, stays below 24
    // bits, so the alpha byte remains 0xFF and all entries differ.
    for (int i = 0; i < 512; ++i) table[size_t(i)] = 0xFF000000u | uint32_t(i) * 0x7F3u;
    ASSERT_NE(duravur_hd_gpu_render(gpu, v, scale, table.data()), nullptr);
    EXPECT_EQ(duravur_hd_gpu_render_count(gpu), renders + 1);
    // Reads through the earlier pointer t, which relies on the redraw going into the same target
    // texture.
    const auto mapped = read_target(t, &ow, &oh);
    EXPECT_EQ(mismatches_against_native(mapped, ow, oh, argb, nw, nh, table.data()), 0u);
    EXPECT_EQ(hd_verify_compare(v, table.data(), mapped.data(), ow, oh, ow, &fx, &fy, &want, &got), 0u);
    // Byte 2048 is the first byte after the 512 four-byte entries, which is why the table has a
    // 513th word. Changing only this byte must still cause a redraw.
    reinterpret_cast<uint8_t*>(table.data())[2048] = 1;
    ASSERT_NE(duravur_hd_gpu_render(gpu, v, scale, table.data()), nullptr);
    EXPECT_EQ(duravur_hd_gpu_render_count(gpu), renders + 2);
    gvdp_hd_release(v);
  }
  EXPECT_FALSE(duravur_hd_gpu_failed(gpu));
  duravur_hd_gpu_destroy(gpu);
}

TEST_F(HdGl, GlStateIsRestored) {
  HdFixture hf;
  hf.frame();
  HdGpu* gpu = duravur_hd_gpu_create(s_renderer, s_picture);
  ASSERT_NE(gpu, nullptr);
  const HdFrameView* v = gvdp_hd_acquire();
  ASSERT_NE(v, nullptr);
  auto enable = gl<EnableFn>("glEnable");
  auto is_enabled = gl<IsEnabledFn>("glIsEnabled");
  auto get = gl<GetIntegervFn>("glGetIntegerv");
  auto viewport = gl<ViewportFn>("glViewport");
  auto active = gl<ActiveTextureFn>("glActiveTexture");
  auto disable = gl<EnableFn>("glDisable");
  // SDL batches its drawing. Commands still queued could otherwise run later and alter the state
  // set by hand below.
  SDL_RenderFlush(s_renderer);
  // The values differ from GL's defaults on purpose: a renderer that merely reset the state to
  // defaults, instead of saving and restoring it, would fail.
  enable(GL_BLEND);
  enable(GL_SCISSOR_TEST);
  viewport(3, 4, 50, 60);
  active(GL_TEXTURE3);
  GLint before_prog = -1, before_unpack = -1;
  get(GL_CURRENT_PROGRAM, &before_prog);
  get(GL_UNPACK_ALIGNMENT, &before_unpack);
  ASSERT_NE(duravur_hd_gpu_render(gpu, v, 2, nullptr), nullptr);
  GLint vp[4] = {}, unit = 0, prog = -1, unpack = -1;
  get(GL_VIEWPORT, vp);
  get(GL_ACTIVE_TEXTURE, &unit);
  get(GL_CURRENT_PROGRAM, &prog);
  get(GL_UNPACK_ALIGNMENT, &unpack);
  EXPECT_TRUE(is_enabled(GL_BLEND));
  EXPECT_TRUE(is_enabled(GL_SCISSOR_TEST));
  EXPECT_EQ(vp[0], 3);
  EXPECT_EQ(vp[1], 4);
  EXPECT_EQ(vp[2], 50);
  EXPECT_EQ(vp[3], 60);
  EXPECT_EQ(unit, GL_TEXTURE3);
  EXPECT_EQ(prog, before_prog);
  EXPECT_EQ(unpack, before_unpack);
  // The SDL renderer shares this GL context with the following tests, so the switches and the
  // texture unit are put back by hand.
  disable(GL_BLEND);
  disable(GL_SCISSOR_TEST);
  active(GL_TEXTURE0);
  gvdp_hd_release(v);
  duravur_hd_gpu_destroy(gpu);
}

TEST_F(HdGl, VerificationLineAndPngCapture) {
  TempDir dir;
  const std::string png = dir.file("hd.png");
  const std::string timings = dir.file("timings.csv");
  // The variables are set before the renderer is created, and the 2 counts renders: the first must
  // leave no file, the second writes it.
  setenv("DURAVUR_HD_VERIFY_AT", "2", 1);
  setenv("DURAVUR_HD_CAPTURE", png.c_str(), 1);
  setenv("DURAVUR_HD_TIMINGS", timings.c_str(), 1);
  vdptest::Fixture vf;  // clears the renderer's hook table: before the capture
  HdFixture hf;
  std::mt19937_64 rng(77);
  std::vector<std::vector<uint8_t>> native;
  std::vector<uint32_t> argb;
  HdGpu* gpu = duravur_hd_gpu_create(s_renderer, s_picture);
  ASSERT_NE(gpu, nullptr);
  // Outlives the loop because native and argb describe the last captured frame, which is compared
  // with the PNG before it is released.
  const HdFrameView* held = nullptr;
  for (int n = 0; n < 2; ++n) {
    held = capture_random_frame(vf, rng, &native, &argb, false);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(duravur_hd_gpu_render(gpu, held, 3, nullptr), nullptr);
    if (n == 0) {
      EXPECT_FALSE(std::filesystem::exists(png));  // only at the second render
      gvdp_hd_release(held);
    }
  }
  // The PNG: 8-bit RGB, one IDAT of stored blocks holding the read-back picture.
  const std::string data = read_file(png);
  const size_t idat = data.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  EXPECT_EQ(data.find("IDAT", idat + 4), std::string::npos);
  // The data starts right after the four letters of the tag: two zlib header bytes, then the first
  // block's header. The mask below drops that header's lowest bit, which only marks the last
  // block.
  EXPECT_EQ(uint8_t(data[idat + 4]), 0x78);
  EXPECT_EQ(uint8_t(data[idat + 5]), 0x01);
  EXPECT_EQ(uint8_t(data[idat + 6]) & 0xFE, 0);  // a stored block
  uint32_t w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(decode_png_rgb(data, &w, &h, &pixels));
  const int nw = int(native[0].size()), nh = int(native.size());
  EXPECT_EQ(w, uint32_t(nw) * 3);
  EXPECT_EQ(h, uint32_t(nh) * 3);
  EXPECT_EQ(mismatches_against_native(pixels, int(w), int(h), argb, nw, nh), 0u);
  gvdp_hd_release(held);
  duravur_hd_gpu_destroy(gpu);
  // The timing file: its header, then at most one line per timed render.
  const std::string csv = read_file(timings);
  // Searching backwards from position 0 can match only at the start, so this tests the prefix and
  // accepts any number of lines after it.
  EXPECT_EQ(csv.rfind("frame,scale,width,height,gpu_upload_ns,gpu_draw_ns,upload_bytes,cpu_prepare_ticks\n", 0), 0u);
}

TEST_F(HdGl, GlErrorDisablesTheRendererForGood) {
  HdFixture hf;
  hf.frame();
  HdGpu* gpu = duravur_hd_gpu_create(s_renderer, s_picture);
  ASSERT_NE(gpu, nullptr);
  const HdFrameView* v = gvdp_hd_acquire();
  ASSERT_NE(v, nullptr);
  SDL_RenderFlush(s_renderer);
  gl<EnableFn>("glEnable")(0xFFFF);  // GL_INVALID_ENUM stays pending until the draw checks
  EXPECT_EQ(duravur_hd_gpu_render(gpu, v, 2, nullptr), nullptr);
  EXPECT_TRUE(duravur_hd_gpu_failed(gpu));
  // The renderer must have taken the pending error out of GL, so that code sharing the context
  // does not meet it later.
  EXPECT_EQ(gl<GetErrorFn>("glGetError")(), GLenum(GL_NO_ERROR));
  // Asks for another scale, so the refusal cannot be a remembered answer for scale 2: the failure
  // holds for the whole renderer.
  EXPECT_EQ(duravur_hd_gpu_render(gpu, v, 3, nullptr), nullptr);
  gvdp_hd_release(v);
  duravur_hd_gpu_destroy(gpu);
}

TEST_F(HdGl, PresentStepCreatesOnceAndChecksTheFrame) {
  HdFixture hf;
  // Drops whatever an earlier test left in the presenter, so that the creation seen below happens
  // in this test.
  runner_hd_present_reset();
  // Nothing published: native.
  EXPECT_EQ(runner_hd_present(s_renderer, s_picture, 3, 320, 224, nullptr), nullptr);
  // The GPU renderer is created by the first call even though there was no frame to draw.
  ASSERT_NE(runner_hd_gpu(), nullptr);
  hf.frame();
  SDL_Texture* t = runner_hd_present(s_renderer, s_picture, 3, 320, 224, nullptr);
  ASSERT_NE(t, nullptr);
  int w = 0, h = 0;
  SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 672);
  // A frame that does not match the native picture is not drawn; the frame is released.
  EXPECT_EQ(runner_hd_present(s_renderer, s_picture, 3, 256, 224, nullptr), nullptr);
  // State 0 shows the refused frame is no longer held.
  EXPECT_EQ(runner_hd_frame(gvdp_hd_published())->state, 0);
  // A mismatched frame is only passed over; unlike a GL error it does not disable the renderer.
  EXPECT_FALSE(duravur_hd_gpu_failed(runner_hd_gpu()));
  runner_hd_present_reset();
  EXPECT_EQ(runner_hd_gpu(), nullptr);
}

}  // namespace
