// The runner's side of the feedback replay: its settings and view services,
// its places in start-up, the session loop and the end sequence.
#pragma once

#include <cstddef>
#include <cstdint>

struct RunnerOptions;
struct VantorLauncherCModProvider;

// "--debug" turns recording on together with the diagnostics setting.
void runner_replay_set_debug(int on);
// 1 when this run will record a feedback replay: "--debug" or the
// diagnostics setting, no replay to play, DURAVUR_REPLAY_RECORD not "0".
int runner_replay_records(const RunnerOptions* options);
// Before the dump is loaded: with a replay to play, restores its mods and
// names it as the cartridge RAM's start contents. 0: start-up ends with status 1.
int runner_replay_prepare(const char* replay_path, VantorLauncherCModProvider* provider);
// After the cartridge RAM: captures the mods (recording), starts the service
// and captures the cold machine. Returns 0 to go on, else the process status.
int runner_replay_start(const char* directory, const char* replay_path, VantorLauncherCModProvider* provider,
                        uint32_t rom_crc32);
// The ".config.ini" text of the settings in force.
void runner_replay_config_text(char* out, size_t size);
