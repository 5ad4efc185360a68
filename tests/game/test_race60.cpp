// 60 fps race presentation: pair selection, sprite and scroll blending, the
// ring driven through whole frames, and the road audit file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "game/qd2_actors.h"
#include "game/qd2_race60.h"
#include "guest/guest_ram.h"
#include "runtime/video_hooks.h"
#include "state/engine_work.h"
#include "test_widescreen_fixture.h"

namespace {

struct Pick {
  int ok, from, to, num, den, rev;
};

Pick pick(std::vector<uint64_t> stamps, uint64_t frame) {
  std::vector<int> used(stamps.size(), 1);
  Pick p{};
  p.ok = qd2_race60_select(stamps.data(), used.data(), int(stamps.size()), frame, &p.from, &p.to, &p.num, &p.den,
                           &p.rev);
  return p;
}

TEST(Race60Select, PairAndPhaseThreeFramesBack) {
  const std::vector<uint64_t> s = {100, 103, 106};
  struct Case {
    uint64_t frame;
    Pick want;
  } cases[] = {
      {105, {1, 0, 1, 2, 3, 1}},  // t 102: 100 -> 103 at 2/3, drawn from 103
      {104, {1, 0, 1, 1, 3, 0}},  // t 101: 1/3, drawn from 100
      {106, {1, 1, 1, 0, 1, 0}},  // t 103: the 103 picture alone
      {109, {1, 2, 2, 0, 1, 0}},  // t 106
      {112, {1, 2, 2, 0, 1, 0}},  // unchanged key: the newest picture serves alone
      {102, {0, -1, 0, 0, 0, 0}},  // t 99: nothing old enough
  };
  for (const Case& c : cases) {
    const Pick p = pick(s, c.frame);
    EXPECT_EQ(p.ok, c.want.ok) << c.frame;
    EXPECT_EQ(p.from, c.want.from) << c.frame;
    if (!p.ok) continue;
    EXPECT_EQ(p.to, c.want.to) << c.frame;
    EXPECT_EQ(p.num, c.want.num) << c.frame;
    EXPECT_EQ(p.den, c.want.den) << c.frame;
    EXPECT_EQ(p.rev, c.want.rev) << c.frame;
  }
  for (uint64_t f = 0; f < 3; ++f) EXPECT_EQ(pick({0}, f).ok, 0) << f;
}

// Sprite table of one VDP record: entries (y, size, link, attr, x) at $BC00.
void sprite(DuravurVdp& v, int i, int y, int size, int link, int attr, int x) {
  const uint32_t a = 0xBC00 + uint32_t(i) * 8;
  const uint16_t w[4] = {uint16_t(y), uint16_t(size << 8 | link), uint16_t(attr), uint16_t(x)};
  for (int k = 0; k < 4; ++k) v.vram[a + 2 * k] = uint8_t(w[k] >> 8), v.vram[a + 2 * k + 1] = uint8_t(w[k]);
}
int sprite_x(const DuravurVdp& v, int i) { return (v.vram[0xBC00 + i * 8 + 6] << 8 | v.vram[0xBC00 + i * 8 + 7]) & 0x1FF; }
int sprite_y(const DuravurVdp& v, int i) { return (v.vram[0xBC00 + i * 8] << 8 | v.vram[0xBC00 + i * 8 + 1]) & 0x3FF; }

TEST(Race60Sprites, MatchedSpritesMoveFarOrChangedOnesStay) {
  struct Case {
    int dx, dy, attr_change, want_x, want_y;
  } cases[] = {
      {30, 0, 0, 200 + 20, 150},       // 2/3 of the way
      {-60, 30, 0, 200 - 40, 150 + 20},
      {95, 0, 0, 200 + 63, 150},       // just close enough
      {96, 0, 0, 200, 150},            // too far: base position
      {60, 36, 0, 200, 150},           // 96 in all
      {10, 0, 1, 200, 150},            // attribute changed
  };
  auto B = std::make_unique<DuravurVdp>(), O = std::make_unique<DuravurVdp>();
  for (const Case& c : cases) {
    *B = DuravurVdp{}, *O = DuravurVdp{};
    B->reg[5] = O->reg[5] = 0x5E;
    sprite(*B, 0, 150, 0x0D, 1, 1000, 200);
    sprite(*B, 1, 300, 0x05, 0, 2000, 100);  // unmatched
    sprite(*O, 0, 150 + c.dy, 0x0D, 0, 1000 + c.attr_change, 200 + c.dx);
    qd2_race60_blend_sprites(*B, *O, 2, 3);
    EXPECT_EQ(sprite_x(*B, 0), c.want_x) << c.dx << "," << c.dy;
    EXPECT_EQ(sprite_y(*B, 0), c.want_y) << c.dx << "," << c.dy;
    EXPECT_EQ(sprite_x(*B, 1), 100);
    EXPECT_EQ(sprite_y(*B, 1), 300);
  }
}

TEST(Race60Sprites, EachOtherEntryIsTakenOnce) {
  auto B = std::make_unique<DuravurVdp>(), O = std::make_unique<DuravurVdp>();
  B->reg[5] = O->reg[5] = 0x5E;
  sprite(*B, 0, 150, 0x05, 1, 7, 200);
  sprite(*B, 1, 150, 0x05, 0, 7, 204);
  sprite(*O, 0, 150, 0x05, 0, 7, 206);
  qd2_race60_blend_sprites(*B, *O, 1, 2);
  EXPECT_EQ(sprite_x(*B, 0), 203);  // nearest at 6, half way
  EXPECT_EQ(sprite_x(*B, 1), 204);  // its match was taken
}

// ---------------------------------------------------------------- whole frames

class Race60 : public ::testing::Test {
 protected:
  void SetUp() override {
    ws::reset_video();
    ws::build_race_screen();
    qd2_video_reset();
    qd2_race60_prepare();  // as at the start of a session with the option on
    ASSERT_TRUE(qd2_race60_wait_ring());
    g_qd2_video.race60 = 1;
    unsetenv("QD2_ROAD_AUDIT_DIR");
  }
  void TearDown() override {
    s_step_shift = 0;
    qd2_video_close_road_audit();
    unsetenv("QD2_ROAD_AUDIT_DIR");
    g_qd2_video.race60 = 0;
    qd2_video_reset();
  }
  static void set_key(uint32_t k) {
    g_ram[0x231E] = uint8_t(k >> 24), g_ram[0x231F] = uint8_t(k >> 16);
    g_ram[0x2320] = uint8_t(k >> 8), g_ram[0x2321] = uint8_t(k);
  }
  // Draws frame f through the hook; the picture changes every 3 frames with
  // the car 12 pixels further right and the road scrolled by 6.
  static inline void (*s_line_hook)(int line) = nullptr;  // VRAM changes within a frame
  static inline int s_step_shift = 0;                        // frames added before the step is taken
  static std::vector<uint32_t> frame(uint64_t f, int dst_w = 400) {
    g_qd2_video.present_frame = f;
    const int step = int((f + uint64_t(s_step_shift)) / 3);
    set_key(0x00FF0000u + uint32_t(step));
    ws::vram16(ws::kSprites + 6, uint16_t(128 + 40 + 12 * (step % 10)));
    for (int l = 0; l < 224; ++l) ws::vram16(ws::kHscroll + l * 4 + 2, uint16_t((6 * step) & 0x3FF));
    g_machine.vdp.reg[11] = 0x03;
    std::vector<uint32_t> out(size_t(dst_w) * 224);
    uint32_t row[kGvdpMaxRow];
    for (int l = 0; l < 224; ++l) {
      if (s_line_hook) s_line_hook(l);
      ws::native_row(l, row);
      qd2_video.scanline(&g_machine, l, row, 256, &out[size_t(l) * dst_w], dst_w);
    }
    return out;
  }
  static std::vector<uint32_t> plain(uint64_t f, int dst_w = 400) {
    g_qd2_video.race60 = 0;
    auto p = frame(f, dst_w);
    g_qd2_video.race60 = 1;
    return p;
  }
};

TEST_F(Race60, FirstFramesArePlainThenLinesAreSynthesized) {
  for (uint64_t f = 0; f < 3; ++f) {
    const uint64_t before = g_qd2_race60.synthesized_lines;
    const auto shown = frame(f);
    EXPECT_EQ(g_qd2_race60.synthesized_lines, before) << f;
    EXPECT_EQ(shown, plain(f)) << f;
  }
  uint64_t before = g_qd2_race60.synthesized_lines;
  frame(3);
  EXPECT_EQ(g_qd2_race60.synthesized_lines, before + 224);
  // Frame 3 shows t = 0: the first picture itself.
  EXPECT_EQ(g_qd2_race60.from_picture, g_qd2_race60.to_picture);
  for (uint64_t f = 4; f < 8; ++f) frame(f);
  // Frame 7 shows t = 4, between pictures 3 and 6 at 1/3.
  EXPECT_EQ(g_qd2_race60.phase_num, 1);
  EXPECT_EQ(g_qd2_race60.phase_den, 3);
  EXPECT_EQ(g_qd2_race60.mix_reverse, 0);

  // After an invalidation nothing is synthesized until a picture is 3 frames old.
  qd2_video_invalidate_pictures();
  before = g_qd2_race60.synthesized_lines;
  frame(8);
  frame(9);
  frame(10);
  EXPECT_EQ(g_qd2_race60.synthesized_lines, before);
  frame(11);
  EXPECT_EQ(g_qd2_race60.synthesized_lines, before + 224);
}

TEST_F(Race60, ShownCarMovesPartWayAndTheStoredPictureIsUntouched) {
  for (uint64_t f = 0; f < 7; ++f) frame(f);
  // Frame 7: t = 4 between the picture of frame 3 (car at x 52) and frame 6
  // (x 64): the car is drawn at 56, i.e. 4 pixels right of its base.
  const auto a = frame(7);
  const int dst_w = 400, mg = (dst_w - 256) / 2, line = 175;  // car lines 170-185
  auto body = [&](const std::vector<uint32_t>& px) {
    for (int x = 0; x < 256; ++x)
      if (px[size_t(line) * dst_w + mg + x] == ws::argb(0x002E)) return x;
    return -1;
  };
  EXPECT_EQ(body(a), 56);
  const auto again = frame(7);
  EXPECT_EQ(a, again);
}

// A picture shown alone (phase 0/1) looks exactly as it did when it was
// captured, also when VRAM changed part-way down the frame.
TEST_F(Race60, PictureShownAloneMatchesItsCaptureFrame) {
  s_line_hook = [](int line) {
    if (line == 0 || line == 100 || line == 150) {
      const uint8_t v = line == 0 ? 0x00 : line == 100 ? 0x77 : 0xAA;
      for (int i = 0; i < 32; ++i) g_machine.vdp.vram[1000 * 32 + 8 + i] = v;  // car tile 1000 (another chunk)
      for (int i = 0; i < 64; ++i) g_machine.vdp.vram[0xE000 + 20 * 128 + i] = uint8_t(line);  // plane B entries
    }
  };
  const auto first = frame(0);
  frame(1);
  frame(2);
  const auto shown = frame(3);
  s_line_hook = nullptr;
  EXPECT_EQ(g_qd2_race60.from_picture, g_qd2_race60.to_picture);
  EXPECT_EQ(shown, first);
}

TEST_F(Race60, TwoPlayerRacesArePlain) {
  g_ram[0x189F] = 1;
  for (uint64_t f = 0; f < 8; ++f) {
    const uint64_t before = g_qd2_race60.synthesized_lines;
    frame(f);
    EXPECT_EQ(g_qd2_race60.synthesized_lines, before);
  }
}

TEST_F(Race60, RoadAuditFileSize) {
  const auto dir = std::filesystem::temp_directory_path() / ("qd2-road-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("QD2_ROAD_AUDIT_DIR", dir.c_str(), 1);
  for (uint64_t f = 0; f < 6; ++f) frame(f);
  qd2_video_close_road_audit();
  EXPECT_FALSE(std::filesystem::exists(dir / "frame-000002.road"));
  const auto p = dir / "frame-000005.road";
  ASSERT_TRUE(std::filesystem::exists(p));
  EXPECT_EQ(std::filesystem::file_size(p), 8u + 36u + 73u * 3u * 1032u);
  FILE* fp = std::fopen(p.c_str(), "rb");
  char magic[8];
  int32_t head[9];
  ASSERT_EQ(std::fread(magic, 1, 8, fp), 8u);
  ASSERT_EQ(std::fread(head, 4, 9, fp), 9u);
  std::fclose(fp);
  EXPECT_EQ(std::string(magic, 8), "QD2ROAD1");
  const int32_t want[9] = {5, 0, 3, 2, 3, -384, 1024, 140, 73};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(head[i], want[i]) << i;
  std::filesystem::remove_all(dir);
}

// Pictures stamped 100, 103 and 106: frame 105 shows t = 102, 2/3 of the way
// from 100 to 103 and drawn from 103; frame 106 shows the 103 picture alone.
TEST_F(Race60, StampsThreeFramesApartThroughWholeFrames) {
  const auto dir = std::filesystem::temp_directory_path() / ("qd2-road-stamps-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  setenv("QD2_ROAD_AUDIT_DIR", dir.c_str(), 1);
  s_step_shift = 2;  // new pictures at frames 100, 103, 106
  for (uint64_t f = 98; f <= 106; ++f) {
    frame(f);
    if (f == 105) {
      EXPECT_EQ(g_qd2_race60.phase_num, 2);
      EXPECT_EQ(g_qd2_race60.phase_den, 3);
      EXPECT_EQ(g_qd2_race60.mix_reverse, 1);
    }
    qd2_video_close_road_audit();
  }
  EXPECT_EQ(g_qd2_race60.phase_num, 0);
  EXPECT_EQ(g_qd2_race60.phase_den, 1);
  EXPECT_EQ(g_qd2_race60.from_picture, g_qd2_race60.to_picture);
  struct Want {
    uint64_t frame;
    int32_t head[5];  // frame, from stamp, to stamp, phase
  } wants[] = {{105, {105, 100, 103, 2, 3}}, {106, {106, 103, 103, 0, 1}}};
  for (const Want& w : wants) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06llu.road", (unsigned long long)w.frame);
    FILE* fp = std::fopen((dir / name).c_str(), "rb");
    ASSERT_NE(fp, nullptr) << name;
    char magic[8];
    int32_t head[9];
    ASSERT_EQ(std::fread(magic, 1, 8, fp), 8u);
    ASSERT_EQ(std::fread(head, 4, 9, fp), 9u);
    std::fclose(fp);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(head[i], w.head[i]) << name << " " << i;
  }
  std::filesystem::remove_all(dir);
}

// A sprite that moved 96 pixels between two pictures is drawn where the base
// picture has it; one that moved 12 is drawn part way.
TEST_F(Race60, FarMovedSpriteStaysAtItsBasePosition) {
  const int dst_w = 400, mg = (dst_w - 256) / 2, line = 175;
  auto body = [&](const std::vector<uint32_t>& px) {
    for (int x = 0; x < 256; ++x)
      if (px[size_t(line) * dst_w + mg + x] == ws::argb(0x002E)) return x;
    return -1;
  };
  struct Case {
    int jump, want;  // car x step between the pictures of frames 3 and 6; x shown at frame 7
  } cases[] = {{12, 52 + 4}, {95, 52 + 32}, {96, 52}};
  for (const Case& c : cases) {
    qd2_video_reset();
    for (uint64_t f = 0; f < 6; ++f) frame(f);
    // The picture of frame 6 has the car moved by the case's step.
    static int s_jump;
    s_jump = c.jump;
    s_line_hook = [](int l) {
      if (l == 0) ws::vram16(ws::kSprites + 6, uint16_t(128 + 52 + s_jump));
    };
    frame(6);
    s_line_hook = nullptr;
    EXPECT_EQ(body(frame(7)), c.want) << c.jump;
  }
}

TEST_F(Race60, UnwritableRoadAuditDirectoryEndsWithStatus1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("QD2_ROAD_AUDIT_DIR", "/nonexistent-qd2-road-dir", 1);
  EXPECT_EXIT(
      {
        for (uint64_t f = 0; f < 6; ++f) frame(f);
      },
      ::testing::ExitedWithCode(1), "nonexistent-qd2-road-dir");
}

// ---------------------------------------------------------------- the ring before the race

// Resident memory of this process, in bytes.
long long resident_bytes() {
  std::ifstream in("/proc/self/status");
  std::string word;
  while (in >> word)
    if (word == "VmRSS:") {
      long long kb = 0;
      in >> kb;
      return kb * 1024;
    }
  return -1;
}

// The VDP records of the eight pictures: the bulk of the ring.
constexpr long long kRingBytes = (long long)kQd2PictureCount * 224 * (long long)sizeof(DuravurVdp);

// A one-player race as the frame-start hook sees it, over the race screen.
void race_on_screen() {
  ws::reset_video();
  ws::build_race_screen();
  qd2_video_reset();
  qd2_ram_write16(gram::vint_target, 0x0000);
  qd2_ram_write16(gram::vint_target_low, kQd2RaceVintLow);
  qd2_ram_write16(gram::race_fade_state, 0);
  qd2_ram_write16(gram::race_phase, 0);
  qd2_ram_write16(gram::two_player_flag, 0);
}

// Frame `f` of the race starts and its line 0 is presented: 1 when that line
// went into the picture ring.
int race_frame_captures(uint64_t f) {
  qd2_frame_pre_at(f);
  uint32_t row[kGvdpMaxRow];
  ws::native_row(0, row);
  std::vector<uint32_t> out(400);
  qd2_video.scanline(&g_machine, 0, row, 256, out.data(), 400);
  return g_qd2_race60.capture_picture;
}

// The ring is made once in a process and never freed, so each case runs in a
// fresh copy of this program (Race60RingChild.Case) and checks itself there.
struct RingCase {
  const char* name;
  void (*run)();
};
const RingCase kRingCases[] = {
    {"option on at the game's start: made (every page resident) before the first race, whose first frame "
     "captures",
     [] {
       race_on_screen();
       s_race60 = 1;
       const long long before = resident_bytes();
       qd2_entry_overrides();
       EXPECT_NE(qd2_race60_ring_state(), kQd2RingIdle);
       ASSERT_TRUE(qd2_race60_wait_ring());
       EXPECT_GE(resident_bytes() - before, kRingBytes);
       EXPECT_EQ(race_frame_captures(600), 1);
     }},
    {"option off at the game's start: nothing allocated, races plain",
     [] {
       race_on_screen();
       s_race60 = 0;
       const long long before = resident_bytes();
       qd2_entry_overrides();
       EXPECT_EQ(race_frame_captures(600), 0);
       EXPECT_EQ(qd2_race60_ring_state(), kQd2RingIdle);
       EXPECT_FALSE(qd2_race60_wait_ring());
       EXPECT_LT(resident_bytes() - before, kRingBytes / 8);
     }},
    {"switched on from the menu during play: asked for at once",
     [] {
       race_on_screen();
       s_race60 = 0;
       qd2_entry_overrides();
       ASSERT_EQ(qd2_options_runtime_set("mods.race60.enabled", 1), 1);
       EXPECT_NE(qd2_race60_ring_state(), kQd2RingIdle);
       EXPECT_TRUE(qd2_race60_wait_ring());
       EXPECT_EQ(race_frame_captures(600), 1);
     }},
    {"a race entered with the option on and the ring never asked for: asked for at the race's start, before "
     "its first line",
     [] {
       race_on_screen();
       s_race60 = 0;
       qd2_entry_overrides();
       s_race60 = 1;
       qd2_frame_pre_at(600);
       EXPECT_EQ(g_qd2_video.race60, 1);
       EXPECT_NE(qd2_race60_ring_state(), kQd2RingIdle);
       EXPECT_TRUE(qd2_race60_wait_ring());
     }},
    {"a race frame that finds no ring draws plainly and asks for it; it never makes it itself",
     [] {
       race_on_screen();
       g_qd2_video.present_frame = 600;
       g_qd2_video.race60 = 1;  // presented at 60 fps without the frame-start hook
       uint32_t row[kGvdpMaxRow];
       ws::native_row(0, row);
       std::vector<uint32_t> out(400);
       qd2_video.scanline(&g_machine, 0, row, 256, out.data(), 400);
       EXPECT_EQ(g_qd2_race60.capture_picture, 0);
       EXPECT_NE(qd2_race60_ring_state(), kQd2RingIdle);
       EXPECT_TRUE(qd2_race60_wait_ring());
       g_qd2_video.present_frame = 601;
       qd2_video.scanline(&g_machine, 0, row, 256, out.data(), 400);
       EXPECT_EQ(g_qd2_race60.capture_picture, 1);
     }},
    {"one CPU: made at the game's start on the main thread",
     [] {
       g_duravur_cpu_count_override = 1;
       race_on_screen();
       s_race60 = 1;
       qd2_entry_overrides();
       EXPECT_EQ(qd2_race60_ring_state(), kQd2RingReady);
       EXPECT_EQ(race_frame_captures(600), 1);
     }},
};

TEST(Race60Ring, IsMadeBeforeTheRaceThatNeedsIt) {
  for (size_t i = 0; i < std::size(kRingCases); ++i) {
    const std::string index = std::to_string(i);
    EXPECT_EQ(ws::run_child_test("Race60RingChild.Case", {{"QD2_TEST_RING_CASE", index.c_str()}}), 0)
        << kRingCases[i].name;
  }
}

TEST(Race60RingChild, Case) {
  const char* c = std::getenv("QD2_TEST_RING_CASE");
  if (!c) GTEST_SKIP() << "runs as a case of Race60Ring";
  kRingCases[std::atoi(c)].run();
}

}  // namespace

namespace {

// One actor with one native piece coinciding with its guest model's piece.
void scene_with_actor(ActorScene& s, int gx, int gy, double ax, double ay, int piece_dx = 0) {
  std::memset(&s, 0, sizeof s);
  s.actor_count = 1;
  CapturedActor& a = s.actors[0];
  a.record = 0xFF8000, a.kind = 0x80, a.identity = 7, a.lateral = 3;
  a.guest_x = int16_t(gx), a.guest_y = int16_t(gy), a.anchor_x = ax, a.anchor_y = ay, a.depth = 10;
  a.guest_first = 0, a.guest_count = 1;
  s.model_pieces[0] = ModelPiece{-8, -16, 0x0123, 5, 0};
  s.native_piece_count = 2;
  s.native_pieces[0] = NativePiece{gx - 8, gy - 16, 0x0123, 5, 0, 0x80, {}};
  s.native_pieces[1] = NativePiece{10 + piece_dx, 20, 0x0777, 0, -1, 0, {}};  // a lone piece
}

TEST(Race60Scene, ActorsAndPiecesBlendAndOriginsFollowThePieces) {
  auto base = std::make_unique<ActorScene>(), other = std::make_unique<ActorScene>(),
       out = std::make_unique<ActorScene>();
  scene_with_actor(*base, 100, 50, 100.5, 50.25);
  scene_with_actor(*other, 130, 50, 130.5, 50.25, 96);
  other->actors[0].depth = 13;
  qd2_race60_mix_scene(*base, *other, 1, 3, 0, out.get());
  EXPECT_EQ(out->native_pieces[0].x, 100 - 8 + 10);
  EXPECT_EQ(out->native_pieces[1].x, 10);  // 96 away: stays
  EXPECT_EQ(out->actors[0].guest_x, 110);
  EXPECT_NEAR(out->actors[0].anchor_x, 110.5, 1e-6);
  EXPECT_NEAR(out->actors[0].depth, 11.0, 1e-6);
  // Reversed (2/3 drawn from the later scene): a third of the way back.
  qd2_race60_mix_scene(*other, *base, 2, 3, 1, out.get());
  EXPECT_EQ(out->actors[0].guest_x, 120);
  EXPECT_NEAR(out->actors[0].anchor_x, 120.5, 1e-6);
  // A different lateral is another actor: nothing moves but the piece.
  other->actors[0].lateral = 4;
  qd2_race60_mix_scene(*base, *other, 1, 3, 0, out.get());
  EXPECT_EQ(out->actors[0].guest_x, 110);
  EXPECT_NEAR(out->actors[0].anchor_x, 110.0, 1e-6);  // its own anchor, clamped to the moved origin
}

}  // namespace
