// The road and line-table update entries: the band offset (a quotient by 8
// toward zero less band_offset_base), the band scroll (a right shift by the
// track's count modulo 64, rounding toward zero or arithmetic by
// track_shift_mode, less band_scroll_base), the registers handed to the upper
// fill, the two calls in order with their return addresses, the entries' own
// charges; and both entries against their listing with the real callees.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "road_fixture.h"
#include "runtime/glue_helpers.h"

namespace {

using namespace road_fixture;

// Each test copies this address into scanline_table_ptr, and the entries are expected to hand it
// on in A0 plus the player's offset.
constexpr uint32_t kScan = gram::scanline_table1;
constexpr uint32_t kTrack = 0x068000;  // ROM: the current TrackRecord
constexpr uint32_t kRows = kRoad + 0x1802;
constexpr uint32_t kSeg = kSegs + 16 * 2;

// Inputs of one update entry; a default instance describes player 1 with a zero band, zero shift
// and rounding mode. The tests keep top below vh wherever the real callees run.
struct Update {
  int player = 0;
  uint16_t band = 0, band_scroll = 0;  // PlayerRecord +132, +134
  uint8_t count = 0;                   // TrackRecord +32
  uint8_t mode = 0;                    // track_shift_mode
  uint16_t offset_base = 0, scroll_base = 0;
  uint16_t top = 40;                   // PlayerRecord +156
  uint16_t vh = 200;
};

uint32_t record(int player) { return player ? gram::player2_record : gram::player1_record; }
uint32_t entry(int player) { return player ? 0x0084E6 : 0x008548; }

// Builds everything the entry and its callees read. Call it after gb_reset() and machine(), as
// both tests do, and make any special segment words afterwards, because this fills them again.
void update_memory(const Update& u) {
  const uint32_t r = record(u.player);
  gb_ram16(r + gram::pr_view_band, u.band);
  gb_ram16(r + gram::pr_view_band_scroll, u.band_scroll);
  gb_ram16(r + gram::pr_top_line, u.top);
  gb_ram32(r + gram::pr_segment_ptr, kSeg);
  gb_ram32(gram::track_record_ptr, kTrack);
  // The filler makes a read from the wrong TrackRecord byte show up: $7E modulo 64 would be a
  // shift by 62.
  for (uint32_t b = 0; b < 64; b += 2) gb_rom16(kTrack + b, 0x7E7E);
  // The 68000 is big-endian, so the count at the even offset +32 is the high byte of this word;
  // the low byte keeps the filler.
  gb_rom16(kTrack + 32, uint16_t(u.count << 8 | 0x7E));
  gb_ram8(gram::track_shift_mode, u.mode);
  gb_ram16(gram::band_offset_base, u.offset_base);
  gb_ram16(gram::band_scroll_base, u.scroll_base);
  gb_ram32(gram::scanline_table_ptr, kScan);
  // What the callees read: the segment words, the view height, the row table
  // and the line records.
  for (uint32_t b = 0; b < 0x90; b += 2) gb_ram16(kSeg + b, uint16_t(0x0100 + b));
  gb_ram16(gram::view_height, u.vh);
  gb_ram32(gram::road_row_table_ptr, kRows);
  // The words run from $0300 to $72F9 without wrapping, so no two rows hold the same value and a
  // wrong row index changes the result.
  for (uint32_t i = 0; i < 4096; i++) gb_rom16(kRows + 2 * i, uint16_t(0x0300 + 7 * i));
  for (uint32_t a = gram::road_line_records; a < gram::road_line_list; a += 2)
    gb_ram16(a, uint16_t(0x0123 + 0x31 * (a & 0x3FF)));
  for (uint32_t a = gram::view_line_buffers; a < gram::view_line_buffers + 0x400; a += 2) gb_ram16(a, 0x5555);
  for (uint32_t a = kScan; a < kScan + 0x6A0; a += 2) gb_ram16(a, 0x6666);
}

// What a double saw when it was called.
struct Seen {
  // address tells which double ran; ret is the long on top of the stack at entry, which is the
  // return address the caller pushed.
  uint32_t address;
  std::array<uint32_t, 8> d, a;
  uint32_t ret;
  uint32_t cycles;
};
// Filled in call order, so the index is the position of the call. Clear it before each run, or the
// size check counts calls of earlier cases.
std::vector<Seen> g_seen;

// The address is a template argument because an override is a plain function without parameters:
// each instantiation knows which routine it replaces.
template <uint32_t Address>
void record_double() {
  GLUE_ENTER();
  // Taken before GLUE_RTS, while the return address is still at A7 and the double's own 16 cycles
  // are not yet charged.
  Seen s{Address, {}, {}, glue_peek32(g_cpu.A[7]), gb_cycles()};
  for (int i = 0; i < 8; i++) s.d[i] = g_cpu.D[i], s.a[i] = g_cpu.A[i];
  g_seen.push_back(s);
  GLUE_RTS(0);
}

// d0 and d7 are the expected low words at the first call: the band offset and the band scroll,
// each after its base is subtracted modulo 65,536.
struct UpdateCase {
  const char* what;
  uint16_t band, band_scroll;
  uint8_t count, mode;
  uint16_t offset_base, scroll_base;
  uint16_t d0, d7;
  uint32_t cycles;  // the entry's own
};

// Traced: band $0120 / 8 = $24, less $14 gives $0010; scroll $0300 >> 2 = $C0, less $40 gives
// $0080. The modes differ only for negative words with bits shifted out: $FFFB is -5, so one place
// gives -2 ($FFFE) rounding toward zero but -3 ($FFFD) arithmetic. Mode values 1 and $FF must both
// select arithmetic.
TEST(RoadUpdate, BandOffsetScrollAndRegisters) {
  setup_bench();
  // Own charges: 240 fixed; +132 negative 30, else 12; the shift: arithmetic
  // 14, rounding of a negative word 46, of another 38.
  const UpdateCase cases[] = {
      {"$8000 / 8", 0x8000, 0, 0, 0, 0, 0, 0xF000, 0, 240 + 30 + 38},
      {"-1 / 8", 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 240 + 30 + 38},
      {"-7 / 8", 0xFFF9, 0, 0, 0, 0, 0, 0, 0, 240 + 30 + 38},
      {"-8 / 8", 0xFFF8, 0, 0, 0, 0, 0, 0xFFFF, 0, 240 + 30 + 38},
      {"7 / 8", 7, 0, 0, 0, 0, 0, 0, 0, 240 + 12 + 38},
      {"8 / 8", 8, 0, 0, 0, 0, 0, 1, 0, 240 + 12 + 38},
      {"-5 >> 1 rounding", 0x40, 0xFFFB, 1, 0, 0, 0, 8, 0xFFFE, 240 + 12 + 46},
      {"-5 >> 1 arithmetic", 0x40, 0xFFFB, 1, 0xFF, 0, 0, 8, 0xFFFD, 240 + 12 + 14},
      {"count 65 is 1", 0x40, 0xFFFB, 65, 0xFF, 0, 0, 8, 0xFFFD, 240 + 12 + 14},
      {"$8000 count 0 rounding", 0, 0x8000, 0, 0, 0, 0, 0, 0x8000, 240 + 12 + 46},
      {"count 64 is 0", 0, 0x1234, 64, 0xFF, 0, 0, 0, 0x1234, 240 + 12 + 14},
      {"count 192 is 0", 0, 0x9234, 192, 0, 0, 0, 0, 0x9234, 240 + 12 + 46},
      {"count 16 rounding, negative", 0, 0x9234, 16, 0, 0, 0, 0, 0, 240 + 12 + 46},
      {"count 63 rounding", 0, 0x7234, 63, 0, 0, 0, 0, 0, 240 + 12 + 38},
      {"count 16 arithmetic, negative", 0, 0x9234, 16, 1, 0, 0, 0, 0xFFFF, 240 + 12 + 14},
      {"count 40 arithmetic, positive", 0, 0x7234, 40, 1, 0, 0, 0, 0, 240 + 12 + 14},
      {"count 4 rounding", 0, 0x0123, 4, 0, 0, 0, 0, 0x0012, 240 + 12 + 38},
      {"the bases wrap", 8, 0, 0, 0, 2, 0x8000, 0xFFFF, 0x8000, 240 + 12 + 38},
      {"the bases", 0x0120, 0x0300, 2, 0, 0x0014, 0x0040, 0x0010, 0x0080, 240 + 12 + 38},
  };
  for (int player : {0, 1})
    for (const UpdateCase& c : cases)
      for (bool refuse : {false, true}) {
        const std::string where = std::string(c.what) + " player " + std::to_string(player + 1) + " refuse " +
                                  std::to_string(refuse);
        Update u;
        u.player = player;
        u.band = c.band;
        u.band_scroll = c.band_scroll;
        u.count = c.count;
        u.mode = c.mode;
        u.offset_base = c.offset_base;
        u.scroll_base = c.scroll_base;
        u.top = uint16_t(player ? 33 : 77);
        gb_reset();
        machine();
        update_memory(u);
        g_seen.clear();
        // Both players' second callees are replaced, so an entry that calls the other player's
        // routine is recorded and fails the address check instead of running real code.
        gb_override(0x0085AA, record_double<0x0085AA>);
        gb_override(0x008708, record_double<0x008708>);
        gb_override(0x008726, record_double<0x008726>);
        // Snapshot before the call: the entries load only the low words of D0, D3, D6 and D7, so
        // the upper halves must come through unchanged.
        const std::array<uint32_t, 8> d_in = {g_cpu.D[0], g_cpu.D[1], g_cpu.D[2], g_cpu.D[3],
                                              g_cpu.D[4], g_cpu.D[5], g_cpu.D[6], g_cpu.D[7]};
        if (refuse) gb_refuse_spans();
        ASSERT_EQ(gb_call(entry(player), GB_TRANSLATED), 0) << where;
        gb_allow_spans();
        EXPECT_EQ(gb_cycles(), c.cycles + 2 * 16) << where;  // each double's RTS charges 16
        ASSERT_EQ(g_seen.size(), 2u) << where;
        const Seen& s = g_seen[0];
        EXPECT_EQ(s.address, 0x0085AAu) << where;
        EXPECT_EQ(g_seen[1].address, player ? 0x008726u : 0x008708u) << where;
        // In each entry the two return addresses lie 4 bytes apart, so the second call directly
        // follows the first.
        EXPECT_EQ(s.ret, player ? 0x008542u : 0x0085A4u) << where;
        EXPECT_EQ(g_seen[1].ret, player ? 0x008546u : 0x0085A8u) << where;
        // Not yet charged at this point are the two calls at 18 each and the entry's own RTS at
        // 16: a 290-cycle case reads 238 here.
        EXPECT_EQ(s.cycles, c.cycles - 18 - 18 - 16) << where;  // calls are charged after they return
        EXPECT_EQ(s.d[0], (d_in[0] & 0xFFFF0000u) | c.d0) << where;
        EXPECT_EQ(s.d[7], (d_in[7] & 0xFFFF0000u) | c.d7) << where;
        EXPECT_EQ(s.d[6], (d_in[6] & 0xFFFF0000u) | u.top) << where;
        // Compared as a whole long, unlike its neighbours, so the upper word must be cleared.
        EXPECT_EQ(s.d[2], player ? 0x6Fu : 8u) << where;
        // D3 goes with the start entry behind A0: $38 / 8 is entry 7 and $68 + 7 = 111; $370 / 8
        // is entry 110 and 1 + 110 = 111.
        EXPECT_EQ(s.d[3], (d_in[3] & 0xFFFF0000u) | (player ? 1u : 0x68u)) << where;
        EXPECT_EQ(s.a[0], kScan + (player ? 0x370u : 0x38u)) << where;
        EXPECT_EQ(s.a[1], kSeg) << where;
        EXPECT_EQ(s.a[2], player ? 0xFF3A08u : 0xFF386Cu) << where;
        EXPECT_EQ(s.a[3], gram::ram_base) << where;
        EXPECT_EQ(g_cpu.A[7], kSp) << where;
      }
}

// Runs the real callees, with no doubles. The fixed seed repeats the same 60 rounds, and all
// random values are drawn outside the setup lambda, so it builds the same state however often it
// is run.
TEST(RoadUpdate, MatchesTheListing) {
  setup_bench();
  std::mt19937 rng(14105);
  for (int round = 0; round < 60; round++) {
    Update u;
    u.player = round % 2;
    // Player 2 always gets 96 lines; player 1 gets 96 in every third of the rounds and 200
    // otherwise.
    u.vh = u.player || round % 3 == 0 ? 96 : 200;
    u.top = uint16_t(rng() % u.vh);  // a top line of view_height stays out: the listing's loop would run 65,536 times
    u.band = uint16_t(rng());
    u.band_scroll = uint16_t(rng());
    u.count = uint8_t(rng());
    // The mode changes every two rounds while the player alternates every round, so both players
    // meet both modes.
    u.mode = round % 4 < 2 ? 0 : 0xFF;
    u.offset_base = uint16_t(rng() % 0x100);
    u.scroll_base = uint16_t(rng());
    const std::string where = "round " + std::to_string(round);
    EXPECT_EQ(gb_differential(entry(u.player),
                              [&] {
                                machine(uint32_t(round));
                                update_memory(u);
                                // Ordinary segment words here start at $0100, so a 2 stands out as
                                // a small value. The second one, at +$78, is set in even rounds
                                // only, which means for player 1 only.
                                if (round % 5 == 0) gb_ram16(kSeg + 8, 2);
                                if (round % 5 == 0 && round % 2 == 0) gb_ram16(kSeg + 0x78, 2);
                              }),
              "")
        << where;
    // Stops at the first round that differs, so later rounds don't bury its message.
    if (HasFailure()) break;
  }
}

}  // namespace
