// The launcher's window path under a private Xvfb (Mesa, SDL's dummy audio):
// the runner's test program with a ZUD_SCRIPT run, and the loop in a child
// process with ZUD_SMOKE_FRAMES, plus the picker self-test's standard output.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "launcher/app/backend_loop.h"
#include "launcher/app/launcher_entry.h"
#include "launcher/launcher_host.h"
#include "tests/launcher/child_process.h"
#include "tests/launcher/launcher_test_util.h"
#include "tests/support/child_process.h"
#include "tests/support/xvfb.h"

namespace {

class LauncherWindowPath : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!start_xvfb(&s_xvfb, &s_display)) s_xvfb = 0;
  }
  static void TearDownTestSuite() {
    if (s_xvfb > 0) {
      kill(s_xvfb, SIGTERM);
      waitpid(s_xvfb, nullptr, 0);
    }
  }
  void SetUp() override {
    if (s_xvfb <= 0) GTEST_SKIP() << "no Xvfb";
    exe = dir.at("qd2-test");
    std::filesystem::copy_file(QD2_TEST_EXE, exe);
    env = {{"DISPLAY", s_display},     {"HOME", dir.root()},           {"SDL_AUDIODRIVER", "dummy"},
           {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"PATH", "/nonexistent"}, {"XDG_CONFIG_HOME", dir.at("cfg")}};
  }
  static pid_t s_xvfb;
  static std::string s_display;
  ScratchDir dir;
  std::string exe;
  std::map<std::string, std::string> env;
};
pid_t LauncherWindowPath::s_xvfb = 0;
std::string LauncherWindowPath::s_display;

// Width and height from a PNG's header.
bool png_size(const std::string& bytes, int* w, int* h) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  auto be = [&](size_t at) {
    return int((unsigned char)bytes[at]) << 24 | int((unsigned char)bytes[at + 1]) << 16 |
           int((unsigned char)bytes[at + 2]) << 8 | int((unsigned char)bytes[at + 3]);
  };
  *w = be(16);
  *h = be(20);
  return true;
}

TEST_F(LauncherWindowPath, ScriptTakesAShotAndQuitsThroughTheWholePath) {
  const std::string last_rom = dir.put("rom-QD2.cfg", "/nowhere/qd2.bin\n");
  env["ZUD_SCRIPT"] = "view:settings;wait:3;shot:a.png";
  env["ZUD_BOOT_TIMING"] = "1";
  const ChildResult r = run_child({exe}, env, dir.root());
  EXPECT_EQ(r.status, 0) << r.err;  // Quit ends the program with status 0
  EXPECT_NE(r.err.find("[dbg] script: 3 commands\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[dbg] shot -> a.png (1100x880)\n"), std::string::npos) << r.err;
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(dir.get("a.png"), &w, &h));
  EXPECT_EQ(w, 1100);
  EXPECT_EQ(h, 880);
  const char* marks[] = {"vui:run_window:enter",   "vui:platform_open:begin", "vui:platform_open:window+gl_ready",
                         "vui:model+binds_ready",  "vui:backend_run:begin",   "vui:imgui_gl_ready",
                         "vui:textures_loaded",    "vui:fonts_built",         "vui:first_swap",
                         "vui:action_requested",   "vui:input_closed",        "vui:backend_closed",
                         "vui:platform_closed"};
  size_t at = 0;
  for (const char* mark : marks) {
    const size_t found = r.err.find(std::string(mark) + "\n", at);
    ASSERT_NE(found, std::string::npos) << mark << " missing or out of order\n" << r.err;
    at = found;
  }
  EXPECT_TRUE(file_exists(dir.at("settings.ini")));
  EXPECT_EQ(dir.get("rom-QD2.cfg"), "/nowhere/qd2.bin\n");
}

TEST_F(LauncherWindowPath, PickerSelfTestPrintsOnStandardOutput) {
  env["VANTOR_UI_PICKER_SELFTEST"] = "yes";
  // No picker on PATH: the built-in browser would be the fallback.
  ChildResult r = run_child({exe}, env, dir.root(), "", true);
  EXPECT_EQ(r.out,
            "[picker-selftest] native_available=0\n[picker-selftest] result=-1 path=[]\n"
            "[picker-selftest] builtin_fallback=yes\n");
  // Result 2: start-up goes on with its own (missing) dump.
  EXPECT_NE(r.err.find("Usage: "), std::string::npos) << r.err;
  // A fake zenity that picks games/x.bin.
  std::filesystem::create_directory(dir.at("bin"));
  const std::string zenity = dir.put("bin/zenity", "#!/bin/sh\necho games/x.bin\n");
  std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
  env["PATH"] = dir.at("bin");
  r = run_child({exe}, env, dir.root(), "", true);
  EXPECT_EQ(r.out,
            "[picker-selftest] native_available=1\n[picker-selftest] result=1 path=[games/x.bin]\n"
            "[picker-selftest] builtin_fallback=no\n");
  EXPECT_FALSE(file_exists(dir.at("settings.ini"))) << "the self-test writes nothing back";
}

TEST_F(LauncherWindowPath, SmokeFramesDrawExactlyThatMany) {
  const std::string out = stderr_of_child(
      {{"DISPLAY", s_display.c_str()}, {"SDL_VIDEODRIVER", nullptr}, {"SDL_AUDIODRIVER", "dummy"},
       {"ZUD_SMOKE_FRAMES", "3"}, {"ZUD_SCRIPT", nullptr}, {"VANTOR_NETPLAY_LAUNCH", nullptr}, {"VANTOR_UI_PICKER_SELFTEST", nullptr}},
      [&] {
        g_launcher_host = VantorLauncherHost{};
        char rom[600] = {};
        const char* out_rom = nullptr;
        const int result = run_vantor_launcher("Quasar Drift 2", rom, &out_rom, dir.at("settings.ini").c_str(),
                                               dir.at("rom-QD2.cfg").c_str());
        std::fprintf(stderr, "\nresult=%d frames=%lld\n", result, (long long)g_backend_frames_drawn);
      });
  EXPECT_NE(out.find("\nresult=1 frames=3\n"), std::string::npos) << out;
}

}  // namespace
