// The mods views over this game's real mod provider: the runner's provider
// over a scratch settings file, wrapped by the game layer's, with the game
// record's video hooks and option store as the runner's start-up builds them.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cart_basic.h"
#include "launcher/launcher_test_util.h"
#include "launcher/mod_frames.h"
#include "launcher/picker_test_util.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/frame.h"
#include "launcher/views/mod_pages.h"
#include "runner/runner_game.h"
#include "runner/video_mods.h"
#include "runtime/game_record.h"

namespace {

// Checks the mods pages by drawing them in test frames and searching the text each frame returns,
// and checks PLAY by pressing widgets through their ImGui ids. The fixture ties one model to one
// provider over a scratch settings file, so a tick made on a page can be followed into the
// provider, then into the file once PLAY commits it. A widget can be pressed only after a frame
// has created its window, so the tests draw before they press. The runner's global game pointer is
// borrowed for the length of a test.
class RealProviderPages : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_game_ = g_runner_game;
    runner_game_from_spec(&g_game_spec, &game_);
    g_runner_game = &game_;
    settings_ = dir_.put("settings.ini", "");
    provider_ = game_.mods(app_config_video_mods(game_.video, settings_.c_str()));
    model_->mod_provider = provider_;
    // The option store is the game layer's own: start from 60 fps races on.
    feature_enable("60 fps races", true);
  }
  // game_ dies with the fixture, so the global must stop pointing at it before the next test runs.
  void TearDown() override { g_runner_game = saved_game_; }

  // Looks a feature up by its shown name and fills out with its state at that moment; call it
  // again after a change, since the tests read enabled from a fresh lookup. On false, out is not
  // the wanted feature.
  bool feature(const char* name, VantorLauncherCModFeature* out) {
    for (int i = 0; i < provider_->feature_count(provider_->user_data); ++i) {
      *out = VantorLauncherCModFeature{};
      if (provider_->feature_get(provider_->user_data, i, out) && std::strcmp(out->name, name) == 0) return true;
    }
    return false;
  }
  // A failed ASSERT in here returns from this helper only; the calling test carries on.
  void feature_enable(const char* name, bool on) {
    VantorLauncherCModFeature f;
    ASSERT_TRUE(feature(name, &f)) << name;
    ASSERT_TRUE(provider_->feature_enable(provider_->user_data, f.package_id, f.id, on ? 1 : 0));
  }
  std::string features() {
    return ui_.frame([&] { draw_mod_features(model_.get(), ui_.theme()); });
  }

  DesktopPickers pickers_;  // none: the dashboard's game panel shows its note
  ModFrames ui_;
  ScratchDir dir_;
  std::string settings_;
  RunnerGame game_{};
  const RunnerGame* saved_game_ = nullptr;
  VantorLauncherCModProvider* provider_ = nullptr;
  std::unique_ptr<LauncherModel> model_ = duravur_model(kCart_basic_crc32);
};

TEST_F(RealProviderPages, FeaturesViewListsNineFeaturesInFourGroups) {
  EXPECT_EQ(provider_->feature_count(provider_->user_data), 9);
  const std::string text = features();
  // Order matters here: Widescreen closes the Presentation group although the packages view lists
  // it first, so the two views do not share an order.
  EXPECT_TRUE(in_order(text, {"### Audio ###", "] Unfiltered audio", "### Diagnostics ###", "] Replayable feedback",
                              "### Presentation ###", "] 60 fps races", "] HUD at edges", "] Hide overscan",
                              "] Widescreen", "### Sound ###", "] Music volume", "] RACE SOUND", "] SFX volume"}))
      << text;

  // Upper case on purpose: "WIDE" has to match "Widescreen", so the search ignores case.
  std::snprintf(model_->mod_search, sizeof model_->mod_search, "WIDE");
  const std::string found = features();
  EXPECT_NE(found.find("] Widescreen"), std::string::npos) << found;
  EXPECT_EQ(found.find("] 60 fps races"), std::string::npos) << found;
}

TEST_F(RealProviderPages, UntickingSixtyFpsRacesThenPlayWritesZero) {
  launcher_model_set_rom(model_.get(), kCart_basic_path);
  ASSERT_EQ(model_->rom_verdict, 1);
  features();
  // The id path runs from group to package to feature to checkbox. SetUp left this feature on, so
  // one press turns it off.
  ui_.press(ModFrames::in_window("##mod_feature_list", {"Presentation", "qd2-race60", "race60", "##enabled"}),
            [&] { draw_mod_features(model_.get(), ui_.theme()); });
  VantorLauncherCModFeature f;
  ASSERT_TRUE(feature("60 fps races", &f));
  EXPECT_EQ(f.enabled, 0);
  EXPECT_EQ(dir_.get("settings.ini"), "") << "nothing is written before PLAY";

  // PLAY on the dashboard: the plain path commits through the provider.
  model_->view = 0;
  auto frame = [&] { draw_ui(model_.get(), &ui_.theme(), 1400); };
  ui_.frame(frame);
  ImGuiWindow* launcher = ModFrames::window("##launcher");
  ASSERT_NE(launcher, nullptr);
  ui_.press(ModFrames::id(launcher->ID, {"##play"}), frame);
  EXPECT_EQ(model_->action, 1) << model_->mod_status;
  const std::string saved = dir_.get("settings.ini");
  EXPECT_NE(saved.find("[mods.race60]\nenabled = 0\n"), std::string::npos) << saved;
}

// PLAY with the settings in a folder the user cannot write: no launch, and the
// mods page says which file could not be saved and why. Root writes anywhere,
// so the press runs in a child that has dropped to an unprivileged user.
TEST_F(RealProviderPages, PlayInAReadOnlyFolderNamesTheFileAndTheReason) {
  launcher_model_set_rom(model_.get(), kCart_basic_path);
  ASSERT_EQ(model_->rom_verdict, 1);
  ASSERT_EQ(chmod(dir_.root().c_str(), 0555), 0);
  // The child works on its own copy of the model, so what the press did reaches the parent only
  // through this pipe.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    // The group is dropped first, because after setuid the process may no longer change it. Each
    // failure in the child has its own exit code, which the parent prints as part of the status.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    LauncherModPreparation prep;
    s_launch_commit = &prep;  // as the backend loop sets it
    auto frame = [&] { draw_ui(model_.get(), &ui_.theme(), 1400); };
    ui_.frame(frame);
    ImGuiWindow* launcher = ModFrames::window("##launcher");
    if (!launcher) _exit(91);
    ui_.press(ModFrames::id(launcher->ID, {"##play"}), frame);
    const std::string page = ui_.frame([&] { draw_mod_features(model_.get(), ui_.theme()); });
    const std::string out = std::to_string(model_->action) + "\n" + std::to_string(model_->view) + "\n" +
                            model_->mod_status + "\n" + page;
    if (write(fds[1], out.data(), out.size()) != ssize_t(out.size())) _exit(92);
    // _exit skips destructors, so the child does not tear down the fixture it shares with the
    // parent, such as the scratch folder.
    _exit(0);
  }
  // While the parent holds a write end open, read never reports the end and the loop below would
  // hang.
  close(fds[1]);
  std::string out;
  char buf[4096];
  // Reading to the end comes before waitpid: a page larger than the pipe's buffer would otherwise
  // block the child in write while the parent waits for it.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Write permission returns before the next ASSERT can leave the test, so the folder is not left
  // read-only.
  chmod(dir_.root().c_str(), 0755);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string why = "Unable to save " + settings_ + ": cannot create a temporary file: Permission denied";
  // rfind from position 0 is a prefix test: action 0 (no launch), view 4, then the status line.
  EXPECT_EQ(out.rfind("0\n4\n" + why + "\n", 0), 0u) << out;
  // The first match is the status line itself, so the search resumes at the newline after it and
  // only the page's text can satisfy it.
  EXPECT_NE(out.find(why, out.find('\n', out.find(why))), std::string::npos) << "the mods page shows it\n" << out;
  EXPECT_EQ(dir_.get("settings.ini"), "") << "the file is left as it was";
}

TEST_F(RealProviderPages, PackagesViewListsNinePackagesAndOffersNoInstall) {
  model_->mods_show_packages = 1;
  EXPECT_EQ(provider_->package_count(provider_->user_data), 9);
  auto draw = [&] { draw_mod_packages(model_.get(), ui_.theme()); };
  const std::string text = ui_.frame(draw);
  EXPECT_TRUE(in_order(text, {"Widescreen\n", "Playtest Diagnostics\n", "Audio\n", "60 fps races\n", "HUD at edges\n",
                              "Hide overscan\n", "RACE SOUND\n", "Music volume\n", "SFX volume\n"}))
      << text;

  // This provider has no package_install: neither page offers to install.
  EXPECT_EQ(provider_->package_install, nullptr);
  EXPECT_EQ(text.find("Install .genmod"), std::string::npos) << text;
  // Text that must be present shows the page was really drawn, so the missing install button is
  // not just an empty frame.
  EXPECT_NE(text.find("Search mods and options..."), std::string::npos) << text;
  model_->mods_show_packages = 0;
  // This local hides the fixture's features(), hence the draw call written out.
  const std::string features = ui_.frame([&] { draw_mod_features(model_.get(), ui_.theme()); });
  EXPECT_EQ(features.find("Install .genmod"), std::string::npos) << features;
  EXPECT_NE(features.find("Disable all"), std::string::npos) << features;
}

}  // namespace
