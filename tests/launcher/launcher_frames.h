// The whole launcher frame (draw_ui) over a model of this game in headless
// frames: mouse clicks, presses of a window's items by label (the way
// navigation activates them) and the text a frame drew (Dear ImGui's own text
// log, so only what was drawn counts and collapsed headers stay collapsed).
// The frames see no desktop file picker unless the test puts a fake one in
// pickers_, whatever the machine has installed.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "headless_imgui.h"
#include "launcher/binds/controller_views.h"
#include "launcher/views/frame.h"
#include "launcher_test_util.h"
#include "picker_test_util.h"

class LauncherFrames : public ::testing::Test {
 protected:
  // The input views are installed as the launcher's entry installs them.
  explicit LauncherFrames(ImVec2 display = ImVec2(1100, 760)) : ui_(display), display_(display) {
    launcher_binds_views_install();
  }

  void frame() {
    ImGui::NewFrame();
    draw_ui(m_.get(), &ui_.theme, display_.x);
    ImGui::EndFrame();
  }
  // The texts one frame draws, line by line.
  std::string frame_text() {
    return headless_frame_text([&] { draw_ui(m_.get(), &ui_.theme, display_.x); });
  }
  // Whether the frame after the next one shows `what` (content-fitted
  // regions take their height from the frame before).
  bool shows(const std::string& what) {
    frame();
    return frame_text().find(what) != std::string::npos;
  }
  // A left click at (x, y): move, press, release.
  void click_at(float x, float y) {
    headless_click([&] { frame(); }, x, y);
  }
  // The active window with the shortest name containing `part`.
  static ImGuiWindow* window_named(const char* part) {
    ImGuiWindow* found = nullptr;
    for (ImGuiWindow* w : GImGui->Windows)
      if (w->Active && std::strstr(w->Name, part) && (!found || std::strlen(w->Name) < std::strlen(found->Name)))
        found = w;
    return found;
  }
  // Presses a button, box or radio button of a window by its label.
  void press(const char* window, const char* label) {
    frame();
    ImGuiWindow* w = window_named(window);
    ASSERT_NE(w, nullptr) << window;
    const ImGuiID id = ImHashStr(label, 0, w->ID);
    ImGui::NewFrame();
    ImGui::ActivateItem(id);
    draw_ui(m_.get(), &ui_.theme, display_.x);
    ImGui::EndFrame();
    frame();
    frame();
  }
  bool popup_open(const char* title) {
    ImGuiWindow* w = ImGui::FindWindowByName(title);
    return w && w->Active;
  }

  DesktopPickers pickers_;
  HeadlessImGui ui_;
  ImVec2 display_;
  std::unique_ptr<LauncherModel> m_ = duravur_model(0);
};
