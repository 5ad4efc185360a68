// Keyboard and game-controller input: the frame's SimInput for six ports from
// the input script, the command-line test schedules, the (inert) remote
// source and the devices bound in g_input_map; game-controller hot-plug with
// the player limit; the held-on-unblock rule when the in-game menu gives the
// input back; the in-game menu driven by port 1's controller.
//
// Pad word (SimInput order, 1 = pressed): bit 0 Up, 1 Down, 2 Left, 3 Right,
// 4 B, 5 C, 6 A, 7 Start, 8 X, 9 Y, 10 Z, 11 Mode.
// Binding index (kGenKeyName order): 0 Up, 1 Down, 2 Left, 3 Right, 4 A, 5 B,
// 6 C, 7 Start, 8 X, 9 Y, 10 Z, 11 Mode.
//
// Main thread only; SDL is polled by the session loop.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "runner/app_config.h"

struct SimInput;

// Pad-word bit of each binding index.
inline constexpr uint16_t k_btn_bit[kGenButtonCount] = {0x001, 0x002, 0x004, 0x008, 0x040, 0x010,
                                                        0x020, 0x080, 0x100, 0x200, 0x400, 0x800};
// Binding index that drives pad-word bits 0..7.
inline constexpr uint8_t own_btns[8] = {0, 1, 2, 3, 5, 6, 4, 7};

// Controller mask: SDL game-controller button -> bit (pad chords and the
// menu's pad navigation).
struct PadMaskRow {
  int button;
  uint32_t bit;
};
inline constexpr PadMaskRow kPadMaskMap[10] = {
    {SDL_CONTROLLER_BUTTON_BACK, 0x001},          {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x002},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x004}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x008},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x010},     {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x020},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x040},    {SDL_CONTROLLER_BUTTON_A, 0x080},
    {SDL_CONTROLLER_BUTTON_B, 0x100},             {SDL_CONTROLLER_BUTTON_X, 0x200},
};
enum : uint32_t {
  kPadMaskBack = 0x001,
  kPadMaskRightStick = 0x002,
  kPadMaskRightShoulder = 0x004,
  kPadMaskUp = 0x008,
  kPadMaskDown = 0x010,
  kPadMaskLeft = 0x020,
  kPadMaskRight = 0x040,
  kPadMaskA = 0x080,
  kPadMaskB = 0x100,
  kPadMaskX = 0x200,
};

// Menu input codes (the menu engine's numbering).
enum : int {
  kMenuCodeBack = 1,
  kMenuCodeUp = 2,
  kMenuCodeDown = 3,
  kMenuCodeLeft = 4,
  kMenuCodeRight = 5,
  kMenuCodeAccept = 6,
};

// The in-game menu as the input layer and the hotkeys see it. The menu fills
// these when it is created (runner_menu_init) and clears them when it goes;
// while is_open is null there is no menu and its keys, chord and pad
// navigation do nothing. Other null members are skipped.
struct RunnerMenuHooks {
  int (*is_open)();
  int (*editing_text)();  // a text field is being edited
  // Open on the page list: row 0, empty path, depth 0; when it was closed,
  // mark it open and send the open notice (which blocks gameplay input).
  void (*open)();
  void (*close)();  // close; the notice with 0 unblocks gameplay input
  void (*handle_input)(int code, int pressed, int repeat);
  // Pad A: inside a page adjust the current row (+1, accept); on the page
  // list enter the selected page.
  void (*pad_accept)();
  // Pad B: up one level inside a page, to the page list from a page's top
  // level, close from the page list.
  void (*pad_back)();
};
extern RunnerMenuHooks g_runner_menu_hooks;

// Test seams: the keyboard state (SDL_GetKeyboardState when null) and the
// millisecond clock of the menu's auto-repeat (SDL_GetTicks when null).
typedef const uint8_t* (*InputKeyStateFn)(int* numkeys);
typedef uint32_t (*InputTicksFn)();
void input_set_key_state_source(InputKeyStateFn fn);
void input_set_ticks_source(InputTicksFn fn);
const uint8_t* input_key_state(int* numkeys);

// Start-up: gameplay not blocked, no held buttons kept, menu navigation state
// cleared, schedules and remote input off. Controllers stay as they are.
void input_reset();

// Controllers are opened only into slots below the limit (0..6).
void input_set_player_limit(int limit);
int input_player_limit();
// Opens every joystick SDL reports as a game controller (start-up).
void input_open_all_pads();
// Closes every open controller (shutdown).
void input_close_all_pads();
SDL_GameController* input_pad(int slot);
int32_t input_pad_instance_id(int slot);  // -1: empty

// Command-line test schedules of port 1 (0 = off), and the frame number the
// next input is collected for.
void input_set_test_schedules(int script_start_frame, int script_right_frame);
void input_set_current_frame(uint32_t frame);
// Remote input (pad-word bits 0..7 of port 1). Nothing in this program
// reports remote input and no socket is ever opened: the source stays off
// unless a caller sets it.
void input_set_remote(int active, uint8_t keys);

// A key press that a hotkey took: the key (SDL scancode), and the modifier
// keys held for it (SDL key modifiers), stay out of the game's pad until each
// is released (checked when the frame's input is collected).
void input_hotkey_took(int scancode);
void input_hotkey_took_modifiers(uint16_t mod);
int input_key_taken(int scancode);
// 1 when a port's keyboard binding of the key reaches the game's pad word
// (on ports 1 and 2, X, Y, Z and Mode only with a six-button pad).
int input_key_reaches_game(int scancode);

// The pad word that port 0..5's keyboard and controller give now (without
// keys a hotkey took).
uint16_t raw_mask(int port);
// Fills the frame's input (once per frame).
void collect_sim_input(SimInput* input);
// Controller mask of port 1's controller (0 without one).
uint32_t gamepad_overlay_mask();
// Drives the in-game menu from port 1's controller (once per turn).
void runtime_ui_gamepad();
// Opens a controller (SDL device index) into the lowest free slot below the
// player limit.
void open_pad_index(int index);
// Controller hot-plug and the pad's quick-save and quick-load buttons.
void gamepad_handle_event(const SDL_Event* e);

// Whether the in-game menu has the input; on unblocking, every button still
// held stays unseen until released.
void input_set_gameplay_blocked(int blocked);
void input_gameplay_capture_changed(void* user, int open);
int input_gameplay_blocked();
uint16_t input_held_on_unblock(int port);

// Quick save and quick load asked for by port 1's shoulder buttons; each
// call returns the request and clears it.
int input_take_quick_save();
int input_take_quick_load();

// Binding text: "button:N", "axis:N[:-|:+]", anything else none. *out is set
// to none first; 0 when the number does not parse (out stays none).
int gen_parse_pad(const char* text, PadBinding* out);
