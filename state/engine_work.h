// Background file work: engine workers (one thread, one job at a time, one
// owner), double-buffered host streams, the background file writer, and the
// safe file store that replaces a file only by renaming a synced temporary.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

typedef void (*DuravurJobFn)(void* arg);

struct DuravurWorker {
  SDL_Thread* thread;
  SDL_mutex* mutex;
  SDL_cond* cond;
  DuravurJobFn job;  // non-null: queued or running
  void* job_arg;
  uint32_t quit;
  uint64_t completed;
};

// CPU count used to decide whether workers exist; tests may override it
// (0 = ask SDL).
extern int g_duravur_cpu_count_override;

DuravurWorker* duravur_worker_create();
void duravur_worker_submit(DuravurWorker* w, DuravurJobFn job, void* arg);
void duravur_worker_wait_idle(DuravurWorker* w);
bool duravur_worker_busy(DuravurWorker* w);
void duravur_worker_destroy(DuravurWorker* w);

struct DuravurHostStream {
  FILE* file;  // owned by the creator; never closed here
  DuravurWorker* worker;
  DuravurHostStream* next;
  uint64_t capacity;
  uint64_t fill;
  uint64_t pending_len;
  uint32_t active_half;
  uint32_t write_ok;
  uint32_t failed;   // sticky
  uint32_t stopped;  // sticky; set with failed when a background write fails
  uint32_t in_flight;
  uint8_t* half[2];
  uint8_t* pending_data;
};

inline constexpr uint64_t kHostStreamHalf = 262144;

DuravurHostStream* duravur_host_stream_open(FILE* file);
void duravur_host_stream_write(DuravurHostStream* s, const void* data, size_t len);
int duravur_host_stream_destroy(DuravurHostStream* s);
int duravur_host_stream_flush_all();

typedef int (*DuravurStoreFn)(const char* path, const void* data, size_t len);
typedef void (*DuravurCompletionFn)(const char* path, const void* data, size_t len, void* context);

struct DuravurPersist {
  DuravurWorker* worker;  // created on the first store
  DuravurStoreFn store;
  DuravurCompletionFn completion;
  void* context;
  char* path;
  uint64_t len;
  uint8_t* committed;
  uint8_t* staging;
  uint32_t in_flight;
  uint32_t result;
  uint32_t failed;  // sticky
  uint32_t worker_attempted;
  char reason[160];  // why the last store failed, when the store says ("" otherwise)
};

DuravurPersist* duravur_persist_create(const char* path, DuravurStoreFn store, DuravurCompletionFn completion,
                                       void* context, const void* data, size_t len);
void duravur_persist_submit(DuravurPersist* p, const void* data);
int duravur_persist_poll(DuravurPersist* p);
int duravur_persist_destroy(DuravurPersist* p);

// Writes `len` bytes to a fresh temporary beside `path`, flushes and syncs it,
// renames it over `path` and syncs the directory. 1 on success; on failure the
// previous file is untouched and the temporary is removed. Only a missing or
// regular file is replaced: a symbolic link is followed to the regular file it
// names (the link stays), and anything else (directory, FIFO, device, socket,
// dangling link) is refused and left as it is.
int duravur_atomic_file_store(const char* path, const void* data, size_t len);
// The same, with the reason of a failure in `why` ("" on success).
int duravur_atomic_file_store_why(const char* path, const void* data, size_t len, char* why, size_t why_size);
// The same for a file kept outside the data folder, where a link in its
// place may name any file: only a missing or regular file is replaced, and a
// symbolic link is refused and left as it is, never followed.
int duravur_atomic_file_store_no_link(const char* path, const void* data, size_t len);
// The reason of the calling thread's last failed duravur_atomic_file_store
// or duravur_atomic_file_store_no_link.
const char* duravur_atomic_store_reason();
// Whether a store's reason already says that the old file stays ("...; left
// untouched", "...; previous file kept"), so that a caller's line need not
// say it again.
int duravur_store_reason_says_kept(const char* why);
// The temporary name used for attempt n by the calling thread:
// "<path>.tmp-<pid>-<thread>-<n>".
void duravur_atomic_temp_name(char* out, size_t out_size, const char* path, unsigned n);
// Removes, from `dir`, regular files named like the store's temporaries whose
// process no longer exists (left by a killed run); prints one line per folder
// when any were removed. For every symbolic link in `dir` to a regular file in
// another folder, that file's own such temporaries are removed there too (a
// store through the link made them beside the file). Returns how many.
int duravur_remove_stale_temps(const char* dir);
// A write past the file-size limit then fails with EFBIG (an ordinary,
// reported failure) instead of ending the process.
void duravur_store_ignore_file_size_signal();
// "a FIFO", "a directory", ... for a stat mode.
const char* duravur_file_type_name(unsigned mode);
