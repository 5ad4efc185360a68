// Host keys and pad chords: window mode, save-state slots, the in-game menu,
// the save-state and rewind browsers, fast-forward, the photo freeze and the
// sound-trace key. Keys are SDL key codes with the lock modifiers ignored;
// fast-forward alone reads the keyboard state (Tab's scancode). Pad chords
// use the first opened controller (slot 1). Main thread only.
#pragma once

#include <SDL.h>

#include <cstdint>

// What the hotkeys use of the window, the audio output, the state files and
// the save-state browser. Null members are skipped, except the two slot-file
// members, which default to runner_save_state_file / runner_load_state_file.
struct HotkeyServices {
  int (*save_slot_file)(const char* path);  // queue a save; non-zero: accepted
  int (*load_slot_file)(const char* path);  // load now
  SDL_Window* (*window)();          // the game window (null: no fullscreen toggle)
  void (*refresh_logical_size)();   // after a window-mode change
  void (*set_playback)(int on);     // sound playback on or off
  void (*slot_saved)(int slot);     // thumbnail of a queued slot save, from the current picture
  void (*sound_trace)();            // null: the built-in "not compiled in" lines
  // After a fullscreen toggle: the window's mode now (0 windowed, 1 desktop
  // fullscreen, 2 exclusive), so that the Fullscreen setting follows it.
  void (*fullscreen_changed)(int mode);
  // A window event during the photo freeze: non-zero when the window's
  // picture must be drawn again (null: none is).
  int (*window_event)(const SDL_Event* e);
  // Draws the frozen picture again and presents it.
  void (*show_picture_again)();
};
extern HotkeyServices g_hotkey_services;

enum HotkeyBrowser : int { kBrowserNone = 0, kBrowserSaveStates = 1, kBrowserRewind = 2 };

// Clears the turn state, the photo freeze, the remembered pad mask and the
// remembered fullscreen kind.
void hotkeys_reset();

// A key press or release of session-loop step 5 (other events are ignored).
// The slot, browser, fullscreen and menu (Escape) keys act once per press
// (their auto-repeat does nothing). A press a hotkey takes, and the modifiers held
// for it (the Shift of a save, the Ctrl of a load, ...), stay out of the
// game's pad until released (input_hotkey_took). P freezes the picture only
// while its key is no game button (input_key_reaches_game).
void hotkeys_handle_key(const SDL_Event* e);

// Browser asked for this turn (F7, F8 or the rewind chord); cleared by the
// call.
int hotkeys_take_browser_request();

// Loop step 6: the pad-chord mask of the first pad, the menu's pad
// navigation, and the rewind chord (Back + right stick click) on the turn it
// becomes complete. Returns the turn's mask.
uint32_t hotkeys_pad_turn();
// After a browser ran: the current mask becomes the previous one.
void hotkeys_resync_pad_mask();

// Loop step 7: a quick save (slot 1) asked for by the pad wins over a quick
// load asked for in the same turn; both are dropped while gameplay is
// blocked. Returns 1 saved, 2 loaded, 0 nothing.
int hotkeys_serve_pad_slots(int gameplay_blocked);

// Loop step 8: Tab held, or the first pad's Back held while port 1 is not a
// six-button pad; never while gameplay is blocked.
int hotkeys_fast_forward_held(int gameplay_blocked);

// Photo freeze (P without modifiers).
int hotkeys_photo_freeze();
enum HotkeyFreezeResult : int { kFreezeGoesOn = 0, kFreezeEnded = 1, kFreezeQuit = 2 };
// Loop step 4 while frozen: drains the pending events (each also goes to
// gamepad_handle_event). Quit wins; P or Escape (not a repeat) ends the
// freeze and switches playback back on unless the previous turn was in turbo.
int hotkeys_freeze_turn(int previous_turbo);

// Fullscreen toggle: leave (desktop) fullscreen for a window, else enter
// exclusive fullscreen when the Fullscreen setting's last fullscreen value was
// 2, desktop fullscreen otherwise; then tells fullscreen_changed.
void hotkeys_toggle_fullscreen();
// A Fullscreen setting chosen elsewhere (the menu): 1 or 2 becomes the kind
// the toggle enters; 0 is ignored.
void hotkeys_note_fullscreen_setting(int mode);

// Slot keys: "native_save_N.bin" in the runner's file directory.
int hotkeys_save_slot(int slot);
int hotkeys_load_slot(int slot);
