// Every pause shows the picture of the frame the game stopped at, at every
// internal scale, the first time and again when the window comes back:
// qd2-test on the basic cartridge in a real window (a private Xvfb without a
// window manager; window scale 3, 960 x 672), at internal scales 1 to 4 (2 to
// 4 draw through the OpenGL high-definition renderer, Mesa's software one
// here). The window's pixels are read back while the pause shows, after the
// window was unmapped and mapped again (the window system keeps nothing of a
// hidden window) and after it was resized to 640 x 448, and compared with
// the picture the run writes when it ends: the pause still holds then, so no
// frame ran after the one it shows. Each pause entered with Escape in the
// same turn (the pause's key and Escape pressed together, in one request to
// the server) shows the same picture without the menu; the run then ends
// with the menu open, so the picture the game stopped at is taken from a
// second run of as many frames without a window.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "runner/menu_draw.h"
#include "runner/runner_test_util.h"
#include "runner/test_menu_png.h"
#include "state/rewind_capture.h"
#include "state/state_screen.h"
#include "support/child_process.h"
#include "support/schedstat.h"
#include "support/x_window_close.h"
#include "support/xtest_keys.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

constexpr int kW = 320, kH = 224;  // the cartridge's picture

// How the pause begins.
enum class Pause {
  kFreeze,                // P
  kFreezeFastForward,     // P while Tab holds fast-forward (frames run unshown)
  kSaveStates,            // F7
  kRewind,                // F8
  kRewindOlderFastForward,  // F8 while Tab is held, then Left to an older moment
  kMenu,                  // Escape
  kFreezeWithMenu,        // P and Escape together
  kSaveStatesWithMenu,    // F7 and Escape together
  kRewindWithMenu,        // F8 and Escape together
};

struct PauseCase {
  const char* name;
  Pause pause;
  int scale;  // internal scale
};

std::vector<PauseCase> pause_cases() {
  const struct {
    const char* name;
    Pause pause;
  } pauses[] = {
      {"Freeze", Pause::kFreeze},
      {"FreezeInFastForward", Pause::kFreezeFastForward},
      {"SaveStates", Pause::kSaveStates},
      {"Rewind", Pause::kRewind},
      {"RewindOlderInFastForward", Pause::kRewindOlderFastForward},
      {"Menu", Pause::kMenu},
      {"FreezeWithMenuKey", Pause::kFreezeWithMenu},
      {"SaveStatesWithMenuKey", Pause::kSaveStatesWithMenu},
      {"RewindWithMenuKey", Pause::kRewindWithMenu},
  };
  std::vector<PauseCase> out;
  for (const auto& p : pauses)
    for (int scale = 1; scale <= 4; ++scale) out.push_back({p.name, p.pause, scale});
  return out;
}

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name << " at internal scale " << c.scale; }

// The game's picture as a window of any size shows it: the colour (0xRRGGBB)
// of each picture pixel, read a quarter of a pixel in from its top left
// corner in the largest 320:224 rectangle centred in the window. A window
// 640 or 960 pixels wide then reads the same pixel of the picture and of the
// 640 x 448 panel of the save-state and rewind screens, well inside it (a
// pixel's centre would lie on a panel pixel's edge at 960).
std::vector<uint32_t> picture_in(const std::vector<uint32_t>& px, int w, int h) {
  if (w <= 0 || h <= 0 || px.size() != size_t(w) * h) return {};
  const double s = std::min(double(w) / kW, double(h) / kH);
  const double left = (w - kW * s) / 2, top = (h - kH * s) / 2;
  std::vector<uint32_t> out(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      out[size_t(y) * kW + x] = px[size_t(top + (y + 0.25) * s) * w + size_t(left + (x + 0.25) * s)] & 0xFFFFFF;
  return out;
}

// Pixels of rows [y0, y1) (columns [x0, x1)) where two pictures differ.
int differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, int y0 = 0, int y1 = kH, int x0 = 0,
              int x1 = kW) {
  if (a.size() != size_t(kW) * kH || b.size() != a.size()) return kW * kH;
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += (a[size_t(y) * kW + x] & 0xFFFFFF) != (b[size_t(y) * kW + x] & 0xFFFFFF);
  return n;
}

bool row_is(const std::vector<uint32_t>& p, int y, uint32_t colour) {
  if (p.size() != size_t(kW) * kH) return false;
  for (int x = 0; x < kW; ++x)
    if (p[size_t(y) * kW + x] != (colour & 0xFFFFFF)) return false;
  return true;
}

// The SAVE STATES panel with nine empty slots, the first selected, as the
// window shows it (picture pixel (x, y) reads panel pixel (2x, 2y)).
std::vector<uint32_t> empty_save_states_panel() {
  LocalStates& L = g_local_states;
  L.mode = kLocalStatesSlots;
  L.selected = 0;
  L.status[0] = '\0';
  for (int n = 0; n < kSlotCount; ++n) L.slot_exists[n] = L.slot_has_thumb[n] = 0;
  state_screen_draw();
  L.mode = kLocalStatesClosed;
  const uint32_t* panel = state_screen_panel();
  std::vector<uint32_t> out(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out[size_t(y) * kW + x] = panel[size_t(2 * y) * kPanelW + 2 * x] & 0xFFFFFF;
  return out;
}

// Rows of the picture that the rewind screen leaves clear (its panel's rows
// 0 to 275, read at panel rows 2y + 1/2); the next two read its bar's
// highlight line (panel rows 276 to 278).
constexpr int kRewindClearRows = 138;
// The menu's panel spans picture columns 38 to 281 (244 pixels, centred);
// the columns beside it show the game, dimmed.
constexpr int kMenuLeft = 38, kMenuRight = 282;

// A run of qd2-test on the basic cartridge in a window on a private Xvfb, and
// how the window shows it.
class PauseWindow : public testing::Test {
 protected:
  void SetUp() override {
    if (const std::string m = x_.load(); !m.empty()) GTEST_FAIL() << m;
    env_ = headless_child_env(dir_.path());
    if (const std::string m = start_xvfb_for_children(&xvfb_, &display_, &env_, "1600x1000x24"); !m.empty())
      GTEST_FAIL() << m;
    xd_ = x_.open_display(display_.c_str());
    ASSERT_NE(xd_, nullptr) << "no connection to " << display_;
    env_["DURAVUR_SCREENSHOT_AT_EXIT"] = dir_.file("exit.png");
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (xd_) x_.close_display(xd_);
    stop_xvfb(&xvfb_);
  }

  std::string err() const { return read_file(dir_.file("stderr.txt")); }
  bool said(const std::string& part) const { return err().find(part) != std::string::npos; }
  // SIGTERM ends the program with status 0; `text` gets what it printed.
  void end_with_sigterm(std::string* text) {
    kill(pid_, SIGTERM);
    const bool ended = child_ended_within(pid_, 10000);
    int status = -1;
    if (ended) {
      waitpid(pid_, &status, 0);
      pid_ = -1;
    }
    *text = err();
    ASSERT_TRUE(ended) << "the program did not end on SIGTERM\n" << *text;
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << *text;
  }
  // Frames the run has stepped: its frame log's lines.
  int frames() const {
    std::ifstream f(dir_.file("frames.log"));
    int n = 0;
    for (std::string line; std::getline(f, line);) ++n;
    return n;
  }
  // How long the threads of the program and of the X server have run or
  // waited for a processor, together, in seconds: while the game is frozen
  // they mostly sleep.
  double busy_s() const {
    double ms = 0;
    for (pid_t p : {pid_, xvfb_})
      for (const auto& [tid, t] : process_thread_times(p)) ms += t.ran_ms + t.waited_ms;
    return ms / 1e3;
  }
  static double now_s() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }

  // One read of the window, at once: its size, whether it is shown, and the
  // picture it shows (empty while it is not shown). false when the window is
  // gone.
  struct Shown {
    int w = 0, h = 0;
    bool viewable = false;
    std::vector<uint32_t> picture;
  };
  bool read_window(Shown* s) {
    *s = Shown{};
    if (!window_) return false;
    const XWindowState st = x_.window_state(xd_, window_);
    if (st.map == kXWindowGone) return false;
    s->w = st.w;
    s->h = st.h;
    s->viewable = st.map == kXViewable;
    if (s->viewable) s->picture = picture_in(x_.window_pixels(xd_, window_, s->w, s->h), s->w, s->h);
    return true;
  }

  // Calls `step` every 20 ms until it answers kMet, for at most `seconds`.
  // Ends at once when the program has ended or `step` found the window gone.
  // `step` itself never waits.
  enum Step { kNotYet, kMet, kGone };
  Step until(double seconds, const std::function<Step()>& step) {
    const double end = now_s() + seconds;
    for (;;) {
      if (child_ended_within(pid_, 0)) return kGone;
      const Step s = step();
      if (s != kNotYet || now_s() > end) return s;
      usleep(20000);
    }
  }

  // The window read twice `apart_s` or more apart, showing the same picture,
  // and `shows` true of it: a pause that holds its picture.
  std::function<Step()> held(Shown* out, const std::function<bool(const Shown&)>& shows, double apart_s = 0.1) {
    auto last = std::make_shared<Shown>();
    auto at = std::make_shared<double>(0);
    return [=, this] {
      Shown s;
      if (!read_window(&s)) return kGone;
      if (s.picture.empty() || !shows(s)) {
        last->picture.clear();
        return kNotYet;
      }
      if (last->picture.empty() || s.picture != last->picture) {
        *last = s;
        *at = now_s();
        return kNotYet;
      }
      if (now_s() - *at < apart_s) return kNotYet;
      *out = s;
      return kMet;
    };
  }

  XLib x_;
  void* xd_ = nullptr;
  TempDir dir_;
  std::map<std::string, std::string> env_;
  pid_t xvfb_ = -1;
  std::string display_;
  pid_t pid_ = -1;
  unsigned long window_ = 0;
};

class PauseScreens : public PauseWindow, public testing::WithParamInterface<PauseCase> {};

TEST_P(PauseScreens, ShowThePictureTheGameStoppedAt) {
  const PauseCase& c = GetParam();
  write_file(dir_.file("settings.ini"),
             "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 3\ninternal_scale = " +
                 std::to_string(c.scale) + "\n\n[rewind]\ninterval = 1\n");
  pid_ = start_child({QD2_TEST_EXE, kCart_basic_path, "--max-frames", "1000000", "--framelog", "frames.log"}, env_,
                     dir_.path(), dir_.file("stderr.txt"));
  ASSERT_GT(pid_, 0);
  const bool hd = c.scale > 1;

  // Playing: the window shown at its size with the game's picture in it,
  // the high-definition renderer at work where asked for, and a few frames
  // run (the rewind screen needs two moments).
  Shown playing;
  Step got = until(20, [&] {
    window_ = window_of(display_, pid_);
    if (!window_ || frames() < 4 || !said("picture 320x224") || (hd && !said("[HD_GPU] backend=opengl")))
      return kNotYet;
    if (!read_window(&playing)) return kNotYet;  // (SDL may be making the window again)
    // (The cartridge's first frames are black.)
    const std::vector<uint32_t> black(size_t(kW) * kH, 0);
    return playing.viewable && playing.w == 960 && playing.h == 672 && differing(playing.picture, black) > kW * kH / 2
               ? kMet
               : kNotYet;
  });
  ASSERT_EQ(got, kMet) << "the game did not start playing in its window\n" << err();

  // Fast-forward held: frames run faster than they are shown.
  const bool fast = c.pause == Pause::kFreezeFastForward || c.pause == Pause::kRewindOlderFastForward;
  if (fast) {
    x_.key(xd_, kXkTab, true);
    const int from = frames();
    got = until(10, [&] { return frames() >= from + 10 ? kMet : kNotYet; });
    ASSERT_EQ(got, kMet) << "the game did not run on with Tab held\n" << err();
  }

  // The pause, as it shows.
  Shown paused;
  int stopped_at = 0;  // frames run when the pause was read
  // Escape pressed with the pause's key: both arrive in the same turn (and
  // are let go 80 ms later).
  auto with_escape = [&](unsigned long key) {
    x_.chord(xd_, {key, kXkEscape}, true);
    usleep(80000);
    x_.chord(xd_, {key, kXkEscape}, false);
  };
  switch (c.pause) {
    case Pause::kFreeze:
    case Pause::kFreezeFastForward:
    case Pause::kFreezeWithMenu: {
      if (c.pause == Pause::kFreezeWithMenu)
        with_escape(kXkP);
      else
        x_.taps(xd_, {kXkP});
      // Frozen: no frame ran and the window showed the same picture for
      // 0.3 s in which the threads of the program and of the X server were
      // busy (running, or waiting for a processor) for less than half of
      // that time together. (A game starved of a processor, or waiting on
      // its renderer's threads or on the X server, runs no frames and shows
      // no new picture either; a machine that keeps them busy all along
      // gives no moment to judge.)
      int count = -1;
      double since = 0, busy = 0, last_busy_share = 0;
      got = until(20, [&] {
        const int n = frames();
        if (n == count && now_s() - since < 0.3) return kNotYet;
        Shown s;
        if (!read_window(&s)) return kGone;
        if (n == count && s.picture == paused.picture) {
          last_busy_share = (busy_s() - busy) / (now_s() - since);
          if (last_busy_share < 0.5) {
            stopped_at = n;
            return kMet;
          }
        } else {
          last_busy_share = 0;
        }
        paused = s, count = n, since = now_s(), busy = busy_s();
        return kNotYet;
      });
      if (got == kNotYet && last_busy_share >= 0.5)
        GTEST_SKIP() << "the machine kept the program or the X server busy: in the last 0.3 s without a frame "
                        "they were busy "
                     << int(last_busy_share * 100) << "% of the time";
      break;
    }
    case Pause::kSaveStates:
    case Pause::kSaveStatesWithMenu:
      if (c.pause == Pause::kSaveStatesWithMenu)
        with_escape(kXkF7);
      else
        x_.taps(xd_, {kXkF7});
      got = until(20, held(&paused, [](const Shown& s) { return row_is(s.picture, 0, 0xFFB66937); }));
      break;
    case Pause::kRewind:
    case Pause::kRewindOlderFastForward:
    case Pause::kRewindWithMenu: {
      if (c.pause == Pause::kRewindWithMenu)
        with_escape(kXkF8);
      else
        x_.taps(xd_, {kXkF8});
      auto rewind_shows = [](const Shown& s) {
        return row_is(s.picture, kRewindClearRows, kPanelHighlight) &&
               row_is(s.picture, kRewindClearRows + 1, kPanelHighlight);
      };
      got = until(20, held(&paused, rewind_shows));
      if (got != kMet || c.pause != Pause::kRewindOlderFastForward) break;
      // Left: the strip's highlight moves to an older moment.
      const Shown newest = paused;
      x_.taps(xd_, {kXkLeft});
      got = until(20, held(&paused, [&](const Shown& s) {
              return rewind_shows(s) && differing(s.picture, newest.picture, kRewindClearRows + 2) > 0;
            }));
      break;
    }
    case Pause::kMenu: {
      x_.taps(xd_, {kXkEscape});
      // The menu dims the game's picture: its margins, where the cartridge's
      // sprite never goes, are the playing picture's dimmed (the game runs on
      // below the menu).
      std::vector<uint32_t> dimmed = playing.picture;
      rect(dimmed.data(), kW, kH, kW * 4, 0, 0, kW, kH, 0, 130);
      got = until(20, [&] {
        if (!read_window(&paused)) return kGone;
        return paused.picture.size() == dimmed.size() && differing(paused.picture, dimmed, 0, kH, 0, kMenuLeft) == 0 &&
                       differing(paused.picture, dimmed, 0, kH, kMenuRight, kW) == 0
                   ? kMet
                   : kNotYet;
      });
      break;
    }
  }
  if (fast) x_.key(xd_, kXkTab, false);
  ASSERT_EQ(got, kMet) << "the pause did not show\n" << err();
  if (stopped_at == 0) stopped_at = frames();

  // Unmapped and mapped again: the picture comes back; resized: it is drawn
  // again at the new size.
  ASSERT_EQ(ask_windows_of(display_, pid_, WindowAsk::kUnmap), "");
  got = until(10, [&] {
    Shown s;
    if (!read_window(&s)) return kGone;
    return s.viewable ? kNotYet : kMet;
  });
  ASSERT_EQ(got, kMet) << "the window was not hidden\n" << err();
  ASSERT_EQ(ask_windows_of(display_, pid_, WindowAsk::kMap), "");
  Shown back;
  // (The game runs on below the menu: that picture changes a little.)
  const int moving = c.pause == Pause::kMenu ? kW * kH / 20 : 0;
  got = until(10, [&] {
    if (!read_window(&back)) return kGone;
    return back.viewable && differing(back.picture, paused.picture) <= moving ? kMet : kNotYet;
  });
  ASSERT_NE(got, kGone) << "the program or its window ended\n" << err();
  ASSERT_EQ(ask_windows_of(display_, pid_, WindowAsk::kResize, 640, 448), "");
  Shown resized;
  got = until(10, [&] {
    if (!read_window(&resized)) return kGone;
    return resized.w == 640 && resized.h == 448 && differing(resized.picture, paused.picture) <= moving ? kMet
                                                                                                          : kNotYet;
  });
  ASSERT_NE(got, kGone) << "the program or its window ended\n" << err();

  std::string text;
  ASSERT_NO_FATAL_FAILURE(end_with_sigterm(&text));
  if (hd) {
    EXPECT_NE(text.find("[HD_GPU] backend=opengl"), std::string::npos) << text;
    EXPECT_EQ(text.find("[HD_GPU] unavailable"), std::string::npos) << text;
  }

  // The picture the game stopped at.
  int w = 0, h = 0;
  std::vector<uint32_t> ended_on;
  ASSERT_TRUE(menu_png_read(dir_.file("exit.png"), &w, &h, &ended_on)) << text;
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  for (uint32_t& p : ended_on) p &= 0xFFFFFF;
  if (c.pause != Pause::kMenu) {
    ASSERT_EQ(frames(), stopped_at) << "frames ran after the pause was read\n" << text;
  }
  const bool with_menu = c.pause == Pause::kFreezeWithMenu || c.pause == Pause::kSaveStatesWithMenu ||
                         c.pause == Pause::kRewindWithMenu;
  if (with_menu) {
    // The menu is open as the run ends: the picture it wrote has the menu
    // on it. The game's own picture of that frame is the one a run of as
    // many frames ends on.
    std::map<std::string, std::string> env = headless_child_env(dir_.path());
    env["DURAVUR_SCREENSHOT_AT_EXIT"] = dir_.file("stopped.png");
    const ChildResult r =
        run_child({QD2_TEST_EXE, kCart_basic_path, "--turbo", "--max-frames", std::to_string(stopped_at)}, env,
                  dir_.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<uint32_t> stopped;
    ASSERT_TRUE(menu_png_read(dir_.file("stopped.png"), &w, &h, &stopped)) << r.err;
    ASSERT_EQ(w, kW);
    ASSERT_EQ(h, kH);
    for (uint32_t& p : stopped) p &= 0xFFFFFF;
    // The picture written at the end is what the window shows once the
    // pause ends: that frame with the menu on it (its margins the frame's,
    // dimmed), though the menu opened after the last present.
    std::vector<uint32_t> dimmed = stopped;
    rect(dimmed.data(), kW, kH, kW * 4, 0, 0, kW, kH, 0, 130);
    EXPECT_EQ(differing(ended_on, dimmed, 0, kH, 0, kMenuLeft) + differing(ended_on, dimmed, 0, kH, kMenuRight, kW), 0)
        << "the picture written at the end is not the frame the game stopped at with the menu on it\n"
        << text;
    ended_on = stopped;
  }

  const struct {
    const char* what;
    const Shown& shown;
  } reads[] = {{"as the pause showed", paused}, {"after the window was mapped again", back},
               {"after the window was resized", resized}};
  for (const auto& r : reads) {
    SCOPED_TRACE(r.what);
    ASSERT_EQ(r.shown.picture.size(), ended_on.size()) << "the window showed nothing\n" << text;
    switch (c.pause) {
      case Pause::kFreeze:
      case Pause::kFreezeFastForward:
      case Pause::kFreezeWithMenu:
        EXPECT_EQ(differing(r.shown.picture, ended_on), 0) << "not the frozen frame's picture\n" << text;
        break;
      case Pause::kSaveStates:
      case Pause::kSaveStatesWithMenu:
        EXPECT_EQ(differing(r.shown.picture, empty_save_states_panel()), 0) << "not the save-state screen\n" << text;
        break;
      case Pause::kRewind:
      case Pause::kRewindOlderFastForward:
      case Pause::kRewindWithMenu:
        EXPECT_EQ(differing(r.shown.picture, ended_on, 0, kRewindClearRows), 0)
            << "the rewind screen is not over the picture the game stopped at\n"
            << text;
        break;
      case Pause::kMenu:
        // The picture the run wrote as it ended has the menu on it; the game
        // ran on below the menu since it was read: its sprite moved.
        EXPECT_LT(differing(r.shown.picture, ended_on), kW * kH / 50)
            << "not the game's picture with the menu on it\n" << text;
        break;
    }
  }
}

// F8 and P pressed together open the rewind screen with a photo freeze to
// follow it. Left twenty times and Enter restore the moment twenty frames
// back (one capture a frame): the freeze then holds that moment's picture
// (the one a run of as many frames ends on), though no frame ran from it,
// at internal scale 1 and with the high-definition renderer at 3. P ends the
// freeze, and the game's next picture is the frame after that moment.
class FreezeAfterRewind : public PauseWindow, public testing::WithParamInterface<int> {
 protected:
  // The hash the program says for the picture of frame `frame` (--hash-frames
  // 1) in `text`; "" when it says none.
  static std::string hash_of_frame(const std::string& text, int frame) {
    const std::string line = "[FBHASH] frame=" + std::to_string(frame) + " ";
    const size_t at = text.find(line);
    if (at == std::string::npos) return "";
    const size_t hash = text.find("hash=", at);
    return hash == std::string::npos ? "" : text.substr(hash, text.find('\n', hash) - hash);
  }
};

TEST_P(FreezeAfterRewind, HoldsThePictureOfTheMomentRestored) {
  const int scale = GetParam();
  constexpr int kBack = 20;
  write_file(dir_.file("settings.ini"),
             "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 3\ninternal_scale = " + std::to_string(scale) +
                 "\n\n[rewind]\ninterval = 1\n");
  pid_ = start_child({QD2_TEST_EXE, kCart_basic_path, "--max-frames", "1000000", "--framelog", "frames.log",
                      "--hash-frames", "1"},
                     env_, dir_.path(), dir_.file("stderr.txt"));
  ASSERT_GT(pid_, 0);
  const bool hd = scale > 1;

  // Playing, with more moments in the history than the rewind goes back.
  Step got = until(20, [&] {
    window_ = window_of(display_, pid_);
    if (!window_ || frames() < 2 * kBack || !said("picture 320x224") || (hd && !said("[HD_GPU] backend=opengl")))
      return kNotYet;
    Shown s;
    if (!read_window(&s)) return kNotYet;
    return s.viewable && s.w == 960 && s.h == 672 ? kMet : kNotYet;
  });
  ASSERT_EQ(got, kMet) << "the game did not start playing in its window\n" << err();

  // F8 and P in one request to the server: the rewind screen, no frame run.
  auto rewind_shows = [](const Shown& s) {
    return row_is(s.picture, kRewindClearRows, kPanelHighlight) && row_is(s.picture, kRewindClearRows + 1, kPanelHighlight);
  };
  x_.chord(xd_, {kXkF8, kXkP}, true);
  usleep(80000);
  x_.chord(xd_, {kXkF8, kXkP}, false);
  Shown screen;
  got = until(20, held(&screen, rewind_shows));
  ASSERT_EQ(got, kMet) << "the rewind screen did not show\n" << err();
  const int stopped_at = frames();

  // Twenty moments back, and Enter.
  for (int i = 0; i < kBack; ++i) {
    x_.taps(xd_, {kXkLeft});
    usleep(20000);
  }
  Shown chosen;
  got = until(20, held(&chosen, [&](const Shown& s) {
                return rewind_shows(s) && differing(s.picture, screen.picture, kRewindClearRows + 2) > 0;
              }));
  ASSERT_EQ(got, kMet) << "the rewind screen did not go back\n" << err();
  x_.taps(xd_, {kXkReturn});
  Shown frozen;
  got = until(20, held(&frozen, [&](const Shown& s) { return !rewind_shows(s); }, 0.3));
  ASSERT_EQ(got, kMet) << "no freeze followed the rewind screen\n" << err();
  ASSERT_EQ(frames(), stopped_at) << "frames ran before the freeze\n" << err();

  // P: the game runs on from the moment restored.
  x_.taps(xd_, {kXkP});
  got = until(20, [&] { return frames() >= stopped_at + 2 ? kMet : kNotYet; });
  ASSERT_EQ(got, kMet) << "the game did not run on after P\n" << err();
  std::string text;
  ASSERT_NO_FATAL_FAILURE(end_with_sigterm(&text));

  // The moment restored is the one a run of twenty frames fewer ends on;
  // the frame after it is the next run's last.
  const int moment = stopped_at - kBack;
  std::map<std::string, std::string> env = headless_child_env(dir_.path());
  env["DURAVUR_SCREENSHOT_AT_EXIT"] = dir_.file("moment.png");
  ChildResult r = run_child({QD2_TEST_EXE, kCart_basic_path, "--turbo", "--max-frames", std::to_string(moment)}, env,
                            dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  int w = 0, h = 0;
  std::vector<uint32_t> expected;
  ASSERT_TRUE(menu_png_read(dir_.file("moment.png"), &w, &h, &expected)) << r.err;
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  for (uint32_t& p : expected) p &= 0xFFFFFF;
  env.erase("DURAVUR_SCREENSHOT_AT_EXIT");
  r = run_child({QD2_TEST_EXE, kCart_basic_path, "--turbo", "--max-frames", std::to_string(moment + 1), "--hash-frames",
                 "1"},
                env, dir_.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string next = hash_of_frame(r.err, moment + 1);
  ASSERT_NE(next, "") << r.err;

  EXPECT_EQ(differing(frozen.picture, expected), 0) << "the freeze does not hold the picture of the moment restored\n"
                                                     << text;
  EXPECT_EQ(hash_of_frame(text, stopped_at + 1), next)
      << "the first picture after the freeze is not the frame after the moment restored\n"
      << text;
}

INSTANTIATE_TEST_SUITE_P(Scales, FreezeAfterRewind, testing::Values(1, 3),
                         [](const testing::TestParamInfo<int>& info) { return "AtScale" + std::to_string(info.param); });

INSTANTIATE_TEST_SUITE_P(Pauses, PauseScreens, testing::ValuesIn(pause_cases()),
                         [](const testing::TestParamInfo<PauseCase>& info) {
                           return std::string(info.param.name) + "AtScale" + std::to_string(info.param.scale);
                         });

}  // namespace
