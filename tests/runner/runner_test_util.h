// Fixture helpers for the runner's tests: a private temporary directory,
// whole-file reads and writes, and settings records reset to their defaults.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runner/app_config.h"

class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/qd2-runner-XXXXXX";
    path_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Names in the directory (for leftover temporary files).
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& e : std::filesystem::directory_iterator(path_)) out.push_back(e.path().filename().string());
    return out;
  }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
}

// An environment variable set for the lifetime of the object.
struct EnvVar {
  std::string name;
  EnvVar(const char* n, const std::string& value) : name(n) { setenv(n, value.c_str(), 1); }
  ~EnvVar() { unsetenv(name.c_str()); }
};

// The whole environment of a headless qd2-test child: system tools only on
// the path, home and data folder in `dir`, SDL's dummy drivers, and the game
// on the interpreter (the test cartridge has no translated routines).
inline std::map<std::string, std::string> headless_child_env(const std::string& dir) {
  return {{"PATH", "/usr/bin:/bin"},       {"HOME", dir},
          {"SDL_VIDEODRIVER", "dummy"},    {"SDL_AUDIODRIVER", "dummy"},
          {"DURAVUR_USER_DIR", dir},       {"DURAVUR_FORCE_INTERP", "1"}};
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Expects each of `lines` in `text`, in the order given; "%s" in a line
// stands for `folder` when one is given.
inline void expect_lines_in_order(const std::string& text, const std::vector<std::string>& lines,
                                  const std::string& folder = "") {
  size_t at = 0;
  for (std::string line : lines) {
    if (const size_t mark = line.find("%s"); mark != std::string::npos && !folder.empty())
      line.replace(mark, 2, folder);
    const size_t found = text.find(line, at);
    EXPECT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
    if (found != std::string::npos) at = found + line.size();
  }
}

inline void reset_settings() {
  app_config_set_defaults(&g_app_config, "fit");
  input_map_set_defaults(&g_input_map);
}
