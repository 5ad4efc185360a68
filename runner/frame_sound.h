// The frame's sound hand-off (once per turn, main thread): the step's PSG and
// FM accumulators are mixed into one stereo stream at 223,721 Hz, fed to the
// captures, scaled by the master volume, converted to floats and written to
// the audio bridge under the device lock. Keeps the statistics the benchmark
// line and the underrun messages report.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/frame.h"

inline constexpr size_t kFrameSoundPsgMax = 16384;  // PSG samples (and mixed frames) per guest frame
inline constexpr size_t kFrameSoundFmMax = 4096;    // FM frames per guest frame

struct FrameSoundStats {
  uint64_t fm_frames_last;
  uint64_t psg_samples_last;
  uint64_t fm_frames_total;
  uint64_t psg_samples_total;
  uint32_t mixes;
  uint32_t skipped_deliveries;
  uint32_t underrun_events;
  uint32_t lowest_fill_ms;
};
static_assert(sizeof(FrameSoundStats) == 48);

// The frame's audio levels: the largest |sample| and the sum of squares of
// the FM samples (both channels of each packed frame) and of the PSG samples
// handed off since the last reset, and how many samples each covers. The
// live post-drain step resets them once per frame.
struct FrameSoundLevels {
  uint32_t fm_peak;
  uint32_t psg_peak;
  uint64_t fm_sum_squares;
  uint64_t psg_sum_squares;
  uint64_t fm_samples;
  uint64_t psg_samples;
};
const FrameSoundLevels* frame_sound_levels();
// The live session's post-drain step: the frame's pre-resample FM and PSG
// output to the pre-resample dumps, then the level statistics reset.
void runner_frame_sound_post_drain();

// The step's sound buffers: clears the part the previous frame used and the
// counts, and returns the record to pass to duravur_sim_step.
SimAudioOut* runner_frame_sound_begin();
size_t runner_frame_sound_psg_count();
size_t runner_frame_sound_fm_count();

// The hand-off of the frame in the step's buffers.
void runner_frame_sound_handoff(int turbo, uint32_t frame);
// True when a frame was stepped (runner_frame_sound_begin) whose sound never
// reached the audio bridge (fast-forward) since the last frame that did: the
// bridge's buffer is then behind the game.
bool frame_sound_unheard_frames();
// The step's accumulators as they are, before any mixing or resampling, to
// the pre-resample dumps (audio_capture.h); every frame, turbo included.
void runner_frame_sound_dump_raw();
// The same with explicit inputs: n PSG samples, m packed FM frames (left in
// the low half).
void frame_sound_deliver(const int16_t* psg, size_t n, const int32_t* fm, size_t m, int turbo, uint32_t frame);
// The frame's mixed output after the last hand-off (n stereo frames).
const int16_t* frame_sound_last_output();

// Settings.
void frame_sound_set_psg_divisor(int divisor);  // --psg-vol-div; 0 is taken as 1
int frame_sound_psg_divisor();
// Master volume in 1/256 (256 = unity).
void frame_sound_set_master_volume(int vol256);
int frame_sound_master_volume();
// The settings volume 0..100 (clamped) as volume x 256 / 100.
void frame_sound_set_volume_percent(int percent);

// Per-pair output of the race-sound routing for the per-chip dumps: pair 0
// or 1's PSG samples and FM frames (16-bit L, R) of the frame just drained.
// Returns false when the pair has none.
typedef bool (*FrameSoundPairFn)(int pair, const int16_t** psg, size_t* psg_count, const int16_t** fm,
                                 size_t* fm_frames);
void frame_sound_set_pair_source(FrameSoundPairFn fn);

const FrameSoundStats* frame_sound_stats();
// The lowest fill back to "none seen" (the bridge's start).
void frame_sound_reset_low_fill();
// All statistics and the once-read switches cleared (tests, a new session).
void frame_sound_reset();
// A digest of the sound totals for the benchmark line (same run, same value).
uint64_t frame_sound_state_digest();

// "[AUDIO-Q]": with debug.ini present, outside turbo and every 300th frame
// (not 0), the queued device bytes and the frame's counts.
void runner_audio_queue_line(bool debug_ini_exists, int turbo, uint32_t frame, size_t psg_count, size_t fm_count);
