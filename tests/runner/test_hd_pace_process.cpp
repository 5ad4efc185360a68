// The high-definition picture on a renderer that draws slowly (Mesa's
// software OpenGL here): qd2-test on the basic cartridge in a real window (a
// private Xvfb; window scale 2) at internal scales 2 to 4, with its frame
// statistics on and the sound on SDL's disk device. A picture that will not
// be shown is not drawn (the renderer draws no more pictures than are
// presented), so the game keeps its rate (the frames a drawn picture made
// late catch up without drawing) and the picture keeps moving: pictures come
// as often as the drawing allows, none long after the last, and the sound
// never runs dry.
//
// The pace is judged from the program's own figures: where the game's own
// work left the drawing too little of each frame, or the renderer took
// longer over a picture than the sound's buffer holds, the machine was too
// busy to judge, and the test skips with those figures.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "cart_basic.h"
#include "runner/runner_test_util.h"
#include "support/child_process.h"
#include "support/frame_pace.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

constexpr double kTargetFps = 60000.0 / 1001.0;
constexpr double kPeriodMs = 1000.0 / kTargetFps;
constexpr int kFrames = 420;  // 7 s
constexpr int kWarmUp = 60;   // start-up and the renderer's first pictures

class HdPace : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    env_ = headless_child_env(dir_.path());
    if (const std::string m = start_xvfb_for_children(&xvfb_, &display_, &env_, "1600x1000x24"); !m.empty())
      GTEST_FAIL() << m;
    env_["SDL_AUDIODRIVER"] = "disk";
    env_["SDL_DISKAUDIOFILE"] = "/dev/null";
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    stop_xvfb(&xvfb_);
  }

  TempDir dir_;
  std::map<std::string, std::string> env_;
  pid_t xvfb_ = -1;
  std::string display_;
  pid_t pid_ = -1;
};

TEST_P(HdPace, TheGameKeepsItsRateAndThePictureKeepsMoving) {
  const int scale = GetParam();
  write_file(dir_.file("settings.ini"), "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 2\ninternal_scale = " +
                                            std::to_string(scale) + "\n");
  env_["DURAVUR_FRAME_STATS"] = dir_.file("stats.csv");
  pid_ = start_child({QD2_TEST_EXE, kCart_basic_path, "--max-frames", std::to_string(kFrames)}, env_, dir_.path(),
                     dir_.file("stderr.txt"));
  ASSERT_GT(pid_, 0);
  const bool ended = child_ended_within(pid_, 120000);
  int status = -1;
  if (ended) {
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  const std::string err = read_file(dir_.file("stderr.txt"));
  ASSERT_TRUE(ended) << "the run did not end\n" << err;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  ASSERT_NE(err.find("[HD_GPU] backend=opengl"), std::string::npos) << "the high-definition renderer did not draw\n"
                                                                    << err;
  const std::string csv = read_file(dir_.file("stats.csv"));
  FramePace whole, p;
  ASSERT_TRUE(frame_pace_from_csv(csv, 0, &whole)) << err;
  ASSERT_TRUE(frame_pace_from_csv(csv, kWarmUp, &p)) << err;
  // A picture that was not shown was not drawn, however busy the machine:
  // the renderer's count at its end is at most the pictures presented.
  std::smatch drawn;
  ASSERT_TRUE(std::regex_search(err, drawn, std::regex(R"(\[HD_GPU\] frames=(\d+) )"))) << err;
  EXPECT_LE(std::stoi(drawn[1]), whole.shown) << "pictures drawn and never shown\n" << err;
  std::ostringstream figures;
  figures << p.frames << " frames in " << p.seconds << " s: " << p.frames_per_s << " frames a second, "
          << p.shown_per_s << " pictures a second, longest gap " << p.longest_gap_ms << " ms; a shown picture took "
          << p.picture_cost_ms << " ms to draw and show (median), the slowest " << p.slowest_picture_ms
          << " ms; the game's own work " << p.own_work_ms
          << " ms a frame (mean), " << p.own_work_p90_ms << " ms (90th percentile); " << p.underruns
          << " sound underruns, " << p.conceals << " concealed";
  if (p.own_work_ms > kPeriodMs / 2)
    GTEST_SKIP() << "the game's own work left the drawing less than half of each " << kPeriodMs
                 << " ms frame: the machine is too busy to judge (" << figures.str() << ")";
  // (The sound's buffer holds 100 ms, of which the device takes a period of
  // 1024 frames (21 ms at 48 kHz) at a time: a picture that took longer than
  // what is left would starve it whatever the rule.)
  if (p.slowest_picture_ms > 100 - 1024 * 1000.0 / 48000)
    GTEST_SKIP() << "the renderer took longer over a picture than the sound's buffer holds: the machine is too busy "
                    "to judge ("
                 << figures.str() << ")";

  // The game keeps its rate.
  EXPECT_GE(p.frames_per_s, 0.95 * kTargetFps) << figures.str() << "\n" << err;
  // As many pictures as the drawing allows (at least half of them): each
  // shown picture costs its drawing, which the frames after it catch up at
  // what their own work leaves of each frame.
  const double allowed = std::min(p.frames_per_s, 1000.0 * (kPeriodMs - p.own_work_ms) /
                                                      (std::max(p.picture_cost_ms, 0.001) * kPeriodMs));
  EXPECT_GE(p.shown_per_s, 0.5 * allowed) << figures.str() << "\n" << err;
  // Evenly: none comes long after the last.
  EXPECT_LE(p.longest_gap_ms, std::max(200.0, 2 * p.picture_cost_ms + 2 * kPeriodMs)) << figures.str() << "\n"
                                                                                         << err;
  // The sound never ran dry.
  EXPECT_EQ(p.underruns + p.conceals, 0u) << figures.str() << "\n" << err;
  RecordProperty("figures", figures.str());
}

INSTANTIATE_TEST_SUITE_P(SlowOpenGl, HdPace, testing::Values(2, 3, 4),
                         [](const testing::TestParamInfo<int>& info) {
                           return "AtScale" + std::to_string(info.param);
                         });

}  // namespace
