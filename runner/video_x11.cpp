// Whether an X window manager reports the frames it draws, and SDL told the
// window's size as the X server has it, through the X library SDL has
// already loaded for its x11 driver (nothing is loaded here; other video
// drivers answer no and leave SDL as it is).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include "runner/video.h"

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X display and window of an SDL window, with the X library SDL loaded
// for them; none (display null) where the window is not an X window.
struct XWindowOf {
  Display* display = nullptr;
  Window window = 0;
  void* xlib = nullptr;

  explicit XWindowOf(SDL_Window* sdl_window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!sdl_window || !SDL_GetWindowWMInfo(sdl_window, &info) || info.subsystem != SDL_SYSWM_X11 ||
        !info.info.x11.display)
      return;
    xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    display = info.info.x11.display;
    window = info.info.x11.window;
  }
  ~XWindowOf() {
    if (xlib) dlclose(xlib);
  }
  XWindowOf(const XWindowOf&) = delete;
  XWindowOf& operator=(const XWindowOf&) = delete;

  template <class Fn>
  Fn call(const char* name) const {
    return xlib ? reinterpret_cast<Fn>(dlsym(xlib, name)) : nullptr;
  }
  // The window's size and the place of its top-left corner on the screen, as
  // the X server has them; false when they cannot be read.
  bool geometry(int* x, int* y, int* w, int* h) const {
    using GetAttributes = int (*)(Display*, Window, XWindowAttributes*);
    using Translate = int (*)(Display*, Window, Window, int, int, int*, int*, Window*);
    const auto get_attributes = call<GetAttributes>("XGetWindowAttributes");
    const auto translate = call<Translate>("XTranslateCoordinates");
    XWindowAttributes attributes{};
    Window child = 0;
    if (!display || !get_attributes || !translate || !get_attributes(display, window, &attributes) ||
        !translate(display, window, attributes.root, 0, 0, x, y, &child))
      return false;
    *w = attributes.width;
    *h = attributes.height;
    return true;
  }
};

}  // namespace
#endif

int video_window_manager_reports_frames(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const XWindowOf x11(window);
  if (!x11.display) return 0;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  using DefaultRoot = Window (*)(Display*);
  using Sync = int (*)(Display*, Bool);
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  const auto intern = x11.call<InternAtom>("XInternAtom");
  const auto get = x11.call<GetWindowProperty>("XGetWindowProperty");
  const auto release = x11.call<Free>("XFree");
  const auto root_of = x11.call<DefaultRoot>("XDefaultRootWindow");
  const auto sync = x11.call<Sync>("XSync");
  const auto set_handler = x11.call<SetErrorHandler>("XSetErrorHandler");
  int reports = 0;
  if (intern && get && release && root_of && sync && set_handler) {
    Display* display = x11.display;
    // A window manager following the desktop conventions names its check
    // window on the root window, the check window names itself the same way
    // (a manager that has ended leaves the root's entry behind, naming a
    // window that is gone: the errors of asking about it are ignored here),
    // and it lists the frame extents among what it supports.
    const Atom check = intern(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = intern(display, "_NET_SUPPORTED", True);
    const Atom extents = intern(display, "_NET_FRAME_EXTENTS", True);
    const Window root = root_of(display);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    auto check_window = [&](Window w) {
      Window named = 0;
      if (get(display, w, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
          type == XA_WINDOW && format == 32 && count == 1 && data)
        named = *reinterpret_cast<const Window*>(data);
      if (data) release(data);
      data = nullptr;
      return named;
    };
    sync(display, False);
    const ErrorHandler previous = set_handler([](Display*, XErrorEvent*) { return 0; });
    Window manager = 0;
    if (check != None && supported != None && extents != None) {
      manager = check_window(root);
      if (manager && check_window(manager) != manager) manager = 0;
    }
    sync(display, False);
    set_handler(previous);
    if (manager) {
      // The list of supported atoms, read in pieces of 1,024.
      for (long offset = 0; !reports && offset < 65536; offset += 1024) {
        if (get(display, root, supported, offset, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) !=
                Success ||
            type != XA_ATOM || format != 32) {
          break;
        }
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count && !reports; ++i) reports = atoms[i] == extents;
        if (data) release(data);
        data = nullptr;
        if (after == 0) break;
      }
    }
    if (data) release(data);
  }
  return reports;
#else
  (void)window;
  return 0;
#endif
}

int video_follow_window_size(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const XWindowOf x11(window);
  using SendEvent = int (*)(Display*, Window, Bool, long, XEvent*);
  using Sync = int (*)(Display*, Bool);
  const auto send = x11.call<SendEvent>("XSendEvent");
  const auto sync = x11.call<Sync>("XSync");
  if (!x11.display || !send || !sync) return 0;
  // SDL learns a window's size and place from the configure events it
  // reads, and only from one that differs from the event before. A resize
  // or fullscreen the window manager refuses (a maximised window), or that
  // no window manager answers, leaves SDL with the size it asked for and no
  // event; its renderer then draws for a window of that size. So SDL is sent
  // two events of its own, which reach only this connection: the size SDL
  // believes (no change to it) and then the server's. A real event the
  // server sent meanwhile (the window manager granting the size late) was
  // read before them; the size is read again after them.
  int told = 0;
  for (int pass = 0; pass < 3; ++pass) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!x11.geometry(&x, &y, &w, &h)) break;
    int sdl_w = 0, sdl_h = 0, sdl_x = 0, sdl_y = 0;
    SDL_GetWindowSize(window, &sdl_w, &sdl_h);
    if (sdl_w == w && sdl_h == h) break;
    SDL_GetWindowPosition(window, &sdl_x, &sdl_y);
    const struct {
      int x, y, w, h;
    } steps[2] = {{sdl_x, sdl_y, sdl_w, sdl_h}, {x, y, w, h}};
    for (const auto& step : steps) {
      XEvent event{};
      event.xconfigure.type = ConfigureNotify;
      event.xconfigure.display = x11.display;
      event.xconfigure.event = x11.window;
      event.xconfigure.window = x11.window;
      event.xconfigure.x = step.x;
      event.xconfigure.y = step.y;
      event.xconfigure.width = step.w;
      event.xconfigure.height = step.h;
      // No event mask: the event goes to the client that created the window
      // (SDL's connection), to no one else.
      send(x11.display, x11.window, False, 0, &event);
    }
    sync(x11.display, False);
    SDL_PumpEvents();
    told = 1;
  }
  return told;
#else
  (void)window;
  return 0;
#endif
}

void video_move_window(SDL_Window* window, int x, int y, int* got_x, int* got_y) {
#if defined(SDL_VIDEO_DRIVER_X11)
  const XWindowOf x11(window);
  using NextRequest = unsigned long (*)(Display*);
  using Predicate = Bool (*)(Display*, XEvent*, XPointer);
  using CheckIfEvent = Bool (*)(Display*, XEvent*, Predicate, XPointer);
  const auto next_request = x11.call<NextRequest>("XNextRequest");
  const auto check_if_event = x11.call<CheckIfEvent>("XCheckIfEvent");
  if (x11.display && next_request && check_if_event) {
    struct Answer {
      Window window;
      unsigned long serial;  // of the first request of the move
      bool seen;
    } answer{x11.window, next_request(x11.display), false};
    SDL_SetWindowPosition(window, x, y);
    // A window manager answers a move with a configure event, a real one or
    // (where the window did not move within its frame) one of its own. The
    // first that follows the request is looked for among those read, and
    // left for SDL: the predicate takes none. (SDL's own read-back gives up
    // after a tenth of a second and then reports the place it asked for.)
    const Predicate answered = [](Display*, XEvent* e, XPointer arg) -> Bool {
      auto* a = reinterpret_cast<Answer*>(arg);
      if (e->type == ConfigureNotify && e->xconfigure.window == a->window && e->xany.serial >= a->serial)
        a->seen = true;
      return False;
    };
    const Uint64 until = SDL_GetTicks64() + kVideoFrameWaitMs;
    XEvent unused;
    for (;;) {
      check_if_event(x11.display, &unused, answered, reinterpret_cast<XPointer>(&answer));
      if (answer.seen || SDL_GetTicks64() >= until) break;
      SDL_Delay(2);
    }
    int w = 0, h = 0;
    if (x11.geometry(got_x, got_y, &w, &h)) return;
    SDL_GetWindowPosition(window, got_x, got_y);
    return;
  }
#endif
  SDL_SetWindowPosition(window, x, y);
  SDL_GetWindowPosition(window, got_x, got_y);
}
