// The frame's sound: after the frame's lines have run, the chip-write ring is
// drained, ordered and replayed into the chips (slot 0, or both slots under
// the race-sound routing), the race-sound gains and the output filter ramps
// are applied, and the samples go to the caller's SimAudioOut.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/frame.h"

// Set by the game layer: the main Z80 runs the race sample player (its RAM
// begins $C3 $10 $04), so its writes count as effects.
extern uint32_t g_first_z80_sfx;

// The frame-audio step (step 9 of duravur_sim_step). audio may be null, and a
// null fm or psg buffer selects internal scratch buffers; counts are reported
// only for the caller's buffers. FM output: one i32 element per stereo frame,
// left sample in the low half.
void audio_frame_step(SimAudioOut* audio);

// Engine-worker executor: runs fn(arg) on the calling thread and
// worker_fn(worker_arg) on the worker, and returns when both have finished.
typedef void (*AudioJobFn)(void* arg);
typedef void (*AudioExecutorFn)(AudioJobFn fn, void* arg, AudioJobFn worker_fn, void* worker_arg, void* context);
// Installs (or with null removes) the executor. With an executor and the FM
// shadow armed, the frame's slot-0 replay and the shadow's replay run in
// parallel; otherwise the frame mixes inline.
void audio_install_executor(AudioExecutorFn fn, void* context);
bool audio_executor_installed();

// Race-sound gains (8.8 fixed point, 256 = unity), set by the game layer.
void audio_set_gain_targets(int music_gain, int sfx_gain);
int audio_music_gain();
int audio_sfx_gain();
// The next frame with sources jumps to the targets instead of ramping.
void audio_request_snap_gains();
bool audio_snap_gains_pending();
// Which sources the last frame found live: 1 music only, 2 effects only or
// mostly, 0 none known.
int audio_live_sources();
// Bit 0: a write of the main Z80 this frame, bit 1: a write of another origin.
uint32_t audio_frame_sources();
// 1 after a frame mixed by the race-sound routing, else 0.
int audio_dual_drained();
// One chip pair's own output (pair 0 music, 1 effects) of the last frame the
// race-sound routing produced: PSG samples and FM frames (16-bit L, R).
// False for another pair or when the last frame was not routed.
bool audio_dual_pair_output(int pair, const int16_t** psg, size_t* psg_count, const int16_t** fm,
                            size_t* fm_frames);
// Current (ramped) gains: single chip, dual music, dual effects.
struct AudioGainState {
  int single;
  int dual_music;
  int dual_sfx;
};
AudioGainState audio_current_gains();
// Resets gains and source tracking (routing change): current gains jump to the
// targets, no live source, no pending snap.
void audio_reset_gain_state();

// Forgets the mixer switches read on the first frame (they are read again on
// the next one), closes the applied-write dump and resets gains to unity.
void audio_frame_reset();

// Saturating gain ramp used by the mixer: the gain (x 256) at sample k of n
// moving linearly from cur to target.
inline int64_t audio_gain_at(int cur, int target, size_t k, size_t n) {
  int64_t den = n > 1 ? int64_t(n - 1) : 1;
  return int64_t(cur) * 256 + int64_t(k) * (int64_t(target) - cur) * 256 / den;
}
