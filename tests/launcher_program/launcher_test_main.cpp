// qd2-launcher-test: the launcher's entry and window path with a named test
// configuration, for tests that run it under a private X server in a scratch
// folder (the working folder holds settings.ini and rom-QD2.cfg).
//
//   qd2-launcher-test [NAME]      (or QD2_LAUNCHER_CONFIG=NAME; default qd2)
//
// Names: "qd2" this game's configuration; "netplay" the same with a fake
// netplay table; "disc" a disc console's profile with a set-up block whose
// services are fakes that succeed at once; "all" this game's profile with every
// capability flag on, a fake netplay table and an empty mod provider.
// After the window closes it prints, on standard error, what the model held
// and the entry's result:
//   [launcher-test] config=NAME profile=LABEL setup=0|1 netplay=0|1 mods=0|1
//                   assist=0|1 credits=0|1 view=N wizard=0|1 frames=N action=N
//   [launcher-test] assets brand=NAME:WxH flag_sheet=0|1 moderation=N
//   [launcher-test] result=N
// The process status is the entry's result; an unknown name gives 64.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "launcher/app/backend_loop.h"
#include "launcher/app/launcher_entry.h"
#include "launcher/launcher_host.h"
#include "launcher/mod_provider.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/launcher_settings.h"
#include "launcher/shell/platform_assets.h"
#include "launcher/shell/platform_theme.h"
#include "tests/launcher_program/launcher_test_disc_config.h"

namespace {

const char* s_name = "qd2";

// Host: the runner's settings kept here; saves leave a file to look at.
VantorLauncherHostSettings s_settings{};
void settings_get(VantorLauncherHostSettings* out) { *out = s_settings; }
void settings_put(const VantorLauncherHostSettings* in) { s_settings = *in; }
int save_settings(const char* path) {
  std::ofstream(path, std::ios::trunc) << "# saved by qd2-launcher-test\n";
  return 1;
}
int rom_cfg_write(const char* path, const char* rom) {
  std::ofstream(path, std::ios::trunc) << rom << "\n";
  return 1;
}
const char* exe_dir() { return "."; }

// A netplay table with nothing to offer: no server, no room, no launch.
const char* np_last_error(void*) { return "fake netplay table"; }
VantorLauncherCNetplayCallbacks s_netplay = [] {
  VantorLauncherCNetplayCallbacks t{};
  t.last_error = np_last_error;
  return t;
}();

// A mod provider with no packages and no preparation step.
VantorLauncherCModProvider s_mods{};

void configure_netplay(LauncherConfig* c) {
  c->netplay_enabled = 1;
  c->netplay_callbacks = &s_netplay;
}

void configure_all(LauncherConfig* c) {
  static const char* const kAssistNames[8] = {"Assist 1", "Assist 2", "Assist 3", "Assist 4",
                                              "Assist 5", "Assist 6", "Assist 7", "Assist 8"};
  static const int32_t kAssistDefaults[8] = {};
  configure_netplay(c);
  c->mod_provider = &s_mods;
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
  c->has_identity_panel = 1;
  c->identity_text = "Fake identity.";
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

void configure(LauncherConfig* c) {
  if (std::strcmp(s_name, "netplay") == 0) configure_netplay(c);
  if (std::strcmp(s_name, "disc") == 0) configure_disc(c);
  if (std::strcmp(s_name, "all") == 0) configure_all(c);
}

int backend_run(LauncherPlatform* p, LauncherModel* m, const LauncherTheme* theme) {
  const int action = launcher_backend_run(p, m, theme);
  std::fprintf(stderr,
               "[launcher-test] config=%s profile=%s setup=%d netplay=%d mods=%d assist=%d credits=%d view=%d "
               "wizard=%d frames=%lld action=%d\n",
               s_name, m->profile ? m->profile->label : "-", int(m->setup_present), int(m->netplay_enabled),
               m->mod_provider ? 1 : 0, int(m->has_assist_controls), m->credits_text && m->credits_text[0] ? 1 : 0,
               int(m->view), int(m->setup_wizard_open), (long long)g_backend_frames_drawn, action);
  // What the loop loaded at start (the textures are freed by now: names 0, sizes kept).
  std::fprintf(stderr, "[launcher-test] assets brand=%u:%dx%d flag_sheet=%d moderation=%d\n", g_tex_brand.name,
               g_tex_brand.width, g_tex_brand.height, g_flag_sheet.loaded ? 1 : 0, int(g_moderation_count));
  return action;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    s_name = argv[1];
  } else if (const char* v = std::getenv("QD2_LAUNCHER_CONFIG"); v && *v) {
    s_name = v;
  }
  bool known = false;
  for (const char* n : {"qd2", "netplay", "disc", "all"}) known = known || std::strcmp(s_name, n) == 0;
  if (!known) {
    std::fprintf(stderr, "qd2-launcher-test: unknown configuration '%s' (qd2, netplay, disc, all)\n", s_name);
    return 64;
  }
  g_launcher_host = VantorLauncherHost{};
  g_launcher_host.settings_get = settings_get;
  g_launcher_host.settings_put = settings_put;
  g_launcher_host.save_settings = save_settings;
  g_launcher_host.rom_cfg_write = rom_cfg_write;
  g_launcher_host.exe_dir = exe_dir;
  g_launcher_host.title = "Quasar Drift 2";
  g_launcher_host.rom_crc32 = 0x2d0c6b1eu;
  static const LauncherEntrySeams seams{nullptr, backend_run, configure};
  launcher_entry_set_seams_for_test(&seams);
  static char rom[600] = {};
  const char* out_rom = nullptr;
  const int result = run_vantor_launcher("Quasar Drift 2", rom, &out_rom, "settings.ini", "rom-QD2.cfg");
  std::fprintf(stderr, "[launcher-test] result=%d\n", result);
  return result;
}
