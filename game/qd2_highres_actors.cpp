// High-resolution actor drawing and the build's diagnostics (see qd2_highres.h):
// the prepared actors area-sampled from their art at the output scale, the
// actor trace CSV, the per-frame road audit and the native picture dump.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "game/qd2_actors.h"
#include "game/qd2_highres.h"
#include "game/qd2_video.h"
#include "runtime/host_file.h"
#include "runtime/vdp_render.h"
#include "state/engine_work.h"

namespace qd2hr {

ActorTotals totals;
uint8_t* s_audit;
int s_audit_count;
// A negative state means the environment variable has not been read yet; audit_on and trace_file
// then settle it to 0 or 1, so setting it back to -1 makes them read the variable again.
int s_audit_state = -1;
int s_trace_state = -1;

namespace {

// Filled only when s_audit_state becomes 1, so it must not be used before audit_on has returned
// true.
char s_audit_dir[4096];
// Stays open from one build to the next; trace_file closes it only when the state has been
// re-armed.
FILE* s_trace;

// Doubles headed for int: NaN and out-of-range values would be undefined.
int to_int(double v) {
  // Written as a negated comparison so that NaN, which fails every comparison, also lands here.
  // The limits of one billion leave room for the small +1 and -1 steps callers add.
  if (!(v > -1e9)) return -1000000000;
  if (v > 1e9) return 1000000000;
  return int(v);
}

bool audit_on() {
  if (s_audit_state < 0) {
    const char* d = std::getenv("QD2_ROAD_AUDIT_DIR");
    // The length must be strictly below the buffer size so that the terminating zero fits; an
    // empty or longer path turns the audit off rather than being cut.
    s_audit_state = d && *d && std::strlen(d) < sizeof(s_audit_dir) ? 1 : 0;
    if (s_audit_state) std::snprintf(s_audit_dir, sizeof(s_audit_dir), "%s", d);
  }
  return s_audit_state == 1;
}

FILE* trace_file() {
  if (s_trace_state < 0) {
    if (s_trace) std::fclose(s_trace), s_trace = nullptr;
    // Set before the open is tried, so a missing variable or a failed open leaves the trace off
    // and later builds do not try again.
    s_trace_state = 0;
    const char* p = std::getenv("QD2_ACTOR_TRACE");
    if (p && *p && (s_trace = duravur_open_trace_file(p, "w"))) {
      s_trace_state = 1;
      std::fputs("frame,index,record,kind,car,level,model,path,x,y,lateral,depth,guest_scale,scale4,projection,size,"
                 "promoted,fallback,pixels,identity,object\n",
                 s_trace);
    }
  }
  return s_trace;
}

void put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16), p[3] = uint8_t(v >> 24);
}

// k picks red (0), green (1) or blue (2) through shifts of 16, 8 and 0: for 0x123456, k = 1 gives
// 0x34.
int channel(uint32_t c, int k) { return int((c >> (16 - 8 * k)) & 0xFF); }

uint32_t sq_distance(uint32_t a, uint32_t b) {
  uint32_t d = 0;
  for (int k = 0; k < 3; ++k) {
    const int e = channel(a, k) - channel(b, k);
    d += uint32_t(e * e);
  }
  return d;
}

// Road colour of a column outside the presented row: the line's run at the
// clamped plane-B position.
uint32_t road_colour_at(const SubRow& row, int x) {
  const RoadRunList& runs = s_runs[row.line];
  // Subtracting the origin turns a picture column into a plane column. With origin 160, column 500
  // gives 340, which is held at 255, so the last run supplies the colour.
  const int pos = std::clamp(x - int(s_road[row.line].origin), -256, 255);
  int run = 0;
  for (int i = 0; i < row.count && i < runs.count; ++i)
    if (runs.starts[i] <= pos) run = i;
  return row.run_argb[run];
}

}  // namespace

// ---------------------------------------------------------------- picture dump

void build_dump_native(const uint32_t* picture, int stride, int scale, int P) {
  if (!s_dump_path[0] || !picture || P < 1 || scale < 1) return;
  FILE* f = duravur_open_trace_file(s_dump_path, "wb");
  if (!f) {
    // Clearing the path after a failed open keeps later builds from trying it again.
    s_dump_path[0] = 0;
    return;
  }
  std::fprintf(f, "P6\n%d %d\n255\n", P, kLines);
  static uint8_t rgb[kMaxWidth * 3];
  for (int y = 0; y < kLines; ++y) {
    // Only a line stored under the current serial may come from s_reference, whose rows otherwise
    // hold an older frame. The fallback reads picture row y, not y x scale, so it relies on one
    // picture row per native line, as before the road pass.
    const bool native = s_native_serial[y] == s_serial;
    // Rows pass through the fixed buffer in chunks: P = 5000 is written as 4096 and then 904
    // pixels.
    for (int x = 0; x < P; x += kMaxWidth) {
      const int n = std::min(kMaxWidth, P - x);
      for (int i = 0; i < n; ++i) {
        const int c = x + i;
        const uint32_t v =
            native && c < kMaxWidth ? s_reference[y][c] : picture[size_t(y) * stride + size_t(c) * scale];
        rgb[i * 3] = uint8_t(v >> 16), rgb[i * 3 + 1] = uint8_t(v >> 8), rgb[i * 3 + 2] = uint8_t(v);
      }
      std::fwrite(rgb, 3, size_t(n), f);
    }
  }
  std::fclose(f);
}

// ---------------------------------------------------------------- road audit

void audit_begin() {
  if (!audit_on()) return;
  // Allocated once and kept. If the allocation fails the pointer stays null, and audit_subrow and
  // audit_end then do nothing.
  if (!s_audit) s_audit = static_cast<uint8_t*>(std::calloc(kMaxAudit, kAuditRecordBytes));
  s_audit_count = 0;
}

void audit_subrow(const SubRow& row) {
  if (!audit_on() || !s_audit || s_audit_count >= kMaxAudit) return;
  if (row.line < 0 || row.line >= kLines || row.count < 1 || row.count > 64 || row.scale < 1 || row.P < 1) return;
  // These checks keep every later index into the run arrays, cls and centre inside its bounds.
  if (row.left_run < 0 || row.right_run < row.left_run || row.right_run >= row.count) return;
  const int nl = row.line + row.neighbour;
  const RoadLine& road = s_road[row.line];
  // A neighbour offset of 0, or one that leaves the frame, makes the record repeat the line's own
  // edges.
  const RoadLine& nb = row.neighbour && nl >= 0 && nl < kLines ? s_road[nl] : road;
  const int S = row.scale, P = row.P, count = row.count;
  const double* b = row.bounds;
  const int lr = row.left_run, rr = row.right_run;

  // Run classes: 0 outside the road span, 1 road, 2 marking.
  uint8_t cls[64] = {};
  for (int i = lr; i <= rr && i < count; ++i) {
    cls[i] = 1;
    // The low four bits are the colour within its palette. A run of colour 13 is a marking unless
    // some road run of colour 14 has the same ARGB, because output pixels could not tell the two
    // apart.
    if ((row.run_index[i] & 15) != 13) continue;
    bool lane = false;
    for (int j = lr; j <= rr && j < count; ++j)
      if ((row.run_index[j] & 15) == 14 && row.run_argb[j] == row.run_argb[i]) lane = true;
    if (!lane) cls[i] = 2;
  }
  // Marking run groups and their expected centres in output pixels.
  double centre[64];
  int groups = 0;
  // Touching marking runs form one group, counted at its first run. A group from column 100 to 104
  // at scale 3 has its centre at (100 + 104) x 0.5 x 3 = 306.
  for (int i = lr; i <= rr && i < count; ++i)
    if (cls[i] == 2 && (i == lr || cls[i - 1] != 2)) {
      int e = i;
      while (e + 1 <= rr && e + 1 < count && cls[e + 1] == 2) ++e;
      centre[groups++] = (b[i] + b[e + 1]) * 0.5 * S;
    }

  // The modes 0, 1 and 5 use bits 0 and 2 only, which leaves bits 1, 3 and 4 free for the findings
  // below; bit 5 is set in every record.
  uint32_t flags = uint32_t(row.mode) | 0x20;
  {
    // Spans the smoothed and the raw edges together, plus one column on each side. Bit 1 is set
    // when every column in that range was repainted.
    const int x0 = std::max(0, to_int(std::floor(std::min(row.L, road.raw_left))) - 1);
    const int x1 = std::min(P - 1, to_int(std::ceil(std::max(row.R, road.raw_right))) + 1);
    bool all = true;
    for (int x = x0; x <= x1; ++x)
      if (!row.terrain[x]) all = false;
    if (all) flags |= 2;
  }
  // Bit 3 marks a line where a run outside the road shares a road run's colour, which makes
  // sorting pixels by colour ambiguous.
  for (int i = 0; i < count; ++i)
    if (i < lr || i > rr)
      for (int j = lr; j <= rr && j < count; ++j)
        if (row.run_argb[i] == row.run_argb[j]) flags |= 8;
  for (int i = lr; i <= rr && i < count; ++i) {
    if ((row.run_index[i] & 15) != 6) continue;
    for (int m = lr; m <= rr && m < count; ++m) {
      if (cls[m] != 2 || row.run_argb[m] != row.run_argb[i]) continue;
      // The gap between a colour 6 run and a marking of equal ARGB is measured in output pixels:
      // half a column at scale 3 is 1.5, below 2, so bits 3 and 4 are set.
      if ((i < m && (b[m] - b[i + 1]) * S < 2) || (i > m && (b[i] - b[m + 1]) * S < 2)) flags |= 0x18;
    }
  }

  // Pixel classes, road pixels, marking segments and out-of-range pixels.
  const double span0 = b[lr] * S, span1 = b[std::min(rr + 1, count)] * S;
  const double rd = std::max(std::fabs(row.L - road.raw_left), std::fabs(row.R - road.raw_right));
  // How many columns around a pixel may have supplied its colour: the larger edge shift rounded
  // up, plus one. A shift of 2.3 gives 4; a shift that is not finite gives 1.
  const int r = std::isfinite(rd) ? std::min(P, to_int(std::ceil(rd)) + 1) : 1;
  int first = -1, last = -1, segments = 0, gaps = 0, pending = 0, out = 0, out_margin = 0, closed = 0;
  int seg_start = -1;
  double deviation = 0;
  bool prev_terrain = false;
  int prev = 0, best = -1;
  uint32_t last_px = 0;
  for (int x = 0; x < P; ++x) {
    if (!row.terrain[x]) {
      prev_terrain = false;
      continue;
    }
    // A column that was not repainted breaks the row, so a marking resuming after it counts as a
    // new segment.
    if (!prev_terrain) prev = 0;
    prev_terrain = true;
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (int xx = x - r; xx <= x + r; ++xx) {
      const bool inside = xx >= 0 && xx < P;
      const uint32_t cs[2] = {inside ? row.src_row[size_t(xx) * S] : 0u,
                              inside ? row.model[xx] : road_colour_at(row, xx)};
      // Columns outside the picture have no source pixel, so only the road colour widens the
      // allowed range there.
      for (int n = inside ? 0 : 1; n < 2; ++n)
        for (int k = 0; k < 3; ++k) {
          const int v = channel(cs[n], k);
          lo[k] = std::min(lo[k], v), hi[k] = std::max(hi[k], v);
        }
    }
    const bool margin = x < row.M || x >= row.M + row.N;
    for (int k = 0; k < S; ++k) {
      const int X = x * S + k;
      const uint32_t px = row.out_row[X];
      bool outside = false;
      for (int c = 0; c < 3; ++c)
        if (channel(px, c) < lo[c] - 1 || channel(px, c) > hi[c] + 1) outside = true;
      if (outside) ++out, out_margin += margin;
      // Nearest run colour; runs of equal pixels reuse the previous answer.
      if (px != last_px || best < 0) {
        best = 0;
        uint32_t best_d = 0xFFFFFFFFu;
        for (int i = 0; i < count; ++i) {
          const uint32_t d = sq_distance(px, row.run_argb[i]);
          // On equal distance the higher class wins, so marking beats road and road beats outside.
          if (d < best_d || (d == best_d && cls[i] > cls[best])) best = i, best_d = d;
        }
        last_px = px;
      }
      int c = cls[best];
      const double centre_x = X + 0.5;
      if (c == 2) {
        // A marking colour counts only inside the road span, and not within one pixel of a colour
        // 6 run of the same ARGB, where it is taken as plain road.
        if (centre_x < span0 || centre_x >= span1) {
          c = 0;
        } else {
          for (int i = lr; i <= rr && i < count; ++i)
            if ((row.run_index[i] & 15) == 6 && row.run_argb[i] == row.run_argb[best] &&
                centre_x >= b[i] * S - 1 && centre_x <= b[i + 1] * S + 1)
              c = 1;
        }
      }
      if (c == 0) {
        // Held back until road shows up again, so only holes between road pixels become gaps and
        // the stretch after the last road pixel is not counted.
        if (first >= 0) ++pending;
      } else {
        if (first < 0) first = X;
        last = X;
        gaps += pending, pending = 0;
      }
      if (c == 2) {
        if (prev != 2) ++segments;
        if (seg_start < 0) seg_start = X;
      } else if (seg_start >= 0) {
        // Segments are paired with groups from left to right. X is the first pixel past the
        // segment, so one from 300 with X = 312 has its middle at 306.
        if (closed < groups) deviation = std::max(deviation, std::fabs((seg_start + X) * 0.5 - centre[closed]));
        ++closed, seg_start = -1;
      }
      prev = c;
    }
  }

  uint8_t* rec = s_audit + size_t(s_audit_count++) * kAuditRecordBytes;
  const uint32_t plane_line = (((s_rows[row.line].vscroll >> 16) & 0x3FF) + uint32_t(row.line)) & 0x1FF;
  // Twenty 32-bit fields fill exactly kAuditRecordBytes, so a change here must change that
  // constant too. The smoothed edges and the deviation are stored in 1/256 units: an edge at 100.5
  // becomes 25728.
  const int32_t fields[20] = {row.line,
                              row.sub,
                              int32_t(plane_line),
                              int32_t(flags),
                              row.neighbour,
                              to_int(road.raw_left),
                              to_int(road.raw_right),
                              to_int(nb.raw_left),
                              to_int(nb.raw_right),
                              to_int(std::floor(256 * row.L + 0.5)),
                              to_int(std::floor(256 * row.R + 0.5)),
                              first,
                              last,
                              segments,
                              groups,
                              gaps,
                              out,
                              out_margin,
                              int32_t(road.group),
                              to_int(std::floor(256 * std::min(deviation, 1e6) + 0.5))};
  for (int i = 0; i < 20; ++i) put32(rec + i * 4, uint32_t(fields[i]));
}

void audit_end(uint64_t frame, int scale, int P, int N) {
  if (!audit_on() || !s_audit) return;
  char path[4200];
  std::snprintf(path, sizeof(path), "%s/frame-%06llu.nxroad", s_audit_dir, (unsigned long long)frame);
  uint8_t head[32];
  // The eight-byte tag and six 32-bit values fill the 32-byte header; the frame number keeps only
  // its low 32 bits here.
  std::memcpy(head, "QD2NXR03", 8);
  const uint32_t h[6] = {uint32_t(frame), uint32_t(scale), uint32_t(P), uint32_t(N), uint32_t(s_audit_count),
                         uint32_t(kAuditRecordBytes)};
  for (int i = 0; i < 6; ++i) put32(head + 8 + i * 4, h[i]);
  // Stored whole through the safe store, so a reader never sees half a frame.
  std::vector<uint8_t> bytes(head, head + sizeof(head));
  bytes.insert(bytes.end(), s_audit, s_audit + size_t(kAuditRecordBytes) * size_t(s_audit_count));
  char why[320];
  if (!duravur_atomic_file_store_why(path, bytes.data(), bytes.size(), why, sizeof why))
    std::fprintf(stderr, "[qd2] road audit %s: %s\n", duravur_shown_text(path).c_str(), why);
}

// ---------------------------------------------------------------- actors

void draw_actors(uint32_t* picture, int stride, int W, int P, int M, int scale) {
  FILE* trace = trace_file();
  const int S = scale;
  const int count = std::clamp(g_qd2_prepared_count, 0, kQd2MaxActors);
  for (int i = 0; i < count; ++i) {
    PreparedActor& pa = g_qd2_prepared[i];
    const CapturedActor& a = pa.actor;
    pa.native_blocked = pa.pole_blocked = pa.pole_overpaint = pa.pixels = 0;
    if (a.fallback) {
      ++totals.fallbacks;
      // The bound protects the eight-entry table; larger fallback values still count in the total
      // above.
      if (a.fallback <= 7) ++totals.reasons[a.fallback];
    }
    // An index at or past the cache count, including a wrapped -1, yields no art, and the actor is
    // left to its native sprites.
    const ArtModel* art = pa.art < uint32_t(g_qd2_art_count) ? &g_qd2_art_cache[pa.art] : nullptr;
    // Output pixels per art pixel: scale 3 with size 0.5 gives 1.5.
    const double D = double(S) * pa.size;
    const bool usable = art && art->pixels && art->width > 0 && art->height > 0 && std::isfinite(D) && D > 0;
    if (!pa.promoted || !usable || !picture || S < 1 || P > kMaxWidth) {
      ++totals.native;
    } else {
      ++totals.drawn;
      ++totals.kinds[a.kind];
      totals.position_mismatches += pa.position_mismatches;
      totals.palette_mismatches += pa.guest_palette_mask != pa.palette_mask;
      totals.priority_mismatches += pa.guest_priority_mask != pa.priority_mask;
      const double err =
          std::max(std::fabs(std::floor(a.anchor_x) - a.guest_x), std::fabs(std::floor(a.anchor_y) - a.guest_y));
      if (err > totals.max_floor_error) totals.max_floor_error = err;

      pa.draw_origin = M, pa.draw_scale = S;
      // The margin M is in native columns, so it is added before scaling: M = 32, anchor 100.25
      // and scale 3 give 396.75. Rows have no margin.
      const double Ax = (M + a.anchor_x) * S, Ay = a.anchor_y * S;
      pa.drawn_anchor_x = Ax, pa.drawn_anchor_y = Ay;
      // Footprint of one output pixel in art pixels; at least one so that a
      // shrunk model still reaches every art pixel.
      const double f = std::max(1.0, 1.0 / D), h = f / 2, f2 = f * f;
      const int x0 = art->x0, y0 = art->y0, aw = art->width, ah = art->height;
      pa.box[0] = to_int(std::floor((x0 - h) * D + Ax));
      pa.box[1] = to_int(std::floor((y0 - h) * D + Ay));
      pa.box[2] = to_int(std::ceil((x0 + aw + h) * D + Ax));
      pa.box[3] = to_int(std::ceil((y0 + ah + h) * D + Ay));
      const int ytop = std::max(0, pa.box[1]), ybot = std::min(kLines * S, pa.box[3]);
      // The limit of P x S keeps x / S below P, and so inside the mask tables.
      const int xl = std::max(0, pa.box[0]), xr = std::min(std::min(W, P * S), pa.box[2]);
      for (int y = ytop; y < ybot; ++y) {
        const int line = y / S;
        // The clip is a native line compared with the row's centre: with clip 100 at scale 2, row
        // 199 is drawn and row 200 is not.
        if (!s_actor_row_ok[line] || !(y + 0.5 < double(a.clip) * S)) continue;
        uint32_t palette[64];
        // Taken from the CRAM captured for this line, so colours changed partway down the frame
        // are kept.
        for (int k = 0; k < 64; ++k) palette[k] = duravur_dac_colors[gvdp_dac_index(s_rows[line].cram[k])];
        const double v = (y + 0.5 - Ay) / D - y0;
        const int v0 = std::max(0, to_int(std::floor(v - h))), v1 = std::min(ah, to_int(std::ceil(v + h)));
        if (v0 >= v1) continue;
        uint32_t* out = picture + size_t(y) * stride;
        for (int x = xl; x < xr; ++x) {
          const int c = x / S;
          const int front = s_actor_front[line][c];
          bool blocked = false, pole = false;
          if (front == -1) {
            blocked = true;
          } else if (front > 0) {
            const int n = front - 1;
            // A front value is a piece index plus one, and -1 blocks outright. Pieces from
            // first_piece on block the actor while lower ones are painted over: with first_piece
            // 20, front 21 blocks and front 20 does not.
            blocked = n >= a.first_piece;
            const uint8_t kind = n < kQd2MaxNativePieces ? native_kind[n] : 0;
            // These kinds feed the two pole counters only; they do not change whether the pixel is
            // drawn.
            pole = kind == 0x83 || kind == 0x84 || kind == 0xBD;
          }
          const bool occluded = s_actor_occluder[line][c] != 0;
          const double u = (x + 0.5 - Ax) / D - x0;
          const int u0 = std::max(0, to_int(std::floor(u - h))), u1 = std::min(aw, to_int(std::ceil(u + h)));
          double w = 0, sum[3] = {0, 0, 0};
          for (int iv = v0; iv < v1; ++iv) {
            // The weight is the overlap of the footprint with the art row: for v = 2.25 and h =
            // 0.5, row 1 gets 0.25 and row 2 gets 0.75.
            const double wy = std::min(iv + 1.0, v + h) - std::max(double(iv), v - h);
            if (wy <= 0) continue;
            const uint8_t* src = art->pixels + size_t(iv) * aw;
            for (int iu = u0; iu < u1; ++iu) {
              const uint8_t p = src[iu];
              // Where the occluder mask is set, only art pixels with the priority bit show
              // through.
              if (!p || (occluded && !(p & 0x80))) continue;
              const double wx = std::min(iu + 1.0, u + h) - std::max(double(iu), u - h);
              if (wx <= 0) continue;
              const double wt = wx * wy;
              const uint32_t col = palette[p & 63];
              for (int k = 0; k < 3; ++k) sum[k] += wt * channel(col, k);
              w += wt;
            }
          }
          // Tested before the blocked case, so native_blocked counts only pixels the actor would
          // really have covered.
          if (!(w > 0)) continue;
          if (blocked) {
            ++pa.native_blocked;
            pa.pole_blocked += pole;
            continue;
          }
          pa.pole_overpaint += pole;
          uint32_t result = 0xFF000000u;
          for (int k = 0; k < 3; ++k) {
            // The uncovered share of the footprint keeps the colour already there: art 200 at
            // weight 0.75 over 100 gives 150 + 25 = 175. Because this reads the current picture,
            // the order of the prepared list is the paint order.
            const double val = std::floor((sum[k] + channel(out[x], k) * (f2 - w)) / f2 + 0.5);
            result |= uint32_t(std::clamp(val, 0.0, 255.0)) << (16 - 8 * k);
          }
          out[x] = result;
          ++pa.pixels;
        }
      }
    }
    // Every prepared actor gets a row, also one that was not drawn, whose pixel count is then 0.
    if (trace)
      std::fprintf(trace, "%llu,%u,%u,%u,%u,%u,%u,%u,%.8f,%.8f,%d,%.8f,%u,%u,%.8f,%.8f,%d,%u,%u,%u,%u\n",
                   (unsigned long long)g_qd2_video.present_frame, unsigned(i), unsigned(a.record), unsigned(a.kind),
                   unsigned(a.car), unsigned(a.level), unsigned(a.model), unsigned(a.path), a.anchor_x, a.anchor_y,
                   int(a.lateral), a.depth, unsigned(a.guest_scale), unsigned(a.scale4), a.projection,
                   double(pa.size), int(pa.promoted), unsigned(a.fallback), unsigned(pa.pixels), unsigned(a.identity),
                   unsigned(a.object));
  }
  if (trace && count > 0) std::fflush(trace);
}

void reset_actors() {
  totals = ActorTotals{};
  // The audit buffer, both states and an open trace file survive a reset.
  s_audit_count = 0;
}

}  // namespace qd2hr
