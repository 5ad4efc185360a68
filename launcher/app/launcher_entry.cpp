// run_vantor_launcher: records from the host table, the two windowless side
// doors (picker self-test, netplay launch record), the window path, and the
// hand-back to the runner.
#include "launcher/app/launcher_entry.h"

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/backend_loop.h"
#include "launcher/app/save_gate.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/binds/controller_views.h"
#include "launcher/launcher_host.h"
#include "launcher/mod_provider.h"
#include "launcher/netplay_callbacks.h"
#include "launcher/shell/content_select.h"
#include "launcher/shell/desktop_picker.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/launcher_settings.h"
#include "launcher/shell/model_init.h"
#include "launcher/shell/platform_theme.h"
#include "launcher/shell/platform_window.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

// The functions called through this table here are tested for null first, so a runner may leave
// them unset and the step concerned is skipped.
VantorLauncherHost g_launcher_host;
// The lambda fills the extra arguments of launcher_try_pick_file, so that the self-test calls the
// picker with just a title and a buffer.
LauncherSelftestPicker g_launcher_selftest_picker = {
    launcher_native_file_picker_available, [](const char* title, char* out, size_t out_size) {
      return launcher_try_pick_file(title, nullptr, 0, nullptr, out, out_size);
    }};
// Filled only when the run ends with result 3; each run empties it first.
char g_last_relaunch_exe[512];

namespace {

// Static because *out_rom_path points here after run_vantor_launcher has returned. The next run
// empties it, so a caller that needs the path longer must copy it.
char picked[kLmPathSize];
LauncherEntrySeams s_seams;

constexpr int kDefaultWidth = 1100, kDefaultHeight = 880;
// 4 MiB (4,194,304 bytes); a record of exactly this size is still accepted.
constexpr long kMaxRecord = 0x400000;

// Runs parallel to kScaleValues: entry i names value i. A new scale needs an entry in both arrays,
// the count in config_for_game and the range check in write_back.
const char* const kScaleLabels[4] = {"1x (off)", "2x", "3x", "4x"};
const int32_t kScaleValues[4] = {1, 2, 3, 4};
constexpr const char* kScaleNote =
    "Experimental: road, cars and scenery are redrawn at 2x-4x with smooth growth. Applies next launch.";

// Null becomes the empty string, and text that does not fit is cut but stays terminated.
void copy_text(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// Unset, empty, "0" and "false" are off. The comparison is exact, so "False" or "no" counts as on.
bool env_on(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::strcmp(v, "0") != 0 && std::strcmp(v, "false") != 0;
}

// Step 1 of building the records: the runner's settings and ports.
void settings_from_host(LauncherSettings* s, VantorLauncherHostSettings* host) {
  *s = LauncherSettings{};
  // Nothing copied from the host below covers these two fields, so they start from fixed values.
  s->output_method = 2;
  s->audio_enabled = 1;
  *host = VantorLauncherHostSettings{};
  // Without this function the host record keeps its initial values, and those are what gets
  // copied.
  if (g_launcher_host.settings_get) g_launcher_host.settings_get(host);
  s->window_scale = host->window_scale;
  s->fullscreen = host->fullscreen;
  s->linear_filter = host->linear_filter;
  s->widescreen = host->widescreen;
  s->widescreen_cells = host->widescreen_cells;
  s->audio_frequency = host->frequency;
  s->volume = host->volume;
  s->skip_launcher = host->skip_launcher;
  s->internal_scale = host->internal_scale;
  s->rewind_enabled = host->rewind_enabled;
  s->rewind_depth = host->rewind_depth;
  s->rewind_interval = host->rewind_interval;
  for (int i = 0; i < kLauncherHostPorts; ++i) {
    const VantorLauncherHostPort& p = host->port[i];
    // Zero stays 0, a value with bit 0 set becomes 1 and the rest become 2, so device 3 reads as
    // source 1. write_back reverses this and has to keep the second bit of a 3.
    s->source[i] = p.device == 0 ? 0 : (p.device & 1) ? 1 : 2;
    s->six_button[i] = p.pad_type == 1 ? 1 : 0;
    s->deadzone[i] = p.deadzone;
  }
}

// Step 3: this game's configuration.
void config_for_game(LauncherConfig* c, const char* title, const char* settings_path) {
  *c = LauncherConfig{};
  c->title = title;
  c->rom_crc32 = g_launcher_host.rom_crc32;
  // A checksum of zero counts as not known.
  c->has_rom_crc32 = g_launcher_host.rom_crc32 != 0;
  c->content_max_bytes = g_launcher_host.rom_max_size;
  c->players = 2;
  c->platform_label = "DURAVUR";
  c->platform_id = "duravur";
  c->media_noun = "ROM";
  // The bindings share the runner's settings file here; binds_path_for later withholds it from
  // profiles whose store would rewrite it.
  c->binds_path = settings_path;
  c->has_pad_type = 1;
  c->pad_type_from_profile = 1;
  c->has_internal_resolution = 1;
  c->internal_scale_labels = kScaleLabels;
  c->internal_scale_values = kScaleValues;
  c->internal_scale_count = 4;
  c->internal_scale_note = kScaleNote;
  c->has_rewind = 1;
  c->netplay_callbacks = g_launcher_host.netplay;
  // Stays null without a provider function, so users of the field must test it, as netplay_handoff
  // does.
  c->mod_provider = g_launcher_host.mod_provider ? g_launcher_host.mod_provider(settings_path) : nullptr;
}

// The bindings file handed to the binding stores. The runner's settings.ini
// holds the Duravur store's sections among the runner's own lines; every
// other console's store rewrites its file in its own layout, so it never gets
// that file: it keeps its own default file instead.
const char* binds_path_for(const LauncherModel* m, const char* binds_path, const char* settings_path) {
  const bool duravur = m->profile && m->profile->id && std::strcmp(m->profile->id, "duravur") == 0;
  if (duravur || !binds_path || !*binds_path || !settings_path || !*settings_path) return binds_path;
  std::error_code ec;
  // Equal text is the quick case; equivalent also finds the same file under another spelling or
  // through a link. When it fails, for instance because a file does not exist, it returns false
  // and the paths count as different.
  const bool same = std::strcmp(binds_path, settings_path) == 0 ||
                    std::filesystem::equivalent(binds_path, settings_path, ec);
  if (!same) return binds_path;
  std::fprintf(stderr, "[launcher] %s holds the game's settings; the %s profile's bindings keep their own file\n",
               duravur_shown_text(binds_path).c_str(), m->profile && m->profile->id ? m->profile->id : "generic");
  return nullptr;
}

// Theme by the platform id's first letters (case-insensitive letters).
void theme_for_platform(const char* id, LauncherTheme* theme) {
  // Yields 0 past the end of the id or for a null id, so a short id simply fails the rules that
  // need more letters.
  auto at = [&](int i) { return id && std::strlen(id) > size_t(i) ? char(std::toupper((unsigned char)id[i])) : 0; };
  LauncherPalette p = LauncherPalette::Default;
  const char a = at(0), b = at(1), c = at(2);
  // The three-letter GBA and GBC rules must stand before the two-letter GB rule, which would take
  // them too. "gba" gives Gba, "gb" gives Gb, and an id that no rule matches keeps the default
  // palette.
  if (a == 'P' && b == 'S') p = LauncherPalette::Psx;
  else if (a == 'G' && b == 'B' && c == 'A') p = LauncherPalette::Gba;
  else if (a == 'G' && b == 'B' && c == 'C') p = LauncherPalette::Gbc;
  else if (a == 'G' && b == 'B') p = LauncherPalette::Gb;
  else if (a == 'D' && b == 'U') p = LauncherPalette::Duravur;
  else if (a == 'N' && b == '6' && c == '4') p = LauncherPalette::N64;
  else if (a == 'N' && b == 'E' && c == 'S') p = LauncherPalette::Nes;
  else if (a == 'N' && b == 'D' && c == 'S') p = LauncherPalette::Nds;
  launcher_theme_fill(p, theme);
}

// Picker self-test: three lines on standard output, result 2.
int picker_selftest() {
  // Goes through the replaceable picker pair; if either function is missing, the picker counts as
  // not available and is not opened.
  const LauncherSelftestPicker& pk = g_launcher_selftest_picker;
  const bool available = pk.available && pk.open && pk.available();
  std::printf("[picker-selftest] native_available=%d\n", available ? 1 : 0);
  static char path[4096];
  path[0] = 0;
  int result = -1;
  if (available) result = pk.open("Select game file", path, sizeof path);
  // Without a usable picker result the buffer is emptied, so that no partial path is printed.
  if (result == -1) path[0] = 0;
  std::printf("[picker-selftest] result=%d path=[%s]\n", result, duravur_shown_text(path).c_str());
  std::printf("[picker-selftest] builtin_fallback=%s\n", result == -1 ? "yes" : "no");
  std::fflush(stdout);
  return 2;
}

// The launch-record hand-off. True when the record was accepted (the
// descriptor is then in settings->netplay_launch and the path in `picked`).
bool netplay_handoff(const char* record_path, const char* rom_path, const LauncherConfig* config,
                     LauncherSettings* settings) {
  char why[1200];
  why[0] = 0;
  VantorLauncherCNetplayCallbacks* np = config->netplay_callbacks;
  char* text = nullptr;
  NetplayLaunchDescriptor d{};
  // The loop body runs once. Each refusal fills `why` and breaks to the shared exit, which frees
  // the text and writes the failure status; success returns from inside.
  do {
    if (!np || !np->accept_launch_record || !np->get_launch_descriptor) {
      copy_text(why, sizeof why,
                "this build of the game cannot start a match it did not negotiate itself; update the game");
      break;
    }
    FILE* f = lm_open_regular_file(record_path);
    if (!f) {
      std::snprintf(why, sizeof why, "cannot read the launch record %s", record_path);
      break;
    }
    // A failed seek leaves -1, which the range check below refuses together with an empty file.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 1 || size > kMaxRecord) {
      std::fclose(f);
      std::snprintf(why, sizeof why, "the launch record %s is empty or too large", record_path);
      break;
    }
    std::rewind(f);
    text = static_cast<char*>(std::malloc(size_t(size) + 1));
    const bool read_ok = text && std::fread(text, 1, size_t(size), f) == size_t(size);
    std::fclose(f);
    if (!read_ok) {
      std::snprintf(why, sizeof why, "cannot read the launch record %s", record_path);
      break;
    }
    text[size] = 0;
    char reason[512] = {};
    // This callback reports success with 0, while get_launch_descriptor below reports it with a
    // nonzero value.
    if (np->accept_launch_record(np->user_data, text, reason, sizeof reason) != 0) {
      // The last byte is forced to zero in case the callback filled the whole buffer.
      reason[sizeof reason - 1] = 0;
      copy_text(why, sizeof why, reason[0] ? reason : "the game refused the launch record");
      break;
    }
    if (!np->get_launch_descriptor(np->user_data, &d) || d.ready == 0) {
      const char* err = np->last_error ? np->last_error(np->user_data) : nullptr;
      const bool has = err && *err;
      std::snprintf(why, sizeof why, "the game could not settle the match%s%s", has ? ": " : "", has ? err : "");
      break;
    }
    VantorLauncherCModProvider* mods = config->mod_provider;
    // Clearing the mods comes before the acknowledgement, so that a failure can still refuse the
    // match. A provider that is absent or lacks this function does not stop it.
    if (mods && mods->prepare_match && mods->prepare_match(mods->user_data, rom_path ? rom_path : "") == 0) {
      copy_text(why, sizeof why, "the game's mods could not be cleared for the match");
      break;
    }
    // Acknowledged only once nothing can refuse the record any more; the descriptor and path are
    // stored right after.
    if (np->ack_launch) np->ack_launch(np->user_data);
    settings->netplay_launch = d;
    copy_text(picked, sizeof picked, rom_path);
    std::free(text);
    std::fprintf(stderr, "netplay handoff: %s -> session %u, slot %d\n", duravur_shown_text(record_path).c_str(),
                 d.session, d.local_slot);
    handoff_status(record_path, true, nullptr);
    return true;
  } while (false);
  std::free(text);
  std::fprintf(stderr, "netplay handoff: %s\n", duravur_shown_text(why).c_str());
  handoff_status(record_path, false, why);
  return false;
}

// The window-size file beside config_path, or "" when there is none.
void window_file_path(const LauncherConfig* config, char out[1025]) {
  out[0] = 0;
  if (!config->config_path) return;
  const char* path = config->config_path;
  const char* slash = std::strrchr(path, '/');
  const char* backslash = std::strrchr(path, '\\');
  // Takes whichever separator comes last, so "a/b\c.ini" gives the folder "a/b\".
  const char* last = !slash ? backslash : !backslash ? slash : (slash > backslash ? slash : backslash);
  // The length includes the separator. Without one it is 0, and the file lands in the working
  // folder.
  const size_t dir_len = last ? size_t(last - path + 1) : 0;
  static const char kName[] = "launcher-window.ini";
  // sizeof kName is 20 with its terminating zero, so a folder part of up to 1,005 characters fits.
  // A longer one leaves `out` empty and the size is neither read nor stored.
  if (dir_len + sizeof kName > 1025) return;
  std::memcpy(out, path, dir_len);
  std::memcpy(out + dir_len, kName, sizeof kName);
}

void read_window_size(const char* file, int* w, int* h) {
  *w = *h = 0;
  if (file[0]) {
    if (FILE* f = duravur_open_bounded_file(file, kReadMaxSettings, nullptr, 0)) {
      char line[256];
      while (std::fgets(line, sizeof line, f)) {
        // A bad value gives 0, and a later line with the same key replaces an earlier one.
        if (std::strncmp(line, "logical_width=", 14) == 0) *w = launcher_window_dimension(line + 14);
        if (std::strncmp(line, "logical_height=", 15) == 0) *h = launcher_window_dimension(line + 15);
      }
      std::fclose(f);
    }
  }
  // One missing or refused dimension discards both: a width of 1200 with a height of 100 opens at
  // 1100 by 880.
  if (*w == 0 || *h == 0) {
    *w = kDefaultWidth;
    *h = kDefaultHeight;
  }
}

void set_window_icon(SDL_Window* window, const char* path) {
  if (!window || !path || !*path) return;
  LauncherImage img;  // read as every launcher picture is: bounded, never a FIFO
  if (!launcher_image_decode(path, -1, kLauncherPictureSideMax, &img)) return;
  // The surface borrows the pixels of `img` without copying them, so it has to be freed before
  // `img` goes out of scope.
  SDL_Surface* s =
      SDL_CreateRGBSurfaceFrom(img.rgba.data(), img.width, img.height, 32, 4 * img.width, 0xFF, 0xFF00, 0xFF0000,
                               0xFF000000u);
  if (s) {
    SDL_SetWindowIcon(window, s);
    SDL_FreeSurface(s);
  }
}

// The ROM sidecar after the window closed (step 5).
void write_rom_sidecar(const LauncherModel* m) {
  // Set-up, multi-disc and disc-platform cases keep no ROM sidecar.
  if (m->setup_present || m->disc_count > 1 || (m->profile && m->profile->disc_platform)) return;
  if (!lm_path_readable(m->rom_path)) return;
  // When the game has a known fingerprint, only a selected ROM with verdict 1 is recorded; without
  // a fingerprint a readable file is enough.
  if (launcher_model_rom_has_fingerprint(m) && !(m->rom_selected && m->rom_verdict == 1)) return;
  // The allocating realpath: a resolved path longer than 1,023 characters is
  // not written, since a cut path names another file.
  char* real = realpath(m->rom_path, nullptr);
  if (!real) return;
  if (std::strlen(real) <= 1023) {
    const char* name = m->rom_sidecar_name && *m->rom_sidecar_name ? m->rom_sidecar_name : "rom.cfg";
    // Written first without a folder and then, when the executable's folder is known, there as
    // well.
    lm_write_sidecar_in_dir(nullptr, name, real);
    char dir[1024];
    if (lm_running_exe_dir(dir)) lm_write_sidecar_in_dir(dir, name, real);
  }
  std::free(real);
}

// One line of the window's message for a write the runner refused.
std::string not_saved(const char* what, const char* path) {
  // Asks the runner for its latest write error, so it has to be called directly after the write
  // that failed.
  const char* why = g_launcher_host.write_error ? g_launcher_host.write_error() : nullptr;
  return std::string(what) + " not saved to " + (path ? path : "") + ": " + (why && *why ? why : "the write failed");
}

// The path the last-ROM file keeps: the full path, as the sidecar keeps it,
// so that the next start finds the file from any working folder (a file that
// no longer resolves keeps its absolute form).
std::string last_rom_text(const char* path) {
  if (char* real = realpath(path, nullptr)) {
    std::string full = real;
    std::free(real);
    return full;
  }
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  // Normalising removes "." and ".." parts by text alone: "roms/../a.bin" started from /games
  // becomes /games/a.bin. If even the absolute form fails, the path is kept as given.
  return ec ? std::string(path) : absolute.lexically_normal().string();
}

// Write-back into the runner's settings (results 0 and 1), and the last-ROM
// file for a path handed back. Returns one line per write that failed.
std::vector<std::string> write_back(const LauncherSettings* s, VantorLauncherHostSettings host, int players,
                                    const char* settings_path, const char* last_rom_path, const char* handed_back) {
  std::vector<std::string> failures;
  if (g_launcher_host.reload_preserving_mods) g_launcher_host.reload_preserving_mods(settings_path);
  // The reload may have changed what the runner holds: start from it again.
  if (g_launcher_host.settings_get) g_launcher_host.settings_get(&host);
  // Only the fields the launcher edits are replaced; the others keep what the runner held after
  // the reload.
  host.window_scale = s->window_scale;
  host.fullscreen = s->fullscreen;
  host.linear_filter = s->linear_filter;
  host.widescreen = s->widescreen;
  host.widescreen_cells = s->widescreen_cells;
  host.skip_launcher = s->skip_launcher;
  host.volume = s->volume;
  host.frequency = s->audio_frequency;
  // A scale outside 1 to 4 leaves the runner's value untouched.
  if (s->internal_scale >= 1 && s->internal_scale <= 4) host.internal_scale = s->internal_scale;
  host.rewind_enabled = s->rewind_enabled ? 1 : 0;
  host.rewind_depth = s->rewind_depth;
  host.rewind_interval = s->rewind_interval;
  // Ports beyond the player count keep the runner's settings.
  for (int i = 0; i < players && i < kLauncherHostPorts; ++i) {
    VantorLauncherHostPort& p = host.port[i];
    if (s->source[i] == 1) {
      // A device with both low bits set was read as source 1, so it is kept when the source is
      // still 1; other values become 1. Thus 3 stays 3, and 2 becomes 1.
      if ((p.device & 3) != 3) p.device = 1;
    } else if (s->source[i] == 2) {
      p.device = 2;
    } else {
      p.device = 0;
    }
    p.pad_type = s->six_button[i] == 1 ? 1 : 0;
    p.deadzone = s->deadzone[i];
  }
  if (g_launcher_host.settings_put) g_launcher_host.settings_put(&host);
  // A failed settings write does not stop the last-ROM write below; each adds its own message.
  if (g_launcher_host.save_settings && !g_launcher_host.save_settings(settings_path)) {
    std::fprintf(stderr, "[launcher] could not save the settings to %s\n", duravur_shown_text(settings_path).c_str());
    failures.push_back(not_saved("Settings", settings_path));
  }
  if (handed_back && *handed_back && g_launcher_host.rom_cfg_write &&
      !g_launcher_host.rom_cfg_write(last_rom_path, last_rom_text(handed_back).c_str())) {
    std::fprintf(stderr, "[launcher] could not save the last ROM to %s\n", duravur_shown_text(last_rom_path).c_str());
    failures.push_back(not_saved("Last ROM", last_rom_path));
  }
  return failures;
}

// The path PLAY hands back: the patched copy, the chosen file, or the path
// the launcher started from.
void pick_chosen(const LauncherModel* m, const char* rom_path) {
  // An empty string passes the choice on to the next candidate; a null rom_path at the end gives
  // an empty `picked`.
  const char* chosen = m->patched_rom_path[0] ? m->patched_rom_path : m->rom_path[0] ? m->rom_path : rom_path;
  copy_text(picked, sizeof picked, chosen);
}

}  // namespace

int launcher_window_dimension(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text) return 0;
  // Only white space may follow the number, since fgets keeps the line end: "1100\n" gives 1100,
  // "1100px" gives 0.
  for (const char* p = end; *p; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return 0;
  // An overflowing number is refused here too, because strtol then returns the largest or smallest
  // long. run_vantor_launcher applies the same limits before it stores a size.
  if (v < 200 || v > 16384) return 0;
  return int(v);
}

void handoff_status(const char* record_path, bool ok, const char* why) {
  if (!record_path || !*record_path) return;
  char name[1100];
  const int n = std::snprintf(name, sizeof name, "%s.status", record_path);
  // A name that does not fit is given up, since a cut name would be a different file.
  if (n < 0 || size_t(n) >= sizeof name) return;
  std::string text;
  if (ok) {
    text = "{\"ok\":true}\n";
  } else {
    text = "{\"ok\":false,\"why\":\"";
    for (const char* p = why ? why : ""; *p; ++p) {
      const unsigned char c = (unsigned char)*p;
      // JSON strings may not hold raw control characters, so each becomes a space; quotes and
      // backslashes get a backslash in front.
      if (c >= 1 && c <= 31) {
        text += ' ';
        continue;
      }
      if (c == '"' || c == '\\') text += '\\';
      text += char(c);
    }
    text += "\"}\n";
  }
  duravur_atomic_file_store(name, text.data(), text.size());
}

// Null restores the real platform and loop functions.
void launcher_entry_set_seams_for_test(const LauncherEntrySeams* seams) { s_seams = seams ? *seams : LauncherEntrySeams{}; }

// Runs one launcher session and returns 0 for play, 1 for quit, 2 when the window cannot open or
// after the picker self-test, 3 for relaunch, 4 for a disc hand-off, and kLauncherQuitUnsaved for
// a quit whose choices could not be stored. The records are built first because both windowless
// paths use them.
int run_vantor_launcher(const char* title, char* rom_path, const char** out_rom_path, const char* settings_path,
                        const char* last_rom_path) {
  LauncherSettings settings;
  VantorLauncherHostSettings host;
  settings_from_host(&settings, &host);
  LauncherConfig config;
  config_for_game(&config, title, settings_path);
  // Runs after the configuration is complete, so a test can replace any field before the player
  // count and the paths are read from it.
  if (s_seams.configure) s_seams.configure(&config);
  g_last_relaunch_exe[0] = 0;
  picked[0] = 0;
  if (g_launcher_host.exe_dir) lm_set_running_exe_dir_override(g_launcher_host.exe_dir());
  // A signal closes a desktop picker that is open, so the loop can end in order.
  g_picker_stop_check = g_launcher_host.stop_signal;
  const int players = config.players > 0 ? config.players : 2;

  if (env_on("VANTOR_UI_PICKER_SELFTEST")) return picker_selftest();

  if (const char* v = std::getenv("VANTOR_NETPLAY_LAUNCH"); v && *v) {
    char record[1024];
    copy_text(record, sizeof record, v);
    // Removed so that a process started from here does not inherit the request. The value was
    // copied first, because `v` points into the environment.
    unsetenv("VANTOR_NETPLAY_LAUNCH");
    // A refused record ends as Quit with its status file.
    const bool accepted = netplay_handoff(record, rom_path, &config, &settings);
    if (!accepted) settings.netplay_launch = NetplayLaunchDescriptor{};
    if (accepted && picked[0] && out_rom_path) *out_rom_path = picked;
    // Runs for a refused record as well, but then without a path, so the last-ROM file is left
    // alone.
    write_back(&settings, host, players, settings_path, last_rom_path, accepted ? picked : nullptr);
    return accepted ? 0 : 1;
  }

  // Window path.
  launcher_boot_timing_mark("vui:run_window:enter");
  char size_file[1025];
  window_file_path(&config, size_file);
  int lw = 0, lh = 0;
  read_window_size(size_file, &lw, &lh);
  LauncherPlatform platform{};
  const bool opened = s_seams.platform_open ? s_seams.platform_open(&platform, title, lw, lh)
                                            : launcher_platform_open(&platform, title, lw, lh);
  if (!opened) return 2;
  set_window_icon(platform.window, config.window_icon_path);
  // Read after the host's settings were copied and before the model takes its copy, so that the
  // model starts with both applied.
  if (!config.game_running && launcher_settings_supported(&config)) launcher_settings_read_ini(&settings, &config);

  auto model = std::make_unique<LauncherModel>();
  launcher_model_init(model.get(), &settings, &config, rom_path);
  model->settings_file_supported = launcher_settings_supported(&config);
  // The bindings (for this game the runner's settings.ini) and their texts.
  launcher_binds_load(model.get(), nullptr, binds_path_for(model.get(), config.binds_path, settings_path));
  launcher_binds_views_install();
  // Taken before the loop can change anything; launcher_settings_write_ini later receives it
  // beside the final settings.
  const LauncherSettings snapshot = model->settings;
  launcher_boot_timing_mark("vui:model+binds_ready");
  LauncherTheme theme;
  theme_for_platform(config.platform_id, &theme);
  // PLAY and quit store the choices before the window closes, so that a
  // write that fails can be told there.
  LauncherSaveGate gate([&](int ending) {
    // Works on a copy, so the model's settings stay unchanged while the window is still open.
    LauncherSettings chosen = model->settings;
    const bool play = ending == int(LauncherAction::launch);
    if (play) pick_chosen(model.get(), rom_path);
    return write_back(&chosen, host, players, settings_path, last_rom_path, play ? picked : nullptr);
  });
  // The gate is local and its callback refers to locals of this function, so the global pointer is
  // set only around the loop and cleared straight after.
  g_launcher_save_gate = &gate;
  const int action = s_seams.backend_run ? s_seams.backend_run(&platform, model.get(), &theme)
                                         : launcher_backend_run(&platform, model.get(), &theme);
  g_launcher_save_gate = nullptr;

  // After the window closed.
  if (size_file[0] && platform.logical_width >= 200 && platform.logical_width <= 16384 &&
      platform.logical_height >= 200 && platform.logical_height <= 16384) {
    char text[128];
    const int n = std::snprintf(text, sizeof text,
                                "# Launcher dimensions in logical UI units.\nlogical_width=%d\nlogical_height=%d\n",
                                platform.logical_width, platform.logical_height);
    duravur_atomic_file_store(size_file, text, size_t(n));
  }
  launcher_platform_close(&platform);
  launcher_boot_timing_mark("vui:platform_closed");
  // Leaves before the sidecar, the launcher's own settings file and the fallback store below, and
  // without setting *out_rom_path.
  if (model->disc_handoff) return 4;

  settings = model->settings;
  write_rom_sidecar(model.get());
  if (launcher_settings_supported(&config)) launcher_settings_write_ini(&settings, &snapshot, &config);

  const bool play = action == int(LauncherAction::launch);
  if (play || action == int(LauncherAction::relaunch)) {
    pick_chosen(model.get(), rom_path);
    if (action == int(LauncherAction::relaunch)) {
      // The caller finds the program to start in g_last_relaunch_exe; *out_rom_path is not set for
      // this result.
      copy_text(g_last_relaunch_exe, sizeof g_last_relaunch_exe, model->relaunch_path);
      return 3;
    }
    // The caller's pointer is written only for a path that is not empty; otherwise it keeps its
    // old value.
    if (picked[0] && out_rom_path) *out_rom_path = picked;
  } else {
    // An ending other than play or relaunch must not carry a match descriptor into the settings
    // stored below.
    settings.netplay_launch = NetplayLaunchDescriptor{};
  }
  // An ending the loop did not store (a close over a running game, a loop
  // without the gate) stores now; with the window gone only the result tells.
  bool unsaved = gate.unsaved();
  // Storing happens here only if the gate never ran, so the choices are not written twice; the
  // result then replaces the gate's answer.
  if (!gate.ran())
    unsaved = !write_back(&settings, host, players, settings_path, last_rom_path, play ? picked : nullptr).empty();
  if (play) return 0;
  return unsaved ? kLauncherQuitUnsaved : 1;
}
