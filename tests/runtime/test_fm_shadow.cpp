// FM shadow: window judgement, calibration, substitution and reversion, and the
// frame-level measurement with injected shadow output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "runtime/fm_shadow.h"

namespace {

// Checks the shadow at two levels. Some tests hand ready-made envelope histories to the judge and
// read the resulting counters; others push sample frames through injection and verification until
// whole windows complete. Both work on one process-wide state in which each window builds on the
// verdicts before it, so the order of calls is part of what is tested. Arming starts that state
// afresh, and disarming afterwards keeps it from reaching the next test.
constexpr size_t kHistory = 1024;
constexpr size_t kWindowFrames = 65536;

// Envelope histories (L, R interleaved) for one window.
struct Window {
  // Both vectors start at zero and hold 1,024 points per channel, with the left value at the even
  // index.
  std::vector<float> canon = std::vector<float>(2 * kHistory);
  std::vector<float> shadow = std::vector<float>(2 * kHistory);
};

// A varying canon envelope and a shadow at level ratio r; anti = the shadow
// moves against the canon (correlation -1); flat = the canon does not vary.
enum Shape { FOLLOWS, ANTI, FLAT, SHADOW_FLAT };
// At level 0.1 the canon climbs from 0.05 to 0.15, and with r = 1.3 a following shadow climbs from
// 0.065 to 0.195. ANTI mirrors the slope but keeps the mean, so the level ratio is still r while
// the correlation is negative. With FLAT both sides are constant, because the shadow is derived
// from the canon.
Window window(double r, Shape shape = FOLLOWS, double level = 0.1) {
  Window w;
  for (size_t i = 0; i < kHistory; ++i) {
    double m = double(i) / double(kHistory - 1) * 2.0 - 1.0;  // a ramp: correlation +-1 at every lag
    double c = shape == FLAT ? level : level * (1.0 + 0.5 * m);
    double s = shape == ANTI ? level * (1.0 - 0.5 * m) * r : shape == SHADOW_FLAT ? level * r : c * r;
    // Both channels get the same values, so they pass or fail together.
    for (int ch = 0; ch < 2; ++ch) {
      w.canon[2 * i + ch] = float(c);
      w.shadow[2 * i + ch] = float(s);
    }
  }
  return w;
}

// Judges exactly one window, without the frame-level measurement. The state carries over between
// calls, so a row of calls acts as a row of consecutive windows; the shadow must be armed first.
std::string judge(double r, Shape shape = FOLLOWS, double level = 0.1) {
  Window w = window(r, shape, level);
  testing::internal::CaptureStderr();
  fm_shadow_test_judge(w.canon.data(), w.shadow.data());
  return testing::internal::GetCapturedStderr();
}

class FmShadow : public testing::Test {
 protected:
  void SetUp() override { fm_shadow_arm(false); }
  void TearDown() override { fm_shadow_disarm(); }
};

TEST_F(FmShadow, CalibrationFollowsTheRule) {
  struct Case {
    const char* name;
    std::vector<double> ratios;
    bool calibrated;
    double gain;
  };
  // The latest three samples decide. After 1.3, 1.6, 1.3, 1.3 they are 1.6, 1.3 and 1.3 with mean
  // 1.4, so 1.6 is still 14% off; one more 1.3 pushes it out. For 4.9 the reciprocal is about
  // 0.204, which the lower limit raises to 0.25.
  const Case cases[] = {
      {"1.3, 1.31, 1.29 set gain to 1 / 1.3", {1.3, 1.31, 1.29}, true, 1.0 / 1.3},
      // Each of 1.3, 1.5, 1.3 lies within 10% of their mean 1.3667 (1.5 is
      // 9.8% off), so the rule calibrates.
      {"1.3, 1.5, 1.3 are within 10% of their mean", {1.3, 1.5, 1.3}, true, 1.0 / (4.1 / 3.0)},
      {"1.3, 1.6, 1.3: 1.6 is 14% off the mean", {1.3, 1.6, 1.3}, false, 1.0},
      {"the fourth sample replaces the oldest", {1.3, 1.6, 1.3, 1.3}, false, 1.0},
      {"the fifth replaces the outlier", {1.3, 1.6, 1.3, 1.3, 1.3}, true, 1.0 / 1.3},
      {"a ratio near unity is no sample", {1.1, 1.1, 1.1}, false, 1.0},
      {"an implausible ratio is no sample", {6.0, 6.0, 6.0}, false, 1.0},
      {"the gain is clamped to 0.25", {4.9, 4.9, 4.9}, true, 0.25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Arming again drops the samples and gain of the previous case, which would otherwise count
    // towards this one.
    fm_shadow_arm(false);
    for (double r : c.ratios) judge(r);
    FmShadowStatus st = fm_shadow_status();
    EXPECT_EQ(st.calibrated != 0, c.calibrated);
    // The envelopes pass through float, so the measured ratio and its reciprocal are not exact.
    EXPECT_NEAR(st.gain, c.gain, 1e-4);
  }
}

// These windows correlate perfectly, yet being taken as samples keeps them out of the good count.
// The test stops at two because a third one near 1.3 would calibrate.
TEST_F(FmShadow, SampleWindowsAreNeitherGoodNorBad) {
  judge(1.3);
  judge(1.31);
  FmShadowStatus st = fm_shadow_status();
  EXPECT_EQ(st.ratio_count, 2u);
  EXPECT_EQ(st.good_count, 0u);
  EXPECT_EQ(st.substituting, 0);
}

TEST_F(FmShadow, AtMostSixRatioSamplesThenTheDecision) {
  // Any three in a row are either 1.3, 1.6, 1.3 with mean 1.4 or 1.6, 1.3, 1.6 with mean 1.5. The
  // odd one out is 14% or 13% off, so the gain stays uncalibrated through all six.
  for (double r : {1.3, 1.6, 1.3, 1.6, 1.3, 1.6}) judge(r);
  EXPECT_EQ(fm_shadow_status().ratio_count, 6u);
  EXPECT_EQ(fm_shadow_status().calibrated, 0);
  judge(1.3);  // no longer stored: judged, and good (0.55 <= R <= 1.6)
  EXPECT_EQ(fm_shadow_status().ratio_count, 6u);
  EXPECT_EQ(fm_shadow_status().substituting, 1);
}

// At a louder level the first window would be good and the second a ratio sample. Here the canon
// stays between 0.0005 and 0.0015, so neither verdict is given.
TEST_F(FmShadow, SilentCanonWindowCountsForNothing) {
  judge(1.0, FOLLOWS, 0.001);
  judge(1.3, FOLLOWS, 0.001);
  FmShadowStatus st = fm_shadow_status();
  EXPECT_EQ(st.good_count, 0u);
  EXPECT_EQ(st.ratio_count, 0u);
  EXPECT_EQ(st.substituting, 0);
}

// Without variance a correlation would be zero divided by zero. Such a canon passes that part of
// the test, and the matching level then makes the window good.
TEST_F(FmShadow, FlatCanonCountsAsCorrelated) {
  judge(1.0, FLAT);
  EXPECT_EQ(fm_shadow_status().substituting, 1);
}

TEST_F(FmShadow, NoCountedChannelIsBadAndNeverCalibrates) {
  // Substitution has to be on first, since a bad window adds to fail_count just while the shadow
  // is in use.
  judge(1.0);
  ASSERT_EQ(fm_shadow_status().substituting, 1);
  judge(1.3, SHADOW_FLAT);  // shadow without variance: K = 0
  FmShadowStatus st = fm_shadow_status();
  EXPECT_EQ(st.ratio_count, 0u);
  EXPECT_EQ(st.fail_count, 1u);
}

TEST_F(FmShadow, ProofRequirementDoublesUpToSixteen) {
  // Sequence of windows and the state after each: good (g) / bad (b).
  struct Step {
    char window;
    uint8_t substituting;
    uint32_t fail;
    uint32_t required;
    bool degraded;
  };
  // While substituting, a bad window adds one failure and a good one takes one off, so b, b, g, b
  // stands at 2 and the next b reaches the limit of three. That reverts to the canon, clears the
  // failures and doubles the proof needed from 1 to 2. Two good windows then switch back. The last
  // row shows that a bad window after a reversion changes neither counter and prints nothing.
  const Step steps[] = {
      {'g', 1, 0, 1, false}, {'b', 1, 1, 1, false}, {'b', 1, 2, 1, false}, {'g', 1, 1, 1, false},
      {'b', 1, 2, 1, false}, {'b', 0, 0, 2, true},  {'g', 0, 0, 2, false}, {'g', 1, 0, 2, false},
      {'b', 1, 1, 2, false}, {'b', 1, 2, 2, false}, {'b', 0, 0, 4, true},  {'b', 0, 0, 4, false},
  };
  int i = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(i++);
    std::string err = s.window == 'g' ? judge(1.0) : judge(1.0, ANTI);
    FmShadowStatus st = fm_shadow_status();
    EXPECT_EQ(st.substituting, s.substituting);
    EXPECT_EQ(st.fail_count, s.fail);
    EXPECT_EQ(st.required_good, s.required);
    if (s.degraded) {
      EXPECT_EQ(err,
                "[AUDIO-SHADOW] DEGRADED \xE2\x80\x94 reverting to canon FM: shadow/canon correlation -1.00, level "
                "ratio 1.00 (driver variant or unsupported feature)\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
  // Further reversions: 8, 16, then it stays 16.
  for (uint32_t expect : {8u, 16u, 16u}) {
    // Read before the bad windows change it: the three passes need 4, 8 and 16 good windows to
    // start substituting again.
    uint32_t need = fm_shadow_status().required_good;
    for (uint32_t k = 0; k < need; ++k) judge(1.0);
    ASSERT_EQ(fm_shadow_status().substituting, 1);
    for (int k = 0; k < 3; ++k) judge(1.0, ANTI);
    EXPECT_EQ(fm_shadow_status().required_good, expect);
  }
  // Two reversions come from the table and three from the loop.
  EXPECT_EQ(fm_shadow_status().degrade_count, 5u);
}

// Frame-level measurement -------------------------------------------------------

// A carrier with a slowly varying amplitude, as stereo i16 frames from frame t0.
std::vector<int16_t> canon_frames(size_t t0, size_t n, double phase_sign = 1.0) {
  // The amplitude swings between 4,000 and 12,000, well inside 16 bits, and completes four cycles
  // in a window of 65,536 frames. A phase_sign of -1 flips that swing but not the carrier, so the
  // average level stays the same while the envelopes move against each other. The right channel is
  // the negated left and has the same envelope. Counting from t0 keeps the signal continuous
  // across calls.
  std::vector<int16_t> v(2 * n);
  for (size_t i = 0; i < n; ++i) {
    double t = double(t0 + i);
    double a = 8000.0 * (1.0 + phase_sign * 0.5 * std::sin(2.0 * M_PI * t / 16384.0));
    double s = a * std::sin(2.0 * M_PI * t / 37.0);
    v[2 * i] = int16_t(s);
    v[2 * i + 1] = int16_t(-s);
  }
  return v;
}

// Keeps the 16-bit scale instead of dividing down to the range from -1 to 1, because substitution
// writes shadow values straight into the canon buffer.
std::vector<float> as_float(const std::vector<int16_t>& v) { return std::vector<float>(v.begin(), v.end()); }

// Runs whole windows through verify_and_substitute in 8,192-frame calls; the
// shadow is the canon itself, or its anti-phase counterpart. Returns stderr.
std::string run_windows(size_t* t, int windows, bool drift, std::vector<int16_t>* last_out = nullptr) {
  // A window takes eight calls. The position is advanced through the pointer, so a later call
  // continues the signal where this one stopped.
  testing::internal::CaptureStderr();
  for (int w = 0; w < windows; ++w) {
    for (size_t k = 0; k < kWindowFrames / 8192; ++k) {
      std::vector<int16_t> canon = canon_frames(*t, 8192);
      std::vector<float> shadow = as_float(canon_frames(*t, 8192, drift ? -1.0 : 1.0));
      // Must come before the verify call, which uses up the injected frames and leaves the scratch
      // empty.
      fm_shadow_test_inject(shadow.data(), 8192);
      fm_shadow_verify_and_substitute(canon.data(), 8192);
      if (last_out) *last_out = canon;
      *t += 8192;
    }
  }
  return testing::internal::GetCapturedStderr();
}

TEST(FmShadowFrames, UnarmedLeavesCanonAndEmptiesScratch) {
  fm_shadow_disarm();
  std::vector<int16_t> canon = canon_frames(0, 100);
  std::vector<int16_t> before = canon;
  std::vector<float> shadow(200, 1234.0f);
  fm_shadow_test_inject(shadow.data(), 100);
  EXPECT_EQ(fm_shadow_status().scratch_frames, 100u);
  fm_shadow_verify_and_substitute(canon.data(), 100);
  EXPECT_EQ(canon, before);
  // The scratch is emptied even when unarmed, so old shadow frames cannot pile up or be paired
  // with later canon frames.
  EXPECT_EQ(fm_shadow_status().scratch_frames, 0u);
  EXPECT_EQ(fm_shadow_status().history_count, 0u);
  EXPECT_FALSE(fm_shadow_substituting());
}

TEST(FmShadowFrames, ProvenWindowSubstitutesAndDriftDegradesAfterThreeBadWindows) {
  fm_shadow_arm(false);
  size_t t = 0;
  // One good window is enough after arming, and the start of substitution prints nothing.
  EXPECT_EQ(run_windows(&t, 1, false), "");
  ASSERT_TRUE(fm_shadow_substituting());

  // While substituting, the canon frames are replaced by the shadow's (x gain).
  std::vector<int16_t> canon = canon_frames(t, 10);
  std::vector<float> shadow(20);
  for (size_t i = 0; i < 20; ++i) shadow[i] = float(i) * 100.5f - 900.0f;
  fm_shadow_test_inject(shadow.data(), 6);  // fewer shadow frames than canon frames
  std::vector<int16_t> expected = canon;
  // Six stereo frames are twelve values; the remaining four frames have no shadow and keep the
  // canon. Fractions are cut towards zero, so -799.5 becomes -799. No calibration took place, so
  // the gain is 1.
  for (size_t i = 0; i < 12; ++i) expected[i] = int16_t(std::trunc(shadow[i]));
  fm_shadow_verify_and_substitute(canon.data(), 10);
  EXPECT_EQ(canon, expected);
  t += 10;

  std::string err = run_windows(&t, 2, true);
  EXPECT_EQ(err, "");
  EXPECT_TRUE(fm_shadow_substituting());
  EXPECT_EQ(fm_shadow_status().fail_count, 2u);
  err = run_windows(&t, 1, true);
  // Searching backwards from position 0 tests for a prefix. The text stops after the minus sign
  // because the digits depend on the measured signal.
  EXPECT_EQ(err.rfind("[AUDIO-SHADOW] DEGRADED \xE2\x80\x94 reverting to canon FM: shadow/canon correlation -", 0), 0u)
      << err;
  EXPECT_FALSE(fm_shadow_substituting());
  EXPECT_EQ(fm_shadow_status().required_good, 2u);

  // Reverted: the canon passes untouched.
  std::vector<int16_t> c2 = canon_frames(t, 64), c2_before = c2;
  // A constant 5 differs from the canon, so any substituted frame would show in the comparison.
  std::vector<float> s2(128, 5.0f);
  fm_shadow_test_inject(s2.data(), 64);
  fm_shadow_verify_and_substitute(c2.data(), 64);
  EXPECT_EQ(c2, c2_before);
  fm_shadow_disarm();
}

TEST(FmShadowFrames, SubstitutionClampsAndAppliesGain) {
  fm_shadow_arm(false);
  // A ratio of 1.0 proves the window without becoming a calibration sample, so the gain is 1 and
  // the expected values can be read straight from the input.
  judge(1.0);
  ASSERT_TRUE(fm_shadow_substituting());
  std::vector<int16_t> canon(8, 0);
  // The first pair exceeds the 16-bit range on both sides and must be clamped rather than wrapped.
  // The second shows truncation towards zero: rounding would give 2 and -2.
  const float shadow[8] = {40000.0f, -40000.0f, 1.9f, -1.9f, 0, 0, 0, 0};
  fm_shadow_test_inject(shadow, 4);
  fm_shadow_verify_and_substitute(canon.data(), 4);
  EXPECT_EQ(canon[0], 32767);
  EXPECT_EQ(canon[1], -32768);
  EXPECT_EQ(canon[2], 1);
  EXPECT_EQ(canon[3], -1);
  fm_shadow_disarm();
}

TEST(FmShadowFrames, AdvanceMakesOneFramePer1008ClocksUpToTheScratchSize) {
  fm_shadow_arm(true);
  // Ten whole frames come out and 1,007 clocks are kept, so the single clock that follows
  // completes the eleventh.
  fm_shadow_advance(1008 * 10 + 1007);
  EXPECT_EQ(fm_shadow_status().scratch_frames, 10u);
  fm_shadow_advance(1);
  EXPECT_EQ(fm_shadow_status().scratch_frames, 11u);
  // With 11 frames waiting there is room for 8,181 of the 9,000. The surplus frames are dropped,
  // not owed, while the remainder of 5 clocks survives.
  fm_shadow_advance(1008u * 9000u + 5);
  EXPECT_EQ(fm_shadow_status().scratch_frames, 8192u);
  // With no canon frames there is nothing to measure or replace, and a null buffer is accepted;
  // the call serves to empty the scratch.
  fm_shadow_verify_and_substitute(nullptr, 0);
  EXPECT_EQ(fm_shadow_status().scratch_frames, 0u);
  fm_shadow_advance(1003);  // the 5 clocks kept from before make a frame
  EXPECT_EQ(fm_shadow_status().scratch_frames, 1u);
  fm_shadow_disarm();
}

}  // namespace

namespace {

TEST(FmShadowArm, FromTheEnvironment) {
  struct Case {
    const char* shadow;  // null = unset
    const char* ladder;
    bool armed;
    const char* line;
  };
  // An empty value and "0" leave the shadow off, while "yes" arms it just as "1" does. The ladder
  // variable is compared with regard to case: "off" selects the ladder-free DAC, but "OFF" keeps
  // the ladder.
  const Case cases[] = {
      {nullptr, nullptr, false, ""},
      {"", nullptr, false, ""},
      {"0", nullptr, false, ""},
      {"1", nullptr, true,
       "[AUDIO-SHADOW] FM shadow ARMED (DAC=ym2612 (authentic ladder)). Canon FM remains authoritative + oracle; "
       "substitution only after a proven window.\n"},
      {"yes", "off", true,
       "[AUDIO-SHADOW] FM shadow ARMED (DAC=ym3438 ladder-free). Canon FM remains authoritative + oracle; "
       "substitution only after a proven window.\n"},
      {"1", "OFF", true,
       "[AUDIO-SHADOW] FM shadow ARMED (DAC=ym2612 (authentic ladder)). Canon FM remains authoritative + oracle; "
       "substitution only after a proven window.\n"},
  };
  for (const Case& c : cases) {
    // Clears the armed state of the previous row, so a row that must not arm is really tested.
    fm_shadow_disarm();
    if (c.shadow) setenv("DURAVUR_AUDIO_SHADOW", c.shadow, 1); else unsetenv("DURAVUR_AUDIO_SHADOW");
    if (c.ladder) setenv("DURAVUR_FM_LADDER", c.ladder, 1); else unsetenv("DURAVUR_FM_LADDER");
    testing::internal::CaptureStderr();
    EXPECT_EQ(fm_shadow_arm_from_env(), c.armed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
    EXPECT_EQ(fm_shadow_armed(), c.armed);
  }
  // The environment belongs to the whole process, so the variables are removed before other tests
  // can read them.
  unsetenv("DURAVUR_AUDIO_SHADOW");
  unsetenv("DURAVUR_FM_LADDER");
  fm_shadow_disarm();
}

}  // namespace
