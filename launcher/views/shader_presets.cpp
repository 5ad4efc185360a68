// The shader preset list: every .glsl and .glslp file under "assets/shaders"
// with a readable label, and the test that a stored path names one of them.
// Filesystem calls use their error-code forms: nothing here throws or reports.
#include "launcher/views/shader_presets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "launcher/views/toolkit.h"

namespace fs = std::filesystem;

std::vector<ShaderPresetEntry> g_shader_presets;

namespace {

std::string lower_ascii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// A component starting with "." or "_" hides the file (hidden and private
// files and folders, such as .git or _drafts).
bool hidden_component(const fs::path& rel) {
  for (const fs::path& part : rel) {
    const std::string s = part.string();
    if (!s.empty() && (s[0] == '.' || s[0] == '_')) return true;
  }
  return false;
}

// The relative path without its extension, "-", "/" and "_" as spaces, and
// the first letter of every word upper-cased (other letters keep their case).
std::string preset_label(fs::path rel) {
  std::string label = rel.replace_extension().generic_string();
  for (char& c : label)
    if (c == '-' || c == '/' || c == '_') c = ' ';
  bool word_start = true;
  for (char& c : label) {
    if (word_start && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    word_start = std::isspace(static_cast<unsigned char>(c)) != 0;
  }
  return label;
}

bool regular_file(const fs::directory_entry& entry) {
  std::error_code ec;
  const bool regular = entry.is_regular_file(ec);  // cached type, else the status behind a link
  return !ec && regular;
}

}  // namespace

std::string shader_presets_root() { return asset("assets/shaders"); }

void refresh_shader_presets() {
  g_shader_presets.clear();
  const fs::path root = shader_presets_root();
  std::error_code ec;
  const fs::file_status st = fs::status(root, ec);
  if (ec || !fs::exists(st)) return;
  fs::recursive_directory_iterator it(root, ec), end;
  // The walk stops at its first error; what it found so far stays.
  for (; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    if (!regular_file(entry)) continue;
    const std::string ext = lower_ascii(entry.path().extension().string());
    if (ext != ".glsl" && ext != ".glslp") continue;
    const fs::path rel = entry.path().lexically_relative(root);
    if (rel.empty()) continue;
    if (hidden_component(rel)) continue;
    g_shader_presets.push_back({preset_label(rel), entry.path().generic_string()});
  }
  std::sort(g_shader_presets.begin(), g_shader_presets.end(),
            [](const ShaderPresetEntry& a, const ShaderPresetEntry& b) { return a.label < b.label; });
}

bool shader_path_matches(const std::string& candidate, const char* stored) {
  if (!stored || !*stored) return false;
  std::error_code ec;
  if (fs::equivalent(candidate, stored, ec) && !ec) return true;
  // A stored path relative to the program's folder (assets/shaders/...).
  ec.clear();
  const bool same = fs::equivalent(candidate, asset(stored), ec);
  return !ec && same;
}
