// Sanitizer builds only: shared libraries stay loaded until the process ends.
// The leak check runs at exit, after SDL and the OpenGL loader have unloaded
// the window-system and driver libraries they opened. Blocks such a library
// still held from its own globals then read as leaks whose allocating code
// lies in an unmapped range, so no entry of the suppression list can name it.
// With every library kept mapped its globals stay roots and its code keeps its
// name. Every program of the sanitizer build links this file.
#include <dlfcn.h>

extern "C" int dlclose(void* handle) noexcept {
  (void)handle;
  return 0;
}
