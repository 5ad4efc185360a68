// Rewind self-test probe: a diagnostic armed by environment variables that
// checks that machine snapshots carry everything the emulation depends on.
//
//   DURAVUR_RB_PROBE=P[:D]        every P frames save a snapshot, record D
//                                 frames (inputs and digests), restore and
//                                 re-run them, comparing digests
//   DURAVUR_RB_PROBE_STATICS=1    also compare the program's static data after
//                                 each restore
//   DURAVUR_RB_PROBE_STACKSCAN=1  also scan the game coroutine's stack for
//                                 heap pointers after each restore
//   DURAVUR_RB_SELFTEST=N         at frame N corrupt one byte per snapshot
//                                 section and check the damage stays in it
//   DURAVUR_RB_REWIND_TEST=N      at frames N, N+1600, N+3200 jump back through
//                                 the REWIND browser
//
// The session loop calls rb_probe_pre_tick before each frame step and
// rb_probe_post_tick after each step that ran, while rb_probe_armed() holds;
// at exit rb_probe_report prints the costs and the summary. Output goes to
// standard error ("rb_probe: ", "[rb_selftest] "). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct FrameHooks;

// Durations in milliseconds (at most kProbeMaxSamples; further ones dropped).
inline constexpr uint32_t kProbeMaxSamples = 8192;
inline constexpr int kProbeMaxDepth = 64;
inline constexpr uint32_t kProbeRewindPhaseFrames = 1600;
struct ProbeSamples {
  uint32_t count;
  double ms[kProbeMaxSamples];
};

// The runner's side: the frame hooks of re-simulated frames (null: none) and
// the drop of queued audio after a rewind jump (null: the slot-file
// services' audio_discard).
struct RbProbeServices {
  const FrameHooks* resim_hooks;
  void (*discard_audio)();
};
extern RbProbeServices g_rb_probe_services;

// Probe settings as read from the environment.
struct RbProbeSettings {
  int period;  // <= 0: no passes
  int depth;   // 1 to 64, below the period
  int statics;
  int stackscan;
  long selftest_frame;  // -1: off
  long rewind_frame;    // -1: off
};
// Parses the variables (null values: unset) into settings.
void rb_probe_parse(const char* probe, const char* statics, const char* stackscan, const char* selftest,
                    const char* rewind_test, RbProbeSettings* out);

int rb_probe_armed();
void rb_probe_pre_tick();
void rb_probe_post_tick();
// The section self-test; returns the failure count (-1: no snapshot).
int duravur_rb_selftest();
void tset_print(const char* name, const ProbeSamples* samples);
// At exit, when a period is set: the four cost sets, the snapshot sizes and
// the summary line.
void rb_probe_report();

// Counters (tests).
struct RbProbeCounts {
  uint32_t frames, passes, divergences, asymmetric;
  uint32_t rewind_phase;
};
RbProbeCounts rb_probe_counts();
// Forgets the settings and all state; the environment is read again.
void rb_probe_reset_for_tests();
