// Overscan crop of race frames, window edge extension and the margin audit.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>

#include "test_widescreen_fixture.h"

namespace {

using namespace ws;

class Overscan : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_video();
    build_race_screen();
  }
  void TearDown() override { reset_video(); }
};

TEST_F(Overscan, RaceFrameWithWindowTopAndBlackBottomIsCroppedTo200Lines) {
  ASSERT_EQ(qd2_video_configure("fit"), 1);
  ASSERT_EQ(qd2_video_width(1920, 1080, 320, 224), 398);
  const auto frame = draw_frame(398);
  EXPECT_EQ(g_qd2_frame.crop_top_rows, 8);
  for (int k = 0; k < 8 * 398; ++k) ASSERT_EQ(frame[size_t(k)], 0xFF000000u) << k;  // top lines undrawn
  int top = -1, bottom = -1;
  ASSERT_EQ(qd2_video_present_window(398, 224, &top, &bottom), 1);
  EXPECT_EQ(top, 8);
  EXPECT_EQ(bottom, 208);
  EXPECT_EQ(g_qd2_frame.crop_frames, 1u);
  EXPECT_EQ(g_qd2_video.presented_cropped, 1);
  // The next frame's width is worked out for the 200 lines shown.
  EXPECT_EQ(qd2_video_width(1920, 1080, 320, 224), 356);
  // A high-resolution frame of 448 lines is cropped to rows 16-415.
  ASSERT_EQ(qd2_video_present_window(796, 448, &top, &bottom), 1);
  EXPECT_EQ(top, 16);
  EXPECT_EQ(bottom, 416);
}

TEST_F(Overscan, FramesThatAreNotCropped) {
  struct Case {
    const char* what;
    void (*setup)();
    void (*tweak)(int line, uint32_t* row);
    int height;
    uint32_t withheld;
  };
  const Case cases[] = {
      {"one non-black pixel on line 215", [] {}, [](int line, uint32_t* row) {
         if (line == 215) row[100] = 0xFF000100u;
       },
       224, 1},
      {"a non-black margin pixel on line 220 (plane B row not black)",
       [] { put_entry(0xE000, 64, 60, 220 / 8, 0x0002); }, nullptr, 224, 1},
      {"top lines not in the window", [] { g_machine.vdp.reg[18] = 0x00; }, nullptr, 224, 1},
      {"height not a multiple of 224", [] {}, nullptr, 240, 1},
      {"crop not wanted", [] { g_qd2_video.hide_overscan = 0; }, nullptr, 224, 0},
      {"crop not wanted (environment)", [] { setenv("QD2_HIDE_OVERSCAN", "False", 1); }, nullptr, 224, 0},
      {"title screen", [] { g_machine.vdp.reg[12] = 0x81; }, nullptr, 224, 0},
  };
  for (const Case& c : cases) {
    reset_video();
    build_race_screen();
    ASSERT_EQ(qd2_video_configure("fit"), 1);
    c.setup();
    const auto frame = draw_frame(398, c.tweak);
    int top = -1, bottom = -1;
    EXPECT_EQ(qd2_video_present_window(398, c.height, &top, &bottom), 0) << c.what;
    EXPECT_EQ(g_qd2_frame.crop_withheld, c.withheld) << c.what;
    EXPECT_EQ(g_qd2_frame.crop_frames, 0u) << c.what;
    EXPECT_EQ(g_qd2_video.presented_cropped, 0) << c.what;
  }
}

TEST_F(Overscan, TitleScreenTopLinesAreDrawn) {
  // Only race frames are cropped, so only their top lines are left out.
  g_machine.vdp.reg[12] = 0x81;
  const auto frame = draw_frame(398);
  uint32_t row[kGvdpMaxRow];
  native_row(3, row);
  for (int k = 0; k < 320; ++k) ASSERT_EQ(frame[size_t(3) * 398 + 39 + k], row[k]) << k;
  EXPECT_EQ(g_qd2_frame.crop_top_rows, 0);
}

TEST_F(Overscan, WindowEdgeExtension) {
  // Line 120 covered by a right window band from column 0: solid bar tiles.
  struct Case {
    const char* what;
    uint16_t entry;  // window entry of every cell on the line
    int dst_w;
    int want_bits;
    bool filled;
  };
  const Case cases[] = {
      {"priority bar", 0x8002, 398, 3, true},
      {"bar without priority", 0x0002, 398, 0, false},
      {"one extra column: bits but no fill", 0x8002, 257, 3, false},
  };
  for (const Case& c : cases) {
    build_race_screen();
    g_machine.vdp.reg[17] = 0x80;
    for (int cx = 0; cx < 32; ++cx) put_entry(kWindowBase, 32, cx, 120 / 8, c.entry);
    uint32_t row[kGvdpMaxRow];
    native_row(120, row);
    std::vector<uint32_t> dst(size_t(c.dst_w), 0xFF123456u);
    EXPECT_EQ(window_margins(&g_machine, 120, row, 256, dst.data(), c.dst_w), c.want_bits) << c.what;
    EXPECT_EQ(dst[0] == row[0], c.filled) << c.what;
    EXPECT_EQ(dst[size_t(c.dst_w) - 1] == row[255], c.filled) << c.what;
  }
  // Edge pixels of differing colours are not extended.
  build_race_screen();
  g_machine.vdp.reg[17] = 0x80;
  for (int cx = 0; cx < 32; ++cx) put_entry(kWindowBase, 32, cx, 120 / 8, 0x8002);
  uint32_t row[kGvdpMaxRow];
  native_row(120, row);
  row[3] ^= 0x10;
  std::vector<uint32_t> dst(398, 0);
  EXPECT_EQ(window_margins(&g_machine, 120, row, 256, dst.data(), 398), 2);
}

// The audit file is opened once per process: a fresh copy of this program
// draws the frames (OverscanChild below) with the audit switched on.
TEST_F(Overscan, MarginAuditWritesTwoRowsPerLineForTheChosenFrame) {
  char path[] = "/tmp/qd2-margin-audit-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(run_child_test("OverscanChild.DrawAuditedFrames", {{"QD2_MARGIN_AUDIT", path},
                                                               {"QD2_MARGIN_AUDIT_FROM", "100"},
                                                               {"QD2_MARGIN_AUDIT_TO", "100"},
                                                               {"QD2_TEST_AUDIT_CHILD", "1"}}),
            0);
  std::ifstream in(path);
  std::string header, l;
  std::getline(in, header);
  EXPECT_EQ(header,
            "frame,line,side,native,margin,ap,attr_a,bp,attr_b,backdrop,atlas_y,slope,margin_bp,native_b,edge_solid,"
            "window_band,backdrop_band,pa_run,pa_extend,margin_weather");
  int rows = 0;
  std::map<std::string, std::string> by_key;
  while (std::getline(in, l)) {
    ++rows;
    EXPECT_EQ(l.rfind("100,", 0), 0u) << l;
    const size_t c2 = l.find(',', l.find(',', 4) + 1);
    by_key[l.substr(0, c2)] = l;
  }
  EXPECT_EQ(rows, 448);
  // Line 3 is a window line left undrawn: the margin shows black.
  const std::string top = by_key["100,3,0"];
  ASSERT_FALSE(top.empty());
  EXPECT_NE(top.find(",4278190080,"), std::string::npos) << top;
  // Line 100, left: grass at the edge (plane B), plane B row 100, no plane A.
  const std::string mid = by_key["100,100,0"];
  ASSERT_FALSE(mid.empty());
  EXPECT_NE(mid.find(",0,100,0,"), std::string::npos) << mid;  // backdrop 0, atlas_y 100, slope 0
  unlink(path);
}

TEST(OverscanChild, DrawAuditedFrames) {
  if (!std::getenv("QD2_TEST_AUDIT_CHILD")) GTEST_SKIP() << "runs as the audit test's child";
  reset_video();
  setenv("QD2_TEST_AUDIT_CHILD", "1", 1);
  build_race_screen();
  ASSERT_EQ(qd2_video_configure("fit"), 1);
  for (uint64_t f : {99u, 100u, 101u}) {
    g_qd2_video.present_frame = f;
    draw_frame(398);
  }
}

// Row-control capture: the per-frame line of counts, in a fresh process.
TEST_F(Overscan, ControlCaptureCountsLitPixelsOfTheThreeRectangles) {
  char path[] = "/tmp/qd2-control-capture-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  close(fd);
  ASSERT_EQ(run_child_test("OverscanChild.DrawControlFrame",
                           {{"QD2_CONTROL_CAPTURE", path}, {"QD2_TEST_CONTROL_CHILD", "1"}}),
            0);
  std::ifstream in(path);
  std::string header, l;
  std::getline(in, header);
  EXPECT_EQ(header, "# frame rowlist twop pieces r1 r2 r3");
  std::getline(in, l);
  // 16 lines x 112 columns each; the rectangle r2 (lines 80-95) has one black
  // column drawn in by the child.
  EXPECT_EQ(l, "7 1 0 1 1792 1776 1792");
  EXPECT_FALSE(std::getline(in, l));
  unlink(path);
}

TEST(OverscanChild, DrawControlFrame) {
  if (!std::getenv("QD2_TEST_CONTROL_CHILD")) GTEST_SKIP() << "runs as the control capture test's child";
  reset_video();
  build_race_screen();
  ASSERT_EQ(qd2_video_configure("fit"), 1);
  g_ram[0x2555] = 0xB4;  // $FF2554 = $00B40000
  // Sprites with the counted shapes' attributes after the car: entry 1
  // ($157) counts, its link back to itself ends the walk before entry 2.
  vram16(kSprites + 2, 0x0D01);
  vram16(kSprites + 8, 0);
  vram16(kSprites + 10, 0x0001);
  vram16(kSprites + 12, 0x0157);
  vram16(kSprites + 16, 0);
  vram16(kSprites + 18, 0x0000);
  vram16(kSprites + 20, 0x0167);
  g_qd2_video.present_frame = 7;
  draw_frame(398, [](int line, uint32_t* row) {
    if (line >= 80 && line <= 95) row[150] = 0xFF000000u;
  });
}

}  // namespace
