// The launcher's window: SDL start-up, the OpenGL 3.3 core context, sizing and
// placement on the desktop, the UI scale worked out each frame, and the
// boot-timing marks that time the launcher's start and end.
//
// The sizing and placement rules are plain functions of their inputs so that
// they can be checked without a display; launcher_platform_open and
// launcher_platform_refresh_metrics apply them to the real window.
#pragma once

#include <cstdint>

struct SDL_Window;

struct LauncherPlatform {
  SDL_Window* window;
  void* gl_context;  // SDL_GLContext
  int32_t logical_width, logical_height;
  int32_t drawable_width, drawable_height;
  float ui_scale;     // 1.0 when nothing scales
  float pixel_ratio;  // window coordinates per logical unit
  bool quit_requested;
};

struct LauncherBounds {
  int x, y, w, h;
};

// The smallest launcher window, on each axis: the smallest size the
// window-size file keeps.
inline constexpr int kLauncherMinWindowSize = 200;

// Window borders as SDL reports them (top, left, bottom, right).
struct LauncherBorders {
  int top, left, bottom, right;
};

bool launcher_platform_open(LauncherPlatform* p, const char* title, int logical_width, int logical_height);
void launcher_platform_refresh_metrics(LauncherPlatform* p);
// Closes the context and the window and shuts SDL down; the record is zeroed.
void launcher_platform_close(LauncherPlatform* p);

// ZUD_FORCE_USABLE_BOUNDS as "<w>x<h>", both positive: {0, 0, w, h}.
bool forced_usable_bounds(LauncherBounds* out);
// Sizes the window, then centres it with its borders inside the bounds.
void place_window(SDL_Window* window, const LauncherBounds& bounds, int width, int height, int top, int left,
                  int bottom, int right);

// ZUD_FORCE_SCALE when set and within (1, 4]; 0 otherwise.
float launcher_forced_scale();

// Size the window is created at for a request of w x h logical units, given
// the usable bounds (null when unknown) and a forced scale (0 for none).
void launcher_window_create_size(int w, int h, const LauncherBounds* usable, float forced_scale, int* out_w,
                                 int* out_h);

// Size of the window after it exists: the target w x h times the pixel ratio,
// fitted to the room the bounds leave once borders and margins are taken off;
// `maximise` is set when the target did not fit.
struct LauncherPlacement {
  int width, height;
  bool maximise;
};
LauncherPlacement launcher_window_placement(int w, int h, float pixel_ratio, const LauncherBounds& bounds,
                                            const LauncherBorders& borders);

// Top-left corner place_window gives a width x height window in the bounds.
void launcher_place_position(const LauncherBounds& bounds, int width, int height, const LauncherBorders& borders,
                             int* x, int* y);

// Scale, logical size and pixel ratio from the window and drawable sizes, the
// desktop scale and the forced scale (0 for none).
void launcher_metrics_compute(LauncherPlatform* p, int window_w, int window_h, int drawable_w, int drawable_h,
                              float desktop_scale, float forced_scale);

// Desktop scale: detected on first use, printed once, kept for the process.
// `video_driver` is SDL's current driver name (null when there is none).
float launcher_desktop_scale(const char* video_driver);
// One detection without the process-wide memory and without printing.
float launcher_desktop_scale_detect(const char* video_driver, const char** source);

void launcher_boot_timing_mark(const char* label);
