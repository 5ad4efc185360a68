// The track generator's random step and the track data routines: the worked
// steps of the generator, its kept registers and exit flags; the record's
// parameters and seed; the track block's segment counts, entry indices and
// bends, the dashboard pairs; and the divide-by-zero stop of a stretch of 0.
// Each translation is also run against its listing on the interpreter.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/glue.h"
#include "track_fixture.h"

namespace {

using namespace track_fixture;

// ---------------------------------------------------------------- random step

void rng_state(uint32_t s0, uint32_t s1, uint32_t s2, uint32_t s3) {
  for (uint32_t i = 0; i < 4; i++) gb_ram32(gram::track_rng_state + 4 * i, i == 0 ? s0 : i == 1 ? s1 : i == 2 ? s2 : s3);
}

TEST(TrackRng, ZeroSeedGivesTheWorkedSteps) {
  setup_bench();
  machine();
  rng_state(0, 0, 0, 0);
  const uint32_t d1 = g_cpu.D[1], a0 = g_cpu.A[0];
  ASSERT_EQ(gb_call(0x0036E2, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 304u);
  EXPECT_EQ(g_cpu.D[0], 0x520A0FE2u);
  EXPECT_EQ(ram32(gram::track_rng_state), 0x736FA41Fu);
  EXPECT_EQ(ram32(gram::track_rng_state + 4), 0x8693DD78u);
  EXPECT_EQ(ram32(gram::track_rng_state + 8), 0x0D19EEBAu);
  EXPECT_EQ(ram32(gram::track_rng_state + 12), 0x520A0FE2u);
  EXPECT_EQ(g_cpu.SR & (SR_N | SR_Z | SR_V | SR_C), 0u);
  EXPECT_EQ(g_cpu.D[1], d1);
  EXPECT_EQ(g_cpu.A[0], a0);
  EXPECT_EQ(g_cpu.A[7], kSp);
  ASSERT_EQ(gb_call(0x0036E2, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[0], 0xAB319016u);
  EXPECT_EQ(ram32(gram::track_rng_state), 0xE6DF483Eu);
  EXPECT_EQ(ram32(gram::track_rng_state + 4), 0x80975F10u);
  EXPECT_EQ(ram32(gram::track_rng_state + 8), 0x14375F0Cu);
  EXPECT_EQ(g_cpu.SR & (SR_N | SR_Z | SR_V | SR_C), uint32_t(SR_N));
  EXPECT_EQ(g_cpu.D[1], d1);
  EXPECT_EQ(g_cpu.A[0], a0);
}

// The carry out of the last addition stays in X; the next step starts from X
// clear, so it never reaches the following value.
TEST(TrackRng, LastCarryStaysInXAndIsNotCarriedIntoTheNextStep) {
  setup_bench();
  machine();
  rng_state(0, 0, 0, 0xF0000000);  // S3 + K3 + the running sum overflows
  g_cpu.SR |= SR_X;
  ASSERT_EQ(gb_call(0x0036E2, GB_TRANSLATED), 0);
  EXPECT_NE(g_cpu.SR & SR_X, 0u);
  const uint32_t s[4] = {ram32(gram::track_rng_state), ram32(gram::track_rng_state + 4),
                         ram32(gram::track_rng_state + 8), ram32(gram::track_rng_state + 12)};
  // The same state with X set or clear on entry gives the same next value.
  uint32_t next[2];
  for (int x = 0; x < 2; x++) {
    machine();
    rng_state(s[0], s[1], s[2], s[3]);
    g_cpu.SR = uint16_t(x ? (g_cpu.SR | SR_X) : (g_cpu.SR & ~SR_X));
    ASSERT_EQ(gb_call(0x0036E2, GB_TRANSLATED), 0);
    next[x] = g_cpu.D[0];
  }
  EXPECT_EQ(next[0], next[1]);
}

// S3 chosen so that the chain ends at exactly 2^32: D0 = 0 with Z and X set.
TEST(TrackRng, ResultZeroSetsZAndTheCarryX) {
  setup_bench();
  machine();
  rng_state(0, 0, 0, 0xADF5F01E);
  ASSERT_EQ(gb_call(0x0036E2, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[0], 0u);
  EXPECT_EQ(g_cpu.SR & 0x1F, uint32_t(SR_X | SR_Z));
  EXPECT_EQ(gb_differential(0x0036E2, [] {
              machine();
              rng_state(0, 0, 0, 0xADF5F01E);
            }),
            "");
}

// With the budget too low for the four blocks as one span the step runs
// instruction by instruction: the same charge, registers, flags and memory.
TEST(TrackRng, SameStepWithTheRegisterSpanAllowedAndRefused) {
  setup_bench();
  for (uint32_t s3 : {0x12345678u, 0xF0000000u}) {
    gb_reset();
    machine();
    rng_state(0x89ABCDEF, 0xFFFFFFFF, 0x80000000, s3);
    const uint64_t spans = g_native_span_count;
    ASSERT_EQ(gb_call(0x0036E2, GB_TRANSLATED), 0);
    EXPECT_EQ(g_native_span_count, spans + 1);
    EXPECT_EQ(gb_cycles(), 304u);
    const GbState fast = gb_capture();

    gb_reset();
    machine();
    rng_state(0x89ABCDEF, 0xFFFFFFFF, 0x80000000, s3);
    gb_refuse_spans();
    ASSERT_EQ(duravur_native_register_span_ready(208), 0);
    const uint32_t c0 = gb_cycles();
    ASSERT_EQ(gb_call(0x0036E2, GB_TRANSLATED), 0);
    gb_allow_spans();
    EXPECT_EQ(g_native_span_count, spans + 1);
    EXPECT_EQ(gb_cycles() - c0, 304u);
    EXPECT_EQ(gb_diff(fast, gb_capture()), "");
  }
}

TEST(TrackRng, RandomStatesMatchTheListing) {
  setup_bench();
  std::mt19937 rng(36);
  for (int round = 0; round < 40; round++) {
    const uint32_t s0 = rng(), s1 = rng(), s2 = rng(), s3 = round < 20 ? rng() : 0xFFFFFFFFu - rng() % 0x1000;
    const uint16_t sr = uint16_t(0x2700 | (rng() & 0x1F));
    EXPECT_EQ(gb_differential(0x0036E2, [&] {
                machine(uint32_t(round));
                rng_state(s0, s1, s2, s3);
                g_cpu.SR = sr;
              }),
              "")
        << round;
  }
}

// ---------------------------------------------------------------- record fields and seed

TEST(TrackData, RecordFieldsSeedAndTablePointer) {
  setup_bench();
  Track t;
  t.lap = 0xFE;
  t.ramp = 0x81;
  t.steep = 3;
  t.density = 0x90;
  t.spacing = 0xA5;
  t.seed = 0xCAFEF00D;
  track_machine(t);
  gb_ram16(gram::generation_start_index, 0x5555);
  gb_ram32(gram::segment_table_ptr, 0x11111111);
  ASSERT_EQ(gb_call(0x00373C, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 284u);
  const std::pair<uint32_t, uint16_t> words[] = {{gram::lap_param, 0xFE},           {gram::profile_ramp_param, 0x81},
                                                 {gram::profile_steep_param, 3},    {gram::actor_density_param, 0x90},
                                                 {gram::actor_spacing_param, 0xA5}, {gram::generation_start_index, 0}};
  for (auto [address, value] : words) EXPECT_EQ(ram16(address), value) << std::hex << address;
  EXPECT_EQ(ram32(gram::track_seed_copy), 0xCAFEF00Du);
  for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(ram32(gram::track_rng_state + 4 * i), 0xCAFEF00Du);
  EXPECT_EQ(ram32(gram::segment_table_ptr), gram::segment_table);
  EXPECT_EQ(g_cpu.D[0], 0xCAFEF00Du);
  EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 0xA5u);
  EXPECT_EQ(g_cpu.A[0], gram::segment_table);
  EXPECT_EQ(g_cpu.A[1], kTrack);
  EXPECT_EQ(gb_differential(0x00373C, [&] { track_machine(t); }), "");
}

// ---------------------------------------------------------------- track block

struct BlockCase {
  const char* name;
  uint16_t n, stretch;
  uint16_t count;
};

const BlockCase kBlocks[] = {
    {"n60_stretch256", 60, 256, 60},   {"n60_stretch128", 60, 128, 120}, {"n61_stretch256_odd", 61, 256, 60},
    {"n100_stretch300", 100, 300, 84}, {"n300_stretch256", 300, 256, 44},
};

void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

// The decompressor's own charge for the fixture's block.
uint32_t unpack_cycles(const Track& t) {
  gb_reset();
  track_machine(t);
  g_cpu.A[0] = kBlock;
  g_cpu.A[1] = gram::decomp_buffer;
  EXPECT_EQ(gb_call(0x004512, GB_TRANSLATED), 0);
  return gb_cycles();
}

uint32_t odd_quotient(const BlockCase& c) { return ((uint32_t(c.n) * 256) & 0xFFFF) / c.stretch & 1; }

class TrackBlock : public ::testing::TestWithParam<BlockCase> {
 protected:
  void SetUp() override { setup_bench(); }
  Track track() const {
    Track t;
    t.n = GetParam().n;
    t.stretch = GetParam().stretch;
    t.curves[3] = 5;
    t.curves[6] = -128;
    for (uint32_t i = 0; i < t.n; i++) t.c.push_back(uint8_t(i % 3 == 0 ? 0xF3 : i % 3 == 1 ? 0x06 : (i * 5) & 0x7F));
    return t;
  }
};

TEST_P(TrackBlock, SegmentCountAndTheBendOfEachSegmentsEntry) {
  const BlockCase& c = GetParam();
  const Track t = track();
  const uint32_t unpack = unpack_cycles(t);
  gb_reset();
  track_machine(t);
  fill_segments(0x5A);
  ASSERT_EQ(gb_call(0x0037EA, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 476 + 78 * c.count + 4 * odd_quotient(c) + unpack);
  EXPECT_EQ(ram16(gram::segment_count), c.count);
  for (uint32_t i = 0; i < c.count; i++) {
    const uint32_t entry = i * c.stretch / 256;
    const int8_t bend = t.curves[t.c[entry] & 15];
    EXPECT_EQ(seg_s8(i, TrackSegment::curve_step), int8_t(uint8_t(-uint8_t(bend)))) << "segment " << i;
    EXPECT_EQ(glue_peek8(seg(i, 1)), uint8_t((16 * i + 1) * 13 + 0x5A + ((16 * i + 1) >> 9))) << i;  // untouched
  }
  EXPECT_EQ(glue_peek8(seg(c.count)), 0u);  // the record after the last
  EXPECT_EQ(g_cpu.A[1], seg(c.count));
  EXPECT_EQ(g_cpu.A[2], kCurves);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(g_cpu.A[7], kSp);
  EXPECT_EQ(gb_differential(0x0037EA, [&] { track_machine(t); fill_segments(0x5A); }), "");
}

TEST_P(TrackBlock, DashboardPairsFollowTheSameEntries) {
  const BlockCase& c = GetParam();
  const Track t = track();
  const uint32_t unpack = unpack_cycles(t);
  gb_reset();
  track_machine(t);
  const std::vector<uint8_t> block = block_bytes(t);
  ASSERT_EQ(gb_call(0x00378C, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 400 + 62 * c.count + 4 * odd_quotient(c) + unpack);
  for (uint32_t i = 0; i < c.count; i++) {
    const uint32_t entry = i * c.stretch / 256;
    EXPECT_EQ(glue_peek8(gram::segment_byte_pairs + 2 * i), block[6 + entry]) << i;
    EXPECT_EQ(glue_peek8(gram::segment_byte_pairs + 2 * i + 1), block[6 + t.n + entry]) << i;
  }
  EXPECT_EQ(glue_peek16(gram::segment_byte_pairs + 2 * c.count), 0u);  // nothing past the last pair
  EXPECT_EQ(g_cpu.A[2], gram::segment_byte_pairs + 2 * c.count);
  EXPECT_EQ(gb_differential(0x00378C, [&] { track_machine(t); }), "");
}

INSTANTIATE_TEST_SUITE_P(Blocks, TrackBlock, ::testing::ValuesIn(kBlocks),
                         [](const ::testing::TestParamInfo<BlockCase>& i) { return std::string(i.param.name); });

// Curve code $F3 reads entry 3 (5, stored as -5); an entry of -128 stays -128.
TEST(TrackData, CurveCodeUsesItsLowBitsAndMinus128StaysMinus128) {
  setup_bench();
  Track t;
  t.n = 4;
  t.curves[3] = 5;
  t.curves[6] = -128;
  t.c = {0xF3, 0x06, 0x16, 0x03};
  track_machine(t);
  ASSERT_EQ(gb_call(0x0037EA, GB_TRANSLATED), 0);
  ASSERT_EQ(ram16(gram::segment_count), 4u);
  const int8_t want[4] = {-5, -128, -128, -5};
  for (uint32_t i = 0; i < 4; i++) EXPECT_EQ(seg_s8(i, 0), want[i]) << i;
}

// A stretch of 0 stops the machine with the divide-by-zero trap at the DIVU.
TEST(TrackDataDeath, StretchZeroTakesTheDivideByZeroTrap) {
  struct Site {
    uint32_t routine;
    const char* text;
  };
  const Site sites[] = {{0x0037EA, "\\[ILLEGAL\\] m68k trap vec=5 pc=00381C opcode=0000 \xE2\x80\x94 abort"},
                        {0x00378C, "\\[ILLEGAL\\] m68k trap vec=5 pc=0037C2 opcode=0000 \xE2\x80\x94 abort"}};
  const auto saved = g_m68k_access_hooks.crash_report;
  g_m68k_access_hooks.crash_report = nullptr;
  for (const Site& s : sites) {
    EXPECT_DEATH(
        {
          setup_bench();
          Track t;
          t.stretch = 0;
          track_machine(t);
          gb_call(s.routine, GB_TRANSLATED);
        },
        s.text);
  }
  g_m68k_access_hooks.crash_report = saved;
}

}  // namespace
