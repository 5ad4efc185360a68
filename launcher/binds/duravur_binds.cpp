/*
 * Holds an in-memory table of key and pad bindings per player and keeps it in step with an ini
 * file. Loading lays the host's defaults down first and then overlays the file's lines. An edit
 * changes the table, has that player's section rewritten from it, and puts the old values back if
 * the write fails. Bind, reset and display calls count players from 1, while the writer and the
 * two getters count from 0. The getters do not load anything, so a load must come before them. The
 * tables are plain statics without locking.
 */
#include "launcher/binds/duravur_binds.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/binds/binds_text.h"
#include "runtime/host_file.h"

const char* g_launcher_keybinds_path = nullptr;

namespace {

int32_t s_key[kDuravurPlayers][kDuravurButtons];
VantorLauncherHostPad s_pad[kDuravurPlayers][kDuravurButtons];
int s_loaded = 0;

const char* store_path() {
  return g_launcher_keybinds_path && *g_launcher_keybinds_path ? g_launcher_keybinds_path : "settings.ini";
}

// The runner's names and defaults; all empty when the host offers none.
const VantorLauncherHostInputDefaults& runner_defaults() {
  // One static record serves every call, so a reference from an earlier call sees the new
  // contents. It is reset before the host fills it, which keeps old values out of fields the host
  // leaves alone.
  static VantorLauncherHostInputDefaults d;
  d = VantorLauncherHostInputDefaults{};
  if (g_launcher_host.input_defaults) g_launcher_host.input_defaults(&d);
  return d;
}

void fill_defaults() {
  const VantorLauncherHostInputDefaults& d = runner_defaults();
  for (int p = 0; p < kDuravurPlayers; ++p)
    for (int b = 0; b < kDuravurButtons; ++b) {
      s_key[p][b] = d.key[p][b];
      s_pad[p][b] = d.pad[p][b];
    }
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Text longer than 31 characters is cut; the result is always terminated.
void copy_text(char out[32], const char* text) { std::snprintf(out, 32, "%s", text); }

void key_text(int32_t code, char out[32]) {
  // Mouse buttons occupy five codes from kMouseCodeFirst and are tested before the scancode range:
  // kMouseCodeFirst + 2 shows kMouseNames[2].
  if (code >= kMouseCodeFirst && code < kMouseCodeFirst + 5) return copy_text(out, kMouseNames[code - kMouseCodeFirst]);
  // The range check comes before the SDL lookup. Zero, negative and too large codes get an empty
  // name and, like scancodes SDL has no name for, end up as "(unbound)".
  const char* name = code > 0 && code < SDL_NUM_SCANCODES ? SDL_GetScancodeName(SDL_Scancode(code)) : "";
  copy_text(out, name && *name ? name : "(unbound)");
}

std::string pad_value(const VantorLauncherHostPad& p) {
  // Kind 1 with index 3 gives "button:3"; kind 2 with index 1 and direction -1 gives "axis:1:-". A
  // direction of 0 is written as '+'.
  char text[48];
  if (p.kind == 1)
    std::snprintf(text, sizeof text, "button:%d", p.index);
  else if (p.kind == 2)
    std::snprintf(text, sizeof text, "axis:%d:%c", p.index, p.direction < 0 ? '-' : '+');
  else
    std::snprintf(text, sizeof text, "none");
  return text;
}

// The inverse of pad_value: "none", "button:N", "axis:N:+" or "axis:N:-",
// each number whole. False for any other text.
bool parse_pad_value(const std::string& text, VantorLauncherHostPad* out) {
  if (text == "none") {
    *out = VantorLauncherHostPad{};
    return true;
  }
  int32_t index;
  if (text.rfind("button:", 0) == 0) {
    if (!binds_parse_int(text.c_str() + 7, &index)) return false;
    *out = VantorLauncherHostPad{1, index, 0};
    return true;
  }
  // The shortest valid form, such as "axis:1:+", has 8 characters, so this check also keeps the
  // length arithmetic below from going under zero.
  if (text.rfind("axis:", 0) != 0 || text.size() < 8) return false;
  const char side = text.back();
  if (text[text.size() - 2] != ':' || (side != '+' && side != '-')) return false;
  // Drops the 5 characters of "axis:" and the 2 of the side suffix: "axis:12:-" has 9 characters,
  // so 2 remain, "12".
  if (!binds_parse_int(text.substr(5, text.size() - 7).c_str(), &index)) return false;
  *out = VantorLauncherHostPad{2, index, side == '-' ? -1 : 1};
  return true;
}

// A failed write: the entry goes back to what the file holds and the views
// say why. A write that worked clears an earlier failure.
void note_write(const char* path, int written, const std::string& why) {
  if (written)
    binds_save_done();
  else
    binds_save_failed(path, why.empty() ? "the file could not be written" : why);
}

// Players 3 and 4 are loaded and displayed but cannot be edited. Callers index with [player -
// 1][row] right after this test, so it is also their bounds check.
bool editable(int player, int row) { return (player == 1 || player == 2) && row >= 0 && row < kDuravurButtons; }

}  // namespace

void duravur_binds_load() {
  // The defaults must come first, because the file overlays only the entries it names. The loaded
  // flag is set even when the file could not be read; the defaults then stand and are not reloaded
  // on each operation.
  fill_defaults();
  gen_load_ini(store_path());
  s_loaded = 1;
}

void duravur_binds_ensure_loaded() {
  if (!s_loaded) duravur_binds_load();
}

// Only the flag is cleared. The tables keep their values, and the getters return them, until the
// next load.
void duravur_binds_unload() { s_loaded = 0; }

void gen_load_ini(const char* path) {
  std::vector<std::string> lines;
  // Without a readable file the table stays as it is.
  if (binds_read_lines(path, &lines) != IniRead::kRead) return;
  const VantorLauncherHostInputDefaults& d = runner_defaults();
  int player = -1;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    size_t lead = 0;
    while (lead < line.size() && is_blank(line[lead])) ++lead;
    line.erase(0, lead);
    while (!line.empty() && (is_blank(line.back()) || line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // Text behind the bracket is ignored, so "[input.p2] extra" still selects table index 1. A
      // '[' line without a closing bracket is skipped and the current section goes on.
      const size_t close = line.find(']');
      if (close == std::string::npos) continue;
      const std::string name = line.substr(1, close - 1);
      // Cleared before the names are compared, so a section of any other name ends the player's
      // section and its lines are passed over.
      player = -1;
      for (int p = 0; p < kDuravurPlayers; ++p)
        if (name == "input.p" + std::to_string(p + 1)) player = p;
      continue;
    }
    if (player < 0) continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    while (!key.empty() && is_blank(key.back())) key.pop_back();
    while (!key.empty() && is_blank(key.front())) key.erase(0, 1);
    size_t skip = 0;
    while (skip < value.size() && is_blank(value[skip])) ++skip;
    value.erase(0, skip);
    const bool is_key = key.rfind("key.", 0) == 0, is_pad = key.rfind("pad.", 0) == 0;
    if (!is_key && !is_pad) continue;
    for (int b = 0; b < kDuravurButtons; ++b) {
      // Both "key." and "pad." are 4 characters long, so the comparison from position 4 covers
      // exactly the button name, case included. A button without a name matches no line.
      if (!d.button_name[b] || key.compare(4, std::string::npos, d.button_name[b]) != 0) continue;
      if (is_key) {
        int32_t code;
        if (binds_parse_int(value.c_str(), &code))
          s_key[player][b] = code;
        else
          binds_note(path, int(n + 1), "%s = \"%s\" is not a key code; the binding stays", key.c_str(), value.c_str());
      } else {
        // Only the forms the writer produces are read; anything else is
        // unbound, so a rewrite stores "none" and never a guessed binding.
        VantorLauncherHostPad pad{};
        if (!parse_pad_value(value, &pad))
          binds_note(path, int(n + 1), "%s = \"%s\" is not a pad binding; the button is unbound", key.c_str(),
                     value.c_str());
        s_pad[player][b] = pad;
      }
      break;
    }
  }
}

int gen_write_player(const char* path, int player, std::string* why_out) {
  std::string unused;
  // Binding to a local string when the caller passes none lets the code below set a reason without
  // testing for null.
  std::string& why = why_out ? *why_out : unused;
  why.clear();
  if (player < 0 || player >= kDuravurPlayers) return 0;
  const VantorLauncherHostInputDefaults& d = runner_defaults();
  // Every name is needed before the file is touched, since the lines below build strings from them
  // and a null pointer must not reach std::string.
  for (const char* name : d.button_name)
    if (!name) {
      why = "the host names no buttons";
      return 0;  // no button names: nothing to write
    }
  std::vector<std::string> lines;
  // Stopping here keeps a file whose contents are unknown from being replaced by this one section.
  // Any other result continues with the lines that were read, possibly none.
  if (binds_read_lines(path, &lines, &why) == IniRead::kUnreadable) {
    std::fprintf(stderr, "[launcher] %s cannot be read (%s); left as it is, player %d's bindings not written\n",
                 duravur_shown_text(path).c_str(), why.c_str(), player + 1);
    why = "it cannot be read: " + why + "; left as it is";
    return 0;
  }
  why.clear();
  for (std::string& l : lines)
    while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();

  const std::string header = "[input.p" + std::to_string(player + 1) + "]";
  // Parallel lists: fresh[k] is the complete new line and prefix[k] the part before its '=', used
  // to find the old line. For a button named X with code 4 they hold "key.X = 4" and "key.X".
  std::vector<std::string> fresh, prefix;
  for (int b = 0; b < kDuravurButtons; ++b) {
    fresh.push_back(std::string("key.") + d.button_name[b] + " = " + std::to_string(s_key[player][b]));
    prefix.push_back(std::string("key.") + d.button_name[b]);
  }
  for (int b = 0; b < kDuravurButtons; ++b) {
    fresh.push_back(std::string("pad.") + d.button_name[b] + " = " + pad_value(s_pad[player][b]));
    prefix.push_back(std::string("pad.") + d.button_name[b]);
  }
  // Returns the line's length when it holds only blanks, so a result below the length means there
  // is text.
  const auto after_blanks = [](const std::string& l) {
    size_t i = 0;
    while (i < l.size() && is_blank(l[i])) ++i;
    return i;
  };
  // lines.size() stands for "not found", and the loop stops at the first match. Only the start of
  // the line is compared, so text after the bracket is accepted here as in the loader.
  size_t open = lines.size();
  for (size_t i = 0; i < lines.size() && open == lines.size(); ++i)
    if (lines[i].compare(after_blanks(lines[i]), header.size(), header) == 0) open = i;
  if (open == lines.size()) {
    // Sets the new section off with an empty line, unless the file is empty or already ends with
    // one.
    if (!lines.empty() && !lines.back().empty()) lines.emplace_back();
    lines.push_back(header);
    lines.insert(lines.end(), fresh.begin(), fresh.end());
  } else {
    // The section runs up to the next line that starts with '[' or to the end of the file; nothing
    // outside it is changed.
    size_t end = open + 1;
    while (end < lines.size()) {
      const size_t s = after_blanks(lines[end]);
      if (s < lines[end].size() && lines[end][s] == '[') break;
      ++end;
    }
    for (size_t k = 0; k < fresh.size(); ++k) {
      size_t hit = end;
      for (size_t i = open + 1; i < end && hit == end; ++i) {
        const std::string& l = lines[i];
        size_t s = after_blanks(l);
        if (l.compare(s, prefix[k].size(), prefix[k]) != 0) continue;
        // Only blanks may stand between the name and '='. Without this, "key.A" would also hit the
        // line "key.A2 = 5".
        s += prefix[k].size();
        while (s < l.size() && is_blank(l[s])) ++s;
        if (s < l.size() && l[s] == '=') hit = i;
      }
      if (hit != end) {
        // The whole line is replaced, including its indentation and anything written after the
        // value.
        lines[hit] = fresh[k];
        continue;
      }
      // A missing entry goes below the section's last line with text, so blank lines before the
      // next header stay there. With text last at 14, a blank at 15 and a header at 16, the entry
      // lands at 15 and the end moves from 16 to 17.
      size_t after = open;
      for (size_t i = open + 1; i < end; ++i)
        if (after_blanks(lines[i]) < lines[i].size()) after = i;
      lines.insert(lines.begin() + std::ptrdiff_t(after + 1), fresh[k]);
      ++end;
    }
  }
  return binds_store_lines(path, lines, &why);
}

void duravur_pad_label(int32_t kind, int32_t index, int32_t direction, char out[32]) {
  if (kind == 1) {
    const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(index));
    copy_text(out, name && *name ? name : "(unbound)");
  } else if (kind == 2) {
    const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(index));
    // An axis SDL calls "leftx" with direction -1 reads "leftx-"; an axis without a name reads
    // "axis" plus the sign.
    std::snprintf(out, 32, "%s%c", name && *name ? name : "axis", direction < 0 ? '-' : '+');
  } else {
    copy_text(out, "(unbound)");
  }
}

int duravur_bind_key(int player, int row, int32_t code, char (*key_texts)[32]) {
  if (!editable(player, row)) return 0;
  duravur_binds_ensure_loaded();
  const int32_t old = s_key[player - 1][row];
  // The table changes before the write because gen_write_player takes its values from it. The text
  // is made after a possible rollback, so it shows the value that is really in force.
  s_key[player - 1][row] = code;
  std::string why;
  const int written = gen_write_player(store_path(), player - 1, &why);
  if (!written) s_key[player - 1][row] = old;
  note_write(store_path(), written, why);
  if (key_texts) key_text(s_key[player - 1][row], key_texts[row]);
  return written;
}

int duravur_bind_pad(int player, int row, int32_t kind, int32_t index, int32_t direction, char (*pad_texts)[32]) {
  if (!editable(player, row)) return 0;
  duravur_binds_ensure_loaded();
  // Uses the same directions parse_pad_value produces, so a button or axis looks the same after a
  // reload: 0 for a button, and for an axis -1 or else 1.
  const int32_t dir = kind == 2 ? (direction == -1 ? -1 : 1) : 0;
  const VantorLauncherHostPad old = s_pad[player - 1][row];
  s_pad[player - 1][row] = VantorLauncherHostPad{kind, index, dir};
  std::string why;
  const int written = gen_write_player(store_path(), player - 1, &why);
  if (!written) s_pad[player - 1][row] = old;
  note_write(store_path(), written, why);
  const VantorLauncherHostPad& now = s_pad[player - 1][row];
  if (pad_texts) duravur_pad_label(now.kind, now.index, now.direction, pad_texts[row]);
  return written;
}

int duravur_reset_player(int player, char (*key_texts)[32], char (*pad_texts)[32]) {
  if (player != 1 && player != 2) return 0;
  duravur_binds_ensure_loaded();
  const VantorLauncherHostInputDefaults& d = runner_defaults();
  int32_t old_key[kDuravurButtons];
  VantorLauncherHostPad old_pad[kDuravurButtons];
  // All of the player's entries are saved, since one failed write has to undo the whole reset. The
  // bytewise copy requires the pad record to stay plain data.
  std::memcpy(old_key, s_key[player - 1], sizeof old_key);
  std::memcpy(old_pad, s_pad[player - 1], sizeof old_pad);
  for (int b = 0; b < kDuravurButtons; ++b) {
    s_key[player - 1][b] = d.key[player - 1][b];
    s_pad[player - 1][b] = d.pad[player - 1][b];
  }
  std::string why;
  const int written = gen_write_player(store_path(), player - 1, &why);
  if (!written) {
    std::memcpy(s_key[player - 1], old_key, sizeof old_key);
    std::memcpy(s_pad[player - 1], old_pad, sizeof old_pad);
  }
  note_write(store_path(), written, why);
  // The texts are refreshed only when both tables are given, and after a rollback they show the
  // old bindings again.
  if (key_texts && pad_texts) duravur_display_player(player, key_texts, pad_texts);
  return written;
}

void duravur_display_player(int player, char (*key_texts)[32], char (*pad_texts)[32]) {
  if (player < 1 || player > 8) return;
  duravur_binds_ensure_loaded();
  for (int b = 0; b < kDuravurButtons; ++b) {
    // Tested before the binding tables are indexed, which have only kDuravurPlayers rows. The text
    // tables are not checked for null, so both must be passed.
    if (player > kDuravurPlayers) {
      copy_text(key_texts[b], "(unbound)");
      copy_text(pad_texts[b], "(unbound)");
      continue;
    }
    key_text(s_key[player - 1][b], key_texts[b]);
    const VantorLauncherHostPad& p = s_pad[player - 1][b];
    duravur_pad_label(p.kind, p.index, p.direction, pad_texts[b]);
  }
}

int32_t duravur_key(int player, int row) {
  // Out of range gives 0, the code key_text shows as "(unbound)".
  return player >= 0 && player < kDuravurPlayers && row >= 0 && row < kDuravurButtons ? s_key[player][row] : 0;
}

VantorLauncherHostPad duravur_pad(int player, int row) {
  return player >= 0 && player < kDuravurPlayers && row >= 0 && row < kDuravurButtons ? s_pad[player][row]
                                                                                      : VantorLauncherHostPad{};
}
