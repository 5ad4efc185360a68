// The race-screen loader and its two writers: each translation against its
// reference listing, the plane B variants of track byte +3 with the tile
// cursor's way from $1CD, the track flags, plane B row 55 and plane A, the
// extra block's rectangles, the registers the writers give back, and the
// scenery set the loader continues into (labels, picture, $FF2412).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "race_gfx_fixture.h"

namespace {

using namespace race_gfx_fixture;

// ROM of the loader fixture: the track's blocks, tiles and flash data.
constexpr uint32_t kUpper = 0x060000, kMiddle = 0x061000, kLower = 0x062000;
constexpr uint32_t kRow55Tiles = 0x063000, kRow14Tile = 0x063100, kRow15Tile = 0x063200, kFlashData = 0x063300;
constexpr uint32_t kExtra = 0x0C9996;

// Sentinels the loader must overwrite or leave.
constexpr uint8_t kOldFlash = 0x55, kOldEffect = 0x11, kOldTileset = 0x22;
constexpr uint16_t kOldFlashMask = 0x6666, kOldFlashBase = 0x7777, kOldRoadByte = 0x5555;

struct Map {
  uint16_t w, h, tiles;
  uint8_t seed;
};
// The blocks: upper with fill cells, middle wider than 32 cells (no fill),
// lower and extra plain maps.
constexpr Map kUpperMap{5, 3, 4, 0x31}, kMiddleMap{34, 2, 3, 0x52}, kLowerMap{4, 3, 2, 0x73}, kExtraMap{3, 2, 2, 0x94};

// Map word i of a block: a tile of the block, every third cell flipped.
uint16_t map_word(const Map& m, uint32_t i) {
  return uint16_t(((i * 5 + m.seed) % m.tiles) | (i % 3 == 1 ? 0x0800 : 0) | (m.seed & 0x10 ? 0x1000 : 0));
}
std::vector<uint16_t> map_words(const Map& m) {
  std::vector<uint16_t> v;
  for (uint32_t i = 0; i < uint32_t(m.w) * m.h; i++) v.push_back(map_word(m, i));
  return v;
}
std::vector<uint8_t> tile_bytes(const Map& m) {
  std::vector<uint8_t> v;
  for (uint32_t i = 0; i < m.tiles * 32u; i++) v.push_back(uint8_t(m.seed + i * 7));
  return v;
}
// MapBlock: w, h, map offset 16, tile offset, n, then the map and the tiles.
std::vector<uint8_t> map_block(const Map& m) {
  const uint32_t tiles_at = 16 + 2u * m.w * m.h;
  std::vector<uint8_t> d = {uint8_t(m.w >> 8), uint8_t(m.w), uint8_t(m.h >> 8), uint8_t(m.h), 0, 0, 0, 16,
                            uint8_t(tiles_at >> 24), uint8_t(tiles_at >> 16), uint8_t(tiles_at >> 8), uint8_t(tiles_at),
                            uint8_t(m.tiles >> 8), uint8_t(m.tiles), 0, 0};
  for (uint16_t w : map_words(m)) {
    d.push_back(uint8_t(w >> 8));
    d.push_back(uint8_t(w));
  }
  const std::vector<uint8_t> t = tile_bytes(m);
  d.insert(d.end(), t.begin(), t.end());
  return d;
}
std::vector<uint8_t> seeded(size_t n, uint8_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t(seed ^ (i * 13));
  return v;
}

uint16_t vram16(uint32_t a) { return uint16_t(g_machine.vdp.vram[a] << 8 | g_machine.vdp.vram[a + 1]); }

// The track of the loader tests (byte +3 = bits; +120 = 0 without the middle
// block), the scenery set's blocks and names, and the flag sentinels.
void loader_fixture(uint8_t bits, bool middle = true, bool demo = true, const char* p1 = "ALICE.",
                    const char* p2 = ".BOB") {
  scenery_fixture(p1, p2, demo);
  gb_rom16(kTrack + 2, bits);
  gb_rom32(kTrack + 92, kLower);
  gb_rom32(kTrack + 108, kFlashData);
  gb_rom32(kTrack + 116, kUpper);
  gb_rom32(kTrack + 120, middle ? kMiddle : 0);
  gb_rom16(kTrack + 152, 0xA003);
  gb_rom16(kTrack + 154, 0x4000);
  gb_rom32(kTrack + 156, kRow55Tiles);
  gb_rom16(kTrack + 160, 0x2000);
  gb_rom32(kTrack + 162, kRow14Tile);
  gb_rom16(kTrack + 166, 0x6000);
  gb_rom32(kTrack + 168, kRow15Tile);
  gb_rom16(kTrack + 172, 0x9C3A);  // +172 for $FF2412, +173 for the flash mask
  gb_rom16(kFlashData + 30, 0x0ACE);
  rom_bytes(kUpper, packed_encode(map_block(kUpperMap)));
  rom_bytes(kMiddle, packed_encode(map_block(kMiddleMap)));
  rom_bytes(kLower, packed_encode(map_block(kLowerMap)));
  rom_bytes(kExtra, packed_encode(map_block(kExtraMap)));
  rom_bytes(kRow55Tiles, seeded(64, 0x5A));
  rom_bytes(kRow14Tile, seeded(32, 0x14));
  rom_bytes(kRow15Tile, seeded(32, 0x15));
  gb_ram8(0xFF2414, kOldFlash);
  gb_ram8(0xFF2418, kOldEffect);
  gb_ram8(0xFF2419, kOldTileset);
  gb_ram16(0xFF2314, kOldFlashMask);
  gb_ram16(0xFF2310, kOldFlashBase);
  gb_ram16(0xFF2412, kOldRoadByte);
  // plane B rows 36 on hold a mark: what the loader leaves of it shows
  for (uint32_t a = 0xF200; a < 0xFB00; a++) g_machine.vdp.vram[a] = 0xA5;
}

// Rows of a mirrored block as the writer must give them: per map row the w
// cells, the fill entry (the first row's last cell) up to 128 - 2w bytes,
// then the cells backwards with the horizontal flip toggled; + cursor, OR attr.
std::vector<uint16_t> mirrored_model(const Map& m, uint16_t cursor, uint16_t attr) {
  const std::vector<uint16_t> map = map_words(m);
  const int w2 = 2 * m.w;
  std::vector<uint16_t> out;
  for (int r = 0; r < m.h; r++)
    for (int x = 0; x < 128; x += 2) {
      uint16_t e;
      if (x < w2) e = map[r * m.w + x / 2];
      else if (x < 128 - w2) e = map[m.w - 1];
      else e = uint16_t(map[r * m.w + (126 - x) / 2] ^ 0x0800);
      out.push_back(uint16_t(uint16_t(e + cursor) | attr));
    }
  return out;
}
std::vector<uint16_t> vram_words(uint32_t at, size_t n) {
  std::vector<uint16_t> v;
  for (size_t i = 0; i < n; i++) v.push_back(vram16(at + 2 * uint32_t(i)));
  return v;
}
std::vector<uint8_t> tile_vram(uint16_t tile, uint32_t count) { return vram(tile * 32u, count * 32u); }

void use_standin() {
  gb_use_table(kStandinTable.data(), uint32_t(kStandinTable.size()));
}
int run_loader() {
  gb_override(0x0010EC, gb_via_dispatcher<0x0010EC>);
  return gb_call(0x002628, GB_TRANSLATED);
}

class RaceGfxLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_bench();
    use_standin();
  }
};

// ---------------------------------------------------------------- listings

TEST_F(RaceGfxLoader, TranslationsMatchTheListings) {
  struct Case {
    const char* name;
    uint32_t address;
    std::function<void()> setup;
  } cases[] = {
      {"default", 0x002628, [] { loader_fixture(0x00); }},
      {"default_without_middle", 0x002628, [] { loader_fixture(0x00, false); }},
      {"bit3", 0x002628, [] { loader_fixture(0x08); }},
      {"bit4", 0x002628, [] { loader_fixture(0x10); }},
      {"bit6", 0x002628, [] { loader_fixture(0x40); }},
      {"bits_5_7_labels", 0x002628, [] { loader_fixture(0xA0, true, false); }},
      {"bits_3_4_5_6_7", 0x002628, [] { loader_fixture(0xF8); }},
      {"rectangle", 0x002BB2, [] {
         machine();
         ram_bytes(0xFF6000, seeded(64, 0x3C));
         g_cpu.A[1] = 0xFF6000; g_cpu.D[1] = 0x1234C800; g_cpu.D[4] = 3; g_cpu.D[5] = 5;
       }},
      {"mirror_fill", 0x002D42, [] {
         machine();
         ram_bytes(0xFF6000, seeded(40, 0x77));
         g_cpu.A[2] = 0xFF6000; g_cpu.A[4] = 0x00FF0803; g_cpu.D[0] = 0xABCD2000; g_cpu.D[6] = 5; g_cpu.D[7] = 4;
         gb_ram16(0xFF22F8, 0x1CD);
       }},
      {"mirror_whole_row", 0x002D42, [] {
         machine();
         ram_bytes(0xFF6000, seeded(280, 0x19));
         g_cpu.A[2] = 0xFF6000; g_cpu.D[0] = 0x6000; g_cpu.D[6] = 70; g_cpu.D[7] = 2;
         gb_ram16(0xFF22F8, 0x5BF);
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gb_differential(c.address, [&] { c.setup(); gb_override(0x0010EC, gb_via_dispatcher<0x0010EC>); }), "")
        << c.name;
}

// ---------------------------------------------------------------- plane B and the cursor

struct VariantCase {
  const char* name;
  uint8_t bits;
  bool middle_ptr;                 // +120 not 0
  uint16_t upper_a1, upper_a2;     // attributes of the rows at $E000
  bool middle_loaded;
  uint16_t middle_a1, middle_a2;   // attributes of the rows at $F200
};
const VariantCase kVariants[] = {
    {"bit3", 0x08, true, 0x4000, 0x6000, true, 0x0000, 0x2000},
    {"bits_3_and_4", 0x18, true, 0x4000, 0x6000, true, 0x0000, 0x2000},
    {"bit4", 0x10, true, 0x0000, 0x2000, true, 0x4000, 0x6000},
    {"bits_4_and_6", 0x50, true, 0x0000, 0x2000, true, 0x4000, 0x6000},
    {"bit6", 0x40, true, 0x0000, 0x2000, true, 0x0000, 0x2000},
    {"none", 0x00, true, 0x0000, 0x2000, true, 0x0000, 0x2000},
    {"none_without_middle", 0x00, false, 0x0000, 0x2000, false, 0, 0},
    {"bits_5_7_without_middle", 0xA0, false, 0x0000, 0x2000, false, 0, 0},
    {"bits_5_7", 0xA0, true, 0x0000, 0x2000, true, 0x0000, 0x2000},
    {"bits_3_5", 0x28, true, 0x4000, 0x6000, true, 0x0000, 0x2000},
    {"bits_4_7", 0x90, true, 0x0000, 0x2000, true, 0x4000, 0x6000},
    {"bits_5_6_7", 0xE0, true, 0x0000, 0x2000, true, 0x0000, 0x2000},
};

class RaceGfxLoaderVariant : public ::testing::TestWithParam<VariantCase> {
 protected:
  void SetUp() override {
    setup_bench();
    use_standin();
  }
};
void PrintTo(const VariantCase& c, std::ostream* os) { *os << c.name; }

TEST_P(RaceGfxLoaderVariant, PlaneBTilesAndFlags) {
  const VariantCase& c = GetParam();
  const bool bit5 = c.bits & 0x20, bit6 = c.bits & 0x40, bit7 = c.bits & 0x80;
  loader_fixture(c.bits, c.middle_ptr);
  ASSERT_EQ(run_loader(), 0);

  // the cursor's way: $1CD, upper, middle (if loaded), 2, lower, 1, 1, extra (bit 5)
  const uint16_t upper = 0x1CD, middle = uint16_t(upper + kUpperMap.tiles);
  const uint16_t row55 = uint16_t(middle + (c.middle_loaded ? kMiddleMap.tiles : 0));
  const uint16_t lower = uint16_t(row55 + 2), row14 = uint16_t(lower + kLowerMap.tiles);
  const uint16_t row15 = uint16_t(row14 + 1), extra = uint16_t(row15 + 1);
  const uint16_t end = uint16_t(extra + (bit5 ? kExtraMap.tiles : 0));
  EXPECT_EQ(ram16(0xFF22F8), end + 3u);  // the scenery set's base block (3 tiles) follows

  // plane B rows 0 .. 2h - 1 and rows 36 on
  std::vector<uint16_t> rows = mirrored_model(kUpperMap, upper, c.upper_a1), again = mirrored_model(kUpperMap, upper, c.upper_a2);
  rows.insert(rows.end(), again.begin(), again.end());
  EXPECT_EQ(vram_words(0xE000, rows.size()), rows);
  if (c.middle_loaded) {
    rows = mirrored_model(kMiddleMap, middle, c.middle_a1);
    again = mirrored_model(kMiddleMap, middle, c.middle_a2);
    rows.insert(rows.end(), again.begin(), again.end());
    EXPECT_EQ(vram_words(0xF200, rows.size()), rows);
    EXPECT_EQ(tile_vram(middle, kMiddleMap.tiles), tile_bytes(kMiddleMap));
  } else {
    EXPECT_EQ(vram(0xF200, 0x900), std::vector<uint8_t>(0x900, 0xA5));  // nothing written at $F200
  }
  EXPECT_EQ(tile_vram(upper, kUpperMap.tiles), tile_bytes(kUpperMap));
  EXPECT_EQ(tile_vram(row55, 2), seeded(64, 0x5A));
  EXPECT_EQ(tile_vram(lower, kLowerMap.tiles), tile_bytes(kLowerMap));
  EXPECT_EQ(tile_vram(row14, 1), seeded(32, 0x14));
  EXPECT_EQ(tile_vram(row15, 1), seeded(32, 0x15));
  if (bit5) {
    EXPECT_EQ(tile_vram(extra, kExtraMap.tiles), tile_bytes(kExtraMap));
  }

  // row 55: cursor OR +152; then ((that + 1) AND $7FF) OR +154
  const uint16_t left = uint16_t(row55 | 0xA003);
  EXPECT_EQ(vram_words(0xFB80, 64), [&] {
    std::vector<uint16_t> v(32, left);
    v.resize(64, uint16_t(((left + 1) & 0x07FF) | 0x4000));
    return v;
  }());
  // rows 56 on: the lower map + cursor + $6000 in one run
  std::vector<uint16_t> low;
  for (uint16_t w : map_words(kLowerMap)) low.push_back(uint16_t(w + lower + 0x6000));
  EXPECT_EQ(vram_words(0xFC00, low.size()), low);
  // plane A rows 14 and 15
  EXPECT_EQ(vram_words(0xC700, 64), std::vector<uint16_t>(64, uint16_t(row14 | 0x2000)));
  EXPECT_EQ(vram_words(0xC780, 32), std::vector<uint16_t>(32, uint16_t(row15 | 0x6000)));

  // flags
  EXPECT_EQ(glue_peek8(0xFF2414), bit7 ? 0xFFu : 0u);
  EXPECT_EQ(ram16(0xFF2314), bit7 ? 0x3A00u : kOldFlashMask);
  EXPECT_EQ(ram16(0xFF2310), bit7 ? 0x0ACEu : kOldFlashBase);
  EXPECT_EQ(glue_peek8(0xFF2418), bit5 ? 0xFFu : kOldEffect);
  EXPECT_EQ(glue_peek8(0xFF2419), bit5 ? (bit6 ? 0xFFu : 0u) : kOldTileset);
  EXPECT_EQ(ram16(0xFF2412), bit5 ? 0x9C00u : kOldRoadByte);  // only the way through $002BEC sets it
}

INSTANTIATE_TEST_SUITE_P(Table, RaceGfxLoaderVariant, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- call sites

// Calls out of the loader as the translation makes them: (callee, call site),
// the site taken from the return address the call pushed.
std::vector<std::pair<uint32_t, uint32_t>> s_calls;
template <uint32_t Target>
void logged_call() {
  const uint32_t ret = m68k_read32(g_cpu.A[7]);
  const uint32_t length = Target == 0x002D42 || Target == 0x002BB2 ? 4 : 6;  // BSR.W or JSR abs.L
  if (ret >= 0x002628 && ret <= 0x002BB2) s_calls.push_back({Target, ret - length});
  if constexpr (Target == 0x0010EC) gb_via_dispatcher<0x0010EC>();
  if constexpr (Target == 0x004512) func_004512();
  if constexpr (Target == 0x002D42) func_002D42();
  if constexpr (Target == 0x002BB2) func_002BB2();
}

TEST_F(RaceGfxLoader, CallsPushTheirSitesReturnAddresses) {
  using Calls = std::vector<std::pair<uint32_t, uint32_t>>;
  auto block = [](uint32_t unpack, uint32_t row1, uint32_t row2, uint32_t dma) {
    return Calls{{0x004512, unpack}, {0x002D42, row1}, {0x002D42, row2}, {0x0010EC, dma}};
  };
  auto join = [](std::initializer_list<Calls> parts) {
    Calls all;
    for (const Calls& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  };
  const Calls rest = {{0x0010EC, 0x002A08}, {0x004512, 0x002A1C}, {0x0010EC, 0x002A50},
                      {0x0010EC, 0x002A6E}, {0x0010EC, 0x002AC8}, {0x0010EC, 0x002AFA}};
  const Calls extra = {{0x004512, 0x002B50}, {0x002BB2, 0x002B84}, {0x002BB2, 0x002B8C}, {0x0010EC, 0x002BAA}};
  struct {
    uint8_t bits;
    bool middle;
    Calls calls;
  } cases[] = {
      {0x00, true, join({block(0x269A, 0x26C4, 0x26CC, 0x26E8), block(0x2708, 0x2732, 0x273A, 0x2756), rest})},
      {0x20, false, join({block(0x269A, 0x26C4, 0x26CC, 0x26E8), rest, extra})},
      {0x08, true, join({block(0x276E, 0x279A, 0x27A2, 0x27BE), block(0x27D2, 0x27FC, 0x2804, 0x2820), rest})},
      {0x10, true, join({block(0x2838, 0x2862, 0x286A, 0x2886), block(0x289A, 0x28C6, 0x28CE, 0x28EA), rest})},
      {0x60, true, join({block(0x2902, 0x292C, 0x2934, 0x2950), block(0x2964, 0x298E, 0x2996, 0x29B2), rest, extra})},
  };
  for (const auto& c : cases) {
    gb_reset();
    use_standin();
    loader_fixture(c.bits, c.middle);
    s_calls.clear();
    gb_override(0x0010EC, logged_call<0x0010EC>);
    gb_override(0x004512, logged_call<0x004512>);
    gb_override(0x002D42, logged_call<0x002D42>);
    gb_override(0x002BB2, logged_call<0x002BB2>);
    ASSERT_EQ(gb_call(0x002628, GB_TRANSLATED), 0);
    EXPECT_EQ(s_calls, c.calls) << int(c.bits);
  }
}

// ---------------------------------------------------------------- fixed tiles and plane A

TEST_F(RaceGfxLoader, FixedTilesAndPlaneA) {
  for (bool bit5 : {false, true}) {
    gb_reset();
    use_standin();
    loader_fixture(bit5 ? 0x20 : 0x00);
    ASSERT_EQ(run_loader(), 0);
    std::vector<uint8_t> tiles(0xA0, 0x55);
    for (uint32_t i = 0; i < 0x40; i += 2) tiles[i] = 0x80, tiles[i + 1] = 0x03;
    std::fill(tiles.begin() + 0x40, tiles.begin() + 0x60, 0);
    EXPECT_EQ(vram(0, 0xA0), tiles) << bit5;

    // plane A: tile 2 everywhere but row 13 ($8003), row 14, the left half of
    // row 15 and (bit 5) the extra block twice at row 16, columns 0 and 32
    const uint16_t extra = uint16_t(0x1CD + kUpperMap.tiles + kMiddleMap.tiles + 2 + kLowerMap.tiles + 2);
    const std::vector<uint16_t> map = map_words(kExtraMap);
    for (uint32_t row = 0; row < 64; row++)
      for (uint32_t col = 0; col < 64; col++) {
        uint16_t want = 2;
        if (row == 13) want = 0x8003;
        if (row == 14 || (row == 15 && col < 32)) continue;
        const uint32_t rr = row - 16, cc = col & 31;
        // the extra block: word +0 rows of word +2 cells
        if (bit5 && row >= 16 && rr < kExtraMap.w && cc < kExtraMap.h)
          want = uint16_t(map[rr * kExtraMap.h + cc] + extra + 0x8000);
        ASSERT_EQ(vram16(0xC000 + row * 128 + col * 2), want) << bit5 << " row " << row << " col " << col;
      }
  }
}

// ---------------------------------------------------------------- the writers

TEST_F(RaceGfxLoader, RectangleWriterGivesBackSignExtendedRegisters) {
  machine();
  ram_bytes(0xFF6000, seeded(30, 0x3C));
  g_cpu.A[1] = 0xFF6000;
  g_cpu.D[1] = 0x1234C800;
  g_cpu.D[4] = 0x00000003;
  g_cpu.D[5] = 0xFFFF0005;
  g_cpu.D[0] = 0x00008001;
  g_cpu.D[7] = 0x7FFF7FFF;
  const M68kCpu before = g_cpu;
  ASSERT_EQ(gb_call(0x002BB2, GB_TRANSLATED), 0);
  for (int r = 0; r < 8; r++)
    EXPECT_EQ(g_cpu.D[r], uint32_t(int32_t(int16_t(before.D[r])))) << "D" << r;
  EXPECT_EQ(g_cpu.D[1], 0xFFFFC800u);
  EXPECT_EQ(g_cpu.A[1], 0xFF6000u);
  EXPECT_EQ(g_cpu.A[2], 0xFF6000u + 30);
  EXPECT_EQ(g_cpu.A[7], before.A[7]);
  const std::vector<uint8_t> src = seeded(30, 0x3C);
  for (uint32_t r = 0; r < 3; r++) {
    EXPECT_EQ(vram(0xC800 + 128 * r, 10), std::vector<uint8_t>(src.begin() + 10 * r, src.begin() + 10 * r + 10)) << r;
    EXPECT_EQ(vram(0xC800 + 128 * r + 10, 2), std::vector<uint8_t>(2, 0)) << r;
  }
}

TEST_F(RaceGfxLoader, MirroredRowsKeepEveryRegister) {
  struct {
    const char* name;
    Map map;
  } cases[] = {{"fill_cells", {5, 2, 8, 0x21}}, {"one_cell", {1, 1, 4, 0x32}},
               {"half_row", {32, 1, 8, 0x43}}, {"whole_row", {64, 2, 8, 0x54}}, {"wider_than_row", {70, 1, 8, 0x65}}};
  for (const auto& c : cases) {
    gb_reset();
    use_standin();
    machine();
    const std::vector<uint16_t> map = map_words(c.map);
    for (size_t i = 0; i < map.size(); i++) gb_ram16(0xFF6000 + 2 * uint32_t(i), map[i]);
    gb_ram16(0xFF22F8, 0x1D3);
    m68k_write32(kVdp + 4, 0x60000003);
    g_cpu.A[2] = 0xFF6000;
    g_cpu.A[4] = 0xDEAD0000u | map[c.map.w - 1];
    g_cpu.D[0] = 0x12342000;
    g_cpu.D[6] = c.map.w;
    g_cpu.D[7] = c.map.h;
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(0x002D42, GB_TRANSLATED), 0) << c.name;
    EXPECT_EQ(vram_words(0xE000, 64u * c.map.h), mirrored_model(c.map, 0x1D3, 0x2000)) << c.name;
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], before.D[r]) << c.name << " D" << r;
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.A[r], before.A[r]) << c.name << " A" << r;
  }
}

// A cell already flipped shows unflipped in the right half; the fill entry
// and the mirrored cells get the cursor and the attribute too.
TEST_F(RaceGfxLoader, MirroredRowFlipsAndFill) {
  machine();
  gb_ram16(0xFF6000, 0x0801);  // flipped tile 1
  gb_ram16(0xFF6002, 0x0002);
  gb_ram16(0xFF22F8, 0x100);
  m68k_write32(kVdp + 4, 0x60000003);
  g_cpu.A[2] = 0xFF6000;
  g_cpu.A[4] = 0x0007;
  g_cpu.D[0] = 0x8000;
  g_cpu.D[6] = 2;
  g_cpu.D[7] = 1;
  ASSERT_EQ(gb_call(0x002D42, GB_TRANSLATED), 0);
  const std::vector<uint16_t> row = vram_words(0xE000, 64);
  EXPECT_EQ(row[0], 0x8901u);
  EXPECT_EQ(row[1], 0x8102u);
  for (int x = 2; x < 62; x++) EXPECT_EQ(row[x], 0x8107u) << x;
  EXPECT_EQ(row[62], 0x8902u);
  EXPECT_EQ(row[63], 0x8101u);  // the flip toggled off
}

// ---------------------------------------------------------------- on into the scenery set

TEST_F(RaceGfxLoader, LabelsOrPictureAfterTheLoader) {
  // bit 5 clear: straight to $002BFC, names as labels, $FF2412 left alone
  loader_fixture(0x00, true, false, "ALICE.", ".BOB");
  ASSERT_EQ(run_loader(), 0);
  EXPECT_EQ(vram(0x3520, 12 * 32), label_vram("    ALICE   "));  // tile $1A9
  EXPECT_EQ(vram(0x1BB * 32, 12 * 32), label_vram("            "));
  EXPECT_EQ(ram16(0xFF2412), kOldRoadByte);
  const std::vector<uint8_t> f = font();
  const std::vector<uint8_t> font_part(f.begin() + 0x400, f.begin() + 0x440);
  EXPECT_EQ(peek_bytes(0xFF9F48 + 0x400, 64), font_part);  // the font, unpacked after the label

  // demonstration race on the bit-5 path: no font, the picture at tile $1A9
  gb_reset();
  use_standin();
  loader_fixture(0x20, true, true);
  ASSERT_EQ(run_loader(), 0);
  const std::vector<uint8_t> pic = tile_block(6, 0x10);
  EXPECT_EQ(vram(0x1A9 * 32, 6 * 32), std::vector<uint8_t>(pic.begin() + 16, pic.end()));
  EXPECT_EQ(peek_bytes(0xFF9F48 + 0x400, 64), std::vector<uint8_t>(64, 0));  // no font
  EXPECT_EQ(ram16(0xFF2412), 0x9C00u);
}

}  // namespace
