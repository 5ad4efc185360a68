// The game's six options: one table drives loading and saving them in
// settings.ini (a "mods.<id>" section each, beside the runner's sections),
// the in-game menu rows and the launcher's packages (qd2_mods.cpp). Every
// change is applied at once through the option's apply callback.
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "game/qd2_game.h"
#include "game/qd2_race60.h"
#include "game/qd2_video.h"
#include "runner/menu.h"
#include "runtime/host_file.h"
#include "state/engine_work.h"

// Keeps the option values in plain ints and moves them between the settings file, the in-game menu
// and the code that acts on them. Loading sets the defaults, reads the settings file, turns to
// qd2.ini if race60 was not found there, then runs the callbacks on the final values. The menu
// names an option by its full key, which is looked up to a row of s_options, whose value pointer
// leads back to one of these ints. Saving copies the old file without the options' own sections
// and appends those anew. A failed load leaves its reason in s_load_error, and saving then
// refuses.
int s_race60 = 1;
// Index into kHudNames: 0 is "centered", 1 is "edges".
int s_hud_edges = 0;
int s_hide_overscan = 1;
// Index into kSoundNames, so 2 means "both".
int s_racesound = 0;
int s_musicvol = 100;
int s_sfxvol = 100;

// Why the last load could not read an existing settings file ("" when it
// could): such a file is never replaced by a save.
static char s_load_error[192];

namespace {

// Longest line the two loaders accept; a longer one is skipped as a whole and never split.
constexpr size_t kOptionsLineMax = 4096;

void apply_hud(int v) { qd2_video_set_hud_mode(v); }
void apply_overscan(int v) { qd2_video_set_hide_overscan(v); }

// The position in this list is the stored value and the text is what the settings file holds, so
// reordering it would change the meaning of values already in memory.
const char* const kHudNames[] = {"centered", "edges"};
// Runs parallel to kHudNames: the same index must name the same choice, since the menu shows these
// and the file stores those.
const char* const kHudLabels[] = {"Centered", "Edges"};
const char* const kSoundNames[] = {"sfx", "music", "both"};
const char* const kSoundLabels[] = {"Sound effects", "Music", "Both"};

constexpr const char* kHelpRace60 =
    "Interpolate race pictures at 60 fps with 50 ms of added display delay. Physics and sound keep stock timing. "
    "Off restores the stock rate. Changes take effect from the next race.";
constexpr const char* kHelpHud =
    "Centered keeps the widescreen HUD with the car and effects. Edges anchors the instruments and track map to "
    "the left and right margins. Only meaningful while widescreen is on.";
constexpr const char* kHelpOverscan =
    "Crops the empty bands a CRT hid in overscan: the eight-row window band at the top of the race screen and the "
    "sixteen blank bottom lines, so the picture fills the window. Menus, split-screen and any picture that draws "
    "into those lines keep their full height. Presentation only; the simulation is unchanged. Off shows the stock "
    "bands.";
constexpr const char* kHelpRaceSound =
    "Stock Quasar Drift 2 races play either music or sound effects. Both runs both: the cartridge's music driver "
    "stays resident while the race SFX engine also runs. The in-game SOUND menu offers the same choice.";
// Goes into s_options; the in-game row takes kMenuHelpMusic instead, so a change of wording has to
// be made in both.
constexpr const char* kHelpMusic =
    "Music level, as a percentage of the stock mix. Only the cartridge's music driver is affected; engine, nitro "
    "and effect sounds keep their own slider. 100% is the stock level.";
constexpr const char* kHelpSfx =
    "Sound-effects level, as a percentage of the stock mix: the 68K FM/PSG engine and the race Z80 sample player "
    "(engine, nitro, impacts). Music keeps its own slider. 100% is the stock level.";
constexpr const char* kMenuHelpMusic =
    "Music level, as a percentage of the stock mix. Only the cartridge's music driver follows it; the engine, "
    "nitro and effects have their own slider. 100% is the stock level.";
constexpr const char* kMenuHelpSfx =
    "Sound-effects level, as a percentage of the stock mix: the 68K FM/PSG engine and the race Z80 sample player. "
    "100% is the stock level.";

}  // namespace

// Row order matters: kFullKeys is indexed with the same row number, and the loader tests the entry
// QD2_RACE60 for the first row. A null callback, as for race60, means that loading only stores the
// value.
const GameOption s_options[kQd2OptionCount] = {
    {"race60", "mods.race60", "enabled", "60 fps races", "60 fps races", "Presentation", kHelpRace60,
     "Enabled (60 pictures/s)", "Disabled (stock rate)", 1, &s_race60, QD2_OPT_SWITCH, nullptr, nullptr, 0, nullptr,
     0, 1, 1},
    {"hud", "mods.hud", "placement", "HUD", "HUD at edges", "Presentation", kHelpHud, "Edges", "Centered", 0,
     &s_hud_edges, QD2_OPT_CHOICE, kHudNames, kHudLabels, 2, apply_hud, 0, 1, 1},
    {"overscan", "mods.overscan", "hidden", "Hide overscan", "Hide overscan", "Presentation", kHelpOverscan,
     "Cropped", "Shown", 1, &s_hide_overscan, QD2_OPT_SWITCH, nullptr, nullptr, 0, apply_overscan, 0, 1, 1},
    {"racesound", "mods.racesound", "mode", "RACE SOUND", "RACE SOUND", "Sound", kHelpRaceSound, "Both",
     "Sound effects", 0, &s_racesound, QD2_OPT_CHOICE, kSoundNames, kSoundLabels, 3, apply_race_sound, 0, 2, 1},
    {"musicvol", "mods.musicvol", "level", "Music volume", "Music volume", "Sound", kHelpMusic, "100%", "0%", 100,
     &s_musicvol, QD2_OPT_LEVEL, nullptr, nullptr, 0, apply_musicvol, 0, 100, 5},
    {"sfxvol", "mods.sfxvol", "level", "SFX volume", "SFX volume", "Sound", kHelpSfx, "100%", "0%", 100, &s_sfxvol,
     QD2_OPT_LEVEL, nullptr, nullptr, 0, apply_sfxvol, 0, 100, 5},
};

// Each entry is the package and the key of the same s_options row joined by a dot. row_of_key
// searches here and its result indexes s_options, so both tables must be changed together.
static const char* const kFullKeys[kQd2OptionCount] = {
    "mods.race60.enabled",  "mods.hud.placement",  "mods.overscan.hidden",
    "mods.racesound.mode",  "mods.musicvol.level", "mods.sfxvol.level",
};

const char* qd2_option_full_key(int row) { return row >= 0 && row < kQd2OptionCount ? kFullKeys[row] : nullptr; }

// In-game menu rows, in menu order.
static const RuntimeUiItem s_runtime_items[kQd2OptionCount] = {
    {"mods.musicvol.level", "Audio", "Music volume", kMenuHelpMusic, kRuntimeUiRange, 0, 100, 5, nullptr, 0, nullptr},
    {"mods.sfxvol.level", "Audio", "SFX volume", kMenuHelpSfx, kRuntimeUiRange, 0, 100, 5, nullptr, 0, nullptr},
    {"mods.race60.enabled", "Mods", "60 fps races", kHelpRace60, kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
    {"mods.hud.placement", "Mods", "HUD", kHelpHud, kRuntimeUiChoice, 0, 1, 1, kHudLabels, 2, nullptr},
    {"mods.overscan.hidden", "Mods", "Hide overscan", kHelpOverscan, kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
    {"mods.racesound.mode", "Sound", "RACE SOUND", kHelpRaceSound, kRuntimeUiChoice, 0, 2, 1, kSoundLabels, 3,
     nullptr},
};

// These strings must equal the ones runtime_section_name returns, since a page is named by that
// text.
static const char* const kPageOrder[] = {"VIDEO", "AUDIO", "SYSTEM", "MODS", "SAVE STATES"};
// The 5 is the number of entries in kPageOrder and has to follow it.
const RuntimeLayout qd2_runtime_layout = {runtime_section_name, kPageOrder, 5};

// Folds the section names used by menu rows into page names. The comparison is exact, including
// case.
const char* runtime_section_name(const char* s) {
  if (!s) return nullptr;
  if (!std::strcmp(s, "Display") || !std::strcmp(s, "Graphics") || !std::strcmp(s, "Video")) return "VIDEO";
  // Both names share one page, so the "Sound" row for race sound lands beside the two "Audio"
  // volume rows.
  if (!std::strcmp(s, "Sound") || !std::strcmp(s, "Audio")) return "AUDIO";
  if (!std::strcmp(s, "System")) return "SYSTEM";
  if (!std::strcmp(s, "Mods")) return "MODS";
  if (!std::strcmp(s, "Save states")) return "SAVE STATES";
  // An unknown section becomes a page of its own name; the caller gets its own pointer back, not a
  // copy.
  return s;
}

// ---------------------------------------------------------------- loading

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Trims leading spaces/tabs and trailing spaces, tabs, CR and LF in place.
char* trim_line(char* s) {
  while (blank(*s)) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && (blank(s[n - 1]) || s[n - 1] == '\r' || s[n - 1] == '\n')) s[--n] = '\0';
  // The result may point past the start of the buffer, so callers must go on with it and not with
  // the pointer they passed in.
  return s;
}

// Leaves CR and LF alone, which is enough for the two halves of a line whose end trim_line has
// already stripped.
char* trim_blanks(char* s) {
  while (blank(*s)) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && blank(s[n - 1])) s[--n] = '\0';
  return s;
}

// Row whose package equals the section name exactly, or -1, which makes the loader skip the lines
// below that header.
int option_of_section(const char* name) {
  for (int i = 0; i < kQd2OptionCount; ++i)
    if (!std::strcmp(name, s_options[i].package)) return i;
  return -1;
}

// Integer value of a text (decimal, 0x hexadecimal or leading-0 octal), as far
// as it parses; *complete tells whether the whole text was a number.
long int_value(const char* text, bool* complete) {
  // strtol sets errno on overflow but does not clear it on success, so an older error would
  // otherwise make a good number look incomplete.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 0);
  *complete = end != text && *end == '\0' && errno == 0;
  // Without a digit the value is 0; "12abc" gives 12 with *complete false.
  return end == text ? 0 : v;
}

// Base-10 value of a level text, as far as it parses.
long level_value(const char* text, bool* complete) {
  errno = 0;
  char* end = nullptr;
  // Fixed base 10 lets a level have leading zeros: "010" is 10 here, while int_value would read it
  // as octal 8.
  const long v = std::strtol(text, &end, 10);
  *complete = end != text && *end == '\0' && errno == 0;
  return end == text ? 0 : v;
}

void bad_value(const char* path, int line, const char* section, const char* key, const char* value,
               const char* reading) {
  // The temporary strings live until the end of this statement, so their c_str() pointers hold for
  // the whole call.
  std::fprintf(stderr, "[qd2] %s:%d: [%s] %s = %s is not a valid value; read as %s\n", duravur_shown_text(path).c_str(),
               line, section, key, duravur_shown_text(value).c_str(), reading);
}

// Stores a value for the row whatever the text is, and reports it when the text was not fully
// understood. A bad value therefore never stops the load.
void read_value(int row, const char* value, const char* path, int line) {
  const GameOption& o = s_options[row];
  bool complete = false;
  char shown[32];
  switch (o.kind) {
    // A number other than 0 counts as on: "2" gives 1 without a message, while "yes" gives 0 and
    // is reported.
    case QD2_OPT_SWITCH: {
      *o.value = int_value(value, &complete) != 0 ? 1 : 0;
      break;
    }
    case QD2_OPT_CHOICE: {
      // An exact name match stores its index and returns at once, past the report at the end.
      for (int i = 0; i < o.choice_count; ++i) {
        if (!std::strcmp(value, o.choice_names[i])) {
          *o.value = i;
          return;
        }
      }
      *o.value = int_value(value, &complete) != 0 ? 1 : 0;
      complete = false;  // a number is not a choice name either
      break;
    }
    // Levels are clamped, not refused: "150" becomes 100 silently, because the text was a complete
    // number. "80%" parses up to the percent sign, gives 80 and is reported.
    default: {
      long v = level_value(value, &complete);
      *o.value = int(v < o.min ? o.min : v > o.max ? o.max : v);
      break;
    }
  }
  // The report names the value actually stored, as a choice name or a number, so the user sees
  // what is in force.
  if (!complete) {
    if (o.kind == QD2_OPT_CHOICE)
      std::snprintf(shown, sizeof shown, "%s", o.choice_names[*o.value]);
    else
      std::snprintf(shown, sizeof shown, "%d", *o.value);
    bad_value(path, line, o.package, o.key, value, shown);
  }
}

// The legacy per-game file "qd2.ini" beside the settings file: race_60fps.
void read_legacy(const char* settings_path) {
  const char* slash = std::strrchr(settings_path, '/');
  const char* back = std::strrchr(settings_path, '\\');
  // Whichever separator comes last ends the directory, so paths mixing both kinds work.
  const char* cut = (back && (!slash || back > slash)) ? back : slash;
  char path[4096];
  // Length of the directory including its separator: "cfg/settings.ini" gives 4 and the path
  // "cfg/qd2.ini". With no separator it is 0 and the name stays relative.
  const int dir = cut ? int(cut - settings_path + 1) : 0;
  // snprintf returns the length it needed, so a path that would be cut is given up instead of
  // opening some other file.
  if (std::snprintf(path, sizeof path, "%.*sqd2.ini", dir, settings_path) >= int(sizeof path)) return;
  FILE* f = duravur_open_bounded_file(path, kReadMaxSettings, nullptr, 0);
  if (!f) return;
  std::string text;
  bool too_long;
  while (duravur_read_whole_line(f, &text, kOptionsLineMax, &too_long)) {
    if (too_long) continue;  // refused whole, never read in pieces
    char* s = text.data();
    while (blank(*s)) ++s;
    // Headers are skipped without being remembered, so the key counts in whichever section it
    // stands.
    if (*s == ';' || *s == '[' || *s == '#' || *s == '\0' || *s == '\r' || *s == '\n') continue;
    if (std::strncmp(s, "race_60fps", 10) != 0) continue;
    s += 10;
    while (blank(*s)) ++s;
    // Rejects longer keys that merely begin with race_60fps, since the next character after blanks
    // must be a separator.
    if (*s != '=' && *s != ':') continue;
    ++s;
    while (blank(*s)) ++s;
    s = trim_line(s);
    bool complete = false;
    // A later line overrides an earlier one. The complete flag is not looked at, so an odd value
    // here gives no message.
    s_race60 = int_value(s, &complete) != 0 ? 1 : 0;
  }
  std::fclose(f);
}

}  // namespace

// The order is defaults, settings file, legacy file, callbacks. An empty or null path skips both
// files but still applies the defaults.
void qd2_options_load(const char* path) {
  for (const GameOption& o : s_options) *o.value = o.default_value;
  bool read[kQd2OptionCount] = {};
  // Cleared at every load, so a later successful load permits saving again.
  s_load_error[0] = 0;
  if (path && path[0]) {
    char why[160];
    if (FILE* f = duravur_open_bounded_file(path, kReadMaxSettings, why, sizeof why)) {
      std::string text;
      bool too_long;
      char section[128] = "";
      // No row is current until a known header appears, so keys above the first section are
      // ignored.
      int row = -1, line = 0;
      while (duravur_read_whole_line(f, &text, kOptionsLineMax, &too_long)) {
        // Refused lines are counted too, which keeps reported numbers equal to those in the file.
        ++line;
        if (too_long) {
          // Refused whole: a cut line would read its tail as another option.
          std::fprintf(stderr, "[qd2] %s:%d: line longer than %zu characters; ignored\n",
                       duravur_shown_text(path).c_str(), line, kOptionsLineMax);
          continue;
        }
        char* s = trim_line(text.data());
        if (!*s || *s == '#' || *s == ';') continue;
        if (*s == '[') {
          char* close = std::strchr(s + 1, ']');
          if (close) *close = '\0';
          std::snprintf(section, sizeof section, "%s", s + 1);
          row = option_of_section(section);
          continue;
        }
        if (row < 0) continue;
        // The first equals sign splits the line, so further ones belong to the value.
        char* eq = std::strchr(s, '=');
        if (!eq) continue;
        *eq = '\0';
        const char* key = trim_blanks(s);
        const char* value = trim_blanks(eq + 1);
        if (std::strcmp(key, s_options[row].key) != 0) continue;
        // With a repeated key the last line wins, since each one overwrites the stored value.
        read_value(row, value, path, line);
        read[row] = true;
      }
      // Options read before the error stay in force, but the recorded reason blocks saving, which
      // would otherwise write a file from a partial read.
      if (std::ferror(f)) {
        std::snprintf(s_load_error, sizeof s_load_error, "read error: %s", std::strerror(errno));
        std::fprintf(stderr, "[qd2] cannot read %s: %s; the file is left as it is\n", duravur_shown_text(path).c_str(),
                     s_load_error);
      }
      std::fclose(f);
    } else if (const int e = errno; e != ENOENT) {
      // The file is there but unreadable: defaults for now, and no save
      // replaces it with them. One over its bound has been told by the reader.
      std::snprintf(s_load_error, sizeof s_load_error, "%s", why);
      if (e != EFBIG)
        std::fprintf(stderr, "[qd2] cannot read %s: %s; using default options, the file is left as it is\n",
                     duravur_shown_text(path).c_str(), why);
    }
    // Even an invalid enabled value counts as read, so the old file is consulted only when the key
    // is absent or the settings could not be read that far.
    if (!read[QD2_RACE60]) read_legacy(path);
  }
  // Runs last so that a callback gets the final value once, not the default first and the file's
  // value after it.
  for (const GameOption& o : s_options)
    if (o.apply) o.apply(*o.value);
}

// ---------------------------------------------------------------- saving

static bool owned_section(const char* line) {
  while (blank(*line)) ++line;
  if (*line != '[') return false;
  const char* close = std::strchr(line + 1, ']');
  if (!close) return false;
  // The line is not cut at the bracket, so length and characters are both compared; a name that is
  // only a prefix does not match.
  const size_t n = size_t(close - (line + 1));
  auto is = [&](const char* name) { return std::strlen(name) == n && !std::strncmp(line + 1, name, n); };
  for (const GameOption& o : s_options)
    if (is(o.package)) return true;
  // These two sections have no row in the table: saving drops them and writes nothing in their
  // place.
  return is("mods.cleanfm") || is("mods.dacresample");
}

static bool is_header(const char* line) {
  while (blank(*line)) ++line;
  return *line == '[';
}

// Counterpart of read_value: hud 1 is written as "edges" and race60 as "1". A choice index outside
// the list falls back to a digit, so the name array is not read beyond its end.
static void value_text(const GameOption& o, char* out, size_t size) {
  const int v = *o.value;
  if (o.kind == QD2_OPT_SWITCH)
    std::snprintf(out, size, "%s", v ? "1" : "0");
  else if (o.kind == QD2_OPT_CHOICE)
    std::snprintf(out, size, "%s", (v >= 0 && v < o.choice_count) ? o.choice_names[v] : v ? "1" : "0");
  else
    std::snprintf(out, size, "%d", v);
}

// Returns 1 only after the new file has been stored; the other exits return 0 without having
// called the store function.
int qd2_options_save(const char* path) {
  if (!path || !path[0]) return 0;
  if (s_load_error[0]) {
    std::fprintf(stderr, "[qd2] not writing %s: it could not be read (%s); previous settings retained\n",
                 duravur_shown_text(path).c_str(), s_load_error);
    return 0;
  }
  // The new file: every other section of the old one kept as it was, the
  // options' own sections written afresh. Only a regular file is read (a
  // FIFO or device is never waited on), and a file that exists but cannot be
  // read is never replaced.
  std::string text;
  bool ok = true;
  char why[320];
  FILE* in = duravur_open_bounded_file(path, kReadMaxSettings, why, sizeof why);
  // A missing file is no error: the text then starts empty and a new file is made.
  if (!in && errno != ENOENT) {
    std::fprintf(stderr, "[qd2] not writing %s: %s; previous settings retained\n", duravur_shown_text(path).c_str(),
                 why);
    return 0;
  }
  if (in) {
    char chunk[1024];
    // last_newline starts true so that an empty file, or one with nothing kept, gets no extra line
    // break.
    bool line_start = true, dropping = false, last_newline = true;
    while (std::fgets(chunk, sizeof chunk, in)) {
      // fgets hands over at most 1023 characters, so a long line comes in pieces. Testing only at
      // a line start keeps a '[' in the middle of such a line from being taken for a header.
      if (line_start && is_header(chunk)) dropping = owned_section(chunk);
      const size_t n = std::strlen(chunk);
      line_start = n > 0 && chunk[n - 1] == '\n';
      // Dropped text skips the update of last_newline, which thus describes the end of the kept
      // text.
      if (dropping || n == 0) continue;
      text.append(chunk, n);
      last_newline = chunk[n - 1] == '\n';
    }
    if (std::ferror(in)) ok = false;
    std::fclose(in);
    // A last line without its newline would run into the first section header.
    if (!last_newline) text += '\n';
  }
  if (!ok) {
    std::fprintf(stderr, "[qd2] could not read %s: %s; previous settings retained\n", duravur_shown_text(path).c_str(),
                 std::strerror(errno));
    return 0;
  }
  for (const GameOption& o : s_options) {
    char value[32], block[256];
    value_text(o, value, sizeof value);
    // The blank line after the value falls inside this section, so the next save drops it with the
    // rest and blank lines do not pile up.
    std::snprintf(block, sizeof block, "[%s]\n%s = %s\n\n", o.package, o.key, value);
    text += block;
  }
  if (!duravur_atomic_file_store_why(path, text.data(), text.size(), why, sizeof why)) {
    std::fprintf(stderr, "[qd2] could not write %s: %s; previous settings retained\n", duravur_shown_text(path).c_str(),
                 why);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------- in-game menu

const RuntimeUiItem* qd2_options_runtime_items(int* out_count) {
  if (out_count) *out_count = kQd2OptionCount;
  return s_runtime_items;
}

// Menu rows stand in another order than s_options, so a key is searched for instead of using the
// menu position.
static int row_of_key(const char* key) {
  if (!key) return -1;
  for (int i = 0; i < kQd2OptionCount; ++i)
    if (!std::strcmp(key, kFullKeys[i])) return i;
  return -1;
}

int qd2_options_runtime_get(const char* key, int* value) {
  const int row = row_of_key(key);
  if (row < 0 || !value) return 0;
  *value = *s_options[row].value;
  return 1;
}

int qd2_options_runtime_set(const char* key, int v) {
  const int row = row_of_key(key);
  if (row < 0) return 0;
  const GameOption& o = s_options[row];
  // The value is used as an index into the choice names when saving, so one outside the list is
  // refused before it is stored.
  if (o.kind == QD2_OPT_CHOICE && (v < 0 || v >= o.choice_count)) return 0;
  *o.value = v;
  if (o.apply) o.apply(v);
  // Switched on during play: the picture ring is made now, before the next race.
  if (o.value == &s_race60 && v) qd2_race60_prepare();
  // Reports that the key was known and the value stored, not that the callback or the ring
  // preparation succeeded.
  return 1;
}
