// Pictures and pace in a real window at each internal scale: qd2-test runs
// the basic cartridge (on the interpreter) paced in an X11 window (window
// scale 2) for 660 frames with its frame statistics on, at internal scales 1
// to 4 (2 to 4 draw through the OpenGL high-definition renderer), and the
// figures are the run's own after its first 60 frames: game frames a second,
// pictures shown a second, the longest time between two shown pictures and
// what a shown picture took to draw and show (median). The window is on the
// display named by DISPLAY, or on a private Xvfb when none is set.
//
//   qd2-bench --benchmark_filter=HdPaceWindow
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "support/child_process.h"
#include "support/frame_pace.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

constexpr int kFrames = 660;
constexpr int kWarmUp = 60;

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void BM_HdPaceWindow(benchmark::State& state) {
  const int scale = int(state.range(0));
  std::string display;
  pid_t xvfb = -1;
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display = d;
  } else if (!start_xvfb(&xvfb, &display, "1600x1000x24")) {
    state.SkipWithError("no DISPLAY and no Xvfb");
    return;
  }
  char tmpl[] = "/tmp/qd2-bench-hd-pace-XXXXXX";
  const std::string dir = mkdtemp(tmpl);
  {
    std::ofstream settings(dir + "/settings.ini");
    settings << "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 2\ninternal_scale = " << scale << "\n";
  }
  const std::map<std::string, std::string> env = {
      {"PATH", "/usr/bin:/bin"},       {"HOME", dir},
      {"DISPLAY", display},            {"SDL_VIDEODRIVER", "x11"},
      {"SDL_AUDIODRIVER", "dummy"},    {"DURAVUR_USER_DIR", dir + "/"},
      {"DURAVUR_FORCE_INTERP", "1"},   {"DURAVUR_FRAME_STATS", dir + "/stats.csv"}};
  FramePace p;
  for (auto _ : state) {
    // A first client may be turned away while a fresh server starts.
    ChildResult r;
    for (int i = 0; i < 40; ++i) {
      r = run_child({QD2_TEST_EXE, kCart_basic_path, "--max-frames", std::to_string(kFrames)}, env, dir);
      if (r.status == 0 || xvfb <= 0) break;
      usleep(50000);
    }
    if (r.status != 0 || !frame_pace_from_csv(read_text(dir + "/stats.csv"), kWarmUp, &p)) {
      state.SkipWithError("qd2-test did not run in a window");
      break;
    }
    if (scale > 1 && r.err.find("[HD_GPU] backend=opengl") == std::string::npos) {
      state.SkipWithError("the high-definition renderer is not available");
      break;
    }
    state.SetIterationTime(p.seconds);
  }
  state.counters["frames_per_second"] = p.frames_per_s;
  state.counters["shown_per_second"] = p.shown_per_s;
  state.counters["longest_gap_ms"] = p.longest_gap_ms;
  state.counters["picture_ms"] = p.picture_cost_ms;
  std::filesystem::remove_all(dir);
  if (xvfb > 0) {
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
}
BENCHMARK(BM_HdPaceWindow)
    ->ArgName("internal_scale")
    ->DenseRange(1, 4)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
