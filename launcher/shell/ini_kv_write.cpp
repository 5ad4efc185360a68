#include "launcher/shell/ini_kv_write.h"

namespace {
LauncherIniKvWriteFn s_writer = nullptr;
}

void launcher_ini_kv_write(const char* path, const char* section, const char* key, const char* value) {
  if (s_writer) s_writer(path, section, key, value ? value : "");
}

LauncherIniKvWriteFn launcher_ini_kv_write_set(LauncherIniKvWriteFn writer) {
  const LauncherIniKvWriteFn previous = s_writer;
  s_writer = writer;
  return previous;
}
