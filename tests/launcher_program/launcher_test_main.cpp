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
#include "tests/launcher_program/launcher_test_configs.h"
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

void configure(LauncherConfig* c) {
  if (std::strcmp(s_name, "netplay") == 0) configure_netplay(c);
  if (std::strcmp(s_name, "disc") == 0) configure_disc(c);
  if (std::strcmp(s_name, "all") == 0) configure_all(c);
}

int backend_run(LauncherPlatform* p, LauncherModel* m, const LauncherTheme* theme) {
  const int action = launcher_backend_run(p, m, theme);
  std::fprintf(stderr,
               "[launcher-test] config=%s profile=%s setup=%d netplay=%d mods=%d assist=%d credits=%d view=%d "
               "wizard=%d frames=%lld capture=%d action=%d\n",
               s_name, m->profile ? m->profile->label : "-", int(m->setup_present), int(m->netplay_enabled),
               m->mod_provider ? 1 : 0, int(m->has_assist_controls), m->credits_text && m->credits_text[0] ? 1 : 0,
               int(m->view), int(m->setup_wizard_open), (long long)g_backend_frames_drawn, int(m->capture_active),
               action);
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
