// Generation step 1, the height profile: a track without ramps, the closing
// pass on a scripted rising end, and hundreds of random records checked for
// the profile's invariants and against the listing on the interpreter.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "track_fixture.h"

namespace {

using namespace track_fixture;

// The RAM the profile step reads, as the build leaves it before the step.
void profile_machine(uint16_t count, uint8_t ramp, uint8_t steep, uint32_t seed) {
  machine();
  fill_segments(0xA7);
  gb_ram16(gram::segment_count, count);
  gb_ram32(gram::segment_table_ptr, gram::segment_table);
  gb_ram16(gram::generation_start_index, 0);
  gb_ram16(gram::profile_ramp_param, ramp);
  gb_ram16(gram::profile_steep_param, steep);
  for (uint32_t i = 0; i < 4; i++) gb_ram32(gram::track_rng_state + 4 * i, seed);
}

int8_t level(uint32_t i) { return seg_s8(i, TrackSegment::profile_level); }
int8_t step(uint32_t i) { return seg_s8(i, TrackSegment::profile_step); }

TEST(TrackProfile, NoRampsLeaveEveryStepAndLevelZero) {
  setup_bench();
  const uint16_t count = 60;
  profile_machine(count, 0, 99, 0x31415926);
  ASSERT_EQ(gb_call(0x002E4E, GB_TRANSLATED), 0);
  for (uint32_t i = 0; i < count + 2u; i++) {
    EXPECT_EQ(step(i), 0) << i;
    EXPECT_EQ(level(i), 0) << i;
  }
  // The chances, flat start, (count - 16) / 2 holds at level 0 (no draw but
  // the section's own), the loop tests (one of them equal), the closing pass.
  const uint32_t sections = (count - 16) / 2;
  const uint32_t hold = 14 + 4 + 54 * 2 + 16;
  const uint32_t expected = 4 * 234 + 36 + 18 + (14 + 4 + 54 * 18 + 16) + sections * (48 + 304 + 22 + hold + 32) -
                            10 + 54 + 62 + 26 + 2 * 76 + 16;
  EXPECT_EQ(gb_cycles(), expected);
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, count + 2u);
  EXPECT_EQ(gb_differential(0x002E4E, [&] { profile_machine(count, 0, 99, 0x31415926); }), "");
}

// The random step as a script of bytes, for a profile the generator's own
// values would take long to find.
std::vector<uint8_t> s_script;
size_t s_next;
void scripted_random() {
  GLUE_ENTER();
  g_cpu.D[0] = s_next < s_script.size() ? s_script[s_next++] : 0xFF;
  glue_charge(304);
  GLUE_RTS(0);
}

// A ramp of 6 records up from level 0 after the flat start ends the track
// with levels 2, 3, 4; the closing pass walks back to distance 3 and brings
// the level down: 2, 1, 0, 0, 0 with steps -1, -1, 0, 0.
TEST(TrackProfile, ClosingPassBringsARisingEndBackToZero) {
  setup_bench();
  const uint16_t count = 23;
  profile_machine(count, 100, 100, 0);  // chances: start 192, extend 192, outward 128, steepen 192
  s_script = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00};  // ramp; length 4, 6, stop; step 1; reversed: upwards
  s_next = 0;
  gb_override(0x0036E2, scripted_random);
  ASSERT_EQ(gb_call(0x002E4E, GB_TRANSLATED), 0);
  EXPECT_EQ(s_next, s_script.size());
  for (uint32_t i = 0; i < 20; i++) EXPECT_EQ(level(i), i < 18 ? 0 : int(i) - 18) << i;
  const int8_t levels[] = {2, 1, 0, 0, 0}, steps[] = {-1, -1, 0, 0};
  for (uint32_t k = 0; k < 5; k++) EXPECT_EQ(level(count - 3 + k), levels[k]) << k;
  for (uint32_t k = 0; k < 4; k++) EXPECT_EQ(step(count - 3 + k), steps[k]) << k;
  EXPECT_EQ(step(count - 4), 1);
}

// Hundreds of records (parameters below 140): levels in -12..11, a flat
// start, level 0 where the track joins its start, every step the difference
// of the levels; and the same table as the listing's.
TEST(TrackProfile, RandomRecordsKeepTheProfilesInvariantsAndMatchTheListing) {
  setup_bench();
  std::mt19937 rng(108);
  for (int round = 0; round < 300; round++) {
    const uint16_t count = uint16_t(20 + 2 * (rng() % 111));
    const uint8_t ramp = uint8_t(rng() % 140), steep = uint8_t(rng() % 140);
    const uint32_t seed = rng();
    const std::string where = "round " + std::to_string(round) + " count " + std::to_string(count) + " ramp " +
                              std::to_string(ramp) + " steep " + std::to_string(steep);
    gb_reset();
    profile_machine(count, ramp, steep, seed);
    ASSERT_EQ(gb_call(0x002E4E, GB_TRANSLATED), 0) << where;
    for (uint32_t i = 0; i < count + 2u; i++) {
      EXPECT_GE(level(i), -12) << where << " record " << i;
      EXPECT_LE(level(i), 11) << where << " record " << i;
    }
    for (uint32_t i = 0; i < 18; i++) EXPECT_TRUE(level(i) == 0 && step(i) == 0) << where << " record " << i;
    EXPECT_EQ(level(count), 0) << where;
    EXPECT_EQ(level(count + 1), 0) << where;
    for (uint32_t i = 0; i <= count; i++) EXPECT_EQ(step(i), int8_t(level(i + 1) - level(i))) << where << " " << i;
    EXPECT_EQ(gb_differential(0x002E4E, [&] { profile_machine(count, ramp, steep, seed); }), "") << where;
    if (HasFailure()) break;
  }
}

}  // namespace
