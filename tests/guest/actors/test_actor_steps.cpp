// The kind-$F9 steps: the deferred draw by the pass flags (draws only with
// bit 0 clear and bit 1 set, from the recorded position and bottom line), its
// charges when it returns, the dispatcher's entry keeping D0-D7 whole around
// the extent step, and a kind-$FD actor after the kind-$F9 one handing its
// copies to the deferred draw.
#include <gtest/gtest.h>

#include "bands_fixture.h"

namespace {

using namespace bands_fixture;

struct Entry {
  uint32_t calls = 0, d1 = 0, d2 = 0;
  uint16_t size = 0, clip = 0;
};
Entry s_entry;
// Stands in for the deferred draw's drawing routine: notes what it was given.
void drawing_probe() {
  GLUE_ENTER();
  s_entry.calls += 1;
  s_entry.d1 = g_cpu.D[1];
  s_entry.d2 = g_cpu.D[2];
  s_entry.size = gb_peek_ram16(gram::actor_saved_size);
  s_entry.clip = gb_peek_ram16(gram::actor_saved_clip_line);
  GLUE_RTS(0);
}

TEST(ActorSteps, DeferredDrawByThePassFlags) {
  setup_bench();
  struct Case {
    uint8_t flags;
    bool draws;
    uint32_t cycles;  // when it returns: 12 + 10 + 10 (+ 16 + 10) + 16
  };
  const Case cases[] = {{2, true, 0}, {0xFE, true, 0}, {0, false, 74}, {1, false, 48},
                        {3, false, 48}, {0xFD, false, 48}, {0x80, false, 74}};
  for (const Case& c : cases) {
    Scene s;
    s.flags = c.flags;
    s.pass_centre = 0x8123;
    s.pass_line = 77;
    for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
      gb_reset();
      gb_seed_registers(5, kSp, 0x2700);
      load(s);
      const M68kCpu before = g_cpu;
      s_entry = {};
      gb_override(0x00CA42, drawing_probe);
      ASSERT_EQ(gb_call(0x00C3E2, mode), 0);
      EXPECT_EQ(g_cpu.D[0], (before.D[0] & 0xFFFFFF00u) | c.flags) << int(c.flags);
      if (c.draws && mode == GB_TRANSLATED) {
        EXPECT_EQ(s_entry.calls, 1u) << int(c.flags);
        EXPECT_EQ(s_entry.d1, (before.D[1] & 0xFFFF0000u) | 0x8123) << int(c.flags);
        EXPECT_EQ(s_entry.d2, (before.D[2] & 0xFFFF0000u) | 77) << int(c.flags);
      }
      if (!c.draws) {
        EXPECT_EQ(s_entry.calls, 0u) << int(c.flags);
        EXPECT_EQ(g_cpu.D[1], before.D[1]) << int(c.flags);
        EXPECT_EQ(g_cpu.D[2], before.D[2]) << int(c.flags);
        EXPECT_EQ(scan_row(77), kUnwritten) << int(c.flags);
        if (mode == GB_TRANSLATED) {
          EXPECT_EQ(gb_cycles(), c.cycles) << int(c.flags);
        }
      }
    }
  }
}

// The extent step stand-in overwrites D0, D2, D3, D4 and D6 whole; the entry
// gives all eight back as they came, and records the actor.
TEST(ActorSteps, KindF9EntryKeepsTheDataRegisters) {
  setup_bench();
  for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
    Scene s;
    s.x = -37, s.b = 140, s.size = 0x0ABC, s.clip = 155;
    gb_reset();
    gb_seed_registers(11, kSp, 0x2700);
    load(s);
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(0x00C3C4, mode), 0);
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.D[r], before.D[r]) << "D" << r;
    for (int r = 0; r < 8; r++) EXPECT_EQ(g_cpu.A[r], before.A[r]) << "A" << r;
    EXPECT_EQ(gb_peek_ram16(gram::pair_actor_line), 140);
    EXPECT_EQ(gb_peek_ram16(gram::actor_saved_size), 0x0ABC);
    EXPECT_EQ(gb_peek_ram16(gram::actor_saved_clip_line), 155);
    // What the stand-in did: drawn, recorded, centre.
    EXPECT_EQ(gb_peek_ram16(gram::actor_drawn) >> 8, 0xFF);
    EXPECT_EQ(gb_peek_ram16(gram::pair_actor_flags) >> 8, 2);
    EXPECT_EQ(gb_peek_ram16(gram::pair_actor_centre), uint16_t(-37));
  }
}

// A kind-$FD actor dispatched after the kind-$F9 one in the same pass
// overwrites the copies: the deferred draw uses them with the kind-$F9
// actor's position and bottom line.
TEST(ActorSteps, KindFdAfterKindF9LendsItsCopies) {
  setup_bench();
  Scene s;
  s.x = 25, s.b = 130, s.size = 0x0800, s.clip = 150;
  gb_reset();
  load(s);
  s_entry = {};
  gb_override(0x00CA42, drawing_probe);
  ASSERT_EQ(gb_call(0x00C3C4, GB_TRANSLATED), 0);
  gb_ram16(gram::actor_size, 0x0400);
  gb_ram16(gram::actor_clip_line, 100);
  g_cpu.D[2] = 0xFFFF;  // nothing drawn: only the copies
  ASSERT_EQ(gb_call(0x00BEC2, GB_TRANSLATED), 0);
  ASSERT_EQ(gb_call(0x00C3E2, GB_TRANSLATED), 0);
  EXPECT_EQ(s_entry.calls, 1u);
  EXPECT_EQ(s_entry.d1 & 0xFFFF, 25u);
  EXPECT_EQ(s_entry.d2 & 0xFFFF, 130u);
  EXPECT_EQ(s_entry.size, 0x0400);
  EXPECT_EQ(s_entry.clip, 100);
}

}  // namespace
