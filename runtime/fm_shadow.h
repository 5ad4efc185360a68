// FM shadow: an optional second FM renderer fed with exactly slot 0's YM2612
// writes. It has its own output stage (optionally without the DAC ladder step)
// and its own light filter. Every frame its output is compared with the canon
// (slot 0) over a sliding window; its level is calibrated to the canon once,
// and only after windows that prove it follows the canon does it replace the
// canon's FM samples. When it stops following it reverts and reports why.
// Off unless armed.
#pragma once

#include <cstddef>
#include <cstdint>

struct MixJob;

// Arms the shadow (start-up): ladder_free selects the output without the
// ladder step. Creates and resets the chip.
void fm_shadow_arm(bool ladder_free);
// Start-up: arms the shadow when DURAVUR_AUDIO_SHADOW is set (non-empty, not
// starting with "0"), ladder-free when DURAVUR_FM_LADDER is "off", and prints
// the armed line. Returns whether it is armed.
bool fm_shadow_arm_from_env();
// Disarms it and resets the whole shadow state (tests; a fresh session).
void fm_shadow_disarm();
bool fm_shadow_armed();
// True while the shadow's samples replace the canon's.
bool fm_shadow_substituting();

// Creates the chip unless it exists, resets it and clears the measurement.
void fm_shadow_lazy_init();
// One YM2612 write (port 0-3); nothing unless armed.
void fm_shadow_write(uint8_t port, uint8_t value);
// Steps the shadow by master clocks (one shadow frame per 1,008).
void fm_shadow_advance(uint32_t master_clocks);
// The shadow's mixing job: replays every FM event of job->events (all origins)
// and steps to job->end_stamp. Nothing happens to the chip unless armed.
void mixer_shadow_job(MixJob* job);
// Measures against the canon's stereo frames (L, R interleaved) and, once
// proven, replaces them. Empties the shadow's frame scratch in every case.
void fm_shadow_verify_and_substitute(int16_t* canon, size_t frames);

// Inspection of the measurement record.
struct FmShadowStatus {
  float gain;
  uint8_t calibrated;
  uint8_t substituting;
  uint32_t ratio_count;
  uint32_t required_good;
  uint32_t good_count;
  uint32_t fail_count;
  uint64_t degrade_count;
  uint32_t history_count;
  uint32_t scratch_frames;  // shadow frames made and not yet measured
};
FmShadowStatus fm_shadow_status();

// Test seams: append shadow frames as if rendered (L, R floats), and run the
// window judgement on explicit envelope histories (1,024 entries of L, R each).
void fm_shadow_test_inject(const float* frames, size_t count);
void fm_shadow_test_judge(const float* canon_history, const float* shadow_history);
