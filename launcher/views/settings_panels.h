// The settings page (page 1): its layout in one or two columns, the row kit
// every settings panel lays its rows out with, and the audio panel (the video
// panel is in display_controls.h).
// Every control edits the model's working settings copy in place; nothing is
// written to disk here.
#pragma once

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// Row kit. Every settings control is at least kSettingsMinControlW wide; cycle
// buttons are kSettingsButtonH tall.
inline constexpr float kSettingsMinControlW = 150.0f;
inline constexpr float kSettingsButtonH = 30.0f;

// Whether the page chose two columns this frame (true at program start);
// draw_settings sets it before any panel is drawn.
extern bool g_settings_two_col;

// Draws `label` muted (with its tooltip, if it has one) and leaves the cursor
// where a control `control_w` wide must start to end at the panel's right edge,
// at least space_md after the label.
// The tooltip shown while a settings label is hovered, or null.
const char* settings_label_tooltip(const char* label);
void row_label_right(const char* label, const LauncherTheme& theme, float control_w);
// Width of a control whose widest content is `content_w` wide (plus a combo's
// arrow with `arrow`), never below 150.
float settings_fit_w(const char* label, const LauncherTheme& theme, float content_w, bool arrow);
// Width of a cycle button: measures every label the cycler reaches (at most
// 64) on a scratch copy of the model; the model itself is never changed.
float settings_cycle_w(LauncherModel* model, const char* label, const LauncherTheme& theme,
                       void (*cycle)(LauncherModel*), const char* (*label_fn)(const LauncherModel*));
// The largest rounded-up text width among the labels the cycler reaches from
// the model's state (at most 64 probed, on the same scratch copy); 0 without a model.
float settings_cycle_content_w(const LauncherModel* model, void (*cycle)(LauncherModel*),
                               const char* (*label_fn)(const LauncherModel*));

// The page body, drawn by the frame for page 1.
void draw_settings(LauncherModel* model, const LauncherTheme& theme);

// Audio panel: registry entry (bordered child "audio"), body, the mod-driven
// audio buffer row, layout test.
void panel_audio_draw(LauncherModel* model, const LauncherTheme* theme);
void draw_audio_controls(LauncherModel* model, const LauncherTheme& theme);
void draw_audio_buffer_setting(LauncherModel* model, const LauncherTheme& theme);
// The audio panel needs more than the fixed 240-px two-column container.
bool audio_panel_tall(const LauncherModel* model);
