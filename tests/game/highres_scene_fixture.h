// A synthetic one-player race scene for the high-resolution path, built
// directly in the machine record: plane B holds a road in perspective in
// atlas rows 4-139 (road colours 6 asphalt, 13 white markings and kerb, 14
// red kerb) under a sky with mountains, per-line plane B scroll bends the road
// to the right towards the horizon, plane A carries two HUD digits, the window
// covers lines 0-7 and everything from line 208 down is black. Five sprites
// stand in the VDP sprite table (a tree, a far car, a sign, a near car and a
// distance marker in front of the sign), and a committed actor scene with the
// same sprite list describes the first four as actors whose detailed models
// (twice or four times the sprite's size) are in VRAM beside the sprites.
// present() draws one frame through the game's video hooks as the runner does.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "game/qd2_actors.h"
#include "game/qd2_video.h"
#include "runtime/vdp_capture.h"
#include "runtime/video_hooks.h"
#include "test_widescreen_fixture.h"

namespace hrs {

using ws::put_entry;
using ws::vram16;

inline constexpr int kHorizon = 72;          // first road line (plane B row 4)
inline constexpr int kBlackFrom = 208;       // lines from here on are black
inline constexpr int kRowOffset = 68;        // plane B row = line - 68
inline constexpr int kSkyScroll = 40;        // plane B scroll of the sky lines
inline constexpr uint16_t kSpriteTile = 1344;  // sprite patterns at $A800, after the window table

inline uint16_t cram(int r, int g, int b) { return uint16_t(b << 9 | g << 5 | r << 1); }

// ---------------------------------------------------------------- road geometry (per line, native columns)

// Distance index of a road line: 1 at the horizon, 136 at line 207.
inline int depth_step(int line) { return line - (kHorizon - 1); }
// Half width of the asphalt and width of each kerb, in plane columns.
inline double road_half(int line) { return 3.0 + 0.8 * depth_step(line); }
inline int kerb_width(int line) { return 1 + depth_step(line) / 14; }
// Plane B scroll of a road line: the screen column of plane column 0 (the
// road's centre); the road bends right towards the horizon.
inline int road_centre(int line) {
  const double t = (207 - line) / 135.0;
  return 128 + int(std::lround(50.0 * t * t));
}
// Perspective stripe index of a road line (kerb and grass stripes, dashes).
inline int stripe(int line) { return int(900.0 / (depth_step(line) + 12)); }
// Native screen column of the left and right outer kerb edges of a road line.
inline double left_edge(int line) { return road_centre(line) - 0.5 - road_half(line) - kerb_width(line); }
inline double right_edge(int line) { return road_centre(line) - 0.5 + road_half(line) + kerb_width(line); }

// Plane B pixel (palette 0 colour) at plane coordinates (x 0-511, row 0-511).
inline uint8_t plane_b(int x, int row) {
  if (row >= 140 && row < 432) return 11;  // below the road: black
  if (row >= 432) {                        // sky and mountains (lines 0-67)
    const int y = row - 448;
    if (y < 0) return 1;
    const double t = x * (2.0 * 3.14159265358979 / 512.0);
    const int ridge = 44 - int(16.0 * (0.5 + 0.5 * std::sin(t * 3)) + 9.0 * (0.5 + 0.5 * std::sin(t * 7 + 1)));
    if (y >= ridge) return y < ridge + 3 ? 4 : 3;
    return y < 14 ? 1 : y < 28 ? 2 : 10;
  }
  if (row < 4) return 9;  // far tree line under the horizon
  const int line = row + kRowOffset;
  const int c = x >= 256 ? x - 512 : x;
  const double d = std::fabs(c + 0.5);
  const double half = road_half(line);
  const int seg = stripe(line);
  if (d < half) return (seg % 3 == 0 && d < 0.5 + depth_step(line) / 45.0) ? 13 : 6;
  if (d < half + kerb_width(line)) return (seg & 1) ? 14 : 13;
  return ((seg >> 1) & 1) ? 5 : 7;
}

// ---------------------------------------------------------------- sprite art (colours of palettes 2 and 3)

inline bool in_ellipse(double u, double v, double cu, double cv, double ru, double rv) {
  const double a = (u - cu) / ru, b = (v - cv) / rv;
  return a * a + b * b <= 1.0;
}

// A car seen from behind, 64 x 32 art pixels.
inline uint8_t car_art(int x, int y) {
  const double u = x + 0.5, v = y + 0.5;
  if (v < 4) return (u >= 2 && u <= 62) ? 2 : 0;                                // rear wing
  if (v < 7) return ((u >= 10 && u <= 14) || (u >= 50 && u <= 54)) ? 7 : 0;     // wing supports
  if (v >= 20 && (u < 11 || u > 53)) return (u > 1 && u < 63) ? (y % 3 == 0 ? 7 : 5) : 0;  // tyres
  if (v < 16) {                                                                  // cabin
    if (!in_ellipse(u, v, 32, 16, 20, 10)) return 0;
    return in_ellipse(u, v, 32, 15.5, 15, 6.5) ? 4 : 1;
  }
  if (u < 8 || u > 56) return 0;
  if (v >= 29) return (u >= 14 && u <= 50) ? 5 : 0;                              // diffuser
  if (v >= 26) return 2;                                                         // bumper
  if (in_ellipse(u, v, 16, 20.5, 5, 2.8) || in_ellipse(u, v, 48, 20.5, 5, 2.8)) return 6;  // lights
  if (u >= 26 && u <= 38 && v >= 19 && v <= 24) return (v >= 20.5 && v <= 22.5 && (x & 1)) ? 5 : 8;  // plate
  return v < 18 ? 3 : 1;
}

// A road sign on a post, 32 x 64: a blue board with a white chevron.
inline uint8_t sign_art(int x, int y) {
  const double u = x + 0.5, v = y + 0.5;
  if (v >= 30) return (u >= 14 && u <= 18) ? (v < 33 ? 5 : 7) : 0;
  if (u < 1 || u > 31) return 0;
  if (u < 3 || u > 29 || v < 2 || v > 28) return 8;
  const double a = std::fabs(v - 15.0);
  const double edge = 9.0 + a * 0.8;
  return (u >= edge && u <= edge + 6.0) ? 8 : 9;
}

// A tree, 32 x 64: a trunk under round foliage.
inline uint8_t tree_art(int x, int y) {
  const double u = x + 0.5, v = y + 0.5;
  if (v >= 44) return (u >= 13 && u <= 19) ? 10 : 0;
  const bool leaf = in_ellipse(u, v, 16, 16, 11, 15) || in_ellipse(u, v, 9, 30, 8.5, 12) ||
                    in_ellipse(u, v, 23, 30, 8.5, 12);
  if (!leaf) return (u >= 13 && u <= 19 && v > 36) ? 10 : 0;
  return (in_ellipse(u, v, 13, 11, 5, 6) || in_ellipse(u, v, 7, 27, 3, 4)) ? 12 : 11;
}

// Writes the patterns of a wc x hc-cell sprite piece (cells in column order)
// from art sampled every `step` art pixels starting at (ox, oy).
template <typename Art>
void sprite_piece(uint16_t tile, int wc, int hc, Art art, int ox, int oy, int step) {
  for (int cx = 0; cx < wc; ++cx)
    for (int cy = 0; cy < hc; ++cy) {
      const uint32_t t = uint32_t(tile + cx * hc + cy) * 32;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; x += 2) {
          auto px = [&](int xx) {
            return art(ox + (cx * 8 + xx) * step + step / 2, oy + (cy * 8 + y) * step + step / 2) & 15;
          };
          g_machine.vdp.vram[t + uint32_t(y) * 4 + uint32_t(x) / 2] = uint8_t(px(x) << 4 | px(x + 1));
        }
    }
}

// ---------------------------------------------------------------- actors

struct PieceDef {
  int16_t x, y;   // offset from the actor's origin
  uint8_t size;   // size nibble
  uint16_t tile;  // tile word
};

struct ActorDef {
  uint8_t kind, car;
  int16_t guest_x, guest_y;  // origin on screen (the native sprite's position)
  double anchor_x, anchor_y;  // sub-pixel origin
  double size;                // continuous size
  PieceDef guest;             // the sprite the console draws
  PieceDef detail[2];         // the detailed model
};

inline constexpr uint16_t kPal2 = 2 << 13, kPal3 = 3 << 13;
inline constexpr uint16_t kCarDetail = kSpriteTile, kCarNear = kSpriteTile + 32, kCarFar = kSpriteTile + 40;
inline constexpr uint16_t kSignDetail = kSpriteTile + 42, kSignGuest = kSpriteTile + 74;
inline constexpr uint16_t kTreeDetail = kSpriteTile + 82, kTreeGuest = kSpriteTile + 114;
inline constexpr uint16_t kMarker = kSpriteTile + 116;

// In emission order (far to near); the marker sprite after them has no actor.
inline const ActorDef kActors[4] = {
    {0x80, 0, 215, 100, 215.30, 100.0, 0.26, {-4, -16, 0x01, uint16_t(kPal3 | kTreeGuest)},
     {{-16, -64, 0x0F, uint16_t(kPal3 | kTreeDetail)}, {-16, -32, 0x0F, uint16_t(kPal3 | (kTreeDetail + 16))}}},
    {0x90, 1, 137, 115, 137.60, 115.5, 0.26, {-8, -8, 0x04, uint16_t(kPal2 | kCarFar)},
     {{-32, -32, 0x0F, uint16_t(kPal2 | kCarDetail)}, {0, -32, 0x0F, uint16_t(kPal2 | (kCarDetail + 16))}}},
    {0x80, 0, 35, 150, 35.0, 150.0, 0.5, {-8, -32, 0x07, uint16_t(kPal3 | kSignGuest)},
     {{-16, -64, 0x0F, uint16_t(kPal3 | kSignDetail)}, {-16, -32, 0x0F, uint16_t(kPal3 | (kSignDetail + 16))}}},
    {0x90, 1, 166, 176, 166.25, 176.0, 0.5, {-16, -16, 0x0D, uint16_t(kPal2 | kCarNear)},
     {{-32, -32, 0x0F, uint16_t(kPal2 | kCarDetail)}, {0, -32, 0x0F, uint16_t(kPal2 | (kCarDetail + 16))}}},
};
inline constexpr int kMarkerX = 40, kMarkerY = 124;  // 1 x 1 cell, in front of the sign

// Sprite art for every model.
inline void sprite_patterns() {
  sprite_piece(kCarDetail, 4, 4, car_art, 0, 0, 1);
  sprite_piece(kCarDetail + 16, 4, 4, car_art, 32, 0, 1);
  sprite_piece(kCarNear, 4, 2, car_art, 0, 0, 2);
  sprite_piece(kCarFar, 2, 1, car_art, 0, 0, 4);
  sprite_piece(kSignDetail, 4, 4, sign_art, 0, 0, 1);
  sprite_piece(kSignDetail + 16, 4, 4, sign_art, 0, 32, 1);
  sprite_piece(kSignGuest, 2, 4, sign_art, 0, 0, 2);
  sprite_piece(kTreeDetail, 4, 4, tree_art, 0, 0, 1);
  sprite_piece(kTreeDetail + 16, 4, 4, tree_art, 0, 32, 1);
  sprite_piece(kTreeGuest, 1, 2, tree_art, 0, 0, 4);
  // The distance marker: a yellow board with a black frame and diagonal.
  auto marker = [](int x, int y) { return uint8_t((x == 0 || x == 7 || y == 0 || y == 7 || x + y == 7) ? 5 : 6); };
  sprite_piece(kMarker, 1, 1, marker, 0, 0, 1);
}

// The sprite table: front first (marker, near car, sign, far car, tree).
inline void sprite_table() {
  struct Spr {
    int x, y;
    uint8_t size;
    uint16_t tile;
  } s[5];
  s[0] = {kMarkerX, kMarkerY, 0x00, uint16_t(kPal3 | kMarker)};
  for (int i = 0; i < 4; ++i) {
    const ActorDef& a = kActors[3 - i];
    s[1 + i] = {a.guest_x + a.guest.x, a.guest_y + a.guest.y, a.guest.size, a.guest.tile};
  }
  for (int i = 0; i < 5; ++i) {
    const uint32_t at = ws::kSprites + uint32_t(i) * 8;
    vram16(at, uint16_t(128 + s[i].y));
    vram16(at + 2, uint16_t(s[i].size << 8 | (i < 4 ? i + 1 : 0)));
    vram16(at + 4, s[i].tile);
    vram16(at + 6, uint16_t(128 + s[i].x));
  }
}

// The committed actor scene matching the sprite table (history entry 1).
inline void commit_scene() {
  g_qd2_actors.allowed = 1;
  qd2_actors_reset();
  ActorScene& sc = g_qd2_actors.history[1];
  uint32_t np = 0, mp = 0;
  auto model = [&](const PieceDef* p, int n, uint16_t* first, uint16_t* count) {
    *first = uint16_t(mp), *count = uint16_t(n);
    for (int k = 0; k < n; ++k) sc.model_pieces[mp++] = ModelPiece{p[k].x, p[k].y, p[k].tile, p[k].size, 0};
  };
  for (int i = 0; i < 4; ++i) {
    const ActorDef& d = kActors[i];
    CapturedActor& a = sc.actors[i];
    a.anchor_x = d.anchor_x, a.anchor_y = d.anchor_y;
    a.continuous_size = d.size;
    a.projection = 100.0 * d.size;
    a.depth = 100.0 / d.size;
    a.object = uint16_t(0x100 + i);
    a.identity = uint32_t(0x1000 + i);
    a.record = 0xFF8000u + uint32_t(i) * 0x40;
    a.guest_x = d.guest_x, a.guest_y = d.guest_y;
    a.clip = kBlackFrom;
    a.first_piece = uint16_t(np);
    a.kind = d.kind, a.car = d.car;
    a.guest_model = 3, a.model = 0;
    model(&d.guest, 1, &a.guest_first, &a.guest_count);
    model(d.detail, 2, &a.promoted_first, &a.promoted_count);
    sc.native_pieces[np++] = NativePiece{d.guest_x + d.guest.x, d.guest_y + d.guest.y, d.guest.tile, d.guest.size, i,
                                         d.kind, {}};
  }
  sc.native_pieces[np++] = NativePiece{kMarkerX, kMarkerY, uint32_t(kPal3 | kMarker), 0, -1, 0, {}};
  sc.actor_count = 4;
  sc.piece_total = mp;
  sc.native_piece_count = np;
  sc.sprite_bytes = 5 * 8;
  std::memcpy(sc.sprite_list, g_machine.vdp.vram + ws::kSprites, sc.sprite_bytes);
  sc.scene_serial = 1;
  g_qd2_actors.serial = 1;
}

// ---------------------------------------------------------------- the screen

// Builds the whole scene; returns the number of plane B patterns used.
inline int build_scene() {
  duravur_machine_power_on();
  std::memset(g_ram, 0, kRamSize);
  DuravurVdp& v = g_machine.vdp;
  std::memset(v.vram, 0, sizeof v.vram);
  // 32 cells, per-line horizontal scroll, window over lines 0-7.
  const uint8_t regs[24] = {0x04, 0x44, 0x30, 0x28, 0x07, 0x5E, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x03,
                            0x00, 0x2E, 0x00, 0x02, 0x11, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::memcpy(v.reg, regs, 24);
  const uint16_t pal0[16] = {cram(0, 0, 0), cram(3, 5, 7), cram(4, 6, 7), cram(3, 3, 5), cram(7, 7, 7),
                             cram(2, 6, 1), cram(3, 3, 3), cram(1, 5, 1), cram(0, 0, 0), cram(0, 3, 1),
                             cram(5, 6, 7), cram(0, 0, 0), cram(2, 1, 0), cram(7, 7, 7), cram(7, 1, 0),
                             cram(7, 7, 7)};
  const uint16_t pal2[16] = {0,            cram(7, 1, 0), cram(4, 0, 0), cram(7, 4, 3), cram(1, 1, 3),
                             cram(0, 0, 0), cram(7, 6, 1), cram(4, 4, 4), cram(7, 7, 7), cram(1, 2, 6),
                             cram(4, 2, 1), cram(1, 4, 1), cram(3, 6, 2), 0,             0,
                             0};
  for (int i = 0; i < 64; ++i) v.cram[i] = 0;
  for (int i = 0; i < 16; ++i) v.cram[i] = pal0[i], v.cram[32 + i] = pal2[i], v.cram[48 + i] = pal2[i];
  v.cram[16 + 13] = cram(7, 7, 0), v.cram[16 + 14] = cram(7, 7, 7);
  v.vsram[0] = 0;
  v.vsram[1] = uint16_t(-kRowOffset & 0x3FF);
  // Race HBlank routine and one player.
  g_ram[0xF9FE] = 0x2C, g_ram[0xF9FF] = 0x9D;
  // Plane B.
  ws::TileBank bank;
  bank.next = 8;
  uint8_t px[64];
  for (int cy = 0; cy < 64; ++cy)
    for (int cx = 0; cx < 64; ++cx) {
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) px[y * 8 + x] = plane_b(cx * 8 + x, cy * 8 + y);
      put_entry(0xE000, 64, cx, cy, bank.add(px));
    }
  // Per-line scroll: sky lines fixed, road lines follow the bend.
  for (int line = 0; line < 224; ++line) {
    const int hb = line >= kHorizon && line < kBlackFrom ? road_centre(line) : kSkyScroll;
    vram16(ws::kHscroll + uint32_t(line) * 4, 0);
    vram16(ws::kHscroll + uint32_t(line) * 4 + 2, uint16_t(hb));
  }
  // Window band over lines 0-7 and two HUD digits in plane A (palette 1, priority).
  ws::solid_tile(2, 12);
  for (int cx = 0; cx < 32; ++cx) put_entry(ws::kWindowBase, 32, cx, 0, 0x8002);
  ws::hud_tile(3, 13);
  ws::hud_tile(4, 14);
  put_entry(0xC000, 64, 1, 2, 0xA003);
  put_entry(0xC000, 64, 2, 2, 0xA004);
  sprite_patterns();
  sprite_table();
  commit_scene();
  return bank.next;
}

// ---------------------------------------------------------------- presenting

// Video settings of the pictures: 16:9 widescreen, HUD in place, crop on,
// render scale `scale`, no linear filter. Resets the layer (and with it the
// actor scenes), so the scene is built afterwards.
inline void settings(int scale) {
  ws::reset_video();
  qd2_video_reset();
  qd2_video_configure("16:9");
  g_qd2_video.hud_edges = 0;
  g_qd2_highres_scale = scale;
  g_host_video.linear_filter = 0;
}

struct Presented {
  std::vector<uint32_t> buf;  // stride x 224 x 4 words
  int stride = 0;
  int width = 0;     // row width
  int composed = 0;  // rows returned by compose_presented (0: none)
  int height = 0;    // picture height before the crop
  int top = 0, bottom = 0;  // presented rows
  // The presented rows, tightly packed.
  std::vector<uint32_t> shown() const {
    std::vector<uint32_t> out;
    for (int y = top; y < bottom; ++y)
      out.insert(out.end(), buf.begin() + ptrdiff_t(y) * stride, buf.begin() + ptrdiff_t(y) * stride + width);
    return out;
  }
};

inline const uint32_t* provided_row(void* ctx) { return static_cast<const uint32_t*>(ctx); }

inline constexpr uint32_t kUnwritten = 0xFFFF00FFu;  // never a colour of the scene

// The lines of one frame as the runner draws them: the hooks' row width, then
// every line through scanline_presented, with the captured layers when the
// hooks ask for them. With `refill` the buffer starts as kUnwritten.
inline void draw_lines(Presented& p, uint64_t frame, bool refill = true) {
  const GameVideoHooks& h = qd2_video;
  g_qd2_video.present_frame = frame;
  p.width = h.width(0, 0, 320, 224);
  p.stride = p.width;
  if (refill || p.buf.size() != size_t(p.stride) * 224 * 4) p.buf.assign(size_t(p.stride) * 224 * 4, kUnwritten);
  const int native_w = gvdp_active_width(&g_machine.vdp);
  const bool layers = h.filter_raster_enabled(&g_machine) != 0;
  static std::unique_ptr<CapturedRow> cap(new CapturedRow{});
  uint32_t row[kGvdpMaxRow];
  for (int line = 0; line < 224; ++line) {
    const bool captured = layers && capture_scanline(&g_machine.vdp, line, cap.get()) != 0;
    ws::native_row(line, row);
    h.scanline_presented(&g_machine, line, native_w, &p.buf[size_t(line) * p.stride], p.width, provided_row, row,
                         captured ? cap.get() : nullptr);
  }
}

// After the lines: compose_presented, then present_window for the rows shown.
inline void compose(Presented& p) {
  const GameVideoHooks& h = qd2_video;
  p.composed = h.compose_presented(p.buf.data(), p.stride, p.width, gvdp_active_width(&g_machine.vdp), 224);
  p.height = p.composed > 224 ? p.composed : 224;
  p.top = 0, p.bottom = p.height;
  int top = 0, bottom = 0;
  if (h.present_window(p.width, p.height, &top, &bottom) && top >= 0 && top < bottom && bottom <= p.height)
    p.top = top, p.bottom = bottom;
}

// One frame as the runner presents it.
inline void present(Presented& p, uint64_t frame, bool refill = true) {
  draw_lines(p, frame, refill);
  compose(p);
}

// The scene at a render scale after two warm-up frames (the row width settles
// once the frame is known to be a cropped high-resolution race frame).
inline Presented picture(int scale, uint64_t first_frame = 100) {
  settings(scale);
  build_scene();
  Presented p;
  for (uint64_t f = 0; f < 3; ++f) present(p, first_frame + f);
  return p;
}

}  // namespace hrs
