// A Dear ImGui context with the launcher's fonts and the Duravur theme for
// views drawn in headless frames: no graphics context, nothing is rendered.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "launcher/shell/platform_theme.h"
#include "launcher/views/fonts_backdrop.h"

class HeadlessImGui {
 public:
  explicit HeadlessImGui(ImVec2 display) : display_(display) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    launcher_theme_fill(LauncherPalette::Duravur, &theme);
    g_th = &theme;
    launcher_fonts_build(theme, 1.0f, nullptr, nullptr, nullptr, nullptr);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
  }
  ~HeadlessImGui() {
    ImGui::DestroyContext();
    g_th = nullptr;
  }
  HeadlessImGui(const HeadlessImGui&) = delete;
  HeadlessImGui& operator=(const HeadlessImGui&) = delete;

  // One frame holding one undecorated window of the display's size.
  void frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display_);
    ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
    ImGui::EndFrame();
  }

  // The texts one frame of `body` draws, line by line (see headless_frame_text).
  std::string frame_text(const std::function<void()>& body);

  LauncherTheme theme{};

 private:
  ImVec2 display_;
};

// Inside a frame: makes `id` the active item as keyboard navigation would, so
// a text field takes typed input with its text selected.
inline void headless_activate_by_keyboard(ImGuiID id) {
  ImGui::ClearActiveID();
  GImGui->NavInputSource = ImGuiInputSource_Keyboard;
  ImGui::ActivateItem(id);
}

// Enter, pressed during one call of `frame` and released during the next.
inline void headless_press_enter(const std::function<void()>& frame) {
  ImGuiIO& io = ImGui::GetIO();
  io.KeyMap[ImGuiKey_Enter] = 13;
  io.KeysDown[13] = true;
  frame();
  io.KeysDown[13] = false;
  frame();
}

// The texts `draw` draws in one frame, line by line: Dear ImGui's own text
// log, so only what was drawn counts (collapsed headers stay collapsed).
inline std::string headless_frame_text(const std::function<void()>& draw) {
  char* data = nullptr;
  size_t size = 0;
  FILE* log = open_memstream(&data, &size);
  ImGui::NewFrame();
  // The log's own file is standard output; the frame's lines go to memory.
  ImGui::LogToTTY(0);
  GImGui->LogFile = log;
  draw();
  ImGui::LogFinish();
  ImGui::EndFrame();
  std::fclose(log);
  std::string text(data, size);
  std::free(data);
  return text;
}

inline std::string HeadlessImGui::frame_text(const std::function<void()>& body) {
  return headless_frame_text([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(display_);
    ImGui::Begin("frame", nullptr, ImGuiWindowFlags_NoDecoration);
    body();
    ImGui::End();
  });
}

// A left click at (x, y) over four calls of `frame`: move, press, release,
// and the mouse taken away again.
inline void headless_click(const std::function<void()>& frame, float x, float y) {
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(x, y);
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  frame();
  io.MousePos = ImVec2(-1, -1);
  frame();
}
