// Whether an X window manager reports the frames it draws, asked through the
// X library SDL has already loaded for its x11 driver (nothing is loaded
// here; other video drivers answer no).
#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#endif

#include "runner/video.h"

int video_window_manager_reports_frames(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
    return 0;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return 0;
  using InternAtom = Atom (*)(Display*, const char*, Bool);
  using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
  using Free = int (*)(void*);
  using DefaultRoot = Window (*)(Display*);
  using Sync = int (*)(Display*, Bool);
  using ErrorHandler = int (*)(Display*, XErrorEvent*);
  using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
  const auto intern = reinterpret_cast<InternAtom>(dlsym(xlib, "XInternAtom"));
  const auto get = reinterpret_cast<GetWindowProperty>(dlsym(xlib, "XGetWindowProperty"));
  const auto release = reinterpret_cast<Free>(dlsym(xlib, "XFree"));
  const auto root_of = reinterpret_cast<DefaultRoot>(dlsym(xlib, "XDefaultRootWindow"));
  const auto sync = reinterpret_cast<Sync>(dlsym(xlib, "XSync"));
  const auto set_handler = reinterpret_cast<SetErrorHandler>(dlsym(xlib, "XSetErrorHandler"));
  int reports = 0;
  if (intern && get && release && root_of && sync && set_handler) {
    Display* display = info.info.x11.display;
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
  dlclose(xlib);
  return reports;
#else
  (void)window;
  return 0;
#endif
}
