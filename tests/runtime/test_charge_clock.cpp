// The charge clock: one word carries the audio cycle counter, the instruction
// count and (against its base) the cycle accumulator. Each of the three must
// still behave as a variable of its own, and a charge must report the
// vertical-blank threshold exactly where the accumulator reaches it.
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/cpu.h"

namespace {

struct Views {
  uint32_t audio;
  uint64_t insns;
  uint32_t acc;
};

Views views() { return {g_audio_cycle_counter, g_native_insn_count, g_cycle_accumulator}; }

void set_views(uint32_t audio, uint64_t insns, uint32_t acc) {
  g_audio_cycle_counter = audio;
  g_native_insn_count = insns;
  g_cycle_accumulator = acc;
}

// Writing one view leaves the other two as they were, near every wrap.
TEST(ChargeClock, EachViewWritesAloneAtTheEdges) {
  struct Case {
    uint32_t audio;
    uint64_t insns;
    uint32_t acc;
  };
  const Case starts[] = {{0, 0, 0},
                         {0xFFFFFFF0u, 0xFFFFFFFFu, 5},
                         {3, 7, 0xFFFFFFFEu},
                         {100000, 123456, 109311}};
  for (const Case& c : starts) {
    set_views(c.audio, c.insns, c.acc);
    EXPECT_EQ(g_audio_cycle_counter, c.audio);
    EXPECT_EQ(g_native_insn_count, c.insns);
    EXPECT_EQ(g_cycle_accumulator, c.acc);

    g_audio_cycle_counter += 0x20;  // past the low half's wrap for the second case
    EXPECT_EQ(g_audio_cycle_counter, uint32_t(c.audio + 0x20));
    EXPECT_EQ(g_native_insn_count, c.insns) << "no carry out of an audio counter write";
    EXPECT_EQ(g_cycle_accumulator, c.acc);

    g_cycle_accumulator = 77;
    EXPECT_EQ(g_audio_cycle_counter, uint32_t(c.audio + 0x20));
    EXPECT_EQ(g_native_insn_count, c.insns);
    EXPECT_EQ(g_cycle_accumulator, 77u);

    g_native_insn_count += 2;
    EXPECT_EQ(g_audio_cycle_counter, uint32_t(c.audio + 0x20));
    EXPECT_EQ(g_native_insn_count, uint32_t(c.insns + 2)) << "the count is kept modulo 2^32";
    EXPECT_EQ(g_cycle_accumulator, 77u);

    g_audio_cycle_counter = 0;  // the frame's reset of the audio counter
    EXPECT_EQ(g_cycle_accumulator, 77u);
  }
  set_views(0, 0, 0);
}

// A charge moves all three views; it answers true from the charge that
// brings the accumulator to the threshold on, whatever the audio counter.
TEST(ChargeClock, ChargeReportsTheThresholdExactly) {
  const uint32_t saved = g_vblank_threshold;
  g_vblank_threshold = 1000;
  for (const uint32_t audio : {0u, 0xFFFFFF00u}) {
    set_views(audio, 10, 990);
    EXPECT_FALSE(charge_clock(1, 9));  // 999
    const Views v = views();
    EXPECT_EQ(v.audio, uint32_t(audio + 9));
    EXPECT_EQ(v.insns, 11u);
    EXPECT_EQ(v.acc, 999u);
    EXPECT_TRUE(charge_clock(1, 1));  // 1000
    EXPECT_TRUE(charge_clock(3, 40));  // still past it until the accumulator is reset
    EXPECT_EQ(g_native_insn_count, 15u);
    EXPECT_EQ(g_cycle_accumulator, 1040u);
    g_cycle_accumulator = 0;
    EXPECT_FALSE(charge_clock(1, 999));
  }
  g_vblank_threshold = saved;
  set_views(0, 0, 0);
}

}  // namespace
