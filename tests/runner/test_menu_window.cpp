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
#include "support/bounded_wait.h"
#include "support/child_process.h"
#include "support/picture_watch.h"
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

  // Waits (at most 30 seconds) for the program to end, and ends it when it
  // does not; its wait status (-1 when it had to be ended).
  static int finish(pid_t pid) {
    int status = -1;
    if (!child_ended_within(pid, 30000)) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return -1;
    }
    waitpid(pid, &status, 0);
    return status;
  }
  // A wait of `seconds` on the program `pid` and its window: it ends when
  // the program ends or the window is gone.
  BoundedWait on_window(pid_t pid, void* display, unsigned long window, double seconds) {
    return BoundedWait(seconds, [this, pid, display, window] {
      if (std::string gone = program_gone(pid); !gone.empty()) return gone;
      return x.window_state(display, window).map == kXWindowGone ? std::string("the window is gone") : std::string();
    });
  }
  // The game window's id, from the server's window tree (0 while there is
  // none).
  unsigned long game_window() const {
    return std::strtoul(x_window_named(display_, "Basic Test Cartridge").c_str(), nullptr, 16);
  }
  // The frames the program has said it completed so far (--hash-frames 1).
  int frames_so_far() const { return frames_said(read_file(err_path())); }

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
  // The capture after the key comes four seconds of frames after the one
  // before it: room for a busy machine to pass the key on.
  const pid_t pid = start({"--max-frames", "260", "--hash-frames", "1"}, "5,245", prefix);
  ASSERT_GT(pid, 0);

  // Once the first capture exists the window is up and the loop runs: press
  // and release Escape on the X server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  const bool exited = ended_before(pid, prefix + "-5.png", deadline, &status, 10);
  void* display = x.open_display(display_.c_str());
  if (display) x.tap(display, kXkEscape, 30);
  const int pressed_at = frames_so_far();
  if (!exited) status = finish(pid);
  if (display) x.close_display(display);
  const std::string err = read_file(err_path());
  ASSERT_NE(display, nullptr) << "no connection to " << display_;
  ASSERT_TRUE(WIFEXITED(status)) << err;
  ASSERT_EQ(WEXITSTATUS(status), 0) << err;
  ASSERT_FALSE(exited) << "the program ended before its first capture\n" << err;
  ASSERT_LT(pressed_at, 240) << "Escape was pressed too late for the capture at frame 245\n" << err;

  int w = 0, h = 0;
  std::vector<uint32_t> before, after;
  EXPECT_LT(accent_pixels(prefix + "-5.png", &w, &h, &before), 50) << err;
  const int lit = accent_pixels(prefix + "-245.png", &w, &h, &after);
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
    const pid_t pid = start({"--max-frames", "100000"}, "40", prefix);
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    const bool exited = ended_before(pid, prefix + "-40.png", deadline, &status, 5);
    void* display = x.open_display(display_.c_str());
    const unsigned long window = exited || !display ? 0 : game_window();
    // The strip's highlight rule (panel rows 276-278) shows in the window.
    std::vector<uint32_t> shown;
    BoundedWait strip = on_window(pid, display, window, 20);
    const bool shows = window && (x.tap(display, kXkF8, 30), strip.until([&] {
                                    shown = x.window_pixels(display, window, 640, 448);
                                    return shown.size() == 640u * 448u && shown[277 * 640 + 320] == kPanelHighlightRgb &&
                                           shown[277 * 640 + 600] == kPanelHighlightRgb;
                                  }));
    if (display) {
      x.tap(display, kXkEscape, 30);
      x.close_display(display);
    }
    if (!exited) {
      kill(pid, SIGTERM);
      status = finish(pid);
    }
    const std::string err = read_file(err_path());
    ASSERT_FALSE(exited) << "the program ended before its first capture\n" << err;
    ASSERT_NE(display, nullptr) << "no connection to " << display_;
    ASSERT_NE(window, 0ul) << "no game window\n" << err;
    ASSERT_TRUE(shows) << "no rewind screen in the window: " << strip.why() << "\n" << err;
    ASSERT_TRUE(WIFEXITED(status)) << err;
    ASSERT_EQ(WEXITSTATUS(status), 0) << err;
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
    void* display = x.open_display(display_.c_str());
    const unsigned long window = exited || !display ? 0 : game_window();
    // The menu in the window first, then, Escape and F8 pressed at once, the
    // rewind screen's strip.
    std::vector<uint32_t> shown;
    BoundedWait menu = on_window(pid, display, window, 20), strip = on_window(pid, display, window, 20);
    const bool menu_shown = window && (x.tap(display, kXkEscape, 30), menu.until([&] {
                                         shown = x.window_pixels(display, window, 640, 448);
                                         return shown.size() == 640u * 448u && menu_pixels(shown) > 40000;
                                       }));
    const bool strip_shown = menu_shown && (x.taps(display, {kXkEscape, kXkF8}), strip.until([&] {
                                              shown = x.window_pixels(display, window, 640, 448);
                                              return shown.size() == 640u * 448u &&
                                                     shown[277 * 640 + 320] == kPanelHighlightRgb &&
                                                     shown[277 * 640 + 600] == kPanelHighlightRgb;
                                            }));
    if (display) {
      x.tap(display, kXkEscape, 30);
      x.close_display(display);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!exited) {
      kill(pid, SIGTERM);
      status = finish(pid);
    }
    const std::string err = read_file(err_path());
    ASSERT_FALSE(exited) << "the program ended before its first capture\n" << err;
    ASSERT_NE(display, nullptr) << "no connection to " << display_;
    ASSERT_NE(window, 0ul) << "no game window\n" << err;
    ASSERT_TRUE(menu_shown) << "no menu in the window: " << menu.why() << "\n" << err;
    ASSERT_TRUE(strip_shown) << "no rewind screen in the window: " << strip.why() << "\n" << err;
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
  const pid_t pid = start({"--max-frames", "100000", "--hash-frames", "1"}, "40", prefix);
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  const bool exited = ended_before(pid, prefix + "-40.png", deadline, &status, 5);
  void* display = x.open_display(display_.c_str());
  const unsigned long window = exited || !display ? 0 : game_window();
  if (display) auto_repeat_on(display);
  const PictureRead shown = [&] { return x.window_pixels(display, window, 640, 448); };
  const struct {
    const char* what;
    unsigned long key;
    std::function<bool(BoundedWait&)> open;  // the state the key opened shows in the window
  } cases[] = {
      {"rewind screen (F8)", kXkF8,
       [&](BoundedWait&) {
         const std::vector<uint32_t> px = shown();
         return px.size() == 640u * 448u && px[277 * 640 + 320] == kPanelHighlightRgb;
       }},
      {"save-state screen (F7)", kXkF7,
       [&](BoundedWait&) {
         const std::vector<uint32_t> px = shown();
         return px.size() == 640u * 448u && px[4 * 640 + 320] == kSlotsBarRgb;
       }},
      // The freeze holds the picture: the program completes no frame and
      // its threads sleep.
      {"photo freeze (P)", kXkP,
       [&](BoundedWait& w) {
         std::vector<uint32_t> held;
         int frames = 0;
         return picture_held(w, pid, 150, shown, [&] { return frames_so_far(); }, &held, &frames);
       }},
      {"menu at its top level (Escape)", kXkEscape, [&](BoundedWait&) { return menu_pixels(shown()) > 40000; }},
  };
  std::vector<std::string> failures;
  for (const auto& c : cases) {
    if (!window || child_ended_within(pid, 0)) break;
    x.tap(display, c.key, 30);
    BoundedWait open = on_window(pid, display, window, 10);
    const bool opened = open.until([&] { return c.open(open); });
    x.tap(display, kXkEscape, 1200);  // past the auto-repeat delay
    // The game runs on (its picture moves from frame to frame: its sprite
    // moves every frame), and the frames it shows come after the repeats.
    BoundedWait again = on_window(pid, display, window, 10);
    const bool runs = again.until([&] { return picture_moves(again, 100, shown); });
    const int menu = menu_pixels(shown());
    if (!opened || menu > 1000 || !runs)
      failures.push_back(std::string(c.what) + ": " + (opened ? "" : "did not show (" + open.why() + "); ") +
                         "menu pixels " + std::to_string(menu) +
                         (runs ? "" : ", the game does not run (" + again.why() + ")"));
    if (menu > 1000) {  // a menu the repeats opened: a fresh press closes it for the next case
      x.tap(display, kXkEscape, 30);
      BoundedWait closed = on_window(pid, display, window, 10);
      closed.until([&] { return menu_pixels(shown()) < 1000; });
    }
  }
  if (display) x.close_display(display);
  if (!exited) {
    kill(pid, SIGTERM);
    status = finish(pid);
  }
  const std::string err = read_file(err_path());
  ASSERT_FALSE(exited) << "the program ended before its first capture\n" << err;
  ASSERT_NE(display, nullptr) << "no connection to " << display_;
  ASSERT_NE(window, 0ul) << err;
  for (const std::string& f : failures) ADD_FAILURE() << f << "\n" << err;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
}

// --volume is for one run: a change of another setting in the menu, made
// with real key presses in the window, writes settings.ini with the file's
// own volume, not the run's.
TEST_F(MenuRealWindow, MenuChangeKeepsTheFilesVolumeUnderVolumeOption) {
  const std::string settings = dir.file("settings.ini");
  write_file(settings, "[meta]\nsettings_version = 2\n\n[audio]\nvolume = 80\n");
  const std::string prefix = dir.file("cap");
  const pid_t pid = start({"--max-frames", "100000", "--volume", "30"}, "5", prefix);
  ASSERT_GT(pid, 0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  const bool exited = ended_before(pid, prefix + "-5.png", deadline, &status, 10);
  void* display = exited ? nullptr : x.open_display(display_.c_str());
  // Escape opens the page list (VIDEO first), Return enters VIDEO, Return on
  // its first row steps Fullscreen from Windowed to Borderless.
  std::string text;
  BoundedWait written(20, [pid] { return program_gone(pid); });
  if (display) {
    for (unsigned long sym : {kXkEscape, kXkReturn, kXkReturn}) {
      x.tap(display, sym, 40);
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    x.close_display(display);
    written.until([&] { return (text = read_file(settings)).find("\nfullscreen = 1\n") != std::string::npos; });
  }
  if (!exited) {
    kill(pid, SIGTERM);
    status = finish(pid);
  }
  const std::string err = read_file(err_path());
  ASSERT_FALSE(exited) << "the program ended before its window was up\n" << err;
  ASSERT_NE(display, nullptr) << "no connection to " << display_;
  ASSERT_NE(text.find("\nfullscreen = 1\n"), std::string::npos)
      << "the menu change was not written: " << written.why() << "\n" << text << err;
  EXPECT_NE(text.find("[audio]\nvolume = 80\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("volume = 30"), std::string::npos) << text;
}

}  // namespace
