// High-resolution frame build (see qd2_highres.h). The presented race frame,
// drawn by the line renderer at the output width, is expanded in place into
// `scale` rows per line, bottom-up. Road lines are repainted from their
// captured plane B runs: edges smoothed across the lines of a road group,
// interpolated towards the neighbour line per sub-row, every output pixel
// taking the area-weighted colour of the runs it covers. With the linear
// filter the native foreground is blended back with bilinear weights.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/qd2_actors.h"
#include "game/qd2_highres.h"
#include "game/qd2_video.h"
#include "runtime/host_file.h"
#include "runtime/vdp_render.h"
#include "runtime/video_hooks.h"

namespace qd2hr {

uint32_t s_filter_incomplete;
uint32_t s_filtered_frames;
uint32_t s_build_frames;
double s_build_us;
RoadLine s_road[kLines];

static constexpr int kMaxRuns = 64;
static constexpr int kSmoothReach = 5;    // lines on each side in an edge fit
static constexpr double kSmoothClamp = 1.5;

// Work arrays of the row being built (native columns, or W output words).
static uint32_t s_src_row[kMaxWidth];
static uint8_t s_terrain[kMaxWidth];
static uint32_t s_model[kMaxWidth];
// Filter pass: per output column the two native columns and the right one's weight.
static int32_t s_fx0[kMaxWidth], s_fx1[kMaxWidth], s_fxw[kMaxWidth];
static uint8_t s_mask_row[kMaxWidth];

// The road line being painted: its run boundaries and colours.
struct Plan {
  double starts[kMaxRuns + 1];  // boundaries in native columns; origin + 256 after the last run
  uint32_t argb[kMaxRuns];
  double bounds[kMaxRuns + 1];  // the sub-row's boundaries
};
static Plan s_plan;

static inline int plane_b_line(int y) { return int(((s_rows[y].vscroll >> 16) & 0x3FF) + uint32_t(y)) & 0x1FF; }

// A line whose capture belongs to this frame and whose plane B row holds the
// road as a complete run list.
static bool is_road_line(int y) {
  const RoadRunList& r = s_runs[y];
  if (s_row_serial[y] != s_serial || !(s_rows[y].row_flags & 1) || !r.complete || plane_b_line(y) > 431) return false;
  // Captured indices stay inside the run list and the road span is not empty.
  return r.count >= 1 && r.count <= kMaxRuns && r.right_run < r.count && r.left_run <= r.right_run &&
         r.starts[r.right_run + 1] > r.starts[r.left_run];
}

// ---------------------------------------------------------------- edge smoothing

// Value at d = 0 of the weighted least-squares fit through (d[i], e[i]): a
// quadratic for 5 or more points, a straight line for 3 or 4. False below 3
// points or for a singular system.
static bool fit_at_zero(const int* d, const double* e, int n, double* out) {
  if (n < 3) return false;
  double s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0, t0 = 0, t1 = 0, t2 = 0;
  for (int i = 0; i < n; ++i) {
    const double x = d[i], w = 1.0 - (x / 6.0) * (x / 6.0);
    s0 += w, s1 += w * x, s2 += w * x * x, s3 += w * x * x * x, s4 += w * x * x * x * x;
    t0 += w * e[i], t1 += w * x * e[i], t2 += w * x * x * e[i];
  }
  if (n >= 5) {
    const double det = s0 * (s2 * s4 - s3 * s3) - s1 * (s1 * s4 - s3 * s2) + s2 * (s1 * s3 - s2 * s2);
    if (std::fabs(det) <= 1e-9) return false;
    *out = (t0 * (s2 * s4 - s3 * s3) - s1 * (t1 * s4 - s3 * t2) + s2 * (t1 * s3 - s2 * t2)) / det;
  } else {
    const double det = s0 * s2 - s1 * s1;
    if (std::fabs(det) <= 1e-9) return false;
    *out = (t0 * s2 - s1 * t1) / det;
  }
  return true;
}

// Smoothed edges of every road line: a fit over the lines of its group within
// five lines, clamped to the raw edge +-1.5; raw edges where the smoothed
// road would be narrower than one column.
static void smooth_edges() {
  for (int y = 0; y < kLines; ++y) {
    RoadLine& r = s_road[y];
    if (!r.valid) continue;
    int d[2 * kSmoothReach + 1];
    double el[2 * kSmoothReach + 1], er[2 * kSmoothReach + 1];
    int n = 0;
    for (int k = y - kSmoothReach; k <= y + kSmoothReach; ++k) {
      if (k < 0 || k >= kLines || !s_road[k].valid || s_road[k].group != r.group) continue;
      d[n] = k - y;
      // Fitted relative to this line's raw edge, for precision.
      el[n] = s_road[k].raw_left - r.raw_left;
      er[n] = s_road[k].raw_right - r.raw_right;
      ++n;
    }
    double fl = 0, fr = 0;
    r.left = fit_at_zero(d, el, n, &fl) ? r.raw_left + std::fmax(-kSmoothClamp, std::fmin(kSmoothClamp, fl))
                                        : r.raw_left;
    r.right = fit_at_zero(d, er, n, &fr) ? r.raw_right + std::fmax(-kSmoothClamp, std::fmin(kSmoothClamp, fr))
                                         : r.raw_right;
  }
  for (RoadLine& r : s_road) {
    if (r.valid && r.right < r.left + 1) r.left = r.raw_left, r.right = r.raw_right;
  }
}

// Road lines, their plane B origin, raw edges and groups.
static void road_rows(int M) {
  uint32_t group = 0;
  for (int y = 0; y < kLines; ++y) {
    RoadLine& r = s_road[y];
    r = RoadLine{};
    if (!is_road_line(y)) continue;
    const RoadRunList& runs = s_runs[y];
    r.valid = 1;
    r.origin = M + ((s_rows[y].hscroll_b + 128) & 0x1FF) - 128;
    r.raw_left = runs.starts[runs.left_run] + r.origin;
    r.raw_right = runs.starts[runs.right_run + 1] + r.origin;
    bool joined = false;
    if (y > 0 && s_road[y - 1].valid) {
      const int a = plane_b_line(y - 1), b = plane_b_line(y);
      const bool same_half = (a <= 287) == (b <= 287);
      joined = same_half && std::abs(s_rows[y].band_row - s_rows[y - 1].band_row) <= 8;
    }
    r.group = joined ? s_road[y - 1].group : ++group;
  }
}

// ---------------------------------------------------------------- road painting

// A column of the native picture outside the plane B row's 512 columns.
static inline bool outside_plane(int x, int origin, int M, int N) {
  return x >= M && x < M + N && (x - origin < -256 || x - origin > 255);
}

// The road line's run plan and, per native column, the road colour and
// whether the source pixel is repainted as road.
static void prepare_line(int y, int P, int M, int N, int scale) {
  const RoadRunList& runs = s_runs[y];
  const RoadLine& road = s_road[y];
  uint32_t pal[64];
  for (int i = 0; i < 64; ++i) pal[i] = duravur_dac_colors[gvdp_dac_index(s_rows[y].cram[i])];
  const uint32_t backdrop = pal[s_rows[y].regs[7] & 0x3F];
  for (int i = 0; i < runs.count; ++i) {
    s_plan.starts[i] = runs.starts[i] + road.origin;
    s_plan.argb[i] = runs.colours[i] ? pal[runs.colours[i] & 0x3F] : backdrop;
  }
  s_plan.starts[runs.count] = road.origin + 256;
  const bool native_ok = s_native_serial[y] == s_serial && s_native_width[y] == P;
  const uint8_t* fg = s_native_foreground[y];
  int r = 0;
  for (int x = 0; x < P; ++x) {
    int off = x - road.origin;
    off = off < -256 ? -256 : off > 255 ? 255 : off;
    while (r + 1 < runs.count && runs.starts[r + 1] <= off) ++r;
    const uint32_t src = s_src_row[x * scale];
    if (outside_plane(x, road.origin, M, N)) {
      s_model[x] = src;
      s_terrain[x] = 0;
      continue;
    }
    s_model[x] = s_plan.argb[r];
    s_terrain[x] = src == s_plan.argb[r] && (!native_ok || !fg[x]);
  }
}

// Run boundaries of sub-row t (|t| the neighbour's weight): outer boundaries
// follow the edges, inner ones keep their place relative to the road span.
// Returns the interpolation mode.
static int subrow_bounds(int y, int nb, double wt, double* L_out, double* R_out) {
  const RoadRunList& runs = s_runs[y];
  const RoadLine& road = s_road[y];
  double L = road.left, R = road.right;
  int mode = 0;
  const RoadRunList* nruns = nullptr;
  const RoadLine* nroad = nullptr;
  if (nb) {
    nruns = &s_runs[y + nb];
    nroad = &s_road[y + nb];
    L += (nroad->left - road.left) * wt;
    R += (nroad->right - road.right) * wt;
    mode = 1;
    const int span = runs.right_run - runs.left_run;
    if (nruns->right_run - nruns->left_run == span) {
      mode = 5;
      for (int k = 0; k <= span; ++k) {
        if ((runs.colours[runs.left_run + k] & 15) != (nruns->colours[nruns->left_run + k] & 15)) {
          mode = 1;
          break;
        }
      }
    }
  }
  double* b = s_plan.bounds;
  const int count = runs.count;
  b[0] = -1e30;
  b[count] = 1e30;
  const double raw_w = road.raw_right - road.raw_left;
  for (int i = 1; i < count; ++i) {
    const double p = s_plan.starts[i];
    if (i <= runs.left_run) {
      b[i] = p + L - road.raw_left;
    } else if (i > runs.right_run) {
      b[i] = p + R - road.raw_right;
    } else {
      double rel = (p - road.raw_left) / raw_w;
      if (mode == 5) {
        const int ni = nruns->left_run + (i - runs.left_run);
        const double np = nruns->starts[ni] + nroad->origin;
        const double nrel = (np - nroad->raw_left) / (nroad->raw_right - nroad->raw_left);
        rel += (nrel - rel) * wt;
      }
      b[i] = L + rel * (R - L);
    }
  }
  *L_out = L, *R_out = R;
  return mode;
}

static inline uint32_t channel(uint32_t c, int shift) { return (c >> shift) & 0xFF; }

// Paints the road into one output row: whole native pixels inside one run get
// its colour, pixels at a boundary the coverage-weighted mean of the runs.
static void paint_subrow(uint32_t* out, int count, int P, int scale, bool every_column) {
  const double* b = s_plan.bounds;
  const uint32_t* argb = s_plan.argb;
  const double inv = 1.0 / scale;
  int k = 0;
  for (int x = 0; x < P; ++x) {
    if (!every_column && !s_terrain[x]) continue;
    while (k < count - 1 && b[k + 1] <= x) ++k;
    uint32_t* o = out + x * scale;
    if (b[k + 1] >= x + 1) {
      for (int i = 0; i < scale; ++i) o[i] = argb[k];
      continue;
    }
    for (int i = 0; i < scale; ++i) {
      const double a0 = x + i * inv, a1 = x + (i + 1) * inv;
      int r = k;
      while (r < count - 1 && b[r + 1] <= a0) ++r;
      if (b[r + 1] >= a1) {
        o[i] = argb[r];
        continue;
      }
      double sr = 0, sg = 0, sb = 0;
      for (; r < count; ++r) {
        const double lo = b[r] > a0 ? b[r] : a0, hi = b[r + 1] < a1 ? b[r + 1] : a1;
        if (hi > lo) {
          const double w = (hi - lo) * scale;
          sr += w * channel(argb[r], 16), sg += w * channel(argb[r], 8), sb += w * channel(argb[r], 0);
        }
        if (b[r + 1] >= a1) break;
      }
      auto round8 = [](double v) -> uint32_t {
        const double f = std::floor(v + 0.5);
        return f <= 0 ? 0u : f >= 255 ? 255u : uint32_t(f);
      };
      o[i] = 0xFF000000u | round8(sr) << 16 | round8(sg) << 8 | round8(sb);
    }
  }
}

// ---------------------------------------------------------------- linear filter

// The filter runs when every line's native capture belongs to this frame at
// width P; its foreground mask then also covers what the road pass cannot
// redraw: a road line's columns outside the plane row and every other line.
static bool prepare_filter(int P, int M, int N) {
  if (!g_host_video.linear_filter) return false;
  for (int y = 0; y < kLines; ++y) {
    if (s_native_serial[y] != s_serial || s_native_width[y] != P) {
      ++s_filter_incomplete;
      return false;
    }
  }
  for (int y = 0; y < kLines; ++y) {
    uint8_t* fg = s_native_foreground[y];
    const RoadLine& r = s_road[y];
    if (!r.valid) {
      std::memset(fg, 1, size_t(P));
      continue;
    }
    for (int x = M < 0 ? 0 : M; x < M + N && x < P; ++x) {
      if (x - r.origin < -256 || x - r.origin > 255) fg[x] = 1;
    }
  }
  return true;
}

// The filter mask file of this frame, when QD2_HIGHRES_FILTER_MASK_FRAME names
// the frame number + 1 and QD2_HIGHRES_FILTER_MASK_PATH opens.
static FILE* open_filter_mask(uint64_t frame, int W, int rows) {
  const char* f = std::getenv("QD2_HIGHRES_FILTER_MASK_FRAME");
  const char* path = std::getenv("QD2_HIGHRES_FILTER_MASK_PATH");
  if (!f || !*f || !path || !*path) return nullptr;
  uint64_t want = 0;
  for (const char* p = f; *p; ++p) {
    if (*p < '0' || *p > '9' || want > (UINT64_MAX - 9) / 10) return nullptr;
    want = want * 10 + uint64_t(*p - '0');
  }
  if (want != frame + 1) return nullptr;
  FILE* fp = duravur_open_trace_file(path, "wb");
  if (fp) std::fprintf(fp, "P5\n%d %d\n255\n", W, rows);
  return fp;
}

static inline int floor_div(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Bilinear blend of the native foreground over the built rows first x S to
// end x S: weights in units of 1 / (2 S)^2, only foreground pixels count, the
// rest of the weight keeps the built pixel. S is a template argument so the
// divisions are by constants.
template <int S>
static void filter_rows(uint32_t* picture, int stride, int W, int P, int first, int end, FILE* mask) {
  constexpr int s2 = 2 * S, total = s2 * s2, half = total / 2;
  for (int X = 0; X < W; ++X) {
    const int a = 2 * X + 1 - S, x0 = floor_div(a, s2);
    s_fxw[X] = a - x0 * s2;
    s_fx0[X] = x0 < 0 ? 0 : x0 > P - 1 ? P - 1 : x0;
    s_fx1[X] = x0 + 1 < 0 ? 0 : x0 + 1 > P - 1 ? P - 1 : x0 + 1;
  }
  for (int Y = first * S; Y < end * S; ++Y) {
    const int a = 2 * Y + 1 - S, y0 = floor_div(a, s2), fy = a - y0 * s2;
    const int r0 = y0 < first ? first : y0 > end - 1 ? end - 1 : y0;
    const int r1 = y0 + 1 < first ? first : y0 + 1 > end - 1 ? end - 1 : y0 + 1;
    const uint32_t *n0 = s_native_rgb[r0], *n1 = s_native_rgb[r1];
    const uint8_t *f0 = s_native_foreground[r0], *f1 = s_native_foreground[r1];
    uint32_t* out = picture + size_t(Y) * size_t(stride);
    for (int X = 0; X < W; ++X) {
      const int fx = s_fxw[X], c0 = s_fx0[X], c1 = s_fx1[X];
      const int w00 = f0[c0] ? (s2 - fx) * (s2 - fy) : 0, w01 = f0[c1] ? fx * (s2 - fy) : 0;
      const int w10 = f1[c0] ? (s2 - fx) * fy : 0, w11 = f1[c1] ? fx * fy : 0;
      const int cover = w00 + w01 + w10 + w11;
      if (mask) s_mask_row[X] = uint8_t((cover * 255 + half) / total);
      if (!cover) continue;
      const uint32_t p00 = n0[c0], p01 = n0[c1], p10 = n1[c0], p11 = n1[c1], cur = out[X];
      if (cover == total && p00 == p01 && p00 == p10 && p00 == p11) {
        out[X] = p00 | 0xFF000000u;  // a uniform foreground square blends to itself
        continue;
      }
      const int keep = total - cover;
      uint32_t c = 0xFF000000u;
      for (int sh = 0; sh <= 16; sh += 8) {
        const int v = w00 * int(channel(p00, sh)) + w01 * int(channel(p01, sh)) + w10 * int(channel(p10, sh)) +
                      w11 * int(channel(p11, sh)) + keep * int(channel(cur, sh)) + half;
        c |= uint32_t(v / total) << sh;
      }
      out[X] = c;
    }
    if (mask) std::fwrite(s_mask_row, 1, size_t(W), mask);
  }
}

static void filter_pass(uint64_t frame, uint32_t* picture, int stride, int W, int P, int scale, int first, int end) {
  FILE* mask = open_filter_mask(frame, W, (end - first) * scale);
  if (scale == 2) filter_rows<2>(picture, stride, W, P, first, end, mask);
  else if (scale == 3) filter_rows<3>(picture, stride, W, P, first, end, mask);
  else filter_rows<4>(picture, stride, W, P, first, end, mask);
  if (mask) std::fclose(mask);
  ++s_filtered_frames;
}

// ---------------------------------------------------------------- the build

int qd2_highres_build(uint64_t frame, uint32_t* picture, int stride, int W, int N, int first, int end) {
  const int scale = qd2_highres_scale();
  if (scale < 2 || !picture || W < 1 || stride < W || W % scale != 0) return 0;
  const int P = W / scale;
  // The saved source row holds kMaxWidth words: wider rows are refused.
  if (P < N || P > kMaxWidth || W > kMaxWidth) return 0;
  if (first < 0 || end > kLines || first >= end) return 0;
  const int M = (P - N) / 2;
  const bool timing = highres_timing() != 0;
  const double t0 = timing ? highres_now_us() : 0;

  build_dump_native(picture, stride, scale, P);

  road_rows(M);
  smooth_edges();
  const bool filter = prepare_filter(P, M, N);

  audit_begin();
  for (int y = kLines - 1; y >= 0; --y) {
    std::memcpy(s_src_row, picture + size_t(y) * size_t(stride), size_t(W) * sizeof(uint32_t));
    const RoadLine& road = s_road[y];
    const RoadRunList& runs = s_runs[y];
    if (road.valid) prepare_line(y, P, M, N, scale);
    for (int j = 0; j < scale; ++j) {
      uint32_t* out = picture + (size_t(y) * size_t(scale) + size_t(j)) * size_t(stride);
      std::memcpy(out, s_src_row, size_t(W) * sizeof(uint32_t));
      if (!road.valid) continue;
      // t = (j + 0.5) / scale - 0.5, in units of 1 / (2 x scale).
      const int t2 = 2 * j + 1 - scale;
      int nb = t2 < 0 ? -1 : t2 > 0 ? 1 : 0;
      if (nb && (y + nb < 0 || y + nb >= kLines || !s_road[y + nb].valid || s_road[y + nb].group != road.group))
        nb = 0;
      const double wt = std::fabs(double(t2)) / (2.0 * scale);
      double L = 0, R = 0;
      const int mode = subrow_bounds(y, nb, wt, &L, &R);
      paint_subrow(out, runs.count, P, scale, filter);
      SubRow row{};
      row.line = y, row.sub = j, row.mode = mode, row.neighbour = nb;
      row.L = L, row.R = R;
      row.bounds = s_plan.bounds, row.run_argb = s_plan.argb, row.run_index = runs.colours;
      row.count = runs.count, row.left_run = runs.left_run, row.right_run = runs.right_run;
      row.terrain = s_terrain, row.model = s_model, row.src_row = s_src_row, row.out_row = out;
      row.scale = scale, row.P = P, row.N = N, row.M = M, row.W = W;
      audit_subrow(row);
    }
  }
  audit_end(frame, scale, P, N);

  if (filter) filter_pass(frame, picture, stride, W, P, scale, first, end);
  draw_actors(picture, stride, W, P, M, scale);

  if (timing) {
    const double us = highres_now_us() - t0 - highres_clock_overhead_us();
    if (us > 0) s_build_us += us;
  }
  ++s_build_frames;
  return kLines * scale;
}

void reset_build() {
  s_filter_incomplete = 0;
  s_filtered_frames = 0;
  s_build_frames = 0;
  s_build_us = 0;
  std::memset(s_road, 0, sizeof(s_road));
}

}  // namespace qd2hr
