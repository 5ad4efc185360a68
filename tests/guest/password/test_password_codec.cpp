// The password codec: every routine against its reference listing on the
// interpreter (spans allowed and refused), the encoder's characters against
// an encoder written from the record's layout, encode-then-validate over many
// states and tables, the edge cases of gathering, unpacking and the character
// arithmetic, and the cycle totals.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "password_fixture.h"
#include "runtime/cpu.h"

using namespace pwtest;

namespace {

// Exercises the password routines by address, one at a time and chained, on a record planted at
// kRecord. A typical test pokes the codec tables, plants state or record bytes, sets the registers
// last, calls through gb_call, then reads the record and g_cpu; the listing tests hand the same
// planting to gb_differential. encode and validate share that record, so validate must follow
// encode with no reset or refill between them. Expected values come from the model functions or
// from literal numbers. Refusing spans is bench-wide state that outlasts a call, so each use is
// undone afterwards, and TearDown undoes it when an ASSERT leaves a test early.
class PasswordCodec : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gb_setup_cart(kCart_guest_password_path, kTable.data(), uint32_t(kTable.size()))); }
  void TearDown() override { gb_allow_spans(); }
};

// Random record bytes (characters, bit strings and fields) from `seed`.
void random_record(uint32_t seed, uint32_t record = kRecord) {
  std::mt19937 rng(seed);
  // Whole words are written and the bound runs past the record's end, so the bytes just behind it
  // are random too. With a slot as the target, the fill covers far more than the slot's 16
  // characters.
  for (uint32_t i = 0; i < PasswordWork::size + 2; i += 2) gb_ram16(record + i, uint16_t(rng()));
}

// Encodes the state translated; leaves the record at kRecord.
void encode(const GameState& s, uint16_t track, uint32_t seed) {
  poke_state(s);
  registers(seed);
  // Set after registers, which would overwrite it. The track goes into the low word only, and the
  // upper half keeps what registers put there.
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000) | track;
  // A failing ASSERT here returns from this helper only; the calling test carries on with whatever
  // the record holds.
  ASSERT_EQ(gb_call(0x0234E6, GB_TRANSLATED), 0);
}

// Validates the record at kRecord translated with the given lowest group; D0.W.
uint16_t validate(int16_t min_group) {
  gb_ram16(kRecord + PasswordWork::min_group, uint16_t(min_group));
  // EXPECT rather than ASSERT, because a fatal gtest assertion cannot be used in a function that
  // returns a value.
  EXPECT_EQ(gb_call(0x023594, GB_TRANSLATED), 0);
  return uint16_t(g_cpu.D[0]);
}

// ---------------------------------------------------------------- listings

struct ListingCase {
  const char* name;
  uint32_t address;
  // Builds RAM and registers from the seed alone, so the same seed gives the same starting
  // machine. Registers come after the memory, and a case that needs a particular A1 sets it after
  // that.
  std::function<void(uint32_t seed)> fixture;
};

void codec_state(uint32_t seed) {
  // Keeps this generator apart from the one in random_record, which takes the seed itself: seeds
  // 1, 2 and 3 give 8, 15 and 22 here.
  std::mt19937 rng(seed * 7 + 1);
  GameState s = random_state(rng);
  // Of the seeds 1 to 3 in use only 3 gets here, and 3 % 2 picks the second player's money.
  if (seed % 3 == 0) s.money[seed % 2] = uint16_t(rng());  // wider than 10 bits
  poke_state(s);
  // For the entries that read the track from RAM. The gather and plain encode entries take it from
  // D0, which registers sets.
  gb_ram16(gram::track_index, uint16_t(rng()));
}

const ListingCase kListingCases[] = {
    {"gather", 0x023A12, [](uint32_t seed) { codec_state(seed); registers(seed); }},
    {"pack", 0x0235C6, [](uint32_t seed) { random_record(seed); registers(seed); }},
    {"unpack", 0x02371A, [](uint32_t seed) { random_record(seed); registers(seed); }},
    {"permute", 0x023884, [](uint32_t seed) { random_record(seed); registers(seed); }},
    {"inverse permutation", 0x0238D2, [](uint32_t seed) { random_record(seed); registers(seed); }},
    {"characters", 0x02392A, [](uint32_t seed) { random_record(seed); registers(seed); }},
    {"characters to bits", 0x02396A, [](uint32_t seed) { random_record(seed); registers(seed); }},
    {"encode", 0x0234E6, [](uint32_t seed) { codec_state(seed); random_record(seed); registers(seed); }},
    {"encode at track_index", 0x0234E2, [](uint32_t seed) { codec_state(seed); registers(seed); }},
    {"decode", 0x023586, [](uint32_t seed) { random_record(seed); registers(seed); }},
    {"record to slot", 0x023BE0,
     [](uint32_t seed) { random_record(seed); registers(seed); g_cpu.A[1] = gram::password_slot_2; }},
    {"slot to record", 0x023BF2,
     [](uint32_t seed) { random_record(seed, gram::password_slot_1); registers(seed); g_cpu.A[1] = gram::password_slot_1; }},
    {"power-on fill", 0x0234C6, [](uint32_t seed) { codec_state(seed); random_record(seed); registers(seed); }},
};

TEST_F(PasswordCodec, EveryRoutineAgreesWithItsListing) {
  for (const ListingCase& c : kListingCases)
    for (uint32_t seed : {1u, 2u, 3u})
      for (bool refuse : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed) + (refuse ? " spans refused" : ""));
        poke_tables(random_tables(seed));
        // An empty string means that the routine and its listing agree; otherwise the text tells
        // the difference.
        EXPECT_EQ(gb_differential(c.address, [&] {
                    c.fixture(seed);
                    if (refuse) gb_refuse_spans();
                  }),
                  "");
        // Without this the next pass, meant to run with spans allowed, would still have them
        // refused.
        gb_allow_spans();
      }
}

// The validation on an encoded password, on one with an empty position, on a
// tampered one and with a lowest group above the password's.
TEST_F(PasswordCodec, ValidationAgreesWithItsListing) {
  const uint32_t sites[] = {0x0235C0, 0x0235C4};
  // These are the validation's two exits, 0235C0 when it accepts and 0235C4 when it refuses. They
  // are registered for this test only and dropped at its end.
  gb_use_hook_sites(sites, 2);
  const struct {
    const char* name;
    std::function<void()> change;
  } cases[] = {
      {"accepted", [] {}},
      {"empty position 9", [] { gb_ram8(kRecord + 9, 0); }},
      {"tampered character", [] { gb_ram8(kRecord + 3, uint8_t(ram8(kRecord + 3) % 32 + 1)); }},
      {"group below the lowest", [] { gb_ram16(kRecord + PasswordWork::min_group, 16); }},
  };
  poke_tables(random_tables(11));
  for (const auto& c : cases)
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (refuse ? " spans refused" : ""));
      EXPECT_EQ(gb_differential(0x023594, [&] {
                  std::mt19937 rng(5);
                  // The password is made inside the fixture by a translated call, so it has to
                  // come before the change that spoils it. Track 37 is group 9, and the lowest
                  // group of 16 in the last case lies above every group a password can carry (0 to
                  // 15).
                  encode(random_state(rng), 37, 5);
                  gb_ram16(kRecord + PasswordWork::min_group, 0xFFFF);
                  // The tampered case steps a character round the range 1 to 32, so 5 becomes 6
                  // and 32 becomes 1. It therefore never becomes an empty position, which would be
                  // refused for another reason.
                  c.change();
                  // Encoding has left its own values in the registers, so they are planted afresh
                  // for the validation.
                  registers(6);
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
    }
  gb_use_hook_sites(nullptr, 0);
}

// ---------------------------------------------------------------- the whole codec

TEST_F(PasswordCodec, EncodedStatesValidateAndDecodeToWhatWasGathered) {
  for (uint32_t seed = 0; seed < 1000; ++seed) {
    SCOPED_TRACE(seed);
    gb_reset();
    const Tables t = random_tables(seed);
    poke_tables(t);
    std::mt19937 rng(seed);
    const GameState s = random_state(rng);
    // Six bits of track cover all sixteen groups, four tracks to each.
    const uint16_t track = uint16_t(rng() % 64);
    encode(s, track, seed);
    const std::array<uint16_t, 23> gathered = gathered_fields(s, track);
    const std::array<uint8_t, 16> chars = model_chars(model_packed(gathered), t);
    for (uint32_t i = 0; i < 16; ++i) ASSERT_EQ(ram8(kRecord + i), chars[i]) << "character " << i;
    ASSERT_EQ(validate(-1), 1);
    ASSERT_EQ(record_fields(kRecord), gathered);
    // D7.W holds the sum of the decoded fields, which has to equal the check carried in the
    // password for it to be accepted.
    ASSERT_EQ(uint16_t(g_cpu.D[7]), field_sum(gathered));
    ASSERT_EQ(ram16(kRecord + PasswordWork::check), field_sum(gathered));
  }
}

// A money word of 1,024 travels as its low 10 bits: the decoded sum no longer
// matches the check that was gathered with the whole word.
TEST_F(PasswordCodec, MoneyOf1024IsRefused) {
  poke_tables(random_tables(3));
  for (int player : {0, 1})
    for (uint16_t money : {1023, 1024}) {
      SCOPED_TRACE(std::to_string(player) + " " + std::to_string(money));
      gb_reset();
      GameState s;
      s.money[player] = money;
      encode(s, 8, 3);
      // 1,023 fills all ten bits and survives. 1,024 packs as 0, so the decoded sum falls 1,024
      // short of the check.
      EXPECT_EQ(validate(-1), money < 1024 ? 1 : 0);
    }
}

TEST_F(PasswordCodec, LowestGroupIsComparedSigned) {
  poke_tables(random_tables(4));
  const struct {
    uint16_t track;
    int16_t min_group;
    uint16_t accepted;
  } cases[] = {{20, 5, 1}, {23, 5, 1}, {16, 5, 0}, {19, 5, 0}, {0, -1, 1}, {60, -1, 1}, {60, 15, 1}, {56, 15, 0}};
  // The group is the track divided by four: 20 and 23 give 5 and pass a lowest group of 5, while
  // 16 and 19 give 4 and fail. The lowest group -1 is stored as FFFF; compared unsigned it would
  // refuse even group 15.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.track) + " from " + std::to_string(c.min_group));
    gb_reset();
    encode(GameState{}, c.track, 4);
    EXPECT_EQ(validate(c.min_group), c.accepted);
  }
}

TEST_F(PasswordCodec, TitleOptionThreeTravelsButIsRefused) {
  poke_tables(random_tables(5));
  GameState s;
  // Gathering keeps the low two bits, so 7 travels as 3.
  s.title = 7;
  encode(s, 0, 5);
  EXPECT_EQ(validate(-1), 0);
  EXPECT_EQ(ram16(kRecord + PasswordWork::title_option), 3);
  // As the sum agrees with the check, the refusal must come from the title value itself.
  EXPECT_EQ(uint16_t(g_cpu.D[7]), ram16(kRecord + PasswordWork::check)) << "the check itself matches";
}

// ---------------------------------------------------------------- gathering

TEST_F(PasswordCodec, GatheringTakesGroupFromTrackAndMasksTheOptions) {
  // The group is bits 2 to 5 of the track. Track 64 therefore wraps to group 0, and FFFF gives 15.
  const struct {
    uint16_t track, group;
  } tracks[] = {{0, 0}, {3, 0}, {4, 1}, {60, 15}, {63, 15}, {64, 0}, {0xFFFF, 15}};
  GameState s;
  s.players = 0xFFFF;
  s.title = 0xFFFF;
  s.money[0] = 0x8001;  // gathered and summed whole
  s.money[1] = 1023;
  for (uint8_t& o : s.options[0]) o = 0xFF;
  // 06 tells the two option masks apart: two bits leave 2 for the first eight options, three bits
  // leave 6 for the ninth.
  for (uint8_t& o : s.options[1]) o = 0x06;
  for (const auto& c : tracks) {
    SCOPED_TRACE(c.track);
    gb_reset();
    poke_state(s);
    registers(8);
    g_cpu.D[0] = 0x12340000 | c.track;
    g_cpu.D[1] = 0x56780000;
    ASSERT_EQ(gb_call(0x023A12, GB_TRANSLATED), 0);
    const std::array<uint16_t, 23> f = record_fields(kRecord);
    EXPECT_EQ(f[0], c.group);
    EXPECT_EQ(f[1], 1);
    EXPECT_EQ(f[2], 3);
    EXPECT_EQ(f[3], 0x8001);
    EXPECT_EQ(f[4], 1023);
    // The two players' options alternate in the record: the first player's option i is field 5 +
    // 2i and the second player's is the field after it.
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(f[5 + 2 * i], i < 8 ? 3 : 7) << i;
      EXPECT_EQ(f[6 + 2 * i], i < 8 ? 2 : 6) << i;
    }
    // The fields are summed as stored, after masking, with the money words whole. For group 15
    // that is 15 + 1 + 3 + 32,769 + 1,023 + 53 = 33,864, which still fits a word.
    const uint16_t sum = uint16_t(c.group + 1 + 3 + 0x8001 + 1023 + 8 * 3 + 7 + 8 * 2 + 6);
    EXPECT_EQ(ram16(kRecord + PasswordWork::check), sum);
    EXPECT_EQ(g_cpu.D[1], 0x56780000u | sum) << "D1.W the check, its upper word kept";
    EXPECT_EQ(g_cpu.D[0], 0x12340006u) << "D0.W the last value stored";
  }
}

// ---------------------------------------------------------------- unpacking

TEST_F(PasswordCodec, UnpackingAllZeroAndAllOneBits) {
  // With all bits set each field shows its width: check 15 bits, players 1, group 4, title 2,
  // money 10 for each player, sixteen options of 2 and two of 3, together 80. The sum leaves out
  // the check: 1 + 15 + 3 + 2 × 1,023 + 16 × 3 + 2 × 7 = 2,127.
  const struct {
    uint8_t fill;
    uint16_t check, players, group, title, money, option, ninth, sum;
  } cases[] = {{0x00, 0, 0, 0, 0, 0, 0, 0, 0}, {0xFF, 32767, 1, 15, 3, 1023, 3, 7, 2127}};
  for (const auto& c : cases)
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(std::to_string(c.fill) + (refuse ? " spans refused" : ""));
      gb_reset();
      // Random fields first, so that one the unpacking failed to write would keep a stray value.
      random_record(9);
      for (uint32_t i = 0; i < 10; ++i) gb_ram8(kRecord + PasswordWork::packed_bits + i, c.fill);
      registers(9);
      const M68kCpu before = g_cpu;
      if (refuse) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x02371A, GB_TRANSLATED), 0);
      gb_allow_spans();
      EXPECT_EQ(ram16(kRecord + PasswordWork::check), c.check);
      const std::array<uint16_t, 23> f = record_fields(kRecord);
      EXPECT_EQ(f[0], c.group);
      EXPECT_EQ(f[1], c.players);
      EXPECT_EQ(f[2], c.title);
      EXPECT_EQ(f[3], c.money);
      EXPECT_EQ(f[4], c.money);
      for (int i = 0; i < 18; ++i) EXPECT_EQ(f[5 + i], i < 16 ? c.option : c.ninth) << i;
      EXPECT_EQ(g_cpu.D[7], (before.D[7] & 0xFFFF0000) | c.sum);
      // What is left in the work register is part of the comparison too: FF leaves 7F80 in D0.W.
      EXPECT_EQ(g_cpu.D[0] & 0xFFFF, uint32_t(c.fill) << 7);
      EXPECT_EQ(g_cpu.D[1] & 0xFFFF, c.ninth);
      EXPECT_EQ(g_cpu.A[1], kRecord + PasswordWork::packed_bits);
      for (int r = 3; r <= 6; ++r) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
    }
}

// Any 80 bits unpack and pack again to the same 80 bits; packing overwrites
// every packed byte.
TEST_F(PasswordCodec, PackingUndoesUnpacking) {
  for (uint32_t seed = 0; seed < 50; ++seed) {
    SCOPED_TRACE(seed);
    gb_reset();
    random_record(seed);
    std::array<uint8_t, 10> bits{};
    for (uint32_t i = 0; i < 10; ++i) bits[i] = ram8(kRecord + PasswordWork::packed_bits + i);
    registers(seed);
    ASSERT_EQ(gb_call(0x02371A, GB_TRANSLATED), 0);
    // Scribbles over the packed bytes, so the original bits can only come back through the
    // unpacked fields.
    for (uint32_t i = 0; i < 10; ++i) gb_ram8(kRecord + PasswordWork::packed_bits + i, uint8_t(0xA5 ^ i));
    ASSERT_EQ(gb_call(0x0235C6, GB_TRANSLATED), 0);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ram8(kRecord + PasswordWork::packed_bits + i), bits[i]) << i;
    EXPECT_EQ(g_cpu.A[1], kRecord + PasswordWork::packed_bits);
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
  }
}

// ---------------------------------------------------------------- permutation and characters

TEST_F(PasswordCodec, OnePackedBitLandsWhereTheTableSays) {
  const Tables t = random_tables(12);
  poke_tables(t);
  // The first and last positions, both sides of the byte boundaries at 8 and 64, and two from the
  // middle.
  for (int k : {0, 1, 7, 8, 39, 63, 64, 79}) {
    SCOPED_TRACE(k);
    gb_reset();
    random_record(k);
    std::array<uint8_t, 80> packed{};
    packed[size_t(k)] = 1;
    const std::array<uint8_t, 10> bytes = to_bytes(packed);
    for (uint32_t i = 0; i < 10; ++i) gb_ram8(kRecord + PasswordWork::packed_bits + i, bytes[i]);
    registers(k);
    ASSERT_EQ(gb_call(0x023884, GB_TRANSLATED), 0);
    std::array<uint8_t, 80> want{};
    // The table is indexed by packed position and gives the permuted position.
    want[t.perm[size_t(k)]] = 1;
    const std::array<uint8_t, 10> want_bytes = to_bytes(want);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ram8(kRecord + PasswordWork::permuted_bits + i), want_bytes[i]) << i;
    // And back.
    for (uint32_t i = 0; i < 10; ++i) gb_ram8(kRecord + PasswordWork::packed_bits + i, 0xFF);
    // Takes the permuted bytes just written by the forward call. The packed bytes were set to FF,
    // so the routine has to clear bits as well as set them.
    ASSERT_EQ(gb_call(0x0238D2, GB_TRANSLATED), 0);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ram8(kRecord + PasswordWork::packed_bits + i), bytes[i]) << i;
  }
}

// With zero offsets: only permuted position 0 set gives character 0 = 17
// (group 16), the others 1; decoding takes code 33 as 1 and code 0 as 32.
TEST_F(PasswordCodec, CharacterArithmetic) {
  Tables t = random_tables(13);
  t.offsets.fill(0);
  poke_tables(t);
  gb_reset();
  random_record(13);
  // 80 sets the top bit of the first byte, which is also the top bit of the first five-bit group
  // and worth 16. A character is its group plus the offset plus 1, hence 17.
  for (uint32_t i = 0; i < 10; ++i) gb_ram8(kRecord + PasswordWork::permuted_bits + i, i == 0 ? 0x80 : 0);
  registers(13);
  ASSERT_EQ(gb_call(0x02392A, GB_TRANSLATED), 0);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ram8(kRecord + i), i == 0 ? 17 : 1) << i;

  // Decoding takes (code - 1 - offset) modulo 32. Code 5 with offset 36 gives -32, so group 0;
  // code FF with offset 1 gives 253, so group 29.
  const struct {
    uint8_t code, offset, group;
  } codes[] = {{1, 0, 0}, {33, 0, 0}, {32, 0, 31}, {0, 0, 31}, {17, 0, 16}, {1, 31, 1}, {5, 36, 0}, {0xFF, 1, 29}};
  for (const auto& c : codes) {
    SCOPED_TRACE(std::to_string(c.code) + " offset " + std::to_string(c.offset));
    t.offsets.fill(c.offset);
    poke_tables(t);
    gb_reset();
    for (uint32_t i = 0; i < 16; ++i) gb_ram8(kRecord + i, c.code);
    registers(14);
    ASSERT_EQ(gb_call(0x02396A, GB_TRANSLATED), 0);
    std::array<uint8_t, 80> bits{};
    // Each character supplies five bits, highest first, and sixteen of them fill the 80.
    for (int i = 0; i < 16; ++i)
      for (int b = 0; b < 5; ++b) bits[size_t(5 * i + b)] = uint8_t((c.group >> (4 - b)) & 1);
    const std::array<uint8_t, 10> want = to_bytes(bits);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(ram8(kRecord + PasswordWork::permuted_bits + i), want[i]) << i;
  }
}

// ---------------------------------------------------------------- cycle totals

TEST_F(PasswordCodec, CycleTotalsIncludingTheReturn) {
  // The permutation's cost depends on the data: 80 set bits add 3,680 cycles and 400 instructions,
  // so 46 cycles and 5 instructions a bit. Making characters costs the same for either fill.
  const struct {
    const char* name;
    uint32_t address;
    uint8_t fill;  // every byte of the record
    uint32_t cycles, insns;
  } cases[] = {
      {"gather", 0x023A12, 0x5A, 838, 92},        {"pack", 0x0235C6, 0x5A, 1198, 125},
      {"unpack", 0x02371A, 0x5A, 1082, 123},      {"permute, zero bits", 0x023884, 0x00, 4156, 513},
      {"permute, all ones", 0x023884, 0xFF, 7836, 913}, {"characters", 0x02392A, 0x00, 4212, 522},
      {"characters, all ones", 0x02392A, 0xFF, 4212, 522},
  };
  poke_tables(random_tables(15));
  for (const auto& c : cases)
    for (bool refuse : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (refuse ? " spans refused" : ""));
      gb_reset();
      for (uint32_t i = 0; i < PasswordWork::size; ++i) gb_ram8(kRecord + i, c.fill);
      registers(16);
      if (refuse) gb_refuse_spans();
      const uint32_t c0 = gb_cycles();
      const uint64_t i0 = gb_insns();
      ASSERT_EQ(gb_call(c.address, GB_TRANSLATED), 0);
      gb_allow_spans();
      // The same totals are demanded with spans refused, so the way memory is reached must not
      // change the timing.
      EXPECT_EQ(gb_cycles() - c0, c.cycles);
      EXPECT_EQ(gb_insns() - i0, 1 + c.insns) << "the bench's call, then the routine's";
    }
}

// ---------------------------------------------------------------- copies and the power-on fill

TEST_F(PasswordCodec, CopiesMoveSixteenCharacters) {
  for (uint32_t address : {0x023BE0u, 0x023BF2u}) {
    SCOPED_TRACE(address);
    gb_reset();
    random_record(17);
    random_record(18, gram::password_slot_1);
    registers(19);
    g_cpu.A[1] = gram::password_slot_1;
    const M68kCpu before = g_cpu;
    // One byte more than is copied, to catch a copy that runs on to a seventeenth.
    std::array<uint8_t, 17> rec{}, slot{};
    for (uint32_t i = 0; i < 17; ++i) rec[i] = ram8(kRecord + i), slot[i] = ram8(gram::password_slot_1 + i);
    ASSERT_EQ(gb_call(address, GB_TRANSLATED), 0);
    const bool out = address == 0x023BE0;
    // Both sides are compared with the source's old bytes, so this also shows that the source is
    // unchanged. The different seeds make a copy in the wrong direction visible.
    for (uint32_t i = 0; i < 16; ++i) {
      EXPECT_EQ(ram8(kRecord + i), out ? rec[i] : slot[i]) << i;
      EXPECT_EQ(ram8(gram::password_slot_1 + i), out ? rec[i] : slot[i]) << i;
    }
    EXPECT_EQ(ram8(kRecord + 16), rec[16]) << "nothing past the characters";
    EXPECT_EQ(ram8(gram::password_slot_1 + 16), slot[16]);
    EXPECT_EQ(g_cpu.A[1], gram::password_slot_1 + 16);
    EXPECT_EQ(g_cpu.D[0], (before.D[0] & 0xFFFF0000) | 16);
    // FFFF is what a DBRA counter holds once it has run out.
    EXPECT_EQ(g_cpu.D[7], (before.D[7] & 0xFFFF0000) | 0xFFFF);
  }
}

TEST_F(PasswordCodec, PowerOnFillWritesTheStartStatePasswordIntoBothSlots) {
  const Tables t = random_tables(20);
  poke_tables(t);
  std::mt19937 rng(20);
  const GameState s = random_state(rng);
  poke_state(s);
  gb_ram16(gram::track_index, 9);
  registers(21);
  // Cleared so that the buffer address expected in A0 afterwards can only come from the routine.
  g_cpu.A[0] = 0;
  ASSERT_EQ(gb_call(0x0234C6, GB_TRANSLATED), 0);
  const std::array<uint8_t, 16> want = model_chars(model_packed(gathered_fields(s, 9)), t);
  for (uint32_t i = 0; i < 16; ++i) {
    EXPECT_EQ(ram8(gram::password_slot_1 + i), want[i]) << i;
    EXPECT_EQ(ram8(gram::password_slot_2 + i), want[i]) << i;
    // The buffer served as the work record and still holds the characters after both copies.
    EXPECT_EQ(ram8(gram::decomp_buffer + i), want[i]) << i;
  }
  EXPECT_EQ(g_cpu.A[0], gram::decomp_buffer);
  EXPECT_EQ(g_cpu.A[1], 0xFF18C2u);
}

}  // namespace
