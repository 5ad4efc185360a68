// Small drawing and path utilities every launcher page shares. They draw with
// Dear ImGui into the current window; colours come from the theme passed in or
// the current theme g_th. Text widths are measured with the current font and
// rounded up to whole pixels.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <string>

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
