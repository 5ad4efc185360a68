// What the audio bridge showed at each device pull of a simulated run, and
// the measures the models take of it.
#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "runner/audio_bridge.h"

struct BridgePull {
  double at;  // simulated seconds
  double fill_ms, correction;
  uint64_t conceals, drains, drained_frames, settles, overflows, repeated;
  uint32_t concealing;
  double off_ms = 0.0;  // how far the fill the pull met stood off the latency heard
  double glided_ms = 0.0;  // what the glides had taken away, in all, after the pull
};

// How far a counter moved from one pull to the next; a discard starts the
// bridge's counters again from 0.
inline uint64_t counted_since(uint64_t before, uint64_t now) { return now >= before ? now - before : now; }

struct BridgePulls {
  std::vector<BridgePull> pulls;

  void note(double at, const rab_bridge& b, double off_s = 0.0) {
    pulls.push_back({at, b.fill_ms, b.correction, b.conceals, b.drains, b.drained_frames, b.settles, b.overflows,
                     b.repeated, b.concealing, off_s * 1000.0, b.glided * 1000.0 / b.in_rate});
  }
  // The mean fill of the pulls between two times.
  double mean_fill(double a, double z) const {
    double sum = 0.0;
    int n = 0;
    for (const BridgePull& p : pulls)
      if (p.at >= a && p.at < z) sum += p.fill_ms, n++;
    return n ? sum / n : 0.0;
  }
  // The latency heard between two times: the mean fill, each pull's less
  // how far it stood off the latency heard (off_ms: a pull that came late
  // on its device's steady clock met a fill higher by as much, and one that
  // came late after the game's last hand-over a fill lower by as much), so
  // that the jitter of the pulls and the sawtooth of the game's frames do
  // not move the measure.
  double heard_fill(double a, double z) const {
    double sum = 0.0;
    int n = 0;
    for (const BridgePull& p : pulls)
      if (p.at >= a && p.at < z) sum += p.fill_ms - p.off_ms, n++;
    return n ? sum / n : 0.0;
  }
  // The latency heard at the end of a span that glides moved it over: each
  // pull's heard fill as it would be had no glide moved it (what they had
  // taken away before the pull added back), the mean less what they had
  // taken away before the last pull.
  double heard_fill_at_end(double a, double z) const {
    double sum = 0.0, before = 0.0, last = 0.0;
    int n = 0;
    for (size_t i = 0; i < pulls.size(); ++i) {
      const BridgePull& p = pulls[i];
      if (p.at < a || p.at >= z) continue;
      before = i ? pulls[i - 1].glided_ms : 0.0;
      sum += p.fill_ms - p.off_ms + before, last = before, n++;
    }
    return n ? sum / n - last : 0.0;
  }
  // The first pull at or after a time.
  const BridgePull& at(double t) const {
    for (const BridgePull& p : pulls)
      if (p.at >= t) return p;
    return pulls.back();
  }
  // Restores of the latency between two times, each a fade out and back in
  // (or a silence between fades): each settle (a trim or a wait), each trim
  // at the bound no settle made (a settle and the trim it makes fall in one
  // pull), and each end of a concealment, where the game's sound comes back
  // after the loop (a cut's resume among them: the cut itself, a drain that
  // drops nothing and starts the cut's silence, is the same restore).
  int restores(double a, double z = std::numeric_limits<double>::infinity()) const {
    int n = 0;
    for (size_t i = 1; i < pulls.size(); ++i) {
      if (pulls[i].at < a || pulls[i].at >= z) continue;
      const BridgePull &p = pulls[i - 1], &q = pulls[i];
      const bool cut = q.drains != p.drains && q.drained_frames == p.drained_frames && q.concealing;
      if (counted_since(p.settles, q.settles) != 0)
        n += 1;
      else if (!cut)
        n += int(counted_since(p.drains, q.drains));
      if (p.concealing && !q.concealing) n += 1;
    }
    return n;
  }
  // Trims and waits alone between two times: each settle, and each trim no
  // settle made (the bridge on its own, told of no stall, ends a
  // concealment once 50 ms are buffered and settles afterwards).
  int trims_and_waits(double a, double z = std::numeric_limits<double>::infinity()) const {
    int n = 0;
    for (size_t i = 1; i < pulls.size(); ++i) {
      if (pulls[i].at < a || pulls[i].at >= z) continue;
      if (counted_since(pulls[i - 1].settles, pulls[i].settles) != 0)
        n += 1;
      else
        n += int(counted_since(pulls[i - 1].drains, pulls[i].drains));
    }
    return n;
  }
  // Output frames of the concealment's loop played between two times (its
  // fades included).
  uint64_t repeated(double a, double z) const {
    uint64_t n = 0;
    for (size_t i = 1; i < pulls.size(); ++i)
      if (pulls[i].at >= a && pulls[i].at < z) n += counted_since(pulls[i - 1].repeated, pulls[i].repeated);
    return n;
  }
  // Frames the ring had no room for between two times.
  uint64_t overflows(double a, double z) const {
    uint64_t n = 0;
    for (size_t i = 1; i < pulls.size(); ++i)
      if (pulls[i].at >= a && pulls[i].at < z) n += counted_since(pulls[i - 1].overflows, pulls[i].overflows);
    return n;
  }
  // Concealments begun between two times.
  int conceals(double a, double z) const {
    int n = 0;
    for (size_t i = 1; i < pulls.size(); ++i)
      if (pulls[i].at >= a && pulls[i].at < z) n += int(counted_since(pulls[i - 1].conceals, pulls[i].conceals));
    return n;
  }
};
