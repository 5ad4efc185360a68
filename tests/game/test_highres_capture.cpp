// High-resolution line capture on the race-like fixture: which lines take the
// scaled path, the native rows and masks stored per serial, the widening by
// repetition, the plane B road rows and the per-actor checks at line 0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "game/qd2_actors.h"
#include "game/qd2_highres.h"
#include "runtime/vdp_capture.h"
#include "test_widescreen_fixture.h"

namespace {

using namespace ws;
using namespace qd2hr;

constexpr int kCarLine = 172;  // the fixture's car covers lines 170-185, columns 112-143

class HighresCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_video();
    qd2_video_reset();
    g_qd2_actors.allowed = 1;
    ASSERT_LT(build_race_screen(), 900);
    g_qd2_highres_scale = 2;
  }
  void TearDown() override {
    reset_video();
    qd2_video_reset();
    unsetenv("QD2_ACTORS");
    g_qd2_actors.allowed = 1;
  }

  // One line through the presented-line entry, with the line's captured
  // layers when `layered`.
  static std::vector<uint32_t> line(int n, int dst_w, bool layered = true) {
    static CapturedRow layers;
    uint32_t row[kGvdpMaxRow];
    native_row(n, row);
    if (layered) {
      EXPECT_GT(capture_scanline(&g_machine.vdp, n, &layers), 0);
      g_qd2_line.filter_layers = &layers;
    }
    std::vector<uint32_t> out(size_t(dst_w), 0);
    qd2_video_scanline(&g_machine, n, row, gvdp_active_width(&g_machine.vdp), out.data(), dst_w);
    g_qd2_line.filter_layers = nullptr;
    return out;
  }
  // render_scanline_1x alone on the same line.
  static std::vector<uint32_t> line_1x(int n, int dst_w) {
    uint32_t row[kGvdpMaxRow];
    native_row(n, row);
    std::vector<uint32_t> out(size_t(dst_w), 0);
    render_scanline_1x(&g_machine, n, row, 256, out.data(), dst_w);
    return out;
  }

  // Plane B cell row of plane row r: column x (plane columns -256 .. 255)
  // gets colour number colour(x); every cell uses palette `palette`.
  template <typename F>
  static void paint_plane_b_row(int r, int palette, F colour) {
    for (int cell = 0; cell < 64; ++cell) {
      const uint16_t tile = uint16_t(1100 + cell);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; x += 2) {
          const int c0 = colour(-256 + cell * 8 + x), c1 = colour(-256 + cell * 8 + x + 1);
          g_machine.vdp.vram[tile * 32 + y * 4 + x / 2] = uint8_t(c0 << 4 | c1);
        }
      // Plane column -256 + 8 cell lies in cell (32 + cell) & 63.
      put_entry(0xE000, 64, (32 + cell) & 63, (r >> 3) & 63, uint16_t(palette << 13 | tile));
    }
  }

  // A committed scene with one actor whose guest model is one 4x1-cell piece
  // at the actor's origin, and the native pieces given; its sprite list is
  // the VDP's sprite table, so line 0 of the next frame shows it.
  static void commit_actor_scene(int guest_x, int guest_y, std::initializer_list<NativePiece> pieces) {
    for (int t = 1010; t < 1014; ++t) solid_tile(uint16_t(t), 15);
    ActorScene& h = g_qd2_actors.history[1];
    std::memset(&h, 0, sizeof h);
    for (const NativePiece& p : pieces) h.native_pieces[h.native_piece_count++] = p;
    h.actor_count = 1;
    h.piece_total = 1;
    h.model_pieces[0] = ModelPiece{0, 0, 1010, 0x0C, 0};
    CapturedActor& a = h.actors[0];
    a.guest_x = int16_t(guest_x), a.guest_y = int16_t(guest_y);
    a.guest_first = 0, a.guest_count = 1, a.promoted_first = 0, a.promoted_count = 1;
    a.kind = 0x80;
    h.scene_serial = 1;
    h.sprite_bytes = 16;
    std::memcpy(h.sprite_list, g_machine.vdp.vram + kSprites, h.sprite_bytes);
  }
};

TEST_F(HighresCapture, LinesOutsideTheScaledPathAreDrawnAt1x) {
  // 797 is no multiple of 2; at scale 3, 720 gives 240 native columns.
  struct Case {
    int scale, dst_w;
  };
  for (const Case c : {Case{2, 797}, Case{3, 720}}) {
    qd2_video_reset();
    g_qd2_highres_scale = c.scale;
    line(0, c.dst_w);
    const auto want = line_1x(100, c.dst_w);
    const auto got = line(100, c.dst_w);
    EXPECT_EQ(got, want) << c.scale << " " << c.dst_w;
    EXPECT_EQ(s_native_serial[100], 0u) << "no native row stored";
    EXPECT_EQ(s_native_width[100], 0);
    // The road row itself is still captured by the 1x renderer.
    EXPECT_EQ(s_row_serial[100], s_serial);
    EXPECT_GT(s_serial, 0u);
  }
}

TEST_F(HighresCapture, ScaledLineIsTheNativeRowRepeatedAndStoredWithTheSerial) {
  for (const int s : {2, 3, 4}) {
    qd2_video_reset();
    g_qd2_highres_scale = s;
    const int n = 398, dst_w = n * s;
    line(0, dst_w);
    line(0, dst_w);  // a second frame: serial 2
    ASSERT_EQ(s_serial, 2u);
    const auto ref = line_1x(kCarLine, n);
    const auto out = line(kCarLine, dst_w);
    for (int j = 0; j < dst_w; ++j) ASSERT_EQ(out[size_t(j)], ref[size_t(j / s)]) << s << " column " << j;
    EXPECT_EQ(s_native_serial[kCarLine], 2u);
    EXPECT_EQ(s_native_width[kCarLine], n);
    EXPECT_EQ(0, std::memcmp(s_native_rgb[kCarLine], ref.data(), size_t(n) * 4));
    // The car (native 112-143) is foreground; open road beside it is not.
    EXPECT_EQ(s_native_foreground[kCarLine][71 + 120], 1);
    EXPECT_EQ(s_native_foreground[kCarLine][71 + 60], 0);
    // The masks are the line's only: the context holds none afterwards.
    EXPECT_EQ(g_qd2_line.filter_foreground, nullptr);
    EXPECT_EQ(g_qd2_line.actor_front, nullptr);
    EXPECT_EQ(g_qd2_line.owner_row, nullptr);
    EXPECT_EQ(g_qd2_line.actor_free, 0);
    // Without captured layers nothing is stored, the line is still widened.
    const auto bare = line(kCarLine + 1, dst_w, false);
    EXPECT_EQ(s_native_serial[kCarLine + 1], 0u);
    EXPECT_EQ(bare[size_t(dst_w - 1)], line_1x(kCarLine + 1, n)[size_t(n - 1)]);
  }
}

TEST_F(HighresCapture, ActorFreeRowAndQd2ActorsZero) {
  line(0, 796);
  line(kCarLine, 796);
  EXPECT_EQ(s_actor_row_ok[kCarLine], 1);

  // QD2_ACTORS "0": the native row keeps every sprite and is not marked.
  setenv("QD2_ACTORS", "0", 1);
  g_qd2_actors.allowed = -1;
  qd2_video_reset();
  line(0, 796);
  line(kCarLine, 796);
  EXPECT_EQ(g_qd2_actors.allowed, 0);
  EXPECT_EQ(s_native_serial[kCarLine], s_serial);
  EXPECT_EQ(s_actor_row_ok[kCarLine], 0);
  EXPECT_EQ(s_native_rgb[kCarLine][71 + 114], argb(kCram[15]));
}

TEST_F(HighresCapture, PromotedActorsSpritesLeaveTheNativeRow) {
  // Piece -8 .. 23 on lines 100-107 is sprite 1 of the table (linked from the
  // car); its actor agrees with the model and the sprite table: promoted, so
  // the stored native row and the margins no longer show it.
  vram16(kSprites + 2, 0x0D01);  // car links to sprite 1
  vram16(kSprites + 8, 128 + 100);
  vram16(kSprites + 10, 0x0C00);
  vram16(kSprites + 12, 1010);
  vram16(kSprites + 14, 128 - 8);
  commit_actor_scene(-8, 100, {NativePiece{-8, 100, 1010, 0x0C, 0, 0x80, {}}});
  line(0, 796);
  ASSERT_NE(g_qd2_actors.shown, nullptr);
  ASSERT_EQ(g_qd2_prepared_count, 1);
  const PreparedActor& p = g_qd2_prepared[0];
  EXPECT_EQ(p.pieces, 1u);
  EXPECT_EQ(p.inside, 1u);
  EXPECT_EQ(p.matched, 1u);
  EXPECT_EQ(p.promoted, 1u);
  EXPECT_EQ(native_kind[0], 0x80);
  const auto out = line(102, 796);
  const uint32_t car = argb(kCram[15]);
  EXPECT_NE(s_native_rgb[102][71 + 4], car);
  EXPECT_NE(out[size_t((71 - 4) * 2)], car);
  EXPECT_EQ(s_actor_row_ok[102], 1);
}

TEST_F(HighresCapture, PerActorChecksAtLineZero) {
  struct Case {
    const char* what;
    int guest_x;
    std::vector<NativePiece> pieces;
    uint32_t pieces_n, inside, matched, mismatches;
    uint32_t promoted;
    uint8_t fallback;
  };
  const Case cases[] = {
      {"off-screen piece agreeing with its model", 300, {NativePiece{300, 100, 1010, 0x0C, 0, 0x80, {}}}, 1, 0, 0,
       0, 1, 0},
      {"no native pieces", 300, {}, 0, 0, 0, 0, 0, 6},
      {"piece beside its model position", 300, {NativePiece{301, 100, 1010, 0x0C, 0, 0x80, {}}}, 1, 0, 0, 1, 0, 7},
      {"piece of another tile", 300, {NativePiece{300, 100, 1011, 0x0C, 0, 0x80, {}}}, 1, 0, 0, 1, 0, 7},
      {"on-screen piece the VDP does not show", 40, {NativePiece{40, 100, 1010, 0x0C, 0, 0x80, {}}}, 1, 1, 0, 0, 0,
       5},
      {"pieces of no actor", 300, {NativePiece{300, 100, 1010, 0x0C, -1, 0x80, {}}}, 0, 0, 0, 0, 0, 6},
  };
  for (const Case& c : cases) {
    qd2_video_reset();
    commit_actor_scene(c.guest_x, 100, {});
    ActorScene& h = g_qd2_actors.history[1];
    for (const NativePiece& p : c.pieces) h.native_pieces[h.native_piece_count++] = p;
    line(0, 512);
    ASSERT_EQ(g_qd2_prepared_count, 1) << c.what;
    const PreparedActor& p = g_qd2_prepared[0];
    EXPECT_EQ(p.pieces, c.pieces_n) << c.what;
    EXPECT_EQ(p.inside, c.inside) << c.what;
    EXPECT_EQ(p.matched, c.matched) << c.what;
    EXPECT_EQ(p.position_mismatches, c.mismatches) << c.what;
    EXPECT_EQ(p.promoted, c.promoted) << c.what;
    EXPECT_EQ(p.actor.fallback, c.fallback) << c.what;
  }
  // Without a scene nothing is prepared.
  qd2_video_reset();
  line(0, 512);
  EXPECT_EQ(g_qd2_actors.shown, nullptr);
  EXPECT_EQ(g_qd2_prepared_count, 0);
}

TEST_F(HighresCapture, ShownScenesPiecesReachTheMarginAtScale2) {
  for (int t = 1010; t < 1014; ++t) solid_tile(uint16_t(t), 15);
  commit_actor_scene(300, 100, {NativePiece{-20, 120, 1010, 0x0C, -1, 0, {}}});
  line(0, 796);
  ASSERT_NE(g_qd2_actors.shown, nullptr);
  const auto out = line(122, 796);
  const uint32_t car = argb(kCram[15]);
  for (int x = -20; x < 0; ++x) {
    EXPECT_EQ(out[size_t((71 + x) * 2)], car) << x;
    EXPECT_EQ(out[size_t((71 + x) * 2 + 1)], car) << x;
    EXPECT_EQ(s_actor_front[122][71 + x], 1) << x;  // piece 0 is in front there
  }
  EXPECT_NE(out[size_t((71 - 21) * 2)], car);
}

TEST_F(HighresCapture, HudEdgesRedrawVacatedColumnsWithoutPromotedSprites) {
  // An 8x8 piece at (8, 16) under the left HUD digit, shown by sprite 1 (the
  // car links to it). Promoted, the high-resolution path draws it, so the
  // columns the digit vacates show the sky; kept native (its model sits one
  // pixel off), they show the piece and name it in the front mask.
  g_qd2_video.hud_edges = 1;
  vram16(kSprites + 2, 0x0D01);
  vram16(kSprites + 8, 128 + 16);
  vram16(kSprites + 10, 0x0000);
  vram16(kSprites + 12, 1010);
  vram16(kSprites + 14, 128 + 8);
  const uint32_t car = argb(kCram[15]);
  const uint32_t sky = colour_of(ref_pixel(0xE000, 10, 16));
  for (const int guest_x : {8, 9}) {
    qd2_video_reset();
    commit_actor_scene(guest_x, 16, {NativePiece{8, 16, 1010, 0x00, 0, 0x80, {}}});
    g_qd2_actors.history[1].model_pieces[0].size = 0;
    line(0, 796);
    ASSERT_EQ(g_qd2_prepared_count, 1);
    const bool promoted = guest_x == 8;
    EXPECT_EQ(g_qd2_prepared[0].promoted, promoted ? 1u : 0u);
    const auto out = line(16, 796);
    EXPECT_EQ(out[2 * 10], argb(0x00EE)) << "the digit moved to the left edge";
    EXPECT_EQ(s_native_rgb[16][71 + 10], promoted ? sky : car) << guest_x;
    EXPECT_EQ(s_actor_front[16][71 + 10], promoted ? 0 : 1) << guest_x;
  }
}

// ---------------------------------------------------------------- road rows

TEST_F(HighresCapture, RoadRowRunsAndEdges) {
  const int line_no = 150;
  const int r = line_no;  // vertical scroll 0
  // Grass 5, kerb 13 from -50, road 6 from -40, kerb 14 from 40, grass from 50.
  auto road = [](int x) { return x < -50 ? 5 : x < -40 ? 13 : x < 40 ? 6 : x < 50 ? 14 : 5; };
  paint_plane_b_row(r, 1, road);
  capture_frame_start();
  capture_road_row(&g_machine, line_no);
  const RaceRowCapture& rc = s_rows[line_no];
  const RoadRunList& runs = s_runs[line_no];
  EXPECT_EQ(s_row_serial[line_no], s_serial);
  EXPECT_EQ(rc.road_left, -50);
  EXPECT_EQ(rc.road_right, 49);
  EXPECT_EQ(rc.road_palette[0], 1);
  EXPECT_EQ(rc.road_palette[1], 1);
  EXPECT_EQ(rc.row_flags, kBandRoadHigh);
  EXPECT_EQ(rc.band_row, 150 - 144);
  ASSERT_EQ(runs.count, 5);
  EXPECT_EQ(runs.complete, 1);
  const int16_t starts[6] = {-256, -50, -40, 40, 50, 256};
  const uint8_t colours[5] = {0x15, 0x1D, 0x16, 0x1E, 0x15};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(runs.starts[i], starts[i]) << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(runs.colours[i], colours[i]) << i;
  EXPECT_EQ(runs.left_run, 1);
  EXPECT_EQ(runs.right_run, 3);
  EXPECT_EQ(std::memcmp(rc.regs, g_machine.vdp.reg, 24), 0);
  EXPECT_EQ(std::memcmp(rc.cram, g_machine.vdp.cram, sizeof rc.cram), 0);
  EXPECT_EQ(s_capture_rows, 1u);
}

TEST_F(HighresCapture, RoadRowWithMoreThan64RunsKeepsItsEdges) {
  // Alternating grass colours left of the road: far more than 64 changes.
  paint_plane_b_row(150, 0, [](int x) { return x < -10 ? (x & 1 ? 1 : 2) : x <= 10 ? 14 : 5; });
  capture_road_row(&g_machine, 150);
  EXPECT_EQ(s_runs[150].count, 0);
  EXPECT_EQ(s_runs[150].complete, 0);
  EXPECT_EQ(s_rows[150].road_left, -10);
  EXPECT_EQ(s_rows[150].road_right, 10);
  EXPECT_EQ(s_rows[150].row_flags, kBandRoad);

  // Exactly 64 runs still fit.
  paint_plane_b_row(150, 0, [](int x) { return x < -256 + 62 ? ((x + 256) & 1 ? 1 : 2) : x < 0 ? 3 : 6; });
  capture_road_row(&g_machine, 150);
  EXPECT_EQ(s_runs[150].count, 64);
  EXPECT_EQ(s_runs[150].complete, 1);
  EXPECT_EQ(s_runs[150].starts[64], 256);
  EXPECT_EQ(s_runs[150].left_run, 63);
  EXPECT_EQ(s_runs[150].right_run, 63);
  // One more is a 65th: abandoned.
  paint_plane_b_row(150, 0, [](int x) { return x < -256 + 63 ? ((x + 256) & 1 ? 1 : 2) : x < 0 ? 3 : 6; });
  capture_road_row(&g_machine, 150);
  EXPECT_EQ(s_runs[150].count, 0);
  EXPECT_EQ(s_runs[150].complete, 0);
  EXPECT_EQ(s_rows[150].road_left, 0);
  EXPECT_EQ(s_rows[150].road_right, 255);
}

TEST_F(HighresCapture, BandCodesOfThePlaneBRow) {
  struct Case {
    int vscroll_b, line;
    int colour_at_0, colour_far;  // colour numbers of the row at column 0 and at column 200
    uint8_t flags;
    int16_t band_row, left, right;
  };
  const Case cases[] = {
      {440 - 150, 150, 6, 6, kBandEdge, -1, 0, 0},      // rows 432-447: no runs, no edges
      {450 - 150, 150, 6, 6, kBandFree, -1, 0, 0},      // rows 448-511
      {300 - 150, 150, 5, 5, kBandPlain, 12, 0, 0},     // no road colour anywhere
      {100 - 150 + 512, 150, 5, 13, kBandRoad, 100, 200, 200},  // road colour off column 0: edges, no runs
      {0, 3, 5, 5, uint8_t(kBandPlain | kRowWindow), 3, 0, 0},  // the window band covers lines 0-7
  };
  for (const Case& c : cases) {
    g_machine.vdp.vsram[1] = uint16_t(c.vscroll_b);
    const int r = (c.line + c.vscroll_b) & 0x1FF;
    paint_plane_b_row(r, 0, [&](int x) { return x == 0 ? c.colour_at_0 : x == 200 ? c.colour_far : 5; });
    capture_road_row(&g_machine, c.line);
    const RaceRowCapture& rc = s_rows[c.line];
    EXPECT_EQ(rc.row_flags, c.flags) << r;
    EXPECT_EQ(rc.band_row, c.band_row) << r;
    EXPECT_EQ(rc.road_left, c.left) << r;
    EXPECT_EQ(rc.road_right, c.right) << r;
    EXPECT_EQ(s_runs[c.line].count, 0) << r;
    EXPECT_EQ(rc.vscroll, uint32_t(c.vscroll_b & 0x3FF) << 16) << r;
  }
}

TEST_F(HighresCapture, FrameStartAndReset) {
  line(0, 512);
  line(100, 512);
  EXPECT_EQ(s_serial, 1u);
  EXPECT_EQ(s_capture_frames, 1u);
  EXPECT_EQ(s_capture_rows, 1u);  // line 0 is a top line under the window: no road capture
  EXPECT_EQ(s_native_serial[100], 1u);
  line(0, 512);
  EXPECT_EQ(s_serial, 2u);
  EXPECT_EQ(s_capture_rows, 0u);
  EXPECT_EQ(s_actor_row_ok[100], 0);
  // Line 100 now belongs to an earlier frame: recognised by its serial.
  EXPECT_NE(s_native_serial[100], s_serial);
  qd2_video_reset();
  EXPECT_EQ(s_serial, 0u);
  EXPECT_EQ(s_capture_frames, 0u);
  EXPECT_EQ(s_native_serial[100], 0u);
  EXPECT_EQ(s_row_serial[100], 0u);
}

}  // namespace
