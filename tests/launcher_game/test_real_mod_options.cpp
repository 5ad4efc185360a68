// The option rows over the real mod provider of this game: the runner's
// provider over the settings file, wrapped by the game layer's, with the
// game's video hooks as the runner's start-up builds them.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "game/qd2_game.h"
#include "game/qd2_video.h"
#include "launcher/headless_imgui.h"
#include "launcher/launcher_test_util.h"
#include "launcher/views/mod_options.h"
#include "runner/runner_game.h"
#include "runner/video_mods.h"
#include "runtime/game_record.h"

namespace {

class RealProviderRows : public ::testing::Test {
 protected:
  void SetUp() override {
    GameSpec spec{};
    spec.video = &qd2_video;
    spec.mods = qd2_mods;
    runner_game_from_spec(&spec, &game_);
    settings_ = dir_.put("settings.ini", "");
    provider_ = game_.mods(app_config_video_mods(game_.video, settings_.c_str()));
    model_->mod_provider = provider_;
  }
  // The feature named `name` and its first option.
  bool find(const char* name, VantorLauncherCModFeature* feature, VantorLauncherCModOption* option) {
    for (int i = 0; i < provider_->feature_count(provider_->user_data); ++i) {
      *feature = VantorLauncherCModFeature{};
      if (!provider_->feature_get(provider_->user_data, i, feature) || std::strcmp(feature->name, name) != 0) continue;
      *option = VantorLauncherCModOption{};
      return provider_->option_get(provider_->user_data, feature->package_id, feature->id, 0, option) != 0;
    }
    return false;
  }
  void frame(const char* name, const std::function<void()>& extra = nullptr) {
    ui_.frame([&] {
      VantorLauncherCModFeature feature;
      VantorLauncherCModOption option;
      ASSERT_TRUE(find(name, &feature, &option)) << name;
      draw_mod_feature_option(model_.get(), feature, option);
      if (extra) extra();
    });
  }

  HeadlessImGui ui_{ImVec2(900, 600)};
  ScratchDir dir_;
  std::string settings_;
  RunnerGame game_{};
  VantorLauncherCModProvider* provider_ = nullptr;
  std::unique_ptr<LauncherModel> model_ = duravur_model(0);
};

TEST_F(RealProviderRows, MusicVolumeTyped33CommitsOnTheStepGrid) {
  VantorLauncherCModFeature feature;
  VantorLauncherCModOption option;
  ASSERT_TRUE(find("Music volume", &feature, &option));
  ASSERT_EQ(option.kind, kModOptionInteger);
  // Typed into the field as from the keyboard (its text selected first).
  ImGuiID field = 0;
  frame("Music volume", [&] {
    ImGui::PushID(option.id);
    field = ImGui::GetID("##integer");
    ImGui::PopID();
  });
  frame("Music volume", [&] { headless_activate_by_keyboard(field); });
  frame("Music volume");
  for (char c : std::string("33")) {
    ImGui::GetIO().AddInputCharacter(c);
    frame("Music volume");
  }
  headless_press_enter([this] { frame("Music volume"); });
  ASSERT_TRUE(find("Music volume", &feature, &option));
  EXPECT_STREQ(option.value, "30");
  EXPECT_STREQ(model_->mod_status, "");
}

}  // namespace
