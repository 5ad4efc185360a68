// The actor builder: saturating doublings on both paths, the lateral-0 and
// composite kinds, the pinned last line, the clip-line update by sign, the
// elevation term, the kind-$82 lift, the clamp to view_height - 2 and the
// frame mapping through the ROM table; every case also against the
// reference listing on the interpreter.
#include <gtest/gtest.h>

#include "actors_fixture.h"

namespace {

using namespace actors_fixture;

// The register after MULS.W and SWAP: the product's halves exchanged.
uint32_t swapped(int32_t p) { return uint32_t(p) << 16 | uint32_t(p) >> 16; }

// Runs the builder on the scene translated, and the same scene against the listing.
void build(const Scene& s) {
  gb_reset();
  load(s);
  ASSERT_EQ(gb_call(0x00B314, GB_TRANSLATED), 0);
}
std::string differential(const Scene& s) {
  return gb_differential(0x00B314, [&] { load(s); });
}

// Direct path (line $50 and beyond): D1 = hi(x * 4 * T(n)) with x = ((L - lateral) << 3) asr 1
// less sat2 of the line's centre. With T(n) = 1 the whole product stands in D1.
TEST(ActorBuilder, DirectPathSaturatesTheCentre) {
  setup_bench();
  struct Case {
    uint16_t centre, lateral;
    int32_t x;  // the value multiplied by 4
  };
  const Case cases[] = {
      {0x8000, 0, 0},                 // sat2($8000) = 0
      {0xC000, 0, 0x7FFF},            // sat2($C000) = $8001; 0 - $8001 wraps to $7FFF
      {0x4000, 0, -0x7FFF},           // sat2($4000) = $7FFF
      {0x0100, 0, -0x0200},           // no saturation: doubled
      {0x0000, 0x1000, -0x4000},      // offset $1000: << 3 gives $8000, asr 1 $C000
      {0x0000, 0x0123, 0x048C},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.n = 0x50;
    s.lines[0x50].centre = c.centre;
    s.road[0x50] = 1;
    s.lateral = c.lateral;
    s.a1 = 0;  // nothing to draw: the dispatcher returns at once
    build(s);
    EXPECT_EQ(g_cpu.D[1], swapped(c.x * 4)) << std::hex << c.centre << " " << c.lateral;
    EXPECT_EQ(r16(gram::actor_screen_x), uint16_t(c.x * 4 >> 16));
    EXPECT_EQ(differential(s), "") << std::hex << c.centre;
  }
}

// Interpolating path (part-list actors below line $40): sat4 of L - lateral - c.
TEST(ActorBuilder, InterpolatingPathSaturatesTheOffset) {
  setup_bench();
  struct Case {
    uint16_t lateral;
    int32_t sat4;
  };
  const Case cases[] = {
      {0x8000, 0}, {0x2000, 0x7FFF}, {0x1000, 0x4000}, {0x1FFF, 0x7FFC},
      {0xE000, -0x7FFF}, {0xF000, -0x4000}, {0xC000, -0x7FFF}, {0x0001, 4},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.n = 0x10;
    s.lines[0x10].centre = s.lines[0x11].centre = 0;
    s.road[0x10] = s.road[0x11] = 1;
    s.lateral = c.lateral;
    s.a1 = 0;
    build(s);
    EXPECT_EQ(g_cpu.D[1], swapped(c.sat4 * 4)) << std::hex << c.lateral;
    EXPECT_EQ(r16(gram::actor_line_count), 0x6F);  // decremented in RAM on this path
    EXPECT_EQ(differential(s), "") << std::hex << c.lateral;
  }
}

// Between line n and n + 1 by q = f / 2: centre R+0 / 2 + hi(dR x q), line R+2 +
// hi2(dR x q), size T(n) + hi2(dT x q).
TEST(ActorBuilder, InterpolatesLineCentreAndSize) {
  setup_bench();
  Scene s = scene();
  s.n = 0x20;
  s.fraction = 0x8001;  // q = $4000
  s.lines[0x20] = {0x0040, 100, 0x00C0, 0};
  s.lines[0x21] = {0x00C0, 120, 0x00C0, 0};
  s.road[0x20] = 0x0100;
  s.road[0x21] = 0x0200;
  s.lateral = 0x0100;
  s.a1 = 0;
  build(s);
  // c = $20 + hi($80 x $4000) = $40; D1 = sat4($C0) = $300; size $100 + $80 = $180, x 4 = $600.
  EXPECT_EQ(g_cpu.D[1], swapped(0x300 * 0x600));
  EXPECT_EQ(uint16_t(g_cpu.D[2]), 110);
  EXPECT_EQ(uint16_t(g_cpu.D[4]), 0x600);
  EXPECT_EQ(uint16_t(g_cpu.D[0]), 0x40);
  EXPECT_EQ(uint16_t(g_cpu.D[3]), 0x4000);
  EXPECT_EQ(r16(gram::actor_size), 0x0100);  // the size word of line n itself
  EXPECT_EQ(differential(s), "");
}

// Kinds $F8, $F9, $FC, $FD and $8A are drawn by their routines at lateral 0;
// $83, $84 and $BD by theirs with the lateral kept (interpolating).
TEST(ActorBuilder, KindGroups) {
  setup_bench();
  struct Case {
    uint16_t kind;
    uint16_t mark;
    bool lateral_zero;
  };
  const Case cases[] = {
      {0xF8, 0xC404, true}, {0xF9, 0xC3C4, true}, {0xFC, 0xBCFC, true}, {0xFD, 0xBEC2, true},
      {0x8A, 0xB9FA, true}, {0x83, 0xB9A2, false}, {0x84, 0xB9A2, false}, {0xBD, 0xB9A2, false},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.kind = c.kind;
    s.n = 0x50;
    s.lateral = 0x123;
    s.viewer_lateral = 0x10;
    s.road[0x50] = s.road[0x51] = 1;
    build(s);
    EXPECT_EQ(r16(gram::view_tile_select), 0xFFFE) << std::hex << c.kind;
    EXPECT_EQ(r16(kKindMark), c.mark) << std::hex << c.kind;
    if (c.lateral_zero) {
      EXPECT_EQ(g_cpu.D[1], swapped(-0x40 * 4)) << std::hex << c.kind;  // (0 - $10) << 3 asr 1
      EXPECT_EQ(r16(gram::actor_line_count), 0x70);
    } else {
      EXPECT_EQ(g_cpu.D[1], swapped(0x44C * 4)) << std::hex << c.kind;  // sat4($113)
      EXPECT_EQ(r16(gram::actor_line_count), 0x6F);
    }
    EXPECT_EQ(differential(s), "") << std::hex << c.kind;
  }
}

// The last valid line: kinds $82, $F8, $F9, $FD, $FC are pinned to it, the
// others are dropped through the empty handler; a kind-$82 actor below line
// $40 first takes one line off the count.
TEST(ActorBuilder, LastLinePinnedOrDropped) {
  setup_bench();
  struct Case {
    uint16_t kind, select, n, count;
    bool dropped;
    uint16_t d0, count_after;
  };
  const Case cases[] = {
      {0x81, 0xFFFF, 0x50, 0x50, true, 0, 0x50},
      {0x81, 0xFFFF, 0x4F, 0x50, false, 0x9E, 0x50},
      {0x81, 0xFFFF, 0x10, 0x11, true, 0, 0x10},       // interpolating: against the decremented count
      {0x81, 0xFFFF, 0x10, 0x12, false, 0x20, 0x11},
      {0x82, 0xFFFF, 0x10, 0x11, false, 0x1E, 0x10},   // decremented first, then pinned to line $0F
      {0x82, 0xFFFF, 0x50, 0x51, false, 0xA0, 0x51},   // far: no decrement
      {0x82, 0xFFFF, 0x60, 0x51, false, 0xA0, 0x51},   // pinned to line $50
      {0xF9, 0xFFFF, 0x7F, 0x40, false, 0x7E, 0x40},
      {0xFC, 0xFFFF, 0x05, 0x03, false, 0x04, 0x03},   // near, but drawn by a kind routine: direct
      {0x81, 0xFFFE, 0x05, 0x03, true, 0, 0x03},
      {0x81, 0xFFFF, 0xFFF0, 0x40, true, 0, 0x40},     // unsigned: not near
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.kind = c.kind;
    s.select = c.select;
    s.n = c.n;
    s.line_count = c.count;
    s.a1 = 0;
    build(s);
    EXPECT_EQ(r16(gram::actor_screen_y) == 0, c.dropped) << std::hex << c.kind << " " << c.n;
    if (!c.dropped) {
      EXPECT_EQ(uint16_t(g_cpu.D[0]), c.d0) << std::hex << c.kind << " " << c.n;
    }
    EXPECT_EQ(r16(gram::actor_line_count), c.count_after) << std::hex << c.kind << " " << c.n;
    EXPECT_EQ(differential(s), "") << std::hex << c.kind << " " << c.n;
  }
}

// Screen line and clip line: the line is clamped to view_height - 2
// (unsigned); the clip line takes D2 when D2 - clip is negative.
TEST(ActorBuilder, ClampAndClipLine) {
  setup_bench();
  struct Case {
    uint16_t screen, clip, height;
    uint16_t d2, clip_after;
  };
  const Case cases[] = {
      {0x50, 0xFFFF, 200, 0x50, 0xFFFF},  // $50 - $FFFF = $51: kept
      {0x50, 0x8000, 200, 0x50, 0x50},    // $50 - $8000 = $8050: replaced
      {0x50, 0x0060, 200, 0x50, 0x50},
      {0x50, 0x0040, 200, 0x50, 0x40},
      {198, 0x7FFF, 200, 198, 198},
      {199, 0x7FFF, 200, 198, 198},       // clamped
      {0xFFF0, 0x7FFF, 96, 94, 94},       // negative lines are clamped too
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.lines[0x50].screen = c.screen;
    s.lines[0x50].clip = c.clip;
    s.view_height = c.height;
    s.a1 = 0;
    build(s);
    EXPECT_EQ(uint16_t(g_cpu.D[2]), c.d2) << std::hex << c.screen << " " << c.clip;
    EXPECT_EQ(r16(gram::actor_clip_line), c.clip_after) << std::hex << c.screen << " " << c.clip;
    EXPECT_EQ(differential(s), "") << std::hex << c.screen << " " << c.clip;
  }
}

// Elevation: D2 - (hi(e x size) asr shift); 0 skips the term (D6 0, D4 kept);
// kind $82 rises by size asr 5 and half of that again.
TEST(ActorBuilder, ElevationAndLift) {
  setup_bench();
  struct Case {
    uint16_t kind, elevation, shift, size;
    uint16_t d2, d6;
  };
  const Case cases[] = {
      {0x81, 0, 5, 0x4000, 100, 0},
      {0x81, 0x0100, 5, 0x4000, 98, 2},
      {0x81, 0x0100, 66, 0x4000, 84, 0x10},   // count modulo 64
      {0x81, 0xFF00, 5, 0x4000, 102, 0xFFFE},
      {0x82, 0, 5, 0x0400, 100 - 0x30, 0x30},  // $20 + $10
      {0x82, 0x0100, 5, 0x0400, 100 - 0x30, 0x30},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.kind = c.kind;
    s.lines[0x50].screen = 100;
    s.road[0x50] = c.size;
    s.elevation = c.elevation;
    s.height_shift = c.shift;
    s.a1 = 0;
    build(s);
    EXPECT_EQ(uint16_t(g_cpu.D[2]), c.d2) << std::hex << c.kind << " " << c.elevation << " " << c.shift;
    EXPECT_EQ(uint16_t(g_cpu.D[6]), c.d6) << std::hex << c.kind << " " << c.elevation;
    EXPECT_EQ(r16(gram::actor_elevation), c.elevation);
    if (c.elevation == 0 && c.kind == 0x81) {
      EXPECT_EQ(uint16_t(g_cpu.D[4]), uint16_t(c.size << 2));  // D4 kept from the projection
    }
    EXPECT_EQ(differential(s), "") << std::hex << c.kind << " " << c.elevation;
  }
}

// Frame mapping of view actors (A1 at or above $FF8E94 as a signed long):
// D7 := table byte at row x 9 + column + actor_frame_base.
TEST(ActorBuilder, FrameMapping) {
  setup_bench();
  struct Case {
    uint32_t a1;
    uint16_t row, x, line_bias, frame_base, select, column_bias, two_player;
    int32_t index;  // -1: no mapping, D7 keeps the row
  };
  const Case cases[] = {
      {kViewPart, 2, 0x20, 0x40, 0, 5, 0, 0, 19},
      {kViewPart, 2, 0x90, 0, 0, 5, 0, 0, 18},
      {kViewPart, 2, 0x10, 0, 0, 5, 0, 0, 22},
      {kViewPart, 2, 0x110, 0, 0, 5, 0, 0, 18},   // negative column raised to 0
      {kViewPart, 2, 0xFE90, 0, 0, 5, 0, 0, 26},  // limited to 8
      {kViewPart, 2, 0x10, 0, 3, 5, 0, 0, 25},    // frame base added
      {kViewPart, 1, 0x90, 0, 0, 0, 0x20, 0, 13},  // player 1's slot: column bias
      {kViewPart, 1, 0x90, 0, 0, 1, 0x20, 0, 9},   // player 2's slot in a one-player race: none
      {kViewPart, 1, 0x90, 0, 0, 1, 0x20, 1, 13},  // and in a two-player race
      {0xFFFF9000, 2, 0x20, 0x40, 0, 5, 0, 0, -1},  // sign-extended RAM address: below
      {0x00FF8E80, 2, 0x20, 0x40, 0, 5, 0, 0, -1},   // below $FF8E94
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.kind = 0;
    s.select = c.select;
    s.row = c.row;
    s.lateral = c.x;
    s.lines[0x50].bias = c.line_bias;
    s.road[0x50] = 0x1000;  // D1 = L exactly
    s.frame_base = c.frame_base;
    s.column_bias = c.column_bias;
    s.two_player = c.two_player;
    s.a1 = c.a1;
    build(s);
    EXPECT_EQ(uint16_t(g_cpu.D[1]), c.x);
    const uint16_t want = c.index < 0 ? c.row : frame_byte(uint32_t(c.index));
    EXPECT_EQ(r16(gram::actor_frame), want) << std::hex << c.x << " " << c.select;
    EXPECT_EQ(differential(s), "") << std::hex << c.x << " " << c.select;
  }
}

// Charges against the listing's by the timing tables, where the operands give
// the fixed charges their table times: multipliers $5500 and $1540 (eight bit
// changes: 38 + 16, and + 8 from d16(A3)), a shift count of 4 (6 + 8); with
// register spans taken and refused.
TEST(ActorBuilder, ChargesWhereTheTablesAgree) {
  setup_bench();
  struct Case {
    const char* what;
    uint16_t kind, select, n, fraction, elevation;
    uint32_t a1;
  };
  const Case cases[] = {
      {"direct", 0x81, 0xFFFF, 0x50, 0, 0, kPart},
      {"direct, elevation", 0x81, 0xFFFF, 0x50, 0, 0x0100, kPart},
      {"interpolating", 0x81, 0xFFFF, 0x10, 0xAA01, 0, kPart},
      {"interpolating, elevation", 0x81, 0xFFFF, 0x10, 0xAA01, 0xFF00, kPart},
      {"kind $82: pinned, lifted", 0x82, 0xFFFF, 0x10, 0xAA01, 0x0100, kPart},
      {"frame mapping", 0x00, 0x0000, 0x50, 0, 0, kViewPart},
      {"kind routine", 0xF8, 0xFFFF, 0x50, 0, 0, kPart},
      {"composite", 0x83, 0xFFFF, 0x50, 0xAA01, 0, kPart},
      {"beyond the last line", 0x81, 0xFFFF, 0x7F, 0, 0, kPart},
  };
  for (const Case& c : cases) {
    Scene s = scene();
    s.kind = c.kind;
    s.select = c.select;
    s.n = c.n;
    s.fraction = c.fraction;
    s.elevation = c.elevation;
    s.height_shift = 4;
    s.a1 = c.a1;
    s.line_count = 0x60;
    for (uint16_t& w : s.road) w = 0x1540;
    for (bool refuse : {false, true}) {
      const auto setup = [&] {
        load(s);
        if (refuse) gb_refuse_spans();
      };
      EXPECT_EQ(charges_against_tables(0x00B314, setup), "") << c.what << (refuse ? ", spans refused" : "");
      EXPECT_EQ(gb_differential(0x00B314, setup), "") << c.what;
    }
  }
  gb_allow_spans();
}

}  // namespace
