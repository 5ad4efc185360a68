#include "launcher/app/backend_loop.h"

#include <SDL.h>
#include <SDL_opengl.h>
#include <imgui.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/app/backend_assets.h"
#include "launcher/app/debug_script.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/app/input_gate.h"
#include "launcher/app/save_gate.h"
#include "launcher/binds/capture.h"
#include "launcher/binds/psx_pad_sources.h"
#include "launcher/binds/snes_pads.h"
#include "launcher/cards/card_manager.h"
#include "launcher/launcher_host.h"
#include "launcher/netplay/emoji_render.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/mod_commit_job.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_assets.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/shell/platform_window.h"
#include "launcher/shell/prep_job.h"
#include "launcher/shell/setup_model.h"
#include "launcher/views/artwork_gallery.h"
#include "launcher/views/fonts_backdrop.h"
#include "launcher/views/frame.h"
#include "launcher/views/mod_pages.h"
#include "launcher/views/setup_views.h"
#include "launcher/views/toolkit.h"
#include "runtime/host_file.h"

int64_t g_backend_frames_drawn = 0;

namespace {

bool s_pad_nav_armed = false;

constexpr uint32_t kQuitEventAlt = 0x7FFFFFF0;
const char* const kFontFiles[4] = {"assets/fonts/LatoLatin-Regular.ttf", "assets/fonts/NotoSansJP-Subset.ttf",
                                   "assets/fonts/NotoSansSymbols2-Regular.ttf",
                                   "assets/fonts/OpenMoji-black-glyf.ttf"};

bool prep_job_running(const LauncherModel* m) { return m->job_running != 0; }

// Quit while the commit job runs: close when it ends, cancel when it can.
void defer_quit(LauncherModPreparation* prep) {
  prep->close_when_finished = true;
  if (prep->job.cancellable()) prep->job.cancel_requested = true;
}

void draw_commit_window(LauncherModPreparation* prep, const LauncherTheme* theme) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  draw_crt_background(vp->Pos, vp->Size);
  float progress;
  char message[1024];
  {
    std::lock_guard<std::mutex> lock(prep->job.mutex);
    progress = prep->job.progress;
    std::memcpy(message, prep->job.message, sizeof message);
  }
  ImGui::SetNextWindowSize(ImVec2(420, 0));
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  const LauncherColor& bg = theme->bg;
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(bg.r, bg.g, bg.b, bg.a));
  ImGui::Begin("Preparing game##launch_commit", nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoSavedSettings);
  ImGui::TextUnformatted("Preparing your game...");
  if (progress < 0.0f) {
    // An indeterminate bar: a moving fill.
    const float t = float(ImGui::GetTime());
    ImGui::ProgressBar(t - float(int(t)), ImVec2(-1, 12), "");
  } else {
    ImGui::ProgressBar(progress, ImVec2(-1, 12), "");
  }
  if (message[0]) ImGui::TextWrapped("%s", message);
  ImGui::TextWrapped("%s", prep->close_when_finished ? "Closing when preparation finishes."
                                                     : "Checking and preparing your selected content. Please wait.");
  if (prep->job.cancellable() && !prep->job.cancel_requested) {
    if (ImGui::Button("Cancel")) prep->job.cancel_requested = true;
  } else if (prep->job.cancel_requested) {
    ImGui::TextUnformatted("Canceling preparation...");
  }
  ImGui::End();
  ImGui::PopStyleColor();
}

}  // namespace

bool launcher_commit_collect(LauncherModPreparation* prep, LauncherModel* m, LauncherPlatform* p) {
  if (!prep->job.active || !prep->job.done) return false;
  if (prep->job.thread.joinable()) prep->job.thread.join();
  prep->job.active = false;
  if (prep->close_when_finished) {
    p->quit_requested = true;
    return true;
  }
  if (prep->job.cancel_requested) prep->copy_error("Preparation canceled.");
  if (prep->job.cancel_requested || !prep->job.ok) {
    // The status line holds the first 255 characters of a longer error.
    const char* why = prep->failure_text();
    size_t n = std::min(std::strlen(why), sizeof m->mod_status - 1);
    std::memcpy(m->mod_status, why, n);
    m->mod_status[n] = 0;
    launcher_model_set_view(m, LauncherView::mods);
  } else {
    m->mod_status[0] = 0;
    if (prep->launch_when_ready) m->action = int32_t(LauncherAction::launch);
  }
  return false;
}

void launcher_backend_pad_sources_step(LauncherModel* m) {
  if (is_psx_profile(m)) launcher_binds_sync_psx_pad_sources(m, g_pad_count);
  if (!is_snes_profile(m)) return;
  for (int p = 0; p < 2; ++p) {
    if (m->settings.source[p] != 2) continue;
    if (!m->settings.pad_guid[p][0]) {
      if (g_pad_count < 1) continue;
      // The first pad the other player does not use, else the first.
      const LauncherPad* pick = &g_pads[0];
      for (int i = 0; i < g_pad_count; ++i)
        if (std::strcmp(g_pads[i].guid, m->settings.pad_guid[1 - p]) != 0) {
          pick = &g_pads[i];
          break;
        }
      launcher_model_set_source(m, p, pick->instance_id, pick->name, pick->guid);
      launcher_binds_apply_snes_pad_profile(m, p + 1);
    } else {
      char name[64];
      if (snes_profile_get(m->settings.pad_guid[p], "Name", name, sizeof name))
        copy_str(m->pad_name[p], sizeof m->pad_name[p], name);
    }
  }
}

bool launcher_backend_fonts_step(const LauncherTheme& theme, float scale, const std::string (&fonts)[4],
                                 float* last_scale) {
  if (scale == *last_scale && !g_emoji_atlas_dirty) return false;
  // apply_scale uploads the new atlas itself.
  apply_scale(theme, scale, fonts[0].c_str(), fonts[1].c_str(), fonts[2].c_str(), fonts[3].c_str());
  *last_scale = scale;
  return true;
}

namespace {

void close_pads() {
  for (LauncherOpenPad& slot : s_open) {
    if (!slot.controller) continue;
    if (slot.gyro_on) SDL_GameControllerSetSensorEnabled(slot.controller, SDL_SENSOR_GYRO, SDL_FALSE);
    SDL_GameControllerClose(slot.controller);
    slot = LauncherOpenPad{};
  }
}

// Step 7: the pad list and the open controllers.
void refresh_pads(const LauncherModel* m) {
  g_pad_count = 0;
  std::memset(g_pads, 0, sizeof g_pads);
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n && g_pad_count < 8; ++i) {
    if (!SDL_IsGameController(i)) continue;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id < 0) continue;
    LauncherPad& pad = g_pads[g_pad_count++];
    pad.instance_id = id;
    const char* name = SDL_GameControllerNameForIndex(i);
    std::snprintf(pad.name, sizeof pad.name, "%s", name ? name : "Gamepad");
    SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), pad.guid, sizeof pad.guid);
    LauncherOpenPad* slot = nullptr;
    for (LauncherOpenPad& s : s_open)
      if (s.controller && s.instance_id == id) slot = &s;
    if (!slot) {
      for (LauncherOpenPad& s : s_open)
        if (!s.controller && !slot) slot = &s;
      if (!slot) continue;
      SDL_GameController* gc = SDL_GameControllerOpen(i);
      if (!gc) continue;
      slot->controller = gc;
      slot->instance_id = id;
      slot->gyro_on = 0;
      char* mapping = SDL_GameControllerMapping(gc);
      std::fprintf(stderr, "[launcher] gamepad opened: id=%u name=\"%s\" guid=%s mapping=\"%s\"\n", unsigned(id),
                   duravur_shown_text(pad.name).c_str(), pad.guid[0] ? pad.guid : "unknown",
                   duravur_shown_text(mapping ? mapping : "").c_str());
      SDL_free(mapping);
    }
    if (m->has_gyro) {
      if (SDL_GameControllerHasSensor(slot->controller, SDL_SENSOR_GYRO)) {
        if (!slot->gyro_on)
          slot->gyro_on = SDL_GameControllerSetSensorEnabled(slot->controller, SDL_SENSOR_GYRO, SDL_TRUE) == 0;
        float g[3] = {};
        if (slot->gyro_on && SDL_GameControllerGetSensorData(slot->controller, SDL_SENSOR_GYRO, g, 3) == 0) {
          pad.gyro_valid = 1;
          pad.gyro = g[0];
        }
      }
    } else if (slot->gyro_on) {
      SDL_GameControllerSetSensorEnabled(slot->controller, SDL_SENSOR_GYRO, SDL_FALSE);
      slot->gyro_on = 0;
    }
  }
  for (LauncherOpenPad& s : s_open) {
    if (!s.controller) continue;
    bool listed = false;
    for (int i = 0; i < g_pad_count; ++i) listed |= g_pads[i].instance_id == s.instance_id;
    if (listed) continue;
    if (s.gyro_on) SDL_GameControllerSetSensorEnabled(s.controller, SDL_SENSOR_GYRO, SDL_FALSE);
    SDL_GameControllerClose(s.controller);
    s = LauncherOpenPad{};
  }
}

// A signal (SIGTERM, SIGINT, a hang-up) asked the program to end.
bool stop_signalled() { return g_launcher_host.stop_signal && g_launcher_host.stop_signal(); }

// The save gate decides about the endings that store the user's choices:
// PLAY (not a disc hand-off) and quit (not a close over a running game, which
// commits at teardown). When it keeps the window open, a window close that
// asked for the end is withdrawn too. A signal is no user at the window: it
// ends the launcher as a quit, whatever was chosen, and the gate stores
// without asking.
bool save_gate_lets_end(LauncherModel* m, LauncherPlatform* p, bool signalled) {
  if (signalled && !m->game_running) m->action = int(LauncherAction::quit);
  int action = m->action;
  if (action == 0) {
    if (m->game_running) return true;
    action = int(LauncherAction::quit);
  }
  if (!g_launcher_save_gate || m->disc_handoff) return true;
  if (action != int(LauncherAction::launch) && action != int(LauncherAction::quit)) return true;
  if (signalled) {
    g_launcher_save_gate->end_unasked(action);
    return true;
  }
  if (g_launcher_save_gate->may_end(m, action)) return true;
  p->quit_requested = false;
  return false;
}

bool save_gate_showing() { return g_launcher_save_gate && g_launcher_save_gate->showing(); }

void scale_mouse(SDL_Event* e, float ratio) {
  if (ratio == 1.0f || ratio <= 0.0f) return;
  if (e->type == SDL_MOUSEMOTION) {
    e->motion.x = int(float(e->motion.x) / ratio);
    e->motion.y = int(float(e->motion.y) / ratio);
    e->motion.xrel = int(float(e->motion.xrel) / ratio);
    e->motion.yrel = int(float(e->motion.yrel) / ratio);
  } else if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) {
    e->button.x = int(float(e->button.x) / ratio);
    e->button.y = int(float(e->button.y) / ratio);
  }
}

}  // namespace

int launcher_backend_run(LauncherPlatform* p, LauncherModel* model, const LauncherTheme* theme) {
  // Set-up.
  launcher_boot_timing_mark("vui:backend_run:begin");
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  io.IniFilename = nullptr;
  s_pad_nav_armed = false;
  g_th = theme;
  ImGui_ImplSDL2_InitForOpenGL(p->window, p->gl_context);
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");
  SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
  ImGui_ImplOpenGL3_Init("#version 330 core");
  launcher_boot_timing_mark("vui:imgui_gl_ready");
  // Images, then the flag sheet: a missing image is a zero texture and the
  // views draw without it.
  // Colour emoji pictures for the netplay views' texts.
  launcher_emoji_install();
  launcher_backend_load_textures(model);
  launcher_backend_load_flag_sheet();
  launcher_boot_timing_mark("vui:textures_loaded");
  std::string fonts[4];
  for (int i = 0; i < 4; ++i) fonts[i] = asset(kFontFiles[i]);
  launcher_script_load(std::getenv("ZUD_SCRIPT"));
  launcher_backend_load_moderation();
  long smoke_frames = 0;
  if (const char* v = std::getenv("ZUD_SMOKE_FRAMES")) smoke_frames = std::strtol(v, nullptr, 10);

  LauncherModPreparation prep;
  s_launch_commit = &prep;
  LauncherInputGate input_gate;
  float last_scale = 0.0f;
  bool fonts_marked = false, swapped = false;
  long frame = 0;
  g_backend_frames_drawn = 0;

  for (;;) {
    // 1. Exit check (a failed store of the user's choices keeps the window
    // open to say so; after a signal it ends the launcher all the same).
    const bool signalled = stop_signalled();
    if (signalled) {
      if (prep.job.active)
        defer_quit(&prep);
      else
        p->quit_requested = true;
    }
    if ((model->action != 0 || p->quit_requested) && !prep.job.active && !prep_job_running(model)) {
      if (save_gate_lets_end(model, p, signalled)) break;
    }
    // 2. The commit job's end.
    if (launcher_commit_collect(&prep, model, p)) break;
    // 3. Smoke frames.
    if (smoke_frames > 0 && ++frame > smoke_frames) {
      if (prep.job.active) {
        defer_quit(&prep);
      } else {
        p->quit_requested = true;
        if (!prep_job_running(model)) break;
      }
    }
    // 4. Events. The "Not saved" window takes the input over whatever is
    // open: an armed capture waits behind it.
    const bool gate_up = save_gate_showing();
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 16)) {
      do {
        scale_mouse(&e, p->pixel_ratio);
        if (e.type == SDL_QUIT || e.type == kQuitEventAlt) {
          if (prep.job.active)
            defer_quit(&prep);
          else
            p->quit_requested = true;
          continue;
        }
        // An armed binding capture takes every event before the interface.
        if (!gate_up && input_gate.offer(model, e)) continue;
        if (!prep.job.active && (e.type == SDL_JOYBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONDOWN))
          s_pad_nav_armed = true;
        ImGui_ImplSDL2_ProcessEvent(&e);
      } while (SDL_PollEvent(&e));
    }
    // 5. A window close while a memory card has unsaved changes waits for the
    // card manager's question.
    if (p->quit_requested && !prep.job.active && card_manager_ui::hold_close_for_unsaved()) p->quit_requested = false;
    // 6. Metrics and fonts.
    launcher_platform_refresh_metrics(p);
    if (launcher_backend_fonts_step(*theme, p->ui_scale, fonts, &last_scale)) {
      if (!fonts_marked) {
        launcher_boot_timing_mark("vui:fonts_built");
        fonts_marked = true;
      }
    }
    // 7. Gamepads.
    if (!prep.job.active) {
      refresh_pads(model);
      launcher_backend_pad_sources_step(model);
      launcher_binds_psx_direction_step(model);
    }
    // 10-11. Frame start.
    const bool message_up = save_gate_showing();
    if (!prep.job.active && (message_up || !input_gate.pad_blocked(model)) && s_pad_nav_armed)
      io.ConfigFlags |= ImGuiConfigFlags_NavEnableGamepad;
    else
      io.ConfigFlags &= ~ImGuiConfigFlags_NavEnableGamepad;
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (p->pixel_ratio != 1.0f && p->logical_width > 0 && p->logical_height > 0) {
      if (SDL_GetWindowFlags(p->window) & SDL_WINDOW_MINIMIZED) {
        io.DisplaySize = ImVec2(0, 0);
      } else {
        io.DisplaySize = ImVec2(float(p->logical_width), float(p->logical_height));
        io.DisplayFramebufferScale = ImVec2(p->ui_scale, p->ui_scale);
        // The SDL back end reads the mouse in window coordinates: the UI
        // takes it in logical units.
        if (io.MousePos.x > -FLT_MAX && io.MousePos.y > -FLT_MAX)
          io.MousePos = ImVec2(io.MousePos.x / p->pixel_ratio, io.MousePos.y / p->pixel_ratio);
      }
    }
    // The back end read the held mouse buttons itself: what the capture took
    // is taken out again.
    if (!prep.job.active && !message_up) input_gate.filter(model, io);
    ImGui::NewFrame();
    // 12. The page.
    if (prep.job.active) {
      if (p->quit_requested) defer_quit(&prep);
      draw_commit_window(&prep, theme);
    } else if (message_up) {
      // The message alone, over the backdrop: the page's dialogs (the
      // built-in browser, a question) would open their own modal in its
      // place every frame and leave neither shown. They open again after
      // "Back".
      draw_crt_background(ImGui::GetMainViewport()->Pos, ImGui::GetMainViewport()->Size);
    } else if (!prep_job_running(model)) {
      draw_ui(model, theme, float(p->logical_width));
    } else {
      // The set-up window polls the job and shows its progress.
      draw_setup_wizard_modal(model, *theme);
    }
    // 13. The memory-card manager's window, over the page, and the message
    // of choices that could not be stored.
    if (!prep.job.active && !message_up) card_manager_ui::draw(model);
    if (g_launcher_save_gate && !prep.job.active) g_launcher_save_gate->draw(model, *theme);
    ImGui::Render();
    // 14. Mod preparation.
    if (!prep.job.active && model->action == 0 && !p->quit_requested) {
      const int32_t v = model->view;
      if (model->rom_selected && !prep_job_running(model) && v != 3 && v != 7 && v != 8 && v != 9 &&
          !ImGui::IsAnyItemActive() && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
        const int r = prep.prepare_if_changed(model->mod_provider, model->game_running != 0,
                                              launcher_model_effective_rom_path(model));
        if (r == 3) {
          std::snprintf(model->mod_status, sizeof model->mod_status, "%s", prep.failure_text());
          launcher_model_set_view(model, LauncherView::mods);
        } else if (r == 1) {
          model->mod_status[0] = 0;
        }
      }
    }
    if (prep.job.active && prep.job.start_pending) prep.job.start();
    // 15. Draw.
    glViewport(0, 0, p->drawable_width, p->drawable_height);
    const LauncherColor& bg = theme->bg;
    glClearColor(bg.r, bg.g, bg.b, bg.a);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    ++g_backend_frames_drawn;
    // 16. Automation.
    if (launcher_script_active()) {
      int& wait = launcher_script_wait_frames();
      if (wait > 0) {
        --wait;
      } else {
        const bool busy = prep.job.active || prep_job_running(model);
        if (launcher_debug_step_impl(p, busy ? nullptr : model)) {
          if (prep.job.active)
            defer_quit(&prep);
          else if (prep_job_running(model))
            p->quit_requested = true;
          else if (model->action == 0)
            model->action = int32_t(LauncherAction::quit);
        }
      }
    }
    // 17. The preparation job's thread and its progress.
    if (prep_job_running(model)) {
      bool start = false;
      pthread_mutex_lock(&g_prep_lock);
      if (g_prep_job.owner == model && g_prep_job.spawn_pending) {
        g_prep_job.spawn_pending = 0;
        start = true;
      }
      pthread_mutex_unlock(&g_prep_lock);
      if (start && !prep_spawn_thread(model))
        std::snprintf(model->mod_status, sizeof model->mod_status, "%s", model->status_text);
    }
    // 18. Swap.
    SDL_GL_SwapWindow(p->window);
    if (!swapped) {
      launcher_boot_timing_mark("vui:first_swap");
      swapped = true;
    }
    // 19-20. The card manager's pending pick; its settled exit closes the launcher.
    if (!prep.job.active) card_manager_ui::serve_pick();
    if (card_manager_ui::exit_ready) p->quit_requested = true;
  }

  // Teardown.
  launcher_boot_timing_mark("vui:action_requested");
  card_manager_ui::shutdown();
  const int pads_at_exit = g_pad_count;
  close_pads();
  g_pad_count = 0;
  launcher_boot_timing_mark("vui:input_closed");
  g_artwork.clear();
  launcher_backend_free_textures();
  launcher_flag_sheet_free(&g_flag_sheet);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  launcher_boot_timing_mark("vui:backend_closed");
  s_launch_commit = nullptr;

  int action = model->action;
  if (p->quit_requested && action == 0) {
    // Closing over a running game commits the mod choices and resumes it.
    if (model->game_running) {
      mod_commit_launch(model);
      action = int(LauncherAction::launch);
    } else {
      action = int(LauncherAction::quit);
    }
  }
  if (prep_job_running(model)) action = 0;
  model->action = action;
  // The PSX runtime finds each controller player's pad profile in input.ini.
  if (action == int(LauncherAction::launch) || action == int(LauncherAction::relaunch))
    launcher_binds_prepare_psx_launch(model, pads_at_exit);
  g_th = nullptr;
  return action;
}
