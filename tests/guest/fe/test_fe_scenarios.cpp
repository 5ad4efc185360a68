// The front-end helpers and screen routines on the game's own system library
// (the whole dispatch table, callees translated): the worked cases and edge
// cases of the front-end mode, the loaders, display objects, the cell upload
// and the palette core.
#include <array>

#include "fe_fixture.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"

using namespace fe_fixture;

namespace {

class FeScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_game_table();
    machine();
  }
};

uint8_t vdp_reg(int r) { return g_machine.vdp.reg[r]; }

// ---------------------------------------------------------------- front-end mode

TEST_F(FeScenario, ModeClearsVideoAndDropsTheQueue) {
  for (uint32_t a = 0; a < 0x10000; a++) g_machine.vdp.vram[a] = uint8_t(a * 7 + 1);
  for (uint32_t i = 0; i < 40; i++) g_machine.vdp.vsram[i] = uint16_t(i + 1);
  for (uint32_t i = 0; i < 64; i++) g_machine.vdp.cram[i] = 0x0EEE;
  for (uint32_t i = 0; i < 64; i++) gb_ram16(kPalette + 2 * i, 0x0AAA);
  // Three transfers queued: palette to CRAM and two VRAM rows.
  g_cpu.A[0] = kPalette;
  for (int k = 0; k < 3; k++) {
    g_cpu.D[0] = 16;
    g_cpu.D[1] = uint32_t(0x2000 * k);
    g_cpu.D[2] = k == 0 ? 0x0080C000u : 0x00804000u;
    ASSERT_EQ(gb_call(0x001272, GB_TRANSLATED), 0);
  }
  ASSERT_EQ(fe_dma_queue().size(), 3u);
  // Registers 6, 8, 9, 14 and their shadows as a previous scene left them.
  for (int r : {6, 8, 9, 14}) {
    m68k_write16(kVdp + 4, uint16_t(0x8000 + 0x100 * r + 0x11 * r));
    gb_ram16(0xFF0106 + 2 * r, uint16_t(0x8000 + 0x100 * r + 0x11 * r));
  }
  gb_ram16(kTileCursor, 0x0321);
  g_cpu.SR = 0x2304;
  const M68kCpu before = g_cpu;

  ASSERT_EQ(gb_call(0x01F508, GB_TRANSLATED), 0);

  EXPECT_EQ(g_cpu.SR, before.SR);
  for (int i = 1; i <= 6; i++) EXPECT_EQ(g_cpu.A[i], before.A[i]) << "A" << i;
  for (int i = 2; i <= 4; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]) << "D" << i;
  EXPECT_EQ(g_cpu.A[7], before.A[7]);
  EXPECT_EQ(ram16(kTileCursor), 0x0321);
  EXPECT_EQ(ram32(0xFF0002), 0u);
  EXPECT_TRUE(fe_dma_queue().empty());
  // A flush afterwards sends nothing: video memory stays clear.
  ASSERT_EQ(gb_call(0x0012F0, GB_TRANSLATED), 0);
  for (uint32_t a = 0; a < 0x10000; a++) ASSERT_EQ(g_machine.vdp.vram[a], 0) << a;
  EXPECT_EQ(fe_vsram(), std::vector<uint16_t>(40, 0));
  EXPECT_EQ(fe_cram(), std::vector<uint16_t>(64, 0));
  EXPECT_EQ(fe_line_table(kPalette, 64), std::vector<uint16_t>(64, 0));
  // The table's registers and shadows; register 1 ends with the display off.
  const std::array<std::pair<int, uint8_t>, 15> table = {{{0, 0x14}, {1, 0x24}, {2, 0x30}, {3, 0x2C}, {4, 0x07},
                                                           {5, 0x54}, {7, 0x00}, {10, 0x00}, {11, 0x00}, {12, 0x81},
                                                           {13, 0x2B}, {16, 0x11}, {15, 0x02}, {17, 0x00}, {18, 0x9C}}};
  for (const auto& [r, v] : table) {
    EXPECT_EQ(vdp_reg(r), v) << "register " << r;
    EXPECT_EQ(ram16(0xFF0106 + 2 * r), 0x8000 + 0x100 * r + v) << "shadow " << r;
  }
  for (int r : {6, 8, 9, 14}) {
    EXPECT_EQ(vdp_reg(r), uint8_t(0x11 * r)) << "register " << r;
    EXPECT_EQ(ram16(0xFF0106 + 2 * r), 0x8000 + 0x100 * r + 0x11 * r) << "shadow " << r;
  }
  // The layout words derived anew: 128 bytes a row, 64 rows, 80 sprites.
  EXPECT_EQ(ram16(0xFF01C8), 0xC000);
  EXPECT_EQ(ram16(0xFF01CA), 0xE000);
  EXPECT_EQ(ram16(0xFF01CE), 128);
  EXPECT_EQ(ram16(0xFF01D0), 64);
  EXPECT_EQ(ram16(0xFF01D6), 80);
}

// ---------------------------------------------------------------- loaders

TEST_F(FeScenario, TwoLoadsInARowFollowEachOther) {
  struct Load {
    uint32_t address, block;
    std::vector<uint8_t> bytes;
    uint16_t tiles;
    uint8_t seed;
  };
  FeObjectBlock objects{{{{0, 0, 0, 0}}}, 3, 0x70};
  const std::vector<Load> loads = {{0x02086C, 0xFF5000, fe_picture_bytes({1, 1, {0}, 5, 0x20, {}}), 5, 0x20},
                                   {0x02088C, 0xFF6000, fe_object_block_bytes(objects), 3, 0x70}};
  gb_ram16(kTileCursor, 0x0030);
  uint16_t expect_first = 0x0030;
  for (const Load& l : loads) {
    gb_ram_bytes(l.block, l.bytes);
    g_cpu.A[0] = l.block;
    g_cpu.D[5] = 0xABCD0000;
    ASSERT_EQ(gb_call(l.address, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[5], 0xABCD0000u | expect_first) << std::hex << l.address;
    EXPECT_EQ(g_cpu.D[1] & 0xFFFF, uint32_t(expect_first) * 32);
    for (uint32_t k = 0; k < l.tiles; k++) {
      const std::vector<uint8_t> tile = fe_tile(l.seed, k);
      EXPECT_EQ(std::vector<uint8_t>(g_machine.vdp.vram + (expect_first + k) * 32,
                                     g_machine.vdp.vram + (expect_first + k) * 32 + 32),
                tile)
          << "tile " << k;
    }
    expect_first = uint16_t(expect_first + l.tiles);
  }
  EXPECT_EQ(ram16(kTileCursor), 0x0038);
}

// The pre-race picture: with two players the maps lie at rows 1 and 15, the
// second with the first tile OR $4000 added; every other cell holds the
// first tile. With one player, one map at row 8.
TEST_F(FeScenario, PrePictureLayouts) {
  const FePicture p{3, 2, {0x0000, 0x0001, 0x0802, 0x2003, 0x0004, 0x8005}, 6, 0x20,
                    {0x0005, 0x0004, 0x1003, 0x0002, 0x0001, 0x0000}};
  for (bool two : {false, true}) {
    SetUp();
    gb_rom_bytes(0x0B4044, packed_encode(fe_picture_bytes(p)));
    gb_ram16(0xFF189E, two ? 0xFFFF : 0);
    gb_ram16(kTileCursor, 0x0010);
    g_cpu.A[4] = 0xFF4000;
    g_cpu.D[6] = 5;
    ASSERT_EQ(gb_call(0x0207F2, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[5] & 0xFFFF, two ? 0x4010u : 0x0010u);
    const uint32_t row1 = two ? 1 : 8;
    for (uint32_t r = 0; r < 64; r++)
      for (uint32_t c = 0; c < 64; c++) {
        uint16_t want = 0x0010;
        if (r >= row1 && r < row1 + 2 && c >= 5 && c < 8) want = uint16_t(p.map[(r - row1) * 3 + (c - 5)] + 0x0010);
        if (two && r >= 15 && r < 17 && c >= 5 && c < 8) want = uint16_t(p.extra_maps[(r - 15) * 3 + (c - 5)] + 0x4010);
        ASSERT_EQ(fe_ram_cell(kPlaneImage, c, r), want) << (two ? "two" : "one") << " c" << c << " r" << r;
      }
    EXPECT_EQ(ram16(kTileCursor), 0x0016);
  }
}

// The background picture of 28 rows: the image goes to $E000 whole, then
// image rows 9 to 12 to plane rows 28 to 31.
TEST_F(FeScenario, BackgroundRepeatsRowsNineOnBelowThePicture) {
  FePicture p{4, 28, {}, 5, 0x30, {}};
  for (uint16_t i = 0; i < 4 * 28; i++) p.map.push_back(uint16_t((i % 5) | ((i / 4) << 11 & 0x1800)));
  gb_rom_bytes(0x0B0702, packed_encode(fe_picture_bytes(p)));
  gb_ram16(kTileCursor, 1);
  g_cpu.A[4] = kPlaneImage;
  ASSERT_EQ(gb_call(0x01FC5A, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.A[4], kPlaneImage);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x2000u);
  EXPECT_EQ(g_cpu.D[5] & 0xFFFF, 1u);
  auto image_cell = [&](uint32_t c, uint32_t r) -> uint16_t {
    return (r < 28 && c < 4) ? uint16_t(p.map[r * 4 + c] + 1) : 1;
  };
  for (uint32_t r = 0; r < 64; r++)
    for (uint32_t c = 0; c < 64; c++) {
      const uint16_t want = (r >= 28 && r < 32) ? image_cell(c, r - 28 + 9) : image_cell(c, r);
      ASSERT_EQ(fe_vram_cell(0xE000, c, r), want) << "c" << c << " r" << r;
    }
}

// Two cells naming source tile 5 with different flips, cursor 100: tiles 100
// and 101 both receive source tile 5, the map becomes $0864 $1065, and the
// rows go to the name table; every register is kept.
TEST_F(FeScenario, CellUploadGivesEveryCellItsOwnTile) {
  gb_ram_words(0xFF6000, {0x0805, 0x1005});
  for (uint32_t k = 0; k < 8; k++) gb_ram_bytes(0xFF7000 + 32 * k, fe_tile(0x50, k));
  gb_ram16(kTileCursor, 100);
  g_cpu.A[0] = 0xFF6000;
  g_cpu.A[1] = 0xFF7000;
  g_cpu.D[1] = 2;
  g_cpu.D[2] = 1;
  g_cpu.D[3] = 2;
  g_cpu.D[7] = 0xC000 + 3 * 128 + 8;
  g_cpu.SR = 0x2700;
  const M68kCpu before = g_cpu;
  ASSERT_EQ(gb_call(0x01FB94, GB_TRANSLATED), 0);
  for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]) << "D" << i;
  for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.A[i], before.A[i]) << "A" << i;
  EXPECT_EQ(ram16(0xFF6000), 0x0864);
  EXPECT_EQ(ram16(0xFF6002), 0x1065);
  EXPECT_EQ(ram16(kTileCursor), 102);
  for (uint32_t t : {100u, 101u})
    EXPECT_EQ(std::vector<uint8_t>(g_machine.vdp.vram + t * 32, g_machine.vdp.vram + t * 32 + 32), fe_tile(0x50, 5));
  EXPECT_EQ(fe_vram_cell(0xC000, 4, 3), 0x0864);
  EXPECT_EQ(fe_vram_cell(0xC000, 5, 3), 0x1065);
}

// With D7 = $C000 the rows of a 1 x 3 map go to $C000, $C080, $C100.
TEST_F(FeScenario, CellUploadRowsFollowTheRowStride) {
  gb_ram_words(0xFF6000, {0x0001, 0x0002, 0x0003});
  gb_ram16(kTileCursor, 7);
  g_cpu.A[0] = 0xFF6000;
  g_cpu.A[1] = 0xFF7000;
  g_cpu.D[1] = 1;
  g_cpu.D[2] = 3;
  g_cpu.D[3] = 3;
  g_cpu.D[7] = 0xC000;
  ASSERT_EQ(gb_call(0x01FB94, GB_TRANSLATED), 0);
  for (uint32_t r = 0; r < 3; r++) EXPECT_EQ(fe_vram_cell(0xC000, 0, r), 7 + r) << r;
}

// ---------------------------------------------------------------- display objects

constexpr uint32_t kBlock = 0xFFA000;
constexpr uint32_t kPool = 0xFF6000;

void reset_pool(uint16_t capacity) {
  gb_ram16(0xFF01D6, capacity);
  g_cpu.A[2] = kPool;
  ASSERT_EQ(gb_call(0x001C82, GB_TRANSLATED), 0);
}
void emit(uint16_t object, uint16_t d5 = 0, uint16_t x = 0x80, uint16_t y = 0x80) {
  g_cpu.A[0] = kBlock;
  g_cpu.A[2] = kPool;
  g_cpu.D[0] = object;
  g_cpu.D[5] = d5;
  g_cpu.D[6] = x;
  g_cpu.D[7] = y;
  ASSERT_EQ(gb_call(0x0206AE, GB_TRANSLATED), 0);
}

TEST_F(FeScenario, PiecesBecomeSpritesLatestInFront) {
  FeObjectBlock b{{{{-16, 0x05AB, 0x0001, 4}, {0, 0x0000, 0x0002, 0}, {8, 0x0F00, 0x2003, -8}}}, 1, 0x40};
  gb_ram_bytes(kBlock, fe_object_block_bytes(b));
  reset_pool(80);
  emit(0, 0x0100, 0x0090, 0x0080);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  EXPECT_EQ(g_cpu.A[0], kBlock);
  // The display list: sprite 3 (the last piece) first, then 2, then 1.
  EXPECT_EQ(glue_peek8(kPool + 0), 3u);
  EXPECT_EQ(glue_peek8(kPool + 4 + 2), 2u);
  EXPECT_EQ(glue_peek8(kPool + 4 + 1), 1u);
  EXPECT_EQ(glue_peek8(kPool + 4 + 0), 0u);
  EXPECT_EQ(glue_peek8(kPool + 2), 3u);
  // Sprite 1: y -16 + 128 = 112, size low byte cleared, tile + D5, x + D6.
  EXPECT_EQ(fe_line_table(kPool + 86, 4), (std::vector<uint16_t>{112, 0x0500, 0x0101, 0x0094}));
  EXPECT_EQ(fe_line_table(kPool + 86 + 16, 4), (std::vector<uint16_t>{136, 0x0F00, 0x2103, 0x0088}));
}

TEST_F(FeScenario, AFullPoolDropsTheRestSilently) {
  FeObjectBlock b{{{{0, 0, 1, 0}, {0, 0, 2, 0}}, {{0, 0, 3, 0}, {0, 0, 4, 0}, {0, 0, 5, 0}, {0, 0, 6, 0}, {0, 0, 7, 0}}},
                  1, 0x40};
  gb_ram_bytes(kBlock, fe_object_block_bytes(b));
  reset_pool(4);
  emit(0);
  emit(1);
  EXPECT_EQ(glue_peek8(kPool + 2), 4u);   // two stored of five
  EXPECT_EQ(glue_peek8(kPool + 1), 0u);   // no free sprite left
  EXPECT_EQ(glue_peek8(kPool + 0), 4u);
  EXPECT_EQ(ram16(kPool + 86 + 24 + 4), 4);  // sprite 4 holds the second piece of object 1
  EXPECT_EQ(g_cpu.D[3] & 0xFFFF, 7u);    // D3 holds the last piece offered
}

TEST_F(FeScenario, LookupGivesThePieceList) {
  FeObjectBlock b{{{{0, 0, 1, 0}}, {{0, 0, 2, 0}, {0, 0, 3, 0}}, {{0, 0, 4, 0}}}, 1, 0x40};
  gb_ram_bytes(kBlock, fe_object_block_bytes(b));
  g_cpu.A[0] = kBlock;
  g_cpu.D[0] = 0x77770002;
  ASSERT_EQ(gb_call(0x0207D6, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.A[1], kBlock + fe_object_pieces(b, 2));
  EXPECT_EQ(g_cpu.A[0], kBlock);
  EXPECT_EQ(g_cpu.D[0], 0x77770002u);
  EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 4u);
}

// Pieces into plane cells: the size entry (3, 1) fills 8 cells in four
// columns of two; offsets of -12, +12 and 7 pixels are -1, +1 and 0 cells;
// tile $8405 with D5 = $0100 writes $0105 and up.
TEST_F(FeScenario, PiecesIntoCells) {
  struct Row {
    int16_t x;
    int32_t column;
  };
  for (const Row& r : {Row{-12, -1}, Row{12, 1}, Row{7, 0}}) {
    SetUp();
    const std::vector<FePiece> piece = {{-12, 0x0D00, 0x8405, r.x}};
    FeObjectBlock b{{piece}, 1, 0x40};
    gb_ram_bytes(kBlock, fe_object_block_bytes(b));
    for (uint32_t i = 0; i < 0x2000; i += 2) gb_ram16(0xFF4000 + i, 0xEEEE);
    g_cpu.A[0] = kBlock;
    g_cpu.A[1] = 0xFF4000;
    g_cpu.D[0] = 0;
    g_cpu.D[3] = 128;
    g_cpu.D[5] = 0x0001'0100;
    g_cpu.D[6] = 10;
    g_cpu.D[7] = 0x0001'FFFF & 0x0001'0006;
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(0x0208AC, GB_TRANSLATED), 0);
    uint32_t written = 0;
    for (uint32_t row = 0; row < 64; row++)
      for (uint32_t col = 0; col < 64; col++)
        if (fe_ram_cell(0xFF4000, col, row) != 0xEEEE) written++;
    EXPECT_EQ(written, 8u);
    // Column-major from (10 + column, 6 - 1).
    const uint32_t c0 = uint32_t(10 + r.column), r0 = 5;
    for (uint32_t k = 0; k < 8; k++) EXPECT_EQ(fe_ram_cell(0xFF4000, c0 + k / 2, r0 + k % 2), 0x0105 + k) << k;
    // D3-D7 come back sign-extended from their words.
    EXPECT_EQ(g_cpu.D[5], 0x00000100u);
    EXPECT_EQ(g_cpu.D[7], 0x00000006u);
    EXPECT_EQ(g_cpu.A[1], before.A[1]);
    EXPECT_EQ(g_cpu.A[0], before.A[0]);
  }
}

TEST_F(FeScenario, CellObjectsRestoreWordsSignExtended) {
  FeObjectBlock b{{{{0, 0, 1, 0}}}, 1, 0x40};
  gb_ram_bytes(kBlock, fe_object_block_bytes(b));
  g_cpu.A[0] = kBlock;
  g_cpu.A[1] = 0xFF4000;
  g_cpu.D[0] = 0;
  g_cpu.D[3] = 0x0001'0080;
  g_cpu.D[4] = 0x0001'FFFF;
  ASSERT_EQ(gb_call(0x0208AC, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[4], 0xFFFFFFFFu);
  EXPECT_EQ(g_cpu.D[3], 0x00000080u);
}

// Objects with three pieces or fewer are sprites only; from four pieces on,
// the last three go into the plane A image and one row is queued.
TEST_F(FeScenario, LastThreePiecesGoIntoThePlane) {
  for (size_t n : {1u, 3u, 4u, 6u}) {
    SetUp();
    std::vector<FePiece> pieces;
    for (size_t i = 0; i < n; i++) pieces.push_back({0, 0x0000, uint16_t(i + 1), int16_t(8 * i)});
    FeObjectBlock b{{pieces}, 1, 0x40};
    gb_ram_bytes(kBlock, fe_object_block_bytes(b));
    reset_pool(80);
    g_cpu.A[0] = kBlock;
    g_cpu.A[4] = 0xFF3000;
    g_cpu.D[0] = 0;
    g_cpu.D[5] = 0;
    g_cpu.D[6] = 0x0080 + 16;
    g_cpu.D[7] = 0x0080 + 40;
    ASSERT_EQ(gb_call(0x0206EE, GB_TRANSLATED), 0);
    const size_t sprites = n <= 3 ? n : n - 3;
    EXPECT_EQ(glue_peek8(kPool + 2), sprites) << n;
    EXPECT_EQ(fe_dma_queue().size(), n <= 3 ? 0u : 1u) << n;
    if (n > 3) {
      for (size_t k = 0; k < 3; k++)
        EXPECT_EQ(fe_ram_cell(0xFF3000 + 1400, 2 + uint32_t(n - 3 + k), 5), n - 3 + k + 1) << n << " " << k;
    }
  }
}

// Vertical origin 236 with the first remaining piece at offset 0: origin row
// 13, y = 108, $FFFC into entries 103 to 118 of options_vscroll, and the 12
// cells of row 13 from the origin column queued for plane A.
TEST_F(FeScenario, PlaneRowScrollsToTheExactLine) {
  std::vector<FePiece> pieces = {{4, 0, 1, 0}, {0, 0, 2, 0}, {0, 0, 3, 8}, {0, 0, 4, 16}};
  FeObjectBlock b{{pieces}, 1, 0x40};
  gb_ram_bytes(kBlock, fe_object_block_bytes(b));
  for (uint32_t i = 0; i < 240; i++) gb_ram16(kVscroll + 2 * i, 0x1111);
  reset_pool(80);
  g_cpu.A[0] = kBlock;
  g_cpu.A[4] = 0xFF3000;
  g_cpu.D[0] = 0;
  g_cpu.D[5] = 0x0200;
  g_cpu.D[6] = 0x0080 + 24;
  g_cpu.D[7] = 236;
  ASSERT_EQ(gb_call(0x0206EE, GB_TRANSLATED), 0);
  const std::vector<uint16_t> table = fe_line_table(kVscroll, 240);
  for (uint32_t e = 0; e < 240; e++) EXPECT_EQ(table[e], (e >= 103 && e <= 118) ? 0xFFFC : 0x1111) << e;
  const std::vector<FeDmaEntry> q = fe_dma_queue();
  ASSERT_EQ(q.size(), 1u);
  const uint32_t r = 13 * 128 + 2 * 3;
  EXPECT_EQ(q[0], (FeDmaEntry{12, 0xFF3000 + 1400 + r, fe_vram_dma_command(0xC000 + r)}));
  EXPECT_EQ(fe_ram_cell(0xFF3000 + 1400, 3, 13), 0x0202);
  EXPECT_EQ(fe_ram_cell(0xFF3000 + 1400, 5, 13), 0x0204);
  EXPECT_EQ(g_cpu.D[7], 236u);
}

// ---------------------------------------------------------------- palette core

void targets(uint8_t level) {
  for (uint32_t n = 0; n < 4; n++)
    for (uint32_t c = 0; c < 16; c++) gb_ram16(0xFF7000 + 32 * n + 2 * c, fe_colour(level, level, level));
  g_cpu.A[0] = 0xFF7000;
  g_cpu.A[1] = 0xFF7020;
  g_cpu.A[2] = 0xFF7040;
  g_cpu.A[3] = 0xFF7060;
}

// Level 0 to 7 completes on the seventh call (D3.w = 0 only then); every
// call queues one 64-word CRAM transfer of the whole buffer, mask 0 too.
TEST_F(FeScenario, FadeCompletesOnTheSeventhStep) {
  for (uint16_t mask : {0x000F, 0x0000}) {
    SetUp();
    targets(7);
    for (uint32_t i = 0; i < 64; i++) gb_ram16(kPalette + 2 * i, 0);
    for (int call = 1; call <= 8; call++) {
      g_cpu.A[4] = kPalette;
      g_cpu.D[0] = mask;
      ASSERT_EQ(gb_call(0x0203E0, GB_TRANSLATED), 0);
      const bool done = mask == 0 || call >= 7;
      EXPECT_EQ((g_cpu.D[3] & 0xFFFF) == 0, done) << "mask " << mask << " call " << call;
      const uint8_t level = mask == 0 ? 0 : uint8_t(std::min(call, 7));
      EXPECT_EQ(ram16(kPalette + 62), fe_colour(level, level, level)) << call;
      const std::vector<FeDmaEntry> q = fe_dma_queue();
      ASSERT_EQ(q.size(), size_t(call));
      EXPECT_EQ(q.back(), (FeDmaEntry{64, kPalette, 0xC0000080}));
      EXPECT_EQ(g_cpu.A[4], kPalette);
      EXPECT_EQ(g_cpu.A[0], 0xFF7000u);
    }
  }
}

// The palette object with +52 = 2 steps on every third call and raises its
// phase on the call whose step completes the fade, not before or after.
TEST_F(FeScenario, PaletteObjectStepsEveryThirdCall) {
  const uint32_t obj = 0xFF2554;
  gb_ram16(obj + 0, 4);
  gb_ram16(obj + 50, 0);
  gb_ram16(obj + 52, 2);
  gb_ram16(obj + 54, 0x000F);
  for (uint32_t c = 0; c < 16; c++) {
    gb_ram16(obj + 56 + 2 * c, fe_colour(7, 7, 7));
    gb_ram16(obj + 88 + 2 * c, fe_colour(0, 7, 0));
  }
  for (uint32_t i = 0; i < 64; i++) gb_ram16(kPalette + 2 * i, 0);
  g_cpu.D[4] = 0x0001'8000;
  int steps = 0;
  for (int call = 1; call <= 21; call++) {
    g_cpu.A[4] = obj;
    const size_t queued = fe_dma_queue().size();
    ASSERT_EQ(gb_call(0x02038E, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
    const bool stepped = fe_dma_queue().size() != queued;
    EXPECT_EQ(stepped, call % 3 == 1) << call;
    if (stepped) steps++;
    EXPECT_EQ(ram16(obj), steps >= 7 ? 5 : 4) << call;
    if (call == 1) {
      EXPECT_EQ(g_cpu.D[4], 0xFFFF8000u);  // D4-D7 come back from words
    }
    if (fe_dma_queue().size() == 16) gb_ram32(0xFF0002, 0);
  }
  // Lines 2 and 3 followed targets A and B, as lines 0 and 1 did.
  EXPECT_EQ(ram16(kPalette + 64), fe_colour(7, 7, 7));
  EXPECT_EQ(ram16(kPalette + 96), fe_colour(0, 7, 0));
}

}  // namespace
