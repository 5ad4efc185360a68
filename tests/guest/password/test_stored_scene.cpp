// The stored-password scene over frames: against its listing on the
// interpreter (taking a group, leaving, a cancelled entry and the rebuild),
// and translated with a double of the entry scene: which group is taken,
// when the entry scene is asked and with what, what an accepted entry
// stores, the rebuild after a cancelled one without a second decode, the
// interrupt masks and the handler pairs; the text laid out in both fonts
// with the palette split as the image reaches VRAM; the stop on sprite art
// that unpacks up to $01000000.
#include <cstdio>
#include <map>
#include <random>
#include <utility>

#include "frame_fixture.h"
#include "guestbench/gb_trace.h"
#include "runtime/m68k_access.h"

using namespace pwframes;

namespace {

constexpr uint8_t kUp = 0x01, kDown = 0x02, kB = 0x10, kC = 0x20, kA = 0x40, kStart = 0x80;
constexpr uint32_t kArea = kTitleArea;
constexpr uint32_t kSlot2 = gram::password_slot_2;
constexpr uint32_t kText = 0x0232A0;
constexpr uint8_t kSmallSeed = 0x31, kLargeSeed = 0x57;

// Sixteen lines: repeated characters, a line ended by $85 and lines of
// distinct letters; the terminators as the text holds them.
std::vector<std::vector<uint8_t>> text_lines() {
  std::vector<std::vector<uint8_t>> lines = {{'A', 'B', ' ', 'A', 0x00}, {'B', 'A', 'C', 0x85}};
  for (uint8_t i = 2; i < 16; ++i) lines.push_back({'L', uint8_t('A' + i), uint8_t(i == 9 ? 0x1F : 0x0D)});
  return lines;
}

// The stored password encodes `group`; the scene's cartridge data.
void scene_data(uint16_t start_group, uint16_t stored_group) {
  std::vector<uint8_t> text;
  for (const auto& l : text_lines()) text.insert(text.end(), l.begin(), l.end());
  gb_rom_bytes(kText, text);
  gb_rom_bytes(0x0A9648, small_picture(0x11));
  gb_rom_bytes(0x0BBBB2, small_picture(0x22));
  gb_rom_bytes(0x0B68CE, font(kSmallSeed, 1));
  gb_rom_bytes(0x0BEBBE, font(kLargeSeed, 2));
  gb_rom_bytes(0x0BC5B2, sprite_art(8));
  palettes({0x0AAFAA, 0x0AAFEA, 0x0AAFCA, 0x0BC592});
  // The entry scene's own data, for the runs that enter it.
  gb_rom_bytes(0x0AB00A, small_picture(0x44));
  gb_rom_bytes(0x0AB9C6, small_picture(0x55));
  gb_rom_bytes(0x0AC0C6, sprite_art(41));
  for (uint32_t line : {0x0AC066u, 0x0AC086u, 0x0AC0A6u}) gb_rom_words(line, std::vector<uint16_t>(16, 0));
  const pwtest::Tables tables = pwtest::random_tables(85);
  pwtest::poke_tables(tables);
  std::mt19937 rng(stored_group);
  const auto chars =
      pwtest::model_chars(pwtest::model_packed(pwtest::gathered_fields(pwtest::random_state(rng), uint16_t(4 * stored_group))), tables);
  for (uint32_t i = 0; i < 16; ++i) gb_ram8(kSlot2 + i, chars[i]);
  gb_ram16(gram::start_group, start_group);
  gb_ram16(0xFF01EA, 0x4EF9);
  gb_ram32(0xFF01EC, 0x01E722);
  gb_ram16(0xFFF9FE, 0x4EF9);
  gb_ram32(0xFFFA00, 0x01E762);
  gb_ram16(gram::vdp_reg1_shadow, 0x8174);
  g_cpu.A[4] = kArea;
}

// Pad 1 held in exactly the listed vertical interrupts.
Script presses(std::map<int, uint8_t> at) {
  Script s;
  s.pad = [at](int n) {
    const auto it = at.find(n);
    return it == at.end() ? uint8_t(0) : it->second;
  };
  return s;
}

// ---------------------------------------------------------------- against the listing

TEST(StoredScene, RunsOverFramesAsItsListing) {
  struct Case {
    const char* name;
    uint16_t start, stored;
    std::map<int, uint8_t> pads;
  };
  const std::vector<Case> cases = {
      {"taken_at_the_stored_group", 4, 4, {{10, kStart}}},
      {"taken_below_after_up", 4, 9, {{10, kUp}, {16, kStart}}},
      {"left_with_c", 7, 2, {{12, kC}}},
      // Down past the stored group and Start: the entry scene, cancelled
      // there with Start; the screen built again; B leaves.
      {"entry_cancelled_then_left", 3, 3, {{10, kDown}, {16, kStart}, {60, kStart}, {120, kB}}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(frames_differential(0x023C60, presses(c.pads), [&] { scene_data(c.start, c.stored); }), "") << c.name;
}

// The build's charges: from the fill's last long (on the font's first) to
// the palette split's last pass on it, both text passes between, the same
// cycles translated as the listing's by the timing tables.
TEST(StoredScene, BuildChargedAsItsListing) {
  constexpr uint32_t kPastImage = kArea + PasswordSceneArea::font;
  uint32_t span[2] = {};
  for (GbMode mode : {GB_INTERPRETED, GB_TRANSLATED}) {
    run(0x023C60, mode, Script{}, [] {
      scene_data(6, 6);
      gb_trace_start();
      gb_trace_window(kPastImage, kPastImage + 3);
    }, 8);
    gb_trace_stop();
    std::vector<uint32_t> at;
    for (const GbTraceEntry& e : gb_trace())
      if (e.write && e.address == kPastImage && e.size == 4) at.push_back(e.cycle);
    ASSERT_EQ(at.size(), 2u) << "the fill's long and the split's";
    span[mode] = at[1] - at[0];
  }
  EXPECT_GT(span[GB_TRANSLATED], 100000u);
  EXPECT_EQ(span[GB_TRANSLATED], span[GB_INTERPRETED]);
}

TEST(StoredScene, DispatchAgreesWithItsListing) {
  setup_listing();
  for (uint16_t handler : {0, 1})
    for (uint8_t pad : {0x00, 0x01, 0x02, 0x80, 0x40})
      EXPECT_EQ(differential(0x02409C,
                             [&] {
                               gb_ram_words(kArea + 8, {5, 7, handler, 0x40, 1});
                               g_cpu.D[0] = 0x1234FF00u | pad;
                               g_cpu.A[4] = kArea;
                             }),
                "")
          << handler << " " << int(pad);
}

// ---------------------------------------------------------------- translated, the entry scene a double

struct EntryCall {
  uint16_t d0;
  uint32_t a1, a4;
};
std::vector<EntryCall> g_entry_calls;
std::vector<int16_t> g_entry_answers;
std::map<uint32_t, std::vector<uint16_t>> g_sr_at;  // SR at each call of a counted callee
constexpr std::array<uint8_t, 16> kTyped = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8, 9, 7, 9, 32};

void entry_double() {
  g_entry_calls.push_back({uint16_t(g_cpu.D[0]), g_cpu.A[1], g_cpu.A[4]});
  const size_t i = g_entry_calls.size() - 1;
  const int16_t answer = i < g_entry_answers.size() ? g_entry_answers[i] : -1;
  for (uint32_t k = 0; k < 16; ++k) gb_ram8(g_cpu.A[4] + k, kTyped[k]);
  g_cpu.A[0] = g_cpu.A[4];
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | uint16_t(answer);
}
template <uint32_t Address>
void counted() {
  g_sr_at[Address].push_back(g_cpu.SR);
  listing_callee<Address>();
}

struct Outcome {
  FramesRun run;
  uint16_t start_group, selection;
  std::array<uint8_t, 16> slot;
};

Outcome run_translated(uint16_t start, uint16_t stored, const std::map<int, uint8_t>& pads,
                       std::vector<int16_t> answers = {}) {
  g_entry_calls.clear();
  g_entry_answers = std::move(answers);
  g_sr_at.clear();
  Outcome o;
  o.run = run(0x023C60, GB_TRANSLATED, presses(pads), [&] {
    scene_data(start, stored);
    gb_override(0x024404, entry_double);
    gb_override(0x0014FC, counted<0x0014FC>);
    gb_override(0x001372, counted<0x001372>);
    gb_override(0x001680, counted<0x001680>);
    gb_override(0x01F508, counted<0x01F508>);
  });
  o.start_group = gb_peek_ram16(gram::start_group);
  o.selection = gb_peek_ram16(kArea + PasswordSceneArea::strip_centre);
  for (uint32_t i = 0; i < 16; ++i) o.slot[i] = pwtest::ram8(kSlot2 + i);
  return o;
}

size_t calls(uint32_t address) { return g_sr_at[address].size(); }

// Left through the exit sequence: masked, display off, the default pair.
void expect_left_by_the_exit(const Outcome& o, const char* name) {
  EXPECT_EQ(o.run.misses, 0u) << name << ": dispatch misses";
  EXPECT_EQ(o.run.after.SR & 0x0700, 0x0700) << name;
  EXPECT_EQ(g_machine.vdp.reg[1] & 0x40, 0) << name << ": display off";
  EXPECT_EQ(glue_peek32(0xFF01EC), 0x01E722u) << name;
  EXPECT_EQ(glue_peek32(0xFFFA00), 0x01E762u) << name;
  EXPECT_EQ(calls(0x0014FC), 2u) << name << ": faded out at the start and on the way out";
  EXPECT_EQ(calls(0x01F508), 2u) << name;
}

TEST(StoredScene, GroupsUpToTheStoredOneAreTakenAtOnce) {
  struct Case {
    const char* name;
    uint16_t start, stored;
    std::map<int, uint8_t> pads;
    uint16_t taken;
  };
  const std::vector<Case> cases = {
      {"at the stored group", 5, 5, {{10, kStart}}, 5},
      {"below it", 2, 5, {{10, kStart}}, 2},
      {"up at group 0 stays", 0, 3, {{10, kUp}, {16, kStart}}, 0},
      {"down at group 15 stays", 15, 15, {{10, kDown}, {16, kStart}}, 15},
      {"up with start moves", 3, 5, {{10, kUp | kStart}, {16, kStart}}, 2},
      {"down then start", 3, 5, {{10, kDown}, {16, kStart}}, 4},
      {"held down moves once", 3, 5, {{10, kDown}, {11, kDown}, {12, kDown}, {13, kDown}, {20, kStart}}, 4},
  };
  for (const Case& c : cases) {
    const Outcome o = run_translated(c.start, c.stored, c.pads);
    ASSERT_TRUE(o.run.done) << c.name;
    EXPECT_EQ(o.run.after.D[0] & 0xFFFF, 0xFFFFu) << c.name;
    EXPECT_EQ(o.start_group, c.taken) << c.name;
    EXPECT_TRUE(g_entry_calls.empty()) << c.name;
    expect_left_by_the_exit(o, c.name);
  }
}

TEST(StoredScene, AOrBOrCLeavesWithTheGroupUnchanged) {
  for (uint8_t pad : {kA, kB, kC, uint8_t(kA | kB | kC)}) {
    const Outcome o = run_translated(7, 9, {{10, kDown}, {16, pad}});
    ASSERT_TRUE(o.run.done) << int(pad);
    EXPECT_EQ(o.run.after.D[0] & 0xFFFF, 1u) << int(pad);
    EXPECT_EQ(o.start_group, 7) << int(pad);
    expect_left_by_the_exit(o, "A, B or C");
  }
}

TEST(StoredScene, AboveTheStoredGroupAnAcceptedEntryIsStored) {
  const Outcome o = run_translated(5, 5, {{10, kDown}, {16, kStart}}, {1});
  ASSERT_TRUE(o.run.done);
  ASSERT_EQ(g_entry_calls.size(), 1u);
  EXPECT_EQ(g_entry_calls[0].d0, 6);
  EXPECT_EQ(g_entry_calls[0].a1, kSlot2);
  EXPECT_EQ(g_entry_calls[0].a4, kArea + 122);
  EXPECT_EQ(o.slot, kTyped);
  EXPECT_EQ(o.start_group, 6);
  EXPECT_EQ(o.run.after.D[0] & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(calls(0x0014FC), 1u) << "no second fade";
  EXPECT_EQ(calls(0x01F508), 1u) << "the front-end mode left to the entry scene";
  EXPECT_EQ(o.run.misses, 0u) << "dispatch misses";
  EXPECT_EQ(o.run.after.A[7], o.run.sp_before);
}

TEST(StoredScene, ACancelledEntryBuildsTheScreenAgainWithoutDecoding) {
  const Outcome o = run_translated(5, 5, {{10, kDown}, {16, kStart}, {40, kDown}, {46, kA}}, {-1});
  ASSERT_TRUE(o.run.done);
  ASSERT_EQ(g_entry_calls.size(), 1u);
  EXPECT_EQ(gb_entry_count(0x023586), 1u) << "the stored password decoded once";
  EXPECT_EQ(gb_entry_count(0x024308), 2u) << "the pictures loaded again";
  EXPECT_EQ(calls(0x001372), 2u);
  EXPECT_EQ(o.selection, 7) << "the selection kept through the rebuild";
  EXPECT_EQ(gb_peek_ram16(kArea + PasswordSceneArea::strip_marked), 5);
  EXPECT_EQ(o.run.after.D[0] & 0xFFFF, 1u);
  EXPECT_EQ(o.start_group, 5);
  EXPECT_NE(o.slot, kTyped) << "nothing typed reached the slot";
  expect_left_by_the_exit(o, "cancelled");
}

TEST(StoredScene, InterruptMasksAndHandlersWhileItRuns) {
  const Outcome o = run_translated(5, 5, {}, {});
  EXPECT_FALSE(o.run.done);
  ASSERT_EQ(calls(0x001372), 1u);
  EXPECT_EQ(g_sr_at[0x001372][0] & 0x0700, 0x0700) << "built masked";
  ASSERT_EQ(calls(0x001680), 1u);
  EXPECT_EQ(g_sr_at[0x001680][0] & 0x0700, 0x0300) << "shown with both interrupts";
  EXPECT_EQ(glue_peek32(0xFF01EC), 0x023C04u);
  EXPECT_EQ(glue_peek32(0xFFFA00), 0x023C54u);
  EXPECT_EQ(pwtest::ram16(0xFF01EA), 0x4EF9);
  EXPECT_EQ(pwtest::ram16(0xFFF9FE), 0x4EF9);
  EXPECT_EQ(gb_peek_ram16(0xFF011C), 0x8B03);
  EXPECT_EQ(gb_peek_ram16(0xFF011E), 0x8C00);
  EXPECT_EQ(gb_peek_ram16(kArea + PasswordSceneArea::strip_marked), 5) << "the stored group";
  EXPECT_EQ(glue_peek32(kArea + 4) == kArea + 1146 || glue_peek32(kArea + 4) == kArea + 1658, true);
  EXPECT_NE(g_machine.vdp.reg[1] & 0x40, 0) << "display on";
}

// On the game's own routines (the system library, the default vertical
// interrupt): taken at once and left with C, no dispatch miss.
TEST(StoredScene, RunsOnTheGamesOwnRoutines) {
  for (const auto& [pad, answer] : {std::pair{kStart, 0xFFFFu}, std::pair{kC, 1u}}) {
    const uint8_t press = pad;
    const FrameRun r = run_frames(
        0x023C60,
        [] {
          setup_game_table();
          machine();
          scene_data(2, 4);
          g_cpu.SR = 0x2300;
        },
        [press](int f) -> uint16_t { return f >= 150 && f < 154 ? press : 0; },
        600);
    ASSERT_TRUE(r.done) << int(pad);
    EXPECT_EQ(r.after.D[0] & 0xFFFF, answer) << int(pad);
    EXPECT_EQ(gb_peek_ram16(gram::start_group), 2) << int(pad);
    EXPECT_EQ(r.misses, 0u) << "dispatch misses";
  }
}

// ---------------------------------------------------------------- the text

std::vector<uint8_t> g_image;        // plane A's image as the transfer to $C000 takes it
std::vector<uint8_t> g_char_table;   // the large pass's characters then
void snapshot_plane_a() {
  if ((g_cpu.D[1] & 0xFFFF) == 0xC000) {
    g_image = gb_peek_bytes(kArea + PasswordSceneArea::plane_image, 8192 + 4);
    g_char_table = gb_peek_bytes(kArea + PasswordSceneArea::char_table, 256);
  }
  listing_callee<0x0010EC>();
}

uint16_t image_cell(uint32_t column, uint32_t row) {
  const size_t at = row * 128 + column * 2;
  return uint16_t(g_image[at] << 8 | g_image[at + 1]);
}
std::vector<uint8_t> vram_tile(uint32_t tile) {
  std::vector<uint8_t> t(32);
  for (uint32_t i = 0; i < 32; ++i) t[i] = g_machine.vdp.vram[tile * 32 + i];
  return t;
}

TEST(StoredScene, TextInBothFontsEachCharacterSentOnce) {
  g_image.clear();
  constexpr uint32_t kPastImage = kArea + PasswordSceneArea::font;
  const FramesRun r = run(0x023C60, GB_TRANSLATED, Script{}, [] {
    scene_data(5, 5);
    gb_override(0x0010EC, snapshot_plane_a);
    gb_trace_start();
    gb_trace_window(kPastImage, kPastImage + 3);
  }, 12);
  gb_trace_stop();
  ASSERT_FALSE(r.done);
  ASSERT_EQ(g_image.size(), 8196u);
  // The test's own reading of the text: characters in order of first use.
  const auto lines = text_lines();
  std::vector<uint8_t> order;
  for (const auto& l : lines)
    for (uint8_t c : l)
      if (int8_t(c) >= 0x20 && std::find(order.begin(), order.end(), c) == order.end()) order.push_back(c);
  const auto index = [&](uint8_t c) { return uint16_t(std::find(order.begin(), order.end(), c) - order.begin()); };
  const uint16_t small = 8;  // behind the two pictures' four tiles each
  const uint16_t n = uint16_t(order.size());
  const uint16_t large = uint16_t(small + n);
  EXPECT_EQ(gb_peek_ram16(gram::vram_tile_cursor), large + 2 * n) << "one tile a small, two a large character";
  for (uint16_t k = 0; k < n; ++k) {
    const uint8_t c = order[k];
    EXPECT_EQ(vram_tile(small + k), fe_tile(kSmallSeed, c - 0x20u)) << c;
    EXPECT_EQ(vram_tile(large + 2 * k), fe_tile(kLargeSeed, 2u * (c - 0x20u))) << c;
    EXPECT_EQ(vram_tile(large + 2 * k + 1), fe_tile(kLargeSeed, 2u * (c - 0x20u) + 1)) << c;
    EXPECT_EQ(g_char_table[k], c);
  }
  // Every cell: text or the fill, palette line 1 above row 32, 2 below,
  // 3 in the first two cells of row 32.
  for (uint32_t row = 0; row < 64; ++row)
    for (uint32_t column = 0; column < 64; ++column) {
      const uint32_t r32 = row % 32;
      uint16_t want = small;
      if (r32 >= 10 && r32 < 26 && column < lines[r32 - 10].size() - 1) want = uint16_t(small + index(lines[r32 - 10][column]));
      const auto& big = lines[r32 / 2];
      if (column >= 32 && column - 32 < big.size() - 1)
        want = uint16_t(large + 2 * index(big[column - 32]) + (r32 & 1));
      want |= row < 32 ? 0x2000 : row == 32 && column < 2 ? 0x6000 : 0x4000;
      ASSERT_EQ(image_cell(column, row), want) << "column " << column << " row " << row;
    }
  // One long past the image: the fill's 2,049th long on the font's first
  // before the font is unpacked there, later the copy of row 32's first.
  std::vector<GbTraceEntry> writes;
  for (const GbTraceEntry& e : gb_trace())
    if (e.write && e.address == kPastImage) writes.push_back(e);
  ASSERT_FALSE(writes.empty());
  EXPECT_EQ(writes.front().size, 4);
  EXPECT_EQ(writes.front().value, uint32_t(small) << 16 | small) << "the fill's last long";
  EXPECT_EQ(image_cell(0, 64), uint16_t(small | 0x4000));
  EXPECT_EQ(image_cell(1, 64), uint16_t(small | 0x4000));
  // Each line's terminator, also $85.
  for (uint32_t i = 0; i < 16; ++i)
    EXPECT_EQ(pwtest::ram8(kArea + PasswordSceneArea::strip_xoff + i), lines[i].back()) << i;
}

// ---------------------------------------------------------------- the stop

void unpack_art_to_the_end() {
  if (g_cpu.A[0] == 0x0BC5B2) {
    g_cpu.A[1] = 0x01000000;
    return;
  }
  listing_callee<0x004512>();
}
void report_cram0(const char*, uint32_t, int, uint64_t) {
  fprintf(stderr, "cram0=%04X art=%d\n", g_machine.vdp.cram[0], calls_to(0x088C));
}

TEST(StoredScene, SpriteArtPastTheAddressSpaceStops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        g_m68k_access_hooks.crash_report = report_cram0;
        run(0x023C60, GB_TRANSLATED, Script{.log_per_frame = false}, [] {
          scene_data(5, 5);
          gb_override(0x004512, unpack_art_to_the_end);
        }, 10);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=023F5A opcode=4AFC.*cram0=0E00 art=0");
}

}  // namespace
