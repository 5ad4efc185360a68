// The settings row kit: a muted label with the control right-aligned to the
// panel's edge, control widths, and cycle-button widths measured on a scratch
// copy of the model.
#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "launcher/views/imgui_compat.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/toolkit.h"

bool g_settings_two_col = true;

namespace {

struct LabelTip {
  const char* label;
  const char* tip;
};
constexpr LabelTip kLabelTips[] = {
    {"Volume", "Adjust output volume without changing game speed."},
    {"Sample rate", "Choose the host audio output sample rate; game speed is unchanged."},
    {"High-quality SPU", "Enhanced audio processing where supported; audible differences can be subtle."},
    {"VSync",
     "Synchronize presentation with the display to reduce tearing. This does not increase game simulation speed."},
    {"Renderer", "Choose the graphics backend. OpenGL is needed for external texture replacements."},
    {"Internal resolution", "Choose the resolution used to draw the game; higher settings require more GPU work."},
    {"Dynamic resolution", "Allow internal resolution to decrease when the GPU cannot keep up."},
    {"Lowest resolution", "Lowest resolution permitted by dynamic resolution."},
    {"Antialiasing", "Smooth polygon edges; higher quality can require more GPU work."},
    {"FMV filtering", "Choose how original video frames are scaled. This does not add video detail."},
    {"Language", "Select the launcher interface language. The game's own language may be selected separately."},
};

// The scratch model every cycle probe runs on, and the labels it has met.
// Static: a model is large and probes run for every cycle row every frame.
LauncherModel s_cycle_probe;
constexpr int kProbeMax = 64;
constexpr size_t kProbeLabelSize = 64;
char s_seen[kProbeMax][kProbeLabelSize];

}  // namespace

const char* settings_label_tooltip(const char* label) {
  if (!label) return nullptr;
  for (const LabelTip& t : kLabelTips)
    if (std::strcmp(t.label, label) == 0) return t.tip;
  return nullptr;
}

void row_label_right(const char* label, const LauncherTheme& theme, float control_w) {
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(theme.text_muted));
  ImGui::TextUnformatted(label ? label : "");
  ImGui::PopStyleColor();
  if (const char* tip = settings_label_tooltip(label); tip && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", tip);
  ImGui::SameLine(0.0f, 0.0f);
  const float right = ImGui::GetWindowContentRegionMax().x;
  const float x = ImGui::GetCursorPosX();
  // A panel too narrow for the label and the control side by side puts the
  // control on a line of its own below the label, at the right.
  if (right - x < control_w + theme.space_md) {
    ImGui::NewLine();
    ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - control_w));
    return;
  }
  ImGui::SetCursorPosX(x + std::max(theme.space_md, right - x - control_w));
}

float settings_fit_w(const char* label, const LauncherTheme& theme, float content_w, bool arrow) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float want = 2.0f * style.FramePadding.x + content_w;
  if (arrow) want += ImGui::GetFrameHeight();
  want = std::max(kSettingsMinControlW, want);
  const float line = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX();
  const float room = line - float(text_width_px(label)) - theme.space_md;
  if (want <= room) return want;
  if (room >= kSettingsMinControlW) return room;
  // Not beside the label: on a line of its own (row_label_right), at most as
  // wide as the line.
  return std::max(1.0f, std::min(want, line));
}

float settings_cycle_content_w(const LauncherModel* model, void (*cycle)(LauncherModel*),
                               const char* (*label_fn)(const LauncherModel*)) {
  if (!model || !label_fn) return 0.0f;
  s_cycle_probe = *model;
  int seen = 0;
  float widest = 0.0f;
  for (int probe = 0; probe < kProbeMax; ++probe) {
    const char* text = label_fn(&s_cycle_probe);
    if (!text) text = "";
    bool repeat = false;
    for (int i = 0; i < seen && !repeat; ++i) repeat = std::strncmp(s_seen[i], text, kProbeLabelSize - 1) == 0;
    if (repeat) break;
    copy_str(s_seen[seen++], kProbeLabelSize, text);
    widest = std::max(widest, float(text_width_px(text)));
    if (cycle) cycle(&s_cycle_probe);
  }
  return widest;
}

float settings_cycle_w(LauncherModel* model, const char* label, const LauncherTheme& theme,
                       void (*cycle)(LauncherModel*), const char* (*label_fn)(const LauncherModel*)) {
  return settings_fit_w(label, theme, settings_cycle_content_w(model, cycle, label_fn), false);
}
