/*
 * Routes the launcher's binding changes to the key and pad stores of the current system and keeps
 * the model's display texts in step with them. The profile's id picks the store; profiles without
 * a special case use the generic two-player key table. A change typically goes into the table in
 * memory first, then into the file, and last into the model's labels. `launcher_binds_load` sets
 * the file paths and fills the stores, while most setters initialise a store that is not yet
 * loaded. Players are counted from 1 here, but the tables and model arrays start at 0.
 */
#include "launcher/binds/binds_ops.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/binds/binds_text.h"
#include "launcher/binds/config_lines.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher/binds/n64_gb_files.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/binds/psx_pad_sources.h"
#include "launcher/binds/snes_pads.h"
#include "launcher/shell/ini_kv_write.h"
#include "launcher/shell/launcher_model.h"

// Null until `launcher_binds_load` points it at the string kept below. Readers go through
// `launcher_binds_config_path`, which handles null and empty.
const char* g_launcher_config_path = nullptr;

// The position of a name ties it to the default in `kHotkeyDef` and to the label in
// `hotkey_labels`, so the lists must be changed together.
const char* const kHotkeyKey[kHotkeyCount] = {
    "Fullscreen",   "Reset",      "Pause",         "PauseDimmed", "Turbo",     "WindowBigger", "WindowSmaller",
    "VolumeUp",     "VolumeDown", "DisplayPerf",   "ToggleRenderer", "SolarBrighter", "SolarDimmer", "SolarLive",
    "Rewind",       "SaveStateMenu", "OpenLauncher", "TurboToggle", "QuickSave", "QuickLoad"};
const char* const kHotkeyDef[kHotkeyCount] = {"Alt+Return", "Ctrl+R", "Shift+P", "P",      "Tab",   "",     "",
                                              "Keypad +",   "Keypad -", "F",     "R",      "",      "",     "",
                                              "F8",         "F7",     "Ctrl+L",  "F9",     "F5",    "Shift+F5"};

namespace {

// The paths live here; the pointers the stores read point into them.
std::string s_config_path, s_keybinds_path;

// Generic rows to the generic store's buttons.
constexpr int kKbIndexSnes[12] = {8, 9, 10, 11, 0, 1, 2, 3, 4, 5, 6, 7};
// Ten rows instead of twelve: the store's buttons 2 and 3 have no row here. Row 6 therefore means
// button 4, where the table above gives button 2.
constexpr int kGbaKbIndex[10] = {8, 9, 10, 11, 0, 1, 4, 5, 6, 7};
// Generic defaults of buttons a..r2 (l3 and r3 keep their values).
constexpr int32_t kGenericDefaults[14] = {27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79, 20, 8};

const char* id_of(const LauncherModel* m) { return m && m->profile && m->profile->id ? m->profile->id : nullptr; }
// False for a null model, a missing profile or a missing id, so the checks built on it need no
// null test of their own.
bool is(const LauncherModel* m, const char* id) {
  const char* own = id_of(m);
  return own && std::strcmp(own, id) == 0;
}
bool is_gb(const LauncherModel* m) { return is(m, "gb") || is(m, "gbc"); }

// Cuts longer texts to 31 characters plus the terminator and turns null into an empty string.
// `out` must have room for 32 bytes.
void copy32(char out[32], const char* text) { std::snprintf(out, 32, "%s", text ? text : ""); }

// One path setting serves several systems whose files differ, so each passes its own file name for
// the case that the setting is null or empty.
const char* keybinds_or(const char* fallback) {
  return g_launcher_keybinds_path && *g_launcher_keybinds_path ? g_launcher_keybinds_path : fallback;
}
const char* psx_kb_path() { return keybinds_or("keybinds.ini"); }
const char* nes_kb_path() { return keybinds_or("keybinds.ini"); }
const char* n64_cfg_path() { return keybinds_or("input.cfg"); }
const char* gb_prefs_path() { return keybinds_or("runtime_prefs.ini"); }

void ensure_psx() {
  // The flag keeps a later call from initialising the store again. `launcher_binds_load` calls the
  // init directly, so a new path is read even if the store was already set up.
  if (!s_psx_binds_init) vui_psx_binds_init(psx_kb_path());
}
void ensure_nes() {
  if (!s_nes_binds_init) vui_nes_binds_init(nes_kb_path());
}
void ensure_gb() {
  if (!s_gb_binds_init) vui_gb_binds_init(gb_prefs_path());
}
void ensure_n64() {
  if (n64_binds::s_init) return;
  n64_binds::load_file(n64_cfg_path());
  // The flag is set by hand after loading, both here and in `launcher_binds_load`.
  n64_binds::s_init = 1;
}

const char* input_ini_beside(char (&buf)[1024]) {
  const char* kb = g_launcher_keybinds_path;
  const char* slash = kb ? std::strrchr(kb, '/') : nullptr;
  if (!kb || !*kb || !slash) {
    std::snprintf(buf, sizeof buf, "input.ini");
  } else {
    // Copies the folder with its slash and adds the name. Example: in "/a/keys.ini" the last slash
    // is at index 2, so 3 characters are kept and the result is "/a/input.ini". Only '/' is
    // searched for, so a path without one gives a plain "input.ini".
    std::snprintf(buf, sizeof buf, "%.*sinput.ini", int(slash - kb + 1), kb);
  }
  return buf;
}

// A player's guid, or null when the player has none.
const char* guid_of(const LauncherModel* m, int player) {
  // Indexes without a range check, so callers must have checked that the player is 1 to 8.
  const char* g = m->settings.pad_guid[player - 1];
  return g[0] ? g : nullptr;
}

// Writes one NES key line (section "player%d").
void write_nes_key(int player, int row) {
  char section[16];
  std::snprintf(section, sizeof section, "player%d", player);
  // Takes the code from the table and not from a parameter, so the table entry must be set before
  // the call.
  launcher_ini_kv_write(nes_kb_path(), section, kNesKbKeyName[row],
                        kb_code_name(s_nes_binds[player - 1][row], false).c_str());
}

void generic_load() { vantorui_keybinds_init(); }

void generic_set(LauncherModel* m, int player, int row, int32_t code) {
  const bool gba = is(m, "gba");
  const int rows = gba ? 10 : 12;
  if (player < 1 || player > 2 || row < 0 || row >= rows) return;
  // Display rows and stored buttons are ordered differently. Row 4 is button 0 in both lists, but
  // row 6 is button 4 for "gba" and button 2 otherwise.
  const int button = gba ? kGbaKbIndex[row] : kKbIndexSnes[row];
  s_binds[player - 1][button] = code;
  vantorui_keybinds_save();
  binds_key_text(code, m->key_labels[player - 1][row]);
}

void generic_defaults(int player) {
  // Writes only the first 14 entries. The caller must have limited the player to 1 or 2.
  for (int b = 0; b < 14; ++b) s_binds[player - 1][b] = kGenericDefaults[b];
  vantorui_keybinds_save();
}

void load_hotkeys(LauncherModel* m) {
  // The defaults go in first, so a missing file, section or key leaves them in place, and the loop
  // below only overwrites what the file names.
  for (int i = 0; i < kHotkeyCount; ++i) copy32(m->hotkey_labels[i], kHotkeyDef[i]);
  BindsConfigLines lines;
  if (!binds_config_lines(launcher_binds_config_path(), false, &lines)) return;
  bool in_keymap = false;
  for (const std::string& line : lines) {
    // An empty line is no problem here: index 0 of an empty string gives the terminator.
    if (line[0] == '[') {
      const std::string name = binds_section_of(line);
      in_keymap = ieq(name.c_str(), name.size(), "KeyMap") != 0;
      continue;
    }
    if (!in_keymap) continue;
    std::string key, value;
    if (!binds_key_value(line, &key, &value)) continue;
    // A '#' starts a comment, so "F5 # note" becomes "F5". A value that is only a comment ends up
    // empty and counts as unbound.
    const size_t hash = value.find('#');
    if (hash != std::string::npos) value = binds_cut_blanks(value.substr(0, hash));
    for (int i = 0; i < kHotkeyCount; ++i) {
      // Names are compared without regard to case. The scan goes through the whole file, so if a
      // key appears twice in the section, the later line wins.
      if (!ieq(key.c_str(), key.size(), kHotkeyKey[i])) continue;
      const bool none = value.empty() || ieq(value.c_str(), value.size(), "None") ||
                        ieq(value.c_str(), value.size(), "(unbound)");
      copy32(m->hotkey_labels[i], none ? "(unbound)" : value.c_str());
    }
  }
}

}  // namespace

const char* launcher_binds_config_path() {
  return g_launcher_config_path && *g_launcher_config_path ? g_launcher_config_path : "config.ini";
}

void binds_key_text(int32_t code, char out[32]) {
  // The five mouse button codes come before the scancode lookup, because they share one number
  // space with the keys.
  if (code >= kMouseCodeFirst && code < kMouseCodeFirst + 5) return copy32(out, kMouseNames[code - kMouseCodeFirst]);
  // The range test keeps 0 and values beyond SDL's scancodes away from the lookup. They read
  // "(unbound)", as do scancodes for which SDL has no name.
  const char* name = code > 0 && code < SDL_NUM_SCANCODES ? SDL_GetScancodeName(SDL_Scancode(code)) : "";
  copy32(out, name && *name ? name : "(unbound)");
}

void binds_n64_entry_text(int32_t kind, int32_t code, char out[32]) {
  static const char* const kButtons[15] = {"A",  "B",  "X",  "Y",  "Back", "Guide", "Start", "L3",
                                           "R3", "LB", "RB", "D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right"};
  // Kinds 3 and 4 are the two directions of an axis and read these parallel lists. Example: kind 4
  // with code 1 is "L-Stick Up", kind 3 with code 1 "L-Stick Down". The triggers read the same in
  // both.
  static const char* const kPlus[6] = {"L-Stick Right", "L-Stick Down", "R-Stick Right", "R-Stick Down", "LT", "RT"};
  static const char* const kMinus[6] = {"L-Stick Left", "L-Stick Up", "R-Stick Left", "R-Stick Up", "LT", "RT"};
  switch (kind) {
    case 1: {
      const char* name = code > 0 && code < SDL_NUM_SCANCODES ? SDL_GetScancodeName(SDL_Scancode(code)) : "";
      if (name && *name)
        copy32(out, name);
      else
        std::snprintf(out, 32, "Key %d", code);
      return;
    }
    case 2:
      return copy32(out, code >= 0 && code < 15 ? kButtons[code] : "Button");
    case 3:
      return copy32(out, code >= 0 && code < 6 ? kPlus[code] : "Axis+");
    case 4:
      return copy32(out, code >= 0 && code < 6 ? kMinus[code] : "Axis-");
    case 5:
      std::snprintf(out, 32, "Btn %d", code);
      return;
    case 6:
      std::snprintf(out, 32, "Axis %d+", code);
      return;
    case 7:
      std::snprintf(out, 32, "Axis %d-", code);
      return;
    // Other kinds, such as the 0 of an empty entry, show a placeholder.
    default:
      return copy32(out, "\xE2\x80\x94");
  }
}

const char* psx_input_ini_path() {
  // The returned pointer stays valid, but each call rebuilds the text from the current keybinds
  // path. The N64 version has its own buffer, so the two do not overwrite each other.
  static char buf[1024];
  return input_ini_beside(buf);
}

const char* n64_input_ini_path() {
  static char buf[1024];
  return input_ini_beside(buf);
}

int is_psx_profile(const LauncherModel* model) { return is(model, "psx") ? 1 : 0; }
int is_snes_profile(const LauncherModel* model) { return is(model, "snes") ? 1 : 0; }

void launcher_binds_load(LauncherModel* model, const char* config_path, const char* keybinds_path) {
  if (!model) return;
  // The paths are copied, so the caller's strings need not outlive the call. The global pointers
  // are taken after the assignments, because assigning can move a string's memory.
  s_config_path = config_path ? config_path : "";
  s_keybinds_path = keybinds_path ? keybinds_path : "";
  g_launcher_config_path = s_config_path.c_str();
  g_launcher_keybinds_path = s_keybinds_path.c_str();
  if (is(model, "psx")) {
    vui_psx_binds_init(psx_kb_path());
    vui_pad_binds_init(&kPsxPadSpec, psx_input_ini_path());
    // Comes after the pad store has been initialised.
    launcher_binds_hydrate_psx_pad_names(model);
  } else if (!id_of(model)) {
    generic_load();
  } else if (is(model, "n64")) {
    n64_binds::load_file(n64_cfg_path());
    n64_binds::s_init = 1;
    vui_pad_binds_init(&kN64PadSpec, n64_input_ini_path());
  } else if (is(model, "nes")) {
    if (model->assist_bindings) {
      // With assist bindings the host's settings decide and no key file is opened. A value of 0 or
      // more counts as on, a negative one as off.
      model->nes_zapper_mouse = model->settings.nes_zapper_mouse_setting >= 0;
      model->nes_zapper_crosshair = model->settings.nes_zapper_crosshair_setting >= 0;
    } else {
      vui_nes_binds_init(nes_kb_path());
      model->nes_zapper_mouse = s_nes_zapper_mouse != 0;
      model->nes_zapper_crosshair = s_nes_zapper_crosshair != 0;
    }
  } else if (is(model, "duravur")) {
    duravur_binds_load();
  } else if (is_gb(model)) {
    vui_gb_binds_init(gb_prefs_path());
  } else {
    generic_load();
  }
  // Runs after the branch above, so the labels are built from the paths and stores just loaded.
  for (int p = 1; p <= 8; ++p) reload_player_display(model, p);
  launcher_binds_refresh_camera(model);
  load_hotkeys(model);
}

void launcher_binds_set_button(LauncherModel* model, int player, int row, int32_t code) {
  if (!model) return;
  // N64 entries carry a kind besides the code; 1 marks a keyboard key, and 0 picks the first slot.
  if (is(model, "n64")) return launcher_binds_set_field(model, player, row, 0, 1, code);
  if (is(model, "psx") || is_gb(model)) return launcher_binds_set_button_slot(model, player, row, 0, code);
  if (is(model, "nes")) {
    if (player < 1 || player > 4 || row < 0 || row > 7) return;
    ensure_nes();
    // The order matters: `write_nes_key` reads the code back from this table.
    s_nes_binds[player - 1][row] = code;
    write_nes_key(player, row);
    binds_key_text(code, model->key_labels[player - 1][row]);
    return;
  }
  if (is(model, "duravur")) {
    // The label array is passed only for players 1 and 2; for others null goes along, so no
    // address outside the array is formed.
    duravur_bind_key(player, row, code, player >= 1 && player <= 2 ? model->key_labels[player - 1] : nullptr);
    return;
  }
  generic_set(model, player, row, code);
}

void launcher_binds_set_button_slot(LauncherModel* model, int player, int row, int slot, int32_t code) {
  if (!model) return;
  if (is(model, "psx")) {
    if (player < 1 || player > 8 || row < 0 || row > 23) return;
    // Key tables exist for five players only. For 6 to 8 nothing is stored, and just the display
    // is reloaded.
    if (player <= 5) {
      ensure_psx();
      int32_t& primary = s_psx_binds[player - 1][row];
      int32_t& alternate = s_psx_binds_alt[player - 1][row];
      // A key sits in only one of a button's two slots; the newer place wins. Example: with
      // primary 4 and alternate 29, setting the alternate to 4 leaves primary 0 and alternate 4.
      // The same key on another button is not touched. Any slot other than 1 counts as the
      // primary.
      if (slot == 1) {
        alternate = code;
        if (code != 0 && primary == code) primary = 0;
      } else {
        primary = code;
        if (code != 0 && alternate == code) alternate = 0;
      }
      psx_kb_write_ini(psx_kb_path());
    }
    reload_player_display(model, player);
    return;
  }
  if (is_gb(model)) {
    if (player != 1 || row < 0 || row > 7) return;
    ensure_gb();
    // A slot or code outside these limits changes neither the table nor the file, and the reload
    // below then shows the old binding again.
    if ((slot == 0 || slot == 1) && code < 512) {
      // Here a key may serve one cell in the whole table, so the other 15 are searched and a match
      // is emptied. The index covers both dimensions: 5 is row 2, slot 1. Code 0 means empty and
      // may repeat.
      if (code != 0)
        for (int i = 0; i < 16; ++i)
          if (!(i / 2 == row && i % 2 == slot) && s_gb_binds[i / 2][i % 2] == code) s_gb_binds[i / 2][i % 2] = 0;
      s_gb_binds[row][slot] = code;
      gb_write_prefs(gb_prefs_path());
    }
    reload_player_display(model, 1);
  }
}

void launcher_binds_set_field(LauncherModel* model, int player, int row, int slot, int32_t kind, int32_t code) {
  if (!is(model, "n64") || player < 1 || player > 8 || row < 0 || row >= n64_binds::kInputs) return;
  ensure_n64();
  // Kind 1 is a key and goes to the keyboard table 0 whatever the player's source is. Other kinds
  // go to the pad table 1 if the player's source is 2.
  const int device = kind == 1 ? 0 : model->settings.source[player - 1] == 2 ? 1 : 0;
  if (slot == 0 || slot == 1) {
    n64_binds::s_binds[device][row][slot] = N64BindEntry{kind, code};
    n64_binds::save_file(n64_cfg_path());
  }
  // The tables are kept per device and not per player, so a change can show up in the labels of
  // all eight.
  for (int p = 1; p <= 8; ++p) reload_player_display(model, p);
}

void launcher_binds_set_pad_button(LauncherModel* model, int player, int row, int32_t kind, int32_t index,
                                   int32_t direction) {
  if (!model || player < 1 || player > 8) return;
  const char* guid = guid_of(model, player);
  if (is(model, "psx")) {
    // Pad bindings are filed under the device's guid, so without one there is nothing to store
    // them for.
    if (row < 0 || row > 23 || !guid) return;
    const char* path = psx_input_ini_path();
    vui_pad_binds_set(&kPsxPadSpec, path, guid, row, kind, index, direction);
    vui_pad_binds_remember(&kPsxPadSpec, path, guid, model->pad_name[player - 1]);
    // The label is read back from the store after the change, so the page shows what was really
    // recorded.
    vui_pad_binds_label(&kPsxPadSpec, path, guid, row, model->pad_labels[player - 1][row]);
    return;
  }
  if (is(model, "n64")) {
    if (row < 0 || row >= n64_binds::kInputs || !guid) return;
    const char* path = n64_input_ini_path();
    vui_pad_binds_set(&kN64PadSpec, path, guid, row, kind, index, direction);
    vui_pad_binds_remember(&kN64PadSpec, path, guid, model->pad_name[player - 1]);
    ensure_n64();
    // Translates the captured input into the N64 table's kinds: a button becomes 2, an axis 3 for
    // plus and 4 for minus. Example: kind 2, index 1, direction -1 becomes {4, 1}. Another kind
    // keeps the empty entry {0, -1}.
    N64BindEntry entry{0, -1};
    if (kind == 1)
      entry = N64BindEntry{2, index};
    else if (kind == 2)
      entry = N64BindEntry{direction == -1 ? 4 : 3, index};
    // The binding is held twice, per guid in the pad store and here in the pad table, which has no
    // player index. Only the first slot is written.
    n64_binds::s_binds[1][row][0] = entry;
    n64_binds::save_file(n64_cfg_path());
    vui_pad_binds_label(&kN64PadSpec, path, guid, row, model->pad_labels[player - 1][row]);
    return;
  }
  if (is(model, "snes")) {
    // The SNES pad functions count players from 0, the "duravur" ones below from 1.
    if (player <= 2) snes_gamepad_set_button(model, player - 1, row, kind, index, direction);
    return;
  }
  if (is(model, "duravur")) {
    if (player <= 2) duravur_bind_pad(player, row, kind, index, direction, model->pad_labels[player - 1]);
  }
}

void launcher_binds_reset_player(LauncherModel* model, int player) {
  if (!model) return;
  if (is(model, "n64")) {
    if (player < 1 || player > 8) return;
    ensure_n64();
    const char* guid = guid_of(model, player);
    // Resets the device the player uses: the pad's stored mapping together with pad table 1, or
    // else keyboard table 0.
    if (model->settings.source[player - 1] == 2 && guid) {
      vui_pad_binds_reset(&kN64PadSpec, n64_input_ini_path(), guid);
      std::memcpy(n64_binds::s_binds[1], n64_binds::kN64DefaultsPad, sizeof n64_binds::s_binds[1]);
    } else {
      std::memcpy(n64_binds::s_binds[0], n64_binds::kN64DefaultsKb, sizeof n64_binds::s_binds[0]);
    }
    n64_binds::save_file(n64_cfg_path());
    for (int p = 1; p <= 8; ++p) reload_player_display(model, p);
    return;
  }
  if (is(model, "psx")) {
    if (player < 1 || player > 8) return;
    if (const char* guid = guid_of(model, player)) {
      vui_pad_binds_reset(&kPsxPadSpec, psx_input_ini_path(), guid);
    } else if (player <= 5) {
      ensure_psx();
      std::memcpy(s_psx_binds[player - 1], kPsxDefaults, sizeof s_psx_binds[0]);
      // The defaults fill the primary slots only, so old alternates must be emptied or they would
      // stay active beside them.
      std::memset(s_psx_binds_alt[player - 1], 0, sizeof s_psx_binds_alt[0]);
      psx_kb_write_ini(psx_kb_path());
    }
    reload_player_display(model, player);
    return;
  }
  if (is(model, "nes")) {
    if (player < 1 || player > 8) return;
    if (player <= 4) {
      ensure_nes();
      for (int r = 0; r < 8; ++r) {
        // Only players 1 and 2 have default keys. Players 3 and 4 are set to 0, which means
        // unbound.
        s_nes_binds[player - 1][r] = player == 1 ? kNesDefaultsP1[r] : player == 2 ? kNesDefaultsP2[r] : 0;
        write_nes_key(player, r);
      }
    }
    reload_player_display(model, player);
    return;
  }
  // The remaining systems have tables for at most two players, and `generic_defaults` relies on
  // this check.
  if (player < 1 || player > 2) return;
  if (is(model, "duravur")) {
    // No label arrays are passed, since the reload at the end fills the display.
    duravur_reset_player(player, nullptr, nullptr);
  } else if (is_gb(model)) {
    if (player != 1) return;
    ensure_gb();
    // The whole table belongs to player 1, so both slots of all rows are replaced at once.
    std::memcpy(s_gb_binds, kGbDefaults, sizeof s_gb_binds);
    gb_write_prefs(gb_prefs_path());
  } else if (is(model, "snes")) {
    // A SNES reset covers the keys and the controller together.
    generic_defaults(player);
    snes_gamepad_reset_player(player - 1);
  } else {
    generic_defaults(player);
  }
  reload_player_display(model, player);
}

void launcher_binds_set_camera(LauncherModel* model, int action, int32_t code) {
  // Twelve camera actions, 0 to 11. `is` also catches a null model, so it must stay the first test
  // before the model is read.
  if (!is(model, "nes") || model->assist_bindings || action < 0 || action > 11) return;
  ensure_nes();
  s_nes_camera_binds[action] = code;
  launcher_ini_kv_write(nes_kb_path(), "camera", kNesCameraKeyName[action], kb_code_name(code, false).c_str());
  binds_key_text(code, model->camera_text[action]);
}

void launcher_binds_refresh_camera(LauncherModel* model) {
  if (!is(model, "nes") || model->assist_bindings) return;
  ensure_nes();
  // Has to go through the same twelve actions that `launcher_binds_set_camera` accepts.
  for (int a = 0; a < 12; ++a) binds_key_text(s_nes_camera_binds[a], model->camera_text[a]);
}

void reload_player_display(LauncherModel* model, int player) {
  // The pointers below index with `player - 1`, so the range must be checked before they are
  // formed.
  if (!model || player < 1 || player > 8) return;
  char (*keys)[32] = model->key_labels[player - 1];
  char (*alts)[32] = model->alt_labels[player - 1];
  char (*pads)[32] = model->pad_labels[player - 1];
  if (is(model, "psx")) {
    ensure_psx();
    const char* guid = model->settings.pad_guid[player - 1];
    for (int r = 0; r < 24; ++r) {
      // Players 6 to 8 have no key table. Passing 0 gives "(unbound)" and clears labels that might
      // be left from before.
      binds_key_text(player <= 5 ? s_psx_binds[player - 1][r] : 0, keys[r]);
      binds_key_text(player <= 5 ? s_psx_binds_alt[player - 1][r] : 0, alts[r]);
      vui_pad_binds_label(&kPsxPadSpec, psx_input_ini_path(), guid, r, pads[r]);
    }
    return;
  }
  if (is(model, "nes")) {
    // With assist bindings this store is not in use, so the labels are left alone.
    if (model->assist_bindings) return;
    ensure_nes();
    for (int r = 0; r < 8; ++r) binds_key_text(player <= 4 ? s_nes_binds[player - 1][r] : 0, keys[r]);
    return;
  }
  if (is(model, "duravur")) return duravur_display_player(player, keys, pads);
  if (is_gb(model)) {
    if (player != 1) return;
    ensure_gb();
    for (int r = 0; r < 8; ++r) {
      binds_key_text(s_gb_binds[r][0], keys[r]);
      binds_key_text(s_gb_binds[r][1], alts[r]);
    }
    return;
  }
  if (is(model, "n64")) {
    ensure_n64();
    const char* guid = model->settings.pad_guid[player - 1];
    for (int r = 0; r < n64_binds::kInputs; ++r) {
      // Keyboard table 0, first slot only, and the same for each player. The controller labels
      // come from the pad store under the player's guid.
      const N64BindEntry& e = n64_binds::s_binds[0][r][0];
      binds_n64_entry_text(e.kind, e.value, keys[r]);
      vui_pad_binds_label(&kN64PadSpec, n64_input_ini_path(), guid, r, pads[r]);
    }
    return;
  }
  if (player > 2) return;
  const bool gba = is(model, "gba");
  const int rows = gba ? 10 : 12;
  // Uses the same row lists as `generic_set`. Both must map a row to the same button, or a new
  // binding would show up in another row after a reload.
  for (int r = 0; r < rows; ++r) binds_key_text(s_binds[player - 1][gba ? kGbaKbIndex[r] : kKbIndexSnes[r]], keys[r]);
  if (is(model, "snes")) snes_pad_texts(player - 1, pads);
}
