// Waits of tests that watch a program they run. Each wait has one bound of
// its own, a deadline that every step of it shares: what a wait asks looks
// once and never waits itself, so no wait runs inside another. A wait ends at
// once when what it watches is gone (the program ended, its window
// destroyed), and says why it ended, for the failure message.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "support/child_process.h"

class BoundedWait {
 public:
  using Clock = std::chrono::steady_clock;

  // `seconds`: the bound; `gone`: what of what the wait watches is gone, ""
  // while all of it is there.
  explicit BoundedWait(double seconds, std::function<std::string()> gone = nullptr)
      : seconds_(seconds),
        start_(Clock::now()),
        end_(start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))),
        gone_(std::move(gone)) {}

  // Asks `met` every `poll_ms` until it holds (true); false when the wait
  // ended first.
  bool until(const std::function<bool()>& met, int poll_ms = 20) {
    for (;;) {
      if (met()) return true;
      if (!pause(poll_ms)) return false;
    }
  }

  // Lets `ms` pass, looking at what the wait watches every 20 ms; false when
  // the wait ended first.
  bool pause(int ms) {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (over()) return false;
      const Clock::time_point now = Clock::now();
      if (now >= until) return true;
      std::this_thread::sleep_for(std::min({until - now, end_ - now, Clock::duration(std::chrono::milliseconds(20))}));
    }
  }

  // True once the bound has passed or something the wait watches is gone;
  // why() then says which.
  bool over() {
    if (!why_.empty()) return true;
    if (gone_) why_ = gone_();
    if (why_.empty() && Clock::now() >= end_) {
      char text[64];
      std::snprintf(text, sizeof text, "it did not happen within %g s", seconds_);
      why_ = text;
      timed_out_ = true;
    }
    return !why_.empty();
  }

  // Why the wait ended ("" while it goes on).
  const std::string& why() const { return why_; }
  // Whether it ended because its bound passed (not because something was gone).
  bool timed_out() const { return timed_out_; }
  double seconds() const { return seconds_; }
  double elapsed_s() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

 private:
  double seconds_;
  Clock::time_point start_, end_;
  std::function<std::string()> gone_;
  std::string why_;
  bool timed_out_ = false;
};

// What a wait on child `pid` finds gone: "" while it runs.
inline std::string program_gone(pid_t pid) { return child_ended_within(pid, 0) ? "the program ended" : ""; }
