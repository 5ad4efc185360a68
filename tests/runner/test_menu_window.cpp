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
  void* (*get_image)(void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;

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
    get_image = reinterpret_cast<decltype(get_image)>(dlsym(x11, "XGetImage"));
    if (open_display && close_display && keysym_to_keycode && flush && fake_key && get_image) return "";
    return "libX11.so.6 or libXtst.so.6 lacks a call the test needs";
  }
  ~XLib() {
    if (xtst) dlclose(xtst);
    if (x11) dlclose(x11);
  }
};

// The leading members of Xlib's XImage, as far as the test reads them.
struct XImageHead {
  int width, height, xoffset, format;
  char* data;
  int byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel;
  unsigned long red_mask, green_mask, blue_mask;
  char* obdata;
  void* create_image;
  int (*destroy_image)(XImageHead*);
};

constexpr unsigned long kXkEscape = 0xFF1B;
constexpr unsigned long kXkReturn = 0xFF0D;
constexpr unsigned long kXkF8 = 0xFFC5;
constexpr uint32_t kPanelHighlightRgb = 0xF6C66B;  // the rewind strip's rule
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

// The window's pixels as 0xRRGGBB (the server's 24-bit depth, 32 bits per
// pixel); empty when the image could not be read.
std::vector<uint32_t> window_pixels(XLib& x, void* display, unsigned long window, int w, int h) {
  constexpr int kZPixmap = 2;
  auto* image = static_cast<XImageHead*>(x.get_image(display, window, 0, 0, w, h, ~0ul, kZPixmap));
  std::vector<uint32_t> px;
  if (!image) return px;
  if (image->bits_per_pixel == 32 && image->width == w && image->height == h) {
    px.resize((size_t)w * h);
    for (int y = 0; y < h; ++y)
      for (int xx = 0; xx < w; ++xx) {
        uint32_t v;
        std::memcpy(&v, image->data + (size_t)y * image->bytes_per_line + (size_t)xx * 4, 4);
        px[(size_t)y * w + xx] = v & 0xFFFFFF;
      }
  }
  image->destroy_image(image);
  return px;
}

// The game window's id, from the server's window tree.
unsigned long game_window_id(const std::string& display) {
  const std::string cmd = "DISPLAY=" + display + " /usr/bin/xwininfo -root -tree 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  std::string text;
  char buf[4096];
  size_t got;
  while (p && (got = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
  if (p) pclose(p);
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
    std::map<std::string, std::string> env = {
        {"PATH", "/usr/bin:/bin"},
        {"HOME", dir.path()},
        {"DISPLAY", display_},
        {"SDL_VIDEODRIVER", "x11"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"DURAVUR_USER_DIR", dir.path()},
        {"DURAVUR_FORCE_INTERP", "1"},
        {"DURAVUR_WINDOW_CAPTURE_FRAMES", "40"},
        {"DURAVUR_WINDOW_CAPTURE_PREFIX", prefix},
    };
    std::vector<std::string> args = {QD2_TEST_EXE, kCart_basic_path, "--max-frames", "100"};
    ChildExec exec(args, env);
    const std::string err_path = dir.file("stderr.txt");
    pid_t pid = fork();
    if (pid == 0) {
      int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int null_fd = open("/dev/null", O_RDWR);
      dup2(null_fd, 0);
      dup2(null_fd, 1);
      dup2(err_fd, 2);
      if (chdir(dir.path().c_str()) != 0) _exit(99);
      execve(exec.argv[0], exec.argv.data(), exec.envp.data());
      _exit(98);
    }
    ASSERT_GT(pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int status = 0;
    bool exited = false;
    while (access((prefix + "-40.png").c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    void* display = x.open_display(display_.c_str());
    ASSERT_NE(display, nullptr);
    auto tap = [&](unsigned long keysym) {
      const unsigned int keycode = x.keysym_to_keycode(display, keysym);
      x.fake_key(display, keycode, 1, 0);
      x.flush(display);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      x.fake_key(display, keycode, 0, 0);
      x.flush(display);
    };
    tap(kXkF8);
    // Wait for the strip's highlight rule (panel rows 276-278).
    const unsigned long window = exited ? 0 : game_window_id(display_);
    std::vector<uint32_t> shown;
    bool strip = false;
    while (window && !strip && std::chrono::steady_clock::now() < deadline) {
      shown = window_pixels(x, display, window, 640, 448);
      strip = shown.size() == 640u * 448u && shown[277 * 640 + 320] == kPanelHighlightRgb &&
              shown[277 * 640 + 600] == kPanelHighlightRgb;
      if (!strip) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    tap(kXkEscape);
    if (!exited) waitpid(pid, &status, 0);
    x.close_display(display);
    const std::string err = read_file(err_path);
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

// --volume is for one run: a change of another setting in the menu, made
// with real key presses in the window, writes settings.ini with the file's
// own volume, not the run's.
TEST_F(MenuRealWindow, MenuChangeKeepsTheFilesVolumeUnderVolumeOption) {
  const std::string settings = dir.file("settings.ini");
  write_file(settings, "[meta]\nsettings_version = 2\n\n[audio]\nvolume = 80\n");
  const std::string prefix = dir.file("cap");
  std::map<std::string, std::string> env = {
      {"PATH", "/usr/bin:/bin"},
      {"HOME", dir.path()},
      {"DISPLAY", display_},
      {"SDL_VIDEODRIVER", "x11"},
      {"SDL_AUDIODRIVER", "dummy"},
      {"DURAVUR_USER_DIR", dir.path()},
      {"DURAVUR_FORCE_INTERP", "1"},
      {"DURAVUR_WINDOW_CAPTURE_FRAMES", "5"},
      {"DURAVUR_WINDOW_CAPTURE_PREFIX", prefix},
  };
  std::vector<std::string> args = {QD2_TEST_EXE, kCart_basic_path, "--max-frames", "3600", "--volume", "30"};
  ChildExec exec(args, env);
  const std::string err_path = dir.file("stderr.txt");
  pid_t pid = fork();
  if (pid == 0) {
    int err_fd = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(err_fd, 2);
    if (chdir(dir.path().c_str()) != 0) _exit(99);
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
    _exit(98);
  }
  ASSERT_GT(pid, 0);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool exited = false;
  int status = 0;
  while (access((prefix + "-5.png").c_str(), R_OK) != 0 && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      exited = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_FALSE(exited) << "the program ended before its window was up\n" << read_file(err_path);
  void* display = x.open_display(display_.c_str());
  ASSERT_NE(display, nullptr);
  // Escape opens the page list (VIDEO first), Return enters VIDEO, Return on
  // its first row steps Fullscreen from Windowed to Borderless.
  for (unsigned long sym : {kXkEscape, kXkReturn, kXkReturn}) {
    const unsigned int keycode = x.keysym_to_keycode(display, sym);
    x.fake_key(display, keycode, 1, 0);
    x.flush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    x.fake_key(display, keycode, 0, 0);
    x.flush(display);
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
  const std::string err = read_file(err_path);
  ASSERT_NE(text.find("\nfullscreen = 1\n"), std::string::npos) << "the menu change was not written\n" << text << err;
  EXPECT_NE(text.find("[audio]\nvolume = 80\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("volume = 30"), std::string::npos) << text;
}

}  // namespace
