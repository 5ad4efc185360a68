// Real key presses, mouse clicks and window pixels on an X server for window
// tests: the few Xlib and XTest calls they need, loaded at run time (no
// development headers).
#pragma once

#include <dlfcn.h>

#include <chrono>
#include <initializer_list>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/tools.h"

constexpr unsigned long kXkShift = 0xFFE1, kXkControl = 0xFFE3, kXkF1 = 0xFFBE, kXkF2 = 0xFFBF, kXkF3 = 0xFFC0,
                        kXkF5 = 0xFFC2, kXkF7 = 0xFFC4, kXkF8 = 0xFFC5, kXkReturn = 0xFF0D, kXkEscape = 0xFF1B,
                        kXkTab = 0xFF09, kXkP = 0x70, kXkF11 = 0xFFC8, kXkAlt = 0xFFE9,
                        kXkLeft = 0xFF51, kXkDown = 0xFF54;

struct XLib {
  void* x11 = nullptr;
  void* xtst = nullptr;
  void* (*open_display)(const char*) = nullptr;
  int (*close_display)(void*) = nullptr;
  unsigned char (*keysym_to_keycode)(void*, unsigned long) = nullptr;
  int (*flush)(void*) = nullptr;
  int (*fake_key)(void*, unsigned int, int, unsigned long) = nullptr;
  void* (*get_image)(void*, unsigned long, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
  int (*fake_motion)(void*, int, int, int, unsigned long) = nullptr;
  int (*fake_button)(void*, unsigned int, int, unsigned long) = nullptr;
  int (*get_window_attributes)(void*, unsigned long, void*) = nullptr;
  void* (*set_error_handler)(int (*)(void*, void*)) = nullptr;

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
    fake_motion = reinterpret_cast<decltype(fake_motion)>(dlsym(xtst, "XTestFakeMotionEvent"));
    fake_button = reinterpret_cast<decltype(fake_button)>(dlsym(xtst, "XTestFakeButtonEvent"));
    get_window_attributes = reinterpret_cast<decltype(get_window_attributes)>(dlsym(x11, "XGetWindowAttributes"));
    set_error_handler = reinterpret_cast<decltype(set_error_handler)>(dlsym(x11, "XSetErrorHandler"));
    if (open_display && close_display && keysym_to_keycode && flush && fake_key && get_image && fake_motion &&
        fake_button && get_window_attributes && set_error_handler)
      return "";
    return "libX11.so.6 or libXtst.so.6 lacks a call the test needs";
  }
  ~XLib() {
    if (xtst) dlclose(xtst);
    if (x11) dlclose(x11);
  }

  // Moves the pointer to (x, y) on the screen and clicks the left button
  // there, with a short pause at each step as a hand would make.
  void click(void* display, int x, int y) {
    fake_motion(display, -1, x, y, 0);
    flush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fake_button(display, 1, 1, 0);
    flush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    fake_button(display, 1, 0, 0);
    flush(display);
  }

  // Presses (down) or releases a key at once.
  void key(void* display, unsigned long keysym, bool down) {
    fake_key(display, keysym_to_keycode(display, keysym), down ? 1 : 0, 0);
    flush(display);
  }
  // Presses the keys in order, all in one request to the server (so that the
  // program receives them together), and releases them in reverse order.
  void chord(void* display, std::initializer_list<unsigned long> keysyms, bool down) {
    if (down)
      for (unsigned long k : keysyms) fake_key(display, keysym_to_keycode(display, k), 1, 0);
    else
      for (auto k = std::rbegin(keysyms); k != std::rend(keysyms); ++k)
        fake_key(display, keysym_to_keycode(display, *k), 0, 0);
    flush(display);
  }

  // Presses and releases each key in turn, without a pause, in one request.
  void taps(void* display, std::initializer_list<unsigned long> keysyms) {
    for (unsigned long k : keysyms) {
      fake_key(display, keysym_to_keycode(display, k), 1, 0);
      fake_key(display, keysym_to_keycode(display, k), 0, 0);
    }
    flush(display);
  }

  // Presses a key, holds it `hold_ms` milliseconds and releases it, with
  // Shift held around it when asked.
  void tap(void* display, unsigned long keysym, int hold_ms, bool shift = false) {
    const unsigned int shift_code = keysym_to_keycode(display, kXkShift);
    const unsigned int code = keysym_to_keycode(display, keysym);
    if (shift) fake_key(display, shift_code, 1, 0);
    fake_key(display, code, 1, 0);
    flush(display);
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    fake_key(display, code, 0, 0);
    if (shift) fake_key(display, shift_code, 0, 0);
    flush(display);
  }

  // A window read while the window system hides it, or after it is gone, is
  // an error to Xlib, whose default handler would end the test program: the
  // errors are ignored, and the read answers that it found nothing.
  void ignore_errors() {
    set_error_handler([](void*, void*) { return 0; });
  }

  // A window's size and whether it is viewable (mapped, and its parents
  // too), read at once; false when the window is gone (with ignore_errors).
  bool window_state(void* display, unsigned long window, int* w, int* h, bool* viewable) {
    // XWindowAttributes as laid out on x86-64 (136 bytes): width and height
    // are the ints at offsets 8 and 12, map_state the int at offset 92.
    alignas(8) unsigned char attributes[256] = {};
    if (!get_window_attributes(display, window, attributes)) return false;
    int map_state = 0;
    std::memcpy(w, attributes + 8, sizeof *w);
    std::memcpy(h, attributes + 12, sizeof *h);
    std::memcpy(&map_state, attributes + 92, sizeof map_state);
    *viewable = map_state == 2;  // IsViewable
    return true;
  }

  // The leading members of Xlib's XImage, as far as window_pixels reads them.
  struct ImageHead {
    int width, height, xoffset, format;
    char* data;
    int byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth, bytes_per_line, bits_per_pixel;
    unsigned long red_mask, green_mask, blue_mask;
    char* obdata;
    void* create_image;
    int (*destroy_image)(ImageHead*);
  };
  // The w x h pixels of a window as 0xRRGGBB (the server's 24-bit depth, 32
  // bits per pixel); empty when the image could not be read.
  std::vector<uint32_t> window_pixels(void* display, unsigned long window, int w, int h) {
    constexpr int kZPixmap = 2;
    auto* image = static_cast<ImageHead*>(get_image(display, window, 0, 0, w, h, ~0ul, kZPixmap));
    std::vector<uint32_t> px;
    if (!image) return px;
    if (image->bits_per_pixel == 32 && image->width == w && image->height == h) {
      px.resize((size_t)w * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint32_t v;
          std::memcpy(&v, image->data + (size_t)y * image->bytes_per_line + (size_t)x * 4, 4);
          px[(size_t)y * w + x] = v & 0xFFFFFF;
        }
    }
    image->destroy_image(image);
    return px;
  }
};
