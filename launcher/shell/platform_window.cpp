/*
 * Opens, measures and closes the launcher's SDL window. launcher_platform_open picks a provisional
 * size from the usable desktop bounds, creates the window and its context, measures the result,
 * then sizes and places the window again, because the pixel ratio and the borders are known only
 * once it exists. launcher_platform_refresh_metrics reads the window and drawable sizes and passes
 * them with the desktop and forced scales to launcher_metrics_compute. The detected desktop scale
 * and the boot-timing state are file-level variables without a lock, so calls that use them must
 * not overlap between threads.
 */
#include "launcher/shell/platform_window.h"

#include <SDL.h>
#include <dlfcn.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

float s_desktop_scale = 0.0f;  // 0 until detected

// Boot timing: -1 undecided, 0 off, 1 on.
int s_timing = -1;
// The first mark sets both to the same instant, so its own line shows close to zero in both
// columns.
timespec s_timing_first{}, s_timing_prev{};

// The nanosecond part may be negative and the sum still comes out right: from 1.9 s to 2.1 s is
// 1000 - 800 = 200 ms.
double ms_between(const timespec& a, const timespec& b) {
  return double(b.tv_sec - a.tv_sec) * 1000.0 + double(b.tv_nsec - a.tv_nsec) / 1.0e6;
}

const char* env_nonempty(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? v : nullptr;
}

}  // namespace

void launcher_boot_timing_mark(const char* label) {
  // The environment is read at the first mark and the answer is kept. A non-empty first variable
  // wins even when it says "0", and just the first character counts, so "01" also means off.
  if (s_timing < 0) {
    const char* v = env_nonempty("PSX_LAUNCHER_BOOT_TIMING");
    if (!v) v = std::getenv("ZUD_BOOT_TIMING");
    s_timing = (v && v[0] != '\0' && v[0] != '0') ? 1 : 0;
    // A clock that fails here turns timing off for the rest of the process.
    if (s_timing && clock_gettime(CLOCK_MONOTONIC, &s_timing_first) != 0) s_timing = 0;
    s_timing_prev = s_timing_first;
  }
  if (s_timing != 1) return;
  timespec now{};
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return;
  std::fprintf(stderr, "[boot-timing] +%7.1f ms  total %7.1f ms  %s\n", ms_between(s_timing_prev, now),
               ms_between(s_timing_first, now), (label && *label) ? label : "?");
  std::fflush(stderr);
  // `now` was read before the line was printed, so the next interval includes the cost of printing
  // this one.
  s_timing_prev = now;
}

bool forced_usable_bounds(LauncherBounds* out) {
  const char* v = std::getenv("ZUD_FORCE_USABLE_BOUNDS");
  int w = 0, h = 0;
  // Both numbers must parse and be positive, otherwise `out` is left untouched. Text after the
  // height is ignored: "1280x720abc" gives 1280 by 720.
  if (!v || std::sscanf(v, "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return false;
  *out = LauncherBounds{0, 0, w, h};
  return true;
}

float launcher_forced_scale() {
  const char* v = env_nonempty("ZUD_FORCE_SCALE");
  if (!v) return 0.0f;
  const float f = std::strtof(v, nullptr);
  // Out-of-range values are dropped, not clamped: "1.5" gives 1.5, while "1" and "5" both give 0.
  // NaN fails the comparisons and gives 0 too.
  return (f > 1.0f && f <= 4.0f) ? f : 0.0f;
}

void launcher_window_create_size(int w, int h, const LauncherBounds* usable, float forced_scale, int* out_w,
                                 int* out_h) {
  int cw = w, ch = h;
  if (w > 0 && h > 0 && usable) {
    // Keeps 64 units free on both axes, since the border sizes are not known before the window
    // exists.
    const int aw = usable->w - 64, ah = usable->h - 64;
    if (aw > 0 && ah > 0 && (w > aw || h > ah)) {
      // The smaller ratio makes both sides fit. For 1280x960 in usable bounds of 1024x664 the room
      // is 960x600, the ratios are 0.75 and 0.625, and the size becomes 800x600 before the minimum
      // below.
      const float s = std::min(float(aw) / float(w), float(ah) / float(h));
      if (s > 0.0f && s < 1.0f) {
        cw = int(float(w) * s);
        // The 820 and 600 minimums apply only where the room can hold them, and they may change
        // the proportions: the 800x600 above becomes 820x600.
        if (aw > 819 && cw < 820) cw = 820;
        cw = std::min(cw, aw);
        ch = int(float(h) * s);
        if (ch < 600 && ah > 599)
          ch = 600;
        else
          ch = std::min(ch, ah);
        // A very small side can truncate to zero, which is no usable window size, so the requested
        // one is put back.
        if (cw <= 0) cw = w;
        if (ch <= 0) ch = h;
      }
    }
  }
  // A forced scale starts again from the request and discards the fit: 1280x720 at 1.5 gives
  // 1920x1080 whatever the bounds are.
  if (forced_scale > 0.0f) {
    cw = int(float(w) * forced_scale);
    ch = int(float(h) * forced_scale);
  }
  *out_w = cw;
  *out_h = ch;
}

LauncherPlacement launcher_window_placement(int w, int h, float pixel_ratio, const LauncherBounds& bounds,
                                            const LauncherBorders& b) {
  const float r = pixel_ratio > 0.0f ? pixel_ratio : 1.0f;
  const int tw = int(float(w) * r), th = int(float(h) * r);
  // Truncated for one side and then doubled, so both sides get the same whole margin: a ratio of
  // 1.1 gives 17 a side, 34 together.
  const int margin = 2 * int(16.0f * r);
  const int room_w = bounds.w - b.left - b.right - margin;
  const int room_h = bounds.h - b.top - b.bottom - margin;
  // Without positive room a clamp would yield a zero or negative size, so the target goes back
  // unchanged.
  if (room_w <= 0 || room_h <= 0) return {tw, th, false};
  // One side too large is enough to maximise. For 1280x800 at ratio 1.5 in borderless 1920x1080
  // bounds, the target is 1920x1200, the room 1872x1032, and the result 1872x1032 with maximise
  // set.
  if (tw > room_w || th > room_h) return {std::min(tw, room_w), std::min(th, room_h), true};
  return {tw, th, false};
}

// Centres the window together with its borders. In borderless bounds 1920 wide, a width of 1872
// gives x = 24; a width of 2000 would give -40, and the max holds it at the left edge so the title
// bar corner stays reachable.
void launcher_place_position(const LauncherBounds& bd, int width, int height, const LauncherBorders& b, int* x,
                             int* y) {
  *x = std::max(bd.x + b.left, bd.x + b.left + (bd.w - width - b.left - b.right) / 2);
  *y = std::max(bd.y + b.top, bd.y + b.top + (bd.h - height - b.top - b.bottom) / 2);
}

void place_window(SDL_Window* window, const LauncherBounds& bounds, int width, int height, int top, int left,
                  int bottom, int right) {
  SDL_SetWindowSize(window, width, height);
  int x = 0, y = 0;
  launcher_place_position(bounds, width, height, LauncherBorders{top, left, bottom, right}, &x, &y);
  SDL_SetWindowPosition(window, x, y);
}

// Tries Xft.dpi, then GDK_SCALE, then 1, and does so for the x11 driver alone. A setting of 144
// dpi gives 1.5; 72 dpi gives 0.75, which the final clamp raises to 1. `source` receives a literal
// or the `driver` pointer itself, so the caller must not free it.
float launcher_desktop_scale_detect(const char* driver, const char** source) {
  if (!driver) {
    *source = "no video driver";
    return 1.0f;
  }
  if (std::strcmp(driver, "x11") != 0) {
    *source = driver;
    return 1.0f;
  }
  float scale = 0.0f;
  // Xlib is looked up at run time, so a system without it simply moves on to GDK_SCALE.
  if (void* lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL)) {
    using OpenFn = void* (*)(const char*);
    using DefaultFn = char* (*)(void*, const char*, const char*);
    using CloseFn = int (*)(void*);
    auto open_display = reinterpret_cast<OpenFn>(dlsym(lib, "XOpenDisplay"));
    auto get_default = reinterpret_cast<DefaultFn>(dlsym(lib, "XGetDefault"));
    auto close_display = reinterpret_cast<CloseFn>(dlsym(lib, "XCloseDisplay"));
    if (open_display && get_default && close_display) {
      if (void* dpy = open_display(nullptr)) {
        const char* dpi = get_default(dpy, "Xft", "dpi");
        // Parsed before the display is closed, because the string belongs to Xlib.
        const float v = dpi ? std::strtof(dpi, nullptr) : 0.0f;
        if (v > 0.0f) {
          scale = v / 96.0f;
          *source = "Xft.dpi";
        }
        close_display(dpy);
      }
    }
    // The library stays loaded: Xlib registers handlers that outlive the display.
  }
  if (scale <= 0.0f) {
    const char* g = std::getenv("GDK_SCALE");
    char* end = nullptr;
    const long n = g ? std::strtol(g, &end, 10) : 0;
    // The whole text must be a positive integer: "2" is taken, while "1.5" and "2x" fall through
    // to the default.
    if (g && *g && end && *end == '\0' && n > 0) {
      scale = float(n);
      *source = "GDK_SCALE";
    } else {
      scale = 1.0f;
      *source = "default";
    }
  }
  return std::clamp(scale, 1.0f, 4.0f);
}

float launcher_desktop_scale(const char* video_driver) {
  // Detection returns at least 1, so a value above 0 proves it has run. The first driver's answer
  // stays even if a later call names another driver.
  if (s_desktop_scale > 0.0f) return s_desktop_scale;
  const char* source = "default";
  const float v = launcher_desktop_scale_detect(video_driver, &source);
  std::fprintf(stderr, "[launcher] desktop scale %.2f (%s)\n", v, source);
  s_desktop_scale = v;
  return v;
}

void launcher_metrics_compute(LauncherPlatform* p, int ww, int wh, int dw, int dh, float desktop_scale,
                              float forced_scale) {
  p->drawable_width = dw;
  p->drawable_height = dh;
  const float r = (dw > 0 && ww > 0) ? float(dw) / float(ww) : 1.0f;
  // A drawable denser than the window already carries the scaling, so the desktop scale is left
  // out there to avoid applying it twice.
  float scale = r > 1.001f ? r : std::max(r, desktop_scale);
  const bool forced = forced_scale > 0.0f;
  if (forced) scale = forced_scale;
  p->ui_scale = scale;
  p->pixel_ratio = 1.0f;
  p->logical_width = ww;
  p->logical_height = wh;
  // Window coordinates equal pixels here, or the scale is forced, so the layout must shrink for
  // its units to grow: 1920x1080 at 1.5 becomes 1280x720 logical with pixel ratio 1.5. An unforced
  // high-density window keeps its own size as the logical size, with ratio 1.
  if (ww > 0 && scale > 1.0f && (ww == dw || forced)) {
    p->logical_width = int(float(dw) / scale);
    p->logical_height = int(float(dh) / scale);
    if (p->logical_width > 0) p->pixel_ratio = float(ww) / float(p->logical_width);
  }
}

void launcher_platform_refresh_metrics(LauncherPlatform* p) {
  if (!p || !p->window) return;
  int ww = 0, wh = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(p->window, &ww, &wh);
  SDL_GL_GetDrawableSize(p->window, &dw, &dh);
  const float r = (dw > 0 && ww > 0) ? float(dw) / float(ww) : 1.0f;
  // The desktop is asked only when the drawable itself is not high-density.
  const float desktop = r > 1.001f ? 1.0f : launcher_desktop_scale(SDL_GetCurrentVideoDriver());
  launcher_metrics_compute(p, ww, wh, dw, dh, desktop, launcher_forced_scale());
}

bool launcher_platform_open(LauncherPlatform* p, const char* title, int w, int h) {
  *p = LauncherPlatform{};
  launcher_boot_timing_mark("vui:platform_open:begin");
  SDL_SetMainReady();
  // Hints go in before SDL_Init so that they are in place when the controller subsystem starts.
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_PS5_RUMBLE, "1");
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) != 0) {
    std::fprintf(stderr, "[launcher] SDL_Init failed: %s\n", SDL_GetError());
    return false;
  }
  SDL_version v{};
  SDL_GetVersion(&v);
  std::fprintf(stderr, "[launcher] SDL runtime %u.%u.%u (%s)\n", unsigned(v.major), unsigned(v.minor),
               unsigned(v.patch), SDL_GetRevision());
  // SDL applies these attributes while creating the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);

  const bool valid = w > 0 && h > 0;
  LauncherBounds usable{};
  bool have_usable = false;
  if (valid) {
    have_usable = forced_usable_bounds(&usable);
    if (!have_usable) {
      SDL_Rect r{};
      // No window exists yet to say which display it is on, so the first display stands in.
      if (SDL_GetDisplayUsableBounds(0, &r) == 0) {
        usable = LauncherBounds{r.x, r.y, r.w, r.h};
        have_usable = true;
      }
    }
  }
  int cw = w, ch = h;
  launcher_window_create_size(w, h, have_usable ? &usable : nullptr, launcher_forced_scale(), &cw, &ch);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Both variables must exist; their values do not matter, and even an empty one counts.
  const bool hidden = std::getenv("ZUD_SCRIPT") && std::getenv("ZUD_TEST_HIDDEN");
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  p->window = SDL_CreateWindow(title ? title : "Launcher", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, cw, ch,
                               flags);
  if (!p->window) {
    std::fprintf(stderr, "[launcher] SDL_CreateWindow failed: %s\n", SDL_GetError());
    SDL_Quit();
    return false;
  }
  SDL_SetWindowMinimumSize(p->window, kLauncherMinWindowSize, kLauncherMinWindowSize);
  p->gl_context = SDL_GL_CreateContext(p->window);
  if (!p->gl_context) {
    std::fprintf(stderr, "[launcher] SDL_GL_CreateContext failed: %s\n", SDL_GetError());
    SDL_DestroyWindow(p->window);
    // Cleared so that a later launcher_platform_close does not destroy the same window twice.
    p->window = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_GL_MakeCurrent(p->window, static_cast<SDL_GLContext>(p->gl_context));
  SDL_GL_SetSwapInterval(1);
  if (!hidden) SDL_RaiseWindow(p->window);
  // This first measurement supplies the pixel ratio that the final sizing below depends on.
  launcher_platform_refresh_metrics(p);

  if (valid) {
    const float r = p->pixel_ratio > 0.0f ? p->pixel_ratio : 1.0f;
    LauncherBounds bounds{};
    bool have = forced_usable_bounds(&bounds);
    if (!have) {
      SDL_Rect rc{};
      const int display = SDL_GetWindowDisplayIndex(p->window);
      if (display >= 0 && SDL_GetDisplayUsableBounds(display, &rc) == 0) {
        bounds = LauncherBounds{rc.x, rc.y, rc.w, rc.h};
        have = true;
      }
    }
    if (!have) {
      // With no bounds there is nothing to fit into, and at ratio 1 the size from creation can
      // stand.
      if (r != 1.0f) {
        SDL_SetWindowSize(p->window, int(float(w) * r), int(float(h) * r));
        SDL_SetWindowPosition(p->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        launcher_platform_refresh_metrics(p);
      }
    } else {
      LauncherBorders b{};
      // On failure the record is reset, so partly filled values cannot shift the placement.
      if (SDL_GetWindowBordersSize(p->window, &b.top, &b.left, &b.bottom, &b.right) != 0) b = LauncherBorders{};
      // Works from the requested w and h, not from the provisional creation size, so the earlier
      // reduction does not carry over.
      const LauncherPlacement pl = launcher_window_placement(w, h, r, bounds, b);
      place_window(p->window, bounds, pl.width, pl.height, b.top, b.left, b.bottom, b.right);
      if (pl.maximise) SDL_MaximizeWindow(p->window);
      launcher_platform_refresh_metrics(p);
    }
  }
  launcher_boot_timing_mark("vui:platform_open:window+gl_ready");
  return true;
}

void launcher_platform_close(LauncherPlatform* p) {
  if (!p) return;
  // The context goes before its window, and both go before SDL_Quit. A record with null pointers
  // is accepted.
  if (p->gl_context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(p->gl_context));
  if (p->window) SDL_DestroyWindow(p->window);
  *p = LauncherPlatform{};
  SDL_GL_ResetAttributes();
  SDL_Quit();
}
