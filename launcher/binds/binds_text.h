// What the binding stores share: reading a file as whole lines, the number
// rule of every binding file, the key names of the keyboard files with their
// alias tables, and the one-line notes they print.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "launcher/shell/ini_kv_write.h"

// "Mouse1" .. "Mouse5", the names of key codes 513..517.
extern const char* const kMouseNames[5];
inline constexpr int kMouseCodeFirst = 513;

// The file's lines, split at line feeds, each kept whole however long (a
// carriage return stays; each reader cuts its own line ends). A last line
// without a line feed is a line; the empty rest after a final one is not.
IniRead binds_read_lines(const char* path, std::vector<std::string>* lines, std::string* why = nullptr);

// Writes `lines`, each followed by a line feed, as the whole file through the
// safe store: ini_store_whole. On failure `why` (when given) holds the reason.
int binds_store_lines(const char* path, const std::vector<std::string>& lines, std::string* why = nullptr);

// The last failed binding save, for the views: "" after a save that worked.
// A store that could not write its file sets it, naming the file and the reason.
const std::string& binds_save_error();
void binds_save_failed(const char* path, const std::string& why);
void binds_save_done();

// A decimal integer that fills the whole text (an optional sign, digits,
// nothing after). False for anything else, and for values outside int32.
bool binds_parse_int(const char* text, int32_t* out);

// The text without white space at either end.
std::string binds_trim(const std::string& text);
// The first `max` characters, ASCII letters lower-cased.
std::string binds_lower(const std::string& text, size_t max = std::string::npos);

// One "[launcher] <file>:<line>: ..." note on standard error.
void binds_note(const char* path, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// Which alias table a keyboard file reads key names with.
enum class KbAliases { kPsx, kNes, kGeneric };

// A key name to a key code: SDL's scancode name (any letter case), else the
// file's alias table (lower-cased, at most 31 characters), else 0; an empty
// name gives 0.
int32_t kb_name_to_scancode(const char* name, KbAliases aliases);

// A key code's name in a written file: SDL's scancode name, "None" for 0 or a
// code SDL cannot name; with `mouse_names`, 513..517 are "Mouse1".."Mouse5".
std::string kb_code_name(int32_t code, bool mouse_names);
