// Random sequences of what a stall's life can meet, on the simulated clock of
// paced_sound.h: the game's thread blocked, the whole process stopped,
// presents held, runs of late or slow turns, pauses (P, the menu, a rewind's
// screen) at any moment of a stall, rewinds and state loads, and a device
// that stops reading for up to 5 s; with devices that take one period, two
// at once, or pull at irregular times, at 32 and 48 kHz, with turns of the
// game that work 0-10 ms. Each sequence is drawn from a seed; the events come
// in clusters (one to three close together, the next often inside the first
// one's catch-up or come-back) with 4.5 s of calm play after each, and after
// each cluster the sound must be back at the target latency within 3 s of
// its last event (the latency heard: the mean fill of the pulls 3-4 s on,
// less how far each pull came off its device's steady clock and where it
// fell between the game's frames; an event's end is when it ended, where
// the game met it later than it was due), with at most one restore for each
// event, no step of the
// sound over 1.5 times the stream's 99.9th percentile, nothing dropped for
// want of room unless the device stopped reading, the pitch never more than
// the rate control's 0.5 percent and a glide's 1 percent off, and every
// frame the device never played counted once, by its cause.
//
// A failing sequence prints its seed; QD2_STALL_MODEL_SEED=<seed> replays
// that one alone, and QD2_STALL_MODEL_SEEDS=<n> searches n seeds (from
// QD2_STALL_MODEL_FIRST, default 1) instead of the suite's fixed set;
// QD2_STALL_MODEL_TRACE=1 prints each change of the bridge's state (=2: every
// pull).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "paced_sound.h"

using namespace paced;

namespace {

enum Kind { kBlocked, kStop, kHeld, kLateTurns, kSlowTurns, kPause, kRewind, kLoad, kDeviceStop, kKinds };
const char* const kKindNames[kKinds] = {"thread blocked", "process stopped", "present held", "late turns",
                                       "slow turns",     "pause",           "rewind",       "state load",
                                       "device stopped"};

struct Event {
  Kind kind;
  double at;   // seconds
  double len;  // seconds it lasts (for late turns: each turn's lateness)
  int count;   // late turns: how many
  // When the event is over: the stall, stop, pause or slowdown ended.
  double end() const { return kind == kLateTurns ? at + count * (len + 1.0 / kFps) : at + len; }
};

struct Sequence {
  uint64_t seed;
  double rate;
  int device;  // 0 a period at a time, 1 two periods at once, 2 at irregular times
  double turn_ms;
  std::vector<std::vector<Event>> clusters;
  double end;
};

const char* const kDeviceNames[] = {"a period at a time", "two periods at once", "irregular pulls"};

std::string describe(const Sequence& s) {
  char line[256];
  std::snprintf(line, sizeof line, "seed %llu: %.0f Hz, %s, turns of %.1f ms",
                static_cast<unsigned long long>(s.seed), s.rate, kDeviceNames[s.device], s.turn_ms);
  std::string text = line;
  for (const std::vector<Event>& c : s.clusters) {
    text += "\n  cluster:";
    for (const Event& e : c) {
      if (e.kind == kLateTurns)
        std::snprintf(line, sizeof line, " [%s at %.3f s: %d x %.0f ms]", kKindNames[e.kind], e.at, e.count,
                      e.len * 1000.0);
      else
        std::snprintf(line, sizeof line, " [%s at %.3f s for %.0f ms]", kKindNames[e.kind], e.at, e.len * 1000.0);
      text += line;
    }
  }
  return text;
}

// Draws a sequence from its seed: the same sequence on every machine.
Sequence draw(uint64_t seed) {
  std::mt19937_64 rng(seed);
  auto uniform = [&rng](double a, double z) { return a + (z - a) * (double(rng() >> 11) / 9007199254740992.0); };
  auto pick = [&rng](int n) { return int(rng() % uint64_t(n)); };
  Sequence s;
  s.seed = seed;
  s.rate = pick(2) ? 48000.0 : 32000.0;
  s.device = pick(3);
  s.turn_ms = uniform(0.0, 10.0);
  double t = 5.0;
  const int clusters = 3 + pick(3);
  for (int c = 0; c < clusters; ++c) {
    std::vector<Event> cluster;
    const int events = 1 + pick(3);
    double at = t, last_end = t;
    for (int k = 0; k < events; ++k) {
      Event e{};
      // Stalls are the most of it; the rest at most one in a cluster each.
      const int r = pick(20);
      e.kind = r < 3    ? kBlocked
               : r < 6  ? kStop
               : r < 9  ? kHeld
               : r < 11 ? kLateTurns
               : r < 12 ? kSlowTurns
               : r < 15 ? kPause
               : r < 16 ? kRewind
               : r < 17 ? kLoad
                        : kDeviceStop;
      e.at = at;
      e.count = 0;
      switch (e.kind) {
        case kBlocked: case kStop: case kHeld: e.len = uniform(0.020, 0.500); break;
        case kLateTurns: e.len = uniform(0.015, 0.045), e.count = 3 + pick(13); break;
        case kSlowTurns: e.len = uniform(0.3, 1.2); break;
        case kPause: case kRewind: e.len = uniform(0.05, 1.5); break;
        case kLoad: e.len = 0.0; break;
        case kDeviceStop: e.len = uniform(0.1, 5.0); break;
        default: break;
      }
      // Two stops of the process, two pauses or two device stops never
      // overlap (each is one thing at a time); anything else may.
      for (const Event& o : cluster)
        if (o.kind == e.kind || (o.kind == kPause && e.kind == kRewind) || (o.kind == kRewind && e.kind == kPause))
          e.at = std::max(e.at, o.end() + 0.030);
      cluster.push_back(e);
      last_end = std::max(last_end, e.end());
      // The next one: anywhere from this one's start to 0.4 s after its end
      // (inside its catch-up or its sound's come-back, often).
      at = e.at + uniform(0.0, e.end() - e.at + 0.4);
    }
    s.clusters.push_back(cluster);
    t = last_end + 4.5;
  }
  s.end = t;
  return s;
}

// Runs a sequence; the failures found, each naming its cluster.
std::vector<std::string> run(const Sequence& s) {
  std::vector<std::string> failures;
  PacedSound p(s.rate);
  p.work = s.turn_ms / 1000.0;
  const char* trace = std::getenv("QD2_STALL_MODEL_TRACE");
  p.trace = trace != nullptr;
  p.trace_all = trace && std::string(trace) == "2";
  std::vector<Event> all;
  for (const auto& c : s.clusters) all.insert(all.end(), c.begin(), c.end());
  std::vector<const Event*> blocked, held, late, slow, device_stops;
  for (const Event& e : all) {
    switch (e.kind) {
      case kBlocked: blocked.push_back(&e); break;
      case kHeld: held.push_back(&e); break;
      case kLateTurns: late.push_back(&e); break;
      case kSlowTurns: slow.push_back(&e); break;
      case kDeviceStop: device_stops.push_back(&e); break;
      case kStop: p.stops.push_back({e.at, e.at + e.len}); break;
      case kPause: case kRewind: p.freezes.push_back({e.at, e.at + e.len, e.kind == kRewind}); break;
      case kLoad: p.loads.push_back(e.at); break;
      default: break;
    }
  }
  auto by_time = [](auto& v, auto key) { std::sort(v.begin(), v.end(), key); };
  by_time(p.stops, [](const Span& a, const Span& z) { return a.from < z.from; });
  by_time(p.freezes, [](const Freeze& a, const Freeze& z) { return a.from < z.from; });
  by_time(p.loads, [](double a, double z) { return a < z; });
  auto at_less = [](const Event* a, const Event* z) { return a->at < z->at; };
  for (auto* v : {&blocked, &held, &late, &slow, &device_stops}) by_time(*v, at_less);

  // The game's turns: a blocked one works the block longer; a late run's
  // turns each work its lateness longer; slow turns work 25 ms longer.
  // (A late run starts at the game's first turn at or after its time: after
  // a pause or a stop it falls in, or after the run before it.)
  size_t next_blocked = 0, next_late = 0;
  int late_left = 0;
  double late_len = 0.0, late_at = 0.0;
  std::map<double, double> late_started, late_last;  // by the run's time: its first and its last turn
  // Where a block of the game's thread or a held present came later than
  // its time (a turn or a present after a pause, a stop or another event
  // that held the game up; an overdue frame is not presented, so a hold
  // waits for the game to catch up): when it ended.
  // (By kind and time: two of a kind never start together.)
  std::map<std::pair<int, double>, double> ended;
  p.preempted = [&](double t) {
    double more = 0.0;
    if (next_blocked < blocked.size() && t >= blocked[next_blocked]->at) {
      ended[{kBlocked, blocked[next_blocked]->at}] = t + blocked[next_blocked]->len;
      more += blocked[next_blocked++]->len;
    }
    if (late_left == 0 && next_late < late.size() && t >= late[next_late]->at) {
      late_at = late[next_late]->at;
      late_started[late_at] = t;
      late_left = late[next_late]->count;
      late_len = late[next_late++]->len;
    }
    if (late_left > 0) late_left--, more += late_len, late_last[late_at] = t;
    for (const Event* e : slow)
      if (t >= e->at && t < e->end()) more += 0.025;
    return more;
  };
  size_t next_held = 0;
  p.held_present = [&](double t) {
    if (next_held == held.size() || t < held[next_held]->at) return 0.0;
    ended[{kHeld, held[next_held]->at}] = t + held[next_held]->len;
    return held[next_held++]->len;
  };
  // (A device stop holds the pull after it.)
  DeviceClock clock{s.device, p.cb_period, std::mt19937_64(s.seed ^ 0x9e3779b97f4a7c15ull)};
  size_t next_device_stop = 0;
  p.device_late = [&](double t) {
    double more = clock.late(t);
    if (next_device_stop < device_stops.size() && t >= device_stops[next_device_stop]->at)
      more += device_stops[next_device_stop++]->len;
    return more;
  };

  p.device_jitter = [&] { return clock.kind == 2 ? clock.jitter : 0.0; };
  p.play(s.end);
  if (!p.b.primed) {
    failures.push_back("the stream is not playing at the end");
    return failures;
  }
  const int usual_step = percentile_999(p.steps(0.0, s.end));
  // Every frame the device never played counted once: what the read
  // position passed is what was played, skipped at the start or lost (up to
  // a frame a skip, which counts whole frames).
  p.check_counted();
  if (p.worst_uncounted > 64.0) {
    char line[160];
    std::snprintf(line, sizeof line, "the read position passed %.0f input frames that were neither played nor counted",
                  p.worst_uncounted);
    failures.push_back(line);
  }
  if (p.orphan_measure_at >= 0.0) {
    char line[160];
    std::snprintf(line, sizeof line, "the measure of the device's loss was left open with no stall's state (at %.3f s)",
                  p.orphan_measure_at);
    failures.push_back(line);
  }
  // The pitch stays within what the rate control and a glide together may
  // move it (0.5 and 1 percent): each pull's step against its nominal one,
  // the rate control's correction and what a glide took in the pull.
  double worst_pitch = 0.0, worst_pitch_at = 0.0;
  const std::vector<BridgePull>& pulled = p.pulls.pulls;
  for (size_t i = 1; i < pulled.size(); ++i) {
    const double glide = (pulled[i].glided_ms - pulled[i - 1].glided_ms) / 1000.0 / p.cb_period;
    const double pitch = std::fabs(pulled[i].correction + glide);
    if (pitch > worst_pitch) worst_pitch = pitch, worst_pitch_at = pulled[i].at;
  }
  if (worst_pitch > 1.005 * 1.01 - 1.0 + 1e-6) {
    char line[160];
    std::snprintf(line, sizeof line, "the pitch moved %.2f %% off (in the pull at %.3f s)", worst_pitch * 100.0,
                  worst_pitch_at);
    failures.push_back(line);
  }
  const AudioLostFrames total = rab_lost_frames(&p.b);
  (void)total;
  // A run of late turns ends with its last turn (a pause or a stop it meets
  // puts its turns after it off by as long).
  auto late_run_end = [&](const Event& e) {
    const double started = late_started[e.at];
    return std::max(started + e.end() - e.at, late_last[e.at] + e.len + 1.0 / kFps);
  };
  for (size_t c = 0; c < s.clusters.size(); ++c) {
    const std::vector<Event>& cluster = s.clusters[c];
    double from = 1e300, last = 0.0;
    bool device_stopped = false;
    for (const Event& e : cluster) {
      from = std::min(from, e.at);
      const auto it = ended.find({e.kind, e.at});
      last = std::max(last, it != ended.end() ? std::max(e.end(), it->second) : e.end());
      if (e.kind == kLateTurns && late_started.count(e.at)) last = std::max(last, late_run_end(e));
      device_stopped = device_stopped || e.kind == kDeviceStop;
    }
    // (A pause's end is its release; the game's turn after it comes 10 ms
    // on. A device stop's end is its next pull.)
    // (The measures end where the next cluster starts: a block or a held
    // present that came late, after the game caught up, may end nearer it
    // than the 4.5 s the clusters are drawn apart. A second of it, or what
    // is left of that second, no less than a fifth, is measured.)
    const double next = c + 1 < s.clusters.size() ? s.clusters[c + 1].front().at : s.end;
    const double until = std::min(last + 4.0, next);
    char line[320];
    auto fail = [&](const char* what) {
      std::snprintf(line, sizeof line, "cluster %zu (%.3f-%.3f s): %s", c + 1, from, last, what);
      failures.push_back(line);
    };
    const double fill = until - (last + 3.0) >= 0.2 ? p.pulls.heard_fill(last + 3.0, until) : 100.0;
    if (std::fabs(fill - 100.0) > 5.0) {
      char what[128];
      std::snprintf(what, sizeof what, "the latency 3-4 s after the last event is %.1f ms", fill);
      fail(what);
    }
    // Each stall the pacing told the sound of is an event (a run of late
    // or slow turns may make several, or none where each turn comes less
    // than two frames after the one before), and so is each run of turns,
    // pause, load and device stop.
    int events = 0;
    for (const Event& e : cluster)
      events += e.kind == kPause || e.kind == kRewind || e.kind == kLoad || e.kind == kDeviceStop ||
                e.kind == kLateTurns || e.kind == kSlowTurns;
    for (double t : p.stalls) events += t >= from && t < last + 0.5;
    // (A stop of the whole process too short to be told as a stall is an
    // event of its own: the device lost its time.)
    for (const Event& e : cluster)
      if (e.kind == kStop &&
          std::none_of(p.stalls.begin(), p.stalls.end(), [&](double t) { return t >= e.at && t < e.end() + 0.1; }))
        events++;
    // A game that falls behind in a run of turns (told as no stall where
    // each comes less than two frames after the one before) runs the
    // device dry as often as it falls behind by what is buffered: each time
    // is an event the sound meets, its concealment's end a restore.
    for (const Event& e : cluster) {
      if (e.kind == kSlowTurns) events += p.pulls.conceals(e.at, e.end() + 0.1);
      if (e.kind == kLateTurns && late_started.count(e.at))
        events += p.pulls.conceals(late_started[e.at], late_run_end(e) + 0.1);
    }
    const int restores = p.pulls.restores(from, until);
    if (restores > std::max(events, 1)) {
      char what[128];
      std::snprintf(what, sizeof what, "%d restores for %d events", restores, events);
      fail(what);
    }
    const std::vector<int> steps = p.steps(from, until);
    const int largest = steps.empty() ? 0 : *std::max_element(steps.begin(), steps.end());
    if (double(largest) > 1.5 * usual_step) {
      char what[128];
      std::snprintf(what, sizeof what, "a step of %d (in the pull at %.3f s) against the stream's 99.9th percentile %d",
                    largest, p.pull_with_step(from, until, largest), usual_step);
      fail(what);
    }
    if (!device_stopped) {
      const uint64_t overflows = p.pulls.overflows(from, until);
      if (overflows) {
        char what[128];
        std::snprintf(what, sizeof what, "%llu frames dropped for want of room, no device stopped",
                      static_cast<unsigned long long>(overflows));
        fail(what);
      }
    }
  }
  // Lost to the device only where a device stopped reading.
  if (device_stops.empty() && total.device) {
    char line[128];
    std::snprintf(line, sizeof line, "%llu frames lost to the device, which never stopped reading",
                  static_cast<unsigned long long>(total.device));
    failures.push_back(line);
  }
  return failures;
}

uint64_t env_u64(const char* name, uint64_t fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  char* end = nullptr;
  const unsigned long long n = std::strtoull(v, &end, 10);
  if (*end) {
    ADD_FAILURE() << name << " is not a whole number: \"" << v << "\"";
    return fallback;
  }
  return n;
}

// The suite's seeds: the first hundred, whose sequences the sound keeps
// whole. A longer search prints any it finds that the sound does not.
constexpr uint64_t kKeptWhole[] = {  1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,  16,
                                    17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,
                                    33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,
                                    49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,
                                    65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,
                                    81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  96,
                                    97,  98,  99, 100};
// And seeds of the longer search that found a fault since mended: a
// catch-up in a burst after a run of late or slow turns that overfilled the
// ring (112, 342, 638), a load whose new sound jumped in before the old one
// had faded out (165), and a release met by a run of late turns, whose
// restore was aimed by its turn's start alone and landed 20 ms high (238),
// a run of slow turns whose catch-up was trimmed as far as a trim may go and
// settled later, and a trim at the bound of a device that takes periods in
// pairs, aimed by the fill mid-pull and settled later (338, 125), and a
// device that pulls at irregular times, whose glide after a restore took
// the sawtooth of the game's frames for the latency's (422, 630), and
// restores that a catch-up going on after them left 15-35 ms high, glided
// back over more than the 3 s the latency has (438, 765; after a rewind's
// restart, 202), and a come-back
// aimed at an early pull of a device that pulls at irregular times as if it
// were the second of a pair, which landed a period low (427, 946), and a
// second stop of the process soon after a first, whose loss was measured
// from the device's lag before the first and trimmed twice over (299),
// and a come-back at the target after a device stop, over as it came back,
// whose landing was never measured again (365, 959), and a come-back aimed
// while the game's next hand-over was overdue (its thread blocked again),
// which took the game for on time and landed high by its lateness (344),
// and a stop of the process trimmed by the device's loss before the game
// had caught it up (it stopped longer than the turn it told was late), which
// ran the sound dry (141), and stops of the process of 25-30 ms, too short
// to be told as stalls, which left the latency high by the time the device
// lost (132, 720). (And runs of late turns due inside a pause or a block of
// the game's thread, whose turns came after it: the concealments they made
// were taken for no event of theirs, 9 and 234.) And late turns just after a
// restore, told as a stall the buffer was to cover, that ran the sound dry:
// a plain concealment came back high by its loop and was settled later (50,
// 90). And a device stop soon after a stall's come-back, inside the stall's
// window but with its catch-up in, trimmed at the latency bound rather than
// by the time the device lost, high by 20 ms and settled later (621). And a
// catch-up after a run of slow turns whose burst overfilled the ring only
// with its last hand-over, on time again: taken for a device that stopped
// reading, its drops counted as the device's (159, 1627). And a pause
// released while the ring was still full (a catch-up's cut waiting to come
// back): what the game's first hand-overs after the release overfilled,
// before the release's restore, was counted as the device's loss (1683,
// 1854). And a device stop after a stall's come-back, inside its window:
// its full ring was taken for the stall's, whose cut came back by the
// stall's clock 10 ms high and glided back too late (1207); but a stop of
// the process on a loaded stream, whose stall has no state of its own, fills
// the ring with the stall's doing (2561). And a stall
// whose time was lost (a held present run into a stop of the process) that
// ran the sound dry after it was told: a plain concealment came back short
// and a settle followed (2071). And a stop of the process soon after a
// device's cut had come back, whose loss was measured from the device's lag
// before the cut and trimmed the sound dry (2160). And a device that
// stopped reading inside a stall's window, having read since the stall was
// told, the game on time: its full ring was taken for the stall's, and its
// cut came back early, at the first of a pair of periods, and was cut again
// (956, 1523). And a load during a stall's catch-up: the new sound started
// at the target while the game still owed its lateness, whose burst then
// carried the latency 90 ms high for a trim (375, 2618). And a stop of the
// process on a loaded stream, whose stall entered no state but left its
// measure of the device's loss open: a stall told seconds later took it up
// and trimmed the sound dry by a loss it never had (3116, 3409). And a stop
// of the process told as a stall whose time was lost, then a second before
// the device read again: the second measured the device's loss from its lag
// before the first, both stops in it, and its cut waited for a come-back
// that never landed while the ring overflowed (3312). And a silence waiting
// for a come-back at the target while the game fell behind, met by a stop
// of the process: what the ring dropped as the game handed over after it,
// before the device read again, was counted as the device's loss, though
// the come-back skips it anyway (2715). And a stall whose time was lost,
// come back at the target after a stop of the process, then another stall
// before four of the device's lags since were in: it measured the device's
// loss from the lag before the stop, the loss the come-back had put right,
// came back that much low, ran dry and was settled later (2229, 2783). And
// stops of the process of 20-31 ms on a device that pulls at irregular
// times, whose lags jumped by more than a period: taken for no stop (the
// game had not yet handed over, or its lateness was short of what the
// pull's jitter added), they left the latency high by the device's loss
// (7495, 7526). And a stop of the process whose catch-up carried the fill
// past the stall's bound while the game's last hand-over was still late (the
// stop longer than the lateness the stall was told with): trimmed at the
// bound, the stream was taken as loaded and settled later (4445, 5396,
// 5540). And a device
// that takes periods in pairs and stopped 148 ms: its loss was trimmed by
// what the fill rose, short by where the pull fell between the game's
// frames, and settled later (4546). And a stall's loop whose come-back was
// the device's (it stopped reading meanwhile) from a latency never measured:
// over as it came back, 8-12 ms off, with nothing to measure where it landed
// (4026, 7913). And a stop of the process trimmed by the device's loss as
// one or two paced pulls measured it, each off by its own jitter (a device
// that pulls at irregular times) or by where a device that takes periods in
// pairs started again: up to 20 ms off, and settled later (1724, 3398,
// 5111, 6212). And a stall whose measure of the device's loss, open from
// before, took in lags from before a loss of the device's (a second stop of
// the process, or the device stopping) along with those after: their mean
// measured half the loss, and the come-back or trim was followed by another
// (2123, 6278). And a run of slow turns that put the game so far behind
// that its pacing started afresh: the settle's measure of calm play took the
// lateness the game's last hand-over carried, given up with the fresh
// start, for a catch-up still to come, and restored three seconds on, too
// late to glide back in time (2659, 2670, 6503). And a run of late turns
// whose fill ran low before it ran dry: the rate control's fast slew chased
// the load, and the stream, upset, held that correction, which drifted the
// latency 5 ms high over the seconds after its restore (1609). And a block
// of the game's thread on a device that pulls at irregular times: its
// come-back took one pull's jitter for a loss of the device's and landed
// 10-15 ms low, for a glide or a second restore (2102, 2968). And a stop
// of the process soon after a device's stop whose loss was put back: the
// stall, told before four lags since were in, measured the device's loss
// from the lag before both, trimmed the sound dry by the two together and
// was settled later (1452, 4566). And a stall of a stream a load had
// upset (slow turns, or a trim), which enters no state of its own, followed
// by the sound running dry within its window: a plain concealment came back
// short by what the device played meanwhile, and its settle came seconds
// later (483, 1007). And a device that takes periods in pairs, stopped:
// the second pull of the measure of its loss, the first of a pair, a
// period above the first (the last of the pair the stop held), was taken
// for a jump of its own and the loss measured from the first, a period
// (8384); and the held pull's lag, left among the lags, made their spread a
// period wide, which a stall told next took for jitter and put no loss back
// by (8219). And a load met in a stall's catch-up, whose burst was in before
// the restart found the game behind: the new sound started that much high
// and was trimmed twice (13983). And a stall's trim by the device's loss
// made while the game's next hand-over was overdue (its thread blocked
// again), which ran the sound dry (12568). (And a run of late turns that a
// pause interrupts: its turns after the pause ran the device dry as it fell
// behind, which were taken for no event of theirs, 14188.) And a stop of
// the process of 23 ms, too short to be told as a stall, on a device that
// takes periods in pairs: shorter than a period, it made no jump of the
// device's lags, and the watch for such stops left such devices out; the
// latency stayed 23 ms high (8401). And a stop of the process on such a
// device, trimmed at the bound to the target as the pulls would start with
// it: the pull after the held one was taken for a period late against the
// held one's lag, and the trim landed a period high (22596). And a device
// that pulls at irregular times, whose half second or second of play
// measured after a restore stood 4-6 ms off by the mean of its pulls' jitter
// alone: glided by as much, the latency stayed that far off (1072, 9742,
// 9778, 9813, 15718, 25687, 25870, 29121), or measured past what a glide
// takes back and put back with a fade, a second restore (29622). And a
// device that pulls at irregular times and stopped reading 133 ms: its loss
// taken from the first pull's lag after it, off by that pull's jitter, was
// trimmed 15 ms too far and put back with a fade (31536). And a stop of the
// process shorter than a device period inside a held present: its late pull
// entered the lags before the stall was told, which took their spread for
// the device's jitter, and the come-back, forced by a full ring before four
// pulls could measure the loss, left the stop's 28 ms in for a second
// restore (18929). (A load that reset the bridge's counters was taken for a
// settle where the test counts restores: 8, and others of the search.) And
// restores that landed 15-25 ms off, past what a glide at its usual pace
// takes back in time, put back with a fade, a second restore: such a glide
// now runs up to twice as fast (3579, 5435, 14389, 23439, 24891, 28371), as
// does a settle's (22136); and a glide whose restore met a catch-up that
// went on after it, its first measure short of where the latency went,
// which the glide's own measure under way now puts right (16600, 20055,
// 476, 26072, 26740, 29103). And a stall trimmed at its bound to the
// target before its loss was measured, taken for a load's trim and
// settled seconds later (22136), but not while the game's next hand-over
// was overdue: that trim ran dry and was the stall's to come back from
// (21511). And a device stop soon after a stall whose loss was put back:
// measured against lags from before the stall, it counted the stall's loss
// too and trimmed the sound 25 ms low (27623); the lags before are moved
// to the level of those since, not by the loss the stall measured, which
// a stale measure can make far too large (20228). And a stall told soon
// after a loaded stream's come-back at the target, which measured the
// device's loss from the lag before two stops the come-back had put right
// (11812). (And blocks and held presents that came late, after the game
// caught up: their clusters were judged from when they were due, their
// stalls taken for no event of theirs, 22323, 27188; the measures end
// where the next cluster starts, 5850.) And a load during a run of slow
// turns, its restart waiting in silence for the game's catch-up: what the
// burst overfilled between two pulls, which the wait drops anyway, was
// counted as dropped for want of room and lost to the device (17622). And
// a stop of the process right after a load, the new sound started at the
// target after it (aimed by the game's lateness): the stall told next
// measured the device's loss from its lag before the stop, a loss of no
// sound the start had not put right, and trimmed the sound dry (10614).
// And a device that pulls at irregular times, measured over the few pulls
// since a restore: the measure stood 2-4 ms off the latency heard, and
// where that left it within the rate control's dead band of the target,
// the latency heard stayed 5 ms off (5223, 15659); and the fit of its
// clock started afresh at an ordinary pull, its last few having come
// close together, so that a measure took none of its pulls' jitter out and
// glided the latency 5 ms off (14729). And a stop of the process inside a
// block of the game's thread, the device reading again before the game
// handed over its stalled turn's sound: that hand-over took the lags since
// the stop for the device's pace before the stall, and the stall told next
// measured no loss, its catch-up trimmed again at the bound (33444, 41034,
// 39582, 43816).
// And a stop of the process of 20 ms on a device that pulls up to 10 ms
// either side of its time: no one pull strayed from the device's clock past
// the jitter it had learnt, the line through the pulls before took the move
// for jitter, and the measures after it stood 15 ms under the latency heard
// (48252). And a device that stopped reading on a device that pulls at
// irregular times, the game's present held while its loss was measured:
// the trim by the loss came with the fill already run down by the hold,
// and ran the sound dry (62322). And a device that stopped reading while
// the game fell behind by a run of late turns: its lags confirmed a stop of
// the process, whose loss, trimmed once the game had caught up, was trimmed
// again after the catch-up's cut had come back at the target, and ran the
// sound dry (36966). And a device that takes two periods at once, stopped
// twice 34 ms apart: each stop held back the rest of a group, which came
// alone, and four paced pulls in a row were taken for a device that takes a
// period at a time, whose loss was then measured from one pull a period
// short (53542). And a stall told soon after a stop of the process was put
// back, which measured the device's loss from the lag before the stop and
// counted the stop's loss again (88254); a stop whose first late pull came
// before the game's late hand-over, not put back at all (81630); and one on
// a device that pulls at irregular times whose next pull, early by its
// jitter, was taken for no stop (115716). And a trim to the target at the
// bound, after a run of late turns on a device that pulls at irregular
// times, aimed by the pull's lateness against its paced pulls alone, whose
// mean leans late: it landed 5-7 ms low, for a settle to put right two
// seconds on (99918, 103474, 105981); so too the come-back of a cut after a
// stop of the process, by the same aim, 7 ms off (109141). And a stall's
// sound that came back off the target with its catch-up already in (a load
// during a held present, the game late by a run of turns; a block and a
// held present around a load): the settle waited a second window all the
// same, and its glide ended more than 3 s after the stall (82088, 72716).
// And a run of late turns that a pause put off: the latency was measured
// from the run's time, not from its last turn (119609). And a present held
// just before a stop of the process, whose time the game gave up: the
// latency was left 55 ms short for a settle, and on a device that pulls at
// irregular times ran the sound dry first (66370). And slow turns that ran
// the sound dry twice: the second concealment came back while the game
// still owed 160 ms, whose burst then carried the fill past the bound for a
// cut of its own (72699). (And the edges of the rule that mends 66370: a
// stall told after that restore measured the device's loss from the lag
// before the stop it had put back (2682); a restart ended a stall whose
// catch-up was still to come, whose burst was then cut as a load's
// (1668); one pull's aim, off by its jitter, put back a latency a settle
// would have glided (16202).) And three stops of the process close
// together, the first so long that the game gave up its time, the device
// not reading between the first two: a hand-over between them took the
// lags from before the first up again, and the stalls after it counted the
// first stop's 430 ms into the device's loss, trimmed dry (107461). And a
// stop of the process inside a held present, right after a device's cut had
// come back at the target and its lags started afresh: the stall's sound
// came back "exactly" with no measure of the device's loss, 66 ms high, and
// was trimmed at the bound as well (88977). And a stall's settle measured
// over the first second after its sound came back, where the line through
// the device's pulls had started afresh at the come-back's pull: the
// window's pulls stood 17.6 ms off a line no pull of theirs strayed from,
// taken for jitter, and the settle trimmed the latency that far low
// (29517). And a rewind whose screen met a held present, on a device that
// pulls at irregular times: a measure of the latency a second and a half
// after the line through its pulls had started afresh found the line's rate
// off by more than a steady clock's (as the jitter of a few dozen pulls
// makes it now and then), where the device's clock had long shown steady,
// took none of its late pulls' lateness out, and glided the latency 6 ms
// low (122428). And a device that stopped 148 ms while the game handed
// over for the first 127 of them, then held its thread up: the fill, 34 ms
// over the bound as the device read again, was trimmed to it, and the
// stall's come-back took the device's whole loss out once more, 34 ms low
// for a settle (114513). (And that mend's edge: a device stopped 361 ms,
// past what the ring holds, then a held present; the trim as it read again,
// aimed past what the ring held, skipped only that, and the stall's
// come-back had the rest of the device's loss still to take out (90419).)
// And a stop of the process of 22 ms on a device that pulls at irregular
// times, whose eight lags before it happened to lie 10.8 ms apart: the
// first pull after it came 5.5 ms late on its clock and the next 8.6 ms
// early, less late than the first by more than those lags' spread; the stop
// went unconfirmed and stayed in the latency, 20 ms high (184469).
constexpr uint64_t kMended[] = {112,  125,  132,  141,  159,  165,  202,  234,  238,  299,  338,  342,  344,  365,
                                375,  422,  427,  438,  621,  630,  638,  720,  765,  946,  956,  959,  1207, 1523,
                                1627, 1683, 1724, 1854, 2071, 2123, 2160, 2229, 2561, 2618, 2715, 2783, 3116, 3312,
                                3398, 3409, 4026, 4445, 4546, 5111, 5396, 5540, 6212, 6278, 7495, 7526, 7913,
                                2659, 2670, 6503, 1609, 2102, 2968, 1452, 4566, 483, 1007, 8384, 8219,
                                13983, 12568, 14188, 8401, 22596, 1072, 9742, 9778, 9813, 15718, 25687,
                                25870, 29121, 29622, 31536, 18929, 3579, 5435, 14389, 23439, 24891,
                                28371, 22136, 16600, 20055, 476,  26072, 26740, 29103, 21511, 27623,
                                20228, 11812, 22323, 27188, 5850, 17622, 10614, 5223, 15659, 14729,
                                33444, 41034, 48252, 39582, 43816, 62322, 36966, 53542, 88254, 81630,
                                115716, 99918, 103474, 105981, 109141, 82088,
                                72716,  119609, 66370, 72699, 2682, 1668, 16202,
                                107461, 88977, 29517, 122428, 114513, 90419, 184469};

}  // namespace

// The suite's fixed seeds, or the seed or the search the environment names.
TEST(StallModel, RandomSequencesOfStallsPausesAndDeviceStopsKeepTheSoundWhole) {
  std::vector<uint64_t> seeds;
  if (const uint64_t one = env_u64("QD2_STALL_MODEL_SEED", 0)) {
    seeds.push_back(one);
  } else if (const uint64_t n = env_u64("QD2_STALL_MODEL_SEEDS", 0)) {
    const uint64_t first = env_u64("QD2_STALL_MODEL_FIRST", 1);
    for (uint64_t k = 0; k < n; ++k) seeds.push_back(first + k);
  } else {
    seeds.assign(std::begin(kKeptWhole), std::end(kKeptWhole));
    seeds.insert(seeds.end(), std::begin(kMended), std::end(kMended));
  }
  int failed = 0;
  for (uint64_t seed : seeds) {
    const Sequence s = draw(seed);
    const std::vector<std::string> failures = run(s);
    if (failures.empty()) continue;
    failed++;
    std::string text = describe(s);
    for (const std::string& f : failures) text += "\n  - " + f;
    ADD_FAILURE() << text << "\n  replay: QD2_STALL_MODEL_SEED=" << seed
                  << " tests/test_runner --gtest_filter=StallModel.*";
  }
  std::printf("stall model: %zu sequences, %d failed\n", seeds.size(), failed);
}
