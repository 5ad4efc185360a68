// qd2-test as a child process: a copy of the program in a private directory,
// a clean environment, and its exit status and standard error checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cart_basic.h"
#include "cart_basic_sram.h"
#include "cart_hang.h"
#include "runner/runner_test_util.h"
#include "runtime/host_file.h"
#include "support/child_process.h"
#include "support/shown_text.h"
#include "support/unreadable_file.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

using Result = ChildResult;

class Qd2Process : public ::testing::Test {
 protected:
  void SetUp() override {
    exe = dir.file("qd2-test");
    std::filesystem::copy_file(QD2_TEST_EXE, exe);
    mkdir(bin.c_str(), 0755);
    env["PATH"] = bin;  // fake pickers only
    env["HOME"] = dir.path();
    env["SDL_VIDEODRIVER"] = "dummy";
    env["SDL_AUDIODRIVER"] = "dummy";
  }

  Result run(std::vector<std::string> args) {
    args.insert(args.begin(), exe);
    return run_child(args, env, dir.path());
  }

  void fake_picker(const char* name, const std::string& body) {
    std::string p = bin + "/" + name;
    write_file(p, "#!/bin/sh\n" + body + "\n");
    chmod(p.c_str(), 0755);
  }

  static bool has(const Result& r, const std::string& text) { return r.err.find(text) != std::string::npos; }

  TempDir dir;
  TempDir roms;
  std::string exe;
  std::string bin = dir.file("bin");
  std::map<std::string, std::string> env;
  std::string image = read_file(kCart_basic_path);
};

constexpr const char* kReachedSdl = "[display] interlace_display=";

TEST_F(Qd2Process, CartridgeBesideTheExecutableIsFound) {
  write_file(dir.file("my cart.bin"), image);
  Result r = run({"--max-frames", "1"});
  EXPECT_TRUE(has(r, "[ROM] found matching cartridge: " + dir.path() + "//my cart.bin\n")) << r.err;
  EXPECT_TRUE(has(r, "identity verified")) << r.err;
  EXPECT_TRUE(has(r, "[DONE] 1 frames completed")) << r.err;
  EXPECT_EQ(r.status, 0);
}

// The first line a refused start-up prints after the routine log of the
// input ports, and its exit status, for every reason a run cannot start.
TEST_F(Qd2Process, StartUpRefusalsFirstLineAndStatus) {
  std::string changed = image;
  changed[0x8000] ^= 0x01;
  write_file(roms.file("long.bin"), image + std::string(1, '\0'));
  write_file(roms.file("changed.bin"), changed);
  write_file(roms.file("huge.bin"), "");
  ASSERT_EQ(truncate(roms.file("huge.bin").c_str(), 9 << 20), 0);
  write_file(roms.file("good.bin"), image);
  write_file(roms.file("empty.bin"), "");
  ASSERT_EQ(mkfifo(roms.file("pipe.bin").c_str(), 0644), 0);
  // Every refusal of a dump names the file.
  char crc_line[600];
  std::snprintf(crc_line, sizeof crc_line,
                "ROM identity mismatch for %s: CRC32=%08X, expected=%08X. Refusing to execute "
                "address-specific recompiled code.",
                roms.file("changed.bin").c_str(),
                (unsigned)crc32(0, reinterpret_cast<const Bytef*>(changed.data()), (uInt)changed.size()),
                (unsigned)kCart_basic_crc32);
  // A picker on PATH leaves a mark when it is run.
  fake_picker("zenity", ": > '" + dir.file("picker-ran") + "'; echo '" + roms.file("good.bin") + "'");
  struct {
    const char* what;
    std::string exe;
    std::vector<std::string> args;
    bool display;  // SDL_VIDEODRIVER set, as every headless run does
    std::string first_line;
  } cases[] = {
      {"no CRC configured", QD2_TEST_NOCRC_EXE, {}, true,
       "[ROM] this build accepts no cartridge dump: it was configured without the dump's CRC-32 (QD2_ROM_CRC32)"},
      {"no CRC configured, path given", QD2_TEST_NOCRC_EXE, {roms.file("good.bin")}, true,
       "[ROM] this build accepts no cartridge dump: it was configured without the dump's CRC-32 (QD2_ROM_CRC32)"},
      {"missing path", exe, {roms.file("absent.bin")}, true,
       "[ROM] cannot open " + roms.file("absent.bin") + ": No such file or directory"},
      {"directory", exe, {roms.path()}, true, "[ROM] " + roms.path() + " is a directory, not a cartridge dump"},
      {"FIFO", exe, {roms.file("pipe.bin")}, true,
       "[ROM] " + roms.file("pipe.bin") + " is not a regular file (a FIFO, device or socket), not a cartridge dump"},
      {"device", exe, {"/dev/zero"}, true,
       "[ROM] /dev/zero is not a regular file (a FIFO, device or socket), not a cartridge dump"},
      {"wrong size", exe, {roms.file("long.bin")}, true,
       "ROM identity mismatch for " + roms.file("long.bin") +
           ": size=1048577, expected=1048576. Refusing to execute address-specific recompiled code."},
      {"too big to read", exe, {roms.file("huge.bin")}, true,
       "ROM size out of range: 9437184 bytes in " + roms.file("huge.bin")},
      {"empty", exe, {roms.file("empty.bin")}, true, "ROM size out of range: 0 bytes in " + roms.file("empty.bin")},
      {"wrong CRC", exe, {roms.file("changed.bin")}, true, crc_line},
      // A dump given on the command line is checked before the display: its
      // fault is what the user hears, also without a display.
      {"missing path, no display", exe, {roms.file("absent.bin")}, false,
       "[ROM] cannot open " + roms.file("absent.bin") + ": No such file or directory"},
      {"wrong CRC, no display", exe, {roms.file("changed.bin")}, false, crc_line},
      {"empty, no display", exe, {roms.file("empty.bin")}, false,
       "ROM size out of range: 0 bytes in " + roms.file("empty.bin")},
      {"no display", exe, {roms.file("good.bin"), "--max-frames", "1"}, false,
       "[video] no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the game window could not be seen. Run "
       "qd2 in a desktop session (SDL_VIDEODRIVER selects a video driver explicitly)."},
  };
  for (auto& c : cases) {
    std::map<std::string, std::string> e = env;
    if (!c.display) e.erase("SDL_VIDEODRIVER");
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), c.exe);
    const Result r = run_child(args, e, dir.path());
    std::string first = r.err;
    if (first.rfind("[input]", 0) == 0) first.erase(0, first.find('\n') + 1);
    first = first.substr(0, first.find('\n'));
    EXPECT_EQ(first, c.first_line) << c.what << "\n" << r.err;
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_FALSE(has(r, kReachedSdl)) << c.what << "\n" << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("picker-ran"))) << "no picker is offered without a CRC";

  // With --launcher a refused dump is said first and the run goes on towards
  // the launcher, where another one can be chosen; here it then stops for
  // want of a display, which it also says.
  for (const std::string& rom : {roms.file("changed.bin"), roms.file("absent.bin")}) {
    std::map<std::string, std::string> e = env;
    e.erase("SDL_VIDEODRIVER");
    const Result r = run_child({exe, "--launcher", rom}, e, dir.path());
    EXPECT_NE(r.err.find(rom), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[ROM] choose another dump in the launcher\n[video] no display"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.status, 1);
  }
}

// Without a CRC the message says how to configure one and how to compute a
// dump's, and neither shows a CRC of 0 as the dump's nor names a launcher.
TEST_F(Qd2Process, NoCrcBuildExplainsHowToConfigure) {
  const Result r = run_child({QD2_TEST_NOCRC_EXE}, env, dir.path());
  EXPECT_EQ(r.err,
            "[ROM] this build accepts no cartridge dump: it was configured without the dump's CRC-32 (QD2_ROM_CRC32)\n"
            "[ROM] configure the build with your dump's CRC-32 and build again: QD2_BUILD_DIR=build bash "
            "scripts/build.sh -DQD2_ROM_CRC32=<the dump's CRC-32>\n"
            "[ROM] a file's CRC-32 on Debian: gzip -c FILE | tail -c8 | od -An -N4 -tx4\n");
  EXPECT_EQ(r.status, 1);
}

TEST_F(Qd2Process, OptionErrorsExitTwo) {
  struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--measure-runtime", "1e3"}, "--measure-runtime requires 1..1000000 frames\n"},
      {{"--benchmark", "0"}, "--benchmark requires a positive frame count\n"},
      {{"--runtime-uncapped"}, "--runtime-uncapped requires --measure-runtime\n"},
      {{"--turbo", "--measure-runtime", "5"},
       "--measure-runtime cannot combine with --benchmark, --turbo or --max-frames\n"},
      {{"--widescreen", "fit"}, "--widescreen requires off, fit, stage, or W:H and a custom renderer\n"},
      {{"--max-frames", "abc"}, "--max-frames requires a frame count from 1 to 2147483647, not \"abc\"\n"},
      {{"--max-frames", "-1"}, "--max-frames requires a frame count from 1 to 2147483647, not \"-1\"\n"},
      {{"--benchmark", "1e3"}, "--benchmark requires a positive frame count\n"},
      {{"--target-fps", "0.001"}, "--target-fps requires 0 or a frame rate from 1 to 1000, not \"0.001\"\n"},
      {{"--volume", "loud"}, "--volume requires a whole number (0 to 100), not \"loud\"\n"},
      // An option given last without its value (the run would never end).
      {{kCart_basic_path, "--max-frames"}, "--max-frames requires a frame count from 1 to 2147483647\n"},
      {{kCart_basic_path, "--psg-vol-div", "0"}, "--psg-vol-div requires a whole number (1 to 64), not \"0\"\n"},
  };
  for (auto& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.status, 2) << c.message;
    EXPECT_TRUE(has(r, c.message)) << r.err;
    EXPECT_FALSE(has(r, "[input]")) << "nothing after the command line runs";
    EXPECT_FALSE(has(r, "PSG vol div")) << r.err;
  }
}

// debug.ini takes the command line's target rates; a rate it refuses ends
// the run with status 2 before any window opens, naming the file and line.
TEST_F(Qd2Process, DebugIniRefusesATargetRateTheCommandLineRefuses) {
  write_file(roms.file("g.bin"), image);
  for (const char* rate : {"0.0001", "0.01", "5000", "sixty"}) {
    write_file(dir.file("debug.ini"), std::string("pacing = fiber\ntarget_fps = ") + rate + "\n");
    Result r = run({roms.file("g.bin"), "--max-frames", "1"});
    EXPECT_EQ(r.status, 2) << rate << "\n" << r.err;
    EXPECT_TRUE(has(r, "[debug.ini] " + dir.file("debug.ini") + ":2: target_fps = \"" + rate +
                           "\" is refused: it takes 0 or a frame rate from 1 to 1000, as --target-fps does\n"))
        << r.err;
    EXPECT_FALSE(has(r, kReachedSdl)) << r.err;
  }
  write_file(dir.file("debug.ini"), "target_fps = 75\n");
  Result r = run({roms.file("g.bin"), "--max-frames", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r, "[pacer] target frame rate: 75.0000 fps\n")) << r.err;
}

TEST_F(Qd2Process, RelativeUserDirExitsOneFirst) {
  env["DURAVUR_USER_DIR"] = "relative";
  Result r = run({"--measure-runtime", "1e3"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "DURAVUR_USER_DIR must be an absolute directory path\n");
}

// With no launcher in the program, nothing mentions one, whether or not the
// launcher was asked to stay away.
// The launcher is built in, so the hint names it; with DURAVUR_NO_LAUNCHER it
// stays away, and without a usable window (the dummy video driver) it opens
// nothing and start-up goes on to the pickers.
TEST_F(Qd2Process, NoDumpNoPickerPrintsUsage) {
  char no_match[200];
  std::snprintf(no_match, sizeof no_match,
                "[ROM] No matching Basic Test Cartridge cartridge found (CRC32 %08X). Place it next to the executable "
                "or select it in the launcher.\n",
                (unsigned)kCart_basic_crc32);
  for (bool no_launcher : {true, false}) {
    if (no_launcher) env["DURAVUR_NO_LAUNCHER"] = "";
    else env.erase("DURAVUR_NO_LAUNCHER");
    Result r = run({});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r, no_match)) << r.err;
    EXPECT_TRUE(has(r, "Usage: " + exe + " <rom.bin>  (or install zenity/kdialog for a file picker)\n")) << r.err;
    EXPECT_EQ(has(r, "[launcher] SDL runtime"), !no_launcher) << r.err;
  }
}

TEST_F(Qd2Process, PickersInOrder) {
  std::string rom = roms.file("picked.bin");
  write_file(rom, image);
  env["DURAVUR_NO_LAUNCHER"] = "1";
  fake_picker("zenity", "echo /nowhere/zenity.bin; exit 1");
  fake_picker("kdialog", "echo '" + rom + "'");
  fake_picker("qarma", "echo /nowhere/qarma.bin");
  Result r = run({"--max-frames", "1"});
  EXPECT_TRUE(has(r, "[ROM] " + rom + ": identity verified")) << r.err;

  fake_picker("kdialog", "exit 0");  // no line: the next one
  r = run({"--max-frames", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(has(r, "[ROM] cannot open /nowhere/qarma.bin: No such file or directory\n")) << r.err;
}

// A signal while a picker is open (SIGTERM, SIGINT, a hang-up) closes it and
// ends the program as asked (status 0), at once: no other picker is tried
// and nothing is played.
TEST_F(Qd2Process, ASignalClosesThePickerAndEndsTheProgram) {
  std::string rom = roms.file("picked.bin");
  write_file(rom, image);
  env["DURAVUR_NO_LAUNCHER"] = "1";
  const std::string opened = dir.file("picker-open");
  fake_picker("zenity", "echo > '" + opened + "'; exec /bin/sleep 60");
  fake_picker("kdialog", "echo '" + rom + "'");
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(opened);
    const std::string err_path = dir.file("stderr.txt");
    const pid_t pid = start_child({exe}, env, dir.path(), err_path);
    ASSERT_GT(pid, 0);
    for (int i = 0; i < 1000 && !std::filesystem::exists(opened); ++i) usleep(10000);
    ASSERT_TRUE(std::filesystem::exists(opened)) << read_file(err_path);
    kill(pid, sig);
    const bool ended = child_ended_within(pid, 10000);
    if (!ended) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string err = read_file(err_path);
    EXPECT_TRUE(ended) << "the picker held the program\n" << err;
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(err.find("identity verified"), std::string::npos) << "no other picker\n" << err;
    EXPECT_EQ(err.find("Usage:"), std::string::npos) << err;
  }
}

TEST_F(Qd2Process, VersionOneSettingsAreMigratedAtStartUp) {
  std::string data = dir.file("data");
  mkdir(data.c_str(), 0755);
  env["DURAVUR_USER_DIR"] = data;
  std::string game = "[mods.race60]\nenabled = 0\n\n[mods.racesound]\nmode = both\n";
  write_file(data + "/settings.ini",
             "[meta]\nsettings_version = 1\n[mods.diagnostics]\nenabled = 1\n[video]\nwindow_scale = 3\n" + game);
  write_file(roms.file("g.bin"), image);
  Result r = run({"--max-frames", "1", roms.file("g.bin")});
  EXPECT_TRUE(has(r, "[config] migrating settings.ini: diagnostics are now opt-in\n")) << r.err;
  EXPECT_TRUE(has(r, "[config] settings.ini migrated to version 2 (diagnostics opt-in)\n")) << r.err;
  std::string file = read_file(data + "/settings.ini");
  EXPECT_EQ(file.rfind("# duravurvantor launcher settings.", 0), 0u);
  EXPECT_NE(file.find("[meta]\nsettings_version = 2\n"), std::string::npos);
  EXPECT_NE(file.find("window_scale = 3\n"), std::string::npos);
  EXPECT_NE(file.find("[mods.diagnostics]\nenabled = 0\n"), std::string::npos);
  EXPECT_EQ(file.substr(file.size() - game.size()), game);
}

// A data directory that does not exist yet is created with its parents, and
// the run's files are stored there; one that cannot be created stops the run
// at once with status 1, naming the folder and the reason.
TEST_F(Qd2Process, MissingUserDirIsCreatedOrTheRunStops) {
  write_file(roms.file("g.bin"), image);
  write_file(dir.file("a-file"), "x");
  struct {
    const char* what;
    std::string user_dir;
    int status;
    std::string message;  // the first line after nothing else; empty for a run that plays
  } cases[] = {
      {"missing, with missing parents", dir.file("new/deeper/data"), 0, ""},
      {"missing, ending in a slash", dir.file("other") + "/", 0, ""},
      {"existing", dir.file("new/deeper/data"), 0, ""},
      {"below a regular file", dir.file("a-file/data"), 1,
       "DURAVUR_USER_DIR " + dir.file("a-file/data") + ": cannot create " + dir.file("a-file/data") +
           ": Not a directory\n"},
      {"a regular file", dir.file("a-file"), 1, "DURAVUR_USER_DIR " + dir.file("a-file") + ": not a directory\n"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    env["DURAVUR_USER_DIR"] = c.user_dir;
    // --debug stores the run's evidence in the data directory at the end.
    Result r = run({roms.file("g.bin"), "--max-frames", "2", "--debug"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_TRUE(std::filesystem::is_directory(c.user_dir)) << r.err;
      EXPECT_TRUE(has(r, "[DONE] 2 frames completed")) << r.err;
      EXPECT_FALSE(has(r, "failed")) << r.err;
      EXPECT_FALSE(std::filesystem::is_empty(c.user_dir)) << "the run's files are there";
    } else {
      EXPECT_EQ(r.err, c.message);
    }
  }
  EXPECT_EQ(read_file(dir.file("a-file")), "x");
}

// Without DURAVUR_USER_DIR the program's folder is the data folder: one that
// takes no file stops the run at once with status 1, the reason and how to
// name another. The folder is the AppImage's when the program runs from one:
// here a regular file stands in its place, or a link into a missing folder.
TEST_F(Qd2Process, DefaultDataFolderThatCannotBeWrittenStopsTheRun) {
  write_file(roms.file("g.bin"), image);
  write_file(dir.file("a-file"), "x");
  ASSERT_EQ(symlink(dir.file("missing/folder").c_str(), dir.file("link").c_str()), 0);
  mkdir(dir.file("apps").c_str(), 0755);
  auto refused = [](const std::string& folder, const char* why) {
    return "[startup] cannot write the data folder " + folder +
           " (the program's folder, used while DURAVUR_USER_DIR is not set): " + why +
           "\n[startup] name a folder you can write with DURAVUR_USER_DIR=/absolute/path\n";
  };
  struct {
    const char* what;
    std::string appimage;  // empty: not an AppImage
    int status;
    std::string message;  // the whole of standard error for a refused run
    std::string folder;   // where a run that plays keeps its files
  } cases[] = {
      {"a regular file in the folder's place", dir.file("a-file/qd2.AppImage"), 1,
       refused(dir.file("a-file/"), "Not a directory"), ""},
      {"a link into a missing folder", dir.file("link/qd2.AppImage"), 1,
       refused(dir.file("link/"), "No such file or directory"), ""},
      {"a folder that takes files", dir.file("apps/qd2.AppImage"), 0, "", dir.file("apps")},
      {"the program's own folder", "", 0, "", dir.path()},
  };
  env.erase("DURAVUR_USER_DIR");
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.appimage.empty()) {
      env.erase("APPIMAGE");
      env.erase("APPDIR");
    } else {
      env["APPIMAGE"] = c.appimage;
      env["APPDIR"] = dir.path();  // the program's path lies under it
    }
    // --debug stores the run's evidence in the data folder at the end.
    Result r = run({roms.file("g.bin"), "--max-frames", "2", "--debug"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status) {
      EXPECT_EQ(r.err, c.message);
    } else {
      EXPECT_TRUE(has(r, "[DONE] 2 frames completed")) << r.err;
      EXPECT_FALSE(has(r, "failed")) << r.err;
      EXPECT_FALSE(std::filesystem::is_empty(c.folder)) << "the run's files are there";
    }
  }
  EXPECT_EQ(read_file(dir.file("a-file")), "x");
  EXPECT_FALSE(std::filesystem::exists(dir.file("missing")));
}

// Values settings.ini holds that the reader refuses or brings into range are
// named, one line each, and start-up writes the file back with the values in
// use (a --volume of this run is not stored).
TEST_F(Qd2Process, RefusedSettingsAreWrittenBackAsUsed) {
  std::string data = dir.file("data");
  mkdir(data.c_str(), 0755);
  env["DURAVUR_USER_DIR"] = data;
  const std::string settings = data + "/settings.ini";
  write_file(settings,
             "[meta]\nsettings_version = 2\n[audio]\nvolume = 70\n[input.p1]\nkey.Up = -5\npad.A = button:99999\n"
             "deadzone = -7\n[mods.racesound]\nmode = both\n");
  write_file(roms.file("g.bin"), image);
  Result r = run({roms.file("g.bin"), "--max-frames", "1", "--volume", "10"});
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& line :
       {"[config] " + settings + ":6: key.Up = -5 is not a key scancode (0..511); value unchanged\n",
        "[config] " + settings + ":7: pad.A = \"button:99999\" is not a valid binding",
        "[config] " + settings + ":8: deadzone = -7 is outside 0..100; using 0\n",
        "[config] " + settings + " rewritten with the values in use\n"})
    EXPECT_TRUE(has(r, line)) << line << "\n" << r.err;
  const std::string file = read_file(settings);
  for (const char* held : {"volume = 70\n", "deadzone = 0\n", "key.Up = 82\n", "pad.A = none\n",
                           "[mods.racesound]\n"})
    EXPECT_NE(file.find(held), std::string::npos) << held << "\n" << file;
  // Read again, the file holds nothing to refuse.
  r = run({roms.file("g.bin"), "--max-frames", "1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has(r, "[config]")) << r.err;
}

TEST_F(Qd2Process, UnreadableSettingsAreReportedAndStartUpGoesOn) {
  // settings.ini is a directory or a FIFO: reported with its path and reason,
  // nothing written over it, and start-up goes on with defaults (without
  // waiting for a writer on the FIFO).
  std::string data = dir.file("data");
  mkdir(data.c_str(), 0755);
  env["DURAVUR_USER_DIR"] = data;
  write_file(roms.file("g.bin"), image);
  const std::string settings = data + "/settings.ini";
  for (Unreadable k : {Unreadable::kDirectory, Unreadable::kFifo}) {
    SCOPED_TRACE(unreadable_name(k));
    ASSERT_TRUE(make_unreadable(k, settings));
    Result r = run({"--max-frames", "1", roms.file("g.bin")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r, "[config] cannot read " + settings + ": " + unreadable_reason(k) +
                           "; using defaults, the file is left as it is\n"))
        << r.err;
    EXPECT_FALSE(has(r, "migrat")) << r.err;
    EXPECT_TRUE(has(r, "[DONE] 1 frames completed")) << r.err;
    EXPECT_TRUE(unreadable_unchanged(k, settings));
  }
}

// A file as it is on disk: kind, size, inode and modification time.
bool same_file_state(const struct stat& a, const std::string& path) {
  struct stat b {};
  return lstat(path.c_str(), &b) == 0 && a.st_mode == b.st_mode && a.st_size == b.st_size && a.st_ino == b.st_ino &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

std::string told_too_large(const std::string& path, off_t size, uint64_t bound) {
  return "[file] " + path + ": it is " + std::to_string(size) + " bytes, more than this program reads there (" +
         std::to_string(bound) + "); it was not read\n";
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Files the program reads that are far larger than anything it writes there
// (sparse files, as an unpacked archive may hold) are refused unread: the
// run goes on as without them, standard error names each with its size
// once, and the file is left exactly as it was (settings.ini is neither
// migrated nor rewritten).
TEST_F(Qd2Process, FilesOverTheirBoundAreRefusedUnreadAndLeftAlone) {
  const std::string data = dir.file("data");
  mkdir(data.c_str(), 0755);
  env["DURAVUR_USER_DIR"] = data;
  const std::string dump = roms.file("g.bin"), script = dir.file("script.txt");
  write_file(dump, image);
  struct Case {
    const char* what;
    std::string path;  // made a sparse file of `size` bytes
    off_t size;
    uint64_t bound;
    std::vector<std::string> args;
    int status;
    std::vector<std::string> said;
    std::vector<std::string> unsaid;
    std::string shown = "";  // the name the program reads it by, when not `path`
  } cases[] = {
      {"settings.ini", data + "/settings.ini", off_t(200) << 20, kReadMaxSettings, {dump, "--max-frames", "1"}, 0,
       {"[config] using defaults; " + data + "/settings.ini is left as it is\n", "[DONE] 1 frames completed"},
       {"migrat", "rewritten", "[qd2] cannot read"}},
      {"settings.ini of 4 GiB", data + "/settings.ini", off_t(4) << 30, kReadMaxSettings,
       {dump, "--max-frames", "1"}, 0, {"[DONE] 1 frames completed"}, {"migrat", "rewritten"}},
      {"debug.ini", data + "/debug.ini", off_t(1) << 30, kReadMaxSettings, {dump, "--max-frames", "1"}, 0,
       {"[DONE] 1 frames completed"}, {"[debug.ini]"}},
      {"the symbol list beside the dump", roms.file("annotations_from_disasm.csv"), off_t(50) << 20,
       kReadMaxSymbols, {dump, "--max-frames", "1"}, 0, {"[DONE] 1 frames completed"}, {"[crash_report] loaded"}},
      {"the symbol list in the working folder", dir.file("annotations_from_disasm.csv"), off_t(50) << 20,
       kReadMaxSymbols, {dump, "--max-frames", "1"}, 0, {"[DONE] 1 frames completed"}, {"[crash_report] loaded"},
       "annotations_from_disasm.csv"},
      {"an input script", script, off_t(64) << 20, kReadMaxScript, {dump, "--max-frames", "30", "--input-script", script},
       2, {}, {"frames completed", "input_script: cannot open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(c.path, "");
    ASSERT_EQ(truncate(c.path.c_str(), c.size), 0);
    struct stat before {};
    ASSERT_EQ(lstat(c.path.c_str(), &before), 0);
    const Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(count_of(r.err, told_too_large(c.shown.empty() ? c.path : c.shown, c.size, c.bound)), 1u) << r.err;
    for (const std::string& line : c.said) EXPECT_TRUE(has(r, line)) << line << "\n" << r.err;
    for (const std::string& line : c.unsaid) EXPECT_FALSE(has(r, line)) << line << "\n" << r.err;
    EXPECT_TRUE(same_file_state(before, c.path)) << "left as it was";
    unlink(c.path.c_str());
  }
}

// Whether the process has a handler of its own for `sig` (from its status in
// /proc); false when it has none or is gone.
bool catches_signal(pid_t pid, int sig) {
  // Until its exec the child is a copy of this test program, with its
  // handlers: only the program's own count.
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
  if (ec || exe == std::filesystem::read_symlink("/proc/self/exe", ec)) return false;
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, 7, "SigCgt:") == 0) return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
  return false;
}

// Processor seconds the process has used (user and system), from /proc.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  unsigned long long user = 0, system = 0;
  fields >> user >> system;
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

// A SIGTERM sent while the program starts, with a settings.ini of 16 GiB (a
// sparse file) to read, ends it at once: nothing the start reads keeps the
// signal waiting. The signal is sent as soon as the program has its handler.
// A run that has not ended 10 seconds later fails only when it had the
// processor meanwhile (3 seconds of it: a start reads nothing that long);
// one that did not is a machine too busy to judge, said as a skip.
TEST_F(Qd2Process, ASignalAtStartIsNotKeptWaitingByAHugeFile) {
  const std::string data = dir.file("data");
  mkdir(data.c_str(), 0755);
  env["DURAVUR_USER_DIR"] = data;
  write_file(roms.file("g.bin"), image);
  const std::string settings = data + "/settings.ini";
  write_file(settings, "");
  ASSERT_EQ(truncate(settings.c_str(), off_t(16) << 30), 0);
  const std::string err_path = dir.file("stderr.txt");
  const pid_t pid = start_child({exe, roms.file("g.bin")}, env, dir.path(), err_path);
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 6000 && !catches_signal(pid, SIGTERM); ++i)
    if (child_ended_within(pid, 10)) break;
  ASSERT_TRUE(catches_signal(pid, SIGTERM)) << read_file(err_path);
  kill(pid, SIGTERM);
  const double cpu_at_signal = cpu_seconds(pid);
  const bool ended = child_ended_within(pid, 10000);
  const double cpu_used = cpu_seconds(pid) - cpu_at_signal;
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string err = read_file(err_path);
  if (!ended && cpu_used < 3.0)
    GTEST_SKIP() << "could not measure: the program had " << cpu_used << " s of the processor in 10 s";
  EXPECT_TRUE(ended) << "still running 10 s after the signal, with " << cpu_used << " s of the processor\n" << err;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
  EXPECT_EQ(count_of(err, told_too_large(settings, off_t(16) << 30, kReadMaxSettings)), 1u) << err;
}

// A program a test started, killed and reaped when the test is done with it,
// however the test ends; standard error into a file.
class TestChild {
 public:
  TestChild(std::vector<std::string> args, const std::map<std::string, std::string>& env, const std::string& dir,
            std::string err_path)
      : err_path_(std::move(err_path)), pid_(start_child(std::move(args), env, dir, err_path_)) {}
  ~TestChild() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  TestChild(const TestChild&) = delete;
  TestChild& operator=(const TestChild&) = delete;
  bool started() const { return pid_ > 0; }
  // Its exit status when it ends within `ms` (-1 for an end by a signal); -2
  // while it still runs then (`cpu_used` the processor seconds it had meanwhile).
  int ended_within(int ms, double* cpu_used) {
    const double cpu_at_start = cpu_seconds(pid_);
    const bool ended = child_ended_within(pid_, ms);
    *cpu_used = cpu_seconds(pid_) - cpu_at_start;
    if (!ended) return -2;
    int ws = 0;
    waitpid(pid_, &ws, 0);
    reaped_ = true;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }
  std::string err() const { return read_file(err_path_); }

 private:
  std::string err_path_;
  pid_t pid_;
  bool reaped_ = false;
};

// An X display number that no server holds: no socket (in /tmp/.X11-unix
// or abstract), no lock file. "" when none of those tried is free.
std::string unserved_x_display() {
  std::ifstream in("/proc/net/unix");
  const std::string sockets((std::istreambuf_iterator<char>(in)), {});
  for (int n = 199; n < 400; ++n) {
    const std::string num = std::to_string(n);
    const std::string socket = "/tmp/.X11-unix/X" + num;
    if (access(socket.c_str(), F_OK) == 0 || access(("/tmp/.X" + num + "-lock").c_str(), F_OK) == 0) continue;
    if (sockets.find("@" + socket + "\n") != std::string::npos) continue;
    return ":" + num;
  }
  return "";
}

// A display named in DISPLAY or WAYLAND_DISPLAY that cannot be opened, with
// no video driver chosen, ends the run at once with status 1 and a message
// naming it, before any window, picker or sound: the game, the launcher (also
// with a dump given) and the desktop picker alike. A run still going 20 s
// later fails when it had the processor meanwhile (2 s of it), else skips as a
// machine too busy to judge.
TEST_F(Qd2Process, ANamedDisplayThatCannotBeOpenedEndsTheRunAndSaysWhich) {
  const std::string x = unserved_x_display();
  ASSERT_FALSE(x.empty()) << "no free X display number from :199 to :399";
  TempDir runtime;  // a Wayland session's folder, without the named socket
  chmod(runtime.path().c_str(), 0700);
  const std::string wayland = "qd2-no-such-wayland-0";
  ASSERT_FALSE(std::filesystem::exists(runtime.file(wayland)));
  write_file(roms.file("g.bin"), image);
  const std::string rom = roms.file("g.bin");
  fake_picker("zenity", ": > '" + dir.file("picker-ran") + "'; echo '" + rom + "'");
  const std::string x_named = "DISPLAY=" + x, w_named = "WAYLAND_DISPLAY=" + wayland;
  struct {
    const char* what;
    bool x, wayland;  // which display variable names the display that is not there
    std::vector<std::string> args;
    std::string named;
  } cases[] = {
      {"the game", true, false, {"--no-launcher", rom}, x_named},
      {"the launcher", true, false, {"--launcher"}, x_named},
      {"the launcher with a dump", true, false, {"--launcher", rom}, x_named},
      {"the desktop picker", true, false, {"--no-launcher"}, x_named},
      {"the game on Wayland", false, true, {"--no-launcher", rom}, w_named},
      {"the launcher on Wayland", false, true, {"--launcher"}, w_named},
      {"both named", true, true, {rom}, x_named + " and " + w_named},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir.file("picker-ran"));
    std::map<std::string, std::string> e = env;
    e.erase("SDL_VIDEODRIVER");
    if (c.x) e["DISPLAY"] = x;
    if (c.wayland) {
      e["WAYLAND_DISPLAY"] = wayland;
      e["XDG_RUNTIME_DIR"] = runtime.path();
    }
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), exe);
    TestChild run(args, e, dir.path(), dir.file("stderr.txt"));
    ASSERT_TRUE(run.started());
    double cpu_used = 0;
    const int status = run.ended_within(20000, &cpu_used);
    const std::string err = run.err();
    if (status == -2 && cpu_used < 2.0)
      GTEST_SKIP() << "could not judge: the program had " << cpu_used << " s of the processor in 20 s";
    ASSERT_NE(status, -2) << "still running 20 s later, with " << cpu_used << " s of the processor\n" << err;
    EXPECT_EQ(status, 1) << err;
    const std::string told = "[video] the display could not be opened: " + c.named + " (";
    EXPECT_TRUE(has({0, err, ""}, told)) << err;
    EXPECT_TRUE(has({0, err, ""}, "), so the game window could not be seen. Run qd2 in a desktop session "
                                  "(SDL_VIDEODRIVER selects a video driver explicitly).\n"))
        << err;
    EXPECT_FALSE(has({0, err, ""}, kReachedSdl)) << "no game window\n" << err;
    EXPECT_FALSE(has({0, err, ""}, "[audio] DRC bridge")) << "no sound\n" << err;
    EXPECT_FALSE(has({0, err, ""}, "[launcher]")) << "no launcher\n" << err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("picker-ran"))) << "no picker";
  }
}

// A named display that opens still runs the game and the launcher when no
// video driver is chosen: a private Xvfb.
TEST_F(Qd2Process, ANamedDisplayThatOpensStillRuns) {
  pid_t server = -1;
  struct Stop {
    pid_t* pid;
    ~Stop() { stop_xvfb(pid); }
  } stop{&server};
  std::string display;
  std::map<std::string, std::string> e = env;
  if (const std::string why = start_xvfb_for_children(&server, &display, &e, "800x600x24"); !why.empty())
    GTEST_SKIP() << why;
  e.erase("SDL_VIDEODRIVER");
  e["LIBGL_ALWAYS_SOFTWARE"] = "1";
  e["XDG_CONFIG_HOME"] = dir.file("cfg");
  write_file(roms.file("g.bin"), image);
  struct {
    const char* what;
    std::vector<std::string> args;
    std::string launcher_script;  // the launcher's own script ("" none)
    std::string said;
  } cases[] = {
      {"the game", {"--no-launcher", roms.file("g.bin"), "--max-frames", "30"}, "", "[DONE] 30 frames completed"},
      {"the launcher, quit", {"--launcher"}, "wait:5;quit", "[launcher] desktop scale"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> ce = e;
    if (!c.launcher_script.empty()) ce["ZUD_SCRIPT"] = c.launcher_script;
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), exe);
    TestChild run(args, ce, dir.path(), dir.file("stderr.txt"));
    ASSERT_TRUE(run.started());
    double cpu_used = 0;
    const int status = run.ended_within(60000, &cpu_used);
    const std::string err = run.err();
    if (status == -2 && cpu_used < 5.0)
      GTEST_SKIP() << "could not judge: the program had " << cpu_used << " s of the processor in 60 s";
    EXPECT_EQ(status, 0) << err;
    EXPECT_TRUE(has({0, err, ""}, c.said)) << err;
    EXPECT_FALSE(has({0, err, ""}, "could not be opened")) << err;
  }
}

// Input scripts that cannot run end the run before any frame, with the
// reason and a non-zero status; a script's EXIT code is the run's status.
TEST_F(Qd2Process, InputScriptsThatCannotRunEndTheRun) {
  write_file(roms.file("g.bin"), image);
  const std::string fifo = dir.file("fifo.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string script = dir.file("script.txt");
  const std::string absent = dir.file("absent.txt");
  struct {
    const char* what;
    const char* text;  // the script's text; null: the arguments name no script of ours
    std::vector<std::string> args;
    int status;
    std::string message;  // "%s" stands for the script's path
  } cases[] = {
      {"no value", nullptr, {"--max-frames", "30", "--input-script"}, 2, "--input-script requires a file path\n"},
      {"missing file", nullptr, {"--input-script", absent}, 2,
       "input_script: cannot open '" + absent + "': No such file or directory\n"},
      {"a FIFO", nullptr, {"--input-script", fifo}, 2,
       "input_script: cannot open '" + fifo + "': not a regular file (a FIFO)\n"},
      {"a directory", nullptr, {"--input-script", roms.path()}, 2,
       "input_script: cannot open '" + roms.path() + "': not a regular file (a directory)\n"},
      {"refused line", "WAIT x\n", {}, 2, "input_script: %s line 1: 'x' is not a number: WAIT x\n"},
      {"EXIT -1", "EXIT -1\n", {}, 2, "input_script: %s line 1: exit code '-1' is not 0..255: EXIT -1\n"},
      {"EXIT -2", "EXIT -2\n", {}, 2, "input_script: %s line 1: exit code '-2' is not 0..255: EXIT -2\n"},
      {"EXIT 256", "EXIT 256\n", {}, 2, "input_script: %s line 1: exit code '256' is not 0..255: EXIT 256\n"},
      {"EXIT 512", "WAIT 1\nEXIT 512\n", {}, 2,
       "input_script: %s line 2: exit code '512' is not 0..255: EXIT 512\n"},
      {"EXIT 255", "WAIT 1\nEXIT 255\n", {}, 255, "[input_script] EXIT 255 at frame "},
      {"EXIT 0", "EXIT 0\n", {}, 0, "[input_script] EXIT 0 at frame "},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {roms.file("g.bin"), "--max-frames", "30"};
    if (c.text) {
      write_file(script, c.text);
      args.insert(args.end(), {"--input-script", script});
    }
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string want = c.message;
    if (size_t at = want.find("%s"); at != std::string::npos) want.replace(at, 2, script);
    Result r = run(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(has(r, want)) << r.err;
    if (c.status == 2) {
      EXPECT_FALSE(has(r, "frames completed")) << r.err;
    }
  }
}

// Text from the user's files reaches standard error with its control
// characters escaped: a value in settings.ini or debug.ini, an input-script
// line, and the paths and option names a script gives, however a message
// echoes them. A file never retitles the terminal, clears it or recolours
// what follows.
TEST_F(Qd2Process, TextFromFilesIsShownWithControlCharactersEscaped) {
  write_file(roms.file("g.bin"), image);
  const std::string raw = "\x1b]0;owned\x07\x1b[2J\x1b[31mred", shown = "\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred";
  const std::string settings = dir.file("settings.ini"), ini = dir.file("debug.ini"), script = dir.file("s.txt");
  struct {
    const char* what;
    std::string file;  // written with `text` (over the script's plain EXIT), removed after the case
    std::string text;
    int status;
    std::vector<std::string> messages;
  } cases[] = {
      {"a settings value", settings, "[meta]\nsettings_version = 2\n[video]\nwindow_scale = " + raw + "\n", 0,
       {"[config] " + settings + ":4: window_scale = \"" + shown + "\" is not a number; value unchanged\n"}},
      {"a settings choice", settings, "[meta]\nsettings_version = 2\n[mods.widescreen]\naspect = " + raw + "\n", 0,
       {"[config] " + settings + ":4: aspect = \"" + shown + "\" is not one of "}},
      {"a binding", settings, "[meta]\nsettings_version = 2\n[input.p1]\npad.A = button:" + raw + "\n", 0,
       {"[config] " + settings + ":4: pad.A = \"button:" + shown + "\" is not a valid binding"}},
      {"debug.ini pacing and interlace_display", ini, "pacing = " + raw + "\ninterlace_display = " + raw + "\n", 0,
       {"[pacing] unknown mode '" + shown + "' \u2014 using compiled default\n",
        "[display] unknown interlace_display=" + shown + " (use tv|raw); using tv\n"}},
      {"debug.ini target_fps", ini, "target_fps = " + raw + "\n", 2,
       {"[debug.ini] " + ini + ":1: target_fps = \"" + shown + "\" is refused"}},
      {"a script's unknown directive", script, "WAIT 1\nJUMP" + raw + "\n", 2,
       {"input_script: parse error at line 2: JUMP" + shown + "\n"}},
      {"a script's number", script, "WAIT " + raw + "\n", 2,
       {"input_script: " + script + " line 1: '" + shown + "' is not a number: WAIT " + shown + "\n"}},
      {"a script's paths and option name", script,
       "SCREENSHOT s" + raw + ".png\nLOAD_STATE l" + raw + ".bin\nOPTION o" + raw + " 1\nEXIT 0\n", 3,
       {"[input_script] SCREENSHOT requested at frame 1 (path=s" + shown + ".png)\n",
        "[SCREENSHOT] wrote " + dir.file("s" + shown + ".png") + "\n",
        "[input_script] LOAD_STATE requested at frame 1 (path=l" + shown + ".bin)\n",
        "[input_script] line 2: LOAD_STATE l" + shown + ".bin was rejected",
        "[input_script] OPTION o" + shown + "=1 at frame 1 (rejected)\n",
        "[input_script] line 3: OPTION o" + shown + "=1 was rejected"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(script, "WAIT 1\nEXIT 0\n");
    write_file(c.file, c.text);
    const Result r = run({roms.file("g.bin"), "--max-frames", "3", "--input-script", script});
    std::filesystem::remove(c.file);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& m : c.messages) EXPECT_TRUE(has(r, m)) << m << "\n" << r.err;
    EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << "a raw control character\n" << r.err;
  }
}

}  // namespace

// A cartridge whose interrupt handler never returns: the instruction watchdog
// ends the run with status 2 and a crash report, on standard error and in
// "last_error.log" of the working directory, naming the caller of the
// spinning routine from the symbol list beside the dump.
#ifdef QD2_HANG_EXE
TEST(Qd2Crash, InstructionWatchdogLeavesANamedCrashReport) {
  TempDir dir;
  TempDir roms;
  const std::string exe = dir.file("qd2-hang");
  std::filesystem::copy_file(QD2_HANG_EXE, exe);
  std::filesystem::copy_file(kCart_hang_path, roms.file("hang.bin"));
  const char* source = std::getenv("QD2_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::filesystem::copy_file(std::string(source) + "/tests/runner/data/hang_annotations.csv",
                             roms.file("annotations_from_disasm.csv"));
  std::map<std::string, std::string> env{{"PATH", dir.file("bin")}, {"HOME", dir.path()},
                                         {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
  const ChildResult r = run_child({exe, "--max-frames", "600", roms.file("hang.bin")}, env, dir.path());
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("[crash_report] loaded 4 symbols from " + roms.file("annotations_from_disasm.csv")),
            std::string::npos)
      << r.err;
  const std::string report_head = "  CRASH REPORT  frame=";
  const std::string reason = "reason: instruction watchdog: ";
  const std::string named = "    [SP+$000] $000342 vint_spin+2\n";
  const std::string symbols = "  Symbol table: 4 entries loaded\n";
  for (const std::string& text : {report_head, reason, named, symbols})
    EXPECT_NE(r.err.find(text), std::string::npos) << text << "\n" << r.err;
  const std::string log = read_file(dir.file("last_error.log"));
  EXPECT_EQ(log.rfind("\n\n========== crash @ ", 0), 0u) << log;
  for (const std::string& text : {report_head, reason, named, symbols})
    EXPECT_NE(log.find(text), std::string::npos) << text << "\n" << log;
}
#endif

// A dump, a cartridge save, an input script, a replay, an output or a symbol
// list may come from elsewhere (an unpacked archive) with control characters
// and bytes that are not UTF-8 in its name or its text. Every message that names
// such a file or shows its text shows it escaped, UTF-8 letters kept, on the
// terminal and in the crash log alike: a file never retitles the terminal,
// clears it or recolours what follows. "{W}" is the working folder (which
// holds the program), "{R}" a folder of dumps, "{L}" a data folder so deep
// that a script's file name no longer fits a path.
#if defined(QD2_HANG_EXE) && defined(QD2_TEST_SRAM_EXE)
TEST(Qd2ShownNames, NamesAndTextFromFilesAreShownEscaped) {
  const std::string hostile = kHostileText, shown = kHostileShown;
  const std::string skip_launcher = "[meta]\nsettings_version = 2\n[launcher]\nskip_launcher = 1\n";
  const std::string basic = read_file(kCart_basic_path), sram = read_file(kCart_basic_sram_path);
  const std::string hang = read_file(kCart_hang_path);
  const std::string long_name = hostile + std::string(120, 'x') + ".bin";
  const std::string long_shown = shown + std::string(120, 'x') + ".bin";
  const std::string symbols =
      "address,name\n000200,reset\n000300,idle_loop\n000340,vint" + hostile + "\n000360,spin_forever\n";
  const std::string named = "    [SP+$000] $000342 vint" + shown + "+2\n";
  enum How {
    kEndsItself,
    kDeepDataFolder,  // DURAVUR_USER_DIR is "{L}"
    kDataFolder,      // DURAVUR_USER_DIR is "{W}/data"
    kStoppedByTerm,   // a run with nothing to end it: SIGTERM once it plays
  };
  struct Case {
    const char* what;
    const char* exe;
    std::vector<std::pair<std::string, std::string>> files;  // path, contents
    std::vector<std::string> args;
    How how;
    int status;
    std::vector<std::string> messages;
    std::vector<std::string> logged;  // in last_error.log of the working folder
  } cases[] = {
      {"a dump found in the working folder", QD2_TEST_EXE, {{"{W}/" + hostile + ".bin", basic}}, {"--max-frames", "1"},
       kEndsItself, 0,
       {"[ROM] found matching cartridge: {W}//" + shown + ".bin\n",
        "[ROM] {W}//" + shown + ".bin: identity verified (CRC32 "}, {}},
      {"a dump named by the last-ROM file", QD2_TEST_EXE,
       {{"{R}/" + hostile + ".bin", basic}, {"{W}/settings.ini", skip_launcher},
        {"{W}/rom-QD2.cfg", "{R}/" + hostile + ".bin\n"}},
       {}, kStoppedByTerm, 0, {"[ROM] {R}/" + shown + ".bin: identity verified (CRC32 "}, {}},
      {"a dump given on the command line", QD2_TEST_EXE, {{"{R}/" + hostile + ".bin", basic}},
       {"{R}/" + hostile + ".bin", "--max-frames", "1"}, kEndsItself, 0,
       {"[ROM] {R}/" + shown + ".bin: identity verified (CRC32 "}, {}},
      {"a dump that is not the game", QD2_TEST_EXE, {{"{R}/" + hostile + ".bin", basic + "x"}},
       {"{R}/" + hostile + ".bin"}, kEndsItself, 1,
       {"ROM identity mismatch for {R}/" + shown + ".bin: size=1048577, "}, {}},
      {"a dump with cartridge RAM and no save file yet", QD2_TEST_SRAM_EXE, {{"{R}/" + hostile + ".bin", sram}},
       {"{R}/" + hostile + ".bin", "--max-frames", "1"}, kEndsItself, 0,
       {"[SRAM] no save file yet ({W}/" + shown + ".srm) \u2014 starting fresh\n"}, {}},
      {"an input script's own path", QD2_TEST_EXE,
       {{"{R}/g.bin", basic}, {"{W}/" + hostile + ".txt", "WAIT 1\nEXIT 0\n"}},
       {"{R}/g.bin", "--input-script", "{W}/" + hostile + ".txt"}, kEndsItself, 0,
       {"input_script: loaded 2 directives from {W}/" + shown + ".txt\n"}, {}},
      {"a script's dump whose path is too long", QD2_TEST_EXE,
       {{"{R}/g.bin", basic},
        {"{W}/s.txt", "WAIT 1\nDUMP_RAM " + long_name + "\nDUMP_VRAM v" + long_name + "\nEXIT 0\n"}},
       {"{R}/g.bin", "--input-script", "{W}/s.txt"}, kDeepDataFolder, 3,
       {"[startup] path too long: {L}/" + long_shown + "\n", "[startup] path too long: {L}/v" + long_shown + "\n",
        "[RAMDUMP] failed to open " + long_shown + ": no path\n",
        "[VRAMDUMP] failed to open v" + long_shown + ": no path\n",
        "[input_script] line 2: DUMP_RAM " + long_shown + " was not written\n",
        "[input_script] line 3: DUMP_VRAM v" + long_shown + " was not written\n"}, {}},
      {"a replay to play back that is missing", QD2_TEST_EXE, {{"{R}/g.bin", basic}},
       {"{R}/g.bin", "--replay-diagnostic", "{W}/" + hostile + ".replay"}, kDataFolder, 1,
       {"[feedback-replay] {W}/" + shown + ".replay: cannot open the log: No such file or directory\n"}, {}},
      {"an output that cannot be made", QD2_TEST_EXE, {{"{R}/g.bin", basic}},
       {"{R}/g.bin", "--max-frames", "1", "--wav", "{W}/absent/" + hostile + ".wav"}, kEndsItself, 1,
       {"[startup] cannot write the WAV capture {W}/absent/" + shown + ".wav: No such file or directory\n"}, {}},
      {"symbol names beside the dump", QD2_HANG_EXE,
       {{"{R}/" + hostile + ".bin", hang}, {"{R}/annotations_from_disasm.csv", symbols}},
       {"{R}/" + hostile + ".bin", "--max-frames", "600"}, kEndsItself, 2,
       {"[crash_report] loaded 4 symbols from {R}/annotations_from_disasm.csv\n", named}, {named}},
      {"symbol names in the working folder", QD2_HANG_EXE,
       {{"{R}/hang.bin", hang}, {"{W}/annotations_from_disasm.csv", symbols}},
       {"{R}/hang.bin", "--max-frames", "600"}, kEndsItself, 2,
       {"[crash_report] loaded 4 symbols from annotations_from_disasm.csv\n", named}, {named}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir work, roms;
    const std::string deep = work.file(std::string(200, 'd') + "/" + std::string(200, 'e'));
    auto fill = [&](std::string text) {
      for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{W}", work.path()},
                                        {"{R}", roms.path()}, {"{L}", deep}})
        for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), value);
      return text;
    };
    const std::string exe = work.file("qd2-test");
    std::filesystem::copy_file(c.exe, exe);
    for (const auto& [path, contents] : c.files) write_file(fill(path), fill(contents));
    std::vector<std::string> args = {exe};
    for (const std::string& a : c.args) args.push_back(fill(a));
    std::map<std::string, std::string> env{{"PATH", work.file("bin")}, {"HOME", work.path()},
                                           {"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
    if (c.how == kDeepDataFolder) env["DURAVUR_USER_DIR"] = deep;
    if (c.how == kDataFolder) env["DURAVUR_USER_DIR"] = work.file("data");
    ChildResult r{-1, "", ""};
    if (c.how == kStoppedByTerm) {
      const std::string err_path = work.file("stderr.txt");
      const pid_t pid = start_child(args, env, work.path(), err_path);
      ASSERT_GT(pid, 0);
      for (int i = 0; i < 3000 && read_file(err_path).find("[VIDEO] output") == std::string::npos; ++i)
        if (child_ended_within(pid, 10)) break;
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
      r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      r.err = read_file(err_path);
    } else {
      r = run_child(args, env, work.path());
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string log = read_file(work.file("last_error.log"));
    for (const std::string& m : c.messages)
      EXPECT_NE(r.err.find(fill(m)), std::string::npos) << fill(m) << "\n" << r.err;
    for (const std::string& m : c.logged) EXPECT_NE(log.find(fill(m)), std::string::npos) << fill(m) << "\n" << log;
    EXPECT_EQ(first_raw_control(r.err), std::string::npos) << raw_control_context(r.err);
    EXPECT_EQ(first_raw_control(log), std::string::npos) << raw_control_context(log);
  }
}
#endif
