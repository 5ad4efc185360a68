// The password-entry scene run whole on the game fiber, the game's own
// routines and the default front-end interrupt handler, pad 1 driven frame
// by frame: a password the encoder model made from a game state (the
// test's own codec tables) typed on the key grid and accepted; a valid
// password below the lowest acceptable group refused while the scene goes
// on; Start cancelling; the state on return; the stop on an entry tile
// block that unpacks up to $01000000.
#include <cstdio>
#include <random>

#include "scene_fixture.h"
#include "guestbench/fe_bench.h"
#include "guestbench/packed_stream.h"
#include "runtime/m68k_access.h"

using namespace pwscene;

namespace {

constexpr uint8_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kA = 0x40, kStart = 0x80;
constexpr int kSettle = 200;  // frames of set-up and fade-in before the first press
constexpr uint32_t kSlot1 = gram::password_slot_1;

std::vector<uint8_t> small_picture(uint8_t seed) {
  FePicture p;
  p.width = 2;
  p.height = 2;
  p.map = {0, 1, 2, 3};
  p.tiles = 4;
  p.seed = seed;
  return packed_encode(fe_picture_bytes(p));
}

// The entry tile block: 41 objects of one piece each, object 0 with five
// (its fifth piece's tile word is the glyph base).
std::vector<uint8_t> entry_tiles() {
  FeObjectBlock b;
  b.tiles = 4;
  for (int i = 0; i <= 40; ++i) b.objects.push_back({{int16_t(i), 0x0500, uint16_t(i), int16_t(2 * i)}});
  b.objects[0] = {{0, 0x0500, 0, 0}, {8, 0x0500, 1, 8}, {16, 0x0500, 2, 16}, {24, 0x0500, 3, 24}, {0, 0x0100, 0x10, 0}};
  return packed_encode(fe_object_block_bytes(b));
}

// The scene's cartridge data, the codec tables, a game state's password.
std::array<uint8_t, 16> cartridge_data(uint16_t track) {
  gb_rom_bytes(0x0A9648, small_picture(0x11));
  gb_rom_bytes(0x0AB00A, small_picture(0x22));
  gb_rom_bytes(0x0AB9C6, small_picture(0x33));
  gb_rom_bytes(0x0AC0C6, entry_tiles());
  for (uint32_t line : {0x0AAFAAu, 0x0AC066u, 0x0AC086u, 0x0AC0A6u}) gb_rom_words(line, std::vector<uint16_t>(16, 0));
  pwtest::poke_tables(pwtest::random_tables(85));
  std::mt19937 rng(track);
  const pwtest::GameState s = pwtest::random_state(rng);
  return pwtest::model_chars(pwtest::model_packed(pwtest::gathered_fields(s, track)), pwtest::random_tables(85));
}

// Presses that type `code` (1..32) from grid cell `at`, then A; each press
// followed by a frame with nothing held (the release wait).
void type_key(std::vector<uint8_t>& pads, Cell& at, uint8_t key) {
  const Grid g = test_grid();
  Cell want{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 13; ++c)
      if (g[size_t(r)][size_t(c)] == key) want = {r, c};
  auto press = [&](uint8_t pad) {
    pads.push_back(pad);
    pads.push_back(0);
  };
  while (at.row != want.row) {
    const uint8_t pad = want.row > at.row ? kDown : kUp;
    at = grid_move(g, at, g[size_t(at.row)][size_t(at.column)], pad);
    press(pad);
  }
  while (at.column != want.column) {
    const uint8_t pad = want.column > at.column ? kRight : kLeft;
    at = grid_move(g, at, g[size_t(at.row)][size_t(at.column)], pad);
    press(pad);
  }
  press(kA);
}

std::vector<uint8_t> typing(const std::array<uint8_t, 16>& password) {
  std::vector<uint8_t> pads(kSettle, 0);
  Cell at{2, 12};
  for (uint8_t c : password) type_key(pads, at, uint8_t(c + 4));
  type_key(pads, at, 0);  // the accept key
  return pads;
}

struct SceneRun {
  FrameRun run;
  Entry entry;
  std::array<uint8_t, 16> chars;
};

SceneRun run_scene(int16_t min_group, const std::vector<uint8_t>& pads, int max_frames,
                   const std::array<uint8_t, 16>& start = {}) {
  SceneRun out;
  out.run = run_frames(
      0x024404,
      [&] {
        machine();
        for (uint32_t i = 0; i < 16; ++i) gb_ram8(kSlot1 + i, start[i]);
        gb_ram16(0xFF01EA, 0x4EF9);
        gb_ram32(0xFF01EC, 0x01E722);
        gb_ram16(0xFFF9FE, 0x4EF9);
        gb_ram32(0xFFFA00, 0x01E762);
        gb_ram16(0xFF0108, 0x8174);
        g_cpu.SR = 0x2500;
        g_cpu.D[0] = 0xCAFE0000u | uint16_t(min_group);
        g_cpu.A[1] = kSlot1;
        g_cpu.A[4] = kTitleArea;
      },
      [&](int f) -> uint16_t { return size_t(f) < pads.size() ? pads[size_t(f)] : 0; }, max_frames);
  out.entry = get_entry(kTitleArea);
  out.chars = chars(kTitleArea);
  return out;
}

void expect_left_as_on_return(const SceneRun& s) {
  EXPECT_EQ(s.run.misses, 0u) << "dispatch misses";
  EXPECT_EQ(s.run.after.A[0], kTitleArea);
  EXPECT_EQ(s.run.after.A[4], kTitleArea);
  EXPECT_EQ(s.run.after.SR & 0x0700, 0x0700) << "interrupts masked";
  EXPECT_EQ(g_machine.vdp.reg[1] & 0x40, 0) << "display off";
  EXPECT_EQ(pwtest::ram16(0xFF01EA), 0x4EF9);
  EXPECT_EQ(glue_peek32(0xFF01EC), 0x01E722u);
  EXPECT_EQ(pwtest::ram16(0xFFF9FE), 0x4EF9);
  EXPECT_EQ(glue_peek32(0xFFFA00), 0x01E762u);
  EXPECT_GE(gb_entry_count(0x01F508), 2u) << "front-end mode set up and again on the way out";
}

TEST(EntryScene, TypedPasswordIsAccepted) {
  setup_game_table();
  const std::array<uint8_t, 16> password = cartridge_data(44);
  std::array<uint8_t, 16> start{};
  start.fill(7);
  const SceneRun s = run_scene(-1, typing(password), 1500, start);
  ASSERT_TRUE(s.run.done) << "still running after " << s.run.frames << " frames; state " << s.entry.state;
  EXPECT_EQ(s.run.after.D[0] & 0xFFFF, 1u);
  EXPECT_EQ(s.run.after.SR & 0x000C, 0) << "flags from D0: not negative, not zero";
  EXPECT_EQ(s.chars, password);
  EXPECT_EQ(pwtest::ram16(kTitleArea + PasswordWork::track_group), 11) << "decoded into the area";
  EXPECT_EQ(pwtest::ram16(kTitleArea + PasswordWork::min_group), 0xFFFF);
  expect_left_as_on_return(s);
}

// Lowest group 6: a valid password of group 5 is refused and the scene goes
// on with the mark shown; Start then cancels.
TEST(EntryScene, PasswordBelowTheLowestGroupIsRefused) {
  setup_game_table();
  const std::array<uint8_t, 16> password = cartridge_data(20);
  std::vector<uint8_t> pads = typing(password);
  const size_t typed = pads.size();
  pads.insert(pads.end(), 30, 0);
  const SceneRun refused = run_scene(6, pads, int(pads.size()));
  EXPECT_FALSE(refused.run.done);
  EXPECT_EQ(refused.chars, password);
  EXPECT_EQ(refused.entry.mark, 0xFF);
  EXPECT_EQ(refused.entry.state, 2);
  EXPECT_EQ(pwtest::ram16(kTitleArea + PasswordWork::track_group), 5);
  pads.resize(typed + 4, 0);
  pads.push_back(kStart);
  const SceneRun cancelled = run_scene(6, pads, int(pads.size()) + 60);
  ASSERT_TRUE(cancelled.run.done);
  EXPECT_EQ(cancelled.run.after.D[0] & 0xFFFF, 0xFFFFu);
  expect_left_as_on_return(cancelled);
}

TEST(EntryScene, StartCancels) {
  setup_game_table();
  cartridge_data(44);
  std::array<uint8_t, 16> start{};
  for (uint8_t i = 0; i < 16; ++i) start[i] = uint8_t(i + 1);
  std::vector<uint8_t> pads(kSettle, 0);
  pads.push_back(kStart);
  const SceneRun s = run_scene(-1, pads, kSettle + 80, start);
  ASSERT_TRUE(s.run.done);
  EXPECT_EQ(s.run.after.D[0] & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(s.run.after.SR & 0x0008, 0x0008) << "negative";
  EXPECT_EQ(s.chars, start) << "the starting characters shown, untouched";
  const Entry e = s.entry;
  EXPECT_EQ(e.state, 4);
  EXPECT_EQ(e.fresh, 0xFF);
  expect_left_as_on_return(s);
}

// With no input the scene waits: the starting characters, the cursor at
// 15, the grid cursor at (12, 2), the lowest group stored, frames going on.
TEST(EntryScene, WaitsWithItsStartingState) {
  setup_game_table();
  cartridge_data(44);
  std::array<uint8_t, 16> start{};
  start.fill(9);
  const SceneRun s = run_scene(3, {}, kSettle + 40, start);
  EXPECT_FALSE(s.run.done);
  EXPECT_EQ(s.chars, start);
  EXPECT_EQ(s.entry.state, 0);
  EXPECT_EQ(s.entry.cursor, 15);
  EXPECT_EQ(s.entry.column, 12);
  EXPECT_EQ(s.entry.row, 2);
  EXPECT_EQ(s.entry.fresh, 0xFF);
  EXPECT_EQ(pwtest::ram16(kTitleArea + PasswordWork::min_group), 3);
  EXPECT_NE(g_machine.vdp.reg[1] & 0x40, 0) << "display on";
}

// An entry tile block whose unpack ends at $01000000: colour 0 turns blue
// and the game stops at $0244F2.
void unpack_to_the_end() {
  if (g_cpu.A[0] == 0x0AC0C6) {
    g_cpu.A[1] = 0x01000000;
    return;
  }
  func_004512();
}
void report_cram0(const char*, uint32_t, int, uint64_t) { fprintf(stderr, "cram0=%04X\n", g_machine.vdp.cram[0]); }

TEST(EntryScene, TileBlockPastTheAddressSpaceStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        setup_game_table();
        cartridge_data(44);
        gb_override(0x004512, unpack_to_the_end);
        g_m68k_access_hooks.crash_report = report_cram0;
        run_scene(-1, {}, 100);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=0244F2 opcode=4AFC.*cram0=0E00");
}

}  // namespace
