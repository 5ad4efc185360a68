// A window closed as a user closes it, for window tests: the window manager's
// message (WM_PROTOCOLS / WM_DELETE_WINDOW) to each top-level window of a
// program, found by its _NET_WM_PID. The few Xlib calls are loaded at run
// time (no development headers), as in xtest_keys.h.
#pragma once

#include <dlfcn.h>
#include <sys/types.h>

#include <string>

#include "support/tools.h"

// Sends the close message to every window of the display's root (and, under
// a window manager, of its frames) whose _NET_WM_PID is `pid`. "" when at
// least one window got it; otherwise what is missing or went wrong.
inline std::string close_windows_of(const std::string& display_name, pid_t pid) {
  void* x11 = nullptr;
  if (std::string missing = missing_library("libX11.so.6", "libx11-6", &x11); !missing.empty()) return missing;
  using Window = unsigned long;
  using Atom = unsigned long;
  auto open_display = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
  auto close_display = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XCloseDisplay"));
  auto default_root = reinterpret_cast<Window (*)(void*)>(dlsym(x11, "XDefaultRootWindow"));
  auto query_tree =
      reinterpret_cast<int (*)(void*, Window, Window*, Window*, Window**, unsigned*)>(dlsym(x11, "XQueryTree"));
  auto intern_atom = reinterpret_cast<Atom (*)(void*, const char*, int)>(dlsym(x11, "XInternAtom"));
  auto get_property = reinterpret_cast<int (*)(void*, Window, Atom, long, long, int, Atom, Atom*, int*,
                                               unsigned long*, unsigned long*, unsigned char**)>(
      dlsym(x11, "XGetWindowProperty"));
  auto send_event = reinterpret_cast<int (*)(void*, Window, int, long, void*)>(dlsym(x11, "XSendEvent"));
  auto x_free = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFree"));
  auto flush = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
  if (!open_display || !close_display || !default_root || !query_tree || !intern_atom || !get_property ||
      !send_event || !x_free || !flush)
    return "libX11 lacks a call the window close needs";
  void* display = open_display(display_name.c_str());
  if (!display) return "cannot open display " + display_name;
  const Atom net_wm_pid = intern_atom(display, "_NET_WM_PID", 0);
  const Atom protocols = intern_atom(display, "WM_PROTOCOLS", 0);
  const Atom delete_window = intern_atom(display, "WM_DELETE_WINDOW", 0);
  constexpr Atom kCardinal = 6;  // XA_CARDINAL
  constexpr int kClientMessage = 33;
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
  int sent = 0;
  // The root's children, and theirs (a window manager's frames hold the
  // program's windows).
  auto visit = [&](Window parent, int depth, auto&& self) -> void {
    Window root = 0, up = 0, *children = nullptr;
    unsigned n = 0;
    if (!query_tree(display, parent, &root, &up, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
      if (pid_of(children[i]) == long(pid)) {
        Event e{};
        e.client.type = kClientMessage;
        e.client.window = children[i];
        e.client.message_type = protocols;
        e.client.format = 32;
        e.client.l[0] = long(delete_window);
        e.client.l[1] = 0;  // CurrentTime
        if (send_event(display, children[i], 0, 0, &e)) ++sent;
      } else if (depth < 1) {
        self(children[i], depth + 1, self);
      }
    }
    if (children) x_free(children);
  };
  visit(default_root(display), 0, visit);
  flush(display);
  close_display(display);
  return sent ? "" : "no window of process " + std::to_string(pid) + " on " + display_name;
}
