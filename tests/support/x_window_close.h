// A window closed as a user closes it, for window tests: the window manager's
// message (WM_PROTOCOLS / WM_DELETE_WINDOW) to each top-level window of a
// program, found by its _NET_WM_PID; a window's map asked for again; and a
// window minimised, activated or maximised as a task bar asks the window
// manager, or unmapped, mapped and resized as a program does it itself.
// The few Xlib calls are loaded at run time (no development headers), as in
// xtest_keys.h.
#pragma once

#include <dlfcn.h>
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>

#include "support/tools.h"
#include "support/x_shared.h"

// The Xlib calls the helpers below use, and a connection to a display.
struct XProgramWindows {
  using Window = unsigned long;
  using Atom = unsigned long;
  void* (*open_display)(const char*) = nullptr;
  int (*close_display)(void*) = nullptr;
  Window (*default_root)(void*) = nullptr;
  int (*query_tree)(void*, Window, Window*, Window*, Window**, unsigned*) = nullptr;
  Atom (*intern_atom)(void*, const char*, int) = nullptr;
  int (*get_property)(void*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*, unsigned long*,
                      unsigned char**) = nullptr;
  int (*send_event)(void*, Window, int, long, void*) = nullptr;
  int (*get_attributes)(void*, Window, void*) = nullptr;
  int (*map_window)(void*, Window) = nullptr;
  int (*unmap_window)(void*, Window) = nullptr;
  int (*resize_window)(void*, Window, unsigned, unsigned) = nullptr;
  int (*x_free)(void*) = nullptr;
  int (*flush)(void*) = nullptr;
  void* display = nullptr;

  // "" when Xlib is loaded and the display open; otherwise what is missing.
  std::string open(const std::string& display_name) {
    void* x11 = nullptr;
    if (std::string missing = missing_library("libX11.so.6", "libx11-6", &x11); !missing.empty()) return missing;
    open_display = reinterpret_cast<decltype(open_display)>(dlsym(x11, "XOpenDisplay"));
    close_display = reinterpret_cast<decltype(close_display)>(dlsym(x11, "XCloseDisplay"));
    default_root = reinterpret_cast<decltype(default_root)>(dlsym(x11, "XDefaultRootWindow"));
    query_tree = reinterpret_cast<decltype(query_tree)>(dlsym(x11, "XQueryTree"));
    intern_atom = reinterpret_cast<decltype(intern_atom)>(dlsym(x11, "XInternAtom"));
    get_property = reinterpret_cast<decltype(get_property)>(dlsym(x11, "XGetWindowProperty"));
    send_event = reinterpret_cast<decltype(send_event)>(dlsym(x11, "XSendEvent"));
    get_attributes = reinterpret_cast<decltype(get_attributes)>(dlsym(x11, "XGetWindowAttributes"));
    map_window = reinterpret_cast<decltype(map_window)>(dlsym(x11, "XMapWindow"));
    unmap_window = reinterpret_cast<decltype(unmap_window)>(dlsym(x11, "XUnmapWindow"));
    resize_window = reinterpret_cast<decltype(resize_window)>(dlsym(x11, "XResizeWindow"));
    x_free = reinterpret_cast<decltype(x_free)>(dlsym(x11, "XFree"));
    flush = reinterpret_cast<decltype(flush)>(dlsym(x11, "XFlush"));
    x_errors_ignored(x11);
    if (!open_display || !close_display || !default_root || !query_tree || !intern_atom || !get_property ||
        !send_event || !get_attributes || !map_window || !unmap_window || !resize_window || !x_free || !flush)
      return "libX11 lacks a call the window tests need";
    display = open_display(display_name.c_str());
    return display ? "" : "cannot open display " + display_name;
  }
  ~XProgramWindows() {
    if (display) {
      flush(display);
      close_display(display);
    }
  }

  // Calls `each` for every window of the root (and, under a window manager,
  // of its frames) whose _NET_WM_PID is `pid`; how many there were.
  int visit(pid_t pid, const std::function<void(Window)>& each) {
    const Atom net_wm_pid = intern_atom(display, "_NET_WM_PID", 0);
    constexpr Atom kCardinal = 6;  // XA_CARDINAL
    auto pid_of = [&](Window w) {
      Atom type = 0;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      long found = -1;
      if (get_property(display, w, net_wm_pid, 0, 1, 0, kCardinal, &type, &format, &count, &after, &data) == 0 &&
          data && format == 32 && count == 1)
        found = *reinterpret_cast<long*>(data);
      if (data) x_free(data);
      return found;
    };
    int found = 0;
    auto walk = [&](Window parent, int depth, auto&& self) -> void {
      Window root = 0, up = 0, *children = nullptr;
      unsigned n = 0;
      if (!query_tree(display, parent, &root, &up, &children, &n)) return;
      for (unsigned i = 0; i < n; ++i) {
        if (pid_of(children[i]) == long(pid)) {
          ++found;
          each(children[i]);
        } else if (depth < 1) {
          self(children[i], depth + 1, self);
        }
      }
      if (children) x_free(children);
    };
    walk(default_root(display), 0, walk);
    return found;
  }

  // Sends a client message of `type` about window `about` (format 32, the
  // given data) to window `to`: with `to` the root, as window managers are
  // asked (SubstructureRedirect and SubstructureNotify); otherwise to the
  // window's own client only. Non-zero when it was sent.
  int client_message(Window to, Window about, Atom type, std::initializer_list<long> data) {
    constexpr int kClientMessage = 33;
    constexpr long kSubstructureNotify = 1l << 19, kSubstructureRedirect = 1l << 20;
    // XClientMessageEvent in an XEvent (24 longs).
    union Event {
      struct {
        int type;
        unsigned long serial;
        int send_event;
        void* display;
        Window window;
        Atom message_type;
        int format;
        long l[5];
      } client;
      long pad[24];
    };
    Event e{};
    e.client.type = kClientMessage;
    e.client.window = about;
    e.client.message_type = type;
    e.client.format = 32;
    int i = 0;
    for (long v : data)
      if (i < 5) e.client.l[i++] = v;
    const bool root = to == default_root(display);
    const int sent = send_event(display, to, 0, root ? kSubstructureNotify | kSubstructureRedirect : 0, &e);
    flush(display);
    return sent;
  }
};

// The first top-level window of process `pid` on the display (as
// close_windows_of finds them); 0 when there is none or the display cannot
// be opened.
inline unsigned long window_of(const std::string& display_name, pid_t pid) {
  XProgramWindows x;
  if (!x.open(display_name).empty()) return 0;
  unsigned long found = 0;
  x.visit(pid, [&](XProgramWindows::Window w) {
    if (!found) found = w;
  });
  return found;
}

// Sends the close message to every window of the display's root (and, under
// a window manager, of its frames) whose _NET_WM_PID is `pid`. "" when at
// least one window got it; otherwise what is missing or went wrong.
inline std::string close_windows_of(const std::string& display_name, pid_t pid) {
  XProgramWindows x;
  if (std::string m = x.open(display_name); !m.empty()) return m;
  const auto protocols = x.intern_atom(x.display, "WM_PROTOCOLS", 0);
  const long delete_window = long(x.intern_atom(x.display, "WM_DELETE_WINDOW", 0));
  int sent = 0;
  x.visit(pid, [&](XProgramWindows::Window w) {
    if (x.client_message(w, w, protocols, {delete_window, 0 /* CurrentTime */})) ++sent;
  });
  return sent ? "" : "no window of process " + std::to_string(pid) + " on " + display_name;
}

// What is done to a program's windows: asked of the window manager as a task
// bar asks it (minimise, activate, maximise), or done as the program itself
// does it (unmap, map, resize to w x h; a window manager then frames the
// mapped window afresh and may answer the resize as it likes).
enum class WindowAsk { kMinimise, kActivate, kMaximise, kUnmap, kMap, kResize };

// Does `ask` to every window of process `pid` (as close_windows_of finds
// them). "" when at least one window was asked; otherwise what is missing or
// went wrong.
inline std::string ask_windows_of(const std::string& display_name, pid_t pid, WindowAsk ask, int w = 0, int h = 0) {
  XProgramWindows x;
  if (std::string m = x.open(display_name); !m.empty()) return m;
  using Window = XProgramWindows::Window;
  const Window root = x.default_root(x.display);
  auto atom = [&](const char* name) { return x.intern_atom(x.display, name, 0); };
  int asked = 0;
  // A window manager that frames a window afresh (after the program changed
  // it) may take the old frame away between the tree's read and the frame's:
  // the program's window is looked for again, for up to a second while the
  // program is there.
  for (int tries = 0; tries < 20 && !asked; ++tries) {
    if (tries && kill(pid, 0) != 0) break;
    if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    x.visit(pid, [&](Window win) {
      switch (ask) {
        case WindowAsk::kMinimise:  // WM_CHANGE_STATE to IconicState
          asked += x.client_message(root, win, atom("WM_CHANGE_STATE"), {3}) != 0;
          break;
        case WindowAsk::kActivate:  // from a pager (source 2)
          asked += x.client_message(root, win, atom("_NET_ACTIVE_WINDOW"), {2, 0, 0}) != 0;
          break;
        case WindowAsk::kMaximise:  // add both maximised states
          asked += x.client_message(root, win, atom("_NET_WM_STATE"),
                                    {1, long(atom("_NET_WM_STATE_MAXIMIZED_VERT")),
                                     long(atom("_NET_WM_STATE_MAXIMIZED_HORZ")), 2}) != 0;
          break;
        case WindowAsk::kUnmap:
          asked += x.unmap_window(x.display, win) != 0;
          break;
        case WindowAsk::kMap:
          asked += x.map_window(x.display, win) != 0;
          break;
        case WindowAsk::kResize:
          asked += x.resize_window(x.display, win, unsigned(w), unsigned(h)) != 0;
          break;
      }
    });
  }
  x.flush(x.display);
  return asked ? "" : "no window of process " + std::to_string(pid) + " on " + display_name;
}

// Asks again, from a connection of its own, for every unmapped window of
// process `pid` to be mapped; how many it asked for. SDL waits for its
// window's map without end, and a window manager that has just started has
// been seen to leave a first request unanswered: asked again, it takes the
// window.
inline int map_again_windows_of(const std::string& display_name, pid_t pid) {
  XProgramWindows x;
  if (!x.open(display_name).empty()) return 0;
  int asked = 0;
  x.visit(pid, [&](XProgramWindows::Window w) {
    if (x_window_state(x.get_attributes, x.display, w).map != kXUnmapped) return;
    x.map_window(x.display, w);
    ++asked;
  });
  return asked;
}
