// The model's small queries and actions: whether Play may be pressed and the
// mods page opened, controller-pak ports and their inspections, the netplay
// room size, binding capture (one button or the map-all sequence), giving a
// player a gamepad, importing a save file and showing a stored password.
#pragma once

#include <cstddef>
#include <cstdint>

#include "launcher/shell/launcher_model.h"

// Button indices of the psx pad in map-all order: the d-pad, the left stick,
// the four face buttons, the right stick, L1 L2 R1 R2, Start, Select, L3, R3.
extern const int32_t kPsxGamepadBindOrder[24];

// The binary password record: magic, version, twelve digits 1..8, check byte.
inline constexpr uint8_t kLmKvzPassMagic[8] = {'K', 'V', 'Z', 'P', 'A', 'S', 'S', 0};
inline constexpr size_t kLmPasswordRecordSize = 22;
// The record's check byte over the twelve digits.
uint8_t lm_password_check(const uint8_t digits[12]);

// The largest file the save import takes; no console's battery save comes near it.
inline constexpr uint64_t kLmSaveImportMaxBytes = 16ull << 20;

bool launcher_model_can_launch(const LauncherModel* model);
bool launcher_model_can_open_mods(const LauncherModel* model);
int32_t launcher_model_pak_ports(const LauncherModel* model);
bool launcher_model_tpak_enabled(const LauncherModel* model, int port);
void lm_inspect_tpak(LauncherModel* model, int port);
void lm_inspect_memcard(LauncherModel* model, int slot);
int32_t launcher_model_netplay_room_max_players(const LauncherModel* model, int arg);
// The disc-ready test of the netplay views: always true unless the content is
// a disc set; then a disc is selected, verified, has tracks and an identity.
bool launcher_model_netplay_disc_ready(const LauncherModel* model);
// The sentence shown when that test fails: the disc's verdict note, or
// `fallback` when the note is empty.
const char* launcher_model_netplay_disc_text(const LauncherModel* model, const char* fallback);

void launcher_model_begin_map_all(LauncherModel* model);
void launcher_model_map_all_advance(LauncherModel* model);
void launcher_model_set_captured_key(LauncherModel* model, int32_t scancode);
void launcher_model_set_captured_pad(LauncherModel* model, int32_t code);
void launcher_model_set_source(LauncherModel* model, int player, int32_t pad_instance, const char* pad_name,
                               const char* guid);

// Replaces the game's save with a copy of `path`. The chosen file is read
// whole first; an existing save is kept as "<save>.bak" and the import stops
// when that copy fails; the save is written through the safe store. Refusals
// and failures leave their reason in status_text.
void launcher_model_import_sram(LauncherModel* model, const char* path);
void launcher_model_password_reload(LauncherModel* model);
