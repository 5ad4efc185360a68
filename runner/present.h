// Frame sinks and present-time colour models: the hooks through which the
// frame driver writes each displayed line into the runner's frame buffer
// (indexed rows expanded through the palette, ARGB rows copied, or rows drawn
// by the game layer's line renderer), the pre-raster and post-drain hooks of
// the live session, and the optional colour look-up tables that map the
// frame's colours to a simulated display when it is presented.
//
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "runtime/frame.h"
#include "runtime/vdp_render.h"

struct DuravurMachine;
struct CapturedRow;

// ---------------------------------------------------------------------------
// Frame buffer (shared with the session loop and the screenshots)

inline constexpr int kFrameRows = 896;
inline constexpr int kNativeStride = 512;

// ARGB8888, s_frame_stride pixels per row, kFrameRows rows. They start as the
// static 512-wide storage and are replaced by wider buffers when the game's
// line renderer needs them.
extern uint32_t* s_framebuf;
extern uint32_t* s_present_buf;
extern int s_frame_stride;
extern int s_screen_width;   // width of the last row written; 0 after a refused row
extern int s_screen_height;  // 224 at start
extern int s_screen_interlaced;
// Set by the session loop while the current frame will not be presented.
extern int s_frame_overdue;

// ---------------------------------------------------------------------------
// The game layer's video hooks as the presentation uses them. Null members are
// absent. The game layer installs its record with present_set_video_hooks.
struct PresentVideoHooks {
  int (*enabled)();  // widescreen presentation on
  int (*width)(int window_w, int window_h, int native_w, int native_h);
  void (*scanline)(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                   int dst_w);
  int (*renderer_enabled)();  // the game's line renderer draws the rows
  int (*present_window)(int width, int height, int* top, int* bottom);
  int (*filter_raster_enabled)(DuravurMachine* machine);
  void (*scanline_presented)(DuravurMachine* machine, int line, int native_w, uint32_t* dst, int dst_w,
                             RasterFetchRow fetch_row, void* fetch_ctx, const CapturedRow* captured);
  int (*compose_presented)(uint32_t* frame, int stride, int width, int native_w, int height);
  int (*presented_width)();
};
void present_set_video_hooks(const PresentVideoHooks* hooks);
const PresentVideoHooks* present_video_hooks();

// The frame's presentation decision (custom_video_prepare).
struct VideoFrame {
  const PresentVideoHooks* hooks;   // the installed hooks once prepared
  const PresentVideoHooks* custom;  // set while the game's line renderer draws the rows
  int32_t width;                    // the game's output width for the current window
  int32_t row_width;                // width of the rows the line renderer writes (0 = VDP width)
  int32_t wide;                     // width >= 320
};
extern VideoFrame s_video_frame;

// Where the frame buffer may grow: the renderer, the frame texture (replaced
// with the buffers) and the output size. Set by the window set-up.
struct PresentTarget {
  SDL_Renderer* renderer;
  SDL_Texture** texture;  // the frame texture variable, replaced on growth
  // Output size override (a replay's recorded view); null = the renderer's.
  int (*view_size)(int* w, int* h);
};
void present_set_target(const PresentTarget* target);

// Texture width limit of the renderer for a width (0 = unknown); tests may
// replace it.
extern int (*g_present_max_texture_width)(SDL_Renderer* renderer);

// ---------------------------------------------------------------------------
// Hooks of the frame driver

extern const IndexedRowSink s_direct_pixels;
extern const RasterHooks s_custom_producer;
extern const FrameHooks s_resim_hooks;

void custom_video_prepare();
void live_pre_raster(void* ctx);
void widescreen_pre_raster(void* ctx);
int live_post_drain(void* ctx);
int rdb_post_drain(void* ctx);

int own_indexed_accepts(void* user, int line, int width);
void own_indexed_sink(void* user, int line, const uint8_t* indices, int width, const uint32_t* palette);
void own_scanline_sink(void* user, int line, const uint32_t* argb, int width);
int own_custom_row_enabled(void* ctx);
void own_custom_row(void* ctx, DuravurMachine* machine, int line, int width, RasterFetchRow fetch_row,
                    void* fetch_ctx, const CapturedRow* captured);
const uint32_t* provided_native_row(void* p);

// The high-definition capture's palette step for a written row; null while
// no HD capture exists.
extern void (*g_present_hd_palette_step)(int line, const uint32_t* palette);

// The live session's FrameHooks (indexed sink, producer, pre-raster and
// post-drain of the live loop).
FrameHooks present_live_hooks();

// The installed frame buffer as framebuf_active_hash sees it.
void present_install_framebuf_view();

// Resets the frame buffer to its static storage and clears the decision
// (start-up and tests).
void present_reset();
// Frees grown buffers (shutdown).
void present_release_buffers();

// ---------------------------------------------------------------------------
// Colour models

enum ColorModel : int { kColorRaw = 0, kColorCrt = 1, kColorTrinitron = 2, kColorComposite = 3, kColorLinear = 4 };

struct ColorLut {
  uint32_t argb[512];  // index red + 8 x green + 64 x blue (3-bit DAC levels)
  uint8_t raw;         // set only for the raw model
};
extern ColorLut s_color_lut;
extern int s_color_lut_on;

// Chromaticities of a display's primaries and white point.
struct Primaries {
  double rx, ry, gx, gy, bx, by, wx, wy;
};
extern const Primaries kSrgb;

void mat_mul(double out[9], const double a[9], const double b[9]);
// 0 when the matrix is singular (out untouched).
int mat_inverse(double out[9], const double m[9]);
void rgb_to_xyz(double out[9], const Primaries* p);

void color_lut_build(int model);
void present_color_row(const ColorLut* lut, const uint32_t* src, uint32_t* dst, int count);
void color_lut_map_frame(const uint32_t* src, uint32_t* dst, int width, int height, int stride);
// DURAVUR_SCREEN: model number for a name ("raw", unknown or empty: 0;
// -1 for an unknown name).
int color_model_from_name(const char* name);
// Start-up: reads DURAVUR_SCREEN, builds the table and says so.
void present_color_model_init();

// The linear-filtering copy of the visible rectangle: one streaming texture
// recreated when the rectangle's size changes. Returns the texture passed in
// when its own could not be created.
SDL_Texture* linear_picture(SDL_Renderer* renderer, SDL_Texture* texture, const uint32_t* pixels, int pitch,
                            SDL_Rect* rect);
// The linear-filtering copy last drawn, when it is width x height; null
// otherwise (the save-state and rewind screens show it while filtering).
SDL_Texture* linear_picture_shown(int width, int height);
void linear_picture_destroy();

// Draws the picture shown last again, from the texture it was shown from
// (the frame texture, or its linear copy while filtering; draw_hd, when
// given, draws it instead where it returns non-zero), and presents it: a
// paused picture shows again in a window that was exposed, restored or
// resized, whose old contents the window system does not keep.
void present_picture_again(int (*draw_hd)(SDL_Renderer* renderer));
