// Fast-forward in a real window: qd2-test runs the basic cartridge (on the
// interpreter) in an X11 window, paced, with --turbo, and with --turbo while
// --debug records a feedback replay (the loop then keeps to the replay
// writer's pace), and the figure is the guest frames per second of the loop
// itself: two runs of different length, the difference of their frames over
// the difference of their wall times (start-up and shutdown cancel out). The
// window is on the display named by DISPLAY, or on a private Xvfb when none
// is set.
//
//   qd2-bench --benchmark_filter=FastForwardWindow
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "support/child_process.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

constexpr int kShortRun = 60;
constexpr int kFrames = 600;  // frames the long run adds

// Wall seconds of one qd2-test run of `frames` frames; negative when it failed.
double run_seconds(const std::string& display, const std::string& dir, int frames, bool turbo, bool debug) {
  std::vector<std::string> args = {QD2_TEST_EXE, kCart_basic_path, "--max-frames", std::to_string(frames)};
  if (turbo) args.push_back("--turbo");
  if (debug) args.push_back("--debug");
  const std::map<std::string, std::string> env = {
      {"PATH", "/usr/bin:/bin"},    {"HOME", dir},         {"DISPLAY", display}, {"SDL_VIDEODRIVER", "x11"},
      {"SDL_AUDIODRIVER", "dummy"}, {"DURAVUR_USER_DIR", dir}, {"DURAVUR_FORCE_INTERP", "1"}};
  const auto t0 = std::chrono::steady_clock::now();
  const ChildResult r = run_child(args, env, dir);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r.status == 0 ? seconds : -1;
}

void BM_FastForwardWindow(benchmark::State& state) {
  const bool turbo = state.range(0) != 0, debug = state.range(1) != 0;
  std::string display;
  pid_t xvfb = -1;
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display = d;
  } else if (!start_xvfb(&xvfb, &display)) {
    state.SkipWithError("no DISPLAY and no Xvfb");
    return;
  }
  char tmpl[] = "/tmp/qd2-bench-ff-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  double fps = 0;
  for (auto _ : state) {
    // A first client may be turned away while a fresh server starts.
    double short_s = run_seconds(display, dir, kShortRun, turbo, debug);
    for (int i = 0; i < 40 && short_s < 0 && xvfb > 0; ++i) {
      usleep(50000);
      short_s = run_seconds(display, dir, kShortRun, turbo, debug);
    }
    const double long_s = run_seconds(display, dir, kShortRun + kFrames, turbo, debug);
    if (short_s < 0 || long_s < 0 || long_s <= short_s) {
      state.SkipWithError("qd2-test did not run in a window");
      break;
    }
    state.SetIterationTime(long_s - short_s);
    fps = kFrames / (long_s - short_s);
  }
  state.counters["frames_per_second"] = fps;
  state.counters["frames"] = kFrames;
  std::filesystem::remove_all(dir);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
}
BENCHMARK(BM_FastForwardWindow)
    ->ArgNames({"turbo", "debug"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
