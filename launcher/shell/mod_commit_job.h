// Mod preparation and the commit job: what was last prepared for the mod
// provider, and the worker that runs the provider's commit with a progress
// window and a Cancel button. The backend loop owns one LauncherModPreparation
// and publishes it in s_launch_commit while it runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "launcher/mod_provider.h"

struct LauncherModel;

struct LauncherModCommitJob {
  std::thread thread;
  std::atomic<bool> done{false};  // the worker's last write
  std::atomic<bool> cancel_requested{false};
  std::mutex mutex;  // guards progress and message
  float progress = -1.0f;
  char message[1024] = {};
  bool active = false;
  bool start_pending = false;
  bool ok = false;
  int (*commit)(void* ud) = nullptr;
  int (*commit_async)(void* ud, const char* rom_path, VantorLauncherCModReportFn report, void* job) = nullptr;
  const char* (*last_error)(void* ud) = nullptr;
  void* user_data = nullptr;
  std::string rom_path;
  char error[1024] = {};

  // Starts the worker; a thread that cannot start ends the job as failed.
  void start();
  // Progress callback of commit_async: 1 go on, 0 stop (cancel requested).
  static int report(void* job, float progress, const char* message);
  // Arms the job for a provider and a ROM path (active and start_pending set).
  void arm(const VantorLauncherCModProvider* provider, const char* rom_path);
  bool cancellable() const { return commit_async != nullptr; }

 private:
  void run();
};

struct LauncherModPreparation {
  LauncherModCommitJob job;
  const VantorLauncherCModProvider* provider = nullptr;
  std::string prepared_rom_path;
  uint64_t generation = 0;
  bool prepared = false;
  bool launch_when_ready = false;
  bool failed = false;
  char error[1024] = {};
  bool close_when_finished = false;

  LauncherModPreparation() = default;
  LauncherModPreparation(const LauncherModPreparation&) = delete;
  LauncherModPreparation& operator=(const LauncherModPreparation&) = delete;
  ~LauncherModPreparation();

  // 0 nothing to do, 1 prepared at once, 2 job armed (the caller starts it),
  // 3 failure (text in error, else in job.error).
  int prepare_if_changed(const VantorLauncherCModProvider* provider, bool game_running, const char* rom_path);
  void copy_error(const char* text);
  // The failure text for the mods page: error, else the job's.
  const char* failure_text() const { return error[0] ? error : job.error; }
};

// The backend loop's preparation object; null while no loop runs.
extern LauncherModPreparation* s_launch_commit;

// Whether a package is listed: false only when the provider hides locked
// features (locked_mode) and every feature of the package that it lists is
// locked. A package with no features is listed.
bool launcher_mod_package_listed(const VantorLauncherCModProvider* provider, const char* package_id);

// mod_status = the provider's last error, else "The mod operation failed.".
void mod_note_error(LauncherModel* model);

// PLAY's launch commit on the backend's preparation object: commits at once
// (action = launch), arms the commit job with launch_when_ready, or fails.
// False on failure, with mod_status holding the reason (the caller shows the
// mods page); true when the game starts or the job was armed (or is running).
bool launcher_launch_commit(LauncherModel* model, LauncherModPreparation* prep);

// Replaces thread creation for tests (null restores std::thread).
using LauncherCommitThreadFn = bool (*)(std::thread* out, LauncherModCommitJob* job);
void launcher_commit_set_thread_create_for_test(LauncherCommitThreadFn fn);
