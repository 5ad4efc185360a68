// Safe file store: exclusive temporary name, write, flush, fsync, rename,
// fsync of the directory. The target changes only through the rename.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "state/engine_work.h"

void duravur_atomic_temp_name(char* out, size_t out_size, const char* path, unsigned n) {
  // Process id and thread id keep concurrent stores of one path apart.
  std::snprintf(out, out_size, "%s.tmp-%lu-%lx-%u", path, (unsigned long)getpid(),
                (unsigned long)syscall(SYS_gettid), n);
}

static void sync_parent_dir(const char* path) {
  std::string dir(path);
  size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

int duravur_atomic_file_store(const char* path, const void* data, size_t len) {
  if (!path || !*path || (!data && len > 0)) return 0;
  size_t cap = std::strlen(path) + 64;
  char* name = static_cast<char*>(std::malloc(cap));
  if (!name) return 0;
  FILE* f = nullptr;
  for (unsigned n = 0; n < 16; ++n) {
    duravur_atomic_temp_name(name, cap, path, n);
    f = std::fopen(name, "wbx");
    if (f || errno != EEXIST) break;
  }
  if (!f) {
    std::free(name);
    return 0;
  }
  bool ok = true;
  if (len > 0 && std::fwrite(data, 1, len, f) != len) ok = false;
  if (ok && std::fflush(f) != 0) ok = false;
  if (ok && fsync(fileno(f)) != 0) ok = false;
  if (!ok) {
    std::fclose(f);
    std::remove(name);
    std::free(name);
    return 0;
  }
  if (std::fclose(f) != 0 || std::rename(name, path) != 0) {
    std::remove(name);
    std::free(name);
    return 0;
  }
  sync_parent_dir(path);
  std::free(name);
  return 1;
}
