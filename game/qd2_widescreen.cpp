// Widescreen presentation: the video hooks record, the width rule, the race
// raster test, guest memory peeks, the plane fetch and the line renderer that
// widens race lines from the VDP's planes, sprites and edge colours (every
// other screen is centred between black bars).
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/qd2_actors.h"
#include "game/qd2_game.h"
#include "game/qd2_highres.h"
#include "game/qd2_race60.h"
#include "game/qd2_video.h"
#include "runtime/cpu.h"
#include "runtime/machine.h"
#include "runtime/vdp_capture.h"
#include "runtime/vdp_render.h"

Qd2FrameState g_qd2_frame;
Qd2LineContext g_qd2_line;
Qd2TopRow s_qd2_top_rows[8];
int32_t s_qd2_rows[240][6];

// qd2_race_raster accepts only these two plane addresses, so the margin code can use them as
// constants.
static constexpr uint32_t kPlaneABase = 0xC000;
static constexpr uint32_t kPlaneBBase = 0xE000;
static constexpr uint32_t kBlack = 0xFF000000u;
static constexpr int kMaxWidth = 4096;
// First words of the three race HBlank routines the game copies to RAM.
static constexpr uint16_t kRaceHblankWords[3] = {0x2C9D, 0x601E, 0x6042};

// ---------------------------------------------------------------- settings hooks

// A plain decimal number (digits with at most one '.') at p; returns the
// character after it, or null when there is none.
static const char* parse_number(const char* p, double* out) {
  // scale stays 0 through the whole part and then becomes the weight of the next digit: in "1.25"
  // it is 0.1 for the 2 and 0.01 for the 5.
  double v = 0, scale = 0;
  int digits = 0;
  for (; *p; ++p) {
    if (*p >= '0' && *p <= '9') {
      ++digits;
      if (scale > 0) {
        v += (*p - '0') * scale;
        scale /= 10;
      } else {
        v = v * 10 + (*p - '0');
      }
    } else if (*p == '.' && scale == 0) {
      scale = 0.1;
    } else {
      break;
    }
  }
  // Digits are needed on at least one side of the point: ".5" and "16." pass, a lone "." does not.
  if (!digits) return nullptr;
  *out = v;
  return p;
}

int qd2_video_configure(const char* text) {
  if (!text) return 0;
  // Nothing is changed until the whole text has been accepted, so a rejected text leaves the
  // previous mode, ratio and captured state in force.
  int mode = -1;
  double ratio = 0;
  if (std::strcmp(text, "off") == 0) {
    mode = 0;
  } else if (std::strcmp(text, "fit") == 0 || std::strcmp(text, "adaptive") == 0) {
    mode = 1;
  } else {
    double w = 0, h = 0;
    const char* p = parse_number(text, &w);
    if (!p || *p != ':') return 0;
    p = parse_number(p + 1, &h);
    if (!p || *p != '\0') return 0;
    if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0) || w / h > 32.0) return 0;
    mode = 2;
    ratio = w / h;
  }
  qd2_video_reset();
  g_qd2_video.mode = mode;
  if (mode == 2) g_qd2_video.ratio = ratio;
  return 1;
}

int qd2_video_enabled() { return g_qd2_video.mode != 0; }

int qd2_video_width(int window_w, int window_h, int native_w, int native_h) {
  const Qd2VideoState& v = g_qd2_video;
  int s = 1;
  if (v.highres_wanted) {
    // In high resolution the native width and the result are multiples of s; with widescreen off
    // the result is 256 * s whatever the native width.
    s = qd2_highres_scale();
    if (s < 1) s = 1;
    if (v.mode == 0) return 256 * s;
    native_w *= s;
  } else if (v.mode == 0) {
    return native_w;
  }
  int lines = native_h;
  // A cropped picture shows rows 8 to 207, 200 of 224, so the same aspect needs fewer columns.
  if (v.presented_cropped && native_h > 24) lines -= 24;
  double aspect = 4.0 / 3.0;
  if (v.mode == 2)
    aspect = v.ratio;
  else if (window_w > 0 && window_h > 0)
    aspect = (double)window_w / window_h;
  const double want = lines * aspect;
  // At 16:9, 224 lines give 398.2, rounded to 398, or 796 at scale 2; 200 lines give 356. Rounding
  // comes before scaling so that the width stays a multiple of s.
  long long w = want > kMaxWidth ? (long long)kMaxWidth * s : (long long)s * (long long)(want + 0.5);
  // The cap is the largest multiple of s within 4096, such as 4095 for scale 3.
  if (w > kMaxWidth) w = (long long)(kMaxWidth / s) * s;
  return w > native_w ? (int)w : native_w;
}

int qd2_video_renderer_enabled() {
  return g_qd2_video.mode != 0 || g_qd2_video.race60 || qd2_video_overscan_wanted();
}

// Returns a yes or no, 1 for a scale above 1, and not a pixel count.
int qd2_video_presented_width() { return qd2_highres_scale() > 1 ? 1 : 0; }

int qd2_video_filter_raster_enabled(DuravurMachine* machine) {
  return qd2_highres_scale() > 1 && qd2_race_raster(machine, 0, 0);
}

// Rows 8-207 when this frame is cropped, else all 224.
static void crop_rows(int width, int* top, int* bottom) {
  const Qd2FrameState& f = g_qd2_frame;
  // All or nothing: the top eight lines must each have been left out and the bottom must be black,
  // otherwise the full height is shown.
  if (qd2_video_overscan_wanted() && f.crop_race_ok && f.crop_bottom_ok && f.crop_top_rows == 8 && width >= 256) {
    *top = 8, *bottom = 208;
  } else {
    *top = 0, *bottom = 224;
  }
}

int qd2_video_compose_presented(uint32_t* frame, int stride, int width, int native_w, int height) {
  if (!frame || height != 224 || !g_qd2_frame.last_frame_race) return 0;
  const int s = qd2_highres_scale();
  // Widths strictly between the native one and its scaled size are refused: for 256 at scale 2,
  // 257 to 511. Exactly 256 passes.
  if (s <= 1 || (native_w < width && width < native_w * s)) return 0;
  int top = 0, bottom = 224;
  crop_rows(width, &top, &bottom);
  return qd2hr::qd2_highres_build(g_qd2_video.present_frame, frame, stride, width, native_w, top, bottom);
}

// ---------------------------------------------------------------- guest peeks and the race test

uint32_t mem16(uint32_t address) {
  const uint32_t a = address & 0xFFFFFF;
  // The limit leaves room for the second byte within the first megabyte. In work RAM the second
  // byte wraps from 0xFFFF to 0, and addresses in neither range read as 0.
  if (a <= 0x0FFFFE) return uint32_t(g_rom[a]) << 8 | g_rom[a + 1];
  if (a >= 0xFF0000) return uint32_t(g_ram[a & 0xFFFF]) << 8 | g_ram[(a + 1) & 0xFFFF];
  return 0;
}

uint32_t mem32(uint32_t address) { return mem16(address) << 16 | mem16(address + 2); }

int qd2_race_raster(const DuravurMachine* machine, int native_w, int check_width) {
  const uint8_t* r = machine->vdp.reg;
  if (check_width && native_w != 256) return 0;
  if ((r[12] & 0x0F) != 0 || r[16] != 0x11) return 0;
  // Register 2 holds address bits 13 to 15 in its bits 3 to 5, so 0x30 gives 0xC000; register 4
  // holds them in bits 0 to 2, so 7 gives 0xE000.
  if (((r[2] << 10) & 0xE000) != kPlaneABase || ((r[4] << 13) & 0xFFFF) != kPlaneBBase) return 0;
  if (mem16(gram::two_player_flag) != 0) return 0;
  // The register set-up is not enough: the routine the game placed in RAM must also start with one
  // of the three known words.
  const uint32_t w = mem16(gram::hint_trampoline);
  return w == kRaceHblankWords[0] || w == kRaceHblankWords[1] || w == kRaceHblankWords[2];
}

// ---------------------------------------------------------------- plane fetch

static inline int plane_cells(int bits) { return bits == 1 ? 64 : bits == 3 ? 128 : 32; }

uint8_t qd2_plane_pixel(const DuravurMachine* machine, uint32_t base, int x, int y, uint16_t* entry) {
  const DuravurVdp& vdp = machine->vdp;
  const int wc = plane_cells(vdp.reg[16] & 3), hc = plane_cells((vdp.reg[16] >> 4) & 3);
  // The masks wrap any coordinate onto the plane, negative ones included: x = -1 on a 64-cell
  // plane is cell 63, pixel 7.
  const int col = (x >> 3) & (wc - 1), row = (y >> 3) & (hc - 1);
  const uint32_t a = (base + uint32_t(row * wc + col) * 2) & 0xFFFF;
  const uint16_t e = uint16_t(vdp.vram[a] << 8 | vdp.vram[(a + 1) & 0xFFFF]);
  if (entry) *entry = e;
  const int px = (e & 0x0800) ? 7 - (x & 7) : (x & 7);
  const int py = (e & 0x1000) ? 7 - (y & 7) : (y & 7);
  const uint8_t b = vdp.vram[((uint32_t(e & 0x7FF) * 8 + py) * 4 + px / 2) & 0xFFFF];
  const int c = (px & 1) ? (b & 0x0F) : (b >> 4);
  // Colour 0 is transparent in every palette, so it returns 0 without the palette; otherwise
  // palette 2, colour 5 gives 37.
  return c ? uint8_t(((e >> 13) & 3) * 16 + c) : 0;
}

void qd2_line_palette(const DuravurMachine* machine, uint32_t out[64]) {
  for (int i = 0; i < 64; ++i) out[i] = duravur_dac_colors[gvdp_dac_index(machine->vdp.cram[i])];
}

// ---------------------------------------------------------------- line renderer

static inline int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Plane row fetch with the last cell kept: neighbouring margin columns share
// a name-table entry and a pattern row.
struct RowFetch {
  const DuravurVdp* vdp;
  uint32_t base;
  int y, wc, row_cell;
  // No wrapped column equals -1, so the first pixel call loads a cell.
  int cell = -1;
  uint16_t entry = 0;
  uint8_t px[8] = {};

  RowFetch(const DuravurMachine* m, uint32_t b, int yy) : vdp(&m->vdp), base(b), y(yy) {
    wc = plane_cells(vdp->reg[16] & 3);
    row_cell = (y >> 3) & (plane_cells((vdp->reg[16] >> 4) & 3) - 1);
  }
  uint8_t pixel(int x, uint16_t* e) {
    const int c = (x >> 3) & (wc - 1);
    // The object holds one plane row of one line, so the wrapped column alone is the key. A new
    // line needs a new object, since scroll, registers and video memory may have changed.
    if (c != cell) {
      cell = c;
      const uint32_t a = (base + uint32_t(row_cell * wc + c) * 2) & 0xFFFF;
      entry = uint16_t(vdp->vram[a] << 8 | vdp->vram[(a + 1) & 0xFFFF]);
      const int py = (entry & 0x1000) ? 7 - (y & 7) : (y & 7);
      const uint32_t pa = (uint32_t(entry & 0x7FF) * 8 + py) * 4;
      const uint8_t pal = uint8_t(((entry >> 13) & 3) * 16);
      for (int i = 0; i < 8; ++i) {
        // The flip is applied while loading, so px is in screen order and x & 7 indexes it
        // directly.
        const int sx = (entry & 0x0800) ? 7 - i : i;
        const uint8_t b = vdp->vram[(pa + sx / 2) & 0xFFFF];
        const int v = (sx & 1) ? (b & 0x0F) : (b >> 4);
        px[i] = v ? uint8_t(pal + v) : 0;
      }
    }
    *e = entry;
    return px[x & 7];
  }
};

// Plane B pixel for margin column x (native coordinates) by the three-band
// rule: free scroll below the atlas, the native edge column repeated in the
// band 432-447, otherwise one plane width of continuation then the end column.
static uint8_t margin_plane_b(const DuravurMachine* m, int line, int x, int hB, int vB, uint16_t* entry) {
  const int y = line + vB;
  const int r = y & 0x1FF;
  int col;
  if (r > 447)
    col = x - hB;
  else if (r >= 432)
    col = clampi(x, 0, 255) - hB;
  else
    col = clampi(x - (((hB + 128) & 0x1FF) - 128), -256, 255);
  return qd2_plane_pixel(m, kPlaneBBase, col, y, entry);
}

// Plane A overlay pixel in the margins: rows 128-383 with the priority bit only.
static uint8_t margin_plane_a(const DuravurMachine* m, int line, int x, int hA, int vA) {
  const int y = line + vA;
  const int r = y & 0x1FF;
  if (r < 128 || r > 383) return 0;
  uint16_t e = 0;
  const uint8_t p = qd2_plane_pixel(m, kPlaneABase, x - hA, y, &e);
  return (p && (e & 0x8000)) ? p : 0;
}

static void store_top_row(const DuravurMachine* m, int line) {
  // line must be 0 to 7, the size of the array; render_scanline_1x calls this only for those
  // lines.
  Qd2TopRow& t = s_qd2_top_rows[line];
  std::memcpy(t.reg, m->vdp.reg, 24);
  t.vsram[0] = m->vdp.vsram[0];
  t.vsram[1] = m->vdp.vsram[1];
  std::memcpy(t.cram, m->vdp.cram, sizeof t.cram);
}

static void fill_margin(uint32_t* dst, int from, int to, uint32_t c, uint8_t* fg, uint8_t* occ) {
  for (int k = from; k < to; ++k) dst[k] = c;
  if (fg && to > from) std::memset(fg + from, 1, size_t(to - from));
  if (occ && to > from) std::memset(occ + from, 1, size_t(to - from));
}

// ---------------------------------------------------------------- shown actor scene

int qd2_shown_sprite_piece(int entry) {
  const ActorScene* sc = g_qd2_actors.shown;
  if (!sc || entry < 0 || entry >= 64) return -1;
  const int piece = sc->sprite_to_piece[entry];
  return piece >= 0 && piece < kQd2MaxNativePieces ? piece : -1;
}

int qd2_shown_piece_promoted(int piece) {
  const ActorScene* sc = g_qd2_actors.shown;
  if (!sc || piece < 0 || piece >= kQd2MaxNativePieces) return 0;
  const int a = sc->native_pieces[piece].actor;
  return a >= 0 && a < g_qd2_prepared_count && g_qd2_prepared[a].promoted ? 1 : 0;
}

// Native pieces of the shown actor scene that reach into the margins.
static void draw_margin_pieces(const DuravurMachine* m, int line, int native_w, uint32_t* dst, int dst_w, int mg,
                               int wbits, int hA, int hB, int vA, int vB, const uint32_t* pal) {
  const Qd2LineContext& c = g_qd2_line;
  const ActorScene* sc = g_qd2_actors.shown;
  if (!sc || sc->native_piece_count == 0) return;
  const int count = int(sc->native_piece_count < uint32_t(kQd2MaxNativePieces) ? sc->native_piece_count
                                                                                : uint32_t(kQd2MaxNativePieces));
  static uint8_t covered[kMaxWidth];
  // A column belongs to the first piece that has a pixel there; since the list is walked from its
  // end, a higher index lies in front.
  std::memset(covered, 0, size_t(dst_w < kMaxWidth ? dst_w : kMaxWidth));
  const DuravurVdp& vdp = m->vdp;
  for (int i = count - 1; i >= 0; --i) {
    const NativePiece& p = sc->native_pieces[i];
    // When the native row was redrawn without the promoted actors, their pieces stay out of the
    // margins too, as the high-resolution path draws them itself.
    if (c.actor_free && qd2_shown_piece_promoted(i)) continue;
    const int hcells = (p.size & 3) + 1, wcells = ((p.size >> 2) & 3) + 1;
    const int height = hcells * 8, width = wcells * 8;
    const int dy = line - p.y;
    if (dy < 0 || dy >= height) continue;
    const uint32_t attr = p.tile;
    const int row = (attr & 0x1000) ? height - 1 - dy : dy;
    const bool high = attr & 0x8000;
    for (int col = 0; col < width; ++col) {
      const int nx = p.x + col;
      const int k = mg + nx;
      if (k < 0 || k >= dst_w || k >= kMaxWidth || (nx >= 0 && nx < native_w) || covered[k]) continue;
      const int pc = (attr & 0x0800) ? width - 1 - col : col;
      // Tiles run down each column first: in a piece two cells high, row 10 and column 9 fall in
      // tile + 1 + 2.
      const uint32_t tile = ((attr & 0x7FF) + uint32_t(row / 8) + uint32_t(hcells * (pc / 8))) & 0x7FF;
      const uint8_t b = vdp.vram[(tile * 32 + (row & 7) * 4 + (pc & 7) / 2) & 0xFFFF];
      const int nib = (pc & 1) ? (b & 0x0F) : (b >> 4);
      if (!nib) continue;
      // Claimed before the priority tests below: a low-priority piece hidden behind a plane still
      // hides the pieces behind it, as sprites do on the VDP.
      covered[k] = 1;
      if (c.actor_front) c.actor_front[k] = int16_t(i + 1);
      if (!high) {
        if ((nx < 0 && (wbits & 1)) || (nx >= native_w && (wbits & 2))) continue;
        if (margin_plane_a(m, line, nx, hA, vA)) continue;
        uint16_t eb = 0;
        if (margin_plane_b(m, line, nx, hB, vB, &eb) && (eb & 0x8000)) continue;
      }
      dst[k] = pal[((attr >> 9) & 0x30) | uint32_t(nib)];
      if (c.filter_foreground) c.filter_foreground[k] = 1;
      if (!c.reference_pass) g_qd2_frame.frame_margin_pixels += 1;
    }
  }
}

// With the HUD centred: the owner of plane A HUD pixels in the native area
// becomes -1 so the high-resolution actors stay behind them.
static void mark_hud_owners(const DuravurMachine* m, int line, int native_w, int mg, int hA, int vA) {
  const Qd2LineContext& c = g_qd2_line;
  const CapturedRow* cr = c.filter_layers;
  if (!c.actor_front || !cr) return;
  const int off = (cr->width - native_w) / 2;
  for (int i = 0; i < native_w; ++i) {
    const int j = off + i;
    if (j < 0 || j >= 512) continue;
    const uint8_t a = cr->plane_a[j], b = cr->plane_b[j];
    const bool s_op = cr->sprite_opaque[j], s_hi = s_op && cr->sprite_priority[j];
    // Plane A is on top in two cases: its value is 192 or more and no high-priority sprite covers
    // it, or it is opaque with plane B below 192 and no sprite pixel there.
    const bool a_wins = (a >= 192 && !s_hi) || ((a & kGvdpPixOpaque) && b < 192 && !s_op);
    if (!a_wins) continue;
    uint16_t e = 0;
    qd2_plane_pixel(m, kPlaneABase, i - hA, line + vA, &e);
    const int t = e & 0x7FF;
    // Tiles 4 to 60 count as HUD only left of column 96, tiles 61 to 132 only right of column 159,
    // so tile 70 at column 100 is not marked.
    if ((e & 0x8000) && t >= 4 && t <= 132 && ((t > 60 && i > 159) || (t <= 60 && i < 96)))
      c.actor_front[mg + i] = -1;
  }
}

// Draws in layers, and the order matters: black, plane margins, window extension, plane A edge
// extension, actor pieces, then the native row. Lines that are centred or left out for the crop
// return before the plane margins start.
void render_scanline_1x(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                        int dst_w) {
  Qd2FrameState& f = g_qd2_frame;
  const Qd2LineContext& c = g_qd2_line;
  const DuravurVdp& vdp = machine->vdp;
  if (dst_w < native_w || native_w <= 0 || !native_row || !dst) return;
  const int mg = (dst_w - native_w) / 2;

  // Line start.
  f.pa_extend_mask = 0;
  if (line >= 1 && line <= 7) store_top_row(machine, line);
  if (line == 0) {
    if (native_w == 256 && qd2_race_raster(machine, native_w, 1)) {
      f.audit_race_frame = f.last_frame_race = 1;
      const int s = qd2_highres_scale();
      if (!c.synthesizing && s < 2) qd2_actors_select_scene(&machine->vdp);
      // Set from the race test here, then read by qd2_video_width for the output size.
      g_qd2_video.highres_wanted = s > 1;
      if (s > 1 && !c.reference_pass) qd2hr::capture_frame_start();
    } else {
      f.audit_race_frame = f.last_frame_race = 0;
      g_qd2_video.highres_wanted = 0;
    }
    f.crop_top_rows = 0;
    f.crop_bottom_ok = 1;
    f.crop_race_ok = f.audit_race_frame;
    store_top_row(machine, 0);
    f.frame_margin_pixels = f.hud_plane_pixels = f.hud_marker_pixels = f.hud_sprite_pixels = 0;
  }
  for (int k = 0; k < dst_w; ++k) dst[k] = kBlack;
  if (c.filter_foreground) std::memset(c.filter_foreground, 1, size_t(dst_w));

  // Top lines under the window band stay undrawn while the crop is wanted.
  // Only race frames are cropped afterwards, so only their lines are left out.
  if (line < 8 && f.crop_race_ok && qd2_video_overscan_wanted() && qd2_window_full_line(machine, line, native_w)) {
    if (!c.reference_pass) {
      // Reaches 8 only if all eight lines came through here, which crop_rows demands.
      f.crop_top_rows += 1;
      audit_margins(machine, line, native_row, native_w, dst, dst_w);
    }
    return;
  }

  // Centred lines.
  if (!qd2_race_raster(machine, native_w, 0) || !(vdp.reg[1] & kVdpReg1DisplayEnable)) {
    std::memcpy(dst + mg, native_row, size_t(native_w) * 4);
    if (!c.reference_pass) f.native_lines += 1;
    if (f.audit_race_frame) {
      window_margins(machine, line, native_row, native_w, dst, dst_w);
      if (!c.reference_pass) audit_margins(machine, line, native_row, native_w, dst, dst_w);
    }
    return;
  }

  // Wide lines.
  if (!c.reference_pass) f.wide_lines += 1;
  const uint32_t hbase = uint32_t(vdp.reg[13] & 0x3F) << 10;
  const int hmode = vdp.reg[11] & 3;
  const int hentry = hmode == 0 ? 0 : hmode == 2 ? (line & ~7) : line;
  const uint32_t ha = (hbase + uint32_t(hentry) * 4) & 0xFFFF;
  const int hA = (vdp.vram[ha] << 8 | vdp.vram[(ha + 1) & 0xFFFF]) & 0x3FF;
  const int hB = (vdp.vram[(ha + 2) & 0xFFFF] << 8 | vdp.vram[(ha + 3) & 0xFFFF]) & 0x3FF;
  const int vA = vdp.vsram[0] & 0x3FF, vB = vdp.vsram[1] & 0x3FF;
  if (line >= 0 && line < 240) {
    int32_t* r = s_qd2_rows[line];
    r[0] = hA, r[1] = hB, r[2] = vA, r[3] = vB, r[4] = int32_t(kPlaneABase), r[5] = int32_t(kPlaneBBase);
  }
  if (!c.reference_pass && line <= 223 && qd2_highres_scale() > 1) qd2hr::capture_road_row(machine, line);

  uint32_t pal[64];
  qd2_line_palette(machine, pal);
  const uint32_t backdrop = pal[vdp.reg[7] & 0x3F];

  // Margins from plane B with the plane A overlay.
  RowFetch fetch_b(machine, kPlaneBBase, line + vB), fetch_a(machine, kPlaneABase, line + vA);
  const int band_b = (line + vB) & 0x1FF, band_a = (line + vA) & 0x1FF;
  // The scroll as a signed shift from -128 to 383: 500 becomes -12, so the margins continue the
  // native picture instead of lying a plane width away.
  const int hB_atlas = ((hB + 128) & 0x1FF) - 128;
  const bool overlay_a = band_a >= 128 && band_a <= 383;
  for (int k = 0; k < dst_w; ++k) {
    const int x = k - mg;
    if (x >= 0 && x < native_w) {
      // Jumps over the native area, which the copy of the native row fills later.
      k = mg + native_w - 1;
      continue;
    }
    uint16_t eb = 0, ea = 0;
    // The same band rule as margin_plane_b, repeated here for the cached fetch. Change both
    // together, because draw_margin_pieces asks margin_plane_b what these columns show.
    int col;
    if (band_b > 447)
      col = x - hB;
    else if (band_b >= 432)
      col = clampi(x, 0, 255) - hB;
    else
      col = clampi(x - hB_atlas, -256, 255);
    const uint8_t b = fetch_b.pixel(col, &eb);
    dst[k] = b ? pal[b] : backdrop;
    uint8_t a = 0;
    if (overlay_a) {
      a = fetch_a.pixel(x - hA, &ea);
      if (!(ea & 0x8000)) a = 0;
    }
    if (a) dst[k] = pal[a];
    if (c.filter_foreground) c.filter_foreground[k] = a ? 1 : 0;
    if (c.actor_occluder) c.actor_occluder[k] = ((b && (eb & 0x8000)) || a) ? 1 : 0;
  }

  const int wbits = window_margins(machine, line, native_row, native_w, dst, dst_w);

  // Plane A edge extension: a high-priority plane A element that touches the
  // picture edge is carried to the screen edge.
  for (int side = 0; side < 2; ++side) {
    const int e = side == 0 ? 0 : native_w - 1, step = side == 0 ? 1 : -1;
    uint16_t entry = 0;
    const uint8_t p = qd2_plane_pixel(machine, kPlaneABase, e - hA, line + vA, &entry);
    // A native pixel of another colour means something covers plane A there, such as a sprite, so
    // the edge is not carried outwards.
    if (!p || !(entry & 0x8000) || native_row[e] != pal[p]) continue;
    bool solid = true;
    // Looks at eight pixels from the edge inwards; a thinner element or one with a hole is not
    // extended.
    for (int i = 0; i < 8 && solid; ++i) {
      uint16_t ei = 0;
      const uint8_t q = qd2_plane_pixel(machine, kPlaneABase, e + step * i - hA, line + vA, &ei);
      solid = q && (ei & 0x8000);
    }
    if (!solid) continue;
    f.pa_extend_mask |= 1 << side;
    if (side == 0)
      fill_margin(dst, 0, mg, native_row[e], c.filter_foreground, nullptr);
    else
      fill_margin(dst, mg + native_w, dst_w, native_row[e], c.filter_foreground, nullptr);
  }
  if (c.actor_occluder) {
    // Margins filled by either extension count as in front of actors, whatever the planes under
    // them said.
    const int filled = wbits | f.pa_extend_mask;
    if (filled & 1) std::memset(c.actor_occluder, 1, size_t(mg));
    if ((filled & 2) && dst_w > mg + native_w) std::memset(c.actor_occluder + mg + native_w, 1, size_t(dst_w - mg - native_w));
  }

  if (f.audit_race_frame && !c.reference_pass) audit_margins(machine, line, native_row, native_w, dst, dst_w);

  draw_margin_pieces(machine, line, native_w, dst, dst_w, mg, wbits, hA, hB, vA, vB, pal);

  std::memcpy(dst + mg, native_row, size_t(native_w) * 4);
  if (c.actor_front && c.owner_row) std::memcpy(c.actor_front + mg, c.owner_row, size_t(native_w) * 2);

  // Native-area masks from the captured layers.
  if (const CapturedRow* cr = c.filter_layers) {
    const int off = (cr->width - native_w) / 2;
    for (int i = 0; i < native_w; ++i) {
      const int j = off + i;
      if (j < 0 || j >= 512) continue;
      const uint8_t a = cr->plane_a[j], b = cr->plane_b[j];
      const bool s_op = cr->sprite_opaque[j], s_hi = cr->sprite_priority[j];
      if (c.actor_occluder) c.actor_occluder[mg + i] = (a >= 192 || b >= 192) ? 1 : 0;
      // Foreground is what lies over plane B: a high-priority sprite or a plane A value of 192 and
      // up counts in any case, while other sprites and plane A pixels count only when plane B is
      // below 192.
      if (c.filter_foreground)
        c.filter_foreground[mg + i] =
            ((s_op && s_hi) || a >= 192 || (b < 192 && (s_op || (a & kGvdpPixOpaque)))) ? 1 : 0;
    }
  }

  if (qd2_video_hud_edges()) {
    // Runs last, since it moves pixels of the finished line and redraws the columns they leave.
    if (native_w == 256 && dst_w > 256) qd2_hud_relocate(machine, line, native_w, dst, dst_w, hA, hB, vA, vB, pal);
  } else {
    mark_hud_owners(machine, line, native_w, mg, hA, vA);
  }
}

// ---------------------------------------------------------------- per-line entry points

void qd2_video_scanline(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                        int dst_w) {
  qd2hr::render_scanline(machine, line, native_row, native_w, dst, dst_w);
  Qd2FrameState& f = g_qd2_frame;
  // A race frame is cropped only when everything from line 208 on is black.
  if (line >= 208 && f.crop_race_ok && f.crop_bottom_ok && !g_qd2_line.reference_pass) {
    for (int k = 0; k < dst_w; ++k) {
      // Masks off the alpha byte, which is set even in kBlack.
      if (dst[k] & 0x00FFFFFFu) {
        f.crop_bottom_ok = 0;
        break;
      }
    }
  }
  if (!g_qd2_line.reference_pass) control_capture_row(machine, line, native_w, dst_w, dst);
}

void qd2_video_scanline_presented(DuravurMachine* machine, int line, int native_w, uint32_t* dst, int dst_w,
                                  Qd2FetchRow fetch_row, void* fetch_ctx, const CapturedRow* captured) {
  if (!fetch_row) return;
  const uint32_t* native_row = fetch_row(fetch_ctx);
  if (!native_row) return;
  // The captured row is lent for this call only, so the previous pointer is put back afterwards.
  const CapturedRow* saved = g_qd2_line.filter_layers;
  g_qd2_line.filter_layers = qd2_highres_scale() > 1 ? captured : nullptr;
  qd2_race60_scanline(machine, line, native_row, native_w, dst, dst_w);
  g_qd2_line.filter_layers = saved;
}

// Filled by position, so the entries must stay in the order of GameVideoHooks; an unused hook
// keeps its nullptr.
const GameVideoHooks qd2_video = {
    qd2_video_configure,
    qd2_video_enabled,
    qd2_video_width,
    qd2_race60_scanline,
    nullptr,
    nullptr,
    qd2_video_renderer_enabled,
    qd2_video_present_window,
    qd2_video_filter_raster_enabled,
    qd2_video_scanline_presented,
    {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    qd2_video_compose_presented,
    qd2_video_presented_width,
};
