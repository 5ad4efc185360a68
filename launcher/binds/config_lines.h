// The line rules of config.ini as the hotkey texts and the SNES pad lists
// read it: the file split at line feeds, each line without its leading
// spaces and tabs and its trailing spaces, tabs and carriage return; empty
// lines and comment lines dropped.
#pragma once

#include <string>
#include <vector>

using BindsConfigLines = std::vector<std::string>;

// The file's kept lines; false (and no lines) when it cannot be read.
// `semicolon_comments` also drops lines starting with ";".
bool binds_config_lines(const char* path, bool semicolon_comments, BindsConfigLines* out);
// The name of a "[name]" line: up to the first "]", or the rest of the line.
std::string binds_section_of(const std::string& line);
// A "key = value" line: the key and value with spaces and tabs cut at both
// ends. False when the line has no "=".
bool binds_key_value(const std::string& line, std::string* key, std::string* value);
// The text without spaces, tabs (and trailing carriage returns) at its ends.
std::string binds_cut_blanks(const std::string& text);
