// What the interface may see of the input while a binding capture is armed.
// try_capture takes the events it consumes, but the platform back end also
// reads the held mouse buttons (and, with gamepad navigation, the pads)
// itself every frame, so dropping the events alone would still let a click
// meant for the capture press a button. The gate removes that input from
// Dear ImGui's frame as well.
#pragma once

#include <cstdint>

union SDL_Event;
struct ImGuiIO;
struct LauncherModel;

// A binding, camera or hotkey capture is armed.
bool launcher_capture_armed(const LauncherModel* m);

class LauncherInputGate {
 public:
  // Offers an event to the capture before the interface; true when the
  // capture consumed it (the interface must not see it). A left click on
  // "Cancel Auto Map" while a capture is armed cancels the capture and the
  // sequence instead.
  bool offer(LauncherModel* m, const SDL_Event& e);
  // After the platform back end's new frame and before ImGui::NewFrame:
  // while a capture is armed the frame sees no mouse button, wheel, key or
  // typed text, and a mouse button whose press the capture took stays up
  // for the interface until it is released.
  void filter(const LauncherModel* m, ImGuiIO& io) const;
  // Gamepad navigation stays off while a capture is armed and while a
  // controller button whose press the capture took is still held.
  bool pad_blocked(const LauncherModel* m) const;

 private:
  uint32_t mouse_held_ = 0;  // bit i: mouse button i + 1 (SDL numbering)
  uint32_t pad_held_ = 0;    // bit b: controller button b
};
