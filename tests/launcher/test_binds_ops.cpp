// The binds operations, the binding capture, the SNES pad lists and the PSX
// pad sources: what a capture writes into each profile's file, the texts the
// views show, and which events a capture takes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SDL.h>

#include <cstring>
#include <string>

#include "binds_test_util.h"
#include "launcher/binds/binds_ops.h"
#include "launcher/binds/capture.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher/binds/n64_gb_files.h"
#include "launcher/binds/pad_bind_store.h"
#include "launcher/binds/psx_pad_sources.h"
#include "launcher/binds/snes_pads.h"
#include "launcher/shell/platform_theme.h"
#include "launcher_test_util.h"

namespace {

// Every store forgotten, the working folder a scratch folder (the generic
// store and a null config path use the working folder), the model zeroed.
class BindsOps : public ::testing::Test {
 protected:
  // The old folder is remembered before the change, and the change comes before any load, so that
  // relative names such as settings.ini and config.ini land in the scratch folder.
  void SetUp() override {
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.root().c_str()), 0);
    forget_stores();
    model_ = std::make_unique<LauncherModel>();
    std::memset(model_.get(), 0, sizeof(LauncherModel));
    g_pad_count = 0;
  }
  // The stores, the two path pointers and the pad count are globals that outlive the fixture, so
  // they are reset for the next test. The old folder is restored here because dir_ is destroyed
  // only after TearDown.
  void TearDown() override {
    forget_stores();
    g_launcher_keybinds_path = nullptr;
    g_launcher_config_path = nullptr;
    g_pad_count = 0;
    ASSERT_EQ(chdir(cwd_), 0);
  }
  // Clearing an init flag makes the next load read its file again instead of keeping the bindings
  // in memory. A test that switches profiles halfway has to call this first, since load() does
  // not.
  static void forget_stores() {
    duravur_binds_unload();
    s_psx_binds_init = 0;
    s_nes_binds_init = 0;
    s_gb_binds_init = 0;
    n64_binds::s_init = 0;
    vantorui_keybinds_defaults();
    vui_pad_binds_reset_all_for_tests();
  }
  // The profile is set before the load because launcher_binds_load gets it from the model and not
  // as an argument. The fixture keeps ownership of the returned model.
  LauncherModel* load(const SystemProfile& profile, const char* keybinds = "settings.ini") {
    model_->profile = &profile;
    launcher_binds_load(model_.get(), nullptr, keybinds);
    return model_.get();
  }
  std::string file(const char* name) { return dir_.get(name); }
  // A plain substring search over the whole file, so checks that need a complete value include the
  // line's "\n".
  bool has(const char* name, const std::string& text) { return file(name).find(text) != std::string::npos; }

  ScratchDir dir_;
  FakeBindsHost host_;
  std::unique_ptr<LauncherModel> model_;
  char cwd_[4096] = {};
};

// The key code is the scancode's on a US layout (SDL's keymap needs its video
// subsystem): letters, else SDL's scancode mask.
SDL_Event key_down(SDL_Scancode sc, uint16_t mod = 0, bool repeat = false) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = sc;
  // SDL numbers A as 4 and Q as 20, so Q becomes 'a' + 16 = 'q'.
  e.key.keysym.sym = sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z ? SDL_Keycode('a' + (sc - SDL_SCANCODE_A))
                                                                  : SDL_SCANCODE_TO_KEYCODE(sc);
  e.key.keysym.mod = mod;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The id in which is what a capture compares with the player's pad_instance. The value must fit
// int16_t, -32768 to 32767.
SDL_Event pad_axis(int32_t which, int axis, int value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = which;
  e.caxis.axis = uint8_t(axis);
  e.caxis.value = int16_t(value);
  return e;
}

SDL_Event pad_button(int32_t which, int button, bool down = true) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = which;
  e.cbutton.button = uint8_t(button);
  return e;
}

SDL_Event mouse_down(int button) {
  SDL_Event e{};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = uint8_t(button);
  return e;
}

// Puts the model into a row capture that can bind at once. The player counts from 0 here, while
// the launcher_binds_set_ functions count from 1. The hotkey and camera captures are not cleared,
// so a test that used them must do that itself.
void arm(LauncherModel* m, int row, bool pad, int player = 0) {
  m->capture_player = player;
  m->capture_active = 1;
  m->capture_button = row;
  m->capture_pad = pad;
  m->capture_release_wait = 0;
}

// Duravur player 1, row A: a key, a mouse click, a stick and Backspace.
TEST_F(BindsOps, DuravurCaptureWritesTheRunnersSection) {
  LauncherModel* m = load(kSystemProfileDuravur);
  arm(m, 4, false);
  SDL_Event click = mouse_down(1);
  EXPECT_EQ(try_capture(m, &click), 1) << "consumed";
  EXPECT_TRUE(m->capture_active) << "one key slot: a click binds nothing";
  EXPECT_FALSE(has("settings.ini", "key.A"));
  // The file stores the scancode number, 20 for Q, while the cell shows the key's name.
  SDL_Event q = key_down(SDL_SCANCODE_Q);
  EXPECT_EQ(try_capture(m, &q), 1);
  EXPECT_TRUE(has("settings.ini", "[input.p1]\n")) << file("settings.ini");
  EXPECT_TRUE(has("settings.ini", "key.A = 20\n")) << file("settings.ini");
  EXPECT_STREQ(m->key_labels[0][4], "Q");
  EXPECT_FALSE(m->capture_active) << "a bound key ends the capture";

  // The bound key ended the capture, so the row is armed again, this time for its pad slot.
  arm(m, 4, true);
  // The limit counts by size: 19999 is refused and -20000 accepted, with its sign kept as the "-"
  // in the stored value. The player has no pad instance set, and controller 3 is accepted.
  SDL_Event small = pad_axis(3, 1, 19999);
  EXPECT_EQ(try_capture(m, &small), 1);
  EXPECT_TRUE(m->capture_active) << "19999 is below the threshold";
  SDL_Event pulled = pad_axis(3, 1, -20000);
  EXPECT_EQ(try_capture(m, &pulled), 1);
  EXPECT_TRUE(has("settings.ini", "pad.A = axis:1:-\n")) << file("settings.ini");
  EXPECT_STREQ(m->pad_labels[0][4], "lefty-");

  arm(m, 4, true);
  // Backspace empties the armed slot even in a pad capture. It is stored as none, so the line
  // stays in the file.
  SDL_Event back = key_down(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(try_capture(m, &back), 1);
  EXPECT_TRUE(has("settings.ini", "pad.A = none\n")) << file("settings.ini");
  EXPECT_STREQ(m->pad_labels[0][4], "(unbound)");
  EXPECT_FALSE(m->capture_active);

  launcher_binds_set_button(m, 3, 4, 44);
  EXPECT_FALSE(has("settings.ini", "[input.p3]")) << "players 3 and 4 are shown, not edited";
}

TEST_F(BindsOps, ArmedCapturesTakeEveryEventAndIdleOnesNone) {
  LauncherModel* m = load(kSystemProfileDuravur);
  // The idle pass must leave all four events to the launcher, among them a quit event that has
  // nothing to do with binding; the armed pass must take the same four.
  SDL_Event events[4] = {key_down(SDL_SCANCODE_Q), mouse_down(1), pad_button(2, 0), {}};
  events[3].type = SDL_QUIT;
  for (SDL_Event& e : events) EXPECT_EQ(try_capture(m, &e), 0) << e.type;
  for (SDL_Event& e : events) {
    // arm() leaves capture_hotkey alone, so it is cleared here, and the row is armed again for
    // each event so that all four meet the same state.
    m->capture_hotkey = 0;
    arm(m, 4, true);
    m->capture_release_wait = 1;
    EXPECT_EQ(try_capture(m, &e), 1) << e.type;
  }
  // Escape ends every kind of capture at once.
  arm(m, 4, false);
  // Three captures are set at once to show that a single Escape clears them all, not just the
  // first one found.
  m->capture_hotkey = 1;
  m->capture_camera = 1;
  SDL_Event esc = key_down(SDL_SCANCODE_ESCAPE);
  EXPECT_EQ(try_capture(m, &esc), 1);
  EXPECT_FALSE(m->capture_active || m->capture_hotkey || m->capture_camera);
}

TEST_F(BindsOps, WaitingForRestAndOtherControllers) {
  LauncherModel* m = load(kSystemProfileDuravur);
  // With an instance set, only events from controller 7 count. The steps below are: 8 is ignored
  // during the wait, 7 ends the wait without binding, 8 is still ignored, and the second press of
  // 7 binds.
  m->pad_instance[0] = 7;
  arm(m, 5, true);
  m->capture_release_wait = 1;
  SDL_Event other = pad_button(8, 0);
  EXPECT_EQ(try_capture(m, &other), 1);
  EXPECT_TRUE(m->capture_release_wait) << "another controller's event does nothing";
  SDL_Event mine = pad_button(7, 0);
  EXPECT_EQ(try_capture(m, &mine), 1);
  EXPECT_FALSE(m->capture_release_wait) << "a controller not opened counts as at rest";
  EXPECT_FALSE(has("settings.ini", "pad.B")) << "the press that ended the wait binds nothing";
  EXPECT_EQ(try_capture(m, &other), 1);
  EXPECT_FALSE(has("settings.ini", "pad.B"));
  // The same event as the one that ended the wait; now it reaches row 5, which is B.
  EXPECT_EQ(try_capture(m, &mine), 1);
  EXPECT_TRUE(has("settings.ini", "pad.B = button:0\n")) << file("settings.ini");
}

TEST_F(BindsOps, HotkeyTextsAndHotkeyCapture) {
  // Rewind under [Other] must not count. Within [keymap] the lowercase rewind still matches,
  // leading spaces are allowed, and both None and (UNBOUND) read as no key.
  dir_.put("config.ini", "[Other]\nRewind = F1\n[keymap]\n  Pause = None\nrewind = F6 # x\nQuickSave=(UNBOUND)\n");
  LauncherModel* m = load(kSystemProfileDuravur);
  EXPECT_STREQ(m->hotkey_labels[14], "F6") << "any letter case, comment cut";
  EXPECT_STREQ(m->hotkey_labels[2], "(unbound)");
  EXPECT_STREQ(m->hotkey_labels[18], "(unbound)");
  EXPECT_STREQ(m->hotkey_labels[0], "Alt+Return") << "absent keys keep their defaults";
  EXPECT_STREQ(m->hotkey_labels[5], "") << "an empty default shows empty";

  m->capture_hotkey = 1;
  m->capture_hotkey_row = 14;
  SDL_Event esc = key_down(SDL_SCANCODE_ESCAPE);
  // The whole file is compared, so an Escape that rewrote it even slightly would fail.
  const std::string before = file("config.ini");
  EXPECT_EQ(try_capture(m, &esc), 1);
  EXPECT_EQ(file("config.ini"), before);
  EXPECT_STREQ(m->hotkey_labels[14], "F6");

  // Only the flag is set again; capture_hotkey_row still holds 14 from above.
  m->capture_hotkey = 1;
  SDL_Event ctrl = key_down(SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  EXPECT_EQ(try_capture(m, &ctrl), 1);
  EXPECT_TRUE(m->capture_hotkey) << "a modifier alone keeps the capture";
  // Left Shift and right Ctrl are mixed on purpose: the text does not tell the sides apart and
  // puts Ctrl before Shift.
  SDL_Event r = key_down(SDL_SCANCODE_R, KMOD_LSHIFT | KMOD_RCTRL);
  EXPECT_EQ(try_capture(m, &r), 1);
  EXPECT_FALSE(m->capture_hotkey);
  EXPECT_STREQ(m->hotkey_labels[14], "Ctrl+Shift+R");
  EXPECT_TRUE(has("config.ini", "Rewind = Ctrl+Shift+R")) << file("config.ini");
  // The load builds the labels from config.ini again, so the text has to survive both writing and
  // parsing.
  launcher_binds_load(m, nullptr, "settings.ini");
  EXPECT_STREQ(m->hotkey_labels[14], "Ctrl+Shift+R") << "read back";

  m->capture_hotkey = 1;
  // The file gets None while the label reads (unbound), the same pairing the Pause line at the
  // start relied on.
  SDL_Event back = key_down(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(try_capture(m, &back), 1);
  EXPECT_STREQ(m->hotkey_labels[14], "(unbound)");
  EXPECT_TRUE(has("config.ini", "Rewind = None")) << file("config.ini");
}

TEST_F(BindsOps, OtherProfilesRules) {
  {
    SCOPED_TRACE("gb: a key sits in one slot only");
    // Code 26 is W. It goes to row 1's primary slot first and then to row 0's alternate, and the
    // second call must take it away from row 1 both on screen and in the file.
    LauncherModel* m = load(kSystemProfileGb, "runtime_prefs.ini");
    launcher_binds_set_button_slot(m, 1, 1, 0, 26);
    EXPECT_STREQ(m->key_labels[0][1], "W");
    launcher_binds_set_button_slot(m, 1, 0, 1, 26);
    EXPECT_STREQ(m->key_labels[0][1], "(unbound)") << "Down's primary gave 26 up";
    EXPECT_STREQ(m->alt_labels[0][0], "W");
    EXPECT_TRUE(has("runtime_prefs.ini", "keyboard.down.0=none")) << file("runtime_prefs.ini");
    launcher_binds_set_button_slot(m, 1, 2, 0, 514);
    EXPECT_STRNE(m->key_labels[0][2], "Mouse2") << "mouse codes are refused";
  }
  // Without this the stores would carry state from the previous profile into the next block.
  forget_stores();
  {
    SCOPED_TRACE("psx: an alternate equal to the primary clears it");
    LauncherModel* m = load(kSystemProfilePsx, "keybinds.ini");
    // Code 10 is G. Given to the alternate after the primary, it stays in the alternate and the
    // primary is emptied, so the later choice wins.
    launcher_binds_set_button_slot(m, 1, 4, 0, 10);
    launcher_binds_set_button_slot(m, 1, 4, 1, 10);
    EXPECT_STREQ(m->key_labels[0][4], "(unbound)");
    EXPECT_STREQ(m->alt_labels[0][4], "G");
    // Player 6 counts from 1 in the call, which makes it index 5 in the labels.
    launcher_binds_set_button_slot(m, 6, 4, 0, 10);
    EXPECT_STREQ(m->key_labels[5][4], "(unbound)") << "players 6-8 have no keys";
  }
  forget_stores();
  {
    SCOPED_TRACE("n64: a table entry of kind 0 shows a dash");
    LauncherModel* m = load(kSystemProfileN64, "input.cfg");
    EXPECT_STREQ(m->key_labels[0][0], "X") << "the default keyboard A";
    // The fourth number is the kind, here 0. The change is made through player 1 but must also
    // show in player 8's labels, index 7.
    launcher_binds_set_field(m, 1, 0, 0, 0, -1);
    // These three bytes are the UTF-8 form of the dash character.
    EXPECT_STREQ(m->key_labels[0][0], "\xE2\x80\x94");
    EXPECT_STREQ(m->key_labels[7][0], "\xE2\x80\x94") << "one keyboard table for all players";
  }
}

TEST_F(BindsOps, PsxCaptureTakesOnlyTheRowsDirection) {
  LauncherModel* m = load(kSystemProfilePsx, "keybinds.ini");
  // The GUID names the [mapping.] section that the capture writes to, so it must be set before a
  // button is bound.
  std::strcpy(m->settings.pad_guid[0], "03000000de280000ff11000001000000");
  m->settings.source[0] = 2;
  m->pad_instance[0] = 4;
  arm(m, 0, true);
  SDL_Event down = pad_button(4, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(try_capture(m, &down), 1);
  EXPECT_TRUE(m->capture_active) << "row Up refuses the d-pad's down";
  // 30000 is well past the 20000 that bound a stick in the Duravur test, so the refusal comes from
  // the row and not from a weak pull. Refused events are still consumed, and the row stays armed
  // for the right one.
  SDL_Event stick = pad_axis(4, 0, 30000);
  EXPECT_EQ(try_capture(m, &stick), 1);
  EXPECT_TRUE(m->capture_active) << "a direction row refuses the sticks";
  SDL_Event up = pad_button(4, SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(try_capture(m, &up), 1);
  EXPECT_FALSE(m->capture_active);
  EXPECT_TRUE(has("input.ini", "[mapping.03000000de280000ff11000001000000]")) << file("input.ini");
  EXPECT_STREQ(m->pad_labels[0][0], "dpup");

  // Row 4 is not a direction row, so the refusal has to come from the player having no controller.
  // The Duravur test above took a pad event in that state.
  m->pad_instance[0] = 0;
  arm(m, 4, true);
  SDL_Event any = pad_button(9, SDL_CONTROLLER_BUTTON_A);
  m->settings.source[0] = 1;
  EXPECT_EQ(try_capture(m, &any), 1);
  EXPECT_TRUE(m->capture_active) << "without a controller the PSX profile takes none";
}

TEST_F(BindsOps, SnesPadListsInConfigIni) {
  LauncherModel* m = load(kSystemProfileSnes, "keybinds.ini");
  const char* expected[12] = {"D-Pad Up", "D-Pad Down", "D-Pad Left", "D-Pad Right", "B",     "A",
                              "Y",        "X",          "L1",         "R1",          "Start", "Back"};
  // The cells and the file use different orders. In the file Back and Start come right after the
  // directions, so row 4 (B) is the file's seventh name and row 11 (Back) its fifth.
  for (int r = 0; r < 12; ++r) EXPECT_STREQ(m->pad_labels[0][r], expected[r]) << r;

  // Axis 5 is SDL's right trigger, which SDL reports from 0 upwards, so a negative direction
  // cannot be a pull.
  launcher_binds_set_pad_button(m, 1, 9, 2, 5, -1);
  EXPECT_FALSE(has("config.ini", "R2")) << "a trigger pulled negatively binds nothing";
  launcher_binds_set_pad_button(m, 1, 9, 2, 5, 1);
  EXPECT_TRUE(has("config.ini", "Controls = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, B, A, Y, X, Lb, R2"))
      << file("config.ini");
  EXPECT_STREQ(m->pad_labels[0][9], "R2");
  // Kind 0 clears the button. The file keeps an empty place between the commas, because the
  // position in the list says which button a name belongs to.
  launcher_binds_set_pad_button(m, 2, 4, 0, 0, 0);
  EXPECT_TRUE(has("config.ini", "ControlsP2 = DpadUp, DpadDown, DpadLeft, DpadRight, Back, Start, , A,"))
      << file("config.ini");
  EXPECT_STREQ(m->pad_labels[1][4], "(unbound)");

  // A short list changes only its own positions; a later line is not read.
  dir_.put("config.ini", "[GAMEPADMAP]\ncontrols = A, B , X # note\nControls = Y, Y, Y\n");
  // The first list line wins, and the second, with its Y names, is not read. A, B and X fill the
  // first three positions, and row 3 keeps its default. The "# note" must not become part of X.
  reload_player_display(m, 1);
  EXPECT_STREQ(m->pad_labels[0][0], "A");
  EXPECT_STREQ(m->pad_labels[0][2], "X");
  EXPECT_STREQ(m->pad_labels[0][3], "D-Pad Right");

  // The stored dead zone is held to 0 to 100: 250 becomes 100 and -5 becomes 0, while 35 passes
  // unchanged. A section without the line gives 10.
  struct Case {
    const char* profile;
    int32_t deadzone;
  } cases[] = {{"Deadzone = 250\n", 100}, {"Deadzone = -5\n", 0}, {"", 10}, {"Deadzone = 35\n", 35}};
  std::strcpy(m->settings.pad_guid[0], "abcdef0123");
  for (const Case& c : cases) {
    dir_.put("config.ini", std::string("[controller.ABCDEF0123]\n") + c.profile + "Name = Blue Pad\n" +
                               "Controls = Lb, Rb\n");
    // 50 matches none of the expected results, so a case that left the old value in place would
    // fail, above all the one without a Deadzone line.
    m->settings.deadzone[0] = 50;
    launcher_binds_apply_snes_pad_profile(m, 1);
    EXPECT_EQ(m->settings.deadzone[0], c.deadzone) << c.profile;
    EXPECT_STREQ(m->pad_name[0], "Blue Pad") << "the section name matches in other capitals";
    EXPECT_STREQ(m->pad_labels[0][0], "L1") << "the stored list is put in force";
  }
}

TEST_F(BindsOps, InputIniPathsFollowTheKeybindsPath) {
  load(kSystemProfileDuravur, "settings.ini");
  EXPECT_STREQ(psx_input_ini_path(), "input.ini");
  EXPECT_STREQ(n64_input_ini_path(), "input.ini");
  // input.ini is placed in the folder of the latest keybinds path. Only the path text is checked,
  // so /a/b need not exist.
  load(kSystemProfileDuravur, "/a/b/settings.ini");
  EXPECT_STREQ(psx_input_ini_path(), "/a/b/input.ini");
}

// Players on the PSX profile and a table of plugged pads. The tests call the sync and launch
// functions directly and pass the number of pads, which decides how many slots of g_pads count as
// plugged in.
class PsxPadSources : public BindsOps {
 protected:
  LauncherModel* psx(int players) {
    LauncherModel* m = load(kSystemProfilePsx, "keybinds.ini");
    m->players = players;
    // All eight players ask for a controller, whatever the player count, so a player left without
    // one was passed over by the sync and not by the source setting.
    for (int p = 0; p < 8; ++p) m->settings.source[p] = 2;
    return m;
  }
  // The slot is blanked first so nothing of an earlier pad remains. The name and GUID must fit
  // their arrays, since strcpy does not check.
  static void plug(int slot, int32_t id, const char* name, const char* guid) {
    g_pads[slot] = LauncherPad{};
    g_pads[slot].instance_id = id;
    std::strcpy(g_pads[slot].name, name);
    std::strcpy(g_pads[slot].guid, guid);
  }
};

TEST_F(PsxPadSources, FallbackLabels) {
  char out[64];
  psx_fallback_pad_label("0300000045aa00000000000011223344", out);
  // The literal is split because the digits after \xA6 would otherwise be read as part of the hex
  // escape. A long GUID is cut to its last eight characters; a short one is shown whole, without
  // the ellipsis.
  EXPECT_STREQ(out, "Controller \xE2\x80\xA6" "11223344");
  psx_fallback_pad_label("abcde", out);
  EXPECT_STREQ(out, "Controller abcde");
  psx_fallback_pad_label(nullptr, out);
  EXPECT_STREQ(out, "Controller");
}

TEST_F(PsxPadSources, SyncSharesOnePadAndKeepsAnUnpluggedOne) {
  LauncherModel* m = psx(4);
  plug(0, 11, "Blue Pad", "guid-blue-000001");
  launcher_binds_sync_psx_pad_sources(m, 1);
  EXPECT_STREQ(m->settings.pad_guid[0], "guid-blue-000001");
  EXPECT_STREQ(m->settings.pad_guid[1], "guid-blue-000001") << "the only pad, though held, goes to player 2 too";
  EXPECT_EQ(m->pad_instance[1], 11);
  EXPECT_STREQ(m->settings.pad_guid[2], "") << "without the multitap players 3-8 are left alone";

  // The slot is still filled, but a count of 0 means that nothing is plugged in. Only the instance
  // is dropped; the GUID stays so that the pad can be recognised later.
  launcher_binds_sync_psx_pad_sources(m, 0);
  EXPECT_EQ(m->pad_instance[0], 0) << "unplugged";
  EXPECT_STREQ(m->settings.pad_guid[0], "guid-blue-000001");
  EXPECT_STREQ(m->pad_name[0], "Blue Pad") << "the remembered name stays";
  // The pad returns with a new instance id, 12 instead of 11, so the match has to be made by GUID.
  plug(0, 12, "Gamepad", "guid-blue-000001");
  launcher_binds_sync_psx_pad_sources(m, 1);
  EXPECT_EQ(m->pad_instance[0], 12) << "plugged back";
  EXPECT_STREQ(m->pad_name[0], "Blue Pad") << "\"Gamepad\" never overwrites a name";
}

TEST_F(PsxPadSources, WithoutPadsARememberedOneIsGiven) {
  // The pad is known only from this file: its GUID comes from the mapping section and the
  // [gamepads] list.
  dir_.put("input.ini", "[mapping.guid-red]\nname_custom = 0\n[gamepads]\nguid-red = Red Pad\n");
  LauncherModel* m = psx(2);
  // Player 2 is taken off the controller source, which leaves player 1 as the one to receive the
  // pad.
  m->settings.source[1] = 1;
  launcher_binds_sync_psx_pad_sources(m, 0);
  EXPECT_STREQ(m->settings.pad_guid[0], "guid-red") << file("input.ini");
  // The remembered pad is assigned but not plugged in, so there is no instance to point to.
  EXPECT_EQ(m->pad_instance[0], 0);
}

TEST_F(PsxPadSources, LaunchStoresOneProfilePerControllerPlayer) {
  LauncherModel* m = psx(2);
  // psx() gave all eight players a controller source; without this, players 3 to 8 would also ask
  // for one.
  for (int p = 2; p < 8; ++p) m->settings.source[p] = 0;
  plug(0, 11, "Blue Pad", "guid-blue-000001");
  plug(1, 12, "Green Pad", "guid-green-00002");
  m->settings.deadzone[0] = 150;
  m->settings.deadzone[1] = 20;
  // No sync is called first, so the launch step itself has to give the first pad to player 1 and
  // the second to player 2.
  launcher_binds_prepare_psx_launch(m, 2);
  const std::string ini = file("input.ini");
  // The searched text joins the section line and the next one, which ties each dead zone to its
  // own controller. 150 is stored as 100, and 20 stays as it is.
  EXPECT_NE(ini.find("[mapping.guid-blue-000001]\ndeadzone  = 100"), std::string::npos) << ini;
  EXPECT_NE(ini.find("[mapping.guid-green-00002]\ndeadzone  = 20"), std::string::npos) << ini;
  EXPECT_STREQ(m->pad_name[1], "Green Pad");
  // The profile is changed on the model without a new load, so pads, sources and paths stay the
  // same and only the profile can stop the write. The file is emptied first so that any write
  // would show.
  m->profile = &kSystemProfileDuravur;
  dir_.put("input.ini", "");
  launcher_binds_prepare_psx_launch(m, 2);
  EXPECT_EQ(file("input.ini"), "") << "other profiles store nothing";
}

}  // namespace
