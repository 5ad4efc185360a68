// The password scenes' refreshes and picture loaders. The stored-password
// refresh against a model of its strip written from the band rules (seven
// bands around the centre, glyph rows by line count, marked positions 256
// rows down, per-position x offsets added to the low byte), its uploads,
// the pointer exchange and its own cycle charges; the entry and display
// refreshes' pools, origins and uploads; the loaders' plane images and
// transfers; each against the listing on the interpreter.
#include "scene_fixture.h"
#include "guestbench/fe_bench.h"
#include "guestbench/packed_stream.h"

using namespace pwscene;

namespace {

using Scene = PasswordSceneArea;

constexpr uint32_t kArea = kTitleArea;      // the stored-password scene's area
constexpr uint32_t kTableA = kArea + 0x47A;  // where the scene puts its two vertical tables
constexpr uint32_t kTableB = kArea + 0x67A;

struct Band {
  uint16_t first, xoff, count;
};
using Bands = std::array<Band, 7>;
constexpr Bands kBands = {{{8, 0x10, 8}, {24, 0x120, 16}, {40, 0x30, 16}, {64, 0x40, 8}, {88, 0xF0, 16}, {112, 0x60, 8}, {140, 0x70, 3}}};

void put_bands(const Bands& b) {
  std::vector<uint16_t> w;
  for (const Band& x : b) w.insert(w.end(), {x.first, x.xoff, x.count});
  gb_rom_words(kBandTable, w);
}

struct Strip {
  int16_t centre, marked;
  std::array<uint8_t, 16> xoff;
};

// The tables the refresh leaves: plane A scroll per line (plane B stays 0)
// and the vertical table that was being built.
struct Tables {
  std::array<uint16_t, 256> plane_a, vscroll;
};
Tables model(const Strip& s, const Bands& bands) {
  Tables t;
  for (int l = 0; l < 256; ++l) {
    t.plane_a[size_t(l)] = 0x0074;
    t.vscroll[size_t(l)] = uint16_t(0xFFFF - l);
  }
  for (int k = 0; k < 7; ++k) {
    const int c = s.centre - 3 + k;
    if (c < 0 || c >= 16) continue;
    const Band& b = bands[size_t(k)];
    const uint16_t dx = uint16_t((b.xoff & 0xFF00) | ((b.xoff + s.xoff[size_t(c)]) & 0xFF));
    uint16_t v = uint16_t((b.count == 16 ? 16 * c : 8 * c + 80) - b.first);
    if (c <= s.marked) v = uint16_t(v + 0x100);
    for (int i = 0; i < b.count; ++i) {
      t.plane_a[size_t(b.first + i)] = uint16_t(t.plane_a[size_t(b.first + i)] + dx);
      t.vscroll[size_t(b.first - 1 + i)] = v;
    }
  }
  return t;
}

void stored_case(const Strip& s, uint16_t sprites) {
  machine();
  gb_ram32(kArea + Scene::vscroll_build, kTableA);
  gb_ram32(kArea + Scene::vscroll_shown, kTableB);
  gb_ram16(kArea + Scene::strip_centre, uint16_t(s.centre));
  gb_ram16(kArea + Scene::strip_marked, uint16_t(s.marked));
  for (uint32_t i = 0; i < 16; ++i) gb_ram8(kArea + Scene::strip_xoff + i, s.xoff[i]);
  gb_ram16(kSpriteCount, sprites);
  g_cpu.A[4] = kArea;
  g_cpu.D[5] = 0x12340123;
  route_callees_to_listing();
}

std::array<uint8_t, 16> xoffs() {
  std::array<uint8_t, 16> x{};
  for (uint8_t i = 0; i < 16; ++i) x[i] = uint8_t(0x10 * i + 3);
  return x;
}

TEST(SceneRefresh, StoredStripBandsAgainstTheModel) {
  setup_listing();
  const struct {
    const char* name;
    Strip strip;
  } cases[] = {
      {"centre 0: bands 3-6", {0, 5, xoffs()}},
      {"centre 15: bands 0-3", {15, 15, xoffs()}},
      {"centre 7, marked up to 10", {7, 10, xoffs()}},
      {"nothing marked", {9, -1, xoffs()}},
      {"all marked", {12, 40, xoffs()}},
      {"centre off the strip", {-10, 3, xoffs()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gb_reset();
    put_bands(kBands);
    stored_case(c.strip, 3);
    ASSERT_EQ(gb_call(0x024158, GB_TRANSLATED), 0);
    const Tables want = model(c.strip, kBands);
    for (uint32_t l = 0; l < 256; ++l) {
      ASSERT_EQ(pwtest::ram16(kArea + Scene::hscroll_table + 4 * l), want.plane_a[l]) << "plane A line " << l;
      ASSERT_EQ(pwtest::ram16(kArea + Scene::hscroll_table + 4 * l + 2), 0) << "plane B line " << l;
      ASSERT_EQ(pwtest::ram16(kTableA + 2 * l), want.vscroll[l]) << "vertical entry " << l;
    }
    EXPECT_EQ(g_cpu.D[5] & 0xFFFF, 0x0123u) << "D5's word kept";
    EXPECT_EQ(differential(0x024158, [&] {
                put_bands(kBands);
                stored_case(c.strip, 3);
              }),
              "");
  }
}

// Worked rows: a 16-line band uses 16c, an 8-line band 8c + 80, a marked
// position 256 rows further; untouched lines keep $00740000 and $FFFF - L.
TEST(SceneRefresh, StoredStripWorkedLines) {
  setup_listing();
  put_bands(kBands);
  stored_case({7, 6, xoffs()}, 0);
  ASSERT_EQ(gb_call(0x024158, GB_TRANSLATED), 0);
  // Band 2 (40, $30, 16) shows position 6, marked: 16 * 6 - 40 + $100.
  EXPECT_EQ(pwtest::ram16(kTableA + 2 * 39), uint16_t(96 - 40 + 0x100));
  EXPECT_EQ(pwtest::ram16(kArea + Scene::hscroll_table + 4 * 40), uint16_t(0x74 + 0x30 + 0x63));
  // Band 3 (64, $40, 8) shows position 7, not marked: 8 * 7 + 80 - 64.
  EXPECT_EQ(pwtest::ram16(kTableA + 2 * 63), uint16_t(56 + 80 - 64));
  EXPECT_EQ(pwtest::ram16(kTableA + 2 * 70), uint16_t(56 + 80 - 64));
  EXPECT_EQ(pwtest::ram16(kTableA + 2 * 71), uint16_t(0xFFFF - 71)) << "past the band";
  // Band 4 (88, $F0, 16), position 8: x offset $83 added to the low byte only ($F0 + $83 = $173 -> $73).
  EXPECT_EQ(pwtest::ram16(kArea + Scene::hscroll_table + 4 * 88), uint16_t(0x74 + 0x73));
  EXPECT_EQ(glue_peek32(kArea + Scene::hscroll_table + 4 * 200), 0x00740000u);
  EXPECT_EQ(pwtest::ram16(kTableA + 2 * 255), 0xFF00);
}

// Uploads queued: the sprite table when there is a sprite, the horizontal
// scroll table always; the vertical pointers exchanged, A0 the new build.
TEST(SceneRefresh, StoredUploadsAndPointers) {
  setup_listing();
  for (uint16_t sprites : {uint16_t(0), uint16_t(5)}) {
    gb_reset();
    put_bands(kBands);
    stored_case({4, 2, xoffs()}, sprites);
    ASSERT_EQ(gb_call(0x024158, GB_TRANSLATED), 0);
    std::vector<std::array<uint32_t, 4>> queued;  // words, VRAM, template, source
    for (const LoggedCall& c : call_log())
      if (c.callee == 0x1272) queued.push_back({c.d[0], c.d[1], 0, c.a0});
    std::vector<std::array<uint32_t, 4>> want;
    if (sprites) want.push_back({4u * sprites, 0xA800, 0, kArea + Scene::sprite_table});
    want.push_back({0x200, 0xAC00, 0, kArea + Scene::hscroll_table});
    EXPECT_EQ(queued, want) << sprites;
    EXPECT_EQ(glue_peek32(kArea + Scene::vscroll_build), kTableB);
    EXPECT_EQ(glue_peek32(kArea + Scene::vscroll_shown), kTableA);
    EXPECT_EQ(g_cpu.A[0], kTableB);
    // The draw at the origin of cell (4, 4) with the pool at +$B02.
    const std::vector<LoggedCall> log = call_log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].callee, 0x1C82);
    EXPECT_EQ(log[0].a2, kArea + Scene::sprite_list);
    EXPECT_EQ(log[1].callee, 0x06AE);
    EXPECT_EQ(log[1].d[6], 160 + 30);
    EXPECT_EQ(log[1].d[7], 160 - 20);
  }
  // A second call puts the pointers back.
  gb_reset();
  put_bands(kBands);
  stored_case({4, 2, xoffs()}, 1);
  ASSERT_EQ(gb_call(0x024158, GB_TRANSLATED), 0);
  ASSERT_EQ(gb_call(0x024158, GB_TRANSLATED), 0);
  EXPECT_EQ(glue_peek32(kArea + Scene::vscroll_build), kTableA);
  EXPECT_EQ(glue_peek32(kArea + Scene::vscroll_shown), kTableB);
}

// The refresh's own charges up to its first call: the two resets (11,320),
// the band loop's set-up and end (74) and each band (76 negative, 94 past
// 15, 262 drawn + 4 for 16 lines + 8 marked + 50 a line), and the pool's
// LEA (8). The callees are doubles that charge nothing.
uint32_t s_cycles_at_pool;
void pool_double() { s_cycles_at_pool = gb_cycles(); }
void nothing_double() {}

TEST(SceneRefresh, StoredRefreshCharges) {
  setup_listing();
  const Bands bands = {{{8, 0, 8}, {24, 0, 16}, {48, 0, 1}, {64, 0, 16}, {88, 0, 8}, {112, 0, 2}, {140, 0, 16}}};
  auto drawn = [&](int k, int c, int marked) {
    const Band& b = bands[size_t(k)];
    return 262u + (b.count == 16 ? 4u : 0u) + (c <= marked ? 8u : 0u) + 50u * b.count;
  };
  const struct {
    int16_t centre, marked;
  } cases[] = {{-10, 0}, {30, 0}, {0, -1}, {0, 15}, {15, 12}, {8, 7}};
  for (const auto& c : cases) {
    uint32_t want = 11320 + 74 + 8;
    for (int k = 0; k < 7; ++k) {
      const int pos = c.centre - 3 + k;
      want += pos < 0 ? 76u : pos >= 16 ? 94u : drawn(k, pos, c.marked);
    }
    for (bool refuse : {false, true}) {
      gb_reset();
      put_bands(bands);
      stored_case({c.centre, c.marked, xoffs()}, 1);
      gb_override(0x001C82, pool_double);
      gb_override(0x02429E, nothing_double);
      gb_override(0x001D1A, nothing_double);
      gb_override(0x001272, nothing_double);
      if (refuse) gb_refuse_spans();
      s_cycles_at_pool = 0;
      ASSERT_EQ(gb_call(0x024158, GB_TRANSLATED), 0);
      gb_allow_spans();
      EXPECT_EQ(s_cycles_at_pool, want) << c.centre << "/" << c.marked;
    }
  }
}

// The entry and display scenes' refreshes: pool, origin, A1 for the draw,
// the sprite table queued only when it holds a sprite; D5 and A4 kept.
TEST(SceneRefresh, EntryAndDisplaySpriteRefreshes) {
  setup_listing();
  const struct {
    const char* name;
    uint32_t address, area, pool, table, a1;
    uint16_t x, y;
  } cases[] = {
      {"entry", 0x024858, kTitleArea, kTitleArea + 754, kTitleArea + 106, kObject, 144, 184},
      {"entry from the stored scene", 0x024858, kStoredArea, kStoredArea + 754, kStoredArea + 106,
       kStoredArea + 88, 144, 184},
      {"display", 0x024B9C, gram::decomp_buffer, gram::decomp_buffer + 824, gram::decomp_buffer + 176,
       gram::decomp_buffer, 160, 200},
  };
  for (const auto& c : cases)
    for (uint16_t sprites : {uint16_t(0), uint16_t(7)}) {
      SCOPED_TRACE(std::string(c.name) + (sprites ? " with sprites" : " empty"));
      auto setup = [&] {
        machine();
        gb_ram16(kSpriteCount, sprites);
        g_cpu.A[4] = c.area;
        g_cpu.D[5] = 0x99990123;
      };
      gb_reset();
      setup();
      route_callees_to_listing();
      ASSERT_EQ(gb_call(c.address, GB_TRANSLATED), 0);
      const std::vector<LoggedCall> log = call_log();
      ASSERT_GE(log.size(), 3u);
      EXPECT_EQ(log.front().callee, 0x1C82);
      EXPECT_EQ(log.front().a2, c.pool);
      // The draw's first object lies at a fixed offset from the origin.
      const LoggedCall& first = log[1];
      EXPECT_EQ(first.callee, 0x06AE);
      EXPECT_EQ(int16_t(first.d[6] - c.x), c.address == 0x024858 ? 56 : 64);
      EXPECT_EQ(int16_t(first.d[7] - c.y), c.address == 0x024858 ? -32 : -40);
      int queued = 0;
      for (const LoggedCall& l : log)
        if (l.callee == 0x1272) {
          ++queued;
          EXPECT_EQ(l.d[0], 4 * sprites);
          EXPECT_EQ(l.d[1], 0xA800);
          EXPECT_EQ(l.a0, c.table);
        }
      EXPECT_EQ(queued, sprites ? 1 : 0);
      EXPECT_EQ(g_cpu.D[5] & 0xFFFF, 0x0123u);
      EXPECT_EQ(g_cpu.A[4], c.area);
      EXPECT_EQ(g_cpu.A[0], c.table);
      EXPECT_EQ(differential(c.address, setup), "");
    }
}

// ---------------------------------------------------------------- picture loaders

constexpr uint32_t kImage = gram::decomp_buffer;
constexpr uint32_t kPictureRom = 0x0B0000;

FePicture picture(uint16_t w, uint16_t h) {
  FePicture p;
  p.width = w;
  p.height = h;
  for (uint16_t i = 0; i < w * h; ++i) p.map.push_back(uint16_t(0x8000 | (i % 5)));
  p.tiles = 5;
  p.seed = 0x21;
  return p;
}

void loader_case(uint32_t rom, uint16_t table, uint16_t attr, uint16_t column, uint16_t row) {
  machine();
  for (uint32_t i = 0; i < 0x2000; i += 2) gb_ram16(kImage + i, 0x0BAD);
  gb_ram16(gram::vram_tile_cursor, 0x0040);
  g_cpu.A[0] = rom;
  g_cpu.A[4] = kImage;
  g_cpu.D[0] = 0x11110000u | table;
  g_cpu.D[5] = 0x22220000u | attr;
  g_cpu.D[6] = 0x33330000u | column;
  g_cpu.D[7] = 0x44440000u | row;
}

// On the game's own routines: the picture's cells at (column, row) are map
// word + attribute + first tile, the rest of the image as it was; only the
// rows the picture covers reach VRAM, whole rows; the registers it leaves.
TEST(PictureLoaders, AddedPictureSendsItsRows) {
  setup_game_table();
  const FePicture p = picture(3, 2);
  gb_rom_bytes(kPictureRom, packed_encode(fe_picture_bytes(p)));
  loader_case(kPictureRom, 0xE000, 0x2000, 4, 19);
  for (uint32_t i = 0; i < 0x10000; ++i) g_machine.vdp.vram[i] = 0x5A;
  ASSERT_EQ(gb_call(0x024390, GB_TRANSLATED), 0);
  for (uint32_t r = 18; r <= 21; ++r)
    for (uint32_t col = 0; col < 64; ++col) {
      const bool inside = r >= 19 && r < 21 && col >= 4 && col < 7;
      const uint16_t want = inside ? uint16_t(p.map[(r - 19) * 3 + (col - 4)] + 0x2000 + 0x40) : 0x0BAD;
      ASSERT_EQ(fe_ram_cell(kImage, col, r), want) << col << "," << r;
      const bool sent = r == 19 || r == 20;
      ASSERT_EQ(fe_vram_cell(0xE000, col, r), sent ? want : 0x5A5A) << col << "," << r;
    }
  EXPECT_EQ(pwtest::ram16(gram::vram_tile_cursor), 0x0045);
  EXPECT_EQ(g_cpu.D[0], 0xFFFFE000u);
  EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 3u);
  EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 2u);
  EXPECT_EQ(g_cpu.D[3] & 0xFFFF, 128u);
  EXPECT_EQ(g_cpu.D[4] & 0xFFFF, 64u);
  EXPECT_EQ(g_cpu.D[5] & 0xFFFF, 0x2040u);
  EXPECT_EQ(g_cpu.D[6], 4u);
  EXPECT_EQ(g_cpu.D[7], 19u);
  EXPECT_EQ(g_cpu.A[1], kImage);
  EXPECT_EQ(g_cpu.A[2], kImage + 0x2000);
  EXPECT_EQ(g_cpu.A[0], kImage + 0x2000 + glue_peek32(kImage + 0x2000 + 4));
}

// The background loader fills the whole image with its first tile (no
// attribute bits), places the picture at (0, 17) and sends the whole image;
// a picture added after it keeps that fill in the rest of the plane.
TEST(PictureLoaders, BackgroundThenAddedShareThePlane) {
  setup_game_table();
  const FePicture bg = picture(4, 3), top = picture(2, 2);
  gb_rom_bytes(0x0A9648, packed_encode(fe_picture_bytes(bg)));
  gb_rom_bytes(kPictureRom, packed_encode(fe_picture_bytes(top)));
  loader_case(0, 0, 0, 0, 0);
  ASSERT_EQ(gb_call(0x024308, GB_TRANSLATED), 0);
  g_cpu.A[0] = kPictureRom;
  g_cpu.D[0] = 0xE000;
  g_cpu.D[5] = 0x2000;
  g_cpu.D[6] = 2;
  g_cpu.D[7] = 7;
  ASSERT_EQ(gb_call(0x024390, GB_TRANSLATED), 0);
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t col = 0; col < 64; ++col) {
      uint16_t want = 0x0040;  // the background's first tile
      if (r >= 17 && r < 20 && col < 4) want = uint16_t(bg.map[(r - 17) * 4 + col] + 0x0040);
      if (r >= 7 && r < 9 && col >= 2 && col < 4) want = uint16_t(top.map[(r - 7) * 2 + (col - 2)] + 0x2000 + 0x0045);
      ASSERT_EQ(fe_vram_cell(0xE000, col, r), want) << col << "," << r;
    }
  EXPECT_EQ(pwtest::ram16(gram::vram_tile_cursor), 0x004A);
}

TEST(PictureLoaders, AgainstTheListing) {
  setup_listing();
  gb_rom_bytes(0x0A9648, packed_encode(fe_picture_bytes(picture(4, 3))));
  gb_rom_bytes(kPictureRom, packed_encode(fe_picture_bytes(picture(3, 2))));
  EXPECT_EQ(differential(0x024390, [] { loader_case(kPictureRom, 0xC000, 0x2000, 4, 19); }), "");
  EXPECT_EQ(differential(0x024324, [] { loader_case(kPictureRom, 0xE000, 0x6000, 7, 30); }), "");
  for (bool refuse : {false, true}) {
    EXPECT_EQ(differential(0x024308, [&] {
                loader_case(0, 0, 0, 0, 0);
                if (refuse) gb_refuse_spans();
              }),
              "");
    gb_allow_spans();
  }
}

}  // namespace
