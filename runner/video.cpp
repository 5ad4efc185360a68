// Window, renderer and streaming texture set-up.
#include "runner/video.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/app_config.h"
#include "runner/cmdline.h"
#include "runner/menu_standard.h"
#include "runner/present.h"
#include "runner/runner_game.h"
#include "runtime/game_record.h"
#include "runtime/host_file.h"

// Creates the window, renderer and streaming texture and keeps them in file-level variables until
// shutdown. Pure rules work out a window size and place from plain numbers; the desktop helpers
// read the display and frame, apply those rules to a live window and remember the last fit.
// runner_video_init runs the steps in order: widescreen request, size, window, renderer, second
// fit with the real frame, texture, and hand-over to the presenter. At shutdown the texture goes
// first, then the renderer and the window.
SDL_Window* s_video_window;
SDL_Renderer* s_video_renderer;
SDL_Texture* s_video_texture;
// Set from the scale mode read back from the texture, not from the setting alone.
int s_frame_texture_filtered;
int s_hd_scale = 1;
// 1 when the internal scale is not 1 or its variable is set at all, even to a rejected value;
// create_renderer then tries OpenGL first.
int s_hd_requested;
// What the renderer obtained reports, which can differ from the vsync asked for.
int s_video_initial_vsync;
const char* s_video_title = "";

int s_ws_user_on;
int s_ws_user_cells = 8;
int s_ws_bar_black = 1;
int s_ws_bgdiag_on;

int g_interlace_display_raw;


// ---------------------------------------------------------------------------
// Pure rules

int video_first_display_size(int* w, int* h) {
  // SDL reports an error as a negative count, so the loop is skipped and the size comes back as 0
  // x 0. A display whose mode cannot be read is passed over for the next one.
  int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(i, &mode) == 0 && mode.w > 0 && mode.h > 0) {
      *w = mode.w;
      *h = mode.h;
      return 1;
    }
  }
  *w = *h = 0;
  return 0;
}

// Chooses the window size for a scale clamped to 1..8 and returns the index of the label that the
// start-up line prints.
int video_window_size(int window_scale, int ws_enabled, int custom_widescreen, int custom_aspect, int display_w,
                      int display_h, int* width, int* height) {
  int s = window_scale < 1 ? 1 : window_scale > 8 ? 8 : window_scale;
  if (!ws_enabled) {
    *width = 320 * s;
    *height = 224 * s;
    return kSize43;
  }
  // Only a custom widescreen mode with aspect 0 follows the display's shape; every other widened
  // mode gets the fixed 16:9 window.
  if (custom_widescreen && custom_aspect == 0) {
    adaptive_window_size_for(s, display_w, display_h, width, height);
    return kSizeAdaptive;
  }
  *width = (3584 * s + 4) / 9;
  *height = 224 * s;
  // 3584 / 9 is 224 * 16 / 9, and the added 4 rounds to the nearest pixel: scale 4 gives 14340 / 9
  // = 1593 by 896.
  return kSizeFixedAspect;
}

// Shrinks the size in place, keeping its proportions, and never enlarges it. 1593 x 896 into 1280
// x 720: 1280 * 896 is below 720 * 1593, so the width is the tighter side and the result is 1280 x
// 719. Returns 1 only when the size was reduced.
int video_fit_window(int* width, int* height, int max_w, int max_h) {
  // A bound of 0 or less means "not known" here and leaves the size alone.
  if (max_w <= 0 || max_h <= 0 || *width <= 0 || *height <= 0) return 0;
  if (*width <= max_w && *height <= max_h) return 0;
  // The smaller of the two ratios, in integer arithmetic so that neither side
  // can round past its bound.
  if (int64_t(max_w) * *height <= int64_t(max_h) * *width) {
    *height = int(int64_t(*height) * max_w / *width);
    *width = max_w;
  } else {
    *width = int(int64_t(*width) * max_h / *height);
    *height = max_h;
  }
  // Truncation can bring a very flat or narrow window to 0: 2000 x 1 into a width of 100 gives a
  // height of 100 / 2000 = 0.
  if (*width < 1) *width = 1;
  if (*height < 1) *height = 1;
  return 1;
}

int video_fit_window_framed(int* width, int* height, int usable_w, int usable_h, int top, int left, int bottom,
                            int right) {
  if (usable_w <= 0 || usable_h <= 0) return 0;
  const int max_w = usable_w - (left > 0 ? left : 0) - (right > 0 ? right : 0);
  const int max_h = usable_h - (top > 0 ? top : 0) - (bottom > 0 ? bottom : 0);
  // The bounds stay at least 1 even when the borders use up the whole desktop; at 0 or less
  // video_fit_window would take them as unknown and leave the window at full size.
  return video_fit_window(width, height, max_w > 1 ? max_w : 1, max_h > 1 ? max_h : 1);
}

// The frame the window manager draws around the window (all 0 without one,
// or while it is not known).
static void window_frame(SDL_Window* window, int* top, int* left, int* bottom, int* right) {
  if (!window || SDL_GetWindowBordersSize(window, top, left, bottom, right) != 0) *top = *left = *bottom = *right = 0;
}

// x and y are the corner of the picture, inside the frame, so the borders move the allowed range
// inwards. Usable width 1920 from 0, borders of 1 and a window of 1280 allow x from 1 to 639, with
// 320 as the centre.
void video_place_window_framed(int* x, int* y, int w, int h, const SDL_Rect& usable, int top, int left, int bottom,
                               int right, int centre) {
  top = top > 0 ? top : 0, left = left > 0 ? left : 0, bottom = bottom > 0 ? bottom : 0, right = right > 0 ? right : 0;
  const int min_x = usable.x + left, max_x = usable.x + usable.w - right - w;
  const int min_y = usable.y + top, max_y = usable.y + usable.h - bottom - h;
  if (centre) {
    *x = min_x + (max_x - min_x) / 2;
    *y = min_y + (max_y - min_y) / 2;
  } else {
    if (*x > max_x) *x = max_x;
    if (*y > max_y) *y = max_y;
  }
  // The lower limit is applied last, so a window too large for the bounds keeps its left and top
  // edges on the desktop and runs over at the right and bottom.
  if (*x < min_x) *x = min_x;
  if (*y < min_y) *y = min_y;
}

// Sizes a window and places it, with its frame, on the usable bounds.
static void size_and_place(SDL_Window* window, int w, int h, const SDL_Rect& usable, int top, int left, int bottom,
                           int right, int centre) {
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(window, &now_w, &now_h);
  // An unchanged size is not set again, which spares the window manager a needless request.
  if (now_w != w || now_h != h) SDL_SetWindowSize(window, w, h);
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  const int old_x = x, old_y = y;
  video_place_window_framed(&x, &y, w, h, usable, top, left, bottom, right, centre);
  if (x == old_x && y == old_y) return;
  // Some window managers take the place asked for as the picture's rather
  // than the frame's and leave the window off by its frame; asked once more,
  // off by as much the other way, they put it where it belongs. The place
  // the window went is judged against the place asked for alone: off by its
  // frame, the window can land exactly where it was before the move.
  int got_x = x, got_y = y;
  // The result starts equal to the request, so no second move follows unless another place is
  // reported. Asked for 100 and landed at 104, the second request is 200 - 104 = 96.
  video_move_window(window, x, y, &got_x, &got_y);
  if (got_x != x || got_y != y) SDL_SetWindowPosition(window, 2 * x - got_x, 2 * y - got_y);
}

// The last size the window was given for a wanted size: a window that still
// has it is fitted again from the wanted size, so that it keeps the
// proportions of the window scale.
static int s_fit_want_w, s_fit_want_h, s_fit_w, s_fit_h;

// Without a window, or when SDL cannot tell its display, the first display counts. Returns 0 when
// the bounds cannot be read or are empty.
static int usable_bounds(SDL_Window* window, SDL_Rect* usable) {
  int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
  if (display < 0) display = 0;
  *usable = SDL_Rect{};
  return SDL_GetDisplayUsableBounds(display, usable) == 0 && usable->w > 0 && usable->h > 0;
}

// Fits from the wanted size each time, not from the current one. With a null window it only
// computes, which start-up uses before the window exists. Returns 1 when the size had to shrink;
// only then is the window centred, otherwise it is just pushed back inside the bounds.
int video_fit_window_to_desktop(SDL_Window* window, int want_w, int want_h, int* width, int* height) {
  SDL_Rect usable{};
  *width = want_w;
  *height = want_h;
  // Without usable bounds the window gets the wanted size as it is, and the remembered fit stays
  // unchanged.
  if (!usable_bounds(window, &usable)) {
    if (window) SDL_SetWindowSize(window, want_w, want_h);
    return 0;
  }
  int top = 0, left = 0, bottom = 0, right = 0;
  window_frame(window, &top, &left, &bottom, &right);
  const int fitted = video_fit_window_framed(width, height, usable.w, usable.h, top, left, bottom, right);
  // Remembered even without a window; video_keep_window_on_desktop compares the live size with it.
  s_fit_want_w = want_w, s_fit_want_h = want_h, s_fit_w = *width, s_fit_h = *height;
  if (window) size_and_place(window, *width, *height, usable, top, left, bottom, right, fitted);
  return fitted;
}

// Fits and places an existing window again, for the display it is on now. Returns 1 when its size
// changed.
int video_keep_window_on_desktop(SDL_Window* window) {
  if (!window) return 0;
  // In these states the window manager decides the size and place, and a resize here would work
  // against it.
  if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) return 0;
  SDL_Rect usable{};
  if (!usable_bounds(window, &usable)) return 0;
  int now_w = 0, now_h = 0;
  SDL_GetWindowSize(window, &now_w, &now_h);
  int w = now_w, h = now_h;
  // Starting from the wanted size also lets the window grow back: 1593 x 896 once cut to 1280 x
  // 719 returns to full size on a larger desktop. A window the user resized no longer matches and
  // is fitted from its own size.
  if (w == s_fit_w && h == s_fit_h) w = s_fit_want_w, h = s_fit_want_h;
  int top = 0, left = 0, bottom = 0, right = 0;
  window_frame(window, &top, &left, &bottom, &right);
  video_fit_window_framed(&w, &h, usable.w, usable.h, top, left, bottom, right);
  const int changed = w != now_w || h != now_h;
  if (changed) s_fit_w = w, s_fit_h = h;
  size_and_place(window, w, h, usable, top, left, bottom, right, changed);
  return changed;
}

// Returns 1 once any border is known, or 0 when the window manager reports no frames or
// kVideoFrameWaitMs has passed. It blocks the caller meanwhile.
int video_wait_for_window_frame(SDL_Window* window) {
  if (!window || !video_window_manager_reports_frames(window)) return 0;
  const Uint64 until = SDL_GetTicks64() + kVideoFrameWaitMs;
  for (;;) {
    // SDL learns of the frame through window system events, so they must be pumped for the borders
    // to change. Pumping only queues events; none are taken from the main loop.
    SDL_PumpEvents();
    int top = 0, left = 0, bottom = 0, right = 0;
    window_frame(window, &top, &left, &bottom, &right);
    if (top > 0 || left > 0 || bottom > 0 || right > 0) return 1;
    // Checked after the borders, so they are read at least once however short the wait.
    if (SDL_GetTicks64() >= until) return 0;
    SDL_Delay(2);
  }
}

// Returns 1 for events of this window that change its size or bring it into view, and 0 for
// everything else, including events of other windows.
int video_window_event(SDL_Window* window, const SDL_Event* e) {
  if (!window || !e || e->type != SDL_WINDOWEVENT || e->window.windowID != SDL_GetWindowID(window)) return 0;
  switch (e->window.event) {
    // SDL sends this for size changes made by the program as well as by the user, unlike
    // SDL_WINDOWEVENT_RESIZED, which falls to the default.
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      video_follow_window_size(window);
      return 1;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      return 1;
    default:
      return 0;
  }
}

// The variable wins over the configured scale when it is a plain number from 1 to 64; "4x", "+4"
// or "0" leave the configured scale, itself replaced by 1 when out of range.
int video_internal_scale(int config_scale, const char* env, int* hd_requested) {
  int scale = (config_scale >= 1 && config_scale <= 64) ? config_scale : 1;
  if (env && *env) {
    bool digits = true;
    long v = 0;
    for (const char* p = env; *p; ++p) {
      // Testing v before the next digit keeps it at 649 or less, so a long run of digits cannot
      // overflow.
      if (*p < '0' || *p > '9' || v > 64) {
        digits = false;
        break;
      }
      v = v * 10 + (*p - '0');
    }
    if (digits && v >= 1 && v <= 64) scale = (int)v;
  }
  *hd_requested = (scale != 1 || env) ? 1 : 0;
  return scale;
}

// ---------------------------------------------------------------------------
// Widened-mode request

static bool ws_env_on(const char* v) {
  // The first letter decides, except that "o" needs an "n" after it, so that "off" does not count
  // as on.
  if (!v) return false;
  char c = v[0];
  if (c == '1' || c == 'y' || c == 'Y' || c == 'T' || c == 't') return true;
  return (c == 'O' || c == 'o') && (v[1] == 'N' || v[1] == 'n');
}

// Reads the configuration first and the environment second, so the variables win.
// DURAVUR_WIDESCREEN can only switch the request on; "0" does not cancel a configured one.
void video_read_widescreen_request() {
  bool requested = g_app_config.widescreen != 0;
  if (g_app_config.widescreen_cells > 0) s_ws_user_cells = g_app_config.widescreen_cells;
  if (ws_env_on(std::getenv("DURAVUR_WIDESCREEN"))) requested = true;
  if (const char* cols = std::getenv("DURAVUR_WIDESCREEN_COLUMNS")) {
    // Text that is not a number becomes 0 and is ignored like any value below 1.
    int v = std::atoi(cols);
    if (v > 0) s_ws_user_cells = v;
  }
  if (runner_env_on("DURAVUR_WS_BGDIAG")) {
    s_ws_bgdiag_on = 1;
    std::fputs("[VIDEO-WIDESCREEN] Plane B diagnostic ON (constant hscroll + wrap marker)\n", stderr);
  } else {
    s_ws_bgdiag_on = 0;
  }
  const char* bars = std::getenv("DURAVUR_WS_BARS");
  if (bars && *bars) {
    if (!std::strcmp(bars, "black")) {
      s_ws_bar_black = 1;
    } else if (!std::strcmp(bars, "backdrop")) {
      s_ws_bar_black = 0;
    } else {
      std::fprintf(stderr, "[VIDEO-WIDESCREEN] unknown DURAVUR_WS_BARS=%s (use black|backdrop); using black\n",
                   duravur_shown_text(bars).c_str());
      s_ws_bar_black = 1;
    }
  }
  if (requested)
    std::fprintf(stderr,
                 "[VIDEO-WIDESCREEN] requested ON (%d cells/side, %s bars); 16:9 window always (gameplay widened, "
                 "other screens pillarboxed); content widening active only for widescreen-capable games in gameplay "
                 "modes\n",
                 s_ws_user_cells, s_ws_bar_black ? "black" : "backdrop");
  s_ws_user_on = requested ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Set-up

static SDL_Renderer* create_renderer(Uint32 flags) {
  SDL_Renderer* r = nullptr;
  bool tried_gl = false;
  // OpenGL is preferred only for a high internal scale request, and a driver named in the
  // environment is left to SDL.
  if (s_hd_requested && !std::getenv("SDL_RENDER_DRIVER")) {
    const char* old = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    // The old value is copied because SDL owns the hint's text and may free it when the hint
    // changes.
    char saved[64] = "";
    bool had = old != nullptr;
    if (old) std::snprintf(saved, sizeof saved, "%s", old);
    // Default priority cannot replace a hint set with a higher one; the call then fails and the
    // ordinary creation below is used.
    if (SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "opengl", SDL_HINT_DEFAULT)) {
      tried_gl = true;
      r = SDL_CreateRenderer(s_video_window, -1, flags);
      // Put back whether or not creation worked, so the fallback below chooses its driver without
      // the OpenGL preference.
      if (had)
        SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, saved, SDL_HINT_DEFAULT);
      else
        SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
  }
  if (!r) r = SDL_CreateRenderer(s_video_window, -1, flags);
  (void)tried_gl;
  return r;
}

// Returns 0, or 1 after an SDL error message. What was created before a failure stays in the
// file's variables, and the destroy functions below skip null handles.
int runner_video_init(const VideoInit* init) {
  s_video_title = init->title ? init->title : "";
  video_read_widescreen_request();

  // The game layer's widescreen mode.
  const RunnerVideoHooks* hooks = init->hooks;
  // Settled before the hooks are asked whether widening is enabled, since that answer selects the
  // window's shape.
  if (init->widescreen) {
    // For this run only: saves keep the stored widescreen settings.
    app_config_use_run_widescreen(init->widescreen);
  } else if (hooks) {
    app_config_apply_video(hooks);
  }
  s_ws_user_on = 0;

  // Size.
  int ws_enabled = hooks && hooks->enabled && hooks->enabled();
  int dw = 0, dh = 0;
  video_first_display_size(&dw, &dh);
  int width = 0, height = 0;
  int label = video_window_size(g_app_config.window_scale, ws_enabled, g_app_config.custom_widescreen,
                                g_app_config.custom_aspect, dw, dh, &width, &height);
  // Never larger than the desktop leaves for windows; the window manager's
  // frame is known once the window exists (below).
  const int want_w = width, want_h = height;
  video_fit_window_to_desktop(nullptr, want_w, want_h, &width, &height);

  // Session, display line, flags. The gamescope rule changes this run's
  // window only, not the saved setting.
  int gamescope = runner_gamescope_session();
  int fullscreen = g_app_config.fullscreen;
  // Only the windowed setting is changed; a configured fullscreen mode stays, and a benchmark
  // stays windowed.
  if (gamescope && !init->benchmark && fullscreen == 0) {
    fullscreen = 1;
    std::fputs("[VIDEO] gamescope/Steam Deck session: starting borderless fullscreen\n", stderr);
  }
  if (dw > 0 && dh > 0)
    std::fprintf(stderr, "[VIDEO] display %dx%d (aspect %.3f)%s\n", dw, dh, (double)dw / dh,
                 gamescope ? " gamescope/Steam-Deck session" : "");
  bool hidden = init->benchmark || (std::getenv("ZUD_SCRIPT") && std::getenv("ZUD_TEST_HIDDEN"));
  Uint32 flags = SDL_WINDOW_RESIZABLE | (hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (!init->benchmark) {
    if (fullscreen == 2)
      flags |= SDL_WINDOW_FULLSCREEN;
    else if (fullscreen == 1)
      flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }

  s_video_window =
      SDL_CreateWindow(s_video_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!s_video_window) {
    std::fprintf(stderr, "SDL_CreateWindow: %s\n", SDL_GetError());
    return 1;
  }
  // Other icon sizes are skipped because the surface is described as exactly 32 x 32 with 32 * 4 =
  // 128 bytes a row.
  if (g_game_spec.icon_rgba && g_game_spec.icon_width == 32 && g_game_spec.icon_height == 32) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(g_game_spec.icon_rgba), 32, 32, 32,
                                                           128, SDL_PIXELFORMAT_RGBA32);
    if (icon) {
      // SDL keeps its own copy of the icon, so the surface can be freed at once.
      SDL_SetWindowIcon(s_video_window, icon);
      SDL_FreeSurface(icon);
    }
  }
  // SDL reads this hint when a texture is created, so it has to be set before that.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, g_app_config.linear_filter ? "1" : "0");

  // Must come before create_renderer, which reads s_hd_requested.
  s_hd_scale = video_internal_scale(g_app_config.internal_scale, std::getenv("DURAVUR_INTERNAL_SCALE"),
                                    &s_hd_requested);

  Uint32 rflags = SDL_RENDERER_ACCELERATED;
  // Uncapped and benchmark runs leave vsync out so that presenting does not wait for the display.
  if (!init->runtime_uncapped && !init->benchmark) rflags |= SDL_RENDERER_PRESENTVSYNC;
  s_video_renderer = create_renderer(rflags);
  // The second attempt drops the vsync flag, in case that was what no driver could offer.
  if (!s_video_renderer) s_video_renderer = SDL_CreateRenderer(s_video_window, -1, SDL_RENDERER_ACCELERATED);
  if (!s_video_renderer) {
    // Headless drivers (dummy, offscreen) offer only the software renderer.
    s_video_renderer = SDL_CreateRenderer(s_video_window, -1, SDL_RENDERER_SOFTWARE);
    if (s_video_renderer) std::fputs("[VIDEO] no accelerated renderer; using the software renderer\n", stderr);
  }
  if (!s_video_renderer) {
    std::fprintf(stderr, "SDL_CreateRenderer: %s\n", SDL_GetError());
    return 1;
  }
  // The window is final now: an OpenGL renderer has SDL create it again when
  // it was not made for OpenGL, and the window manager places the new one
  // itself. Once the manager has framed it, it is fitted with its frame.
  if (!(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN))) {
    video_wait_for_window_frame(s_video_window);
    // Starts again from the wanted size; fitting the already reduced one would add a second
    // rounding.
    video_fit_window_to_desktop(s_video_window, want_w, want_h, &width, &height);
  }
  // Fullscreen that no window manager granted leaves an ordinary window: the
  // renderer draws for the size it has.
  video_follow_window_size(s_video_window);
  if (width != want_w || height != want_h) {
    SDL_Rect usable{};
    SDL_GetDisplayUsableBounds(0, &usable);
    std::fprintf(stderr, "[VIDEO] window %dx%d is larger than the display's usable %dx%d; opening %dx%d\n", want_w,
                 want_h, usable.w, usable.h, width, height);
  }
  std::fprintf(stderr, "[VIDEO] window %dx%d (aspect %.3f, %s, %s)\n", width, height, (double)width / height,
               kVideoSizeLabels[label],
               fullscreen == 2 ? "exclusive fullscreen" : fullscreen == 1 ? "borderless fullscreen" : "windowed");

  SDL_RendererInfo info{};
  const char* name = "(unknown)";
  // info starts zeroed, so a failed query leaves the name "(unknown)" and records vsync as 0.
  if (SDL_GetRendererInfo(s_video_renderer, &info) == 0 && info.name) name = info.name;
  s_video_initial_vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) ? 1 : 0;
  std::fprintf(stderr, "%s name=%s vsync=%d\n",
               init->benchmark ? "DURAVURVANTOR_BENCHMARK_RENDERER" : "[VIDEO] renderer", name,
               s_video_initial_vsync);

  update_render_logical_size(s_video_renderer);

  s_video_texture = SDL_CreateTexture(s_video_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      s_frame_stride, kFrameRows);
  if (!s_video_texture) {
    std::fprintf(stderr, "SDL_CreateTexture: %s\n", SDL_GetError());
    return 1;
  }
  bool linear = g_app_config.linear_filter != 0;
  int set_ok = SDL_SetTextureScaleMode(s_video_texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) == 0;
  SDL_ScaleMode mode = SDL_ScaleModeNearest;
  // The mode read back decides; when it cannot be read, the texture counts as filtered only if
  // linear was asked for and setting it succeeded.
  if (SDL_GetTextureScaleMode(s_video_texture, &mode) == 0)
    s_frame_texture_filtered = mode != SDL_ScaleModeNearest ? 1 : 0;
  else
    s_frame_texture_filtered = (linear && set_ok) ? 1 : 0;

  // The target carries the address of the texture variable, not the handle, so a changed or
  // cleared handle shows through it.
  PresentTarget target{s_video_renderer, &s_video_texture, nullptr};
  present_set_target(&target);
  return 0;
}

// Call it before runner_video_destroy_window: destroying the renderer frees its textures too, and
// the handle kept here would then be stale. Clearing it makes a second call harmless.
void runner_video_destroy_texture() {
  if (s_video_texture) SDL_DestroyTexture(s_video_texture);
  s_video_texture = nullptr;
}

void runner_video_destroy_window() {
  linear_picture_destroy();
  // The presenter's target is cleared while the renderer still exists, so it is not left naming a
  // destroyed one.
  present_set_target(nullptr);
  // The renderer draws into the window, so it goes first.
  if (s_video_renderer) SDL_DestroyRenderer(s_video_renderer);
  s_video_renderer = nullptr;
  if (s_video_window) SDL_DestroyWindow(s_video_window);
  s_video_window = nullptr;
}

