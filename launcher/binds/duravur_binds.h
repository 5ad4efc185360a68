// The Duravur profile's binding store: four players' keys and pad bindings,
// kept in the runner's own settings.ini sections "[input.p1]".."[input.p4]"
// (the sections the game reads when it starts). Button names and defaults are
// the runner's, reached through the host table.
#pragma once

#include <cstdint>
#include <string>

#include "launcher/launcher_host.h"

inline constexpr int kDuravurPlayers = 4;
inline constexpr int kDuravurButtons = kLauncherHostButtons;

// The store's file: the keybinds path handed to the binding load (this
// program's settings.ini); "settings.ini" in the working folder when null or empty.
extern const char* g_launcher_keybinds_path;

// Defaults, then the file (every call reloads); sets the loaded flag.
void duravur_binds_load();
// Loads once when not loaded yet (the first step of every other operation).
void duravur_binds_ensure_loaded();
// Forgets what was loaded (the next operation loads again).
void duravur_binds_unload();

// Fills the store's entries the file's player sections name; others keep
// their values. A key code that does not parse is noted and keeps its entry;
// a pad value that is none of the written forms is noted and made unbound.
void gen_load_ini(const char* path);
// Rewrites player `player` (0..3)'s 24 binding lines of its section, keeping
// every other line. 1 when written; 0 when the file was left as it was, with
// the reason in `why` when given.
int gen_write_player(const char* path, int player, std::string* why = nullptr);
// The display text of one pad binding (at most 31 characters).
void duravur_pad_label(int32_t kind, int32_t index, int32_t direction, char out[32]);

// Players 1 and 2, rows 0..11; anything else does nothing. Each stores the
// value, rewrites the player's section and, given the player's text table,
// sets the row's text. 1 when the file was written. When it could not be
// written the entries keep what the file holds, the texts show that, and
// binds_save_error() says which file and why.
int duravur_bind_key(int player, int row, int32_t code, char (*key_text)[32]);
int duravur_bind_pad(int player, int row, int32_t kind, int32_t index, int32_t direction, char (*pad_text)[32]);
// The player's keys and pads back to the runner's defaults, written, shown.
int duravur_reset_player(int player, char (*key_text)[32], char (*pad_text)[32]);
// Rows 0..11 of player 1..8's key and pad texts (players 5..8: "(unbound)").
void duravur_display_player(int player, char (*key_text)[32], char (*pad_text)[32]);

// The store's current values (player 0..3), for the views and tests.
int32_t duravur_key(int player, int row);
VantorLauncherHostPad duravur_pad(int player, int row);
