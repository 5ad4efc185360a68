// Small drawing and path utilities every launcher page shares. They draw with
// Dear ImGui into the current window; colours come from the theme passed in or
// the current theme g_th. Text widths are measured with the current font and
// rounded up to whole pixels.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/platform_theme.h"

// Width of a text rounded up to whole pixels, as every launcher measure takes it.
int text_width_px(const char* text);
// Buttons sized from their text as the settings row kit sizes its controls:
// at least `min_w`, and always the visible label (what precedes "##") rounded
// up plus the current frame padding on both sides, so no label is cut.
float button_fit_w(const char* label, float min_w);
// ImGui::Button with a width of at least button_fit_w; a width of 0 or less
// keeps ImGui's meaning (fit the label, or fill the row).
bool text_button(const char* label, ImVec2 size);

// Modal dialogs that fit the launcher window at any size it can take: a frame
// in the middle, at most `most` (a height of 0: its content's height) and
// never nearer than kModalMargin to the window's edges, with a narrower
// padding once it had to shrink. What the frame cannot show scrolls inside
// it. Popup flags as ImGui::BeginPopupModal; the caller ends a true result
// with ImGui::EndPopup().
inline constexpr float kModalMargin = 8.0f;
bool begin_fitted_modal(const char* title, ImVec2 most);
// Buttons that flow left to right and take a new row where the next one
// would not fit `width`; none is wider than the width. Calls `place` (when
// given) with each button's index, its width and whether it continues the
// row; returns the number of rows.
int flow_rows(const std::vector<float>& widths, float width,
              const std::function<void(size_t, float, bool)>& place = nullptr);
// One button of a row of answers: its label and least width (text_button's).
struct FlowButton {
  const char* label;
  float min_w = 0;
  bool enabled = true;
};
// The answers on flow_rows' rows in the rest of the current line's width,
// each as tall as a frame (or `height`); the index of the one pressed, -1
// when none was.
int flow_buttons(const std::vector<FlowButton>& buttons, float height = 0);
// The height flow_buttons takes for `buttons` in the rest of the line.
float flow_buttons_height(const std::vector<FlowButton>& buttons, float height = 0);
// A fitted modal's text, wrapped at its width, above its answers: where the
// window is too low for the text and the answers, the text scrolls in a
// region of its own so that the answers stay in sight below it.
void modal_text(const char* text, const std::vector<FlowButton>& answers);

// ImGui::Checkbox whose label wraps to stay within `width`: the box and the
// label's lines are one control, as the box and the label of ImGui::Checkbox
// are, with the same id; in a width that holds the label on one line it is
// drawn as ImGui::Checkbox draws it. True on the frame it is toggled.
bool wrapped_checkbox(const char* label, bool* value, float width);
// Its size in that width.
ImVec2 wrapped_checkbox_size(const char* label, float width);

// A child region with a transparent background; the caller ends it with
// imcompat::EndChild() and one ImGui::PopStyleColor().
void begin_container(const char* id, ImVec2 size, int child_flags, int window_flags);
// Fits `text` into max_w by dropping bytes from its left behind "…".
void elide_left(const char* text, float max_w, char* out, size_t out_size);
// Fits `text` into max_w by cutting it at a character boundary and adding
// "…"; a text that fits is copied whole (bounded by out_size, also at a
// character boundary).
void elide_right(const char* text, float max_w, char* out, size_t out_size);
void row_label(const char* label, const LauncherTheme& theme);
void state_mark(bool ok, const LauncherTheme& theme);
void kv_row(const char* key, const char* value, const LauncherTheme& theme, bool show_mark, bool ok);
void settings_measure_label(const char* label, float* max);
void eyebrow_tracked(const char* text);
void image_fit(const LauncherTexture& texture, float box_w, float box_h);
// A path beside the executable for a relative name; absolute and drive paths
// are kept (backslashes become slashes).
std::string asset(const char* name);
// The folder asset() resolves against; empty restores SDL's base path.
void asset_set_base_for_test(const char* base);

ImVec4 to_imvec4(const LauncherColor& c);
