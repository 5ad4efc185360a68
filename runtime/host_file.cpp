// Regular-file opening, bounded reading and whole-line reading for the
// user's files.
#include "runtime/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

static const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "a special file";
}

FILE* duravur_open_regular_file(const char* path, char* err, size_t err_size) {
  if (err && err_size) err[0] = 0;
  if (!path || !*path) {
    if (err && err_size) std::snprintf(err, err_size, "no path");
    errno = ENOENT;
    return nullptr;
  }
  // O_NONBLOCK: opening a FIFO for reading must not wait for a writer; the
  // file type is checked on the open descriptor, so nothing can swap it.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    const int e = errno;
    if (err && err_size) std::snprintf(err, err_size, "%s", std::strerror(e));
    errno = e;
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    const int e = errno;
    if (err && err_size) std::snprintf(err, err_size, "%s", std::strerror(e));
    close(fd);
    errno = e;
    return nullptr;
  }
  if (!S_ISREG(st.st_mode)) {
    if (err && err_size) std::snprintf(err, err_size, "not a regular file (%s)", kind_of(st.st_mode));
    close(fd);
    errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    return nullptr;
  }
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* f = fdopen(fd, "rb");
  if (!f) {
    const int e = errno;
    if (err && err_size) std::snprintf(err, err_size, "%s", std::strerror(e));
    close(fd);
    errno = e;
  }
  return f;
}

// Tells on stderr that a file is over its bound, once for each file and size:
// the settings are read by the runner and the game layer alike, and the user
// needs to hear it once, by whatever name each reader gives it. A file is
// known by its inode and its change time, since a file removed and another
// made in its place may be given the same inode.
static void tell_too_large(const char* path, const struct stat& st, const char* reason) {
  struct Told {
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec changed;
  };
  static std::mutex s_lock;
  static std::vector<Told> s_told;
  {
    std::lock_guard<std::mutex> hold(s_lock);
    for (const Told& t : s_told)
      if (t.dev == st.st_dev && t.ino == st.st_ino && t.size == st.st_size &&
          t.changed.tv_sec == st.st_ctim.tv_sec && t.changed.tv_nsec == st.st_ctim.tv_nsec)
        return;
    s_told.push_back({st.st_dev, st.st_ino, st.st_size, st.st_ctim});
  }
  std::fprintf(stderr, "[file] %s: %s\n", duravur_shown_text(path).c_str(), reason);
}

int duravur_read_file_bounded(const char* path, uint64_t max_bytes, std::string* content, char* err,
                              size_t err_size) {
  content->clear();
  FILE* f = duravur_open_regular_file(path, err, err_size);
  if (!f) return 0;
  struct stat st;
  if (fstat(fileno(f), &st) != 0) {
    const int e = errno;
    if (err && err_size) std::snprintf(err, err_size, "%s", std::strerror(e));
    std::fclose(f);
    errno = e;
    return 0;
  }
  // The size is judged before anything is read (a sparse file of gigabytes
  // costs nothing to refuse), and again while reading, for a file that grows
  // meanwhile: never more than one byte past the bound is read.
  uint64_t size = uint64_t(st.st_size);
  bool too_large = size > max_bytes;
  if (!too_large) {
    try {
      content->resize(size_t(size));
    } catch (const std::bad_alloc&) {
      std::fclose(f);
      if (err && err_size) std::snprintf(err, err_size, "out of memory");
      errno = ENOMEM;
      return 0;
    }
    size_t got = std::fread(content->data(), 1, content->size(), f);
    if (got == content->size() && !std::ferror(f)) {
      char more[4096];
      size_t extra;
      while (got <= max_bytes && (extra = std::fread(more, 1, sizeof more, f)) > 0) {
        content->append(more, extra);
        got += extra;
      }
    }
    content->resize(got);
    if (got > max_bytes) {
      too_large = true;
      size = got;
      if (fstat(fileno(f), &st) == 0 && uint64_t(st.st_size) > size) size = uint64_t(st.st_size);
    }
  }
  if (too_large) {
    char reason[160];
    std::snprintf(reason, sizeof reason, "it is %llu bytes, more than this program reads there (%llu); it was not read",
                  (unsigned long long)size, (unsigned long long)max_bytes);
    if (err && err_size) std::snprintf(err, err_size, "%s", reason);
    tell_too_large(path, st, reason);
    std::fclose(f);
    content->clear();
    content->shrink_to_fit();
    errno = EFBIG;
    return 0;
  }
  const bool bad = std::ferror(f);
  const int e = errno;
  std::fclose(f);
  if (bad) {
    if (err && err_size) std::snprintf(err, err_size, "read error: %s", std::strerror(e));
    content->clear();
    errno = e ? e : EIO;
    return 0;
  }
  return 1;
}

// A stream over bytes already read: the reading happened, bounded, when it
// was opened.
namespace {
struct ReadBytes {
  std::string data;
  size_t pos = 0;
};

ssize_t read_bytes_read(void* cookie, char* buf, size_t size) {
  ReadBytes* r = static_cast<ReadBytes*>(cookie);
  const size_t n = std::min(size, r->data.size() - r->pos);
  std::memcpy(buf, r->data.data() + r->pos, n);
  r->pos += n;
  return ssize_t(n);
}

int read_bytes_close(void* cookie) {
  delete static_cast<ReadBytes*>(cookie);
  return 0;
}
}  // namespace

FILE* duravur_open_bounded_file(const char* path, uint64_t max_bytes, char* err, size_t err_size) {
  ReadBytes* r = new (std::nothrow) ReadBytes;
  if (!r) {
    if (err && err_size) std::snprintf(err, err_size, "out of memory");
    errno = ENOMEM;
    return nullptr;
  }
  if (!duravur_read_file_bounded(path, max_bytes, &r->data, err, err_size)) {
    const int e = errno;
    delete r;
    errno = e;
    return nullptr;
  }
  cookie_io_functions_t io{};
  io.read = read_bytes_read;
  io.close = read_bytes_close;
  FILE* f = fopencookie(r, "rb", io);
  if (!f) {
    delete r;
    if (err && err_size) std::snprintf(err, err_size, "out of memory");
    errno = ENOMEM;
  }
  return f;
}

int duravur_output_refused(const char* path, char* err, size_t err_size) {
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0 || S_ISREG(st.st_mode)) return 0;
  if (err && err_size) std::snprintf(err, err_size, "not a regular file (%s)", kind_of(st.st_mode));
  errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  return 1;
}

// Opens path for writing without ever waiting for a reader; with
// regular_only, only a regular file (or a new one).
static FILE* open_for_writing(const char* path, const char* mode, bool regular_only, char* err, size_t err_size) {
  if (err && err_size) err[0] = 0;
  auto failed = [&](int e, int fd) -> FILE* {
    if (err && err_size && !err[0]) std::snprintf(err, err_size, "%s", std::strerror(e));
    if (fd >= 0) close(fd);
    errno = e;
    return nullptr;
  };
  if (!path || !*path) {
    if (err && err_size) std::snprintf(err, err_size, "no path");
    return failed(ENOENT, -1);
  }
  // What is there already is looked at first: a device is never opened.
  if (regular_only && duravur_output_refused(path, err, err_size)) return failed(errno, -1);
  const bool append = mode && mode[0] == 'a';
  // O_NONBLOCK: a FIFO put in its place since is refused at once (ENXIO
  // without a reader, by its type below with one), never waited on.
  const int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : 0), 0666);
  if (fd < 0) {
    const int e = errno;
    if (e == ENXIO && regular_only) duravur_output_refused(path, err, err_size);
    return failed(e, -1);
  }
  struct stat st;
  if (fstat(fd, &st) != 0) return failed(errno, fd);
  if (regular_only && !S_ISREG(st.st_mode)) {
    if (err && err_size) std::snprintf(err, err_size, "not a regular file (%s)", kind_of(st.st_mode));
    return failed(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, fd);
  }
  // Emptied only now that it is known to be a regular file.
  if (!append && S_ISREG(st.st_mode) && ftruncate(fd, 0) != 0) return failed(errno, fd);
  const int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  FILE* f = fdopen(fd, append ? "a" : "w");
  if (!f) return failed(errno, fd);
  return f;
}

FILE* duravur_open_output_file(const char* path, const char* mode, char* err, size_t err_size) {
  return open_for_writing(path, mode, true, err, err_size);
}

FILE* duravur_open_trace_file(const char* path, const char* mode) {
  return open_for_writing(path, mode, false, nullptr, 0);
}

int duravur_read_whole_line(FILE* f, std::string* line, size_t max, bool* too_long) {
  line->clear();
  *too_long = false;
  bool any = false;
  int c;
  while ((c = std::getc(f)) != EOF) {
    any = true;
    if (c == '\n') break;
    if (line->size() < max + 1)  // one more, to see a carriage return before the line feed
      line->push_back(char(c));
    else
      *too_long = true;
  }
  if (!line->empty() && line->back() == '\r' && !*too_long) line->pop_back();
  if (line->size() > max) {
    line->resize(max);
    *too_long = true;
  }
  return any ? 1 : 0;
}

// Length of the UTF-8 sequence at p (2..4) when it is well formed and not a
// C1 control character, else 0.
static size_t utf8_printable_length(const unsigned char* p) {
  const unsigned char c = p[0];
  const size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
  if (n == 0) return 0;
  uint32_t cp = c & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[i] & 0x3F);
  }
  static constexpr uint32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  if (cp >= 0x80 && cp <= 0x9F) return 0;  // C1 controls (CSI, OSC ...)
  return n;
}

std::string duravur_shown_text(const char* text) {
  std::string out;
  if (!text) return out;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  while (*p) {
    if (*p >= 0x20 && *p < 0x7F) {
      out += char(*p++);
      continue;
    }
    if (const size_t n = *p >= 0x80 ? utf8_printable_length(p) : 0) {
      out.append(reinterpret_cast<const char*>(p), n);
      p += n;
      continue;
    }
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\x%02x", unsigned(*p++));
    out += esc;
  }
  return out;
}

std::string duravur_shown_prefix(const std::string& shown, size_t max) {
  size_t len = shown.size();
  if (len > max) {
    len = max;
    while (len > 0 && (static_cast<unsigned char>(shown[len]) & 0xC0) == 0x80) --len;
    const size_t escape = len > 0 ? shown.rfind("\\x", len - 1) : std::string::npos;
    if (escape != std::string::npos && escape + 4 > len) len = escape;
  }
  return shown.substr(0, len);
}
