#include "launcher/app/input_gate.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "launcher/binds/capture.h"
#include "launcher/binds/controller_views.h"
#include "launcher/shell/launcher_model.h"

namespace {

// ImGui's mouse button index of an SDL button (1 left, 2 middle, 3 right,
// 4 and 5 the extra buttons); -1 for any other.
int imgui_button(int sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
  }
}

}  // namespace

bool launcher_capture_armed(const LauncherModel* m) {
  return m && (m->capture_active || m->capture_camera || m->capture_hotkey);
}

bool LauncherInputGate::offer(LauncherModel* m, const SDL_Event& e) {
  // The one button that acts while a capture is armed: "Cancel Auto Map"
  // ends the sequence and its capture as Escape does. The press stays away
  // from the interface until it is released.
  if (launcher_capture_armed(m) && e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT &&
      launcher_binds_automap_cancel_at(float(e.button.x), float(e.button.y))) {
    launcher_capture_cancel(m);
    mouse_held_ |= 1u << (SDL_BUTTON_LEFT - 1);
    return true;
  }
  const bool consumed = try_capture(m, &e) != 0;
  // A release ends the hold whoever sees it.
  if (e.type == SDL_MOUSEBUTTONUP && e.button.button >= 1 && e.button.button <= 32)
    mouse_held_ &= ~(1u << (e.button.button - 1));
  if (e.type == SDL_CONTROLLERBUTTONUP && e.cbutton.button < 32) pad_held_ &= ~(1u << e.cbutton.button);
  if (consumed && e.type == SDL_MOUSEBUTTONDOWN && e.button.button >= 1 && e.button.button <= 32)
    mouse_held_ |= 1u << (e.button.button - 1);
  if (consumed && e.type == SDL_CONTROLLERBUTTONDOWN && e.cbutton.button < 32) pad_held_ |= 1u << e.cbutton.button;
  return consumed;
}

void LauncherInputGate::filter(const LauncherModel* m, ImGuiIO& io) const {
  for (int b = 1; b <= 5; ++b)
    if (mouse_held_ & (1u << (b - 1))) io.MouseDown[imgui_button(b)] = false;
  if (!launcher_capture_armed(m)) return;
  // A press the interface saw before the capture was armed must not turn
  // into a click when the button is let go during the capture.
  ImGuiContext* g = ImGui::GetCurrentContext();
  if (g && g->ActiveId != 0 && g->ActiveIdSource == ImGuiInputSource_Mouse) ImGui::ClearActiveID();
  for (bool& down : io.MouseDown) down = false;
  io.MouseWheel = io.MouseWheelH = 0.0f;
  for (bool& down : io.KeysDown) down = false;
  io.KeyCtrl = io.KeyShift = io.KeyAlt = io.KeySuper = false;
  io.InputQueueCharacters.resize(0);
  for (float& v : io.NavInputs) v = 0.0f;
}

bool LauncherInputGate::pad_blocked(const LauncherModel* m) const {
  return launcher_capture_armed(m) || pad_held_ != 0;
}
