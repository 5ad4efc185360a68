// The audio panel of the settings page: sample rate, volume, output device,
// the SPU quality switch, MSU-1 music, the launcher language, and the audio
// buffer row of the low-latency audio mod feature.
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/mod_provider.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/settings_cyclers.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/mod_options.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/toolkit.h"

namespace {

// A minimum, not the final width: volume_row passes it through button_fit_w and measures the whole
// group from the result.
constexpr float kVolumeButtonW = 32.0f;
constexpr float kVolumeSlotW = 74.0f;
constexpr float kVolumeGap = 6.0f;
constexpr float kBrowseW = 78.0f;

// find_buffer_feature compares both ids exactly, so the same feature id in another package is not
// taken for this one.
constexpr const char* kBufferPackage = "psx.audio.low-latency";
constexpr const char* kBufferFeature = "low-latency-audio";
// Options are asked from index 0 until the provider answers 0.
constexpr int kMaxOptions = 64;

// A cycle button row: label, right-aligned button showing the label
// function's text; a click advances the setting once.
bool cycle_row(LauncherModel* m, const LauncherTheme& th, const char* label, void (*cycle)(LauncherModel*),
               const char* (*label_fn)(const LauncherModel*)) {
  const float w = settings_cycle_w(m, label, th, cycle, label_fn);
  row_label_right(label, th, w);
  // The button's text is the current value, and ImGui derives ids from text. The row label as id
  // scope keeps two rows apart when they show the same value.
  ImGui::PushID(label);
  const bool clicked = text_button(label_fn(m), ImVec2(w, kSettingsButtonH));
  ImGui::PopID();
  // The cycler runs after the button has been drawn, so the new text appears on the next frame.
  if (clicked) cycle(m);
  return clicked;
}

void volume_row(LauncherModel* m, const LauncherTheme& th) {
  // A reference into the settings, so the assignment at the end edits them directly. The text is
  // formatted before that, so a press shows one frame later.
  int32_t& vol = m->settings.volume;
  // The group is placed by its real width: a button grows to hold its sign
  // and the frame padding, and the row's right edge must hold the "+". A
  // panel narrower than the whole group shows the value on a line of its own
  // and the buttons under it, on as many rows as the panel needs.
  const float button_w = std::max(button_fit_w("-", kVolumeButtonW), button_fit_w("+", kVolumeButtonW));
  // Two buttons, the value slot and the two gaps between them. With both buttons at 32 px this is
  // 64 + 74 + 12 = 150 px.
  const float group_w = 2.0f * button_w + kVolumeSlotW + 2.0f * kVolumeGap;
  // Measured before row_label_right moves the cursor, so it is the full width of the line and not
  // what is left beside the label.
  const float line = ImGui::GetWindowContentRegionMax().x - ImGui::GetCursorPosX();
  const bool stacked = group_w > line;
  row_label_right("Volume", th, std::max(kSettingsMinControlW, group_w));
  ImGui::PushID("vol");
  // The value, centred in its slot on the buttons' text baseline.
  char text[16];
  // Sixteen bytes hold any int32: the longest text, "-2147483648%", takes 12 characters and a
  // terminator.
  std::snprintf(text, sizeof text, "%d%s", int(vol), "%");
  // Dummy reserves the slot in the layout and moves the cursor, so the position is read first and
  // the text is then painted over the empty slot. A 30 px text in the 74 px slot starts 22 px in.
  auto value = [&](float slot_w) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::Dummy(ImVec2(slot_w, kSettingsButtonH));
    const ImVec2 ts = ImGui::CalcTextSize(text);
    ImGui::GetWindowDrawList()->AddText(
        ImVec2(p.x + (slot_w - ts.x) * 0.5f, p.y + (kSettingsButtonH - ts.y) * 0.5f),
        ImGui::GetColorU32(ImGuiCol_Text), text);
  };
  int step = 0;
  if (stacked) {
    // The value spans the two buttons below it, 72 px for 32 px buttons and 8 px spacing, but not
    // more than the line. The floor of 1 keeps the size positive when the panel has no room left.
    value(std::max(1.0f, std::min(line, 2.0f * button_w + ImGui::GetStyle().ItemSpacing.x)));
    // The result is the index in the list given here, so the order of the two entries decides
    // which one lowers the volume.
    const int pressed = flow_buttons({{"-", kVolumeButtonW}, {"+", kVolumeButtonW}}, kSettingsButtonH);
    if (pressed == 0) step = -5;
    if (pressed == 1) step = 5;
  } else {
    if (text_button("-", ImVec2(button_w, kSettingsButtonH))) step = -5;
    ImGui::SameLine(0.0f, kVolumeGap);
    value(kVolumeSlotW);
    ImGui::SameLine(0.0f, kVolumeGap);
    if (text_button("+", ImVec2(button_w, kSettingsButtonH))) step = 5;
  }
  imcompat::ItemTooltip("Adjust the game's output volume.");
  ImGui::PopID();
  // Written only after a press, so a stored value outside 0 to 100 is shown as it is until then.
  // The clamp makes 98 + 5 end at 100 and 3 - 5 at 0.
  if (step) vol = std::clamp(vol + step, 0, 100);
}

// The setting keeps the device's name, not its index, and an empty name means the system default.
// A stored device that is not in the list still shows in the closed combo, with no entry
// highlighted.
void device_row(LauncherModel* m, const LauncherTheme& th) {
  LauncherSettings& s = m->settings;
  row_label("Output device", th);
  ImGui::SetNextItemWidth(-FLT_MIN);
  constexpr const char* kDefault = "(system default)";
  // EndCombo may be called only when BeginCombo returned true, so a closed list leaves the
  // function here.
  if (!imcompat::BeginCombo("##audiodev", s.audio_device[0] ? s.audio_device : kDefault)) return;
  if (ImGui::Selectable(kDefault, s.audio_device[0] == 0)) s.audio_device[0] = 0;
  for (int32_t i = 0; i < m->audio_device_count; ++i) {
    const char* name = m->audio_devices[i];
    // An empty name could not be told from the system default once stored, so such entries are
    // left out.
    if (!name || !name[0]) continue;
    // Two devices may report the same name; the index keeps their ids distinct.
    ImGui::PushID(i);
    if (ImGui::Selectable(name, std::strcmp(name, s.audio_device) == 0))
      copy_str(s.audio_device, sizeof s.audio_device, name);
    ImGui::PopID();
  }
  ImGui::EndCombo();
}

void msu1_row(LauncherModel* m, const LauncherTheme& th) {
  LauncherSettings& s = m->settings;
  // The checkbox edits this copy. The setting itself is flipped from its own value, and only while
  // MSU-1 is available.
  bool on = s.msu1_enabled != 0;
  if (ImGui::Checkbox("Enable MSU-1 music", &on) && m->has_msu1) s.msu1_enabled = s.msu1_enabled ? 0 : 1;
  if (m->msu1_patch_prompt && m->msu1_patch_prompt[0]) {
    ImGui::SameLine(0.0f, 6.0f);
    ImGui::TextColored(to_imvec4(th.highlight), "(?)");
    if (ImGui::IsItemHovered()) {
      ImGui::BeginTooltip();
      ImGui::PushTextWrapPos(360.0f);
      ImGui::TextUnformatted(m->msu1_patch_prompt);
      ImGui::PopTextWrapPos();
      ImGui::EndTooltip();
    }
  }
  ImGui::SameLine(0.0f, 14.0f);
  const float right = ImGui::GetWindowContentRegionMax().x;
  // The room between the cursor and the Browse button. With the right edge at 600, the cursor at
  // 200 and 8 px spacing, 600 - 200 - 78 - 8 leaves 314 px; a narrow panel still gets 50.
  const float max_w = std::max(50.0f, right - ImGui::GetCursorPosX() - kBrowseW - th.space_sm);
  char shown[192];
  elide_left(s.msu1_dir[0] ? s.msu1_dir : "(not set)", max_w, shown, sizeof shown);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(to_imvec4(th.text_muted), "%s", shown);
  ImGui::SameLine(right - kBrowseW);
  if (text_button("Browse", ImVec2(kBrowseW, kSettingsButtonH))) {
    // The callback holds the model by pointer, so the model must still exist when it runs. A null
    // folder leaves the stored path as it was.
    ui_pick_folder(m, "Select MSU-1 music folder", [m](const char* folder) {
      if (folder) copy_str(m->settings.msu1_dir, sizeof m->settings.msu1_dir, folder);
    });
  }
}

// The provider's low-latency audio feature, when it offers one that may be shown.
bool find_buffer_feature(const VantorLauncherCModProvider* p, VantorLauncherCModFeature* out) {
  // The first feature that passes every check wins. When the result is false, `out` holds whatever
  // the last query left in it and must not be used.
  const int n = p->feature_count(p->user_data);
  for (int i = 0; i < n; ++i) {
    *out = VantorLauncherCModFeature{};
    if (!p->feature_get(p->user_data, i, out)) continue;
    if (std::strcmp(out->package_id, kBufferPackage) != 0 || std::strcmp(out->id, kBufferFeature) != 0) continue;
    // A locked (hidden) feature counts only outside locked mode and while enabled.
    if (out->locked && !(p->locked_mode == 0 && out->enabled)) continue;
    return true;
  }
  return false;
}

}  // namespace

// Tells panel_audio_draw whether optional rows need a panel that grows. The sample rate, volume
// and MSU-1 rows do not count, and a null model counts as short.
bool audio_panel_tall(const LauncherModel* m) {
  return m && (m->has_spu_quality || m->language_count > 0 || m->audio_device_count > 0);
}

// `th` is dereferenced and must not be null, while a null model just gives an empty panel.
// EndChild runs whatever BeginChild returned, as ImGui requires.
void panel_audio_draw(LauncherModel* m, const LauncherTheme* th) {
  const bool fill = g_settings_two_col && !audio_panel_tall(m);
  if (fill)
    imcompat::BeginChild("audio", ImVec2(0, 0), imcompat::kChildBorder,
                         ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  else
    imcompat::BeginChild("audio", ImVec2(0, 0), imcompat::kChildBorder | imcompat::kChildAutoResizeY,
                         ImGuiWindowFlags_NoScrollbar);
  draw_audio_controls(m, *th);
  imcompat::EndChild();
}

void draw_audio_controls(LauncherModel* m, const LauncherTheme& th) {
  if (!m) return;
  eyebrow_tracked("AUDIO");
  if (!(m->profile && m->profile->fixed_sample_rate)) {
    cycle_row(m, th, "Sample rate", launcher_model_cycle_freq, launcher_model_freq_label);
    imcompat::ItemTooltip("Choose the host audio output sample rate. Game and music speed stay unchanged.");
  }
  volume_row(m, th);
  if (m->audio_device_count > 0 && m->audio_devices) device_row(m, th);
  if (m->has_spu_quality) {
    row_label_right("High-quality SPU", th, ImGui::GetFrameHeight());
    bool on = m->settings.spu_high_quality != 0;
    if (ImGui::Checkbox("##spuhq", &on)) m->settings.spu_high_quality = m->settings.spu_high_quality ? 0 : 1;
    imcompat::ItemTooltip(
        "Enhance supported SPU voices after verification. CD/XA movie audio immediately uses the full original "
        "mix; other unsupported mixes fall back after verification. No extra delay is added.");
  }
  if (m->has_msu1) msu1_row(m, th);
  if (m->language_count > 0) {
    ImGui::Dummy(ImVec2(0, 6.0f));
    eyebrow_tracked("LOCALIZATION");
    cycle_row(m, th, "Language", launcher_model_cycle_language, launcher_model_language_label);
  }
  draw_audio_buffer_setting(m, th);
}

void draw_audio_buffer_setting(LauncherModel* m, const LauncherTheme& th) {
  const VantorLauncherCModProvider* p = m ? m->mod_provider : nullptr;
  // All four callbacks are required before anything is drawn, including feature_set, which is
  // called only once the slider moves.
  if (!p || !p->feature_count || !p->feature_get || !p->option_get || !p->feature_set) return;
  VantorLauncherCModFeature feature{};
  if (!find_buffer_feature(p, &feature)) return;

  ImGui::PushID("audio_buffer_settings");
  // Mods may change now (launcher_model_can_open_mods) and the feature is on.
  const bool editable = launcher_model_can_open_mods(m) && feature.enabled;
  ImGui::BeginDisabled(!editable);
  // Stops at the first index the provider refuses; the limit of 64 ends the loop even if it never
  // refuses one.
  for (int j = 0; j < kMaxOptions; ++j) {
    VantorLauncherCModOption option{};
    if (!p->option_get(p->user_data, feature.package_id, feature.id, j, &option)) break;
    // The slider call below passes no range, so the option is accepted only with exactly 20 to 180
    // in steps of 5. With another range it is not drawn.
    if (std::strcmp(option.id, "target_ms") == 0 && option.min == 20 && option.max == 180 && option.step == 5) {
      const bool read_only = option.disabled != 0;
      // Nested inside the outer disabled block: passing false here does not enable the row again
      // when the whole group is not editable.
      ImGui::BeginDisabled(read_only);
      row_label_right("Audio Buffer", th, kSettingsMinControlW);
      ImGui::SetNextItemWidth(kSettingsMinControlW);
      // The provider hands values over as text; strtol gives 0 when the text does not start with a
      // number.
      int value = int(std::strtol(option.value, nullptr, 10));
      if (draw_audio_buffer_slider("##buffer", &value) && !read_only) {
        char text[24];
        std::snprintf(text, sizeof text, "%d", value);
        // The option is read from the provider again on the next frame, so nothing is kept here
        // when the change is refused; the failure is only noted on the model.
        if (!p->feature_set(p->user_data, feature.package_id, feature.id, option.id, text)) mod_note_error(m);
      }
      ImGui::EndDisabled();
    } else if (std::strcmp(option.id, "diagnostics") == 0) {
      draw_mod_feature_option(m, feature, option);
    }
  }
  ImGui::EndDisabled();
  ImGui::TextDisabled("Applies at next game start.");
  ImGui::PopID();
}
