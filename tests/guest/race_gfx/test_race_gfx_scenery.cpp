// The scenery set at the end of the race-screen loading: each translation
// against its reference listing, the name labels (centring, the "." end, the
// glyphs at tiles $1A9 and $1BB), the demonstration race's picture block, the
// block at tile $19F and the road words.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "race_gfx_fixture.h"

namespace {

using namespace race_gfx_fixture;

class RaceGfxScenery : public ::testing::Test {
 protected:
  void SetUp() override { setup_bench(); }
};

TEST_F(RaceGfxScenery, TranslationsMatchTheListings) {
  gb_use_table(kStandinTable.data(), uint32_t(kStandinTable.size()));
  struct Case {
    const char* name;
    uint32_t address;
    std::function<void()> setup;
  } cases[] = {
      {"with_road_byte", 0x002BEC, [] { scenery_fixture("ALICE.", "BOB", false); }},
      {"labels", 0x002BFC, [] { scenery_fixture("ABCDEFGHIJKLMN", ".", false); }},
      {"demo_picture", 0x002BFC, [] { scenery_fixture("ALICE.", "BOB.", true); }},
      {"label_one_char", 0x002C56, [] {
         scenery_fixture("", "", false);
         ram_bytes(0xFF9F48, font());
         g_cpu.A[2] = 0xFF1680; gb_ram8(0xFF1680, 'Q'); gb_ram8(0xFF1681, '.'); g_cpu.D[0] = 0xABCD01BB;
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gb_differential(c.address, [&] { c.setup(); gb_override(0x0010EC, gb_via_dispatcher<0x0010EC>); }), "")
        << c.name;
}

TEST_F(RaceGfxScenery, LabelsAreCentredAndDrawnAtTheirTiles) {
  scenery_fixture("ALICE.", ".BOB", false);
  ASSERT_EQ(gb_call(0x002BFC, GB_TRANSLATED), 0);
  // 5 characters at offsets 4-8; a leading "." gives 12 spaces
  EXPECT_EQ(vram(0x1A9 * 32, 12 * 32), label_vram("    ALICE   "));
  EXPECT_EQ(vram(0x1BB * 32, 12 * 32), label_vram("            "));
  const std::vector<uint8_t> b = tile_block(4, 0x80);
  EXPECT_EQ(vram(0x19F * 32, 4 * 32), std::vector<uint8_t>(b.begin() + 16, b.end()));
  EXPECT_EQ(ram16(0xFF2412), 0x5555u);  // entered at $002BFC: left alone
  EXPECT_EQ(ram16(0xFF239A), 0x1234u);
  EXPECT_EQ(ram16(0xFF239C), 0xABCDu);
  EXPECT_EQ(ram32(0xFF2300), 0xFF973Cu + 0x20);  // the base block's copy from $FF973C
}

TEST_F(RaceGfxScenery, LabelLengths) {
  struct {
    const char* text;
    const char* label;
  } cases[] = {
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL"}, {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"}, {"ABCDEFGHIJK.", " ABCDEFGHIJK"},
      {"ABCD.", "    ABCD    "},       {"Q.", "      Q     "},
  };
  for (const auto& c : cases) {
    gb_reset();
    scenery_fixture(c.text, "", false);
    ram_bytes(0xFF9F48, font());
    g_cpu.A[2] = 0xFF1680;
    g_cpu.D[0] = 0x1A9;
    ASSERT_EQ(gb_call(0x002C56, GB_TRANSLATED), 0);
    EXPECT_EQ(peek_bytes(0xFF9F3C, 12), std::vector<uint8_t>(c.label, c.label + 12)) << c.text;
    EXPECT_EQ(vram(0x3520, 12 * 32), label_vram(c.label)) << c.text;
  }
}

TEST_F(RaceGfxScenery, DemonstrationRaceShowsThePicture) {
  scenery_fixture("ALICE.", "BOB.", true);
  ASSERT_EQ(gb_call(0x002BEC, GB_TRANSLATED), 0);
  const std::vector<uint8_t> pic = tile_block(6, 0x10), b = tile_block(4, 0x80);
  EXPECT_EQ(vram(0x1A9 * 32, 6 * 32), std::vector<uint8_t>(pic.begin() + 16, pic.end()));
  EXPECT_EQ(vram(0x19F * 32, 4 * 32), std::vector<uint8_t>(b.begin() + 16, b.end()));
  EXPECT_EQ(vram(0x1BB * 32 + 0x40, 32), std::vector<uint8_t>(32, 0));  // no second label
  EXPECT_EQ(ram16(0xFF2412), 0x9C00u);  // byte +$AC in the high byte
}

}  // namespace
