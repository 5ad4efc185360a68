// Temporary definitions until the real views are linked in.
#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "launcher/views/settings_panels.h"
#include "launcher/views/shader_presets.h"
#include "launcher/views/toolkit.h"

// Sizes and places the controls of settings rows: settings_cycle_w measures the widest text a
// cycler can show, and settings_fit_w turns such a width into one that fits beside the label.
// row_label_right draws a label and moves the cursor so that a control of the given width ends at
// the right edge.
bool g_settings_two_col = true;

void row_label_right(const char* label, const LauncherTheme& th, float control_w) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(to_imvec4(th.text_muted), "%s", label);
  ImGui::SameLine(0.0f, 0.0f);
  const float x = ImGui::GetCursorPosX();
  const float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SetCursorPosX(x + std::max(th.space_md, right - x - control_w));
}

float settings_fit_w(const char* label, const LauncherTheme& th, float content_w, bool arrow) {
  const ImGuiStyle& st = ImGui::GetStyle();
  float want = 2 * st.FramePadding.x + content_w + (arrow ? ImGui::GetFrameHeight() : 0.0f);
  want = std::max(kSettingsMinControlW, want);
  const float room = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX() - float(text_width_px(label)) -
                     th.space_md;
  // With 300 px of room a wanted 340 becomes 300; the minimum width wins even when the room is
  // smaller.
  return want <= room ? want : std::max(kSettingsMinControlW, room);
}

float settings_cycle_w(LauncherModel* m, const char* label, const LauncherTheme& th, void (*cycle)(LauncherModel*),
                       const char* (*label_fn)(const LauncherModel*)) {
  static LauncherModel probe;
  static char seen[64][64];
  int wide = 0;
  if (m) {
    // The cycler advances this copy, so the fields of m keep their values.
    probe = *m;
    int n = 0;
    for (int i = 0; i < 64; ++i) {
      const char* t = label_fn(&probe);
      if (!t) t = "";
      bool repeat = false;
      for (int k = 0; k < n && !repeat; ++k) repeat = std::strncmp(seen[k], t, 63) == 0;
      // Labels A, B, C, A stop here after three are measured.
      if (repeat) break;
      std::strncpy(seen[n], t, 63);
      seen[n++][63] = 0;
      wide = std::max(wide, text_width_px(t));
      cycle(&probe);
    }
  }
  return settings_fit_w(label, th, float(wide), false);
}

void draw_shader_row(LauncherModel*, const LauncherTheme&) {}
