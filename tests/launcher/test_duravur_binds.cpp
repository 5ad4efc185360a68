// The Duravur binding store: the runner's settings.ini sections, what a
// rebinding rewrites and what it leaves, and the texts the views show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binds_test_util.h"
#include "launcher/binds/binds_text.h"
#include "launcher/binds/duravur_binds.h"
#include "launcher_test_util.h"
#include "support/unreadable_file.h"

namespace {

// Checks the binding store through a real settings.ini in a scratch directory: a test writes text,
// loads it, edits through the bind or reset calls, then compares the file, the stored values and
// the display texts. The store and its path pointer are global, so SetUp and TearDown unload the
// store around every test to keep one test's bindings out of the next. Tests that never call
// load() start with no file on disk. Edits go to the file at once, so tests read it back without a
// separate save call.
class DuravurBinds : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.at("settings.ini");
    // The global borrows path_'s buffer, so path_ must not be reassigned while a test runs;
    // TearDown clears the pointer before the member is destroyed.
    g_launcher_keybinds_path = path_.c_str();
    duravur_binds_unload();
  }
  void TearDown() override {
    g_launcher_keybinds_path = nullptr;
    duravur_binds_unload();
  }
  void load(const std::string& text) {
    dir_.put("settings.ini", text);
    duravur_binds_load();
  }
  std::string file() { return dir_.get("settings.ini"); }

  FakeBindsHost host_;
  ScratchDir dir_;
  std::string path_;
  // Rows are indexed by button, the same index the bind calls take. Indices 0 to 11 are valid, so
  // 24 rows leave room to spare.
  char key_text_[24][32] = {};
  char pad_text_[24][32] = {};
};

TEST_F(DuravurBinds, WithoutAFileTheDefaultsShowAndTheFirstEditCreatesOneSection) {
  // Nothing was loaded and no file exists, so these texts come from the built-in defaults.
  duravur_display_player(1, key_text_, pad_text_);
  EXPECT_STREQ(key_text_[0], "Up");
  EXPECT_STREQ(key_text_[4], "Z");
  EXPECT_STREQ(key_text_[7], "Return");
  EXPECT_STREQ(pad_text_[0], "dpup");
  EXPECT_STREQ(pad_text_[4], "b");
  EXPECT_STREQ(pad_text_[11], "back");
  duravur_display_player(2, key_text_, pad_text_);
  EXPECT_STREQ(key_text_[6], ",");
  EXPECT_STREQ(key_text_[7], "Right Shift");
  // Players 3 and 4 default to pad bindings without keys, while player 5 has neither, hence the
  // split expectation for the pad text.
  for (int player : {3, 4, 5}) {
    duravur_display_player(player, key_text_, pad_text_);
    EXPECT_STREQ(key_text_[0], "(unbound)") << player;
    EXPECT_STREQ(pad_text_[0], player <= 4 ? "dpup" : "(unbound)") << player;
  }

  // Button 4 is A and 20 is SDL's scancode for Q. This single edit must store the complete
  // section, not just the changed key.
  EXPECT_EQ(duravur_bind_key(1, 4, 20, key_text_), 1);
  EXPECT_STREQ(key_text_[4], "Q");
  const std::vector<std::string> lines = lines_of(file());
  // One header, 12 key lines and 12 pad lines: keys occupy indices 1 to 12 and pads 13 to 24, so
  // button n is at 1 + n or 13 + n.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "[input.p1]");
  EXPECT_EQ(lines[1], "key.Up = 82");
  EXPECT_EQ(lines[5], "key.A = 20");
  EXPECT_EQ(lines[12], "key.Mode = 42");
  EXPECT_EQ(lines[13], "pad.Up = button:11");
  EXPECT_EQ(lines[24], "pad.Mode = button:4");
}

TEST_F(DuravurBinds, ARebindingRewritesTheBindingLinesOnly) {
  const std::string before =
      "; the runner's file\n[video]\nwindow_scale = 3\n\n[input.p1]\ndevice = 3        ; both\n"
      "pad_type = 1\ndeadzone = 40\nkey.A = 29\n  key.B\t= 27\n\n[input.p2]\nkey.A = 17\n";
  load(before);
  EXPECT_EQ(duravur_bind_key(1, 4, 20, key_text_), 1);
  const std::vector<std::string> lines = lines_of(file());
  // Both existing bindings keep their position, but key.B loses its indent and tab because binding
  // lines are written afresh. Settings such as device keep their spacing and trailing comment.
  const std::vector<std::string> head(lines.begin(), lines.begin() + 10);
  EXPECT_EQ(head, (std::vector<std::string>{"; the runner's file", "[video]", "window_scale = 3", "",
                                            "[input.p1]", "device = 3        ; both", "pad_type = 1", "deadzone = 40",
                                            "key.A = 20", "key.B = 27"}));
  // The 22 missing lines follow the last binding line in button order; the
  // blank line and player 2's section stay after them.
  ASSERT_EQ(lines.size(), 10u + 22u + 3u);
  EXPECT_EQ(lines[10], "key.Up = 82");
  EXPECT_EQ(lines[31], "pad.Mode = button:4");
  EXPECT_EQ(lines[32], "");
  EXPECT_EQ(lines[33], "[input.p2]");
  EXPECT_EQ(lines[34], "key.A = 17");
}

TEST_F(DuravurBinds, ReaderAndWriterTakeNamesExactly) {
  // Near misses and valid lines are mixed: a header and a key in the wrong case, a commented-out
  // key, and a valid key with uneven spacing. Only key.Down and key.Right should take effect.
  load("[Input.P1]\nkey.A = 5\n[input.p1]\nkey.up = 9\nkey.Down = 9\n# key.Left = 9\nkey.Right= 9 \n");
  // duravur_key and duravur_pad count players from 0, while the bind, reset and display calls
  // count from 1. Index 0 here is the player that the edit below calls 1.
  EXPECT_EQ(duravur_key(0, 0), 82) << "key.up is not key.Up";
  EXPECT_EQ(duravur_key(0, 1), 9);
  EXPECT_EQ(duravur_key(0, 2), 80);
  EXPECT_EQ(duravur_key(0, 3), 9);
  EXPECT_EQ(duravur_key(0, 4), 29) << "[Input.P1] is not player 1's section";
  // A null text table is accepted when the caller needs no refreshed view. The edit must add a
  // proper key.Up line and leave the lower-case key.up alone.
  duravur_bind_key(1, 0, 26, nullptr);
  const std::string text = file();
  EXPECT_NE(text.find("[Input.P1]\nkey.A = 5\n"), std::string::npos);
  EXPECT_NE(text.find("key.up = 9\n"), std::string::npos);
  EXPECT_NE(text.find("key.Up = 26\n"), std::string::npos);
}

TEST_F(DuravurBinds, PadBindingsAxesAndUnbinding) {
  // After player and button come kind, index and direction: kind 2 is an axis, 1 a button and 0
  // unbound. Axis 1 with direction -1 shows as lefty- and is stored as axis:1:-.
  duravur_bind_pad(1, 4, 2, 1, -1, pad_text_);
  EXPECT_STREQ(pad_text_[4], "lefty-");
  // Only the sign of the direction matters: 7 is written as + and comes back from the file as 1.
  duravur_bind_pad(1, 5, 2, 0, 7, pad_text_);
  EXPECT_STREQ(pad_text_[5], "leftx+");
  duravur_bind_pad(1, 6, 0, 0, 0, pad_text_);
  EXPECT_STREQ(pad_text_[6], "(unbound)");
  const std::string text = file();
  EXPECT_NE(text.find("pad.A = axis:1:-\n"), std::string::npos);
  EXPECT_NE(text.find("pad.B = axis:0:+\n"), std::string::npos);
  EXPECT_NE(text.find("pad.C = none\n"), std::string::npos);
  // Reloading makes the checks below read the values parsed from the written text rather than
  // those left in memory by the edits.
  duravur_binds_load();
  EXPECT_EQ(duravur_pad(0, 4).direction, -1);
  EXPECT_EQ(duravur_pad(0, 6).kind, 0);
  EXPECT_EQ(duravur_pad(0, 5).direction, 1);
}

TEST_F(DuravurBinds, OnlyPlayersOneAndTwoAreEdited) {
  for (int player : {0, 3, 4}) EXPECT_EQ(duravur_bind_key(player, 0, 4, nullptr), 0) << player;
  EXPECT_EQ(duravur_bind_key(1, 12, 4, nullptr), 0);
  EXPECT_EQ(duravur_bind_pad(2, -1, 1, 0, 0, nullptr), 0);
  // Refused edits must not create the file as a side effect.
  EXPECT_FALSE(std::filesystem::exists(path_));
  load("[input.p3]\nkey.A = 44\n");
  duravur_display_player(3, key_text_, pad_text_);
  EXPECT_STREQ(key_text_[4], "Space") << "player 3 is shown from its section";
}

TEST_F(DuravurBinds, ResetPutsTheRunnerDefaultsBack) {
  load("[input.p2]\nkey.A = 4\npad.A = axis:2:-\n");
  // Reset replaces both the key and the pad binding, refreshes the texts and saves, so the old
  // values are gone from memory and file alike.
  EXPECT_EQ(duravur_reset_player(2, key_text_, pad_text_), 1);
  EXPECT_EQ(duravur_key(1, 4), 17);
  EXPECT_STREQ(key_text_[4], "N");
  EXPECT_STREQ(pad_text_[4], "b");
  EXPECT_NE(file().find("key.A = 17\n"), std::string::npos);
}

TEST_F(DuravurBinds, NumbersThatDoNotParseAreNotedAndKeepTheirValue) {
  testing::internal::CaptureStderr();
  load("[input.p1]\nkey.A = 12x\nkey.B = \nkey.C = 600\n");
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(duravur_key(0, 4), 29) << "12x keeps the default";
  EXPECT_EQ(duravur_key(0, 5), 27) << "an empty value keeps the default";
  EXPECT_EQ(duravur_key(0, 6), 600) << "numbers are taken as they are";
  EXPECT_NE(err.find("[launcher] " + path_ + ":2: key.A"), std::string::npos) << err;
  EXPECT_NE(err.find(path_ + ":3: key.B"), std::string::npos) << err;
  // Two newlines mean one note per rejected value and none for 600.
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  duravur_display_player(1, key_text_, pad_text_);
  EXPECT_STREQ(key_text_[6], "(unbound)") << "a code SDL cannot name";
}

// Only the forms the store writes are read; any other pad value is unbound,
// noted once with its file and line, and a rewrite stores "none" for it.
TEST_F(DuravurBinds, PadValuesOfNoWrittenFormAreUnboundAndNoted) {
  struct Case {
    const char* value;
    VantorLauncherHostPad pad;
    // Tells a deliberate "none" from a malformed value: both end up unbound, but only the
    // malformed one is reported.
    bool noted;
  } cases[] = {
      {"button:7", {1, 7, 0}, false}, {"axis:2:-", {2, 2, -1}, false}, {"axis:12:+", {2, 12, 1}, false},
      {"none", {0, 0, 0}, false},     {"axis:9:?", {0, 0, 0}, true},   {"axis:9", {0, 0, 0}, true},
      {"axis:x:+", {0, 0, 0}, true},  {"button:x", {0, 0, 0}, true},   {"button:3 ", {1, 3, 0}, false},
      {"dpup", {0, 0, 0}, true},      {"", {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("pad.A = ") + c.value);
    testing::internal::CaptureStderr();
    load(std::string("[input.p1]\nkey.A = 29\npad.A = ") + c.value + "\n");
    const std::string err = testing::internal::GetCapturedStderr();
    const VantorLauncherHostPad got = duravur_pad(0, 4);
    EXPECT_EQ(got.kind, c.pad.kind);
    EXPECT_EQ(got.index, c.pad.index);
    EXPECT_EQ(got.direction, c.pad.direction);
    // The note quotes the trimmed value, so an empty one appears as a bare pair of quotes.
    // Comparing the whole output also catches a repeated or extra note.
    const std::string line = "[launcher] " + path_ + ":3: pad.A = \"" + binds_trim(c.value) +
                             "\" is not a pad binding; the button is unbound\n";
    EXPECT_EQ(err, c.noted ? line : "");
    duravur_display_player(1, key_text_, pad_text_);
    if (c.pad.kind == 0) {
      EXPECT_STREQ(pad_text_[4], "(unbound)");
    }
    // Rebinding another row rewrites the section with what was read.
    ASSERT_EQ(duravur_bind_key(1, 0, 26, nullptr), 1);
    // This holds for "none" as well as for malformed values, so a bad text does not survive the
    // rewrite.
    if (c.pad.kind == 0) {
      EXPECT_NE(file().find("pad.A = none\n"), std::string::npos) << file();
    }
  }
}

TEST_F(DuravurBinds, LongLinesStayWholeThroughARewrite) {
  // The line is 1507 characters long, so a reader that cut lines at a smaller fixed buffer would
  // split it and shift key.A away from index 2.
  const std::string note = "note = " + std::string(1500, 'n');
  load("[input.p1]\n" + note + "\nkey.A = 29\n");
  duravur_bind_key(1, 4, 20, nullptr);
  const std::vector<std::string> lines = lines_of(file());
  EXPECT_EQ(lines[1], note);
  EXPECT_EQ(lines[2], "key.A = 20");
}

TEST_F(DuravurBinds, FilesThatCannotBeWrittenOrReadAreKept) {
  const std::string old = "[input.p1]\nkey.A = 29\n" + std::string(5000, ';') + "\n";
  load(old);
  EXPECT_EQ(write_under_size_limit([] { return duravur_bind_key(1, 4, 20, nullptr); }), 0 + 2 * 1);
  // A failed save must leave the previous content byte for byte, not a truncated file.
  EXPECT_EQ(file(), old);
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    ASSERT_TRUE(make_unreadable(k, path_));
    testing::internal::CaptureStderr();
    duravur_binds_load();
    // 29 is both the default and the value in the original file, so this check alone does not tell
    // which of them supplied it.
    EXPECT_EQ(duravur_key(0, 4), 29);
    // The edit is refused, yet the text table is still refilled. It shows Z, the stored binding,
    // rather than the Q that was asked for.
    EXPECT_EQ(duravur_bind_key(1, 4, 20, key_text_), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(duravur_key(0, 4), 29) << "the store keeps what the file holds";
    EXPECT_STREQ(key_text_[4], "Z") << "the view shows what is stored";
    EXPECT_NE(err.find(unreadable_reason(k)), std::string::npos) << err;
    EXPECT_NE(binds_save_error().find(path_), std::string::npos) << binds_save_error();
    EXPECT_NE(binds_save_error().find(unreadable_reason(k)), std::string::npos) << binds_save_error();
    // Saving over a file that could not be read would lose its content, so the refused edit has to
    // leave the path as it was.
    EXPECT_TRUE(unreadable_unchanged(k, path_));
  }
}

}  // namespace
