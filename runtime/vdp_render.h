// The VDP scanline renderer: turns the VDP memories and registers into one row
// of 8-bit colour indices per call, sets the sprite-overflow and collision
// flags, keeps the ARGB colour cache, and carries the hooks through which the
// high-definition capture records what each row is made of.
//
// Colour index of a row:
//   0-63     CRAM entry (palette x 16 + colour), normal
//   64-127   CRAM entry i - 64, shadowed
//   128-191  CRAM entry i - 128, highlighted
//   192      black (side bars of wider rows; cache entry 192 stays 0)
//   193-255  extension colours of a captured row (runtime/vdp_capture.h)
//
// Registers read by the renderer:
//   1  bit 6 display enable          2  plane A name table (bits 3-5 -> A13-A15)
//   3  window name table             4  plane B name table (bits 0-2 -> A13-A15)
//   5  sprite table (A9-A15)         7  backdrop (bits 0-5)
//   11 bits 0-1 horizontal scroll mode, bit 2 vertical scroll per 2 cells
//   12 bit 0 H40, bits 1-2 interlace (3 = double resolution), bit 3 shadow/highlight
//   13 horizontal scroll table (A10-A15)
//   16 plane size: bits 0-1 width, bits 4-5 height (0/2 -> 32, 1 -> 64, 3 -> 128 cells)
//   17 window horizontal position (bits 0-4 x 16 px, bit 7 right)
//   18 window vertical position (bits 0-4 x 8 lines, bit 7 down)
//
// Everything here runs on the main thread inside the frame driver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/frame.h"
#include "runtime/vdp.h"

struct DuravurMachine;
struct CapturedRow;

// Row buffers are this wide; no row is wider.
inline constexpr int kGvdpMaxRow = 512;

// Colour index constants.
inline constexpr uint8_t kGvdpShadowBase = 64;
inline constexpr uint8_t kGvdpHighlightBase = 128;
inline constexpr uint8_t kGvdpBlack = 192;
inline constexpr int kGvdpExtensionFirst = 193;
inline constexpr int kGvdpExtensionCount = 63;

// Plane pixel byte: bit 7 priority, bit 6 opaque, bits 4-5 palette, bits 0-3 colour.
inline constexpr uint8_t kGvdpPixPriority = 0x80;
inline constexpr uint8_t kGvdpPixOpaque = 0x40;
inline constexpr uint8_t kGvdpPixColour = 0x3F;

// ---------------------------------------------------------------------------
// DAC colour tables.

inline constexpr uint8_t kGvdpLevelNormal[8] = {0, 49, 87, 119, 146, 174, 206, 255};
inline constexpr uint8_t kGvdpLevelShadow[8] = {0, 27, 49, 71, 87, 103, 119, 130};
inline constexpr uint8_t kGvdpLevelHighlight[8] = {130, 146, 157, 174, 190, 206, 228, 255};

struct GvdpDacTable {
  uint32_t argb[3 * 512];
};
struct GvdpInverseTable {
  uint8_t level[256];
};

constexpr GvdpDacTable gvdp_make_dac_colors() {
  GvdpDacTable t{};
  const uint8_t* levels[3] = {kGvdpLevelNormal, kGvdpLevelShadow, kGvdpLevelHighlight};
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < 512; ++i) {
      const int r = i & 7, g = (i >> 3) & 7, b = (i >> 6) & 7;
      t.argb[k * 512 + i] = 0xFF000000u | uint32_t(levels[k][r]) << 16 | uint32_t(levels[k][g]) << 8 |
                            uint32_t(levels[k][b]);
    }
  }
  return t;
}

// Nearest normal level of an 8-bit channel value, ties to the lower level.
constexpr GvdpInverseTable gvdp_make_dac_inverse8() {
  GvdpInverseTable t{};
  for (int v = 0; v < 256; ++v) {
    int best = 0;
    for (int l = 1; l < 8; ++l) {
      const int d = v > kGvdpLevelNormal[l] ? v - kGvdpLevelNormal[l] : kGvdpLevelNormal[l] - v;
      const int db = v > kGvdpLevelNormal[best] ? v - kGvdpLevelNormal[best] : kGvdpLevelNormal[best] - v;
      if (d < db) best = l;
    }
    t.level[v] = uint8_t(best);
  }
  return t;
}

// 3 x 512 ARGB words (normal, shadow, highlight) indexed by the 9-bit colour
// blue x 64 + green x 8 + red.
inline constexpr GvdpDacTable kGvdpDacColors = gvdp_make_dac_colors();
inline constexpr const uint32_t* duravur_dac_colors = kGvdpDacColors.argb;
// 8-bit channel value -> nearest normal DAC level (0-7).
inline constexpr GvdpInverseTable kGvdpDacInverse8 = gvdp_make_dac_inverse8();
inline constexpr const uint8_t* duravur_dac_inverse8 = kGvdpDacInverse8.level;

// 9-bit DAC index of a CRAM word (red bits 1-3, green 5-7, blue 9-11).
constexpr uint32_t gvdp_dac_index(uint16_t cram_word) {
  return ((cram_word >> 9) & 7u) * 64u + ((cram_word >> 5) & 7u) * 8u + ((cram_word >> 1) & 7u);
}

// ---------------------------------------------------------------------------
// Priority rule as a table. Index = (sprite priority x 2 + sprite opaque) x 16
// + (plane B priority x 2 + plane B opaque) x 4 + (plane A priority x 2 +
// plane A opaque). Bits 0-1 name the winner, bit 2 marks a high-priority winner.
enum : uint8_t { GVDP_WIN_BACKDROP = 0, GVDP_WIN_B = 1, GVDP_WIN_A = 2, GVDP_WIN_SPRITE = 3, GVDP_WIN_HIGH = 4 };

struct GvdpLayerSelect {
  uint8_t v[64];
};
constexpr GvdpLayerSelect gvdp_make_layer_select() {
  GvdpLayerSelect t{};
  for (int i = 0; i < 64; ++i) {
    const bool a_op = i & 1, a_hi = (i >> 1) & 1, b_op = (i >> 2) & 1, b_hi = (i >> 3) & 1;
    const bool s_op = (i >> 4) & 1, s_hi = (i >> 5) & 1;
    uint8_t w = GVDP_WIN_BACKDROP;
    if (s_op && s_hi) w = GVDP_WIN_SPRITE | GVDP_WIN_HIGH;
    else if (a_op && a_hi) w = GVDP_WIN_A | GVDP_WIN_HIGH;
    else if (b_op && b_hi) w = GVDP_WIN_B | GVDP_WIN_HIGH;
    else if (s_op) w = GVDP_WIN_SPRITE;
    else if (a_op) w = GVDP_WIN_A;
    else if (b_op) w = GVDP_WIN_B;
    t.v[i] = w;
  }
  return t;
}
inline constexpr GvdpLayerSelect kGvdpLayerSelect = gvdp_make_layer_select();

// ---------------------------------------------------------------------------
// Row records of the frame driver.

// One output row on the frame driver's stack.
struct NativeRow {
  DuravurMachine* machine;
  int32_t line;        // output row
  int32_t width;       // set when prepared
  int32_t argb_ready;
  int32_t prepared;
  uint8_t* index_row;  // kGvdpMaxRow bytes
  uint32_t* argb_row;  // kGvdpMaxRow words
  CapturedRow* captured;  // null unless the line was captured
};

// Context of duravur_indexed_sink_adapter: a sink that takes rows as colour
// indices plus a 256-entry palette when it can, ARGB otherwise.
struct IndexedRowSink {
  void* user;
  void (*argb_row)(void* user, int line, const uint32_t* argb, int width);
  void (*indexed_row)(void* user, int line, const uint8_t* indices, int width, const uint32_t* palette);
  int (*accepts)(void* user, int line, int width);  // null = always
};

// ---------------------------------------------------------------------------
// High-definition capture hooks. The capture lives outside the runtime and
// plugs its operations in here; with begin_row null, HD capture is off and the
// renderer calls none of them.
struct GvdpHdHooks {
  // Opens output row `line`; sets g_gvdp_hd_capture_active when the row is
  // being captured.
  void (*begin_row)(DuravurMachine* machine, int line, int width, int left, int drawn, int backdrop, int fill,
                    int display_enabled, int shadow_highlight);
  // Words 6-8 of the open row: plane-B diagnostic flag, plane-B origin, plane width mask.
  void (*row_info)(int plane_b_diag, int plane_b_origin, int plane_width_mask);
  // One run of at most 8 pixels from one tile row. layer 0 plane A or window,
  // 1 plane B, 2 sprites; mask bit k = the run's k-th pixel was drawn.
  void (*emit)(int layer, int x, int count, uint32_t key, int sub, int hflip, int palette_base, int priority,
               int mask);
  // The row's sprite operators, one byte per column: bit 0 shadow, bit 1 highlight.
  void (*operators)(const uint8_t* ops, int width);
  void (*end_row)();
};
extern GvdpHdHooks g_gvdp_hd_hooks;
// 1 while the current row is being captured; cleared at the start of every row.
extern int g_gvdp_hd_capture_active;

enum : int { GVDP_LAYER_A = 0, GVDP_LAYER_B = 1, GVDP_LAYER_SPRITE = 2 };

// ---------------------------------------------------------------------------
// Renderer.

// Row width the renderer produces now: 320 (H40) or 256.
int gvdp_active_width(const DuravurVdp* vdp);

// Renders output row `row` (2 x line + field in interlace mode 3) into out
// (width bytes) and returns the width.
int gvdp_render_scanline(DuravurVdp* vdp, int row, uint8_t* out);

// The sprite pass alone: fills the per-line sprite buffers and sets the
// overflow and collision flags. x_offset is added to every sprite column.
void sprite_render_line(DuravurVdp* vdp, int row, int width, int x_offset);

// The last sprite pass's buffers, one byte per column:
//   pixels: bit 7 priority, bit 6 opaque (column taken), bits 0-5 palette x 16 + colour; 0 = none
//   operators: bit 0 shadow operator, bit 1 highlight operator
const uint8_t* gvdp_sprite_pixels();
const uint8_t* gvdp_sprite_operators();

// One horizontal span of a scroll plane or the window: count plane pixel bytes
// into dst[out_pos...] from plane coordinates (x, y), which wrap at the plane
// size. private_dst, when given, is cleared over the same columns. layer names
// the HD capture layer the runs are reported to.
void fetch_plane_span(const uint8_t* vram, uint8_t* dst, uint8_t* private_dst, int count, uint32_t base,
                      int width_cells, int height_cells, int x, int y, int interlace, int layer, int out_pos);

// Composes `count` columns from plane A, plane B and sprite bytes (the
// gvdp_sprite_pixels format) and sprite operators into colour indices.
void gvdp_compose_span(uint8_t* out, const uint8_t* plane_a, const uint8_t* plane_b, const uint8_t* sprite,
                       const uint8_t* ops, int count, uint8_t backdrop, bool shadow_highlight);

// Plane-B wrap diagnostic over out[from..to): every column c with a colour of
// 192 or less and (c - origin) & mask == 0 becomes (colour & 0x3F) | 0x40.
void gvdp_apply_bgdiag(uint8_t* out, int from, int to, int origin, int mask);

// The steps of one row, shared by the renderer and the line capture.
struct GvdpRowSetup {
  int width;              // 320 or 256
  uint8_t backdrop;       // register 7 bits 0-5
  uint8_t pad_fill;       // 192 with black bars, else the backdrop
  uint8_t display_on;     // register 1 bit 6
  uint8_t shadow_highlight;  // register 12 bit 3
  uint8_t plane_b_diag;   // the plane-B diagnostic setting
  int plane_b_scroll;     // plane B horizontal scroll of the row (set by gvdp_row_layers)
  int plane_width_mask;   // plane width in pixels - 1 (set by gvdp_row_layers)
};
// Reads the row geometry, clears g_gvdp_hd_capture_active and opens the HD row.
void gvdp_row_setup(DuravurVdp* vdp, int row, GvdpRowSetup* rs);
// Display on: plane parameters (reported to the HD row), the sprite pass, and
// plane A (or window) and plane B fetched by spans into the two buffers, which
// must be kGvdpMaxRow bytes (bytes past the row width may be overwritten).
void gvdp_row_layers(DuravurVdp* vdp, int row, GvdpRowSetup* rs, uint8_t* plane_a, uint8_t* plane_b);
// Closes the HD row.
void gvdp_row_finish();

// CRAM-write callback: entries index, index + 64, index + 128 of the colour
// cache get the normal, shadow and highlight colour. Indices >= 64 are ignored.
void colour_cb(void* ctx, int index, uint16_t colour);

// The 256-entry ARGB colour cache (entries 0-191 from CRAM, 192 black,
// 193-255 the extension colours of the last captured row prepared).
uint32_t* gvdp_cram_argb();
// Rebuilds entries 0-191 of the cache from CRAM (after a machine load).
void gvdp_rebuild_cram_argb(const DuravurVdp* vdp);

// Settings read on every row.
void gvdp_set_unlimited_sprites(uint32_t on);  // saved with the machine
uint32_t gvdp_unlimited_sprites();
void gvdp_set_ws_bgdiag(int on);  // plane-B wrap diagnostic
int gvdp_ws_bgdiag();
void gvdp_set_black_bars(int on);  // pad columns black (192) instead of the backdrop
int gvdp_black_bars();

// ---------------------------------------------------------------------------
// Row hand-off.

// Fills row->index_row (from row->captured when set, else by rendering) and
// sets width and prepared. A captured row's extension colours go into cache
// entries 193-255.
void native_row_prepare(NativeRow* row);
// Prepares the row if needed, converts it to ARGB once, returns row->argb_row.
uint32_t* native_row_fetch(NativeRow* row);
// Row sink used with an IndexedRowSink context: forwards ARGB rows to
// ctx->argb_row. The frame driver recognises it by address and offers rows in
// indexed form first.
void duravur_indexed_sink_adapter(void* ctx, int line, const uint32_t* argb, int width, const uint32_t* argb_again);
