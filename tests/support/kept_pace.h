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
// and come a frame apart, and none of these holds. A test that counts the
// sound's dips also takes one that follows a late turn of the machine's by
// about two seconds as the machine's (dips_after_late_turns).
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
// Frames between two turns taking their deadlines past which the program
// tells its sound of a stall (runner/pacing.h's kPacerStallPeriods).
inline constexpr double kPaceStallFrames = 2.0;

// A judged turn whose turn before is judged too: when it took its deadline
// (s) and how long after the one before (ms).
struct PaceGap {
  double at, ms;
};

// The turns judged within `judged`, away from the test's `own` stops and the
// program's pauses (see above): how many, their own time and processor time
// summed (ms), and their gaps.
struct PaceTurns {
  size_t turns = 0;
  double own_ms = 0.0, cpu_ms = 0.0;
  std::vector<PaceGap> gaps;
};

// Near a stop of the test's `own`: from a little before it to two frames
// after its end (the turn it held may end just after).
inline bool near_own_stop(const PaceRow& r, const std::vector<PaceSpan>& own, double frame_ms) {
  return std::any_of(own.begin(), own.end(), [&](const PaceSpan& s) {
    return r.end >= s.from - 0.005 && r.start <= s.to + 2 * frame_ms / 1000.0;
  });
}

inline PaceTurns pace_turns(const std::vector<PaceRow>& rows, const std::vector<PaceSpan>& judged,
                            const std::vector<PaceSpan>& own, double frame_ms) {
  auto judged_at = [&](double t) {
    return std::any_of(judged.begin(), judged.end(), [t](const PaceSpan& s) { return t >= s.from && t < s.to; });
  };
  auto near_own = [&](const PaceRow& r) { return near_own_stop(r, own, frame_ms); };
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
  PaceTurns t;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!counted(i)) continue;
    t.turns += 1;
    t.own_ms += rows[i].interval_ms - rows[i].wait_ms;
    t.cpu_ms += rows[i].cpu_ms;
    if (i == 0 || near_own(rows[i - 1]) || !judged_at(rows[i - 1].took)) continue;
    t.gaps.push_back({rows[i].took, (rows[i].took - rows[i - 1].took) * 1000.0});
  }
  return t;
}

inline PaceFigures pace_figures(const std::vector<PaceRow>& rows, const std::vector<PaceSpan>& judged,
                                const std::vector<PaceSpan>& own, double frame_ms = kPaceFrameMs) {
  const PaceTurns t = pace_turns(rows, judged, own, frame_ms);
  PaceFigures f;
  f.turns = t.turns;
  std::vector<double> gaps;
  double gap_sum = 0.0;
  for (const PaceGap& g : t.gaps) {
    gaps.push_back(g.ms);
    gap_sum += g.ms;
    if (g.ms > f.longest_gap_ms) f.longest_gap_ms = g.ms, f.longest_gap_at = g.at;
  }
  if (f.turns == 0) return f;
  f.own_mean_ms = t.own_ms / double(f.turns);
  f.cpu_mean_ms = t.cpu_ms / double(f.turns);
  if (gaps.empty()) return f;
  const size_t at = size_t(0.99 * double(gaps.size() - 1) + 0.5);
  std::nth_element(gaps.begin(), gaps.begin() + long(at), gaps.end());
  f.gap_p99_ms = gaps[at];
  f.gap_mean_ms = gap_sum / double(gaps.size());
  return f;
}

// Why the program did not keep its pace within `judged`, away from the
// test's `own` stops (empty: it kept it). From the frame statistics' CSV
// text. A turn more than `late_frames` frames after the one before is late
// (kPaceStallFrames for a test of what the sound does after the stalls it
// is told of).
inline std::string pace_not_kept(const std::string& stats_csv, const std::vector<PaceSpan>& judged,
                                 const std::vector<PaceSpan>& own = {}, double frame_ms = kPaceFrameMs,
                                 double late_frames = 3.0) {
  const PaceFigures f = pace_figures(pace_rows(stats_csv), judged, own, frame_ms);
  char text[512];
  std::string why;
  if (f.longest_gap_ms > late_frames * frame_ms) {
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


// Why dips of the sound heard at times `dips` (s, on the frame statistics'
// clock) are the machine's doing (empty: none is): a turn of the program
// came more than two frames after the one before, away from the test's
// `own` stops and the program's pauses, 1.7 to 2.6 s before one of them. The
// program told its sound of a stall there, which the sound puts right about
// two seconds later (a settle: a trim or a wait in silence between fades)
// where its latency was off. From the frame statistics' CSV text.
inline std::string dips_after_late_turns(const std::string& stats_csv, const std::vector<double>& dips,
                                         const std::vector<PaceSpan>& own = {}, double frame_ms = kPaceFrameMs) {
  const std::vector<PaceGap> gaps = pace_turns(pace_rows(stats_csv), {{-1e18, 1e18}}, own, frame_ms).gaps;
  std::string why;
  char text[256];
  for (double d : dips)
    for (const PaceGap& g : gaps)
      if (g.ms > kPaceStallFrames * frame_ms && d - g.at >= 1.7 && d - g.at <= 2.6) {
        std::snprintf(text, sizeof text, "a turn came %.1f ms after the one before, %.2f s before a dip; ", g.ms,
                      d - g.at);
        why += text;
        break;
      }
  return why;
}

// The concealments the frame statistics count (their running count of
// them, in the 18th column) at turns that ended within `spans`: when each
// was counted (s, on the statistics' clock).
inline std::vector<double> concealed_in(const std::string& stats_csv, const std::vector<PaceSpan>& spans) {
  std::istringstream in(stats_csv);
  double before = -1.0;
  std::vector<double> at;
  for (std::string line; std::getline(in, line);) {
    const std::vector<double> c = stats_csv_numbers(line);
    if (c.size() < 18 || c[1] <= 0.0) continue;
    const double end = c[1] / 1e6, conceals = c[17];
    if (before >= 0.0 && conceals > before &&
        std::any_of(spans.begin(), spans.end(), [&](const PaceSpan& s) { return end >= s.from && end <= s.to; }))
      at.push_back(end);
    before = conceals;
  }
  return at;
}

// Why the sound's running dry at `dry` (s, on the frame statistics' clock,
// as concealed_in gives it) is the machine's doing (empty: none is): a turn
// that ended within 0.2 s before it, away from the test's `own` stops, took
// more than two frames of its own (its interval less its wait for the
// deadline and its input phase, where a pause waits): the X server held its
// present, or its threads were kept from running. What the game made then
// came that much late, and a device that takes a period or two at once (64
// ms at 32 kHz) finds the ring short of it, next to the program's pauses as
// anywhere, where pace_not_kept judges no turn.
inline std::string held_before_dry(const std::string& stats_csv, const std::vector<double>& dry,
                                   const std::vector<PaceSpan>& own = {}, double frame_ms = kPaceFrameMs) {
  const std::vector<PaceRow> rows = pace_rows(stats_csv);
  std::string why;
  char text[160];
  for (double at : dry)
    for (const PaceRow& r : rows) {
      const double held_ms = r.interval_ms - r.wait_ms - (r.took - r.start) * 1000.0;
      if (r.end < at - 0.2 || r.end > at || held_ms <= kPaceStallFrames * frame_ms || near_own_stop(r, own, frame_ms))
        continue;
      std::snprintf(text, sizeof text, "a turn held %.1f ms of its own before the sound ran dry at %.3f s; ", held_ms,
                    at);
      why += text;
      break;
    }
  return why;
}

// Why the sound ran dry away from the test's `own` stalls (empty: it did
// not): a concealment the frame statistics count (their running count of
// them, in the 18th column) at a turn that ended within `within` and outside
// every own span, from its start to `after` s past its end. Such a
// concealment is the machine's doing (a late turn, or the sound thread kept
// from running), and the sound puts its latency back after it with a dip of
// its own. One within the `program`'s spans (the program's own doing: right
// after it released a pause, say) is no excuse: the judge rules the program
// out first, and the test judges those itself (concealed_in), excusing only
// a turn the machine held right before one (held_before_dry).
inline std::string concealed_away_from(const std::string& stats_csv, const std::vector<PaceSpan>& own,
                                       double after = 0.5, PaceSpan within = {-1e18, 1e18},
                                       const std::vector<PaceSpan>& program = {}) {
  std::istringstream in(stats_csv);
  double before = -1.0;
  std::string why;
  char text[160];
  for (std::string line; std::getline(in, line);) {
    const std::vector<double> c = stats_csv_numbers(line);
    if (c.size() < 18 || c[1] <= 0.0) continue;
    const double end = c[1] / 1e6, conceals = c[17];
    const auto in_span = [&](const PaceSpan& s, double past) { return end >= s.from && end <= s.to + past; };
    if (before >= 0.0 && conceals > before && end >= within.from && end < within.to &&
        std::none_of(own.begin(), own.end(), [&](const PaceSpan& s) { return in_span(s, after); }) &&
        std::none_of(program.begin(), program.end(), [&](const PaceSpan& s) { return in_span(s, 0.0); })) {
      std::snprintf(text, sizeof text, "the sound ran dry at %.3f s, away from the test's stalls; ", end);
      why += text;
    }
    before = conceals;
  }
  return why;
}
