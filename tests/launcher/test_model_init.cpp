// launcher_model_init: copies, clamps, the profile choice, pad types, the
// starting content from the sidecars, the set-up wizard decision and the
// binding labels.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "launcher/netplay_callbacks.h"
#include "launcher/shell/model_init.h"
#include "launcher_test_util.h"

namespace {

// This game's configuration: the Duravur profile with pad types from it.
LauncherConfig duravur_config() {
  // Empty braces give each field a defined starting value, so a capability that is not switched on
  // below is off in every test that builds on this configuration.
  LauncherConfig c{};
  c.title = "Quasar Drift 2";
  c.platform_label = "DURAVUR";
  c.players = 2;
  c.has_pad_type = 1;
  c.pad_type_from_profile = 1;
  c.has_rewind = 1;
  return c;
}

// One row of the table. set changes the configuration and the settings before the init call, and
// check sees the finished model, so a row can only test what launcher_model_init made of its
// input.
struct InitCase {
  const char* name;
  std::function<void(LauncherConfig&, LauncherSettings&)> set;
  std::function<void(const LauncherModel&)> check;
};

// Each row bends a valid base configuration in one place. When adding a row, choose an input whose
// clamped result differs from both the input and the base value, or the row passes even if the
// clamp is gone.
TEST(ModelInit, ClampTable) {
  SidecarFolders folders;  // no sidecar anywhere: the content stays empty
  // Static, so the lambdas below can use the array without capturing it, and the pointer stored in
  // renderer_names stays good during the init call.
  static const char* const kRendererNames[] = {"opengl", "vulkan"};
  // Out-of-list numbers do not all move the same way. A rewind depth of 60 comes down to 50, an
  // interval of 6 goes up to 15, a window width of 1000 drops to 960, and an interpolation rate of
  // 100 turns into 0 while 165 is kept.
  const InitCase cases[] = {
      {"players 0 means 2", [](LauncherConfig& c, LauncherSettings&) { c.players = 0; },
       [](const LauncherModel& m) { EXPECT_EQ(m.players, 2); }},
      {"players 9 is duravur's maximum", [](LauncherConfig& c, LauncherSettings&) { c.players = 9; },
       [](const LauncherModel& m) { EXPECT_EQ(m.players, 4); }},
      {"players 9 on psx is 8", [](LauncherConfig& c, LauncherSettings&) { c.players = 9, c.platform_label = "PlayStation"; },
       [](const LauncherModel& m) { EXPECT_EQ(m.players, kSystemProfilePsx.max_players < 8 ? kSystemProfilePsx.max_players : 8); }},
      {"lower-case label", [](LauncherConfig& c, LauncherSettings&) { c.platform_label = "duravur"; },
       [](const LauncherModel& m) { EXPECT_EQ(m.profile, &kSystemProfileDuravur); }},
      {"only the console's own name is the Duravur row",
       [](LauncherConfig& c, LauncherSettings&) { c.platform_label = "ACME DURAVUR"; },
       [](const LauncherModel& m) { EXPECT_EQ(m.profile, &kSystemProfilePsx); }},
      {"unknown label with a pad-type capability", [](LauncherConfig& c, LauncherSettings&) { c.platform_label = "Atari"; },
       [](const LauncherModel& m) { EXPECT_EQ(m.profile, &kSystemProfilePsx); }},
      {"unknown label without capabilities",
       [](LauncherConfig& c, LauncherSettings&) { c.platform_label = "Atari", c.has_pad_type = 0; },
       [](const LauncherModel& m) { EXPECT_EQ(m.profile, &kSystemProfileSnes); }},
      {"no label with a BIOS capability", [](LauncherConfig& c, LauncherSettings&) { c.platform_label = nullptr, c.has_pad_type = 0, c.bios_needed = 1; },
       [](const LauncherModel& m) { EXPECT_EQ(m.profile, &kSystemProfilePsx); }},
      {"six-button 5 becomes the first mode", [](LauncherConfig&, LauncherSettings& s) { s.six_button[0] = 5, s.six_button[1] = 1; },
       [](const LauncherModel& m) {
         // A mode out of range goes back to the first mode and not to the highest one, and player
         // 2's valid 1 shows that each player is judged separately.
         EXPECT_EQ(m.settings.six_button[0], 0);
         EXPECT_EQ(m.settings.six_button[1], 1);
       }},
      {"pad type from the default", [](LauncherConfig& c, LauncherSettings& s) { c.pad_type_from_profile = 0, c.default_pad_type = 7, s.six_button[3] = 1; },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.six_button[3], 2); }},
      {"rewind depth 60", [](LauncherConfig&, LauncherSettings& s) { s.rewind_depth = 60; },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.rewind_depth, 50); }},
      {"rewind interval 6", [](LauncherConfig&, LauncherSettings& s) { s.rewind_interval = 6; },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.rewind_interval, 15); }},
      {"rewind interval 30 is kept", [](LauncherConfig&, LauncherSettings& s) { s.rewind_interval = 30, s.rewind_depth = 200; },
       [](const LauncherModel& m) {
         // Both values differ from the base pair of 100 and 4, so this shows that accepted values
         // pass through and are not replaced by a default.
         EXPECT_EQ(m.settings.rewind_interval, 30);
         EXPECT_EQ(m.settings.rewind_depth, 200);
       }},
      {"window width 1000 with the capability", [](LauncherConfig& c, LauncherSettings& s) { c.has_window_size = 1, s.window_width = 1000; },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.window_width, 960); }},
      {"window width 1000 without it", [](LauncherConfig&, LauncherSettings& s) { s.window_width = 1000; },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.window_width, 1000); }},
      {"interpolation 100", [](LauncherConfig& c, LauncherSettings& s) { c.has_frame_interpolation = 1, s.interp_fps = 100; },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.interp_fps, 0); }},
      {"interpolation 165", [](LauncherConfig& c, LauncherSettings& s) { c.has_frame_interpolation = 1, s.interp_fps = 165; },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.interp_fps, 165); }},
      {"unmatched renderer name",
       [](LauncherConfig& c, LauncherSettings& s) {
         // The index 1 is valid by itself and would mean "vulkan". Ending at 0 therefore shows
         // that the stored name decides and that the stored index is not trusted.
         c.has_renderer_choice = 1, c.renderer_names = kRendererNames, c.renderer_count = 2, s.renderer = 1;
         copy_str(s.renderer_name, sizeof s.renderer_name, "metal");
       },
       [](const LauncherModel& m) {
         // Index and name are corrected together. If only the index moved to 0, the settings would
         // still carry "metal" and the two would disagree.
         EXPECT_EQ(m.settings.renderer, 0);
         EXPECT_STREQ(m.settings.renderer_name, "opengl");
       }},
      {"matched renderer name",
       [](LauncherConfig& c, LauncherSettings& s) {
         // The index is left at its starting 0 here, so the expected 1 can only come from finding
         // "vulkan" at position 1 of the list.
         c.has_renderer_choice = 1, c.renderer_names = kRendererNames, c.renderer_count = 2;
         copy_str(s.renderer_name, sizeof s.renderer_name, "vulkan");
       },
       [](const LauncherModel& m) { EXPECT_EQ(m.settings.renderer, 1); }},
      {"fast-forward range", [](LauncherConfig& c, LauncherSettings& s) { c.ff_speed_min = 0, c.ff_speed_max = 1, s.ff_speed = 9; },
       [](const LauncherModel& m) {
         // The limits are repaired before the speed is clamped: the minimum 0 and the maximum 1
         // both rise to 2, and only then is 9 cut to the range 2..2.
         EXPECT_EQ(m.ff_speed_min, 2);
         EXPECT_EQ(m.ff_speed_max, 2);
         EXPECT_EQ(m.settings.ff_speed, 2);
       }},
      {"deadzone rounded down and shared", [](LauncherConfig& c, LauncherSettings& s) { c.has_deadzone = 1, s.deadzone[0] = 73, s.deadzone[1] = 3; },
       [](const LauncherModel& m) {
         // 73 becomes 50 for player 1, and player 2's own 3 is overwritten with the same result,
         // since one deadzone serves both entries.
         EXPECT_EQ(m.settings.deadzone[0], 50);
         EXPECT_EQ(m.settings.deadzone[1], 50);
       }},
      {"patch without the page", [](LauncherConfig&, LauncherSettings& s) {
         // duravur_config does not set has_rom_patch, so these stored values belong to a page the
         // user could not reach to switch the patch off.
         s.rom_patch_enabled = 1;
         copy_str(s.rom_patch_path, 512, "/p.ips");
         copy_str(s.patched_sha1, 41, "abc");
       },
       [](const LauncherModel& m) {
         // The switch, the path and the hash go together, so no later step can meet a hash without
         // its patch.
         EXPECT_EQ(m.settings.rom_patch_enabled, 0);
         EXPECT_EQ(m.settings.rom_patch_path[0], 0);
         EXPECT_EQ(m.settings.patched_sha1[0], 0);
       }},
      {"null texts fall back", [](LauncherConfig& c, LauncherSettings&) { c.title = nullptr; },
       [](const LauncherModel& m) {
         // Neither the region nor the media noun is set by duravur_config, so nulling the title is
         // enough to exercise all three fallbacks.
         EXPECT_STREQ(m.title, "Unknown Game");
         EXPECT_STREQ(m.region, "");
         EXPECT_STREQ(m.media_noun, "ROM");
       }},
  };
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Configuration, settings and model are built anew for each row, so no change leaks into the
    // next one.
    LauncherConfig config = duravur_config();
    LauncherSettings settings{};
    // These two come before c.set so that the rewind rows can override them.
    settings.rewind_depth = 100;
    settings.rewind_interval = 4;
    c.set(config, settings);
    // make_unique value-initialises the model, so a check reads what the init call wrote over a
    // defined start and not leftover memory.
    auto m = std::make_unique<LauncherModel>();
    launcher_model_init(m.get(), &settings, &config, "");
    c.check(*m);
  }
}

TEST(ModelInit, StartingContentFromTheSidecars) {
  SidecarFolders folders;
  // One readable file in each folder, so the resulting rom_path tells which sidecar was followed.
  const std::string here = folders.work.put("here.bin", "here");
  const std::string there = folders.exe.put("there.bin", "there");
  LauncherConfig config = duravur_config();
  LauncherSettings settings{};
  auto m = std::make_unique<LauncherModel>();
  // A working-folder rom.cfg naming a readable file wins.
  folders.work.put("rom.cfg", here + "\n");
  // Both folders now hold a rom.cfg with different targets. With only one of them present the test
  // could not show which folder is asked first.
  folders.exe.put("rom.cfg", there + "\n");
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_STREQ(m->rom_path, here.c_str());
  EXPECT_EQ(m->rom_selected, 1);
  // One naming a missing file falls back to the program's folder.
  folders.work.put("rom.cfg", folders.work.at("gone.bin") + "\n");
  // The same model is initialised again on purpose. It still holds the path of here.bin, so the
  // change to there.bin shows that each call works out the content afresh.
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_STREQ(m->rom_path, there.c_str());
  // A readable path from the runner is kept.
  launcher_model_init(m.get(), &settings, &config, here.c_str());
  // The sidecars at this point name a missing file and there.bin, so here.bin can only have come
  // from the argument.
  EXPECT_STREQ(m->rom_path, here.c_str());
  // A named sidecar, then rom.cfg, then disc.cfg.
  std::remove(folders.exe.at("rom.cfg").c_str());
  // Both copies of rom.cfg have to go, because either one would be used before disc.cfg is looked
  // at.
  std::remove(folders.work.at("rom.cfg").c_str());
  folders.work.put("disc.cfg", there + "\n");
  // No qd2.cfg exists yet, so the named sidecar is tried without success and the search goes on to
  // disc.cfg.
  config.rom_sidecar_name = "qd2.cfg";
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_STREQ(m->rom_path, there.c_str());
  // disc.cfg still points to there.bin, so getting here.bin shows that rom.cfg comes first.
  folders.work.put("rom.cfg", here + "\n");
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_STREQ(m->rom_path, here.c_str());
  std::remove(folders.work.at("rom.cfg").c_str());
  // With rom.cfg gone again, the choice is between qd2.cfg and disc.cfg, which name different
  // files.
  folders.work.put("qd2.cfg", here + "\n");
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_STREQ(m->rom_path, here.c_str());
  // Locked content is never replaced.
  config.rom_locked = 1;
  // qd2.cfg still names a readable file here, so rom_selected staying 0 is the effect of the lock
  // and not of an empty search.
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_EQ(m->rom_selected, 0);
  EXPECT_EQ(m->rom_locked, 1);
}

TEST(ModelInit, ThisGamesConfigurationIsReadyWithoutSetUp) {
  SidecarFolders folders;
  LauncherConfig config = duravur_config();
  LauncherSettings settings{};
  auto m = std::make_unique<LauncherModel>();
  launcher_model_init(m.get(), &settings, &config, "");
  // The configuration asks for no BIOS, and that counts as fine; a 0 here would hold back a game
  // that needs none.
  EXPECT_EQ(m->bios_ok, 1);
  EXPECT_STREQ(m->bios_status_text, "");
  EXPECT_EQ(m->setup_wizard_open, 0);
  // Step 0 is the build-tools step, as the wizard test below shows. Without a toolchain the step
  // starts at 1 even while the wizard is closed.
  EXPECT_EQ(m->setup_wizard_step, 1);
  EXPECT_EQ(m->disc_count, 0);
  // -1 stands for "none" here and for the selected lobby, because 0 would be a real list position.
  EXPECT_EQ(m->disc_index, -1);
  EXPECT_EQ(m->job_progress, -1.0f);
  EXPECT_EQ(m->toolchain_auto_download, 1);
  EXPECT_STREQ(m->rom_size_text, "--");
  EXPECT_STREQ(m->host_port, "7777");
  EXPECT_STREQ(m->host_address, "Detecting...");
  EXPECT_EQ(m->selected_lobby, -1);
  // Binding labels: duravur's buttons, player 1 from the defaults.
  const int buttons = kSystemProfileDuravur.pad_button_count < 24 ? kSystemProfileDuravur.pad_button_count : 24;
  // An empty button table would let the loop below pass without a single check, so the test stops
  // here instead.
  ASSERT_GT(buttons, 0);
  for (int b = 0; b < buttons; ++b) {
    SCOPED_TRACE(b);
    // Only the first 12 buttons of player 1 have a default key name. The condition also keeps the
    // index inside the names this test relies on.
    EXPECT_STREQ(m->key_labels[0][b], b < 12 ? kP1Defaults[b] : "(unbound)");
    EXPECT_STREQ(m->key_labels[1][b], "(unbound)");
    EXPECT_STREQ(m->alt_labels[0][b], "(unbound)");
    EXPECT_STREQ(m->alt_labels[1][b], "(unbound)");
  }
  // The label after the last button is empty and not "(unbound)", so labels are filled only for
  // buttons the profile has.
  EXPECT_EQ(m->key_labels[0][buttons][0], 0);
  EXPECT_STREQ(kP1Defaults[11], "RShift");
  // From the 13th button on every label is "(unbound)".
  config.platform_label = "PLAYSTATION";
  launcher_model_init(m.get(), &settings, &config, "");
  // Guards the checks on index 12: they mean something only if this pad really has a 13th button.
  ASSERT_GT(kSystemProfilePsx.pad_button_count, 12);
  EXPECT_STREQ(m->key_labels[0][11], "RShift");
  EXPECT_STREQ(m->key_labels[0][12], "(unbound)");
  EXPECT_STREQ(m->alt_labels[1][12], "(unbound)");
}

int toolchain_missing() { return 0; }
int toolchain_ok() { return 1; }
// Reports success with two different versions, which the model turns into an offered update. The
// test later looks for exactly these two texts.
int toolchain_update(char* installed, int, char* latest, int) {
  std::strcpy(installed, "v1");
  std::strcpy(latest, "v2");
  return 1;
}
const char* toolchain_status() { return "Toolchain not found."; }
// Accepts whatever BIOS it is asked about, so bios_ok stays 1 and the wizard cases depend on
// content and build tools alone.
int check_usable(void*, const char*, const char*, BiosCheckResult* out) {
  out->usable = 1;
  return 1;
}

// A disc console's configuration with the set-up block.
LauncherConfig disc_config() {
  // toolchain_ready is left for each case to set, although toolchain_present is on. The row
  // without a set-up block runs with no such service at all.
  LauncherConfig c{};
  c.platform_label = "PLAYSTATION";
  c.setup_present = 1;
  c.bios_needed = 1;
  c.bios_check_ex = check_usable;
  c.toolchain_present = 1;
  return c;
}

TEST(ModelInit, WizardDecision) {
  SidecarFolders folders;
  const std::string disc = folders.work.put("game.cue", "FILE");
  // rom is a marker and not a path: "game" is swapped for the real temporary file when the row
  // runs, since that path is known only at run time.
  struct Case {
    const char* name;
    std::function<void(LauncherConfig&)> set;
    const char* rom;
    int open, step, installed;
    const char* job_message;
  };
  // With no content, the step is 0 if the tools are missing or an update is offered, else 1. With
  // content the wizard stays closed even if tools are missing, unless setup_wizard_first forces
  // it. A configuration without the build-tools step counts as installed, hence the 1 in the
  // forced row.
  const Case cases[] = {
      {"no content: open on the build tools", [](LauncherConfig& c) { c.toolchain_ready = toolchain_missing, c.toolchain_status = toolchain_status; },
       "", 1, 0, 0, "Toolchain not found."},
      {"no content, tools ready", [](LauncherConfig& c) { c.toolchain_ready = toolchain_ok; }, "", 1, 1, 1, ""},
      {"no content, update offered", [](LauncherConfig& c) { c.toolchain_ready = toolchain_ok, c.toolchain_version = toolchain_update; },
       "", 1, 0, 1, ""},
      {"content chosen: closed", [](LauncherConfig& c) { c.toolchain_ready = toolchain_missing; }, "game", 0, 1, 0, ""},
      {"forced open", [](LauncherConfig& c) { c.toolchain_present = 0, c.setup_wizard_first = 1; }, "game", 1, 1, 1, ""},
      {"no set-up block", [](LauncherConfig& c) { c.setup_present = 0; }, "", 0, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LauncherConfig config = disc_config();
    c.set(config);
    LauncherSettings settings{};
    auto m = std::make_unique<LauncherModel>();
    // The marker is wrapped in a string so that the texts are compared and not two pointers.
    launcher_model_init(m.get(), &settings, &config, std::string(c.rom) == "game" ? disc.c_str() : "");
    EXPECT_EQ(m->setup_wizard_open, c.open);
    EXPECT_EQ(m->setup_wizard_step, c.step);
    EXPECT_EQ(m->toolchain_installed, c.installed);
    EXPECT_STREQ(m->job_message, c.job_message);
    EXPECT_EQ(m->bios_ok, 1);
  }
  // The update texts are taken.
  LauncherConfig config = disc_config();
  config.toolchain_ready = toolchain_ok;
  config.toolchain_version = toolchain_update;
  LauncherSettings settings{};
  auto m = std::make_unique<LauncherModel>();
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_EQ(m->toolchain_update_available, 1);
  EXPECT_STREQ(m->toolchain_installed_version, "v1");
  EXPECT_STREQ(m->toolchain_latest_version, "v2");
  // Without the build-tools step its services are cleared.
  config.toolchain_present = 0;
  launcher_model_init(m.get(), &settings, &config, "");
  // The configuration still carries both functions and the model held them from the previous call,
  // so null shows that the init call itself drops them.
  EXPECT_EQ(m->toolchain_ready, nullptr);
  EXPECT_EQ(m->toolchain_version, nullptr);
}

TEST(ModelInit, DiscSet) {
  SidecarFolders folders;
  // The count ends at the first entry without a path. Four entries give 2 and not 3, because disc
  // 4 comes after the gap.
  const DiscEntry discs[4] = {{1, "1", "/d/1.cue"}, {2, "2", "/d/2.cue"}, {3, "3", ""}, {4, "4", "/d/4.cue"}};
  LauncherConfig config = disc_config();
  config.disc_list = discs;
  config.disc_list_count = 4;
  LauncherSettings settings{};
  // 9 matches none of the disc numbers 1 to 4, so the init call also has to cope with a stored
  // disc that the set does not contain.
  settings.disc_number = 9;
  auto m = std::make_unique<LauncherModel>();
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_EQ(m->disc_count, 2);  // the third entry has no default path
  // This compares addresses: the model points at the caller's array, which must therefore outlive
  // the model.
  EXPECT_EQ(m->disc_list, discs);
  // Only the count is set to 0 while the configuration keeps its pointer, so the model has to drop
  // the list because of the count.
  config.disc_list_count = 0;
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_EQ(m->disc_list, nullptr);
  EXPECT_EQ(m->disc_index, -1);
}

const char* np_name(void*) { return "Pilot"; }
const char* np_server(void*) { return "lobby.example"; }
int np_resume(void*) { return 1; }
// Serves as get_input_delay in the test below, so its 1 is a delay in spite of the name. In the
// same way np_resume serves as in_lobby and np_room_open as get_rollback.
int np_size(void*) { return 1; }
int np_room_open(void*) { return 0; }
// The answer depends on the size so that the test can tell whether it was asked for a two-player
// room: only size 2 gives 0.
int np_rollback_default(void*, int size) { return size == 2 ? 0 : 1; }

TEST(ModelInit, NetplayStart) {
  SidecarFolders folders;
  VantorLauncherCNetplayCallbacks np{};
  np.default_player_name = np_name;
  np.get_lobby_url = np_server;
  np.rollback_default_for = np_rollback_default;
  LauncherConfig config = duravur_config();
  config.netplay_enabled = 1;
  // The configuration holds the address of np, so the callbacks changed further down reach the
  // second init call without touching the configuration.
  config.netplay_callbacks = &np;
  config.open_netplay_first = 1;
  config.lobby_address = "lan:10.0.0.2:7777";
  LauncherSettings settings{};
  // A leftover session from an earlier launch. It has to come out as 0, or the old match could be
  // taken for a new one.
  settings.netplay_launch.session = 99;
  auto m = std::make_unique<LauncherModel>();
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_STREQ(m->settings.netplay_name, "Pilot");
  EXPECT_STREQ(m->host_lobby_name, "Pilot's Lobby");
  EXPECT_STREQ(m->lobby_url, "lobby.example");
  EXPECT_EQ(m->settings.netplay_launch.session, 0u);
  EXPECT_EQ(m->view, int32_t(LauncherView::netplay));
  EXPECT_EQ(m->connect_requested, 1);
  EXPECT_EQ(m->host_max_players, 2);
  EXPECT_EQ(m->rollback, 0);
  // The configured address already starts with "lan:", yet the flag stays 0 because no in_lobby
  // callback reports a running lobby so far.
  EXPECT_EQ(m->lobby_is_lan, 0);
  np.in_lobby = np_resume;
  np.get_input_delay = np_size;
  np.get_rollback = np_room_open;
  // Removes the default that depends on the room size, so the rollback value below no longer has
  // that source.
  np.rollback_default_for = nullptr;
  launcher_model_init(m.get(), &settings, &config, "");
  EXPECT_EQ(m->lobby_is_lan, 1);
  EXPECT_STREQ(m->lan_room_address, "lan:10.0.0.2:7777");
  // The callback reports a delay of 1, and the model ends up with 6.
  EXPECT_EQ(m->input_delay, 6);
  EXPECT_EQ(m->rollback, 0);
}

}  // namespace
