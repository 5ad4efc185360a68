/*
 * Switches the launcher's page, telling the host when netplay mode begins and ends, and supplies
 * small file and text routines. Only launcher_model_set_view touches the model; its host_notified
 * flag remembers between switches that the host was told. The file routines turn the results of
 * the shared read and store helpers into a bool, an LmRead or a FILE pointer. The text routines
 * write into caller-owned arrays of a given size.
 */
#include "launcher/shell/launcher_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/shell/ini_kv_write.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

namespace {

bool is_netplay_page(LauncherView view) {
  return view == LauncherView::netplay || view == LauncherView::lobby || view == LauncherView::netplay_mode ||
         view == LauncherView::netplay_signin;
}

void vappend(char* dst, size_t size, const char* format, va_list args) {
  // dst must already hold a terminated text. With size 8, seven characters leave no room and
  // nothing is added; six leave room for one more.
  const size_t used = std::strlen(dst);
  if (used + 1 >= size) return;
  std::vsnprintf(dst + used, size - used, format, args);
}

}  // namespace

void launcher_model_set_view(LauncherModel* model, LauncherView view) {
  if (is_netplay_page(view) && model->netplay_enabled) {
    if (!model->host_notified) {
      // Set before the hook runs, so moving on to another netplay page, even from inside the hook,
      // does not announce the mode again. Only the dashboard clears it; the settings page, for
      // example, leaves the mode on.
      model->host_notified = 1;
      if (model->host_netplay_hook) model->host_netplay_hook(1);
    }
  } else if (view == LauncherView::dashboard && model->host_notified) {
    model->host_notified = 0;
    if (model->host_netplay_hook) model->host_netplay_hook(0);
  }
  const int32_t previous = model->view;
  model->view = static_cast<int32_t>(view);
  // Choosing the netplay page again keeps a pending request; leaving it for any other page, the
  // lobby included, drops it.
  if (previous == static_cast<int32_t>(LauncherView::netplay) && view != LauncherView::netplay)
    model->connect_requested = 0;
}

bool lm_read_whole_file(const char* path, char** out, size_t* size) {
  return ini_read_file(path, out, size) == IniRead::kRead;
}

bool lm_copy_file(const char* from, const char* to) {
  if (!from || !to || !to[0]) return false;
  char* data = nullptr;
  size_t size = 0;
  // The source is in memory in full before the store begins, and the settings' size bound applies
  // to it.
  if (!lm_read_whole_file(from, &data, &size)) return false;
  const bool stored = duravur_atomic_file_store(to, data, size) != 0;
  std::free(data);
  return stored;
}

LmRead lm_read_file_bounded(const char* path, uint64_t max, uint8_t** out, size_t* size) {
  *out = nullptr;
  *size = 0;
  if (!path || !path[0]) return LmRead::unreadable;
  std::string bytes;
  if (!duravur_read_file_bounded(path, max, &bytes, nullptr, 0))
    return errno == EFBIG ? LmRead::too_large : LmRead::unreadable;
  const size_t n = bytes.size();
  // malloc(0) may return null, which would make an empty file look like a failed allocation.
  uint8_t* data = static_cast<uint8_t*>(std::malloc(n ? n : 1));
  if (!data) return LmRead::unreadable;
  std::memcpy(data, bytes.data(), n);
  *out = data;
  *size = n;
  return LmRead::ok;
}

bool lm_same_file(const char* a, const char* b) {
  struct stat sa, sb;
  // stat follows symbolic links, so a link and its target count as the same file. If either path
  // cannot be examined the answer is false.
  return a && b && stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool lm_path_readable(const char* path) {
  if (!path || !path[0]) return false;
  // A folder also opens read-only, so true does not promise a regular file. O_NOCTTY keeps a
  // terminal device from becoming the controlling terminal.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  close(fd);
  return true;
}

FILE* lm_open_regular_file(const char* path) {
  return path && path[0] ? duravur_open_regular_file(path, nullptr, 0) : nullptr;
}

void copy_str(char* dst, size_t size, const char* src) {
  if (!dst || size == 0) return;
  // At most size - 1 bytes of src are examined, so a longer source need not be terminated within
  // that range.
  const size_t n = src ? strnlen(src, size - 1) : 0;
  if (n) std::memcpy(dst, src, n);
  dst[n] = 0;
}

void lm_appendf(char* dst, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  vappend(dst, size, format, args);
  va_end(args);
}

void lm_appendf640(char* dst, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The size is fixed here, so dst must be an array of at least 640 bytes.
  vappend(dst, 640, format, args);
  va_end(args);
}
