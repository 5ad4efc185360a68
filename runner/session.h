// The session loop: one turn per guest frame (events, fast-forward and the
// pacer's deadline, the frame's input, the simulation step, picture size,
// sound hand-off, pending save state, input script, cartridge RAM, present,
// rewind capture and timing rows), and the end sequence that follows it.
//
// Other runner components plug their parts of a turn into g_runner_turn_hooks
// from their own init functions; a null member is skipped.
//
// Main thread only.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "runner/pacing.h"
#include "runtime/frame.h"

struct RunnerOptions;

// Loop state the hooks may read and change.
struct RunnerSession {
  uint32_t frame;         // guest frames completed
  int running;            // 0 ends the loop
  int window_closed;      // the loop ended because the user closed the window
  int turbo;              // this turn's fast-forward
  int prev_turbo;         // the previous turn's
  int overdue;            // this frame's picture is not presented
  int script_exit;        // an input-script EXIT's status, -1 none
  int loop_entered;       // 0 when start-up stopped before the loop (no run to report)
  uint64_t presents;
  uint64_t skipped_presents;
  uint64_t counter_frequency;
};
extern RunnerSession g_runner_session;

// Parts of a turn that belong to services outside the runner's own input,
// sound and menu code (which the loop calls directly).
struct RunnerTurnHooks {
  // Browsers (F7 save states, F8 or the rewind chord: rewind): open one (1
  // when it opened; which is 1 save states, 2 rewind), then run it until it
  // closes (it may clear session->running).
  int (*open_browser)(int which);
  void (*run_browser)(RunnerSession* session);
  // Rewind capture of the presented picture.
  void (*rewind_note_frame)(const uint32_t* pixels, int stride, int width, int height);
  // Per-frame digest (DURAVUR_RB_DIGEST_EVERY) after a successful step.
  void (*frame_digest)();
  // High-definition picture: 1 when it drew this turn's picture to the
  // renderer (the frame texture is then not copied).
  int (*hd_present)(SDL_Renderer* renderer);
  void (*hd_reset)();  // render targets or the device were reset
  void (*hd_destroy)();
  // State notice drawn over the picture just before the present.
  void (*notice_present)(SDL_Renderer* renderer);
  // Replay playback: finished (for the end line), outcome at exit (0 fine),
  // and the service's shutdown.
  int (*replay_finished)();
  int (*replay_interrupted)();  // playback stopped by a request to end the run
  int (*replay_failed)();
  void (*replay_shutdown)();
  // At the end of a run: a playback that stopped before the replay's end
  // (frame limit, window closed, script EXIT) says where it stopped.
  void (*replay_end_note)();
  // Rewind and slot service shutdown.
  void (*local_states_shutdown)();
};
extern RunnerTurnHooks g_runner_turn_hooks;

int runner_menu_open();

// What start-up hands the loop.
struct SessionConfig {
  const RunnerOptions* options;
  double target_fps;    // R
  int debug_ini;        // debug.ini was found
  int measuring;        // --measure-runtime frames (0: none)
  int benchmark;        // --benchmark frames (0: none)
  int frame_limit;      // --max-frames (0: none)
};

// The runner's side of the runtime's and the state services' tables:
// evidence notes and the per-frame evidence step, the window title for the
// state notices, the frame buffer for the picture hash. Starts the runtime
// evidence (when enabled) with the dump's bytes.
void runner_install_services(const uint8_t* dump, size_t len);

// The picture of the frame the game stopped at (before the colour model),
// for the rewind captures to keep: 1 with its pixels, row stride and size, 0
// when there is none yet.
int runner_session_picture(const uint32_t** pixels, int* stride, int* width, int* height);
// A rewind jump restored a moment with the picture its capture kept (null:
// none): until a frame runs, the pauses show that picture and a screenshot
// writes it.
void runner_session_picture_restored(const uint32_t* pixels, int width, int height);

// Sets up the pacer and timing state and runs turns until the loop ends.
// Takes the configuration and a fresh session record without running a turn
// (start-up checks that end before the loop, then shut down normally).
void runner_session_prepare(const SessionConfig* config);
void runner_session_run(const SessionConfig* config);
// The configuration of the current (or last) run.
const SessionConfig* runner_session_config();
// One turn (tests); 0 when the loop is to end.
int runner_session_turn();
// The step's hooks of the live loop.
const FrameHooks* runner_session_frame_hooks();
// Draws the picture again from the machine as it stands, through the step's
// hooks, with its size (nothing runs and the machine is left as it was):
// after an input script's load, a SCREENSHOT that follows it in the same
// frame, and the window, show the loaded state's picture.
void runner_session_redraw_picture();

// Presentation policy of a turn. Vsync: off while fast-forwarding; off while
// paced when the display's refresh (display_hz, 0 unknown) is within 1% of
// the target rate, as the deadline pacer then owns the guest clock;
// otherwise the renderer's initial state.
int session_vsync_wanted(int initial_vsync, int turbo, int paced, double target_fps, double display_hz);
// Fast-forward presents at most once per display refresh: 1 when a picture
// is due at counter value now (then the next one is due refresh_ticks
// later), 0 when this turn's picture is skipped. *next_due 0: due at once.
int session_turbo_present_due(uint64_t now, uint64_t* next_due, uint64_t refresh_ticks);

// The end sequence (shutdown.cpp), one for every way the loop ends (frame
// limit, window closed or Quit, SIGTERM or SIGHUP, the step refusing to go
// on, an input-script EXIT or failed assertion) and for a start-up that
// stops before the loop:
// reports and end-of-run outputs (only when the loop was entered), cartridge
// RAM, captures, evidence, the game coroutine, audio, textures, controllers,
// renderer, window, replay service, SDL. Returns the process status (below).
int runner_shutdown();
// The status the end sequence returns for a run: 2 for a failed or
// unfinished diagnostic replay, 2 for a measuring run that did not reach its
// count, else 0.
int runner_exit_status(int replay_failed, int measuring, uint32_t frames);
// The process status from its parts, in this order: a status of the input
// script that ended the run (an EXIT's non-zero code, 3 after a failed
// assertion or another failed directive); the run's
// status (runner_exit_status); the script's status at the end of a run
// without EXIT (3 after a failed directive or an assertion never checked);
// 2 when a diagnostic output was not written in full (asked for only when
// nothing before it failed); else 0.
int runner_end_status(int script_exited, int script_status, int run_status, int (*outputs_status)());
