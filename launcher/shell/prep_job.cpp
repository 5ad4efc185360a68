/*
 * Hands the job in g_prep_job to a host callback on a detached thread and carries progress and the
 * outcome back through the same record. prep_spawn_thread starts prep_thread_main, which calls the
 * service for the job's kind; that service reports through prep_progress_cb and returns success or
 * failure. The outcome fields are written without the lock, so a reader must first see done under
 * g_prep_lock.
 */
#include "launcher/shell/prep_job.h"

#include <cstring>

#include "launcher/mod_provider.h"

PrepJob g_prep_job;
pthread_mutex_t g_prep_lock = PTHREAD_MUTEX_INITIALIZER;

namespace {

// Null selects pthread_create. There is no lock on it, so it must be set before a spawn that
// should use it.
PrepThreadCreateFn s_thread_create = nullptr;

void fail(PrepJob* job, const char* message) { copy_str(job->message, sizeof job->message, message); }

// Calls the host service of the job's kind; a missing one fails the job
// with a message naming it.
int run_host_service(PrepJob* job, int32_t kind, LauncherModel* owner) {
  constexpr int kPath = sizeof job->result_path;
  constexpr int kMessage = sizeof job->message;
  if (kind == kPrepModImport) {
    VantorLauncherCModProvider* provider = owner ? owner->mod_provider : nullptr;
    if (!provider || !provider->prepare_job) {
      fail(job, "No resource import callback.");
      return 0;
    }
    // The provider's return value is passed on as it is, while the other services are reduced to 1
    // or 0, so `ok` should be tested for non-zero and not for 1.
    return provider->prepare_job(provider->user_data, job->resource_id_a, job->resource_id_b, job->resource_id_c,
                                 job->resource_path, job->input_path, prep_progress_cb, job, job->message, kMessage);
  }
  switch (kind) {
    case kPrepRebuild:
    case kPrepFmvOptimize:
    case kPrepFmvTiming: {
      // A null owner is treated like a missing callback, so the job fails with a message and
      // nothing is dereferenced.
      LauncherJobFn fn = !owner                    ? nullptr
                         : kind == kPrepRebuild     ? owner->rebuild
                         : kind == kPrepFmvOptimize ? owner->pgo_optimize
                                                    : owner->fmv_timing_optimize;
      if (!fn) {
        fail(job, kind == kPrepRebuild       ? "No rebuild callback."
                  : kind == kPrepFmvOptimize ? "No PGO optimize callback."
                                             : "No FMV timing optimize callback.");
        return 0;
      }
      return fn(job->input_path, job->result_path, kPath, job->message, kMessage, prep_progress_cb, job) ? 1 : 0;
    }
    case kPrepToolchain:
      if (!owner || !owner->toolchain_ensure) {
        fail(job, "No toolchain ensure callback.");
        return 0;
      }
      // An empty archive path is handed over as null, which tells the host that no archive was
      // chosen.
      return owner->toolchain_ensure(job->toolchain_mode, job->zip_path[0] ? job->zip_path : nullptr, job->message,
                                     kMessage, prep_progress_cb, job)
                 ? 1
                 : 0;
    case kPrepBios:
      if (!owner || !owner->bios_prepare) {
        fail(job, "No BIOS prepare callback.");
        return 0;
      }
      return owner->bios_prepare(job->input_path, job->message, kMessage, prep_progress_cb, job) ? 1 : 0;
    default:  // disc preparation: kind 0 and every kind above 6
      // The service that takes a progress callback is preferred; with the plain one, the poll gets
      // no progress from this call.
      if (owner && owner->disc_prepare_progress)
        return owner->disc_prepare_progress(job->input_path, job->result_path, kPath, job->message, kMessage,
                                            prep_progress_cb, job)
                   ? 1
                   : 0;
      if (owner && owner->disc_prepare)
        return owner->disc_prepare(job->input_path, job->result_path, kPath, job->message, kMessage) ? 1 : 0;
      fail(job, "No prepare callback.");
      return 0;
  }
}

}  // namespace

void* prep_thread_main(void* arg) {
  PrepJob* job = static_cast<PrepJob*>(arg);
  // 1. The starter wrote the record before this thread existed.
  job->result_path[0] = 0;
  job->message[0] = 0;
  job->ok = 0;
  const int32_t kind = job->kind;
  LauncherModel* owner = job->owner;
  // 2. The host's work.
  const int ok = run_host_service(job, kind, owner);
  // A host that fills a whole buffer may leave no terminator, so the last byte is forced to zero:
  // at most 511 characters of path and 255 of message remain.
  job->result_path[sizeof job->result_path - 1] = 0;
  job->message[sizeof job->message - 1] = 0;
  job->ok = ok;
  // 3. Services that produce no path say "ok".
  if (ok && (kind == kPrepToolchain || kind == kPrepBios)) copy_str(job->result_path, sizeof job->result_path, "ok");
  // 4. Everything above is visible to the poll once it sees done.
  pthread_mutex_lock(&g_prep_lock);
  // This must be the worker's last write to the record, because once done is seen the record may
  // be collected and reused for another job.
  job->done = 1;
  pthread_mutex_unlock(&g_prep_lock);
  return nullptr;
}

void prep_progress_cb(void* job_arg, const char* text, float fraction) {
  PrepJob* job = static_cast<PrepJob*>(job_arg);
  if (!job) return;
  // The lock keeps the poll from reading a half-copied text or a fraction that belongs to another
  // text.
  pthread_mutex_lock(&g_prep_lock);
  job->progress = fraction;
  // An empty or null text keeps the previous one, so a host can update just the fraction.
  if (text && text[0]) copy_str(job->progress_text, sizeof job->progress_text, text);
  job->progress_dirty = 1;
  pthread_mutex_unlock(&g_prep_lock);
}

void prep_set_thread_create_for_test(PrepThreadCreateFn create) { s_thread_create = create; }

int prep_spawn_thread(LauncherModel* model) {
  pthread_t thread;
  const PrepThreadCreateFn create = s_thread_create ? s_thread_create : pthread_create;
  if (create(&thread, nullptr, prep_thread_main, &g_prep_job) != 0) {
    if (model) {
      // No worker will ever set done for this job, so the running flag is cleared here; otherwise
      // it would block later starts.
      model->job_running = 0;
      copy_str(model->status_text, sizeof model->status_text, "Failed to start prepare thread.");
      model->job_message[0] = 0;
    }
    return 0;
  }
  // Nobody joins the thread; done is how its end becomes known.
  pthread_detach(thread);
  return 1;
}
