// Window size rules and the internal-scale choice of the window set-up.
#include <gtest/gtest.h>

#include "runner/video.h"

namespace {

TEST(WindowSize, ScaleWidescreenAndAdaptiveRules) {
  struct Case {
    int scale, ws, custom, aspect, dw, dh;
    int w, h, label;
  } cases[] = {
      {0, 0, 0, 0, 0, 0, 320, 224, kSize43},          // clamped to 1
      {20, 0, 0, 0, 0, 0, 2560, 1792, kSize43},       // clamped to 8
      {2, 0, 1, 0, 2560, 1440, 640, 448, kSize43},    // widescreen presentation off
      {2, 1, 1, 1, 0, 0, 796, 448, kSizeFixedAspect}, // 16:9 at scale 2
      {2, 1, 0, 0, 0, 0, 796, 448, kSizeFixedAspect}, // custom widescreen off: fixed aspect
      {3, 1, 1, 0, 2560, 1440, 1195, 672, kSizeAdaptive},
      {8, 1, 1, 0, 2560, 1440, 2560, 1440, kSizeAdaptive},  // capped by the display
      {3, 1, 1, 0, 0, 0, 1195, 672, kSizeAdaptive},         // no display known: 16:9
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    int label = video_window_size(c.scale, c.ws, c.custom, c.aspect, c.dw, c.dh, &w, &h);
    EXPECT_EQ(w, c.w) << c.scale << "/" << c.ws << "/" << c.dw;
    EXPECT_EQ(h, c.h) << c.scale << "/" << c.ws << "/" << c.dw;
    EXPECT_EQ(label, c.label) << c.scale << "/" << c.ws << "/" << c.dw;
  }
}

// The window never opens larger than the display's usable bounds: it shrinks
// keeping its proportions, and no side passes its bound.
TEST(WindowSize, FitsTheUsableBounds) {
  const struct {
    int w, h, max_w, max_h;
    int fit_w, fit_h, shrank;
  } cases[] = {
      {2560, 1792, 1600, 1000, 1428, 1000, 1},  // scale 8 on a 1600 x 1000 desktop: height bound
      {1920, 1344, 1600, 1000, 1428, 1000, 1},
      {3200, 1000, 1600, 1000, 1600, 500, 1},   // width bound
      {640, 448, 1600, 1000, 640, 448, 0},      // fits already
      {1600, 1000, 1600, 1000, 1600, 1000, 0},  // exactly the bounds
      {2560, 1792, 0, 0, 2560, 1792, 0},        // bounds unknown
  };
  for (const auto& c : cases) {
    int w = c.w, h = c.h;
    EXPECT_EQ(video_fit_window(&w, &h, c.max_w, c.max_h), c.shrank) << c.w << "x" << c.h;
    EXPECT_EQ(w, c.fit_w) << c.w << "x" << c.h << " in " << c.max_w << "x" << c.max_h;
    EXPECT_EQ(h, c.fit_h) << c.w << "x" << c.h << " in " << c.max_w << "x" << c.max_h;
  }
}

// With a window manager's frame (title bar and borders) the window and its
// frame together fit the usable bounds.
TEST(WindowSize, FitsTheUsableBoundsWithItsFrame) {
  const struct {
    int w, h, top, left, bottom, right;
    int fit_w, fit_h, shrank;
  } cases[] = {
      {2560, 1792, 20, 0, 0, 0, 1400, 980, 1},  // scale 8 under a 20-pixel title bar
      {1600, 1120, 20, 0, 0, 0, 1400, 980, 1},  // scale 5
      {2560, 1792, 10, 10, 10, 10, 1400, 980, 1},
      {3200, 1000, 0, 50, 0, 50, 1500, 468, 1},  // side borders: width bound
      {1280, 896, 20, 0, 0, 0, 1280, 896, 0},   // fits with its frame
      {1428, 1000, 1, 0, 0, 0, 1426, 999, 1},   // one row of frame is enough to shrink
      {2560, 1792, 0, 0, 0, 0, 1428, 1000, 1},  // no frame: the usable bounds alone
  };
  for (const auto& c : cases) {
    int w = c.w, h = c.h;
    EXPECT_EQ(video_fit_window_framed(&w, &h, 1600, 1000, c.top, c.left, c.bottom, c.right), c.shrank)
        << c.w << "x" << c.h << " frame " << c.top << "," << c.left;
    EXPECT_EQ(w, c.fit_w) << c.w << "x" << c.h << " frame " << c.top << "," << c.left;
    EXPECT_EQ(h, c.fit_h) << c.w << "x" << c.h << " frame " << c.top << "," << c.left;
    EXPECT_LE(w + c.left + c.right, 1600);
    EXPECT_LE(h + c.top + c.bottom, 1000);
  }
  int w = 2560, h = 1792;
  EXPECT_EQ(video_fit_window_framed(&w, &h, 0, 0, 20, 0, 0, 0), 0) << "bounds unknown";
  EXPECT_EQ(w, 2560);
}

// Where a window goes on the usable bounds (1600 x 1000 at 0,0, or 1600 x 960
// below a 40-pixel panel) with its frame: moved no further than needed, or
// centred; top left first where it cannot fit.
TEST(WindowSize, PlacesTheWindowWithItsFrameOnTheUsableBounds) {
  const struct {
    const char* what;
    int usable_y, usable_h;
    int x, y, w, h, top, left, bottom, right, centre;
    int to_x, to_y;
  } cases[] = {
      {"inside: stays", 0, 1000, 100, 100, 640, 448, 0, 0, 0, 0, 0, 100, 100},
      {"grown past the right and bottom", 0, 1000, 480, 276, 1280, 896, 0, 0, 0, 0, 0, 320, 104},
      {"with a frame", 0, 1000, 480, 276, 1280, 896, 20, 1, 5, 1, 0, 319, 99},
      {"past the top left", 0, 1000, -50, -10, 640, 448, 20, 1, 5, 1, 0, 1, 20},
      {"below a panel", 40, 960, 100, 10, 640, 448, 20, 1, 5, 1, 0, 100, 60},
      {"centred", 0, 1000, 0, 0, 1392, 975, 20, 1, 5, 1, 1, 104, 20},
      {"centred, no frame", 0, 1000, 900, 900, 1428, 1000, 0, 0, 0, 0, 1, 86, 0},
      {"larger than the bounds: top left", 0, 1000, 300, 300, 1700, 1100, 20, 1, 5, 1, 0, 1, 20},
  };
  for (const auto& c : cases) {
    int x = c.x, y = c.y;
    video_place_window_framed(&x, &y, c.w, c.h, SDL_Rect{0, c.usable_y, 1600, c.usable_h}, c.top, c.left, c.bottom,
                              c.right, c.centre);
    EXPECT_EQ(x, c.to_x) << c.what;
    EXPECT_EQ(y, c.to_y) << c.what;
  }
}

TEST(WindowSize, InternalScaleFromSettingAndEnvironment) {
  struct Case {
    int config;
    const char* env;
    int scale, hd;
  } cases[] = {
      {1, nullptr, 1, 0}, {3, nullptr, 3, 1}, {0, nullptr, 1, 0},   {65, nullptr, 1, 0},
      {2, "", 2, 1},      // empty variable: HD at the configured scale
      {1, "4", 4, 1},     {1, "4x", 1, 1},  // trailing letters: ignored as a scale, still HD
      {2, "65", 2, 1},    {1, "0", 1, 1},   {1, "64", 64, 1},
  };
  for (const Case& c : cases) {
    int hd = -1;
    EXPECT_EQ(video_internal_scale(c.config, c.env, &hd), c.scale) << c.config << " " << (c.env ? c.env : "unset");
    EXPECT_EQ(hd, c.hd) << c.config << " " << (c.env ? c.env : "unset");
  }
}

}  // namespace
