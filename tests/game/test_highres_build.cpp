// High-resolution frame build: argument checks, road groups and smoothed
// edges, sub-row interpolation, area-weighted painting, terrain kept under
// sprites, the linear filter with its mask file, and the build's time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/qd2_actors.h"
#include "game/qd2_highres.h"
#include "game/qd2_video.h"
#include "golden_picture.h"
#include "game_test_util.h"
#include "runtime/vdp_render.h"
#include "runtime/video_hooks.h"
#include "test_widescreen_fixture.h"

namespace {

using namespace qd2hr;

// Palette 0 colour numbers of the fixture.
constexpr uint8_t kSky = 1, kGrass = 5, kRoad = 6, kMark = 13, kKerb = 14, kCar = 15;
constexpr uint16_t kCram[16] = {0x0000, 0x0E86, 0x0E64, 0x0EA8, 0x0642, 0x04A2, 0x0666, 0x0282,
                                0x0EEE, 0x000E, 0x0EEE, 0x0000, 0x0420, 0x0EEE, 0x000E, 0x002E};
constexpr uint32_t kSerial = 41;

uint32_t argb(uint8_t c) { return duravur_dac_colors[gvdp_dac_index(kCram[c & 15])]; }
int red(uint32_t c) { return int(c >> 16 & 0xFF); }
int green(uint32_t c) { return int(c >> 8 & 0xFF); }
int blue(uint32_t c) { return int(c & 0xFF); }

struct Mark {
  int start, end;  // plane columns, end exclusive
  uint8_t colour;
};

// A synthetic captured frame: capture tables filled directly, the picture
// drawn from them the way the line renderer would (native pixels repeated).
struct Frame {
  int scale, W, N, P, M;
  std::vector<uint32_t> picture;

  Frame(int s, int w, int n) : scale(s), W(w), N(n), P(w / s), M((w / s - n) / 2) {
    g_qd2_highres_scale = s;
    g_host_video.linear_filter = 0;
    g_qd2_prepared_count = 0;
    unsetenv("QD2_HIGHRES_FILTER_MASK_FRAME");
    unsetenv("QD2_HIGHRES_FILTER_MASK_PATH");
    s_serial = kSerial;
    std::memset(s_rows, 0, sizeof(s_rows));
    std::memset(s_runs, 0, sizeof(s_runs));
    for (int y = 0; y < kLines; ++y) {
      s_row_serial[y] = kSerial;
      s_native_serial[y] = kSerial;
      s_native_width[y] = P;
      std::memset(s_native_foreground[y], 0, sizeof(s_native_foreground[y]));
      RaceRowCapture& r = s_rows[y];
      for (int i = 0; i < 16; ++i) r.cram[i] = kCram[i];
      r.regs[7] = kSky;
      r.band_row = int16_t(y);
    }
    reset_build();
  }

  // Road line y: grass, road [left, right) with its marking runs, grass.
  void road(int y, int left, int right, std::vector<Mark> marks = {}, int hscroll_b = 0) {
    RoadRunList& r = s_runs[y];
    r = RoadRunList{};
    auto add = [&](int start, uint8_t c) {
      r.starts[r.count] = int16_t(start);
      r.colours[r.count] = c;
      ++r.count;
    };
    add(-256, kGrass);
    r.left_run = r.count;
    add(left, kRoad);
    for (const Mark& m : marks) {
      add(m.start, m.colour);
      if (m.end < right) add(m.end, kRoad);
    }
    r.right_run = uint8_t(r.count - 1);
    add(right, kGrass);
    r.starts[r.count] = 256;
    r.complete = 1;
    s_rows[y].row_flags = kBandRoad;
    s_rows[y].hscroll_b = int16_t(hscroll_b);
  }

  int origin(int y) const { return M + ((s_rows[y].hscroll_b + 128) & 0x1FF) - 128; }

  // Colour of native column x as the line renderer would draw it.
  uint32_t native(int y, int x) const {
    const RoadRunList& r = s_runs[y];
    if (!(s_rows[y].row_flags & 1)) return argb(kSky);
    int off = x - origin(y);
    off = off < -256 ? -256 : off > 255 ? 255 : off;
    int k = 0;
    while (k + 1 < r.count && r.starts[k + 1] <= off) ++k;
    return argb(r.colours[k]);
  }

  // Draws the 224 presented lines and the native captures.
  void draw() {
    picture.assign(size_t(W) * kLines * scale, 0xDEADBEEFu);
    for (int y = 0; y < kLines; ++y) {
      for (int x = 0; x < P; ++x) {
        const uint32_t c = native(y, x);
        s_native_rgb[y][x] = c;
        for (int k = 0; k < scale; ++k) picture[size_t(y) * W + x * scale + k] = c;
      }
    }
  }

  // A native pixel drawn over (a sprite), in the picture and the capture.
  void cover(int y, int x, uint32_t c, bool foreground) {
    s_native_rgb[y][x] = c;
    s_native_foreground[y][x] = foreground;
    for (int k = 0; k < scale; ++k) picture[size_t(y) * W + x * scale + k] = c;
  }

  int build(int first = 0, int end = kLines, uint64_t frame = 0) {
    return qd2_highres_build(frame, picture.data(), W, W, N, first, end);
  }
  uint32_t at(int row, int col) const { return picture[size_t(row) * W + col]; }
};

TEST(HighresBuild, RefusedArgumentsLeaveThePictureUntouched) {
  struct Case {
    const char* what;
    int scale, W, stride, N, first, end;
    bool null_picture;
  } cases[] = {
      {"scale 1", 1, 512, 512, 256, 0, 224, false},
      {"null picture", 2, 512, 512, 256, 0, 224, true},
      {"no width", 2, 0, 512, 256, 0, 224, false},
      {"stride below width", 2, 512, 510, 256, 0, 224, false},
      {"width not a multiple of the scale", 3, 769, 769, 256, 0, 224, false},
      {"presented width below native", 2, 500, 500, 256, 0, 224, false},
      {"row wider than the source buffer", 2, 4098, 4098, 256, 0, 224, false},
      {"row wider than the source buffer at scale 4", 4, 4100, 4100, 256, 0, 224, false},
      {"empty row range", 2, 512, 512, 256, 100, 100, false},
      {"row range past the frame", 2, 512, 512, 256, 0, 225, false},
  };
  for (const Case& c : cases) {
    Frame f(2, 512, 256);
    f.road(120, -40, 40);
    g_qd2_highres_scale = c.scale;
    std::vector<uint32_t> pic(size_t(c.stride > c.W ? c.stride : c.W) * kLines * 4 + 16);
    for (size_t i = 0; i < pic.size(); ++i) pic[i] = uint32_t(i * 2654435761u);
    const std::vector<uint32_t> before = pic;
    EXPECT_EQ(qd2_highres_build(0, c.null_picture ? nullptr : pic.data(), c.stride, c.W, c.N, c.first, c.end), 0)
        << c.what;
    EXPECT_TRUE(pic == before) << c.what;
    EXPECT_EQ(s_build_frames, 0u) << c.what;
  }
}

TEST(HighresBuild, LinesWithoutRoadAreRepeatedIntoScaleRows) {
  for (int s = 2; s <= 4; ++s) {
    Frame f(s, 256 * s, 256);
    // Line 100's edge would be smoothed and interpolated, but its capture is
    // stale: it is copied, and its neighbours stand alone with raw edges.
    f.road(99, 100, 160), f.road(100, 104, 160), f.road(101, 100, 160);
    s_row_serial[100] = kSerial - 1;
    f.draw();
    for (int y = 0; y < kLines; ++y)
      if (y < 99 || y > 101) f.picture[size_t(y) * f.W + 7] = 0xFF000000u | uint32_t(y);
    const std::vector<uint32_t> src(f.picture.begin(), f.picture.begin() + size_t(f.W) * kLines);
    ASSERT_EQ(f.build(), 224 * s);
    for (int y = 0; y < kLines; ++y) {
      for (int j = 0; j < s; ++j) {
        ASSERT_EQ(0, std::memcmp(&f.picture[(size_t(y) * s + j) * f.W], &src[size_t(y) * f.W], size_t(f.W) * 4))
            << "scale " << s << " line " << y << " sub-row " << j;
      }
    }
    EXPECT_EQ(s_build_frames, 1u);
    EXPECT_EQ(s_road[100].valid, 0u);
    // The same frame with line 100 current is repainted.
    f.picture.assign(f.picture.size(), 0);
    std::copy(src.begin(), src.end(), f.picture.begin());
    s_row_serial[100] = kSerial;
    f.build();
    EXPECT_NE(0, std::memcmp(&f.picture[size_t(100) * s * f.W], &src[size_t(100) * f.W], size_t(f.W) * 4)) << s;
  }
}

TEST(HighresBuild, RoadLinesAndGroups) {
  Frame f(2, 512, 256);
  for (int y = 10; y <= 14; ++y) f.road(y, -40, 40);
  s_rows[13].band_row = 12 + 9;  // more than 8 rows on: a new group
  for (int y = 13; y <= 14; ++y) s_rows[y].band_row = int16_t(21 + y - 13);
  f.road(20, -40, 40);
  s_runs[20].complete = 0;  // incomplete run list: not a road line
  f.road(30, -40, 40);
  s_rows[30].vscroll = uint32_t(420) << 16;  // plane B line 450
  f.road(40, -40, 40);
  f.road(41, -40, 40);
  s_rows[40].vscroll = s_rows[41].vscroll = uint32_t(247) << 16;  // plane B lines 287 and 288: halves differ
  s_rows[40].band_row = s_rows[41].band_row = 5;
  f.road(50, -40, 40);
  s_runs[50].right_run = 9;  // indices outside the run list
  f.road(60, -40, 40, {}, 400);
  f.draw();
  ASSERT_EQ(f.build(), 448);
  struct Case {
    int y;
    uint32_t valid;
    uint32_t group;
  } cases[] = {{10, 1, 1}, {12, 1, 1}, {13, 1, 2}, {14, 1, 2}, {20, 0, 0}, {30, 0, 0},
               {40, 1, 3}, {41, 1, 4}, {50, 0, 0}, {60, 1, 5}};
  for (const Case& c : cases) {
    EXPECT_EQ(s_road[c.y].valid, c.valid) << c.y;
    EXPECT_EQ(s_road[c.y].group, c.group) << c.y;
  }
  EXPECT_EQ(s_road[10].origin, 0);
  EXPECT_EQ(s_road[10].raw_left, -40);
  EXPECT_EQ(s_road[10].raw_right, 40);
  EXPECT_EQ(s_road[60].origin, -112);  // 400 is -112 in the atlas's signed range
}

TEST(HighresBuild, EdgeFitsByWindowSize) {
  Frame f(2, 512, 256);
  // A group of two: too few lines for a fit.
  f.road(20, 100, 160), f.road(21, 103, 170);
  // A group of three and one of four: straight lines.
  f.road(30, 100, 160), f.road(31, 101, 160), f.road(32, 100, 160);
  const int g4[4] = {100, 101, 100, 102};
  for (int i = 0; i < 4; ++i) f.road(50 + i, g4[i], 160);
  // Eleven lines: quadratics.
  const int g11[11] = {100, 101, 103, 102, 104, 106, 105, 107, 108, 110, 109};
  for (int i = 0; i < 11; ++i) f.road(60 + i, g11[i], 200);
  for (int y = 20; y < 80; ++y) s_rows[y].band_row = 0;  // keep neighbours together
  f.draw();
  f.build();
  struct Case {
    int y;
    double left;
  } cases[] = {
      {20, 100}, {21, 103},                                      // raw
      {31, 100.339622641509},                                    // straight line, window 3
      {50, 100.033071638862}, {51, 100.499741691063}, {53, 101.506575073602},
      {60, 100.156319716901}, {62, 102.115533081920}, {65, 104.976689976690},
  };
  for (const Case& c : cases) EXPECT_NEAR(s_road[c.y].left, c.left, 1e-9) << c.y;
  EXPECT_EQ(s_road[51].right, 160);
}

TEST(HighresBuild, EdgesThatWouldCrossKeepTheirRawValues) {
  // Lines 40-42: line 40's fits give left 100.48 and right 101.36, less than
  // a column apart, so both keep the captured 100 and 102; line 41 is fitted.
  Frame f(2, 512, 256);
  f.road(40, 100, 102), f.road(41, 102, 103), f.road(42, 101, 108);
  f.draw();
  f.build();
  EXPECT_EQ(s_road[40].left, 100);
  EXPECT_EQ(s_road[40].right, 102);
  EXPECT_NEAR(s_road[41].left, 101.009433962264, 1e-9);
  EXPECT_NEAR(s_road[41].right, 104.320754716981, 1e-9);
}

TEST(HighresBuild, SmoothedEdgesStayWithinOneAndAHalfColumns) {
  Frame f(3, 768, 256);
  uint32_t seed = 12345;
  auto rnd = [&](int n) { return int((seed = seed * 1103515245u + 12345u) >> 16) % n; };
  for (int y = 100; y < 180; ++y) {
    const int l = -60 + rnd(20) * (rnd(4) ? 1 : 4);
    f.road(y, l, l + 2 + rnd(60));
    s_rows[y].band_row = 10;
  }
  // A spike: one line far off its neighbours is pulled back by at most 1.5.
  f.road(140, 40, 200);
  for (int y = 135; y <= 145; ++y)
    if (y != 140) f.road(y, 0, 60);
  f.draw();
  f.build();
  for (int y = 100; y < 180; ++y) {
    const RoadLine& r = s_road[y];
    ASSERT_TRUE(r.valid) << y;
    EXPECT_LE(std::fabs(r.left - r.raw_left), 1.5) << y;
    EXPECT_LE(std::fabs(r.right - r.raw_right), 1.5) << y;
    EXPECT_TRUE(r.right >= r.left + 1 || (r.left == r.raw_left && r.right == r.raw_right)) << y;
  }
  EXPECT_EQ(s_road[140].left, s_road[140].raw_left - 1.5);
  EXPECT_EQ(s_road[140].right, s_road[140].raw_right - 1.5);
}

// First output column of road colour in an output row, searching from col.
int first_road(const Frame& f, int row, int col = 0) {
  for (int x = col; x < f.W; ++x)
    if (f.at(row, x) == argb(kRoad)) return x;
  return -1;
}
int first_of(const Frame& f, int row, uint32_t c, int col = 0) {
  for (int x = col; x < f.W; ++x)
    if (f.at(row, x) == c) return x;
  return -1;
}

TEST(HighresBuild, SubRowsMoveTowardsTheNeighbourLine) {
  // Scale 2: t = -0.25 and +0.25.
  {
    Frame f(2, 512, 256);
    f.road(100, 100, 160), f.road(101, 104, 160);  // origin 0: plane columns are native columns
    f.draw();
    f.build();
    EXPECT_EQ(first_road(f, 200), 200);      // line 100, j 0: no road line above
    EXPECT_EQ(first_road(f, 201), 2 * 101);  // j 1: a quarter towards 104
    EXPECT_EQ(first_road(f, 202), 2 * 103);  // line 101, j 0: a quarter towards 100
    EXPECT_EQ(first_road(f, 203), 2 * 104);  // j 1: no road line below
  }
  // Scale 3: the middle sub-row keeps the line's own edges.
  {
    Frame f(3, 768, 256);
    f.road(100, 100, 160), f.road(101, 103, 160);
    f.draw();
    f.build();
    EXPECT_EQ(first_road(f, 302), 3 * 101);  // line 100, j 2: t = 1/3
    EXPECT_EQ(first_road(f, 303), 3 * 102);  // line 101, j 0: t = -1/3
    EXPECT_EQ(first_road(f, 304), 3 * 103);  // j 1: t = 0
    EXPECT_EQ(first_road(f, 301), 3 * 100);
  }
  // A neighbour of another group is not used.
  {
    Frame f(2, 512, 256);
    f.road(100, 100, 160), f.road(101, 104, 160);
    s_rows[101].band_row = 120;
    f.draw();
    f.build();
    EXPECT_EQ(first_road(f, 201), 200);
    EXPECT_EQ(first_road(f, 202), 208);
  }
}

TEST(HighresBuild, InnerBoundariesFollowTheNeighbourOnlyWithTheSameRuns) {
  // Line 100: road 80..160 (origin 0) with a marking at 116..124
  // (relative 0.45-0.55); line 101 has it at 96..104 (0.2-0.3), or two.
  struct Case {
    const char* what;
    std::vector<Mark> below;
    int want_start, want_end;  // marking in line 100, sub-row 1, native columns
  } cases[] = {
      {"same runs: mode 5", {{96, 104, kMark}}, 111, 119},
      {"other run count: mode 1", {{96, 104, kMark}, {140, 144, kMark}}, 116, 124},
      {"other colour: mode 1", {{96, 104, kKerb}}, 116, 124},
  };
  for (const Case& c : cases) {
    Frame f(2, 512, 256);
    f.road(100, 80, 160, {{116, 124, kMark}});
    f.road(101, 80, 160, c.below);
    f.draw();
    f.build();
    EXPECT_EQ(first_of(f, 201, argb(kMark)), 2 * c.want_start) << c.what;
    EXPECT_EQ(first_of(f, 201, argb(kRoad), 2 * c.want_start), 2 * c.want_end) << c.what;
    // Sub-row 0 has no neighbour above: the captured marking.
    EXPECT_EQ(first_of(f, 200, argb(kMark)), 2 * 116) << c.what;
  }
}

// Round to nearest of a weighted pair of channels, weights a/d and (d-a)/d.
int mix(int x, int y, int a, int d) { return (x * a + y * (d - a) + d / 2) / d; }

TEST(HighresBuild, BoundaryPixelsTakeTheAreaWeightedColour) {
  // Line 100: road 100..200 (native) with a marking from 150; line 101: road
  // 101..200 without a marking (mode 1). Sub-row 1: L = 100.25, the marking
  // boundary keeps its relative place: 100.25 + 0.5 x 99.75 = 150.125.
  Frame f(2, 512, 256);
  f.road(100, 100, 200, {{150, 200, kMark}});
  f.road(101, 101, 200);
  f.draw();
  f.build();
  const uint32_t g = argb(kGrass), r = argb(kRoad), m = argb(kMark);
  const uint32_t edge = f.at(201, 200);  // [100, 100.5): half grass, half road
  EXPECT_EQ(edge >> 24, 0xFFu);
  EXPECT_EQ(red(edge), mix(red(g), red(r), 1, 2));
  EXPECT_EQ(green(edge), mix(green(g), green(r), 1, 2));
  EXPECT_EQ(blue(edge), mix(blue(g), blue(r), 1, 2));
  EXPECT_EQ(f.at(201, 201), r);
  EXPECT_EQ(f.at(201, 199), g);
  const uint32_t inner = f.at(201, 300);  // [150, 150.5): a quarter road, three quarters marking
  EXPECT_EQ(red(inner), mix(red(r), red(m), 1, 4));
  EXPECT_EQ(green(inner), mix(green(r), green(m), 1, 4));
  EXPECT_EQ(blue(inner), mix(blue(r), blue(m), 1, 4));
  EXPECT_EQ(f.at(201, 301), m);
  EXPECT_EQ(f.at(201, 299), r);
}

TEST(HighresBuild, RoadUnderASpriteIsKept) {
  // Line 100 alone; lines 101-102 a group of two whose sub-row 203 moves the
  // left edge from 80 to 81, so column 80 would turn to grass when repainted.
  for (const bool foreground : {false, true}) {
    Frame f(2, 512, 256);
    f.road(100, 80, 180), f.road(101, 80, 180), f.road(102, 84, 180);
    s_rows[100].band_row = 50;
    s_rows[101].band_row = s_rows[102].band_row = 70;
    f.draw();
    const uint32_t car = argb(kCar);
    f.cover(100, 80, car, foreground);  // a sprite over the road's first column
    f.cover(101, 80, argb(kRoad), foreground);
    f.build();
    for (int j = 0; j < 4; ++j) EXPECT_EQ(f.at(200 + j / 2, 160 + j % 2), car) << j;
    EXPECT_EQ(f.at(203, 160), foreground ? argb(kRoad) : argb(kGrass));
    EXPECT_EQ(f.at(203, 161), foreground ? argb(kRoad) : argb(kGrass));
    EXPECT_EQ(f.at(203, 162), argb(kRoad));
  }
}

TEST(HighresBuild, LinearFilterRepaintsTheRoadAndBlendsTheSpriteBack) {
  Frame f(2, 512, 256);
  for (int y = 0; y < kLines; ++y) f.road(y, 80, 180);
  for (int y = 0; y < kLines; ++y) s_rows[y].band_row = 10;
  f.draw();
  const uint32_t car = argb(kCar), road = argb(kRoad);
  f.cover(100, 128, car, true);
  g_host_video.linear_filter = 1;
  f.build();
  EXPECT_EQ(s_filtered_frames, 1u);
  // Output (256, 200) samples native (127.75, 99.75): the sprite pixel has
  // weight 3 x 3 of 16; the rest keeps the repainted road.
  const uint32_t c = f.at(200, 256);
  EXPECT_EQ(red(c), mix(red(car), red(road), 9, 16));
  EXPECT_EQ(green(c), mix(green(car), green(road), 9, 16));
  EXPECT_EQ(blue(c), mix(blue(car), blue(road), 9, 16));
  // (257, 201) samples (128.25, 100.25): also 9 of 16.
  EXPECT_EQ(f.at(201, 257), c);
  // Two columns on, nothing of the sprite: plain road.
  EXPECT_EQ(f.at(200, 260), road);
  // Sub-row 0 of line 101 samples 100.75 vertically: a quarter of the sprite's row.
  const uint32_t d = f.at(202, 256);
  EXPECT_EQ(red(d), mix(red(car), red(road), 3, 16));

  // A stale native capture turns the filter off for the frame.
  Frame g(2, 512, 256);
  g.draw();
  s_native_serial[5] = kSerial - 1;
  g_host_video.linear_filter = 1;
  g.build();
  EXPECT_EQ(s_filtered_frames, 0u);
  EXPECT_EQ(s_filter_incomplete, 1u);
}

TEST(HighresBuild, FilterMaskFileOfTheRequestedFrame) {
  const std::string dir = game_test::scratch_dir(), path = dir + "/mask.pgm";
  for (uint64_t frame : {uint64_t(6), uint64_t(7)}) {
    Frame f(2, 512, 256);
    for (int y = 100; y < 120; ++y) f.road(y, 80, 180);
    f.draw();
    for (int x = 0; x < f.P; ++x) s_native_rgb[7][x] = argb(kCar);  // above the crop: never sampled
    g_host_video.linear_filter = 1;
    setenv("QD2_HIGHRES_FILTER_MASK_FRAME", "8", 1);
    setenv("QD2_HIGHRES_FILTER_MASK_PATH", path.c_str(), 1);
    std::remove(path.c_str());
    f.build(8, 208, frame);
    unsetenv("QD2_HIGHRES_FILTER_MASK_FRAME");
    unsetenv("QD2_HIGHRES_FILTER_MASK_PATH");
    const std::vector<uint8_t> b = game_test::read_file(path);
    if (frame != 7) {
      EXPECT_TRUE(b.empty());
      continue;
    }
    const std::string head = "P5\n512 400\n255\n";
    ASSERT_EQ(b.size(), head.size() + 512u * 400u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + long(head.size())), head);
    const uint8_t* px = b.data() + head.size();
    auto mask = [&](int row, int col) { return int(px[size_t(row - 16) * 512 + col]); };
    EXPECT_EQ(mask(16, 0), 255);          // sky line: all foreground
    EXPECT_EQ(mask(220, 256), 0);         // inside the road lines
    EXPECT_EQ(mask(200, 256), (4 * 255 + 8) / 16);  // line 100's sub-row 0: a quarter from line 99
    // Rows outside the crop are not filtered; inside, rows are clamped to it.
    EXPECT_EQ(f.at(15, 0), argb(kSky));
    EXPECT_EQ(f.at(16, 0), argb(kSky));
  }
}

TEST(HighresBuild, WidescreenRowAtScaleThree) {
  // 320 presented columns at scale 3 around a 256-column native picture.
  struct Case {
    int hscroll_b, origin;
  } cases[] = {{0, 32}, {10, 42}, {383, 415}, {400, -80}};
  for (const Case& c : cases) {
    Frame f(3, 960, 256);
    EXPECT_EQ(f.M, 32);
    f.road(150, -20, 30, {}, c.hscroll_b);
    f.road(151, -20, 30, {}, c.hscroll_b);
    f.draw();
    ASSERT_EQ(f.build(), 672);
    EXPECT_EQ(s_road[150].origin, c.origin) << c.hscroll_b;
    EXPECT_EQ(s_road[150].raw_left, c.origin - 20) << c.hscroll_b;
    const int want = c.origin - 20 >= 0 && c.origin - 20 < 320 ? 3 * (c.origin - 20) : -1;
    if (want >= 0) {
      EXPECT_EQ(first_road(f, 450), want) << c.hscroll_b;
      EXPECT_EQ(f.at(450, want - 1), argb(kGrass)) << c.hscroll_b;
    }
  }
}

// ---------------------------------------------------------------- pictures

// A synthetic race scene: sky bands above a curved road in perspective with
// striped grass, alternating kerbs and a dashed centre line.
void race_scene(Frame& f) {
  for (int y = 0; y < 80; ++y) s_rows[y].regs[7] = (y / 10) & 1 ? 2 : kSky;
  for (int y = 80; y < kLines; ++y) {
    const double d = (y - 80) / 143.0;
    const int half = int(6 + 150 * d * d + 20 * d);
    const int bend = int(50 * std::sin(d * 2.6 + 0.5) - 20);
    const int left = bend - half, right = bend + half, kerb = 2 + half / 14;
    const uint8_t kerb_colour = (y / 4) & 1 ? kKerb : kMark;
    std::vector<Mark> marks = {{left, left + kerb, kerb_colour}};
    if ((y / 6) & 1) marks.push_back({bend - 1 - half / 40, bend + 1 + half / 40, kMark});
    marks.push_back({right - kerb, right, kerb_colour});
    f.road(y, left, right, marks, 128);  // plane column 0 at native column 128
    s_runs[y].colours[0] = s_runs[y].colours[s_runs[y].count - 1] = (y / 8) & 1 ? 7 : kGrass;
    s_rows[y].band_row = int16_t(y - 80);
  }
  f.draw();
  for (int y = 0; y < 80; ++y) {
    const uint32_t c = argb(s_rows[y].regs[7]);
    for (int x = 0; x < f.P; ++x) s_native_rgb[y][x] = c;
    std::fill(f.picture.begin() + long(y) * f.W, f.picture.begin() + long(y + 1) * f.W, c);
  }
}

// Output column of the first pixel of a row that is not the row's first colour.
int left_edge(const uint32_t* row, int w) {
  for (int x = 1; x < w; ++x)
    if (row[x] != row[0]) return x;
  return -1;
}

TEST(HighresBuild, PicturesOfASyntheticRaceSceneAtOneAndThreeTimes) {
  Frame f(3, 768, 256);
  race_scene(f);
  std::vector<uint32_t> native(256 * kLines);
  for (int y = 0; y < kLines; ++y) std::copy(s_native_rgb[y], s_native_rgb[y] + 256, &native[size_t(y) * 256]);
  check_picture("highres_road_1x.png", native.data(), 256, kLines);
  ASSERT_EQ(f.build(), 672);
  check_picture("highres_road_3x.png", f.picture.data(), 768, 672);

  // Smooth edges: from one output row to the next the road's left edge moves
  // by little more than a third of the native line-to-line step (repeating
  // rows would move it by the whole step every third row).
  constexpr int kLast = 195;  // the road stays inside the picture down to here
  int native_step = 0, step = 0;
  for (int y = 81; y <= kLast; ++y) {
    const int a = left_edge(&native[size_t(y - 1) * 256], 256), b = left_edge(&native[size_t(y) * 256], 256);
    if (a > 0 && b > 0) native_step = std::max(native_step, std::abs(b - a) * 3);
  }
  for (int r = 3 * 81; r < 3 * (kLast + 1); ++r) {
    const int a = left_edge(&f.picture[size_t(r - 1) * 768], 768), b = left_edge(&f.picture[size_t(r) * 768], 768);
    if (a > 0 && b > 0) step = std::max(step, std::abs(b - a));
  }
  EXPECT_GE(native_step, 3);
  EXPECT_LE(step, native_step / 3 + 2);
  // No seams: every road-line pixel is one of the line's run colours or, at
  // a boundary, a colour between its left and right neighbours.
  for (int r = 3 * 80; r < 3 * (kLast + 1); ++r) {
    const uint32_t* row = &f.picture[size_t(r) * 768];
    const RoadRunList& runs = s_runs[r / 3];
    for (int x = 1; x < 767; ++x) {
      bool known = false;
      for (int k = 0; k < runs.count && !known; ++k) known = row[x] == argb(runs.colours[k]);
      if (!known) {
        known = true;
        for (int sh = 0; sh <= 16; sh += 8) {
          const int l = int(row[x - 1] >> sh & 0xFF), c = int(row[x] >> sh & 0xFF), n = int(row[x + 1] >> sh & 0xFF);
          known = known && c >= std::min(l, n) && c <= std::max(l, n);
        }
      }
      ASSERT_TRUE(known) << "row " << r << " column " << x;
    }
  }
}

// A whole road frame at scales 3 and 4 builds every output row, with and
// without the linear filter, and the two builds differ only where the
// filter blends (the same scene twice gives the same picture).
TEST(HighresBuild, FullFrameBuildsEveryRow) {
  for (int s = 3; s <= 4; ++s) {
    Frame f(s, 320 * s, 256);
    for (int y = 96; y < kLines; ++y) {
      const int half = 10 + (y - 96);
      const int bend = int(30 * std::sin((y - 96) * 0.03));
      std::vector<Mark> marks;
      if ((y / 6) & 1) marks = {{bend - half + 2, bend - half + 6, kKerb}, {bend - 2, bend + 2, kMark}};
      f.road(y, bend - half, bend + half, marks);
      s_rows[y].band_row = int16_t(y / 2);
    }
    f.draw();
    const std::vector<uint32_t> src = f.picture;
    g_host_video.linear_filter = 0;
    ASSERT_EQ(f.build(), 224 * s);
    const std::vector<uint32_t> plain = f.picture;
    f.picture = src;
    ASSERT_EQ(f.build(), 224 * s);
    EXPECT_EQ(f.picture, plain) << "scale " << s;
    g_host_video.linear_filter = 1;
    f.picture = src;
    ASSERT_EQ(f.build(), 224 * s);
    EXPECT_NE(f.picture, plain) << "scale " << s;
    g_host_video.linear_filter = 0;
  }
}

// ---------------------------------------------------------------- a plain reading of the rules

// The build against a direct, unoptimised reading of its rules on random
// scenes: normal equations solved by elimination, every output pixel
// integrated over every run, filter weights from floating-point sample points.
// Colour of a run colour byte on line y (0: the backdrop).
uint32_t line_colour(int y, uint8_t c) {
  const RaceRowCapture& r = s_rows[y];
  return duravur_dac_colors[gvdp_dac_index(r.cram[(c ? c : r.regs[7]) & 63])];
}

struct PlainScene {
  int s, P, N, M, first, end;
  bool filter;
  std::vector<uint32_t> src;  // the 224 presented rows
  std::vector<uint8_t> fg;    // 224 x P native foreground as captured
};

// Weighted least-squares value at d = 0 (degree 2 from five points, 1 from three).
bool plain_fit(const std::vector<int>& d, const std::vector<double>& e, double* out) {
  const int n = int(d.size()), m = n >= 5 ? 3 : 2;
  if (n < 3) return false;
  double a[3][4] = {};
  for (int i = 0; i < n; ++i) {
    const double w = 1 - (d[i] / 6.0) * (d[i] / 6.0);
    for (int r = 0; r < m; ++r) {
      for (int c = 0; c < m; ++c) a[r][c] += w * std::pow(d[i], r + c);
      a[r][m] += w * std::pow(d[i], r) * e[i];
    }
  }
  double det = 1;
  for (int c = 0; c < m; ++c) {
    int p = c;
    for (int r = c + 1; r < m; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[p][c])) p = r;
    if (p != c) std::swap(a[p], a[c]), det = -det;
    det *= a[c][c];
    if (a[c][c] == 0) return false;
    for (int r = c + 1; r < m; ++r)
      for (int k = m; k >= c; --k) a[r][k] -= a[r][c] / a[c][c] * a[c][k];
  }
  if (std::fabs(det) <= 1e-9) return false;
  double x[3];
  for (int r = m - 1; r >= 0; --r) {
    x[r] = a[r][m];
    for (int k = r + 1; k < m; ++k) x[r] -= a[r][k] * x[k];
    x[r] /= a[r][r];
  }
  *out = x[0];
  return true;
}

// The expected picture; `tie` marks pixels whose blend lies on a rounding tie.
std::vector<uint32_t> plain_build(const PlainScene& sc, std::vector<uint8_t>* tie) {
  const int s = sc.s, P = sc.P, N = sc.N, M = sc.M, W = P * s;
  struct Line {
    bool valid = false;
    int group = 0, origin = 0;
    double rl = 0, rr = 0, l = 0, r = 0;
  } L[kLines];
  auto pl = [](int y) { return int(((s_rows[y].vscroll >> 16) & 0x3FF) + uint32_t(y)) & 0x1FF; };
  auto outside = [&](int y, int x) {
    return x >= M && x < M + N && (x - L[y].origin < -256 || x - L[y].origin > 255);
  };
  int groups = 0;
  for (int y = 0; y < kLines; ++y) {
    const RoadRunList& u = s_runs[y];
    if (s_row_serial[y] != s_serial || !(s_rows[y].row_flags & 1) || !u.complete || pl(y) > 431) continue;
    L[y].valid = true;
    L[y].origin = M + ((s_rows[y].hscroll_b + 128) & 0x1FF) - 128;
    L[y].rl = u.starts[u.left_run] + L[y].origin;
    L[y].rr = u.starts[u.right_run + 1] + L[y].origin;
    const bool join = y > 0 && L[y - 1].valid && (pl(y - 1) <= 287) == (pl(y) <= 287) &&
                      std::abs(s_rows[y].band_row - s_rows[y - 1].band_row) <= 8;
    L[y].group = join ? L[y - 1].group : ++groups;
  }
  for (int y = 0; y < kLines; ++y) {
    if (!L[y].valid) continue;
    std::vector<int> d;
    std::vector<double> el, er;
    for (int k = std::max(0, y - 5); k <= std::min(kLines - 1, y + 5); ++k)
      if (L[k].valid && L[k].group == L[y].group) d.push_back(k - y), el.push_back(L[k].rl), er.push_back(L[k].rr);
    double v;
    L[y].l = plain_fit(d, el, &v) ? std::clamp(v, L[y].rl - 1.5, L[y].rl + 1.5) : L[y].rl;
    L[y].r = plain_fit(d, er, &v) ? std::clamp(v, L[y].rr - 1.5, L[y].rr + 1.5) : L[y].rr;
  }
  for (Line& l : L)
    if (l.valid && l.r < l.l + 1) l.l = l.rl, l.r = l.rr;
  bool filter = sc.filter;
  for (int y = 0; y < kLines; ++y) filter = filter && s_native_serial[y] == s_serial && s_native_width[y] == P;
  std::vector<uint8_t> fg = sc.fg;
  for (int y = 0; y < kLines && filter; ++y)
    for (int x = 0; x < P; ++x)
      if (!L[y].valid || outside(y, x)) fg[size_t(y) * P + x] = 1;

  std::vector<uint32_t> out(size_t(W) * kLines * s);
  tie->assign(out.size(), 0);
  for (int y = 0; y < kLines; ++y) {
    const uint32_t* src = &sc.src[size_t(y) * W];
    for (int j = 0; j < s; ++j) std::copy(src, src + W, &out[(size_t(y) * s + j) * W]);
    if (!L[y].valid) continue;
    const RoadRunList& u = s_runs[y];
    const int n = u.count;
    std::vector<uint32_t> col(n);
    for (int i = 0; i < n; ++i) col[i] = line_colour(y, u.colours[i]);
    std::vector<bool> terrain(P);
    for (int x = 0; x < P; ++x) {
      int k = 0;
      for (int i = 0; i < n; ++i)
        if (u.starts[i] <= std::clamp(x - L[y].origin, -256, 255)) k = i;
      const bool fore = s_native_serial[y] == s_serial && sc.fg[size_t(y) * P + x];
      terrain[x] = !outside(y, x) && src[x * s] == col[k] && !fore;
    }
    for (int j = 0; j < s; ++j) {
      const double t = (j + 0.5) / s - 0.5;
      int nb = t < 0 ? y - 1 : y + 1;
      if (t == 0 || nb < 0 || nb >= kLines || !L[nb].valid || L[nb].group != L[y].group) nb = -1;
      double l = L[y].l, r = L[y].r;
      bool inner = false;
      if (nb >= 0) {
        l += (L[nb].l - l) * std::fabs(t), r += (L[nb].r - r) * std::fabs(t);
        const RoadRunList& v = s_runs[nb];
        inner = v.right_run - v.left_run == u.right_run - u.left_run;
        for (int k = 0; inner && k <= u.right_run - u.left_run; ++k)
          inner = (u.colours[u.left_run + k] & 15) == (v.colours[v.left_run + k] & 15);
      }
      std::vector<double> b(n + 1);
      b[0] = -1e30, b[n] = 1e30;
      for (int i = 1; i < n; ++i) {
        const double p = u.starts[i] + L[y].origin;
        if (i <= u.left_run) {
          b[i] = p + l - L[y].rl;
        } else if (i > u.right_run) {
          b[i] = p + r - L[y].rr;
        } else {
          double rel = (p - L[y].rl) / (L[y].rr - L[y].rl);
          if (inner) {
            const RoadRunList& v = s_runs[nb];
            const double q = v.starts[v.left_run + i - u.left_run] + L[nb].origin;
            rel += ((q - L[nb].rl) / (L[nb].rr - L[nb].rl) - rel) * std::fabs(t);
          }
          b[i] = l + rel * (r - l);
        }
      }
      const size_t row = (size_t(y) * s + j) * W;
      for (int x = 0; x < P; ++x) {
        if (!terrain[x] && !filter) continue;
        for (int k = 0; k < s; ++k) {
          const double a0 = x + double(k) / s, a1 = x + double(k + 1) / s;
          int whole = -1;
          double ch[3] = {};
          for (int i = 0; i < n; ++i) {
            if (b[i] <= a0 && b[i + 1] >= a1) whole = i;
            const double w = std::max(0.0, std::min(a1, b[i + 1]) - std::max(a0, b[i])) * s;
            for (int c = 0; c < 3; ++c) ch[c] += w * double(col[i] >> (16 - 8 * c) & 0xFF);
          }
          uint32_t v = whole >= 0 ? col[whole] : 0xFF000000u;
          for (int c = 0; c < 3 && whole < 0; ++c) {
            v |= uint32_t(std::floor(ch[c] + 0.5)) << (16 - 8 * c);
            if (std::floor(ch[c] + 0.5 + 1e-6) != std::floor(ch[c] + 0.5 - 1e-6)) (*tie)[row + size_t(x * s + k)] = 1;
          }
          out[row + size_t(x * s + k)] = v;
        }
      }
    }
  }
  if (!filter) return out;
  const int u = 2 * s, total = u * u;
  for (int Y = sc.first * s; Y < sc.end * s; ++Y) {
    const double sy = (Y + 0.5) / s - 0.5;
    const int y0 = int(std::floor(sy)), wy = int(std::lround((sy - y0) * u));
    for (int X = 0; X < W; ++X) {
      const double sx = (X + 0.5) / s - 0.5;
      const int x0 = int(std::floor(sx)), wx = int(std::lround((sx - x0) * u));
      int cover = 0, sum[3] = {};
      for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
          const int yy = std::clamp(y0 + dy, sc.first, sc.end - 1), xx = std::clamp(x0 + dx, 0, P - 1);
          if (!fg[size_t(yy) * P + xx]) continue;
          const int w = (dx ? wx : u - wx) * (dy ? wy : u - wy);
          cover += w;
          for (int c = 0; c < 3; ++c) sum[c] += w * int(s_native_rgb[yy][xx] >> (16 - 8 * c) & 0xFF);
        }
      }
      if (!cover) continue;
      uint32_t& px = out[size_t(Y) * W + X];
      uint32_t v = 0xFF000000u;
      for (int c = 0; c < 3; ++c)
        v |= uint32_t((sum[c] + (total - cover) * int(px >> (16 - 8 * c) & 0xFF) + total / 2) / total) << (16 - 8 * c);
      px = v;
    }
  }
  return out;
}

TEST(HighresBuild, MatchesAPlainReadingOfTheRulesOnRandomScenes) {
  uint32_t seed = 2024;
  auto rnd = [&](int n) { return int(((seed = seed * 1664525u + 1013904223u) >> 8) % uint32_t(n)); };
  int filtered = 0;
  for (int iter = 0; iter < 36; ++iter) {
    const int s = 2 + iter % 3, P = iter % 2 ? 320 : 256;
    Frame f(s, P * s, 256);
    const int vscroll = rnd(3) ? 0 : rnd(1024);
    for (int y = 0, band = 0; y < kLines; ++y) {
      RaceRowCapture& c = s_rows[y];
      for (int i = 0; i < 64; ++i) c.cram[i] = uint16_t(rnd(0x1000) & 0xEEE);
      band += rnd(8) ? 1 : rnd(20) - 5;
      c.band_row = int16_t(band);
      c.vscroll = uint32_t(vscroll) << 16;
      c.regs[7] = uint8_t(rnd(64));
      if (!rnd(6)) continue;  // no road
      // Road from -256 or inside the row, to 255 or inside, with up to three markings or kerbs.
      const int left = rnd(10) ? -200 + rnd(190) : -256, right = rnd(10) ? 10 + rnd(240) : 256;
      std::vector<Mark> marks;
      for (int m = rnd(4), at = left + 2; m > 0 && at < right - 6; --m) {
        const int a = at + rnd(std::max(1, (right - at) / 3)), e = std::min(right, a + 1 + rnd(12));
        if (a >= right) break;
        marks.push_back({a, e, uint8_t((rnd(3) ? kMark : kKerb) + 16 * rnd(4))});
        at = e + 1;
      }
      f.road(y, left, right, marks, rnd(1024));
      RoadRunList& r = s_runs[y];
      if (left == -256) {  // no grass run before the road
        std::memmove(r.starts, r.starts + 1, sizeof(r.starts) - sizeof(r.starts[0]));
        std::memmove(r.colours, r.colours + 1, sizeof(r.colours) - 1);
        --r.count, --r.left_run, --r.right_run;
      }
      if (right == 256) r.starts[--r.count] = 256;  // nor after it
      for (int i = 0; i < r.count; ++i)
        if (!rnd(5)) r.colours[i] = uint8_t(rnd(64));  // 0: the backdrop
      if (!rnd(40)) s_row_serial[y] = kSerial - 1;
    }
    f.draw();
    for (int y = 0; y < kLines; ++y) {
      // Road lines in the line's own colours; plane B repeats past its 512 columns.
      const RoadRunList& r = s_runs[y];
      for (int x = 0; x < P && (s_rows[y].row_flags & 1); ++x) {
        const int off = ((x - f.origin(y) + 256) & 511) - 256;
        int k = 0;
        while (k + 1 < r.count && r.starts[k + 1] <= off) ++k;
        f.cover(y, x, line_colour(y, r.colours[k]), false);
      }
      for (int x = 0; x < P; ++x)
        if (!rnd(25)) f.cover(y, x, rnd(2) ? argb(kCar) : s_native_rgb[y][x], rnd(2));  // sprites, some in front
    }
    if (iter % 6 == 5) s_native_serial[rnd(kLines)] = kSerial - 1;  // the filter is off for this frame
    const bool crop = iter % 4 == 3;
    PlainScene sc{s, P, 256, (P - 256) / 2, crop ? 8 : 0, crop ? 208 : kLines, rnd(3) != 0, {}, {}};
    sc.src.assign(f.picture.begin(), f.picture.begin() + long(f.W) * kLines);
    for (int y = 0; y < kLines; ++y) sc.fg.insert(sc.fg.end(), s_native_foreground[y], s_native_foreground[y] + P);
    g_host_video.linear_filter = sc.filter;
    std::vector<uint8_t> tie;
    const std::vector<uint32_t> want = plain_build(sc, &tie);
    ASSERT_EQ(f.build(sc.first, sc.end), kLines * s);
    filtered += int(s_filtered_frames);
    for (size_t i = 0; i < want.size(); ++i) {
      if (want[i] == f.picture[i]) continue;
      // A blend on a rounding tie may go either way, by one step.
      bool near = tie[i];
      for (int sh = 0; sh <= 16 && near; sh += 8)
        near = std::abs(int(want[i] >> sh & 0xFF) - int(f.picture[i] >> sh & 0xFF)) <= 1;
      ASSERT_TRUE(near) << "scene " << iter << " scale " << s << " row " << i / size_t(f.W) << " column "
                        << i % size_t(f.W) << std::hex << ": " << want[i] << " expected, " << f.picture[i] << " built";
    }
  }
  EXPECT_GT(filtered, 6);
}

}  // namespace
