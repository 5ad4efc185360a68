// The video panel of the settings page: the "DISPLAY" rows. Which rows show
// is decided by the model's capability flags; every row edits one field of
// the model's working settings copy. The panel has a deep layout (any of the
// deep capabilities set) and a simple one. The panel's entry points
// (panel_video_draw, draw_display_controls, any_deep_display,
// display_panel_tall) are declared with the settings page.
#pragma once

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/views/settings_panels.h"

// Single rows, shared by both layouts.
void row_window_scale(LauncherModel* model, const LauncherTheme& theme);
void row_fullscreen(LauncherModel* model, const LauncherTheme& theme);
void row_run_ahead(LauncherModel* model, const LauncherTheme& theme);
void draw_aspect_row(LauncherModel* model, const LauncherTheme& theme);
void draw_render_pipeline_controls(LauncherModel* model, const LauncherTheme& theme);
// The disabled "Off" VSync row naming the mod feature that forces VSync off;
// false, and nothing drawn, when no enabled feature does.
bool draw_vsync_overridden_row(LauncherModel* model, const LauncherTheme& theme);
