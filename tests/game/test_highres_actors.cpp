// High-resolution actor drawing and the build's diagnostics: art footprints,
// occlusion by native sprites, the clip line, the totals, the road audit
// records and file, the actor trace and the native picture dump.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "game/qd2_actors.h"
#include "game/qd2_highres.h"
#include "game/qd2_video.h"
#include "game_test_util.h"
#include "runtime/vdp_render.h"
#include "runtime/video_hooks.h"

namespace {

using namespace qd2hr;

constexpr int kS = 4, kP = 256, kW = kP * kS, kRows = kLines * kS;
constexpr uint32_t kBack = 0xFF808080u;

// CRAM words of the test palette: 1 red, 2 blue, 3 green.
constexpr uint16_t kCram[4] = {0x0000, 0x000E, 0x0E00, 0x00E0};
uint32_t pal(int i) { return duravur_dac_colors[gvdp_dac_index(kCram[i])]; }
int ch(uint32_t c, int k) { return int((c >> (16 - 8 * k)) & 0xFF); }

class HighresActors : public ::testing::Test {
 protected:
  void SetUp() override {
    qd2_actors_prepare(nullptr, nullptr);
    reset_actors();
    std::memset(s_actor_row_ok, 1, sizeof s_actor_row_ok);
    std::memset(s_actor_front, 0, sizeof s_actor_front);
    std::memset(s_actor_occluder, 0, sizeof s_actor_occluder);
    std::memset(native_kind, 0, sizeof native_kind);
    for (RaceRowCapture& r : s_rows) {
      r = RaceRowCapture{};
      for (int k = 0; k < 4; ++k) r.cram[k] = kCram[k];
    }
    pic.assign(size_t(kW) * kRows, kBack);
  }
  void TearDown() override {
    qd2_actors_prepare(nullptr, nullptr);
    std::memset(s_actor_row_ok, 0, sizeof s_actor_row_ok);
    reset_actors();
  }
  // An art model of w x h pixels at (x0, y0) from the actor origin, filled with px.
  static ArtModel& art(int w, int h, uint8_t px, int x0 = 0, int y0 = 0) {
    ArtModel& a = g_qd2_art_cache[g_qd2_art_count++];
    a = ArtModel{};
    a.x0 = x0, a.y0 = y0, a.width = w, a.height = h;
    a.pixels = static_cast<uint8_t*>(std::malloc(size_t(w) * h));
    std::memset(a.pixels, px, size_t(w) * h);
    return a;
  }
  // A promoted actor drawing the last art model at (x, y) native with size.
  static PreparedActor& actor(double x, double y, float size) {
    PreparedActor& p = g_qd2_prepared[g_qd2_prepared_count++];
    p = PreparedActor{};
    p.art = uint32_t(g_qd2_art_count - 1);
    p.promoted = 1;
    p.size = p.stepped_size = size;
    p.actor.anchor_x = x, p.actor.anchor_y = y;
    p.actor.guest_x = int16_t(std::floor(x)), p.actor.guest_y = int16_t(std::floor(y));
    p.actor.clip = 224;
    return p;
  }
  void draw() { draw_actors(pic.data(), kW, kW, kP, 0, kS); }
  uint32_t at(int x, int y) const { return pic[size_t(y) * kW + x]; }
  int painted() const {
    int n = 0;
    for (uint32_t v : pic) n += v != kBack;
    return n;
  }
  std::vector<uint32_t> pic;
};

TEST_F(HighresActors, HalfSizeAtScale4BlendsAtMostFourArtPixels) {
  // 4 x 4 checkerboard of red and blue; D = 2, so the footprint is one art pixel.
  ArtModel& a = art(4, 4, 0);
  for (int v = 0; v < 4; ++v)
    for (int u = 0; u < 4; ++u) a.pixels[v * 4 + u] = uint8_t((u + v) % 2 ? 2 : 1);
  PreparedActor& p = actor(100, 50, 0.5f);
  draw();
  EXPECT_EQ(p.box[0], 399);
  EXPECT_EQ(p.box[1], 199);
  EXPECT_EQ(p.box[2], 409);
  EXPECT_EQ(p.box[3], 209);
  EXPECT_EQ(p.pixels, 100u);
  EXPECT_EQ(painted(), 100);
  // (401, 201): footprint [0.25, 1.25)^2 covers four art pixels, red 0.625, blue 0.375.
  const uint32_t red = pal(1), blue = pal(2);
  EXPECT_EQ(ch(at(401, 201), 0), int(std::floor(0.625 * ch(red, 0) + 0.5)));
  EXPECT_EQ(ch(at(401, 201), 2), int(std::floor(0.375 * ch(blue, 2) + 0.5)));
  // (400, 200): only red, 0.5625 of the footprint; the rest keeps the background.
  EXPECT_EQ(ch(at(400, 200), 0), int(std::floor(0.5625 * ch(red, 0) + 0.4375 * 128 + 0.5)));
  EXPECT_EQ(ch(at(400, 200), 1), int(std::floor(0.4375 * 128 + 0.5)));
  EXPECT_EQ(at(400, 200) >> 24, 0xFFu);
}

TEST_F(HighresActors, ShrunkModelWidensItsFootprintSoNoArtPixelIsSkipped) {
  // D = 0.4: output pixel centres lie 2.5 art pixels apart.
  ArtModel& a = art(20, 1, 0);
  PreparedActor& p = actor(100, 50, 0.1f);
  for (int k = 0; k < 20; ++k) {
    std::memset(a.pixels, 0, 20);
    a.pixels[k] = 1;
    draw();
    EXPECT_GT(p.pixels, 0u) << "art pixel " << k;
  }
  // A solid model fills an interior output pixel with its exact colour.
  art(20, 20, 3);
  PreparedActor& q = actor(100, 100, 0.1f);
  draw();
  EXPECT_GT(q.pixels, 0u);
  EXPECT_EQ(at(402, 402), pal(3));
}

TEST_F(HighresActors, NativeSpritesInFrontBlockThePixel) {
  // Native column 101 (output 404-407) holds the front value of each case;
  // the actor's own pieces start at native piece 10.
  struct Case {
    int16_t front;
    uint8_t kind;
    bool blocked, pole;
  } cases[] = {
      {0, 0x00, false, false},   // nothing in front
      {-1, 0x00, true, false},   // HUD pixel
      {11, 0x80, true, false},   // piece 10, emitted with or after the actor
      {30, 0x80, true, false},   // piece 29
      {10, 0x80, false, false},  // piece 9, emitted before the actor
      {21, 0x83, true, true},    // pole kinds
      {21, 0xBD, true, true},
      {5, 0x84, false, true},    // pole emitted before: overpainted
  };
  for (const Case& c : cases) {
    SetUp();
    art(4, 4, 1);
    PreparedActor& p = actor(100, 50, 1.0f);
    p.actor.first_piece = 10;
    for (int l = 0; l < kLines; ++l) s_actor_front[l][101] = c.front;
    if (c.front > 0) native_kind[c.front - 1] = c.kind;
    draw();
    const uint32_t px = at(405, 205);
    EXPECT_EQ(px == kBack, c.blocked) << c.front;
    // 20 x 20 output pixels reach the art; 4 x 20 of them lie in column 101.
    EXPECT_EQ(p.native_blocked, c.blocked ? 80u : 0u) << c.front;
    EXPECT_EQ(p.pole_blocked, c.blocked && c.pole ? 80u : 0u) << c.front;
    EXPECT_EQ(p.pole_overpaint, !c.blocked && c.pole ? 80u : 0u) << c.front;
    EXPECT_EQ(p.pixels + p.native_blocked, 400u) << c.front;
  }
}

TEST_F(HighresActors, PlaneOccluderHidesOnlyLowPriorityArt) {
  for (int l = 0; l < kLines; ++l) s_actor_occluder[l][101] = 1;
  art(4, 4, 1);
  PreparedActor& low = actor(100, 50, 1.0f);
  art(4, 4, 0x80 | 1);
  PreparedActor& high = actor(100, 100, 1.0f);
  draw();
  EXPECT_EQ(at(405, 205), kBack);
  EXPECT_EQ(at(405, 405), pal(1));
  EXPECT_EQ(low.pixels, 400u - 80u);
  EXPECT_EQ(low.native_blocked, 0u);
  EXPECT_EQ(high.pixels, 400u);
}

TEST_F(HighresActors, RowsAtAndBelowTheClipAndInvalidLinesStayNative) {
  art(4, 8, 1);
  PreparedActor& p = actor(100, 50, 1.0f);  // native lines 50-57
  p.actor.clip = 55;
  s_actor_row_ok[51] = 0;
  draw();
  EXPECT_EQ(at(405, 203), pal(1));
  EXPECT_EQ(at(405, 205), kBack);  // line 51: no valid actor information
  EXPECT_EQ(at(405, 219), pal(1));
  EXPECT_EQ(at(405, 220), kBack);  // line 55: the clip line
  EXPECT_EQ(at(405, 228), kBack);
  EXPECT_EQ(p.pixels, 18u * 20u);  // rows 198-203 and 208-219
}

TEST_F(HighresActors, TotalsCountNativeFallbackAndDrawnActors) {
  art(2, 2, 1 | 0x10);
  PreparedActor& unpromoted = actor(10, 10, 1.0f);
  unpromoted.promoted = 0;
  unpromoted.actor.fallback = 6;
  PreparedActor& no_art = actor(20, 10, 1.0f);
  no_art.art = 7;  // beyond the cache
  PreparedActor& drawn = actor(30.75, 10.5, 1.0f);
  drawn.actor.kind = 0x85;
  drawn.actor.fallback = 3;
  drawn.actor.guest_x = 28;
  drawn.position_mismatches = 2;
  drawn.palette_mask = 2, drawn.guest_palette_mask = 1;
  drawn.priority_mask = drawn.guest_priority_mask = 1;
  PreparedActor& shrunk = actor(40, 10, 0.0f);  // no usable size
  draw();
  draw();
  EXPECT_EQ(totals.native, 6u);
  EXPECT_EQ(totals.drawn, 2u);
  EXPECT_EQ(totals.fallbacks, 4u);
  EXPECT_EQ(totals.reasons[6], 2u);
  EXPECT_EQ(totals.reasons[3], 2u);
  EXPECT_EQ(totals.kinds[0x85], 2u);
  EXPECT_EQ(totals.position_mismatches, 4u);
  EXPECT_EQ(totals.palette_mismatches, 2u);
  EXPECT_EQ(totals.priority_mismatches, 0u);
  EXPECT_DOUBLE_EQ(totals.max_floor_error, 2.0);
  EXPECT_EQ(unpromoted.pixels + no_art.pixels + shrunk.pixels, 0u);
  EXPECT_GT(drawn.pixels, 0u);
  EXPECT_EQ(drawn.draw_scale, kS);
  EXPECT_DOUBLE_EQ(drawn.drawn_anchor_x, 123.0);
  reset_actors();
  EXPECT_EQ(totals.drawn, 0u);
  EXPECT_EQ(totals.kinds[0x85], 0u);
}

// ---------------------------------------------------------------- road audit

constexpr uint32_t kGrass = 0xFF00A000u, kRoad = 0xFF606060u, kPaint = 0xFFFFFFFFu;

// One road line at scale 4: grass | road 100-120 | marking 120-124 | road 124-150 | grass.
struct RoadFixture {
  double bounds[6] = {-1e30, 100, 120, 124, 150, 1e30};
  uint32_t argb[5] = {kGrass, kRoad, kPaint, kRoad, kGrass};
  uint8_t index[5] = {0x02, 0x06, 0x0D, 0x06, 0x02};
  std::vector<uint8_t> terrain = std::vector<uint8_t>(kP, 1);
  std::vector<uint32_t> model = std::vector<uint32_t>(kP), src = std::vector<uint32_t>(kW), out;
  int line = 100;
  RoadFixture() {
    for (int x = 0; x < kP; ++x) {
      int run = 0;
      while (run < 4 && bounds[run + 1] <= x) ++run;
      model[x] = argb[run];
      for (int k = 0; k < kS; ++k) src[x * kS + k] = argb[run];
    }
    out = src;
    s_rows[line] = RaceRowCapture{};
    s_rows[line].vscroll = 0x0010u << 16;
    s_road[line] = RoadLine{1, 3, 0, 100, 150, 100, 150};
  }
  SubRow sub(int j) const {
    SubRow r{};
    r.line = line, r.sub = j, r.mode = 0, r.neighbour = 0, r.L = 100, r.R = 150;
    r.bounds = bounds, r.run_argb = argb, r.run_index = index;
    r.count = 5, r.left_run = 1, r.right_run = 3;
    r.terrain = terrain.data(), r.model = model.data(), r.src_row = src.data(), r.out_row = out.data();
    r.scale = kS, r.P = kP, r.N = kP, r.M = 0, r.W = kW;
    return r;
  }
};

int32_t field(int record, int offset) {
  const uint8_t* p = s_audit + size_t(record) * kAuditRecordBytes + offset;
  return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

class RoadAudit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = game_test::scratch_dir();
    setenv("QD2_ROAD_AUDIT_DIR", dir.c_str(), 1);
    s_audit_state = -1;
  }
  void TearDown() override {
    unsetenv("QD2_ROAD_AUDIT_DIR");
    s_audit_state = -1;
    std::filesystem::remove_all(dir);
  }
  std::string dir;
};

TEST_F(RoadAudit, RoadLineAtScale4GivesFourRecordsAndAFrameAtMost896) {
  RoadFixture f;
  audit_begin();
  for (int j = 0; j < kS; ++j) audit_subrow(f.sub(j));
  ASSERT_EQ(s_audit_count, 4);
  for (int j = 0; j < kS; ++j) {
    EXPECT_EQ(field(j, 0), 100);
    EXPECT_EQ(field(j, 4), j);
  }
  EXPECT_EQ(field(0, 8), 116);    // plane-B line
  EXPECT_EQ(field(0, 12), 0x22);  // mode 0, all terrain around the road, bit 5
  EXPECT_EQ(field(0, 20), 100);
  EXPECT_EQ(field(0, 24), 150);
  EXPECT_EQ(field(0, 28), 100);
  EXPECT_EQ(field(0, 36), 25600);
  EXPECT_EQ(field(0, 40), 38400);
  EXPECT_EQ(field(0, 44), 400);  // first road pixel
  EXPECT_EQ(field(0, 48), 599);  // last road pixel
  EXPECT_EQ(field(0, 52), 1);    // marking segments
  EXPECT_EQ(field(0, 56), 1);    // marking run groups
  EXPECT_EQ(field(0, 60), 0);    // gaps
  EXPECT_EQ(field(0, 64), 0);    // out of range
  EXPECT_EQ(field(0, 72), 3);    // group
  EXPECT_EQ(field(0, 76), 0);    // marking centred
  for (int i = 0; i < 1000; ++i) audit_subrow(f.sub(0));
  EXPECT_EQ(s_audit_count, kMaxAudit);
  audit_begin();
  EXPECT_EQ(s_audit_count, 0);
}

TEST_F(RoadAudit, MarkingShiftGapsAndStrayColoursAreMeasured) {
  RoadFixture f;
  // The marking painted 2 output pixels right of its runs, a grass pixel inside the road.
  for (int X = 480; X < 500; ++X) f.out[X] = X >= 482 && X < 498 ? kPaint : kRoad;
  f.out[440] = kGrass;
  f.terrain[20] = 0;  // far from the road: flag bit 1 stays
  f.terrain[99] = 0;  // beside the left edge: bit 1 cleared
  audit_begin();
  SubRow r = f.sub(1);
  r.mode = 1, r.neighbour = 1;
  s_road[101] = RoadLine{1, 3, 0, 102, 151, 102, 151};
  audit_subrow(r);
  ASSERT_EQ(s_audit_count, 1);
  EXPECT_EQ(field(0, 12), 0x21);
  EXPECT_EQ(field(0, 16), 1);
  EXPECT_EQ(field(0, 28), 102);
  EXPECT_EQ(field(0, 32), 151);
  EXPECT_EQ(field(0, 60), 1);    // the grass pixel between road pixels
  EXPECT_EQ(field(0, 64), 1);    // and outside the colours around it
  EXPECT_EQ(field(0, 76), 512);  // centre 2 pixels off
}

TEST_F(RoadAudit, FileHoldsMagicHeaderAndRecords) {
  RoadFixture f;
  audit_begin();
  for (int j = 0; j < kS; ++j) audit_subrow(f.sub(j));
  audit_end(0x100000007ull, kS, kP, 256);
  const std::string path = dir + "/frame-4294967303.nxroad";
  const std::vector<uint8_t> b = game_test::read_file(path);
  ASSERT_EQ(b.size(), 8u + 24u + 80u * 4u);
  EXPECT_EQ(std::memcmp(b.data(), "QD2NXR03", 8), 0);
  const uint32_t want[6] = {7, kS, kP, 256, 4, 80};
  for (int i = 0; i < 6; ++i) {
    const uint8_t* p = b.data() + 8 + i * 4;
    EXPECT_EQ(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24, want[i]) << i;
  }
  EXPECT_EQ(std::memcmp(b.data() + 32, s_audit, 320), 0);
  // Nothing but the finished file is left in the directory.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
  // Short frame numbers are padded to six digits.
  audit_begin();
  audit_end(12, kS, kP, 256);
  EXPECT_EQ(game_test::read_file(dir + "/frame-000012.nxroad").size(), 32u);
}

TEST_F(RoadAudit, BuildRecordsEveryScaledRowOfItsRoadLines) {
  // Road lines captured for the current serial; the build writes one record
  // per output row of each and the frame's file when it is done.
  reset();
  const int scale = g_qd2_highres_scale;
  g_qd2_highres_scale = kS;
  g_host_video.linear_filter = 0;
  qd2_actors_prepare(nullptr, nullptr);
  s_serial = 9;
  const int16_t starts[6] = {-256, 100, 120, 124, 150, 256};
  const uint8_t colours[5] = {0x02, 0x06, 0x0D, 0x06, 0x02};
  auto road_line = [&](int y) {
    s_row_serial[y] = s_serial;
    s_rows[y].row_flags = kBandRoad;
    s_rows[y].band_row = int16_t(y % 144);
    RoadRunList& r = s_runs[y];
    std::memcpy(r.starts, starts, sizeof starts);
    std::memcpy(r.colours, colours, sizeof colours);
    r.count = 5, r.left_run = 1, r.right_run = 3, r.complete = 1;
  };
  road_line(100);
  road_line(101);
  std::vector<uint32_t> pic(size_t(kW) * kRows, 0xFF000000u);
  ASSERT_EQ(qd2_highres_build(77, pic.data(), kW, kW, kP, 0, kLines), kRows);
  EXPECT_EQ(s_audit_count, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(field(i, 0), i < 4 ? 101 : 100) << i;  // bottom-up
    EXPECT_EQ(field(i, 20), 100) << i;
    EXPECT_EQ(field(i, 24), 150) << i;
  }
  EXPECT_EQ(game_test::read_file(dir + "/frame-000077.nxroad").size(), 32u + 8u * 80u);
  for (int y = 0; y < kLines; ++y) road_line(y);
  ASSERT_EQ(qd2_highres_build(78, pic.data(), kW, kW, kP, 0, kLines), kRows);
  EXPECT_EQ(s_audit_count, kMaxAudit);
  reset();
  g_qd2_highres_scale = scale;
}

TEST_F(RoadAudit, UnwritableDirectoryIsReportedAndSkipped) {
  setenv("QD2_ROAD_AUDIT_DIR", (dir + "/missing").c_str(), 1);
  s_audit_state = -1;
  audit_begin();
  testing::internal::CaptureStderr();
  audit_end(1, kS, kP, 256);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("/missing/frame-000001.nxroad"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(dir + "/missing"));
}

TEST_F(RoadAudit, EmptyDirectoryValueIsUnset) {
  setenv("QD2_ROAD_AUDIT_DIR", "", 1);
  s_audit_state = -1;
  audit_begin();
  s_audit_count = 0;
  RoadFixture f;
  audit_subrow(f.sub(0));
  EXPECT_EQ(s_audit_count, 0);
}

// ---------------------------------------------------------------- trace and dump

TEST_F(HighresActors, TraceHasHeaderAndOneLinePerActor) {
  const std::string dir = game_test::scratch_dir(), path = dir + "/trace.csv";
  setenv("QD2_ACTOR_TRACE", path.c_str(), 1);
  s_trace_state = -1;
  g_qd2_video.present_frame = 42;
  art(2, 2, 1);
  PreparedActor& p = actor(12.5, 20.25, 0.75f);
  CapturedActor& a = p.actor;
  a.record = 0xFF8000, a.kind = 0x85, a.car = 0, a.level = 3, a.model = 0, a.path = 1, a.lateral = -7;
  a.depth = 10.5, a.guest_scale = 300, a.scale4 = 9, a.projection = 1.25, a.fallback = 0;
  a.identity = 0x12345, a.object = 0x1234;
  PreparedActor& q = actor(0, 0, 1.0f);
  q.promoted = 0, q.actor.fallback = 6;
  draw();
  unsetenv("QD2_ACTOR_TRACE");
  s_trace_state = -1;
  draw_actors(pic.data(), kW, kW, kP, 0, kS);  // closes the trace
  const std::string text = game_test::read_text(path);
  char line[512];
  std::snprintf(line, sizeof line,
                "42,0,16744448,133,0,3,0,1,12.50000000,20.25000000,-7,10.50000000,300,9,1.25000000,0.75000000,1,0,%u,"
                "74565,4660\n",
                p.pixels);
  EXPECT_EQ(text, std::string("frame,index,record,kind,car,level,model,path,x,y,lateral,depth,guest_scale,scale4,"
                              "projection,size,promoted,fallback,pixels,identity,object\n") +
                      line +
                      "42,1,0,0,0,0,0,0,0.00000000,0.00000000,0,0.00000000,0,0,0.00000000,1.00000000,0,6,0,0,0\n");
  g_qd2_video.present_frame = 0;
  std::filesystem::remove_all(dir);
}

TEST_F(HighresActors, DumpWritesTheNativePictureFromReferenceOrInput) {
  const std::string dir = game_test::scratch_dir(), path = dir + "/native.ppm";
  std::snprintf(s_dump_path, sizeof s_dump_path, "%s", path.c_str());
  const uint32_t serial = s_serial;
  s_serial = 5;
  for (int l = 0; l < kLines; ++l) s_native_serial[l] = l == 1 ? 4 : 5;
  s_reference[0][3] = 0xFF102030u;
  pic[size_t(1) * kW + 3 * kS] = 0xFF405060u;  // line 1 is stale: the input pixel at x * S
  build_dump_native(pic.data(), kW, kS, kP);
  const std::vector<uint8_t> b = game_test::read_file(path);
  const std::string head = "P6\n256 224\n255\n";
  ASSERT_EQ(b.size(), head.size() + 256u * 224u * 3u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + long(head.size())), head);
  const uint8_t* px = b.data() + head.size();
  EXPECT_EQ(px[9] << 16 | px[10] << 8 | px[11], 0x102030);
  px += 256 * 3;
  EXPECT_EQ(px[9] << 16 | px[10] << 8 | px[11], 0x405060);
  // A path that cannot be opened is cleared.
  std::snprintf(s_dump_path, sizeof s_dump_path, "%s/missing/native.ppm", dir.c_str());
  build_dump_native(pic.data(), kW, kS, kP);
  EXPECT_EQ(s_dump_path[0], 0);
  s_serial = serial;
  std::memset(s_native_serial, 0, sizeof s_native_serial);
  std::filesystem::remove_all(dir);
}

}  // namespace
