// External programs and libraries some tests need: a test that cannot find
// one fails with a message naming it and the Debian package that brings it
// (scripts/install-deps.sh installs every one), never skips silently.
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <string>

inline std::string missing_what(const std::string& what, const char* package) {
  return what + " is missing: install the Debian package " + package + " (bash scripts/install-deps.sh installs it)";
}

// "" when the program at path can be run; otherwise the message.
inline std::string missing_program(const char* path, const char* package) {
  return access(path, X_OK) == 0 ? std::string() : missing_what(std::string("the program ") + path, package);
}

// "" when the shared library loads (the handle stays open in *handle);
// otherwise the message.
inline std::string missing_library(const char* soname, const char* package, void** handle) {
  *handle = dlopen(soname, RTLD_NOW);
  return *handle ? std::string() : missing_what(std::string("the library ") + soname, package);
}
