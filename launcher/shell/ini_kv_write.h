// The INI helpers every launcher-side settings file shares: reading a whole
// file, storing a whole file safely, the ASCII case-blind compare, and the
// one-line writer that changes exactly one key of one section and keeps every
// other line where it was.
#pragma once

#include <cstddef>

// How reading a whole file went.
enum class IniRead {
  kRead,        // the bytes are in *out
  kMissing,     // no such file: a writer may create it
  kUnreadable,  // it exists but cannot be read (a folder, a FIFO, a link loop,
                // a read error): a writer must leave it as it is
};

// Reads a regular file whole into a heap buffer with a terminating NUL (the
// caller frees it). A FIFO, device or folder is refused without reading from
// it, and so is a file over the settings' bound (kReadMaxSettings: unreadable,
// told once with its name and size). On failure *out is null, *size 0, and
// `why` (when given) holds the reason.
IniRead ini_read_file(const char* path, char** out, size_t* size, char* why = nullptr, size_t why_size = 0);

// The whole file and its length, or null and 0 when it cannot be read.
char* ini_read_whole(const char* path, size_t* size);

// 1 when `word` has exactly `length` characters and they equal the first
// `length` characters of `text`, ignoring ASCII case; else 0.
int ieq(const char* text, size_t length, const char* word);

// Stores `len` bytes as the whole file through the safe store (temporary,
// sync, rename). 1 when stored. A failure keeps the old file and prints one
// "[launcher]" line naming the file and the reason; `why` (when given)
// receives the reason too.
int ini_store_whole(const char* path, const char* data, size_t len, char* why = nullptr, size_t why_size = 0);

// Rewrites the line `key = value` of [section] in the file at `path`
// (created when missing); a null value writes an empty one. 1 when the file
// was written; 0 when it was left as it was (it exists but cannot be read, or
// the store failed), with one "[launcher]" line saying why.
int launcher_ini_kv_write(const char* path, const char* section, const char* key, const char* value);
