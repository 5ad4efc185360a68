// Safe file store: exclusive temporary name, write, flush, fsync, rename,
// fsync of the directory. The target changes only through the rename, and
// only a regular file (or a missing one) is ever replaced.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/host_file.h"
#include "state/engine_work.h"

namespace {

thread_local char s_reason[320];

void set_reason(char* why, size_t why_size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(why, why_size, fmt, ap);
  va_end(ap);
}

void sync_parent_dir(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    fsync(fd);
    close(fd);
  }
}

bool write_all(int fd, const uint8_t* p, size_t len) {
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    len -= size_t(n);
  }
  return true;
}

// The temporary name's shape: "<target>.tmp-<pid>-<hex>-<n>". Returns the pid
// when `name` has that shape, else 0.
unsigned long temp_name_pid(const char* name) {
  const char* tag = nullptr;
  for (const char* p = std::strstr(name, ".tmp-"); p; p = std::strstr(p + 1, ".tmp-")) tag = p;
  if (!tag || tag == name) return 0;
  const char* p = tag + 5;
  char* end = nullptr;
  if (*p < '0' || *p > '9') return 0;
  unsigned long pid = std::strtoul(p, &end, 10);
  if (*end != '-' || pid == 0) return 0;
  p = end + 1;
  const char* hex = p;
  while ((*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f')) ++p;
  if (p == hex || *p != '-') return 0;
  ++p;
  const char* digits = p;
  while (*p >= '0' && *p <= '9') ++p;
  if (p == digits || *p) return 0;
  return pid;
}

}  // namespace

const char* duravur_file_type_name(unsigned mode) {
  switch (mode & S_IFMT) {
    case S_IFREG: return "a regular file";
    case S_IFDIR: return "a directory";
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "not a regular file";
  }
}

static int store_target(const char* path, bool follow_link, std::string* target, char* why, size_t why_size) {
  struct stat st;
  if (lstat(path, &st) != 0) {
    if (errno == ENOENT) {
      *target = path;
      return 1;
    }
    set_reason(why, why_size, "cannot examine the file: %s", std::strerror(errno));
    return 0;
  }
  if (S_ISREG(st.st_mode)) {
    *target = path;
    return 1;
  }
  if (!S_ISLNK(st.st_mode) || !follow_link) {
    set_reason(why, why_size, "it is %s, not a regular file; left untouched", duravur_file_type_name(st.st_mode));
    return 0;
  }
  // A symbolic link is followed: the file it names is replaced, the link stays.
  char resolved[PATH_MAX];
  if (!realpath(path, resolved)) {
    set_reason(why, why_size, "it is a symbolic link to a missing file (%s); left untouched", std::strerror(errno));
    return 0;
  }
  if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) {
    set_reason(why, why_size, "it is a symbolic link to %s, not to a regular file; left untouched",
               duravur_file_type_name(st.st_mode));
    return 0;
  }
  *target = resolved;
  return 1;
}

void duravur_atomic_temp_name(char* out, size_t out_size, const char* path, unsigned n) {
  // Process id and thread id keep concurrent stores of one path apart; the
  // process id also lets a later start remove what a killed process left.
  std::snprintf(out, out_size, "%s.tmp-%lu-%lx-%u", path, (unsigned long)getpid(),
                (unsigned long)syscall(SYS_gettid), n);
}

static int store(const char* path, bool follow_link, const void* data, size_t len, char* why, size_t why_size) {
  if (why && why_size) why[0] = 0;
  char dummy[8];
  if (!why || !why_size) {
    why = dummy;
    why_size = sizeof dummy;
  }
  if (!path || !*path || (!data && len > 0)) {
    set_reason(why, why_size, "invalid store request");
    return 0;
  }
  std::string target;
  if (!store_target(path, follow_link, &target, why, why_size)) return 0;
  // The replaced file keeps its permission bits.
  mode_t mode = 0666;
  struct stat st;
  bool existed = stat(target.c_str(), &st) == 0;
  if (existed) mode = st.st_mode & 07777;

  size_t cap = target.size() + 64;
  char* name = static_cast<char*>(std::malloc(cap));
  if (!name) {
    set_reason(why, why_size, "out of memory");
    return 0;
  }
  int fd = -1;
  for (unsigned n = 0; n < 16; ++n) {
    duravur_atomic_temp_name(name, cap, target.c_str(), n);
    fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0) {
    set_reason(why, why_size, "cannot create a temporary file: %s",
               errno == EEXIST ? "all temporary names in use" : std::strerror(errno));
    std::free(name);
    return 0;
  }
  if (existed) (void)fchmod(fd, mode);  // failing to keep the mode is no reason to fail
  const char* what = nullptr;
  int saved = 0;
  if (len > 0 && !write_all(fd, static_cast<const uint8_t*>(data), len))
    what = "write failed";
  else if (fsync(fd) != 0)
    what = "fsync failed";
  if (what) saved = errno;
  if (close(fd) != 0 && !what) {
    what = "close failed";
    saved = errno;
  }
  if (!what && rename(name, target.c_str()) != 0) {
    what = "rename failed";
    saved = errno;
  }
  if (what) {
    unlink(name);
    std::free(name);
    set_reason(why, why_size, "%s: %s; previous file kept", what, std::strerror(saved));
    return 0;
  }
  sync_parent_dir(target);
  std::free(name);
  return 1;
}

int duravur_atomic_file_store_why(const char* path, const void* data, size_t len, char* why, size_t why_size) {
  return store(path, true, data, len, why, why_size);
}

int duravur_atomic_file_store(const char* path, const void* data, size_t len) {
  return store(path, true, data, len, s_reason, sizeof s_reason);
}

int duravur_atomic_file_store_no_link(const char* path, const void* data, size_t len) {
  return store(path, false, data, len, s_reason, sizeof s_reason);
}

const char* duravur_atomic_store_reason() { return s_reason; }

int duravur_store_reason_says_kept(const char* why) {
  if (!why) return 0;
  const size_t n = std::strlen(why);
  for (const char* tail : {"; previous file kept", "; left untouched"}) {
    const size_t t = std::strlen(tail);
    if (n >= t && std::strcmp(why + n - t, tail) == 0) return 1;
  }
  return 0;
}

void duravur_store_ignore_file_size_signal() { signal(SIGXFSZ, SIG_IGN); }

// Removes, from `folder`, the store's temporaries whose process is gone; with
// a `target` name only the temporaries of that file. Prints one line when any
// were removed.
static int remove_dead_temps_in(const char* folder, const char* target) {
  DIR* d = opendir(folder);
  if (!d) return 0;
  int removed = 0;
  const unsigned long self = (unsigned long)getpid();
  const std::string prefix = target ? std::string(target) + ".tmp-" : std::string();
  while (struct dirent* e = readdir(d)) {
    if (target && std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
    const unsigned long pid = temp_name_pid(e->d_name);
    if (!pid || pid == self || pid > (unsigned long)INT_MAX) continue;
    if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;  // its process may still be writing
    std::string p = std::string(folder) + "/" + e->d_name;
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlink(p.c_str()) == 0) ++removed;
  }
  closedir(d);
  if (removed)
    std::fprintf(stderr, "[store] removed %d temporary file(s) left in %s by ended processes\n", removed,
                 duravur_shown_text(folder).c_str());
  return removed;
}

int duravur_remove_stale_temps(const char* dir) {
  const char* folder = dir && *dir ? dir : ".";
  int removed = remove_dead_temps_in(folder, nullptr);
  // A store through a symbolic link makes its temporary beside the file the
  // link names, which may be in another folder: those are removed there (and
  // only the temporaries of that file).
  DIR* d = opendir(folder);
  if (!d) return removed;
  char here[PATH_MAX];
  const bool have_here = realpath(folder, here) != nullptr;
  while (struct dirent* e = readdir(d)) {
    std::string p = std::string(folder) + "/" + e->d_name;
    struct stat st;
    char resolved[PATH_MAX];
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || !realpath(p.c_str(), resolved)) continue;
    if (stat(resolved, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    char* slash = std::strrchr(resolved, '/');
    if (!slash) continue;
    std::string name = slash + 1;
    std::string parent = slash == resolved ? std::string("/") : std::string(resolved, size_t(slash - resolved));
    if (have_here && parent == here) continue;  // already covered above
    removed += remove_dead_temps_in(parent.c_str(), name.c_str());
  }
  closedir(d);
  return removed;
}
