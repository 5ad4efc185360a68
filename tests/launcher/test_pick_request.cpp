// Pick requests and routing: desktop answers at once, failures move the same
// request to the built-in browser, the switch that forces the browser, the
// content and BIOS requests, folder URLs, and the browser's state (start
// folder, finishing, the file-name test).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/shell/content_select.h"
#include "launcher/shell/pick_request.h"
#include "picker_test_util.h"

namespace {

namespace fs = std::filesystem;

// Tests that push pick requests through the launcher's routing and read the result from the
// globals g_picker and g_native_picker_failed. A fake zenity, written as a one-line shell body,
// stands in for the desktop dialog; with none installed, or with the environment switch on, the
// request lands in g_picker. There it waits until builtin_picker_finish delivers a path, or null
// for a cancel, to the completion. Recorder logs those completions, so a test can tell an answer
// given during the call from one still pending.
template <typename F>
std::string stderr_of(F body) {
  ::testing::internal::CaptureStderr();
  // GoogleTest allows one stderr capture at a time, so the body must not call stderr_of itself.
  body();
  return ::testing::internal::GetCapturedStderr();
}

// A request whose completion records every call.
struct Recorder {
  std::vector<std::string> calls;  // "<null>" for a cancel
  // The completion keeps a pointer to this Recorder, so the Recorder must stay in place and alive
  // for as long as the request can still be answered.
  PickDone done() {
    // A cancel arrives as a null pointer, which a std::string must not be built from, hence the
    // marker text.
    return [this](const char* p) { calls.push_back(p ? p : "<null>"); };
  }
};

// Fills the fields the tests vary and leaves the rest, such as never_replace, at their defaults.
// Callers pass "" rather than null for an empty title or label.
PickRequest request(int mode, const char* title, std::vector<std::string> filters, const char* label,
                    const std::string& start, PickDone done) {
  PickRequest r;
  r.mode = mode;
  r.title = title;
  r.filters = std::move(filters);
  r.filter_label = label;
  r.start_path = start;
  r.done = std::move(done);
  return r;
}

TEST_F(FakePickers, FailingDesktopDialogHandsTheSameRequestToTheBrowser) {
  // Status 5 makes this a failure: the same program exiting with 1 is read as a cancel and opens
  // no browser.
  fake("zenity", "echo boom >&2; exit 5");
  scratch_.put("start.bin", "x");
  Recorder rec;
  const std::string err = stderr_of([&] {
    ui_pick(nullptr, request(0, "Pick it", {"*.bin"}, "Bins", scratch_.at("start.bin"), rec.done()));
  });
  // The log line joins the exit status with what the program wrote to stderr. The three escaped
  // bytes are a UTF-8 em dash.
  EXPECT_EQ(err,
            "[launcher] file picker: zenity exited 5; falling back to the built-in browser \xE2\x80\x94 boom\n");
  EXPECT_TRUE(g_native_picker_failed);
  EXPECT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "Pick it");
  EXPECT_EQ(g_picker.filters, std::vector<std::string>{"*.bin"});
  EXPECT_EQ(g_picker.filter_label, "Bins");
  EXPECT_STREQ(g_picker.name, scratch_.at("start.bin").c_str());
  // The failure must not reach the caller as a cancel, because the browser still owes the answer.
  EXPECT_TRUE(rec.calls.empty());
  // Frames later the browser answers through the same completion, once.
  builtin_picker_finish("/chosen.bin");
  EXPECT_EQ(rec.calls, std::vector<std::string>{"/chosen.bin"});
  EXPECT_FALSE(g_picker.open);
  // The first finish used up the completion, so a second one has nobody to call and the count
  // stays at 1.
  builtin_picker_finish("/again.bin");
  EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(FakePickers, DesktopAnswersAtOnce) {
  // Each row gives the mode, the script body and the calls expected by the time ui_pick returns.
  // Every row sends the filter *.bin, yet /cards/new.mcd passes in mode 1: the filter refuses a
  // name when opening a file, not when saving one.
  struct Case {
    int mode;
    const char* body;
    std::vector<std::string> calls;
  } cases[] = {
      {0, "exit 1", {"<null>"}},
      {0, "echo /roms/game.bin", {"/roms/game.bin"}},
      {0, "echo /roms/notes.txt", {"<null>"}},  // refused type: a cancel
      {1, "echo /cards/new.mcd", {"/cards/new.mcd"}},
      {2, "echo /mods", {"/mods"}},
      {2, "exit 1", {"<null>"}},
  };
  for (const Case& c : cases) {
    fake("zenity", c.body);
    Recorder rec;
    std::string err = stderr_of([&] { ui_pick(nullptr, request(c.mode, "", {"*.bin"}, "", "", rec.done())); });
    // A cancel and a refused type are ordinary answers, so neither logs a line nor marks the
    // desktop dialog as failed.
    EXPECT_EQ(err, "") << c.body;
    EXPECT_EQ(rec.calls, c.calls) << c.body;
    EXPECT_FALSE(g_picker.open) << c.body;
    EXPECT_FALSE(g_native_picker_failed) << c.body;
  }
  // A save that never replaces a file does not have zenity offer a replacement.
  for (const bool never_replace : {false, true}) {
    fake("zenity", "echo /cards/new.mcd");
    // The request has no completion, so the path the dialog returns must be dropped without a
    // call.
    PickRequest r = request(1, "", {"*.mcd"}, "", "", nullptr);
    r.never_replace = never_replace;
    ui_pick(nullptr, std::move(r));
    const std::vector<std::string> a = args("zenity");
    // Both sides are booleans: the option must be absent when never_replace is true and present
    // when it is false.
    EXPECT_EQ(std::find(a.begin(), a.end(), "--confirm-overwrite") == a.end(), never_replace);
  }
  // A mode the dialogs do not know counts as a failure.
  Recorder rec;
  ui_pick(nullptr, request(7, "", {}, "", "", rec.done()));
  EXPECT_TRUE(g_native_picker_failed);
  EXPECT_TRUE(g_picker.open);
  EXPECT_TRUE(rec.calls.empty());
}

TEST_F(FakePickers, SwitchForcesTheBuiltInBrowser) {
  fake("zenity", "echo /desktop.bin");
  // The switch is off when empty, "0", "false" or "FALSE"; another value turns it on. The
  // comparison is by exact spelling, so the mixed-case "False" forces the browser.
  struct Case {
    const char* value;
    bool forced;
  } cases[] = {{"1", true},     {"true", true},   {"yes", true}, {"False", true},
               {"0", false},    {"false", false}, {"FALSE", false}, {"", false}};
  for (const Case& c : cases) {
    setenv("VANTOR_UI_BUILTIN_FILE_PICKER", c.value, 1);
    // Clears the browse left by the row before. Without this, "0" would follow "False" with open
    // still true and look forced.
    g_picker = BuiltinPickerState{};
    Recorder rec;
    ui_pick(nullptr, request(0, "", {}, "", "", rec.done()));
    EXPECT_EQ(g_picker.open, c.forced) << c.value;
    // A forced request waits in the browser with no calls, while an unforced one has already been
    // answered by the fake, so one flag describes both checks.
    EXPECT_EQ(rec.calls.empty(), c.forced) << c.value;
    EXPECT_FALSE(g_native_picker_failed) << c.value;
  }
}

TEST_F(FakePickers, NoDesktopProgramOpensTheBrowserWithoutAFailure) {
  Recorder rec;
  ui_pick_folder(nullptr, "Mods folder", rec.done());
  EXPECT_TRUE(g_picker.open);
  EXPECT_EQ(g_picker.mode, 2);
  EXPECT_STREQ(g_picker.title, "Mods folder");
  // A missing program is not a failed one, so the failure flag stays clear.
  EXPECT_FALSE(g_native_picker_failed);
  // Asks again while the folder browse is still open: the new request replaces it, and the null
  // title becomes the default for opening a file.
  ui_pick_file(nullptr, nullptr, {"*.sav"}, "Saves", rec.done());
  EXPECT_EQ(g_picker.mode, 0);
  EXPECT_STREQ(g_picker.title, "Select file");
  EXPECT_EQ(g_picker.filter_label, "Saves");
  EXPECT_TRUE(rec.calls.empty());  // the replaced browse never answers
}

TEST_F(FakePickers, ContentRequest) {
  auto model = duravur_model(0);
  // The count passed below is 3 and includes the null entry, which is skipped, leaving two
  // filters.
  const char* pats[] = {"*.bin", nullptr, "*.md"};
  PickRequest r = rom_pick_request(model.get(), "", pats, 3, "Duravur ROMs", true);
  EXPECT_EQ(r.mode, 0);
  EXPECT_EQ(r.title, "Select game file");
  EXPECT_EQ(r.filters, (std::vector<std::string>{"*.bin", "*.md"}));
  EXPECT_EQ(r.filter_label, "Duravur ROMs");
  EXPECT_TRUE(r.embedded);
  // The builder describes the request only; the completion is left empty for the caller to set.
  EXPECT_FALSE(r.done);
  // Start: an existing content file, else the disc hint when it is a file; never a folder.
  struct Case {
    std::string rom_path, hint, want;
  } cases[] = {
      {scratch_.at("game.bin"), "", scratch_.at("game.bin")},
      {scratch_.at(""), "", ""},
      {scratch_.at("missing.bin"), scratch_.at("hint.cue"), scratch_.at("hint.cue")},
      {"", scratch_.at(""), ""},
  };
  scratch_.put("game.bin", "x");
  scratch_.put("hint.cue", "x");
  for (const Case& c : cases) {
    copy_str(model->rom_path, sizeof model->rom_path, c.rom_path.c_str());
    // Set or cleared for every row, so a hint cannot carry over into the next one.
    c.hint.empty() ? unsetenv("VANTOR_DISC_HINT") : setenv("VANTOR_DISC_HINT", c.hint.c_str(), 1);
    EXPECT_EQ(rom_pick_request(model.get(), "T", nullptr, 0, nullptr, false).start_path, c.want) << c.rom_path;
  }
  // A null model is accepted, and a title that is given is kept.
  EXPECT_EQ(rom_pick_request(nullptr, "T", nullptr, 0, nullptr, false).title, "T");
}

TEST_F(FakePickers, ContentPickSetsTheContentOnlyWhenChosen) {
  auto model = duravur_model(0);
  const std::string game = scratch_.put("game.bin", std::string(64, 'g'));
  // The cancel runs first, while the path is still empty, so a stray write would show.
  fake("zenity", "exit 1");
  request_rom_picker(model.get(), nullptr, nullptr, 0, nullptr, false);
  EXPECT_FALSE(model->rom_selected);
  EXPECT_STREQ(model->rom_path, "");
  // The single quotes keep the path one shell word even if the scratch folder's name has spaces.
  fake("zenity", "echo '" + game + "'");
  request_rom_picker(model.get(), nullptr, nullptr, 0, nullptr, false);
  EXPECT_TRUE(model->rom_selected);
  EXPECT_EQ(std::string(model->rom_path), game);
  // Through the browser the content arrives when the browse is confirmed.
  auto other = duravur_model(0);
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  request_rom_picker(other.get(), nullptr, nullptr, 0, nullptr, false);
  EXPECT_FALSE(other->rom_selected);
  builtin_picker_finish(game.c_str());
  EXPECT_EQ(std::string(other->rom_path), game);
}

TEST_F(FakePickers, BiosRequest) {
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  auto model = duravur_model(0);
  copy_str(model->settings.bios_path, sizeof model->settings.bios_path, "/gone/old.bin");
  request_bios_picker(model.get(), nullptr, true);
  EXPECT_STREQ(g_picker.title, "Select BIOS file");
  EXPECT_EQ(g_picker.filters, (std::vector<std::string>{"*.bin", "*.rom"}));
  EXPECT_EQ(g_picker.filter_label, "BIOS image (.bin .rom)");
  EXPECT_TRUE(g_picker.embedded);
  // The model stores this pointer rather than a copy of the list, so the array has to outlive the
  // requests that read it.
  static const char* const pats[] = {"*.img", nullptr, "*.bios"};
  model->bios_patterns = pats;
  model->bios_pattern_count = 3;
  request_bios_picker(model.get(), "", false);
  EXPECT_EQ(g_picker.filters, (std::vector<std::string>{"*.img", "*.bios"}));
  // The default label names .bin and .rom, so with the model's own patterns it shrinks to the
  // plain text.
  EXPECT_EQ(g_picker.filter_label, "BIOS image");
  model->bios_filter_label = "Console BIOS";
  // The current BIOS path is the start even when it is gone (the browser then
  // falls back to a folder that exists).
  request_bios_picker(model.get(), "Pick BIOS", false);
  EXPECT_EQ(g_picker.filter_label, "Console BIOS");
  EXPECT_STREQ(g_picker.title, "Pick BIOS");
  // A cancel changes nothing; a chosen file goes to the set-up model's BIOS
  // request, which takes it as it is when no checker is configured.
  builtin_picker_finish(nullptr);
  EXPECT_STREQ(model->settings.bios_path, "/gone/old.bin");
  // The file is created before fs::canonical runs, since that call needs an existing path.
  // Resolving links first lets the stored path be compared as text.
  const std::string bios = fs::canonical(scratch_.put("scph.bin", std::string(512, 'b'))).string();
  // The cancel ended the previous browse, so a new request is needed before a file can be chosen.
  request_bios_picker(model.get(), "Pick BIOS", false);
  builtin_picker_finish(bios.c_str());
  EXPECT_EQ(std::string(model->settings.bios_path), bios);
}

TEST(PickFolderUrl, UrlsAndErrors) {
  ScratchDir dir;
  fs::create_directories(dir.at("a b/Mods"));
  fs::create_directories(dir.at("caf\xC3\xA9"));
  dir.put("file.txt", "x");
  std::string url, error;
  EXPECT_TRUE(launcher_directory_url(dir.at("a b/Mods").c_str(), &url, &error));
  // The root starts with a slash, which gives three slashes after "file:". The space becomes %20
  // while the separators stay as they are.
  std::string want = "file://" + dir.root() + "/a%20b/Mods";
  EXPECT_EQ(url, want);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(launcher_directory_url((dir.at("a b/Mods") + "/../Mods/.").c_str(), &url, &error));
  // Only the beginning is compared, which leaves open how the trailing "/." ends up in the URL.
  EXPECT_EQ(url.substr(0, want.size()), want);
  EXPECT_TRUE(launcher_directory_url(dir.at("caf\xC3\xA9").c_str(), &url, &error));
  // Escaping works on bytes: the accented letter is two bytes in UTF-8 and becomes two escapes.
  EXPECT_EQ(url, "file://" + dir.root() + "/caf%C3%A9");
  EXPECT_FALSE(launcher_directory_url(dir.at("file.txt").c_str(), &url, &error));
  EXPECT_EQ(error, "The selected folder does not exist.");
  // The earlier calls filled url, so this shows that a failure clears it.
  EXPECT_EQ(url, "");
  EXPECT_FALSE(launcher_directory_url("", &url, &error));
  EXPECT_EQ(error, "No folder selected.");
  EXPECT_FALSE(launcher_directory_url(nullptr, &url, &error));
  EXPECT_EQ(error, "No folder selected.");
  EXPECT_FALSE(launcher_directory_url(dir.at("missing").c_str(), &url, &error));
  EXPECT_EQ(error, "No such file or directory");  // the status query's own error
  // Prefixes and the drive colon of the URL text.
  EXPECT_EQ(launcher_directory_path_url("//server/share"), "file://server/share");
  // A drive colon followed by a slash stays literal; in "C:x" or further along a path it becomes
  // %3A. A raw # would start a URL fragment, so it is escaped too.
  EXPECT_EQ(launcher_directory_path_url("C:/Games"), "file:///C:/Games");
  EXPECT_EQ(launcher_directory_path_url("C:x"), "file:///C%3Ax");
  EXPECT_EQ(launcher_directory_path_url("/a:b~c#"), "file:///a%3Ab~c%23");
}

TEST_F(FakePickers, BrowserStartFolder) {
  fs::create_directories(scratch_.at("roms"));
  fs::create_directories(scratch_.at("opt/app"));
  const std::string game = scratch_.put("roms/game.bin", "x");
  const std::string cwd = fs::current_path().string();
  auto model = duravur_model(0);
  // Rows follow the order of the search: start path, content file, AppImage folder, HOME, then the
  // working folder, passing over what does not exist. The name field is filled only when a file
  // decided the folder, the mode is not 2 and never_replace is off. In the "home" row the content
  // path is a folder and the AppImage folder is missing, so HOME decides.
  struct Case {
    const char* what;
    int mode;
    std::string start, rom_path, appimage;
    const char* home;
    std::string folder, name;
    bool never_replace = false;
  } cases[] = {
      {"start file, open", 0, game, "", "", nullptr, scratch_.at("roms"), game},
      {"start file, folder mode", 2, game, "", "", nullptr, scratch_.at("roms"), ""},
      {"start folder", 1, scratch_.at("opt"), game, "", nullptr, scratch_.at("opt"), ""},
      {"content file", 0, scratch_.at("nope"), game, "", nullptr, scratch_.at("roms"), game},
      {"content file, save", 1, "", game, "", nullptr, scratch_.at("roms"), game},
      {"content file, save never replacing", 1, "", game, "", nullptr, scratch_.at("roms"), "", true},
      {"start file, save never replacing", 1, game, "", "", nullptr, scratch_.at("roms"), "", true},
      {"appimage folder", 0, "", "", scratch_.at("opt/app/Tool.AppImage"), nullptr, scratch_.at("opt/app"), ""},
      {"home", 0, "", scratch_.at("roms"), scratch_.at("none/Tool.AppImage"), "HOME", scratch_.at("opt"), ""},
      {"missing home", 0, scratch_.at("nope"), "", "", "missing", cwd, ""},
  };
  for (const Case& c : cases) {
    copy_str(model->rom_path, sizeof model->rom_path, c.rom_path.c_str());
    c.appimage.empty() ? unsetenv("VANTOR_APPIMAGE_PATH") : setenv("VANTOR_APPIMAGE_PATH", c.appimage.c_str(), 1);
    if (c.home && std::string(c.home) == "HOME") setenv("HOME", scratch_.at("opt").c_str(), 1);
    if (c.home && std::string(c.home) == "missing") setenv("HOME", scratch_.at("no-home").c_str(), 1);
    // Rows that do not test HOME point it at a missing folder, so a search that wrongly ran on to
    // HOME would not find the expected folder by luck.
    if (!c.home) setenv("HOME", scratch_.at("no-home").c_str(), 1);
    PickRequest r;
    r.mode = c.mode;
    r.start_path = c.start;
    r.never_replace = c.never_replace;
    open_builtin_picker(model.get(), std::move(r));
    EXPECT_TRUE(g_picker.open) << c.what;
    EXPECT_TRUE(g_picker.focus_name) << c.what;
    EXPECT_STREQ(g_picker.folder, c.folder.c_str()) << c.what;
    // The name holds the file's full path, not just its last part.
    EXPECT_STREQ(g_picker.name, c.name.c_str()) << c.what;
  }
  // Indexed by mode; the unknown mode 3 gets the same title as mode 0.
  const char* titles[] = {"Select file", "Save file", "Select folder", "Select file"};
  for (int mode = 0; mode < 4; ++mode) {
    PickRequest r;
    r.mode = mode;
    open_builtin_picker(nullptr, std::move(r));
    EXPECT_STREQ(g_picker.title, titles[mode]) << mode;
  }
}

TEST_F(FakePickers, FinishResetsFirstSoACompletionMayOpenAnother) {
  setenv("VANTOR_UI_BUILTIN_FILE_PICKER", "1", 1);
  Recorder second;
  int first_calls = 0;
  // The captures are references to locals, which is sound because both browses are finished before
  // the test returns.
  ui_pick_file(nullptr, "First", {}, nullptr, [&](const char*) {
    ++first_calls;
    ui_pick_file(nullptr, "Second", {"*.md"}, nullptr, second.done());
  });
  // Finishing resets the browser state and then calls the completion, which opens "Second". In the
  // opposite order the reset would wipe out that new request.
  builtin_picker_finish(nullptr);
  EXPECT_EQ(first_calls, 1);
  EXPECT_TRUE(g_picker.open);
  EXPECT_STREQ(g_picker.title, "Second");
  builtin_picker_finish("/x.md");
  EXPECT_EQ(second.calls, std::vector<std::string>{"/x.md"});
  EXPECT_EQ(first_calls, 1);
  EXPECT_FALSE(g_picker.open);
  // With nothing opened by the last completion, the reset state shows, default title included.
  EXPECT_STREQ(g_picker.title, "Select file");
}

TEST_F(FakePickers, BrowserFileNameTest) {
  // Case is ignored. A leading * compares the rest with the end of the name, so "*in" accepts
  // cabin and "*.bin" accepts .bin but not bin. Without a star the whole name must match: README
  // refuses README.md. An empty list, "", "*" and "*.*" accept names even without a dot, while a
  // path ending in a slash has no name for "*.bin" to match.
  struct Case {
    std::vector<std::string> patterns;
    const char* path;
    bool passes;
  } cases[] = {
      {{"*.BIN", "*.md"}, "/r/GAME.bin", true},  {{"*.BIN", "*.md"}, "/r/notes.MD", true},
      {{"*.BIN", "*.md"}, "/r/game.bi", false},  {{"*.bin"}, "/r/disk.tar.bin", true},
      {{"*in"}, "/r/cabin", true},               {{"README"}, "/r/readme", true},
      {{"README"}, "/r/README.md", false},       {{}, "/r/anything", true},
      {{"*.bin"}, "/r/dir/", false},             {{"*.*"}, "/r/noext", true},
      {{""}, "/r/x", true},                      {{"*"}, "/r/x", true},
      {{"*.bin"}, "bin", false},                 {{"*.bin"}, ".bin", true},
  };
  for (const Case& c : cases) {
    // The test function takes only a path and reads its patterns from the shared browser state, so
    // they are placed there directly.
    g_picker.filters = c.patterns;
    EXPECT_EQ(builtin_picker_matches(c.path), c.passes) << c.path;
  }
}

}  // namespace
