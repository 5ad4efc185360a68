// What the set-up screens' routines do, against expectations written here:
// names and option rows loaded and stored, the name entry, the main page
// with and without the game layer's hook, the steppers, the palette
// handlers with the real palette step, and the name page's characters. The
// routines run translated with their real callees unless a case doubles one.
#include <map>

#include "game/qd2_game.h"
#include "guest/guest_ram.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "setup_fixture.h"

using namespace setup_fixture;

namespace {

// Each test starts on the full dispatch table and a fresh machine. Tests that loop over rows call
// machine() again for each row, so no row sees what the one before left in RAM.
class SetupScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_game_table();
    machine();
  }
  // The hook pointer is global: left set, the game layer would answer for the routines in the
  // tests that follow, such as the five-entry main page.
  void TearDown() override { g_gb_hook_forward = nullptr; }
};

int run(uint32_t address) { return gb_call(address, GB_TRANSLATED); }

std::string spaces(size_t n) { return std::string(n, ' '); }

// ---------------------------------------------------------------- loading

TEST_F(SetupScreens, StoredNamesLoadAsEditableTextWithTheirLength) {
  struct Row {
    const char* stored;
    std::string text;
    uint16_t length;
  };
  // Dots load as spaces, and the length counts up to the last character that is not a dot: "A.B"
  // gives 3 with the inner dot included. A name stored as spaces gives length 1, not 0.
  const Row rows[] = {
      {"............", spaces(12), 0},
      {"AB..........", "AB" + spaces(10), 2},
      {"A.B.........", "A B" + spaces(9), 3},
      {"            ", spaces(12), 1},
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL", 12},
  };
  for (const Row& r : rows) {
    machine();
    gb_ram16(kTwoPlayer, 0);  // player 2's object is filled in a one-player game too
    put_text(kName1, r.stored);
    put_text(kName2, r.stored);
    put_setup_words(kP1, 1, 0, 3, 1);
    put_setup_words(kP2, 0, 1, 2, 0);
    g_cpu.A[4] = kArea;
    ASSERT_EQ(run(0x021930), 0);
    for (const uint32_t obj : {kSetup, kSetup2}) {
      EXPECT_EQ(text(obj + 16), r.text) << r.stored;
      EXPECT_EQ(ram16(obj + 30), r.length) << r.stored;
    }
    // Word1, word2, layout and the default flag, as big-endian words. The two records hold
    // different values, so objects filled from the wrong player fail here.
    EXPECT_EQ(gb_peek_bytes(kSetup + 8, 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 3, 0, 1}));
    EXPECT_EQ(gb_peek_bytes(kSetup2 + 8, 8), (std::vector<uint8_t>{0, 0, 0, 1, 0, 2, 0, 0}));
  }
}

// Rows 5-7 are option bytes 8, 7, 6; row 9 the whole money word; a row of
// 300 goes back as 44.
TEST_F(SetupScreens, OptionRowsBothWays) {
  gb_ram_bytes(kP1 + 660, {11, 12, 13, 14, 15, 16, 17, 18, 19});
  gb_ram_bytes(kP2 + 660, {21, 22, 23, 24, 25, 26, 27, 28, 29});
  gb_ram16(kP1 + 698, 0x1234);
  gb_ram16(kP2 + 698, 0xBEEF);
  // Every row starts as $FFFF, so the zero high bytes expected below must have been written by the
  // load.
  gb_ram_words(kOption1 + 10, std::vector<uint16_t>(10, 0xFFFF));
  gb_ram_words(kOption1 + 130, std::vector<uint16_t>(10, 0xFFFF));
  g_cpu.A[4] = kOption1;
  ASSERT_EQ(run(0x020114), 0);
  const std::vector<uint8_t> p1_rows = {0, 11, 0, 12, 0, 13, 0, 14, 0, 15, 0, 18, 0, 17, 0, 16, 0, 19, 0x12, 0x34};
  const std::vector<uint8_t> p2_rows = {0, 21, 0, 22, 0, 23, 0, 24, 0, 25, 0, 28, 0, 27, 0, 26, 0, 29, 0xBE, 0xEF};
  EXPECT_EQ(gb_peek_bytes(kOption1 + 10, 20), p1_rows);
  EXPECT_EQ(gb_peek_bytes(kOption1 + 130, 20), p2_rows);
  // The low word of D7 is -1, the value on which a DBRA counter ends, and A1 stands just past
  // player 2's last row: 130 + 20 = 150.
  EXPECT_EQ(uint16_t(g_cpu.D[7]), 0xFFFF);
  EXPECT_EQ(g_cpu.A[1], kOption1 + 150);

  // Row n is at +10 + 2n, so +14 is row 2. 300 is $012C, and only $2C = 44 reaches the option
  // byte.
  gb_ram16(kOption1 + 14, 300);    // player 1's row 2
  gb_ram16(kOption1 + 130 + 10, 0x0102);  // player 2's row 5: option byte 8
  gb_ram16(kOption1 + 28, 0x8001);
  g_cpu.A[4] = kOption1;
  ASSERT_EQ(run(0x02009A), 0);
  EXPECT_EQ(gb_peek_bytes(kP1 + 660, 9), (std::vector<uint8_t>{11, 12, 44, 14, 15, 16, 17, 18, 19}));
  EXPECT_EQ(gb_peek_bytes(kP2 + 660, 9), (std::vector<uint8_t>{21, 22, 23, 24, 25, 26, 27, 2, 29}));
  EXPECT_EQ(ram16(kP1 + 698), 0x8001);
  EXPECT_EQ(ram16(kP2 + 698), 0xBEEF);
}

// ---------------------------------------------------------------- name entry

// The listing cartridge's key map: row 0 codes 2-9, row 3 holds code 27
// over columns 1-3, row 4 ends with delete (1, 1) and end (0, 0). Code k
// appends character table entry k - 2 ("ABC...").
TEST_F(SetupScreens, NameEntry) {
  struct Row {
    const char* what;
    Obj before;
    uint8_t pad;
    std::string name;
    uint16_t length, flag, state, column, row, key;
  };
  // State starts at 1, so an expected state of 1 means that the press changed nothing, as for
  // delete at length 0.
  const auto obj = [](const char* name, uint16_t length, uint16_t flag, uint16_t key, uint16_t column,
                      uint16_t row) {
    Obj o;
    o.name = name;
    o.length = length;
    o.flag = flag;
    o.key = key;
    o.column = column;
    o.row = row;
    o.state = 1;
    return o;
  };
  // Key 5 appends table entry 3, "D"; key 28 appends entry 26, the space, so "AB" grows to length
  // 3. With the flag set, the first character or delete clears the whole default name, which is
  // why a full name of 12 still takes "B". A direction wins over a button pressed with it.
  const Row rows[] = {
      {"first character on the default", obj("PLAYER ONE  ", 10, 1, 5, 3, 0), 0x40, "D" + spaces(11), 1, 0, 2, 3, 0, 5},
      {"delete on the default", obj("PLAYER ONE  ", 10, 1, 1, 4, 4), 0x10, spaces(12), 0, 0, 2, 4, 4, 1},
      {"delete", obj("ABC         ", 3, 0, 1, 5, 4), 0x20, "AB" + spaces(10), 2, 0, 2, 5, 4, 1},
      {"delete at 0", obj("            ", 0, 0, 1, 5, 4), 0x40, spaces(12), 0, 0, 1, 5, 4, 1},
      {"character at 12", obj("ABCDEFGHIJKL", 12, 0, 2, 0, 0), 0x40, "ABCDEFGHIJKL", 12, 0, 1, 0, 0, 2},
      {"character at 12 on the default", obj("ABCDEFGHIJKL", 12, 1, 3, 1, 0), 0x40, "B" + spaces(11), 1, 0, 2, 1, 0, 3},
      {"character", obj("AB          ", 2, 0, 28, 4, 3), 0x40, "AB " + spaces(9), 3, 0, 2, 4, 3, 28},
      {"end", obj("AB          ", 2, 0, 0, 6, 4), 0x40, "AB" + spaces(10), 2, 0, 3, 6, 4, 0},
      {"start alone", obj("AB          ", 2, 0, 5, 3, 0), 0x80, "AB" + spaces(10), 2, 0, 1, 3, 0, 5},
      {"right at 7", obj("AB          ", 2, 0, 9, 7, 0), 0x08, "AB" + spaces(10), 2, 0, 2, 0, 0, 2},
      {"up at 0", obj("AB          ", 2, 0, 2, 0, 0), 0x01, "AB" + spaces(10), 2, 0, 2, 0, 4, 32},
      {"down at 4", obj("AB          ", 2, 0, 33, 1, 4), 0x02, "AB" + spaces(10), 2, 0, 2, 1, 0, 3},
      {"left at 0", obj("AB          ", 2, 0, 10, 0, 1), 0x04, "AB" + spaces(10), 2, 0, 2, 7, 1, 17},
      {"onto the wide key", obj("AB          ", 2, 0, 26, 0, 3), 0x08, "AB" + spaces(10), 2, 0, 2, 1, 3, 27},
      {"across the wide key", obj("AB          ", 2, 0, 27, 1, 3), 0x08, "AB" + spaces(10), 2, 0, 2, 4, 3, 28},
      {"back across the wide key", obj("AB          ", 2, 0, 27, 3, 3), 0x04, "AB" + spaces(10), 2, 0, 2, 0, 3, 26},
      {"across delete", obj("AB          ", 2, 0, 1, 4, 4), 0x08, "AB" + spaces(10), 2, 0, 2, 6, 4, 0},
      {"across end, round the row", obj("AB          ", 2, 0, 0, 6, 4), 0x08, "AB" + spaces(10), 2, 0, 2, 0, 4, 32},
      {"right with A: the move only", obj("AB          ", 2, 0, 2, 0, 0), 0x48, "AB" + spaces(10), 2, 0, 2, 1, 0, 3},
  };
  for (const Row& r : rows) {
    machine();
    handler(kSetup, r.before, r.pad);
    ASSERT_EQ(run(0x021AD8), 0) << r.what;
    EXPECT_EQ(uint16_t(g_cpu.D[0]), 0) << r.what;
    EXPECT_EQ(text(kSetup + 16), r.name) << r.what;
    EXPECT_EQ(ram16(kSetup + 30), r.length) << r.what;
    EXPECT_EQ(ram16(kSetup + 14), r.flag) << r.what;
    EXPECT_EQ(ram16(kSetup + 2), r.state) << r.what;
    EXPECT_EQ(ram16(kSetup + 32), r.column) << r.what;
    EXPECT_EQ(ram16(kSetup + 34), r.row) << r.what;
    EXPECT_EQ(ram16(kSetup + 6), r.key) << r.what;
    EXPECT_EQ(ram16(kSetup + 28), r.pad) << r.what;
    // Entering the release wait, state 2, puts 2 into +38; in the other outcomes the word reads 9.
    EXPECT_EQ(ram16(kSetup + 38), r.state == 2 ? 2 : 9) << r.what;
  }
}

// A key map row (for Left and Right) or column (for Up and Down) whose cells
// all carry the current key's code: the search never ends, as on the
// cartridge. On the game fiber the frames go on (each pass after the first
// round yields), and outside a frame's slice it still hands control back.
TEST_F(SetupScreens, OneCodeRowOrColumnRunsOnYielding) {
  struct Row {
    const char* what;
    uint8_t pad;
    uint16_t column, row;
  };
  const Row rows[] = {{"right along row 0", 0x08, 2, 0}, {"up along column 5", 0x01, 5, 2}};
  for (const Row& r : rows) {
    setup_game_table();
    // The game fiber outlives a test, so it is set up only when none exists yet.
    if (!s_game_fiber) glue_init(nullptr, 0);
    bool done = false;
    // Runs on the game fiber when that is restarted. It refers to this pass's locals, done and r,
    // so it must be taken out before they go out of scope.
    g_gb_entry = [&] {
      // A map row is eight bytes, one per column, and the word at +4 covers columns 4 and 5, so
      // $0009 gives column 5 code 9. Rows 1 to 4 are set here and row 0 by the next loop, which
      // completes the column.
      for (uint32_t w = 1; w < 5; w++) gb_rom16(0x021B64 + 8 * w + 4, 0x0009);  // column 5: code 9
      for (uint32_t c = 0; c < 8; c += 2) gb_rom16(0x021B64 + c, 0x0909);       // row 0: code 9
      machine();
      Obj o;
      o.key = 9;
      o.column = r.column;
      o.row = r.row;
      handler(kSetup, o, r.pad);
      // Interrupt mask 7 keeps interrupts out, so the search is all that runs on the fiber.
      g_cpu.SR = 0x2700;
      gb_call(0x021AD8, GB_TRANSLATED);
      done = true;
      // The entry must not return, so if the call ever ended, the fiber would go on charging
      // cycles and the test would see done.
      for (;;) glue_charge(1000);
    };
    glue_restart_game_fiber(0);
    uint32_t last = gb_cycles();
    // Each frame has to come back with the search unfinished and the cycle count advanced: the
    // search is running, yet it doesn't hold up the frame.
    for (int frame = 0; frame < 3; frame++) {
      machine_run_frame_ex(nullptr, nullptr, nullptr);
      EXPECT_FALSE(done) << r.what;
      EXPECT_GT(gb_cycles(), last) << r.what;
      last = gb_cycles();
    }
    // Here the fiber is entered directly, with no frame around it. The switch returns only because
    // the search yields at its wait-loop site; a search that didn't would hang the test.
    for (int pass = 0; pass < 3; pass++) {
      fiber_switch(s_game_fiber);
      EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP)) << r.what;
      EXPECT_FALSE(done) << r.what;
    }
    // Drops the entry and restarts the fiber, so that nothing still runs in the closure whose
    // locals are about to go.
    g_gb_entry = nullptr;
    glue_restart_game_fiber(0);
    // Still the acting state: the search did not get as far as the change to state 2.
    EXPECT_EQ(ram16(kSetup + 2), 1) << r.what;
  }
}

// ---------------------------------------------------------------- storing

TEST_F(SetupScreens, StoredNamesAndSetupWords) {
  const std::string default1 = "DEFAULT ONE.", default2 = "DEFAULT TWO.";
  for (size_t i = 0; i < 12; i += 2) {
    // Two characters go into one big-endian word, the first in the high byte: "DE" is $4445. The
    // defaults are 12 bytes apart, player 2's first; they are entries 20 and 19 of the entrant
    // table at $023142.
    gb_rom16(0x023226 + uint32_t(i), uint16_t(default1[i] << 8 | default1[i + 1]));
    gb_rom16(0x02321A + uint32_t(i), uint16_t(default2[i] << 8 | default2[i + 1]));
  }
  struct Row {
    const char* edited;
    uint16_t flag;
    const char* stored;
    uint16_t flag_after;
  };
  // A null stored name means that player's default from the ROM. Leading blanks go, inner ones
  // become dots, and a blank name sets the flag to 1. With the flag already 1, the edited text is
  // ignored and the old name stays.
  const Row rows[] = {
      {"  AB C      ", 0, "AB C........", 0},
      {"NEW NAME    ", 1, "OLD.NAME....", 1},  // the default flag keeps the buffer
      {"            ", 0, nullptr, 1},           // blank: the default name
      {"ABCDEFGHIJKL", 0, "ABCDEFGHIJKL", 0},
      {" A.B        ", 0, "A.B.........", 0},
  };
  for (const Row& r : rows) {
    machine();
    gb_ram16(kTwoPlayer, 0);
    put_text(kName1, "OLD.NAME....");
    put_text(kName2, "OLD.NAME....");
    Obj o;
    o.name = r.edited;
    o.flag = r.flag;
    o.word1 = 1;
    o.word2 = 0;
    o.layout = 3;
    put_object(kSetup, o);
    put_object(kSetup2, o);
    g_cpu.A[4] = kArea;
    ASSERT_EQ(run(0x021860), 0) << r.edited;
    EXPECT_EQ(text(kName1), r.stored ? r.stored : default1) << r.edited;
    EXPECT_EQ(text(kName2), r.stored ? r.stored : default2) << r.edited;
    for (const uint32_t record : {kP1, kP2})
      EXPECT_EQ(gb_peek_bytes(record + 760, 8), (std::vector<uint8_t>{0, 1, 0, 0, 0, 3, 0, uint8_t(r.flag_after)}))
          << r.edited;
  }
}

TEST_F(SetupScreens, EntrantNames) {
  struct Row {
    uint16_t entrant, two_players;
    uint32_t name;
  };
  // Names are 12 bytes each and entrants count from 1, so entrant 7 is at 6 * 12 = 72. Entrant 20
  // is player 1's own name in either game; 19 is player 2's only in a two-player game, and
  // otherwise entry 19 of the table, $02321A.
  const uint32_t table = 0x023142;
  const Row rows[] = {
      {20, 0, kName1}, {20, 1, kName1}, {19, 1, kName2}, {19, 0, table + 18 * 12}, {1, 1, table}, {7, 0, table + 6 * 12},
  };
  for (const Row& r : rows) {
    machine();
    gb_ram16(kTwoPlayer, r.two_players);
    g_cpu.D[0] = r.entrant;
    g_cpu.D[7] = 12;
    g_cpu.A[1] = table;
    ASSERT_EQ(run(0x021336), 0);
    EXPECT_EQ(g_cpu.A[0] & 0xFFFFFF, r.name) << r.entrant << " " << r.two_players;
  }
}

// ---------------------------------------------------------------- pages

TEST_F(SetupScreens, MainPageWithoutTheHook) {
  struct Row {
    const char* what;
    uint16_t cursor, two_players;
    uint8_t pad;
    uint16_t cursor_after, state, next, counter;
  };
  // The cursor wraps over entries 0 to 4, and a move enters state 2 with a counter of 2. Start on
  // entry 4 sets state 5 and names page 4 in +36. Start on entry 0 sets state 3 with one player
  // but state 2 with two, and then the counter keeps its 9.
  const Row rows[] = {
      {"up at 0", 0, 0, 0x01, 4, 2, 0, 2},      {"down at 4", 4, 0, 0x02, 0, 2, 0, 2},
      {"down at 3", 3, 0, 0x02, 4, 2, 0, 2},    {"start on 4", 4, 0, 0x80, 4, 5, 4, 9},
      {"start on 0, one player", 0, 0, 0x80, 0, 3, 0, 9},
      {"start on 0, two players", 0, 1, 0x80, 0, 2, 0, 9},
      {"left", 2, 0, 0x04, 2, 1, 0, 9},         {"nothing", 2, 0, 0x00, 2, 1, 0, 9},
  };
  for (const Row& r : rows) {
    machine();
    gb_ram16(kTwoPlayer, r.two_players);
    Obj o;
    o.cursor = r.cursor;
    handler(kSetup, o, r.pad);
    ASSERT_EQ(run(0x021A62), 0) << r.what;
    EXPECT_EQ(uint16_t(g_cpu.D[0]), 0) << r.what;
    EXPECT_EQ(ram16(kSetup + 4), r.cursor_after) << r.what;
    EXPECT_EQ(ram16(kSetup + 2), r.state) << r.what;
    EXPECT_EQ(ram16(kSetup + 36), r.next) << r.what;
    EXPECT_EQ(ram16(kSetup + 38), r.counter) << r.what;
    EXPECT_EQ(ram16(kSetup + 28), r.pad) << r.what;
  }
}

// The game layer's hook does the page with the cursor over 0-3.
TEST_F(SetupScreens, MainPageUnderTheGameLayerWrapsOverFourEntries) {
  g_gb_hook_forward = qd2_instruction_hook;
  const struct {
    uint16_t cursor;
    uint8_t pad;
    // A cursor of 4 lies outside the hook's four entries; Up from there gives 2, the same as from
    // 3.
    uint16_t after;
  } rows[] = {{0, 0x01, 3}, {3, 0x02, 0}, {4, 0x01, 2}, {1, 0x02, 2}};
  for (const auto& r : rows) {
    machine();
    Obj o;
    o.cursor = r.cursor;
    handler(kSetup2, o, r.pad);
    ASSERT_EQ(run(0x021A62), 0);
    EXPECT_EQ(ram16(kSetup2 + 4), r.after) << r.cursor << " " << int(r.pad);
  }
}

TEST_F(SetupScreens, SteppersClampWithoutWrapping) {
  struct Row {
    uint32_t routine, word;
    uint16_t value;
    uint8_t pad;
    uint16_t after, state;
  };
  // The words at +8 and +12 answer to Left and Right, the one at +10 to Up and Down. A step that
  // changes the value enters state 2; at a limit, or on the other axis, state 1 stays. A sets
  // state 3, and Start does nothing here.
  const Row rows[] = {
      {0x021C0E, 8, 0, 0x04, 0, 1},  {0x021C0E, 8, 0, 0x08, 1, 2},  {0x021C0E, 8, 1, 0x08, 1, 1},
      {0x021C0E, 8, 1, 0x01, 1, 1},  {0x021C0E, 8, 1, 0x40, 1, 3},  {0x021C60, 10, 0, 0x01, 0, 1},
      {0x021C60, 10, 0, 0x02, 1, 2}, {0x021C60, 10, 1, 0x02, 1, 1}, {0x021C60, 10, 1, 0x08, 1, 1},
      {0x021CB2, 12, 3, 0x08, 3, 1}, {0x021CB2, 12, 2, 0x08, 3, 2}, {0x021CB2, 12, 0, 0x04, 0, 1},
      {0x021CB2, 12, 1, 0x80, 1, 1},
  };
  for (const Row& r : rows) {
    machine();
    Obj o;
    handler(kSetup, o, r.pad);
    // Written after handler(), which lays down the whole object and would overwrite the value.
    gb_ram16(kSetup + r.word, r.value);
    ASSERT_EQ(run(r.routine), 0);
    EXPECT_EQ(ram16(kSetup + r.word), r.after) << std::hex << r.routine << " " << r.value << " " << int(r.pad);
    EXPECT_EQ(ram16(kSetup + 2), r.state) << std::hex << r.routine << " " << r.value << " " << int(r.pad);
    EXPECT_EQ(ram16(kSetup + 28), r.pad);
  }
}

// ---------------------------------------------------------------- palette handlers

std::vector<uint16_t> ram_words(uint32_t at, uint32_t n) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i < n; i++) out.push_back(ram16(at + 2 * i));
  return out;
}
// One of the four palette lines in RAM: 16 colour words, so 32 bytes from one line to the next.
std::vector<uint16_t> palette_line(int line) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i < 16; i++) out.push_back(ram16(kPalette + 32 * uint32_t(line) + 2 * i));
  return out;
}
std::vector<uint16_t> rom_line(uint32_t at) {
  std::vector<uint16_t> out;
  for (uint32_t i = 0; i < 16; i++) out.push_back(uint16_t(m68k_read16(at + 2 * i)));
  return out;
}

// Countdown 0 and reload 1: a step on calls 1, 3, 5, ...; the state changes
// on the call whose step completes the fade; the lines outside the mask stay.
TEST_F(SetupScreens, PaletteHandlersStepEverySecondCallAndChangeStateWhenDone) {
  struct Row {
    uint32_t routine;
    uint16_t mask;
    uint32_t target_a, target_b;  // 0: the object's copies
    uint16_t state_after;
  };
  const Row rows[] = {
      {0x021D1C, 3, 0x01E5F6, 0x01E702, 0},  {0x021D74, 12, 0x01E616, 0x01E702, 6},
      {0x021DAC, 3, 0x01E5F6, 0x01E702, 6},  {0x021DE0, 12, 0x01E5F6, 0x01E636, 6},
      {0x021E14, 12, 0, 0, 6},
  };
  for (const Row& r : rows) {
    machine();
    for (uint32_t i = 0; i < 64; i++) gb_ram16(kPalette + 2 * i, 0x0444);
    Obj o;
    o.state = 5;
    put_object(kSetup, o);
    gb_ram_words(kSetup + 40, {0, 1, r.mask});
    // Gives the object's two copies different colours. Word 0 is $0EEE and falls by $0222 a word,
    // but the second copy starts three levels lower, at $0888, so swapped copies would fail.
    for (uint32_t i = 0; i < 32; i++) gb_ram16(kSetup + 46 + 2 * i, uint16_t(0x0EEE - 0x0222 * ((i + i / 16 * 3) % 8)));
    const std::vector<uint16_t> a = r.target_a ? rom_line(r.target_a) : ram_words(kSetup + 46, 16);
    const std::vector<uint16_t> b = r.target_b ? rom_line(r.target_b) : ram_words(kSetup + 78, 16);
    const int first = r.mask == 3 ? 0 : 2, other = r.mask == 3 ? 2 : 0;
    const std::vector<uint16_t> untouched = palette_line(other);
    int call = 0;
    bool done = false;
    while (!done && call < 40) {
      ++call;
      // Emptying the queue before the call makes a count of 1 afterwards mean that this call took
      // a palette step and queued its transfer.
      gb_ram16(gram::dma_queue_count, 0);
      const bool equal_before = palette_line(first) == a && palette_line(first + 1) == b;
      g_cpu.A[4] = kSetup;
      ASSERT_EQ(run(r.routine), 0);
      EXPECT_EQ(uint16_t(g_cpu.D[0]), 0);
      const bool stepped = ram16(gram::dma_queue_count) == 1;
      EXPECT_EQ(stepped, call % 2 == 1) << std::hex << r.routine << " call " << call;
      const bool equal = palette_line(first) == a && palette_line(first + 1) == b;
      // The state starts at 5, which none of the rows expects at the end, so any other value marks
      // the end of the fade.
      done = ram16(kSetup + 2) != 5;
      EXPECT_EQ(done, stepped && equal) << std::hex << r.routine << " call " << call;
      if (done) {
        // If the colours had matched before this call, the state change would have come a step
        // late.
        EXPECT_FALSE(equal_before);
      }
      EXPECT_EQ(palette_line(other), untouched);
      EXPECT_EQ(palette_line(other + 1), palette_line(other));
    }
    EXPECT_TRUE(done) << std::hex << r.routine;
    EXPECT_EQ(ram16(kSetup + 2), r.state_after) << std::hex << r.routine;
    // Steps fall on odd calls, so seven of them end by call 13.
    EXPECT_LE(call, 15);  // at most seven levels, every second call
  }
}

// ---------------------------------------------------------------- hook sites

// Both hook sites are asked before their first instruction; a non-zero
// answer leaves the routine's own body unrun.
TEST_F(SetupScreens, HookSitesAreAskedBeforeTheFirstInstruction) {
  std::vector<uint32_t> asked;
  g_gb_hook = [&](uint32_t pc) {
    asked.push_back(pc);
    return 1;
  };
  Obj o;
  o.cursor = 2;
  handler(kSetup, o, 0x01);
  const uint32_t d0 = g_cpu.D[0];
  ASSERT_EQ(run(0x021A62), 0);
  EXPECT_EQ(g_cpu.D[0], d0);
  EXPECT_EQ(ram16(kSetup + 4), 2);
  // The routine's body stores the pad byte at +28, so a zero here, with the cursor still on 2,
  // shows that the body did not run.
  EXPECT_EQ(ram16(kSetup + 28), 0);

  route_callees_to_listing();
  g_cpu.A[4] = kArea;
  g_cpu.A[1] = kSetup;
  g_cpu.D[0] = 2;
  g_cpu.D[6] = 0x80;
  ASSERT_EQ(run(0x021F54), 0);
  EXPECT_EQ(g_cpu.D[0], 2u);
  EXPECT_EQ(g_cpu.D[6], 0x80u);
  EXPECT_TRUE(call_log().empty());
  // TearDown clears only the forward hook. This one refers to the local list, so it has to go
  // before the test ends.
  g_gb_hook = nullptr;
  EXPECT_EQ(asked, (std::vector<uint32_t>{0x021A62, 0x021F54}));
}

// The game layer's carousel draw answers for the player objects: the
// routine's own draw calls are not made and A2 is the pool, as the sprite
// refresh expects; for another object the routine draws itself.
TEST_F(SetupScreens, GameLayerDrawsThePlayerObjectsPages) {
  g_gb_hook_forward = qd2_instruction_hook;
  // The third address is neither player's object, so the hook declines it and the routine makes
  // its own two draw calls.
  for (const uint32_t at : {kSetup, kSetup2, kArea + 40}) {
    machine();
    route_callees_to_listing();
    Obj o;
    o.page = 2;
    put_object(at, o);
    g_cpu.A[4] = kArea;
    g_cpu.A[1] = at;
    // Cleared so that the pool address expected below must come from this run.
    g_cpu.A[2] = 0;
    g_cpu.D[0] = 2;
    g_cpu.D[1] = 8;
    ASSERT_EQ(run(0x021F54), 0);
    EXPECT_EQ(g_cpu.A[2], kArea + 9062);
    EXPECT_EQ(call_log().size(), at == kArea + 40 ? 2u : 0u) << std::hex << at;
  }
}

// ---------------------------------------------------------------- name page draw

struct Sprite {
  uint16_t x, y, tile, size;
};
std::vector<Sprite> s_sprites;
// Stands in for the sprite routine at $001CE0: it notes the registers passed and reports 1 in D0.
// Being entered in place of 68000 code, it has to do the RTS itself, dropping the return address
// from the stack and putting it into PC.
void record_sprite() {
  s_sprites.push_back({uint16_t(g_cpu.D[4]), uint16_t(g_cpu.D[1]), uint16_t(g_cpu.D[3]), uint16_t(g_cpu.D[2])});
  g_cpu.D[0] = 1;
  g_cpu.A[7] += 4;
  g_cpu.PC = m68k_read32(g_cpu.A[7] - 4);
}

TEST_F(SetupScreens, NamePageDrawsTwelveCharactersAndTheBlinkingMark) {
  // Bit 4 decides the mark: $0010 shows it, $002F has every bit below it set and still hides it,
  // and $0000 hides it too.
  for (const uint16_t vblank : {0x0010, 0x002F, 0x0000}) {
    machine();
    Obj o;
    o.page = 1;
    o.key = 3;
    // The zero byte is joined as a char, since a C string would end there. It is missing from the
    // table and draws glyph 0, the same as 'A'.
    o.name = std::string("ZA. ") + char(0) + "_" + spaces(6);
    o.length = 6;
    put_object(kSetup2, o);
    gb_ram16(kArea, 0x0123);
    gb_ram16(kVblank, vblank);
    g_cpu.A[4] = kArea;
    g_cpu.A[1] = kSetup2;
    g_cpu.D[0] = 1;
    g_cpu.D[1] = 4;
    g_cpu.D[5] = 0x4100;
    g_cpu.D[6] = 0x0080;
    g_cpu.D[7] = 0x0100;
    s_sprites.clear();
    route_callees_to_listing();
    gb_override(0x001CE0, record_sprite);
    ASSERT_EQ(run(0x021F96), 0);
    const bool mark = vblank & 0x10;
    ASSERT_EQ(s_sprites.size(), mark ? 13u : 12u) << vblank;
    // Glyphs: position in "ABC...Z .-!0123456789_", 0 when missing.
    const uint16_t glyph[12] = {25, 0, 27, 26, 0, 40, 26, 26, 26, 26, 26, 26};
    for (uint16_t i = 0; i < 12; i++) {
      // Characters are 8 pixels apart, starting 64 right of D6 and 76 below D7. The word at kArea,
      // $0123, is added to the glyph: 'Z', glyph 25, gives tile $613C.
      EXPECT_EQ(s_sprites[i].x, 0x80 + 64 + 8 * i);
      EXPECT_EQ(s_sprites[i].y, 0x100 + 76);
      EXPECT_EQ(s_sprites[i].tile, 0x6000 + 0x0123 + glyph[i]) << i;
      EXPECT_EQ(s_sprites[i].size, 0);
    }
    if (mark) {
      // The mark is the '_' glyph, 40, in the cell after the text: length 6 puts it at $80 + 64 +
      // 48 = $F0.
      EXPECT_EQ(s_sprites[12].x, 0x80 + 64 + 8 * 6);
      EXPECT_EQ(s_sprites[12].tile, 0x6000 + 0x0123 + 40);
    }
    EXPECT_EQ(g_cpu.A[2], kArea + 9062);
    EXPECT_EQ(g_cpu.A[1], kSetup2);
  }
}

}  // namespace
