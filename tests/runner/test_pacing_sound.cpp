// The session's pacing and the audio bridge together on one exact simulated
// clock: the game's loop takes its deadlines from the pacer, hands its frame's
// sound to the bridge, waits for the deadline and presents; the device pulls
// on its own clock. Stalls of the loop (a present held while the device reads
// on, as an X server grab holds one) and stops of the whole process (the
// device stopped with it) are placed on that clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "runner/audio_bridge.h"
#include "runner/bridge_pulls.h"
#include "runner/pacing.h"

namespace {

constexpr uint64_t kFreq = 1000000000;  // the counter: nanoseconds
constexpr double kFps = 60000.0 / 1001.0;
constexpr double kIn = 223721.0;
constexpr double kPi = 3.14159265358979323846;

// A stretch of time, in seconds.
struct Span {
  double from, to;
};

struct PacedSound {
  rab_bridge b{};
  Pacer pacer{};
  const double cb_period;
  double next_cb;         // the device's next pull
  double next_game = 0.0;  // the game's next step: a turn, or its hand-off
  bool handing_off = false;
  uint64_t deadline = 0;
  int overdue = 0;
  uint64_t frames = 0;  // frames the game made
  double phase = 0.0;   // of the tone, in cycles
  double work = 0.002;  // a frame's work before its hand-off
  // Seconds a present at time t is held after its wait (0: none).
  std::function<double(double)> held_present = [](double) { return 0.0; };
  std::vector<Span> stops;  // the whole process stopped, the device too
  // Seconds the device's pull after one at time t comes late.
  std::function<double(double)> device_late = [](double) { return 0.0; };
  BridgePulls pulls;
  std::vector<int16_t> out;  // all the device played
  std::vector<double> stalls;  // when the bridge was told of a stall

  explicit PacedSound(double rate) : cb_period(1024.0 / rate), next_cb(1024.0 / rate) {
    EXPECT_EQ(rab_init(&b, rate, 0), 0);
    frame_pacer_init(&pacer, kFreq, kFps);
  }
  ~PacedSound() { rab_free(&b); }

  // A time that falls in a stop of the process moves to its end, and what
  // came after it in the same thread moves with it.
  double past_stops(double t) const {
    for (const Span& s : stops)
      if (t >= s.from && t < s.to) t = s.to + (t - s.from);
    return t;
  }

  void publish_frame() {
    const double per = kIn / kFps;
    const size_t n = size_t(std::floor(double(frames + 1) * per) - std::floor(double(frames) * per));
    std::vector<float> buf(2 * n);
    for (size_t k = 0; k < n; ++k) {
      buf[2 * k] = buf[2 * k + 1] = float(0.5 * std::sin(2.0 * kPi * phase));
      phase += 1.0 / 507.0;
      phase -= std::floor(phase);
    }
    rab_publish(&b, buf.data(), nullptr, n);
    frames++;
  }

  // The game's next step at next_game, as the session runs it.
  void game_step() {
    const double t = next_game;
    if (!handing_off) {
      // The turn takes its deadline; a stall is told to the sound.
      const uint64_t now = uint64_t(t * double(kFreq));
      if (frame_pacer_turn(&pacer, 1, now, kFreq, kFps, &deadline, &overdue) != kPacerSteady) {
        rab_note_stall(&b);
        stalls.push_back(t);
      }
      next_game = past_stops(t + work);
      handing_off = true;
      return;
    }
    publish_frame();
    // A frame not overdue waits for its deadline and is presented (held
    // there when asked); an overdue one is neither.
    double end = t;
    if (!overdue) {
      end = std::max(t, double(deadline) / double(kFreq));
      end = past_stops(end + held_present(end));
    }
    next_game = end;
    handing_off = false;
  }

  void play(double until) {
    while (std::min(next_cb, next_game) < until) {
      if (next_cb <= next_game) {
        std::vector<int16_t> o(2 * 1024);
        rab_pull(&b, o.data(), 1024);
        out.insert(out.end(), o.begin(), o.end());
        pulls.note(next_cb, b);
        // SDL's disk device sleeps a period after each pull: a stop delays
        // it, and it never catches up.
        next_cb = past_stops(next_cb + cb_period + device_late(next_cb));
      } else {
        game_step();
      }
    }
  }
};

}  // namespace

// A minute of paced play with a stall every 5 s. Each stall of up to 250 ms
// is caught up (the game loses no time), and the bridge, told of it, puts the
// latency back at 100 ms within a few seconds: with at most one faded trim or
// one wait in silence, at most one concealment (none where the buffered 100
// ms covered the stall), and the rate correction left where it was (no pitch
// drift while the latency comes back). A stall past 250 ms starts the pacing
// afresh: the game loses that time, and the shortfall is waited for once.
TEST(PacedSound, StallsAreCaughtUpAndTheLatencyComesBackWithinSeconds) {
  struct Case {
    const char* what;
    double rate;
    double held_ms;  // a present held this long every 5 s
    double stop_ms;  // or the whole process stopped this long
    int conceals;    // at most, per stall: 1 where it outlasts what is buffered
    int restores;    // at most, per stall
    bool loses_time;
  } cases[] = {
      {"a present held 60 ms, 48 kHz", 48000.0, 60.0, 0.0, 0, 1, false},
      {"a present held 70 ms, 48 kHz", 48000.0, 70.0, 0.0, 1, 1, false},
      {"a present held 60 ms, 32 kHz", 32000.0, 60.0, 0.0, 1, 1, false},
      {"a present held 150 ms, 32 kHz", 32000.0, 150.0, 0.0, 1, 1, false},
      {"a present held 200 ms, 48 kHz", 48000.0, 200.0, 0.0, 1, 1, false},
      {"a present held 400 ms, 48 kHz", 48000.0, 400.0, 0.0, 1, 1, true},
      {"the process stopped 40 ms, 48 kHz", 48000.0, 0.0, 40.0, 0, 1, false},
      {"the process stopped 60 ms, 48 kHz", 48000.0, 0.0, 60.0, 0, 1, false},
      {"the process stopped 120 ms, 32 kHz", 32000.0, 0.0, 120.0, 0, 1, false},
      // Caught up, 200 ms more sound than the device missed carry the fill
      // past what the ring holds safely: cut at once, then settled.
      {"the process stopped 200 ms, 48 kHz", 48000.0, 0.0, 200.0, 0, 2, false},
      {"the process stopped 400 ms, 48 kHz", 48000.0, 0.0, 400.0, 0, 1, true},
  };
  constexpr double kEvery = 5.0, kEnd = 62.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PacedSound p(c.rate);
    std::vector<double> at;  // when each stall starts
    size_t next = 0;         // the next of them to hold a present
    for (double t = 2.0 * kEvery; t < kEnd - kEvery; t += kEvery) at.push_back(t);
    if (c.stop_ms > 0.0) {
      for (double t : at) p.stops.push_back({t, t + c.stop_ms / 1000.0});
    } else {
      // The first present at or after each stall's time.
      const double held = c.held_ms / 1000.0;
      p.held_present = [&at, &next, held](double t) {
        if (next == at.size() || t < at[next]) return 0.0;
        next++;
        return held;
      };
    }
    p.play(kEnd);
    ASSERT_EQ(p.b.primed, 1u);
    EXPECT_EQ(p.stalls.size(), at.size()) << "each stall is told to the sound";
    // Game time: a stall up to 250 ms is caught up; past it, its time is lost.
    const double lost = kEnd - double(p.frames) / kFps;
    const double stall_s = (c.held_ms + c.stop_ms) / 1000.0;
    if (c.loses_time)
      EXPECT_NEAR(lost, double(at.size()) * stall_s, 0.1 * double(at.size()));
    else
      EXPECT_LT(std::fabs(lost), 0.05) << "game time lost: " << lost << " s";
    for (size_t k = 0; k < at.size(); ++k) {
      SCOPED_TRACE(at[k]);
      const double t = at[k];
      EXPECT_LE(p.pulls.conceals(t, t + kEvery), c.conceals);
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
