/*
 * Turns the next suitable input event into a binding while the model has a capture armed.
 * try_capture takes each event, handles Escape and Backspace first, and passes the rest on by kind
 * of capture: camera, binding row or hotkey. A binding row goes to the key, pad or extra-pad
 * handler, which writes either to the settings record or to the profile's store. The state lives
 * in the model's capture fields, so a handler that returns without clearing them leaves the
 * capture armed for the next event. The PSX direction step works beside this path by polling the
 * held buttons.
 */
#include "launcher/binds/capture.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "launcher/binds/binds_ops.h"
#include "launcher/shell/ini_kv_write.h"
#include "launcher/shell/launcher_model.h"
#include "launcher/shell/model_actions.h"
#include "launcher/shell/platform_theme.h"

namespace {

// A stick or trigger counts from this far out (of 32767).
constexpr int kAxisThreshold = 20000;
constexpr int kBackButton = SDL_CONTROLLER_BUTTON_BACK;

bool is(const LauncherModel* m, const char* id) {
  return m->profile && m->profile->id && std::strcmp(m->profile->id, id) == 0;
}
bool two_slots(const LauncherModel* m) { return m->profile && m->profile->profile_flag_b == 2; }
// The model counts players from 0, the binds operations from 1.
int player_of(const LauncherModel* m) { return m->capture_player + 1; }

// Captured input goes to the settings record instead of a store.
bool settings_backed(const LauncherModel* m) { return (m->assist_bindings && !is(m, "psx")) || m->capture_assist; }

// Ends a row capture and map-all but leaves the camera and hotkey flags alone;
// launcher_capture_cancel clears those as well.
void clear_capture(LauncherModel* m) {
  m->capture_active = 0;
  m->capture_assist = 0;
  m->capture_pad = 0;
  m->map_all_active = 0;
  m->capture_release_wait = 0;
  m->map_all_step = 0;
}

// After a row was bound or unbound: the next map-all row, or the end.
void finish_row(LauncherModel* m) {
  if (m->map_all_active)
    launcher_model_map_all_advance(m);
  else
    clear_capture(m);
}

void write_hotkey(int index, const char* value) {
  launcher_ini_kv_write(launcher_binds_config_path(), "KeyMap", kHotkeyKey[index], value);
}

// Camera and hotkey captures return early because they are single captures that take no part in
// map-all. Only a binding row reaches finish_row, so during map-all an unbound row counts as done
// and the sequence moves on.
void unbind(LauncherModel* m) {
  if (m->capture_camera) {
    launcher_binds_set_camera(m, m->camera_capture_index, 0);
    m->capture_camera = 0;
    return;
  }
  if (m->capture_hotkey) {
    const int i = m->capture_hotkey_row;
    if (i >= 0 && i < kHotkeyCount) {
      write_hotkey(i, "None");
      std::snprintf(m->hotkey_labels[i], sizeof m->hotkey_labels[i], "(unbound)");
    }
    m->capture_hotkey = 0;
    return;
  }
  if (m->capture_pad) {
    if (settings_backed(m))
      launcher_model_set_captured_pad(m, 0);
    else
      launcher_binds_set_pad_button(m, player_of(m), m->capture_button, 0, 0, 0);
  } else if (settings_backed(m)) {
    launcher_model_set_captured_key(m, 0);
  } else if (two_slots(m)) {
    if (is(m, "psx"))
      launcher_binds_set_button_slot(m, player_of(m), m->capture_button, m->capture_slot, 0);
    else
      launcher_binds_set_field(m, player_of(m), m->capture_button, m->capture_slot, 0, -1);
  } else {
    launcher_binds_set_button(m, player_of(m), m->capture_button, 0);
  }
  finish_row(m);
}

void capture_key(LauncherModel* m, const SDL_Event* e) {
  // SDL numbers mouse buttons from 1, so the left button becomes 512 + 1 = 513, "Mouse1". A button
  // that is not allowed or out of range leaves the capture armed.
  if (e->type == SDL_MOUSEBUTTONDOWN && two_slots(m)) {
    const int button = e->button.button;
    if (!m->capture_mouse_ok || button < 1 || button > 5) return;
    launcher_binds_set_button_slot(m, player_of(m), m->capture_button, m->capture_slot, 512 + button);
    finish_row(m);
    return;
  }
  if (e->type != SDL_KEYDOWN) return;
  // Without this, a key still held from one row would bind the following rows through its repeats.
  if (m->map_all_active && e->key.repeat) return;
  const int32_t sc = e->key.keysym.scancode;
  if (settings_backed(m)) {
    launcher_model_set_captured_key(m, sc);
  } else if (two_slots(m)) {
    if (is(m, "n64"))
      launcher_binds_set_field(m, player_of(m), m->capture_button, m->capture_slot, 1, sc);
    else
      launcher_binds_set_button_slot(m, player_of(m), m->capture_button, m->capture_slot, sc);
  } else {
    launcher_binds_set_button(m, player_of(m), m->capture_button, sc);
  }
  finish_row(m);
}

// An extra row of a host that keeps bindings in its settings: buttons held
// together become a chord code.
void capture_extra_pad(LauncherModel* m, const SDL_Event* e) {
  int32_t code;
  if (e->type == SDL_CONTROLLERBUTTONDOWN) {
    const int button = e->cbutton.button;
    // The pressed button is merged into the polled mask so that it counts whatever the poll
    // reports. The limit of 20 keeps the shift within the 32-bit mask.
    const uint32_t mask = launcher_input_gamepad_button_mask(e->cbutton.which) | (button <= 20 ? 1u << button : 0u);
    if (__builtin_popcount(mask) > 1) {
      // A chord is 1000 plus its mask: buttons 0 and 4 together give 1000 + 17 = 1017.
      code = 1000 + int32_t(mask);
    } else if (button == kBackButton) {
      // Back alone binds nothing and keeps the capture armed, so it can be held as the first
      // button of a chord.
      return;
    } else {
      // The default row stores even a single button in chord form: button 0 is 1001 there and 1 on
      // other rows.
      code = m->capture_button == m->assist_default_index ? 1000 + int32_t(mask) : button + 1;
    }
  } else if (e->type == SDL_CONTROLLERAXISMOTION && std::abs(int(e->caxis.value)) >= kAxisThreshold) {
    // Each axis has two codes, negative then positive: axis 4 pushed positive gives 100 + 8 + 1 =
    // 109.
    code = 100 + 2 * e->caxis.axis + (e->caxis.value > 0 ? 1 : 0);
  } else {
    return;
  }
  launcher_model_set_captured_pad(m, code);
  clear_capture(m);
}

// The instance id of the edited player's controller; false without one.
bool player_controller(const LauncherModel* m, int32_t* id) {
  const int p = m->capture_player < 0 ? 0 : m->capture_player > 7 ? 7 : m->capture_player;
  if (m->pad_instance[p] != 0) {
    *id = m->pad_instance[p];
    return true;
  }
  const char* guid = m->settings.pad_guid[p];
  if (m->settings.source[p] != 2 || !guid[0]) return false;
  for (int i = 0; i < g_pad_count && i < 8; ++i)
    if (std::strcmp(g_pads[i].guid, guid) == 0) {
      *id = g_pads[i].instance_id;
      return true;
    }
  return false;
}

void bind_pad(LauncherModel* m, int32_t kind, int32_t index, int32_t direction) {
  if (settings_backed(m)) {
    const int32_t code = kind == 1 ? index + 1 : 100 + 2 * index + (direction == 1 ? 1 : 0);
    launcher_model_set_captured_pad(m, code);
  } else if (m->capture_player >= 0 && m->capture_player <= 7) {
    launcher_binds_set_pad_button(m, player_of(m), m->capture_button, kind, index, direction);
  }
  finish_row(m);
}

void capture_pad(LauncherModel* m, const SDL_Event* e) {
  int32_t which;
  if (e->type == SDL_CONTROLLERBUTTONDOWN || e->type == SDL_CONTROLLERBUTTONUP)
    which = e->cbutton.which;
  else if (e->type == SDL_CONTROLLERAXISMOTION)
    which = e->caxis.which;
  else
    return;
  int32_t own = 0;
  // With a controller of their own, players are heard only through it. Without one, PSX and N64
  // ignore the event, while other profiles accept whichever controller sent it.
  if (player_controller(m, &own)) {
    if (which != own) return;
  } else if (is(m, "psx") || is(m, "n64")) {
    return;
  }
  // Input held from before the capture must not bind. The event that finds the controller at rest
  // only ends the wait; binding starts with the one after it. Button releases are let in above for
  // this reason, and bind nothing themselves.
  if (m->capture_release_wait) {
    if (launcher_input_gamepad_at_rest(which)) m->capture_release_wait = 0;
    return;
  }
  const bool psx = is(m, "psx");
  const int row = m->capture_button;
  if (e->type == SDL_CONTROLLERBUTTONDOWN) {
    const int button = e->cbutton.button;
    const bool dpad = button >= SDL_CONTROLLER_BUTTON_DPAD_UP && button <= SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    // On PSX, rows 0..3 follow SDL's d-pad order of up, down, left, right, so row 2 takes only
    // d-pad left among the buttons. Later rows refuse the d-pad.
    if (psx && row >= 0 && row <= 3 && button != SDL_CONTROLLER_BUTTON_DPAD_UP + row) return;
    if (psx && row >= 4 && dpad) return;
    bind_pad(m, 1, button, 0);
  } else if (e->type == SDL_CONTROLLERAXISMOTION) {
    const int value = e->caxis.value, axis = e->caxis.axis;
    if (std::abs(value) < kAxisThreshold) return;
    // Axes 0..3 are the sticks, which only rows 16..23 accept on PSX. The triggers, axes 4 and 5,
    // pass on every row.
    if (psx && (row < 16 || row > 23) && axis <= 3) return;
    bind_pad(m, 2, axis, value < 0 ? -1 : 1);
  }
}

void capture_hotkey(LauncherModel* m, const SDL_Event* e) {
  const int sc = e->key.keysym.scancode;
  // A modifier pressed alone keeps the capture armed, so that it can be held while the main key
  // follows.
  if (sc >= SDL_SCANCODE_LCTRL && sc <= SDL_SCANCODE_RGUI) return;
  const int i = m->capture_hotkey_row;
  if (i < 0 || i >= kHotkeyCount) {
    m->capture_hotkey = 0;
    return;
  }
  std::string text;
  const SDL_Keycode key = e->key.keysym.sym;
  const char* name = key ? SDL_GetKeyName(key) : "";
  if (name && *name) {
    const Uint16 mod = e->key.keysym.mod;
    // The prefix order is fixed whatever was pressed first: Shift, then Ctrl, then F5 gives
    // "Ctrl+Shift+F5".
    if (mod & KMOD_CTRL) text += "Ctrl+";
    if (mod & KMOD_ALT) text += "Alt+";
    if (mod & KMOD_SHIFT) text += "Shift+";
    text += name;
    if (text.size() > 63) text.resize(63);
  }
  write_hotkey(i, text.empty() ? "None" : text.c_str());
  std::snprintf(m->hotkey_labels[i], sizeof m->hotkey_labels[i], "%s", text.empty() ? "(unbound)" : text.c_str());
  m->capture_hotkey = 0;
}

void capture_binding(LauncherModel* m, const SDL_Event* e) {
  if (!m->capture_pad) return capture_key(m, e);
  if (m->assist_bindings && m->capture_assist) return capture_extra_pad(m, e);
  capture_pad(m, e);
}

}  // namespace

void launcher_capture_cancel(LauncherModel* m) {
  if (!m) return;
  clear_capture(m);
  m->capture_camera = 0;
  m->capture_hotkey = 0;
}

// The result is 1 even when the event was unsuitable and changed nothing, because an armed capture
// keeps input from the user interface.
int try_capture(LauncherModel* model, const SDL_Event* event) {
  LauncherModel* m = model;
  if (!m || !event || (!m->capture_active && !m->capture_camera && !m->capture_hotkey)) return 0;
  if (event->type == SDL_KEYDOWN) {
    const SDL_Scancode sc = event->key.keysym.scancode;
    if (sc == SDL_SCANCODE_ESCAPE) {
      // Repeats are kept out so that one held Backspace does not clear row after row during
      // map-all.
      launcher_capture_cancel(m);
    } else if (sc == SDL_SCANCODE_BACKSPACE && !event->key.repeat) {
      unbind(m);
    } else if (m->capture_camera) {
      launcher_binds_set_camera(m, m->camera_capture_index, sc);
      m->capture_camera = 0;
    } else if (m->capture_active) {
      capture_binding(m, event);
    } else {
      capture_hotkey(m, event);
    }
    return 1;
  }
  // Events other than key presses, such as mouse and controller input, can only serve a binding
  // row. A camera or hotkey capture swallows them and stays armed.
  if (!m->capture_camera && m->capture_active) capture_binding(m, event);
  return 1;
}

void launcher_binds_psx_direction_step(LauncherModel* m) {
  if (!m || !m->capture_active || !m->capture_pad || !is(m, "psx")) return;
  const int row = m->capture_button;
  if (row < 0 || row > 3 || m->capture_release_wait) return;
  int32_t own = 0;
  if (!player_controller(m, &own)) return;
  // Same row order as in capture_pad: row 1 tests d-pad down, button 12, which is bit 0x1000 of
  // the mask.
  const int button = SDL_CONTROLLER_BUTTON_DPAD_UP + row;
  if (!(launcher_input_gamepad_button_mask(own) & (1u << button))) return;
  launcher_binds_set_pad_button(m, player_of(m), row, 1, button, 0);
  if (m->map_all_active) {
    launcher_model_map_all_advance(m);
  } else {
    clear_capture(m);
  }
}
