// The README's facts for players stay true: the default keys it lists are
// the program's defaults, and it says where saves, slots, debug.ini and
// evidence live and where crash reports go.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "runner/app_config.h"
#include "runner/runner_test_util.h"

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
                           "`rom.cfg` twice: in the working folder and in the program's own\n  folder"})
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

}  // namespace
