// Standard in-game menu and its bridge: the catalogue selected by the flags,
// the pages of this runner with a game's items, every bridge key, the
// settings write after accepted changes, state actions, Quit's confirmation,
// the window helpers.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "runner/app_config.h"
#include "runner/frame_sound.h"
#include "runner/hotkeys.h"
#include "runner/input.h"
#include "runner/menu.h"
#include "runner/menu_draw.h"
#include "runner/menu_standard.h"
#include "runner/runner_game.h"
#include "runner/startup.h"
#include "game/qd2_game.h"
#include "runner_test_util.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/mixer.h"
#include "state/paths.h"
#include "state/slot_file.h"
#include "support/tools.h"
#include "support/x_window_close.h"
#include "support/bounded_wait.h"
#include "support/xvfb.h"

namespace {

// ---------------------------------------------------------------------------
// A stand-in game: six items, the page mapper and order, options in a table.

const char* const kHud[] = {"Centered", "Edges"};
const char* const kRace[] = {"Sound effects", "Music", "Both"};
RuntimeUiItem s_game_items[13] = {
    {"mods.musicvol.level", "Audio", "Music volume", "m", kRuntimeUiRange, 0, 100, 5, nullptr, 0, nullptr},
    {"mods.sfxvol.level", "Audio", "SFX volume", "s", kRuntimeUiRange, 0, 100, 5, nullptr, 0, nullptr},
    {"mods.race60.enabled", "Mods", "60 fps races", "r", kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
    {"mods.hud.placement", "Mods", "HUD", "h", kRuntimeUiChoice, 0, 1, 1, kHud, 2, nullptr},
    {"mods.overscan.hidden", "Mods", "Hide overscan", "o", kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
    {"mods.racesound.mode", "Sound", "RACE SOUND", "rs", kRuntimeUiChoice, 0, 2, 1, kRace, 3, nullptr},
};
int s_game_item_count = 6;
int s_music = 100;
int s_game_saves = 0;

const RuntimeUiItem* game_items(int* count) {
  if (count) *count = s_game_item_count;
  return s_game_items;
}
const char* section_name(const char* s) {
  if (!s) return nullptr;
  struct Pair {
    const char* from;
    const char* to;
  };
  static const Pair kMap[] = {{"Display", "VIDEO"}, {"Graphics", "VIDEO"}, {"Video", "VIDEO"},
                              {"Sound", "AUDIO"},   {"Audio", "AUDIO"},    {"System", "SYSTEM"},
                              {"Mods", "MODS"},     {"Save states", "SAVE STATES"}};
  for (const Pair& p : kMap)
    if (std::strcmp(p.from, s) == 0) return p.to;
  return s;
}
const char* const kOrder[] = {"VIDEO", "AUDIO", "SYSTEM", "MODS", "SAVE STATES"};
const RuntimeLayout kLayout = {section_name, kOrder, 5};
int game_get(const char* key, int* v) {
  if (std::strcmp(key, "mods.musicvol.level") == 0) {
    *v = s_music;
    return 1;
  }
  return 0;
}
int game_set(const char* key, int v) {
  if (std::strcmp(key, "mods.musicvol.level") == 0) {
    s_music = v;
    return 1;
  }
  return 0;
}
int game_save(const char*) {
  ++s_game_saves;
  return 1;
}

GameSpec make_spec() {
  GameSpec g{};
  g.title = "Quasar Drift 2";
  g.options_runtime_items = game_items;
  g.runtime_layout = &kLayout;
  g.options_runtime_get = game_get;
  g.options_runtime_set = game_set;
  return g;
}
const GameSpec s_spec = make_spec();

// Video hooks that record what they were asked.
std::vector<std::string> s_configured;
int s_video_enabled = 0;
int video_configure(const char* text) {
  s_configured.push_back(text);
  return 1;
}
int video_enabled() { return s_video_enabled; }
const RunnerVideoHooks kVideo = {video_configure, video_enabled, nullptr, nullptr, nullptr, nullptr};
RunnerGame s_runner_game{"Quasar Drift 2", "QD2", "qd2", "fit", 0, 0, nullptr, game_save, nullptr, &kVideo};

// Services that record what the bridge changed.
std::vector<std::pair<int, int>> s_widened;
int s_filtered = -1;

class MenuStandard : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_settings();
    app_config_reset_run_only();
    setenv("DURAVUR_USER_DIR", dir_.path().c_str(), 1);
    ASSERT_EQ(runner_init_data_dir(), 1);
    duravur_state_set_path_resolver(exe_relative);
    saved_game_ = g_runner_game;
    g_runner_game = &s_runner_game;
    runtime_ui_use_game(&s_spec);
    s_game_item_count = 6;
    s_music = 100;
    s_game_saves = 0;
    s_configured.clear();
    s_video_enabled = 0;
    s_widened.clear();
    s_filtered = -1;
    saved_services_ = g_runtime_ui_services;
    g_runtime_ui_services = RuntimeUiServices{};
    g_runtime_ui_services.set_widened_mode = [](int on, int cells) { s_widened.push_back({on, cells}); };
    g_runtime_ui_services.texture_filtered = [](int f) { s_filtered = f; };
    frame_sound_set_master_volume(256);
    host_state_pending[0] = 0;
  }
  void TearDown() override {
    runner_menu_shutdown();
    app_config_reset_run_only();
    runtime_ui_use_game(nullptr);
    g_runner_game = saved_game_;
    g_runtime_ui_services = saved_services_;
    frame_sound_set_master_volume(256);
    input_set_gameplay_blocked(0);
    unsetenv("DURAVUR_USER_DIR");
    runner_init_data_dir();
    host_state_pending[0] = 0;
  }

  RuntimeUi* init() {
    RuntimeUi* ui = runner_menu_init(nullptr, nullptr, nullptr);
    EXPECT_NE(ui, nullptr);
    return ui;
  }
  // Labels of a page's rows.
  static std::vector<std::string> page_labels(RuntimeUi* ui, const char* page) {
    std::vector<std::string> out;
    for (uint64_t p = 0; p < ui->page_count; ++p)
      if (std::strcmp(ui->pages[p], page) == 0) ui->page = static_cast<int32_t>(p);
    ui->in_page = 1;
    ui->path[0] = 0;
    int n = page_walk(ui, -1, nullptr, nullptr, nullptr);
    for (int r = 0; r < n; ++r) {
      const RuntimeUiItem* it = vantor_runtime_ui_page_entry(ui, r, nullptr, 0);
      out.push_back(it ? it->label : "<sub>");
    }
    ui->in_page = 0;
    return out;
  }
  // Opens the menu, enters a page and selects the row with the label.
  static void go(RuntimeUi* ui, const char* page, const char* label) {
    vantor_runtime_ui_close(ui);
    vantor_runtime_ui_handle_input(ui, kRuntimeUiMenuKey, 1, 0);
    for (uint64_t p = 0; p < ui->page_count; ++p)
      if (std::strcmp(ui->pages[p], page) == 0) ui->page = static_cast<int32_t>(p);
    vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
    for (int r = 0; r < 20; ++r) {
      const RuntimeUiItem* it = vantor_runtime_ui_page_entry(ui, ui->row, nullptr, 0);
      if (it && std::strcmp(it->label, label) == 0) return;
      vantor_runtime_ui_handle_input(ui, kRuntimeUiDown, 1, 0);
    }
    ADD_FAILURE() << "no row " << label << " on " << page;
  }
  static const RuntimeUiItem* find(RuntimeUi* ui, const char* key) {
    for (uint64_t i = 0; i < ui->item_count; ++i)
      if (std::strcmp(ui->items[i].key, key) == 0) return &ui->items[i];
    return nullptr;
  }
  std::string settings() const { return read_file(dir_.file("settings.ini")); }

  TempDir dir_;
  const RunnerGame* saved_game_ = nullptr;
  RuntimeUiServices saved_services_{};
};

// ---------------------------------------------------------------------------
// Creator

RuntimeUiStandardDesc desc(uint64_t flags, uint32_t view_flags = 7) {
  RuntimeUiStandardDesc d{};
  d.flags = flags;
  d.view_flags = view_flags;
  return d;
}

std::vector<std::string> keys(const RuntimeUi* ui) {
  std::vector<std::string> out;
  for (uint64_t i = 0; i < ui->item_count; ++i) out.push_back(ui->items[i].key);
  return out;
}

TEST(MenuCreate, RunnerFlagsGiveSixItems) {
  RuntimeUiStandardDesc d = desc(kRunnerMenuFlags);
  RuntimeUi* ui = vantor_runtime_ui_create_standard(&d);
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(keys(ui), (std::vector<std::string>{"display.fullscreen", "display.window_scale",
                                                "graphics.linear_filter", "audio.volume", "system.resume",
                                                "system.quit"}));
  EXPECT_EQ(ui->items[1].min, 1);
  EXPECT_EQ(ui->items[1].max, 8);
  EXPECT_EQ(ui->items[0].choice_count, 3u);
  EXPECT_STREQ(ui->items[0].choice_labels[2], "Exclusive");
  EXPECT_EQ(ui->items[3].step, 5);
  EXPECT_EQ(ui->confirm_texts[4], nullptr);
  EXPECT_STREQ(ui->confirm_texts[5], "Press again to quit");
  EXPECT_FLOAT_EQ(ui->dim_level, 150.0f / 255.0f);
  EXPECT_FLOAT_EQ(ui->panel_opacity, 1.0f);
  EXPECT_EQ(ui->open, 0);
  // Without a layout the sections stay as they are: Display, Graphics, Audio, System.
  EXPECT_EQ(ui->page_count, 4u);
  EXPECT_STREQ(ui->pages[0], "Display");
  vantor_runtime_ui_destroy(ui);
}

TEST(MenuCreate, NothingSelectedGivesNoMenu) {
  RuntimeUiStandardDesc d = desc(0);
  EXPECT_EQ(vantor_runtime_ui_create_standard(&d), nullptr);
  EXPECT_EQ(vantor_runtime_ui_create_standard(nullptr), nullptr);
  d.flags = 1ull << 40;  // no catalogue entry
  EXPECT_EQ(vantor_runtime_ui_create_standard(&d), nullptr);
}

TEST(MenuCreate, ViewModeChoices) {
  struct Case {
    uint32_t view_flags;
    std::vector<int> values;
    std::vector<std::string> labels;
  };
  const Case cases[] = {
      {4, {0, 2}, {"Native", "Adaptive"}},
      {2, {0, 1}, {"Native", "16:9 fixed"}},
      {7, {0, 1, 2}, {"Native", "16:9 fixed", "Adaptive"}},
      {0, {0}, {"Native"}},
  };
  for (const Case& c : cases) {
    RuntimeUiStandardDesc d = desc(kUiViewMode, c.view_flags);
    RuntimeUi* ui = vantor_runtime_ui_create_standard(&d);
    ASSERT_NE(ui, nullptr);
    const RuntimeUiItem& it = ui->items[0];
    ASSERT_EQ(it.choice_count, c.values.size());
    EXPECT_EQ(it.max, static_cast<int>(c.values.size()) - 1);
    for (size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(it.choice_values[i], c.values[i]);
      EXPECT_EQ(std::string(it.choice_labels[i]), c.labels[i]);
    }
    vantor_runtime_ui_destroy(ui);
  }
  RuntimeUiStandardDesc d = desc(kUiViewMode, 4);
  d.view_labels[2] = "Live";
  RuntimeUi* ui = vantor_runtime_ui_create_standard(&d);
  EXPECT_STREQ(ui->items[0].choice_labels[1], "Live");
  vantor_runtime_ui_destroy(ui);
}

TEST(MenuCreate, WholeCatalogueInOrder) {
  RuntimeUiStandardDesc d = desc((1ull << 22) - 1);
  d.window_scale_max = 4;
  d.navigation_flags = 1ull << 32;
  RuntimeUiItem host{"host.item", "Extra", "Host", nullptr, kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr};
  d.host_items = &host;
  d.host_item_count = 1;
  RuntimeUi* ui = vantor_runtime_ui_create_standard(&d);
  ASSERT_NE(ui, nullptr);
  const std::vector<std::string> expected = {
      "display.fullscreen",     "display.window_scale",     "display.view_mode",       "display.widescreen_hud",
      "display.menu_dim",       "display.menu_opacity",     "graphics.integer_scale",  "graphics.linear_filter",
      "graphics.texture_filter", "graphics.fmv_filter",     "graphics.resolution_scale", "graphics.color_correction",
      "graphics.lcd_ghosting",  "audio.enabled",            "audio.volume",            "system.resume",
      "system.state_slot",      "system.save_state",        "system.load_state",       "system.pause_in_menu",
      "system.reset",           "system.return_to_launcher", "system.quit",            "host.item"};
  EXPECT_EQ(keys(ui), expected);
  EXPECT_EQ(ui->items[1].max, 4);    // given window scale maximum
  EXPECT_EQ(ui->items[10].max, 8);   // resolution scale default
  EXPECT_EQ(ui->items[16].max, 10);  // state slot default
  EXPECT_EQ(ui->items[4].step, 10);
  EXPECT_STREQ(ui->confirm_texts[21], "Press again for the launcher");
  EXPECT_STREQ(ui->confirm_texts[22], "Press again to quit");
  EXPECT_EQ(ui->confirm_texts[15], nullptr);
  EXPECT_EQ(ui->flags, 1u);
  vantor_runtime_ui_destroy(ui);
}

// ---------------------------------------------------------------------------
// This runner's menu

TEST_F(MenuStandard, PagesOfThisRunner) {
  RuntimeUi* ui = init();
  ASSERT_NE(ui, nullptr);
  std::vector<std::string> pages;
  for (uint64_t i = 0; i < ui->page_count; ++i) pages.push_back(ui->pages[i]);
  EXPECT_EQ(pages, (std::vector<std::string>{"VIDEO", "AUDIO", "SYSTEM", "MODS", "SAVE STATES"}));
  EXPECT_STREQ(ui->title, "Quasar Drift 2");
  EXPECT_STREQ(ui->subtitle, "Duravur runtime settings");
  EXPECT_STREQ(ui->platform, "duravur");
  using L = std::vector<std::string>;
  EXPECT_EQ(page_labels(ui, "VIDEO"),
            (L{"Fullscreen", "Window scale", "Linear filter", "Internal resolution (restart)"}));
  EXPECT_EQ(page_labels(ui, "AUDIO"), (L{"Volume", "Unfiltered audio", "Music volume", "SFX volume", "RACE SOUND"}));
  EXPECT_EQ(page_labels(ui, "SYSTEM"), (L{"Resume game", "Quit game"}));
  EXPECT_EQ(page_labels(ui, "MODS"), (L{"Widescreen", "Aspect ratio", "Diagnostics (bug report)", "60 fps races",
                                        "HUD", "Hide overscan"}));
  EXPECT_EQ(page_labels(ui, "SAVE STATES"), (L{"Slot", "Save state", "Load state"}));
}

TEST_F(MenuStandard, InputLayerHooksDriveTheMenu) {
  RuntimeUi* ui = init();
  RunnerMenuHooks& h = g_runner_menu_hooks;
  ASSERT_NE(h.is_open, nullptr);
  EXPECT_EQ(h.is_open(), 0);
  h.open();  // Escape or the pad chord
  EXPECT_EQ(h.is_open(), 1);
  EXPECT_EQ(input_gameplay_blocked(), 1);
  h.handle_input(kRuntimeUiDown, 1, 0);
  EXPECT_EQ(ui->page, 1);
  h.pad_accept();  // enters AUDIO
  EXPECT_EQ(ui->in_page, 1);
  h.pad_accept();  // Volume: accept steps a range up
  EXPECT_EQ(g_app_config.volume, 100);
  h.handle_input(kRuntimeUiLeft, 1, 0);
  EXPECT_EQ(g_app_config.volume, 95);
  h.pad_back();
  EXPECT_EQ(ui->in_page, 0);
  EXPECT_EQ(h.editing_text(), 0);
  h.pad_back();
  EXPECT_EQ(h.is_open(), 0);
  EXPECT_EQ(input_gameplay_blocked(), 0);
  h.open();
  h.close();
  EXPECT_EQ(h.is_open(), 0);
  runner_menu_shutdown();
  EXPECT_EQ(g_runner_menu_hooks.is_open, nullptr);
}

TEST_F(MenuStandard, TheGameLayersOwnItemsAndPages) {
  GameSpec g = make_spec();
  g.options_runtime_items = qd2_options_runtime_items;
  g.runtime_layout = &qd2_runtime_layout;
  g.options_runtime_get = qd2_options_runtime_get;
  g.options_runtime_set = qd2_options_runtime_set;
  runtime_ui_use_game(&g);
  RuntimeUi* ui = init();
  ASSERT_NE(ui, nullptr);
  std::vector<std::string> pages;
  for (uint64_t i = 0; i < ui->page_count; ++i) pages.push_back(ui->pages[i]);
  EXPECT_EQ(pages, (std::vector<std::string>{"VIDEO", "AUDIO", "SYSTEM", "MODS", "SAVE STATES"}));
  using L = std::vector<std::string>;
  EXPECT_EQ(page_labels(ui, "AUDIO"), (L{"Volume", "Unfiltered audio", "Music volume", "SFX volume", "RACE SOUND"}));
  EXPECT_EQ(page_labels(ui, "MODS"), (L{"Widescreen", "Aspect ratio", "Diagnostics (bug report)", "60 fps races",
                                        "HUD", "Hide overscan"}));
  // A game option changed in the menu goes through the game's setter.
  int before = -1, after = -1;
  ASSERT_EQ(qd2_options_runtime_get("mods.sfxvol.level", &before), 1);
  go(ui, "AUDIO", "SFX volume");
  vantor_runtime_ui_handle_input(ui, kRuntimeUiLeft, 1, 0);
  ASSERT_EQ(qd2_options_runtime_get("mods.sfxvol.level", &after), 1);
  EXPECT_EQ(after, before - 5);
  EXPECT_EQ(s_game_saves, 1);
  qd2_options_runtime_set("mods.sfxvol.level", before);
}

TEST_F(MenuStandard, GameItemsOnlyWhenOneToTwelve) {
  for (int count : {0, 12, 13}) {
    s_game_item_count = count;
    RuntimeUiItem items[kRunnerHostItemMax];
    int n = runtime_ui_build_host_items(items);
    EXPECT_EQ(n, count >= 1 && count <= 12 ? 8 + count : 8) << count;
    EXPECT_STREQ(items[0].key, "mods.widescreen.enabled");
    EXPECT_STREQ(items[7].key, "states.load");
  }
}

TEST_F(MenuStandard, VolumeStepSetsGainAndRewritesTheSettings) {
  g_app_config.volume = 78;
  RuntimeUi* ui = init();
  go(ui, "AUDIO", "Volume");
  vantor_runtime_ui_handle_input(ui, kRuntimeUiLeft, 1, 0);
  EXPECT_EQ(g_app_config.volume, 73);
  EXPECT_EQ(frame_sound_master_volume(), 186);
  EXPECT_STREQ(ui->toast_text, "Saved");
  EXPECT_NE(settings().find("[audio]\nvolume = 73\n"), std::string::npos) << settings();
  EXPECT_EQ(s_game_saves, 1);  // the game layer writes its sections after the runner
  // The gain rule at its edges.
  EXPECT_EQ(runtime_ui_master_gain(100), 256);
  EXPECT_EQ(runtime_ui_master_gain(150), 256);
  EXPECT_EQ(runtime_ui_master_gain(-5), 0);
  EXPECT_EQ(runtime_ui_master_gain(50), 128);
  // The game's own items go through its setter and are saved the same way.
  go(ui, "AUDIO", "Music volume");
  vantor_runtime_ui_handle_input(ui, kRuntimeUiLeft, 1, 0);
  EXPECT_EQ(s_music, 95);
  EXPECT_EQ(s_game_saves, 2);
}

// The notice text without its line breaks.
std::string notice_joined(const RuntimeUi* ui) {
  std::string out;
  for (const char* p = ui->notice_text; *p; ++p)
    if (*p != '\n') out += *p;
  return out;
}

TEST_F(MenuStandard, FailedSettingsWriteSaysSoAndKeepsTheChange) {
  setenv("DURAVUR_USER_DIR", (dir_.path() + "/missing").c_str(), 1);
  ASSERT_EQ(runner_init_data_dir(), 1);
  RuntimeUi* ui = init();
  go(ui, "AUDIO", "Unfiltered audio");
  testing::internal::CaptureStderr();
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[NOTE] Could not save runtime settings.ini\n"), std::string::npos) << err;
  EXPECT_EQ(g_app_config.bypass_filter, 1);
  EXPECT_TRUE(mixer_filter_bypass());
  EXPECT_EQ(s_game_saves, 0);
  EXPECT_STREQ(ui->toast_text, "Not saved");
  const std::string path = dir_.path() + "/missing/settings.ini";
  EXPECT_EQ(std::string(runtime_ui_save_error()).rfind(path + ": ", 0), 0u) << runtime_ui_save_error();
  EXPECT_EQ(notice_joined(ui), std::string("Not saved to ") + runtime_ui_save_error());
  mixer_filter_init(false);
}

// A folder where settings.ini should be: every kind of row says "Not saved"
// (never "Saved"), and the menu's notice names the file and the reason; it
// goes when the menu closes, and a later write that succeeds says "Saved".
TEST_F(MenuStandard, SettingsFileThatCannotBeWrittenIsNeverCalledSaved) {
  const std::string path = dir_.file("settings.ini");
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  RuntimeUi* ui = init();
  struct Row {
    const char* page;
    const char* label;
    int code;
  };
  const Row rows[] = {
      {"VIDEO", "Linear filter", kRuntimeUiAccept},    {"AUDIO", "Volume", kRuntimeUiLeft},
      {"AUDIO", "Music volume", kRuntimeUiLeft},       {"MODS", "Aspect ratio", kRuntimeUiRight},
      {"MODS", "Diagnostics (bug report)", kRuntimeUiAccept},
  };
  for (const Row& r : rows) {
    go(ui, r.page, r.label);
    EXPECT_STREQ(ui->notice_text, "") << r.label << ": closing the menu takes the notice away";
    testing::internal::CaptureStderr();
    vantor_runtime_ui_handle_input(ui, r.code, 1, 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[NOTE] Could not save runtime settings.ini\n"), std::string::npos) << r.label << err;
    EXPECT_STREQ(ui->toast_text, "Not saved") << r.label;
    EXPECT_EQ(ui->toast_timer, 90) << r.label;
    EXPECT_STREQ(ui->notice_title, "Settings") << r.label;
    const std::string why = runtime_ui_save_error();
    EXPECT_EQ(why.rfind(path + ": ", 0), 0u) << why;
    EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    EXPECT_EQ(notice_joined(ui), "Not saved to " + why) << r.label;
    // Lines fit the narrowest game screen: at most 40 characters each.
    for (const char* p = ui->notice_text; *p;) {
      const char* nl = std::strchr(p, '\n');
      const size_t n = nl ? size_t(nl - p) : std::strlen(p);
      EXPECT_LE(n, 40u) << ui->notice_text;
      p += nl ? n + 1 : n;
    }
  }
  EXPECT_EQ(s_game_saves, 0);
  // The folder gone, the next change is written and called saved; the notice goes.
  ASSERT_EQ(rmdir(path.c_str()), 0);
  go(ui, "VIDEO", "Linear filter");
  testing::internal::CaptureStderr();
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);  // on (in use since the first row) to off
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(ui->toast_text, "Saved");
  EXPECT_STREQ(runtime_ui_save_error(), "");
  EXPECT_NE(settings().find("linear_filter = 0\n"), std::string::npos) << settings();
  // A good write also takes away the notice of a failed one.
  ASSERT_EQ(unlink(path.c_str()), 0);
  ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
  testing::internal::CaptureStderr();
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  testing::internal::GetCapturedStderr();
  EXPECT_STRNE(ui->notice_text, "");
  ASSERT_EQ(rmdir(path.c_str()), 0);
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  EXPECT_STREQ(ui->toast_text, "Saved");
  EXPECT_STREQ(ui->notice_text, "");
  mixer_filter_init(false);
}

// The quick-state slot has no key in settings.ini: a change lasts for the
// session, is not written and is not called saved.
TEST_F(MenuStandard, SlotIsKeptForTheSessionWithoutSaved) {
  RuntimeUi* ui = init();
  go(ui, "SAVE STATES", "Slot");
  ui->toast_text[0] = 0;
  vantor_runtime_ui_handle_input(ui, kRuntimeUiRight, 1, 0);
  EXPECT_EQ(runtime_ui_quickstate_slot(), 2);
  EXPECT_STREQ(ui->toast_text, "");
  EXPECT_EQ(ui->toast_timer, 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.file("settings.ini")));
  EXPECT_EQ(s_game_saves, 0);
  // After a saved change the slot's change clears the "Saved" toast.
  go(ui, "AUDIO", "Volume");
  vantor_runtime_ui_handle_input(ui, kRuntimeUiLeft, 1, 0);
  EXPECT_STREQ(ui->toast_text, "Saved");
  const std::string written = settings();
  go(ui, "SAVE STATES", "Slot");
  vantor_runtime_ui_handle_input(ui, kRuntimeUiRight, 1, 0);
  EXPECT_EQ(runtime_ui_quickstate_slot(), 3);
  EXPECT_EQ(ui->toast_timer, 0);
  EXPECT_EQ(settings(), written);
  RuntimeUiItem slot{};
  slot.key = "states.slot";
  EXPECT_EQ(runtime_ui_set(runtime_ui_host(), &slot, 1), 1);
}

// Options given for one run (--volume, --widescreen) are not stored by the
// menu's saves: the file keeps its values for them unless the menu changes
// that very setting. Each case starts from a file written by the runner and
// checks the whole file after one change in the menu.
TEST_F(MenuStandard, RunOptionsAreNotStoredByMenuSaves) {
  struct Run {
    const char* name;
    int volume;              // -1: no --volume
    const char* widescreen;  // null: no --widescreen
  };
  const Run runs[] = {
      {"no options", -1, nullptr},  {"--volume 30", 30, nullptr},    {"--widescreen off", -1, "off"},
      {"--widescreen 21:9", -1, "21:9"}, {"--widescreen stage", -1, "stage"},
      {"--volume 30 --widescreen 32:9", 30, "32:9"},
  };
  enum Change { kLinear, kVolume, kWidescreen, kAspect };
  struct Menu {
    const char* name;
    Change change;
    const char* page;
    const char* label;
    int code;
  };
  const Menu changes[] = {
      {"Linear filter on", kLinear, "VIDEO", "Linear filter", kRuntimeUiAccept},
      {"Volume down", kVolume, "AUDIO", "Volume", kRuntimeUiLeft},
      {"Widescreen toggled", kWidescreen, "MODS", "Widescreen", kRuntimeUiAccept},
      {"Aspect ratio right", kAspect, "MODS", "Aspect ratio", kRuntimeUiRight},
  };
  const std::string path = dir_.file("settings.ini");
  for (const Run& run : runs) {
    for (const Menu& m : changes) {
      const std::string name = std::string(run.name) + " / " + m.name;
      // The stored settings: volume 80, widescreen on at 16:9.
      reset_settings();
      app_config_reset_run_only();
      g_app_config.volume = 80;
      g_app_config.custom_widescreen = 1;
      g_app_config.custom_aspect = 1;
      ASSERT_EQ(app_config_save(path.c_str()), 1);
      const std::string before = read_file(path);
      AppConfig expected = g_app_config;
      // Start-up: the file, then the run's options.
      reset_settings();
      ASSERT_EQ(app_config_load(path.c_str()), 1);
      if (run.volume >= 0) app_config_use_run_volume(run.volume);
      if (run.widescreen) app_config_use_run_widescreen(run.widescreen);
      const AppConfig in_use = g_app_config;
      s_video_enabled = in_use.custom_widescreen;  // the game's hook follows the setting in use
      RuntimeUi* ui = init();
      go(ui, m.page, m.label);
      testing::internal::CaptureStderr();
      vantor_runtime_ui_handle_input(ui, m.code, 1, 0);
      testing::internal::GetCapturedStderr();
      EXPECT_STREQ(ui->toast_text, "Saved") << name;
      switch (m.change) {
        case kLinear: expected.linear_filter = 1; break;
        case kVolume: expected.volume = in_use.volume - 5; break;
        case kWidescreen: expected.custom_widescreen = !in_use.custom_widescreen; break;
        case kAspect: expected.custom_aspect = (in_use.custom_aspect + 1) % 4; break;
      }
      // In use: the run's values, with the change.
      EXPECT_EQ(g_app_config.volume, m.change == kVolume ? expected.volume : in_use.volume) << name;
      EXPECT_EQ(g_app_config.custom_widescreen,
                m.change == kWidescreen ? expected.custom_widescreen : in_use.custom_widescreen)
          << name;
      // Stored: the file's values but for the changed setting.
      const AppConfig after = g_app_config;
      g_app_config = expected;
      size_t len = 0;
      char* want = app_config_render(before.data(), before.size(), &len);
      g_app_config = after;
      ASSERT_NE(want, nullptr);
      EXPECT_EQ(read_file(path), std::string(want, len)) << name;
      std::free(want);
      // The bytes name the values themselves, not only what the writer makes of them.
      const std::string text = read_file(path);
      EXPECT_NE(text.find("volume = " + std::to_string(expected.volume) + "\n"), std::string::npos) << name;
      EXPECT_NE(text.find("[mods.widescreen]\nenabled = " + std::to_string(expected.custom_widescreen) +
                          "\naspect = " + app_config_aspect_name(expected.custom_aspect) + "\n"),
                std::string::npos)
          << name << "\n" << text;
      runner_menu_shutdown();
    }
  }
}

TEST_F(MenuStandard, BridgeKeys) {
  RuntimeUi* ui = init();
  RuntimeUiHost* host = runtime_ui_host();
  auto get = [&](const char* key) {
    RuntimeUiItem it{};
    it.key = key;
    int v = -99;
    return runtime_ui_get(host, &it, &v) ? v : -99;
  };
  auto set = [&](const char* key, int value) {
    RuntimeUiItem it{};
    it.key = key;
    return runtime_ui_set(host, &it, value);
  };
  // Internal resolution: menu values 0..3 are the scales 1..4.
  struct ScaleCase {
    int value, ok, scale;
  };
  for (const ScaleCase& c : {ScaleCase{2, 1, 3}, ScaleCase{0, 1, 1}, ScaleCase{3, 1, 4}, ScaleCase{4, 0, 4},
                             ScaleCase{-1, 0, 4}}) {
    EXPECT_EQ(set("video.internal_resolution", c.value), c.ok) << c.value;
    EXPECT_EQ(g_app_config.internal_scale, c.scale) << c.value;
  }
  g_app_config.internal_scale = 7;
  EXPECT_EQ(get("video.internal_resolution"), 0);
  // Presentation rate: read only.
  for (auto [rate, v] : {std::pair{120, 1}, {144, 2}, {-1, 3}, {60, 0}}) {
    g_app_config.presentation_rate = rate;
    EXPECT_EQ(get("video.presentation_rate"), v);
  }
  EXPECT_EQ(set("video.presentation_rate", 1), 0);
  // Slot.
  EXPECT_EQ(get("states.slot"), 1);
  EXPECT_EQ(set("states.slot", 0), 0);
  EXPECT_EQ(set("states.slot", 10), 0);
  EXPECT_EQ(set("states.slot", 9), 1);
  EXPECT_EQ(runtime_ui_quickstate_slot(), 9);
  EXPECT_EQ(set("states.slot", 1), 1);
  // Diagnostics and filter bypass.
  EXPECT_EQ(set("mods.diagnostics.enabled", 5), 1);
  EXPECT_EQ(g_app_config.diagnostics, 1);
  mixer_filter_init(false);
  EXPECT_EQ(set("audio.bypass_filter", 1), 1);
  EXPECT_EQ(g_app_config.bypass_filter, 1);
  EXPECT_EQ(mixer_fm_filter_mix(), mixer_fm_filter_span());  // before the first frame: no ramp
  EXPECT_EQ(mixer_psg_filter_mix(), kPsgFilterSpan);
  EXPECT_EQ(set("audio.bypass_filter", 0), 1);
  EXPECT_EQ(mixer_fm_filter_mix(), 0u);
  // View mode.
  EXPECT_EQ(set("display.view_mode", 1), 1);
  EXPECT_EQ(set("display.view_mode", 2), 1);
  EXPECT_EQ(set("display.view_mode", 0), 1);
  EXPECT_EQ(s_widened, (std::vector<std::pair<int, int>>{{1, 8}, {1, 0}, {0, 0}}));
  EXPECT_EQ(s_configured, (std::vector<std::string>{"off", "fit", "off"}));
  EXPECT_EQ(get("display.view_mode"), 0);
  // Other widescreen keys are refused; unknown keys go to the game.
  EXPECT_EQ(set("mods.widescreen.columns", 1), 0);
  EXPECT_EQ(set("mods.musicvol.level", 40), 1);
  EXPECT_EQ(get("mods.musicvol.level"), 40);
  EXPECT_EQ(set("no.such.key", 1), 0);
  EXPECT_EQ(get("no.such.key"), -99);
  // Fullscreen and window scale without a window: stored only.
  EXPECT_EQ(set("display.fullscreen", 2), 1);
  EXPECT_EQ(g_app_config.fullscreen, 2);
  EXPECT_EQ(set("display.window_scale", 5), 1);
  EXPECT_EQ(get("display.window_scale"), 5);
  (void)ui;
}

TEST_F(MenuStandard, WidescreenAndAspect) {
  RuntimeUi* ui = init();
  RuntimeUiHost* host = runtime_ui_host();
  g_app_config.custom_widescreen = 0;
  EXPECT_EQ(runtime_ui_set(host, find(ui, "mods.widescreen.aspect"), 1), 1);
  EXPECT_EQ(g_app_config.custom_aspect, 1);
  EXPECT_EQ(runtime_ui_set(host, find(ui, "mods.widescreen.enabled"), 1), 1);
  EXPECT_EQ(runtime_ui_set(host, find(ui, "mods.widescreen.aspect"), 4), 0);
  EXPECT_EQ(runtime_ui_set(host, find(ui, "mods.widescreen.aspect"), 3), 1);
  EXPECT_EQ(runtime_ui_set(host, find(ui, "mods.widescreen.enabled"), 0), 1);
  EXPECT_EQ(s_configured, (std::vector<std::string>{"off", "16:9", "32:9", "off"}));
  EXPECT_EQ(s_widened, (std::vector<std::pair<int, int>>{{0, 0}, {0, 0}, {0, 0}, {0, 0}}));
  // The toggle reads the game's hook, not the setting.
  int v = -1;
  s_video_enabled = 1;
  EXPECT_EQ(runtime_ui_get(host, find(ui, "mods.widescreen.enabled"), &v), 1);
  EXPECT_EQ(v, 1);
  s_video_enabled = 0;
  EXPECT_EQ(runtime_ui_get(host, find(ui, "mods.widescreen.enabled"), &v), 1);
  EXPECT_EQ(v, 0);
}

TEST_F(MenuStandard, StateSlotAndSaveStateActions) {
  RuntimeUi* ui = init();
  go(ui, "SAVE STATES", "Slot");
  for (int i = 0; i < 12; ++i) vantor_runtime_ui_handle_input(ui, kRuntimeUiRight, 1, 1);
  EXPECT_EQ(runtime_ui_quickstate_slot(), 9);  // the range stops at 9
  for (int i = 0; i < 6; ++i) vantor_runtime_ui_handle_input(ui, kRuntimeUiLeft, 1, 0);
  EXPECT_EQ(runtime_ui_quickstate_slot(), 3);
  vantor_runtime_ui_handle_input(ui, kRuntimeUiDown, 1, 0);  // Save state
  static std::vector<int> thumbs;
  thumbs.clear();
  const HotkeyServices saved_hotkeys = g_hotkey_services;
  g_hotkey_services.slot_saved = [](int slot) { thumbs.push_back(slot); };
  testing::internal::CaptureStderr();
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(host_state_pending), dir_.path() + "/native_save_3.bin");
  EXPECT_EQ(thumbs, std::vector<int>{3});  // reported like a slot-key save
  EXPECT_EQ(vantor_runtime_ui_is_open(ui), 0);
  EXPECT_STREQ(ui->toast_text, "Done");
  host_state_pending[0] = 0;
  s_state_requested = 0;
  // A load that fails keeps the menu open without a toast.
  go(ui, "SAVE STATES", "Load state");
  ui->toast_text[0] = 0;
  ui->toast_timer = 0;
  testing::internal::CaptureStderr();
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(vantor_runtime_ui_is_open(ui), 1);
  EXPECT_STREQ(ui->toast_text, "");
  EXPECT_EQ(thumbs, std::vector<int>{3});  // loads report nothing
  g_hotkey_services = saved_hotkeys;
}

TEST_F(MenuStandard, QuitNeedsTwoAcceptsWithinThePrompt) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
  SDL_FlushEvent(SDL_QUIT);
  RuntimeUi* ui = init();
  go(ui, "SYSTEM", "Quit game");
  EXPECT_EQ(input_gameplay_blocked(), 1);  // the open menu holds the game's input
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  EXPECT_STREQ(ui->toast_text, "Press again to quit");
  SDL_PumpEvents();
  EXPECT_FALSE(SDL_HasEvent(SDL_QUIT));
  uint32_t px[320 * 224];
  for (int i = 0; i < 180; ++i) vantor_runtime_ui_render_argb8888(ui, px, 320, 224, 1280);
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);  // prompt ran out: asks again
  EXPECT_FALSE(SDL_HasEvent(SDL_QUIT));
  for (int i = 0; i < 179; ++i) vantor_runtime_ui_render_argb8888(ui, px, 320, 224, 1280);
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  EXPECT_TRUE(SDL_HasEvent(SDL_QUIT));
  EXPECT_EQ(vantor_runtime_ui_is_open(ui), 0);
  EXPECT_EQ(input_gameplay_blocked(), 0);
  SDL_FlushEvent(SDL_QUIT);
  // Resume closes too.
  go(ui, "SYSTEM", "Resume game");
  vantor_runtime_ui_handle_input(ui, kRuntimeUiAccept, 1, 0);
  EXPECT_EQ(vantor_runtime_ui_is_open(ui), 0);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(MenuStandard, WindowScaleAndFilterOnARealWindow) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("t", 0, 0, 640, 448, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 512, 896);
  RuntimeUi* ui = runner_menu_init(window, renderer, texture);
  ASSERT_NE(ui, nullptr);
  RuntimeUiHost* host = runtime_ui_host();
  SDL_DisplayMode mode;
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &mode), 0);
  int w = 0, h = 0;
  // Custom widescreen on at the adaptive aspect while the game reports it on.
  s_video_enabled = 1;
  g_app_config.custom_widescreen = 1;
  g_app_config.custom_aspect = 0;
  EXPECT_EQ(runtime_ui_set(host, find(ui, "display.window_scale"), 3), 1);
  SDL_GetWindowSize(window, &w, &h);
  int aw = 0, ah = 0;
  adaptive_window_size_for(3, mode.w, mode.h, &aw, &ah);
  EXPECT_EQ(w, aw);
  EXPECT_EQ(h, ah);
  g_app_config.custom_aspect = 1;
  EXPECT_EQ(runtime_ui_set(host, find(ui, "display.window_scale"), 2), 1);
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 448);
  // Linear filter changes the texture's scale mode.
  EXPECT_EQ(runtime_ui_set(host, find(ui, "graphics.linear_filter"), 1), 1);
  SDL_ScaleMode sm;
  SDL_GetTextureScaleMode(texture, &sm);
  EXPECT_EQ(sm, SDL_ScaleModeLinear);
  EXPECT_EQ(s_filtered, 1);
  // Logical size: the game screen, cached per renderer.
  g_runtime_ui_services.screen = [](int* sw, int* sh, int* il, int* tv) {
    *sw = 320;
    *sh = 448;
    *il = 1;
    *tv = 1;
  };
  update_render_logical_size(renderer);
  int lw = 0, lh = 0;
  SDL_RenderGetLogicalSize(renderer, &lw, &lh);
  EXPECT_EQ(lw, 320);
  EXPECT_EQ(lh, 224);
  runner_menu_shutdown();
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(MenuWindow, AdaptiveSizeAndLogicalSize) {
  struct Case {
    int scale, dw, dh, w, h;
  };
  for (const Case& c : {Case{3, 2560, 1440, 1195, 672}, Case{8, 2560, 1440, 2560, 1440}, Case{2, 0, 0, 796, 448},
                        Case{1, 1024, 768, 320, 224}, Case{1, 300, 400, 300, 224}}) {
    int w = 0, h = 0;
    adaptive_window_size_for(c.scale, c.dw, c.dh, &w, &h);
    EXPECT_EQ(w, c.w) << c.scale << " " << c.dw;
    EXPECT_EQ(h, c.h) << c.scale << " " << c.dw;
  }
  struct L {
    int w, h, il, tv, lw, lh;
  };
  for (const L& c : {L{320, 448, 1, 1, 320, 224}, L{320, 448, 1, 0, 320, 448}, L{320, 240, 1, 1, 320, 240},
                     L{320, 481, 1, 1, 320, 241}, L{256, 448, 0, 1, 256, 448}}) {
    int lw = 0, lh = 0;
    runtime_ui_logical_size(c.w, c.h, c.il, c.tv, &lw, &lh);
    EXPECT_EQ(lw, c.lw);
    EXPECT_EQ(lh, c.lh);
  }
}

// ---------------------------------------------------------------------------
// A real window on a private X server with a small screen (1600 x 1000)

class MenuOnXvfb : public MenuStandard {
 protected:
  static inline pid_t s_xvfb = -1;
  static inline std::string s_display;
  static inline std::string s_missing;  // what the machine lacks: the tests fail naming it
  static inline SavedVideoDriver s_driver;
  static inline SDL_Window* s_window = nullptr;

  static void SetUpTestSuite() {
    s_missing = missing_program("/usr/bin/Xvfb", "xvfb");
    if (s_missing.empty()) s_missing = missing_program("/usr/bin/xwininfo", "x11-utils");
    if (!s_missing.empty()) return;
    if (!start_xvfb(&s_xvfb, &s_display, "1600x1000x24")) {
      s_missing = "Xvfb did not start";
      return;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_driver.use_display(s_display);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) s_missing = std::string("SDL video under Xvfb: ") + SDL_GetError();
  }
  static void TearDownTestSuite() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_driver.restore();
    stop_xvfb(&s_xvfb);
  }

  void SetUp() override {
    if (!s_missing.empty()) GTEST_FAIL() << s_missing;
    MenuStandard::SetUp();
    hotkeys_reset();
    saved_hotkeys_ = g_hotkey_services;
    g_hotkey_services = HotkeyServices{};
    g_hotkey_services.window = [] { return s_window; };
    s_window = create_shown_window();
    ASSERT_NE(s_window, nullptr) << SDL_GetError();
    settle();
    ui_ = runner_menu_init(s_window, nullptr, nullptr);
    ASSERT_NE(ui_, nullptr);
  }
  void TearDown() override {
    runner_menu_shutdown();
    if (s_window) SDL_DestroyWindow(s_window);
    s_window = nullptr;
    g_hotkey_services = saved_hotkeys_;
    MenuStandard::TearDown();
  }

  // The test's window, shown. SDL waits for its map without end; while it
  // still waits, the map is asked for again each second (a window manager
  // that has just started has been seen to leave the first request
  // unanswered).
  static SDL_Window* create_shown_window() {
    std::atomic<bool> created{false};
    std::thread ask_again([&] {
      for (int i = 1; i <= 3000 && !created; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (i % 100 == 0 && !created && map_again_windows_of(s_display, getpid()) > 0)
          std::fprintf(stderr, "[test] the window was not mapped after %d s; its map was asked for again\n", i / 100);
      }
    });
    SDL_Window* window =
        SDL_CreateWindow("Menu window test", 0, 0, 640, 448, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    created = true;
    ask_again.join();
    return window;
  }

  // Lets the server and SDL catch up with a change.
  static void settle() {
    for (int i = 0; i < 10; ++i) {
      SDL_PumpEvents();
      SDL_Delay(10);
    }
  }
  // The window's size on the X server (xwininfo), not SDL's idea of it, once
  // it is w x h (a window manager answers a request for a size when it gets
  // to it), at most 10 seconds; false when it never was (*w and *h then hold
  // the last size read).
  static bool server_size_becomes(int want_w, int want_h, int* w, int* h) {
    BoundedWait wait(10);
    return wait.until([&] {
      settle();
      return server_size(w, h) && *w == want_w && *h == want_h;
    });
  }
  // The window's size on the X server (xwininfo), not SDL's idea of it.
  static bool server_size(int* w, int* h) {
    const std::string text = xwininfo_tree(s_display);
    std::smatch m;
    const std::regex line("\"Menu window test\"[^\n]*?  ([0-9]+)x([0-9]+)\\+");
    if (!std::regex_search(text, m, line)) return false;
    *w = std::stoi(m[1]);
    *h = std::stoi(m[2]);
    return true;
  }
  static void key(SDL_Keycode k, uint16_t mod = KMOD_NONE) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = k;
    e.key.keysym.mod = mod;
    hotkeys_handle_key(&e);
    settle();
  }
  int row(const char* key_name) {
    int v = -1;
    return runtime_ui_get(runtime_ui_host(), find(ui_, key_name), &v) ? v : -1;
  }
  static int mode() {
    const uint32_t f = SDL_GetWindowFlags(s_window);
    if ((f & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP) return 1;
    return (f & SDL_WINDOW_FULLSCREEN) ? 2 : 0;
  }
  // One step on a VIDEO row, with the menu closed again afterwards.
  void menu_step(const char* label, int code) {
    go(ui_, "VIDEO", label);
    vantor_runtime_ui_handle_input(ui_, code, 1, 0);
    vantor_runtime_ui_close(ui_);
    settle();
  }

  RuntimeUi* ui_ = nullptr;
  HotkeyServices saved_hotkeys_{};
};

// F11, Alt+Return and Ctrl+F move the Fullscreen row and the stored setting
// with the window, so one step in the menu reaches Windowed again; the toggle
// goes back to the fullscreen kind last chosen.
TEST_F(MenuOnXvfb, FullscreenHotkeysKeepTheRowAndTheSettingInStep) {
  EXPECT_EQ(row("display.fullscreen"), 0);
  key(SDLK_F11);
  EXPECT_EQ(mode(), 1);
  EXPECT_EQ(row("display.fullscreen"), 1);
  EXPECT_EQ(g_app_config.fullscreen, 1);
  EXPECT_NE(settings().find("\nfullscreen = 1\n"), std::string::npos) << settings();
  menu_step("Fullscreen", kRuntimeUiLeft);  // one step: Borderless to Windowed
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(row("display.fullscreen"), 0);
  EXPECT_NE(settings().find("\nfullscreen = 0\n"), std::string::npos) << settings();
  key(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(mode(), 1);
  EXPECT_EQ(row("display.fullscreen"), 1);
  menu_step("Fullscreen", kRuntimeUiRight);  // Borderless to Exclusive
  EXPECT_EQ(row("display.fullscreen"), 2);
  EXPECT_EQ(g_app_config.fullscreen, 2);
  key(SDLK_f, KMOD_LCTRL);
  EXPECT_EQ(mode(), 0);
  EXPECT_EQ(row("display.fullscreen"), 0);
  EXPECT_EQ(g_app_config.fullscreen, 0);
  EXPECT_NE(settings().find("\nfullscreen = 0\n"), std::string::npos) << settings();
  key(SDLK_F11);  // back to the kind chosen last: exclusive
  EXPECT_EQ(mode(), 2);
  EXPECT_EQ(row("display.fullscreen"), 2);
  EXPECT_NE(settings().find("\nfullscreen = 2\n"), std::string::npos) << settings();
  key(SDLK_F11);
  EXPECT_EQ(mode(), 0);
}

// A window scale chosen while fullscreen is stored at once and applied when
// the window leaves fullscreen, by the hotkey or by the menu's row.
TEST_F(MenuOnXvfb, ScaleChosenWhileFullscreenIsAppliedOnLeaving) {
  int w = 0, h = 0;
  ASSERT_TRUE(server_size(&w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 448);
  key(SDLK_F11);
  ASSERT_EQ(mode(), 1);
  menu_step("Window scale", kRuntimeUiRight);  // 2 to 3
  EXPECT_EQ(g_app_config.window_scale, 3);
  EXPECT_NE(settings().find("window_scale = 3\n"), std::string::npos) << settings();
  EXPECT_EQ(mode(), 1);
  key(SDLK_F11);
  ASSERT_EQ(mode(), 0);
  ASSERT_TRUE(server_size(&w, &h));
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 672);
  // By the menu: fullscreen, scale 2, then the Fullscreen row to Windowed.
  key(SDLK_F11);
  menu_step("Window scale", kRuntimeUiLeft);
  menu_step("Fullscreen", kRuntimeUiLeft);
  ASSERT_EQ(mode(), 0);
  ASSERT_TRUE(server_size(&w, &h));
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 448);
  // A scale left alone is not forced on a window leaving fullscreen.
  SDL_SetWindowSize(s_window, 700, 500);
  settle();
  key(SDLK_F11);
  key(SDLK_F11);
  ASSERT_TRUE(server_size(&w, &h));
  EXPECT_EQ(w, 700);
  EXPECT_EQ(h, 500);
}

// Window scales 5 to 8 would pass the 1600 x 1000 screen: the window is fitted
// to the usable desktop keeping its proportions, as at start-up, and says so.
TEST_F(MenuOnXvfb, LargeWindowScalesFitTheDesktop) {
  struct Case {
    int scale, w, h;
    bool fitted;
  };
  const Case cases[] = {{3, 960, 672, false}, {4, 1280, 896, false}, {5, 1428, 1000, true},
                        {6, 1428, 1000, true}, {8, 1428, 1000, true}, {1, 320, 224, false}};
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runtime_ui_set(runtime_ui_host(), find(ui_, "display.window_scale"), c.scale), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    settle();
    int w = 0, h = 0;
    ASSERT_TRUE(server_size(&w, &h));
    EXPECT_EQ(w, c.w) << c.scale;
    EXPECT_EQ(h, c.h) << c.scale;
    EXPECT_EQ(g_app_config.window_scale, c.scale);
    const std::string said = "[VIDEO] window " + std::to_string(320 * c.scale) + "x" + std::to_string(224 * c.scale) +
                             " is larger than the display's usable 1600x1000; resizing to 1428x1000\n";
    EXPECT_EQ(err, c.fitted ? said : "") << c.scale;
  }
}

// Under a window manager that frames the window (10 pixels on each side), the
// window and its frame together fit the 1600 x 1000 screen.
TEST_F(MenuOnXvfb, LargeWindowScalesFitTheDesktopWithTheFrame) {
  pid_t wm = -1;
  const std::string m = start_window_manager(s_display, 10, &wm);
  struct StopWm {
    pid_t* pid;
    ~StopWm() { stop_xvfb(pid); }
  } stop{&wm};
  ASSERT_EQ(m, "");
  // The manager takes the window in its frame (at most 10 seconds).
  int top = 0, left = 0, bottom = 0, right = 0;
  BoundedWait framed(10);
  framed.until([&] {
    settle();
    SDL_GetWindowBordersSize(s_window, &top, &left, &bottom, &right);
    return top != 0;
  });
  ASSERT_EQ(top, 10);
  for (int scale : {5, 8}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(runtime_ui_set(runtime_ui_host(), find(ui_, "display.window_scale"), scale), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    int w = 0, h = 0;
    server_size_becomes(1400, 980, &w, &h);
    EXPECT_EQ(w, 1400) << scale;
    EXPECT_EQ(h, 980) << scale;
    EXPECT_EQ(err, "[VIDEO] window " + std::to_string(320 * scale) + "x" + std::to_string(224 * scale) +
                       " is larger than the display's usable 1600x1000; resizing to 1400x980\n");
    EXPECT_LE(w + left + right, 1600);
    EXPECT_LE(h + top + bottom, 1000);
  }
}

// ---------------------------------------------------------------------------
// The same window without a window manager, under evilwm (10 pixels of frame
// on each side, and 1 pixel, its default; it honours what a program asks) and
// under openbox (a 20-pixel title bar over thin borders): whatever changes
// the window's size, window and frame stay on the 1600 x 1000 screen.

struct MenuWm {
  const char* name;
  bool managed;
  WindowManager wm;
  int border;  // evilwm's
};
const MenuWm kMenuWms[] = {
    {"none", false, WindowManager::kEvilwm, 0},
    {"evilwm", true, WindowManager::kEvilwm, 10},
    {"evilwm_border_1", true, WindowManager::kEvilwm, 1},
    {"openbox", true, WindowManager::kOpenbox, 10},
};

void PrintTo(const MenuWm& m, std::ostream* os) { *os << m.name; }

class MenuOnXvfbUnderWm : public MenuOnXvfb, public testing::WithParamInterface<MenuWm> {
 protected:
  void SetUp() override {
    if (!s_missing.empty()) GTEST_FAIL() << s_missing;
    if (GetParam().managed) {
      ASSERT_EQ(start_window_manager(s_display, GetParam().border, &wm_, GetParam().wm), "");
    }
    restart_video();  // SDL looks for a window manager when its video starts
    MenuOnXvfb::SetUp();
    if (HasFatalFailure()) return;
    // The manager takes the window in its frame (at most 10 seconds).
    int top = 0, left = 0, bottom = 0, right = 0;
    BoundedWait framed(10);
    if (GetParam().managed)
      framed.until([&] {
        settle();
        SDL_GetWindowBordersSize(s_window, &top, &left, &bottom, &right);
        return top != 0;
      });
    if (GetParam().managed) {
      ASSERT_GT(top, 0) << "the window manager did not frame the window";
    }
  }
  void TearDown() override {
    MenuOnXvfb::TearDown();
    if (wm_ > 0) {
      stop_xvfb(&wm_);
      restart_video();
    }
  }
  static void restart_video() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }

  // The window's place on the server once it has stayed put (and, under a
  // window manager, framed) for 300 ms, at most 20 seconds; `framed` false
  // when it never settled.
  XWindowPlace settled_place() {
    BoundedWait wait(20);
    return settled_window_place(wait, [&](XWindowPlace* place) {
      settle();
      const std::string id = x_window_named(s_display, "Menu window test");
      return !id.empty() && x_window_place(s_display, id, place) &&
             (place->left > 0 || place->right > 0 || place->top > 0 || place->bottom > 0) == GetParam().managed;
    });
  }
  static std::string text(const XWindowPlace& p) {
    return std::to_string(p.w) + "x" + std::to_string(p.h) + "+" + std::to_string(p.x) + "+" + std::to_string(p.y) +
           " frame " + std::to_string(p.left) + "," + std::to_string(p.right) + "," + std::to_string(p.top) + "," +
           std::to_string(p.bottom);
  }
  static void expect_on_screen(const XWindowPlace& p) {
    EXPECT_TRUE(p.framed) << "the window never settled: " << text(p);
    EXPECT_GE(p.outer_left(), 0) << text(p);
    EXPECT_GE(p.outer_top(), 0) << text(p);
    EXPECT_LE(p.outer_right(), 1600) << text(p);
    EXPECT_LE(p.outer_bottom(), 1000) << text(p);
  }
  // At window scale `scale`, or, where that does not fit with the frame, the
  // largest window of the game's proportions that does.
  static void expect_scale(const XWindowPlace& p, int scale) {
    const int frame_w = p.left + p.right, frame_h = p.top + p.bottom;
    if (320 * scale + frame_w <= 1600 && 224 * scale + frame_h <= 1000) {
      EXPECT_EQ(p.w, 320 * scale) << text(p);
      EXPECT_EQ(p.h, 224 * scale) << text(p);
      return;
    }
    EXPECT_TRUE(p.w + frame_w == 1600 || p.h + frame_h == 1000) << "not as large as fits: " << text(p);
    EXPECT_NEAR(p.w * 224.0 / 320.0, p.h, 1.0) << "not of the game's proportions: " << text(p);
  }
  void set_scale(int scale) {
    EXPECT_EQ(runtime_ui_set(runtime_ui_host(), find(ui_, "display.window_scale"), scale), 1);
    settle();
  }

  pid_t wm_ = -1;
};

// A window that grows from the menu's Window scale row stays, frame
// included, on the screen: it moves no further than it must.
TEST_P(MenuOnXvfbUnderWm, GrowingWindowKeepsItsFrameOnTheDesktop) {
  const struct {
    int from, x, y, to;
  } cases[] = {{3, 600, 300, 4}, {2, 900, 500, 3}, {1, 1200, 700, 2}, {4, 300, 90, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " at +" + std::to_string(c.x) + "+" + std::to_string(c.y) + " to " +
                 std::to_string(c.to));
    testing::internal::CaptureStderr();
    set_scale(c.from);
    SDL_SetWindowPosition(s_window, c.x, c.y);
    XWindowPlace before = settled_place();
    ASSERT_LE(before.outer_right(), 1600) << "the case starts off the screen: " << text(before);
    ASSERT_LE(before.outer_bottom(), 1000) << "the case starts off the screen: " << text(before);
    set_scale(c.to);
    testing::internal::GetCapturedStderr();
    const XWindowPlace after = settled_place();
    expect_on_screen(after);
    expect_scale(after, c.to);
    if (320 * c.to + after.left + after.right <= 1600 && 224 * c.to + after.top + after.bottom <= 1000) {
      // Moved by the least distance: an edge of the frame on the screen's edge.
      EXPECT_TRUE(after.outer_right() == 1600 || after.outer_bottom() == 1000) << text(after);
    }
  }
}

// Holds a window manager (SIGSTOP) for `ms` from its start, as a busy
// machine can keep it from answering; it goes on (SIGCONT) when the time is
// up, or when this ends if that is sooner.
class LateWindowManager {
 public:
  LateWindowManager(pid_t pid, int ms) : pid_(pid) {
    if (pid_ <= 0 || ms <= 0) return;
    kill(pid_, SIGSTOP);
    thread_ = std::thread([this, ms] {
      std::unique_lock<std::mutex> lock(mutex_);
      ended_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return done_; });
      kill(pid_, SIGCONT);
    });
  }
  LateWindowManager(const LateWindowManager&) = delete;
  LateWindowManager& operator=(const LateWindowManager&) = delete;
  ~LateWindowManager() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    ended_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

 private:
  pid_t pid_;
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};

// Leaving fullscreen, by F11, Alt+Return or the menu's Fullscreen row, with a
// large window scale chosen while fullscreen or a window as large as the
// screen before it: once the window is back in its frame it is fitted with
// it on the screen. Also with the window manager answering late, as on a
// busy machine: it takes the window into fullscreen only after the program
// has left it, and the size kept is still the window's, not the screen's.
TEST_P(MenuOnXvfbUnderWm, LeavingFullscreenKeepsTheFrameOnTheDesktop) {
  enum Leave { kF11, kAltReturn, kRow };
  const struct {
    const char* what;
    bool screen_sized;  // the window as large as the screen before fullscreen (else scale 2, then 5 chosen)
    Leave leave;
    int wm_late_ms;  // the window manager held from before the enter for so long (0: not held)
  } cases[] = {
      {"scale 2, F11, scale 5, F11", false, kF11, 0},
      {"scale 2, Alt+Return, scale 5, Alt+Return", false, kAltReturn, 0},
      {"scale 2, F11, scale 5, Fullscreen row to Windowed", false, kRow, 0},
      {"a screen-sized window, F11, F11", true, kF11, 0},
      {"a screen-sized window, F11, Fullscreen row to Windowed", true, kRow, 0},
      {"a screen-sized window, F11, F11, the window manager answering 0.7 s late", true, kF11, 700},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    set_scale(2);
    if (c.screen_sized) {
      SDL_SetWindowSize(s_window, 1428, 1000);
      SDL_SetWindowPosition(s_window, 86, 0);
      settle();
    }
    std::optional<LateWindowManager> late;
    late.emplace(wm_, c.wm_late_ms);
    if (c.leave == kAltReturn)
      key(SDLK_RETURN, KMOD_LALT);
    else
      key(SDLK_F11);
    ASSERT_NE(mode(), 0);
    if (!c.screen_sized) set_scale(5);
    if (c.leave == kRow)
      menu_step("Fullscreen", kRuntimeUiLeft);
    else if (c.leave == kAltReturn)
      key(SDLK_RETURN, KMOD_LALT);
    else
      key(SDLK_F11);
    late.reset();
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(mode(), 0);
    const XWindowPlace p = settled_place();
    expect_on_screen(p);
    if (!c.screen_sized) {
      EXPECT_EQ(g_app_config.window_scale, 5);
      expect_scale(p, 5);
    } else if (GetParam().managed) {
      EXPECT_NEAR(p.w * 1000.0 / 1428.0, p.h, 1.0) << "not of the window's proportions: " << text(p);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, MenuOnXvfbUnderWm, testing::ValuesIn(kMenuWms),
                         [](const testing::TestParamInfo<MenuWm>& info) { return std::string(info.param.name); });

}  // namespace
