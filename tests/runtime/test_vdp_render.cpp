// Renderer behaviour: colour tables and cache, sprite limits, masking and
// collisions, display off, the plane-B diagnostic, the HD capture hooks, the
// row hand-off, and agreement with a pixel-at-a-time model on random states.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "runtime/frame.h"
#include "runtime/machine.h"
#include "runtime/vdp_capture.h"
#include "test_vdp_render_fixture.h"
#include "test_vdp_render_reference.h"

using namespace vdptest;

namespace {

// ---------------------------------------------------------------------------
// Colour tables and cache.

TEST(VdpColours, DacTablesFollowTheLevels) {
  EXPECT_EQ(duravur_dac_colors[0], 0xFF000000u);
  EXPECT_EQ(duravur_dac_colors[511], 0xFFFFFFFFu);
  EXPECT_EQ(duravur_dac_colors[1], 0xFF310000u);              // red level 1 = 49
  EXPECT_EQ(duravur_dac_colors[3 * 8], 0xFF007700u);          // green level 3 = 119
  EXPECT_EQ(duravur_dac_colors[5 * 64], 0xFF0000AEu);         // blue level 5 = 174
  EXPECT_EQ(duravur_dac_colors[512 + 511], 0xFF828282u);      // shadow white = 130
  EXPECT_EQ(duravur_dac_colors[1024 + 0], 0xFF828282u);       // highlight black = 130
  EXPECT_EQ(duravur_dac_colors[1024 + 2 * 8], 0xFF829D82u);   // highlight green level 2 = 157
}

TEST(VdpColours, InverseMapsRangesToNearestLevelTiesLow) {
  const struct { int lo, hi, level; } kRanges[] = {{0, 24, 0},    {25, 68, 1},    {69, 103, 2},  {104, 132, 3},
                                                   {133, 160, 4}, {161, 190, 5}, {191, 230, 6}, {231, 255, 7}};
  for (const auto& r : kRanges)
    for (int v = r.lo; v <= r.hi; ++v) EXPECT_EQ(duravur_dac_inverse8[v], r.level) << v;
}

TEST(VdpColours, ColourCallbackFillsThreeEntriesAndIgnoresHighIndices) {
  uint32_t* argb = gvdp_cram_argb();
  colour_cb(nullptr, 5, 0x0EEE);
  EXPECT_EQ(argb[5], duravur_dac_colors[511]);
  EXPECT_EQ(argb[5 + 64], duravur_dac_colors[512 + 511]);
  EXPECT_EQ(argb[5 + 128], duravur_dac_colors[1024 + 511]);
  colour_cb(nullptr, 5, 0x0002);  // red level 1
  EXPECT_EQ(argb[5], 0xFF310000u);

  std::vector<uint32_t> before(argb, argb + 256);
  colour_cb(nullptr, 64, 0x0EEE);
  colour_cb(nullptr, -1, 0x0EEE);
  EXPECT_EQ(std::vector<uint32_t>(argb, argb + 256), before);
  EXPECT_EQ(argb[kGvdpBlack], 0u);

  Fixture f;
  f->cram[9] = 0x0E00;  // blue level 7
  gvdp_rebuild_cram_argb(f.get());
  EXPECT_EQ(argb[9], 0xFF0000FFu);
  EXPECT_EQ(argb[9 + 64], 0xFF000082u);
}

TEST(VdpColours, MachineCramWritesReachTheCache) {
  // The renderer plugs its callback into every machine record.
  EXPECT_EQ(g_machine_cram_callback, &colour_cb);
}

TEST(VdpColours, LayerSelectOrder) {
  // index = (sprite pri*2+op)*16 + (B pri*2+op)*4 + (A pri*2+op)
  auto idx = [](int sp, int so, int bp, int bo, int ap, int ao) {
    return (sp * 2 + so) * 16 + (bp * 2 + bo) * 4 + (ap * 2 + ao);
  };
  const struct { int i, v; } kCases[] = {
      {idx(0, 0, 0, 0, 0, 0), GVDP_WIN_BACKDROP},
      {idx(1, 0, 1, 0, 1, 0), GVDP_WIN_BACKDROP},  // priority on transparent pixels counts for nothing
      {idx(0, 1, 0, 1, 0, 1), GVDP_WIN_SPRITE},
      {idx(0, 1, 0, 1, 1, 1), GVDP_WIN_A | GVDP_WIN_HIGH},
      {idx(0, 1, 1, 1, 0, 1), GVDP_WIN_B | GVDP_WIN_HIGH},
      {idx(1, 1, 1, 1, 1, 1), GVDP_WIN_SPRITE | GVDP_WIN_HIGH},
      {idx(0, 0, 1, 1, 1, 1), GVDP_WIN_A | GVDP_WIN_HIGH},
      {idx(0, 0, 0, 1, 0, 1), GVDP_WIN_A},
      {idx(1, 0, 0, 1, 0, 0), GVDP_WIN_B},
  };
  for (const auto& c : kCases) EXPECT_EQ(kGvdpLayerSelect.v[c.i], c.v) << c.i;
}

// ---------------------------------------------------------------------------
// Sprites.

// A plain picture: tiles 1-16 solid colour 1 (palette 0), planes empty.
void sprite_stage(Fixture& f) {
  for (int t = 1; t <= 16; ++t) f.tile_solid(t, 1);
}

TEST(VdpSprites, LimitsPerLine) {
  struct Case {
    const char* what;
    bool h40, unlimited;
    int count, wcells;
    bool overflow;
    int drawn;  // sprites drawn
  };
  const Case kCases[] = {
      {"21 on an H40 line", true, false, 21, 1, true, 20},
      {"21 unlimited", true, true, 21, 1, false, 21},
      {"17 on an H32 line", false, false, 17, 1, true, 16},
      {"16 on an H32 line", false, false, 16, 1, false, 16},
      {"widths add up to 320", true, false, 10, 4, true, 10},
      {"widths add up to 256", false, false, 8, 4, true, 8},
      {"widths 312", true, false, 13, 3, false, 13},
  };
  for (const Case& c : kCases) {
    Fixture f;
    sprite_stage(f);
    f.reg(12, c.h40 ? 0x01 : 0x00);
    gvdp_set_unlimited_sprites(c.unlimited);
    const int step = c.wcells * 8 > 12 ? c.wcells * 8 : 12;
    for (int i = 0; i < c.count; ++i)
      f.sprite(i, (i * step) % 320, 50, c.wcells, 1, i + 1 == c.count ? 0 : i + 1, uint16_t(pal(0) | 1));
    std::vector<uint8_t> row = f.render(50);
    EXPECT_EQ(f->sprite_overflow != 0, c.overflow) << c.what;
    // Each sprite's first column shows colour 1 when drawn.
    int drawn = 0;
    for (int i = 0; i < c.count; ++i) {
      const int x = (i * step) % 320;
      if (x < int(row.size()) && row[size_t(x)] == 1) ++drawn;
    }
    EXPECT_EQ(drawn, c.drawn) << c.what;
  }
}

TEST(VdpSprites, PartlyLeftOfScreenCountsWholeWidth) {
  Fixture f;
  sprite_stage(f);
  // Screen x -28 (X = 100): four cells, only 4 columns visible.
  f.sprite(0, -28, 10, 4, 1, 1, pal(0) | 1);
  for (int i = 1; i < 10; ++i) f.sprite(i, 32 * i, 10, 4, 1, i == 9 ? 0 : i + 1, pal(0) | 1);
  const auto row = f.render(10);
  EXPECT_EQ(row[0], 1);
  EXPECT_EQ(row[3], 1);
  EXPECT_EQ(row[4], 13);  // backdrop between the first and second sprite
  EXPECT_EQ(row[32], 1);
  EXPECT_EQ(f->sprite_overflow, 1);  // 10 x 32 = 320
}

TEST(VdpSprites, MaskingNeedsAnEarlierSpriteOnTheLine) {
  Fixture f;
  sprite_stage(f);
  f.sprite(0, -128, 20, 1, 1, 1, pal(0) | 1);  // X = 0 first on lines 20-27
  f.sprite(1, 10, 20, 1, 1, 2, pal(0) | 1);
  f.sprite(2, 30, 40, 1, 1, 3, pal(0) | 1);
  f.sprite(3, -128, 40, 1, 1, 4, pal(0) | 1);  // X = 0 second on lines 40-47
  f.sprite(4, 60, 40, 1, 1, 0, pal(0) | 1);
  EXPECT_EQ(f.render(20)[10], 1);
  const auto r40 = f.render(40);
  EXPECT_EQ(r40[30], 1);
  EXPECT_EQ(r40[60], 13);
  EXPECT_EQ(f->sprite_overflow, 0);
}

TEST(VdpSprites, CollisionsAndOperators) {
  {
    Fixture f;
    f.tile_solid(1, 1);
    f.tile_solid(2, 2);
    f.sprite(0, 10, 0, 1, 1, 1, pal(0) | 1);
    f.sprite(1, 14, 0, 1, 1, 0, pal(0) | 2);
    const auto row = f.render(0);
    EXPECT_EQ(row[14], 1);  // first in list order wins
    EXPECT_EQ(row[18], 2);
    EXPECT_EQ(f->collision, 1);
  }
  {
    Fixture f;  // an operator first on the columns neither collides nor hides
    f.reg(12, 0x09);
    f.tile_solid(1, 15);
    f.tile_solid(2, 2);
    f.sprite(0, 10, 0, 1, 1, 1, pal(3) | 1);
    f.sprite(1, 10, 0, 1, 1, 0, kPri | pal(0) | 2);
    const auto row = f.render(0);
    EXPECT_EQ(row[10], 2 + 64);
    EXPECT_EQ(f->collision, 0);
  }
  {
    Fixture f;  // without shadow/highlight, palette 3 colour 15 is an ordinary colour
    f.tile_solid(1, 15);
    f.sprite(0, 10, 0, 1, 1, 0, pal(3) | 1);
    EXPECT_EQ(f.render(0)[10], 63);
  }
}

TEST(VdpSprites, SelfLinkedListEndsAtTheEntryLimit) {
  Fixture f;
  sprite_stage(f);
  f.sprite(0, 10, 0, 1, 1, 0, pal(0) | 1);
  f->vram[kSprites + 3] = 0;  // link 0: one entry
  f.render(0);
  EXPECT_EQ(f->sprite_overflow, 0);
  f->vram[kSprites + 3] = 0x80;  // link & 0x7F = 0 still ends the list
  f.render(0);
  EXPECT_EQ(f->sprite_overflow, 0);
  f.sprite(0, 10, 0, 1, 1, 0, pal(0) | 1);
  f->vram[kSprites + 3] = 5;  // entry 0 -> 5 -> 5 -> ...
  f.sprite(5, 20, 0, 1, 1, 5, pal(0) | 1);
  f.render(0);  // terminates; 80 walks reach the 21st on-line sprite
  EXPECT_EQ(f->sprite_overflow, 1);
}

TEST(VdpSprites, TableChangesBetweenLinesAreSeen) {
  Fixture f;
  sprite_stage(f);
  f.sprite(0, 10, 0, 1, 4, 1, pal(0) | 1);
  f.sprite(1, 40, 0, 1, 4, 0, pal(0) | 1);
  EXPECT_EQ(f.render(0)[10], 1);
  f.poke16(kSprites + 6, 128 + 20);  // move sprite 0 between two lines
  const auto r1 = f.render(1);
  EXPECT_EQ(r1[10], 13);
  EXPECT_EQ(r1[20], 1);
  f->vram[kSprites + 3] = 0;  // cut the list after sprite 0
  EXPECT_EQ(f.render(2)[40], 13);
  f.reg(5, 0x7F);  // a table at $FE00 whose reachable entries wrap past the end of VRAM
  f.poke16(0xFE00, 128);
  f.poke16(0xFE02, 0x0001);  // link 1
  f.poke16(0xFE04, pal(0) | 1);
  f.poke16(0xFE06, 128 + 5);
  f.poke16(0xFE08, 128);
  EXPECT_EQ(f.render(0)[5], 1);
}

// ---------------------------------------------------------------------------
// Rows.

TEST(VdpRows, DisplayOffGivesBackdropAndLeavesFlags) {
  Fixture f;
  sprite_stage(f);
  for (int i = 0; i < 30; ++i) f.sprite(i, i * 10, 0, 1, 1, i + 1, pal(0) | 1);
  f.reg(1, 0x00);
  const auto row = f.render(0);
  EXPECT_EQ(row, std::vector<uint8_t>(320, 13));
  EXPECT_EQ(f->sprite_overflow, 0);
  f.reg(12, 0x00);
  EXPECT_EQ(f.render(0).size(), 256u);
}

TEST(VdpRows, FetchPlaneSpanWritesExactlyItsColumns) {
  Fixture f;
  f.tile(1, std::vector<uint32_t>(8, 0x12345678u).data());
  f.fill_plane(kPlaneA, 64, 32, [](int, int) { return uint16_t(kPri | pal(2) | 1); });
  struct Case {
    int count, x, out_pos;
  };
  for (const Case c : {Case{5, 3, 10}, Case{1, 7, 0}, Case{13, 510, 2}, Case{16, 0, 100}}) {
    std::vector<uint8_t> dst(160, 0xEE), priv(160, 0xEE);
    fetch_plane_span(f->vram, dst.data(), priv.data(), c.count, kPlaneA, 64, 32, c.x, 0, 0, GVDP_LAYER_A, c.out_pos);
    for (int i = 0; i < 160; ++i) {
      const bool in = i >= c.out_pos && i < c.out_pos + c.count;
      // Pixel p of the ramp has colour p + 1; palette 2, priority, opaque.
      const int want = in ? 0x80 | 0x40 | 0x20 | ((c.x + (i - c.out_pos)) % 8 + 1) : 0xEE;
      ASSERT_EQ(dst[size_t(i)], want) << c.count << " " << c.x << " col " << i;
      ASSERT_EQ(priv[size_t(i)], in ? 0 : 0xEE);
    }
  }
}

TEST(VdpRows, ActiveWidth) {
  Fixture f;
  EXPECT_EQ(gvdp_active_width(f.get()), 320);
  f.reg(12, 0x08);
  EXPECT_EQ(gvdp_active_width(f.get()), 256);
}

TEST(VdpRows, PlaneBDiagnosticMarksWrapColumnsAndUsesFirstEntry) {
  Fixture f;
  f.tile_solid(1, 3);
  f.fill_plane(kPlaneB, 64, 32, [](int, int) { return uint16_t(pal(1) | 1); });
  f.reg(16, 0x00);  // 32 x 32: 256-pixel planes
  f.reg(11, 0x03);
  f.hscroll(0, 0, 10);
  f.hscroll(5, 0, 99);
  gvdp_set_ws_bgdiag(1);
  const auto row = f.render(5);
  for (int x = 0; x < 320; ++x) {
    const bool wrap = ((x - 10) & 255) == 0;  // plane B scrolled by the first entry
    EXPECT_EQ(row[size_t(x)], wrap ? 19 + 64 : 19) << x;
  }
}

// Records every HD call.
struct HdLog {
  std::vector<std::string> calls;
  int begin_args[9] = {};
  int info[3] = {};
  int layer_pixels[3] = {};
  std::vector<int> sprite_masks;
  int ops_width = 0;
  bool capture_on_begin = true;
};
HdLog* s_log;

GvdpHdHooks recording_hooks(bool accept) {
  GvdpHdHooks h{};
  static bool s_accept;
  s_accept = accept;
  h.begin_row = [](DuravurMachine*, int line, int width, int left, int drawn, int backdrop, int fill, int disp, int sh) {
    s_log->calls.push_back("begin");
    const int a[9] = {0, line, width, left, drawn, backdrop, fill, disp, sh};
    std::memcpy(s_log->begin_args, a, sizeof a);
    g_gvdp_hd_capture_active = s_accept;
  };
  h.row_info = [](int diag, int origin, int mask) {
    s_log->calls.push_back("info");
    s_log->info[0] = diag;
    s_log->info[1] = origin;
    s_log->info[2] = mask;
  };
  h.emit = [](int layer, int, int count, uint32_t, int sub, int, int, int, int mask) {
    EXPECT_LE(count + sub, 8);
    s_log->layer_pixels[layer] += count;
    if (layer == GVDP_LAYER_SPRITE) s_log->sprite_masks.push_back(mask);
  };
  h.operators = [](const uint8_t*, int width) { s_log->ops_width = width; };
  h.end_row = []() { s_log->calls.push_back("end"); };
  return h;
}

TEST(VdpHdHooks, RowIsReportedAndOutputUnchanged) {
  Fixture f;
  f.tile_solid(1, 4);
  f.tile(2, std::vector<uint32_t>(8, 0x01000000u).data());  // pixel 1 only
  f.fill_plane(kPlaneA, 64, 32, [](int, int) { return uint16_t(pal(1) | 1); });
  f.hscroll(0, 3, 70);
  f.sprite(0, -4, 0, 2, 1, 1, pal(0) | 1);  // partly off screen
  f.sprite(1, 100, 0, 1, 1, 0, pal(0) | 2);
  f.reg(12, 0x09);
  const auto plain = f.render(0);

  HdLog log;
  s_log = &log;
  g_gvdp_hd_hooks = recording_hooks(true);
  const auto row = f.render(0);
  EXPECT_EQ(row, plain);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "info", "end"}));
  const int expect_begin[9] = {0, 0, 320, 0, 320, 13, 192, 1, 1};
  EXPECT_EQ(0, std::memcmp(log.begin_args, expect_begin, sizeof expect_begin));
  EXPECT_EQ(log.info[0], 0);
  EXPECT_EQ(log.info[1], 70);
  EXPECT_EQ(log.info[2], 511);
  EXPECT_EQ(log.layer_pixels[GVDP_LAYER_A], 320);
  EXPECT_EQ(log.layer_pixels[GVDP_LAYER_B], 320);
  EXPECT_EQ(log.sprite_masks, (std::vector<int>{0x0F, 0x02, 0x02}));  // 4 visible columns, then one opaque pixel each
  EXPECT_EQ(log.ops_width, 320);
  EXPECT_EQ(g_gvdp_hd_capture_active, 0);

  // Display off: the row is still opened and closed, with no layers.
  log = HdLog{};
  f.reg(1, 0x00);
  gvdp_set_black_bars(0);
  f.render(0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(log.begin_args[6], 13);  // pad value = backdrop without black bars
  EXPECT_EQ(log.begin_args[7], 0);

  // A row the capture refuses gets no reports.
  log = HdLog{};
  f.reg(1, 0x40);
  g_gvdp_hd_hooks = recording_hooks(false);
  f.render(0);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "end"}));
  EXPECT_EQ(log.layer_pixels[0] + log.layer_pixels[1] + log.layer_pixels[2], 0);
  s_log = nullptr;
}

// ---------------------------------------------------------------------------
// Row hand-off.

TEST(VdpHandOff, PrepareFetchAndIndexedAdapter) {
  static DuravurMachine m;  // large: keep it off the stack
  std::memset(&m, 0, sizeof m);
  Fixture f;
  f.tile_solid(1, 2);
  f.name(kPlaneA, 64, 0, 0, pal(1) | 1);
  std::memcpy(&m.vdp, f.get(), sizeof(DuravurVdp));
  for (int i = 0; i < 64; ++i) colour_cb(nullptr, i, uint16_t(i * 2));

  uint8_t idx[kGvdpMaxRow];
  uint32_t argb[kGvdpMaxRow];
  NativeRow row{&m, 0, 0, 0, 0, idx, argb, nullptr};
  uint32_t* out = native_row_fetch(&row);
  EXPECT_EQ(out, argb);
  EXPECT_EQ(row.width, 320);
  EXPECT_EQ(row.prepared, 1);
  EXPECT_EQ(row.argb_ready, 1);
  EXPECT_EQ(idx[0], 18);
  EXPECT_EQ(argb[0], gvdp_cram_argb()[18]);
  EXPECT_EQ(argb[8], gvdp_cram_argb()[13]);

  struct Seen {
    int line = -1, width = 0;
    const uint32_t* argb = nullptr;
  };
  static Seen seen;
  IndexedRowSink sink{};
  sink.argb_row = [](void*, int line, const uint32_t* a, int w) { seen = {line, w, a}; };
  duravur_indexed_sink_adapter(&sink, 7, argb, 320, argb);
  EXPECT_EQ(seen.line, 7);
  EXPECT_EQ(seen.width, 320);
  EXPECT_EQ(seen.argb, argb);
  seen = {};
  sink.argb_row = nullptr;
  duravur_indexed_sink_adapter(&sink, 7, argb, 320, argb);
  duravur_indexed_sink_adapter(nullptr, 7, argb, 320, argb);
  EXPECT_EQ(seen.line, -1);
}

// Drawing the picture again (machine_draw_rows, the picture of a state just
// loaded) hands the sink every row of the picture the VDP shows, as a frame
// does, each as the renderer makes it, and leaves the machine as it was: the
// sprite flags its drawing sets are put back.
TEST(VdpHandOff, DrawingThePictureAgainHandsEveryRowAndLeavesTheMachine) {
  struct {
    const char* what;
    uint8_t reg1, reg12;
    int rows, width;
  } cases[] = {
      {"H40, 28 lines", 0x44, 0x01, 224, 320},
      {"H32, 30 lines", 0x4C, 0x00, 240, 256},
      {"interlace mode 3", 0x44, 0x07, 448, 320},
  };
  static DuravurMachine before;  // large: keep it off the stack
  struct Row {
    int row, width;
    std::vector<uint32_t> argb;
  };
  static std::vector<Row> got;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    sprite_stage(f);
    f.tile_solid(17, 2);
    f.fill_plane(kPlaneA, 64, 32, [](int cx, int cy) { return uint16_t(pal(1) | ((cx + cy) & 1 ? 17 : 0)); });
    // 21 overlapping sprites on line 50: too many for a line, and colliding.
    const int y_offset = (c.reg12 & 0x06) == 0x06 ? 256 : 128;
    for (int i = 0; i < 21; ++i)
      f.sprite(i, 8 * i, 50, 2, 1, i + 1 == 21 ? 0 : i + 1, uint16_t(pal(0) | 1), y_offset);
    f.reg(1, c.reg1);
    f.reg(12, c.reg12);
    std::memcpy(&g_machine.vdp, f.get(), sizeof(DuravurVdp));
    gvdp_rebuild_cram_argb(&g_machine.vdp);
    std::memcpy(&before, &g_machine, sizeof before);

    got.clear();
    machine_draw_rows([](void*, int row, const uint32_t* argb, int count,
                         const uint32_t*) { got.push_back({row, count, std::vector<uint32_t>(argb, argb + count)}); },
                      nullptr, nullptr);
    EXPECT_EQ(std::memcmp(&g_machine, &before, sizeof before), 0) << "the machine is left as it was";
    ASSERT_EQ(got.size(), size_t(c.rows));
    for (int r = 0; r < c.rows; ++r) {
      ASSERT_EQ(got[size_t(r)].row, r);
      ASSERT_EQ(got[size_t(r)].width, c.width);
      uint8_t idx[kGvdpMaxRow];
      ASSERT_EQ(gvdp_render_scanline(f.get(), r, idx), c.width);
      for (int x = 0; x < c.width; ++x)
        ASSERT_EQ(got[size_t(r)].argb[size_t(x)], gvdp_cram_argb()[idx[x]]) << "row " << r << " column " << x;
    }
    // Drawing set the flags the machine no longer holds.
    EXPECT_TRUE(f->sprite_overflow || f->collision);
  }
}

// ---------------------------------------------------------------------------
// Random states against the pixel-at-a-time model.

TEST(VdpReference, RandomStatesMatchThePixelModel) {
  std::mt19937_64 rng(0x5EED1234);
  Fixture f;
  for (int n = 0; n < 200; ++n) {
    vdpref::randomise(*f.get(), rng);
    const bool unlimited = rng() % 4 == 0, bgdiag = rng() % 8 == 0;
    gvdp_set_unlimited_sprites(unlimited);
    gvdp_set_ws_bgdiag(bgdiag);
    const bool il = (f->reg[12] & 6) == 6;
    for (int k = 0; k < 6; ++k) {
      const int row = int(rng() % (il ? 448 : 224));
      f->sprite_overflow = f->collision = 0;
      const auto got = f.render(row);
      const auto want = vdpref::render(*f.get(), row, unlimited, bgdiag);
      ASSERT_EQ(got, want.row) << "state " << n << " row " << row;
      ASSERT_EQ(f->sprite_overflow != 0, want.overflow && (f->reg[1] & 0x40)) << "state " << n << " row " << row;
      ASSERT_EQ(f->collision != 0, want.collision && (f->reg[1] & 0x40)) << "state " << n << " row " << row;
    }
  }
}

}  // namespace
