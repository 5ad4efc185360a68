// Frame sinks, the game layer's row producer, frame-buffer growth and the
// present-time colour models.
#include "runner/present.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/frame_sound.h"
#include "runner/menu_standard.h"
#include "runner/video.h"
#include "runtime/machine.h"
#include "state/state_hash.h"

// ---------------------------------------------------------------------------
// Frame buffer

static uint32_t s_native_storage[kNativeStride * kFrameRows];
// Both static buffers are the starting storage and did not come from the heap, so free_grown
// compares against them before freeing. The two live buffers share one stride and are therefore
// replaced together.
static uint32_t s_present_storage[kNativeStride * kFrameRows];

uint32_t* s_framebuf = s_native_storage;
uint32_t* s_present_buf = s_present_storage;
// Counted in pixels, not bytes: row y starts at y * s_frame_stride. It is also the widest row the
// sinks accept.
int s_frame_stride = kNativeStride;
// Set by the sinks with each row they store. A sink writes 0 when it has no usable row, and
// present_picture_again then copies no picture.
int s_screen_width;
int s_screen_height = 224;
int s_screen_interlaced;
int s_frame_overdue;

VideoFrame s_video_frame;
static const PresentVideoHooks* s_hooks;
static PresentTarget s_target;

// Optional. When set, own_indexed_sink calls it after storing a row, with the palette that row was
// drawn with.
void (*g_present_hd_palette_step)(int line, const uint32_t* palette);

// A result of 0 means the limit is unknown, which custom_video_prepare treats as no limit.
static int default_max_texture_width(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0) return 0;
  return info.max_texture_width;
}
int (*g_present_max_texture_width)(SDL_Renderer* renderer) = default_max_texture_width;

void present_set_video_hooks(const PresentVideoHooks* hooks) { s_hooks = hooks; }
const PresentVideoHooks* present_video_hooks() { return s_hooks; }
// The struct is copied, but the texture slot it points to is read and rewritten later, so that
// slot must outlive its use here. Null clears the target.
void present_set_target(const PresentTarget* target) { s_target = target ? *target : PresentTarget{}; }

static void free_grown(uint32_t* buf) {
  if (buf != s_native_storage && buf != s_present_storage) std::free(buf);
}

// Pointers and stride go back together, since a wide stride over native storage would index past
// its end. Calling it again is harmless: the static buffers are not freed. The frame texture is
// left as it is.
void present_release_buffers() {
  free_grown(s_framebuf);
  free_grown(s_present_buf);
  s_framebuf = s_native_storage;
  s_present_buf = s_present_storage;
  s_frame_stride = kNativeStride;
}

void present_reset() {
  present_release_buffers();
  s_screen_width = 0;
  s_screen_height = 224;
  s_screen_interlaced = 0;
  s_frame_overdue = 0;
  s_video_frame = VideoFrame{};
}

// Built anew at each call, so a reader gets the current pointer and stride even after the buffers
// were replaced.
static FramebufView active_view() { return FramebufView{s_framebuf, s_frame_stride, s_screen_width, s_screen_height}; }
void present_install_framebuf_view() { g_framebuf_active_view = active_view; }

// Replaces both buffers and the frame texture with width-wide ones. 0 (old
// ones kept) on failure, with the reason in err.
static int grow_frame_buffer(int width, const char** err) {
  size_t n = (size_t)width * kFrameRows;
  // Zeroed memory matters here: the copy below fills only the old stride of each row and leaves
  // the rest as it was allocated.
  auto* fb = static_cast<uint32_t*>(std::calloc(n, 4));
  auto* pb = static_cast<uint32_t*>(std::calloc(n, 4));
  SDL_Texture* tex = nullptr;
  if (fb && pb && s_target.renderer) {
    // Without a renderer tex stays null, and the growth fails as a whole.
    tex = SDL_CreateTexture(s_target.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width,
                            kFrameRows);
    if (tex && s_target.texture && *s_target.texture) {
      // A new texture starts with SDL's default scale mode, so the mode of the old one is carried
      // over.
      SDL_ScaleMode mode = SDL_ScaleModeNearest;
      if (SDL_GetTextureScaleMode(*s_target.texture, &mode) == 0) SDL_SetTextureScaleMode(tex, mode);
    }
  }
  if (!fb || !pb || !tex) {
    *err = (!fb || !pb) ? "out of memory" : SDL_GetError();
    std::free(fb);
    std::free(pb);
    if (tex) SDL_DestroyTexture(tex);
    return 0;
  }
  // Keep what the old rows showed so a frame in progress stays whole.
  for (int y = 0; y < kFrameRows; ++y) {
    // Rows are copied one at a time because their offsets change: going from stride 400 to 640,
    // row 2 moves from pixel 800 to 1280. The new width must not be below the old stride; the
    // caller grows only when it is larger.
    std::memcpy(fb + (size_t)y * width, s_framebuf + (size_t)y * s_frame_stride, (size_t)s_frame_stride * 4);
    std::memcpy(pb + (size_t)y * width, s_present_buf + (size_t)y * s_frame_stride, (size_t)s_frame_stride * 4);
  }
  free_grown(s_framebuf);
  free_grown(s_present_buf);
  s_framebuf = fb;
  s_present_buf = pb;
  s_frame_stride = width;
  if (s_target.texture) {
    // The menu keeps the frame texture for its filter setting: it follows the
    // replacement instead of keeping the destroyed one.
    RuntimeUiHost* ui = runtime_ui_host();
    // This comparison needs the old texture pointer, so it comes before the slot is overwritten.
    if (ui && ui->texture == *s_target.texture) ui->texture = tex;
    if (*s_target.texture) SDL_DestroyTexture(*s_target.texture);
    *s_target.texture = tex;
  } else {
    // With no slot to hold it, the new texture would have no owner. The wider buffers are kept all
    // the same.
    SDL_DestroyTexture(tex);
  }
  return 1;
}

// Decides once per frame how the sinks treat its rows. A null custom gives plain VDP rows; custom
// with row_width 0 lets the hooks draw at the VDP's width; custom with a positive row_width lets
// them draw rows that wide.
void custom_video_prepare() {
  const PresentVideoHooks* h = s_hooks;
  // Starting from a cleared record keeps the previous frame's choice from surviving any of the
  // early returns below.
  s_video_frame = VideoFrame{h, nullptr, 0, 0, 0};
  if (!h) return;
  int out_w = 0, out_h = 0;
  // The renderer's output size is only the fallback, for when view_size is absent or returns 0.
  // With neither, the size stays 0 by 0.
  if (!(s_target.view_size && s_target.view_size(&out_w, &out_h)) && s_target.renderer)
    SDL_GetRendererOutputSize(s_target.renderer, &out_w, &out_h);
  bool wanted = h->renderer_enabled && h->renderer_enabled();
  bool has_renderer = s_target.renderer != nullptr;
  bool widened = (h->enabled && h->enabled()) || (h->presented_width && h->presented_width());
  if (widened && h->width) {
    int width = h->width(out_w, out_h, 320, 224);
    s_video_frame.width = width;
    s_video_frame.wide = width >= 320;
    // The width and the wide flag are already recorded here, so they hold even when the line
    // renderer is off and custom stays null.
    if (!wanted) return;
    s_video_frame.custom = h;
    // Below 320 the buffer is not grown and row_width stays 0, so sink_row_width falls back to the
    // VDP's width.
    if (width < 320) {
      if (!has_renderer) s_video_frame.custom = nullptr;
      return;
    }
    s_video_frame.row_width = width;
    int max_w = has_renderer ? g_present_max_texture_width(s_target.renderer) : 0;
    const char* forced = std::getenv("DURAVUR_FORCE_MAX_TEXTURE_W");
    // The environment value can only tighten the limit: for a width of 640, 512 refuses and 1024
    // changes nothing. Text that is not a number reads as 0 and refuses too.
    bool fits = has_renderer && (max_w <= 0 || max_w >= width) && !(forced && *forced && std::atoi(forced) < width);
    if (!fits) {
      s_video_frame.custom = nullptr;
      s_video_frame.row_width = 0;
      return;
    }
    // The buffers only grow here. A later, narrower frame keeps the wide stride and uses the left
    // part of each row.
    if (s_frame_stride < width) {
      const char* err = "";
      if (!grow_frame_buffer(width, &err)) {
        std::fprintf(stderr, "[VIDEO] custom framebuffer allocation failed (%d pixels): %s\n", width, err);
        // The old buffers are still in place, so the frame goes on with plain VDP rows. As the
        // stride is unchanged, the next frame that wants this width tries again.
        s_video_frame.custom = nullptr;
        s_video_frame.row_width = 0;
      }
    }
    return;
  }
  // Not widened: the hooks may still draw the rows, at the VDP's width, provided there is a
  // renderer.
  if (wanted) s_video_frame.custom = has_renderer ? h : nullptr;
}

// The preparation has to run before the frame's first row, because it may replace the buffers and
// it sets the s_video_frame that the sinks read.
void live_pre_raster(void*) {
  custom_video_prepare();
  gvdp_set_ws_bgdiag(s_ws_bgdiag_on);
  gvdp_set_black_bars(s_ws_bar_black);
}

void widescreen_pre_raster(void* ctx) { live_pre_raster(ctx); }

int live_post_drain(void*) {
  runner_frame_sound_post_drain();
  return 1;
}

int rdb_post_drain(void*) { return 1; }

// Row width for the sinks: the line renderer's width when it draws wider rows,
// else the VDP's; 0 when that width does not fit the buffer.
static int sink_row_width(int vdp_width) {
  // On a 0 the callers skip the hooks and copy the VDP row as it is, having already checked its
  // width against the stride.
  int rw = (s_video_frame.custom && s_video_frame.row_width > 0) ? s_video_frame.row_width : vdp_width;
  return (rw < 1 || rw > s_frame_stride) ? 0 : rw;
}

// Indexed rows are declined while custom hooks are set, because own_indexed_sink writes straight
// to the buffer and never calls them.
int own_indexed_accepts(void*, int line, int width) {
  return !s_video_frame.custom && line >= 0 && line < kFrameRows && width > 0 && width <= s_frame_stride ? 1 : 0;
}

void own_indexed_sink(void*, int line, const uint8_t* indices, int width, const uint32_t* palette) {
  if (line < 0 || line >= kFrameRows || width < 1 || width > s_frame_stride || !s_framebuf) {
    s_screen_width = 0;
    return;
  }
  uint32_t* dst = s_framebuf + (size_t)line * s_frame_stride;
  // The palette must have an entry for every index value that occurs in the row; nothing is
  // checked here.
  for (int i = 0; i < width; ++i) dst[i] = palette[indices[i]];
  s_screen_width = width;
  if (g_present_hd_palette_step) g_present_hd_palette_step(line, palette);
}

// Fetch callback for a row that already exists: the context pointer is the row itself. It lets
// own_scanline_sink call scanline_presented, which expects a fetcher.
const uint32_t* provided_native_row(void* p) { return static_cast<const uint32_t*>(p); }

void own_scanline_sink(void*, int line, const uint32_t* argb, int width) {
  if (line < 0 || line >= kFrameRows) return;
  if (width < 1 || width > s_frame_stride || !s_framebuf) {
    s_screen_width = 0;
    return;
  }
  uint32_t* dst = s_framebuf + (size_t)line * s_frame_stride;
  const PresentVideoHooks* c = s_video_frame.custom;
  // scanline_presented is preferred, then scanline, then a plain copy. The recorded screen width
  // is that of the row actually written: rw for the hooks, the VDP's width for the copy.
  int rw = sink_row_width(width);
  if (c && rw > 0 && c->scanline_presented) {
    c->scanline_presented(&g_machine, line, width, dst, rw, provided_native_row, const_cast<uint32_t*>(argb),
                          nullptr);
    s_screen_width = rw;
  } else if (c && rw > 0 && c->scanline) {
    c->scanline(&g_machine, line, argb, width, dst, rw);
    s_screen_width = rw;
  } else {
    std::memcpy(dst, argb, (size_t)width * 4);
    s_screen_width = width;
  }
}

// Only hooks with scanline_presented take this path; those that have just scanline get 0. The
// result is 3 instead of 1 when their raster filter is on as well.
int own_custom_row_enabled(void*) {
  const PresentVideoHooks* c = s_video_frame.custom;
  if (!c || !c->scanline_presented) return 0;
  return c->filter_raster_enabled && c->filter_raster_enabled(&g_machine) ? 3 : 1;
}

void own_custom_row(void*, DuravurMachine* machine, int line, int width, RasterFetchRow fetch_row, void* fetch_ctx,
                    const CapturedRow* captured) {
  if (line < 0 || line >= kFrameRows || !s_framebuf) return;
  if (width <= 0 || width > s_frame_stride || !fetch_row) {
    s_screen_width = 0;
    return;
  }
  uint32_t* dst = s_framebuf + (size_t)line * s_frame_stride;
  const PresentVideoHooks* c = s_video_frame.custom;
  int rw = sink_row_width(width);
  if (c && rw > 0 && c->scanline_presented) {
    // The fetcher is passed on instead of pixels, so the hook itself decides whether to fetch the
    // native row. The paths below fetch it here.
    c->scanline_presented(machine, line, width, dst, rw, fetch_row, fetch_ctx, captured);
    s_screen_width = rw;
    return;
  }
  if (c && rw > 0 && c->scanline) {
    c->scanline(machine, line, fetch_row(fetch_ctx), width, dst, rw);
    s_screen_width = rw;
    return;
  }
  const uint32_t* src = fetch_row(fetch_ctx);
  // A fetcher may deliver no row; the width of 0 then marks the picture as not showable.
  if (!src) {
    s_screen_width = 0;
    return;
  }
  std::memcpy(dst, src, (size_t)width * 4);
  s_screen_width = width;
}

const IndexedRowSink s_direct_pixels = {nullptr, own_scanline_sink, own_indexed_sink, own_indexed_accepts};
const RasterHooks s_custom_producer = {own_custom_row_enabled, own_custom_row};
// Only the preparation is hooked, with no row sink, so these hooks store no rows in the frame
// buffer.
const FrameHooks s_resim_hooks = {widescreen_pre_raster, nullptr, nullptr, nullptr, nullptr, nullptr};

FrameHooks present_live_hooks() {
  FrameHooks h{};
  h.pre_raster = live_pre_raster;
  h.row_sink = duravur_indexed_sink_adapter;
  // The sink table is static, so the returned copy of the hooks can be kept. The cast only fits
  // the context's non-const type.
  h.sink_ctx = const_cast<IndexedRowSink*>(&s_direct_pixels);
  h.post_drain = live_post_drain;
  h.ctx = nullptr;
  h.raster = &s_custom_producer;
  return h;
}

// ---------------------------------------------------------------------------
// Colour models

ColorLut s_color_lut;
// Stays 0 for the raw model, including when the name is missing or unknown.
int s_color_lut_on;

// CIE xy pairs for red, green, blue and the D65 white point, as sRGB defines them.
const Primaries kSrgb = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.329};

struct ModelParams {
  const char* name;
  Primaries primaries;
  double black, gamma, gain;
};
// The position is the model number: color_model_from_name returns it and color_lut_build indexes
// with it. "raw" and "linear" leave the primaries at zero because their tables are built without
// rgb_to_xyz, which would divide by them.
static constexpr ModelParams kModels[5] = {
    {"raw", {}, 0, 0, 0},
    {"crt", {0.63, 0.34, 0.31, 0.595, 0.155, 0.07, 0.3127, 0.329}, 0.01, 2.4, 0.95},
    {"trinitron", {0.625, 0.34, 0.28, 0.595, 0.155, 0.07, 0.3127, 0.329}, 0.006, 2.4, 1.0},
    {"composite", {0.63, 0.34, 0.31, 0.595, 0.155, 0.07, 0.3127, 0.329}, 0.02, 2.2, 0.92},
    {"linear", {}, 0, 2.2, 0},
};

void mat_mul(double out[9], const double a[9], const double b[9]) {
  // The product is built in a temporary, so out may be the same array as a or b.
  double r[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i * 3 + j] = a[i * 3] * b[j] + a[i * 3 + 1] * b[3 + j] + a[i * 3 + 2] * b[6 + j];
  std::memcpy(out, r, sizeof r);
}

int mat_inverse(double out[9], const double m[9]) {
  // The transposed cofactors; divided by the determinant they give the inverse. On a zero or
  // non-finite determinant the function returns 0 and leaves out untouched.
  double c[9] = {
      m[4] * m[8] - m[5] * m[7], m[2] * m[7] - m[1] * m[8], m[1] * m[5] - m[2] * m[4],
      m[5] * m[6] - m[3] * m[8], m[0] * m[8] - m[2] * m[6], m[2] * m[3] - m[0] * m[5],
      m[3] * m[7] - m[4] * m[6], m[1] * m[6] - m[0] * m[7], m[0] * m[4] - m[1] * m[3],
  };
  double det = m[0] * c[0] + m[1] * c[3] + m[2] * c[6];
  if (det == 0.0 || !std::isfinite(det)) return 0;
  for (int i = 0; i < 9; ++i) out[i] = c[i] / det;
  return 1;
}

// Each column of m is one primary's XYZ at Y = 1; for sRGB red that is 0.64/0.33 = 1.939, 1 and
// 0.03/0.33 = 0.091. The columns are then scaled so that full red, green and blue add up to the
// white point. If m cannot be inverted, the unscaled columns are returned.
void rgb_to_xyz(double out[9], const Primaries* p) {
  const double xs[3] = {p->rx, p->gx, p->bx}, ys[3] = {p->ry, p->gy, p->by};
  double m[9];
  for (int j = 0; j < 3; ++j) {
    m[j] = xs[j] / ys[j];
    m[3 + j] = 1.0;
    m[6 + j] = (1.0 - xs[j] - ys[j]) / ys[j];
  }
  const double w[3] = {p->wx / p->wy, 1.0, (1.0 - p->wx - p->wy) / p->wy};
  double inv[9];
  if (!mat_inverse(inv, m)) {
    std::memcpy(out, m, sizeof m);
    return;
  }
  double s[3];
  for (int i = 0; i < 3; ++i) s[i] = inv[i * 3] * w[0] + inv[i * 3 + 1] * w[1] + inv[i * 3 + 2] * w[2];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) out[i * 3 + j] = m[i * 3 + j] * s[j];
}

static double srgb_encode(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

// Rounds to nearest and clamps: 0.5 gives floor(127.5 + 0.5) = 128, and anything above 1 gives
// 255.
static uint32_t to_byte(double c) {
  double v = std::floor(c * 255.0 + 0.5);
  return v < 0 ? 0u : v > 255 ? 255u : (uint32_t)v;
}

// Fills the 512 entries, one for each colour of three 3-bit levels: red in the low bits, then
// green, then blue, so entry 7 is full red and 56 full green. present_color_row must pack its
// index the same way. A model out of range is built as raw.
void color_lut_build(int model) {
  s_color_lut.raw = 0;
  if (model < 0 || model > 4) model = 0;
  if (model == kColorRaw) {
    for (int i = 0; i < 512; ++i)
      s_color_lut.argb[i] = 0xFF000000u | uint32_t(kGvdpLevelNormal[i & 7]) << 16 |
                            uint32_t(kGvdpLevelNormal[(i >> 3) & 7]) << 8 | kGvdpLevelNormal[(i >> 6) & 7];
    s_color_lut.raw = 1;
    return;
  }
  const ModelParams& mp = kModels[model];
  if (model == kColorLinear) {
    uint32_t level[8];
    // The channels stay independent, so eight levels are enough. Level 3 is (3/7)^2.2 = 0.155 in
    // linear light, which encodes to byte 110.
    for (int v = 0; v < 8; ++v) level[v] = to_byte(srgb_encode(std::pow(v / 7.0, mp.gamma)));
    for (int i = 0; i < 512; ++i)
      s_color_lut.argb[i] = 0xFF000000u | level[i & 7] << 16 | level[(i >> 3) & 7] << 8 | level[(i >> 6) & 7];
    return;
  }
  double m_model[9], m_srgb[9], m_srgb_inv[9], m[9];
  rgb_to_xyz(m_model, &mp.primaries);
  rgb_to_xyz(m_srgb, &kSrgb);
  mat_inverse(m_srgb_inv, m_srgb);
  // The rightmost matrix applies first: the model's RGB goes to XYZ, then from XYZ to linear sRGB.
  mat_mul(m, m_srgb_inv, m_model);
  double lin[8];
  for (int v = 0; v < 8; ++v) lin[v] = std::fmin(1.0, std::pow(v / 7.0, mp.gamma) * mp.gain);
  for (int i = 0; i < 512; ++i) {
    const double l[3] = {lin[i & 7], lin[(i >> 3) & 7], lin[(i >> 6) & 7]};
    uint32_t bytes[3];
    for (int c = 0; c < 3; ++c) {
      double o = m[c * 3] * l[0] + m[c * 3 + 1] * l[1] + m[c * 3 + 2] * l[2];
      // The matrix can push a saturated colour outside 0 to 1. It is clamped before the black
      // lift, so the lift maps exactly 0 to black and 1 to 1; with "crt", 0 becomes 0.01 and ends
      // as byte 25.
      o = o < 0 ? 0 : o > 1 ? 1 : o;
      o = o * (1.0 - mp.black) + mp.black;
      bytes[c] = to_byte(srgb_encode(o));
    }
    s_color_lut.argb[i] = 0xFF000000u | bytes[0] << 16 | bytes[1] << 8 | bytes[2];
  }
}

// Turns each 8-bit channel back into its DAC level to find the table entry. The source alpha is
// ignored. Each pixel is read before it is written, so src and dst may be the same row.
void present_color_row(const ColorLut* lut, const uint32_t* src, uint32_t* dst, int count) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = src[i];
    uint32_t r = duravur_dac_inverse8[(p >> 16) & 0xFF], g = duravur_dac_inverse8[(p >> 8) & 0xFF],
             b = duravur_dac_inverse8[p & 0xFF];
    dst[i] = lut->argb[r + 8 * g + 64 * b];
  }
}

// The stride is in pixels and applies to both buffers; pixels to the right of width are left
// alone.
void color_lut_map_frame(const uint32_t* src, uint32_t* dst, int width, int height, int stride) {
  if (width <= 0 || height <= 0) return;
  for (int y = 0; y < height; ++y)
    present_color_row(&s_color_lut, src + (size_t)y * stride, dst + (size_t)y * stride, width);
}

// Null or empty selects raw (0) and an unknown name gives -1. The match is exact, including case.
int color_model_from_name(const char* name) {
  if (!name || !*name) return 0;
  for (int m = 0; m < 5; ++m)
    if (!std::strcmp(name, kModels[m].name)) return m;
  return -1;
}

void present_color_model_init() {
  s_color_lut_on = 0;
  const char* name = std::getenv("DURAVUR_SCREEN");
  int model = color_model_from_name(name);
  // Covers both raw and an unknown name: the table is still built, so it is valid even while
  // s_color_lut_on is 0.
  if (model <= 0) {
    color_lut_build(kColorRaw);
    return;
  }
  color_lut_build(model);
  s_color_lut_on = 1;
  std::fprintf(stderr,
               "[VIDEO-SCREEN] present-time color model '%s' ENABLED (present-only; raw VDP output unchanged + still "
               "the oracle)\n",
               name);
}

// ---------------------------------------------------------------------------
// Linear-filtering copy

static SDL_Texture* s_linear_texture;
static int s_linear_w, s_linear_h;

// Copies just the visible rectangle into a texture of its own size, so linear filtering at the
// edges cannot blend in pixels from outside it. On success rect is moved to the origin to match
// the returned texture; on failure the original texture comes back with rect unchanged. The two
// must be used together.
SDL_Texture* linear_picture(SDL_Renderer* renderer, SDL_Texture* texture, const uint32_t* pixels, int pitch,
                            SDL_Rect* rect) {
  if (!renderer || !pixels || rect->w <= 0 || rect->h <= 0) return texture;
  if (!s_linear_texture || s_linear_w != rect->w || s_linear_h != rect->h) {
    linear_picture_destroy();
    s_linear_texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, rect->w, rect->h);
    if (!s_linear_texture) return texture;
    SDL_SetTextureScaleMode(s_linear_texture, SDL_ScaleModeLinear);
    s_linear_w = rect->w;
    s_linear_h = rect->h;
  }
  // The pitch is in bytes, unlike s_frame_stride: with x = 8, y = 2 and a pitch of 2560 the copy
  // starts at byte 32 + 5120 = 5152.
  const uint8_t* start = reinterpret_cast<const uint8_t*>(pixels) + (size_t)rect->x * 4 + (size_t)rect->y * pitch;
  SDL_UpdateTexture(s_linear_texture, nullptr, start, pitch);
  rect->x = 0;
  rect->y = 0;
  return s_linear_texture;
}

// Returns the copy only if it has exactly this size, so one left from another picture size is not
// shown. The texture stays owned here.
SDL_Texture* linear_picture_shown(int width, int height) {
  return s_linear_texture && s_linear_w == width && s_linear_h == height ? s_linear_texture : nullptr;
}

void linear_picture_destroy() {
  if (s_linear_texture) SDL_DestroyTexture(s_linear_texture);
  // Clearing the pointer and the size makes a second call harmless and forces linear_picture to
  // create a new texture.
  s_linear_texture = nullptr;
  s_linear_w = s_linear_h = 0;
}

// ---------------------------------------------------------------------------
// The picture shown last, shown again

void present_picture_again(int (*draw_hd)(SDL_Renderer* renderer)) {
  SDL_Renderer* renderer = s_target.renderer;
  if (!renderer) return;
  const int w = s_screen_width, h = s_screen_height;
  // SDL does not keep the back buffer's contents after a present, so the whole picture is drawn
  // again.
  SDL_RenderClear(renderer);
  // A nonzero result from draw_hd means it drew the picture itself; otherwise the stored texture
  // is copied.
  if (!draw_hd || !draw_hd(renderer)) {
    // While filtering, the picture was shown from its linear copy (the
    // frame texture is then not updated).
    SDL_Texture* shown = s_frame_texture_filtered ? linear_picture_shown(w, h) : nullptr;
    // Outside filtering, or when no copy of this size exists, the frame texture is used.
    if (!shown && s_target.texture) shown = *s_target.texture;
    const SDL_Rect rect{0, 0, w, h};
    if (shown && w > 0 && h > 0) SDL_RenderCopy(renderer, shown, &rect, nullptr);
  }
  SDL_RenderPresent(renderer);
}
