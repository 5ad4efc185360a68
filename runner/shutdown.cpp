// The end sequence after the session loop: the end-of-run lines, then what
// must survive (the cartridge RAM stored, the feedback replay closed), then
// the optional outputs (statistics file, screenshot, coverage, captures,
// evidence), then everything start-up created, released in reverse order.
// An optional output that fails or is refused can cost nothing of the first.
#include <cstdio>

#include "runner/app_config.h"
#include "runner/audio_bridge.h"
#include "runner/audio_capture.h"
#include "runner/cmdline.h"
#include "runner/diagnostics.h"
#include "runner/input.h"
#include "runner/outputs.h"
#include "runner/present.h"
#include "runner/script_exec.h"
#include "runner/session.h"
#include "runner/startup.h"
#include "runner/video.h"
#include "runtime/fiber.h"
#include "state/crash_report.h"
#include "state/engine_work.h"
#include "state/evidence.h"
#include "state/rewind_probe.h"
#include "state/sram.h"

int runner_exit_status(int replay_failed, int measuring, uint32_t frames) {
  if (replay_failed) return 2;
  if (measuring > 0 && frames != (uint32_t)measuring) return 2;
  return 0;
}

int runner_end_status(int script_exited, int script_status, int run_status, int (*outputs_status)()) {
  if (script_exited && script_status) return script_status;
  if (run_status) return run_status;
  if (script_status) return script_status;
  return outputs_status ? outputs_status() : 0;
}

// Cartridge RAM that never reached the disk fails the run, as does a
// diagnostic output that was not written in full.
static int files_status() { return runner_sram_final_store_failed() ? 2 : runner_outputs_end_status(); }

// The end-of-run lines and what ends with the loop, before anything is
// stored; only for a run whose loop was entered.
static void end_of_loop(const RunnerSession& s, const SessionConfig* cfg) {
  const RunnerTurnHooks& h = g_runner_turn_hooks;
  const bool script_exit = s.script_exit >= 0;
  // 1-2.
  runner_diag_close_present_trace();
  if (g_app_config.presentation_rate) {
    if (script_exit)
      std::fprintf(stderr,
                   "[presentation] guest_ticks=%u presents=%llu skipped=%llu interpolated=%llu "
                   "counter_frequency=%llu\n",
                   s.frame, (unsigned long long)s.presents, (unsigned long long)s.skipped_presents, 0ull,
                   (unsigned long long)s.counter_frequency);
    else
      std::fprintf(stderr, "[presentation] guest_ticks=%u presents=%llu interpolated=%llu counter_frequency=%llu\n",
                   s.frame, (unsigned long long)s.presents, 0ull, (unsigned long long)s.counter_frequency);
  }
  if (script_exit && s.skipped_presents)
    std::fprintf(stderr, "[pacer] skipped_presents=%llu (overdue guest ticks repaid without a picture)\n",
                 (unsigned long long)s.skipped_presents);
  // 3.
  runner_sram_complete();
  // 4. (The statistics file is written with the other files, below.)
  host_frame_stats_dump(runner_diag_frame_stats());
  if (host_timing_dump_requested()) host_timing_dump(runner_diag_hitches(), stderr);
  // 5. (A failed assertion said why with its crash report.)
  if (script_exit && !input_script_failed_assertion_line())
    std::fprintf(stderr, "[input_script] exiting per script directive (code=%d)\n", s.script_exit);
  if (h.replay_end_note) h.replay_end_note();
  runner_diag_end_of_run(cfg->options, s.frame, s.running, s.window_closed, cfg->frame_limit, cfg->measuring,
                         cfg->benchmark);
  rb_probe_report();  // rewind probe costs and summary (with a probe period)
}

// The end-of-run files, once the cartridge RAM is stored and the replay
// closed: an output that fails or is refused costs neither.
static void end_of_run_files(const SessionConfig* cfg) {
  host_frame_stats_write_file(runner_diag_frame_stats());
  runner_diag_end_of_run_files(cfg->options);
}

int runner_shutdown() {
  const RunnerSession& s = g_runner_session;
  const RunnerTurnHooks& h = g_runner_turn_hooks;
  const SessionConfig* cfg = runner_session_config();

  // 1-5. The end-of-run lines.
  if (s.loop_entered && cfg->options) end_of_loop(s, cfg);
  // The run's status as far as it is decided before anything is stored: the
  // input script's (EXIT, failed directives), the run's own (replay,
  // measuring run). Every message below that names a status names the one
  // the run ends with; a file not stored adds 2 only when nothing else failed.
  const int replay_failed = h.replay_failed ? h.replay_failed() != 0 : 0;
  const int run_status = s.loop_entered ? runner_exit_status(replay_failed, cfg->measuring, s.frame) : 0;
  const bool script_ended = s.script_exit >= 0;
  // A start-up that stopped ran no script: nothing of it to tell.
  const int script_status =
      s.loop_entered ? input_script_finish(runner_end_status(script_ended, kScriptFailedStatus, run_status, nullptr))
                     : 0;
  const int decided = runner_end_status(script_ended, script_status, run_status, nullptr);
  if (s.loop_entered && cfg->measuring > 0 && s.frame != (uint32_t)cfg->measuring)
    std::fprintf(stderr, "[session] the measuring run completed %u of its %d frames; the run ends with status %d\n",
                 s.frame, cfg->measuring, decided);
  // 6. Cartridge RAM before anything is written or released (a benchmark
  // persists nothing), and the feedback replay closed with it (a store of
  // the RAM is noted in the replay).
  runner_sram_shutdown(cfg->benchmark > 0, decided ? decided : kOutputFailedStatus);
  if (h.replay_shutdown) h.replay_shutdown();
  // The end-of-run files of steps 4-5.
  if (s.loop_entered && cfg->options) end_of_run_files(cfg);
  // 7-9.
  runner_diag_close_frame_log();
  if (audio_wav_active()) {
    chip_dump_stop();
    audio_wav_stop();
  }
  runner_outputs_flush_captures();
  // 10-11.
  if (h.local_states_shutdown) h.local_states_shutdown();
  // The sound lost up to the end (the device still open), then every
  // evidence file that did not get this run's evidence (a write that
  // failed, a file kept as it was) fails the run.
  const AudioLostFrames lost = audio_lost_frames();
  runtime_evidence_set_sound_lost({lost.device, lost.stall, lost.restored});
  runtime_evidence_flush([](const char* path) { runner_output_failed("evidence file", path); });
  // 12. The game coroutine.
  if (s_game_fiber) {
    fiber_destroy(s_game_fiber);
    s_game_fiber = nullptr;
  }
  s_game_running = 0;
  // 13. Audio device and the sound workers.
  audio_close();
  shadow_worker_cleanup();
  // 14-15. HD renderer, textures and grown buffers.
  if (h.hd_destroy) h.hd_destroy();
  runner_video_destroy_texture();
  present_release_buffers();
  // 16. Controllers.
  input_close_all_pads();
  input_take_quick_save();
  input_take_quick_load();
  input_set_player_limit(2);
  // 17. Renderer and window.
  runner_video_destroy_window();
  // 19. (The replay service was shut down with the cartridge RAM.)
  SDL_Quit();
  crash_report_set_symbols(nullptr, 0);
  // 20. The status: the input script's, the run's (replay, measuring run),
  // then what did not reach the disk.
  return runner_end_status(script_ended, script_status, run_status, files_status);
}
