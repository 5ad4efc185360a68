/*
 * Turns a picture into a 26 x 26 grid of flag cells with one presence bit each, and keeps the list
 * of ignored and blocked account ids in memory together with its text file. The two halves share
 * no state. launcher_moderation_start has to run before the list is changed, because
 * vantor_moderation_save writes nothing until the loaded flag and the path are set. Lookups scan
 * the array; an accepted change edits the array first and then rewrites the whole file from it.
 * The writer depends on the reader's parsing rules, so a new id is checked against them before it
 * is added.
 */
#include "launcher/shell/platform_assets.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "launcher/shell/ini_kv_write.h"
#include "launcher/shell/platform_theme.h"
#include "runtime/host_file.h"

LauncherFlagSheet g_flag_sheet;
LauncherModerationEntry g_moderation[kLauncherModerationMax] = {};
int32_t g_moderation_count = 0;
bool g_moderation_loaded = false;
char g_moderation_path[1024] = {};

const char kModerationHeader[] =
    "# Players you have chosen not to hear from, or not to meet.\n#\n# The key on the left is an opaque account id "
    "from the lobby server.\n# The name on the right is only a LABEL, so this file is readable --\n# it is never "
    "matched on, and it is whatever the player was last\n# called. Renaming does not escape this list, and nobody "
    "inherits an\n# entry by taking a name.\n#\n#   [ignored]  their chat is hidden\n#   [blocked]  hidden "
    "everywhere, and the matchmaker is asked not to\n#              pair you\n#\n# Written by the launcher; safe "
    "to edit by hand while it is closed.\n";

bool launcher_flag_sheet_load(const char* path, LauncherFlagSheet* out) {
  *out = LauncherFlagSheet{};
  if (!path || !*path) return false;
  LauncherImage img;  // read as every launcher picture is: bounded, never a FIFO
  // Tolerance -1 leaves the picture's own alpha alone, which the presence scan below relies on.
  if (!launcher_image_decode(path, -1, kLauncherPictureSideMax, &img)) return false;
  const int w = img.width, h = img.height;
  // Exact multiples make the divisions below lossless: 1300 x 676 gives cells of 50 x 26.
  if (w < 26 || h < 26 || w % 26 != 0 || h % 26 != 0) return false;
  out->width = w;
  out->height = h;
  out->cell_w = w / 26;
  out->cell_h = h / 26;
  out->rgba = std::move(img.rgba);
  for (int row = 0; row < 26; ++row) {
    for (int col = 0; col < 26; ++col) {
      bool any = false;
      for (int y = row * out->cell_h; y < (row + 1) * out->cell_h && !any; ++y) {
        // First pixel of the cell on picture row y. In a 52 x 52 sheet (2 x 2 cells), row 1,
        // column 3 at y = 2 starts at byte (2 * 52 + 3 * 2) * 4 = 440.
        const uint8_t* line = out->rgba.data() + (size_t(y) * size_t(w) + size_t(col) * size_t(out->cell_w)) * 4;
        for (int x = 0; x < out->cell_w && !any; ++x) any = line[size_t(x) * 4 + 3] != 0;
      }
      // Row 3, column 4 (code DE) is bit 3 * 26 + 4 = 82: byte 10, bit 2. launcher_flag_sheet_has
      // must use the same arithmetic.
      if (any) out->present[(row * 26 + col) / 8] |= uint8_t(1u << ((row * 26 + col) % 8));
    }
  }
  out->loaded = true;
  return true;
}

bool launcher_flag_sheet_has(const LauncherFlagSheet& s, int column, int row) {
  if (!s.loaded || column < 0 || column > 25 || row < 0 || row > 25) return false;
  const int bit = row * 26 + column;
  return (s.present[bit / 8] >> (bit % 8)) & 1;
}

void launcher_flag_sheet_free(LauncherFlagSheet* s) {
  // Assigning a fresh sheet releases the pixels and clears `loaded`, so later presence queries
  // answer false.
  if (s) *s = LauncherFlagSheet{};
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Trims spaces and tabs (and, at the end, line breaks) in place.
char* trim(char* s) {
  while (is_blank(*s)) ++s;
  size_t n = std::strlen(s);
  while (n > 0 && (is_blank(s[n - 1]) || s[n - 1] == '\r' || s[n - 1] == '\n')) s[--n] = 0;
  return s;
}

}  // namespace

int launcher_moderation_load(const char* path, LauncherModerationEntry* out, int max) {
  if (!path || !out || max <= 0) return 0;
  FILE* f = duravur_open_bounded_file(path, kReadMaxSettings, nullptr, 0);
  if (!f) return 0;
  int count = 0, kind = 0;
  char buf[512];
  // The count is tested before the read, so a full array ends the loop without taking another
  // line.
  while (count < max && std::fgets(buf, sizeof buf, f)) {
    // A line longer than 511 bytes is taken up to there; the rest of it is
    // dropped rather than read as a line of its own.
    if (!std::strchr(buf, '\n')) {
      int c;
      while ((c = std::fgetc(f)) != EOF && c != '\n') {
      }
    }
    char* line = trim(buf);
    if (!*line || *line == '#' || *line == ';') continue;
    if (*line == '[') {
      // An unknown section sets kind 0, which drops its lines until the next known heading.
      kind = std::strcmp(line, "[ignored]") == 0 ? 1 : std::strcmp(line, "[blocked]") == 0 ? 2 : 0;
      continue;
    }
    if (kind == 0) continue;
    // Only the first "=" splits the line: "abc = Bob=2" gives id "abc" and name "Bob=2". Without
    // one, the whole line is the id and the name stays empty.
    char* eq = std::strchr(line, '=');
    const char* name = "";
    if (eq) {
      *eq = 0;
      name = trim(eq + 1);
    }
    const char* id = trim(line);
    const size_t id_len = std::strlen(id);
    if (id_len == 0 || id_len > 39) continue;
    LauncherModerationEntry& e = out[count++];
    // Zeroing the entry first supplies the terminator that the memcpy below does not copy; 39
    // bytes plus that zero fill id[40].
    e = LauncherModerationEntry{};
    std::memcpy(e.id, id, id_len);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.kind = kind;
  }
  std::fclose(f);
  return count;
}

namespace {

// An id the reader would give back unchanged.
bool id_reads_back(const char* id) {
  const size_t n = std::strlen(id);
  // The reader trims blanks at both ends, so an id with them would come back shorter and no longer
  // match.
  if (n == 0 || n > 39 || is_blank(id[0]) || is_blank(id[n - 1])) return false;
  if (id[0] == '#' || id[0] == ';' || id[0] == '[') return false;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(id[i]);
    // A line break would split the written line in two, and "=" would end the id early.
    if (c < 0x20 || c == 0x7F || c == '=') return false;
  }
  return true;
}

// The label as written: control characters become spaces, at most 63 bytes.
void set_label(char (&out)[64], const char* name) {
  std::snprintf(out, sizeof out, "%s", name);
  for (char& c : out)
    if (c && (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)) c = ' ';
}

}  // namespace

void launcher_moderation_start(const char* path) {
  g_moderation_count = 0;
  // Set whether or not the file exists, so that the first change can create it. A null path
  // becomes an empty one, and then changes stay in memory only.
  g_moderation_loaded = true;
  std::snprintf(g_moderation_path, sizeof g_moderation_path, "%s", path ? path : "");
  g_moderation_count = launcher_moderation_load(g_moderation_path, g_moderation, kLauncherModerationMax);
}

int vantor_moderation_value(const char* id) {
  if (!id || !*id) return 0;
  for (int i = 0; i < g_moderation_count; ++i)
    if (std::strcmp(g_moderation[i].id, id) == 0) return g_moderation[i].kind;
  return 0;
}

void vantor_moderation_set(const char* id, const char* name, int value) {
  if (!id || !*id) return;
  bool found = false;
  for (int i = 0; i < g_moderation_count;) {
    LauncherModerationEntry& e = g_moderation[i];
    if (std::strcmp(e.id, id) != 0) {
      ++i;
      continue;
    }
    if (value != 0) {
      if (!found) {
        // A null or empty name keeps the label already stored.
        if (name && *name) set_label(e.name, name);
        e.kind = value;
        found = true;
        ++i;
        continue;
      }
      e.kind = value;  // a duplicate read from the file follows the first
      ++i;
      continue;
    }
    // Removal: the last entry takes this place.
    e = g_moderation[--g_moderation_count];
    // `i` does not advance, so the entry just moved in is tested as well. Removing A from A, B, A
    // moves the last A into slot 0, removes that too, then moves B there and ends with B alone.
    g_moderation[g_moderation_count] = LauncherModerationEntry{};
    found = true;
  }
  if (!found) {
    // Removing an id that is not listed ends here without touching the file. The id check applies
    // to new entries only; a listed id came from the reader or has already passed it.
    if (value == 0 || g_moderation_count >= kLauncherModerationMax || !id_reads_back(id)) return;
    LauncherModerationEntry& e = g_moderation[g_moderation_count++];
    e = LauncherModerationEntry{};
    std::snprintf(e.id, sizeof e.id, "%s", id);
    if (name && *name) set_label(e.name, name);
    e.kind = value;
  }
  vantor_moderation_save();
}

void vantor_moderation_save() {
  if (!g_moderation_loaded || !g_moderation_path[0]) return;
  std::string text = kModerationHeader;
  for (int kind = 1; kind <= 2; ++kind) {
    bool any = false;
    // A section without entries gets no heading.
    for (int i = 0; i < g_moderation_count; ++i) any |= g_moderation[i].kind == kind;
    if (!any) continue;
    text += kind == 1 ? "\n[ignored]\n" : "\n[blocked]\n";
    for (int i = 0; i < g_moderation_count; ++i)
      if (g_moderation[i].kind == kind) text += std::string(g_moderation[i].id) + " = " + g_moderation[i].name + "\n";
  }
  // The file is built from the array alone, so comments or unknown sections added by hand are lost
  // at the next save.
  ini_store_whole(g_moderation_path, text.data(), text.size());
}
