// High-resolution race line capture and scaling (see qd2_highres.h): the
// line renderer at scale 2-4, the per-line road row capture and the native
// rows with their masks that the frame build reads by line and serial.
#include "game/qd2_highres.h"

#include <cstdlib>
#include <cstring>

#include "game/qd2_actors.h"
#include "game/qd2_video.h"
#include "runtime/machine.h"
#include "runtime/vdp_capture.h"

namespace qd2hr {

// Frame stamp. A stored line counts as current only when its own serial equals this value, so old
// rows need no clearing between frames.
uint32_t s_serial;
uint32_t s_capture_frames;
uint32_t s_capture_rows;
double s_capture_us;
// Indexed by screen line. An entry describes the current frame only while s_row_serial for that
// line equals s_serial.
RaceRowCapture s_rows[kLines];
uint32_t s_row_serial[kLines];
RoadRunList s_runs[kLines];
// Only the first s_native_width[line] columns of a row are written, and only when the line was
// drawn with its layers present.
uint32_t s_native_rgb[kLines][kMaxWidth];
uint8_t s_native_foreground[kLines][kMaxWidth];
uint8_t s_actor_occluder[kLines][kMaxWidth];
int16_t s_actor_front[kLines][kMaxWidth];
uint32_t s_reference[kLines][kMaxWidth];
int32_t s_native_width[kLines];
uint32_t s_native_serial[kLines];
uint8_t s_actor_row_ok[kLines];
uint8_t native_kind[2048];
// A non-empty path also makes render_scanline draw and keep a reference row for each layered line.
char s_dump_path[4096];

static constexpr uint32_t kPlaneBBase = 0xE000;

// Work rows of the line being drawn, n columns at the native scale.
static uint32_t s_row1[kMaxWidth];
static uint8_t s_foreground[kMaxWidth];
static uint8_t s_occluder[kMaxWidth];
static int16_t s_front[kMaxWidth];
static uint32_t s_reference_row[kMaxWidth];

// QD2_ACTORS: the actor-free native row unless it starts with '0'. Read once,
// into the same switch the actor capture uses.
static bool actor_free_wanted() {
  Qd2Actors& a = g_qd2_actors;
  // A negative value means the variable has not been read yet. Unset or empty gives 1, and "0" or
  // "0x" gives 0.
  if (a.allowed < 0) {
    const char* v = std::getenv("QD2_ACTORS");
    a.allowed = !(v && v[0] == '0');
  }
  return a.allowed != 0;
}

// ---------------------------------------------------------------- line renderer

// Per prepared actor: how its native pieces in the shown scene agree with its
// guest model and with the sprites the VDP shows. An actor whose pieces cannot
// all be accounted for stays native (promoted cleared, fallback 5, 6 or 7).
static void check_prepared_actors(const ActorScene* sc) {
  // The smaller of both counts bounds the loops, because the same index is used for the scene's
  // actors and for the prepared ones.
  const int n = sc ? int(sc->actor_count < uint32_t(g_qd2_prepared_count) ? sc->actor_count
                                                                           : uint32_t(g_qd2_prepared_count))
                   : 0;
  if (n <= 0) return;
  const int pieces = int(sc->native_piece_count < uint32_t(kQd2MaxNativePieces) ? sc->native_piece_count
                                                                                : uint32_t(kQd2MaxNativePieces));
  static uint8_t shown_sprite[kQd2MaxNativePieces];
  std::memset(shown_sprite, 0, sizeof shown_sprite);
  for (int k = 0; k < 64; ++k)
    if (sc->sprite_to_piece[k] >= 0 && sc->sprite_to_piece[k] < pieces) shown_sprite[sc->sprite_to_piece[k]] = 1;
  for (int j = 0; j < n; ++j) {
    PreparedActor& p = g_qd2_prepared[j];
    p.pieces = p.inside = p.matched = p.position_mismatches = 0;
  }
  for (int i = 0; i < pieces; ++i) {
    const NativePiece& np = sc->native_pieces[i];
    if (np.actor < 0 || np.actor >= n) continue;
    PreparedActor& p = g_qd2_prepared[np.actor];
    const CapturedActor& a = p.actor;
    p.pieces += 1;
    bool placed = false;
    for (uint32_t k = 0; k < a.guest_count && !placed; ++k) {
      const uint32_t m = uint32_t(a.guest_first) + k;
      if (m >= uint32_t(kQd2MaxModelPieces)) break;
      const ModelPiece& mp = sc->model_pieces[m];
      // A piece is placed only if one guest model piece has the same tile and size and lands on
      // exactly the same position. One pixel of difference counts as a mismatch.
      placed = mp.tile == np.tile && mp.size == np.size && np.x == a.guest_x + mp.x && np.y == a.guest_y + mp.y;
    }
    if (!placed) p.position_mismatches += 1;
    // Bits 2-3 of the size hold the width in cells less one, so 0 gives 8 pixels and 3 gives 32.
    const int width = int((np.size >> 2) & 3) * 8 + 8;
    // Only pieces touching columns 0 to 255 must have a shown sprite. A piece 8 wide at x = -8
    // ends at column 0 and is not counted.
    if (np.x <= 255 && np.x + width > 0) {
      p.inside += 1;
      if (shown_sprite[i]) p.matched += 1;
    }
  }
  for (int j = 0; j < n; ++j) {
    PreparedActor& p = g_qd2_prepared[j];
    // The first failing test decides the code: no pieces at all, then a misplaced piece, then a
    // visible piece without a sprite. Promotion is only ever withdrawn here, never granted.
    uint8_t fallback = 0;
    if (p.pieces == 0)
      fallback = 6;
    else if (p.position_mismatches != 0)
      fallback = 7;
    else if (p.inside != p.matched)
      fallback = 5;
    if (fallback) p.promoted = 0, p.actor.fallback = fallback;
  }
}

// Line 0 of a high-resolution race frame: the shown scene, its prepared
// actors and the kind byte of each of its native pieces.
static void frame_scene(DuravurMachine* machine) {
  // The selection has to precede the read of the shown scene below. While a line is being
  // synthesized, the scene already chosen is kept.
  if (!g_qd2_line.synthesizing) qd2_actors_select_scene(&machine->vdp);
  const ActorScene* sc = g_qd2_actors.shown;
  qd2_actors_prepare(machine->vdp.vram, sc);
  // Cleared before the null check, so a frame without a scene does not keep the kinds of the
  // previous one.
  std::memset(native_kind, 0, sizeof native_kind);
  if (!sc) return;
  const uint32_t pieces = sc->native_piece_count < uint32_t(kQd2MaxNativePieces) ? sc->native_piece_count
                                                                                  : uint32_t(kQd2MaxNativePieces);
  for (uint32_t i = 0; i < pieces; ++i) native_kind[i] = sc->native_pieces[i].kind;
  check_prepared_actors(sc);
}

// Draws the line once at native scale into s_row1, files the result by line for the frame build,
// then repeats each pixel s times across. With s = 4 and dst_w = 1280, n is 320. Only the width is
// expanded here; the extra rows come from qd2_highres_build.
void render_scanline(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                     int dst_w) {
  const int s = qd2_highres_scale();
  // A row wider than the work rows is drawn as it is, without the scaled path.
  if (s <= 1 || native_w != 256 || !native_row || !dst || dst_w <= 0 || dst_w % s != 0 || dst_w / s < 256 ||
      dst_w / s > kMaxWidth || !qd2_race_raster(machine, native_w, 0)) {
    render_scanline_1x(machine, line, native_row, native_w, dst, dst_w);
    return;
  }
  const int n = dst_w / s;
  Qd2LineContext& c = g_qd2_line;
  // The line context is shared, and the actor-free path below replaces this pointer, so it is kept
  // for restoring at the end.
  const CapturedRow* saved_layers = c.filter_layers;
  const bool layered = c.filter_layers && c.filter_layers->width > 255;

  if (line == 0) frame_scene(machine);

  c.actor_free = 0;
  const bool reference = s_dump_path[0] != '\0';
  // Drawn before any masks or the actor-free row are attached to the context, so it shows the
  // unmodified native row.
  if (reference) {
    c.reference_pass = 1;
    render_scanline_1x(machine, line, native_row, native_w, s_reference_row, n);
    c.reference_pass = 0;
  }

  // Cleared for each line so that marks left by the previous line cannot carry over into this one.
  std::memset(s_occluder, 0, size_t(n));
  std::memset(s_front, 0, size_t(n) * sizeof s_front[0]);
  if (layered) {
    const uint32_t* row = native_row;
    if (actor_free_wanted()) {
      qd2_actors_native_row(&machine->vdp, c.filter_layers, line, 256, native_row);
      c.actor_free = 1;
      // The layers and the pixel row must be swapped together: both then describe the line with
      // its actors removed, and the owner row goes with them.
      c.filter_layers = &g_qd2_free_row;
      c.owner_row = g_qd2_owners;
      row = g_qd2_stripped;
    }
    c.actor_occluder = s_occluder;
    c.filter_foreground = s_foreground;
    c.actor_front = s_front;
    render_scanline_1x(machine, line, row, 256, s_row1, n);
    // Lines outside the table are still drawn to the output but are not stored.
    if (line >= 0 && line < kLines) {
      std::memcpy(s_native_rgb[line], s_row1, size_t(n) * 4);
      std::memcpy(s_native_foreground[line], s_foreground, size_t(n));
      s_native_width[line] = n;
      s_native_serial[line] = s_serial;
      std::memcpy(s_actor_occluder[line], s_occluder, size_t(n));
      std::memcpy(s_actor_front[line], s_front, size_t(n) * sizeof s_front[0]);
      if (reference) std::memcpy(s_reference[line], s_reference_row, size_t(n) * 4);
      // Needs the road capture of the same line and frame, so capture_road_row has to run before
      // this call for the flag to be set.
      s_actor_row_ok[line] = c.actor_free && s_row_serial[line] == s_serial;
    }
  } else {
    render_scanline_1x(machine, line, native_row, native_w, s_row1, n);
  }

  // Detaches the work rows and restores the caller's layers, since the context outlives this call
  // and a later draw would otherwise write into them.
  c.actor_occluder = nullptr;
  c.filter_foreground = nullptr;
  c.actor_front = nullptr;
  c.owner_row = nullptr;
  c.actor_free = 0;
  c.filter_layers = saved_layers;
  for (int x = 0; x < n; ++x)
    for (int k = 0; k < s; ++k) dst[x * s + k] = s_row1[x];
}

// ---------------------------------------------------------------- road row capture

void capture_frame_start() {
  s_capture_frames += 1;
  s_serial += 1;
  // This flag carries no serial, so it has to be cleared explicitly at each frame start.
  std::memset(s_actor_row_ok, 0, sizeof s_actor_row_ok);
  s_capture_rows = 0;
  s_capture_us = 0;
}

// Looks only at the colour within its palette and ignores the palette number, so 0x06 and 0x16
// both count.
static inline bool road_colour(uint8_t c) {
  const int n = c & 15;
  return n == 6 || n == 13 || n == 14;
}

// Plane B row r decoded for plane columns -256 .. 255 (index x + 256), no scroll.
static void decode_plane_b_row(const DuravurVdp& vdp, int r, uint8_t out[512]) {
  // Plane size in cells from register 16. Both values are powers of two, which the wrap masks
  // below depend on.
  const int wc = (vdp.reg[16] & 3) == 1 ? 64 : (vdp.reg[16] & 3) == 3 ? 128 : 32;
  const int hc = ((vdp.reg[16] >> 4) & 3) == 1 ? 64 : ((vdp.reg[16] >> 4) & 3) == 3 ? 128 : 32;
  const int row_cell = (r >> 3) & (hc - 1);
  for (int cell = 0; cell < 64; ++cell) {
    const int x0 = -256 + cell * 8;
    // Negative columns wrap round the plane: x0 = -256 is cell -32, which becomes cell 32 in a
    // plane 64 cells wide and cell 0 in one 32 wide.
    const uint32_t a = (kPlaneBBase + uint32_t(row_cell * wc + ((x0 >> 3) & (wc - 1))) * 2) & 0xFFFF;
    const uint16_t e = uint16_t(vdp.vram[a] << 8 | vdp.vram[(a + 1) & 0xFFFF]);
    const int py = (e & 0x1000) ? 7 - (r & 7) : (r & 7);
    // A tile is 8 rows of 4 bytes, two pixels per byte with the left one in the high half.
    const uint32_t pa = (uint32_t(e & 0x7FF) * 8 + uint32_t(py)) * 4;
    const uint8_t pal = uint8_t(((e >> 13) & 3) * 16);
    for (int i = 0; i < 8; ++i) {
      const int sx = (e & 0x0800) ? 7 - i : i;
      const uint8_t b = vdp.vram[(pa + uint32_t(sx) / 2) & 0xFFFF];
      const int v = (sx & 1) ? (b & 0x0F) : (b >> 4);
      // Colour 0 is transparent in every palette and is stored as plain 0, so transparent pixels
      // of different palettes join into one run. The frame build paints such a run in the backdrop
      // colour.
      out[cell * 8 + i] = v ? uint8_t(pal + v) : 0;
    }
  }
}

// Runs of the row with breaks at the road's edges; false after a 65th run.
static bool split_runs(const uint8_t px[512], int left, int right, RoadRunList* out) {
  int count = 0;
  for (int x = -256; x <= 255; ++x) {
    const uint8_t colour = px[x + 256];
    // The forced breaks at left and right + 1 make the road span start and end on run boundaries,
    // whatever the colours beside it.
    if (x != -256 && colour == px[x + 255] && x != left && x != right + 1) continue;
    // The list is partly filled at this point, so the caller has to clear it on failure.
    if (count == 64) return false;
    out->starts[count] = int16_t(x);
    out->colours[count] = colour;
    if (x == left) out->left_run = uint8_t(count);
    // Overwritten by each run starting at or before the right edge, so it ends as the last run of
    // the road.
    if (x <= right) out->right_run = uint8_t(count);
    ++count;
  }
  // Closing boundary: run i covers starts[i] to starts[i + 1] - 1, the last run included.
  out->starts[count] = 256;
  out->count = uint8_t(count);
  out->complete = 1;
  return true;
}

// Records the VDP state as it stands at the time of the call, so changes made between lines are
// kept per line.
void capture_road_row(const DuravurMachine* machine, int line) {
  if (!machine || line < 0 || line >= kLines) return;
  const bool timing = highres_timing() != 0;
  const double t0 = timing ? highres_now_us() : 0.0;
  const DuravurVdp& vdp = machine->vdp;
  RaceRowCapture& rc = s_rows[line];
  RoadRunList& runs = s_runs[line];

  s_row_serial[line] = s_serial;
  std::memcpy(rc.regs, vdp.reg, sizeof rc.regs);
  // Plane A goes in the low half and plane B in the high half, which is where the frame build
  // reads it.
  rc.vscroll = uint32_t(vdp.vsram[0] & 0x3FF) | uint32_t(vdp.vsram[1] & 0x3FF) << 16;
  std::memcpy(rc.cram, vdp.cram, sizeof rc.cram);
  const uint32_t hbase = uint32_t(vdp.reg[13] & 0x3F) << 10;
  const int hmode = vdp.reg[11] & 3;
  const int hentry = hmode == 0 ? 0 : hmode == 2 ? (line & ~7) : line;
  const uint32_t ha = (hbase + uint32_t(hentry) * 4) & 0xFFFF;
  rc.hscroll_a = int16_t((vdp.vram[ha] << 8 | vdp.vram[(ha + 1) & 0xFFFF]) & 0x3FF);
  rc.hscroll_b = int16_t((vdp.vram[(ha + 2) & 0xFFFF] << 8 | vdp.vram[(ha + 3) & 0xFFFF]) & 0x3FF);
  rc.road_palette[0] = rc.road_palette[1] = 0;
  rc.road_left = rc.road_right = 0;
  // Leaves complete at 0, so the line is not repainted as road unless split_runs succeeds below.
  std::memset(&runs, 0, sizeof runs);

  uint8_t code = kBandPlain;
  const int r = (line + (vdp.vsram[1] & 0x3FF)) & 0x1FF;
  if (r >= 432) {
    rc.band_row = -1;
    code = r <= 447 ? kBandEdge : kBandFree;
  } else {
    // Row within its band. The bands start at 0, 144, 288 and 360, so row 300 becomes 12.
    rc.band_row = int16_t(r - (r < 144 ? 0 : r < 288 ? 144 : r < 360 ? 288 : 360));
    uint8_t px[512];
    decode_plane_b_row(vdp, r, px);
    int left = 0, right = 0;
    bool found = false;
    // Index 256 is plane column 0. If it is road, the span grows outwards from there until the
    // first other colour on each side.
    if (road_colour(px[256])) {
      while (left > -256 && road_colour(px[left - 1 + 256])) --left;
      while (right < 255 && road_colour(px[right + 1 + 256])) ++right;
      found = true;
      if (!split_runs(px, left, right, &runs)) std::memset(&runs, 0, sizeof runs);
    } else {
      // With no road at column 0, the span runs from the first to the last road pixel and may hold
      // gaps. No runs are stored, so the frame build does not repaint this line.
      int first = 512, last = -1;
      for (int i = 0; i < 512; ++i)
        if (road_colour(px[i])) {
          if (first == 512) first = i;
          last = i;
        }
      if (last >= 0) left = first - 256, right = last - 256, found = true;
    }
    if (found) {
      rc.road_left = int16_t(left);
      rc.road_right = int16_t(right);
      // Takes the low bit of the palette number: colour 0x16 gives 1 and 0x06 gives 0. The left
      // edge's bit also selects the band code.
      rc.road_palette[0] = uint8_t((px[left + 256] >> 4) & 1);
      rc.road_palette[1] = uint8_t((px[right + 256] >> 4) & 1);
      code = rc.road_palette[0] ? kBandRoadHigh : kBandRoad;
    }
  }
  rc.row_flags = uint8_t(code | (qd2_window_line(machine, line) ? kRowWindow : 0));
  s_capture_rows += 1;
  if (timing) {
    const double us = highres_now_us() - t0 - highres_clock_overhead_us();
    if (us > 0) s_capture_us += us;
  }
}

// ---------------------------------------------------------------- reset

void reset_capture() {
  std::memset(s_rows, 0, sizeof s_rows);
  std::memset(s_row_serial, 0, sizeof s_row_serial);
  std::memset(s_runs, 0, sizeof s_runs);
  std::memset(s_native_serial, 0, sizeof s_native_serial);
  // The pixel rows keep their old contents. A width of 0 matches no frame width, so the build does
  // not take them as captured.
  std::memset(s_native_width, 0, sizeof s_native_width);
  std::memset(s_actor_row_ok, 0, sizeof s_actor_row_ok);
  std::memset(native_kind, 0, sizeof native_kind);
  s_serial = 0;
  s_capture_frames = 0;
  s_capture_rows = 0;
  s_capture_us = 0;
}

void reset() {
  reset_capture();
  reset_build();
  reset_actors();
}

}  // namespace qd2hr
