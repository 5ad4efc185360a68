// The Duravur binding store over the runner's own host table and settings
// file: a rebinding in the launcher is what the runner reads, and nothing
// else of the runner's file changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/binds/duravur_binds.h"
#include "launcher/launcher_host.h"
#include "launcher/launcher_test_util.h"
#include "runner/app_config.h"
#include "runner/launcher_host.h"

namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t nl = text.find('\n', pos);
    out.push_back(text.substr(pos, nl - pos));
    pos = nl == std::string::npos ? text.size() : nl + 1;
  }
  return out;
}

TEST(DuravurBindsRunner, ARebindingIsWhatTheRunnerReads) {
  ScratchDir dir;
  const std::string path = dir.at("settings.ini");
  const VantorLauncherHost saved = g_launcher_host;
  runner_launcher_host(&g_launcher_host);
  app_config_set_defaults(&g_app_config, nullptr);
  input_map_set_defaults(&g_input_map);
  g_input_map.port[0].deadzone = 33;
  ASSERT_EQ(app_config_save(path.c_str()), 1);
  const std::vector<std::string> before = split(dir.get("settings.ini"));

  g_launcher_keybinds_path = path.c_str();
  duravur_binds_load();
  EXPECT_EQ(duravur_key(0, 4), 29);
  ASSERT_EQ(duravur_bind_key(1, 4, 20, nullptr), 1);
  ASSERT_EQ(duravur_bind_pad(2, 0, 2, 1, -1, nullptr), 1);
  const std::vector<std::string> after = split(dir.get("settings.ini"));
  ASSERT_EQ(after.size(), before.size());
  std::vector<std::string> changed;
  for (size_t i = 0; i < before.size(); ++i)
    if (before[i] != after[i]) changed.push_back(before[i] + " -> " + after[i]);
  EXPECT_EQ(changed, (std::vector<std::string>{"key.A = 29 -> key.A = 20", "pad.Up = button:11 -> pad.Up = axis:1:-"}));

  input_map_set_defaults(&g_input_map);
  ASSERT_EQ(app_config_load(path.c_str()), 1);
  EXPECT_EQ(g_input_map.port[0].key[4], 20);
  EXPECT_EQ(g_input_map.port[0].deadzone, 33);
  EXPECT_EQ(g_input_map.port[1].pad[0].kind, 2);
  EXPECT_EQ(g_input_map.port[1].pad[0].index, 1);
  EXPECT_EQ(g_input_map.port[1].pad[0].direction, -1);

  g_launcher_keybinds_path = nullptr;
  duravur_binds_unload();
  g_launcher_host = saved;
}

// The runner's host table tells the launcher why a settings or last-ROM
// write failed (the reason alone: the launcher names the file), and nothing
// after one that succeeded.
TEST(RunnerLauncherHost, AFailedWriteGivesItsReason) {
  ScratchDir dir;
  const VantorLauncherHost saved = g_launcher_host;
  VantorLauncherHost host;
  runner_launcher_host(&host);
  app_config_set_defaults(&g_app_config, nullptr);
  input_map_set_defaults(&g_input_map);
  const std::string link = dir.at("link");
  std::filesystem::create_symlink(dir.at("missing/file"), link);
  const char* kLinkReason = "it is a symbolic link to a missing file (No such file or directory); left untouched";
  const std::string settings = dir.at("settings.ini"), last = dir.at("rom-QD2.cfg");
  EXPECT_EQ(host.save_settings(link.c_str()), 0);
  EXPECT_STREQ(host.write_error(), kLinkReason);
  EXPECT_EQ(host.save_settings(settings.c_str()), 1);
  EXPECT_STREQ(host.write_error(), "");
  EXPECT_EQ(host.rom_cfg_write(link.c_str(), "/roms/qd2.bin"), 0);
  EXPECT_STREQ(host.write_error(), kLinkReason);
  EXPECT_EQ(host.rom_cfg_write(last.c_str(), "/roms/qd2.bin"), 1);
  EXPECT_STREQ(host.write_error(), "");
  EXPECT_EQ(dir.get("rom-QD2.cfg"), "/roms/qd2.bin\n");
  EXPECT_FALSE(std::filesystem::exists(dir.at("missing")));
  g_launcher_host = saved;
}

// The launcher's save keeps the file's volume under a --volume of this run,
// unless the volume is changed in the launcher; the hand-back's re-read of the
// file does not make the run's volume look changed.
TEST(RunnerLauncherHost, ARunsVolumeIsNotStoredUnlessChangedThere) {
  ScratchDir dir;
  VantorLauncherHost host;
  runner_launcher_host(&host);
  const std::string path = dir.at("settings.ini");
  const struct {
    const char* name;
    int chosen;  // the launcher's volume on Play; -1 leaves it as shown
    const char* stored;
  } cases[] = {
      {"left as shown", -1, "volume = 80\n"},
      {"changed in the launcher", 55, "volume = 55\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app_config_reset_run_only();
    app_config_set_defaults(&g_app_config, nullptr);
    input_map_set_defaults(&g_input_map);
    g_app_config.volume = 80;
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    app_config_use_run_volume(30);  // --volume 30
    VantorLauncherHostSettings shown;
    host.settings_get(&shown);
    EXPECT_EQ(shown.volume, 30);
    if (c.chosen >= 0) shown.volume = c.chosen;
    // The hand-back re-reads the file, then puts the launcher's values back.
    host.reload_preserving_mods(path.c_str());
    VantorLauncherHostSettings back;
    host.settings_get(&back);
    back.volume = shown.volume;
    host.settings_put(&back);
    ASSERT_EQ(host.save_settings(path.c_str()), 1);
    EXPECT_NE(dir.get("settings.ini").find(c.stored), std::string::npos) << dir.get("settings.ini");
    EXPECT_EQ(g_app_config.volume, c.chosen >= 0 ? c.chosen : 30) << "the run plays at the volume in use";
  }
  app_config_reset_run_only();
}

}  // namespace
