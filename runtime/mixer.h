// Frame mixing jobs: one chip's replay of the frame's sorted chip writes, in a
// self-contained record so that the FM shadow can replay on an engine worker
// while the console chips replay on the main thread, and so that the second
// chip pair of the race-sound routing can replay with its own origin filter.
// Also the output filter ramp that blends filtered and unfiltered sound when
// the user switches the output filter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/chipwrite.h"

// One chip's replay for one frame.
struct MixJob {
  const AudioFrameEvent* events;  // the frame's sorted chip-write list
  uint64_t count;                 // entries in events
  uint32_t end_stamp;             // the chip is stepped up to here at the end (896,040 = a frame)
  int16_t* out;                   // filtered samples: FM stereo frames (L, R), PSG mono; may be null
  uint64_t capacity;              // room in out (FM frames or PSG samples)
  uint64_t produced;              // set by the job: samples copied
  uint32_t keep_remainder;        // PSG: 0 drops the chip's clock remainder after the frame
  int16_t* raw_out;               // unfiltered samples, may be null
  int32_t slot;                   // chip slot 0 or 1; anything else produces nothing
  uint32_t origin_mask;           // bit n: writes of origin n applied; all ones: every write
};

// {FM job, PSG job} of one slot.
struct MixJobPair {
  MixJob fm;
  MixJob psg;
};

inline constexpr uint32_t kMixAllOrigins = 0xFFFFFFFFu;

void mixer_fm_job(MixJob* job);
void mixer_psg_job(MixJob* job);
// mixer_fm_job(&pair->fm) then mixer_psg_job(&pair->psg).
void mixer_main_job(MixJobPair* pair);

// Takes min(capacity, produced - consumed) frames (FM, stereo) or samples (PSG)
// of a slot's output into out and raw_out (raw_out may be null); with out null
// nothing is taken. Both counters return to 0 once everything is consumed.
// Returns the count.
uint64_t mixer_fm_take(int slot, int16_t* out, int16_t* raw_out, uint64_t capacity);
uint64_t mixer_psg_take(int slot, int16_t* out, int16_t* raw_out, uint64_t capacity);

// Output filter ramp ----------------------------------------------------------
// The mix runs from 0 (fully filtered) to the span (fully unfiltered) one step
// per sample, so that switching the filter fades over 5 ms instead of jumping.
inline constexpr uint32_t kFmFilterSpan = 266;    // FM frames in 5 ms (53,267 / 200)
inline constexpr uint32_t kPsgFilterSpan = 1118;  // PSG samples in 5 ms

// Start-up: each mix starts at its end value, so a session begins without a ramp.
void mixer_filter_init(bool bypass);
// The user's filter-bypass setting (in-game menu). Before the first frame has
// been through the ramp both mixes jump to their new end value; afterwards the
// change ramps.
void mixer_set_filter_bypass(bool bypass);
bool mixer_filter_bypass();
bool mixer_filter_started();
void mixer_mark_filter_started();
uint32_t mixer_fm_filter_mix();
uint32_t mixer_psg_filter_mix();
uint32_t mixer_fm_filter_span();

// FM ramp over `count` stereo frames of `out` (filtered) and `raw` (unfiltered).
// With apply clear the mix still moves but the samples are left alone.
void filter_present(int16_t* out, const int16_t* raw, size_t count, uint32_t span, bool apply);
// PSG ramp over `count` mono samples.
void mixer_psg_filter_ramp(int16_t* out, const int16_t* raw, size_t count);
