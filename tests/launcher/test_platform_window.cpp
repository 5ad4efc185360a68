// The launcher window: sizing, placement, UI scale, the desktop scale and the
// boot-timing marks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

#include "child_process.h"
#include "launcher/shell/platform_window.h"
#include "launcher_test_util.h"
#include "tests/support/xvfb.h"

namespace {

// Checks how the launcher's window size, position and scale follow from the screen, the borders
// and environment overrides, and what the desktop scale and boot timing code prints. The geometry
// tests open no window: they pass in rectangles and scales and compare the numbers that come back.
// The printing tests run the code through stderr_of_child with the environment each run needs and
// compare the text. Only the X11 scale test needs a display, and it starts its own server.
TEST(LauncherWindow, CreationSizeShrinksToTheUsableArea) {
  const LauncherBounds hd{0, 0, 1280, 720}, big{0, 0, 3840, 2160}, tiny{0, 0, 700, 500};
  // One factor shrinks both sides to the usable area less 64 each way. On 1280 x 720 the height
  // left is 656, so 1100 x 880 is scaled by 656 / 880 to 820 x 656. The floors then apply to
  // single sides and may change the shape: 1000 x 1600 comes to 410 x 656 and is widened to 820.
  // On 700 x 500 the result stays at 545 x 436.
  struct Case {
    const char* what;
    int w, h;
    const LauncherBounds* usable;
    float forced;
    int want_w, want_h;
  } cases[] = {
      {"too tall for 1280x720: 820 floor, room height", 1100, 880, &hd, 0.0f, 820, 656},
      {"fits", 1100, 880, &big, 0.0f, 1100, 880},
      {"no bounds", 1100, 880, nullptr, 0.0f, 1100, 880},
      {"forced scale 2", 1100, 880, &big, 2.0f, 2200, 1760},
      {"narrow result: 820 floor", 1000, 1600, &hd, 0.0f, 820, 656},
      {"low result: 600 floor", 2400, 1000, &hd, 0.0f, 1216, 600},
      {"small desktop: no floors", 1100, 880, &tiny, 0.0f, 545, 436},
      {"zero request untouched", 0, 0, &hd, 0.0f, 0, 0},
  };
  for (const auto& c : cases) {
    // Starting at -1 shows an output that was never written, even in the row that expects zeros.
    int w = -1, h = -1;
    launcher_window_create_size(c.w, c.h, c.usable, c.forced, &w, &h);
    EXPECT_EQ(w, c.want_w) << c.what;
    EXPECT_EQ(h, c.want_h) << c.what;
  }
}

TEST(LauncherWindow, PlacementFitsTheRoomOrMaximises) {
  const LauncherBounds hd{0, 0, 1280, 720};
  // Unlike the creation size, the sides are cut separately: the height drops to 688 while the
  // width stays 1100, within 1280 - 32 = 1248. Having been cut, the window asks to be maximised.
  const LauncherPlacement p = launcher_window_placement(1100, 880, 1.0f, hd, LauncherBorders{});
  EXPECT_EQ(p.width, 1100);
  EXPECT_EQ(p.height, 688);  // 720 - 2 x 16
  EXPECT_TRUE(p.maximise);

  const LauncherPlacement q = launcher_window_placement(1100, 880, 2.0f, LauncherBounds{0, 0, 3840, 2160},
                                                        LauncherBorders{30, 1, 1, 1});
  EXPECT_EQ(q.width, 2200);
  EXPECT_EQ(q.height, 1760);
  EXPECT_FALSE(q.maximise);

  const LauncherPlacement borders = launcher_window_placement(1100, 700, 1.0f, hd, LauncherBorders{40, 4, 4, 4});
  EXPECT_EQ(borders.width, 1100);
  EXPECT_EQ(borders.height, 720 - 40 - 4 - 32);
  EXPECT_TRUE(borders.maximise);
}

TEST(LauncherWindow, PlaceWindowCentresWithinTheBoundsAndBorders) {
  // The borders are given top first, then left. In the second row the room left over is 1280 -
  // 1100 - 4 = 176 across and 720 - 656 - 32 = 32 down; half of each plus the left or top border
  // gives 90 and 46. In the third row the window is larger than the bounds, so the offset is held
  // at 0 and only corner plus border remains.
  struct Case {
    LauncherBounds b;
    int w, h;
    LauncherBorders borders;
    int x, y;
  } cases[] = {
      {{0, 0, 1280, 720}, 1100, 656, {0, 0, 0, 0}, 90, 32},
      {{0, 0, 1280, 720}, 1100, 656, {30, 2, 2, 2}, 90, 46},
      {{100, 50, 800, 600}, 1000, 700, {10, 5, 0, 0}, 105, 60},  // never above or left of the corner
      {{0, 0, 1281, 721}, 1100, 656, {0, 0, 0, 0}, 90, 32},      // division truncates
  };
  for (const auto& c : cases) {
    int x = 0, y = 0;
    launcher_place_position(c.b, c.w, c.h, c.borders, &x, &y);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(LauncherWindow, ForcedScaleAndBoundsFromTheEnvironment) {
  struct Case {
    const char* value;
    float want;
  } scales[] = {{"2", 2.0f}, {"4", 4.0f}, {"4.5", 0.0f}, {"1", 0.0f}, {"", 0.0f}, {"abc", 0.0f}, {"1.5", 1.5f}};
  // Zero means that no scale is forced, and it is also the result for a refused value. 4 is still
  // accepted, 4.5 and 1 are not.
  for (const auto& c : scales) {
    setenv("ZUD_FORCE_SCALE", c.value, 1);
    EXPECT_FLOAT_EQ(launcher_forced_scale(), c.want) << c.value;
  }
  unsetenv("ZUD_FORCE_SCALE");
  EXPECT_FLOAT_EQ(launcher_forced_scale(), 0.0f);

  struct BoundsCase {
    const char* value;
    bool ok;
    int w, h;
  } bounds[] = {{"1280x720", true, 1280, 720}, {"0x720", false, 0, 0}, {"1280", false, 0, 0},
                {"-5x10", false, 0, 0},        {"", false, 0, 0}};
  for (const auto& c : bounds) {
    setenv("ZUD_FORCE_USABLE_BOUNDS", c.value, 1);
    // The sevens show that an accepted value also sets the corner to 0, 0 and not just the size.
    LauncherBounds b{7, 7, 7, 7};
    EXPECT_EQ(forced_usable_bounds(&b), c.ok) << c.value;
    if (c.ok) {
      EXPECT_EQ(b.x, 0);
      EXPECT_EQ(b.y, 0);
      EXPECT_EQ(b.w, c.w);
      EXPECT_EQ(b.h, c.h);
    }
  }
  unsetenv("ZUD_FORCE_USABLE_BOUNDS");
}

TEST(LauncherWindow, MetricsFromWindowDrawableAndScale) {
  // The logical size is the window size divided by pixel_ratio, and ui_scale is the drawable size
  // over the logical size. With the high-density drawable that is 1100 / 1 = 1100 and 2200 / 1100
  // = 2. A zero window has no such quotient, so it takes the desktop scale and a ratio of 1.
  struct Case {
    const char* what;
    int ww, wh, dw, dh;
    float desktop, forced;
    float scale, ratio;
    int lw, lh;
  } cases[] = {
      {"forced 2 on an unscaled system", 2200, 1760, 2200, 1760, 1.0f, 2.0f, 2.0f, 2.0f, 1100, 880},
      {"plain", 1100, 880, 1100, 880, 1.0f, 0.0f, 1.0f, 1.0f, 1100, 880},
      {"high-density drawable", 1100, 880, 2200, 1760, 1.0f, 0.0f, 2.0f, 1.0f, 1100, 880},
      {"desktop 1.5", 1650, 1320, 1650, 1320, 1.5f, 0.0f, 1.5f, 1.5f, 1100, 880},
      {"zero window", 0, 0, 0, 0, 1.5f, 0.0f, 1.5f, 1.0f, 0, 0},
  };
  for (const auto& c : cases) {
    LauncherPlatform p{};
    launcher_metrics_compute(&p, c.ww, c.wh, c.dw, c.dh, c.desktop, c.forced);
    EXPECT_FLOAT_EQ(p.ui_scale, c.scale) << c.what;
    EXPECT_FLOAT_EQ(p.pixel_ratio, c.ratio) << c.what;
    EXPECT_EQ(p.logical_width, c.lw) << c.what;
    EXPECT_EQ(p.logical_height, c.lh) << c.what;
  }
}

TEST(LauncherWindow, DesktopScaleWithoutX11) {
  const char* src = nullptr;
  EXPECT_FLOAT_EQ(launcher_desktop_scale_detect(nullptr, &src), 1.0f);
  EXPECT_STREQ(src, "no video driver");
  EXPECT_FLOAT_EQ(launcher_desktop_scale_detect("wayland", &src), 1.0f);
  EXPECT_STREQ(src, "wayland");
}

// An X server without resources, so Xlib reads $HOME/.Xdefaults.
class DesktopScaleX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!start_xvfb(&xvfb_, &display_)) GTEST_SKIP() << "Xvfb is not available";
  }
  void TearDown() override {
    // TearDown runs after a skip too, with xvfb_ still 0, and kill with pid 0 would signal the
    // test program's own process group.
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }
  std::string scale_line(const char* dpi, const char* gdk) {
    // A null dpi leaves the file as it is, so one written by an earlier call still counts until
    // the test removes it.
    if (dpi) scratch_.put(".Xdefaults", std::string("Xft.dpi: ") + dpi + "\n");
    return stderr_of_child({{"DISPLAY", display_.c_str()},
                            {"HOME", scratch_.at("").c_str()},
                            {"XENVIRONMENT", nullptr},
                            {"GDK_SCALE", gdk}},
                           [] {
                             launcher_desktop_scale("x11");
                             launcher_desktop_scale("x11");  // remembered: no second line
                           });
  }
  pid_t xvfb_ = 0;
  std::string display_;
  ScratchDir scratch_;
};

TEST_F(DesktopScaleX11, XftDpiThenGdkScaleThenDefault) {
  // The scale is the dpi over 96: 144 gives 1.50 and GDK_SCALE is not used. 48 would give 0.50 and
  // is raised to 1.00. Without the resource GDK_SCALE decides, with 0 treated as no value and 9
  // held at 4.
  EXPECT_EQ(scale_line("144", "3"), "[launcher] desktop scale 1.50 (Xft.dpi)\n");
  EXPECT_EQ(scale_line("48", nullptr), "[launcher] desktop scale 1.00 (Xft.dpi)\n");
  std::remove(scratch_.at(".Xdefaults").c_str());
  EXPECT_EQ(scale_line(nullptr, "2"), "[launcher] desktop scale 2.00 (GDK_SCALE)\n");
  EXPECT_EQ(scale_line(nullptr, "0"), "[launcher] desktop scale 1.00 (default)\n");
  EXPECT_EQ(scale_line(nullptr, "9"), "[launcher] desktop scale 4.00 (GDK_SCALE)\n");
}

std::string timing_output(const char* zud, const char* psx) {
  return stderr_of_child({{"ZUD_BOOT_TIMING", zud}, {"PSX_LAUNCHER_BOOT_TIMING", psx}}, [] {
    launcher_boot_timing_mark("vui:run_window:enter");
    launcher_boot_timing_mark("");
    launcher_boot_timing_mark("vui:platform_closed");
  });
}

TEST(LauncherBootTiming, MarksFollowTheSwitches) {
  EXPECT_EQ(timing_output("0", nullptr), "");
  EXPECT_EQ(timing_output(nullptr, nullptr), "");
  EXPECT_EQ(timing_output("", nullptr), "");
  // The times vary from run to run, so the pattern fixes only their layout and captures the label.
  const std::regex line(R"(\[boot-timing\] \+ {0,6}\d+\.\d ms  total  {0,6}\d+\.\d ms  (\S+)\n)");
  // The last pair shows that an empty PSX switch counts as not set, which leaves the decision to
  // the other one.
  for (const auto& [zud, psx] : {std::pair<const char*, const char*>{"1", nullptr}, {"0", "yes"}, {"1", ""}}) {
    const std::string out = timing_output(zud, psx);
    std::vector<std::string> labels;
    for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it) labels.push_back((*it)[1]);
    ASSERT_EQ(labels.size(), 3u) << out;
    EXPECT_EQ(labels[0], "vui:run_window:enter");
    EXPECT_EQ(labels[1], "?");
    EXPECT_EQ(labels[2], "vui:platform_closed");
  }
  EXPECT_EQ(timing_output("1", "0"), "");  // the PSX switch wins when set
}

}  // namespace
