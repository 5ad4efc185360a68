// Line capture: one VDP line kept as its separate layers (plane A or window,
// plane B, the sprite buffers) so a caller can redraw parts of it, add
// colours of its own, and compose it back into colour indices with exactly
// the renderer's priority and shadow/highlight rules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/vdp.h"

// One captured line. Column c of every row array is output column c; the
// drawn part starts at left_pad.
struct CapturedRow {
  int32_t width;             // total row width W (1-512 for composition)
  int32_t left_pad;          // columns before the drawn part
  int32_t drawn_width;       // columns drawn from the VDP
  int32_t scroll_origin;     // plane B horizontal scroll + left_pad
  int32_t plane_width_mask;  // plane width in pixels - 1
  uint8_t backdrop;          // register 7 bits 0-5
  uint8_t pad_fill;          // colour of the columns outside the drawn part
  uint8_t display_on;        // register 1 bit 6
  uint8_t shadow_highlight;  // register 12 bit 3
  uint8_t plane_b_diag;      // plane-B diagnostic at capture time
  uint8_t private_rows;      // 1 = use private_a / private_b
  uint8_t plane_a[512];      // plane pixel bytes
  uint8_t plane_b[512];
  uint8_t private_a[512];    // colour index replacing plane A where non-zero
  uint8_t private_b[512];
  uint8_t sprite_index[512];     // palette x 16 + colour
  uint8_t sprite_opaque[512];    // 1 = opaque sprite pixel
  uint8_t sprite_priority[512];  // sprite priority bit
  uint8_t shadow_op[512];        // shadow operator here
  uint8_t highlight_op[512];     // highlight operator here
  uint32_t extension_colours[63];  // ARGB of colour indices 193-255
};
static_assert(offsetof(CapturedRow, backdrop) == 20);
static_assert(offsetof(CapturedRow, private_rows) == 25);
static_assert(offsetof(CapturedRow, plane_a) == 26);
static_assert(offsetof(CapturedRow, highlight_op) == 26 + 8 * 512);
static_assert(offsetof(CapturedRow, extension_colours) == 4636);
static_assert(sizeof(CapturedRow) == 4888);

// Captures output row `row` (same numbering as gvdp_render_scanline) and
// returns its width; 0 (record untouched) when vdp or record is null or row is
// outside 0-479. Sets the sprite flags like the renderer.
int capture_scanline(DuravurVdp* vdp, int row, CapturedRow* record);

// Writes record->width colour indices and returns the width; 0 without writing
// for a null record or out, a width of 0 or above 512, or a drawn part that
// does not fit.
int gvdp_compose_captured(const CapturedRow* record, uint8_t* out);

// Private-row overlay over count columns: where plane A wins and private_a is
// non-zero the column becomes private_a; likewise plane B and private_b.
void compose_private_planes(uint8_t* out, const uint8_t* plane_a, const uint8_t* plane_b, const uint8_t* private_a,
                            const uint8_t* private_b, const uint8_t* sprite_opaque, const uint8_t* sprite_priority,
                            int count);
