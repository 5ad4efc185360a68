// The session loop: one guest frame per turn, paced by the deadline pacer and
// presented through the frame texture.
#include "runner/session.h"

#include <cstdio>
#include <cstring>

#include "runner/app_config.h"
#include "runner/audio_bridge.h"
#include "runner/audio_capture.h"
#include "runner/cmdline.h"
#include "runner/diagnostics.h"
#include "runner/frame_sound.h"
#include "runner/hotkeys.h"
#include "runner/input.h"
#include "runner/menu.h"
#include "runner/menu_draw.h"
#include "runner/menu_standard.h"
#include "runner/outputs.h"
#include "runner/present.h"
#include "runner/screenshot.h"
#include "runner/script_exec.h"
#include "runner/signals.h"
#include "runner/state_notice.h"
#include "runner/video.h"
#include "runtime/video_hooks.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "runtime/machine.h"
#include "runtime/vdp_render.h"
#include "state/engine_work.h"
#include "state/rewind_probe.h"
#include "state/evidence.h"
#include "state/slot_file.h"
#include "state/sram.h"

RunnerSession g_runner_session;
RunnerTurnHooks g_runner_turn_hooks;

static_assert(sizeof(AudioHostTiming) == sizeof(HostAudioStats));

static SessionConfig s_cfg;
static Pacer s_pacer;
static FrameHooks s_frame_hooks;
static int s_vsync_applied = -1;
static bool s_vsync_line_said;
static bool s_hd_unavailable_said;
static int s_reported_out_w = -1, s_reported_out_h = -1, s_reported_pic_w = -1, s_reported_pic_h = -1;
static int s_digest_every;
// Whether the frame texture (or its linear copy) holds the game's picture of
// the last frame stepped, without the in-game menu.
static bool s_texture_holds_frame;
// Whether the present buffer holds that picture with the menu drawn over it
// (what the window shows while the menu is open, and the screenshot's).
static bool s_present_holds_menu;
// Whether the frame buffer holds an older moment's picture than the one the
// game stands at: a state file was loaded (it keeps no picture) and no frame
// has run from it yet.
static bool s_picture_older;

int runner_menu_open() { return vantor_runtime_ui_is_open(runtime_ui_menu()); }
const FrameHooks* runner_session_frame_hooks() { return &s_frame_hooks; }
const SessionConfig* runner_session_config() { return &s_cfg; }

static uint32_t ticks_to_us(uint64_t ticks) { return counter_to_us(ticks); }

// The loop ends because the user closed the window: hide it, close the audio
// device at once.
static void end_by_window_close() {
  RunnerSession& s = g_runner_session;
  s.running = 0;
  s.window_closed = 1;
  if (s_video_window) SDL_HideWindow(s_video_window);
  audio_close();
}

// ---------------------------------------------------------------------------
// Picture geometry (after the step)

static void picture_geometry(int produced) {
  const DuravurVdp& vdp = g_machine.vdp;
  int vdp_width = gvdp_active_width(&vdp);
  int width = vdp_width;
  if (s_video_frame.custom && s_video_frame.row_width > 0) width = s_video_frame.row_width;
  int height = (vdp.reg[1] & 0x08) ? 240 : 224;
  s_screen_interlaced = 0;
  if ((vdp.reg[12] & 0x06) == 0x06) {
    height *= 2;
    s_screen_interlaced = 1;
  }
  const PresentVideoHooks* c = s_video_frame.custom;
  if (c) {
    if (produced && c->compose_presented) {
      int h = c->compose_presented(s_framebuf, s_frame_stride, width, vdp_width, height);
      if (h > height && h <= kFrameRows) height = h;
    }
    int top = 0, bottom = 0;
    if (c->present_window && c->present_window(width, height, &top, &bottom) && top >= 0 && top < bottom &&
        bottom <= height) {
      if (top > 0)
        std::memmove(s_framebuf, s_framebuf + (size_t)top * s_frame_stride,
                     (size_t)(bottom - top) * s_frame_stride * 4);
      height = bottom - top;
    }
  }
  s_screen_width = width;
  s_screen_height = height;
  // A new picture, which the frame texture and the present buffer do not
  // hold yet.
  s_texture_holds_frame = false;
  s_present_holds_menu = false;
  s_picture_older = false;
}

// The picture of the frame the game stopped at, for a rewind capture to keep
// (before the colour model).
int runner_session_picture(const uint32_t** pixels, int* stride, int* width, int* height) {
  if (s_screen_width <= 0 || s_screen_width > s_frame_stride || s_screen_height <= 0) return 0;
  *pixels = s_framebuf;
  *stride = s_frame_stride;
  *width = s_screen_width;
  *height = s_screen_height;
  return 1;
}

// A rewind jump restored a moment with the picture its capture kept: that
// becomes the picture of the frame the game stopped at, which the pauses that
// follow before a frame runs show (the photo freeze taken with the rewind
// key, a screen opened again) and a screenshot writes. Without one (there was
// no memory for it) the picture held is an older moment's, as after a state
// file's load.
void runner_session_picture_restored(const uint32_t* pixels, int width, int height) {
  s_texture_holds_frame = false;
  s_present_holds_menu = false;
  if (!pixels || width <= 0 || width > s_frame_stride || height <= 0 || height > kFrameRows) {
    s_picture_older = true;
    return;
  }
  for (int r = 0; r < height; ++r)
    std::memcpy(s_framebuf + (size_t)r * s_frame_stride, pixels + (size_t)r * width, (size_t)width * 4);
  s_screen_width = width;
  s_screen_height = height;
  s_screen_interlaced = (g_machine.vdp.reg[12] & 0x06) == 0x06;
  s_picture_older = false;
}

// A state file was loaded: the picture held is an older moment's until a
// frame runs from the loaded one.
static void state_file_loaded() { s_picture_older = true; }

static void report_output_size() {
  if (!s_video_renderer) return;
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(s_video_renderer, &ow, &oh);
  if (ow == s_reported_out_w && oh == s_reported_out_h && s_screen_width == s_reported_pic_w &&
      s_screen_height == s_reported_pic_h)
    return;
  s_reported_out_w = ow, s_reported_out_h = oh;
  s_reported_pic_w = s_screen_width, s_reported_pic_h = s_screen_height;
  std::fprintf(stderr, "[VIDEO] output %dx%d (aspect %.3f) picture %dx%d (aspect %.3f)\n", ow, oh,
               oh < 1 ? 0.0 : (double)ow / oh, s_screen_width, s_screen_height,
               s_screen_height < 1 ? 0.0 : (double)s_screen_width / s_screen_height);
}

// ---------------------------------------------------------------------------
// Present

struct PresentTimes {
  uint32_t wait_us, present_us, cpu_wait_us;
};

int session_vsync_wanted(int initial_vsync, int turbo, int paced, double target_fps, double display_hz) {
  if (turbo) return 0;
  if (paced && target_fps > 0 && display_hz > 0.99 * target_fps && display_hz < 1.01 * target_fps) return 0;
  return initial_vsync;
}

int session_turbo_present_due(uint64_t now, uint64_t* next_due, uint64_t refresh_ticks) {
  if (*next_due != 0 && now < *next_due) return 0;
  *next_due = now + refresh_ticks;
  return 1;
}

// The window's display refresh rate in Hz (0 when unknown).
static double display_refresh_hz() {
  if (!s_video_window) return 0;
  SDL_DisplayMode mode;
  int index = SDL_GetWindowDisplayIndex(s_video_window);
  if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0 || mode.refresh_rate <= 0) return 0;
  return mode.refresh_rate;
}

static void apply_vsync_policy(bool turbo, bool paced) {
  const double r = s_cfg.target_fps;
  const double hz = (paced && r > 0) ? display_refresh_hz() : 0;
  const int desired = session_vsync_wanted(s_video_initial_vsync, turbo, paced, r, hz);
  if (!turbo && hz > 0 && session_vsync_wanted(1, 0, paced, r, hz) == 0 && !s_vsync_line_said) {
    s_vsync_line_said = true;
    std::fprintf(stderr,
                 "[pacer] vsync off: display %.2f Hz vs target %.4f fps; the deadline pacer owns the guest "
                 "clock\n",
                 hz, r);
  }
  if (desired != s_vsync_applied && SDL_RenderSetVSync(s_video_renderer, desired) == 0) s_vsync_applied = desired;
}

// Fast-forward: the next counter value at which a picture is presented, and
// the display's refresh period in counter ticks (taken when fast-forward
// starts; 60 Hz when the display does not say).
static uint64_t s_turbo_next_present;
static uint64_t s_turbo_refresh_ticks;

// Puts the source's visible picture into the texture it is shown from and
// returns that texture, with *rect its source rectangle.
static SDL_Texture* upload_picture(SDL_Renderer* renderer, const uint32_t* src, SDL_Rect* rect) {
  const int pitch = s_frame_stride * 4;
  if (s_frame_texture_filtered) {
    SDL_Texture* picture = linear_picture(renderer, s_video_texture, src, pitch, rect);
    if (picture == s_video_texture) SDL_UpdateTexture(s_video_texture, nullptr, src, pitch);
    return picture;
  }
  SDL_UpdateTexture(s_video_texture, rect, src, pitch);
  return s_video_texture;
}

// A pause (the save-state and rewind screens, the photo freeze) shows the
// picture of the frame the game stopped at from the frame texture (or its
// linear copy while filtering), where the high-definition picture is not
// drawn. The turn's present may have left another picture there: one with
// the menu on it, or an older one (the high-definition renderer drew the
// picture, or the present was skipped: a late frame caught up, or
// fast-forward). The game's picture then goes in, without the menu, also
// when the menu is open (opened by the keys of the turn that paused, or
// before a pad chord): the pause shows the game, and the menu comes back
// when it ends. The present buffer is made to hold what the window shows
// with the menu open, as the turn's present would have left it (the menu
// may have opened after the last present).
static void hold_paused_picture() {
  const int w = s_screen_width, ht = s_screen_height;
  if (w <= 0 || ht <= 0) return;
  if (!s_texture_holds_frame && s_video_renderer && s_video_texture) {
    const uint32_t* src = s_framebuf;
    if (s_color_lut_on) {
      color_lut_map_frame(s_framebuf, s_present_buf, w, ht, s_frame_stride);
      src = s_present_buf;
    }
    SDL_Rect rect{0, 0, w, ht};
    upload_picture(s_video_renderer, src, &rect);
    s_texture_holds_frame = true;
    s_present_holds_menu = false;
  }
  if (runner_menu_open() && !s_present_holds_menu) {
    if (s_color_lut_on)
      color_lut_map_frame(s_framebuf, s_present_buf, w, ht, s_frame_stride);
    else
      std::memcpy(s_present_buf, s_framebuf, (size_t)s_frame_stride * kFrameRows * 4);
    vantor_runtime_ui_render_argb8888(runtime_ui_menu(), s_present_buf, w, ht, s_frame_stride * 4);
    s_present_holds_menu = true;
  }
}

static void present_frame(bool turbo, bool paced, uint64_t deadline, PresentTimes* times) {
  RunnerSession& s = g_runner_session;
  const RunnerTurnHooks& h = g_runner_turn_hooks;
  SDL_Renderer* renderer = s_video_renderer;
  const uint32_t* src = s_framebuf;
  const int w = s_screen_width, ht = s_screen_height, stride = s_frame_stride;
  if (s_color_lut_on && w > 0) {
    color_lut_map_frame(s_framebuf, s_present_buf, w, ht, stride);
    src = s_present_buf;
  }
  bool menu = runner_menu_open() != 0;
  if (menu) {
    if (src == s_framebuf) std::memcpy(s_present_buf, s_framebuf, (size_t)stride * kFrameRows * 4);
    vantor_runtime_ui_render_argb8888(runtime_ui_menu(), s_present_buf, w, ht, stride * 4);
    src = s_present_buf;
  }
  s_present_holds_menu = menu;
  if (!renderer) return;
  // Fast-forward presents without waiting for vsync and at most once per
  // display refresh: the pictures between them could not be shown anyway.
  if (turbo) {
    apply_vsync_policy(true, false);
    if (!session_turbo_present_due(SDL_GetPerformanceCounter(), &s_turbo_next_present, s_turbo_refresh_ticks))
      return;
  }
  // A picture that will not be shown is not drawn (unless the window
  // capture takes it): on a renderer that draws slowly the drawing is most
  // of the turn, and a late frame that drew its picture would make the next
  // one late too. The frames after a drawn picture that it made late catch
  // up without drawing, and the next frame on time draws: the pictures come
  // as often as the drawing allows, evenly spaced, and the game keeps its
  // rate. A pause puts the frame's picture in when it needs it
  // (hold_paused_picture).
  if (s.overdue && !runner_diag_window_capture_due(s.frame)) {
    apply_vsync_policy(turbo, paced);
    s.skipped_presents += 1;
    return;
  }
  update_render_logical_size(renderer);
  SDL_RenderClear(renderer);
  bool hd_drawn = false;
  if (s_hd_requested && !menu && !s_video_frame.custom) {
    if (h.hd_present) {
      hd_drawn = h.hd_present(renderer) != 0;
    } else if (!s_hd_unavailable_said) {
      s_hd_unavailable_said = true;
      std::fputs("[HD_GPU] unavailable; native presentation retained\n", stderr);
    }
  }
  SDL_Rect rect{0, 0, w, ht};
  SDL_Texture* picture = s_video_texture;
  if (!hd_drawn && w > 0 && ht > 0 && picture) {
    picture = upload_picture(renderer, src, &rect);
    s_texture_holds_frame = !menu;
    SDL_RenderCopy(renderer, picture, &rect, nullptr);
  }
  runner_diag_window_capture(s.frame, renderer, picture, &rect);
  apply_vsync_policy(turbo, paced);
  if (s.overdue) {
    s.skipped_presents += 1;
    return;
  }
  uint64_t now = SDL_GetPerformanceCounter();
  if (paced && now < deadline) {
    uint64_t cpu0 = duravur_thread_cpu_us();
    duravur_host_wait_until(deadline, s.counter_frequency);
    uint64_t after = SDL_GetPerformanceCounter();
    times->wait_us = ticks_to_us(after - now);
    uint64_t cpu1 = duravur_thread_cpu_us();
    times->cpu_wait_us = (uint32_t)(cpu1 >= cpu0 ? cpu1 - cpu0 : 0);
  }
  if (h.notice_present) h.notice_present(renderer);
  uint64_t p0 = SDL_GetPerformanceCounter();
  SDL_RenderPresent(renderer);
  times->present_us = ticks_to_us(SDL_GetPerformanceCounter() - p0);
  s.presents += 1;
}

// ---------------------------------------------------------------------------
// One turn

// The turn's timing rows (none under fast-forward).
static void record_timing_rows(const RunnerSession& s, uint64_t turn_start, const PresentTimes& times) {
  if (s.turbo) return;
  TurnTiming t{};
  t.frame = s.frame;
  t.turn_us = ticks_to_us(SDL_GetPerformanceCounter() - turn_start);
  t.wait_us = times.wait_us;
  t.present_us = times.present_us;
  t.cpu_wait_us = times.cpu_wait_us;
  std::memcpy(&t.audio, &s_host_timing, sizeof t.audio);
  t.lost_device = s_host_lost.device;
  t.lost_stall = s_host_lost.stall;
  t.lost_restored = s_host_lost.restored;
  runner_diag_timing_rows(&t);
}

static void show_frozen_picture();

// Whether the photo freeze under way has shown its picture.
static bool s_freeze_shown;

static int photo_freeze_turn() {
  // The freeze shows the frame the game stopped at as it begins: that
  // frame's present may have been skipped (a late frame caught up, or
  // fast-forward).
  if (!s_freeze_shown) {
    hold_paused_picture();
    show_frozen_picture();
    s_freeze_shown = true;
  }
  const int result = hotkeys_freeze_turn(g_runner_session.prev_turbo);
  if (result == kFreezeQuit || runner_stop_signal()) {
    end_by_window_close();
    return 0;
  }
  if (result == kFreezeEnded) s_freeze_shown = false;
  SDL_Delay(10);
  return 1;
}

static int session_turn() {
  RunnerSession& s = g_runner_session;
  const RunnerTurnHooks& h = g_runner_turn_hooks;
  const RunnerOptions* o = s_cfg.options;
  if (!s.running) return 0;

  // 1. Frame limit.
  if (s_cfg.frame_limit > 0 && s.frame >= (uint32_t)s_cfg.frame_limit) return 0;

  // 2. Turn start; a cartridge-RAM store of the previous turn is collected.
  uint64_t turn_start = SDL_GetPerformanceCounter();
  phase_timers_clear();
  PhaseMark mark = phase_begin();
  runner_sram_complete();

  // 3. The debug command hook has no commands in this program.

  // 4. Photo freeze. Taken as a state file was loaded, it holds the first
  // frame run from the loaded moment (a state file keeps no picture), as it
  // does when a slot key and P come in one turn: this turn's frame runs.
  if (hotkeys_photo_freeze() && !s_picture_older) return photo_freeze_turn();

  // 5. Events.
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) {
      if (h.hd_reset) h.hd_reset();
    }
    gamepad_handle_event(&ev);
    video_window_event(s_video_window, &ev);  // the turn's present draws the window again
    if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP) hotkeys_handle_key(&ev);
    if (ev.type == SDL_QUIT) {
      end_by_window_close();
      return 0;
    }
  }
  // SIGTERM, SIGINT or a hang-up ends the run as a quit does.
  if (runner_stop_signal()) {
    end_by_window_close();
    return 0;
  }

  // 6. Pad chords and browsers.
  hotkeys_pad_turn();
  int request = hotkeys_take_browser_request();
  if (request != kBrowserNone && h.open_browser && h.open_browser(request == kBrowserRewind ? 2 : 1)) {
    hold_paused_picture();
    if (h.run_browser) h.run_browser(&s);
    if (!s.running) {
      end_by_window_close();
      return 0;
    }
    hotkeys_resync_pad_mask();
    return 1;
  }

  // 7. Gameplay blocked while the menu is open; pad quick save and load.
  int blocked = runner_menu_open();
  input_set_gameplay_blocked(blocked);
  hotkeys_serve_pad_slots(blocked);

  // 8. Fast-forward.
  int held = hotkeys_fast_forward_held(blocked);
  s.turbo = s_cfg.measuring > 0 ? 0 : (held || (o && o->turbo)) ? 1 : 0;
  // A photo freeze taken by this turn's keys keeps the sound paused; this
  // turn's frame still reaches the ring and plays when the freeze ends.
  audio_set_playback_enabled(s.turbo == 0 && !hotkeys_photo_freeze());
  if (s.turbo && !s.prev_turbo) {
    const double hz = display_refresh_hz();
    s_turbo_refresh_ticks = (uint64_t)((double)s.counter_frequency / (hz > 0 ? hz : 60.0));
    s_turbo_next_present = 0;
  }

  // 9. Pacing.
  bool paced = !s.turbo && !(o && o->runtime_uncapped);
  uint64_t deadline = 0;
  s.overdue = 0;
  // A stall of the loop (caught up, or past 250 ms started afresh) is told
  // to the sound, whose fill followed the stall rather than the clocks, with
  // the time the frames run back to back will catch up.
  const uint64_t now = SDL_GetPerformanceCounter();
  const int pace =
      frame_pacer_turn(&s_pacer, paced, now, s.counter_frequency, s_cfg.target_fps, &deadline, &s.overdue);
  if (pace != kPacerSteady)
    audio_note_stall(frame_pacer_catch_up_s(pace, now, deadline, s.counter_frequency));
  g_audio_turn_behind_s = frame_pacer_behind_s(&s_pacer, now, deadline, s.counter_frequency);
  g_audio_turn_start = deadline ? now : 0;
  s_frame_overdue = s.overdue;
  phase_end(kPhaseInput, mark);

  // 10. Input.
  SimAudioOut* sound = runner_frame_sound_begin();
  input_set_current_frame(s.frame);
  SimInput input{};
  collect_sim_input(&input);

  // 11. Step.
  mark = phase_begin();
  const int probe = rb_probe_armed();  // rewind probe around the step
  if (probe) rb_probe_pre_tick();
  int ok = duravur_sim_step(&input, sound, &s_frame_hooks);
  if (ok && probe) rb_probe_post_tick();
  if (ok && s_digest_every && h.frame_digest) h.frame_digest();
  phase_end(kPhaseSim, mark);

  // 12-13. Picture size.
  mark = phase_begin();
  picture_geometry(ok);
  if (!s_cfg.benchmark) report_output_size();
  phase_end(kPhaseLayout, mark);

  // 14. A step that did not run ends the session (a playback stopped by a
  // quit or a signal ends as the quit does).
  if (!ok && h.replay_interrupted && h.replay_interrupted()) {
    end_by_window_close();
    return 0;
  }
  if (!ok) {
    if (h.replay_finished && h.replay_finished())
      std::fputs("[session] diagnostic replay completed\n", stderr);
    else
      std::fputs("[session] tick stopped by the post-drain hook (reverse-debug quit)\n", stderr);
    s.running = 0;
    return 0;
  }

  // 15. Post-step diagnostics.
  mark = phase_begin();
  runner_diag_post_step(s.frame);
  runner_audio_queue_line(s_cfg.debug_ini != 0, s.turbo, s.frame, runner_frame_sound_psg_count(),
                          runner_frame_sound_fm_count());
  phase_end(kPhasePost, mark);

  // 16. Sound hand-off (the pre-resample dump was written by the post-drain
  // step).
  mark = phase_begin();
  if (!s.turbo || audio_wav_active()) runner_frame_sound_handoff(s.turbo, s.frame);
  phase_end(kPhaseAudio, mark);

  // 17-22. Save state at a boundary, notice expiry, input script, hashes,
  // cartridge RAM.
  mark = phase_begin();
  runner_state_pending_step();
  runner_state_notice_expire(SDL_GetTicks());
  if (input_script_frame((uint64_t)s.frame + 1)) {
    // The frame the script ended on (EXIT or a failed assertion) counts as
    // completed, with its timing rows (it is not presented); the end
    // sequence follows as for every other end of the loop.
    s.script_exit = input_script_exit_code();
    s.running = 0;
    phase_end(kPhasePersist, mark);
    record_timing_rows(s, turn_start, PresentTimes{});
    s.frame += 1;
    return 0;
  }
  runner_diag_hash_frames(s.frame);
  if (s_cfg.benchmark) {
    phase_end(kPhasePersist, mark);
    s.frame += 1;
    s.prev_turbo = s.turbo;
    return 1;
  }
  runner_sram_note_frame(s.frame);
  phase_end(kPhasePersist, mark);

  // 23. Present.
  mark = phase_begin();
  PresentTimes times{};
  present_frame(s.turbo != 0, paced, deadline, &times);
  phase_end(kPhasePresent, mark);

  // 24. Rewind capture of what was presented.
  mark = phase_begin();
  if (h.rewind_note_frame && !runner_menu_open()) {
    const uint32_t* shown = s_color_lut_on ? s_present_buf : s_framebuf;
    h.rewind_note_frame(shown, s_frame_stride, s_screen_width, s_screen_height);
  }
  phase_end(kPhaseRewind, mark);

  // 25. Timing rows.
  record_timing_rows(s, turn_start, times);

  // 26.
  s.frame += 1;
  s.prev_turbo = s.turbo;
  return 1;
}

int runner_session_turn() {
  const uint32_t frame = g_runner_session.frame;
  const int go_on = session_turn();
  // A turn that ran no frame (the photo freeze, a browser) is a pause: the
  // frame after it starts the pacing sequence afresh.
  if (go_on && g_runner_session.frame == frame) frame_pacer_stop(&s_pacer);
  return go_on;
}

// ---------------------------------------------------------------------------
// Services

static bool evidence_on() { return runtime_evidence_started(); }

static void evidence_frame_step() {
  s_evidence_session_frames += 1;
  // The sound lost so far, as the frame's hand-off last read it.
  runtime_evidence_set_sound_lost({s_host_lost.device, s_host_lost.stall, s_host_lost.restored});
  runtime_evidence_frame();
}

static void set_title(const char* title) {
  if (s_video_window) SDL_SetWindowTitle(s_video_window, title);
}

static SDL_Window* hotkey_window() { return s_video_window; }
static int freeze_window_event(const SDL_Event* e) { return video_window_event(s_video_window, e); }
static void show_frozen_picture() {
  const bool hd = s_hd_requested && !s_video_frame.custom;
  present_picture_again(hd ? g_runner_turn_hooks.hd_present : nullptr);
}
static void refresh_logical_size() { update_render_logical_size(s_video_renderer); }
static void playback(int on) { audio_set_playback_enabled(on != 0); }
static void ui_screen(int* width, int* height, int* interlaced, int* tv_mode) {
  *width = s_screen_width > 0 ? s_screen_width : 320;
  *height = s_screen_height > 0 ? s_screen_height : 224;
  *interlaced = s_screen_interlaced;
  *tv_mode = g_interlace_display_raw ? 0 : 1;
}
static void ui_texture_filtered(int filtered) { s_frame_texture_filtered = filtered; }
static void ui_widened(int on, int cells) {
  s_ws_user_on = on;
  if (cells >= 1) s_ws_user_cells = cells;
}
static int script_screenshot(const char* path) { return runner_write_screenshot_file(path); }

void runner_session_redraw_picture() {
  if (s_frame_hooks.pre_raster) s_frame_hooks.pre_raster(s_frame_hooks.ctx);
  machine_draw_rows(s_frame_hooks.row_sink, s_frame_hooks.sink_ctx, s_frame_hooks.raster);
  picture_geometry(1);
}

// The presentation's view of the linked game's video hooks record.
static void install_game_video_hooks() {
  static PresentVideoHooks hooks;
  const GameVideoHooks* g = g_game_spec.video;
  if (!g || present_video_hooks()) return;
  hooks = PresentVideoHooks{g->enabled,        g->width,          g->scanline,
                            g->renderer_enabled, g->present_window, g->filter_raster_enabled,
                            g->scanline_presented, g->compose_presented, g->presented_width};
  present_set_video_hooks(&hooks);
}

void runner_install_services(const uint8_t* dump, size_t len) {
  runtime_evidence_init(dump, len);
  install_game_video_hooks();
  if (!g_runner_turn_hooks.notice_present) g_runner_turn_hooks.notice_present = runner_state_notice_present_here;
  RuntimeServices& rs = g_runtime_services;
  rs.evidence_enabled = evidence_on;
  rs.evidence_note = runtime_evidence_note;
  rs.evidence_sync = runtime_evidence_sync;
  rs.floor_record_coverage = floor_record_coverage;
  g_sim_services.evidence_frame = evidence_frame_step;
  g_state_file_services.set_window_title = set_title;
  // A loaded state's sound starts afresh: what was queued fades out.
  if (!g_state_file_services.audio_discard) g_state_file_services.audio_discard = audio_discard_playback;
  if (!g_state_file_services.loaded) g_state_file_services.loaded = state_file_loaded;
  present_install_framebuf_view();
  HotkeyServices& hk = g_hotkey_services;
  if (!hk.window) hk.window = hotkey_window;
  if (!hk.refresh_logical_size) hk.refresh_logical_size = refresh_logical_size;
  if (!hk.set_playback) hk.set_playback = playback;
  if (!hk.window_event) hk.window_event = freeze_window_event;
  if (!hk.show_picture_again) hk.show_picture_again = show_frozen_picture;
  RuntimeUiServices& ui = g_runtime_ui_services;
  if (!ui.screen) ui.screen = ui_screen;
  if (!ui.texture_filtered) ui.texture_filtered = ui_texture_filtered;
  if (!ui.set_widened_mode) ui.set_widened_mode = ui_widened;
  ScriptServices& sc = g_script_services;
  if (!sc.screenshot) sc.screenshot = script_screenshot;
  if (!sc.redraw_picture) sc.redraw_picture = runner_session_redraw_picture;
}

// ---------------------------------------------------------------------------
// The loop

void runner_session_prepare(const SessionConfig* config) {
  s_cfg = *config;
  s_freeze_shown = false;
  s_picture_older = false;
  g_runner_session = RunnerSession{};
  g_runner_session.script_exit = -1;
  s_frame_hooks = present_live_hooks();
}

void runner_session_run(const SessionConfig* config) {
  runner_session_prepare(config);
  RunnerSession& s = g_runner_session;
  s.running = 1;
  s.loop_entered = 1;
  s.counter_frequency = SDL_GetPerformanceFrequency();
  frame_pacer_init(&s_pacer, s.counter_frequency, s_cfg.target_fps);
  present_install_framebuf_view();
  const char* digest = std::getenv("DURAVUR_RB_DIGEST_EVERY");
  s_digest_every = digest && *digest && *digest != '0';
  s_vsync_applied = s_video_initial_vsync;
  bool turbo = s_cfg.options && s_cfg.options->turbo;
  audio_set_playback_enabled(!turbo);
  runner_diag_loop_started();
  while (runner_session_turn()) {
  }
}
