// The password-entry object: each state through the dispatch $024628 with a
// pad byte, against expectations written from the object's rules (editing,
// cursor keys, accept through the validation, cancel, the refusal and the
// release wait); grid moves against the test's model of the key grid; every
// case also against the listing on the interpreter (spans refused too); a
// grid line of one code only runs on, frames going on, on the game fiber.
#include <random>

#include "scene_fixture.h"

using namespace pwscene;

namespace {

constexpr uint8_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kA = 0x40, kB = 0x10, kStart = 0x80;
constexpr std::array<uint8_t, 16> kStart16 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr std::array<uint8_t, 16> kEmpty{};

class EntryInput : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_listing();
    pwtest::poke_tables(pwtest::random_tables(85));
  }
  void TearDown() override { gb_allow_spans(); }
};

// A valid password of a random state (its group from track 44: 11) at the
// area's characters, lowest group `min_group`.
std::array<uint8_t, 16> valid_password(uint32_t seed) {
  std::mt19937 rng(seed);
  const pwtest::GameState s = pwtest::random_state(rng);
  return pwtest::model_chars(pwtest::model_packed(pwtest::gathered_fields(s, 44)), pwtest::random_tables(85));
}

// The area, the object and the handler's registers: D0 = the pad byte with
// a foreign upper half, A1 = the area, A4 = the object.
void entry_case(const std::array<uint8_t, 16>& c, const Entry& e, uint8_t pad, int16_t min_group = -1) {
  machine();
  put_chars(kTitleArea, c);
  gb_ram16(kTitleArea + PasswordWork::min_group, uint16_t(min_group));
  put_entry(kTitleArea, e);
  g_cpu.D[0] = 0x5A5A0000u | pad;
  g_cpu.A[1] = kTitleArea;
  g_cpu.A[4] = kObject;
}

struct Case {
  const char* name;
  std::array<uint8_t, 16> before;
  Entry entry;
  uint8_t pad;
  std::array<uint8_t, 16> after;
  uint16_t state, cursor, countdown;
  uint8_t mark, fresh;
};

std::array<uint8_t, 16> with(std::array<uint8_t, 16> c, size_t at, uint8_t v) {
  c[at] = v;
  return c;
}

TEST_F(EntryInput, HandlersEditMoveAcceptAndCancel) {
  const std::array<uint8_t, 16> valid = valid_password(5);
  std::array<uint8_t, 16> holed = kStart16;
  holed[6] = 0;
  const Case cases[] = {
      // Key code 9 is character 5; the fresh starting characters go at the first key.
      {"fresh character", kStart16, {0, 9}, kA, with(kEmpty, 0, 5), 1, 1, 1, 0, 0},
      {"fresh delete", kStart16, {0, 1}, kB, kEmpty, 1, 0, 1, 0, 0},
      {"character after a move", kStart16, {.key = 9, .cursor = 3, .fresh = 0}, kA, with(kStart16, 3, 5), 1, 4, 1, 0, 0},
      {"character at 15", kStart16, {.key = 36, .cursor = 15, .fresh = 0}, kA, with(kStart16, 15, 32), 1, 15, 1, 0, 0},
      {"empty character key", kStart16, {.key = 4, .cursor = 2, .fresh = 0}, kA, with(kStart16, 2, 0), 1, 3, 1, 0, 0},
      {"delete a filled position", kStart16, {.key = 1, .cursor = 7, .fresh = 0}, kB, with(kStart16, 7, 0), 1, 7, 1, 0, 0},
      {"delete on an empty position", with(kStart16, 7, 0), {.key = 1, .cursor = 7, .fresh = 0}, kB,
       with(with(kStart16, 7, 0), 6, 0), 1, 6, 1, 0, 0},
      {"delete at an empty 0", kEmpty, {.key = 1, .cursor = 0, .fresh = 0}, kB, kEmpty, 1, 0, 1, 0, 0},
      {"cursor right", kStart16, {.key = 2, .cursor = 4}, kA, kStart16, 1, 5, 1, 0, 0},
      {"cursor right at 15", kStart16, {.key = 2, .cursor = 15}, kA, kStart16, 1, 15, 1, 0, 0xFF},
      {"cursor left", kStart16, {.key = 3, .cursor = 4, .fresh = 0}, kA, kStart16, 1, 3, 1, 0, 0},
      {"cursor left at 0", kStart16, {.key = 3, .cursor = 0}, kA, kStart16, 1, 0, 1, 0, 0xFF},
      {"start", kStart16, {.key = 9, .cursor = 4}, kStart, kStart16, 4, 4, 0, 0, 0xFF},
      {"start with a button", kStart16, {.key = 9, .cursor = 4}, kStart | kA, kStart16, 4, 4, 0, 0, 0xFF},
      {"no button", kStart16, {.key = 9, .cursor = 4}, 0x00, kStart16, 0, 4, 0, 0, 0xFF},
      {"accepted", valid, {.key = 0, .cursor = 15}, kA, valid, 5, 15, 0, 0, 0xFF},
      {"refused: empty position", holed, {.key = 0, .cursor = 15}, kA, holed, 3, 15, 1, 0xFF, 0xFF},
      {"refused: a wrong character", with(valid, 3, uint8_t(valid[3] % 32 + 1)), {.key = 0, .cursor = 15}, kA,
       with(valid, 3, uint8_t(valid[3] % 32 + 1)), 3, 15, 1, 0xFF, 0xFF},
      // State 2 shows the refusal: A clears it into the release wait, Start cancels.
      {"refusal answered", kStart16, {.state = 2, .countdown = 0, .mark = 0xFF}, kA, kStart16, 1, 15, 1, 0, 0xFF},
      {"refusal cancelled", kStart16, {.state = 2, .mark = 0xFF}, kStart, kStart16, 4, 15, 0, 0xFF, 0xFF},
      // The release waits: back one state once the pad byte differs from +4.
      {"release held", kStart16, {.state = 1, .last_pad = kA, .countdown = 1}, kA, kStart16, 1, 15, 1, 0, 0xFF},
      {"release let go", kStart16, {.state = 1, .last_pad = kA, .countdown = 1}, 0, kStart16, 0, 15, 0, 0, 0xFF},
      {"refusal's release", kStart16, {.state = 3, .last_pad = kA, .countdown = 1, .mark = 0xFF}, 0, kStart16, 2, 15, 0,
       0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gb_reset();
    entry_case(c.before, c.entry, c.pad);
    ASSERT_EQ(gb_call(0x024628, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
    EXPECT_EQ(chars(kTitleArea), c.after);
    const Entry e = get_entry(kTitleArea);
    EXPECT_EQ(e.state, c.state);
    EXPECT_EQ(e.cursor, c.cursor);
    EXPECT_EQ(e.countdown, c.countdown);
    EXPECT_EQ(e.mark, c.mark);
    EXPECT_EQ(e.fresh, c.fresh);
    if (c.entry.state == 0 && c.pad != 0) {
      EXPECT_EQ(e.last_pad, c.pad);
    }
    for (bool refuse : {false, true}) {
      EXPECT_EQ(differential(0x024628, [&] {
                  entry_case(c.before, c.entry, c.pad);
                  if (refuse) gb_refuse_spans();
                }),
                "")
          << (refuse ? "spans refused" : "");
      gb_allow_spans();
    }
  }
}

// A cursor move shows the cursor at once: vblank_counter := 31 (the next
// interrupt makes it 32, bit 4 clear); a key that cannot move leaves it.
TEST_F(EntryInput, CursorMoveRestartsTheBlink) {
  for (uint16_t cursor : {uint16_t(4), uint16_t(15)}) {
    gb_reset();
    entry_case(kStart16, {.key = 2, .cursor = cursor}, kA);
    gb_ram16(kVblank, 0x1234);
    ASSERT_EQ(gb_call(0x024628, GB_TRANSLATED), 0);
    EXPECT_EQ(pwtest::ram16(kVblank), cursor == 15 ? 0x1234 : 31) << cursor;
  }
}

// The results of states 4 and 5 end the scene.
TEST_F(EntryInput, EndStatesAnswerTheScene) {
  for (auto [state, result] : {std::pair<uint16_t, uint16_t>{4, 0xFFFF}, {5, 1}}) {
    gb_reset();
    entry_case(kStart16, {.state = state}, 0);
    ASSERT_EQ(gb_call(0x024628, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0], 0x5A5A0000u | result) << state;
  }
}

TEST_F(EntryInput, GridMovesStopAtTheNextKey) {
  const Grid g = test_grid();
  const struct {
    const char* name;
    Cell from;
    uint8_t pad;
    Cell to;
  } cases[] = {
      {"up from row 0", {0, 3}, kUp, {2, 3}},
      {"down from row 2", {2, 3}, kDown, {0, 3}},
      {"right from column 12", {1, 12}, kRight, {1, 0}},
      {"left from column 0", {1, 0}, kLeft, {1, 12}},
      {"three-cell key crossed", {2, 9}, kRight, {2, 12}},
      {"three-cell key crossed leftwards", {2, 11}, kLeft, {2, 8}},
      {"onto the three-cell key", {2, 12}, kLeft, {2, 11}},
      {"up with left", {1, 5}, kUp | kLeft, {0, 5}},
      {"start with a direction", {1, 5}, kStart | kRight, {1, 6}},
      {"down over right", {0, 5}, kDown | kRight, {1, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const uint8_t key = g[size_t(c.from.row)][size_t(c.from.column)];
    const Cell model = grid_move(g, c.from, key, c.pad);
    ASSERT_EQ(model.row, c.to.row);
    ASSERT_EQ(model.column, c.to.column);
    const Entry e0{.key = key, .column = uint16_t(c.from.column), .row = uint16_t(c.from.row), .cursor = 5, .fresh = 0};
    gb_reset();
    entry_case(kStart16, e0, c.pad);
    ASSERT_EQ(gb_call(0x024628, GB_TRANSLATED), 0);
    const Entry e = get_entry(kTitleArea);
    EXPECT_EQ(e.row, c.to.row);
    EXPECT_EQ(e.column, c.to.column);
    EXPECT_EQ(e.key, g[size_t(c.to.row)][size_t(c.to.column)]);
    EXPECT_EQ(e.state, 1);
    EXPECT_EQ(e.countdown, 1);
    EXPECT_EQ(chars(kTitleArea), kStart16) << "a move edits nothing";
    for (bool refuse : {false, true}) {
      EXPECT_EQ(differential(0x024628, [&] {
                  entry_case(kStart16, e0, c.pad);
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
    }
  }
}

// A row (Left, Right) or column (Up, Down) whose cells all carry the start
// key's code: a press never finds a key to stop at. The search keeps going
// as the cartridge's does; on the game fiber frames go on meanwhile, and
// outside a frame's slice every pass after the first round still hands
// control back (a wait-loop yield).
TEST(EntryInputEndless, OneCodeLineRunsOnYielding) {
  const struct {
    const char* what;
    uint8_t pad;
    uint16_t column, row;
    bool column_line;
  } lines[] = {{"right along row 1", kRight, 4, 1, false}, {"up along column 6", kUp, 6, 2, true}};
  for (const auto& l : lines) {
    SCOPED_TRACE(l.what);
    setup_game_table();
    Grid g = test_grid();
    if (l.column_line)
      for (auto& row : g) row[6] = 17;
    else
      g[1].fill(17);
    const FrameRun r = run_frames(
        0x024628,
        [&] {
          machine();
          put_grid(g);
          put_chars(kTitleArea, kStart16);
          put_entry(kTitleArea, {.key = 17, .column = l.column, .row = l.row, .cursor = 5, .fresh = 0});
          gb_ram16(kVblank, 0);
          g_cpu.SR = 0x2500;
          g_cpu.D[0] = l.pad;
          g_cpu.A[1] = kTitleArea;
          g_cpu.A[4] = kObject;
        },
        nullptr, 6);
    EXPECT_FALSE(r.done);
    EXPECT_GE(pwtest::ram16(kVblank), 4) << "the vertical interrupt kept running";
    for (int pass = 0; pass < 3; pass++) {
      fiber_switch(s_game_fiber);
      EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP));
    }
    EXPECT_FALSE(r.done);
    EXPECT_EQ(get_entry(kTitleArea).state, 0);
    glue_restart_game_fiber(0);
  }
}

}  // namespace
