// GLSL shader presets for the host's OpenGL presentation: the list found under
// the program's "assets/shaders" folder, the stored-path test, and the
// "Shader" row of the display panel that chooses one. UI thread only.
#pragma once

#include <string>
#include <vector>

struct LauncherModel;
struct LauncherTheme;

struct ShaderPresetEntry {
  std::string label;  // readable name made from the path under the presets folder
  std::string path;   // the preset file's full path, "/" separators
};

// Rebuilt whole by every refresh; read by the shader row between refreshes.
extern std::vector<ShaderPresetEntry> g_shader_presets;

// The presets folder: "assets/shaders" resolved through asset().
std::string shader_presets_root();
// Rescans "assets/shaders" (resolved once through asset()) for .glsl and
// .glslp files, skipping anything under a name that starts with "." or "_",
// and sorts the list by label. A missing folder gives an empty list.
void refresh_shader_presets();
// True when the stored path names the same file as the candidate, directly or
// after resolving the stored path through asset(). Null or empty matches nothing.
bool shader_path_matches(const std::string& candidate, const char* stored);

// The "Shader" row: preset list, "Browse", "Folder", "Clear". Draws nothing
// for a null model or without the shader capability.
void draw_shader_row(LauncherModel* model, const LauncherTheme& theme);

