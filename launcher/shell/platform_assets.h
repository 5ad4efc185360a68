// Two files the backend loop reads once at start for the netplay views: the
// country-flag sheet (a 26 x 26 grid of flags, kept as RGBA pixels for the
// emoji and flag renderer) and the moderation list "moderation.ini" (players
// the user ignores or blocks). Main thread only.
#pragma once

#include <cstdint>
#include <vector>

// A grid of 26 x 26 cells; the cell of a two-letter country code AB is in
// row A - 'A', column B - 'A'. A cell is present when any of its pixels has
// non-zero alpha.
struct LauncherFlagSheet {
  bool loaded = false;
  int width = 0, height = 0;
  int cell_w = 0, cell_h = 0;
  std::vector<uint8_t> rgba;
  uint8_t present[(26 * 26 + 7) / 8] = {};
};

// The sheet the backend loop loaded (empty when none).
extern LauncherFlagSheet g_flag_sheet;

// Decodes the sheet at `path`; it is accepted only when both sides are at
// least 26 and multiples of 26. False (and an empty sheet) otherwise.
bool launcher_flag_sheet_load(const char* path, LauncherFlagSheet* out);
// Presence bit of cell (column, row), 0..25 each.
bool launcher_flag_sheet_has(const LauncherFlagSheet& sheet, int column, int row);
void launcher_flag_sheet_free(LauncherFlagSheet* sheet);

// One line of the moderation list: kind 1 ignored, 2 blocked.
struct LauncherModerationEntry {
  char id[40];
  char name[64];
  int32_t kind;
};
constexpr int kLauncherModerationMax = 512;

extern LauncherModerationEntry g_moderation[kLauncherModerationMax];
extern int32_t g_moderation_count;
// The list was set up at start (nothing is written before) and its file.
extern bool g_moderation_loaded;
extern char g_moderation_path[1024];

// Reads "moderation.ini" at `path` into at most `max` entries and returns how
// many it read (0 for a missing file). Sections "[ignored]" and "[blocked]"
// hold "id=name" lines; lines of any other section, empty lines and comments
// ("#", ";") are skipped, as are empty ids and ids over 39 bytes; names are
// cut at 63 bytes.
int launcher_moderation_load(const char* path, LauncherModerationEntry* out, int max);

// Sets the list up at start: empty, loaded, kept at `path`, then read.
void launcher_moderation_start(const char* path);
// The value of an account id (1 ignored, 2 blocked), 0 when not listed.
int vantor_moderation_value(const char* account_id);
// Adds, changes (value 1 or 2) or removes (value 0: every entry of the id)
// an entry, then saves. Ids that would not read back (blanks at the ends,
// "=", control characters, a leading "#", ";" or "[", over 39 bytes) are
// refused; names keep printable characters (control characters become
// spaces) and at most 63 bytes.
void vantor_moderation_set(const char* account_id, const char* name, int value);
// Rewrites the file through the safe store; nothing before the list was set up.
void vantor_moderation_save();
// The file's fixed header (561 bytes).
extern const char kModerationHeader[];
