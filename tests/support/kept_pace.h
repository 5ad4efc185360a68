// Whether a program under a real-time test kept its pace, judged from its own
// frame statistics (DURAVUR_FRAME_STATS): a test of how the program takes a
// stall it makes on purpose measures the machine instead where the program's
// turns came late anyway, whether the machine kept its threads (or the X
// server) from running or its own work took longer than a frame (a slow
// build, such as a sanitizer's). Such a run is tried again, and a test whose
// every run did not keep its pace skips, naming the figures.
//
// What is judged: the turns within the spans the test measures, less those
// near its own stops (a held present, a stopped process) and the turns on
// either side of a pause (one waits for the sound's fade, the other resumes).
// A run did not keep its pace when, there,
// - a turn took its deadline more than three frames after the one before
//   (the sound runs low and is concealed or trimmed, as after a stall),
// - the 99th percentile of the gaps between turns is over two frames,
// - the turns came more than 5 % slower than the frame on average,
// - or the turns' own time (from a turn's start to its end, less its wait for
//   the deadline) averages more than three quarters of a frame.
// On a quiet machine the program's turns take a few ms of a 16.7 ms frame
// and come a frame apart, and none of these holds.
#pragma once

#include "support/stats_csv.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// A stretch of time, in seconds on CLOCK_MONOTONIC_RAW (the clock of the
// frame statistics' wall_us, and of raw_clock_s()).
struct PaceSpan {
  double from, to;
};

// One row of the frame statistics: when the turn started, took its deadline
// and ended (s), and its interval, wait for the deadline and processor time
// (ms).
struct PaceRow {
  double start, took, end;
  double interval_ms, wait_ms, cpu_ms;
};

inline std::vector<PaceRow> pace_rows(const std::string& csv) {
  std::vector<PaceRow> rows;
  std::istringstream in(csv);
  for (std::string line; std::getline(in, line);) {
    const std::vector<double> c = stats_csv_numbers(line);
    // frame, wall_us, interval_us, wait_us, present_us, nine phases (the
    // first the input, which ends as the turn takes its deadline), ..., and
    // from column 20 the phases' processor time.
    if (c.size() < 29 || c[1] <= 0.0) continue;
    const double end = c[1] / 1e6, start = end - c[2] / 1e6;
    double cpu_us = 0.0;
    for (size_t k = 20; k < 29; ++k) cpu_us += c[k];
    rows.push_back({start, start + c[5] / 1e6, end, c[2] / 1000.0, c[3] / 1000.0, cpu_us / 1000.0});
  }
  return rows;
}

struct PaceFigures {
  size_t turns = 0;            // judged
  double gap_p99_ms = 0.0;     // the 99th percentile of the gaps between judged turns taking their deadlines
  double gap_mean_ms = 0.0;    // their mean
  double longest_gap_ms = 0.0;
  double longest_gap_at = 0.0;  // when the later of the two took its deadline (s)
  double own_mean_ms = 0.0;     // the judged turns' own time (interval less wait), on average
  double cpu_mean_ms = 0.0;     // of which on a processor
};

inline constexpr double kPaceFrameMs = 1001.0 / 60.0;

inline PaceFigures pace_figures(const std::vector<PaceRow>& rows, const std::vector<PaceSpan>& judged,
                                const std::vector<PaceSpan>& own, double frame_ms = kPaceFrameMs) {
  auto judged_at = [&](double t) {
    return std::any_of(judged.begin(), judged.end(), [t](const PaceSpan& s) { return t >= s.from && t < s.to; });
  };
  // Near a stop of the test's own: from a little before it to two frames
  // after its end (the turn it held may end just after).
  auto near_own = [&](const PaceRow& r) {
    return std::any_of(own.begin(), own.end(), [&](const PaceSpan& s) {
      return r.end >= s.from - 0.005 && r.start <= s.to + 2 * frame_ms / 1000.0;
    });
  };
  // A turn that takes a pause: it waits in its input phase (for the sound's
  // fade) before it takes its deadline, or turns that run no frame follow it.
  auto pausing = [&](size_t i) {
    return rows[i].took - rows[i].start > frame_ms / 2000.0 ||
           (i + 1 < rows.size() && rows[i + 1].start - rows[i].end > 0.015);
  };
  auto counted = [&](size_t i) {
    return judged_at(rows[i].took) && !near_own(rows[i]) && !pausing(i) &&
           (i == 0 || (!pausing(i - 1) && rows[i].start - rows[i - 1].end <= 0.015));
  };
  std::vector<double> gaps;
  PaceFigures f;
  double own_sum = 0.0, cpu_sum = 0.0, gap_sum = 0.0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!counted(i)) continue;
    f.turns += 1;
    own_sum += rows[i].interval_ms - rows[i].wait_ms;
    cpu_sum += rows[i].cpu_ms;
    if (i == 0 || near_own(rows[i - 1]) || !judged_at(rows[i - 1].took)) continue;
    const double gap = (rows[i].took - rows[i - 1].took) * 1000.0;
    gaps.push_back(gap);
    gap_sum += gap;
    if (gap > f.longest_gap_ms) f.longest_gap_ms = gap, f.longest_gap_at = rows[i].took;
  }
  if (f.turns == 0) return f;
  f.own_mean_ms = own_sum / double(f.turns);
  f.cpu_mean_ms = cpu_sum / double(f.turns);
  if (gaps.empty()) return f;
  const size_t at = size_t(0.99 * double(gaps.size() - 1) + 0.5);
  std::nth_element(gaps.begin(), gaps.begin() + long(at), gaps.end());
  f.gap_p99_ms = gaps[at];
  f.gap_mean_ms = gap_sum / double(gaps.size());
  return f;
}

// Why the program did not keep its pace within `judged`, away from the
// test's `own` stops (empty: it kept it). From the frame statistics' CSV
// text.
inline std::string pace_not_kept(const std::string& stats_csv, const std::vector<PaceSpan>& judged,
                                 const std::vector<PaceSpan>& own = {}, double frame_ms = kPaceFrameMs) {
  const PaceFigures f = pace_figures(pace_rows(stats_csv), judged, own, frame_ms);
  char text[512];
  std::string why;
  if (f.longest_gap_ms > 3 * frame_ms) {
    std::snprintf(text, sizeof text, "a turn came %.1f ms after the one before; ", f.longest_gap_ms);
    why += text;
  }
  if (f.gap_p99_ms > 2 * frame_ms) {
    std::snprintf(text, sizeof text, "1 %% of its turns came %.1f ms or more after the one before; ", f.gap_p99_ms);
    why += text;
  }
  if (f.gap_mean_ms > 1.05 * frame_ms) {
    std::snprintf(text, sizeof text, "its turns came %.1f ms apart on average; ", f.gap_mean_ms);
    why += text;
  }
  if (f.own_mean_ms > 0.75 * frame_ms) {
    std::snprintf(text, sizeof text, "its turns took %.1f ms on average (%.1f ms of them on a processor); ",
                  f.own_mean_ms, f.cpu_mean_ms);
    why += text;
  }
  if (why.empty()) return why;
  std::snprintf(text, sizeof text, "the program did not keep its pace of a frame every %.1f ms over %zu turns: ",
                frame_ms, f.turns);
  return text + why;
}

// Spans from pairs of times (s), each widened by `before` and `after`.
inline std::vector<PaceSpan> pace_spans(const std::vector<std::pair<double, double>>& spans, double before = 0.0,
                                        double after = 0.0) {
  std::vector<PaceSpan> out;
  for (const auto& [from, to] : spans) out.push_back({from - before, to + after});
  return out;
}
