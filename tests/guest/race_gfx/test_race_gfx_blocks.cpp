// The decompressor and the track's graphics block loaders: each translation
// against its reference listing on the interpreter, the worked stream and the
// edge streams byte for byte, random streams against the host reference
// decoder, and the block loaders' records, slot maps and tile limit.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "race_gfx_fixture.h"

namespace {

using namespace race_gfx_fixture;

// Command by command: $04 copies four literals; $41 extends the byte series by four; $50 extends
// the word series by two words; $60 repeats the last byte three times; $70 repeats the last word
// twice; $8A copies 3 bytes from 13 back; $C4 $01 copies 5 from 4 back, so its last byte is one it
// has just written; $E0 $1D $00 copies 5 from 32 back; $00 ends the stream.
const std::vector<uint8_t> kWorked = {0x04, 0x01, 0x03, 0x05, 0x07, 0x41, 0x50, 0x03, 0xA0, 0xB0, 0xC0, 0x60,
                                      0x03, 0xD1, 0xD2, 0xD3, 0x70, 0x8A, 0xC4, 0x01, 0xE0, 0x1D, 0x00, 0x00};
const std::vector<uint8_t> kWorkedOut = {0x01, 0x03, 0x05, 0x07, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x13, 0x15, 0x17, 0xA0,
                                         0xB0, 0xC0, 0xC0, 0xC0, 0xC0, 0xD1, 0xD2, 0xD3, 0xD2, 0xD3, 0xD2, 0xD3, 0xA0,
                                         0xB0, 0xC0, 0xD3, 0xA0, 0xB0, 0xC0, 0xD3, 0x03, 0x05, 0x07, 0x09, 0x0B};

// The i >> 8 term keeps the pattern from repeating every 256 bytes: ramp(n)[0] is 0 and [256] is
// 1. A copy taken from a distance wrong by 256 therefore gives different bytes.
std::vector<uint8_t> ramp(size_t n, uint8_t mul = 7) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t(i * mul + (i >> 8));
  return v;
}

// ---------------------------------------------------------------- decompressor

TEST(RaceGfxUnpack, WorkedStreamGivesItsThirtyEightBytes) {
  setup_bench();
  for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
    gb_reset();
    unpack_fixture(kWorked);
    // Taken after the fixture has set the registers and before the call, because the call works on
    // g_cpu itself.
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(0x004512, mode), 0);
    EXPECT_EQ(peek_bytes(kDest, 38), kWorkedOut) << mode;
    EXPECT_EQ(glue_peek8(kDest + 38), 0u) << mode;  // nothing past the output
    EXPECT_EQ(g_cpu.A[0], kStream + 24) << mode;
    EXPECT_EQ(g_cpu.A[1], kDest + 38) << mode;
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0u) << mode;
    // D0-D3 and A3-A7 must come back unchanged; the registers left out of these two loops are not
    // compared here.
    for (int r : {0, 1, 2, 3}) EXPECT_EQ(g_cpu.D[r], before.D[r]) << mode << " D" << r;
    for (int r : {3, 4, 5, 6, 7}) EXPECT_EQ(g_cpu.A[r], before.A[r]) << mode << " A" << r;
  }
  // The host decoder is the yardstick of the tests below, so it is held to the worked bytes too.
  EXPECT_EQ(packed_reference_decode(kWorked).output, kWorkedOut);
}

// `before` is placed to end just below the destination, so that a stream may open with a command
// that refers back. `head` may be shorter than `length`, or empty, but not longer, since it is
// compared with the start of the output.
struct EdgeCase {
  const char* name;
  std::vector<uint8_t> before, stream;
  size_t length;                 // bytes written
  std::vector<uint8_t> head;     // the first of them, when the case fixes them
};

// 8194 bytes is the farthest a long copy reaches: 13 bits of distance plus 3, $1FFF + 3. It must
// stay defined above kEdges, whose initializers read it.
const std::vector<uint8_t> kFar = ramp(8194);

// Each case sits on a limit of one command form. The byte delta goes $F0, $F8, then $00 modulo
// 256; the word delta goes $FFF0, $FFF8, then $0000, which needs the carry into the high byte. $6F
// repeats a byte 15 + 3 times and $7F a word 15 + 2 times, hence 34 bytes. A long copy writes its
// last byte plus 5, so $FF gives 260; $FF $00 means distance $1F00 + 3 = 7939, and $FF $FF means
// 8194.
const EdgeCase kEdges[] = {
    {"end_alone", {}, {0x00}, 0, {}},
    {"overlapping_copy", {0x41, 0x42, 0x43}, {0xC8, 0x00, 0x00}, 6, {0x41, 0x42, 0x43, 0x41, 0x42, 0x43}},
    {"byte_delta_wraps", {0xF0, 0xF8}, {0x40, 0x00}, 3, {0x00, 0x08, 0x10}},
    {"word_delta_wraps", {0xFF, 0xF0, 0xFF, 0xF8}, {0x50, 0x00}, 4, {0x00, 0x00, 0x00, 0x08}},
    {"largest_byte_repeat", {0x5A}, {0x6F, 0x00}, 18, std::vector<uint8_t>(18, 0x5A)},
    {"largest_word_repeat", {0x12, 0x34}, {0x7F, 0x00}, 34, {0x12, 0x34, 0x12, 0x34}},
    {"largest_long_copy_near", kFar, {0xFF, 0x00, 0xFF, 0x00}, 260,
     std::vector<uint8_t>(kFar.end() - 7939, kFar.end() - 7939 + 8)},
    {"largest_long_copy_far", kFar, {0xFF, 0xFF, 0xFF, 0x00}, 260, std::vector<uint8_t>(kFar.begin(), kFar.begin() + 8)},
    {"literal_keeps_zero_bytes", {}, {0x03, 0x00, 0x00, 0x07, 0x00}, 3, {0x00, 0x00, 0x07}},
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name on a failure
// instead of a dump of the object's bytes.
void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class RaceGfxEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(RaceGfxEdge, MatchesByteForByte) {
  const EdgeCase& c = GetParam();
  setup_bench();
  // The table entry is first checked against the host decoder, so a wrong length or head stops the
  // case before any guest code runs.
  const PackedDecoded ref = packed_reference_decode(c.stream, c.before);
  ASSERT_EQ(ref.output.size(), c.length);
  ASSERT_TRUE(std::equal(c.head.begin(), c.head.end(), ref.output.begin()));
  unpack_fixture(c.stream, c.before);
  ASSERT_EQ(gb_call(0x004512, GB_TRANSLATED), 0);
  EXPECT_EQ(peek_bytes(kDest, c.length), ref.output);
  EXPECT_EQ(g_cpu.A[0], kStream + c.stream.size());
  EXPECT_EQ(g_cpu.A[1], kDest + c.length);
  // The setup is handed over as a function because the call above has already changed registers
  // and RAM.
  EXPECT_EQ(gb_differential(0x004512, [&] { unpack_fixture(c.stream, c.before); }), "");
}

// The case names become parts of test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Streams, RaceGfxEdge, ::testing::ValuesIn(kEdges),
                         [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

// Data with runs, repeats, deltas and repeated stretches, for the encoder.
std::vector<uint8_t> structured(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> d;
  while (d.size() < n) {
    const uint32_t kind = rng() % 6;
    const size_t len = 1 + rng() % 40;
    // The length is tested inside the run as well, so the result has exactly n bytes even when the
    // last run is cut short.
    for (size_t k = 0; k < len && d.size() < n; k++) {
      switch (kind) {
        case 0: d.push_back(uint8_t(rng())); break;
        case 1: d.push_back(d.empty() ? 0x11 : d.back()); break;
        // Continues a constant byte step: after 10, 13 comes 2 * 13 - 10 = 16. Two bytes must
        // exist already.
        case 2: d.push_back(uint8_t(d.size() > 1 ? 2 * d.back() - d[d.size() - 2] : 3)); break;
        case 3: d.push_back(d.size() > 2 ? d[d.size() - 2] : 0x22); break;
        // The size test keeps the index in range: with 301 bytes the farthest step back reads
        // d[1].
        default: d.push_back(d.size() > 300 ? d[d.size() - 1 - rng() % 300] : uint8_t(rng())); break;
      }
    }
  }
  return d;
}

TEST(RaceGfxUnpack, RandomDataRoundTripsThroughTheEncoderAndTheTranslation) {
  setup_bench();
  // The fixed seed gives the same twelve data sets on every run, so a reported round can be
  // repeated.
  std::mt19937 rng(33);
  for (int round = 0; round < 12; round++) {
    const std::vector<uint8_t> data = structured(rng, 200 + rng() % 3000);
    const std::vector<uint8_t> stream = packed_encode(data);
    const PackedDecoded ref = packed_reference_decode(stream);
    // These two checks cover the encoder and the host decoder alone; a failure here says nothing
    // about the translation.
    ASSERT_EQ(ref.output, data) << round;
    ASSERT_EQ(ref.consumed, stream.size()) << round;
    gb_reset();
    unpack_fixture(stream);
    ASSERT_EQ(gb_call(0x004512, GB_TRANSLATED), 0);
    EXPECT_EQ(peek_bytes(kDest, data.size()), data) << round;
    EXPECT_EQ(g_cpu.A[0], kStream + stream.size()) << round;
    EXPECT_EQ(g_cpu.A[1], kDest + data.size()) << round;
  }
}

// Random command sequences (any form, references below the destination
// included) decoded by the translation, by the listing and by the reference.
std::vector<uint8_t> random_stream(std::mt19937& rng) {
  std::vector<uint8_t> s;
  const int commands = 1 + int(rng() % 60);
  for (int i = 0; i < commands; i++) {
    uint8_t c = uint8_t(rng());
    // A zero command would end the stream early and leave the rest of it unread.
    if (c == 0) c = 1;
    s.push_back(c);
    // The operand count has to match the command: $01-$3F take that many literals, $E0 and up two
    // bytes, $C0-$DF one, $40-$BF none. With a wrong count the decoder would read commands as
    // operands, and could swallow the closing zero and run on past the stream.
    if (c < 0x40) {
      for (int k = 0; k < c; k++) s.push_back(uint8_t(rng()));
    } else if (c >= 0xE0) {
      s.push_back(uint8_t(rng()));
      s.push_back(uint8_t(rng()));
    } else if (c >= 0xC0) {
      s.push_back(uint8_t(rng()));
    }
  }
  s.push_back(0x00);
  return s;
}

TEST(RaceGfxUnpack, RandomStreamsAgreeWithTheReferenceAndTheListing) {
  setup_bench();
  std::mt19937 rng(0x4512);
  // As long as the farthest reference, so even a first command that reaches back 8194 bytes reads
  // known data.
  const std::vector<uint8_t> before = ramp(8194, 13);
  for (int round = 0; round < 16; round++) {
    const std::vector<uint8_t> stream = random_stream(rng);
    const PackedDecoded ref = packed_reference_decode(stream, before);
    gb_reset();
    unpack_fixture(stream, before, 0xFF8000);
    const M68kCpu entry = g_cpu;
    ASSERT_EQ(gb_call(0x004512, GB_TRANSLATED), 0);
    EXPECT_EQ(peek_bytes(0xFF8000, ref.output.size()), ref.output) << round;
    // The reference's own count is used here, and its output size below, because a random stream
    // has no length known in advance.
    EXPECT_EQ(g_cpu.A[0], kStream + ref.consumed) << round;
    EXPECT_EQ(g_cpu.A[1], 0xFF8000 + ref.output.size()) << round;
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0u) << round;
    for (int r : {0, 1, 2, 3}) EXPECT_EQ(g_cpu.D[r], entry.D[r]) << round;
    for (int r : {3, 4, 5, 6}) EXPECT_EQ(g_cpu.A[r], entry.A[r]) << round;
    // The first six rounds are also run against the listing; the other ten are compared with the
    // host decoder only.
    if (round < 6) {
      EXPECT_EQ(gb_differential(0x004512, [&] { unpack_fixture(stream, before, 0xFF8000); }), "") << round;
    }
  }
}

TEST(RaceGfxUnpack, OutputPastTheTopOfTheBusWraps) {
  setup_bench();
  // 38 bytes from $FFFFF0: 16 land at the top of work RAM, the rest wrap to
  // the cartridge at $000000 and are dropped there; A1 keeps counting.
  unpack_fixture(kWorked, {}, 0xFFFFF0);
  ASSERT_EQ(gb_call(0x004512, GB_TRANSLATED), 0);
  // The worked output up to the fourth $C0 fits below the top of the bus, so only these bytes can
  // be read back.
  EXPECT_EQ(peek_bytes(0xFFFFF0, 16), std::vector<uint8_t>(kWorkedOut.begin(), kWorkedOut.begin() + 16));
  // That is $01000016: the register is not cut to 24 bits although the bus address is.
  EXPECT_EQ(g_cpu.A[1], 0xFFFFF0u + 38);
  EXPECT_EQ(peek_bytes(0xFF0000, 4), std::vector<uint8_t>(4, 0));  // not a 16-bit wrap inside work RAM
  EXPECT_EQ(gb_differential(0x004512, [] { unpack_fixture(kWorked, {}, 0xFFFFF0); }), "");
}

// ---------------------------------------------------------------- block loaders

const std::vector<Entry> kMixedList = {
    {0, 5, 0xFF7000, kBlocks, 0x0E1000},
    {1, 6, 0xFF700A, 0, 0x0E2000},
    {7, 3, 0xFF7014, 0, 0x0E3000},
    {0, 5, 0xFF701E, kBlocks + 0x1000, 0x0E4000},
};

// Two of the four entries load blocks. The tile cursor goes $1CD, $1CF, $1D3 and the RAM cursor
// $FF973C, $FF974C, $FF975E, the last step being $12 because the odd length $13 is rounded down.
void mixed_fixture() {
  track_fixture(kMixedList);
  list_blocks({block(2, 0x10, 1), block(4, 0x13, 2)});
}

// Sets up the bench anew for each test. The helper is static so that the setup lambdas, which
// capture nothing, can call it.
class RaceGfxBlocks : public ::testing::Test {
 protected:
  void SetUp() override { setup_bench(); }
  // The listing's DMA stand-in in both runs of a differential.
  static void via_standin_dma() { gb_override(0x0010EC, gb_via_dispatcher<0x0010EC>); }
};

TEST_F(RaceGfxBlocks, TranslationsMatchTheListings) {
  gb_use_table(kStandinTable.data(), uint32_t(kStandinTable.size()));
  struct Case {
    const char* name;
    uint32_t address;
    std::function<void()> setup;
  } cases[] = {
      {"base_block", 0x0021B6, [] { track_fixture({}); via_standin_dma(); }},
      {"list_mixed", 0x00224A, [] { mixed_fixture(); via_standin_dma(); }},
      {"list_empty", 0x00224A, [] { track_fixture({}); via_standin_dma(); }},
      {"entry_pair", 0x002282, [] {
         mixed_fixture(); via_standin_dma();
         // Set after mixed_fixture, which seeds the registers anew through machine() and would
         // overwrite these values.
         g_cpu.D[7] = 0x12340080; g_cpu.D[6] = 0x00000002; g_cpu.A[2] = 0xFF7100; g_cpu.D[4] = 0x0E5000;
       }},
  };
  for (const Case& c : cases) EXPECT_EQ(gb_differential(c.address, c.setup), "") << c.name;
}

TEST_F(RaceGfxBlocks, BaseBlockRecordsShareOneCopyAndOneTile) {
  track_fixture({});
  // A non-zero fill in every slot, so that the zeros expected below can only come from the call.
  for (uint32_t s = 0; s < 260; s++) gb_ram32(0xFF2B36 + 4 * s, 0x12345678);
  ASSERT_EQ(gb_call(0x0021B6, GB_TRANSLATED), 0);
  for (uint32_t s = 0; s < 260; s++) ASSERT_EQ(ram32(0xFF2B36 + 4 * s), 0u) << s;
  // The steps between the tables are $80, $84 and $80, so the addresses are listed rather than
  // computed from a stride.
  const uint32_t tables[4] = {0x0E0000, 0x0E0080, 0x0E0104, 0x0E0184};
  for (uint32_t i = 0; i < 4; i++) {
    EXPECT_EQ(ram32(0xFF8E94 + 10 * i), 0xFF973Cu);
    EXPECT_EQ(ram32(0xFF8E94 + 10 * i + 4), tables[i]);
    EXPECT_EQ(ram16(0xFF8E94 + 10 * i + 8), 0x1CDu);
  }
  EXPECT_EQ(ram32(0xFF16A6), 0xFF8E94u);
  // Both cursors move once, by the block's $20 RAM bytes and 3 tiles, although four records were
  // written.
  EXPECT_EQ(ram32(0xFF2300), 0xFF973Cu + 0x20);
  EXPECT_EQ(ram16(0xFF22F8), 0x1CD + 3);
  const std::vector<uint8_t> b = block(3, 0x20, 0x40);
  // The RAM part starts with the block's 8-byte header, which its length counts.
  EXPECT_EQ(peek_bytes(0xFF973C, 0x20), std::vector<uint8_t>(b.begin(), b.begin() + 0x20));
  for (uint32_t i = 0; i < 3 * 32; i++)  // tiles by DMA at tile $1CD
    ASSERT_EQ(g_machine.vdp.vram[0x1CD * 32 + i], b[0x20 + i]) << i;
}

TEST_F(RaceGfxBlocks, ListStartingWithTheEndMarkWritesNoRecord) {
  track_fixture({});
  // Clears the fixture's fill value here, so the mark must be written by the call.
  gb_ram32(0xFF2D76, 0);
  ASSERT_EQ(gb_call(0x00224A, GB_TRANSLATED), 0);
  EXPECT_EQ(ram32(0xFF2D76), 0xFF8D86u);
  // $FF2D76 lies inside actor_part_slots: slot 144 takes the mark as well
  for (uint32_t s = 0; s < 260; s++)
    ASSERT_EQ(ram32(0xFF2B36 + 4 * s), s == 144 ? 0xFF8D86u : 0xDEAD0000 + s) << s;
  EXPECT_EQ(ram32(0xFF2300), 0xFF973Cu);
}

TEST_F(RaceGfxBlocks, ListEntriesWriteRecordsSlotsAndPairs) {
  mixed_fixture();
  // A record holds the RAM place at +0, the table at +4 and the tile number at +8. The places are
  // the cursors as they stood before the entry's own block was loaded, so an entry that loads
  // nothing names the same places as the next block loaded: entries two, three and four all get
  // $FF974C and $1CF.
  ASSERT_EQ(gb_call(0x00224A, GB_TRANSLATED), 0);
  // first block: 2 tiles, L = $10
  EXPECT_EQ(ram32(0xFF7000), 0xFF973Cu);
  EXPECT_EQ(ram32(0xFF7004), 0x0E1000u);
  EXPECT_EQ(ram16(0xFF7008), 0x1CDu);
  // mode 1: the next block's places, nothing loaded
  EXPECT_EQ(ram32(0xFF700A), 0xFF974Cu);
  EXPECT_EQ(ram16(0xFF7012), 0x1CFu);
  // mode 7 slot 3: record and the pair, nothing loaded
  EXPECT_EQ(ram32(0xFF7014), 0xFF974Cu);
  EXPECT_EQ(ram16(0xFF701C), 0x1CFu);
  EXPECT_EQ(glue_peek8(0xFF8C7F), 7u);
  EXPECT_EQ(glue_peek8(0xFF8C83), 3u);
  // second block: odd L = $13 copies $12 bytes; its tiles from offset $12
  EXPECT_EQ(ram32(0xFF701E), 0xFF974Cu);
  EXPECT_EQ(ram16(0xFF7026), 0x1CFu);
  EXPECT_EQ(ram32(0xFF2300), 0xFF974Cu + 0x12);
  EXPECT_EQ(ram16(0xFF22F8), 0x1CF + 4);
  const std::vector<uint8_t> b = block(4, 0x13, 2);
  // The nineteenth byte must still be zero, which shows that the odd last byte was not copied.
  EXPECT_EQ(peek_bytes(0xFF974C, 0x13),
            [&] { std::vector<uint8_t> v(b.begin(), b.begin() + 0x12); v.push_back(0); return v; }());
  for (uint32_t i = 0; i < 4 * 32; i++) ASSERT_EQ(g_machine.vdp.vram[0x1CF * 32 + i], b[0x12 + i]) << i;
  // slots: the later entry for slot 5 stays; slot 6 and 3 from their entries
  EXPECT_EQ(ram32(0xFF2B36 + 4 * 5), 0xFF701Eu);
  EXPECT_EQ(ram32(0xFF2B36 + 4 * 6), 0xFF700Au);
  EXPECT_EQ(ram32(0xFF2B36 + 4 * 3), 0xFF7014u);
  EXPECT_EQ(ram32(0xFF2D76), 0xFF8D86u);
}

TEST_F(RaceGfxBlocks, PairOnlyEntryLoadsNothing) {
  // Unlike the mode 7 entry of the mixed list, this one points at a real block, so a load by
  // mistake would move the cursors checked below.
  track_fixture({{7, 3, 0xFF7000, kBlocks, 0x0E3000}});
  list_blocks({block(2, 0x10, 1)});
  ASSERT_EQ(gb_call(0x00224A, GB_TRANSLATED), 0);
  EXPECT_EQ(glue_peek8(0xFF8C7F), 7u);
  EXPECT_EQ(glue_peek8(0xFF8C83), 3u);
  EXPECT_EQ(ram32(0xFF2300), 0xFF973Cu);
  EXPECT_EQ(ram16(0xFF22F8), 0x1CDu);
  // The block's first word is $0001 with seed 1, so an unpacked copy here would not read as zero.
  EXPECT_EQ(ram16(0xFF9F3C), 0u);  // nothing unpacked
}

// A block that brings the cursor to exactly $5C0 loads.
TEST_F(RaceGfxBlocks, BlockReachingTheTileLimitLoads) {
  track_fixture({{0, 1, 0xFF7000, kBlocks, 0}});
  list_blocks({block(2, 0x10, 1)});
  // $5BE plus the block's 2 tiles gives $5C0, the last value that is accepted.
  gb_ram16(0xFF22F8, 0x5BE);
  ASSERT_EQ(gb_call(0x00224A, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(0xFF22F8), 0x5C0u);
  // Offset $10 is the first tile byte, right after the RAM part: $10 * 3 + 1 = $31, expected in
  // VRAM at $B7C0.
  EXPECT_EQ(g_machine.vdp.vram[0x5BE * 32 + 0], block(2, 0x10, 1)[0x10]);
}

// One tile more: colour 0 red (the listing on the interpreter shows it), and
// the translation stops the process at the ILLEGAL instruction.
TEST_F(RaceGfxBlocks, OneTileMoreTurnsColourZeroRed) {
  track_fixture({{0, 1, 0xFF7000, kBlocks, 0}});
  list_blocks({block(2, 0x10, 1)});
  gb_ram16(0xFF22F8, 0x5BF);
  // Starts colour 0 as white, so the red $000E must have been written during the call.
  g_machine.vdp.cram[0] = 0x0EEE;
  EXPECT_NE(gb_call(0x00224A, GB_INTERPRETED), 0);
  EXPECT_EQ(g_machine.vdp.cram[0], 0x000Eu);
  // $5BF + 2: the tile cursor is already stored when the limit stops the run.
  EXPECT_EQ(ram16(0xFF22F8), 0x5C1u);
  EXPECT_EQ(ram32(0xFF2300), 0xFF974Cu);  // the RAM part went before the test
}

TEST(RaceGfxBlocksDeath, OneTileMoreStopsAtTheIllegalInstruction) {
  // In this style the child process runs the test again from its start instead of continuing from
  // a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The whole setup stands inside the statement, so it happens in the child that dies. The child's
  // memory is lost with it, so only the message can be matched here; colour and cursors are
  // checked in the interpreted test above.
  EXPECT_DEATH(
      {
        setup_bench();
        track_fixture({{0, 1, 0xFF7000, kBlocks, 0}});
        list_blocks({block(2, 0x10, 1)});
        gb_ram16(0xFF22F8, 0x5BF);
        gb_call(0x00224A, GB_TRANSLATED);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=0022F6 opcode=4AFC");
}

}  // namespace
