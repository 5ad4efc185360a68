// The disc console's named test configuration, shared by the test program
// (qd2-launcher-test "disc") and the launcher's tests: the PlayStation
// profile with a set-up block (BIOS, disc preparation, rebuild, build tools,
// BIOS preparation) whose services are fakes that succeed at once.
#pragma once

#include <cstdio>

#include "launcher/shell/content_select.h"
#include "launcher/shell/launcher_settings.h"

// Set-up services of the disc configuration: every one succeeds at once.
inline int fake_bios_check(const char*, BiosCheckResult* out) {
  *out = BiosCheckResult{};
  out->usable = 1;
  std::snprintf(out->message, sizeof out->message, "%s", "Fake BIOS accepted.");
  return 1;
}
inline int fake_disc_prepare(const char* in, char* out, int out_size, char* message, int message_size) {
  std::snprintf(out, size_t(out_size), "%s", in ? in : "");
  std::snprintf(message, size_t(message_size), "%s", "Fake disc prepared.");
  return 1;
}
inline int fake_job(const char* in, char* out, int out_size, char* message, int message_size, LauncherPrepProgressFn progress,
             void* job) {
  if (progress) progress(job, "Fake job", 1.0f);
  return fake_disc_prepare(in, out, out_size, message, message_size);
}
inline int fake_toolchain_ready() { return 1; }
inline int fake_toolchain_version(char* installed, int installed_size, char* latest, int latest_size) {
  std::snprintf(installed, size_t(installed_size), "%s", "1.0");
  std::snprintf(latest, size_t(latest_size), "%s", "1.0");
  return 0;
}
inline int fake_toolchain_ensure(int, const char*, char* message, int message_size, LauncherPrepProgressFn, void*) {
  std::snprintf(message, size_t(message_size), "%s", "Fake build tools ready.");
  return 1;
}
inline const char* fake_toolchain_status() { return "Fake build tools ready."; }
inline int fake_bios_prepare(const char*, char* message, int message_size, LauncherPrepProgressFn, void*) {
  std::snprintf(message, size_t(message_size), "%s", "Fake BIOS prepared.");
  return 1;
}

inline void configure_disc(LauncherConfig* c) {
  c->platform_label = "PLAYSTATION";
  c->platform_id = "psx";
  c->media_noun = "disc";
  // The PlayStation profile's keyboard file (its pad profiles go to input.ini
  // beside it), never the game's settings.ini.
  c->binds_path = "keybinds.ini";
  c->players = 2;
  c->has_pad_type = 0;
  c->pad_type_from_profile = 0;
  c->bios_needed = 1;
  c->bios_check = fake_bios_check;
  c->setup_present = 1;
  c->disc_prepare = fake_disc_prepare;
  c->disc_prepare_progress = fake_job;
  c->rebuild = fake_job;
  c->toolchain_present = 1;
  c->toolchain_ready = fake_toolchain_ready;
  c->toolchain_ensure = fake_toolchain_ensure;
  c->toolchain_version = fake_toolchain_version;
  c->toolchain_status = fake_toolchain_status;
  c->bios_prepare = fake_bios_prepare;
  c->bios_prepare_title = "Prepare BIOS";
  c->bios_prepare_button = "Prepare";
  c->disc_prepare_button = "Prepare disc";
  c->disc_prepare_step_title = "Game disc";
  c->building_message = "Building...";
  c->build_complete_message = "Build complete.";
}
