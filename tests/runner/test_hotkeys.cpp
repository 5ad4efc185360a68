// Hotkeys: the key table with the menu closed and open, the photo freeze,
// slot keys, the fullscreen toggle, pad chords, pad quick slots and
// fast-forward.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/menu.h"
#include "runtime/frame.h"
#include "state/slot_file.h"
#include "test_input_fixture.h"

namespace {

struct Log {
  static inline std::vector<std::string> calls;
};

SDL_Event key_event(SDL_Keycode key, uint16_t mod = KMOD_NONE, int repeat = 0, bool press = true) {
  SDL_Event e{};
  e.type = press ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  e.key.repeat = (uint8_t)repeat;
  return e;
}

class Hotkeys : public ::testing::Test {
 protected:
  void SetUp() override {
    input_fixture_reset();
    Log::calls.clear();
    saved_ = g_hotkey_services;
    g_hotkey_services = HotkeyServices{};
    g_hotkey_services.set_playback = [](int on) { Log::calls.push_back(on ? "playback on" : "playback off"); };
    g_hotkey_services.slot_saved = [](int slot) { Log::calls.push_back("thumb " + std::to_string(slot)); };
    g_hotkey_services.sound_trace = [] { Log::calls.push_back("trace"); };
    g_hotkey_services.save_slot_file = [](const char* p) { return Log::calls.push_back(std::string("save ") + p), 1; };
    g_hotkey_services.load_slot_file = [](const char* p) { return Log::calls.push_back(std::string("load ") + p), 1; };
    g_hotkey_services.window = [] { return (SDL_Window*)nullptr; };
    g_hotkey_services.refresh_logical_size = [] { Log::calls.push_back("logical size"); };
  }
  void TearDown() override {
    g_hotkey_services = saved_;
    input_fixture_restore();
  }
  static void key(SDL_Keycode k, uint16_t mod = KMOD_NONE, int repeat = 0, bool press = true) {
    SDL_Event e = key_event(k, mod, repeat, press);
    hotkeys_handle_key(&e);
  }
  HotkeyServices saved_;
};

struct KeyRow {
  SDL_Keycode key;
  uint16_t mod;
  int repeat;
  std::vector<std::string> calls;
  int browser;
  int freeze;
};

TEST_F(Hotkeys, MenuClosedKeyTable) {
  const KeyRow rows[] = {
      {SDLK_F3, KMOD_LSHIFT, 0, {"save native_save_3.bin", "thumb 3"}, kBrowserNone, 0},
      {SDLK_F3, KMOD_NONE, 0, {"load native_save_3.bin"}, kBrowserNone, 0},
      // A held slot key's auto-repeat does nothing, also once its Shift is up.
      {SDLK_F5, KMOD_NONE, 1, {}, kBrowserNone, 0},
      {SDLK_F3, KMOD_LSHIFT, 1, {}, kBrowserNone, 0},
      {SDLK_F8, KMOD_LCTRL, 1, {}, kBrowserNone, 0},
      {SDLK_F1, KMOD_RSHIFT | KMOD_NUM, 0, {"save native_save_1.bin", "thumb 1"}, kBrowserNone, 0},
      {SDLK_F9, KMOD_LCTRL, 0, {"load native_save_9.bin"}, kBrowserNone, 0},
      {SDLK_F7, KMOD_NONE, 0, {}, kBrowserSaveStates, 0},
      {SDLK_F7, KMOD_NONE, 1, {}, kBrowserNone, 0},
      {SDLK_F8, KMOD_CAPS, 0, {}, kBrowserRewind, 0},
      {SDLK_F7, KMOD_LSHIFT, 0, {"save native_save_7.bin", "thumb 7"}, kBrowserNone, 0},
      {SDLK_F8, KMOD_LCTRL, 0, {"load native_save_8.bin"}, kBrowserNone, 0},
      {SDLK_p, KMOD_NONE, 0, {"playback off"}, kBrowserNone, 1},
      {SDLK_p, KMOD_NUM, 0, {"playback off"}, kBrowserNone, 1},
      {SDLK_p, KMOD_LCTRL, 0, {}, kBrowserNone, 0},
      {SDLK_p, KMOD_LSHIFT, 0, {}, kBrowserNone, 0},
      {SDLK_p, KMOD_LALT, 0, {}, kBrowserNone, 0},
      {SDLK_p, KMOD_RGUI, 0, {}, kBrowserNone, 0},
      {SDLK_p, KMOD_NONE, 1, {}, kBrowserNone, 0},
      {SDLK_F12, KMOD_NONE, 0, {"trace"}, kBrowserNone, 0},
      {SDLK_RETURN, KMOD_NONE, 0, {}, kBrowserNone, 0},
      {SDLK_f, KMOD_NONE, 0, {}, kBrowserNone, 0},
      {SDLK_ESCAPE, KMOD_NONE, 0, {}, kBrowserNone, 0},  // no menu: nothing
      {SDLK_UP, KMOD_NONE, 0, {}, kBrowserNone, 0},
  };
  for (const KeyRow& r : rows) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(r.key)) + " mod " + std::to_string(r.mod) + " repeat " +
                 std::to_string(r.repeat));
    hotkeys_reset();
    Log::calls.clear();
    key(r.key, r.mod, r.repeat);
    EXPECT_EQ(Log::calls, r.calls);
    EXPECT_EQ(hotkeys_take_browser_request(), r.browser);
    EXPECT_EQ(hotkeys_take_browser_request(), kBrowserNone) << "a request lives for one turn";
    EXPECT_EQ(hotkeys_photo_freeze(), r.freeze);
  }
  // Key releases do nothing while the menu is closed.
  Log::calls.clear();
  key(SDLK_F3, KMOD_NONE, 0, false);
  EXPECT_TRUE(Log::calls.empty());
}

TEST_F(Hotkeys, SlotSaveWithoutAcceptanceMakesNoThumbnail) {
  g_hotkey_services.save_slot_file = [](const char*) { return 0; };
  key(SDLK_F2, KMOD_LSHIFT);
  EXPECT_TRUE(Log::calls.empty());
}

TEST_F(Hotkeys, SlotKeysDefaultToTheStateFiles) {
  g_hotkey_services.save_slot_file = nullptr;
  g_hotkey_services.load_slot_file = nullptr;
  testing::internal::CaptureStderr();
  key(SDLK_F4, KMOD_LSHIFT);
  testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string(host_state_pending).find("native_save_4.bin"), std::string::npos);
  EXPECT_EQ(Log::calls, (std::vector<std::string>{"thumb 4"}));
  host_state_pending[0] = 0;
}

struct MenuLog {
  static inline int open = 0;
  static void install() {
    open = 0;
    g_runner_menu_hooks.is_open = [] { return open; };
    g_runner_menu_hooks.open = [] {
      Log::calls.push_back("menu open");
      open = 1;
    };
    g_runner_menu_hooks.handle_input = [](int code, int pressed, int repeat) {
      Log::calls.push_back("menu " + std::to_string(code) + " " + std::to_string(pressed) + " " +
                           std::to_string(repeat));
    };
  }
};

TEST_F(Hotkeys, EscapeOpensTheMenuThenOnlyMenuKeysAct) {
  MenuLog::install();
  key(SDLK_ESCAPE);
  EXPECT_EQ(Log::calls, (std::vector<std::string>{"menu open"}));
  Log::calls.clear();
  key(SDLK_F11);
  key(SDLK_F3, KMOD_LSHIFT);
  key(SDLK_p);
  key(SDLK_a);
  EXPECT_TRUE(Log::calls.empty()) << "hotkeys are inactive while the menu is open";
  EXPECT_EQ(hotkeys_photo_freeze(), 0);
  key(SDLK_ESCAPE);
  key(SDLK_UP);
  key(SDLK_DOWN, KMOD_NONE, 1);
  key(SDLK_LEFT);
  key(SDLK_RIGHT, KMOD_NONE, 0, false);
  key(SDLK_RETURN);
  key(SDLK_SPACE, KMOD_NONE, 0, false);
  EXPECT_EQ(Log::calls, (std::vector<std::string>{"menu 1 1 0", "menu 2 1 0", "menu 3 1 1", "menu 4 1 0",
                                                  "menu 5 0 0", "menu 6 1 0", "menu 6 0 0"}));
}

// The menu engine behind the hotkeys' menu hooks, as the standard menu
// wires it: two pages of one toggle each.
struct EngineMenu {
  static inline RuntimeUiItem items[2] = {
      {"a", "Video", "A", nullptr, kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
      {"b", "Audio", "B", nullptr, kRuntimeUiToggle, 0, 1, 1, nullptr, 0, nullptr},
  };
  static inline RuntimeUi ui;
  static void install() {
    runtime_ui_free_pages(&ui);
    ui = RuntimeUi{};
    ui.items = items;
    ui.item_count = 2;
    ASSERT_EQ(runtime_ui_build_pages(&ui), 1);
    g_runner_menu_hooks.is_open = [] { return vantor_runtime_ui_is_open(&ui); };
    g_runner_menu_hooks.open = [] { vantor_runtime_ui_open(&ui); };
    g_runner_menu_hooks.close = [] { vantor_runtime_ui_close(&ui); };
    g_runner_menu_hooks.handle_input = [](int code, int pressed, int repeat) {
      vantor_runtime_ui_handle_input(&ui, code, pressed, repeat);
    };
  }
  static void uninstall() {
    g_runner_menu_hooks = RunnerMenuHooks{};
    runtime_ui_free_pages(&ui);
  }
};

// Escape held down in every state that reads it: the press acts once, and
// its auto-repeats, which reach the session's keys once the press has closed
// a screen, ended the photo freeze or closed the menu, do nothing.
TEST_F(Hotkeys, HeldEscapeActsOncePerPressInEveryState) {
  enum Where { kPlaying, kMenuTop, kMenuPage, kFreeze, kScreen };
  struct Row {
    const char* what;
    Where state;
    int open, in_page;  // the menu after the press and its repeats
  } rows[] = {
      {"playing: the press opens the menu", kPlaying, 1, 0},
      {"menu at its top level: the press closes it", kMenuTop, 0, 0},
      {"menu in a page: the press goes back to the page list", kMenuPage, 1, 0},
      {"photo freeze: the press ends it", kFreeze, 0, 0},
      {"save-state or rewind screen: the press closed it", kScreen, 0, 0},
  };
  VirtualPads events;  // the event queue of the freeze
  ASSERT_TRUE(events.ok());
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    hotkeys_reset();
    EngineMenu::install();
    if (r.state == kMenuTop || r.state == kMenuPage) key(SDLK_ESCAPE);
    if (r.state == kMenuPage) key(SDLK_RETURN);
    ASSERT_EQ(EngineMenu::ui.in_page, r.state == kMenuPage ? 1 : 0);
    if (r.state == kFreeze) {
      key(SDLK_p);
      ASSERT_EQ(hotkeys_photo_freeze(), 1);
      SDL_Event press = key_event(SDLK_ESCAPE);
      SDL_PushEvent(&press);
      EXPECT_EQ(hotkeys_freeze_turn(0), kFreezeEnded);
    } else if (r.state != kScreen) {  // a screen takes the press itself
      key(SDLK_ESCAPE);
    }
    for (int k = 0; k < 8; ++k) key(SDLK_ESCAPE, KMOD_NONE, 1);
    EXPECT_EQ(EngineMenu::ui.open, r.open);
    EXPECT_EQ(EngineMenu::ui.in_page, r.in_page);
    EXPECT_EQ(hotkeys_photo_freeze(), 0);
    EXPECT_EQ(hotkeys_take_browser_request(), kBrowserNone);
    // Let go: the next press acts again.
    key(SDLK_ESCAPE, KMOD_NONE, 0, false);
    key(SDLK_ESCAPE);
    EXPECT_EQ(EngineMenu::ui.open, 1 - r.open);
    EngineMenu::uninstall();
  }
}

TEST_F(Hotkeys, PhotoFreezeEndsWithPOrEscape) {
  VirtualPads events;  // the event queue
  ASSERT_TRUE(events.ok());
  key(SDLK_p);
  ASSERT_EQ(hotkeys_photo_freeze(), 1);
  Log::calls.clear();
  auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
  push(key_event(SDLK_a));
  push(key_event(SDLK_p, KMOD_NONE, 1));
  EXPECT_EQ(hotkeys_freeze_turn(0), kFreezeGoesOn) << "other keys and repeats do nothing";
  push(key_event(SDLK_ESCAPE));
  EXPECT_EQ(hotkeys_freeze_turn(0), kFreezeEnded);
  EXPECT_EQ(Log::calls, (std::vector<std::string>{"playback on"}));
  key(SDLK_p);
  Log::calls.clear();
  push(key_event(SDLK_p));
  EXPECT_EQ(hotkeys_freeze_turn(1), kFreezeEnded);
  EXPECT_TRUE(Log::calls.empty()) << "turbo keeps playback off";
  key(SDLK_p);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push(quit);
  EXPECT_EQ(hotkeys_freeze_turn(0), kFreezeQuit);
}

TEST_F(Hotkeys, FullscreenToggle) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << SDL_GetError();
  static SDL_Window* window;
  window = SDL_CreateWindow("t", 0, 0, 64, 48, SDL_WINDOW_HIDDEN);
  if (!window) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    GTEST_SKIP() << SDL_GetError();
  }
  g_hotkey_services.window = [] { return window; };
  auto mode = [] { return SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP); };
  key(SDLK_F11);
  EXPECT_EQ(mode(), (uint32_t)SDL_WINDOW_FULLSCREEN_DESKTOP);
  key(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(mode(), 0u);
  g_app_config.fullscreen = 2;
  key(SDLK_f, KMOD_LCTRL);
  EXPECT_EQ(mode(), (uint32_t)SDL_WINDOW_FULLSCREEN);
  key(SDLK_f, KMOD_LGUI);
  EXPECT_EQ(mode(), 0u);
  // A held key's auto-repeat does not switch again.
  key(SDLK_F11, KMOD_NONE, 1);
  key(SDLK_RETURN, KMOD_LALT, 1);
  key(SDLK_f, KMOD_LCTRL, 1);
  EXPECT_EQ(mode(), 0u);
  EXPECT_EQ(g_app_config.fullscreen, 2) << "the setting is not changed";
  EXPECT_EQ(Log::calls, (std::vector<std::string>(4, "logical size")));
  // Each toggle reports the window's new mode (the menu's bridge keeps the
  // Fullscreen setting in step with it). From a window the toggle enters the
  // fullscreen kind set last, also while the setting reads 0 (windowed).
  static std::vector<int> modes;
  modes.clear();
  g_hotkey_services.fullscreen_changed = [](int m) { modes.push_back(m); };
  g_app_config.fullscreen = 0;
  key(SDLK_F11);
  EXPECT_EQ(mode(), (uint32_t)SDL_WINDOW_FULLSCREEN);
  key(SDLK_F11);
  hotkeys_note_fullscreen_setting(1);  // Borderless chosen in the menu
  hotkeys_note_fullscreen_setting(0);  // then Windowed: the kind stays
  key(SDLK_F11);
  EXPECT_EQ(mode(), (uint32_t)SDL_WINDOW_FULLSCREEN_DESKTOP);
  key(SDLK_F11);
  EXPECT_EQ(modes, (std::vector<int>{2, 0, 1, 0}));
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A key a hotkey takes, and the modifier held for it, stay out of the game's
// pad until released; a key that is no hotkey's press reaches the game.
TEST_F(Hotkeys, KeysAHotkeyTakesStayOutOfThePadUntilReleased) {
  struct Row {
    const char* name;
    SDL_Scancode modifier;  // held first (SDL_SCANCODE_UNKNOWN: none)
    uint16_t mod;
    SDL_Keycode key;
    SDL_Scancode scancode;
    int port;
    uint16_t key_bit;       // the game button the key is bound to (0: none)
    uint16_t modifier_bit;  // the game button the modifier is bound to (0: none)
    bool taken;
  } rows[] = {
      // Return is player 1's Start; Alt is bound to player 1's C here.
      {"Alt+Return", SDL_SCANCODE_LALT, KMOD_LALT, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, BTN_START, BTN_C, true},
      // Right Shift is player 2's Start; F3 is bound to nothing.
      {"right Shift+F3", SDL_SCANCODE_RSHIFT, KMOD_RSHIFT, SDLK_F3, SDL_SCANCODE_F3, 1, 0, BTN_START, true},
      {"Ctrl+F", SDL_SCANCODE_LCTRL, KMOD_LCTRL, SDLK_f, SDL_SCANCODE_F, 0, BTN_A, BTN_B, true},
      {"F5 (load)", SDL_SCANCODE_UNKNOWN, KMOD_NONE, SDLK_F5, SDL_SCANCODE_F5, 0, BTN_A, 0, true},
      // The Ctrl of a load (left Ctrl bound to player 1's A).
      {"Ctrl+F1 (load)", SDL_SCANCODE_LCTRL, KMOD_LCTRL, SDLK_F1, SDL_SCANCODE_F1, 0, 0, BTN_A, true},
      {"right Ctrl+F8 (load)", SDL_SCANCODE_RCTRL, KMOD_RCTRL, SDLK_F8, SDL_SCANCODE_F8, 1, 0, BTN_B, true},
      {"F11", SDL_SCANCODE_UNKNOWN, KMOD_NONE, SDLK_F11, SDL_SCANCODE_F11, 1, BTN_B, 0, true},
      // Not a hotkey: Return without Alt is only player 1's Start.
      {"Return", SDL_SCANCODE_UNKNOWN, KMOD_NONE, SDLK_RETURN, SDL_SCANCODE_RETURN, 0, BTN_START, 0, false},
  };
  // Binding index of a pad-word bit.
  auto index_of = [](uint16_t bit) {
    for (int i = 0; i < kGenButtonCount; ++i)
      if (k_btn_bit[i] == bit) return i;
    return -1;
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    input_fixture_reset();
    PortBinding& port = g_input_map.port[r.port];
    for (int i = 0; i < kGenButtonCount; ++i)
      if (port.key[i] == r.scancode || port.key[i] == r.modifier) port.key[i] = 0;
    if (r.key_bit) port.key[index_of(r.key_bit)] = r.scancode;
    if (r.modifier_bit) port.key[index_of(r.modifier_bit)] = r.modifier;
    auto pad = [&] {
      SimInput in;
      collect_sim_input(&in);
      return in.buttons[r.port];
    };
    const uint16_t both = uint16_t(r.key_bit | r.modifier_bit);
    if (r.modifier != SDL_SCANCODE_UNKNOWN) FakeKeys::set(r.modifier, true);
    EXPECT_EQ(pad(), r.modifier_bit) << "the modifier alone is the game's";
    FakeKeys::set(r.scancode, true);
    SDL_Event e = key_event(r.key, r.mod);
    e.key.keysym.scancode = r.scancode;
    hotkeys_handle_key(&e);
    EXPECT_EQ(pad(), r.taken ? 0 : both) << "while the chord is held";
    EXPECT_EQ(pad(), r.taken ? 0 : both) << "and on the next frame";
    FakeKeys::set(r.scancode, false);
    EXPECT_EQ(pad(), r.taken ? 0 : r.modifier_bit) << "the modifier stays out while it is held";
    if (r.modifier != SDL_SCANCODE_UNKNOWN) FakeKeys::set(r.modifier, false);
    EXPECT_EQ(pad(), 0);
    // Pressed again on their own, both reach the game.
    FakeKeys::set(r.scancode, true);
    if (r.modifier != SDL_SCANCODE_UNKNOWN) FakeKeys::set(r.modifier, true);
    EXPECT_EQ(pad(), both) << "after the release";
    hotkeys_reset();
  }
}

// With player 2 on a six-button pad, P is player 2's Z in the default
// bindings: the game's button wins and the picture does not freeze. With a
// three-button pad Z does not reach the game and P freezes.
TEST_F(Hotkeys, PIsPlayer2sZOnASixButtonPad) {
  for (int six : {1, 0}) {
    SCOPED_TRACE(six ? "six-button" : "three-button");
    input_fixture_reset();
    Log::calls.clear();
    g_input_map.port[1].pad_type = six;
    FakeKeys::set(SDL_SCANCODE_P, true);
    SDL_Event e = key_event(SDLK_p);
    e.key.keysym.scancode = SDL_SCANCODE_P;
    hotkeys_handle_key(&e);
    EXPECT_EQ(hotkeys_photo_freeze(), six ? 0 : 1);
    EXPECT_EQ(Log::calls, six ? std::vector<std::string>{} : std::vector<std::string>{"playback off"});
    SimInput in;
    collect_sim_input(&in);
    EXPECT_EQ(in.buttons[1], six ? BTN_Z : 0);
  }
}

TEST_F(Hotkeys, FastForwardFromTab) {
  EXPECT_EQ(hotkeys_fast_forward_held(0), 0);
  FakeKeys::set(SDL_SCANCODE_TAB, true);
  EXPECT_EQ(hotkeys_fast_forward_held(0), 1);
  EXPECT_EQ(hotkeys_fast_forward_held(1), 0) << "not while the menu blocks gameplay";
}

class HotkeyPads : public Hotkeys {
 protected:
  void SetUp() override {
    Hotkeys::SetUp();
    if (!pads_.ok()) GTEST_SKIP() << SDL_GetError();
    pads_.open(1);
    ASSERT_NE(input_pad(0), nullptr);
  }
  static void press(int button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = input_pad_instance_id(0);
    e.cbutton.button = (uint8_t)button;
    gamepad_handle_event(&e);
  }
  VirtualPads pads_;
};

TEST_F(HotkeyPads, RewindChordOnTheTurnItCompletes) {
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_BACK, true);
  hotkeys_pad_turn();
  EXPECT_EQ(hotkeys_take_browser_request(), kBrowserNone);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
  EXPECT_EQ(hotkeys_pad_turn(), kPadMaskBack | kPadMaskRightStick);
  EXPECT_EQ(hotkeys_take_browser_request(), kBrowserRewind);
  hotkeys_pad_turn();
  EXPECT_EQ(hotkeys_take_browser_request(), kBrowserNone) << "held: not again";
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSTICK, false);
  hotkeys_pad_turn();
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
  hotkeys_pad_turn();
  EXPECT_EQ(hotkeys_take_browser_request(), kBrowserRewind);
  // After a browser, the mask read afresh counts as the previous one.
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSTICK, false);
  hotkeys_pad_turn();
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
  hotkeys_resync_pad_mask();
  hotkeys_pad_turn();
  EXPECT_EQ(hotkeys_take_browser_request(), kBrowserNone);
}

TEST_F(HotkeyPads, QuickSlotsSaveWinsAndBlockedDrops) {
  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(hotkeys_serve_pad_slots(0), 1);
  EXPECT_EQ(Log::calls, (std::vector<std::string>{"save native_save_1.bin", "thumb 1"}));
  EXPECT_EQ(hotkeys_serve_pad_slots(0), 0) << "the dropped load does not come later";
  Log::calls.clear();
  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(hotkeys_serve_pad_slots(0), 2);
  EXPECT_EQ(Log::calls, (std::vector<std::string>{"load native_save_1.bin"}));
  Log::calls.clear();
  press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(hotkeys_serve_pad_slots(1), 0);
  EXPECT_EQ(hotkeys_serve_pad_slots(0), 0);
  EXPECT_TRUE(Log::calls.empty());
}

TEST_F(HotkeyPads, BackFastForwardsUnlessSixButton) {
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_BACK, true);
  EXPECT_EQ(hotkeys_fast_forward_held(0), 1);
  EXPECT_EQ(hotkeys_fast_forward_held(1), 0);
  g_input_map.port[0].pad_type = 1;
  EXPECT_EQ(hotkeys_fast_forward_held(0), 0) << "Back is Mode on a six-button pad";
  SimInput in;
  collect_sim_input(&in);
  EXPECT_EQ(in.buttons[0], BTN_MODE);
}

}  // namespace
