// The hooks through which a game layer takes part in presenting each frame
// (GameSpec::video): widescreen width, the line renderer, the presented
// window and the composed high-resolution frame. The runner calls them; the
// game layer fills them.
#pragma once

#include <cstdint>

#include "runtime/frame.h"

struct DuravurMachine;
struct CapturedRow;

// The video hooks the runner presents every frame through (GameSpec::video).
// 18 slots in this order; a null slot is absent.
struct GameVideoHooks {
  int (*configure)(const char* mode_text);                                   // 0
  int (*enabled)();                                                          // 1
  int (*width)(int window_w, int window_h, int native_w, int native_h);      // 2
  void (*scanline)(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                   int dst_w);                                               // 3
  void (*row_post)(DuravurMachine* machine, int line, uint32_t* dst, int dst_w);  // 4
  void (*row_producer)(DuravurMachine* machine, int line, int native_w, uint32_t* dst, int dst_w,
                       RasterFetchRow fetch_row, void* fetch_ctx, const CapturedRow* captured);  // 5
  int (*renderer_enabled)();                                                 // 6
  int (*present_window)(int width, int height, int* top, int* bottom);       // 7
  int (*filter_raster_enabled)(DuravurMachine* machine);                     // 8
  void (*scanline_presented)(DuravurMachine* machine, int line, int native_w, uint32_t* dst, int dst_w,
                             RasterFetchRow fetch_row, void* fetch_ctx, const CapturedRow* captured);  // 9
  void* interpolation[6];                                                    // 10-15
  int (*compose_presented)(uint32_t* frame, int stride, int width, int native_w, int height);  // 16
  int (*presented_width)();                                                  // 17
};
static_assert(sizeof(GameVideoHooks) == 18 * sizeof(void*));

// The runner's presentation settings that a game layer may read: the
// high-resolution redraw factor and whether the picture is scaled with the
// linear filter. The runner fills this after reading its settings and keeps
// it current when they change.
struct HostVideoSettings {
  int internal_scale;  // settings.ini [video] internal_scale (1 = off)
  int linear_filter;   // non-zero: linear texture scaling
};
extern HostVideoSettings g_host_video;
