// Widescreen hooks and race line composition on a race-like VDP fixture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "game/qd2_actors.h"
#include "golden_picture.h"
#include "test_widescreen_fixture.h"

namespace {

using namespace ws;

class Widescreen : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_video();
    qd2_actors_reset();
    ASSERT_LT(build_race_screen(), 900);
  }
  void TearDown() override {
    reset_video();
    qd2_actors_reset();
  }

  // An actor scene holding these native pieces, shown from now on (no sprite
  // mapped to a piece).
  static const ActorScene* show(std::initializer_list<NativePiece> pieces) {
    static ActorScene scene;
    std::memset(&scene, 0, sizeof scene);
    for (int16_t& k : scene.sprite_to_piece) k = -1;
    for (const NativePiece& p : pieces) scene.native_pieces[scene.native_piece_count++] = p;
    g_qd2_actors.shown = &scene;
    return &scene;
  }
  // A committed scene with these pieces whose sprite list is the VDP's sprite
  // table, so line 0 of the next frame selects it.
  static void commit_scene(std::initializer_list<NativePiece> pieces) {
    ActorScene& h = g_qd2_actors.history[1];
    std::memset(&h, 0, sizeof h);
    for (const NativePiece& p : pieces) h.native_pieces[h.native_piece_count++] = p;
    h.scene_serial = 1;
    h.sprite_bytes = 16;
    std::memcpy(h.sprite_list, g_machine.vdp.vram + kSprites, h.sprite_bytes);
  }

  // One line through the renderer at dst_w; returns the output row.
  std::vector<uint32_t> line(int n, int dst_w) {
    uint32_t row[kGvdpMaxRow];
    native_row(n, row);
    std::vector<uint32_t> out(size_t(dst_w), 0);
    qd2_video_scanline(&g_machine, n, row, gvdp_active_width(&g_machine.vdp), out.data(), dst_w);
    return out;
  }
  // Plane B cell row cy as a ruler: tile 900 + column cell, palette cell & 3,
  // colour 1 + (plane column % 15); all 64 CRAM colours made distinct.
  static void ruler_row(int cy) {
    for (int cx = 0; cx < 64; ++cx) {
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; x += 2)
          g_machine.vdp.vram[(900 + cx) * 32 + y * 4 + x / 2] =
              uint8_t((1 + (cx * 8 + x) % 15) << 4 | (1 + (cx * 8 + x + 1) % 15));
      put_entry(0xE000, 64, cx, cy, uint16_t((cx & 3) << 13 | (900 + cx)));
    }
    for (int p = 0; p < 64; ++p) g_machine.vdp.cram[p] = uint16_t((p & 7) << 1 | ((p >> 3) & 7) << 5 | 0x200);
  }
  void set_hscroll(int line_entry, int hA, int hB) {
    vram16(kHscroll + uint32_t(line_entry) * 4, uint16_t(hA));
    vram16(kHscroll + uint32_t(line_entry) * 4 + 2, uint16_t(hB));
  }
};

TEST_F(Widescreen, WidthTable) {
  struct Case {
    const char* mode;
    int win_w, win_h, cropped, highres_scale_wanted, want;
  };
  const Case cases[] = {
      {"fit", 1920, 1080, 0, 0, 398},  {"fit", 1920, 1080, 1, 0, 356}, {"21:9", 0, 0, 0, 0, 523},
      {"32:9", 0, 0, 0, 0, 796},       {"fit", 0, 0, 0, 0, 320},       {"fit", 7680, 400, 0, 0, 4096},
      {"1:1", 0, 0, 0, 0, 320},        {"adaptive", 1280, 720, 0, 0, 398}, {"off", 1920, 1080, 0, 0, 320},
  };
  for (const Case& c : cases) {
    reset_video();
    ASSERT_EQ(qd2_video_configure(c.mode), 1) << c.mode;
    g_qd2_video.presented_cropped = c.cropped;
    EXPECT_EQ(qd2_video_width(c.win_w, c.win_h, 320, 224), c.want) << c.mode << " " << c.win_w << "x" << c.win_h;
  }
  // With the high-resolution build wanted at scale 3 (and 2 with mode off).
  reset_video();
  g_qd2_highres_scale = 3;
  g_qd2_video.highres_wanted = 1;
  ASSERT_EQ(qd2_video_configure("fit"), 1);
  g_qd2_video.highres_wanted = 1;
  EXPECT_EQ(qd2_video_width(7680, 400, 320, 224), 4095);
  EXPECT_EQ(qd2_video_width(1920, 1080, 320, 224), 1194);
  ASSERT_EQ(qd2_video_configure("off"), 1);
  g_qd2_highres_scale = 2;
  g_qd2_video.highres_wanted = 1;
  EXPECT_EQ(qd2_video_width(1920, 1080, 320, 224), 512);
  EXPECT_EQ(qd2_video_presented_width(), 1);
  g_qd2_highres_scale = 1;
  reset_video();
  EXPECT_EQ(qd2_video_enabled(), 0);
  ASSERT_EQ(qd2_video_configure("16:9"), 1);
  EXPECT_EQ(qd2_video_enabled(), 1);
  EXPECT_EQ(g_qd2_video.mode, 2);
}

TEST_F(Widescreen, RefusedModeTextsChangeNothing) {
  ASSERT_EQ(qd2_video_configure("21:9"), 1);
  g_qd2_video.presented_cropped = 1;
  for (const char* t : {"33:1", "16:9x", "0x10:9", "1e1:1", "16:9.5.", "inf:1", "x16:9", "16 :9", "16:", ":9", "0:9", "16:0", "-16:9", "wide", ""}) {
    EXPECT_EQ(qd2_video_configure(t), 0) << t;
  }
  EXPECT_EQ(qd2_video_configure(nullptr), 0);
  EXPECT_EQ(g_qd2_video.mode, 2);
  EXPECT_DOUBLE_EQ(g_qd2_video.ratio, 21.0 / 9.0);
  EXPECT_EQ(g_qd2_video.presented_cropped, 1);  // no reset on a refused text
  g_qd2_frame.crop_top_rows = 8, g_qd2_frame.crop_frames = 3, g_qd2_frame.crop_withheld = 2;
  show({NativePiece{-20, 120, 1010, 0x0C, 0, 0, {}}});
  EXPECT_EQ(qd2_video_configure("32:1"), 1);
  // An accepted text resets the layer: crop state and the shown scene.
  EXPECT_EQ(g_qd2_video.presented_cropped, 0);
  EXPECT_EQ(g_qd2_frame.crop_top_rows, 0);
  EXPECT_EQ(g_qd2_frame.crop_frames, 0u);
  EXPECT_EQ(g_qd2_frame.crop_withheld, 0u);
  EXPECT_EQ(g_qd2_actors.shown, nullptr);
}

TEST_F(Widescreen, RendererEnabledFollowsModeRace60AndOverscan) {
  g_qd2_video.hide_overscan = 0;
  EXPECT_EQ(qd2_video_renderer_enabled(), 0);
  g_qd2_video.race60 = 1;
  EXPECT_EQ(qd2_video_renderer_enabled(), 1);
  g_qd2_video.race60 = 0;
  setenv("QD2_HIDE_OVERSCAN", "", 1);  // empty: hidden
  EXPECT_EQ(qd2_video_renderer_enabled(), 1);
  setenv("QD2_HIDE_OVERSCAN", "no", 1);
  g_qd2_video.hide_overscan = 1;
  EXPECT_EQ(qd2_video_renderer_enabled(), 0);
  setenv("QD2_HIDE_OVERSCAN", "false", 1);
  EXPECT_EQ(qd2_video_overscan_wanted(), 0);
  unsetenv("QD2_HIDE_OVERSCAN");
  EXPECT_EQ(qd2_video_renderer_enabled(), 1);
  EXPECT_EQ(qd2_video_presented_width(), 0);
  EXPECT_EQ(qd2_video_filter_raster_enabled(&g_machine), 0);  // scale 1
}

TEST_F(Widescreen, GuestPeeks) {
  g_rom[0x0FFFFE] = 0x12, g_rom[0x0FFFFF] = 0x34, g_rom[0x100000] = 0x56;
  g_ram[0xFFFF] = 0xAB, g_ram[0x0000] = 0xCD;
  EXPECT_EQ(mem16(0x0FFFFE), 0x1234u);
  EXPECT_EQ(mem16(0x0FFFFF), 0u);
  EXPECT_EQ(mem16(0x100000), 0u);
  EXPECT_EQ(mem16(0xFFFFFF), 0xABCDu);
  EXPECT_EQ(mem16(0x01FFFFFF), 0xABCDu);  // 24-bit address
  EXPECT_EQ(mem32(0x0FFFFE), 0x12340000u);
  g_rom[0x0FFFFE] = g_rom[0x0FFFFF] = g_rom[0x100000] = 0;
}

TEST_F(Widescreen, RaceRasterTest) {
  EXPECT_EQ(qd2_race_raster(&g_machine, 256, 1), 1);
  EXPECT_EQ(qd2_race_raster(&g_machine, 320, 1), 0);
  EXPECT_EQ(qd2_race_raster(&g_machine, 320, 0), 1);
  struct Case {
    const char* what;
    void (*spoil)();
  };
  const Case cases[] = {
      {"40 cells", [] { g_machine.vdp.reg[12] = 0x81; }},
      {"shadow", [] { g_machine.vdp.reg[12] = 0x08; }},
      {"plane size", [] { g_machine.vdp.reg[16] = 0x01; }},
      {"plane A base", [] { g_machine.vdp.reg[2] = 0x38; }},
      {"plane B base", [] { g_machine.vdp.reg[4] = 0x06; }},
      {"two players", [] { g_ram[0x189F] = 1; }},
      {"no race HBlank", [] { g_ram[0xF9FF] = 0x9E; }},
  };
  for (const Case& c : cases) {
    build_race_screen();
    c.spoil();
    EXPECT_EQ(qd2_race_raster(&g_machine, 256, 1), 0) << c.what;
  }
  build_race_screen();
  for (uint16_t w : {0x601E, 0x6042}) {
    g_ram[0xF9FE] = uint8_t(w >> 8), g_ram[0xF9FF] = uint8_t(w);
    EXPECT_EQ(qd2_race_raster(&g_machine, 256, 1), 1) << std::hex << w;
  }
}

// Plane B in the margins: which plane column each margin column shows.
TEST_F(Widescreen, PlaneBMarginBands) {
  struct Case {
    const char* what;
    int vB, hB, dst_w;
    int (*column)(int x, int hB);  // expected plane column for native x
  };
  const Case cases[] = {
      {"row 100, scroll 0: continues left, repeats 255 right", 0, 0, 398,
       [](int x, int) { return x < 0 ? x : 255; }},
      {"row 100, scroll 64: right shows 192-255 then 255", 0, 64, 398,
       [](int x, int) { return x < 0 ? x - 64 : (x - 64 > 255 ? 255 : x - 64); }},
      {"row 100, 300 columns a side: -256 at most", 0, 0, 856,
       [](int x, int) { return x < -256 ? -256 : x < 0 ? x : 255; }},
      {"row 440: the native edge column repeated", 340, 0, 398, [](int x, int) { return x < 0 ? 0 : 255; }},
      {"row 460: free scroll", 360, 20, 398, [](int x, int h) { return x - h; }},
  };
  for (const Case& c : cases) {
    build_race_screen();
    g_machine.vdp.vsram[1] = uint16_t(c.vB);
    set_hscroll(0, 0, c.hB);
    ruler_row(((100 + c.vB) & 0x1FF) / 8);
    const auto out = line(100, c.dst_w);
    const int m = (c.dst_w - 256) / 2;
    int checked = 0;
    for (int k = 0; k < c.dst_w; ++k) {
      const int x = k - m;
      if (x >= 0 && x < 256) continue;
      const uint32_t want = colour_of(ref_pixel(0xE000, c.column(x, c.hB), 100 + c.vB));
      ASSERT_EQ(out[k], want) << c.what << " column " << x;
      ++checked;
    }
    EXPECT_EQ(checked, c.dst_w - 256) << c.what;
  }
}

TEST_F(Widescreen, TitleScreenIsCentredBetweenBlackBars) {
  g_machine.vdp.reg[12] = 0x81;  // 40 cells
  const auto out = line(100, 398);
  uint32_t row[kGvdpMaxRow];
  native_row(100, row);
  for (int k = 0; k < 39; ++k) ASSERT_EQ(out[k], 0xFF000000u) << k;
  for (int k = 0; k < 320; ++k) ASSERT_EQ(out[39 + k], row[k]) << k;
  for (int k = 359; k < 398; ++k) ASSERT_EQ(out[k], 0xFF000000u) << k;
  EXPECT_EQ(g_qd2_frame.native_lines, 1u);
  EXPECT_EQ(g_qd2_frame.wide_lines, 0u);
}

TEST_F(Widescreen, DisplayOffRaceLineIsCentred) {
  line(0, 398);
  g_machine.vdp.reg[1] = 0x04;
  const auto out = line(100, 398);
  for (int k = 0; k < 71; ++k) ASSERT_EQ(out[k], 0xFF000000u) << k;
  EXPECT_EQ(g_qd2_frame.native_lines, 1u);
}

TEST_F(Widescreen, PlaneAOverlayOnlyForPriorityRows128To383) {
  // A high-priority plane A tile at plane column -8 (cell 63) on row 150 and
  // a low-priority one on row 160; another high-priority one on row 100.
  solid_tile(3, 13);
  put_entry(0xC000, 64, 63, 150 / 8, 0x8003);
  put_entry(0xC000, 64, 63, 160 / 8, 0x0003);
  put_entry(0xC000, 64, 63, 100 / 8, 0x8003);
  const uint32_t hud = argb(kCram[13]);
  EXPECT_EQ(line(150, 398)[71 - 4], hud);
  EXPECT_NE(line(160, 398)[71 - 4], hud);
  EXPECT_NE(line(100, 398)[71 - 4], hud);
}

TEST_F(Widescreen, NativePiecesInTheMargins) {
  // A 4x1-cell piece at sx = -20 on lines 120-127, solid colour 15, low priority.
  for (int t = 1010; t < 1014; ++t) solid_tile(uint16_t(t), 15);
  show({NativePiece{-20, 120, 1010, 0x0C, 0, 0, {}}, NativePiece{250, 120, 0x8000 | 1010, 0x0C, 1, 0, {}}});
  int16_t front[398] = {};
  g_qd2_line.actor_front = front;
  const auto out = line(122, 398);
  uint32_t row[kGvdpMaxRow];
  native_row(122, row);
  const uint32_t car = argb(kCram[15]);
  for (int x = -20; x < 0; ++x) EXPECT_EQ(out[71 + x], car) << x;
  EXPECT_NE(out[71 - 21], car);
  for (int x = 0; x < 12; ++x) EXPECT_EQ(out[71 + x], row[x]) << x;  // native area untouched
  for (int x = 256; x < 282; ++x) EXPECT_EQ(out[71 + x], car) << x;
  EXPECT_EQ(front[71 - 1], 1);
  EXPECT_EQ(front[71 + 256], 2);
  EXPECT_EQ(g_qd2_frame.frame_margin_pixels, 20u + 26u);

  // A reference pass draws but counts nothing.
  g_qd2_line.reference_pass = 1;
  const uint64_t wide = g_qd2_frame.wide_lines;
  line(122, 398);
  EXPECT_EQ(g_qd2_frame.frame_margin_pixels, 46u);
  EXPECT_EQ(g_qd2_frame.wide_lines, wide);

  // The high-resolution path draws promoted actors itself.
  g_qd2_line.reference_pass = 0;
  // Piece 0 belongs to prepared actor 0, which is promoted; piece 1's actor
  // is not prepared.
  g_qd2_line.actor_free = 1;
  g_qd2_prepared_count = 1;
  g_qd2_prepared[0] = PreparedActor{};
  g_qd2_prepared[0].promoted = 1;
  const auto free_out = line(122, 398);
  EXPECT_NE(free_out[71 - 1], car);
  EXPECT_EQ(free_out[71 + 256], car);
}

TEST_F(Widescreen, FrameShowsTheSelectedScenesPiecesInTheMargin) {
  // The scene is selected by the line renderer at line 0 of the race frame;
  // its piece at sx = -20 then appears on lines 120-127 of the left margin.
  for (int t = 1010; t < 1014; ++t) solid_tile(uint16_t(t), 15);
  commit_scene({NativePiece{-20, 120, 1010, 0x0C, -1, 0, {}}});
  ASSERT_EQ(qd2_video_configure("16:9"), 1);
  commit_scene({NativePiece{-20, 120, 1010, 0x0C, -1, 0, {}}});  // the mode change cleared the scenes
  const auto frame = draw_frame(398);
  ASSERT_NE(g_qd2_actors.shown, nullptr);
  const uint32_t car = argb(kCram[15]);
  for (int x = -20; x < 0; ++x) EXPECT_EQ(frame[122 * 398 + 71 + x], car) << x;
  EXPECT_NE(frame[119 * 398 + 71 - 1], car);
  EXPECT_EQ(g_qd2_frame.frame_margin_pixels, 20u * 8u);
  // A sprite table that no longer matches the scene: nothing is shown.
  vram16(kSprites + 6, 128 + 40);
  const auto plain = draw_frame(398);
  EXPECT_EQ(g_qd2_actors.shown, nullptr);
  EXPECT_NE(plain[122 * 398 + 71 - 1], car);
}

TEST_F(Widescreen, PiecesFarOutsideAVeryWideLineAreClipped) {
  for (int t = 1010; t < 1014; ++t) solid_tile(uint16_t(t), 15);
  show({NativePiece{2500, 120, 1010, 0x0C, 0, 0, {}}, NativePiece{-2500, 120, 1010, 0x0C, 1, 0, {}}});
  const auto out = line(122, 5000);
  EXPECT_EQ(out.size(), 5000u);
  EXPECT_EQ(g_qd2_frame.frame_margin_pixels, 0u);
}

TEST_F(Widescreen, LowPriorityPieceStaysBehindAWindowExtendedMargin) {
  // Window over the whole line 122 (right band from column 0) drawing solid
  // bar colour with priority: both margins are extended with the edge colour.
  g_machine.vdp.reg[17] = 0x80;
  for (int cx = 0; cx < 32; ++cx) put_entry(kWindowBase, 32, cx, 122 / 8, 0x8002);
  for (int t = 1010; t < 1014; ++t) solid_tile(uint16_t(t), 15);
  const uint32_t bar = argb(kCram[12]), car = argb(kCram[15]);
  show({NativePiece{-20, 120, 1010, 0x0C, 0, 0, {}}});
  auto out = line(122, 398);
  EXPECT_EQ(out[0], bar);
  EXPECT_EQ(out[60], bar);
  EXPECT_EQ(out[397], bar);
  show({NativePiece{-20, 120, 0x8000 | 1010, 0x0C, 0, 0, {}}});
  out = line(122, 398);
  EXPECT_EQ(out[60], car);
  EXPECT_EQ(out[0], bar);
}

TEST_F(Widescreen, PlaneAEdgeExtension) {
  // High-priority plane A solid over native columns 0-15 on line 150 (row
  // outside nothing special): the left margin takes its edge colour.
  solid_tile(3, 13);
  put_entry(0xC000, 64, 0, 180 / 8, 0x8003);
  put_entry(0xC000, 64, 1, 180 / 8, 0x8003);
  const auto out = line(180, 398);
  const uint32_t hud = argb(kCram[13]);
  for (int k = 0; k < 71; ++k) ASSERT_EQ(out[k], hud) << k;
  EXPECT_EQ(g_qd2_frame.pa_extend_mask, 1);
  EXPECT_NE(out[397], hud);
}

// ---------------------------------------------------------------- pictures

TEST_F(Widescreen, PicturesOfTheWidenedRaceFixture) {
  struct Case {
    const char* mode;
    int width;
    const char* file;
  };
  for (const Case& c : {Case{"16:9", 398, "widescreen_16x9.png"}, Case{"21:9", 523, "widescreen_21x9.png"}}) {
    reset_video();
    build_race_screen();
    ASSERT_EQ(qd2_video_configure(c.mode), 1);
    g_qd2_video.hud_edges = 1;
    commit_scene({NativePiece{-20, 170, 1000, 0x0D, 0, 0, {}}, NativePiece{262, 150, 1000, 0x0D, 1, 0, {}}});
    ASSERT_EQ(qd2_video_width(0, 0, 320, 224), c.width);
    const auto frame = draw_frame(c.width);
    int top = 0, bottom = 0;
    ASSERT_EQ(qd2_video_present_window(c.width, 224, &top, &bottom), 1);
    ASSERT_EQ(top, 8);
    ASSERT_EQ(bottom, 208);
    std::vector<uint32_t> shown(frame.begin() + ptrdiff_t(top) * c.width, frame.begin() + ptrdiff_t(bottom) * c.width);
    check_picture(c.file, shown, c.width, bottom - top);
  }
}

}  // namespace
