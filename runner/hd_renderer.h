// OpenGL high-definition renderer: draws a published HD frame (the rows,
// spans, operator masks, tile rows and colour tables of runner/hd_capture.h)
// at the native size times the internal scale into an SDL render-target
// texture, with one fragment program that applies every VDP composition rule
// per output pixel. Works inside SDL's "opengl" renderer: it uses SDL's
// current GL context, saves every piece of GL state it touches and restores
// it, and gives up for good on any failure (the caller keeps presenting the
// native picture).
//
// Main thread only, with SDL's GL context current.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "runner/hd_capture.h"

struct HdGpu;

// Creates the renderer for an SDL renderer named "opengl" with render-target
// support; `picture` is the frame texture (used to make SDL's context
// current). Null on any failure.
HdGpu* duravur_hd_gpu_create(SDL_Renderer* renderer, SDL_Texture* picture);
// Draws a held frame at `scale` (1-64); returns the target texture, or null
// on failure (the renderer is then failed for good). colour_table: null, or
// 512 ARGB words indexed by blue << 6 | green << 3 | red followed by a flag
// byte that is 0 when the table applies.
SDL_Texture* duravur_hd_gpu_render(HdGpu* gpu, const HdFrameView* frame, uint32_t scale,
                                   const uint32_t* colour_table);
// Releases everything (statistics line, timing file); null is ignored.
void duravur_hd_gpu_destroy(HdGpu* gpu);

// 1 once a failure disabled the renderer.
int duravur_hd_gpu_failed(const HdGpu* gpu);
// 1 when SDL's current GL context is the one the renderer was created in.
int duravur_hd_gpu_context_current(const HdGpu* gpu);
// Renders counted so far.
uint64_t duravur_hd_gpu_render_count(const HdGpu* gpu);

// Size of the render target for a requested size: both dimensions halved
// (rounding up) while the larger exceeds the maximum texture size or the
// target would exceed 512 MiB.
void hd_target_size(uint32_t req_w, uint32_t req_h, uint32_t max_texture, uint32_t* w, uint32_t* h);

// The presenter's checks on a held frame before it is drawn: geometry equal
// to the native picture, every row, span range and span within bounds.
int duravur_hd_frame_drawable(const HdFrameView* frame, int native_width, int native_height);

// ---------------------------------------------------------------------------
// The session loop's HD picture step

// Draws the last published HD frame for this turn: creates the renderer when
// none exists (only for SDL's "opengl" renderer with render targets; otherwise
// "[HD_GPU] unavailable; native presentation retained" once and never again),
// holds the frame, checks it against the native picture, renders it and
// releases it. Returns the texture to present instead of the frame texture,
// or null to present natively. Call only while HD presentation is requested,
// the in-game menu is closed and the game's own video path is inactive.
SDL_Texture* runner_hd_present(SDL_Renderer* renderer, SDL_Texture* frame_texture, int scale, int native_width,
                               int native_height, const uint32_t* colour_table);
// The renderer of the HD picture step, or null.
HdGpu* runner_hd_gpu();
// Destroys and forgets the renderer (render targets or device reset, the
// presentation rebuilt, shutdown); it is created again when next needed.
void runner_hd_present_reset();

// Start-up (HD frames step): with HD presentation requested, the frame
// records and the capture (runner_hd_capture_init) and the session loop's HD
// hooks; without, the capture is taken out. 1 when HD capture is on.
int runner_hd_init(int requested);

// ---------------------------------------------------------------------------
// Verification (runner/hd_verify.cpp)

// The CPU reference of the fragment program: colour index of native pixel
// (x, y) of a frame (0-255) with the row's palette slot in *palette_slot.
uint32_t hd_reference_index(const HdFrameView* frame, int x, int y, uint32_t* palette_slot);
// ARGB of native pixel (x, y), passed through the colour table when it applies.
uint32_t hd_reference_argb(const HdFrameView* frame, int x, int y, const uint32_t* colour_table);
// Maps an ARGB word through a present-time colour table.
uint32_t hd_colour_table_map(const uint32_t* colour_table, uint32_t argb);
// 1 when a colour table is given and its flag byte is 0.
int hd_colour_table_applies(const uint32_t* colour_table);
// Compares `pixels` (ARGB, output_w x output_h, `stride` pixels a row) with
// the enlarged reference picture. Fills the first mismatch; returns the count.
uint64_t hd_verify_compare(const HdFrameView* frame, const uint32_t* colour_table, const uint32_t* pixels,
                           int output_w, int output_h, int stride, uint32_t* first_x, uint32_t* first_y,
                           uint32_t* expected, uint32_t* actual);
// Called after a render: reads the target back when DURAVUR_HD_VERIFY_AT
// equals the render count, prints the "[HD_VERIFY]" line and writes
// DURAVUR_HD_CAPTURE.
void hd_verify_after_render(SDL_Renderer* renderer, SDL_Texture* target, const HdFrameView* frame,
                            const uint32_t* colour_table, uint64_t render_count, int output_w, int output_h);
