// The multiple-choice settings of the settings pages: for each, a cycler that
// steps the working settings copy (`LauncherModel::settings`) to the next value
// and a label function that names the current value. A cycler does nothing for
// a null model or without the capability it needs; a value outside a cycler's
// order continues from that order's fallback value. A label built with a
// number lives in a static buffer of its function, valid until that function
// is called again. Also the renderer-label lookups, the shader-path setter and
// the query naming the mod feature that forces VSync off.
#pragma once

#include <cstdint>

#include "launcher/shell/launcher_model.h"

// Presentation targets of frame interpolation (0 = the display's refresh).
extern const int32_t kInterpFpsTable[6];
// The built-in aspect labels, indexed by `display_aspect` 0..2.
extern const char* const kAspectLabels[3];

// Nearest (both 0) -> Linear -> Sharp fractional -> Nearest; needs has_scaling_filter.
void launcher_model_cycle_scaling_filter(LauncherModel* model);
const char* launcher_model_scaling_filter_label(const LauncherModel* model);
void launcher_model_cycle_display_layout(LauncherModel* model);
const char* launcher_model_display_layout_label(const LauncherModel* model);
// Does nothing while the aspect is locked in fullscreen (capability, the
// aspect_lock setting and fullscreen all set).
void launcher_model_cycle_aspect(LauncherModel* model);
const char* launcher_model_aspect_label(const LauncherModel* model);
// 32000 -> 44100 -> 48000 -> 32040 -> 32000; "%d Hz".
void launcher_model_cycle_freq(LauncherModel* model);
const char* launcher_model_freq_label(const LauncherModel* model);
// 960 -> 1280 -> 1600 -> 1920 -> 960; "%d × %d" with the height of the aspect.
void launcher_model_cycle_window_size(LauncherModel* model);
const char* launcher_model_window_size_label(const LauncherModel* model);
void launcher_model_cycle_supersampling(LauncherModel* model);
const char* launcher_model_supersampling_label(const LauncherModel* model);
// 0 -> 2 -> 4 -> 8 -> 0 samples.
void launcher_model_cycle_aa(LauncherModel* model);
const char* launcher_model_aa_label(const LauncherModel* model);
void launcher_model_toggle_texture_filter(LauncherModel* model);
const char* launcher_model_texture_filter_label(const LauncherModel* model);
// 1 Nearest -> 2 Bilinear -> 3 Sharp -> 4 Bicubic -> 1; needs has_fmv_filter.
void launcher_model_cycle_fmv_filter(LauncherModel* model);
const char* launcher_model_fmv_filter_label(const LauncherModel* model);
void launcher_model_cycle_screen_kind(LauncherModel* model);
const char* launcher_model_screen_kind_label(const LauncherModel* model);
void launcher_model_cycle_interp_fps(LauncherModel* model);
const char* launcher_model_interp_fps_label(const LauncherModel* model);
// 50 -> 100 -> 150 -> 200 -> 50 snapshots; needs has_rewind.
void launcher_model_cycle_rewind_depth(LauncherModel* model);
const char* launcher_model_rewind_depth_label(const LauncherModel* model);
// 1 -> 4 -> 8 -> 12 -> 15 -> 30 -> 1 frames; needs has_rewind.
void launcher_model_cycle_rewind_interval(LauncherModel* model);
const char* launcher_model_rewind_interval_label(const LauncherModel* model);
void launcher_model_cycle_language(LauncherModel* model);
const char* launcher_model_language_label(const LauncherModel* model);

// The renderer's name at `index` of the configuration's lists (an empty text
// outside them), else the profile's two labels, else "Software" / "OpenGL".
const char* launcher_model_renderer_label_at(const LauncherModel* model, int32_t index);
// The label of the current `renderer` setting.
const char* launcher_model_renderer_label(const LauncherModel* model);

// Stores a shader path (at most 511 characters; needs has_shader); a non-empty
// path also switches the output to OpenGL.
void launcher_model_set_shader_path(LauncherModel* model, const char* path);

// The name of the first enabled mod feature that forces VSync off, or null.
const char* launcher_model_vsync_forced_off_by(const LauncherModel* model);
