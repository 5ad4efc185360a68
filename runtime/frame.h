// The records through which the session loop drives one frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct DuravurMachine;

// The frame's input (stored raw in the snapshot section "input").
struct SimInput {
  uint16_t buttons[6];    // ports 1-6; bit 0 Up, 1 Down, 2 Left, 3 Right, 4 B, 5 C, 6 A,
                          // 7 Start, 8 X, 9 Y, 10 Z, 11 Mode; 1 = pressed
  uint8_t six_button[2];  // ports 1 and 2 answer as six-button pads
  uint8_t pad_[2];
  uint32_t connected;     // bit n: port n + 1 has a device
};
static_assert(sizeof(SimInput) == 20);
static_assert(offsetof(SimInput, six_button) == 12);
static_assert(offsetof(SimInput, connected) == 16);

enum : uint16_t {
  BTN_UP = 1u << 0,
  BTN_DOWN = 1u << 1,
  BTN_LEFT = 1u << 2,
  BTN_RIGHT = 1u << 3,
  BTN_B = 1u << 4,
  BTN_C = 1u << 5,
  BTN_A = 1u << 6,
  BTN_START = 1u << 7,
  BTN_X = 1u << 8,
  BTN_Y = 1u << 9,
  BTN_Z = 1u << 10,
  BTN_MODE = 1u << 11,
};

// The frame's sound output. A null record or null buffer selects internal
// scratch buffers (4,096 FM elements, 16,384 PSG samples) and reports no counts.
struct SimAudioOut {
  int32_t* fm;          // stereo interleaved
  size_t fm_capacity;   // in i32 elements
  size_t* fm_count;     // may be null
  int16_t* psg;         // mono
  size_t psg_capacity;  // in samples
  size_t* psg_count;    // may be null
};

struct CapturedRow;

// Row fetch handed to a raster producer: prepares the row (fetch_ctx) if
// needed and returns its ARGB pixels.
typedef const uint32_t* (*RasterFetchRow)(void* fetch_ctx);

struct RasterHooks {
  // Asked once per row: 0 = deliver normally; non-zero = emit() makes the row;
  // bit 1 set = capture the VDP line for the high-resolution path first.
  int (*decide)(void* ctx);
  void (*emit)(void* ctx, DuravurMachine* machine, int row, int width, RasterFetchRow fetch_row, void* fetch_ctx,
               const CapturedRow* captured);
};

typedef void (*RowSinkFn)(void* sink_ctx, int row, const uint32_t* argb, int count, const uint32_t* argb_again);

struct FrameHooks {
  void (*pre_raster)(void* ctx);
  RowSinkFn row_sink;
  void* sink_ctx;
  int (*post_drain)(void* ctx);  // 0 ends the frame at once
  void* ctx;
  const RasterHooks* raster;
};

// Runs one video frame: 262 lines of 3,420 master clocks (counters, the
// game's slice, latched interrupts, both Z80s, the vertical interrupt, rows,
// the horizontal interrupt, the clock).
void machine_run_frame_ex(RowSinkFn row_sink, void* sink_ctx, const RasterHooks* raster);

// Draws every row of the picture from the VDP as it stands, through the same
// sinks and hooks as machine_run_frame_ex, with no time passing: nothing
// runs, and the sprite flags the drawing sets are put back, so the machine
// is left as it was (the picture of a state just loaded, before its first
// frame).
void machine_draw_rows(RowSinkFn row_sink, void* sink_ctx, const RasterHooks* raster);

// Advances the game by one frame. 1 when the frame ran, 0 when it did not run
// or the post-drain hook stopped it. input must not be null.
int duravur_sim_step(const SimInput* input, SimAudioOut* audio, const FrameHooks* hooks);

// The machine half of loading a state file: the raw machine record then
// g_snd_frame (u64). Host pointers are re-installed from live values (the
// live VDP callbacks stay) and the colour cache is rebuilt. 1 on success, 0 on
// a short read, which leaves the machine as it was. The caller has checked the
// record (state/machine_restore.h).
int machine_load_state(FILE* file);

// The frame's current input as kept by the simulation step, and the tick.
const SimInput* duravur_current_input();
// Replaces the kept input (snapshot loads).
void duravur_set_current_input(const SimInput* input);
extern uint64_t g_sim_frame_tick;

// Services of the simulation step that other components provide (replay,
// evidence, HD capture); null members are skipped.
struct SimServices {
  int (*replay_begin)(SimInput* input);  // 0: playback ended the session
  void (*replay_end_frame)();
  void (*evidence_frame)();
  void (*hd_capture_drop)();
};
extern SimServices g_sim_services;
