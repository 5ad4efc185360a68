// The keyboard binding files of the profiles that keep keybinds.ini: the PSX
// layout (five players, 24 keys, primary and alternate), the NES layout (four
// players of 8 keys, light gun, twelve camera keys) and the generic layout
// (two players of 16 buttons) of every profile without a store of its own.
#pragma once

#include <cstdint>

// PSX
extern int32_t s_psx_binds[5][24];
extern int32_t s_psx_binds_alt[5][24];
extern int s_psx_binds_init;
extern const char* const kPsxKbKeyName[24];
extern const int32_t kPsxDefaults[24];
void vui_psx_binds_init(const char* path);
int psx_kb_write_ini(const char* path);  // 1 when written
int32_t psx_kb_name_to_scancode(const char* name);

// NES
extern int32_t s_nes_binds[4][8];
extern int32_t s_nes_camera_binds[12];
extern int s_nes_camera_seen[12];
extern int s_nes_zapper_mouse;
extern int s_nes_zapper_crosshair;
extern int s_nes_binds_init;
extern const char* const kNesKbKeyName[8];
extern const char* const kNesCameraKeyName[12];
extern const int32_t kNesDefaultsP1[8];
extern const int32_t kNesDefaultsP2[8];
extern const int32_t kNesCameraDefaults[12];
void vui_nes_binds_init(const char* path);
void nes_kb_load_ini(const char* path);
int32_t nes_kb_name_to_scancode(const char* name);

// Generic ("keybinds.ini" in the working folder, always)
struct GenericButton {
  const char* name;
  int position;  // in a player's row of s_binds
};
extern int32_t s_binds[2][16];
extern const GenericButton s_buttons[16];
void vantorui_keybinds_init();
int vantorui_keybinds_save();  // 1 when written
// The generic store back to its program-start values (tests).
void vantorui_keybinds_defaults();
