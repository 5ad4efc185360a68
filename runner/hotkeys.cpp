// Host keys and pad chords.
#include "runner/hotkeys.h"

#include <cstdio>

#include "runner/app_config.h"
#include "runner/input.h"
#include "state/crash_report.h"
#include "state/slot_file.h"

HotkeyServices g_hotkey_services;

static int s_browser_request;
static int s_photo_freeze;
static uint32_t s_prev_pad_mask;
// The fullscreen kind the toggle enters from a window (1 desktop, 2
// exclusive; 0 not known yet: desktop): the Fullscreen setting's last
// fullscreen value, since the setting itself reads 0 while windowed.
static int s_fullscreen_kind;

void hotkeys_reset() {
  s_browser_request = kBrowserNone;
  s_photo_freeze = 0;
  s_prev_pad_mask = 0;
  s_fullscreen_kind = 0;
}

int hotkeys_take_browser_request() {
  int r = s_browser_request;
  s_browser_request = kBrowserNone;
  return r;
}

int hotkeys_photo_freeze() { return s_photo_freeze; }

static void set_playback(int on) {
  if (g_hotkey_services.set_playback) g_hotkey_services.set_playback(on);
}

// ---------------------------------------------------------------------------
// Window mode and slots

void hotkeys_note_fullscreen_setting(int mode) {
  if (mode == 1 || mode == 2) s_fullscreen_kind = mode;
}

void hotkeys_toggle_fullscreen() {
  SDL_Window* window = g_hotkey_services.window ? g_hotkey_services.window() : nullptr;
  if (!window) return;
  hotkeys_note_fullscreen_setting(g_app_config.fullscreen);
  const uint32_t flags = SDL_GetWindowFlags(window);
  const int mode = (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) ? 0
                   : s_fullscreen_kind == 2                                             ? 2
                                                                                        : 1;
  SDL_SetWindowFullscreen(window, mode == 2 ? SDL_WINDOW_FULLSCREEN : mode == 1 ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (g_hotkey_services.fullscreen_changed) g_hotkey_services.fullscreen_changed(mode);
  if (g_hotkey_services.refresh_logical_size) g_hotkey_services.refresh_logical_size();
}

static void slot_name(int slot, char* out, size_t size) { std::snprintf(out, size, "native_save_%d.bin", slot); }

int hotkeys_save_slot(int slot) {
  char name[32];
  slot_name(slot, name, sizeof name);
  int (*save)(const char*) = g_hotkey_services.save_slot_file ? g_hotkey_services.save_slot_file : runner_save_state_file;
  if (!save(name)) return 0;
  if (g_hotkey_services.slot_saved) g_hotkey_services.slot_saved(slot);
  return 1;
}

int hotkeys_load_slot(int slot) {
  char name[32];
  slot_name(slot, name, sizeof name);
  int (*load)(const char*) = g_hotkey_services.load_slot_file ? g_hotkey_services.load_slot_file : runner_load_state_file;
  return load(name);
}

static void sound_trace() {
  if (g_hotkey_services.sound_trace) {
    g_hotkey_services.sound_trace();
    return;
  }
  chip_trace_dump();
  std::fputs("[SND] trace not compiled in (build with GEN_DEV_TRACE=ON)\n", stderr);
}

// ---------------------------------------------------------------------------
// Keys

static int menu_open() { return g_runner_menu_hooks.is_open && g_runner_menu_hooks.is_open(); }

// Keys the open menu takes, with their codes.
static int menu_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE: return kMenuCodeBack;
    case SDLK_UP: return kMenuCodeUp;
    case SDLK_DOWN: return kMenuCodeDown;
    case SDLK_LEFT: return kMenuCodeLeft;
    case SDLK_RIGHT: return kMenuCodeRight;
    case SDLK_RETURN:
    case SDLK_SPACE: return kMenuCodeAccept;
    default: return 0;
  }
}

void hotkeys_handle_key(const SDL_Event* e) {
  if (!e || (e->type != SDL_KEYDOWN && e->type != SDL_KEYUP)) return;
  const SDL_Keycode key = e->key.keysym.sym;
  const int repeat = e->key.repeat != 0;
  const bool press = e->type == SDL_KEYDOWN;

  if (menu_open()) {
    const int code = menu_code(key);
    if (code && g_runner_menu_hooks.handle_input) g_runner_menu_hooks.handle_input(code, press ? 1 : 0, repeat);
    return;
  }
  if (!press) return;

  // Lock modifiers (Num Lock, Caps Lock, Scroll Lock) play no part.
  const uint16_t mod = e->key.keysym.mod;
  const bool shift = mod & KMOD_SHIFT, ctrl = mod & KMOD_CTRL, alt = mod & KMOD_ALT, gui = mod & KMOD_GUI;
  // A key a hotkey takes, with the modifiers held for it, stays out of the
  // game's pad until released (Return is player 1's Start, right Shift
  // player 2's).
  const int scancode = e->key.keysym.scancode;
  auto take = [&](uint16_t held_for) {
    input_hotkey_took(scancode);
    input_hotkey_took_modifiers(mod & held_for);
  };

  // The slot, browser, window-mode and menu keys act once per press: a held
  // key's auto-repeat does nothing (a repeat of a slot key after its Shift was
  // let go would otherwise load the slot whose save was just queued).
  if (key >= SDLK_F1 && key <= SDLK_F9) {
    const int slot = int(key - SDLK_F1) + 1;
    if ((key == SDLK_F7 || key == SDLK_F8) && !shift && !ctrl) {
      take(0);
      if (!repeat) s_browser_request = key == SDLK_F7 ? kBrowserSaveStates : kBrowserRewind;
      return;
    }
    // The Shift of a save and the Ctrl of a load (the way to load slots 7
    // and 8) are the hotkey's too.
    take(KMOD_SHIFT | KMOD_CTRL);
    if (repeat) return;
    if (shift)
      hotkeys_save_slot(slot);
    else
      hotkeys_load_slot(slot);
    return;
  }
  switch (key) {
    case SDLK_ESCAPE:
      // The repeats of an Escape held after it closed a screen, ended a photo
      // freeze or closed the menu arrive here with the menu closed: only a
      // fresh press opens it.
      if (g_runner_menu_hooks.is_open && g_runner_menu_hooks.open) {
        take(0);
        if (!repeat) g_runner_menu_hooks.open();
      }
      break;
    case SDLK_p:
      // Where P is a game button (player 2's Z on a six-button pad), the
      // game's button wins.
      if (!shift && !ctrl && !alt && !gui && !repeat && !input_key_reaches_game(scancode)) {
        take(0);
        s_photo_freeze = 1;
        set_playback(0);
      }
      break;
    case SDLK_RETURN:
      if (alt) {
        take(KMOD_ALT);
        if (!repeat) hotkeys_toggle_fullscreen();
      }
      break;
    case SDLK_f:
      if (ctrl || gui) {
        take(KMOD_CTRL | KMOD_GUI);
        if (!repeat) hotkeys_toggle_fullscreen();
      }
      break;
    case SDLK_F11:
      take(0);
      if (!repeat) hotkeys_toggle_fullscreen();
      break;
    case SDLK_F12:
      take(0);
      sound_trace();
      break;
    default:
      break;
  }
}

int hotkeys_freeze_turn(int previous_turbo) {
  SDL_Event e;
  int result = kFreezeGoesOn;
  bool redraw = false;
  while (SDL_PollEvent(&e)) {
    gamepad_handle_event(&e);
    if (e.type == SDL_QUIT) {
      result = kFreezeQuit;
      continue;
    }
    if (e.type == SDL_WINDOWEVENT && g_hotkey_services.window_event && g_hotkey_services.window_event(&e))
      redraw = true;
    if (e.type == SDL_KEYDOWN && !e.key.repeat && (e.key.keysym.sym == SDLK_p || e.key.keysym.sym == SDLK_ESCAPE))
      s_photo_freeze = 0;
  }
  if (result == kFreezeQuit) return kFreezeQuit;
  if (!s_photo_freeze) {
    if (!previous_turbo) set_playback(1);
    return kFreezeEnded;
  }
  // The window system keeps no picture of a window that was hidden,
  // covered or resized: the frozen one is shown again.
  if (redraw && g_hotkey_services.show_picture_again) g_hotkey_services.show_picture_again();
  return kFreezeGoesOn;
}

// ---------------------------------------------------------------------------
// Pad

uint32_t hotkeys_pad_turn() {
  const uint32_t mask = gamepad_overlay_mask();
  runtime_ui_gamepad();
  const uint32_t rewind = kPadMaskBack | kPadMaskRightStick;
  if ((mask & rewind) == rewind && (s_prev_pad_mask & rewind) != rewind) s_browser_request = kBrowserRewind;
  s_prev_pad_mask = mask;
  return mask;
}

void hotkeys_resync_pad_mask() { s_prev_pad_mask = gamepad_overlay_mask(); }

int hotkeys_serve_pad_slots(int gameplay_blocked) {
  const int save = input_take_quick_save(), load = input_take_quick_load();
  if (gameplay_blocked) return 0;
  if (save) return hotkeys_save_slot(1) ? 1 : 0;
  if (load) return hotkeys_load_slot(1) ? 2 : 0;
  return 0;
}

int hotkeys_fast_forward_held(int gameplay_blocked) {
  if (gameplay_blocked) return 0;
  int numkeys = 0;
  const uint8_t* keys = input_key_state(&numkeys);
  if (keys && SDL_SCANCODE_TAB < numkeys && keys[SDL_SCANCODE_TAB]) return 1;
  SDL_GameController* pad = input_pad(0);
  return pad && g_input_map.port[0].pad_type != 1 && SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_BACK);
}
