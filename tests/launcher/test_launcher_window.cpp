// The launcher's window path under a private Xvfb (Mesa, SDL's dummy audio):
// the runner's test program with a ZUD_SCRIPT run, and the loop in a child
// process with ZUD_SMOKE_FRAMES, plus the picker self-test's standard output;
// and the launcher test program with each of its named configurations.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <stb_image.h>

#include "launcher/app/backend_loop.h"
#include "launcher/app/launcher_entry.h"
#include "cart_basic.h"
#include "launcher/launcher_host.h"
#include "launcher/cards/card_manager.h"
#include "launcher/shell/platform_theme.h"
#include "runtime/host_file.h"
#include "tests/launcher/child_process.h"
#include "tests/launcher/fake_card_service.h"
#include "tests/launcher/launcher_test_util.h"
#include "tests/launcher/picker_test_util.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/child_process.h"
#include "tests/support/shown_text.h"
#include "tests/support/x_window_close.h"
#include "tests/support/xtest_keys.h"
#include "tests/support/xvfb.h"

namespace {

class LauncherWindowPath : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!start_xvfb(&s_xvfb, &s_display)) s_xvfb = 0;
  }
  static void TearDownTestSuite() {
    if (s_xvfb > 0) {
      kill(s_xvfb, SIGTERM);
      waitpid(s_xvfb, nullptr, 0);
    }
  }
  void SetUp() override {
    if (s_xvfb <= 0) GTEST_SKIP() << "no Xvfb";
    exe = dir.at("qd2-test");
    std::filesystem::copy_file(QD2_TEST_EXE, exe);
    env = {{"DISPLAY", s_display},     {"HOME", dir.root()},           {"SDL_AUDIODRIVER", "dummy"},
           {"LIBGL_ALWAYS_SOFTWARE", "1"}, {"PATH", "/nonexistent"}, {"XDG_CONFIG_HOME", dir.at("cfg")}};
  }
  static pid_t s_xvfb;
  static std::string s_display;
  ScratchDir dir;
  std::string exe;
  std::map<std::string, std::string> env;
};
pid_t LauncherWindowPath::s_xvfb = 0;
std::string LauncherWindowPath::s_display;

// Width and height from a PNG's header.
bool png_size(const std::string& bytes, int* w, int* h) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return false;
  auto be = [&](size_t at) {
    return int((unsigned char)bytes[at]) << 24 | int((unsigned char)bytes[at + 1]) << 16 |
           int((unsigned char)bytes[at + 2]) << 8 | int((unsigned char)bytes[at + 3]);
  };
  *w = be(16);
  *h = be(20);
  return true;
}


// Runs the program until its standard error holds `marker` (or it ends, or a
// minute passes), then ends it with SIGTERM: once the launcher hands a ROM
// back the game runs until its window closes. Returns what it wrote. With
// `status`, what it writes after the SIGTERM is read too, and its exit status
// given (-1 when it had not ended 30 seconds later and was killed). With
// several markers, `act` (by default that SIGTERM) follows each in turn.
// Without `status`, a program still running 30 seconds after the last act is
// killed, and what is returned says so.
std::string stderr_until(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                         const std::string& dir, const std::vector<std::string>& markers, int* status = nullptr,
                         const std::function<void(pid_t)>& act = nullptr) {
  std::vector<std::string> a = args, env_text;
  std::vector<char*> argv, envp;
  for (std::string& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (const auto& [k, v] : env) env_text.push_back(k + "=" + v);
  for (std::string& o : sanitizer_options_for_child()) env_text.push_back(std::move(o));
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = guarded_fork();
  if (pid == 0) {
    dup2(fds[1], 2);
    close(fds[0]);
    if (chdir(dir.c_str()) != 0) _exit(99);
    execve(argv[0], argv.data(), envp.data());
    _exit(98);
  }
  close(fds[1]);
  std::string err;
  // Reads what the program writes until `done` holds, it closes its end, or
  // `seconds` pass.
  const auto read_until = [&](int seconds, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done() && std::chrono::steady_clock::now() < until) {
      pollfd pfd{fds[0], POLLIN, 0};
      if (poll(&pfd, 1, 200) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      err.append(buf, size_t(n));
    }
  };
  for (const std::string& marker : markers) {
    read_until(60, [&] { return err.find(marker) != std::string::npos; });
    if (act)
      act(pid);
    else
      kill(pid, SIGTERM);
  }
  if (status) {
    *status = -1;
    read_until(30, [] { return false; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int ws = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (waitpid(pid, &ws, WNOHANG) == pid) {
        *status = WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
        close(fds[0]);
        return err;
      }
      usleep(10000);
    }
    kill(pid, SIGKILL);
  } else if (!child_ended_within(pid, 30000)) {
    kill(pid, SIGKILL);
    err += "\n[test] the program still ran 30 seconds after the test was done with it; killed\n";
  }
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return err;
}

// The program running in the background, standard error into a file: for a
// run the test ends itself (a window close), watching how long it takes.
class RunningProgram {
 public:
  RunningProgram(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                 const std::string& dir)
      : err_path_(dir + "/stderr.txt") {
    std::ofstream(err_path_, std::ios::trunc).flush();  // nothing of an earlier run is read as this one's
    pid_ = start_child(args, env, dir, err_path_);
  }
  ~RunningProgram() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t pid() const { return pid_; }
  std::string err() const {
    std::ifstream in(err_path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // True once standard error holds `marker`; false when it ended first or
  // `seconds` passed.
  bool said_within(const std::string& marker, int seconds) const {
    const pid_t pid = pid_;
    BoundedWait wait(seconds, [pid] { return program_gone(pid); });
    return wait.until([&] { return err().find(marker) != std::string::npos; }, 50);
  }
  // Its exit status when it ends within `seconds` (-1 for an end by a
  // signal); -2 when it is still running then (it is killed).
  int ended_within(int seconds) {
    if (!child_ended_within(pid_, seconds * 1000)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      reaped_ = true;
      return -2;
    }
    int ws = 0;
    waitpid(pid_, &ws, 0);
    reaped_ = true;
    return WIFEXITED(ws) ? WEXITSTATUS(ws) : -1;
  }

 private:
  std::string err_path_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

// PLAY at the footer's metrics in the program's 1100 x 880 window (window
// padding 24, item spacing 8): the button is 210 x 46 with its right edge on
// the content edge (1076) and its row 23.75 below the footer's top
// (880 - 24 - 92 + 8 = 772). The program lives in bin/ so that the sidecar
// beside it and the one in the working folder are two files; its settings and
// last-ROM file are beside it too.
class LauncherWindowPlay : public LauncherWindowPath {
 protected:
  void SetUp() override {
    LauncherWindowPath::SetUp();
    if (IsSkipped()) return;
    std::filesystem::create_directory(dir.at("bin"));
    const std::string moved = dir.at("bin/qd2-test");
    std::filesystem::rename(exe, moved);
    exe = moved;
    env["ZUD_SCRIPT"] = "wait:5;click:971,819;wait:5;quit";
  }
};

TEST_F(LauncherWindowPlay, PlayHandsTheRomToTheGameAndWritesEveryFile) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  dir.put("bin/rom-QD2.cfg", rom + "\n");
  const std::string err = stderr_until({exe}, env, dir.root(), {"identity verified"});
  // The launcher returned 0 with the ROM: the runner goes on to load it.
  EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
  EXPECT_TRUE(file_exists(dir.at("bin/settings.ini")));
  EXPECT_EQ(dir.get("bin/rom-QD2.cfg"), rom + "\n");
  EXPECT_EQ(dir.get("rom.cfg"), rom + "\n");
  EXPECT_EQ(dir.get("bin/rom.cfg"), rom + "\n");
}

// A --volume of the run is not the user's: PLAY and Quit in the launcher,
// with the volume left as shown, keep the file's value.
// SIGTERM after SIGTERM from the moment PLAY closes the launcher's loop,
// through the hand-off to the game (the launcher's SDL ended, the game's not
// yet started): the program ends in order, never by the signal: the game
// starts with the dump PLAY handed back and its run ends at its first turn,
// status 0.
TEST_F(LauncherWindowPlay, SignalsDuringTheHandOffToTheGameEndItInOrder) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  dir.put("bin/rom-QD2.cfg", rom + "\n");
  env["ZUD_BOOT_TIMING"] = "1";
  for (const int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    int status = -1, sent = 0;
    const std::string err =
        stderr_until({exe}, env, dir.root(), {"vui:action_requested"}, &status, [&](pid_t pid) {
          // A signal every millisecond until it ends, for a minute at most.
          BoundedWait ended(60, [pid] { return program_gone(pid); });
          do sent += kill(pid, sig) == 0;
          while (ended.pause(1));
        });
    EXPECT_GT(sent, 0);
    EXPECT_EQ(status, 0) << "ended in order after " << sent << " signals\n" << err;
    EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
  }
}

TEST_F(LauncherWindowPlay, TheRunsVolumeStaysOutOfTheSettings) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  const std::vector<std::string> args = {exe, "--launcher", "--volume", "30", rom};
  for (const bool play : {true, false}) {
    SCOPED_TRACE(play ? "PLAY" : "Quit");
    dir.put("bin/settings.ini", "[audio]\nvolume = 80\n");
    std::string err;
    if (play) {
      err = stderr_until(args, env, dir.root(), {"identity verified"});
    } else {
      env["ZUD_SCRIPT"] = "wait:5;quit";
      const ChildResult r = run_child(args, env, dir.root());
      EXPECT_EQ(r.status, 0) << r.err;
      err = r.err;
    }
    const std::string settings = dir.get("bin/settings.ini");
    EXPECT_NE(settings.find("volume = 80\n"), std::string::npos) << settings << err;
    EXPECT_EQ(settings.find("volume = 30"), std::string::npos) << settings;
  }
}

// rom.cfg in the working folder and in the program's folder is written as a
// regular file only: a link in its place (say, from an unpacked archive) is
// left as it is, and the file it names is not touched.
TEST_F(LauncherWindowPlay, ARomCfgLinkIsNeverWrittenThrough) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  dir.put("bin/rom-QD2.cfg", rom + "\n");
  std::filesystem::create_directory(dir.at("victim"));
  const struct {
    const char* link;   // the rom.cfg that is a link
    const char* said;   // its path as standard error names it
    const char* other;  // the rom.cfg written as usual
  } cases[] = {
      {"rom.cfg", "rom.cfg", "bin/rom.cfg"},
      {"bin/rom.cfg", "bin/rom.cfg", "rom.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    for (const char* f : {"rom.cfg", "bin/rom.cfg"}) std::filesystem::remove(dir.at(f));
    dir.put("victim/target.txt", "keep\n");
    std::filesystem::create_symlink(std::string(c.link) == "rom.cfg" ? "victim/target.txt" : "../victim/target.txt",
                                    dir.at(c.link));
    const std::string err = stderr_until({exe}, env, dir.root(), {"identity verified"});
    EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
    EXPECT_EQ(dir.get("victim/target.txt"), "keep\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.at(c.link)));
    EXPECT_EQ(dir.get(c.other), rom + "\n");
    const std::string named = std::string(c.said) == "rom.cfg" ? "rom.cfg" : dir.at(c.said);
    EXPECT_NE(err.find("[launcher] could not write " + named +
                       ": it is a symbolic link, not a regular file; left untouched\n"),
              std::string::npos)
        << err;
  }
}

// Quit and a window close hand back as PLAY does: with a dump the launcher
// recognises, both rom.cfg files name it; the last-ROM file is PLAY's alone.
TEST_F(LauncherWindowPlay, QuitAndAWindowCloseWriteBothRomCfg) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  for (const bool close : {false, true}) {
    SCOPED_TRACE(close ? "window close" : "Quit");
    for (const char* f : {"rom.cfg", "bin/rom.cfg", "bin/rom-QD2.cfg"}) std::filesystem::remove(dir.at(f));
    env["ZUD_SCRIPT"] = close ? "wait:5;shot:first.png;wait:100000" : "wait:5;quit";
    RunningProgram run({exe, "--launcher", rom}, env, dir.root());
    if (close) {
      ASSERT_TRUE(run.said_within("[dbg] shot -> first.png", 60)) << run.err();
      EXPECT_EQ(close_windows_of(s_display, run.pid()), "");
    }
    EXPECT_EQ(run.ended_within(30), 0) << run.err();
    EXPECT_EQ(dir.get("rom.cfg"), rom + "\n");
    EXPECT_EQ(dir.get("bin/rom.cfg"), rom + "\n");
    EXPECT_FALSE(file_exists(dir.at("bin/rom-QD2.cfg")));
  }
}

// A FIFO where the launcher reads a remembered path (a rom.cfg from an
// unpacked archive), or named as the content there, never holds it: the
// window draws its first frames and a window close ends the program. Nothing
// replaces the FIFO.
TEST_F(LauncherWindowPlay, AFifoNeverHoldsTheLauncher) {
  const struct {
    const char* name;
    const char* fifo;  // made a FIFO
    const char* names;  // a file that names it (from the working folder), or null
  } cases[] = {
      {"rom.cfg in the working folder", "rom.cfg", nullptr},
      {"rom.cfg in the program's folder", "bin/rom.cfg", nullptr},
      {"rom.cfg names a FIFO", "pipe.bin", "rom.cfg"},
      {"the last-ROM file names a FIFO", "pipe.bin", "bin/rom-QD2.cfg"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"rom.cfg", "bin/rom.cfg", "bin/rom-QD2.cfg", "pipe.bin", "first.png"})
      std::filesystem::remove(dir.at(f));
    ASSERT_EQ(mkfifo(dir.at(c.fifo).c_str(), 0644), 0);
    if (c.names) dir.put(c.names, std::string(c.fifo) + "\n");
    env["ZUD_SCRIPT"] = "wait:5;shot:first.png;wait:100000";
    RunningProgram run({exe}, env, dir.root());
    ASSERT_TRUE(run.said_within("[dbg] shot -> first.png", 30)) << "the window drew\n" << run.err();
    EXPECT_EQ(close_windows_of(s_display, run.pid()), "");
    EXPECT_EQ(run.ended_within(30), 0) << run.err();
    EXPECT_TRUE(std::filesystem::is_fifo(dir.at(c.fifo)));
  }
}

// A remembered content file far larger than any the game reads (a sparse
// 20 GiB file) is judged by its size at once: the window draws its first
// frames and a window close ends the program, with nothing read.
TEST_F(LauncherWindowPlay, AHugeContentFileNeverHoldsTheLauncher) {
  std::filesystem::create_directory(dir.at("sub"));
  {
    FILE* f = std::fopen(dir.at("sub/big.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), off_t(20) << 30), 0);
    std::fclose(f);
  }
  dir.put("rom.cfg", "sub/big.bin\n");
  env["ZUD_SCRIPT"] = "wait:5;shot:first.png;wait:100000";
  RunningProgram run({exe}, env, dir.root());
  ASSERT_TRUE(run.said_within("[dbg] shot -> first.png", 30)) << "the window drew\n" << run.err();
  EXPECT_EQ(close_windows_of(s_display, run.pid()), "");
  // The close is acted on at the next frame; the bound allows for a loaded machine.
  EXPECT_EQ(run.ended_within(10), 0) << run.err();
  EXPECT_EQ(dir.get("rom.cfg"), "sub/big.bin\n") << "not a dump it recognises: left as it was";
}

// Files the launcher's start reads that are far larger than any this program
// writes there (sparse files, say from an unpacked archive) are refused
// unread: standard error names each and its size once, the window draws its
// first frames, a window close ends the program, and the file is left as it
// was. config.ini in the working folder holds the launcher's hotkeys; the
// last-ROM file is read (twice) when the settings skip the launcher; the
// launcher reads rom.cfg for the dump chosen last.
TEST_F(LauncherWindowPlay, HugeFilesAreRefusedUnread) {
  const struct {
    const char* name;   // made a sparse file of `size` bytes
    off_t size;
    uint64_t bound;
    const char* shown;  // the name standard error gives it
    const char* settings;
  } cases[] = {
      {"config.ini", off_t(512) << 20, kReadMaxSettings, "config.ini", nullptr},
      {"bin/rom-QD2.cfg", off_t(2) << 30, kReadMaxPathFile, "bin/rom-QD2.cfg",
       "[meta]\nsettings_version = 2\n[launcher]\nskip_launcher = 1\n"},
      {"rom.cfg", off_t(2) << 30, kReadMaxPathFile, "rom.cfg", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"config.ini", "bin/rom-QD2.cfg", "bin/settings.ini", "rom.cfg", "first.png"})
      std::filesystem::remove(dir.at(f));
    if (c.settings) dir.put("bin/settings.ini", c.settings);
    const std::string path = dir.put(c.name, "");
    ASSERT_EQ(truncate(path.c_str(), c.size), 0);
    struct stat before {};
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    env["ZUD_SCRIPT"] = "wait:5;shot:first.png;wait:100000";
    RunningProgram run({exe}, env, dir.root());
    ASSERT_TRUE(run.said_within("[dbg] shot -> first.png", 30)) << "the window drew\n" << run.err();
    EXPECT_EQ(close_windows_of(s_display, run.pid()), "");
    EXPECT_EQ(run.ended_within(30), 0) << run.err();
    const std::string shown = c.shown[0] == 'b' ? dir.at(c.shown) : c.shown;
    const std::string told = "[file] " + shown + ": it is " + std::to_string(c.size) +
                             " bytes, more than this program reads there (" + std::to_string(c.bound) +
                             "); it was not read\n";
    const std::string err = run.err();
    const size_t at = err.find(told);
    EXPECT_NE(at, std::string::npos) << told << err;
    if (at != std::string::npos) {
      EXPECT_EQ(err.find(told, at + 1), std::string::npos) << "told once\n" << err;
    }
    EXPECT_EQ(err.find("longer than"), std::string::npos) << err;
    struct stat after {};
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  }
}

TEST_F(LauncherWindowPlay, AChangedByteLeavesPlayDisabled) {
  std::string bytes = file_bytes(kCart_basic_path);
  bytes[0x200] ^= 1;
  const std::string changed = dir.put("changed.bin", bytes);
  dir.put("bin/rom-QD2.cfg", changed + "\n");
  const ChildResult r = run_child({exe}, env, dir.root());
  // The click does nothing; the script's quit ends the launcher and the program.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("identity verified"), std::string::npos) << r.err;
  EXPECT_EQ(dir.get("bin/rom-QD2.cfg"), changed + "\n");
  EXPECT_TRUE(file_exists(dir.at("bin/settings.ini"))) << "quit saves the settings";
  EXPECT_FALSE(file_exists(dir.at("rom.cfg")));
  EXPECT_FALSE(file_exists(dir.at("bin/rom.cfg")));
}

// PLAY's glow in the window's own pixels: the band above the button (its row
// starts at 772 + 23.75; only the glow rings reach there) is dimmer when PLAY
// is disabled.
TEST_F(LauncherWindowPlay, ADisabledPlayLooksDisabled) {
  std::string bytes = file_bytes(kCart_basic_path);
  bytes[0x200] ^= 1;
  const std::string changed = dir.put("changed.bin", bytes);
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  env["ZUD_SCRIPT"] = "wait:5;shot:play.png;quit";
  // Sum of the band's channels, from the shot of a run with `rom`.
  auto band = [&](const std::string& path) {
    dir.put("bin/rom-QD2.cfg", path + "\n");
    std::filesystem::remove(dir.at("play.png"));
    const ChildResult r = run_child({exe}, env, dir.root());
    EXPECT_EQ(r.status, 0) << r.err;
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(dir.at("play.png").c_str(), &w, &h, &n, 3);
    EXPECT_NE(px, nullptr) << r.err;
    if (!px) return 0L;
    long sum = 0;
    for (int y = 785; y < 795; ++y)
      for (int x = 880; x < 1060; ++x)
        for (int c = 0; c < 3; ++c) sum += px[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(c)];
    stbi_image_free(px);
    return sum;
  };
  const long enabled = band(rom);
  const long disabled = band(changed);
  EXPECT_GT(enabled, disabled);
}

// Text from a file or a path in the launcher's messages is shown escaped: a
// key binding whose value holds terminal controls, in the settings.ini of a
// data folder whose name holds them too, gives one note naming both, and
// nothing the program writes holds a byte a terminal would act on.
TEST_F(LauncherWindowPlay, FileTextInItsMessagesIsShownEscaped) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  const std::string data = dir.at(kHostileText);
  std::filesystem::create_directory(data);
  std::ofstream(data + "/settings.ini") << "[input.p1]\nkey.Up = \x1b]0;PWNED\x07\x1b[2J\n";
  env["DURAVUR_USER_DIR"] = data;
  env["ZUD_SCRIPT"] = "wait:5;quit";
  const ChildResult r = run_child({exe, "--launcher", rom}, env, dir.root());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("[launcher] " + dir.root() + "/" + kHostileShown +
                       "/settings.ini:2: key.Up = \"\\x1b]0;PWNED\\x07\\x1b[2J\" is not a key code; the binding "
                       "stays\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(first_raw_control(r.err), std::string::npos) << raw_control_context(r.err);
}

// The launcher takes every path the runner takes: a dump whose path is 600
// or 1,000 characters long is verified, PLAY hands it to the game whole, and
// the last-ROM file keeps it.
TEST_F(LauncherWindowPlay, ADumpAtALongPathIsPlayed) {
  for (const size_t length : {size_t(600), size_t(1000)}) {
    SCOPED_TRACE(length);
    std::string folder = dir.at("long");
    while (folder.size() + 101 + 40 < length) folder += "/" + std::string(100, 'd');
    std::filesystem::create_directories(folder);
    const std::string rom = folder + "/" + std::string(length - folder.size() - 5, 'n') + ".bin";
    ASSERT_EQ(rom.size(), length);
    std::filesystem::copy_file(kCart_basic_path, rom);
    const std::string err = stderr_until({exe, "--launcher", rom}, env, dir.root(), {"identity verified"});
    EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
    EXPECT_EQ(dir.get("bin/rom-QD2.cfg"), rom + "\n");
    std::filesystem::remove_all(dir.at("long"));
  }
}

// PLAY stores the dump's full path in the last-ROM file, whatever form it was
// named in: with "Skip launcher on boot" ticked, the next start from another
// folder plays that dump without opening the launcher.
TEST_F(LauncherWindowPlay, TheLastRomFileKeepsTheFullPath) {
  std::filesystem::create_directories(dir.at("sub"));
  std::filesystem::create_directories(dir.at("elsewhere"));
  std::filesystem::copy_file(kCart_basic_path, dir.at("sub/basic.bin"));
  const std::string full = std::filesystem::canonical(dir.at("sub/basic.bin")).string();
  dir.put("bin/settings.ini", "[launcher]\nskip_launcher = 1\n");
  std::string err = stderr_until({exe, "--launcher", "sub/basic.bin"}, env, dir.root(), {"identity verified"});
  EXPECT_NE(err.find("identity verified"), std::string::npos) << err;
  EXPECT_EQ(dir.get("bin/rom-QD2.cfg"), full + "\n");
  // A launcher that opened would quit at once: the dump is played only when
  // it is started directly.
  env["ZUD_SCRIPT"] = "wait:5;quit";
  err = stderr_until({exe}, env, dir.at("elsewhere"), {"identity verified"});
  EXPECT_NE(err.find("[ROM] " + full + ": identity verified"), std::string::npos) << err;
}

// The built-in browser opened at a relative folder (the content named as
// roms/other.bin, a file the launcher does not recognise) picks from its own
// list: "Browse For ROM (built-in)" (223, 651), the row "basic.bin" (281,
// 377) in the browser's 720-unit frame, "Use selected file" (312, 725), then
// PLAY hands that dump to the game by its full path.
TEST_F(LauncherWindowPlay, TheBuiltInBrowserPicksFromARelativeFolder) {
  std::filesystem::create_directories(dir.at("roms"));
  std::filesystem::copy_file(kCart_basic_path, dir.at("roms/basic.bin"));
  dir.put("roms/other.bin", std::string(4096, 'x'));
  const std::string full = std::filesystem::canonical(dir.at("roms/basic.bin")).string();
  env["ZUD_SCRIPT"] =
      "wait:5;click:223,651;wait:10;click:281,377;wait:5;click:312,725;wait:10;click:971,819;wait:5;quit";
  const std::string err = stderr_until({exe, "--launcher", "roms/other.bin"}, env, dir.root(), {"identity verified"});
  EXPECT_NE(err.find("[ROM] " + full + ": identity verified"), std::string::npos) << err;
  EXPECT_EQ(dir.get("bin/rom-QD2.cfg"), full + "\n");
}

// In a narrow window the footer's controls lie on rows of their own: a click
// on PLAY, at its centre or at its left end, plays and never asks the skip
// question. PLAY is 210 wide at the content's right edge (24 from the
// window's), from 336 to 382 (below the skip box's row).
TEST_F(LauncherWindowPlay, PlayTakesItsOwnClickInANarrowWindow) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  const struct {
    const char* size;
    const char* click;
  } cases[] = {{"420x420", "click:291,359"}, {"420x420", "click:190,359"}, {"320x420", "click:191,359"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.size) + " " + c.click);
    env["ZUD_SCRIPT"] = std::string("wait:5;size:") + c.size + ";wait:10;" + c.click + ";wait:5;quit";
    const std::string err = stderr_until({exe, "--launcher", rom}, env, dir.root(), {"identity verified"});
    EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
    EXPECT_EQ(dir.get("bin/settings.ini").find("skip_launcher = 1"), std::string::npos);
  }
}

// The same with a click of the X server's own pointer on the window at 320 x
// 420 (PLAY's centre 191, 359 inside it): the game starts.
TEST_F(LauncherWindowPlay, PlayTakesARealClickInANarrowWindow) {
  XLib x;
  const std::string missing = x.load();
  ASSERT_EQ(missing, "");
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  env["ZUD_SCRIPT"] = "wait:5;size:320x420;wait:10;shot:narrow.png;wait:100000";
  RunningProgram run({exe, "--launcher", rom}, env, dir.root());
  ASSERT_TRUE(run.said_within("[dbg] shot -> narrow.png (320x420)", 60)) << run.err();
  const std::string id = x_window_named(s_display, "Basic Test Cartridge");
  XWindowPlace place;
  ASSERT_TRUE(!id.empty() && x_window_place(s_display, id, &place)) << xwininfo_tree(s_display);
  ASSERT_EQ(place.w, 320);
  void* display = x.open_display(s_display.c_str());
  ASSERT_NE(display, nullptr);
  x.click(display, place.x + 191, place.y + 359);
  x.close_display(display);
  EXPECT_TRUE(run.said_within("[ROM] " + rom + ": identity verified", 30)) << run.err();
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.ended_within(30), 0) << run.err();
}

// SIGTERM while the desktop picker of "Browse For ROM" (223, 614) is open
// closes the picker and ends the launcher in order: status 0, the settings
// stored, nothing said about the picker.
TEST_F(LauncherWindowPlay, ASignalClosesAnOpenDesktopPicker) {
  const std::string rom = std::filesystem::canonical(kCart_basic_path).string();
  std::filesystem::create_directories(dir.at("fakebin"));
  const std::string zenity =
      dir.put("fakebin/zenity", "#!/bin/sh\n: > '" + dir.at("picker-open") + "'\nexec /bin/sleep 600\n");
  std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
  env["PATH"] = dir.at("fakebin");
  env["ZUD_SCRIPT"] = "wait:5;click:223,614;wait:100000";
  RunningProgram run({exe, "--launcher", rom}, env, dir.root());
  const pid_t pid = run.pid();
  BoundedWait picker(30, [pid] { return program_gone(pid); });
  ASSERT_TRUE(picker.until([&] { return file_exists(dir.at("picker-open")); }, 50))
      << "the picker did not open: " << picker.why() << "\n" << run.err();
  kill(run.pid(), SIGTERM);
  EXPECT_EQ(run.ended_within(15), 0) << run.err();
  EXPECT_TRUE(file_exists(dir.at("bin/settings.ini"))) << run.err();
  EXPECT_EQ(run.err().find("file picker"), std::string::npos) << run.err();
}

// Choices the launcher cannot store: settings.ini or the last-ROM file is a
// link into a missing folder (or settings.ini a folder). The launcher stays
// open with the message (its lines in the theme's warning colour, in a
// 640 x 240 frame in the middle of the window, its answers on the bottom
// row); a quit over it ends the program with status 2, "Play anyway" starts
// the game. One failed file gets this one answer: PLAY's commit of the mods
// leaves settings.ini to it.
class LauncherWindowNotSaved : public LauncherWindowPlay {
 protected:
  // "Play anyway" at the start of the frame's bottom row; after a quit or a
  // window close the row holds "Back" there and "Quit" beside it.
  static constexpr const char* kPlayAnyway = "click:322,519";
  static constexpr const char* kQuitAfterClose = "click:376,519";
  void SetUp() override {
    LauncherWindowPlay::SetUp();
    if (IsSkipped()) return;
    rom = std::filesystem::canonical(kCart_basic_path).string();
  }
  // The launcher's window closed as a window manager closes it.
  void close_window(pid_t pid) {
    const std::string m = close_windows_of(s_display, pid);
    EXPECT_EQ(m, "") << "the window could not be closed";
  }
  // Pixels of the theme's warning colour inside the message's frame.
  int warning_pixels(const std::string& shot) {
    LauncherTheme th{};
    launcher_theme_fill(LauncherPalette::Duravur, &th);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(dir.at(shot).c_str(), &w, &h, &n, 3);
    EXPECT_NE(px, nullptr) << shot;
    if (!px) return 0;
    const int want[3] = {int(th.warning.r * 255 + 0.5f), int(th.warning.g * 255 + 0.5f),
                         int(th.warning.b * 255 + 0.5f)};
    int count = 0;
    for (int y = 320; y < 560 && y < h; ++y)
      for (int x = 230; x < 870 && x < w; ++x) {
        const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
        count += std::abs(p[0] - want[0]) + std::abs(p[1] - want[1]) + std::abs(p[2] - want[2]) < 24;
      }
    stbi_image_free(px);
    return count;
  }
  std::string rom;
};

TEST_F(LauncherWindowNotSaved, EachFailureIsToldAndAQuitOverItEndsWithStatusTwo) {
  struct Case {
    const char* name;
    const char* link;  // the file that is a link into a missing folder
    const char* script;
    std::vector<std::string> closes;  // a window close after each of these lines
    const char* said;                 // the launcher's line on standard error
  } cases[] = {
      {"settings, window closed", "bin/settings.ini", "wait:5;shot:before.png;wait:150;shot:told.png;wait:100000",
       {"[dbg] shot -> before.png", "[dbg] shot -> told.png"}, "[launcher] could not save the settings to "},
      {"settings, PLAY", "bin/settings.ini", "wait:5;shot:before.png;click:971,819;wait:20;shot:told.png;quit", {},
       "[launcher] could not save the settings to "},
      {"last ROM, PLAY", "bin/rom-QD2.cfg", "wait:5;shot:before.png;click:971,819;wait:20;shot:told.png;quit", {},
       "[launcher] could not save the last ROM to "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"bin/settings.ini", "bin/rom-QD2.cfg", "before.png", "told.png"})
      std::filesystem::remove(dir.at(f));
    std::filesystem::create_symlink(dir.at("missing/file"), dir.at(c.link));
    env["ZUD_SCRIPT"] = c.script;
    int status = -1;
    std::string err;
    if (c.closes.empty()) {
      const ChildResult r = run_child({exe, "--launcher", rom}, env, dir.root());
      status = r.status;
      err = r.err;
    } else {
      err = stderr_until({exe, "--launcher", rom}, env, dir.root(), c.closes, &status,
                         [this](pid_t pid) { close_window(pid); });
    }
    EXPECT_EQ(status, 2) << err;
    const size_t said = err.find(c.said + dir.at(c.link) + "\n");
    EXPECT_NE(said, std::string::npos) << err;
    EXPECT_LT(said, err.find("[dbg] shot -> told.png")) << "told before the shot\n" << err;
    EXPECT_EQ(err.find("identity verified"), std::string::npos) << "the game did not start\n" << err;
    EXPECT_EQ(err.find("[mods] "), std::string::npos) << "told once, in the window\n" << err;
    const int before = warning_pixels("before.png"), told = warning_pixels("told.png");
    EXPECT_GT(told, before + 200) << "the message's lines are drawn (" << before << " before, " << told << " after)";
    EXPECT_FALSE(std::filesystem::exists(dir.at("missing"))) << "nothing was written through the link";
  }
}

// PLAY over a file it cannot write: the message, and its "Play anyway"
// starts the game; every PLAY after "Back" asks again.
TEST_F(LauncherWindowNotSaved, PlayAnywayStartsTheGame) {
  const std::string back = "click:444,519";
  const struct {
    const char* name;
    const char* file;
    bool folder;  // the file is a folder, not a link into a missing one
    const char* said;
  } cases[] = {
      {"last ROM, link", "bin/rom-QD2.cfg", false, "[launcher] could not save the last ROM to "},
      {"settings, link", "bin/settings.ini", false, "[launcher] could not save the settings to "},
      {"settings, folder", "bin/settings.ini", true, "[launcher] could not save the settings to "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"bin/settings.ini", "bin/rom-QD2.cfg"}) std::filesystem::remove_all(dir.at(f));
    if (c.folder)
      std::filesystem::create_directory(dir.at(c.file));
    else
      std::filesystem::create_symlink(dir.at("missing/file"), dir.at(c.file));
    env["ZUD_SCRIPT"] = "wait:5;click:971,819;wait:20;" + back + ";wait:5;click:971,819;wait:20;" + kPlayAnyway +
                        ";wait:5";
    const std::string err = stderr_until({exe, "--launcher", rom}, env, dir.root(), {"identity verified"});
    const std::string said = c.said + dir.at(c.file) + "\n";
    const size_t first = err.find(said);
    ASSERT_NE(first, std::string::npos) << err;
    EXPECT_NE(err.find(said, first + 1), std::string::npos) << "the second PLAY asked again\n" << err;
    EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << err;
    EXPECT_EQ(err.find("[mods] "), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(dir.at("missing")));
  }
}

// The message takes the input over whatever is open when the window is
// closed: the built-in browser, or an armed binding capture. Its "Quit"
// ends the program (status 2) without a second close.
TEST_F(LauncherWindowNotSaved, TheMessageTakesTheInputOverWhatIsOpen) {
  std::filesystem::create_symlink(dir.at("missing/file"), dir.at("bin/settings.ini"));
  const struct {
    const char* name;
    const char* opens;  // script steps that open something before the close
  } cases[] = {
      {"built-in browser", "click:223,642;wait:10;"},
      {"binding capture", "view:controller;wait:5;capbtn:4;wait:5;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"before.png", "told.png"}) std::filesystem::remove(dir.at(f));
    env["ZUD_SCRIPT"] = std::string("wait:5;") + c.opens + "shot:before.png;wait:150;shot:told.png;" +
                        kQuitAfterClose + ";wait:100000";
    int status = -1;
    const std::string err = stderr_until({exe, "--launcher", rom}, env, dir.root(), {"[dbg] shot -> before.png"},
                                         &status, [this](pid_t pid) { close_window(pid); });
    EXPECT_EQ(status, 2) << err;
    EXPECT_NE(err.find("[launcher] could not save the settings to " + dir.at("bin/settings.ini") + "\n"),
              std::string::npos)
        << err;
    const int before = warning_pixels("before.png"), told = warning_pixels("told.png");
    EXPECT_GT(told, before + 200) << "the message's lines are drawn (" << before << " before, " << told << " after)";
  }
}

// A signal is no user at the window (a session that ends sends TERM, then
// KILL): one SIGTERM, SIGINT or hang-up ends the launcher at once, as a quit
// that asks nothing, also over the message. What can be stored is stored; a
// settings.ini that cannot be written is named on standard error and the
// program ends with status 2; the game does not start.
TEST_F(LauncherWindowNotSaved, OneSignalEndsItAtOnce) {
  const std::string settings = dir.at("bin/settings.ini");
  const std::string page = "wait:5;shot:before.png;wait:100000", message =
      "wait:5;click:971,819;wait:20;shot:told.png;wait:100000";
  const struct {
    const char* name;
    int signal;
    bool writable;       // settings.ini can be written
    const std::string& script;
    const char* marker;  // the signal follows this line
  } cases[] = {
      {"SIGTERM over the page", SIGTERM, false, page, "[dbg] shot -> before.png"},
      {"SIGINT over the page", SIGINT, false, page, "[dbg] shot -> before.png"},
      {"SIGHUP over the page", SIGHUP, false, page, "[dbg] shot -> before.png"},
      {"SIGTERM over the message after PLAY", SIGTERM, false, message, "[dbg] shot -> told.png"},
      {"SIGTERM, settings stored", SIGTERM, true, page, "[dbg] shot -> before.png"},
      {"SIGINT, settings stored", SIGINT, true, page, "[dbg] shot -> before.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(settings);
    if (!c.writable) std::filesystem::create_symlink(dir.at("missing/file"), settings);
    env["ZUD_SCRIPT"] = c.script;
    int status = -1;
    const std::string err = stderr_until({exe, "--launcher", rom}, env, dir.root(), {c.marker}, &status,
                                         [&](pid_t pid) { kill(pid, c.signal); });
    const std::string said = "[launcher] could not save the settings to " + settings + "\n";
    const bool message_first = c.script == message;
    EXPECT_EQ(status, c.writable ? 0 : 2) << "ended at once by the program\n" << err;
    if (c.writable) {
      EXPECT_EQ(err.find(said), std::string::npos) << err;
      EXPECT_TRUE(std::filesystem::is_regular_file(settings)) << "stored\n" << err;
    } else {
      const size_t first = err.find(said);
      ASSERT_NE(first, std::string::npos) << err;
      EXPECT_EQ(err.find(said, first + 1), std::string::npos) << "stored once\n" << err;
      EXPECT_EQ(first < err.find(c.marker), message_first) << "said after the signal, without the message\n" << err;
      EXPECT_FALSE(std::filesystem::exists(dir.at("missing"))) << "nothing was written through the link";
    }
    EXPECT_EQ(err.find("identity verified"), std::string::npos) << "the game did not start\n" << err;
  }
}

// The message in a small launcher window, opened by PLAY in the full one and
// the window then made smaller: at 560 x 420 and at the smallest size the
// window takes (a request for 100 x 100 gives 200 x 200), its lines stay
// clear of the window's edges and "Play anyway" starts the game. The frame
// keeps 8 units from each edge with an 8-unit padding inside; the title bar
// and each button are 34 high (18-unit text, 8 above and below). At
// 560 x 420 the frame is 544 x 240 from (8, 90): the answers' row is the
// bottom one, 288 to 322. At 200 x 200 the frame is 184 x 184 from (8, 8):
// "Play anyway" has a row of its own, 108 to 142, over "Back" and "Quit".
TEST_F(LauncherWindowNotSaved, TheMessageFitsASmallWindow) {
  std::filesystem::create_symlink(dir.at("missing/file"), dir.at("bin/settings.ini"));
  const struct {
    const char* size;     // asked for
    const char* shot;     // the size the window took
    int width;
    const char* play_anyway;
  } cases[] = {
      {"560x420", "(560x420)", 560, "click:60,305"},
      {"100x100", "(200x200)", 200, "click:60,125"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::filesystem::remove(dir.at("told.png"));
    env["ZUD_SCRIPT"] = std::string("wait:5;click:971,819;wait:20;size:") + c.size + ";wait:10;shot:told.png;" +
                        c.play_anyway + ";wait:5";
    const std::string err = stderr_until({exe, "--launcher", rom}, env, dir.root(), {"identity verified"});
    EXPECT_NE(err.find(std::string("[dbg] shot -> told.png ") + c.shot), std::string::npos) << err;
    EXPECT_NE(err.find("[ROM] " + rom + ": identity verified"), std::string::npos) << "Play anyway started it\n"
                                                                                     << err;
    // The lines' warning colour: drawn, and nowhere in the margins.
    LauncherTheme th{};
    launcher_theme_fill(LauncherPalette::Duravur, &th);
    int w = 0, h = 0, n = 0;
    unsigned char* px = stbi_load(dir.at("told.png").c_str(), &w, &h, &n, 3);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, c.width);
    const int want[3] = {int(th.warning.r * 255 + 0.5f), int(th.warning.g * 255 + 0.5f),
                         int(th.warning.b * 255 + 0.5f)};
    int inside = 0, margins = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
        if (std::abs(p[0] - want[0]) + std::abs(p[1] - want[1]) + std::abs(p[2] - want[2]) >= 24) continue;
        ++(x < 8 || x >= w - 8 ? margins : inside);
      }
    stbi_image_free(px);
    EXPECT_GT(inside, 20) << "the lines are drawn";
    EXPECT_EQ(margins, 0) << "no line runs past the frame";
  }
}

TEST_F(LauncherWindowPath, ScriptTakesAShotAndQuitsThroughTheWholePath) {
  const std::string last_rom = dir.put("rom-QD2.cfg", "/nowhere/qd2.bin\n");
  env["ZUD_SCRIPT"] = "view:settings;wait:3;shot:a.png";
  env["ZUD_BOOT_TIMING"] = "1";
  const ChildResult r = run_child({exe}, env, dir.root());
  EXPECT_EQ(r.status, 0) << r.err;  // Quit ends the program with status 0
  EXPECT_NE(r.err.find("[dbg] script: 3 commands\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("[dbg] shot -> a.png (1100x880)\n"), std::string::npos) << r.err;
  int w = 0, h = 0;
  ASSERT_TRUE(png_size(dir.get("a.png"), &w, &h));
  EXPECT_EQ(w, 1100);
  EXPECT_EQ(h, 880);
  const char* marks[] = {"vui:run_window:enter",   "vui:platform_open:begin", "vui:platform_open:window+gl_ready",
                         "vui:model+binds_ready",  "vui:backend_run:begin",   "vui:imgui_gl_ready",
                         "vui:textures_loaded",    "vui:fonts_built",         "vui:first_swap",
                         "vui:action_requested",   "vui:input_closed",        "vui:backend_closed",
                         "vui:platform_closed"};
  size_t at = 0;
  for (const char* mark : marks) {
    const size_t found = r.err.find(std::string(mark) + "\n", at);
    ASSERT_NE(found, std::string::npos) << mark << " missing or out of order\n" << r.err;
    at = found;
  }
  EXPECT_TRUE(file_exists(dir.at("settings.ini")));
  EXPECT_EQ(dir.get("rom-QD2.cfg"), "/nowhere/qd2.bin\n");
}

// Out-of-range settings are brought into range when read: the launcher's quit
// writes the value used back, and the game's window fits the screen (Xvfb's
// 1280 x 1024) even at the largest scale.
TEST_F(LauncherWindowPath, OutOfRangeSettingsAreClampedAndTheWindowFitsTheScreen) {
  dir.put("settings.ini", "[audio]\nvolume = 1000\n[video]\nwindow_scale = 50\n");
  dir.put("rom-QD2.cfg", "/nowhere/qd2.bin\n");
  env["ZUD_SCRIPT"] = "wait:3;quit";
  const ChildResult r = run_child({exe}, env, dir.root());
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string settings = dir.at("settings.ini");
  EXPECT_NE(r.err.find("[config] " + settings + ":2: volume = 1000 is outside 0..100; using 100\n"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("[config] " + settings + ":4: window_scale = 50 is outside 1..8; using 8\n"),
            std::string::npos)
      << r.err;
  const std::string saved = dir.get("settings.ini");
  EXPECT_NE(saved.find("[audio]\nvolume = 100\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("window_scale = 8\n"), std::string::npos) << saved;

  // The game's window at scale 8 (2560 x 1792) opens within the screen.
  std::map<std::string, std::string> game_env = env;
  game_env.erase("ZUD_SCRIPT");
  game_env["DURAVUR_NO_LAUNCHER"] = "1";
  game_env["SDL_VIDEODRIVER"] = "x11";
  const ChildResult g = run_child({exe, kCart_basic_path, "--max-frames", "2"}, game_env, dir.root());
  EXPECT_EQ(g.status, 0) << g.err;
  EXPECT_NE(g.err.find("[VIDEO] window 2560x1792 is larger than the display's usable "), std::string::npos) << g.err;
  int w = 0, h = 0;
  for (size_t p = g.err.find("[VIDEO] window "); p != std::string::npos; p = g.err.find("[VIDEO] window ", p + 1)) {
    const std::string line = g.err.substr(p, g.err.find('\n', p) - p);
    if (line.find(" (aspect ") != std::string::npos && std::sscanf(line.c_str(), "[VIDEO] window %dx%d", &w, &h) == 2)
      break;
  }
  EXPECT_GT(w, 0) << g.err;
  EXPECT_LE(w, 1280) << g.err;
  EXPECT_LE(h, 1024) << g.err;
}

TEST_F(LauncherWindowPath, PickerSelfTestPrintsOnStandardOutput) {
  env["VANTOR_UI_PICKER_SELFTEST"] = "yes";
  // No picker on PATH: the built-in browser would be the fallback.
  ChildResult r = run_child({exe}, env, dir.root(), "", true);
  EXPECT_EQ(r.out,
            "[picker-selftest] native_available=0\n[picker-selftest] result=-1 path=[]\n"
            "[picker-selftest] builtin_fallback=yes\n");
  // Result 2: start-up goes on with its own (missing) dump.
  EXPECT_NE(r.err.find("Usage: "), std::string::npos) << r.err;
  // A fake zenity that picks games/x.bin.
  std::filesystem::create_directory(dir.at("bin"));
  const std::string zenity = dir.put("bin/zenity", "#!/bin/sh\necho games/x.bin\n");
  std::filesystem::permissions(zenity, std::filesystem::perms::owner_all);
  env["PATH"] = dir.at("bin");
  r = run_child({exe}, env, dir.root(), "", true);
  EXPECT_EQ(r.out,
            "[picker-selftest] native_available=1\n[picker-selftest] result=1 path=[games/x.bin]\n"
            "[picker-selftest] builtin_fallback=no\n");
  EXPECT_FALSE(file_exists(dir.at("settings.ini"))) << "the self-test writes nothing back";
}

TEST_F(LauncherWindowPath, SmokeFramesDrawExactlyThatMany) {
  const std::string out = stderr_of_child(
      {{"DISPLAY", s_display.c_str()}, {"SDL_VIDEODRIVER", nullptr}, {"SDL_AUDIODRIVER", "dummy"},
       {"ZUD_SMOKE_FRAMES", "3"}, {"ZUD_SCRIPT", nullptr}, {"VANTOR_NETPLAY_LAUNCH", nullptr}, {"VANTOR_UI_PICKER_SELFTEST", nullptr}},
      [&] {
        DesktopPickers none;  // the game panel sees no desktop picker
        g_launcher_host = VantorLauncherHost{};
        char rom[600] = {};
        const char* out_rom = nullptr;
        const int result = run_vantor_launcher("Quasar Drift 2", rom, &out_rom, dir.at("settings.ini").c_str(),
                                               dir.at("rom-QD2.cfg").c_str());
        std::fprintf(stderr, "\nresult=%d frames=%lld\n", result, (long long)g_backend_frames_drawn);
      });
  EXPECT_NE(out.find("\nresult=1 frames=3\n"), std::string::npos) << out;
}

// The launcher test program with a named configuration, in the fixture's
// scratch folder; its standard error.
std::string run_named(const std::map<std::string, std::string>& env, const std::string& root, const char* name,
                      int* status) {
  const ChildResult r = run_child({QD2_LAUNCHER_TEST_EXE, name}, env, root);
  *status = r.status;
  return r.err;
}

TEST_F(LauncherWindowPath, NamedConfigurationsDrawAndQuitCleanly) {
  for (const char* name : {"qd2", "netplay", "disc", "all"}) {
    SCOPED_TRACE(name);
    env["ZUD_SMOKE_FRAMES"] = "3";
    env["ZUD_BOOT_TIMING"] = "1";
    int status = -1;
    const std::string err = run_named(env, dir.root(), name, &status);
    EXPECT_EQ(status, 1) << err;  // Quit
    EXPECT_NE(err.find(std::string("[launcher-test] config=") + name + " "), std::string::npos) << err;
    EXPECT_NE(err.find(" frames=3 "), std::string::npos) << err;
    EXPECT_NE(err.find("vui:platform_closed\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[launcher-test] result=1\n"), std::string::npos) << err;
    EXPECT_TRUE(file_exists(dir.at("settings.ini"))) << "Quit saves the settings";
    std::filesystem::remove(dir.at("settings.ini"));
  }
  int status = -1;
  const std::string err = run_named(env, dir.root(), "nonesuch", &status);
  EXPECT_EQ(status, 64);
  EXPECT_NE(err.find("unknown configuration 'nonesuch'"), std::string::npos) << err;
}

// An armed binding capture takes every event, yet the window's close (a
// SIGTERM is SDL's quit event) still ends the launcher.
TEST_F(LauncherWindowPath, AQuitEndsTheLauncherDuringACapture) {
  env["ZUD_SCRIPT"] = "capbtn:4;wait:100000";
  env["ZUD_BOOT_TIMING"] = "1";
  int status = -2;
  const std::string err =
      stderr_until({QD2_LAUNCHER_TEST_EXE, "qd2"}, env, dir.root(), {"vui:first_swap"}, &status);
  EXPECT_EQ(status, 1) << err;
  EXPECT_NE(err.find(" capture=1 "), std::string::npos) << "the capture was still armed: " << err;
  EXPECT_NE(err.find("[launcher-test] result=1\n"), std::string::npos) << err;
}

// Each configuration's pieces are drawn and answer a click: the header's
// right-most page button (Credits when offered, else Settings), the footer's
// NETPLAY button; the disc console's set-up window opens at start (nothing is
// set up yet) and, being modal, keeps the click from the page buttons.
TEST_F(LauncherWindowPath, NamedConfigurationsShowWhatTheySwitchOn) {
  struct Case {
    const char* name;
    const char* click;
    const char* facts;
  };
  const Case cases[] = {
      {"qd2", "1020,47",
       "profile=DURAVUR setup=0 netplay=0 mods=0 assist=0 credits=0 view=1 wizard=0"},
      {"all", "1020,47", "profile=DURAVUR setup=0 netplay=1 mods=1 assist=1 credits=1 view=6 wizard=0"},
      {"all", "911,47", "view=5 wizard=0"},  // Assist Tools
      {"all", "788,47", "view=4 wizard=0"},  // Mods
      {"netplay", "768,818", "netplay=1 mods=0 assist=0 credits=0 view=8 wizard=0"},
      {"qd2", "768,818", "view=0 wizard=0"},  // no NETPLAY button there
      {"disc", "1020,47", "profile=PLAYSTATION setup=1 netplay=0 mods=0 assist=0 credits=0 view=0 wizard=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " click " + c.click);
    env["ZUD_SCRIPT"] = std::string("wait:3;click:") + c.click + ";wait:3;shot:a.png";
    int status = -1;
    const std::string err = run_named(env, dir.root(), c.name, &status);
    EXPECT_EQ(status, 1) << err;
    EXPECT_NE(err.find("[dbg] shot -> a.png (1100x880)\n"), std::string::npos) << err;
    EXPECT_NE(err.find(c.facts), std::string::npos) << c.facts << "\n" << err;
    int w = 0, h = 0;
    EXPECT_TRUE(png_size(dir.get("a.png"), &w, &h));
    std::filesystem::remove(dir.at("a.png"));
  }
}

}  // namespace

// The loop and the card manager: a window close while a card has unsaved
// changes is withheld (guard kind 4, the manager shown) until it settles; a
// settled exit closes the launcher by itself.
TEST_F(LauncherWindowPath, AWindowCloseWaitsForUnsavedMemoryCards) {
  struct Case {
    const char* name;
    bool dirty, settled;
    const char* script;
    const char* expected;
  };
  // The close is a SIGTERM (SDL's quit event) once five frames are drawn; the
  // script's end stops a held loop.
  const Case cases[] = {
      {"dirty card holds the close", true, false, "wait:150;quit", "guard=4 open=1 exit_ready=0 destroys=1 result=1"},
      {"clean cards close", false, false, "wait:150;quit", "guard=0 open=1 exit_ready=0 destroys=1 result=1"},
      {"settled exit closes", false, true, nullptr, "frames=1 guard=0 open=0 exit_ready=1 destroys=1 result=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = stderr_of_child(
        {{"DISPLAY", s_display.c_str()}, {"SDL_VIDEODRIVER", nullptr}, {"SDL_AUDIODRIVER", "dummy"},
         {"ZUD_SMOKE_FRAMES", c.settled ? "50" : nullptr}, {"ZUD_SCRIPT", c.script}, {"VANTOR_NETPLAY_LAUNCH", nullptr},
         {"VANTOR_UI_PICKER_SELFTEST", nullptr}},
        [&] {
          DesktopPickers none;  // the game panel sees no desktop picker
          g_launcher_host = VantorLauncherHost{};
          static FakeCardService fake;
          static VantorCardServiceApi table = fake.table();
          fake.card[0].dirty = c.dirty;
          card_manager_ui::api = &table;
          card_manager_ui::service = table.create();
          card_manager_ui::sync();
          card_manager_ui::open = !c.settled;
          card_manager_ui::exit_ready = c.settled;
          // What the loop left, seen from the teardown's shutdown.
          static int guard = 0, opened = 0, ready = 0;
          table.destroy = [](void* h) {
            guard = card_manager_ui::guard.kind;
            opened = card_manager_ui::open;
            ready = card_manager_ui::exit_ready;
            ++static_cast<FakeCardService*>(h)->destroys;
          };
          if (c.script)
            std::thread([] {
              for (int i = 0; i < 2000 && *static_cast<volatile int64_t*>(&g_backend_frames_drawn) < 5; ++i)
                usleep(10000);
              kill(getpid(), SIGTERM);
            }).detach();
          char rom[600] = {};
          const char* out_rom = nullptr;
          const int result = run_vantor_launcher("Quasar Drift 2", rom, &out_rom, dir.at("settings.ini").c_str(),
                                                 dir.at("rom-QD2.cfg").c_str());
          std::fprintf(stderr, "\nframes=%lld guard=%d open=%d exit_ready=%d destroys=%d result=%d\n",
                       (long long)g_backend_frames_drawn, guard, opened, ready, fake.destroys, result);
        });
    EXPECT_NE(out.find(c.expected), std::string::npos) << out;
    if (!c.settled) {
      const size_t at = out.find("\nframes=");
      ASSERT_NE(at, std::string::npos) << out;
      const long frames = std::strtol(out.c_str() + at + 8, nullptr, 10);
      EXPECT_EQ(frames >= 150, c.dirty) << "a held close runs to the script's end; a clean one ends at the close";
    }
  }
}
