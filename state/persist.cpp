// Background file writer: a committed and a staging copy of a small file
// image; the staging copy is stored on a worker through the store callback.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "state/engine_work.h"

// Writes a small file image in the background while its owner carries on. Submit copies the new
// image into the staging half and hands it to a worker, the job stores it and leaves a result, and
// poll later turns that result into a commit or a failure on the calling side. The committed half
// changes only in poll after a good store, so it holds the starting image or the last one stored.
// One store is in flight at a time, and destroy collects it before freeing.
static void persist_job(void* arg) {
  DuravurPersist* p = static_cast<DuravurPersist*>(arg);
  p->result = p->store(p->path, p->staging, size_t(p->len)) ? 1u : 0u;
  const char* why = !p->result && p->store == duravur_atomic_file_store ? duravur_atomic_store_reason() : "";
  std::snprintf(p->reason, sizeof p->reason, "%s", why);
}

DuravurPersist* duravur_persist_create(const char* path, DuravurStoreFn store, DuravurCompletionFn completion,
                                       void* context, const void* data, size_t len) {
  if (!path || !store) return nullptr;
  // One zeroed block holds the record and both images, so freeing p frees them too; without data
  // the committed image starts as zeros.
  uint8_t* mem = static_cast<uint8_t*>(std::calloc(1, sizeof(DuravurPersist) + 2 * len));
  if (!mem) return nullptr;
  DuravurPersist* p = reinterpret_cast<DuravurPersist*>(mem);
  p->path = strdup(path);
  if (!p->path) {
    std::free(mem);
    return nullptr;
  }
  p->store = store;
  p->completion = completion;
  p->context = context;
  p->len = len;
  p->committed = mem + sizeof(DuravurPersist);
  p->staging = p->committed + len;
  if (data && len) std::memcpy(p->committed, data, len);
  return p;
}

void duravur_persist_submit(DuravurPersist* p, const void* data) {
  if (!p) return;
  if (!p->worker_attempted) {
    p->worker_attempted = 1;
    p->worker = duravur_worker_create();
  }
  // A store still running owns the staging copy: finish and collect it
  // before the new image overwrites it.
  if (p->in_flight) {
    duravur_worker_wait_idle(p->worker);
    duravur_persist_poll(p);
  }
  std::memcpy(p->staging, data, size_t(p->len));
  p->in_flight = 1;
  p->result = 0;
  if (p->worker)
    duravur_worker_submit(p->worker, persist_job, p);
  else
    persist_job(p);
}

int duravur_persist_poll(DuravurPersist* p) {
  if (!p) return 0;
  if (p->in_flight) {
    if (p->worker && duravur_worker_busy(p->worker)) return p->failed ? 0 : 1;
    duravur_worker_wait_idle(p->worker);
    p->in_flight = 0;
    if (p->result == 0) {
      // A failure sticks: nothing here clears it, so later polls return 0.
      p->failed = 1;
      return 0;
    }
    std::memcpy(p->committed, p->staging, size_t(p->len));
    if (p->completion) p->completion(p->path, p->committed, size_t(p->len), p->context);
  }
  return p->failed ? 0 : 1;
}

int duravur_persist_destroy(DuravurPersist* p) {
  if (!p) return 1;
  duravur_worker_wait_idle(p->worker);
  int r = duravur_persist_poll(p);
  duravur_worker_destroy(p->worker);
  std::free(p->path);
  std::free(p);
  return r;
}
