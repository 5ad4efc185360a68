// The built-in file browser view in headless Dear ImGui frames: listing and
// its order, row clicks, Up and Home, the confirm button of each mode with
// every message, overwrite arming, Cancel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "launcher/shell/pick_request.h"
#include "launcher/views/file_browser.h"
#include "headless_imgui.h"
#include "launcher_test_util.h"

#include <imgui_internal.h>

namespace {

namespace fs = std::filesystem;

class BrowserFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    if (home) saved_home_ = home;
    g_picker = BuiltinPickerState{};
  }
  void TearDown() override {
    g_picker = BuiltinPickerState{};
    saved_home_.empty() ? unsetenv("HOME") : setenv("HOME", saved_home_.c_str(), 1);
  }

  // Opens a browse on `folder` whose completion records its answers.
  void open(int mode, const std::string& folder, std::vector<std::string> filters = {}, const char* label = "") {
    PickRequest r;
    r.mode = mode;
    r.start_path = folder;
    r.filters = std::move(filters);
    r.filter_label = label;
    r.done = [this](const char* p) { answers_.push_back(p ? p : "<null>"); };
    open_builtin_picker(nullptr, std::move(r));
  }

  // One frame of the browser; `after` runs inside the same window.
  void frame(const std::function<void()>& after = {}) {
    ui_.frame([&] {
      if (g_picker.open) draw_builtin_rom_picker_contents(nullptr, ui_.theme, false);
      if (after) after();
    });
  }

  // Presses a button (or, with in_list, a row of the listing) by its label.
  // A text field that holds keyboard focus is let go first, as a mouse click would.
  void click(const std::string& label, bool in_list = false) {
    frame();
    frame([&] {
      ImGui::ClearActiveID();
      if (in_list) ImGui::BeginChild("##builtin_picker_entries", ImVec2(0, 300), true);
      ImGui::ActivateItem(ImGui::GetID(label.c_str()));
      if (in_list) ImGui::EndChild();
    });
    frame();
  }

  std::vector<std::string> labels(int mode, const std::string& folder) {
    std::vector<PickerEntry> entries;
    EXPECT_TRUE(builtin_picker_list(folder.c_str(), mode, &entries));
    std::vector<std::string> out;
    for (const PickerEntry& e : entries) out.push_back((e.is_dir ? "[Folder] " : "") + e.path.filename().string());
    return out;
  }

  HeadlessImGui ui_{ImVec2(1280, 900)};
  ScratchDir dir_;
  std::vector<std::string> answers_;
  std::string saved_home_;
};

TEST_F(BrowserFrames, ListingFoldersFirstThenByLowerCasedName) {
  fs::create_directories(dir_.at("list/zeta"));
  fs::create_directories(dir_.at("list/Alpha"));
  dir_.put("list/b.BIN", "b");
  dir_.put("list/A.bin", "a");
  dir_.put("list/notes.txt", "n");
  open(0, dir_.at("list"), {"*.bin"});
  EXPECT_EQ(labels(0, dir_.at("list")),
            (std::vector<std::string>{"[Folder] Alpha", "[Folder] zeta", "A.bin", "b.BIN"}));
  EXPECT_EQ(labels(2, dir_.at("list")), (std::vector<std::string>{"[Folder] Alpha", "[Folder] zeta"}));
  g_picker.filters.clear();
  EXPECT_EQ(labels(0, dir_.at("list")).size(), 5u);
  // Letter case plays no part in the order.
  fs::create_directories(dir_.at("case/Y"));
  fs::create_directories(dir_.at("case/x"));
  dir_.put("case/Zed.bin", "z");
  dir_.put("case/a.bin", "a");
  EXPECT_EQ(labels(0, dir_.at("case")), (std::vector<std::string>{"[Folder] x", "[Folder] Y", "a.bin", "Zed.bin"}));
  // Rows: a file row selects its full path, a folder row opens the folder.
  g_picker.filters = {"*.bin"};
  click("A.bin##" + dir_.at("list/A.bin"), true);
  EXPECT_EQ(std::string(g_picker.name), dir_.at("list/A.bin"));
  click("[Folder] Alpha##" + dir_.at("list/Alpha"), true);
  EXPECT_EQ(std::string(g_picker.folder), dir_.at("list/Alpha"));
  EXPECT_STREQ(g_picker.name, "");
}

TEST_F(BrowserFrames, LinksFollowTheirTargets) {
  fs::create_directories(dir_.at("l/real"));
  dir_.put("l/game.bin", "g");
  fs::create_directory_symlink(dir_.at("l/real"), dir_.at("l/to-folder"));
  fs::create_symlink(dir_.at("l/game.bin"), dir_.at("l/to-game.bin"));
  fs::create_symlink(dir_.at("l/missing"), dir_.at("l/broken.bin"));
  open(0, dir_.at("l"), {"*.bin"});
  EXPECT_EQ(labels(0, dir_.at("l")),
            (std::vector<std::string>{"[Folder] real", "[Folder] to-folder", "game.bin", "to-game.bin"}));
}

TEST_F(BrowserFrames, UnreadableFolderShowsItsMessageUnlessOneIsShown) {
  open(0, dir_.root());
  std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", dir_.at("missing").c_str());
  frame();
  EXPECT_STREQ(g_picker.message, "Unable to open this folder.");
  builtin_picker_set_message("Earlier message.");
  frame();
  EXPECT_STREQ(g_picker.message, "Earlier message.");
}

TEST_F(BrowserFrames, UpAndHome) {
  struct Case {
    const char* folder;
    const char* after_up;
  } cases[] = {{"/", "/"}, {"/usr/lib/", "/usr"}, {"/usr/lib", "/usr"}, {"/usr/./lib/../share", "/usr"}};
  for (const Case& c : cases) {
    open(0, dir_.root());
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", c.folder);
    builtin_picker_set_message("old");
    std::snprintf(g_picker.name, sizeof g_picker.name, "/x.bin");
    click("Up");
    EXPECT_STREQ(g_picker.folder, c.after_up) << c.folder;
    EXPECT_STREQ(g_picker.name, "") << c.folder;
  }
  setenv("HOME", dir_.root().c_str(), 1);
  std::snprintf(g_picker.folder, sizeof g_picker.folder, "/");
  click("Home");
  EXPECT_EQ(std::string(g_picker.folder), dir_.root());
  EXPECT_STREQ(g_picker.message, "");
}

// A browse that starts at a relative path (the content named relative to the
// working folder) keeps the folder's full path: a file picked from its list
// is confirmed as itself, not joined to the folder a second time, and Up
// goes to the folder above. A relative folder typed in goes up the same way.
TEST_F(BrowserFrames, ARelativeStartPicksFromItsOwnList) {
  fs::create_directories(dir_.at("work/roms"));
  dir_.put("work/roms/basic.bin", "b");
  dir_.put("work/roms/other.bin", "o");
  const fs::path saved = fs::current_path();
  ASSERT_EQ(chdir(dir_.at("work").c_str()), 0);
  open(0, "roms/other.bin", {"*.bin"}, "Duravur ROMs");
  EXPECT_EQ(std::string(g_picker.folder), dir_.at("work/roms"));
  EXPECT_EQ(std::string(g_picker.name), dir_.at("work/roms/other.bin")) << "the start file is preselected";
  std::vector<PickerEntry> entries;
  ASSERT_TRUE(builtin_picker_list(g_picker.folder, 0, &entries));
  ASSERT_EQ(entries.size(), 2u);
  click("basic.bin##" + entries[0].path.string(), true);
  EXPECT_EQ(std::string(g_picker.name), dir_.at("work/roms/basic.bin"));
  click("Use selected file");
  EXPECT_STREQ(g_picker.message, "");
  EXPECT_EQ(answers_, std::vector<std::string>{dir_.at("work/roms/basic.bin")});
  // Up from the folder it opened at, and from a relative folder typed in.
  for (const char* folder : {"", "roms"}) {
    open(0, "roms/other.bin", {"*.bin"});
    if (*folder) std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", folder);
    click("Up");
    EXPECT_EQ(std::string(g_picker.folder), dir_.at("work")) << folder;
  }
  ASSERT_EQ(chdir(saved.c_str()), 0);
}

TEST_F(BrowserFrames, SaveAsksBeforeOverwriting) {
  dir_.put("out.mcd", "old card");
  open(1, dir_.root(), {"*.mcd"});
  std::snprintf(g_picker.name, sizeof g_picker.name, "out.mcd");
  click("Save here");
  EXPECT_TRUE(g_picker.open);
  EXPECT_TRUE(g_picker.overwrite_armed);
  EXPECT_STREQ(g_picker.message, "That file already exists. Press Overwrite to replace it.");
  EXPECT_TRUE(answers_.empty());
  // Typing in the name field disarms it: the button reads "Save here" again.
  g_picker.focus_name = true;
  frame();
  frame();
  ImGui::GetIO().AddInputCharacter('2');
  frame();
  EXPECT_FALSE(g_picker.overwrite_armed);
  EXPECT_STRNE(g_picker.name, "out.mcd");
  click("Overwrite");
  EXPECT_TRUE(g_picker.open);  // no such button while disarmed
  std::snprintf(g_picker.name, sizeof g_picker.name, "out.mcd");
  click("Save here");
  click("Overwrite");
  EXPECT_FALSE(g_picker.open);
  EXPECT_EQ(answers_, std::vector<std::string>{dir_.at("out.mcd")});
}

TEST_F(BrowserFrames, ConfirmMessagesByMode) {
  fs::create_directories(dir_.at("sub"));
  dir_.put("sub/game.bin", "g");
  dir_.put("sub/notes.txt", "n");
  struct Case {
    const char* what;
    int mode;
    const char* label;
    std::string name, folder;
    const char* button;
    const char* message;  // null: the browse ends with `answer`
    std::string answer;
  } cases[] = {
      {"save, empty name", 1, "", "", dir_.root(), "Save here", "Type a file name to save as.", ""},
      {"save, folder name", 1, "", "sub/", dir_.root(), "Save here", "Type a file name to save as.", ""},
      {"save, missing folder", 1, "", dir_.at("nope/x.mcd"), dir_.root(), "Save here", "That folder does not exist.",
       ""},
      {"save, new file", 1, "", "sub/new.mcd", dir_.root(), "Save here", nullptr, dir_.at("sub/new.mcd")},
      {"save, absolute", 1, "", dir_.at("new.mcd"), dir_.at("sub"), "Save here", nullptr, dir_.at("new.mcd")},
      {"open, rejected, label", 0, "Duravur ROMs", dir_.at("sub/notes.txt"), dir_.root(), "Use selected file",
       "Select an existing file matching: Duravur ROMs", ""},
      {"open, rejected, no label", 0, "", dir_.at("sub/notes.txt"), dir_.root(), "Use selected file",
       "Select an existing file of the right type.", ""},
      {"open, missing", 0, "", dir_.at("sub/gone.bin"), dir_.root(), "Use selected file",
       "Select an existing file of the right type.", ""},
      {"open, folder", 0, "", dir_.at("sub"), dir_.root(), "Use selected file",
       "Select an existing file of the right type.", ""},
      {"open, good", 0, "", dir_.at("sub/game.bin"), dir_.root(), "Use selected file", nullptr,
       dir_.at("sub/game.bin")},
      {"folder, missing", 2, "", "", dir_.at("nope"), "Use this folder", "Open an existing folder first.", ""},
      {"folder, good", 2, "", "", dir_.at("sub"), "Use this folder", nullptr, dir_.at("sub")},
  };
  for (const Case& c : cases) {
    answers_.clear();
    open(c.mode, dir_.root(), {"*.bin", "*.mcd"}, c.label);
    std::snprintf(g_picker.name, sizeof g_picker.name, "%s", c.name.c_str());
    std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", c.folder.c_str());
    g_picker.message[0] = 0;
    click(c.button);
    if (c.message) {
      EXPECT_TRUE(g_picker.open) << c.what;
      EXPECT_STREQ(g_picker.message, c.message) << c.what;
      EXPECT_TRUE(answers_.empty()) << c.what;
    } else {
      EXPECT_FALSE(g_picker.open) << c.what;
      EXPECT_EQ(answers_, std::vector<std::string>{c.answer}) << c.what;
    }
  }
}

// A name typed into the name field lies in the folder the browser shows, in
// every mode that has the field, whatever the program's working folder holds.
TEST_F(BrowserFrames, TypedNameLiesInTheShownFolder) {
  SidecarFolders cwd;  // the process works in a folder of its own
  fs::create_directories(dir_.at("carts/sub"));
  dir_.put("carts/game.bin", "shown");
  dir_.put("carts/sub/deep.bin", "deep");
  dir_.put("carts/card.mcd", "old card");
  struct Case {
    const char* what;
    int mode;
    const char* typed;
    std::vector<std::string> in_working_folder;  // files of the same names there
    const char* message;                         // null: the browse ends with `answer`
    std::string answer;
  } cases[] = {
      {"open, listed file", 0, "game.bin", {}, nullptr, dir_.at("carts/game.bin")},
      {"open, same name in the working folder", 0, "game.bin", {"game.bin"}, nullptr, dir_.at("carts/game.bin")},
      {"open, only in the working folder", 0, "else.bin", {"else.bin"}, "Select an existing file matching: Carts",
       ""},
      {"open, sub-folder", 0, "sub/deep.bin", {}, nullptr, dir_.at("carts/sub/deep.bin")},
      {"save, new name, same name in the working folder", 1, "new.mcd", {"new.mcd"}, nullptr,
       dir_.at("carts/new.mcd")},
      {"save, name of a shown file", 1, "card.mcd", {}, "That file already exists. Press Overwrite to replace it.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    answers_.clear();
    for (const std::string& f : c.in_working_folder) cwd.work.put(f, "working folder");
    open(c.mode, dir_.at("carts"), {"*.bin", "*.mcd"}, "Carts");
    ASSERT_STREQ(g_picker.folder, dir_.at("carts").c_str());
    // Typed over the preselected text, as the user types it.
    g_picker.focus_name = true;
    frame();
    frame();
    ImGui::GetIO().AddInputCharactersUTF8(c.typed);
    frame();
    ASSERT_STREQ(g_picker.name, c.typed);
    click(c.mode == 0 ? "Use selected file" : "Save here");
    if (c.message) {
      EXPECT_TRUE(g_picker.open);
      EXPECT_STREQ(g_picker.message, c.message);
      EXPECT_TRUE(answers_.empty());
    } else {
      EXPECT_FALSE(g_picker.open);
      EXPECT_EQ(answers_, std::vector<std::string>{c.answer});
    }
    for (const std::string& f : c.in_working_folder) fs::remove(cwd.work.at(f));
  }
}

TEST_F(BrowserFrames, FolderFieldEnterChecksTheFolder) {
  open(2, dir_.root());
  std::snprintf(g_picker.folder, sizeof g_picker.folder, "%s", dir_.at("nowhere").c_str());
  frame([] { headless_activate_by_keyboard(ImGui::GetID("##builtin_picker_directory")); });
  frame();
  headless_press_enter([this] { frame(); });
  EXPECT_STREQ(g_picker.message, "That folder does not exist or cannot be opened.");
}

TEST_F(BrowserFrames, CancelAnswersNullOnce) {
  open(0, dir_.root());
  click("Cancel");
  EXPECT_FALSE(g_picker.open);
  EXPECT_EQ(answers_, std::vector<std::string>{"<null>"});
  frame();
  EXPECT_EQ(answers_.size(), 1u);
}

}  // namespace
