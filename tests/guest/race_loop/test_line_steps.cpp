// The per-line view steps: the line fill's buffer value by line_fill_scroll
// and the trough bit, its falling scroll words from entry 7 (player 1) or 110
// (player 2) and the line buffer written one word per line, the walk fill's
// words, the view flag bit 1, line_fill_key disarmed on every exit with
// walk_fill_key kept, D0-D2 back sign-extended and A0/A1 unchanged; the mask
// band appended (two entries at x 0 and 1, the index lowered by 2) or not for
// want of room, and the deferred band keeping the smallest y. Each case also
// against the reference listing on the interpreter, cycles compared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cart_guest_race_loop.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_loop/race_loop.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/m68k_access.h"

namespace {

// Drives the four line fill entries and the two mask band entries twice per case: first through
// gb_differential, then in translation alone, where the results are compared with written-out
// numbers. The set-up functions write both registers and RAM, so they run again after each
// gb_reset. Words that a routine may write start as 0x5555, and the checks also read words beside
// the expected range to catch a write too many.
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
constexpr uint32_t kScanlines = 0xFFA000;  // the ScanlineTable the fixture's scanline_table_ptr names
inline constexpr auto kTable = guest_merge_tables(kRaceLoopDispatch);

uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
uint8_t r8(uint32_t a) { return uint8_t(glue_peek8(a)); }
// A scanline entry is eight bytes long, and the fills' falling words go to its first word.
uint16_t entry_word(int i) { return r16(kScanlines + 8 * uint32_t(i)); }

class LineSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gb_setup_cart(kCart_guest_race_loop_path, kTable.data(), uint32_t(kTable.size())));
  }
};

// ---------------------------------------------------------------- fills

struct Fill {
  int player = 1;
  bool walk = false;
  bool trough = false;
  // count drives the line fill and walk_count the walk fill. Both are signed words, so 0x8001
  // means no lines.
  uint16_t scroll = 0, count = 0, walk_count = 0;
};

constexpr uint16_t kUntouched = 0x5555;

void fill_setup(const Fill& f) {
  // The high words here are not the sign extension of the low ones, which shows whether a register
  // comes back whole or as a sign-extended word.
  g_cpu.D[0] = 0x0001FFFF;
  g_cpu.D[1] = 0x12348000;
  g_cpu.D[2] = 0xABCD0005;
  g_cpu.D[4] = 0x44444444;
  g_cpu.D[7] = 0x77777777;
  g_cpu.A[0] = 0x00FF3000;
  g_cpu.A[1] = 0x00FF3100;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2700;
  gb_ram32(gram::scanline_table_ptr, kScanlines);
  for (uint32_t i = 0; i < 240; i++) gb_ram16(kScanlines + 8 * i, kUntouched);
  for (uint32_t i = 0; i < 8; i++) {
    gb_ram16(gram::view_line_buffer_p1 + 2 * i, kUntouched);
    gb_ram16(gram::view_line_buffer_p2 + 2 * i, kUntouched);
  }
  gb_ram8(kP1 + gram::pr_view_flags, 0x41);
  gb_ram8(kP2 + gram::pr_view_flags, 0x80);
  // Both values have bit 2 set and differ in bits 3 and 4.
  gb_ram8(gram::road_object_flags, f.trough ? 0x14 : 0x0C);
  gb_ram16(gram::line_fill_scroll, f.scroll);
  gb_ram16(gram::line_fill_count, f.count);
  gb_ram16(gram::walk_fill_count, f.walk_count);
  // The keys start with different values, so a fill that disarms the wrong one, or both, is seen.
  gb_ram16(gram::line_fill_key, 0x0040);
  gb_ram16(gram::walk_fill_key, 0x0050);
  gb_ram8(gram::actor_drawn, 0);
}

uint32_t fill_entry(const Fill& f) {
  if (f.walk) return f.player == 1 ? 0x00C380 : 0x00C366;
  return f.player == 1 ? 0x00C2E2 : 0x00C2C2;
}

// Runs the fill against the listing, then translated; checks what every exit keeps.
void run_fill(const Fill& f) {
  EXPECT_EQ(gb_differential(fill_entry(f), [&] { fill_setup(f); }), "");
  gb_reset();
  fill_setup(f);
  ASSERT_EQ(gb_call(fill_entry(f), GB_TRANSLATED), 0);
  // A restore by words sign-extends: 0x0001FFFF comes back as -1 and 0xABCD0005 as 5, while A0 and
  // A1 keep all 32 bits.
  EXPECT_EQ(g_cpu.D[0], 0xFFFFFFFFu);
  EXPECT_EQ(g_cpu.D[1], 0xFFFF8000u);
  EXPECT_EQ(g_cpu.D[2], 0x00000005u);
  EXPECT_EQ(g_cpu.A[0], 0x00FF3000u);
  EXPECT_EQ(g_cpu.A[1], 0x00FF3100u);
  EXPECT_EQ(g_cpu.A[7], kSp);
  EXPECT_EQ(r16(gram::line_fill_key), 0x8000);
  EXPECT_EQ(r16(gram::walk_fill_key), 0x0050);
  // Bit 1 is added to the drawn player's flags alone: 0x41 becomes 0x43 for player 1, and 0x80
  // becomes 0x82 for player 2.
  EXPECT_EQ(r8(kP1 + gram::pr_view_flags), f.player == 1 ? 0x43 : 0x41);
  EXPECT_EQ(r8(kP2 + gram::pr_view_flags), f.player == 2 ? 0x82 : 0x80);
}

// Peak and trough values of the line buffer for three lines of player 1.
TEST_F(LineSteps, LineFillValueByScrollAndTroughBit) {
  struct Case {
    bool trough;
    uint16_t scroll;
    // From -128 to 127 the value is 0x180 plus the scroll for a peak and 0x280 plus the scroll for
    // a trough. At 128 a peak writes 0 and a trough nothing; below the range a trough writes 0 at
    // -256 and a peak nothing at -200.
    int value;  // -1: no fill
  };
  const Case cases[] = {{false, 0xFF80, 0x100}, {false, 0x007F, 0x1FF}, {false, 0x0080, 0},
                        {false, uint16_t(-200), -1}, {false, 0x7FFF, -1}, {true, 0x007F, 0x2FF},
                        {true, 0x0080, -1}, {true, 0xFF00, 0}, {true, 0xFF80, 0x200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.trough ? "trough " : "peak ") << std::hex << c.scroll);
    run_fill({1, false, c.trough, c.scroll, 3, 0});
    for (int i = 0; i < 3; i++) {
      // The words fall as the entries rise: 112, 111 and 110 at entries 7, 8 and 9.
      EXPECT_EQ(entry_word(7 + i), c.value < 0 ? kUntouched : 112 - i);
      EXPECT_EQ(r16(gram::view_line_buffer_p1 + 2 * uint32_t(i)), c.value < 0 ? kUntouched : c.value);
    }
    EXPECT_EQ(entry_word(6), kUntouched);
    EXPECT_EQ(entry_word(10), kUntouched);
    EXPECT_EQ(r16(gram::view_line_buffer_p1 + 6), kUntouched);
    EXPECT_EQ(r8(gram::actor_drawn), c.value < 0 ? 0 : 0xFF);
  }
}

// Line counts and players: the first entry 120 - 8 or 120 - 111, each next one less.
TEST_F(LineSteps, LineFillCountsAndPlayers) {
  struct Case {
    int player;
    uint16_t count;
  };
  const Case cases[] = {{1, 1}, {2, 2}, {1, 0}, {2, 0x8001}, {1, 0xFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << " count " << c.count);
    run_fill({c.player, false, false, 0x0010, c.count, 0});
    const int first = c.player == 1 ? 7 : 110;
    const uint32_t buffer = c.player == 1 ? gram::view_line_buffer_p1 : gram::view_line_buffer_p2;
    // The count is signed, so 0x8001 and 0xFFFF write nothing, just as 0 does.
    const int lines = int16_t(c.count) > 0 ? c.count : 0;
    for (int i = 0; i < 3; i++) {
      // Player 2 starts with 120 - 111 = 9 at entry 110, so a count of 2 gives 9 and 8 and leaves
      // entry 112 alone.
      EXPECT_EQ(entry_word(first + i), i < lines ? uint16_t(120 - (c.player == 1 ? 8 : 111) - i) : kUntouched);
      EXPECT_EQ(r16(buffer + 2 * uint32_t(i)), i < lines ? 0x190 : kUntouched);
    }
    EXPECT_EQ(entry_word(first - 1), kUntouched);
    EXPECT_EQ(r8(gram::actor_drawn), lines ? 0xFF : 0);
  }
}

TEST_F(LineSteps, WalkFillWritesFallingWordsOnly) {
  struct Case {
    int player;
    uint16_t count;
    // These are 16 below the line fill's first words at the same entries: 96 against 112, and -7
    // (0xFFF9) against 9.
    uint16_t first_word;
  };
  const Case cases[] = {{1, 2, 96}, {2, 2, 0xFFF9}, {1, 0x8001, 0}, {2, 0, 0}, {1, 3, 96}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "player " << c.player << " count " << c.count);
    // line_fill_count stays at 3 while walk_fill_count varies, so a walk fill that read the wrong
    // counter would write the wrong number of lines.
    run_fill({c.player, true, false, 0x0010, 3, c.count});
    const int first = c.player == 1 ? 7 : 110;
    const int lines = int16_t(c.count) > 0 ? c.count : 0;
    // Four entries are read, one more than the largest count.
    for (int i = 0; i < 4; i++)
      EXPECT_EQ(entry_word(first + i), i < lines ? uint16_t(c.first_word - i) : kUntouched);
    EXPECT_EQ(entry_word(first - 1), kUntouched);
    EXPECT_EQ(r16(gram::view_line_buffer_p1), kUntouched);
    EXPECT_EQ(r16(gram::view_line_buffer_p2), kUntouched);
    EXPECT_EQ(r8(gram::actor_drawn), lines ? 0xFF : 0);
  }
}

// ---------------------------------------------------------------- mask band

struct Band {
  // A negative mask_y appends the band at once, while 0 or more defers it. The band's y is line +
  // sprite_y.
  uint16_t mask_y, line, sprite_y;
  // Signed: the list is filled downward, and an index of 0 or less leaves no room.
  int16_t index;
  // The high word must come through the calculation of y unchanged.
  uint32_t d0 = 0x12340000;
};

constexpr uint32_t kList = gram::race_sprite_list;

void band_setup(const Band& b) {
  g_cpu.D[0] = b.d0;
  g_cpu.D[3] = 0x33333333;
  g_cpu.A[2] = 0x00FF3200;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2700;
  gb_ram32(gram::sprite_list_ptr, kList);
  gb_ram16(gram::sprite_list_index, uint16_t(b.index));
  for (uint32_t i = 0; i < 64; i++) gb_ram16(kList + 2 * i, kUntouched);
  gb_ram16(gram::mask_band_y, b.mask_y);
  gb_ram16(gram::mask_band_line, b.line);
  gb_ram16(gram::view_sprite_y, b.sprite_y);
}

TEST_F(LineSteps, MaskBandAppendsTwoEntriesWithRoom) {
  struct Case {
    int16_t index;
    bool appended;
  };
  const Case cases[] = {{5, true}, {1, true}, {0, false}, {-3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.index);
    // 0xFFFF is -1, so the band is not deferred; its y is 10 + 0x88 = 0x92.
    const Band b{0xFFFF, 10, 0x88, c.index};
    EXPECT_EQ(gb_differential(0x00B7C0, [&] { band_setup(b); }), "");
    gb_reset();
    band_setup(b);
    ASSERT_EQ(gb_call(0x00B7C0, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0], 0x12340092u);
    // The line is cleared with or without room for the band.
    EXPECT_EQ(r16(gram::mask_band_line), 0);
    EXPECT_EQ(r16(gram::mask_band_y), 0xFFFF);
    if (c.appended) {
      // From index 5 the entry with x 0 goes to place 4 and the one with x 1 to place 3, and the
      // index becomes 3.
      const uint32_t e1 = kList + 8 * uint32_t(c.index - 1), e2 = kList + 8 * uint32_t(c.index - 2);
      const uint16_t want1[4] = {0x92, 0x0300, 3, 0}, want2[4] = {0x92, 0x0300, 3, 1};
      for (uint32_t w = 0; w < 4; w++) {
        EXPECT_EQ(r16(e1 + 2 * w), want1[w]) << w;
        EXPECT_EQ(r16(e2 + 2 * w), want2[w]) << w;
      }
      EXPECT_EQ(r16(gram::sprite_list_index), uint16_t(c.index - 2));
    } else {
      EXPECT_EQ(r16(gram::sprite_list_index), uint16_t(c.index));
      for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(r16(kList + 2 * i), kUntouched) << i;
    }
  }
}

// A non-negative mask_band_y defers the band: the smaller y is kept, nothing appended.
TEST_F(LineSteps, DeferredBandKeepsTheSmallestY) {
  struct Case {
    // $00B80A takes y from D0, while $00B7C0 first works it out: 10 + 20 = 30.
    uint32_t entry;
    uint16_t mask_y, line, sprite_y;
    uint32_t d0;
    // The comparison is signed, so 0xFFFF counts as -1 and replaces 50.
    uint16_t want;
  };
  const Case cases[] = {{0x00B80A, 50, 7, 0, 40, 40},         {0x00B80A, 50, 7, 0, 60, 50},
                        {0x00B80A, 50, 7, 0, 50, 50},         {0x00B80A, 50, 7, 0, 0xFFFF, 0xFFFF},
                        {0x00B7C0, 50, 10, 20, 0x99990000, 30}, {0x00B7C0, 0, 10, 20, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.entry << " " << c.d0);
    const Band b{c.mask_y, c.line, c.sprite_y, 5, c.d0};
    EXPECT_EQ(gb_differential(c.entry, [&] { band_setup(b); }), "");
    gb_reset();
    band_setup(b);
    ASSERT_EQ(gb_call(c.entry, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(gram::mask_band_y), c.want);
    EXPECT_EQ(r16(gram::mask_band_line), 0);
    EXPECT_EQ(r16(gram::sprite_list_index), 5);
    if (c.entry == 0x00B80A) {
      EXPECT_EQ(g_cpu.D[0], c.d0);
    }
  }
}

}  // namespace
