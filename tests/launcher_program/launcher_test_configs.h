// Named test configurations of the launcher shared by the test program
// (qd2-launcher-test) and the launcher's tests: each changes this game's
// configuration as the entry builds it.
//   configure_netplay: a netplay table with nothing to offer.
//   configure_all: every capability flag on, the netplay table and an empty
//   mod provider.
#pragma once

#include "launcher/mod_provider.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/launcher_settings.h"

// A netplay table with nothing to offer: no server, no room, no launch.
inline const char* launcher_test_np_last_error(void*) { return "fake netplay table"; }
inline VantorLauncherCNetplayCallbacks g_launcher_test_netplay = [] {
  VantorLauncherCNetplayCallbacks t{};
  t.last_error = launcher_test_np_last_error;
  return t;
}();

// A mod provider with no packages and no preparation step.
inline VantorLauncherCModProvider g_launcher_test_mods{};

inline void configure_netplay(LauncherConfig* c) {
  c->netplay_enabled = 1;
  c->netplay_callbacks = &g_launcher_test_netplay;
}

inline void configure_all(LauncherConfig* c) {
  static const char* const kAssistNames[8] = {"Assist 1", "Assist 2", "Assist 3", "Assist 4",
                                              "Assist 5", "Assist 6", "Assist 7", "Assist 8"};
  static const int32_t kAssistDefaults[8] = {};
  configure_netplay(c);
  c->mod_provider = &g_launcher_test_mods;
  c->has_save_panel = 1;
  c->has_msu1 = 1;
  c->has_pad_type = 1;
  c->has_transfer_pak = 1;
  c->aspect_choice_bits = 6;
  c->has_window_size = 1;
  c->has_renderer_choice = 1;
  c->has_internal_resolution = 1;
  c->has_antialiasing = 1;
  c->has_texture_filter = 1;
  c->has_screen_model = 1;
  c->has_frame_interpolation = 1;
  c->has_spu_quality = 1;
  c->has_skip_fmv = 1;
  c->has_deadzone = 1;
  c->has_keyboard_mouse = 1;
  c->has_integer_scaling = 1;
  c->has_hd_textures = 1;
  c->has_solar_sensor = 1;
  c->has_gyro = 1;
  c->has_scaling_filter = 1;
  c->has_affine_filter = 1;
  c->has_rewind = 1;
  c->has_vsync_mode = 1;
  c->has_assist_controls = 1;
  c->assist_description = "Fake assist tools.";
  c->assist_bindings = 1;
  c->assist_binding_names = kAssistNames;
  c->assist_binding_count = 8;
  c->assist_key_defaults = kAssistDefaults;
  c->assist_pad_defaults = kAssistDefaults;
  c->credits_text = "Fake credits.";
  c->nickname_supported = 1;
  c->nickname_note = "Fake identity.";
  c->has_shader = 1;
  c->has_fmv_filter = 1;
  c->has_virtual_stylus = 1;
  c->has_frame_blend = 1;
  c->has_run_ahead = 1;
  c->has_display_aspect = 1;
  c->has_launcher_hotkey = 1;
  c->has_scanlines = 1;
  c->has_render_threads = 1;
  c->has_vrr = 1;
  c->has_rom_patch = 1;
  c->patch_cache_dir = "patches";
}
