// The launcher's entry: the one door between the runner and the launcher.
// run_vantor_launcher builds the launcher's records from the host table
// (launcher/launcher_host.h), runs the window, and hands the user's choices
// back to the runner.
#pragma once

#include <cstddef>

struct LauncherConfig;
struct LauncherPlatform;
struct LauncherModel;
struct LauncherTheme;

// Results: 0 play (out pointer at the chosen path), 1 quit, 2 no window
// (picker self-test, or the window could not open), 3 relaunch requested by
// a preparation job, 4 the host takes over the launch (disc hand-off), 5 quit
// with the user's choices not stored (the settings could not be saved).
inline constexpr int kLauncherQuitUnsaved = 5;
int run_vantor_launcher(const char* title, char* rom_path, const char** out_rom_path, const char* settings_path,
                        const char* last_rom_path);

// The relaunch target of result 3 (empty otherwise).
extern char g_last_relaunch_exe[512];

// A window dimension from the window-size file: a decimal number 200..16384
// followed by nothing but white space; 0 otherwise.
int launcher_window_dimension(const char* text);

// Writes "<record>.status": {"ok":true} or {"ok":false,"why":"..."} with
// control bytes as spaces and quotes and backslashes escaped. An empty record
// path writes nothing.
void handoff_status(const char* record_path, bool ok, const char* why);

// The desktop picker the self-test asks (VANTOR_UI_PICKER_SELFTEST): the
// desktop's zenity or kdialog. Unset entries count as no picker.
struct LauncherSelftestPicker {
  bool (*available)();
  // Opens an open-file dialog; the picked path lands in `out`. Returns the
  // picker's result code (1 picked), -1 when no picker answered.
  int (*open)(const char* title, char* out, size_t out_size);
};
extern LauncherSelftestPicker g_launcher_selftest_picker;

// Replaceable steps of the window path, for tests that run the entry without
// a display or with a scripted loop. Null members use the real ones.
struct LauncherEntrySeams {
  bool (*platform_open)(LauncherPlatform* p, const char* title, int logical_width, int logical_height);
  int (*backend_run)(LauncherPlatform* p, LauncherModel* model, const LauncherTheme* theme);
  // Changes the game's configuration once it is built (a test program's
  // named configurations: other capabilities, another system profile).
  void (*configure)(LauncherConfig* config);
};
void launcher_entry_set_seams_for_test(const LauncherEntrySeams* seams);
