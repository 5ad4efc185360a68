/*
 * Turns text files of key names into scancode tables for the PSX, NES and generic layouts, and
 * writes such files back. The loaders take one route: binds_read_lines delivers the lines,
 * parse_line sorts them into sections and keys, and a match on the key name gives the table index
 * that receives the scancode. The PSX and NES init functions put defaults in their tables first,
 * while the generic one lays the file over whatever s_binds holds. A missing file is created from
 * the tables; one that exists but cannot be read stays as it is.
 */
#include "launcher/binds/keyboard_files.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "launcher/binds/binds_text.h"
#include "launcher/shell/launcher_settings.h"

// ---------------------------------------------------------------------------
// Shared line rules: leading and trailing white space cut, comments skipped,
// "[name]" sections, "key = value" lines with the key lower-cased.

namespace {

// The cast is needed because std::isspace accepts only unsigned char values and EOF, and a plain
// char can be negative for non-ASCII bytes.
bool is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Narrows the half-open range [a, b) from both ends; a blank or empty string ends with a equal to
// b and gives an empty result.
std::string cut(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && is_space(s[a])) ++a;
  while (b > a && is_space(s[b - 1])) --b;
  return s.substr(a, b - a);
}

std::string lowered(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One classified line: section is filled for kSection, key and value for kKey, and nothing for
// kSkip.
struct KbLine {
  enum Kind { kSkip, kSection, kKey } kind = kSkip;
  std::string section, key, value;
};

// Empty lines, comments and lines without "=" come back as kSkip, so the loaders pass over them
// without an error. Section names and values keep their case; only the key is lower-cased.
KbLine parse_line(const std::string& raw) {
  KbLine out;
  const std::string line = cut(raw);
  if (line.empty() || line[0] == '#' || line[0] == ';') return out;
  if (line[0] == '[') {
    const size_t close = line.find(']');
    out.kind = KbLine::kSection;
    // For "[player1]" close is 8, so substr(1, 7) gives "player1". Without a "]" the rest of the
    // line is taken as the name.
    out.section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    return out;
  }
  // The first "=" splits the line, so a later one stays in the value: "start = =" gives the key
  // "start" and the value "=".
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return out;
  out.kind = KbLine::kKey;
  out.key = lowered(cut(line.substr(0, eq)));
  out.value = cut(line.substr(eq + 1));
  return out;
}

// The match is exact, so it relies on parse_line's lower-casing and on lower-case entries in the
// name tables. An unknown key gives -1, which callers must test before indexing.
int find_name(const char* const* names, int count, const std::string& key) {
  for (int i = 0; i < count; ++i)
    if (key == names[i]) return i;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// PSX

int32_t s_psx_binds[5][24];
// 0 means no alternate, and the writer then leaves out the comma part.
int32_t s_psx_binds_alt[5][24];
int s_psx_binds_init = 0;
// The position here is the column in both bind tables and in kPsxDefaults, and psx_specific tests
// these positions by number. Reordering the names means changing all of them together.
const char* const kPsxKbKeyName[24] = {"up",    "down",    "left",   "right",   "triangle", "circle",
                                       "cross", "square",  "l1",     "l2",      "r1",       "r2",
                                       "l3",    "r3",      "start",  "select",  "ls_up",    "ls_down",
                                       "ls_left", "ls_right", "rs_up", "rs_down", "rs_left", "rs_right"};
// Primary keys in the order of kPsxKbKeyName, shared by all five players. The four rs_ entries are
// 0, which means unbound.
const int32_t kPsxDefaults[24] = {82, 81, 80, 79, 4, 22, 27, 29, 20, 8, 26, 21,
                                  23, 28, 40, 229, 82, 81, 80, 79, 0, 0, 0, 0};

namespace {

// True for the names that the generic layout's s_buttons does not have: triangle to l1 (4 to 8),
// r1 (10) and the stick directions (16 and up). Names such as up, start or l2 occur in both
// layouts and so prove nothing about a file.
bool psx_specific(int key) { return (key >= 4 && key <= 8) || key == 10 || key >= 16; }

void psx_defaults(int player) {
  for (int k = 0; k < 24; ++k) {
    s_psx_binds[player][k] = kPsxDefaults[k];
    s_psx_binds_alt[player][k] = 0;
  }
}

}  // namespace

int32_t psx_kb_name_to_scancode(const char* name) { return kb_name_to_scancode(name, KbAliases::kPsx); }

// Fills the tables from defaults, then from the file. The file counts as a PSX one only if at
// least one PSX-only key was found under a valid player section; otherwise what was read is
// dropped and a default file is written.
void vui_psx_binds_init(const char* path) {
  for (int p = 0; p < 5; ++p) psx_defaults(p);
  std::vector<std::string> lines;
  std::string why;
  const IniRead read = binds_read_lines(path, &lines, &why);
  if (read == IniRead::kUnreadable) {
    // An existing file that cannot be read is never replaced.
    std::fprintf(stderr, "[launcher] %s cannot be read (%s); the PSX keys keep their defaults\n", path, why.c_str());
    // The flag is set on this path too, because the defaults are usable bindings.
    s_psx_binds_init = 1;
    return;
  }
  // Counts recognised PSX-only keys, whether or not their values name a known key.
  int specific = 0;
  int player = -1;
  for (const std::string& raw : lines) {
    const KbLine l = parse_line(raw);
    if (l.kind == KbLine::kSection) {
      // Reset first, so that the keys under an unknown section are ignored and do not land on the
      // previous player.
      player = -1;
      if (l.section.rfind("player", 0) == 0 && l.section.size() > 6) {
        size_t digits = 6;
        int n = 0;
        // Stopping once n reaches 100 keeps a long digit string from overflowing: "player1000"
        // ends with n at 100 and fails the range test below.
        while (digits < l.section.size() && std::isdigit(static_cast<unsigned char>(l.section[digits])) && n < 100)
          n = n * 10 + (l.section[digits++] - '0');
        // Section numbers start at 1 and rows at 0, so "player3" selects row 2. At least one digit
        // is required.
        if (digits > 6 && n >= 1 && n <= 5) player = n - 1;
      }
      continue;
    }
    if (l.kind != KbLine::kKey || player < 0) continue;
    const int k = find_name(kPsxKbKeyName, 24, l.key);
    if (k < 0) continue;
    // "Up, W" gives the primary "Up" and the alternate "W". With no comma, substr(0, npos) takes
    // the whole value and the alternate becomes 0.
    const size_t comma = l.value.find(',');
    const std::string primary = cut(l.value.substr(0, comma));
    const std::string alternate = comma == std::string::npos ? "" : cut(l.value.substr(comma + 1));
    s_psx_binds[player][k] = psx_kb_name_to_scancode(primary.c_str());
    s_psx_binds_alt[player][k] = alternate.empty() ? 0 : psx_kb_name_to_scancode(alternate.c_str());
    if (psx_specific(k)) ++specific;
  }
  if (specific) {
    for (int p = 0; p < 5; ++p) {
      // A player whose 24 primaries are all 0 gets the default primaries back, which also covers a
      // file that binds only some players' keys to "None" throughout. Alternates are not touched
      // here.
      bool all_zero = true;
      for (int k = 0; k < 24; ++k) all_zero &= s_psx_binds[p][k] == 0;
      if (all_zero)
        for (int k = 0; k < 24; ++k) s_psx_binds[p][k] = kPsxDefaults[k];
    }
    s_psx_binds_init = 1;
    return;
  }
  // The loop above may have stored values from shared names such as "up", so the defaults have to
  // be restored before the tables are written out.
  for (int p = 0; p < 5; ++p) psx_defaults(p);
  psx_kb_write_ini(path);
  s_psx_binds_init = 1;
}

// Writes all five players from the current tables and replaces the whole file, so lines added by
// hand are not kept. The tables start at zero, so vui_psx_binds_init must have run first.
int psx_kb_write_ini(const char* path) {
  std::string out =
      "# PSXVantor Keyboard Keybinds (keyboard -> DualShock).\n"
      "# Written by vantor-ui's launcher (psx_keybinds-compatible format);\n"
      "# also read/regenerated by the game's own runtime. Edit values and\n"
      "# restart, or rebind live in the launcher's Controls page.\n"
      "# Use SDL key names, or \"None\" to leave an input unbound.\n"
      "\n";
  char line[256];
  for (int p = 0; p < 5; ++p) {
    std::snprintf(line, sizeof line, "[player%d]\n", p + 1);
    out += line;
    for (int k = 0; k < 24; ++k) {
      const std::string primary = kb_code_name(s_psx_binds[p][k], true);
      // "%-9s" pads the name to nine columns, one more than the longest names, such as "triangle",
      // so the "=" signs line up.
      if (s_psx_binds_alt[p][k])
        std::snprintf(line, sizeof line, "%-9s = %s, %s\n", kPsxKbKeyName[k], primary.c_str(),
                      kb_code_name(s_psx_binds_alt[p][k], true).c_str());
      else
        std::snprintf(line, sizeof line, "%-9s = %s\n", kPsxKbKeyName[k], primary.c_str());
      out += line;
    }
    out += "\n";
  }
  return ini_store_whole(path, out.data(), out.size());
}

// ---------------------------------------------------------------------------
// NES

int32_t s_nes_binds[4][8];
int32_t s_nes_camera_binds[12];
// Marks the camera keys that the file contains, so that vui_nes_binds_init can tell which ones to
// add.
int s_nes_camera_seen[12];
int s_nes_zapper_mouse = 1;
int s_nes_zapper_crosshair = 1;
int s_nes_binds_init = 0;
const char* const kNesKbKeyName[8] = {"up", "down", "left", "right", "a", "b", "start", "select"};
// The order is shared with s_nes_camera_binds, s_nes_camera_seen and kNesCameraDefaults.
const char* const kNesCameraKeyName[12] = {"look_up",  "look_down",      "look_left",     "look_right",
                                           "roll_left", "roll_right",    "zoom_in",       "zoom_out",
                                           "sprite_smaller", "sprite_larger", "reset",     "toggle"};
const int32_t kNesDefaultsP1[8] = {82, 81, 80, 79, 29, 27, 40, 49};
// Players 3 and 4 have no default table; their rows start at 0.
const int32_t kNesDefaultsP2[8] = {26, 22, 4, 7, 14, 15, 49, 229};
const int32_t kNesCameraDefaults[12] = {96, 90, 92, 94, 95, 97, 87, 86, 89, 91, 93, 98};

int32_t nes_kb_name_to_scancode(const char* name) { return kb_name_to_scancode(name, KbAliases::kNes); }

// Overlays the file on the current tables without resetting them, so keys that are absent keep
// their values. A missing or unreadable file changes nothing.
void nes_kb_load_ini(const char* path) {
  std::vector<std::string> lines;
  if (binds_read_lines(path, &lines) != IniRead::kRead) return;
  enum { kNone, kPlayer, kZapper, kCamera } section = kNone;
  int player = 0;
  for (const std::string& raw : lines) {
    const KbLine l = parse_line(raw);
    if (l.kind == KbLine::kSection) {
      // An unknown section, such as the [gamepad1] written below, stays at kNone, so its "a" and
      // "start" lines are not taken for keyboard keys.
      section = kNone;
      for (int p = 0; p < 4; ++p)
        if (l.section == "player" + std::to_string(p + 1)) {
          section = kPlayer;
          player = p;
        }
      if (l.section == "zapper") section = kZapper;
      if (l.section == "camera") section = kCamera;
      continue;
    }
    if (l.kind != KbLine::kKey) continue;
    if (section == kPlayer) {
      const int k = find_name(kNesKbKeyName, 8, l.key);
      if (k >= 0) s_nes_binds[player][k] = nes_kb_name_to_scancode(l.value.c_str());
    } else if (section == kZapper) {
      const std::string v = lowered(l.value.substr(0, 15));
      // Other words, "on" included, count as false. Case does not matter, because v is
      // lower-cased.
      const int on = v == "true" || v == "1" || v == "yes";
      if (l.key == "mouse") s_nes_zapper_mouse = on;
      if (l.key == "crosshair") s_nes_zapper_crosshair = on;
    } else if (section == kCamera) {
      const int k = find_name(kNesCameraKeyName, 12, l.key);
      if (k >= 0) {
        s_nes_camera_binds[k] = nes_kb_name_to_scancode(l.value.c_str());
        // Set even if the key name was not recognised: the line exists, and the user's text must
        // not be overwritten by the fill-in step.
        s_nes_camera_seen[k] = 1;
      }
    }
  }
}

// Sets the defaults, then either loads the file, keeps the defaults if it is unreadable, or
// creates it. Clearing s_nes_camera_seen has to come before the load, which only ever sets
// entries.
void vui_nes_binds_init(const char* path) {
  s_nes_zapper_mouse = s_nes_zapper_crosshair = 1;
  for (int k = 0; k < 8; ++k) {
    s_nes_binds[0][k] = kNesDefaultsP1[k];
    s_nes_binds[1][k] = kNesDefaultsP2[k];
    s_nes_binds[2][k] = s_nes_binds[3][k] = 0;
  }
  for (int k = 0; k < 12; ++k) {
    s_nes_camera_binds[k] = kNesCameraDefaults[k];
    s_nes_camera_seen[k] = 0;
  }
  // This first read only finds out the file's state; nes_kb_load_ini reads the lines again for
  // itself.
  std::vector<std::string> probe;
  std::string why;
  const IniRead read = binds_read_lines(path, &probe, &why);
  if (read == IniRead::kRead) {
    nes_kb_load_ini(path);
    // Camera keys that the file lacks are added one by one with their default, which leaves the
    // rest of the file to the user.
    for (int k = 0; k < 12; ++k)
      if (!s_nes_camera_seen[k])
        launcher_ini_kv_write(path, "camera", kNesCameraKeyName[k], kb_code_name(s_nes_camera_binds[k], false).c_str());
  } else if (read == IniRead::kUnreadable) {
    std::fprintf(stderr, "[launcher] %s cannot be read (%s); the NES keys keep their defaults\n", path, why.c_str());
  } else {
    // Indexes into kNesKbKeyName; this changes only the order of the lines, not the table.
    static constexpr int kRunnerOrder[8] = {4, 5, 7, 6, 0, 1, 2, 3};  // a, b, select, start, up, down, left, right
    std::string out =
        "# NES Controller Keybinds\n"
        "# Edit key names to customize. Use SDL key names.\n"
        "# Common keys: Z, X, Tab, Return, Up, Down, Left, Right\n"
        "# A, B, C, ..., W, S, D, K, L, Space, Left Shift, Right Shift\n"
        "\n";
    // Only two players get a section in a new file, though nes_kb_load_ini accepts [player3] and
    // [player4] as well.
    for (int p = 0; p < 2; ++p) {
      out += "[player" + std::to_string(p + 1) + "]\n";
      for (int k : kRunnerOrder)
        out += std::string(kNesKbKeyName[k]) + " = " + kb_code_name(s_nes_binds[p][k], false) + "\n";
      out += "\n";
    }
    out += "[zapper]\n"
           "# Mouse as the Zapper light gun (default on for Zapper games):\n"
           "# left click = trigger, mouse position = aim.  Set false to disable.\n";
    out += std::string("mouse = ") + (s_nes_zapper_mouse ? "true" : "false") + "\n";
    out += "# Show a crosshair at the aim point (and hide the OS cursor).\n";
    out += std::string("crosshair = ") + (s_nes_zapper_crosshair ? "true" : "false") + "\n\n";
    out += "[camera]\n# Optional Voxel/3D camera keys. Gamepad look defaults to the right stick.\n";
    for (int k = 0; k < 12; ++k)
      out += std::string(kNesCameraKeyName[k]) + " = " + kb_code_name(s_nes_camera_binds[k], false) + "\n";
    out += "\n";
    out +=
        "# Gamepad bindings (SDL game-controller button names).\n"
        "# Values may list multiple buttons separated by commas, e.g. \"a, b\".\n"
        "# Valid names: a b x y back start guide leftshoulder rightshoulder\n"
        "#   leftstick rightstick dpup dpdown dpleft dpright (use \"none\" to unbind).\n"
        "# deadzone: left-stick threshold 0-32767.  analog: stick also moves the d-pad.\n"
        "# Names are positional (a=bottom, b=right, x=left, y=top on an Xbox pad).\n"
        "\n";
    // Fixed text for the gamepads; nothing in the NES loader reads these sections back.
    for (int n = 1; n <= 2; ++n)
      out += "[gamepad" + std::to_string(n) +
             "]\na = a,b\nb = x,y\nselect = back\nstart = start\nup = dpup\ndown = dpdown\nleft = dpleft\n"
             "right = dpright\ndeadzone = 16000\nanalog = true\n\n";
    ini_store_whole(path, out.data(), out.size());
  }
  s_nes_binds_init = 1;
}

// ---------------------------------------------------------------------------
// Generic

const GenericButton s_buttons[16] = {{"a", 0},      {"b", 1},     {"x", 2},    {"y", 3},
                                     {"l", 4},      {"r", 5},     {"start", 6}, {"select", 7},
                                     {"up", 8},     {"down", 9},  {"left", 10}, {"right", 11},
                                     {"l2", 12},    {"r2", 13},   {"l3", 14},   {"r3", 15}};
namespace {
// Must hold the same values as the initialisers of s_binds, since vantorui_keybinds_defaults
// promises the program-start state.
constexpr int32_t kGenericInitial[16] = {27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79, 20, 8, 0, 0};
const char* s_ini_path = nullptr;
}  // namespace
int32_t s_binds[2][16] = {{27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79, 20, 8, 0, 0},
                          {27, 29, 22, 4, 6, 25, 40, 229, 82, 81, 80, 79, 20, 8, 0, 0}};

// Each row is a reference to an array of 16, so sizeof row is the full row and not a pointer's
// size. The file is not touched.
void vantorui_keybinds_defaults() {
  for (auto& row : s_binds) std::memcpy(row, kGenericInitial, sizeof row);
}

// Loads over the current s_binds without resetting it, so buttons that the file does not name keep
// their values. A missing file is created from those same values.
void vantorui_keybinds_init() {
  s_ini_path = "keybinds.ini";
  std::vector<std::string> lines;
  std::string why;
  const IniRead read = binds_read_lines(s_ini_path, &lines, &why);
  if (read == IniRead::kMissing) {
    vantorui_keybinds_save();
    return;
  }
  if (read == IniRead::kUnreadable) {
    std::fprintf(stderr, "[launcher] %s cannot be read (%s); the keys keep their values\n", s_ini_path, why.c_str());
    return;
  }
  int player = -1;
  for (const std::string& raw : lines) {
    // trim is given a writable, terminated buffer, so the line is copied first. The added 0 also
    // gives an empty line a valid pointer.
    std::vector<char> text(raw.begin(), raw.end());
    text.push_back(0);
    const std::string line = trim(text.data());
    const KbLine l = parse_line(line);
    if (l.kind == KbLine::kSection) {
      // Exact names only; under another section player is -1 and the keys are skipped.
      player = l.section == "player1" ? 0 : l.section == "player2" ? 1 : -1;
      continue;
    }
    if (l.kind != KbLine::kKey || player < 0) continue;
    for (const GenericButton& b : s_buttons)
      if (l.key == b.name) s_binds[player][b.position] = kb_name_to_scancode(l.value.c_str(), KbAliases::kGeneric);
  }
  std::printf("[Keybinds] Loaded %s\n", s_ini_path);
}

int vantorui_keybinds_save() {
  // Allows a save before vantorui_keybinds_init has set the path.
  if (!s_ini_path) s_ini_path = "keybinds.ini";
  std::string out =
      "# Controller Keybinds\n"
      "# Edit values to customize. Restart the game to apply.\n"
      "# Use SDL key names. Common: A B C ... Z, 0-9, F1-F12, Up Down Left Right,\n"
      "# Return, Tab, Space, Left Shift, Right Shift, Left Ctrl, Right Ctrl,\n"
      "# Backspace, Escape, Backslash. Use \"None\" to leave a button unbound.\n"
      "#\n"
      "# l2/r2/l3/r3 are only used by systems with a deeper button set than\n"
      "# SNES (e.g. PSX L2/R2 shoulders, L3/R3 stick clicks); harmless if unused.\n"
      "#\n"
      "# Both players default to the same keys. Only a player whose Input\n"
      "# source is Keyboard reads them, so this is not a conflict unless you\n"
      "# put BOTH players on the keyboard -- rebind one if you do.\n"
      "\n";
  char line[128];
  for (int p = 0; p < 2; ++p) {
    out += "[player" + std::to_string(p + 1) + "]\n";
    for (const GenericButton& b : s_buttons) {
      // The name returned by kb_code_name is a temporary that lives until the end of this
      // statement, long enough for snprintf.
      std::snprintf(line, sizeof line, "%-7s = %s\n", b.name, kb_code_name(s_binds[p][b.position], false).c_str());
      out += line;
    }
    out += "\n";
  }
  if (!ini_store_whole(s_ini_path, out.data(), out.size())) return 0;
  std::printf("[Keybinds] Wrote %s\n", s_ini_path);
  return 1;
}
