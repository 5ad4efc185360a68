#include "launcher/shell/platform_assets.h"

#include <stb_image.h>

#include <cstdio>
#include <cstring>

LauncherFlagSheet g_flag_sheet;
LauncherModerationEntry g_moderation[kLauncherModerationMax] = {};
int32_t g_moderation_count = 0;

bool launcher_flag_sheet_load(const char* path, LauncherFlagSheet* out) {
  *out = LauncherFlagSheet{};
  if (!path || !*path) return false;
  int w = 0, h = 0, comp = 0;
  stbi_uc* px = stbi_load(path, &w, &h, &comp, 4);
  if (!px) return false;
  if (w < 26 || h < 26 || w % 26 != 0 || h % 26 != 0) {
    stbi_image_free(px);
    return false;
  }
  out->width = w;
  out->height = h;
  out->cell_w = w / 26;
  out->cell_h = h / 26;
  out->rgba.assign(px, px + size_t(w) * size_t(h) * 4);
  stbi_image_free(px);
  for (int row = 0; row < 26; ++row) {
    for (int col = 0; col < 26; ++col) {
      bool any = false;
      for (int y = row * out->cell_h; y < (row + 1) * out->cell_h && !any; ++y) {
        const uint8_t* line = out->rgba.data() + (size_t(y) * size_t(w) + size_t(col) * size_t(out->cell_w)) * 4;
        for (int x = 0; x < out->cell_w && !any; ++x) any = line[size_t(x) * 4 + 3] != 0;
      }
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
  FILE* f = std::fopen(path, "r");
  if (!f) return 0;
  int count = 0, kind = 0;
  char buf[512];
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
      kind = std::strcmp(line, "[ignored]") == 0 ? 1 : std::strcmp(line, "[blocked]") == 0 ? 2 : 0;
      continue;
    }
    if (kind == 0) continue;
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
    e = LauncherModerationEntry{};
    std::memcpy(e.id, id, id_len);
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.kind = kind;
  }
  std::fclose(f);
  return count;
}
