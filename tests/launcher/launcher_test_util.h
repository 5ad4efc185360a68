// Fixture helpers for the launcher's tests: a private scratch folder and the
// configuration of the one profile that keeps a config.ini.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "launcher/shell/content_select.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/launcher_settings.h"

// UTF-8 of one code point.
inline std::string u8(uint32_t cp) {
  std::string s;
  if (cp < 0x80) {
    s += char(cp);
  } else if (cp < 0x800) {
    s += char(0xC0 | (cp >> 6));
    s += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += char(0xE0 | (cp >> 12));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  } else {
    s += char(0xF0 | (cp >> 18));
    s += char(0x80 | ((cp >> 12) & 0x3F));
    s += char(0x80 | ((cp >> 6) & 0x3F));
    s += char(0x80 | (cp & 0x3F));
  }
  return s;
}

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

// A zero-filled model on the Duravur profile, as this game's configuration
// sets it up: two players, the title, the expected CRC-32 `crc` (0: none).
inline std::unique_ptr<LauncherModel> duravur_model(uint32_t crc) {
  auto m = std::make_unique<LauncherModel>();
  m->profile = &kSystemProfileDuravur;
  m->title = "Quasar Drift 2";
  m->players = 2;
  m->rom_crc32 = crc;
  m->has_rom_crc32 = 1;
  m->media_noun = "ROM";
  m->disc_index = -1;
  return m;
}

// Bytes of a file, as a string.
inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The two folders the launcher's sidecars land in, both temporary: the working
// folder (the process changes into it) and the program's folder (through the
// executable-folder seam). Both are restored and removed with the fixture.
class SidecarFolders {
 public:
  SidecarFolders() {
    char here[4096];
    if (getcwd(here, sizeof here)) previous_ = here;
    if (chdir(work.root().c_str()) != 0) std::abort();
    lm_set_running_exe_dir_override(exe.root().c_str());
  }
  ~SidecarFolders() {
    lm_set_running_exe_dir_override(nullptr);
    if (!previous_.empty() && chdir(previous_.c_str()) != 0) std::abort();
  }
  ScratchDir work;
  ScratchDir exe;

 private:
  std::string previous_;
};

inline bool file_exists(const std::string& path) { return std::filesystem::exists(path); }
