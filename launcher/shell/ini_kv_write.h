// Rewrites one "key = value" line of an INI file. The binding store owns the
// real writer; until it lands the shell keeps a stand-in that hands each call
// to a replaceable writer (none by default: nothing is written).
#pragma once

// (file path, section, key, value text; null counts as empty)
typedef void (*LauncherIniKvWriteFn)(const char* path, const char* section, const char* key, const char* value);

void launcher_ini_kv_write(const char* path, const char* section, const char* key, const char* value);

// Installs the writer launcher_ini_kv_write hands its calls to; returns the
// previous one. Null drops the calls.
LauncherIniKvWriteFn launcher_ini_kv_write_set(LauncherIniKvWriteFn writer);
