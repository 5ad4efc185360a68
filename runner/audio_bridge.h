// Audio bridge: carries the machine's 223,721 Hz stereo sound from the main
// thread to the SDL audio thread. A ring of float frames is filled by the
// frame's sound hand-off and drained by the device callback through a
// 32-tap x 512-phase windowed-sinc resampler whose ratio a rate controller
// trims, so that the buffered latency settles at 100 ms. A main thread that
// falls behind is concealed by looping the last pitch period, which fades
// out before the game's sound fades back in; a buffer that grows past 160 ms
// is faded out, trimmed and faded back in (to the target when it jumped far
// past the bound or the stream is already upset). After such a stretch (the
// device or the game starved by a busy machine, a stall the session reports)
// the latency is put back at the target once the stream has come to rest
// again, two calm seconds or so, and the rate control holds meanwhile, so
// that it does not mistake the stretch for a clock that runs fast or slow.
// No frame is ever dropped or played again without a fade: the concealment
// loops its own copy of what it repeats, and a ring without room for what
// the game makes fades the sound out first.
//
// The rab_ functions are pure (no device, no locking): tests drive a bridge
// with synthetic publishes and pulls. The audio_ functions own the one
// process-wide bridge and the SDL device; the main thread touches that bridge
// only under SDL_LockAudioDevice.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "runner/pacing.h"

inline constexpr double kRabInRate = 223721.0;
inline constexpr int kRabTaps = 32;
inline constexpr int kRabPhases = 512;
inline constexpr int kRabHalfTaps = 16;
inline constexpr uint64_t kRabCapacity = 64913;  // ring frames (about 290 ms)
// The longest concealment loop (25 ms), its 4 ms cross-fade and the taps
// around them, in input frames.
inline constexpr uint64_t kRabLoopFrames = 6656;
// The device's lags kept (rab_bridge::lags).
inline constexpr uint32_t kRabLags = 8;

struct rab_bridge {
  int32_t channels;  // 2
  double in_rate;    // 223,721
  double out_rate;   // the device's rate
  int32_t taps;      // 32
  int32_t phases;    // 512
  double target_ms;  // 100
  double gain;       // 0.02: error to correction
  double max_correction;  // 0.005
  double classic_tau_ms;  // 200
  double fast_slew;       // 1.0 percent per second
  double tau_ms;          // 2,000
  double slow_slew;       // 0.005 percent per second
  int32_t classic;        // measurement-only controller
  double deadband_ms;     // 3
  double latency_margin_ms;  // 60: latency bound = target + margin
  double preroll_ms;         // 250
  int32_t conceal_enabled;
  double conceal_min_ms;    // 5
  double conceal_max_ms;    // 25
  double conceal_xfade_ms;  // 4
  int32_t half_taps;        // 16
  float* sinc;              // phases x taps coefficients
  float* ring;              // capacity x 2 samples, L R interleaved
  uint64_t capacity;
  uint64_t write_index;  // frames published since the last reset
  double read_pos;       // fractional input frame of the next output frame
  double step;           // input frames per output frame
  double classic_integrator;
  double error_ema;
  double correction;
  double ramp;  // output gain 0..1
  uint32_t primed;
  double preroll_threshold_ms;
  float last_frame[2];  // last output frame before gain
  uint32_t concealing;
  double loop_start, loop_period, loop_pos;
  int32_t trim_state;  // 0 none, 1 fading out, 2 fading in, 3 waiting in silence
  uint32_t trim_counter;  // output frames left in the fade or the wait
  double trim_frames;     // input frames to drop (negative: to wait for)
  uint64_t pushed_frames, pulled_frames, underruns, overflows, repeated, conceals, prime_skipped, drains,
      drained_frames;
  double fill_ms;            // buffered latency at the last callback
  double correction_report;  // correction at the last callback
  uint32_t hold;        // fading out to a stop; read_pos stays where the fade ended
  // After a discard: play from the first new frame, no skip (2: a release
  // came before it started, and it starts at the target as the release's
  // restore puts it).
  uint32_t prime_keep;
  uint32_t resuming;    // released from a hold: the next pull restores the target latency
  uint64_t resume_skipped;  // input frames dropped by resumes (above the target latency)
  // Upset: the stream concealed, ran dry or was trimmed at the latency bound
  // since the latency was last restored. The rate control holds while it is
  // set (and while a stall's state lasts: `stall`). Calm play (no
  // concealment, underrun or trim) is measured in windows of a second; once
  // a window's fills keep within a frame or so of each other and its mean
  // within a few ms of the window before (the game no longer catching up,
  // the device no longer late), the latency is put back at the target from
  // that mean, by the means a resume uses, and the upset ends (2: restored,
  // the rate control holding for one more window; 4: restored by a release,
  // likewise).
  uint32_t upset;
  uint32_t calm_pulls;    // pulls in the current window
  uint32_t calm_windows;  // windows of calm play so far
  double calm_ms;         // play in the current window (device time)
  double calm_fill_ms;    // sum of the fills its pulls started with
  double calm_min_ms, calm_max_ms;  // their range
  double calm_prev_ms;    // mean fill of the previous window
  uint64_t settles;       // latencies restored after an upset (a trim or a wait each)
  // The correction before the fill last fell into the emergency range (below
  // 35% of the target, where the correction slews fast): what a stall of the
  // game's loop returns it to.
  double steady_correction;
  // Device time since the stream last became upset (1); a trim counts as
  // long upset (a load's, not a stall's running dry).
  double upset_ms;
  // The concealment's loop, copied out of the ring when it starts (the
  // frames it plays and cross-fades, with the taps around them), so that it
  // never plays frames the game has published over since.
  float* loop_buf;     // kRabLoopFrames x 2 samples
  int64_t loop_first;  // the ring index of its first frame
  // A stall's catch-up (rab_note_stall): input frames it still owes beyond
  // the real-time pace, less what has been published beyond what the device
  // played since (pulled_frames at catch_up_mark); 0 once it is in.
  double catch_up_left;
  uint64_t catch_up_mark;
  // Output frames, from a stall on, within which a ring without room is the
  // stall's doing (its catch-up and a second after it), not a load's.
  uint64_t stall_window;
  // The stall's life, one state at a time (kRabStall*): entered and left
  // only through one function (audio_bridge.cpp), which answers every event
  // from every state. A device's cut (the ring without room, no stall to
  // blame) lives its silent come-back in the same states.
  uint32_t stall;
  // The cause the skip back to the target after a cut or a stall's
  // concealment is charged to (kLostDevice or kLostStall).
  uint32_t cut_cause;
  // Frames of the game's sound the device never played, by cause, over the
  // bridge's life (a reset or a discard keeps them: what a load discards is
  // sound of a moment the game left, and no loss, but what was lost before
  // it stays lost). The preroll's skip at the start (prime_skipped) is no
  // loss either: the stream starts at the target latency by design.
  // - device: the device stopped reading (no stall explains it): frames the
  //   ring had no room for (also counted in overflows), and those skipped to
  //   come back at the target once it reads again;
  // - stall: a stall's cut: frames its catch-up left no room for, up to what
  //   the stall owed, and those skipped to come back at the target after its
  //   concealment or its cut;
  // - restored: the latency put back at the target: trims at the latency
  //   bound, a settle's trim, and what a release drops above the target
  //   (the frames the game made while the output was held).
  uint64_t lost_device, lost_stall, lost_restored;
  // A stall's window also ends once the game has published its catch-up and
  // the window's time since the stall (input frames left): a device that
  // stopped reading does not keep it open. Of the frames a ring without room
  // drops meanwhile, the stall accounts for what it owed and a target's
  // latency more (stall_credit, input frames left); the rest is the device's.
  double stall_window_in;
  double stall_credit;
  // Input frames the concealment under way has held the read position back
  // by: the device's time it played the loop, or silence, at the step.
  double loop_held;
  // The fill pulls start with over whole seconds of play at rest (no upset,
  // concealment, hold, trim or resume): the current second's sum, pulls and
  // device time, the last two seconds' means, how many of them there are
  // (up to 2), and the pulled frames when the last one was taken.
  double play_sum_ms, play_ms, play_mean_ms, play_prev_mean_ms;
  uint64_t play_mean_at;
  uint32_t play_pulls, play_means;
  // A stall's latency before it, less the target (input frames), when play
  // at rest measured it (stall_offset_known): a concealed stall's sound
  // comes back at the target from there (come_back_fill).
  double stall_offset;
  uint32_t stall_offset_known;
  // The device's clock (rab_pull_at): its lag behind real time as a paced
  // pull starts, in input frames (the time at the machine's rate, less what
  // the device has played at the step, played_in): steady while the device
  // and the game keep pace, it grows by the time the device lost (the
  // process stopped with it, its thread kept from running where its output
  // does not catch up). A pull that comes at once after the one before (a
  // device that takes two periods at once, or refills after running dry)
  // is not paced: its lag is lower by what the one before took. The last
  // kRabLags paced pulls' lags (lag_count of them so far), and their mean as
  // the game last handed sound over (lag_at_publish; a pull that starts
  // late or early meets a lag off by as much, its device losing nothing),
  // and their spread then (spread_at_publish: the device's jitter, before
  // any pull late by a stop the game's stall came with). A
  // stall's measure (stall_lag_open) holds that mean from before the stall
  // and the sum of the lags of the paced pulls after it was reported
  // (stall_lag_since, stall_lag_pulls of them): their mean less the one
  // before is the time the device lost meanwhile, which its sound's
  // come-back (or the trim at the stall's bound) skips; with fewer than four
  // of them, a mean within the spread of the lags before (stall_lag_spread,
  // spread_at_publish as it was told: the device's jitter) measures no
  // loss. last_pull_at and last_pull_s: when the last pull started, and its
  // length, in seconds.
  uint32_t pull_clocked;
  uint32_t lag_count;
  double played_in;
  double lags[kRabLags];
  double lag_at_publish, spread_at_publish;
  uint32_t stall_lag_open;
  uint32_t stall_lag_pulls;
  double stall_lag_before, stall_lag_since, stall_lag_spread;
  double last_pull_at, last_pull_s;
  // The device's steady clock, for the jitter of a device that pulls at
  // irregular times (rab_pull_at): how far each pull starts behind real time
  // by what the device has taken (clock_lag, seconds; clock_frames, output
  // frames: a glide's step does not move it; clock_tracked where this pull
  // counts; clock_at, when, in seconds since clock_t0), and the line fitted
  // through those lags over the last half minute of pulls since the lags
  // last started afresh (least squares: the weighted sums of 1, t, t*t, lag
  // and t*lag, clock_ref_pulls pulls in them; the furthest a pull strayed
  // from the line, clock_dev_max, seconds): the line follows a device whose
  // rate is off its nominal one. A pull off the line came late or early by as
  // much and met a fill higher or lower by as much: the measures of the
  // latency (play at rest, calm play) sum their pulls' clock_lag and clock_at
  // (play_jit_sums, calm_jit_sums; pulls counted) and take out what their
  // mean stands off the line. clock_strayed: the line started afresh where
  // a pull strayed from a steady one it had learnt (the device lost or made
  // up time, by less than its lags take for a jump). clock_verdict: whether
  // the device keeps a steady clock, as the last fit sure of its rate found
  // (0 until one is; it outlives the fit's fresh starts and a discard: the
  // device is the same). clock_wll: the sum of the lags' squares, for how
  // sure the rate is.
  double clock_frames, clock_lag, clock_at, clock_dev_max, clock_t0;
  double clock_w, clock_wt, clock_wtt, clock_wl, clock_wtl, clock_wll;
  uint32_t clock_ref_pulls, clock_tracked, clock_strayed, clock_verdict;
  double play_jit_sums[2], calm_jit_sums[2];
  uint32_t play_jit_pulls, calm_jit_pulls;
  // Whether the pull under way is paced (pull_paced), and the last eight
  // pulls' (a bit each, the newest lowest): a device that takes n periods at
  // once paces one pull in n. With the game's hand-overs on the same clock
  // (rab_publish_at): when the last one was and its frames, and whether
  // one came since a release. A release's restore then puts the latency at
  // the target as play at rest measures it (the mean fill its pulls start
  // with): the fill a pull meets lies on a sawtooth of the game's frames
  // (and of the device's groups of pulls), whose phase at the restore is
  // known. (A paced pull whose lag jumped, the device having lost time, is
  // no sign of its grouping: a loss holds back the rest of a group, which
  // then comes alone. Such a pull leaves the bits as they were.)
  uint32_t pull_paced, paced_bits;
  uint32_t publish_clocked, published_since_release;
  double publish_at, publish_frames;
  // Input frames the output has played of the stream since the last reset,
  // at the step: with the frames skipped at the start and those lost, what
  // the read position has passed.
  double streamed;
  // In kRabStallLoop and kRabStallQuiet: how the game's sound comes back
  // (kRabBack*), and the device's time the output has been silent waiting
  // for it (ms).
  uint32_t come_back;
  double quiet_ms;
  // After a restore (a release, a stall's or a settle's, a start): the first
  // measures of play at rest (glide_armed: how many are left) measure where
  // the latency landed, and what it is off the target by more than the dead
  // band is taken back by running the step 0.5 percent fast or slow
  // (glide_in, input frames still to take away; negative: to add), without
  // a fade. A settle off by a little glides there too.
  double glide_in;
  uint32_t glide_armed;
  // Whether the game handed sound over since the last hold.
  uint32_t published_since_hold;
  // The time from the pull before to this one (s; with the device's clock),
  // and the range of those times over the current window of calm play: a
  // device that pulls at irregular times, or takes periods in pairs, meets
  // fills spread wider by as much.
  double pull_gap_s, calm_gap_min_s, calm_gap_max_s;
  // How late the turn that made the last hand-over started against the
  // game's pacing, in input frames (rab_publish_at): the hand-over came so
  // much after its place, and the game catches that up.
  double publish_behind;
  // How late the pull under way started against the device's pace (its lag
  // less the mean of the last paced pulls' lags; input frames, 0 unpaced):
  // it meets a fill higher by as much as the game handed over meanwhile.
  double pull_late;
  // The lags started afresh because the device lost time (or made it up):
  // the lag as the game hands sound over stays the one from before, until
  // four lags are in.
  uint32_t lag_jumped;
  // A device that lost time while the game went on (device_lost_time), as
  // its next paced pulls measure it: how many of them so far (0: none under
  // way), the mean lag before, the fill's rise as it read again, and the
  // highest of their lags (the first pull of a group of a device that takes
  // periods in groups, whose phase after the loss is known only from the
  // second); for a device that pulls at irregular times, the sum of their
  // lags, and the spread of the lags before the loss (seconds).
  uint32_t jump_pulls;
  double jump_ref, jump_rise, jump_top, jump_sum, jump_spread;
  // A stop of the whole process too short to be told as a stall: the
  // game's hand-overs came late and the device's pull late by about as
  // much at once (stop_state 1: the next paced pull confirms it; 2: the
  // device lost stop_lost input frames, trimmed once the game has caught
  // up). stop_ref is the mean lag before it, stop_lag the first late one
  // (in state 2, the time it was confirmed); behind_peak the game's
  // greatest lateness lately, at behind_peak_at. stop_spread: the spread of
  // the lags before it, or the jitter the device's clock has learnt where
  // that is more: by as much the pull that confirms it may come less late
  // than the first.
  uint32_t stop_state;
  double stop_ref, stop_lag, stop_lost, stop_spread, behind_peak, behind_peak_at;
  // The glide's measures follow a restore (not the stream's start): one
  // that landed further off than a glide takes back in time is put back
  // with a fade. (After the stream's start they glide whatever the way:
  // a fade there would break the sound's first seconds.)
  uint32_t glide_far;
  // The device's first pull since the last stall was told (infinity until
  // it pulls; on the pulls' clock): a device that has not read since
  // stopped with the process, one that read and stopped again stopped of
  // its own.
  double stall_pull_at;
  // A restart after a discard waiting for the game's catch-up: the device's
  // time it has waited (ms).
  double restart_wait_ms;
  // How fast the glide under way runs: the step up to this fraction fast or
  // slow.
  double glide_rate;
  // The input frames the glides have taken away, in all (negative: added):
  // a measure of play at rest taken while one is under way takes out how
  // far it moved the latency.
  double glided;
  // The device's steady clock: how far its last pulls stood off the line,
  // one way or the other, on the mean (seconds; each pull weighs an eighth):
  // a run of them off it one way is the device's pace moved (a short stop of
  // the process), where no one pull strays further than the jitter the fit
  // has learnt.
  double clock_dev_run;
  // The input frames the last pull left buffered: what the fill rose by
  // since, the game's hand-overs, is measured from it (a trim or a restore
  // in that pull moved it).
  double pending_after_pull;
  // A pull of the settle's window under way met the game catching up (a
  // stall's catch-up still owed, or its hand-overs late or overdue).
  uint32_t calm_catching;
};
static_assert(offsetof(rab_bridge, sinc) == 160);
static_assert(offsetof(rab_bridge, pushed_frames) == 312);
static_assert(offsetof(rab_bridge, cut_cause) == 548);
static_assert(sizeof(rab_bridge) == 1232);

// The stall's life (rab_bridge::stall).
// - kRabStallNone: no stall, nor a cut's come-back.
// - kRabStallHeard: told of a stall, the sound heard: its catch-up under
//   way, then one restore (the time the device lost trimmed as the catch-up
//   comes in, or a settle over the next two windows of play); the fill is
//   trimmed only past the stall's bound meanwhile, and the rate control
//   holds.
// - kRabStallLoop: the concealment covers the stall; the game's sound comes
//   back (come_back) once 50 ms are buffered, or the loop fades to silence.
// - kRabStallQuiet: the output silent until the game's sound comes back (a
//   loop that played as long as it may, a cut): a wait that is bounded.
inline constexpr uint32_t kRabStallNone = 0, kRabStallHeard = 1, kRabStallLoop = 2, kRabStallQuiet = 3;
// How the game's sound comes back from a loop or a silence: where the read
// position would be had the device played on (less the time the device lost,
// moved by what the latency before the stall was off the target), so that
// it lands on the target once the catch-up is in (exact); so where the
// device's clock measured the time it lost, else as at the target (clock:
// a stall's cut); at the target, less what the catch-up still owes; or at
// the target with nothing to come (lost: a stall whose time the game lost, a
// device's cut), where the latency is then restored.
inline constexpr uint32_t kRabBackExact = 1, kRabBackTarget = 2, kRabBackClock = 3, kRabBackLost = 4;

// Causes of lost sound (cut_cause).
inline constexpr uint32_t kLostDevice = 1, kLostStall = 2;
// Frames of the game's sound the device never played, by cause (see
// rab_bridge::lost_device), and their sum.
struct AudioLostFrames {
  uint64_t device, stall, restored;
  uint64_t total() const { return device + stall + restored; }
};
AudioLostFrames rab_lost_frames(const rab_bridge* b);

// Fills the record for a device rate and allocates the sinc table and the
// ring. 0, or -1 for a rate of 0 or less or a failed allocation (nothing is
// left allocated).
int rab_init(rab_bridge* b, double out_rate, int classic);
void rab_free(rab_bridge* b);
// Back to the preroll wait: ring zeroed, counters and controller cleared.
void rab_reset(rab_bridge* b);
// Drops everything buffered, as rab_reset, but the output fades out from the
// last frame over the ramp instead of stepping to 0, and playback starts again
// from the first frame published after it once about the target latency is
// buffered (nothing of the new sound is skipped, but what a game catching up
// a lateness hands over beyond the target: the new sound then starts once
// the catch-up is in). A hold stays in force.
void rab_discard(rab_bridge* b);
// Hold: the output fades out over the ramp (3 ms) while the stream goes on,
// then stays silent with read_pos where the fade ended. A hold ends a stall's
// state (what its catch-up still owed, the concealment's resume): the fade
// covers it, and the release restores the latency. rab_release lets the
// next pull fade back in from there, at the target latency: whatever was
// buffered beyond it when that pull starts (the frames the game made while
// the output was held or before the device read again) is dropped first,
// while the output is still silent, and a fill short of it is waited for in
// silence. Otherwise every pause would move the latency for good, since the
// rate control corrects it only very slowly, and repeated pauses would end
// in latency trims or underruns. Within the target nothing buffered is lost.
// A concealment the hold faded out ends at that restore: the stream comes
// back from where the loop began, at the target. The restore ends any upset
// (a stall's settle that would follow included) and the rate control holds
// for a window after it; late turns of the game in that window (or in the
// window after any other restore) that the device played on through and the
// buffer covered are no new stall.
void rab_hold(rab_bridge* b);
void rab_release(rab_bridge* b);
// The device was paused while held: it plays silence from here, whatever the
// hold's fade had reached (a device that did not read meanwhile never played
// it), so the output counts as faded out and the release fades in from
// silence.
void rab_device_paused(rab_bridge* b);
// True once a hold has faded the output to 0.
bool rab_held(const rab_bridge* b);
// The game's loop stalled (a present blocked, a window being moved, the
// process stopped) and catches up `owed` input frames of sound (what the
// frames it runs back to back add beyond the real-time pace; 0 when it
// started its pacing afresh): the fill the device meets around the stall
// follows the stall, not the clocks. The correction goes back to where it
// was before the fill fell into the emergency range, the rate control holds,
// and once play is calm again the latency is put back at the target by one
// faded trim or one wait in silence between fades (as after any upset),
// within a few seconds instead of by the rate control's slow drift. A
// concealment under way (the device played on through the stall) goes on
// until 50 ms are buffered again, as any concealment; the game's sound then
// comes back where the read position would be had the device played the
// stream on (at the latency it had before the stall), moved by what that
// latency was off the target as play at rest measured it before the stall,
// so that the latency lands on the target once the catch-up is in; what
// lies before that is dropped in the silence between the loop's fade-out
// and the sound's fade-in. While the catch-up has not yet made 50 ms beyond
// that point, the loop fades out there and the sound comes back so after a
// silence. That is the stall's one restore, and ends its state (where play
// at rest had not been measured before the stall, a settle follows). A
// catch-up that carries the
// fill past the stall's bound or the ring's room (the whole process
// stopped, the device with it) is cut: the sound fades out, and comes back
// as a concealed stall's does, less the time the device lost meanwhile
// (its clock, rab_pull_at), which ends the stall's state too. Without the
// device's clock it comes back at the fill that lands on the target once
// the catch-up is in, which the device's time, counted in whole periods,
// gives to a period or so; a stall whose time the game lost comes back at
// the target. After those the settle puts right what remains. A stall reported while the output is
// held is a pause's own wait (for its fade), and no stall: the release puts
// the latency back.
void rab_note_stall(rab_bridge* b, double owed);
// The ring's length in ms at the machine's rate.
double rab_ring_ms(const rab_bridge* b);
// Publishes n frames: prepared (floats) when given, else s16 (x 2^-15). A
// frame never takes the place of one the reader still needs: when they do
// not fit, the oldest unread frames make room, and only while nothing of the
// stream is heard (concealing, held, not primed yet), the sound fading in
// again after them. A stream that is heard is cut first (the output fades
// out and the sound comes back at the target latency, as after a stall the
// concealment covered). Every frame so dropped that the device would have
// played is counted as lost, by its cause (rab_bridge::lost_device).
// Returns the frames the ring had no room for when no stall explains it (the
// device did not read for longer than the ring holds; overflows).
uint64_t rab_publish(rab_bridge* b, const float* prepared, const int16_t* s16, size_t n);
// The device callback's work: `frames` stereo s16 frames into out.
void rab_pull(rab_bridge* b, int16_t* out, uint32_t frames);
// rab_pull for a pull that starts at `now_s` seconds on a steady clock: the
// bridge then knows the time the device lost over a stall (the process
// stopped with it), and a stall whose catch-up is cut comes back at the
// target from the latency before it, as a concealed one does.
void rab_pull_at(rab_bridge* b, int16_t* out, uint32_t frames, double now_s);
// rab_publish for a hand-over at `now_s` seconds on the pulls' clock: with
// both, a release's restore waits (silent) for the game's first hand-over
// after it, and puts the latency at the target as play at rest measures it
// rather than as the fill of one pull shows it.
// `behind`: input frames the game's turn that made them started late against
// its pacing (frame_pacer_behind_s; 0 on time): the game catches that up,
// and the fill with it, so that the mean fill a restore aims at lies so much
// lower now.
uint64_t rab_publish_at(rab_bridge* b, const float* prepared, const int16_t* s16, size_t n, double now_s,
                        double behind = 0.0);
// One interpolated stereo frame at fractional input position x; ring indices
// below 0 read as 0.
void rab__sample_at(const rab_bridge* b, float out[2], double x);
// Frames written but not yet read (at least 0).
double rab_pending_frames(const rab_bridge* b);

// ---------------------------------------------------------------------------
// The process-wide bridge and the SDL device

// Statistics refreshed by the frame's sound hand-off under the device lock.
struct AudioHostTiming {
  uint64_t conceals;
  uint64_t repeated;
  uint64_t underruns;
  uint64_t pushed_frames;
  uint64_t pulled_frames;
  uint32_t lock_us;
  uint32_t callback_peak_us;
  uint32_t fill_us;
  int32_t corr_ppm;
};
static_assert(sizeof(AudioHostTiming) == 56);

extern rab_bridge s_bridge;
extern AudioHostTiming s_host_timing;
// The bridge's lost frames, refreshed with s_host_timing.
extern AudioLostFrames s_host_lost;
// Delivery bookkeeping of the hand-off, cleared with every bridge reset.
extern uint64_t g_audio_prev_underruns;
// How late the session's turn under way started against its pacing, in
// seconds (frame_pacer_behind_s): its frame's hand-over carries it.
extern double g_audio_turn_behind_s;
// When the paced turn under way started (performance counter; 0 unpaced),
// and the work of the last ones (its hand-over adds what this one ran over).
extern uint64_t g_audio_turn_start;
extern TurnWork g_audio_turn_work;
extern uint64_t g_audio_last_flush_pc;

// Opens the default device at `rate` (s16 stereo, 1,024-frame buffers, any
// frequency granted), builds the bridge for the granted rate and starts
// playback. 0, or -1 after the failure message (the game then runs silent).
int audio_init(int rate);
// The bridge without a device (tests, headless measurement): ready, playback
// on, pulled only by calling duravur_audio_callback directly.
int audio_init_headless(int rate);
void SDLCALL duravur_audio_callback(void* user, Uint8* stream, int bytes);
// Off: the output fades out (the call waits for the device to play the fade,
// a few callbacks at most) and the device pauses; what is buffered stays. On:
// the device resumes and fades in where it stopped, at the target latency
// (rab_release: what lies beyond it when the device first reads again is
// dropped, a shortfall is waited for), so a freeze neither loses the
// buffered sound nor moves its latency. When the
// game ran while no sound was delivered (fast-forward), the stale buffer is
// discarded instead and the sound starts from the frame the game is at
// (rab_discard).
void audio_set_playback_enabled(bool on);
// Drops everything buffered (state loads, rewind): the output fades out and
// starts again from the next frame published once about the target latency
// is buffered.
void audio_discard_playback();
// The session's loop stalled and catches up `owed_s` seconds of the game
// (rab_note_stall), under the device lock.
void audio_note_stall(double owed_s);
// A performance counter reading on the clock the device's pulls are timed
// by (rab_pull_at), in seconds.
double audio_clock_s(uint64_t counter);
void audio_close();

// True when a device (or the headless bridge) is open.
bool audio_output_open();
bool audio_bridge_ready();
bool audio_playback_enabled();
SDL_AudioDeviceID audio_device_id();
// Lock and unlock of the device, no-ops without one.
void audio_lock();
void audio_unlock();
// The bridge's totals for the benchmark line, read under the lock (0 when the
// bridge is not ready).
void audio_bridge_totals(uint64_t* pushed_frames, uint64_t* overflow_drops);
// The frames of the game's sound the device never played, by cause, read
// under the lock; after audio_close, the totals the bridge ended with (0
// when no bridge was opened).
AudioLostFrames audio_lost_frames();
// Buffer trace (DURAVUR_AUDIO_BUFFER_TRACE): the hand-off's measurements.
bool audio_buffer_trace_enabled();
struct AudioBufferTrace {
  uint64_t prepared_blocks, fallback_blocks;
  uint64_t prepare_ticks, publish_ticks, publish_max_ticks, exclusion_ticks;
  uint64_t wait_peak_us;
  uint64_t conceals, repeated, underruns, overflows;
};
AudioBufferTrace* audio_buffer_trace();
// Largest callback duration since the last call (then reset to 0).
uint32_t audio_take_callback_peak_us();
