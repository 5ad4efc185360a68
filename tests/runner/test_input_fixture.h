// Fixtures for the input and hotkey tests: a keyboard state the test owns
// (events pushed by a test would not change SDL's own key state) and SDL
// virtual game controllers.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runner/app_config.h"
#include "runner/hotkeys.h"
#include "runner/input.h"
#include "runner/script_exec.h"

// The injected keyboard state.
struct FakeKeys {
  static inline uint8_t state[SDL_NUM_SCANCODES];
  static const uint8_t* get(int* numkeys) {
    if (numkeys) *numkeys = SDL_NUM_SCANCODES;
    return state;
  }
  static void clear() { std::memset(state, 0, sizeof state); }
  static void set(int scancode, bool down) { state[scancode] = down ? 1 : 0; }
};

// The injected menu clock.
struct FakeClock {
  static inline uint32_t now = 1000;
  static uint32_t get() { return now; }
};

// Input layer and settings as at start-up, with the fake keyboard and clock.
inline void input_fixture_reset() {
  app_config_set_defaults(&g_app_config, "fit");
  input_map_set_defaults(&g_input_map);
  input_reset();
  input_script_reset();
  hotkeys_reset();
  g_runner_menu_hooks = RunnerMenuHooks{};
  FakeKeys::clear();
  FakeClock::now = 1000;
  input_set_key_state_source(FakeKeys::get);
  input_set_ticks_source(FakeClock::get);
}

inline void input_fixture_restore() {
  input_set_key_state_source(nullptr);
  input_set_ticks_source(nullptr);
  g_runner_menu_hooks = RunnerMenuHooks{};
  input_script_reset();
}

// SDL's game-controller subsystem with virtual controllers (SDL 2.26:
// SDL_JoystickAttachVirtual, SDL_JoystickSetVirtualAxis/Button).
class VirtualPads {
 public:
  VirtualPads() {
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    ok_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) == 0;
    drain();
  }
  ~VirtualPads() {
    input_close_all_pads();
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    drain();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
  }
  bool ok() const { return ok_; }

  // Attaches a controller with every standard button and axis; returns its
  // device index. Triggers rest at 0 (raw -32768).
  int attach() {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    return index;
  }
  // Detaches the virtual controller with this instance id.
  void detach_instance(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
  }
  // Every pending event through the input layer's controller handler.
  void pump_to_input() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) gamepad_handle_event(&e);
  }
  static void drain() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
  }

  // State of the controller in an input slot.
  static SDL_Joystick* joystick(int slot) {
    SDL_GameController* pad = input_pad(slot);
    return pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
  }
  static void rest_triggers(int slot) {
    SDL_Joystick* j = joystick(slot);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
    SDL_GameControllerUpdate();
  }
  static void axis(int slot, int axis, int16_t value) {
    SDL_JoystickSetVirtualAxis(joystick(slot), axis, value);
    SDL_GameControllerUpdate();
  }
  static void button(int slot, int button, bool down) {
    SDL_JoystickSetVirtualButton(joystick(slot), button, down ? 1 : 0);
    SDL_GameControllerUpdate();
  }
  // Opens n new virtual controllers through open_pad_index and rests their
  // triggers.
  void open(int n) {
    for (int i = 0; i < n; ++i) open_pad_index(attach());
    drain();
    for (int s = 0; s < kInputPortCount; ++s)
      if (input_pad(s)) rest_triggers(s);
  }

 private:
  bool ok_ = false;
};
