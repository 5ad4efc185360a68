// HUD at the screen edges: on a wide race line the left HUD group (tiles
// 4-60 within native columns 0-95) moves to the left edge of the output, the
// right group (tiles 61-132 within columns 160-255, and the marker sprite)
// to the right edge, and the columns they vacated are redrawn without them.
#include <cstdlib>
#include <cstring>

#include "game/qd2_video.h"
#include "runtime/machine.h"

// Edits one output row that already holds the 256-column native picture in its middle. A pass over
// plane A and one over the sprite list put HUD pixels into s_shifted at their new output column
// and mark the native column they left in s_removed, while ordinary sprite pixels are kept aside.
// Marked columns are then composed again without the HUD, and the moved HUD is painted last. The
// line buffers are static, so two rows must not be worked on at once.
static constexpr int kOut = 4096;
static constexpr uint32_t kPlaneABase = 0xC000;
static constexpr uint32_t kPlaneBBase = 0xE000;

// Work buffers, cleared for each line.
static uint8_t s_removed[256];
// Colour index by output column; 0 means empty, which works because only nonzero pixels are
// stored.
static uint8_t s_shifted[kOut];
static uint8_t s_sprites[256];
static int16_t s_spr_attr[256];
static int16_t s_spr_front[256];
static uint8_t s_occupied[kOut];

// The environment is consulted only while hud_configured is 0; an unset or unknown value gives 0.
int qd2_video_hud_edges() {
  Qd2VideoState& v = g_qd2_video;
  if (!v.hud_configured) {
    const char* m = std::getenv("QD2_HUD_MODE");
    v.hud_edges = m && (std::strcmp(m, "edges") == 0 || std::strcmp(m, "1") == 0);
    v.hud_configured = 1;
  }
  return v.hud_edges;
}

static inline bool hud_tile(int t) { return t >= 4 && t <= 132; }

enum HudClass { kNormal = 0, kLeft = 1, kRight = 2, kMarker = 3 };

void qd2_hud_relocate(DuravurMachine* machine, int line, int native_w, uint32_t* dst, int dst_w, int hA, int hB,
                      int vA, int vB, const uint32_t* pal) {
  // Rows wider than kOut would overrun s_shifted and s_occupied, which are indexed by output
  // column.
  if (native_w != 256 || dst_w <= 256 || dst_w > kOut) return;
  const Qd2LineContext& c = g_qd2_line;
  Qd2FrameState& f = g_qd2_frame;
  const DuravurVdp& vdp = machine->vdp;
  // At dst_w 400, mg is 72 and ext 144: native column 160 normally sits at 232, and moved right it
  // lands at 304.
  const int mg = (dst_w - 256) / 2, ext = dst_w - 256;

  std::memset(s_removed, 0, sizeof s_removed);
  std::memset(s_shifted, 0, size_t(dst_w));
  std::memset(s_sprites, 0, sizeof s_sprites);
  std::memset(s_spr_attr, 0, sizeof s_spr_attr);
  std::memset(s_spr_front, 0, sizeof s_spr_front);
  std::memset(s_occupied, 0, size_t(dst_w));
  bool any = false;
  const bool in_vband = qd2_window_line(machine, line);

  // Plane A HUD tiles. A cell whose name-table entry is no high-priority
  // HUD tile is passed over whole.
  if (!in_vband) {
    const int wc = (vdp.reg[16] & 3) == 1 ? 64 : (vdp.reg[16] & 3) == 3 ? 128 : 32;
    const int hc = ((vdp.reg[16] >> 4) & 3) == 1 ? 64 : ((vdp.reg[16] >> 4) & 3) == 3 ? 128 : 32;
    const int row = ((line + vA) >> 3) & (hc - 1);
    for (int x = 0; x < 256;) {
      // The first cell may be cut by the scroll: with hA 3 and x 0, (0 - 3) & 7 is 5, so that cell
      // ends at column 3.
      const int cell_end = x + 8 - ((x - hA) & 7);
      const uint32_t ea = (kPlaneABase + uint32_t(row * wc + (((x - hA) >> 3) & (wc - 1))) * 2) & 0xFFFF;
      const uint16_t cell = uint16_t(vdp.vram[ea] << 8 | vdp.vram[(ea + 1) & 0xFFFF]);
      if (!(cell & 0x8000) || !hud_tile(cell & 0x7FF)) {
        x = cell_end;
        continue;
      }
      for (; x < cell_end && x < 256; ++x) {
        if (qd2_window_column(machine, x)) continue;
        uint16_t e = 0;
        const uint8_t p = qd2_plane_pixel(machine, kPlaneABase, x - hA, line + vA, &e);
        const int t = e & 0x7FF;
        if (!p || !(e & 0x8000) || !hud_tile(t)) continue;
        int to;
        if (t > 60 && x > 159)
          to = x + ext;
        else if (t <= 60 && x <= 95)
          to = x;
        else
          continue;
        s_removed[x] = 1;
        any = true;
        s_shifted[to] = p;
        if (!c.reference_pass) f.hud_plane_pixels += 1;
      }
    }
  }

  // Sprites, in link order.
  const uint32_t base = (uint32_t(vdp.reg[5]) << 9) & 0xFFFF;
  // The walk keeps the VDP's limits for a 256-pixel line, 16 sprites and 256 sprite pixels. The
  // cap of 64 entries also ends a list whose links form a loop.
  int entry = 0, on_line = 0, budget = 256;
  for (int walked = 0; walked < 64; ++walked) {
    const uint32_t a = (base + uint32_t(entry) * 8) & 0xFFFF;
    auto word = [&](int i) { return uint16_t(vdp.vram[(a + i * 2) & 0xFFFF] << 8 | vdp.vram[(a + i * 2 + 1) & 0xFFFF]); };
    const int y = (word(0) & 0x3FF) - 128;
    const uint8_t size_byte = vdp.vram[(a + 2) & 0xFFFF];
    const uint8_t size = size_byte & 0x0F;
    const int link = vdp.vram[(a + 3) & 0xFFFF] & 0x7F;
    const uint16_t attr = word(2);
    const int x = word(3) & 0x3FF;
    const int hcells = (size & 3) + 1, wcells = ((size >> 2) & 3) + 1;
    const int height = hcells * 8, width = wcells * 8;
    if (y <= line && line < y + height) {
      if (++on_line > 16) break;
      // A sprite at x 0 masks the rest of the list unless it is the first one on the line.
      if (x == 0 && on_line > 1) break;
      // Sprites of promoted actors are drawn by the high-resolution path.
      const int piece = qd2_shown_sprite_piece(entry);
      // A promoted piece draws nothing here but still uses up its share of the sprite and pixel
      // limits.
      const bool highres = c.actor_free && piece >= 0 && qd2_shown_piece_promoted(piece);
      const int t = attr & 0x7FF, sx = x - 128;
      const bool high = attr & 0x8000;
      HudClass cls = kNormal;
      // Tested before hud_tile, since the accepted tiles 0x106 and 0x10E lie above 132.
      if (size_byte == 5 && high && (attr & 0x7F7) == 0x106)
        cls = kMarker;
      else if (!high || !hud_tile(t))
        cls = kNormal;
      else if (t > 60 && sx > 159)
        cls = kRight;
      else if (t <= 60 && sx < 96)
        cls = kLeft;
      const int front = cls == kNormal && piece >= 0 ? piece + 1 : -1;
      const int dy = line - y;
      const int row = (attr & 0x1000) ? height - 1 - dy : dy;
      const uint8_t palette = uint8_t(((attr >> 13) & 3) * 16);
      for (int col = 0; col < width && !highres && !in_vband; ++col) {
        const int pc = (attr & 0x0800) ? width - 1 - col : col;
        // Sprite tiles run down each column first: in a sprite two cells high, row 9 and pixel 10
        // give t + 1 + 2.
        const uint32_t tile = (uint32_t(t) + uint32_t(row / 8) + uint32_t(hcells * (pc / 8))) & 0x7FF;
        const uint8_t b = vdp.vram[(tile * 32 + uint32_t(row & 7) * 4 + uint32_t(pc & 7) / 2) & 0xFFFF];
        const int nib = (pc & 1) ? (b & 0x0F) : (b >> 4);
        if (!nib) continue;
        const int cc = sx + col;
        if (qd2_window_column(machine, cc < 0 ? 0 : cc > 255 ? 255 : cc)) continue;
        const bool on_screen = cc >= 0 && cc <= 255;
        if (cls != kNormal && on_screen) {
          s_removed[cc] = 1;
          any = true;
        }
        const int to = cls == kLeft ? cc : cls == kNormal ? mg + cc : cc + ext;
        // The first nonzero sprite pixel in link order keeps an output column, whether it belongs
        // to the HUD or not.
        if (to < 0 || to >= dst_w || s_occupied[to]) continue;
        s_occupied[to] = 1;
        if (cls != kNormal) {
          s_shifted[to] = uint8_t(palette | nib);
          if (!c.reference_pass) {
            if (cls == kMarker)
              f.hud_marker_pixels += 1;
            else
              f.hud_sprite_pixels += 1;
          }
        } else if (on_screen) {
          s_sprites[cc] = uint8_t(palette | nib);
          s_spr_attr[cc] = int16_t(attr);
          s_spr_front[cc] = int16_t(front);
        }
      }
      // Charged after drawing, so the sprite that crosses the limit is still drawn whole.
      budget -= width;
      if (budget <= 0) break;
    }
    if (link == 0) break;
    entry = link;
  }
  if (!any) return;

  // Redraw the vacated native columns without the HUD.
  const uint8_t backdrop = vdp.reg[7] & 0x3F;
  for (int x = 0; x < 256; ++x) {
    if (!s_removed[x]) continue;
    uint16_t ea = 0, eb = 0;
    uint8_t A = qd2_plane_pixel(machine, kPlaneABase, x - hA, line + vA, &ea);
    const bool pA = ea & 0x8000;
    // Clearing the colour lets plane B or a sprite show where the HUD tile was.
    if (pA && hud_tile(ea & 0x7FF)) A = 0;
    const uint8_t B = qd2_plane_pixel(machine, kPlaneBBase, x - hB, line + vB, &eb);
    const bool pB = eb & 0x8000;
    const uint8_t S = s_sprites[x];
    const bool pS = (uint16_t(s_spr_attr[x]) & 0x8000) != 0;
    uint8_t win;
    bool sprite_won = false;
    // VDP order: high-priority sprite, plane A, plane B, then the same three at low priority.
    if (S && pS)
      win = S, sprite_won = true;
    else if (A && pA)
      win = A;
    else if (B && pB)
      win = B;
    else if (S)
      win = S, sprite_won = true;
    else if (A)
      win = A;
    else if (B)
      win = B;
    else
      win = backdrop;
    const int k = mg + x;
    dst[k] = pal[win];
    if (c.actor_front) c.actor_front[k] = sprite_won ? s_spr_front[x] : 0;
    if (c.actor_occluder) c.actor_occluder[k] = ((A && pA) || (B && pB)) ? 1 : 0;
    // The flag comes out 1 where a sprite or plane A supplied the pixel and 0 for plane B or the
    // backdrop.
    if (c.filter_foreground) {
      uint8_t fg;
      if (sprite_won && pS)
        fg = 1;
      else if (A)
        fg = (!(B && !pA) || !pB) ? 1 : 0;
      else
        fg = (S && !(B && pB)) ? 1 : 0;
      c.filter_foreground[k] = fg;
    }
  }

  // The HUD at its new columns.
  for (int k = 0; k < dst_w; ++k) {
    // Painted after the redraw because the two can overlap: at dst_w 320 the left group moves to
    // columns 0-95 while the columns it vacated are 32-127.
    if (!s_shifted[k]) continue;
    dst[k] = pal[s_shifted[k] & 0x3F];
    if (c.actor_front) c.actor_front[k] = -1;
    if (c.filter_foreground) c.filter_foreground[k] = 1;
  }
}
