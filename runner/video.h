// The game window, the SDL 2D renderer and the streaming frame texture: the
// window size rules, the Steam Deck / gamescope borderless case, the renderer
// driver choice for the high-definition path, the renderer's logical size and
// the native widened-mode request.
//
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

struct RunnerVideoHooks;

extern SDL_Window* s_video_window;
extern SDL_Renderer* s_video_renderer;
extern SDL_Texture* s_video_texture;  // ARGB8888, streaming, s_frame_stride x 896
extern int s_frame_texture_filtered;  // 1: the frame texture scales linearly
extern int s_hd_scale;                // 1..64
extern int s_hd_requested;            // HD presentation requested
extern int s_video_initial_vsync;     // the renderer's vsync flag after creation
extern const char* s_video_title;     // the window title set at creation

// Native widened-mode request (kept for the in-game menu; the mode itself is
// off at start).
extern int s_ws_user_on;
extern int s_ws_user_cells;  // 8
extern int s_ws_bar_black;   // 1: black side bars, 0: backdrop colour
extern int s_ws_bgdiag_on;   // plane-B wrap diagnostic

// Interlace display mode (0 tv, 1 raw) used by the logical size.
extern int g_interlace_display_raw;

// ---------------------------------------------------------------------------
// Pure rules (tested without a window)

enum VideoSizeLabel { kSize43 = 0, kSizeAdaptive = 1, kSizeFixedAspect = 2 };
inline constexpr const char* kVideoSizeLabels[3] = {"4:3", "adaptive", "fixed aspect"};

// Window size for window_scale (clamped to 1..8), whether the game's
// widescreen presentation is enabled, and the custom widescreen settings.
// display_w/h: the first known desktop mode (0 when none). Returns the label.
int video_window_size(int window_scale, int ws_enabled, int custom_widescreen, int custom_aspect, int display_w,
                      int display_h, int* width, int* height);
// Shrinks a window of *width x *height, keeping its proportions, so that it
// fits in max_w x max_h (the display's usable bounds; 0 or less: unknown, no
// change). Returns 1 when it shrank.
int video_fit_window(int* width, int* height, int max_w, int max_h);
// The same for a window whose manager draws a frame of the given sizes around
// it: window and frame together fit the usable bounds.
int video_fit_window_framed(int* width, int* height, int usable_w, int usable_h, int top, int left, int bottom,
                            int right);
// Where a window of w x h with the given frame goes on the usable bounds
// (positions are those of the picture, inside the frame): centred when
// `centre`, otherwise moved from *x, *y by the least distance that puts window
// and frame inside the bounds (top left first where they cannot fit).
void video_place_window_framed(int* x, int* y, int w, int h, const SDL_Rect& usable, int top, int left, int bottom,
                               int right, int centre);
// A window of want_w x want_h fitted, with its frame, to the usable bounds of
// its display (window null: display 0, frame not known yet) into *width x
// *height. A given window gets that size and is placed so that it and its
// frame lie inside the usable bounds: centred when it had to shrink, moved no
// further than needed otherwise. Returns 1 when it shrank.
int video_fit_window_to_desktop(SDL_Window* window, int want_w, int want_h, int* width, int* height);
// The same for a window at its present size (or at the size wanted when it
// last got its size here), when it is in its framed state (neither
// fullscreen, maximised nor minimised; otherwise nothing changes): centred
// when its size changed. Returns 1 when it did.
int video_keep_window_on_desktop(SDL_Window* window);
// Whether a window manager that reports the frames it draws
// (_NET_FRAME_EXTENTS) runs on the window's X display; 0 elsewhere.
int video_window_manager_reports_frames(SDL_Window* window);
// Waits, handling the window system's events into the queue, until such a
// window manager has reported the window's frame (at most
// kVideoFrameWaitMs); returns at once where there is none. Returns 1 when the
// window has a frame. Window managers frame a window asynchronously: after
// it is shown and after it leaves fullscreen.
inline constexpr int kVideoFrameWaitMs = 1000;
int video_wait_for_window_frame(SDL_Window* window);
// Where SDL's idea of the window's size differs from the size the window
// system gives it (a resize or fullscreen the window manager refused, as for
// a maximised window, or that no window manager answered), SDL takes the
// window system's, so that the renderer's output is the window's real size.
// Returns 1 when SDL was told; 0 where they agree or the window system does
// not say (other video drivers).
int video_follow_window_size(SDL_Window* window);
// Moves the window's picture to x, y on the screen and reads back where it
// went once the window manager answered (at most kVideoFrameWaitMs; SDL's
// read-back elsewhere).
void video_move_window(SDL_Window* window, int x, int y, int* got_x, int* got_y);
// A window event of the session loop or of a pause (anything else: 0): on a
// change of size SDL's idea of it follows the window system's
// (video_follow_window_size). Returns 1 when the window's picture must be
// drawn again: it was shown, exposed, restored, maximised or resized.
int video_window_event(SDL_Window* window, const SDL_Event* e);
// (The adaptive size and the renderer's logical size are the menu bridge's:
// adaptive_window_size_for and update_render_logical_size, menu_standard.h.)

// Internal scale from the setting and DURAVUR_INTERNAL_SCALE (env null when
// unset). Returns the scale; *hd_requested says whether HD is requested.
int video_internal_scale(int config_scale, const char* env, int* hd_requested);


// First display (in index order) with a positive desktop size; 0 when none.
int video_first_display_size(int* w, int* h);

// The widened-mode request from the settings and environment, printed.
void video_read_widescreen_request();

// ---------------------------------------------------------------------------
// Set-up and release

struct VideoInit {
  int benchmark;             // --benchmark: hidden window, no vsync, benchmark renderer line
  int runtime_uncapped;      // --runtime-uncapped: no vsync
  const char* widescreen;    // --widescreen MODE, or null
  const RunnerVideoHooks* hooks;  // the game layer's video hooks (may be null)
  const char* title;
};
// Creates the window, renderer and texture. 0 on success; 1 after the SDL
// message when any of them could not be created.
int runner_video_init(const VideoInit* init);
// Destroys the linear-picture texture, the frame texture, the renderer and
// the window (whatever exists).
void runner_video_destroy_texture();
void runner_video_destroy_window();
