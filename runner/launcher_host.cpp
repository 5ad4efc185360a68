// The runner's side of the launcher's host table: its settings and input map
// out and back in, its settings file, the last-ROM file, its folder, and the
// mod provider as start-up builds it.
#include "runner/launcher_host.h"

#include <cstdio>
#include <cstring>

#include "launcher/app/launcher_entry.h"
#include "launcher/launcher_host.h"
#include "runner/app_config.h"
#include "runner/input.h"
#include "runner/runner_game.h"
#include "runner/signals.h"
#include "runner/video_mods.h"
#include "runner/startup.h"

// The launcher's result for a quit with the choices not stored, as start-up
// reads it.
static_assert(kLauncherQuitUnsaved == kRunnerLauncherQuitUnsaved);

namespace {

void settings_get(VantorLauncherHostSettings* out) {
  const AppConfig& c = g_app_config;
  *out = VantorLauncherHostSettings{};
  out->window_scale = c.window_scale;
  out->fullscreen = c.fullscreen;
  out->linear_filter = c.linear_filter;
  out->widescreen = c.widescreen;
  out->widescreen_cells = c.widescreen_cells;
  out->frequency = c.frequency;
  out->volume = c.volume;
  out->skip_launcher = c.skip_launcher;
  out->internal_scale = c.internal_scale;
  out->rewind_enabled = c.rewind_enabled;
  out->rewind_depth = c.rewind_depth;
  out->rewind_interval = c.rewind_interval;
  for (int i = 0; i < kLauncherHostPorts && i < kInputPortCount; ++i) {
    const PortBinding& p = g_input_map.port[i];
    out->port[i] = VantorLauncherHostPort{p.device, p.pad_type, p.deadzone};
  }
}

void settings_put(const VantorLauncherHostSettings* in) {
  AppConfig& c = g_app_config;
  c.window_scale = in->window_scale;
  c.fullscreen = in->fullscreen;
  c.linear_filter = in->linear_filter;
  c.widescreen = in->widescreen;
  c.widescreen_cells = in->widescreen_cells;
  c.frequency = in->frequency;
  // A volume chosen in the launcher is the user's, to be stored; the one a
  // --volume of this run set stays out of the file.
  if (in->volume != c.volume) app_config_store_run_values(kRunOnlyVolume);
  c.volume = in->volume;
  c.skip_launcher = in->skip_launcher;
  c.internal_scale = in->internal_scale;
  c.rewind_enabled = in->rewind_enabled;
  c.rewind_depth = in->rewind_depth;
  c.rewind_interval = in->rewind_interval;
  for (int i = 0; i < kLauncherHostPorts && i < kInputPortCount; ++i) {
    PortBinding& p = g_input_map.port[i];
    p.device = in->port[i].device;
    p.pad_type = in->port[i].pad_type;
    p.deadzone = in->port[i].deadzone;
  }
}

void input_defaults(VantorLauncherHostInputDefaults* out) {
  static_assert(kLauncherHostButtons == kGenButtonCount && kLauncherHostPorts == kInputPortCount);
  static_assert(sizeof(VantorLauncherHostPad) == sizeof(PadBinding));
  *out = VantorLauncherHostInputDefaults{};
  InputMap map;
  input_map_set_defaults(&map);
  for (int b = 0; b < kGenButtonCount; ++b) out->button_name[b] = kGenKeyName[b];
  for (int p = 0; p < kInputPortCount; ++p)
    for (int b = 0; b < kGenButtonCount; ++b) {
      out->key[p][b] = map.port[p].key[b];
      const PadBinding& pb = map.port[p].pad[b];
      out->pad[p][b] = VantorLauncherHostPad{pb.kind, pb.index, pb.direction};
    }
}

int parse_pad(const char* text, VantorLauncherHostPad* out) {
  PadBinding pb;
  const int ok = gen_parse_pad(text, &pb);
  *out = VantorLauncherHostPad{pb.kind, pb.index, pb.direction};
  return ok;
}

// The mods' commit inside the launcher: the choices are in g_app_config
// already, and the launcher's hand-back writes settings.ini right after
// (with the game's option sections), telling a write that fails in its
// window. Writing the file here as well would answer one failed write twice,
// the first time on the Mods page, and keep PLAY from ever reaching that
// window.
int commit_for_hand_back(void*) { return 1; }

VantorLauncherCModProvider* mod_provider(const char* settings_path) {
  const RunnerGame* game = g_runner_game;
  VantorLauncherCModProvider* p = app_config_video_mods(game ? game->video : nullptr, settings_path);
  p->commit = commit_for_hand_back;
  if (game && game->mods) p = game->mods(p);
  return p;
}

// The launcher's hand-back re-reads settings.ini before it puts its values
// back. A setting given for this run (--volume) stays in use through that
// re-read, with the file's value as the one to store, so that the launcher's
// unchanged value is not taken for the user's choice.
void reload_preserving_mods(const char* path) {
  const bool run_volume = (app_config_run_only() & kRunOnlyVolume) != 0;
  const int32_t volume = g_app_config.volume;
  app_config_reload_preserving_mods(path);
  if (!run_volume) return;
  app_config_store_run_values(kRunOnlyVolume);
  app_config_use_run_volume(volume);
}

// The reason of the last failed settings or last-ROM write, for the
// launcher's window.
char s_write_error[640];

int save_settings(const char* path) {
  s_write_error[0] = 0;
  if (runner_save_settings(path)) return 1;
  // app_config_save's text starts with the file's name; the launcher names it itself.
  const char* why = app_config_save_error();
  const size_t n = path ? std::strlen(path) : 0;
  if (n && std::strncmp(why, path, n) == 0 && std::strncmp(why + n, ": ", 2) == 0) why += n + 2;
  std::snprintf(s_write_error, sizeof s_write_error, "%s",
                why[0] ? why : "the game's option sections could not be written");
  return 0;
}

int rom_cfg_store(const char* path, const char* rom_path) {
  s_write_error[0] = 0;
  if (rom_cfg_write(path, rom_path)) return 1;
  std::snprintf(s_write_error, sizeof s_write_error, "%s", rom_cfg_write_error());
  return 0;
}

const char* write_error() { return s_write_error; }

}  // namespace

void runner_launcher_host(VantorLauncherHost* out) {
  *out = VantorLauncherHost{};
  out->settings_get = settings_get;
  out->settings_put = settings_put;
  out->reload_preserving_mods = reload_preserving_mods;
  out->save_settings = save_settings;
  out->rom_cfg_write = rom_cfg_store;
  out->write_error = write_error;
  out->exe_dir = runner_exe_dir;
  out->stop_signal = runner_stop_signal;
  out->input_defaults = input_defaults;
  out->parse_pad = parse_pad;
  out->title = g_runner_game ? g_runner_game->title : "";
  out->rom_crc32 = g_runner_game ? g_runner_game->rom_crc32 : 0;
  out->rom_max_size = kRomMaxFileSize;
  out->mod_provider = mod_provider;
}
