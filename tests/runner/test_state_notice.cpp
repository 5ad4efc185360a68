// The save-state notice is drawn over the picture while it lasts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runner/state_notice.h"
#include "state/slot_file.h"
#include "support/tools.h"
#include "support/xvfb.h"

namespace {

int white_pixels(SDL_Surface* s) {
  int n = 0;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      uint32_t p = static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
      n += (p & 0xFFFFFF) == 0xFFFFFF;
    }
  return n;
}

TEST(StateNotice, DrawnWhileItLastsAndNotAfter) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 448, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 64, 255);
  SDL_RenderClear(renderer);
  runner_state_notice("");
  runner_state_notice_present_here(renderer);
  SDL_RenderPresent(renderer);
  EXPECT_EQ(white_pixels(surface), 0);

  runner_state_notice("STATE SAVED TO SLOT 3");
  runner_state_notice_present_here(renderer);
  SDL_RenderPresent(renderer);
  const int lit = white_pixels(surface);
  EXPECT_GT(lit, 100);
  // The renderer's draw colour is left as it was.
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
  EXPECT_EQ(b, 64);

  runner_state_notice_expire(SDL_GetTicks() + 10000);
  SDL_RenderClear(renderer);
  runner_state_notice_present_here(renderer);
  SDL_RenderPresent(renderer);
  EXPECT_EQ(white_pixels(surface), 0);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
}

// In a real window under a private Xvfb (1280 x 1024): the notice is sized
// once, from the picture's area in window pixels, so that at every window
// scale, widescreen, with linear filtering and in fullscreen the whole text
// lies inside the picture, its glyphs 7 x scale pixels high, where the scale
// is the picture height / 224 (lowered only when the text would not fit).
class NoticeRealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string m = missing_program("/usr/bin/Xvfb", "xvfb"); !m.empty()) GTEST_FAIL() << m;
    ASSERT_TRUE(start_xvfb(&xvfb_, &display_)) << "Xvfb did not start";
    save("DISPLAY", &old_display_);
    save("SDL_VIDEODRIVER", &old_driver_);
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The server takes a moment before it serves its first client.
    for (int i = 0; i < 200 && !video_; ++i) {
      video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
      if (!video_) usleep(25000);
    }
    ASSERT_TRUE(video_) << SDL_GetError();
    const char* driver = SDL_GetCurrentVideoDriver();
    ASSERT_STREQ(driver ? driver : "", "x11") << "the window is a real X11 window";
  }
  void TearDown() override {
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    restore("DISPLAY", old_display_);
    restore("SDL_VIDEODRIVER", old_driver_);
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  static void save(const char* name, std::string* out) {
    const char* v = std::getenv(name);
    *out = v ? std::string("=") + v : std::string();
  }
  static void restore(const char* name, const std::string& old) {
    if (old.empty())
      unsetenv(name);
    else
      setenv(name, old.c_str() + 1, 1);
  }

  pid_t xvfb_ = -1;
  std::string display_, old_display_, old_driver_;
  bool video_ = false;
};

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // inclusive; x1 < 0: nothing lit
};

TEST_F(NoticeRealWindow, WholeTextFitsAtEveryScaleAndInFullscreen) {
  constexpr const char* kShort = "LOAD REJECTED: SLOT 3 EMPTY";
  constexpr const char* kLong =
      "CARTRIDGE SAVE FAILED: COULD NOT WRITE THE FILE, THE PREVIOUS SAVE IS KEPT ON DISK UNCHANGED";
  const struct {
    const char* name;
    int w, h;  // window (fullscreen: the display)
    int lw, lh;  // logical size (the picture)
    bool linear, fullscreen;
    const char* text;
    int area_x, area_y, area_w, area_h;  // the picture in window pixels
    int scale, lines;
  } rows[] = {
      {"scale 1", 320, 224, 320, 224, false, false, kShort, 0, 0, 320, 224, 1, 1},
      {"scale 2", 640, 448, 320, 224, false, false, kShort, 0, 0, 640, 448, 2, 1},
      {"scale 3", 960, 672, 320, 224, false, false, kShort, 0, 0, 960, 672, 3, 1},
      {"scale 4", 1280, 896, 320, 224, false, false, kShort, 0, 0, 1280, 896, 4, 1},
      {"scale 3, linear", 960, 672, 320, 224, true, false, kShort, 0, 0, 960, 672, 3, 1},
      {"scale 3, widescreen", 1194, 672, 398, 224, true, false, kShort, 0, 0, 1194, 672, 3, 1},
      {"fullscreen", 1280, 1024, 320, 224, false, true, kShort, 0, 64, 1280, 896, 4, 1},
      {"fullscreen, linear", 1280, 1024, 320, 224, true, true, kShort, 0, 64, 1280, 896, 4, 1},
      // Too long for one line at 4: a smaller scale; at scale 1 it wraps.
      {"scale 4, long", 1280, 896, 320, 224, false, false, kLong, 0, 0, 1280, 896, 2, 1},
      {"scale 1, long", 320, 224, 320, 224, false, false, kLong, 0, 0, 320, 224, 1, 2},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, r.linear ? "1" : "0");
    // Fullscreen is the whole display: a server without a window manager
    // does not resize a window asked to go fullscreen, so the window is
    // opened borderless at the display's size, as fullscreen makes it.
    const int w = r.fullscreen ? 1280 : r.w, h = r.fullscreen ? 1024 : r.h;
    SDL_Window* window = SDL_CreateWindow("notice", 0, 0, w, h,
                                          SDL_WINDOW_SHOWN | (r.fullscreen ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE));
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    ASSERT_EQ(ow, w);
    ASSERT_EQ(oh, h);
    ASSERT_EQ(SDL_RenderSetLogicalSize(renderer, r.lw, r.lh), 0);
    SDL_SetRenderDrawColor(renderer, 0, 0, 64, 255);
    SDL_RenderClear(renderer);
    runner_state_notice(r.text);
    runner_state_notice_present_here(renderer);
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    EXPECT_EQ(lw, r.lw) << "the logical size is put back";
    EXPECT_EQ(lh, r.lh);
    SDL_RenderSetLogicalSize(renderer, 0, 0);
    std::vector<uint32_t> px((size_t)ow * oh);
    ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), ow * 4), 0)
        << SDL_GetError();
    Box box;
    for (int y = 0; y < oh; ++y)
      for (int x = 0; x < ow; ++x)
        if ((px[(size_t)y * ow + x] & 0xFFFFFF) == 0xFFFFFF) {
          box.x0 = std::min(box.x0, x), box.y0 = std::min(box.y0, y);
          box.x1 = std::max(box.x1, x), box.y1 = std::max(box.y1, y);
        }
    const int s = r.scale;
    int lines = 0;
    EXPECT_EQ(runner_state_notice_layout(r.text, r.area_w, r.area_h, &lines), s);
    EXPECT_EQ(lines, r.lines);
    ASSERT_GE(box.x1, 0) << "no notice drawn";
    // The text starts 6 x scale inside the picture's corner and ends inside it.
    EXPECT_EQ(box.x0, r.area_x + 6 * s);
    EXPECT_EQ(box.y0, r.area_y + 6 * s);
    EXPECT_LT(box.x1, r.area_x + r.area_w);
    EXPECT_LT(box.y1, r.area_y + r.area_h);
    if (r.lines == 1) {
      // One line: every glyph drawn, 7 rows and 6 x scale per character (the
      // last one's gap column unlit).
      EXPECT_EQ(box.y1 - box.y0 + 1, 7 * s);
      EXPECT_EQ(box.x1 - box.x0 + 1, (6 * (int)std::strlen(r.text) - 1) * s);
    } else {
      EXPECT_EQ(box.y1 - box.y0 + 1, ((r.lines - 1) * 10 + 7) * s);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }
  runner_state_notice("");
}

}  // namespace
