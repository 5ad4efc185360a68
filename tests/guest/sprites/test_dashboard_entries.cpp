// The dashboard's sprite entries: the prepared records copied below the index
// (raised to n before a copy, the floor tested after), the closing marker
// records, the line-table fills that replace a player's copy while its view
// flag word is set, the one-player view window fills, and the fill routine's
// 88 words; each case also against the reference listing on the interpreter.
#include <gtest/gtest.h>

#include "sprites_fixture.h"

namespace {

using namespace sprites_fixture;

constexpr uint32_t kScan = 0xFF44EA;  // the ScanlineTable of the fixture
constexpr uint32_t kP1View = gram::player1_record + gram::pr_view_flags;
constexpr uint32_t kP2View = gram::player2_record + gram::pr_view_flags;

struct Dash {
  bool two;
  uint16_t index, floor;
  uint16_t p1_flag, p2_flag, window_mark;
};

// Prepared records tagged by their source; list slots and line tables marked.
void dash(const Dash& d) {
  machine(d.index, d.floor);
  gb_ram16(gram::two_player_flag, d.two ? 1 : 0);
  gb_ram16(kP1View, d.p1_flag);
  gb_ram16(kP2View, d.p2_flag);
  gb_ram16(gram::view_window_mark, d.window_mark);
  gb_ram32(gram::scanline_table_ptr, kScan);
  for (uint32_t k = 0; k < 10; k++) put_entry(gram::hud_sprites_p1 + 8 * k, tagged(0x1000, k));
  for (uint32_t k = 0; k < 10; k++) put_entry(gram::hud_sprites_p2 + 8 * k, tagged(0x2000, k));
  for (uint32_t k = 0; k < 6; k++) put_entry(gram::hud_marker_sprites + 8 * k, tagged(0x3000, k));
  for (uint32_t k = 0; k < 128; k++) put_entry(slot(k), tagged(0x7000, k));
  for (uint32_t a = 0; a < 0x200; a += 2) gb_ram16(gram::view_line_buffer_p1 + a, 0x5555);
  for (uint32_t a = 0; a < 0x6A0; a += 2) gb_ram16(kScan + a, 0x6666);
}

// Records k0.. of a source tagged `tag` in slots first..
void expect_block(uint16_t tag, uint32_t first, uint32_t count, uint32_t k0 = 0) {
  for (uint32_t k = 0; k < count; k++) EXPECT_EQ(entry(slot(first + k)), tagged(tag, k0 + k)) << std::hex << tag << " slot " << first + k;
}

// Every fourth word (or 8-byte entry) from first holds value, 88 of them, and the next does not.
void expect_fill(uint32_t first, uint32_t stride, uint16_t value) {
  for (uint32_t k = 0; k < 88; k++) ASSERT_EQ(r16(first + stride * k), value) << std::hex << first << " word " << k;
  EXPECT_NE(r16(first + stride * 88), value);
  EXPECT_NE(r16(first - stride), value);
}

TEST(DashboardEntries, CopiesBelowTheIndexInSourceOrder) {
  setup_bench();
  struct Case {
    Dash d;
    uint16_t index;           // at the end
    uint32_t p1, p2, closing; // first slot of each block (p2 only with two players)
    uint32_t cycles;          // 0: not checked
  };
  const Case cases[] = {
      {{false, 0x6F, 0, 0, 0, 0}, 0x63, 0x65, 0, 0x63, 896},
      {{true, 0x40, 0, 0, 0, 0}, 0x26, 0x36, 0x2C, 0x26, 0},
      // Index 4: raised to 10, slots 0-9, index 0; the closing two raise 0 to 2 and overwrite slots 0-1.
      {{false, 4, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    gb_reset();
    dash(c.d);
    ASSERT_EQ(gb_call(0x00F37E, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(gram::sprite_list_index), c.index) << c.d.index;
    if (c.d.index == 4) {
      expect_block(0x3000, 0, 2);
      expect_block(0x1000, 2, 8, 2);
      expect_block(0x7000, 10, 2, 10);
    } else {
      expect_block(0x1000, c.p1, 10);
      if (c.d.two) expect_block(0x2000, c.p2, 10);
      expect_block(0x3000, c.closing, c.d.two ? 6 : 2);
      expect_block(0x7000, c.d.index, 1, c.d.index);  // the slot at the old index is not written
    }
    if (c.cycles) {
      EXPECT_EQ(gb_cycles(), c.cycles);
    }
    EXPECT_EQ(gb_differential(0x00F37E, [&] { dash(c.d); }), "") << c.d.index;
  }
}

// Below the floor the records are written but the index stays; the finish then ignores them.
TEST(DashboardEntries, FloorTestedAfterTheCopy) {
  setup_bench();
  const Dash d{false, 0x20, 0x1A, 0, 0, 0};
  dash(d);
  ASSERT_EQ(gb_call(0x00F37E, GB_TRANSLATED), 0);
  expect_block(0x1000, 0x16, 8);  // written, index $16 below the floor: not stored
  expect_block(0x3000, 0x1E, 2);  // so the closing block lands from the kept index $20, over the last two
  EXPECT_EQ(r16(gram::sprite_list_index), 0x1E);
  EXPECT_EQ(gb_differential(0x00F37E, [&] { dash(d); }), "");
}

// A player's entries are copied while its view flag word (PlayerRecord +722)
// is zero; while it is set the two line tables are filled instead.
TEST(DashboardEntries, ViewFlagWordSetFillsTheLineTablesInsteadOfTheCopy) {
  setup_bench();
  struct Case {
    Dash d;
    bool p1_copied, p2_copied, window_fills;
  };
  const Case cases[] = {
      {{false, 0x7F, 0, 3, 0, 0}, false, false, false},
      {{false, 0x7F, 0, 0, 0, 1}, true, false, true},
      {{false, 0x7F, 0, 0x0100, 0, 1}, false, false, true},
      {{true, 0x7F, 0, 0, 0x0001, 0}, true, false, false},
      {{true, 0x7F, 0, 0x0300, 0, 1}, false, true, false},  // the window mark counts with one player only
  };
  for (const Case& c : cases) {
    gb_reset();
    dash(c.d);
    ASSERT_EQ(gb_call(0x00F37E, GB_TRANSLATED), 0);
    uint32_t next = 0x7F;
    if (c.p1_copied) expect_block(0x1000, next -= 10, 10);
    if (c.p2_copied) expect_block(0x2000, next -= 10, 10);
    expect_block(0x3000, next -= c.d.two ? 6 : 2, c.d.two ? 6 : 2);
    EXPECT_EQ(r16(gram::sprite_list_index), next);
    if (!c.p1_copied) {
      expect_fill(0xFF3882, 4, 0x0000);
      expect_fill(kScan + 13 * 8, 8, 0xFFF2);
    }
    if (c.d.two && !c.p2_copied) {
      expect_fill(0xFF3A1E, 4, 0x0100);
      expect_fill(kScan + 116 * 8, 8, 0xFF8B);
    }
    if (c.window_fills) {
      expect_fill(0xFF3A22, 4, 0x0100);
      expect_fill(kScan + 117 * 8, 8, 0xFF8A);
    }
    if (c.p1_copied && !c.window_fills && (!c.d.two || c.p2_copied)) {
      EXPECT_EQ(r16(0xFF3882), 0x5555);
    }
    EXPECT_EQ(gb_differential(0x00F37E, [&] { dash(c.d); }), "") << c.d.p1_flag << " " << c.d.p2_flag;
  }
}

TEST(DashboardEntries, FillWrites88WordsAndAdvancesA0) {
  setup_bench();
  auto setup = [] {
    machine();
    for (uint32_t a = 0; a < 0x200; a += 2) gb_ram16(gram::view_line_buffer_p1 + a, 0x5555);
    g_cpu.A[0] = 0xFF3882;
    g_cpu.D[0] = 0xABCD1234;
    g_cpu.D[6] = 0x77770002;
  };
  setup();
  ASSERT_EQ(gb_call(0x00F4EC, GB_TRANSLATED), 0);
  expect_fill(0xFF3882, 4, 0x1234);
  EXPECT_EQ(r16(0xFF39DE), 0x1234);
  EXPECT_EQ(g_cpu.A[0], 0xFF39E2u);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(g_cpu.D[0], 0xABCD1234u);
  EXPECT_EQ(g_cpu.D[6], 0x77770002u);
  EXPECT_EQ(gb_cycles(), 1512u);
  EXPECT_EQ(gb_insns(), 186u + 1u);  // and the bench's call
  EXPECT_EQ(gb_differential(0x00F4EC, setup), "");
}

// The copy of ten records: 568 cycles and 32 instructions with the index
// stored, one more and 8 more when raised, one fewer and 12 fewer when not stored.
TEST(DashboardEntries, CopyOfTenCharges) {
  setup_bench();
  struct Case {
    uint16_t index, floor;
    uint64_t insns;
    uint32_t cycles;
  };
  for (const Case& c : {Case{0x40, 0, 32, 568}, Case{5, 0, 33, 576}, Case{0x40, 0x37, 31, 556}}) {
    gb_reset();
    auto setup = [&] {
      dash({false, c.index, c.floor, 0, 0, 0});
      g_cpu.A[1] = gram::hud_sprites_p1 + 80;
    };
    setup();
    ASSERT_EQ(gb_call(0x00F49C, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_insns(), c.insns + 1) << c.index;  // and the bench's call
    EXPECT_EQ(gb_cycles(), c.cycles) << c.index;
    EXPECT_EQ(g_cpu.A[1], gram::hud_sprites_p1);
    EXPECT_EQ(gb_differential(0x00F49C, setup), "") << c.index;
  }
}

// Spans refused: each instruction of the set-ups is charged on its own, with the same total.
TEST(DashboardEntries, RefusedSpansChargeTheSameCycles) {
  setup_bench();
  const Dash d{true, 0x7F, 0, 1, 1, 0};
  dash(d);
  gb_refuse_spans();
  ASSERT_EQ(gb_call(0x00F37E, GB_TRANSLATED), 0);
  gb_allow_spans();
  const uint32_t refused = gb_cycles();
  const uint64_t refused_insns = gb_insns();
  gb_reset();
  dash(d);
  ASSERT_EQ(gb_call(0x00F37E, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), refused);
  EXPECT_EQ(gb_insns(), refused_insns);
  // Two tests, two pairs of fills, the two-player test and the closing six.
  EXPECT_EQ(refused, 22u + 20u + 18u + 1512u + 16u + 28u + 18u + 1512u + 10u + 22u + 22u + 24u + 18u + 1512u + 16u +
                         28u + 18u + 1512u + 10u + 58u + 24u + 12u * 22u + 54u);
}

}  // namespace
