// The SNES profile's game-controller bindings, kept in the SNES runner's
// config.ini: section "GamepadMap" holds each player's order list (key
// "Controls" for player 1, "ControlsP2" for player 2: twelve controller
// names, comma separated, in the runner's order Up, Down, Left, Right,
// Select, Start, A, B, X, Y, L, R), and sections "Controller.<guid>" keep a
// list, a dead zone and a name per pad the user has set up.
#pragma once

#include <cstddef>
#include <cstdint>

struct LauncherModel;

inline constexpr int kSnesOrderLength = 12;
extern const char* const kSnesGamepadDefaultControls[kSnesOrderLength];
extern const int kSnesUiToGamepadConfig[kSnesOrderLength];

// Player index 1 is player 2 ("ControlsP2"); every other index is player 1.
void snes_gamepad_read_config_order(int player_index, char out[kSnesOrderLength][48]);
void snes_gamepad_write_config_order(int player_index, const char list[kSnesOrderLength][48]);
void snes_gamepad_reset_player(int player_index);
// Binds one UI row from a pad input (kind 0 unbind, 1 button, 2 axis).
void snes_gamepad_set_button(LauncherModel* model, int player_index, int row, int32_t kind, int32_t index,
                             int32_t direction);
void snes_gamepad_label(const char* name, char out[32]);
// One key of the pad's "Controller.<guid>" section; 1 when a non-empty value
// was found (out empty otherwise).
int snes_profile_get(const char* guid, const char* key, char* out, size_t size);
// Puts the chosen pad's stored profile in force for player 1 or 2.
void launcher_binds_apply_snes_pad_profile(LauncherModel* model, int player);
// The twelve UI rows' pad texts of a player from its order list.
void snes_pad_texts(int player_index, char (*pad_texts)[32]);
