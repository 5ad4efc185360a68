// The frame's mods, assist-tools and credits pages and the ROM patch section.
#include "launcher/views/mods_pages.h"

#include <imgui.h>

#include <cstdio>
#include <string>

#include "launcher/mod_provider.h"
#include "launcher/shell/pick_request.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/toolkit.h"

namespace {

// The whole section sits in a child 170 px high, so content added to it needs a larger value here
// or the child starts to scroll.
constexpr float kPatchSectionH = 170;
constexpr float kPatchButtonH = 28, kBrowseW = 95, kClearW = 70, kClearGap = 8;

// TextUnformatted shows a '%' in a provider's note or a status as it is; a printf-style call would
// read it as a format.
void text_colored(const LauncherColor& c, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(c));
  ImGui::TextUnformatted(text);
  ImGui::PopStyleColor();
}

// Wrapped at the region's edge.
void text_wrapped(const LauncherColor& c, const char* text) {
  ImGui::PushTextWrapPos(0.0f);
  text_colored(c, text);
  ImGui::PopTextWrapPos();
}

// Forgets the prepared copy, so the next PLAY prepares the patch again.
void forget_patched_copy(LauncherModel* m) {
  m->patched_rom_path[0] = 0;
  m->patched_rom_sha1[0] = 0;
}

// A null path changes nothing. A chosen file also switches the patch on, while an empty path is
// stored and leaves the switch alone. In both cases the prepared copy and the old status go,
// because they belonged to the former patch.
void rom_patch_picked(LauncherModel* m, const char* path) {
  if (!path || !m->has_rom_patch) return;
  LauncherSettings& s = m->settings;
  copy_str(s.rom_patch_path, sizeof s.rom_patch_path, path);
  if (path[0]) s.rom_patch_enabled = 1;
  forget_patched_copy(m);
  m->patch_status[0] = 0;
}

// Goes further than forget_patched_copy: the patched_* fields in the settings are emptied too, so
// neither the settings nor the model still describes a patched result. The switch goes off with
// the path, since draw_rom_patch does not let it be turned on without one.
void clear_rom_patch(LauncherModel* m) {
  LauncherSettings& s = m->settings;
  s.rom_patch_enabled = 0;
  s.rom_patch_path[0] = 0;
  s.patched_from_path[0] = 0;
  s.patched_sha1[0] = 0;
  s.patched_crc32[0] = 0;
  forget_patched_copy(m);
  m->patch_status[0] = 0;
}

// The two slots are of use only together: the count bounds the loop and the getter fills each row.
bool has_load_failures(const VantorLauncherCModProvider* p) { return p->load_failure_count && p->load_failure_get; }

// The five operations the features view needs.
bool has_feature_operations(const VantorLauncherCModProvider* p) {
  return p->feature_count && p->feature_get && p->option_get && p->feature_enable && p->feature_set;
}

// The packages the provider could not load, under a header with their count.
void draw_load_failures(LauncherModel* m, const LauncherTheme& th) {
  // The provider must not be null here; draw_mods_page returns before this call when there is
  // none.
  const VantorLauncherCModProvider* p = m->mod_provider;
  if (!has_load_failures(p)) return;
  const int n = p->load_failure_count(p->user_data);
  if (n <= 0) return;
  char header[128];
  std::snprintf(header, sizeof header,
                n == 1 ? "%d mod package could not be loaded" : "%d mod packages could not be loaded", n);
  // The text is also the header's ImGui ID, so a changed count makes a new header, which starts
  // open again.
  if (ImGui::CollapsingHeader(header, ImGuiTreeNodeFlags_DefaultOpen)) {
    text_colored(th.text_muted,
                 "These are not installed. Fix the manifest and restart, or run: psxmod validate <path>");
    for (int i = 0; i < n; ++i) {
      VantorLauncherCModNote note{};
      // An entry the provider does not return is skipped, though the header's count still includes
      // it.
      if (!p->load_failure_get(p->user_data, i, &note)) continue;
      // The provider's texts are read only up to their arrays' ends.
      note.text[sizeof note.text - 1] = 0;
      note.resource[sizeof note.resource - 1] = 0;
      ImGui::PushID(i);
      text_colored(th.warning, note.text);
      if (note.resource[0]) text_wrapped(th.text, note.resource);
      ImGui::PopID();
    }
    ImGui::Spacing();
  }
  ImGui::Separator();
  ImGui::Spacing();
}

}  // namespace

void draw_rom_patch(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_rom_patch) return;
  LauncherSettings& s = m->settings;
  if (ImGui::BeginChild("##rom_patch", ImVec2(0, kPatchSectionH), true)) {
    eyebrow_tracked("ROM PATCH");

    bool enabled = s.rom_patch_enabled != 0;
    if (ImGui::Checkbox("Enable ROM patch", &enabled)) {
      // Ticking the box without a file is refused: the setting stays 0, the status asks for a
      // file, and the next frame draws the box empty again. With a file, a change in either
      // direction drops the prepared copy.
      if (s.rom_patch_path[0]) {
        s.rom_patch_enabled = s.rom_patch_enabled ? 0 : 1;
        forget_patched_copy(m);
      } else {
        s.rom_patch_enabled = 0;
        copy_str(m->patch_status, sizeof m->patch_status, "Select a patch file first.");
      }
    }

    const float right = ImGui::GetWindowContentRegionMax().x;
    // Sets both buttons against the right edge. With right at 500 the offset is 500 - 8 - 70 - 95
    // = 327, so "Browse..." covers 327 to 422 and "Clear" 430 to 500.
    ImGui::SameLine(right - kClearGap - kClearW - kBrowseW);
    // The callback holds the bare model pointer, so the model must still exist whenever it runs.
    if (ImGui::Button("Browse...", ImVec2(kBrowseW, kPatchButtonH)))
      ui_pick_file(m, "Select ROM patch", {"*.ips", "*.ips32", "*.bps"}, "ROM patches",
                   [m](const char* path) { rom_patch_picked(m, path); });
    ImGui::SameLine(0, kClearGap);
    // Read once, so that the greying and the press test below agree within the frame.
    const bool has_path = s.rom_patch_path[0] != 0;
    ImGui::BeginDisabled(!has_path);
    // Navigation can still activate a disabled button here, hence the check.
    if (ImGui::Button("Clear", ImVec2(kClearW, kPatchButtonH)) && has_path) clear_rom_patch(m);
    ImGui::EndDisabled();

    // Reads the path again instead of using has_path, because "Clear" may have emptied it just
    // above.
    if (s.rom_patch_path[0]) {
      char shown[sizeof s.rom_patch_path + 4];
      elide_left(s.rom_patch_path, ImGui::GetContentRegionAvail().x, shown, sizeof shown);
      text_colored(th.text_muted, shown);
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", s.rom_patch_path);
    } else {
      text_colored(th.text_muted, "No patch selected");
    }
    // The note is a pointer that may be null; the status is an array in the model, so its first
    // character is test enough.
    if (m->patch_note && m->patch_note[0]) text_wrapped(th.text, m->patch_note);
    if (m->patch_status[0]) text_colored(th.highlight, m->patch_status);
  }
  // ImGui wants EndChild even when BeginChild returned false, so it stays outside the if.
  ImGui::EndChild();
}

void draw_mods_page(LauncherModel* m, const LauncherTheme& th) {
  VantorLauncherCModProvider* p = m->mod_provider;
  if (!p) {
    // The section tests has_rom_patch itself, so with neither a provider nor patching the page
    // stays empty.
    draw_rom_patch(m, th);
    return;
  }
  // Tested here as well so that the gap is added only below a section that was drawn.
  if (m->has_rom_patch) {
    draw_rom_patch(m, th);
    ImGui::Dummy(ImVec2(0, 8));
  }
  draw_load_failures(m, th);
  if (!has_feature_operations(p)) {
    // Without the feature operations only the packages view can be shown.
    m->mods_show_packages = 1;
    draw_mod_packages(m, th);
    return;
  }
  // Both buttons edit the one mods_show_packages flag before the view is chosen below, so a press
  // changes the view in the same frame.
  if (ImGui::RadioButton("Features", !m->mods_show_packages)) m->mods_show_packages = 0;
  ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x);
  if (ImGui::RadioButton("Installed packages", m->mods_show_packages != 0)) m->mods_show_packages = 1;
  ImGui::Spacing();
  if (m->mods_show_packages)
    draw_mod_packages(m, th);
  else
    draw_mod_features(m, th);
}

void draw_assist_page(LauncherModel* m, const LauncherTheme& th) {
  LauncherSettings& s = m->settings;
  // The body container already made child backgrounds transparent.
  if (imcompat::BeginChild("assist_tools_page", ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY,
                           0)) {
    eyebrow_tracked("ASSIST TOOLS / CHEATS");
    bool enabled = s.assist_enabled != 0;
    if (ImGui::Checkbox("Enable Assist Tools / Cheats", &enabled)) s.assist_enabled = enabled ? 1 : 0;
    ImGui::Dummy(ImVec2(0, 6));
    text_wrapped(th.text_muted, m->assist_description && m->assist_description[0]
                                    ? m->assist_description
                                    : "This optional host mode enables game-specific convenience features. The game "
                                      "window should disclose when it is active.");
    // A speed in fractions of 1x is offered by the controller configuration's
    // assist shortcuts instead.
    if (m->ff_speed_divisor <= 1 && m->ff_speed_max > m->ff_speed_min) {
      ImGui::Dummy(ImVec2(0, 8));
      text_colored(th.accent, "FAST-FORWARD SPEED");
      text_colored(th.text_muted, "Target emulation speed while Fast-forward is held or latched.");
      ImGui::SetNextItemWidth(360);
      // The slider works on a copy that is stored only when it reports a change, so drawing the
      // page never alters the saved speed.
      int speed = s.ff_speed;
      if (ImGui::SliderInt("##assist_fast_forward_speed", &speed, m->ff_speed_min, m->ff_speed_max, "%dx"))
        s.ff_speed = speed;
    }
    if (m->assist_bindings) {
      ImGui::Dummy(ImVec2(0, 8));
      draw_assist_binding_editor(m, th);
    }
  }
  imcompat::EndChild();
}

void draw_credits_page(LauncherModel* m, const LauncherTheme& th) {
  // Zero width fills the row and the auto-resize flag fits the height to the wrapped text, so
  // longer credits make the child taller.
  if (imcompat::BeginChild("credits_page", ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY, 0)) {
    eyebrow_tracked("CREDITS");
    text_wrapped(th.text, m->credits_text && m->credits_text[0] ? m->credits_text
                                                                 : "Credits have not been supplied for this title.");
  }
  imcompat::EndChild();
}
