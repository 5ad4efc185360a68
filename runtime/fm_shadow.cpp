// FM shadow: second FM renderer, its measurement against the canon, one-time
// level calibration and substitution.
//
// States: disarmed -> (armed at start-up) measuring -> calibrated (gain fixed)
// -> substituting <-> (three bad windows) measuring with a doubled proof
// requirement (1, 2, 4, 8, 16 good windows).
#include "runtime/fm_shadow.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/mixer.h"
#include "runtime/ym2612.h"

namespace {

struct ShadowIface final : opn2::Iface {
  ~ShadowIface() override = default;
};

// Capacity between two calls of fm_shadow_verify_and_substitute, which empties the scratch.
constexpr size_t kScratchFrames = 8192;
constexpr uint32_t kShadowMasterPerFrame = kYmMasterPerFrame;  // 1,008
constexpr uint32_t kHistory = 1024;                           // envelope entries per window
constexpr uint32_t kDecimate = 64;                            // frames per history entry
// Share of the gap to the new sample closed per frame, so the envelope settles with a time
// constant of about 133 frames, roughly two history entries.
constexpr float kEnvelopeRate = 0.0075f;
// Mean envelope on a scale where 1.0 is full scale; 0.002 is about 66 steps of a 16-bit sample.
constexpr float kSilenceLevel = 0.002f;
// In history entries: 56 * 64 = 3,584 frames by which the canon may trail the shadow.
constexpr uint32_t kMaxLag = 56;
constexpr uint32_t kCorrLen = kHistory - kMaxLag;  // 968 entries compared per lag
constexpr uint32_t kMaxRequiredGood = 16;

// Measurement record.
struct ShadowVerify {
  float envelope[4];  // canon L, canon R, shadow L, shadow R
  float canon_history[kHistory][2];
  float shadow_history[kHistory][2];
  uint32_t history_count;
  uint32_t decimate;
  uint32_t fail_count;
  // Factor on the shadow's samples, 1.0 until calibration. Both the measurement and the
  // substituted output use it.
  float gain;
  uint8_t calibrated;
  // Ring of the latest three level ratios, indexed by ratio_count % 3.
  float ratio_samples[3];
  uint32_t ratio_count;
  uint8_t substituting;
  uint32_t required_good;
  uint32_t good_count;
  uint64_t degrade_count;
  char message[160];  // pending report, empty when none
};

bool s_enabled;
bool s_ladder_correct;
bool s_inited;
ShadowIface s_iface;
opn2::Core* s_chip;
// Alias of s_chip or null; it selects the output routine in make_frame and owns nothing.
opn2::Core* s_chip_3438;  // the same chip when ladder-free output is chosen
float s_scratch[kScratchFrames][2];
uint32_t s_scratch_write;
uint32_t s_scratch_read;
// Master clocks not yet worth a whole frame, carried over to the next advance.
uint32_t s_master_accum;
int32_t s_lpf_out[2];
ShadowVerify s_vf;

void ensure_init() {
  if (!s_inited) fm_shadow_lazy_init();
}

// One shadow frame: clock the chip, form the output, scale and filter it.
void make_frame() {
  s_chip->clock();
  int32_t o[2];
  if (s_chip_3438) {
    ym2612_output_plain(*s_chip, o);
  } else {
    ym2612_output_ladder(*s_chip, o);
  }
  for (int c = 0; c < 2; ++c) {
    // Widened to 64 bits so the products here and in the filter cannot overflow.
    int64_t x = (int64_t)o[c] * 195 / 256;
    // One-pole low-pass with weights of about 0.1 for the old output and 0.9 for the input. They
    // add up to 65,536, so a constant level passes almost unchanged. From rest, o = 1000 gives x =
    // 761 and y = 684.
    int64_t y = (6554 * (int64_t)s_lpf_out[c] + 58982 * x) / 65536;
    s_lpf_out[c] = (int32_t)y;
    // No bounds check here: the caller must make sure s_scratch_write is below kScratchFrames.
    s_scratch[s_scratch_write][c] = (float)y;
  }
  s_scratch_write++;
}

// Pearson correlation of canon entries [kMaxLag, kHistory) with shadow entries
// [lag, lag + kCorrLen) of one channel; false when either side has (almost) no
// variance.
bool pearson(int ch, uint32_t lag, double* out) {
  double mc = 0, ms = 0;
  for (uint32_t i = 0; i < kCorrLen; ++i) {
    mc += s_vf.canon_history[kMaxLag + i][ch];
    ms += s_vf.shadow_history[lag + i][ch];
  }
  mc /= kCorrLen;
  ms /= kCorrLen;
  double vc = 0, vs = 0, cov = 0;
  for (uint32_t i = 0; i < kCorrLen; ++i) {
    double a = s_vf.canon_history[kMaxLag + i][ch] - mc;
    double b = s_vf.shadow_history[lag + i][ch] - ms;
    vc += a * a;
    vs += b * b;
    cov += a * b;
  }
  vc /= kCorrLen;
  vs /= kCorrLen;
  // A flat envelope would divide by nearly zero; the caller leaves such a channel out of its
  // average.
  if (vc <= 1e-12 || vs <= 1e-12) return false;
  *out = (cov / kCorrLen) / std::sqrt(vc * vs);
  return true;
}

// Hysteresis between measuring and substituting. While measuring, a bad window clears good_count,
// so the proof must come without a bad window in between. While substituting, a good window takes
// back one failure: bad, bad, good, bad, bad counts 1, 2, 1, 2, 3 and ends substitution.
void decide(bool good, double k, double r) {
  if (good) {
    if (!s_vf.substituting) {
      s_vf.good_count++;
      if (s_vf.good_count >= s_vf.required_good) {
        s_vf.substituting = 1;
        s_vf.fail_count = 0;
      }
    } else if (s_vf.fail_count > 0) {
      s_vf.fail_count--;
    }
    return;
  }
  if (!s_vf.substituting) {
    s_vf.good_count = 0;
    return;
  }
  s_vf.fail_count++;
  if (s_vf.fail_count >= 3) {
    s_vf.substituting = 0;
    snprintf(s_vf.message, sizeof s_vf.message,
             "shadow/canon correlation %.2f, level ratio %.2f (driver variant or unsupported feature)", k, r);
    s_vf.good_count = 0;
    s_vf.fail_count = 0;
    s_vf.required_good *= 2;
    if (s_vf.required_good > kMaxRequiredGood) s_vf.required_good = kMaxRequiredGood;
    s_vf.degrade_count++;
  }
}

// Judges one full window of envelope history.
void judge_window() {
  double canon_sum = 0, shadow_sum = 0;
  for (uint32_t i = 0; i < kHistory; ++i) {
    canon_sum += (double)s_vf.canon_history[i][0] + s_vf.canon_history[i][1];
    shadow_sum += (double)s_vf.shadow_history[i][0] + s_vf.shadow_history[i][1];
  }
  double canon_level = canon_sum / (2.0 * kHistory);
  // Returning before decide keeps both counters, so a pause in the music neither breaks a proof
  // nor repairs failures.
  if (canon_level < kSilenceLevel) return;  // silence: neither good nor bad
  double shadow_level = shadow_sum / (2.0 * kHistory);
  // The shadow history was recorded with the gain applied, so after a fitting calibration r lies
  // near 1.
  double r = shadow_level / canon_level;

  double dev = 0;
  for (uint32_t i = 0; i < kHistory; ++i) {
    for (int c = 0; c < 2; ++c) {
      double d = s_vf.canon_history[i][c] - canon_level;
      dev += d * d;
    }
  }
  double variance = dev / kHistory;

  double k;
  bool any_lag = true;
  // A steady canon envelope has no shape to correlate, so the window is judged by its level ratio
  // alone.
  if (variance <= 1e-10) {
    k = 1.0;
  } else {
    any_lag = false;
    double best = 0;
    // Tries 29 alignments, from none (lag 56) to the canon 56 entries late (lag 0), and keeps the
    // best channel average.
    for (int lag = (int)kMaxLag; lag >= 0; lag -= 2) {
      double sum = 0;
      int counted = 0;
      for (int c = 0; c < 2; ++c) {
        double p;
        if (pearson(c, (uint32_t)lag, &p)) {
          sum += p;
          counted++;
        }
      }
      if (counted == 0) continue;
      double score = sum / counted;
      // The first usable score is taken whatever its sign; best = 0 is just a placeholder until
      // then.
      if (!any_lag || score > best) best = score;
      any_lag = true;
    }
    // With no usable lag, for instance a flat shadow against a moving canon, k = 0 makes the
    // window bad.
    k = any_lag ? best : 0.0;
  }

  if (any_lag && !s_vf.calibrated && k >= 0.7) {
    bool outside_unity = r < 0.85 || r > 1.15;
    bool plausible = r >= 0.2 && r <= 5.0;
    // At most six samples are taken; if they never agree, later windows go to decide with the gain
    // unchanged.
    if (outside_unity && plausible && s_vf.ratio_count < 6) {
      s_vf.ratio_samples[s_vf.ratio_count % 3] = (float)r;
      s_vf.ratio_count++;
      if (s_vf.ratio_count >= 3) {
        // From the third sample on, the latest three must each lie within 10% of their mean.
        // Ratios 0.50, 0.52 and 0.48 give g = 0.5, and a gain of 1.0 becomes 2.0.
        double g = ((double)s_vf.ratio_samples[0] + s_vf.ratio_samples[1] + s_vf.ratio_samples[2]) / 3.0;
        bool consistent = true;
        for (int i = 0; i < 3; ++i) {
          if (std::fabs((double)s_vf.ratio_samples[i] - g) > 0.1 * g) consistent = false;
        }
        if (consistent) {
          double gain = (double)s_vf.gain / g;
          // The limits can bite at the ends of the plausible range: a ratio of 0.2 asks for 5.0
          // and gets 4.0.
          if (gain < 0.25) gain = 0.25;
          if (gain > 4.0) gain = 4.0;
          s_vf.gain = (float)gain;
          s_vf.calibrated = 1;
          // Earlier failures were measured with the old gain and no longer count.
          s_vf.fail_count = 0;
        }
      }
      return;  // a window that stores a sample ends here
    }
  }
  decide(r >= 0.55 && r <= 1.6 && k >= 0.5, k, r);
}

// Truncates toward zero and limits before the cast, since converting an out-of-range float to an
// integer is undefined.
inline int16_t clamp16(float v) {
  float t = std::trunc(v);
  if (t > 32767.0f) return 32767;
  if (t < -32768.0f) return -32768;
  return (int16_t)t;
}

}  // namespace

// Also serves as the full reset: the chip object is allocated once and reused, while calibration,
// proof and counters start over.
void fm_shadow_lazy_init() {
  if (!s_chip) s_chip = new opn2::Core(s_iface);
  s_chip->reset();
  s_chip_3438 = s_ladder_correct ? s_chip : nullptr;
  s_scratch_write = s_scratch_read = 0;
  s_master_accum = 0;
  s_lpf_out[0] = s_lpf_out[1] = 0;
  memset(&s_vf, 0, sizeof s_vf);
  s_vf.gain = 1.0f;
  s_vf.required_good = 1;
  s_inited = true;
}

void fm_shadow_arm(bool ladder_free) {
  s_enabled = true;
  // Must be set before the init, which derives s_chip_3438 from it.
  s_ladder_correct = ladder_free;
  fm_shadow_lazy_init();
}

bool fm_shadow_arm_from_env() {
  const char* v = getenv("DURAVUR_AUDIO_SHADOW");
  // Unset, empty or starting with 0 leaves the shadow disarmed; any other value arms it.
  if (!v || !v[0] || v[0] == '0') return false;
  const char* ladder = getenv("DURAVUR_FM_LADDER");
  bool ladder_free = ladder && strcmp(ladder, "off") == 0;
  fm_shadow_arm(ladder_free);
  fprintf(stderr,
          "[AUDIO-SHADOW] FM shadow ARMED (DAC=%s). Canon FM remains authoritative + oracle; substitution only "
          "after a proven window.\n",
          ladder_free ? "ym3438 ladder-free" : "ym2612 (authentic ladder)");
  return true;
}

void fm_shadow_disarm() {
  s_enabled = false;
  s_ladder_correct = false;
  fm_shadow_lazy_init();
}

bool fm_shadow_armed() { return s_enabled; }
bool fm_shadow_substituting() { return s_enabled && s_vf.substituting; }

void fm_shadow_write(uint8_t port, uint8_t value) {
  if (!s_enabled) return;
  ensure_init();
  // Takes effect at the chip's current time; no clocks are run here.
  s_chip->write(port & 3, value);
}

// Runs as many whole frames as the clocks allow: 500 left over plus 2,100 new make two frames and
// leave 584.
void fm_shadow_advance(uint32_t master_clocks) {
  ensure_init();
  s_master_accum += master_clocks;
  while (s_master_accum >= kShadowMasterPerFrame) {
    if (s_scratch_write >= kScratchFrames) {
      // Scratch full: whole frames' worth of clocks are discarded.
      s_master_accum %= kShadowMasterPerFrame;
      break;
    }
    s_master_accum -= kShadowMasterPerFrame;
    make_frame();
  }
}

// Replays the job's register writes at their times, with stamps counted from the job's start.
// Stamps 1000, 900 and 3000 with an end of 4032 advance the chip by 1000, 0, 2000 and finally 1032
// clocks.
void mixer_shadow_job(MixJob* job) {
  if (!s_enabled || !job) return;
  ensure_init();
  uint32_t last = 0;
  for (uint64_t i = 0; i < job->count; ++i) {
    const AudioFrameEvent& e = job->events[i];
    if (e.port > 3) continue;
    // A stamp earlier than its predecessor is raised to it, which keeps the unsigned difference
    // from wrapping.
    uint32_t t = e.stamp > last ? e.stamp : last;
    if (t > last) fm_shadow_advance(t - last);
    s_chip->write(e.port, e.value);
    last = t;
  }
  if (last < job->end_stamp) fm_shadow_advance(job->end_stamp - last);
}

void fm_shadow_verify_and_substitute(int16_t* canon, size_t frames) {
  ensure_init();
  if (s_enabled && canon && frames > 0) {
    size_t avail = s_scratch_write - s_scratch_read;
    // Frames past the shadow's supply are neither measured nor replaced; they keep the canon's
    // samples.
    size_t n = frames < avail ? frames : avail;
    const float scale = 1.0f / 32768.0f;
    for (size_t i = 0; i < n; ++i) {
      const float* sh = s_scratch[s_scratch_read + i];
      float v[4] = {canon[2 * i] * scale, canon[2 * i + 1] * scale, sh[0] * s_vf.gain * scale,
                    sh[1] * s_vf.gain * scale};
      for (int c = 0; c < 4; ++c) s_vf.envelope[c] += (std::fabs(v[c]) - s_vf.envelope[c]) * kEnvelopeRate;
      // One entry per 64 frames, so a window spans 65,536 frames and usually many calls.
      if (++s_vf.decimate >= kDecimate) {
        s_vf.decimate = 0;
        uint32_t h = s_vf.history_count;
        s_vf.canon_history[h][0] = s_vf.envelope[0];
        s_vf.canon_history[h][1] = s_vf.envelope[1];
        s_vf.shadow_history[h][0] = s_vf.envelope[2];
        s_vf.shadow_history[h][1] = s_vf.envelope[3];
        if (++s_vf.history_count >= kHistory) {
          judge_window();
          s_vf.history_count = 0;
        }
      }
    }
    if (s_vf.message[0]) {
      fprintf(stderr, "[AUDIO-SHADOW] DEGRADED \xE2\x80\x94 reverting to canon FM: %s\n", s_vf.message);
      s_vf.message[0] = 0;
    }
    // Runs after the measuring loop, which needs the canon's samples intact. A verdict reached in
    // this block therefore applies to the whole block, including the frames before it.
    if (s_vf.substituting) {
      for (size_t i = 0; i < n; ++i) {
        const float* sh = s_scratch[s_scratch_read + i];
        canon[2 * i] = clamp16(sh[0] * s_vf.gain);
        canon[2 * i + 1] = clamp16(sh[1] * s_vf.gain);
      }
    }
  }
  // Leftover frames are dropped even when disarmed, so the next block pairs with the canon from
  // its first frame.
  s_scratch_read = 0;
  s_scratch_write = 0;
}

FmShadowStatus fm_shadow_status() {
  FmShadowStatus st{};
  st.gain = s_vf.gain;
  st.calibrated = s_vf.calibrated;
  st.substituting = s_vf.substituting;
  st.ratio_count = s_vf.ratio_count;
  st.required_good = s_vf.required_good;
  st.good_count = s_vf.good_count;
  st.fail_count = s_vf.fail_count;
  st.degrade_count = s_vf.degrade_count;
  st.history_count = s_vf.history_count;
  st.scratch_frames = s_scratch_write - s_scratch_read;
  return st;
}

// Puts interleaved stereo frames into the scratch in place of chip output; frames that do not fit
// are ignored.
void fm_shadow_test_inject(const float* frames, size_t count) {
  ensure_init();
  for (size_t i = 0; i < count && s_scratch_write < kScratchFrames; ++i) {
    s_scratch[s_scratch_write][0] = frames[2 * i];
    s_scratch[s_scratch_write][1] = frames[2 * i + 1];
    s_scratch_write++;
  }
}

// Each array holds 1,024 left/right pairs. The gain is not applied here, so shadow values count as
// already scaled. A partly collected window is discarded.
void fm_shadow_test_judge(const float* canon_history, const float* shadow_history) {
  ensure_init();
  memcpy(s_vf.canon_history, canon_history, sizeof s_vf.canon_history);
  memcpy(s_vf.shadow_history, shadow_history, sizeof s_vf.shadow_history);
  judge_window();
  s_vf.history_count = 0;
  if (s_vf.message[0]) {
    fprintf(stderr, "[AUDIO-SHADOW] DEGRADED \xE2\x80\x94 reverting to canon FM: %s\n", s_vf.message);
    s_vf.message[0] = 0;
  }
}
