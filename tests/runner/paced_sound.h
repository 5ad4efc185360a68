// The session's pacing and the audio bridge together on one exact simulated
// clock: the game's loop takes its deadlines from the pacer, hands its frame's
// sound to the bridge, waits for the deadline and presents; the device pulls
// on its own clock. Stalls of the loop (a present held while the device reads
// on, as an X server grab holds one), stops of the whole process (the device
// stopped with it), pauses, rewinds and state loads are placed on that clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <iterator>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bridge_pulls.h"
#include "runner/audio_bridge.h"
#include "runner/pacing.h"

namespace paced {

constexpr uint64_t kFreq = 1000000000;  // the counter: nanoseconds
constexpr double kFps = 60000.0 / 1001.0;
constexpr double kIn = 223721.0;
constexpr double kPi = 3.14159265358979323846;

// A stretch of time, in seconds.
struct Span {
  double from, to;
};

// A pause from the turn at or after `from` to `to`: P (a photo freeze), a
// menu or a rewind's screen, which hold the sound the same way. A rewind's
// Enter restores a moment: the sound is discarded before the release.
struct Freeze {
  double from, to;
  bool rewind = false;
};

struct PacedSound {
  rab_bridge b{};
  Pacer pacer{};
  TurnWork turn_work{};
  double turn_start = 0.0;
  const double cb_period;
  double next_cb;          // the device's next pull
  double next_game = 0.0;  // the game's next step
  // What the game does at next_game: begin a turn; wait for a pause's fade
  // to be played; hand its frame's sound over and present; end a freeze.
  enum { kTurn, kFade, kHandOff, kFrozen } step = kTurn;
  uint64_t deadline = 0;
  int overdue = 0;
  double behind = 0.0;  // how late the turn under way started (s)
  uint64_t frames = 0;  // frames the game made
  double phase = 0.0;   // of the tone, in cycles
  double work = 0.002;  // a frame's work before its hand-off
  // Seconds more the turn that takes its deadline at t works (its thread
  // kept from running by the machine).
  std::function<double(double)> preempted = [](double) { return 0.0; };
  // Seconds a present at time t is held after its wait (0: none).
  std::function<double(double)> held_present = [](double) { return 0.0; };
  std::vector<Span> stops;  // the whole process stopped, the device too
  // Photo freezes: P pressed for the turn at or after `from`, pressed again
  // at `to`.
  std::vector<Freeze> freezes;
  size_t next_freeze = 0;
  // State loads without a pause (a quick load): the turn at or after each
  // time discards the sound before it runs its frame.
  std::vector<double> loads;
  size_t next_load = 0;
  double fade_until = 0.0;  // the longest a pause waits for its fade
  bool freezing = false;    // the turn under way is the freeze's
  bool device_paused = false;
  // Seconds the device's pull after one at time t comes late.
  std::function<double(double)> device_late = [](double) { return 0.0; };
  // How far the device's pull under way is off its steady clock, where it
  // pulls at irregular times.
  std::function<double()> device_jitter = [] { return 0.0; };
  double published_at = -1.0;  // the game's last hand-over
  BridgePulls pulls;
  std::vector<int16_t> out;    // all the device played, a period per pull
  std::vector<double> played;  // when each period was played
  std::vector<double> stalls;  // when the bridge was told of a stall
  std::vector<double> releases;  // when each freeze ended

  explicit PacedSound(double rate) : cb_period(1024.0 / rate), next_cb(1024.0 / rate) {
    EXPECT_EQ(rab_init(&b, rate, 0), 0);
    frame_pacer_init(&pacer, kFreq, kFps);
    // (QD2_PACED_TRACE=1 or 2 traces every model run as `trace` and
    // `trace_all` do, each from a line that marks its start.)
    if (const char* t = std::getenv("QD2_PACED_TRACE")) {
      trace = true;
      trace_all = std::string(t) == "2";
      std::printf("--- a model run at %.0f Hz\n", rate);
    }
  }
  ~PacedSound() { rab_free(&b); }

  // A time that falls in a stop of the process moves to its end, and what
  // came after it in the same thread moves with it.
  double past_stops(double t) const {
    for (const Span& s : stops)
      if (t >= s.from && t < s.to) t = s.to + (t - s.from);
    return t;
  }

  // Every input frame the read position passed was played (at the step) or
  // counted: skipped at the start, or lost by its cause. What a discard
  // drops is no loss (the game left that moment). The largest difference
  // seen, in input frames, over the stream's segments between discards.
  uint64_t lost_base = 0;
  double worst_uncounted = 0.0;
  double uncounted() const {
    return b.read_pos - double(b.half_taps - 1) - b.streamed - double(b.prime_skipped) -
           double(rab_lost_frames(&b).total() - lost_base);
  }
  void check_counted() {
    worst_uncounted = std::max(worst_uncounted, std::fabs(uncounted()));
    // A stall's measure of the device's loss belongs to its state: one left
    // open with no state would be taken up by a stall told later.
    if (b.stall_lag_open && b.stall == kRabStallNone && orphan_measure_at < 0.0) orphan_measure_at = last_at;
  }
  double orphan_measure_at = -1.0, last_at = 0.0;
  void discard() {
    check_counted();
    rab_discard(&b);
    lost_base = rab_lost_frames(&b).total();
  }

  // With `trace`, each pull that changed the stall's state, a concealment,
  // a trim or a settle, or started a glide is printed.
  // With `trace_all`, every pull is.
  bool trace = false, trace_all = false;
  void trace_pull(const rab_bridge& a, double t) const {
    if (!trace_all && a.stall == b.stall && a.concealing == b.concealing && a.drains == b.drains && a.settles == b.settles &&
        a.upset == b.upset && (a.glide_in == 0.0) == (b.glide_in == 0.0) && a.primed == b.primed)
      return;
    std::printf("%9.4f fill %6.1f stall %u->%u back %u conceal %u->%u upset %u->%u drains %llu settles %llu glide %.1f ms"
                " owed %.1f ms late %.1f ms lags %u offset %u %.1f ms lag %u %.1f ms armed %u at rest %.1f ms corr %.5f behind %.1f\n",
                t, b.fill_ms, a.stall, b.stall, b.come_back, a.concealing, b.concealing, a.upset, b.upset,
                static_cast<unsigned long long>(b.drains), static_cast<unsigned long long>(b.settles),
                b.glide_in * 1000.0 / kIn, b.catch_up_left * 1000.0 / kIn, b.pull_late * 1000.0 / kIn, b.lag_count, b.stall_offset_known,
                b.stall_offset * 1000.0 / kIn, b.stall_lag_open,
                b.stall_lag_pulls ? (b.stall_lag_since / b.stall_lag_pulls - b.stall_lag_before) * 1000.0 / kIn : -1.0,
                b.glide_armed, b.play_mean_ms, b.correction, b.publish_behind * 1000.0 / kIn);
  }

  void publish_frame(double t) {
    const double per = kIn / kFps;
    const size_t n = size_t(std::floor(double(frames + 1) * per) - std::floor(double(frames) * per));
    std::vector<float> buf(2 * n);
    for (size_t k = 0; k < n; ++k) {
      buf[2 * k] = buf[2 * k + 1] = float(0.5 * std::sin(2.0 * kPi * phase));
      phase += 1.0 / 507.0;
      phase -= std::floor(phase);
    }
    // (As the session hands it over: late by its turn's start's lateness and
    // what the turn worked over the usual.)
    const double over = deadline ? turn_work_over_s(&turn_work, t - turn_start) : 0.0;
    rab_publish_at(&b, buf.data(), nullptr, n, t, (behind + over) * kIn);
    published_at = t;
    frames++;
  }

  // The turn takes its deadline at t; a stall is told to the sound.
  void take_deadline(double t) {
    const uint64_t now = uint64_t(t * double(kFreq));
    const int pace = frame_pacer_turn(&pacer, 1, now, kFreq, kFps, &deadline, &overdue);
    behind = frame_pacer_behind_s(&pacer, now, deadline, kFreq);
    if (pace != kPacerSteady) {
      const double owed = frame_pacer_catch_up_s(pace, now, deadline, kFreq) * kIn;
      rab_note_stall(&b, owed);
      stalls.push_back(t);
      if (trace) std::printf("%9.4f stall told, owed %.1f ms -> state %u back %u\n", t, owed * 1000.0 / kIn, b.stall, b.come_back);
    }
    turn_start = t;
    next_game = past_stops(t + work + preempted(t));
    step = kHandOff;
  }

  // The game's next step at next_game, as the session runs it.
  void game_step() {
    const double t = next_game;
    switch (step) {
      case kTurn:
        if (next_load < loads.size() && t >= loads[next_load]) {
          discard();
          next_load++;
        }
        if (next_freeze < freezes.size() && t >= freezes[next_freeze].from) {
          // P among the turn's keys: the sound is held, and the key waits
          // (polling every ms) until the device has played the fade, three
          // device periods and 10 ms at most, then pauses the device. The
          // turn goes on and runs its frame, whose sound plays after the
          // freeze.
          rab_hold(&b);
          fade_until = t + 3.0 * cb_period + 0.010;
          freezing = true;
          step = kFade;
          return;
        }
        take_deadline(t);
        return;
      case kFade:
        if (!rab_held(&b) && t < fade_until) {
          next_game = past_stops(t + 0.001);
          return;
        }
        device_paused = true;
        rab_device_paused(&b);
        take_deadline(t);
        return;
      case kHandOff: {
        publish_frame(t);
        // A frame not overdue waits for its deadline and is presented (held
        // there when asked); an overdue one is neither.
        double end = t;
        if (!overdue) {
          end = std::max(t, double(deadline) / double(kFreq));
          end = past_stops(end + held_present(end));
        }
        next_game = end;
        step = kTurn;
        if (freezing) {
          step = kFrozen;
          next_game = std::max(end, freezes[next_freeze].to);
        }
        return;
      }
      case kFrozen:
        // P again: the sound resumes where it stopped; the freeze's turns,
        // which ran no frame, stopped the pacing, and the first frame's turn
        // follows 10 ms later (the freeze's turn ends with that wait).
        if (freezes[next_freeze].rewind) discard();
        rab_release(&b);
        releases.push_back(t);
        device_paused = false;
        frame_pacer_stop(&pacer);
        freezing = false;
        next_freeze++;
        step = kTurn;
        next_game = past_stops(t + 0.010);
        return;
    }
  }

  void play(double until) {
    while (std::min(next_cb, next_game) < until) {
      if (next_cb <= next_game) {
        // A paused device plays silence without pulling.
        std::vector<int16_t> o(2 * 1024, 0);
        if (!device_paused) {
          const rab_bridge before = b;
          rab_pull_at(&b, o.data(), 1024, next_cb);
          last_at = next_cb;
          // (How far the fill the pull met stood off the latency heard: the
          // pull's own jitter, and where it fell between the game's frames.)
          const double since = next_cb - published_at;
          const double sawtooth = since >= 0.0 && since < 1.0 / kFps ? since - 0.5 / kFps : 0.0;
          pulls.note(next_cb, b, device_jitter() - sawtooth);
          check_counted();
          if (trace) trace_pull(before, next_cb);
        }
        out.insert(out.end(), o.begin(), o.end());
        played.push_back(next_cb);
        // SDL's disk device sleeps a period after each pull: a stop delays
        // it, and it never catches up.
        next_cb = past_stops(next_cb + cb_period + device_late(next_cb));
      } else {
        game_step();
      }
    }
  }

  // The left channel's steps between neighbouring frames played from time a
  // to z. (Not across a device's own stop: what its output does while it
  // reads nothing is the device's.)
  std::vector<int> steps(double a, double z) const {
    std::vector<int> s;
    for (size_t p = 0; p < played.size(); ++p) {
      if (played[p] < a || played[p] >= z) continue;
      const bool resumed = p > 0 && played[p] - played[p - 1] > 3.0 * cb_period;
      for (size_t k = std::max<size_t>(1, p * 1024 + (resumed ? 1 : 0)); k < (p + 1) * 1024; ++k)
        s.push_back(std::abs(int(out[2 * k]) - int(out[2 * k - 2])));
    }
    return s;
  }

  // The time of the first pull from a to z that played a step of `size`
  // (as steps() counts them), or -1.
  double pull_with_step(double a, double z, int size) const {
    for (size_t p = 0; p < played.size(); ++p) {
      if (played[p] < a || played[p] >= z) continue;
      const bool resumed = p > 0 && played[p] - played[p - 1] > 3.0 * cb_period;
      for (size_t k = std::max<size_t>(1, p * 1024 + (resumed ? 1 : 0)); k < (p + 1) * 1024; ++k)
        if (std::abs(int(out[2 * k]) - int(out[2 * k - 2])) == size) return played[p];
    }
    return -1.0;
  }

  // Dips of the sound from time a to z (a fade out and back in: a trim, a
  // wait in silence, a concealment's end, a pause): where the level over a
  // period of the tone falls below a third of its level 15 ms before. The
  // times where each begins.
  std::vector<double> dips(double a, double z) const {
    const double rate = 1024.0 / cb_period;
    const size_t period = size_t(std::lround(rate * 507.0 / kIn)), back = size_t(rate * 0.015);
    const size_t n = out.size() / 2;
    auto level = [&](size_t end) {
      double sum = 0.0;
      for (size_t k = end - period; k < end; ++k) sum += double(out[2 * k]) * double(out[2 * k]);
      return std::sqrt(sum / double(period));
    };
    std::vector<double> found;
    bool in_dip = false;
    for (size_t p = 0; p < played.size(); ++p) {
      if (played[p] < a || played[p] >= z) continue;
      for (size_t k = std::max(p * 1024, period + back); k < (p + 1) * 1024 && k < n; k += 4) {
        const bool low = level(k) < level(k - back) / 3.0;
        if (low && !in_dip) found.push_back(played[p] + double(k - p * 1024) / rate);
        in_dip = low;
      }
    }
    return found;
  }
};

// A device's pulls on its own clock (PacedSound::device_late): kind 0 a
// period at a time, 1 two at once, 2 each up to 10 ms (and under half a
// period) either side of its time on a steady clock.
struct DeviceClock {
  int kind;
  double period;
  std::mt19937_64 rng;
  int n = 0;
  double jitter = 0.0;  // the last pull's, off its time
  double late(double) {
    if (kind == 1) return n++ % 2 == 0 ? -(period - 1e-5) : period - 1e-5;
    if (kind == 2) {
      const double next = std::min(0.010, period * 0.45) * (2.0 * (double(rng() >> 11) / 9007199254740992.0) - 1.0);
      const double late = next - jitter;
      jitter = next;
      return late;
    }
    return 0.0;
  }
};

// The 99.9th percentile of steps.
inline int percentile_999(std::vector<int> s) {
  if (s.empty()) return 0;
  const size_t at = size_t(0.999 * double(s.size() - 1));
  std::nth_element(s.begin(), s.begin() + long(at), s.end());
  return s[at];
}

}  // namespace paced
