// Engine workers: one thread per owner running at most one job at a time.
#include "state/engine_work.h"

#include <cstdlib>

// Each worker is a heap object whose job pointer is the whole hand-off: submit waits until it is
// null and sets it, worker_main runs the job and nulls it, and both sides wake on the same
// broadcast. Creation returns null on a single CPU or a failed allocation, so callers need a path
// without a worker; submit, unlike the other calls, accepts no null.
int g_duravur_cpu_count_override = 0;

static int worker_main(void* data) {
  DuravurWorker* w = static_cast<DuravurWorker*>(data);
  SDL_LockMutex(w->mutex);
  for (;;) {
    if (w->quit) break;  // tested before any posted job
    if (w->job) {
      DuravurJobFn job = w->job;
      void* arg = w->job_arg;
      // The job runs unlocked, so duravur_worker_busy can answer at once while it works.
      SDL_UnlockMutex(w->mutex);
      job(arg);
      SDL_LockMutex(w->mutex);
      w->completed++;
      // Cleared only after the job has returned: a null job tells waiters that its results are
      // complete.
      w->job = nullptr;
      w->job_arg = nullptr;
      SDL_CondBroadcast(w->cond);
    } else {
      SDL_CondWait(w->cond, w->mutex);
    }
  }
  SDL_UnlockMutex(w->mutex);
  return 0;
}

DuravurWorker* duravur_worker_create() {
  int cpus = g_duravur_cpu_count_override > 0 ? g_duravur_cpu_count_override : SDL_GetCPUCount();
  if (cpus <= 1) return nullptr;
  DuravurWorker* w = static_cast<DuravurWorker*>(std::calloc(1, sizeof(DuravurWorker)));
  if (!w) return nullptr;
  w->mutex = SDL_CreateMutex();
  w->cond = w->mutex ? SDL_CreateCond() : nullptr;
  if (w->cond) w->thread = SDL_CreateThread(worker_main, "Duravur engine work", w);
  if (!w->thread) {
    if (w->cond) SDL_DestroyCond(w->cond);
    if (w->mutex) SDL_DestroyMutex(w->mutex);
    std::free(w);
    return nullptr;
  }
  return w;
}

void duravur_worker_wait_idle(DuravurWorker* w) {
  if (!w) return;
  SDL_LockMutex(w->mutex);
  while (w->job) SDL_CondWait(w->cond, w->mutex);
  SDL_UnlockMutex(w->mutex);
}

void duravur_worker_submit(DuravurWorker* w, DuravurJobFn job, void* arg) {
  SDL_LockMutex(w->mutex);
  while (w->job) SDL_CondWait(w->cond, w->mutex);
  w->job_arg = arg;
  w->job = job;
  SDL_CondBroadcast(w->cond);
  SDL_UnlockMutex(w->mutex);
}

bool duravur_worker_busy(DuravurWorker* w) {
  if (!w) return false;
  SDL_LockMutex(w->mutex);
  bool busy = w->job != nullptr;
  SDL_UnlockMutex(w->mutex);
  return busy;
}

void duravur_worker_destroy(DuravurWorker* w) {
  if (!w) return;
  // Draining comes first because worker_main tests quit before job and would drop a queued one.
  duravur_worker_wait_idle(w);
  SDL_LockMutex(w->mutex);
  w->quit = 1;
  SDL_CondBroadcast(w->cond);
  SDL_UnlockMutex(w->mutex);
  SDL_WaitThread(w->thread, nullptr);
  SDL_DestroyCond(w->cond);
  SDL_DestroyMutex(w->mutex);
  std::free(w);
}
