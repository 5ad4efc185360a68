// Desktop file pickers: desktop preference, PATH lookup, command lines cell by
// cell, the child's environment, capture and status rules, the failure line,
// program order and fallback, and the open dialog's type check.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "launcher/shell/desktop_picker.h"
#include "picker_test_util.h"

namespace {

using Args = std::vector<std::string>;

// Runs `body` with standard error captured; returns what was printed.
template <typename F>
std::string stderr_of(F body) {
  ::testing::internal::CaptureStderr();
  // GoogleTest allows one capture of standard error at a time, so calls to this helper must not
  // nest. Results leave the body through variables that its lambda captures by reference.
  body();
  return ::testing::internal::GetCapturedStderr();
}

// A session variable that is set and not empty decides alone, even when it names neither preferred
// desktop: "xfce" with a current desktop of "KDE" gives false. The second variable counts when the
// first is unset or empty.
TEST_F(FakePickers, DesktopPreferenceLooksAtOneVariable) {
  struct Case {
    const char* session;
    const char* current;
    bool kdialog;
  } cases[] = {
      {"GNOME", "KDE", false},          // the session variable wins when set
      {nullptr, "kde-plasma", true},    // any letter case
      {"", "LXQt", true},               // an empty session variable is passed over
      {"PLASMA", nullptr, true},        //
      {"xfce", "KDE", false},           //
      {nullptr, nullptr, false},        //
      {nullptr, "ubuntu:GNOME", false}, //
  };
  for (const Case& c : cases) {
    // Both variables are set or unset for each row, so neither the row before nor the desktop
    // running the tests leaks into the result.
    c.session ? setenv("XDG_SESSION_DESKTOP", c.session, 1) : unsetenv("XDG_SESSION_DESKTOP");
    c.current ? setenv("XDG_CURRENT_DESKTOP", c.current, 1) : unsetenv("XDG_CURRENT_DESKTOP");
    EXPECT_EQ(linux_desktop_prefers_kdialog(), c.kdialog)
        << (c.session ? c.session : "-") << " / " << (c.current ? c.current : "-");
  }
}

TEST_F(FakePickers, LookupSkipsEmptyElementsAndNeedsExecute) {
  fake("zenity", "exit 1", "bin2");
  fake("zenity", "exit 1", "cwd");
  scratch_.put("bin/kdialog", "#!/bin/sh\n");  // not executable
  char found[512];
  // The double colon puts an empty element between the two folders. This test puts no zenity in
  // bin1, so the lookup has to go on past the empty element to reach bin2.
  setenv("PATH", (scratch_.at("bin1") + "::" + scratch_.at("bin2")).c_str(), 1);
  EXPECT_TRUE(linux_find_cmd("zenity", found, sizeof found));
  EXPECT_EQ(std::string(found), scratch_.at("bin2/zenity"));
  // An empty element never means the working folder.
  const std::string here = std::filesystem::current_path().string();
  // The folder entered here holds a runnable zenity. Shells and execvp read an empty PATH element
  // as the current folder, so a lookup that did the same would find it, both for the trailing
  // colons and for a PATH that is a single colon.
  ASSERT_EQ(chdir(scratch_.at("cwd").c_str()), 0);
  setenv("PATH", (scratch_.at("bin1") + "::").c_str(), 1);
  EXPECT_FALSE(linux_have_cmd("zenity"));
  setenv("PATH", ":", 1);
  EXPECT_FALSE(linux_have_cmd("zenity"));
  // The working folder belongs to the whole process. The checks since the first chdir are EXPECTs,
  // which do not return from the test, so a failure there cannot skip this step.
  ASSERT_EQ(chdir(here.c_str()), 0);
  setenv("PATH", scratch_.at("bin").c_str(), 1);
  EXPECT_FALSE(linux_have_cmd("kdialog"));
  EXPECT_FALSE(linux_have_cmd(""));
  EXPECT_FALSE(launcher_native_file_picker_available());
  // An unset PATH must not bring in a default search path. The name sh is a sharp probe, because
  // such a default would normally find it.
  unsetenv("PATH");
  EXPECT_FALSE(linux_have_cmd("sh"));
}

// Starting a program must follow the same rule as looking one up. An execvp-style search would
// take the empty element as the current folder, run the script there and return 1 with "/picked";
// the call has to fail with -1 instead.
TEST_F(FakePickers, ChildWithEmptyPathElementNeverRunsTheWorkingFoldersProgram) {
  fake("zenity", "echo /picked", "cwd");
  const std::string here = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(scratch_.at("cwd").c_str()), 0);
  setenv("PATH", (scratch_.at("bin1") + "::" + scratch_.at("bin2")).c_str(), 1);
  // Filled beforehand, so the later check for an empty string proves that a failed start clears
  // the buffer.
  char out[512] = "x";
  const char* argv[] = {"zenity", "--file-selection", nullptr};
  int r = 0;
  const std::string err = stderr_of([&] { r = linux_spawn_capture(argv, out, sizeof out); });
  ASSERT_EQ(chdir(here.c_str()), 0);
  EXPECT_EQ(r, -1);
  EXPECT_STREQ(out, "");
  EXPECT_FALSE(ran("zenity"));
  EXPECT_EQ(err,
            "[launcher] file picker: zenity could not be started; falling back to the built-in browser \xE2\x80\x94 No "
            "such file or directory\n");
}

// A picker left open when the program is asked to end is closed: the pick
// ends as a cancel, at the next look at the stop flag, with nothing said (a
// picker that ran its minute out would end as a failure: exit 0, no path).
std::atomic<bool> s_stop{false};
// Matches the hook g_picker_stop_check. The flag behind it is atomic because one thread raises it
// while the pick under way reads it from here.
int stop_raised() { return s_stop.load() ? 1 : 0; }

TEST_F(FakePickers, AStopClosesAnOpenPicker) {
  // With exec the sleep takes the place of the shell. Otherwise it would be the shell's child, and
  // ending the shell alone could leave it running with the output pipes still open.
  fake("zenity", "exec /bin/sleep 60");
  const char* argv[] = {"zenity", "--file-selection", nullptr};
  char out[512] = "x";
  // The flag is static and stays true after a run, so it is lowered before the hook is installed;
  // a repeated run would otherwise be cancelled at once.
  s_stop = false;
  g_picker_stop_check = stop_raised;
  // The delay lets the script start and leave its mark before the stop comes, which the last check
  // of this test relies on.
  std::thread raise([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    s_stop = true;
  });
  int r = -2;
  const std::string err = stderr_of([&] { r = linux_spawn_capture(argv, out, sizeof out); });
  raise.join();
  // The flag is still raised here. Leaving the hook in place would cancel the pickers of later
  // tests.
  g_picker_stop_check = nullptr;
  EXPECT_EQ(r, 0);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(err, "");
  EXPECT_TRUE(ran("zenity"));
}

// The failure line shows the picker's own error output escaped.
TEST_F(FakePickers, TheFailureLineShowsThePickersOutputEscaped) {
  // The shell's printf turns \033 and \007 into real ESC and BEL bytes. Printed raw, they would
  // set the terminal's title and clear its screen; the line has to show them as \x1b and \x07.
  fake("zenity", "printf 'bad \\033]0;owned\\007\\033[2J' >&2; exit 5");
  const char* argv[] = {"zenity", "--file-selection", nullptr};
  char out[512];
  const std::string err = stderr_of([&] { linux_spawn_capture(argv, out, sizeof out); });
  EXPECT_EQ(err,
            "[launcher] file picker: zenity exited 5; falling back to the built-in browser \xE2\x80\x94 bad "
            "\\x1b]0;owned\\x07\\x1b[2J\n");
}

TEST(PickerPatterns, JoinedWithSpacesOrStar) {
  char out[256];
  // A null list gives the star whatever the count says, so the count of 3 must not lead to a read.
  linux_append_patterns(out, nullptr, 3);
  EXPECT_STREQ(out, "*");
  const char* empty[] = {"", nullptr};
  linux_append_patterns(out, empty, 2);
  EXPECT_STREQ(out, "*");
  // Empty and null entries are skipped without leaving an extra space, and they do not end the
  // list: "*.md" behind them still arrives.
  const char* some[] = {"*.bin", "", nullptr, "*.md"};
  linux_append_patterns(out, some, 4);
  EXPECT_STREQ(out, "*.bin *.md");
  linux_append_patterns(out, some, 1);
  EXPECT_STREQ(out, "*.bin");
  const std::string big(200, 'a');
  const char* many[] = {big.c_str(), big.c_str(), "*.md"};
  linux_append_patterns(out, many, 3);
  // The 256-byte buffer keeps one byte for the terminator: 200 letters, a space and 54 letters of
  // the second pattern make 255, and the third pattern is lost.
  EXPECT_EQ(std::string(out).size(), 255u);
  EXPECT_EQ(std::string(out).substr(0, 201), big + " ");
}

// The fakes exit with 1, which counts as a cancel, so each run returns 0 while the script has
// still recorded its arguments. Null and empty titles get the same default text, and a count of 0
// acts like no patterns.
TEST_F(FakePickers, CommandLinesCellByCell) {
  fake("zenity", "exit 1");
  fake("kdialog", "exit 1");
  const char* pats[] = {"*.bin", "*.md"};
  char out[512];
  struct Case {
    const char* what;
    std::function<int()> run;
    const char* program;
    // The expected arguments in order, without the program's own name.
    Args want;
  } cases[] = {
      {"zenity open, no patterns", [&] { return linux_pick_open_zenity(nullptr, nullptr, 0, nullptr, out, sizeof out); },
       "zenity",
       {"--file-selection", "--title=Select file", "--file-filter=*", "--file-filter=All files | *"}},
      {"zenity open, patterns and label", [&] { return linux_pick_open_zenity("T", pats, 2, "L", out, sizeof out); },
       "zenity",
       {"--file-selection", "--title=T", "--file-filter=L | *.bin *.md"}},
      {"zenity open, count 0", [&] { return linux_pick_open_zenity("", pats, 0, "", out, sizeof out); }, "zenity",
       {"--file-selection", "--title=Select file", "--file-filter=*", "--file-filter=All files | *"}},
      {"zenity save", [&] { return linux_pick_save_zenity(nullptr, pats, 1, nullptr); }, "zenity",
       {"--file-selection", "--save", "--confirm-overwrite", "--title=Save file", "--file-filter=*.bin"}},
      {"zenity save, never replacing", [&] { return linux_pick_save_zenity(nullptr, pats, 1, nullptr, false); },
       "zenity",
       {"--file-selection", "--save", "--title=Save file", "--file-filter=*.bin"}},
      {"zenity folder", [&] { return linux_pick_folder_zenity(nullptr, "/data/mods"); }, "zenity",
       {"--file-selection", "--directory", "--title=Select folder", "--filename=/data/mods/"}},
      {"zenity folder, no start", [&] { return linux_pick_folder_zenity("F", ""); }, "zenity",
       {"--file-selection", "--directory", "--title=F", "--filename=./"}},
      {"kdialog open", [&] { return linux_pick_open_kdialog("T", pats, 2, "L", out, sizeof out); }, "kdialog",
       {"--getopenfilename", ".", "*.bin *.md | L", "--title", "T"}},
      {"kdialog open, no label", [&] { return linux_pick_open_kdialog(nullptr, nullptr, 0, nullptr, out, sizeof out); },
       "kdialog",
       {"--getopenfilename", ".", "*", "--title", "Select file"}},
      {"kdialog save", [&] { return linux_pick_save_kdialog("S", pats, 2, nullptr); }, "kdialog",
       {"--getsavefilename", ".", "*.bin *.md", "--title", "S"}},
      {"kdialog folder", [&] { return linux_pick_folder_kdialog(nullptr, "/data/mods"); }, "kdialog",
       {"--getexistingdirectory", "/data/mods", "--title", "Select folder"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), 0) << c.what;
    EXPECT_EQ(args(c.program), c.want) << c.what;
  }
}

TEST_F(FakePickers, TitleAndFilterArgumentsAreCutAtTheirLimits) {
  fake("zenity", "exit 1");
  const std::string title(2000, 't'), label(2000, 'l');
  char out[512];
  linux_pick_open_zenity(title.c_str(), nullptr, 0, label.c_str(), out, sizeof out);
  const Args a = args("zenity");
  ASSERT_GE(a.size(), 3u);
  // The limits cover the whole argument: 639 includes the 8 characters of "--title=", which leaves
  // 631 for the title. The 767 below likewise includes "--file-filter=".
  EXPECT_EQ(a[1].size(), 639u);
  EXPECT_EQ(a[2].size(), 767u);
}

// Exit 1 is a cancel (0) even if a path was printed. Exit 0 needs a path on the first line and
// gives 1; an empty first line is a failure, and later lines are not searched. Other exit codes, a
// signal or a path that does not fit give -1 and one line on standard error.
TEST_F(FakePickers, StatusRulesAndTheFailureLine) {
  char out[512];
  const char* argv[] = {"zenity", "--file-selection", nullptr};
  const std::string fall = "; falling back to the built-in browser";
  struct Case {
    const char* body;
    int result;
    // Null skips the comparison in the loop; the one row that uses it is checked after the loop.
    const char* path;
    std::string line;
  } cases[] = {
      {"echo boom >&2; exit 5", -1, "", "[launcher] file picker: zenity exited 5" + fall + " \xE2\x80\x94 boom\n"},
      {"printf 'boom \\t\\r\\n\\n' >&2; exit 7", -1, "",
       "[launcher] file picker: zenity exited 7" + fall + " \xE2\x80\x94 boom\n"},
      {"exit 3", -1, "", "[launcher] file picker: zenity exited 3" + fall + "\n"},
      {"echo /a/b.bin; exit 1", 0, "", ""},
      {"echo /a/b.bin", 1, "/a/b.bin", ""},
      {"printf '/a/two  \\n/b/other\\n'", 1, "/a/two  ", ""},
      {"printf '/a/cr\\r\\nmore'", 1, "/a/cr", ""},
      {"echo; echo /late", -1, "", "[launcher] file picker: zenity exited 0 without printing a path" + fall + "\n"},
      {"echo why >&2", -1, "",
       "[launcher] file picker: zenity exited 0 without printing a path" + fall + " \xE2\x80\x94 why\n"},
      {"echo gone >&2; kill -9 $$", -1, "",
       "[launcher] file picker: zenity was killed by signal 9" + fall + " \xE2\x80\x94 gone\n"},
      {"printf '/%0600d\\n' 0", -1, "", "[launcher] file picker: zenity printed a path that is too long" + fall + "\n"},
      {"printf '/%0510d\\n' 0", 1, nullptr, ""},
  };
  for (const Case& c : cases) {
    fake("zenity", c.body);
    int r = 9;
    const std::string err = stderr_of([&] { r = linux_spawn_capture(argv, out, sizeof out); });
    EXPECT_EQ(r, c.result) << c.body;
    if (c.path) {
      EXPECT_STREQ(out, c.path) << c.body;
    }
    EXPECT_EQ(err, c.line) << c.body;
  }
  // The buffer still holds the last row's result, so that row must stay last. A slash and 510
  // zeros plus the terminator fill the 512 bytes exactly, while the row with 601 characters fails
  // instead of returning a cut path.
  EXPECT_EQ(std::string(out), "/" + std::string(510, '0'));  // 511 characters fit whole
}

TEST_F(FakePickers, LargeOutputOnBothStreamsIsDrained) {
  // More than a pipe holds on each stream: neither side may block.
  fake("zenity", "echo /first; i=0; while [ $i -lt 3000 ]; do echo 0123456789012345678901234567890123456789; "
                 "echo 0123456789012345678901234567890123456789 >&2; i=$((i+1)); done");
  char out[512];
  const char* argv[] = {"zenity", nullptr};
  // Each stream carries 3000 lines of 41 bytes, about 123,000 bytes, against the usual 65,536 of a
  // Linux pipe. Reading one stream to its end before the other would leave parent and child
  // waiting for each other.
  EXPECT_EQ(linux_spawn_capture(argv, out, sizeof out), 1);
  EXPECT_STREQ(out, "/first");
}

TEST_F(FakePickers, ChildEnvironmentIsCleaned) {
  fake("zenity", "echo /x");
  // The loader reads this variable when a program starts, so setting it leaves the running test
  // process alone and matters just for children.
  setenv("LD_PRELOAD", "/nonexistent/libpreload.so", 1);
  setenv("GTK_PATH", "/opt/bundle/gtk", 1);
  setenv("VANTOR_HOST_LD_LIBRARY_PATH", "/usr/lib", 1);
  setenv("QD2_KEEP_ME", "yes", 1);
  char out[512];
  const char* argv[] = {"zenity", nullptr};
  stderr_of([&] { EXPECT_EQ(linux_spawn_capture(argv, out, sizeof out), 1); });
  unsetenv("QD2_KEEP_ME");
  const Args e = env("zenity");
  ASSERT_FALSE(e.empty());
  // The host's library path reaches the child under the standard name, added behind the entries
  // that were kept.
  EXPECT_EQ(e.back(), "LD_LIBRARY_PATH=/usr/lib");
  EXPECT_NE(std::find(e.begin(), e.end(), "QD2_KEEP_ME=yes"), e.end());
  // Searching backwards from position 0 can match only at the start of an entry, so this is a
  // prefix test.
  for (const std::string& entry : e)
    for (const char* gone : {"LD_PRELOAD=", "GTK_PATH=", "VANTOR_HOST_LD_LIBRARY_PATH="})
      EXPECT_NE(entry.rfind(gone, 0), 0u) << entry;
}

TEST(PickerEnvironment, EveryPrefixIsDroppedAndOrderKept) {
  ASSERT_EQ(std::string(kLinuxSpawnDropPrefixes[0]), "LD_LIBRARY_PATH=");
  ASSERT_EQ(std::string(kLinuxSpawnDropPrefixes[27]), "VANTOR_HOST_LD_LIBRARY_PATH=");
  std::vector<std::string> source = {"A=1"};
  for (const char* p : kLinuxSpawnDropPrefixes) source.push_back(std::string(p) + "v");
  source.push_back("LD_LIBRARY_PATHX=kept");  // the "=" is part of the prefix
  source.push_back("Z=2");
  // The pointers are taken after the last push_back, since a growing vector moves its strings and
  // would leave earlier pointers dangling.
  std::vector<char*> raw;
  for (std::string& s : source) raw.push_back(s.data());
  raw.push_back(nullptr);
  const char* host = std::getenv("VANTOR_HOST_LD_LIBRARY_PATH");
  // The value is copied because the pointer from getenv may not survive the unsetenv and setenv
  // calls below.
  const std::string saved = host ? host : "";
  unsetenv("VANTOR_HOST_LD_LIBRARY_PATH");
  char** env = linux_build_spawn_env(raw.data());
  std::vector<std::string> got;
  for (char** e = env; *e; ++e) got.emplace_back(*e);
  linux_free_spawn_env(env);
  EXPECT_EQ(got, (std::vector<std::string>{"A=1", "LD_LIBRARY_PATHX=kept", "Z=2"}));
  setenv("VANTOR_HOST_LD_LIBRARY_PATH", "", 1);  // empty: no entry
  env = linux_build_spawn_env(raw.data());
  got.clear();
  for (char** e = env; *e; ++e) got.emplace_back(*e);
  linux_free_spawn_env(env);
  EXPECT_EQ(got.size(), 3u);
  if (host)
    setenv("VANTOR_HOST_LD_LIBRARY_PATH", saved.c_str(), 1);
  else
    unsetenv("VANTOR_HOST_LD_LIBRARY_PATH");
}

// A failure of the first program passes the request to the second, but a cancel ends it, so the
// user is not asked twice. The result is -1 when no program is left to try.
TEST_F(FakePickers, ProgramOrderAndFallback) {
  const char* pats[] = {"*.bin"};
  char out[512];
  struct Case {
    const char* session;
    const char* kdialog_body;  // null: no kdialog
    const char* zenity_body;   // null: no zenity
    int result;
    bool zenity_ran, kdialog_ran;
  } cases[] = {
      {"KDE", "exit 2", "echo /z.bin", 1, true, true},    // kdialog failed: zenity next
      {"KDE", "exit 1", "echo /z.bin", 0, false, true},   // kdialog cancelled: zenity never runs
      {"GNOME", "echo /k.bin", "exit 2", 1, true, true},  // zenity first, kdialog next
      {"KDE", nullptr, "exit 1", 0, true, false},         // kdialog preferred but absent
      {"GNOME", "exit 4", nullptr, -1, false, true},
      {"GNOME", nullptr, nullptr, -1, false, false},
  };
  for (const Case& c : cases) {
    // Programs and run marks of the previous row are removed, so a null body really means an
    // absent program and ran() speaks for this row alone.
    std::filesystem::remove_all(scratch_.at("bin"));
    for (const char* f : {"zenity.ran", "kdialog.ran"}) std::remove(scratch_.at(f).c_str());
    mkdir(scratch_.at("bin").c_str(), 0755);
    if (c.kdialog_body) fake("kdialog", c.kdialog_body);
    if (c.zenity_body) fake("zenity", c.zenity_body);
    setenv("XDG_SESSION_DESKTOP", c.session, 1);
    int r = 9;
    stderr_of([&] { r = launcher_try_pick_file(nullptr, pats, 1, nullptr, out, sizeof out); });
    EXPECT_EQ(r, c.result) << c.session << " " << (c.kdialog_body ? c.kdialog_body : "-");
    EXPECT_EQ(ran("zenity"), c.zenity_ran) << c.session << " " << (c.kdialog_body ? c.kdialog_body : "-");
    EXPECT_EQ(ran("kdialog"), c.kdialog_ran) << c.session << " " << (c.kdialog_body ? c.kdialog_body : "-");
  }
  // Save and folder dialogs take the same order and answer in g_pick_buf.
  setenv("XDG_SESSION_DESKTOP", "KDE", 1);
  fake("kdialog", "exit 2");
  fake("zenity", "echo /saved.mcd");
  stderr_of([&] { EXPECT_EQ(linux_pick_save("S", pats, 1, nullptr), 1); });
  // Checked before the next dialog, which answers in the same buffer.
  EXPECT_STREQ(g_pick_buf, "/saved.mcd");
  // The zenity script still prints "/saved.mcd", so getting "/folder" shows that kdialog was asked
  // first.
  fake("kdialog", "echo /folder");
  EXPECT_EQ(linux_pick_folder("F", "/start"), 1);
  EXPECT_STREQ(g_pick_buf, "/folder");
}

// A refused pick acts as a cancel: result 0, an empty buffer and one more box. Letter case is
// ignored, and a dot in a folder name does not count as the file's extension.
TEST_F(FakePickers, OpenPickTypeCheck) {
  const char* rom[] = {"*.bin", "*.md"};
  const char* any[] = {"*.bin", "*.*"};
  const char* star[] = {"*"};
  // Only the text after the last dot of the file name is compared, here "gz", so a pattern with
  // two dots does not match even x.tar.gz.
  const char* tar[] = {"*.tar.gz"};
  // None of these has the form of a star, a dot and an extension, so they match nothing, and a
  // list made up of them refuses x.bin.
  const char* odd[] = {"*.", "bin", "*bin"};
  struct Case {
    const char* printed;
    const char* const* pats;
    int count;
    bool accepted;
  } cases[] = {
      {"/roms/GAME.BIN", rom, 2, true},   {"/roms/game.Md", rom, 2, true},     {"/roms/GAME", rom, 2, false},
      {"/roms.d/GAME", rom, 2, false},    {"/roms/game.bin.txt", rom, 2, false}, {"/roms/whatever", any, 2, true},
      {"/roms/noext", star, 1, true},     {"/a/x.tar.gz", tar, 1, false},     {"/a/x.bin", odd, 3, false},
      {"/a/x.anything", nullptr, 0, true}, {"/a/x.anything", rom, 0, true},
  };
  char out[512];
  for (const Case& c : cases) {
    fake("zenity", std::string("echo '") + c.printed + "'");
    box_count_ = 0;
    const int r = launcher_try_pick_file("Pick", c.pats, c.count, nullptr, out, sizeof out);
    EXPECT_EQ(r, c.accepted ? 1 : 0) << c.printed;
    EXPECT_STREQ(out, c.accepted ? c.printed : "") << c.printed;
    EXPECT_EQ(box_count_, c.accepted ? 0 : 1) << c.printed;
  }
}

}  // namespace
