// What the menu-object handlers and title-menu draws do, against
// expectations written here from the handler protocol: the release wait of
// every object kind, the steppers and page handlers, the sound pages with
// the real mailbox routines or doubles of the engine and boot callees, the
// game layer's take-over of the sound-mode page, and the draws' sprites.
#include "game/qd2_game.h"
#include "menus_fixture.h"

using namespace menus_fixture;

namespace {

// Each test starts with the listing cartridge and a fresh machine(). Tests that loop over rows
// call machine() again, which restores the registers and handler longs and empties the call log,
// so that no row sees the calls of the one before.
class MenuObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_listing();
    machine();
  }
};

// Runs a handler translated with the listing's stand-ins as callees.
int run(uint32_t address) {
  // Routing replaces overrides at the same addresses. A test that needs its own double, or the
  // game's real callees, therefore has to use gb_call directly instead of this helper.
  route_callees_to_listing();
  return gb_call(address, GB_TRANSLATED);
}

std::vector<uint8_t> bytes(uint32_t at, size_t n) { return gb_peek_bytes(at, n); }

// ---------------------------------------------------------------- release wait

struct WaitKind {
  const char* name;
  // routine and object are addresses; last, counter and index are byte offsets into the object.
  // index is the word that the wait lowers by one when its counter reaches 0: the state for most
  // kinds, at +2 for the title and +12 for the stored password.
  uint32_t routine, object, last, counter, index;
};

// The title's row has to stay first, because the 65536-frame test takes it as kWaitKinds[0].
constexpr WaitKind kWaitKinds[] = {
    {"title", 0x01EEEA, kTitle, 20, 24, 2},   {"setup", 0x021D04, kSetup, 28, 38, 2},
    {"option", 0x020378, kOption, 2, 4, 0},   {"stored", 0x0240B0, kStored, 14, 16, 12},
    {"entry", 0x02483A, kEntry, 4, 10, 0},
};

// The four frames run on one object without a reset, so each expectation builds on the last: the
// counter goes 2, 1, 1, 0 and the index falls from 5 to 4 in the frame that brings the counter to
// 0. Pad $41 counts although it still contains the $01 bit, since the whole byte is compared.
TEST_F(MenuObjects, ReleaseWaitCountsOnlyFramesThatDiffer) {
  struct Frame {
    uint8_t pad;
    uint16_t counter, index;
  };
  // Last byte $01, counter 2, index 5: $01 neither counts nor resets.
  const Frame frames[] = {{0x01, 2, 5}, {0x00, 1, 5}, {0x01, 1, 5}, {0x41, 0, 4}};
  for (const WaitKind& k : kWaitKinds) {
    machine();
    // Twenty words, 40 bytes, reach the largest offset in the table, the set-up object's counter
    // at +38.
    gb_ram_words(k.object, std::vector<uint16_t>(20, 0));
    gb_ram16(k.object + k.last, 0x01);
    gb_ram16(k.object + k.counter, 2);
    gb_ram16(k.object + k.index, 5);
    for (const Frame& f : frames) {
      g_cpu.A[4] = k.object;
      // D0 is loaded again for every frame because the routine returns with its low word cleared.
      // The $FFFF above the pad byte shows that the upper half survives.
      g_cpu.D[0] = 0xFFFF0000u | f.pad;
      ASSERT_EQ(run(k.routine), 0) << k.name;
      EXPECT_EQ(g_cpu.D[0], 0xFFFF0000u) << k.name;
      EXPECT_EQ(ram16(k.object + k.counter), f.counter) << k.name << " pad " << int(f.pad);
      EXPECT_EQ(ram16(k.object + k.index), f.index) << k.name << " pad " << int(f.pad);
      // The wait leaves the last byte as it was, so later frames are still compared with the press
      // that began the wait.
      EXPECT_EQ(ram16(k.object + k.last), 0x01) << k.name;
    }
  }
}

// The counter is lowered before it is tested. From 0 the first frame makes it $FFFF, frame 65535
// leaves 1, and frame 65536 reaches 0 and steps the index.
TEST_F(MenuObjects, ReleaseWaitFromACounterOfZeroTakes65536Frames) {
  const WaitKind& k = kWaitKinds[0];
  gb_ram_words(k.object, std::vector<uint16_t>(14, 0));
  gb_ram16(k.object + k.last, 0x01);
  gb_ram16(k.object + k.index, 5);
  for (uint32_t frame = 1; frame <= 65536; frame++) {
    g_cpu.A[4] = k.object;
    // Pad 0 differs from the last byte $01, so every frame counts.
    g_cpu.D[0] = 0;
    ASSERT_EQ(run(k.routine), 0);
    if (frame == 65535) {
      ASSERT_EQ(ram16(k.object + k.counter), 1);
      ASSERT_EQ(ram16(k.object + k.index), 5);
    }
  }
  EXPECT_EQ(ram16(k.object + k.counter), 0);
  EXPECT_EQ(ram16(k.object + k.index), 4);
}

// ---------------------------------------------------------------- steppers and stubs

TEST_F(MenuObjects, TitleOptionStepsWithoutWrapping) {
  object(kTitle, std::vector<uint16_t>(14, 0), 0x01);
  gb_ram16(kTitle + 2, 1);
  // +6 is the option page's value. The page word stays 0 here, which shows that the handler steps
  // +6 without consulting it.
  gb_ram16(kTitle + 6, 1);
  ASSERT_EQ(run(0x01EF7C), 0);
  EXPECT_EQ(ram16(kTitle + 6), 0);
  EXPECT_EQ(ram16(kTitle + 20), 0x01);
  // A step loads the counter with 2 and sets state 2, the state in which the release wait runs;
  // the wait then lowers it back to 1.
  EXPECT_EQ(ram16(kTitle + 24), 2);
  EXPECT_EQ(ram16(kTitle + 2), 2);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  // At 0 only +20 changes.
  const std::vector<uint8_t> before = bytes(kTitle, 28);
  g_cpu.A[4] = kTitle;
  g_cpu.D[0] = 0x41;
  ASSERT_EQ(run(0x01EF7C), 0);
  std::vector<uint8_t> expect = before;
  // Words are big-endian, so the low byte of the word at +20 is byte 21 of the snapshot.
  expect[21] = 0x41;
  EXPECT_EQ(bytes(kTitle, 28), expect);
}

TEST_F(MenuObjects, GroupStepperAnswersStartAndActionButtons) {
  struct Row {
    uint16_t group;
    uint8_t pad;
    uint16_t result, group_after, state_after, counter_after;
  };
  // Start alone answers $FFFF and $40 answers 1, both without touching group, state or counter.
  // $81 holds Up and Start together: Up is taken first, the group goes from 7 to 6 and the answer
  // is 0. Groups 0 and 15 are the ends and don't wrap.
  const Row rows[] = {
      {15, 0x02, 0, 15, 1, 9},      {7, 0x80, 0xFFFF, 7, 1, 9}, {7, 0x81, 0, 6, 2, 2},
      {7, 0x40, 1, 7, 1, 9},        {0, 0x01, 0, 0, 1, 9},      {3, 0x02, 0, 4, 2, 2},
  };
  for (const Row& r : rows) {
    machine();
    // The counter at +16 starts at 9, so a step, which writes 2, can be told from a call that
    // leaves it alone.
    object(kStored, {0, 0, 0, 0, r.group, 0, 1, 0, 9}, r.pad);
    ASSERT_EQ(run(0x0240C8), 0);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, r.result) << int(r.pad);
    EXPECT_EQ(ram16(kStored + 8), r.group_after) << int(r.pad);
    EXPECT_EQ(ram16(kStored + 12), r.state_after) << int(r.pad);
    EXPECT_EQ(ram16(kStored + 16), r.counter_after) << int(r.pad);
    EXPECT_EQ(ram16(kStored + 14), r.pad);
  }
}

TEST_F(MenuObjects, ErrorMarkAnswer) {
  struct Row {
    uint8_t pad;
    uint16_t state, counter;
    uint8_t mark;
  };
  // Start moves the state from 3 to 4 and keeps the mark; $40 returns to state 1, sets the counter
  // to 1 and clears the mark. Up and an empty pad change none of the three.
  const Row rows[] = {{0x80, 4, 7, 0xFF}, {0x40, 1, 1, 0x00}, {0x01, 3, 7, 0xFF}, {0x00, 3, 7, 0xFF}};
  for (const Row& r : rows) {
    machine();
    // The mark is a single byte at +12, so the word $FF00 sets it and leaves +13 at 0.
    object(kEntry, {3, 0, 0, 0, 0, 7, 0xFF00}, r.pad);
    ASSERT_EQ(run(0x024656), 0);
    EXPECT_EQ(ram16(kEntry), r.state) << int(r.pad);
    EXPECT_EQ(ram16(kEntry + 10), r.counter) << int(r.pad);
    EXPECT_EQ(bytes(kEntry + 12, 1)[0], r.mark) << int(r.pad);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  }
}

TEST_F(MenuObjects, StubsSetTheLowWordOnly) {
  struct Row {
    uint32_t address;
    uint32_t d0_in, d0_out;
    uint16_t zn;
  };
  const Row rows[] = {
      {0x024650, 0x00000080, 0x0000FFFF, SR_N}, {0x024650, 0xABCD0080, 0xABCDFFFF, SR_N},
      {0x01EE34, 0xABCD0080, 0xABCD0001, 0},
      {0x020452, 0x00000000, 0x00000001, 0},    {0x021E68, 0xFFFFFFFF, 0xFFFF0001, 0},
      {0x02464A, 0x00010000, 0x00010001, 0},    {0x021C0A, 0x5555AAAA, 0x55550000, SR_Z},
  };
  for (const Row& r : rows) {
    machine();
    g_cpu.D[0] = r.d0_in;
    // X, V and C are set on entry because a word move on the 68000 clears V and C, sets N and Z
    // from the result and leaves X alone. Each stub has to show exactly that.
    g_cpu.SR = 0x2000 | SR_X | SR_V | SR_C;
    ASSERT_EQ(run(r.address), 0);
    EXPECT_EQ(g_cpu.D[0], r.d0_out) << std::hex << r.address;
    EXPECT_EQ(g_cpu.SR, 0x2000 | SR_X | r.zn) << std::hex << r.address;
  }
}

// Both addresses start from the same seed and object, and the whole captured states are compared,
// so a difference in any captured register or byte fails the test, not just one in the page and
// state words.
TEST_F(MenuObjects, SetupSwitchAliasActsAsTheTitleSwitch) {
  for (uint32_t seed : {0x1000u, 0x2345u}) {
    GbState out[2];
    const uint32_t routines[2] = {0x01EE3A, 0x021A4A};
    for (int i = 0; i < 2; i++) {
      machine(seed);
      // Page and state start at values other than the expected 0 and 4, so the final checks prove
      // that both words were written.
      object(kSetup, {uint16_t(seed), 9, 1, 2}, 0x40);
      ASSERT_EQ(run(routines[i]), 0);
      out[i] = gb_capture();
    }
    EXPECT_EQ(gb_diff(out[0], out[1]), "");
    EXPECT_EQ(ram16(kSetup), 0);
    EXPECT_EQ(ram16(kSetup + 2), 4);
  }
}

// ---------------------------------------------------------------- title pages

TEST_F(MenuObjects, MainPage) {
  struct Row {
    const char* name;
    uint16_t cursor, players;
    uint8_t pad;
    uint16_t cursor_after, players_after, state_after, counter_after, next_after;
  };
  // The cursor wraps between 0 and 4. Start acts by cursor: on 0 it toggles players, on 4 it goes
  // to state 3, and on 2 it names page 2 as next in state 5. Up together with Start only steps,
  // and Left changes nothing but the last buttons.
  const Row rows[] = {
      {"up at 0", 0, 0, 0x01, 4, 0, 2, 2, 9},       {"down at 4", 4, 0, 0x02, 0, 0, 2, 2, 9},
      {"start on 0", 0, 0, 0x80, 0, 1, 2, 2, 9},    {"start on 0 again", 0, 1, 0x80, 0, 0, 2, 2, 9},
      {"start on 4", 4, 0, 0x80, 4, 0, 3, 7, 9},    {"start on 2", 2, 0, 0x80, 2, 0, 5, 7, 2},
      {"up with start", 2, 0, 0x81, 1, 0, 2, 2, 9}, {"left", 2, 0, 0x04, 2, 0, 1, 7, 9},
  };
  for (const Row& r : rows) {
    machine();
    // Next page 9 and counter 7 are markers: rows that expect them back show that the handler
    // didn't write those words.
    object(kTitle, {0, 1, r.cursor, 0, 0, 0, 0, 0, 0, r.players, 0, 9, 7, 0}, r.pad);
    ASSERT_EQ(run(0x01EF02), 0) << r.name;
    EXPECT_EQ(ram16(kTitle + 4), r.cursor_after) << r.name;
    EXPECT_EQ(ram16(kTitle + 18), r.players_after) << r.name;
    EXPECT_EQ(ram16(kTitle + 2), r.state_after) << r.name;
    EXPECT_EQ(ram16(kTitle + 24), r.counter_after) << r.name;
    EXPECT_EQ(ram16(kTitle + 22), r.next_after) << r.name;
    EXPECT_EQ(ram16(kTitle + 20), r.pad) << r.name;
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u) << r.name;
  }
}

TEST_F(MenuObjects, PasswordMenuStartAsksForAScene) {
  for (uint16_t choice : {0, 1}) {
    machine();
    object(kTitle, {3, 1, 0, 0, 0, choice, 0, 0, 0, 0, 0, 0, 2, 0}, 0x80);
    const std::vector<uint8_t> before = bytes(kTitle, 28);
    ASSERT_EQ(run(0x01F06A), 0);
    // The answer is the negated choice plus one in the low word: choice 0 gives $FFFF and choice 1
    // gives $FFFE, below the untouched $1234.
    EXPECT_EQ(g_cpu.D[0], 0x12340000u | uint16_t(-(choice + 1))) << choice;
    std::vector<uint8_t> expect = before;
    expect[21] = 0x80;
    EXPECT_EQ(bytes(kTitle, 28), expect) << "only +20 written";
  }
}

TEST_F(MenuObjects, SoundModeWithoutTheHookClampsAndIgnoresStart) {
  struct Row {
    uint16_t mode;
    uint8_t pad;
    uint16_t mode_after, state_after;
  };
  // Up at 0 and Down at 1 stay put in state 1, and so does Start. A real step sets state 2, while
  // $40 sets state 3 and keeps the mode.
  const Row rows[] = {{0, 0x01, 0, 1}, {1, 0x02, 1, 1}, {0, 0x80, 0, 1}, {0, 0x02, 1, 2}, {1, 0x01, 0, 2}, {1, 0x40, 1, 3}};
  for (const Row& r : rows) {
    machine();
    object(kTitle, {4, 1, 0, 0, 0, 0, r.mode, 0, 0, 0, 0, 0, 9, 0}, r.pad);
    ASSERT_EQ(run(0x01F0D4), 0);
    EXPECT_EQ(ram16(kTitle + 12), r.mode_after) << int(r.pad);
    EXPECT_EQ(ram16(kTitle + 2), r.state_after) << int(r.pad);
    // The counter is loaded only by a step; otherwise the 9 from the set-up has to remain.
    EXPECT_EQ(ram16(kTitle + 24), r.state_after == 2 ? 2 : 9) << int(r.pad);
    EXPECT_EQ(ram16(kTitle + 20), r.pad);
  }
}

// With the game layer's hook the page is its three-way choice: Down from
// music reaches both, and the cartridge's body does not run.
TEST_F(MenuObjects, SoundModeUnderTheGameLayerReachesBoth) {
  g_gb_hook_forward = qd2_instruction_hook;
  s_mode = 1;
  s_racesound = 1;
  object(kTitle, {4, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 9, 0}, 0x02);
  const uint32_t cycles = gb_cycles();
  const int status = run(0x01F0D4);
  // The result is copied and the globals and hook are put back before the first ASSERT. A failing
  // ASSERT leaves the test at once and would otherwise carry the hook into the tests after it.
  const int mode = s_mode;
  s_mode = 0;
  s_racesound = 0;
  g_gb_hook_forward = nullptr;
  ASSERT_EQ(status, 0);
  EXPECT_EQ(mode, 2);
  // The third choice lives in s_mode alone; the object's own word at +12 stays at 1.
  EXPECT_EQ(ram16(kTitle + 12), 1);
  EXPECT_EQ(ram16(kTitle + 2), 2);
  EXPECT_EQ(ram16(kTitle + 24), 2);
  // Under the hook the whole of D0 is 0, including the $1234 that object() had put in the upper
  // half.
  EXPECT_EQ(g_cpu.D[0], 0u);
  EXPECT_LT(gb_cycles() - cycles, 40u) << "only the call and return are charged";
}

TEST_F(MenuObjects, SoundMenuThirdChoiceStartsTheEffectEngine) {
  object(kTitle, {2, 1, 0, 0, 2, 0, 0, 3, 0, 0, 0, 0, 9, 0}, 0x80);
  // Mask level 3 with X and C set: the exit has to bring the level back, while both flags end
  // cleared.
  g_cpu.SR = 0x2311;
  // Taken after object() and the SR change, so it holds the true entry state, with A4 on the
  // object and the pad byte in D0.
  const M68kCpu before = g_cpu;
  ASSERT_EQ(run(0x01EFCE), 0);
  const std::vector<LoggedCall> log = call_log();
  ASSERT_EQ(log.size(), 2u);
  // The log keeps the low 16 bits of a callee's address: $4D04 stands for 024D04 and $53EE for
  // 0253EE. The $FF command is sent before the engine starts.
  EXPECT_EQ(log[0].callee, 0x4D04);
  EXPECT_EQ(log[1].callee, 0x53EE);
  EXPECT_EQ(log[1].sr & 0x0700, 0x0700) << "the engine starts with interrupts masked";
  EXPECT_EQ(bytes(kMailbox, 2), (std::vector<uint8_t>{0xFF, 0x00})) << "one $FF command";
  EXPECT_EQ(ram16(kTitle + 26), 1);
  EXPECT_EQ(ram16(kTitle + 22), 6);
  EXPECT_EQ(ram16(kTitle + 2), 5);
  EXPECT_EQ(ram16(kTitle + 14), 0);
  EXPECT_EQ(g_cpu.SR & 0xFF00, before.SR & 0xFF00) << "the mask back";
  EXPECT_EQ(g_cpu.SR & 0x1F, SR_Z) << "flags of the zero result (X from the step of the choice)";
  for (int r = 2; r < 8; r++) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
  // The loop includes A7, so the stack has to be balanced as well.
  for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.A[r], before.A[r]) << "A" << r;
  // The next page is 4 plus the choice; choice 2 leaves 6 in the low word of D1.
  EXPECT_EQ(g_cpu.D[1], (before.D[1] & 0xFFFF0000u) | 6);
  EXPECT_EQ(g_cpu.D[0], before.D[0] & 0xFFFF0000u);
}

TEST_F(MenuObjects, SoundMenuFirstChoicesOnlyNameThePage) {
  for (uint16_t choice : {0, 1}) {
    machine();
    // The flag at +26 starts at 7 so that the check below can show it untouched, unlike the third
    // choice, which sets it to 1. The 3 at +14 has to be cleared.
    object(kTitle, {2, 1, 0, 0, choice, 0, 0, 3, 0, 0, 0, 0, 9, 7}, 0x80);
    ASSERT_EQ(run(0x01EFCE), 0);
    EXPECT_TRUE(call_log().empty());
    EXPECT_EQ(ram16(kTitle + 22), 4 + choice);
    EXPECT_EQ(ram16(kTitle + 2), 5);
    EXPECT_EQ(ram16(kTitle + 14), 0);
    EXPECT_EQ(ram16(kTitle + 26), 7);
  }
  // Up and Start together: only the Up step, wrapping from 0 to 2.
  machine();
  object(kTitle, {2, 1, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 9, 0}, 0x81);
  ASSERT_EQ(run(0x01EFCE), 0);
  EXPECT_EQ(ram16(kTitle + 8), 2);
  EXPECT_EQ(ram16(kTitle + 2), 2);
  // A next page still at 0 shows that the Start branch was not taken.
  EXPECT_EQ(ram16(kTitle + 22), 0);
}

// The music test on the game's own mailbox routines: the command byte of
// the new number goes to $A00080 and 0 to $A00081 unless $A00081 holds it.
TEST_F(MenuObjects, MusicTestSendsTheNewNumbersCommand) {
  struct Row {
    uint16_t number;
    uint8_t compare;
    uint8_t command_after, compare_after;
    uint16_t number_after, state_after;
  };
  // Read from the cartridge's own table, so the expectation follows the table instead of repeating
  // its value.
  const uint8_t command3 = gb_peek_bytes(0x01F192, 1)[0];
  // In the second row the compare byte already equals the command: nothing is sent and both
  // mailbox bytes stay, yet the number still steps to 3 and the wait begins. In the third row the
  // number is at its upper end, so there is neither a step nor a command.
  const Row rows[] = {
      {2, 0x77, command3, 0x00, 3, 2},
      {2, command3, 0x55, command3, 3, 2},
      {3, 0x77, 0x55, 0x77, 3, 1},
  };
  for (const Row& r : rows) {
    // The game's table replaces the one SetUp chose, so the handler reaches the real mailbox
    // routines.
    setup_game_table();
    machine();
    // $55 marks the command byte as unsent; offsets $80 and $81 are $A00080 and $A00081.
    g_machine.bus.z80_ram[0x80] = 0x55;
    g_machine.bus.z80_ram[0x81] = r.compare;
    object(kTitle, {5, 1, 0, 0, 0, 0, 0, r.number, 0, 0, 0, 0, 9, 0}, 0x01);
    g_cpu.SR = 0x2300;
    ASSERT_EQ(gb_call(0x01F126, GB_TRANSLATED), 0);
    EXPECT_EQ(g_machine.bus.z80_ram[0x80], r.command_after) << r.number;
    EXPECT_EQ(g_machine.bus.z80_ram[0x81], r.compare_after) << r.number;
    EXPECT_EQ(ram16(kTitle + 14), r.number_after);
    EXPECT_EQ(ram16(kTitle + 2), r.state_after);
    EXPECT_EQ(g_cpu.SR & 0x0700, 0x0300);
  }
}

// The effect test's restart with a double of func_00204C that records the
// call and changes what the real one changes.
uint32_t s_restart_sr;
void restart_double() {
  // SR is saved on entry because the double overwrites it at its end.
  s_restart_sr = g_cpu.SR;
  m68k_write32(kVintTarget, 0x00002098);
  m68k_write32(kHintTarget, 0x000020A0);
  for (int r = 0; r < 8; r++) g_cpu.D[r] = 0xDEAD0000u + r;
  // Stops at A6: A7 is the stack pointer that the caller still needs in order to return.
  for (int r = 0; r < 7; r++) g_cpu.A[r] = 0x00BEEF00u + r;
  g_cpu.SR = 0x2700;
}

TEST_F(MenuObjects, EffectTestLeftRestartsTheMusicDriver) {
  for (uint8_t pad : {0x04, 0x08, 0x40}) {
    // Each pad byte gets a new set-up, since exactly one entry into the restart is expected per
    // pass.
    setup_listing();
    machine();
    object(kTitle, {6, 1, 0, 0, 0, 0, 0, 0, 5, 0, 0, 6, 9, 1}, pad);
    g_cpu.SR = 0x2000;
    const M68kCpu before = g_cpu;
    // Placed after the set-up and without run(), which would replace the double with the listing's
    // callee.
    gb_override(0x00204C, restart_double);
    ASSERT_EQ(gb_call(0x01F1A4, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_entry_count(0x00204C), 1u) << int(pad);
    EXPECT_EQ(s_restart_sr & 0x0700, 0x0700) << "masked around the restart";
    EXPECT_EQ(ram16(kTitle + 24), 2);
    EXPECT_EQ(ram16(kTitle + 2), 3);
    EXPECT_EQ(ram16(kTitle + 26), 0);
    EXPECT_EQ(ram16(kTitle + 16), 5);
    // The double changed both handler longs, so finding machine()'s values here shows that the
    // handler saves them and puts them back.
    EXPECT_EQ(ram32(kVintTarget), 0x0001EA18u);
    EXPECT_EQ(ram32(kHintTarget), 0x0001EA80u);
    EXPECT_EQ(g_cpu.SR, (before.SR & 0xFFF0) | SR_Z) << "the mask back, Z from the zero result";
    EXPECT_EQ(g_cpu.D[1], (before.D[1] & 0xFFFF0000u) | 5) << "the number as read";
    // The double filled D0 to D7 and A0 to A6 with other values, so these checks hold only if the
    // handler keeps the caller's registers across the call.
    for (int r = 2; r < 8; r++) EXPECT_EQ(g_cpu.D[r], before.D[r]);
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.A[r], before.A[r]);
    EXPECT_EQ(g_cpu.D[0], before.D[0] & 0xFFFF0000u);
  }
}

TEST_F(MenuObjects, EffectTestStartPlaysTheTablesEffect) {
  struct Row {
    uint16_t number;
    uint8_t effect;
  };
  // Thirteen bytes, one for each effect number from 0 to 12; the rows take both ends and number 2.
  const std::vector<uint8_t> table = gb_peek_bytes(0x01F1C5, 13);
  for (const Row& r : {Row{0, table[0]}, Row{2, table[2]}, Row{12, table[12]}}) {
    machine();
    object(kTitle, {6, 1, 0, 0, 0, 0, 0, 0, r.number, 0, 0, 0, 9, 0}, 0x80);
    ASSERT_EQ(run(0x01F1A4), 0);
    const std::vector<LoggedCall> log = call_log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].callee, 0x4DF0);
    EXPECT_EQ(log[0].d[0], r.effect) << r.number;
    // Playing loads 18 into the counter, a longer wait than the 2 a step loads.
    EXPECT_EQ(ram16(kTitle + 24), 18);
    EXPECT_EQ(ram16(kTitle + 2), 2);
    EXPECT_EQ(ram16(kTitle + 16), r.number);
  }
  // Number 2 has the table byte 0, and its row still expects one logged call: the handler passes 0
  // on and doesn't skip the callee.
  EXPECT_EQ(table[2], 0) << "the fixture holds a silent entry";
}

// ---------------------------------------------------------------- draws

void draw_entry(uint16_t page, uint16_t value, uint16_t players = 0) {
  std::vector<uint16_t> w(14, 0);
  w[0] = page;
  // The value of page n is word 2 + n, so page 6 writes word 8, at +16.
  w[2 + page] = value;
  w[9] = players;
  object(kTitle, w, 0);
  g_cpu.A[1] = kTitle;
  g_cpu.D[0] = page;
  g_cpu.D[1] = 4u * page;
  g_cpu.D[5] = 0x0100;
  g_cpu.D[6] = 0x0080;
  g_cpu.D[7] = 0x00C0;
}

TEST_F(MenuObjects, MusicAndEffectNumbersAsDigits) {
  struct Sprite {
    uint16_t x, tile;
  };
  struct Row {
    uint16_t page, value;
    std::vector<Sprite> digits;
  };
  const uint16_t base = 0x0100 + 0x6000;
  // The number drawn is the value plus one as a word, and a digit's tile is base + 2 * digit.
  // Value 11 draws 12, as tiles base + 2 and base + 4; 65535 wraps to a single 0; 99 becomes 100,
  // whose tens count of 10 gives base + 20. Two digits start at x 151 and 159, one digit at 155.
  const std::vector<Row> rows = {
      {5, 9, {{0x80 + 151, base + 2}, {0x80 + 159, base + 0}}},
      {6, 0, {{0x80 + 155, base + 2}}},
      {6, 11, {{0x80 + 151, base + 2}, {0x80 + 159, base + 4}}},
      {6, 65535, {{0x80 + 155, base + 0}}},
      {5, 99, {{0x80 + 151, base + 20}, {0x80 + 159, base + 0}}},
  };
  for (const Row& r : rows) {
    machine();
    draw_entry(r.page, r.value);
    ASSERT_EQ(run(0x01F3CC), 0);
    const std::vector<LoggedCall> log = call_log();
    ASSERT_EQ(log.size(), 1 + r.digits.size()) << r.value;
    EXPECT_EQ(log[0].callee, 0x06AE);
    EXPECT_EQ(log[0].d[0], r.page == 5 ? 0x13 : 0x14) << "the page's label";
    for (size_t i = 0; i < r.digits.size(); i++) {
      const LoggedCall& c = log[1 + i];
      EXPECT_EQ(c.callee, 0x1CE0);
      // The digits' y is the origin in D7 plus 68, and their x above is relative to the $80 in D6.
      EXPECT_EQ(c.d[1], 0xC0 + 68) << r.value;
      EXPECT_EQ(c.d[2], 0x0100);
      EXPECT_EQ(c.d[3], r.digits[i].tile) << r.value << " digit " << i;
      EXPECT_EQ(c.d[4], r.digits[i].x) << r.value << " digit " << i;
      EXPECT_EQ(c.a2, kTitle + 676);
    }
    EXPECT_EQ(g_cpu.A[2], kTitle + 676);
  }
}

TEST_F(MenuObjects, MainPageDrawsThreeObjectsAtOneOrigin) {
  draw_entry(0, 3, 1);
  ASSERT_EQ(run(0x01F342), 0);
  const std::vector<LoggedCall> log = call_log();
  ASSERT_EQ(log.size(), 3u);
  const uint16_t objects[] = {2, 1, 3 + 3};  // label, the players choice, value base + cursor
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(log[i].callee, 0x06AE);
    EXPECT_EQ(log[i].d[0], objects[i]) << i;
    // The draw adds $6000 to the $0100 passed in D5, and all three objects get the same sum.
    EXPECT_EQ(log[i].d[5], 0x6100) << i;
    EXPECT_EQ(log[i].d[6], 0x0080) << i;
    EXPECT_EQ(log[i].d[7], 0x00C0) << i;
    EXPECT_EQ(log[i].a0, kTitle + 1418) << i;
    EXPECT_EQ(log[i].a2, kTitle + 676) << i;
  }
  EXPECT_EQ(g_cpu.A[2], kTitle + 676);
}

TEST_F(MenuObjects, ValuePagesDrawLabelAndValueObject) {
  struct Row {
    uint16_t page, value, label, object;
  };
  // The value object follows the label: its number is label + 1 + value. Page 1 with value 2 gives
  // $08 + 1 + 2 = $0B, and page 3 with value 0 gives $15 + 1 = $16.
  for (const Row& r : {Row{1, 2, 0x08, 0x0B}, Row{2, 1, 0x0C, 0x0E}, Row{3, 0, 0x15, 0x16}, Row{4, 1, 0x10, 0x12}}) {
    machine();
    draw_entry(r.page, r.value);
    ASSERT_EQ(run(0x01F396), 0);
    const std::vector<LoggedCall> log = call_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].d[0], r.label) << r.page;
    EXPECT_EQ(log[1].d[0], r.object) << r.page;
    EXPECT_EQ(log[1].d[5], 0x6100);
  }
}

// The record rows run their bytes as OR-immediates and end in the page
// lookup, whatever the page word.
TEST_F(MenuObjects, RecordRowsRunAsInstructions) {
  draw_entry(2, 1);
  // A low nibble of 0 shows which bits are ORed in: D2 ends in 3 with its upper 24 bits kept,
  // unlike the address registers below.
  g_cpu.D[2] = 0x11111110;
  g_cpu.A[0] = 0x00FF7000;
  g_cpu.A[5] = 0x00FF6000;
  gb_ram8(0xFF6000, 0x80);
  ASSERT_EQ(run(0x01F2C2), 0);
  EXPECT_EQ(g_cpu.D[2], 0x11111113u);
  EXPECT_EQ(g_cpu.A[0], 0x09u) << "upper 24 bits cleared";
  EXPECT_EQ(g_cpu.A[4], 0x5Du) << "the low byte of $FF2554 OR $0D";
  // The RAM byte under A5 gains the bits $16: $80 OR $16 is $96.
  EXPECT_EQ(bytes(0xFF6000, 1)[0], 0x96);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 1u) << "the lookup's value of page 2";
  // D1 leaves the lookup as four times the page: 2 * 4 = 8.
  EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 8u);
  EXPECT_EQ(g_cpu.A[1], 0x01F2D2u);
}

}  // namespace
