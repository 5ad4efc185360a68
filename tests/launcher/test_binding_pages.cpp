// The controller page's binding paths in whole launcher frames: a binding
// that cannot be saved (the page says so and shows what the file holds), the
// PSX keyboard table's "Map All Bindings", the SNES profile's Save / Rename /
// Delete Profile, and the generic table in settings mode (bindings kept in the
// settings record instead of a store).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "binds_test_util.h"
#include "drawn_text.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/binds/binds_text.h"
#include "launcher/binds/capture.h"
#include "launcher/binds/controller_views.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher/binds/n64_gb_files.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/binds/snes_pads.h"
#include "launcher/shell/model_actions.h"
#include "launcher_frames.h"

namespace {

// The controller page of a Duravur model in a scratch working folder (the
// stores' files are relative names there); every store is forgotten around it.
class BindingPage : public LauncherFrames {
 protected:
  BindingPage() {
    EXPECT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    EXPECT_EQ(chdir(dir_.root().c_str()), 0);
    forget_stores();
    ctrlview::views_reset_for_tests();
    g_pad_count = 0;
    m_->view = int32_t(LauncherView::controller);
    m_->capture_player = 0;
    for (int p = 0; p < 2; ++p) m_->settings.source[p] = 1;
    launcher_binds_load(m_.get(), nullptr, "settings.ini");
  }
  ~BindingPage() override {
    forget_stores();
    g_launcher_keybinds_path = nullptr;
    g_launcher_config_path = nullptr;
    EXPECT_EQ(chdir(cwd_), 0);
  }
  static void forget_stores() {
    duravur_binds_unload();
    binds_save_done();
    s_psx_binds_init = 0;
    n64_binds::s_init = 0;
    vantorui_keybinds_defaults();
    vui_pad_binds_reset_all_for_tests();
  }
  void use_profile(const SystemProfile& profile, const char* keybinds) {
    m_->profile = &profile;
    forget_stores();
    launcher_binds_load(m_.get(), nullptr, keybinds);
  }
  DrawnText drawn() {
    for (int i = 0; i < 4; ++i) frame();
    DrawnText d;
    d.read();
    return d;
  }
  void click_text(const std::string& text) {
    const ImVec2 at = drawn().at(text);
    ASSERT_GE(at.x, 0) << text;
    MouseFrames([&] { frame(); }).click(at);
  }
  // A key press as the launcher's loop offers it to the capture first.
  void press(SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    EXPECT_EQ(try_capture(m_.get(), &e), 1) << SDL_GetScancodeName(sc);
    frame();
  }
  void type_and_enter(const char* text) {
    ImGui::GetIO().AddInputCharactersUTF8(text);
    frame();
    headless_press_enter([&] { frame(); });
    frame();
  }
  std::string file(const char* name) { return dir_.get(name); }

  ScratchDir dir_;
  FakeBindsHost host_;
  char cwd_[4096] = {};
};

// settings.ini cannot be written: the page names the file and the reason,
// and A's cell shows the key the file still holds; a later save clears it.
TEST_F(BindingPage, ABindingThatCannotBeSavedSaysSoAndShowsTheStoredKey) {
  struct Case {
    const char* name;
    std::function<bool()> block;
    const char* reason;
  } cases[] = {
      {"settings.ini is a folder", [] { return mkdir("settings.ini", 0755) == 0; }, "not a regular file (a directory)"},
      {"settings.ini links into a missing folder",
       [] { return symlink("missing/settings.ini", "settings.ini") == 0; }, "symbolic link to a missing file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("settings.ini");
    ASSERT_TRUE(c.block());
    ASSERT_STREQ(m_->key_labels[0][4], "Z");
    click_text("Z");
    ASSERT_TRUE(m_->capture_active);
    press(SDL_SCANCODE_Q);
    EXPECT_FALSE(m_->capture_active);
    EXPECT_STREQ(m_->key_labels[0][4], "Z") << "the cell shows what the file holds";
    EXPECT_EQ(duravur_key(0, 4), kTestKeysP1[4]);
    const std::string text = (frame(), frame_text());
    EXPECT_NE(text.find("Binding not saved to settings.ini: "), std::string::npos) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
    EXPECT_EQ(DrawnText(drawn()).colour("Bindingnotsaved"), DrawnText::u32(ui_.theme.warning));

    // The obstacle gone, the same binding is saved and the message goes.
    std::filesystem::remove_all("settings.ini");
    click_text("Z");
    press(SDL_SCANCODE_Q);
    EXPECT_STREQ(m_->key_labels[0][4], "Q");
    EXPECT_NE(file("settings.ini").find("key.A = 20\n"), std::string::npos);
    EXPECT_FALSE(shows("Binding not saved"));
    launcher_binds_reset_player(m_.get(), 1);
  }
}

// The PSX keyboard table: "Map All Bindings" arms the rows in the table's
// order, each key pressed binds the armed row's primary key and saves the
// keyboard file, and after the last row nothing stays armed.
TEST_F(BindingPage, MapAllBindingsBindsEveryRowInOrder) {
  use_profile(kSystemProfilePsx, "keybinds.ini");
  click_text("Map All Bindings");
  ASSERT_TRUE(m_->capture_active);
  EXPECT_TRUE(m_->map_all_active);
  EXPECT_EQ(m_->capture_button, kPsxGamepadBindOrder[0]);
  EXPECT_TRUE(shows("\u2014 Map All"));
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(m_->capture_active) << "step " << i;
    EXPECT_EQ(m_->capture_button, kPsxGamepadBindOrder[i]) << "step " << i;
    press(SDL_Scancode(SDL_SCANCODE_A + i));  // A .. X
  }
  EXPECT_FALSE(m_->capture_active);
  EXPECT_FALSE(m_->map_all_active);
  EXPECT_FALSE(shows("\u2014 Map All"));
  const std::string written = file("keybinds.ini");
  for (int i = 0; i < 24; ++i) {
    const int row = kPsxGamepadBindOrder[i];
    const char* name = SDL_GetScancodeName(SDL_Scancode(SDL_SCANCODE_A + i));
    EXPECT_EQ(s_psx_binds[0][row], SDL_SCANCODE_A + i) << "row " << row;
    EXPECT_STREQ(m_->key_labels[0][row], name) << "row " << row;
  }
  // The file holds them: a fresh read gives the same keys.
  s_psx_binds_init = 0;
  vui_psx_binds_init("keybinds.ini");
  for (int i = 0; i < 24; ++i) EXPECT_EQ(s_psx_binds[0][kPsxGamepadBindOrder[i]], SDL_SCANCODE_A + i) << written;
}

// The SNES profile's stored controller profile in config.ini: Save Profile
// stores the pad order, dead zone and name; Rename stores a custom name;
// Delete Profile empties them again.
TEST_F(BindingPage, SnesProfileSaveRenameAndDelete) {
  const std::string guid = "030000005e0400008e02000010010000";
  const std::string section = "[Controller." + guid + "]";
  use_profile(kSystemProfileSnes, "keybinds.ini");
  m_->settings.source[0] = 2;
  copy_str(m_->settings.pad_guid[0], 40, guid.c_str());
  copy_str(m_->pad_name[0], 64, "Desk Pad");
  m_->settings.deadzone[0] = 25;

  click_text("Save Profile");
  std::string cfg = file("config.ini");
  EXPECT_NE(cfg.find(section + "\nControls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, Rb\n"
                               "Deadzone = 25\nName = Desk Pad\n"),
            std::string::npos)
      << cfg;
  char value[64];
  ASSERT_EQ(snes_profile_get(guid.c_str(), "Deadzone", value, sizeof value), 1);
  EXPECT_STREQ(value, "25");

  click_text("Rename");
  frame();
  ASSERT_TRUE(popup_open("Rename Controller"));
  // The field starts with the pad's name: a click past its end, the name
  // erased, the new one typed.
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 prompt = drawn().at("Display name for this controller:");
  ASSERT_GE(prompt.x, 0);
  MouseFrames([&] { frame(); }).click(ImVec2(prompt.x + 300, prompt.y + ImGui::GetFrameHeightWithSpacing() + 2));
  for (int i = 0; i < 8; ++i) {
    io.KeyMap[ImGuiKey_Backspace] = SDL_SCANCODE_BACKSPACE;
    io.KeysDown[SDL_SCANCODE_BACKSPACE] = true;
    frame();
    io.KeysDown[SDL_SCANCODE_BACKSPACE] = false;
    frame();
  }
  type_and_enter("Couch Pad");
  EXPECT_FALSE(popup_open("Rename Controller"));
  EXPECT_STREQ(m_->pad_name[0], "Couch Pad");
  ASSERT_EQ(snes_profile_get(guid.c_str(), "Name", value, sizeof value), 1);
  EXPECT_STREQ(value, "Couch Pad");
  ASSERT_EQ(snes_profile_get(guid.c_str(), "NameCustom", value, sizeof value), 1);
  EXPECT_STREQ(value, "1");

  click_text("Delete Profile");
  for (const char* key : {"Controls", "Name", "Deadzone"})
    EXPECT_EQ(snes_profile_get(guid.c_str(), key, value, sizeof value), 0) << key;
  ASSERT_EQ(snes_profile_get(guid.c_str(), "NameCustom", value, sizeof value), 1);
  EXPECT_STREQ(value, "0");
  EXPECT_STREQ(m_->pad_name[0], "Couch Pad") << "the pad in use keeps its name";
}

// A host that keeps bindings in its settings record: the table shows and
// captures into that record, Reset to Defaults copies the host's defaults,
// and no binding file is written.
TEST_F(BindingPage, SettingsModeBindsIntoTheSettingsRecord) {
  m_->assist_bindings = 1;
  m_->settings.key_bindings[0][4] = SDL_SCANCODE_F12;
  m_->default_settings = m_->settings;
  m_->default_settings.key_bindings[0][4] = SDL_SCANCODE_F10;
  m_->has_default_settings = 1;
  EXPECT_TRUE(shows("INPUT BINDINGS - PLAYER 1"));
  click_text("F12");
  ASSERT_TRUE(m_->capture_active);
  EXPECT_EQ(m_->capture_button, 4);
  press(SDL_SCANCODE_F11);
  EXPECT_FALSE(m_->capture_active);
  EXPECT_EQ(m_->settings.key_bindings[0][4], SDL_SCANCODE_F11);
  EXPECT_TRUE(drawn().has("F11"));
  EXPECT_EQ(duravur_key(0, 4), kTestKeysP1[4]) << "the store is not touched";

  click_text("Reset to Defaults");
  EXPECT_EQ(m_->settings.key_bindings[0][4], SDL_SCANCODE_F10);
  EXPECT_TRUE(drawn().has("F10"));
  EXPECT_FALSE(std::filesystem::exists("settings.ini"));
}

}  // namespace
