// The synthetic race scene presented through the video hooks at 1x and 3x:
// committed pictures, the height of the rebuilt frame, smooth road edges and
// a road without seams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/qd2_actors.h"
#include "game/qd2_race60.h"
#include "highres_scene_fixture.h"
#include "golden_picture.h"

namespace {

using namespace hrs;

class HighresScene : public ::testing::Test {
 protected:
  void TearDown() override {
    settings(1);
    qd2_video_reset();
  }
};

// ---------------------------------------------------------------- picture helpers

struct Rgb {
  double r, g, b;
};
Rgb rgb(uint32_t c) { return {double((c >> 16) & 255), double((c >> 8) & 255), double(c & 255)}; }
double dist2(Rgb a, Rgb b) { return (a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b); }
// Distance of c from the segment between a and b, and the position t on it.
double segment_distance(uint32_t c, uint32_t a, uint32_t b, double* t = nullptr) {
  const Rgb p = rgb(c), A = rgb(a), B = rgb(b);
  const Rgb d{B.r - A.r, B.g - A.g, B.b - A.b};
  const double dd = d.r * d.r + d.g * d.g + d.b * d.b;
  double k = dd > 0 ? ((p.r - A.r) * d.r + (p.g - A.g) * d.g + (p.b - A.b) * d.b) / dd : 0.0;
  k = std::clamp(k, 0.0, 1.0);
  if (t) *t = k;
  return std::sqrt(dist2(p, {A.r + d.r * k, A.g + d.g * k, A.b + d.b * k}));
}

uint32_t colour(int index) { return ws::argb(g_machine.vdp.cram[index]); }
bool is_grass(uint32_t c) {
  return (c & 0xFFFFFF) == (colour(5) & 0xFFFFFF) || (c & 0xFFFFFF) == (colour(7) & 0xFFFFFF);
}

// Sub-pixel position (output columns) of the grass-to-kerb edge of one output
// row, searched within `half` output columns of `guess`, scanning inwards
// from the grass side (dir +1: left edge, -1: right edge). NAN when the
// window does not start on grass or holds no edge.
double edge_in_row(const uint32_t* row, int width, double guess, int half, int dir) {
  const int from = int(std::lround(guess)) - dir * half;
  if (from < 0 || from >= width) return NAN;
  const uint32_t g = row[from];
  if (!is_grass(g)) return NAN;
  for (int k = 1; k <= 2 * half; ++k) {
    const int i = from + dir * k;
    if (i < 0 || i + dir < 0 || i + dir >= width) return NAN;
    if (row[i] == g) continue;
    double t = 1.0;
    if (row[i + dir] != row[i]) segment_distance(row[i], g, row[i + dir], &t);
    // Grass covers 1 - t of pixel i on the outer side.
    return dir > 0 ? i + (1.0 - t) : i + t;
  }
  return NAN;
}

struct Edges {
  std::vector<double> left, right;  // per presented row, output columns
};

// Road edges of every presented row of road lines, located from the scene's
// geometry. Rows of other lines stay NAN.
Edges road_edges(const Presented& p, int scale) {
  const int M = (p.width / scale - 256) / 2;
  Edges e;
  const int rows = p.bottom - p.top;
  e.left.assign(size_t(rows), NAN), e.right.assign(size_t(rows), NAN);
  for (int y = p.top; y < p.bottom; ++y) {
    const int line = y / scale;
    if (line < kHorizon || line >= kBlackFrom) continue;
    const uint32_t* row = &p.buf[size_t(y) * p.stride];
    e.left[size_t(y - p.top)] = edge_in_row(row, p.width, (M + left_edge(line)) * scale, 8 * scale, 1);
    e.right[size_t(y - p.top)] = edge_in_row(row, p.width, (M + right_edge(line)) * scale, 8 * scale, -1);
  }
  return e;
}

// Largest step of an edge between consecutive presented rows.
double largest_step(const std::vector<double>& e) {
  double worst = 0;
  for (size_t i = 1; i < e.size(); ++i)
    if (!std::isnan(e[i]) && !std::isnan(e[i - 1])) worst = std::max(worst, std::fabs(e[i] - e[i - 1]));
  return worst;
}

// ---------------------------------------------------------------- committed pictures

// ---------------------------------------------------------------- tests

TEST_F(HighresScene, FixtureIsARaceScreenWithTheSceneShown) {
  settings(1);
  EXPECT_LE(build_scene(), 1280);  // plane B patterns stay below the window table
  EXPECT_EQ(qd2_race_raster(&g_machine, 256, 1), 1);
  for (int line = kHorizon; line < kBlackFrom; ++line) {
    const int row = line - kRowOffset;
    const uint8_t centre = plane_b(0, row);
    ASSERT_TRUE(centre == 6 || centre == 13) << line;
  }
  qd2_actors_select_scene(&g_machine.vdp);
  ASSERT_NE(g_qd2_actors.shown, nullptr);
  EXPECT_EQ(g_qd2_actors.shown->actor_count, 4u);
}

TEST_F(HighresScene, PresentedHeightsAndWidths) {
  struct Case {
    int scale, width, composed, top, bottom;
  };
  const Case cases[] = {
      {1, 356, 0, 8, 208},
      {2, 712, 448, 16, 416},
      {3, 1068, 672, 24, 624},
      {4, 1424, 896, 32, 832},
  };
  for (const Case& c : cases) {
    const Presented p = picture(c.scale);
    EXPECT_EQ(p.width, c.width) << c.scale;
    EXPECT_EQ(p.composed, c.composed) << c.scale;
    EXPECT_EQ(p.top, c.top) << c.scale;
    EXPECT_EQ(p.bottom, c.bottom) << c.scale;
  }
}

// The presented picture at a scale against its committed PNG; no pixel is
// left unwritten.
void check_scene_picture(int scale, const char* file) {
  const Presented p = picture(scale);
  const std::vector<uint32_t> shown = p.shown();
  for (size_t i = 0; i < shown.size(); ++i)
    ASSERT_NE(shown[i], kUnwritten) << "unwritten pixel " << i % size_t(p.width) << "," << i / size_t(p.width);
  check_picture(file, shown, p.width, p.bottom - p.top);
}

TEST_F(HighresScene, PictureAtOneTime) { check_scene_picture(1, "highres_scene_1x.png"); }

TEST_F(HighresScene, PictureAtThreeTimes) { check_scene_picture(3, "highres_scene_3x.png"); }

// The four actors are promoted and drawn from their detailed models at 3x;
// the sign's pixels behind the distance marker (a later native sprite) are
// blocked, so the marker stays in front. At 1x nothing is prepared.
TEST_F(HighresScene, ActorsRedrawnFromTheirDetailedModels) {
  const Presented one = picture(1);
  EXPECT_EQ(g_qd2_prepared_count, 0);
  const Presented three = picture(3);
  ASSERT_EQ(g_qd2_prepared_count, 4);
  for (int i = 0; i < 4; ++i) {
    const PreparedActor& a = g_qd2_prepared[i];
    EXPECT_EQ(a.promoted, 1u) << i;
    EXPECT_EQ(a.actor.fallback, 0) << i;
    EXPECT_FLOAT_EQ(a.size, float(kActors[i].size)) << i;
    EXPECT_GT(a.pixels, 0u) << i;
    EXPECT_EQ(a.native_blocked > 0, i == 2) << i;
  }
  // The marker's yellow at its centre, in front of the sign.
  const int M = (three.width / 3 - 256) / 2;
  const uint32_t yellow = g_machine.vdp.cram[48 + 6];
  EXPECT_EQ(three.buf[size_t(3 * (kMarkerY + 3) + 1) * three.stride + size_t(3 * (M + kMarkerX + 2) + 1)] & 0xFFFFFF,
            ws::argb(yellow) & 0xFFFFFF);
  // Drawn from 64 x 32 art into 96 x 48 output pixels, the near car shows
  // more colours (edges blended) than its 32 x 16 native sprite.
  auto colours = [](const Presented& p, int scale) {
    const ActorDef& car = kActors[3];
    const int M = (p.width / scale - 256) / 2;
    std::vector<uint32_t> seen;
    for (int y = (car.guest_y - 16) * scale; y < car.guest_y * scale; ++y)
      for (int x = (M + car.guest_x - 16) * scale; x < (M + car.guest_x + 16) * scale; ++x)
        seen.push_back(p.buf[size_t(y) * p.stride + size_t(x)] & 0xFFFFFF);
    std::sort(seen.begin(), seen.end());
    return size_t(std::unique(seen.begin(), seen.end()) - seen.begin());
  };
  EXPECT_GT(colours(three, 3), 2 * colours(one, 1)) << colours(three, 3) << " " << colours(one, 1);
}

// At 1x the road edges advance in whole native pixels (a step of 1 or 2 every
// line); at 3x consecutive output rows move by less than a native pixel and
// stay near the captured edge.
TEST_F(HighresScene, RoadEdgesAreSmoothAtThreeTimes) {
  const Presented one = picture(1);
  const Edges e1 = road_edges(one, 1);
  const Presented three = picture(3);
  const Edges e3 = road_edges(three, 3);
  ASSERT_EQ(three.composed, 672);

  // Every road row of both pictures has both edges.
  for (const auto* e : {&e1, &e3}) {
    const int scale = e == &e1 ? 1 : 3;
    const int top = e == &e1 ? one.top : three.top;
    for (size_t i = 0; i < e->left.size(); ++i) {
      const int line = (top + int(i)) / scale;
      if (line < kHorizon || line >= kBlackFrom) continue;
      ASSERT_FALSE(std::isnan(e->left[i])) << scale << "x row " << top + int(i);
      ASSERT_FALSE(std::isnan(e->right[i])) << scale << "x row " << top + int(i);
    }
  }
  // The 1x staircase: whole-pixel steps, which plain repetition at 3x turns
  // into steps of 3 output pixels or more.
  EXPECT_GE(largest_step(e1.left), 1.0);
  EXPECT_GE(largest_step(e1.right), 1.0);
  // 3x: no step of a native pixel between output rows.
  EXPECT_LT(largest_step(e3.left), 2.0);
  EXPECT_LT(largest_step(e3.right), 2.0);
  // 3x edges follow the 1x picture's within 1.5 native pixels plus the
  // sub-row interpolation (a third of a line's step).
  for (size_t i = 0; i < e3.left.size(); ++i) {
    const int y = three.top + int(i);
    const int line = y / 3;
    if (line < kHorizon || line >= kBlackFrom) continue;
    const size_t j = size_t(line - one.top);
    EXPECT_NEAR(e3.left[i] / 3.0, e1.left[j], 2.2) << "row " << y;
    EXPECT_NEAR(e3.right[i] / 3.0, e1.right[j], 2.2) << "row " << y;
  }
}

// With the 60 fps presentation the lines of a frame are blended between two
// race pictures; the frame is still rebuilt at 3x with every pixel written
// and smooth road edges.
TEST_F(HighresScene, SixtyFpsFramesAreRebuiltToo) {
  settings(3);
  build_scene();
  qd2_race60_prepare();  // as at the start of a session with the option on
  ASSERT_TRUE(qd2_race60_wait_ring());
  g_qd2_video.race60 = 1;
  Presented p;
  const uint64_t before = g_qd2_race60.synthesized_lines;
  for (uint64_t f = 0; f < 12; ++f) {
    const uint32_t key = 0x00FF0000u + uint32_t(f / 3);  // a new race picture every third frame
    g_ram[0x231E] = uint8_t(key >> 24), g_ram[0x231F] = uint8_t(key >> 16);
    g_ram[0x2320] = uint8_t(key >> 8), g_ram[0x2321] = uint8_t(key);
    for (int line = kHorizon; line < kBlackFrom; ++line)
      ws::vram16(ws::kHscroll + uint32_t(line) * 4 + 2, uint16_t(road_centre(line) + int(f / 3 % 2) * 2));
    present(p, 300 + f);
    if (f >= 2) {
      ASSERT_EQ(p.composed, 672) << f;
    }
  }
  g_qd2_video.race60 = 0;
  EXPECT_GT(g_qd2_race60.synthesized_lines, before);
  const std::vector<uint32_t> shown = p.shown();
  for (size_t i = 0; i < shown.size(); ++i)
    ASSERT_NE(shown[i], kUnwritten) << "unwritten pixel " << i % size_t(p.width) << "," << i / size_t(p.width);
  const Edges e = road_edges(p, 3);
  for (size_t i = 0; i < e.left.size(); ++i) {
    const int line = (p.top + int(i)) / 3;
    if (line < kHorizon || line >= kBlackFrom) continue;
    ASSERT_FALSE(std::isnan(e.left[i]) || std::isnan(e.right[i])) << "row " << p.top + int(i);
  }
  EXPECT_LT(largest_step(e.left), 2.0);
  EXPECT_LT(largest_step(e.right), 2.0);
}

// Between the kerbs every pixel of a road row is a road colour or a blend of
// two of them (no grass, backdrop or unpainted columns in the road), except
// under the sprites. Both with and without the linear filter.
TEST_F(HighresScene, RoadRowsHaveNoSeams) {
  for (const int filter : {0, 1}) {
    settings(3);
    g_host_video.linear_filter = filter;
    build_scene();
    Presented p;
    for (uint64_t f = 0; f < 3; ++f) present(p, 200 + f);
    ASSERT_EQ(p.composed, 672) << filter;
    const int S = 3, M = (p.width / S - 256) / 2;
    const uint32_t road[3] = {colour(6), colour(13), colour(14)};
    // Native boxes covered by sprites (with a margin for the filter).
    struct Box {
      int x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const ActorDef& a : kActors) {
      const double w = (a.car ? 64 : 32) * a.size, h = (a.car ? 32 : 64) * a.size;
      boxes.push_back({int(a.anchor_x - w / 2) - 3, int(a.anchor_y - h) - 3, int(a.anchor_x + w / 2) + 3,
                       int(a.anchor_y) + 3});
    }
    boxes.push_back({kMarkerX - 2, kMarkerY - 2, kMarkerX + 10, kMarkerY + 10});
    int checked = 0;
    // With the filter the rows next to the lines above and below the road
    // blend with them (those lines are foreground): skip the road's first
    // and last line there.
    const int first = (kHorizon + filter) * S, end = (kBlackFrom - filter) * S;
    for (int y = std::max(p.top, first); y < std::min(p.bottom, end); ++y) {
      const int line = y / S;
      const uint32_t* row = &p.buf[size_t(y) * p.stride];
      const int x0 = int(std::ceil((M + left_edge(line) + 2) * S)), x1 = int((M + right_edge(line) - 2) * S);
      for (int x = std::max(x0, 0); x < std::min(x1, p.width); ++x) {
        const int nx = x / S - M;
        bool covered = false;
        for (const Box& b : boxes) covered |= nx >= b.x0 && nx < b.x1 && line >= b.y0 && line < b.y1;
        if (covered) continue;
        double best = 1e9;
        for (int a = 0; a < 3; ++a)
          for (int b = a; b < 3; ++b) best = std::min(best, segment_distance(row[x], road[a], road[b]));
        ASSERT_LE(best, 3.0) << "filter " << filter << " pixel " << x << "," << y << " colour " << std::hex
                             << row[x];
        checked += 1;
      }
    }
    EXPECT_GT(checked, 100000) << filter;
  }
}

}  // namespace
