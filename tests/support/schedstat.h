// The kernel's scheduler figures of a program's threads
// (/proc/PID/task/TID/schedstat): how long each ran and how long it waited
// to run while it could (the run-queue delay). A thread that waited to run
// was starved by the machine; one that ran long was busy with its own work;
// one that did neither slept.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

struct ThreadTimes {
  double ran_ms = 0, waited_ms = 0;
};

// The figures of thread `tid` of process `pid` (0 when they cannot be read).
inline ThreadTimes thread_times(pid_t pid, pid_t tid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid) + "/schedstat");
  double ran_ns = 0, waited_ns = 0;
  if (!(f >> ran_ns >> waited_ns)) return {};
  return {ran_ns / 1e6, waited_ns / 1e6};
}

// The figures of every thread of process `pid`, by thread id (empty when the
// process is gone).
inline std::map<pid_t, ThreadTimes> process_thread_times(pid_t pid) {
  std::map<pid_t, ThreadTimes> out;
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const pid_t tid = pid_t(std::stol(t.path().filename().string()));
    out[tid] = thread_times(pid, tid);
  }
  return out;
}

// Of the threads in `after`, the longest any waited to run since `before`
// (a thread not in `before` started since), in ms.
inline double longest_run_queue_wait_ms(const std::map<pid_t, ThreadTimes>& before,
                                        const std::map<pid_t, ThreadTimes>& after) {
  double longest = 0;
  for (const auto& [tid, t] : after) {
    const auto was = before.find(tid);
    const double waited = t.waited_ms - (was == before.end() ? 0 : was->second.waited_ms);
    if (waited > longest) longest = waited;
  }
  return longest;
}

// What all the threads in `after` did since `before`: ran and waited to run,
// summed, in ms.
inline double busy_ms(const std::map<pid_t, ThreadTimes>& before, const std::map<pid_t, ThreadTimes>& after) {
  double busy = 0;
  for (const auto& [tid, t] : after) {
    const auto was = before.find(tid);
    busy += t.ran_ms + t.waited_ms;
    if (was != before.end()) busy -= was->second.ran_ms + was->second.waited_ms;
  }
  return busy;
}

// Nanoseconds each thread of process `pid` has waited to run, by thread id.
inline std::map<pid_t, unsigned long long> waits_for_processor(pid_t pid) {
  std::map<pid_t, unsigned long long> out;
  for (const auto& [tid, t] : process_thread_times(pid)) out[tid] = (unsigned long long)(t.waited_ms * 1e6);
  return out;
}
