// The HD path end to end: qd2-test on the basic cartridge under a private
// Xvfb with Mesa's software OpenGL draws the captured frames at scale 3 and
// verifies them; the captured PNG equals the native screenshot enlarged three
// times. With SDL's software renderer the HD path says once that it is
// unavailable and the run completes natively.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <regex>

#include "cart_basic.h"
#include "runner/runner_test_util.h"
#include "support/child_process.h"
#include "support/tools.h"
#include "runner/test_hd_fixture.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

using namespace hdtest;

class HdProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string display;
    if (const std::string m = missing_program("/usr/bin/Xvfb", "xvfb"); !m.empty()) GTEST_FAIL() << m;
    ASSERT_TRUE(start_xvfb(&xvfb_, &display)) << "Xvfb did not start";
    env_ = {{"PATH", "/usr/bin:/bin"},     {"HOME", dir_.path()},          {"DISPLAY", display},
            {"SDL_VIDEODRIVER", "x11"},    {"SDL_AUDIODRIVER", "dummy"},   {"DURAVUR_USER_DIR", dir_.path() + "/"},
            {"DURAVUR_FORCE_INTERP", "1"}, {"DURAVUR_NO_LAUNCHER", "1"}, {"DURAVUR_INTERNAL_SCALE", "3"}};
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
  }

  // Runs qd2-test for max_frames frames (with a file-size limit when one is
  // given); returns its status, standard error in *err. Unpaced, every
  // frame's picture is drawn (a paced frame that runs late is not, and this
  // renderer may be slower than the frame).
  int run(std::string* err, const char* max_frames = "30", rlim_t fsize_limit = 0, bool unpaced = false) {
    const std::string err_path = dir_.file("stderr.txt");
    std::vector<std::string> args = {QD2_TEST_EXE, kCart_basic_path, "--max-frames", max_frames};
    if (unpaced) args = {QD2_TEST_EXE, kCart_basic_path, "--measure-runtime", max_frames, "--runtime-uncapped"};
    const pid_t pid = start_child(args, env_, dir_.path(), err_path, fsize_limit);
    int status = 0;
    waitpid(pid, &status, 0);
    *err = read_file(err_path);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  TempDir dir_;
  pid_t xvfb_ = -1;
  std::map<std::string, std::string> env_;
};

// The cartridge's picture changes every frame, so the capture must be of the
// very frame the screenshot shows: the tenth render is frame 11 (the first
// frame has no high-definition picture yet), the run's last (unpaced, so
// that every frame's picture is drawn).
TEST_F(HdProcess, OpenGlFramesVerifyAndEqualTheNativePictureEnlarged) {
  env_["DURAVUR_HD_VERIFY_AT"] = "10";
  env_["DURAVUR_HD_CAPTURE"] = dir_.file("hd.png");
  env_["DURAVUR_SCREENSHOT_AT_EXIT"] = dir_.file("native.png");
  std::string err;
  ASSERT_EQ(run(&err, "11", 0, true), 0) << err;
  EXPECT_EQ(count(err, "[HD_VERIFY] frame=10 serial=11 "), 1u) << err;
  EXPECT_EQ(count(err, "[HD_GPU] backend=opengl"), 1u) << err;
  EXPECT_TRUE(std::regex_search(
      err, std::regex(R"(\[HD_VERIFY\] frame=10 serial=\d+ output=960x672 pixels=645120 mismatches=0 first=0,0 )")))
      << err;
  EXPECT_EQ(count(err, "[HD_GPU] frames="), 1u) << err;  // destroyed at shutdown
  uint32_t w = 0, h = 0, nw = 0, nh = 0;
  std::vector<uint32_t> hd, native;
  ASSERT_TRUE(decode_png_rgb(read_file(dir_.file("hd.png")), &w, &h, &hd));
  ASSERT_TRUE(decode_png_rgb(read_file(dir_.file("native.png")), &nw, &nh, &native));
  ASSERT_EQ(w, 960u);
  ASSERT_EQ(h, 672u);
  ASSERT_EQ(nw, 320u);
  ASSERT_EQ(nh, 224u);
  uint64_t bad = 0;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) bad += hd[y * w + x] != native[(y / 3) * nw + x / 3];
  EXPECT_EQ(bad, 0u) << err;
}

// A capture that cannot be written in full (the file-size limit, which
// standard error stays within) is said and fails the run with status 2,
// naming it.
TEST_F(HdProcess, ACaptureThatCannotBeWrittenFailsTheRun) {
  const std::string capture = dir_.file("hd.png");
  env_["DURAVUR_HD_VERIFY_AT"] = "10";
  env_["DURAVUR_HD_CAPTURE"] = capture;
  std::string err;
  EXPECT_EQ(run(&err, "11", 64 << 10, true), 2) << err;
  EXPECT_EQ(count(err, "[HD_VERIFY] frame=10 serial=11 "), 1u) << err;
  EXPECT_EQ(count(err, "[HD_VERIFY] cannot write capture " + capture + "\n"), 1u) << err;
  EXPECT_EQ(count(err, "[diagnostics] the HD capture " + capture +
                           " was not written in full; the run ends with status 2\n"),
            1u)
      << err;
}

TEST_F(HdProcess, SoftwareRendererKeepsTheNativePicture) {
  env_["SDL_RENDER_DRIVER"] = "software";
  env_["DURAVUR_HD_VERIFY_AT"] = "10";
  std::string err;
  ASSERT_EQ(run(&err), 0) << err;
  EXPECT_EQ(count(err, "[HD_GPU] unavailable; native presentation retained\n"), 1u) << err;
  EXPECT_EQ(count(err, "[HD_VERIFY]"), 0u) << err;
  EXPECT_EQ(count(err, "[DONE] 30 frames completed"), 1u) << err;
}

}  // namespace
