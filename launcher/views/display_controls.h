// The video panel of the settings page: the "DISPLAY" rows. Which rows show
// is decided by the model's capability flags; every row edits one field of
// the model's working settings copy. The panel has a deep layout (any of the
// deep capabilities set) and a simple one.
#pragma once

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"

// The whole panel body, drawn inside the "disp" child of panel_video_draw.
void draw_display_controls(LauncherModel* model, const LauncherTheme& theme);
// The registry draw entry of the "video" panel: the bordered child "disp"
// (filling its container, without scrolling, when the panel is not tall and
// the page has two columns) around draw_display_controls.
void panel_video_draw(LauncherModel* model, const LauncherTheme* theme);

// True when the deep layout is used.
bool any_deep_display(const LauncherModel* model);
// True when the panel has rows beyond the always-present ones; the settings
// page then lets its container follow the content instead of fixing 240 px.
bool display_panel_tall(const LauncherModel* model);

// Single rows, shared by both layouts.
void row_window_scale(LauncherModel* model, const LauncherTheme& theme);
void row_fullscreen(LauncherModel* model, const LauncherTheme& theme);
void row_run_ahead(LauncherModel* model, const LauncherTheme& theme);
void draw_aspect_row(LauncherModel* model, const LauncherTheme& theme);
void draw_render_pipeline_controls(LauncherModel* model, const LauncherTheme& theme);
// The disabled "Off" VSync row naming the mod feature that forces VSync off;
// false, and nothing drawn, when no enabled feature does.
bool draw_vsync_overridden_row(LauncherModel* model, const LauncherTheme& theme);
