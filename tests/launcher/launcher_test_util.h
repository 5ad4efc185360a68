// Fixture helpers for the launcher's tests: a private scratch folder and the
// configuration of the one profile that keeps a config.ini.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/shell/launcher_settings.h"

// A folder under /tmp that is removed with the fixture.
class ScratchDir {
 public:
  ScratchDir() {
    char pattern[] = "/tmp/qd2-launcher-XXXXXX";
    root_ = mkdtemp(pattern);
  }
  ~ScratchDir() { std::filesystem::remove_all(root_); }
  std::string at(const std::string& name) const { return root_ + "/" + name; }
  std::string put(const std::string& name, const std::string& bytes) const {
    std::ofstream(at(name), std::ios::binary | std::ios::trunc) << bytes;
    return at(name);
  }
  std::string get(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// The SNES configuration with every capability that gates a config.ini key on.
inline LauncherConfig snes_config(const char* config_path) {
  LauncherConfig c{};
  c.platform_label = "SUPER NINTENDO";
  c.config_path = config_path;
  c.has_shader = 1;
  c.has_display_aspect = 1;
  c.has_frame_blend = 1;
  c.has_vsync_mode = 1;
  c.has_renderer_choice = 1;
  c.has_msu1 = 1;
  c.has_run_ahead = 1;
  c.has_rewind = 1;
  return c;
}
