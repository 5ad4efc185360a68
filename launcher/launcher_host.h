// Host table: the services the runner lends the launcher's entry. The runner
// fills g_launcher_host before it calls run_vantor_launcher; the launcher never
// includes a runner header. Function entries may be null (not offered).
#pragma once

#include <cstdint>

struct VantorLauncherCModProvider;
struct VantorLauncherCNetplayCallbacks;

// One input port as the runner keeps it.
struct VantorLauncherHostPort {
  int32_t device;    // bit 0 keyboard, bit 1 gamepad
  int32_t pad_type;  // 0 three-button, 1 six-button
  int32_t deadzone;
};

inline constexpr int kLauncherHostPorts = 6;

// The runner's settings the launcher shows and hands back.
struct VantorLauncherHostSettings {
  int32_t window_scale, fullscreen, linear_filter, widescreen, widescreen_cells;
  int32_t frequency, volume, skip_launcher, internal_scale;
  int32_t rewind_enabled, rewind_depth, rewind_interval;
  VantorLauncherHostPort port[kLauncherHostPorts];
};

inline constexpr int kLauncherHostButtons = 12;

// One pad button's game-controller binding, as the runner keeps it.
struct VantorLauncherHostPad {
  int32_t kind;       // 0 none, 1 game-controller button, 2 game-controller axis
  int32_t index;      // SDL game-controller button or axis number
  int32_t direction;  // axis: negative for the minus side; 0 for buttons and none
};
static_assert(sizeof(VantorLauncherHostPad) == 12);

// The runner's binding facts: button names in file order ("Up" .. "Mode") and
// each port's default keys and pads.
struct VantorLauncherHostInputDefaults {
  const char* button_name[kLauncherHostButtons];
  int32_t key[kLauncherHostPorts][kLauncherHostButtons];
  VantorLauncherHostPad pad[kLauncherHostPorts][kLauncherHostButtons];
};

struct VantorLauncherHost {
  // Copies of the runner's settings and input map, out and back in.
  void (*settings_get)(VantorLauncherHostSettings* out);
  void (*settings_put)(const VantorLauncherHostSettings* in);
  void (*reload_preserving_mods)(const char* settings_path);
  int (*save_settings)(const char* settings_path);  // non-zero when saved
  int (*rom_cfg_write)(const char* path, const char* rom_path);  // non-zero when written
  // Why the last save_settings or rom_cfg_write failed (the reason, without
  // the file's name); empty after one that succeeded.
  const char* (*write_error)();
  const char* (*exe_dir)();  // the running program's folder
  // Non-zero once a signal (SIGTERM, SIGINT, a hang-up) asked the program to
  // end. The window then ends as a quit that asks nothing: the choices are
  // stored where they can be, and a file that cannot be written is said on
  // standard error, not in the window. Null: the launcher learns of signals
  // only from SDL's quit event, as a window close.
  int (*stop_signal)();
  // The runner's button names and default bindings, copied out.
  void (*input_defaults)(VantorLauncherHostInputDefaults* out);
  // The runner's pad-text rule: "button:%d", "axis:%d:%c", any other text
  // none. 0 (and none) for a number that does not parse.
  int (*parse_pad)(const char* text, VantorLauncherHostPad* out);
  // The game's facts.
  const char* title;
  uint32_t rom_crc32;  // 0: no dump is accepted
  uint32_t rom_max_size;  // the largest file it reads as a dump (0: no limit)
  // The mod provider as start-up builds it for a settings file (may be null).
  VantorLauncherCModProvider* (*mod_provider)(const char* settings_path);
  // The netplay layer's table; this program has none.
  VantorLauncherCNetplayCallbacks* netplay;
};

extern VantorLauncherHost g_launcher_host;
