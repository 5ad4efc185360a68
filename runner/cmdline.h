// Command line, environment flags, debug.ini, and the pacing, interlace and
// target-rate choices made from them.
#pragma once

#include <cstdint>

// Parsed options. Ints default 0, texts null; volume -1 (not given), target
// rate 0.0 (not given), PSG divisor 8.
struct RunnerOptions {
  const char* rom_path;  // the last argument not beginning with "-"
  int max_frames;
  int max_frames_given;
  int runtime_uncapped;
  int measure_runtime;  // frames; 0 = no measuring run
  int benchmark;        // frames; 0 = no benchmark
  const char* framelog;
  int turbo;
  int launcher;  // --launcher: show it even with a dump
  const char* replay_diagnostic;
  int no_launcher;  // --no-launcher, or implied by an option
  int port;
  int port_given;
  double target_fps;
  int snd_dump_frame, snd_dump_frame_given;
  int snd_dump_vint, snd_dump_vint_given;
  int psg_vol_div;
  int script_start, script_start_given;
  int script_right, script_right_given;
  const char* mem_write_log;
  const char* wav;
  int volume;
  const char* pacing;
  const char* interlace_display;
  int hash_frames, hash_frames_given;
  int hash_on_mode;
  const char* input_script;
  const char* exec_coverage_out;
  int yield_log;
  int debug;
  int fresh_evidence;
  const char* widescreen;  // the game layer's widescreen mode text
};

void runner_options_defaults(RunnerOptions* o);
// Parses argv[1..argc-1] and applies the rules after parsing. Returns 0, or 2
// after printing the option error. configure, when not null, is the game
// layer's widescreen configure (1 accepted); without it --widescreen fails.
int runner_parse_args(int argc, char** argv, RunnerOptions* o, int (*configure)(const char* mode));
// True when an option keeps the launcher from showing (the options of the
// launcher rule, --replay-diagnostic included).
bool runner_options_suppress_launcher(const RunnerOptions* o);

// Environment. env_flag: present, non-empty and not exactly "0".
// runner_env_on: present, non-empty and not beginning with "0" (the general
// rule for flag variables). runner_env_present: present at all.
int env_flag(const char* name);
int runner_env_on(const char* name);
int runner_env_present(const char* name);
// Steam Deck or gamescope session (its variables, or XDG_CURRENT_DESKTOP
// containing "gamescope").
int runner_gamescope_session();
// Rewind settings: g_app_config's, overridden by the environment, clamped to
// 4..240 snapshots and 1..60 frames.
void runner_rewind_settings(int* enabled, int* depth, int* interval);

// The target frame rate that --target-fps and debug.ini's target_fps take: a
// decimal fraction, 0 (not given) or 1 to 1000. A slower rate would leave the
// window unanswered for minutes per frame.
inline constexpr const char* kTargetFpsRange = "0 or a frame rate from 1 to 1000";
bool runner_parse_target_fps(const char* text, double* out);

// debug.ini
struct DebugIni {
  int exists;
  int refused;               // lines whose value was refused (the run must not start)
  double target_fps;         // 0: not given
  char pacing[32];           // "" : not given
  char interlace_display[32];
};
// Reads debug.ini. A value outside its range is refused with a message naming
// the file and line, and counted in `refused`: start-up then ends with status
// 2, as for the same value on the command line.
void runner_read_debug_ini(const char* path, DebugIni* out);

// Choices; each prints its line. Pacing: 0 fiber, 1 accurate; interlace:
// 0 tv, 1 raw.
int runner_choose_pacing(const RunnerOptions* o, const DebugIni* ini, int current);
int runner_choose_interlace(const RunnerOptions* o, const DebugIni* ini, int current);
double runner_choose_target_fps(const RunnerOptions* o, const DebugIni* ini);
