// High-resolution race frames (render scale 2-4). The line renderer draws
// each race line once at the native scale with the masks the build needs and
// records per line the VDP state and the plane B road runs
// (qd2_highres_capture.cpp); after the frame, qd2_highres_build redraws the
// road with smoothed edges and area-weighted runs (qd2_highres_build.cpp) and
// the promoted actors from their most detailed art, with the build's
// diagnostics (qd2_highres_actors.cpp).
#pragma once

#include <cstdint>

struct DuravurMachine;

namespace qd2hr {

inline constexpr int kLines = 224;        // native race lines captured per frame
inline constexpr int kMaxWidth = 4096;    // widest row the tables hold (native scale)
inline constexpr int kMaxAudit = 896;     // road audit records per frame (224 lines x 4)

// Per native line: the VDP state and where the road lies in plane B's row.
struct RaceRowCapture {
  uint8_t regs[24];          // VDP registers 0-23
  uint32_t vscroll;          // VSRAM word 0 & $3FF (low half), word 1 & $3FF (high half)
  uint16_t cram[64];
  int16_t hscroll_a;         // plane A horizontal scroll of the line (10 bits)
  int16_t hscroll_b;         // plane B horizontal scroll of the line
  uint8_t road_palette[2];   // palette bit 0 of the road's left and right edge pixels
  int16_t road_left;         // road's left edge, plane columns -256 .. 255 (0 none)
  int16_t road_right;        // road's right edge (0 none)
  int16_t band_row;          // row inside its atlas band; -1 for rows 432-511
  uint8_t row_flags;         // band code (bits 0-2 and 4), bit 3: window vertical band
};

// Band codes of row_flags.
inline constexpr uint8_t kBandPlain = 0;      // row below 432 without road colours
inline constexpr uint8_t kBandRoad = 1;       // road found, left edge palette bit 0
inline constexpr uint8_t kBandRoadHigh = 0x11;  // road found, left edge palette bit 1
inline constexpr uint8_t kBandEdge = 2;       // row 432-447
inline constexpr uint8_t kBandFree = 4;       // row 448-511
inline constexpr uint8_t kRowWindow = 8;      // the line is in the window's vertical band

// The colour runs of a line's plane B row over plane columns -256 .. 255.
struct RoadRunList {
  int16_t starts[65];   // first column of each run, then 256 after the last
  uint8_t colours[64];  // palette x 16 + colour (0 transparent)
  uint8_t count;        // runs (0: the row was not split)
  uint8_t left_run;     // run starting at the road's left edge
  uint8_t right_run;    // last run starting at or before the road's right edge
  uint8_t complete;     // the whole row fitted in 64 runs
};

// ---------------------------------------------------------------- capture tables (written by the line renderer)

extern uint32_t s_serial;          // one per captured race frame
extern uint32_t s_capture_frames;
extern uint32_t s_capture_rows;
extern double s_capture_us;

extern RaceRowCapture s_rows[kLines];
extern uint32_t s_row_serial[kLines];
extern RoadRunList s_runs[kLines];

// Native rows as the line renderer drew them, n columns at the native scale.
extern uint32_t s_native_rgb[kLines][kMaxWidth];
extern uint8_t s_native_foreground[kLines][kMaxWidth];
extern uint8_t s_actor_occluder[kLines][kMaxWidth];
extern int16_t s_actor_front[kLines][kMaxWidth];
extern uint32_t s_reference[kLines][kMaxWidth];
extern int32_t s_native_width[kLines];
extern uint32_t s_native_serial[kLines];
extern uint8_t s_actor_row_ok[kLines];
// Kind byte of each native piece of the shown scene.
extern uint8_t native_kind[2048];
// Native picture dump path (empty: none). Only a diagnostic request could set
// it and none is accepted, so it stays empty in this build.
extern char s_dump_path[4096];

// ---------------------------------------------------------------- build statistics

extern uint32_t s_filter_incomplete;
extern uint32_t s_filtered_frames;
extern uint32_t s_build_frames;
extern double s_build_us;

// One road line of the frame being built (rebuilt on every call).
struct RoadLine {
  uint32_t valid;
  uint32_t group;      // road group, counting from 1
  int32_t origin;      // output column at native scale of plane B x 0
  double raw_left, raw_right;
  double left, right;  // smoothed edges
};
extern RoadLine s_road[kLines];

// What the road pass hands the audit for each painted sub-row of a road line.
struct SubRow {
  int line;                // native line
  int sub;                 // sub-row j
  int mode;                // interpolation mode 0, 1 or 5
  int neighbour;           // neighbour line - line (0 none)
  double L, R;             // the sub-row's edges (native columns)
  const double* bounds;    // count + 1 run boundaries (native columns; b[0] -1e30, b[count] +1e30)
  const uint32_t* run_argb;       // count run colours as ARGB (backdrop for index 0)
  const uint8_t* run_index;       // count run colour bytes
  int count, left_run, right_run;
  const uint8_t* terrain;  // P bytes: the column is repainted as road
  const uint32_t* model;   // P road colours per column
  const uint32_t* src_row; // the saved source row (W words)
  const uint32_t* out_row; // the painted output row (W words)
  int scale, P, N, M, W;
};

// ---------------------------------------------------------------- actor totals and diagnostics

// Cumulative over builds until reset_actors (for the diagnostics).
struct ActorTotals {
  uint64_t drawn;                // promoted actors drawn
  uint64_t native;               // prepared actors left to their native sprites
  uint64_t fallbacks;            // prepared actors with a non-zero fallback
  uint64_t position_mismatches;  // summed over drawn actors
  uint64_t palette_mismatches;   // drawn actors whose drawn art uses other palettes than the guest's
  uint64_t priority_mismatches;  // same for the priority bits
  uint64_t kinds[256];           // drawn actors per kind
  uint64_t reasons[8];           // fallbacks per reason (fallback value)
  double max_floor_error;        // largest |floor(anchor) - guest position|
};
extern ActorTotals totals;

inline constexpr int kAuditRecordBytes = 80;
// Road audit records of the current build (QD2_ROAD_AUDIT_DIR).
extern uint8_t* s_audit;   // kMaxAudit records, allocated on first use
extern int s_audit_count;
// -1 until QD2_ROAD_AUDIT_DIR / QD2_ACTOR_TRACE are read (tests re-arm them).
extern int s_audit_state;
extern int s_trace_state;

// ---------------------------------------------------------------- entry points

// Line renderer for every presented line: race lines at scale 2-4 are drawn
// once at the native scale with their masks, stored, and widened by
// repetition; everything else goes to render_scanline_1x.
void render_scanline(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                     int dst_w);
// Line 0 of a race frame at scale 2-4 (not a reference pass): a new serial.
void capture_frame_start();
// Road row capture of one wide race line (line <= 223, not a reference pass).
void capture_road_row(const DuravurMachine* machine, int line);

// Output rows (224 x scale) of the rebuilt frame, 0 when nothing was done.
int qd2_highres_build(uint64_t frame, uint32_t* picture, int stride, int W, int N, int first, int end);

// Actors and diagnostics of the build (qd2_highres_actors.cpp).
// Before the road pass: the native picture dump when a dump path is set.
void build_dump_native(const uint32_t* picture, int stride, int scale, int P);
// Start of the road pass: the audit record count is reset.
void audit_begin();
// One painted sub-row of a road line.
void audit_subrow(const SubRow& row);
// After the road pass: the ".nxroad" file of the frame when the audit is on.
void audit_end(uint64_t frame, int scale, int P, int N);
// The prepared actors drawn into the output picture (rows 0 .. 224 x scale).
void draw_actors(uint32_t* picture, int stride, int W, int P, int M, int scale);

// Clears the capture tables, the build statistics and the actor totals
// (each file clears its own part).
void reset();
void reset_capture();
void reset_build();
void reset_actors();

}  // namespace qd2hr
