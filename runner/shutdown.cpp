// The end sequence after the session loop: reports first, then what must
// survive (cartridge RAM, captures, evidence), then everything start-up
// created, released in reverse order.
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

int runner_shutdown() {
  const RunnerSession& s = g_runner_session;
  const RunnerTurnHooks& h = g_runner_turn_hooks;
  const SessionConfig* cfg = runner_session_config();
  const RunnerOptions* o = cfg->options;

  // An input-script EXIT has its own shorter sequence; the window and SDL
  // stay until the process ends.
  // A diagnostic output that failed turns an EXIT 0 into a failed run.
  if (s.script_exit >= 0) {
    const int code = input_script_run_exit(cfg->benchmark > 0);
    if (code) return code;
    // Cartridge RAM that never reached the disk fails the run.
    return runner_sram_final_store_failed() ? 2 : runner_outputs_end_status();
  }

  // 1-2.
  runner_diag_close_present_trace();
  if (g_app_config.presentation_rate)
    std::fprintf(stderr, "[presentation] guest_ticks=%u presents=%llu interpolated=%llu counter_frequency=%llu\n",
                 s.frame, (unsigned long long)s.presents, 0ull, (unsigned long long)s.counter_frequency);
  // 3.
  runner_sram_complete();
  // 4.
  host_frame_stats_dump(runner_diag_frame_stats());
  if (host_timing_dump_requested()) host_timing_dump(runner_diag_hitches(), stderr);
  // 5.
  runner_diag_end_of_run(o, s.frame, s.running, s.window_closed, cfg->frame_limit, cfg->measuring, cfg->benchmark);
  rb_probe_report();  // rewind probe costs and summary (with a probe period)
  // 6. Cartridge RAM before anything is released (a benchmark persists nothing).
  runner_sram_shutdown(cfg->benchmark > 0);
  // 7-9.
  runner_diag_close_frame_log();
  if (audio_wav_active()) {
    chip_dump_stop();
    audio_wav_stop();
  }
  runner_outputs_flush_captures();
  // 10-11.
  if (h.local_states_shutdown) h.local_states_shutdown();
  if (runtime_evidence_started()) runtime_evidence_flush();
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
  // 18-19.
  if (h.replay_shutdown) h.replay_shutdown();
  SDL_Quit();
  crash_report_set_symbols(nullptr, 0);
  // 20. A failed input-script directive fails the run too.
  int replay_failed = h.replay_failed ? h.replay_failed() != 0 : 0;
  const int status = runner_exit_status(replay_failed, cfg->measuring, s.frame);
  const int script_status = input_script_finish();
  if (status) return status;
  if (script_status) return script_status;
  // Cartridge RAM that never reached the disk fails the run.
  return runner_sram_final_store_failed() ? 2 : runner_outputs_end_status();
}
