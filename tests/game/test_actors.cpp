// Actor scene capture: commits, the actor table limit, model promotion and
// scene selection against the VDP sprite table.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/qd2_actors.h"
#include "game/qd2_video.h"
#include "runtime/cpu.h"
#include "runtime/vdp.h"
#include "runtime/vdp_capture.h"
#include "runtime/vdp_render.h"

namespace {

void w16(uint32_t a, uint16_t v) {
  uint8_t* m = a >= 0xFF0000 ? g_ram + (a & 0xFFFF) : g_rom + a;
  m[0] = uint8_t(v >> 8), m[1] = uint8_t(v);
}
void w32(uint32_t a, uint32_t v) { w16(a, uint16_t(v >> 16)), w16(a + 2, uint16_t(v)); }

// A guest actor record at $FF8000 (object) or $FF9000 (car) with one model
// of one part holding one 2x2-cell piece, for every model index.
constexpr uint32_t kObject = 0xFF8000, kCar = 0xFF9000;
void build_record(uint32_t rec) {
  const uint32_t base = 0xFF4000, table = 0xFF5000, list = 0xFF5100;
  w32(rec, base), w32(rec + 4, table), w16(rec + 8, 0);
  for (uint32_t i = 0; i < 40; ++i) w32(table + i * 4, list);
  // Part: header offset 0, x 0, y 0, flags 0, end marker.
  w16(list, 0), w16(list + 2, 0), w16(list + 4, 0), w16(list + 6, 0), w16(list + 8, 0x8888);
  w16(base + 8, 1), w32(base + 10, 0x100);  // one piece at base + $100
  w16(base + 0x100, 0xFFF0), w16(base + 0x102, 0x0500), w16(base + 0x104, 0x0123), w16(base + 0x106, 0xFFF8);
}

class Actors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(g_ram, 0, kRamSize);
    std::memset(g_rom, 0, 0x10000);
    g_qd2_highres_scale = 2;
    g_qd2_video.mode = 1;
    g_qd2_actors.allowed = 1;
    qd2_actors_reset();
    build_record(kObject);
    build_record(kCar);
    w16(0xFF187C, 0x80);     // actor kind
    w16(0xFF1878, 0x1234);   // view_tile_select
    w16(0xFF1836, 200);      // clip
    w16(0xFF2452, 128);      // view_sprite_y
    w16(0xFF17BC, 224);      // view_height
    w32(0xFF2316, 0xFF6000); // sprite list
  }
  void TearDown() override {
    g_qd2_highres_scale = 1;
    g_qd2_video.mode = 0;
    qd2_actors_reset();
  }
  static void site(uint32_t pc) { EXPECT_EQ(qd2_actors_hook(pc), 0); }
  // One actor through the builder, request and dispatcher sites.
  static void actor(uint32_t rec, int x, int y, int model) {
    g_cpu.D[1] = uint32_t(uint16_t(x)), g_cpu.D[2] = uint32_t(uint16_t(y)), g_cpu.D[0] = 20;
    g_cpu.D[7] = uint32_t(model), g_cpu.A[1] = rec;
    site(0x00B314);
    site(0x00B42E);
    site(0x00B584);
  }
  static void commit(uint16_t index) {
    w16(0xFF22D8, index);
    site(0x006982);
  }
};

TEST_F(Actors, SpriteListIndexAbove7FCommitsNothing) {
  site(0x0067EE);
  commit(0x80);
  EXPECT_EQ(g_qd2_actors.serial, 0u);
  commit(0x7F);
  EXPECT_EQ(g_qd2_actors.serial, 1u);
  EXPECT_EQ(g_qd2_actors.history[1].scene_serial, 1u);
  EXPECT_EQ(g_qd2_actors.history[1].sprite_bytes, 0u);
  commit(0);
  EXPECT_EQ(g_qd2_actors.history[2].sprite_bytes, 512u);
}

TEST_F(Actors, ActorTableHolds160AndDropsTheRest) {
  site(0x0067EE);
  for (int i = 0; i < 161; ++i) actor(kObject, i, 50, 3);
  const ActorScene& b = g_qd2_actors.building;
  EXPECT_EQ(b.actor_count, 160u);
  EXPECT_EQ(b.dropped, 1u);
  EXPECT_EQ(g_qd2_actors.current_actor, -1);
  // Kind $80 promotes to model 0; both models are one piece.
  EXPECT_EQ(b.actors[0].model, 0);
  EXPECT_EQ(b.actors[0].guest_model, 3);
  EXPECT_EQ(b.actors[0].guest_count, 1);
  EXPECT_EQ(b.model_pieces[b.actors[0].guest_first].x, -8);
  EXPECT_EQ(b.model_pieces[b.actors[0].guest_first].y, -16);
  EXPECT_EQ(b.actors[5].guest_x, 5 + 128);
  EXPECT_DOUBLE_EQ(b.actors[5].anchor_x, 133.0);
  // The next frame starts empty.
  site(0x0067EE);
  EXPECT_EQ(g_qd2_actors.building.actor_count, 0u);
}

TEST_F(Actors, RequestWithChangedD1RecordsNoActor) {
  site(0x0067EE);
  g_cpu.D[1] = 10, g_cpu.D[7] = 1, g_cpu.A[1] = kObject;
  site(0x00B314);
  site(0x00B42E);
  g_cpu.D[1] = 11;
  site(0x00B584);
  EXPECT_EQ(g_qd2_actors.building.actor_count, 0u);
  EXPECT_EQ(g_qd2_actors.building.native_objects, 1u);
}

TEST_F(Actors, CarModelPromotedThroughTheSizeTable) {
  for (uint32_t row = 0; row < 24; ++row)
    for (uint32_t pos = 0; pos < 9; ++pos) g_rom[0x57C8 + row * 9 + pos] = uint8_t(row == 0 ? pos : 200 + (row * 9 + pos) % 50);
  g_rom[0x57C8 + 5 * 9 + 3] = g_rom[0x57C8 + 5 * 9 + 5] = 30;  // model 30 at row 5, positions 3 and 5
  site(0x0067EE);
  actor(kCar, 0, 50, 30);
  const CapturedActor& a = g_qd2_actors.building.actors[0];
  EXPECT_EQ(a.car, 1);
  EXPECT_EQ(a.level, 5);
  EXPECT_EQ(a.model, 3);  // row 0's entry at the lower position of the tie
  EXPECT_EQ(a.fallback, 0);
}

TEST_F(Actors, IdenticalListsShowTheHighestSerial) {
  auto vdp = std::make_unique<DuravurVdp>();
  vdp->reg[5] = 0x5E;
  const uint32_t list = 0x6000 + 125 * 8;  // sprite_list_ptr + index x 8
  for (int k = 0; k < 16; ++k) g_ram[list + k] = uint8_t(k + 1);
  site(0x0067EE);
  // Five equal commits (16 bytes each): serials 4, 5, 2, 3 in history slots
  // 0-3, so the newest is neither the first nor the last slot.
  for (int i = 0; i < 5; ++i) commit(127 - 2);
  std::memcpy(vdp->vram + 0xBC00, g_ram + list, 16);
  qd2_actors_select_scene(vdp.get());
  ASSERT_NE(g_qd2_actors.shown, nullptr);
  EXPECT_EQ(g_qd2_actors.shown->scene_serial, 5u);
  EXPECT_EQ(g_qd2_actors.shown, &g_qd2_actors.history[1]);
  vdp->vram[0xBC00] ^= 1;
  qd2_actors_select_scene(vdp.get());
  EXPECT_EQ(g_qd2_actors.shown, nullptr);
}

TEST_F(Actors, SelectionMapsSpritesToPiecesFromTheLastPiece) {
  auto vdp = std::make_unique<DuravurVdp>();
  vdp->reg[5] = 0x5E;
  uint8_t* sat = vdp->vram + 0xBC00;
  auto put = [&](int i, int y, int size, int tile, int x) {
    uint8_t* e = sat + i * 8;
    e[0] = uint8_t(y >> 8), e[1] = uint8_t(y), e[2] = uint8_t(size), e[3] = uint8_t(i + 1);
    e[4] = uint8_t(tile >> 8), e[5] = uint8_t(tile), e[6] = uint8_t(x >> 8), e[7] = uint8_t(x);
  };
  put(0, 128 + 10, 5, 0x8100, 128 - 4);  // two equal sprites reaching into the left margin
  put(1, 128 + 10, 5, 0x8100, 128 - 4);
  put(2, 128 + 20, 0, 0x0200, 128 + 100);
  put(3, 128 + 30, 0, 0x0300, 128 + 50);  // no piece
  ActorScene& h = g_qd2_actors.history[1];
  h.scene_serial = 1, h.sprite_bytes = 32;
  std::memcpy(h.sprite_list, sat, 32);
  h.native_piece_count = 4;
  h.native_pieces[0] = NativePiece{-4, 10, 0x8100, 5, 0, 0x80, {}};
  h.native_pieces[1] = NativePiece{-4, 10, 0x8100, 5, 0, 0x80, {}};
  h.native_pieces[2] = NativePiece{100, 20, 0x0200, 0, 1, 0x80, {}};
  h.native_pieces[3] = NativePiece{252, 40, 0x0400, 4, 1, 0x80, {}};  // off the table; in the right margin
  qd2_actors_select_scene(vdp.get());
  ASSERT_EQ(g_qd2_actors.shown, &h);
  const int16_t want[5] = {1, 0, 2, -1, -1};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(h.sprite_to_piece[k], want[k]) << k;
  EXPECT_EQ(g_qd2_actors.matched_pieces, 3u);
  EXPECT_EQ(g_qd2_actors.margin_pieces, 3u);
}

TEST_F(Actors, PiecesOutsideTheSceneConditionAreNotCaptured) {
  g_qd2_video.mode = 0;
  const int latch = g_qd2_video.race60_latch;
  g_qd2_video.race60_latch = 0;
  setenv("QD2_HIDE_OVERSCAN", "0", 1);
  site(0x0067EE);
  commit(0);
  unsetenv("QD2_HIDE_OVERSCAN");
  g_qd2_video.race60_latch = latch;
  EXPECT_EQ(g_qd2_actors.serial, 0u);
}

TEST_F(Actors, GuestModelLargerThanThePromotedOneIsDrawnFromTheGuestArt) {
  // Model 0 (the promotion of kind $80): one 1x1-cell piece of its own.
  const uint32_t base = 0xFF4000, list0 = 0xFF5200;
  w32(0xFF5000, list0);
  w16(list0, 0x20), w16(list0 + 2, 0), w16(list0 + 4, 0), w16(list0 + 6, 0), w16(list0 + 8, 0x8888);
  w16(base + 0x28, 1), w32(base + 0x2A, 0x200);
  w16(base + 0x200, 0xFFF8), w16(base + 0x202, 0x0000), w16(base + 0x204, 0x0123), w16(base + 0x206, 0xFFFC);
  auto vram = std::make_unique<uint8_t[]>(65536);
  std::memset(vram.get() + 0x123 * 32, 0x55, 4 * 32);  // tiles $123-$126: colour 5
  site(0x0067EE);
  actor(kObject, 0, 50, 3);
  actor(kObject, 8, 50, 3);
  ASSERT_EQ(g_qd2_actors.building.actor_count, 2u);
  qd2_actors_prepare(vram.get(), &g_qd2_actors.building);
  ASSERT_EQ(g_qd2_prepared_count, 2);
  EXPECT_EQ(g_qd2_art_count, 2);  // the second actor reuses both models
  const PreparedActor& p = g_qd2_prepared[0];
  EXPECT_EQ(p.promoted, 1u);
  EXPECT_EQ(p.actor.fallback, 4);
  EXPECT_EQ(p.actor.model, 3);
  EXPECT_FLOAT_EQ(p.size, 1.0f);
  const ArtModel& g = g_qd2_art_cache[p.art];
  EXPECT_EQ(g.width, 16);
  EXPECT_EQ(g.height, 16);
  EXPECT_EQ(g.x0, -8);
  EXPECT_EQ(g.pixels[0], 5);
  EXPECT_EQ(p.guest_palette_mask, 1u);
  qd2_actors_prepare(nullptr, nullptr);
  EXPECT_EQ(g_qd2_art_count, 0);
}

TEST_F(Actors, NativePiecesStopAt2048AndCountTheOverflow) {
  site(0x0067EE);
  actor(kObject, 0, 50, 3);  // current actor 0
  for (uint32_t k = 0; k < 128; ++k) w16(0xFF7000 + k * 8 + 4, uint16_t(0x100 + k)), w16(0xFF7000 + k * 8 + 6, uint16_t(k));
  w16(0xFF7800, 4), w16(0xFF7802, 0);  // A0: y origin word, flags
  g_cpu.A[0] = 0xFF7800, g_cpu.A[1] = 0xFF7000, g_cpu.D[1] = 10, g_cpu.D[2] = 50, g_cpu.D[5] = 0, g_cpu.D[6] = 2;
  g_cpu.D[7] = 128;
  for (int call = 0; call < 17; ++call) site(0x00B5FA);
  const ActorScene& b = g_qd2_actors.building;
  EXPECT_EQ(b.native_piece_count, 2048u);
  EXPECT_EQ(g_qd2_actors.overflow, 1u);
  const NativePiece& p = b.native_pieces[5];
  EXPECT_EQ(p.x, 10 - 2 + 5);       // x0 - D6 (flag bit 11 clear) + offset
  EXPECT_EQ(p.y, 50 - 4 + 128 - 128);
  EXPECT_EQ(p.tile, 0x105u);
  EXPECT_EQ(p.actor, 0);
  g_cpu.D[7] = 129;  // more than 128 pieces: ignored
  site(0x00B5FA);
  EXPECT_EQ(g_qd2_actors.overflow, 1u);
}

TEST_F(Actors, ActorFreeRowDropsOnlyPromotedSprites) {
  auto vdp = std::make_unique<DuravurVdp>();
  DuravurVdp& v = *vdp;
  v.reg[1] = 0x44, v.reg[5] = 0x5E, v.reg[16] = 0x11, v.reg[7] = 0;
  v.cram[0] = 0x0000, v.cram[5] = 0x000E, v.cram[6] = 0x00E0;
  std::memset(v.vram + 1 * 32, 0x55, 32);  // tile 1: colour 5
  std::memset(v.vram + 2 * 32, 0x66, 32);  // tile 2: colour 6
  auto put = [&](int i, int y, int link, int tile, int x) {
    uint8_t* e = v.vram + 0xBC00 + i * 8;
    e[0] = uint8_t(y >> 8), e[1] = uint8_t(y), e[2] = 0, e[3] = uint8_t(link);
    e[4] = uint8_t(tile >> 8), e[5] = uint8_t(tile), e[6] = uint8_t(x >> 8), e[7] = uint8_t(x);
  };
  put(0, 128 + 10, 1, 1, 128 + 20);  // promoted actor's sprite, in front
  put(1, 128 + 10, 0, 2, 128 + 24);  // another sprite behind it
  static ActorScene scene;
  std::memset(&scene, 0, sizeof scene);
  scene.native_piece_count = 2;
  scene.native_pieces[0].actor = 0;
  scene.native_pieces[1].actor = -1;
  for (int k = 0; k < 64; ++k) scene.sprite_to_piece[k] = -1;
  scene.sprite_to_piece[0] = 0, scene.sprite_to_piece[1] = 1;
  g_qd2_actors.shown = &scene;
  g_qd2_prepared_count = 1;
  g_qd2_prepared[0].promoted = 1;
  static CapturedRow layers;
  ASSERT_GT(capture_scanline(&v, 12, &layers), 0);
  uint32_t row[256];
  for (int i = 0; i < 256; ++i) row[i] = 0x12345678u;
  qd2_actors_native_row(&v, &layers, 12, 256, row);
  const uint32_t red = duravur_dac_colors[gvdp_dac_index(0x000E)], green = duravur_dac_colors[gvdp_dac_index(0x00E0)];
  (void)red;
  EXPECT_EQ(g_qd2_stripped[10], 0x12345678u);           // no sprite: the row as given
  EXPECT_EQ(g_qd2_stripped[20], duravur_dac_colors[0]);  // promoted only: backdrop
  EXPECT_EQ(g_qd2_stripped[25], green);                  // the sprite behind shows
  EXPECT_EQ(g_qd2_stripped[30], 0x12345678u);           // other sprite alone: unchanged
  EXPECT_EQ(g_qd2_owners[20], 0);
  EXPECT_EQ(g_qd2_owners[25], 2);

  // Audit: the walk agrees with the captured sprite layer until one column of
  // the layer is changed.
  g_qd2_actor_audit = 1;
  g_qd2_actors.actor_rows = g_qd2_actors.actor_row_mismatches = 0;
  qd2_actors_native_row(&v, &layers, 12, 256, row);
  EXPECT_EQ(g_qd2_actors.actor_rows, 1u);
  EXPECT_EQ(g_qd2_actors.actor_row_mismatches, 0u);
  layers.sprite_opaque[40] = 1, layers.sprite_index[40] = 5;  // no sprite there
  layers.sprite_priority[22] = 1;                             // the front sprite is low priority
  qd2_actors_native_row(&v, &layers, 12, 256, row);
  EXPECT_EQ(g_qd2_actors.actor_rows, 2u);
  EXPECT_EQ(g_qd2_actors.actor_row_mismatches, 2u);
  g_qd2_actor_audit = 0;

  // A row the composer refuses keeps the native pixels.
  layers.width = 513;
  qd2_actors_native_row(&v, &layers, 12, 256, row);
  EXPECT_EQ(g_qd2_stripped[20], 0x12345678u);
  EXPECT_EQ(g_qd2_stripped[25], 0x12345678u);
  g_qd2_prepared_count = 0;
  g_qd2_actors.shown = nullptr;
}

TEST_F(Actors, ArtCacheKeysModelsLongerThan128PiecesByTheirPieces) {
  // 130 one-cell pieces in a 16 x 9 grid (128 x 72 pixels), three copies: the
  // second identical, the third differing only in its last piece.
  static ActorScene set;
  std::memset(&set, 0, sizeof set);
  for (int copy = 0; copy < 3; ++copy)
    for (int k = 0; k < 130; ++k) {
      ModelPiece& p = set.model_pieces[copy * 200 + k];
      p.x = int16_t((k % 16) * 8), p.y = int16_t((k / 16) * 8), p.tile = 1, p.size = 0;
    }
  set.model_pieces[400 + 129].tile = 2;
  auto vram = std::make_unique<uint8_t[]>(65536);
  std::memset(vram.get() + 32, 0x11, 64);  // tiles 1 and 2: colour 1
  qd2_actors_prepare(vram.get(), &set);    // no actors: only selects the set
  const int a = qd2_actors_raster_model(vram.get(), 0, 130);
  ASSERT_GE(a, 0);
  EXPECT_EQ(g_qd2_art_cache[a].width, 128);
  EXPECT_EQ(g_qd2_art_cache[a].height, 72);
  EXPECT_EQ(qd2_actors_raster_model(vram.get(), 200, 130), a);
  const int c = qd2_actors_raster_model(vram.get(), 400, 130);
  EXPECT_GE(c, 0);
  EXPECT_NE(c, a);
  EXPECT_EQ(qd2_actors_raster_model(vram.get(), 1200, 130), -1);  // past the set's pieces
  qd2_actors_prepare(nullptr, nullptr);
}

}  // namespace
