// The binds operations: the one interface through which the launcher shell
// and the views load, change, reset and show bindings. Each operation looks
// at the model's console profile and goes to that profile's store; the texts
// every view shows (key, alternate, pad, camera and hotkey texts) are built
// here and only read by the views. Players are numbered from 1, rows from 0;
// out-of-range players or rows do nothing. UI thread only.
#pragma once

#include <cstdint>

struct LauncherModel;

// Path of config.ini (hotkeys, SNES pad lists); null or empty: "config.ini".
extern const char* g_launcher_config_path;
// The keybinds path (declared with the Duravur store): the profile's keyboard
// file; null or empty: the profile's default name.

inline constexpr int kHotkeyCount = 20;
extern const char* const kHotkeyKey[kHotkeyCount];
extern const char* const kHotkeyDef[kHotkeyCount];

// Stores both paths, loads the profile's store, builds every player's texts,
// the camera texts and the hotkey texts ("KeyMap" of config.ini).
void launcher_binds_load(LauncherModel* model, const char* config_path, const char* keybinds_path);

void launcher_binds_set_button(LauncherModel* model, int player, int row, int32_t code);
void launcher_binds_set_button_slot(LauncherModel* model, int player, int row, int slot, int32_t code);
void launcher_binds_set_field(LauncherModel* model, int player, int row, int slot, int32_t kind, int32_t code);
void launcher_binds_set_pad_button(LauncherModel* model, int player, int row, int32_t kind, int32_t index,
                                   int32_t direction);
void launcher_binds_reset_player(LauncherModel* model, int player);
void launcher_binds_set_camera(LauncherModel* model, int action, int32_t code);
void launcher_binds_refresh_camera(LauncherModel* model);
void reload_player_display(LauncherModel* model, int player);

int is_psx_profile(const LauncherModel* model);
int is_snes_profile(const LauncherModel* model);

// "input.ini" beside the keybinds path; each returns its own static buffer.
const char* psx_input_ini_path();
const char* n64_input_ini_path();

// The config.ini path in force (g_launcher_config_path or "config.ini").
const char* launcher_binds_config_path();
// Key text rule: 0 "(unbound)", 513..517 "Mouse1".."Mouse5", else SDL's
// scancode name ("(unbound)" when empty); cut to 31 characters.
void binds_key_text(int32_t code, char out[32]);
// The N64 table entry's text.
void binds_n64_entry_text(int32_t kind, int32_t code, char out[32]);
