// The README's facts for players stay true: the default keys it lists are
// the program's defaults, and it says where saves, slots, debug.ini and
// evidence live and where crash reports go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "runner/app_config.h"
#include "runner/audio_capture.h"
#include "runner/diagnostics.h"
#include "runner/pacing.h"
#include "runner/runner_test_util.h"
#include "runtime/host_file.h"
#include "state/sram.h"

namespace {

std::string readme() {
  const char* source = std::getenv("QD2_SOURCE_DIR");
  return source ? read_file(std::string(source) + "/README.md") : std::string();
}

// How the README names a key (SDL scancode) and a controller button.
const std::map<int, std::string> kKeyWords = {
    {4, "A"},     {6, "C"},     {7, "D"},      {12, "I"},         {13, "J"},     {14, "K"},
    {15, "L"},    {16, "M"},    {17, "N"},     {18, "O"},         {19, "P"},     {22, "S"},
    {24, "U"},    {27, "X"},    {29, "Z"},     {40, "Return"},    {42, "Backspace"},
    {54, "comma"}, {56, "slash"}, {229, "right Shift"},
};
const std::map<int, std::string> kPadWords = {
    {0, "A"}, {1, "B"}, {2, "X"}, {3, "Y"}, {4, "Back"}, {6, "Start"}, {9, "left shoulder"}, {10, "right shoulder"},
};

std::string words(const std::vector<int>& buttons, bool pad, int port) {
  const PortBinding& b = g_input_map.port[port];
  if (buttons.size() == 4 && buttons[0] == 0) {  // the directions
    if (pad) return "d-pad";
    if (b.key[0] == 82 && b.key[1] == 81 && b.key[2] == 80 && b.key[3] == 79) return "arrow keys";
  }
  std::string out;
  for (int i : buttons) {
    const int code = pad ? b.pad[i].index : b.key[i];
    const auto& table = pad ? kPadWords : kKeyWords;
    auto it = table.find(code);
    out += (out.empty() ? "" : ", ") + (it == table.end() ? "<" + std::to_string(code) + ">" : it->second);
  }
  return out;
}

TEST(Readme, DefaultKeysAreTheProgramsDefaults) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  input_map_set_defaults(&g_input_map);
  struct {
    const char* label;
    std::vector<int> buttons;  // order of PortBinding::key
  } rows[] = {
      {"Up, Down, Left, Right", {0, 1, 2, 3}}, {"A", {4}}, {"B", {5}}, {"C", {6}}, {"Start", {7}},
      {"X, Y, Z, Mode (six-button pads)", {8, 9, 10, 11}},
  };
  for (auto& r : rows) {
    const std::string line = std::string("| ") + r.label + " | " + words(r.buttons, false, 0) + " | " +
                             words(r.buttons, false, 1) + " | " + words(r.buttons, true, 0) + " |\n";
    EXPECT_NE(text.find(line), std::string::npos) << "README lacks the row\n" << line;
  }
}

TEST(Readme, SaysWhereFilesLiveAndWhatRunsTheCartridge) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  for (const char* fact : {"`build/bin`", "`DURAVUR_USER_DIR`", "`.srm`", "`native_save_1.bin`", "`debug.ini`",
                           "`logs/`", "`last_error.log` in the working folder", "DURAVUR_USER_DIR=$HOME/",
                           "`rom.cfg`\n  twice: in the working folder and in the program's own folder"})
    EXPECT_NE(text.find(fact), std::string::npos) << fact;
  EXPECT_EQ(text.find("whole cartridge runs on the"), std::string::npos) << "translated routines run where they exist";
}

// The keys paragraph says how slots 7 and 8 load (F7 and F8 open the
// screens), debug.ini says which values stop the program, and the exit
// statuses are listed in one place.
TEST(Readme, SaysHowEverySlotLoadsAndListsTheExitStatuses) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  for (const char* fact : {"slots 7 and 8 load with Ctrl+F7 and\nCtrl+F8", "a `target_fps` it refuses stops the program",
                           "unknown `pacing`", "unknown `interlace_display`",
                           "only print that the sound trace is not part of this program", "### Exit status\n"})
    EXPECT_NE(text.find(fact), std::string::npos) << fact;
  EXPECT_EQ(text.find("F1-F9 load and"), std::string::npos) << "F7 and F8 do not load";
  const size_t statuses = text.find("### Exit status\n");
  ASSERT_NE(statuses, std::string::npos);
  const std::string section = text.substr(statuses, text.find("\n## ", statuses) - statuses);
  for (const char* status : {"\n- 0: ", "\n- 1: ", "\n- 2: ", "\n- 3: ", "`EXIT N` ends with N"})
    EXPECT_NE(section.find(status), std::string::npos) << status;
}

// A number as the README writes it: thousands separated by commas.
std::string with_commas(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

// The README with every run of blanks and line breaks as one space.
std::string readme_flowing() {
  std::string out;
  for (char c : readme()) {
    const bool blank = c == ' ' || c == '\n';
    if (blank && !out.empty() && out.back() == ' ') continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// What stops short in a long session is said with the program's own limits:
// how often cartridge RAM is stored while the game keeps changing it, the
// WAV format's size, the frame log's length, the frame statistics' ring.
TEST(Readme, SaysWhereLongSessionsMeetTheirLimits) {
  const std::string text = readme_flowing();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  const std::string facts[] = {
      "at least every " + std::to_string(kSramLongestWaitFrames / 60) + " seconds while the game keeps changing it",
      "A WAV file holds at most " + std::to_string((kWavMaxDataBytes + (1u << 29)) >> 30) + " GiB",
      "it ends with status 2 because the capture is not complete",
      "The frame log holds the first " + with_commas(kFrameLogFrames) + " frames only",
      "standard error says when it stops",
      "Only the last " + with_commas(kFrameStatsCapacity) + " frames",
      "a run that is killed writes nothing",
  };
  for (const std::string& fact : facts) EXPECT_NE(text.find(fact), std::string::npos) << fact;
}

// The table of files the program reads gives each the bound its reader
// keeps.
TEST(Readme, TheFilesReadAreListedWithTheirBounds) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  const auto size = [](uint64_t bytes) {
    return bytes >= (uint64_t(1) << 20) ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes >> 10) + " KiB";
  };
  const struct {
    const char* file;  // the start of its row
    uint64_t bound;
    const char* after;  // what follows the bound in its cell
  } rows[] = {
      {"| `settings.ini` |", kReadMaxSettings, " |"},
      {"| `rom-QD2.cfg` |", kReadMaxPathFile, " (one path) |"},
      {"| `annotations_from_disasm.csv` ", kReadMaxSymbols, " |"},
      {"| an input script ", kReadMaxScript, " |"},
      {"| the `*.toml` evidence files ", kReadMaxEvidence, " (more than the program writes in one"},
      {"| the launcher's pictures and fonts ", kReadMaxAsset, " each |"},
  };
  for (const auto& r : rows) {
    const size_t at = text.find(r.file);
    ASSERT_NE(at, std::string::npos) << r.file;
    const std::string row = text.substr(at, text.find('\n', at) - at);
    const std::string cell = "| " + size(r.bound) + r.after;
    EXPECT_NE(row.find(cell), std::string::npos) << row << "\nlacks " << cell;
  }
}

// The launcher's hand-back writes both rom.cfg files on every orderly end,
// not on Play alone: the README says so.
TEST(Readme, SaysEveryLauncherEndingWritesRomCfg) {
  const std::string text = readme_flowing();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  EXPECT_NE(text.find("When the launcher closes, by Play, by closing its window or by a signal, with a dump it "
                      "recognises chosen, it writes that dump's full path into `rom.cfg` twice"),
            std::string::npos);
  EXPECT_EQ(text.find("Play in the launcher, with a dump it recognises, writes"), std::string::npos)
      << "Play is not the only ending that writes rom.cfg";
}

// The launcher's page has no Quit button: the README says how it is closed
// and names no Quit that is not there.
TEST(Readme, SaysHowTheLauncherIsClosed) {
  const std::string text = readme_flowing();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  const std::string said[] = {
      "then press Play. The launcher's page has no Quit button: to leave without playing, close its window (the "
      "window manager's close button), which ends the program with status 0",
      "Play and closing the window store your choices in `settings.ini`",
      "or quit there (the program then ends with status 2)",
  };
  for (const std::string& s : said) EXPECT_NE(text.find(s), std::string::npos) << s;
  for (const char* wrong : {"Quit ends the program", "Play and Quit store", "by Play, Quit or closing",
                            "Quit in the menu or the launcher"})
    EXPECT_EQ(text.find(wrong), std::string::npos) << wrong;
}

// Where input scripts are described, the README says what a script may do
// and that only trusted scripts should be run.
TEST(Readme, SaysWhatAnInputScriptMayDo) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  const size_t at = text.find("- `--input-script FILE`");
  ASSERT_NE(at, std::string::npos);
  // The item's words, each run of spaces and line breaks as one space.
  std::string item;
  for (char c : text.substr(at, text.find("\n- ", at + 1) - at)) {
    const bool space = c == ' ' || c == '\n';
    if (!space || (!item.empty() && item.back() != ' ')) item += space ? ' ' : c;
  }
  for (const char* fact : {"`WRITE_RAM32`", "`DUMP_RAM`", "`OPTION`",
                           "Every relative path, `..` included, is taken from the data folder",
                           "a file name alone is in it", "`DUMP_RAM ../x.bin` writes `x.bin` in the folder above it",
                           "an absolute path is used as written", "writes memory and writes files where it says",
                           "run only scripts you trust", "as you would a shell script",
                           "stops the program before the window opens",
                           "a `DUMP_RAM` or `DUMP_VRAM` before it holds the memory from before the load",
                           "holds the memory or the picture as they stand at its own line",
                           "a `SCREENSHOT` after a load shows the loaded state's picture"})
    EXPECT_NE(item.find(fact), std::string::npos) << fact;
}

// The display a run needs: none named, or one named that cannot be opened,
// each ends the run with status 1 before anything opens.
TEST(Readme, SaysThatPlayingNeedsADisplayThatOpens) {
  const std::string text = readme();
  ASSERT_FALSE(text.empty()) << "QD2_SOURCE_DIR names the source tree";
  const size_t at = text.find("Playing needs a desktop session");
  ASSERT_NE(at, std::string::npos);
  // The paragraph's words, each run of spaces and line breaks as one space.
  std::string paragraph;
  for (char c : text.substr(at, text.find("\n\n", at) - at)) {
    const bool space = c == ' ' || c == '\n';
    if (!space || (!paragraph.empty() && paragraph.back() != ' ')) paragraph += space ? ' ' : c;
  }
  for (const char* fact :
       {"without `DISPLAY` or `WAYLAND_DISPLAY` the program says there is no display and exits with status 1",
        "when the display they name cannot be opened it says which and exits with status 1 too",
        "before the launcher, a file picker or the game opens",
        "a video driver chosen explicitly with `SDL_VIDEODRIVER` still runs"})
    EXPECT_NE(paragraph.find(fact), std::string::npos) << fact;
}

}  // namespace
