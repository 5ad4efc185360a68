// A slow, pixel-at-a-time model of the renderer written straight from the
// rules (no spans, no word tricks), and random VDP states, so the fast
// renderer can be checked against it on many pictures.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "runtime/vdp.h"
#include "runtime/vdp_render.h"

namespace vdpref {

// Codes 0 and 2 both fall through to 32 cells.
inline int cells(int code) { return code == 1 ? 64 : code == 3 ? 128 : 32; }

// Each byte address wraps at 64 KB on its own, so a word at 0xFFFF takes its low byte from address
// 0.
inline uint16_t word(const DuravurVdp& v, uint32_t a) {
  return uint16_t(v.vram[a & 0xFFFF] << 8 | v.vram[(a + 1) & 0xFFFF]);
}

// One plane pixel byte at plane coordinates (x, y).
inline uint8_t plane_pixel(const DuravurVdp& v, uint32_t base, int wc, int hc, int x, int y, bool il) {
  const int th = il ? 16 : 8;
  const int pw = wc * 8, ph = hc * th;
  // In C++, % keeps the sign of the dividend, and scrolling makes x negative. Adding the width and
  // reducing again brings it into range: -5 in a 512-pixel plane becomes 507.
  x = ((x % pw) + pw) % pw;
  y = ((y % ph) + ph) % ph;
  const uint16_t e = word(v, base + uint32_t(wc * (y / th) * 2 + (x / 8) * 2));
  int r = y % th, px = x % 8;
  if (e & 0x1000) r = th - 1 - r;
  if (e & 0x0800) px = 7 - px;
  const uint32_t pa = (uint32_t(e & 0x7FF) * uint32_t(il ? 64 : 32) + uint32_t(r) * 4) & 0xFFFF;
  const uint8_t byte = v.vram[(pa + uint32_t(px / 2)) & 0xFFFF];
  const int colour = px % 2 == 0 ? byte >> 4 : byte & 15;
  // Bit 7 is priority, bit 6 marks an opaque pixel, bits 5-4 hold the palette and bits 3-0 the
  // colour. Priority is kept even for colour 0, so compose must test bit 6 before trusting bit 7.
  return uint8_t(((e >> 15) & 1) << 7 | (colour ? 0x40 : 0) | ((e >> 13) & 3) << 4 | colour);
}

// Per-column sprite result. idx and hi mean something only where op is set; shadow and hilite are
// separate from op and may both be set in one column.
struct SpriteLine {
  std::vector<uint8_t> idx, op, hi, shadow, hilite;
  bool overflow = false, collision = false;
};

// Follows the link chain from entry 0 and gives each column to the first opaque pixel found, so
// earlier sprites in the chain lie in front.
inline SpriteLine sprite_line(const DuravurVdp& v, int row, int W, bool unlimited) {
  SpriteLine s;
  s.idx.assign(size_t(W), 0);
  s.op = s.hi = s.shadow = s.hilite = s.idx;
  const bool h40 = v.reg[12] & 1, il = (v.reg[12] & 6) == 6, sh = v.reg[12] & 8;
  const uint32_t sat = (uint32_t(v.reg[5]) << 9) & 0xFFFF;
  const int th = il ? 16 : 8;
  int budget = W, count = 0;
  uint32_t link = 0;
  // The bound also ends a chain whose links form a loop.
  for (int n = 0; n < (h40 ? 80 : 64); ++n) {
    const uint32_t a = sat + link * 8;
    auto b = [&](int k) { return int(v.vram[(a + uint32_t(k)) & 0xFFFF]); };
    const int y = ((b(0) << 8) | b(1)) & 0x3FF;
    const int hc = (b(2) & 3) + 1, wc = ((b(2) >> 2) & 3) + 1;
    const int attr = b(4) << 8 | b(5);
    const int x = ((b(6) << 8) | b(7)) & 0x3FF;
    const int top = y - (il ? 256 : 128);
    if (top <= row && row < top + hc * th) {
      ++count;
      if (count > (h40 ? 20 : 16) && !unlimited) {
        s.overflow = true;
        break;
      }
      // A stored X of 0 ends the line's sprites unless it is the first one on the line. A leading
      // one lies wholly off-screen but still counts towards both limits.
      if (x == 0 && count > 1) break;
      int dy = row - top;
      // The flip covers the full sprite height, not each tile: with two 8-row cells, row 3 becomes
      // 12.
      if (attr & 0x1000) dy = hc * th - 1 - dy;
      for (int ox = 0; ox < wc * 8; ++ox) {
        const int c = x - 128 + ox;
        if (c < 0 || c >= W) continue;
        int sx = ox;
        if (attr & 0x800) sx = wc * 8 - 1 - ox;
        // Tiles are numbered down each column first. In a sprite 2 cells high, sx 9 and dy 3
        // select the first tile + 2.
        const uint32_t tile = uint32_t((attr & 0x7FF) + hc * (sx / 8) + dy / th) & 0x7FF;
        const uint32_t pa = (tile * uint32_t(il ? 64 : 32) + uint32_t(dy % th) * 4) & 0xFFFC;
        const uint8_t byte = v.vram[(pa + uint32_t((sx % 8) / 2)) & 0xFFFF];
        const int colour = (sx % 8) % 2 == 0 ? byte >> 4 : byte & 15;
        if (!colour) continue;
        // This test comes before the operator checks, so an operator pixel behind a drawn pixel
        // counts as a collision and has no effect. Operators leave op clear, so later sprites
        // still show through them.
        if (s.op[size_t(c)]) {
          s.collision = true;
          continue;
        }
        const int p = (attr >> 13) & 3;
        if (sh && p == 3 && colour == 14) {
          s.hilite[size_t(c)] = 1;
          continue;
        }
        if (sh && p == 3 && colour == 15) {
          s.shadow[size_t(c)] = 1;
          continue;
        }
        s.op[size_t(c)] = 1;
        s.idx[size_t(c)] = uint8_t(p * 16 + colour);
        s.hi[size_t(c)] = uint8_t(attr >> 15);
      }
      // The full width is charged, off-screen columns included, and only after drawing, so the
      // sprite that uses up the budget is still drawn whole.
      budget -= wc * 8;
      if (budget <= 0 && !unlimited) {
        s.overflow = true;
        break;
      }
    }
    link = uint32_t(b(3) & 0x7F);
    if (link == 0) break;
  }
  return s;
}

// Colour of one column by the priority and shadow/highlight rules.
inline uint8_t compose(uint8_t a, uint8_t b, uint8_t s_idx, bool s_op, bool s_hi, bool shadow_op, bool hilite_op,
                       uint8_t backdrop, bool sh) {
  const bool a_op = a & 0x40, b_op = b & 0x40;
  const bool a_hi = a_op && (a & 0x80), b_hi = b_op && (b & 0x80), sp_hi = s_op && s_hi;
  uint8_t c;
  if (sp_hi) c = s_idx & 0x3F;
  else if (a_hi) c = a & 0x3F;
  else if (b_hi) c = b & 0x3F;
  else if (s_op) c = s_idx & 0x3F;
  else if (a_op) c = a & 0x3F;
  else if (b_op) c = b & 0x3F;
  else c = backdrop;
  if (!sh) return c;
  // Any opaque high-priority pixel in the column lifts the default shadow, even one that is not
  // the colour shown. Highlight cancels shadow: low index 27 gives 91 alone and 27 under a
  // highlight operator, while a high 27 under that operator gives 155.
  const bool S = shadow_op || !(sp_hi || a_hi || b_hi), H = hilite_op;
  if (S && !H) return uint8_t(c + 64);
  if (H && !S) return uint8_t(c + 128);
  return c;
}

struct Result {
  std::vector<uint8_t> row;
  bool overflow = false, collision = false;
};

// Computes each column independently from the registers and tables. With the display off it
// returns a backdrop row and leaves both flags false, since sprites are never scanned.
inline Result render(const DuravurVdp& v, int row, bool unlimited, bool bgdiag) {
  const uint8_t* reg = v.reg;
  const int W = (reg[12] & 1) ? 320 : 256;
  Result res;
  res.row.assign(size_t(W), uint8_t(reg[7] & 0x3F));
  if (!(reg[1] & 0x40)) return res;
  const bool il = (reg[12] & 6) == 6, h40 = reg[12] & 1;
  const int line = il ? row / 2 : row;
  const int wc = cells(reg[16] & 3), hc = cells((reg[16] >> 4) & 3);
  const uint32_t base_a = (uint32_t(reg[2]) << 10) & 0xE000, base_b = (uint32_t(reg[4]) << 13) & 0xFFFF;
  const uint32_t base_w = (uint32_t(reg[3]) << 10) & (h40 ? 0xF800u : 0xFFFFu);
  const uint32_t hs = (uint32_t(reg[13]) << 10) & 0xFFFF;
  const int mode = reg[11] & 3;
  const uint32_t off = mode == 0 ? 0 : mode == 2 ? uint32_t(line & ~7) * 4 : uint32_t(line) * 4;
  const int hs_a = word(v, hs + off) & 0x3FF;
  const int hs_b = word(v, hs + (bgdiag ? 0 : off) + 2) & 0x3FF;
  const int vmask = il ? 0x7FF : 0x3FF;
  const SpriteLine s = sprite_line(v, row, W, unlimited);
  res.overflow = s.overflow;
  res.collision = s.collision;
  for (int x = 0; x < W; ++x) {
    const int k = (reg[11] & 4) ? x / 16 : 0;
    const int vs_a = v.vsram[2 * k] & vmask, vs_b = v.vsram[2 * k + 1] & vmask;
    const int wx = (reg[17] & 0x1F) * 16, wy = (reg[18] & 0x1F) * 8;
    const bool win_h = (reg[17] & 0x80) ? x >= wx : x < wx;
    const bool win_v = (reg[18] & 0x80) ? line >= wy : line < wy;
    // Either window condition is enough. The window ignores scrolling and has its own row width,
    // 64 or 32 cells, whatever the plane size.
    const uint8_t a = (win_h || win_v) ? plane_pixel(v, base_w, h40 ? 64 : 32, hc, x, row, il)
                                       : plane_pixel(v, base_a, wc, hc, x - hs_a, row + vs_a, il);
    const uint8_t b = plane_pixel(v, base_b, wc, hc, x - hs_b, row + vs_b, il);
    const size_t c = size_t(x);
    uint8_t colour = compose(a, b, s.idx[c], s.op[c], s.hi[c], s.shadow[c], s.hilite[c], uint8_t(reg[7] & 0x3F),
                             reg[12] & 8);
    // Marks the columns where plane B's own x is 0. Masking first replaces any shadow or highlight
    // offset already added.
    if (bgdiag && ((x - hs_b) % (wc * 8)) == 0) colour = uint8_t((colour & 0x3F) + 64);
    res.row[c] = colour;
  }
  return res;
}

// A random VDP state that still shows sprites and both planes often.
inline void randomise(DuravurVdp& v, std::mt19937_64& rng) {
  for (size_t i = 0; i < sizeof v.vram; i += 8) {
    const uint64_t r = rng();
    for (int k = 0; k < 8; ++k) v.vram[i + size_t(k)] = uint8_t(r >> (8 * k));
  }
  for (auto& w : v.vsram) w = uint16_t(rng() & 0x3FF);
  for (auto& w : v.cram) w = uint16_t(rng() & 0x0EEE);
  for (auto& r : v.reg) r = uint8_t(rng());
  // Must follow the random register fill, which would overwrite it. One state in eight has the
  // display off.
  v.reg[1] = uint8_t((rng() % 8 == 0) ? 0x00 : 0x40);
  v.reg[12] = uint8_t(rng() & 0x0F);
  // Sprite entries with Y in or near the visible range and short link chains.
  const uint32_t sat = (uint32_t(v.reg[5]) << 9) & 0xFFFF;
  const bool il = (v.reg[12] & 6) == 6;
  for (uint32_t i = 0; i < 80; ++i) {
    const uint32_t a = sat + i * 8;
    // Puts the sprite top between -30 and 229, or -30 and 469 in interlace mode 3.
    const uint16_t y = uint16_t((il ? 256 : 128) + int(rng() % (il ? 500 : 260)) - 30);
    v.vram[a & 0xFFFF] = uint8_t(y >> 8);
    v.vram[(a + 1) & 0xFFFF] = uint8_t(y);
    // Nonzero links point one to three entries ahead, so chains move forward and cannot loop
    // within these entries.
    v.vram[(a + 3) & 0xFFFF] = uint8_t(rng() % 6 == 0 ? 0 : (i + 1 + rng() % 3) & 0x7F);
    if (rng() % 10 == 0) {  // some at X = 0
      v.vram[(a + 6) & 0xFFFF] = 0;
      v.vram[(a + 7) & 0xFFFF] = 0;
    }
  }
}

}  // namespace vdpref
