/*
 * Answers what the launcher model currently allows and carries out its smaller actions on
 * settings, captures and save files. A capture is armed with a button and a target device, then
 * the key or pad setter stores the code through store_capture; map-all repeats this over a fixed
 * button order, one advance call per step. The inspections and the password reload clear their
 * result or its valid flag first, so a failure does not pass off old data as current. The save
 * import reports through status_text, which is empty after a success.
 */
#include "launcher/shell/model_actions.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/netplay_callbacks.h"
#include "launcher/shell/content_select.h"
#include "state/engine_work.h"

// Indexed by map_all_step; each of the buttons 0 to 23 appears once, so step 4 asks for button 16.
// The first entry must stay 0, because launcher_model_begin_map_all arms button 0 without reading
// the table.
const int32_t kPsxGamepadBindOrder[24] = {0, 1, 2, 3, 16, 17, 18, 19, 6, 5, 7, 4,
                                          20, 21, 22, 23, 8, 9, 10, 11, 14, 15, 12, 13};

namespace {

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

bool is_psx(const LauncherModel* model) { return model->profile && std::strcmp(model->profile->id, "psx") == 0; }

bool disc_based(const LauncherModel* model) { return model->profile && model->profile->disc_platform == 1; }

// Whether player p's captures go to the pad: a gamepad source with a known pad.
bool capture_targets_pad(const LauncherModel* model) {
  const int p = clamp(model->capture_player, 0, 7);
  return model->settings.source[p] == 2 && model->settings.pad_guid[p][0] != 0;
}

// Clearing capture_assist makes store_capture write to the player's binding row instead of the
// assist slots.
void arm_capture(LauncherModel* model, int32_t button, bool pad) {
  model->capture_active = 1;
  model->capture_button = button;
  model->capture_release_wait = 1;
  model->capture_assist = 0;
  model->capture_pad = pad;
}

// Buttons a player's binding row holds: the pad mode the player's pad type
// selects, else the profile's pad.
int32_t player_button_count(const LauncherModel* model) {
  const SystemProfile* profile = model->profile;
  if (!profile) return 12;
  int32_t n = profile->pad_button_count;
  if (profile->pad_modes && profile->pad_mode_count > 0) {
    const int32_t type = model->settings.six_button[model->capture_player == 0 ? 0 : 1];
    for (int32_t i = 0; i < profile->pad_mode_count; ++i)
      if (profile->pad_modes[i].value == type) {
        n = profile->pad_modes[i].button_count;
        break;
      }
  }
  // A binding row has 24 entries, so a larger count from the profile must not get through.
  return clamp(n, 0, 24);
}

// Writes the code to an assist slot or to the capturing player's row. An index out of range is
// dropped silently, and the capture itself stays active, so ending it or advancing is up to the
// caller.
void store_capture(LauncherModel* model, int32_t value, int32_t (*bindings)[24], int32_t* assist) {
  const int32_t button = model->capture_button;
  if (model->capture_assist) {
    if (button >= 0 && button < clamp(model->assist_binding_count, 0, 8)) assist[button] = value;
    return;
  }
  const int32_t player = model->capture_player;
  if (player < 0 || player > 7) return;
  if (button >= 0 && button < player_button_count(model)) bindings[player][button] = value;
}

// Accepts both separators, so "a\b/c.sav" gives "c.sav"; a path ending in a separator gives an
// empty name.
const char* file_name_of(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

}  // namespace

// Each step multiplies by 33 modulo 256 and mixes in the next digit. Digits starting 1, 2 give
// 0x9A ^ 1 = 0x9B, then 0x9B * 33 = 0xFB in the low byte, and 0xFB ^ 2 = 0xF9. Since 33 is odd, no
// step loses information, so changing any single digit changes the result.
uint8_t lm_password_check(const uint8_t digits[12]) {
  uint8_t h = uint8_t(digits[0] ^ 0x9A);
  for (int i = 1; i < 12; ++i) h = uint8_t(uint8_t(h * 33) ^ digits[i]);
  return h;
}

// Each test can only refuse. Disc content is refused for verdicts 0 and 3, which is looser than
// the verdict of exactly 1 needed for mods and netplay. Other content must be verified only if a
// fingerprint is known for it; without one it may start unchecked.
bool launcher_model_can_launch(const LauncherModel* model) {
  if (!model) return false;
  if (!model->rom_selected || std::strcmp(model->rom_size_text, "--") == 0) return false;
  if (model->has_rom_patch && model->settings.rom_patch_enabled && !model->settings.rom_patch_path[0]) return false;
  if (disc_based(model)) {
    if (model->disc_verdict == 0 || model->disc_verdict == 3) return false;
  } else if (launcher_model_rom_has_fingerprint(model) && model->rom_verdict != kRomVerdictVerified) {
    return false;
  }
  if (model->bios_needed && !model->bios_ok) return false;
  return !model->job_running;
}

// Content that is not disc based can open the page with no ROM selected; a disc must be selected
// and have verdict 1.
bool launcher_model_can_open_mods(const LauncherModel* model) {
  if (!model || model->disc_handoff || model->job_running) return false;
  if (!disc_based(model)) return true;
  return model->rom_selected && model->rom_path[0] && model->disc_verdict == 1;
}

// The limits apply in turn. On psx, four players without a multitap give 2 ports, and a pak_count
// of 1 lowers that to 1 unless the profile has a pak per player. With a multitap and a pak per
// player, six players end at the final limit of 4.
int32_t launcher_model_pak_ports(const LauncherModel* model) {
  if (!model) return 0;
  int32_t n = clamp(model->players, 1, 8);
  if (n > 2 && is_psx(model) && !model->settings.multitap) n = 2;
  if (!(model->profile && model->profile->pak_per_player) && n > model->pak_count) n = model->pak_count;
  return clamp(n, 0, 4);
}

// A positive mode forces the port on and a negative one forces it off; 0 decides by whether a path
// is set.
bool launcher_model_tpak_enabled(const LauncherModel* model, int port) {
  if (!model || port < 0 || port >= launcher_model_pak_ports(model)) return false;
  const int32_t kind = model->settings.tpak_mode[port];
  if (kind != 0) return kind > 0;
  return model->settings.tpak_paths[port][0] != 0;
}

void lm_inspect_tpak(LauncherModel* model, int port) {
  if (!model || port < 0 || port > 3) return;
  std::memset(&model->tpak_info[port], 0, sizeof model->tpak_info[port]);
  model->tpak_info_valid[port] = 0;
  const char* image = model->settings.tpak_paths[port];  // the cartridge
  if (!model->tpak_inspect || !image[0]) return;
  const char* rom = model->settings.tpak_rom_paths[port];  // its save
  if (model->tpak_inspect(image, rom[0] ? rom : nullptr, &model->tpak_info[port], 0)) {
    model->tpak_info_valid[port] = 1;
  } else {
    // The callback may have filled part of the struct before failing, so it is cleared again.
    std::memset(&model->tpak_info[port], 0, sizeof model->tpak_info[port]);
  }
}

// memcard_state_bits is not reset on failure, so it may be read only while memcard_inspected is 1.
void lm_inspect_memcard(LauncherModel* model, int slot) {
  if (!model || slot < 0 || slot > 1) return;
  model->memcard_inspected[slot] = 0;
  model->memcard_formatted[slot] = 0;
  const char* path = model->settings.memcard_paths[slot];
  if (!model->memcard_inspect || !path[0]) return;
  uint8_t result[24] = {};
  if (!model->memcard_inspect(path, result)) return;
  int32_t formatted;
  // The first four result bytes are an int32_t in native byte order; memcpy avoids a misaligned
  // read from the byte array.
  std::memcpy(&formatted, result, sizeof formatted);
  model->memcard_formatted[slot] = formatted != 0;
  // Result bytes 8 to 22 are fifteen flags packed into bits 0 to 14. If only bytes 8 and 10 are
  // nonzero, the value is 5.
  uint16_t bits = 0;
  for (int i = 0; i < 15; ++i)
    if (result[8 + i]) bits = uint16_t(bits | (1u << i));
  model->memcard_state_bits[slot] = bits;
  model->memcard_inspected[slot] = 1;
}

// The result stays within 2 to 8. A callback answer of 12 becomes 8, while an answer of 1 or less
// is ignored in favour of the model's player count, and that in turn gives way to 2.
int32_t launcher_model_netplay_room_max_players(const LauncherModel* model, int arg) {
  if (!model) return 2;
  const VantorLauncherCNetplayCallbacks* table = model->netplay_callbacks;
  if (model->netplay_enabled && table && table->room_max_players_for) {
    const int answer = table->room_max_players_for(table->user_data, arg);
    if (answer > 1) return answer < 8 ? answer : 8;
  }
  if (model->players > 1) return model->players < 8 ? model->players : 8;
  return 2;
}

bool launcher_model_netplay_disc_ready(const LauncherModel* model) {
  if (!model) return false;
  if (!model->profile || model->profile->disc_platform != 1) return true;
  return model->rom_selected && model->disc_verdict == 1 && model->disc_track_count != 0 && model->disc_title[0];
}

const char* launcher_model_netplay_disc_text(const LauncherModel* model, const char* fallback) {
  return model && model->disc_note[0] ? model->disc_note : fallback;
}

void launcher_model_begin_map_all(LauncherModel* model) {
  if (!model || !is_psx(model)) return;
  model->map_all_step = 0;
  model->map_all_active = 1;
  model->map_all_pad = 0;
  if (model->profile->pad_button_count > 0) arm_capture(model, 0, capture_targets_pad(model));
}

void launcher_model_map_all_advance(LauncherModel* model) {
  if (!model || !model->map_all_active) return;
  // Steps run from 0 to 23; the call after the last one ends the sequence and the capture
  // together.
  if (++model->map_all_step > 23) {
    model->map_all_active = 0;
    model->map_all_pad = 0;
    model->capture_active = 0;
    model->capture_pad = 0;
    model->map_all_step = 0;
    return;
  }
  const int32_t button = kPsxGamepadBindOrder[model->map_all_step];
  const int32_t count = model->profile ? model->profile->pad_button_count : 12;
  if (button < (count < 24 ? count : 24)) {
    // Worked out anew at each step, so a change of the player's source during the sequence takes
    // effect with the next button.
    model->map_all_pad = capture_targets_pad(model);
    arm_capture(model, button, model->map_all_pad);
  }
}

// Ignored while a pad capture is armed, just as the pad setter ignores key captures, so a code
// cannot land in the other device's table.
void launcher_model_set_captured_key(LauncherModel* model, int32_t scancode) {
  if (!model || !model->capture_active || model->capture_pad) return;
  store_capture(model, scancode, model->settings.key_bindings, model->settings.assist_keys);
}

void launcher_model_set_captured_pad(LauncherModel* model, int32_t code) {
  if (!model || !model->capture_active || !model->capture_pad) return;
  store_capture(model, code, model->settings.pad_bindings, model->settings.assist_pads);
}

// Sets source 2 together with the GUID, the pair capture_targets_pad tests, so later captures for
// this player go to the pad if the GUID is not empty.
void launcher_model_set_source(LauncherModel* model, int player, int32_t pad_instance, const char* pad_name,
                               const char* guid) {
  if (!model) return;
  const int p = clamp(player, 0, 7);
  model->pad_instance[p] = pad_instance;
  // Stored one higher, so instance 0 becomes 1 and remains distinct from a stored 0.
  model->settings.pad_id[p] = pad_instance + 1;
  model->settings.source[p] = 2;
  copy_str(model->pad_name[p], sizeof model->pad_name[p], pad_name ? pad_name : "Gamepad");
  copy_str(model->settings.pad_guid[p], sizeof model->settings.pad_guid[p], guid);
  // With a pad_modes table, six_button holds the value that selects a mode, so it is left alone in
  // that case.
  const bool has_modes = model->profile && model->profile->pad_modes && model->profile->pad_mode_count > 0;
  if (model->has_pad_type && model->pad_type_from_profile && !has_modes) model->settings.six_button[p] = 1;
}

void launcher_model_import_sram(LauncherModel* model, const char* path) {
  if (!model || !model->save_path || !model->save_path[0] || !path || !path[0]) return;
  const char* save = model->save_path;
  char* status = model->status_text;
  const size_t room = sizeof model->status_text;
  // Importing the save onto itself would only replace the backup with the same data.
  if (lm_same_file(path, save)) {
    std::snprintf(status, room, "%s is already the game's save; nothing was imported.", file_name_of(path));
    return;
  }
  // The chosen file is read before anything is written, so importing the
  // backup itself restores it.
  uint8_t* data = nullptr;
  size_t size = 0;
  switch (lm_read_file_bounded(path, kLmSaveImportMaxBytes, &data, &size)) {
    case LmRead::ok:
      break;
    case LmRead::too_large:
      std::snprintf(status, room, "%s is too large for a save file (over %llu MiB); nothing was imported.",
                    file_name_of(path), (unsigned long long)(kLmSaveImportMaxBytes >> 20));
      return;
    case LmRead::unreadable:
      std::snprintf(status, room, "Could not read %s; nothing was imported.", file_name_of(path));
      return;
  }
  // Without a readable save there is nothing to keep, and the import goes straight to the store.
  if (lm_path_readable(save)) {
    char backup[600];
    uint8_t* current = nullptr;
    size_t current_size = 0;
    const int n = std::snprintf(backup, sizeof backup, "%s.bak", save);
    const char* why = "the save could not be read";
    bool kept = false;
    // snprintf returns the length it needed, so a cut name is caught here. With ".bak" and the
    // terminator, a save path of up to 595 characters fits.
    if (n <= 0 || size_t(n) >= sizeof backup) {
      why = "the path is too long";
    } else if (lm_read_file_bounded(save, kLmSaveImportMaxBytes, &current, &current_size) == LmRead::ok) {
      kept = duravur_atomic_file_store(backup, current, current_size);
      if (!kept) why = duravur_atomic_store_reason();
    }
    // Still null when the path was too long, which free accepts.
    std::free(current);
    if (!kept) {
      std::free(data);
      std::snprintf(status, room, "Could not keep a copy of the current save as %s.bak (%s); nothing was imported.",
                    file_name_of(save), why);
      return;
    }
  }
  const bool stored = duravur_atomic_file_store(save, data, size);
  std::free(data);
  if (!stored) {
    std::snprintf(status, room, "Could not write the save file %s (%s); it was left as it was.", file_name_of(save),
                  duravur_atomic_store_reason());
    return;
  }
  status[0] = 0;
}

// The binary record takes precedence: once its path is set, a missing or invalid record leaves the
// text empty and the text file is not tried.
void launcher_model_password_reload(LauncherModel* model) {
  if (!model) return;
  model->password_text[0] = 0;
  const char* record_path = model->password_record_path;
  if (!record_path || !record_path[0]) {
    const char* text_path = model->password_text_path;
    if (!text_path || !text_path[0]) return;
    FILE* f = lm_open_regular_file(text_path);
    if (!f) return;
    char line[128];
    if (std::fgets(line, sizeof line, f)) {
      // Strips every trailing CR and LF, so lines ending in CRLF and LF give the same text.
      size_t n = std::strlen(line);
      while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
      copy_str(model->password_text, sizeof model->password_text, line);
    }
    std::fclose(f);
    return;
  }
  FILE* f = lm_open_regular_file(record_path);
  if (!f) return;
  uint8_t record[kLmPasswordRecordSize] = {};
  bool ok = model->password_record_offset <= 0 || std::fseek(f, model->password_record_offset, SEEK_SET) == 0;
  ok = ok && std::fread(record, 1, sizeof record, f) == sizeof record;
  std::fclose(f);
  // The 22 bytes are the magic at 0 to 7, the version at 8, the digits at 9 to 20 and the check
  // byte at 21.
  if (!ok || std::memcmp(record, kLmKvzPassMagic, 8) != 0 || record[8] != 1) return;
  const uint8_t* d = record + 9;
  // Digits are stored as numbers, not characters. The range test also keeps each one to a single
  // printed character, so the text is always 14 long with its two dashes.
  for (int i = 0; i < 12; ++i)
    if (d[i] < 1 || d[i] > 8) return;
  if (lm_password_check(d) != record[21]) return;
  std::snprintf(model->password_text, sizeof model->password_text, "%u%u%u%u-%u%u%u%u-%u%u%u%u", d[0], d[1], d[2],
                d[3], d[4], d[5], d[6], d[7], d[8], d[9], d[10], d[11]);
}
