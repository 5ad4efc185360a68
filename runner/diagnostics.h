// Session diagnostics: phase timers, the frame log, sound-trace triggers,
// picture hashes, window captures, the present trace, timing rows, the yield
// and memory-write logs, the end-of-run lines, the benchmark line and the
// execution coverage file. All are off unless an option or an environment
// variable asks for them.
//
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <cstdio>

#include "runner/pacing.h"

struct RunnerOptions;

// Phase timers of the current turn (µs of wall and thread CPU time).
struct PhaseTimers {
  uint32_t wall_us[kPhaseCount];
  uint32_t cpu_us[kPhaseCount];
};
extern PhaseTimers g_phase_timers;

// Measures one phase: begin stores the counters, end adds the elapsed time.
struct PhaseMark {
  uint64_t counter;
  uint64_t cpu_us;
};
PhaseMark phase_begin();
void phase_end(int phase, const PhaseMark& mark);
void phase_timers_clear();
// Counter ticks to µs with the performance-counter frequency.
uint32_t counter_to_us(uint64_t ticks);
// A reading of the performance counter (`frequency` ticks a second) in µs,
// without overflow however long the machine has been up.
uint64_t counter_reading_us(uint64_t counter, uint64_t frequency);

// ---------------------------------------------------------------------------
// Outputs opened at start-up

// Frame log, yield log, present trace, memory-write log message, window
// capture list and the sound-trace triggers, from the options and environment.
void runner_diag_open(const RunnerOptions* options);
// The yield log's path when --yield-log or DURAVUR_YIELD_LOG asks for it
// (1), else 0.
int runner_diag_yield_log_path(const RunnerOptions* options, char* out, size_t size);
void runner_diag_close_present_trace();
void runner_diag_close_frame_log();

// Parses a capture list ("5,9,12"); stops at the first character that is
// neither a digit nor a comma. Returns the count stored (at most max).
int parse_capture_frames(const char* text, uint32_t* out, int max);

// The frame log holds the first this many frames (0 to 9,999); the frame
// after them says once on standard error that the log has stopped.
inline constexpr uint32_t kFrameLogFrames = 10000;

// The frame log line for a frame (from work RAM), without writing it.
void frame_log_format(uint32_t frame, char* out, size_t size);

// ---------------------------------------------------------------------------
// Per turn

// Frame log and sound-trace triggers after the step.
void runner_diag_post_step(uint32_t frame);
// "[FBHASH]" lines of --hash-frames.
void runner_diag_hash_frames(uint32_t frame);
// Whether the window capture takes this frame: its picture is then drawn
// even when it will not be shown.
int runner_diag_window_capture_due(uint32_t frame);
// Window capture after the picture was copied to the renderer.
void runner_diag_window_capture(uint32_t frame, SDL_Renderer* renderer, SDL_Texture* texture,
                                const SDL_Rect* source);
// Timing rows after a turn that reached the present (not in turbo).
struct TurnTiming {
  uint32_t frame;
  uint32_t turn_us;
  uint32_t wait_us;
  uint32_t present_us;
  uint32_t cpu_wait_us;
  HostAudioStats audio;
  // Frames of the game's sound the device never played so far, by cause.
  uint64_t lost_device, lost_stall, lost_restored;
};
void runner_diag_timing_rows(const TurnTiming* timing);

// Frame statistics and hitches (for the end-of-run reports).
FrameStats* runner_diag_frame_stats();
HitchRecord* runner_diag_hitches();

// ---------------------------------------------------------------------------
// End of run

// The benchmark and measuring-run clock starts with the loop.
void runner_diag_loop_started();

struct BenchmarkFacts {
  const char* game;
  uint32_t frames;
  double seconds;
  double cpu_seconds;
  uint64_t state_hash;
  uint64_t audio_hash;
  const char* workload_scope;
  uint32_t requested_frames;
  uint32_t audio_flushes;
  uint64_t mixed_fm_frames, mixed_psg_frames, audio_pushed_frames, audio_overflow_drops;
  uint64_t native_register_spans, native_direct_calls, native_direct_tails;
};
// The "DURAVURVANTOR_BENCHMARK" line.
void benchmark_line_format(const BenchmarkFacts* facts, char* out, size_t size);

// The end-of-run lines in order (loop-ended, RUN_DONE, "[DONE]", benchmark
// line, interpreter and vertical-blank lines).
void runner_diag_end_of_run(const RunnerOptions* options, uint32_t frames, int running, int window_closed,
                            int frame_limit, int measuring, int benchmark);
// The end-of-run files, once the battery save is stored and the replay
// closed: the screenshot at exit and the execution coverage.
void runner_diag_end_of_run_files(const RunnerOptions* options);
// Execution coverage file; 1 when written.
int runner_write_exec_coverage(const char* path);
