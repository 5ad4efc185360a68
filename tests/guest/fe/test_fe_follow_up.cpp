// The follow-up screens' steps and draws, the selector and the text line
// printer: each against its reference listing on the interpreter, then their
// behaviour against expectations worked out here (scroll positions, the
// movers' runs and arrival bits, the mirrored pieces, the printer's rows).
#include "fe_fixture.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kWork = 0xFF2554;    // FollowUpWork
constexpr uint32_t kText = 0xFF9F3C;    // TextScrollWork
constexpr uint32_t kVblank = 0xFF01C6;
constexpr uint32_t kYOffsets = 0x022A86;
constexpr uint32_t kSpriteCount = 0xFFEFFE;  // the pool-close stand-in's answer
constexpr uint32_t kTextRom = 0x030000;      // a fixture text in ROM

// Record sizes of the stand-ins' log: the common part (address, D0.w, D1.w,
// D2.l, A0.l) and the sprite add's extra D3.w, D4.w, A2.l.
constexpr uint32_t kLogHead = 14, kSpriteRecord = kLogHead + 8;

// Objects 0-7 of the follow-up sprite block: object n's first piece has
// tile n + 1; object 5 has a piece already flipped; object 6 has two pieces.
FeObjectBlock follow_up_objects() {
  FeObjectBlock b;
  for (uint16_t n = 0; n < 8; n++) b.objects.push_back({{int16_t(n), uint16_t(0x0500), uint16_t(n + 1), int16_t(-n)}});
  b.objects[5] = {{2, 0x0F00, 0x0806, 0}};
  b.objects[6] = {{0, 0x0000, 0x0007, 0}, {-8, 0x0D00, 0x2007, 16}};
  return b;
}

struct Sprite {
  uint16_t y, size, tile, x;
};
// The sprites the sprite-add stand-in logged, in order.
std::vector<Sprite> logged_sprites() {
  std::vector<Sprite> out;
  for (uint32_t a = kCallLog; a < ram32(kCallLogPtr);) {
    const uint16_t who = ram16(a);
    if (who == 0x1CE0) {
      out.push_back({ram16(a + 4), uint16_t(ram32(a + 6)), ram16(a + 14), ram16(a + 16)});
      a += kSpriteRecord;
    } else if (who == 0x1C82) {
      a += kLogHead + 4;
    } else {
      a += kLogHead;
    }
  }
  return out;
}
// The (D0.w, D1.w) of every logged queue append ($001272), in order.
std::vector<std::pair<uint16_t, uint16_t>> logged_queue() {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  for (uint32_t a = kCallLog; a < ram32(kCallLogPtr);) {
    const uint16_t who = ram16(a);
    if (who == 0x1272) out.push_back({ram16(a + 2), ram16(a + 4)});
    a += who == 0x1CE0 ? kSpriteRecord : who == 0x1C82 ? kLogHead + 4 : kLogHead;
  }
  return out;
}

// Screen 2's work area mid-run with the sprite block at `block` (+$580; the
// other screens' blocks lie at +$570 and +$574).
void follow_up_work(uint16_t right_x, uint16_t left_x, uint32_t block = 0x580) {
  gb_ram_bytes(kWork + block, fe_object_block_bytes(follow_up_objects()));
  gb_ram_words(kWork, {0, right_x, left_x, 4, 6, 5, 12});
  g_cpu.A[4] = kWork;
  g_cpu.D[5] = 0x00010040;
  g_cpu.D[6] = 0x0000A0;
  g_cpu.D[7] = 0xFFFF0098;
}

// A text record of one-cell glyphs and a 64-row plane at VRAM $C000.
void text_layout(uint16_t rows = 64, uint16_t glyph_h = 1, uint16_t glyph_w = 1) {
  gb_ram16(0xFF01C8, 0xC000);
  gb_ram16(0xFF01D0, rows);
  gb_ram_words(0xFF01D8, {0x2041, glyph_w, glyph_h});
  g_cpu.A[4] = kText;
}

struct Case {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
};

class FeFollowUp : public ::testing::Test {
 protected:
  void SetUp() override { setup_listing(); }
};

TEST_F(FeFollowUp, RoutinesAgreeWithTheirListings) {
  const std::vector<Case> cases = {
      {"s0_sprites", 0x0222F2, [] { follow_up_work(0, 0, 0x570); gb_ram16(kSpriteCount, 3); }},
      {"s0_sprites_none", 0x0222F2, [] { follow_up_work(0, 0, 0x570); gb_ram16(kSpriteCount, 0); }},
      {"s0_draw", 0x022340, [] { follow_up_work(0, 0, 0x570); }},
      {"s1_scroll_a", 0x022610, [] { g_cpu.A[4] = kWork; gb_ram16(kVblank, 0x0007); }},
      {"s1_scroll_b", 0x022610, [] { g_cpu.A[4] = kWork; gb_ram16(kVblank, 0x801B); }},
      {"s1_refresh", 0x022638, [] { follow_up_work(0, 0, 0x574); gb_ram16(kSpriteCount, 2); gb_ram16(kVblank, 0x10); }},
      {"s1_refresh_none", 0x022638, [] { follow_up_work(0, 0, 0x574); gb_ram16(kSpriteCount, 0); }},
      {"s1_draw_blink", 0x022686, [] { follow_up_work(0, 0, 0x574); gb_ram16(kVblank, 0x0033); }},
      {"move_odd", 0x022A04, [] { follow_up_work(300, 10); gb_ram16(kVblank, 0x0011); }},
      {"move_both", 0x022A04, [] { follow_up_work(300, 10); gb_ram16(kVblank, 0x0012); }},
      {"move_from_start", 0x022A04, [] { follow_up_work(344, 0xFFE7); gb_ram16(kVblank, 0); }},
      {"move_left_arrived", 0x022A04, [] { follow_up_work(250, 132); gb_ram16(kVblank, 0xFFFE); }},
      {"move_both_arrived", 0x022A04, [] { follow_up_work(200, 132); gb_ram16(kVblank, 0x0040); }},
      {"s2_scroll", 0x022A90, [] { g_cpu.A[4] = kWork; gb_ram16(kVblank, 0x000D); }},
      {"s2_refresh", 0x022AB8, [] { follow_up_work(250, 40); gb_ram16(kSpriteCount, 7); gb_ram16(kVblank, 0x1F); }},
      {"s2_draw", 0x022B06, [] { follow_up_work(200, 0xFFF0); g_cpu.A[2] = 0xFF6000; }},
      {"mirror", 0x022B7C, [] {
         follow_up_work(0, 0);
         g_cpu.A[0] = kWork + 0x580;
         g_cpu.D[0] = 6;
       }},
      {"print_waiting", 0x022F28, [] { text_layout(); gb_ram_words(kText, {0x48, 0, 3}); g_cpu.A[2] = kTextRom; }},
      {"print_line", 0x022F28, [] {
         text_layout(64, 2, 2);
         gb_rom_bytes(kTextRom, {2, 'H', 'E', 'Y', 0, 0});
         gb_ram_words(kText, {0x1F8, 0, 1});
         g_cpu.A[2] = kTextRom;
         g_cpu.D[6] = 0x12348001;
         g_cpu.D[7] = 0x00007FFF;
       }},
      {"print_end", 0x022F28, [] {
         text_layout(32);
         gb_rom_bytes(kTextRom, {0, 0});
         gb_ram_words(kText, {0x08, 0, 1});
         g_cpu.A[2] = kTextRom;
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(differential(c.address, c.setup), "") << c.name;
  // Register spans refused: the routines have none, the outcome is the same.
  EXPECT_EQ(differential(0x022B06, [] { follow_up_work(260, 60); gb_refuse_spans(); }), "");
}

// title_option 0, 1, 2, 3 and $FFFF enter the three screens by jumps; the
// return address the chain started with is still on the stack.
TEST_F(FeFollowUp, SelectorPicksTheScreenByTitleOption) {
  static uint32_t entered = 0, top = 0;
  const std::pair<uint16_t, uint32_t> rows[] = {
      {0, 0x0220A6}, {1, 0x0223D0}, {2, 0x022716}, {3, 0x022716}, {0xFFFF, 0x022716}};
  for (const auto& [option, screen] : rows) {
    gb_reset();
    machine();
    gb_ram16(0xFF2420, option);
    entered = 0;
    gb_override(0x0220A6, [] { GLUE_ENTER(); entered = 0x0220A6; top = glue_peek32(g_cpu.A[7]); GLUE_RTS(0); });
    gb_override(0x0223D0, [] { GLUE_ENTER(); entered = 0x0223D0; top = glue_peek32(g_cpu.A[7]); GLUE_RTS(0); });
    gb_override(0x022716, [] { GLUE_ENTER(); entered = 0x022716; top = glue_peek32(g_cpu.A[7]); GLUE_RTS(0); });
    ASSERT_EQ(gb_call(0x022064, GB_TRANSLATED), 0);
    EXPECT_EQ(entered, screen) << option;
    EXPECT_EQ(top, kGbSentinel) << option;
    EXPECT_EQ(g_cpu.A[7], kSp) << option;
  }
}

// Screen 1: (-32, -64), (-32, 192), (224, -64), (224, 192) for
// vblank_counter mod 32 in 0-7, 8-15, 16-23, 24-31; screen 2 the same
// horizontal pair with -72/184, four times as often (mod 16, 4 frames each).
TEST_F(FeFollowUp, ScrollStepsCycleThroughFourPositions) {
  for (uint32_t v = 0; v < 80; v++) {
    gb_reset();
    machine();
    g_cpu.A[4] = kWork;
    gb_ram16(kVblank, uint16_t(v * 7 + (v & 1) * 0x4000));
    const uint32_t counter = ram16(kVblank);
    ASSERT_EQ(gb_call(0x022610, GB_TRANSLATED), 0);
    const int16_t h1 = (counter % 32) < 16 ? -32 : 224, v1 = (counter % 16) < 8 ? -64 : 192;
    EXPECT_EQ(int16_t(ram16(kWork + 2)), h1) << counter;
    EXPECT_EQ(int16_t(ram16(kWork + 4)), v1) << counter;
    ASSERT_EQ(gb_call(0x022A90, GB_TRANSLATED), 0);
    const int16_t h2 = (counter % 16) < 8 ? -32 : 224, v2 = (counter % 8) < 4 ? -72 : 184;
    EXPECT_EQ(int16_t(ram16(kWork + 14)), h2) << counter;
    EXPECT_EQ(int16_t(ram16(kWork + 16)), v2) << counter;
  }
}

// From the start values, one call per frame from vblank_counter 0: the first
// call moves both (343, -24); the right mover stops at 200, the left at 132,
// and word +0 becomes 3 at the 158th acting call (counter 314) and never
// changes after; objects and y offsets follow the five-object cycle.
TEST_F(FeFollowUp, MoversRunToTheirStopsAndSetArrivalBits) {
  gb_reset();
  machine();
  const uint8_t offsets[5] = {0, 5, 12, 3, 250};
  gb_rom_bytes(kYOffsets, {offsets[0], offsets[1], offsets[2], offsets[3], offsets[4], 0xFF});
  gb_ram_words(kWork, {0, 344, 0xFFE7});
  g_cpu.A[4] = kWork;
  int right = 344, left = -25;
  uint16_t right_obj = 0, left_obj = 0, right_y = 0, left_y = 0, bits = 0;
  uint32_t both_at = 0;
  for (uint32_t v = 0; v < 400; v++) {
    gb_ram16(kVblank, uint16_t(v));
    ASSERT_EQ(gb_call(0x022A04, GB_TRANSLATED), 0);
    if (v % 2 == 0) {
      if (left == 132) bits |= 1; else {
        left++;
        const uint32_t k = ((v + 15) >> 3) % 5;
        left_obj = uint16_t(3 + k), left_y = offsets[k];
      }
      if (right == 200) bits |= 2; else {
        right--;
        const uint32_t k = (v >> 3) % 5;
        right_obj = uint16_t(3 + k), right_y = offsets[k];
      }
    }
    if (v == 0) {
      EXPECT_EQ(ram16(kWork + 2), 343);
      EXPECT_EQ(int16_t(ram16(kWork + 4)), -24);
    }
    ASSERT_EQ(ram16(kWork + 0), bits) << v;
    ASSERT_EQ(int16_t(ram16(kWork + 2)), right) << v;
    ASSERT_EQ(int16_t(ram16(kWork + 4)), left) << v;
    ASSERT_EQ(ram16(kWork + 6), right_obj) << v;
    ASSERT_EQ(ram16(kWork + 8), left_obj) << v;
    ASSERT_EQ(ram16(kWork + 10), right_y) << v;
    ASSERT_EQ(ram16(kWork + 12), left_y) << v;
    if (bits == 3 && both_at == 0) both_at = v;
  }
  EXPECT_EQ(right, 200);
  EXPECT_EQ(left, 132);
  EXPECT_EQ(both_at, 314u);
}

// The draw: object 2 at the origin (+$2000), the right mover at its x + 128
// and y = origin + 32 + word +10, the left mover mirrored about its x + 128
// (flip bit set, a piece at x offset 0 and width w ending at the axis, an
// already flipped piece staying flipped), then object 0 or 1 by bit 4 of
// vblank_counter with the caller's attribute base. Moving the origin x does
// not move the movers.
TEST_F(FeFollowUp, DrawPlacesMoversAndMirrorsTheLeftOne) {
  for (uint16_t counter : {uint16_t(0x0000), uint16_t(0x0010), uint16_t(0x002F)}) {
    for (uint32_t origin_x : {0xA0u, 0x40u}) {
      gb_reset();
      machine();
      route_callees_to_listing();
      follow_up_work(300, 0xFFF0);  // right x 300, left x -16; objects 4 and 5? set below
      gb_ram_words(kWork + 6, {6, 5, 7, 9});
      g_cpu.D[6] = origin_x;
      g_cpu.D[5] = 0x0040;
      g_cpu.D[7] = 0x0098;
      gb_ram16(kVblank, counter);
      ASSERT_EQ(gb_call(0x022B06, GB_TRANSLATED), 0);
      const auto s = logged_sprites();
      ASSERT_EQ(s.size(), 5u);
      // Object 2: one piece, y 2, tile 3, x -2, on the origin.
      EXPECT_EQ(s[0].tile, 0x2040 + 3);
      EXPECT_EQ(s[0].x, uint16_t(origin_x - 2));
      // Right mover, object 6: its two pieces at x 300 + 128 (+0, +16), y 152 + 32 + 7.
      EXPECT_EQ(s[1].x, 428);
      EXPECT_EQ(s[1].y, 152 + 32 + 7);
      EXPECT_EQ(s[2].x, 428 + 16);
      EXPECT_EQ(s[2].y, 152 + 32 + 7 - 8);
      EXPECT_EQ(s[1].tile, 0x2040 + 7);
      // Left mover, object 5: x offset 0, size $F (32 wide): ends at the axis 112.
      EXPECT_EQ(s[3].x, uint16_t(112 - 32));
      EXPECT_EQ(s[3].y, 152 + 32 + 9 + 2);
      EXPECT_EQ(s[3].tile, uint16_t((0x0806 + 0x2040) | 0x0800));
      EXPECT_EQ(s[3].tile & 0x0800, 0x0800);
      // Blinking object with the caller's base.
      const uint16_t blink = (counter & 0x10) ? 1 : 0;
      EXPECT_EQ(s[4].tile, 0x0040 + blink + 1);
      EXPECT_EQ(g_cpu.D[5], 0x0040u);
      EXPECT_EQ(g_cpu.D[6], origin_x);
    }
  }
}

// A mirrored piece of x offset x and width w covers [axis - x - w, axis - x);
// the flip bit is set whatever the tile word held.
TEST_F(FeFollowUp, MirroredPiecesByWidthTable) {
  struct Row {
    uint16_t size, tile;
    int16_t x;
    uint16_t width;
  };
  for (const Row& r : {Row{0x0000, 0x0001, 0, 8}, Row{0x0500, 0x0801, 4, 16}, Row{0x0A00, 0x8001, -8, 24},
                       Row{0x0F00, 0x0001, 24, 32}}) {
    gb_reset();
    machine();
    route_callees_to_listing();
    FeObjectBlock b;
    b.objects = {{{3, r.size, r.tile, r.x}}};
    gb_ram_bytes(0xFF5000, fe_object_block_bytes(b));
    g_cpu.A[0] = 0xFF5000;
    g_cpu.D[0] = 0;
    g_cpu.D[5] = 0x0100;
    g_cpu.D[6] = 200;
    g_cpu.D[7] = 100;
    ASSERT_EQ(gb_call(0x022B7C, GB_TRANSLATED), 0);
    const auto s = logged_sprites();
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].x, uint16_t(200 - r.x - r.width)) << r.size;
    EXPECT_EQ(s[0].tile, uint16_t((r.tile + 0x0100) | 0x0800)) << r.size;
    EXPECT_EQ(s[0].y, 103);
    EXPECT_EQ(g_cpu.A[0], 0xFF5000u);
  }
}

// The printer over a run of calls, one per cell row scrolled (+0 advancing
// by 8): spacing 1 puts the next line on the next row, spacing 3 leaves two
// blank rows, an empty line sets its rows' scroll to 128, the blank block is
// queued on every call (also on the end byte, which answers Z set), and rows
// wrap modulo the plane's 32 rows.
TEST_F(FeFollowUp, PrinterPlacesLinesBySpacing) {
  gb_reset();
  machine();
  route_callees_to_listing();
  text_layout(32);
  gb_rom_bytes(kTextRom, {1, 'A', 'B', 0, 3, 'C', 0, 1, 0, 0, 0});
  gb_ram_words(kText, {0x00D8, 0, 1});  // row 27 at the top: new rows wrap past 31
  g_cpu.A[2] = kTextRom;
  std::vector<uint32_t> printed_rows;
  bool ended = false;
  uint32_t calls = 0;
  for (; calls < 8 && !ended; calls++) {
    gb_ram16(kText, uint16_t(ram16(kText) + 8));
    gb_ram32(kCallLogPtr, kCallLog);
    ASSERT_EQ(gb_call(0x022F28, GB_TRANSLATED), 0);
    const uint32_t top = ram16(kText) >> 3;
    const auto q = logged_queue();
    ASSERT_GE(q.size(), 1u);
    EXPECT_EQ(q[0].second, 0xC000 + ((top - 1) % 32) * 128) << calls;  // the row above the top
    EXPECT_EQ(q[0].first, 64) << calls;                                // one row of words
    ended = (g_cpu.SR & SR_Z) != 0;
    if (q.size() == 2) {
      EXPECT_EQ((q[1].second - 0xC000) / 128, (top + 28) % 32);
      printed_rows.push_back((top + 28) % 32);
    } else {
      EXPECT_EQ(q.size(), 1u);
    }
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(calls, 6u);
  // Lines at row 28 + 28 = 56 -> 24 (mod 32), the next row, and three rows on.
  ASSERT_EQ(printed_rows.size(), 3u);
  EXPECT_EQ(printed_rows[0], (28u + 28) % 32);
  EXPECT_EQ(printed_rows[1], (printed_rows[0] + 1) % 32);
  EXPECT_EQ(printed_rows[2], (printed_rows[1] + 3) % 32);
  // Centring: "AB" is 2 cells: 128 - 8 = 120; "C" 124; the empty line 128.
  EXPECT_EQ(ram16(kText + 6 + 16 * printed_rows[0]), 120);
  EXPECT_EQ(ram16(kText + 6 + 16 * printed_rows[0] + 14), 120);
  EXPECT_EQ(ram16(kText + 6 + 16 * printed_rows[1]), 124);
  EXPECT_EQ(ram16(kText + 6 + 16 * printed_rows[2]), 128);
  EXPECT_EQ(g_cpu.A[2], kTextRom + 10);
}

}  // namespace
