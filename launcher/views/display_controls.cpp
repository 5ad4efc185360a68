// The video panel: the "DISPLAY" rows of the settings page in the deep and
// the simple layout. Every row is a label on the left and a control at the
// panel's right edge (the settings row kit); each edits one field of the
// model's working settings copy in place.
#include "launcher/views/display_controls.h"

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "launcher/shell/pick_request.h"
#include "launcher/shell/settings_cyclers.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/settings_panels.h"
#include "launcher/views/shader_presets.h"
#include "launcher/views/toolkit.h"

namespace {

// One combo entry: `value` is what goes into the settings, `label` what the list shows. Some
// tables are also indexed by the stored value, so their order matters as noted below.
struct Choice {
  int32_t value;
  const char* label;
};

// row_window_scale looks up the label of scale v at index v - 1, so the entries must run from 1
// upwards without gaps.
constexpr Choice kScaleChoices[] = {{1, "1x"}, {2, "2x"}, {3, "3x"}, {4, "4x"}, {5, "5x"}, {6, "6x"}};
constexpr Choice kFullscreenChoices[] = {{0, "Off"}, {1, "Borderless"}, {2, "Exclusive"}};
// Indexed by the clamped fullscreen value, so the order must follow the values 0, 1 and 2 of
// kFullscreenChoices.
constexpr const char* kNames[] = {"Off", "Borderless", "Exclusive"};
// row_run_ahead uses the stored depth itself as the index, so entry n must hold the value n.
constexpr Choice kRunAheadChoices[] = {{0, "Off"}, {1, "1 frame"}, {2, "2 frames"}, {3, "3 frames"}, {4, "4 frames"}};
// The order is that of the list, not of the values. VRR must stay last: vsync_item_count drops it
// by shortening the table to three entries.
constexpr Choice kVsyncChoices[] = {{2, "Off"}, {1, "On"}, {3, "Adaptive"}, {4, "VRR"}};

constexpr const char* kTipSupersampling =
    "Internal-resolution SSAA.\nOffline: full software/GL supersampling.\nNetplay (OpenGL): present quality via GPU "
    "FBO;\nCPU VRAM authority stays at 1x for snaps/digests.";
constexpr const char* kTipFrameBlend =
    "Average each frame with the previous one.\nSteadies alternate-frame flicker transparency\n(thrusters, explosions) "
    "as a CRT would; costs a\nlittle motion ghosting.";
constexpr const char* kTipFmvHardPixels = "Antialiasing is off, so video is presented with hard pixels.";
constexpr const char* kTipRewind =
    "Preview earlier moments and continue from one (F8, or Select+R3).\nTurning rewind off clears the stored history.";
constexpr const char* kTipRewindBuffer =
    "How many local rewind snapshots to keep (50 / 100 / 150 / 200).\nKeeping more history uses more memory.\nTakes "
    "effect on the next launch.";
constexpr const char* kTipRewindInterval =
    "Frames between rewind snapshots (1 / 4 / 8 / 12 / 15 / 30).\nSmaller intervals give finer control when choosing "
    "a moment.\nTakes effect on the next launch.";
constexpr const char* kTipVsyncCheckbox =
    "On: the swap waits for the panel \xE2\x80\x94 no tearing.\nOff: swap immediately \xE2\x80\x94 lowest display "
    "latency, may tear.\n\nThe runtime still paces frames to the console's own rate either way, so Off does not run "
    "the game fast.";
constexpr const char* kTipVsyncCombo =
    "VRR: software-paced presentation for variable-refresh displays.\nOn: the swap waits for the panel \xE2\x80\x94 no "
    "tearing.\nOff: swap immediately \xE2\x80\x94 lowest display latency, may tear.\nAdaptive: vsync while the game "
    "keeps up, immediate when it drops below the refresh rate.\n\nThe runtime still paces frames to the console's own "
    "rate either way, so Off does not run the game fast.";
constexpr const char* kTipInternalResolution =
    "Renders the game at this height, not an upscale.\nCost grows with the square of the scale.\nMatch display uses "
    "your monitor's full resolution.\nApplies when the game starts.\nAuto renders at your monitor's resolution and "
    "steps down\nwhen the game would miss frames, then back up.\nNetplay: your view only; other players are "
    "unaffected.";
constexpr const char* kTipRunAhead =
    "Emulate ahead and show a frame from the future, so\nthe game's own input lag is hidden. Each frame of depth\ncosts "
    "one extra emulated frame -- start at 1.\n\nLocal only: the runtime turns it off during netplay,\nwhere a peer's "
    "input cannot be predicted.";
constexpr const char* kTipRenderThread =
    "Draws on a separate thread so the game keeps running while a frame renders.\nTurn off if you see stutter or "
    "glitches. Applies at next launch.";
constexpr const char* kTipPresentThread =
    "Shows finished frames from another thread so waiting for the display never stalls drawing.\nNeeds Render thread. "
    "Applies at next launch.";
constexpr const char* kTipSmoothMotion =
    "Adds extra in-between frames up to your display's refresh rate, made from the camera.\nAdds up to one frame of "
    "delay. Needs Render thread. Applies at next launch.";
constexpr const char* kTipScanlines =
    "Darkens the gaps between display lines for a CRT look.\nApplied at the console's own scanline pitch; cleanest "
    "when the\nwindow is at least twice the console's line count tall.";

using CycleFn = void (*)(LauncherModel*);
using LabelFn = const char* (*)(const LauncherModel*);

// Treats null and empty alike, for the model's optional texts and for list labels that should be
// passed over.
bool has_text(const char* s) { return s && s[0]; }

// The widest of the first `count` labels of a choice table.
float widest(const Choice* choices, size_t count) {
  int w = 0;
  // A smaller count leaves out the tail of the table: with 3, the VSync table is measured for
  // "Off", "On" and "Adaptive" only.
  for (size_t i = 0; i < count; ++i) w = std::max(w, text_width_px(choices[i].label));
  return float(w);
}

// A tooltip that also shows while the item is disabled, without the delay.
void tooltip_even_disabled(const char* text) {
  // ImGui reports a disabled item as not hovered unless this flag is given. The text goes through
  // "%s" so that a percent sign in it is not read as a format.
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", text);
}

// A cycle button row: muted label, then a 30-px button at the panel's edge
// showing `shown` (the label function's text unless given). The id of the
// button stays the same whatever it shows. True on the frame it is clicked
// (the cycler has then been applied).
bool cycle_row(LauncherModel* m, const LauncherTheme& th, const char* label, const char* scope, CycleFn cycle,
               LabelFn text, bool enabled = true, const char* shown = nullptr, const char* tip = nullptr) {
  const float w = settings_cycle_w(m, label, th, cycle, text);
  row_label_right(label, th, w);
  // The label serves as id scope unless the caller names one. Rows in the same panel need
  // different scopes, because every button here ends in the same "###cycle".
  ImGui::PushID(scope ? scope : label);
  char button[160];
  const char* now = shown ? shown : text(m);
  // ImGui builds the id only from "###" onwards and does not draw that part, so the value can
  // change without the button becoming another widget. A null text becomes an empty one.
  std::snprintf(button, sizeof button, "%s###cycle", now ? now : "");
  if (!enabled) ImGui::BeginDisabled();
  const bool clicked = text_button(button, ImVec2(w, kSettingsButtonH));
  if (!enabled) ImGui::EndDisabled();
  // A disabled button reports no click, so the cycler cannot run for a row that is waiting.
  if (clicked) cycle(m);
  if (tip) imcompat::ItemTooltip(tip);
  ImGui::PopID();
  return clicked;
}

// A checkbox row on an int field. With a capability pointer the click is
// ignored once the capability is no longer set. True when the box was clicked.
bool checkbox_row(const char* label, const char* id, int32_t* field, const LauncherTheme& th,
                  const bool8* capability = nullptr, const char* tip = nullptr) {
  // A checkbox is a square with sides of one frame height, so that is all the width the control
  // needs at the right edge.
  row_label_right(label, th, ImGui::GetFrameHeight());
  bool on = *field != 0;
  const bool clicked = ImGui::Checkbox(id, &on);
  // Any non-zero value shows as ticked, and a click stores exactly 1 or 0. Without a capability
  // pointer the click is accepted as it is; the return value reports the click even when it was
  // ignored.
  if (clicked && (!capability || *capability)) *field = on ? 1 : 0;
  if (tip) imcompat::ItemTooltip(tip);
  return clicked;
}

// Text in text_muted wrapped at the panel's edge.
void muted_wrapped(const LauncherTheme& th, const char* text) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(th.text_muted));
  // A wrap position of 0 means the right edge of the window's content, so the text follows the
  // panel's width.
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text);
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
}

void section_header() { eyebrow_tracked("DISPLAY"); }

void row_window_size(LauncherModel* m, const LauncherTheme& th) {
  cycle_row(m, th, "Window size", nullptr, launcher_model_cycle_window_size, launcher_model_window_size_label);
}

void row_integer_scaling(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_integer_scaling) return;
  checkbox_row("Integer scaling", "##intscale", &m->settings.integer_scaling, th, &m->has_integer_scaling);
}

// The renderer items: the configuration's names, else its labels, else two.
int renderer_item_count(const LauncherModel* m) {
  // With names the count is returned unchecked; row_renderer has already left when it is zero or
  // less. The last fallback of two gives indexes 0 and 1, the same limit the selection code uses.
  if (m->renderer_names) return m->renderer_count;
  if (m->renderer_labels && m->renderer_count > 0) return m->renderer_count;
  return 2;
}

void row_renderer(LauncherModel* m, const LauncherTheme& th) {
  // any_deep_display tests the same condition in the opposite sense; the two must change together,
  // or the deep layout could be chosen for a renderer row that does not appear.
  if (!m->has_renderer_choice || (m->renderer_names && m->renderer_count <= 0)) return;
  const int n = renderer_item_count(m);
  int wide = 0;
  // Every label is measured, not just the current one, so the combo keeps its width when another
  // renderer is picked.
  for (int i = 0; i < n; ++i) wide = std::max(wide, text_width_px(launcher_model_renderer_label_at(m, i)));
  const float w = settings_fit_w("Renderer", th, float(wide), true);
  row_label_right("Renderer", th, w);
  ImGui::SetNextItemWidth(w);
  const char* preview = launcher_model_renderer_label(m);
  if (!preview) preview = "";
  if (imcompat::BeginCombo("##renderer", preview)) {
    for (int i = 0; i < n; ++i) {
      const char* item = launcher_model_renderer_label_at(m, i);
      // A blank label is passed over but still uses up its index, so the stored number keeps
      // pointing at the right renderer.
      if (!has_text(item)) continue;
      ImGui::PushID(i);
      if (ImGui::Selectable(item, m->settings.renderer == i) && m->has_renderer_choice) {
        if (m->renderer_names) {
          if (m->renderer_count > 0) {
            // With a name list both the index and the name are stored, and they are taken from the
            // same entry so that they agree.
            const int k = std::min(i, m->renderer_count - 1);
            m->settings.renderer = k;
            copy_str(m->settings.renderer_name, sizeof m->settings.renderer_name, m->renderer_names[k]);
          }
        } else {
          // Without names the last valid index comes from the labels, or is 1 for the two fallback
          // items. The stored name is emptied so that an earlier one does not stay beside the new
          // index.
          const int last = (m->renderer_labels && m->renderer_count > 0) ? m->renderer_count - 1 : 1;
          m->settings.renderer = std::min(i, last);
          m->settings.renderer_name[0] = 0;
        }
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  imcompat::ItemTooltip(preview);
  if (has_text(m->renderer_note)) muted_wrapped(th, m->renderer_note);
}

// Both arrays and a positive count are needed. Otherwise draw_deep shows the supersampling row in
// place of the list.
bool internal_scale_list(const LauncherModel* m) {
  return m->internal_scale_labels && m->internal_scale_values && m->internal_scale_count > 0;
}

// Call only when internal_scale_list holds, since both arrays are read without a check. The
// setting stores the entry's value, not its position: with the values 1, 2 and 4, picking the
// third entry stores 4.
void row_internal_resolution(LauncherModel* m, const LauncherTheme& th) {
  const int n = m->internal_scale_count;
  int wide = 0;
  int match = -1;
  for (int i = 0; i < n; ++i) {
    if (has_text(m->internal_scale_labels[i]))
      wide = std::max(wide, text_width_px(m->internal_scale_labels[i]));
    // The first entry with the stored value wins, so duplicates do not highlight twice. If none
    // matches, the index stays -1, the preview is empty and no entry is highlighted.
    if (match < 0 && m->internal_scale_values[i] == m->settings.internal_scale) match = i;
  }
  const float w = settings_fit_w("Internal resolution", th, float(wide), true);
  row_label_right("Internal resolution", th, w);
  ImGui::SetNextItemWidth(w);
  const char* preview = match >= 0 && m->internal_scale_labels[match] ? m->internal_scale_labels[match] : "";
  if (imcompat::BeginCombo("##internal_resolution", preview)) {
    for (int i = 0; i < n; ++i) {
      if (!has_text(m->internal_scale_labels[i])) continue;
      ImGui::PushID(i);
      if (ImGui::Selectable(m->internal_scale_labels[i], i == match))
        m->settings.internal_scale = m->internal_scale_values[i];
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  imcompat::ItemTooltip(kTipInternalResolution);
  if (has_text(m->internal_scale_note)) muted_wrapped(th, m->internal_scale_note);
}

void row_supersampling(LauncherModel* m, const LauncherTheme& th) {
  cycle_row(m, th, "Supersampling", "supersampling", launcher_model_cycle_supersampling,
            launcher_model_supersampling_label, true, nullptr, kTipSupersampling);
}

void row_screen_layout(LauncherModel* m, const LauncherTheme& th) {
  if (m->display_layout_count <= 0) return;
  cycle_row(m, th, "Screen layout", "screen_layout", launcher_model_cycle_display_layout,
            launcher_model_display_layout_label);
}

void row_linear_filtering(LauncherModel* m, const LauncherTheme& th) {
  row_label_right("Linear filtering", th, ImGui::GetFrameHeight());
  bool on = m->settings.linear_filter != 0;
  if (ImGui::Checkbox("##filter", &on)) {
    m->settings.linear_filter = on ? 1 : 0;
    if (on && m->has_scaling_filter) m->settings.sharp_filter = 0;
  }
}

void row_scaling_filter(LauncherModel* m, const LauncherTheme& th) {
  cycle_row(m, th, "Scaling filter", nullptr, launcher_model_cycle_scaling_filter, launcher_model_scaling_filter_label);
}

// Deep layout: scaling filter, else texture filtering, else linear filtering.
void rows_filter_deep(LauncherModel* m, const LauncherTheme& th) {
  if (m->has_scaling_filter) {
    row_scaling_filter(m, th);
  } else if (m->has_texture_filter) {
    cycle_row(m, th, "Texture filtering", nullptr, launcher_model_toggle_texture_filter,
              launcher_model_texture_filter_label);
  } else if (!m->no_linear_filter_row) {
    row_linear_filtering(m, th);
  }
}

void row_frame_blend(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_frame_blend) return;
  checkbox_row("Frame blending", "##frame_blend", &m->settings.frame_blend, th, &m->has_frame_blend, kTipFrameBlend);
}

void row_affine(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_affine_filter) return;
  checkbox_row("Affine background smoothing", "##affine_filter", &m->settings.affine_filter, th,
               &m->has_affine_filter);
}

void row_antialiasing(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_antialiasing) return;
  cycle_row(m, th, "Antialiasing", "antialiasing", launcher_model_cycle_aa, launcher_model_aa_label);
}

// FMV filtering: with antialiasing available but off, video is drawn with
// hard pixels whatever the filter says, so the row reads "Nearest" and waits.
void row_fmv_filter(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_fmv_filter) return;
  // Without the antialiasing capability its stored value is ignored, and the filter row stays
  // usable.
  const bool hard_pixels = m->has_antialiasing && m->settings.antialiasing == 0;
  const float w = settings_cycle_w(m, "FMV filtering", th, launcher_model_cycle_fmv_filter,
                                   launcher_model_fmv_filter_label);
  row_label_right("FMV filtering", th, w);
  ImGui::PushID("fmv_filter");
  char button[96];
  std::snprintf(button, sizeof button, "%s###cycle", hard_pixels ? "Nearest" : launcher_model_fmv_filter_label(m));
  if (hard_pixels) ImGui::BeginDisabled();
  const bool clicked = text_button(button, ImVec2(w, kSettingsButtonH));
  if (hard_pixels) ImGui::EndDisabled();
  // The stored filter is not touched while the row waits, so the earlier choice shows again once
  // antialiasing is switched on.
  if (clicked && !hard_pixels) launcher_model_cycle_fmv_filter(m);
  // The button is disabled in this state, so the reason is shown through the helper that also
  // answers for disabled items.
  if (hard_pixels) tooltip_even_disabled(kTipFmvHardPixels);
  ImGui::PopID();
}

void row_screen_model(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_screen_model) return;
  cycle_row(m, th, "Screen model", nullptr, launcher_model_cycle_screen_kind, launcher_model_screen_kind_label);
}

void rows_scanlines(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_scanlines) return;
  row_label("Scanlines", th);
  bool on = m->settings.scanlines != 0;
  if (ImGui::Checkbox("##scanlines", &on) && m->has_scanlines) {
    m->settings.scanlines = on ? 1 : 0;
    // A strength of 0 would switch scanlines on without any darkening, so the first tick starts at
    // 50. A strength already set is kept.
    if (on && m->settings.scanline_strength == 0) m->settings.scanline_strength = 50;
  }
  imcompat::ItemTooltip(kTipScanlines);
  // Read after the checkbox, so the strength row appears or goes in the same frame as the click.
  if (!m->settings.scanlines) return;
  row_label("Scanline strength", th);
  ImGui::PushID("scanline_strength");
  int v = m->settings.scanline_strength;
  // Only the local copy is corrected: a stored 0 or 140 shows as 50 and stays stored until the
  // slider is moved.
  if (v < 1 || v > 100) v = 50;
  ImGui::SetNextItemWidth(kSettingsMinControlW);
  // ImGui lets a number be typed into a slider, and that number can lie outside the range, hence
  // the clamp. The doubled percent sign prints a single one after the value.
  if (ImGui::SliderInt("##scanline_strength", &v, 1, 100, "%d%%") && m->has_scanlines)
    m->settings.scanline_strength = std::clamp(v, 1, 100);
  ImGui::PopID();
}

void rows_frame_interpolation(LauncherModel* m, const LauncherTheme& th) {
  // The rows are left out for renderer 0, whatever the stored setting says. The target row follows
  // only while interpolation is on.
  if (!m->has_frame_interpolation || m->settings.renderer == 0) return;
  checkbox_row("Frame interpolation", "##fi", &m->settings.frame_interpolation, th);
  if (!m->settings.frame_interpolation) return;
  cycle_row(m, th, "Presentation target", nullptr, launcher_model_cycle_interp_fps, launcher_model_interp_fps_label);
}

size_t vsync_item_count(const LauncherModel* m) { return m->has_vrr ? 4 : 3; }

void row_vsync_combo(LauncherModel* m, const LauncherTheme& th) {
  const float w = settings_fit_w("VSync", th, widest(kVsyncChoices, vsync_item_count(m)), true);
  row_label_right("VSync", th, w);
  ImGui::SetNextItemWidth(w);
  const int v = m->settings.vsync_mode;
  // Values other than 2, 3 and 4 read as "On", including 0. A stored 4 still shows "VRR" when the
  // display list has no such entry; then no entry is highlighted.
  const char* preview = v == 3 ? "Adaptive" : v == 4 ? "VRR" : v == 2 ? "Off" : "On";
  if (imcompat::BeginCombo("##vsync_mode", preview)) {
    for (size_t i = 0; i < vsync_item_count(m); ++i) {
      const Choice& c = kVsyncChoices[i];
      // The value is checked against the capabilities again before it is stored, so 4 is accepted
      // only with has_vrr.
      if (ImGui::Selectable(c.label, c.value == v) && m->has_vsync_mode &&
          ((c.value >= 1 && c.value <= 3) || (c.value == 4 && m->has_vrr)))
        m->settings.vsync_mode = c.value;
    }
    ImGui::EndCombo();
  }
  imcompat::ItemTooltip(kTipVsyncCombo);
}

void row_vsync_checkbox(LauncherModel* m, const LauncherTheme& th) {
  row_label_right("VSync", th, ImGui::GetFrameHeight());
  // Mode 2 is off, and every other mode shows as ticked, Adaptive and VRR included.
  bool on = m->settings.vsync_mode != 2;
  if (ImGui::Checkbox("##vsync", &on) && m->has_vsync_mode)
    m->settings.vsync_mode = m->settings.vsync_mode == 2 ? 1 : 2;
  imcompat::ItemTooltip(kTipVsyncCheckbox);
}

void row_skip_fmv(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_skip_fmv) return;
  checkbox_row("Skip FMVs", "##skipfmv", &m->settings.skip_fmv, th);
}

// Rewind: the buffer and interval wait (keeping their values) while the box
// is off.
void rows_rewind(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_rewind) return;
  checkbox_row("Rewind", "##rewind_enabled", &m->settings.rewind_enabled, th, &m->has_rewind, kTipRewind);
  // Taken after the checkbox has run, so both rows below are enabled or disabled in the frame of
  // the click.
  const bool on = m->settings.rewind_enabled != 0;
  cycle_row(m, th, "Rewind buffer", nullptr, launcher_model_cycle_rewind_depth, launcher_model_rewind_depth_label, on,
            nullptr, kTipRewindBuffer);
  cycle_row(m, th, "Rewind interval", nullptr, launcher_model_cycle_rewind_interval,
            launcher_model_rewind_interval_label, on, nullptr, kTipRewindInterval);
}

// The folder's last component: the text after the last separator that is
// followed by more text ("packs/" for ".../packs/").
const char* last_component(const char* path) {
  // For "mods/packs/" the first slash is followed by "p", so the result starts there; the last one
  // is followed by the terminator and is passed over. Without a separator the whole path is
  // returned. The result points into `path` and is valid only as long as it is.
  const char* out = path;
  for (const char* p = path; *p; ++p)
    if ((*p == '/' || *p == '\\') && p[1]) out = p + 1;
  return out;
}

// The HD textures box, then 14 px further the pack folder's text in
// text_muted, cut at the left to the rest of the line less `reserve`, but
// never to less than `least`.
void hd_box_and_folder(LauncherModel* m, const LauncherTheme& th, const char* box, const char* folder_text,
                       float reserve, float least) {
  bool on = m->settings.hd_textures != 0;
  if (ImGui::Checkbox(box, &on) && m->has_hd_textures) m->settings.hd_textures = on ? 1 : 0;
  ImGui::SameLine(0.0f, 14.0f);
  char shown[192];
  // With 300 px left on the line and 86 reserved, the text gets 214 px. With 100 px left only 14
  // would remain, so `least` raises it to 50 in the simple layout.
  elide_left(folder_text, std::max(least, ImGui::GetContentRegionAvail().x - reserve), shown, sizeof shown);
  ImGui::AlignTextToFramePadding();
  ImGui::TextColored(to_imvec4(th.text_muted), "%s", shown);
}

void row_hd_textures_deep(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_hd_textures) return;
  const char* dir = m->settings.hd_pack_dir;
  // Nothing follows the text on this line, so no room is reserved. Only the last folder name is
  // shown, and the tooltip gives the full path.
  hd_box_and_folder(m, th, "HD textures", dir[0] ? last_component(dir) : "(none selected)", 0.0f, 0.0f);
  if (dir[0]) imcompat::ItemTooltip(dir);
}

void row_hd_texture_pack(LauncherModel* m, const LauncherTheme& th) {
  if (!m->has_hd_textures) return;
  const char* dir = m->settings.hd_pack_dir;
  // The reserved 78 px is the width of the Browse button, which is used twice more below; all
  // three must stay equal, or the path and the button overlap or drift apart.
  hd_box_and_folder(m, th, "HD texture pack", dir[0] ? dir : "(not set)", 78.0f + th.space_sm, 50.0f);
  ImGui::SameLine();
  ImGui::SetCursorPosX(ImGui::GetWindowContentRegionMax().x - 78.0f);
  if (text_button("Browse", ImVec2(78.0f, kSettingsButtonH))) {
    // The callback reaches the settings through the model pointer, so the model must outlive the
    // request. A null folder changes nothing.
    ui_pick_folder(m, "Select HD pack folder (contains hires.txt)", [m](const char* folder) {
      if (folder) copy_str(m->settings.hd_pack_dir, sizeof m->settings.hd_pack_dir, folder);
    });
  }
}

void row_vsync(LauncherModel* m, const LauncherTheme& th, bool deep) {
  if (!m->has_vsync_mode) return;
  // When a mod forces VSync off, its notice takes the place of the control, so the stored mode
  // cannot be edited meanwhile.
  if (draw_vsync_overridden_row(m, th)) return;
  if (deep) row_vsync_combo(m, th);
  else row_vsync_checkbox(m, th);
}

// The order of the calls is the order on screen. Most rows test their own capability and draw
// nothing without it; the conditions written here cover rows that do not, or choose between two
// rows.
void draw_deep(LauncherModel* m, const LauncherTheme& th) {
  section_header();
  if (m->has_window_size) row_window_size(m, th);
  else row_window_scale(m, th);
  row_integer_scaling(m, th);
  row_renderer(m, th);
  // Comes after the renderer row because it depends on the selected renderer: a new choice shows
  // or hides these rows in the same frame.
  draw_render_pipeline_controls(m, th);
  if (m->has_internal_resolution) {
    if (internal_scale_list(m)) row_internal_resolution(m, th);
    else row_supersampling(m, th);
  }
  row_fullscreen(m, th);
  row_screen_layout(m, th);
  draw_aspect_row(m, th);
  rows_filter_deep(m, th);
  row_frame_blend(m, th);
  row_antialiasing(m, th);
  row_fmv_filter(m, th);
  row_affine(m, th);
  draw_shader_row(m, th);
  row_screen_model(m, th);
  rows_scanlines(m, th);
  rows_frame_interpolation(m, th);
  row_vsync(m, th, true);
  row_skip_fmv(m, th);
  rows_rewind(m, th);
  // row_run_ahead tests the capability only before it stores the value, not before it draws, so
  // the test must stay at the call.
  if (m->has_run_ahead) row_run_ahead(m, th);
  row_hd_textures_deep(m, th);
}

// Used when any_deep_display is false, so rows such as rewind, scanlines or antialiasing are not
// called: having one of them would already have selected the deep layout.
void draw_simple(LauncherModel* m, const LauncherTheme& th) {
  section_header();
  row_window_scale(m, th);
  draw_render_pipeline_controls(m, th);
  row_fullscreen(m, th);
  row_screen_layout(m, th);
  draw_aspect_row(m, th);
  row_integer_scaling(m, th);
  if (m->has_scaling_filter) row_scaling_filter(m, th);
  else if (!m->no_linear_filter_row) row_linear_filtering(m, th);
  row_affine(m, th);
  row_frame_blend(m, th);
  if (m->has_run_ahead) row_run_ahead(m, th);
  row_vsync(m, th, false);
  draw_shader_row(m, th);
  row_hd_texture_pack(m, th);
}

}  // namespace

// One of these capabilities is enough for the deep layout. A row that exists only in draw_deep
// needs its capability listed here, or it will not appear when it is the only one.
bool any_deep_display(const LauncherModel* m) {
  return m->has_window_size || (m->has_renderer_choice && (!m->renderer_names || m->renderer_count > 0)) ||
         m->has_internal_resolution || m->has_antialiasing || m->has_texture_filter || m->has_screen_model ||
         m->has_scanlines || m->has_fmv_filter || m->has_frame_interpolation || m->has_rewind || m->has_skip_fmv;
}

// Adds the optional rows that leave the simple layout in place but still make the panel long. Its
// aspect test matches the one at the top of draw_aspect_row.
bool display_panel_tall(const LauncherModel* m) {
  return any_deep_display(m) || (m->aspect_labels && m->aspect_count > 0) || m->aspect_choice_bits != 0 ||
         m->has_shader || m->has_scaling_filter || m->has_affine_filter || m->has_frame_blend || m->has_vsync_mode ||
         m->has_run_ahead || m->has_integer_scaling || m->has_hd_textures || m->display_layout_count > 0;
}

// The choice rests on capabilities and list counts, not on stored settings, so editing a row does
// not switch the layout.
void draw_display_controls(LauncherModel* m, const LauncherTheme& th) {
  if (any_deep_display(m)) draw_deep(m, th);
  else draw_simple(m, th);
}

void panel_video_draw(LauncherModel* m, const LauncherTheme* th) {
  // Beside a short audio panel in two columns the child fills its fixed
  // container and never scrolls; otherwise it grows with its rows.
  const bool fill = !display_panel_tall(m) && g_settings_two_col;
  // Without the auto-resize flag the child takes the height of its container, and the window flags
  // then keep the wheel and scrollbar from moving it.
  const int child_flags = imcompat::kChildBorder | (fill ? 0 : imcompat::kChildAutoResizeY);
  const ImGuiWindowFlags window_flags = fill ? ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse : 0;
  imcompat::BeginChild("disp", ImVec2(0, 0), child_flags, window_flags);
  draw_display_controls(m, *th);
  imcompat::EndChild();
}

// "Window scale": the launcher offers 1x..6x; any other stored value is
// brought into that range as soon as the row is drawn.
void row_window_scale(LauncherModel* m, const LauncherTheme& th) {
  const float w = settings_fit_w("Window scale", th, widest(kScaleChoices, std::size(kScaleChoices)), true);
  row_label_right("Window scale", th, w);
  int v = m->settings.window_scale;
  // Scale 3 is found at index 2. Values below 2 read as "1x", and a value above 6 gives an empty
  // preview for the one frame before the clamp below corrects it.
  const char* preview = v < 2 ? "1x" : v <= 6 ? kScaleChoices[v - 1].label : "";
  ImGui::SetNextItemWidth(w);
  if (imcompat::BeginCombo("##window_scale", preview)) {
    for (const Choice& c : kScaleChoices)
      if (ImGui::Selectable(c.label, c.value == v)) v = c.value;
    ImGui::EndCombo();
  }
  // Stored on every draw, not just after a pick: 0 becomes 1 and 9 becomes 6 even if the list is
  // never opened.
  m->settings.window_scale = std::clamp(v, 1, 6);
}

void row_fullscreen(LauncherModel* m, const LauncherTheme& th) {
  const float w = settings_fit_w("Fullscreen", th, widest(kFullscreenChoices, std::size(kFullscreenChoices)), true);
  row_label_right("Fullscreen", th, w);
  const int v = m->settings.fullscreen;
  ImGui::SetNextItemWidth(w);
  // The clamp keeps the lookup inside the three names. The setting itself is not corrected here: a
  // stored 5 reads "Exclusive" with no entry highlighted until one is picked.
  if (imcompat::BeginCombo("##fullscreen", kNames[std::clamp(v, 0, 2)])) {
    for (const Choice& c : kFullscreenChoices)
      if (ImGui::Selectable(c.label, c.value == v)) m->settings.fullscreen = std::clamp(c.value, 0, 2);
    ImGui::EndCombo();
  }
}

void row_run_ahead(LauncherModel* m, const LauncherTheme& th) {
  const float w = settings_fit_w("Run-ahead", th, widest(kRunAheadChoices, std::size(kRunAheadChoices)), true);
  row_label_right("Run-ahead", th, w);
  int v = m->settings.run_ahead;
  ImGui::SetNextItemWidth(w);
  // A depth outside 0 to 4 must not be used as an index, so it shows as blank.
  if (imcompat::BeginCombo("##run_ahead", v >= 0 && v <= 4 ? kRunAheadChoices[v].label : "")) {
    for (const Choice& c : kRunAheadChoices)
      if (ImGui::Selectable(c.label, c.value == v)) v = c.value;
    ImGui::EndCombo();
  }
  imcompat::ItemTooltip(kTipRunAhead);
  // Like the window scale, this is stored on every draw, so a stored 7 becomes 4 as soon as the
  // row is shown.
  if (m->has_run_ahead) m->settings.run_ahead = std::clamp(v, 0, 4);
}

void draw_aspect_row(LauncherModel* m, const LauncherTheme& th) {
  // Either a label list or a set of choice bits is enough for the row. With neither there is
  // nothing to cycle through.
  if (!((m->aspect_labels && m->aspect_count > 0) || m->aspect_choice_bits != 0)) return;
  const char* label = has_text(m->aspect_row_label) ? m->aspect_row_label : "Aspect ratio";
  const float w = settings_cycle_w(m, label, th, launcher_model_cycle_aspect, launcher_model_aspect_label);
  const float tag_w = float(text_width_px("EXPERIMENTAL"));
  // The tag stands to the right of the button, so its width and the 8 px gap are reserved too. A
  // 120 px button with a 100 px tag needs 228 px.
  row_label_right(label, th, m->aspect_experimental ? w + tag_w + 8.0f : w);
  // A fixed scope, because the row's label can come from the model and may differ between
  // configurations.
  ImGui::PushID("aspect_ratio");
  char button[160];
  const char* now = launcher_model_aspect_label(m);
  std::snprintf(button, sizeof button, "%s###cycle", now ? now : "");
  if (text_button(button, ImVec2(w, kSettingsButtonH))) launcher_model_cycle_aspect(m);
  if (m->aspect_experimental) {
    // Read while the button is still the last item. Half the difference between button height and
    // font size centres the tag: 30 and 16 px give an offset of 7.
    const float text_y = ImGui::GetItemRectMin().y + (kSettingsButtonH - ImGui::GetFontSize()) * 0.5f;
    ImGui::SameLine(0.0f, 8.0f);
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, text_y));
    ImGui::TextColored(to_imvec4(th.warning), "EXPERIMENTAL");
  }
  if (has_text(m->aspect_tooltip)) imcompat::ItemTooltip(m->aspect_tooltip);
  ImGui::PopID();
}

void draw_render_pipeline_controls(LauncherModel* m, const LauncherTheme& th) {
  // These rows belong to renderer index 1 only. Hiding them leaves their stored values untouched.
  if (!m->has_render_threads || m->settings.renderer != 1) return;
  checkbox_row("Render thread", "##render_thread", &m->settings.render_thread, th, nullptr, kTipRenderThread);
  // Presenting and smoothing run on the render thread's frames; their rows
  // wait while it is off and still explain themselves on hover.
  const bool off = m->settings.render_thread == 0;
  // The row is drawn without a tip of its own, so the text is not shown twice. The disabled block
  // must be closed before the tooltip is chosen, otherwise an off row would dim more than itself.
  auto row = [&](const char* label, const char* id, int32_t* field, const char* tip) {
    if (off) ImGui::BeginDisabled();
    checkbox_row(label, id, field, th);
    if (off) ImGui::EndDisabled();
    if (off) tooltip_even_disabled(tip);
    else imcompat::ItemTooltip(tip);
  };
  row("Present thread", "##present_thread", &m->settings.present_thread, kTipPresentThread);
  if (!m->no_smooth_motion) row("Smooth motion", "##frame_generation", &m->settings.smooth_motion, kTipSmoothMotion);
}

bool draw_vsync_overridden_row(LauncherModel* m, const LauncherTheme& th) {
  // A null result means that no feature forces VSync off; the caller then draws its normal
  // control. Otherwise the text is the name shown in the note.
  const char* feature = launcher_model_vsync_forced_off_by(m);
  if (!feature) return false;
  // The same measurement as in row_vsync_combo, so the control keeps its width when the forced
  // state comes or goes.
  const float w = settings_fit_w("VSync", th, widest(kVsyncChoices, vsync_item_count(m)), true);
  row_label_right("VSync", th, w);
  ImGui::SetNextItemWidth(w);
  ImGui::BeginDisabled();
  // Only the look of a combo set to "Off". It has an id of its own, and vsync_mode is not written,
  // so the user's mode is still there when the mod is switched off.
  if (imcompat::BeginCombo("##vsync_overridden", "Off")) ImGui::EndCombo();
  ImGui::EndDisabled();
  char note[256];
  // snprintf cuts a long feature name to fit the buffer and still terminates the text.
  std::snprintf(note, sizeof note, "%s %s", "Off while this mod is on:", feature);
  muted_wrapped(th, note);
  return true;
}
