// A Dear ImGui context with the launcher's fonts and the Duravur theme for
// views drawn in headless frames: no graphics context, nothing is rendered.
#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>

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
