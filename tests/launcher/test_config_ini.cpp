// config.ini: the kSettings table, the reader and the writer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/ini_kv_write.h"
#include "launcher/shell/launcher_settings.h"
#include "launcher_test_util.h"

namespace {

// Settings as the runner would hand them over before config.ini is read.
LauncherSettings runner_settings() {
  // Fields not set below keep the value the empty braces give them; the reader table's "boolean 2
  // refused" row relies on this, expecting skip_launcher to still be 0 after its line is turned
  // down.
  LauncherSettings s{};
  s.output_method = 0;
  s.window_scale = 3;
  s.vsync_mode = 1;
  s.display_aspect = 2;
  s.audio_enabled = 1;
  s.audio_frequency = 48000;
  s.volume = 100;
  s.rewind_depth = 100;
  s.rewind_interval = 4;
  s.source[0] = 1;
  s.source[1] = 1;
  // The "shader of 512 bytes" row expects this text to survive, so the two must be changed
  // together.
  std::strcpy(s.shader_path, "old.glslp");
  return s;
}

// Pads head with blanks so that the line, newline included, takes exactly the given number of
// bytes: 2047 gives 2,046 characters and the newline. The head has to be shorter than that,
// because resize would cut it. The blanks sit after the value, where the reader drops them, so a
// padded "Volume = 40" still reads as 40.
std::string line_of(size_t bytes_with_newline, const std::string& head) {
  std::string line = head;
  line.resize(bytes_with_newline - 1, ' ');
  return line + "\n";
}

// A row holds the whole text of config.ini and a function that turns one setting into text, so
// numbers and strings are compared the same way. An adjust function, where given, changes the
// config before the file is read.
struct ReadCase {
  const char* name;
  std::string file;
  std::function<std::string(const LauncherSettings&)> field;
  std::string expected;
  std::function<void(LauncherConfig&)> adjust = nullptr;
};

// A refused line shows up as the runner's own value: volume stays 100, audio_frequency 48000,
// vsync_mode 1. When a value in runner_settings() changes, the rows that expect a refusal have to
// follow.
TEST(ConfigIni, ReaderTable) {
  auto vsync = [](const LauncherSettings& s) { return std::to_string(s.vsync_mode); };
  auto volume = [](const LauncherSettings& s) { return std::to_string(s.volume); };
  auto shader = [](const LauncherSettings& s) { return std::string(s.shader_path); };
  const std::string volume_55 = "[Sound]\nVolume = 55\n";
  // The length rows pin the limit on both sides: 2,047 bytes with the newline are read, 2,048 are
  // not. In "rest of a long line skipped" substr(0, 2047) takes the newline off the 2,048-byte
  // line, so "Volume = 43" is glued to its end; a result of 100 shows that the tail is not
  // mistaken for a line of its own.
  const std::vector<ReadCase> cases = {
      {"vsync false", "[Graphics]\nVSync = false\n", vsync, "2"},
      {"vsync yes", "[Graphics]\nVSync = yes\n", vsync, "1"},
      {"vsync adaptive", "[Graphics]\nVSync = ADAPTIVE\n", vsync, "3"},
      {"vsync without capability", "[Graphics]\nVSync = false\n", vsync, "1",
       [](LauncherConfig& c) { c.has_vsync_mode = 0; }},
      {"output method lower case", "[Graphics]\nOutputMethod = opengl\n",
       [](const LauncherSettings& s) { return std::to_string(s.output_method); }, "2"},
      {"display aspect word", "[Graphics]\nDisplayAspect = CRT\n",
       [](const LauncherSettings& s) { return std::to_string(s.display_aspect); }, "0"},
      {"comment after value", "[Sound]\nVolume = 40 # loud\n", volume, "40"},
      {"semicolon comment", "[Sound]\nVolume=41;x\n", volume, "41"},
      {"section and key in any case", "[ sound ]\n  VOLUME   =   42  \n", volume, "42"},
      {"number out of range", "[Sound]\nVolume = 101\n", volume, "100"},
      {"key outside its section", "[Graphics]\nVolume = 40\n", volume, "100"},
      {"section cleared by a bad header", "[Sound]\n[broken\nVolume = 40\n", volume, "100"},
      {"commented lines", "[Sound]\n# Volume = 40\n; Volume = 41\n", volume, "100"},
      {"trailing text on a number", "[Sound]\nAudioFreq = 44100x\n",
       [](const LauncherSettings& s) { return std::to_string(s.audio_frequency); }, "48000"},
      {"boolean as a number", "[Rewind]\nEnabled = 1\n",
       [](const LauncherSettings& s) { return std::to_string(s.rewind_enabled); }, "1"},
      {"boolean 2 refused", "[General]\nSkipLauncher = 2\n",
       [](const LauncherSettings& s) { return std::to_string(s.skip_launcher); }, "0"},
      {"player 2 source", "[Controller]\nSourceP2 = 2\n",
       [](const LauncherSettings& s) { return std::to_string(s.source[1]) + std::to_string(s.source[0]); }, "21"},
      {"text keeps comment characters", "[Controller]\nGuidP1 = 03000000#ab;cd\n",
       [](const LauncherSettings& s) { return std::string(s.pad_guid[0]); }, "03000000#ab;cd"},
      {"shader of 511 bytes", "[Graphics]\nShader = " + std::string(511, 's') + "\n", shader, std::string(511, 's')},
      {"shader of 512 bytes", "[Graphics]\nShader = " + std::string(512, 's') + "\n", shader, "old.glslp"},
      {"line of 2,047 bytes", "[Sound]\n" + line_of(2047, "Volume = 40"), volume, "40"},
      {"line of 2,048 bytes", "[Sound]\n" + line_of(2048, "Volume = 40"), volume, "100"},
      {"rest of a long line skipped", "[Sound]\n" + line_of(2048, "Volume = 40").substr(0, 2047) + "Volume = 43\n",
       volume, "100"},
      {"line after a long line", "[Sound]\n" + line_of(2048, "Volume = 40") + "Volume = 44\n", volume, "44"},
      {"last line without newline", "[Sound]\nVolume = 45", volume, "45"},
  };
  ScratchDir dir;
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.put("config.ini", c.file);
    LauncherConfig config = snes_config(path.c_str());
    // An empty std::function throws when called, so rows without an adjust function are passed
    // over here.
    if (c.adjust) c.adjust(config);
    // The settings are made anew for the row; a value read by the row before would otherwise look
    // like this row's result.
    LauncherSettings s = runner_settings();
    launcher_settings_read_ini(&s, &config);
    EXPECT_EQ(c.field(s), c.expected);
  }
}

TEST(ConfigIni, MissingFileChangesNothing) {
  ScratchDir dir;
  const std::string path = dir.at("absent.ini");
  LauncherConfig config = snes_config(path.c_str());
  LauncherSettings s = runner_settings();
  launcher_settings_read_ini(&s, &config);
  const LauncherSettings before = runner_settings();
  // Comparing the records as raw bytes also catches a change to a field that no test names.
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
}

// What the writer put in a fresh file, as "section/key=value" lines in file order.
std::vector<std::string> written(const std::string& path) {
  // A file that does not exist gives an empty list, because the stream fails to open and the first
  // getline ends the loop. Rows that expect nothing to be written rely on this.
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string section;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    if (line[0] == '[') {
      // For "[Sound]" the bracket is found at 6, so five characters from position 1 give "Sound".
      section = line.substr(1, line.find(']') - 1);
      continue;
    }
    // The first " = " splits the line, so a value that holds the same characters stays whole. In
    // "Volume = 40" it is found at 6, the key is the six characters before it and the value starts
    // at 9.
    const size_t eq = line.find(" = ");
    out.push_back(section + "/" + line.substr(0, eq) + "=" + line.substr(eq + 3));
  }
  return out;
}

// The edit is applied to a copy of the snapshot, and expected lists the lines that this difference
// alone must produce. An empty list means that the change is not written at all.
struct WriteCase {
  const char* name;
  std::function<void(LauncherSettings&)> edit;
  std::vector<std::string> expected;
  std::function<void(LauncherConfig&)> adjust = nullptr;
};

// The writer compares the current settings with the snapshot. A new source also writes its
// EnableGamepad line, true for 2 and false for 0. Changes with no valid form in the file are left
// out: a volume of 150, vsync_mode 4, or text with a line break, where "crt\n[x]" would otherwise
// add a section header to the file.
TEST(ConfigIniWriter, WritesOnlyWhatChanged) {
  const std::vector<WriteCase> cases = {
      {"unchanged", [](LauncherSettings&) {}, {}},
      {"boolean on", [](LauncherSettings& s) { s.ignore_aspect_ratio = 1; }, {"Graphics/IgnoreAspectRatio=1"}},
      {"boolean off", [](LauncherSettings& s) { s.audio_enabled = 0; }, {"Sound/EnableAudio=0"}},
      {"integer", [](LauncherSettings& s) { s.volume = 40; }, {"Sound/Volume=40"}},
      {"integer out of range", [](LauncherSettings& s) { s.volume = 150; }, {}},
      {"player 1 to gamepad",
       [](LauncherSettings& s) { s.source[0] = 2; },
       {"Controller/SourceP1=2", "GamepadMap/EnableGamepad1=true"}},
      {"player 2 to none",
       [](LauncherSettings& s) { s.source[1] = 0; },
       {"Controller/SourceP2=0", "GamepadMap/EnableGamepad2=false"}},
      {"output method", [](LauncherSettings& s) { s.output_method = 1; }, {"Graphics/OutputMethod=SDL-Software"}},
      {"display aspect", [](LauncherSettings& s) { s.display_aspect = 1; }, {"Graphics/DisplayAspect=8:7"}},
      {"vsync off", [](LauncherSettings& s) { s.vsync_mode = 2; }, {"Graphics/VSync=0"}},
      {"vsync adaptive", [](LauncherSettings& s) { s.vsync_mode = 3; }, {"Graphics/VSync=adaptive"}},
      {"vsync VRR has no word", [](LauncherSettings& s) { s.vsync_mode = 4; }, {}},
      {"vsync without capability",
       [](LauncherSettings& s) { s.vsync_mode = 2; },
       {},
       [](LauncherConfig& c) { c.has_vsync_mode = 0; }},
      {"text", [](LauncherSettings& s) { std::strcpy(s.shader_path, "crt.glslp"); }, {"Graphics/Shader=crt.glslp"}},
      {"text with a newline", [](LauncherSettings& s) { std::strcpy(s.shader_path, "crt\n[x]"); }, {}},
      {"text with a carriage return", [](LauncherSettings& s) { std::strcpy(s.renderer_name, "gl\r"); }, {}},
      {"text filling its field",
       [](LauncherSettings& s) { std::memset(s.pad_guid[0], 'a', sizeof s.pad_guid[0]); },
       {}},
      {"two fields in table order",
       [](LauncherSettings& s) {
         // The later table row is edited first on purpose: the expected list has WindowScale ahead
         // of Interval, so the order can't come from the order of the edits.
         s.rewind_interval = 8;
         s.window_scale = 4;
       },
       {"Graphics/WindowScale=4", "Rewind/Interval=8"}},
  };
  ScratchDir dir;
  const std::string path = dir.at("config.ini");
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the file of the previous row would still be there, and written() would report
    // its lines too.
    std::remove(path.c_str());
    LauncherConfig config = snes_config(path.c_str());
    if (c.adjust) c.adjust(config);
    const LauncherSettings snapshot = runner_settings();
    LauncherSettings now = snapshot;
    c.edit(now);
    launcher_settings_write_ini(&now, &snapshot, &config);
    EXPECT_EQ(written(path), c.expected);
  }
}

TEST(ConfigIniWriter, DefaultsToConfigIniInTheWorkingDirectory) {
  ScratchDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // With a null path the writer falls back to a relative name, so the working directory has to be
  // the scratch folder before the call.
  ASSERT_EQ(chdir(dir.root().c_str()), 0);
  LauncherConfig config = snes_config(nullptr);
  const LauncherSettings snapshot = runner_settings();
  LauncherSettings now = snapshot;
  now.volume = 10;
  launcher_settings_write_ini(&now, &snapshot, &config);
  EXPECT_EQ(written(dir.at("config.ini")), std::vector<std::string>{"Sound/Volume=10"});
  // The working directory belongs to the whole process; later tests need the old one back for
  // their relative paths.
  ASSERT_EQ(chdir(cwd), 0);
}

// The label is compared in any case but over its full length, so one trailing blank is enough to
// be refused. A null label and a null config both count as unsupported.
TEST(ConfigIni, OnlyTheSnesLabelKeepsAFile) {
  struct Case {
    const char* label;
    bool supported;
  };
  for (const Case& c : {Case{"SUPER NINTENDO", true}, Case{"super nintendo", true}, Case{"DURAVUR", false},
                        Case{"SUPER NINTENDO ", false}, Case{nullptr, false}}) {
    LauncherConfig config{};
    config.platform_label = c.label;
    EXPECT_EQ(launcher_settings_supported(&config), c.supported) << (c.label ? c.label : "(null)");
  }
  EXPECT_FALSE(launcher_settings_supported(nullptr));
}

TEST(ConfigIni, EqualAndTrim) {
  EXPECT_TRUE(equal("VSync", "vsync"));
  // The longer string is tried on either side, so a comparison that stops at the end of one
  // argument would fail one of the two checks.
  EXPECT_FALSE(equal("VSync", "vsync2"));
  EXPECT_FALSE(equal("VSync2", "vsync"));
  EXPECT_TRUE(equal("", ""));
  // Blanks, tabs and line ends go from both ends, while the two blanks inside the value stay.
  char text[] = " \t value  x \r\n";
  EXPECT_STREQ(trim(text), "value  x");
  char blank[] = " \t\n";
  EXPECT_STREQ(trim(blank), "");
}

TEST(ConfigIni, TableRowsPointAtTheirFields) {
  // Every row's target lies inside the record, and the player rows step by one element.
  for (const SettingRow& row : kSettings) {
    SCOPED_TRACE(row.key);
    EXPECT_LE(row.offset + row.size, sizeof(LauncherSettings));
    // Rows that are not text are stored as int32_t, booleans included, so a field of another width
    // would be read or written past its end.
    if (row.type != kSettingText) {
      EXPECT_EQ(row.size, sizeof(int32_t));
    }
  }
  // The numbers are positions in kSettings, so a row inserted ahead of them shifts these checks.
  // Rows 21 and 25 must point at the second player's element: 4 bytes into source and 40 bytes
  // into pad_guid.
  EXPECT_EQ(kSettings[21].offset, offsetof(LauncherSettings, source) + sizeof(int32_t));
  EXPECT_EQ(kSettings[25].offset, offsetof(LauncherSettings, pad_guid) + 40);
  EXPECT_EQ(kSettings[5].size, 512u);
  EXPECT_EQ(kSettings[9].size, 64u);
}

}  // namespace
