// VDP scanline renderer: plane and window fetch, the sprite pass with its
// per-line limits, priority and shadow/highlight composition, the ARGB colour
// cache and the frame driver's row hand-off.
//
// Layers are kept as one byte per column (plane pixel byte format: bit 7
// priority, bit 6 opaque, bits 0-5 palette x 16 + colour); the sprite pass
// writes the same format, so composition handles eight columns at a time on
// 64-bit words.
#include "runtime/vdp_render.h"

#include <emmintrin.h>

#include <cstring>

#include "runtime/machine.h"
#include "runtime/vdp_capture.h"

GvdpHdHooks g_gvdp_hd_hooks;
int g_gvdp_hd_capture_active;

alignas(64) static uint32_t s_cram_argb[256];
alignas(64) static uint8_t s_spr_px[kGvdpMaxRow];   // bit 7 priority, bit 6 opaque/drawn, bits 0-5 index
alignas(64) static uint8_t s_spr_ops[kGvdpMaxRow];  // bit 0 shadow operator, bit 1 highlight operator
alignas(64) static uint8_t s_line_a[kGvdpMaxRow];
alignas(64) static uint8_t s_line_b[kGvdpMaxRow];
static uint32_t s_unlimited_sprites;
static int s_ws_bgdiag;
static int s_black_bars = 1;

// The renderer's colour callback goes into every machine record from power-on.
[[maybe_unused]] static const bool s_colour_cb_plugged = (g_machine_cram_callback = colour_cb, true);

// Plane size field -> cells (0 and 2 both give 32).
static constexpr int kPlaneCells[4] = {32, 64, 32, 128};

static constexpr uint64_t kOnes = 0x0101010101010101ull;

// ---------------------------------------------------------------------------
// Pixel helpers.

static inline uint32_t load_le32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
static inline uint64_t load8(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
static inline void store8(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// Four VRAM bytes of a tile row (read little-endian) -> eight colour numbers,
// byte i = pixel i from the left (pixel 0 is the high nibble of the first byte).
static inline uint64_t spread_pattern(uint32_t le) {
  uint64_t x = le;
  x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
  x = (x | (x << 8)) & 0x00FF00FF00FF00FFull;
  return ((x >> 4) & 0x000F000F000F000Full) | ((x & 0x000F000F000F000Full) << 8);
}

// The tile-row word as the HD capture keys it: the four bytes big-endian.
static inline uint32_t pattern_key(uint32_t le) { return __builtin_bswap32(le); }

// Sets bit 6 in every byte holding a non-zero colour (colours are 0-15).
static inline uint64_t opaque_bits(uint64_t v) { return ((v + 0x7F * kOnes) & (0x80 * kOnes)) >> 1; }

// Each byte's bit `bit` widened to a full byte mask.
static inline uint64_t byte_mask(uint64_t v, int bit) { return ((v >> bit) & kOnes) * 0xFF; }

static inline uint16_t vram_word(const uint8_t* vram, uint32_t a) {
  return uint16_t(vram[a & 0xFFFF] << 8 | vram[(a + 1) & 0xFFFF]);
}

// ---------------------------------------------------------------------------
// Settings and colour cache.

void gvdp_set_unlimited_sprites(uint32_t on) { s_unlimited_sprites = on; }
uint32_t gvdp_unlimited_sprites() { return s_unlimited_sprites; }
void gvdp_set_ws_bgdiag(int on) { s_ws_bgdiag = on; }
int gvdp_ws_bgdiag() { return s_ws_bgdiag; }
void gvdp_set_black_bars(int on) { s_black_bars = on; }
int gvdp_black_bars() { return s_black_bars; }

uint32_t* gvdp_cram_argb() { return s_cram_argb; }

void colour_cb(void*, int index, uint16_t colour) {
  if (index < 0 || index >= 64) return;
  const uint32_t k = gvdp_dac_index(colour);
  s_cram_argb[index] = duravur_dac_colors[k];
  s_cram_argb[index + 64] = duravur_dac_colors[512 + k];
  s_cram_argb[index + 128] = duravur_dac_colors[1024 + k];
}

void gvdp_rebuild_cram_argb(const DuravurVdp* vdp) {
  for (int i = 0; i < 64; ++i) colour_cb(nullptr, i, vdp->cram[i]);
}

int gvdp_active_width(const DuravurVdp* vdp) { return (vdp->reg[12] & kVdpReg12H40) ? 320 : 256; }

const uint8_t* gvdp_sprite_pixels() { return s_spr_px; }
const uint8_t* gvdp_sprite_operators() { return s_spr_ops; }

// ---------------------------------------------------------------------------
// Plane fetch.

// kSlack: dst has at least 8 writable bytes past every column written, and
// whatever lands there is rewritten by the next span or never read (the row
// buffers are 512 wide, rows at most 320), so partial tiles are stored whole.
template <bool kSlack>
static void fetch_span(const uint8_t* vram, uint8_t* dst, uint8_t* private_dst, int count, uint32_t base,
                       int width_cells, int height_cells, int x, int y, int interlace, int layer, int out_pos) {
  if (count <= 0) return;
  // Plane sizes are 32, 64 or 128 cells; anything else is taken as 32.
  if (width_cells != 64 && width_cells != 128) width_cells = 32;
  if (height_cells != 64 && height_cells != 128) height_cells = 32;
  if (private_dst) std::memset(private_dst + out_pos, 0, size_t(count));
  const uint32_t tile_shift = interlace ? 4 : 3;
  const uint32_t tile_h = 1u << tile_shift;
  const uint32_t pat_shift = interlace ? 6 : 5;
  const uint32_t yy = uint32_t(y) & (uint32_t(height_cells) * tile_h - 1);
  const uint32_t r = yy & (tile_h - 1);
  // Register bases are multiples of $400 and rows at most 256 bytes, so a row
  // crosses the end of VRAM only for other bases; such a row is copied.
  const uint32_t row_start = (base + uint32_t(width_cells) * (yy >> tile_shift) * 2) & 0xFFFF;
  const uint8_t* names = vram + row_start;
  uint8_t wrapped[128 * 2];
  if (row_start + uint32_t(width_cells) * 2 > 0x10000) {
    for (uint32_t i = 0; i < uint32_t(width_cells) * 2; ++i) wrapped[i] = vram[(row_start + i) & 0xFFFF];
    names = wrapped;
  }
  const uint32_t xmask = uint32_t(width_cells) * 8 - 1;
  uint32_t xx = uint32_t(x) & xmask;
  // Eight plane pixel bytes of the tile at plane column xx.
  auto tile_at = [&](uint32_t px, uint32_t& le, uint16_t& entry) {
    const uint8_t* ne = names + (px >> 3) * 2;
    entry = uint16_t(ne[0] << 8 | ne[1]);
    const uint32_t rr = (entry & 0x1000) ? tile_h - 1 - r : r;
    le = load_le32(vram + (((uint32_t(entry & 0x7FF) << pat_shift) + rr * 4) & 0xFFFC));
    uint64_t v = spread_pattern(le);
    if (entry & 0x800) v = __builtin_bswap64(v);
    return v | opaque_bits(v) | uint64_t(((entry >> 8) & 0x80) | ((entry >> 9) & 0x30)) * kOnes;
  };
  auto put_part = [](uint8_t* d, uint64_t v, int n) {
    if constexpr (kSlack) {
      store8(d, v);
    } else {
      for (int i = 0; i < n; ++i) d[i] = uint8_t(v >> (i * 8));
    }
  };
  uint8_t* d = dst + out_pos;
  int left = count;
  uint32_t le;
  uint16_t entry;
  if (g_gvdp_hd_capture_active && g_gvdp_hd_hooks.emit) {
    // Capturing: report every run of one tile row.
    int pos = out_pos;
    while (left > 0) {
      const uint64_t v = tile_at(xx, le, entry);
      const int sub = int(xx & 7);
      const int n = 8 - sub < left ? 8 - sub : left;
      put_part(d, v >> (sub * 8), n);
      g_gvdp_hd_hooks.emit(layer, pos, n, pattern_key(le), sub, (entry >> 11) & 1, ((entry >> 13) & 3) * 16,
                           entry >> 15, 255);
      d += n;
      pos += n;
      left -= n;
      xx = (xx + uint32_t(n)) & xmask;
    }
    return;
  }
  // Within one span the tile row and VRAM are fixed, so a name-table entry
  // always gives the same eight bytes: the last few are remembered by entry.
  struct Memo {
    uint32_t entry;  // kNoMemo when empty
    uint64_t v;
  };
  constexpr uint32_t kNoMemo = 0xFFFFFFFF;
  Memo memo[8];
  for (Memo& m : memo) m.entry = kNoMemo;
  auto tile_memo = [&](uint32_t px) {
    const uint8_t* ne = names + (px >> 3) * 2;
    const uint32_t e = uint32_t(ne[0] << 8 | ne[1]);
    Memo& m = memo[(e ^ (e >> 3)) & 7];
    if (m.entry == e) return m.v;
    m.entry = e;
    m.v = tile_at(px, le, entry);
    return m.v;
  };
  if (const int sub = int(xx & 7)) {
    const int n = 8 - sub < left ? 8 - sub : left;
    put_part(d, tile_memo(xx) >> (sub * 8), n);
    d += n;
    left -= n;
    xx = (xx + uint32_t(n)) & xmask;
  }
  for (; left >= 8; left -= 8, d += 8, xx = (xx + 8) & xmask) store8(d, tile_memo(xx));
  if (left > 0) put_part(d, tile_memo(xx), left);
}

void fetch_plane_span(const uint8_t* vram, uint8_t* dst, uint8_t* private_dst, int count, uint32_t base,
                      int width_cells, int height_cells, int x, int y, int interlace, int layer, int out_pos) {
  fetch_span<false>(vram, dst, private_dst, count, base, width_cells, height_cells, x, y, interlace, layer, out_pos);
}

// ---------------------------------------------------------------------------
// Sprite pass.

// The sprite list in link order. Walking the links is a chain of dependent
// loads on every line, so the walk is kept and reused while the entries it
// visited (and the table base and entry limit) are unchanged: the links of
// those entries decide the walk, and the entries are re-read from the
// snapshot, so the result is exact. Entries the walk did not reach are
// neither compared nor read.
struct SpriteWalk {
  alignas(16) uint8_t snapshot[128 * 8];
  uint32_t sat;
  int max_entries;
  int count;
  bool valid;
  const uint8_t* entry[80];  // into snapshot
};
static SpriteWalk s_walk;

// 1 while every entry of the kept walk still holds the bytes it was read with.
static bool walk_unchanged(const SpriteWalk& w, const uint8_t* table) {
  uint64_t diff = 0;
  for (int n = 0; n < w.count; ++n) {
    const size_t at = size_t(w.entry[n] - w.snapshot);
    diff |= load8(w.snapshot + at) ^ load8(table + at);
  }
  return diff == 0;
}

static const SpriteWalk& sprite_walk(const uint8_t* vram, uint32_t sat, int max_entries) {
  SpriteWalk& w = s_walk;
  const bool contiguous = sat + sizeof w.snapshot <= 0x10000;
  if (w.valid && contiguous && w.sat == sat && w.max_entries == max_entries && walk_unchanged(w, vram + sat))
    return w;
  if (contiguous) {
    std::memcpy(w.snapshot, vram + sat, sizeof w.snapshot);
  } else {
    for (uint32_t i = 0; i < sizeof w.snapshot; ++i) w.snapshot[i] = vram[(sat + i) & 0xFFFF];
  }
  w.sat = sat;
  w.max_entries = max_entries;
  w.valid = contiguous;  // a table wrapping past the end of VRAM is re-read every line
  w.count = 0;
  uint32_t index = 0;
  for (int n = 0; n < max_entries; ++n) {
    const uint8_t* e = w.snapshot + index * 8;
    w.entry[w.count++] = e;
    index = e[3] & 0x7Fu;
    if (index == 0) break;
  }
  return w;
}

void sprite_render_line(DuravurVdp* vdp, int row, int width, int x_offset) {
  if (width < 0) width = 0;
  if (width > kGvdpMaxRow) width = kGvdpMaxRow;
  std::memset(s_spr_px, 0, size_t(width));
  std::memset(s_spr_ops, 0, size_t(width));

  const uint8_t* reg = vdp->reg;
  const uint8_t* vram = vdp->vram;
  const bool h40 = reg[12] & kVdpReg12H40;
  const bool interlace = (reg[12] & 6) == 6;
  const bool sh = reg[12] & 8;
  const uint32_t sat = (uint32_t(reg[5]) << 9) & 0xFFFF;
  const int max_entries = h40 ? 80 : 64;
  const int max_on_line = h40 ? 20 : 16;
  const int y_offset = interlace ? 256 : 128;
  const int tile_shift = interlace ? 4 : 3;
  const int pat_shift = interlace ? 6 : 5;
  const bool limited = s_unlimited_sprites == 0;
  const bool hd = g_gvdp_hd_capture_active && g_gvdp_hd_hooks.emit;

  const SpriteWalk& walk = sprite_walk(vram, sat, max_entries);
  int budget = width;
  int on_line = 0;
  for (int n = 0; n < walk.count; ++n) {
    const uint8_t* e = walk.entry[n];
    const int top = ((e[0] << 8 | e[1]) & 0x3FF) - y_offset;
    const int hc = (e[2] & 3) + 1;
    const int wc = ((e[2] >> 2) & 3) + 1;
    if (unsigned(row - top) < unsigned(hc << tile_shift)) {
      ++on_line;
      if (on_line > max_on_line && limited) {
        vdp->sprite_overflow = 1;
        break;
      }
      const int sx0 = ((e[6] << 8 | e[7]) & 0x3FF);
      if (sx0 == 0 && on_line > 1) break;  // masking
      const uint16_t attr = uint16_t(e[4] << 8 | e[5]);
      const int dy = row - top;
      int t = dy >> tile_shift;
      int r = dy & ((1 << tile_shift) - 1);
      if (attr & 0x1000) {
        t = hc - 1 - t;
        r = (1 << tile_shift) - 1 - r;
      }
      const bool hflip = attr & 0x800;
      const int pal = (attr >> 13) & 3;
      const uint8_t px_attr = uint8_t(kGvdpPixOpaque | ((attr >> 8) & 0x80) | pal << 4);
      const bool ops = sh && pal == 3;
      const int x0 = sx0 - 128 + x_offset;
      for (int k = 0; k < wc; ++k) {
        const int sx = x0 + k * 8;
        if (sx >= width || sx + 8 <= 0) continue;
        const int kk = hflip ? wc - 1 - k : k;
        const uint32_t tile = (uint32_t(attr & 0x7FF) + uint32_t(hc * kk + t)) & 0x7FF;
        const uint32_t pa = ((tile << pat_shift) + uint32_t(r) * 4) & 0xFFFC;
        const uint32_t le = load_le32(vram + pa);
        if (le == 0) continue;
        uint64_t v = spread_pattern(le);
        if (hflip) v = __builtin_bswap64(v);
        if (!hd && !ops && sx >= 0 && sx + 8 <= width) {
          // Whole tile on screen: eight columns at once.
          const uint64_t cur = load8(s_spr_px + sx);
          const uint64_t opaque = opaque_bits(v);
          const uint64_t taken = cur & (kGvdpPixOpaque * kOnes);
          if (opaque & taken) vdp->collision = 1;
          const uint64_t take = byte_mask(opaque & ~taken, 6);
          store8(s_spr_px + sx, (cur & ~take) | ((v | px_attr * kOnes) & take));
          continue;
        }
        const int i0 = sx < 0 ? -sx : 0;
        const int i1 = sx + 8 > width ? width - sx : 8;
        int mask = 0;
        for (int i = i0; i < i1; ++i) {
          const uint8_t col = uint8_t(v >> (i * 8)) & 15;
          if (!col) continue;
          const int c = sx + i;
          if (s_spr_px[c] & kGvdpPixOpaque) {
            vdp->collision = 1;
            continue;
          }
          if (ops && col >= 14) {
            s_spr_ops[c] |= col == 15 ? 1 : 2;
            continue;
          }
          s_spr_px[c] = px_attr | col;
          mask |= 1 << i;
        }
        if (hd && mask)
          g_gvdp_hd_hooks.emit(GVDP_LAYER_SPRITE, sx + i0, i1 - i0, pattern_key(le), i0, hflip, pal * 16,
                               attr >> 15, mask >> i0);
      }
      budget -= wc * 8;
      if (budget <= 0 && limited) {
        vdp->sprite_overflow = 1;
        break;
      }
    }
  }
  if (g_gvdp_hd_capture_active && g_gvdp_hd_hooks.operators) g_gvdp_hd_hooks.operators(s_spr_ops, width);
}

// ---------------------------------------------------------------------------
// Composition.

static inline uint8_t compose_one(uint8_t a, uint8_t b, uint8_t s, uint8_t op, uint8_t backdrop, bool sh) {
  const uint8_t w = kGvdpLayerSelect.v[(s >> 6) << 4 | (b >> 6) << 2 | (a >> 6)];
  uint8_t c;
  switch (w & 3) {
    case GVDP_WIN_SPRITE: c = s & kGvdpPixColour; break;
    case GVDP_WIN_A: c = a & kGvdpPixColour; break;
    case GVDP_WIN_B: c = b & kGvdpPixColour; break;
    default: c = backdrop; break;
  }
  if (!sh) return c;
  const bool shadow = (op & 1) || !(w & GVDP_WIN_HIGH);
  const bool hilite = op & 2;
  if (shadow && !hilite) return uint8_t(c | kGvdpShadowBase);
  if (hilite && !shadow) return uint8_t(c | kGvdpHighlightBase);
  return c;
}

void gvdp_compose_span(uint8_t* out, const uint8_t* a, const uint8_t* b, const uint8_t* s, const uint8_t* ops,
                       int count, uint8_t backdrop, bool sh) {
  int c = 0;
  {
    // Sixteen columns at a time (SSE2 is part of every x86-64).
    const __m128i bd = _mm_set1_epi8(char(backdrop));
    const __m128i colour = _mm_set1_epi8(kGvdpPixColour);
    const __m128i opq = _mm_set1_epi8(kGvdpPixOpaque);
    const __m128i high = _mm_set1_epi8(char(kGvdpPixOpaque | kGvdpPixPriority));
    const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2);
    const __m128i shadow = _mm_set1_epi8(char(kGvdpShadowBase)), hilite = _mm_set1_epi8(char(kGvdpHighlightBase));
    auto sel = [](__m128i m, __m128i x, __m128i r) { return _mm_or_si128(_mm_andnot_si128(m, r), _mm_and_si128(m, x)); };
    for (; c + 16 <= count; c += 16) {
      const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + c));
      const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + c));
      const __m128i S = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + c));
      const __m128i ao = _mm_cmpeq_epi8(_mm_and_si128(A, opq), opq);
      const __m128i bo = _mm_cmpeq_epi8(_mm_and_si128(B, opq), opq);
      const __m128i so = _mm_cmpeq_epi8(_mm_and_si128(S, opq), opq);
      const __m128i ah = _mm_cmpeq_epi8(_mm_and_si128(A, high), high);
      const __m128i bh = _mm_cmpeq_epi8(_mm_and_si128(B, high), high);
      const __m128i shi = _mm_cmpeq_epi8(_mm_and_si128(S, high), high);
      const __m128i Ac = _mm_and_si128(A, colour), Bc = _mm_and_si128(B, colour), Sc = _mm_and_si128(S, colour);
      __m128i r = sel(bo, Bc, bd);
      r = sel(ao, Ac, r);
      r = sel(so, Sc, r);
      r = sel(bh, Bc, r);
      r = sel(ah, Ac, r);
      r = sel(shi, Sc, r);
      if (sh) {
        const __m128i O = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ops + c));
        const __m128i any_high = _mm_or_si128(_mm_or_si128(ah, bh), shi);
        const __m128i sm = _mm_or_si128(_mm_cmpeq_epi8(_mm_and_si128(O, one), one),
                                        _mm_andnot_si128(any_high, _mm_set1_epi8(-1)));
        const __m128i hm = _mm_cmpeq_epi8(_mm_and_si128(O, two), two);
        r = _mm_or_si128(r, _mm_or_si128(_mm_and_si128(_mm_andnot_si128(hm, sm), shadow),
                                         _mm_and_si128(_mm_andnot_si128(sm, hm), hilite)));
      }
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c), r);
    }
  }
  const uint64_t bd = backdrop * kOnes;
  const uint64_t colour = kGvdpPixColour * kOnes;
  for (; c + 8 <= count; c += 8) {
    const uint64_t A = load8(a + c), B = load8(b + c), S = load8(s + c);
    const uint64_t ao = byte_mask(A, 6), bo = byte_mask(B, 6), so = byte_mask(S, 6);
    const uint64_t ah = ao & byte_mask(A, 7), bh = bo & byte_mask(B, 7), shi = so & byte_mask(S, 7);
    // Lowest rank first; each later select overrides: B, A, sprite, high B, high A, high sprite.
    uint64_t r = bd;
    r = (r & ~bo) | (B & colour & bo);
    r = (r & ~ao) | (A & colour & ao);
    r = (r & ~so) | (S & colour & so);
    r = (r & ~bh) | (B & colour & bh);
    r = (r & ~ah) | (A & colour & ah);
    r = (r & ~shi) | (S & colour & shi);
    if (sh) {
      const uint64_t O = load8(ops + c);
      const uint64_t high = ah | bh | shi;
      const uint64_t sm = byte_mask(O, 0) | ~high;
      const uint64_t hm = byte_mask(O, 1);
      r |= (sm & ~hm & (kGvdpShadowBase * kOnes)) | (hm & ~sm & (kGvdpHighlightBase * kOnes));
    }
    store8(out + c, r);
  }
  for (; c < count; ++c) out[c] = compose_one(a[c], b[c], s[c], ops[c], backdrop, sh);
}

void gvdp_apply_bgdiag(uint8_t* out, int from, int to, int origin, int mask) {
  for (int c = from; c < to; ++c) {
    if (out[c] <= kGvdpBlack && ((c - origin) & mask) == 0) out[c] = uint8_t((out[c] & 0x3F) | 0x40);
  }
}

// ---------------------------------------------------------------------------
// Row set-up and layers (shared with the capture).

void gvdp_row_setup(DuravurVdp* vdp, int row, GvdpRowSetup* rs) {
  const uint8_t* reg = vdp->reg;
  rs->width = gvdp_active_width(vdp);
  rs->backdrop = reg[7] & 0x3F;
  rs->pad_fill = s_black_bars ? kGvdpBlack : rs->backdrop;
  rs->display_on = (reg[1] & kVdpReg1DisplayEnable) ? 1 : 0;
  rs->shadow_highlight = (reg[12] >> 3) & 1;
  rs->plane_b_diag = s_ws_bgdiag ? 1 : 0;
  rs->plane_b_scroll = 0;
  rs->plane_width_mask = 0;
  g_gvdp_hd_capture_active = 0;
  if (g_gvdp_hd_hooks.begin_row)
    g_gvdp_hd_hooks.begin_row(reinterpret_cast<DuravurMachine*>(vdp), row, rs->width, 0, rs->width, rs->backdrop,
                              rs->pad_fill, rs->display_on, rs->shadow_highlight);
}

void gvdp_row_layers(DuravurVdp* vdp, int row, GvdpRowSetup* rs, uint8_t* plane_a, uint8_t* plane_b) {
  const uint8_t* reg = vdp->reg;
  const uint8_t* vram = vdp->vram;
  const int W = rs->width;
  const bool h40 = reg[12] & kVdpReg12H40;
  const int interlace = (reg[12] & 6) == 6;
  const int line = interlace ? int(unsigned(row) >> 1) : row;

  const int wcells = kPlaneCells[reg[16] & 3];
  const int hcells = kPlaneCells[(reg[16] >> 4) & 3];
  const int wmask = wcells * 8 - 1;
  const uint32_t base_a = (uint32_t(reg[2]) << 10) & 0xE000;
  const uint32_t base_b = (uint32_t(reg[4]) << 13) & 0xFFFF;
  const uint32_t base_w = (uint32_t(reg[3]) << 10) & (h40 ? 0xF800 : 0xFFFF);
  const int win_cells = h40 ? 64 : 32;

  const uint32_t hs_base = (uint32_t(reg[13]) << 10) & 0xFFFF;
  uint32_t hs_off;
  switch (reg[11] & 3) {
    case 0: hs_off = 0; break;
    case 2: hs_off = (uint32_t(line) & ~7u) * 4; break;
    default: hs_off = uint32_t(line) * 4; break;
  }
  const int hs_a = vram_word(vram, hs_base + hs_off) & 0x3FF;
  const int hs_b = vram_word(vram, hs_base + (s_ws_bgdiag ? 0 : hs_off) + 2) & 0x3FF;
  rs->plane_b_scroll = hs_b;
  rs->plane_width_mask = wmask;
  if (g_gvdp_hd_capture_active && g_gvdp_hd_hooks.row_info) g_gvdp_hd_hooks.row_info(rs->plane_b_diag, hs_b, wmask);

  sprite_render_line(vdp, row, W, 0);

  const bool per_column = reg[11] & 4;
  const int vmask = interlace ? 0x7FF : 0x3FF;
  const int win_x = (reg[17] & 0x1F) * 16;
  const bool win_right = reg[17] & 0x80;
  const int win_y = (reg[18] & 0x1F) * 8;
  const bool win_rows = (reg[18] & 0x80) ? line >= win_y : line < win_y;

  int x = 0;
  while (x < W) {
    int end = W;
    if (per_column) end = (x | 15) + 1;
    if (!win_rows && win_x > x && win_x < end) end = win_x;
    const int n = end - x;
    // Columns stay below 320, so the 2-cell index stays below 20 (40 VSRAM words).
    const int col = per_column ? (x >> 4) * 2 : 0;
    const bool in_window = win_rows || (win_right ? x >= win_x : x < win_x);
    if (in_window)
      fetch_span<true>(vram, plane_a, nullptr, n, base_w, win_cells, hcells, x, row, interlace, GVDP_LAYER_A, x);
    else
      fetch_span<true>(vram, plane_a, nullptr, n, base_a, wcells, hcells, x - hs_a, row + (vdp->vsram[col] & vmask),
                       interlace, GVDP_LAYER_A, x);
    fetch_span<true>(vram, plane_b, nullptr, n, base_b, wcells, hcells, x - hs_b, row + (vdp->vsram[col + 1] & vmask),
                     interlace, GVDP_LAYER_B, x);
    x = end;
  }
}

void gvdp_row_finish() {
  if (g_gvdp_hd_hooks.end_row) g_gvdp_hd_hooks.end_row();
  g_gvdp_hd_capture_active = 0;
}

// ---------------------------------------------------------------------------
// Renderer entry.

int gvdp_render_scanline(DuravurVdp* vdp, int row, uint8_t* out) {
  GvdpRowSetup rs;
  gvdp_row_setup(vdp, row, &rs);
  const int W = rs.width;
  if (!rs.display_on) {
    std::memset(out, rs.backdrop, size_t(W));
  } else {
    gvdp_row_layers(vdp, row, &rs, s_line_a, s_line_b);
    gvdp_compose_span(out, s_line_a, s_line_b, s_spr_px, s_spr_ops, W, rs.backdrop, rs.shadow_highlight);
    if (rs.plane_b_diag) gvdp_apply_bgdiag(out, 0, W, rs.plane_b_scroll, rs.plane_width_mask);
  }
  gvdp_row_finish();
  return W;
}

// ---------------------------------------------------------------------------
// Row hand-off.

void native_row_prepare(NativeRow* row) {
  int w = 0;
  if (row->captured) {
    w = gvdp_compose_captured(row->captured, row->index_row);
    std::memcpy(s_cram_argb + kGvdpExtensionFirst, row->captured->extension_colours,
                sizeof(uint32_t) * kGvdpExtensionCount);
  } else if (row->machine) {
    w = gvdp_render_scanline(&row->machine->vdp, row->line, row->index_row);
  }
  row->width = w;
  row->prepared = 1;
}

uint32_t* native_row_fetch(NativeRow* row) {
  if (!row->prepared) native_row_prepare(row);
  if (!row->argb_ready) {
    const uint8_t* idx = row->index_row;
    uint32_t* argb = row->argb_row;
    const int w = row->width;
    int i = 0;
    for (; i + 8 <= w; i += 8) {  // eight indices per load
      const uint64_t k = load8(idx + i);
      argb[i] = s_cram_argb[k & 0xFF];
      argb[i + 1] = s_cram_argb[(k >> 8) & 0xFF];
      argb[i + 2] = s_cram_argb[(k >> 16) & 0xFF];
      argb[i + 3] = s_cram_argb[(k >> 24) & 0xFF];
      argb[i + 4] = s_cram_argb[(k >> 32) & 0xFF];
      argb[i + 5] = s_cram_argb[(k >> 40) & 0xFF];
      argb[i + 6] = s_cram_argb[(k >> 48) & 0xFF];
      argb[i + 7] = s_cram_argb[k >> 56];
    }
    for (; i < w; ++i) argb[i] = s_cram_argb[idx[i]];
    row->argb_ready = 1;
  }
  return row->argb_row;
}

void duravur_indexed_sink_adapter(void* ctx, int line, const uint32_t* argb, int width, const uint32_t*) {
  const IndexedRowSink* sink = static_cast<const IndexedRowSink*>(ctx);
  if (sink && sink->argb_row) sink->argb_row(sink->user, line, argb, width);
}
