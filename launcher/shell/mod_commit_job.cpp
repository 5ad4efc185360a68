/*
 * Prepares the mod provider's content for a ROM and hands the commit to a worker thread when it
 * cannot be settled at once. prepare_if_changed and launcher_launch_commit share one preparation
 * record and arm the same job; start then creates the thread, and run calls the commit there. The
 * result and error text are written before the atomic done flag, so another thread may read them
 * once it has seen done, while progress and message are shared under the mutex. Exceptions from
 * the commit and prepare callbacks are turned into error texts.
 */
#include "launcher/shell/mod_commit_job.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

#include "launcher/shell/content_select.h"
#include "launcher/shell/launcher_model.h"

LauncherModPreparation* s_launch_commit = nullptr;

namespace {

constexpr const char* kFailed = "The mod operation failed.";
LauncherCommitThreadFn s_thread_create = nullptr;

// Copies text into a buffer of `size` bytes, cutting a longer text.
void cut_copy(char* out, size_t size, const char* text) {
  // The size must be at least 1, or size - 1 would wrap. A 1024-byte buffer takes at most 1023
  // bytes of text, and a null text gives an empty string.
  const size_t n = text ? std::min(std::strlen(text), size - 1) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

const char* provider_error(const char* (*last_error)(void*), void* ud) {
  // A null callback, a null result and an empty string all end in kFailed, so a failure has some
  // text to show.
  const char* e = last_error ? last_error(ud) : nullptr;
  return e && *e ? e : kFailed;
}

}  // namespace

void launcher_commit_set_thread_create_for_test(LauncherCommitThreadFn fn) { s_thread_create = fn; }

void LauncherModCommitJob::run() {
  try {
    // The async form wins when both are set. Only it receives report, so a plain commit can
    // neither show progress nor notice a cancel. With neither set the result is 0, a failure.
    const int result = commit_async ? commit_async(user_data, rom_path.c_str(), &LauncherModCommitJob::report, this)
                                    : (commit ? commit(user_data) : 0);
    ok = result != 0;
    if (!ok) cut_copy(error, sizeof error, provider_error(last_error, user_data));
  } catch (const std::exception& e) {
    ok = false;
    cut_copy(error, sizeof error, e.what()[0] ? e.what() : kFailed);
  } catch (...) {
    ok = false;
    cut_copy(error, sizeof error, "The mod operation raised an exception.");
  }
  done = true;
}

void LauncherModCommitJob::start() {
  start_pending = false;
  try {
    if (s_thread_create) {
      // Thrown so that a refusing hook takes the same path as std::thread, which reports a failed
      // start with system_error.
      if (!s_thread_create(&thread, this)) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    } else {
      thread = std::thread([this] { run(); });
    }
  } catch (const std::exception& e) {
    ok = false;
    cut_copy(error, sizeof error, e.what()[0] ? e.what() : kFailed);
    // No worker exists to set done here; without this line the job would stay unfinished for good.
    done = true;
  } catch (...) {
    ok = false;
    cut_copy(error, sizeof error, kFailed);
    done = true;
  }
}

int LauncherModCommitJob::report(void* job_ptr, float value, const char* text) {
  auto* job = static_cast<LauncherModCommitJob*>(job_ptr);
  // Tested before the lock and again after storing, so a cancel that arrives in between is still
  // answered by this call.
  if (job->cancel_requested) return 0;
  std::lock_guard<std::mutex> lock(job->mutex);
  // A value outside 0 to 1, such as 1.5, becomes -1, which is also what arm sets before the first
  // report.
  job->progress = (value >= 0.0f && value <= 1.0f) ? value : -1.0f;  // NaN fails both tests
  cut_copy(job->message, sizeof job->message, text);
  return job->cancel_requested ? 0 : 1;
}

void LauncherModCommitJob::arm(const VantorLauncherCModProvider* provider, const char* path) {
  // Assigned first because the allocation can throw; active is then still false and the job does
  // not count as running.
  rom_path = path ? path : "";
  // The callbacks are copied, so the worker does not read the provider struct. What user_data
  // points to must still outlive the job.
  commit = provider->commit;
  commit_async = provider->commit_async;
  last_error = provider->last_error;
  user_data = provider->user_data;
  cancel_requested = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    message[0] = 0;
    progress = -1.0f;
  }
  error[0] = 0;
  ok = false;
  done = false;
  active = true;
  start_pending = true;
}

LauncherModPreparation::~LauncherModPreparation() {
  // Only an async commit can see the request, through report; a plain commit is waited out. The
  // join is required because the worker writes into this object and destroying a joinable
  // std::thread terminates the program.
  if (job.commit_async) job.cancel_requested = true;
  if (job.thread.joinable()) job.thread.join();
}

void LauncherModPreparation::copy_error(const char* text) { cut_copy(error, sizeof error, text && *text ? text : kFailed); }

int LauncherModPreparation::prepare_if_changed(const VantorLauncherCModProvider* p, bool game_running,
                                               const char* rom_path) {
  if (job.active || game_running || !p || !p->prepare_gate || !p->commit || !p->prepare || !p->generation ||
      !rom_path || !*rom_path)
    return 0;
  // Once failed is set, the same provider and path are not tried again here, even if the
  // generation has moved. A different path or provider gets through, and launcher_launch_commit
  // clears the flag.
  if (failed && prepared && p == provider && prepared_rom_path == rom_path) return 0;
  uint64_t gen = 0;
  auto fail_exception = [&](const char* what) {
    copy_error(what ? what : "The mod preparation callback raised an exception.");
    prepared_rom_path = rom_path;
    provider = p;
    generation = 0;
    prepared = true;
    failed = true;
    return 3;
  };
  try {
    gen = p->generation(p->user_data);
  } catch (const std::exception& e) {
    return fail_exception(e.what());
  } catch (...) {
    return fail_exception(nullptr);
  }
  // Also holds back a preparation that returned an error code: failed stays false in that case, so
  // it is tried again as soon as the generation differs.
  if (prepared && p == provider && prepared_rom_path == rom_path && gen == generation) return 0;
  try {
    prepared_rom_path = rom_path;
  } catch (const std::exception& e) {
    copy_error(e.what());
    return 3;
  }
  provider = p;
  failed = false;
  error[0] = 0;
  // This is the value read before prepare runs. If the generation moves during prepare, the next
  // call sees a difference and prepares again.
  generation = gen;
  prepared = true;
  int result = 0;
  try {
    result = p->prepare(p->user_data, rom_path, 0);
  } catch (const std::exception& e) {
    copy_error(e.what());
    failed = true;
    return 3;
  } catch (...) {
    copy_error("The mod preparation callback raised an exception.");
    failed = true;
    return 3;
  }
  if (result == 1) return 1;
  if (result != 0) {
    copy_error(provider_error(p->last_error, p->user_data));
    return 3;
  }
  // This job comes from a background preparation, not from PLAY; launcher_launch_commit sets the
  // flag to true for its own.
  launch_when_ready = false;
  try {
    job.arm(p, rom_path);
  } catch (const std::exception& e) {
    cut_copy(job.error, sizeof job.error, e.what()[0] ? e.what() : kFailed);
    return 3;
  }
  return 2;
}

bool launcher_mod_package_listed(const VantorLauncherCModProvider* p, const char* package_id) {
  if (!p || !p->feature_count || !p->feature_get || p->locked_mode == 0) return true;
  const int n = p->feature_count(p->user_data);
  if (n <= 0) return true;
  bool hidden_seen = false;
  for (int i = 0; i < n; ++i) {
    VantorLauncherCModFeature f{};
    // An unreadable feature counts neither way. One unlocked feature is enough to list the
    // package: locked, locked, unlocked is listed, while locked, locked is hidden.
    if (!p->feature_get(p->user_data, i, &f)) continue;
    if (std::strcmp(f.package_id, package_id ? package_id : "") != 0) continue;
    if (!f.locked) return true;
    hidden_seen = true;
  }
  return !hidden_seen;
}

void mod_note_error(LauncherModel* model) {
  const VantorLauncherCModProvider* p = model->mod_provider;
  const char* e = p && p->last_error ? p->last_error(p->user_data) : nullptr;
  cut_copy(model->mod_status, sizeof model->mod_status, e && *e ? e : kFailed);
}

bool launcher_launch_commit(LauncherModel* model, LauncherModPreparation* prep) {
  LauncherModCommitJob& job = prep->job;
  if (job.active) return true;
  // PLAY retries what prepare_if_changed holds back after a failure. Emptying error also lets
  // failure_text fall through to job.error when arming fails.
  prep->failed = false;
  prep->error[0] = 0;
  const VantorLauncherCModProvider* p = model->mod_provider;
  const char* rom = launcher_model_effective_rom_path(model);
  auto launch = [&] {
    model->mod_status[0] = 0;
    model->action = 1;
    return true;
  };
  auto fail = [&] {
    cut_copy(model->mod_status, sizeof model->mod_status, prep->failure_text());
    return false;
  };
  auto arm = [&] {
    prep->launch_when_ready = true;
    try {
      job.arm(p, rom);
    } catch (const std::exception& e) {
      cut_copy(job.error, sizeof job.error, e.what()[0] ? e.what() : kFailed);
      return fail();
    }
    return true;
  };
  if (!p || !p->commit) return launch();
  try {
    // On this path the commit runs on the calling thread and blocks it until the provider returns.
    if (model->game_running || !p->prepare_gate) {
      if (p->commit(p->user_data)) return launch();
      prep->copy_error(provider_error(p->last_error, p->user_data));
      prep->failed = true;
      return fail();
    }
    if (!p->prepare || !p->generation) return arm();
    // Recorded before prepare, so a later prepare_if_changed with the same provider, path and
    // generation does not repeat the work.
    prep->generation = p->generation(p->user_data);
    prep->prepared_rom_path = rom;
    prep->provider = p;
    prep->prepared = true;
    const int result = p->prepare(p->user_data, rom, 0);
    if (result == 1) return launch();
    if (result == 0) return arm();
    prep->copy_error(provider_error(p->last_error, p->user_data));
    prep->failed = true;
    return fail();
  } catch (const std::exception& e) {
    prep->copy_error(e.what());
  } catch (...) {
    prep->copy_error("The mod preparation callback raised an exception.");
  }
  prep->failed = true;
  return fail();
}
