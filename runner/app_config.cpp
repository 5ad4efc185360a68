// settings.ini reader and writer, defaults, and the last-ROM file.
#include "runner/app_config.h"

#include <SDL_gamecontroller.h>
#include <SDL_scancode.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runner/runner_game.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

// Keeps the settings and controller bindings in two globals and moves them to and from
// settings.ini text. Loading splits the file into lines, maps each section header to a number and
// lets apply_key check and store one value at a time; keys absent from the file leave the globals
// alone, so defaults must be set before the load. Saving re-reads the old file, regenerates the
// runner's own sections and carries the rest over. A load that fails on an existing file blocks
// later saves through s_load_error. Options for one run sit in g_app_config and are swapped out
// while saving.
AppConfig g_app_config;
InputMap g_input_map;

// The header spells these limits as plain numbers. An SDL whose enums differ stops the build here,
// instead of letting the reader accept indexes SDL does not have.
static_assert(kKeyScancodeLimit == SDL_NUM_SCANCODES);
static_assert(kPadButtonLimit == SDL_CONTROLLER_BUTTON_MAX);
static_assert(kPadAxisLimit == SDL_CONTROLLER_AXIS_MAX);

// Stays 0 when the file has no settings_version key, so such a file counts as older than
// kSettingsVersion and is migrated.
static int s_settings_version;
static int s_migrated;
// Values the last load refused or brought into range: the file does not hold
// what is in use until it is written back.
static int s_corrected;
// Why the last load could not read an existing file ("" when it could): such
// a file is never replaced, so a save does not turn it into defaults.
static char s_load_error[192];
static char s_save_error[640];  // the last failed save: path and reason

// ---------------------------------------------------------------------------
// Defaults

static constexpr int32_t k_default_keys_p1[kGenButtonCount] = {82, 81, 80, 79, 29, 27, 6, 40, 4, 22, 7, 42};
// Entries follow kGenKeyName, so index 7 is Start: scancode 40 on port 1 and 229 on port 2.
// Reordering the names means reordering these tables too.
static constexpr int32_t k_default_keys_p2[kGenButtonCount] = {12, 14, 13, 15, 17, 16, 54, 229, 24, 18, 19, 56};
// Same button order, but one table for all six ports: Start (index 7) is controller button 6.
static constexpr int32_t k_default_pad_buttons[kGenButtonCount] = {11, 12, 13, 14, 1, 0, 2, 6, 3, 9, 10, 4};

void input_map_set_defaults(InputMap* map) {
  std::memset(map, 0, sizeof *map);
  for (int p = 0; p < kInputPortCount; ++p) {
    PortBinding& b = map->port[p];
    // A bit mask, not a rank: 3 is keyboard plus gamepad for the first two ports, 2 is gamepad
    // alone for the other four.
    b.device = p < 2 ? 3 : 2;
    b.pad_type = 0;
    b.deadzone = 25;
    for (int i = 0; i < kGenButtonCount; ++i) {
      // Ports 3 to 6 have no keyboard table; scancode 0 means unbound.
      b.key[i] = p == 0 ? k_default_keys_p1[i] : p == 1 ? k_default_keys_p2[i] : 0;
      b.pad[i] = PadBinding{kPadButton, k_default_pad_buttons[i], 0};
    }
  }
}

void app_config_set_defaults(AppConfig* cfg, const char* default_widescreen_mode) {
  *cfg = AppConfig{};
  cfg->window_scale = 2;
  cfg->fullscreen = 0;
  cfg->linear_filter = 0;
  cfg->internal_scale = 1;
  cfg->widescreen = 0;
  cfg->widescreen_cells = 8;
  cfg->presentation_rate = 0;
  cfg->volume = 100;
  cfg->frequency = 48000;
  cfg->bypass_filter = 0;
  cfg->skip_launcher = 0;
  cfg->rewind_enabled = 1;
  cfg->rewind_depth = 60;
  cfg->rewind_interval = 6;
  cfg->diagnostics = 0;
  int aspect = app_config_aspect_index(default_widescreen_mode);
  // A null mode and any text app_config_aspect_index does not know, "off" included, give -1 and
  // take the branch that reports and leaves custom widescreen off.
  if (aspect >= 0) {
    cfg->custom_widescreen = 1;
    cfg->custom_aspect = aspect;
  } else {
    cfg->custom_widescreen = 0;
    cfg->custom_aspect = 0;
    std::fprintf(stderr, "[config] ignoring invalid video_default \"%s\"; widescreen stays opt-in\n",
                 default_widescreen_mode ? default_widescreen_mode : "(null)");
  }
}

// Exact, case-sensitive match. The result doubles as an index into kCustomAspects, where
// "adaptive" has no entry of its own: it loads as 0 and is saved as "fit".
int app_config_aspect_index(const char* text) {
  if (!text) return -1;
  if (!std::strcmp(text, "adaptive") || !std::strcmp(text, "fit")) return 0;
  if (!std::strcmp(text, "16:9")) return 1;
  if (!std::strcmp(text, "21:9")) return 2;
  if (!std::strcmp(text, "32:9")) return 3;
  return -1;
}

// The fallback keeps an out-of-range index from reading past the table and gives the writer a name
// the reader accepts.
const char* app_config_aspect_name(int index) {
  return index >= 0 && index < 4 ? kCustomAspects[index] : kCustomAspects[0];
}

// ---------------------------------------------------------------------------
// Reader

// Whole base-10 integer with optional sign, fitting in 32 bits. A value may
// carry a trailing "; comment" after blanks (the writer puts one on device and
// pad_type). Anything else after the digits is an error.
static bool parse_int(const char* s, int32_t* out) {
  const char* p = s;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  // At least one digit is required, so "" and "-" are refused. Leading blanks are refused as well:
  // the loader trims the value before it gets here.
  if (*p < '0' || *p > '9') return false;
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // One more than INT32_MAX is let through because it is the magnitude of INT32_MIN, and the
    // sign is applied later. Leaving at once also keeps a long run of digits from overflowing the
    // 64-bit sum.
    if (v > (int64_t)INT32_MAX + 1) return false;
  }
  if (neg) v = -v;
  // Settles the case the loop let through: "-2147483648" passes, "2147483648" does not.
  if (v > INT32_MAX || v < INT32_MIN) return false;
  while (*p == ' ' || *p == '\t') ++p;
  // "3   ; both" gives 3, "3 x" is refused. *out is written only after this test, so a refused
  // value leaves the caller's number alone.
  if (*p != 0 && *p != ';') return false;
  *out = (int32_t)v;
  return true;
}

// The prefix picks the kind. Only a bad number or side returns 0; text with neither prefix is a
// valid "none" and returns 1 with an unbound entry. "button:6" gives {kPadButton, 6, 0}.
int app_config_parse_pad(const char* text, PadBinding* out) {
  if (!std::strncmp(text, "button:", 7)) {
    int32_t n;
    if (!parse_int(text + 7, &n) || n < 0 || n >= kPadButtonLimit) return 0;
    *out = PadBinding{kPadButton, n, 0};
    return 1;
  }
  if (!std::strncmp(text, "axis:", 5)) {
    // The number runs up to an optional second ':' that carries the side.
    std::string num(text + 5);
    // For "axis:2:-" num starts as "2:-", the colon is at 1, num is cut to "2" and side points at
    // "-", giving direction -1. Plain "axis:2" has no side and gets direction 1.
    size_t colon = num.find(':');
    if (colon != std::string::npos) num.resize(colon);
    int32_t n;
    if (!parse_int(num.c_str(), &n) || n < 0 || n >= kPadAxisLimit) return 0;
    // The side, when given, is "+" or "-" and nothing more.
    const char* side = colon == std::string::npos ? nullptr : text + 5 + colon + 1;
    // strcmp compares the whole rest of the text, so an empty side as in "axis:2:" is refused too.
    if (side && std::strcmp(side, "+") && std::strcmp(side, "-")) return 0;
    *out = PadBinding{kPadAxis, n, side && *side == '-' ? -1 : 1};
    return 1;
  }
  *out = PadBinding{kPadNone, 0, 0};
  return 1;
}

// kSecInput has to stay last: the port sections are numbered kSecInput + 0 to kSecInput + 5, past
// the final enumerator. That is also why sections are passed around as int.
enum SettingsSection {
  kSecNone,
  kSecMeta,
  kSecVideo,
  kSecAudio,
  kSecLauncher,
  kSecRewind,
  kSecWidescreen,
  kSecDiagnostics,
  kSecInput,  // + port index
};

struct SectionName {
  const char* name;
  int section;
};
// Decides ownership for both directions: the reader applies keys of these sections only, and the
// writer drops their old text and renders it anew. A name added here without matching output in
// render_owned_sections would vanish from the file at the next save.
static constexpr SectionName k_sections_owned[] = {
    {"meta", kSecMeta},           {"video", kSecVideo},           {"audio", kSecAudio},
    {"launcher", kSecLauncher},   {"rewind", kSecRewind},         {"mods.widescreen", kSecWidescreen},
    {"mods.diagnostics", kSecDiagnostics},
    {"input.p1", kSecInput + 0},  {"input.p2", kSecInput + 1},    {"input.p3", kSecInput + 2},
    {"input.p4", kSecInput + 3},  {"input.p5", kSecInput + 4},    {"input.p6", kSecInput + 5},
};

// Compares the whole name, case included. Every other name gives kSecNone, which the reader skips
// and the writer keeps verbatim.
static int section_of(const std::string& name) {
  for (const SectionName& s : k_sections_owned)
    if (name == s.name) return s.section;
  return kSecNone;
}

static void trim_right(std::string& s, const char* chars) {
  size_t end = s.find_last_not_of(chars);
  // With nothing but trimmed characters the search gives npos, and erasing from 0 empties the
  // string.
  s.erase(end == std::string::npos ? 0 : end + 1);
}

static void trim_left(std::string& s, const char* chars) {
  size_t start = s.find_first_not_of(chars);
  s.erase(0, start == std::string::npos ? s.size() : start);
}

// Where a message points: line counts from 1, since the loader increments it before handling each
// line.
struct LoadContext {
  const char* path;
  int line;
};

static bool number_or_report(const LoadContext& ctx, const std::string& key, const std::string& value,
                             int32_t* out) {
  // On failure *out keeps its old content and the caller skips its assignment, so the setting
  // stays as it was before this line, normally its default.
  if (parse_int(value.c_str(), out)) return true;
  s_corrected = 1;
  std::fprintf(stderr, "[config] %s:%d: %s = \"%s\" is not a number; value unchanged\n",
               duravur_shown_text(ctx.path).c_str(), ctx.line, key.c_str(), duravur_shown_text(value).c_str());
  return false;
}

// A number outside the range the setting's own control offers is brought into
// it (and written back so): the file, line, key and the value used are named.
static int32_t clamp_or_report(const LoadContext& ctx, const std::string& key, int32_t n, int32_t lo, int32_t hi) {
  // For volume (0..100), 150 becomes 100 and -5 becomes 0. Only a changed number is reported and
  // marks the file for rewriting.
  const int32_t used = n < lo ? lo : n > hi ? hi : n;
  if (used != n) {
    s_corrected = 1;
    std::fprintf(stderr, "[config] %s:%d: %s = %d is outside %d..%d; using %d\n", duravur_shown_text(ctx.path).c_str(),
                 ctx.line, key.c_str(), n, lo, hi, used);
  }
  return used;
}

// A value the setting does not offer is replaced by its default: the file,
// line, key, the offered values and the value used are named.
static int32_t choice_or_report(const LoadContext& ctx, const std::string& key, const std::string& value, bool ok,
                                int32_t n, const char* offered, int32_t fallback) {
  // The caller works out ok, because the offered values need not form a range. n is the number it
  // already parsed, while value is the original text for the message.
  if (ok) return n;
  s_corrected = 1;
  std::fprintf(stderr, "[config] %s:%d: %s = \"%s\" is not one of %s; using %d\n", duravur_shown_text(ctx.path).c_str(),
               ctx.line, key.c_str(), duravur_shown_text(value).c_str(), offered, fallback);
  return fallback;
}

// Stores one key = value pair in the globals. Unknown keys are ignored without a message, and
// since these sections are regenerated on save, such keys do not survive one.
static void apply_key(const LoadContext& ctx, int section, const std::string& key, const std::string& value) {
  AppConfig& c = g_app_config;
  int32_t n = 0;
  // The three helpers share n by reference: num() fills it, in() and one_of() then check it. So
  // num() has to succeed before either of them is used on a numeric setting.
  auto num = [&](void) { return number_or_report(ctx, key, value, &n); };
  auto in = [&](int32_t lo, int32_t hi) { return clamp_or_report(ctx, key, n, lo, hi); };
  auto one_of = [&](bool ok, const char* offered, int32_t fallback) {
    return choice_or_report(ctx, key, value, ok, n, offered, fallback);
  };
  switch (section) {
    case kSecMeta:
      if (key == "settings_version" && num()) s_settings_version = n;
      return;
    case kSecVideo:
      if (key == "window_scale") {  // 1x up to the in-game menu's largest scale
        if (num()) c.window_scale = in(1, 8);
      } else if (key == "linear_filter") {
        if (num()) c.linear_filter = in(0, 1);
      } else if (key == "widescreen") {
        if (num()) c.widescreen = in(0, 1);
      } else if (key == "widescreen_cells") {
        if (num()) c.widescreen_cells = in(0, 16);
      } else if (key == "fullscreen") {
        if (num()) c.fullscreen = in(0, 2);
      } else if (key == "internal_scale") {
        // Falls back to 1 instead of the nearest end: 100 becomes 1, not 64.
        if (num()) c.internal_scale = one_of(n >= 1 && n <= 64, "1..64", 1);
      } else if (key == "presentation_rate") {
        if (num()) c.presentation_rate = one_of(n == 120 || n == 144 || n == -1 || n == 0, "0, 120, 144, -1", 0);
      }
      return;
    case kSecAudio:
      if (key == "volume") {
        if (num()) c.volume = in(0, 100);
      } else if (key == "frequency") {
        if (num())
          c.frequency =
              one_of(n == 32000 || n == 32040 || n == 44100 || n == 48000, "32000, 32040, 44100, 48000", 48000);
      } else if (key == "bypass_filter") {
        // Only 1 turns this on; another number means off and is not reported as a correction. The
        // rewind and diagnostics switches instead take any non-zero number as on.
        if (num()) c.bypass_filter = n == 1;
      }
      return;
    case kSecLauncher:
      if (key == "skip_launcher" && num()) c.skip_launcher = in(0, 1);
      return;
    case kSecRewind:
      if (key == "enabled") {
        if (num()) c.rewind_enabled = n != 0;
      } else if (key == "depth") {
        if (num()) c.rewind_depth = in(4, 240);
      } else if (key == "interval") {
        if (num()) c.rewind_interval = in(1, 60);
      }
      return;
    case kSecWidescreen:
      if (key == "enabled") {
        if (num()) c.custom_widescreen = n == 1;
      } else if (key == "aspect") {
        // The value is text, so n takes the aspect index directly and num() is not called. An
        // unknown name gives -1, which fails the test below and is replaced by 0.
        n = app_config_aspect_index(value.c_str());
        c.custom_aspect = one_of(n >= 0, "fit, adaptive, 16:9, 21:9, 32:9 (0 is fit)", 0);
      }
      return;
    case kSecDiagnostics:
      if (key == "enabled" && num()) c.diagnostics = n != 0;
      return;
    default:
      break;
  }
  // Guards the array index below: only kSecInput + 0 to kSecInput + 5 get past, so "input.p3"
  // reaches port[2].
  if (section < kSecInput || section >= kSecInput + kInputPortCount) return;
  PortBinding& b = g_input_map.port[section - kSecInput];
  if (key == "device") {
    if (num()) b.device = in(0, 3);
  } else if (key == "pad_type") {
    if (num()) b.pad_type = in(0, 1);
  } else if (key == "deadzone") {
    if (num()) b.deadzone = in(0, 100);
  } else if (!key.compare(0, 4, "key.") || !key.compare(0, 4, "pad.")) {
    // Both prefixes are four characters long, so "key.Start" and "pad.Start" both leave "Start" to
    // look up in kGenKeyName.
    std::string button = key.substr(4);
    for (int i = 0; i < kGenButtonCount; ++i) {
      if (button != kGenKeyName[i]) continue;
      if (key[0] == 'k') {
        // Leaves the button loop, not just this branch; the old binding stays.
        if (!num()) break;
        if (n >= 0 && n < kKeyScancodeLimit) {
          b.key[i] = n;
        } else {
          // Not clamped, unlike the ranges above: the nearest valid scancode would simply be a
          // different key. 0 passes the test and unbinds the button.
          s_corrected = 1;
          std::fprintf(stderr, "[config] %s:%d: %s = %d is not a key scancode (0..%d); value unchanged\n",
                       duravur_shown_text(ctx.path).c_str(), ctx.line, key.c_str(), n, kKeyScancodeLimit - 1);
        }
      } else if (!app_config_parse_pad(value.c_str(), &b.pad[i])) {
        // Unbound, as the launcher's binding store reads the same line, so
        // the game and the controller page agree on what the file holds.
        b.pad[i] = PadBinding{kPadNone, 0, 0};
        s_corrected = 1;
        std::fprintf(stderr,
                     "[config] %s:%d: %s = \"%s\" is not a valid binding (button:0..%d, axis:0..%d with :+ or :-, "
                     "or none); the button is unbound\n",
                     duravur_shown_text(ctx.path).c_str(), ctx.line, key.c_str(), duravur_shown_text(value).c_str(),
                     kPadButtonLimit - 1, kPadAxisLimit - 1);
      }
      break;
    }
  }
}

// Overwrites only what the file names, in g_app_config and g_input_map alike. The state of the
// previous load is cleared before the path is looked at, so the query functions describe this call
// even when it returns early.
int app_config_load(const char* path) {
  s_migrated = 0;
  s_corrected = 0;
  s_settings_version = 0;
  s_load_error[0] = 0;
  if (!path) return 0;
  char why[160];
  FILE* f = duravur_open_bounded_file(path, kReadMaxSettings, why, sizeof why);
  if (!f) {
    // A missing file is the first run. Anything else is a file the user has
    // and that must not be replaced by defaults at the next save (nor by the
    // start-up migration).
    const int e = errno;
    // Both failure branches fill s_load_error, which is what makes app_config_save refuse. ENOENT
    // fills nothing, so the first save may create the file.
    if (e == EFBIG) {
      // The reader has told the file's name and size.
      std::snprintf(s_load_error, sizeof s_load_error, "%s", why);
      std::fprintf(stderr, "[config] using defaults; %s is left as it is\n", duravur_shown_text(path).c_str());
    } else if (e != ENOENT) {
      std::snprintf(s_load_error, sizeof s_load_error, "%s", why);
      std::fprintf(stderr, "[config] cannot read %s: %s; using defaults, the file is left as it is\n",
                   duravur_shown_text(path).c_str(), why);
    }
    // Leaves before the version check, so a missing or unopened file is not counted as migrated.
    return 0;
  }
  LoadContext ctx{path, 0};
  int section = kSecNone;
  std::string line;
  bool too_long;
  while (duravur_read_whole_line(f, &line, kSettingsLineMax, &too_long)) {
    // Counted before anything is skipped, so blank, comment and overlong lines keep the reported
    // number in step with an editor.
    ++ctx.line;
    if (too_long) {
      // Refused whole: a cut line would read its tail as another setting.
      std::fprintf(stderr, "[config] %s:%d: line longer than %zu characters; ignored\n",
                   duravur_shown_text(path).c_str(), ctx.line, kSettingsLineMax);
      continue;
    }
    trim_left(line, " \t");
    trim_right(line, " \t\r\n");
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // Text after the ']' is ignored. A '[' line without ']' leaves the current section in force,
      // while an unknown name sets kSecNone and silences the keys up to the next header.
      if (close != std::string::npos) section = section_of(line.substr(1, close - 1));
      continue;
    }
    size_t eq = line.find('=');
    // Only the first '=' splits the line; later ones belong to the value.
    if (eq == std::string::npos || section == kSecNone) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    trim_right(key, " \t");
    trim_left(value, " \t");
    apply_key(ctx, section, key, value);
  }
  const bool bad = std::ferror(f);
  // Taken before fclose, which may change errno.
  const int read_errno = errno;
  std::fclose(f);
  // Keys applied before the read error stay in use and the return value is still 1; s_load_error
  // is what keeps the half-read file from being overwritten.
  if (bad) {
    std::snprintf(s_load_error, sizeof s_load_error, "read error: %s", std::strerror(read_errno));
    std::fprintf(stderr, "[config] cannot read %s: %s; the file is left as it is\n", duravur_shown_text(path).c_str(),
                 s_load_error);
  }
  // Checked after the whole file, since [meta] may stand below [mods.diagnostics]. A version 1
  // file with diagnostics enabled = 1 ends up with 0 in memory, and the message appears only when
  // that changes something.
  if (s_settings_version < kSettingsVersion) {
    s_migrated = 1;
    if (g_app_config.diagnostics)
      std::fprintf(stderr, "[config] migrating settings.ini: diagnostics are now opt-in\n");
    g_app_config.diagnostics = 0;
  }
  return 1;
}

// Turns the empty buffer into null, so callers can test the pointer alone.
const char* app_config_load_error() { return s_load_error[0] ? s_load_error : nullptr; }

int app_config_migrated() { return s_migrated; }
int app_config_corrected() { return s_corrected; }
int app_config_settings_version() { return s_settings_version; }

// ---------------------------------------------------------------------------
// Writer

static constexpr const char* k_header_1 = "# duravurvantor launcher settings. Edited by the launcher;";
// app_config_render recognises both header lines by exact text to avoid repeating them. After a
// change of wording, the old lines in existing files would be kept as if they were the user's
// comments.
static constexpr const char* k_header_2 = "# hand-editable. SDL scancodes are numeric (see SDL_scancode.h).";

// Lets the compiler check the arguments against the format, as it does for printf.
static void appendf(std::string& out, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
static void appendf(std::string& out, const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  // vsnprintf returns the length the full text needs, not what it stored: for 300 only the 255
  // characters in buf are appended. A negative result appends nothing.
  if (n > 0) out.append(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

// Prints straight from the globals, so values that must not reach the file have to be swapped out
// first, as runner_save_settings does.
static void render_owned_sections(std::string& out) {
  const AppConfig& c = g_app_config;
  // Writes the current version, not the one loaded, so a migrated file is not migrated again after
  // a save.
  appendf(out, "[meta]\nsettings_version = %d\n\n", kSettingsVersion);
  appendf(out, "[video]\n");
  appendf(out, "window_scale = %d\n", c.window_scale);
  appendf(out, "fullscreen = %d\n", c.fullscreen);
  appendf(out, "linear_filter = %d\n", c.linear_filter);
  appendf(out, "internal_scale = %d\n", c.internal_scale);
  appendf(out, "widescreen = %d\n", c.widescreen);
  appendf(out, "widescreen_cells = %d\n", c.widescreen_cells);
  appendf(out, "presentation_rate = %d\n\n", c.presentation_rate);
  appendf(out, "[audio]\n");
  appendf(out, "volume = %d\n", c.volume);
  appendf(out, "frequency = %d\n", c.frequency);
  appendf(out, "bypass_filter = %d\n\n", c.bypass_filter);
  appendf(out, "[launcher]\n");
  appendf(out, "skip_launcher = %d\n\n", c.skip_launcher);
  appendf(out, "[rewind]\nenabled = %d\ndepth = %d\ninterval = %d\n\n", c.rewind_enabled, c.rewind_depth,
          c.rewind_interval);
  appendf(out, "[mods.widescreen]\nenabled = %d\naspect = %s\n\n", c.custom_widescreen,
          app_config_aspect_name(c.custom_aspect));
  appendf(out, "[mods.diagnostics]\nenabled = %d\n\n", c.diagnostics);
  for (int p = 0; p < kInputPortCount; ++p) {
    const PortBinding& b = g_input_map.port[p];
    appendf(out, "[input.p%d]\n", p + 1);
    appendf(out, "device = %d        ; 0 none, 1 keyboard, 2 gamepad, 3 both\n", b.device);
    appendf(out, "pad_type = %d      ; 0 = 3-button, 1 = 6-button\n", b.pad_type);
    appendf(out, "deadzone = %d\n", b.deadzone);
    for (int i = 0; i < kGenButtonCount; ++i) appendf(out, "key.%s = %d\n", kGenKeyName[i], b.key[i]);
    for (int i = 0; i < kGenButtonCount; ++i) {
      // The three forms are those app_config_parse_pad reads back. An axis is written with its
      // side even when the old file left it out: "axis:2" returns as "axis:2:+".
      const PadBinding& pb = b.pad[i];
      if (pb.kind == kPadButton)
        appendf(out, "pad.%s = button:%d\n", kGenKeyName[i], pb.index);
      else if (pb.kind == kPadAxis)
        appendf(out, "pad.%s = axis:%d:%c\n", kGenKeyName[i], pb.index, pb.direction < 0 ? '-' : '+');
      else
        appendf(out, "pad.%s = none\n", kGenKeyName[i]);
    }
    out += "\n";
  }
}

// Builds header, preamble, own sections, then foreign sections, wherever these stood before. The
// caller owns the result and releases it with free; null means out of memory, and *out_len is then
// not set.
char* app_config_render(const char* old_content, size_t old_len, size_t* out_len) {
  // Split the old file into its preamble (before the first section header)
  // and the sections the runner does not own; the runner's own sections are
  // regenerated.
  std::string preamble, foreign;
  bool in_preamble = true, keep = false;
  size_t pos = 0;
  while (old_content && pos < old_len) {
    // Bounded by old_len, so the old content needs no terminating NUL. The last line may lack a
    // newline and then runs to the end.
    const void* nl = std::memchr(old_content + pos, '\n', old_len - pos);
    size_t end = nl ? (size_t)((const char*)nl - old_content) + 1 : old_len;
    std::string raw(old_content + pos, end - pos);
    pos = end;
    // Only the copy is trimmed, for recognising headers and blank lines; raw keeps the bytes that
    // are carried over.
    std::string t = raw;
    trim_left(t, " \t");
    trim_right(t, " \t\r\n");
    size_t close = t.find(']');
    if (!t.empty() && t[0] == '[' && close != std::string::npos) {
      in_preamble = false;
      // The header line itself falls through to the tests below, so a foreign section keeps its
      // own "[name]" line and an owned one loses it.
      keep = section_of(t.substr(1, close - 1)) == kSecNone;
    }
    if (in_preamble) {
      // The two header lines and the blank line after them are written again below; without this
      // skip the top of the file would grow with every save.
      if (t.empty() || t == k_header_1 || t == k_header_2) continue;
      preamble += raw;
      // [meta] follows the preamble directly, so an unterminated last comment would swallow its
      // header. Foreign text needs no such care, because it ends the output.
      if (raw.back() != '\n') preamble += '\n';
    } else if (keep) {
      foreign += raw;
    }
  }
  std::string out;
  out.reserve(8192 + preamble.size() + foreign.size());
  out += k_header_1;
  out += "\n";
  out += k_header_2;
  out += "\n\n";
  out += preamble;
  render_owned_sections(out);
  out += foreign;
  // The extra byte holds the string's terminating NUL, which *out_len does not count.
  char* mem = static_cast<char*>(std::malloc(out.size() + 1));
  if (!mem) return nullptr;
  std::memcpy(mem, out.data(), out.size() + 1);
  *out_len = out.size();
  return mem;
}

// Reads a whole regular file within the settings' bound. 1 with the content,
// 1 with none when the file does not exist, 0 (reason in err) when it exists
// but cannot be read.
static int read_existing(const char* path, std::string* content, bool* exists, char* err, size_t err_size) {
  *exists = false;
  char why[160];
  if (!duravur_read_file_bounded(path, kReadMaxSettings, content, why, sizeof why)) {
    // No file is a success with *exists still false, so that a first save can create one.
    if (errno == ENOENT) return 1;
    std::snprintf(err, err_size, "%s", why);
    return 0;
  }
  *exists = true;
  return 1;
}

const char* app_config_save_error() { return s_save_error; }

int app_config_save(const char* path) {
  char err[320] = "";
  s_save_error[0] = 0;
  if (!path || !*path) return 0;
  // Lasts until another app_config_load clears the reason.
  if (s_load_error[0]) {
    std::fprintf(stderr, "[config] not writing %s: it could not be read (%s); previous file retained\n",
                 duravur_shown_text(path).c_str(), s_load_error);
    std::snprintf(s_save_error, sizeof s_save_error, "%s: it could not be read (%s)", path, s_load_error);
    return 0;
  }
  std::string old;
  bool exists;
  // Read again at every save instead of being remembered from the load, so foreign sections
  // changed on disk in between are carried over in their present form.
  if (!read_existing(path, &old, &exists, err, sizeof err)) {
    std::fprintf(stderr, "[config] could not write %s: %s%s\n", duravur_shown_text(path).c_str(), err,
                 duravur_store_reason_says_kept(err) ? "" : "; previous file retained");
    std::snprintf(s_save_error, sizeof s_save_error, "%s: %s", path, err);
    return 0;
  }
  size_t len = 0;
  char* data = app_config_render(exists ? old.data() : nullptr, old.size(), &len);
  if (!data) {
    std::snprintf(s_save_error, sizeof s_save_error, "%s: out of memory", path);
    return 0;
  }
  int ok = runner_replace_file(path, data, len, err, sizeof err);
  std::free(data);
  if (!ok) {
    std::fprintf(stderr, "[config] could not write %s: %s%s\n", duravur_shown_text(path).c_str(), err,
                 duravur_store_reason_says_kept(err) ? "" : "; previous file retained");
    std::snprintf(s_save_error, sizeof s_save_error, "%s: %s", path, err);
  }
  return ok;
}

// Loading writes into g_app_config, so the five fields are copied first and put back afterwards.
// This also undoes a migration's reset of diagnostics. All other settings, and the bindings in
// g_input_map, take the file's values.
void app_config_reload_preserving_mods(const char* path) {
  AppConfig keep = g_app_config;
  app_config_load(path);
  g_app_config.custom_widescreen = keep.custom_widescreen;
  g_app_config.custom_aspect = keep.custom_aspect;
  g_app_config.presentation_rate = keep.presentation_rate;
  g_app_config.bypass_filter = keep.bypass_filter;
  g_app_config.diagnostics = keep.diagnostics;
}

int runner_save_settings(const char* path) {
  // Options given for this run are saved with the values the file had,
  // unless the user has changed those settings since.
  const AppConfig in_use = g_app_config;
  // app_config_save renders from g_app_config, so the stored values have to be in place there
  // during the save. With 80 in the file and a run volume of 30, the file gets 80 and the restore
  // below brings back 30, whether or not the save worked.
  app_config_put_stored(&g_app_config);
  int ok = app_config_save(path);
  if (ok && g_runner_game && g_runner_game->options_save) ok = g_runner_game->options_save(path) ? 1 : 0;
  g_app_config = in_use;
  return ok;
}

void app_config_apply_video(const RunnerVideoHooks* hooks) {
  if (!hooks) return;
  // The hook gets only on or off: 120, 144 and -1 all arrive as 1.
  if (hooks->presentation_rate) hooks->presentation_rate(g_app_config.presentation_rate != 0 ? 1 : 0);
  if (hooks->configure)
    hooks->configure(g_app_config.custom_widescreen ? app_config_aspect_name(g_app_config.custom_aspect) : "off");
}

// ---------------------------------------------------------------------------
// Options for one run

static uint32_t s_run_only;  // kRunOnly* fields holding a run's value
// Only fields whose bit is set in s_run_only mean anything here.
static AppConfig s_stored;   // their stored values

void app_config_use_run_volume(int32_t volume) {
  // Only the first call keeps the old value. With 80 stored, runs of 30 and then 50 still leave 80
  // here; without the test the second call would keep 30.
  if (!(s_run_only & kRunOnlyVolume)) s_stored.volume = g_app_config.volume;
  s_run_only |= kRunOnlyVolume;
  // Taken as given: the caller has to keep it within 0..100.
  g_app_config.volume = volume;
}

void app_config_use_run_widescreen(const char* mode) {
  if (!mode) return;
  if (!(s_run_only & kRunOnlyCustomWidescreen)) s_stored.custom_widescreen = g_app_config.custom_widescreen;
  s_run_only |= kRunOnlyCustomWidescreen;
  g_app_config.custom_widescreen = std::strcmp(mode, "off") != 0;
  const int aspect = app_config_aspect_index(mode);
  // "off" stops here, so the aspect is neither changed nor marked. A mode with an unknown name
  // also stops, having switched widescreen on with the current aspect.
  if (aspect < 0) return;
  if (!(s_run_only & kRunOnlyCustomAspect)) s_stored.custom_aspect = g_app_config.custom_aspect;
  s_run_only |= kRunOnlyCustomAspect;
  g_app_config.custom_aspect = aspect;
}

uint32_t app_config_run_only() { return s_run_only; }

// Only drops the marks: the values in use stay in g_app_config, and the next save writes them in
// place of the kept ones.
void app_config_store_run_values(uint32_t fields) { s_run_only &= ~fields; }

// Touches marked fields only, so everything else in cfg keeps its value in use.
void app_config_put_stored(AppConfig* cfg) {
  if (s_run_only & kRunOnlyVolume) cfg->volume = s_stored.volume;
  if (s_run_only & kRunOnlyCustomWidescreen) cfg->custom_widescreen = s_stored.custom_widescreen;
  if (s_run_only & kRunOnlyCustomAspect) cfg->custom_aspect = s_stored.custom_aspect;
}

// Does not restore g_app_config; a run's value still there would from now on count as the stored
// one.
void app_config_reset_run_only() { s_run_only = 0; }

// ---------------------------------------------------------------------------
// Last-ROM file

static char s_rom_cfg_error[320];  // why the last write of a last-ROM file failed

int rom_cfg_write(const char* path, const char* rom_path) {
  s_rom_cfg_error[0] = 0;
  // Returns before the file is touched, so an empty ROM path does not wipe the remembered one.
  if (!path || !rom_path || !*rom_path) return 0;
  std::string line(rom_path);
  line += '\n';
  char err[320] = "";
  if (!runner_replace_file(path, line.data(), line.size(), err, sizeof err)) {
    std::fprintf(stderr, "[config] could not write %s: %s%s\n", duravur_shown_text(path).c_str(), err,
                 duravur_store_reason_says_kept(err) ? "" : "; previous file retained");
    std::snprintf(s_rom_cfg_error, sizeof s_rom_cfg_error, "%s", err);
    return 0;
  }
  return 1;
}

const char* rom_cfg_write_error() { return s_rom_cfg_error; }

int rom_cfg_read(const char* path, char* buf) {
  // Done first, so each failure below leaves an empty string. buf must hold kRomCfgBufSize bytes.
  buf[0] = 0;
  char why[160];
  // One path: a file larger than a path could be is refused unread (the
  // reader tells its name and size).
  FILE* f = path ? duravur_open_bounded_file(path, kReadMaxPathFile, why, sizeof why) : nullptr;
  if (!f) {
    // A missing file just means no ROM is remembered and stays silent. path is tested first
    // because without an open attempt errno says nothing about this call.
    if (path && errno != ENOENT && errno != EFBIG)
      std::fprintf(stderr, "[config] cannot read %s: %s\n", duravur_shown_text(path).c_str(), why);
    return 0;
  }
  std::string s;
  bool too_long = false;
  // The limit of 599 leaves room for the terminating NUL, so a line that is accepted fits buf
  // uncut.
  duravur_read_whole_line(f, &s, kRomCfgBufSize - 1, &too_long);
  std::fclose(f);
  if (too_long) {
    // A cut path would name another file.
    std::fprintf(stderr, "[config] %s: the path is longer than %zu characters; ignored\n",
                 duravur_shown_text(path).c_str(), kRomCfgBufSize - 1);
    return 0;
  }
  trim_left(s, " \t");
  trim_right(s, " \t\r\n");
  std::snprintf(buf, kRomCfgBufSize, "%s", s.c_str());
  return buf[0] != 0;
}

// ---------------------------------------------------------------------------
// Safe replacement

int runner_replace_file(const char* path, const void* data, size_t len, char* err, size_t err_size) {
  // Settings and last-ROM file are both written through here, so they share the same guarantee
  // about the old file.
  return duravur_atomic_file_store_why(path, data, len, err, err_size);
}
