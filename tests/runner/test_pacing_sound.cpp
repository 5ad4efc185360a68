// Stalls, stops and pauses on the simulated clock of paced_sound.h: the
// latency comes back, nothing is dropped unfaded, and what is lost is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "paced_sound.h"

using namespace paced;

// After a resume the latency stays where the resume put it (within 3 ms),
// or glides from there to the target (no fade): nothing else moves it.
void expect_kept_or_glided(double first, double later) {
  if (std::fabs(later - first) <= 3.0) return;
  EXPECT_LT(std::fabs(later - 100.0), std::fabs(first - 100.0)) << "the latency moved after the resume from " << first
                                                                 << " to " << later << " ms";
  EXPECT_GT((later - 100.0) * (first - 100.0), -9.0) << "the latency glided past the target from " << first << " ms";
}

// A minute of paced play with a stall every 5 s: a present held while the
// device plays on (as a window manager's grab holds it), the whole process
// stopped with its device (SIGSTOP), or a photo freeze (P, then P again 0.3
// s later; the key waits for the sound's fade, a stretch of the turn the
// pacing takes for a stall), with turns of the game that take 2 ms, or up
// to half the frame (a slow machine, where the catch-up takes about as long
// as the stall). Each stall of up to 250 ms is caught up (the game loses no
// time), and the bridge, told of it, puts the latency back at 100 ms within
// a few seconds with one restore at most (a faded trim, a wait in silence,
// the end of a concealment or a cut's resume; where the whole process
// stopped for 150 ms or more, the catch-up carries the fill past the
// stall's bound or the ring's room, and is cut or trimmed there, by the time
// the device lost on its own clock: no settle follows), also with a device
// that takes two periods at once, at most one concealment
// (none where the buffered 100 ms covered the stall), and the rate
// correction left where it was (no pitch drift while the latency comes
// back). A concealment's loop plays no longer than until 50 ms are buffered
// again (where the catch-up still owes too much for the sound to come back
// at the target, it fades out to a silence there). A stall past 250 ms
// starts the pacing afresh: the game loses that time, the sound comes
// back at the target, and a settle puts right what that missed. A freeze is no stall: its resume puts the
// latency back, and nothing is restored after it. Whatever the stall, the
// ring never drops a frame for want of room (an overflow would step from
// one frame to another), and no step of the sound is larger than 1.5 times
// the stream's 99.9th percentile: every cut is faded.
TEST(PacedSound, StallsAreCaughtUpAndTheLatencyComesBackWithinSeconds) {
  enum Kind { kHeld, kStopped, kFrozen };
  struct Case {
    const char* what;
    double rate;
    Kind kind;
    double ms;       // how long each stall lasts
    double turn_ms;  // a turn's work
    int conceals;    // at most, per stall: 1 where it outlasts what is buffered
    int restores;    // at most, per stall
    bool loses_time;
    bool pairs = false;  // the device takes two periods at once
  } cases[] = {
      {"a present held 40 ms, 48 kHz", 48000.0, kHeld, 40.0, 2.0, 0, 1, false},
      {"a present held 60 ms, 48 kHz", 48000.0, kHeld, 60.0, 2.0, 0, 1, false},
      {"a present held 70 ms, 48 kHz", 48000.0, kHeld, 70.0, 2.0, 1, 1, false},
      {"a present held 60 ms, 32 kHz", 32000.0, kHeld, 60.0, 2.0, 1, 1, false},
      {"a present held 100 ms, 32 kHz", 32000.0, kHeld, 100.0, 2.0, 1, 1, false},
      {"a present held 120 ms, turns of 8 ms, 48 kHz", 48000.0, kHeld, 120.0, 8.0, 1, 1, false},
      {"a present held 120 ms, turns of 8 ms, 32 kHz", 32000.0, kHeld, 120.0, 8.0, 1, 1, false},
      {"a present held 150 ms, 32 kHz", 32000.0, kHeld, 150.0, 2.0, 1, 1, false},
      {"a present held 150 ms, turns of 5 ms, 48 kHz", 48000.0, kHeld, 150.0, 5.0, 1, 1, false},
      {"a present held 200 ms, 48 kHz", 48000.0, kHeld, 200.0, 2.0, 1, 1, false},
      {"a present held 200 ms, turns of 8 ms, 48 kHz", 48000.0, kHeld, 200.0, 8.0, 1, 1, false},
      {"a present held 250 ms, 32 kHz", 32000.0, kHeld, 250.0, 2.0, 1, 1, false},
      {"a present held 250 ms, 48 kHz", 48000.0, kHeld, 250.0, 2.0, 1, 1, false},
      {"a present held 250 ms, turns of 8 ms, 32 kHz", 32000.0, kHeld, 250.0, 8.0, 1, 1, false},
      {"a present held 200 ms, a device taking two periods at once, 32 kHz", 32000.0, kHeld, 200.0, 2.0, 1, 1,
       false, true},
      {"a present held 400 ms, 48 kHz", 48000.0, kHeld, 400.0, 2.0, 1, 2, true},
      {"the process stopped 40 ms, 48 kHz", 48000.0, kStopped, 40.0, 2.0, 0, 1, false},
      {"the process stopped 60 ms, 48 kHz", 48000.0, kStopped, 60.0, 2.0, 0, 1, false},
      {"the process stopped 100 ms, 32 kHz", 32000.0, kStopped, 100.0, 2.0, 0, 1, false},
      {"the process stopped 120 ms, 32 kHz", 32000.0, kStopped, 120.0, 2.0, 0, 1, false},
      {"the process stopped 150 ms, 48 kHz", 48000.0, kStopped, 150.0, 2.0, 0, 1, false},
      {"the process stopped 200 ms, 48 kHz", 48000.0, kStopped, 200.0, 2.0, 0, 1, false},
      {"the process stopped 200 ms, turns of 8 ms, 48 kHz", 48000.0, kStopped, 200.0, 8.0, 0, 1, false},
      {"the process stopped 200 ms, a device taking two periods at once, 32 kHz", 32000.0, kStopped, 200.0, 2.0, 0,
       1, false, true},
      {"the process stopped 160 ms, a device taking two periods at once, 48 kHz", 48000.0, kStopped, 160.0, 2.0, 0,
       1, false, true},
      {"the process stopped 220 ms, 32 kHz", 32000.0, kStopped, 220.0, 2.0, 0, 1, false},
      {"the process stopped 250 ms, 32 kHz", 32000.0, kStopped, 250.0, 2.0, 0, 1, false},
      {"the process stopped 250 ms, 48 kHz", 48000.0, kStopped, 250.0, 2.0, 0, 1, false},
      {"the process stopped 400 ms, 48 kHz", 48000.0, kStopped, 400.0, 2.0, 0, 1, true},
      {"a photo freeze of 300 ms, 32 kHz", 32000.0, kFrozen, 300.0, 2.0, 0, 0, true},
      {"a photo freeze of 300 ms, 48 kHz", 48000.0, kFrozen, 300.0, 2.0, 0, 0, true},
  };
  constexpr double kEvery = 5.0, kEnd = 62.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacedSound p(c.rate);
    p.work = c.turn_ms / 1000.0;
    if (c.pairs) {
      // Pulls in pairs: the second at once after the first, the next pair
      // two periods after the first.
      const double period = p.cb_period;
      p.device_late = [period, n = 0](double) mutable { return n++ % 2 == 0 ? -(period - 1e-5) : period - 1e-5; };
    }
    std::vector<double> at;  // when each stall starts
    size_t next = 0;         // the next of them to hold a present
    // (Each a little later in the device's period than the one before, so
    // that the stalls meet the device's pulls at every phase.)
    for (double t = 2.0 * kEvery; t < kEnd - kEvery; t += kEvery)
      at.push_back(t + p.cb_period * double(at.size()) / 8.0);
    const double stall_s = c.ms / 1000.0;
    if (c.kind == kStopped) {
      for (double t : at) p.stops.push_back({t, t + stall_s});
    } else if (c.kind == kFrozen) {
      for (double t : at) p.freezes.push_back({t, t + stall_s});
    } else {
      // The first present at or after each stall's time.
      p.held_present = [&at, &next, stall_s](double t) {
        if (next == at.size() || t < at[next]) return 0.0;
        next++;
        return stall_s;
      };
    }
    p.play(kEnd);
    ASSERT_EQ(p.b.primed, 1u);
    if (c.kind != kFrozen) {
      EXPECT_EQ(p.stalls.size(), at.size()) << "each stall is told to the sound";
    }
    // Game time: a stall up to 250 ms is caught up; past it, its time is
    // lost (a freeze's time is lost too: the game does not run).
    const double lost = kEnd - double(p.frames) / kFps;
    if (c.loses_time)
      EXPECT_NEAR(lost, double(at.size()) * stall_s, 0.1 * double(at.size()));
    else
      EXPECT_LT(std::fabs(lost), 0.05) << "game time lost: " << lost << " s";
    const int usual_step = percentile_999(p.steps(0.0, kEnd));
    ASSERT_GT(usual_step, 0);
    // The loop plays at most as long as the stall outlasts what is buffered
    // (a frame more: the stall begins within one), then until the catch-up
    // has buffered 50 ms (three turns), the device's period in which that
    // shows, and the loop's fade in and out.
    const double loop_ms = std::max(0.0, c.ms - 100.0) + 1000.0 / kFps + 3.0 * c.turn_ms +
                           1000.0 * p.cb_period * (c.pairs ? 2.0 : 1.0) + 6.0;
    for (size_t k = 0; k < at.size(); ++k) {
      SCOPED_TRACE(at[k]);
      const double t = at[k];
      EXPECT_EQ(p.pulls.overflows(t, t + kEvery), 0u) << "frames the ring had no room for";
      const std::vector<int> s = p.steps(t, t + kEvery);
      const int largest = s.empty() ? 0 : *std::max_element(s.begin(), s.end());
      EXPECT_LE(double(largest), 1.5 * usual_step) << "the largest step, against the stream's 99.9th percentile "
                                                   << usual_step;
      EXPECT_LE(p.pulls.conceals(t, t + kEvery), c.conceals);
      EXPECT_LE(double(p.pulls.repeated(t, t + kEvery)) * 1000.0 / c.rate, loop_ms) << "ms of the loop played";
      if (c.kind == kFrozen) {
        // (A freeze's resume puts the latency back itself, and the rate
        // control goes on after it: AudioBridge.RepeatedPausesKeepTheTargetLatency.)
        ASSERT_EQ(p.releases.size(), at.size());
        EXPECT_EQ(p.pulls.restores(p.releases[k] + 2.0 * p.cb_period, t + kEvery), 0);
        EXPECT_EQ(p.dips(p.releases[k], t + kEvery).size(), 0u);
        continue;
      }
      EXPECT_LE(p.pulls.restores(t, t + kEvery), c.restores);
      // Back at the target (the mean over a second of the sawtooth) within
      // three seconds, and still there before the next stall.
      EXPECT_NEAR(p.pulls.mean_fill(t + 3.0, t + 4.0), 100.0, 5.0);
      EXPECT_NEAR(p.pulls.mean_fill(t + 4.0, t + 5.0), 100.0, 5.0);
      // No pitch drift: whatever the fill did during the stall, the
      // correction afterwards is the one from before it.
      EXPECT_NEAR(p.pulls.at(t + 0.5).correction * 1e6, p.pulls.at(t - 0.05).correction * 1e6, 5.0) << "ppm";
    }
  }
}

// A pause (P, or a screen that pauses the sound the same way) taken at any
// moment of a stall: while the concealment loops (the key is taken by the
// turn after the held present), while the game catches up, while the sound
// fades back in, or after the stall; at 32 and 48 kHz, with turns of the
// game that take 0 to 10 ms. The pause ends the stall's state: its fade
// covers whatever the stall still owed, and after the resume the sound is
// back at the target latency as after any pause, with no loop, no dip and
// no restore until the next stall, and no step larger than 1.5 times the
// stream's 99.9th percentile anywhere.
TEST(PacedSound, APauseDuringAStallEndsItsState) {
  enum Kind { kHeld, kStopped };
  struct Case {
    const char* what;
    double rate;
    Kind kind;
    double ms;
  } cases[] = {
      {"a present held 120 ms, 48 kHz", 48000.0, kHeld, 120.0},
      {"a present held 200 ms, 48 kHz", 48000.0, kHeld, 200.0},
      {"a present held 200 ms, 32 kHz", 32000.0, kHeld, 200.0},
      {"a present held 250 ms, 32 kHz", 32000.0, kHeld, 250.0},
      {"the process stopped 200 ms, 48 kHz", 48000.0, kStopped, 200.0},
      {"the process stopped 100 ms, 32 kHz", 32000.0, kStopped, 100.0},
  };
  // Where P comes, from the stall's start: in the stall (taken by the turn
  // after it), then 3 ms to half a second after its end.
  const double after_ms[] = {-1.0, 3.0, 8.0, 15.0, 25.0, 40.0, 60.0, 90.0, 130.0, 180.0, 250.0, 350.0, 500.0};
  constexpr double kEvery = 3.0, kFreeze = 0.5;
  for (const Case& c : cases) {
    for (double turn_ms : {0.0, 2.0, 5.0, 10.0}) {
      SCOPED_TRACE(std::string(c.what) + ", turns of " + std::to_string(turn_ms) + " ms");
      PacedSound p(c.rate);
      p.work = turn_ms / 1000.0;
      const double stall_s = c.ms / 1000.0;
      std::vector<double> at;
      for (double a : after_ms) {
        const double t = 2.0 * kEvery + double(at.size()) * kEvery + p.cb_period * double(at.size()) / 8.0;
        at.push_back(t);
        const double press = a < 0.0 ? t + stall_s / 2.0 : t + stall_s + a / 1000.0;
        p.freezes.push_back({press, press + kFreeze});
      }
      size_t next = 0;
      if (c.kind == kStopped) {
        for (double t : at) p.stops.push_back({t, t + stall_s});
      } else {
        p.held_present = [&at, &next, stall_s](double t) {
          if (next == at.size() || t < at[next]) return 0.0;
          next++;
          return stall_s;
        };
      }
      const double end = at.back() + kEvery;
      p.play(end);
      ASSERT_EQ(p.b.primed, 1u);
      ASSERT_EQ(p.releases.size(), at.size());

      const int usual_step = percentile_999(p.steps(0.0, end));
      ASSERT_GT(usual_step, 0);
      for (size_t k = 0; k < at.size(); ++k) {
        SCOPED_TRACE("P " + std::to_string(after_ms[k]) + " ms after the stall");
        const double t = at[k], resumed = p.releases[k], until = t + kEvery;
        const std::vector<int> s = p.steps(t, until);
        const int largest = s.empty() ? 0 : *std::max_element(s.begin(), s.end());
        EXPECT_LE(double(largest), 1.5 * usual_step) << "against the stream's 99.9th percentile " << usual_step;
        EXPECT_EQ(p.pulls.overflows(t, until), 0u);
        // (The release's restore, at the first pull after the game's first
        // two hand-overs since it (its first turn 10 ms after the release),
        // puts the latency back and ends a loop the pause faded out.)
        EXPECT_EQ(p.pulls.restores(resumed + 0.010 + 2.0 * p.work + 2.0 * p.cb_period, until), 0);
        EXPECT_EQ(p.pulls.repeated(resumed, until), 0u) << "loop frames played after the resume";
        const std::vector<double> d = p.dips(resumed, until);
        EXPECT_TRUE(d.empty()) << d.size() << " dips after the resume, the first " << (d.empty() ? 0.0 : d[0] - resumed)
                               << " s after it";
        // Back about the target and steady there: a resume puts the fill
        // its first pull meets at the target, and where that pull falls
        // among the game's first frames after the pause (which come back to
        // back) moves the latency by up to a device period and a frame.
        const double first = p.pulls.mean_fill(resumed + 0.5, resumed + 1.5);
        EXPECT_NEAR(first, 100.0, 1000.0 * p.cb_period + 1000.0 / kFps);
        expect_kept_or_glided(first, p.pulls.mean_fill(resumed + 1.5, until));
      }
    }
  }
}

// On a busy machine the game's first turns after a pause come late: a
// present 44 to 89 ms after each resume held for 40 to 67 ms (what the
// buffered latency covers: at 32 kHz a longer one may run the device dry,
// as it may in play at rest), which the pacing tells the sound as a stall
// (the device played on meanwhile). The
// resume has put the latency back already, and the catch-up gives the
// device back what it played: nothing is restored after the resume, the
// sound does not dip, and the latency stays where the resume put it.
TEST(PacedSound, LateTurnsAfterAResumeAddNoRestore) {
  for (double rate : {32000.0, 48000.0}) {
    SCOPED_TRACE(rate);
    PacedSound p(rate);
    constexpr double kEvery = 3.0;
    constexpr int kPauses = 10;
    for (int k = 0; k < kPauses; ++k) {
      const double from = 5.0 + k * kEvery + p.cb_period * k / 8.0;
      p.freezes.push_back({from, from + 0.4});
    }
    // The first present 44 to 89 ms after each resume is held.
    size_t held = 0;
    p.held_present = [&p, &held](double t) {
      if (held >= p.releases.size()) return 0.0;
      const double after = 0.044 + 0.005 * double(held);
      if (t < p.releases[held] + after) return 0.0;
      return 0.040 + 0.003 * double(held++);
    };
    p.play(5.0 + kPauses * kEvery + 1.0);
    ASSERT_EQ(p.releases.size(), size_t(kPauses));
    EXPECT_GE(p.stalls.size(), size_t(kPauses)) << "each late turn is told to the sound";
    const int usual_step = percentile_999(p.steps(0.0, 5.0 + kPauses * kEvery));
    for (int k = 0; k < kPauses; ++k) {
      SCOPED_TRACE(k);
      const double resumed = p.releases[k], until = p.freezes[k].from + kEvery - 0.01;
      EXPECT_EQ(p.pulls.restores(resumed + 2.0 * p.cb_period, until), 0);
      EXPECT_TRUE(p.dips(resumed, until).empty());
      const std::vector<int> s = p.steps(resumed, until);
      EXPECT_LE(double(*std::max_element(s.begin(), s.end())), 1.5 * usual_step);
      const double first = p.pulls.mean_fill(resumed + 0.5, resumed + 1.5);
      expect_kept_or_glided(first, p.pulls.mean_fill(resumed + 1.5, until));
    }
  }
}

// A run of late turns (eleven, each working 20 ms longer, as on a machine
// busy for a moment) that the buffer covers: the fill falls to a third of
// the target while the game owes its lateness, and the catch-up brings it
// back. That is the game's load, not the clocks' drift: the rate control's
// correction stays where it was (had it chased the low fill at its fast
// slew, the latency would climb for the quarter of a minute its slow slew
// takes to unwind it), and the latency stays at the target.
TEST(PacedSound, ARunOfLateTurnsLeavesTheRateCorrectionWhereItWas) {
  for (double rate : {32000.0, 48000.0}) {
    SCOPED_TRACE(rate);
    PacedSound p(rate);
    p.play(5.0);
    ASSERT_EQ(p.b.primed, 1u);
    const double before = p.b.correction;
    int late = 0;
    p.preempted = [&late](double t) { return t >= 5.0 && late < 11 ? (late++, 0.020) : 0.0; };
    p.play(6.0);
    EXPECT_EQ(p.pulls.conceals(5.0, 6.0), 0) << "the buffer covers the run";
    double lowest = 1e9;
    for (const auto& q : p.pulls.pulls)
      if (q.at >= 5.0 && q.at < 6.0) lowest = std::min(lowest, q.fill_ms);
    EXPECT_LT(lowest, 35.0) << "the run takes the fill below a third of the target";
    EXPECT_NEAR(p.b.correction, before, 0.00005);
    p.play(16.0);
    EXPECT_NEAR(p.pulls.mean_fill(15.0, 16.0), 100.0, 3.0);
  }
}

// Photo freezes of 0.3 s, 30 of them 2 s apart, each taken at another
// moment of the device's period and of the game's frame, at 32 and 48 kHz,
// with a device that takes a period at a time and one that takes two at
// once: each resume puts the latency back at the target, as play at rest
// then measures it (the mean fill the pulls start with over the second
// after), within a frame's half and some.
TEST(PacedSound, EachResumePutsTheLatencyBackAtTheTarget) {
  for (double rate : {32000.0, 48000.0}) {
    for (bool pairs : {false, true}) {
      SCOPED_TRACE(rate);
      SCOPED_TRACE(pairs ? "two periods at once" : "a period at a time");
      PacedSound p(rate);
      if (pairs) {
        const double period = p.cb_period;
        p.device_late = [period, n = 0](double) mutable { return n++ % 2 == 0 ? -(period - 1e-5) : period - 1e-5; };
      }
      constexpr int kFreezes = 30;
      constexpr double kEvery = 2.0;
      for (int k = 0; k < kFreezes; ++k) {
        const double from = 5.0 + k * kEvery + p.cb_period * k / 7.0 + 0.001 * k;
        p.freezes.push_back({from, from + 0.3});
      }
      p.play(5.0 + kFreezes * kEvery + 1.0);
      ASSERT_EQ(p.releases.size(), size_t(kFreezes));
      for (int k = 0; k < kFreezes; ++k) {
        const double latency = p.pulls.mean_fill(p.releases[k] + 0.2, p.releases[k] + 1.2);
        EXPECT_NEAR(latency, 100.0, 10.0) << "after resume " << k;
      }
    }
  }
}

// A photo freeze pauses the device (it pulls nothing while the game shows
// the frame), and the whole process stops 20 to 110 ms after the freeze
// ends, for 200 ms, before the device has made four pulls since, or any:
// the time the device lost to the stop is measured from its pulls after the
// resume only (the pause is no time it lost to the stall), so the stop's
// sound comes back, and the latency is at the target within three seconds,
// nothing dropped for want of room. (The latency before the stop was the
// resume's, which play at rest had not measured: a settle may follow the
// stop's own restore.)
TEST(PacedSound, AStopRightAfterAPauseMeasuresNoneOfThePause) {
  PacedSound p(48000.0);
  constexpr double kEvery = 5.0;
  constexpr int kStops = 6;
  for (int k = 0; k < kStops; ++k) {
    const double from = 5.0 + k * kEvery + p.cb_period * k / 8.0;
    p.freezes.push_back({from, from + 0.4});
    // (The freeze ends as P comes again, at its end.)
    const double at = from + 0.4 + 0.020 + 0.018 * k;
    p.stops.push_back({at, at + 0.200});
  }
  p.play(5.0 + kStops * kEvery);
  ASSERT_EQ(p.releases.size(), size_t(kStops));
  for (int k = 0; k < kStops; ++k) {
    SCOPED_TRACE(k);
    ASSERT_LT(p.releases[k], p.stops[k].from);
    ASSERT_GT(p.releases[k], p.stops[k].from - 0.12);
    const double t = p.stops[k].from, until = p.freezes[k].from + kEvery;
    EXPECT_EQ(p.pulls.overflows(t, until), 0u);
    EXPECT_LE(p.pulls.restores(t, until), 2);
    EXPECT_NEAR(p.pulls.mean_fill(t + 3.0, t + 4.0), 100.0, 5.0);
    EXPECT_NEAR(p.pulls.mean_fill(t + 4.0, until), 100.0, 5.0);
  }
}

// A stall the concealment covers, where the latency before it was off the
// target by 15 ms either way (the rate control had not yet brought it back,
// as after the start): the game's sound comes back at the target, and that
// is the stall's one restore (no settle trims or waits after it).
TEST(PacedSound, AConcealedStallComesBackAtTheTargetWhereverTheLatencyWas) {
  for (double rate : {32000.0, 48000.0}) {
    for (double off_ms : {-15.0, 15.0}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, " + std::to_string(off_ms) + " ms off");
      PacedSound p(rate);
      p.play(3.0);
      ASSERT_EQ(p.b.primed, 1u);
      // The latency moved by off_ms at rest; two seconds of play follow.
      p.b.read_pos -= off_ms * kIn / 1000.0;
      constexpr double kStall = 6.0;
      p.held_present = [done = false](double t) mutable {
        if (done || t < kStall) return 0.0;
        done = true;
        return 0.150;
      };
      p.play(kStall + 4.0);
      const double before = p.pulls.mean_fill(4.5, 5.5);
      EXPECT_GE(std::fabs(before - 100.0), 7.0) << "the latency before the stall: " << before;
      EXPECT_EQ(p.pulls.conceals(kStall, kStall + 4.0), 1);
      EXPECT_EQ(p.pulls.restores(kStall, kStall + 4.0), 1);
      EXPECT_NEAR(p.pulls.mean_fill(kStall + 1.5, kStall + 2.5), 100.0, 2.0);
      EXPECT_NEAR(p.pulls.mean_fill(kStall + 3.0, kStall + 4.0), 100.0, 2.0);
    }
  }
}

// Half a minute of a busy machine: every turn of the game longer by 8 ms
// on average and one in a hundred held 60 ms more (a stall reported every
// quarter of a second or so), the device reading 3 ms late on average. The
// many reported stalls do not raise the latency bound for good: once the
// load has trimmed the fill at the stall's raised bound, the stream counts
// as loaded, and later stalls leave it so; the fill stays about where a
// load without stalls keeps it, and within a few seconds of the load's end
// the latency is back at the target, with one trim or wait at most.
TEST(PacedSound, ManyStallsInALoadLeaveTheLatencyBound) {
  for (double rate : {32000.0, 48000.0}) {
    SCOPED_TRACE(rate);
    PacedSound p(rate);
    std::mt19937 rng(7);  // the same numbers everywhere
    auto uniform = [&rng] { return (double(rng()) + 0.5) / 4294967296.0; };
    auto exponential = [&uniform](double mean) { return -mean * std::log(uniform()); };
    constexpr double kFrom = 5.0, kTo = 35.0;
    p.held_present = [&](double t) {
      if (t < kFrom || t >= kTo) return 0.0;
      return exponential(0.008) + (uniform() < 0.01 ? 0.060 : 0.0);
    };
    p.device_late = [&](double t) { return t < kFrom || t >= kTo ? 0.0 : exponential(0.003); };
    p.play(kTo + 30.0);
    ASSERT_GT(p.stalls.size(), 50u);
    for (double t = kFrom + 5.0; t < kTo; t += 5.0) EXPECT_LT(p.pulls.mean_fill(t, t + 5.0), 140.0) << t;
    EXPECT_LE(p.pulls.restores(kTo + 0.5), 1);
    for (double t = kTo + 5.0; t < kTo + 30.0; t += 1.0) EXPECT_NEAR(p.pulls.mean_fill(t, t + 1.0), 100.0, 5.0) << t;
  }
}

// The device stops reading for 2 s (its thread held after its 300th pull)
// while the game plays on, at its pace: about 2 s of the game's sound are
// never played, and all of it is counted as lost, the device's: for want of
// room in the ring (overflows), and the skip back to the target once it
// reads again. A present held 40 ms just before (a stall, caught up) does
// not take the device's stop for its own: its window ends once the game has
// run past it, read or not, and it answers for no more than it owed.
TEST(PacedSound, ADeviceThatStopsReadingHasItsLostSoundCounted) {
  for (double held_ms : {0.0, 40.0}) {
    SCOPED_TRACE(held_ms);
    PacedSound p(48000.0);
    const double stop_at = 300.0 * p.cb_period;
    bool stopped = false, held = false;
    p.device_late = [&](double t) {
      if (stopped || t < stop_at) return 0.0;
      stopped = true;
      return 2.0;
    };
    p.held_present = [&](double t) {
      if (held || held_ms == 0.0 || t < stop_at - 0.1) return 0.0;
      held = true;
      return held_ms / 1000.0;
    };
    p.play(stop_at + 5.0);
    ASSERT_TRUE(stopped);
    EXPECT_EQ(p.stalls.size(), held_ms > 0.0 ? 1u : 0u) << "the held present is a stall; the device's stop none";
    const AudioLostFrames lost = rab_lost_frames(&p.b);
    EXPECT_NEAR(double(lost.total()) / kIn, 2.0, 0.05)
        << "device " << lost.device << ", stall " << lost.stall << ", restored " << lost.restored;
    EXPECT_GE(double(lost.device) / kIn, 1.85);
    EXPECT_GE(double(p.b.overflows) / kIn, 1.6) << "for want of room";
    EXPECT_EQ(p.b.stall_window, 0u);
  }
}

// Stalls of the game's loop (a present held while the device plays on, the
// whole process stopped with its device) leave no overflow and nothing lost
// to the device: what a stall's catch-up brings beyond the target latency is
// dropped as the stall's (its cut) or trimmed by its settle (the latency put
// back), all of it counted, and no more than the stall's own length.
TEST(PacedSound, AStallsDroppedSoundIsTheStallsAndNoOverflow) {
  struct Case {
    const char* what;
    bool stopped;  // else a present held
    double ms;
  } cases[] = {
      {"a present held 100 ms", false, 100.0}, {"a present held 250 ms", false, 250.0},
      {"the process stopped 100 ms", true, 100.0}, {"the process stopped 250 ms", true, 250.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacedSound p(48000.0);
    const double at[] = {10.0, 15.0};
    size_t next = 0;
    const double stall_s = c.ms / 1000.0;
    if (c.stopped) {
      for (double t : at) p.stops.push_back({t, t + stall_s});
    } else {
      p.held_present = [&](double t) {
        if (next == std::size(at) || t < at[next]) return 0.0;
        next++;
        return stall_s;
      };
    }
    p.play(20.0);
    ASSERT_EQ(p.stalls.size(), std::size(at));
    const AudioLostFrames lost = rab_lost_frames(&p.b);
    EXPECT_EQ(p.b.overflows, 0u);
    EXPECT_EQ(lost.device, 0u);
    // Per stall: no more than its length; a stop of the whole process, whose
    // catch-up adds its whole length beyond the pace, about that.
    const double per_stall_ms = double(lost.total()) * 1000.0 / kIn / double(std::size(at));
    EXPECT_LE(per_stall_ms, c.ms + 25.0) << "stall " << lost.stall << ", restored " << lost.restored;
    if (c.stopped) {
      EXPECT_GE(per_stall_ms, c.ms - 25.0) << "stall " << lost.stall << ", restored " << lost.restored;
    }
  }
}

// A present held 250 ms every 5 s at 32 kHz, on a device that pulls two
// periods at once every two periods (as SDL's disk device does into a pipe,
// and as a sound server may ask for what it lacks), while one of the turns
// that catch the stall up (a different one each time) is kept from running
// for 12 ms. The game's sound comes back from the concealment only with
// room for what the device takes before the game's next turn: it does not
// run dry again at once (a second concealment, a second dip), whichever turn
// of the catch-up came late.
TEST(PacedSound, AStallsSoundComesBackWithRoomForWhatTheDeviceTakesAtOnce) {
  PacedSound p(32000.0);
  p.work = 0.0006;
  const double period = p.cb_period;
  // Pulls in pairs: the second at once after the first, the next pair two
  // periods after the first.
  p.device_late = [period, n = 0](double) mutable { return n++ % 2 == 0 ? -(period - 1e-5) : period - 1e-5; };
  constexpr double kEvery = 3.0;
  constexpr int kStalls = 30;
  std::vector<double> at;
  for (int k = 0; k < kStalls; ++k) at.push_back(10.0 + kEvery * k + 2.0 * period * double(k / 3) / 10.0);
  size_t next = 0;
  double held_until = -1.0;
  p.held_present = [&](double t) {
    if (next == at.size() || t < at[next]) return 0.0;
    next++;
    held_until = t + 0.250;
    return 0.250;
  };
  // The (11 + k % 3)th turn after the k-th hold ends works 12 ms longer.
  int turns_after = -1;
  p.preempted = [&](double t) {
    if (held_until < 0.0 || t < held_until) return 0.0;
    if (turns_after < 0) turns_after = 0;
    const int k = int(next) - 1;
    if (turns_after++ != 11 + k % 3) return 0.0;
    held_until = -1.0;
    turns_after = -1;
    return 0.012;
  };
  p.play(at.back() + kEvery);
  ASSERT_EQ(p.stalls.size(), at.size());
  for (size_t k = 0; k < at.size(); ++k) {
    SCOPED_TRACE(k);
    const double t = at[k];
    EXPECT_EQ(p.pulls.conceals(t, t + kEvery - 0.1), 1);
    EXPECT_LE(p.dips(t, t + kEvery - 0.1).size(), 1u);
    EXPECT_LE(p.pulls.restores(t, t + kEvery - 0.1), 1);
  }
}

// A second stall while the first one's sound has not come back yet, or the
// game falling behind for a while after a stall: a present held 120-250 ms,
// then 0-300 ms after it ends a turn of the game's thread blocked 300 or 400
// ms (more than 250 ms late: the pacing starts afresh, and the first stall's
// catch-up is given up), at 32 and 48 kHz with turns of 2, 5 and 8 ms; one
// held 150 ms and then turns 25 ms slower for most of a second; twelve turns
// in a row each 40 ms late. Whatever came, the sound is back at the target
// latency within 3 s of the last of it, with no more than one restore for
// each, nothing dropped for want of room, and nothing booked to a device
// that never stopped reading.
TEST(PacedSound, ASecondStallOrASlowdownInAStallsComeBackEndsIt) {
  struct Case {
    std::string what;
    double rate, turn_ms;
    double held_ms;  // the present held at 5 s
    double blocked_ms, gap_ms;  // the turn blocked after it ends
    double slow_ms, slow_from, slow_to;  // each turn slower from..to
    int late_turns;                       // turns in a row each 40 ms late at 5 s
  };
  std::vector<Case> cases;
  for (double rate : {32000.0, 48000.0})
    for (double turn_ms : {2.0, 5.0, 8.0})
      for (double held_ms : {120.0, 150.0, 200.0, 250.0})
        for (double blocked_ms : {300.0, 400.0})
          for (double gap_ms : {0.0, 50.0, 100.0, 150.0, 200.0, 300.0})
            cases.push_back({std::to_string(int(rate)) + " Hz, turns of " + std::to_string(int(turn_ms)) +
                                 " ms, a present held " + std::to_string(int(held_ms)) + " ms, a turn blocked " +
                                 std::to_string(int(blocked_ms)) + " ms " + std::to_string(int(gap_ms)) +
                                 " ms after it",
                             rate, turn_ms, held_ms, blocked_ms, gap_ms, 0.0, 0.0, 0.0, 0});
  for (double rate : {32000.0, 48000.0}) {
    cases.push_back({"a present held 150 ms, then turns 25 ms slower for 0.9 s, " + std::to_string(int(rate)) + " Hz",
                     rate, 2.0, 150.0, 0.0, 0.0, 25.0, 5.1, 6.0, 0});
    cases.push_back({"twelve turns in a row each 40 ms late, " + std::to_string(int(rate)) + " Hz", rate, 2.0, 0.0,
                     0.0, 0.0, 0.0, 0.0, 0.0, 12});
  }
  int silent = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacedSound p(c.rate);
    p.work = c.turn_ms / 1000.0;
    constexpr double kAt = 5.0;
    double held_end = -1.0;
    p.held_present = [&, done = false](double t) mutable {
      if (done || c.held_ms == 0.0 || t < kAt) return 0.0;
      done = true;
      held_end = t + c.held_ms / 1000.0;
      return c.held_ms / 1000.0;
    };
    int late_left = c.late_turns;
    double last = kAt;
    p.preempted = [&, blocked = false](double t) mutable {
      double more = 0.0;
      if (!blocked && c.blocked_ms > 0.0 && held_end > 0.0 && t >= held_end + c.gap_ms / 1000.0) {
        blocked = true;
        more += c.blocked_ms / 1000.0;
        last = std::max(last, t + more);
      }
      if (t >= c.slow_from && t < c.slow_to) more += c.slow_ms / 1000.0, last = std::max(last, c.slow_to);
      if (late_left > 0 && t >= kAt) {
        late_left--;
        more += 0.040;
        last = std::max(last, t + more);
      }
      return more;
    };
    p.play(kAt + 1.5);
    last = std::max(last, held_end);
    p.play(last + 4.0);
    const double fill = p.pulls.mean_fill(last + 3.0, last + 4.0);
    EXPECT_NEAR(fill, 100.0, 5.0) << "the latency 3-4 s after the last stall";
    if (fill > 200.0) silent++;
    const int events = (c.held_ms > 0.0) + (c.blocked_ms > 0.0) + (c.slow_ms > 0.0) + (c.late_turns > 0);
    // (A game that falls behind runs the device dry as often as it falls
    // behind by what is buffered: each time is an event of its own.)
    const int ran_dry = c.late_turns > 0 || c.slow_ms > 0.0 ? p.pulls.conceals(kAt, last + 0.1) : 0;
    EXPECT_LE(p.pulls.restores(kAt, last + 4.0), events + ran_dry);
    EXPECT_EQ(p.pulls.overflows(kAt, last + 4.0), 0u);
    EXPECT_EQ(rab_lost_frames(&p.b).device, 0u) << "no device stopped reading";
    EXPECT_LE(p.worst_uncounted, 64.0) << "input frames passed neither played nor counted";
  }
  EXPECT_EQ(silent, 0) << "cases whose sound stayed silent";
}

// The whole process stops for less than a device period while a present is
// held: the device loses the stop's time, and its next pull comes late by it
// (within a period: no jump of its lags). Held long enough that the game's
// catch-up fills the ring (a stall that keeps its game time), the stall's
// sound comes back before four pulls since can measure that loss on their
// own: measured against the device's jitter as it was when the game last
// handed sound over (none, on a device that takes a period at a time), the
// loss is put back with the come-back. Held longer than the game keeps (its
// pacing starts afresh), the sound comes back at the target as the pulls
// since meet it, not late by part of the device's loss against lags from
// before it. Either way the latency lands where it was, with one restore,
// at 32 and 48 kHz.
TEST(PacedSound, AStopInsideAHeldPresentIsPutBackWithItsComeBack) {
  for (double rate : {32000.0, 48000.0}) {
    for (double held_ms : {220.0, 265.0, 300.0, 350.0}) {
      for (double stop_part : {0.6, 0.85}) {
        for (double into : {0.55, 0.8}) {
          PacedSound p(rate);
          const double stop_ms = stop_part * p.cb_period * 1000.0;
          SCOPED_TRACE(std::to_string(int(rate)) + " Hz, a present held " + std::to_string(int(held_ms)) +
                       " ms, the process stopped " + std::to_string(stop_ms) + " ms " +
                       std::to_string(int(into * held_ms)) + " ms into it");
          p.work = 0.0037;
          constexpr double kAt = 5.0;
          double held_at = -1.0;
          p.held_present = [&, done = false](double t) mutable {
            if (done || t < kAt) return 0.0;
            done = true;
            held_at = t;
            p.stops.push_back({t + into * held_ms / 1000.0, t + into * held_ms / 1000.0 + stop_ms / 1000.0});
            return held_ms / 1000.0;
          };
          p.play(kAt + 1.0);
          ASSERT_GT(held_at, 0.0);
          const double end = held_at + held_ms / 1000.0;
          p.play(end + 4.0);
          const double before = p.pulls.mean_fill(kAt - 1.0, kAt);
          EXPECT_NEAR(p.pulls.mean_fill(end + 0.5, end + 1.5), before, 4.0) << "back where it was";
          EXPECT_NEAR(p.pulls.mean_fill(end + 3.0, end + 4.0), 100.0, 5.0);
          EXPECT_LE(p.pulls.restores(kAt, end + 4.0), 1);
        }
      }
    }
  }
}

// A pause (P, the menu) taken while the device has stopped reading: the
// hold's fade is never played, and the paused device plays silence. When the
// device reads again and the pause ends, the sound fades in from that
// silence instead of starting at full level, at 32 and 48 kHz, for a device
// stop that ends before the pause does and one that outlasts it.
TEST(PacedSound, APauseWhileTheDeviceIsStoppedFadesInFromSilence) {
  for (double rate : {32000.0, 48000.0}) {
    for (double stop_s : {1.0, 2.5}) {
      SCOPED_TRACE(std::to_string(int(rate)) + " Hz, the device stopped " + std::to_string(stop_s) + " s");
      PacedSound p(rate);
      bool stopped = false;
      p.device_late = [&](double t) {
        if (stopped || t < 5.0) return 0.0;
        stopped = true;
        return stop_s;
      };
      p.freezes.push_back({5.4, 6.5});
      p.play(10.0);
      ASSERT_EQ(p.releases.size(), 1u);
      const int usual_step = percentile_999(p.steps(0.0, 10.0));
      const std::vector<int> s = p.steps(4.0, 10.0);
      EXPECT_LE(double(*std::max_element(s.begin(), s.end())), 1.5 * usual_step)
          << "against the stream's 99.9th percentile " << usual_step;
    }
  }
}

static double p_period(double rate) { return 1024.0 / rate; }

// A device that stops reading for less than the ring holds while the game
// goes on (its own thread kept from running, a sound server that stalled):
// the fill rises by what it did not read, and the latency is put back where
// it was once it reads again, in one restore, with nothing dropped for want
// of room; on a device that takes one period at a time or two at once, at
// 32 and 48 kHz. (A loss is told from a pull's lateness past the last lags'
// range by a period, and on a device that takes two at once the pull after
// it may be the second of a pair: its stops are of two periods or more.)
TEST(PacedSound, ADeviceThatLostTimeIsPutBackOnce) {
  for (double rate : {32000.0, 48000.0}) {
    for (bool pairs : {false, true}) {
      for (double stop_ms : {40.0, 80.0, 120.0, 170.0}) {
        if (pairs && stop_ms < 2000.0 * p_period(rate)) continue;
        SCOPED_TRACE(std::to_string(rate) + " Hz, " + (pairs ? "pairs, " : "one period, ") +
                     std::to_string(stop_ms) + " ms");
        PacedSound p(rate);
        constexpr double kStop = 6.0;
        DeviceClock clock{pairs ? 1 : 0, p.cb_period, std::mt19937_64(7)};
        bool stopped = false;
        p.device_late = [&](double t) {
          double late = clock.late(t);
          if (!stopped && t >= kStop) stopped = true, late += stop_ms / 1000.0;
          return late;
        };
        p.play(kStop + 4.5);
        ASSERT_TRUE(stopped);
        EXPECT_TRUE(p.stalls.empty()) << "the game never stalled";
        const double before = p.pulls.mean_fill(kStop - 1.0, kStop);
        EXPECT_NEAR(p.pulls.mean_fill(kStop + 1.0, kStop + 2.0), before, 4.0) << "back where it was";
        EXPECT_NEAR(p.pulls.mean_fill(kStop + 3.0, kStop + 4.0), 100.0, 5.0);
        EXPECT_LE(p.pulls.restores(kStop, kStop + 4.5), 1);
        EXPECT_EQ(p.pulls.overflows(kStop, kStop + 4.5), 0u);
      }
    }
  }
}

// Two such losses a pull or a few apart (a sound server that stalled twice):
// each is put back once, the second measured from the device's pace after
// the first. The first holds back the rest of a group on a device that takes
// two periods at once, which then comes alone: no sign that the device took
// to one period at a time. The trim that put back the first is no part of
// what the game handed over before the second.
TEST(PacedSound, ADeviceThatLostTimeTwiceIsPutBackOnceForEach) {
  struct Stops {
    double first_ms, second_ms;
  };
  for (double rate : {32000.0, 48000.0}) {
    for (bool pairs : {false, true}) {
      for (int apart : {1, 2, 3}) {
        for (Stops stops : {Stops{70.0, 90.0}, Stops{100.0, 70.0}, Stops{100.0, 45.0}, Stops{118.0, 198.0}}) {
          for (double at : {6.0, 6.0 + 1.0 / 32.0}) {
            SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + (pairs ? "pairs, " : "one period, ") +
                         std::to_string(int(stops.first_ms)) + " then " + std::to_string(int(stops.second_ms)) +
                         " ms, " + std::to_string(apart) + " pulls apart from " + std::to_string(at) + " s");
            PacedSound p(rate);
            constexpr double kStop = 6.0;
            DeviceClock clock{pairs ? 1 : 0, p.cb_period, std::mt19937_64(7)};
            int since = -1;
            p.device_late = [&](double t) {
              double late = clock.late(t);
              if (since < 0 && t >= at)
                since = 0, late += stops.first_ms / 1000.0;
              else if (since >= 0 && ++since == apart)
                late += stops.second_ms / 1000.0;
              return late;
            };
            p.play(kStop + 4.5);
            ASSERT_GE(since, apart);
            EXPECT_TRUE(p.stalls.empty()) << "the game never stalled";
            EXPECT_NEAR(p.pulls.mean_fill(kStop + 3.0, kStop + 4.0), 100.0, 5.0);
            EXPECT_LE(p.pulls.restores(kStop, kStop + 4.5), 2);
            EXPECT_EQ(p.b.settles, 0u) << "each loss trimmed as it was measured, none left for a settle";
            // Where the ring holds the two losses beyond the target, nothing
            // is dropped for want of room and each is put back as it is
            // measured. (Where it does not, what it drops is the device's
            // loss, and the sound comes back at the target.)
            if (stops.first_ms + stops.second_ms < 200.0) {
              const double before = p.pulls.mean_fill(kStop - 1.0, kStop);
              EXPECT_NEAR(p.pulls.mean_fill(kStop + 0.6, kStop + 1.6), before, 4.0) << "back where it was";
              EXPECT_EQ(p.pulls.overflows(kStop, kStop + 4.5), 0u);
            }
          }
        }
      }
    }
  }
}

// The same on a device that pulls at irregular times (each pull up to 10 ms
// either side of its clock, the first after the stop too): the loss is the
// mean lag of several pulls after it less the mean before, so that where
// the latency lands a second on stands off where it was by no more than the
// mean of a few pulls' jitter (taken from the first pull's lag alone, it
// stands off by that pull's jitter), over many draws of the jitter, at 32
// and 48 kHz; each with one restore and back at the target within 3 s.
TEST(PacedSound, ADeviceThatPullsAtIrregularTimesAndLostTimeIsPutBackWhereItWas) {
  std::vector<double> off;
  for (double rate : {32000.0, 48000.0}) {
    for (double stop_ms : {70.0, 100.0, 150.0}) {
      for (uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(std::to_string(int(rate)) + " Hz, " + std::to_string(int(stop_ms)) + " ms, seed " +
                     std::to_string(seed));
        PacedSound p(rate);
        constexpr double kStop = 6.0;
        DeviceClock clock{2, p.cb_period, std::mt19937_64(seed)};
        bool stopped = false;
        p.device_late = [&](double t) {
          double late = clock.late(t);
          if (!stopped && t >= kStop) stopped = true, late += stop_ms / 1000.0;
          return late;
        };
        p.device_jitter = [&clock] { return clock.jitter; };
        p.play(kStop + 4.5);
        ASSERT_TRUE(stopped);
        off.push_back(std::fabs(p.pulls.heard_fill(kStop + 1.0, kStop + 2.0) - p.pulls.heard_fill(kStop - 1.0, kStop)));
        EXPECT_NEAR(p.pulls.heard_fill(kStop + 3.0, kStop + 4.0), 100.0, 5.0);
        EXPECT_LE(p.pulls.restores(kStop, kStop + 4.5), 1);
        EXPECT_EQ(p.pulls.overflows(kStop, kStop + 4.5), 0u);
      }
    }
  }
  std::sort(off.begin(), off.end());
  const double mean = std::accumulate(off.begin(), off.end(), 0.0) / double(off.size());
  EXPECT_LT(mean, 2.0) << "ms off where it was, on the mean";
  EXPECT_LT(off[off.size() * 9 / 10], 4.0) << "ms off where it was, 9 times in 10";
}

// A run of late turns (fourteen, each 19 ms late, turns that work 6 ms) on
// a device that pulls at irregular times (up to 10 ms either side of its
// steady clock): the sound runs dry while the game owes more than a trim to
// the target leaves room for, and comes back once, when its catch-up is in
// (not as soon as 50 ms are buffered, the catch-up's burst then carrying
// the latency some 45 ms high, for a trim or a settle after), at the target
// as aimed by where the pull falls on the device's clock. It lands there,
// as the latency heard over the half second after it measures it: within
// 3 ms each time, and within a millisecond on the mean of the distance. (A
// pull's lateness taken against the device's paced pulls alone, whose mean
// leans late on such a device, lands the come-backs 2 ms off on the mean,
// up to 5-7 ms, for a settle seconds on to put right.)
TEST(PacedSound, AComeBackAfterLateTurnsOnADeviceThatPullsAtIrregularTimesLandsOnTheTarget) {
  std::vector<double> off;
  for (double rate : {32000.0, 48000.0}) {
    for (uint64_t seed = 1; seed <= 24; ++seed) {
      SCOPED_TRACE(std::to_string(int(rate)) + " Hz, seed " + std::to_string(seed));
      PacedSound p(rate);
      p.work = 0.006;
      DeviceClock clock{2, p.cb_period, std::mt19937_64(seed)};
      p.device_late = [&clock](double t) { return clock.late(t); };
      p.device_jitter = [&clock] { return clock.jitter; };
      int late = 0;
      p.preempted = [&late](double t) { return t >= 5.0 && late < 14 ? (late++, 0.019) : 0.0; };
      double back_at = 0.0;
      for (double t = 5.0; t < 7.0 && back_at == 0.0; t += 0.005) {
        const uint32_t was = p.b.concealing;
        p.play(t);
        if (was && !p.b.concealing) back_at = p.last_at;
      }
      ASSERT_GT(back_at, 0.0) << "the sound ran dry and came back";
      p.play(back_at + 3.0);
      const double heard = p.pulls.heard_fill(back_at + 0.05, back_at + 0.55);
      EXPECT_NEAR(heard, 100.0, 3.0) << "back at " << back_at << " s";
      off.push_back(std::fabs(heard - 100.0));
      EXPECT_EQ(p.pulls.restores(5.0, back_at + 3.0), 1) << "the come-back, once";
    }
  }
  EXPECT_LT(std::accumulate(off.begin(), off.end(), 0.0) / double(off.size()), 1.0)
      << "ms off the target, on the mean";
}

// A present held 62-90 ms, and the whole process stopped 300-400 ms as the
// hold ends: the turn comes so late that the pacing starts afresh, and the
// game gives up the stall's time, the hold's with it, which the device
// played on through. The latency is left 40-60 ms short, with nothing to
// come and no measure of the device's loss: it is put back at the target
// at once, the stall's one restore, where a settle a second or two on left
// it that low meanwhile (on a device that pulls at irregular times, low
// enough to run the sound dry first, for a second restore). Half a second
// after the stop it stands within the 10 ms or so that an aim just after a
// stop may miss by (the glide after it takes that back), as does a
// come-back from a concealment where the sound ran dry before the stop
// ended; 3-4 s on, the latency is at the target. On a device that takes a
// period at a time, two at once or pulls at irregular times (four draws of
// its jitter), at 32 and 48 kHz.
TEST(PacedSound, AStallWhoseTimeWasLostWithTheLatencyLowIsPutBackAtOnce) {
  for (double rate : {32000.0, 48000.0}) {
    for (int device : {0, 1, 2, 3, 4, 5}) {
      for (double held : {0.062, 0.070, 0.078, 0.090}) {
        for (double stop : {0.300, 0.400}) {
          SCOPED_TRACE(std::to_string(int(rate)) + " Hz, device " + std::to_string(device) + ", held " +
                       std::to_string(held) + " s, stopped " + std::to_string(stop) + " s");
          PacedSound p(rate);
          p.work = 0.004;
          // (Devices 2-5 pull at irregular times, each with its own jitter.)
          DeviceClock clock{std::min(device, 2), p.cb_period,
                            std::mt19937_64(uint64_t(held * 1000.0 + stop * 10.0) + uint64_t(device))};
          p.device_late = [&clock](double t) { return clock.late(t); };
          p.device_jitter = [&clock] { return clock.kind == 2 ? clock.jitter : 0.0; };
          double held_at = 0.0;
          p.held_present = [&](double t) {
            if (held_at > 0.0 || t < 5.0) return 0.0;
            held_at = t;
            p.stops.push_back({t + held - 0.005, t + held - 0.005 + stop});
            return held;
          };
          p.play(5.0 + held + stop + 4.5);
          ASSERT_GT(held_at, 0.0);
          ASSERT_FALSE(p.stalls.empty());
          const double ended = held_at + held - 0.005 + stop;
          EXPECT_LE(p.pulls.restores(held_at, ended + 4.0), 1);
          EXPECT_NEAR(p.pulls.heard_fill(ended + 0.4, ended + 0.9), 100.0, 12.0) << "put back at once";
          EXPECT_NEAR(p.pulls.heard_fill(ended + 3.0, ended + 4.0), 100.0, 5.0);
        }
      }
    }
  }
}

// The whole process stops for 20-30 ms: where the stop falls inside the
// game's turn (6-7 ms into the frame here), the pacing tells no stall, yet
// the device loses the stop's time and the game catches it up, so the fill
// would stay higher by it. The sound is put back at the target within 3 s,
// with one restore at most, on a device that takes one period at a time,
// two at once (a stop shorter than a period: no jump of its lags) or pulls
// at irregular times, at 32 and 48 kHz, there and where the stop is told as
// a stall (0 and 11 ms). And where the pull the stop held back comes before
// the game's late hand-over (turns that work 6 ms, a device that takes two
// periods at once, its pull due early in the stop); and on a device that
// pulls at irregular times, where the pull after the first late one, early
// by its jitter, is less late than the first by up to twice the jitter.
TEST(PacedSound, AStopOfTheProcessTooShortForAStallIsPutBackOnce) {
  struct Case {
    double rate;
    int kind;
    double stop_ms, phase_ms, work_ms;
    uint64_t jitter_seed;
  };
  std::vector<Case> cases;
  for (double rate : {32000.0, 48000.0})
    for (int kind : {0, 1, 2})
      for (double stop_ms : {20.0, 30.0})
        for (double phase_ms : {0.0, 6.0, 7.0, 11.0}) cases.push_back({rate, kind, stop_ms, phase_ms, 2.0, 11});
  cases.push_back({32000.0, 1, 24.0, 22.0, 6.0, 11});
  cases.push_back({32000.0, 1, 24.0, 24.0, 6.0, 11});
  cases.push_back({32000.0, 2, 22.0, 8.0, 6.0, 4});
  cases.push_back({32000.0, 2, 26.0, 8.0, 6.0, 6});
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.rate) + " Hz, device kind " + std::to_string(k.kind) + ", " +
                 std::to_string(k.stop_ms) + " ms at +" + std::to_string(k.phase_ms) + " ms, turns of " +
                 std::to_string(k.work_ms) + " ms, jitter drawn from " + std::to_string(k.jitter_seed));
    PacedSound p(k.rate);
    p.work = k.work_ms / 1000.0;
    DeviceClock clock{k.kind, p.cb_period, std::mt19937_64(k.jitter_seed)};
    p.device_late = [&clock](double t) { return clock.late(t); };
    p.device_jitter = [&clock] { return clock.kind == 2 ? clock.jitter : 0.0; };
    const double at = 5.0 + k.phase_ms / 1000.0;
    p.stops.push_back({at, at + k.stop_ms / 1000.0});
    p.play(at + 4.5);
    EXPECT_NEAR(p.pulls.heard_fill(at + 3.0, at + 4.0), 100.0, 5.0);
    EXPECT_LE(p.pulls.restores(at, at + 4.5), 1);
  }
}

// The stream's first start lands at the target latency as play at rest
// measures it (the mean fill the pulls start with), on a device that takes
// one period at a time, two at once, or pulls at irregular times, so that
// the glide after it has next to nothing to take back.
TEST(PacedSound, TheStreamStartsAtTheTarget) {
  for (double rate : {32000.0, 48000.0}) {
    for (int kind : {0, 1, 2}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, device kind " + std::to_string(kind));
      PacedSound p(rate);
      DeviceClock clock{kind, p.cb_period, std::mt19937_64(7)};
      p.device_late = [&clock](double t) { return clock.late(t); };
      p.play(3.5);
      ASSERT_EQ(p.b.primed, 1u);
      // (The preroll takes 250 ms; a second of play after it, the glide
      // moving it by no more than a millisecond meanwhile, and a second
      // more after two seconds of the glide.)
      EXPECT_NEAR(p.pulls.mean_fill(0.5, 1.5), 100.0, 7.0);
      EXPECT_NEAR(p.pulls.mean_fill(2.5, 3.5), 100.0, 5.0);
    }
  }
}

// Play at rest measures the latency heard on a device that pulls at
// irregular times (up to 10 ms either side of its steady clock): each of its
// measures over a minute of play, once the device's clock has ten seconds
// of pulls behind it, stands within a millisecond and a half of the latency
// the pulls met less their own jitter (as the models measure it), at 32 and
// 48 kHz, with the device's clock on its rate or 500 ppm off it either way
// (further than a sound card's: the rate control follows it). (The mean
// jitter of half a second of such pulls alone stands 2-5 ms off now and
// then: a glide by as much leaves the latency that far off.) A device 1
// percent slow (as one that sleeps a period after each pull) keeps no clock
// to measure its pulls against: its few measures (the rate control cannot
// follow it; the latency is trimmed now and then) stand within the jitter's
// few milliseconds, where a line through its pulls, held to a sound card's
// rates, would take its drift for jitter and stand tens of ms off.
TEST(PacedSound, PlayAtRestMeasuresTheLatencyHeardOnADeviceThatPullsAtIrregularTimes) {
  for (double rate : {32000.0, 48000.0}) {
    for (double off : {0.0, 0.0005, -0.0005, 0.01}) {
      SCOPED_TRACE(std::to_string(rate) + " Hz, the device's clock off by " + std::to_string(off));
      PacedSound p(rate);
      DeviceClock clock{2, p.cb_period, std::mt19937_64(5)};
      p.device_late = [&clock, &p, off](double t) { return clock.late(t) + p.cb_period * off; };
      p.device_jitter = [&clock] { return clock.jitter; };
      uint64_t mean_at = 0;
      double from = 0.0, worst = 0.0, glide = 0.0;
      int measures = 0;
      // (A step of 5 ms takes a pull at most.)
      for (double t = 0.005; t < 60.0; t += 0.005) {
        p.play(t);
        // A measure starts again at a pull (its first), and ends at the pull
        // that takes it.
        if (p.b.play_pulls == 1) from = p.last_at;
        // (The end of a glide and a move of the latency set the measure
        // too: to the target, and to none.)
        const bool glided = glide != 0.0 && p.b.glide_in == 0.0;
        glide = p.b.glide_in;
        if (p.b.play_mean_at == mean_at) continue;
        mean_at = p.b.play_mean_at;
        if (from < 10.0 || mean_at == 0 || glided) continue;
        // (One taken while a glide moved the latency measures where it is
        // at the end.)
        worst = std::max(worst, std::fabs(p.b.play_mean_ms - p.pulls.heard_fill_at_end(from, p.last_at + 1e-6)));
        measures++;
      }
      const bool steady = off < 0.005;
      EXPECT_GE(measures, steady ? 45 : 3);
      EXPECT_LT(worst, steady ? 1.5 : 5.0) << "over " << measures << " measures";
    }
  }
}
