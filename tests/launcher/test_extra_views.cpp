// The controller views of the other consoles' extras, on models built from
// the every-capability test configuration: the pak combo and the Transfer Pak
// card with its file requests, the "tpak" panel's columns, the extra binding
// rows with the fast-forward controls and the PSX controller-column rule, the
// motion meter, the 3D camera keys and the light-gun switches.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "binds_test_util.h"
#include "drawn_text.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/extra_views.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher/binds/n64_gb_files.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/model_init.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/input_views.h"
#include "launcher_frames.h"
#include "tests/launcher_program/launcher_test_configs.h"

namespace {

// The host's inspection: the cartridge's name length as the title's first
// byte, whether a save came, and the colour from the test.
int s_inspections = 0;
TpakInfo s_inspect_answer{};
int fake_inspect(const char*, const char*, void* record, int) {
  ++s_inspections;
  *static_cast<TpakInfo*>(record) = s_inspect_answer;
  return 1;
}

// A mod table with one enabled feature; the camera flag comes through the seam.
int one_feature(void*) { return 1; }
int enabled_feature(void*, int, VantorLauncherCModFeature* out) {
  out->enabled = 1;
  return 1;
}
VantorLauncherCModProvider s_camera_mods = [] {
  VantorLauncherCModProvider p{};
  p.feature_count = one_feature;
  p.feature_get = enabled_feature;
  return p;
}();

const char* s_platform = nullptr;
void (*s_more)(LauncherConfig*) = nullptr;

class ExtraViews : public LauncherFrames {
 protected:
  // Tall enough that the whole controller page is drawn.
  ExtraViews() : LauncherFrames(ImVec2(1100, 2600)) {
    EXPECT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    EXPECT_EQ(chdir(dir_.root().c_str()), 0);
    setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
    forget_stores();
    ctrlview::views_reset_for_tests();
    g_pad_count = 0;
    g_picker = BuiltinPickerState{};
    g_mod_feature_camera_controls = [](const void*) { return 0; };
    s_inspections = 0;
    s_inspect_answer = TpakInfo{};
  }
  ~ExtraViews() override {
    forget_stores();
    g_launcher_keybinds_path = nullptr;
    g_launcher_config_path = nullptr;
    g_pad_count = 0;
    g_picker = BuiltinPickerState{};
    unsetenv("VANTOR_UI_BUILTIN_FILE_PICKER");
    EXPECT_EQ(chdir(cwd_), 0);
  }
  static void forget_stores() {
    duravur_binds_unload();
    s_psx_binds_init = 0;
    s_nes_binds_init = 0;
    n64_binds::s_init = 0;
    vantorui_keybinds_defaults();
    vui_pad_binds_reset_all_for_tests();
  }

  // The every-capability configuration on `platform` (null: the PSX-like
  // default), four pak ports with the fake inspection, changed by `more`;
  // the controller page of player 1.
  void use(const char* platform, void (*more)(LauncherConfig*) = nullptr) {
    s_platform = platform;
    s_more = more;
    LauncherConfig c{};
    configure_all(&c);
    c.platform_label = platform;
    c.pak_count = 4;
    c.tpak_inspect = fake_inspect;
    if (more) more(&c);
    LauncherSettings s{};
    m_ = std::make_unique<LauncherModel>();
    launcher_model_init(m_.get(), &s, &c, "");
    m_->view = int32_t(LauncherView::controller);
    m_->capture_player = 0;
    launcher_binds_load(m_.get(), nullptr, "keybinds.ini");
  }
  // The browser answers as its OK does: the completion runs and its modal
  // closes.
  static void finish_pick(const char* path) {
    builtin_picker_finish(path);
    ImGui::ClosePopupToLevel(0, false);
  }
  // A settled frame: each fitted section takes its height once the one above
  // it has its own, so a page of six sections needs a few more frames.
  DrawnText drawn() {
    for (int i = 0; i < 10; ++i) frame();
    DrawnText d;
    d.read();
    return d;
  }
  MouseFrames mouse() {
    return MouseFrames([&] { frame(); });
  }
  // The last place `text` was drawn: an open popup's entry comes after the
  // page's own texts.
  void click_last(const std::string& text) {
    const DrawnText d = drawn();
    ASSERT_GT(d.count(text), 0) << text;
    mouse().click(d.at(text, d.count(text) - 1));
    frame();
  }
  void click_text(const std::string& text, int nth = 0) {
    const ImVec2 at = drawn().at(text, nth);
    ASSERT_GE(at.x, 0) << text;
    mouse().click(at);
    frame();
  }
  // A text the settled frame drew in `colour`.
  bool drawn_in(const std::string& text, const LauncherColor& colour) {
    const DrawnText d = drawn();
    for (int n = 0; d.has(text) && !d.find(text, n).empty(); ++n)
      if (d.colour(text, n) == DrawnText::u32(colour)) return true;
    return false;
  }

  ScratchDir dir_;
  FakeBindsHost host_;
  char cwd_[4096] = {};
};

TEST_F(ExtraViews, PakComboWritesExplicitModesAndTheCardFollows) {
  use("NINTENDO 64");
  ASSERT_EQ(launcher_model_pak_ports(m_.get()), 2);
  // Mode 0 without a cartridge: no pak, no card.
  EXPECT_TRUE(drawn().has("CONTROLLER PAK"));
  EXPECT_FALSE(drawn().has("Insert cartridge..."));
  click_text("None");
  click_last("Transfer Pak");
  EXPECT_EQ(m_->settings.tpak_mode[0], 1);
  const DrawnText card = drawn();
  for (const char* text : {"Empty", "No cartridge", "Insert cartridge..."}) EXPECT_TRUE(card.has(text)) << text;
  EXPECT_EQ(card.colour("Empty"), DrawnText::u32(ui_.theme.text_muted));

  // Mode 0 with a cartridge counts as a pak; "None" writes -1.
  m_->settings.tpak_mode[0] = 0;
  copy_str(m_->settings.tpak_paths[0], 512, "/games/red.gb");
  EXPECT_TRUE(drawn().has("Change cartridge..."));
  EXPECT_TRUE(drawn().has("red.gb")) << "no inspection: the file's name";
  EXPECT_TRUE(drawn().has("No save data"));
  click_text("Transfer Pak");
  click_last("None");
  EXPECT_EQ(m_->settings.tpak_mode[0], -1);
  // Choosing the current kind writes nothing.
  click_text("None");
  click_last("None");
  EXPECT_EQ(m_->settings.tpak_mode[0], -1);
}

TEST_F(ExtraViews, TransferPakCardFilesAndInspection) {
  use("NINTENDO 64");
  m_->settings.tpak_mode[0] = 1;
  // Insert: the request, then the chosen cartridge stored, switched on and inspected.
  click_text("Insert cartridge...");
  ASSERT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "Select Game Boy cartridge");
  EXPECT_EQ(g_picker.filters, (std::vector<std::string>{"*.gb", "*.gbc"}));
  EXPECT_EQ(g_picker.filter_label, "Game Boy cartridge (.gb .gbc)");
  std::strcpy(s_inspect_answer.title, "POCKET QUEST");
  std::strcpy(s_inspect_answer.save_label, "SAVE");
  std::strcpy(s_inspect_answer.save_id, "1234");
  s_inspect_answer.cart_color = 2;
  m_->settings.tpak_mode[0] = 0;
  finish_pick("/games/quest.gbc");
  EXPECT_STREQ(m_->settings.tpak_paths[0], "/games/quest.gbc");
  EXPECT_EQ(m_->settings.tpak_mode[0], 1);
  EXPECT_EQ(s_inspections, 1);
  const DrawnText d = drawn();
  EXPECT_TRUE(d.has("POCKET QUEST"));
  EXPECT_EQ(d.colour("POCKET QUEST"), DrawnText::u32(ui_.theme.text));
  EXPECT_TRUE(d.has("SAVE  \u00b7  ID 1234"));
  EXPECT_TRUE(d.has("Default (runtime chooses)"));
  // A cancelled request and a port beyond the pak ports change nothing.
  pak_cart_chosen(m_.get(), 0, nullptr);
  pak_cart_chosen(m_.get(), 2, "/games/other.gb");
  EXPECT_STREQ(m_->settings.tpak_paths[0], "/games/quest.gbc");
  EXPECT_STREQ(m_->settings.tpak_paths[2], "");

  // The battery save: browse, then back to the default.
  click_text("Browse save...");
  ASSERT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "Select battery save");
  EXPECT_EQ(g_picker.filters, (std::vector<std::string>{"*.srm"}));
  finish_pick("/saves/quest.srm");
  EXPECT_STREQ(m_->settings.tpak_rom_paths[0], "/saves/quest.srm");
  EXPECT_TRUE(drawn().has("quest.srm"));
  click_text("Use default");
  EXPECT_STREQ(m_->settings.tpak_rom_paths[0], "");

  // Remove keeps an empty Transfer Pak in the port.
  copy_str(m_->settings.tpak_rom_paths[0], 512, "/saves/quest.srm");
  click_text("Remove");
  EXPECT_STREQ(m_->settings.tpak_paths[0], "");
  EXPECT_STREQ(m_->settings.tpak_rom_paths[0], "");
  EXPECT_EQ(m_->settings.tpak_mode[0], 1);
  EXPECT_TRUE(drawn().has("Insert cartridge..."));
}

// The colour icon: the inspected colour 1..4, else the empty cartridge.
TEST_F(ExtraViews, CartridgeIconFollowsTheInspectedColour) {
  use("NINTENDO 64");
  for (int i = 0; i < 5; ++i) g_tex_cart[i] = LauncherTexture{uint32_t(100 + i), 28, 28};
  m_->settings.tpak_mode[0] = 1;
  copy_str(m_->settings.tpak_paths[0], 512, "/games/quest.gb");
  struct Case {
    int32_t colour;
    bool valid;
    uint32_t texture;
  } cases[] = {{3, true, 103}, {0, true, 100}, {5, true, 100}, {3, false, 100}};
  for (const Case& c : cases) {
    m_->tpak_info[0].cart_color = c.colour;
    m_->tpak_info_valid[0] = c.valid;
    for (int i = 0; i < 10; ++i) frame();
    ImGuiWindow* card = window_named("cfg_pak");
    ASSERT_NE(card, nullptr);
    std::vector<uint32_t> textures;
    for (const ImDrawCmd& cmd : card->DrawList->CmdBuffer)
      textures.push_back(uint32_t(reinterpret_cast<intptr_t>(cmd.TextureId)));
    int cart_icons = 0;
    for (uint32_t t : textures)
      if (t >= 100 && t <= 104) {
        ++cart_icons;
        EXPECT_EQ(t, c.texture) << "colour " << c.colour << " valid " << c.valid;
      }
    EXPECT_EQ(cart_icons, 1);
  }
  for (LauncherTexture& t : g_tex_cart) t = LauncherTexture{};
}

TEST_F(ExtraViews, TpakPanelColumnsByWidth) {
  use("NINTENDO 64");
  ASSERT_TRUE(m_->hide_controller_panel) << "the pak configuration moves the cards into their panel";
  EXPECT_FALSE(avail_tpak(m_.get())) << "no active port";
  m_->settings.tpak_mode[0] = 1;
  m_->settings.tpak_mode[1] = 1;
  EXPECT_TRUE(avail_tpak(m_.get()));
  struct Case {
    float width;
    float card;
    bool side_by_side;
  } cases[] = {{700, 342, true}, {500, 500, false}};
  for (const Case& c : cases) {
    auto body = [&] {
      ImGui::NewFrame();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(c.width, 700));
      ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
      ImGui::Begin("tpak_host", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::PopStyleVar();
      panel_tpak_draw(m_.get(), &ui_.theme);
      ImGui::End();
      ImGui::EndFrame();
    };
    for (int i = 0; i < 3; ++i) body();
    ImGuiWindow* first = window_named("/pak0");
    ImGuiWindow* second = window_named("/pak1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(first->Size.x, c.card) << c.width;
    EXPECT_FLOAT_EQ(second->Size.x, c.card) << c.width;
    if (c.side_by_side) {
      EXPECT_FLOAT_EQ(second->Pos.y, first->Pos.y);
      EXPECT_FLOAT_EQ(second->Pos.x, first->Pos.x + c.card + ui_.theme.space_md);
    } else {
      EXPECT_FLOAT_EQ(second->Pos.x, first->Pos.x);
      EXPECT_GE(second->Pos.y, first->Pos.y + first->Size.y + ui_.theme.space_md);
    }
  }
}

TEST_F(ExtraViews, FastForwardControlsStoreScaledSpeeds) {
  use(nullptr);
  m_->ff_speed_divisor = 10;
  m_->ff_speed_min = 10;
  m_->ff_speed_max = 50;
  m_->settings.ff_speed = 25;
  const DrawnText d = drawn();
  EXPECT_TRUE(d.has("HOST SHORTCUTS") || d.has("ASSIST SHORTCUTS"));
  EXPECT_TRUE(d.has("2.5x")) << "the slider";
  EXPECT_TRUE(d.has("FAST FORWARD"));
  // Typed speeds are clamped to the range: 7 stores 5.0x. The field is the
  // second "2.5" (after the slider's "2.5x") and selects all when clicked.
  mouse().click(d.at("2.5", 1));
  ImGui::GetIO().AddInputCharacter('7');
  frame();
  frame();
  EXPECT_EQ(m_->settings.ff_speed, 50);
  // Presets store N times the scale ("5x": the one after the slider's "2.5x"
  // texts are gone, so the last).
  click_last("2x");
  EXPECT_EQ(m_->settings.ff_speed, 20);
  click_last("5x");
  EXPECT_EQ(m_->settings.ff_speed, 50);
  // "Toggle" from the shortcut mode combo.
  click_text("Hold");
  click_last("Toggle");
  EXPECT_EQ(m_->settings.assist_option, 1);
  // Scale 1: no fast-forward controls, the table stays.
  m_->ff_speed_divisor = 1;
  const DrawnText plain = drawn();
  EXPECT_FALSE(plain.has("FAST FORWARD"));
  EXPECT_TRUE(plain.has("Assist 1"));
}

TEST_F(ExtraViews, PsxControllerColumnNeedsPlayerOnesConnectedGamepad) {
  use(nullptr);
  ASSERT_STREQ(m_->profile->id, "psx");
  m_->has_assist_controls = 1;
  m_->settings.source[0] = 1;
  m_->settings.assist_pads[0] = 1;
  DrawnText d = drawn();
  // (The font set draws no apostrophe glyph the reader knows: the sentences are
  // matched after it.)
  EXPECT_TRUE(d.has("s input source to a gamepad."));
  EXPECT_FALSE(d.has("select + a"));
  m_->settings.source[0] = 2;
  m_->pad_instance[0] = 7;
  EXPECT_TRUE(drawn().has("s gamepad is not connected."));

  g_pads[0] = LauncherPad{7, "Pad", "guid7", 0, 0};
  g_pad_count = 1;
  m_->settings.assist_pads[1] = 1000 + 3;  // a chord of buttons 0 and 1
  d = drawn();
  EXPECT_FALSE(d.has("Controller shortcuts hidden"));
  EXPECT_TRUE(d.has("select + a"));
  EXPECT_EQ(d.count("select +"), 1) << "a chord shows alone";
  EXPECT_TRUE(d.has("Single-button shortcuts fire with Select held; capture two buttons together for a chord without "
                    "Select."));
  char label[112];
  assist_pad_label(m_.get(), 1003, label, sizeof label);
  EXPECT_EQ(std::string(label).find("select"), std::string::npos);

  // A cell arms its row's capture; a row beyond the configured ones never.
  click_text("select + a");
  EXPECT_TRUE(m_->capture_active && m_->capture_assist && m_->capture_pad);
  EXPECT_EQ(m_->capture_button, 0);
  EXPECT_TRUE(drawn().has("[ button... ]"));
  EXPECT_TRUE(drawn_in("Listening... (Esc cancels, Backspace unbinds)", ui_.theme.warning));
}

TEST_F(ExtraViews, OtherProfilesAlwaysShowTheControllerColumnAndNoHint) {
  use("NINTENDO 64");
  m_->settings.source[0] = 1;
  m_->settings.assist_pads[0] = 1;
  const DrawnText d = drawn();
  EXPECT_FALSE(d.has("Controller shortcuts hidden"));
  EXPECT_FALSE(d.has("Single-button shortcuts"));
  EXPECT_FALSE(d.has("select +"));
  EXPECT_TRUE(assist_pad_column_available(m_.get()));
}

TEST_F(ExtraViews, AssistEditorResetRestoresAllEightRows) {
  use(nullptr);
  for (int i = 0; i < 8; ++i) {
    m_->assist_key_defaults[i] = 4 + i;
    m_->assist_pad_defaults[i] = 1 + i;
    m_->settings.assist_keys[i] = 30;
    m_->settings.assist_pads[i] = 9;
  }
  m_->assist_binding_count = 3;  // rows beyond the shown ones are reset too
  m_->view = int32_t(LauncherView::assist_tools);
  const DrawnText d = drawn();
  EXPECT_TRUE(d.has("ASSIST CONTROLS"));
  EXPECT_TRUE(d.has("Assist 3"));
  EXPECT_FALSE(d.has("Assist 4"));
  click_text("Reset Assist Controls");
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(m_->settings.assist_keys[i], 4 + i) << i;
    EXPECT_EQ(m_->settings.assist_pads[i], 1 + i) << i;
  }
  // No rows: the editor draws nothing.
  m_->assist_binding_count = 0;
  EXPECT_FALSE(drawn().has("Reset Assist Controls"));
}

TEST_F(ExtraViews, MotionMeterFollowsPlayerOnesGyro) {
  use(nullptr);
  m_->settings.source[0] = 2;
  m_->pad_instance[0] = 7;
  m_->settings.gyro_sensitivity = 4;
  g_pads[0] = LauncherPad{7, "Motion Pad", "g7", 0, 0};
  g_pad_count = 1;
  EXPECT_FALSE(drawn().has("MOUSE")) << "a gamepad source hides the mouse";

  // Colours drawn inside the meter: the bar's span and whether the needle is amber or green.
  // The meter is the 26-pixel band right above the "Output" line.
  auto meter = [&](float* bar_left, bool* amber, bool* green) {
    const float output_y = drawn().at("Output").y;
    ImGuiWindow* w = window_named("cfg_motion");
    ASSERT_NE(w, nullptr);
    *bar_left = 1e9f;
    *amber = *green = false;
    for (const ImDrawVert& v : w->DrawList->VtxBuffer) {
      if (v.pos.y < output_y - 26 - ImGui::GetStyle().ItemSpacing.y - 1 || v.pos.y > output_y) continue;
      if (v.col == DrawnText::u32(ui_.theme.highlight)) *bar_left = std::min(*bar_left, v.pos.x);
      if (v.col == DrawnText::u32(ui_.theme.warning)) *amber = true;
      if (v.col == DrawnText::u32(ui_.theme.success)) *green = true;
    }
  };
  float bar_left;
  bool amber, green;
  EXPECT_TRUE(drawn().has("Selected controller has no gyro sensor"));
  meter(&bar_left, &amber, &green);
  EXPECT_TRUE(amber);
  EXPECT_FALSE(green);
  EXPECT_EQ(bar_left, 1e9f) << "no bar at zero output";

  g_pads[0].gyro_valid = 1;
  g_pads[0].gyro = 4.0f;
  const DrawnText d = drawn();
  EXPECT_TRUE(d.has("Motion Pad"));
  EXPECT_TRUE(d.has("Output -1536 / 1536   Sensor +4.00 rad/s"));
  meter(&bar_left, &green, &amber);
  ImGuiWindow* w = window_named("cfg_motion");
  EXPECT_NEAR(bar_left, w->Pos.x + ImGui::GetStyle().WindowPadding.x, 1.0f) << "a full bar to the left";

  // Player 2 has neither motion nor camera; player 1 on the keyboard has the mouse.
  g_mod_feature_camera_controls = [](const void*) { return 1; };
  m_->mod_provider = &s_camera_mods;
  EXPECT_TRUE(drawn().has("3D CAMERA"));
  m_->capture_player = 1;
  const DrawnText two = drawn();
  EXPECT_FALSE(two.has("MOTION"));
  EXPECT_FALSE(two.has("3D CAMERA"));
  m_->capture_player = 0;
  m_->settings.source[0] = 1;
  EXPECT_TRUE(drawn().has("MOUSE"));
}

void nes_with_zapper(LauncherConfig* c) {
  c->assist_bindings = 0;  // the NES keyboard file, not the launch settings
  c->has_zapper = 1;
}

TEST_F(ExtraViews, CameraKeysAndZapperSwitchesWriteTheKeyboardFile) {
  use("NINTENDO ENTERTAINMENT SYSTEM", nes_with_zapper);
  g_mod_feature_camera_controls = [](const void*) { return 1; };
  m_->mod_provider = &s_camera_mods;
  ASSERT_TRUE(drawn().has("3D CAMERA"));

  // A camera key takes over from an armed binding capture.
  m_->capture_active = 1;
  m_->capture_button = 2;
  click_text(m_->camera_text[0]);
  EXPECT_FALSE(m_->capture_active);
  EXPECT_TRUE(m_->capture_camera);
  EXPECT_EQ(m_->camera_capture_index, 0);
  EXPECT_TRUE(drawn().has("[ press a key... ]"));
  m_->capture_camera = 0;

  click_text("Reset Camera Bindings");
  const std::string file = dir_.get("keybinds.ini");
  EXPECT_NE(file.find("[camera]"), std::string::npos) << file;
  EXPECT_NE(file.find("look_up = Keypad 8"), std::string::npos) << file;
  EXPECT_NE(file.find("toggle = Keypad 0"), std::string::npos) << file;
  EXPECT_STREQ(m_->camera_text[0], "Keypad 8");

  ASSERT_TRUE(m_->nes_zapper_mouse);
  click_text("Mouse acts as the Zapper");
  const std::string zapper = dir_.get("keybinds.ini");
  EXPECT_NE(zapper.find("[zapper]"), std::string::npos) << zapper;
  EXPECT_NE(zapper.find("mouse = false"), std::string::npos) << zapper;
  EXPECT_NE(zapper.find("crosshair = true"), std::string::npos) << zapper;
  EXPECT_EQ(s_nes_zapper_mouse, 0);
}

TEST_F(ExtraViews, SettingsBackedZapperAndNoCameraWithoutTheFlag) {
  use("NINTENDO ENTERTAINMENT SYSTEM", [](LauncherConfig* c) { c->has_zapper = 1; });
  ASSERT_TRUE(m_->assist_bindings);
  m_->mod_provider = &s_camera_mods;
  EXPECT_FALSE(drawn().has("3D CAMERA")) << "the feature records carry no camera flag";
  m_->nes_zapper_crosshair = 1;
  click_text("Show crosshair (hides the OS cursor)");
  EXPECT_EQ(m_->settings.nes_zapper_crosshair_setting, -1);
  EXPECT_TRUE(dir_.get("keybinds.ini").find("[zapper]") == std::string::npos);
}

}  // namespace

namespace {

void n64_cards_on_the_panel(LauncherConfig* c) { c->has_transfer_pak = 0; }

// Without the pak panel the dashboard's controller card carries the pak combo
// and, for a Transfer Pak, the pak card beside it.
TEST_F(ExtraViews, ControllerPanelCarriesThePakComboAndCard) {
  use("NINTENDO 64", n64_cards_on_the_panel);
  m_->view = int32_t(LauncherView::dashboard);
  ASSERT_FALSE(m_->hide_controller_panel);
  EXPECT_TRUE(drawn().has("None"));
  EXPECT_FALSE(drawn().has("PLAYER 1 - TRANSFER PAK"));
  m_->settings.tpak_mode[0] = 1;
  const DrawnText d = drawn();
  EXPECT_TRUE(d.has("PLAYER 1 - TRANSFER PAK"));
  EXPECT_TRUE(d.has("Insert cartridge..."));
  ImGuiWindow* card = window_named("/player0");
  ImGuiWindow* pak = window_named("/pak0");
  ASSERT_NE(card, nullptr);
  ASSERT_NE(pak, nullptr);
  EXPECT_FLOAT_EQ(pak->Pos.y, card->Pos.y) << "side by side";
  EXPECT_FLOAT_EQ(pak->Size.x, card->Size.x);
}

}  // namespace
