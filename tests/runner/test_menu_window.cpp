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
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cart_basic.h"
#include "runner_test_util.h"
#include "test_menu_png.h"
#include "support/child_process.h"
#include "support/tools.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

// The few X calls the test needs, loaded at run time (no development headers).
struct XLib {
  void* x11 = nullptr;
  void* xtst = nullptr;
  void* (*open_display)(const char*) = nullptr;
  int (*close_display)(void*) = nullptr;
  unsigned char (*keysym_to_keycode)(void*, unsigned long) = nullptr;
  int (*flush)(void*) = nullptr;
  int (*fake_key)(void*, unsigned int, int, unsigned long) = nullptr;

  // "" when both libraries and every call were found; otherwise what is missing.
  std::string load() {
    std::string missing = missing_library("libX11.so.6", "libx11-6", &x11);
    if (missing.empty()) missing = missing_library("libXtst.so.6", "libxtst6", &xtst);
    if (!missing.empty()) return missing;
    open_display = reinterpret_cast<decltype(open_display)>(dlsym(x11, "XOpenDisplay"));
    close_display = reinterpret_cast<decltype(close_display)>(dlsym(x11, "XCloseDisplay"));
    keysym_to_keycode = reinterpret_cast<decltype(keysym_to_keycode)>(dlsym(x11, "XKeysymToKeycode"));
    flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
    fake_key = reinterpret_cast<decltype(fake_key)>(dlsym(xtst, "XTestFakeKeyEvent"));
    if (open_display && close_display && keysym_to_keycode && flush && fake_key) return "";
    return "libX11.so.6 or libXtst.so.6 lacks a call the test needs";
  }
  ~XLib() {
    if (xtst) dlclose(xtst);
    if (x11) dlclose(x11);
  }
};

constexpr unsigned long kXkEscape = 0xFF1B;
constexpr uint32_t kAccent = 0xFF16A1E6;

class MenuRealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string m = missing_program("/usr/bin/Xvfb", "xvfb"); !m.empty()) GTEST_FAIL() << m;
    if (const std::string m = x.load(); !m.empty()) GTEST_FAIL() << m;
    ASSERT_TRUE(start_xvfb(&xvfb_, &display_)) << "Xvfb did not start";
  }
  void TearDown() override {
    if (xvfb_ > 0) {
      kill(xvfb_, SIGTERM);
      waitpid(xvfb_, nullptr, 0);
    }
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
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/bin:/bin"},
      {"HOME", dir.path()},
      {"DISPLAY", display_},
      {"SDL_VIDEODRIVER", "x11"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"DURAVUR_USER_DIR", dir.path()},
      {"DURAVUR_FORCE_INTERP", "1"},
      {"DURAVUR_WINDOW_CAPTURE_FRAMES", "5,80"},
      {"DURAVUR_WINDOW_CAPTURE_PREFIX", prefix},
  };
  std::vector<std::string> args = {QD2_TEST_EXE, kCart_basic_path, "--max-frames", "90"};
  ChildExec exec(args, env);
  std::vector<char*>& argv = exec.argv;
  std::vector<char*>& envp = exec.envp;
  const std::string err_path = dir.file("stderr.txt");
  pid_t pid = fork();
  if (pid == 0) {
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    execve(argv[0], argv.data(), envp.data());
    _exit(98);
  }
  ASSERT_GT(pid, 0);

  // Once the first capture exists the window is up and the loop runs: press
  // and release Escape on the X server.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  bool exited = false;
  while (access((prefix + "-5.png").c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void* display = x.open_display(display_.c_str());
  ASSERT_NE(display, nullptr);
  const unsigned int keycode = x.keysym_to_keycode(display, kXkEscape);
  x.fake_key(display, keycode, 1, 0);
  x.flush(display);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  x.fake_key(display, keycode, 0, 0);
  x.flush(display);
  if (!exited) waitpid(pid, &status, 0);
  x.close_display(display);
  const std::string err = read_file(err_path);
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

}  // namespace
