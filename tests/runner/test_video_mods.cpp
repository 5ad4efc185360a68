// The runner's built-in mod provider: which packages exist for which video
// hooks, their records, switching and setting, and the commit.
#include <gtest/gtest.h>

#include "runner/app_config.h"
#include "runner/runner_game.h"
#include "runner/runner_test_util.h"
#include "runner/video_mods.h"

namespace {

// The smallest functions that fit the hook signatures. fake_width hands back the native width, so
// it widens nothing. In these tests the fakes matter through which slots of the two hook tables
// below are filled and which are null.
int fake_configure(const char*) { return 1; }
int fake_enabled() { return 0; }
int fake_width(int, int, int native_w, int) { return native_w; }
void fake_rate(int) {}
int s_marker;

// This game's hooks: widescreen slots, no interpolation slots.
const RunnerVideoHooks kWidescreenHooks = {fake_configure, fake_enabled, fake_width, nullptr, nullptr, nullptr};
// Fills the three slots that kWidescreenHooks leaves null, and with them the high-refresh package
// appears. s_marker only lends its address, so that the last two slots are not null.
const RunnerVideoHooks kAllHooks = {fake_configure, fake_enabled, fake_width, fake_rate, &s_marker, &s_marker};

// The tests read and write the global g_app_config directly, so each starts from reset settings
// and no game. Without that, a presentation_rate or diagnostics value set in one test would still
// be there in the next.
class VideoModsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    g_runner_game = nullptr;
  }
  // Walks the provider by index and returns "package/feature" strings in its order, so one
  // comparison checks both the set and the order. On the way it checks that the two records agree.
  // The checks are EXPECTs, so a mismatch is reported and the walk goes on.
  std::vector<std::string> package_ids(VantorLauncherCModProvider* p) {
    std::vector<std::string> ids;
    int n = p->package_count(p->user_data);
    for (int i = 0; i < n; ++i) {
      VantorLauncherCModPackage pkg{};
      EXPECT_EQ(p->package_get(p->user_data, i, &pkg), 1);
      VantorLauncherCModFeature f{};
      // The same index serves both tables: feature i is the feature of package i, with the same
      // id, name and enabled state.
      EXPECT_EQ(p->feature_get(p->user_data, i, &f), 1);
      EXPECT_STREQ(f.package_id, pkg.id);
      EXPECT_STREQ(f.package_name, pkg.name);
      EXPECT_EQ(f.enabled, pkg.enabled);
      ids.push_back(std::string(pkg.id) + "/" + f.id);
    }
    return ids;
  }
  // Must stay above path: members are initialized in declaration order, and path is built from
  // dir.
  TempDir dir;
  std::string path = dir.file("settings.ini");
};

TEST_F(VideoModsTest, PackagesFollowTheHooks) {
  using V = std::vector<std::string>;
  EXPECT_EQ(package_ids(app_config_video_mods(&kWidescreenHooks, path.c_str())),
            (V{"custom-widescreen/widescreen", "playtest-diagnostics/replay", "audio-output/unfiltered"}));
  // Diagnostics and audio need no hooks, so they remain when there are none.
  EXPECT_EQ(package_ids(app_config_video_mods(nullptr, path.c_str())),
            (V{"playtest-diagnostics/replay", "audio-output/unfiltered"}));
  // high-refresh comes before audio-output and moves it from index 2 to index 3, so an index means
  // something only for the hooks the provider was fetched with.
  EXPECT_EQ(package_ids(app_config_video_mods(&kAllHooks, path.c_str())),
            (V{"custom-widescreen/widescreen", "playtest-diagnostics/replay", "high-refresh/interpolation",
               "audio-output/unfiltered"}));
}

TEST_F(VideoModsTest, TableEntriesAndRecords) {
  VantorLauncherCModProvider* p = app_config_video_mods(&kWidescreenHooks, path.c_str());
  EXPECT_EQ(p, app_config_video_mods(&kWidescreenHooks, path.c_str()));
  EXPECT_STREQ(p->package_extension, ".genmod");
  EXPECT_STREQ(p->package_label, "DuravurVantor mod package");
  // These entries are null function pointers, so a caller has to test them before calling.
  EXPECT_EQ(p->package_install, nullptr);
  EXPECT_EQ(p->validation_count, nullptr);
  EXPECT_EQ(p->prepare, nullptr);
  EXPECT_EQ(p->locked_mode, 0);

  VantorLauncherCModPackage pkg;
  std::memset(&pkg, 0x5A, sizeof pkg);  // the provider clears the record itself
  ASSERT_EQ(p->package_get(nullptr, 0, &pkg), 1);
  EXPECT_STREQ(pkg.name, "Widescreen");
  EXPECT_STREQ(pkg.version, "1");
  EXPECT_EQ(pkg.option_count, 1);
  EXPECT_EQ(pkg.enabled, 1);
  EXPECT_NE(pkg.author[0], 0);
  EXPECT_EQ(pkg.link_url[0], 0);
  // With these hooks there are three packages, 0 to 2, so 3 is the first index past the end. A bad
  // index or a null record gives 0.
  EXPECT_EQ(p->package_get(nullptr, 3, &pkg), 0);
  EXPECT_EQ(p->package_get(nullptr, -1, &pkg), 0);
  EXPECT_EQ(p->package_get(nullptr, 0, nullptr), 0);

  ASSERT_EQ(p->package_get(nullptr, 2, &pkg), 1);
  EXPECT_STREQ(pkg.id, "audio-output");
  EXPECT_STREQ(pkg.description, "Native sound output options.");
  EXPECT_EQ(pkg.author[0], 0);

  VantorLauncherCModFeature f;
  ASSERT_EQ(p->feature_get(nullptr, 0, &f), 1);
  EXPECT_STREQ(f.group, "Presentation");
  EXPECT_STREQ(f.status, "Enabled (experimental)");
  EXPECT_EQ(f.has_options, 1);
  ASSERT_EQ(p->feature_get(nullptr, 1, &f), 1);
  EXPECT_STREQ(f.status, "Disabled");
  EXPECT_STREQ(f.version, "1");
  // The status follows the setting at the time of the call: changing the global is enough, and the
  // provider is not fetched again.
  g_app_config.diagnostics = 1;
  ASSERT_EQ(p->feature_get(nullptr, 1, &f), 1);
  EXPECT_STREQ(f.status, "Recording on next launch");
  ASSERT_EQ(p->feature_get(nullptr, 2, &f), 1);
  EXPECT_STREQ(f.name, "Unfiltered audio");
  EXPECT_STREQ(f.version, "");
  EXPECT_STREQ(f.status, "");
}

TEST_F(VideoModsTest, OptionsAndChoices) {
  VantorLauncherCModProvider* p = app_config_video_mods(&kWidescreenHooks, path.c_str());
  VantorLauncherCModOption o;
  // Options are found by package id and feature id, and only then by index, unlike the package and
  // feature records above.
  ASSERT_EQ(p->option_get(nullptr, "custom-widescreen", "widescreen", 0, &o), 1);
  EXPECT_STREQ(o.id, "aspect");
  EXPECT_EQ(o.kind, kModOptionChoice);
  EXPECT_EQ(o.choice_count, 4);
  EXPECT_EQ(o.step, 1);
  EXPECT_STREQ(o.value, "fit");
  EXPECT_STREQ(o.default_value, "fit");
  EXPECT_EQ(p->option_get(nullptr, "custom-widescreen", "widescreen", 1, &o), 0);
  EXPECT_EQ(p->option_get(nullptr, "high-refresh", "interpolation", 0, &o), 0);  // not offered here
  EXPECT_EQ(p->option_get(nullptr, nullptr, "widescreen", 0, &o), 0);

  VantorLauncherCModChoice c;
  ASSERT_EQ(p->option_choice(nullptr, "custom-widescreen", "widescreen", "aspect", 0, &c), 1);
  EXPECT_STREQ(c.value, "fit");
  EXPECT_STREQ(c.label, "Adaptive (fit window)");
  // The four choices are 0 to 3, so 4 is just past the end.
  EXPECT_EQ(p->option_choice(nullptr, "custom-widescreen", "widescreen", "aspect", 4, &c), 0);
  EXPECT_EQ(p->option_choice(nullptr, "high-refresh", "interpolation", "rate", 0, &c), 0);

  p = app_config_video_mods(&kAllHooks, path.c_str());
  // A rate of -1 stands for the display's own rate and reads back as "display".
  g_app_config.presentation_rate = -1;
  ASSERT_EQ(p->option_get(nullptr, "high-refresh", "interpolation", 0, &o), 1);
  EXPECT_STREQ(o.value, "display");
  ASSERT_EQ(p->option_choice(nullptr, "high-refresh", "interpolation", "rate", 3, &c), 1);
  EXPECT_STREQ(c.label, "Display refresh rate");
}

TEST_F(VideoModsTest, EnableAndSet) {
  VantorLauncherCModProvider* p = app_config_video_mods(&kAllHooks, path.c_str());
  // A rate of 0 is the off state of interpolation. Switching on keeps a rate already chosen (144
  // stays 144) but turns 0 into 120; switching off stores 0, so the earlier 144 is not kept in
  // this field.
  struct {
    const char* pkg;
    const char* feature;
    int on;
    int rate_before;
    int rate_after;
  } rates[] = {
      {"high-refresh", "interpolation", 1, 144, 144},
      {"high-refresh", "interpolation", 1, 0, 120},
      {"high-refresh", "interpolation", 0, 144, 0},
  };
  for (auto& r : rates) {
    g_app_config.presentation_rate = r.rate_before;
    EXPECT_EQ(p->feature_enable(nullptr, r.pkg, r.feature, r.on), 1);
    EXPECT_EQ(g_app_config.presentation_rate, r.rate_after);
  }
  // A nonzero switch value is stored as 1, here from 5.
  EXPECT_EQ(p->feature_enable(nullptr, "audio-output", "unfiltered", 5), 1);
  EXPECT_EQ(g_app_config.bypass_filter, 1);
  EXPECT_EQ(p->feature_enable(nullptr, "playtest-diagnostics", "replay", 1), 1);
  EXPECT_EQ(g_app_config.diagnostics, 1);
  EXPECT_EQ(p->feature_enable(nullptr, "custom-widescreen", "widescreen", 0), 1);
  EXPECT_EQ(g_app_config.custom_widescreen, 0);
  // Both ids have to match: replay exists, but under playtest-diagnostics.
  EXPECT_EQ(p->feature_enable(nullptr, "audio-output", "replay", 1), 0);

  EXPECT_EQ(p->feature_set(nullptr, "custom-widescreen", "widescreen", "aspect", "21:9"), 1);
  EXPECT_EQ(g_app_config.custom_aspect, 2);
  // "adaptive" is accepted as another spelling of "fit": both are aspect 0, and it reads back as
  // "fit".
  EXPECT_EQ(p->feature_set(nullptr, "custom-widescreen", "widescreen", "aspect", "adaptive"), 1);
  EXPECT_EQ(g_app_config.custom_aspect, 0);
  VantorLauncherCModOption o;
  p->option_get(nullptr, "custom-widescreen", "widescreen", 0, &o);
  EXPECT_STREQ(o.value, "fit");
  // A value that is not among the choices is refused with 0.
  EXPECT_EQ(p->feature_set(nullptr, "custom-widescreen", "widescreen", "aspect", "4:3"), 0);
  EXPECT_EQ(p->feature_set(nullptr, "high-refresh", "interpolation", "rate", "display"), 1);
  EXPECT_EQ(g_app_config.presentation_rate, -1);
  EXPECT_EQ(p->feature_set(nullptr, "high-refresh", "interpolation", "rate", "60"), 0);

  // Without the interpolation hooks the high-refresh mod does not exist.
  p = app_config_video_mods(&kWidescreenHooks, path.c_str());
  // Starting from 0 makes a wrongly accepted call visible, since either switching on or setting
  // "120" would leave 120 here.
  g_app_config.presentation_rate = 0;
  EXPECT_EQ(p->feature_enable(nullptr, "high-refresh", "interpolation", 1), 0);
  EXPECT_EQ(p->feature_set(nullptr, "high-refresh", "interpolation", "rate", "120"), 0);
  EXPECT_EQ(g_app_config.presentation_rate, 0);
  // Without any hooks the widescreen mod does not exist either.
  p = app_config_video_mods(nullptr, path.c_str());
  EXPECT_EQ(p->feature_enable(nullptr, "custom-widescreen", "widescreen", 1), 0);
}

// A --widescreen of the run is in use but not stored; switching the mod or
// choosing its aspect in the launcher makes that setting the user's, to be
// stored.
TEST_F(VideoModsTest, ASwitchedWidescreenIsTheUsersNotTheRuns) {
  VantorLauncherCModProvider* p = app_config_video_mods(&kWidescreenHooks, "settings.ini");
  // Each case names the bit of the run-only mask that its action has to clear.
  const struct {
    const char* name;
    bool set_aspect;  // the aspect option, else the switch
    uint32_t field;
  } cases[] = {
      {"switch", false, kRunOnlyCustomWidescreen},
      {"aspect", true, kRunOnlyCustomAspect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The mask outlives a pass of the loop, so each case clears it and applies the run's 21:9
    // afresh.
    app_config_reset_run_only();
    app_config_use_run_widescreen("21:9");
    // Without this check the final one would also pass if the bit had never been set.
    ASSERT_NE(app_config_run_only() & c.field, 0u);
    if (c.set_aspect)
      EXPECT_EQ(p->feature_set(nullptr, "custom-widescreen", "widescreen", "aspect", "16:9"), 1);
    else
      EXPECT_EQ(p->feature_enable(nullptr, "custom-widescreen", "widescreen", 0), 1);
    EXPECT_EQ(app_config_run_only() & c.field, 0u);
  }
  // The mask is global state too, so it is left empty for the tests that follow.
  app_config_reset_run_only();
}

// Memory and file disagree before the commit: window_scale is 1 against 6, bypass_filter 1 against
// 0, widescreen on against off. Afterwards the window scale is the file's 6, in memory as well,
// while the mod values are those from memory, in the file as well.
TEST_F(VideoModsTest, CommitKeepsModValuesFromMemoryAndTheRestFromTheFile) {
  VantorLauncherCModProvider* p = app_config_video_mods(&kWidescreenHooks, path.c_str());
  // Written after the provider was fetched, so the values kept from it must be read during the
  // commit.
  write_file(path,
             "[meta]\nsettings_version = 2\n[video]\nwindow_scale = 6\n[audio]\nbypass_filter = 0\n"
             "[mods.widescreen]\nenabled = 0\naspect = fit\n[mods.race60]\nenabled = 0\n");
  g_app_config.window_scale = 1;
  p->feature_enable(nullptr, "audio-output", "unfiltered", 1);
  p->feature_set(nullptr, "custom-widescreen", "widescreen", "aspect", "32:9");
  ASSERT_EQ(p->commit(nullptr), 1);
  EXPECT_STREQ(p->last_error(nullptr), "");
  EXPECT_EQ(g_app_config.window_scale, 6);
  EXPECT_EQ(g_app_config.bypass_filter, 1);
  EXPECT_EQ(g_app_config.custom_widescreen, 1);
  std::string file = read_file(path);
  EXPECT_NE(file.find("window_scale = 6\n"), std::string::npos);
  EXPECT_NE(file.find("bypass_filter = 1\n"), std::string::npos);
  EXPECT_NE(file.find("[mods.widescreen]\nenabled = 1\naspect = 32:9\n"), std::string::npos);
  // A section for a mod that this provider does not list survives the rewrite.
  EXPECT_NE(file.find("[mods.race60]\nenabled = 0\n"), std::string::npos);
}

TEST_F(VideoModsTest, FailedCommitLeavesAnErrorUntilTheNextCommit) {
  VantorLauncherCModProvider* p = app_config_video_mods(&kWidescreenHooks, dir.path().c_str());  // a directory
  // The failure is also logged to stderr, which is captured so that the line can be checked.
  testing::internal::CaptureStderr();
  EXPECT_EQ(p->commit(nullptr), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[mods] app_config_save failed: " + dir.path()), std::string::npos) << err;
  // The message names the file and the reason, and stays until the next commit.
  const std::string unread = "Unable to save " + dir.path() + ": it could not be read (";
  // rfind with position 0 can match only at the start, so this is a prefix test. The system's
  // reason after the bracket is left open here.
  EXPECT_EQ(std::string(p->last_error(nullptr)).rfind(unread, 0), 0u) << p->last_error(nullptr);
  // Asked a second time on purpose: reading the error does not clear it.
  EXPECT_EQ(std::string(p->last_error(nullptr)).rfind(unread, 0), 0u) << p->last_error(nullptr);
  // Fetching the provider for another path also gives an empty error, with no commit in between.
  p = app_config_video_mods(&kWidescreenHooks, path.c_str());
  EXPECT_STREQ(p->last_error(nullptr), "");
}

TEST_F(VideoModsTest, AFolderThatCannotTakeTheFileIsNamedWithTheSystemsReason) {
  // A regular file takes the place of the folder, so a path below it fails with the system's "Not
  // a directory".
  write_file(path, "x");
  const std::string inside = path + "/settings.ini";  // its folder is a regular file
  VantorLauncherCModProvider* p = app_config_video_mods(&kWidescreenHooks, inside.c_str());
  testing::internal::CaptureStderr();
  EXPECT_EQ(p->commit(nullptr), 0);
  testing::internal::GetCapturedStderr();
  // The whole message is compared, reason included. It speaks of reading because the commit reads
  // the existing settings before it writes.
  EXPECT_EQ(std::string(p->last_error(nullptr)), "Unable to save " + inside + ": it could not be read (Not a directory)");
}

}  // namespace
