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
  uint64_t conceals, drains, settles, overflows;
};

struct BridgePulls {
  std::vector<BridgePull> pulls;

  void note(double at, const rab_bridge& b) {
    pulls.push_back({at, b.fill_ms, b.correction, b.conceals, b.drains, b.settles, b.overflows});
  }
  // The mean fill of the pulls between two times.
  double mean_fill(double a, double z) const {
    double sum = 0.0;
    int n = 0;
    for (const BridgePull& p : pulls)
      if (p.at >= a && p.at < z) sum += p.fill_ms, n++;
    return n ? sum / n : 0.0;
  }
  // The first pull at or after a time.
  const BridgePull& at(double t) const {
    for (const BridgePull& p : pulls)
      if (p.at >= t) return p;
    return pulls.back();
  }
  // Trims and waits between two times: each settle, and each trim no settle
  // made (a settle and the trim it makes fall in one pull).
  int restores(double a, double z = std::numeric_limits<double>::infinity()) const {
    int n = 0;
    for (size_t i = 1; i < pulls.size(); ++i) {
      if (pulls[i].at < a || pulls[i].at >= z) continue;
      if (pulls[i].settles != pulls[i - 1].settles)
        n += 1;
      else
        n += int(pulls[i].drains - pulls[i - 1].drains);
    }
    return n;
  }
  // Frames the ring had no room for between two times.
  uint64_t overflows(double a, double z) const {
    uint64_t n = 0;
    for (size_t i = 1; i < pulls.size(); ++i)
      if (pulls[i].at >= a && pulls[i].at < z) n += pulls[i].overflows - pulls[i - 1].overflows;
    return n;
  }
  // Concealments begun between two times.
  int conceals(double a, double z) const {
    int n = 0;
    for (size_t i = 1; i < pulls.size(); ++i)
      if (pulls[i].at >= a && pulls[i].at < z) n += int(pulls[i].conceals - pulls[i - 1].conceals);
    return n;
  }
};
