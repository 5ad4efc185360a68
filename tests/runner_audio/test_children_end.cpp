// What a test program starts ends with it, however it ends
// (support/child_guard.h): a helper run of this program starts qd2-test
// blocked opening a sound device's FIFO that no one reads, a qd2-test stopped
// by SIGSTOP and a private Xvfb, and then ends in one of the ways a test
// program ends (an abort, a crash, a failed assertion, exit, a sanitizer's
// report, SIGKILL from outside). Each of them is gone soon after, and its
// output pipe (CTest's, for a test) reaches its end: nothing the helper
// started holds it, so CTest would not wait on after the test.
//
// Also: the sound-device reader's helpers run into no undefined behaviour
// before the device has read anything.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "support/child_guard.h"
#include "support/child_process.h"
#include "support/exact_clock_device.h"
#include "support/xvfb.h"

#ifndef QD2_AUDIO_TEST_EXE
#error "QD2_AUDIO_TEST_EXE names the qd2-test program"
#endif

namespace {

// A process's start time (field 22 of /proc/PID/stat, in clock ticks since
// boot) and whether it has ended: gone, a zombie, or its pid now another
// process's (another start time).
unsigned long long start_time(pid_t pid, char* state = nullptr) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  std::string field;
  unsigned long long v = 0;
  for (int k = 3; k <= 22 && rest >> field; ++k) {
    if (k == 3 && state) *state = field[0];
    if (k == 22) v = std::strtoull(field.c_str(), nullptr, 10);
  }
  return v;
}
bool process_ended(pid_t pid, unsigned long long started) {
  char state = 0;
  const unsigned long long now = start_time(pid, &state);
  return now == 0 || now != started || state == 'Z' || state == 'X';
}

// The ways the helper ends.
const char* const kEnds[] = {"abort", "crash", "failed-assertion", "exit", "sanitizer-report", "killed"};

// The helper: starts the three programs, says which on standard output
// ("started PID:START ..."), and ends as QD2_CHILDREN_END says. Run only by
// ChildrenEnd (its suite's name keeps it out of CTest's list).
TEST(ChildrenEndChild, StartsProgramsAndEnds) {
  const char* how = std::getenv("QD2_CHILDREN_END");
  const char* dir_env = std::getenv("QD2_CHILDREN_END_DIR");
  if (!how || !dir_env) GTEST_SKIP() << "run by ChildrenEnd";
  const std::string dir = dir_env;
  std::filesystem::copy_file(kCart_basic_path, dir + "/basic.bin", std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(mkfifo((dir + "/device.fifo").c_str(), 0600), 0) << std::strerror(errno);
  std::map<std::string, std::string> env = {{"HOME", dir},
                                            {"PATH", dir},
                                            {"SDL_VIDEODRIVER", "dummy"},
                                            {"SDL_AUDIODRIVER", "disk"},
                                            {"SDL_DISKAUDIOFILE", dir + "/device.fifo"},
                                            {"DURAVUR_USER_DIR", dir + "/"}};
  const std::vector<std::string> args = {QD2_AUDIO_TEST_EXE, dir + "/basic.bin", "--max-frames", "1000000"};
  std::vector<pid_t> started;
  // Blocked opening the FIFO, which no one reads.
  started.push_back(start_child(args, env, dir, dir + "/blocked.txt"));
  // Running, then stopped.
  env["SDL_AUDIODRIVER"] = "dummy";
  started.push_back(start_child(args, env, dir, dir + "/stopped.txt"));
  pid_t xvfb = -1;
  std::string display;
  const std::string xvfb_why = start_xvfb_for_children(&xvfb, &display, &env);
  ASSERT_EQ(xvfb_why, "");
  started.push_back(xvfb);
  // The second program under way before it is stopped.
  BoundedWait wait(30, [&] { return program_gone(started[1]); });
  wait.until([&] {
    std::ifstream err(dir + "/stopped.txt");
    return std::string((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>()).find("[VIDEO]") !=
           std::string::npos;
  });
  kill(started[1], SIGSTOP);
  std::string line = "started";
  for (pid_t pid : started) line += " " + std::to_string(pid) + ":" + std::to_string(start_time(pid));
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  const std::string end = how;
  if (end == "abort") std::abort();
  if (end == "crash") *static_cast<volatile int*>(nullptr) = 1;
  if (end == "exit") std::exit(3);
  if (end == "killed") raise(SIGKILL);
  if (end == "sanitizer-report") {
    // The fault the sound-device reader had: memcpy given a null pointer.
    // (Only a build with the undefined-behaviour sanitizer reports it.)
    volatile size_t none = 0;
    char to[1];
    const char* volatile from = nullptr;
    std::memcpy(to, from, none);
    std::printf("no sanitizer report\n");
    std::fflush(stdout);
    std::exit(4);
  }
  FAIL() << "the helper's own failed assertion; what it started ends with it";
}

TEST(ChildrenEnd, WhateverEndsATestProgramEndsWhatItStarted) {
  for (const char* how : kEnds) {
    SCOPED_TRACE(how);
    char tmpl[] = "/tmp/qd2-children-end-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // The helper's standard output and error on one pipe, as CTest gives them.
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    const pid_t helper = guarded_fork();
    ASSERT_GE(helper, 0);
    if (helper == 0) {
      dup2(out[1], 1);
      dup2(out[1], 2);
      close(out[0]);
      close(out[1]);
      setenv("QD2_CHILDREN_END", how, 1);
      setenv("QD2_CHILDREN_END_DIR", dir.c_str(), 1);
      execl("/proc/self/exe", "test_runner_audio", "--gtest_filter=ChildrenEndChild.StartsProgramsAndEnds",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    // Everything the helper writes, until `done` holds or `ms` pass; true
    // when `done` held.
    std::string text;
    auto read_until = [&](int ms, const std::function<bool(bool)>& done) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
      bool at_end = false;
      while (!done(at_end)) {
        if (std::chrono::steady_clock::now() >= until) return false;
        pollfd p{out[0], POLLIN, 0};
        if (at_end || poll(&p, 1, 50) <= 0) {
          if (at_end) usleep(50000);
          continue;
        }
        char buf[4096];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n == 0) at_end = true;
        if (n > 0) text.append(buf, size_t(n));
      }
      return true;
    };
    // The helper ends by itself (a sanitizer build starts its programs
    // slowly); then its pipe reaches its end at once.
    const bool helper_ended = read_until(120000, [&](bool) { return child_ended_within(helper, 0); });
    if (!helper_ended) kill(helper, SIGKILL);
    int status = 0;
    waitpid(helper, &status, 0);
    const bool pipe_ended = read_until(5000, [](bool at_end) { return at_end; });
    // What it said it started.
    std::vector<std::pair<pid_t, unsigned long long>> started;
    const size_t at = text.find("started ");
    if (at != std::string::npos) {
      std::istringstream list(text.substr(at + 8, text.find('\n', at) - at - 8));
      for (std::string item; list >> item;)
        started.push_back({pid_t(std::atol(item.c_str())), std::strtoull(item.c_str() + item.find(':') + 1, nullptr, 10)});
    }
    const bool no_sanitizer = text.find("no sanitizer report") != std::string::npos;
    // Each ends within 5 seconds of the helper's end.
    std::vector<pid_t> left;
    for (const auto& [pid, t] : started) {
      BoundedWait gone(5);
      if (!gone.until([&, pid = pid, t = t] { return process_ended(pid, t); })) left.push_back(pid);
    }
    // This test ends what the helper left.
    for (const auto& [pid, t] : started)
      if (!process_ended(pid, t)) kill(-pid, SIGKILL), kill(pid, SIGKILL);
    close(out[0]);
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(helper_ended) << "the helper did not end within two minutes\n" << text;
    ASSERT_EQ(started.size(), 3u) << "the helper did not start its programs\n" << text;
    if (no_sanitizer) continue;  // a build without the sanitizers: nothing reported, nothing to see
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    std::string left_text;
    for (pid_t pid : left) left_text += " " + std::to_string(pid);
    EXPECT_TRUE(left.empty()) << "still running after the helper ended:" << left_text << "\n" << text;
    EXPECT_TRUE(pipe_ended) << "the helper's output pipe is still held by what it started\n" << text;
  }
}

// Before the device has read anything, what it played is nothing (and
// asking runs into no undefined behaviour, which the sanitizer build would
// stop on).
TEST(ExactClockDeviceReader, NothingReadIsNothingPlayed) {
  ExactClockDevice device;
  EXPECT_TRUE(device.frames().empty());
  EXPECT_TRUE(device.periods().empty());
}

}  // namespace
