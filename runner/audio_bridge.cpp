// Audio bridge: ring, resampler, rate controller, concealment and latency trim
// (pure), then the process-wide bridge behind the SDL device.
#include "runner/audio_bridge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <numeric>

#include "runner/audio_capture.h"
#include "runner/cmdline.h"
#include "runner/frame_sound.h"

// ---------------------------------------------------------------------------
// Pure bridge

static void build_sinc(float* table, double out_rate, double in_rate) {
  const double kPi = 3.14159265358979323846;
  double c = 0.92 * std::fmin(1.0, out_rate / in_rate);
  for (int p = 0; p < kRabPhases; ++p) {
    double f = double(p) / kRabPhases;
    float* row = table + p * kRabTaps;
    double sum = 0.0;
    for (int j = 0; j < kRabTaps; ++j) {
      double x = double(j - (kRabHalfTaps - 1)) - f;
      double u = x / kRabHalfTaps;
      double w = 0.0;
      if (u > -1.0 && u < 1.0) w = 0.42 - 0.5 * std::cos(kPi * (u + 1.0)) + 0.08 * std::cos(2.0 * kPi * (u + 1.0));
      double xc = x * c;
      double h = std::fabs(xc) < 1e-9 ? c : c * std::sin(kPi * xc) / (kPi * xc);
      row[j] = float(h * w);
      sum += double(row[j]);
    }
    if (sum > 1e-12)
      for (int j = 0; j < kRabTaps; ++j) row[j] = float(double(row[j]) / sum);
  }
}

// Calm play is measured afresh.
static void calm_window_restart(rab_bridge* b) {
  b->calm_pulls = 0;
  b->calm_ms = b->calm_fill_ms = 0.0;
  b->calm_jit_sums[0] = b->calm_jit_sums[1] = 0.0;
  b->calm_jit_pulls = 0;
  b->calm_min_ms = 1e300;
  b->calm_max_ms = 0.0;
  b->calm_gap_min_s = 1e300;
  b->calm_gap_max_s = 0.0;
  b->calm_catching = 0;
}
static void calm_restart(rab_bridge* b) {
  calm_window_restart(b);
  b->calm_windows = 0;
  b->calm_prev_ms = 0.0;
}

// After a restore, the measures of play at rest in which a glide may start
// (measure_play): the first half a second, the next two a second each.
static constexpr uint32_t kGlideMeasures = 3;
// The measure of play at rest: its second under way starts again.
static void play_restart(rab_bridge* b) {
  b->play_sum_ms = b->play_ms = 0.0;
  b->play_pulls = 0;
  b->play_jit_sums[0] = b->play_jit_sums[1] = 0.0;
  b->play_jit_pulls = 0;
}
// The latency moved (a trim, a wait, a skip, a resume, the end of a
// concealment, a reset): what play at rest measured before is no measure of
// it any more. (A stall moves it too, but its concealment's end puts that
// right exactly.)
static void play_moved(rab_bridge* b) {
  play_restart(b);
  b->play_mean_ms = b->play_prev_mean_ms = 0.0;
  b->play_mean_at = 0;
  b->play_means = 0;
}

// The device's lags so far say nothing of those to come (it may have been
// paused): a stall's measure starts from a lag taken after this.
static void forget_lags(rab_bridge* b) {
  b->stop_state = 0;
  b->lag_count = 0;
  b->clock_ref_pulls = 0;
  b->jump_pulls = 0;
  b->lag_jumped = 0;
  b->lag_at_publish = std::numeric_limits<double>::quiet_NaN();
}

void rab_reset(rab_bridge* b) {
  if (b->ring) std::memset(b->ring, 0, size_t(b->capacity) * 2 * sizeof(float));
  b->write_index = 0;
  b->read_pos = double(b->half_taps - 1);
  b->step = b->in_rate / b->out_rate;
  b->ramp = 0.0;
  b->primed = 0;
  b->concealing = 0;
  b->loop_start = b->loop_period = b->loop_pos = 0.0;
  b->trim_state = 0;
  b->trim_counter = 0;
  b->trim_frames = 0.0;
  b->last_frame[0] = b->last_frame[1] = 0.0f;
  b->error_ema = b->classic_integrator = b->correction = 0.0;
  b->pushed_frames = b->pulled_frames = b->underruns = b->overflows = b->repeated = b->conceals = 0;
  b->prime_skipped = b->drains = b->drained_frames = 0;
  b->streamed = 0.0;
  b->fill_ms = 0.0;
  b->pending_after_pull = 0.0;
  b->correction_report = 0.0;
  b->preroll_threshold_ms = std::fmax(b->preroll_ms, b->target_ms);
  b->hold = 0;
  b->prime_keep = 0;
  b->resuming = 0;
  b->resume_skipped = 0;
  b->upset = 0;
  calm_restart(b);
  b->settles = 0;
  b->steady_correction = 0.0;
  b->upset_ms = 0.0;
  b->loop_first = 0;
  b->catch_up_left = 0.0;
  b->catch_up_mark = 0;
  b->stall_window = 0;
  b->stall = kRabStallNone;
  b->come_back = 0;
  b->quiet_ms = 0.0;
  b->glide_in = 0.0;
  b->glide_armed = 0;
  // (The lost frames' totals stay: see rab_bridge.)
  b->cut_cause = 0;
  b->stall_window_in = 0.0;
  b->stall_credit = 0.0;
  b->loop_held = 0.0;
  play_moved(b);
  b->stall_offset = 0.0;
  b->stall_offset_known = 0;
  b->stall_lag_open = 0;
  forget_lags(b);  // (the device may be paused and started again)
}

void rab_discard(rab_bridge* b) {
  const double ramp = b->ramp;
  const float last[2] = {b->last_frame[0], b->last_frame[1]};
  const uint32_t hold = b->hold;
  rab_reset(b);
  // Unprimed, the output holds last_frame with ramp target 0: a 3 ms fade.
  b->ramp = ramp;
  b->last_frame[0] = last[0];
  b->last_frame[1] = last[1];
  b->hold = hold;
  b->prime_keep = 1;
  b->preroll_threshold_ms = b->target_ms;
}

// A pause ends a stall's state (stall_on): the hold's fade covers whatever
// the stall still owed (the loop of a concealment fades out with it), and
// the release puts the latency back at the target as after any pause
// (restore_latency). The catch-up would not run meanwhile (the pause's
// turns stop the pacing).
static void stall_hold(rab_bridge* b);
void rab_hold(rab_bridge* b) {
  b->hold = 1;
  b->published_since_hold = 0;
  b->glide_in = 0.0;
  stall_hold(b);
}
void rab_release(rab_bridge* b) {
  if (b->hold) b->resuming = 1;
  b->hold = 0;
  b->published_since_release = 0;
  // The device may have been paused meanwhile: its lag starts afresh.
  forget_lags(b);
}
bool rab_held(const rab_bridge* b) { return b->hold && b->ramp <= 0.0; }
void rab_device_paused(rab_bridge* b) {
  if (b->hold) b->ramp = 0.0;
}

// A stall's sound heard (kRabStallHeard): the fill is trimmed only past
// kStallBoundMs, two frames and some short of the ring's end: a stream that
// goes on climbing (a device that keeps reading late) is cut back to the
// target before the ring overflows, and counts as loaded from then on
// (upset 1): the settle puts right what the cut missed once play has come
// to rest. A stream that the stall's catch-up carries past it (the whole
// process stopped for 150 ms or more, the device with it) is cut there
// instead, and its sound comes back once the catch-up is in: one cut, and
// the stream stays the stall's.
static constexpr double kStallBoundMs = 250.0;
// The longest stall the pacing catches up, and some.
static constexpr double kStallSpanMs = 300.0;
// The longest the output stays silent waiting for a stall's sound to come
// back exactly: past it, the catch-up it waits for is not coming (the game
// fell behind instead), and the sound comes back at the target.
static constexpr double kQuietMaxMs = 400.0;
// upset: the latency was put back (2); put back by a release (4), whose
// first window also covers the late turns of the game getting going again
// (rab_note_stall). Both hold the rate control for one more window.
static constexpr uint32_t kUpsetRestored = 2, kUpsetReleased = 4;
// prime_keep: a restart after a discard that a release met before it
// started (restore_latency).
static constexpr uint32_t kPrimeReleased = 2;
// prime_keep: a restart after a discard waiting for the game's catch-up to
// come in (prime_restart).
static constexpr uint32_t kPrimeCatchUp = 3;
// The cause a release's loop that comes back at the target books its skip
// to (the latency put back: lost_restored).
static constexpr uint32_t kLostRestored = 3;

static void restore_after_cut(rab_bridge* b);

// Real data comes back to a concealment once this much is buffered, and
// at least what the device takes before the game can hand over more: the
// rest of the pull under way and one more (a device may ask for two periods
// at once, as SDL's disk device into a pipe does, or a sound server short of
// them), up to the target. Less, and the output runs dry again at once (a
// second concealment, a second dip) unless the game's next turn comes
// between the two.
static constexpr double kResumeMs = 50.0;
static double resume_frames(const rab_bridge* b, uint32_t frames, uint32_t f) {
  const double two_pulls = double(2 * frames - f) * b->step + 2.0 * kRabHalfTaps;
  return std::fmin(std::fmax(kResumeMs * b->in_rate / 1000.0, two_pulls), b->target_ms * b->in_rate / 1000.0);
}

// The paced pulls a stall's measure of the device's loss takes before the
// loss is trimmed: each pull's lag is off by its own jitter (up to 10 ms on
// a device that pulls at irregular times), which their mean takes down.
static constexpr uint32_t kStallLagPulls = 4;
// The input frames the device lost over a stall (its lag grew by them: the
// process stopped with it): the mean lag of the paced pulls after the stall
// was reported, less the mean lag before it; -1 when that is not known (no
// clock, or no such pull yet). A device that pulls at irregular times has
// each lag off by its own jitter: one to three pulls whose mean keeps
// within the spread of the lags before measure no loss (the device read on
// through the stall, as through a block of the game's thread); a loss of
// the device's beyond its jitter shows at once.
static double stall_device_lost(const rab_bridge* b) {
  if (!b->stall_lag_open || b->stall_lag_pulls < 1) return -1.0;
  const double lost = b->stall_lag_since / b->stall_lag_pulls - b->stall_lag_before;
  if (b->stall_lag_pulls < kStallLagPulls && std::fabs(lost) <= b->stall_lag_spread) return 0.0;
  return lost;
}

// The sound is looped or silent, to come back by come_back.
static bool coming_back(const rab_bridge* b) { return b->stall == kRabStallLoop || b->stall == kRabStallQuiet; }

// A stream loaded for longer than the pacing catches up (a load that goes
// on) before a stall began `stalled_ms` ago (the device's time since the
// game last handed sound over): a stall told meanwhile leaves it so, its
// latency bound unraised. (The stall's own running dry is the stall's,
// however long it lasted.) A trim at the bound or a device's cut marks the
// stream loaded outright (kLoadedMs), until the latency is put back.
static constexpr double kLoadedMs = 1e9;
static bool stream_loaded(const rab_bridge* b, double stalled_ms) {
  return b->upset == 1 && b->upset_ms - stalled_ms >= kStallSpanMs;
}

// The state under way is a stall's (a settle follows its come-back, where
// that does not restore the latency exactly): its sound heard, or looped or
// silent to come back from a stall of a stream not loaded.
static bool stall_own(const rab_bridge* b) {
  return b->stall == kRabStallHeard || (coming_back(b) && b->cut_cause == kLostStall && b->upset != 1);
}

// Whether the game's sound comes back where the read position would be had
// the device played the stream on: a concealed stall the game catches up,
// where the device's loss in it is under measure (its lags before the stall
// known: the process may have stopped with it, and a loss not measured
// would come back as latency, over the bound for a trim of its own; without
// the measure it comes back at the target), and a stall's cut where the
// device's clock tells the time it lost.
static bool come_back_exact(const rab_bridge* b) {
  return coming_back(b) && ((b->come_back == kRabBackExact && b->stall_lag_open) ||
                            (b->come_back == kRabBackClock && b->cut_cause == kLostStall && stall_device_lost(b) >= 0.0));
}

// The fill, in input frames, at which the game's sound comes back from a
// loop or a silence, when the output has played `done` output frames of the
// pull under way: where come_back_exact, where the read position would be
// had the device played the stream on (what is buffered, less the input the
// loop or the silence held it back by), less the time the device lost
// meanwhile, moved by what the latency before the stall was off the target,
// when play at rest measured it (it lands on the target once the catch-up
// is in: the game's time is caught up, the device's lost); otherwise the
// target, less what the stall's catch-up still owes, so that the latency
// lands on the target once the catch-up is in (as if the pull had started
// there). With the device's clock and the game's hand-overs on it, the
// target is aimed as a release's restore aims it (release_aim), at the mean
// fill the pulls start with afterwards.
static double release_aim(const rab_bridge* b);
static double fill_heard_ms(const rab_bridge* b, double fill_ms);
static double window_jitter_ms(const rab_bridge* b, const double sums[2], uint32_t tracked, uint32_t pulls);
// A window's sums of its pulls' lags on the device's clock and their times
// on the fit's, for window_jitter_ms (the pull under way, where the clock
// tracks it).
static void note_pull_jitter(const rab_bridge* b, double sums[2], uint32_t* tracked) {
  if (!b->clock_tracked) return;
  sums[0] += b->clock_lag;
  sums[1] += b->clock_at;
  ++*tracked;
}
static bool restart_aimed(const rab_bridge* b);
static bool come_back_aimed(const rab_bridge* b) { return b->pull_clocked && b->publish_clocked; }
// Whether the device takes periods in groups: it paces fewer than six of
// its last eight pulls (one that pulls at irregular times leaves a pull
// unpaced now and then). The pull under way opens a group when it is paced:
// more of the group follow straight away, and the next group's time is known
// only after its last pull (a device that stopped may start again in another
// phase of its groups).
static bool takes_groups(const rab_bridge* b) { return __builtin_popcount(b->paced_bits & 0xFFu) < 6; }
static bool group_open(const rab_bridge* b) { return b->pull_paced && takes_groups(b); }
// The pulls of a group, on the mean (1 for a device that takes a period at
// each pull).
static double group_pulls(const rab_bridge* b) {
  const int paced = __builtin_popcount(b->paced_bits & 0xFFu);
  return paced > 0 && takes_groups(b) ? 8.0 / double(paced) : 1.0;
}
// The game's last hand-over came late against its pacing by more than half a
// frame: it is still catching up (or stopped with the process, a stall still
// to be told).
static bool game_behind(const rab_bridge* b) { return b->publish_behind > 0.5 * b->publish_frames; }
// How far the game's next hand-over is overdue at this pull, in input
// frames (its thread held up: it will come late by at least as much; 0 or
// less where it is not).
static double game_overdue_by(const rab_bridge* b) {
  if (!b->pull_clocked || !b->publish_clocked) return 0.0;
  return (b->last_pull_at - b->publish_at) * b->in_rate - b->publish_frames;
}
// Overdue by more than half a frame (its thread held up again).
static bool game_overdue(const rab_bridge* b) { return game_overdue_by(b) > 0.5 * b->publish_frames; }
static double come_back_fill(const rab_bridge* b, double done) {
  if (come_back_exact(b)) {
    const double lost = std::fmax(stall_device_lost(b), 0.0);
    return rab_pending_frames(b) - b->loop_held - lost - (b->stall_offset_known ? b->stall_offset : 0.0);
  }
  // (Aimed, the catch-up still owed is in the aim: the last hand-over's
  // lateness against the game's pacing.)
  const double aim = come_back_aimed(b) ? release_aim(b) : -std::fmax(b->catch_up_left, 0.0);
  return b->target_ms * b->in_rate / 1000.0 + aim - done * b->step;
}

// Whether a stall told lately is still under way: its catch-up owed, or told
// less than a second (and the catch-up's length) ago.
static bool stall_doing(const rab_bridge* b) { return b->catch_up_left > 0.0 || b->stall_window > 0; }

AudioLostFrames rab_lost_frames(const rab_bridge* b) { return {b->lost_device, b->lost_stall, b->lost_restored}; }

// Frames skipped to come back at the target after a cut, a stall's
// concealment or a release's loop: lost to what cut the sound.
static void lost_to_cut(rab_bridge* b, uint64_t frames) {
  if (b->cut_cause == kLostStall)
    b->lost_stall += frames;
  else if (b->cut_cause == kLostRestored)
    b->lost_restored += frames;
  else
    b->lost_device += frames;
}

// lag_jumped: the lags started afresh after a jump from a group's first
// pull (rab_pull_at).
static constexpr uint32_t kLagsRestarted = 2;
// The lowest and highest of the last k lags.
static double lags_low(const rab_bridge* b, uint32_t k) { return *std::min_element(b->lags, b->lags + k); }
static double lags_mean(const rab_bridge* b, uint32_t k) { return std::accumulate(b->lags, b->lags + k, 0.0) / k; }
static double lags_high(const rab_bridge* b, uint32_t k) { return *std::max_element(b->lags, b->lags + k); }

// A stall's measure of the time its device loses: from the mean lag as the
// game last handed sound over (before the stall: the game was stalled) on.
// A measure already open (a stall whose sound has not come back yet) goes
// on: its come-back covers both. A device that has not read since the
// stall before was told (`unread`) may have lost time in that one too,
// which the lag before it holds no trace of: no measure opens.
static void open_stall_lag(rab_bridge* b, double owed, bool unread) {
  // A stall whose time the game lost (the pacing started afresh) comes back
  // at the target: the read position had the device played on says nothing
  // of the game's.
  if (owed <= 0.0) b->stall_lag_open = 0;
  if (b->stall_lag_open || owed <= 0.0 || unread || !b->pull_clocked || std::isnan(b->lag_at_publish)) return;
  b->stall_lag_open = 1;
  b->stall_lag_before = b->lag_at_publish;
  b->stall_lag_since = 0.0;
  b->stall_lag_pulls = 0;
  b->stall_lag_spread = b->spread_at_publish;
}

// The stall's life (rab_bridge::stall). Every change of state goes through
// stall_to; each event has one answer from each state:
//
//   event                        None       Heard      Loop         Quiet
//   told, owed > 0 (note_stall)  Heard, or  Heard, or  Loop: exact  Quiet: as it
//                                Loop if    Loop if    (target if   was (target
//                                concealing concealing it covers a  if it waits
//                                (exact)    (exact)    lost one)    on a lost one)
//   told, owed 0 (pacing afresh) likewise   likewise   Loop: lost   Quiet: lost
//   ran dry (conceal_start)      (plain);   Loop while (loop)       (silent)
//                                Loop at    catching
//                                the target up, exact;
//                                in the     at the
//                                window of  target in
//                                a loaded   its window
//                                stream's   after
//                                stall
//   hold (a pause)               None       None       None         None
//   release (restore_latency)    None       None       None, or a   None
//                                                      loop still
//                                                      heard comes
//                                                      back at the
//                                                      target
//   reset, discard               None       None       None         None
//   ring without room, heard     Quiet:     Quiet:     (not heard)  (not heard)
//     (stall_cut)                device's   stall's
//                                cut        cut
//   ring without room, the game  Quiet:     (as above) (as above)   (as above)
//     catching up a lateness     target,
//     its hand-overs tell, the   the catch-
//     device reading on          up's
//   catch-up past the stall's    -          Quiet:     -            -
//     bound (stall_cut)                     stall's cut
//   loop played until 50 ms are  -          -          Quiet        -
//     buffered, sound not back
//   sound back (stall_back)      -          -          None (restored: exact from a known
//                                                      latency, lost aimed, a device's) or
//                                                      Heard (a settle follows)
//   catch-up in, device's loss   -          None: trimmed by that loss, restored
//     known
//   settle's windows             -          None: restored
//   trim at the bound            -          None: loaded
//   silence past its bound, or   -          -          -            Quiet: target
//     the stall's window ended                                      (catch-up given up)
//
// (Ran dry in Heard within the stall's window with nothing more to come,
// its time lost or its catch-up in: Loop, at the target. Ran dry in None
// while late turns just after a restore are caught up, the turns told but
// left to the buffer to cover: Loop, exact, as from Heard.)
// In Loop and Quiet, cut_cause says whose the come-back is: a stall's
// (kLostStall), the device's (kLostDevice), or a release's (kLostRestored).
// Entering a state sets what it starts with; None ends everything a stall's
// state keeps (its come-back, the measure of the device's loss).
static void stall_to(rab_bridge* b, uint32_t state) {
  if (state != kRabStallQuiet || b->stall != kRabStallQuiet) b->quiet_ms = 0.0;
  // (A come-back ends the measure of the device's loss it came back by. The
  // lag it measured since is the device's from then on: a stall told next
  // measures its own loss from there, not from before this one's.)
  if (state == kRabStallNone || (state == kRabStallHeard && coming_back(b))) {
    if (b->stall_lag_open && b->stall_lag_pulls > 0) {
      // (Where the device lost time in the stall, the lags from before it
      // still among the last ones miss that: they are moved to the mean of
      // those since, their spread kept, so that a loss of the device's
      // measured next against their mean is its own alone.)
      const uint32_t k = std::min(b->lag_count, kRabLags);
      if (stall_device_lost(b) > 0.0 && k > b->stall_lag_pulls) {
        auto slot = [b](uint32_t j) { return (b->lag_count + kRabLags - 1 - j) % kRabLags; };
        double older = 0.0;
        for (uint32_t j = b->stall_lag_pulls; j < k; ++j) older += b->lags[slot(j)];
        const double by = b->stall_lag_since / b->stall_lag_pulls - older / (k - b->stall_lag_pulls);
        for (uint32_t j = b->stall_lag_pulls; by > 0.0 && j < k; ++j) b->lags[slot(j)] += by;
      }
      b->lag_at_publish = b->stall_lag_since / b->stall_lag_pulls;
      b->lag_jumped = 0;
    }
    b->stall_lag_open = 0;
  }
  if (state == kRabStallNone || state == kRabStallHeard) b->come_back = 0;
  b->stall = state;
}

// Ends a stall's state with the latency put back: the rate control holds
// for one more window.
static void stall_restored(rab_bridge* b) {
  stall_to(b, kRabStallNone);
  b->upset = kUpsetRestored;
  b->glide_in = 0.0;
  b->glide_armed = kGlideMeasures;
  b->glide_far = 1;
  calm_restart(b);
}

// A pause's hold, from any state: None. The catch-up owed ends (the hold's
// fade covers it; the release restores). The stall's window runs out on
// its own: a ring without room while the hold fades is still its doing.
static void stall_hold(rab_bridge* b) {
  stall_to(b, kRabStallNone);
  b->catch_up_left = 0.0;
}

// The sound is cut while heard (restore_after_cut: the ring without room,
// or the stall's catch-up past its bound): silent until it comes back, a
// stall's (the catch-up's doing, by the device's clock where it measured
// the loss) or the device's (at the target, the stream loaded).
static void stall_cut(rab_bridge* b, bool stall) {
  restore_after_cut(b);
  b->cut_cause = stall ? kLostStall : kLostDevice;
  b->come_back = stall ? kRabBackClock : kRabBackLost;
  stall_to(b, kRabStallQuiet);
  if (!stall) {
    b->upset = 1;
    b->upset_ms = kLoadedMs;
    calm_restart(b);
  }
}

// A game that fell behind by turns each less than a stall late (none told)
// catches up in a burst, as its hand-over's lateness says, more than the
// sound can take in: the catch-up's cut. The sound fades out (where heard)
// and comes back at the target, aimed (the catch-up still owed is in the
// aim), once it can land there.
static void catch_up_cut(rab_bridge* b) {
  if (!b->concealing) restore_after_cut(b);
  b->come_back = kRabBackTarget;
  b->cut_cause = kLostStall;
  stall_to(b, kRabStallQuiet);
}

// The silent wait for an exact come-back ends: the game's sound comes back
// at the target, and what the catch-up still owed is given up (the stall's
// loss).
static void stall_give_up(rab_bridge* b) {
  b->come_back = kRabBackTarget;
  b->catch_up_left = 0.0;
  b->stall_lag_open = 0;
}

// The game's sound came back from a loop or a silence, exactly or at the
// target (`exact`). It is restored where it came back exactly from a
// latency play at rest measured, or at the aimed target with nothing to
// come (a stall whose time was lost, a device's cut): a
// stall's or a device's state ends there, and the rate control holds for
// one more window. Otherwise a stall's settle follows (Heard). A release's
// loop, and a stall of a loaded stream, are over as they come back. True
// when restored.
static bool stall_back(rab_bridge* b, bool exact) {
  const bool own = stall_own(b);
  const bool device = b->cut_cause == kLostDevice;
  const bool restored = exact ? b->stall_offset_known : b->come_back == kRabBackLost && come_back_aimed(b);
  // (A come-back at the target, whoever's, has put right whatever the
  // device lost before it: the lag before it is no measure for a stall told
  // next, which measures its loss from the lags after it once there are
  // enough of them, or else is settled.)
  if (!exact) b->lag_at_publish = std::numeric_limits<double>::quiet_NaN();
  if ((own || device) && restored) {
    stall_restored(b);
    return true;
  }
  // (Aimed at the target, or exact from a latency never measured, and over
  // as it comes back: where it landed is measured and glided back as after
  // a restore.)
  if (!own && (exact || come_back_aimed(b))) {
    b->glide_in = 0.0;
    b->glide_armed = kGlideMeasures;
    b->glide_far = 1;
  }
  stall_to(b, own ? kRabStallHeard : kRabStallNone);
  return false;
}

// The stall's window runs down to `left` output frames. As it ends, a
// catch-up not in by then is given up: the game fell behind instead, and
// what it still owed is no longer awaited (nor blamed for a ring without
// room).
static void stall_window_run(rab_bridge* b, uint64_t left) {
  if (b->stall_window > 0 && left == 0) b->catch_up_left = 0.0;
  b->stall_window = left;
}

void rab_note_stall(rab_bridge* b, double owed) {
  // The pacing started afresh: its first two hand-overs come back to back
  // (the stalled turn's frame, then the first of the new sequence), as
  // after a release; a come-back at the target, and a restart after a
  // discard, wait for them.
  if (owed <= 0.0) b->published_since_release = 0;
  // (Nor is the device's lag before it a measure for a stall told next: the
  // time it lost in this one, the game lost too, and no sound with it. The
  // game's hand-overs take none from the lags until the device has read
  // again: rab_publish.)
  if (owed <= 0.0) b->lag_at_publish = std::numeric_limits<double>::quiet_NaN();
  const bool unread = !(b->stall_pull_at <= b->last_pull_at);
  b->stall_pull_at = std::numeric_limits<double>::infinity();
  // A loss of the device's under measure is this stall's (the process
  // stopped with it): the stall puts the latency back.
  b->jump_pulls = 0;
  b->stop_state = 0;
  // Held: a pause waited for its fade, and its release puts the latency back.
  // Before the stream first plays nothing is owed to it; a restart after a
  // discard is owed the catch-up as a playing stream is.
  if (b->hold || (!b->primed && !b->prime_keep)) return;
  // What the device played since the game last handed sound over, in input
  // frames: about the stall's length when it played on through it, next to
  // nothing when it stopped with the process.
  const double played = double(b->pulled_frames - b->catch_up_mark) * b->in_rate / b->out_rate;
  const bool own = stall_own(b);
  if (!own) {
    // The latency before the stall, from the last second of play at rest
    // that ended before the stall began (the device's time since the game
    // last handed sound over, and a pull's worth, are the stall's), or the
    // second before it.
    const uint64_t since = b->pulled_frames - b->play_mean_at;
    const uint64_t stalled = b->pulled_frames - b->catch_up_mark + uint64_t(b->out_rate * 0.05);
    b->stall_offset_known = 1;
    if (b->play_means >= 1 && since >= stalled)
      b->stall_offset = (b->play_mean_ms - b->target_ms) * b->in_rate / 1000.0;
    else if (b->play_means >= 2)
      b->stall_offset = (b->play_prev_mean_ms - b->target_ms) * b->in_rate / 1000.0;
    else if (b->glide_in != 0.0 || b->glide_armed)
      // Not measured since the last restore: that put the latency at the
      // target, off by what the glide under way still takes back.
      b->stall_offset = b->glide_in;
    else if (b->play_means >= 1)
      // (A second measured over the stall's start, at the least.)
      b->stall_offset = (b->play_mean_ms - b->target_ms) * b->in_rate / 1000.0;
    else
      b->stall_offset_known = 0;
  }
  // A stall whose time the game lost moves the latency by where the game's
  // fresh pacing falls against the device's pulls (up to two frames): the
  // latency before it is no measure of the latency after it, for this stall
  // nor for one the same state covers later (a settle measures it instead).
  if (owed <= 0.0) b->stall_offset_known = 0;
  b->catch_up_left = owed;
  b->catch_up_mark = b->pulled_frames;
  b->stall_window = uint64_t(b->out_rate * (1.0 + owed / b->in_rate));
  b->stall_window_in = b->in_rate + 2.0 * owed;
  b->stall_credit = owed + b->target_ms * b->in_rate / 1000.0;
  if (b->concealing) {
    if (b->stall == kRabStallQuiet) {
      // Silent already: a stall whose time the game lost (the pacing
      // started afresh) gives up the catch-up the come-back waits for; one
      // the game catches up after a lost one comes back at the target,
      // less what it owes.
      if (owed <= 0.0)
        stall_give_up(b), b->come_back = kRabBackLost;
      else if (b->come_back == kRabBackLost)
        b->come_back = kRabBackTarget;
    } else {
      // The concealment covers the stall: how the game's sound comes back
      // (come_back_fill). What it skips to come back is the stall's loss.
      // A loop that already covers a stall whose time was lost comes back
      // at the target less what this one owes: the read position had the
      // device played on holds the lost one too, which no catch-up brings.
      const bool lost_before = b->stall == kRabStallLoop &&
                               (b->come_back == kRabBackLost || b->come_back == kRabBackTarget);
      b->come_back = owed <= 0.0 ? kRabBackLost : lost_before ? kRabBackTarget : kRabBackExact;
      b->cut_cause = kLostStall;
      stall_to(b, kRabStallLoop);
    }
  }
  if (own) {  // the state under way covers this one too
    open_stall_lag(b, owed, unread);
    return;
  }
  // Late turns right after the latency was put back (a release, the game
  // getting going again, or a stall's own restore, on a busy machine) while
  // the device played on and the buffer covered them: their catch-up gives
  // the device back what it played meanwhile, and the latency stays where
  // the restore put it. (A stop of the whole process, the device with it,
  // is a stall.)
  // (A turn so late that the pacing started afresh is no such turn.)
  if ((b->upset == kUpsetReleased || b->upset == kUpsetRestored) && !b->concealing && owed > 0.0 &&
      played >= 0.5 * owed) {
    calm_restart(b);
    play_restart(b);  // (the second under way holds the stall: no measure of play at rest)
    return;
  }
  open_stall_lag(b, owed, unread);
  b->correction = b->steady_correction;
  b->step = b->in_rate / b->out_rate * (1.0 + b->correction);
  b->error_ema = b->classic_integrator = 0.0;
  // A stream upset by something else for longer than the pacing catches up
  // (a load that goes on) stays so, its latency bound unraised; one that the
  // stall itself upset (it ran dry meanwhile) is this stall's.
  // (The stall began when the game last handed sound over, or, where the
  // game's frame came out of the stall, as the sound ran dry: the loop
  // under way held the read position back as long.)
  const double stalled = std::fmax(played, b->concealing ? b->loop_held : 0.0);
  if (!stream_loaded(b, stalled / b->in_rate * 1000.0)) {
    b->upset = 0;
    if (!b->concealing) stall_to(b, kRabStallHeard);
  }
  // A stall of a loaded stream enters no state: nothing comes back by the
  // measure of the device's loss, which a stall told later would otherwise
  // take up as its own, however long after.
  if (b->stall == kRabStallNone) b->stall_lag_open = 0;
  calm_restart(b);
}
double rab_ring_ms(const rab_bridge* b) { return double(b->capacity) * 1000.0 / b->in_rate; }

int rab_init(rab_bridge* b, double out_rate, int classic) {
  std::memset(b, 0, sizeof *b);
  if (!(out_rate > 0.0)) return -1;
  b->channels = 2;
  b->in_rate = kRabInRate;
  b->out_rate = out_rate;
  b->taps = kRabTaps;
  b->phases = kRabPhases;
  b->target_ms = 100.0;
  b->gain = 0.02;
  b->max_correction = 0.005;
  b->classic_tau_ms = 200.0;
  b->fast_slew = 1.0;
  b->tau_ms = 2000.0;
  b->slow_slew = 0.005;
  b->classic = classic ? 1 : 0;
  b->deadband_ms = 3.0;
  b->latency_margin_ms = 60.0;
  b->preroll_ms = 250.0;
  b->conceal_enabled = 1;
  b->conceal_min_ms = 5.0;
  b->conceal_max_ms = 25.0;
  b->conceal_xfade_ms = 4.0;
  b->half_taps = kRabHalfTaps;
  b->capacity = kRabCapacity;
  b->sinc = static_cast<float*>(std::malloc(sizeof(float) * kRabPhases * kRabTaps));
  b->ring = static_cast<float*>(std::calloc(size_t(b->capacity) * 2, sizeof(float)));
  b->loop_buf = static_cast<float*>(std::calloc(size_t(kRabLoopFrames) * 2, sizeof(float)));
  if (!b->sinc || !b->ring || !b->loop_buf) {
    rab_free(b);
    return -1;
  }
  build_sinc(b->sinc, out_rate, b->in_rate);
  rab_reset(b);
  b->paced_bits = 0xFFu;  // (a device that paces every pull, until its pulls show otherwise)
  b->pull_paced = 1;
  return 0;
}

void rab_free(rab_bridge* b) {
  std::free(b->sinc);
  std::free(b->ring);
  std::free(b->loop_buf);
  b->sinc = nullptr;
  b->ring = nullptr;
  b->loop_buf = nullptr;
}

double rab_pending_frames(const rab_bridge* b) {
  double d = double(b->write_index) - b->read_pos;
  return d > 0.0 ? d : 0.0;
}

// A stop of the process shows in the game's hand-overs and the device's
// pulls within this long of each other.
static constexpr double kStopWithinS = 0.1;
// The least loss a stop shorter than a stall is put back for (ms): past a
// device's jitter where it pulls at irregular times.
static constexpr double kStopLeastMs = 15.0;

uint64_t rab_publish_at(rab_bridge* b, const float* prepared, const int16_t* s16, size_t n, double now_s,
                        double behind) {
  if (n == 0) return 0;
  b->publish_clocked = 1;
  b->publish_at = now_s;
  b->publish_frames = double(n);
  b->publish_behind = std::fmax(behind, 0.0);
  if (b->publish_behind >= b->behind_peak || now_s - b->behind_peak_at > kStopWithinS) {
    b->behind_peak = b->publish_behind;
    b->behind_peak_at = now_s;
  }
  // A restart after a discard whose sound the game hands over late (a load
  // met in a stall's catch-up) takes what the catch-up brings beyond its aim
  // for the catch-up's (prime_restart), though the burst may be in before
  // the restart finds the game behind: it waits for two hand-overs and its
  // device's pull.
  if (!b->primed && b->prime_keep == 1 && game_behind(b)) {
    b->prime_keep = kPrimeCatchUp;
    b->restart_wait_ms = 0.0;
  }
  return rab_publish(b, prepared, s16, n);
}

uint64_t rab_publish(rab_bridge* b, const float* prepared, const int16_t* s16, size_t n) {
  const uint64_t cap = b->capacity;
  if (n == 0 || !b->ring || cap < 2) return 0;
  b->pushed_frames += n;
  if (b->published_since_release < 2) b->published_since_release++;
  b->published_since_hold = 1;
  // Frames before the reader's first tap are not read again.
  const double room =
      double(int64_t(std::floor(b->read_pos)) - (kRabHalfTaps - 1) + int64_t(cap) - int64_t(b->write_index));
  const double over = double(n) - room;
  uint64_t dropped = 0;
  if (over > 0.0) {
    const uint64_t lost = uint64_t(over);
    // (Whether the device reads on: a pull of its within three periods, on
    // the hand-over's clock.)
    const bool device_reads = b->pull_clocked && b->publish_clocked &&
                              b->publish_at - b->last_pull_at < 3.0 * b->last_pull_s + 0.005;
    // Whether a ring without room is a stall's doing: its catch-up is under
    // way, or the stall was told less than a second (and the catch-up's
    // length) ago and what the device left unplayed meanwhile still fills
    // the ring. (With its catch-up in, its sound heard or its state over, a
    // device that read after the stall was told and stopped reading again,
    // the game on time, fills the ring of its own doing; a game that hands
    // over late meanwhile stopped with it, a stall still to be told.)
    const bool own_stop = !device_reads && (b->stall == kRabStallNone || b->stall == kRabStallHeard) &&
                          b->stall_pull_at <= b->last_pull_at && !game_behind(b);
    const bool stall = b->catch_up_left > 0.0 || (b->stall_window > 0 && !own_stop);
    // A game that fell behind by turns each less than a stall late (none
    // told) and catches up in a burst, as its hand-overs' lateness says
    // (this one's, or that of one within the last 0.1 s: the burst's last
    // hand-over is on time again), while the device reads on: the
    // catch-up's doing, as a stall's is. The sound comes back at the
    // target, aimed (the catch-up still owed is in the aim), and what the
    // ring drops meanwhile is lost to it.
    const bool behind =
        b->publish_behind > 0.0 || (b->behind_peak > 0.0 && b->publish_at - b->behind_peak_at <= kStopWithinS);
    // (Held, or released with the restore still to come, which puts the
    // sound back at the target: nothing is heard to cut.)
    const bool held = rab_held(b) || b->resuming;
    const bool caught_up = !stall && b->stall == kRabStallNone && device_reads && behind && b->primed && !held;
    if (caught_up) {
      catch_up_cut(b);
    } else if (b->primed && !b->concealing && !held) {
      // Heard: the sound fades out first (stall_cut). Within a second of a
      // stall that is the stall's cut (its catch-up, or the device's time
      // it left unplayed), and the sound comes back once the catch-up is
      // in; otherwise the device has not read for longer than the ring
      // holds (a load).
      stall_cut(b, stall);
    }
    // Nothing of the stream is heard until it fades in again: the oldest
    // unread frames go. Before the stream is first heard they are frames
    // the preroll skips anyway; while the output is held or its release's
    // restore is still to come, ones the release drops (it comes back at
    // the target). Otherwise they are lost: to a
    // stall, up to what it owed, or else to a device that stopped reading
    // (an overflow), which then also answers for the skip back to the
    // target once it reads again.
    b->read_pos += over;
    play_moved(b);
    // (What the ring drops while concealing is of what the sound's
    // come-back would skip: the read position had the device played on,
    // read_pos + loop_held, stays where it was.)
    if (b->concealing) b->loop_held -= over;
    if (!b->primed && !b->prime_keep) {
      b->prime_skipped += lost;
    } else if (b->primed && held) {
      b->resume_skipped += lost;
      b->lost_restored += lost;
    } else if (!b->primed && b->prime_keep == kPrimeCatchUp) {
      // A restart after a discard waiting in silence for the game's
      // catch-up, which it drops at each pull (the stall's loss): what the
      // burst overfills between two pulls is as much of it.
      b->lost_stall += lost;
    } else {
      // While a stall's sound waits to come back and the device reads on,
      // the oldest unread frames are what the come-back skips anyway (the
      // game fell behind the stall's catch-up, or goes on doing so): the
      // stall's, whatever it owed. So they are where the device reads
      // nothing because the process stopped with it: the game's hand-over
      // comes late by as much (a stall still to be told).
      const bool skipped = b->concealing && coming_back(b) && b->cut_cause == kLostStall &&
                           (device_reads || game_behind(b));
      const uint64_t by_stall =
          skipped ? lost : stall ? std::min(lost, uint64_t(std::fmax(b->stall_credit, 0.0))) : 0;
      if (by_stall) {
        b->stall_credit -= double(by_stall);
        b->lost_stall += by_stall;
        b->resume_skipped += by_stall;
      }
      dropped = lost - by_stall;
      if (dropped) {
        b->overflows += dropped;
        b->lost_device += dropped;
        b->cut_cause = kLostDevice;
      }
    }
  }
  const uint64_t w = b->write_index;
  if (prepared) {
    const uint64_t at = w % cap;
    const uint64_t first = cap - at < n ? cap - at : n;
    std::memcpy(b->ring + 2 * at, prepared, size_t(first) * 2 * sizeof(float));
    if (first < n) std::memcpy(b->ring, prepared + 2 * first, size_t(n - first) * 2 * sizeof(float));
  } else {
    constexpr float kScale = 1.0f / 32768.0f;
    for (size_t k = 0; k < n; ++k) {
      float* dst = b->ring + 2 * ((w + k) % cap);
      dst[0] = float(s16[2 * k]) * kScale;
      dst[1] = float(s16[2 * k + 1]) * kScale;
    }
  }
  b->write_index += n;
  // What a catch-up still owes: less what was published beyond what the
  // device played meanwhile (its time, whether it played the stream or a
  // concealment). Once it is in, it stays in.
  if (b->catch_up_left > 0.0) {
    b->catch_up_left -= double(n) - double(b->pulled_frames - b->catch_up_mark) * b->in_rate / b->out_rate;
    if (b->catch_up_left < 0.0) b->catch_up_left = 0.0;
  }
  b->catch_up_mark = b->pulled_frames;
  // (Not from lags of a device that lost time until four of them, nor
  // while the game hands over late: a stall told meanwhile measures from
  // the lag before the loss. The process may have stopped with the game's
  // thread held up, a stall that is told as the game hands over its stalled
  // turn's sound, after the device has read again.)
  // (Nor from lags before a stall whose time the game lost, until the
  // device has read since it.)
  const bool lags_given_up = std::isnan(b->lag_at_publish) && !(b->stall_pull_at <= b->last_pull_at);
  if (b->lag_count && !lags_given_up && (!b->lag_jumped || (b->lag_count >= 4 && !game_behind(b)))) {
    const uint32_t k = std::min(b->lag_count, kRabLags);
    b->lag_at_publish = lags_mean(b, k);
    b->spread_at_publish = lags_high(b, k) - lags_low(b, k);
    b->lag_jumped = 0;
  }
  // The stall's window in the game's time: it ends with the device's
  // (rab_pull), or once the game has run that long, read or not.
  if (b->stall_window > 0) {
    b->stall_window_in -= double(n);
    if (b->stall_window_in <= 0.0) stall_window_run(b, 0);
  }
  return dropped;
}

// 32-tap interpolation at integer frame i (i - 15 >= 0) and phase.
static inline void interp_at(const rab_bridge* b, int64_t i, int phase, float out[2]) {
  const float* h = b->sinc + phase * kRabTaps;
  const uint64_t cap = b->capacity;
  uint64_t s = uint64_t(i - (kRabHalfTaps - 1)) % cap;
  float l0 = 0, l1 = 0, r0 = 0, r1 = 0;
  if (s + kRabTaps <= cap) {
    const float* x = b->ring + 2 * s;
    for (int k = 0; k < kRabTaps; k += 2) {
      l0 += h[k] * x[2 * k];
      r0 += h[k] * x[2 * k + 1];
      l1 += h[k + 1] * x[2 * k + 2];
      r1 += h[k + 1] * x[2 * k + 3];
    }
  } else {
    for (int k = 0; k < kRabTaps; ++k) {
      uint64_t idx = s + uint64_t(k);
      if (idx >= cap) idx -= cap;
      l0 += h[k] * b->ring[2 * idx];
      r0 += h[k] * b->ring[2 * idx + 1];
    }
  }
  out[0] = l0 + l1;
  out[1] = r0 + r1;
}

static inline int phase_of(double frac) {
  int phase = int(frac * kRabPhases);
  if (phase > kRabPhases - 1) phase = kRabPhases - 1;
  if (phase < 0) phase = 0;
  return phase;
}

void rab__sample_at(const rab_bridge* b, float out[2], double x) {
  double fi = std::floor(x);
  int64_t i = int64_t(fi);
  int phase = phase_of(x - fi);
  if (i - (kRabHalfTaps - 1) >= 0) {
    interp_at(b, i, phase, out);
    return;
  }
  const float* h = b->sinc + phase * kRabTaps;
  float l = 0, r = 0;
  for (int k = 0; k < kRabTaps; ++k) {
    int64_t idx = i - (kRabHalfTaps - 1) + k;
    if (idx < 0) continue;
    uint64_t at = uint64_t(idx) % b->capacity;
    l += h[k] * b->ring[2 * at];
    r += h[k] * b->ring[2 * at + 1];
  }
  out[0] = l;
  out[1] = r;
}

static inline float ring_left(const rab_bridge* b, int64_t idx) {
  if (idx < 0) return 0.0f;
  return b->ring[2 * (uint64_t(idx) % b->capacity)];
}

// Normalised correlation of the left channel between the indices end - m * stride
// (m * stride < span) and the same indices `period` earlier.
static double loop_score(const rab_bridge* b, int64_t end, int64_t period, int64_t stride, int64_t span) {
  double ab = 0.0, aa = 0.0, bb = 0.0;
  for (int64_t m = 0; m * stride < span; ++m) {
    double a = ring_left(b, end - m * stride);
    double c = ring_left(b, end - m * stride - period);
    ab += a * c;
    aa += a * a;
    bb += c * c;
  }
  return ab / (std::sqrt(aa * bb) + 1e-9);
}

// The concealment's cross-fade, in input frames.
static int64_t conceal_xfade_frames(const rab_bridge* b) {
  const double x = std::floor(b->conceal_xfade_ms * b->in_rate / 1000.0);
  return x < 1.0 ? 1 : int64_t(x);
}

// The concealment's loop plays from its own copy: from its cross-fade's
// start to its end, with the taps on either side (frames the ring no longer
// holds, or before the stream's start, are 0), so that frames published
// after it starts may take the place of these in the ring.
static void copy_loop(rab_bridge* b) {
  const int64_t first = int64_t(std::floor(b->loop_start)) - conceal_xfade_frames(b) - kRabHalfTaps;
  const int64_t last =
      std::min(int64_t(b->write_index), int64_t(std::ceil(b->loop_start + b->loop_period)) + kRabHalfTaps + 1);
  const int64_t oldest = std::max<int64_t>(0, int64_t(b->write_index) - int64_t(b->capacity));
  b->loop_first = first;
  std::memset(b->loop_buf, 0, size_t(kRabLoopFrames) * 2 * sizeof(float));
  for (int64_t i = std::max(first, oldest); i < last && i - first < int64_t(kRabLoopFrames); ++i) {
    const float* f = b->ring + 2 * (uint64_t(i) % b->capacity);
    b->loop_buf[2 * (i - first)] = f[0];
    b->loop_buf[2 * (i - first) + 1] = f[1];
  }
}

// A cut while the sound is heard: the output fades out over the ramp on a
// copy of the sound the reader meets next (the concealment's, as long as the
// fade lasts, so that it goes on seamlessly) and stays silent; the game's
// sound comes back at the target latency once a stall's catch-up is in (at
// once when there is none), what lies beyond the target dropped in the
// silence between (rab_pull). Meanwhile the stream counts as not heard, and
// the ring makes room by dropping its oldest unread frames (rab_publish).
// Cuts in this way: a fill the stall's catch-up carries past the stall's
// bound or the ring's room, and a device that did not read for longer than
// the ring holds.
static void restore_after_cut(rab_bridge* b) {
  play_moved(b);
  // (A stop of the process the lags saw is put back by the come-back, at
  // the target or exactly: no trim of its loss follows.)
  b->stop_state = 0;
  b->loop_start = b->loop_pos = b->read_pos;
  b->loop_period = double(int64_t(kRabLoopFrames) - conceal_xfade_frames(b) - 2 * kRabHalfTaps - 2);
  copy_loop(b);
  b->concealing = 1;
  b->loop_held = 0.0;
  b->drains++;
}

static void conceal_start(rab_bridge* b) {
  const double in_rate = b->in_rate;
  int64_t pmin = int64_t(b->conceal_min_ms * in_rate / 1000.0);
  if (pmin < 1) pmin = 1;
  int64_t pmax = int64_t(b->conceal_max_ms * in_rate / 1000.0);
  if (pmax < pmin) pmax = pmin;
  int64_t w = int64_t(b->write_index);
  int64_t end = w - 17 > 18 ? w - 17 : 18;
  int64_t oldest = w - int64_t(b->capacity) + 18;
  if (oldest < 16) oldest = 16;
  while (pmax > pmin && end - pmax - pmin < oldest) pmax--;
  int64_t best = pmin;
  if (!(pmax == pmin && end - 2 * pmin < oldest)) {
    int64_t c = int64_t(std::ceil(in_rate / 24000.0));
    if (c < 1) c = 1;
    double best_score = -1e300;
    for (int64_t p = pmin; p <= pmax; p += c) {
      double s = loop_score(b, end, p, c, pmin);
      if (s > best_score) {
        best_score = s;
        best = p;
      }
    }
    int64_t lo = best - c > pmin ? best - c : pmin;
    int64_t hi = best + c < pmax ? best + c : pmax;
    best_score = -1e300;
    int64_t coarse = best;
    for (int64_t p = lo; p <= hi; ++p) {
      double s = loop_score(b, end, p, 1, pmin);
      if (s > best_score) {
        best_score = s;
        coarse = p;
      }
    }
    best = coarse;
  }
  b->conceals++;
  b->concealing = 1;
  b->loop_held = 0.0;
  b->loop_period = double(best);
  double start = double(end - best);
  b->loop_start = b->loop_pos = start > 16.0 ? start : 16.0;
  copy_loop(b);
}

// One interpolated frame of the concealment's copy at input position x.
static void loop_sample_at(const rab_bridge* b, float out[2], double x) {
  const double fi = std::floor(x);
  const float* h = b->sinc + phase_of(x - fi) * kRabTaps;
  const int64_t first = int64_t(fi) - (kRabHalfTaps - 1) - b->loop_first;
  float l = 0, r = 0;
  for (int k = 0; k < kRabTaps; ++k) {
    const int64_t idx = first + k;
    if (idx < 0 || idx >= int64_t(kRabLoopFrames)) continue;
    l += h[k] * b->loop_buf[2 * idx];
    r += h[k] * b->loop_buf[2 * idx + 1];
  }
  out[0] = l;
  out[1] = r;
}

static void conceal_frame(rab_bridge* b, float value[2]) {
  const double x = double(conceal_xfade_frames(b));
  double e = b->loop_start + b->loop_period;
  loop_sample_at(b, value, b->loop_pos);
  if (b->loop_pos > e - x && x < b->loop_period) {
    double a = (b->loop_pos - (e - x)) / x;
    if (a > 1.0) a = 1.0;
    float other[2];
    loop_sample_at(b, other, b->loop_pos - b->loop_period);
    value[0] = float(value[0] * (1.0 - a) + other[0] * a);
    value[1] = float(value[1] * (1.0 - a) + other[1] * a);
  }
  b->last_frame[0] = value[0];
  b->last_frame[1] = value[1];
  b->loop_pos += b->step;
  if (b->loop_pos >= e) b->loop_pos -= b->loop_period;
  b->repeated++;
}

static inline double clampd(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

static void rate_control(rab_bridge* b, uint32_t frames) {
  double p = clampd(double(frames) * 1000.0 / b->out_rate, 1.0, 100.0);
  double dt = p / 1000.0;
  double fill_ms = rab_pending_frames(b) * 1000.0 / b->in_rate;
  // A restart after a discard plays all of the new sound from its first
  // frame; it starts half a period early, so that its latency lands on the
  // target on average rather than up to a period above it.
  const double threshold = b->prime_keep ? b->preroll_threshold_ms - p * 0.5 : b->preroll_threshold_ms;
  // (A restart with the device's clock and the game's hand-overs on it is
  // aimed: prime_restart.)
  if (!b->primed && fill_ms >= threshold && !(b->prime_keep && (restart_aimed(b) || b->ramp > 0.0))) {
    b->glide_armed = kGlideMeasures;
    b->glide_far = b->prime_keep ? 1 : 0;  // (a restart after a discard is a restore)
    // (With the device's clock and the game's hand-overs on it, the start
    // is aimed as a release's restore is, at the mean fill the pulls start
    // with: a device that takes periods in pairs would otherwise start up to
    // a period off, for the glide to take back over many seconds.)
    const double aim = restart_aimed(b) && b->published_since_release >= 2 ? release_aim(b) : 0.0;
    double start = double(b->write_index) - b->in_rate * b->target_ms / 1000.0 - aim;
    const bool released = b->prime_keep == kPrimeReleased;
    if (b->prime_keep && !released) start = b->read_pos;
    b->prime_keep = 0;
    if (b->read_pos < start) {
      // (After a release, the frames made while held: the release's drop.)
      if (released)
        b->resume_skipped += uint64_t(start - b->read_pos), b->lost_restored += uint64_t(start - b->read_pos);
      else
        b->prime_skipped += uint64_t(start - b->read_pos);
      b->read_pos = start;
    }
    fill_ms = rab_pending_frames(b) * 1000.0 / b->in_rate;
    b->primed = 1;
    b->classic_integrator = 0.0;
  }
  b->fill_ms = fill_ms;
  b->correction_report = b->correction;
  // A starved or trimmed stream says nothing about the clocks: the fill
  // there follows the machine's load, and chasing it would leave a
  // correction that, at the slow slew, takes minutes to unwind once the
  // load is gone. The correction holds until the latency is restored. So
  // it does while the game's last hand-over came late (its turns fell
  // behind, which their catch-up puts right): a fill low by the game's
  // lateness is no clock's drift either.
  // (Nor is the fill of a device's loss still under measure.)
  if (b->upset || b->stall || b->glide_in != 0.0 || game_behind(b) || b->jump_pulls) return;
  const bool emergency = b->primed && fill_ms < 0.35 * b->target_ms;
  if (!emergency) b->steady_correction = b->correction;
  double err_ms = fill_ms - b->target_ms;
  double err = err_ms / b->target_ms;
  double desired, slew;
  if (!b->classic) {
    double k = p / (b->tau_ms + p);
    if (std::fabs(err_ms) >= b->deadband_ms) {
      b->error_ema += (err - b->error_ema) * k;
      desired = b->error_ema * b->gain;
    } else {
      b->error_ema += (0.0 - b->error_ema) * k;
      desired = b->correction;
    }
    desired = clampd(desired, -b->max_correction, b->max_correction);
    double r = emergency ? b->fast_slew : b->slow_slew;
    slew = r / 100.0 * dt;
  } else {
    double e = (fill_ms > b->target_ms - b->deadband_ms && fill_ms < b->target_ms + b->deadband_ms) ? 0.0 : err;
    b->classic_integrator += (e - b->classic_integrator) * p / (b->classic_tau_ms + p);
    desired = clampd(b->classic_integrator * b->gain, -b->max_correction, b->max_correction);
    slew = b->fast_slew / 100.0 * dt;
  }
  b->correction += clampd(desired - b->correction, -slew, slew);
  b->step = b->in_rate / b->out_rate * (1.0 + b->correction);
  b->fill_ms = fill_ms;
  b->correction_report = b->correction;
}

static inline int16_t to_s16(double v) {
  v = clampd(v * 32768.0, -32768.0, 32767.0);
  return int16_t(std::lrint(v));
}

// Input frames beyond the target at which a release's restore leaves the
// fill of the pull under way (its start), so that the mean fill the pulls
// start with afterwards is the target (with the device's clock and the
// game's hand-overs on it). The game hands a frame over every frame's time,
// and the fill a pull meets is higher by what was handed over since the
// last pull: on the mean, by half a frame less the time since the last
// hand-over, at this pull (more than a frame where the next is overdue: the
// game is late by the rest, and catches it up), and less how late the turn
// that made it started against the game's pacing (publish_behind: the
// hand-over came so much after its place, and the game catches that up). A
// device that takes n periods at once meets
// the fill highest at the first of them (a paced pull), lower by a period
// at each after it.
static double release_aim(const rab_bridge* b) {
  const double frame = b->publish_frames;
  const double since = std::fmax(b->last_pull_at - b->publish_at, 0.0);
  double aim = frame / 2.0 - since * b->in_rate - b->publish_behind + b->pull_late;
  const double n = group_pulls(b);
  if (n > 1.0) {
    const double period = b->last_pull_s * b->out_rate * b->step;
    aim += b->pull_paced ? (n - 1.0) * period / 2.0 : ((n - 1.0) / 2.0 - 1.0) * period;
  }
  return aim;
}

// Input frames by which the fill at output frame f of the pull under way,
// fill_ms as it met it, stands beyond the target as the pulls after it will
// start with it (release_aim): what a trim to the target, as aimed, takes.
static double aimed_excess(const rab_bridge* b, double fill_ms, uint32_t f) {
  return (fill_ms - b->target_ms) * b->in_rate / 1000.0 + double(f) * b->step - release_aim(b);
}

// The first pull after a release (with the device's clock and the game's
// hand-overs on it, the first after the game's second frame since the
// release, aimed by release_aim) puts the latency back at the target when
// the fill is off by more than the controller's dead band. Above it, the
// excess is dropped: the held output is silent, so the jump is made there and
// the ramp fades in after it (an output that never finished its fade-out is
// trimmed with the trim's fades instead). Below it by more than the dead
// band and the 3 ms of input the hold's fade-out took (a hold and release
// with nothing in between goes on at once), the output stays silent for the
// missing time before it fades in, across pulls when it is longer than one.
// Returns the output frames to keep silent at the start of this pull.
static uint32_t restore_latency(rab_bridge* b, uint32_t frames, uint32_t trim_len) {
  const bool clocked = b->pull_clocked && b->publish_clocked;
  // Silent, with the game's first two hand-overs since the release still to
  // come: the phase of its frames, which the restore aims by, is not known
  // yet (its pacing starts afresh, and its first turn hands its frame over
  // and goes straight on to the next, which hands over its own a turn's
  // work later), and nothing of the sound is lost by waiting for them.
  // (On a device that takes periods in groups, it waits for the last pull
  // of a group too, as an aimed come-back does.)
  if (clocked && b->primed && (b->published_since_release < 2 || group_open(b)) && b->ramp <= 0.0 &&
      b->trim_state == 0)
    return frames;
  b->resuming = 0;
  // The play before the pause is no measure of the play after it; a wait
  // for a settle's restore is overtaken by this one.
  calm_restart(b);
  play_moved(b);
  if (b->trim_state == 3) b->trim_state = 2, b->trim_counter = trim_len;
  // A restart after a discard still to start: it starts at the target as
  // this restore would put it (kPrimeReleased), not with all the frames the
  // game made while the output was held.
  if (b->prime_keep) b->prime_keep = kPrimeReleased;
  if (!b->primed) return 0;
  // This restore ends whatever upset the stream (a stall's settle among
  // them), and the rate control holds for a window after it.
  b->upset = kUpsetReleased;
  b->glide_in = 0.0;
  b->glide_armed = kGlideMeasures;
  b->glide_far = 1;
  stall_to(b, kRabStallNone);
  if (b->concealing) {
    if (b->ramp > 0.0) {
      // The hold's fade had not ended: the loop fades out, and the sound
      // comes back at the target once 50 ms are buffered.
      b->come_back = kRabBackTarget;
      b->cut_cause = kLostRestored;
      stall_to(b, kRabStallLoop);
      return 0;
    }
    // The loop faded out with the hold: it ends here, in the silence, and
    // the stream comes back from where it stopped, at the target.
    b->concealing = 0;
  }
  const double per_ms = b->in_rate / 1000.0;
  const double aim = b->target_ms * per_ms + (clocked && b->published_since_release >= 2 ? release_aim(b) : 0.0);
  const double excess = rab_pending_frames(b) - aim;
  const double band = b->deadband_ms * per_ms;
  if (excess > band) {
    if (b->ramp <= 0.0) {
      b->read_pos += excess;
      b->resume_skipped += uint64_t(excess);
      b->lost_restored += uint64_t(excess);
    } else if (b->trim_state == 0) {
      b->trim_state = 1;
      b->trim_frames = excess;
      b->trim_counter = trim_len;
    }
    return 0;
  }
  if (excess >= -(band + 3.0 * per_ms) || b->ramp > 0.0) return 0;
  // Short, with no hand-over of the game's since the hold (a pause whose
  // turns ran no frame, and a game that gets going late): the fill says
  // nothing yet of what its frames will keep, and the wait goes on in
  // silence until the first comes.
  if (!b->published_since_hold) {
    b->resuming = 1;
    return frames;
  }
  const double wait = -excess / b->in_rate * b->out_rate;  // output frames
  if (wait < double(frames)) return uint32_t(wait);
  b->resuming = 1;  // still short: decided again with the next pull's fill
  return frames;
}

// Settling after an upset. The fill a pull starts with lies on a sawtooth
// (a device period down, a game frame up) whose phase drifts, so calm play is
// judged over windows of a second. A window whose fills keep within kSpreadMs
// (a frame and some jitter) and whose mean is within kSteadyMs of the window
// before shows a stream that has come to rest: the game is not catching up on
// frames it owes and the device not reading late any more. The latency then
// goes back to the target as a resume puts it: the last window's mean fill,
// off by more than the dead band, is trimmed with the trim's fades (too much;
// an output already silent drops it at once) or waited for in silence
// between the same fades (too little). A stream that plays calmly but never
// comes to rest is settled after kMaxCalmWindows windows all the same. One
// that keeps reaching the bound (a device that goes on reading late, or one
// whose clock is off by more than the rate control's range) stays upset: it
// is trimmed back to the target each time, and the rate control holds. The
// rate control goes on from its held correction, its error average cleared,
// after one more window of calm play: a load that goes on upsets the stream
// again before the rate control has taken the load's turns for a clock's
// drift.
static constexpr double kCalmWindowMs = 1000.0;
// The glide: the step runs 0.5 percent fast or slow, the bound the rate
// control keeps its correction within (about eight cents), for the few
// seconds a glide after a restore lasts, in place of a fade out and in. A
// glide that would not end in the time it has at that pace runs faster, up
// to 1 percent (about seventeen cents, for a second or two after a stall:
// less to hear than the sound faded out and in once more).
static constexpr double kGlide = 0.005;
static constexpr double kGlideFast = 0.01;
static constexpr double kGlideWindowMs = 500.0;
// A settle leaves to the glide what it takes back in this long.
static constexpr double kGlideSettleS = 1.5;
// The longest a glide after a restore may take (its first measure half a
// second after it); a restore that landed further off is put back with a
// fade instead.
static constexpr double kGlideMostS = 2.5;
// How far off the target the first measures after a restore leave the
// latency unglided: less than the rate control's dead band, since a glide of
// a millisecond or two is a fraction of a second at its pace, nothing to
// hear, and a measure of a device that pulls at irregular times, over the
// few pulls since a restore, may itself stand a few ms off the latency
// heard; the two together would leave it further off than either.
static constexpr double kGlideBandMs = 1.0;
// The pace of a glide of off_ms that is to end within within_s.
static double glide_pace(double off_ms, double within_s) {
  return std::clamp(std::fabs(off_ms) / (within_s * 1000.0), kGlide, kGlideFast);
}
static constexpr double kSteadyMs = 5.0;
static constexpr double kSpreadMs = 30.0;
static constexpr uint32_t kMaxCalmWindows = 5;
// More over the latency bound than a frame or two of creep.
static constexpr double kJumpMs = 40.0;

static void settle_latency(rab_bridge* b, uint32_t frames, uint32_t trim_len) {
  const bool stall = b->stall == kRabStallHeard;
  if ((!b->upset && !stall) || !b->primed || b->concealing || b->hold || b->trim_state != 0) return;
  if (!stall && (b->upset == kUpsetRestored || b->upset == kUpsetReleased)) {
    // Restored: the rate control waits for one more window.
    b->calm_ms += double(frames) * 1000.0 / b->out_rate;
    if (b->calm_ms >= kCalmWindowMs) {
      b->upset = 0;
      calm_restart(b);
    }
    return;
  }
  if (b->calm_ms < kCalmWindowMs) {
    const double fill_ms = rab_pending_frames(b) * 1000.0 / b->in_rate;
    b->calm_fill_ms += fill_heard_ms(b, fill_ms);
    note_pull_jitter(b, b->calm_jit_sums, &b->calm_jit_pulls);
    b->calm_min_ms = std::fmin(b->calm_min_ms, fill_ms);
    b->calm_max_ms = std::fmax(b->calm_max_ms, fill_ms);
    b->calm_gap_min_s = std::fmin(b->calm_gap_min_s, b->pull_gap_s);
    b->calm_gap_max_s = std::fmax(b->calm_gap_max_s, b->pull_gap_s);
    b->calm_pulls++;
    b->calm_ms += double(frames) * 1000.0 / b->out_rate;
    if (b->catch_up_left > 0.0 || game_behind(b) || game_overdue(b)) b->calm_catching = 1;
    return;
  }
  const double mean_ms =
      b->calm_fill_ms / b->calm_pulls - window_jitter_ms(b, b->calm_jit_sums, b->calm_jit_pulls, b->calm_pulls);
  const bool steady = b->calm_windows > 0 && std::fabs(mean_ms - b->calm_prev_ms) <= kSteadyMs &&
                      b->calm_max_ms - b->calm_min_ms <= kSpreadMs + 1000.0 * (b->calm_gap_max_s - b->calm_gap_min_s);
  b->calm_windows++;
  // After a reported stall, the first window holds the catch-up and the
  // second is the measure, steady or not (a device whose clock is off by more
  // than the rate control's range never comes to rest). A first window none
  // of whose pulls met the game catching up (it was in as the sound came
  // back) is the measure itself: a second would leave the settle's glide
  // ending more than three seconds after the stall.
  const bool wait =
      stall ? b->calm_windows < 2 && b->calm_catching : !steady && b->calm_windows < kMaxCalmWindows;
  if (wait) {
    b->calm_prev_ms = mean_ms;
    calm_window_restart(b);
    return;
  }
  stall_restored(b);  // (a stall's settle ends its state here)
  b->error_ema = b->classic_integrator = 0.0;
  const double per_ms = b->in_rate / 1000.0;
  const double excess = (mean_ms - b->target_ms) * per_ms;
  const double band = b->deadband_ms * per_ms;
  if ((excess > band || excess < -band) && std::fabs(excess) <= kGlideFast * kGlideSettleS * b->in_rate) {
    // Off by no more than a glide takes back in a couple of seconds: glided
    // there, without a fade (a restore of a few ms is a fade out and in for
    // next to nothing), and measured again after.
    b->glide_in = excess;
    b->glide_rate = glide_pace(mean_ms - b->target_ms, kGlideSettleS);
    b->glide_armed = kGlideMeasures - 1;
    return;
  }
  if (excess > band && b->ramp <= 0.0) {
    const double jump = std::fmin(excess, std::fmax(0.0, double(b->write_index) - 18.0 - b->read_pos));
    b->read_pos += jump;
    b->drains++;
    b->drained_frames += uint64_t(jump);
    b->lost_restored += uint64_t(jump);
  } else if (excess > band || excess < -band) {
    b->trim_state = 1;
    b->trim_frames = excess;
    b->trim_counter = trim_len;
  } else {
    return;
  }
  play_moved(b);
  b->settles++;
}

// The fill the pull under way met, as a measure of the latency heard over
// many pulls: with the game's hand-overs taken as a steady flow (the time
// since the last one, less half a frame's, added), the sawtooth of whole
// frames is taken out at each pull rather than left to average out over the
// window (which a device that pulls at irregular times leaves to chance);
// and with what the game's last hand-over says it still catches up (a run
// of late turns, none a stall) added, the fill it rises to once that is in.
// (Where the pacing has started afresh since, or a release came, the game
// gave that lateness up: nothing of it comes in.)
static double fill_heard_ms(const rab_bridge* b, double fill_ms) {
  if (b->pull_clocked && b->publish_clocked && b->publish_frames > 0.0) {
    const double frame_s = b->publish_frames / b->in_rate;
    const double since = b->last_pull_at - b->publish_at;
    if (since >= 0.0 && since < frame_s) fill_ms += (since - frame_s / 2.0) * 1000.0;
    if (b->published_since_release > 0) fill_ms += b->publish_behind * 1000.0 / b->in_rate;
  }
  return fill_ms;
}

// Play at rest (the rate control on or about to go on, the latency where a
// restore put it): the mean fill the pulls start with over each second of
// it, the sawtooth of a device period and a frame averaged out. Anything
// else starts the measure again.
static void measure_play(rab_bridge* b, uint32_t frames) {
  // (A device's loss under measure holds the fill off by that loss.)
  const bool at_rest = b->primed && b->stall == kRabStallNone &&
                       (b->upset == 0 || b->upset == kUpsetRestored || b->upset == kUpsetReleased) &&
                       !b->concealing && !b->hold && !b->resuming && b->trim_state == 0 && !b->jump_pulls;
  if (!at_rest) {
    play_restart(b);
    return;
  }
  // (Each pull's fill as it would be had no glide moved it since a fixed
  // point, the glides' total then: the window's mean, less that total now,
  // is where the latency is now.)
  const double glided_ms = b->glided * 1000.0 / b->in_rate;
  b->play_sum_ms += fill_heard_ms(b, b->fill_ms) + glided_ms;
  note_pull_jitter(b, b->play_jit_sums, &b->play_jit_pulls);
  b->play_pulls++;
  b->play_ms += double(frames) * 1000.0 / b->out_rate;
  // (The first measure after a restore takes half a second: time enough
  // for the sawtooth of frames and pulls to average out, and the glide
  // after it starts sooner.)
  if (b->play_ms < (b->glide_armed ? kGlideWindowMs : kCalmWindowMs)) return;
  b->play_prev_mean_ms = b->play_mean_ms;
  b->play_mean_ms =
      b->play_sum_ms / b->play_pulls - window_jitter_ms(b, b->play_jit_sums, b->play_jit_pulls, b->play_pulls) -
      glided_ms;
  b->play_mean_at = b->pulled_frames + frames;
  b->play_means = std::min(b->play_means + 1, 2u);
  play_restart(b);
  // The first measures at rest after a restore (kGlideMeasures, none while
  // a glide is under way): where the latency is, off the target by more
  // than kGlideBandMs, is glided back. (Past them the rate control alone
  // follows the clocks: a glide would take over what it has to learn.)
  if (b->glide_armed && b->glide_in == 0.0) {
    b->glide_armed--;
    const double off_ms = b->play_mean_ms - b->target_ms;
    if (b->glide_far && std::fabs(off_ms) > kGlideFast * kGlideMostS * 1000.0) {
      // A restore off by more than a glide takes back in its time (it
      // met what it could not know: a catch-up that went on after it): put
      // back at once, with the trim's fades (or a wait between them), as a
      // settle puts it.
      b->trim_state = 1;
      b->trim_frames = off_ms * b->in_rate / 1000.0;
      b->trim_counter = std::max(uint32_t(b->out_rate * 0.004), 1u);
      b->glide_armed = kGlideMeasures - 1;
      b->glide_far = 0;
      play_moved(b);
      b->settles++;
    } else if (std::fabs(off_ms) > kGlideBandMs) {
      b->glide_in = off_ms * b->in_rate / 1000.0;
      b->glide_rate = b->glide_far ? glide_pace(off_ms, kGlideMostS) : kGlide;
      play_moved(b);
    }
  } else if (b->glide_armed && b->glide_far && b->glide_in != 0.0) {
    // A glide after a restore, measured over its first half second: where
    // it lands (the latency now, less what it still takes back) is off the
    // target by what the restore's first measure could not know yet (a
    // catch-up that went on after it), and the glide takes that back too,
    // in the time a settle's glide has.
    const double lands_ms = b->play_mean_ms - b->glide_in * 1000.0 / b->in_rate - b->target_ms;
    if (std::fabs(lands_ms) > kGlideBandMs) {
      b->glide_in += lands_ms * b->in_rate / 1000.0;
      b->glide_rate = std::fmax(b->glide_rate, glide_pace(b->glide_in * 1000.0 / b->in_rate, kGlideSettleS));
    }
  }
}

// A restart after a discard (prime_keep) with the device's clock and the
// game's hand-overs on it: playback starts from the first new frame at the
// pull whose fill, less what the pull takes, reaches the target as play at
// rest will measure it (release_aim), the rest of the way waited for in
// silence at the start of the pull, as a release's restore waits. (Nothing
// of the new sound is skipped: a fill already past the aim starts at once;
// but after a release, what lies beyond the aim is dropped, as the
// release's restore drops it, and so is what a game catching up handed
// over beyond it.) Returns the output frames to keep silent at
// the start of this pull.
static bool restart_aimed(const rab_bridge* b) { return b->pull_clocked && b->publish_clocked; }
static uint32_t prime_restart(rab_bridge* b, uint32_t frames) {
  // (After the discard's fade of the sound before it: the new sound fades in
  // from silence, not from wherever the old one stood.)
  if (b->published_since_release < 2 || b->ramp > 0.0) return 0;
  const double aim = b->target_ms * b->in_rate / 1000.0 + release_aim(b);
  // The game catching up a lateness (a load during a stall's catch-up): its
  // burst comes in faster than the device reads, and the rest of it is still
  // to come (the aim holds it). A start that the rest would carry past the
  // target (the aim below what the device takes before the game can hand
  // over more: a pull, or a group of them) waits in silence while the
  // catch-up comes in, the ring emptied at each pull as the device would
  // have played it (what it drops is the catch-up's, the stall's loss), so
  // that it has room for the burst still to come (a group of pulls apart,
  // as much as the stall's bound); then what lies beyond the aim is the
  // catch-up's too, and is dropped, where it would leave the latency that
  // much high for a settle.
  // (The wait is bounded: past it the stream starts as it stands.)
  const bool catching_up = b->prime_keep == kPrimeCatchUp ||
                           (b->prime_keep != kPrimeReleased && game_behind(b));
  const double need = double(frames) * b->step * group_pulls(b);
  if (b->prime_keep != kPrimeCatchUp) b->restart_wait_ms = 0.0;
  double fill = rab_pending_frames(b);
  if (catching_up && aim < need && b->restart_wait_ms < kQuietMaxMs) {
    b->prime_keep = kPrimeCatchUp;
    b->restart_wait_ms += double(frames) * 1000.0 / b->out_rate;
    b->read_pos += fill;
    b->lost_stall += uint64_t(fill);
    return 0;
  }
  if (fill < aim - double(frames) * b->step) return 0;
  if (b->prime_keep == kPrimeReleased && fill - aim > b->deadband_ms * b->in_rate / 1000.0) {
    b->read_pos += fill - aim;
    b->resume_skipped += uint64_t(fill - aim);
    b->lost_restored += uint64_t(fill - aim);
  } else if (catching_up && fill - std::fmax(aim, need) > b->deadband_ms * b->in_rate / 1000.0) {
    const double skip = fill - std::fmax(aim, need);
    b->read_pos += skip;
    b->lost_stall += uint64_t(skip);
  }
  b->primed = 1;
  b->prime_keep = 0;
  b->classic_integrator = 0.0;
  b->glide_armed = kGlideMeasures;
  b->glide_far = 1;
  // (Started at the target, as aimed: what the device lost before is no
  // loss of this sound's, and a stall told next measures its own from the
  // lags after the start, as after a come-back at the target.)
  b->lag_at_publish = std::numeric_limits<double>::quiet_NaN();
  // (A stall told since the discard whose catch-up is in is put back by
  // this start: its state ends here, as at its restore. A restore of its
  // own in this pull would wait again for the silence this start waits. One
  // still to be caught up goes on: its catch-up may yet carry the fill past
  // its bound, for its own cut.)
  if (b->stall == kRabStallHeard && b->catch_up_left <= 0.0 && !game_behind(b)) stall_restored(b);
  const double wait = (aim - fill) / b->step;
  return wait > 0.0 ? uint32_t(std::min(wait, double(frames))) : 0;
}

// A trim at the bound that skips `frames` while the device's lags stand
// past the last hand-over's (they jumped since, and no hand-over has taken
// them up yet: the fill rose by what the device did not read) puts back as
// much of that loss. A stall told before a hand-over takes them up measures
// its own loss from the lag as the game last handed over, with what the
// trim put back added, as after a trim of the device's loss
// (device_lost_time); otherwise its come-back would take the trimmed part
// out once more. (Traced: a device stopped 148 ms while the game handed
// over for the first 127 of them, then held its thread up; the fill, 34 ms
// over the bound, was trimmed to it, and the stall's come-back, taking out
// all 148 ms, landed 34 ms low for a settle.) What the trim skips is no
// more than the ring holds: a trim aimed past it (the game's next
// hand-over overdue, a catch-up to come) puts back no more of the loss
// than that, and the stall's come-back takes out the rest.
static void trim_puts_back_loss(rab_bridge* b, double frames) {
  if (!b->lag_jumped || b->lag_count == 0 || std::isnan(b->lag_at_publish) || !(frames > 0.0)) return;
  const uint32_t k = std::min(b->lag_count, kRabLags);
  const double now = lags_mean(b, k);
  if (now > b->lag_at_publish) b->lag_at_publish = std::fmin(b->lag_at_publish + frames, now);
}

// Time the device lost, `by` input frames, is trimmed in one restore (none
// within the dead band); the rate control holds for a window after it.
static void trim_lost_time(rab_bridge* b, double by) {
  if (by <= b->deadband_ms * b->in_rate / 1000.0) return;
  uint32_t trim_len = uint32_t(b->out_rate * 0.004);
  if (trim_len < 1) trim_len = 1;
  play_moved(b);
  b->trim_state = 1;
  b->trim_frames = by;
  b->trim_counter = trim_len;
  b->upset = kUpsetRestored;
  b->glide_in = 0.0;
  b->glide_armed = kGlideMeasures;
  b->glide_far = 1;
  calm_restart(b);
}

// A device that lost time while the game went on handing sound over (its
// own thread kept from running, a sound server that stalled): the fill rose
// by what it did not read. Trimmed by that (the lag's jump, and no more than
// the fill rose since the pull before), the latency is back where it was:
// one restore, where the fill past the latency bound would be trimmed to it
// and again later, and a fill under it would stay high. (The process
// stopped with the device: the game made next to nothing meanwhile, and
// its hand-overs since came late against its pacing; the stall it tells is
// what puts the latency back, while its catch-up is owed. A stall already
// caught up, its state over, leaves a loss after it to this measure: its
// window still running is no reason to trim that loss at the bound.)
// The loss is the first paced pull's lag after it less the mean before; on
// a device that takes periods in groups, the higher of the first two paced
// pulls' (the first of a group: its phase after the loss is known only from
// the second), the fill not trimmed at its bound meanwhile.
// (Measured only while the stream plays as it does at rest, from the loss
// on: a loss met while it was cut or looped, held or trimming is the cut's,
// the loop's or the pause's to put right.)
static bool stop_quiet(const rab_bridge* b);
static void device_lost_time(rab_bridge* b, double lag) {
  if (!b->primed || b->prime_keep || b->concealing || b->hold || b->resuming || b->trim_state != 0 ||
      b->stall != kRabStallNone || b->catch_up_left > 0.0) {
    b->jump_pulls = 0;
    return;
  }
  b->jump_top = b->jump_pulls ? std::fmax(b->jump_top, lag) : lag;
  b->jump_sum = b->jump_pulls ? b->jump_sum + lag : lag;
  const bool groups = takes_groups(b);
  const uint32_t first = groups ? 2u : 1u;
  if (++b->jump_pulls < first) return;
  if (b->jump_pulls == first) {
    const double jump = b->jump_top - b->jump_ref;
    if (b->jump_rise < 0.8 * jump || b->publish_behind > 0.5 * jump) {
      // The game handed over no more than it would have meanwhile, or late
      // by about as much: the process may have stopped, the device with it,
      // too short a time to be told as a stall. That is the process's stop
      // (track_process_stop): the next paced pull confirms it, as late, with
      // the game's hand-overs late by most of it, and its loss is trimmed
      // once the game has caught it up.
      b->jump_pulls = 0;
      if (stop_quiet(b)) {
        b->stop_state = 1;
        b->stop_ref = b->jump_ref;
        b->stop_lag = b->jump_top;
        b->stop_spread = b->jump_spread * b->in_rate;
      }
      return;
    }
  }
  // A device whose pulls come at irregular times has one pull's lag off its
  // clock by as much as its jitter: its loss is the mean lag of kRabLags
  // pulls after it, as the mean lag before it is measured (the fill held
  // past its bound meanwhile, while the ring has room for what a pull may
  // meet more than this one: the game's frame and the device's jitter), so
  // that the trim lands on the latency heard.
  const bool jittery = !groups && b->jump_spread * 1000.0 > 2.0 * b->deadband_ms;
  const double room = double(b->capacity) - rab_pending_frames(b);
  if (jittery && b->jump_pulls < kRabLags && room > b->publish_frames + b->jump_spread * b->in_rate) return;
  // (Nor while the game's next hand-over is overdue: its thread is held up,
  // the fill runs down by what it does not hand over, and a trim by the loss
  // then would run the sound dry. A stall told as it ends takes the loss
  // for its own; otherwise it is trimmed once the game hands over again.)
  if (game_overdue(b)) return;
  const double jump = (jittery ? b->jump_sum / b->jump_pulls : b->jump_top) - b->jump_ref, rise = b->jump_rise;
  b->jump_pulls = 0;
  // (The rise comes in the game's frames: short of the game's time by up to
  // one, where the pull fell between them.)
  const double by = std::fmin(jump, rise + b->publish_frames);
  trim_lost_time(b, by);
  // What this puts back is no loss for a stall told before four lags since
  // are in to measure its own from: its measure starts from the lag before
  // this loss, with the loss put back.
  b->lag_at_publish = b->jump_ref + by;
}

// A stop of the whole process shorter than a stall (none told): the device
// lost the stop's time, and the game catches it up, so the fill ends up
// higher by it. A paced pull late against the last lags' mean by at least
// kStopLeastMs, within kStopWithinS of a hand-over late by most of that,
// and the next paced pull as late, is such a stop: once the game has caught
// up (its last hand-over late by no more than half a frame), the loss is
// trimmed in one restore, as a stall's is. (The device's lag alone cannot
// tell a loss shorter than a period from its jitter; a late turn alone, or
// a late pull alone, is no loss.)
// (On a device that takes periods in groups, whose paced pulls keep no
// jitter, a stop shorter than a period shows in their lags as plainly; a
// jump of the lags there, which a restart in another phase of its groups
// makes too, is no such stop: stop_quiet.)
static bool stop_watched(const rab_bridge* b) {
  return b->primed && !b->prime_keep && !b->concealing && !b->hold && !b->resuming && b->trim_state == 0 &&
         b->stall == kRabStallNone && !stall_doing(b);
}
static bool stop_quiet(const rab_bridge* b) { return stop_watched(b) && !takes_groups(b); }
static double clock_jitter_learnt(const rab_bridge* b);
static void track_process_stop(rab_bridge* b, double lag, double now_s, uint32_t k) {
  if (b->stop_state == 2) return;
  // (A stop seen as the device's lags jumped is confirmed by the first lag
  // after it.)
  if (!stop_watched(b) || (k < kRabLags && b->stop_state == 0)) {
    b->stop_state = 0;
    return;
  }
  const double per_ms = b->in_rate / 1000.0;
  if (b->stop_state == 0) {
    const double ref = lags_mean(b, k);
    const double late = lag - ref;
    // (The game's late hand-over may come just after this pull: its next
    // one overdue by half the pull's lateness at least, the thread that
    // hands it over stopped with the device, is as late.)
    const bool game_late = (now_s - b->behind_peak_at < kStopWithinS && b->behind_peak >= 0.7 * late) ||
                           game_overdue_by(b) >= 0.5 * late;
    if (late >= kStopLeastMs * per_ms && game_late) {
      b->stop_state = 1;
      b->stop_ref = ref;
      b->stop_lag = lag;
      // (The spread of eight lags may fall short of the device's jitter
      // that the line through its pulls has learnt: a stop of 22 ms on a
      // device whose pulls stray 10 ms either way, its lags before the stop
      // 10.8 ms apart, went unconfirmed where the first late pull came
      // 5.5 ms late and the next 8.6 ms early, and stayed in the latency.)
      b->stop_spread = std::fmax(lags_high(b, k) - lags_low(b, k), clock_jitter_learnt(b));
    }
  } else if (b->stop_state == 1) {
    const double first = b->stop_lag - b->stop_ref;
    // (Each lag is off by the pull's own jitter, the first and the second
    // alike: the game's lateness, no less than the device's loss, bounds
    // the loss where the lags measure more.)
    if (lag - b->stop_ref >= std::fmin(0.7 * first, first - b->stop_spread) &&
        now_s - b->behind_peak_at < kStopWithinS + b->pull_gap_s &&
        b->behind_peak >= 0.5 * first) {
      b->stop_state = 2;
      b->stop_lost = std::fmin((b->stop_lag + lag) / 2.0 - b->stop_ref, b->behind_peak);
      b->stop_lag = now_s;  // (from here, when it was confirmed)
      // (The lags start afresh from the device's new pace.)
      b->lag_count = 0;
    } else {
      b->stop_state = 0;
    }
  }
}

// The stop's loss, once the game has caught up (within a second): trimmed.
static void put_back_process_stop(rab_bridge* b, double now_s) {
  if (game_behind(b) && now_s - b->stop_lag < 1.0) return;
  b->stop_state = 0;
  if (game_behind(b)) return;
  if (!stop_watched(b)) return;
  trim_lost_time(b, b->stop_lost);
  // (As for a device's loss: a stall told before four lags since are in
  // measures its own loss from the lag before the stop, with the stop's
  // loss put back.)
  b->lag_at_publish = b->stop_ref + b->stop_lost;
}

// The pulls the device's steady clock is fitted to: half a minute's worth
// or so, so that the fit's own jitter, and that of the rate it finds, is a
// fraction of a millisecond.
static constexpr uint32_t kClockRefPulls = 1024;
// The pulls the fit takes before it follows the device's rate off its
// nominal one (a line through fewer would swing with their jitter), and the
// furthest off a steady clock's rate may be (a sound card's is off by a
// small fraction of this; a device further off, such as one that sleeps a
// period after each pull and so runs slow by its own work, keeps no clock
// its pulls could be measured against).
static constexpr uint32_t kClockLearnPulls = 16;
static constexpr double kClockMostOff = 0.005;
// The pulls the fit takes before its line leans by the rate it finds: over
// fewer, the rate's own jitter would move the line at the newest pulls by
// more than a sound card's rate does over them.
static constexpr uint32_t kClockRatePulls = 256;
static constexpr double kClockMarginS = 0.002;
// How far apart two of the device's pulls may stray from its steady clock,
// one late and one early, in input frames: twice the most the fit has seen
// one pull stray, once it has learnt that (and the device keeps a steady
// clock); 0 until then.
static double device_clock_lag(const rab_bridge* b, double t, bool* steady);
static double clock_jitter_learnt(const rab_bridge* b) {
  if (!b->clock_tracked || b->clock_ref_pulls < 4 * kClockLearnPulls) return 0.0;
  bool steady = false;
  device_clock_lag(b, b->clock_at, &steady);
  return steady ? 2.0 * b->clock_dev_max * b->in_rate : 0.0;
}

// rab_bridge::clock_verdict: none yet, or whether the device keeps a steady
// clock.
static constexpr uint32_t kClockSteady = 1, kClockUnsteady = 2;

// The rate the fit finds (the line's slope, seconds of lag a second; 0
// until it has a few pulls), and how far that is unsure (its standard
// error: what the pulls stray from the line, over the spread of their times
// and their number).
static double device_clock_rate(const rab_bridge* b, double* unsure = nullptr) {
  const double n = b->clock_w, mean_t = b->clock_wt / n, mean_lag = b->clock_wl / n;
  const double var = b->clock_wtt / n - mean_t * mean_t;
  if (unsure) *unsure = kClockMostOff;
  if (b->clock_ref_pulls < kClockLearnPulls || !(var > 0.0)) return 0.0;
  const double slope = (b->clock_wtl / n - mean_t * mean_lag) / var;
  if (unsure) {
    const double off_line = std::fmax(b->clock_wll / n - mean_lag * mean_lag - slope * slope * var, 0.0);
    *unsure = std::sqrt(off_line / (var * std::fmax(n - 2.0, 1.0)));
  }
  return slope;
}

// The device's steady clock at a time (seconds since the fit started): its
// lag there on the line through the pulls' lags, or at their mean while the
// fit has too few of them to lean it. Sets `steady` to whether the device
// keeps a steady clock: as a fit sure of its rate last found it (within
// kClockMostOff of nominal or not, by three times what the rate is unsure
// by: clock_verdict), or, until one has, whether the rate this fit finds is
// one a steady clock may have. (The same device keeps the same clock where
// its fit starts afresh; over the first second or two after that, the rate
// found for a device that pulls at irregular times, straying 10 ms either
// way, is unsure by 2 ms a second, and now and then off by more than
// kClockMostOff: a measure of the latency then took none of its late pulls'
// lateness out, and a glide put the latency that much low.)
static double device_clock_lag(const rab_bridge* b, double t, bool* steady = nullptr) {
  const double n = b->clock_w, mean_t = b->clock_wt / n, mean_lag = b->clock_wl / n;
  const double slope = device_clock_rate(b);
  if (steady) *steady = b->clock_verdict ? b->clock_verdict == kClockSteady : std::fabs(slope) < kClockMostOff;
  if (b->clock_ref_pulls < kClockRatePulls) return mean_lag;
  return mean_lag + std::clamp(slope, -kClockMostOff, kClockMostOff) * (t - mean_t);
}

// Each pull of a device that takes a period at a time, against the device's
// steady clock (see rab_bridge). The fit weighs its pulls alike until it has
// kClockRefPulls of them, and from then on each older one by 1/kClockRefPulls
// less. It starts afresh where the lags do (the device lost time or was
// paused), and where a pull strays from the line by more than the device's
// jitter and a little: the device's pace moved by less than the lags take
// for a jump (a short stop of the process, a clock that made up time). The
// jitter is the spread of the lags before the pull (`spread_s`, at most a
// period) until the fit has learnt how far the device's pulls stray from it
// (clock_dev_max, over its pulls after the first kClockLearnPulls, when the
// line is already close), and from then on a quarter more than that (the
// most of a few dozen pulls falls a little short of the most of all). (The
// spread of eight lags may fall short of how far a pull strays from a line
// through many: it would start a fit that has learnt afresh for nothing. So
// while the fit learns, the jitter is at least the most its pulls have
// strayed so far: a device that pulls at irregular times, whose last few
// pulls happened to come close together, would otherwise start the fit
// afresh at its next ordinary pull, and a measure of the latency whose
// window that restart falls in takes none of its pulls' jitter out.) Once
// it has learnt, it starts afresh too where its last pulls stand off the
// line one way, on the mean, by more than a run of jitter does
// (clock_dev_run): a device that pulls at irregular times, whose process
// stopped about as long as its pulls stray (20 ms, where they stray up to
// 10 ms either way), has its pace moved by the stop with no one pull
// straying further than they may, and the line through the pulls before it
// would take the move for jitter in every measure of the latency after it.
static void track_device_clock(rab_bridge* b, double now_s, bool paced, double spread_s) {
  // (A device that pulls at irregular times reads as taking groups while a
  // few of its last pulls came early: those pass the fit by.)
  b->clock_tracked = !takes_groups(b);
  if (!b->clock_tracked) return;
  const double lag = now_s - b->clock_frames / b->out_rate;
  const uint32_t n = b->clock_ref_pulls;
  bool steady = false;
  const double off = n ? lag - device_clock_lag(b, now_s - b->clock_t0, &steady) : 0.0, dev = std::fabs(off);
  const double jitter =
      n >= 4 * kClockLearnPulls ? 1.25 * b->clock_dev_max
                                : std::fmax(std::fmin(spread_s, b->last_pull_s), b->clock_dev_max);
  b->clock_dev_run += (off - b->clock_dev_run) / kRabLags;
  // (Once it has learnt its jitter: the mean of a run of pulls strays by a
  // fraction of what one pull may.)
  const bool moved =
      n >= 4 * kClockLearnPulls && std::fabs(b->clock_dev_run) > 0.6 * b->clock_dev_max + kClockMarginS;
  if (n == 0 || (b->lag_count == 1 && paced) ||  // (the lags started afresh at this pull)
      dev > jitter + kClockMarginS || moved) {
    b->clock_strayed = n >= 4 * kClockLearnPulls && steady && !(b->lag_count == 1 && paced);
    b->clock_ref_pulls = 0;
    b->clock_dev_run = 0.0;
    b->clock_t0 = now_s;
    b->clock_w = b->clock_wt = b->clock_wtt = b->clock_wl = b->clock_wtl = b->clock_wll = 0.0;
  }
  if (b->clock_ref_pulls >= kClockLearnPulls)
    b->clock_dev_max = std::fmax(b->clock_dev_max, dev);
  else
    b->clock_dev_max = 0.0;
  if (b->clock_ref_pulls == kClockRefPulls) {
    constexpr double keep = 1.0 - 1.0 / kClockRefPulls;
    b->clock_w *= keep, b->clock_wt *= keep, b->clock_wtt *= keep, b->clock_wl *= keep, b->clock_wtl *= keep;
    b->clock_wll *= keep;
  }
  b->clock_ref_pulls = std::min(b->clock_ref_pulls + 1, kClockRefPulls);
  const double t = now_s - b->clock_t0;
  b->clock_w += 1.0, b->clock_wt += t, b->clock_wtt += t * t, b->clock_wl += lag, b->clock_wtl += t * lag;
  b->clock_wll += lag * lag;
  // (A rate sure to be within a steady clock's bound, or sure to be past
  // it, is the device's verdict from now on.)
  double unsure = 0.0;
  const double rate = std::fabs(device_clock_rate(b, &unsure));
  if (rate + 3.0 * unsure < kClockMostOff)
    b->clock_verdict = kClockSteady;
  else if (rate - 3.0 * unsure > kClockMostOff)
    b->clock_verdict = kClockUnsteady;
  b->clock_lag = lag;
  b->clock_at = t;
}

// What a window of pulls' mean fill stood off the latency heard by their
// jitter (ms, with the sums of their lags on the device's clock and of their
// times on the fit's, how many of its pulls the clock tracked, and how many
// it has): the mean of those lags less the steady clock's at their mean
// time. The window's own pulls are in the fit, so that where it has few more
// than them (it started afresh shortly before) it takes out as little as it
// knows; where it started afresh inside the window, tracked few of its
// pulls (a device that takes periods in groups, or did until its groups
// showed), or keeps no steady clock, nothing.
// (No further off than the fit has seen one pull stray from its line, and
// a little: a mean of pulls strays less than the most of one, and more
// stands for a line the window's pulls are no measure against, as where the
// line started afresh at the window's first pull, one whose lag the pulls
// after it no longer keep.)
static double window_jitter_ms(const rab_bridge* b, const double sums[2], uint32_t tracked, uint32_t pulls) {
  if (tracked == 0 || 4 * tracked < 3 * pulls || b->clock_ref_pulls < tracked) return 0.0;
  bool steady = false;
  const double on_clock = device_clock_lag(b, sums[1] / tracked, &steady);
  if (!steady) return 0.0;
  const double most = (b->clock_dev_max + kClockMarginS) * 1000.0;
  return std::clamp((sums[0] / tracked - on_clock) * 1000.0, -most, most);
}

void rab_pull_at(rab_bridge* b, int16_t* out, uint32_t frames, double now_s) {
  const bool paced = !b->pull_clocked || now_s - b->last_pull_at >= 0.5 * b->last_pull_s;
  // (What the fill rose by since the end of the pull before.)
  const double rise = rab_pending_frames(b) - b->pending_after_pull;
  b->pull_gap_s = b->pull_clocked ? now_s - b->last_pull_at : 0.0;
  b->pull_clocked = 1;
  b->last_pull_at = now_s;
  if (b->stall_pull_at > now_s) b->stall_pull_at = now_s;
  b->last_pull_s = double(frames) / b->out_rate;
  b->pull_paced = paced;
  const uint32_t bits_before = b->paced_bits;
  b->paced_bits = ((b->paced_bits << 1) | (paced ? 1u : 0u)) & 0xFFu;
  b->pull_late = 0.0;
  bool late_from_lags = false;  // (pull_late measured against the lags' mean)
  // (The spread of the lags before this pull, the device's jitter, in seconds.)
  const uint32_t known = std::min(b->lag_count, kRabLags);
  const double spread_s = known >= 2 ? (lags_high(b, known) - lags_low(b, known)) / b->in_rate : b->last_pull_s;
  if (paced) {
    const double lag = now_s * b->in_rate - b->played_in;
    if (b->lag_count) {
      // Late or early within the last lags' range and a period either way
      // (more than a device's pull is ever late: they come in order) is the
      // device's jitter; past it, the device lost time (the process stopped
      // with it) or made it up, and its lags start afresh from here.
      const uint32_t k = std::min(b->lag_count, kRabLags);
      const double low = lags_low(b, k), high = lags_high(b, k);
      const double margin = double(frames) * b->step;
      if (lag > high + margin || lag < low - margin) {
        // (The second paced pull of a loss's measure on a device that takes
        // periods in groups is the first of a group, whose lag lies a period
        // above the first's, the last of the group before the loss: no loss
        // of its own, but the rest of the measure, from the lags before.)
        const bool measuring = b->jump_pulls && lag > high + margin;
        if (lag > high + margin) b->paced_bits = bits_before;
        b->lag_count = 0, b->lag_jumped = measuring ? kLagsRestarted : 1;
        if (!measuring) b->jump_pulls = 0;
        // (A stall's measure of the device's loss takes the lags from here:
        // those before the jump miss the time the device lost in it.)
        if (b->stall_lag_open) b->stall_lag_since = 0.0, b->stall_lag_pulls = 0;
        if (lag > high + margin) {
          if (!measuring) {
            b->jump_ref = lags_mean(b, k);
            b->jump_rise = rise;
            b->jump_spread = spread_s;
          }
          device_lost_time(b, lag);
        }
      } else if (b->jump_pulls) {
        device_lost_time(b, lag);
      } else {
        // (After a jump on a device that takes periods in groups, the one
        // lag since may be the held pull's, a period low: no measure of how
        // late this pull came.)
        const bool held_only = b->lag_jumped == 1 && k == 1 && takes_groups(b);
        b->pull_late = held_only ? 0.0 : lag - lags_mean(b, k);
        late_from_lags = !held_only;
        track_process_stop(b, lag, now_s, k);
      }
      // On a device that takes periods in groups, the first paced pull after
      // a jump may be the last of a group the loss held back, its lag a
      // period below those of the groups' first pulls: the lags start afresh
      // from the second, so that their spread (what a stall measures the
      // device's loss against) is the device's jitter, not a period.
      if (b->lag_jumped == 1 && b->lag_count == 1 && takes_groups(b)) {
        b->lag_count = 0, b->lag_jumped = kLagsRestarted;
        if (b->stall_lag_open) b->stall_lag_since = 0.0, b->stall_lag_pulls = 0;
      }
    }
    if (b->stop_state == 2) put_back_process_stop(b, now_s);
    b->lags[b->lag_count % kRabLags] = lag;
    // (The next slot stays lag_count % kRabLags.)
    if (++b->lag_count == 2 * kRabLags) b->lag_count = kRabLags;
    if (b->stall_lag_open) {
      b->stall_lag_since += lag;
      b->stall_lag_pulls++;
    }
  } else if (b->lag_count && !takes_groups(b)) {
    // An unpaced pull of a device that takes a period at each pull (one
    // that pulls at irregular times, early this once) is early by as much as
    // its lag says, and meets a fill lower by what the game would have
    // handed over meanwhile. (Its lag is no measure of the device's pace.)
    const uint32_t k = std::min(b->lag_count, kRabLags);
    b->pull_late = now_s * b->in_rate - b->played_in - lags_mean(b, k);
    late_from_lags = true;
  }
  track_device_clock(b, now_s, paced, spread_s);
  // A pull that strayed from the device's steady clock by less than a jump
  // (a stop of the process shorter than a period) starts the line through
  // its pulls afresh (clock_strayed), not the lags: those mix the device's
  // pace before it with its pace since, and a pull's lateness against their
  // mean would take part of the device's loss for this pull's jitter. Until
  // the lags are all from after it, the pull's lateness is against the line
  // since.
  // So too where the line runs through at least as many pulls as the lags
  // and keeps a steady clock: on a device that pulls at irregular times, the
  // lags are those of its paced pulls only, and the pulls it leaves unpaced
  // are the early ones (those that follow a late one closely), so that the
  // lags' mean leans late, and a pull's lateness against it reads short by
  // some ms (an aim from it lands that much low); the line runs through all
  // of its pulls.
  const bool strayed_line = paced && b->clock_tracked && b->clock_strayed && b->lag_count > 1 &&
                            b->clock_ref_pulls < std::min(b->lag_count, kRabLags);
  const bool lags_lean = late_from_lags && b->clock_tracked && b->clock_ref_pulls &&
                         b->clock_ref_pulls >= std::min(b->lag_count, kRabLags);
  if (strayed_line || lags_lean) {
    bool steady = false;
    const double on_line = device_clock_lag(b, b->clock_at, &steady);
    if (strayed_line || steady) b->pull_late = (b->clock_lag - on_line) * b->in_rate;
  }
  rab_pull(b, out, frames);
  b->played_in += double(frames) * b->step;
  b->clock_frames += frames;
  b->pending_after_pull = rab_pending_frames(b);
}

void rab_pull(rab_bridge* b, int16_t* out, uint32_t frames) {
  if (rab_held(b)) {  // faded out: silence, nothing moves
    std::memset(out, 0, size_t(frames) * 4);
    b->pulled_frames += frames;
    return;
  }
  const double in_rate = b->in_rate;
  uint32_t trim_len = uint32_t(b->out_rate * 0.004);
  if (trim_len < 1) trim_len = 1;
  uint32_t quiet = b->resuming ? restore_latency(b, frames, trim_len) : 0;
  if (!quiet && !b->primed && b->prime_keep && restart_aimed(b)) quiet = prime_restart(b, frames);
  if (quiet) {
    std::memset(out, 0, size_t(quiet) * 4);
    b->pulled_frames += quiet;
    if (quiet == frames) return;
    out += 2 * size_t(quiet);
    frames -= quiet;
  }
  settle_latency(b, frames, trim_len);
  rate_control(b, frames);
  measure_play(b, frames);
  // A glide takes back, over this pull, what it can of where the last
  // restore landed off the target (the step is the rate's again after it).
  // (A glide waits while the stream is upset, concealed or trimmed: what it
  // still takes back is where the latency was; a restore supersedes it.)
  const double rate_step = b->step;
  if (b->glide_in != 0.0 && b->stall == kRabStallNone && b->upset != 1 && !b->concealing && !b->hold &&
      b->trim_state == 0) {
    const double most = rate_step * b->glide_rate * double(frames);
    const double take = std::clamp(b->glide_in, -most, most);
    b->step = rate_step + take / double(frames);
    b->glide_in -= take;
    b->glided += take;
    if (b->glide_in == 0.0) {
      // Glided to the target: that is the measure of play at rest until the
      // next second of it.
      b->play_mean_ms = b->play_prev_mean_ms = b->target_ms;
      b->play_mean_at = b->pulled_frames + frames;
      b->play_means = 1;
    }
  }
  // The silence that waits for a stall's sound to come back exactly is
  // bounded: past it, the sound comes back at the target.
  if (b->stall == kRabStallQuiet) {
    b->quiet_ms += double(frames) * 1000.0 / b->out_rate;
    if (b->quiet_ms > kQuietMaxMs && (b->come_back == kRabBackExact || b->come_back == kRabBackClock))
      stall_give_up(b);
  }
  const double ramp_step = 1.0 / (b->out_rate * 0.003);
  const double bound_ms = b->target_ms + b->latency_margin_ms;
  // (What a trim to the target leaves the game's catch-up room for.)
  const double owed_most = (b->target_ms - kResumeMs) * in_rate / 1000.0;
  // (After a reported stall the fill is trimmed only past the stall's bound.)
  const double trim_above_ms = b->stall == kRabStallHeard ? kStallBoundMs : bound_ms;
  const int64_t w = int64_t(b->write_index);
  bool upset = false;    // starved or trimmed in this pull
  bool trimmed = false;  // trimmed at the bound in this pull
  for (uint32_t f = 0; f < frames; ++f) {
    int64_t i = int64_t(std::floor(b->read_pos));
    // While concealing (the read position does not move) the game's sound
    // comes back once 50 ms are buffered, and what the device takes before
    // the game can hand over more (resume_frames). After a stall or a cut
    // it comes back at the fill come_back_fill gives, once that is as much
    // and buffered. A stall's loop plays no longer than until 50 ms are
    // buffered: where the sound cannot come back yet, the loop fades out
    // there and the sound comes back after a silence, so that the latency
    // is put back once (where the loop ends) rather than once more later.
    const double pending = rab_pending_frames(b);
    bool resume_ok = pending >= kResumeMs * in_rate / 1000.0;
    // A concealment of the sound run dry with no stall told (turns each
    // less than a stall late), about to end while the game's last hand-over
    // says it still catches up more than a trim to the target leaves room
    // for: its burst would carry the fill past the bound for a cut of its
    // own after this restore. The concealment becomes the catch-up's cut
    // instead, and the sound comes back once, at the target, as aimed.
    if (resume_ok && b->concealing && !coming_back(b) && b->stall == kRabStallNone &&
        b->publish_behind > owed_most)
      catch_up_cut(b);
    const double resume_at = resume_ok && b->concealing ? resume_frames(b, frames, f) : 0.0;
    if (resume_ok && b->concealing && !coming_back(b) && pending < resume_at) resume_ok = false;
    // (A come-back at the target, aimed, waits for the game's first two
    // hand-overs after the pacing started afresh, whose phase it is aimed
    // by; on a device that does not pace every pull, for an unpaced one: the
    // last pull of a group, after which the next group's time is known (a
    // device that stopped may start again in another phase of its groups),
    // or an early pull of a device that pulls at irregular times, after which
    // the next comes about a period on.)
    if (resume_ok && b->concealing && coming_back(b) && !come_back_exact(b) && come_back_aimed(b) &&
        (b->published_since_release < 2 || (b->pull_paced && b->paced_bits != 0xFFu)))
      resume_ok = false;
    if (resume_ok && b->concealing && coming_back(b)) {
      const double lands = come_back_fill(b, double(f));
      if (lands < resume_at || pending < lands) {
        resume_ok = false;
        // The loop has played as long as it may: silent from here on.
        if (b->stall == kRabStallLoop) stall_to(b, kRabStallQuiet);
      }
    }
    bool usable = b->primed && i + 16 < w && i - 16 >= -1 && (!b->concealing || resume_ok);
    double trim_gain = 1.0;
    if (usable && !b->concealing && b->trim_state == 0 && !b->hold) {
      double fill = (double(w) - b->read_pos) * 1000.0 / in_rate;
      if (fill > trim_above_ms && b->stall == kRabStallHeard &&
          (b->catch_up_left > 0.0 || game_behind(b))) {
        // The stall's catch-up carries the fill past the stall's bound (what
        // it owed, or what the game's last hand-over says it still catches
        // up: a stop of the process longer than the lateness the stall was
        // told with): the sound fades out here and comes back once the
        // catch-up is in, at the target (one cut, where a trim now would be
        // followed by another as the catch-up goes on).
        stall_cut(b, true);
      } else if (b->stall == kRabStallHeard && b->catch_up_left <= 0.0 && b->stall_offset_known &&
                 stall_device_lost(b) >= 0.0 && b->stall_lag_pulls >= kStallLagPulls &&
                 !game_behind(b) && !game_overdue(b)) {
        // The catch-up is in (what the stall owed, and the game's last
        // hand-over late by no more than half a frame: a stop of the process
        // longer than the lateness the stall was told with is caught up
        // after it; and its next not overdue: a game held up again drains
        // the fill meanwhile, which a trim now would run dry), and what the
        // fill holds beyond the latency
        // before the stall is the time the device lost (the process stopped
        // with it, or its thread was kept from running): trimmed by that,
        // and by what the latency before the stall was off the target, the
        // latency lands on the target, and the stall's state ends there,
        // whether or not the fill reached the stall's bound (a trim by the
        // fill would be off by where the pull meets the sawtooth, and a
        // settle two seconds on would come late). Within the dead band
        // nothing is trimmed.
        const double by = stall_device_lost(b) + b->stall_offset;
        if (fill > trim_above_ms || by > b->deadband_ms * in_rate / 1000.0) {
          play_moved(b);
          b->trim_state = 1;
          b->trim_frames = std::fmax(by, 0.0);
          b->trim_counter = trim_len;
        }
        stall_restored(b);
      } else if (b->stall == kRabStallHeard && b->catch_up_left <= 0.0 && !b->stall_lag_open &&
                 fill <= trim_above_ms && restart_aimed(b) && b->published_since_release >= 2 &&
                 !group_open(b) && !game_behind(b) && !game_overdue(b)) {
        // The catch-up is in, no measure of the device's loss is to come
        // (the game lost the stall's time: the pacing started afresh; or the
        // device lost none), and the latency stands short of the target by
        // more than a frame and a device's jitter explain (a present held
        // before a stop of the process, which the device played on through
        // and the game then gave up): put back at the target now, as aimed
        // (as a release's restore aims), the stall's one restore, rather
        // than by a settle a second or two on; a latency that low may run
        // the sound dry first. (A latency high, or off by less, is the
        // settle's to measure over a window: one pull's aim may stand a few
        // ms off, and over the pulls of a second, one of them further.)
        // (No other branch acts on a fill within the bound.)
        const double excess = aimed_excess(b, fill, f);
        if (excess < -kSpreadMs * in_rate / 1000.0) {
          play_moved(b);
          b->trim_state = 1;
          b->trim_frames = excess;
          b->trim_counter = trim_len;
          b->settles++;  // (the settle it stands for: a trim or a wait)
          // (Put back at the target: what the device lost before is no loss
          // of this sound's, and a stall told next measures its own from the
          // lags after this, as after a come-back at the target.)
          b->lag_at_publish = std::numeric_limits<double>::quiet_NaN();
          stall_restored(b);
        }
      } else if (fill > trim_above_ms && !b->jump_pulls) {
        // A fill that crept over the bound is trimmed to it. One that jumped
        // far over it (a device that stalled) goes back to the target at
        // once, as does one of a stream already upset (a device that keeps
        // reading late), so that it is cut once rather than at nearly every
        // pull.
        const bool jumped = fill - bound_ms > kJumpMs;
        if ((b->upset || jumped) && b->stall == kRabStallNone && b->publish_behind > owed_most) {
          // The game still catches up more than a trim to the target can
          // leave room for (no lower than 50 ms): the catch-up's cut, which
          // comes back at the target once the catch-up is in (a trim would
          // land high by the rest, and a settle would follow).
          catch_up_cut(b);
          upset = true;
        } else {
          play_moved(b);
          b->trim_state = 1;
          // (A stop of the process the lags saw is put back by a trim to the
          // target: none of its loss is trimmed again once the game caught
          // up.)
          if (b->upset || jumped) b->stop_state = 0;
          if (!(b->upset || jumped)) {
            b->trim_frames = (fill - bound_ms) * in_rate / 1000.0;
          } else if (b->pull_clocked && b->publish_clocked && b->published_since_release >= 2) {
            // To the target as the pulls will start with it, as a release
            // aims (release_aim: where the game's hand-overs fall between
            // the pulls, the catch-up its last one says is still to come,
            // the device's groups), from the fill this pull started with.
            b->trim_frames = aimed_excess(b, fill, f);
          } else {
            // (To the target, less what the game's last hand-over says it
            // still catches up, the fill rising by that yet.)
            b->trim_frames = (fill - b->target_ms) * in_rate / 1000.0 + std::fmin(b->publish_behind, owed_most);
          }
          b->trim_counter = trim_len;
          // (What it skips once faded out: no more than the ring holds.)
          trim_puts_back_loss(b, std::fmin(b->trim_frames, double(w - 18) - b->read_pos - trim_len * b->step));
          // (A stall's catch-up in, its loss not yet measured by the pulls
          // since, trimmed to the target as aimed, the game's next
          // hand-over not overdue: that is the stall's restore, measured at
          // rest after it and glided, not a load's trim with a settle
          // seconds on. One made while the game is held up again may run
          // dry, and is the stall's to come back from.)
          if (b->stall == kRabStallHeard && (b->upset || jumped) && b->pull_clocked && b->publish_clocked &&
              b->published_since_release >= 2 && !game_overdue(b))
            stall_restored(b);
          else
            upset = trimmed = true;
        }
      }
    }
    if (b->trim_state == 1) {
      trim_gain = double(b->trim_counter) / trim_len;
      if (--b->trim_counter == 0 && b->trim_frames < 0.0) {
        // Faded out for a wait: the read position stays while the game
        // publishes what is missing.
        b->trim_state = 3;
        b->trim_counter = uint32_t(std::ceil(-b->trim_frames / b->step));
        if (b->trim_counter == 0) b->trim_state = 2, b->trim_counter = trim_len;
      } else if (b->trim_counter == 0) {
        double jump = std::fmin(b->trim_frames, double(w - 18) - b->read_pos);
        if (jump < 0.0) jump = 0.0;
        b->read_pos += jump;
        b->drains++;
        b->drained_frames += uint64_t(jump);
        b->lost_restored += uint64_t(jump);
        b->trim_state = 2;
        b->trim_counter = trim_len;
        i = int64_t(std::floor(b->read_pos));
      }
    } else if (b->trim_state == 3) {
      if (--b->trim_counter == 0) {
        b->trim_state = 2;
        b->trim_counter = trim_len;
      }
      out[2 * f] = out[2 * f + 1] = 0;
      if (b->hold) b->ramp = std::fmax(0.0, b->ramp - ramp_step);
      if (rab_held(b)) {
        std::memset(out + 2 * (f + 1), 0, size_t(frames - f - 1) * 4);
        break;
      }
      continue;
    } else if (b->trim_state == 2) {
      trim_gain = 1.0 - double(b->trim_counter) / trim_len;
      if (--b->trim_counter == 0) b->trim_state = 0;
    }
    float value[2];
    double target;
    if (usable && b->concealing && b->ramp > 0.0) {
      // The game's sound is back: the loop fades out first and the sound
      // fades in after it, as around a pause (a switch at once would step
      // from the loop's sample to the stream's).
      conceal_frame(b, value);
      b->loop_held += b->step;
      target = 0.0;
    } else if (usable) {
      if (b->concealing && coming_back(b)) {
        // The loop has faded out after a stall or a cut: the game's sound
        // comes back at the fill come_back_fill gives, what lies beyond it
        // dropped while the output is silent. After a stall the game
        // catches up, the read position where it would be had the device
        // played the stream on, less the time the device lost (none where
        // it played on through), is where the latency was before the
        // stall, exactly; from there it comes back at the target, by the
        // latency before the stall less the target, as play at rest
        // measured it. The stall's state then ends there, and the rate
        // control holds for one more window. Where that was not measured,
        // and after a cut the device's clock did not measure or a stall
        // whose time was lost (the fill it lands on is known only to a
        // device period or a frame: the device's time is counted in whole
        // periods, the game's in whole frames), the settle that follows puts
        // right what it missed, if anything.
        const bool exact = come_back_exact(b);
        const double keep = std::fmax(come_back_fill(b, double(f)), 0.02 * in_rate);
        const double excess = double(w) - b->read_pos - keep;
        if (excess > 0.0) {
          b->read_pos += excess;
          b->resume_skipped += uint64_t(excess);
          lost_to_cut(b, uint64_t(excess));
          i = int64_t(std::floor(b->read_pos));
        }
        // (Restored: the loop before it in this pull was the stall's own.)
        if (stall_back(b, exact)) upset = false;
      }
      if (b->concealing) play_moved(b);
      b->concealing = 0;
      interp_at(b, i, phase_of(b->read_pos - double(i)), value);
      b->last_frame[0] = value[0];
      b->last_frame[1] = value[1];
      b->read_pos += b->step;
      b->streamed += b->step;
      target = 1.0;
    } else if (b->primed && b->conceal_enabled && w > 36) {
      if (!b->concealing) {
        conceal_start(b);
        // Run dry while a stall told is caught up: the loop is that stall's,
        // and the sound comes back where the device would have read had it
        // played on (the catch-up brings it). So too for late turns just
        // after a restore, which the buffer was to cover (no state of their
        // own) and did not.
        const bool covered = b->stall == kRabStallNone && b->stall_window > 0 && b->stall_offset_known &&
                             (b->upset == kUpsetReleased || b->upset == kUpsetRestored);
        if ((b->stall == kRabStallHeard || covered) && b->catch_up_left > 0.0) {
          b->come_back = kRabBackExact;
          b->cut_cause = kLostStall;
          stall_to(b, kRabStallLoop);
        } else if ((b->stall == kRabStallHeard || (b->stall == kRabStallNone && b->upset == 1)) &&
                   b->stall_window > 0) {
          // Run dry within a stall's window with nothing more to come (its
          // time lost, or its catch-up in): the latency the stall left is
          // short by what the device played meanwhile, and the sound comes
          // back at the target, the stall's loss, in one restore (a plain
          // concealment would come back short, a settle after it). So too
          // for a stall of a loaded stream, which enters no state of its
          // own: its settle would come seconds later.
          b->come_back = kRabBackLost;
          b->cut_cause = kLostStall;
          stall_to(b, kRabStallLoop);
        }
      }
      // A cut stays silent until the sound comes back: its loop plays only
      // while it fades out.
      const bool quiet = b->stall == kRabStallQuiet;
      if (quiet && b->ramp <= 0.0)
        value[0] = value[1] = 0.0f;
      else
        conceal_frame(b, value);
      b->loop_held += b->step;
      target = quiet ? 0.0 : 1.0;
      upset = true;
    } else {
      value[0] = b->last_frame[0];
      value[1] = b->last_frame[1];
      target = 0.0;
      if (b->primed && i + 16 >= w) {
        b->underruns++;
        play_moved(b);
        upset = true;
      }
    }
    if (b->hold) target = 0.0;
    if (b->ramp < target)
      b->ramp = std::fmin(target, b->ramp + ramp_step);
    else if (b->ramp > target)
      b->ramp = std::fmax(target, b->ramp - ramp_step);
    double g = b->ramp * trim_gain;
    out[2 * f] = to_s16(value[0] * g);
    out[2 * f + 1] = to_s16(value[1] * g);
    if (rab_held(b)) {  // the fade is done: the rest is silence, read_pos stays
      std::memset(out + 2 * (f + 1), 0, size_t(frames - f - 1) * 4);
      break;
    }
  }
  if (b->upset == 1) b->upset_ms += double(frames) * 1000.0 / b->out_rate;
  stall_window_run(b, b->stall_window > frames ? b->stall_window - frames : 0);
  if (upset) {
    // After a reported stall, its own running dry goes on being its; a fill
    // that reached even the stall's bound is a load's, and ends it.
    if (!stall_own(b) || trimmed) {
      if (b->upset != 1) {
        b->upset_ms = 0.0;
        // The fast slew of a fill running low, which ran dry all the same,
        // chased the load (late turns), not the clocks: the correction goes
        // back to where play before it left it, as after a stall, and holds
        // there until the latency is restored.
        b->correction = b->steady_correction;
      }
      // A trim is no stall's running dry: a stall reported right after it
      // finds the stream loaded.
      if (trimmed) b->upset_ms = kLoadedMs, b->glide_in = 0.0;
      b->upset = 1;
      if (b->stall == kRabStallHeard) stall_to(b, kRabStallNone);
    }
    calm_restart(b);
  }
  b->step = upset && b->upset == 1 ? in_rate / b->out_rate * (1.0 + b->correction) : rate_step;
  b->pulled_frames += frames;
}

// ---------------------------------------------------------------------------
// The process-wide bridge

rab_bridge s_bridge;
AudioHostTiming s_host_timing;
AudioLostFrames s_host_lost;
uint64_t g_audio_prev_underruns;
double g_audio_turn_behind_s;
uint64_t g_audio_turn_start;
TurnWork g_audio_turn_work;
uint64_t g_audio_last_flush_pc;

static volatile int s_bridge_ready;
static int s_playback_enabled;
static int s_headless;
static SDL_AudioDeviceID s_dev;
static uint32_t s_device_samples;  // frames per callback
static uint64_t s_perf_freq;
// The device's clock starts here (seconds since it, in double, keep their
// precision however long the machine has been up).
static uint64_t s_pull_clock_base;
static uint32_t s_callback_peak_us;
static bool s_trace;
static AudioBufferTrace s_trace_stats;
static uint64_t s_trace_callbacks;
static uint64_t s_trace_callback_peak_us;
static uint64_t s_trace_final_fill_us;
// The lost frames of the last bridge closed.
static AudioLostFrames s_lost_at_close;

bool audio_output_open() { return s_dev != 0 || s_headless; }
bool audio_bridge_ready() { return s_bridge_ready != 0; }
bool audio_playback_enabled() { return s_playback_enabled != 0; }
SDL_AudioDeviceID audio_device_id() { return s_dev; }
bool audio_buffer_trace_enabled() { return s_trace; }
AudioBufferTrace* audio_buffer_trace() { return &s_trace_stats; }

void audio_lock() {
  if (s_dev) SDL_LockAudioDevice(s_dev);
}
void audio_unlock() {
  if (s_dev) SDL_UnlockAudioDevice(s_dev);
}

uint32_t audio_take_callback_peak_us() {
  uint32_t v = s_callback_peak_us;
  s_callback_peak_us = 0;
  return v;
}

void SDLCALL duravur_audio_callback(void*, Uint8* stream, int bytes) {
  if (bytes <= 0) return;
  if (!s_bridge_ready) {
    std::memset(stream, 0, size_t(bytes));
    return;
  }
  uint64_t t0 = SDL_GetPerformanceCounter();
  uint32_t frames = uint32_t(bytes) / 4;
  // A headless bridge is pulled by its caller, on no device's schedule: its
  // pulls' times are no device's clock.
  if (s_headless)
    rab_pull(&s_bridge, reinterpret_cast<int16_t*>(stream), frames);
  else
    rab_pull_at(&s_bridge, reinterpret_cast<int16_t*>(stream), frames, audio_clock_s(t0));
  if (uint32_t(bytes) % 4) std::memset(stream + size_t(frames) * 4, 0, uint32_t(bytes) % 4);
  uint64_t freq = s_perf_freq ? s_perf_freq : 1;
  uint64_t us = (SDL_GetPerformanceCounter() - t0) * 1000000ull / freq;
  uint32_t us32 = us > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(us);
  if (us32 > s_callback_peak_us) s_callback_peak_us = us32;
  if (s_trace) {
    s_trace_callbacks++;
    if (us > s_trace_callback_peak_us) s_trace_callback_peak_us = us;
  }
}

// A discard zeroes the bridge's counters: the hand-off's bookkeeping follows.
static void discard_locked() {
  rab_discard(&s_bridge);
  g_audio_prev_underruns = 0;
  g_audio_last_flush_pc = 0;
}

// Sets the hold and waits until the device has played the fade, so that
// pausing it does not cut the sound. Bounded by a few callback periods in
// case the device stalls.
static void hold_until_faded() {
  audio_lock();
  rab_hold(&s_bridge);
  bool held = rab_held(&s_bridge);
  audio_unlock();
  if (!s_dev || held || SDL_GetAudioDeviceStatus(s_dev) != SDL_AUDIO_PLAYING) return;
  const double period_ms = double(s_device_samples ? s_device_samples : 1024) * 1000.0 / s_bridge.out_rate;
  const uint64_t limit = uint64_t(3.0 * period_ms) + 10;
  const uint64_t start = SDL_GetTicks64();
  while (!held && SDL_GetTicks64() - start < limit) {
    SDL_Delay(1);
    audio_lock();
    held = rab_held(&s_bridge);
    audio_unlock();
  }
}

static void bridge_ready_common(double rate, int classic) {
  s_perf_freq = SDL_GetPerformanceFrequency();
  s_pull_clock_base = SDL_GetPerformanceCounter();
  (void)rate;
  (void)classic;
  frame_sound_reset_low_fill();
  s_bridge_ready = 1;
  s_playback_enabled = 1;
}

int audio_init(int rate) {
  s_trace = env_flag("DURAVUR_AUDIO_BUFFER_TRACE") != 0;
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = duravur_audio_callback;
  SDL_AudioDeviceID dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (dev == 0) {
    std::fprintf(stderr, "audio: SDL_OpenAudioDevice failed: %s\n", SDL_GetError());
    return -1;
  }
  if (s_trace) {
    const char* driver = SDL_GetCurrentAudioDriver();
    std::fprintf(stderr, "[audio device] driver=%s rate=%d samples=%u channels=%u format=%u\n",
                 driver ? driver : "(none)", have.freq, unsigned(have.samples), unsigned(have.channels),
                 unsigned(have.format));
  }
  int classic = runner_env_on("DURAVUR_AUDIO_DRC_CLASSIC");
  if (classic) std::fputs("[audio] DRC controller: CLASSIC (measurement only)\n", stderr);
  if (have.freq <= 0 || rab_init(&s_bridge, double(have.freq), classic) != 0) {
    std::fputs("audio: rab_init (DRC bridge) failed\n", stderr);
    SDL_CloseAudioDevice(dev);
    return -1;
  }
  s_dev = dev;
  s_device_samples = have.samples;
  s_headless = 0;
  std::memset(&s_host_timing, 0, sizeof s_host_timing);
  s_host_lost = AudioLostFrames{};
  std::memset(&s_trace_stats, 0, sizeof s_trace_stats);
  g_audio_prev_underruns = 0;
  g_audio_last_flush_pc = 0;
  bridge_ready_common(have.freq, classic);
  SDL_PauseAudioDevice(dev, 0);
  std::fprintf(stderr,
               "[audio] DRC bridge: %d Hz internal -> %d Hz device (preroll %.0f ms -> target %.0f ms, conceal %s, "
               "max correction %.2f%%, ring %.0f ms, latency bound %.0f ms)\n",
               223721, have.freq, 250.0, 100.0, "on", 0.50, rab_ring_ms(&s_bridge), 160.0);
  return 0;
}

int audio_init_headless(int rate) {
  if (s_dev || s_headless) audio_close();
  s_trace = env_flag("DURAVUR_AUDIO_BUFFER_TRACE") != 0;
  if (rab_init(&s_bridge, double(rate), runner_env_on("DURAVUR_AUDIO_DRC_CLASSIC")) != 0) {
    std::fputs("audio: rab_init (DRC bridge) failed\n", stderr);
    return -1;
  }
  s_headless = 1;
  std::memset(&s_host_timing, 0, sizeof s_host_timing);
  s_host_lost = AudioLostFrames{};
  std::memset(&s_trace_stats, 0, sizeof s_trace_stats);
  g_audio_prev_underruns = 0;
  g_audio_last_flush_pc = 0;
  bridge_ready_common(rate, 0);
  return 0;
}

void audio_set_playback_enabled(bool on) {
  if (!audio_output_open() || (s_playback_enabled != 0) == on) return;
  if (!on) {
    hold_until_faded();
    if (s_dev) {
      SDL_PauseAudioDevice(s_dev, 1);
      audio_lock();
      rab_device_paused(&s_bridge);
      audio_unlock();
    }
    s_playback_enabled = 0;
    return;
  }
  // The game ran without handing its sound over (fast-forward): what the
  // ring holds is from an earlier point of the game.
  const bool stale = frame_sound_unheard_frames();
  audio_lock();
  if (stale) discard_locked();
  rab_release(&s_bridge);
  g_audio_last_flush_pc = 0;
  audio_unlock();
  s_playback_enabled = 1;
  if (s_dev) SDL_PauseAudioDevice(s_dev, 0);
}

void audio_discard_playback() {
  if (!audio_output_open()) return;
  audio_lock();
  discard_locked();
  audio_unlock();
}

double audio_clock_s(uint64_t counter) {
  return double(int64_t(counter - s_pull_clock_base)) / double(s_perf_freq ? s_perf_freq : 1);
}

void audio_note_stall(double owed_s) {
  if (!s_bridge_ready) return;
  audio_lock();
  rab_note_stall(&s_bridge, owed_s * s_bridge.in_rate);
  audio_unlock();
}

void audio_bridge_totals(uint64_t* pushed_frames, uint64_t* overflow_drops) {
  *pushed_frames = 0;
  *overflow_drops = 0;
  if (!s_bridge_ready) return;
  audio_lock();
  *pushed_frames = s_bridge.pushed_frames;
  *overflow_drops = s_bridge.overflows;
  audio_unlock();
}

AudioLostFrames audio_lost_frames() {
  if (!s_bridge_ready) return s_lost_at_close;
  audio_lock();
  const AudioLostFrames lost = rab_lost_frames(&s_bridge);
  audio_unlock();
  return lost;
}

void audio_close() {
  chip_dump_stop();
  if (!audio_output_open()) return;
  audio_lock();
  if (s_trace) {
    s_trace_stats.conceals = s_bridge.conceals;
    s_trace_stats.repeated = s_bridge.repeated;
    s_trace_stats.underruns = s_bridge.underruns;
    s_trace_stats.overflows = s_bridge.overflows;
    s_trace_final_fill_us = uint64_t(rab_pending_frames(&s_bridge) * 1000000.0 / kRabInRate);
  }
  s_lost_at_close = rab_lost_frames(&s_bridge);
  s_bridge_ready = 0;
  audio_unlock();
  if (s_dev) SDL_CloseAudioDevice(s_dev);
  rab_free(&s_bridge);
  s_dev = 0;
  s_headless = 0;
  s_playback_enabled = 0;
  if (s_trace) {
    double f = double(s_perf_freq ? s_perf_freq : 1);
    const AudioBufferTrace& t = s_trace_stats;
    std::fprintf(stderr,
                 "[audio buffer ownership] prepared=%llu fallback=%llu prepare_us=%.3f publish_body_us=%.3f "
                 "publish_max_us=%.3f exclusion_us=%.3f\n",
                 (unsigned long long)t.prepared_blocks, (unsigned long long)t.fallback_blocks,
                 double(t.prepare_ticks) * 1e6 / f, double(t.publish_ticks) * 1e6 / f,
                 double(t.publish_max_ticks) * 1e6 / f, double(t.exclusion_ticks) * 1e6 / f);
    std::fprintf(stderr,
                 "[audio callback ownership] callbacks=%llu callback_peak_us=%llu wait_peak_us=%llu conceals=%llu "
                 "repeated=%llu underruns=%llu overflows=%llu drains=%llu drained_frames=%llu prime_skipped=%llu "
                 "fill_us=%llu lost_frames=%llu lost_device=%llu lost_stall=%llu lost_restored=%llu\n",
                 (unsigned long long)s_trace_callbacks, (unsigned long long)s_trace_callback_peak_us,
                 (unsigned long long)t.wait_peak_us, (unsigned long long)t.conceals, (unsigned long long)t.repeated,
                 (unsigned long long)t.underruns, (unsigned long long)t.overflows,
                 (unsigned long long)s_bridge.drains, (unsigned long long)s_bridge.drained_frames,
                 (unsigned long long)s_bridge.prime_skipped, (unsigned long long)s_trace_final_fill_us,
                 (unsigned long long)s_lost_at_close.total(), (unsigned long long)s_lost_at_close.device,
                 (unsigned long long)s_lost_at_close.stall, (unsigned long long)s_lost_at_close.restored);
  }
}
