// Saves in the real program: qd2-test-sram (the runner linked like qd2-test,
// for the basic cartridge with battery-backed cartridge RAM) as a child
// process. Cartridge RAM that the game keeps changing is stored during play,
// and a killed run keeps all but its last seconds. Its cartridge RAM store
// fails under a file-size limit: the run ends with status 2 naming the file
// however it ends; in a real window on a private Xvfb the failure, dropped
// queued saves and refused hotkeys show as notices (read back from the window
// title they are mirrored in).
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cart_basic_sram.h"
#include "runner/runner_test_util.h"
#include "state/sram.h"
#include "support/bounded_wait.h"
#include "support/child_process.h"
#include "support/picture_watch.h"
#include "support/tools.h"
#include "support/xtest_keys.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_SRAM_EXE
#error "QD2_TEST_SRAM_EXE names the qd2-test-sram program"
#endif

namespace {

// The cartridge RAM file of the dump (its stem plus ".srm").
constexpr const char* kSrmName = "basic_sram.srm";
// Maps the cartridge RAM and writes one byte of it at frame 10.
constexpr const char* kWriteSram = "WAIT 10\nWRITE_RAM8 A130F1 01\nWRITE_RAM8 200001 5A\n";
// A file of the run may not grow past 8 KiB: the 16 KiB store fails.
constexpr rlim_t kSmallFiles = 8192;

class SavesProcess : public ::testing::Test {
 protected:
  void SetUp() override { env = headless_child_env(dir.path()); }

  // Starts the program on its cartridge; standard error goes to a file.
  pid_t start(std::vector<std::string> args) {
    args.insert(args.begin(), {QD2_TEST_SRAM_EXE, kCart_basic_sram_path});
    return start_child(args, env, dir.path(), dir.file("stderr.txt"), fsize_limit);
  }
  // Its end: the status, and standard error. A program still running a
  // minute later is killed (status -1), and its standard error says so.
  ChildResult finish(pid_t pid) {
    ChildResult r{};
    const bool killed = !child_ended_within(pid, 60000) && kill(pid, SIGKILL) == 0;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = err_so_far();
    if (killed) r.err += "[test] the program still ran a minute after the test was done with it; killed\n";
    return r;
  }
  std::string err_so_far() { return read_file(dir.file("stderr.txt")); }
  // Waits (at most 30 seconds) until standard error holds `text`; false when
  // the program ended first or the time ran out.
  bool wait_for_err(pid_t pid, const std::string& text) {
    BoundedWait wait(30, [pid] { return program_gone(pid); });
    return wait.until([&] { return err_so_far().find(text) != std::string::npos; });
  }

  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
  std::string srm() { return dir.file(kSrmName); }

  TempDir dir;
  std::map<std::string, std::string> env;
  rlim_t fsize_limit = 0;
};

// The cartridge RAM cannot be stored (files may not grow past 8 KiB): the
// store during play says so, the final store fails too, and the run ends
// with status 2 naming the file, whether the frame limit, the script's EXIT
// or SIGTERM (as closing the window or Quit) ends it; a status decided
// before (an EXIT's own code, a failed assertion's 3) stays, and the message
// names it. Without the limit the same runs store the file and end with 0 or
// the script's status.
TEST_F(SavesProcess, CartridgeRamThatCannotBeStoredFailsTheRun) {
  const std::string not_stored = "[SRAM] the cartridge save was not stored in " + srm() +
                                 " (write failed: File too large; previous file kept); this run's battery save is "
                                 "lost, and the run ends with status ";
  struct {
    const char* what;
    std::string script;
    std::vector<std::string> args;
    bool sigterm;
    int status;          // without the limit
    int status_if_lost;  // with it
  } ends[] = {
      {"frame limit", kWriteSram, {"--max-frames", "150"}, false, 0, 2},
      {"script EXIT 0", std::string(kWriteSram) + "WAIT 100\nEXIT 0\n", {"--max-frames", "3000"}, false, 0, 2},
      {"script EXIT 5", std::string(kWriteSram) + "WAIT 100\nEXIT 5\n", {"--max-frames", "3000"}, false, 5, 5},
      {"failed assertion", std::string(kWriteSram) + "ASSERT_RAM8 200001 00\nEXIT 0\n", {"--max-frames", "3000"},
       false, 3, 3},
      {"SIGTERM", kWriteSram, {}, true, 0, 2},
  };
  for (const auto& end : ends) {
    for (rlim_t limit : {kSmallFiles, rlim_t(0)}) {
      SCOPED_TRACE(std::string(end.what) + (limit ? ", small files" : ", no limit"));
      std::filesystem::remove(srm());
      write_file(dir.file("s.txt"), end.script);
      fsize_limit = limit;
      std::vector<std::string> args = end.args;
      args.insert(args.end(), {"--input-script", "s.txt"});
      const pid_t pid = start(args);
      ASSERT_GT(pid, 0);
      if (end.sigterm) {
        EXPECT_TRUE(wait_for_err(pid, limit ? "[SRAM] atomic flush failed" : "[SRAM] flushed 16384 bytes to"))
            << err_so_far();
        kill(pid, SIGTERM);
      }
      const ChildResult r = finish(pid);
      if (limit) {
        EXPECT_EQ(r.status, end.status_if_lost) << r.err;
        EXPECT_TRUE(has(r.err, "[SRAM] atomic flush failed")) << r.err;
        EXPECT_TRUE(has(r.err, not_stored + std::to_string(end.status_if_lost) + "\n")) << r.err;
        EXPECT_FALSE(std::filesystem::exists(srm()));
      } else {
        EXPECT_EQ(r.status, end.status) << r.err;
        EXPECT_FALSE(has(r.err, "[SRAM] atomic flush failed")) << r.err;
        EXPECT_FALSE(has(r.err, "battery save is lost")) << r.err;
        const std::string saved = read_file(srm());
        ASSERT_EQ(saved.size(), 16384u) << r.err;
        EXPECT_EQ(saved[1], 0x5A);
      }
    }
  }
}

// A game that keeps writing its cartridge RAM (a byte every 5 frames, never
// 30 quiet frames) still has it stored while it plays: killed (no end of run,
// as a crash or a power cut) well past 5 seconds of play, the file holds
// every write made more than a few seconds before the kill, and those writes
// only (an image the game had at one frame), stored a few times, not every
// frame.
TEST_F(SavesProcess, CartridgeRamThatNeverStaysStillIsStoredWhileItChanges) {
  constexpr int kPairs = 2000;
  std::string script = "WRITE_RAM8 A130F1 01\nWAIT 60\n";
  auto value = [](int i) { return (i % 255) + 1; };
  char line[80];
  for (int i = 0; i < kPairs; ++i) {
    std::snprintf(line, sizeof line, "WRITE_RAM8 %06X %02X\nWAIT 5\n", 0x200001 + 2 * i, value(i));
    script += line;
  }
  write_file(dir.file("s.txt"), script);
  const pid_t pid = start({"--turbo", "--input-script", "s.txt"});
  ASSERT_GT(pid, 0);
  // Killed once the game has written its 300th byte (about frame 1,560).
  std::snprintf(line, sizeof line, "($%06X=$%02X)", 0x200001 + 2 * 300, value(300));
  const bool reached = wait_for_err(pid, line);
  kill(pid, SIGKILL);
  const ChildResult r = finish(pid);
  ASSERT_TRUE(reached) << r.err;
  // The frame of each write, from the script's own lines.
  std::map<uint32_t, unsigned long long> written_at;
  unsigned long long last_frame = 0;
  for (size_t at = r.err.find("[input_script] WRITE_RAM8 at frame "); at != std::string::npos;
       at = r.err.find("[input_script] WRITE_RAM8 at frame ", at + 1)) {
    unsigned long long frame = 0;
    unsigned address = 0, byte = 0;
    if (std::sscanf(r.err.c_str() + at, "[input_script] WRITE_RAM8 at frame %llu ($%06X=$%02X)", &frame, &address,
                    &byte) != 3)
      continue;
    written_at[address] = frame;
    last_frame = std::max(last_frame, frame);
  }
  ASSERT_GE(last_frame, 1500u) << r.err;
  const std::string saved = read_file(srm());
  ASSERT_EQ(saved.size(), 16384u) << "no cartridge RAM file after " << last_frame << " frames\n" << r.err;
  // The stored writes: a run of the first ones, nothing after them.
  int stored = 0;
  while (stored < kPairs && uint8_t(saved[1 + 2 * stored]) == value(stored)) ++stored;
  for (int i = stored; i < kPairs; ++i) ASSERT_EQ(saved[1 + 2 * i], 0) << "write " << i << " without write " << stored;
  // Every write older than three store periods is there (the latest store,
  // or two on a slow disk, may still be on its way to the disk at the kill).
  for (int i = 0; i < kPairs; ++i) {
    const auto it = written_at.find(uint32_t(0x200001 + 2 * i));
    if (it == written_at.end() || it->second + 3 * kSramLongestWaitFrames > last_frame) break;
    EXPECT_LT(i, stored) << "the write of frame " << it->second << " is not stored after " << last_frame << " frames";
  }
  size_t stores = 0;
  for (size_t at = r.err.find("[SRAM] flushed 16384 bytes to " + srm()); at != std::string::npos;
       at = r.err.find("[SRAM] flushed 16384 bytes to " + srm(), at + 1))
    ++stores;
  EXPECT_GE(stores, 1u);
  EXPECT_LE(stores, last_frame / kSramLongestWaitFrames + 1) << r.err;
}

class SavesWindow : public SavesProcess {
 protected:
  void SetUp() override {
    SavesProcess::SetUp();
    if (const std::string m = x.load(); !m.empty()) GTEST_FAIL() << m;
    if (const std::string m = start_xvfb_for_children(&xvfb_, &display_, &env); !m.empty()) GTEST_FAIL() << m;
  }
  void TearDown() override {
    if (display) x.close_display(display);
    stop_xvfb(&xvfb_);
  }

  // The game window's line in the X server's window tree ("" while there is
  // none): its id, then its title (with the notice it shows).
  std::string window_line() {
    const std::string text = xwininfo_tree(display_);
    const size_t at = text.find("\"Basic Test Cartridge");
    if (at == std::string::npos) return "";
    const size_t start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
  }
  // The game window's title as the X server has it ("" while there is none).
  std::string title() {
    const std::string line = window_line();
    const size_t at = line.find('"');
    if (at == std::string::npos) return "";
    return line.substr(at + 1, line.find('"', at + 1) - at - 1);
  }
  // Waits (at most 20 seconds) until the title is "Basic Test Cartridge - "
  // and the notice; false when the program ended first or time ran out.
  bool wait_for_notice(pid_t pid, const std::string& notice) {
    const std::string want = "Basic Test Cartridge - " + notice;
    BoundedWait wait(20, [pid] { return program_gone(pid); });
    return wait.until([&] { return title() == want; });
  }
  // Waits (at most 20 seconds) until the game plays in its window (its
  // picture mode set) and the window holds the keyboard's focus: a key
  // pressed before then goes to no window, or to the root, and is lost.
  // False when the program ended first or time ran out.
  bool wait_for_window(pid_t pid) {
    if (!display) display = x.open_display(display_.c_str());
    if (!display) return false;
    BoundedWait wait(20, [pid] { return program_gone(pid); });
    return wait.until([&] {
      if (title().rfind("Basic Test Cartridge", 0) != 0 || err_so_far().find("picture 320x224") == std::string::npos)
        return false;
      const unsigned long window = std::strtoul(window_line().c_str(), nullptr, 16);
      return window && x.focus(display) == window;
    });
  }
  // Presses a key that opens a screen over the game and waits (at most 10
  // seconds) until the window (640 x 448, window scale 2) shows it: much of
  // the game's picture covered. False when it did not show, or the program
  // or its window was gone first.
  bool key_opens_screen(pid_t pid, unsigned long keysym) {
    if (!display) display = x.open_display(display_.c_str());
    const unsigned long window = std::strtoul(window_line().c_str(), nullptr, 16);
    if (!display || !window) return false;
    auto pixels = [&] { return x.window_pixels(display, window, 640, 448); };
    const std::vector<uint32_t> game = pixels();
    press(keysym);
    BoundedWait wait(10, [&] {
      if (std::string gone = program_gone(pid); !gone.empty()) return gone;
      return x.window_state(display, window).map == kXWindowGone ? std::string("the window is gone") : std::string();
    });
    return !game.empty() && wait.until([&] {
      const std::vector<uint32_t> shown = pixels();
      return !shown.empty() && share_alike(shown, game) < 0.8;
    });
  }
  // Presses a key (with Shift held when asked) and waits for the notice it
  // should show; false when it did not show.
  bool key_shows(pid_t pid, unsigned long keysym, bool shift, const std::string& notice) {
    press(keysym, shift);
    return wait_for_notice(pid, notice);
  }
  // What the window and the program showed so far, for a failure.
  std::string shown() { return "title: " + title() + "\n" + err_so_far(); }
  // Presses and releases a key, with Shift held when asked.
  void press(unsigned long keysym, bool shift = false) {
    if (!display) display = x.open_display(display_.c_str());
    ASSERT_NE(display, nullptr);
    x.tap(display, keysym, 40, shift);
  }

  XLib x;
  void* display = nullptr;
  pid_t xvfb_ = -1;
  std::string display_;
};

// In the window: the failed cartridge RAM store; a queued slot save replaced
// by another, kept through a refused load, then replaced again; F8 with
// rewind off; Enter on an empty
// slot of the save-state screen (said on standard error, its status line in
// the screen). Ended by SIGTERM while a third save still waits: the end of
// the run says it was not written, and the unstored cartridge RAM makes the
// status 2.
TEST_F(SavesWindow, FailuresAndRefusalsShowInTheWindow) {
  write_file(dir.file("settings.ini"), "[meta]\nsettings_version = 2\n[rewind]\nenabled = 0\n");
  write_file(dir.file("s.txt"), kWriteSram);
  fsize_limit = kSmallFiles;
  const pid_t pid = start({"--input-script", "s.txt"});
  ASSERT_GT(pid, 0);
  const std::string slot = dir.path() + "/native_save_";
  struct {
    const char* what;
    std::function<void()> act;
    std::string notice;
  } steps[] = {
      {"failed store", [] {}, "CARTRIDGE SAVE FAILED: File too large"},
      {"Shift+F1", [&] { press(kXkF1, true); }, "SAVING AT NEXT BOUNDARY..."},
      {"Shift+F2", [&] { press(kXkF2, true); }, "SLOT 1 SAVE CANCELLED, SLOT 2 QUEUED"},
      {"F5", [&] { press(kXkF5); }, "LOAD REJECTED: SLOT 5"},
      {"F8", [&] { press(kXkF8); }, "REWIND IS OFF"},
      {"Shift+F3", [&] { press(kXkF3, true); }, "SLOT 2 SAVE CANCELLED, SLOT 3 QUEUED"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    ASSERT_TRUE(wait_for_notice(pid, step.notice)) << "title: " << title() << "\n" << err_so_far();
  }
  ASSERT_TRUE(key_opens_screen(pid, kXkF7)) << "the save-state screen did not show\n" << shown();
  press(kXkReturn);
  EXPECT_TRUE(wait_for_err(pid, "[LOAD] nothing to load: slot 1 is empty (" + slot + "1.bin)\n")) << err_so_far();
  press(kXkEscape);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGTERM);
  const ChildResult r = finish(pid);
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[SAVE] cancelled before a resumable boundary: " + slot + "1.bin (replaced by a save to " +
                             slot + "2.bin); not written\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[SAVE] cancelled before a resumable boundary: " + slot + "2.bin (replaced by a save to " +
                             slot + "3.bin); not written\n"))
      << r.err;
  EXPECT_FALSE(has(r.err, "(a state was loaded first)")) << r.err;
  EXPECT_TRUE(has(r.err, "[rewind] nothing to rewind: rewind is off\n")) << r.err;
  EXPECT_TRUE(has(r.err, "[SAVE] cancelled: the run ended before " + slot +
                             "3.bin reached a resumable boundary; not written (previous state retained)\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[SRAM] the cartridge save was not stored in " + srm())) << r.err;
  EXPECT_FALSE(std::filesystem::exists(srm()));
}

// The queued save waits for its boundary (the test cartridge has none) when
// F2 asks for an empty slot: the refused load leaves it queued, the run ends
// with status 0, and the replay --debug recorded plays back frame for frame.
TEST_F(SavesWindow, ARefusedLoadKeepsTheQueuedSaveAndThePlaybackMatches) {
  const pid_t pid = start({"--debug"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for_window(pid)) << err_so_far();
  ASSERT_TRUE(key_shows(pid, kXkF1, true, "SAVING AT NEXT BOUNDARY...")) << shown();
  EXPECT_TRUE(key_shows(pid, kXkF2, false, "LOAD REJECTED: SLOT 2")) << shown();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // frames with the save still queued
  kill(pid, SIGTERM);
  const ChildResult r = finish(pid);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string slot = dir.path() + "/native_save_";
  expect_lines_in_order(r.err, {"[SAVE] queued for the next resumable gameplay boundary: " + slot + "1.bin\n",
                                "[LOAD] rejected: missing, damaged, incompatible build or configuration " + slot +
                                    "2.bin\n",
                                "[SAVE] cancelled: the run ended before " + slot +
                                    "1.bin reached a resumable boundary; not written (previous state retained)\n"});
  EXPECT_FALSE(has(r.err, "(a state was loaded first)")) << r.err;

  TempDir play;
  const std::string log = dir.path() + "/logs/QD2-feedback.replay";
  const pid_t player = start_child({QD2_TEST_SRAM_EXE, kCart_basic_sram_path, "--replay-diagnostic", log},
                                   headless_child_env(play.path()), play.path(), play.file("stderr.txt"));
  ASSERT_GT(player, 0);
  int status = 0;
  waitpid(player, &status, 0);
  const std::string err = read_file(play.file("stderr.txt"));
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << err;
  EXPECT_TRUE(has(err, " recorded executions matched\n")) << err;
  EXPECT_FALSE(has(err, "FIRST DIVERGENCE")) << err;
}

// A data folder whose path leaves no room for a slot's name: Shift+F1 and F1
// are refused at once, each said once on standard error and in the notice;
// nothing is queued.
TEST_F(SavesWindow, SlotKeysWithoutRoomInTheDataFolderAreRefusedAtOnce) {
  std::string folder = dir.path();
  while (folder.size() < 496) folder += "/" + std::string(std::min<size_t>(200, 496 - folder.size() - 1), 'f');
  env["DURAVUR_USER_DIR"] = folder;
  const pid_t pid = start({});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(wait_for_window(pid)) << err_so_far();
  ASSERT_TRUE(key_shows(pid, kXkF1, true, "SAVE FAILED: SLOT 1")) << shown();
  ASSERT_TRUE(key_shows(pid, kXkF1, false, "LOAD REJECTED: SLOT 1")) << shown();
  kill(pid, SIGTERM);
  const ChildResult r = finish(pid);
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string length = std::to_string(folder.size() + 1 + 17);
  for (const std::string& line :
       {"[SAVE] refused native_save_1.bin: its path would have " + length +
            " characters, more than the 511 a state file's path may have; nothing queued\n",
        "[LOAD] refused native_save_1.bin: its path would have " + length +
            " characters, more than the 511 a state file's path may have; nothing loaded\n"}) {
    const size_t at = r.err.find(line);
    EXPECT_NE(at, std::string::npos) << line << r.err;
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "said once\n" << r.err;
  }
  EXPECT_FALSE(has(r.err, "[SAVE] queued")) << r.err;
  // The slot's name is never resolved past the limit (other files of the
  // run may be).
  for (size_t at = r.err.find("path too long"); at != std::string::npos; at = r.err.find("path too long", at + 1))
    EXPECT_EQ(r.err.substr(at, r.err.find('\n', at) - at).find("native_save_"), std::string::npos) << r.err;
}

}  // namespace
