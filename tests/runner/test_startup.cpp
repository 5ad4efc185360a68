// Start-up: directories, the dump search and identity check, desktop pickers,
// crash-report symbols, the launcher decision and hand-off.
#include <gtest/gtest.h>

#include "cart_basic.h"
#include "runner/app_config.h"
#include "runner/cmdline.h"
#include "runner/runner_game.h"
#include "runner/runner_test_util.h"
#include "runner/startup.h"
#include "runner/video_mods.h"
#include "runtime/fiber.h"
#include "state/crash_report.h"

namespace {

// 1024 * 1024 bytes, the length of the test cartridge image. MatchingFiles asserts that the image
// really has it, because the size checks and the literal "expected=1048576" in the messages depend
// on it.
constexpr uint32_t kRomSize = 1048576;

std::string cart_image() { return read_file(kCart_basic_path); }

// The wanted directory keeps its last separator, slash or backslash, so a file name can be
// appended directly. The link wins over argv0, and a bare "qd2" gives "./". The AppImage's own
// folder is used only when the link lies below appdir: "/tmp/.mount_x/usr/bin/qd2" does,
// "/usr/bin/qd2" does not, so there the AppImage value is ignored. An empty AppImage value counts
// as none.
TEST(Startup, ExecutableDirectory) {
  struct {
    const char* link;
    const char* argv0;
    const char* appimage;
    const char* appdir;
    const char* want;
  } cases[] = {
      {"/opt/qd2/bin/qd2", "ignored", nullptr, nullptr, "/opt/qd2/bin/"},
      {nullptr, "build/qd2", nullptr, nullptr, "build/"},
      {nullptr, "qd2", nullptr, nullptr, "./"},
      {nullptr, "C:\\games\\qd2.exe", nullptr, nullptr, "C:\\games\\"},
      {"/tmp/.mount_x/usr/bin/qd2", "qd2", "/home/u/Games/QD2.AppImage", "/tmp/.mount_x", "/home/u/Games/"},
      {"/usr/bin/qd2", "qd2", "/home/u/Games/QD2.AppImage", "/tmp/.mount_x", "/usr/bin/"},
      {"/tmp/.mount_x/usr/bin/qd2", "qd2", "", "/tmp/.mount_x", "/tmp/.mount_x/usr/bin/"},
  };
  for (auto& c : cases) {
    char out[kRunnerDirSize];
    runner_compute_exe_dir(c.link, c.argv0, c.appimage, c.appdir, out);
    EXPECT_STREQ(out, c.want) << (c.link ? c.link : c.argv0);
  }
}

TEST(Startup, AbsolutePathsAndTheDataDirectory) {
  // Windows forms count too: a leading backslash, or a letter followed by a colon even with no
  // separator after it. A digit before the colon is no drive, so "1:x" is relative.
  EXPECT_EQ(path_is_absolute("/x"), 1);
  EXPECT_EQ(path_is_absolute("\\x"), 1);
  EXPECT_EQ(path_is_absolute("c:stuff"), 1);
  EXPECT_EQ(path_is_absolute("1:x"), 0);
  EXPECT_EQ(path_is_absolute("rel/x"), 0);
  EXPECT_EQ(path_is_absolute(""), 0);
  EXPECT_EQ(path_is_absolute(nullptr), 0);

  // The variable is read by runner_init_data_dir, so each change needs a new call. A slash is
  // added without looking for one already there, which gives "/data/qd2//"; POSIX treats the pair
  // as a single separator.
  setenv("DURAVUR_USER_DIR", "/data/qd2/", 1);
  ASSERT_EQ(runner_init_data_dir(), 1);
  EXPECT_STREQ(runner_data_dir(), "/data/qd2//");
  EXPECT_STREQ(exe_relative("settings.ini"), "/data/qd2//settings.ini");
  setenv("DURAVUR_USER_DIR", "relative/dir", 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runner_init_data_dir(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "DURAVUR_USER_DIR must be an absolute directory path\n");
  // One slash and 510 letters make 511 characters, which the init call itself refuses. The
  // 506-character path further down still passes it.
  setenv("DURAVUR_USER_DIR", ("/" + std::string(510, 'd')).c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(runner_init_data_dir(), 0);
  testing::internal::GetCapturedStderr();
  // A data directory that leaves no room for the name gives no path rather
  // than a cut one.
  setenv("DURAVUR_USER_DIR", ("/" + std::string(505, 'd')).c_str(), 1);
  // The stored directory is now 506 characters plus the added slash, 507 in all. The 12 characters
  // of "settings.ini" would bring it to 519, so the failure moves from the init call to
  // exe_relative.
  ASSERT_EQ(runner_init_data_dir(), 1);
  testing::internal::CaptureStderr();
  EXPECT_STREQ(exe_relative("settings.ini"), "");
  testing::internal::GetCapturedStderr();
  // The stored directory belongs to the process, so it is set back to the empty default for the
  // tests that follow.
  unsetenv("DURAVUR_USER_DIR");
  ASSERT_EQ(runner_init_data_dir(), 1);
  EXPECT_STREQ(runner_data_dir(), "");
}

// The data directory is made with every missing parent; one that cannot be
// made, or a path that is not a directory, is refused with the reason.
TEST(Startup, DataDirectoryIsCreatedWithItsParents) {
  TempDir dir;
  // A regular file where a directory is needed serves both refused rows. It is read again at the
  // end to show that the failed attempts left it as it was.
  write_file(dir.file("file"), "x");
  struct {
    const char* what;
    std::string value;  // DURAVUR_USER_DIR; empty: unset
    int ok;
    std::string message;
  } cases[] = {
      {"unset", "", 1, ""},
      {"missing with its parents", dir.file("a/b/c"), 1, ""},
      {"existing, trailing slashes", dir.file("a/b/c") + "//", 1, ""},
      {"below a regular file", dir.file("file/sub"), 0,
       "DURAVUR_USER_DIR " + dir.file("file/sub") + ": cannot create " + dir.file("file/sub") +
           ": Not a directory\n"},
      {"a regular file", dir.file("file"), 0, "DURAVUR_USER_DIR " + dir.file("file") + ": not a directory\n"},
  };
  // The order of the rows matters: the trailing-slash row finds a/b/c existing because the row
  // before it created the directory.
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.value.empty())
      unsetenv("DURAVUR_USER_DIR");
    else
      setenv("DURAVUR_USER_DIR", c.value.c_str(), 1);
    // This succeeds for the refused rows as well. The state of the file system comes into play
    // only in runner_make_data_dir.
    ASSERT_EQ(runner_init_data_dir(), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_make_data_dir(), c.ok);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
    // The unset row succeeds without a directory, so there is nothing to look for.
    if (c.ok && !c.value.empty()) {
      EXPECT_TRUE(std::filesystem::is_directory(c.value));
    }
  }
  unsetenv("DURAVUR_USER_DIR");
  runner_init_data_dir();
  EXPECT_EQ(read_file(dir.file("file")), "x");
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty
// directory and its own unmodified copy of the image.
class RomTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string image = cart_image();
};

TEST_F(RomTest, MatchingFiles) {
  ASSERT_EQ(image.size(), kRomSize);
  EXPECT_EQ(runner_crc32(reinterpret_cast<const uint8_t*>(image.data()), image.size()), kCart_basic_crc32);
  // 0xCBF43926 is the standard CRC-32 check value for these nine digits. It pins the algorithm
  // independently of the constant that comes with the image.
  EXPECT_EQ(runner_crc32(reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);

  write_file(dir.file("good.bin"), image);
  write_file(dir.file("long.bin"), image + "x");
  std::string changed = image;
  // Flipping one bit keeps the length, so only the checksum can reject this file; long.bin above
  // already differs in length.
  changed[0x1234] ^= 1;
  write_file(dir.file("changed.bin"), changed);
  const char* good = "good.bin";
  EXPECT_EQ(duravur_rom_matches_file(dir.file(good).c_str(), kCart_basic_crc32, kRomSize), 1);
  // An expected size of 0 turns the size check off, while the checksum must still match. An
  // expected checksum of 0, on the next line, is no such wildcard: it matches nothing.
  EXPECT_EQ(duravur_rom_matches_file(dir.file(good).c_str(), kCart_basic_crc32, 0), 1);
  EXPECT_EQ(duravur_rom_matches_file(dir.file(good).c_str(), 0, kRomSize), 0);
  EXPECT_EQ(duravur_rom_matches_file(dir.file("long.bin").c_str(), kCart_basic_crc32, kRomSize), 0);
  EXPECT_EQ(duravur_rom_matches_file(dir.file("changed.bin").c_str(), kCart_basic_crc32, kRomSize), 0);
  EXPECT_EQ(duravur_rom_matches_file(dir.path().c_str(), kCart_basic_crc32, 0), 0);
  EXPECT_EQ(duravur_rom_matches_file("/dev/zero", kCart_basic_crc32, 0), 0);  // never read
  EXPECT_EQ(duravur_rom_matches_file(dir.file("absent.bin").c_str(), kCart_basic_crc32, kRomSize), 0);
}

// The directory first holds only things that must not match: a subdirectory, a link to an endless
// device, and a file of the right size whose zero bytes have another checksum. A search that read
// the device to its end would never return.
TEST_F(RomTest, DirectorySearch) {
  mkdir(dir.file("sub").c_str(), 0755);
  symlink("/dev/zero", dir.file("device").c_str());
  write_file(dir.file("other.bin"), std::string(kRomSize, '\0'));
  EXPECT_EQ(duravur_find_rom_in_directory(dir.path().c_str(), kCart_basic_crc32, kRomSize), 0);
  // The match goes by content: neither the space in the name nor the .md extension keeps the file
  // from being found.
  write_file(dir.file("my game.md"), image);
  ASSERT_EQ(duravur_find_rom_in_directory(dir.path().c_str(), kCart_basic_crc32, kRomSize), 1);
  EXPECT_EQ(std::string(duravur_found_rom_path()), dir.file("my game.md"));
  // A directory that does not exist gives the same 0 as one without a match.
  EXPECT_EQ(duravur_find_rom_in_directory(dir.file("absent").c_str(), kCart_basic_crc32, kRomSize), 0);
}

// Each bad input must return 1, print exactly one known message and leave a null data pointer. The
// size is judged before the checksum: long.bin fails both, yet its message speaks only of the
// size.
TEST_F(RomTest, IdentityCheckMessages) {
  std::string changed = image;
  changed[100] ^= 0x80;
  char want_crc[600];
  // The message contains the checksum of the altered image, so the text is computed here. The
  // table below adds the closing sentence.
  std::snprintf(want_crc, sizeof want_crc, "ROM identity mismatch for %s: CRC32=%08X, expected=%08X.",
                dir.file("changed.bin").c_str(),
                (unsigned)runner_crc32(reinterpret_cast<const uint8_t*>(changed.data()), changed.size()),
                (unsigned)kCart_basic_crc32);
  write_file(dir.file("changed.bin"), changed);
  write_file(dir.file("long.bin"), image + "x");
  write_file(dir.file("empty.bin"), "");
  write_file(dir.file("huge.bin"), "");
  // Extending the empty file gives it a size of 9 * 1048576 = 9437184 bytes without writing any
  // data. Like the empty file, it gets the range message and not the mismatch one, so the range is
  // checked before the expected size.
  ASSERT_EQ(truncate(dir.file("huge.bin").c_str(), 9 * 1048576), 0);
  write_file(dir.file("good.bin"), image);
  struct {
    const char* name;
    std::string message;
  } cases[] = {
      {"long.bin",
       "ROM identity mismatch for " + dir.file("long.bin") +
           ": size=1048577, expected=1048576. Refusing to execute address-specific recompiled code.\n"},
      {"changed.bin", std::string(want_crc) + " Refusing to execute address-specific recompiled code.\n"},
      {"empty.bin", "ROM size out of range: 0 bytes in " + dir.file("empty.bin") + "\n"},
      {"huge.bin", "ROM size out of range: 9437184 bytes in " + dir.file("huge.bin") + "\n"},
      {"absent.bin", "[ROM] cannot open " + dir.file("absent.bin") + ": No such file or directory\n"},
      {"sub", "[ROM] " + dir.file("sub") + " is a directory, not a cartridge dump\n"},
      {"pipe", "[ROM] " + dir.file("pipe") + " is not a regular file (a FIFO, device or socket), not a cartridge dump\n"},
  };
  mkdir(dir.file("sub").c_str(), 0755);
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);  // opening it for reading would wait for a writer
  for (auto& c : cases) {
    // Starting from a non-null value that is never dereferenced shows that the function itself
    // clears the pointer on failure.
    uint8_t* data = reinterpret_cast<uint8_t*>(1);
    size_t len = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(runner_read_rom(dir.file(c.name).c_str(), "T", kCart_basic_crc32, kRomSize, &data, &len), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
    EXPECT_EQ(data, nullptr);
  }
  uint8_t* data = nullptr;
  size_t len = 0;
  // On success the caller owns the buffer and releases it with free. This is an ASSERT because the
  // comparison below reads the buffer.
  ASSERT_EQ(runner_read_rom(dir.file("good.bin").c_str(), "T", kCart_basic_crc32, kRomSize, &data, &len), 0);
  EXPECT_EQ(len, kRomSize);
  EXPECT_EQ(std::memcmp(data, image.data(), kRomSize), 0);
  std::free(data);
  // A build without an expected CRC accepts nothing and says why.
  testing::internal::CaptureStderr();
  EXPECT_EQ(runner_read_rom(dir.file("good.bin").c_str(), "T", 0, kRomSize, &data, &len), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("accepts no cartridge dump"), std::string::npos);
}

// Fake picker programs first on PATH.
class PickerTest : public ::testing::Test {
 protected:
  // PATH becomes the temporary directory alone, so a picker installed on the machine cannot be
  // found and open a dialog. The fake scripts therefore have to make do with what the shell has
  // built in, such as echo, printf and the bracket test.
  void SetUp() override {
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", dir.path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }
  // The absolute /bin/sh keeps the script independent of PATH, and the execute bit is needed
  // because the lookup passes over files without it. A second call with the same name replaces the
  // earlier picker.
  void fake(const char* name, const std::string& body) {
    std::string p = dir.file(name);
    write_file(p, "#!/bin/sh\n" + body + "\n");
    chmod(p.c_str(), 0755);
  }
  TempDir dir;
  std::string old_path_;
};

TEST_F(PickerTest, FirstSuccessfulPickerSuppliesThePath) {
  char out[kPickerPathSize];
  EXPECT_EQ(runner_pick_rom(out), 0);  // none installed
  EXPECT_STREQ(out, "");

  fake("zenity", "echo '/roms/from zenity.bin'; exit 1");  // non-zero exit: next one
  // The shell script prints a literal $HOME, single quotes and a CR LF ending. The path must come
  // back with only the line ending removed and nothing expanded.
  fake("kdialog", "printf '%s\\r\\n' \"/roms/\\$HOME's 'quoted' game.bin\"");
  ASSERT_EQ(runner_pick_rom(out), 1);
  EXPECT_STREQ(out, "/roms/$HOME's 'quoted' game.bin");

  fake("kdialog", "echo");  // empty line: next one
  // Only the first line of a picker's output is the path.
  fake("qarma", "echo /roms/q.bin; echo second line");
  ASSERT_EQ(runner_pick_rom(out), 1);
  EXPECT_STREQ(out, "/roms/q.bin");

  // All three programs exist now, and qarma would still succeed. Getting zenity's path shows that
  // zenity is tried before qarma.
  fake("zenity", "echo /roms/z.bin");
  ASSERT_EQ(runner_pick_rom(out), 1);
  EXPECT_STREQ(out, "/roms/z.bin");
}

// The search runs what its own lookup found; an empty PATH element is not the
// current folder.
TEST_F(PickerTest, LookupSkipsEmptyElementsAndRunsWhatItFound) {
  TempDir cwd, other;
  const std::string here = std::filesystem::current_path().string();
  ASSERT_EQ(chdir(cwd.path().c_str()), 0);
  // A picker in the current folder only: never run through an empty element.
  write_file(cwd.file("zenity"), "#!/bin/sh\necho /roms/from-the-current-folder.bin\n");
  chmod(cwd.file("zenity").c_str(), 0755);
  // A non-executable file of the same name earlier on PATH is passed over.
  write_file(other.file("zenity"), "#!/bin/sh\necho /roms/not-executable.bin\n");
  chmod(other.file("zenity").c_str(), 0644);
  char found[512];
  char out[kPickerPathSize];
  // By the usual PATH rules an empty element means the current folder, so an ordinary lookup would
  // run the script placed there. The third value adds a directory that has no picker yet, the
  // fourth the one whose zenity is not executable.
  for (const std::string& path : {std::string(":"), std::string(""), ":" + dir.path() + ":", "::" + other.path()}) {
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(runner_find_program("zenity", found, sizeof found), 0) << path;
    EXPECT_EQ(runner_pick_rom(out), 0) << path;
  }
  fake("zenity", "echo /roms/on-path.bin");
  // Four elements: empty, the directory with the non-executable file, empty again, and the one
  // with the working script. Each script prints a different path, so the result also tells which
  // file was run.
  setenv("PATH", (":" + other.path() + "::" + dir.path()).c_str(), 1);
  ASSERT_EQ(runner_find_program("zenity", found, sizeof found), 1);
  EXPECT_EQ(std::string(found), dir.file("zenity"));
  ASSERT_EQ(runner_pick_rom(out), 1);
  EXPECT_STREQ(out, "/roms/on-path.bin");
  // The process has to leave this folder before the temporary directory is destroyed at the end of
  // the test.
  ASSERT_EQ(chdir(here.c_str()), 0);
}

TEST_F(PickerTest, ArgumentsArePassedAsAVector) {
  // The script prints its third argument only if the first two are exactly as expected. Had the
  // space in HOME split the argument, nothing would be printed and the pick would fail.
  fake("kdialog", "[ \"$1\" = --getopenfilename ] && [ \"$2\" = \"$HOME\" ] && echo \"$3\"");
  std::string home = dir.path() + "/home with space";
  setenv("HOME", home.c_str(), 1);
  char out[kPickerPathSize];
  ASSERT_EQ(runner_pick_rom(out), 1);
  // The filter arrives as one argument. A shell in between could have expanded the asterisks or
  // taken the bar for a pipe.
  EXPECT_STREQ(out, "*.bin *.md *.gen *.smd|Duravur ROMs");
}

// The start-up search fills the crash report's own table (there is one).
TEST(Startup, CrashReportSymbolsBesideTheDump) {
  TempDir dir;
  // Three lines count: 0001E18, 0 and 0x200. Zero padding, a 0x prefix, spaces around the name, a
  // further column and a CR are tolerated. The heading, the comment, the blank line, the
  // non-hexadecimal zz and the address without a name are skipped.
  write_file(dir.file("annotations_from_disasm.csv"),
             "addr,name\n# comment\n  0001E18,main_loop , extra\n0,reset\n  \nzz,bad\n00FF10,\n"
             "0x200,entry\r\n");
  testing::internal::CaptureStderr();
  EXPECT_EQ(crash_report_load_symbols_for(dir.file("game.bin").c_str()), 3);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[crash_report] loaded 3 symbols from " +
                                                        dir.file("annotations_from_disasm.csv")),
            std::string::npos);
  EXPECT_EQ(crash_report_symbol_count(), 3);
  // An address between symbols is shown as the nearest one below plus the distance: 0x204 - 0x200
  // gives "entry+4". The file lists 0x1E18 first, so the lookup does not depend on the file's
  // order.
  const struct {
    uint32_t address;
    const char* text;
  } names[] = {{0x000000, "$000000 reset"}, {0x000204, "$000204 entry+4"}, {0x001E18, "$001E18 main_loop"}};
  for (const auto& n : names) {
    char text[128];
    format_addr(text, n.address);
    EXPECT_STREQ(text, n.text);
  }
  // No file beside the dump nor in the current directory: the table stays.
  TempDir empty;
  // The result is the number loaded by this call, not the size of the table, which still holds the
  // earlier three.
  EXPECT_EQ(crash_report_load_symbols_for(empty.file("game.bin").c_str()), 0);
  EXPECT_EQ(crash_report_symbol_count(), 3);
  // The table is shared by the whole process, so it is emptied for later tests.
  crash_report_set_symbols(nullptr, 0);
}

TEST(Startup, LauncherDecision) {
  TempDir dir;
  std::string last = dir.file("rom-QD2.cfg");
  std::string rom = dir.file("game.bin");
  write_file(rom, "x");
  reset_settings();
  unsetenv("DURAVUR_NO_LAUNCHER");
  RunnerOptions o;
  runner_options_defaults(&o);
  char buf[kRomCfgBufSize];

  EXPECT_EQ(runner_launcher_decision(&o, 1, last.c_str(), buf), kLauncherSkip);  // a dump is known
  // An explicit request for the launcher wins over a known dump.
  o.launcher = 1;
  EXPECT_EQ(runner_launcher_decision(&o, 1, last.c_str(), buf), kLauncherRun);
  o.launcher = 0;
  // With no dump known the launcher runs even though nobody asked for it.
  EXPECT_EQ(runner_launcher_decision(&o, 0, last.c_str(), buf), kLauncherRun);

  rom_cfg_write(last.c_str(), rom.c_str());
  EXPECT_EQ(runner_launcher_decision(&o, 0, last.c_str(), buf), kLauncherRun);  // skip_launcher off
  // Now the remembered path is used and copied into buf, provided it names a usable file. The
  // missing file and the FIFO below both fall back to the launcher.
  g_app_config.skip_launcher = 1;
  EXPECT_EQ(runner_launcher_decision(&o, 0, last.c_str(), buf), kLauncherUseLastRom);
  EXPECT_EQ(std::string(buf), rom);
  rom_cfg_write(last.c_str(), dir.file("missing.bin").c_str());
  EXPECT_EQ(runner_launcher_decision(&o, 0, last.c_str(), buf), kLauncherRun);
  ASSERT_EQ(mkfifo(dir.file("fifo.bin").c_str(), 0644), 0);  // opening it would wait for a writer
  rom_cfg_write(last.c_str(), dir.file("fifo.bin").c_str());
  EXPECT_EQ(runner_launcher_decision(&o, 0, last.c_str(), buf), kLauncherRun);

  // A given port skips the launcher even though no dump is known and the remembered path is still
  // the unusable FIFO.
  o.port_given = 1;
  EXPECT_EQ(runner_launcher_decision(&o, 0, last.c_str(), buf), kLauncherSkip);
  o.port_given = 0;
  setenv("DURAVUR_NO_LAUNCHER", "", 1);  // counts when merely present
  EXPECT_EQ(runner_launcher_decision(&o, 0, last.c_str(), buf), kLauncherSkip);
  unsetenv("DURAVUR_NO_LAUNCHER");
}

// ---------------------------------------------------------------------------
// The whole start-up in this process, with a launcher test double that
// writes back in the launcher's order.

std::vector<std::string> s_log;
// The test sets this before a run, and the launcher double hands it over when the result is 0.
// These are globals because the launcher and save callbacks are plain functions without a context
// argument.
std::string s_chosen_rom;
// What the double returns: 0 is Play, 1 is Quit, 2 is a window that could not open, and
// kRunnerLauncherQuitUnsaved is Quit with the choices not stored. SetUp does not reset it, so a
// test that reaches the launcher sets it first.
int s_launcher_result;
// Copy of the ROM path buffer as the launcher received it, taken before anything else can change
// it.
std::string s_prefilled;

// The game's save hook finds out its place in the order by reading the settings file: if
// window_scale = 4 is already there, the runner has written its part first.
int logging_options_save(const char* path) {
  s_log.push_back(std::string("game-save ") + (read_file(path).find("window_scale = 4") != std::string::npos
                                                     ? "after-runner-save"
                                                     : "before-runner-save"));
  return 1;
}

int launcher_double(const char* title, char* rom_buffer, const char** rom_path, const char* settings_path,
                    const char* last_rom_path) {
  s_log.push_back(std::string("launcher ") + title);
  s_prefilled = rom_buffer;
  // The mods page switches unfiltered audio on in memory.
  VantorLauncherCModProvider* mods = app_config_video_mods(nullptr, settings_path);
  // This changes the value in memory while the file may still say otherwise. The reload that
  // follows must not bring the file's value back.
  mods->feature_enable(mods->user_data, "audio-output", "unfiltered", 1);
  // Orderly end: re-read, copy the user's choices, save, and on Play store
  // the chosen path and write the last-ROM file.
  app_config_reload_preserving_mods(settings_path);
  s_log.push_back("reloaded");
  // The choices are set after the reload, which would otherwise replace them with what the file
  // holds.
  g_app_config.window_scale = 4;
  g_app_config.skip_launcher = 1;
  runner_save_settings(settings_path);
  s_log.push_back("saved");
  if (s_launcher_result == 0) {
    // The caller reads the path after this function has returned, so the buffer has to be static.
    static char chosen[kRomCfgBufSize];
    std::snprintf(chosen, sizeof chosen, "%s", s_chosen_rom.c_str());
    *rom_path = chosen;
    rom_cfg_write(last_rom_path, chosen);
  }
  return s_launcher_result;
}

class InProcessStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings and the last-ROM file of a run go to the temporary directory, not to the user's
    // own.
    setenv("DURAVUR_USER_DIR", data.path().c_str(), 1);
    // SDL's dummy drivers let a run go ahead on a machine without a display or sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("DURAVUR_NO_LAUNCHER");
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", data.path().c_str(), 1);  // no desktop pickers
    getcwd(old_cwd_, sizeof old_cwd_);
    // Relative lookups, such as the one for crash-report symbols, then cannot pick up files from
    // the folder where the tests were started.
    chdir(data.path().c_str());
    game_.title = "Test Game";
    game_.abbreviation = "QD2";
    game_.app_id = "qd2vantor";
    game_.default_widescreen_mode = "fit";
    game_.rom_crc32 = kCart_basic_crc32;
    game_.rom_size = kRomSize;
    game_.options_save = logging_options_save;
    // The global only borrows the fixture's member, so TearDown clears it before the object goes
    // away.
    g_runner_game = &game_;
    s_log.clear();
  }
  void TearDown() override {
    chdir(old_cwd_);
    setenv("PATH", old_path_.c_str(), 1);
    unsetenv("DURAVUR_USER_DIR");
    g_runner_game = nullptr;
  }
  // Runs the real entry point and captures its error output. A run that passes all checks still
  // returns 1, because it stops before the session loop. Status 1 alone therefore does not tell
  // success from failure, and the tests read the text in err as well.
  int run(std::vector<std::string> args, std::string* err) {
    args.insert(args.begin(), "qd2-test");
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so the program name has to be inserted before
    // this loop and args must not change afterwards.
    for (std::string& a : args) argv.push_back(a.data());
    RunnerStartup startup{launcher_double, 1};
    testing::internal::CaptureStderr();
    int status = runner_main((int)argv.size(), argv.data(), &startup);
    *err = testing::internal::GetCapturedStderr();
    return status;
  }
  TempDir data;
  // Dumps are kept apart from the data directory, which is also the working directory and PATH. A
  // run gets them by argument, from the launcher or from the last-ROM file.
  TempDir roms;
  RunnerGame game_{};
  std::string old_path_;
  char old_cwd_[4096];
};

TEST_F(InProcessStartup, LauncherPlayWritesBackInOrderAndTheChosenDumpIsChecked) {
  std::string rom = roms.file("chosen.bin");
  write_file(rom, cart_image());
  // The file says 0 while the double switches the feature on in memory. A final value of 1
  // therefore proves that the reload kept the mod setting.
  write_file(data.file("settings.ini"), "[meta]\nsettings_version = 2\n[audio]\nbypass_filter = 0\n");
  write_file(data.file("rom-QD2.cfg"), "/old/path.bin\n");
  s_chosen_rom = rom;
  s_launcher_result = 0;
  std::string err;
  EXPECT_EQ(run({}, &err), 1);  // start-up stops where the game session would begin
  // The game's save falls between "reloaded" and "saved", so it happens inside
  // runner_save_settings, after the runner's own values are on disk.
  EXPECT_EQ(s_log, (std::vector<std::string>{"launcher Test Game", "reloaded", "game-save after-runner-save",
                                             "saved"}));
  EXPECT_EQ(s_prefilled, "/old/path.bin");
  std::string settings = read_file(data.file("settings.ini"));
  EXPECT_NE(settings.find("window_scale = 4\n"), std::string::npos);
  EXPECT_NE(settings.find("bypass_filter = 1\n"), std::string::npos);  // the mod page's value kept
  EXPECT_EQ(read_file(data.file("rom-QD2.cfg")), rom + "\n");
  EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
  EXPECT_NE(err.find("[startup] stopped before the session loop"), std::string::npos) << err;
}

// Without its coroutine the game cannot run: start-up stops with status 1
// and the reason (here the stack's mapping is refused: no address space
// holds it), before any frame and without the end lines of a run.
TEST_F(InProcessStartup, GameCoroutineThatCannotBeCreatedStopsTheRun) {
  const std::string rom = roms.file("game.bin");
  write_file(rom, cart_image());
  const size_t saved = g_game_stack_size;
  // 2 to the power 62 is 4611686018427387904 bytes, more than a 64-bit process can map, so the
  // failure does not depend on how much memory the machine has.
  g_game_stack_size = size_t(1) << 62;
  std::string err;
  const int status = run({rom, "--max-frames", "120"}, &err);
  // The global is restored before any check, so a failing one cannot leave the huge size to later
  // tests.
  g_game_stack_size = saved;
  EXPECT_EQ(status, 1) << err;
  EXPECT_NE(err.find("glue: fiber_create failed\n[startup] the game coroutine could not be created (Cannot allocate "
                     "memory); the game cannot run\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("[DONE]"), std::string::npos) << err;
  EXPECT_EQ(err.find("[session] loop ended"), std::string::npos) << err;
  EXPECT_EQ(err.find("stopped before the session loop"), std::string::npos) << err;
}

// Quit ends the program with status 0; quit with the choices not stored
// (the launcher's result 5) with status 2; neither starts the game.
TEST_F(InProcessStartup, LauncherQuitEndsWithStatusZeroOrTwoWhenUnsaved) {
  for (const auto& [result, status] : {std::pair{1, 0}, std::pair{kRunnerLauncherQuitUnsaved, 2}}) {
    SCOPED_TRACE(result);
    s_launcher_result = result;
    std::string err;
    EXPECT_EQ(run({}, &err), status);
    // Both outcomes of the dump check, verified and mismatch, contain this word, so its absence
    // shows that the check was never reached.
    EXPECT_EQ(err.find("identity"), std::string::npos) << err;
    EXPECT_EQ(err.find("[display]"), std::string::npos) << err;
  }
}

TEST_F(InProcessStartup, SkipLauncherStartsTheLastDump) {
  std::string rom = roms.file("last.bin");
  write_file(rom, cart_image());
  write_file(data.file("settings.ini"), "[meta]\nsettings_version = 2\n[launcher]\nskip_launcher = 1\n");
  rom_cfg_write(data.file("rom-QD2.cfg").c_str(), rom.c_str());
  std::string err;
  EXPECT_EQ(run({}, &err), 1);
  // The double logs its first entry on being called, so an empty log proves that the launcher was
  // not opened.
  EXPECT_TRUE(s_log.empty());
  EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
}

TEST_F(InProcessStartup, GivenDumpSkipsTheLauncherUnlessAsked) {
  std::string rom = roms.file("given.bin");
  write_file(rom, cart_image());
  std::string err;
  EXPECT_EQ(run({rom}, &err), 1);
  EXPECT_TRUE(s_log.empty());
  s_launcher_result = 2;  // the launcher's window could not open: continue
  // With result 2 the double leaves rom_path alone, so the dump from the command line is the one
  // that gets verified.
  EXPECT_EQ(run({"--launcher", rom}, &err), 1);
  ASSERT_FALSE(s_log.empty());
  EXPECT_EQ(s_prefilled, rom);
  EXPECT_NE(err.find("identity verified"), std::string::npos);
}

TEST_F(InProcessStartup, ReplayDiagnosticNeedsADataDirectory) {
  // Undoes what SetUp set, since the refusal depends on the variable being absent.
  unsetenv("DURAVUR_USER_DIR");
  std::string err;
  EXPECT_EQ(run({"--replay-diagnostic", "r.txt"}, &err), 1);
  EXPECT_NE(err.find("Replay requires an isolated DURAVUR_USER_DIR: set it to an absolute path of an empty "
                     "directory\n"),
            std::string::npos);
  EXPECT_EQ(err.find("tools/"), std::string::npos);  // no tool the project does not have
}

}  // namespace
