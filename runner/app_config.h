// settings.ini: the runner's persistent settings (AppConfig) and the key and
// pad bindings of six controller ports (InputMap), their defaults, the reader,
// the writer, and the one-line last-ROM file.
//
// The file is shared with the game layer, which owns the "mods.<option>"
// sections of its options. The runner's writer rewrites only its own sections
// (in a fixed format, always first in the file) and keeps every other section
// and the comments before the first section byte for byte after them. Every
// write goes to a temporary file in the same directory, is fsync'd and renamed
// over the old file, so a failed write loses nothing.
#pragma once

#include <cstddef>
#include <cstdint>

struct RunnerVideoHooks;

struct AppConfig {
  int32_t window_scale;       // [video] window_scale: multiples of 320x224
  int32_t fullscreen;         // [video] 0 windowed, 1 borderless desktop, 2 exclusive
  int32_t linear_filter;      // [video] non-zero: linear texture scaling
  int32_t internal_scale;     // [video] high-resolution redraw factor 1..64
  int32_t widescreen;         // [video] native widened-screen mode at start
  int32_t widescreen_cells;   // [video] extra tile columns of that mode
  int32_t custom_widescreen;  // [mods.widescreen] enabled
  int32_t custom_aspect;      // [mods.widescreen] aspect: 0 fit, 1 16:9, 2 21:9, 3 32:9
  int32_t presentation_rate;  // [video] 0 off, 120, 144, -1 display refresh
  int32_t volume;             // [audio] 0..100
  int32_t frequency;          // [audio] output rate in Hz
  int32_t bypass_filter;      // [audio] 1: hardware low-pass filters bypassed
  int32_t skip_launcher;      // [launcher]
  int32_t rewind_enabled;     // [rewind] enabled
  int32_t rewind_depth;       // [rewind] depth (snapshots)
  int32_t rewind_interval;    // [rewind] interval (frames)
  int32_t diagnostics;        // [mods.diagnostics] enabled: bug-report replay
};
static_assert(sizeof(AppConfig) == 17 * 4);

enum : int32_t { kPadNone = 0, kPadButton = 1, kPadAxis = 2 };

struct PadBinding {
  int32_t kind;       // kPadNone, kPadButton, kPadAxis
  int32_t index;      // SDL game-controller button or axis
  int32_t direction;  // axis only: negative = minus side
};
static_assert(sizeof(PadBinding) == 12);

inline constexpr int kGenButtonCount = 12;
inline constexpr int kInputPortCount = 6;

struct PortBinding {
  int32_t device;    // bit 0 keyboard, bit 1 gamepad
  int32_t pad_type;  // 0 three-button, 1 six-button
  int32_t deadzone;
  int32_t key[kGenButtonCount];  // SDL scancodes, 0 = unbound
  PadBinding pad[kGenButtonCount];
};
static_assert(sizeof(PortBinding) == 51 * 4);

struct InputMap {
  PortBinding port[kInputPortCount];
};
static_assert(sizeof(InputMap) == 6 * 51 * 4);

// Button order of key[], pad[] and the names in the file.
inline constexpr const char* kGenKeyName[kGenButtonCount] = {"Up", "Down", "Left", "Right", "A", "B",
                                                             "C",  "Start", "X", "Y", "Z", "Mode"};
// Names of custom_aspect values 0..3.
inline constexpr const char* kCustomAspects[4] = {"fit", "16:9", "21:9", "32:9"};

inline constexpr int kSettingsVersion = 2;

extern AppConfig g_app_config;
extern InputMap g_input_map;

// Defaults. The widescreen defaults come from the game's default mode; an
// invalid mode leaves custom widescreen off and says so.
void app_config_set_defaults(AppConfig* cfg, const char* default_widescreen_mode);
void input_map_set_defaults(InputMap* map);

// "adaptive"/"fit" 0, "16:9" 1, "21:9" 2, "32:9" 3, anything else -1.
int app_config_aspect_index(const char* text);
// Name of a custom_aspect value; "fit" outside 0..3.
const char* app_config_aspect_name(int index);
// Bounds of what a binding can name: SDL scancodes, game-controller buttons
// and axes.
inline constexpr int32_t kKeyScancodeLimit = 512;  // SDL_NUM_SCANCODES
inline constexpr int32_t kPadButtonLimit = 21;     // SDL_CONTROLLER_BUTTON_MAX
inline constexpr int32_t kPadAxisLimit = 6;        // SDL_CONTROLLER_AXIS_MAX
// Binding text "button:N", "axis:N[:-|:+]" or anything else (none). Returns 0
// for a number that does not parse or is outside the buttons or axes a game
// controller has, and for a side other than "+" or "-"; *out is then
// unchanged.
int app_config_parse_pad(const char* text, PadBinding* out);

// 1 when the file was opened and read (only keys found are overwritten),
// 0 when it could not be opened (records untouched). A file that exists but
// cannot be read (permissions, not a regular file, a read error) is reported
// with its path and reason, and app_config_save then refuses to replace it
// until a later load reads it. Lines longer than kSettingsLineMax characters
// are reported and ignored whole.
inline constexpr size_t kSettingsLineMax = 4096;
int app_config_load(const char* path);
// The reason the last load could not read an existing file; null when it
// could (or when there was no file).
const char* app_config_load_error();
// Whether the last load read a file older than kSettingsVersion, and the
// version it named (0 when absent).
int app_config_migrated();
// Whether the last load refused a value or brought one into range (each said
// on its own "[config]" line): start-up then writes the file back, so that
// it holds the values in use.
int app_config_corrected();
int app_config_settings_version();
// 1 when the file was replaced; 0 (with a message, the old file kept) when not.
int app_config_save(const char* path);
// Why the last app_config_save failed: "<path>: <the system's reason>"; empty
// after a save that succeeded.
const char* app_config_save_error();
// The whole new file content for the given old content (null: none). The
// writer's pure part, used by app_config_save.
char* app_config_render(const char* old_content, size_t old_len, size_t* out_len);  // malloc'd
// Re-read the file, keeping the five values the mod pages edit in memory.
void app_config_reload_preserving_mods(const char* path);
// app_config_save, then (only on success) the game layer's options save;
// options given for this run are written with the values the file had
// (app_config_put_stored).
int runner_save_settings(const char* path);
// Hand the video settings to the game layer's video hooks.
void app_config_apply_video(const RunnerVideoHooks* hooks);

// Settings given for one run (--volume, --widescreen) are in use but not
// stored: the file keeps its values for them until the user changes the
// setting itself. The fields of such settings:
enum : uint32_t {
  kRunOnlyVolume = 1u << 0,
  kRunOnlyCustomWidescreen = 1u << 1,
  kRunOnlyCustomAspect = 1u << 2,
};
// The run's volume (0..100) is used from now on; the stored one is kept.
void app_config_use_run_volume(int32_t volume);
// The run's widescreen mode ("off", "fit", a ratio): custom_widescreen is on
// unless it is "off", custom_aspect follows a mode app_config_aspect_index
// knows; the stored values of the fields it changes are kept.
void app_config_use_run_widescreen(const char* mode);
// The fields that hold a run's value now (kRunOnly* bits).
uint32_t app_config_run_only();
// The user changed these settings: their values in use are stored from now on.
void app_config_store_run_values(uint32_t fields);
// Puts the kept stored values of the run-only fields into cfg (what a save
// that must not store the run's options writes).
void app_config_put_stored(AppConfig* cfg);
// Forgets every run-only field (start of a run, tests).
void app_config_reset_run_only();

// Last-ROM file: one line holding the ROM path. rom_cfg_write ignores a null
// or empty ROM path; returns 1 when written. rom_cfg_read fills buf (600
// bytes) with the trimmed first line and returns 1 when it is non-empty.
inline constexpr size_t kRomCfgBufSize = 600;
int rom_cfg_write(const char* path, const char* rom_path);
// Why the last rom_cfg_write failed to replace its file (the system's reason,
// without the name); empty after one that succeeded or had nothing to write.
const char* rom_cfg_write_error();
int rom_cfg_read(const char* path, char* buf);

// Replace a regular file (or create it) with data: temporary file in the same
// directory, write, fsync, rename, fsync of the directory. On failure returns
// 0, leaves the old file as it was and puts the reason in err.
int runner_replace_file(const char* path, const void* data, size_t len, char* err, size_t err_size);
