/*
 * Changes one setting by reading the whole file, editing its lines in memory and storing the whole
 * text again. launcher_ini_kv_write takes the text from ini_read_file, splits it into lines, finds
 * the place with header_name and assigns_key, and hands the joined lines to ini_store_whole. The
 * IniRead result steers it: a file that does not exist is built from nothing, while an unreadable
 * one ends the call before the store. No state is kept between calls, so each write starts from
 * the file as it is on disk.
 */
#include "launcher/shell/ini_kv_write.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/host_file.h"
#include "state/engine_work.h"

IniRead ini_read_file(const char* path, char** out, size_t* size, char* why, size_t why_size) {
  *out = nullptr;
  *size = 0;
  char reason[256] = "";
  const auto fail = [&](IniRead r) {
    if (why && why_size) std::snprintf(why, why_size, "%s", reason);
    return r;
  };
  if (!path || !*path) {
    std::snprintf(reason, sizeof reason, "no file name");
    return fail(IniRead::kMissing);
  }
  std::string text;
  // errno is read as the argument of fail, before fail runs snprintf, which could change it.
  if (!duravur_read_file_bounded(path, kReadMaxSettings, &text, reason, sizeof reason))
    return fail(errno == ENOENT ? IniRead::kMissing : IniRead::kUnreadable);
  // The extra byte holds the NUL and also keeps an empty file from asking malloc for 0 bytes, so
  // success gives a non-null buffer.
  char* buffer = static_cast<char*>(std::malloc(text.size() + 1));
  if (!buffer) {
    std::snprintf(reason, sizeof reason, "out of memory");
    return fail(IniRead::kUnreadable);
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
  *out = buffer;
  *size = text.size();
  if (why && why_size) why[0] = 0;
  return IniRead::kRead;
}

char* ini_read_whole(const char* path, size_t* size) {
  char* data = nullptr;
  ini_read_file(path, &data, size);
  return data;
}

int ieq(const char* text, size_t length, const char* word) {
  // Equal lengths are required first, so a prefix does not match and the loop cannot run past the
  // end of word.
  if (std::strlen(word) != length) return 0;
  for (size_t i = 0; i < length; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(word[i])))
      return 0;
  return 1;
}

int ini_store_whole(const char* path, const char* data, size_t len, char* why_out, size_t why_size) {
  char why[256] = "";
  if (duravur_atomic_file_store_why(path, data, len, why, sizeof why)) return 1;
  std::fprintf(stderr, "[launcher] could not write %s: %s%s\n", duravur_shown_text(path).c_str(), why,
               duravur_store_reason_says_kept(why) ? "" : "; the old file is kept");
  if (why_out && why_size) std::snprintf(why_out, why_size, "%s", why);
  return 0;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

const char* skip_blanks(const char* s) {
  while (is_blank(*s)) ++s;
  return s;
}

bool blank_line(const std::string& line) { return *skip_blanks(line.c_str()) == 0; }

// The section name of a header line (first non-blank "["), or false.
bool header_name(const std::string& line, const char** name, size_t* length) {
  const char* s = skip_blanks(line.c_str());
  if (*s != '[') return false;
  ++s;
  // Text after the bracket is ignored, so "[video] x" gives "video" with length 5. Without a
  // closing bracket the rest of the line is the name.
  const char* end = std::strchr(s, ']');
  *name = s;
  *length = end ? size_t(end - s) : std::strlen(s);
  return true;
}

// After `s`: the key (case-blind, whole), optional blanks, "=".
bool assigns_key(const char* s, const char* key) {
  const size_t n = std::strlen(key);
  // The length test keeps ieq inside the line. The "=" test then rejects longer keys: for "vol",
  // the line "volume = 3" has "u" after the match.
  if (std::strlen(s) < n || !ieq(s, n, key)) return false;
  return *skip_blanks(s + n) == '=';
}

// Line feeds split; a CR before a LF or at the very end is dropped; the empty
// rest after a final LF is not a line.
std::vector<std::string> split_lines(const char* text, size_t size) {
  std::vector<std::string> lines;
  lines.reserve(64);
  size_t pos = 0;
  while (pos < size) {
    const void* nl = std::memchr(text + pos, '\n', size - pos);
    const size_t end = nl ? size_t(static_cast<const char*>(nl) - text) : size;
    size_t stop = end;
    // On an empty line stop equals pos, and the byte before it belongs to the previous line or
    // lies before the buffer, so it must not be looked at.
    if (stop > pos && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text + pos, stop - pos);
    pos = end + 1;
  }
  return lines;
}

}  // namespace

int launcher_ini_kv_write(const char* path, const char* section, const char* key, const char* value) {
  char line_buf[768];
  char header_buf[96];
  std::snprintf(line_buf, sizeof line_buf, "%s = %s", key, value ? value : "");
  std::snprintf(header_buf, sizeof header_buf, "[%s]", section);
  const std::string new_line = line_buf, header = header_buf;

  char* text = nullptr;
  size_t size = 0;
  char why[256] = "";
  const IniRead read = ini_read_file(path, &text, &size, why, sizeof why);
  if (read == IniRead::kUnreadable) {
    std::fprintf(stderr, "[launcher] %s cannot be read (%s); left as it is, %s not written\n",
                 duravur_shown_text(path).c_str(), why, key);
    return 0;
  }
  std::vector<std::string> lines = text ? split_lines(text, size) : std::vector<std::string>{};
  std::free(text);

  // Reached for a file that does not exist and for one of 0 bytes; both become a header and one
  // setting.
  if (lines.empty()) {
    lines = {header, new_line};
  } else {
    // The first header of that name opens the section; the next header of any
    // name closes it.
    size_t open = lines.size(), close = lines.size();
    const size_t section_len = std::strlen(section);
    for (size_t i = 0; i < lines.size(); ++i) {
      const char* name;
      size_t length;
      if (!header_name(lines[i], &name, &length)) continue;
      // open == lines.size() means the section has not been found yet. If no header follows it,
      // close keeps lines.size() and the section runs to the end of the file.
      if (open == lines.size()) {
        if (length == section_len && ieq(name, length, section)) open = i;
      } else {
        close = i;
        break;
      }
    }
    if (open == lines.size()) {
      if (!lines.back().empty()) lines.emplace_back();
      lines.push_back(header);
      lines.push_back(new_line);
    } else {
      // hit == close stands for "not found", and both loops stop at their first match. A live line
      // wins over a commented one: with "#vol = 3" above "vol = 5", the second is replaced. Only
      // without a live line is the commented one overwritten.
      size_t hit = close;
      for (size_t i = open + 1; i < close && hit == close; ++i) {
        const char* s = skip_blanks(lines[i].c_str());
        if (*s != '#' && assigns_key(s, key)) hit = i;
      }
      for (size_t i = open + 1; i < close && hit == close; ++i) {
        const char* s = skip_blanks(lines[i].c_str());
        if (*s == '#' && assigns_key(skip_blanks(s + 1), key)) hit = i;
      }
      if (hit != close) {
        lines[hit] = new_line;
      } else {
        // The new line goes after the section's last non-blank line, so blank lines before the
        // next header stay there. With [a] at 0, a setting at 1, a blank at 2 and [b] at 3, after
        // is 1 and the insert lands at 2. In an empty section it follows the header.
        size_t after = open;
        for (size_t i = open + 1; i < close; ++i)
          if (!blank_line(lines[i])) after = i;
        lines.insert(lines.begin() + std::ptrdiff_t(after + 1), new_line);
      }
    }
  }
  std::string out;
  // Every line ends in a bare LF, so CR LF endings become LF and an unterminated last line gains
  // one.
  for (const std::string& l : lines) (out += l) += '\n';
  return ini_store_whole(path, out.data(), out.size());
}
