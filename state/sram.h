// Cartridge RAM on disk: loaded at start when the file's size matches the
// cartridge's window, stored in the background 30 quiet frames after a change
// (or, while the game keeps changing it, once the oldest unstored change is
// kSramLongestWaitFrames old), and once more at shutdown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "state/paths.h"


// Hooks into the replay recorder and the runner's settings; null = inert.
struct SramHooks {
  void (*replay_note_stored)();        // appends "P\n" while a replay records
  void (*disable_replay_recording)();  // clears the diagnostics setting
};
extern SramHooks g_sram_hooks;


// A store waits for 30 frames without a change. Contents that never stay
// still that long are stored all the same once the oldest change not yet
// handed to a store is this many frames old (about 5 seconds), so that a
// crash or a power cut loses at most that much of the game's progress.
inline constexpr uint32_t kSramQuietFrames = 30;
inline constexpr uint32_t kSramLongestWaitFrames = 300;

void runner_sram_init_and_load(const char* dump_path);
void runner_sram_writer_init();
void runner_sram_note_frame(uint32_t frame);
void runner_sram_completed(const char* path, const void* data, size_t len, void* context);
void runner_sram_complete();
void runner_sram_flush();
// A store that fails during play is shown in the window ("CARTRIDGE SAVE
// FAILED: <reason>"), at most once in this many frames while stores keep
// failing, and "CARTRIDGE SAVED" follows when a later store succeeds.
inline constexpr uint32_t kSramNoticeGapFrames = 300;

// Shutdown: final store when changed, then the writer is collected and
// destroyed. Contents that could not be stored are said on standard error,
// with `status_if_lost`, the status the run then ends with (2 unless a status
// that comes first was decided already, such as an input script's EXIT code).
void runner_sram_shutdown(bool measuring_run, int status_if_lost = 2);
// 1 when runner_sram_shutdown left contents that never reached the disk (the
// run then fails: status 2 unless another status comes first).
bool runner_sram_final_store_failed();
uint64_t sram_content_hash();

// The .srm name for a dump path ("race.final.bin" -> "race.final.srm").
void sram_file_name(const char* dump_path, char* out, size_t out_size);
// The cartridge RAM file itself: that name where the runner keeps its files
// (the path resolver of state/paths.h). Start-up loads and stores this path,
// and the check of what a run writes compares with it.
void sram_file_path(const char* dump_path, char* out, size_t out_size);

// State for tests and the replay service.
bool runner_sram_active();
bool runner_sram_dirty();
const char* runner_sram_path();
const uint8_t* runner_sram_boot_image(size_t* len);
bool runner_sram_loaded_at_boot();

// Replay playback: the start contents come from the replay (path set before
// runner_sram_init_and_load), and the cartridge RAM file is never written.
void runner_sram_set_replay_boot_path(const char* replay_path);
// 1 when the replay's startup cartridge RAM could not be taken (start-up then
// ends with status 2).
bool runner_sram_replay_boot_failed();
// 1 when the cartridge RAM file exists but could not be read (or, being of
// the wrong size, could not be kept aside): the file is kept, nothing is
// stored over it, and start-up ends with status 1.
bool runner_sram_start_failed();
// Stores started since the last reset (background and synchronous).
uint32_t runner_sram_store_attempts();
// A played-back "P" record: the stored contents count as on disk.
void runner_sram_clear_dirty();
void runner_sram_reset_for_tests();
