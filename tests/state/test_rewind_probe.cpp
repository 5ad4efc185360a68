// The rewind probe and the rewind history on the basic cartridge: settings,
// save/re-run/compare passes, a divergence it must catch, the section
// self-test, the rewind test's phases and its failure, the cost lines; and a
// 2-second rewind through the REWIND browser that brings back the picture
// and the machine state of 2 seconds earlier.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "runtime/cpu.h"
#include "runtime/frame.h"
#include "runtime/m68k_access.h"
#include "state/rewind_capture.h"
#include "state/rewind_probe.h"
#include "state/state_hash.h"
#include "state/state_screen.h"
#include "test_rewind_fixture.h"
#include "test_snapshot_fixture.h"

namespace {

int count_of(const std::string& text, const std::string& pattern) {
  std::regex re(pattern);
  return int(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

struct EnvCase {
  const char* name;
  const char* value;
};

// Sets the probe's variables (others unset) and forgets the probe's state.
void probe_env(std::initializer_list<EnvCase> vars) {
  for (const char* n : {"DURAVUR_RB_PROBE", "DURAVUR_RB_PROBE_STATICS", "DURAVUR_RB_PROBE_STACKSCAN",
                        "DURAVUR_RB_SELFTEST", "DURAVUR_RB_REWIND_TEST"})
    unsetenv(n);
  for (const EnvCase& v : vars) setenv(v.name, v.value, 1);
  rb_probe_reset_for_tests();
}

void clear_env() { probe_env({}); }

// The frame loop of the session as far as the probe is concerned; the
// picture goes to the rewind history when it is on.
std::vector<uint32_t> s_picture(320 * 224);
void run_session_frames(int n, const FrameHooks* hooks = nullptr) {
  FrameHooks h{};
  if (hooks) h = *hooks;
  h.row_sink = [](void*, int row, const uint32_t* argb, int count, const uint32_t*) {
    if (row >= 0 && row < 224) std::memcpy(&s_picture[size_t(row) * 320], argb, size_t(std::min(count, 320)) * 4);
  };
  SimInput in = statefx::idle_input();
  for (int i = 0; i < n; ++i) {
    const bool armed = rb_probe_armed();
    if (armed) rb_probe_pre_tick();
    const int ok = duravur_sim_step(&in, nullptr, &h);
    if (ok && armed) rb_probe_post_tick();
    duravur_local_states_note_frame(s_picture.data(), 320, 320, 224);
  }
}

class Probe : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!statefx::boot()) GTEST_SKIP() << "basic cartridge missing";
    duravur_local_states_default_services();
    duravur_local_states_shutdown();
  }
  void TearDown() override {
    clear_env();
    g_rb_probe_services = RbProbeServices{};
    duravur_local_states_shutdown();
    g_state_file_services.rewind_clear = nullptr;
    statefx::settle();
  }
};

}  // namespace

TEST(RewindProbeSettings, ParseTable) {
  struct Case {
    const char* probe;
    int period, depth;
  } cases[] = {{"10:20", 10, 9}, {"1", 1, 1},   {"100:0", 100, 1}, {"0", 0, 8},    {"20", 20, 8},
               {"5", 5, 4},      {"200:99", 200, 64}, {"-3:2", 0, 8}, {"abc", 0, 8}, {"10:x", 0, 8}};
  for (const Case& c : cases) {
    RbProbeSettings s;
    testing::internal::CaptureStderr();
    rb_probe_parse(c.probe, nullptr, nullptr, nullptr, nullptr, &s);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(s.period, c.period) << c.probe;
    EXPECT_EQ(s.depth, c.depth) << c.probe;
    EXPECT_EQ(s.selftest_frame, -1);
    if (std::strchr(c.probe, 'x') || c.probe[0] == 'a') {
      EXPECT_NE(err.find("is not a number"), std::string::npos) << c.probe;
    }
  }
  RbProbeSettings s;
  rb_probe_parse(nullptr, "1", "0", "30", "7", &s);
  EXPECT_EQ((std::vector<long>{s.period, s.statics, s.stackscan, s.selftest_frame, s.rewind_frame}),
            (std::vector<long>{0, 1, 0, 30, 7}));

  // Armed by a period, a self-test frame or a rewind-test frame; not by "0".
  probe_env({{"DURAVUR_RB_PROBE", "0"}});
  EXPECT_EQ(rb_probe_armed(), 0);
  probe_env({{"DURAVUR_RB_PROBE", "0"}, {"DURAVUR_RB_SELFTEST", "5"}});
  EXPECT_EQ(rb_probe_armed(), 1);
  probe_env({{"DURAVUR_RB_REWIND_TEST", "5"}});
  EXPECT_EQ(rb_probe_armed(), 1);
  clear_env();
}

TEST(RewindProbeSettings, CostLines) {
  static ProbeSamples one{}, many{};
  one.count = 1;
  one.ms[0] = 2.5;
  many.count = 200;
  for (uint32_t i = 0; i < 200; ++i) many.ms[i] = double(200 - i);  // unsorted
  testing::internal::CaptureStderr();
  tset_print("save", &one);
  tset_print("load", &many);
  ProbeSamples none{};
  tset_print("resim", &none);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "rb_probe: cost save   n=1 p50=2.500ms p99=2.500ms max=2.500ms\n"
            "rb_probe: cost load   n=200 p50=101.000ms p99=199.000ms max=200.000ms\n");
}

TEST_F(Probe, PassesSelfTestAndReport) {
  probe_env({{"DURAVUR_RB_PROBE", "10:4"}, {"DURAVUR_RB_SELFTEST", "30"}});
  testing::internal::CaptureStderr();
  run_session_frames(64);
  rb_probe_report();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("rb_probe: armed period=10 depth=4 statics=0 stackscan=0\n"), std::string::npos) << err;
  EXPECT_EQ(count_of(err, R"(rb_probe: pass=\d+ tick=\d+ depth=4 OK\n)"), 6) << err;
  EXPECT_NE(err.find("rb_probe: pass=1 tick=10 depth=4 OK\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("DIVERGE"), std::string::npos) << err;
  EXPECT_EQ(err.find("ASYMMETRIC"), std::string::npos) << err;
  EXPECT_NE(err.find("rb_probe: selftest at tick 30\n"), std::string::npos);
  EXPECT_NE(err.find("[rb_selftest] truncated framing rejected=1 unchanged=1 OK\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[rb_selftest] exec     len="), std::string::npos);
  EXPECT_EQ(count_of(err, R"(\[rb_selftest\] \w+ +len=\d+ +flip@\d+ +load=1 changed=1 leaked=0 restored=1 OK\n)"),
            count_of(err, R"(\[rb_selftest\] \w+ +len=\d+ +flip@)"))
      << err;
  EXPECT_GE(count_of(err, R"(flip@)"), 6) << err;
  EXPECT_NE(err.find("[rb_selftest] PASS (0 failure(s))\n"), std::string::npos) << err;
  EXPECT_EQ(count_of(err, R"(rb_probe: cost (save|load|digest|resim) +n=\d+ p50=)"), 4) << err;
  EXPECT_NE(err.find("rb_probe: summary passes=6 divergences=0 asymmetric=0 period=10 depth=4\n"), std::string::npos)
      << err;
  EXPECT_EQ(rb_probe_counts().frames, 64u);
}

// State that changes only in the live run (a RAM byte written by the
// re-simulation hooks) is reported as a divergence naming "ram".
TEST_F(Probe, DivergenceIsCaughtAndNamed) {
  probe_env({{"DURAVUR_RB_PROBE", "5:2"}});
  static const FrameHooks kResim = {[](void*) { m68k_write8(0xFF8000, m68k_read8(0xFF8000) + 1); }, nullptr, nullptr,
                                    nullptr, nullptr, nullptr};
  g_rb_probe_services.resim_hooks = &kResim;
  testing::internal::CaptureStderr();
  run_session_frames(12);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count_of(err, R"(rb_probe: DIVERGE pass=1 tick=5 step=1/2 parts=ram live=[0-9a-f]{16} replay=[0-9a-f]{16}\n)"),
            1)
      << err;
  EXPECT_EQ(count_of(err, R"(DIVERGE pass=1 )"), 1) << err;  // later steps of the pass are not printed
  EXPECT_EQ(rb_probe_counts().divergences, 2u);
  EXPECT_EQ(rb_probe_counts().passes, 2u);
}

TEST_F(Probe, StaticsAndStackScanLines) {
  probe_env({{"DURAVUR_RB_PROBE", "4:1"}, {"DURAVUR_RB_PROBE_STATICS", "1"}, {"DURAVUR_RB_PROBE_STACKSCAN", "1"}});
  testing::internal::CaptureStderr();
  run_session_frames(6);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("statics=1 stackscan=1"), std::string::npos);
  EXPECT_EQ(count_of(err, R"(rb_probe: statics pass=1 data=0x[0-9a-f]+ bss=0x[0-9a-f]+ \(addresses for nm\)\n)"), 1)
      << err.substr(0, 2000);
  EXPECT_EQ(count_of(err, R"(rb_probe: statics pass=1 not-restored runs=\d+ bytes=\d+\n)"), 1);
  EXPECT_EQ(count_of(err, R"(rb_probe: stackscan pass=1 words=\d+ heap_refs=\d+\n)"), 1);
  EXPECT_EQ(count_of(err, R"(rb_probe: pass=1 tick=4 depth=1 OK\n)"), 1);
}

TEST_F(Probe, RewindTestPhases) {
  duravur_local_states_setup(rewindfx::fresh_dir("probe_rewind").c_str(), 1, 240, 1);
  probe_env({{"DURAVUR_RB_REWIND_TEST", "40"}});
  testing::internal::CaptureStderr();
  run_session_frames(40);
  const uint64_t frames_before = g_frame_count;
  run_session_frames(1);
  std::string err = testing::internal::GetCapturedStderr();
  // Phase 0 selects min(entries - 1, 240) = 39: back to the first capture.
  EXPECT_NE(err.find("rb_probe: rewind test phase=0 selected=40 before=" + std::to_string(frames_before) +
                     " after=1 OK\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(rb_probe_counts().rewind_phase, 1u);
  EXPECT_EQ(g_local_states.entries, 2);  // the restored entry and the frame after it
}

TEST_F(Probe, RewindTestWithoutHistoryAborts) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        probe_env({{"DURAVUR_RB_REWIND_TEST", "0"}});
        rb_probe_pre_tick();
      },
      "rb_probe: rewind test open FAIL");
}

// A 2-second rewind in the browser (20 captures at interval 6) restores the
// machine of 2 seconds earlier: the re-run of the next frame matches.
TEST_F(Probe, TwoSecondRewindThroughTheBrowser) {
  duravur_local_states_setup(rewindfx::fresh_dir("two_seconds").c_str(), 1, 60, 6);
  // Each frame colour 1 changes, so every picture differs.
  auto frame_with_colour = [](int f) {
    m68k_write32(0xC00004, 0xC0020000u);  // CRAM write, colour 1 (the plane's tiles)
    m68k_write16(0xC00000, uint32_t((f & 7) << 1 | (f >> 3 & 7) << 5 | (f >> 6 & 7) << 9));
    run_session_frames(1);
  };
  std::vector<uint64_t> states, pictures;
  std::vector<uint32_t> thumb120(kThumbPixels);
  for (int f = 1; f <= 240; ++f) {
    frame_with_colour(f);
    states.push_back(cosim_state_hash(nullptr));
    pictures.push_back(framebuf_hash(s_picture.data(), 320, 320, 224));
    if (f == 120) duravur_thumb_make(s_picture.data(), 320, 320, 224, thumb120.data());
  }
  ASSERT_EQ(g_local_states.entries, 40);
  ASSERT_NE(pictures[239], pictures[119]);

  // Open REWIND, press Left 20 times, Return.
  ASSERT_EQ(duravur_local_states_open_rewind(), 1);
  for (int i = 0; i < 20; ++i) state_screen_key(SDLK_LEFT, i > 0);
  state_screen_draw();
  {
    const RewindMeta* sel = duravur_local_states_entry(g_local_states.selected);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->tick, 20u);  // captured at frame 120
  }
  state_screen_key(SDLK_RETURN, 0);
  EXPECT_EQ(g_local_states.mode, kLocalStatesClosed);
  // The machine is that of the end of frame 120.
  EXPECT_EQ(cosim_state_hash(nullptr), states[119]);
  // The newest entry's thumbnail shows frame 120's picture.
  EXPECT_EQ(std::memcmp(duravur_local_states_entry(0)->thumb, thumb120.data(), sizeof(uint32_t) * kThumbPixels), 0);
  // Running frame 121 again with its input gives frame 121's picture and state.
  frame_with_colour(121);
  EXPECT_EQ(pictures[120], framebuf_hash(s_picture.data(), 320, 320, 224));
  EXPECT_EQ(states[120], cosim_state_hash(nullptr));
  EXPECT_EQ(g_local_states.entries, 20);
}
