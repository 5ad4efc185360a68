// The settings cyclers and their labels, the renderer-label lookups, the
// shader-path setter and the forced-VSync query.
#include "launcher/shell/settings_cyclers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "launcher/mod_provider.h"

// Steps one choice at a time through the working settings and turns the stored number back into
// display text. Choices with fixed values go through next_in, which searches an order table, while
// choices that are list positions go through next_index and clamp_index. A cycler and its label
// read the same field and the same tables but are independent calls, so their treatment of an
// unlisted value has to be kept in agreement by hand. Lists supplied by the model or its profile
// come before the built-in texts. Nothing here saves settings; the cyclers only change the model
// in memory.
const int32_t kInterpFpsTable[6] = {0, 90, 120, 144, 165, 240};
const char* const kAspectLabels[3] = {"4:3 (Native)", "16:9 (Widescreen)", "21:9 (Ultrawide)"};

namespace {

// The array order is the step order, not a numeric one: 32040 stands last, so it follows 48000 and
// wraps to 32000.
constexpr int32_t kFreqOrder[] = {32000, 44100, 48000, 32040};
constexpr int32_t kWindowWidthOrder[] = {960, 1280, 1600, 1920};
constexpr int32_t kAaOrder[] = {0, 2, 4, 8};
// The rewind orders serve both the step and the label, so a value added here becomes selectable
// and printable at once.
constexpr int32_t kRewindDepthOrder[] = {50, 100, 150, 200};
constexpr int32_t kRewindIntervalOrder[] = {1, 4, 8, 12, 15, 30};

// The value after `v` in a fixed order, wrapping; a value not in the order is
// replaced by `fallback`, where the order continues from.
template <size_t N>
int32_t next_in(const int32_t (&order)[N], int32_t v, int32_t fallback) {
  for (size_t i = 0; i < N; ++i)
    if (order[i] == v) return order[(i + 1) % N];
  return fallback;
}
template <size_t N>
bool is_in(const int32_t (&order)[N], int32_t v) {
  return std::find(std::begin(order), std::end(order), v) != std::end(order);
}

// The list cyclers' step over n entries: a negative value lies before the
// first entry (next is 1), a value past the end counts as the last one.
int32_t next_index(int32_t v, int32_t n) {
  // The modulo keeps a one-entry list valid: 1 % 1 is 0, where a plain 1 would lie past the end.
  if (v < 0) return 1 % n;
  // Limiting v before adding makes an oversized value wrap to the start and keeps v + 1 from
  // overflowing. With n = 3, a stored 7 counts as 2 and steps to 0. n must be at least 1, which
  // the callers check first.
  return (std::min(v, n - 1) + 1) % n;
}
// Needs n >= 1, since std::clamp is undefined when its upper bound is below its lower one.
int32_t clamp_index(int32_t v, int32_t n) { return std::clamp(v, 0, n - 1); }

const char* or_empty(const char* s) { return s ? s : ""; }

}  // namespace

void launcher_model_cycle_scaling_filter(LauncherModel* m) {
  if (!m || !m->has_scaling_filter) return;
  LauncherSettings& s = m->settings;
  // Sharp is tested before linear here and in the label, so with both flags set the choice counts
  // as sharp. Both are cleared, or the next state would read as Linear instead of Nearest.
  if (s.sharp_filter) {  // Sharp fractional (also with linear set) -> Nearest
    s.sharp_filter = 0;
    s.linear_filter = 0;
  } else if (s.linear_filter) {
    s.linear_filter = 0;
    s.sharp_filter = 1;
  } else {
    s.linear_filter = 1;
  }
}

const char* launcher_model_scaling_filter_label(const LauncherModel* m) {
  if (!m) return "Nearest";
  if (m->settings.sharp_filter) return "Sharp fractional";
  return m->settings.linear_filter ? "Linear" : "Nearest";
}

void launcher_model_cycle_display_layout(LauncherModel* m) {
  if (!m || !m->display_layout_labels || m->display_layout_count <= 0) return;
  m->settings.display_layout = next_index(m->settings.display_layout, m->display_layout_count);
}

const char* launcher_model_display_layout_label(const LauncherModel* m) {
  if (!m || !m->display_layout_labels || m->display_layout_count <= 0) return "Default";
  return or_empty(m->display_layout_labels[clamp_index(m->settings.display_layout, m->display_layout_count)]);
}

void launcher_model_cycle_aspect(LauncherModel* m) {
  if (!m) return;
  LauncherSettings& s = m->settings;
  // All three conditions must hold; with the lock setting on, a windowed display can still change
  // its aspect.
  if (m->aspect_locked_in_fullscreen && s.aspect_lock && s.fullscreen) return;
  // A label list from the model replaces the built-in three choices altogether, and
  // aspect_choice_bits is then not consulted.
  if (m->aspect_labels && m->aspect_count > 0) {
    s.display_aspect = next_index(s.display_aspect, m->aspect_count);
    return;
  }
  // Bit value 2 offers 16:9 and bit value 4 offers 21:9, while 4:3 is the choice every cycle
  // returns to. With no bits set the stored aspect stays as it is.
  const int32_t bits = m->aspect_choice_bits;
  if (bits == 0) return;
  // Clamped first so that the steps below see only 0, 1 or 2. With only 21:9 offered, a stored 1
  // moves to 2; with only 16:9 offered, a stored 2 moves to 0.
  const int32_t c = std::clamp(s.display_aspect, 0, 2);
  const bool wide = (bits & 2) != 0, ultra = (bits & 4) != 0;
  if (wide && ultra)
    s.display_aspect = (c + 1) % 3;  // 4:3 -> 16:9 -> 21:9 -> 4:3
  else if (ultra)
    s.display_aspect = c == 2 ? 0 : 2;
  else if (wide)
    s.display_aspect = c == 0 ? 1 : 0;
  else
    s.display_aspect = 0;
}

const char* launcher_model_aspect_label(const LauncherModel* m) {
  if (!m) return kAspectLabels[0];
  const int32_t v = m->settings.display_aspect;
  if (m->aspect_labels && m->aspect_count > 0) return or_empty(m->aspect_labels[clamp_index(v, m->aspect_count)]);
  return kAspectLabels[std::clamp(v, 0, 2)];
}

void launcher_model_cycle_freq(LauncherModel* m) {
  if (!m) return;
  m->settings.audio_frequency = next_in(kFreqOrder, m->settings.audio_frequency, 32000);
}

const char* launcher_model_freq_label(const LauncherModel* m) {
  static char s_text[32];
  std::snprintf(s_text, sizeof s_text, "%d Hz", m ? int(m->settings.audio_frequency) : 0);
  return s_text;
}

void launcher_model_cycle_window_size(LauncherModel* m) {
  if (!m) return;
  // A width outside the order goes to 1280, not 960, because the label shows an unset width as 960
  // and the step should move on from there.
  m->settings.window_width = next_in(kWindowWidthOrder, m->settings.window_width, 1280);
}

const char* launcher_model_window_size_label(const LauncherModel* m) {
  static char s_text[48];
  int32_t w = m ? m->settings.window_width : 0;
  if (w <= 0) w = 960;
  const int32_t aspect = m ? m->settings.display_aspect : 0;
  // The height follows from the width in whole numbers, rounded down: 1280 gives 960 at 4:3, 720
  // at 16:9 and 548 at 21:9. The 64-bit product keeps a large stored width from overflowing before
  // the division.
  int64_t h = int64_t(w) * 3 / 4;
  if (aspect == 1) h = int64_t(w) * 9 / 16;
  if (aspect >= 2) h = int64_t(w) * 9 / 21;
  std::snprintf(s_text, sizeof s_text, "%d × %lld", int(w), (long long)h);
  return s_text;
}

void launcher_model_cycle_supersampling(LauncherModel* m) {
  if (!m) return;
  int32_t& v = m->settings.supersampling;
  // Values up to 0 count as 1x, as in the label, so they step to 2. The full cycle is 1, 2, 3, 4
  // and back to 1, and anything above 4 also returns to 1.
  if (v <= 0)
    v = 2;
  else if (v >= 4)
    v = 1;
  else
    v = v + 1;
}

const char* launcher_model_supersampling_label(const LauncherModel* m) {
  static char s_text[16];
  const int32_t v = m ? m->settings.supersampling : 1;
  if (v <= 1) return "1x";
  std::snprintf(s_text, sizeof s_text, "%dx", int(std::min(v, 4)));
  return s_text;
}

void launcher_model_cycle_aa(LauncherModel* m) {
  if (!m) return;
  // A sample count outside the order, such as 16, is labelled "On" and steps to 0, which is "Off".
  m->settings.antialiasing = next_in(kAaOrder, m->settings.antialiasing, 0);
}

const char* launcher_model_aa_label(const LauncherModel* m) {
  switch (m ? m->settings.antialiasing : 0) {
    case 0: return "Off";
    case 2: return "2x";
    case 4: return "4x";
    case 8: return "8x";
    default: return "On";
  }
}

namespace {
// Position of the texture filter value in the model's table, or -1.
int32_t texture_filter_pos(const LauncherModel* m) {
  // Searches by value because the setting stores the table's value, not its position. Callers
  // check has_texture_filter_table first, as neither the count nor the pointer is checked here.
  for (int32_t i = 0; i < m->texture_filter_count; ++i)
    if (m->texture_filter_values[i] == m->settings.texture_filter) return i;
  return -1;
}
bool has_texture_filter_table(const LauncherModel* m) {
  return m->texture_filter_values && m->texture_filter_labels && m->texture_filter_count > 0;
}
}  // namespace

void launcher_model_toggle_texture_filter(LauncherModel* m) {
  if (!m) return;
  int32_t& v = m->settings.texture_filter;
  if (has_texture_filter_table(m)) {
    const int32_t i = texture_filter_pos(m);
    // An unlisted value becomes entry 0. Otherwise the position advances and wraps: in a table of
    // three, position 2 goes to (2 + 1) % 3 = 0.
    v = m->texture_filter_values[i < 0 ? 0 : (i + 1) % m->texture_filter_count];
  } else {
    // Without a table the setting is a plain switch, and any nonzero value counts as on, so 5
    // becomes 0.
    v = v != 0 ? 0 : 1;
  }
}

const char* launcher_model_texture_filter_label(const LauncherModel* m) {
  if (!m) return "Nearest";
  if (has_texture_filter_table(m)) {
    const int32_t i = texture_filter_pos(m);
    return or_empty(m->texture_filter_labels[i < 0 ? 0 : i]);
  }
  return m->settings.texture_filter == 0 ? "Nearest" : "Bilinear";
}

void launcher_model_cycle_fmv_filter(LauncherModel* m) {
  if (!m || !m->has_fmv_filter) return;
  int32_t& v = m->settings.fmv_filter;
  // Anything outside 1 to 3 goes to 1. That covers the wrap from 4, and also an unset 0, which the
  // label shows as Bicubic just like 4.
  v = (v >= 1 && v <= 3) ? v + 1 : 1;
}

const char* launcher_model_fmv_filter_label(const LauncherModel* m) {
  switch (m ? m->settings.fmv_filter : 0) {
    case 1: return "Nearest";
    case 2: return "Bilinear";
    case 3: return "Sharp";
    default: return "Bicubic";
  }
}

namespace {
// The screen kind names of the model's profile, else the built-in four.
const char* const* screen_kinds(const LauncherModel* m, int32_t* n) {
  // The names and their count must both be usable before the profile's list is taken. *n is
  // therefore positive on both paths, as next_index and clamp_index require.
  if (m && m->profile && m->profile->screen_kind_names && m->profile->screen_kind_count > 0) {
    *n = m->profile->screen_kind_count;
    return m->profile->screen_kind_names;
  }
  *n = 4;
  return kScreenKindNames;
}
}  // namespace

void launcher_model_cycle_screen_kind(LauncherModel* m) {
  if (!m) return;
  int32_t n = 0;
  screen_kinds(m, &n);
  m->settings.screen_model = next_index(m->settings.screen_model, n);
}

const char* launcher_model_screen_kind_label(const LauncherModel* m) {
  int32_t n = 0;
  const char* const* names = screen_kinds(m, &n);
  // A null model still gets a label: screen_kinds falls back to the built-in names and index 0 is
  // used.
  return or_empty(names[clamp_index(m ? m->settings.screen_model : 0, n)]);
}

void launcher_model_cycle_interp_fps(LauncherModel* m) {
  if (!m) return;
  // A rate not in the table goes to 90, the first entry after 0, although the label prints such a
  // rate as it stands.
  m->settings.interp_fps = next_in(kInterpFpsTable, m->settings.interp_fps, 90);
}

const char* launcher_model_interp_fps_label(const LauncherModel* m) {
  static char s_text[24];
  const int32_t v = m ? m->settings.interp_fps : 0;
  // 0 is a choice of its own and gets words instead of "0 fps".
  if (v == 0) return "Display refresh";
  std::snprintf(s_text, sizeof s_text, "%d fps", int(v));
  return s_text;
}

namespace {
// The rewind choices: a step needs has_rewind; the label shows the value, or
// `shown_else` for one outside the order.
template <size_t N>
void cycle_rewind(LauncherModel* m, int32_t LauncherSettings::*field, const int32_t (&order)[N], int32_t fallback) {
  // The field is passed as a member pointer so that depth and interval share one capability check
  // and one step.
  if (!m || !m->has_rewind) return;
  m->settings.*field = next_in(order, m->settings.*field, fallback);
}
template <size_t N>
const char* rewind_label(char (&text)[16], const LauncherModel* m, int32_t LauncherSettings::*field,
                         const int32_t (&order)[N], int32_t shown_else) {
  const int32_t v = m ? m->settings.*field : 0;
  // Substituting shown_else keeps the text to values the user can select. The caller passes in its
  // own static buffer, so the depth and interval labels can be held at the same time without
  // overwriting each other.
  std::snprintf(text, sizeof text, "%d", int(is_in(order, v) ? v : shown_else));
  return text;
}
}  // namespace

void launcher_model_cycle_rewind_depth(LauncherModel* m) {
  // The fallback is the entry after the one shown for an unlisted value: a stored 0 is displayed
  // as 50 and steps to 100.
  cycle_rewind(m, &LauncherSettings::rewind_depth, kRewindDepthOrder, 100);
}

const char* launcher_model_rewind_depth_label(const LauncherModel* m) {
  static char s_text[16];
  return rewind_label(s_text, m, &LauncherSettings::rewind_depth, kRewindDepthOrder, 50);
}

void launcher_model_cycle_rewind_interval(LauncherModel* m) {
  // Same pairing as for the depth: an unlisted interval is displayed as 15 and steps to 30.
  cycle_rewind(m, &LauncherSettings::rewind_interval, kRewindIntervalOrder, 30);
}

const char* launcher_model_rewind_interval_label(const LauncherModel* m) {
  static char s_text[16];
  return rewind_label(s_text, m, &LauncherSettings::rewind_interval, kRewindIntervalOrder, 15);
}

void launcher_model_cycle_language(LauncherModel* m) {
  if (!m || m->language_count <= 0) return;
  // A negative value wraps like the other list cyclers' "before the first".
  const int32_t v = m->settings.language;
  // A value past the end is not limited first as in next_index: with 5 languages, a stored 7 gives
  // (7 + 1) % 5 = 3. The count check above keeps the modulo from dividing by zero.
  m->settings.language = v < 0 ? 1 % m->language_count : (v + 1) % m->language_count;
}

const char* launcher_model_language_label(const LauncherModel* m) {
  if (!m || !m->language_labels || m->language_count <= 0) return "";
  return or_empty(m->language_labels[clamp_index(m->settings.language, m->language_count)]);
}

namespace {
// The label of renderer `index`; `clamp` keeps a label-list index in range
// (the current setting) instead of answering an empty text.
const char* renderer_label(const LauncherModel* m, int32_t index, bool clamp) {
  if (!m) return "";
  // With a name list present, an index outside it gives an empty text even when clamp is set. A
  // non-empty label takes precedence over the name at the same index.
  if (m->renderer_names) {
    if (index < 0 || index >= m->renderer_count) return "";
    if (m->renderer_labels && m->renderer_labels[index] && m->renderer_labels[index][0])
      return m->renderer_labels[index];
    return or_empty(m->renderer_names[index]);
  }
  if (m->renderer_labels && m->renderer_count > 0) {
    // Only this list of labels without names honours clamp: with 2 entries, a current setting of 5
    // shows entry 1, while the lookup by index answers empty.
    if (clamp) index = clamp_index(index, m->renderer_count);
    if (index < 0 || index >= m->renderer_count) return "";
    return or_empty(m->renderer_labels[index]);
  }
  // Without lists there are just two labels, so every nonzero index, negative ones included,
  // selects the second.
  if (m->profile && m->profile->renderer_labels) return or_empty(m->profile->renderer_labels[index == 0 ? 0 : 1]);
  return index == 0 ? "Software" : "OpenGL";
}
}  // namespace

const char* launcher_model_renderer_label_at(const LauncherModel* m, int32_t index) {
  return renderer_label(m, index, false);
}

const char* launcher_model_renderer_label(const LauncherModel* m) {
  return renderer_label(m, m ? m->settings.renderer : 0, true);
}

void launcher_model_set_shader_path(LauncherModel* m, const char* path) {
  if (!m || !m->has_shader) return;
  LauncherSettings& s = m->settings;
  copy_str(s.shader_path, sizeof s.shader_path, path);
  // Clearing the path ends here and leaves the output method and renderer as they were; only a
  // real path changes them.
  if (!s.shader_path[0]) return;
  s.output_method = 2;
  s.renderer = 1;
  // The renderer is stored both as an index and as a name, so the name has to follow the index set
  // above. Entry 1 is read only when the list has at least two names.
  const bool second = m->renderer_names && m->renderer_count > 1;
  copy_str(s.renderer_name, sizeof s.renderer_name, second ? m->renderer_names[1] : nullptr);
}

const char* launcher_model_vsync_forced_off_by(const LauncherModel* m) {
  if (!m) return nullptr;
  const VantorLauncherCModProvider* p = m->mod_provider;
  if (!p || !p->feature_count || !p->feature_get) return nullptr;
  // The feature record has no forced-VSync-off mark (it reads as 0), so no
  // feature of this provider table can force VSync off.
  return nullptr;
}
