// The frame's input: keyboard bindings through an injected key state, the
// held-on-unblock rule, source priority, schedules, connected ports, and game
// controllers as SDL virtual joysticks (deadzone, player limit, hot-plug,
// the menu chord and its pad navigation).
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runtime/frame.h"
#include "runner/runner_test_util.h"
#include "runtime/game_record.h"
#include "test_input_fixture.h"

namespace {

// Drives the input code with injected keys, virtual controllers, schedules and scripts, and checks
// the button word each port hands to the game. Bindings, the blocked state and the pad slots are
// shared globals, so the fixture resets them before each test and restores them afterwards. Tests
// change a binding or a source, then read the result through collect(), which returns all ports
// with the connected and six-button fields, or through raw_mask(), which reads a single port. The
// controller tests build on the same fixture; menu tests replace the menu hooks with a recorder
// and poll runtime_ui_gamepad() by hand.
class InputKeys : public ::testing::Test {
 protected:
  void SetUp() override { input_fixture_reset(); }
  void TearDown() override { input_fixture_restore(); }
  static SimInput collect() {
    SimInput in;
    collect_sim_input(&in);
    return in;
  }
};

// One key press and the word it must produce. An expected value of 0 with bindings 8 to 11 means
// the key is held but a three-button pad (pad_type 0) has no such button.
struct KeyCase {
  int port;
  int binding;  // kGenKeyName index
  int pad_type;
  uint16_t expected;  // pad word of the port
};

TEST_F(InputKeys, EachDefaultBindingSetsItsBit) {
  const KeyCase cases[] = {
      // Port 1: arrows, Z X C, Return; X Y Z Mode only as a six-button pad.
      {0, 0, 0, BTN_UP},    {0, 1, 0, BTN_DOWN},  {0, 2, 0, BTN_LEFT}, {0, 3, 0, BTN_RIGHT},
      {0, 4, 0, BTN_A},     {0, 5, 0, BTN_B},     {0, 6, 0, BTN_C},    {0, 7, 0, BTN_START},
      {0, 8, 0, 0},         {0, 9, 0, 0},         {0, 10, 0, 0},       {0, 11, 0, 0},
      {0, 8, 1, BTN_X},     {0, 9, 1, BTN_Y},     {0, 10, 1, BTN_Z},   {0, 11, 1, BTN_MODE},
      // Port 2's keys.
      {1, 0, 0, BTN_UP},    {1, 1, 0, BTN_DOWN},  {1, 2, 0, BTN_LEFT}, {1, 3, 0, BTN_RIGHT},
      {1, 4, 0, BTN_A},     {1, 5, 0, BTN_B},     {1, 6, 0, BTN_C},    {1, 7, 0, BTN_START},
      {1, 8, 0, 0},         {1, 11, 0, 0},        {1, 8, 1, BTN_X},    {1, 9, 1, BTN_Y},
      {1, 10, 1, BTN_Z},    {1, 11, 1, BTN_MODE},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(std::string("port ") + std::to_string(c.port + 1) + " " + kGenKeyName[c.binding] +
                 " pad_type " + std::to_string(c.pad_type));
    // Reset for every case: otherwise the previous key would still be held and the previous
    // pad_type would carry over into this one.
    input_fixture_reset();
    g_input_map.port[c.port].pad_type = c.pad_type;
    FakeKeys::set(g_input_map.port[c.port].key[c.binding], true);
    SimInput in = collect();
    EXPECT_EQ(in.buttons[c.port], c.expected);
    // The other port must stay empty, which catches a key that is bound to both ports by default.
    EXPECT_EQ(in.buttons[1 - c.port], 0);
    EXPECT_EQ(in.six_button[c.port], c.pad_type);
  }
}

// Index 3 is port 4. Device 1 is the keyboard alone, and F1 to F12 are consecutive scancodes, so
// adding i gives each button its own key. With all twelve held, the low twelve bits are set:
// 0x0FFF.
TEST_F(InputKeys, PortsThreeToSixTakeAllTwelveKeys) {
  PortBinding& b = g_input_map.port[3];
  b.device = 1;
  for (int i = 0; i < kGenButtonCount; ++i) b.key[i] = SDL_SCANCODE_F1 + i;
  for (int i = 0; i < kGenButtonCount; ++i) FakeKeys::set(SDL_SCANCODE_F1 + i, true);
  SimInput in = collect();
  EXPECT_EQ(in.buttons[3], 0x0FFF);
  EXPECT_EQ(in.connected, 0b001011u);  // ports 1 and 2 (keyboard+gamepad) and 4
}

// 0 is SDL's unknown scancode, 512 is one past the last valid one, and -4 is negative; none may
// index the key state. Key 0 is marked as held on purpose, so reading it for an unbound button
// would show up as Up.
TEST_F(InputKeys, UnboundAndOutOfRangeScancodesNeverPress) {
  g_input_map.port[0].key[0] = 0;
  g_input_map.port[0].key[1] = 512;
  g_input_map.port[0].key[2] = -4;
  FakeKeys::set(0, true);
  EXPECT_EQ(raw_mask(0), 0);
}

// Start goes down while blocked and is still down at unblocking, so it is masked out until it has
// been seen released. The mask works per button: A, pressed later, gets through while Start stays
// hidden.
TEST_F(InputKeys, KeyHeldWhileBlockedStaysUnseenUntilReleased) {
  const int start = g_input_map.port[0].key[7], a = g_input_map.port[0].key[4];
  input_set_gameplay_blocked(1);
  FakeKeys::set(start, true);
  EXPECT_EQ(collect().buttons[0], 0) << "blocked: nothing reaches the game";
  input_set_gameplay_blocked(0);
  EXPECT_EQ(input_held_on_unblock(0), BTN_START);
  EXPECT_EQ(collect().buttons[0], 0) << "still held from the menu";
  FakeKeys::set(a, true);
  EXPECT_EQ(collect().buttons[0], BTN_A) << "a key pressed after unblocking acts at once";
  FakeKeys::set(start, false);
  // This collect does more than check A: it lets the input code see Start up. Without it the
  // release and the next press would fall between two reads.
  EXPECT_EQ(collect().buttons[0], BTN_A);
  FakeKeys::set(start, true);
  EXPECT_EQ(collect().buttons[0], BTN_A | BTN_START) << "released once, then pressed again";
}

TEST_F(InputKeys, CaptureNoticeBlocksLikeTheFlag) {
  FakeKeys::set(g_input_map.port[1].key[0], true);
  input_gameplay_capture_changed(nullptr, 1);
  EXPECT_TRUE(input_gameplay_blocked());
  SimInput in = collect();
  EXPECT_EQ(in.buttons[1], 0);
  input_gameplay_capture_changed(nullptr, 0);
  EXPECT_FALSE(input_gameplay_blocked());
  // Up was held across the block, so the notice path must mask it just as the flag does.
  EXPECT_EQ(collect().buttons[1], 0);
  // Unblocking again while not blocked keeps nothing new.
  FakeKeys::set(g_input_map.port[1].key[0], false);
  // Collect once with the key up so that the mask for Up is dropped before the next press.
  collect();
  FakeKeys::set(g_input_map.port[1].key[0], true);
  // A repeated unblock must not take a fresh snapshot of held keys; if it did, the Up just pressed
  // would be masked and the word would be 0.
  input_set_gameplay_blocked(0);
  EXPECT_EQ(collect().buttons[1], BTN_UP);
}

// Blocking clears only the button words. Pad type and connected ports stay as they are, so opening
// a menu does not look to the game like a controller being unplugged or swapped.
TEST_F(InputKeys, BlockedKeepsSixButtonFlagsAndConnectedPorts) {
  g_input_map.port[1].pad_type = 1;
  input_set_gameplay_blocked(1);
  SimInput in = collect();
  EXPECT_EQ(in.six_button[1], 1);
  EXPECT_EQ(in.connected, 0b11u);
  for (uint16_t w : in.buttons) EXPECT_EQ(w, 0);
}

TEST_F(InputKeys, TestSchedulesOfPortOne) {
  // The first argument starts the Start and A presses, the second the held Right; 0 leaves that
  // schedule off. With 100, Start is down on frames 100 and 101, then A for two frames each from
  // 800, 850 and 900. The rows probe the edges of these pulses.
  input_set_test_schedules(100, 0);
  struct {
    uint32_t frame;
    uint16_t expected;
  } const rows[] = {{99, 0},       {100, BTN_START}, {101, BTN_START}, {102, 0},     {799, 0},
                    {800, BTN_A},  {801, BTN_A},     {802, 0},         {850, BTN_A}, {851, BTN_A},
                    {852, 0},      {900, BTN_A},     {901, BTN_A},     {902, 0}};
  for (const auto& r : rows) {
    input_set_current_frame(r.frame);
    SimInput in = collect();
    EXPECT_EQ(in.buttons[0], r.expected) << "frame " << r.frame;
    EXPECT_EQ(in.buttons[1], 0);
  }
  input_set_test_schedules(0, 40);
  input_set_current_frame(39);
  EXPECT_EQ(collect().buttons[0], 0);
  input_set_current_frame(40);
  EXPECT_EQ(collect().buttons[0], BTN_RIGHT);
  // Right has no end frame: once frame 40 is reached it stays held, here still at 5000.
  input_set_current_frame(5000);
  EXPECT_EQ(collect().buttons[0], BTN_RIGHT);
}

TEST_F(InputKeys, RemoteSourceIsOffUnlessSet) {
  EXPECT_EQ(collect().buttons[0], 0);
  // 0x81 is bit 7 (Start) plus bit 0 (Up). The first argument switches the source on; with 0 the
  // same mask is ignored.
  input_set_remote(1, 0x81);
  EXPECT_EQ(collect().buttons[0], BTN_UP | BTN_START);
  input_set_remote(0, 0x81);
  EXPECT_EQ(collect().buttons[0], 0);
}

TEST_F(InputKeys, ScriptButtonsJoinTheDevicesAndMarkPortsConnected) {
  TempDir dir;
  const std::string path = dir.file("s.txt");
  // PLAYER picks the port for the lines after it. Port 6 is named without any button, yet that
  // alone must mark it connected: bits 0 and 1 for the keyboards plus bits 4 and 5 give 0b110011.
  write_file(path, "PLAYER 2\nHOLD C\nPLAYER 5\nHOLD START\nPLAYER 6\n");
  ASSERT_EQ(input_script_load(path.c_str()), 1);
  input_script_frame(1);
  FakeKeys::set(g_input_map.port[1].key[0], true);  // Up on port 2's keyboard
  SimInput in = collect();
  EXPECT_EQ(in.buttons[1], BTN_C | BTN_UP);
  EXPECT_EQ(in.buttons[4], BTN_START);
  EXPECT_EQ(in.connected, 0b110011u) << "ports 5 and 6 named by the script";
  input_set_gameplay_blocked(1);
  in = collect();
  EXPECT_EQ(in.buttons[1], 0) << "a blocked port sees no script buttons either";
  EXPECT_EQ(in.buttons[4], 0);
}

TEST_F(InputKeys, GenParsePadTexts) {
  struct {
    const char* text;
    int ok;
    PadBinding expected;
  } const rows[] = {
      {"button:7", 1, {kPadButton, 7, 0}}, {"axis:2:-", 1, {kPadAxis, 2, -1}}, {"axis:2:+", 1, {kPadAxis, 2, 1}},
      {"axis:2", 1, {kPadAxis, 2, 1}},     {"none", 1, {kPadNone, 0, 0}},     {"", 1, {kPadNone, 0, 0}},
      {"key:5", 1, {kPadNone, 0, 0}},      {"button:7x", 0, {kPadNone, 0, 0}}, {"axis:", 0, {kPadNone, 0, 0}},
  };
  for (const auto& r : rows) {
    // Start from values no row expects, so a parse that leaves the output untouched is noticed.
    // Rejected texts such as "button:7x" must still write an empty binding, and an axis without a
    // sign means the positive half.
    PadBinding out{9, 9, 9};
    EXPECT_EQ(gen_parse_pad(r.text, &out), r.ok) << r.text;
    EXPECT_EQ(out.kind, r.expected.kind) << r.text;
    EXPECT_EQ(out.index, r.expected.index) << r.text;
    EXPECT_EQ(out.direction, r.expected.direction) << r.text;
  }
}

// ---------------------------------------------------------------------------
// Controllers

class InputPads : public InputKeys {
 protected:
  // The base reset has to run first. pads_ is a member, so it is already constructed when ok() is
  // asked, and it is destroyed only after TearDown has restored the fixture.
  void SetUp() override {
    InputKeys::SetUp();
    if (!pads_.ok()) GTEST_SKIP() << "no game-controller subsystem: " << SDL_GetError();
  }
  VirtualPads pads_;
};

// The deadzone is a percentage of full deflection: 25 percent of 32767 is 8191.75, so 8191 is
// ignored and 8192 counts, in both directions. At 0 any movement counts, and at 100 even 32767
// does not. Out-of-range settings act like the nearest limit: -5 like 0, and 250 like 100, which
// only -32768 exceeds.
TEST_F(InputPads, DeadzoneThreshold) {
  pads_.open(1);
  ASSERT_NE(input_pad(0), nullptr);
  struct {
    int deadzone;
    int16_t value;
    uint16_t expected;
  } const rows[] = {
      {25, 8191, 0},          {25, 8192, BTN_RIGHT}, {25, -8191, 0},        {25, -8192, BTN_LEFT},
      {0, 1, BTN_RIGHT},      {0, 0, 0},             {100, 32767, 0},       {-5, -1, BTN_LEFT},
      {250, -32768, BTN_LEFT},
  };
  for (const auto& r : rows) {
    g_input_map.port[0].deadzone = r.deadzone;
    VirtualPads::axis(0, SDL_CONTROLLER_AXIS_LEFTX, r.value);
    EXPECT_EQ(raw_mask(0), r.expected) << "deadzone " << r.deadzone << " value " << r.value;
  }
  // The same threshold for a bound axis half.
  VirtualPads::axis(0, SDL_CONTROLLER_AXIS_LEFTX, 0);
  // The loop above left the deadzone at 250, so it is set back before the bound axis is tested.
  // Direction -1 selects the negative half only.
  g_input_map.port[0].deadzone = 25;
  g_input_map.port[0].pad[4] = PadBinding{kPadAxis, SDL_CONTROLLER_AXIS_RIGHTY, -1};  // A
  VirtualPads::axis(0, SDL_CONTROLLER_AXIS_RIGHTY, -8191);
  EXPECT_EQ(raw_mask(0), 0);
  VirtualPads::axis(0, SDL_CONTROLLER_AXIS_RIGHTY, -8192);
  EXPECT_EQ(raw_mask(0), BTN_A);
  VirtualPads::axis(0, SDL_CONTROLLER_AXIS_RIGHTY, 20000);
  EXPECT_EQ(raw_mask(0), 0) << "the other half of the axis";
}

TEST_F(InputPads, ButtonsSticksAndTriggers) {
  pads_.open(1);
  ASSERT_NE(input_pad(0), nullptr);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_START, true);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_Y, true);  // bound to X; left shoulder to Y
  VirtualPads::axis(0, SDL_CONTROLLER_AXIS_LEFTY, -20000);
  EXPECT_EQ(raw_mask(0), BTN_START | BTN_UP);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
  EXPECT_EQ(raw_mask(0), BTN_START | BTN_UP) << "six-button bindings count only for a six-button pad";
  g_input_map.port[0].pad_type = 1;
  EXPECT_EQ(raw_mask(0), BTN_START | BTN_UP | BTN_X | BTN_Y);
  g_input_map.port[0].pad_type = 0;
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_START, false);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_Y, false);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
  VirtualPads::axis(0, SDL_CONTROLLER_AXIS_LEFTY, 0);
  // Everything is released first so that the trigger check below starts from an empty word.
  EXPECT_EQ(raw_mask(0), 0);
  // Triggers go through the game record's mapper.
  VirtualPads::axis(0, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  // The expected bits come from the same hook the game record supplies, or 0 if it has none, so
  // the test does not depend on which game is built in.
  const int expected_left = g_game_spec.pad_trigger_bits ? g_game_spec.pad_trigger_bits(0, 1, 0) : 0;
  EXPECT_EQ(raw_mask(0), expected_left);
  // Without the gamepad device bit the controller is not read.
  g_input_map.port[0].device = 1;
  EXPECT_EQ(raw_mask(0), 0);
}

TEST_F(InputPads, PlayerLimitAndHotPlug) {
  input_set_player_limit(2);
  pads_.attach();
  pads_.attach();
  pads_.attach();
  pads_.pump_to_input();
  ASSERT_NE(input_pad(0), nullptr);
  ASSERT_NE(input_pad(1), nullptr);
  EXPECT_EQ(input_pad(2), nullptr) << "a third controller is not opened when the limit is two";
  SimInput in;
  collect_sim_input(&in);
  EXPECT_EQ(in.connected, 0b11u);

  // Unplugging the first frees slot 1 for the next controller.
  const SDL_JoystickID first = input_pad_instance_id(0), second = input_pad_instance_id(1);
  pads_.detach_instance(first);
  pads_.pump_to_input();
  // The third controller is still plugged in but does not move up into the free slot; the next
  // attach fills it.
  EXPECT_EQ(input_pad(0), nullptr);
  EXPECT_EQ(input_pad_instance_id(0), -1);
  EXPECT_EQ(input_pad_instance_id(1), second);
  pads_.attach();
  pads_.pump_to_input();
  ASSERT_NE(input_pad(0), nullptr);
  // SDL gives every attachment a new instance id, so the new pad must match neither earlier one.
  EXPECT_NE(input_pad_instance_id(0), first);
  EXPECT_NE(input_pad_instance_id(0), second);
}

TEST_F(InputPads, SameControllerTwiceTakesOneSlot) {
  // A limit of 4 leaves room for a second slot, so an empty slot 2 can only mean the duplicate was
  // recognised.
  input_set_player_limit(4);
  const int index = pads_.attach();
  open_pad_index(index);
  open_pad_index(index);
  EXPECT_NE(input_pad(0), nullptr);
  EXPECT_EQ(input_pad(1), nullptr);
  input_set_player_limit(0);
  // Close the pads before reopening, or slot 1 would still hold the one opened under the old
  // limit.
  input_close_all_pads();
  open_pad_index(index);
  EXPECT_EQ(input_pad(0), nullptr) << "limit 0 opens nothing";
}

TEST_F(InputPads, ControllerOnlyPortCountsConnectedWhileOpen) {
  // Device 2 is the gamepad alone, so port 3 counts as connected only while its pad is open. Limit
  // 3 lets the third pad reach that port.
  g_input_map.port[2].device = 2;
  input_set_player_limit(3);
  pads_.open(3);
  SimInput in;
  collect_sim_input(&in);
  EXPECT_EQ(in.connected, 0b111u);
  input_close_all_pads();
  collect_sim_input(&in);
  EXPECT_EQ(in.connected, 0b011u) << "ports 1 and 2 still have their keyboards";
}

// The menu as seen through its hooks.
struct FakeMenu {
  // The hooks are lambdas without captures, so everything they touch has to be static. These
  // values outlive a test, which is why install() clears them.
  static inline int open = 0, editing = 0, opens = 0, closes = 0, accepts = 0, backs = 0;
  static inline std::vector<std::array<int, 3>> inputs;
  static void install() {
    open = editing = opens = closes = accepts = backs = 0;
    inputs.clear();
    g_runner_menu_hooks.is_open = [] { return open; };
    g_runner_menu_hooks.editing_text = [] { return editing; };
    g_runner_menu_hooks.open = [] {
      // The capture notice goes out only on the change from closed to open, while opens counts
      // every call, so a chord that fires repeatedly is still visible.
      if (!open) input_gameplay_capture_changed(nullptr, 1);
      open = 1;
      ++opens;
    };
    g_runner_menu_hooks.close = [] {
      open = 0;
      ++closes;
      input_gameplay_capture_changed(nullptr, 0);
    };
    g_runner_menu_hooks.handle_input = [](int code, int pressed, int repeat) {
      inputs.push_back({code, pressed, repeat});
    };
    g_runner_menu_hooks.pad_accept = [] { ++accepts; };
    g_runner_menu_hooks.pad_back = [] { ++backs; };
  }
};

TEST_F(InputPads, HeldChordOpensTheMenuOnce) {
  FakeMenu::install();
  pads_.open(1);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_BACK, true);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  // The chord acts on the press, not on the held state: five polls with both buttons down open the
  // menu once.
  for (int i = 0; i < 5; ++i) runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::opens, 1);
  EXPECT_EQ(FakeMenu::closes, 0);
  EXPECT_TRUE(input_gameplay_blocked());
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  // A poll with the shoulder up arms the chord again; without it the next press would look like
  // the same hold.
  runtime_ui_gamepad();
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  FakeMenu::editing = 1;
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::closes, 0) << "the chord does nothing while a text field is edited";
  FakeMenu::editing = 0;
  // The press made during editing is used up, so the chord must be let go and pressed again before
  // it can close the menu.
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
  runtime_ui_gamepad();
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
  runtime_ui_gamepad();
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::closes, 1);
  EXPECT_FALSE(input_gameplay_blocked());
  EXPECT_TRUE(FakeMenu::inputs.empty());
}

TEST_F(InputPads, MenuNavigationButtonsAndRepeat) {
  FakeMenu::install();
  pads_.open(1);
  // Set directly rather than through the hook, so the menu is open without a capture notice or a
  // counted open.
  FakeMenu::open = 1;
  runtime_ui_gamepad();
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  runtime_ui_gamepad();
  ASSERT_EQ(FakeMenu::inputs.size(), 1u);
  EXPECT_EQ(FakeMenu::inputs[0], (std::array<int, 3>{kMenuCodeDown, 1, 0}));
  // The fake clock moves only when the test moves it, so the limits can be checked to the
  // millisecond: nothing at 349, a repeat at 350, then nothing at 89 more and another at 90.
  FakeClock::now += 349;
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::inputs.size(), 1u) << "no repeat before 350 ms";
  FakeClock::now += 1;
  runtime_ui_gamepad();
  ASSERT_EQ(FakeMenu::inputs.size(), 2u);
  EXPECT_EQ(FakeMenu::inputs[1], (std::array<int, 3>{kMenuCodeDown, 1, 1}));
  FakeClock::now += 89;
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::inputs.size(), 2u);
  FakeClock::now += 1;
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::inputs.size(), 3u) << "then every 90 ms";
  // Another direction joining restarts the delay; Up wins the repeat.
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::inputs.back(), (std::array<int, 3>{kMenuCodeUp, 1, 0}));
  FakeClock::now += 350;
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::inputs.back(), (std::array<int, 3>{kMenuCodeUp, 1, 1}));
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_DPAD_UP, false);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  runtime_ui_gamepad();
  // Taken after both directions are released, so any later growth would come from A, B, X or the
  // closed menu.
  const size_t n = FakeMenu::inputs.size();
  // A, B and X.
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_A, true);
  runtime_ui_gamepad();
  // A second poll with A still held must not accept again.
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::accepts, 1);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_B, true);
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::backs, 1);
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_X, true);
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::closes, 1);
  EXPECT_EQ(FakeMenu::inputs.size(), n);
  // A closed menu takes no navigation.
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  runtime_ui_gamepad();
  EXPECT_EQ(FakeMenu::inputs.size(), n);
}

// press() hands the event straight to the handler and does not change the virtual pad's own state.
// That is why Back, which has to be held when the shoulder event arrives, is set through
// VirtualPads instead.
TEST_F(InputPads, QuickSlotButtonsOfTheFirstPad) {
  pads_.open(2);
  auto press = [](int slot, int button) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.which = input_pad_instance_id(slot);
    e.cbutton.button = (uint8_t)button;
    gamepad_handle_event(&e);
  };
  press(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(input_take_quick_save(), 1);
  // Taking the request also clears it, so one press gives one save.
  EXPECT_EQ(input_take_quick_save(), 0);
  press(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(input_take_quick_load(), 1);
  press(1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  EXPECT_EQ(input_take_quick_save(), 0) << "only the first pad";
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_BACK, true);
  press(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(input_take_quick_load(), 0) << "Back + right shoulder is the menu chord";
  VirtualPads::button(0, SDL_CONTROLLER_BUTTON_BACK, false);
  g_input_map.port[0].pad_type = 1;
  press(0, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
  press(0, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
  EXPECT_EQ(input_take_quick_save(), 0) << "a six-button pad's shoulders are game buttons";
  EXPECT_EQ(input_take_quick_load(), 0);
}

}  // namespace
