/*
 * Edits a player's pad bindings by rewriting the whole twelve-entry list in the runner's config
 * file. Every change is read, alter one position, write back, so the other eleven entries survive,
 * and nothing is cached between calls. UI rows and list positions are in different orders, so
 * set_button and snes_pad_texts both go through kSnesUiToGamepadConfig. A pad's own section is
 * only read here; applying it copies its list over the player's list and its dead zone and name
 * into the model.
 */
#include "launcher/binds/snes_pads.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/binds/binds_ops.h"
#include "launcher/binds/config_lines.h"
#include "launcher/shell/ini_kv_write.h"
#include "launcher/shell/launcher_model.h"

// Indexed by list position, not by UI row. The runner's A, at position 6, defaults to the
// controller's "B", and its B to "A".
const char* const kSnesGamepadDefaultControls[kSnesOrderLength] = {
    "DpadUp", "DpadDown", "DpadLeft", "DpadRight", "Back", "Start", "B", "A", "Y", "X", "Lb", "Rb"};
// Maps a UI row to its list position. Row 4 edits position 6, while rows 10 and 11 edit positions
// 5 and 4, by default "Start" and "Back".
const int kSnesUiToGamepadConfig[kSnesOrderLength] = {0, 1, 2, 3, 6, 7, 8, 9, 10, 11, 5, 4};

namespace {

const char* list_key(int player_index) { return player_index == 1 ? "ControlsP2" : "Controls"; }

bool same(const std::string& text, const char* word) { return ieq(text.c_str(), text.size(), word) != 0; }

// Controller names the runner reads, by SDL game-controller button.
const char* const kButtonNames[15] = {"A",  "B",  "X",  "Y",      "Back",     "Guide",    "Start",    "L3",
                                      "R3", "Lb", "Rb", "DpadUp", "DpadDown", "DpadLeft", "DpadRight"};

// Always terminates the output, so at most size - 1 bytes are kept; null becomes an empty string.
void copy_cut(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

}  // namespace

// Fills all twelve entries whatever the file holds. With "A,,B" position 0 becomes "A", position 1
// is empty (unbound), position 2 becomes "B", and 3 to 11 keep their defaults.
void snes_gamepad_read_config_order(int player_index, char out[kSnesOrderLength][48]) {
  for (int i = 0; i < kSnesOrderLength; ++i) copy_cut(out[i], 48, kSnesGamepadDefaultControls[i]);
  BindsConfigLines lines;
  if (!binds_config_lines(launcher_binds_config_path(), false, &lines)) return;
  bool in_map = false;
  const char* want = list_key(player_index);
  for (const std::string& line : lines) {
    if (line[0] == '[') {
      in_map = same(binds_section_of(line), "GamepadMap");
      continue;
    }
    std::string key, value;
    if (!in_map || !binds_key_value(line, &key, &value) || key.empty() || !same(key, want)) continue;
    // Text from '#' on is a comment and must go before the split, or it would become part of the
    // last name.
    const size_t hash = value.find('#');
    if (hash != std::string::npos) value.resize(hash);
    size_t start = 0;
    for (int pos = 0; pos < kSnesOrderLength; ++pos) {
      const size_t comma = value.find(',', start);
      const std::string piece = binds_cut_blanks(value.substr(start, comma == std::string::npos ? std::string::npos
                                                                                                : comma - start));
      copy_cut(out[pos], 48, piece.c_str());
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
    // The first matching key decides; later duplicates are ignored, as are names past the twelfth.
    return;
  }
}

// An empty entry is still written between its commas, which keeps later names at their positions
// when the list is read back.
void snes_gamepad_write_config_order(int player_index, const char list[kSnesOrderLength][48]) {
  std::string value;
  for (int i = 0; i < kSnesOrderLength; ++i) {
    if (i) value += ", ";
    value += list[i];
  }
  if (value.size() > 767) value.resize(767);
  launcher_ini_kv_write(launcher_binds_config_path(), "GamepadMap", list_key(player_index), value.c_str());
}

void snes_gamepad_reset_player(int player_index) {
  char list[kSnesOrderLength][48];
  for (int i = 0; i < kSnesOrderLength; ++i) copy_cut(list[i], 48, kSnesGamepadDefaultControls[i]);
  snes_gamepad_write_config_order(player_index, list);
}

// An input without a name, such as button 15 or an axis other than 4 and 5 (SDL's two triggers),
// returns before the file or the label is touched. Unbinding empties the entry instead of removing
// it. The row's label is updated along with the file.
void snes_gamepad_set_button(LauncherModel* model, int player_index, int row, int32_t kind, int32_t index,
                             int32_t direction) {
  if (!model || player_index < 0 || player_index > 1 || row < 0 || row >= kSnesOrderLength) return;
  char list[kSnesOrderLength][48];
  char* text = model->pad_labels[player_index][row];
  const int pos = kSnesUiToGamepadConfig[row];
  if (kind == 0) {
    snes_gamepad_read_config_order(player_index, list);
    list[pos][0] = 0;
    snes_gamepad_write_config_order(player_index, list);
    copy_cut(text, 32, "(unbound)");
    return;
  }
  const char* name = nullptr;
  if (kind == 1) {
    if (index >= 0 && index < 15) name = kButtonNames[index];
  } else if (direction != -1) {
    if (index == 4) name = "L2";
    if (index == 5) name = "R2";
  }
  if (!name) return;
  snes_gamepad_read_config_order(player_index, list);
  copy_cut(list[pos], 48, name);
  snes_gamepad_write_config_order(player_index, list);
  snes_gamepad_label(name, text);
}

// Names outside the table, such as "A" or "X", are shown as they are, cut at 31 characters.
void snes_gamepad_label(const char* name, char out[32]) {
  static const struct {
    const char* entry;
    const char* text;
  } kTexts[] = {{"Lb", "L1"},      {"L1", "L1"},           {"Rb", "R1"},           {"R1", "R1"},
                {"L2", "L2"},      {"R2", "R2"},           {"L3", "L3"},           {"R3", "R3"},
                {"Back", "Back"},  {"Guide", "Guide"},     {"Start", "Start"},     {"DpadUp", "D-Pad Up"},
                {"DpadDown", "D-Pad Down"}, {"DpadLeft", "D-Pad Left"}, {"DpadRight", "D-Pad Right"}};
  const std::string n = name ? name : "";
  for (const auto& t : kTexts)
    if (same(n, t.entry)) return copy_cut(out, 32, t.text);
  copy_cut(out, 32, n.c_str());
}

// The first matching key ends the search even when its value is empty, and that counts as not
// found.
int snes_profile_get(const char* guid, const char* key, char* out, size_t size) {
  if (out && size) out[0] = 0;
  if (!guid || !*guid || !key || !out || !size) return 0;
  char section[96];
  std::snprintf(section, sizeof section, "Controller.%s", guid);
  BindsConfigLines lines;
  if (!binds_config_lines(launcher_binds_config_path(), true, &lines)) return 0;
  bool in_pad = false;
  for (const std::string& line : lines) {
    if (line[0] == '[') {
      in_pad = same(binds_section_of(line), section);
      continue;
    }
    std::string k, value;
    if (!in_pad || !binds_key_value(line, &k, &value) || !same(k, key)) continue;
    copy_cut(out, size, value.c_str());
    return out[0] ? 1 : 0;
  }
  return 0;
}

// A missing list or name leaves the player's present one in place, but a missing dead zone resets
// to 10. The display is reloaded last, after list, dead zone and name are set.
void launcher_binds_apply_snes_pad_profile(LauncherModel* model, int player) {
  if (!is_snes_profile(model) || player < 1 || player > 2) return;
  const char* guid = model->settings.pad_guid[player - 1];
  if (!guid[0]) return;
  char controls[768];
  if (snes_profile_get(guid, "Controls", controls, sizeof controls))
    launcher_ini_kv_write(launcher_binds_config_path(), "GamepadMap", list_key(player - 1), controls);
  char deadzone[32];
  int32_t dz = 10;
  if (snes_profile_get(guid, "Deadzone", deadzone, sizeof deadzone)) {
    // Clamped to 0..100: "150" gives 100, "-5" gives 0, and text without a leading number gives 0,
    // not the default 10.
    const long v = std::strtol(deadzone, nullptr, 10);
    dz = v < 0 ? 0 : v > 100 ? 100 : int32_t(v);
  }
  model->settings.deadzone[player - 1] = dz;
  char name[64];
  if (snes_profile_get(guid, "Name", name, sizeof name))
    copy_cut(model->pad_name[player - 1], sizeof model->pad_name[0], name);
  reload_player_display(model, player);
}

// Row 10, for example, shows list position 5. Empty entries get the same "(unbound)" text that
// snes_gamepad_set_button writes.
void snes_pad_texts(int player_index, char (*pad_texts)[32]) {
  char list[kSnesOrderLength][48];
  snes_gamepad_read_config_order(player_index, list);
  for (int r = 0; r < kSnesOrderLength; ++r) {
    const char* entry = list[kSnesUiToGamepadConfig[r]];
    if (entry[0])
      snes_gamepad_label(entry, pad_texts[r]);
    else
      copy_cut(pad_texts[r], 32, "(unbound)");
  }
}
