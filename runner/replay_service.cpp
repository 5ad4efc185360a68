// The runner's side of the feedback replay.
#include "runner/replay_service.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runner/app_config.h"
#include "runner/cmdline.h"
#include "runner/input_script.h"
#include "runner/outputs.h"
#include "runner/pacing.h"
#include "runner/present.h"
#include "runner/runner_game.h"
#include "runner/session.h"
#include "runner/signals.h"
#include "runner/video.h"
#include "runtime/glue.h"
#include "runtime/host_file.h"
#include "runtime/machine.h"
#include "state/replay.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/sram.h"

// A script's memory writes are recorded one a directive: the replay's bound
// on them holds every directive a script may have.
static_assert(kReplayMaxScriptWrites >= uint64_t(kScriptMaxOps));

namespace {

int s_debug;
constexpr const char* kAspectNames[4] = {"fit", "16:9", "21:9", "32:9"};

const char* aspect_name(int index) { return index >= 0 && index <= 3 ? kAspectNames[index] : "fit"; }

int recording_wanted() { return (g_app_config.diagnostics || s_debug) ? 1 : 0; }

void replay_view(ReplayView* v, int apply) {
  if (!apply) {
    int w = 0, h = 0;
    if (s_video_renderer && SDL_GetRendererOutputSize(s_video_renderer, &w, &h) != 0) w = h = 0;
    *v = ReplayView{w, h, g_app_config.custom_widescreen ? 1 : 0, g_app_config.custom_aspect, s_ws_user_on ? 1 : 0,
                    s_ws_user_cells, g_pacing_mode ? 1 : 0};
    return;
  }
  const bool changed = g_app_config.custom_widescreen != v->custom_widescreen ||
                       g_app_config.custom_aspect != v->custom_aspect;
  g_app_config.custom_widescreen = v->custom_widescreen;
  g_app_config.custom_aspect = v->custom_aspect;
  const RunnerVideoHooks* hooks = g_runner_game ? g_runner_game->video : nullptr;
  if (changed && hooks && hooks->configure)
    hooks->configure(v->custom_widescreen ? aspect_name(v->custom_aspect) : "off");
  s_ws_user_on = v->widescreen_on;
  s_ws_user_cells = v->widescreen_cells;
  g_pacing_mode = v->pacing_mode;
}

// While a played-back frame runs, the recorded output size stands in for the window's.
int view_size(int* w, int* h) {
  const ReplayView* v = duravur_replay_playback_view();
  if (!v) return 0;
  *w = v->output_width;
  *h = v->output_height;
  return 1;
}

void disable_recording() { g_app_config.diagnostics = 0; }

// A recording that stopped is shown once in the window too (standard error
// has the file and the reason): the player learns the report ends here.
void recording_failed(const char* path, const char* reason) {
  char text[kStateNoticeMax + 1];
  std::snprintf(text, sizeof text, "REPLAY STOPPED: %s", reason);
  runner_state_notice(text);
  // A replay that "--debug" asked for is an output of the run: one that
  // could not be written in full fails the run at its end.
  if (s_debug) runner_output_failed("feedback replay", path);
}

// A quit (the window closed, SIGTERM, SIGINT) or a hang-up asked for while
// playback replays a frame's events; events are looked at every few
// milliseconds at most.
int stop_requested() {
  static uint32_t s_last_look;
  const uint32_t now = SDL_GetTicks();
  if (now - s_last_look < 10) return 0;
  s_last_look = now;
  if (runner_stop_signal()) return 1;
  return g_host_clock.stop_pending && g_host_clock.stop_pending() ? 1 : 0;
}

// At the end of a run: a playback that ran every recorded frame has reached
// the replay's end (its end marker is read); one that neither failed (it
// said why) nor reached the end stopped early: where, out of how many
// recorded frames.
void end_note() {
  duravur_replay_conclude();
  if (!duravur_replay_playing() || duravur_replay_failed() || duravur_replay_finished()) return;
  std::fprintf(stderr, "[feedback-replay] %s: playback stopped at frame %u of %u, before the end of the replay\n",
               duravur_shown_text(g_replay.path).c_str(), g_replay.executions, g_replay.recorded_frames);
}

}  // namespace

void runner_replay_set_debug(int on) { s_debug = on; }

int runner_replay_records(const RunnerOptions* o) {
  if (o->replay_diagnostic) return 0;
  const char* env = std::getenv("DURAVUR_REPLAY_RECORD");
  if (env && std::strcmp(env, "0") == 0) return 0;
  return (g_app_config.diagnostics || o->debug) ? 1 : 0;
}

void runner_replay_config_text(char* out, size_t size) {
  const AppConfig& c = g_app_config;
  std::snprintf(out, size,
                "[video]\nwindow_scale = %d\nfullscreen = 0\nlinear_filter = %d\nwidescreen = %d\nwidescreen_cells = "
                "%d\npresentation_rate = %d\n[audio]\nvolume = %d\nbypass_filter = %d\n[launcher]\nskip_launcher = "
                "1\n[rewind]\nenabled = 0\n[mods.widescreen]\nenabled = %d\naspect = %s\n[mods.diagnostics]\nenabled "
                "= 0\n",
                c.window_scale, c.linear_filter, c.widescreen, c.widescreen_cells, c.presentation_rate, c.volume,
                c.bypass_filter, c.custom_widescreen, aspect_name(c.custom_aspect));
}

int runner_replay_prepare(const char* replay_path, VantorLauncherCModProvider* provider) {
  g_replay_services.view = replay_view;
  g_replay_services.recording_wanted = recording_wanted;
  g_replay_services.config_text = runner_replay_config_text;
  g_replay_services.recording_failed = recording_failed;
  g_replay_services.stop_requested = stop_requested;
  g_sram_hooks.disable_replay_recording = disable_recording;
  RunnerTurnHooks& h = g_runner_turn_hooks;
  h.replay_finished = duravur_replay_finished;
  h.replay_failed = []() -> int { return duravur_replay_playing() && (duravur_replay_failed() || !duravur_replay_finished()) ? 1 : 0; };
  h.replay_shutdown = duravur_replay_shutdown;
  h.replay_end_note = end_note;
  h.replay_interrupted = duravur_replay_interrupted;
  duravur_replay_install();
  if (!replay_path) return 1;
  // A missing, damaged or converted log is told as such before its mods or
  // cartridge RAM are used (and never later as a divergence).
  char reason[1400];
  if (!duravur_replay_check_files(replay_path, reason, sizeof reason)) {
    std::fprintf(stderr, "[feedback-replay] %s: %s\n", duravur_shown_text(replay_path).c_str(),
                 duravur_shown_text(reason).c_str());
    return 0;
  }
  runner_sram_set_replay_boot_path(replay_path);
  if (!duravur_replay_mods(provider, replay_path)) {
    std::fputs("[feedback-replay] cannot restore recorded mods\n", stderr);
    return 0;
  }
  return 1;
}

int runner_replay_start(const char* directory, const char* replay_path, VantorLauncherCModProvider* provider,
                        uint32_t rom_crc32) {
  if (replay_path && runner_sram_replay_boot_failed()) return 2;
  if (!replay_path && !duravur_replay_mods(provider, nullptr)) {
    std::fputs("[feedback-replay] cannot capture effective mod settings; capture disabled\n", stderr);
    g_app_config.diagnostics = 0;
  }
  const DuravurBus& bus = g_machine.bus;
  const size_t sram_size = runner_sram_active() ? bus.sram_size : 0;
  size_t boot_len = 0;
  const uint8_t* boot = runner_sram_boot_image(&boot_len);
  const uint8_t* sram = replay_path ? (sram_size ? bus.sram : nullptr) : (sram_size ? boot : nullptr);
  if (!duravur_replay_init(directory, replay_path, rom_crc32, 1048576, sram, sram_size,
                           runner_sram_loaded_at_boot() ? 1 : 0)) {
    // A replay refused ends the run with status 1; a quit or signal while
    // its log was read stops playback before the replay's end: status 2.
    const int status = duravur_replay_interrupted() ? 2 : 1;
    duravur_replay_shutdown();
    return status;
  }
  // While a played-back frame runs, the recorded output size is the one asked for.
  PresentTarget target{s_video_renderer, &s_video_texture, view_size};
  present_set_target(&target);
  // The cold machine, once per process.
  static bool s_cold_taken;
  if (!s_cold_taken) {
    s_cold_taken = true;
    std::vector<uint8_t> cold;
    bool ok = false;
    try {
      const RbHold hold;  // the size query and the save share one chip serialisation
      cold.resize(duravur_rb_bound());
      ok = duravur_rb_save_untracked(cold.data(), cold.size()) != 0;
    } catch (...) {
      ok = false;
    }
    if (ok)
      duravur_rb_save(cold.data());
    else
      std::fputs("[session] could not capture the cold machine; rematch will be refused\n", stderr);
  }
  return 0;
}
