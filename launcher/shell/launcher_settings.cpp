/*
 * Moves launcher settings between a LauncherSettings record and config.ini, driven by one table
 * that ties a section and key to a field offset, a type, a range and an optional capability flag.
 * Reading goes through the file line by line, tracks the current section and stores the values
 * that convert. Writing goes through the table and passes on the fields that differ from a
 * snapshot. Both directions use the same rows, so a word written for a field must be one the
 * reader turns back into the same value.
 */
#include "launcher/shell/launcher_settings.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "launcher/shell/ini_kv_write.h"
#include "runtime/host_file.h"

#define LS_FIELD(f) offsetof(LauncherSettings, f), sizeof(LauncherSettings::f)
// Addresses one player's element of an array field. With source at offset 36 and 4-byte elements,
// LS_PLAYER(source, 1) gives offset 40 and size 4.
#define LS_PLAYER(f, p) \
  offsetof(LauncherSettings, f) + (p) * sizeof(LauncherSettings::f[0]), sizeof(LauncherSettings::f[0])

// The number of rows must match kSettingCount: with fewer, the remaining rows would be zero-filled
// and find_row would hand their null section to equal(). Non-text rows must name int32_t fields,
// because values are copied as four raw bytes. Text rows leave the range at 0, 0, which is not
// consulted for them.
const SettingRow kSettings[kSettingCount] = {
    {"Graphics", "WindowScale", LS_FIELD(window_scale), nullptr, kSettingInteger, 1, 8},
    {"Graphics", "Fullscreen", LS_FIELD(fullscreen), nullptr, kSettingInteger, 0, 2},
    {"Graphics", "IgnoreAspectRatio", LS_FIELD(ignore_aspect_ratio), nullptr, kSettingBoolean, 0, 1},
    {"Graphics", "LinearFiltering", LS_FIELD(linear_filter), nullptr, kSettingBoolean, 0, 1},
    {"Graphics", "OutputMethod", LS_FIELD(output_method), nullptr, kSettingOutputMethod, 0, 2},
    {"Graphics", "Shader", LS_FIELD(shader_path), &LauncherConfig::has_shader, kSettingText, 0, 0},
    {"Graphics", "DisplayAspect", LS_FIELD(display_aspect), &LauncherConfig::has_display_aspect, kSettingDisplayAspect,
     0, 2},
    {"Graphics", "FrameBlend", LS_FIELD(frame_blend), &LauncherConfig::has_frame_blend, kSettingBoolean, 0, 1},
    {"Graphics", "VSync", LS_FIELD(vsync_mode), &LauncherConfig::has_vsync_mode, kSettingVsync, 1, 3},
    {"Graphics", "Renderer", LS_FIELD(renderer_name), &LauncherConfig::has_renderer_choice, kSettingText, 0, 0},
    {"Sound", "EnableAudio", LS_FIELD(audio_enabled), nullptr, kSettingBoolean, 0, 1},
    {"Sound", "AudioFreq", LS_FIELD(audio_frequency), nullptr, kSettingInteger, 8000, 96000},
    {"Sound", "Volume", LS_FIELD(volume), nullptr, kSettingInteger, 0, 100},
    {"Sound", "Msu1Enabled", LS_FIELD(msu1_enabled), &LauncherConfig::has_msu1, kSettingBoolean, 0, 1},
    {"Sound", "Msu1Dir", LS_FIELD(msu1_dir), &LauncherConfig::has_msu1, kSettingText, 0, 0},
    {"General", "SkipLauncher", LS_FIELD(skip_launcher), nullptr, kSettingBoolean, 0, 1},
    {"General", "RunAhead", LS_FIELD(run_ahead), &LauncherConfig::has_run_ahead, kSettingInteger, 0, 4},
    {"Rewind", "Enabled", LS_FIELD(rewind_enabled), &LauncherConfig::has_rewind, kSettingBoolean, 0, 1},
    {"Rewind", "Depth", LS_FIELD(rewind_depth), &LauncherConfig::has_rewind, kSettingInteger, 1, 600},
    {"Rewind", "Interval", LS_FIELD(rewind_interval), &LauncherConfig::has_rewind, kSettingInteger, 1, 60},
    {"Controller", "SourceP1", LS_PLAYER(source, 0), nullptr, kSettingInteger, 0, 2},
    {"Controller", "SourceP2", LS_PLAYER(source, 1), nullptr, kSettingInteger, 0, 2},
    {"GamepadMap", "Deadzone", LS_PLAYER(deadzone, 0), nullptr, kSettingInteger, 0, 100},
    {"GamepadMap", "DeadzoneP2", LS_PLAYER(deadzone, 1), nullptr, kSettingInteger, 0, 100},
    {"Controller", "GuidP1", LS_PLAYER(pad_guid, 0), nullptr, kSettingText, 0, 0},
    {"Controller", "GuidP2", LS_PLAYER(pad_guid, 1), nullptr, kSettingText, 0, 0},
};

#undef LS_FIELD
#undef LS_PLAYER

namespace {

// Value words of the enumerated types, by value; null where a value has no word.
struct ValueWords {
  int32_t value;
  const char* words[3];
};
constexpr ValueWords kOutputMethodWords[] = {{0, {"SDL"}}, {1, {"SDL-Software"}}, {2, {"OpenGL"}}};
// The digit is an alternative spelling, so "8:7", "SquarePixels" and "1" all give 1.
constexpr ValueWords kDisplayAspectWords[] = {
    {0, {"4:3", "CRT", "0"}}, {1, {"8:7", "SquarePixels", "1"}}, {2, {"1:1", "SquareFrame", "2"}}};
// The digits in the file are not the stored values: "1" gives 1, but "0" gives 2, since this field
// counts from 1.
constexpr ValueWords kVsyncWords[] = {{1, {"1", "true"}}, {2, {"0", "false"}}, {3, {"adaptive"}}};
// Digits are missing here because convert_value also tries a decimal number for booleans.
constexpr ValueWords kBooleanWords[] = {{0, {"false"}}, {1, {"true"}}};

// Linear search in which the first matching word wins, ignoring case. On a miss `out` stays
// untouched, so the caller can go on to another reading of the text.
template <size_t N>
bool word_value(const ValueWords (&table)[N], const char* text, int32_t* out) {
  for (const ValueWords& row : table)
    for (const char* word : row.words)
      if (word && equal(word, text)) {
        *out = row.value;
        return true;
      }
  return false;
}

// A whole decimal number (optional sign) that fits in 32 bits.
bool parse_decimal(const char* text, int32_t* out) {
  const char* digits = (*text == '-' || *text == '+') ? text + 1 : text;
  // strtol would itself skip leading white space and accept an empty text as 0; requiring a digit
  // after the optional sign rules out both, and also "+-5".
  if (!std::isdigit(static_cast<unsigned char>(*digits))) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The end pointer must rest on the terminator, so "12abc" fails. The 32-bit comparison matters
  // where long is 64 bits wide and strtol reports no overflow for such a value.
  if (errno != 0 || *end != 0 || value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

// Converts a non-text value by the row's type; false leaves the field alone.
bool convert_value(const SettingRow& row, const char* text, int32_t* out) {
  int32_t value = 0;
  bool ok = false;
  switch (row.type) {
    case kSettingInteger:
      ok = parse_decimal(text, &value);
      break;
    case kSettingBoolean:
      // Accepts "true", "false" and the numbers 0 and 1; "2" parses as a number but is still
      // refused.
      ok = word_value(kBooleanWords, text, &value) || (parse_decimal(text, &value) && (value == 0 || value == 1));
      break;
    case kSettingOutputMethod:
      ok = word_value(kOutputMethodWords, text, &value);
      break;
    case kSettingVsync:
      ok = word_value(kVsyncWords, text, &value);
      break;
    case kSettingDisplayAspect:
      ok = word_value(kDisplayAspectWords, text, &value);
      break;
    // Text never converts here; apply_line copies it before reaching this function.
    case kSettingText:
      break;
  }
  // Out-of-range values are refused, not clamped: a Volume of 101 leaves the field as it was
  // instead of becoming 100.
  if (!ok || value < row.min || value > row.max) return false;
  *out = value;
  return true;
}

// A row tied to a capability counts as disabled when there is no configuration at all; a row
// without one stays enabled even then.
bool row_enabled(const SettingRow& row, const LauncherConfig* config) {
  if (!row.capability) return true;
  return config && config->*row.capability != 0;
}

const SettingRow* find_row(const char* section, const char* key) {
  for (const SettingRow& row : kSettings)
    if (equal(row.section, section) && equal(row.key, key)) return &row;
  return nullptr;
}

// Copies the bytes out instead of casting the pointer, as the field is known only by its byte
// offset. Valid for non-text rows only.
int32_t read_int(const LauncherSettings* settings, const SettingRow& row) {
  int32_t value;
  std::memcpy(&value, reinterpret_cast<const char*>(settings) + row.offset, sizeof value);
  return value;
}

// Handles one key line and edits it in place, so the buffer is no longer intact afterwards.
// Because lines are applied in file order, a repeated key ends with its last acceptable value.
void apply_line(LauncherSettings* settings, const LauncherConfig* config, const char* section, char* line) {
  // Splits at the first '=', so a text value may itself contain further ones.
  char* eq = std::strchr(line, '=');
  if (!eq) return;
  *eq = 0;
  const char* key = trim(line);
  char* value = trim(eq + 1);
  const SettingRow* row = find_row(section, key);
  if (!row || !row_enabled(*row, config)) return;
  char* field = reinterpret_cast<char*>(settings) + row->offset;
  if (row->type == kSettingText) {
    const size_t n = std::strlen(value);
    // The strict comparison leaves room for the terminator: a 512-byte field takes at most 511
    // characters. Longer text is dropped whole, not shortened.
    if (n < row->size) std::memcpy(field, value, n + 1);
    return;
  }
  // Cuts a trailing remark from non-text values, so "3 ; big" becomes "3" after the second trim.
  // Text rows returned earlier because a path may contain '#' or ';'.
  value[std::strcspn(value, "#;")] = 0;
  value = trim(value);
  int32_t converted;
  if (convert_value(*row, value, &converted)) std::memcpy(field, &converted, sizeof converted);
}

// Reads one line of at most 2,047 bytes into `line`; false at the end of the
// file. A longer line is consumed whole and comes back empty.
bool read_line(FILE* f, char (&line)[2048]) {
  if (!std::fgets(line, sizeof line, f)) return false;
  if (std::strchr(line, '\n')) return true;
  // No newline was found, so either the file ended or the buffer filled up. Reading one more byte
  // tells the two apart.
  const int next = std::fgetc(f);
  if (next == EOF) return true;  // the last line of the file
  for (int c = next; c != EOF && c != '\n'; c = std::fgetc(f)) {
  }
  // The blanked line is skipped by the caller like any empty line, so the head of an overlong line
  // is never taken for a setting.
  line[0] = 0;
  return true;
}

void write_text(const char* path, const SettingRow& row, const char* text) {
  launcher_ini_kv_write(path, row.section, row.key, text);
}

// Writes one non-text row's value in its own words; values outside the
// row's range are not written.
void write_value(const char* path, const SettingRow& row, int32_t value) {
  // Also guards the array lookups below, which use the value as an index. A vsync_mode of 4, for
  // example, is above its row's maximum of 3 and writes nothing.
  if (value < row.min || value > row.max) return;
  static constexpr const char* kOutputMethod[] = {"SDL", "SDL-Software", "OpenGL"};
  static constexpr const char* kDisplayAspect[] = {"4:3", "8:7", "1:1"};
  // Slot 0 is a filler that keeps index and value equal; the row's minimum of 1 keeps it from
  // being reached.
  static constexpr const char* kVsync[] = {nullptr, "1", "0", "adaptive"};
  char number[16];
  switch (row.type) {
    case kSettingOutputMethod:
      write_text(path, row, kOutputMethod[value]);
      return;
    case kSettingDisplayAspect:
      write_text(path, row, kDisplayAspect[value]);
      return;
    case kSettingVsync:
      write_text(path, row, kVsync[value]);
      return;
    default:
      // Integers and booleans both end up here, so a boolean is written as 0 or 1, which
      // convert_value accepts. The longest 32-bit number takes 11 characters plus the terminator.
      std::snprintf(number, sizeof number, "%d", value);
      write_text(path, row, number);
      return;
  }
}

bool terminated(const char* text, size_t size) { return std::memchr(text, 0, size) != nullptr; }

}  // namespace

// Walks both texts together until a byte differs or both end at once; a mere prefix fails where
// its terminator meets a letter. Neither pointer may be null.
bool equal(const char* a, const char* b) {
  for (;; ++a, ++b) {
    // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which its
    // behaviour is undefined.
    const int ca = std::tolower(static_cast<unsigned char>(*a));
    const int cb = std::tolower(static_cast<unsigned char>(*b));
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

char* trim(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && std::isspace(static_cast<unsigned char>(text[n - 1]))) text[--n] = 0;
  size_t lead = 0;
  while (std::isspace(static_cast<unsigned char>(text[lead]))) ++lead;
  // Moves the terminator along with the text: for "  ab ", n is 4 after the tail is cut and lead
  // is 2, so 3 bytes move. All-blank text was already emptied by the first loop, leaving lead at
  // 0.
  if (lead) std::memmove(text, text + lead, n - lead + 1);
  return text;
}

bool launcher_settings_supported(const LauncherConfig* config) {
  return config && config->platform_label && equal(config->platform_label, "SUPER NINTENDO");
}

const char* launcher_settings_ini_path(const LauncherConfig* config) {
  return (config && config->config_path && config->config_path[0]) ? config->config_path : "config.ini";
}

void launcher_settings_read_ini(LauncherSettings* settings, const LauncherConfig* config) {
  FILE* f = duravur_open_bounded_file(launcher_settings_ini_path(config), kReadMaxSettings, nullptr, 0);
  if (!f) return;
  char section[64] = "";
  char buffer[2048];
  while (read_line(f, buffer)) {
    char* line = trim(buffer);
    if (!line[0] || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // Cleared before looking for ']', so keys after a malformed header match no row instead of
      // falling into the previous section.
      section[0] = 0;
      if (char* close = std::strchr(line, ']')) {
        *close = 0;
        std::snprintf(section, sizeof section, "%s", trim(line + 1));
      }
      continue;
    }
    apply_line(settings, config, section, line);
  }
  std::fclose(f);
}

void launcher_settings_write_ini(const LauncherSettings* settings, const LauncherSettings* snapshot,
                                 const LauncherConfig* config) {
  const char* path = launcher_settings_ini_path(config);
  for (const SettingRow& row : kSettings) {
    if (!row_enabled(row, config)) continue;
    const char* now = reinterpret_cast<const char*>(settings) + row.offset;
    const char* before = reinterpret_cast<const char*>(snapshot) + row.offset;
    if (row.type == kSettingText) {
      // strcmp and strpbrk below need terminated text, so a field without a terminator inside its
      // own size is passed over.
      if (!terminated(now, row.size) || !terminated(before, row.size)) continue;
      // Text with a line break is not written, as it would spread over more than one line of the
      // file.
      if (std::strcmp(now, before) == 0 || std::strpbrk(now, "\r\n")) continue;
      write_text(path, row, now);
      continue;
    }
    const int32_t value = read_int(settings, row);
    if (value != read_int(snapshot, row)) write_value(path, row, value);
  }
  // These keys have no row in kSettings, so reading ignores them. A change from keyboard to
  // gamepad writes "true"; one from none to keyboard writes "false".
  static constexpr const char* kEnableGamepad[] = {"EnableGamepad1", "EnableGamepad2"};
  for (int p = 0; p < 2; ++p)
    if (settings->source[p] != snapshot->source[p])
      launcher_ini_kv_write(path, "GamepadMap", kEnableGamepad[p], settings->source[p] == 2 ? "true" : "false");
}
