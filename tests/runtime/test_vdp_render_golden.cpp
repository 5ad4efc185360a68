// Renderer fixtures against committed golden rows, plus hand-computed colour
// indices at key pixels of each fixture.
//
// Shared picture (base_content): tile 16 + k is solid colour k + 1 (k 0-14),
// tile 1 a horizontal ramp (pixel x = colour x + 1), tile 2 a vertical ramp
// (row r = colour r % 15 + 1).
//   plane A cell (cx, cy): transparent when cx % 4 == 3, else palette 1 solid,
//                          index 17 + (cx + 2 cy) % 15
//   plane B cell (cx, cy): palette 2 solid, index 33 + (cx + cy) % 15
//   window  cell (cx, cy): palette 3 solid, index 49 + (cx + cy) % 15
// Backdrop 13.
//
// Golden files: tests/runtime/golden/<fixture>.txt; QD2_UPDATE_GOLDEN=1
// rewrites them from the renderer.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "test_vdp_render_fixture.h"

using namespace vdptest;

namespace {

void base_content(Fixture& f, int tile_rows = 8) {
  for (int k = 0; k < 15; ++k) f.tile_solid(16 + k, k + 1, tile_rows);
  std::vector<uint32_t> ramp(size_t(tile_rows), 0x12345678u);
  std::vector<uint32_t> vramp(size_t(tile_rows), 0);
  for (int r = 0; r < tile_rows; ++r) vramp[size_t(r)] = uint32_t(r % 15 + 1) * 0x11111111u;
  f.tile(1, ramp.data(), tile_rows);
  f.tile(2, vramp.data(), tile_rows);
  f.fill_plane(kPlaneA, 64, 32, [](int cx, int cy) {
    return cx % 4 == 3 ? uint16_t(0) : uint16_t(pal(1) | (16 + (cx + 2 * cy) % 15));
  });
  f.fill_plane(kPlaneB, 64, 32, [](int cx, int cy) { return uint16_t(pal(2) | (16 + (cx + cy) % 15)); });
  f.fill_plane(kWindow, 64, 32, [](int cx, int cy) { return uint16_t(pal(3) | (16 + (cx + cy) % 15)); });
}

void scroll_table(Fixture& f) {
  for (int l = 0; l < 224; ++l) f.hscroll(l, uint16_t(3 * l + 5), uint16_t(l + 2));
}

struct KeyPixel {
  int row, x, expected;
};

struct GoldenCase {
  const char* name;
  std::function<void(Fixture&)> build;
  std::vector<int> rows;
  std::vector<KeyPixel> keys;
};

const std::vector<int> kRows = {0, 1, 7, 8, 20, 24, 40, 50, 60, 95, 96, 100, 103, 124, 200, 223};

std::vector<GoldenCase> golden_cases() {
  std::vector<GoldenCase> v;

  v.push_back({"h40_basic",
               [](Fixture& f) {
                 base_content(f);
                 f.name(kPlaneB, 64, 10, 2, kPri | pal(2) | (16 + 12));  // high B over low A
                 f.name(kPlaneA, 64, 12, 2, pal(1) | 1);                  // ramp
                 f.name(kPlaneA, 64, 13, 2, pal(1) | kHFlip | 1);         // mirrored ramp
                 f.name(kPlaneA, 64, 14, 3, pal(1) | kVFlip | 2);         // upside-down vertical ramp
                 f.name(kPlaneB, 64, 15, 3, 0);                           // A and B transparent
               },
               kRows,
               {{0, 0, 17},      // A (0,0)
                {0, 24, 36},     // A transparent (cx 3) -> B (3,0)
                {20, 80, 45},    // high-priority B cell (10,2) beats low A
                {20, 87, 45},
                {20, 99, 20},    // ramp pixel 3 -> colour 4, palette 1
                {20, 104, 24},   // mirrored ramp pixel 0 -> colour 8
                {20, 111, 17},   // mirrored ramp pixel 7 -> colour 1
                {24, 112, 24},   // vertical flip: row 0 shows row 7 -> colour 8
                {31, 112, 17},   // row 7 shows row 0 -> colour 1
                {24, 120, 13},   // backdrop
                {100, 160, 31},  // A (20,12): (20 + 24) % 15 = 14
                {223, 319, 39}}});  // A transparent (cx 39) -> B (39,27): 66 % 15 = 6

  v.push_back({"h32_basic",
               [](Fixture& f) {
                 base_content(f);
                 f.reg(12, 0x00);
               },
               kRows,
               {{0, 255, 34},     // A transparent (cx 31) -> B (31,0)
                {0, 240, 17},     // A (30,0): 30 % 15 = 0
                {223, 0, 26}}});  // A (0,27): 54 % 15 = 9

  // Horizontal scroll table: line l holds plane A 3l + 5, plane B l + 2.
  v.push_back({"hscroll_mode0",
               [](Fixture& f) {
                 base_content(f);
                 scroll_table(f);
                 f.reg(11, 0x00);
               },
               kRows,
               {{100, 0, 33},    // A x' 507 (cx 63, transparent); B x' 510 -> (63,12): 75 % 15 = 0
                {100, 4, 45},    // A x' 511 transparent; B x' 2 -> (0,12)
                {100, 5, 26}}});  // A x' 0 -> (0,12): 24 % 15 = 9
  for (int mode : {1, 3}) {
    v.push_back({mode == 1 ? "hscroll_mode1" : "hscroll_mode3",
                 [mode](Fixture& f) {
                   base_content(f);
                   scroll_table(f);
                   f.reg(11, uint8_t(mode));
                 },
                 kRows,
                 {{100, 0, 21},     // A scroll 305: x' 207 -> (25,12): 49 % 15 = 4
                  {100, 9, 37},     // A x' 216 (cx 27, transparent); B scroll 102: x' 419 -> (52,12)
                  {100, 49, 28}}});  // A x' 256 -> (32,12): 56 % 15 = 11
  }
  v.push_back({"hscroll_mode2",
               [](Fixture& f) {
                 base_content(f);
                 scroll_table(f);
                 f.reg(11, 0x02);
               },
               kRows,
               {{100, 0, 36},    // line 96's entry: A 293 -> x' 219 (cx 27); B 98 -> x' 414 -> (51,12)
                {100, 5, 24},    // A x' 224 -> (28,12): 52 % 15 = 7
                {103, 5, 24}}});  // same 8-line cell

  v.push_back({"vscroll_columns",
               [](Fixture& f) {
                 base_content(f);
                 f.reg(11, 0x04);
                 for (int k = 0; k < 20; ++k) {
                   f->vsram[2 * k] = uint16_t(4 * k);
                   f->vsram[2 * k + 1] = uint16_t(8 * k + 3);
                 }
               },
               kRows,
               {{10, 0, 19},      // column 0: A y' 10 -> (0,1)
                {10, 16, 21},     // column 1: A y' 14 -> (2,1)
                {10, 36, 25},     // column 2: A y' 18 -> (4,2)
                {10, 24, 38},     // column 1, A transparent: B y' 21 -> (3,2)
                {10, 56, 44},     // column 3: B y' 37 -> (7,4)
                {10, 312, 47}}});  // column 19: B y' 165 -> (39,20): 59 % 15 = 14

  v.push_back({"window_left",
               [](Fixture& f) {
                 base_content(f);
                 f.hscroll(0, 7, 0);
                 f.reg(17, 0x05);  // window left of x 80
                 f.reg(18, 0x00);
               },
               kRows,
               {{50, 0, 55},     // window (0,6), not scrolled
                {50, 79, 49},    // window (9,6): 15 % 15 = 0
                {50, 80, 23}}});  // plane A scrolled by 7: x' 73 -> (9,6): 21 % 15 = 6
  v.push_back({"window_right",
               [](Fixture& f) {
                 base_content(f);
                 f.hscroll(0, 7, 0);
                 f.reg(17, 0x85);  // window from x 80 on
                 f.reg(18, 0x8A);  // and on every line from 80 down
               },
               kRows,
               {{50, 78, 22},     // plane A x' 71 -> (8,6): 20 % 15 = 5
                {50, 79, 23},     // plane A x' 72 -> (9,6)
                {50, 80, 50},     // window (10,6): 16 % 15 = 1
                {100, 0, 61},     // window rows: (0,12)
                {100, 319, 55}}});  // window (39,12): 51 % 15 = 6

  v.push_back({"sprites_21_h40",
               [](Fixture& f) {
                 base_content(f);
                 for (int i = 0; i < 21; ++i) f.sprite(i, 8 + 12 * i, 96, 1, 1, i == 20 ? 0 : i + 1, pal(3) | (16 + i % 15));
               },
               kRows,
               {{100, 8, 49},     // sprite 0
                {100, 20, 50},    // sprite 1
                {100, 236, 53},   // sprite 19: 19 % 15 = 4
                {100, 248, 46},   // sprite 20 not drawn: A (31,12) transparent -> B: 43 % 15 = 13
                {95, 8, 25}}});   // above the sprites: A (1,11): 23 % 15 = 8

  v.push_back({"sprite_mask_x0",
               [](Fixture& f) {
                 base_content(f);
                 f.sprite(0, 200, 56, 1, 1, 1, pal(3) | (16 + 4));
                 f.sprite(1, -128, 56, 1, 1, 2, pal(3) | (16 + 5));  // X = 0, second on its lines: masks
                 f.sprite(2, 50, 56, 1, 1, 3, pal(3) | (16 + 6));
                 f.sprite(3, -128, 120, 1, 1, 4, pal(3) | (16 + 7));  // X = 0, first on its lines
                 f.sprite(4, 60, 120, 1, 1, 0, pal(3) | (16 + 8));
               },
               kRows,
               {{60, 200, 53},   // sprite 0 drawn
                {60, 50, 22},    // sprite 2 masked: A (6,7): 20 % 15 = 5
                {124, 60, 57}}});  // sprite 4 drawn after a leading X = 0 sprite

  v.push_back({"shadow_highlight",
               [](Fixture& f) {
                 base_content(f);
                 f.reg(12, 0x09);
                 for (int cx : {2, 8, 9}) f.name(kPlaneA, 64, cx, 5, kPri | pal(1) | (16 + (cx + 10) % 15));
                 const uint16_t hl = pal(3) | 29, sh = pal(3) | 30;  // colours 14 and 15
                 f.sprite(0, 32, 40, 1, 1, 1, hl);
                 f.sprite(1, 40, 40, 1, 1, 2, hl);
                 f.sprite(2, 48, 40, 1, 1, 3, sh);
                 f.sprite(3, 64, 40, 1, 1, 4, sh);
                 f.sprite(4, 72, 40, 1, 1, 5, hl);
                 f.sprite(5, 96, 40, 1, 1, 6, pal(0) | (16 + 4));
                 f.sprite(6, 104, 40, 1, 1, 7, kPri | pal(1) | (16 + 6));
                 f.sprite(7, 120, 40, 1, 1, 8, hl);
                 f.sprite(8, 124, 40, 1, 1, 9, sh);
                 f.sprite(9, 140, 40, 1, 1, 10, sh);
                 f.sprite(10, 140, 40, 1, 1, 0, kPri | pal(0) | (16 + 2));
               },
               kRows,
               {{40, 0, 91},     // low A (0,5) index 27, shadowed
                {40, 16, 29},    // high A (2,5): normal
                {40, 32, 31},    // highlight operator on low A: back to normal
                {40, 40, 17},
                {40, 48, 82},    // shadow operator on low A (18)
                {40, 64, 84},    // shadow operator on high A (20)
                {40, 72, 149},   // highlight operator on high A (21)
                {40, 96, 69},    // low sprite colour 5: shadowed
                {40, 104, 23},   // high sprite palette 1 colour 7: normal
                {40, 120, 38},   // highlight on low B (15,5) index 38: normal
                {40, 124, 38},   // both operators cancel
                {40, 128, 92},   // shadow operator only: A (16,5) index 28 shadowed
                {40, 140, 67},   // operator first in the list does not hide the high sprite behind it
                {40, 200, 86}}});  // low A (25,5) index 22 shadowed

  v.push_back({"interlace_mode3",
               [](Fixture& f) {
                 base_content(f, 16);
                 f.reg(12, 0x07);
                 f.reg(11, 0x03);
                 scroll_table(f);
                 f->vsram[0] = 16;
                 for (int cx = 0; cx < 64; ++cx) f.name(kPlaneB, 64, cx, 3, uint16_t(pal(2) | (cx & 1 ? kVFlip : 0) | 2));
                 f.sprite(0, 40, 100, 1, 1, 0, pal(3) | 2, 256);
               },
               {0, 1, 50, 51, 99, 100, 105, 115, 116, 200, 201, 447},
               {{201, 0, 23},    // line 100: A scroll 305, y' 217 -> (25,13): 51 % 15 = 6
                {50, 104, 46},   // line 25: A x' 24 transparent; B x' 77 -> cx 9 flipped: row 2 -> 13 -> colour 14
                {50, 108, 35},   // B x' 81 -> cx 10: row 2 -> colour 3
                {105, 40, 54},   // 8 x 16 sprite at row 100: row 5 -> colour 6
                {115, 40, 49},   // last row of the sprite: row 15 -> colour 1
                {116, 40, 19}}});  // below the sprite: line 58, A scroll 179: x' 373, y' 132 -> (46,8): 62 % 15 = 2

  return v;
}

std::filesystem::path golden_dir() {
  if (const char* src = std::getenv("QD2_SOURCE_DIR"); src && *src)
    return std::filesystem::path(src) / "tests/runtime/golden";
  return std::filesystem::path(__FILE__).parent_path() / "golden";
}

std::string hex_row(const std::vector<uint8_t>& row) {
  static const char* kHex = "0123456789abcdef";
  std::string s;
  for (uint8_t b : row) {
    s += kHex[b >> 4];
    s += kHex[b & 15];
  }
  return s;
}

// The text of a golden file: one line per row, then the sprite flags.
std::string render_golden(const GoldenCase& c) {
  Fixture f;
  c.build(f);
  std::ostringstream os;
  os << "# " << c.name << " width " << gvdp_active_width(f.get()) << "\n";
  for (int r : c.rows) os << "row " << r << " " << hex_row(f.render(r)) << "\n";
  os << "flags overflow=" << int(f->sprite_overflow) << " collision=" << int(f->collision) << "\n";
  return os.str();
}

class VdpGolden : public ::testing::TestWithParam<int> {};

TEST_P(VdpGolden, MatchesCommittedRowsAndKeyPixels) {
  const GoldenCase c = golden_cases()[size_t(GetParam())];
  const std::string text = render_golden(c);
  const auto path = golden_dir() / (std::string(c.name) + ".txt");
  if (const char* up = std::getenv("QD2_UPDATE_GOLDEN"); up && *up == '1') {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << "missing golden file " << path;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), text) << c.name;

  Fixture f;
  c.build(f);
  for (const KeyPixel& k : c.keys) {
    const auto row = f.render(k.row);
    ASSERT_LT(size_t(k.x), row.size());
    EXPECT_EQ(int(row[size_t(k.x)]), k.expected) << c.name << " row " << k.row << " x " << k.x;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, VdpGolden, ::testing::Range(0, int(golden_cases().size())),
                         [](const ::testing::TestParamInfo<int>& i) {
                           return std::string(golden_cases()[size_t(i.param)].name);
                         });

TEST(VdpGoldenFacts, WidthsFlagsAndModeEquivalence) {
  const auto cases = golden_cases();
  auto find = [&](const char* n) {
    for (const auto& c : cases)
      if (std::string(c.name) == n) return c;
    return cases[0];
  };
  // Mode 1 draws exactly like mode 3.
  auto body = [](const std::string& t) { return t.substr(t.find('\n')); };
  EXPECT_EQ(body(render_golden(find("hscroll_mode1"))), body(render_golden(find("hscroll_mode3"))));
  EXPECT_NE(render_golden(find("h32_basic")).find("width 256"), std::string::npos);
  EXPECT_NE(render_golden(find("h40_basic")).find("width 320"), std::string::npos);
  EXPECT_NE(render_golden(find("sprites_21_h40")).find("overflow=1 collision=0"), std::string::npos);
  EXPECT_NE(render_golden(find("shadow_highlight")).find("overflow=0 collision=0"), std::string::npos);
  EXPECT_NE(render_golden(find("sprite_mask_x0")).find("overflow=0 collision=0"), std::string::npos);
}

}  // namespace
