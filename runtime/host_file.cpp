// Regular-file opening and whole-line reading for the user's text files.
#include "runtime/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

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
