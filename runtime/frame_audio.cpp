// The frame-audio step: drain, order, spread, replay, gains and filter ramps.
#include "runtime/frame_audio.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/cpu.h"
#include "runtime/fm_shadow.h"
#include "runtime/host_file.h"
#include "runtime/mixer.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"

// Turns one frame's queued chip writes into finished FM and PSG samples. audio_frame_step drains
// the writes into one shared list, picks one of three replay paths (routed over two slots, worker
// beside the shadow, or inline), then runs the shadow check, the filter ramps and the gains before
// packing the result. Each path leaves a filtered and a raw copy of the samples, which the filter
// ramps take together. Gains persist between frames as current values that ramp to their targets,
// so the code relies on one step per frame and keeps its state in file-level variables without
// locks.
uint32_t g_first_z80_sfx;

namespace {

// 262 lines of 3,420 master clocks. Each replay path runs the chips to this stamp, even in a frame
// without writes.
constexpr uint32_t kFrameEnd = kMasterPerFrame;  // 896,040
constexpr size_t kScratchFm = 4096;              // FM elements (stereo frames)
constexpr size_t kScratchPsg = 16384;            // PSG samples
constexpr size_t kChipFrames = 8192;             // a chip's buffer; nothing larger is ever produced

// Mixer switches, read on the first frame.
bool s_switches_read;
bool s_no_spread;
bool s_no_pairguard;
bool s_reset_leftover;
bool s_no_clamp;  // reported only
bool s_mute_z80;
bool s_no_sort;
FILE* s_applied_dump;

// Gains and sources.
int s_music_gain = 256;
int s_sfx_gain = 256;
// Gain the last ramp ended on, and so the start of the next one. Keeping it across frames avoids a
// jump in level at the frame border.
int s_gain_cur_single = 256;
int s_gain_cur_dual_music = 256;
int s_gain_cur_dual_sfx = 256;
// Stays pending through silent frames until one has writes or a live source.
bool s_snap_gains;
// Survives a frame without writes, so the single-chip gain keeps following the last source heard;
// s_frame_sources drops to 0 in that case.
int s_live_sources;
uint32_t s_frame_sources;
int s_dual_drained;

AudioExecutorFn s_executor;
void* s_executor_context;

// Internal output: scratch for callers without buffers, the frame's FM frames
// before packing, and unfiltered copies for the filter ramps.
int32_t s_fm_scratch[kScratchFm];
int16_t s_psg_scratch[kScratchPsg];
int16_t s_fm_out[kChipFrames][2];
// Holds the single-path raw copy, or the summed raw copy of both slots when routed.
int16_t s_fm_raw[kChipFrames][2];
int16_t s_psg_raw[kChipFrames];
// Per-slot buffers of the race-sound routing.
int16_t s_dual_fm[2][kChipFrames][2];
int16_t s_dual_fm_raw[2][kChipFrames][2];
int16_t s_dual_psg[2][kChipFrames];
int16_t s_dual_psg_raw[2][kChipFrames];
// Stored as the jobs report them, before the shorter-slot and capacity limits of replay_routing.
size_t s_dual_psg_count[2];  // samples and frames each pair produced in the last routing frame
size_t s_dual_fm_count[2];

// Just the first character is tested: unset, empty, "0" and "01" are off, while "1" and even "off"
// are on.
bool flag_env(const char* name) {
  const char* v = getenv(name);
  return v && v[0] && v[0] != '0';
}

void read_switches() {
  s_switches_read = true;
  s_no_spread = flag_env("DURAVUR_MIXER_NO_SPREAD");
  s_no_pairguard = flag_env("DURAVUR_MIXER_NO_PAIRGUARD");
  s_reset_leftover = flag_env("DURAVUR_MIXER_RESET_LEFTOVER");
  s_no_clamp = flag_env("DURAVUR_MIXER_NO_CLAMP");
  s_mute_z80 = flag_env("DURAVUR_AUDIO_MUTE_Z80");
  s_no_sort = flag_env("DURAVUR_AUDIO_NO_SORT");
  if (s_no_sort) fprintf(stderr, "[MIXER-TOGGLE] no_sort=1 (measurement only)\n");
  if (s_mute_z80) fprintf(stderr, "[MIXER-TOGGLE] mute_z80=1 (measurement only)\n");
  if (s_no_spread || s_no_pairguard || s_reset_leftover || s_no_clamp) {
    fprintf(stderr, "[MIXER-TOGGLE] no_spread=%d no_pairguard=%d no_leftover=%d no_clamp=%d\n", (int)s_no_spread,
            (int)s_no_pairguard, (int)s_reset_leftover, (int)s_no_clamp);
  }
  // An open dump is kept; audio_frame_reset closes it and clears the pointer, which lets a new
  // path take effect.
  const char* dump = getenv("DURAVUR_AUDIO_APPLIEDDUMP");
  if (dump && dump[0] && !s_applied_dump) s_applied_dump = duravur_open_trace_file(dump, "w");
}

inline int16_t sat16(int64_t v) {
  if (v > 32767) return 32767;
  if (v < -32768) return -32768;
  return (int16_t)v;
}

void dump_applied(const AudioFrameEvent& e, uint32_t stamp) {
  unsigned long f = (unsigned long)g_snd_frame;
  if (e.port == CHIPW_PORT_PSG) {
    fprintf(s_applied_dump, "f=%lu APP PSG $%02X cyc=%u pi=%u\n", f, e.value, stamp, e.pos);
  } else {
    fprintf(s_applied_dump, "f=%lu APP FM  p%u $%02X cyc=%u pi=%u\n", f, e.port, e.value, stamp, e.pos);
  }
}

// Dump of a replayed list, stamps as the running maximum per chip.
void dump_list(const AudioFrameEvent* list, size_t n) {
  // Uses the same rule as the inline replay, so dumps of the paths can be compared: FM stamps 100,
  // 80, 120 are printed as 100, 100, 120, with PSG tracked apart.
  if (!s_applied_dump) return;
  uint32_t last_ym = 0, last_psg = 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t& last = list[i].port == CHIPW_PORT_PSG ? last_psg : last_ym;
    if (list[i].stamp > last) last = list[i].stamp;
    dump_applied(list[i], last);
  }
}

// Which sources wrote this frame, and which one the gains follow.
void classify_sources(const AudioFrameEvent* list, size_t n) {
  // s_live_sources is left alone here on purpose: tails of earlier notes keep the gain of the
  // source that started them.
  if (n == 0) {
    s_frame_sources = 0;
    return;
  }
  // With this flag the main Z80's writes count as effects too, so origins need not be counted.
  if (g_first_z80_sfx) {
    s_frame_sources = 2;
    s_live_sources = 2;
    return;
  }
  size_t z80 = 0;
  for (size_t i = 0; i < n; ++i) z80 += list[i].origin == CHIPW_ORIGIN_Z80;
  s_frame_sources = (z80 > 0 ? 1u : 0u) | (z80 < n ? 2u : 0u);
  if (s_frame_sources == 3) {
    // A tie goes to effects: with 10 writes, 5 from the Z80 give 2, and 6 give 1.
    s_live_sources = z80 * 2 <= n ? 2 : 1;
  } else {
    // One source or the other is present, and its bit value (1 or 2) equals the live-source code.
    s_live_sources = (int)s_frame_sources;
  }
}

// Compares half-open address ranges, so buffers that merely touch do not overlap. A zero capacity
// counts as no overlap.
bool buffers_overlap(const SimAudioOut* a) {
  if (a->fm_capacity == 0 || a->psg_capacity == 0) return false;
  uintptr_t f0 = (uintptr_t)a->fm, f1 = f0 + a->fm_capacity * sizeof(int32_t);
  uintptr_t p0 = (uintptr_t)a->psg, p1 = p0 + a->psg_capacity * sizeof(int16_t);
  return f0 < p1 && p0 < f1;
}

void run_main_pair(void* arg) { mixer_main_job((MixJobPair*)arg); }
void run_shadow(void* arg) { mixer_shadow_job((MixJob*)arg); }

// Slot 0 replay on the calling thread with the shadow's replay beside it.
void replay_worker(const AudioFrameEvent* list, size_t n, size_t fm_cap, int16_t* psg_out, size_t psg_cap,
                   size_t* fm_frames, size_t* psg_samples) {
  MixJobPair pair{};
  pair.fm = MixJob{list, n, kFrameEnd, &s_fm_out[0][0], fm_cap, 0, 1, &s_fm_raw[0][0], 0, kMixAllOrigins};
  pair.psg = MixJob{list, n, kFrameEnd, psg_out, psg_cap, 0, s_reset_leftover ? 0u : 1u, s_psg_raw, 0, kMixAllOrigins};
  MixJob shadow{list, n, kFrameEnd, nullptr, 0, 0, 0, nullptr, 0, kMixAllOrigins};
  // The jobs live on this stack frame and share the list, so the executor must not return before
  // both functions have finished.
  s_executor(run_main_pair, &pair, run_shadow, &shadow, s_executor_context);
  *fm_frames = pair.fm.produced;
  *psg_samples = pair.psg.produced;
}

// Slot 0 replay entry by entry, the shadow following every FM write.
void replay_inline(const AudioFrameEvent* list, size_t n, size_t fm_cap, int16_t* psg_out, size_t psg_cap,
                   size_t* fm_frames, size_t* psg_samples) {
  bool shadow = fm_shadow_armed();
  uint32_t last_ym = 0, last_psg = 0;
  for (size_t i = 0; i < n; ++i) {
    const AudioFrameEvent& e = list[i];
    // Skipping before the clock is touched loses no time: the next write, or the run to the frame
    // end, covers the gap.
    if (s_mute_z80 && e.origin == CHIPW_ORIGIN_Z80) continue;
    if (e.port <= 3) {
      // Time never runs backwards. With last_ym at 5,000, a write stamped 4,800 is applied at
      // 5,000 without an advance, which also keeps the unsigned difference from wrapping.
      uint32_t t = e.stamp > last_ym ? e.stamp : last_ym;
      if (t > last_ym) {
        ym2612_advance_chip(0, t - last_ym);
        // The shadow gets the same clocks before the same write, so its frames line up with slot
        // 0's for the later comparison.
        if (shadow) fm_shadow_advance(t - last_ym);
      }
      ym2612_write(0, e.port, e.value);
      fm_shadow_write(e.port, e.value);
      last_ym = t;
      if (s_applied_dump) dump_applied(e, t);
    } else {
      // The PSG has its own clock, so a late FM stamp does not delay a PSG write.
      uint32_t t = e.stamp > last_psg ? e.stamp : last_psg;
      if (t > last_psg) psg_advance_chip(0, t - last_psg);
      psg_write(0, e.value);
      last_psg = t;
      if (s_applied_dump) dump_applied(e, t);
    }
  }
  // Runs the rest of the frame after the last write. The test also prevents an unsigned wrap when
  // a stamp reached or passed the frame end.
  if (last_ym < kFrameEnd) {
    ym2612_advance_chip(0, kFrameEnd - last_ym);
    if (shadow) fm_shadow_advance(kFrameEnd - last_ym);
  }
  if (last_psg < kFrameEnd) psg_advance_chip(0, kFrameEnd - last_psg);
  if (s_reset_leftover) {
    // Must follow the last advance, which could otherwise leave a new remainder for the next
    // frame.
    if (PsgChip* p = psg_chip(0)) p->clock_remainder = 0;
  }
  *fm_frames = mixer_fm_take(0, &s_fm_out[0][0], &s_fm_raw[0][0], fm_cap);
  *psg_samples = mixer_psg_take(0, psg_out, s_psg_raw, psg_cap);
}

// Saturated sum of two slots' samples with their ramped gains, over n samples
// of `channels` interleaved channels.
void sum_slots(int16_t* out, const int16_t* a, const int16_t* b, size_t n, int channels, int cur_a, int tgt_a,
               int cur_b, int tgt_b) {
  // At unity the gain is 65,536 and the shift by 16 undoes it, so plain addition gives the same
  // result without the ramp arithmetic.
  bool unity = cur_a == 256 && tgt_a == 256 && cur_b == 256 && tgt_b == 256;
  for (size_t k = 0; k < n; ++k) {
    int64_t ga = unity ? 0 : audio_gain_at(cur_a, tgt_a, k, n);
    int64_t gb = unity ? 0 : audio_gain_at(cur_b, tgt_b, k, n);
    for (int c = 0; c < channels; ++c) {
      size_t i = k * channels + c;
      int64_t v = unity ? int64_t(a[i]) + b[i] : ((int64_t(a[i]) * ga) >> 16) + ((int64_t(b[i]) * gb) >> 16);
      // Saturates after adding, not per slot: 30,000 + 10,000 becomes 32,767, while 30,000 -
      // 10,000 stays exact.
      out[i] = sat16(v);
    }
  }
}

// Race-sound routing: music (slot 0) and effects (slot 1) replayed apart and
// summed with their own gains.
void replay_routing(AudioFrameEvent* list, size_t n, size_t fm_cap, int16_t* psg_out, size_t psg_cap,
                    size_t* fm_frames, size_t* psg_samples) {
  // Routed frames skip chipwrite_spread, so late stamps are pulled back to the frame end here.
  for (size_t i = 0; i < n; ++i) {
    if (list[i].stamp > kFrameEnd) list[i].stamp = kFrameEnd;
  }
  // Has to come before the compaction below, which overwrites Z80 entries.
  dump_list(list, n);
  uint32_t keep = s_reset_leftover ? 0u : 1u;
  // The two slots' masks share no bit and together make 7: normally 2 and 5, or 0 and 7 when
  // g_first_z80_sfx is set.
  uint32_t mask0 = g_first_z80_sfx ? 0u : 2u;
  MixJob fm0{list, n, kFrameEnd, &s_dual_fm[0][0][0], kChipFrames, 0, 1, &s_dual_fm_raw[0][0][0], 0, mask0};
  MixJob psg0{list, n, kFrameEnd, s_dual_psg[0], kChipFrames, 0, keep, s_dual_psg_raw[0], 0, mask0};
  // Slot 0 must replay before the list is compacted and sorted for slot 1, since both slots read
  // the same storage.
  mixer_fm_job(&fm0);
  mixer_psg_job(&psg0);

  size_t m = n;
  if (!g_first_z80_sfx) {
    m = 0;
    for (size_t i = 0; i < n; ++i) {
      // Compacting in place is possible because m never passes i, so no unread entry is
      // overwritten. Z80, other, Z80, other leaves m = 2.
      if (list[i].origin != CHIPW_ORIGIN_Z80) list[m++] = list[i];
    }
  }
  if (!s_no_sort) audio_event_order(m, !s_no_pairguard);
  uint32_t mask1 = g_first_z80_sfx ? 7u : 5u;
  MixJob fm1{list, m, kFrameEnd, &s_dual_fm[1][0][0], kChipFrames, 0, 1, &s_dual_fm_raw[1][0][0], 1, mask1};
  MixJob psg1{list, m, kFrameEnd, s_dual_psg[1], kChipFrames, 0, keep, s_dual_psg_raw[1], 1, mask1};
  mixer_fm_job(&fm1);
  mixer_psg_job(&psg1);

  s_dual_psg_count[0] = psg0.produced;
  s_dual_psg_count[1] = psg1.produced;
  s_dual_fm_count[0] = fm0.produced;
  s_dual_fm_count[1] = fm1.produced;
  // Sums just what both slots produced: 889 and 888 frames give 888, so no stale buffer content is
  // mixed in.
  size_t nf = fm0.produced < fm1.produced ? fm0.produced : fm1.produced;
  if (nf > fm_cap) nf = fm_cap;
  size_t np = psg0.produced < psg1.produced ? psg0.produced : psg1.produced;
  if (np > psg_cap) np = psg_cap;

  sum_slots(&s_fm_out[0][0], &s_dual_fm[0][0][0], &s_dual_fm[1][0][0], nf, 2, s_gain_cur_dual_music, s_music_gain,
            s_gain_cur_dual_sfx, s_sfx_gain);
  // The raw copies get the same ramps as the filtered ones; otherwise the filter ramp would
  // combine samples of different levels.
  sum_slots(&s_fm_raw[0][0], &s_dual_fm_raw[0][0][0], &s_dual_fm_raw[1][0][0], nf, 2, s_gain_cur_dual_music,
            s_music_gain, s_gain_cur_dual_sfx, s_sfx_gain);
  sum_slots(psg_out, s_dual_psg[0], s_dual_psg[1], np, 1, s_gain_cur_dual_music, s_music_gain, s_gain_cur_dual_sfx,
            s_sfx_gain);
  sum_slots(s_psg_raw, s_dual_psg_raw[0], s_dual_psg_raw[1], np, 1, s_gain_cur_dual_music, s_music_gain,
            s_gain_cur_dual_sfx, s_sfx_gain);
  // Updated after all four sums, because each needs the old value as its ramp start.
  s_gain_cur_dual_music = s_music_gain;
  s_gain_cur_dual_sfx = s_sfx_gain;
  *fm_frames = nf;
  *psg_samples = np;
}

// Single-chip gain ramp from cur to target over n samples.
void apply_gain(int16_t* s, size_t n, int channels, int cur, int target) {
  // From 256 to 128 over 3 samples the factors are 65,536, 49,152 and 32,768, so the last sample
  // reaches the target. With a single sample the factor stays at cur, and the target applies from
  // the next frame.
  for (size_t k = 0; k < n; ++k) {
    int64_t g = audio_gain_at(cur, target, k, n);
    for (int c = 0; c < channels; ++c) {
      size_t i = k * channels + c;
      s[i] = sat16((int64_t(s[i]) * g) >> 16);
    }
  }
}

}  // namespace

void audio_frame_step(SimAudioOut* audio) {
  // 1. Switches and the applied-write dump, on the first frame.
  if (!s_switches_read) read_switches();

  // 2. Output buffers.
  bool caller = audio && audio->fm && audio->psg;
  // A caller must supply both buffers; if either is null, both outputs go to scratch and no counts
  // are written.
  int32_t* fm_dst = caller ? audio->fm : s_fm_scratch;
  size_t fm_cap = caller ? audio->fm_capacity : kScratchFm;
  int16_t* psg_out = caller ? audio->psg : s_psg_scratch;
  size_t psg_cap = caller ? audio->psg_capacity : kScratchPsg;
  // s_fm_out and s_fm_raw hold kChipFrames frames, however large the caller's buffer is.
  if (fm_cap > kChipFrames) fm_cap = kChipFrames;

  // 3. Drain.
  AudioFrameEvent* list = audio_frame_list();
  size_t n = chipwrite_drain(list, kChipFrameListSize);

  // 4./5. Order, spread and classify.
  bool routing = g_chip_routing_dual != 0;
  size_t kept = n;
  // replay_routing does its own ordering, after slot 0 has replayed the list in drained order.
  if (!routing) {
    if (!s_no_sort) audio_event_order(n, !s_no_pairguard);
    if (!s_no_spread) kept = chipwrite_spread(list, n, kFrameEnd);
  }
  classify_sources(list, kept);

  // 6. Gains.
  int gs = s_live_sources == 2 ? s_sfx_gain : s_live_sources == 1 ? s_music_gain : 256;
  // Moving the current gains onto the targets makes this frame's ramps flat. The request is used
  // up here.
  if (s_snap_gains && (kept > 0 || s_live_sources != 0)) {
    s_snap_gains = false;
    s_gain_cur_single = gs;
    s_gain_cur_dual_music = s_music_gain;
    s_gain_cur_dual_sfx = s_sfx_gain;
  }

  // 7. Replay. The worker path mixes slot 0 only, so it is not used while the
  // routing splits the writes over two chip pairs.
  size_t fm_frames = 0, psg_samples = 0;
  // Without an armed shadow there is no second job to run in parallel.
  bool worker = !routing && s_executor && fm_shadow_armed() && !(caller && buffers_overlap(audio));
  if (routing) {
    replay_routing(list, kept, fm_cap, psg_out, psg_cap, &fm_frames, &psg_samples);
  } else if (worker) {
    replay_worker(list, kept, fm_cap, psg_out, psg_cap, &fm_frames, &psg_samples);
  } else {
    replay_inline(list, kept, fm_cap, psg_out, psg_cap, &fm_frames, &psg_samples);
  }
  s_dual_drained = routing ? 1 : 0;

  // 8. FM shadow check and FM filter ramp.
  if (fm_frames > 0) {
    // Runs before filter ramp and gain, so the shadow is measured against slot 0's output
    // unaffected by either.
    if (!routing) fm_shadow_verify_and_substitute(&s_fm_out[0][0], fm_frames);
    // Once the shadow's samples are in s_fm_out, s_fm_raw still holds slot 0's, so the two no
    // longer belong together.
    bool apply = routing || !fm_shadow_substituting();
    filter_present(&s_fm_out[0][0], &s_fm_raw[0][0], fm_frames, mixer_fm_filter_span(), apply);
  }

  // 9. PSG filter ramp.
  mixer_psg_filter_ramp(psg_out, s_psg_raw, psg_samples);
  mixer_mark_filter_started();

  // 10. Single-chip gain.
  if (!routing && (s_gain_cur_single != 256 || gs != 256)) {
    apply_gain(&s_fm_out[0][0], fm_frames, 2, s_gain_cur_single, gs);
    apply_gain(psg_out, psg_samples, 1, s_gain_cur_single, gs);
  }
  // Also set in routed frames, so a return to one slot starts at the live source's gain.
  s_gain_cur_single = gs;

  // 11. Dump of the worker path's replay.
  if (worker) dump_list(list, kept);
  if (s_applied_dump) fflush(s_applied_dump);

  // 12. Hand the frame over: FM frames packed as (left | right << 16).
  for (size_t i = 0; i < fm_frames; ++i) {
    // The 16-bit casts stop a negative left sample from filling the right half: left -1, right 2
    // gives 0x0002FFFF.
    uint32_t packed = uint32_t(uint16_t(s_fm_out[i][0])) | (uint32_t(uint16_t(s_fm_out[i][1])) << 16);
    fm_dst[i] = int32_t(packed);
  }
  if (caller) {
    if (audio->fm_count) *audio->fm_count = fm_frames;
    if (audio->psg_count) *audio->psg_count = psg_samples;
  }
}

void audio_install_executor(AudioExecutorFn fn, void* context) {
  s_executor = fn;
  s_executor_context = fn ? context : nullptr;
}
bool audio_executor_installed() { return s_executor != nullptr; }

// Sets targets only; the current gains move there during the next mixed frame, or at once after a
// snap request.
void audio_set_gain_targets(int music_gain, int sfx_gain) {
  s_music_gain = music_gain;
  s_sfx_gain = sfx_gain;
}
int audio_music_gain() { return s_music_gain; }
int audio_sfx_gain() { return s_sfx_gain; }
void audio_request_snap_gains() { s_snap_gains = true; }
bool audio_snap_gains_pending() { return s_snap_gains; }
int audio_live_sources() { return s_live_sources; }
uint32_t audio_frame_sources() { return s_frame_sources; }
int audio_dual_drained() { return s_dual_drained; }

bool audio_dual_pair_output(int pair, const int16_t** psg, size_t* psg_count, const int16_t** fm,
                            size_t* fm_frames) {
  // On false the output pointers are left unset. On true they point into static buffers that the
  // next routed frame overwrites.
  if (!s_dual_drained || pair < 0 || pair > 1) return false;
  *psg = s_dual_psg[pair];
  *psg_count = s_dual_psg_count[pair] < kChipFrames ? s_dual_psg_count[pair] : kChipFrames;
  *fm = &s_dual_fm[pair][0][0];
  *fm_frames = s_dual_fm_count[pair] < kChipFrames ? s_dual_fm_count[pair] : kChipFrames;
  return true;
}
AudioGainState audio_current_gains() { return {s_gain_cur_single, s_gain_cur_dual_music, s_gain_cur_dual_sfx}; }

void audio_reset_gain_state() {
  int gs = s_live_sources == 2 ? s_sfx_gain : s_live_sources == 1 ? s_music_gain : 256;
  // gs was worked out from s_live_sources above, so that must be cleared afterwards.
  s_gain_cur_single = gs;
  s_gain_cur_dual_music = s_music_gain;
  s_gain_cur_dual_sfx = s_sfx_gain;
  s_live_sources = 0;
  s_frame_sources = 0;
  s_snap_gains = false;
}

// Unlike audio_reset_gain_state, this also puts the targets back to 256. An installed executor
// stays in place.
void audio_frame_reset() {
  s_switches_read = false;
  if (s_applied_dump) fclose(s_applied_dump);
  s_applied_dump = nullptr;
  s_music_gain = s_sfx_gain = 256;
  s_gain_cur_single = s_gain_cur_dual_music = s_gain_cur_dual_sfx = 256;
  s_snap_gains = false;
  s_live_sources = 0;
  s_frame_sources = 0;
  s_dual_drained = 0;
}
