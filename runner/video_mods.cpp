// The runner's built-in mod provider.
#include "runner/video_mods.h"

#include <cstdio>
#include <cstring>

#include "runner/app_config.h"
#include "runner/runner_game.h"
#include "runtime/host_file.h"

// Presents a few runner settings as a fixed set of mods that a launcher can list, switch and
// configure through a table of callbacks. app_config_video_mods must run first: it records which
// mods the game's hooks allow, keeps the settings path and fills the table. Read calls turn an
// index or a package and feature name into a VideoMod, then combine constant text with the current
// values in g_app_config. Edits change g_app_config in memory at once, and only a commit writes
// them to the settings file.
static constexpr const char* k_runner_author = "DuravurVantor contributors";
static constexpr const char* k_runner_license = "MIT";

// One table for the whole process. Callers get a pointer to it, so they must not free it, and a
// later app_config_video_mods call rewrites it in place.
static VantorLauncherCModProvider s_provider;
static char s_settings_path[600];
// Cleared at set-up and at the start of each commit, so a message from an earlier failed save does
// not outlast the next attempt.
static char s_error[768];
static int s_has_widescreen;     // V
static int s_has_interpolation;  // I

// The first four values are also the indexes into k_mods, so both must keep the same order.
// kModUnknown equals the array's length, which is why callers rule it out before they index.
enum VideoMod { kModWidescreen, kModDiagnostics, kModHighRefresh, kModAudio, kModUnknown };

// Constant text for one package and its single feature. Whatever can change at run time, such as
// the enabled state and status, is filled in by video_mod_package and video_mod_feature.
struct VideoModText {
  const char* package_id;
  const char* package_name;
  const char* package_description;
  int option_count;
  bool credited;  // carries version "1" on its feature, the author and (package) licence
  const char* feature_id;
  const char* feature_name;
  const char* group;
  const char* feature_description;
  int has_options;
};

static constexpr VideoModText k_mods[4] = {
    {"custom-widescreen", "Widescreen",
     "Custom scene renderer with expanded scenery, objects and screen-anchored HUD.", 1, true, "widescreen",
     "Widescreen", "Presentation",
     "Use the custom scene renderer. Adaptive follows the entire window without a 32:9 cap. Disabled restores "
     "native rendering.",
     1},
    {"playtest-diagnostics", "Playtest Diagnostics",
     "Off for normal play. When enabled, records a replayable bug report in logs; attach the replay and its "
     "sidecars when reporting a problem.",
     0, true, "replay", "Replayable feedback", "Diagnostics",
     "Off by default (or with --debug). Records controller inputs, settings, mods and state checks for offline "
     "reproduction. Zip the game's feedback replay and all sidecars from logs after a problem.",
     0},
    {"high-refresh", "High refresh rate",
     "Interpolate camera and actors between original game ticks. Adds one tick of visual latency; game and audio "
     "speed stay unchanged.",
     1, false, "interpolation", "High refresh rate", "Presentation",
     "Smooth camera and actors at 120 Hz, 144 Hz or the display refresh. Original simulation and audio rate; one "
     "tick of visual latency. Unsupported scenes repeat their completed image.",
     1},
    {"audio-output", "Audio", "Native sound output options.", 0, false, "unfiltered", "Unfiltered audio", "Audio",
     "Bypass native hardware low-pass filters. A separate enhanced FM path retains its own sound.", 0},
};

// The value is the stable text that video_mod_set receives back; the label is only for display.
struct ChoiceText {
  const char* value;
  const char* label;
};
// Position is the index that video_mod_choice takes. The four entries must agree with choice_count
// in video_mod_option and with the 0 to 3 range check there.
static constexpr ChoiceText k_aspect_choices[4] = {
    {"fit", "Adaptive (fit window)"}, {"16:9", "16:9"}, {"21:9", "21:9"}, {"32:9", "32:9"}};
static constexpr ChoiceText k_rate_choices[4] = {
    {"off", "Off (original rate)"}, {"120", "120 Hz"}, {"144", "144 Hz"}, {"display", "Display refresh rate"}};

// N is deduced from the destination array, so the copy cannot overrun it: longer text is cut and
// still terminated, and null becomes an empty string.
template <size_t N>
static void put(char (&dst)[N], const char* src) {
  std::snprintf(dst, N, "%s", src ? src : "");
}

// Diagnostics and audio are present in every case, which gives the 2; the other two count only
// when their hooks exist. The result is therefore 2 to 4.
int video_mod_count() { return s_has_widescreen + s_has_interpolation + 2; }

const char* video_mod_error() { return s_error; }

// Maps a list position to a mod, closing the gaps left by absent ones. With interpolation but no
// widescreen the count is 3: index 0 is diagnostics, 1 is high refresh and 2 is audio. With all
// four present, widescreen takes 0 and the rest move up by one.
static VideoMod mod_at(int index) {
  int n = video_mod_count();
  if (index < 0 || index >= n) return kModUnknown;
  if (index == n - 1) return kModAudio;
  if (s_has_interpolation && index == s_has_widescreen + 1) return kModHighRefresh;
  if (index == s_has_widescreen) return kModDiagnostics;
  return kModWidescreen;
}

// The mod a (package, feature) pair names, when this build offers it.
static VideoMod mod_named(const char* package_id, const char* feature_id) {
  if (!package_id || !feature_id) return kModUnknown;
  for (int m = 0; m < 4; ++m) {
    // strcmp gives nonzero on a difference, so an entry is skipped unless both names match.
    if (std::strcmp(package_id, k_mods[m].package_id) || std::strcmp(feature_id, k_mods[m].feature_id)) continue;
    if (m == kModWidescreen && !s_has_widescreen) return kModUnknown;
    if (m == kModHighRefresh && !s_has_interpolation) return kModUnknown;
    return static_cast<VideoMod>(m);
  }
  return kModUnknown;
}

// Any nonzero presentation rate counts as on, including -1 for the display's own rate.
static int mod_enabled(VideoMod m) {
  switch (m) {
    case kModWidescreen: return g_app_config.custom_widescreen;
    case kModDiagnostics: return g_app_config.diagnostics;
    case kModHighRefresh: return g_app_config.presentation_rate != 0;
    case kModAudio: return g_app_config.bypass_filter;
    default: return 0;
  }
}

// Reverse of the parsing in video_mod_set; the names must also match the values in k_rate_choices.
// 0 and rates not listed read as "off".
static const char* rate_name(int rate) {
  return rate == 120 ? "120" : rate == 144 ? "144" : rate == -1 ? "display" : "off";
}

int video_mod_package(int index, VantorLauncherCModPackage* out) {
  VideoMod m = mod_at(index);
  if (!out || m == kModUnknown) return 0;
  // Zeroing first leaves the fields not set below empty, such as author and license for a mod that
  // is not credited.
  std::memset(out, 0, sizeof *out);
  const VideoModText& t = k_mods[m];
  put(out->id, t.package_id);
  put(out->version, "1");
  put(out->name, t.package_name);
  put(out->description, t.package_description);
  if (t.credited) {
    put(out->author, k_runner_author);
    put(out->license, k_runner_license);
  }
  out->enabled = mod_enabled(m) ? 1 : 0;
  out->option_count = t.option_count;
  return 1;
}

// Takes the same index as video_mod_package, since every package holds exactly one feature.
int video_mod_feature(int index, VantorLauncherCModFeature* out) {
  VideoMod m = mod_at(index);
  if (!out || m == kModUnknown) return 0;
  std::memset(out, 0, sizeof *out);
  const VideoModText& t = k_mods[m];
  put(out->id, t.feature_id);
  put(out->package_id, t.package_id);
  put(out->package_name, t.package_name);
  put(out->name, t.feature_name);
  put(out->group, t.group);
  put(out->description, t.feature_description);
  if (t.credited) {
    put(out->version, "1");
    put(out->author, k_runner_author);
  }
  out->enabled = mod_enabled(m) ? 1 : 0;
  out->has_options = t.has_options;
  // Other mods keep the empty status left by the memset.
  if (m == kModWidescreen)
    put(out->status, out->enabled ? "Enabled (experimental)" : "Disabled (native renderer)");
  else if (m == kModDiagnostics)
    put(out->status, out->enabled ? "Recording on next launch" : "Disabled");
  return 1;
}

int video_mod_option(const char* package_id, const char* feature_id, int index, VantorLauncherCModOption* out) {
  VideoMod m = mod_named(package_id, feature_id);
  // Only these two mods have an option, and each has just one, so any index but 0 ends the list.
  if (!out || index != 0 || (m != kModWidescreen && m != kModHighRefresh)) return 0;
  std::memset(out, 0, sizeof *out);
  out->kind = kModOptionChoice;
  out->step = 1;
  out->choice_count = 4;
  if (m == kModWidescreen) {
    put(out->id, "aspect");
    put(out->label, "Aspect ratio");
    put(out->description, "Fixed 16:9, 21:9, 32:9, or Adaptive to fit the window. Pixels are not stretched.");
    put(out->value, app_config_aspect_name(g_app_config.custom_aspect));
    put(out->default_value, "fit");
  } else {
    put(out->id, "rate");
    put(out->label, "Presentation rate");
    put(out->value, rate_name(g_app_config.presentation_rate));
    put(out->default_value, "off");
  }
  return 1;
}

int video_mod_choice(const char* package_id, const char* feature_id, const char* option_id, int index,
                     VantorLauncherCModChoice* out) {
  VideoMod m = mod_named(package_id, feature_id);
  if (!out || !option_id || index < 0 || index > 3) return 0;
  // Stays null unless the option belongs to the named mod, so asking for "rate" on the widescreen
  // mod returns 0.
  const ChoiceText* table = nullptr;
  if (m == kModWidescreen && !std::strcmp(option_id, "aspect")) table = k_aspect_choices;
  if (m == kModHighRefresh && !std::strcmp(option_id, "rate")) table = k_rate_choices;
  if (!table) return 0;
  std::memset(out, 0, sizeof *out);
  put(out->value, table[index].value);
  put(out->label, table[index].label);
  return 1;
}

// Changes g_app_config only; video_mod_commit makes it last. Returns 0 for a mod that is unknown
// or not offered.
int video_mod_enable(const char* package_id, const char* feature_id, int enabled) {
  AppConfig& c = g_app_config;
  switch (mod_named(package_id, feature_id)) {
    case kModAudio: c.bypass_filter = enabled != 0; return 1;
    case kModHighRefresh:
      // The rate doubles as the on/off switch. Enabling keeps a rate already chosen, so 144 stays
      // 144, but switching off stores 0 and the next enable starts at 120.
      if (!enabled) c.presentation_rate = 0;
      else if (c.presentation_rate == 0) c.presentation_rate = 120;
      return 1;
    case kModDiagnostics: c.diagnostics = enabled != 0; return 1;
    case kModWidescreen:
      c.custom_widescreen = enabled != 0;
      app_config_store_run_values(kRunOnlyCustomWidescreen);  // the user's choice, not a --widescreen of the run
      return 1;
    default: return 0;
  }
}

// Accepts only listed values; an unknown one returns 0 and leaves the setting as it was.
int video_mod_set(const char* package_id, const char* feature_id, const char* option_id, const char* value) {
  VideoMod m = mod_named(package_id, feature_id);
  if (!option_id || !value) return 0;
  if (m == kModHighRefresh && !std::strcmp(option_id, "rate")) {
    int rate;
    if (!std::strcmp(value, "off")) rate = 0;
    else if (!std::strcmp(value, "120")) rate = 120;
    else if (!std::strcmp(value, "144")) rate = 144;
    else if (!std::strcmp(value, "display")) rate = -1;
    else return 0;
    g_app_config.presentation_rate = rate;
    return 1;
  }
  if (m == kModWidescreen && !std::strcmp(option_id, "aspect")) {
    int a = app_config_aspect_index(value);
    // A negative index marks a name that is not an aspect, so it is refused before anything is
    // stored.
    if (a < 0) return 0;
    g_app_config.custom_aspect = a;
    app_config_store_run_values(kRunOnlyCustomAspect);
    return 1;
  }
  return 0;
}

int video_mod_commit() {
  s_error[0] = 0;
  // The load below replaces g_app_config with what the file holds, so the pending edits are copied
  // first and the five settings these mods own are put back. Other settings are then saved as the
  // file had them. A new setting edited through this provider needs its own line here, or the
  // commit would drop it.
  AppConfig keep = g_app_config;
  app_config_load(s_settings_path);
  g_app_config.presentation_rate = keep.presentation_rate;
  g_app_config.diagnostics = keep.diagnostics;
  g_app_config.bypass_filter = keep.bypass_filter;
  g_app_config.custom_widescreen = keep.custom_widescreen;
  g_app_config.custom_aspect = keep.custom_aspect;
  if (!app_config_save(s_settings_path)) {
    std::fprintf(stderr, "[mods] app_config_save failed: %s\n", duravur_shown_text(s_settings_path).c_str());
    // The message names the file and the system's reason for the window.
    const char* why = app_config_save_error();
    std::snprintf(s_error, sizeof s_error, "Unable to save %s", why[0] ? why : "the settings file");
    return 0;
  }
  // Runs only once the runner's own settings are saved. A game without this hook counts as
  // success; otherwise its result decides the commit's.
  if (g_runner_game && g_runner_game->options_save) return g_runner_game->options_save(s_settings_path) ? 1 : 0;
  return 1;
}

// Table entries: user_data is not used.
static int p_count(void*) { return video_mod_count(); }
static int p_package_get(void*, int i, VantorLauncherCModPackage* out) { return video_mod_package(i, out); }
static int p_commit(void*) { return video_mod_commit(); }
static const char* p_last_error(void*) { return video_mod_error(); }
static int p_feature_get(void*, int i, VantorLauncherCModFeature* out) { return video_mod_feature(i, out); }
static int p_option_get(void*, const char* p, const char* f, int i, VantorLauncherCModOption* out) {
  return video_mod_option(p, f, i, out);
}
static int p_option_choice(void*, const char* p, const char* f, const char* o, int i,
                           VantorLauncherCModChoice* out) {
  return video_mod_choice(p, f, o, i, out);
}
static int p_feature_enable(void*, const char* p, const char* f, int on) { return video_mod_enable(p, f, on); }
static int p_feature_set(void*, const char* p, const char* f, const char* o, const char* v) {
  return video_mod_set(p, f, o, v);
}

VantorLauncherCModProvider* app_config_video_mods(const RunnerVideoHooks* hooks, const char* settings_path) {
  // Widescreen is offered only when all three of its hooks are set, and interpolation likewise
  // needs its own three. Null hooks leave just diagnostics and audio.
  s_has_widescreen = hooks && hooks->configure && hooks->enabled && hooks->width ? 1 : 0;
  s_has_interpolation =
      hooks && hooks->presentation_rate && hooks->interpolation_2 && hooks->interpolation_3 ? 1 : 0;
  put(s_settings_path, settings_path);
  s_error[0] = 0;
  std::memset(&s_provider, 0, sizeof s_provider);
  s_provider.package_count = p_count;
  s_provider.package_get = p_package_get;
  s_provider.commit = p_commit;
  s_provider.last_error = p_last_error;
  s_provider.feature_count = p_count;
  s_provider.feature_get = p_feature_get;
  s_provider.option_get = p_option_get;
  s_provider.option_choice = p_option_choice;
  s_provider.feature_enable = p_feature_enable;
  s_provider.feature_set = p_feature_set;
  s_provider.package_extension = ".genmod";
  s_provider.package_label = "DuravurVantor mod package";
  return &s_provider;
}
