// Fixture builder for the VDP renderer and capture tests: a VDP record with a
// standard layout (H40, plane A at $C000, plane B at $E000, window at $B000,
// sprites at $F000, horizontal scroll at $FC00, 64 x 32 planes) and helpers
// that write tiles, name-table entries, scroll values and sprites.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "runtime/vdp.h"
#include "runtime/vdp_render.h"

namespace vdptest {

inline constexpr uint32_t kPlaneA = 0xC000;
inline constexpr uint32_t kPlaneB = 0xE000;
inline constexpr uint32_t kWindow = 0xB000;
inline constexpr uint32_t kSprites = 0xF000;
inline constexpr uint32_t kHScroll = 0xFC00;

// Name-table entry fields.
inline constexpr uint16_t kPri = 0x8000;
inline constexpr uint16_t kVFlip = 0x1000;
inline constexpr uint16_t kHFlip = 0x0800;
constexpr uint16_t pal(int p) { return uint16_t((p & 3) << 13); }

struct Fixture {
  std::unique_ptr<DuravurVdp> vdp{new DuravurVdp{}};

  Fixture() {
    gvdp_set_unlimited_sprites(0);
    gvdp_set_ws_bgdiag(0);
    gvdp_set_black_bars(1);
    g_gvdp_hd_hooks = GvdpHdHooks{};
    reg(1, 0x40);    // display on
    reg(12, 0x01);   // H40
    reg(2, 0x30);    // plane A $C000
    reg(4, 0x07);    // plane B $E000
    reg(3, 0x2C);    // window $B000
    reg(5, 0x78);    // sprites $F000
    reg(13, 0x3F);   // horizontal scroll $FC00
    reg(16, 0x01);   // 64 x 32 cells
    reg(7, 0x0D);    // backdrop 13
  }
  ~Fixture() {
    gvdp_set_unlimited_sprites(0);
    gvdp_set_ws_bgdiag(0);
    gvdp_set_black_bars(1);
    g_gvdp_hd_hooks = GvdpHdHooks{};
  }

  DuravurVdp* operator->() { return vdp.get(); }
  DuravurVdp* get() { return vdp.get(); }

  void reg(int n, uint8_t v) { vdp->reg[n] = v; }
  void poke16(uint32_t a, uint16_t w) {
    vdp->vram[a & 0xFFFF] = uint8_t(w >> 8);
    vdp->vram[(a + 1) & 0xFFFF] = uint8_t(w);
  }
  void poke32(uint32_t a, uint32_t w) {
    poke16(a, uint16_t(w >> 16));
    poke16(a + 2, uint16_t(w));
  }

  // Tile rows as big-endian words (leftmost pixel in the top nibble); `rows`
  // is 8, or 16 for the 8 x 16 tiles of interlace mode 3.
  void tile(int t, const uint32_t* words, int rows = 8) {
    for (int r = 0; r < rows; ++r) poke32(uint32_t(t) * uint32_t(rows) * 4 + uint32_t(r) * 4, words[r]);
  }
  void tile_solid(int t, int colour, int rows = 8) {
    std::vector<uint32_t> w(size_t(rows), uint32_t(colour & 15) * 0x11111111u);
    tile(t, w.data(), rows);
  }

  void name(uint32_t base, int wcells, int cx, int cy, uint16_t entry) {
    poke16(base + uint32_t(cy * wcells + cx) * 2, entry);
  }
  template <class F>
  void fill_plane(uint32_t base, int wcells, int hcells, F entry_of) {
    for (int cy = 0; cy < hcells; ++cy)
      for (int cx = 0; cx < wcells; ++cx) name(base, wcells, cx, cy, entry_of(cx, cy));
  }

  void hscroll(int line, uint16_t a, uint16_t b) {
    poke16(kHScroll + uint32_t(line) * 4, a);
    poke16(kHScroll + uint32_t(line) * 4 + 2, b);
  }

  // Sprite table entry: screen position (x, y) (the table stores x + 128,
  // y + 128), size in cells, link, attribute word (priority, palette, flips,
  // first tile).
  void sprite(int idx, int x, int y, int wcells, int hcells, int link, uint16_t attr, int y_offset = 128) {
    const uint32_t a = kSprites + uint32_t(idx) * 8;
    poke16(a, uint16_t(y + y_offset));
    vdp->vram[a + 2] = uint8_t(((wcells - 1) & 3) << 2 | ((hcells - 1) & 3));
    vdp->vram[a + 3] = uint8_t(link);
    poke16(a + 4, attr);
    poke16(a + 6, uint16_t(x + 128));
  }

  std::vector<uint8_t> render(int row) {
    std::vector<uint8_t> out(kGvdpMaxRow, 0xEE);
    const int w = gvdp_render_scanline(vdp.get(), row, out.data());
    out.resize(size_t(w));
    return out;
  }
};

}  // namespace vdptest
