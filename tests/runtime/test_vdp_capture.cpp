// Line capture and composition: capture + compose equals direct rendering,
// composition of records the game layer widened or edited, validation, and
// private rows with extension colours.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "runtime/machine.h"
#include "runtime/vdp_capture.h"
#include "test_vdp_render_fixture.h"
#include "test_vdp_render_reference.h"

using namespace vdptest;

namespace {

// The fill makes a field that capture fails to write stand out as 0x5A, where a zeroed record
// could hide the omission.
std::unique_ptr<CapturedRow> new_record() {
  auto r = std::make_unique<CapturedRow>();
  std::memset(r.get(), 0x5A, sizeof(CapturedRow));  // stale contents
  return r;
}

// Each random state is drawn twice, once directly and once through capture and compose, and both
// ways must agree on the pixels and on the sprite status flags. One record serves the whole run,
// so leftovers of an earlier row would also show.
TEST(VdpCapture, ComposeEqualsDirectRenderingOnRandomStates) {
  // The fixed seed makes a failure repeatable from the state and row number in its message.
  std::mt19937_64 rng(0xCAB7);
  Fixture f;
  auto rec = new_record();
  std::vector<uint8_t> composed(kGvdpMaxRow);
  for (int n = 0; n < 1000; ++n) {
    vdpref::randomise(*f.get(), rng);
    gvdp_set_unlimited_sprites(rng() % 4 == 0);
    gvdp_set_ws_bgdiag(rng() % 8 == 0);
    gvdp_set_black_bars(int(rng() & 1));
    // Both interlace bits set means double vertical resolution, hence 448 rows to choose from
    // instead of 224.
    const bool il = (f->reg[12] & 6) == 6;
    for (int k = 0; k < 3; ++k) {
      const int row = int(rng() % (il ? 448 : 224));
      f->sprite_overflow = f->collision = 0;
      const auto direct = f.render(row);
      const uint8_t flags[2] = {f->sprite_overflow, f->collision};
      // Cleared again so that the flags compared below come from the capture alone, not from the
      // direct render before it.
      f->sprite_overflow = f->collision = 0;
      ASSERT_EQ(capture_scanline(f.get(), row, rec.get()), int(direct.size()));
      EXPECT_EQ(f->sprite_overflow, flags[0]);
      EXPECT_EQ(f->collision, flags[1]);
      ASSERT_EQ(gvdp_compose_captured(rec.get(), composed.data()), int(direct.size()));
      ASSERT_EQ(std::vector<uint8_t>(composed.begin(), composed.begin() + long(direct.size())), direct)
          << "state " << n << " row " << row;
    }
  }
}

TEST(VdpCapture, RecordFields) {
  Fixture f;
  f.tile_solid(1, 5);
  f.hscroll(0, 0, 33);
  f.reg(12, 0x08);  // H32, shadow/highlight
  f.reg(16, 0x03);  // 128 cells wide
  // Sprite 0 is an ordinary pixel: palette 2 and colour 5 give index 2 * 16 + 5 = 37 at column 10.
  f.sprite(0, 10, 0, 1, 1, 1, kPri | pal(2) | 1);
  f.tile_solid(2, 14);
  // Palette 3, colour 14 is the highlight operator in shadow/highlight mode. It is recorded in
  // highlight_op and does not count as opaque, so column 20 keeps what lies beneath.
  f.sprite(1, 20, 0, 1, 1, 0, pal(3) | 2);
  auto rec = new_record();
  ASSERT_EQ(capture_scanline(f.get(), 3, rec.get()), 256);
  EXPECT_EQ(rec->width, 256);
  EXPECT_EQ(rec->left_pad, 0);
  EXPECT_EQ(rec->drawn_width, 256);
  EXPECT_EQ(rec->scroll_origin, 33);
  // 128 cells of 8 pixels make 1,024 columns, so the wrap mask is 1,023.
  EXPECT_EQ(rec->plane_width_mask, 1023);
  EXPECT_EQ(rec->backdrop, 13);
  EXPECT_EQ(rec->pad_fill, kGvdpBlack);
  EXPECT_EQ(rec->display_on, 1);
  EXPECT_EQ(rec->shadow_highlight, 1);
  EXPECT_EQ(rec->plane_b_diag, 0);
  EXPECT_EQ(rec->private_rows, 0);
  for (uint32_t c : rec->extension_colours) EXPECT_EQ(c, 0xFF000000u);
  EXPECT_EQ(rec->sprite_index[10], 37);
  EXPECT_EQ(rec->sprite_opaque[10], 1);
  EXPECT_EQ(rec->sprite_priority[10], 1);
  EXPECT_EQ(rec->sprite_opaque[20], 0);
  EXPECT_EQ(rec->highlight_op[20], 1);
  EXPECT_EQ(rec->shadow_op[20], 0);
  EXPECT_EQ(rec->sprite_opaque[0], 0);

  // With black bars off, the padding takes the backdrop colour instead of black.
  gvdp_set_black_bars(0);
  capture_scanline(f.get(), 3, rec.get());
  EXPECT_EQ(rec->pad_fill, 13);
}

// Rows 0 to 479 are accepted. A refused call returns 0 and must not touch the record, which the
// byte comparison with the earlier copy proves.
TEST(VdpCapture, RowRangeAndNullArguments) {
  Fixture f;
  auto rec = new_record();
  const auto before = std::make_unique<CapturedRow>(*rec);
  EXPECT_EQ(capture_scanline(f.get(), 480, rec.get()), 0);
  EXPECT_EQ(capture_scanline(f.get(), -1, rec.get()), 0);
  EXPECT_EQ(capture_scanline(nullptr, 0, rec.get()), 0);
  EXPECT_EQ(0, std::memcmp(rec.get(), before.get(), sizeof(CapturedRow)));
  EXPECT_EQ(capture_scanline(f.get(), 479, rec.get()), 320);
}

// With the display off, the layer contents must not matter. Once widened, the record has 40
// columns of padding, 320 of backdrop from column 40 to 359, and 40 of padding again.
TEST(VdpCapture, DisplayOffComposesBackdropOverStaleLayers) {
  Fixture f;
  f.reg(1, 0x00);
  auto rec = new_record();
  ASSERT_EQ(capture_scanline(f.get(), 0, rec.get()), 320);
  // Widen the record the way the game layer does.
  rec->width = 400;
  rec->left_pad = 40;
  std::vector<uint8_t> out(512, 0xEE);
  ASSERT_EQ(gvdp_compose_captured(rec.get(), out.data()), 400);
  for (int c = 0; c < 400; ++c) EXPECT_EQ(out[size_t(c)], c >= 40 && c < 360 ? 13 : kGvdpBlack) << c;
  // One past the row: composition must not write beyond the record's width.
  EXPECT_EQ(out[400], 0xEE);
}

// A record is accepted when its width is 1 to 512 and left_pad + drawn_width fits inside it. So 96
// + 320 in 512 passes, 1 + 320 in 320 is refused, and an empty drawn part at the very end (320 +
// 0) is still valid.
TEST(VdpCapture, ComposeRefusesBadGeometry) {
  auto rec = new_record();
  rec->display_on = 0;
  struct Case {
    int width, left, drawn;
    bool ok;
  };
  const Case kCases[] = {{513, 0, 320, false}, {0, 0, 0, false},    {-1, 0, 0, false},   {320, 1, 320, false},
                         {320, 321, 0, false}, {320, 0, 321, false}, {512, 96, 320, true}, {320, 0, 320, true},
                         {1, 0, 1, true},      {320, 320, 0, true}};
  for (const Case& c : kCases) {
    rec->width = c.width;
    rec->left_pad = c.left;
    rec->drawn_width = c.drawn;
    // Longer than the largest width tried, 513, so a wrongly accepted case writes into the marked
    // buffer and not past it.
    std::vector<uint8_t> out(520, 0xEE);
    const int got = gvdp_compose_captured(rec.get(), out.data());
    EXPECT_EQ(got, c.ok ? c.width : 0) << c.width << " " << c.left << " " << c.drawn;
    if (!c.ok) {
      EXPECT_EQ(out, std::vector<uint8_t>(520, 0xEE));
    }
  }
  // Valid geometry again, so that the null pointer is the only reason left to refuse.
  rec->width = 320;
  rec->left_pad = 0;
  rec->drawn_width = 320;
  EXPECT_EQ(gvdp_compose_captured(rec.get(), nullptr), 0);
  uint8_t out[8];
  EXPECT_EQ(gvdp_compose_captured(nullptr, out), 0);
}

// Random records with odd geometry against the per-column rules, so the
// word-at-a-time composition is checked at every alignment and tail length.
TEST(VdpCapture, ComposeOfEditedRecordsFollowsTheColumnRules) {
  std::mt19937_64 rng(77);
  auto rec = new_record();
  for (int n = 0; n < 300; ++n) {
    CapturedRow& r = *rec;
    r.width = 1 + int(rng() % 512);
    // Each range depends on the field before it, so padding plus drawn part never exceeds the
    // width and no record is refused. Zero drawn columns can occur.
    r.left_pad = int(rng() % uint64_t(r.width + 1));
    r.drawn_width = int(rng() % uint64_t(r.width - r.left_pad + 1));
    r.backdrop = uint8_t(rng() & 0x3F);
    r.pad_fill = rng() & 1 ? kGvdpBlack : r.backdrop;
    r.display_on = 1;
    r.shadow_highlight = rng() & 1;
    r.plane_b_diag = rng() % 4 == 0;
    r.private_rows = rng() & 1;
    // Runs from -50 to 549, so the diagnostic line is also tested with an origin left of the row.
    r.scroll_origin = int(rng() % 600) - 50;
    r.plane_width_mask = (rng() & 1) ? 255 : 511;
    for (int c = 0; c < 512; ++c) {
      const uint64_t x = rng();
      r.plane_a[c] = uint8_t(x);
      r.plane_b[c] = uint8_t(x >> 8);
      r.sprite_index[c] = uint8_t((x >> 16) & 0x3F);
      r.sprite_opaque[c] = (x >> 24) & 1;
      r.sprite_priority[c] = (x >> 25) & 1;
      r.shadow_op[c] = (x >> 26) % 4 == 0;
      r.highlight_op[c] = (x >> 28) % 4 == 0;
      // Private colours are indices 193 to 255. Zero means the column has none and keeps its
      // normal colour.
      r.private_a[c] = (x >> 30) % 4 == 0 ? uint8_t(193 + (x >> 32) % 63) : 0;
      r.private_b[c] = (x >> 38) % 4 == 0 ? uint8_t(193 + (x >> 40) % 63) : 0;
    }
    std::vector<uint8_t> out(512, 0xEE);
    ASSERT_EQ(gvdp_compose_captured(&r, out.data()), r.width);
    for (int c = 0; c < r.width; ++c) {
      uint8_t want = r.pad_fill;
      if (c >= r.left_pad && c < r.left_pad + r.drawn_width) {
        const uint8_t a = r.plane_a[c], b = r.plane_b[c];
        want = vdpref::compose(a, b, r.sprite_index[c], r.sprite_opaque[c], r.sprite_priority[c], r.shadow_op[c],
                               r.highlight_op[c], r.backdrop, r.shadow_highlight);
        if (r.private_rows) {
          const bool so = r.sprite_opaque[c], sh = so && r.sprite_priority[c];
          // In a plane byte, bit 6 marks an opaque pixel and bit 7 its priority. From front to
          // back the order is high sprite, high A, high B, low sprite, low A, low B.
          const bool ao = a & 0x40, bo = b & 0x40, ah = ao && (a & 0x80), bh = bo && (b & 0x80);
          const bool a_wins = !sh && (ah || (!bh && !so && ao));
          const bool b_wins = !sh && !ah && (bh || (!so && !ao && bo));
          if (a_wins && r.private_a[c]) want = r.private_a[c];
          if (b_wins && r.private_b[c]) want = r.private_b[c];
        }
        // The diagnostic line marks the columns where the scroll origin repeats: origin 10 with
        // mask 255 marks columns 10 and 266. The limit on want leaves private colours unmarked.
        if (r.plane_b_diag && want <= kGvdpBlack && ((c - r.scroll_origin) & r.plane_width_mask) == 0)
          want = uint8_t((want & 0x3F) | 0x40);
      }
      ASSERT_EQ(out[size_t(c)], want) << "record " << n << " column " << c;
    }
    // A 512-wide row fills the buffer completely and leaves no byte to check.
    if (r.width < 512) {
      ASSERT_EQ(out[size_t(r.width)], 0xEE);
    }
  }
}

TEST(VdpCapture, PrivateRowsAndExtensionColoursThroughTheRowHandOff) {
  Fixture f;
  f.tile_solid(1, 3);
  // Cell 1 of plane A is empty, so plane B shows in columns 8 to 15. Elsewhere plane A covers it,
  // except where the sprite lies at columns 16 to 23.
  f.fill_plane(kPlaneA, 64, 32, [](int cx, int) { return cx == 1 ? uint16_t(0) : uint16_t(pal(1) | 1); });
  f.fill_plane(kPlaneB, 64, 32, [](int, int) { return uint16_t(pal(2) | 1); });
  f.sprite(0, 16, 0, 1, 1, 0, pal(0) | 1);
  auto rec = new_record();
  ASSERT_EQ(capture_scanline(f.get(), 0, rec.get()), 320);
  // Capture leaves the private rows alone: the owner of the record clears them.
  std::memset(rec->private_a, 0, sizeof rec->private_a);
  std::memset(rec->private_b, 0, sizeof rec->private_b);
  rec->private_rows = 1;
  rec->private_a[0] = 200;   // plane A wins: replaced
  rec->private_b[0] = 201;   // plane B does not win here
  rec->private_b[8] = 202;   // column 8: plane A transparent, plane B wins
  rec->private_a[16] = 203;  // sprite wins: kept
  // Entry 7 belongs to index 193 + 7 = 200, the private colour placed at column 0.
  rec->extension_colours[7] = 0xFF123456u;

  static DuravurMachine m;
  uint8_t idx[kGvdpMaxRow];
  uint32_t argb[kGvdpMaxRow];
  NativeRow row{&m, 0, 0, 0, 0, idx, argb, rec.get()};
  native_row_fetch(&row);
  EXPECT_EQ(row.width, 320);
  EXPECT_EQ(idx[0], 200);
  EXPECT_EQ(idx[8], 202);
  EXPECT_EQ(idx[16], 3);
  // Column 1 has no private colour and keeps plane A's own: palette 1, colour 3, so 16 + 3 = 19.
  EXPECT_EQ(idx[1], 19);
  EXPECT_EQ(argb[0], 0xFF123456u);
  // The fetch also puts the record's extension colours into the shared ARGB table, where index 200
  // finds them.
  EXPECT_EQ(gvdp_cram_argb()[200], 0xFF123456u);
  EXPECT_EQ(argb[8], rec->extension_colours[202 - 193]);
}

// The step works on a row that is already composed and replaces a pixel only where its own plane
// is the visible one. Column 1 has private colours for both planes but takes 221, because plane A
// is transparent there.
TEST(VdpCapture, PrivatePlanesStep) {
  // Column by column: A wins, B wins, sprite wins, backdrop.
  const uint8_t plane_a[4] = {0x41, 0x00, 0x41, 0x00};
  const uint8_t plane_b[4] = {0x42, 0x42, 0x42, 0x00};
  const uint8_t priv_a[4] = {210, 211, 212, 213};
  const uint8_t priv_b[4] = {220, 221, 222, 223};
  const uint8_t s_op[4] = {0, 0, 1, 0};
  const uint8_t s_hi[4] = {0, 0, 0, 0};
  uint8_t out[4] = {1, 2, 3, 4};
  compose_private_planes(out, plane_a, plane_b, priv_a, priv_b, s_op, s_hi, 4);
  EXPECT_EQ(out[0], 210);
  EXPECT_EQ(out[1], 221);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 4);
}

}  // namespace
