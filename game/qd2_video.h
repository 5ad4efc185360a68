// The video layer's settings and per-frame presentation state that the rest
// of the game layer sets: HUD placement and overscan crop switches, the 60 fps
// race latch, the presented frame number and the picture-ring reset. The
// line renderer, widescreen composition and high-resolution build read them.
#pragma once

#include <cstdint>

#include "runtime/frame.h"
#include "runtime/video_hooks.h"

struct Qd2VideoState {
  int mode;               // widescreen: 0 off, 1 fit the window, 2 fixed ratio
  double ratio;           // width / height in mode 2
  int hide_overscan;      // overscan crop wanted (option mods.overscan.hidden)
  int hud_edges;          // HUD at the screen edges (option mods.hud.placement)
  int hud_configured;     // hud_edges has been set
  int race60_latch;       // the 60 fps option as latched at the last race start
  int race60;             // 60 fps presentation in force for this frame
  uint64_t present_frame; // frame number of the frame being presented
  int highres_wanted;     // the last race frame wants the high-resolution build
  int presented_cropped;  // the last presented frame was cropped
  int race_live;          // the race was live in the previous frame
  uint32_t picture_resets;  // times the picture ring was invalidated
};
extern Qd2VideoState g_qd2_video;

int qd2_video_set_hide_overscan(int value);
int qd2_video_set_hud_mode(int value);
// Clears the captured presentation state (after a state load or a mode change).
void qd2_video_reset();
// Invalidates the 60 fps picture ring (every picture unused, no capture).
void qd2_video_invalidate_pictures();
// Closes the road audit file of the previous frame, when one is open.
void qd2_video_close_road_audit();
// Overscan crop wanted: QD2_HIDE_OVERSCAN (read on each use) or hide_overscan.
int qd2_video_overscan_wanted();
// 1 when QD2_HIDE_OVERSCAN's value means "shown" (first character 0 n N F f).
int qd2_env_overscan_shown(const char* value);
// Render scale of the high-resolution redraw (1: off), 1-4. Resolved on first
// use from the runner's internal_scale setting, or QD2_HIGHRES_SCALE when set
// and non-empty; a value outside 1-4 is reported and gives 1.
inline constexpr int kQd2MaxHighresScale = 4;
int qd2_highres_scale();
// Resolves the scale afresh (printing what it chose) and stores it in
// g_qd2_highres_scale; returns it.
int qd2_highres_scale_resolve();
// The resolved scale; 0 until resolved. Tests may store a scale directly.
extern int g_qd2_highres_scale;

// ---------------------------------------------------------------- hooks record

typedef RasterFetchRow Qd2FetchRow;

extern const GameVideoHooks qd2_video;

// ---------------------------------------------------------------- race frame state

// Per-frame state of the line renderer, crop bookkeeping and statistics.
struct Qd2FrameState {
  int audit_race_frame;       // the frame passed the race raster test at line 0
  int last_frame_race;        // same, kept for the composition after the frame
  int pa_extend_mask;         // bit 0 left, bit 1 right: margin filled by plane A edge extension
  int crop_race_ok;           // the frame being drawn is a race frame
  int crop_bottom_ok;         // every line from 208 on has been black so far
  int crop_top_rows;          // top lines left undrawn under the window band
  uint32_t crop_frames;       // frames presented cropped
  uint32_t crop_withheld;     // race frames the crop was wanted for but not applied
  uint64_t wide_lines;        // cumulative wide lines
  uint64_t native_lines;      // cumulative centred lines
  uint32_t frame_margin_pixels;  // native-piece pixels drawn into margins this frame
  uint32_t hud_plane_pixels;     // HUD pixels moved this frame: plane A
  uint32_t hud_marker_pixels;    //   marker sprite
  uint32_t hud_sprite_pixels;    //   other HUD sprites
};
extern Qd2FrameState g_qd2_frame;

// One VDP state as it stood when a top line was drawn.
struct Qd2TopRow {
  uint8_t reg[24];
  uint16_t vsram[2];
  uint16_t cram[64];
};
static_assert(sizeof(Qd2TopRow) == 156);
extern Qd2TopRow s_qd2_top_rows[8];
// Per wide line: hA, hB, vA, vB, plane A base, plane B base.
extern int32_t s_qd2_rows[240][6];

// What the high-resolution path and the 60 fps presentation hand the line
// renderer for the line being drawn. Null members are not in use.
struct Qd2LineContext {
  uint8_t* filter_foreground;     // dst_w bytes: 1 = foreground for the filter
  uint8_t* actor_occluder;        // dst_w bytes: 1 = something in front of actors
  int16_t* actor_front;           // dst_w entries: 0 none, k + 1 piece k, -1 HUD
  const int16_t* owner_row;       // native_w owners of the actor-free native row
  const CapturedRow* filter_layers;  // the line's captured layers
  int reference_pass;             // only a reference row: no statistics or logs
  int synthesizing;               // a synthesized 60 fps line
  int actor_free;                 // the native row was redrawn without the promoted actors
};
extern Qd2LineContext g_qd2_line;

// The native pieces drawn into the margins and the HUD's sprite owners come
// from the shown actor scene (g_qd2_actors.shown, null: none) and the prepared
// actors. Native piece of sprite-table entry `entry` of the shown scene, -1
// when there is none.
int qd2_shown_sprite_piece(int entry);
// 1 when native piece `piece` of the shown scene belongs to a prepared actor
// that the high-resolution path draws itself (promoted).
int qd2_shown_piece_promoted(int piece);

// ---------------------------------------------------------------- hooks and line renderer

int qd2_video_configure(const char* text);
int qd2_video_enabled();
int qd2_video_width(int window_w, int window_h, int native_w, int native_h);
int qd2_video_renderer_enabled();
int qd2_video_present_window(int width, int height, int* top, int* bottom);
int qd2_video_filter_raster_enabled(DuravurMachine* machine);
int qd2_video_compose_presented(uint32_t* frame, int stride, int width, int native_w, int height);
int qd2_video_presented_width();
void qd2_video_scanline(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                        int dst_w);
void qd2_video_scanline_presented(DuravurMachine* machine, int line, int native_w, uint32_t* dst, int dst_w,
                                  Qd2FetchRow fetch_row, void* fetch_ctx, const CapturedRow* captured);

// The VDP set-up of the race screen (32 cells, 64x64 planes at $C000/$E000,
// one player, a race HBlank routine in RAM); the width rule only when
// check_width is set.
int qd2_race_raster(const DuravurMachine* machine, int native_w, int check_width);
// Side-effect-free big-endian reads of the cartridge image and work RAM.
uint32_t mem16(uint32_t address);
uint32_t mem32(uint32_t address);
// Plane pixel at plane coordinates (x, y) of the name table at base: 0 or
// palette x 16 + colour; *entry receives the name-table word.
uint8_t qd2_plane_pixel(const DuravurMachine* machine, uint32_t base, int x, int y, uint16_t* entry);
// Draws one output line at the native scale (the native row centred, race
// lines widened from the VDP's own data).
void render_scanline_1x(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                        int dst_w);

// Window geometry: line in the vertical band, column in the horizontal band.
int qd2_window_line(const DuravurMachine* machine, int line);
int qd2_window_column(const DuravurMachine* machine, int x);
// The whole line is in the window (vertical band, or a horizontal band over
// all native_w columns).
int qd2_window_full_line(const DuravurMachine* machine, int line, int native_w);
// Window edge extension: bit 0 left, bit 1 right margin filled.
int window_margins(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                   int dst_w);
// Margin audit rows of one line (QD2_MARGIN_AUDIT).
void audit_margins(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, const uint32_t* dst,
                   int dst_w);
// Row-control statistics of one presented line (QD2_CONTROL_CAPTURE).
void control_capture_row(DuravurMachine* machine, int line, int native_w, int dst_w, const uint32_t* dst);
// Moves the HUD groups of a wide race line to the output edges and redraws
// the columns they vacated.
void qd2_hud_relocate(DuravurMachine* machine, int line, int native_w, uint32_t* dst, int dst_w, int hA, int hB,
                      int vA, int vB, const uint32_t* palette);
// hud_edges, resolved from QD2_HUD_MODE while not yet configured.
int qd2_video_hud_edges();
// Palette of the line: the 64 CRAM colours through the normal DAC block.
void qd2_line_palette(const DuravurMachine* machine, uint32_t out[64]);
