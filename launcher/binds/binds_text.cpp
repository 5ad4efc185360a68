/*
 * Turns binding files into lists of lines and back, and translates between key names and numeric
 * codes. Reader and writer both hold lines without their line feed, so lines that are read, edited
 * and stored keep their order and any carriage returns. On lookup SDL's own names win, and the
 * alias table serves only names SDL does not know. The last save error is one string shared by all
 * callers: a later failure replaces it.
 */
#include "launcher/binds/binds_text.h"

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/host_file.h"

const char* const kMouseNames[5] = {"Mouse1", "Mouse2", "Mouse3", "Mouse4", "Mouse5"};

// The list is cleared before the read, so a failed read leaves it empty instead of holding older
// lines. After a successful read the buffer belongs to this function, which frees it once the
// lines are copied.
IniRead binds_read_lines(const char* path, std::vector<std::string>* lines, std::string* why) {
  lines->clear();
  char* text = nullptr;
  size_t size = 0;
  char reason[256] = "";
  const IniRead r = ini_read_file(path, &text, &size, reason, sizeof reason);
  if (why) *why = reason;
  if (r != IniRead::kRead) return r;
  size_t pos = 0;
  while (pos < size) {
    const void* nl = std::memchr(text + pos, '\n', size - pos);
    // Empty lines count: "a\n\nb" gives "a", "" and "b". The last piece has no line feed, so it
    // ends at `size`.
    const size_t end = nl ? size_t(static_cast<const char*>(nl) - text) : size;
    lines->emplace_back(text + pos, end - pos);
    pos = end + 1;
  }
  std::free(text);
  return r;
}

// A file whose last line had no line feed gains one when it is stored; an empty list makes an
// empty text.
int binds_store_lines(const char* path, const std::vector<std::string>& lines, std::string* why) {
  std::string out;
  for (const std::string& l : lines) (out += l) += '\n';
  char reason[256] = "";
  const int stored = ini_store_whole(path, out.data(), out.size(), reason, sizeof reason);
  if (!stored && why) *why = reason;
  return stored;
}

namespace {
std::string s_save_error;
}

const std::string& binds_save_error() { return s_save_error; }

void binds_save_failed(const char* path, const std::string& why) {
  s_save_error = std::string("Binding not saved to ") + (path ? path : "") + ": " + why;
}

void binds_save_done() { s_save_error.clear(); }

bool binds_parse_int(const char* text, int32_t* out) {
  if (!text || !*text) return false;
  char* end = nullptr;
  // strtoll reports overflow through errno but never resets it, so an old ERANGE would reject a
  // good number.
  errno = 0;
  const long long v = std::strtoll(text, &end, 10);
  if (end == text || *end || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  // strtoll skips leading white space, so " 5" has passed every test above and must be refused
  // here.
  if (std::isspace(static_cast<unsigned char>(*text))) return false;
  *out = int32_t(v);
  return true;
}

std::string binds_trim(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

std::string binds_lower(const std::string& text, size_t max) {
  std::string out = text.substr(0, max);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

void binds_note(const char* path, int line, const char* fmt, ...) {
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  // The path and the line's text come from files: shown escaped.
  std::fprintf(stderr, "[launcher] %s:%d: %s\n", duravur_shown_text(path).c_str(), line,
               duravur_shown_text(text).c_str());
}

namespace {

struct Alias {
  const char* name;
  int32_t code;
  bool psx, nes, generic;
};

constexpr Alias kAliases[] = {
    {"enter", 40, true, true, true},     {"return", 40, true, true, true},  {"tab", 43, true, true, true},
    {"space", 44, true, true, true},     {"lshift", 225, true, true, true}, {"rshift", 229, true, true, true},
    {"lctrl", 224, true, true, true},    {"rctrl", 228, true, true, true},  {"lalt", 226, true, false, false},
    {"ralt", 230, true, false, false},   {"backslash", 49, true, true, true}, {"escape", 41, true, true, true},
    {"esc", 41, true, true, true},       {"backspace", 42, true, true, true}, {"lmb", 513, true, false, false},
    {"mmb", 514, true, false, false},    {"rmb", 515, true, false, false},
};

}  // namespace

int32_t kb_name_to_scancode(const char* name, KbAliases aliases) {
  if (!name || !*name) return 0;
  // SDL matches without regard to letter case, so an alias can never override a name SDL knows.
  const SDL_Scancode sc = SDL_GetScancodeFromName(name);
  if (sc != SDL_SCANCODE_UNKNOWN) return int32_t(sc);
  char lower[32];
  size_t n = 0;
  for (; name[n] && n < sizeof lower - 1; ++n) lower[n] = char(std::tolower(static_cast<unsigned char>(name[n])));
  lower[n] = 0;
  for (const Alias& a : kAliases) {
    const bool offered = aliases == KbAliases::kPsx ? a.psx : aliases == KbAliases::kNes ? a.nes : a.generic;
    if (offered && !std::strcmp(lower, a.name)) return a.code;
  }
  // For example "Mouse3" gives 513 + 2 = 515, the same code as the alias "rmb".
  if (aliases == KbAliases::kPsx && !std::strncmp(lower, "mouse", 5) && lower[5] >= '1' && lower[5] <= '5' &&
      !lower[6])
    return kMouseCodeFirst + (lower[5] - '1');
  return 0;
}

std::string kb_code_name(int32_t code, bool mouse_names) {
  // This comes before the range test because the mouse codes lie above SDL's scancodes and would
  // otherwise come out as "None".
  if (mouse_names && code >= kMouseCodeFirst && code < kMouseCodeFirst + 5) return kMouseNames[code - kMouseCodeFirst];
  if (code <= 0 || code >= SDL_NUM_SCANCODES) return "None";
  const char* name = SDL_GetScancodeName(SDL_Scancode(code));
  return name && *name ? name : "None";
}
