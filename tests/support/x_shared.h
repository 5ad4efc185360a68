// What the window tests' Xlib helpers (xtest_keys.h, x_window_close.h)
// share: X errors kept from ending the test program, and a window's map
// state and size read from XGetWindowAttributes (loaded at run time, no development
// headers).
#pragma once

#include <dlfcn.h>

#include <cstring>

// Xlib's default error handler ends the process: a request about a window
// that is hidden (a read of its pixels) or gone (the program ended or made
// it again) would end the test program without a word about the program
// under test. With this handler such a request just fails, and the test
// sees the window unreadable or gone. `x11` is libX11's handle.
inline void x_errors_ignored(void* x11) {
  using Handler = int (*)(void*, void*);
  auto set_handler = reinterpret_cast<Handler (*)(Handler)>(dlsym(x11, "XSetErrorHandler"));
  if (set_handler) set_handler([](void*, void*) { return 0; });
}

// Map states as XWindowAttributes gives them, and none for a window that
// does not exist.
enum XMapState { kXWindowGone = -1, kXUnmapped = 0, kXUnviewable = 1, kXViewable = 2 };

// A window's map state and size.
struct XWindowState {
  XMapState map = kXWindowGone;
  int w = 0, h = 0;
};

// The state of `window` through XGetWindowAttributes (`get_attributes`).
inline XWindowState x_window_state(int (*get_attributes)(void*, unsigned long, void*), void* display,
                                   unsigned long window) {
  // XWindowAttributes as laid out on x86-64 (136 bytes): width and height
  // are the ints at offsets 8 and 12, map_state the int at offset 92.
  alignas(8) unsigned char attributes[256] = {};
  XWindowState state;
  if (!get_attributes(display, window, attributes)) return state;
  int map_state = 0;
  std::memcpy(&map_state, attributes + 92, sizeof map_state);
  std::memcpy(&state.w, attributes + 8, sizeof state.w);
  std::memcpy(&state.h, attributes + 12, sizeof state.h);
  state.map = XMapState(map_state);
  return state;
}
