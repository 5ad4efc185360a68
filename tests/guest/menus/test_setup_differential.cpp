// The set-up screens' routines against their reference listings on the
// interpreter: registers, flags, memory, the stand-ins' call log and the
// cycles charged, with the register spans taken whole and refused.
#include "setup_fixture.h"

using namespace setup_fixture;

namespace {

// One entry of the comparison: setup puts registers and memory in place, then the routine at
// address runs. It is a std::function so that AgreeUnderARefusedBudget can wrap the same setup and
// add a step of its own.
struct Case {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
};

class SetupDifferential : public ::testing::Test {
 protected:
  void SetUp() override { setup_game_table(); }
};

// The options screen's rows: words +10..+28 of both objects (120 bytes apart).
void option_rows(const std::array<uint16_t, 10>& p1, const std::array<uint16_t, 10>& p2) {
  // The second object's first row is at 120 + 10 = 130. Ten words fill +10 to +29 of each object.
  g_cpu.A[4] = kOption1;
  gb_ram_words(kOption1 + 10, std::vector<uint16_t>(p1.begin(), p1.end()));
  gb_ram_words(kOption1 + 130, std::vector<uint16_t>(p2.begin(), p2.end()));
}

// Fills both player records with values that differ from player to player and byte to byte, so a
// load from the wrong record or in the wrong order shows. Player 2's $81 and $FF have the top bit
// set, which tells a zero-extended row ($0081) from a sign-extended one ($FF81).
void records() {
  gb_ram_bytes(kP1 + 660, {1, 2, 3, 0, 1, 2, 3, 0, 5});
  gb_ram_bytes(kP2 + 660, {0x81, 0xFF, 7, 6, 5, 4, 3, 2, 1});
  gb_ram16(kP1 + 698, 0x0123);
  gb_ram16(kP2 + 698, 0xBEEF);
  put_setup_words(kP1, 1, 0, 3, 1);
  put_setup_words(kP2, 0, 1, 2, 0);
  put_text(kName1, "PLAYER.ONE..");
  put_text(kName2, "............");
}

// The set-up screen's area with both objects.
void area(const Obj& p1, const Obj& p2) {
  g_cpu.A[4] = kArea;
  put_object(kSetup, p1);
  put_object(kSetup2, p2);
}

// An object for the name routines. Stepper cases also use named("", 0), just for its words: word1
// and word2 stand at 1 and the layout at 2, so word1_right_at_1 meets the upper limit.
Obj named(const std::string& name, uint16_t flag) {
  Obj o;
  o.name = name;
  o.flag = flag;
  o.word1 = 1;
  o.word2 = 1;
  o.layout = 2;
  return o;
}

// A palette handler's object: countdown, reload, mask and the two copies.
void fade(uint16_t delay, uint16_t mask, uint16_t done) {
  Obj o;
  o.state = 3;
  put_object(kSetup, o);
  // The mask follows countdown and reload. Below, the 32 colours are two runs of 16 at +46 and
  // +78, each rising 0, $0222 ... $0EEE and starting again every eight words.
  gb_ram_words(kSetup + 40, {delay, 1, mask});
  for (uint32_t i = 0; i < 32; i++) gb_ram16(kSetup + 46 + 2 * i, uint16_t(0x0222 * (i & 7)));
  // The cases named "done" leave 0 here and those named "step" 1; the "wait" cases have a
  // countdown above 0.
  gb_ram16(kPalDone, done);
  g_cpu.A[4] = kSetup;
  // Both high words are non-zero, so a long write where the listing writes a word changes the
  // register visibly.
  g_cpu.D[4] = 0x11118001;
  g_cpu.D[7] = 0x7777FFFF;
}

// A draw's entry: page k of the object at `at`.
void draw(uint32_t at, uint16_t page, uint16_t value, uint16_t vblank = 0) {
  // Twelve characters, with blanks inside and two that the character table lacks, \x01 and '?', so
  // a lookup that finds nothing is drawn as well.
  Obj o = named("AB  Z_.ONE\x01?", 0);
  o.page = page;
  // The same value serves as the main pages' cursor and the name page's key code, so one helper
  // covers every page draw.
  o.cursor = value;
  o.key = value;
  o.length = 4;
  put_object(at, o);
  gb_ram16(kArea, 0x0123);
  // Bit 4 of this counter shows the name page's mark: $0010 has it set, while $00EF has it clear
  // with its neighbours set.
  gb_ram16(kVblank, vblank);
  g_cpu.A[4] = kArea;
  g_cpu.A[1] = at;
  g_cpu.D[0] = 0xABCD0000u | page;
  // The page as an offset into a table of longs: page 3 gives 12. The page itself goes into D0's
  // low word under a non-zero high word.
  g_cpu.D[1] = 4u * page;
  g_cpu.D[5] = 0x00A08100;
  g_cpu.D[6] = 0x00000080;
  g_cpu.D[7] = 0xFFFF00C0;
}

std::vector<Case> cases() {
  // The setups run after cases() has returned, so those that use this helper capture it by value;
  // a reference to it would dangle by then.
  const auto key = [](uint16_t code, uint16_t column, uint16_t row, uint16_t length, uint16_t flag,
                      const std::string& name = "ABC         ") {
    Obj o = named(name, flag);
    o.key = code;
    o.column = column;
    o.row = row;
    o.length = length;
    return o;
  };
  // In rows_store, 300 and $1FF don't fit the option bytes: only the low bytes go back, 44 and
  // $FF. The tenth word, $BEEF, is stored whole.
  return {
      {"rows_store", 0x02009A, [] { option_rows({1, 2, 300, 4, 5, 6, 7, 8, 0x1FF, 0xBEEF}, {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}); }},
      {"rows_load", 0x020114, [] {
         records();
         // Player 1's rows start as $FFFF, so a high byte that the load fails to clear stays
         // visible.
         option_rows({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, {});
       }},
      {"names_load", 0x021930, [] {
         records();
         area({}, {});
       }},
      {"name_dots", 0x021982, [] {
         put_text(kName1, "A.B.........");
         g_cpu.A[0] = kName1;
         g_cpu.A[1] = kSetup + 16;
       }},
      {"name_spaces", 0x021982, [] {
         // Spaces are not the dots that stand for an empty name: SetupScreens expects length 1 for
         // such a name and 0 for twelve dots.
         put_text(kName1, "            ");
         g_cpu.A[0] = kName1;
         g_cpu.A[1] = kSetup + 16;
       }},
      {"store_both", 0x021860, [] {
         records();
         // Leading blanks are dropped on storing and the inner ones become dots: "  AB C" goes
         // back as "AB C........".
         area(named("  AB C      ", 0), named("   X  Y.   ", 0));
       }},
      {"store_blank_and_default", 0x021860, [] {
         records();
         // Player 1's blank name takes the default-name path; player 2's flag of 1 makes the store
         // leave the name buffer as it was.
         area(named("            ", 0), named("KEPT NAME   ", 1));
       }},
      {"store_one_blank", 0x0218CA, [] {
         put_text(kSetup + 16, "            ");
         g_cpu.A[0] = kSetup + 16;
         g_cpu.A[1] = kName1;
       }},
      {"store_one_full", 0x0218CA, [] {
         put_text(kSetup + 16, "ABCDEFGHIJKL");
         g_cpu.A[0] = kSetup + 16;
         g_cpu.A[1] = kName1;
       }},
      {"entrant_20", 0x021336, [] { g_cpu.D[0] = 0x00010014; }},
      {"entrant_19_two", 0x021336, [] {
         gb_ram16(kTwoPlayer, 1);
         g_cpu.D[0] = 19;
       }},
      {"entrant_19_one", 0x021336, [] {
         // Without a second player, entrant 19 comes from the table at A1, 12 bytes to a name: (19
         // - 1) * 12 = 216 bytes in.
         g_cpu.D[0] = 19;
         g_cpu.D[7] = 12;
         g_cpu.A[1] = 0x023142;
       }},
      {"entrant_1", 0x021336, [] {
         g_cpu.D[0] = 1;
         g_cpu.D[7] = 0xFFFF000C;
       }},
      {"main_none", 0x021A62, [] { handler(kSetup, {}, 0); }},
      {"main_up_at_0", 0x021A62, [] { handler(kSetup, {}, 0x01); }},
      {"main_down_at_4", 0x021A62, [] {
         Obj o;
         o.cursor = 4;
         handler(kSetup, o, 0x02);
       }},
      {"main_start_0_one", 0x021A62, [] { handler(kSetup, {}, 0x80); }},
      {"main_start_0_two", 0x021A62, [] {
         gb_ram16(kTwoPlayer, 1);
         handler(kSetup2, {}, 0x80);
       }},
      {"main_start_3", 0x021A62, [] {
         Obj o;
         o.cursor = 3;
         handler(kSetup, o, 0x80);
       }},
      {"main_right", 0x021A62, [] { handler(kSetup, {}, 0x08); }},
      {"entry_none", 0x021AD8, [=] { handler(kSetup, key(2, 0, 0, 3, 0), 0); }},
      {"entry_up_at_0", 0x021AD8, [=] { handler(kSetup, key(2, 0, 0, 3, 0), 0x01); }},
      {"entry_down_at_4", 0x021AD8, [=] { handler(kSetup, key(0, 6, 4, 3, 0), 0x02); }},
      {"entry_left_at_0", 0x021AD8, [=] { handler(kSetup, key(10, 0, 1, 3, 0), 0x04); }},
      {"entry_right_at_7", 0x021AD8, [=] { handler(kSetup, key(9, 7, 0, 3, 0), 0x48); }},
      {"entry_across_wide", 0x021AD8, [=] { handler(kSetup, key(27, 1, 3, 3, 0), 0x08); }},
      {"entry_char_default", 0x021AD8, [=] { handler(kSetup, key(5, 3, 0, 3, 1, "PLAYER ONE  "), 0x40); }},
      {"entry_char_full", 0x021AD8, [=] { handler(kSetup, key(5, 3, 0, 12, 0, "ABCDEFGHIJKL"), 0x20); }},
      {"entry_char", 0x021AD8, [=] { handler(kSetup, key(29, 5, 3, 3, 0), 0x10); }},
      {"entry_delete_default", 0x021AD8, [=] { handler(kSetup, key(1, 4, 4, 10, 1, "PLAYER ONE  "), 0x40); }},
      {"entry_delete", 0x021AD8, [=] { handler(kSetup, key(1, 5, 4, 3, 0), 0x40); }},
      {"entry_delete_empty", 0x021AD8, [=] { handler(kSetup, key(1, 5, 4, 0, 0), 0x40); }},
      {"entry_end", 0x021AD8, [=] { handler(kSetup, key(0, 7, 4, 3, 0), 0x40); }},
      {"entry_start", 0x021AD8, [=] { handler(kSetup, key(5, 3, 0, 3, 0), 0x80); }},
      {"blank", 0x021BEC, [] {
         handler(kSetup, named("PLAYER ONE  ", 1), 0);
         g_cpu.A[0] = kSetup + 16;
       }},
      {"word1_right", 0x021C0E, [] { handler(kSetup, {}, 0x08); }},
      {"word1_right_at_1", 0x021C0E, [] { handler(kSetup, named("", 0), 0x08); }},
      {"word1_left", 0x021C0E, [] { handler(kSetup, named("", 0), 0x04); }},
      {"word1_left_at_0", 0x021C0E, [] { handler(kSetup, {}, 0x04); }},
      {"word1_c", 0x021C0E, [] { handler(kSetup, {}, 0x20); }},
      {"word1_up", 0x021C0E, [] { handler(kSetup, {}, 0x01); }},
      {"word2_down", 0x021C60, [] { handler(kSetup, {}, 0x02); }},
      {"word2_up", 0x021C60, [] { handler(kSetup, named("", 0), 0x01); }},
      {"word2_right", 0x021C60, [] { handler(kSetup, {}, 0x08); }},
      {"layout_right_at_3", 0x021CB2, [] {
         Obj o;
         o.layout = 3;
         handler(kSetup, o, 0x08);
       }},
      {"layout_right", 0x021CB2, [] { handler(kSetup, named("", 0), 0x08); }},
      {"layout_b", 0x021CB2, [] { handler(kSetup, {}, 0x10); }},
      {"fade_in_wait", 0x021D1C, [] { fade(1, 3, 0); }},
      {"fade_in_step", 0x021D1C, [] { fade(0, 3, 1); }},
      {"fade_in_done", 0x021D1C, [] { fade(0, 12, 0); }},
      {"fade_a2_wait", 0x021D74, [] { fade(2, 3, 0); }},
      {"fade_a2_done", 0x021D74, [] { fade(0, 3, 0); }},
      {"fade_b_step", 0x021DAC, [] { fade(0, 12, 1); }},
      {"fade_c_done", 0x021DE0, [] { fade(0, 12, 0); }},
      {"fade_own_step", 0x021E14, [] { fade(0, 3, 1); }},
      {"fade_own_done", 0x021E14, [] { fade(0, 12, 0); }},
      {"fade_own_wait", 0x021E14, [] { fade(5, 12, 0); }},
      {"draw_page0", 0x021F54, [] { draw(kSetup, 0, 3); }},
      {"draw_page3", 0x021F54, [] { draw(kSetup2, 3, 1); }},
      {"draw_page1_mark", 0x021F96, [] { draw(kSetup, 1, 7, 0x0010); }},
      {"draw_page1_no_mark", 0x021F96, [] { draw(kSetup2, 1, 7, 0x00EF); }},
      {"character", 0x02201A, [] {
         // The low byte is '_', the last character of the table (position 40), so the search goes
         // through the whole table before it matches. The high word must not enter the comparison.
         g_cpu.D[0] = 0x1234005F;
         g_cpu.D[4] = 0x00010100;
         g_cpu.D[5] = 0x00006123;
       }},
      {"character_missing", 0x02201A, [] { g_cpu.D[0] = 0x12340001; }},
  };
}

// The page records run as instructions push a byte on the stack (the last
// one's MOVE.B D4,-(A7)), so they are entered with the bench's return
// address two bytes above the stack pointer and a zero byte pair below it,
// where the draw's RTS finds it.
std::string records_from(uint32_t address, uint16_t page, bool refuse) {
  return gb_differential(
      address,
      [&] {
        machine();
        draw(kSetup, page, 2);
        // A byte push moves A7 down by two, so RTS takes its long from kSp - 2: the pushed D4.b, a
        // zero byte, then the sentinel's low word. A D4.b other than zero would end up in the
        // return address's top byte.
        g_cpu.D[4] &= 0xFFFFFF00u;
        g_cpu.A[6] = 0xFF7000;
        gb_ram16(kSp - 2, 0);
        gb_ram16(kSp, uint16_t(kGbSentinel));
        if (refuse) gb_refuse_spans();
        route_callees_to_listing();
      },
      true);
}

TEST_F(SetupDifferential, RoutinesAgreeWithTheirListings) {
  for (const Case& c : cases()) EXPECT_EQ(differential(c.address, c.setup), "") << c.name;
}

// From the last record on (the fourth record's OR into A1 is no instruction
// the interpreter runs).
TEST_F(SetupDifferential, PageRecordsRunAsInstructions) {
  for (const uint16_t page : {0, 1, 3}) {
    EXPECT_EQ(records_from(0x021F24, page, false), "") << page;
    EXPECT_EQ(records_from(0x021F24, page, true), "") << page;
  }
}

// Entering at the first record is entering at the last one with the first
// four records' ORs applied: D0.b | $0D, D6.b | $07, A1 := (A1 AND $FF) | $0A.
TEST_F(SetupDifferential, EarlierRecordsFallIntoTheLast) {
  // Both runs start from a reset bench with the same entry state. With applied set, the skipped
  // ORs are done by hand: D0 $ABCD0000 becomes $ABCD000D and D6 $80 becomes $87.
  const auto enter = [](uint32_t address, bool applied) {
    gb_reset();
    machine();
    draw(kSetup, 0, 2);
    g_cpu.D[4] &= 0xFFFFFF00u;
    g_cpu.A[6] = 0xFF7000;
    gb_ram16(kSp - 2, 0);
    gb_ram16(kSp, uint16_t(kGbSentinel));
    route_callees_to_listing();
    if (applied) {
      g_cpu.D[0] |= 0x0D;
      g_cpu.D[6] |= 0x07;
      g_cpu.A[1] = (g_cpu.A[1] & 0xFF) | 0x0A;
    }
    EXPECT_EQ(gb_enter(address, GB_TRANSLATED), 0);
    return gb_capture();
  };
  const GbState from_first = enter(0x021F04, false);
  const GbState from_last = enter(0x021F24, true);
  EXPECT_EQ(gb_diff(from_first, from_last), "");
  // The log read here is the second run's. Two calls show that the states agree because the page
  // was drawn, and not because both runs did nothing.
  EXPECT_EQ(call_log().size(), 2u);  // label and value objects drawn
}

TEST_F(SetupDifferential, AgreeUnderARefusedBudget) {
  for (const Case& c : cases()) {
    // The case's own setup runs first and the spans are refused last, so the start state is that
    // of RoutinesAgreeWithTheirListings and only the way cycles are charged differs.
    EXPECT_EQ(differential(c.address,
                           [&] {
                             c.setup();
                             gb_refuse_spans();
                           }),
              "")
        << c.name;
  }
}

}  // namespace
