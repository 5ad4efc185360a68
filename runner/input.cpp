// Keyboard and game-controller input for six ports.
#include "runner/input.h"

#include <cstdio>
#include <cstring>

#include "runner/script_exec.h"
#include "runtime/frame.h"
#include "runtime/game_record.h"
#include "runtime/host_file.h"

// Turns keyboard, game controllers, input script, test schedules and remote keys into the SimInput
// of a frame, and drives the in-game menu from the first controller. Events open and close
// controller slots and latch quick-save requests; raw_mask then reads the devices live, and
// collect_sim_input merges the sources. Two filters sit between device and game: the list of keys
// a hotkey took, and the buttons still held when gameplay was unblocked. Both shrink only as
// frames are collected, so they rely on collect_sim_input running regularly. The menu side keeps
// its own edge and repeat state, separate from the game's.
static_assert(kInputPortCount == 6);

// Bits 0..7 of the pad word are driven by the binding index own_btns names.
static constexpr bool own_btns_match() {
  // Bit 4, for example: own_btns[4] is 5 and k_btn_bit[5] is 0x010, which is 1 << 4. Reordering
  // one table without the other stops the build here.
  for (int n = 0; n < 8; ++n)
    if (k_btn_bit[own_btns[n]] != (1u << n)) return false;
  return true;
}
static_assert(own_btns_match());

// Static storage starts with null members, so until the hooks are filled is_open is null and the
// menu code does nothing.
RunnerMenuHooks g_runner_menu_hooks;

static SDL_GameController* s_pad[kInputPortCount];
// The initialiser spells out six entries, which the assertion on kInputPortCount guards: a seventh
// would start at 0, a valid instance id, instead of -1.
static int32_t s_pad_jid[kInputPortCount] = {-1, -1, -1, -1, -1, -1};
static int s_player_limit = 2;
static int s_gameplay_blocked;
// Pad-word bits per port that were down when gameplay was unblocked. device_bits only ever removes
// bits from it.
static uint16_t s_held_on_unblock[kInputPortCount];

static uint32_t s_script_start_frame;
static uint32_t s_script_right_frame;
static uint32_t s_current_frame_for_input;
static int s_tcp_input_active;
static uint8_t s_tcp_input_keys;

static int s_quick_save_request;
static int s_quick_load_request;

// Menu navigation by pad.
static uint32_t s_nav_prev_mask;
// Set while Back + right shoulder stays down, so a held chord opens or closes the menu once and
// not on each turn.
static int s_nav_chord_down;
static uint32_t s_nav_held_dirs;
static uint32_t s_nav_next_repeat;

// Keys a hotkey took (and the modifiers held for it): hidden from the game's
// pad until they are released.
static constexpr int kTakenMax = 8;
// The first s_taken_count entries are valid and hold no duplicates.
static int s_taken[kTakenMax];
static int s_taken_count;

static InputKeyStateFn s_key_state_fn;
static InputTicksFn s_ticks_fn;

void input_set_key_state_source(InputKeyStateFn fn) { s_key_state_fn = fn; }
void input_set_ticks_source(InputTicksFn fn) { s_ticks_fn = fn; }

// Both the pad word and the release check read keys through here, so a replaced source affects
// them alike.
const uint8_t* input_key_state(int* numkeys) {
  if (s_key_state_fn) return s_key_state_fn(numkeys);
  return SDL_GetKeyboardState(numkeys);
}

static uint32_t ticks_ms() { return s_ticks_fn ? s_ticks_fn() : SDL_GetTicks(); }

// The player limit, the open controllers and the replaced key and tick sources survive a reset.
void input_reset() {
  s_gameplay_blocked = 0;
  std::memset(s_held_on_unblock, 0, sizeof s_held_on_unblock);
  s_script_start_frame = s_script_right_frame = s_current_frame_for_input = 0;
  s_tcp_input_active = 0;
  s_tcp_input_keys = 0;
  s_quick_save_request = s_quick_load_request = 0;
  s_nav_prev_mask = 0;
  s_nav_chord_down = 0;
  s_nav_held_dirs = 0;
  s_nav_next_repeat = 0;
  s_taken_count = 0;
}

// ---------------------------------------------------------------------------
// Controllers

void input_set_player_limit(int limit) {
  // A limit of 9 becomes 6 and -1 becomes 0. Lowering it closes nothing: controllers already open
  // in higher slots keep working.
  s_player_limit = limit < 0 ? 0 : limit > kInputPortCount ? kInputPortCount : limit;
}
int input_player_limit() { return s_player_limit; }

SDL_GameController* input_pad(int slot) { return slot >= 0 && slot < kInputPortCount ? s_pad[slot] : nullptr; }
int32_t input_pad_instance_id(int slot) { return slot >= 0 && slot < kInputPortCount ? s_pad_jid[slot] : -1; }

static const char* pad_name(SDL_GameController* pad) {
  const char* name = pad ? SDL_GameControllerName(pad) : nullptr;
  return name ? name : "(unnamed controller)";
}

void open_pad_index(int index) {
  // The slot is chosen before the device is opened, so with no free slot no handle is taken that
  // would need closing.
  if (s_player_limit <= 0) return;
  int slot = -1;
  for (int i = 0; i < s_player_limit; ++i) {
    if (!s_pad[i]) {
      slot = i;
      break;
    }
  }
  if (slot < 0) return;
  SDL_GameController* pad = SDL_GameControllerOpen(index);
  if (!pad) {
    std::fprintf(stderr, "[gamepad] SDL_GameControllerOpen(%d): %s\n", index, SDL_GetError());
    return;
  }
  // The device index can shift as controllers come and go; the instance id stays with the device
  // and is what later events carry.
  const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  // SDL counts the opens of a device, so the close below only drops the extra reference. The
  // search covers slots above the limit too, since a lowered limit leaves them filled.
  for (int i = 0; i < kInputPortCount; ++i) {
    if (s_pad[i] && s_pad_jid[i] == id) {
      SDL_GameControllerClose(pad);  // the same controller reported again
      return;
    }
  }
  s_pad[slot] = pad;
  s_pad_jid[slot] = id;
  std::fprintf(stderr, "[gamepad] P%d: %s\n", slot + 1, duravur_shown_text(pad_name(pad)).c_str());
}

void input_open_all_pads() {
  const int n = SDL_NumJoysticks();
  for (int i = 0; i < n; ++i)
    if (SDL_IsGameController(i)) open_pad_index(i);
}

void input_close_all_pads() {
  for (int i = 0; i < kInputPortCount; ++i) {
    if (s_pad[i]) SDL_GameControllerClose(s_pad[i]);
    s_pad[i] = nullptr;
    s_pad_jid[i] = -1;
  }
}

static bool pad_button_down(SDL_GameController* pad, int button) {
  // raw_mask passes binding indices on as they are, so the range is checked here: an index SDL
  // does not have reads as not pressed.
  if (!pad || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return false;
  return SDL_GameControllerGetButton(pad, (SDL_GameControllerButton)button) != 0;
}

static int pad_axis(SDL_GameController* pad, int axis) {
  if (!pad || axis < 0 || axis >= SDL_CONTROLLER_AXIS_MAX) return 0;
  return SDL_GameControllerGetAxis(pad, (SDL_GameControllerAxis)axis);
}

void gamepad_handle_event(const SDL_Event* e) {
  if (!e) return;
  switch (e->type) {
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index; for a removed one it is an instance id,
      // hence the different lookups.
      if (SDL_IsGameController(e->cdevice.which)) open_pad_index(e->cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      for (int i = 0; i < kInputPortCount; ++i) {
        if (s_pad[i] && s_pad_jid[i] == e->cdevice.which) {
          // The name must be read before the handle is closed.
          std::fprintf(stderr, "[gamepad] P%d removed: %s\n", i + 1, duravur_shown_text(pad_name(s_pad[i])).c_str());
          SDL_GameControllerClose(s_pad[i]);
          s_pad[i] = nullptr;
          s_pad_jid[i] = -1;
        }
      }
      break;
    case SDL_CONTROLLERBUTTONDOWN:
      // Only the first slot's controller can ask for slots, and not while port 1 is set to a
      // six-button pad.
      if (!s_pad[0] || e->cbutton.which != s_pad_jid[0] || g_input_map.port[0].pad_type == 1) break;
      // Back + right shoulder is the menu chord of runtime_ui_gamepad. Without the Back test,
      // opening the menu would also request a quick load.
      if (e->cbutton.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER)
        s_quick_save_request = 1;
      else if (e->cbutton.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER &&
               !pad_button_down(s_pad[0], SDL_CONTROLLER_BUTTON_BACK))
        s_quick_load_request = 1;
      break;
    default:
      break;
  }
}

int input_take_quick_save() {
  // The request is a flag and no counter: several presses between two calls give one save.
  int r = s_quick_save_request;
  s_quick_save_request = 0;
  return r;
}

int input_take_quick_load() {
  int r = s_quick_load_request;
  s_quick_load_request = 0;
  return r;
}

// ---------------------------------------------------------------------------
// Device mask and the frame's input

static bool key_taken(int scancode) {
  for (int i = 0; i < s_taken_count; ++i)
    if (s_taken[i] == scancode) return true;
  return false;
}

void input_hotkey_took(int scancode) {
  // An auto-repeating hotkey reports its key again and again; the key_taken test keeps it from
  // filling the list.
  if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES || key_taken(scancode)) return;
  // With eight keys already held back, a further one is not recorded and the game goes on seeing
  // it.
  if (s_taken_count < kTakenMax) s_taken[s_taken_count++] = scancode;
}

void input_hotkey_took_modifiers(uint16_t mod) {
  static constexpr struct {
    uint16_t mod;
    int scancode;
  } kMods[] = {{KMOD_LSHIFT, SDL_SCANCODE_LSHIFT}, {KMOD_RSHIFT, SDL_SCANCODE_RSHIFT},
               {KMOD_LCTRL, SDL_SCANCODE_LCTRL},   {KMOD_RCTRL, SDL_SCANCODE_RCTRL},
               {KMOD_LALT, SDL_SCANCODE_LALT},     {KMOD_RALT, SDL_SCANCODE_RALT},
               {KMOD_LGUI, SDL_SCANCODE_LGUI},     {KMOD_RGUI, SDL_SCANCODE_RGUI}};
  // Left and right have separate bits, so a save with right Shift held takes only that key; left
  // Shift stays available to the game.
  for (const auto& m : kMods)
    if (mod & m.mod) input_hotkey_took(m.scancode);
}

int input_key_taken(int scancode) { return key_taken(scancode) ? 1 : 0; }

// A taken key goes back to the game once it is up.
static void release_taken_keys() {
  if (!s_taken_count) return;
  int numkeys = 0;
  const uint8_t* keys = input_key_state(&numkeys);
  int n = 0;
  for (int i = 0; i < s_taken_count; ++i) {
    const int sc = s_taken[i];
    // Compacts in place: n never passes i, so no unread entry is overwritten. With three keys
    // taken and the second up, the first and third remain. Without a key state the list empties.
    if (keys && sc < numkeys && keys[sc]) s_taken[n++] = sc;
  }
  s_taken_count = n;
}

int input_key_reaches_game(int scancode) {
  if (scancode <= 0) return 0;
  for (int p = 0; p < kInputPortCount; ++p) {
    const PortBinding& b = g_input_map.port[p];
    if (!(b.device & 1)) continue;
    // Has to agree with the masks in collect_sim_input: there ports 0 and 1 lose bits 8..11
    // without a six-button pad, while later ports pass the whole word.
    for (int i = 0; i < kGenButtonCount; ++i)
      if (b.key[i] == scancode && (p >= 2 || i < 8 || b.pad_type == 1)) return 1;
  }
  return 0;
}

uint16_t raw_mask(int port) {
  if (port < 0 || port >= kInputPortCount) return 0;
  const PortBinding& b = g_input_map.port[port];
  uint16_t m = 0;
  // Bit 0 of device enables the keyboard, bit 1 the controller; with both set, their buttons are
  // combined.
  if (b.device & 1) {
    int numkeys = 0;
    const uint8_t* keys = input_key_state(&numkeys);
    for (int i = 0; keys && i < kGenButtonCount; ++i) {
      const int sc = b.key[i];
      // Scancode 0 is SDL's unknown key and never counts as pressed. The numkeys test keeps the
      // read inside the array the source returned.
      if (sc >= 1 && sc <= 511 && sc < numkeys && keys[sc] && !key_taken(sc)) m |= k_btn_bit[i];
    }
  }
  SDL_GameController* pad = s_pad[port];
  if ((b.device & 2) && pad) {
    const int dz = b.deadzone < 0 ? 0 : b.deadzone > 100 ? 100 : b.deadzone;
    // The deadzone is a percentage of full deflection: 25 gives 8191, and a stick must go beyond
    // that. At 100 the threshold is 32767, which a positive deflection can never exceed.
    const int t = dz * 32767 / 100;
    // Unlike the keyboard loop, which reads all twelve bindings, X, Y, Z and Mode are skipped here
    // unless the port has a six-button pad, on later ports too.
    const int count = b.pad_type == 1 ? kGenButtonCount : 8;
    for (int i = 0; i < count; ++i) {
      const PadBinding& pb = b.pad[i];
      if (pb.kind == kPadButton) {
        if (pad_button_down(pad, pb.index)) m |= k_btn_bit[i];
      } else if (pb.kind == kPadAxis) {
        const int v = pad_axis(pad, pb.index);
        if (pb.direction < 0 ? v < -t : v > t) m |= k_btn_bit[i];
      }
    }
    // The left stick steers in addition to the bindings, whatever they are. SDL's vertical axis
    // grows downwards, so negative is Up.
    const int lx = pad_axis(pad, SDL_CONTROLLER_AXIS_LEFTX), ly = pad_axis(pad, SDL_CONTROLLER_AXIS_LEFTY);
    if (lx < -t)
      m |= BTN_LEFT;
    else if (lx > t)
      m |= BTN_RIGHT;
    if (ly < -t)
      m |= BTN_UP;
    else if (ly > t)
      m |= BTN_DOWN;
    // The game may map the triggers itself. Its function is called with both released as well, and
    // may return any pad-word bits.
    if (g_game_spec.pad_trigger_bits) {
      const int left = pad_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERLEFT) > t;
      const int right = pad_axis(pad, SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > t;
      m |= uint16_t(g_game_spec.pad_trigger_bits(port, left, right));
    }
  }
  return m;
}

// Port 1's command-line schedules for the frame being collected.
static uint16_t schedule_bits() {
  const uint64_t f = s_current_frame_for_input, s = s_script_start_frame, r = s_script_right_frame;
  uint16_t bits = 0;
  // With s = 100, Start is down in frames 100 and 101, and A in 800-801, 850-851 and 900-901.
  // Right has no end once its frame is reached.
  if (s != 0 && f >= s && f < s + 2) bits |= BTN_START;
  if (r != 0 && f >= r) bits |= BTN_RIGHT;
  if (s != 0 && ((f >= s + 700 && f <= s + 701) || (f >= s + 750 && f <= s + 751) || (f >= s + 800 && f <= s + 801)))
    bits |= BTN_A;
  return bits;
}

// The device bits the game may see: a button held since the menu closed
// stays hidden until it is released once.
static uint16_t device_bits(int port) {
  const uint16_t m = raw_mask(port);
  // Changes state as it reads: a hidden Start (0x080) stays hidden while m contains it, the first
  // frame without it clears the bit, and the next press gets through. A release and new press
  // between two collected frames goes unnoticed.
  s_held_on_unblock[port] &= m;
  return uint16_t(m & ~s_held_on_unblock[port]);
}

void collect_sim_input(SimInput* input) {
  std::memset(input, 0, sizeof *input);
  // Runs while gameplay is blocked too, so a key let go inside the menu is given back.
  release_taken_keys();
  const int script = input_script_active();
  for (int p = 0; p < 2; ++p) {
    const PortBinding& b = g_input_map.port[p];
    // Filled before the blocked test: the pad type is reported even when the buttons stay 0.
    input->six_button[p] = b.pad_type == 1 ? 1 : 0;
    if (s_gameplay_blocked) continue;
    uint16_t word = 0;
    // Script, schedule and remote bits bypass both the held-on-unblock filter and the six-button
    // cut below, which apply to device bits alone.
    if (script) word |= input_script_held_mask(p);
    if (p == 0) {
      word |= schedule_bits();
      if (s_tcp_input_active) word |= s_tcp_input_keys;
    }
    const uint16_t dev = device_bits(p);
    word |= dev & 0x00FF;
    if (b.pad_type == 1) word |= dev & 0x0F00;
    input->buttons[p] = word;
  }
  if (!s_gameplay_blocked) {
    for (int p = 2; p < kInputPortCount; ++p) {
      uint16_t word = device_bits(p);
      if (script) word |= input_script_held_mask(p);
      input->buttons[p] = word;
    }
  }
  // Worked out while blocked as well, so opening the menu does not look to the game like unplugged
  // pads. A keyboard port counts as connected; a controller port needs an attached controller.
  uint32_t connected = 0;
  for (int p = 0; p < kInputPortCount; ++p) {
    const int device = g_input_map.port[p].device;
    if ((device & 1) || ((device & 2) && s_pad[p] && SDL_GameControllerGetAttached(s_pad[p])) ||
        (script && input_script_port_used(p)))
      connected |= 1u << p;
  }
  input->connected = connected;
}

void input_set_test_schedules(int script_start_frame, int script_right_frame) {
  // 0 means off to schedule_bits, so negative values are turned into 0 and a schedule cannot begin
  // on frame 0.
  s_script_start_frame = script_start_frame > 0 ? (uint32_t)script_start_frame : 0;
  s_script_right_frame = script_right_frame > 0 ? (uint32_t)script_right_frame : 0;
}

void input_set_current_frame(uint32_t frame) { s_current_frame_for_input = frame; }

void input_set_remote(int active, uint8_t keys) {
  s_tcp_input_active = active ? 1 : 0;
  s_tcp_input_keys = keys;
}

// ---------------------------------------------------------------------------
// Blocking

void input_set_gameplay_blocked(int blocked) {
  if (blocked) {
    s_gameplay_blocked = 1;
    std::memset(s_held_on_unblock, 0, sizeof s_held_on_unblock);
  } else if (s_gameplay_blocked) {
    // Taken only on a real change from blocked to unblocked; a repeated unblock during play would
    // otherwise hide buttons in use. Keys a hotkey took are missing from raw_mask and stay hidden
    // by their own list.
    for (int p = 0; p < kInputPortCount; ++p) s_held_on_unblock[p] = raw_mask(p);
    s_gameplay_blocked = 0;
  }
}

void input_gameplay_capture_changed(void*, int open) { input_set_gameplay_blocked(open); }

int input_gameplay_blocked() { return s_gameplay_blocked; }

uint16_t input_held_on_unblock(int port) {
  return port >= 0 && port < kInputPortCount ? s_held_on_unblock[port] : 0;
}

// ---------------------------------------------------------------------------
// Pad chords and the menu's pad navigation

uint32_t gamepad_overlay_mask() {
  // Reads the controller even if port 1's binding does not use one, so chords and menu work
  // regardless.
  SDL_GameController* pad = s_pad[0];
  if (!pad) return 0;
  uint32_t mask = 0;
  for (const PadMaskRow& row : kPadMaskMap)
    if (pad_button_down(pad, row.button)) mask |= row.bit;
  return mask;
}

static int menu_open() { return g_runner_menu_hooks.is_open && g_runner_menu_hooks.is_open(); }
static int menu_editing() { return g_runner_menu_hooks.editing_text && g_runner_menu_hooks.editing_text(); }
static void menu_input(int code, int repeat) {
  if (g_runner_menu_hooks.handle_input) g_runner_menu_hooks.handle_input(code, 1, repeat);
}

void runtime_ui_gamepad() {
  if (!g_runner_menu_hooks.is_open) return;
  const uint32_t pad = gamepad_overlay_mask();
  const uint32_t chord = kPadMaskBack | kPadMaskRightShoulder;
  if ((pad & chord) == chord) {
    if (!s_nav_chord_down) {
      s_nav_chord_down = 1;
      // While a text field is edited the chord does nothing, but it still counts as used until
      // released.
      if (!menu_open()) {
        if (g_runner_menu_hooks.open) g_runner_menu_hooks.open();
      } else if (!menu_editing()) {
        if (g_runner_menu_hooks.close) g_runner_menu_hooks.close();
      }
      // Remembers the chord's buttons, and others held with it, as already down, so they are not
      // taken for new presses next turn.
      s_nav_prev_mask = pad;
      return;
    }
  } else {
    s_nav_chord_down = 0;
  }
  if (!menu_open() || menu_editing()) {
    // Tracking goes on while the menu is closed, so a button held as it opens does not act in it.
    // Clearing the directions makes a held one wait the full delay afterwards.
    s_nav_prev_mask = pad;
    s_nav_held_dirs = 0;
    return;
  }
  // Keeps only bits that went down this turn: 0x008 before and 0x088 now leaves 0x080, button A.
  // Of several new presses the first match below acts and the rest are lost.
  const uint32_t pressed = pad & ~s_nav_prev_mask;
  s_nav_prev_mask = pad;
  if (pressed & kPadMaskUp)
    menu_input(kMenuCodeUp, 0);
  else if (pressed & kPadMaskDown)
    menu_input(kMenuCodeDown, 0);
  else if (pressed & kPadMaskLeft)
    menu_input(kMenuCodeLeft, 0);
  else if (pressed & kPadMaskRight)
    menu_input(kMenuCodeRight, 0);
  else if (pressed & kPadMaskA) {
    if (g_runner_menu_hooks.pad_accept) g_runner_menu_hooks.pad_accept();
  } else if (pressed & kPadMaskB) {
    if (g_runner_menu_hooks.pad_back) g_runner_menu_hooks.pad_back();
  } else if (pressed & kPadMaskX) {
    if (g_runner_menu_hooks.close) g_runner_menu_hooks.close();
  }
  // The hooks called above may have closed the menu, in which case nothing may repeat.
  if (!menu_open()) return;
  const uint32_t dirs = pad & (kPadMaskUp | kPadMaskDown | kPadMaskLeft | kPadMaskRight);
  const uint32_t now = ticks_ms();
  if (dirs != s_nav_held_dirs) {
    s_nav_held_dirs = dirs;
    // A direction held from 1000 ms repeats from 1350 ms, then 90 ms after each repeat; adding or
    // releasing a direction starts the delay over. The signed difference below survives the wrap
    // of the 32-bit clock: now 0xFFFFFFF0 against a target of 5 gives -21, not yet due.
    s_nav_next_repeat = now + 350;
  } else if (dirs && (int32_t)(now - s_nav_next_repeat) >= 0) {
    // With several directions held, only one repeats, preferring Up, then Down, then Left.
    const int code = (dirs & kPadMaskUp)     ? kMenuCodeUp
                     : (dirs & kPadMaskDown) ? kMenuCodeDown
                     : (dirs & kPadMaskLeft) ? kMenuCodeLeft
                                             : kMenuCodeRight;
    menu_input(code, 1);
    s_nav_next_repeat = now + 90;
  }
}

// ---------------------------------------------------------------------------
// Binding text

int gen_parse_pad(const char* text, PadBinding* out) {
  *out = PadBinding{kPadNone, 0, 0};
  // No text is a valid empty binding, not a parse failure.
  if (!text) return 1;
  // Parsed into a local first, so a failed parse cannot leave a half-filled binding in *out.
  PadBinding parsed;
  if (!app_config_parse_pad(text, &parsed)) return 0;
  *out = parsed;
  return 1;
}
