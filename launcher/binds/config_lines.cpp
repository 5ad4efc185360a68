/*
 * Reads a config file into trimmed lines without blanks or comments and takes single lines apart
 * into section names or key/value pairs. The reader passes each raw line through the same trimming
 * helper that the key/value split uses. Nothing is kept between calls.
 */
#include "launcher/binds/config_lines.h"

#include <cstdlib>

#include "launcher/shell/ini_kv_write.h"

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string binds_cut_blanks(const std::string& text) {
  size_t a = 0, b = text.size();
  while (a < b && blank(text[a])) ++a;
  while (b > a && (blank(text[b - 1]) || text[b - 1] == '\r')) --b;
  return text.substr(a, b - a);
}

bool binds_config_lines(const char* path, bool semicolon_comments, BindsConfigLines* out) {
  out->clear();
  size_t size = 0;
  char* data = ini_read_whole(path, &size);
  if (!data) return false;
  size_t start = 0;
  // The loop runs one step past the last byte so that a final line without a line feed is kept
  // too: "a\nb" is cut at i = 1 and i = 3.
  for (size_t i = 0; i <= size; ++i) {
    if (i < size && data[i] != '\n') continue;
    const std::string line = binds_cut_blanks(std::string(data + start, i - start));
    start = i + 1;
    if (line.empty() || line[0] == '#' || (semicolon_comments && line[0] == ';')) continue;
    out->push_back(line);
  }
  std::free(data);
  return true;
}

std::string binds_section_of(const std::string& line) {
  const size_t close = line.find(']');
  // For "[snes]" the "]" is at index 5, so 4 characters are taken from index 1.
  return line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

bool binds_key_value(const std::string& line, std::string* key, std::string* value) {
  // Only the first "=" splits the line; later ones belong to the value.
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = binds_cut_blanks(line.substr(0, eq));
  *value = binds_cut_blanks(line.substr(eq + 1));
  return true;
}
