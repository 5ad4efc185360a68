// The facts about the game that the runner's start-up, settings and mod
// provider need, gathered in one record so that the product and the test
// programs can link different games: qd2 fills it for the real cartridge
// (expected CRC-32 from the QD2_ROM_CRC32 build setting), a test program fills
// it for a homebrew cartridge. Null function members are absent and not
// called.
#pragma once

#include <cstdint>

struct VantorLauncherCModProvider;

// What the runner uses of the game layer's video hooks.
struct RunnerVideoHooks {
  int (*configure)(const char* mode_text);  // 1 accepted, 0 refused
  int (*enabled)();
  int (*width)(int window_w, int window_h, int native_w, int native_h);
  void (*presentation_rate)(int on);  // frame-interpolation hooks: all three
  void* interpolation_2;              // must be present for the high-refresh
  void* interpolation_3;              // feature to be offered
};

struct RunnerGame {
  const char* title;                    // "Quasar Drift 2"
  const char* abbreviation;             // "QD2": last-ROM file "rom-%s.cfg"
  const char* app_id;                   // window-system application id
  const char* default_widescreen_mode;  // "fit"
  uint32_t rom_crc32;                   // 0: no dump is accepted
  uint32_t rom_size;                    // 1,048,576
  void (*options_load)(const char* settings_path);
  int (*options_save)(const char* settings_path);
  VantorLauncherCModProvider* (*mods)(VantorLauncherCModProvider* runner_provider);
  const RunnerVideoHooks* video;
};

// The linked game; set by main() before anything else runs.
extern const RunnerGame* g_runner_game;

struct GameSpec;
// The runner's facts from a game record (the video hooks stay absent until
// the game layer's hooks record is defined).
void runner_game_from_spec(const GameSpec* spec, RunnerGame* out);
