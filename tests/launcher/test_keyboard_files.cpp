// The keyboard binding files: the PSX, NES and generic layouts, their key
// names and aliases, and the files they create, regenerate or leave.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "binds_test_util.h"
#include "launcher/binds/binds_text.h"
#include "launcher/binds/keyboard_files.h"
#include "launcher_test_util.h"
#include "support/unreadable_file.h"

namespace {

// A result of 0 means no key, and it is the same for `None`, an empty name and an unknown one, so
// a caller can't tell a typing error from a key unbound on purpose. Mouse buttons and `lalt` are
// known to the PSX layout alone.
TEST(KeyboardFiles, KeyNamesAndAliasesPerLayout) {
  struct Case {
    const char* name;
    // The code expected from each layout's alias table for the same name.
    int32_t psx, nes, generic;
  };
  const Case cases[] = {
      {"X", 27, 27, 27},           {"left shift", 225, 225, 225}, {"enter", 40, 40, 40},
      {"ESC", 41, 41, 41},         {"lalt", 226, 0, 0},           {"Mouse2", 514, 0, 0},
      {"mouse6", 0, 0, 0},         {"rmb", 515, 0, 0},            {"None", 0, 0, 0},
      {"", 0, 0, 0},               {"backslash", 49, 49, 49},     {"nonsense", 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kb_name_to_scancode(c.name, KbAliases::kPsx), c.psx) << c.name;
    EXPECT_EQ(kb_name_to_scancode(c.name, KbAliases::kNes), c.nes) << c.name;
    EXPECT_EQ(kb_name_to_scancode(c.name, KbAliases::kGeneric), c.generic) << c.name;
  }
  // The second argument says whether mouse codes have names. Without it 514 reads as `None`, the
  // same text as for 0.
  EXPECT_EQ(kb_code_name(514, true), "Mouse2");
  EXPECT_EQ(kb_code_name(514, false), "None");
  EXPECT_EQ(kb_code_name(0, true), "None");
  EXPECT_EQ(kb_code_name(229, false), "Right Shift");
}

TEST(KeyboardFiles, PsxPrimaryAndAlternateRoundTrip) {
  ScratchDir dir;
  std::string text = "[player1]\ncross = X, Mouse2\nup = \n[player2]\n";
  // Gives player 2 a line for each PSX key, all of them empty but `l1 = , Q`, which has no primary
  // key and Q as its alternate.
  for (const char* key : kPsxKbKeyName) text += std::string(key) + " =" + (std::string(key) == "l1" ? " , Q" : "") + "\n";
  const std::string path = dir.put("keybinds.ini", text);
  vui_psx_binds_init(path.c_str());
  // The first index is the player counted from 0, the second the button: 6 is cross, 0 is up and 8
  // is l1.
  EXPECT_EQ(s_psx_binds[0][6], 27);
  EXPECT_EQ(s_psx_binds_alt[0][6], 514);
  // Player 1 still has a primary key on cross, so its empty `up` counts as a choice and stays at
  // 0. Player 2 below has no primary at all, which is what brings its defaults back.
  EXPECT_EQ(s_psx_binds[0][0], 0) << "an empty value unbinds";
  EXPECT_EQ(s_psx_binds[1][0], 82) << "a player whose keys are all empty gets the default primaries back";
  EXPECT_EQ(s_psx_binds_alt[1][8], 20) << "and keeps its alternates";
  EXPECT_EQ(s_psx_binds[2][4], 4) << "players the file leaves out keep the defaults";
  EXPECT_EQ(dir.get("keybinds.ini"), text) << "not rewritten";
  // Writes the tables as they now stand, so the checks below show what reading did to them: `up`
  // comes out as `None`, and player 2's l1 has Q twice, once from the defaults and once from the
  // file.
  ASSERT_EQ(psx_kb_write_ini(path.c_str()), 1);
  text = dir.get("keybinds.ini");
  EXPECT_NE(text.find("\n[player1]\nup        = None\n"), std::string::npos);
  EXPECT_NE(text.find("\ncross     = X, Mouse2\n"), std::string::npos);
  EXPECT_NE(text.find("\nselect    = Right Shift\n"), std::string::npos);
  EXPECT_NE(text.find("\nrs_right  = None\n\n[player2]"), std::string::npos);
  EXPECT_NE(text.find("\nl1        = Q, Q\n"), std::string::npos) << "l1's default primary and its alternate";
  // 136 lines in all, 26 of them for each of five players; a player's share includes its header
  // and the empty line before the next one.
  EXPECT_EQ(lines_of(text).size(), 6u + 5u * 26u);
}

// One key that marks the PSX layout, under a player section it knows, is enough to keep a file.
// `up` is no such mark, since the generic file has it too, but `l1` is. Section names are compared
// with their case, and player 6 lies outside the five players, so those two files count as
// foreign.
TEST(KeyboardFiles, PsxReplacesAFileOfAnotherLayout) {
  struct Case {
    const char* name;
    const char* text;
    bool replaced;
  };
  const Case cases[] = {
      {"generic file", "[player1]\na = X\nup = W\nl2 = Q\n", true},
      {"player 6 only", "[player6]\ncross = A\n", true},
      {"capital P", "[Player1]\ncross = A\n", true},
      {"one PSX key", "[player3]\nl1 = A\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    const std::string path = dir.put("keybinds.ini", c.text);
    vui_psx_binds_init(path.c_str());
    const std::string after = dir.get("keybinds.ini");
    EXPECT_EQ(after != c.text, c.replaced);
    if (c.replaced) {
      // rfind with position 0 can only match at the start, so this asks whether the new file
      // begins with that heading.
      EXPECT_EQ(after.rfind("# PSXVantor Keyboard Keybinds", 0), 0u);
      // l1 is back on Q, its default, so replacing the file also resets the keys in memory.
      EXPECT_EQ(s_psx_binds[0][8], 20);
    }
  }
}

TEST(KeyboardFiles, NesCameraKeysAreAddedOnceAndTheZapperReadsWords) {
  ScratchDir dir;
  // Has no `[camera]` section, so the first init must append one, after an empty line, and leave
  // the lines above as they are.
  const std::string path = dir.put("keybinds.ini", "[player1]\na = K\n[zapper]\nmouse = Yes\ncrosshair = on\n");
  vui_nes_binds_init(path.c_str());
  EXPECT_EQ(s_nes_binds[0][4], 14);
  EXPECT_EQ(s_nes_zapper_mouse, 1);
  EXPECT_EQ(s_nes_zapper_crosshair, 0) << "on is not a word for on";
  const std::string text = dir.get("keybinds.ini");
  EXPECT_NE(text.find("\n\n[camera]\nlook_up = Keypad 8\nlook_down = Keypad 2\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\ntoggle = Keypad 0\n"), std::string::npos);
  // The second init reads what the first one wrote. Were the keys added again, the file would grow
  // at each start.
  vui_nes_binds_init(path.c_str());
  EXPECT_EQ(dir.get("keybinds.ini"), text) << "a file with all 12 keys is not touched";

  dir.put("zapper.ini", "[Zapper]\nmouse = false\n[camera]\nzoom_in = Space\n");
  vui_nes_binds_init(dir.at("zapper.ini").c_str());
  // Had the section been accepted, `mouse = false` would have made this 0.
  EXPECT_EQ(s_nes_zapper_mouse, 1) << "[Zapper] is not the light-gun section";
  EXPECT_EQ(s_nes_camera_binds[6], 44);
}

TEST(KeyboardFiles, NesCreatesItsFileWhenMissing) {
  ScratchDir dir;
  const std::string path = dir.at("keybinds.ini");
  vui_nes_binds_init(path.c_str());
  const std::string text = dir.get("keybinds.ini");
  EXPECT_EQ(text.rfind("# NES Controller Keybinds\n", 0), 0u);
  EXPECT_NE(text.find("[player1]\na = Z\nb = X\nselect = \\\nstart = Return\nup = Up\n"), std::string::npos);
  EXPECT_NE(text.find("[player2]\na = K\nb = L\nselect = Right Shift\nstart = \\\n"), std::string::npos);
  EXPECT_NE(text.find("mouse = true\n# Show a crosshair"), std::string::npos);
  EXPECT_NE(text.find("[gamepad2]\na = a,b\nb = x,y\n"), std::string::npos);
  // The file offers two players only.
  EXPECT_EQ(text.find("[player3]"), std::string::npos);
}

// The generic file is always keybinds.ini of the working folder.
class GenericKeybinds : public ::testing::Test {
 protected:
  // Moves into the scratch folder, because init takes no path and would otherwise read or create
  // keybinds.ini wherever the tests run. The bindings are globals that outlive a test, so they are
  // set to the defaults as well.
  void SetUp() override {
    ASSERT_NE(getcwd(cwd_, sizeof cwd_), nullptr);
    ASSERT_EQ(chdir(dir_.root().c_str()), 0);
    vantorui_keybinds_defaults();
  }
  // Leaves the folder before `dir_` is destroyed, which happens after TearDown, and puts the
  // defaults back for the tests that follow.
  void TearDown() override {
    EXPECT_EQ(chdir(cwd_), 0);
    vantorui_keybinds_defaults();
  }
  ScratchDir dir_;
  char cwd_[4096];
};

TEST_F(GenericKeybinds, ReadsAliasesAndKeepsButtonsTheFileLeavesOut) {
  // Blanks around headers and keys are dropped and `R3` matches in capitals. `[player3]` must not
  // spill over into another player: its `a = Q` would show as 20 where 27 is expected for player
  // 1.
  dir_.put("keybinds.ini", "  [player1]  \n start = enter \nselect = None\nl = \n[player3]\na = Q\n[player2]\nR3 = Tab\n");
  testing::internal::CaptureStdout();
  vantorui_keybinds_init();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Loaded keybinds.ini\n");
  EXPECT_EQ(s_binds[0][6], 40);
  EXPECT_EQ(s_binds[0][7], 0);
  // An empty value unbinds, just as `None` does for select above.
  EXPECT_EQ(s_binds[0][4], 0);
  EXPECT_EQ(s_binds[0][0], 27) << "absent buttons keep their values";
  EXPECT_EQ(s_binds[1][15], 43);
}

TEST_F(GenericKeybinds, CreatesTheFileWhenMissing) {
  // The capture must begin before init, since the message is printed during the call.
  testing::internal::CaptureStdout();
  vantorui_keybinds_init();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "[Keybinds] Wrote keybinds.ini\n");
  const std::string text = dir_.get("keybinds.ini");
  EXPECT_EQ(text.rfind("# Controller Keybinds\n", 0), 0u);
  EXPECT_NE(text.find("\n[player1]\na       = X\nb       = Z\n"), std::string::npos);
  EXPECT_NE(text.find("\nselect  = Right Shift\n"), std::string::npos);
  EXPECT_NE(text.find("\nr3      = None\n\n[player2]\n"), std::string::npos);
}

TEST(KeyboardFiles, AFileThatCannotBeReadIsNotReplaced) {
  ScratchDir dir;
  const std::string path = dir.at("keybinds.ini");
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    ASSERT_TRUE(make_unreadable(k, path));
    testing::internal::CaptureStderr();
    // Both layouts get the same path in turn. Each must report the problem in one line, hence two
    // line ends in all, and neither may put its default file there.
    vui_psx_binds_init(path.c_str());
    vui_nes_binds_init(path.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unreadable_unchanged(k, path));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    // The failed read still leaves cross on X, so the player has working keys.
    EXPECT_EQ(s_psx_binds[0][6], 27);
  }
}

}  // namespace
