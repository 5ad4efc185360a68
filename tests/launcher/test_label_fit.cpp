// Every button label fits its box: the set-up window, its dialogs and the
// settings page are drawn in headless frames for this game's configuration,
// the every-capability one and the disc console's, and each button drawn is
// checked as it is drawn. The check sits under the views: the link step routes
// the launcher's calls of ImGui::Button and ImGui::SmallButton through the
// wrappers below (see tests/launcher.cmake), so a button a view sizes badly is
// caught whatever helper drew it.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "launcher/shell/content_select.h"
#include "launcher/shell/model_init.h"
#include "launcher_frames.h"
#include "launcher_test_util.h"
#include "tests/launcher_program/launcher_test_configs.h"
#include "tests/launcher_program/launcher_test_disc_config.h"

namespace {

struct TooWide {
  std::string label;
  float text_w, room;
};
bool s_recording = false;
std::vector<TooWide> s_too_wide;
int s_checked = 0;

// After a button: its rectangle is the last item's. The label's room is the
// box less the frame padding on both sides (where ImGui places the text).
void check_last_button(const char* label) {
  if (!s_recording || !label) return;
  ImGuiWindow* w = ImGui::GetCurrentWindowRead();
  if (!w || w->SkipItems) return;
  const ImRect& bb = GImGui->LastItemData.Rect;
  const float text_w = ImGui::CalcTextSize(label, nullptr, true).x;
  const float room = bb.GetWidth() - 2.0f * ImGui::GetStyle().FramePadding.x;
  ++s_checked;
  if (text_w > room + 0.01f) s_too_wide.push_back({label, text_w, room});
}

}  // namespace

// The wrapped entries (the mangled names of ImGui::Button(const char*, const
// ImVec2&) and ImGui::SmallButton(const char*)).
extern "C" bool __real__ZN5ImGui6ButtonEPKcRK6ImVec2(const char* label, const ImVec2& size);
extern "C" bool __wrap__ZN5ImGui6ButtonEPKcRK6ImVec2(const char* label, const ImVec2& size) {
  const bool pressed = __real__ZN5ImGui6ButtonEPKcRK6ImVec2(label, size);
  check_last_button(label);
  return pressed;
}
extern "C" bool __real__ZN5ImGui11SmallButtonEPKc(const char* label);
extern "C" bool __wrap__ZN5ImGui11SmallButtonEPKc(const char* label) {
  const bool pressed = __real__ZN5ImGui11SmallButtonEPKc(label);
  check_last_button(label);
  return pressed;
}

namespace {

// One configuration and one view of it.
struct Walk {
  const char* name;
  void (*configure)(LauncherConfig*);  // null: this game's
  std::function<void(LauncherModel&)> open;
};

void configure_duravur(LauncherConfig* c) {
  c->platform_label = "DURAVUR";
  c->platform_id = "duravur";
  c->media_noun = "ROM";
  c->players = 2;
  c->has_pad_type = 1;
  c->pad_type_from_profile = 1;
  c->has_rewind = 1;
}

class LabelFit : public LauncherFrames {
 protected:
  LabelFit() : LauncherFrames(ImVec2(1100, 880)) {}
  ~LabelFit() override { s_recording = false; }

  // Builds the model, opens the view and draws it until it has settled, then
  // records one more frame.
  void walk(const Walk& w) {
    SCOPED_TRACE(w.name);
    LauncherConfig config{};
    configure_duravur(&config);
    if (w.configure) w.configure(&config);
    LauncherSettings settings{};
    m_ = std::make_unique<LauncherModel>();
    launcher_model_init(m_.get(), &settings, &config, "");
    w.open(*m_);
    for (int i = 0; i < 4; ++i) frame();
    s_too_wide.clear();
    s_checked = 0;
    s_recording = true;
    frame();
    s_recording = false;
    EXPECT_GT(s_checked, 0) << "no button was drawn";
    for (const TooWide& t : s_too_wide)
      ADD_FAILURE() << "\"" << t.label << "\" is " << t.text_w << " px wide in a box with " << t.room << " px for it";
  }
  SidecarFolders folders_;
};

void settings_page(LauncherModel& m) { m.view = 1; }
void disc_content(LauncherModel& m) {
  m.rom_selected = 1;
  copy_str(m.rom_path, sizeof m.rom_path, "/nowhere/game.cue");
  copy_str(m.rom_size_text, sizeof m.rom_size_text, "4 B");
  m.disc_verdict = 1;
}

TEST_F(LabelFit, SetUpAndSettingsViews) {
  const Walk walks[] = {
      {"this game's settings page", nullptr, settings_page},
      {"every capability's settings page", configure_all, settings_page},
      {"the disc console's settings page", configure_disc,
       [](LauncherModel& m) {
         m.view = 1;
         copy_str(m.settings.bios_path, sizeof m.settings.bios_path, "/nowhere/bios.bin");
       }},
      {"restore defaults question", configure_all,
       [](LauncherModel& m) {
         m.view = 1;
         m.restore_question_open = 1;
       }},
      {"set-up: build tools", configure_disc,
       [](LauncherModel& m) {
         m.setup_wizard_open = 1;
         m.setup_wizard_step = 0;
       }},
      {"set-up: BIOS and disc, nothing chosen", configure_disc,
       [](LauncherModel& m) {
         m.setup_wizard_open = 1;
         m.setup_wizard_step = 1;
       }},
      {"set-up: BIOS and disc, both chosen", configure_disc,
       [](LauncherModel& m) {
         m.setup_wizard_open = 1;
         m.setup_wizard_step = 1;
         copy_str(m.settings.bios_path, sizeof m.settings.bios_path, "/nowhere/bios.bin");
         disc_content(m);
       }},
      {"BIOS not ready", configure_disc, [](LauncherModel& m) { m.bios_not_ready_popup = 1; }},
      {"switch BIOS", configure_disc,
       [](LauncherModel& m) {
         disc_content(m);
         m.bios_confirm_open = 1;
       }},
  };
  for (const Walk& w : walks) walk(w);
}

}  // namespace
