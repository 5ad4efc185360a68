// Track feature list, track objects and the free band: each translation
// against its reference listing, the sections, pairs and objects entry by
// entry (record and second copy), the 65th object, and the band passes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "track_actors_fixture.h"

namespace {

using namespace track_actors_fixture;

// Track length used by the feature tests: records 0 to 99 are the track, and the second copy of
// record i is record i + 100.
constexpr uint16_t kSegments = 100;

// Runs the feature list `list` (title_option 0) on a table whose actor words
// hold $1111 / $2222 / $3333, translated.
void run_features(const std::vector<uint16_t>& list, uint16_t two_players = 0) {
  // Three different nonzero fills let a check tell a cleared word (0) from one the list left alone
  // ($1111, $2222 or $3333).
  setup_bench();
  track_fixture({.segments = kSegments, .two_players = two_players, .features = list});
  for (uint32_t i = 0; i < 544; i++) {
    gb_ram16(seg(i, 2), 0x1111);
    gb_ram16(seg(i, 4), 0x2222);
    gb_ram16(seg(i, 6), 0x3333);
  }
  // Starting from 7 makes the count checks prove that the routine resets the count itself.
  gb_ram16(gram::track_object_count, 7);  // an earlier race's count
  ASSERT_EQ(gb_call(0x003AFA, GB_TRANSLATED), 0);
}

// Field f of segment i, checked in the record and in its second copy.
void expect_both(uint32_t i, uint32_t f, uint16_t v) {
  // `segment` has to stay below kSegments, or i + kSegments no longer names the copy.
  EXPECT_EQ(ram16(seg(i, f)), v) << "segment " << i << " +" << f;
  EXPECT_EQ(ram16(seg(i + kSegments, f)), v) << "copy of segment " << i << " +" << f;
}

TEST(TrackFeatures, EmptyListBuildsNothing) {
  run_features({0xFFFF});
  EXPECT_EQ(ram16(gram::track_object_count), 0);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0xFFFFu);
  // run_features leaves +8 unfilled, so 0 here means that no style was written, while +2 must
  // still hold its fill.
  for (uint32_t i = 0; i < 544; i++) ASSERT_EQ(ram16(seg(i, 8)), 0) << i;
  for (uint32_t i = 0; i < 544; i++) ASSERT_EQ(ram16(seg(i, 2)), 0x1111) << i;
}

// One feature list and the words it must leave: {segment, field, value},
// each checked in the record and in its copy.
struct Expect {
  // `field` is the byte offset in the 16-byte record: +2, +4 and +6 are the actor words, +8 the
  // style word.
  uint32_t segment, field;
  uint16_t value;
};
// `list` holds pairs of words, 16 x segment and then a code, closed by $FFFF. The code's high byte
// selects the feature, its low byte is a count or parameter.
struct FeatureCase {
  const char* name;
  std::vector<uint16_t> list;
  uint16_t two_players;
  std::vector<Expect> words;
};

// Example: {16 * 20, $FC03} puts $FC00 on segment 20, $8200 on 21, 0 on 22 and the closing $FD00
// on 23, with style 2 on 20 to 22 only. A count of 3 for $07 with one player alternates sides: +4
// of 60, +6 of 61, +4 of 62, with offsets $14 (20) and $EC (-20). Expected values $1111, $2222 and
// $3333 mean that the word keeps its fill.
const FeatureCase kFeatureCases[] = {
    {"fc_of_one", {16 * 10, 0xFC01, 0xFFFF}, 0,
     {{10, 2, 0xFC00}, {10, 8, 2}, {11, 2, 0xFD00}, {11, 4, 0}, {11, 6, 0}, {11, 8, 0}, {9, 2, 0x1111},
      {12, 2, 0x1111}}},
    {"fc_of_three_alternates_inner_markers", {16 * 20, 0xFC03, 0xFFFF}, 0,
     {{20, 2, 0xFC00}, {21, 2, 0x8200}, {22, 2, 0}, {23, 2, 0xFD00}, {20, 4, 0}, {21, 4, 0}, {22, 4, 0},
      {23, 4, 0}, {20, 6, 0}, {23, 6, 0}, {20, 8, 2}, {21, 8, 2}, {22, 8, 2}, {23, 8, 0}}},
    {"fc_of_zero_and_f8_of_zero", {16 * 5, 0xFC00, 16 * 30, 0xF800, 0xFFFF}, 0,
     {{5, 2, 0x1111}, {5, 8, 0}, {30, 2, 0xF800}, {30, 4, 0}, {30, 8, 3}, {31, 2, 0xF900}, {31, 4, 0x2222},
      {31, 8, 0}}},
    {"f8_covers_count_plus_one", {16 * 40, 0xF802, 0xFFFF}, 0,
     {{40, 2, 0xF800}, {41, 2, 0}, {41, 4, 0}, {41, 6, 0}, {42, 2, 0}, {42, 4, 0}, {42, 6, 0}, {40, 8, 3},
      {41, 8, 3}, {42, 8, 3}, {43, 2, 0xF900}, {43, 8, 0}}},
    // $06, two players, c = 4: A2 on S, B2 into actor_a of S + 3.
    {"pair_06_two_players", {16 * 50, 0x0604, 0xFFFF}, 1,
     {{50, 4, 0xBD14}, {51, 6, 0}, {52, 4, 0x2222}, {53, 4, 0xBDEC}, {53, 6, 0}, {52, 6, 0x3333}}},
    {"pair_07_one_player_odd_count", {16 * 60, 0x0703, 0xFFFF}, 0,
     {{60, 4, 0x8414}, {61, 6, 0x83EC}, {62, 4, 0x8414}, {61, 4, 0x2222}, {63, 4, 0x2222}}},
    {"pairs_two_players_counts_one_and_three", {16 * 70, 0x0801, 16 * 80, 0x0903, 0xFFFF}, 1,
     {{70, 4, 0x2222}, {80, 2, 0}, {80, 4, 0x8414}, {81, 2, 0}, {81, 4, 0}, {81, 6, 0}, {82, 4, 0x2222}}},
    {"styles_clears_and_plain_markers",
     {16 * 3, 0x0277, 16 * 6, 0x0302, 16 * 9, 0x0A02, 16 * 12, 0x0499, 16 * 14, 0xD81E, 16 * 15, 0x8A05, 0xFFFF},
     0,
     {{3, 2, 0}, {3, 8, 4}, {6, 8, 5}, {7, 8, 5}, {8, 8, 0}, {9, 6, 0}, {10, 6, 0}, {11, 6, 0x3333},
      {12, 2, 0x1111}, {14, 2, 0xD81E}, {14, 4, 0x2222}, {15, 2, 0x8A05}}},
};

// GoogleTest picks this up by overload and prints the case name instead of the raw bytes of the
// struct.
void PrintTo(const FeatureCase& c, std::ostream* os) { *os << c.name; }

class TrackFeatureList : public ::testing::TestWithParam<FeatureCase> {};

TEST_P(TrackFeatureList, WritesTheRecordAndItsCopy) {
  const FeatureCase& c = GetParam();
  run_features(c.list, c.two_players);
  for (const Expect& e : c.words) expect_both(e.segment, e.field, e.value);
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lists, TrackFeatureList, ::testing::ValuesIn(kFeatureCases),
                         [](const ::testing::TestParamInfo<FeatureCase>& i) { return std::string(i.param.name); });

TEST(TrackFeatures, SixtyFourObjects) {
  std::vector<uint16_t> list;
  for (uint16_t n = 0; n < 64; n++) {
    list.push_back(uint16_t(16 * n));
    // Odd n gives a moving object ($81), even n a still one ($86); the parameter is 3 x n, at most
    // 189.
    list.push_back(uint16_t(((n & 1) ? 0x8100 : 0x8600) | (n * 3 & 0xFF)));
  }
  list.push_back(0xFFFF);
  run_features(list);
  EXPECT_EQ(ram16(gram::track_object_count), 64);
  uint16_t rng = 0x1234;
  for (uint32_t n = 0; n < 64; n++) {
    const uint32_t r = gram::track_object_table + 16 * n;
    const bool moving = n & 1;
    // The parameter moves to the high byte of the object's first word and the object index takes
    // its place. For n = 5 the code $810F leaves $8105 in the segment and $0F00 in object 5.
    expect_both(n, 2, uint16_t((moving ? 0x8100 : 0x8600) | n));
    EXPECT_EQ(ram16(r + 0), uint16_t((n * 3 & 0xFF) << 8)) << n;
    EXPECT_EQ(ram16(r + 2), 0) << n;
    EXPECT_EQ(ram16(r + 8), 0) << n;
    if (moving) {
      // The expected value is stepped alongside, modulo 65536, from the fixture's $1234. The first
      // step gives $4CAD, so object 1 must hold $4AD + 100 = 1297 at +10.
      rng = uint16_t(rng * 1509 + 41);
      EXPECT_EQ(ram16(r + 10), (rng & 0x7FF) + 100) << n;
      EXPECT_EQ(ram16(r + 6), 0x9F) << n;
      EXPECT_EQ(glue_peek32(r + 12), 0x00E46Cu) << n;
    } else {
      EXPECT_EQ(ram16(r + 10), 0) << n;
      EXPECT_EQ(ram16(r + 6), 0) << n;
      EXPECT_EQ(glue_peek32(r + 12), 0x00E436u) << n;
    }
  }
  EXPECT_EQ(ram16(gram::rng16_state), rng);  // one step per $81 entry
  EXPECT_EQ(gb_entry_count(0x004430), 32u);
  // A4 stays on the last object written, not on the slot after it.
  EXPECT_EQ(g_cpu.A[4], gram::track_object_table + 16 * 63);
}

TEST(TrackFeaturesDeath, SixtyFifthObjectStopsAtTheIllegalInstruction) {
  // The threadsafe style starts the test program afresh for the child process instead of
  // continuing from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<uint16_t> list;
  for (uint16_t n = 0; n < 65; n++) {
    list.push_back(uint16_t(16 * n));
    list.push_back(0x8605);
  }
  list.push_back(0xFFFF);
  // The table takes 64 objects; the next one runs into opcode $4AFC, which raises the illegal
  // instruction trap, vector 4.
  EXPECT_DEATH(run_features(list), "\\[ILLEGAL\\] m68k trap vec=4 pc=004088 opcode=4AFC");
}

TEST(TrackFeatures, ListChosenByTitleOption) {
  setup_bench();
  track_fixture({.segments = kSegments, .title_option = 2, .features = {16 * 7, 0x8A01, 0xFFFF}});
  // The fixture put its list at the address of option 2. This second list sits at that of option
  // 0, so a wrong choice would mark segment 8 instead of 7.
  rom_words(kFeatures, {16 * 8, 0x8A02, 0xFFFF});
  ASSERT_EQ(gb_call(0x003AFA, GB_TRANSLATED), 0);
  expect_both(7, 2, 0x8A01);
  expect_both(8, 2, 0);
}

TEST(TrackFeatures, MatchTheListing) {
  // The entries are not in segment order: the $FC span from segment 4 comes late and overlaps the
  // one covering 2 to 7, so the order of writing matters.
  const std::vector<uint16_t> list = {
      16 * 2, 0xFC05, 16 * 10, 0xF803, 16 * 20, 0x0211, 16 * 21, 0x8614, 16 * 22, 0x81F0, 16 * 23, 0x0304,
      16 * 30, 0x0405, 16 * 31, 0x0577, 16 * 32, 0x0A03, 16 * 40, 0x0605, 16 * 50, 0x0706, 16 * 60, 0x0807,
      16 * 70, 0x0904, 16 * 80, 0xD828, 16 * 81, 0xF6E0, 16 * 4, 0xFC04, 16 * 90, 0x8101, 0xFFFF};
  setup_bench();
  for (uint16_t two : {0, 1}) {
    for (uint16_t option : {0, 1}) {
      EXPECT_EQ(gb_differential(0x003AFA, [&] {
                  track_fixture({.segments = kSegments, .two_players = two, .title_option = option,
                                 .features = list});
                  busy_segments(two * 7 + option);
                }),
                "")
          << two << "/" << option;
    }
  }
}

// ---------------------------------------------------------------- free band

void run_band(uint16_t setup_d, const std::function<void()>& words = {}) {
  // `words` runs after the fixture and before the call, so a test can place actor words and object
  // parameters that the passes will read.
  setup_bench();
  track_fixture({.setup_d = setup_d});
  if (words) words();
  ASSERT_EQ(gb_call(0x00396C, GB_TRANSLATED), 0);
}
int band_low(uint32_t i) { return sram8(seg(i, 14)); }
int band_high(uint32_t i) { return sram8(seg(i, 15)); }

TEST(TrackFreeBand, EmptyWordsGiveTheSetupBandAndPassThreeNarrowsTheEnd) {
  run_band(40);
  for (uint32_t i = 0; i < 245; i++) {
    ASSERT_EQ(band_low(i), -32) << i;
    ASSERT_EQ(band_high(i), 32) << i;
  }
  // The limit falls back from 10 just past the end by 2 a record: 12 at record 255, 22 at 250, and
  // the full 32 again at 245.
  for (uint32_t i = 250; i < 256; i++) {
    EXPECT_EQ(band_low(i), -22 + 2 * int(i - 250)) << i;
    EXPECT_EQ(band_high(i), 22 - 2 * int(i - 250)) << i;
  }
  EXPECT_EQ(band_low(256), 0);  // records past 255 are left alone
}

TEST(TrackFreeBand, ActorsNarrowTheirSide) {
  // An actor's low byte is its signed offset, and the band stops 8 short of it: $14 gives 20 - 8 =
  // 12, $EC gives -20 + 8 = -12. The records lie ten apart because a limit of 12 needs ten records
  // to widen back to 32, so neighbours don't disturb each other.
  run_band(40, [] {
    gb_ram16(seg(10, 4), 0x8414);
    gb_ram16(seg(20, 6), 0x83EC);
    gb_ram16(seg(30, 2), 0x8A14);  // passed over
    gb_ram16(seg(40, 2), 0x8414);
    gb_ram16(seg(40, 6), 0x8419);  // the smaller positive wins
  });
  EXPECT_EQ(band_high(10), 12);
  EXPECT_EQ(band_low(10), -32);
  EXPECT_EQ(band_low(20), -12);
  EXPECT_EQ(band_high(20), 32);
  EXPECT_EQ(band_high(30), 32);
  EXPECT_EQ(band_high(40), 12);
  // Pass 3: records before a narrow one narrow by 2 each.
  EXPECT_EQ(band_high(9), 14);
  EXPECT_EQ(band_high(8), 16);
  // Narrowing runs only towards earlier records, so the one after the actor keeps the full band.
  EXPECT_EQ(band_high(11), 32);
}

TEST(TrackFreeBand, KindEightySixCountsItsObjectTwice) {
  run_band(60, [] {
    // The low byte of a $86 word is an object index, here 3, not an offset. The object's parameter
    // 20 doubles to 40.
    gb_ram16(seg(100, 2), 0x8603);
    gb_ram16(gram::track_object_table + 16 * 3, 0x1400);  // parameter 20
  });
  EXPECT_EQ(band_high(100), 32);  // 40 - 8
  EXPECT_EQ(band_low(100), -52);
}

TEST(TrackFreeBand, BandLimitKindsEndTheRecordsScan) {
  // The words are scanned from +6 down to +2. $D81E gives 30 - 8 = 22 and ends the scan; had it
  // gone on, $8414 would have cut record 50 to 12. $F6E2 does the same on the low side with -30.
  run_band(40, [] {
    gb_ram16(seg(50, 6), 0xD81E);
    gb_ram16(seg(50, 4), 0x8414);
    gb_ram16(seg(50, 2), 0x83EC);
    gb_ram16(seg(60, 6), 0xF6E2);
    gb_ram16(seg(60, 4), 0x83F0);
  });
  EXPECT_EQ(band_high(50), 22);
  EXPECT_EQ(band_low(50), -32);
  EXPECT_EQ(band_low(60), -22);
  EXPECT_EQ(band_high(60), 32);
}

TEST(TrackFreeBand, PartnersFurtherOnNarrowUnlessExempt) {
  run_band(40, [] {
    gb_ram16(seg(138, 4), 0x8414);  // partner of 10 (+128) and 74 (+64)
    gb_ram16(seg(74, 2), 0x8B00);   // exempt marker kind
  });
  EXPECT_EQ(band_high(10), 12);
  EXPECT_EQ(band_high(74), 32);
  EXPECT_EQ(band_high(138), 12);
  EXPECT_EQ(band_high(202), 32);  // 202 has no partner within the 256
}

TEST(TrackFreeBand, PassOneComparesUnsigned) {
  // setup_word_d 200: U = $C8, L = $38. An offset of 20 lies below $C8
  // unsigned and narrows U (a signed test would not: $C8 is -56).
  setup_bench();
  track_fixture({.setup_d = 200});
  gb_ram16(seg(255, 4), 0x8414);
  ASSERT_EQ(gb_call(0x00396C, GB_TRANSLATED), 0);
  // Record 255 after pass 3 (from +10): its own 12 lies 2 beyond 10.
  EXPECT_EQ(band_high(255), 12);
  EXPECT_EQ(gb_differential(0x00396C, [] {
              track_fixture({.setup_d = 200});
              gb_ram16(seg(255, 4), 0x8414);
            }),
            "");
}

TEST(TrackFreeBand, MatchesTheListing) {
  setup_bench();
  // 3 is below the margin of 8, 127 is the largest positive signed byte, and 200 is negative when
  // read as one.
  for (uint16_t d : {40, 3, 127, 200}) {
    EXPECT_EQ(gb_differential(0x00396C, [&] {
                track_fixture({.setup_d = d});
                busy_segments(d);
                // busy_segments makes only kinds $80 to $CF, so the band limit kinds are added
                // here, and after it because it rewrites these words. Neither step is a multiple
                // of 3, so they take turns in +2, +4 and +6.
                for (uint32_t i = 5; i < 256; i += 23) gb_ram16(seg(i, 6 - 2 * (i % 3)), uint16_t(0xD800 | i));
                for (uint32_t i = 9; i < 256; i += 29) gb_ram16(seg(i, 6 - 2 * (i % 3)), uint16_t(0xF600 | (i * 7)));
                for (uint32_t n = 0; n < 64; n++)
                  gb_ram16(gram::track_object_table + 16 * n, uint16_t((n * 37 & 0xFF) << 8));
              }),
              "")
        << d;
  }
}

}  // namespace
