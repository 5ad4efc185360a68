// Input scripts end to end: the whole runner as a child process with the
// basic cartridge running on the interpreter. The cartridge copies the two
// pad bytes of port 1 in its main loop: $FF0010 with TH high (bits 0-5 Up,
// Down, Left, Right, B, C, active low; $7F with nothing pressed) and $FF0011
// with TH low (bits 0-1 Up, Down, 4-5 A, Start; $33 with nothing pressed,
// $13 with Start held). Its set-up
// (clearing work RAM, VDP, Z80 upload) takes a few frames, so each script
// first waits 10 frames.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cart_basic.h"
#include "runner/runner_test_util.h"
#include "support/child_process.h"

#ifndef QD2_SCRIPT_CART_EXE
#error "QD2_SCRIPT_CART_EXE names the qd2-script-cart program"
#endif

namespace {

using Result = ChildResult;

class ScriptCart : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(QD2_SCRIPT_CART_EXE, dir_.file("qd2-script-cart"));
    std::filesystem::copy_file(kCart_basic_path, dir_.file("basic.bin"));
  }

  // Runs the program in the private directory with the script; the frame
  // limit ends a run whose script never exits.
  Result run(const std::string& script, const char* max_frames = "30", std::vector<std::string> more = {}) {
    write_file(dir_.file("s.txt"), script);
    const std::string exe = dir_.file("qd2-script-cart");
    std::vector<std::string> args = {exe, "--input-script", "s.txt", "--max-frames", max_frames, "basic.bin"};
    args.insert(args.end(), more.begin(), more.end());
    return run_child(args,
                     {{"HOME", dir_.path()},
                      {"PATH", "/nonexistent"},
                      {"SDL_VIDEODRIVER", "dummy"},
                      {"SDL_AUDIODRIVER", "dummy"},
                      {"DURAVUR_USER_DIR", dir_.path()}},
                     dir_.path());
  }

  static bool has(const Result& r, const std::string& text) { return r.err.find(text) != std::string::npos; }

  TempDir dir_;
};

TEST_F(ScriptCart, MatchingAssertionExitsWithTheScriptsCode) {
  Result r = run("WAIT 10\nPLAYER 1\nHOLD START\nWAIT 2\nASSERT_RAM8 FF0011 13\nASSERT_RAM8 FF0010 7F\nEXIT 7\n");
  EXPECT_EQ(r.status, 7) << r.err;
  EXPECT_TRUE(has(r, "input_script: loaded 6 directives from s.txt\n")) << r.err;
  EXPECT_TRUE(has(r, "[input_script] EXIT 7 at frame 13\n")) << r.err;
  EXPECT_TRUE(has(r, "[input_script] exiting per script directive (code=7)\n")) << r.err;
}

TEST_F(ScriptCart, HeldButtonReachesTheCartridge) {
  Result r = run("WAIT 10\nHOLD C\nWAIT 2\nASSERT_RAM8 FF0010 5F\nRELEASE\nWAIT 2\nASSERT_RAM8 FF0010 7F\nEXIT 4\n");
  EXPECT_EQ(r.status, 4) << r.err;
}

TEST_F(ScriptCart, WrongValueExitsThreeWithTheCrashReport) {
  Result r = run("WAIT 10\nPLAYER 1\nHOLD START\nWAIT 2\nASSERT_RAM8 FF0010 00\nEXIT 7\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_TRUE(has(r, "CRASH REPORT  frame=13")) << r.err;
  EXPECT_TRUE(has(r, "input_script line 5: ASSERT_RAM8 $FF0010 expected $00 got $7F")) << r.err;
  EXPECT_FALSE(has(r, "exiting per script directive")) << r.err;
  EXPECT_NE(read_file(dir_.file("last_error.log")).find("ASSERT_RAM8 $FF0010 expected $00 got $7F"),
            std::string::npos);
}

// "last_error.log" in the working folder is a FIFO that nobody reads: the
// failed assertion's crash report goes to standard error only and the run
// ends with status 3. The alarm ends a run that waits on the FIFO.
TEST_F(ScriptCart, AFifoNamedLikeTheCrashLogNeverHoldsTheRunUp) {
  ASSERT_EQ(mkfifo(dir_.file("last_error.log").c_str(), 0644), 0);
  write_file(dir_.file("s.txt"), "WAIT 10\nASSERT_RAM8 FF0010 00\nEXIT 7\n");
  ChildExec exec({dir_.file("qd2-script-cart"), "--input-script", "s.txt", "--max-frames", "30", "basic.bin"},
                 {{"HOME", dir_.path()},
                  {"PATH", "/nonexistent"},
                  {"SDL_VIDEODRIVER", "dummy"},
                  {"SDL_AUDIODRIVER", "dummy"},
                  {"DURAVUR_USER_DIR", dir_.path()}});
  const std::string err_path = dir_.file("stderr.txt");
  const pid_t pid = guarded_fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0), dup2(null_fd, 1), dup2(err, 2);
    alarm(60);  // kept across exec
    exec.exec_in(dir_.path());
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  const std::string err = read_file(err_path);
  ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status) << " (SIGALRM: it waited)\n" << err;
  EXPECT_EQ(WEXITSTATUS(status), 3) << err;
  EXPECT_NE(err.find("input_script line 2: ASSERT_RAM8 $FF0010 expected $00 got $7F"), std::string::npos) << err;
  EXPECT_NE(err.find("CRASH REPORT  frame="), std::string::npos) << err;
  struct stat st;
  ASSERT_EQ(lstat(dir_.file("last_error.log").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A directive that did not do what it asked fails the run (status 3, with
// its line), even when the script then exits with 0 or its own code; a
// SAVE_STATE still queued at EXIT is completed (here: given up, as this
// cartridge has no state boundary) before the run ends, never dropped.
TEST_F(ScriptCart, FailedDirectivesMakeTheStatusNonZero) {
  mkdir(dir_.file("a-directory").c_str(), 0755);
  ASSERT_EQ(mkfifo(dir_.file("state.fifo").c_str(), 0644), 0);  // opening it for reading would wait for a writer
  struct {
    const char* what;
    const char* script;
    std::vector<std::string> say;  // in this order
    const char* max_frames = "2000";  // with --turbo: the 900-frame save wait fits
  } cases[] = {
      {"rejected LOAD_STATE", "WAIT 3\nLOAD_STATE missing.bin\nEXIT 0\n",
       {"[LOAD] rejected: missing, damaged, incompatible build or configuration " + dir_.file("missing.bin"),
        "[input_script] line 2: LOAD_STATE missing.bin was rejected", "[input_script] EXIT 0 at frame 4",
        "1 directive(s) failed (the first on line 2); the run ends with status 3"}},
      {"DUMP_RAM that cannot be written", "WAIT 3\nDUMP_RAM a-directory\nEXIT 7\n",
       {"[RAMDUMP] failed to open " + dir_.file("a-directory") + ": it is a directory, not a regular file",
        "[input_script] line 2: DUMP_RAM " + dir_.file("a-directory") + " was not written",
        "[input_script] EXIT 7 at frame 4", "the run ends with status 3"}},
      {"SCREENSHOT that cannot be written", "WAIT 3\nSCREENSHOT no-such-dir/s.png\nEXIT 0\n",
       {"[SCREENSHOT] failed to write " + dir_.file("no-such-dir/s.png") + ": No such file or directory\n",
        "[input_script] line 2: SCREENSHOT no-such-dir/s.png was not written", "the run ends with status 3"}},
      {"SAVE_STATE queued at EXIT 0", "WAIT 3\nSAVE_STATE s.bin\nEXIT 0\n",
       {"[SAVE] queued for the next resumable gameplay boundary: " + dir_.file("s.bin"),
        "[input_script] EXIT waits for the queued SAVE_STATE s.bin",
        "[SAVE] no resumable game boundary in 900 frames; previous state retained.",
        "[input_script] line 2: SAVE_STATE s.bin was not written", "the run ends with status 3"}},
      {"LOAD_STATE of a FIFO", "WAIT 3\nLOAD_STATE state.fifo\nEXIT 0\n",
       {"[LOAD] " + dir_.file("state.fifo") + ": not a regular file (a FIFO)",
        "[LOAD] rejected: missing, damaged, incompatible build or configuration " + dir_.file("state.fifo"),
        "[input_script] line 2: LOAD_STATE state.fifo was rejected", "the run ends with status 3"}},
      {"OPTION the game does not know", "WAIT 3\nOPTION no.such.option 1\nEXIT 0\n",
       {"[input_script] OPTION no.such.option=1 at frame 4 (rejected)",
        "[input_script] line 2: OPTION no.such.option=1 was rejected: unknown option or value out of range",
        "1 directive(s) failed (the first on line 2); the run ends with status 3"}},
      {"a failure and no EXIT", "WAIT 3\nLOAD_STATE missing.bin\n",
       {"[input_script] line 2: LOAD_STATE missing.bin was rejected", "[DONE] 30 frames completed",
        "the run ends with status 3"},
       "30"},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A run still going after 60 seconds is taken to wait on the FIFO: it is
    // released by a writer (so no program is left hanging) and the case fails.
    std::atomic<bool> ended{false}, released{false};
    std::thread watchdog([&] {
      for (int tenth = 0; tenth < 600 && !ended; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      while (!ended) {
        const int fd = open(dir_.file("state.fifo").c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          released = true;
          close(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    Result r = run(c.script, c.max_frames, {"--turbo"});
    ended = true;
    watchdog.join();
    EXPECT_FALSE(released) << "the run waited on the FIFO";
    EXPECT_EQ(r.status, 3) << r.err;
    expect_lines_in_order(r.err, c.say);
  }
}

// Several requests in one frame each write their own file and the run ends
// with the script's code, in the script's order. Each is written at its
// line: two screenshots around a WRITE_RAM8 show the same picture, the
// frame's, and of two dumps around it only the second holds the value.
TEST_F(ScriptCart, SeveralRequestsOfAFrameEachWriteTheirFile) {
  struct {
    const char* what;
    std::string script;
    std::vector<std::string> said;  // in this order ("%s": the data folder)
    std::vector<std::vector<std::string>> same;  // files of equal bytes
  } cases[] = {
      {"two DUMP_RAMs", "WAIT 5\nDUMP_RAM first.bin\nDUMP_RAM second.bin\nEXIT 0\n",
       {"[RAMDUMP] wrote %s/first.bin\n", "[RAMDUMP] wrote %s/second.bin\n"}, {{"first.bin", "second.bin"}}},
      {"two DUMP_VRAMs", "WAIT 5\nDUMP_VRAM first.bin\nDUMP_VRAM second.bin\nEXIT 0\n",
       {"[VRAMDUMP] wrote %s/first.bin (", "[VRAMDUMP] wrote %s/second.bin ("}, {{"first.bin", "second.bin"}}},
      {"two SCREENSHOTs around a WRITE_RAM8", "WAIT 5\nSCREENSHOT first.png\nWRITE_RAM8 FF8000 55\nSCREENSHOT second.png\nEXIT 0\n",
       {"[SCREENSHOT] wrote %s/first.png\n", "[SCREENSHOT] wrote %s/second.png\n"}, {{"first.png", "second.png"}}},
      {"two DUMP_RAMs around a WRITE_RAM8", "WAIT 5\nDUMP_RAM first.bin\nWRITE_RAM8 FF8000 55\nDUMP_RAM second.bin\nEXIT 0\n",
       {"[RAMDUMP] wrote %s/first.bin\n", "[RAMDUMP] wrote %s/second.bin\n"}, {{"first.bin"}, {"second.bin"}}},
      {"mixed kinds",
       "WAIT 5\nSCREENSHOT s1.png\nDUMP_VRAM v1.bin\nDUMP_RAM r1.bin\nSCREENSHOT s2.png\nDUMP_RAM r2.bin\n"
       "DUMP_VRAM v2.bin\nEXIT 0\n",
       {"[SCREENSHOT] wrote %s/s1.png\n", "[VRAMDUMP] wrote %s/v1.bin (", "[RAMDUMP] wrote %s/r1.bin\n",
        "[SCREENSHOT] wrote %s/s2.png\n", "[RAMDUMP] wrote %s/r2.bin\n", "[VRAMDUMP] wrote %s/v2.bin ("},
       {{"r1.bin", "r2.bin"}, {"v1.bin", "v2.bin"}, {"s1.png", "s2.png"}}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& group : c.same)
      for (const std::string& name : group) std::filesystem::remove(dir_.file(name));
    Result r = run(c.script);
    EXPECT_EQ(r.status, 0) << r.err;
    expect_lines_in_order(r.err, c.said, dir_.path());
    for (const auto& group : c.same) {
      const std::string first = read_file(dir_.file(group[0]));
      EXPECT_FALSE(first.empty()) << group[0];
      if (group[0].find(".bin") != std::string::npos) {
        EXPECT_EQ(first.size(), 65536u) << group[0];
      }
      for (const std::string& name : group) EXPECT_TRUE(read_file(dir_.file(name)) == first) << name;
    }
    if (c.script.find("WRITE_RAM8") != std::string::npos && c.script.find("DUMP_RAM") != std::string::npos) {
      std::string first = read_file(dir_.file("first.bin"));
      const std::string second = read_file(dir_.file("second.bin"));
      ASSERT_EQ(first.size(), 65536u);
      ASSERT_EQ(second.size(), 65536u);
      EXPECT_EQ(uint8_t(first[0x8000]), 0x00) << "the RAM before the WRITE_RAM8";
      EXPECT_EQ(uint8_t(second[0x8000]), 0x55) << "the RAM after it";
      first[0x8000] = 0x55;
      EXPECT_TRUE(first == second) << "nothing else changed between them";
    }
  }
}

// One request that fails among several of a frame fails the run with its
// own line (status 3 over the script's EXIT 0); the others are written.
TEST_F(ScriptCart, OneFailingRequestAmongSeveralFailsTheRunWithItsLine) {
  mkdir(dir_.file("a-directory").c_str(), 0755);
  struct {
    const char* what;
    const char* script;
    std::vector<std::string> say;  // in this order
    std::vector<std::string> written;
  } cases[] = {
      {"the second of three DUMP_RAMs", "WAIT 5\nDUMP_RAM a.bin\nDUMP_RAM a-directory\nDUMP_RAM c.bin\nEXIT 0\n",
       {"[RAMDUMP] wrote " + dir_.file("a.bin"),
        "[input_script] line 3: DUMP_RAM " + dir_.file("a-directory") + " was not written",
        "[RAMDUMP] wrote " + dir_.file("c.bin"),
        "1 directive(s) failed (the first on line 3); the run ends with status 3"},
       {"a.bin", "c.bin"}},
      {"the first of two DUMP_VRAMs", "WAIT 5\nDUMP_VRAM no-such-dir/a.bin\nDUMP_VRAM b.bin\nEXIT 0\n",
       {"[input_script] line 2: DUMP_VRAM " + dir_.file("no-such-dir/a.bin") + " was not written",
        "[VRAMDUMP] wrote " + dir_.file("b.bin"),
        "1 directive(s) failed (the first on line 2); the run ends with status 3"},
       {"b.bin"}},
      {"the second of two SCREENSHOTs", "WAIT 5\nSCREENSHOT a.png\nSCREENSHOT no-such-dir/b.png\nEXIT 0\n",
       {"[SCREENSHOT] wrote " + dir_.file("a.png"),
        "[input_script] line 3: SCREENSHOT no-such-dir/b.png was not written",
        "1 directive(s) failed (the first on line 3); the run ends with status 3"},
       {"a.png"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : c.written) std::filesystem::remove(dir_.file(name));
    Result r = run(c.script);
    EXPECT_EQ(r.status, 3) << r.err;
    expect_lines_in_order(r.err, c.say);
    for (const std::string& name : c.written) EXPECT_FALSE(read_file(dir_.file(name)).empty()) << name;
  }
}

// A run that ends before its script is done (here the frame limit) names
// the directive that was next; an assertion among those left was never
// checked and fails the run as a failed one does.
TEST_F(ScriptCart, RunEndingBeforeTheScriptIsDoneSaysWhatWasLeft) {
  struct {
    const char* what;
    const char* script;
    int status;
    std::vector<std::string> say;
  } cases[] = {
      {"an assertion behind a wait longer than the run", "WAIT 500\nASSERT_RAM8 FF0000 12\n", 3,
       {"[DONE] 30 frames completed\n",
        "[input_script] the run ended with 1 directive(s) of s.txt not run; the next was line 2: ASSERT_RAM8\n",
        "[input_script] 1 assertion(s) among them never checked (the first on line 2); the run ends with status 3\n"}},
      {"only a button left", "WAIT 500\nHOLD START\n", 0,
       {"[DONE] 30 frames completed\n",
        "[input_script] the run ended with 1 directive(s) of s.txt not run; the next was line 2: HOLD\n"}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    Result r = run(c.script);
    EXPECT_EQ(r.status, c.status) << r.err;
    expect_lines_in_order(r.err, c.say);
    EXPECT_EQ(has(r, "assertion(s) among them"), c.status == 3) << r.err;
  }
}

TEST_F(ScriptCart, RefusedScriptEndsTheRunBeforeAnyFrame) {
  Result r = run("HOLD START\nASSERT_RAM8 $FF0010 7F\nEXIT 7\n", "3");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_FALSE(has(r, "frames completed")) << r.err;
  EXPECT_TRUE(has(r, "input_script: s.txt line 2: '$FF0010' is not a number: ASSERT_RAM8 $FF0010 7F\n")) << r.err;
  EXPECT_FALSE(has(r, "[input_script] EXIT")) << r.err;
}

}  // namespace
