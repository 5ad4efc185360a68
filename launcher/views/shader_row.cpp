// The "Shader" row of the display panel: a preset from the assets folder, any
// file through the picker, or none. A chosen shader also switches the output
// to the OpenGL renderer (launcher_model_set_shader_path); clearing it leaves
// the output as it is.
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "launcher/shell/launcher_model.h"
#include "launcher/shell/pick_request.h"
#include "launcher/shell/settings_cyclers.h"
#include "launcher/views/imgui_compat.h"
#include "launcher/views/shader_presets.h"
#include "launcher/views/toolkit.h"

namespace fs = std::filesystem;

namespace {

constexpr float kBrowseW = 78, kFolderW = 72, kClearW = 64, kButtonH = 30, kComboMinW = 120;

// What choosing a preset stores: on the SNES profile a path under
// "assets/shaders" (its runner resolves it beside the program), elsewhere the
// path relative to the working folder; the full path when either cannot be made.
std::string preset_stored_path(const LauncherModel* m, const ShaderPresetEntry& preset) {
  std::error_code ec;
  fs::path rel;
  if (m->platform_label && std::strcmp(m->platform_label, "SUPER NINTENDO") == 0) {
    const fs::path under = fs::path(preset.path).lexically_relative(shader_presets_root());
    if (!under.empty()) rel = fs::path("assets/shaders") / under;
  } else {
    const fs::path cwd = fs::current_path(ec);
    if (!ec) rel = fs::relative(preset.path, cwd, ec);
    if (ec) rel.clear();
  }
  return rel.empty() ? preset.path : rel.generic_string();
}

}  // namespace

void draw_shader_row(LauncherModel* m, const LauncherTheme& th) {
  if (!m || !m->has_shader) return;
  LauncherSettings& s = m->settings;
  row_label("Shader", th);
  const float sp = th.space_sm;
  // The buttons are as wide as their labels need; the combo takes the rest.
  const float browse_w = button_fit_w("Browse", kBrowseW), folder_w = button_fit_w("Folder", kFolderW),
              clear_w = button_fit_w("Clear", kClearW);
  const float avail = ImGui::GetContentRegionAvail().x;
  // A column too narrow for the combo and the buttons side by side puts the
  // buttons on the next line.
  const bool wrap = avail - browse_w - folder_w - clear_w - 3 * sp < kComboMinW;
  const float combo_w = wrap ? std::max(kComboMinW, avail) : avail - browse_w - folder_w - clear_w - 3 * sp;

  refresh_shader_presets();
  std::string preview = s.shader_path[0] ? "Custom" : "None";
  for (const ShaderPresetEntry& p : g_shader_presets) {
    if (shader_path_matches(p.path, s.shader_path)) {
      preview = p.label;
      break;
    }
  }

  ImGui::SetNextItemWidth(combo_w);
  const bool open = imcompat::BeginCombo("##shader_preset", preview.c_str());
  if (!open && s.shader_path[0]) imcompat::ItemTooltip(s.shader_path);
  if (open) {
    refresh_shader_presets();
    if (ImGui::Selectable("None", s.shader_path[0] == 0)) launcher_model_set_shader_path(m, "");
    bool any_match = false;
    for (size_t i = 0; i < g_shader_presets.size(); ++i) {
      const ShaderPresetEntry& p = g_shader_presets[i];
      ImGui::PushID(int(i));
      const bool marked = shader_path_matches(p.path, s.shader_path);
      any_match = any_match || marked;
      if (ImGui::Selectable(p.label.c_str(), marked))
        launcher_model_set_shader_path(m, preset_stored_path(m, p).c_str());
      imcompat::ItemTooltip(p.path.c_str());
      ImGui::PopID();
    }
    if (s.shader_path[0] && !any_match) ImGui::Selectable("Custom", true, ImGuiSelectableFlags_Disabled);
    ImGui::EndCombo();
  }

  if (!wrap) ImGui::SameLine(0, sp);
  if (text_button("Browse", ImVec2(kBrowseW, kButtonH))) {
    ui_pick_file(m, "Select GLSL shader", {"*.glsl", "*.glslp"}, "GLSL shader (.glsl .glslp)", [m](const char* path) {
      if (!path || !m->has_shader) return;
      launcher_model_set_shader_path(m, path);
    });
  }

  ImGui::SameLine(0, sp);
  if (text_button("Folder", ImVec2(kFolderW, kButtonH))) {
    const std::string folder = shader_presets_root();
    std::error_code ec;
    fs::create_directories(folder, ec);  // errors ignored: only a folder that exists has a URL
    std::string url, error;
    // The desktop's URL handler, as links use it (SDL_OpenURL).
    if (launcher_directory_url(folder.c_str(), &url, &error) && imcompat::g_open_url) imcompat::g_open_url(url.c_str());
  }
  imcompat::ItemTooltip("Open assets/shaders to add presets.");

  ImGui::SameLine(0, sp);
  ImGui::BeginDisabled(s.shader_path[0] == 0);
  if (text_button("Clear", ImVec2(kClearW, kButtonH)) && m->has_shader) s.shader_path[0] = 0;
  ImGui::EndDisabled();
}
