// The extra binding rows a launch configuration may give (host shortcuts
// such as fast-forward, or the assist tools' controls): the controller page's
// section with the fast-forward controls, and the assist page's editor with
// its reset. A cell only arms the capture; the capture stores the input.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "launcher/binds/controller_views.h"
#include "launcher/binds/extra_views.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/toolkit.h"

namespace {

// Safe to call with a null model, a null profile or a profile without an id; each counts as no
// match.
bool profile_is(const LauncherModel* m, const char* id) {
  return m && m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}

// The count is clamped to 0..8 because the key and pad arrays are indexed with it: a negative
// count draws no rows, and a count of 12 draws eight.
int row_count(const LauncherModel* m) { return std::clamp(m->assist_binding_count, 0, 8); }

void muted(const LauncherTheme& th, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.text_muted));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

// Marks one cell as the capture's target. Setting the assist flag and clearing the hotkey flag
// says which kind of binding is awaited, and the pad flag picks the keyboard or controller cell of
// that row. Arming another cell overwrites these fields, so one capture is pending at a time. A
// row outside the configured count changes nothing.
void arm_row(LauncherModel* m, int row, bool pad) {
  if (row < 0 || row >= m->assist_binding_count) return;
  m->capture_button = row;
  m->capture_active = 1;
  m->capture_assist = 1;
  m->capture_hotkey = 0;
  m->capture_slot = 0;
  m->capture_pad = pad;
}

// The pad flag has to match as well as the row, otherwise both cells of a row would show the
// prompt at once.
bool row_armed(const LauncherModel* m, int row, bool pad) {
  return m->capture_active && m->capture_assist && bool(m->capture_pad) == pad && m->capture_button == row;
}

// Zero, negative and out-of-range codes read as "(unbound)", and so does a valid scancode for
// which SDL has no name. The range test comes first, before the cast to SDL_Scancode.
void key_text(int32_t code, char* out, size_t size) {
  const char* name = code > 0 && code < SDL_NUM_SCANCODES ? SDL_GetScancodeName(SDL_Scancode(code)) : "";
  std::snprintf(out, size, "%s", name && name[0] ? name : "(unbound)");
}

// The rows of either table; `width` 0 fills the cell.
void draw_rows(LauncherModel* m, bool pad_column, float width, const char* key_prompt, const char* pad_prompt) {
  // ImGui takes a negative width as a distance from the right edge, so -FLT_MIN stretches the
  // button across the whole cell, while 0 would fit it to its text.
  const float w = width > 0 ? width : -FLT_MIN;
  for (int i = 0; i < row_count(m); ++i) {
    // ImGui derives a button's identity from its label, and several rows can read "(unbound)". The
    // row index here, with "key" or "pad" below, keeps such cells apart.
    ImGui::PushID(i);
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::AlignTextToFramePadding();
    const char* name = m->assist_binding_names ? m->assist_binding_names[i] : nullptr;
    ImGui::TextUnformatted(name ? name : "");
    ImGui::TableNextColumn();
    char text[128];
    if (row_armed(m, i, false))
      std::snprintf(text, sizeof text, "%s", key_prompt);
    else
      key_text(m->settings.assist_keys[i], text, sizeof text);
    ImGui::PushID("key");
    if (ImGui::Button(text, ImVec2(w, 0))) arm_row(m, i, false);
    ImGui::PopID();
    // This must agree with the column count given to BeginTable: a third cell in a two-column
    // table would wrap onto a new row.
    if (pad_column) {
      ImGui::TableNextColumn();
      if (row_armed(m, i, true))
        std::snprintf(text, sizeof text, "%s", pad_prompt);
      else
        assist_pad_label(m, m->settings.assist_pads[i], text, sizeof text);
      ImGui::PushID("pad");
      if (ImGui::Button(text, ImVec2(w, 0))) arm_row(m, i, true);
      ImGui::PopID();
    }
    ImGui::PopID();
  }
}

// Under a table: the chord hint, or why the controller column is hidden.
void column_note(const LauncherModel* m, const LauncherTheme& th, bool pad_column) {
  if (pad_column) {
    draw_assist_pad_chord_hint(m, th);
    return;
  }
  // The column is hidden on the PSX profile alone, for one of two reasons: source 2 is chosen but
  // no listed pad matches, or another source is chosen.
  muted(th, m->settings.source[0] == 2 ? "Controller shortcuts hidden: Player 1's gamepad is not connected."
                                       : "Controller shortcuts hidden: set Player 1's input source to a gamepad.");
}

void listening_line(const LauncherModel* m, const LauncherTheme& th) {
  if (!m->capture_active || !m->capture_assist) return;
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.warning));
  ImGui::TextUnformatted("Listening... (Esc cancels, Backspace unbinds)");
  ImGui::PopStyleColor();
}

// IsItemHovered refers to the item submitted last, so call this directly after the widget it
// explains.
void tooltip(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

// Speeds are stored as whole numbers in units of 1/scale: with a divisor of 10, a stored 25 is
// shown as 2.5x. The divisor must not be zero; the caller draws this section for divisors above 1.
void draw_fast_forward(LauncherModel* m) {
  const int32_t scale = m->ff_speed_divisor;
  const float lo = float(m->ff_speed_min) / float(scale), hi = float(m->ff_speed_max) / float(scale);
  // A separator carrying its text (this toolkit version has no labelled one).
  ImGui::Separator();
  ImGui::TextUnformatted("FAST FORWARD");
  float value = float(m->settings.ff_speed) / float(scale);
  ImGui::SetNextItemWidth(220);
  bool changed = ImGui::SliderFloat("##ff_slider", &value, lo, hi, "%.1fx");
  tooltip("Set fast-forward speed in 0.1 steps. Music and sound also speed up. Normal play remains at the original "
          "speed.");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(120);
  // The field edits the same local value as the slider, so a change in either reaches the single
  // store below. The |= still draws the field when the slider has already changed.
  changed |= ImGui::InputFloat("Speed", &value, 0.1f, 1.0f, "%.1f");
  tooltip("Enter a target speed from 1.0x to 5.0x. Actual speed depends on your PC.");
  // Typed input may be infinite or not a number, which lround cannot convert meaningfully, so such
  // a value leaves the setting alone. Others are clamped, then rounded to the nearest unit: with a
  // divisor of 10 and a range of 1.0 to 5.0, 2.36 stores 24 and 7 stores 50.
  if (changed && std::isfinite(value))
    m->settings.ff_speed = int32_t(std::lround(double(std::clamp(value, lo, hi)) * scale));
  for (int n = 2; n <= 5; ++n) {
    if (n > 2) ImGui::SameLine();
    char label[8];
    std::snprintf(label, sizeof label, "%dx", n);
    // A preset stores its speed as it stands, outside the range too.
    if (ImGui::Button(label)) m->settings.ff_speed = n * scale;
    tooltip("Select this fast-forward speed preset.");
  }
  static const char* const kModes[] = {"Hold", "Toggle"};
  // Option 0 is Hold and any other value counts as Toggle; picking an entry writes exactly 0 or 1.
  if (imcompat::BeginCombo("Shortcut mode", kModes[m->settings.assist_option == 0 ? 0 : 1])) {
    for (int i = 0; i < 2; ++i)
      if (ImGui::Selectable(kModes[i], (m->settings.assist_option == 0) == (i == 0))) m->settings.assist_option = i;
    ImGui::EndCombo();
  }
  tooltip("Hold: fast-forward while pressed. Toggle: press once to start and again to stop.");
  ImGui::TextWrapped(
      "Target speed: 1.0x to 5.0x in 0.1 steps. Actual speed depends on hardware. Fast-forward Toggle always switches "
      "on/off independently.");
}

}  // namespace

// Profiles other than PSX always get the column. On PSX, Player 1's source must be 2 and the
// chosen pad must be among the first eight listed.
bool assist_pad_column_available(const LauncherModel* m) {
  if (!m || !m->profile || !profile_is(m, "psx")) return true;
  if (m->settings.source[0] != 2) return false;
  const int32_t instance = m->pad_instance[0];
  const char* guid = m->settings.pad_guid[0];
  for (int i = 0; i < g_pad_count && i < 8; ++i) {
    // Either match is enough: the instance id, where 0 means none, or the stored GUID, which can
    // still find the pad when its instance id has changed.
    if (instance != 0 && g_pads[i].instance_id == instance) return true;
    if (guid[0] && std::strcmp(g_pads[i].guid, guid) == 0) return true;
  }
  return false;
}

// Codes 1 to 999 are the single inputs that get the prefix on PSX; 0 and codes from 1000 up keep
// their plain label. Text too long for the caller's buffer is cut off.
void assist_pad_label(const LauncherModel* m, int32_t code, char* out, size_t size) {
  char text[96];
  settings_pad_label(code, text, sizeof text);
  // On the PSX profile a single button or axis fires only with Select held.
  if (profile_is(m, "psx") && code >= 1 && code <= 999)
    std::snprintf(out, size, "select + %s", text);
  else
    std::snprintf(out, size, "%s", text);
}

void draw_assist_pad_chord_hint(const LauncherModel* m, const LauncherTheme& th) {
  // Only the displayed rows are searched, so a single-button binding in a row beyond the count
  // does not bring up the hint.
  if (row_count(m) <= 0 || !profile_is(m, "psx")) return;
  for (int i = 0; i < row_count(m); ++i)
    if (m->settings.assist_pads[i] >= 1 && m->settings.assist_pads[i] <= 999) {
      muted(th, "Single-button shortcuts fire with Select held; capture two buttons together for a chord without "
                "Select.");
      // One matching row is enough; leaving here keeps the hint from repeating for each further
      // row.
      return;
    }
}

void draw_controller_assist_shortcuts(LauncherModel* m, const LauncherTheme& th) {
  eyebrow_tracked(m->has_assist_controls ? "ASSIST SHORTCUTS" : "HOST SHORTCUTS");
  muted(th, m->has_assist_controls ? "(global; requires Assist Tools)" : "(keyboard and controller)");
  if (m->ff_speed_divisor > 1) draw_fast_forward(m);
  // Asked once per frame and passed on, so the column count, the cells and the note below the
  // table cannot disagree.
  const bool pad_column = assist_pad_column_available(m);
  if (ImGui::BeginTable("controller_assist_binds", pad_column ? 3 : 2,
                        ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
    ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthStretch, 1.1f);
    ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    if (pad_column) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableHeadersRow();
    draw_rows(m, pad_column, 0, "[ key... ]", "[ button... ]");
    ImGui::EndTable();
  }
  column_note(m, th, pad_column);
  listening_line(m, th);
}

void draw_assist_binding_editor_rows(LauncherModel* m, const LauncherTheme& th) {
  // Without rows or names the whole editor is left out, reset button included.
  if (m->assist_binding_count <= 0 || !m->assist_binding_names) return;
  eyebrow_tracked(m->has_assist_controls ? "ASSIST CONTROLS" : "HOST SHORTCUTS");
  muted(th, m->has_assist_controls ? "Global controls; they only operate while Assist Tools is enabled."
                                   : "Press a controller button or chord.");
  const bool pad_column = assist_pad_column_available(m);
  if (ImGui::BeginTable("assist_binds", pad_column ? 3 : 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
    ImGui::TableSetupColumn("Action", ImGuiTableColumnFlags_WidthFixed, 150);
    ImGui::TableSetupColumn("Keyboard", ImGuiTableColumnFlags_WidthFixed, 180);
    if (pad_column) ImGui::TableSetupColumn("Controller", ImGuiTableColumnFlags_WidthFixed, 180);
    ImGui::TableHeadersRow();
    // The 170-unit buttons fit within the 180-unit columns set up above.
    draw_rows(m, pad_column, 170, "[ press a key... ]", "[ press a button... ]");
    ImGui::EndTable();
  }
  column_note(m, th, pad_column);
  // All eight rows, also those this configuration does not show.
  if (ImGui::Button(m->has_assist_controls ? "Reset Assist Controls" : "Reset Host Shortcuts")) {
    // The sizes come from the destination arrays, so the default arrays must be at least as large.
    // Controller bindings are reset even while their column is hidden.
    std::memcpy(m->settings.assist_keys, m->assist_key_defaults, sizeof m->settings.assist_keys);
    std::memcpy(m->settings.assist_pads, m->assist_pad_defaults, sizeof m->settings.assist_pads);
  }
  listening_line(m, th);
}
