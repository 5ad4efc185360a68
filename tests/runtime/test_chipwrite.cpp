// Chip-write ring: queueing, overflow, drain, ordering with the pair guard, and
// the spread of late writes into the next frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "runtime/chipwrite.h"
#include "runtime/cpu.h"

namespace {

// Exercises the queue that holds timed sound-chip writes, and the steps that turn it into one
// frame's event list. Writes are pushed into a global ring, drained into a list, ordered by stamp
// with an optional pair guard, then split at the frame end, with late events going back into the
// ring for the next frame. The helpers run that path in this order and read both halves. The ring
// is shared by the tests, so they clear it around their work, while the overflow count keeps
// growing across them.
struct W {
  uint32_t stamp;
  uint8_t port;
  uint8_t value;
};

// Fresh ring holding the given writes (origin 0), drained into a frame list.
std::vector<AudioFrameEvent> drained(const std::vector<W>& ws) {
  chipwrite_clear();
  for (const W& w : ws) chipwrite_push(w.stamp, w.port, w.value, CHIPW_ORIGIN_68K);
  // One slot more than was pushed, so a drain that returned an extra event would show up in n.
  std::vector<AudioFrameEvent> list(ws.size() + 1);
  size_t n = chipwrite_drain(list.data(), list.size());
  list.resize(n);
  return list;
}

// Copies the queued writes without removing them, so the pending count is the same afterwards.
std::vector<ChipWriteEvent> pending() {
  std::vector<ChipWriteEvent> out(chipwrite_pending());
  chipwrite_peek(out.data(), out.size());
  return out;
}

// Orders a list and spreads it the way the frame-audio step does.
struct Spread {
  std::vector<AudioFrameEvent> kept;
  // Stamps here are relative to the next frame: the frame length has been taken off.
  std::vector<ChipWriteEvent> carried;
};
Spread order_and_spread(const std::vector<W>& ws, bool pair_guard) {
  std::vector<AudioFrameEvent> list = drained(ws);
  std::vector<AudioFrameEvent> scratch(list.size());
  audio_event_order_list(list.data(), scratch.data(), list.size(), pair_guard);
  // The return value is the length of the kept prefix. Later events are pushed back into the ring,
  // which drained() left empty, so pending() sees nothing but carried writes.
  size_t kept = chipwrite_spread(list.data(), list.size(), kMasterPerFrame);
  Spread s;
  s.kept.assign(list.begin(), list.begin() + kept);
  s.carried = pending();
  chipwrite_clear();
  return s;
}

TEST(ChipWriteRing, PushDrainKeepsOrderAndPositions) {
  chipwrite_clear();
  chipwrite_push(100, 1, 0x11, CHIPW_ORIGIN_Z80);
  // The stamp is lower than the one before it; draining must keep push order, as sorting is a
  // separate step.
  chipwrite_push(50, CHIPW_PORT_PSG, 0x9F, CHIPW_ORIGIN_68K);
  EXPECT_EQ(g_snd_line, 0u);
  chipwrite_push(3420 * 7 + 5, 0, 0x28, CHIPW_ORIGIN_Z80B);
  EXPECT_EQ(g_snd_line, 7u);
  ASSERT_EQ(chipwrite_pending(), 3u);

  AudioFrameEvent list[8];
  ASSERT_EQ(chipwrite_drain(list, 8), 3u);
  EXPECT_EQ(chipwrite_pending(), 0u);
  EXPECT_EQ(chipwrite_head(), chipwrite_tail());
  EXPECT_EQ(list[0].stamp, 100u);
  EXPECT_EQ(list[1].port, CHIPW_PORT_PSG);
  EXPECT_EQ(list[2].origin, CHIPW_ORIGIN_Z80B);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(list[i].pos, i);
}

TEST(ChipWriteRing, The262144thPendingWriteIsDroppedAndReported) {
  chipwrite_clear();
  uint64_t before = chipwrite_overflow_count();
  // One slot stays unused, since head equal to tail means empty; 262,144 slots therefore hold
  // 262,143 writes.
  for (size_t i = 0; i < kChipRingSize - 1; ++i) chipwrite_push(uint32_t(i), 1, uint8_t(i), 0);
  EXPECT_EQ(chipwrite_pending(), kChipRingSize - 1);
  EXPECT_EQ(chipwrite_overflow_count(), before);

  testing::internal::CaptureStderr();
  chipwrite_push(999999, 1, 0xAB, 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(chipwrite_overflow_count(), before + 1);
  EXPECT_EQ(chipwrite_pending(), kChipRingSize - 1);
  // Reports stop after nine overflows in the whole process, so the text can be checked only if
  // earlier tests have not used them up.
  if (before < 9) {
    EXPECT_EQ(err, "[audio-queue] OVERFLOW cap=262144 head=262143 tail=0\n");
  }
  // The dropped write is not in the ring: the last entry is the 262,143rd.
  std::vector<ChipWriteEvent> all = pending();
  // Stamps count from 0, so the 262,143rd write carries 262,142.
  EXPECT_EQ(all.back().stamp, uint32_t(kChipRingSize - 2));
  chipwrite_clear();
}

TEST(ChipWriteRing, OnlyTheFirstNineOverflowsAreReported) {
  chipwrite_clear();
  for (size_t i = 0; i < kChipRingSize - 1; ++i) chipwrite_push(0, 4, 0, 0);
  testing::internal::CaptureStderr();
  for (int i = 0; i < 20; ++i) chipwrite_push(0, 4, 0, 0);
  std::string err = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (char c : err) lines += c == '\n';
  // An upper bound, because an earlier test may already have used some of the nine reports.
  EXPECT_LE(lines, 9u);
  EXPECT_GE(chipwrite_overflow_count(), 20u);
  chipwrite_clear();
}

TEST(ChipWriteRing, RingWrapsAcrossTheEnd) {
  chipwrite_clear();
  AudioFrameEvent* list = audio_frame_list();
  // Move head and tail near the end of the ring, then wrap.
  for (size_t i = 0; i < kChipRingSize - 10; ++i) chipwrite_push(1, 4, 0, 0);
  // The list must take all 262,134 events at once, or leftovers would upset the count of 30 below.
  // The next 30 writes then fill the last 10 slots and continue in the first 20.
  chipwrite_drain(list, kChipFrameListSize);
  for (uint32_t i = 0; i < 30; ++i) chipwrite_push(i, 4, uint8_t(i), 0);
  EXPECT_EQ(chipwrite_pending(), 30u);
  ASSERT_EQ(chipwrite_drain(list, kChipFrameListSize), 30u);
  for (uint32_t i = 0; i < 30; ++i) EXPECT_EQ(list[i].value, i);
  chipwrite_clear();
}

TEST(ChipWriteRing, RestoreReplacesContentsAndRefusesTooMany) {
  ChipWriteEvent evs[2] = {{10, 1, 2, 1, 0}, {20, 4, 3, 0, 0}};
  chipwrite_clear();
  chipwrite_push(5, 0, 0, 0);
  ASSERT_TRUE(chipwrite_restore(evs, 2));
  std::vector<ChipWriteEvent> p = pending();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].stamp, 10u);
  EXPECT_EQ(p[1].value, 3);
  std::vector<ChipWriteEvent> many(kChipRingSize);
  // A full ring's worth is one more than fits. The refusal must leave the two restored writes in
  // place, as the next check shows.
  EXPECT_FALSE(chipwrite_restore(many.data(), many.size()));
  EXPECT_EQ(chipwrite_pending(), 2u);
  chipwrite_clear();
}

// Ordering and spread cases: writes in push order, expected kept stamps and
// ports in order, and the writes carried into the next frame.
struct OrderCase {
  const char* name;
  bool pair_guard;
  std::vector<W> in;
  std::vector<W> kept;
  std::vector<W> carried;
};

TEST(ChipWriteOrder, Table) {
  // With the guard, an address write (port 0 or 2) takes the stamp of the next data write on its
  // own part (port 1 or 3), whether earlier or later: 5000 becomes 4000, and 896000 becomes
  // 896100. The frame length is 896,040, so a carried 896100 becomes 60. An address write that
  // would be the last kept event before late ones is held back too, and its stamp stops at 0
  // instead of going negative: 896000 without the guard gives 0.
  const OrderCase cases[] = {
      {"late pair with guard", true, {{896000, 0, 0x28}, {896100, 1, 0xF0}}, {}, {{60, 0, 0x28}, {60, 1, 0xF0}}},
      {"late pair without guard", false, {{896000, 0, 0x28}, {896100, 1, 0xF0}}, {}, {{0, 0, 0x28}, {60, 1, 0xF0}}},
      {"address moves to its earlier data write",
       true,
       {{3000, 4, 0x90}, {5000, 0, 0x30}, {4000, 1, 0x71}},
       {{3000, 4, 0x90}, {4000, 0, 0x30}, {4000, 1, 0x71}},
       {}},
      {"without guard the address write stays late",
       false,
       {{5000, 0, 0x30}, {4000, 1, 0x71}, {6000, 4, 0x9F}},
       {{4000, 1, 0x71}, {5000, 0, 0x30}, {6000, 4, 0x9F}},
       {}},
      {"equal stamps keep push order",
       true,
       {{700, 4, 1}, {700, 4, 2}, {100, 4, 3}, {700, 4, 4}},
       {{100, 4, 3}, {700, 4, 1}, {700, 4, 2}, {700, 4, 4}},
       {}},
      {"parts are guarded separately",
       true,
       {{100, 0, 0xA0}, {100, 2, 0xA4}, {900, 1, 0x11}, {200, 3, 0x22}},
       {{200, 2, 0xA4}, {200, 3, 0x22}, {900, 0, 0xA0}, {900, 1, 0x11}},
       {}},
      {"an address write without a following data write keeps its stamp",
       true,
       {{200, 1, 0x01}, {300, 0, 0x2A}, {400, 4, 0x9F}},
       {{200, 1, 0x01}, {300, 0, 0x2A}, {400, 4, 0x9F}},
       {}},
      {"psg writes are never moved",
       true,
       {{500, 4, 0x9F}, {100, 4, 0xBF}},
       {{100, 4, 0xBF}, {500, 4, 0x9F}},
       {}},
      {"stamp exactly at the frame end is kept",
       true,
       {{896040, 4, 1}, {896041, 4, 2}},
       {{896040, 4, 1}},
       {{1, 4, 2}}},
      {"last kept address write is held back with what follows",
       true,
       {{1000, 4, 1}, {896040, 0, 0x2B}, {897000, 4, 2}},
       {{1000, 4, 1}},
       {{0, 0, 0x2B}, {960, 4, 2}}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    Spread s = order_and_spread(c.in, c.pair_guard);
    // ASSERT protects the indexing below; a size mismatch ends the whole test, so later rows do
    // not run.
    ASSERT_EQ(s.kept.size(), c.kept.size());
    for (size_t i = 0; i < c.kept.size(); ++i) {
      EXPECT_EQ(s.kept[i].stamp, c.kept[i].stamp) << i;
      EXPECT_EQ(s.kept[i].port, c.kept[i].port) << i;
      EXPECT_EQ(s.kept[i].value, c.kept[i].value) << i;
    }
    ASSERT_EQ(s.carried.size(), c.carried.size());
    for (size_t i = 0; i < c.carried.size(); ++i) {
      EXPECT_EQ(s.carried[i].stamp, c.carried[i].stamp) << i;
      EXPECT_EQ(s.carried[i].port, c.carried[i].port) << i;
      EXPECT_EQ(s.carried[i].value, c.carried[i].value) << i;
    }
  }
}

TEST(ChipWriteOrder, LargeListSortsStablyLikeAReference) {
  // Pseudo-random stamps with many duplicates; compare with std::stable_sort.
  std::vector<AudioFrameEvent> list(5000), scratch(5000);
  uint32_t x = 12345;
  for (uint32_t i = 0; i < list.size(); ++i) {
    x = x * 1103515245u + 12345u;
    // 5000 events share 300 stamps, so ties are plentiful, and pos records the original place that
    // shows whether ties kept their order.
    list[i] = AudioFrameEvent{(x >> 8) % 300, 4, 0, 0, 0, i};
  }
  std::vector<AudioFrameEvent> ref = list;
  std::stable_sort(ref.begin(), ref.end(),
                   [](const AudioFrameEvent& a, const AudioFrameEvent& b) { return a.stamp < b.stamp; });
  audio_event_order_list(list.data(), scratch.data(), list.size(), false);
  for (size_t i = 0; i < list.size(); ++i) {
    ASSERT_EQ(list[i].stamp, ref[i].stamp) << i;
    ASSERT_EQ(list[i].pos, ref[i].pos) << i;
  }
}

TEST(ChipWriteOrder, SpreadOverflowCountsOnceAndDropsTheRest) {
  chipwrite_clear();
  // Fill the ring so that only two more entries fit, then requeue five.
  for (size_t i = 0; i < kChipRingSize - 3; ++i) chipwrite_push(0, 4, 0, 0);
  AudioFrameEvent late[5];
  for (uint32_t i = 0; i < 5; ++i) late[i] = AudioFrameEvent{kMasterPerFrame + i, 4, uint8_t(i), 0, 0, i};
  uint64_t before = chipwrite_overflow_count();
  // Requeueing stops at the first write that does not fit: two go in, and the other three count as
  // a single overflow.
  EXPECT_EQ(chipwrite_requeue_late(late, 5, kMasterPerFrame), 2u);
  EXPECT_EQ(chipwrite_overflow_count(), before + 1);
  chipwrite_clear();
}

}  // namespace
