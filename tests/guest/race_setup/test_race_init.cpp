// Race set-up before the first race frame: car parameters, race
// initialisation, lateral limits, palettes and slot maps, scanline tables.
// Each translation against its reference listing on the interpreter, and the
// worked values and edge cases.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cart_guest_race_setup.h"
#include "guest/dispatch_table.h"
#include "guest/guest_ram.h"
#include "guest/race_setup/race_setup.h"
#include "guestbench/gb_trace.h"
#include "guestbench/guestbench.h"
#include "runtime/cpu.h"
#include "runtime/dispatch.h"
#include "runtime/m68k_access.h"

namespace {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kTrack = 0x050000;     // ROM: the fixture's TrackRecord
constexpr uint32_t kHandling = 0x051000;  // ROM: its handling table
constexpr uint32_t kGfxList = 0x052000;   // ROM: its graphics list
constexpr uint32_t kLines = 0x053000;     // ROM: its four palette lines
// Worked address: block 4, set 7 starts at $054000 + $400 + $38 = $054438. A set is four words, so
// the sets of a block lie back to back.
constexpr uint32_t kSets = 0x054000;      // ROM: 4-colour sets, block b set n at + b x $100 + n x 8
constexpr uint32_t kSplitList = 0x055000; // ROM: its split list
constexpr uint32_t kRoad = 0x060000;      // ROM: its road data block
constexpr uint32_t kP1 = gram::player1_record, kP2 = gram::player2_record;
// Each block is a table of pointers to colour sets. They lie $60 bytes apart, while rom_tables
// fills only the first eight longs ($20 bytes) of each, so an index above 7 reads a long outside
// the filled part.
constexpr uint32_t kBlocks[5] = {0x0E0690, 0x0E06F0, 0x0E0750, 0x0E07B0, 0x0E0810};

constexpr auto kTable = guest_merge_tables(kRaceSetupDispatch);

uint32_t r32(uint32_t a) { return glue_peek32(a); }
uint16_t r16(uint32_t a) { return uint16_t(glue_peek16(a)); }
uint8_t r8(uint32_t a) { return uint8_t(glue_peek8(a)); }

// The colour word carries its own origin: block in the top nibble, set in the next, colour in the
// low byte. Block 4, set 7, colour 3 gives $4703, so a test can tell from palette RAM which set
// was copied.
uint16_t set_colour(uint32_t block, uint32_t set, uint32_t k) { return uint16_t(block << 12 | set << 8 | k); }

// ROM contents every test shares: the car tables, control layouts, car
// constants, colour-set blocks and sets, palette lines, a road block word.
void rom_tables() {
  // The word table ends at $005B6A and the eight longs at $005B8A, so these three tables are
  // contiguous. The distinct top digits (1, A, B) show which table a result came from, even if an
  // index strays into its neighbour.
  for (uint32_t i = 0; i < 4; i++) gb_rom16(0x005B62 + 2 * i, uint16_t(0x1100 + i));
  for (uint32_t i = 0; i < 8; i++) gb_rom32(0x005B6A + 4 * i, 0xA0000000 + i);
  for (uint32_t i = 0; i < 64; i++) gb_rom32(0x005B8A + 4 * i, 0xB0000000 + i);
  for (uint32_t i = 0; i < 4; i++) gb_rom16(0x008AA2 + 2 * i, uint16_t(0x0F00 + 0x1234 * i));
  for (uint32_t i = 0; i < 4; i++) gb_rom16(0x008AAA + 2 * i, uint16_t(0x0ABC + 0x1111 * i));
  for (uint32_t i = 0; i < 32; i++) gb_rom16(0x005EEA + 2 * i, uint16_t(0xC000 + i));
  for (uint32_t i = 0; i < 8; i++) gb_rom16(0x0055B8 + 2 * i, uint16_t(0x5500 + i));
  // Four control layouts of seven words, numbered straight through, so word k of layout n is $7900
  // + 7n + k.
  for (uint32_t i = 0; i < 4 * 7; i++) gb_rom16(0x007942 + 2 * i, uint16_t(0x7900 + i));
  for (uint32_t b = 0; b < 5; b++)
    for (uint32_t n = 0; n < 8; n++) {
      gb_rom32(kBlocks[b] + 4 * n, kSets + b * 0x100 + n * 8);
      for (uint32_t k = 0; k < 4; k++) gb_rom16(kSets + b * 0x100 + n * 8 + 2 * k, set_colour(b, n, k));
    }
  for (uint32_t i = 0; i < 64; i++) gb_rom16(kLines + 2 * i, uint16_t(0x0E00 + i));
  gb_rom32(kTrack + 76, 0x0ABCDE);
  gb_rom32(kTrack + 80, kHandling);
  for (uint32_t l = 0; l < 4; l++) gb_rom32(kTrack + 96 + 4 * l, kLines + 32 * l);
  gb_rom32(kTrack + 124, kRoad);
  gb_rom32(kTrack + 128, kSplitList);
  gb_rom32(kTrack + 144, kGfxList);
  // The two start words sit $100 apart because the two-player game moves its road table pointer up
  // by $100. $ABCD has its top bit set, which shows whether the later shift by four is logical.
  gb_rom16(kRoad + 0x402, 0x1234);
  gb_rom16(kRoad + 0x502, 0xABCD);
}

void setup_bench() {
  // The cart is loaded before rom_tables lays the fixture over it. Tests call this once and then
  // gb_reset per case, so they rely on the ROM words outliving a reset.
  ASSERT_TRUE(gb_setup_cart(kCart_guest_race_setup_path, kTable.data(), uint32_t(kTable.size())));
  rom_tables();
}

// Registers with distinct values, A3 as in guest code, the current track.
void machine(uint32_t seed = 0x3000) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[3] = gram::ram_base;
  gb_ram32(gram::track_record_ptr, kTrack);
}

// Guest memory is big-endian, so byte 3 is the low half of the word at +2. The write also zeroes
// byte 2.
void track_byte3(uint8_t v) { gb_rom16(kTrack + 2, uint16_t(0x0000 | v)); }
// Byte 4 is the high half of the word at +4, and byte 5 is zeroed with it.
void track_byte4(uint8_t v) { gb_rom16(kTrack + 4, uint16_t(v << 8)); }

// ---------------------------------------------------------------- car parameters

struct Car {
  uint8_t option[5];
  uint8_t byte3;
  uint16_t handling[4][5];
};

// The routine finds its player record through A4. machine() must come first, since it seeds the
// registers and would overwrite A4.
void car_fixture(const Car& c, uint32_t record = kP1) {
  machine();
  g_cpu.A[4] = record;
  for (int i = 0; i < 5; i++) gb_ram8(record + 660 + uint32_t(i), c.option[i]);
  track_byte3(c.byte3);
  for (uint32_t e = 0; e < 4; e++)
    for (uint32_t w = 0; w < 5; w++) gb_rom16(kHandling + 10 * e + 2 * w, c.handling[e][w]);
}

// Entry 1 gives ordinary quotients and entry 0 the overflowing ones. The two option bytes that can
// select an entry are 0 and 1, so the result fields show which of them was used.
Car worked_car() {
  Car c{{3, 0, 1, 3, 3}, 0, {}};
  for (uint32_t e = 0; e < 4; e++)
    for (uint32_t w = 0; w < 5; w++) c.handling[e][w] = uint16_t(0x100 * e + w);
  c.handling[1][2] = 96;
  c.handling[1][4] = 100;
  // The scaling is word x $2000 / 192. 1,536 is the smallest word whose quotient, 65,536, no
  // longer fits 16 bits; the 68000's DIVU then leaves the product $C00000 in place, and its low
  // word is 0.
  c.handling[0][2] = 1536;
  c.handling[0][4] = 50;
  c.handling[0][3] = 1537;  // overflows: the product's low word $2000 (the quotient would be 65,578)
  return c;
}

// Byte 3 is tried as zero, as bit 2 alone and as $FB, which has each bit but bit 2 set. $00 and
// $FB must give the same result, so no other bit takes part in the choice.
TEST(RaceSetupCars, OptionsThreeTakeTheLastGearLongAndBitTwoPicksOptionOne) {
  setup_bench();
  for (uint8_t byte3 : {uint8_t(0x00), uint8_t(0x04), uint8_t(0xFB)}) {
    Car c = worked_car();
    c.byte3 = byte3;
    gb_reset();
    car_fixture(c);
    // The snapshot is taken after the fixture and before the call, so it holds the register values
    // the routine was entered with.
    const M68kCpu before = g_cpu;
    const uint32_t c0 = gb_cycles();
    ASSERT_EQ(gb_call(0x0089BC, GB_TRANSLATED), 0);
    const bool option1 = byte3 & 4;
    // The bit 2 path costs 12 cycles more. The count is checked as well as the results because the
    // translation has to charge what the guest code would take.
    EXPECT_EQ(gb_cycles() - c0, option1 ? 1392u : 1380u) << int(byte3);
    // $005C86 is $005B8A + 4 x 63, the last of the 64 longs.
    EXPECT_EQ(r32(kP1 + 712), r32(0x005C86));
    EXPECT_EQ(r16(kP1 + 744), 0x1103);
    // Option value 3 picks the fourth pair of longs at $005B6A, hence entries 6 and 7.
    EXPECT_EQ(r32(kP1 + 704), 0xA0000006u);
    EXPECT_EQ(r32(kP1 + 708), 0xA0000007u);
    // The two words for option 3 are $459C and $3DEF. $459C x 8 + $3DEF x 16 = $22CE0 + $3DEF0 =
    // $60BD0, of which the record keeps $0BD0.
    EXPECT_EQ(r16(kP1 + 716), uint16_t((0x0F00 + 0x1234 * 3) * 8 + (0x0ABC + 0x1111 * 3) * 16));  // carry lost
    EXPECT_EQ(r16(kP1 + 718), 0xC000 + 30);  // byte offset 3 x 16 + 3 x 4
    EXPECT_EQ(r16(kP1 + 720), 0xC000 + 31);
    if (option1) {  // option 1 = 0: word 2 of 1,536 overflows to the product's low word, word 4 of 50
      EXPECT_EQ(r16(kP1 + 256), 0x0000);
      EXPECT_EQ(r16(kP1 + 254), 0x0001);
      EXPECT_EQ(r16(kP1 + 252), 0x0000);
      EXPECT_EQ(r16(kP1 + 250), 0x2000);
      EXPECT_EQ(r16(kP1 + 258), 0x3FFF);
    } else {  // option 2 = 1: word 2 of 96, word 4 of 100
      EXPECT_EQ(r16(kP1 + 256), 0x0100);
      EXPECT_EQ(r16(kP1 + 254), 0x0101);
      EXPECT_EQ(r16(kP1 + 252), 0x1000);
      // 259 x 8,192 / 192 is 11,050 with a remainder, and the fraction is dropped, giving $2B2A.
      EXPECT_EQ(r16(kP1 + 250), uint16_t(0x103 * 0x2000 / 192));
      EXPECT_EQ(r16(kP1 + 258), 0x7FFF);
    }
    EXPECT_EQ(g_cpu.A[4], before.A[4]);
    // A0 ends just past the ten-byte handling entry that was read, so it confirms the chosen entry
    // independently of the record fields.
    EXPECT_EQ(g_cpu.A[0], kHandling + 10 * (option1 ? 0 : 1) + 10);
    for (int r : {5, 6, 7}) EXPECT_EQ(g_cpu.D[r], before.D[r]);
  }
}

// The seed is fixed, so the 24 rounds are the same on each run. Odd rounds use player 2's record,
// which catches an address tied to player 1.
TEST(RaceSetupCars, MatchTheListingOnRandomOptionsAndHandlingWords) {
  setup_bench();
  std::mt19937 rng(37);
  for (int round = 0; round < 24; round++) {
    Car c{};
    for (auto& o : c.option) o = uint8_t(rng() % 4);
    c.byte3 = uint8_t(rng());
    for (auto& e : c.handling)
      for (auto& w : e) w = uint16_t(round % 3 == 0 ? rng() : rng() % 1600);
    const uint32_t record = round % 2 ? kP2 : kP1;
    EXPECT_EQ(gb_differential(0x0089BC, [&] { car_fixture(c, record); }), "") << round;
  }
}

// With the register span refused, the same fixture as the byte 3 = 0 case must still cost 1,380
// cycles. The charge may not depend on which way the translation keeps its registers.
TEST(RaceSetupCars, ChargeTheSameWithARegisterSpanRefused) {
  setup_bench();
  car_fixture(worked_car());
  g_native_register_budget.active = 1;  // an active slice with nothing left: no span
  g_native_register_budget.cycles_left = 0;
  // The accumulator stays 100,000 cycles below the vblank threshold, so the 1,380-cycle call does
  // not reach it.
  g_cycle_accumulator = 300000;
  g_vblank_threshold = 400000;
  ASSERT_EQ(duravur_native_register_span_ready(100), 0);
  const uint32_t c0 = gb_cycles();
  ASSERT_EQ(gb_call(0x0089BC, GB_TRANSLATED), 0);
  // The budget and threshold are globals, so they are put back before the result is checked and
  // later tests start from the usual state.
  g_native_register_budget.active = 0;
  g_vblank_threshold = kVblankThresholdDefault;
  EXPECT_EQ(gb_cycles() - c0, 1380u);
}

// ---------------------------------------------------------------- race initialisation

struct Init {
  uint16_t segments, lap, two_players, forced;
  uint8_t byte4;
  uint16_t layout1, layout2;
};

// Fills the inputs first and then the surrounding RAM with garbage, so that a field found zero
// afterwards was cleared by the routine and was not zero already.
void init_fixture(const Init& c) {
  machine();
  gb_ram16(gram::segment_count, c.segments);
  gb_ram16(gram::lap_param, c.lap);
  gb_ram16(gram::two_player_flag, c.two_players);
  gb_ram16(gram::forced_race_flag, c.forced);
  gb_ram16(kP1 + 764, c.layout1);
  gb_ram16(kP2 + 764, c.layout2);
  track_byte4(c.byte4);
  // non-zero garbage where the routine clears or sets
  for (uint32_t a = 0xFF1600; a < 0xFF2460; a += 2) {
    // The inputs must survive the fill. The track record pointer is a long, so both of its words
    // are skipped.
    if (a == gram::segment_count || a == gram::lap_param || a == gram::two_player_flag ||
        a == gram::forced_race_flag || a == kP1 + 764 || a == kP2 + 764 || a == gram::track_record_ptr ||
        a == gram::track_record_ptr + 2)
      continue;
    // Mixing in the address gives neighbouring words different values. The result is not zero,
    // because no address in this range has $5A5A as its low word.
    gb_ram16(a, uint16_t(0x5A5A ^ a));
  }
  // This range is $900 bytes, or 2,304, the size of the segment wrap table.
  for (uint32_t a = 0xFF2F4A; a < 0xFF384A; a += 2) gb_ram16(a, 0xEEEE);
  for (uint32_t a = 0xFF874E; a < 0xFF88B0; a += 2) gb_ram16(a, 0x7777);
}

std::vector<uint8_t> wrap_table() {
  std::vector<uint8_t> v(2304);
  for (uint32_t i = 0; i < 2304; i++) v[i] = r8(gram::segment_wrap_table + i);
  return v;
}

// The length is segments x (lap + 1), cut to 16 bits and placed in the upper half of a long. 200 x
// 3 = 600 gives $0258; 544 x 121 = 65,824 = $10120 keeps $0120; a lap value of 0 still counts one
// lap.
TEST(RaceSetupInit, RaceLengthKeepsTheProductsLowWord) {
  setup_bench();
  struct Case { uint16_t segments, lap; uint32_t length; } cases[] = {
      {200, 2, 0x02580000}, {544, 120, 0x01200000}, {60, 0, 0x003C0000}};
  for (const Case& c : cases) {
    gb_reset();
    init_fixture({c.segments, c.lap, 0, 0, 0, 0, 1});
    ASSERT_EQ(gb_call(0x00754C, GB_TRANSLATED), 0);
    EXPECT_EQ(r32(gram::race_length), c.length) << c.segments;
  }
}

// Byte i of the table is i modulo the segment count, cut to eight bits. Count 1 gives zeros
// throughout, and count 200 restarts before a byte can overflow.
TEST(RaceSetupInit, SegmentWrapTableFollowsTheCount) {
  setup_bench();
  for (uint16_t count : {uint16_t(1), uint16_t(0), uint16_t(300), uint16_t(200)}) {
    gb_reset();
    init_fixture({count, 1, 0, 0, 0, 0, 0});
    ASSERT_EQ(gb_call(0x00754C, GB_TRANSLATED), 0);
    std::vector<uint8_t> expected(2304);
    // A count of 0 means no wrap, so the bytes simply run 0 to 255 repeatedly. The separate case
    // also keeps the host from dividing by zero.
    for (uint32_t i = 0; i < 2304; i++) expected[i] = uint8_t(count == 0 ? i : i % count);
    EXPECT_EQ(wrap_table(), expected) << count;
    if (count == 300) {  // 0..255, 0..43, then again
      EXPECT_EQ(r8(gram::segment_wrap_table + 256), 0);
      EXPECT_EQ(r8(gram::segment_wrap_table + 299), 43);
      EXPECT_EQ(r8(gram::segment_wrap_table + 300), 0);
    }
  }
}

// Covers the four combinations of forced race and two players. The forced flag changes the phase
// and the start state; the two-player flag changes two road pointers and the start word.
TEST(RaceSetupInit, StartStateRoadPointersAndPlayerFields) {
  setup_bench();
  for (uint16_t forced : {uint16_t(0), uint16_t(1)})
    for (uint16_t two : {uint16_t(0), uint16_t(1)}) {
      gb_reset();
      init_fixture({200, 2, two, forced, 1, 2, 3});
      ASSERT_EQ(gb_call(0x00754C, GB_TRANSLATED), 0);
      EXPECT_EQ(r16(gram::race_phase), forced ? 0x0064 : 0xFF06);
      EXPECT_EQ(r8(gram::race_start_state), forced ? 0xFF : 12);
      // The two-player shift applies to sub_a and the road table; the other road pointers are the
      // same in both modes.
      const uint32_t up = two ? 0x100 : 0;
      EXPECT_EQ(r32(gram::road_block_ptr), kRoad);
      EXPECT_EQ(r32(gram::road_sub_a_ptr), kRoad + 0x202 + up);
      EXPECT_EQ(r32(gram::road_table_ptr), kRoad + 0x402 + up);
      EXPECT_EQ(r32(gram::road_sub_c_ptr), kRoad + 0x602);
      EXPECT_EQ(r32(gram::road_sub_d_ptr), kRoad + 0x702);
      EXPECT_EQ(r32(gram::road_sub_e_ptr), kRoad + 0x802);
      EXPECT_EQ(r32(gram::road_sub_f_ptr), kRoad + 0x1802);
      EXPECT_EQ(r32(gram::road_sub_g_ptr), kRoad + 0x1A02);
      // The start word is read through the shifted road table pointer and divided by 16 without
      // sign: $1234 gives $123, and $ABCD gives $0ABC, not $FABC.
      EXPECT_EQ(r16(gram::road_start_word), (two ? 0xABCD : 0x1234) >> 4);
      EXPECT_EQ(r32(gram::track_byte_table_ptr), 0x0ABCDEu);
      EXPECT_EQ(r8(gram::track_option_flag), 0xFF);
      EXPECT_EQ(r16(gram::race_fade_mode), 1);
      EXPECT_EQ(r16(gram::pause_flag), 0);
      EXPECT_EQ(r8(gram::track_variant_flag), 0);
      for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(r16(gram::car_constants + 2 * i), 0x5500 + i);
      // ASSERT stops at the first word left uncleared, where EXPECT could report up to 168
      // failures.
      for (uint32_t a = gram::hud_dma_queue; a < gram::hud_dma_queue + 336; a += 2) ASSERT_EQ(r16(a), 0) << a;
      for (uint32_t rec : {kP1, kP2}) {
        EXPECT_EQ(r32(rec + 206), 0xFFFFFFFFu);
        EXPECT_EQ(r16(rec + 202), 0xFFFF);
        EXPECT_EQ(r32(rec + 268), 0xFFFFFFFFu);
        EXPECT_EQ(r8(rec + 726), 0xFF);
        EXPECT_EQ(r8(rec + 724), 6);
        for (uint32_t off : {212u, 26u, 248u, 242u, 722u, 50u, 758u}) EXPECT_EQ(r16(rec + off), 0) << off;
      }
      // control layouts: entry 2 for player 1, 3 for player 2, in the order +232 +234 +228 +230 +238 +236 +240
      const uint32_t fields[7] = {232, 234, 228, 230, 238, 236, 240};
      for (uint32_t k = 0; k < 7; k++) {
        // Layout 2 starts at $790E and layout 3 at $7915. The seven words are not stored in
        // ascending field order, so a plain block copy into the record would fail here.
        EXPECT_EQ(r16(kP1 + fields[k]), 0x7900 + 2 * 7 + k);
        EXPECT_EQ(r16(kP2 + fields[k]), 0x7900 + 3 * 7 + k);
      }
      // The registers show that player 2 is handled last: D0 is the byte offset of layout 3 (3 x
      // 14 = 42) and A4 is player 2's record. The low word $FFFF in D7 is what a finished DBRA
      // loop leaves.
      EXPECT_EQ(g_cpu.D[0], 3u * 14);
      EXPECT_EQ(g_cpu.A[4], kP2);
      EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
      EXPECT_EQ(g_cpu.D[2], 0xFFFFFFFFu);
    }
}

TEST(RaceSetupInit, MatchesTheListing) {
  setup_bench();
  // The rows include a zero segment count, and layouts 4 and 5, which lie past the four that
  // rom_tables writes; there the two sides must agree on whatever the ROM holds.
  const Init cases[] = {
      {200, 2, 0, 0, 1, 0, 1}, {1, 0, 1, 1, 0, 3, 2}, {0, 9, 0, 1, 0xFE, 4, 5}, {300, 120, 1, 0, 0xFF, 1, 1}};
  for (const Init& c : cases)
    EXPECT_EQ(gb_differential(0x00754C, [&] { init_fixture(c); }), "") << c.segments;
}

// ---------------------------------------------------------------- lateral limits

TEST(RaceSetupLateral, LimitsFromTheTrackWordAndFixedBounds) {
  // With x = 4 x word taken as a signed 16-bit value, low is -32 - x, high is its negative, and
  // the references are 40 - x and -8 - x. Word 8 gives x = 32 and -64, 64, 8, -40. Word $2000
  // gives x = $8000 = -32,768, which turns low into +32,736 and swaps the signs of the limits.
  setup_bench();
  struct Case { uint16_t word; int32_t low, high, ref_a, ref_b; } cases[] = {
      {0, -32, 32, 40, -8}, {8, -64, 64, 8, -40}, {0x2000, 32736, -32736, 32808, 32760}, {0xFFFF, -28, 28, 44, -4}};
  for (const Case& c : cases) {
    gb_reset();
    machine();
    gb_ram16(gram::setup_word_c, c.word);
    gb_ram16(0xFF23D4, 0x1234);
    const uint32_t c0 = gb_cycles();
    ASSERT_EQ(gb_call(0x008B32, GB_TRANSLATED), 0);
    // The same 460 cycles hold for each row, including the one that wraps, so the time does not
    // depend on the track word.
    EXPECT_EQ(gb_cycles() - c0, 460u);
    EXPECT_EQ(int32_t(r32(gram::lateral_limit_low)), c.low) << c.word;
    EXPECT_EQ(int32_t(r32(gram::lateral_limit_high)), c.high) << c.word;
    EXPECT_EQ(int32_t(r32(gram::lateral_ref_a)), c.ref_a) << c.word;
    EXPECT_EQ(int32_t(r32(gram::lateral_ref_b)), c.ref_b) << c.word;
    EXPECT_EQ(int32_t(g_cpu.D[0]), c.ref_b);
    EXPECT_EQ(r16(0xFF23D4), 0);
    // The bounds are the same for each track word.
    const uint32_t bounds[6] = {0xFFFF0130, 0xFFFFFED0, 0xFFFFFED0, 0xFFFF0130, 0xFFFFFF30, 0xFFFF00D0};
    for (uint32_t i = 0; i < 6; i++) EXPECT_EQ(r32(gram::lateral_bounds + 4 * i), bounds[i]) << i;
    EXPECT_EQ(gb_differential(0x008B32, [&] { machine(); gb_ram16(gram::setup_word_c, c.word); }), "");
  }
}

// ---------------------------------------------------------------- palettes and slot maps

struct Pal {
  // placeholder
  uint8_t byte3;
  uint32_t defaults;  // TrackRecord long +136
  uint8_t p1, p2;
  uint16_t two_players, demo;
};

// The variant flag starts at 0 because the palette routine sets it for bit 6 and does not clear it
// otherwise; an old value would pass for a result.
void palette_fixture(const Pal& c) {
  machine();
  track_byte3(c.byte3);
  gb_rom32(kTrack + 136, c.defaults);
  gb_ram8(kP1 + 668, c.p1);
  gb_ram8(kP2 + 668, c.p2);
  gb_ram16(gram::two_player_flag, c.two_players);
  gb_ram16(gram::demo_flag, c.demo);
  gb_ram8(gram::track_variant_flag, 0);
}

// The set index of each line, read back from colour 1 (the block from its top nibble).
std::vector<uint32_t> line_sets(uint32_t* block = nullptr) {
  std::vector<uint32_t> v;
  for (uint32_t l = 0; l < 4; l++) {
    const uint16_t c1 = r16(gram::race_palettes + 32 * l + 2);
    v.push_back((c1 >> 8) & 15);
    if (block) *block = c1 >> 12;
  }
  return v;
}

// Of bits 3 to 6 the highest one set wins: $28 has bits 3 and 5 and gives block 3, $78 has all
// four and gives block 4. $87 has none of them and stays at block 0.
TEST(RaceSetupPalettes, ByteThreePicksTheBlockAndBitSixTheVariant) {
  setup_bench();
  struct Case { uint8_t byte3; uint32_t block; uint8_t variant; } cases[] = {
      {0x00, 0, 0}, {0x08, 1, 0}, {0x10, 2, 0}, {0x28, 3, 0}, {0x40, 4, 1}, {0x78, 4, 1}, {0x87, 0, 0}};
  for (const Case& c : cases) {
    gb_reset();
    palette_fixture({c.byte3, 0x00010203, 0, 0, 0, 0});
    ASSERT_EQ(gb_call(0x0023B2, GB_TRANSLATED), 0);
    // 99 cannot come out of a four-bit field, so it would show that line_sets had not filled the
    // value.
    uint32_t block = 99;
    line_sets(&block);
    EXPECT_EQ(block, c.block) << int(c.byte3);
    EXPECT_EQ(r8(gram::track_variant_flag), c.variant) << int(c.byte3);
  }
}

TEST(RaceSetupPalettes, LinesTakeDistinctSets) {
  setup_bench();
  struct Case { Pal pal; std::vector<uint32_t> sets; } cases[] = {
      {{0, 0x07020203, 2, 6, 0, 0}, {2, 3, 4, 5}},  // one player: 2, then 2->3, 2->3->4, 3->4->5
      {{0, 0x07020203, 2, 2, 1, 0}, {2, 2, 3, 4}},  // two players may share; lines 2 and 3 avoid both
      {{0, 0x05060700, 2, 1, 1, 1}, {5, 6, 7, 0}},  // demonstration: the track's bytes for lines 0 and 1
      {{0, 0x00000707, 7, 0, 0, 0}, {7, 0, 1, 2}},  // bumps wrap through 7 to 0
  };
  for (const Case& c : cases) {
    gb_reset();
    palette_fixture(c.pal);
    ASSERT_EQ(gb_call(0x0023B2, GB_TRANSLATED), 0);
    EXPECT_EQ(line_sets(), c.sets) << std::hex << c.pal.defaults;
    for (uint32_t l = 0; l < 4; l++) {  // colours 0 and 5-15 from the track's line
      EXPECT_EQ(r16(gram::race_palettes + 32 * l), 0x0E00 + 16 * l);
      EXPECT_EQ(r16(gram::race_palettes + 32 * l + 10), 0x0E00 + 16 * l + 5);
      // The four colours of a set fill colours 1 to 4, so colour 4, at byte 8, is the set's last
      // word.
      EXPECT_EQ(r16(gram::race_palettes + 32 * l + 8), set_colour(0, c.sets[l], 3));
    }
    EXPECT_EQ(g_cpu.A[2], 0xFF8C80u);
    EXPECT_EQ(g_cpu.D[0], c.pal.defaults);
    EXPECT_EQ(gb_differential(0x0023B2, [&] { palette_fixture(c.pal); }), "");
  }
}

// The player's set number is used as it stands, without a limit or a wrap to 0-7. Index 9 reads
// the long at byte 36, beyond the 32 bytes of filled pointers and before the next block at $60.
TEST(RaceSetupPalettes, AnIndexAboveSevenReadsPastItsBlock) {
  setup_bench();
  const Pal pal{0, 0x00000000, 9, 0, 0, 0};  // player 1's 9: the long at block 0 + 36
  gb_rom32(kBlocks[0] + 36, kSets + 4 * 0x100 + 7 * 8);  // whatever ROM lies there: here set 7 of block 4
  palette_fixture(pal);
  ASSERT_EQ(gb_call(0x0023B2, GB_TRANSLATED), 0);
  for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(r16(gram::race_palettes + 2 + 2 * k), set_colour(4, 7, k));
  EXPECT_EQ(line_sets(), (std::vector<uint32_t>{7, 0, 1, 2}));  // the defaults avoid 9 and each other only
  EXPECT_EQ(gb_differential(0x0023B2, [&] { palette_fixture(pal); }), "");
}

// Calls the line copy by itself with source and destination in A1 and A2. Both must end 32 bytes
// on, which lets a caller copy consecutive lines without reloading them.
TEST(RaceSetupPalettes, OneLineCopiesSixteenWordsIn264Cycles) {
  setup_bench();
  machine();
  g_cpu.A[1] = kLines + 32;
  g_cpu.A[2] = gram::race_palettes;
  const uint32_t c0 = gb_cycles();
  ASSERT_EQ(gb_call(0x0023A6, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles() - c0, 264u);
  for (uint32_t k = 0; k < 16; k++) EXPECT_EQ(r16(gram::race_palettes + 2 * k), 0x0E10 + k);
  EXPECT_EQ(g_cpu.A[1], kLines + 64);
  EXPECT_EQ(g_cpu.A[2], gram::race_palettes + 32);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
}

// One entry is five longs, 20 bytes, in the order gfx_fixture writes them to ROM.
struct GfxEntry {
  uint32_t kind, slot, record, packed, table;
};

void gfx_fixture(const std::vector<GfxEntry>& list) {
  machine();
  uint32_t at = kGfxList;
  for (const GfxEntry& e : list)
    for (uint32_t v : {e.kind, e.slot, e.record, e.packed, e.table}) {
      gb_rom32(at, v);
      at += 4;
    }
  // The long $FFFFFFFF in the place of a kind ends the list, so an empty list is this one long.
  gb_rom32(at, 0xFFFFFFFF);
  gb_ram16(gram::vram_tile_cursor, 0x1CD);
  // The fill reaches past both ends of the cleared range, so a clear that runs too far changes a
  // $99.
  for (uint32_t a = 0xFF8C7C; a < 0xFF8D80; a += 2) gb_ram16(a, 0x9999);
  for (uint32_t s = 0; s < 260; s++) gb_ram32(gram::actor_part_slots + 4 * s, 0xDEAD0000 + s);
  // D3 is an input here: its value must turn up in the first long of each record. It is set after
  // machine(), which seeds the registers.
  g_cpu.D[3] = 0x0D3D3D3D;
}

TEST(RaceSetupSlots, KindsPairWithSlotsInOneByteArray) {
  setup_bench();
  const std::vector<GfxEntry> list = {{0, 2, 0xFF9000, 0x70000, 0x11}, {1, 3, 0xFF900A, 0x70100, 0x22},
                                      {0x8A, 0x71, 0xFF9014, 0x70200, 0x33}, {0x7C, 0x05, 0xFF901E, 0, 0x44}};
  gfx_fixture(list);
  ASSERT_EQ(gb_call(0x002304, GB_TRANSLATED), 0);
  for (uint32_t i = 0; i < 4; i++) {
    const GfxEntry& e = list[i];
    EXPECT_EQ(r32(gram::actor_part_slots + 4 * e.slot), e.record);
    EXPECT_EQ(r32(e.record), 0x0D3D3D3Du);
    EXPECT_EQ(r32(e.record + 4), e.table);
    // Each record gets the same tile number, so the cursor does not advance from one entry to the
    // next.
    EXPECT_EQ(r16(e.record + 8), 0x1CD);
  }
  EXPECT_EQ(r32(gram::actor_part_slots + 4 * 4), 0xDEAD0004u);
  // pairs by value in slot_partner_table; kinds 0 and 1 enter nothing
  EXPECT_EQ(r8(gram::slot_partner_table + 0x71), 0x8A);
  EXPECT_EQ(r8(gram::slot_partner_table + 0x8A), 0x71);
  EXPECT_EQ(r8(gram::slot_partner_table + 0x05), 0x7C);
  EXPECT_EQ(r8(gram::slot_partner_table + 0x7C), 0x05);
  EXPECT_EQ(r8(gram::slot_partner_table + 2), 0x99);
  EXPECT_EQ(r8(gram::slot_partner_table + 3), 0x99);
  // the clear covers $FF8CEC-$FF8D7B only
  EXPECT_EQ(r8(gram::gfx_kind_by_slot - 1), 0x99);
  EXPECT_EQ(r8(gram::gfx_kind_by_slot + 0x10), 0);
  EXPECT_EQ(r8(0xFF8D7B), 0);
  EXPECT_EQ(r8(0xFF8D7C), 0x99);
  // A4 stops on the end marker, four entries of 20 bytes into the list, and not past it.
  EXPECT_EQ(g_cpu.A[4], kGfxList + 20 * 4);
  EXPECT_EQ(gb_differential(0x002304, [&] { gfx_fixture(list); }), "");
  EXPECT_EQ(gb_differential(0x002304, [&] { gfx_fixture({}); }), "");
}

// ---------------------------------------------------------------- scanline tables

void scan_fixture(uint16_t two_players, const std::vector<uint32_t>& list) {
  machine();
  gb_ram16(gram::two_player_flag, two_players);
  for (size_t i = 0; i < list.size(); i++) gb_rom32(kSplitList + 4 * uint32_t(i), list[i]);
  gb_rom32(kSplitList + 4 * uint32_t(list.size()), 0);
  for (uint32_t a = 0xFF384A; a < 0xFF5F70; a += 2) gb_ram16(a, 0x4444);
  // The marker shows whether the routine writes the split offset; in the one-player case it must
  // still be there afterwards.
  gb_ram32(gram::split_entry_offset, 0x12345678);
}

void expect_entry(uint32_t table, uint32_t i, uint16_t w0, uint16_t w1, uint32_t cmd) {
  EXPECT_EQ(r16(table + 8 * i), w0) << std::hex << table << " entry " << std::dec << i;
  EXPECT_EQ(r16(table + 8 * i + 2), w1) << std::hex << table << " entry " << std::dec << i;
  EXPECT_EQ(r32(table + 8 * i + 4), cmd) << std::hex << table << " entry " << std::dec << i;
}

// The track's split list is present but must have no effect with one player. A table is 212
// entries of eight bytes, $6A0 in total.
TEST(RaceSetupScanlines, OnePlayerTablesAreEqual) {
  setup_bench();
  scan_fixture(0, {0x11111111});
  ASSERT_EQ(gb_call(0x007218, GB_TRANSLATED), 0);
  for (uint32_t t : {gram::scanline_table1, gram::scanline_table2, gram::scanline_table3, gram::scanline_table4}) {
    for (uint32_t i = 0; i < 209; i++) expect_entry(t, i, uint16_t(0x6F - i), uint16_t(0x1AF - i), 0x40000010);
    // The end entry carries the countdown on, $6F - 209 = -98 = $FF9E and $1AF - 209 = $DE; what
    // marks it is the command long of all ones.
    expect_entry(t, 209, 0xFF9E, 0x00DE, 0xFFFFFFFF);
    expect_entry(t, 210, 0, 0, 0);
    expect_entry(t, 211, 0, 0, 0);
  }
  EXPECT_EQ(r32(gram::hint_table_ptr), gram::scanline_table1);
  EXPECT_EQ(r32(gram::scanline_table_ptr), gram::scanline_table2);
  EXPECT_EQ(r32(gram::scanline_table3_ptr), gram::scanline_table3);
  EXPECT_EQ(r32(gram::scanline_table4_ptr), gram::scanline_table4);
  // $68C is 209 x 8 + 4, the command long of the end entry. The line table pointer is the first
  // table's address plus this offset.
  EXPECT_EQ(r32(gram::hint_split_offset), 0x68Cu);
  EXPECT_EQ(r32(gram::hint_line_table_ptr), 0xFF4B76u);
  EXPECT_EQ(r32(gram::split_entry_offset), 0x12345678u);
  // The fill is $400 bytes of $0100, and the word after it must keep the fixture's $4444.
  for (uint32_t a = 0xFF384A; a < 0xFF3C4A; a += 2) ASSERT_EQ(r16(a), 0x0100) << std::hex << a;
  EXPECT_EQ(r16(0xFF3C4A), 0x4444);
  EXPECT_EQ(g_cpu.D[0], 0x01000100u);
  EXPECT_EQ(g_cpu.A[0], 0xFF3C4Au);
  EXPECT_EQ(g_cpu.A[1], 0xFF58CAu);
  EXPECT_EQ(g_cpu.A[2], 0xFF5F6Au);
}

// Entry 103 is the split, and the list's longs become the commands of the entries after it. They
// replace entries instead of pushing the rest back, so with three longs the countdown resumes at
// entry 107 with $6F - 107 = 4, and the end entry stays at 209.
TEST(RaceSetupScanlines, TwoPlayersSplitAtEntry103WithTheTrackList) {
  setup_bench();
  const std::vector<uint32_t> list = {0xA1A1A1A1, 0xB2B2B2B2, 0xC3C3C3C3};
  scan_fixture(1, list);
  ASSERT_EQ(gb_call(0x007218, GB_TRANSLATED), 0);
  for (uint32_t t : {gram::scanline_table1, gram::scanline_table2, gram::scanline_table3, gram::scanline_table4}) {
    expect_entry(t, 102, 0x6F - 102, 0x1AF - 102, 0x40000010);
    expect_entry(t, 103, 0xFFFF, 0x0147, 0xFFFFFFFE);
    for (uint32_t k = 0; k < 3; k++) expect_entry(t, 104 + k, 0, uint16_t(0xFFFE - k), list[k]);
    expect_entry(t, 107, 0x6F - 107, 0x1AF - 107, 0x40000010);
    expect_entry(t, 209, 0xFF9E, 0x00DE, 0xFFFFFFFF);
  }
  // $358 is 107 x 8, the first entry after the three list entries, while the split entry offset
  // $340 is 104 x 8, the entry straight after the split.
  EXPECT_EQ(r32(gram::hint_split_offset), 0x358u);
  EXPECT_EQ(r32(gram::hint_line_table_ptr), gram::scanline_table1 + 0x358);
  EXPECT_EQ(r32(gram::split_entry_offset), 0x340u);
  EXPECT_EQ(g_cpu.A[4], kSplitList + 12);
  for (uint32_t a = 0xFF384A; a < 0xFF3C4A; a += 2) ASSERT_EQ(r16(a), 0x0100) << std::hex << a;

  // An empty list leaves nothing to insert: entry 104 is already an ordinary one, and the offset
  // falls back to 104 x 8 = $340.
  gb_reset();
  scan_fixture(1, {});
  ASSERT_EQ(gb_call(0x007218, GB_TRANSLATED), 0);
  expect_entry(gram::scanline_table1, 104, 0x6F - 104, 0x1AF - 104, 0x40000010);
  EXPECT_EQ(r32(gram::hint_split_offset), 0x340u);
}

TEST(RaceSetupScanlines, MatchTheListing) {
  setup_bench();
  EXPECT_EQ(gb_differential(0x007218, [] { scan_fixture(0, {1, 2}); }), "");
  EXPECT_EQ(gb_differential(0x007218, [] { scan_fixture(1, {}); }), "");
  EXPECT_EQ(gb_differential(0x007218, [] { scan_fixture(1, {0xA1A1A1A1, 0xB2B2B2B2, 0xC3C3C3C3}); }), "");
}

// ---------------------------------------------------------------- how the clears write

// Each byte of first..last under one call: whether its first access was a
// read, whether it was read at all, whether it was written.
struct ByteAccess {
  bool touched = false, first_read = false, read = false, written = false;
};

// Runs the routine with tracing limited to the window and folds the trace into one record per
// byte. EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::vector<ByteAccess> byte_accesses(uint32_t routine, GbMode mode, uint32_t first, uint32_t last) {
  gb_trace_window(first, last);
  gb_trace_start();
  EXPECT_EQ(gb_call(routine, mode), 0);
  gb_trace_stop();
  std::vector<ByteAccess> v(last - first + 1);
  for (const GbTraceEntry& e : gb_trace())
    for (uint32_t k = 0; k < e.size; k++) {
      const uint32_t a = e.address + k;
      // A word or long access can straddle the edge of the window, so its bytes are checked one at
      // a time.
      if (a < first || a > last) continue;
      ByteAccess& b = v[a - first];
      // The first access must be judged before touched is set; with the two lines swapped,
      // first_read would stay false.
      if (!b.touched) b.first_read = !e.write;
      b.touched = true;
      (e.write ? b.written : b.read) = true;
    }
  return v;
}

// The initialisation's and the scanline tables' clears are CLRs, which read
// each address before zeroing it; the slot maps' clear and the palette copies
// write without reading. Both ways, translated and interpreted.
TEST(RaceSetupClears, InitialisationAndScanlinesReadFirstSlotMapsAndPalettesDoNot) {
  setup_bench();
  const std::vector<GfxEntry> list = {{0x8A, 0x71, 0xFF9014, 0x70200, 0x33}, {0x7C, 0x05, 0xFF901E, 0, 0x44}};
  struct Case {
    const char* what;
    // Both bounds are inclusive, which is why the ranges built from a size end in - 1.
    uint32_t routine, first, last;
    bool read_first;
    std::function<void()> fixture;
  } cases[] = {
      {"finish times and the words beside them", 0x00754C, 0xFF16C6, 0xFF16F5, true,
       [] { init_fixture({200, 2, 0, 0, 0, 0, 1}); }},
      {"scanline tables 1 and 2", 0x007218, gram::scanline_table1, gram::scanline_table1 + 2 * 0x6A0 - 1, true,
       [] { scan_fixture(0, {0x11111111}); }},
      {"slot maps", 0x002304, gram::gfx_kind_by_slot, 0xFF8D7B, false, [&] { gfx_fixture(list); }},
      {"race palettes", 0x0023B2, gram::race_palettes, gram::race_palettes + 127, false,
       [] { palette_fixture({0x28, 0x00010203, 0, 0, 0, 0}); }},
      {"one palette line", 0x0023A6, gram::race_palettes, gram::race_palettes + 31, false, [] {
         machine();
         g_cpu.A[1] = kLines + 32;
         g_cpu.A[2] = gram::race_palettes;
       }},
  };
  for (const Case& c : cases)
    for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
      gb_reset();
      c.fixture();
      const std::vector<ByteAccess> v = byte_accesses(c.routine, mode, c.first, c.last);
      uint32_t wrong = 0, first_wrong = 0;
      for (uint32_t i = 0; i < v.size(); i++) {
        // A byte passes if it was written and, for the CLR ranges, read first, or for the others,
        // not read at all. A gap left unwritten fails in either case.
        const bool ok = v[i].written && (c.read_first ? v[i].first_read : !v[i].read);
        // The count goes up for each bad byte, but the address is kept for the first one, so a
        // failure gives one message and not one per byte.
        if (!ok && wrong++ == 0) first_wrong = c.first + i;
      }
      EXPECT_EQ(wrong, 0u) << c.what << (mode == GB_TRANSLATED ? " (translated)" : " (interpreted)")
                           << ", first at $" << std::hex << first_wrong;
    }
}

// ---------------------------------------------------------------- race main's order

TEST(RaceSetupSequence, RaceMainsCallsThroughTheGameTableWithoutAMiss) {
  setup_bench();
  // Replaces the table of this group's routines with the game's full one, so that a routine absent
  // from the latter shows up as a miss.
  gb_use_table(kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size()));
  gfx_fixture({{0x8A, 0x71, 0xFF9014, 0x70200, 0x33}});
  track_byte3(0x04);  // bit 2: option 1 picks the handling entry; not the variant track
  // The fixtures run before the single writes below, so their fills cannot overwrite those values.
  init_fixture({200, 2, 1, 0, 1, 0, 1});
  gb_ram16(gram::setup_word_c, 8);
  gb_ram8(gram::track_variant_flag, 0x77);
  g_miss_unique_count = 0;
  // The initialisation clears the variant flag and the palette routine sets it, so the palettes
  // must come after it or a variant track would lose its flag.
  for (uint32_t routine : {0x002304u, 0x0089BCu, 0x00754Cu, 0x008B32u, 0x007218u, 0x0023B2u}) {
    // A4 is reloaded for each call because the routines move it: the slot maps leave it in the
    // graphics list, yet the car parameters, called next, need a player record there.
    g_cpu.A[4] = kP1;
    ASSERT_EQ(gb_call(routine, GB_TRANSLATED), 0) << std::hex << routine;
  }
  EXPECT_EQ(g_miss_unique_count, 0u);
  EXPECT_EQ(r8(gram::slot_partner_table + 0x71), 0x8A);
  EXPECT_EQ(r16(gram::race_phase), 0xFF06);
  // Track word 8 gives 32 + 4 x 8 = 64.
  EXPECT_EQ(int32_t(r32(gram::lateral_limit_high)), 64);
  // This test writes no split list, and the offset is the one that belongs to an empty list.
  EXPECT_EQ(r32(gram::hint_split_offset), 0x340u);
  EXPECT_EQ(r8(gram::track_variant_flag), 0);  // cleared by the initialisation, left by the palettes
  // The stack pointer is back at its start after six calls, so none of them left anything on the
  // stack.
  EXPECT_EQ(g_cpu.A[7], kSp);
}

}  // namespace
