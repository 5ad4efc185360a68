// Small pieces the netplay pages share: the table behind the model, the
// status line, theme roles and the centred modal popups.
#pragma once

#include <imgui.h>

#include "launcher/netplay_callbacks.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/toolkit.h"

namespace npkit {

// The table while netplay is on, else null.
inline const VantorLauncherCNetplayCallbacks* table(const LauncherModel* m) {
  return m && m->netplay_enabled ? m->netplay_callbacks : nullptr;
}

// Theme roles of the netplay views.
inline const LauncherColor& eyebrow(const LauncherTheme& th) { return th.accent; }
inline const LauncherColor& good(const LauncherTheme& th) { return th.success; }
inline const LauncherColor& info(const LauncherTheme& th) { return th.focus; }
inline const LauncherColor& panel(const LauncherTheme& th) { return th.bg_panel; }
inline const LauncherColor& panel_hover(const LauncherTheme& th) { return th.bg_card; }

// A text in one colour; the text is never a format.
inline void text(const LauncherColor& c, const char* s) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(c));
  ImGui::TextUnformatted(s ? s : "");
  ImGui::PopStyleColor();
}
// A text in one colour wrapped `width` pixels from the cursor.
inline void wrapped(const LauncherColor& c, const char* s, float width) {
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width);
  text(c, s);
  ImGui::PopTextWrapPos();
}

inline void set_status(LauncherModel* m, const char* s) { copy_str(m->lobby_status, sizeof m->lobby_status, s); }

// Opens the popup `title` while `flag` is set and it is not open yet, centred
// on the main viewport and sized to its content; true while it is open.
inline bool begin_modal(const char* title, bool flag) {
  if (flag && !ImGui::IsPopupOpen(title)) {
    ImGui::OpenPopup(title);
    ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  }
  return ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_AlwaysAutoResize);
}

// A button that answers only while enabled: navigation can press a disabled one.
inline bool button(const char* label, ImVec2 size, bool enabled = true) {
  if (!enabled) ImGui::BeginDisabled();
  const bool pressed = ImGui::Button(label, size);
  if (!enabled) ImGui::EndDisabled();
  return pressed && enabled;
}

}  // namespace npkit

// Each file's remembered state back to a fresh run (np_pages_reset_for_tests).
void np_pages_reset_mode_for_tests();
void np_pages_reset_browser_for_tests();
void np_pages_reset_host_for_tests();
