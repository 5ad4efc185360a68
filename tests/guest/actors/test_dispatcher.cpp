// The actor draw dispatcher: culling against the screen width and line 0
// (the first part out ends the list), anchors by bit 11 or $FD66, the
// attribute words, the missing descriptor, block, table or list, the exits to
// the mask band steps, the kind switch and the composite entries; each case
// also against the reference listing on the interpreter.
#include <gtest/gtest.h>

#include "actors_fixture.h"

namespace {

using namespace actors_fixture;

// The dispatcher entered as the composite routines call it: D1 x, D2 base
// line, D7 selector, A1 the ActorPart.
void dispatch_setup(const Scene& s, uint16_t x, uint16_t base) {
  load(s);
  g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | x;
  g_cpu.D[2] = (g_cpu.D[2] & 0xFFFF0000u) | base;
  g_cpu.D[7] = (g_cpu.D[7] & 0xFFFF0000u) | 3;
}
void dispatch(const Scene& s, uint16_t x, uint16_t base) {
  gb_reset();
  dispatch_setup(s, x, base);
  ASSERT_EQ(gb_call(0x00B584, GB_TRANSLATED), 0);
}
// Against the listing, charges included (the dispatcher is on the exemption
// list for the real sprite part's charges; here the stand-in runs).
std::string differential(const Scene& s, uint16_t x, uint16_t base) {
  const auto setup = [&] { dispatch_setup(s, x, base); };
  return gb_differential(0x00B584, setup) + charges_against_tables(0x00B584, setup);
}

// One part of half width $10: left edge x + $80 - $10 against $100, right edge
// left edge + $20 against 0; base line against 0.
TEST(ActorDispatcher, CullsAgainstScreenAndTopLine) {
  setup_bench();
  struct Case {
    uint16_t x, base;
    bool drawn;
    uint16_t anchor;
  };
  const Case cases[] = {
      {0x0090, 50, false, 0}, {0x008F, 50, true, 0x00FF}, {0xFF70, 50, true, 0xFFE0},  // -$90: right edge 0
      {0xFF6F, 50, false, 0}, {0x0000, 0, false, 0},      {0x0000, 1, true, 0x0070},
      {0x0000, 0x8000, false, 0},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.parts = {{0x10, 4, 0x2000, 1}};
    dispatch(s, c.x, c.base);
    const std::vector<Piece> got = pieces();
    ASSERT_EQ(got.size(), c.drawn ? 1u : 0u) << std::hex << c.x << " " << c.base;
    if (c.drawn) {
      EXPECT_EQ(got[0], (Piece{c.anchor, uint16_t(c.base - 4), 0x2100, 0})) << std::hex << c.x;
    }
    EXPECT_EQ(differential(s, c.x, c.base), "") << std::hex << c.x << " " << c.base;
  }
}

// Every part is placed from the actor's own position and base line; bit 11
// of the attribute word anchors at + half width, else - half width; $FD66
// anchors at x + $80 and culls without the half width.
TEST(ActorDispatcher, PartsPlacedFromTheActor) {
  setup_bench();
  struct Case {
    uint16_t select, base;
    std::vector<Piece> want;
  };
  const std::vector<Part> parts{{0x10, 4, 0x2000, 2}, {0x08, 10, 0x0800, 1}, {0x20, -6, 0x0A01, 1}};
  const Case cases[] = {
      {0xFFFF, 1, {{0x0090, 0xFFFD, 0x2100, 0}, {0x0090, 0xFFFD, 0x2100, 1}, {0x00A8, 0xFFF7, 0x0900, 0x100},
                   {0x00C0, 7, 0x0B01, 0x200}}},
      {0xFD66, 1, {{0x00A0, 0xFFFD, 0x2100, 0}, {0x00A0, 0xFFFD, 0x2100, 1}, {0x00A0, 0xFFF7, 0x0900, 0x100},
                   {0x00A0, 7, 0x0B01, 0x200}}},
      {0xFFFF, 0, {}},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.select = c.select;
    s.parts = parts;
    dispatch(s, 0x20, c.base);
    EXPECT_EQ(pieces(), c.want) << std::hex << c.select << " " << c.base;
    EXPECT_EQ(uint16_t(g_cpu.D[1]), 0x20);  // D1, D2 and A2 as before the loop
    EXPECT_EQ(uint16_t(g_cpu.D[2]), c.base);
    EXPECT_EQ(g_cpu.A[2], kArt);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(r16(gram::actor_screen_x), 0x20);
    EXPECT_EQ(r16(gram::actor_screen_y), c.base);
    EXPECT_EQ(r16(gram::actor_frame), 3);
    EXPECT_EQ(differential(s, 0x20, c.base), "") << std::hex << c.select;
  }
}

// The first part out of the screen ends the list: later parts are not looked
// at. The middle part's half width (negative ones widen the left edge) decides.
TEST(ActorDispatcher, FirstCulledPartEndsTheList) {
  setup_bench();
  struct Case {
    uint16_t x;
    int16_t middle;
    size_t drawn;
  };
  const Case cases[] = {
      {0x0060, 0x10, 3}, {0x0060, -0x30, 1},   // left edge $E0 + $30 = $110: wholly right
      {0xFF90, -0x10, 3}, {0xFF90, -0x18, 1},  // right edge $28 - $30 = -8: wholly left
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.parts = {{0x10, 4, 0x0000, 1}, {c.middle, 4, 0x0000, 1}, {0x10, 4, 0x0000, 1}};
    dispatch(s, c.x, 50);
    EXPECT_EQ(pieces().size(), c.drawn) << std::hex << c.x << " " << c.middle;
    EXPECT_EQ(differential(s, c.x, 50), "") << std::hex << c.x << " " << c.middle;
  }
}

// Nothing is drawn for a missing descriptor (zero or negative), art block,
// part-list table (zero or negative) or part list (zero).
TEST(ActorDispatcher, MissingDataDrawsNothing) {
  setup_bench();
  struct Case {
    const char* what;
    uint32_t a1, art, table, list;
    bool drawn;
  };
  const Case cases[] = {
      {"all there", kPart, kArt, kListTable, kList, true},
      {"descriptor 0", 0, kArt, kListTable, kList, false},
      {"descriptor with bit 31", 0x80FF6400, kArt, kListTable, kList, false},
      {"art block 0", kPart, 0, kListTable, kList, false},
      {"art block negative", kPart, 0xFFFF6500, kListTable, kList, false},
      {"table 0", kPart, kArt, 0, kList, false},
      {"table negative", kPart, kArt, 0x80000000, kList, false},
      {"list 0", kPart, kArt, kListTable, 0, false},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.a1 = c.a1;
    s.art = c.art;
    s.list_table = c.table;
    s.list = c.list;
    dispatch(s, 0, 50);
    EXPECT_EQ(!pieces().empty(), c.drawn) << c.what;
    EXPECT_EQ(r16(gram::actor_sprite_count), c.drawn ? 2 : 0) << c.what;
    EXPECT_EQ(differential(s, 0, 50), "") << c.what;
  }
}

// After the list: below the clip line with entries drawn, the deferred band
// (actor_sprite_count := the clip line, then $00B7C0); else the two fixed
// entries of $00B7CE while actor_pair_state is not negative; else RTS.
TEST(ActorDispatcher, ExitsToTheMaskBandSteps) {
  setup_bench();
  struct Case {
    const char* what;
    uint16_t x, base, clip, pair_state;
    bool drawn;
    uint16_t pair_after, index_after, band_line;
  };
  const Case cases[] = {
      {"below the clip line: deferred", 0, 51, 50, 0x0200, true, 50 + 0x88, 0x7F, 0},
      {"on the clip line: two entries", 0, 50, 50, 0x0200, true, 0xFFFF, 0x7D, 0},
      {"above it: two entries", 0, 49, 50, 0x0000, true, 0xFFFF, 0x7D, 0},
      {"pair appended: return", 0, 50, 50, 0x8000, true, 0x8000, 0x7F, 2},
      {"below, nothing drawn: two entries", 0x90, 0x100, 50, 0x0200, false, 0xFFFF, 0x7D, 0},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.clip_line = c.clip;
    s.pair_state = c.pair_state;
    dispatch(s, c.x, c.base);
    EXPECT_EQ(!pieces().empty(), c.drawn) << c.what;
    EXPECT_EQ(r16(gram::actor_pair_state), c.pair_after) << c.what;
    EXPECT_EQ(r16(gram::sprite_list_index), c.index_after) << c.what;
    EXPECT_EQ(r16(gram::actor_sprite_count), c.band_line) << c.what;
    EXPECT_EQ(differential(s, c.x, c.base), "") << c.what;
  }
}

// view_tile_select $FFFE: the routine of the kind, in the switch's order; any
// other kind returns through the empty handler. The composite kinds load
// their two part descriptors.
TEST(ActorDispatcher, KindSwitch) {
  setup_bench();
  struct Case {
    uint16_t kind, mark;
    uint32_t a4, d6;
  };
  const Case cases[] = {
      {0x83, 0xB9A2, 0xFF2D42, 0xFF2F3E}, {0x84, 0xB9A2, 0xFF2D46, 0xFF2F42}, {0xBD, 0xB9A2, 0xFF2E2A, 0xFF2F3A},
      {0xF8, 0xC404, 0, 0}, {0xF9, 0xC3C4, 0, 0}, {0x8A, 0xB9FA, 0, 0}, {0xFD, 0xBEC2, 0, 0}, {0xFC, 0xBCFC, 0, 0},
      {0x82, 0, 0, 0}, {0x00, 0, 0, 0}, {0x1F8, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.select = 0xFFFE;
    s.kind = c.kind;
    auto setup = [&] {
      dispatch_setup(s, 0, 50);
      // Each part-table entry holds its own address + $1000000, so the loads show which was read.
      for (uint32_t k : {0x83u, 0x84u, 0xBDu, 0x101u, 0x102u, 0x103u})
        gb_ram32(gram::actor_part_table + 4 * k, 0x01000000u + gram::actor_part_table + 4 * k);
    };
    gb_reset();
    setup();
    ASSERT_EQ(gb_call(0x00B584, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(kKindMark), c.mark) << std::hex << c.kind;
    EXPECT_TRUE(pieces().empty());
    if (c.a4) {
      EXPECT_EQ(r32(kKindMark + 2), 0x01000000u + (c.a4 & 0xFFFFFF)) << std::hex << c.kind;
      EXPECT_EQ(r32(kKindMark + 6), 0x01000000u + (c.d6 & 0xFFFFFF)) << std::hex << c.kind;
    }
    EXPECT_EQ(gb_differential(0x00B584, setup) + charges_against_tables(0x00B584, setup), "") << std::hex << c.kind;
  }
}

}  // namespace
