// The save-state and rewind screen: a modal loop with its own events that
// draws a 640 x 448 ARGB panel in software (8x8 font), uploads it to a
// texture and lays it over the frozen game picture. Two modes (see
// rewind_capture.h): SAVE STATES, a 3 x 3 grid of the nine slots, and the
// REWIND browser, a strip of the history's thumbnails.
//
// Keyboard: Left/Right step (with key repeat), Up/Down step a row in SAVE
// STATES, Return/Space accept, S saves, Escape/F7/F8 close (not on repeats).
// First controller: D-pad steps (repeat after 350 ms, then every 90 ms), A
// accepts, B closes, X saves. Buttons held when the screen opens do nothing;
// on exit the screen waits until the closing key or button is released.
//
// Main thread only; no frames run while the screen is open.
#pragma once

#include <SDL.h>

#include <cstdint>

inline constexpr int kPanelW = 640;
inline constexpr int kPanelH = 448;
inline constexpr uint32_t kPanelText = 0xFFF2F1EA;
inline constexpr uint32_t kPanelHighlight = 0xFFF6C66B;

// Controller buttons the screen reads, as bits.
enum : uint32_t {
  kScreenPadBack = 0x001,
  kScreenPadRightStick = 0x002,
  kScreenPadRightShoulder = 0x004,
  kScreenPadUp = 0x008,
  kScreenPadDown = 0x010,
  kScreenPadLeft = 0x020,
  kScreenPadRight = 0x040,
  kScreenPadA = 0x080,
  kScreenPadB = 0x100,
  kScreenPadX = 0x200,
};
inline constexpr uint32_t kScreenPadDirections = 0x078;
// Held on exit: the screen waits for their release.
inline constexpr uint32_t kScreenPadExitWait = 0x187;

// What the screen uses of SDL and of the runner. Null members fall back to
// SDL (events, ticks, keyboard) or are skipped (runner services).
struct StateScreenServices {
  int (*wait_event)(SDL_Event* e, int timeout_ms);  // SDL_WaitEventTimeout
  int (*poll_event)(SDL_Event* e);                  // SDL_PollEvent
  uint32_t (*ticks)();                              // SDL_GetTicks
  const uint8_t* (*keyboard)(int* count);           // SDL_GetKeyboardState
  uint32_t (*pad_buttons)();                        // default: pad() through the button table
  SDL_GameController* (*pad)();                     // the first game controller (null: none)
  void (*gamepad_event)(const SDL_Event* e);        // the runner's hot-plug handler
  void (*set_playback)(int on);
  void (*discard_audio)();
  void (*picture_size)(int* width, int* height);    // the presented frame's size
  SDL_Texture* (*filtered_picture)(int width, int height);  // filtered copy of that size, or null
  void (*cancel_menu_requests)();                   // the in-game menu's pending save/load
};
extern StateScreenServices g_state_screen_services;

// Runs the open screen until it closes or *running becomes 0; muted: the
// runner's mute state (playback stays off on exit when set).
void local_states_modal(SDL_Renderer* renderer, SDL_Texture* picture, int* running, int muted);

// The panel (640 x 448 ARGB, kept for the process).
uint32_t* state_screen_panel();
// Draws the panel for the current mode.
void state_screen_draw();
// Character c at (x, y) in the text colour; columns beyond 639 are clipped.
void gen_ovl_draw_char(int x, int y, char c);
// Text in a colour, each font pixel a scale x scale block.
void state_screen_text(int x, int y, const char* text, uint32_t colour, int scale);
// The 8 row bytes of a character's glyph (bit 0 leftmost); lower case maps to
// upper case, '|' has a bar glyph, anything else outside ' '..'Z' is '?'.
const uint8_t* state_screen_glyph(char c);

// Input steps (also used by the modal loop).
enum StateScreenStep : int {
  kStepLeft,
  kStepRight,
  kStepUp,
  kStepDown,
  kStepAccept,
  kStepSave,
  kStepClose,
};
void state_screen_step(int step);
// One key-down: sym and the repeat flag.
void state_screen_key(SDL_Keycode sym, int repeat);
