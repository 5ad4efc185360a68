// Every control that asks the user for a file or a folder, pressed in its real
// view with the mouse and answered both ways: by a desktop dialog (a fake
// zenity on PATH) and by the built-in browser (no desktop program), whose
// modal the frame (or the set-up window) draws and whose buttons are pressed
// too. A pick must reach the model; a cancel must change nothing.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "drawn_text.h"
#include "fake_card_service.h"
#include "fake_mod_provider.h"
#include "fake_netplay.h"
#include "headless_imgui.h"
#include "launcher/binds/extra_views.h"
#include "launcher/cards/card_manager.h"
#include "launcher/cards/save_panel.h"
#include "launcher/netplay/lobby_views.h"
#include "launcher/netplay/netplay_pages.h"
#include "launcher/shell/model_init.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/display_controls.h"
#include "launcher/views/frame.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/mod_resources.h"
#include "launcher/views/mods_pages.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/shader_presets.h"
#include "launcher/views/system_panels.h"
#include "picker_test_util.h"
#include "tests/launcher_program/launcher_test_disc_config.h"

namespace {

namespace fs = std::filesystem;

using Model = std::unique_ptr<LauncherModel>;

struct Control;

// A netplay table whose one room holds only this player, the host.
struct LobbyOfOne : FakeNetplay {
  LobbyOfOne() {
    table.in_lobby = [](void*) { return 1; };
    table.is_host = [](void*) { return 1; };
    table.member_count = [](void*) { return 1; };
    table.get_member = [](void*, int i, NetplayMember* out) {
      if (i != 0) return 0;
      *out = NetplayMember{};
      std::snprintf(out->name, sizeof out->name, "Hal");
      out->ready = out->is_host = out->is_local = 1;
      out->latency_ms = -1;
      return 1;
    };
  }
};

class PickerControls : public FakePickers {
 public:
  // One frame: the control's view in a plain window with the frame's modals
  // after it (the built-in browser's modal and the set-up window among them).
  void frame() {
    if (whole_frame_) {
      ImGui::NewFrame();
      draw_ui(m_.get(), &ui_.theme, 1280);
      ImGui::EndFrame();
      text_.read();
      return;
    }
    ui_.frame([&] {
      if (view_ && !over_modals_) view_(m_.get(), ui_.theme);
      draw_frame_modals(m_.get(), ui_.theme);
      if (view_ && over_modals_) view_(m_.get(), ui_.theme);
    });
    text_.read();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  // A left click on the n-th place `label` was drawn (-1: the last one, in
  // the topmost window).
  void click(const std::string& label, int nth = -1) {
    const int n = text_.count(label);
    ASSERT_GT(n, nth < 0 ? 0 : nth) << "not drawn: " << label;
    mouse_.click(text_.at(label, nth < 0 ? n - 1 : nth));
    frames(2);
  }

  void run(const Control& c, bool desktop, bool pick);
  std::string put(const std::string& name, const std::string& bytes) const { return scratch_.put(name, bytes); }

  // A model on `profile`, zero-filled as the configuration leaves it.
  static Model on(const SystemProfile& profile) {
    Model m = duravur_model(0);
    m->profile = &profile;
    return m;
  }
  // The disc console's test configuration with the set-up window open on its
  // BIOS-and-content step.
  static Model setup_model() {
    LauncherConfig c{};
    configure_disc(&c);
    LauncherSettings s{};
    Model m = std::make_unique<LauncherModel>();
    launcher_model_init(m.get(), &s, &c, "");
    m->setup_wizard_open = 1;
    m->setup_wizard_step = 1;
    return m;
  }

  SidecarFolders cwd_;  // the program works in a folder of its own
  HeadlessImGui ui_{ImVec2(1280, 1000)};
  DrawnText text_;
  MouseFrames mouse_{[this] { frame(); }};
  std::function<void(LauncherModel*, const LauncherTheme&)> view_;
  bool over_modals_ = false;
  bool whole_frame_ = false;
  Model m_;
  FakeModProvider mods_;
  FakeCardService cards_;
  LobbyOfOne lobby_;
  VantorCardServiceApi card_table_ = cards_.table();
  std::string save_path_;
  const DiscEntry discs_[2] = {{1, "", ""}, {2, "", ""}};
};

struct Control {
  const char* what;
  std::function<Model(PickerControls&)> model;
  std::function<void(LauncherModel*, const LauncherTheme&)> view;  // null: the frame's modals alone
  const char* button;
  int mode;          // what the control asks for: 0 a file, 1 a file to create, 2 a folder
  const char* pick;  // the file or folder picked, in the pick folder
  std::function<std::string(const PickerControls&, const LauncherModel&)> got;  // what a pick changes
  // What `got` reads after a pick of `path` (default: the path itself).
  std::function<std::string(const std::string& path)> want = {};
  bool builtin_only = false;  // a button for the built-in browser alone
  const char* first = nullptr;  // a label clicked before the button (a header it sits under)
  int nth = 0;                  // which of the places the button's label is drawn
  bool over_modals = false;     // a window the launcher draws after the frame's modals
  bool whole_frame = false;     // the launcher's whole frame (draw_ui) on the model's page, not `view`
};

void PickerControls::run(const Control& c, bool desktop, bool pick) {
  SCOPED_TRACE(std::string(c.what) + (desktop ? ", desktop" : ", built-in") + (pick ? ", pick" : ", cancel"));
  g_picker = BuiltinPickerState{};
  ui_.frame([] {  // nothing left open from the run before
    if (GImGui->OpenPopupStack.Size > 0) ImGui::ClosePopupToLevel(0, false);
  });
  g_native_picker_failed = false;
  mods_.clear_calls();
  card_manager_ui::shutdown();
  cards_.calls.clear();
  cards_.paths.clear();
  // The file or folder to pick, in a folder of its own.
  const std::string folder = scratch_.at("picks");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string path = folder + "/" + c.pick;
  if (c.mode == 0) scratch_.put("picks/" + std::string(c.pick), std::string("picked ") + c.pick);
  if (c.mode == 2) fs::create_directories(path);
  fs::remove(scratch_.at("zenity.ran"));
  fs::create_directories(scratch_.at("home"));
  setenv("HOME", scratch_.at("home").c_str(), 1);
  if (desktop)
    fake("zenity", pick ? "echo '" + path + "'" : "exit 1");
  else
    fs::remove(scratch_.at("bin/zenity"));

  m_ = c.model(*this);
  // Earlier choices a cancel must keep (none of them names a file that exists).
  const auto prior = [&](char* field, size_t size, const char* name) {
    if (!field[0]) copy_str(field, size, scratch_.at("old/" + std::string(name)).c_str());
  };
  LauncherSettings& s = m_->settings;
  prior(m_->rom_path, sizeof m_->rom_path, "game.bin");
  prior(s.bios_path, sizeof s.bios_path, "bios.bin");
  prior(s.msu1_dir, sizeof s.msu1_dir, "music");
  prior(s.hd_pack_dir, sizeof s.hd_pack_dir, "hires");
  prior(s.shader_path, sizeof s.shader_path, "shader.glsl");
  prior(s.rom_patch_path, sizeof s.rom_patch_path, "patch.ips");
  prior(s.memcard_paths[0], sizeof s.memcard_paths[0], "card.mcd");
  prior(s.tpak_rom_paths[0], sizeof s.tpak_rom_paths[0], "pak.srm");
  prior(m_->toolchain_zip_path, sizeof m_->toolchain_zip_path, "toolchain.zip");
  prior(m_->disc_paths[0], sizeof m_->disc_paths[0], "disc1.cue");
  view_ = c.view;
  over_modals_ = c.over_modals;
  whole_frame_ = c.whole_frame;
  frames(3);
  // A header the button sits under is opened once (it stays open).
  if (c.first && text_.count(c.button) == 0) {
    click(c.first);
    frames(2);
  }
  const std::string before = c.got(*this, *m_);
  click(c.button, c.nth);
  if (desktop) {
    EXPECT_TRUE(ran("zenity"));
    EXPECT_FALSE(g_picker.open) << "a desktop answer ends the request";
  } else {
    frames(2);
    ASSERT_TRUE(g_picker.open);
    EXPECT_EQ(g_picker.mode, c.mode);
    EXPECT_EQ(c.got(*this, *m_), before) << "nothing changes while the browser is open";
    if (!pick) {
      click("Cancel");
    } else if (c.mode == 0) {
      // Browse to the pick folder, select the file's row, confirm.
      copy_str(g_picker.folder, sizeof g_picker.folder, folder.c_str());
      frames(2);
      click(c.pick);
      EXPECT_EQ(std::string(g_picker.name), path);
      click("Use selected file");
    } else if (c.mode == 1) {
      // A name typed (the name field has the keyboard) in the pick folder.
      copy_str(g_picker.folder, sizeof g_picker.folder, folder.c_str());
      ImGui::GetIO().AddInputCharactersUTF8(c.pick);
      frames(2);
      EXPECT_STREQ(g_picker.name, c.pick);
      click("Save here");
    } else {
      copy_str(g_picker.folder, sizeof g_picker.folder, path.c_str());
      frames(2);
      click("Use this folder");
    }
    EXPECT_FALSE(g_picker.open) << g_picker.message;
  }
  // A set-up job the pick started runs to its end.
  for (int i = 0; i < 500 && m_->job_running; ++i) {
    frame();
    usleep(2000);
  }
  frames(2);
  if (pick)
    EXPECT_EQ(c.got(*this, *m_), c.want ? c.want(path) : path);
  else
    EXPECT_EQ(c.got(*this, *m_), before);
}

std::string text_of(const char* s) { return s ? s : ""; }

TEST_F(PickerControls, PickReachesTheModelAndCancelChangesNothing) {
  const auto provider_calls = [](FakeModProvider::Slot slot) {
    return [slot](const PickerControls& f, const LauncherModel&) {
      std::string out;
      for (const std::string& line : f.mods_.calls_of(slot)) out += line + "\n";
      return out;
    };
  };
  const Control controls[] = {
      {"game panel: Browse For ROM", [](PickerControls&) { return duravur_model(0); },
       [](LauncherModel* m, const LauncherTheme& th) { draw_game_panel(m, th, false); }, "Browse For ROM", 0,
       "chosen.bin", [](const PickerControls&, const LauncherModel& m) { return text_of(m.rom_path); }},
      {"game panel: Browse For ROM (built-in)", [](PickerControls&) { return duravur_model(0); },
       [](LauncherModel* m, const LauncherTheme& th) { draw_game_panel(m, th, false); },
       "Browse For ROM (built-in)", 0, "chosen.bin",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.rom_path); }, nullptr, true},
      {"save row: Import",
       [](PickerControls& f) {
         Model m = duravur_model(0);
         f.save_path_ = f.put("game.srm", "old save");
         m->has_save_path = 1;
         m->save_path = f.save_path_.c_str();
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_game_panel(m, th, false); }, "Import", 0, "chosen.srm",
       [](const PickerControls& f, const LauncherModel&) { return file_bytes(f.save_path_); },
       [](const std::string&) { return std::string("picked chosen.srm"); }},
      {"system panel: Select BIOS",
       [](PickerControls&) {
         Model m = on(kSystemProfileGb);
         m->bios_needed = 1;
         m->bios_name = "DMG boot ROM";
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { panel_system_draw(m, &th); }, "Select", 0, "chosen.bin",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.bios_path); }},
      {"system panel: BIOS Browse",
       [](PickerControls&) {
         Model m = on(kSystemProfileGba);
         m->bios_needed = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { panel_system_draw(m, &th); }, "Browse", 0, "chosen.bin",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.bios_path); }},
      {"set-up window: Browse BIOS", [](PickerControls&) { return setup_model(); }, nullptr, "Browse BIOS", 0,
       "chosen.bin", [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.bios_path); }},
      {"set-up window: Browse disc", [](PickerControls&) { return setup_model(); }, nullptr,
       "Browse disc", 0, "chosen.cue",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.rom_path); }},
      {"set-up window: disc slot Browse",
       [](PickerControls& f) {
         Model m = setup_model();
         m->disc_list = f.discs_;
         m->disc_count = 2;
         m->disc_index = 0;
         return m;
       },
       // The second "Browse" drawn (after "Browse BIOS"): the first disc's.
       nullptr, "Browse", 0, "chosen.cue",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.disc_paths[0]); }, {}, false, nullptr,
       1},
      {"set-up window: toolchain zip",
       [](PickerControls&) {
         Model m = setup_model();
         m->setup_wizard_step = 0;
         m->toolchain_auto_download = 0;
         return m;
       },
       nullptr, "Browse zip\xE2\x80\xA6", 0, "cmake-clang-v1.zip",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.toolchain_zip_path); }},
      {"set-up window: Prepare disc",
       [](PickerControls&) {
         Model m = setup_model();
         m->wizard_after_job = 1;
         return m;
       },
       nullptr, "Prepare disc", 0, "chosen.cue",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.rom_path); }},
      {"memory card: Browse",
       [](PickerControls&) {
         Model m = on(kSystemProfilePsx);
         m->settings.memcard_enabled[0] = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_memcard_slot(m, th, 0); }, "Browse", 0, "chosen.mcd",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.memcard_paths[0]); }},
      {"memory card: New",
       [](PickerControls&) {
         Model m = on(kSystemProfilePsx);
         m->settings.memcard_enabled[0] = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_memcard_slot(m, th, 0); }, "New", 1, "new.mcd",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.memcard_paths[0]); }},
      {"mods page: Install package",
       [](PickerControls& f) {
         Model m = duravur_model(0);
         m->mod_provider = &f.mods_.table;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_mod_packages(m, th); }, "Install .genmod", 0,
       "chosen.genmod", provider_calls(FakeModProvider::kPackageInstall),
       [](const std::string& p) { return "package_install " + p + "\n"; }},
      {"mod feature: Select file",
       [](PickerControls& f) {
         Model m = duravur_model(0);
         f.mods_.features.clear();
         f.mods_.resources.clear();
         f.mods_.add_feature("pkg", "feat", "Feature");
         f.mods_.add_resource("pkg", "feat", "data", "Extra data", true);
         m->mod_provider = &f.mods_.table;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) {
         draw_mod_feature_files(m, th, *static_cast<FakeModProvider*>(m->mod_provider->user_data)->feature("pkg", "feat"));
       },
       "Select file", 0, "chosen.dat", provider_calls(FakeModProvider::kResourceSet),
       [](const std::string& p) { return "resource_set pkg feat data " + p + "\n"; }},
      {"mod feature: Select folder",
       [](PickerControls& f) {
         Model m = duravur_model(0);
         f.mods_.features.clear();
         f.mods_.resources.clear();
         f.mods_.add_feature("pkg", "feat", "Feature");
         auto& r = f.mods_.add_resource("pkg", "feat", "pack", "Texture pack", true);
         std::snprintf(r.kind, sizeof r.kind, "folder");
         m->mod_provider = &f.mods_.table;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) {
         draw_mod_feature_files(m, th, *static_cast<FakeModProvider*>(m->mod_provider->user_data)->feature("pkg", "feat"));
       },
       "Select folder", 2, "pack", provider_calls(FakeModProvider::kResourceSet),
       [](const std::string& p) { return "resource_set pkg feat pack " + p + "\n"; }},
      {"mods page: ROM patch Browse",
       [](PickerControls&) {
         Model m = duravur_model(0);
         m->has_rom_patch = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_rom_patch(m, th); }, "Browse...", 0, "chosen.ips",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.rom_patch_path); }},
      {"audio: MSU-1 music folder",
       [](PickerControls&) {
         Model m = duravur_model(0);
         m->has_msu1 = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_audio_controls(m, th); }, "Browse", 2, "music",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.msu1_dir); }},
      {"display: HD texture pack folder",
       [](PickerControls&) {
         Model m = duravur_model(0);
         m->has_hd_textures = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_display_controls(m, th); }, "Browse", 2, "hires",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.hd_pack_dir); }},
      {"display: shader Browse",
       [](PickerControls&) {
         Model m = duravur_model(0);
         m->has_shader = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { draw_shader_row(m, th); }, "Browse", 0, "chosen.glsl",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.shader_path); }},
      {"Transfer Pak: Insert cartridge",
       [](PickerControls&) {
         Model m = on(kSystemProfileN64);
         m->players = 1;
         m->pak_count = 1;
         m->settings.tpak_mode[0] = 1;
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { pak_body_transfer(m, th, 0); }, "Insert cartridge...", 0,
       "chosen.gbc", [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.tpak_paths[0]); }},
      {"Transfer Pak: Browse save",
       [](PickerControls& f) {
         Model m = on(kSystemProfileN64);
         m->players = 1;
         m->pak_count = 1;
         m->settings.tpak_mode[0] = 1;
         copy_str(m->settings.tpak_paths[0], sizeof m->settings.tpak_paths[0], f.put("cart.gb", "cart").c_str());
         return m;
       },
       [](LauncherModel* m, const LauncherTheme& th) { pak_body_transfer(m, th, 0); }, "Browse save...", 0,
       "chosen.srm",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.settings.tpak_rom_paths[0]); }},
      {"memory card manager: Choose backup folder",
       [](PickerControls& f) {
         Model m = on(kSystemProfilePsx);
         card_manager_ui::api = &f.card_table_;
         card_manager_ui::service = f.card_table_.create();
         card_manager_ui::open = true;
         return m;
       },
       // The first one drawn: the primary folder's. The window is drawn over
       // the page and its modals, as the launcher's loop draws it.
       [](LauncherModel* m, const LauncherTheme&) { card_manager_ui::draw(m); }, "Choose backup folder", 2, "backup",
       [](const PickerControls& f, const LauncherModel&) {
         std::string out;
         for (size_t i = 0; i < f.cards_.calls.size(); ++i)
           if (f.cards_.calls[i].op == VANTOR_CARD_OP_SET_BACKUP_PRIMARY) out += f.cards_.paths[i] + "\n";
         return out;
       },
       [](const std::string& p) { return p + "\n"; }, false, "Backup locations (required before Save)", 0, true},
      {"netplay lobby: Select ROM",
       [](PickerControls& f) {
         np_pages_reset_for_tests();
         lobby_reset_for_tests();
         Model m = duravur_model(0);
         m->netplay_enabled = 1;
         m->netplay_callbacks = &f.lobby_.table;
         m->view = 7;
         return m;
       },
       // The last one drawn: the "Game ROM needed" window's, over the page.
       nullptr, "Select ROM\xE2\x80\xA6", 0, "chosen.bin",
       [](const PickerControls&, const LauncherModel& m) { return text_of(m.rom_path); }, {}, false, nullptr, -1,
       false, true},
  };
  for (const Control& c : controls)
    for (const bool desktop : {true, false})
      for (const bool pick : {true, false})
        if (!(desktop && c.builtin_only)) run(c, desktop, pick);
  card_manager_ui::shutdown();
  np_pages_reset_for_tests();
  lobby_reset_for_tests();
}

}  // namespace
