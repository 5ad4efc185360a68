// Line capture and composition of captured lines.
#include "runtime/vdp_capture.h"

#include <cstring>

#include "runtime/vdp_render.h"

// Splits one output row into plane, sprite and operator arrays through the renderer's own set-up
// and layer steps, and merges such a record back into colour indices. The sprite pass leaves its
// result in buffers shared with the renderer, so they are unpacked into the record before another
// row can replace them. With the display off the layer arrays keep their old contents, and
// composition does not read them. Private colours go over the composed row, and the plane-B
// diagnostic comes last.
int capture_scanline(DuravurVdp* vdp, int row, CapturedRow* record) {
  if (!vdp || !record || row < 0 || row > 479) return 0;
  GvdpRowSetup rs;
  gvdp_row_setup(vdp, row, &rs);
  const int W = rs.width;
  record->width = W;
  record->left_pad = 0;
  record->drawn_width = W;
  record->scroll_origin = 0;
  record->plane_width_mask = 0;
  record->backdrop = rs.backdrop;
  record->pad_fill = rs.pad_fill;
  record->display_on = rs.display_on;
  record->shadow_highlight = rs.shadow_highlight;
  record->plane_b_diag = rs.plane_b_diag;
  record->private_rows = 0;
  for (uint32_t& c : record->extension_colours) c = 0xFF000000u;
  if (rs.display_on) {
    gvdp_row_layers(vdp, row, &rs, record->plane_a, record->plane_b);
    record->scroll_origin = rs.plane_b_scroll + record->left_pad;
    record->plane_width_mask = rs.plane_width_mask;
    const uint8_t* px = gvdp_sprite_pixels();
    const uint8_t* ops = gvdp_sprite_operators();
    for (int c = 0; c < W; ++c) {
      const uint8_t p = px[c];
      record->sprite_index[c] = p & kGvdpPixColour;
      record->sprite_opaque[c] = (p >> 6) & 1;
      record->sprite_priority[c] = p >> 7;
      record->shadow_op[c] = ops[c] & 1;
      record->highlight_op[c] = (ops[c] >> 1) & 1;
    }
  }
  gvdp_row_finish();
  return W;
}

void compose_private_planes(uint8_t* out, const uint8_t* plane_a, const uint8_t* plane_b, const uint8_t* private_a,
                            const uint8_t* private_b, const uint8_t* sprite_opaque, const uint8_t* sprite_priority,
                            int count) {
  for (int c = 0; c < count; ++c) {
    const uint8_t pa = private_a[c], pb = private_b[c];
    if ((pa | pb) == 0) continue;
    const int s = (sprite_priority[c] ? 2 : 0) | (sprite_opaque[c] ? 1 : 0);
    // Each layer gives two bits, priority and opaque, to a 6-bit index. With no sprite, plane B
    // opaque at low priority (1) and plane A opaque at high priority (3), the index is 0 | 1 << 2
    // | 3 = 7.
    const uint8_t w = kGvdpLayerSelect.v[s << 4 | (plane_b[c] >> 6) << 2 | (plane_a[c] >> 6)] & 3;
    // The private index replaces the whole output byte, including any shadow or highlight bits
    // composition put there.
    if (w == GVDP_WIN_A && pa) out[c] = pa;
    else if (w == GVDP_WIN_B && pb) out[c] = pb;
  }
}

int gvdp_compose_captured(const CapturedRow* r, uint8_t* out) {
  if (!r || !out) return 0;
  const int W = r->width, L = r->left_pad, D = r->drawn_width;
  // Testing W - L against D, once L is known to lie in 0 to W, avoids the overflow that L + D
  // could cause with a huge D.
  if (W <= 0 || W > 512 || L < 0 || D < 0 || L > W || W - L < D) return 0;
  std::memset(out, r->pad_fill, size_t(W));
  if (!r->display_on) {
    std::memset(out + L, r->backdrop, size_t(D));
    return W;
  }
  // The sprite fields in the renderer's one-byte form.
  alignas(8) uint8_t spr[512];
  alignas(8) uint8_t ops[512];
  for (int c = L; c < L + D; ++c) {
    // A transparent column becomes 0 whatever its stored priority or index, matching what the
    // sprite pass leaves there.
    spr[c] = r->sprite_opaque[c]
                 ? uint8_t(kGvdpPixOpaque | (r->sprite_priority[c] ? kGvdpPixPriority : 0) |
                           (r->sprite_index[c] & kGvdpPixColour))
                 : 0;
    ops[c] = uint8_t((r->shadow_op[c] ? 1 : 0) | (r->highlight_op[c] ? 2 : 0));
  }
  gvdp_compose_span(out + L, r->plane_a + L, r->plane_b + L, spr + L, ops + L, D, r->backdrop, r->shadow_highlight);
  if (r->private_rows)
    compose_private_planes(out + L, r->plane_a + L, r->plane_b + L, r->private_a + L, r->private_b + L,
                           r->sprite_opaque + L, r->sprite_priority + L, D);
  // Columns count from the start of the row, not from L, which is why scroll_origin includes
  // left_pad.
  if (r->plane_b_diag) gvdp_apply_bgdiag(out, L, L + D, r->scroll_origin, r->plane_width_mask);
  return W;
}
