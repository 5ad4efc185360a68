// The settings page: the profile's settings panels in one or two columns.
// The video panel takes the left column, the audio panel and the other
// column-1 panels stack on the right, and the hotkeys panel ends the page.
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "launcher/views/display_controls.h"
#include "launcher/views/frame.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/toolkit.h"

namespace {

// Height of a two-column container whose panel is not tall.
constexpr float kShortContainerH = 240.0f;

// A container of width w, fixed at 240 px or fitted to its content. A fitted
// one follows its content a frame late, so it never shows a scroll bar.
void begin_column(const char* id, float w, bool fixed) {
  if (fixed)
    begin_container(id, ImVec2(w, kShortContainerH), 0, 0);
  else
    begin_container(id, ImVec2(w, 0.0f), imcompat::kChildAutoResizeY, ImGuiWindowFlags_NoScrollbar);
}

// Ends a container begun with begin_container and answers its bottom edge in
// window coordinates.
float end_container() {
  imcompat::EndChild();
  ImGui::PopStyleColor();
  return ImGui::GetItemRectMax().y - ImGui::GetWindowPos().y + ImGui::GetScrollY();
}

}  // namespace

void draw_settings(LauncherModel* m, const LauncherTheme& th) {
  if (!m) return;
  if (m->settings_file_supported) {
    ImGui::TextDisabled("Changes are saved when you press Play or close the launcher.");
    ImGui::Spacing();
  }

  // Columns: two when half the width (less the gap) holds the widest row.
  const float avail = ImGui::GetContentRegionAvail().x;
  const float gap = th.space_md;
  const float min_col = float(text_width_px("Affine background smoothing")) + kSettingsMinControlW + 3.0f * gap;
  const float half = (avail - gap) * 0.5f;
  const bool two = half >= min_col;
  g_settings_two_col = two;
  const float col_w = two ? half : avail;

  const char* const* list = m->profile ? m->profile->settings_panels : nullptr;
  const PanelEntry* video = find_composed(list, "video", m);
  const PanelEntry* audio = find_composed(list, "audio", m);
  const PanelEntry* hotkeys = find_composed(list, "hotkeys", m);
  const bool psx = m->profile && m->profile->id && std::strcmp(m->profile->id, "psx") == 0;
  const float x0 = ImGui::GetCursorPosX();

  // Left column: the video panel.
  float left_bottom = 0.0f;
  if (video) {
    begin_column("set_l", col_w, two && !display_panel_tall(m));
    video->draw(m, &th);
    left_bottom = end_container();
  }

  // Right column: the audio panel beside the video panel, or under it.
  float right_x = x0;
  float right_bottom = 0.0f;
  if (audio) {
    if (video && two) {
      ImGui::SameLine(0.0f, gap);
    } else if (video) {
      ImGui::SetCursorPos(ImVec2(x0, left_bottom + gap));
    } else {
      ImGui::SetCursorPosX(x0);
    }
    right_x = ImGui::GetCursorPosX();
    begin_column("set_r", col_w, two && !audio_panel_tall(m));
    audio->draw(m, &th);
    right_bottom = end_container();
  }

  // The other right-column panels stack under the audio panel; hotkeys joins
  // them on the psx profile.
  bool drew_more = false;
  bool hotkeys_drawn = false;
  for (const char* const* id = list; id && *id; ++id) {
    if (!**id || std::strcmp(*id, "video") == 0 || std::strcmp(*id, "audio") == 0) continue;
    const bool is_hotkeys = std::strcmp(*id, "hotkeys") == 0;
    if (is_hotkeys && !psx) continue;
    const PanelEntry* e = find_composed(list, *id, m);
    if (!e || !(e->column == 1 || is_hotkeys)) continue;
    if (audio) {
      char cid[48];
      std::snprintf(cid, sizeof cid, "set_r_%s", *id);
      ImGui::SetCursorPos(ImVec2(right_x, right_bottom + gap));
      begin_column(cid, col_w, false);
      e->draw(m, &th);
      right_bottom = end_container();
    } else {
      e->draw(m, &th);
    }
    drew_more = true;
    hotkeys_drawn = hotkeys_drawn || is_hotkeys;
  }
  if (drew_more && audio) ImGui::SetCursorPos(ImVec2(x0, gap + std::max(left_bottom, right_bottom)));

  if (hotkeys && !hotkeys_drawn) hotkeys->draw(m, &th);
}
