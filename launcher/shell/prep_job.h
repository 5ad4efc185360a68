// Set-up jobs: the one preparation job record shared by the UI thread and a
// detached worker thread, the worker that runs the host's long set-up
// services (disc preparation, rebuild, toolchain, FMV optimize and timing,
// BIOS preparation, mod resource import), the progress callback handed to
// the host, and the UI-thread side: starting a job, polling its progress and
// applying its result to the model.
//
// Ordering: a starter fills g_prep_job while no worker exists (every starter
// requires job_running 0, and the poll collects a finished job before another
// can start); the worker writes result_path, message and ok, then sets done
// under g_prep_lock; progress, progress_text, progress_dirty, done and owner
// are read and written under g_prep_lock only. One lock, no nesting.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "launcher/shell/launcher_model.h"

// The kind of a job (PrepJob::kind).
enum PrepJobKind : int32_t {
  kPrepDisc = 0,  // any kind above 6 behaves the same
  kPrepRebuild = 1,
  kPrepToolchain = 2,
  kPrepFmvOptimize = 3,
  kPrepFmvTiming = 4,
  kPrepBios = 5,
  kPrepModImport = 6,
};

struct PrepJob {
  LauncherModel* owner;  // model that started the job; the poll sets it null
  char input_path[512];  // content, disc image or BIOS
  char result_path[512];
  char message[256];
  char progress_text[256];
  char zip_path[512];  // toolchain archive, empty = download
  char resource_id_a[96];
  char resource_id_b[96];
  char resource_id_c[96];
  char resource_path[1024];
  float progress;  // -1 none reported
  int32_t kind;    // PrepJobKind
  int32_t toolchain_mode;  // 0 install from zip_path, 1 download and install, 2 download an update
  int32_t ok;
  int32_t spawn_pending;  // the backend loop starts the thread
  int32_t done;
  int32_t progress_dirty;
};

extern PrepJob g_prep_job;
extern pthread_mutex_t g_prep_lock;

// The worker body; `arg` is &g_prep_job. Always returns null.
void* prep_thread_main(void* arg);

// Progress from the host, on any thread: the fraction (any value) and, when
// non-empty, the text (first 255 characters); marks the record dirty.
void prep_progress_cb(void* job, const char* text, float fraction);

// Starts the detached worker on g_prep_job: 1, or 0 with job_running cleared
// and "Failed to start prepare thread." in status_text.
int prep_spawn_thread(LauncherModel* model);

// Replaceable thread creation, so a test can make it fail; null restores
// pthread_create.
using PrepThreadCreateFn = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
void prep_set_thread_create_for_test(PrepThreadCreateFn create);

// The common start sequence: zero the record, set owner, progress -1, kind
// and input_path; job_running 1, job_pulse 0, job_progress -1, status_text
// emptied; job_title and job_message as given; then the worker. When
// `spawn` is false the caller fills more of the record and spawns itself
// (or sets spawn_pending). False when the thread could not start.
bool lm_prep_begin(LauncherModel* model, int32_t kind, const char* input_path, const char* title,
                   const char* message, bool spawn = true);

// Starts a mod resource import (kind 6): the provider's import slot will
// receive the three ids, `picked_path` and the effective content path
// (patched copy, else rom_path); the backend loop starts the worker
// (spawn_pending). Nothing (false) while a job runs or when the model's
// provider has no import slot. Without content, or with a missing id, an
// empty path or one too long for the job record, mod_status says why and
// the job record is not touched. True when the job was set up.
bool launcher_model_start_mod_import(LauncherModel* model, const char* package_id, const char* feature_id,
                                     const char* resource_id, const char* picked_path);

// Starts a disc preparation on `path` (selecting it as content first).
// Nothing while a job runs, without a disc-preparation service, or without
// a path.
void launcher_model_start_prepare_disc(LauncherModel* model, const char* path);

// "Generate & rebuild" / "Prepare BIOS" for the BIOS bios_path names.
void lm_bios_kick_generate(LauncherModel* model);

// Moves the job's progress into the model and applies a finished job's
// result; called every frame in which the wizard is open or a job runs.
void launcher_model_poll_prepare_disc(LauncherModel* model);
