/*
 * Loads and saves two line-based binding files: the N64 table of keyboard and pad entries, and the
 * Game Boy keyboard keys inside a preferences file that also holds other settings. Both loaders
 * put the file's lines over defaults and skip what they cannot parse, so a bad line costs one
 * binding at most. The N64 file is rewritten whole from n64_binds::s_binds, whereas the Game Boy
 * writer replaces its own keys and keeps the other lines. The Game Boy init also makes sure that
 * no key sits in two slots.
 */
#include "launcher/binds/n64_gb_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/binds/binds_text.h"
#include "runtime/host_file.h"

namespace n64_binds {

// The order is the row index of both default tables and of s_binds. The loader compares these
// names with their case, so "a" does not match "A".
const char* const kN64InputKey[kInputs] = {"A",        "B",         "Z",          "START",       "DPAD_UP",
                                           "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT", "L",           "R",
                                           "C_UP",     "C_DOWN",    "C_LEFT",     "C_RIGHT",     "STICK_UP",
                                           "STICK_DOWN", "STICK_LEFT", "STICK_RIGHT"};

namespace {
// Kind 0 means unbound, and the helpers below set kinds 1 to 4. These numbers index kFieldPrefix,
// so the two must stay in step.
constexpr N64BindEntry kNone{0, -1};
constexpr N64BindEntry key(int32_t v) { return {1, v}; }
constexpr N64BindEntry button(int32_t v) { return {2, v}; }
constexpr N64BindEntry axis_plus(int32_t v) { return {3, v}; }
constexpr N64BindEntry axis_minus(int32_t v) { return {4, v}; }
// Entry 0 is null because an unbound entry has no prefix; loops over this table must start at 1.
constexpr const char* kFieldPrefix[8] = {nullptr, "key", "button", "axis+", "axis-", "joybtn", "joyaxis+", "joyaxis-"};
constexpr const char* kDevice[2] = {"kb", "pad"};
}  // namespace

// A row holds primary and alternate. Z, for instance, has key 225 with 44 as its alternate.
const N64BindEntry kN64DefaultsKb[kInputs][2] = {
    {key(27), kNone},  {key(29), kNone}, {key(225), key(44)}, {key(40), key(88)}, {key(82), kNone},
    {key(81), kNone},  {key(80), kNone}, {key(79), kNone},    {key(20), kNone},   {key(8), kNone},
    {key(12), kNone},  {key(14), kNone}, {key(13), kNone},    {key(15), kNone},   {key(26), kNone},
    {key(22), kNone},  {key(4), kNone},  {key(7), kNone}};
const N64BindEntry kN64DefaultsPad[kInputs][2] = {
    {button(0), kNone},      {button(1), kNone},     {axis_plus(4), axis_plus(5)}, {button(6), kNone},
    {button(11), kNone},     {button(12), kNone},    {button(13), kNone},          {button(14), kNone},
    {button(9), kNone},      {button(10), kNone},    {axis_minus(3), kNone},       {axis_plus(3), kNone},
    {axis_minus(2), kNone},  {axis_plus(2), kNone},  {axis_minus(1), kNone},       {axis_plus(1), kNone},
    {axis_minus(0), kNone},  {axis_plus(0), kNone}};

// Indexed by device, input and slot. The namespace keeps it apart from the generic layout's global
// s_binds.
N64BindEntry s_binds[2][kInputs][2];
int s_init = 0;

namespace {
const char* file_of(const char* path) { return path && *path ? path : "input.cfg"; }
}  // namespace

// Restores the defaults and then applies lines such as "kb.Z.0=key:225". Blanks are not trimmed
// around the parts, so "= key:5" with a space gives the prefix " key", which matches nothing.
void load_file(const char* path) {
  path = file_of(path);
  // The file only overrides, so this must come first; with a missing or unreadable file the
  // defaults are the result.
  std::memcpy(s_binds[0], kN64DefaultsKb, sizeof s_binds[0]);
  std::memcpy(s_binds[1], kN64DefaultsPad, sizeof s_binds[1]);
  std::vector<std::string> lines;
  if (binds_read_lines(path, &lines) != IniRead::kRead) return;
  for (size_t n = 0; n < lines.size(); ++n) {
    std::string line = lines[n];
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string left = line.substr(0, eq), field = line.substr(eq + 1);
    // In "kb.Z.0" the first dot is at 2 and the last at 4, which gives the device "kb", the input
    // "Z" and the slot text "0". With one dot or none the line is skipped.
    const size_t first = left.find('.'), last = left.rfind('.');
    if (first == std::string::npos || first == last) continue;
    const std::string dev = left.substr(0, first), input = left.substr(first + 1, last - first - 1);
    const int d = dev == "kb" ? 0 : dev == "pad" ? 1 : -1;
    int in = -1;
    for (int i = 0; i < kInputs && in < 0; ++i)
      if (input == kN64InputKey[i]) in = i;
    if (d < 0 || in < 0) continue;
    int32_t slot;
    if (!binds_parse_int(left.c_str() + last + 1, &slot)) {
      binds_note(path, int(n + 1), "slot \"%s\" is not a number; the line is ignored", left.c_str() + last + 1);
      continue;
    }
    if (slot != 0 && slot != 1) continue;
    N64BindEntry entry = kNone;
    if (field != "none") {
      const size_t colon = field.find(':');
      if (colon == std::string::npos) continue;
      const std::string prefix = field.substr(0, colon);
      int kind = -1;
      // Starts at 1 because comparing a string with the null entry 0 is undefined.
      for (int k = 1; k < 8 && kind < 0; ++k)
        if (prefix == kFieldPrefix[k]) kind = k;
      if (kind < 0) continue;
      int32_t value;
      if (!binds_parse_int(field.c_str() + colon + 1, &value)) {
        binds_note(path, int(n + 1), "\"%s\" does not end in a number; the binding stays", field.c_str());
        continue;
      }
      entry = N64BindEntry{kind, value};
    }
    s_binds[d][in][slot] = entry;
    // A primary line also clears the alternate, so "kb.Z.0=key:5" alone does not leave the default
    // 44 behind. An alternate therefore has to come after its primary, the order save_file writes.
    if (slot == 0) s_binds[d][in][1] = kNone;
  }
}

// Replaces the whole file from s_binds and returns what ini_store_whole reports.
int save_file(const char* path) {
  path = file_of(path);
  std::string out =
      "# Quarry64Vantor input bindings - managed by the launcher's\n"
      "# per-controller rebinding menu. Format: <dev>.<input>.<idx>=<field>\n"
      "#   dev:   kb (keyboard) | pad (controller, shared by all gamepads)\n"
      "#   field: key:<scancode> | button:<n> | axis+:<n> | axis-:<n> | none\n";
  char line[128];
  for (int d = 0; d < 2; ++d)
    for (int i = 0; i < kInputs; ++i)
      for (int slot = 0; slot < 2; ++slot) {
        const N64BindEntry& e = s_binds[d][i][slot];
        // An unbound primary is written "none" so the unbinding survives a
        // reload (the loader restores defaults before it reads).
        if (e.kind == 0 && slot == 1) continue;
        // The range check protects the index into kFieldPrefix; a kind outside 1 to 7 is written
        // as "none".
        if (e.kind >= 1 && e.kind <= 7)
          std::snprintf(line, sizeof line, "%s.%s.%d=%s:%d\n", kDevice[d], kN64InputKey[i], slot, kFieldPrefix[e.kind],
                        e.value);
        else
          std::snprintf(line, sizeof line, "%s.%s.%d=none\n", kDevice[d], kN64InputKey[i], slot);
        out += line;
      }
  return ini_store_whole(path, out.data(), out.size());
}

}  // namespace n64_binds

// ---------------------------------------------------------------------------
// Game Boy

int32_t s_gb_binds[8][2];
// Becomes 1 once vui_gb_binds_init has set up the table.
int s_gb_binds_init = 0;
const char* const kGbActionName[8] = {"up", "down", "left", "right", "a", "b", "start", "select"};
// Primary and alternate per action, in the order of kGbActionName; 0 is an empty slot.
// vui_gb_binds_init also compares against this table to tell user choices from defaults.
const int32_t kGbDefaults[8][2] = {{82, 26}, {81, 22}, {80, 4}, {79, 7}, {29, 13}, {27, 14}, {40, 0}, {42, 229}};

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
// Builds the name used in the file; action 4 with slot 1 gives "keyboard.a.1".
std::string gb_key(int action, int slot) { return "keyboard." + std::string(kGbActionName[action]) + "." + std::to_string(slot); }
}  // namespace

// Overlays the file's keyboard keys on the current table. Sections are not tracked, because the
// full key name identifies the setting.
void gb_load_prefs(const char* path) {
  std::vector<std::string> lines;
  if (binds_read_lines(path, &lines) != IniRead::kRead) return;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string& raw = lines[n];
    size_t s = 0;
    while (s < raw.size() && is_blank(raw[s])) ++s;
    if (s < raw.size() && (raw[s] == '#' || raw[s] == ';')) continue;
    const size_t eq = raw.find('=', s);
    if (eq == std::string::npos) continue;
    std::string key = raw.substr(s, eq - s);
    while (!key.empty() && std::isspace(static_cast<unsigned char>(key.back()))) key.pop_back();
    std::string value = raw.substr(eq + 1);
    size_t v = 0;
    while (v < value.size() && is_blank(value[v])) ++v;
    value.erase(0, v);
    while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back()))) value.pop_back();
    for (int a = 0; a < 8; ++a)
      for (int slot = 0; slot < 2; ++slot) {
        // Lines for other settings match none of the sixteen names and fall through without
        // effect.
        if (key != gb_key(a, slot)) continue;
        if (value == "none") {
          s_gb_binds[a][slot] = 0;
        } else if (value.rfind("key:", 0) == 0) {
          int32_t code;
          // Skips the four characters of "key:". A value that does not parse leaves the earlier
          // binding, and a value that is neither "none" nor "key:" does the same without a note.
          if (binds_parse_int(value.c_str() + 4, &code))
            s_gb_binds[a][slot] = code;
          else
            binds_note(path, int(n + 1), "%s = \"%s\" is not a key code; the binding stays", key.c_str(), value.c_str());
        }
      }
  }
}

// Defaults, then the file, then the removal of duplicates. A null path gives the defaults alone.
void vui_gb_binds_init(const char* path) {
  std::memcpy(s_gb_binds, kGbDefaults, sizeof s_gb_binds);
  if (path) gb_load_prefs(path);
  // Each key in one slot only: a user's choice beats a default, a primary an
  // alternate, a lower action a higher one.
  for (int visit = 0; visit < 16; ++visit) {
    // The sixteen slots are walked as one row: visit / 2 is the action and visit % 2 the slot. The
    // table is read afresh on each visit, since an earlier one may have cleared this slot.
    const int32_t c = s_gb_binds[visit / 2][visit % 2];
    if (!c) continue;
    int best = -1;
    for (int i = 0; i < 16; ++i) {
      if (s_gb_binds[i / 2][i % 2] != c) continue;
      if (best < 0) {
        best = i;
        continue;
      }
      // A slot counts as the user's when its key differs from that slot's default. With
      // keyboard.up.0=key:29, up holds 29 by choice and a holds it by default, so up keeps it and
      // a is left with its alternate 13.
      const bool i_user = kGbDefaults[i / 2][i % 2] != c, best_user = kGbDefaults[best / 2][best % 2] != c;
      if (i_user != best_user) {
        if (i_user) best = i;
        continue;
      }
      const int i_slot = i % 2, best_slot = best % 2;
      if (i_slot != best_slot) {
        if (i_slot < best_slot) best = i;
        continue;
      }
      // Same kind and slot: the lower action (visited first) keeps it.
    }
    for (int i = 0; i < 16; ++i)
      if (i != best && s_gb_binds[i / 2][i % 2] == c) s_gb_binds[i / 2][i % 2] = 0;
  }
  s_gb_binds_init = 1;
}

// Edits the sixteen keys in place and keeps the other lines. A missing file starts from an empty
// list and gets all sixteen lines; an unreadable one is not written, since its other settings
// would be lost.
int gb_write_prefs(const char* path) {
  std::vector<std::string> lines;
  std::string why;
  if (binds_read_lines(path, &lines, &why) == IniRead::kUnreadable) {
    std::fprintf(stderr, "[launcher] %s cannot be read (%s); left as it is, the keyboard keys not written\n",
                 duravur_shown_text(path).c_str(), why.c_str());
    return 0;
  }
  for (std::string& l : lines)
    if (!l.empty() && l.back() == '\r') l.pop_back();
  for (int a = 0; a < 8; ++a)
    for (int slot = 0; slot < 2; ++slot) {
      const std::string key = gb_key(a, slot);
      const int32_t code = s_gb_binds[a][slot];
      // An empty slot is written as "none" and not left out, because vui_gb_binds_init would
      // otherwise bring its default back.
      const std::string line = key + (code ? "=key:" + std::to_string(code) : "=none");
      bool replaced = false;
      for (std::string& l : lines) {
        size_t s = 0;
        while (s < l.size() && is_blank(l[s])) ++s;
        // After the name only blanks and then "=" may follow, so a longer key that begins with the
        // same text is not replaced.
        if (l.compare(s, key.size(), key) != 0) continue;
        s += key.size();
        while (s < l.size() && is_blank(l[s])) ++s;
        if (s < l.size() && l[s] == '=') {
          l = line;
          replaced = true;
          break;
        }
      }
      if (!replaced) lines.push_back(line);
    }
  return binds_store_lines(path, lines);
}
