// Window margins and the overscan crop: the race screen's solid window bands
// continued into the wide margins, the crop decision for race frames whose
// top 8 lines are window lines and whose lines from 208 on are black, and the
// two diagnostic logs of the line renderer (margin audit, row control).
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/qd2_game.h"
#include "game/qd2_video.h"
#include "runtime/host_file.h"
#include "runtime/machine.h"
#include "runtime/vdp_render.h"

// ---------------------------------------------------------------- window geometry

int qd2_window_line(const DuravurMachine* m, int line) {
  const uint8_t r18 = m->vdp.reg[18];
  const int v = (r18 & 0x1F) * 8;
  return (r18 & 0x80) ? line >= v : line < v;
}

int qd2_window_column(const DuravurMachine* m, int x) {
  // Same layout as the line register, but in steps of 16 pixels: 0x82 puts the window at x 32 and
  // to the right.
  const uint8_t r17 = m->vdp.reg[17];
  const int h = (r17 & 0x1F) * 16;
  return (r17 & 0x80) ? x >= h : x < h;
}

int qd2_window_full_line(const DuravurMachine* m, int line, int native_w) {
  if (qd2_window_line(m, line)) return 1;
  const uint8_t r17 = m->vdp.reg[17];
  const int h = (r17 & 0x1F) * 16;
  // The columns alone cover the line when the window starts at 0 and runs right, or ends beyond
  // the last pixel. At width 256 the value 0x10 gives h = 256, which is above 255 and so counts as
  // full.
  return (r17 & 0x80) ? h == 0 : h > native_w - 1;
}

// Window plane pixel at (x, line): the name table read as 32 cells per row.
static uint8_t window_pixel(const DuravurMachine* m, int x, int line, uint16_t* entry) {
  const DuravurVdp& vdp = m->vdp;
  const uint32_t base = (uint32_t(vdp.reg[3]) << 10) & 0xFFFF;
  const uint32_t a = (base + uint32_t(((line >> 3) & 0x3F) * 32 + ((x >> 3) & 0x1F)) * 2) & 0xFFFF;
  const uint16_t e = uint16_t(vdp.vram[a] << 8 | vdp.vram[(a + 1) & 0xFFFF]);
  *entry = e;
  // The flip bits mirror the position within the 8 by 8 tile, not the cell that was looked up.
  const int px = (e & 0x0800) ? 7 - (x & 7) : (x & 7);
  const int py = (e & 0x1000) ? 7 - (line & 7) : (line & 7);
  // A tile takes 32 bytes, 4 for each row and two pixels to a byte, with the left pixel in the
  // high half.
  const uint8_t b = vdp.vram[((uint32_t(e & 0x7FF) * 8 + py) * 4 + px / 2) & 0xFFFF];
  const int c = (px & 1) ? (b & 0x0F) : (b >> 4);
  // Colour 0 is transparent in every palette, so it returns plain 0 and callers can test the
  // result as a truth value.
  return c ? uint8_t(((e >> 13) & 3) * 16 + c) : 0;
}

// The side's 8 edge pixels are one colour, inside the window and drawn by
// opaque high-priority window tiles of that colour.
static int window_side(const DuravurMachine* m, int line, const uint32_t* native_row, int native_w, int side) {
  // Narrower rows cannot supply the 8 edge pixels read below.
  if (native_w < 8) return 0;
  // Start at the outermost pixel and step inwards, so one loop serves both sides.
  const int e = side == 0 ? 0 : native_w - 1, step = side == 0 ? 1 : -1;
  const uint32_t c = native_row[e];
  for (int i = 0; i < 8; ++i) {
    const int x = e + step * i;
    if (native_row[x] != c) return 0;
  }
  // If the whole line belongs to the window the column test is not needed; otherwise each pixel
  // must lie in the window columns.
  const bool in_line = qd2_window_line(m, line);
  for (int i = 0; i < 8; ++i) {
    const int x = e + step * i;
    if (!in_line && !qd2_window_column(m, x)) return 0;
    uint16_t entry = 0;
    const uint8_t p = window_pixel(m, x, line, &entry);
    if (!p || !(entry & 0x8000)) return 0;
    // Comparing the tile's colour with the drawn one confirms what is really on screen. A sprite
    // of another colour over the window makes the side fail.
    if (duravur_dac_colors[gvdp_dac_index(m->vdp.cram[p])] != c) return 0;
  }
  return 1;
}

// Returns bit 0 for a solid left side and bit 1 for a solid right side, and fills the matching
// margins. The bits are returned even when there is no margin to fill.
int window_margins(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, uint32_t* dst,
                   int dst_w) {
  const int bits = window_side(machine, line, native_row, native_w, 0) |
                   window_side(machine, line, native_row, native_w, 1) << 1;
  if (dst_w - native_w < 2) return bits;
  // With an odd difference the right margin is one pixel wider: 427 against 256 leaves 85 on the
  // left and 86 on the right. The right-hand loops therefore run to dst_w and not for mg pixels.
  const int mg = (dst_w - native_w) / 2;
  uint8_t* fg = g_qd2_line.filter_foreground;
  if (bits & 1) {
    for (int k = 0; k < mg; ++k) dst[k] = native_row[0];
    // The foreground mask is optional; where present, the filled pixels are marked in it.
    if (fg) std::memset(fg, 1, size_t(mg));
  }
  if (bits & 2) {
    for (int k = mg + native_w; k < dst_w; ++k) dst[k] = native_row[native_w - 1];
    if (fg) std::memset(fg + mg + native_w, 1, size_t(dst_w - mg - native_w));
  }
  return bits;
}

// ---------------------------------------------------------------- crop decision

int qd2_video_present_window(int width, int height, int* top, int* bottom) {
  Qd2FrameState& f = g_qd2_frame;
  // Cleared first, so a frame that fails a condition does not keep the flag of the frame before.
  g_qd2_video.presented_cropped = 0;
  const int wanted = qd2_video_overscan_wanted();
  // The height must be a whole multiple of 224, since the band sizes are scaled by that factor.
  if (height > 0 && height % 224 == 0 && wanted && f.crop_race_ok && f.crop_bottom_ok && f.crop_top_rows == 8 &&
      width >= 256 && top && bottom) {
    // At height 448 the factor is 2, which gives *top = 16 and *bottom = 416, the first row no
    // longer shown.
    const int q = height / 224;
    f.crop_frames += 1;
    *top = 8 * q;
    *bottom = height - 16 * q;
    g_qd2_video.presented_cropped = 1;
    return 1;
  }
  // Counts race frames for which the crop was wanted but another condition failed.
  if (wanted && f.crop_race_ok) f.crop_withheld += 1;
  return 0;
}

// ---------------------------------------------------------------- margin audit

static FILE* s_margin_audit;
static int s_margin_audit_checked;
static uint64_t s_margin_audit_from;
// With no limits given, the range covers all frame numbers.
static uint64_t s_margin_audit_to = UINT64_MAX;

// A decimal frame number; false when the text is not a complete number.
static bool parse_frame(const char* text, uint64_t* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // strtoull accepts a leading minus and returns the negated value as a huge number, hence the
  // separate test. *out is untouched on failure, so the caller's default limit stays.
  if (errno || !end || *end || *text == '-') return false;
  *out = v;
  return true;
}

static void margin_audit_open() {
  // Set before anything else, so the environment is read once even when no log is asked for.
  s_margin_audit_checked = 1;
  const char* from = std::getenv("QD2_MARGIN_AUDIT_FROM");
  const char* to = std::getenv("QD2_MARGIN_AUDIT_TO");
  if (from && *from && !parse_frame(from, &s_margin_audit_from))
    std::fprintf(stderr, "[qd2] QD2_MARGIN_AUDIT_FROM: not a frame number: %s\n", duravur_shown_text(from).c_str());
  if (to && *to && !parse_frame(to, &s_margin_audit_to))
    std::fprintf(stderr, "[qd2] QD2_MARGIN_AUDIT_TO: not a frame number: %s\n", duravur_shown_text(to).c_str());
  const char* path = std::getenv("QD2_MARGIN_AUDIT");
  if (!path || !*path) return;
  // A log that was asked for but cannot be opened ends the program, so a run does not finish
  // without its data.
  s_margin_audit = duravur_open_trace_file(path, "w");
  if (!s_margin_audit) {
    std::fprintf(stderr, "%s: %s\n", duravur_shown_text(path).c_str(), std::strerror(errno));
    std::exit(1);
  }
  std::fputs(
      "frame,line,side,native,margin,ap,attr_a,bp,attr_b,backdrop,atlas_y,slope,margin_bp,native_b,edge_solid,"
      "window_band,backdrop_band,pa_run,pa_extend,margin_weather\n",
      s_margin_audit);
}

// Plane B pixel at a margin column by the three-band rule.
static uint8_t band_plane_b(const DuravurMachine* m, int line, int x, int hB, int vB) {
  // Plane rows wrap at 512, and the row picks the band. Above 447 the column follows the scroll
  // freely, and from 432 to 447 the screen position is held to 0..255, which repeats the edge
  // pixel into the margin.
  const int y = line + vB, r = y & 0x1FF;
  int col;
  if (r > 447)
    col = x - hB;
  else if (r >= 432)
    col = (x < 0 ? 0 : x > 255 ? 255 : x) - hB;
  else {
    // Turns the scroll into -128..383: 496 becomes -16, so x = -1 reads column 15. The clamp that
    // follows repeats the last column instead of wrapping round the plane.
    col = x - (((hB + 128) & 0x1FF) - 128);
    col = col < -256 ? -256 : col > 255 ? 255 : col;
  }
  return qd2_plane_pixel(m, 0xE000, col, y, nullptr);
}

// Writes two log rows per line, one for each side. It compares what was drawn in the margin with
// what the planes hold at the edge and changes neither the picture nor the machine.
void audit_margins(DuravurMachine* machine, int line, const uint32_t* native_row, int native_w, const uint32_t* dst,
                   int dst_w) {
  if (!s_margin_audit_checked) margin_audit_open();
  const uint64_t frame = g_qd2_video.present_frame;
  if (!s_margin_audit || native_w >= dst_w || frame < s_margin_audit_from || frame > s_margin_audit_to) return;
  const DuravurVdp& vdp = machine->vdp;
  const int mg = (dst_w - native_w) / 2;
  const uint32_t hbase = uint32_t(vdp.reg[13] & 0x3F) << 10;
  const int hmode = vdp.reg[11] & 3;
  // Mode 0 uses one scroll entry for the screen, mode 2 one for 8 lines, and the others one per
  // line. An entry is 4 bytes, plane A's word first and then plane B's.
  const int hentry = hmode == 0 ? 0 : hmode == 2 ? (line & ~7) : line;
  const uint32_t ha = (hbase + uint32_t(hentry) * 4) & 0xFFFF;
  const int hA = (vdp.vram[ha] << 8 | vdp.vram[(ha + 1) & 0xFFFF]) & 0x3FF;
  const int hB = (vdp.vram[(ha + 2) & 0xFFFF] << 8 | vdp.vram[(ha + 3) & 0xFFFF]) & 0x3FF;
  const int vA = vdp.vsram[0] & 0x3FF, vB = vdp.vsram[1] & 0x3FF;
  const uint32_t backdrop_idx = vdp.reg[7] & 0x3F;
  const uint32_t backdrop_c = duravur_dac_colors[gvdp_dac_index(vdp.cram[backdrop_idx])];
  const int slope = int16_t(mem16(0xFF18E0));
  const bool display_on = vdp.reg[1] & kVdpReg1DisplayEnable;
  for (int side = 0; side < 2; ++side) {
    const int e = side == 0 ? 0 : native_w - 1, step = side == 0 ? 1 : -1;
    // First margin pixel beyond the edge, in native coordinates.
    const int mx = side == 0 ? -1 : native_w;
    uint16_t attr_a = 0, attr_b = 0;
    const uint8_t ap = qd2_plane_pixel(machine, 0xC000, e - hA, line + vA, &attr_a);
    const uint8_t bp = qd2_plane_pixel(machine, 0xE000, e - hB, line + vB, &attr_b);
    const uint8_t margin_bp = band_plane_b(machine, line, mx, hB, vB);
    // A transparent plane B pixel shows the backdrop, so its colour is logged instead.
    const uint32_t native_b = duravur_dac_colors[gvdp_dac_index(vdp.cram[bp ? bp : backdrop_idx])];
    int edge_solid = native_w >= 8;
    for (int i = 1; i < 8 && edge_solid; ++i) edge_solid = native_row[e + step * i] == native_row[e];
    const int window_band = window_side(machine, line, native_row, native_w, side);
    int backdrop_band = 0;
    // The colour alone is not enough, as a tile may have the backdrop's colour. The band counts
    // only if neither plane has an opaque pixel under the 8 edge pixels; with the display off no
    // plane is consulted.
    if (edge_solid && native_row[e] == backdrop_c) {
      bool opaque = false;
      for (int i = 0; i < 8 && display_on && !opaque; ++i) {
        const int x = e + step * i;
        opaque = qd2_plane_pixel(machine, 0xC000, x - hA, line + vA, nullptr) ||
                 qd2_plane_pixel(machine, 0xE000, x - hB, line + vB, nullptr);
      }
      backdrop_band = !opaque;
    }
    int pa_run = 0;
    // Counts inwards from the edge and stops at the first pixel that is transparent or of low
    // priority, so the result is 0 to 8.
    for (int i = 0; i < 8; ++i) {
      uint16_t ei = 0;
      if (!qd2_plane_pixel(machine, 0xC000, e + step * i - hA, line + vA, &ei) || !(ei & 0x8000)) break;
      pa_run += 1;
    }
    uint32_t weather = 0;
    const int ra = (line + vA) & 0x1FF;
    // Outside these plane A rows the column stays 0, as it does for a low-priority pixel.
    if (ra >= 128 && ra <= 383) {
      uint16_t ew = 0;
      const uint8_t w = qd2_plane_pixel(machine, 0xC000, mx - hA, line + vA, &ew);
      if (ew & 0x8000) weather = w;
    }
    // Native x plus the left margin gives the output column: mg - 1 on the left and mg + native_w
    // on the right. A one-pixel difference gives mg = 0 and column -1, which the test below
    // catches.
    const int mk = mg + mx;
    const uint32_t margin = (mk >= 0 && mk < dst_w) ? dst[mk] : 0;
    std::fprintf(s_margin_audit, "%llu,%d,%d,%u,%u,%u,%u,%u,%u,%u,%d,%d,%u,%u,%d,%d,%d,%d,%d,%u\n",
                 (unsigned long long)frame, line, side, native_row[e], margin, (unsigned)ap, (unsigned)attr_a,
                 (unsigned)bp, (unsigned)attr_b, (unsigned)backdrop_idx, (line + vB) & 0x1FF, slope,
                 (unsigned)margin_bp, native_b, edge_solid, window_band, backdrop_band, pa_run,
                 (g_qd2_frame.pa_extend_mask >> side) & 1, weather);
  }
  // Flushing after the last line leaves whole frames in the file if the program ends abruptly.
  if (line == 223) std::fflush(s_margin_audit);
}

// ---------------------------------------------------------------- row-control capture

struct ControlRect {
  // Corners are inclusive, so the first rectangle below is 112 pixels wide and 16 lines high.
  int x0, y0, x1, y1;
};
// Native coordinates; the left margin is added when they are used.
static constexpr ControlRect k_control_rects[3] = {{100, 136, 211, 151}, {100, 80, 211, 95}, {100, 192, 211, 207}};

static FILE* s_control_capture;
static int s_control_checked;
static uint32_t s_control_counts[3];
static int s_control_pieces, s_control_rowlist, s_control_twop;
static uint64_t s_control_capture_frames;

static int count_control_pieces(const DuravurVdp& vdp) {
  const uint32_t base = uint32_t(vdp.reg[5] & 0x7F) << 9;
  int n = 0, entry = 0;
  // The limit of 80 entries and the forward-only link test below both bound the walk, so a list
  // that loops back cannot hang it.
  for (int walked = 0; walked < 80; ++walked) {
    const uint32_t a = (base + uint32_t(entry) * 8) & 0xFFFF;
    const uint16_t attr = uint16_t(vdp.vram[(a + 4) & 0xFFFF] << 8 | vdp.vram[(a + 5) & 0xFFFF]);
    // The mask ignores bit 3 of the tile number as well as the flip, palette and priority bits, so
    // tile 0x15F counts like 0x157.
    if ((attr & 0x7F7) == 0x157 || (attr & 0x7F7) == 0x167) n += 1;
    const int link = vdp.vram[(a + 3) & 0xFFFF] & 0x7F;
    if (link == 0 || link <= entry) break;
    entry = link;
  }
  return n;
}

void control_capture_row(DuravurMachine* machine, int line, int native_w, int dst_w, const uint32_t* dst) {
  if (!s_control_checked) {
    // Set before the open, so a failed open is not tried again and the capture simply stays off.
    s_control_checked = 1;
    const char* path = std::getenv("QD2_CONTROL_CAPTURE");
    if (path && *path) {
      s_control_capture = duravur_open_trace_file(path, "w");
      if (s_control_capture) std::fputs("# frame rowlist twop pieces r1 r2 r3\n", s_control_capture);
    }
  }
  if (!s_control_capture) return;
  if (line == 0) {
    std::memset(s_control_counts, 0, sizeof s_control_counts);
    s_control_pieces = native_w == 256 ? count_control_pieces(machine->vdp) : 0;
    s_control_rowlist = mem32(0xFF2554) == 0x00B40000u;
    s_control_twop = mem16(gram::two_player_flag) != 0;
  }
  if (native_w == 256) {
    // Moves the rectangles right by the left margin of the wide picture.
    const int off = (dst_w - 256) / 2;
    for (int r = 0; r < 3; ++r) {
      const ControlRect& rc = k_control_rects[r];
      if (line < rc.y0 || line > rc.y1) continue;
      for (int x = rc.x0 + off; x <= rc.x1 + off; ++x)
        if (x >= 0 && x < dst_w && (dst[x] & 0x00FFFFFFu)) s_control_counts[r] += 1;
    }
  }
  if (line == 223) {
    std::fprintf(s_control_capture, "%llu %d %d %d %d %d %d\n", (unsigned long long)g_qd2_video.present_frame,
                 s_control_rowlist, s_control_twop, s_control_pieces, (int)s_control_counts[0],
                 (int)s_control_counts[1], (int)s_control_counts[2]);
    std::fflush(s_control_capture);
    s_control_capture_frames += 1;
  }
}
