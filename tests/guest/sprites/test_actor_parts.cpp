// Actor parts drawn as sprite entries: the four clip tests in order, the
// mirrored placement, the attributes (flip bits toggled, tile added, priority
// from actor_drawn or actor_priority_word), the list's floor, the registers
// the draw dispatcher relies on, and the charges; each case also against the
// reference listing on the interpreter.
#include <gtest/gtest.h>

#include <vector>

#include "sprites_fixture.h"

namespace {

using namespace sprites_fixture;

constexpr uint32_t kExtents = 0x00B6B0;
constexpr uint32_t kParts = 0xFF6000;  // the group's ActorSpritePart records (work RAM)

struct Part {
  int16_t dy;
  uint16_t size, tile;
  int16_t dx;
};

struct View {
  int16_t clip_line = 100, clip_top = 0, clip_right = 0x130, clip_left = 0, sprite_y = 0x88;
  uint8_t drawn = 0;
  uint16_t priority = 0;
  uint16_t index = 0x7F, floor = 0;
};

// Extent table (16 entries, up to the routine): entry e is 8 x (e + 1) wide and 4 x e + 8 high.
void extents() {
  for (uint32_t e = 0; e < 16; e++) gb_rom32(kExtents + 4 * e, (8 * (e + 1)) << 16 | (4 * e + 8));
  gb_rom32(kExtents + 4 * 5, 0x0018'0010);  // the worked entry: w = $18, h = $10
}

void group(const std::vector<Part>& parts, const View& v, uint16_t d1, uint16_t d2, uint16_t d6) {
  machine(v.index, v.floor);
  extents();
  gb_ram16(gram::actor_clip_line, uint16_t(v.clip_line));
  gb_ram16(gram::actor_clip_top, uint16_t(v.clip_top));
  gb_ram16(gram::actor_clip_right, uint16_t(v.clip_right));
  gb_ram16(gram::actor_clip_left, uint16_t(v.clip_left));
  gb_ram16(gram::view_sprite_y, uint16_t(v.sprite_y));
  gb_ram8(gram::actor_drawn, v.drawn);
  gb_ram16(gram::actor_priority_word, v.priority);
  gb_ram16(gram::mask_band_line, 0);
  for (uint32_t k = 0; k < parts.size(); k++) {
    gb_ram16(kParts + 8 * k, uint16_t(parts[k].dy));
    gb_ram16(kParts + 8 * k + 2, parts[k].size);
    gb_ram16(kParts + 8 * k + 4, parts[k].tile);
    gb_ram16(kParts + 8 * k + 6, uint16_t(parts[k].dx));
  }
  for (uint32_t k = 0; k < 128; k++) put_entry(slot(k), tagged(0x7000, k));
  g_cpu.A[1] = kParts;
  g_cpu.D[7] = 0xABCD0000u | uint16_t(parts.size() - 1);
  g_cpu.D[1] = 0x11110000u | d1;
  g_cpu.D[2] = 0x22220000u | d2;
  g_cpu.D[6] = 0x66660000u | d6;
}

TEST(ActorParts, WorkedPlacementAndAttributes) {
  setup_bench();
  struct Case {
    uint16_t d6, tile;
    uint16_t x, attributes;
  };
  const Case cases[] = {
      {0x0100, 0x0005, 0x0108, 0x0105},  // unmirrored: left $70, right $88
      {0x0900, 0x0005, 0x00D0, 0x0905},  // mirrored: left $38, right $50
      {0x0100, 0x1805, 0x0108, 0x1905},  // flip bits toggled on, tile 5 added
      {0x1900, 0x1805, 0x00D0, 0x0105},  // toggled off (bit 11 set: mirrored)
      {0x07FF, 0xE001, 0x0108, 0x0800},  // bits 13-15 of the tile ignored; the addition carries out of bit 10
  };
  for (const Case& c : cases) {
    gb_reset();
    const std::vector<Part> parts{{-4, 0x0500, c.tile, 0x10}};
    auto setup = [&] { group(parts, View{}, 0x60, 20, c.d6); };
    setup();
    const uint32_t a0 = g_cpu.A[0], d5 = g_cpu.D[5], d1 = g_cpu.D[1], d2 = g_cpu.D[2], d6 = g_cpu.D[6];
    ASSERT_EQ(gb_call(0x00B6F0, GB_TRANSLATED), 0);
    const std::array<uint16_t, 4> want{uint16_t(16 + 0x88), 0x0500, c.attributes, c.x};
    EXPECT_EQ(entry(slot(0x7E)), want) << std::hex << c.d6 << " " << c.tile;
    EXPECT_EQ(r16(gram::sprite_list_index), 0x7E);
    EXPECT_EQ(r16(gram::mask_band_line), 1);
    EXPECT_EQ(g_cpu.A[0], a0);
    EXPECT_EQ(g_cpu.D[5], d5);
    EXPECT_EQ(g_cpu.D[1], d1);
    EXPECT_EQ(g_cpu.D[2], d2);
    EXPECT_EQ(g_cpu.D[6], d6);
    EXPECT_EQ(g_cpu.A[1], kParts + 8);
    EXPECT_EQ(g_cpu.D[7], 0xABCDFFFFu);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(gb_differential(0x00B6F0, setup), "") << std::hex << c.d6 << " " << c.tile;
  }
}

// The tests in order, each at its bound: dropped parts write nothing and
// leave the index and the count.
TEST(ActorParts, ClipTestsInOrder) {
  setup_bench();
  struct Case {
    const char* what;
    Part part;
    View view;
    bool drawn;
  };
  View v{};
  auto with = [](View x, auto f) { f(x); return x; };
  const Case cases[] = {
      {"top on the clip line", {80, 0x0500, 1, 0}, v, false},
      {"top one above, extent byte 1", {79, 0x0501, 1, 0}, v, false},
      {"top one above, extent byte 0", {79, 0x0500, 1, 0}, v, true},
      {"extent byte $FF (unsigned)", {0, 0x05FF, 1, 0}, v, false},
      {"top + h on the top bound", {-20, 0x0500, 1, 0}, with(v, [](View& x) { x.clip_top = 16; }), false},
      {"top + h one below the top bound", {-20, 0x0500, 1, 0}, with(v, [](View& x) { x.clip_top = 15; }), true},
      {"left on the right bound", {0, 0x0500, 1, 0x10}, with(v, [](View& x) { x.clip_right = 0x70; }), false},
      {"left one before the right bound", {0, 0x0500, 1, 0x10}, with(v, [](View& x) { x.clip_right = 0x71; }), true},
      {"right on the left bound", {0, 0x0500, 1, 0x10}, with(v, [](View& x) { x.clip_left = 0x88; }), false},
      {"right one past the left bound", {0, 0x0500, 1, 0x10}, with(v, [](View& x) { x.clip_left = 0x87; }), true},
      {"index at the floor", {0, 0x0500, 1, 0}, with(v, [](View& x) { x.index = 0x30; x.floor = 0x30; }), false},
      {"index one above the floor", {0, 0x0500, 1, 0}, with(v, [](View& x) { x.index = 0x31; x.floor = 0x30; }), true},
  };
  for (const Case& c : cases) {
    gb_reset();
    auto setup = [&] { group({c.part}, c.view, 0x60, 20, 0x0100); };
    setup();
    ASSERT_EQ(gb_call(0x00B6F0, GB_TRANSLATED), 0);
    const uint16_t index = c.view.index;
    EXPECT_EQ(r16(gram::sprite_list_index), c.drawn ? index - 1 : index) << c.what;
    EXPECT_EQ(r16(gram::mask_band_line), c.drawn ? 1 : 0) << c.what;
    EXPECT_EQ(entry(slot(index - 1)) == tagged(0x7000, index - 1), !c.drawn) << c.what;
    EXPECT_EQ(gb_differential(0x00B6F0, setup), "") << c.what;
  }
}

TEST(ActorParts, PriorityFromActorDrawnOrThePriorityWord) {
  setup_bench();
  struct Case {
    uint8_t drawn;
    uint16_t priority, attributes;
  };
  for (const Case& c : {Case{0, 0, 0x0105}, Case{0, 0x8000, 0x8105}, Case{1, 0, 0x8105}, Case{0x80, 0x2000, 0xA105}}) {
    gb_reset();
    View v{};
    v.drawn = c.drawn;
    v.priority = c.priority;
    auto setup = [&] { group({{0, 0x0500, 5, 0x10}}, v, 0x60, 20, 0x0100); };
    setup();
    ASSERT_EQ(gb_call(0x00B6F0, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(slot(0x7E) + 4), c.attributes) << int(c.drawn) << " " << c.priority;
    EXPECT_EQ(gb_differential(0x00B6F0, setup), "");
  }
}

// Per part: 58 instructions and 602 cycles drawn (one more and 10 with
// actor_drawn set, two more and 14 mirrored), 132 cycles dropped at the first
// test; the RTS adds 16.
TEST(ActorParts, Charges) {
  setup_bench();
  struct Case {
    Part part;
    uint8_t drawn;
    uint16_t d6;
    uint64_t insns;
    uint32_t cycles;
  };
  const Case cases[] = {
      {{0, 0x0500, 5, 0x10}, 0, 0x0100, 58, 602},
      {{0, 0x0500, 5, 0x10}, 1, 0x0100, 59, 612},
      {{0, 0x0500, 5, 0x10}, 0, 0x0900, 60, 616},
      {{90, 0x0500, 5, 0x10}, 0, 0x0100, 7, 132},
  };
  for (const Case& c : cases) {
    gb_reset();
    View v{};
    v.drawn = c.drawn;
    group({c.part}, v, 0x60, 20, c.d6);
    ASSERT_EQ(gb_call(0x00B6F0, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_insns(), c.insns + 2);  // the RTS and the bench's call
    EXPECT_EQ(gb_cycles(), c.cycles + 16);
  }
}

// A group: each visible part lands below the previous one; later records are
// still tried after a drop or a full list.
TEST(ActorParts, GroupOfPartsInOrder) {
  setup_bench();
  const std::vector<Part> parts{
      {0, 0x0500, 1, 0x00}, {95, 0x0500, 2, 0}, {-8, 0x0A02, 3, -0x20}, {0, 0x0F00, 4, 0x200}, {10, 0x0300, 5, 0x08},
  };
  View v{};
  v.index = 0x41;
  v.floor = 0x3F;
  auto setup = [&] { group(parts, v, 0x60, 20, 0x0900); };
  setup();
  ASSERT_EQ(gb_call(0x00B6F0, GB_TRANSLATED), 0);
  EXPECT_EQ(r16(gram::sprite_list_index), 0x3F);  // parts 1 and 3 drawn, then the floor
  EXPECT_EQ(r16(slot(0x40) + 4), 0x0901);
  EXPECT_EQ(r16(slot(0x3F) + 4), 0x0903);
  EXPECT_EQ(r16(gram::mask_band_line), 2);
  EXPECT_EQ(g_cpu.A[1], kParts + 8 * 5);
  EXPECT_EQ(gb_differential(0x00B6F0, setup), "");
}

}  // namespace
