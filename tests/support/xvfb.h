// A private Xvfb for tests that need a real window.
#pragma once

#include <fcntl.h>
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

#include "support/bounded_wait.h"
#include "support/child_guard.h"
#include "support/child_process.h"
#include "support/tools.h"

// Starts a private Xvfb (it picks a free display) with one screen of the
// given size (WxHxDEPTH) and returns its pid and display name; false when
// there is none. -noreset: by default the server resets when its last client
// leaves, and a client that connects during the reset is turned away, so a
// test's second connection could fail at random.
inline bool start_xvfb(pid_t* pid_out, std::string* display, const char* screen = "1280x1024x24") {
  if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
  int fds[2];
  if (pipe(fds) != 0) return false;
  const pid_t pid = guarded_fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string fd = std::to_string(fds[1]);
    // Nothing of the test program's standard streams (CTest's pipe).
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) dup2(devnull, 0), dup2(devnull, 1), dup2(devnull, 2);
    execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    return false;
  }
  *pid_out = pid;
  char buf[32] = {};
  size_t got = 0;
  while (got < sizeof buf - 1) {
    const ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
    if (n <= 0) break;
    got += size_t(n);
    if (std::memchr(buf, '\n', got)) break;
  }
  close(fds[0]);
  if (got == 0) return false;
  *display = ":" + std::string(buf, std::strcspn(buf, "\n"));
  return true;
}

// Stops a server start_xvfb started (nothing when *pid is none) and waits
// for it to end: SIGTERM, and SIGKILL to its process group when it has not
// ended within 5 seconds (or was stopped).
inline void stop_xvfb(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  kill(*pid, SIGCONT);
  if (!child_ended_within(*pid, 5000)) kill(-*pid, SIGKILL), kill(*pid, SIGKILL);
  waitpid(*pid, nullptr, 0);
  *pid = -1;
}

// What a command prints on its standard output.
inline std::string x_command_output(const std::string& cmd) {
  FILE* p = popen(cmd.c_str(), "r");
  std::string text;
  char buf[4096];
  size_t got;
  while (p && (got = fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, got);
  if (p) pclose(p);
  return text;
}

// xwininfo's window tree of the display ("" when it cannot be read).
inline std::string xwininfo_tree(const std::string& display) {
  return x_command_output("DISPLAY=" + display + " /usr/bin/xwininfo -root -tree 2>/dev/null");
}

// For tests whose child programs open windows: starts a private Xvfb, waits
// (at most 20 seconds, ended by the server's end) until it serves a client, so that a program
// started next finds it ready, and points the children's environment at it
// (DISPLAY, SDL's x11 driver). "" when it did; otherwise what is missing or
// went wrong.
inline std::string start_xvfb_for_children(pid_t* pid, std::string* display,
                                           std::map<std::string, std::string>* env,
                                           const char* screen = "1280x1024x24") {
  if (std::string m = missing_program("/usr/bin/Xvfb", "xvfb"); !m.empty()) return m;
  if (std::string m = missing_program("/usr/bin/xwininfo", "x11-utils"); !m.empty()) return m;
  if (!start_xvfb(pid, display, screen)) return "Xvfb did not start";
  (*env)["DISPLAY"] = *display;
  (*env)["SDL_VIDEODRIVER"] = "x11";
  const std::string probe = "DISPLAY=" + *display + " /usr/bin/xwininfo -root >/dev/null 2>&1";
  const pid_t server = *pid;
  BoundedWait wait(20, [server] { return waitpid(server, nullptr, WNOHANG) == server ? "it ended" : ""; });
  return wait.until([&] { return std::system(probe.c_str()) == 0; }, 25)
             ? ""
             : "Xvfb on " + *display + " serves no client: " + wait.why();
}

// SDL_VIDEODRIVER as it was before a suite pointed this process's SDL at its
// private server (use_display); restore puts it back, or unsets it again.
class SavedVideoDriver {
 public:
  void use_display(const std::string& display) {
    const char* d = std::getenv("SDL_VIDEODRIVER");
    had_ = d != nullptr;
    if (d) old_ = d;
    setenv("DISPLAY", display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
  }
  void restore() const {
    if (had_)
      setenv("SDL_VIDEODRIVER", old_.c_str(), 1);
    else
      unsetenv("SDL_VIDEODRIVER");
  }

 private:
  bool had_ = false;
  std::string old_;
};

// The window managers the window tests run: evilwm frames every window with
// a border of the same width on each side and honours every position a
// program asks for; openbox, as desktop window managers do, places new
// windows itself and draws a title bar (its stock theme: 20 pixels) over
// thin borders. Both report each window's frame as _NET_FRAME_EXTENTS.
enum class WindowManager { kEvilwm, kOpenbox };

inline const char* window_manager_name(WindowManager wm) { return wm == WindowManager::kOpenbox ? "openbox" : "evilwm"; }

// Starts a window manager on a server start_xvfb started (evilwm with a
// border of `border` pixels; openbox with the tests' own configuration,
// tests/support/openbox-rc.xml) and waits (at most 20 seconds, ended by its
// end) until it manages the screen. "" when it does; otherwise what is missing or went
// wrong. stop_xvfb ends it too (pass its pid).
inline std::string start_window_manager(const std::string& display, int border, pid_t* pid_out,
                                        WindowManager wm = WindowManager::kEvilwm) {
  const char* name = window_manager_name(wm);
  const std::string path = std::string("/usr/bin/") + name;
  if (std::string m = missing_program(path.c_str(), name); !m.empty()) return m;
#ifdef QD2_OPENBOX_RC
  const char* openbox_rc = QD2_OPENBOX_RC;
#else
  const char* openbox_rc = "";
#endif
  if (wm == WindowManager::kOpenbox && access(openbox_rc, R_OK) != 0)
    return std::string("the tests' openbox configuration is missing: ") + openbox_rc;
  const pid_t pid = guarded_fork();
  if (pid == 0) {
    const int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) dup2(devnull, 0), dup2(devnull, 1), dup2(devnull, 2);
    const std::string bw = std::to_string(border);
    setenv("DISPLAY", display.c_str(), 1);
    if (wm == WindowManager::kOpenbox)
      execl(path.c_str(), name, "--sm-disable", "--config-file", openbox_rc, static_cast<char*>(nullptr));
    else
      execl(path.c_str(), name, "--display", display.c_str(), "--bw", bw.c_str(), "--snap", "0", "--fn", "fixed",
            static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return std::string(name) + " did not start";
  *pid_out = pid;
  // A managing window manager names its check window on the root window,
  // and that window bears its name (one that ended may have left the root's
  // entry behind).
  const std::string probe = "DISPLAY=" + display + " /usr/bin/xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null";
  const std::string own_name = wm == WindowManager::kOpenbox ? "\"Openbox\"" : "\"evilwm\"";
  bool ended = false;
  BoundedWait wait(20, [&] { return (ended = waitpid(pid, nullptr, WNOHANG) == pid) ? "it ended" : ""; });
  const bool managing = wait.until(
      [&] {
        const std::string root = x_command_output(probe);
        const size_t id = root.find("window id # ");
        if (id == std::string::npos) return false;
        const std::string check = root.substr(id + 12, root.find_first_of(" \n", id + 12) - (id + 12));
        return x_command_output("DISPLAY=" + display + " /usr/bin/xprop -id " + check + " _NET_WM_NAME 2>/dev/null")
                   .find(own_name) != std::string::npos;
      },
      25);
  if (managing) return "";
  if (ended) {
    *pid_out = -1;
    return std::string(name) + " ended at start";
  }
  return std::string(name) + " does not manage " + display + ": " + wait.why();
}

// A window as the X server has it: the picture's place on the screen and
// size (xwininfo), and the frame its window manager reports around it
// (_NET_FRAME_EXTENTS; all 0 without one).
struct XWindowPlace {
  int x = 0, y = 0, w = 0, h = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  bool framed = false;  // the window manager reports a frame
  // The outer edges, frame included.
  int outer_left() const { return x - left; }
  int outer_top() const { return y - top; }
  int outer_right() const { return x + w + right; }
  int outer_bottom() const { return y + h + bottom; }
};

// The place of the window with the given id ("0x..."); false when it cannot
// be read.
inline bool x_window_place(const std::string& display, const std::string& id, XWindowPlace* out) {
  const std::string info = x_command_output("DISPLAY=" + display + " /usr/bin/xwininfo -id " + id + " 2>/dev/null");
  auto field = [&](const char* label, int* v) {
    const size_t at = info.find(label);
    if (at == std::string::npos) return false;
    *v = std::atoi(info.c_str() + at + std::strlen(label));
    return true;
  };
  XWindowPlace p;
  if (!field("Absolute upper-left X:", &p.x) || !field("Absolute upper-left Y:", &p.y) || !field("Width:", &p.w) ||
      !field("Height:", &p.h))
    return false;
  const std::string extents =
      x_command_output("DISPLAY=" + display + " /usr/bin/xprop -id " + id + " _NET_FRAME_EXTENTS 2>/dev/null");
  if (sscanf(extents.c_str(), "_NET_FRAME_EXTENTS(CARDINAL) = %d, %d, %d, %d", &p.left, &p.right, &p.top,
             &p.bottom) == 4)
    p.framed = true;
  *out = p;
  return true;
}

// The place `read` gives once it has stayed the same (place, size and
// frame) for `hold_ms` and six reads in a row (a machine that reads slowly
// reads over a longer time), read every 50 ms within `wait`; its `framed`
// says whether it settled so before the wait ended. `read` answers false
// while there is no place fit to settle on (no window yet, or a window not
// framed as it should be).
inline XWindowPlace settled_window_place(BoundedWait& wait, const std::function<bool(XWindowPlace*)>& read,
                                         int hold_ms = 300) {
  using Clock = std::chrono::steady_clock;
  XWindowPlace place, last;
  int same = 0;
  Clock::time_point since;
  const bool settled = wait.until(
      [&] {
        if (!read(&place)) return (same = 0) != 0;
        const bool unchanged = same > 0 && place.x == last.x && place.y == last.y && place.w == last.w &&
                               place.h == last.h && place.left == last.left && place.right == last.right &&
                               place.top == last.top && place.bottom == last.bottom;
        if (!unchanged) {
          same = 1;
          last = place;
          since = Clock::now();
          return false;
        }
        same += 1;
        return same >= 6 && Clock::now() - since >= std::chrono::milliseconds(hold_ms);
      },
      50);
  place.framed = settled;
  return place;
}

// The id of the first top-level window named `title` ("" when there is none;
// under a window manager it lies one level deeper, in its frame).
inline std::string x_window_named(const std::string& display, const std::string& title) {
  const std::string tree = xwininfo_tree(display);
  const size_t at = tree.find(" \"" + title + "\"");
  if (at == std::string::npos) return "";
  const size_t line = tree.rfind('\n', at) + 1;
  const size_t id = tree.find("0x", line);
  if (id == std::string::npos || id > at) return "";
  return tree.substr(id, tree.find(' ', id) - id);
}
