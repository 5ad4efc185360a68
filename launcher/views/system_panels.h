// The settings panels of the other consoles: "system" (BIOS choice and the
// FMV optimisation), "input" (multitap, virtual stylus), "solar" (the
// cartridge light sensor) and "hotkeys" (host shortcuts and their rebinding).
// Each registry draw opens its own bordered, content-fitted child.
#pragma once

#include <cstddef>
#include <cstdint>

struct LauncherModel;
struct LauncherTheme;

// The hotkey rows; the index is the bit of the profile's hotkey_mask.
extern const char* const kHotkeyNames[20];

bool avail_system(const LauncherModel* model);
bool avail_input(const LauncherModel* model);
bool avail_solar(const LauncherModel* model);

void panel_system_draw(LauncherModel* model, const LauncherTheme* theme);
void panel_input_draw(LauncherModel* model, const LauncherTheme* theme);
void panel_solar_draw(LauncherModel* model, const LauncherTheme* theme);
void panel_hotkeys_draw(LauncherModel* model, const LauncherTheme* theme);

// Panel bodies, drawn inside the containers above.
void draw_system_controls(LauncherModel* model, const LauncherTheme& theme);
void draw_solar_controls(LauncherModel* model, const LauncherTheme& theme);

// The rows the hotkeys panel shows: the profile's mask (2047 without a
// profile) with the solar rows and "Open launcher" when the host offers them.
uint32_t hotkey_row_mask(const LauncherModel* model);
// Columns of the hotkeys table for an available width: width / 280, 1..3.
int hotkey_columns(float width);
// A typed postal code or country as stored: leading and trailing spaces and
// tabs dropped, at most size - 1 characters.
void solar_trim_copy(const char* typed, char* out, size_t size);
