// A program's picture watched in its window, for the steps of a bounded
// wait: moving while the game runs, held still by a pause. A picture is
// what a test reads of the window (empty when it could not be read); the
// frames are those the program says it completed (--hash-frames 1).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/bounded_wait.h"
#include "support/schedstat.h"

using PictureRead = std::function<std::vector<uint32_t>()>;

// The frames a program has said it completed: the last "[FBHASH] frame="
// line of a run with --hash-frames 1 in its standard error `err` (0 before
// the first).
inline int frames_said(const std::string& err) {
  const size_t at = err.rfind("[FBHASH] frame=");
  return at == std::string::npos ? 0 : std::atoi(err.c_str() + at + 15);
}

// The share of the pixels two reads have alike (0 when either is empty or
// their sizes differ): a screen opened over the game's picture leaves little
// of it alike.
inline double share_alike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  if (a.empty() || a.size() != b.size()) return 0;
  size_t same = 0;
  for (size_t i = 0; i < a.size(); ++i) same += a[i] == b[i];
  return double(same) / double(a.size());
}

// Whether the picture moves: two reads `span_ms` apart, neither empty, are
// not alike (the second goes to *picture).
inline bool picture_moves(BoundedWait& wait, int span_ms, const PictureRead& read,
                          std::vector<uint32_t>* picture = nullptr) {
  const std::vector<uint32_t> a = read();
  if (a.empty() || !wait.pause(span_ms)) return false;
  const std::vector<uint32_t> b = read();
  if (picture) *picture = b;
  return !b.empty() && b != a;
}

// Whether program `pid` holds its picture still: two reads `span_ms` apart
// alike and not empty, no frame said between them (`frames`), and the
// program's threads mostly asleep meanwhile: a program drawing a slow frame
// keeps them busy, one the machine starves keeps them waiting to run, and
// either could show the same picture twice without holding it. The picture
// goes to *picture and the frames said to *frames_out.
inline bool picture_held(BoundedWait& wait, pid_t pid, int span_ms, const PictureRead& read,
                         const std::function<int()>& frames, std::vector<uint32_t>* picture, int* frames_out) {
  const int before = frames();
  const std::map<pid_t, ThreadTimes> threads = process_thread_times(pid);
  const auto start = std::chrono::steady_clock::now();
  const std::vector<uint32_t> a = read();
  if (a.empty() || !wait.pause(span_ms)) return false;
  const std::vector<uint32_t> b = read();
  const double span = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (b != a || frames() != before || busy_ms(threads, process_thread_times(pid)) > span / 2) return false;
  *picture = b;
  *frames_out = before;
  return true;
}
