// Files a reader must refuse without reading them or waiting on them, made at
// a given path: a directory, a FIFO, and a symbolic link to itself (a file
// that exists but cannot be opened, even by root). Each case knows the reason
// the readers give and checks afterwards that the thing is still as it was.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

enum class Unreadable { kDirectory, kFifo, kLinkLoop };
inline constexpr Unreadable kUnreadableKinds[] = {Unreadable::kDirectory, Unreadable::kFifo, Unreadable::kLinkLoop};

inline const char* unreadable_name(Unreadable k) {
  return k == Unreadable::kDirectory ? "directory" : k == Unreadable::kFifo ? "FIFO" : "symbolic-link loop";
}

// The reason text of duravur_open_regular_file for the case.
inline const char* unreadable_reason(Unreadable k) {
  return k == Unreadable::kDirectory ? "not a regular file (a directory)"
         : k == Unreadable::kFifo    ? "not a regular file (a FIFO)"
                                     : "Too many levels of symbolic links";
}

inline bool make_unreadable(Unreadable k, const std::string& path) {
  unlink(path.c_str());
  rmdir(path.c_str());
  switch (k) {
    case Unreadable::kDirectory: return mkdir(path.c_str(), 0755) == 0;
    case Unreadable::kFifo: return mkfifo(path.c_str(), 0644) == 0;
    case Unreadable::kLinkLoop: return symlink(path.c_str(), path.c_str()) == 0;
  }
  return false;
}

// Still the same kind of thing (nothing was written or renamed over it).
inline bool unreadable_unchanged(Unreadable k, const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  switch (k) {
    case Unreadable::kDirectory: return S_ISDIR(st.st_mode);
    case Unreadable::kFifo: return S_ISFIFO(st.st_mode);
    case Unreadable::kLinkLoop: {
      char target[4096];
      const ssize_t n = readlink(path.c_str(), target, sizeof target);
      return S_ISLNK(st.st_mode) && n == ssize_t(path.size()) && path.compare(0, path.size(), target, size_t(n)) == 0;
    }
  }
  return false;
}

// What a bounded reader refuses: each kind above, then (the last case) a good
// file grown, sparse, one byte past the bound.
inline constexpr int kRefusedCases = 4;
inline const char* refused_case_name(int c) {
  return c == kRefusedCases - 1 ? "over the bound" : unreadable_name(kUnreadableKinds[c]);
}
// Makes case c at path; `make_good` writes the good file for the last case.
template <class MakeGood>
inline bool make_refused(int c, const std::string& path, uint64_t bound, MakeGood make_good) {
  if (c < kRefusedCases - 1) return make_unreadable(kUnreadableKinds[c], path);
  std::error_code e;
  if (!make_good()) return false;
  std::filesystem::resize_file(path, bound + 1, e);
  return !e;
}
inline bool refused_unchanged(int c, const std::string& path, uint64_t bound) {
  if (c < kRefusedCases - 1) return unreadable_unchanged(kUnreadableKinds[c], path);
  std::error_code e;
  return std::filesystem::file_size(path, e) == bound + 1 && !e;
}
