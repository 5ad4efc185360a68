// Render scale of the high-resolution redraw: the runner's setting, the
// environment override and values out of range, resolved once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "game/qd2_video.h"
#include "runtime/video_hooks.h"

namespace {

// Checks how qd2_highres_scale() picks a scale from internal_scale and QD2_HIGHRES_SCALE, and what
// it prints to stderr. Setting, variable and stored result are process-wide, so the fixture clears
// the variable before a test and puts all three back afterwards. Each test stores 0 in
// g_qd2_highres_scale to make the next call resolve afresh.
class HighresScale : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_host_video;
    unsetenv("QD2_HIGHRES_SCALE");
  }
  void TearDown() override {
    g_host_video = saved_;
    unsetenv("QD2_HIGHRES_SCALE");
    g_qd2_highres_scale = 1;
  }
  HostVideoSettings saved_{};
};

// The variable overrides the setting unless it is empty: setting 4 with "" gives 4. An override
// out of range falls back to 1, not to the setting, so 2 with "0" gives 1. A valid scale of 1
// prints nothing.
TEST_F(HighresScale, SettingEnvironmentAndRange) {
  struct Case {
    int setting;
    const char* env;  // null: unset
    int want;
    const char* message;
  } cases[] = {
      {3, nullptr, 3, "[qd2] high-res: render scale 3x (presentation only)\n"},
      {3, "2", 2, "[qd2] high-res: render scale 2x (presentation only)\n"},
      {1, "7", 1, "[qd2] high-res: internal_scale 7 is outside 1..4; using 1x\n"},
      {4, "", 4, "[qd2] high-res: render scale 4x (presentation only)\n"},
      {1, nullptr, 1, ""},
      {2, "1", 1, ""},
      {64, nullptr, 1, "[qd2] high-res: internal_scale 64 is outside 1..4; using 1x\n"},
      {2, "0", 1, "[qd2] high-res: internal_scale 0 is outside 1..4; using 1x\n"},
      {2, "-3", 1, "[qd2] high-res: internal_scale -3 is outside 1..4; using 1x\n"},
      // 2^32 + 2 does not wrap to 2.
      {1, "4294967298", 1, "[qd2] high-res: internal_scale 2147483647 is outside 1..4; using 1x\n"},
  };
  for (const Case& c : cases) {
    g_host_video.internal_scale = c.setting;
    if (c.env) {
      setenv("QD2_HIGHRES_SCALE", c.env, 1);
    } else {
      unsetenv("QD2_HIGHRES_SCALE");
    }
    // Without this the second case would get the 3 kept from the first.
    g_qd2_highres_scale = 0;
    ::testing::internal::CaptureStderr();
    const int got = qd2_highres_scale();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(got, c.want) << c.setting << " " << (c.env ? c.env : "(unset)");
    EXPECT_EQ(printed, c.message) << c.setting << " " << (c.env ? c.env : "(unset)");
    EXPECT_EQ(g_qd2_highres_scale, c.want);
  }
}

TEST_F(HighresScale, ResolvedOnceOnFirstUse) {
  g_host_video.internal_scale = 3;
  g_qd2_highres_scale = 0;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(qd2_highres_scale(), 3);
  // Both sources change after the first call, yet 3 must stay; the capture spans both calls, so a
  // second message would fail the test.
  g_host_video.internal_scale = 2;
  setenv("QD2_HIGHRES_SCALE", "4", 1);
  EXPECT_EQ(qd2_highres_scale(), 3);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[qd2] high-res: render scale 3x (presentation only)\n");
  // A scale stored directly (as tests do) is taken as resolved.
  g_qd2_highres_scale = 2;
  EXPECT_EQ(qd2_highres_scale(), 2);
}

}  // namespace
