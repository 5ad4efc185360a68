// Double-buffered host streams: one half fills while the other is written by
// the stream's worker (or inline without one).
#include <cstdlib>
#include <cstring>

#include "state/engine_work.h"

// Written bytes are copied into one half of a stream's buffer; a full half goes to the worker
// while filling goes on in the other. The previous half is collected before the next is started,
// so a stream has at most one write in flight, and a failed write shows up at that collection.
// Open streams form a list that the flush walks and the exit hook empties.
static DuravurHostStream* s_streams;
static bool s_exit_registered;

static void write_job(void* arg) {
  DuravurHostStream* s = static_cast<DuravurHostStream*>(arg);
  size_t n = std::fwrite(s->pending_data, 1, size_t(s->pending_len), s->file);
  s->write_ok = (n == s->pending_len && !std::ferror(s->file)) ? 1u : 0u;
}

// Collects the half in flight; false when its write failed (the stream stops).
static bool stream_collect(DuravurHostStream* s) {
  if (!s->in_flight) return true;
  // The wait must come before write_ok is read, because write_job sets it on the worker.
  duravur_worker_wait_idle(s->worker);
  s->pending_len = 0;
  s->in_flight = 0;
  if (!s->write_ok) {
    s->failed = 1;
    s->stopped = 1;
    return false;
  }
  return true;
}

static void stream_start(DuravurHostStream* s) {
  // Callers collect first: the pending fields overwritten below belong to the job until it has
  // ended.
  if (s->stopped || s->fill == 0) return;
  s->pending_len = s->fill;
  s->fill = 0;
  s->pending_data = s->half[s->active_half];
  s->active_half ^= 1u;
  s->write_ok = 0;
  s->in_flight = 1;
  if (s->worker)
    duravur_worker_submit(s->worker, write_job, s);
  else
    write_job(s);
}

static void stream_unlink(DuravurHostStream* s) {
  // Walking the links rather than the nodes lets the head be removed like any other entry.
  for (DuravurHostStream** pp = &s_streams; *pp; pp = &(*pp)->next) {
    if (*pp == s) {
      *pp = s->next;
      return;
    }
  }
}

static void drain_at_exit() {
  // Destroy unlinks the stream it is given, so the head moves on and the loop ends.
  while (s_streams) {
    if (!duravur_host_stream_destroy(s_streams)) std::fprintf(stderr, "[host-stream] file write failed at exit\n");
  }
}

DuravurHostStream* duravur_host_stream_open(FILE* file) {
  if (!s_exit_registered) {
    if (std::atexit(drain_at_exit) != 0) return nullptr;
    s_exit_registered = true;
  }
  // The record and both halves share one zeroed block, so a single free releases them all.
  size_t total = sizeof(DuravurHostStream) + 2 * kHostStreamHalf;
  uint8_t* mem = static_cast<uint8_t*>(std::calloc(1, total));
  if (!mem) return nullptr;
  DuravurHostStream* s = reinterpret_cast<DuravurHostStream*>(mem);
  s->file = file;
  s->capacity = kHostStreamHalf;
  s->half[0] = mem + sizeof(DuravurHostStream);
  s->half[1] = s->half[0] + kHostStreamHalf;
  s->worker = duravur_worker_create();
  s->next = s_streams;
  s_streams = s;
  return s;
}

void duravur_host_stream_write(DuravurHostStream* s, const void* data, size_t len) {
  if (!s || s->failed) return;
  const uint8_t* src = static_cast<const uint8_t*>(data);
  while (len > 0) {
    // With 10 bytes of room and 25 to write, 10 complete this half, it is handed over, and 15
    // start the other.
    size_t room = size_t(s->capacity - s->fill);
    size_t n = len < room ? len : room;
    std::memcpy(s->half[s->active_half] + s->fill, src, n);
    s->fill += n;
    src += n;
    len -= n;
    if (s->fill == s->capacity) {
      if (!stream_collect(s)) return;
      if (s->stopped) return;
      stream_start(s);
    }
  }
}

// Returns 1 only when everything was written and flushed, 0 for null. The FILE is flushed but not
// closed here.
int duravur_host_stream_destroy(DuravurHostStream* s) {
  if (!s) return 0;
  int result;
  if (!stream_collect(s)) {
    result = 0;
  } else if (s->stopped) {
    result = 0;
  } else {
    result = 1;
    if (s->fill > 0) {
      stream_start(s);
      if (!stream_collect(s)) result = 0;
    }
  }
  if (std::fflush(s->file) != 0 || std::ferror(s->file)) {
    s->failed = 1;
    result = 0;
  } else if (s->failed) {
    result = 0;
  }
  // The worker goes before the memory, since its job holds a pointer to the stream.
  duravur_worker_destroy(s->worker);
  stream_unlink(s);
  std::free(s);
  return result;
}

int duravur_host_stream_flush_all() {
  int all_good = 1;
  for (DuravurHostStream* s = s_streams; s; s = s->next) {
    // First the half already in flight, then the partly filled one; a failing stream does not keep
    // the others from being flushed.
    bool good = stream_collect(s);
    if (!s->stopped) {
      stream_start(s);
      if (!stream_collect(s)) good = false;
    }
    if (std::fflush(s->file) != 0 || std::ferror(s->file)) {
      s->failed = 1;
      good = false;
    }
    if (s->failed || s->fill > 0) good = false;
    if (!good) all_good = 0;
  }
  return all_good;
}
