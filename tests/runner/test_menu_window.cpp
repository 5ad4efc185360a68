// The in-game menu in a real window: qd2-test runs the basic cartridge under
// Xvfb, a real Escape key press goes to its window through the X test
// extension, and the runner's window captures before and after show the
// picture without and with the menu panel.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cart_basic.h"
#include "runner_test_util.h"
#include "test_menu_png.h"
#include "support/child_process.h"
#include "support/tools.h"
#include "support/xtest_keys.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

constexpr uint32_t kPanelHighlightRgb = 0xF6C66B;  // the rewind strip's rule
constexpr uint32_t kAccent = 0xFF16A1E6;
constexpr uint32_t kMenuFillRgb = 0x101C23;  // the menu panel's fill
constexpr uint32_t kSlotsBarRgb = 0xB66937;  // the save-state screen's top bar

class MenuRealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string m = missing_program("/usr/bin/Xvfb", "xvfb"); !m.empty()) GTEST_FAIL() << m;
    if (const std::string m = x.load(); !m.empty()) GTEST_FAIL() << m;
    ASSERT_TRUE(start_xvfb(&xvfb_, &display_)) << "Xvfb did not start";
  }
  void TearDown() override { stop_xvfb(&xvfb_); }

  std::string err_path() const { return dir.file("stderr.txt"); }
  // Starts qd2-test on the basic cartridge with these options in a window on
  // the private server, the runner capturing its window at `frames` under
  // `prefix`; standard error goes to err_path().
  pid_t start(std::vector<std::string> options, const std::string& frames, const std::string& prefix) {
    std::map<std::string, std::string> env = headless_child_env(dir.path());
    env["DISPLAY"] = display_;
    env["SDL_VIDEODRIVER"] = "x11";
    env["DURAVUR_WINDOW_CAPTURE_FRAMES"] = frames;
    env["DURAVUR_WINDOW_CAPTURE_PREFIX"] = prefix;
    options.insert(options.begin(), {QD2_TEST_EXE, kCart_basic_path});
    return start_child(options, env, dir.path(), err_path());
  }
  // Waits until the capture `png` exists (or the deadline passes), looking
  // every `poll_ms` milliseconds; true when the program ended first (its
  // wait status then in *status).
  static bool ended_before(pid_t pid, const std::string& png, std::chrono::steady_clock::time_point deadline,
                           int* status, int poll_ms) {
    while (access(png.c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, status, WNOHANG) == pid) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    return false;
  }

  // Accent-coloured pixels of a capture, and the capture's size.
  static int accent_pixels(const std::string& path, int* w, int* h, std::vector<uint32_t>* px) {
    if (!menu_png_read(path, w, h, px)) return -1;
    int n = 0;
    for (uint32_t p : *px) n += p == kAccent;
    return n;
  }

  XLib x;
  TempDir dir;
  pid_t xvfb_ = -1;
  std::string display_;
};

TEST_F(MenuRealWindow, EscapeOpensThePanelInTheWindow) {
  const std::string prefix = dir.file("cap");
  const pid_t pid = start({"--max-frames", "90"}, "5,80", prefix);
  ASSERT_GT(pid, 0);

  // Once the first capture exists the window is up and the loop runs: press
  // and release Escape on the X server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  const bool exited = ended_before(pid, prefix + "-5.png", deadline, &status, 10);
  void* display = x.open_display(display_.c_str());
  ASSERT_NE(display, nullptr);
  x.tap(display, kXkEscape, 30);
  if (!exited) waitpid(pid, &status, 0);
  x.close_display(display);
  const std::string err = read_file(err_path());
  ASSERT_TRUE(WIFEXITED(status)) << err;
  ASSERT_EQ(WEXITSTATUS(status), 0) << err;
  ASSERT_FALSE(exited) << "the program ended before its first capture\n" << err;

  int w = 0, h = 0;
  std::vector<uint32_t> before, after;
  EXPECT_LT(accent_pixels(prefix + "-5.png", &w, &h, &before), 50) << err;
  const int lit = accent_pixels(prefix + "-80.png", &w, &h, &after);
  ASSERT_GT(lit, 2000) << "no menu panel in the capture after Escape\n" << err;
  // The window is 640x448 (scale 2): the panel's top-left corner sits at
  // twice (38, 6), and the panel fill lies inside it.
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 448);
  EXPECT_EQ(after[12 * 640 + 76], kAccent);
  EXPECT_EQ(after[13 * 640 + 77], kAccent);
  EXPECT_NE(after[12 * 640 + 75], kAccent);
  if (const char* keep = std::getenv("QD2_KEEP_MENU_CAPTURE")) menu_png_write(keep, after.data(), w, h, w);
}

// The game window's id, from the server's window tree.
unsigned long game_window_id(const std::string& display) {
  const std::string text = xwininfo_tree(display);
  const size_t at = text.find("\"Basic Test Cartridge\"");
  if (at == std::string::npos) return 0;
  const size_t start = text.rfind('\n', at);
  return std::strtoul(text.c_str() + (start == std::string::npos ? 0 : start + 1), nullptr, 16);
}

// F8 opens the rewind screen over the picture that was shown last, with and
// without linear filtering: at window scale 2 the panel lies 1:1 on the
// window, and above its strip (rows 0-275) the window shows the game's
// picture as the runner's own capture of a frame shortly before saw it (only
// the small sprite moves).
TEST_F(MenuRealWindow, RewindScreenShowsThePictureLastShownInBothFilterModes) {
  if (const std::string m = missing_program("/usr/bin/xwininfo", "x11-utils"); !m.empty()) GTEST_FAIL() << m;
  for (int linear : {0, 1}) {
    SCOPED_TRACE(linear ? "linear filtering" : "nearest");
    const std::string prefix = dir.file(linear ? "linear" : "nearest");
    write_file(dir.file("settings.ini"),
               "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 2\nlinear_filter = " + std::to_string(linear) +
                   "\n");
    const pid_t pid = start({"--max-frames", "100"}, "40", prefix);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    const bool exited = ended_before(pid, prefix + "-40.png", deadline, &status, 5);
    void* display = x.open_display(display_.c_str());
    ASSERT_NE(display, nullptr);
    auto tap = [&](unsigned long keysym) { x.tap(display, keysym, 30); };
    tap(kXkF8);
    // Wait for the strip's highlight rule (panel rows 276-278).
    const unsigned long window = exited ? 0 : game_window_id(display_);
    std::vector<uint32_t> shown;
    bool strip = false;
    while (window && !strip && std::chrono::steady_clock::now() < deadline) {
      shown = x.window_pixels(display, window, 640, 448);
      strip = shown.size() == 640u * 448u && shown[277 * 640 + 320] == kPanelHighlightRgb &&
              shown[277 * 640 + 600] == kPanelHighlightRgb;
      if (!strip) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tap(kXkEscape);
    if (!exited) waitpid(pid, &status, 0);
    x.close_display(display);
    const std::string err = read_file(err_path());
    ASSERT_FALSE(exited) << "the program ended before its first capture\n" << err;
    ASSERT_TRUE(WIFEXITED(status)) << err;
    ASSERT_EQ(WEXITSTATUS(status), 0) << err;
    ASSERT_TRUE(strip) << "no rewind screen in the window\n" << err;
    const std::string json = read_file(prefix + "-40.json");
    EXPECT_NE(json.find(linear ? "\"active_filter\":1" : "\"active_filter\":0"), std::string::npos) << json;
    int w = 0, h = 0;
    std::vector<uint32_t> before;
    ASSERT_TRUE(menu_png_read(prefix + "-40.png", &w, &h, &before));
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 448);
    int same = 0;
    for (int i = 0; i < 276 * 640; ++i) same += (before[i] & 0xFFFFFF) == shown[i];
    EXPECT_GT(same, 276 * 640 * 9 / 10) << same << " of " << 276 * 640 << " pixels as shown before\n" << err;
    if (const char* keep = std::getenv("QD2_KEEP_REWIND_CAPTURE"))
      menu_png_write(std::string(keep) + (linear ? "-linear.png" : "-nearest.png"), shown.data(), 640, 448, 640);
  }
}

// Pixels of a 640 x 448 window above the rewind strip in the menu panel's
// fill colour (flat, so also filtered it keeps its colour).
int menu_pixels(const std::vector<uint32_t>& px) {
  int n = 0;
  for (int i = 0; i < 276 * 640 && i < int(px.size()); ++i) {
    bool near = true;
    for (int shift : {0, 8, 16}) {
      const int a = int(px[i] >> shift & 0xFF), b = int(kMenuFillRgb >> shift & 0xFF);
      near = near && a - b <= 4 && b - a <= 4;
    }
    n += near;
  }
  return n;
}

// The menu closed and F8 pressed in the same turn (Escape and F8 at once):
// the rewind screen lies over the game's picture, not over the menu that was
// shown last.
TEST_F(MenuRealWindow, RewindScreenOpenedAsTheMenuClosesShowsNoMenu) {
  if (const std::string m = missing_program("/usr/bin/xwininfo", "x11-utils"); !m.empty()) GTEST_FAIL() << m;
  for (int linear : {0, 1}) {
    SCOPED_TRACE(linear ? "linear filtering" : "nearest");
    write_file(dir.file("settings.ini"),
               "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 2\nlinear_filter = " + std::to_string(linear) +
                   "\n");
    const std::string prefix = dir.file(linear ? "linear" : "nearest");
    const pid_t pid = start({"--max-frames", "100000"}, "40", prefix);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    const bool exited = ended_before(pid, prefix + "-40.png", deadline, &status, 5);
    ASSERT_FALSE(exited) << "the program ended before its first capture\n" << read_file(err_path());
    void* display = x.open_display(display_.c_str());
    ASSERT_NE(display, nullptr);
    const unsigned long window = game_window_id(display_);
    x.tap(display, kXkEscape, 30);
    // The menu in the window first.
    std::vector<uint32_t> shown;
    bool menu = false;
    while (window && !menu && std::chrono::steady_clock::now() < deadline) {
      shown = x.window_pixels(display, window, 640, 448);
      menu = shown.size() == 640u * 448u && menu_pixels(shown) > 40000;
      if (!menu) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    x.taps(display, {kXkEscape, kXkF8});
    bool strip = false;
    while (window && menu && !strip && std::chrono::steady_clock::now() < deadline) {
      shown = x.window_pixels(display, window, 640, 448);
      strip = shown.size() == 640u * 448u && shown[277 * 640 + 320] == kPanelHighlightRgb &&
              shown[277 * 640 + 600] == kPanelHighlightRgb;
      if (!strip) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    x.tap(display, kXkEscape, 30);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    x.close_display(display);
    const std::string err = read_file(err_path());
    ASSERT_TRUE(menu) << "no menu in the window\n" << err;
    ASSERT_TRUE(strip) << "no rewind screen in the window\n" << err;
    EXPECT_LT(menu_pixels(shown), 1000) << "the closed menu shows above the rewind strip\n" << err;
  }
}

// Escape held down, with the X server's own auto-repeat (about a dozen
// repeats in 1.2 s), acts once per press: it closes the rewind screen (F8)
// or the save-state screen (F7), ends the photo freeze (P), or closes the
// menu open at its top level, and its repeats open no menu. The game runs on
// after each, in its window without the menu.
TEST_F(MenuRealWindow, HeldEscapeActsOncePerPress) {
  if (const std::string m = missing_program("/usr/bin/xwininfo", "x11-utils"); !m.empty()) GTEST_FAIL() << m;
  auto auto_repeat_on = reinterpret_cast<int (*)(void*)>(dlsym(x.x11, "XAutoRepeatOn"));
  ASSERT_NE(auto_repeat_on, nullptr);
  write_file(dir.file("settings.ini"), "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 2\n");
  const std::string prefix = dir.file("cap");
  const pid_t pid = start({"--max-frames", "100000"}, "40", prefix);
  ASSERT_GT(pid, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  const bool exited = ended_before(pid, prefix + "-40.png", deadline, &status, 5);
  ASSERT_FALSE(exited) << "the program ended before its first capture\n" << read_file(err_path());
  void* display = x.open_display(display_.c_str());
  ASSERT_NE(display, nullptr);
  auto_repeat_on(display);
  const unsigned long window = game_window_id(display_);
  auto shown = [&] { return x.window_pixels(display, window, 640, 448); };
  // The shown picture changes from frame to frame while the game runs (its
  // sprite moves every frame).
  auto running = [&] {
    const std::vector<uint32_t> a = shown();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return !a.empty() && a != shown();
  };
  const struct {
    const char* what;
    unsigned long key;
    std::function<bool()> open;  // the state the key opened shows in the window
  } cases[] = {
      {"rewind screen (F8)", kXkF8,
       [&] {
         const std::vector<uint32_t> px = shown();
         return px.size() == 640u * 448u && px[277 * 640 + 320] == kPanelHighlightRgb;
       }},
      {"save-state screen (F7)", kXkF7,
       [&] {
         const std::vector<uint32_t> px = shown();
         return px.size() == 640u * 448u && px[4 * 640 + 320] == kSlotsBarRgb;
       }},
      {"photo freeze (P)", kXkP, [&] { return !running(); }},
      {"menu at its top level (Escape)", kXkEscape, [&] { return menu_pixels(shown()) > 40000; }},
  };
  std::vector<std::string> failures;
  for (const auto& c : cases) {
    x.tap(display, c.key, 30);
    bool opened = false;
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (window && !opened && std::chrono::steady_clock::now() < deadline) {
      opened = c.open();
      if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    x.tap(display, kXkEscape, 1200);  // past the auto-repeat delay
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int menu = menu_pixels(shown());
    const bool runs = running();
    if (!opened || menu > 1000 || !runs)
      failures.push_back(std::string(c.what) + ": " + (opened ? "" : "did not show; ") + "menu pixels " +
                         std::to_string(menu) + (runs ? "" : ", the game does not run"));
    if (menu > 1000) {  // a menu the repeats opened: a fresh press closes it for the next case
      x.tap(display, kXkEscape, 30);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  }
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  x.close_display(display);
  const std::string err = read_file(err_path());
  ASSERT_NE(window, 0ul) << err;
  for (const std::string& f : failures) ADD_FAILURE() << f;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
}

// --volume is for one run: a change of another setting in the menu, made
// with real key presses in the window, writes settings.ini with the file's
// own volume, not the run's.
TEST_F(MenuRealWindow, MenuChangeKeepsTheFilesVolumeUnderVolumeOption) {
  const std::string settings = dir.file("settings.ini");
  write_file(settings, "[meta]\nsettings_version = 2\n\n[audio]\nvolume = 80\n");
  const std::string prefix = dir.file("cap");
  const pid_t pid = start({"--max-frames", "3600", "--volume", "30"}, "5", prefix);
  ASSERT_GT(pid, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  const bool exited = ended_before(pid, prefix + "-5.png", deadline, &status, 10);
  ASSERT_FALSE(exited) << "the program ended before its window was up\n" << read_file(err_path());
  void* display = x.open_display(display_.c_str());
  ASSERT_NE(display, nullptr);
  // Escape opens the page list (VIDEO first), Return enters VIDEO, Return on
  // its first row steps Fullscreen from Windowed to Borderless.
  for (unsigned long sym : {kXkEscape, kXkReturn, kXkReturn}) {
    x.tap(display, sym, 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
  }
  x.close_display(display);
  deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  std::string text;
  while (std::chrono::steady_clock::now() < deadline) {
    text = read_file(settings);
    if (text.find("\nfullscreen = 1\n") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  const std::string err = read_file(err_path());
  ASSERT_NE(text.find("\nfullscreen = 1\n"), std::string::npos) << "the menu change was not written\n" << text << err;
  EXPECT_NE(text.find("[audio]\nvolume = 80\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("volume = 30"), std::string::npos) << text;
}

}  // namespace
