// The per-frame dashboard update (leader count and marker block, the passes
// merged into the pending masks), the counter tiles and the track-map
// markers, each also against its listing; the register spans allowed and
// refused give the same state and charge.
#include <initializer_list>
#include <random>
#include <string>

#include "dashboard_fixture.h"

namespace {

using namespace dash_fixture;

// Checked at the end of RandomRacesMatchTheListing: none of these entry points may appear among
// the dispatch misses recorded during its rounds.
constexpr uint32_t kIssueAddresses[] = {0x00F522, 0x00F5A0, 0x00F78E, 0x00F79A,
                                        0x00FC5E, 0x00FE8A, 0x00FF3E, 0x00FF4E};

// Race positions and two-player flag of an update.
void race(bool two, int16_t p1, int16_t p2) {
  gb_ram16(gram::two_player_flag, two ? 1 : 0);
  // The cast keeps the bit pattern, so the negative positions drawn in the late random rounds
  // reach the record unchanged.
  gb_ram16(gram::player1_record + gram::pr_race_position, uint16_t(p1));
  gb_ram16(gram::player2_record + gram::pr_race_position, uint16_t(p2));
}

// ---------------------------------------------------------------- update

struct LeaderCase {
  // With this false only p1 decides the block: {false, 1, 2} expects the same source as {false, 1,
  // 1}.
  bool two;
  int16_t p1, p2;
  // Expected ROM address, compared in its slot_of form. SpansAllowedAndRefusedAgree passes 0
  // because it never compares it.
  uint32_t source;
};

// The expected sources lie $80 apart, so they read as $0A410E + $80 * k. One player gives k = 1
// when first, else 0. Two players give k = 2 only for positions 1 and 2 in either order, 1 when
// the best position is 1 otherwise, and 0 when nobody is first. A tie at 1 therefore counts once:
// {true, 1, 1} gives $0A418E.
TEST(DashUpdate, LeaderCountChoosesTheMarkerBlock) {
  setup_bench();
  const LeaderCase cases[] = {
      {false, 1, 1, 0x0A418E}, {false, 2, 1, 0x0A410E}, {false, 1, 2, 0x0A418E}, {true, 1, 2, 0x0A420E},
      {true, 2, 1, 0x0A420E},  {true, 1, 3, 0x0A418E},  {true, 3, 1, 0x0A418E},  {true, 2, 3, 0x0A410E},
      {true, 1, 1, 0x0A418E},  {true, 2, 2, 0x0A410E},  {true, 3, 2, 0x0A410E},
  };
  for (const LeaderCase& c : cases) {
    // Each case needs a fresh state: a source left by the case before could equal the new one, and
    // the changed flag would then not be written 1.
    gb_reset();
    machine();
    race(c.two, c.p1, c.p2);
    ASSERT_EQ(gb_call(0x00F522, GB_TRANSLATED), 0);
    EXPECT_EQ(slot_at(gram::lead_marker_source), slot_of(c.source)) << c.two << c.p1 << c.p2;
    EXPECT_EQ(ram16(gram::lead_marker_changed), 1u);
    // The same k again: the entry stays, the flag is written 0.
    ASSERT_EQ(gb_call(0x00F522, GB_TRANSLATED), 0);
    EXPECT_EQ(slot_at(gram::lead_marker_source), slot_of(c.source));
    EXPECT_EQ(ram16(gram::lead_marker_changed), 0u);
    EXPECT_EQ(g_cpu.A[7], kSp);
  }
}

// One player: player 2's slots and mask are not touched; bits already pending
// stay set; two players: player 2's pass starts where player 1's ended.
TEST(DashUpdate, PassesMergeIntoThePendingMasks) {
  // Each pass sets the low 28 bits of its player's mask. The seeds have one bit inside that range
  // and one above it, so $80000001 must become $8FFFFFFF: an OR keeps bit 31, a plain store would
  // lose it.
  setup_bench();
  for (bool two : {false, true}) {
    gb_reset();
    machine();
    race(two, 2, 1);
    gb_ram32(kPending[0], 0x80000001);
    gb_ram32(kPending[1], 0x40000002);
    // A pattern that differs in every word makes any stray write to player 2's slots visible in
    // the one-player run.
    for (uint32_t i = 0; i < 168; i += 2) gb_ram16(kQueue[1] + i, uint16_t(0xA000 + i));
    const std::vector<uint8_t> p2_slots = peek_bytes(kQueue[1], 168);
    ASSERT_EQ(gb_call(0x00F522, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kPending[0]), 0x8FFFFFFFu);
    if (two) {
      EXPECT_EQ(ram32(kPending[1]), 0x4FFFFFFFu);
      EXPECT_EQ(queue_slot(1, 25), slot_of(glyph(2)));
      // A0 is left just past the last slot written, which shows which pass ran last: the end of
      // queue 1 with two players, of queue 0 with one.
      EXPECT_EQ(g_cpu.A[0], kQueue[1] + 168);
      EXPECT_EQ(ram16(gram::hud_pass_count), 2u);
    } else {
      EXPECT_EQ(ram32(kPending[1]), 0x40000002u);
      EXPECT_EQ(peek_bytes(kQueue[1], 168), p2_slots);
      EXPECT_EQ(g_cpu.A[0], kQueue[0] + 168);
      EXPECT_EQ(ram16(gram::hud_pass_count), 1u);
    }
    // A VBlank sent and cleared the masks; an unchanged update adds nothing.
    gb_ram32(kPending[0], 0);
    gb_ram32(kPending[1], 0);
    ASSERT_EQ(gb_call(0x00F522, GB_TRANSLATED), 0);
    EXPECT_EQ(ram32(kPending[0]), 0u);
    EXPECT_EQ(ram32(kPending[1]), 0u);
  }
}

// The whole update against its listing on random races, and no dispatch miss
// for the routines translated here.
TEST(DashUpdate, RandomRacesMatchTheListing) {
  setup_bench();
  // Clears the count so that the check after the loop sees only misses from these rounds.
  g_miss_unique_count = 0;
  std::mt19937 rng(522);
  for (int round = 0; round < 40; round++) {
    const bool two = round & 1;
    // The first 30 rounds keep to positions 1 to 5, where the leader count varies often; the last
    // ten use any 16-bit value, negative ones included.
    const int16_t p1 = int16_t(round < 30 ? rng() % 5 + 1 : rng()), p2 = int16_t(round < 30 ? rng() % 5 + 1 : rng());
    Player a{.engine = uint16_t(rng()), .speed = uint16_t(rng()), .gear = uint16_t(rng() % 6), .marker = int16_t(rng() % 9),
             .option3 = uint8_t(rng() % 4), .uses = int8_t(rng() % 9), .levels = uint32_t(rng() & 0x03030303u)};
    // Player 2 shares all of player 1's values except speed, levels and the position set in the
    // lambda.
    Player b = a;
    b.speed = uint16_t(rng());
    b.levels = rng() & 0x03030303u;
    const uint16_t cars = uint16_t(rng() % 19);
    // Every random value is drawn before the lambda. Drawing inside it would give a different
    // state each time the set-up runs, and the two sides could no longer be compared.
    const uint32_t seed = rng();
    auto setup = [&] {
      machine(uint32_t(round));
      a.position = p1;
      b.position = p2;
      player(0, a);
      player(1, b);
      race(two, p1, p2);
      gb_ram16(gram::car_count, cars);
      // The count is the index of the last car, so cars + 1 longs are written, 8 bytes apart. The
      // mask keeps them positive and below $02000000.
      for (uint32_t i = 0; i <= cars; i++) gb_ram32(gram::car_view_table + 8 * i, (seed * (i + 1)) & 0x01FFFFFF);
      for (uint32_t i = 0; i < 64; i++) gb_ram8(gram::segment_wrap_table + i, uint8_t(i * 3));
      for (uint32_t i = 0; i < 512; i++) gb_ram8(gram::segment_byte_pairs + i, uint8_t(seed >> (i & 15)));
      gb_ram32(kPending[0], seed);
      if (round % 3 == 0) gb_ram32(gram::lead_marker_source, 0x95209605);
    };
    EXPECT_EQ(gb_differential(0x00F522, setup), "") << round;
  }
  // Bounded by both the count and the list size, so a count larger than the list cannot read past
  // its end.
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
    for (uint32_t a : kIssueAddresses) EXPECT_NE(g_miss_unique_addrs[i], a);
}

// The register spans refused (a spent budget) give the same state and cycles.
TEST(DashUpdate, SpansAllowedAndRefusedAgree) {
  setup_bench();
  for (const LeaderCase& c : {LeaderCase{true, 1, 2, 0}, LeaderCase{true, 3, 1, 0}, LeaderCase{false, 1, 1, 0}}) {
    GbState st[2];
    uint32_t cycles[2];
    uint64_t spans[2];
    // Run 0 may use spans, run 1 may not; everything else is set up the same.
    for (int refuse = 0; refuse < 2; refuse++) {
      gb_reset();
      machine();
      race(c.two, c.p1, c.p2);
      gb_ram16(gram::car_count, 3);
      if (refuse) gb_refuse_spans();
      // Counters are read after the set-up and compared as differences, so only the call itself is
      // measured.
      const uint64_t s0 = g_native_span_count;
      const uint32_t c0 = gb_cycles();
      ASSERT_EQ(gb_call(0x00F522, GB_TRANSLATED), 0);
      // Lifted straight after the call, so that the refusal does not carry over into the next
      // case.
      gb_allow_spans();
      spans[refuse] = g_native_span_count - s0;
      cycles[refuse] = gb_cycles() - c0;
      st[refuse] = gb_capture();
    }
    // The lower bound also proves that the first run really took spans; without it the two runs
    // could agree by both doing the same thing.
    EXPECT_GE(spans[0], 5u);  // the update's, the markers', the map points' and the leader's
    EXPECT_EQ(spans[1], 0u);
    EXPECT_EQ(cycles[0], cycles[1]);
    EXPECT_EQ(gb_diff(st[0], st[1]), "");
  }
}

// ---------------------------------------------------------------- counter tiles

std::vector<uint8_t> glyph_tiles(int k, uint32_t v, uint32_t first_tile, uint32_t tiles) {
  // Bytes per glyph for each counter's table: 3, 3, 4 and 2 tiles of 32 bytes, the same counts as
  // in the rows of `place` below.
  static constexpr uint32_t kSize[4] = {96, 96, 128, 64};
  std::vector<uint8_t> out;
  // v is not limited to the table, just as in the routine, so a large v addresses bytes beyond it.
  for (uint32_t i = 0; i < 32 * tiles; i++) out.push_back(glyph_byte(k, v * kSize[k] + 32 * first_tile + i));
  return out;
}
std::vector<uint8_t> tile(uint32_t n) { return peek_bytes(gram::player1_record + gram::pr_counter_tiles + 32 * n, 32); }

TEST(DashCounterTiles, ChangedCountersOnly) {
  setup_bench();
  gb_reset();
  machine();
  // The routine finds the player's record through A4, so it must be set before the call.
  g_cpu.A[4] = gram::player1_record;
  const uint32_t d[8] = {g_cpu.D[0], g_cpu.D[1], g_cpu.D[2], g_cpu.D[3], g_cpu.D[4], g_cpu.D[5], g_cpu.D[6], g_cpu.D[7]};
  const uint32_t a0 = g_cpu.A[0], a2 = g_cpu.A[2];
  // After race initialisation: glyph 0 of every table into all twelve tiles.
  ASSERT_EQ(gb_call(0x00FC5E, GB_TRANSLATED), 0);
  for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], d[i]) << i;
  EXPECT_EQ(g_cpu.A[0], a0);
  EXPECT_EQ(g_cpu.A[2], a2);
  EXPECT_EQ(g_cpu.A[7], kSp);
  EXPECT_EQ(ram32(gram::player1_record + gram::pr_counter_drawn), 0u);
  // Destination tiles of each counter, 99 meaning none. Counter 2 skips tile 5, which belongs to
  // counter 3, so its four tiles are not one contiguous block.
  const uint32_t place[4][4] = {{9, 10, 11, 99}, {0, 1, 2, 99}, {3, 4, 6, 7}, {5, 8, 99, 99}};
  for (int k = 0; k < 4; k++)
    for (uint32_t t = 0; t < 4 && place[k][t] != 99; t++)
      EXPECT_EQ(tile(place[k][t]), glyph_tiles(k, 0, t, 1)) << k << " " << t;
  // Counter 2 alone: tiles 3, 4, 6, 7 rewritten; 5 and 8 keep theirs.
  for (uint32_t n : {5u, 8u}) gb_ram8(gram::player1_record + gram::pr_counter_tiles + 32 * n, 0xEE);
  gb_ram8(gram::player1_record + gram::pr_counter_level + 2, 2);
  const uint32_t c0 = gb_cycles();
  ASSERT_EQ(gb_call(0x00FC5E, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles() - c0, 1064u);  // counters 0, 1, 3 skipped, four tiles copied
  for (uint32_t t = 0; t < 4; t++) EXPECT_EQ(tile(place[2][t]), glyph_tiles(2, 2, t, 1)) << t;
  for (uint32_t n : {5u, 8u}) EXPECT_EQ(ram8(gram::player1_record + gram::pr_counter_tiles + 32 * n), 0xEEu);
  EXPECT_EQ(tile(9), glyph_tiles(0, 0, 0, 1));
  // The drawn levels are four bytes in counter order, big-endian: counter 2 is the third byte, so
  // level 2 reads as $00000200.
  EXPECT_EQ(ram32(gram::player1_record + gram::pr_counter_drawn), 0x00000200u);
  // Counter 0 at 4 reads its glyph from counter 1's table: no clamp.
  gb_ram8(gram::player1_record + gram::pr_counter_level, 4);
  ASSERT_EQ(gb_call(0x00FC5E, GB_TRANSLATED), 0);
  // Four glyphs of 96 bytes are 384 bytes, which is where counter 1's table begins, hence its
  // glyph 0.
  EXPECT_EQ(tile(9), glyph_tiles(1, 0, 0, 1));
  // Nothing changed: nothing copied, the drawn long rewritten the same.
  const GbState before = gb_capture();
  ASSERT_EQ(gb_call(0x00FC5E, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_diff(before, gb_capture()), "");
}

TEST(DashCounterTiles, RandomLevelsMatchTheListing) {
  setup_bench();
  std::mt19937 rng(0xFC5E);
  for (int round = 0; round < 30; round++) {
    // Odd rounds compare unrelated longs. Even rounds differ in exactly one byte, with a shift of
    // 0 or 16: round 0 changes counter 3 alone, round 2 counter 1 alone.
    const uint32_t levels = rng(), drawn = round % 2 ? rng() : levels ^ (0xFFu << (8 * (round % 4)));
    EXPECT_EQ(gb_differential(0x00FC5E, [&] {
                machine(uint32_t(round));
                g_cpu.A[4] = kRecord[round & 1];
                gb_ram32(kRecord[round & 1] + gram::pr_counter_level, levels);
                gb_ram32(kRecord[round & 1] + gram::pr_counter_drawn, drawn);
              }),
              "")
        << round;
  }
}

// ---------------------------------------------------------------- markers

// Track index `index` of player p (or of the car-table leader) shows map point `point` = (dx, dy).
void map_point(uint16_t index, uint8_t point, uint8_t dx, uint8_t dy) {
  // The lookup has two steps, index to point and point to a byte pair. A point is a byte, so the
  // pairs take at most 512 bytes.
  gb_ram8(gram::segment_wrap_table + index, point);
  gb_ram8(gram::segment_byte_pairs + 2u * point, dx);
  gb_ram8(gram::segment_byte_pairs + 2u * point + 1, dy);
}
void cars(std::initializer_list<uint32_t> longs) {
  // Stores the last index, not the number of longs: three longs give 2. The list must not be
  // empty, as that would store $FFFF.
  gb_ram16(gram::car_count, uint16_t(longs.size() - 1));
  uint32_t i = 0;
  for (uint32_t l : longs) gb_ram32(gram::car_view_table + 8 * i++, l);
}

struct MarkerCase {
  const char* name;
  uint8_t dx, dy;
  uint16_t x, y;
};

TEST(DashMarkers, OffsetsWrapInTheLowByte) {
  setup_bench();
  // The offsets are added to x $0125 and y $008A in the low byte only. For dx $DB, $25 + $DB =
  // $100 leaves $00 and the upper byte stays $01, giving $0100 and not $0200.
  const MarkerCase cases[] = {
      {"dx $DB wraps to x $0100", 0xDB, 0x10, 0x0100, 0x009A},
      {"dy $76 wraps to y 0", 0x10, 0x76, 0x0135, 0x0000},
      {"both $FF", 0xFF, 0xFF, 0x0124, 0x0089},
      {"zero", 0, 0, 0x0125, 0x008A},
  };
  for (const MarkerCase& c : cases) {
    gb_reset();
    machine();
    gb_ram16(gram::player1_record + gram::pr_track_index, 40);
    map_point(40, 7, c.dx, c.dy);
    // The greatest long is $00090000; its upper word 9 is the leader's track index, so entry 1
    // shows the point mapped for index 9.
    cars({0x00050000, 0x00090000, 0x00060000});
    map_point(9, 2, 0x01, 0x02);
    ASSERT_EQ(gb_call(0x00FE8A, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(gram::map_markers + 6), c.x) << c.name;
    EXPECT_EQ(ram16(gram::map_markers), c.y) << c.name;
    EXPECT_EQ(ram16(gram::map_markers + 14), 0x0126u) << c.name;
    EXPECT_EQ(ram16(gram::map_markers + 8), 0x008Cu) << c.name;
  }
}

struct LeaderTable {
  const char* name;
  std::initializer_list<uint32_t> longs;
  uint32_t d0;
};

TEST(DashMarkers, CarTableLeader) {
  setup_bench();
  // D0 returns the chosen long with its halves swapped, so the track index is in the low word. In
  // the difference case $80010000 - $7FFF0000 = $00020000 is positive and the later long wins;
  // $80010000 - $00010000 = $80000000 is negative and it does not.
  const LeaderTable cases[] = {
      {"greatest", {0x00050000, 0x00090001, 0x00060000}, 0x00010009},
      {"every long negative: stays 0", {0x80000000, 0xFFFF0000, 0x90000000}, 0},
      {"one car", {0x00120034}, 0x00340012},
      // The sign of the difference, not a signed compare: a negative long
      // after a great positive one is taken.
      {"difference sign", {0x7FFF0000, 0x80010000}, 0x00008001},
      {"not after a small positive", {0x00010000, 0x80010000}, 0x00000001},
  };
  for (const LeaderTable& c : cases) {
    gb_reset();
    machine();
    cars(c.longs);
    ASSERT_EQ(gb_call(0x00FF4E, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0], c.d0) << c.name;
    // The loop counter ends at -1 and A2 just past the last entry, so exactly car_count + 1 longs
    // were read.
    EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 0xFFFFu) << c.name;
    EXPECT_EQ(g_cpu.A[2], gram::car_view_table + 8 * uint32_t(c.longs.size())) << c.name;
  }
  // The map point offset: 50 cycles, the upper half of D0 kept.
  gb_reset();
  machine();
  map_point(300, 0x9C, 0, 0);
  // Index 300 does not fit a byte, so the whole low word must be used. Its point $9C is doubled to
  // $138, the offset of the byte pair.
  g_cpu.D[0] = 0xABCD0000u | 300;
  ASSERT_EQ(gb_call(0x00FF3E, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 50u);
  EXPECT_EQ(g_cpu.D[0], 0xABCD0138u);
  EXPECT_EQ(g_cpu.A[2], gram::segment_wrap_table);
}

// Two players: entry 2 from player 2, entries 3-5 the copies of 2, 1, 0 with
// y + 103 and their size, link and attribute words; one player leaves 2-5.
TEST(DashMarkers, TwoPlayerCopiesLowered) {
  setup_bench();
  for (bool two : {false, true}) {
    gb_reset();
    machine();
    gb_ram16(gram::two_player_flag, two);
    for (uint32_t i = 0; i < 48; i += 2) gb_ram16(gram::map_markers + i, uint16_t(0x1100 + i * 0x101));
    const std::vector<uint8_t> start = peek_bytes(gram::map_markers, 48);
    gb_ram16(gram::player1_record + gram::pr_track_index, 3);
    gb_ram16(gram::player2_record + gram::pr_track_index, 4);
    map_point(3, 1, 0x10, 0xF0);
    map_point(4, 2, 0x20, 0x30);
    // A single zero long leaves the leader at index 0, which the next line maps to a point.
    cars({0x00000000});
    map_point(0, 3, 0x05, 0x06);
    ASSERT_EQ(gb_call(0x00FE8A, GB_TRANSLATED), 0);
    const std::vector<uint8_t> m = peek_bytes(gram::map_markers, 48);
    if (!two) {
      EXPECT_EQ(std::vector<uint8_t>(m.begin() + 16, m.end()), std::vector<uint8_t>(start.begin() + 16, start.end()));
      continue;
    }
    EXPECT_EQ(ram16(gram::map_markers + 22), 0x0145u);
    EXPECT_EQ(ram16(gram::map_markers + 16), 0x00BAu);
    for (int copy = 0; copy < 3; copy++) {
      const uint32_t from = gram::map_markers + 8 * uint32_t(2 - copy), to = gram::map_markers + 24 + 8 * uint32_t(copy);
      // The copies add 103 to the full word, unlike the wrapping offsets: entry 2's y $00BA
      // becomes $0121.
      EXPECT_EQ(ram16(to), uint16_t(ram16(from) + 103)) << copy;
      EXPECT_EQ(peek_bytes(to + 2, 6), peek_bytes(from + 2, 6)) << copy;
    }
    EXPECT_EQ(ram16(gram::map_markers + 40), uint16_t(0x007A + 103));  // y of entry 0 = $8A + $F0 wrapped
  }
}

TEST(DashMarkers, RandomTablesMatchTheListing) {
  setup_bench();
  std::mt19937 rng(0xFE8A);
  for (int round = 0; round < 30; round++) {
    const uint32_t seed = rng();
    // Indexes below 2048 stay inside the 2304 table bytes filled below; player 1's last ten rounds
    // may go beyond them.
    const uint16_t i1 = uint16_t(round < 20 ? rng() % 2048 : rng()), i2 = uint16_t(rng() % 2048);
    const uint16_t n = uint16_t(rng() % 20);
    EXPECT_EQ(gb_differential(0x00FE8A, [&] {
                machine(uint32_t(round));
                gb_ram16(gram::two_player_flag, uint16_t(round & 1));
                gb_ram16(gram::player1_record + gram::pr_track_index, i1);
                gb_ram16(gram::player2_record + gram::pr_track_index, i2);
                gb_ram16(gram::car_count, n);
                // The product is shifted after it wraps to 32 bits. Only rounds with a shift of 0
                // can give negative longs.
                for (uint32_t i = 0; i <= n; i++) gb_ram32(gram::car_view_table + 8 * i, seed * (i + 7) >> (round % 9));
                for (uint32_t i = 0; i < 2304; i++) gb_ram8(gram::segment_wrap_table + i, uint8_t(i * 5 + seed));
                for (uint32_t i = 0; i < 512; i++) gb_ram8(gram::segment_byte_pairs + i, uint8_t(i * 11 ^ seed));
                // Known starting values for all six entries, so that those the one-player rounds
                // leave alone are compared too.
                for (uint32_t i = 0; i < 48; i += 4) gb_ram32(gram::map_markers + i, seed ^ i);
              }),
              "")
        << round;
  }
}

}  // namespace
