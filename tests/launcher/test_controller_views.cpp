// The controller panel and the controller page in whole launcher frames: the
// Duravur binding table (rows by pad mode, columns by width, cells that arm a
// capture, Auto Map with its wait for a resting controller, Reset to
// Defaults), the source row and dead zone, the N64 and PSX controller
// profiles, the PSX keyboard table's duplicates, the player tabs and source
// list of the panel, and the texts of settings-backed pad codes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <SDL.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "binds_test_util.h"
#include "drawn_text.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/binds/controller_views.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher/binds/n64_gb_files.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_theme.h"
#include "launcher_frames.h"

namespace {

// Top-left corners of the places `text` was drawn in `colour`.
std::vector<ImVec2> places(const DrawnText& d, const std::string& text, ImU32 colour) {
  std::vector<ImVec2> out;
  for (int n = 0; !d.find(text, n).empty(); ++n)
    if (d.colour(text, n) == colour) out.push_back(d.find(text, n)[0].pos);
  return out;
}

// The controller page of a Duravur model whose store is the scratch folder's
// settings.ini; every store is forgotten before and after.
class ControllerPage : public LauncherFrames {
 protected:
  explicit ControllerPage(ImVec2 display = ImVec2(1100, 760)) : LauncherFrames(display) {
    EXPECT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    EXPECT_EQ(chdir(dir_.root().c_str()), 0);
    forget_stores();
    launcher_binds_views_install();
    ctrlview::views_reset_for_tests();
    g_pad_count = 0;
    m_->view = int32_t(LauncherView::controller);
    m_->has_pad_type = 1;
    m_->pad_type_from_profile = 1;
    for (int p = 0; p < 2; ++p) m_->settings.source[p] = 1;
    launcher_binds_load(m_.get(), nullptr, "settings.ini");
  }
  ~ControllerPage() override {
    forget_stores();
    g_launcher_keybinds_path = nullptr;
    g_launcher_config_path = nullptr;
    g_pad_count = 0;
    EXPECT_EQ(chdir(cwd_), 0);
  }
  static void forget_stores() {
    duravur_binds_unload();
    s_psx_binds_init = 0;
    n64_binds::s_init = 0;
    vantorui_keybinds_defaults();
    vui_pad_binds_reset_all_for_tests();
  }
  void use_profile(const SystemProfile& profile, int players = 2) {
    m_->profile = &profile;
    m_->players = players;
    forget_stores();
    launcher_binds_load(m_.get(), nullptr, "keybinds.ini");
  }
  // A settled frame (a page's layout takes a few frames), read back as drawn glyphs.
  DrawnText drawn() {
    for (int i = 0; i < 4; ++i) frame();
    DrawnText d;
    d.read();
    return d;
  }
  MouseFrames mouse() {
    return MouseFrames([&] { frame(); });
  }
  void click_text(const std::string& text, int nth = 0) {
    const ImVec2 at = drawn().at(text, nth);
    ASSERT_GE(at.x, 0) << text;
    mouse().click(at);
  }
  std::string file(const char* name) { return dir_.get(name); }

  ScratchDir dir_;
  FakeBindsHost host_;
  char cwd_[4096] = {};
};

TEST_F(ControllerPage, DuravurRowsFollowThePlayersPadMode) {
  struct Case {
    int32_t mode;
    bool six;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    m_->settings.six_button[0] = c.mode;
    const std::string text = (frame(), frame_text());
    EXPECT_NE(text.find("INPUT BINDINGS - PLAYER 1"), std::string::npos);
    for (const char* label : {"Up", "Down", "Left", "Right", "A", "B", "C", "Start"})
      EXPECT_NE(text.find(label), std::string::npos) << label;
    const DrawnText d = drawn();
    const ImU32 muted = DrawnText::u32(ui_.theme.text_muted);
    for (const char* label : {"X", "Y", "Mode"})
      EXPECT_EQ(places(d, label, muted).size(), c.six ? 1u : 0u) << label << " mode " << c.mode;
  }
}

TEST_F(ControllerPage, KeyboardPlayersGetKeysAndGamepadPlayersPads) {
  const std::string key_text = m_->key_labels[0][7];  // Start's key
  const std::string pad_text = m_->pad_labels[0][7];
  ASSERT_NE(key_text, pad_text);
  std::string text = (frame(), frame_text());
  EXPECT_NE(text.find(key_text), std::string::npos);
  EXPECT_EQ(text.find(pad_text), std::string::npos);
  m_->settings.source[0] = 2;
  text = (frame(), frame_text());
  EXPECT_NE(text.find("INPUT BINDINGS - PLAYER 1"), std::string::npos);
  EXPECT_EQ(text.find(key_text), std::string::npos);
  EXPECT_NE(text.find(pad_text), std::string::npos);
}

TEST_F(ControllerPage, ACellArmsItsRowOnly) {
  // Player 1's A is on Z: its button is the only Z drawn.
  ASSERT_STREQ(m_->key_labels[0][4], "Z");
  const std::string before = file("settings.ini");
  click_text("Z");
  EXPECT_TRUE(m_->capture_active);
  EXPECT_EQ(m_->capture_button, 4);
  EXPECT_FALSE(m_->capture_pad);
  EXPECT_EQ(file("settings.ini"), before);  // a cell never writes
  EXPECT_TRUE(shows("[ press a key... ]"));
  EXPECT_TRUE(shows("Listening... (Esc cancels, Backspace unbinds)"));
}

TEST_F(ControllerPage, TheSourceRowHasNoProfileButtons) {
  const std::string text = (frame(), frame_text());
  EXPECT_NE(text.find("CONTROLLER - PLAYER 1"), std::string::npos);
  EXPECT_NE(text.find("Deadzone"), std::string::npos);
  for (const char* absent : {"Save Profile", "Rename", "Delete Profile", "Delete Gamepad"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
}

TEST_F(ControllerPage, DeadzoneSliderRangeFollowsTheValue) {
  struct Case {
    int32_t stored;
    int lo, hi;
  } cases[] = {{70, 95, 100}, {40, 45, 50}};
  for (const Case& c : cases) {
    m_->settings.deadzone[0] = c.stored;
    char shown[8];
    std::snprintf(shown, sizeof shown, "%d%%", c.stored);
    const ImVec2 at = drawn().at(shown);
    ASSERT_GE(at.x, 0) << shown;
    // The value is centred in the 240-wide slider: its right end sets the top.
    mouse().click(ImVec2(at.x + 116, at.y));
    EXPECT_GE(m_->settings.deadzone[0], c.lo) << c.stored;
    EXPECT_LE(m_->settings.deadzone[0], c.hi) << c.stored;
  }
}

TEST_F(ControllerPage, ResetToDefaultsRewritesThePlayersSection) {
  launcher_binds_set_button(m_.get(), 1, 4, SDL_SCANCODE_Q);
  ASSERT_NE(file("settings.ini").find(std::to_string(int(SDL_SCANCODE_Q))), std::string::npos);
  EXPECT_EQ(duravur_key(0, 4), SDL_SCANCODE_Q);
  click_text("Reset to Defaults");
  EXPECT_EQ(duravur_key(0, 4), kTestKeysP1[4]);
  duravur_binds_unload();
  duravur_binds_load();
  EXPECT_EQ(duravur_key(0, 4), kTestKeysP1[4]);  // and so does the file
}

class ControllerPageNarrow : public ControllerPage {
 protected:
  ControllerPageNarrow() : ControllerPage(ImVec2(460, 760)) {}
};
class ControllerPageWide : public ControllerPage {
 protected:
  ControllerPageWide() : ControllerPage(ImVec2(1900, 760)) {}
};

// Labels of one row share a y; the row count is what the column count leaves.
int columns_of(const DrawnText& d, ImU32 muted) {
  const auto up = places(d, "Up", muted);
  int n = 0;
  for (const char* label : {"Up", "Down", "Left", "Right", "A", "B", "C", "Start"}) {
    const auto at = places(d, label, muted);
    if (!at.empty() && !up.empty() && at[0].y == up[0].y) ++n;
  }
  return n;
}

TEST_F(ControllerPageNarrow, OneColumn) {
  EXPECT_EQ(columns_of(drawn(), DrawnText::u32(ui_.theme.text_muted)), 1);
}

TEST_F(ControllerPageWide, AtMostFourColumns) {
  EXPECT_EQ(columns_of(drawn(), DrawnText::u32(ui_.theme.text_muted)), 4);
}

// A virtual game controller opened the way the launcher's loop opens them.
class ControllerPagePad : public ControllerPage {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Instance id 0 stands for "no pad" in the model: a first device takes it.
    spare_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 0, 0);
    index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                       SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index_, 0) << SDL_GetError();
    ASSERT_TRUE(launcher_pads_open(index_));
    joy_ = SDL_JoystickFromInstanceID(s_open[0].instance_id);
    ASSERT_NE(s_open[0].instance_id, 0);
    m_->settings.source[0] = 2;
    m_->pad_instance[0] = s_open[0].instance_id;
  }
  void TearDown() override {
    launcher_pads_close_all();
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    if (spare_ >= 0) SDL_JoystickDetachVirtual(spare_);
    SDL_Quit();
  }
  void stick(int16_t v) {
    SDL_JoystickSetVirtualAxis(joy_, SDL_CONTROLLER_AXIS_LEFTX, v);
    SDL_GameControllerUpdate();
  }
  int spare_ = -1, index_ = -1;
  SDL_Joystick* joy_ = nullptr;
};

TEST_F(ControllerPagePad, AutoMapWaitsForRestThenArmsEachButton) {
  stick(20000);
  click_text("Auto Map All");
  frame();
  EXPECT_FALSE(m_->capture_active);
  EXPECT_TRUE(shows("Auto Map - release the controller to continue"));
  EXPECT_EQ(DrawnText(drawn()).colour("AutoMap-release"), DrawnText::u32(ui_.theme.warning));
  stick(0);
  frame();
  EXPECT_TRUE(m_->capture_active);
  EXPECT_TRUE(m_->capture_pad);
  EXPECT_EQ(m_->capture_button, 0);
  EXPECT_TRUE(shows("Auto Map 1/8 - press Up on the controller"));
  // The capture ends (as a bound button would): the next row is armed.
  m_->capture_active = 0;
  frame();
  EXPECT_EQ(m_->capture_button, 1);
  EXPECT_TRUE(shows("Auto Map 2/8 - press Down on the controller"));
  // Escape ends the sequence; nothing more is armed.
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
  m_->capture_active = 0;
  io.KeysDown[SDL_SCANCODE_ESCAPE] = true;
  frame();
  io.KeysDown[SDL_SCANCODE_ESCAPE] = false;
  frame();
  frame();
  EXPECT_FALSE(m_->capture_active);
  EXPECT_TRUE(shows("Auto Map All"));
  EXPECT_FALSE(shows("Auto Map 3/8"));
}

// N64: a saved profile's name, the notice only for a written file, and the
// release of every player of a forgotten controller.
class N64Page : public ControllerPage {
 protected:
  N64Page() {
    use_profile(kSystemProfileN64);
    for (int p = 0; p < 2; ++p) {
      m_->settings.source[p] = 2;
      copy_str(m_->settings.pad_guid[p], 40, "0123456789abcdef");
      m_->pad_name[p][0] = 0;
    }
  }
};

TEST_F(N64Page, SaveProfileNamesAnUnnamedPadByItsGuid) {
  click_text("Save Profile");
  EXPECT_NE(file("input.ini").find("Controller \u202689abcdef"), std::string::npos) << file("input.ini");
  EXPECT_STREQ(m_->pad_name[0], "Controller \u202689abcdef");
  EXPECT_TRUE(shows("Input Profile Saved!"));
}

TEST_F(N64Page, AFailedSaveShowsNoNotice) {
  std::filesystem::remove("input.ini");
  ASSERT_EQ(mkdir("input.ini", 0755), 0);  // the file cannot be written
  click_text("Save Profile");
  EXPECT_FALSE(shows("Input Profile Saved!"));
}

TEST_F(N64Page, DeleteGamepadReleasesEveryPlayerOfThePad) {
  click_text("Delete Gamepad");
  for (int p = 0; p < 2; ++p) {
    EXPECT_EQ(m_->settings.source[p], 1) << p;
    EXPECT_STREQ(m_->settings.pad_guid[p], "") << p;
    EXPECT_STREQ(m_->pad_name[p], "") << p;
    EXPECT_EQ(m_->settings.pad_id[p], 0) << p;
  }
}

TEST_F(N64Page, RenameNeedsANameAndStoresIt) {
  click_text("Rename Gamepad");
  frame();
  ASSERT_TRUE(popup_open("Rename Gamepad"));
  // A click into the field under the prompt.
  const ImVec2 prompt = drawn().at("Display name for this gamepad:");
  ASSERT_GE(prompt.x, 0);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(prompt.x + 20, prompt.y + ImGui::GetFrameHeightWithSpacing() + 2);
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  // The pad has no name: the field is empty, and neither Enter nor OK acts.
  headless_press_enter([&] { frame(); });
  EXPECT_TRUE(popup_open("Rename Gamepad"));
  click_text("OK");
  EXPECT_TRUE(popup_open("Rename Gamepad"));
  EXPECT_STREQ(m_->pad_name[0], "");
  io.MousePos = ImVec2(prompt.x + 20, prompt.y + ImGui::GetFrameHeightWithSpacing() + 2);
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  io.AddInputCharactersUTF8("Desk Pad");
  frame();
  headless_press_enter([&] { frame(); });
  frame();
  EXPECT_FALSE(popup_open("Rename Gamepad"));
  EXPECT_STREQ(m_->pad_name[0], "Desk Pad");
  EXPECT_NE(file("input.ini").find("Desk Pad"), std::string::npos) << file("input.ini");
}

TEST_F(ControllerPage, PsxDuplicateKeysAreAmberAndNamed) {
  use_profile(kSystemProfilePsx);
  m_->capture_player = 0;
  launcher_binds_set_button_slot(m_.get(), 1, 0, 0, SDL_SCANCODE_K);  // Up, primary
  launcher_binds_set_button_slot(m_.get(), 1, 1, 1, SDL_SCANCODE_K);  // Down, alternate
  const DrawnText d = drawn();
  const ImU32 warning = DrawnText::u32(ui_.theme.warning);
  // Up's primary and Down's alternate, both amber.
  const auto amber = places(d, "K", warning);
  ASSERT_EQ(amber.size(), 2u);
  const ImVec2 up_key(amber[0].x + 2, amber[0].y + 4);
  mouse().hover(up_key);
  DrawnText tip;
  tip.read();
  EXPECT_TRUE(tip.has("Alsoboundto:Down")) << "tooltip of Up";
  // A right click clears the slot through the store.
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = up_key;
  frame();
  io.MouseDown[1] = true;
  frame();
  io.MouseDown[1] = false;
  frame();
  EXPECT_STREQ(m_->key_labels[0][0], "(unbound)");
}

// The PSX gamepad table of a controller player.
class PsxPadPage : public ControllerPage {
 protected:
  PsxPadPage() {
    use_profile(kSystemProfilePsx);
    m_->capture_player = 0;
    m_->settings.source[0] = 2;
    copy_str(m_->settings.pad_guid[0], 40, "03000000de2800000112000001000000");
    m_->pad_name[0][0] = 0;
  }
};

TEST_F(PsxPadPage, CellsArmTheControllerAndStatusNamesTheButton) {
  const std::string text = (frame(), frame_text());
  EXPECT_NE(text.find("GAMEPAD BINDINGS - PLAYER 1"), std::string::npos);
  for (const char* label : {"Cross", "L-Stick Up", "R3"}) EXPECT_NE(text.find(label), std::string::npos) << label;
  const DrawnText d = drawn();
  const auto cross = places(d, "Cross", DrawnText::u32(ui_.theme.text_muted));
  ASSERT_EQ(cross.size(), 1u);
  // The button sits to the right of its label.
  mouse().click(ImVec2(cross[0].x + 190, cross[0].y + 4));
  EXPECT_TRUE(m_->capture_active);
  EXPECT_TRUE(m_->capture_pad);
  EXPECT_EQ(m_->capture_button, kPsxGamepadBindOrder[8]);
  EXPECT_TRUE(shows("Map an input to Cross (Esc cancels, Backspace unbinds)"));
}

TEST_F(PsxPadPage, SaveProfileNoticeOnlyForAWrittenFile) {
  struct Case {
    bool writable;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    ctrlview::views_reset_for_tests();
    std::filesystem::remove_all("input.ini");
    if (!c.writable) {
      ASSERT_EQ(mkdir("input.ini", 0755), 0);
    }
    click_text("Save Profile");
    EXPECT_EQ(shows("Input Profile Saved!"), c.writable);
    EXPECT_STRNE(m_->pad_name[0], "");
    if (c.writable) {
      EXPECT_NE(file("input.ini").find(m_->pad_name[0]), std::string::npos);
    }
  }
}

// The panel drawn alone, as the dashboard draws it.
class ControllerPanel : public ControllerPage {
 protected:
  DrawnText panel(float width = 700) {
    for (int i = 0; i < 2; ++i) ui_.frame([&] { panel_body(width); });
    DrawnText d;
    d.read();
    return d;
  }
  void panel_body(float width) {
    ImGui::BeginChild("dash", ImVec2(width, 600));
    panel_controller_draw(m_.get(), &ui_.theme);
    ImGui::EndChild();
  }
  MouseFrames panel_mouse() {
    return MouseFrames([&] { ui_.frame([&] { panel_body(700); }); });
  }
};

TEST_F(ControllerPanel, TabsByPlayersAndMultitap) {
  struct Case {
    const SystemProfile* profile;
    int players;
    int multitap;
    int tabs;  // 0: no tab row
  } cases[] = {{&kSystemProfileDuravur, 1, 0, 0},
               {&kSystemProfileDuravur, 2, 0, 2},
               {&kSystemProfilePsx, 4, 0, 2},
               {&kSystemProfilePsx, 4, 1, 4}};
  for (const Case& c : cases) {
    m_->profile = c.profile;
    m_->players = c.players;
    m_->settings.multitap = c.multitap;
    const DrawnText d = panel();
    // The card's heading says "PLAYER 1" too.
    EXPECT_EQ(d.count("PLAYER1"), c.tabs ? 2 : 1) << c.players << " " << c.multitap;
    for (int t = 2; t <= 4; ++t)
      EXPECT_EQ(d.has("PLAYER" + std::to_string(t)), t <= c.tabs) << c.players << " " << c.multitap << " " << t;
  }
}

TEST_F(ControllerPanel, DuravurModesAndConfigure) {
  const DrawnText d = panel();
  ASSERT_TRUE(d.has("3-Button"));
  ASSERT_TRUE(d.has("6-Button"));
  panel_mouse().click(d.at("6-Button"));
  EXPECT_EQ(m_->settings.six_button[0], 1);
  EXPECT_EQ(m_->settings.six_button[1], 0);
  // Player 2's tab, then Configure: the page opens for player 2.
  m_->view = int32_t(LauncherView::dashboard);
  panel_mouse().click(panel().at("PLAYER2"));
  panel_mouse().click(panel().at("Configure"));
  EXPECT_EQ(m_->view, int32_t(LauncherView::controller));
  EXPECT_EQ(m_->capture_player, 1);
}

TEST_F(ControllerPanel, KeyboardWithoutModesIsDigitalOnly) {
  m_->profile = &kSystemProfileNes;
  m_->players = 1;
  m_->settings.source[0] = 0;
  m_->settings.six_button[0] = 1;
  panel_mouse().click(panel().at("None"));
  panel_mouse().click(panel().at("Keyboard"));
  EXPECT_EQ(m_->settings.source[0], 1);
  EXPECT_EQ(m_->settings.six_button[0], 2);
  const DrawnText d = panel();
  EXPECT_EQ(d.colour("Analog"), DrawnText::u32(ui_.theme.text_muted));
  panel_mouse().click(d.at("Analog"));
  EXPECT_EQ(m_->settings.six_button[0], 2);
}

TEST_F(ControllerPanel, RememberedAndHeldControllers) {
  use_profile(kSystemProfilePsx);
  m_->players = 2;
  vui_pad_binds_remember(&kPsxPadSpec, psx_input_ini_path(), "guid-unplugged", "Old Pad");
  g_pad_count = 1;
  g_pads[0] = LauncherPad{};
  g_pads[0].instance_id = 7;
  copy_str(g_pads[0].name, 64, "Live Pad");
  copy_str(g_pads[0].guid, 40, "guid-live");
  m_->settings.source[1] = 2;  // player 2 holds the live pad
  copy_str(m_->settings.pad_guid[1], 40, "guid-live");
  m_->settings.source[0] = 0;
  panel_mouse().click(panel().at("None"));
  const DrawnText list = panel();
  EXPECT_TRUE(list.has("OldPad(disconnected)"));
  panel_mouse().click(list.at("LivePad"));
  EXPECT_EQ(m_->settings.source[0], 0);  // held by player 2: not taken
  panel_mouse().click(ImVec2(1000, 700));  // the list stays open: close it
  panel_mouse().click(panel().at("None"));
  panel_mouse().click(panel().at("OldPad(disconnected)"));
  EXPECT_EQ(m_->settings.source[0], 2);
  EXPECT_STREQ(m_->settings.pad_guid[0], "guid-unplugged");
}

TEST_F(ControllerPanel, StatusAndNetplayHeading) {
  m_->players = 1;
  struct Case {
    int32_t source;
    const char* text;
    const LauncherColor* colour;
  } cases[] = {{0, "notassigned", &ui_.theme.text_muted}, {1, "connected", &ui_.theme.success}};
  for (const Case& c : cases) {
    m_->settings.source[0] = c.source;
    EXPECT_EQ(panel().colour(c.text), DrawnText::u32(*c.colour)) << c.text;
  }
  // Player 1's heading names the local slot of a ready match.
  static int user = 0;
  VantorLauncherCNetplayCallbacks table{};
  table.user_data = &user;
  table.get_launch_descriptor = [](void*, NetplayLaunchDescriptor* d) {
    d->ready = 1;
    d->local_slot = 2;
    return 1;
  };
  m_->netplay_callbacks = &table;
  m_->netplay_enabled = 1;
  EXPECT_TRUE(panel().has("PLAYER3/NETPLAY"));
  m_->netplay_enabled = 0;
  m_->netplay_callbacks = nullptr;
}

TEST(SettingsPadLabel, CodesToTexts) {
  struct Case {
    int code;
    const char* text;
  } cases[] = {{0, "(unbound)"},   {-3, "(unbound)"}, {1000, "(unbound)"}, {1, "a"},        {5, "select"},
               {8, "l3"},          {10, "l1"},        {11, "r1"},          {12, "dpup"},    {99, "button"},
               {103, "lefty+"},    {102, "lefty-"},   {999, "axis+"},      {1003, "a + b"}, {1000 + 48, "select + guide"}};
  for (const Case& c : cases) {
    char out[48];
    settings_pad_label(c.code, out, sizeof out);
    EXPECT_STREQ(out, c.text) << c.code;
  }
  char tiny[4];
  settings_pad_label(1003, tiny, sizeof tiny);
  EXPECT_STREQ(tiny, "a +");
}

}  // namespace
