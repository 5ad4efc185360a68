// Frame mixing jobs and the output filter ramp.
#include "runtime/mixer.h"

#include <cstring>

#include "runtime/psg.h"
#include "runtime/ym2612.h"

namespace {
// Replays a frame's sorted chip writes into an FM or PSG chip and copies out the samples that
// result, then offers a ramp that fades between filtered and unfiltered sound. Each job steps its
// chip to the stamp of a write before applying it, runs on to the end stamp, and drains the chip's
// buffer through the take function. The ramp keeps one mix position for FM and one for PSG, both
// steered by the same bypass flag.
bool s_filter_bypass;
uint32_t s_fm_filter_span = kFmFilterSpan;
uint32_t s_fm_filter_mix;
uint32_t s_psg_filter_span = kPsgFilterSpan;
uint32_t s_psg_filter_mix;
bool s_filter_started;

inline uint32_t step_toward(uint32_t mix, uint32_t target) {
  if (mix < target) return mix + 1;
  if (mix > target) return mix - 1;
  return mix;
}

inline int16_t blend(int32_t filtered, int32_t raw, uint32_t mix, uint32_t span) {
  // The signed 64-bit casts keep negative samples from turning unsigned. Halfway through a fade,
  // filtered 1000 and raw 2000 with mix 133 of span 266 give 399000 / 266 = 1500. The mix must not
  // exceed span, because span - mix is unsigned.
  int64_t v = ((int64_t)mix * raw + (int64_t)(span - mix) * filtered) / (int64_t)span;
  return (int16_t)v;  // a blend of two i16 values stays in range
}

// The shared ramp over `count` samples of `channels` interleaved channels.
uint32_t ramp(int16_t* out, const int16_t* raw, size_t count, int channels, uint32_t span, uint32_t mix,
              bool apply) {
  uint32_t target = s_filter_bypass ? span : 0;
  // At mix 0 with target 0 the buffer already holds the filtered result, and a zero span would
  // divide by zero in blend.
  if ((target == 0 && mix == 0) || count == 0 || span == 0) return mix;
  if (!apply || !out || !raw) {
    for (size_t i = 0; i < count; ++i) mix = step_toward(mix, target);
    return mix;
  }
  for (size_t i = 0; i < count; ++i) {
    if (mix != 0) {
      for (int c = 0; c < channels; ++c) {
        size_t k = i * channels + c;
        // Blends in place, so a second pass over the same buffer would mix in the raw sound twice.
        out[k] = blend(out[k], raw[k], mix, span);
      }
      mix = step_toward(mix, target);
    } else if (target != 0) {
      mix = 1;  // this sample stays filtered
    } else {
      break;
    }
  }
  return mix;
}
}  // namespace

namespace {
inline bool origin_applies(uint32_t mask, uint8_t origin) {
  // Tested first because origins of 32 and up have no bit in the mask and would otherwise be
  // refused.
  if (mask == kMixAllOrigins) return true;
  return origin < 32 && ((mask >> origin) & 1u) != 0;
}
}  // namespace

uint64_t mixer_fm_take(int slot, int16_t* out, int16_t* raw_out, uint64_t capacity) {
  YmChip* chip = ym2612_chip(slot);
  if (!chip) return 0;
  uint64_t avail = chip->produced - chip->consumed;
  uint64_t n = capacity < avail ? capacity : avail;
  if (n > 0 && out) {
    memcpy(out, chip->filtered[chip->consumed], n * sizeof chip->filtered[0]);
    if (raw_out) memcpy(raw_out, chip->raw[chip->consumed], n * sizeof chip->raw[0]);
    chip->consumed += n;
    if (chip->consumed >= chip->produced) chip->consumed = chip->produced = 0;
  }
  // With out null this is the count that could be taken; the samples stay for a later call.
  return n;
}

uint64_t mixer_psg_take(int slot, int16_t* out, int16_t* raw_out, uint64_t capacity) {
  PsgChip* chip = psg_chip(slot);
  if (!chip) return 0;
  uint64_t avail = chip->produced - chip->consumed;
  uint64_t n = capacity < avail ? capacity : avail;
  if (n > 0 && out) {
    memcpy(out, chip->filtered + chip->consumed, n * sizeof chip->filtered[0]);
    if (raw_out) memcpy(raw_out, chip->raw + chip->consumed, n * sizeof chip->raw[0]);
    chip->consumed += n;
    // Rewinding frees the whole sample buffer. After a partial take produced stays put, so the
    // next frame has less room before psg_advance_chip drops ticks.
    if (chip->consumed >= chip->produced) chip->consumed = chip->produced = 0;
  }
  return n;
}

void mixer_fm_job(MixJob* job) {
  job->produced = 0;
  YmChip* chip = ym2612_chip(job->slot);
  if (!chip) return;
  if (!chip->initialised) ym2612_init_chip(job->slot);
  uint32_t last = 0;
  for (uint64_t i = 0; i < job->count; ++i) {
    const AudioFrameEvent& e = job->events[i];
    if (e.port > 3 || !origin_applies(job->origin_mask, e.origin)) continue;
    // Time never runs backwards: a stamp of 480 after one of 500 is applied at 500 without
    // stepping, which keeps t - last from wrapping.
    uint32_t t = e.stamp > last ? e.stamp : last;
    if (t > last) ym2612_advance_chip(job->slot, t - last);
    ym2612_write(job->slot, e.port, e.value);
    last = t;
  }
  if (last < job->end_stamp) ym2612_advance_chip(job->slot, job->end_stamp - last);

  job->produced = mixer_fm_take(job->slot, job->out, job->raw_out, job->capacity);
}

void mixer_psg_job(MixJob* job) {
  job->produced = 0;
  PsgChip* chip = psg_chip(job->slot);
  if (!chip) return;
  if (!chip->initialised) psg_init_chip(job->slot);
  uint32_t last = 0;
  for (uint64_t i = 0; i < job->count; ++i) {
    const AudioFrameEvent& e = job->events[i];
    if (e.port != CHIPW_PORT_PSG || !origin_applies(job->origin_mask, e.origin)) continue;
    uint32_t t = e.stamp > last ? e.stamp : last;
    if (t > last) psg_advance_chip(job->slot, t - last);
    psg_write(job->slot, e.value);
    last = t;
  }
  if (last < job->end_stamp) psg_advance_chip(job->slot, job->end_stamp - last);
  // A frame of 896,040 clocks is 3,733 ticks of 240 with 120 left over. If kept, those 120 make
  // the next frame 3,734 ticks.
  if (!job->keep_remainder) chip->clock_remainder = 0;

  job->produced = mixer_psg_take(job->slot, job->out, job->raw_out, job->capacity);
}

void mixer_main_job(MixJobPair* pair) {
  mixer_fm_job(&pair->fm);
  mixer_psg_job(&pair->psg);
}

void mixer_filter_init(bool bypass) {
  s_filter_bypass = bypass;
  s_fm_filter_mix = bypass ? s_fm_filter_span : 0;
  s_psg_filter_mix = bypass ? s_psg_filter_span : 0;
  s_filter_started = false;
}

void mixer_set_filter_bypass(bool bypass) {
  s_filter_bypass = bypass;
  if (!s_filter_started) {
    s_fm_filter_mix = bypass ? s_fm_filter_span : 0;
    s_psg_filter_mix = bypass ? s_psg_filter_span : 0;
  }
}

bool mixer_filter_bypass() { return s_filter_bypass; }
bool mixer_filter_started() { return s_filter_started; }
// The ramp functions do not set this flag themselves; until a caller does, bypass changes jump
// instead of fading.
void mixer_mark_filter_started() { s_filter_started = true; }
uint32_t mixer_fm_filter_mix() { return s_fm_filter_mix; }
uint32_t mixer_psg_filter_mix() { return s_psg_filter_mix; }
uint32_t mixer_fm_filter_span() { return s_fm_filter_span; }

void filter_present(int16_t* out, const int16_t* raw, size_t count, uint32_t span, bool apply) {
  // Left and right share one mix step per frame. The stored mix is set against s_fm_filter_span,
  // so a smaller span passed here could fall below it.
  s_fm_filter_mix = ramp(out, raw, count, 2, span, s_fm_filter_mix, apply);
}

void mixer_psg_filter_ramp(int16_t* out, const int16_t* raw, size_t count) {
  s_psg_filter_mix = ramp(out, raw, count, 1, s_psg_filter_span, s_psg_filter_mix, true);
}
