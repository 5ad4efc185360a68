// The view key streams: strip words read backward (empty words skipped at 4
// a key), computer cars relative to the previous record (one segment_count
// added to a negative step; after a car in range the first out of range ends
// the stream), player pairs (-1 and out of range skipped), the relative
// position and the pairs' order, and the computer-car actor starts; each case
// also against the reference listing on the interpreter, cycles compared.
// With segment_count 0 the relative position never ends but yields every pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "view_fixture.h"

namespace {

using namespace view_fixture;

constexpr uint32_t kCars = gram::car_view_table;
// A2 starts here and the words lie below it: word i is at kStripStart - 2 * i, so the word at the
// address itself is not part of the stream.
constexpr uint32_t kStripStart = 0xFF0458;

void regs() {
  stand_ins();
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0x5A5A0000u + uint32_t(i) * 0x11111111u;
  g_cpu.A[3] = gram::ram_base;
  g_cpu.A[7] = kSp;
  g_cpu.SR = 0x2700;
  // Positions carry the segment in the high word, so 64 segments make a lap of 0x00400000, the
  // amount behind every wrapped value expected below.
  gb_ram16(gram::segment_count, 64);
}

// ---------------------------------------------------------------- strip words

TEST(ViewStreams, StripPresetOverEmptyWordsReads31Words) {
  setup_bench();
  // The key drops by 4 before each word is read: 0x7C - 4 * 31 = 0 still reads word 31, and the
  // next drop goes below zero and ends the stream. Presets up to 0x7F leave 3 at word 31, so all
  // four read the same number of words.
  for (uint16_t preset = 0x7C; preset <= 0x7F; preset++) {
    const auto setup = [&] {
      regs();
      // Odd words have a high byte of 0x00 and even ones 0xFF, the two forms that count as empty.
      // Forty are written, so a stream that ran past word 31 would still find empty words and be
      // caught by the A2 check.
      for (uint32_t i = 1; i <= 40; i++) gb_ram16(kStripStart - 2 * i, uint16_t(i & 1 ? 0x00A0 + i : 0xFF00 + i));
      gb_ram16(gram::view_strip_dist, preset);
      g_cpu.A[2] = kStripStart;
    };
    gb_reset();
    setup();
    ASSERT_EQ(gb_call(0x00A312, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(gram::view_strip_dist), 0xFFFF) << preset;
    EXPECT_EQ(g_cpu.A[2], kStripStart - 62) << preset;  // 31 words
    // The word variable keeps the last word read even though it was empty; word 31 is odd, hence
    // the 0x00A0 form.
    EXPECT_EQ(r16(gram::view_strip_word), 0x00A0 + 31) << preset;
    // An empty string means that the translated and the interpreted run agree; otherwise the
    // returned text is shown by the failed comparison.
    EXPECT_EQ(gb_differential(0x00A312, setup), "");
  }
}

TEST(ViewStreams, StripStopsAtTheFirstItemWord) {
  setup_bench();
  struct Case {
    uint16_t preset;
    uint32_t at;  // word index below A2 (1 = the word just below)
    uint16_t word, key;
  };
  // The key is preset - 4 * at: 0x7D at word 3 gives 0x7D - 12 = 0x71. Word 32 is one beyond the
  // reach of 0x7C, and preset 0x03 goes negative before the first word, so both give 0xFFFF
  // although an item word is there. The words 0x0100 and 0xFE01 sit just inside the two empty high
  // bytes.
  const Case cases[] = {{0x7C, 1, 0x0100, 0x78}, {0x7D, 3, 0xFE01, 0x71}, {0x7F, 31, 0x8000, 0x03},
                        {0x7C, 31, 0x4242, 0x00}, {0x7C, 32, 0x4242, 0xFFFF}, {0x03, 1, 0x8181, 0xFFFF}};
  for (const Case& c : cases) {
    const auto setup = [&] {
      regs();
      gb_ram16(kStripStart - 2 * c.at, c.word);
      gb_ram16(gram::view_strip_dist, c.preset);
      g_cpu.A[2] = kStripStart;
    };
    gb_reset();
    setup();
    ASSERT_EQ(gb_call(0x00A312, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(gram::view_strip_dist), c.key) << c.preset << " " << c.at;
    // At the end of the stream the word and A2 depend on how far the empty words ran, so they are
    // checked only for a found item.
    if (c.key != 0xFFFF) {
      EXPECT_EQ(r16(gram::view_strip_word), c.word);
      EXPECT_EQ(g_cpu.A[2], kStripStart - 2 * c.at);
    }
    EXPECT_EQ(gb_differential(0x00A312, setup), "");
  }
}

// ---------------------------------------------------------------- computer cars

struct CarCase {
  const char* what;
  uint32_t prev, rel;            // view_car_prev_pos, view_car_rel_pos before the call
  // in_range is nonzero once a car of this view has been in range, which turns the next one out of
  // range from a skip into the end. left is the number of records still to read.
  uint16_t in_range, left;
  std::vector<uint32_t> cars;    // positions of the records from A0
  // The key is the relative position shifted right by 12, sixteen steps to a segment, and frac is
  // the remaining 12 bits moved to the top of a word: 0x0007FFFF gives key 0x7F and frac 0xFFF0.
  uint16_t key, frac;            // view_car_dist / view_car_frac after
  uint32_t records_read;
  // Equals rel plus the distance from prev to the last record read, with one lap added if that sum
  // is negative: 0x00010000 - 0x00020000 = -0x00010000, and adding 0x00400000 gives 0x003F0000. It
  // is also checked when the stream ends, because the value is stored for records out of range
  // too.
  uint32_t rel_after;
};

TEST(ViewStreams, CarStream) {
  setup_bench();
  const std::vector<CarCase> cases = {
      {"in range", 0x00100000, 0x00020000, 0, 5, {0x00128000}, 0x0048, 0x0000, 1, 0x00048000},
      {"exactly 8 segments is out", 0x00100000, 0x00000000, 0, 1, {0x00180000}, 0xFFFF, 0, 1, 0x00080000},
      {"just below 8 segments", 0x00100000, 0x00000000, 0, 1, {0x0017FFFF}, 0x007F, 0xFFF0, 1, 0x0007FFFF},
      {"out of range skipped before the first in range", 0x00100000, 0x00000000, 0, 4,
       {0x00190000, 0x001A0000, 0x00130000}, 0x0030, 0, 3, 0x00030000},
      {"after a car in range the first out of range ends", 0x00100000, 0x00000000, 1, 4,
       {0x00190000, 0x00130000}, 0xFFFF, 0, 1, 0x00090000},
      {"count runs out", 0x00100000, 0x00000000, 0, 2, {0x00190000, 0x001A0000, 0x00110000}, 0xFFFF, 0, 2,
       0x000A0000},
      {"negative step: one segment_count added", 0x00100000, 0x00010000, 0, 1, {0x000E0000}, 0xFFFF, 0, 1,
       0x003F0000},
      {"behind: the one addition leaves it out of range", 0x00100000, 0x00000000, 0, 1, {0x00000000}, 0xFFFF, 0,
       1, 0x00300000},
      {"still negative after the addition: out of range", 0x00100000, 0x00000000, 0, 1, {0xFF000000}, 0xFFFF, 0,
       1, 0xFF300000},
      {"none left", 0x00100000, 0x00000000, 0, 0, {0x00110000}, 0xFFFF, 0, 0, 0x00000000},
  };
  for (const CarCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto setup = [&] {
      regs();
      // All the case's records are written, even those beyond left, so a stream that ignored the
      // count would find the in-range car behind it. The lateral and select words carry the record
      // index, which shows below that the fields came from the record that was accepted.
      for (size_t i = 0; i < c.cars.size(); i++) {
        gb_ram32(kCars + 8 * i, c.cars[i]);
        gb_ram16(kCars + 8 * i + 4, uint16_t(0x0400 + i));
        gb_ram16(kCars + 8 * i + 6, uint16_t(0x0600 + i));
      }
      gb_ram32(gram::view_car_prev_pos, c.prev);
      gb_ram32(gram::view_car_rel_pos, c.rel);
      gb_ram16(gram::view_car_in_range, c.in_range);
      gb_ram16(gram::view_car_left, c.left);
      g_cpu.A[0] = kCars;
    };
    gb_reset();
    setup();
    ASSERT_EQ(gb_call(0x00A334, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(gram::view_car_dist), c.key);
    EXPECT_EQ(g_cpu.A[0], kCars + 8 * c.records_read);
    EXPECT_EQ(r32(gram::view_car_rel_pos), c.rel_after);
    if (c.key != 0xFFFF) {
      EXPECT_EQ(r16(gram::view_car_frac), c.frac);
      EXPECT_EQ(r16(gram::view_car_in_range), 1);
      EXPECT_EQ(r16(gram::view_car_lateral), 0x0400 + c.records_read - 1);
      EXPECT_EQ(r16(gram::view_car_select), 0x0600 + c.records_read - 1);
      // The accepted car becomes the base for the next call's step, so this must be the last
      // record read and not the first.
      EXPECT_EQ(r32(gram::view_car_prev_pos), c.cars[c.records_read - 1]);
    }
    EXPECT_EQ(gb_differential(0x00A334, setup), "");
  }
}

// ---------------------------------------------------------------- players

// Pairs from both players' +116 measured from A1, then the player stream over them.
struct PairCase {
  const char* what;
  uint32_t view, p1, p2;
  std::vector<uint32_t> pairs;  // the four longs
  // Each key is a pair's relative position shifted right by 12, in pair order: 0x0006C000 gives
  // 0x6C. Pairs that are skipped leave no entry here.
  std::vector<uint16_t> keys;   // keys the player stream gives, then $FFFF
};

TEST(ViewStreams, PlayerPairsAndStream) {
  setup_bench();
  // The order is by unsigned value, so the -1 of a player at segment 0 sorts before any real
  // position. A player just behind the view, at 0x000F0000 - 0x00100000, wraps to 0x003F0000 and
  // sorts first as well, but is beyond the 8 segments the stream accepts.
  const std::vector<PairCase> cases = {
      {"one player: player 2 at segment 0 is -1, first and skipped", 0x00100000, 0x00128000, 0x00000000,
       {0xFFFFFFFF, 0x22220002, 0x00028000, 0x11110001}, {0x28}},
      {"tie: player 2 first", 0x00100000, 0x00130000, 0x00130000,
       {0x00030000, 0x22220002, 0x00030000, 0x11110001}, {0x30, 0x30}},
      {"larger relative position first", 0x00100000, 0x00150000, 0x00120000,
       {0x00050000, 0x11110001, 0x00020000, 0x22220002}, {0x50, 0x20}},
      {"behind the view wraps to far ahead: out of range", 0x00100000, 0x000F0000, 0x00100000,
       {0x003F0000, 0x11110001, 0x00000000, 0x22220002}, {0x00}},
      {"own position is key 0", 0x00104000, 0x00104000, 0x00170000,
       {0x0006C000, 0x22220002, 0x00000000, 0x11110001}, {0x6C, 0x00}},
  };
  for (const PairCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto setup = [&] {
      regs();
      gb_ram32(kP1 + gram::pr_view_track_pos, c.p1);
      gb_ram32(kP2 + gram::pr_view_track_pos, c.p2);
      gb_ram32(kP1 + gram::pr_view_pair_word, 0x11110001);
      gb_ram32(kP2 + gram::pr_view_pair_word, 0x22220002);
      // A1 is the view position on entry and the address of the pairs on return, so the player
      // stream can follow directly.
      g_cpu.A[1] = c.view;
    };
    gb_reset();
    setup();
    ASSERT_EQ(gb_call(0x00A3EA, GB_TRANSLATED), 0);
    std::vector<uint32_t> pairs;
    for (uint32_t i = 0; i < 4; i++) pairs.push_back(r32(gram::view_player_pairs + 4 * i));
    EXPECT_EQ(pairs, c.pairs);
    EXPECT_EQ(g_cpu.A[1], gram::view_player_pairs);
    EXPECT_EQ((std::vector<uint32_t>{g_cpu.D[0], g_cpu.D[1], g_cpu.D[2], g_cpu.D[3]}), c.pairs);
    EXPECT_EQ(gb_differential(0x00A3EA, setup), "");
    // The player stream over the pairs.
    gb_ram16(gram::view_player_left, 2);
    std::vector<uint16_t> keys;
    // Two pairs need at most three calls, the last of them giving the end key. The stream takes A1
    // and the pairs as the calls above left them; only the count is set by hand.
    for (int i = 0; i < 3; i++) {
      ASSERT_EQ(gb_call(0x00A38A, GB_TRANSLATED), 0);
      keys.push_back(r16(gram::view_player_dist));
      if (keys.back() == 0xFFFF) break;
    }
    std::vector<uint16_t> expected = c.keys;
    expected.push_back(0xFFFF);
    EXPECT_EQ(keys, expected);
    // The differential needs a setup that stands alone, so the pairs are written from the expected
    // values. A1 must be set after setup(), which loads it with the view position.
    const auto stream = [&] {
      setup();
      for (uint32_t i = 0; i < 4; i++) gb_ram32(gram::view_player_pairs + 4 * i, c.pairs[i]);
      gb_ram16(gram::view_player_left, 2);
      g_cpu.A[1] = gram::view_player_pairs;
    };
    EXPECT_EQ(gb_differential(0x00A38A, stream), "");
  }
}

TEST(ViewStreams, RelativePosition) {
  setup_bench();
  struct Case {
    uint32_t pos, from;
    uint32_t rel;
  };
  // With a lap of 0x00400000 the result is brought into one lap by repeated steps, unlike the car
  // stream's single addition. The last case starts at 0x80020000 as a 32-bit difference and takes
  // 512 additions to reach 0x00020000.
  const Case cases[] = {
      {0x00120000, 0x00120000, 0x00000000},  // equal: key 0
      {0x0000FFFF, 0x00120000, 0xFFFFFFFF},  // segment 0: -1
      {0x00128000, 0x00100000, 0x00028000},
      {0x000F8000, 0x00100000, 0x003F8000},  // behind: count added once
      {0x00900000, 0x00100000, 0x00000000},  // $80 segments ahead: two counts taken off
      {0x00500000, 0xFF100000, 0x00000000},  // 320 segments ahead: the count taken off five times
      {0x00010000, 0x7FFF0000, 0x00020000},  // $8002 segments behind (negative): added until positive
  };
  for (const Case& c : cases) {
    const auto setup = [&] {
      regs();
      g_cpu.D[0] = c.pos;
      g_cpu.A[1] = c.from;
    };
    gb_reset();
    setup();
    ASSERT_EQ(gb_call(0x00A3C0, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0], c.rel) << std::hex << c.pos << " " << c.from;
    EXPECT_EQ(gb_differential(0x00A3C0, setup), "");
  }
}

// ---------------------------------------------------------------- actor starts

TEST(ViewStreams, CarActorStart) {
  setup_bench();
  struct Case {
    uint32_t routine;
    int16_t word;
  };
  // The table word is tested as signed: 0 is the lowest value that still starts an actor, while -1
  // and -0x8000 are the two ends of the negative range.
  for (const Case& c : {Case{0x00A4E8, 0x0123}, Case{0x00A4E8, -1}, Case{0x00A516, 0}, Case{0x00A516, -0x8000}}) {
    const auto setup = [&] {
      regs();
      gb_ram32(kLogPtr, kLog);
      gb_ram32(gram::car_distance_table_ptr, kDistanceTable);
      // Only the word for key 0x33 is set, because regs() does not fill the distance table as the
      // view fixture's machine() does.
      gb_ram16(kDistanceTable + 2 * 0x33, uint16_t(c.word));
      gb_ram16(gram::view_car_dist, 0x33);
      gb_ram16(gram::view_car_frac, 0x4567);
      gb_ram16(gram::view_car_lateral, 0x0789);
      gb_ram16(gram::view_car_select, 0x0102);
      gb_ram16(gram::view_tile_select, 0x0055);
      gb_ram16(gram::actor_request_word, 0x0066);
    };
    gb_reset();
    setup();
    ASSERT_EQ(gb_call(c.routine, GB_TRANSLATED), 0);
    // The key is copied before the sign of the table word matters, so this holds for the rejected
    // cars too.
    EXPECT_EQ(r16(gram::view_car_dist_copy), 0x33);
    const std::vector<Entry> log = log_entries();
    const uint16_t request = c.routine == 0x00A4E8 ? 0xAFC2 : 0xB008;
    // A rejected car logs no call and leaves both request words as they were; the table word that
    // stopped it is left in the low half of D7.
    if (c.word < 0) {
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(r16(gram::view_tile_select), 0x0055);
      EXPECT_EQ(r16(gram::actor_request_word), 0x0066);
      EXPECT_EQ(g_cpu.D[7] & 0xFFFF, uint16_t(c.word));
    } else {
      ASSERT_EQ(log.size(), 2u);
      EXPECT_EQ(log[0].id, request);
      EXPECT_EQ((std::vector<uint16_t>{log[0].w[0], log[0].w[1], log[0].w[2], log[0].w[3]}),
                (std::vector<uint16_t>{0x33, 0x0789, 0x4567, uint16_t(c.word)}));
      EXPECT_EQ((std::vector<uint16_t>{log[1].w[0], log[1].w[1], log[1].w[2], log[1].w[3]}),
                (std::vector<uint16_t>{0x66, 0x0102, 0x0000, uint16_t(kDistanceTable)}));
    }
    EXPECT_EQ(gb_differential(c.routine, setup), "");
  }
}

// ---------------------------------------------------------------- endless

TEST(ViewStreamsEndless, RelativePositionWithSegmentCountZeroYieldsEveryPass) {
  setup_bench();
  if (!s_game_fiber) glue_init(nullptr, 0);
  // Adding or subtracting a count of 0 never changes the difference, so neither a negative start
  // (0x00110000 - 0x00120000) nor a positive one can leave the loop.
  for (uint32_t from : {0x00120000u, 0x00100000u, 0x00000000u}) {  // behind, equal, ahead
    bool done = false;
    // The entry captures done and from by reference, so it must be removed and the fiber restarted
    // before this iteration ends.
    g_gb_entry = [&] {
      regs();
      // Has to follow regs(), which sets the count to 64.
      gb_ram16(gram::segment_count, 0);
      g_cpu.D[0] = 0x00110000;
      g_cpu.A[1] = from;
      gb_call(0x00A3C0, GB_TRANSLATED);
      done = true;
      // If the routine did return, the fiber would keep charging cycles here instead of leaving
      // its entry function, and the test would fail on done rather than hang.
      for (;;) glue_charge(1000);
    };
    // The entry is set first, so that the restarted fiber picks it up.
    glue_restart_game_fiber(0);
    uint32_t last = gb_cycles();
    // A frame can return only because the loop gives up control, and the rising cycle count shows
    // that its passes are charged.
    for (int frame = 0; frame < 3; frame++) {
      machine_run_frame_ex(nullptr, nullptr, nullptr);
      EXPECT_FALSE(done) << frame;
      EXPECT_GT(gb_cycles(), last) << frame;
      last = gb_cycles();
    }
    // Switching straight into the fiber resumes the loop, and control comes back at its next
    // yield, whose site must be the wait loop's.
    for (int pass = 0; pass < 2; pass++) {
      fiber_switch(s_game_fiber);
      EXPECT_EQ(s_yield_site, uint32_t(YIELD_WAIT_LOOP)) << pass;
      EXPECT_FALSE(done) << pass;
    }
    g_gb_entry = nullptr;
    glue_restart_game_fiber(0);
  }
}

}  // namespace
