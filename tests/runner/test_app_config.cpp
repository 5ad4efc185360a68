// settings.ini: defaults, reader rules, the writer's exact output, keeping
// the sections other components own, migration, safe replacement and the
// last-ROM file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <functional>

#include "runner/app_config.h"
#include "runner/runner_game.h"
#include "runner/runner_test_util.h"
#include "support/unreadable_file.h"

namespace {

// Text goes in through a file in a private directory, the reader fills the global records
// g_app_config and g_input_map, and the tests compare those records and the captured stderr text
// with what is expected. In the other direction a save turns the records into a file whose text is
// compared. Because the records are global and the reader leaves alone what a file does not
// mention, they have to be put back to defaults before a load whose result is checked; the fixture
// does it once per test and the table loops once per row. Expected files are assembled from the
// pieces below, so a change to the written format has to be made there too.
const char* const kPadBlock =
    "pad.Up = button:11\npad.Down = button:12\npad.Left = button:13\npad.Right = button:14\n"
    "pad.A = button:1\npad.B = button:0\npad.C = button:2\npad.Start = button:6\n"
    "pad.X = button:3\npad.Y = button:9\npad.Z = button:10\npad.Mode = button:4\n";

// Builds the expected text of one input section. `port` counts from 1 as in the file, while
// g_input_map.port counts from 0. `keys` must hold at least 12 values in the order of `names`; the
// same order gives the indexes used in the tests, so key[7] is Start, key[11] is Mode and pad[4]
// is A.
std::string port_block(int port, int device, const std::vector<int>& keys) {
  static const char* names[] = {"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "X", "Y", "Z", "Mode"};
  std::string s = "[input.p" + std::to_string(port) + "]\n";
  s += "device = " + std::to_string(device) + "        ; 0 none, 1 keyboard, 2 gamepad, 3 both\n";
  s += "pad_type = 0      ; 0 = 3-button, 1 = 6-button\ndeadzone = 25\n";
  for (int i = 0; i < 12; ++i) s += std::string("key.") + names[i] + " = " + std::to_string(keys[i]) + "\n";
  return s + kPadBlock + "\n";
}

// settings.ini holding `text`, read into fresh defaults; what the reader said.
std::string load_from_text(const std::string& path, const char* text) {
  // The reset makes a value that survives the load a default and not a leftover of the previous
  // row. It comes before the capture, so the returned text covers the load alone. A load that
  // refuses a value must still return 1, since the file itself was read.
  reset_settings();
  write_file(path, text);
  testing::internal::CaptureStderr();
  const int loaded = app_config_load(path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(loaded, 1);
  return err;
}

// The file the runner writes for the default settings.
std::string default_file() {
  // Section order and blank lines matter here, because the tests compare the whole string with the
  // file's bytes.
  std::string s =
      "# duravurvantor launcher settings. Edited by the launcher;\n"
      "# hand-editable. SDL scancodes are numeric (see SDL_scancode.h).\n"
      "\n"
      "[meta]\nsettings_version = 2\n\n"
      "[video]\nwindow_scale = 2\nfullscreen = 0\nlinear_filter = 0\ninternal_scale = 1\nwidescreen = 0\n"
      "widescreen_cells = 8\npresentation_rate = 0\n\n"
      "[audio]\nvolume = 100\nfrequency = 48000\nbypass_filter = 0\n\n"
      "[launcher]\nskip_launcher = 0\n\n"
      "[rewind]\nenabled = 1\ndepth = 60\ninterval = 6\n\n"
      "[mods.widescreen]\nenabled = 1\naspect = fit\n\n"
      "[mods.diagnostics]\nenabled = 0\n\n";
  // Ports 1 and 2 take keyboard and gamepad (device 3) with their own scancodes; ports 3 to 6 take
  // the gamepad alone (device 2) and have 0 for all twelve keys. The pad lines are the same for
  // all six.
  s += port_block(1, 3, {82, 81, 80, 79, 29, 27, 6, 40, 4, 22, 7, 42});
  s += port_block(2, 3, {12, 14, 13, 15, 17, 16, 54, 229, 24, 18, 19, 56});
  for (int p = 3; p <= 6; ++p) s += port_block(p, 2, std::vector<int>(12, 0));
  return s;
}

// The game layer's sections as its own saver writes them.
const char* const kGameSections =
    "[mods.race60]\nenabled = 0\n\n[mods.hud]\nplacement = edges\n\n[mods.overscan]\nhidden = 1\n\n";

// Gives each test its own directory and default records. The directory goes away with the fixture
// object, so files from one test cannot reach the next.
class AppConfigTest : public ::testing::Test {
 protected:
  // Both the records and the game pointer are globals that outlive a test. With g_runner_game
  // null, runner_save_settings has no game saver left over from an earlier test to call.
  void SetUp() override {
    reset_settings();
    g_runner_game = nullptr;
  }
  // Looks for the ".tmp-" mark in file names of the test's own directory. It says nothing about
  // other places a test writes to, such as /dev.
  bool no_temp_files() const {
    for (const std::string& n : dir.names())
      if (n.find(".tmp-") != std::string::npos) return false;
    return true;
  }
  // Must stay declared before `path`: members are initialised in declaration order, and `path` is
  // built from this directory's name.
  TempDir dir;
  std::string path = dir.file("settings.ini");
};

TEST_F(AppConfigTest, DefaultsMatchTheirTables) {
  EXPECT_EQ(g_app_config.custom_widescreen, 1);
  EXPECT_EQ(g_app_config.custom_aspect, 0);
  EXPECT_EQ(g_input_map.port[1].key[7], 229);  // right Shift starts port 2
  // Indexes count from 0, so port[4] is the section [input.p5], and pad[11] below is the "pad.Mode
  // = button:4" line of the expected file.
  EXPECT_EQ(g_input_map.port[4].device, 2);
  EXPECT_EQ(g_input_map.port[4].key[0], 0);
  EXPECT_EQ(g_input_map.port[5].pad[11].index, 4);

  // A default aspect that is not recognised switches the custom widescreen off, where "fit" in
  // SetUp switched it on, and the refused word is named on stderr.
  testing::internal::CaptureStderr();
  app_config_set_defaults(&g_app_config, "stage");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_app_config.custom_widescreen, 0);
  EXPECT_NE(err.find("ignoring invalid video_default \"stage\""), std::string::npos);
}

TEST_F(AppConfigTest, FreshSaveIsExactlyTheFixedFormat) {
  ASSERT_EQ(app_config_save(path.c_str()), 1);
  EXPECT_EQ(read_file(path), default_file());
  EXPECT_TRUE(no_temp_files());
}

// A pointer to member lets one table check different settings. It reaches the int32_t fields of
// AppConfig but not the input map, which is why the later tables carry a function instead.
struct LoadCase {
  const char* text;
  int32_t AppConfig::*field;
  int32_t expected;
};

TEST_F(AppConfigTest, ReaderRules) {
  // Bad values do not all end the same way. window_scale 20 goes to the nearest end, 8;
  // internal_scale 65 goes back to 1, not to 64. For the widescreen and bypass_filter switches 2
  // means off, while for rewind 2 means on. The rewind row writes 0 first, so its result of 1 also
  // shows that the later of two equal keys wins.
  const LoadCase cases[] = {
      {"[audio]\nfrequency = 22050\n", &AppConfig::frequency, 48000},
      {"[audio]\nfrequency = 44100\n", &AppConfig::frequency, 44100},
      {"[video]\nfullscreen = 7\n", &AppConfig::fullscreen, 2},
      {"[video]\nfullscreen = -1\n", &AppConfig::fullscreen, 0},
      {"[video]\ninternal_scale = 0\n", &AppConfig::internal_scale, 1},
      {"[video]\ninternal_scale = 65\n", &AppConfig::internal_scale, 1},
      {"[video]\ninternal_scale = 4\n", &AppConfig::internal_scale, 4},
      {"[video]\npresentation_rate = 60\n", &AppConfig::presentation_rate, 0},
      {"[video]\npresentation_rate = -1\n", &AppConfig::presentation_rate, -1},
      {"[video]\nwindow_scale = 20\n", &AppConfig::window_scale, 8},
      {"[mods.widescreen]\naspect = adaptive\n", &AppConfig::custom_aspect, 0},
      {"[mods.widescreen]\naspect = 4:3\n", &AppConfig::custom_aspect, 0},
      {"[mods.widescreen]\naspect = 21:9\n", &AppConfig::custom_aspect, 2},
      {"[mods.widescreen]\nenabled = 2\n", &AppConfig::custom_widescreen, 0},
      {"[rewind]\nenabled = 0\nenabled = 2\n", &AppConfig::rewind_enabled, 1},
      {"[audio]\nbypass_filter = 2\n", &AppConfig::bypass_filter, 0},
      {"[audio]\nbypass_filter = 1\n", &AppConfig::bypass_filter, 1},
      {"  [audio]  \n\t volume\t=\t40 \r\n", &AppConfig::volume, 40},
      {"[audio]\nvolume = 40   ; quieter\n", &AppConfig::volume, 40},
      {"volume = 5\n[audio]\n", &AppConfig::volume, 100},           // before any section
      {"[Audio]\nvolume = 5\n", &AppConfig::volume, 100},           // unknown section
      {"[audio]\n[video\nvolume = 7\n", &AppConfig::volume, 7},     // "[" without "]" keeps the section
      {"[audio]\n# volume = 5\n; volume = 6\n", &AppConfig::volume, 100},
      {"[audio]\nvolume 5\n", &AppConfig::volume, 100},
      {"[launcher]\nskip_launcher = 3\n", &AppConfig::skip_launcher, 1},
  };
  for (const LoadCase& c : cases) {
    // Without this a row would start from the previous row's values; a row that expects the
    // default, such as the one for an unknown section, could then fail or pass for the wrong
    // reason.
    reset_settings();
    write_file(path, c.text);
    ASSERT_EQ(app_config_load(path.c_str()), 1);
    // `.*` binds less tightly than `.`, so c.field is fetched first and then applied to
    // g_app_config.
    EXPECT_EQ(g_app_config.*c.field, c.expected) << c.text;
  }
}

// A number outside the range its control offers becomes the nearest end of
// that range, with a line naming the file, line, key and the value used; the
// value written back is the one used.
TEST_F(AppConfigTest, OutOfRangeNumbersAreClampedAndNamed) {
  // `value` is a function because it has to be read after the load, and because it can reach
  // g_app_config and g_input_map alike. Line numbers in the messages count from 1 and include
  // blank lines, hence "3:" for the window_scale row with an empty line in it. The last two rows
  // sit exactly on the upper end of their range and must be accepted without a word.
  const struct {
    const char* text;
    std::function<int32_t()> value;
    int32_t used;
    const char* message;  // after "<path>:"
  } cases[] = {
      {"[audio]\nvolume = 1000\n", [] { return g_app_config.volume; }, 100, "2: volume = 1000 is outside 0..100; using 100"},
      {"[audio]\nvolume = -5\n", [] { return g_app_config.volume; }, 0, "2: volume = -5 is outside 0..100; using 0"},
      {"[video]\n\nwindow_scale = 50\n", [] { return g_app_config.window_scale; }, 8,
       "3: window_scale = 50 is outside 1..8; using 8"},
      {"[video]\nwindow_scale = 0\n", [] { return g_app_config.window_scale; }, 1,
       "2: window_scale = 0 is outside 1..8; using 1"},
      {"[video]\nfullscreen = 7\n", [] { return g_app_config.fullscreen; }, 2, "2: fullscreen = 7 is outside 0..2; using 2"},
      {"[video]\nlinear_filter = 9\n", [] { return g_app_config.linear_filter; }, 1,
       "2: linear_filter = 9 is outside 0..1; using 1"},
      {"[video]\nwidescreen = -1\n", [] { return g_app_config.widescreen; }, 0, "2: widescreen = -1 is outside 0..1; using 0"},
      {"[video]\nwidescreen_cells = 40\n", [] { return g_app_config.widescreen_cells; }, 16,
       "2: widescreen_cells = 40 is outside 0..16; using 16"},
      {"[launcher]\nskip_launcher = 3\n", [] { return g_app_config.skip_launcher; }, 1,
       "2: skip_launcher = 3 is outside 0..1; using 1"},
      {"[rewind]\ndepth = 1000\n", [] { return g_app_config.rewind_depth; }, 240, "2: depth = 1000 is outside 4..240; using 240"},
      {"[rewind]\ninterval = 0\n", [] { return g_app_config.rewind_interval; }, 1, "2: interval = 0 is outside 1..60; using 1"},
      {"[input.p1]\ndevice = 4\n", [] { return g_input_map.port[0].device; }, 3, "2: device = 4 is outside 0..3; using 3"},
      {"[input.p2]\npad_type = 2\n", [] { return g_input_map.port[1].pad_type; }, 1, "2: pad_type = 2 is outside 0..1; using 1"},
      {"[input.p6]\ndeadzone = 500\n", [] { return g_input_map.port[5].deadzone; }, 100,
       "2: deadzone = 500 is outside 0..100; using 100"},
      {"[audio]\nvolume = 100\n", [] { return g_app_config.volume; }, 100, nullptr},
      {"[video]\nwindow_scale = 8\n", [] { return g_app_config.window_scale; }, 8, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string err = load_from_text(path, c.text);
    EXPECT_EQ(c.value(), c.used);
    if (c.message) {
      // The whole of stderr is compared, so a second message for the same value would fail as well
      // as a missing one.
      EXPECT_EQ(err, "[config] " + path + ":" + c.message + "\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
  // Written back as used.
  reset_settings();
  // The value in the file is outside the range on purpose: the save has to write the 100 held in
  // memory, not copy the 1000 from the old text.
  write_file(path, "[audio]\nvolume = 1000\n");
  testing::internal::CaptureStderr();
  app_config_load(path.c_str());
  testing::internal::GetCapturedStderr();
  ASSERT_EQ(app_config_save(path.c_str()), 1);
  const std::string saved = read_file(path);
  EXPECT_NE(saved.find("[audio]\nvolume = 100\n"), std::string::npos) << saved;
}

// Every value the reader refuses or replaces gets one line naming the file,
// line and key, the load reports the file as corrected, and the file written
// afterwards holds the value in use: read again, it says nothing more.
TEST_F(AppConfigTest, RefusedValuesAreNamedAndWrittenBackAsUsed) {
  // Three outcomes are told apart. A bad key scancode or a value that is not a number keeps what
  // was there, so key.Up stays 82 and deadzone "7x" stays 25. A number past its range is clamped,
  // so deadzone -7 becomes 0. A value outside a fixed list falls back to one entry of it, as
  // frequency 22050 becomes 48000. Key scancodes 0 and 511 are the accepted ends.
  const struct {
    const char* text;
    std::function<int32_t()> value;
    int32_t used;
    const char* message;  // after "<path>:"; null when the value is taken as it is
  } cases[] = {
      {"[input.p1]\nkey.Up = -5\n", [] { return g_input_map.port[0].key[0]; }, 82,
       "2: key.Up = -5 is not a key scancode (0..511); value unchanged"},
      {"[input.p2]\nkey.Mode = 512\n", [] { return g_input_map.port[1].key[11]; }, 56,
       "2: key.Mode = 512 is not a key scancode (0..511); value unchanged"},
      {"[input.p1]\nkey.Up = 511\n", [] { return g_input_map.port[0].key[0]; }, 511, nullptr},
      {"[input.p1]\nkey.Up = 0\n", [] { return g_input_map.port[0].key[0]; }, 0, nullptr},
      // A pad value that is refused leaves the button unbound, as the
      // launcher's store reads it.
      {"[input.p1]\npad.A = button:99999\n", [] { return g_input_map.port[0].pad[4].kind; }, kPadNone,
       "2: pad.A = \"button:99999\" is not a valid binding (button:0..20, axis:0..5 with :+ or :-, or none); the "
       "button is unbound"},
      {"[input.p1]\npad.B = axis:6:+\n", [] { return g_input_map.port[0].pad[5].kind; }, kPadNone,
       "2: pad.B = \"axis:6:+\" is not a valid binding (button:0..20, axis:0..5 with :+ or :-, or none); the "
       "button is unbound"},
      {"[input.p1]\npad.A = axis:9:?\n", [] { return g_input_map.port[0].pad[4].kind; }, kPadNone,
       "2: pad.A = \"axis:9:?\" is not a valid binding (button:0..20, axis:0..5 with :+ or :-, or none); the "
       "button is unbound"},
      {"[input.p1]\npad.B = axis:5:-\n", [] { return g_input_map.port[0].pad[5].direction; }, -1, nullptr},
      {"[input.p1]\npad.C = button:20\n", [] { return g_input_map.port[0].pad[6].index; }, 20, nullptr},
      {"[input.p3]\ndeadzone = -7\n", [] { return g_input_map.port[2].deadzone; }, 0,
       "2: deadzone = -7 is outside 0..100; using 0"},
      {"[input.p3]\ndeadzone = 7x\n", [] { return g_input_map.port[2].deadzone; }, 25,
       "2: deadzone = \"7x\" is not a number; value unchanged"},
      {"[audio]\nfrequency = 22050\n", [] { return g_app_config.frequency; }, 48000,
       "2: frequency = \"22050\" is not one of 32000, 32040, 44100, 48000; using 48000"},
      {"[video]\ninternal_scale = 65\n", [] { return g_app_config.internal_scale; }, 1,
       "2: internal_scale = \"65\" is not one of 1..64; using 1"},
      {"[video]\npresentation_rate = 60\n", [] { return g_app_config.presentation_rate; }, 0,
       "2: presentation_rate = \"60\" is not one of 0, 120, 144, -1; using 0"},
      {"[video]\npresentation_rate = 144\n", [] { return g_app_config.presentation_rate; }, 144, nullptr},
      {"[mods.widescreen]\naspect = 4:3\n", [] { return g_app_config.custom_aspect; }, 0,
       "2: aspect = \"4:3\" is not one of fit, adaptive, 16:9, 21:9, 32:9 (0 is fit); using 0"},
      {"[mods.widescreen]\naspect = 32:9\n", [] { return g_app_config.custom_aspect; }, 3, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err = load_from_text(path, c.text);
    EXPECT_EQ(c.value(), c.used);
    EXPECT_EQ(err, c.message ? "[config] " + path + ":" + c.message + "\n" : "");
    // The flag must agree with the messages: set when a line was printed, clear when the value was
    // taken as it stood.
    EXPECT_EQ(app_config_corrected(), c.message ? 1 : 0);
    ASSERT_EQ(app_config_save(path.c_str()), 1);
    // Clears memory between the save and the second load, so the value checked next can only have
    // come from the file. For the refused pad.A row the reset brings back button:1, and the load
    // must turn it into unbound again from what was written.
    reset_settings();
    testing::internal::CaptureStderr();
    ASSERT_EQ(app_config_load(path.c_str()), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.value(), c.used) << "written back as used";
    EXPECT_EQ(err, "");
    EXPECT_EQ(app_config_corrected(), 0);
  }
}

TEST_F(AppConfigTest, MalformedNumberIsReportedWithFileAndLineAndKeepsTheValue) {
  write_file(path, "[audio]\nvolume = 5x\nfrequency = \n");
  testing::internal::CaptureStderr();
  app_config_load(path.c_str());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_app_config.volume, 100);
  EXPECT_EQ(g_app_config.frequency, 48000);
  EXPECT_NE(err.find(path + ":2: volume = \"5x\" is not a number"), std::string::npos) << err;
  EXPECT_NE(err.find(path + ":3: frequency"), std::string::npos) << err;
}

// Bad settings files: what the reader says (exactly), and whether a save then
// leaves the file's bytes as they were.
TEST_F(AppConfigTest, BadFilesAreReportedAndNeverReplacedByDefaults) {
  // One character past the longest line, then a setting: a reader that cut
  // the line anywhere would read the setting.
  const std::string long_comment = "# " + std::string(kSettingsLineMax - 1, 'x') + "volume = 7";
  // `what` names the row in a failure, because `text` can be thousands of characters long. A
  // volume of 100 in a row means the setting inside the ignored line had no effect. In the last
  // row "volume = 6" is 10 characters and the spaces fill the line up to kSettingsLineMax, so it
  // is still read and gives 6; the long comment starts with 2 + kSettingsLineMax - 1 characters,
  // already one too many.
  struct {
    const char* what;
    std::string text;
    int loaded;
    int volume;
    std::string message;  // "%s" stands for the path
  } cases[] = {
      {"511-character comment ending in a setting", "[audio]\n# " + std::string(499, 'x') + "volume = 7\n", 1, 100,
       ""},
      {"comment longer than a line may be", "[audio]\n" + long_comment + "\n", 1, 100,
       "[config] %s:2: line longer than 4096 characters; ignored\n"},
      {"setting longer than a line may be", "[audio]\nvolume = 5" + std::string(kSettingsLineMax, ' ') + "\n", 1,
       100, "[config] %s:2: line longer than 4096 characters; ignored\n"},
      {"line of exactly the longest length", "[audio]\nvolume = 6" + std::string(kSettingsLineMax - 10, ' ') + "\n",
       1, 6, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    reset_settings();
    write_file(path, c.text);
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_config_load(path.c_str()), c.loaded);
    std::string want = c.message;
    // The path is known only at run time, so the table holds a mark and it is filled in here. Rows
    // without a message have no mark and stay empty.
    if (size_t at = want.find("%s"); at != std::string::npos) want.replace(at, 2, path);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), want);
    EXPECT_EQ(g_app_config.volume, c.volume);
    // An overlong line is dropped on its own and does not count as a failed load, so a later save
    // stays allowed.
    EXPECT_EQ(app_config_load_error(), nullptr);
  }
  // Files that exist but cannot be read: reported with path and reason,
  // defaults kept, and no save replaces them. A FIFO is refused at once
  // (the alarm ends the test program if the reader waits on it).
  for (Unreadable k : kUnreadableKinds) {
    SCOPED_TRACE(unreadable_name(k));
    reset_settings();
    ASSERT_TRUE(make_unreadable(k, path));
    // 12 differs from the default of 100, so finding it again after the failed load shows that the
    // reader neither changed the records nor reset them itself.
    g_app_config.volume = 12;
    testing::internal::CaptureStderr();
    alarm(20);
    EXPECT_EQ(app_config_load(path.c_str()), 0);
    alarm(0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[config] cannot read " + path + ": " + unreadable_reason(k) +
                                                          "; using defaults, the file is left as it is\n");
    EXPECT_EQ(g_app_config.volume, 12);
    testing::internal::CaptureStderr();
    // The refusal depends on the load just before: the failed read is remembered, and the save
    // gives the same reason again and returns 0.
    EXPECT_EQ(app_config_save(path.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[config] not writing " + path + ": it could not be read (" +
                                                          unreadable_reason(k) + "); previous file retained\n");
    EXPECT_TRUE(unreadable_unchanged(k, path));
    EXPECT_TRUE(no_temp_files());
  }
  // Once a load reads a file again, saving works again.
  std::filesystem::remove(path);
  // An ordinary file now stands at the path, after the last unreadable kind was removed. Reading
  // it clears the remembered error, which is what lets the save below go through.
  write_file(path, "[audio]\nvolume = 40\n");
  ASSERT_EQ(app_config_load(path.c_str()), 1);
  EXPECT_EQ(app_config_load_error(), nullptr);
  EXPECT_EQ(app_config_save(path.c_str()), 1);
  EXPECT_NE(read_file(path).find("volume = 40\n"), std::string::npos);
}

TEST_F(AppConfigTest, InputSections) {
  // Key and section names are matched with their case. If "key.start" counted, Start would end as
  // 7 and not 99; if [INPUT.P1] counted, port 1's Up would be 5 and not 82. Port 7 does not exist,
  // so its section is not taken for any port. An axis without a side gets direction 1, as pad.A
  // shows.
  write_file(path,
             "[input.p2]\nkey.Start = 99\npad.A = axis:5\npad.B = axis:3:-\ndevice = 1\n"
             "key.start = 7\n[input.p7]\nkey.Up = 5\n[INPUT.P1]\nkey.Up = 5\n");
  app_config_load(path.c_str());
  const PortBinding& p2 = g_input_map.port[1];
  EXPECT_EQ(p2.key[7], 99);
  EXPECT_EQ(p2.device, 1);
  EXPECT_EQ(p2.pad[4].kind, kPadAxis);
  EXPECT_EQ(p2.pad[4].index, 5);
  EXPECT_EQ(p2.pad[4].direction, 1);
  EXPECT_EQ(p2.pad[5].direction, -1);
  EXPECT_EQ(g_input_map.port[0].key[0], 82);
}

TEST_F(AppConfigTest, PadTexts) {
  // For rows with ok = 0 the last three numbers are not looked at. The bare word "button" is
  // accepted and means unbound, while "button:" with nothing after the colon is an error. Buttons
  // carry direction 0, axes 1 or -1.
  struct {
    const char* text;
    int ok, kind, index, direction;
  } cases[] = {
      {"axis:5", 1, kPadAxis, 5, 1},   {"axis:5:-", 1, kPadAxis, 5, -1}, {"axis:5:+", 1, kPadAxis, 5, 1},
      {"button:3", 1, kPadButton, 3, 0}, {"button", 1, kPadNone, 0, 0},  {"none", 1, kPadNone, 0, 0},
      {"button:", 0, 0, 0, 0},          {"button:x", 0, 0, 0, 0},        {"axis:5x", 0, 0, 0, 0},
      // Only the buttons and axes a game controller has, and only "+" or "-" as the side.
      {"button:20", 1, kPadButton, 20, 0}, {"button:21", 0, 0, 0, 0},    {"button:-1", 0, 0, 0, 0},
      {"button:99999", 0, 0, 0, 0},     {"axis:0:-", 1, kPadAxis, 0, -1}, {"axis:6", 0, 0, 0, 0},
      {"axis:-1", 0, 0, 0, 0},          {"axis:5:x", 0, 0, 0, 0},        {"axis:5:", 0, 0, 0, 0},
  };
  for (auto& c : cases) {
    // No row expects a 9, so a 9 left in `kind` shows that a refused text did not touch the
    // binding.
    PadBinding b{9, 9, 9};
    EXPECT_EQ(app_config_parse_pad(c.text, &b), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_EQ(b.kind, 9) << "unchanged on error: " << c.text;
      continue;
    }
    EXPECT_EQ(b.kind, c.kind) << c.text;
    EXPECT_EQ(b.index, c.index) << c.text;
    EXPECT_EQ(b.direction, c.direction) << c.text;
  }
}

TEST_F(AppConfigTest, WrittenFileReadsBackToTheSameRecords) {
  // The values differ from the defaults and cover a plain number, a named aspect, a negative rate,
  // an axis with its side, an unbound button and a device, so a part that was not written or not
  // read would come back as its default.
  g_app_config.volume = 37;
  g_app_config.custom_aspect = 3;
  g_app_config.presentation_rate = -1;
  g_input_map.port[2].pad[1] = PadBinding{kPadAxis, 4, -1};
  g_input_map.port[3].pad[2] = PadBinding{kPadNone, 0, 0};
  g_input_map.port[0].device = 1;
  // Copies are taken before the save because the reset below wipes the globals.
  AppConfig want = g_app_config;
  InputMap want_map = g_input_map;
  ASSERT_EQ(app_config_save(path.c_str()), 1);
  reset_settings();
  ASSERT_EQ(app_config_load(path.c_str()), 1);
  // Comparing all the bytes also catches a field that this test did not set but that came back
  // changed.
  EXPECT_EQ(std::memcmp(&g_app_config, &want, sizeof want), 0);
  EXPECT_EQ(std::memcmp(&g_input_map, &want_map, sizeof want_map), 0);
  EXPECT_EQ(app_config_migrated(), 0);
  EXPECT_EQ(app_config_settings_version(), 2);
}

TEST_F(AppConfigTest, AdaptiveIsWrittenAsFit) {
  // "adaptive" is read as aspect 0, the same number as "fit", so the writer has one word for both
  // and the old one disappears at the next save.
  write_file(path, "[mods.widescreen]\naspect = adaptive\n");
  app_config_load(path.c_str());
  app_config_save(path.c_str());
  EXPECT_NE(read_file(path).find("[mods.widescreen]\nenabled = 1\naspect = fit\n"), std::string::npos);
}

TEST_F(AppConfigTest, VersionOneFileIsMigratedAndRewrittenKeepingOtherSections) {
  // A version-1 file: diagnostics on, the game layer's sections, a foreign
  // section with a comment, and a comment of the user's before the sections.
  std::string old =
      "# my notes\n"
      "[meta]\nsettings_version = 1\n\n"
      "[audio]\nvolume = 55\n\n"
      "[mods.diagnostics]\nenabled = 1\n\n" +
      std::string(kGameSections) + "[tools]\n; keep me\nanswer=42";
  // The last line of the text, "answer=42", has no newline at its end; the expected file below
  // keeps it that way.
  write_file(path, old);
  testing::internal::CaptureStderr();
  ASSERT_EQ(app_config_load(path.c_str()), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(app_config_migrated(), 1);
  // This is the version found in the file, not the one the next save will write.
  EXPECT_EQ(app_config_settings_version(), 1);
  // The file says enabled = 1, but a version-1 file does not keep that choice: diagnostics go off
  // and the user is told so on stderr.
  EXPECT_EQ(g_app_config.diagnostics, 0);
  EXPECT_NE(err.find("[config] migrating settings.ini: diagnostics are now opt-in\n"), std::string::npos);

  ASSERT_EQ(runner_save_settings(path.c_str()), 1);
  std::string want = default_file();
  // The user's note goes after the runner's own header and before [meta]. The sections the runner
  // does not own follow its last section, in their old order and with their text unchanged. The 12
  // in the next line is the length of "volume = 100".
  want.insert(want.find("[meta]"), "# my notes\n");
  want.replace(want.find("volume = 100"), 12, "volume = 55");
  want += std::string(kGameSections) + "[tools]\n; keep me\nanswer=42";
  EXPECT_EQ(read_file(path), want);

  // Saving again changes nothing.
  ASSERT_EQ(app_config_load(path.c_str()), 1);
  EXPECT_EQ(app_config_migrated(), 0);
  ASSERT_EQ(app_config_save(path.c_str()), 1);
  // The second save must not add the header, the note or the foreign sections a second time.
  EXPECT_EQ(read_file(path), want);
}

TEST_F(AppConfigTest, FileWithoutMetaIsMigratedSilentlyWhenDiagnosticsWereOff) {
  // A file without a version counts as old, so the migration flag is set, but nothing is printed
  // because no diagnostics setting had to be switched off.
  write_file(path, "[audio]\nvolume = 55\n");
  testing::internal::CaptureStderr();
  app_config_load(path.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(app_config_migrated(), 1);
}

TEST_F(AppConfigTest, MissingFileLeavesDefaultsAndNoMigration) {
  // A value other than the default shows that loading a missing file leaves the records as they
  // are.
  g_app_config.volume = 12;
  EXPECT_EQ(app_config_load(dir.file("absent.ini").c_str()), 0);
  EXPECT_EQ(g_app_config.volume, 12);
  EXPECT_EQ(app_config_migrated(), 0);
}

// Game layer stand-in for runner_save_settings: records that it ran and
// whether the runner's file was already complete.
int s_game_saves;
// [input.p6] is the last section the runner writes by default, so finding it means the runner's
// file was complete when the game layer was called. In the wrong order this returns 0.
int fake_options_save(const char* path) {
  ++s_game_saves;
  return read_file(path).find("[input.p6]") != std::string::npos;
}

TEST_F(AppConfigTest, RunnerSaveThenGameSaveAndNoGameSaveAfterAFailure) {
  RunnerGame game{};
  game.options_save = fake_options_save;
  g_runner_game = &game;
  // The counter is a global, so it is cleared here to count this test's calls alone.
  s_game_saves = 0;
  EXPECT_EQ(runner_save_settings(path.c_str()), 1);
  EXPECT_EQ(s_game_saves, 1);
  testing::internal::CaptureStderr();
  // Writing to /dev/full fails, and the counter must then stay at 1: the game layer is not asked
  // to save once the runner's own save has failed.
  EXPECT_EQ(runner_save_settings("/dev/full"), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_game_saves, 1);
  // `game` is a local, so the global pointer must not outlive this function.
  g_runner_game = nullptr;
}

TEST_F(AppConfigTest, FailedWritesKeepTheOldFile) {
  // A device as the settings file, a directory in the way, a missing
  // directory, a symbolic link into a missing directory.
  struct stat before;
  // Makes sure the device exists on this system before it is used as a target.
  ASSERT_EQ(stat("/dev/full", &before), 0);
  mkdir(dir.file("blocked.ini").c_str(), 0755);
  ASSERT_EQ(symlink(dir.file("missing/target.ini").c_str(), dir.file("link.ini").c_str()), 0);
  const std::string paths[] = {"/dev/full", dir.file("blocked.ini"), dir.file("missing/settings.ini"),
                               dir.file("link.ini")};
  for (const std::string& p : paths) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(app_config_save(p.c_str()), 0) << p;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[config] could not write " + p), std::string::npos) << err;
    // The line says once that the old file stays, in the store's words or
    // in its own.
    size_t said = 0;
    // Counts the places where any of the three wordings appears and adds them up. One "previous
    // file retained" gives 1; the same line followed by "left untouched" would give 2 and fail as
    // said twice.
    for (const char* words : {"previous file retained", "left untouched", "previous file kept"})
      for (size_t at = err.find(words); at != std::string::npos; at = err.find(words, at + 1)) ++said;
    EXPECT_EQ(said, 1u) << err;
  }
  struct stat after;
  ASSERT_EQ(stat("/dev/full", &after), 0);
  // A save that renamed a new file over the path would have turned the device into a regular file.
  EXPECT_TRUE(S_ISCHR(after.st_mode));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("blocked.ini")));
  EXPECT_TRUE(no_temp_files());
}

TEST_F(AppConfigTest, DiskFullDuringTheWriteKeepsTheOldFile) {
  // The old file carries a large section of another component, so the new
  // file cannot be written under a 4 KiB file-size limit.
  std::string old = default_file() + "[mods.big]\n" + std::string(8192, 'x') + "\n";
  write_file(path, old);
  // The file-size limit cannot be raised again once the hard limit is lowered without privilege,
  // so it is set in a child and the test program keeps its own.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Going over the limit sends this signal, which would end the child by default. Ignored, it
    // leaves the write to fail with an error that the save can report.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    g_app_config.volume = 1;
    // _exit leaves at once; returning would run the rest of the tests in the child as well and
    // delete the directory the parent still checks. Status 0 stands for a save that reported
    // failure, which is the wanted result.
    _exit(app_config_save(path.c_str()) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save should have reported failure";
  EXPECT_EQ(read_file(path), old);
  EXPECT_TRUE(no_temp_files());
}

TEST_F(AppConfigTest, ReloadPreservingModsKeepsTheFiveMemoryValues) {
  write_file(path,
             "[video]\nwindow_scale = 5\npresentation_rate = 144\n[audio]\nbypass_filter = 1\n"
             "[mods.widescreen]\nenabled = 1\naspect = 16:9\n[mods.diagnostics]\nenabled = 1\n"
             "[meta]\nsettings_version = 2\n");
  // These five are set in memory after the file is written, and the reload must keep them.
  // window_scale is the counterpart: it moves from its default of 2 to the file's 5, which shows
  // that the file really was read.
  g_app_config.custom_widescreen = 0;
  g_app_config.custom_aspect = 3;
  g_app_config.presentation_rate = 0;
  g_app_config.bypass_filter = 0;
  g_app_config.diagnostics = 1;
  app_config_reload_preserving_mods(path.c_str());
  EXPECT_EQ(g_app_config.window_scale, 5);
  EXPECT_EQ(g_app_config.custom_widescreen, 0);
  EXPECT_EQ(g_app_config.custom_aspect, 3);
  EXPECT_EQ(g_app_config.presentation_rate, 0);
  EXPECT_EQ(g_app_config.bypass_filter, 0);
  EXPECT_EQ(g_app_config.diagnostics, 1);
}

std::string s_configured;
// Starts at -1, which no expected call passes, so a hook that was not called cannot be mistaken
// for one called with 0.
int s_rate_calls = -1;
int fake_configure(const char* mode) {
  s_configured = mode;
  return 1;
}
void fake_rate(int on) { s_rate_calls = on; }

TEST_F(AppConfigTest, ApplyVideoHandsTheSettingsToTheHooks) {
  RunnerVideoHooks hooks{};
  hooks.configure = fake_configure;
  hooks.presentation_rate = fake_rate;
  // Null hooks must be accepted and do nothing.
  app_config_apply_video(nullptr);
  g_app_config.custom_aspect = 2;
  g_app_config.presentation_rate = 144;
  app_config_apply_video(&hooks);
  EXPECT_EQ(s_configured, "21:9");
  // The hook gets an on/off flag and not the rate, so 144 arrives as 1.
  EXPECT_EQ(s_rate_calls, 1);
  g_app_config.custom_widescreen = 0;
  g_app_config.presentation_rate = 0;
  app_config_apply_video(&hooks);
  // custom_aspect is still 2 here; with the widescreen switched off the mode is "off" whatever the
  // aspect.
  EXPECT_EQ(s_configured, "off");
  EXPECT_EQ(s_rate_calls, 0);
  g_app_config.custom_widescreen = 1;
  // 9 is not an aspect the settings know, and the mode falls back to "fit".
  g_app_config.custom_aspect = 9;
  app_config_apply_video(&hooks);
  EXPECT_EQ(s_configured, "fit");
}

TEST_F(AppConfigTest, LastRomFile) {
  std::string cfg = dir.file("rom-QD2.cfg");
  char buf[kRomCfgBufSize];
  // A missing file gives 0 and an empty string, so the caller finds a terminated buffer after a
  // failure too.
  EXPECT_EQ(rom_cfg_read(cfg.c_str(), buf), 0);
  EXPECT_STREQ(buf, "");
  // Both an empty and a null path are refused before anything is created, so an earlier entry
  // could not be wiped by having no path to write.
  EXPECT_EQ(rom_cfg_write(cfg.c_str(), ""), 0);
  EXPECT_EQ(rom_cfg_write(cfg.c_str(), nullptr), 0);
  EXPECT_FALSE(std::filesystem::exists(cfg));
  ASSERT_EQ(rom_cfg_write(cfg.c_str(), "/roms/game.bin"), 1);
  EXPECT_EQ(read_file(cfg), "/roms/game.bin\n");
  EXPECT_EQ(rom_cfg_read(cfg.c_str(), buf), 1);
  EXPECT_STREQ(buf, "/roms/game.bin");
  // Blanks and the carriage return at the ends are trimmed, the space inside the name stays, and
  // the second line is not read.
  write_file(cfg, " \t/roms/other game.bin \t\r\nsecond line\n");
  EXPECT_EQ(rom_cfg_read(cfg.c_str(), buf), 1);
  EXPECT_STREQ(buf, "/roms/other game.bin");
  write_file(cfg, "   \n");
  EXPECT_EQ(rom_cfg_read(cfg.c_str(), buf), 0);
  // A path longer than the buffer is refused whole, never cut to another path.
  write_file(cfg, "/roms/" + std::string(kRomCfgBufSize, 'r') + ".bin\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(rom_cfg_read(cfg.c_str(), buf), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[config] " + cfg + ": the path is longer than 599 characters; ignored\n");
  // `buf` held an earlier path, so a refused one must clear it or the caller could go on with the
  // old text.
  EXPECT_STREQ(buf, "");
  ASSERT_TRUE(make_unreadable(Unreadable::kFifo, cfg));
  testing::internal::CaptureStderr();
  // Opening a FIFO for reading can wait for a writer; the alarm ends the program after 20 seconds
  // if the reader does.
  alarm(20);
  EXPECT_EQ(rom_cfg_read(cfg.c_str(), buf), 0);
  alarm(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[config] cannot read " + cfg + ": not a regular file (a FIFO)\n");
}

TEST_F(AppConfigTest, ReplacementKeepsTheFileMode) {
  write_file(path, "[audio]\n");
  // 0600 is narrower than the usual mode of a new file, so a replacement that did not take over
  // the old mode would show.
  chmod(path.c_str(), 0600);
  ASSERT_EQ(app_config_save(path.c_str()), 1);
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The mask drops the file-type bits of st_mode and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

}  // namespace
