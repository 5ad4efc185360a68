// Message banners: the start (priority rule, request fields and their store
// order, message 2's glyph), the per-frame step (positions, renumbered tiles,
// the fixed sprite, the cancel rule, the all-or-nothing room test) and the
// three fixed pictures, against worked values, each also against its listing;
// the charges the routines state, the register spans allowed and refused, and
// the picture loop of a bad block entry.
#include <random>
#include <string>

#include "banner_fixture.h"
#include "guestbench/gb_trace.h"

namespace {

using namespace banner_fixture;

// Two kinds of check run here: worked values compared with RAM, registers and the sprite list
// after a translated call, and random states handed to gb_differential. A start leaves a code and
// a count of 18 tiles in the player's record, and the frame step draws the picture once that count
// is 0, so the step tests write a finished state straight into the record with banner(). A case
// sets its own fields after gb_reset and machine(), because machine() writes defaults over several
// of them. The addresses below are the routines under test, and the random tests look for them in
// the dispatch miss list.
constexpr uint32_t kIssueAddresses[] = {0x00FF6A, 0x00FFA6, 0x01016C, 0x0101BA, 0x01023C, 0x0102DC, 0x010458};

// A start for player p with code d0 and cancel mode d1 (the return address
// the call pushes already in place, so that a start that changes nothing
// leaves the machine as it was).
void start_registers(int p, uint16_t d0, uint16_t d1) {
  // Only the low words of D0 and D1 are replaced. The high halves keep the pattern from machine(),
  // so a routine that disturbs them shows up in a comparison of the whole state.
  g_cpu.A[4] = kRecord[p];
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | d0;
  g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | d1;
  gb_ram32(kSp - 4, kGbSentinel);
}
// Returns gb_call's result, which the tests expect to be 0. With the default d1 of 0 the request
// carries cancel mode 0.
int start(int p, uint16_t d0, uint16_t d1 = 0) {
  start_registers(p, d0, d1);
  return gb_call(0x0102DC, GB_TRANSLATED);
}

// ---------------------------------------------------------------- start

struct StartCase {
  const char* what;
  bool demo;
  Banner before;
  int16_t code;
  bool changes;        // false: RAM and registers as they were
  uint16_t d0;         // D0.w after
  Banner after;        // checked when changes
};

// The lower priority number wins, and an equal one is refused. Code 3 has rank 1, so it replaces
// code 5 at priority 2, while code 5 cannot replace code 3 at priority 1. Negative codes store
// priority 3 and run for 30, and they are refused while a positive code or unsent tiles are
// present. The last two cases show that the stored priority still decides when the code is 0 but
// tiles are left.
TEST(BannerStart, PriorityRuleTable) {
  setup_bench();
  const int16_t t = 40;
  const StartCase cases[] = {
      {"demo mode", true, {}, 3, false, 3, {}},
      {"code 0", false, {}, 0, false, 0, {}},
      {"1 while 1 runs", false, {.code = 1, .priority = 0, .time = t}, 1, false, 0, {}},
      {"3 while 5 runs", false, {.code = 5, .priority = 2, .time = t, .hud_sent = 0xFF}, 3, true, 3,
       {.code = 3, .tiles_left = 18, .prev_code = 5, .prev_time = t, .priority = 1, .time = int16_t(display_time(3)),
        .hud_sent = 0xFF, .cancel = 0x34, .start_position = 1}},
      {"5 while 3 runs", false, {.code = 3, .tiles_left = 7, .priority = 1, .time = t}, 5, false, 0, {}},
      {"positive while negative runs", false, {.code = -2, .priority = 3, .time = t, .hud_sent = 0xFF}, 12, true, 12,
       {.code = 12, .tiles_left = 18, .prev_code = -2, .prev_time = t, .priority = 2,
        .time = int16_t(display_time(12)), .hud_sent = 0xFF, .cancel = 0x34, .start_position = 1}},
      {"negative while positive runs", false, {.code = 9, .priority = 2, .time = t}, -1, false, 0xFFFF, {}},
      {"negative while tiles on the way", false, {.tiles_left = 3, .priority = 1, .time = t}, -1, false, 0xFFFF, {}},
      {"negative alone", false, {.priority = 1, .time = -5, .hud_sent = 0xFF}, -1, true, 0xFFFF,
       {.code = -1, .prev_time = -5, .priority = 3, .time = 30}},
      {"negative over negative with time", false, {.code = -1, .priority = 3, .time = 6, .hud_sent = 0xFF}, -2, true,
       0xFFFE, {.code = -2, .prev_code = -1, .prev_time = 6, .priority = 3, .time = 30, .hud_sent = 0xFF}},
      {"negative over negative without time", false, {.code = -1, .priority = 3, .time = 0, .hud_sent = 0xFF}, -2,
       true, 0xFFFE, {.code = -2, .prev_code = -1, .priority = 3, .time = 30}},
      {"stale priority refuses", false, {.tiles_left = 2, .priority = 0, .time = t}, 4, false, 0, {}},
      {"stale priority lets in", false, {.tiles_left = 2, .priority = 2, .time = t}, 4, true, 4,
       {.code = 4, .tiles_left = 18, .prev_time = t, .priority = 1, .time = int16_t(display_time(4)), .cancel = 0x34,
        .start_position = 1}},
  };
  for (const StartCase& c : cases) {
    gb_reset();
    machine();
    gb_ram16(gram::demo_mode, c.demo ? 0xFFFF : 0);
    banner(0, c.before);
    // Only the low byte of this D1 value reaches the record, so the table expects a cancel field
    // of 0x34, while D3 carries the full 0x1234 afterwards.
    start_registers(0, uint16_t(c.code), 0x1234);
    // The capture comes after start_registers, so the return address written there is already in
    // the snapshot and does not count as a change.
    const GbState before = gb_capture();
    ASSERT_EQ(gb_call(0x0102DC, GB_TRANSLATED), 0) << c.what;
    EXPECT_EQ(uint16_t(g_cpu.D[0]), c.d0) << c.what;
    EXPECT_EQ(g_cpu.A[7], kSp) << c.what;
    if (!c.changes) {
      GbState after = gb_capture();
      // A refusal leaves D0 0, D1 the rank, D2 the display time, D3 the caller's D1.
      if (c.d0 == 0 && c.code > 0) {
        EXPECT_EQ(uint16_t(g_cpu.D[2]), display_time(uint32_t(c.code))) << c.what;
        EXPECT_EQ(uint16_t(g_cpu.D[3]), 0x1234) << c.what;
        after.cpu.D[0] = before.cpu.D[0];
        after.cpu.D[1] = before.cpu.D[1];
        after.cpu.D[2] = before.cpu.D[2];
        after.cpu.D[3] = before.cpu.D[3];
      }
      // The flags may differ even when nothing was started, so SR is left out of the comparison.
      // Everything else in the state must match, including all of the registers for demo mode,
      // code 0 and refused negative codes.
      after.cpu.SR = before.cpu.SR;
      EXPECT_EQ(gb_diff(before, after), "") << c.what;
      continue;
    }
    const Banner b = banner_of(0);
    const Banner& e = c.after;
    EXPECT_EQ(b.code, e.code) << c.what;
    EXPECT_EQ(b.tiles_left, e.tiles_left) << c.what;
    EXPECT_EQ(b.prev_code, e.prev_code) << c.what;
    EXPECT_EQ(b.prev_time, e.prev_time) << c.what;
    EXPECT_EQ(b.priority, e.priority) << c.what;
    EXPECT_EQ(b.time, e.time) << c.what;
    EXPECT_EQ(b.hud_sent, e.hud_sent) << c.what;
    // These fields and registers belong to a positive start, so they are not compared for a
    // negative code. D5 is the first VRAM tile of player 1's banner: address 0x3520 / 32 = 0x1A9.
    if (c.code > 0) {
      EXPECT_EQ(b.cancel, e.cancel) << c.what;
      EXPECT_EQ(b.start_position, e.start_position) << c.what;
      EXPECT_EQ(uint16_t(g_cpu.D[3]), 0x1234) << c.what;
      EXPECT_EQ(uint16_t(g_cpu.D[5]), 0x1A9) << c.what;
    }
  }
}

// The request: VRAM address and command by player, the source of the entry's
// first tile and its three register words, the tiles of message 2 of player 2
// from entry 2.
TEST(BannerStart, RequestFields) {
  // A message normally uses block entry code - 1, so code 5 reads entry 4. Player 2's VRAM address
  // is 0x240 bytes above player 1's, which is exactly 18 tiles of 32 bytes, so the two banners lie
  // side by side without overlapping.
  setup_bench();
  struct Case {
    int p;
    uint16_t code;
    uint32_t entry;
    uint16_t vram;
    uint32_t command;
    uint16_t d5;
  };
  for (const Case& c : {Case{0, 5, 4, 0x3520, 0x75200080, 0x1A9}, Case{1, 5, 4, 0x3760, 0x77600080, 0x1BB},
                        Case{0, 2, 1, 0x3520, 0x75200080, 0x1A9}, Case{1, 2, 2, 0x3760, 0x77600080, 0x1BB},
                        Case{1, 13, 12, 0x3760, 0x77600080, 0x1BB}}) {
    gb_reset();
    machine();
    ASSERT_EQ(start(c.p, c.code), 0);
    const uint32_t r = kRecord[c.p];
    // For entry 4 the first tile is 3 * 4 + 2 = 14, so the source lies 14 * 32 = 448 bytes into
    // the tile area.
    const uint32_t s = kBlock + kTileArea + 32 * entry_first_tile(c.entry);
    EXPECT_EQ(ram16(r + gram::banner_vram_addr), c.vram) << c.p << " " << c.code;
    // The command is a VDP VRAM write with the DMA bit set. The address goes into the upper word
    // under 0x4000, so 0x3520 becomes 0x7520.
    EXPECT_EQ(ram32(r + gram::banner_dma_command), c.command);
    EXPECT_EQ(ram32(r + gram::banner_source), s);
    // The VDP takes a DMA source as a word address, hence the shift by 1. Its low eight bits go
    // into the 0x95 register word and the next eight into the 0x96 word.
    EXPECT_EQ(ram32(r + gram::banner_dma_src), 0x95009600u | ((s >> 1) & 0xFF) << 16 | ((s >> 9) & 0xFF));
    // The top seven bits of the word address are all ones because the block is in work RAM at the
    // upper end of the 68000's address space.
    EXPECT_EQ(ram16(r + gram::banner_dma_src_high), 0x977Fu);
    EXPECT_EQ(ram8(r + gram::banner_tiles_left), 18u);
    EXPECT_EQ(uint16_t(g_cpu.D[0]), c.code);
    EXPECT_EQ(uint16_t(g_cpu.D[5]), c.d5);
    EXPECT_EQ(uint16_t(g_cpu.D[2]), c.p == 1 && c.code == 2 ? 1u : 0u);
    // Message 2 is left out because its glyph copy leaves the glyph's byte offset in D1 instead of
    // the last DMA word.
    if (c.code != 2) {
      EXPECT_EQ(uint16_t(g_cpu.D[1]), 0x977Fu);
    }
  }
}

// Message 2 copies glyph n = laps - count (64 bytes) over the first two tiles of its picture.
TEST(BannerStart, MessageTwoDigitGlyph) {
  // The cases include differences that are not ordinary digits. Laps 5 with count 3 gives n = 2
  // and offset 128, while laps 2 with count 5 gives n = -3 and offset -192, in front of the table.
  // setup_bench fills 0x400 bytes before the table with the pattern, so that read can be checked
  // too.
  setup_bench();
  struct Case {
    int p;
    uint8_t laps;
    int16_t count;
  };
  for (const Case& c : {Case{0, 5, 3}, Case{1, 9, 0}, Case{0, 2, 5}, Case{1, 3, -1}}) {
    gb_reset();
    machine(0, c.laps);
    gb_ram16(kRecord[c.p] + gram::pr_marker_count, uint16_t(c.count));
    const uint32_t s = kBlock + kTileArea + 32 * entry_first_tile(c.p == 0 ? 1 : 2);
    // The third tile is saved before the start so that a copy running past 64 bytes is noticed.
    const std::vector<uint8_t> after_tiles = peek_bytes(s + 64, 32);
    ASSERT_EQ(start(c.p, 2), 0);
    const int n = int(c.laps) - c.count;
    // The offset is cut to a word and sign-extended, as an indexed 68000 address does, so a
    // negative n reaches back from the table's base.
    const uint32_t glyph = banner_rom::digit_glyphs + uint32_t(int32_t(int16_t(uint16_t(64 * n))));
    for (uint32_t i = 0; i < 64; i++) ASSERT_EQ(ram8(s + i), glyph_byte(glyph + i)) << n << " " << i;
    EXPECT_EQ(peek_bytes(s + 64, 32), after_tiles);
    EXPECT_EQ(uint16_t(g_cpu.D[1]), uint16_t(64 * n));
    EXPECT_EQ(g_cpu.A[0], s + 64);
  }
}

// The store order over the player's BannerState: tiles left written 0 before
// any field of the request, 18 as the very last store.
TEST(BannerStart, TilesLeftClosedFirstAndOpenedLast) {
  // Because the count is written exactly twice, 0 before the request and 18 at the end, a nonzero
  // count does not stand beside a half-written request after the first store. Code 2 is included
  // because it has the extra glyph step, and code 6 goes the plain way.
  setup_bench();
  for (int p : {0, 1}) {
    for (uint16_t code : {uint16_t(2), uint16_t(6)}) {
      gb_reset();
      machine();
      // The running banner has priority 3 and tiles left, so both codes are accepted and the first
      // store really has to turn a 5 into a 0.
      banner(p, {.code = 7, .tiles_left = 5, .priority = 3, .time = 9});
      // The window covers part of the player's record only, so stack, tile and other stores do not
      // appear in the order being checked.
      gb_trace_window(kRecord[p] + 670, kRecord[p] + 697);
      gb_trace_start();
      ASSERT_EQ(start(p, code), 0);
      std::vector<GbTraceEntry> writes;
      for (const GbTraceEntry& e : gb_trace())
        if (e.write) writes.push_back(e);
      gb_trace_stop();
      ASSERT_FALSE(writes.empty());
      const uint32_t tiles = kRecord[p] + gram::banner_tiles_left;
      // The size of the list stands for "not found". If either kind of store were absent, the
      // comparison below or the value check after it would fail.
      size_t first_tiles = writes.size(), first_request = writes.size();
      for (size_t i = 0; i < writes.size(); i++) {
        if (writes[i].address == tiles && first_tiles == writes.size()) first_tiles = i;
        if (writes[i].address >= kRecord[p] + gram::banner_vram_addr && first_request == writes.size())
          first_request = i;
      }
      ASSERT_LT(first_tiles, first_request);
      EXPECT_EQ(writes[first_tiles].value, 0u);
      EXPECT_EQ(writes.back().address, tiles);
      EXPECT_EQ(writes.back().value, 18u);
      size_t tiles_writes = 0;
      for (const GbTraceEntry& e : writes) tiles_writes += e.address == tiles;
      EXPECT_EQ(tiles_writes, 2u);
    }
  }
}

// Random starts against the listing.
TEST(BannerStart, RandomStartsMatchTheListing) {
  // Each fifth round asks for a negative code from -1 to -3, the others for 1 to 13. Four of the
  // sixty rounds are in demo mode. The seed is fixed, so a failing round number can be run again
  // with the same values.
  setup_bench();
  g_miss_unique_count = 0;
  std::mt19937 rng(0x2DC);
  for (int round = 0; round < 60; round++) {
    const int p = round & 1;
    const int16_t code = int16_t(round % 5 == 0 ? -int(rng() % 3 + 1) : int(rng() % 13 + 1));
    // Two thirds of the rounds start with no tiles left and a third with no code, so free, busy
    // and half-finished banners all meet the priority rule.
    Banner b{.code = int8_t(rng() % 3 == 0 ? 0 : rng() % 2 ? -1 : int(rng() % 12 + 1)),
             .tiles_left = uint8_t(rng() % 3 == 0 ? rng() % 19 : 0),
             .prev_code = int8_t(rng()),
             .prev_time = int16_t(rng() % 4 == 0 ? 0 : rng()),
             .priority = int16_t(rng() % 4),
             .time = int16_t(rng()),
             .hud_sent = uint8_t(rng() % 2 ? 0xFF : 0)};
    const uint8_t laps = uint8_t(rng() % 9 + 1);
    const int16_t count = int16_t(rng() % 6);
    const uint16_t mode = uint16_t(rng());
    const bool demo = round % 17 == 3;
    const uint8_t position = uint8_t(rng());
    // The random values are drawn before this lambda, not inside it. It therefore builds the same
    // state however often it is run, which a comparison of two runs depends on.
    auto setup = [&] {
      machine(uint32_t(round), laps);
      gb_ram16(gram::demo_mode, demo ? 1 : 0);
      gb_ram16(kRecord[p] + gram::pr_marker_count, uint16_t(count));
      gb_ram8(kRecord[p] + gram::pr_race_position + 1, position);
      banner(p, b);
      g_cpu.A[4] = kRecord[p];
      g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | uint16_t(code);
      g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | mode;
    };
    EXPECT_EQ(gb_differential(0x0102DC, setup), "") << round;
  }
  // The entry look-up alone, on every entry and a few beyond the table.
  for (uint16_t i = 0; i < 20; i++)
    EXPECT_EQ(gb_differential(0x010458, [&] { machine(i); g_cpu.D[0] = 0xABCD0000u | i; }), "") << i;
  // The second bound keeps the loop inside the stored list in case the counter has gone beyond its
  // size.
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
    for (uint32_t a : kIssueAddresses) EXPECT_NE(g_miss_unique_addrs[i], a);
}

TEST(BannerStart, EntryLookupChargeAndResults) {
  setup_bench();
  gb_reset();
  machine();
  // The upper half of D0 is set so the test can show that only the low word is replaced by the
  // record count. Entry 3 has 3 % 4 + 1 = 4 records at offset 0x0100 + 0x40 * 3 = 0x1C0.
  g_cpu.D[0] = 0x55550003;
  const uint64_t i0 = gb_insns();
  const uint32_t c0 = gb_cycles();
  ASSERT_EQ(gb_call(0x010458, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_insns() - i0, 1 + 12u);  // gb_call's own call counts one instruction, no cycles
  EXPECT_EQ(gb_cycles() - c0, 108u);
  EXPECT_EQ(g_cpu.A[0], kBlock);
  EXPECT_EQ(g_cpu.A[1], kBlock + kTileArea);
  EXPECT_EQ(g_cpu.A[2], kBlock + entry_records(3));
  EXPECT_EQ(g_cpu.D[0], 0x55550000u | entry_count(3));
  EXPECT_EQ(uint16_t(g_cpu.D[1]), 6u);
}

// ---------------------------------------------------------------- per-frame step

// The frame step for a race: two players or one, pause bits, a state of each banner.
void frame(bool two, uint16_t paused = 0) {
  // Bit 0 of the pause word belongs to player 1 and bit 1 to player 2, so a value of 3 pauses
  // both.
  gb_ram16(gram::two_player_flag, two ? 1 : 0);
  gb_ram16(gram::pause_flag, paused);
}
int run_frame() { return gb_call(0x00FF6A, GB_TRANSLATED); }

// The entries of message c's picture with y base yb, x base xb, banner tiles from d4.
std::vector<Entry> picture(uint32_t c, uint16_t yb, uint16_t xb, uint16_t d4) {
  // This works out the expected result from record() alone, without reading the block in RAM, so a
  // routine that spoiled the block would not spoil the expectation.
  const uint32_t e = c - 1;
  const uint16_t t0 = record(e, 0).attr & 0x3FF;
  std::vector<Entry> out;
  for (uint32_t j = 0; j < entry_count(e); j++) {
    const Record r = record(e, j);
    // The tile number is made relative to the picture's first tile and moved to the player's VRAM
    // tiles. The flip and palette bits stay, bit 10 is dropped and the priority bit is set. For
    // code 3, record 1 has tile 10 against a first tile of 8 and flips 0x6800, so from 0x1A9 it
    // becomes 0x1AB and then 0xE9AB.
    out.push_back({uint16_t(r.y + yb), uint16_t(r.size & 0xFF00),
                   uint16_t((((r.attr & 0x3FF) - t0 + d4) | (r.attr & 0xF800) | 0x8000) & 0xFFFF),
                   uint16_t(r.x + xb)});
  }
  return out;
}

// Worked positions: the y base of each code in each race layout.
TEST(BannerStep, PicturePositionsByCode) {
  // The y values are a base plus an offset that depends on the code. With one player the base is
  // 208, giving 208 + 40 = 248 for code 4 and 208 + 63 = 271 for code 12. With two players the
  // bases are 104 and 208, so each value of player 2 is 104 more than player 1's. The x values do
  // not depend on the layout.
  setup_bench();
  struct Case {
    bool two;
    int p;
    uint16_t y[5];  // codes 1, 2, 4, 7, 12
  };
  const uint16_t codes[5] = {1, 2, 4, 7, 12};
  const uint16_t xs[5] = {220, 212, 224, 256, 256};
  for (const Case& c : {Case{false, 0, {248, 248, 248, 239, 271}}, Case{true, 0, {168, 152, 152, 143, 167}},
                        Case{true, 1, {272, 256, 256, 247, 271}}}) {
    for (int k = 0; k < 5; k++) {
      gb_reset();
      machine();
      frame(c.two);
      banner(c.p, {.code = int8_t(codes[k])});
      ASSERT_EQ(run_frame(), 0);
      EXPECT_EQ(entries_taken(), picture(codes[k], c.y[k], xs[k], c.p == 0 ? 0x1A9 : 0x1BB))
          << c.two << " " << c.p << " code " << codes[k];
      EXPECT_EQ(g_cpu.A[7], kSp);
    }
  }
}

// One player, code 7: y 239, x 256, D7 becomes $B0 for the rest of the step.
TEST(BannerStep, CodeSevenMovesTheBase) {
  // Code 7 with one player lowers the base from 208 to 176, and 176 + 63 = 239. The new base stays
  // in D7, so anything placed after the picture in the same step would use it as well.
  setup_bench();
  gb_reset();
  machine();
  frame(false);
  banner(0, {.code = 7});
  ASSERT_EQ(run_frame(), 0);
  EXPECT_EQ(uint16_t(g_cpu.D[7]), 0xB0u);
  EXPECT_EQ(uint16_t(g_cpu.D[6]), 239u);
  EXPECT_EQ(uint16_t(g_cpu.D[5]), 256u);
  EXPECT_EQ(entries_taken(), picture(7, 239, 256, 0x1A9));
}

struct StepCase {
  const char* what;
  bool two;
  uint16_t paused;
  uint8_t start_state;
  uint16_t race_over;
  uint16_t status;
  Banner b;
  uint16_t index;
  std::vector<Entry> expect;  // player 1's entries (one-player race unless two)
};

TEST(BannerStep, WhatAPlayerShows) {
  // The list fills downwards, so an expected vector starts with the entry taken last. In the
  // paused case the two pause entries are taken first and the picture comes after them, which puts
  // the picture in front. Race over hides everything, and a start state of 11 or 12 puts the race
  // start picture in place of the message or the status 2 sprite.
  setup_bench();
  // The fixed sprite stands 47 lines below the base, 208 + 47 = 255, and uses its own tile, not
  // the banner's. It therefore does not have to wait for tiles to be sent.
  const Entry fixed1{0xD0 + 47, 0x0D00, 0x807D, 240};
  // Size 0x0D00 is four tiles wide and two high, and 0x0100 is one wide and two high. The first
  // sprite uses eight tiles from 0x19F, the second two from 0x1A7, so the pair ends just below the
  // banner's first tile 0x1A9.
  const Entry pause1[2] = {{248, 0x0D00, 0x819F, 236}, {248, 0x0100, 0x81A7, 268}};
  const Entry start1[3] = {{248, 0x0C00, 0x81A9, 208}, {248, 0x0C00, 0x81AD, 240}, {248, 0x0C00, 0x81B1, 272}};
  const std::vector<Entry> pic5 = picture(5, 239, 256, 0x1A9);
  // The small index values test the room rule: a picture is drawn whole or left out. Code 4 needs
  // four entries, so index 3 shows nothing and index 4 shows all of it. With index 1 while paused,
  // the two pause entries do not fit, but the single fixed sprite still takes the last place.
  const StepCase cases[] = {
      {"no message", false, 0, 5, 0, 0, {}, kListIndex, {}},
      {"tiles on the way", false, 0, 5, 0, 0, {.code = 5, .tiles_left = 4}, kListIndex, {}},
      {"tiles on the way over a negative", false, 0, 5, 0, 0,
       {.code = 5, .tiles_left = 4, .prev_code = -1, .hud_sent = 0xFF}, kListIndex, {fixed1}},
      {"complete", false, 0, 5, 0, 0, {.code = 5}, kListIndex, pic5},
      {"index 3, four records", false, 0, 5, 0, 0, {.code = 4}, 3, {}},
      {"index 4, four records", false, 0, 5, 0, 0, {.code = 4}, 4, picture(4, 248, 224, 0x1A9)},
      {"negative before its list ran", false, 0, 5, 0, 0, {.code = -1}, kListIndex, {}},
      {"negative", false, 0, 5, 0, 0, {.code = -1, .hud_sent = 0xFF}, kListIndex, {fixed1}},
      {"status 2", false, 0, 5, 0, 2, {.code = 5}, kListIndex, {fixed1}},
      {"status 2, no message, list not run", false, 0, 5, 0, 2, {}, kListIndex, {fixed1}},
      {"status 2, index 1", false, 0, 5, 0, 2, {.code = 5}, 1, {fixed1}},
      {"status 2, index 0", false, 0, 5, 0, 2, {.code = 5}, 0, {}},
      {"race over", false, 1, 12, 2, 2, {.code = -1, .hud_sent = 0xFF}, kListIndex, {}},
      {"paused", false, 1, 5, 0, 0, {.code = 5}, kListIndex, {pic5[0], pause1[0], pause1[1]}},
      {"race start", false, 0, 12, 0, 2, {.code = 5}, kListIndex, {start1[0], start1[1], start1[2]}},
      {"race start 11", false, 0, 11, 0, 0, {.code = 5}, kListIndex, {start1[0], start1[1], start1[2]}},
      {"race start 10", false, 0, 10, 0, 0, {.code = 5}, kListIndex, pic5},
      {"paused at race start", false, 1, 12, 0, 0, {.code = 5}, kListIndex,
       {start1[0], start1[1], start1[2], pause1[0], pause1[1]}},
      {"paused, index 1", false, 1, 5, 0, 2, {}, 1, {fixed1}},
      {"paused, other player's bit", false, 2, 5, 0, 0, {.code = 5}, kListIndex, pic5},
  };
  for (const StepCase& c : cases) {
    gb_reset();
    machine();
    frame(c.two, c.paused);
    gb_ram8(gram::race_start_state, c.start_state);
    gb_ram16(gram::race_over, c.race_over);
    gb_ram16(kRecord[0] + gram::pr_status, c.status);
    banner(0, c.b);
    gb_ram16(gram::sprite_list_index, c.index);
    ASSERT_EQ(run_frame(), 0) << c.what;
    std::vector<Entry> got;
    // The walk stops at the case's own index, because entries_taken() assumes a list that began at
    // kListIndex.
    for (uint32_t i = ram16(gram::sprite_list_index); i < c.index; i++) got.push_back(entry_at(i));
    EXPECT_EQ(got, c.expect) << c.what;
    EXPECT_EQ(g_cpu.A[7], kSp) << c.what;
  }
}

// Status 1 asks for message 1 in every frame; the start refuses it while it runs.
TEST(BannerStep, StatusOneRequestsMessageOne) {
  // The first frame starts the message but draws nothing, since its 18 tiles are still to be sent.
  // From then on the same request has the same rank as the running message and is refused.
  setup_bench();
  gb_reset();
  machine();
  frame(false);
  gb_ram16(kRecord[0] + gram::pr_status, 1);
  ASSERT_EQ(run_frame(), 0);
  Banner b = banner_of(0);
  EXPECT_EQ(b.code, 1);
  EXPECT_EQ(b.tiles_left, 18u);
  EXPECT_EQ(b.cancel, 0xE0u);  // D1 = -32: no check
  EXPECT_EQ(uint16_t(g_cpu.D[7]), 0xD0u);
  EXPECT_EQ(entries_taken(), std::vector<Entry>{});
  // The tiles sent: the picture shows; the next request is refused, nothing restarts.
  gb_ram8(kRecord[0] + gram::banner_tiles_left, 0);
  // The index is put back to its fresh value, so the entries found afterwards belong to the second
  // frame alone.
  gb_ram16(gram::sprite_list_index, kListIndex);
  ASSERT_EQ(run_frame(), 0);
  EXPECT_EQ(banner_of(0).tiles_left, 0u);
  EXPECT_EQ(entries_taken(), picture(1, 248, 220, 0x1A9));
  // Two players: player 2 asks with cancel mode -24.
  gb_reset();
  // The cancel mode byte is the low byte of -24, which is 0xE8. Player 1 has status 0 here and
  // must stay without a message.
  machine();
  frame(true);
  gb_ram16(kRecord[1] + gram::pr_status, 1);
  ASSERT_EQ(run_frame(), 0);
  EXPECT_EQ(banner_of(1).code, 1);
  EXPECT_EQ(banner_of(1).cancel, 0xE8u);
  EXPECT_EQ(banner_of(0).code, 0);
}

// The cancel rule on the first complete frame.
TEST(BannerStep, CancelRule) {
  // Mode 1 drops the message when the position number is now lower than at the start, mode 2 when
  // it is higher; other modes do not compare. The last two cases need a signed byte comparison:
  // read as unsigned, -128 would be 128, and both messages would be dropped.
  setup_bench();
  struct Case {
    uint8_t mode;
    int8_t start, now;
    bool dropped;
  };
  const Case cases[] = {{1, 3, 3, false}, {1, 3, 2, true}, {1, 3, 4, false}, {2, 3, 4, true},
                        {2, 3, 3, false}, {2, 3, 2, false}, {5, 3, 1, false}, {0xE0, 3, 9, false},
                        {2, 127, -128, false}, {1, -128, 127, false}};
  for (const Case& c : cases) {
    gb_reset();
    machine();
    frame(false);
    banner(0, {.code = 6, .time = 50, .cancel = c.mode, .start_position = c.start});
    // The position is a word, but the rule reads its low byte, so only that byte is replaced.
    gb_ram8(kRecord[0] + gram::pr_race_position + 1, uint8_t(c.now));
    ASSERT_EQ(run_frame(), 0);
    const Banner b = banner_of(0);
    if (c.dropped) {
      EXPECT_EQ(b.code, 0) << int(c.mode) << " " << int(c.start) << " " << int(c.now);
      // A dropped message loses only its code; mode and time stay as they were.
      EXPECT_EQ(b.cancel, c.mode);
      EXPECT_EQ(b.time, 50);
      EXPECT_EQ(entries_taken(), std::vector<Entry>{});
    } else {
      EXPECT_EQ(b.code, 6) << int(c.mode) << " " << int(c.start) << " " << int(c.now);
      // A message that passes has its mode cleared, so the comparison is made once and a later
      // change of position does not remove it.
      EXPECT_EQ(b.cancel, 0u);
      EXPECT_EQ(entries_taken(), picture(6, 239, 256, 0x1A9));
    }
  }
}

// Two players: player 1's entries first (higher indices), then player 2's;
// player 2's message 2 is laid out from entry 1.
TEST(BannerStep, TwoPlayersInOrder) {
  // Player 1 is handled first and gets the higher indices, so in memory order player 2's two
  // entries come before player 1's three. Player 2's tiles for message 2 come from entry 2, yet
  // the layout is still that of entry 1.
  setup_bench();
  gb_reset();
  machine();
  frame(true);
  banner(0, {.code = 3});
  banner(1, {.code = 2});
  ASSERT_EQ(run_frame(), 0);
  std::vector<Entry> expect = picture(2, 256, 212, 0x1BB);
  for (const Entry& e : picture(3, 143, 256, 0x1A9)) expect.push_back(e);
  EXPECT_EQ(entries_taken(), expect);
  EXPECT_EQ(g_cpu.A[4], kRecord[1]);
}

// Random frames against the listing, and no dispatch miss for these routines.
TEST(BannerStep, RandomFramesMatchTheListing) {
  // Status 1 and 2, pauses, race start states, short lists and cancel modes are mixed so that
  // rules meet each other and not only their own cases. Race over and demo mode hide the messages,
  // so each is limited to four of the eighty rounds.
  setup_bench();
  g_miss_unique_count = 0;
  std::mt19937 rng(0xFF6A);
  for (int round = 0; round < 80; round++) {
    const bool two = round & 1;
    Banner b[2];
    uint16_t status[2];
    int8_t now[2];
    for (int p = 0; p < 2; p++) {
      // Starting and current positions are both drawn from 1 to 6, which makes lower, equal and
      // higher positions all common for cancel modes 1 and 2.
      b[p] = {.code = int8_t(rng() % 4 == 0 ? 0 : rng() % 5 == 0 ? -int(rng() % 3 + 1) : int(rng() % 14 + 1)),
              .tiles_left = uint8_t(rng() % 3 == 0 ? rng() % 19 : 0),
              .prev_code = int8_t(rng() % 2 ? -1 : int(rng() % 10)),
              .prev_time = int16_t(rng() % 50),
              .priority = int16_t(rng() % 4),
              .time = int16_t(rng() % 90),
              .hud_sent = uint8_t(rng() % 2 ? 0xFF : 0),
              .cancel = uint8_t(rng() % 4),
              .start_position = int8_t(rng() % 6 + 1)};
      status[p] = uint16_t(rng() % 5 == 0 ? 1 : rng() % 5 == 0 ? 2 : 0);
      now[p] = int8_t(rng() % 6 + 1);
    }
    const uint16_t paused = uint16_t(rng() % 4 == 0 ? rng() % 4 : 0);
    const uint8_t state = uint8_t(rng() % 4 == 0 ? 11 + rng() % 2 : rng() % 11);
    const uint16_t over = uint16_t(round % 23 == 5);
    const uint16_t demo = uint16_t(round % 19 == 7);
    const uint16_t vbl = uint16_t(rng() % 300);
    // A third of the rounds have an index below 8, where a picture or a later sprite may no longer
    // fit.
    const uint16_t index = uint16_t(rng() % 3 == 0 ? rng() % 8 : kListIndex);
    auto setup = [&] {
      machine(uint32_t(round));
      frame(two, paused);
      gb_ram8(gram::race_start_state, state);
      gb_ram16(gram::race_over, over);
      gb_ram16(gram::demo_mode, demo);
      gb_ram16(gram::race_vblank_count, vbl);
      gb_ram16(gram::sprite_list_index, index);
      for (int p = 0; p < 2; p++) {
        banner(p, b[p]);
        gb_ram16(kRecord[p] + gram::pr_status, status[p]);
        gb_ram8(kRecord[p] + gram::pr_race_position + 1, uint8_t(now[p]));
      }
    };
    EXPECT_EQ(gb_differential(0x00FF6A, setup), "") << round;
  }
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
    for (uint32_t a : kIssueAddresses) EXPECT_NE(g_miss_unique_addrs[i], a);
}

// A block entry with a record count of 0 or bit 15 set runs the picture loop
// as the guest does: 65,536 passes for 0, 32,768 for $8000, 65,535 for $FFFF,
// through the bus (the list pointer walks off the end of work RAM), and returns.
TEST(BannerStep, BadRecordCountsRunTheGuestLoop) {
  // The loop counts down a word and tests it after the pass, so a count of 0 wraps and gives
  // 65,536 passes. The list index drops by one per pass modulo 65,536: 127 - 65,536 comes back to
  // 127, and 127 - 65,535 gives 128.
  setup_bench();
  struct Case {
    uint16_t count;
    uint32_t passes;
    uint16_t index;
  };
  uint64_t fixed = 0;
  for (const Case& c : {Case{1, 1, kListIndex - 1}, Case{0, 65536, kListIndex},
                        Case{0x8000, 32768, uint16_t(kListIndex - 0x8000)}, Case{0xFFFF, 65535, uint16_t(kListIndex + 1)}}) {
    gb_reset();
    machine();
    frame(false);
    banner(0, {.code = 3});
    // Code 3 uses entry 2, whose count is the first word of its six bytes behind the block's
    // 8-byte header.
    gb_ram16(kBlock + 8 + 6 * 2, c.count);
    const uint64_t i0 = gb_insns();
    ASSERT_EQ(run_frame(), 0) << c.count;
    EXPECT_EQ(ram16(gram::sprite_list_index), c.index) << c.count;
    EXPECT_EQ(g_cpu.A[7], kSp);
    // The same frame around the loop, 18 instructions per pass (gb_call's own call counts one).
    const uint64_t around = gb_insns() - i0 - 1 - 18ull * c.passes;
    // The count of 1 must stay the first case, because it sets the figure the others are compared
    // with.
    if (c.count == 1) fixed = around;
    EXPECT_EQ(around, fixed) << c.count;
  }
  // The fixed number is needed as well: the comparison inside the loop would still hold if the
  // charge around the loop were wrong by the same amount in each case.
  EXPECT_EQ(fixed, 82u);
}

// ---------------------------------------------------------------- pictures

// Entries written by a picture routine called with D7, for player p.
std::vector<Entry> run_picture(uint32_t address, bool two, int p, uint16_t d7, uint16_t index = kListIndex) {
  // D7 is the y base that the frame step would pass, 208 or 104. Only its low word is set, so the
  // upper half keeps the pattern from machine().
  gb_ram16(gram::two_player_flag, two ? 1 : 0);
  gb_ram16(gram::sprite_list_index, index);
  g_cpu.A[4] = kRecord[p];
  g_cpu.D[7] = (g_cpu.D[7] & 0xFFFF0000u) | d7;
  // This has to be an EXPECT, since googletest's ASSERT macros can only be used in functions that
  // return void.
  EXPECT_EQ(gb_call(address, GB_TRANSLATED), 0);
  std::vector<Entry> got;
  for (uint32_t i = ram16(gram::sprite_list_index); i < index; i++) got.push_back(entry_at(i));
  return got;
}

TEST(BannerPictures, WorkedLayouts) {
  setup_bench();
  struct Case {
    uint32_t address;
    bool two;
    int p;
    uint16_t d7;
    std::vector<Entry> expect;
  };
  // With one player each picture stands 40 lines below its base, 208 + 40 = 248. With two, the
  // pause picture keeps 40, while the demo and race start pictures use 48, giving 152 and 256.
  // Only the race start picture changes its tiles with the player, from 0x1A9 to 0x1BB.
  const Case cases[] = {
      {0x01016C, false, 0, 0xD0, {{248, 0x0D00, 0x819F, 236}, {248, 0x0100, 0x81A7, 268}}},
      {0x01016C, true, 0, 0x68, {{144, 0x0D00, 0x819F, 236}, {144, 0x0100, 0x81A7, 268}}},
      {0x01016C, true, 1, 0xD0, {{248, 0x0D00, 0x819F, 236}, {248, 0x0100, 0x81A7, 268}}},
      {0x01023C, false, 0, 0xD0, {{248, 0x0C00, 0x81A9, 208}, {248, 0x0C00, 0x81AD, 240}, {248, 0x0C00, 0x81B1, 272}}},
      {0x01023C, true, 0, 0x68, {{152, 0x0C00, 0x81A9, 208}, {152, 0x0C00, 0x81AD, 240}, {152, 0x0C00, 0x81B1, 272}}},
      {0x01023C, true, 1, 0xD0, {{256, 0x0C00, 0x81BB, 208}, {256, 0x0C00, 0x81BF, 240}, {256, 0x0C00, 0x81C3, 272}}},
      {0x0101BA, false, 0, 0xD0,
       {{248, 0x0D00, 0x81A9, 212}, {248, 0x0100, 0x81B1, 244}, {248, 0x0D00, 0x81B3, 260}, {248, 0x0100, 0x81BB, 292}}},
      {0x0101BA, true, 0, 0x68,
       {{152, 0x0D00, 0x81A9, 212}, {152, 0x0100, 0x81B1, 244}, {152, 0x0D00, 0x81B3, 260}, {152, 0x0100, 0x81BB, 292}}},
      {0x0101BA, true, 1, 0xD0,
       {{256, 0x0D00, 0x81A9, 212}, {256, 0x0100, 0x81B1, 244}, {256, 0x0D00, 0x81B3, 260}, {256, 0x0100, 0x81BB, 292}}},
  };
  for (const Case& c : cases) {
    gb_reset();
    machine();
    // The demo picture is hidden below a count of 128, so without this its cases would find an
    // empty list.
    gb_ram16(gram::race_vblank_count, 128);
    EXPECT_EQ(run_picture(c.address, c.two, c.p, c.d7), c.expect) << std::hex << c.address << c.two << c.p;
    // One entry short: nothing, the index kept.
    const uint16_t short_index = uint16_t(c.expect.size() - 1);
    EXPECT_EQ(run_picture(c.address, c.two, c.p, c.d7, short_index), std::vector<Entry>{});
    EXPECT_EQ(ram16(gram::sprite_list_index), short_index);
  }
}

TEST(BannerPictures, DemoPictureBlinks) {
  // The picture shows when the count, read as a signed word, is at least 128 and bit 5 is clear,
  // which gives 32 counts on and 32 off. So 159 (0x9F) shows and 160 (0xA0) does not. 0x8000 has
  // bit 5 clear too, but is negative and stays hidden.
  setup_bench();
  struct Case {
    uint16_t count;
    bool shown;
  };
  for (const Case& c : {Case{0, false}, Case{127, false}, Case{128, true}, Case{159, true}, Case{160, false},
                        Case{191, false}, Case{192, true}, Case{0x7FDF, true}, Case{0x8000, false},
                        Case{0xFFFF, false}}) {
    gb_reset();
    machine();
    gb_ram16(gram::race_vblank_count, c.count);
    EXPECT_EQ(run_picture(0x0101BA, false, 0, 0xD0).size(), c.shown ? 4u : 0u) << c.count;
  }
}

// The demo mode shows only the blinking picture, per player, through the frame step.
TEST(BannerPictures, DemoModeFrames) {
  setup_bench();
  gb_reset();
  machine();
  // Both pause bits are set to show that demo mode leaves out the pause pictures as well as the
  // messages. Count 130 is in a visible phase.
  frame(true, 3);
  gb_ram16(gram::demo_mode, 1);
  gb_ram16(gram::race_vblank_count, 130);
  banner(0, {.code = -1, .hud_sent = 0xFF});
  banner(1, {.code = 3});
  const Banner before = banner_of(0);
  ASSERT_EQ(run_frame(), 0);
  const std::vector<Entry> got = entries_taken();
  // Four entries for each player make eight in all, so the second player's occupy 0 to 3 and the
  // first player's 4 to 7.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0].y, 256u);  // player 2's, taken last
  EXPECT_EQ(got[4].y, 152u);
  EXPECT_EQ(banner_of(0).code, before.code);
}

// The charges the routines state, in instructions and cycles (gb_call's own
// call counts one instruction of no cycles on top).
TEST(BannerPictures, StatedCharges) {
  // The charge must be the same whether spans are allowed or refused. Two-player mode costs one
  // more instruction and 8 cycles, as does player 2 in the race start picture. Early exits have
  // their own figures: the demo picture takes 4 instructions below count 128, 6 in the dark phase
  // and 43 when drawn.
  setup_bench();
  struct Case {
    uint32_t address;
    bool two;
    int p;
    uint16_t vbl, index;
    uint64_t insns;
    uint32_t cycles;
  };
  const Case cases[] = {
      {0x01016C, false, 0, 0, kListIndex, 26, 236}, {0x01016C, true, 0, 0, kListIndex, 27, 244},
      {0x01016C, false, 0, 0, 1, 11, 100},          {0x01016C, true, 1, 0, 1, 12, 108},
      {0x0101BA, false, 0, 100, kListIndex, 4, 46}, {0x0101BA, false, 0, 160, kListIndex, 6, 66},
      {0x0101BA, false, 0, 130, kListIndex, 43, 382}, {0x0101BA, true, 1, 130, kListIndex, 44, 390},
      {0x01023C, false, 0, 0, kListIndex, 34, 308}, {0x01023C, true, 0, 0, kListIndex, 35, 316},
      {0x01023C, false, 1, 0, kListIndex, 35, 316}, {0x01023C, true, 1, 0, kListIndex, 36, 324},
  };
  for (const Case& c : cases) {
    for (bool refuse : {false, true}) {
      gb_reset();
      machine();
      gb_ram16(gram::race_vblank_count, c.vbl);
      if (refuse) gb_refuse_spans();
      const uint64_t i0 = gb_insns();
      const uint32_t c0 = gb_cycles();
      run_picture(c.address, c.two, c.p, 0xD0, c.index);
      // Spans are allowed again before the next pass, so that a refusal does not carry over into
      // it.
      gb_allow_spans();
      EXPECT_EQ(gb_insns() - i0 - 1, c.insns) << std::hex << c.address << " " << c.two << c.p << " " << c.index;
      EXPECT_EQ(gb_cycles() - c0, c.cycles) << std::hex << c.address << " " << c.two << c.p << " " << c.index;
    }
  }
  // The frame step's own charge, without its callee: 10 / 114 one-player, 16 / 158 two-player.
  for (bool two : {false, true}) {
    for (bool refuse : {false, true}) {
      gb_reset();
      machine();
      frame(two);
      // An empty routine stands in for the per-player step, so the figures are those of the caller
      // alone. The entry count then shows that it was still called once per player.
      gb_override(0x00FFA6, [] {});
      if (refuse) gb_refuse_spans();
      const uint64_t i0 = gb_insns();
      const uint32_t c0 = gb_cycles();
      ASSERT_EQ(run_frame(), 0);
      gb_allow_spans();
      EXPECT_EQ(gb_insns() - i0 - 1, two ? 16u : 10u);
      EXPECT_EQ(gb_cycles() - c0, two ? 158u : 114u);
      EXPECT_EQ(gb_entry_count(0x00FFA6), two ? 2u : 1u);
    }
  }
}

// Every picture against its listing, with the spans allowed and refused.
TEST(BannerPictures, MatchTheListing) {
  // The two low bits of the round number give all four combinations of layout and player. Each
  // sixth round has an index from 0 to 4, around the limits of pictures with two to four entries,
  // and counts up to 399 reach both phases of the blink.
  setup_bench();
  std::mt19937 rng(0x16C);
  for (uint32_t address : {0x01016Cu, 0x0101BAu, 0x01023Cu}) {
    for (int round = 0; round < 24; round++) {
      const bool two = round & 1;
      const int p = (round >> 1) & 1;
      const uint16_t vbl = uint16_t(rng() % 400), index = uint16_t(round % 6 == 0 ? rng() % 5 : kListIndex);
      const uint16_t d7 = uint16_t(rng());
      for (bool refuse : {false, true}) {
        auto setup = [&] {
          machine(uint32_t(round));
          gb_ram16(gram::two_player_flag, two ? 1 : 0);
          gb_ram16(gram::race_vblank_count, vbl);
          gb_ram16(gram::sprite_list_index, index);
          g_cpu.A[4] = kRecord[p];
          g_cpu.D[7] = (g_cpu.D[7] & 0xFFFF0000u) | d7;
          // The refusal is part of the setup, so it is in force for any run that the setup
          // prepares. It is lifted only after the comparison has finished.
          if (refuse) gb_refuse_spans();
        };
        // A continuation is entered with its caller's return address on the stack, as gb_call leaves it.
        EXPECT_EQ(gb_differential(address, setup), "") << std::hex << address << " " << round << refuse;
        gb_allow_spans();
      }
    }
  }
}

}  // namespace
