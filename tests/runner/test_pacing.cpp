// Frame pacer with an injected clock, the wait's sleep/spin split, and the
// end-of-run timing reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runner/diagnostics.h"
#include "runner/pacing.h"
#include "runner/runner_test_util.h"
#include "runner/session.h"

namespace {

constexpr uint64_t kFreq = 1000000000;  // SDL's counter on Linux: nanoseconds
constexpr double kFps = 60000.0 / 1001.0;

Pacer make_pacer() {
  Pacer p;
  frame_pacer_init(&p, kFreq, kFps);
  return p;
}

TEST(Pacer, PeriodAndFractionFromTheCounterFrequency) {
  Pacer p = make_pacer();
  EXPECT_EQ(p.period, 16683333u);
  EXPECT_NEAR(p.fraction, 1.0 / 3.0, 1e-6);
  EXPECT_EQ(p.started, 0u);
  EXPECT_EQ(p.denominator, 0u);
}

TEST(Pacer, DeadlinesStepByThePeriodOrOneTickMoreAndStayOnTheExactRate) {
  Pacer p = make_pacer();
  const uint64_t start = 123456789;
  uint64_t first = frame_pacer_deadline(&p, start);
  EXPECT_EQ(first, start);  // the first deadline is now
  uint64_t prev = first;
  int longer = 0;
  for (int k = 1; k <= 6000; ++k) {
    uint64_t d = frame_pacer_deadline(&p, start);  // the clock is not read after the start
    uint64_t step = d - prev;
    ASSERT_TRUE(step == p.period || step == p.period + 1) << "frame " << k << " step " << step;
    longer += step == p.period + 1;
    double exact = k * (double)kFreq / kFps;
    ASSERT_LE(std::fabs((double)(d - first) - exact), 1.0) << "frame " << k;
    prev = d;
  }
  EXPECT_EQ(longer, 2000);  // one tick in three
}

TEST(Pacer, StallLateAndOnTimeTurns) {
  const uint64_t ms = kFreq / 1000;
  struct Case {
    const char* what;
    uint64_t late;
    int resync, overdue;
  } cases[] = {
      {"on time", 0, 0, 0},
      {"5 ms late is presented", 5 * ms, 0, 0},
      {"8.3 ms late is exactly half a period", 8342 * (kFreq / 1000000), 0, 1},
      {"10 ms late skips its present", 10 * ms, 0, 1},
      {"250 ms late still catches up", 250 * ms, 0, 1},
      {"300 ms stall resynchronises", 300 * ms, 1, 0},
  };
  for (const Case& c : cases) {
    Pacer p = make_pacer();
    uint64_t t0 = 1000 * ms;
    uint64_t d0 = 0;
    int overdue = -1;
    frame_pacer_take(&p, t0, kFreq, kFps, &d0, &overdue);
    uint64_t expected = t0 + p.period;  // the second frame's deadline
    uint64_t now = expected + c.late;
    uint64_t d = 0;
    int resync = frame_pacer_take(&p, now, kFreq, kFps, &d, &overdue);
    EXPECT_EQ(resync, c.resync) << c.what;
    EXPECT_EQ(overdue, c.overdue) << c.what;
    if (c.resync) {
      EXPECT_EQ(d, now) << c.what;  // the new sequence starts now
      EXPECT_EQ(p.deadline, now + p.period) << c.what;
      EXPECT_EQ(p.fraction_acc, p.fraction) << c.what;  // accumulators restarted
    } else {
      EXPECT_EQ(d, expected) << c.what;
    }
  }
}

// How late each turn started against its place in the sequence (a period
// before its deadline), which its frame's sound carries to the audio bridge:
// 0 on time, the lateness within a period and past it, a period for a turn
// that starts the sequence (its deadline is now), 0 unpaced.
TEST(Pacer, HowLateATurnStartedAgainstItsPlace) {
  const uint64_t ms = kFreq / 1000;
  struct Case {
    const char* what;
    int paced;
    uint64_t late;  // past the second frame's place (the first's deadline)
    double behind_ms;
  } cases[] = {
      {"on time", 1, 0, 0.0},
      {"5 ms late", 1, 5 * ms, 5.0},
      {"20 ms late, overdue", 1, 20 * ms, 20.0},
      {"200 ms late, a stall caught up", 1, 200 * ms, 200.0},
      {"300 ms late starts afresh: a period", 1, 300 * ms, 1000.0 / kFps},
      {"unpaced", 0, 20 * ms, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pacer p = make_pacer();
    uint64_t d = 0;
    int overdue = 0;
    const uint64_t t0 = 1000 * ms;
    frame_pacer_turn(&p, 1, t0, kFreq, kFps, &d, &overdue);
    EXPECT_NEAR(frame_pacer_behind_s(&p, t0, d, kFreq) * 1000.0, 1000.0 / kFps, 1e-3) << "the first turn";
    const uint64_t now = t0 + c.late;
    frame_pacer_turn(&p, c.paced, now, kFreq, kFps, &d, &overdue);
    EXPECT_NEAR(frame_pacer_behind_s(&p, now, d, kFreq) * 1000.0, c.behind_ms, 1e-3);
  }
}

// What a turn worked over the least of the last eight: its hand-over came
// so much later than its start's lateness says. A run of long turns counts
// until it fills the eight; a turn that says it worked less than nothing
// (a clock that went back) counts as no work.
TEST(Pacer, WhatATurnWorkedOverTheUsual) {
  TurnWork w{};
  EXPECT_EQ(turn_work_over_s(&w, 0.008), 0.0) << "the first turn is the usual";
  EXPECT_EQ(turn_work_over_s(&w, 0.008), 0.0);
  EXPECT_NEAR(turn_work_over_s(&w, 0.039), 0.031, 1e-12) << "a turn slowed by 31 ms";
  EXPECT_NEAR(turn_work_over_s(&w, 0.010), 0.002, 1e-12);
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(turn_work_over_s(&w, 0.030), 0.022, 1e-12);
  // Eight turns on from the last 8 ms one, the run of long turns is the
  // usual.
  EXPECT_NEAR(turn_work_over_s(&w, 0.030), 0.022, 1e-12);
  EXPECT_NEAR(turn_work_over_s(&w, 0.030), 0.020, 1e-12) << "the 10 ms turn is the least now";
  for (int k = 0; k < 6; ++k) turn_work_over_s(&w, 0.030);
  EXPECT_EQ(turn_work_over_s(&w, 0.030), 0.0);
  EXPECT_EQ(turn_work_over_s(&w, -0.005), 0.0);
  EXPECT_NEAR(turn_work_over_s(&w, 0.004), 0.004, 1e-12);
}

// Paced turns after unpaced ones (a fast-forward tap, short or long): the
// first paced turn starts the sequence at its own time, on time, and the next
// deadline is one period later; none of them counts as late.
TEST(Pacer, PacedTurnsAfterFastForwardStartAfresh) {
  const uint64_t ms = kFreq / 1000;
  for (uint64_t unpaced_ms : {20u, 100u, 240u, 600u}) {
    SCOPED_TRACE(unpaced_ms);
    Pacer p = make_pacer();
    uint64_t now = 1000 * ms, d = 0;
    int overdue = -1;
    for (int i = 0; i < 3; ++i, now += p.period) frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue);
    // Fast-forward: frames as fast as the step runs, no deadline.
    for (uint64_t t = 0; t < unpaced_ms; t += 2, now += 2 * ms) {
      frame_pacer_turn(&p, 0, now, kFreq, kFps, &d, &overdue);
      EXPECT_EQ(overdue, 0);
    }
    EXPECT_EQ(frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue), 0) << "no resynchronisation needed";
    EXPECT_EQ(d, now);
    EXPECT_EQ(overdue, 0);
    now += 3 * ms;  // the frame took 3 ms
    frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue);
    EXPECT_EQ(d, now - 3 * ms + p.period);
    EXPECT_EQ(overdue, 0);
  }
}

// Paced turns every period, then one after a stall of the loop that ran no
// turn (a present held, a window being moved, the process stopped): up to
// 250 ms past its deadline it is caught up as a late frame, and a turn more
// than two periods after the last one is reported as a stall (the session
// tells the sound, with how late the turn is: what the frames caught up
// add); further late, the sequence starts afresh at the turn's own time, on
// time, and that is reported too.
TEST(Pacer, AStallOfTheLoopIsCaughtUpUpTo250Ms) {
  const uint64_t ms = kFreq / 1000, us = kFreq / 1000000;
  struct Case {
    const char* what;
    uint64_t gap;  // since the last paced turn
    int result;
    int overdue;
  } cases[] = {
      {"one period", 0, kPacerSteady, 0},
      {"1.6 periods: late", 0, kPacerSteady, 1},
      {"two periods: late", 0, kPacerSteady, 1},
      {"two periods and a tick: a stall", 1, kPacerStall, 1},
      {"100 ms: a stall, caught up", 100 * ms, kPacerStall, 1},
      {"240 ms: a stall, caught up", 240 * ms, kPacerStall, 1},
      {"250 ms past the deadline: caught up", 250 * ms, kPacerStall, 1},
      {"250 ms and 1 us past the deadline: afresh", 250 * ms + us, kPacerResync, 0},
      {"2 s: afresh", 2000 * ms, kPacerResync, 0},
  };
  Pacer probe = make_pacer();
  cases[0].gap = probe.period;
  cases[1].gap = 8 * probe.period / 5;
  cases[2].gap = 2 * probe.period;
  cases[3].gap += 2 * probe.period;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pacer p = make_pacer();
    uint64_t now = 1000 * ms, d = 0;
    int overdue = -1;
    for (int i = 0; i < 5; ++i, now += p.period) frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue);
    now -= p.period;  // the last paced turn
    const uint64_t expected = p.deadline;
    // The two cases at the bound count from the deadline.
    now = c.gap >= 250 * ms && c.gap < 251 * ms ? expected + c.gap : now + c.gap;
    const int result = frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(overdue, c.overdue);
    const bool afresh = c.result == kPacerResync;
    EXPECT_EQ(d, afresh ? now : expected);
    // What the frames caught up add to the sound: the stall's lateness (the
    // sound is told of none for a sequence started afresh).
    EXPECT_DOUBLE_EQ(frame_pacer_catch_up_s(result, now, d, kFreq),
                     c.result == kPacerStall ? double(now - expected) / double(kFreq) : 0.0);
    if (afresh) {
      EXPECT_EQ(p.deadline, now + p.period);  // the next frame a period later
      EXPECT_EQ(p.fraction_acc, p.fraction);  // accumulators restarted
    }
  }
}

// After a stall of 200 ms the frames run back to back (2 ms each), unshown,
// until the sequence is caught up; then they wait for their deadlines again.
// Only the first turn after the stall reports it.
TEST(Pacer, AStallIsCaughtUpByFramesBackToBack) {
  const uint64_t ms = kFreq / 1000;
  Pacer p = make_pacer();
  uint64_t now = 1000 * ms, d = 0;
  int overdue = -1;
  for (int i = 0; i < 5; ++i, now += p.period) frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue);
  now += 200 * ms;
  int stalls = 0, late = 0;
  for (int i = 0; i < 40; ++i) {
    stalls += frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue) == kPacerStall;
    if (overdue) {
      late += 1;
      now += 2 * ms;
    } else {
      now = std::max(now + 2 * ms, d);
    }
  }
  EXPECT_EQ(stalls, 1);
  // 200 ms and a period behind, gaining 14.7 ms a frame: 14 frames skipped.
  EXPECT_EQ(late, 14);
  EXPECT_EQ(overdue, 0);
}

// A pause of any length that runs no frame (the photo freeze, a browser):
// the session stops the sequence, and the first paced turn after it starts
// afresh on time, also where the pause was too short to count as a stop.
TEST(Pacer, TheFirstPacedTurnAfterAStopStartsAfresh) {
  const uint64_t ms = kFreq / 1000;
  for (uint64_t pause_ms : {10u, 30u, 45u, 120u}) {
    SCOPED_TRACE(pause_ms);
    Pacer p = make_pacer();
    uint64_t now = 1000 * ms, d = 0;
    int overdue = -1;
    for (int i = 0; i < 3; ++i, now += p.period) frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue);
    frame_pacer_stop(&p);
    now += pause_ms * ms;
    EXPECT_EQ(frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue), 0);
    EXPECT_EQ(d, now);
    EXPECT_EQ(overdue, 0);
    now += 4 * ms;  // the frame took 4 ms
    frame_pacer_turn(&p, 1, now, kFreq, kFps, &d, &overdue);
    EXPECT_EQ(d, now - 4 * ms + p.period);
    EXPECT_EQ(overdue, 0);
  }
}

// Injected clock: the counter advances by what sleeps and spins cost.
struct FakeClock {
  uint64_t now;
  uint64_t spin_step;
  std::vector<uint32_t> sleeps;
  int reads;
};
FakeClock g_fake;
uint64_t fake_counter() {
  g_fake.reads += 1;
  uint64_t v = g_fake.now;
  g_fake.now += g_fake.spin_step;
  return v;
}
void fake_sleep(uint32_t ms) {
  g_fake.sleeps.push_back(ms);
  g_fake.now += (uint64_t)ms * (kFreq / 1000);
}
// A stop becomes pending at the given question (0 = the first); -1 never.
int g_stop_at = -1;
int g_stop_asked = 0;
int fake_stop_pending() { return g_stop_at >= 0 && g_stop_asked++ >= g_stop_at ? 1 : 0; }

class HostWait : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = g_host_clock;
    g_host_clock = {fake_counter, fake_sleep, fake_stop_pending};
    g_fake = FakeClock{5000000000ull, 1000, {}, 0};
    g_stop_at = -1;
    g_stop_asked = 0;
  }
  void TearDown() override { g_host_clock = saved_; }
  HostClock saved_;
};

TEST_F(HostWait, SleepsAllButTheLastMillisecondThenSpins) {
  struct Case {
    uint64_t away_us;
    std::vector<uint32_t> sleeps;
  } cases[] = {
      {1500, {}},     // spin only
      {2000, {}},     // exactly 2 ms: spin only
      {10000, {9}},   // sleep 9 ms first
      {2500, {1}},
  };
  for (const Case& c : cases) {
    g_fake.sleeps.clear();
    uint64_t deadline = g_fake.now + c.away_us * 1000;
    duravur_host_wait_until(deadline, kFreq);
    EXPECT_EQ(g_fake.sleeps, c.sleeps) << c.away_us;
    EXPECT_GE(g_fake.now, deadline) << c.away_us;
    EXPECT_LT(g_fake.now, deadline + 3 * g_fake.spin_step) << c.away_us;
  }
}

// However far the deadline (one frame per 10,000 s), the wait sleeps in short
// slices and returns as soon as a stop is pending, before the next slice.
TEST_F(HostWait, LongWaitsSleepInSlicesAndEndAtAPendingStop) {
  struct Case {
    const char* what;
    uint64_t away_ms;
    int stop_at;  // question at which the stop is pending; -1 never
    std::vector<uint32_t> sleeps;
    bool reached;  // the deadline was reached
  } cases[] = {
      {"stop pending at once", 10000000, 0, {}, false},
      {"stop pending after three slices", 10000000, 3, {20, 20, 20}, false},
      {"a 60 fps frame: one sleep", 16, -1, {15}, true},
      {"45 ms without a stop", 45, -1, {20, 20, 3}, true},
      {"a stop in a short wait", 16, 0, {}, false},
  };
  for (const Case& c : cases) {
    g_fake.sleeps.clear();
    g_stop_at = c.stop_at;
    g_stop_asked = 0;
    const uint64_t deadline = g_fake.now + c.away_ms * (kFreq / 1000);
    duravur_host_wait_until(deadline, kFreq);
    EXPECT_EQ(g_fake.sleeps, c.sleeps) << c.what;
    EXPECT_EQ(g_fake.now >= deadline, c.reached) << c.what;
    for (uint32_t ms : g_fake.sleeps) EXPECT_LE(ms, kHostWaitSliceMs) << c.what;
    g_fake.now = deadline;
  }
}

TEST_F(HostWait, PastDeadlineOrNoFrequencyReturnsAtOnce) {
  uint64_t before = g_fake.now;
  duravur_host_wait_until(before - 10, kFreq);
  EXPECT_EQ(g_fake.reads, 1);
  duravur_host_wait_until(before + 1000000000, 0);
  EXPECT_EQ(g_fake.reads, 1);
  EXPECT_TRUE(g_fake.sleeps.empty());
}

// Vsync in and out of fast-forward: off while fast-forwarding whatever the
// display; when paced, off only for a display within 1% of the target rate;
// otherwise (unpaced, or when fast-forward ends on another display) the
// renderer's own state comes back.
TEST(FastForwardPresent, VsyncPolicyInAndOutOfFastForward) {
  const struct {
    int initial, turbo, paced;
    double hz;
    int want;
  } rows[] = {
      {1, 1, 0, 60, 0},    {1, 1, 0, 144, 0}, {1, 1, 0, 0, 0},    {0, 1, 0, 60, 0},
      {1, 0, 1, 60, 0},    {1, 0, 1, 59.94, 0},                   // paced, the pacer owns the clock
      {1, 0, 1, 144, 1},   {1, 0, 1, 0, 1},   {1, 0, 1, 60.7, 1}, // paced on another display
      {1, 0, 0, 60, 1},    {0, 0, 0, 144, 0}, {0, 0, 1, 144, 0},  // unpaced: as created
  };
  for (const auto& r : rows)
    EXPECT_EQ(session_vsync_wanted(r.initial, r.turbo, r.paced, kFps, r.hz), r.want)
        << "initial " << r.initial << " turbo " << r.turbo << " paced " << r.paced << " display " << r.hz;
}

// Fast-forward presents at most once per display refresh: with turns faster
// than the refresh, presents are a refresh or more apart and about one per
// refresh; with turns slower than the refresh, every turn presents; a fresh
// start (next due 0) presents at once.
TEST(FastForwardPresent, AtMostOnePresentPerRefresh) {
  const uint64_t refresh = kFreq / 60;
  for (uint64_t step : {kFreq / 1000, kFreq / 500, kFreq / 40}) {
    SCOPED_TRACE(step);
    uint64_t next = 0, last = 0;
    int presents = 0, turns = 0;
    for (uint64_t now = 1; now < kFreq; now += step, ++turns) {
      if (!session_turbo_present_due(now, &next, refresh)) continue;
      if (presents) {
        EXPECT_GE(now - last, refresh);
      } else {
        EXPECT_EQ(now, 1u) << "the first turn presents";
      }
      EXPECT_EQ(next, now + refresh);
      last = now;
      ++presents;
    }
    if (step < refresh) {
      EXPECT_LE(presents, 60);
      EXPECT_GE(presents, 45);
    } else {
      EXPECT_EQ(presents, turns);
    }
  }
}

TEST(CpuClock, ThreadTimeAdvancesWithWork) {
  uint64_t a = duravur_thread_cpu_us();
  volatile uint64_t x = 0;
  for (int i = 0; i < 20000000; ++i) x = x + (uint64_t)i;
  uint64_t b = duravur_thread_cpu_us();
  EXPECT_GT(a, 0u);
  EXPECT_GT(b, a);
  EXPECT_GT(benchmark_process_cpu_seconds(), 0.0);
}

// ---------------------------------------------------------------------------
// Reports

FrameStatsEntry entry(uint32_t frame, uint32_t base) {
  FrameStatsEntry e{};
  e.frame = frame;
  e.wall_us = 1000000 + frame;
  e.interval_us = base;
  e.wait_us = base + 1;
  e.present_us = base + 2;
  for (int p = 0; p < kPhaseCount; ++p) {
    e.phase_us[p] = base * 10 + (uint32_t)p;
    e.cpu_us[p] = base * 100 + (uint32_t)p;
  }
  e.cpu_wait_us = 7;
  e.corr_ppm = (int32_t)frame - 2;
  e.fill_us = 20000 + frame;
  e.underruns = 1, e.conceals = 2, e.pushed_frames = 3, e.pulled_frames = 4;
  // Lost sound grows as the run goes on: the report gives the newest totals.
  e.lost_device = 10 + frame, e.lost_stall = 20, e.lost_restored = 3;
  return e;
}

std::string dump(const FrameStats& s, const char* csv) {
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  host_frame_stats_dump_to(&s, csv, f);
  std::fclose(f);
  std::string out(buf, len);
  std::free(buf);
  return out;
}

TEST(FrameStatsReport, OneFrameGivesItsOwnValuesEverywhere) {
  FrameStats s{};
  FrameStatsEntry e = entry(0, 5);
  ASSERT_TRUE(host_frame_stats_record(&s, &e));
  std::string line = dump(s, nullptr);
  // interval 5, wait 6, present 7, sim 51, layout 57, audio 54, persist 55, input 50
  const char* v = "[5,6,7,51,57,54,55,50]";
  for (const char* key : {"\"p50\":", "\"p95\":", "\"p99\":", "\"mean\":", "\"max\":"})
    EXPECT_NE(line.find(std::string(key) + v), std::string::npos) << key << "\n" << line;
  EXPECT_NE(line.find("\"frames\":1,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"corr_ppm_min\":-2,\"corr_ppm_max\":-2,\"corr_ppm_abs_mean\":2.00,"
                      "\"fill_us_min\":20000,\"fill_us_max\":20000,\"lost_frames\":33,\"lost_device\":10,"
                      "\"lost_stall\":20,\"lost_restored\":3}\n"),
            std::string::npos)
      << line;
  EXPECT_EQ(line.rfind("[FRAME-STATS] {", 0), 0u);
  host_frame_stats_free(&s);
}

TEST(FrameStatsReport, PercentilesOverTheNewestEntriesAndTheCsv) {
  FrameStats s{};
  // More than the ring holds: only the newest 24,576 stay.
  const uint32_t n = kFrameStatsCapacity + 100;
  for (uint32_t k = 0; k < n; ++k) {
    FrameStatsEntry e = entry(k, k < 100 ? 1000000 : k - 100);  // the first 100 are dropped
    ASSERT_TRUE(host_frame_stats_record(&s, &e));
  }
  TempDir dir;
  std::string csv = dir.file("stats.csv");
  std::string line = dump(s, csv.c_str());
  // interval values 0..24575 after the ring wrapped.
  EXPECT_NE(line.find("\"frames\":24576,"), std::string::npos);
  EXPECT_NE(line.find("\"p50\":[12288,"), std::string::npos) << line;  // floor(0.5 * 24575 + 0.5)
  EXPECT_NE(line.find("\"p95\":[23346,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"p99\":[24329,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"mean\":[12287,"), std::string::npos) << line;
  EXPECT_NE(line.find("\"max\":[24575,"), std::string::npos) << line;
  // The newest entry's lost sound, frame 24,675's.
  EXPECT_NE(line.find(",\"lost_frames\":24708,\"lost_device\":24685,\"lost_stall\":20,\"lost_restored\":3}\n"),
            std::string::npos)
      << line;
  std::string text = read_file(csv);
  EXPECT_EQ(text.rfind("frame,wall_us,interval_us,wait_us,present_us,phase0_input,", 0), 0u);
  EXPECT_EQ(text.substr(0, text.find('\n') + 1).find(",cpu_wait_us,lost_frames,lost_device,lost_stall,lost_restored\n"),
            text.find('\n') - std::string(",cpu_wait_us,lost_frames,lost_device,lost_stall,lost_restored").size())
      << "the lost sound's columns come last";
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 1u + kFrameStatsCapacity);
  // Oldest retained first: frame 100 with interval 0.
  size_t second = text.find('\n') + 1;
  EXPECT_EQ(text.substr(second, text.find('\n', second) - second),
            "100,1000100,0,1,2,0,1,2,3,4,5,6,7,8,98,20100,1,2,3,4,0,1,2,3,4,5,6,7,8,7,133,110,20,3");
  host_frame_stats_free(&s);
}

TEST(FrameStatsReport, NothingWithoutEntries) {
  FrameStats s{};
  EXPECT_EQ(dump(s, nullptr), "");
}

TEST(HostTimingReport, RetainedHitchesOldestFirst) {
  static HitchRecord h{};
  for (uint32_t k = 0; k < 130; ++k) {
    HitchEntry e{};
    e.frame = k;
    e.total_us = 50000 + k;
    for (int p = 0; p < kPhaseCount; ++p) e.phase_us[p] = (uint32_t)p;
    e.audio.lock_us = 1, e.audio.callback_us = 2, e.audio.fill_us = 3, e.audio.conceals = 4, e.audio.repeated = 5;
    host_hitch_record(&h, &e);
  }
  char* buf = nullptr;
  size_t len = 0;
  FILE* f = open_memstream(&buf, &len);
  host_timing_dump(&h, f);
  std::fclose(f);
  std::string out(buf, len);
  std::free(buf);
  EXPECT_EQ(out.rfind("[HOST-TIMING] events=130 retained=128 max_frame_us=50129 "
                      "phases=input,simulation,reserved,post,audio,persistence,present,layout,pacer\n"
                      "[HOST-HITCH] frame=2 total_us=50002 phase_us=0,1,2,3,4,5,6,7,8 lock_us=1 callback_us=2 "
                      "fill_us=3 conceals=4 repeated=5\n",
                      0),
            0u)
      << out;
  EXPECT_NE(out.find("[HOST-HITCH] frame=129 "), std::string::npos);
}

}  // namespace

// The frame statistics' time of a turn: a nanosecond counter read after a
// day of the machine's uptime (past the five hours where the counter times a
// million overflows) comes out in µs, exactly; other frequencies too.
TEST(FrameStatsClock, ACounterReadingIsInMicrosecondsHoweverLongTheMachineHasBeenUp) {
  const struct {
    uint64_t counter, frequency, us;
  } cases[] = {
      {18446744073709ull, 1000000000ull, 18446744073ull},   // just past the overflow of counter x 1e6
      {86400000000123ull, 1000000000ull, 86400000000ull},   // a day
      {3600ull * 24000000ull + 12ull, 24000000ull, 3600000000ull},
      {0, 1000000000ull, 0},
      {5, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(counter_reading_us(c.counter, c.frequency), c.us) << c.counter;
}

