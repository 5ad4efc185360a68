// Temporary definitions until the real views are linked in.
#include <algorithm>
#include <cstdio>

#include "launcher/shell/settings_cyclers.h"

namespace {
const char* const kBuiltinAspect[3] = {"4:3 (Native)", "16:9 (Widescreen)", "21:9 (Ultrawide)"};
// Steps through a fixed list and wraps at its end; a value not on the list goes to `fallback`.
// With {960, 1280, 1600, 1920} and fallback 1280, 1920 gives 960 and 1000 gives 1280.
int next_in(int v, const int* order, int n, int fallback) {
  for (int i = 0; i < n; ++i)
    if (order[i] == v) return order[(i + 1) % n];
  return fallback;
}
bool in(int v, const int* order, int n) { return std::find(order, order + n, v) != order + n; }
// `n` must be above 0. A negative value counts as entry 0 and one past the end as the last entry,
// so with n = 3, -1 gives 1, 2 gives 0 and 7 gives 0. The modulo on 1 keeps a one-entry list at 0.
int wrap_next(int v, int n) { return v < 0 ? 1 % n : (std::min(v, n - 1) + 1) % n; }
}  // namespace

void launcher_model_cycle_scaling_filter(LauncherModel* m) {
  if (!m || !m->has_scaling_filter) return;
  LauncherSettings& s = m->settings;
  // The order is nearest, linear, sharp, nearest. Sharp is tested first, as in the label, so if
  // both flags are set the state counts as sharp and both are cleared.
  if (s.sharp_filter) s.sharp_filter = s.linear_filter = 0;
  else if (s.linear_filter) s.sharp_filter = 1, s.linear_filter = 0;
  else s.linear_filter = 1;
}
const char* launcher_model_scaling_filter_label(const LauncherModel* m) {
  if (!m) return "Nearest";
  return m->settings.sharp_filter ? "Sharp fractional" : m->settings.linear_filter ? "Linear" : "Nearest";
}
void launcher_model_cycle_display_layout(LauncherModel* m) {
  // The count is tested before the step because wrap_next divides by it.
  if (m && m->display_layout_labels && m->display_layout_count > 0)
    m->settings.display_layout = wrap_next(m->settings.display_layout, m->display_layout_count);
}
const char* launcher_model_display_layout_label(const LauncherModel* m) {
  if (!m || !m->display_layout_labels || m->display_layout_count <= 0) return "Default";
  // The clamp keeps a stored index from a longer list inside the array; the setting itself is not
  // corrected.
  return m->display_layout_labels[std::clamp(m->settings.display_layout, 0, m->display_layout_count - 1)];
}
void launcher_model_cycle_aspect(LauncherModel* m) {
  if (!m) return;
  LauncherSettings& s = m->settings;
  // The aspect stays put only when all three hold: the model asks for the lock, the user has it
  // on, and the window is fullscreen.
  if (m->aspect_locked_in_fullscreen && s.aspect_lock && s.fullscreen) return;
  // A list of labels from the host takes precedence, and the choice bits are then ignored.
  if (m->aspect_labels && m->aspect_count > 0) {
    s.display_aspect = wrap_next(s.display_aspect, m->aspect_count);
    return;
  }
  const int bits = m->aspect_choice_bits;
  if (!bits) return;
  // Bit value 2 allows entry 1 and bit value 4 allows entry 2; entry 0 can always be reached. With
  // both bits the cycle is 0, 1, 2, 0. With only 4 it is 0, 2, 0, and a stored 1 moves to 2. With
  // only 2 it is 0, 1, 0, and a stored 2 moves to 0.
  const int c = std::clamp(s.display_aspect, 0, 2);
  if ((bits & 2) && (bits & 4)) s.display_aspect = (c + 1) % 3;
  else if (bits & 4) s.display_aspect = c == 2 ? 0 : 2;
  else if (bits & 2) s.display_aspect = c == 0 ? 1 : 0;
  else s.display_aspect = 0;
}
const char* launcher_model_aspect_label(const LauncherModel* m) {
  if (m && m->aspect_labels && m->aspect_count > 0)
    return m->aspect_labels[std::clamp(m->settings.display_aspect, 0, m->aspect_count - 1)];
  return kBuiltinAspect[std::clamp(m ? m->settings.display_aspect : 0, 0, 2)];
}
void launcher_model_cycle_window_size(LauncherModel* m) {
  static const int order[] = {960, 1280, 1600, 1920};
  if (m) m->settings.window_width = next_in(m->settings.window_width, order, 4, 1280);
}
const char* launcher_model_window_size_label(const LauncherModel* m) {
  // The text lives in a static buffer, so the next call overwrites it; copy it to keep it. The
  // other labels built with snprintf work the same way.
  static char buf[48];
  const int w = m && m->settings.window_width > 0 ? m->settings.window_width : 960;
  const int a = m ? m->settings.display_aspect : 0;
  // Height follows from the width and the aspect in whole numbers: 960 gives 720 at aspect 0, 1280
  // gives 720 at aspect 1, and 1280 gives 548 at anything higher, the fraction being dropped.
  const int h = a <= 0 ? w * 3 / 4 : a == 1 ? w * 9 / 16 : w * 9 / 21;
  std::snprintf(buf, sizeof buf, "%d \xC3\x97 %d", w, h);
  return buf;
}
void launcher_model_cycle_supersampling(LauncherModel* m) {
  if (!m) return;
  const int v = m->settings.supersampling;
  // Runs 1, 2, 3, 4, 1. A value of 0 or less is taken as 1 and so moves to 2, matching the label,
  // which shows "1x" for it.
  m->settings.supersampling = v <= 0 ? 2 : v >= 4 ? 1 : v + 1;
}
const char* launcher_model_supersampling_label(const LauncherModel* m) {
  static char buf[8];
  const int v = m ? m->settings.supersampling : 1;
  if (v <= 1) return "1x";
  std::snprintf(buf, sizeof buf, "%dx", std::min(v, 4));
  return buf;
}
void launcher_model_cycle_aa(LauncherModel* m) {
  static const int order[] = {0, 2, 4, 8};
  // A sample count outside the list is reset to 0, "Off".
  if (m) m->settings.antialiasing = next_in(m->settings.antialiasing, order, 4, 0);
}
const char* launcher_model_aa_label(const LauncherModel* m) {
  switch (m ? m->settings.antialiasing : 0) {
    case 0: return "Off";
    case 2: return "2x";
    case 4: return "4x";
    case 8: return "8x";
    // A value the cycle does not offer, such as 16, is still shown as enabled.
    default: return "On";
  }
}
void launcher_model_toggle_texture_filter(LauncherModel* m) {
  if (!m) return;
  // A reference into the settings, so both branches below change the stored value directly.
  int& v = m->settings.texture_filter;
  if (m->texture_filter_values && m->texture_filter_count > 0) {
    const int n = m->texture_filter_count;
    // The setting holds a value from the host's list, not an index, so its position is looked up
    // first. With values {0, 3, 5}, 3 moves to 5 and 5 back to 0; an unlisted 4 starts again at 0.
    int at = -1;
    for (int i = 0; i < n && at < 0; ++i)
      if (m->texture_filter_values[i] == v) at = i;
    v = m->texture_filter_values[at < 0 ? 0 : (at + 1) % n];
  } else {
    v = v ? 0 : 1;
  }
}
const char* launcher_model_texture_filter_label(const LauncherModel* m) {
  if (m && m->texture_filter_values && m->texture_filter_labels && m->texture_filter_count > 0) {
    for (int i = 0; i < m->texture_filter_count; ++i)
      if (m->texture_filter_values[i] == m->settings.texture_filter) return m->texture_filter_labels[i];
    // An unlisted value shows the first label, although the cycle would only then move to that
    // first entry.
    return m->texture_filter_labels[0];
  }
  return m && m->settings.texture_filter ? "Bilinear" : "Nearest";
}
void launcher_model_cycle_fmv_filter(LauncherModel* m) {
  static const int order[] = {1, 2, 3, 4};
  if (m && m->has_fmv_filter) m->settings.fmv_filter = next_in(m->settings.fmv_filter, order, 4, 1);
}
const char* launcher_model_fmv_filter_label(const LauncherModel* m) {
  switch (m ? m->settings.fmv_filter : 0) {
    case 1: return "Nearest";
    case 2: return "Bilinear";
    case 3: return "Sharp";
    // Covers 4 and also each value outside 1 to 4, including the 0 used for a null model.
    default: return "Bicubic";
  }
}
void launcher_model_cycle_screen_kind(LauncherModel* m) {
  if (!m) return;
  // The profile's names count only when both the array and a positive count are there; otherwise
  // the four built-in names apply. The label uses the same test, so the cycle cannot step past the
  // list being shown.
  const int n = m->profile && m->profile->screen_kind_names && m->profile->screen_kind_count > 0
                    ? m->profile->screen_kind_count
                    : 4;
  m->settings.screen_model = wrap_next(m->settings.screen_model, n);
}
const char* launcher_model_screen_kind_label(const LauncherModel* m) {
  const bool own = m && m->profile && m->profile->screen_kind_names && m->profile->screen_kind_count > 0;
  const char* const* names = own ? m->profile->screen_kind_names : kScreenKindNames;
  const int n = own ? m->profile->screen_kind_count : 4;
  return names[std::clamp(m ? m->settings.screen_model : 0, 0, n - 1)];
}
void launcher_model_cycle_interp_fps(LauncherModel* m) {
  static const int order[] = {0, 90, 120, 144, 165, 240};
  // 0 is a real entry, shown as "Display refresh"; after 240 the cycle returns to it.
  if (m) m->settings.interp_fps = next_in(m->settings.interp_fps, order, 6, 90);
}
const char* launcher_model_interp_fps_label(const LauncherModel* m) {
  static char buf[16];
  const int v = m ? m->settings.interp_fps : 0;
  if (v == 0) return "Display refresh";
  std::snprintf(buf, sizeof buf, "%d fps", v);
  return buf;
}
void launcher_model_cycle_rewind_depth(LauncherModel* m) {
  static const int order[] = {50, 100, 150, 200};
  // The fallback 100 is the entry after 50, which is what the label shows for an unlisted depth,
  // so the first step looks like a normal one.
  if (m && m->has_rewind) m->settings.rewind_depth = next_in(m->settings.rewind_depth, order, 4, 100);
}
const char* launcher_model_rewind_depth_label(const LauncherModel* m) {
  static const int order[] = {50, 100, 150, 200};
  static char buf[16];
  const int v = m ? m->settings.rewind_depth : 0;
  std::snprintf(buf, sizeof buf, "%d", in(v, order, 4) ? v : 50);
  return buf;
}
void launcher_model_cycle_rewind_interval(LauncherModel* m) {
  static const int order[] = {1, 4, 8, 12, 15, 30};
  // Same pairing as for the depth: an unlisted interval is displayed as 15 and steps on to 30.
  if (m && m->has_rewind) m->settings.rewind_interval = next_in(m->settings.rewind_interval, order, 6, 30);
}
const char* launcher_model_rewind_interval_label(const LauncherModel* m) {
  static const int order[] = {1, 4, 8, 12, 15, 30};
  static char buf[16];
  const int v = m ? m->settings.rewind_interval : 0;
  std::snprintf(buf, sizeof buf, "%d", in(v, order, 6) ? v : 15);
  return buf;
}
// Looks for a text in order: the host's names with their optional labels, host labels alone, the
// profile's pair, then the built-in pair. With host names or labels in use, an index outside the
// list gives "".
const char* launcher_model_renderer_label_at(const LauncherModel* m, int32_t i) {
  if (!m) return "";
  if (m->renderer_names) {
    if (i < 0 || i >= m->renderer_count) return "";
    // A missing or empty label falls back to the renderer's name for that one entry.
    if (m->renderer_labels && m->renderer_labels[i] && m->renderer_labels[i][0]) return m->renderer_labels[i];
    return m->renderer_names[i] ? m->renderer_names[i] : "";
  }
  if (m->renderer_labels && m->renderer_count > 0)
    return i >= 0 && i < m->renderer_count ? m->renderer_labels[i] : "";
  // The profile supplies two labels, so each index other than 0 shows the second.
  if (m->profile && m->profile->renderer_labels) return m->profile->renderer_labels[i == 0 ? 0 : 1];
  return i == 0 ? "Software" : "OpenGL";
}
const char* launcher_model_renderer_label(const LauncherModel* m) {
  if (!m) return "";
  int i = m->settings.renderer;
  // Clamped only when there are labels without names; with names, an index out of range reaches
  // the lookup as it is and comes back as "".
  if (!m->renderer_names && m->renderer_labels && m->renderer_count > 0) i = std::clamp(i, 0, m->renderer_count - 1);
  return launcher_model_renderer_label_at(m, i);
}
const char* launcher_model_vsync_forced_off_by(const LauncherModel*) { return nullptr; }
