// Headless frames for the mods views: each frame draws one view inside a
// window of the display's size and returns the text it drew (ImGui's own text
// log, so only what was drawn and not clipped counts; a popup or modal ends
// that log when it closes, so their frames read as empty). Items are pressed by
// their ID path, the way keyboard navigation activates them.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>

#include "headless_imgui.h"

class ModFrames {
 public:
  explicit ModFrames(ImVec2 display = ImVec2(1400, 1000)) : ui_(display), display_(display) {}

  using Draw = std::function<void()>;

  // One frame of `draw`; the text drawn in it. `after` runs at the end of
  // the frame, inside the window (where a press is requested).
  std::string frame(const Draw& draw, const Draw& after = nullptr) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display_);
    ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::LogToBuffer(0);  // depth 0: no tree node is opened for the log
    draw();
    std::string text = GImGui->LogBuffer.c_str();
    ImGui::LogFinish();
    if (after) after();
    ImGui::End();
    ImGui::EndFrame();
    return text;
  }

  // Presses the item whose ID is `id`: asks for it at the end of one frame;
  // the next frame presses it. Returns the text of the pressing frame.
  std::string press(ImGuiID id, const Draw& draw) {
    frame(draw, [id] { ImGui::ActivateItem(id); });
    return frame(draw);
  }

  // A left click at (x, y): move, press, release; the text of the press frame.
  std::string click(float x, float y, const Draw& draw) {
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(x, y);
    frame(draw);
    io.MouseDown[0] = true;
    std::string text = frame(draw);
    io.MouseDown[0] = false;
    frame(draw);
    io.MousePos = ImVec2(-1, -1);
    frame(draw);
    return text;
  }

  // The ID of the window whose name contains `part` (0 when none).
  static ImGuiWindow* window(const char* part) {
    for (ImGuiWindow* w : GImGui->Windows)
      if (std::strstr(w->Name, part)) return w;
    return nullptr;
  }
  // The ID of an item under `seed` through string ID scopes.
  static ImGuiID id(ImGuiID seed, std::initializer_list<const char*> path) {
    for (const char* p : path) seed = ImHashStr(p, 0, seed);
    return seed;
  }
  static ImGuiID in_window(const char* part, std::initializer_list<const char*> path) {
    ImGuiWindow* w = window(part);
    return w ? id(w->ID, path) : 0;
  }

  const LauncherTheme& theme() const { return ui_.theme; }

 private:
  HeadlessImGui ui_;
  ImVec2 display_;
};

// Whether the texts occur in `text` in this order.
inline bool in_order(const std::string& text, std::initializer_list<const char*> parts) {
  size_t at = 0;
  for (const char* p : parts) {
    at = text.find(p, at);
    if (at == std::string::npos) return false;
    at += std::strlen(p);
  }
  return true;
}
