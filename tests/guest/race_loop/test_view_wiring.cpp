// Player 1's view pass with its own translated road-object pass, line fill,
// mask band and object sprite builder (every other callee the view cartridge's
// stand-in): the strip list built from the segment records with the window's
// words blank, the peak scan's fill run at the first merge key not above its
// key, the deferred band's y, the object sprite as own-car candidate 2; each
// reached by a direct call.
#include <gtest/gtest.h>

#include <cstdint>

#include "view_fixture.h"

namespace {

using namespace view_fixture;

constexpr uint32_t kScanlines = 0xFFA000;
constexpr uint32_t kFillScrollTable = 0x009716;

// Every callee of the pass that is not built with these routines runs the
// cartridge's stand-in.
void other_stand_ins() {
  gb_override(0x009AF2, gb_interpreted<0x009AF2>);
  gb_override(0x009CF0, gb_interpreted<0x009CF0>);
  gb_override(0x009DEA, gb_interpreted<0x009DEA>);
  gb_override(0x009ED2, gb_interpreted<0x009ED2>);
  gb_override(0x00A43C, gb_interpreted<0x00A43C>);
  gb_override(0x00A544, gb_interpreted<0x00A544>);
  gb_override(0x00AFC2, gb_interpreted<0x00AFC2>);
  gb_override(0x00C3E2, gb_interpreted<0x00C3E2>);
}

TEST(ViewWiring, PlayerOnePassRunsTheRoadObjectPassFillsBandAndObjectSprite) {
  setup_bench();
  gb_rom16(kFillScrollTable + 2 * 7, 0x0004);  // line 167's c >> 12 = 7
  View v;
  v.pos = 0x00100000;  // segment 16, quarter 0: k = 3
  v.road_flags = 0x04;
  v.tile_select = 0;
  v.own_b = 1;
  v.builder_index = 1;
  v.mask = 200;
  gb_reset();
  other_stand_ins();
  machine(v);
  // Records 15-24 around the view: a peak scan's flag word, object words.
  for (uint32_t i = 15; i <= 24; i++) {
    gb_ram16(gram::segment_table + 16 * i, i == 18 ? 0x0100 : 0);
    for (uint32_t w = 1; w < 4; w++) gb_ram16(gram::segment_table + 16 * i + 2 * w, uint16_t(0x0100 * w + i));
  }
  // Player 1's road lines: 167 improves, 166 and 165 miss; key $70.
  gb_ram16(gram::road_line_records + 6 * 167, 10);
  gb_ram16(gram::road_line_records + 6 * 167 + 4, 0x7000);
  gb_ram32(gram::scanline_table_ptr, kScanlines);
  gb_ram16(gram::race_frame_counter, 1);
  ASSERT_EQ(gb_call(0x00977C, GB_TRANSLATED), 0);

  // Strip list: group g from record 24 - g, the first and last all blank.
  for (uint32_t g = 0; g < 10; g++) {
    const uint32_t base = gram::view_strip_top - 8 - 8 * g, i = 24 - g;
    const bool blank = g == 0 || g == 9;
    EXPECT_EQ(r16(base), blank ? 0 : 0x0100 + i) << g;
    EXPECT_EQ(r16(base + 2), blank ? 0 : 0x0200 + i) << g;
    EXPECT_EQ(r16(base + 4), blank ? 0 : 0x0300 + i) << g;
    EXPECT_EQ(r16(base + 6), 0) << g;
  }
  // The fill: 167 lines from entry 7 (112 down), the value $100 + (10 - 4 + $80).
  EXPECT_EQ(gb_entry_count(0x009612), 1u);
  EXPECT_EQ(gb_entry_count(0x00C300), 1u);
  for (uint32_t i : {0u, 1u, 166u}) {
    EXPECT_EQ(r16(kScanlines + 8 * (7 + i)), uint16_t(112 - i)) << i;
    EXPECT_EQ(r16(gram::view_line_buffer_p1 + 2 * i), 0x186) << i;
  }
  EXPECT_EQ(r16(kScanlines + 8 * (7 + 167)), 0);
  EXPECT_EQ(r16(gram::line_fill_key), 0x8000);
  EXPECT_EQ(r8(kP1 + gram::pr_view_flags), 0x02);
  // The band deferred to y $88 (view_sprite_y + a mask_band_line of 0).
  EXPECT_EQ(gb_entry_count(0x00B7C0), 1u);
  EXPECT_EQ(r16(gram::mask_band_y), 0x88);
  // Candidate 2: the object sprite's slot and entry (no fixed entries: the
  // deferred actor step's stand-in leaves actor_drawn 0).
  EXPECT_EQ(gb_entry_count(0x009C12), 1u);
  EXPECT_EQ(r32(gram::view_block_dma), 0x959D965Fu);  // frame 1: $0EBF3A / 2 = $075F9D
  EXPECT_EQ(r16(gram::view_block_dma + 4), 0x9707);
  EXPECT_EQ(r16(gram::race_sprite_list + 8 * 0x3F + 2), 0x0500);
  EXPECT_EQ(r16(gram::sprite_list_index), 0x3F);
}

}  // namespace
