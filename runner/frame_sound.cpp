// The frame's sound hand-off: mix, extra source, captures, master volume,
// float conversion and the ring write under the device lock.
#include "runner/frame_sound.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runner/audio_bridge.h"
#include "runner/audio_capture.h"
#include "runner/frame_sound_mix.h"
#include "runtime/frame_audio.h"

// The step fills these two buffers through the pointers in s_sim_out and stores how many entries
// it wrote in the two counts. An FM element holds one stereo frame, left in the low 16 bits and
// right in the high 16.
static int16_t s_psg_accum[kFrameSoundPsgMax];
static int32_t s_fm_accum[kFrameSoundFmMax];
static size_t s_psg_count, s_fm_count;
static SimAudioOut s_sim_out;

static int16_t s_out[2 * kFrameSoundPsgMax];
static size_t s_out_frames;
static float s_prepared[2 * kFrameSoundPsgMax];
static int16_t s_chip_mix[2 * kFrameSoundPsgMax];
static int32_t s_pair_fm[kFrameSoundPsgMax];

static int s_psg_vol_div = 8;
static int s_master_vol = 256;
static FrameSoundPairFn s_pair_source;
// The last value, 0xFFFFFFFF, stands for "no fill seen yet", so the first measured fill is below
// it and replaces it.
static FrameSoundStats s_stats = {0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu};
static FrameSoundLevels s_levels;
static bool s_chipdump_looked;
static bool s_chipdump_on;
// A stepped frame's sound has not reached the bridge yet (s_step_open), or
// an earlier one never did (s_step_unheard).
static bool s_step_open;
static bool s_step_unheard;

// Clears as many entries as the last step reported, limited to the buffer sizes so that the memset
// stays inside the arrays. Entries past the reported counts are not cleared. The returned record
// points at static storage and is rewritten by the next call.
SimAudioOut* runner_frame_sound_begin() {
  size_t np = s_psg_count < kFrameSoundPsgMax ? s_psg_count : kFrameSoundPsgMax;
  size_t nf = s_fm_count < kFrameSoundFmMax ? s_fm_count : kFrameSoundFmMax;
  std::memset(s_psg_accum, 0, np * sizeof s_psg_accum[0]);
  std::memset(s_fm_accum, 0, nf * sizeof s_fm_accum[0]);
  s_psg_count = 0;
  s_fm_count = 0;
  // The last step is still open, so its sound did not reach the bridge. The flag stays set until a
  // later frame is published or frame_sound_reset runs.
  if (s_step_open) s_step_unheard = true;
  s_step_open = true;
  s_sim_out = SimAudioOut{s_fm_accum, kFrameSoundFmMax, &s_fm_count, s_psg_accum, kFrameSoundPsgMax, &s_psg_count};
  return &s_sim_out;
}
size_t runner_frame_sound_psg_count() { return s_psg_count; }
bool frame_sound_unheard_frames() { return s_step_open || s_step_unheard; }
size_t runner_frame_sound_fm_count() { return s_fm_count; }

void frame_sound_set_psg_divisor(int divisor) { s_psg_vol_div = divisor == 0 ? 1 : divisor; }
int frame_sound_psg_divisor() { return s_psg_vol_div; }
void frame_sound_set_master_volume(int vol256) { s_master_vol = vol256; }
int frame_sound_master_volume() { return s_master_vol; }
void frame_sound_set_volume_percent(int percent) {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  // Integer division truncates: 33 gives 8448 / 100 = 84, and 100 gives exactly 256, the value for
  // which the hand-off skips scaling.
  s_master_vol = percent * 256 / 100;
}
void frame_sound_set_pair_source(FrameSoundPairFn fn) { s_pair_source = fn; }
const FrameSoundStats* frame_sound_stats() { return &s_stats; }
const FrameSoundLevels* frame_sound_levels() { return &s_levels; }

static void level_add(uint32_t* peak, uint64_t* sum_squares, int16_t v) {
  // Widened to 32 bits before the sign change, because 32768, the magnitude of -32768, does not
  // fit in int16_t.
  const uint32_t a = uint32_t(v < 0 ? -int32_t(v) : int32_t(v));
  if (a > *peak) *peak = a;
  *sum_squares += uint64_t(a) * a;
}
void frame_sound_reset_low_fill() { s_stats.lowest_fill_ms = 0xFFFFFFFFu; }
const int16_t* frame_sound_last_output() { return s_out; }

// Volume, PSG divisor and pair source are settings and survive a reset. Clearing s_chipdump_looked
// makes the next hand-off read the environment variable again.
void frame_sound_reset() {
  s_stats = FrameSoundStats{0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFFu};
  s_levels = FrameSoundLevels{};
  s_chipdump_looked = false;
  s_chipdump_on = false;
  s_out_frames = 0;
  s_step_open = false;
  s_step_unheard = false;
}

// An FNV-1a style hash taken over whole 64-bit words. It covers how many mixes, FM frames and PSG
// samples went through, not the sample values.
uint64_t frame_sound_state_digest() {
  const uint64_t words[3] = {s_stats.mixes, s_stats.fm_frames_total, s_stats.psg_samples_total};
  uint64_t h = 0xCBF29CE484222325ull;
  for (uint64_t w : words) {
    h ^= w;
    h *= 0x100000001B3ull;
  }
  return h;
}

// Reads the environment once and keeps the answer until frame_sound_reset. A variable that is set
// but empty counts as off.
static bool chipdump_wanted() {
  if (!s_chipdump_looked) {
    s_chipdump_looked = true;
    const char* v = std::getenv("DURAVUR_AUDIO_CHIPDUMP");
    s_chipdump_on = v && v[0];
  }
  return s_chipdump_on;
}

// Item 4: each chip pair of the race-sound routing into its own dump.
static void chip_dumps() {
  if (!chipdump_wanted() || !s_pair_source || !audio_dual_drained()) return;
  for (int pair = 0; pair < 2; ++pair) {
    const int16_t* psg = nullptr;
    const int16_t* fm = nullptr;
    size_t np = 0, nf = 0;
    // The PSG count sets the length of the mix, so a pair without PSG samples gets no dump even if
    // it has FM frames.
    if (!s_pair_source(pair, &psg, &np, &fm, &nf) || np == 0 || !psg) continue;
    chip_dump_open(pair);
    if (np > kFrameSoundPsgMax) np = kFrameSoundPsgMax;
    if (!fm) nf = 0;
    if (nf > kFrameSoundPsgMax) nf = kFrameSoundPsgMax;
    // Packs separate left and right samples into the form the mixer expects. Going through
    // uint16_t keeps a negative left sample from spreading its sign into the right half: L = -1, R
    // = 2 gives 0x0002FFFF.
    for (size_t j = 0; j < nf; ++j)
      s_pair_fm[j] = int32_t(uint32_t(uint16_t(fm[2 * j])) | uint32_t(uint16_t(fm[2 * j + 1])) << 16);
    runner_mix_frame_sound(psg, np, s_pair_fm, nf, s_psg_vol_div, s_chip_mix);
    chip_dump_append(pair, s_chip_mix, np);
  }
}

// Limits the result to 32 bits, which is reached after about 71 minutes. A frequency of 0 is taken
// as 1 to avoid dividing by zero.
static uint32_t ticks_to_us(uint64_t ticks, uint64_t freq) {
  uint64_t us = ticks * 1000000ull / (freq ? freq : 1);
  return us > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(us);
}

static uint64_t s_last_mix_pc_freq;

// The order matters: s_out is captured before the volume is applied, and the bridge receives the
// scaled samples. An early return leaves the statistics and the open-step flag as they were, while
// the levels already include the frame.
void frame_sound_deliver(const int16_t* psg, size_t n, const int32_t* fm, size_t m, int turbo, uint32_t frame) {
  // The frame's levels, whatever becomes of its sound.
  for (size_t i = 0; psg && i < n; ++i) level_add(&s_levels.psg_peak, &s_levels.psg_sum_squares, psg[i]);
  for (size_t i = 0; fm && i < m; ++i) {
    level_add(&s_levels.fm_peak, &s_levels.fm_sum_squares, int16_t(uint16_t(uint32_t(fm[i]))));
    level_add(&s_levels.fm_peak, &s_levels.fm_sum_squares, int16_t(uint16_t(uint32_t(fm[i]) >> 16)));
  }
  if (psg) s_levels.psg_samples += n;
  if (fm) s_levels.fm_samples += 2 * uint64_t(m);
  // The captures record the game's sound whether or not a device plays it.
  if (n == 0 || (!audio_output_open() && !audio_wav_active() && !chipdump_wanted())) return;
  // s_out, s_prepared and the chip mix hold two values for each of kFrameSoundPsgMax frames, so a
  // longer input is cut here.
  if (n > kFrameSoundPsgMax) n = kFrameSoundPsgMax;
  if (!s_last_mix_pc_freq) s_last_mix_pc_freq = SDL_GetPerformanceFrequency();
  const uint64_t freq = s_last_mix_pc_freq;

  // 1-3. Mix and WAV capture (before the master volume). No component adds
  // an extra source to the mix, so there is no hook for one.
  runner_mix_frame_sound(psg, n, fm, m, s_psg_vol_div, s_out);
  s_out_frames = n;
  audio_wav_append(s_out, n);
  // 4. Per-chip dumps.
  chip_dumps();
  // 5. Master volume.
  if (s_master_vol != 256) {
    for (size_t k = 0; k < 2 * n; ++k) {
      // The product is formed in 32 bits and the division truncates toward zero: volume 128 turns
      // -3 into -384 / 256 = -1. The clamp matters for volumes above 256, which the setter
      // accepts.
      int32_t v = int32_t(s_master_vol) * s_out[k] / 256;
      s_out[k] = int16_t(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
    }
  }
  // 6. Time since the previous mix outside turbo.
  uint32_t dt_us = 0;
  if (!turbo) {
    uint64_t now = SDL_GetPerformanceCounter();
    // Without an earlier mix on record there is no interval to measure, and dt_us stays 0.
    if (g_audio_last_flush_pc) dt_us = ticks_to_us(now - g_audio_last_flush_pc, freq);
    g_audio_last_flush_pc = now;
  }
  // 7. Delivery.
  const uint32_t earlier_mixes = s_stats.mixes;
  if (turbo) {
    s_stats.skipped_deliveries++;
  } else if (audio_bridge_ready()) {
    // Written while playback is off too: a frame the game runs in a
    // freeze's first turn waits in the ring and plays when the freeze ends.
    const bool trace = audio_buffer_trace_enabled();
    AudioBufferTrace* tr = audio_buffer_trace();
    uint64_t t0 = SDL_GetPerformanceCounter();
    constexpr float kScale = 1.0f / 32768.0f;
    // Maps -32768 to -1.0 and 32767 to just under 1.0. Done before taking the lock to keep the
    // time under it short.
    for (size_t k = 0; k < 2 * n; ++k) s_prepared[k] = float(s_out[k]) * kScale;
    if (trace) tr->prepare_ticks += SDL_GetPerformanceCounter() - t0;
    uint64_t lock_start = SDL_GetPerformanceCounter();
    audio_lock();
    uint64_t locked_at = SDL_GetPerformanceCounter();
    uint32_t lock_us = ticks_to_us(locked_at - lock_start, freq);
    // These readings are taken before the new frame is written, so fill_us is what was left in the
    // ring, without this frame's sound.
    rab_bridge* b = &s_bridge;
    s_host_timing.conceals = b->conceals;
    s_host_timing.repeated = b->repeated;
    s_host_timing.underruns = b->underruns;
    s_host_timing.pushed_frames = b->pushed_frames;
    s_host_timing.pulled_frames = b->pulled_frames;
    s_host_timing.lock_us = lock_us;
    s_host_timing.callback_peak_us = audio_take_callback_peak_us();
    double fill_us = rab_pending_frames(b) * 1000000.0 / kRabInRate;
    // Compared as a double first, since converting a value beyond the uint32_t range is undefined.
    s_host_timing.fill_us = fill_us > 4294967295.0 ? 0xFFFFFFFFu : uint32_t(fill_us);
    s_host_timing.corr_ppm = int32_t(std::lround(b->correction_report * 1000000.0));
    s_host_lost = rab_lost_frames(b);
    const uint64_t underruns_now = b->underruns;
    uint64_t w0 = SDL_GetPerformanceCounter();
    const uint64_t cap = b->capacity;
    // The frame must fit with room to spare: with a capacity of 16384 and 3700 new frames, 12684
    // pending adds up to 16384 and fails. The bridge then gets no float block, just the 16-bit
    // samples, and the trace counts a fallback.
    const bool whole = cap >= 2 && cap >= n && rab_pending_frames(b) + double(n) < double(cap);
    // (How late the hand-over comes against its place: its turn's start's
    // lateness, and what the turn worked over the usual.)
    const uint64_t start = g_audio_turn_start;
    // Consumed once, so another delivery before the turn start is set again adds no excess work to
    // the lateness.
    g_audio_turn_start = 0;
    const double over = start && w0 > start
                            ? turn_work_over_s(&g_audio_turn_work, double(w0 - start) / double(SDL_GetPerformanceFrequency()))
                            : 0.0;
    // Both lateness terms are in seconds; multiplying by in_rate turns them into input frames.
    rab_publish_at(b, whole ? s_prepared : nullptr, s_out, n, audio_clock_s(w0),
                  (g_audio_turn_behind_s + over) * b->in_rate);
    // Cleared here and not in the turbo branch, so frames skipped by fast-forward keep being
    // reported as unheard until one is published.
    s_step_open = false;
    s_step_unheard = false;
    if (trace) {
      uint64_t w1 = SDL_GetPerformanceCounter();
      tr->publish_ticks += w1 - w0;
      if (w1 - w0 > tr->publish_max_ticks) tr->publish_max_ticks = w1 - w0;
      tr->exclusion_ticks += w1 - locked_at;
      if (whole)
        tr->prepared_blocks++;
      else
        tr->fallback_blocks++;
      if (lock_us > tr->wait_peak_us) tr->wait_peak_us = lock_us;
      tr->conceals = b->conceals;
      tr->repeated = b->repeated;
      tr->underruns = b->underruns;
      tr->overflows = b->overflows;
    }
    audio_unlock();
    // The first 30 mixes are left out of the lowest fill and the underrun events. This part runs
    // after the unlock, so printing does not hold the device lock.
    if (earlier_mixes >= 30) {
      uint32_t fill_ms = uint32_t(std::lround(fill_us / 1000.0));
      if (fill_ms < s_stats.lowest_fill_ms) s_stats.lowest_fill_ms = fill_ms;
      // Several underruns between two mixes count as one event. The first 20 events are printed,
      // then each hundredth: 100, 200 and so on.
      if (underruns_now != g_audio_prev_underruns) {
        uint32_t event = ++s_stats.underrun_events;
        if (event <= 20 || event % 100 == 0)
          std::fprintf(stderr, "[AUDIO-DELIVERY] %s frame=%u flush=%u %s=%u (event %u)\n", "UNDERRUN", frame,
                       earlier_mixes, "dt_us", dt_us, event);
      }
    }
    // Updated during the first 30 mixes too, so underruns from the start are not reported as new
    // later.
    g_audio_prev_underruns = underruns_now;
  }
  // 8. Statistics.
  s_stats.fm_frames_last = m;
  s_stats.psg_samples_last = n;
  s_stats.fm_frames_total += m;
  s_stats.psg_samples_total += n;
  s_stats.mixes++;
}

void runner_frame_sound_handoff(int turbo, uint32_t frame) {
  frame_sound_deliver(s_psg_accum, s_psg_count, s_fm_accum, s_fm_count, turbo, frame);
}

void runner_frame_sound_dump_raw() { dump_predrc(s_fm_accum, s_fm_count, s_psg_accum, s_psg_count); }

// Ends the levels' frame: whoever wants them must read them after the hand-off and before this
// call.
void runner_frame_sound_post_drain() {
  runner_frame_sound_dump_raw();
  s_levels = FrameSoundLevels{};
}

void runner_audio_queue_line(bool debug_ini_exists, int turbo, uint32_t frame, size_t psg_count, size_t fm_count) {
  if (!debug_ini_exists || turbo || frame == 0 || frame % 300 != 0) return;
  SDL_AudioDeviceID dev = audio_device_id();
  uint32_t queued = dev ? SDL_GetQueuedAudioSize(dev) : 0;
  // A stereo frame of 16-bit samples takes 4 bytes: 14800 queued bytes with a psg_count of 3700
  // are 1.0 frames' worth. A count of 0 gives 0 instead of a division by zero.
  double worth = psg_count ? double(queued) / (4.0 * double(psg_count)) : 0.0;
  std::fprintf(stderr, "[AUDIO-Q] frame=%u  queued=%u bytes (%.1f frames worth)  psg_count=%zu  fm_count=%zu\n", frame,
               queued, worth, psg_count, fm_count);
}
