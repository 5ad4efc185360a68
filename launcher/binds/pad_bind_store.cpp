/*
 * Keeps gamepad bindings in memory and in an ini file, with one store per PadSpec. A store holds a
 * base mapping and a set of per-controller profiles found by key. The public calls go through
 * ensure_init, which finds or claims the store and loads the file when needed; the editing calls
 * then change a profile and write the file back at once. Writing regenerates the mapping and
 * gamepad sections and carries over the others. Bindings are text, and an empty string means
 * unbound.
 */
#include "launcher/binds/pad_bind_store.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/binds/binds_text.h"
#include "runtime/host_file.h"

// The order is shared with kPsxPadDefaults and is the index that callers pass for a binding.
const char* const kPsxPadKeyName[24] = {"up",     "down",    "left",    "right",    "triangle", "circle",
                                        "cross",  "square",  "l1",      "l2",       "r1",       "r2",
                                        "l3",     "r3",      "start",   "select",   "ls_up",    "ls_down",
                                        "ls_left", "ls_right", "rs_up",  "rs_down",  "rs_left",  "rs_right"};
// Source names in lower case, as parse_mapping_line stores them. A trailing "-" or "+" gives the
// direction of an axis.
const char* const kPsxPadDefaults[24] = {"dpup",   "dpdown", "dpleft", "dpright", "y",       "b",
                                         "a",      "x",      "leftshoulder", "lefttrigger", "rightshoulder",
                                         "righttrigger", "leftstick", "rightstick", "start", "back",
                                         "lefty-", "lefty+", "leftx-", "leftx+",  "righty-", "righty+",
                                         "rightx-", "rightx+"};
const char* const kN64PadKeyName[18] = {"a",          "b",         "z",          "start",       "dpad_up",
                                        "dpad_down",  "dpad_left", "dpad_right", "l",           "r",
                                        "c_up",       "c_down",    "c_left",     "c_right",     "stick_up",
                                        "stick_down", "stick_left", "stick_right"};
const char* const kN64PadDefaults[18] = {"a",       "b",       "lefttrigger+", "start",   "dpup",    "dpdown",
                                         "dpleft",  "dpright", "leftshoulder", "rightshoulder", "righty-",
                                         "righty+", "rightx-", "rightx+", "lefty-",  "lefty+",  "leftx-",
                                         "leftx+"};

// Starts a file that has no lines to carry over. Its [controller] section is not one of the
// regenerated ones, so later writes keep it.
const char* const kPsxSeed =
    "; PSXVantor input mapping. PSX buttons are active when any listed\n"
    "; source is pressed. Per-device overrides live in [mapping.<guid>].\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "\n"
    "[controller]\n"
    "enabled = true\n"
    "device = 0\n"
    "deadzone = 3277\n"
    "\n";
const char* const kN64Seed =
    "; pelmor input mapping. An N64 input is active when its listed source is\n"
    "; pressed. Per-device overrides live in [mapping.<guid>], keyed by SDL\n"
    "; joystick GUID so each controller keeps its own layout.\n"
    "; [gamepads] lists previously used pads (guid = display name).\n"
    "; Keyboard binds are NOT here \xE2\x80\x94 they stay in the runners' own input.cfg.\n"
    "\n";

namespace {
// Line beginnings that ensure_init looks for in an existing file; the null ends the list.
const char* const kPsxLegacyProbe[] = {"ls_", "rs_", nullptr};
}

// ensure_init compares specs by address, so callers should pass these objects themselves; a copy
// would claim a store of its own.
const PadSpec kPsxPadSpec = {kPsxPadKeyName, kPsxPadDefaults, 24, 4, 10, 9, kPsxSeed, kPsxLegacyProbe, 0};
const PadSpec kN64PadSpec = {kN64PadKeyName, kN64PadDefaults, 18, 4, 15, 0, kN64Seed, nullptr, 4};

namespace {

// A store with a null spec is free. Pointers to profiles point into this array and stay in place,
// but a reload or a delete empties what they point to.
PadBindStore s_stores[VUI_PAD_MAX_STORES];

// Takes the buffer size from the array type. Text that is too long is cut, the result is
// terminated, and null becomes an empty string.
template <size_t N>
void copy_cut(char (&out)[N], const char* text) {
  std::snprintf(out, N, "%s", text ? text : "");
}

// For buffers that arrive as pointers, including parameters written as char key[40], where the
// array size is not part of the type.
void copy_cut_n(char* out, size_t n, const char* text) { std::snprintf(out, n, "%s", text ? text : ""); }

// Bounds the spec's count by the size of the fixed binding arrays, so loops over keys cannot run
// past them.
int key_count(const PadSpec* spec) { return std::clamp(spec->count, 0, kPadMaxKeys); }

// A missing table or entry reads as an empty string, so callers can compare and copy without a
// null check.
const char* default_of(const PadSpec* spec, int i) { return spec->defaults && spec->defaults[i] ? spec->defaults[i] : ""; }

bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool clean_path(const char* path) { return path && *path; }

int clamp_deadzone(int32_t v) { return std::clamp(v, 0, 100); }

// The file's header name (after "[" up to "]" or the end), cut and lower-cased.
std::string section_name(const std::string& line_after_bracket) {
  // Without a "]" the whole remainder is used, since substr accepts npos as a length.
  const size_t close = line_after_bracket.find(']');
  return binds_lower(line_after_bracket.substr(0, close), 95);
}

// The sections that write_ini produces itself. The old copies must go, or each write would add
// another set.
bool dropped_section(const std::string& name) {
  return name == "mapping" || name.rfind("mapping.", 0) == 0 || name == "gamepads";
}

}  // namespace

// Compares with case, while load_ini stores keys lower-cased; a key with capitals would not find
// its entry from the file.
PadMapping* find_map(PadBindStore* store, const char* key) {
  if (!store || !key || !*key) return nullptr;
  for (PadMapping& m : store->maps)
    if (m.used && !std::strcmp(m.key, key)) return &m;
  return nullptr;
}

// Returns the existing profile for the key or sets up the first free one. Null means that the
// table is full, which callers must check.
PadMapping* alloc_map(PadBindStore* store, const char* key) {
  if (!store) return nullptr;
  if (key && *key)
    if (PadMapping* found = find_map(store, key)) return found;
  for (PadMapping& m : store->maps) {
    if (m.used) continue;
    m = PadMapping{};
    m.used = 1;
    m.deadzone = store->spec->default_deadzone;
    copy_cut(m.key, key);
    for (int i = 0; i < key_count(store->spec); ++i) {
      copy_cut(m.binds[i], default_of(store->spec, i));
      // The base binding replaces the default where it has one. An empty base entry leaves the
      // default in place, so a new profile does not inherit an unbound key.
      if (store->base[i][0]) copy_cut(m.binds[i], store->base[i]);
    }
    return &m;
  }
  return nullptr;
}

// Stores one source per key: "A, B" becomes "a". Unknown keys are ignored, and "none" or
// "disabled" is stored as an empty string.
void parse_mapping_line(const PadSpec* spec, char (*bindings)[48], const char* key, const char* value, const char*,
                        int) {
  const std::string k = binds_lower(key, 31);
  int index = -1;
  for (int i = 0; i < key_count(spec) && index < 0; ++i)
    if (k == spec->key_names[i]) index = i;
  if (index < 0) return;
  // 47 characters plus the terminator fill a 48-byte row.
  std::string v = std::string(value).substr(0, 47);
  const size_t comma = v.find(',');
  if (comma != std::string::npos) v.resize(comma);
  v = binds_lower(binds_trim(v), 47);
  if (v == "none" || v == "disabled") v.clear();
  copy_cut_n(bindings[index], 48, v.c_str());
}

// Undoes a binding that took over a neighbour's default while that neighbour still uses it. If
// input i defaults to "y" and j to "a", then "a" on both puts i back to "y", but i on "a" with j
// on "y" is a swap and stays. Returns 1 on a change, which the caller has to save.
int heal_cardinals(const PadSpec* spec, char (*bindings)[48]) {
  if (spec->count < 0) return 0;
  const int first = std::max(spec->first_cardinal, 0);
  const int end = std::min(first + spec->cardinal_count, key_count(spec));
  int changed = 0;
  for (int i = first; i < end; ++i) {
    // Unbound entries and entries at their own default need no repair.
    if (!bindings[i][0] || !std::strcmp(bindings[i], default_of(spec, i))) continue;
    for (int j = first; j < end; ++j) {
      if (j == i) continue;
      if (!std::strcmp(default_of(spec, j), bindings[i]) && !std::strcmp(bindings[j], default_of(spec, j))) {
        copy_cut_n(bindings[i], 48, default_of(spec, i));
        changed = 1;
        break;
      }
    }
  }
  return changed;
}

// Rebuilds the store from defaults and the file, dropping what was in memory. If the file cannot
// be read, the defaults remain and there are no profiles.
void load_ini(PadBindStore* store, const char* path) {
  const PadSpec* spec = store->spec;
  for (int i = 0; i < kPadMaxKeys; ++i) copy_cut(store->base[i], i < key_count(spec) ? default_of(spec, i) : "");
  for (PadMapping& m : store->maps) m = PadMapping{};
  std::vector<std::string> lines;
  if (binds_read_lines(path, &lines) != IniRead::kRead) return;
  std::string section;
  bool in_section = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string line = binds_trim(lines[n]);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      section = section_name(line.substr(1));
      in_section = true;
      // "mapping." has eight characters, so a longer name carries a key. The profile is created at
      // the header, even if no lines follow, and copies the base as read so far; a [mapping]
      // section further down no longer affects it.
      if (section.rfind("mapping.", 0) == 0 && section.size() > 8) alloc_map(store, section.c_str() + 8);
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos || !in_section) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && is_space(key.back())) key.pop_back();
    std::string value = line.substr(eq + 1);
    size_t lead = 0;
    while (lead < value.size() && is_space(value[lead])) ++lead;
    value.erase(0, lead);
    if (section == "mapping") {
      parse_mapping_line(spec, store->base, key.c_str(), value.c_str());
    } else if (section.rfind("mapping.", 0) == 0 && section.size() > 8) {
      PadMapping* m = find_map(store, section.c_str() + 8);
      // The profile table may have been full at the header; its lines are then skipped.
      if (!m) continue;
      const std::string k = binds_lower(key, 31);
      if (k == "deadzone" || k == "name_custom") {
        int32_t v;
        if (!binds_parse_int(value.c_str(), &v)) {
          binds_note(path, int(n + 1), "%s = \"%s\" is not a number; the value stays", k.c_str(), value.c_str());
        } else if (k == "deadzone") {
          m->deadzone = clamp_deadzone(v);
        } else {
          m->name_custom = v != 0;
        }
      } else if (k == "name") {
        // Yields to a name already set, while a [gamepads] line always overwrites, so [gamepads]
        // wins in either order.
        if (!m->name[0]) copy_cut(m->name, value.c_str());
      } else {
        parse_mapping_line(spec, m->binds, key.c_str(), value.c_str());
      }
    } else if (section == "gamepads") {
      const std::string k = binds_lower(key, 39);
      if (PadMapping* m = alloc_map(store, k.c_str())) copy_cut(m->name, value.c_str());
    }
  }
}

// Carries over the lines outside its own sections, then appends names, base mapping and profiles
// from memory. Comments inside a regenerated section are lost with it.
int write_ini(PadBindStore* store, const char* path) {
  const PadSpec* spec = store->spec;
  int width = spec->key_width;
  if (width <= 0) {
    // The smallest width fits "name_custom", which has 11 letters; longer key names widen the
    // column.
    width = 11;
    for (int i = 0; i < key_count(spec); ++i) width = std::max(width, int(std::strlen(spec->key_names[i])));
  }
  std::vector<std::string> lines;
  std::string why;
  const IniRead read = binds_read_lines(path, &lines, &why);
  // Writing now would lose the sections that belong to others, so the call gives up and returns 0.
  if (read == IniRead::kUnreadable) {
    std::fprintf(stderr, "[launcher] %s cannot be read (%s); left as it is, the pad bindings not written\n",
                 duravur_shown_text(path).c_str(), why.c_str());
    return 0;
  }
  std::string out;
  bool dropping = false;
  for (const std::string& l : lines) {
    // Empty lines are not carried over, so blank separators do not pile up with repeated writes.
    if (l.empty()) continue;
    size_t s = 0;
    while (s < l.size() && (l[s] == ' ' || l[s] == '\t')) ++s;
    // The state changes only at a header, so a whole section is kept or dropped together. Lines
    // before the first header are kept.
    if (s < l.size() && l[s] == '[') dropping = dropped_section(section_name(l.substr(s + 1)));
    if (!dropping) (out += l) += '\n';
  }
  if (out.empty()) out = spec->seed;
  char buf[256];
  bool any_name = false;
  for (const PadMapping& m : store->maps) any_name |= m.used && m.name[0];
  if (any_name) {
    out += "[gamepads]\n";
    for (const PadMapping& m : store->maps)
      if (m.used && m.name[0]) out += std::string(m.key) + " = " + m.name + "\n";
    out += "\n";
  }
  const auto put_binds = [&](const char (*binds)[48]) {
    for (int i = 0; i < key_count(spec); ++i) {
      // An unbound key is written as "none", because a missing line would load as the default.
      std::snprintf(buf, sizeof buf, "%-*s = %s\n", width, spec->key_names[i], binds[i][0] ? binds[i] : "none");
      out += buf;
    }
    out += "\n";
  };
  out += "[mapping]\n";
  put_binds(store->base);
  for (const PadMapping& m : store->maps) {
    if (!m.used) continue;
    out += std::string("[mapping.") + m.key + "]\n";
    std::snprintf(buf, sizeof buf, "%-*s = %d\n", width, "deadzone", clamp_deadzone(m.deadzone));
    out += buf;
    std::snprintf(buf, sizeof buf, "%-*s = %d\n", width, "name_custom", m.name_custom ? 1 : 0);
    out += buf;
    put_binds(m.binds);
  }
  return ini_store_whole(path, out.data(), out.size());
}

// Returns the store for the spec, loading it on first use or when the path changes. There is one
// store per spec, so a new path replaces the contents held for the old one. Null means that all
// stores are taken.
PadBindStore* ensure_init(const PadSpec* spec, const char* path) {
  PadBindStore* store = nullptr;
  for (PadBindStore& s : s_stores)
    if (s.spec == spec) store = &s;
  if (!store)
    for (PadBindStore& s : s_stores)
      if (!s.spec) {
        store = &s;
        *store = PadBindStore{};
        store->spec = spec;
        break;
      }
  if (!store) {
    std::fprintf(stderr, "[pad_binds] no free store for spec %p \xE2\x80\x94 raise VUI_PAD_MAX_STORES\n",
                 static_cast<const void*>(spec));
    return nullptr;
  }
  // A null or empty path never equals the stored one, so such a call loads input.ini again.
  if (store->initialised && path && store->path[0] && !std::strcmp(store->path, path)) return store;
  copy_cut(store->path, clean_path(path) ? path : "input.ini");
  load_ini(store, store->path);
  // Repairs the base and each profile before deciding on a write, so that a repair reaches the
  // file.
  int healed = heal_cardinals(spec, store->base);
  for (PadMapping& m : store->maps)
    if (m.used) healed |= heal_cardinals(spec, m.binds);

  std::vector<std::string> lines;
  const IniRead read = binds_read_lines(store->path, &lines);
  bool rewrite = false;
  if (read == IniRead::kMissing) {
    rewrite = true;
  } else if (read == IniRead::kUnreadable) {
    rewrite = false;  // an existing file that cannot be read is never replaced
  } else if (healed) {
    rewrite = true;
  } else if (spec->legacy_probes) {
    // With probes given, the file is rewritten unless some line starts with one of them. A PSX
    // file with "ls_up = lefty-" is left alone; one without any ls_ or rs_ line gains the full key
    // list.
    rewrite = true;
    for (const std::string& l : lines) {
      size_t s = 0;
      while (s < l.size() && is_space(l[s])) ++s;
      for (const char* const* p = spec->legacy_probes; *p && rewrite; ++p)
        if (l.compare(s, std::strlen(*p), *p) == 0) rewrite = false;
      if (!rewrite) break;
    }
  }
  if (rewrite) write_ini(store, store->path);
  store->initialised = 1;
  return store;
}

// Clearing the flag forces a reload even for an unchanged path, which picks up edits made to the
// file outside.
void vui_pad_binds_init(const PadSpec* spec, const char* path) {
  for (PadBindStore& s : s_stores)
    if (s.spec == spec) s.initialised = 0;
  ensure_init(spec, clean_path(path) ? path : "input.ini");
}

// Binds one input of a profile, creating the profile if needed, and saves. The entry is emptied
// first, so a kind other than 1 or 2 leaves it unbound.
void vui_pad_binds_set(const PadSpec* spec, const char* path, const char* key, int index, int kind, int id,
                       int direction) {
  PadBindStore* store = ensure_init(spec, path);
  if (!store || !key || !*key || index < 0 || index >= key_count(spec)) return;
  PadMapping* m = alloc_map(store, key);
  if (!m) return;
  m->binds[index][0] = 0;
  if (kind == 1) {
    const char* name = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(id));
    if (name) copy_cut(m->binds[index], name);
  } else if (kind == 2) {
    const char* name = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(id));
    char text[32];
    // Builds the same form as the default tables: the axis "lefty" with direction -1 gives
    // "lefty-", and any other direction gives "+".
    std::snprintf(text, sizeof text, "%s%c", name ? name : "axis", direction == -1 ? '-' : '+');
    copy_cut(m->binds[index], text);
  }
  write_ini(store, store->path);
}

void vui_pad_binds_reset(const PadSpec* spec, const char* path, const char* key) {
  PadBindStore* store = ensure_init(spec, path);
  if (!store || !key || !*key) return;
  PadMapping* m = alloc_map(store, key);
  if (!m) return;
  // Goes back to the spec's defaults and not to the base mapping, unlike a newly created profile.
  // Name and deadzone stay.
  for (int i = 0; i < key_count(spec); ++i) copy_cut(m->binds[i], default_of(spec, i));
  write_ini(store, store->path);
}

// An empty name keeps the present one. Returns 0 if there is no store, key or free profile,
// otherwise the result of the write.
int vui_pad_binds_save_profile(const PadSpec* spec, const char* path, const char* key, const char* name,
                               int name_custom, int deadzone) {
  PadBindStore* store = ensure_init(spec, path);
  if (!store || !key || !*key) return 0;
  PadMapping* m = alloc_map(store, key);
  if (!m) return 0;
  if (name && *name) copy_cut(m->name, name);
  m->name_custom = name_custom != 0;
  // A negative deadzone asks for the spec's default; other values are limited to 0 to 100, so 150
  // becomes 100.
  m->deadzone = clamp_deadzone(deadzone < 0 ? spec->default_deadzone : deadzone);
  return write_ini(store, store->path);
}

void vui_pad_binds_rename(const PadSpec* spec, const char* path, const char* key, const char* name) {
  PadBindStore* store = ensure_init(spec, path);
  if (!store || !key || !*key || !name || !*name) return;
  PadMapping* m = alloc_map(store, key);
  if (!m) return;
  copy_cut(m->name, name);
  // Marks the name as the user's, which stops vui_pad_binds_remember from replacing it.
  m->name_custom = 1;
  write_ini(store, store->path);
}

void vui_pad_binds_delete(const PadSpec* spec, const char* path, const char* key) {
  PadBindStore* store = ensure_init(spec, path);
  if (!store || !key || !*key) return;
  // Looks up without creating, so deleting an unknown key writes nothing. The write then leaves
  // the section out, and the slot is free for another controller.
  PadMapping* m = find_map(store, key);
  if (!m) return;
  *m = PadMapping{};
  write_ini(store, store->path);
}

void vui_pad_binds_remember(const PadSpec* spec, const char* path, const char* key, const char* name) {
  PadBindStore* store = ensure_init(spec, path);
  if (!store || !key || !*key) return;
  PadMapping* m = alloc_map(store, key);
  if (!m) return;
  // "Gamepad" is treated as no name at all, so it does not replace a better one.
  const bool usable = name && *name && std::strcmp(name, "Gamepad") != 0;
  if (usable && (!m->name_custom || !m->name[0])) copy_cut(m->name, name);
  write_ini(store, store->path);
}

// Lists the profiles of the PSX store by position. Callers can count up from 0 until it returns 0;
// key and name are left untouched then.
int vui_pad_binds_known_at(const char* path, int index, char key[40], char name[64]) {
  PadBindStore* store = ensure_init(&kPsxPadSpec, path);
  if (!store || index < 0) return 0;
  int seen = 0;
  for (const PadMapping& m : store->maps) {
    if (!m.used) continue;
    // Free slots are not counted, so the index refers to used profiles and shifts down after an
    // earlier one is deleted.
    if (seen++ != index) continue;
    copy_cut_n(key, 40, m.key);
    // Without a usable name, the last eight characters of the key tell controllers apart; a
    // shorter key gives plain "Controller".
    if (m.name[0] && std::strcmp(m.name, "Gamepad") != 0)
      copy_cut_n(name, 64, m.name);
    else if (std::strlen(m.key) < 8)
      copy_cut_n(name, 64, "Controller");
    else
      std::snprintf(name, 64, "Controller \xE2\x80\xA6%s", m.key + std::strlen(m.key) - 8);
    return 1;
  }
  return 0;
}

void vui_pad_binds_label(const PadSpec* spec, const char* path, const char* key, int index, char text[32]) {
  if (!text) return;
  text[0] = 0;
  PadBindStore* store = ensure_init(spec, path);
  if (store && index >= 0 && index < key_count(spec)) {
    const PadMapping* m = key && *key ? find_map(store, key) : nullptr;
    // The first non-empty text wins: the profile, then the base, then the default. "(unbound)"
    // appears when all are empty, the index is out of range or there is no store.
    const char* pick = m && m->binds[index][0]       ? m->binds[index]
                       : store->base[index][0]       ? store->base[index]
                                                     : default_of(spec, index);
    copy_cut_n(text, 32, pick);
  }
  if (!text[0]) copy_cut_n(text, 32, "(unbound)");
}

// Also clears each spec, so the stores can be claimed anew. Files on disk are not touched.
void vui_pad_binds_reset_all_for_tests() {
  for (PadBindStore& s : s_stores) s = PadBindStore{};
}
