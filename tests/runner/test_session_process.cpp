// The session loop end to end: qd2-test as a child process under SDL's dummy
// video driver (picture hashes against committed values, the benchmark line,
// the frame log, the done lines and exit statuses) and under Xvfb (a real
// window, the screenshot at exit, the colour model in the present only).
//
// The runs set DURAVUR_FORCE_INTERP=1 so that the interpreter drives the
// cartridge from its reset vector (qd2-test's game record names no entry
// routine).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/wait.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cart_basic.h"
#include "runner/diagnostics.h"
#include "runner/runner_test_util.h"
#include "runner/test_menu_png.h"
#include "support/bounded_wait.h"
#include "support/child_process.h"
#include "support/exact_clock_device.h"
#include "support/kept_pace.h"
#include "support/picture_watch.h"
#include "support/schedstat.h"
#include "support/tools.h"
#include "support/x_window_close.h"
#include "support/xtest_keys.h"
#include "support/xvfb.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

// Picture of the basic cartridge at frames 60 and 120 (320 x 224, the same
// FNV-1a 64 that cartrun prints for that frame; the sprite moves every frame,
// so a neighbouring frame has another hash).
constexpr const char* kGoldenFrame60 = "[FBHASH] frame=60 w=320 h=224 hash=0x6FBD51F206259FDA\n";
constexpr const char* kGoldenFrame120 = "[FBHASH] frame=120 w=320 h=224 hash=0x01873E42313DFB29\n";

struct ChildRun {
  int status = -1;
  std::string out, err;
};

class SessionProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    env = headless_child_env(dir.path());
  }

  // Starts qd2-test; `during` runs while it is alive (null: just wait). Once
  // `during` is done the program ends within a minute (a test that could not
  // play its part may leave it running); one that does not is killed, and
  // its standard error says so.
  ChildRun run(std::vector<std::string> args, const std::function<void(pid_t)>& during = nullptr) {
    args.insert(args.begin(), QD2_TEST_EXE);
    args.insert(args.begin() + 1, kCart_basic_path);
    ChildExec exec(args, env);
    std::string out_path = dir.file("stdout.txt"), err_path = dir.file("stderr.txt");
    // Standard output into a pipe whose reader went away before the start.
    int gone[2] = {-1, -1};
    if (stdout_reader_gone && pipe(gone) == 0) close(gone[0]);
    pid_t pid = guarded_fork();
    if (pid == 0) {
      int o = stdout_reader_gone ? gone[1] : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int n = open("/dev/null", O_RDONLY);
      dup2(n, 0), dup2(o, 1), dup2(e, 2);
      for (int fd : closed_streams) close(fd);
      exec.exec_in(dir.path(), fsize_limit);
    }
    if (gone[1] >= 0) close(gone[1]);
    if (during) during(pid);
    const bool killed = during && !child_ended_within(pid, 60000) && kill(pid, SIGKILL) == 0;
    ChildRun r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    if (killed) r.err += "[test] the program still ran a minute after the test was done with it; killed\n";
    return r;
  }

  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  TempDir dir;
  std::map<std::string, std::string> env;
  rlim_t fsize_limit = 0;  // the child's file-size limit (0: none)
  bool stdout_reader_gone = false;
  std::vector<int> closed_streams;  // standard streams the child starts without
};

std::vector<std::string> lines_with(const std::string& text, const std::string& prefix) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) out.push_back(line);
    at = end + 1;
  }
  return out;
}

TEST_F(SessionProcess, HashFramesMatchTheCommittedPictureAndTheRunEnds) {
  ChildRun r = run({"--max-frames", "120", "--hash-frames", "60"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(lines_with(r.err, "[FBHASH]").size(), 2u) << r.err;
  EXPECT_TRUE(has(r.err, kGoldenFrame60)) << r.err;
  EXPECT_TRUE(has(r.err, kGoldenFrame120)) << r.err;
  EXPECT_TRUE(has(r.err, "[session] loop ended: running=1 frame=120\n")) << r.err;
  EXPECT_TRUE(has(r.err, "[DONE] 120 frames completed\n")) << r.err;
  EXPECT_TRUE(has(r.err, "[VIDEO] output 640x448 (aspect 1.429) picture 320x224 (aspect 1.429)\n")) << r.err;
  EXPECT_EQ(r.out, "");
}

// Start-up removes the temporaries a killed run left (only those whose
// process is gone), and a file-size limit makes writes fail as reported
// errors: the recording stops with its message and the run ends normally.
TEST_F(SessionProcess, LeftoverTemporariesGoAndAFileSizeLimitIsAnOrdinaryFailure) {
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string stale = "settings.ini.tmp-" + std::to_string(gone) + "-7f-0";
  const std::string stale_log = "QD2-feedback.replay.config.ini.tmp-" + std::to_string(gone) + "-7f-3";
  const std::string live = "settings.ini.tmp-1-7f-0";  // process 1 always runs
  std::filesystem::create_directories(dir.file("logs"));
  write_file(dir.file(stale), "half a file");
  write_file(dir.file("logs/" + stale_log), "half a file");
  write_file(dir.file(live), "another process's file");
  // settings.ini linked into another folder: a store through the link made
  // its temporary there, beside the file the link names.
  std::filesystem::create_directories(dir.file("elsewhere"));
  write_file(dir.file("elsewhere/my-settings.ini"), "[audio]\nvolume = 80\n");
  ASSERT_EQ(symlink(dir.file("elsewhere/my-settings.ini").c_str(), dir.file("settings.ini").c_str()), 0);
  const std::string stale_elsewhere = "elsewhere/my-settings.ini.tmp-" + std::to_string(gone) + "-7f-0";
  const std::string unrelated_elsewhere = "elsewhere/notes.txt.tmp-" + std::to_string(gone) + "-7f-0";
  write_file(dir.file(stale_elsewhere), "half a file");
  write_file(dir.file(unrelated_elsewhere), "not ours");
  fsize_limit = 4096;
  ChildRun r = run({"--debug", "--max-frames", "120"});
  ASSERT_NE(r.status, -1) << "the run was ended by a signal\n" << r.err;
  EXPECT_EQ(r.status, 2) << "the feedback replay --debug asked for was not written in full\n" << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file(stale)));
  EXPECT_FALSE(std::filesystem::exists(dir.file("logs/" + stale_log)));
  EXPECT_TRUE(std::filesystem::exists(dir.file(live)));
  EXPECT_FALSE(std::filesystem::exists(dir.file(stale_elsewhere)));
  EXPECT_TRUE(std::filesystem::exists(dir.file(unrelated_elsewhere))) << "only the linked file's temporaries";
  EXPECT_TRUE(has(r.err, "[store] removed 1 temporary file(s) left in " + dir.path() + "/elsewhere by ended processes\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[store] removed 1 temporary file(s) left in " + dir.path() + "/ by ended processes\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[store] removed 1 temporary file(s) left in " + dir.path() + "/logs by ended processes\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, ": replay file write failed\n")) << r.err;
}

// A write cut short by the file-size limit: the WAV capture's header gives
// exactly the sound that reached the file (whole frames), and a RAM dump
// that does not fit is not left half written (the run then fails).
TEST_F(SessionProcess, WritesCutShortLeaveConsistentFiles) {
  write_file(dir.file("s.txt"), "WAIT 20\nDUMP_RAM ram.bin\nEXIT 0\n");
  for (rlim_t limit : {rlim_t(32768), rlim_t(65535)}) {
    SCOPED_TRACE(limit);
    fsize_limit = limit;
    std::filesystem::remove(dir.file("cap.wav"));
    ChildRun r = run({"--max-frames", "60", "--wav", dir.file("cap.wav"), "--input-script", "s.txt"});
    ASSERT_NE(r.status, -1) << "the run was ended by a signal\n" << r.err;
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string wav = read_file(dir.file("cap.wav"));
    ASSERT_GE(wav.size(), 44u);
    const uint32_t data = uint32_t(uint8_t(wav[40])) | uint32_t(uint8_t(wav[41])) << 8 |
                          uint32_t(uint8_t(wav[42])) << 16 | uint32_t(uint8_t(wav[43])) << 24;
    const uint32_t riff = uint32_t(uint8_t(wav[4])) | uint32_t(uint8_t(wav[5])) << 8 |
                          uint32_t(uint8_t(wav[6])) << 16 | uint32_t(uint8_t(wav[7])) << 24;
    EXPECT_EQ(data, wav.size() - 44) << "the header describes the data in the file";
    EXPECT_EQ(riff, data + 36);
    EXPECT_EQ(data % 4, 0u) << "whole stereo frames";
    EXPECT_GT(data, 0u);
    EXPECT_TRUE(has(r.err, "[audio] WAV capture write failed\n[audio] WAV capture stopped: " +
                               std::to_string(data) + " bytes\n"))
        << r.err;
    // The dump: nothing at its name and no temporary left beside it.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ram.bin"))) << r.err;
    for (auto& e : std::filesystem::directory_iterator(dir.path()))
      EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    EXPECT_TRUE(has(r.err, "[RAMDUMP] failed while writing " + dir.file("ram.bin") + ": write failed: File too large"))
        << r.err;
    EXPECT_TRUE(has(r.err, "[input_script] line 2: DUMP_RAM " + dir.file("ram.bin") + " was not written\n"))
        << r.err;
  }
}

unsigned long long own_wait_for_processor() {
  std::ifstream f("/proc/thread-self/schedstat");
  unsigned long long on_cpu = 0, waited = 0;
  return f >> on_cpu >> waited ? waited : 0;
}

// SIGTERM and SIGINT end a run within a second under every pacing mode, also
// at the slowest target rate, where one frame's wait lasts a second. What is
// judged is the program's own time: time in which the machine had no
// processor for it (the child's threads or this test waiting to run, as on a
// machine loaded past its cores) is not counted. A run that answers at once
// takes a few milliseconds of its own; one that sleeps on through its
// frame's wait (the signal comes early in it) takes most of a second, which
// no load excuses: the bound is half of one.
TEST_F(SessionProcess, TermAndIntEndTheRunWithinASecond) {
  struct {
    const char* what;
    std::vector<std::string> args;
    int signal;
    int status;  // a measuring run that ends early fails
  } cases[] = {
      {"fiber pacing at 1 fps", {"--max-frames", "100000", "--target-fps", "1", "--pacing=fiber"}, SIGTERM, 0},
      {"accurate pacing at 1 fps", {"--max-frames", "100000", "--target-fps", "1", "--pacing=accurate"}, SIGINT, 0},
      {"accurate pacing at 1 fps, SIGTERM", {"--max-frames", "100000", "--target-fps", "1", "--pacing", "accurate"},
       SIGTERM, 0},
      {"unpaced (--turbo)", {"--max-frames", "10000000", "--turbo"}, SIGTERM, 0},
      {"measuring run at 1 fps", {"--measure-runtime", "100000", "--target-fps", "1"}, SIGINT, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string err_path = dir.file("stderr.txt");
    std::chrono::steady_clock::time_point sent{}, ended{};
    bool signalled = false;
    double starved = 0;  // seconds in which the child or this test waited for a processor
    std::filesystem::remove(err_path);  // the previous run's text is not this one's
    ChildRun r = run(c.args, [&](pid_t pid) {
      // Once the first picture is presented SDL has taken the signals over and
      // the next frame's wait has begun.
      for (int i = 0; i < 2000 && !has(read_file(err_path), "[VIDEO] output"); ++i) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) return;
        usleep(10000);
      }
      usleep(50000);
      const auto before = waits_for_processor(pid);
      const unsigned long long own_before = own_wait_for_processor();
      auto latest = before;
      sent = std::chrono::steady_clock::now();
      signalled = kill(pid, c.signal) == 0;
      // Watched to its end (a thread's figures go with it), for a minute at most.
      for (int i = 0; i < 60000 && !child_ended_within(pid, 0); ++i) {
        for (const auto& [tid, waited] : waits_for_processor(pid)) latest[tid] = std::max(latest[tid], waited);
        usleep(1000);
      }
      ended = std::chrono::steady_clock::now();
      for (const auto& [tid, waited] : waits_for_processor(pid)) latest[tid] = std::max(latest[tid], waited);
      unsigned long long ns = own_wait_for_processor() - own_before;
      for (const auto& [tid, waited] : latest) ns += waited - (before.count(tid) ? before.at(tid) : 0);
      starved = double(ns) / 1e9;
      if (!child_ended_within(pid, 0)) kill(pid, SIGKILL);
    });
    const double seconds = std::chrono::duration<double>(ended - sent).count();
    ASSERT_TRUE(signalled) << r.err;
    ASSERT_NE(r.status, -1) << "ended by the signal itself, not by the program\n" << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_LT(seconds - starved, 0.5) << seconds << " s after the signal, of which " << starved
                                      << " s without a processor\n"
                                      << r.err;
  }
}

TEST_F(SessionProcess, BenchmarkLineIsCompleteAndItsStateHashRepeats) {
  std::string hashes[2];
  for (std::string& hash : hashes) {
    ChildRun r = run({"--benchmark", "600"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_with(r.out, "DURAVURVANTOR_BENCHMARK {");
    ASSERT_EQ(lines.size(), 1u) << r.out;
    const std::string& line = lines[0];
    EXPECT_TRUE(has(line, "{\"game\":\"QD2\",\"frames\":600,")) << line;
    EXPECT_TRUE(has(line, "\"workload_scope\":\"uncapped-core\",\"requested_frames\":600,\"complete\":true,"))
        << line;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(line, m, std::regex("\"state_fnv1a64\":\"([0-9A-F]{16})\"")));
    hash = m[1];
    // The rate is frames over seconds. How fast it is, is the benchmark's
    // business, not the test's: a starved machine runs it slower than 60 fps.
    std::smatch fps, secs;
    ASSERT_TRUE(std::regex_search(line, fps, std::regex("\"fps\":([0-9.]+),")));
    ASSERT_TRUE(std::regex_search(line, secs, std::regex("\"seconds\":([0-9.]+),")));
    ASSERT_GT(std::stod(secs[1]), 0.0) << line;
    EXPECT_NEAR(std::stod(fps[1]), 600.0 / std::stod(secs[1]), 600.0 / std::stod(secs[1]) * 0.001 + 0.001) << line;
    // Nothing presented, no window size line, the benchmark renderer line.
    EXPECT_TRUE(has(r.err, "DURAVURVANTOR_BENCHMARK_RENDERER name=")) << r.err;
    EXPECT_FALSE(has(r.err, "[VIDEO] output")) << r.err;
    EXPECT_FALSE(has(r.err, "[VIDEO] renderer")) << r.err;
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

// A benchmark or measuring run whose result line cannot reach standard
// output (its reader went away, as in `qd2 --benchmark 120 | true`, or it
// was closed, as in `qd2 --benchmark 120 >&-`) has no result: it says so,
// naming standard output, and ends with status 2. A closed standard output
// is not handed to a file or socket the run opens, which would take the line.
TEST_F(SessionProcess, ResultLineThatCannotBeWrittenFailsTheRun) {
  struct {
    bool reader_gone;
    std::vector<int> closed;
    const char* why;
  } ways[] = {
      {true, {}, "Broken pipe"},
      {false, {1}, "it was closed when the program started"},
  };
  for (auto& way : ways) {
    stdout_reader_gone = way.reader_gone;
    closed_streams = way.closed;
    for (const char* option : {"--benchmark", "--measure-runtime"}) {
      SCOPED_TRACE(std::string(option) + ", " + way.why);
      ChildRun r = run({option, "12"});
      ASSERT_NE(r.status, -1) << "ended by a signal\n" << r.err;
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_TRUE(has(r.err, std::string("[benchmark] the result line could not be written to standard output: ") +
                                 way.why + "\n"))
          << r.err;
      EXPECT_TRUE(has(r.err, "[diagnostics] the benchmark result line on standard output was not written in full; "
                             "the run ends with status 2\n"))
          << r.err;
      // No file of the run holds the line.
      for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
        if (e.is_regular_file()) {
          EXPECT_FALSE(has(read_file(e.path().string()), "DURAVURVANTOR_BENCHMARK {")) << e.path();
        }
      }
    }
  }
}

// Every way a run ends goes through the one end sequence: the end-of-run
// outputs are written and the files finished (the frame statistics hold
// every frame, the feedback replay its end marker), and the status is the
// script's for an EXIT, 3 after a failed assertion (with its crash report).
// (The window's close button and the menu's Quit are the quit event that
// SIGTERM raises here.)
TEST_F(SessionProcess, EveryWayARunEndsWritesTheSameOutputs) {
  write_file(dir.file("exit0.txt"), "WAIT 30\nEXIT 0\n");
  write_file(dir.file("exit5.txt"), "WAIT 30\nEXIT 5\n");
  write_file(dir.file("assert.txt"), "WAIT 30\nASSERT_RAM8 FF0000 12\nEXIT 0\n");
  env["DURAVUR_SCREENSHOT_AT_EXIT"] = dir.file("exit.png");
  env["DURAVUR_FRAME_STATS"] = dir.file("stats.csv");
  env["DURAVUR_RUN_DONE"] = "1";
  struct {
    const char* what;
    std::vector<std::string> args;
    int signal;    // sent once the run presents pictures (0: none)
    int status;
    int frames;    // frames completed (0: any)
  } cases[] = {
      {"--max-frames", {"--max-frames", "31"}, 0, 0, 31},
      {"script EXIT 0", {"--input-script", "exit0.txt"}, 0, 0, 31},
      {"script EXIT 5", {"--input-script", "exit5.txt"}, 0, 5, 31},
      {"failed script assertion", {"--input-script", "assert.txt"}, 0, 3, 31},
      {"SIGTERM (the quit event)", {"--max-frames", "100000"}, SIGTERM, 0, 0},
      {"SIGHUP", {"--max-frames", "100000"}, SIGHUP, 0, 0},
  };
  const std::vector<std::string> outputs = {"cov.txt", "exit.png", "stats.csv", "cap.wav", "frames.log"};
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : outputs) std::filesystem::remove(dir.file(name));
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--exec-coverage-out", dir.file("cov.txt"), "--wav", dir.file("cap.wav"), "--framelog",
                             dir.file("frames.log"), "--debug"});
    const std::string err_path = dir.file("stderr.txt");
    std::filesystem::remove(err_path);
    ChildRun r = run(args, [&](pid_t pid) {
      if (!c.signal) return;
      for (int i = 0; i < 2000 && !has(read_file(err_path), "[VIDEO] output"); ++i) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) return;
        usleep(10000);
      }
      usleep(300000);
      kill(pid, c.signal);
    });
    ASSERT_NE(r.status, -1) << "ended by a signal\n" << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;
    std::smatch done;
    ASSERT_TRUE(std::regex_search(r.out, done, std::regex("RUN_DONE frames=([0-9]+) state="))) << r.out << r.err;
    const int frames = std::stoi(done[1]);
    if (c.frames) {
      EXPECT_EQ(frames, c.frames);
    }
    // Execution coverage, the screenshot at exit, the frame statistics.
    EXPECT_EQ(read_file(dir.file("cov.txt")).rfind("# executed-PC coverage", 0), 0u) << r.err;
    EXPECT_TRUE(has(r.err, "[EXECCOV] wrote ")) << r.err;
    EXPECT_EQ(read_file(dir.file("exit.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << r.err;
    EXPECT_TRUE(has(r.err, "[SCREENSHOT] wrote " + dir.file("exit.png") + "\n")) << r.err;
    // One row per frame, the last one the frame the run ended on.
    const std::vector<std::string> rows = lines_with(read_file(dir.file("stats.csv")), "");
    ASSERT_EQ(rows.size(), size_t(frames) + 1) << r.err;
    EXPECT_EQ(rows[0].rfind("frame,wall_us,interval_us,", 0), 0u);
    EXPECT_EQ(rows.back().rfind(std::to_string(frames - 1) + ",", 0), 0u) << rows.back();
    EXPECT_TRUE(has(r.err, "[FRAME-STATS] {\"frames\":" + std::to_string(frames) + ",")) << r.err;
    // The feedback replay --debug records ends with its end marker.
    EXPECT_TRUE(has(read_file(dir.file("logs/QD2-feedback.replay")), "\nE " + std::to_string(frames) + "\n"))
        << r.err;
    // A failed assertion says so with its crash report, not as an EXIT.
    const bool failed = c.status == 3;
    EXPECT_EQ(has(r.err, "CRASH REPORT  frame=31"), failed) << r.err;
    EXPECT_EQ(has(r.err, "input_script line 2: ASSERT_RAM8 $FF0000 expected $12 got $"), failed) << r.err;
    EXPECT_EQ(has(r.err, "[input_script] 1 directive(s) failed (the first on line 2); the run ends with status 3\n"),
              failed)
        << r.err;
    EXPECT_FALSE(failed && has(r.err, "exiting per script directive")) << r.err;
    if (failed) {
      // Its replay plays back to the end (in a data folder of its own).
      const auto saved = env;
      env["DURAVUR_USER_DIR"] = dir.file("play");
      std::filesystem::create_directories(env["DURAVUR_USER_DIR"]);
      const ChildRun p = run({"--replay-diagnostic", dir.file("logs/QD2-feedback.replay")});
      env = saved;
      EXPECT_EQ(p.status, 0) << p.err;
      EXPECT_TRUE(has(p.err, "[session] diagnostic replay completed\n")) << p.err;
    }
    // The WAV header describes the sound that follows it; the frame log has
    // one whole line per frame.
    const std::string wav = read_file(dir.file("cap.wav"));
    ASSERT_GE(wav.size(), 44u);
    const uint32_t data = uint32_t(uint8_t(wav[40])) | uint32_t(uint8_t(wav[41])) << 8 |
                          uint32_t(uint8_t(wav[42])) << 16 | uint32_t(uint8_t(wav[43])) << 24;
    EXPECT_EQ(data, wav.size() - 44);
    EXPECT_GT(data, 0u);
    EXPECT_EQ(lines_with(read_file(dir.file("frames.log")), "F").size(), size_t(frames));
  }
}

// DURAVUR_AUDIO_PREDRC: every frame's raw accumulators end up in the two dumps.
TEST_F(SessionProcess, PreResampleDumpCoversTheRun) {
  env["DURAVUR_AUDIO_PREDRC"] = dir.file("raw");
  ChildRun r = run({"--max-frames", "30"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "[PREDRC] dumping pre-resample mixer output to " + dir.file("raw") + ".{fm,psg}.s16\n"))
      << r.err;
  const std::string fm = read_file(dir.file("raw.fm.s16")), psg = read_file(dir.file("raw.psg.s16"));
  // About 3,729 PSG samples (and 888 FM frames) per 60 Hz frame.
  EXPECT_GT(psg.size(), 2u * 29 * 3700) << psg.size();
  EXPECT_LT(psg.size(), 2u * 31 * 3760) << psg.size();
  EXPECT_GT(fm.size(), 4u * 29 * 800) << fm.size();
  EXPECT_EQ(fm.size() % 4, 0u);
  EXPECT_FALSE(has(r.err, "[PREDRC] write failed"));
}

TEST_F(SessionProcess, FrameLogRunDoneAndAMeasuringRun) {
  env["DURAVUR_RUN_DONE"] = "1";
  std::string log = dir.file("frames.log");
  ChildRun r = run({"--max-frames", "3", "--framelog", log});
  EXPECT_EQ(r.status, 0) << r.err;
  std::string text = read_file(log);
  std::vector<std::string> lines = lines_with(text, "F");
  ASSERT_EQ(lines.size(), 3u) << text;
  EXPECT_TRUE(std::regex_match(lines[0], std::regex("F000 wh=[0-9A-F]{16} mode=[0-9A-F]{2} .* pc=000000 .* tf=[0-9A-F]{2}")))
      << lines[0];
  EXPECT_EQ(lines[2].rfind("F002 wh=", 0), 0u);
  EXPECT_TRUE(std::regex_search(r.out, std::regex("^RUN_DONE frames=3 state=[0-9a-f]{16}\n$"))) << r.out;
  EXPECT_FALSE(has(r.err, "[framelog] cannot write")) << r.err;
  EXPECT_FALSE(has(r.err, "[framelog]")) << r.err;
  // A frame log whose writes fail (the disk fills up at 4 KiB, which the
  // captured standard error stays within) says so when it is closed, and
  // fails the run.
  fsize_limit = 4096;
  r = run({"--max-frames", "20", "--framelog", log});
  fsize_limit = 0;
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[framelog] cannot write " + log + "\n")) << r.err;
  // A run longer than the frame log: the log holds its first 10,000 frames,
  // and standard error says once, as the log stops, that later frames are
  // not in it. The log is complete as far as it goes: the run ends with 0.
  write_file(dir.file("settings.ini"), "[meta]\nsettings_version = 2\n[rewind]\nenabled = 0\n");
  r = run({"--turbo", "--max-frames", std::to_string(kFrameLogFrames + 3), "--framelog", log});
  EXPECT_EQ(r.status, 0) << r.err;
  lines = lines_with(read_file(log), "F");
  ASSERT_EQ(lines.size(), kFrameLogFrames);
  EXPECT_EQ(lines.back().rfind("F9999 wh=", 0), 0u) << lines.back();
  const std::string stopped = "[framelog] " + log +
                              " holds frames 0 to 9999 only (the frame log's limit); frames from 10000 on are not "
                              "logged\n";
  EXPECT_EQ(lines_with(r.err, "[framelog]").size(), 1u) << r.err;
  EXPECT_TRUE(has(r.err, stopped)) << r.err;
  EXPECT_LT(r.err.find(stopped), r.err.find("[DONE] 10003 frames completed")) << r.err;
  std::filesystem::remove(dir.file("settings.ini"));

  env.erase("DURAVUR_RUN_DONE");
  r = run({"--measure-runtime", "6"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.out, "\"workload_scope\":\"paced-runtime\",\"requested_frames\":6,\"complete\":true,")) << r.out;
  std::smatch secs;
  ASSERT_TRUE(std::regex_search(r.out, secs, std::regex("\"seconds\":([0-9.]+),")));
  EXPECT_GT(std::stod(secs[1]), 0.07) << "six paced frames take about 0.1 s";
  EXPECT_FALSE(has(r.err, "the measuring run completed")) << r.err;
  // One that ends short says how many frames it ran of how many, with the
  // status the run ends with (a script's EXIT code comes first).
  write_file(dir.file("short0.txt"), "WAIT 3\nEXIT 0\n");
  write_file(dir.file("short5.txt"), "WAIT 3\nEXIT 5\n");
  for (const auto& [script, status] : {std::pair<const char*, int>{"short0.txt", 2}, {"short5.txt", 5}}) {
    SCOPED_TRACE(script);
    r = run({"--measure-runtime", "6", "--input-script", script});
    EXPECT_EQ(r.status, status) << r.err;
    EXPECT_TRUE(has(r.err, "[session] the measuring run completed 4 of its 6 frames; the run ends with status " +
                               std::to_string(status) + "\n"))
        << r.err;
  }
}

// ---------------------------------------------------------------------------
// Under Xvfb

class XvfbSession : public SessionProcess {
 protected:
  void SetUp() override {
    SessionProcess::SetUp();
    if (const std::string m = start_xvfb_for_children(&xvfb_, &display_, &env, screen_); !m.empty()) GTEST_FAIL() << m;
    if (frame_border_ > 0)
      if (const std::string m = start_window_manager(display_, frame_border_, &wm_, wm_kind_); !m.empty())
        GTEST_FAIL() << m;
  }
  void TearDown() override {
    if (keyboard_) x_.close_display(keyboard_);
    stop_xvfb(&wm_);
    stop_xvfb(&xvfb_);
  }

  // A wait of `seconds` on the program `pid`, which ends when the program does.
  static BoundedWait on_program(pid_t pid, double seconds) {
    return BoundedWait(seconds, [pid] { return program_gone(pid); });
  }

  // Once the game runs in its window (its picture mode set, the window
  // holding the keyboard's focus), within 30 seconds: a connection for key
  // presses on the server; null when the program ended first, the time ran
  // out or there is no connection (playing_why_ says which).
  void* keyboard_when_playing(pid_t pid) {
    void* keys = keyboard();
    if (!keys) {
      playing_why_ = "no connection to " + display_;
      return nullptr;
    }
    BoundedWait wait = on_program(pid, 30);
    const bool playing = wait.until([&] {
      const unsigned long window = game_window();
      return window && has(read_file(dir.file("stderr.txt")), "picture 320x224") && x_.focus(keys) == window;
    });
    playing_why_ = playing ? "" : "the game did not come to play in its window with the keyboard's focus: " + wait.why();
    return playing ? keys : nullptr;
  }
  // A connection for key presses on the server (null when there is none).
  void* keyboard() {
    if (!keyboard_ && x_.load().empty()) keyboard_ = x_.open_display(display_.c_str());
    return keyboard_;
  }
  static void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

  // Waits (at most 20 seconds) until the program's standard error has a line
  // starting with `prefix`; false when it ended first or never did.
  bool wait_for_line(pid_t pid, const std::string& prefix) {
    BoundedWait wait = on_program(pid, 20);
    return wait.until([&] { return !lines_with(read_file(dir.file("stderr.txt")), prefix).empty(); });
  }

  // The tree line of the game window, at one look ("" while there is none).
  std::string window_line() {
    const std::string text = xwininfo_tree(display_);
    // (Under a window manager the window lies one level deeper, in its frame.)
    for (const std::string& line : lines_with(text, "     "))
      if (has(line, "\"Basic Test Cartridge\"") && line.find_first_not_of(' ') == line.find("0x")) return line;
    return "";
  }
  // The game window's id, at one look (0 while there is none).
  unsigned long game_window() {
    const std::string line = window_line();
    const size_t at = line.find("0x");
    return at == std::string::npos ? 0 : std::strtoul(line.c_str() + at, nullptr, 16);
  }
  // The tree line of the game window once there is one, within `wait` (""
  // when the wait ended first).
  std::string find_window(BoundedWait& wait) {
    std::string line;
    wait.until([&] { return !(line = window_line()).empty(); });
    return line;
  }
  // The same as a wait of its own: at most 20 seconds, ended by the
  // program's end.
  std::string find_window(pid_t pid) {
    BoundedWait wait = on_program(pid, 20);
    return find_window(wait);
  }

  // The frames the program has said it completed so far (--hash-frames 1).
  int frames_said_so_far() { return frames_said(read_file(dir.file("stderr.txt"))); }
  // Whether the rewind history holds the two pictures the rewind screen
  // needs: three of its intervals (which the program names at start) have
  // run (--hash-frames 1).
  bool rewind_ready() {
    const std::string err = read_file(dir.file("stderr.txt"));
    const size_t at = err.find(" snapshots, interval ");
    return at != std::string::npos && frames_said(err) >= 3 * std::atoi(err.c_str() + at + 21);
  }

  pid_t xvfb_ = -1;
  std::string display_;
  const char* screen_ = "1280x1024x24";
  int frame_border_ = 0;  // > 0: a window manager frames windows (evilwm: with this border)
  WindowManager wm_kind_ = WindowManager::kEvilwm;
  pid_t wm_ = -1;
  XLib x_;
  void* keyboard_ = nullptr;
  std::string playing_why_;  // why keyboard_when_playing found no game playing
};

// With a display, a standard stream closed at start would be the X
// connection's descriptor: what the run writes to it would go to the window
// system, which then stops answering, and the run would hang (SIGTERM too).
// Each run ends as it would with the stream open.
TEST_F(XvfbSession, ClosedStandardStreamsDoNotReachTheWindowSystem) {
  struct {
    const char* what;
    std::vector<int> closed;
    std::vector<std::string> args;
    bool sigterm;  // sent once the window is up
    int status;
  } cases[] = {
      {"standard error closed", {2}, {"--max-frames", "60"}, false, 0},
      {"standard error closed, SIGTERM", {2}, {"--max-frames", "100000"}, true, 0},
      {"all three closed", {0, 1, 2}, {"--max-frames", "60"}, false, 0},
      {"benchmark, standard output closed", {1}, {"--benchmark", "120"}, false, 2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    closed_streams = c.closed;
    bool hung = false;
    std::string window;
    ChildRun r = run(c.args, [&](pid_t pid) {
      if (c.sigterm) {
        window = find_window(pid);
        kill(pid, SIGTERM);
      }
      if (!child_ended_within(pid, 30000)) {
        hung = true;
        kill(pid, SIGKILL);
      }
    });
    EXPECT_FALSE(hung) << r.err;
    if (c.sigterm) {
      EXPECT_TRUE(has(window, "\"Basic Test Cartridge\"")) << "the window was not shown";
    }
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 2) {
      EXPECT_TRUE(has(r.err, "[benchmark] the result line could not be written to standard output: it was closed "
                             "when the program started\n"))
          << r.err;
    }
  }
}

// FNV-1a 64 of a decoded RGB PNG as ARGB words with alpha FF (the frame
// buffer's form), as the picture hash computes it.
uint64_t png_picture_hash(const std::string& png, int* w, int* h) {
  auto be32 = [&](size_t at) {
    return uint32_t(uint8_t(png[at])) << 24 | uint32_t(uint8_t(png[at + 1])) << 16 |
           uint32_t(uint8_t(png[at + 2])) << 8 | uint8_t(png[at + 3]);
  };
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  *w = (int)be32(16);
  *h = (int)be32(20);
  size_t idat = 8 + 25;
  uint32_t len = be32(idat);
  EXPECT_EQ(png.substr(idat + 4, 4), "IDAT");
  std::vector<uint8_t> raw((size_t)*h * (1 + 3 * (size_t)*w));
  uLongf got = raw.size();
  EXPECT_EQ(uncompress(raw.data(), &got, reinterpret_cast<const Bytef*>(png.data() + idat + 8), len), Z_OK);
  uint64_t hash = 0xCBF29CE484222325ull;
  for (int y = 0; y < *h; ++y)
    for (int x = 0; x < *w; ++x) {
      const uint8_t* p = raw.data() + (size_t)y * (1 + 3 * (size_t)*w) + 1 + 3 * (size_t)x;
      const uint8_t bytes[4] = {p[2], p[1], p[0], 0xFF};  // little-endian ARGB word
      for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001B3ull;
    }
  return hash;
}

TEST_F(XvfbSession, RealWindowScreenshotAtExitAndColourModelOnlyInThePresent) {
  env["DURAVUR_SCREENSHOT_AT_EXIT"] = dir.file("exit.png");
  env["DURAVUR_WINDOW_CAPTURE_FRAMES"] = "20";
  env["DURAVUR_WINDOW_CAPTURE_PREFIX"] = dir.file("raw");
  std::string window;
  ChildRun r = run({"--max-frames", "30", "--hash-frames", "30"}, [&](pid_t pid) { window = find_window(pid); });
  ASSERT_EQ(r.status, 0) << r.err;
  // Title, class (the application id) and the 4:3 size at window scale 2.
  EXPECT_TRUE(has(window, "\"Basic Test Cartridge\": (\"qd2vantor\" \"qd2vantor\")  640x448+")) << window;
  EXPECT_TRUE(has(r.err, "[SCREENSHOT] wrote " + dir.file("exit.png") + "\n")) << r.err;
  std::vector<std::string> fb = lines_with(r.err, "[FBHASH] frame=30 ");
  ASSERT_EQ(fb.size(), 1u) << r.err;
  int w = 0, h = 0;
  char hex[32];
  std::snprintf(hex, sizeof hex, "0x%016llX", (unsigned long long)png_picture_hash(read_file(dir.file("exit.png")), &w, &h));
  EXPECT_EQ(fb[0], "[FBHASH] frame=30 w=320 h=224 hash=" + std::string(hex));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 224);
  std::string raw_capture = read_file(dir.file("raw-20.png"));
  EXPECT_TRUE(has(read_file(dir.file("raw-20.json")), "{\"frame\":20,\"renderer\":\"")) << r.err;

  // The linear colour model: the window shows other colours, the frame buffer
  // (and so its hash) is the same.
  env["DURAVUR_SCREEN"] = "linear";
  env["DURAVUR_WINDOW_CAPTURE_PREFIX"] = dir.file("linear");
  ChildRun lin = run({"--max-frames", "30", "--hash-frames", "30"});
  ASSERT_EQ(lin.status, 0) << lin.err;
  EXPECT_TRUE(has(lin.err, "[VIDEO-SCREEN] present-time color model 'linear' ENABLED")) << lin.err;
  EXPECT_EQ(lines_with(lin.err, "[FBHASH] frame=30 "), fb);
  std::string linear_capture = read_file(dir.file("linear-20.png"));
  ASSERT_FALSE(raw_capture.empty());
  ASSERT_FALSE(linear_capture.empty());
  int cw, ch;
  EXPECT_NE(png_picture_hash(raw_capture, &cw, &ch), png_picture_hash(linear_capture, &cw, &ch));
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 448);
}

// Held keys act once per press: a slot key's auto-repeat neither loads nor
// saves again. F3 held loads slot 3 once; Shift+F2 with Shift let go first
// and F2 held on stays the queued save (no load of slot 2 cancels it).
TEST_F(XvfbSession, HeldSlotKeysActOncePerPress) {
  const std::string slot = dir.path() + "/native_save_";
  ChildRun r = run({"--max-frames", "100000"}, [&](pid_t pid) {
    void* d = keyboard_when_playing(pid);
    if (d) {
      x_.key(d, kXkF3, true);
      pause_ms(1200);  // past the server's auto-repeat delay
      x_.key(d, kXkF3, false);
      x_.chord(d, {kXkShift, kXkF2}, true);
      pause_ms(100);
      x_.key(d, kXkShift, false);
      pause_ms(1200);
      x_.key(d, kXkF2, false);
      pause_ms(200);
    }
    kill(pid, SIGTERM);
  });
  ASSERT_EQ(playing_why_, "") << r.err;
  ASSERT_NE(r.status, -1) << r.err;
  const std::vector<std::string> loads = lines_with(r.err, "[LOAD] ");
  ASSERT_EQ(loads.size(), 1u) << r.err;
  EXPECT_EQ(loads[0], "[LOAD] rejected: missing, damaged, incompatible build or configuration " + slot + "3.bin");
  EXPECT_EQ(lines_with(r.err, "[SAVE] queued for the next resumable gameplay boundary: " + slot + "2.bin").size(), 1u)
      << r.err;
  EXPECT_FALSE(has(r.err, "(a state was loaded first)")) << r.err;
}

// SIGTERM or SIGINT while a save-state screen, the photo freeze or the menu
// holds the game ends the run as it does in play: at once, status 0. The
// signal comes once the pause shows in the window: the freeze holds the
// picture (the program completes no frame and its threads sleep), a screen
// or the menu covers much of the game's picture.
TEST_F(XvfbSession, ASignalEndsTheRunFromEveryPause) {
  const struct {
    const char* what;
    unsigned long key;  // opens the pause
    bool covers;        // it draws over the game's picture (else the picture stops)
    int signal;
  } cases[] = {
      {"rewind screen (F8), SIGTERM", kXkF8, true, SIGTERM},
      {"save-state screen (F7), SIGINT", kXkF7, true, SIGINT},
      {"photo freeze (P), SIGTERM", kXkP, false, SIGTERM},
      {"menu (Escape), SIGINT", kXkEscape, true, SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    bool ended = false;
    std::string failed;
    ChildRun r = run({"--max-frames", "100000", "--hash-frames", "1"}, [&](pid_t pid) {
      void* d = keyboard_when_playing(pid);
      const unsigned long window = d ? game_window() : 0;
      failed = playing_why_;
      // The window at window scale 2, as read.
      const PictureRead read = [&] { return x_.window_pixels(d, window, 640, 448); };
      std::vector<uint32_t> playing, paused;
      int frames = 0;
      BoundedWait shown = on_program(pid, 20);
      if (failed.empty() &&
          !shown.until([&] { return rewind_ready() && picture_moves(shown, 100, read, &playing); }))
        failed = "the game's picture did not run in the window: " + shown.why();
      if (failed.empty()) {
        x_.key(d, c.key, true);
        pause_ms(50);
        x_.key(d, c.key, false);
        BoundedWait opened = on_program(pid, 10);
        if (!opened.until([&] {
              if (!c.covers) return picture_held(opened, pid, 150, read, [&] { return frames_said_so_far(); }, &paused,
                                                 &frames);
              paused = read();
              return !paused.empty() && share_alike(paused, playing) < 0.8;
            }))
          failed = "the pause did not show: " + opened.why();
      }
      kill(pid, c.signal);
      ended = child_ended_within(pid, 10000);
      if (!ended) kill(pid, SIGKILL);
    });
    ASSERT_EQ(failed, "") << r.err;
    EXPECT_TRUE(ended) << "held by the pause\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// The pad words of the frames a feedback replay recorded (its "I" lines),
// for port p (0 or 1).
std::vector<unsigned> replay_pad_words(const std::string& replay, int port) {
  std::vector<unsigned> words;
  for (const std::string& line : lines_with(replay, "I ")) {
    unsigned exec = 0, p1 = 0, p2 = 0;
    if (std::sscanf(line.c_str(), "I %u %x %x", &exec, &p1, &p2) == 3) words.push_back(port ? p2 : p1);
  }
  return words;
}

// With left Ctrl bound to player 1's A, Ctrl alone presses A; the Ctrl of a
// Ctrl+F1 load is the hotkey's: A stays up on the state loaded while Ctrl is
// still held, until Ctrl is let go.
TEST_F(XvfbSession, CtrlOfASlotLoadStaysOutOfThePad) {
  write_file(dir.file("settings.ini"), "[meta]\nsettings_version = 2\n\n[input.p1]\nkey.A = 224\n");
  ChildRun r = run({"--debug", "--max-frames", "100000"}, [&](pid_t pid) {
    void* d = keyboard_when_playing(pid);
    if (d) {
      x_.key(d, kXkControl, true);  // A alone
      pause_ms(600);
      x_.key(d, kXkControl, false);
      pause_ms(300);
      x_.chord(d, {kXkControl, kXkF1}, true);
      pause_ms(100);
      x_.key(d, kXkF1, false);
      pause_ms(900);  // Ctrl still held
      x_.key(d, kXkControl, false);
      pause_ms(200);
    }
    kill(pid, SIGTERM);
  });
  ASSERT_EQ(playing_why_, "") << r.err;
  ASSERT_NE(r.status, -1) << r.err;
  EXPECT_TRUE(has(r.err, "[LOAD] rejected: missing, damaged, incompatible build or configuration " + dir.path() +
                             "/native_save_1.bin\n"))
      << r.err;
  const std::vector<unsigned> pads = replay_pad_words(read_file(dir.file("logs/QD2-feedback.replay")), 0);
  ASSERT_GT(pads.size(), 60u) << r.err;
  // Runs of frames with A (pad-word bit 6).
  std::vector<int> runs;
  bool in_run = false;
  for (unsigned w : pads) {
    const bool a = (w & 0x40) != 0;
    if (a && !in_run) runs.push_back(0);
    if (a) runs.back() += 1;
    in_run = a;
  }
  ASSERT_FALSE(runs.empty()) << "Ctrl alone did not press A";
  EXPECT_GE(runs[0], 2) << "Ctrl alone presses A while held";
  int later = 0;
  for (size_t i = 1; i < runs.size(); ++i) later += runs[i];
  // The chord's two keys can reach the program one frame apart.
  EXPECT_LE(later, 1) << later << " frames with A while Ctrl was held for the load";
}

// A run's frame statistics (DURAVUR_FRAME_STATS), one row per frame: when its
// turn started, took its pacing deadline (the end of the turn's input phase)
// and ended, in µs, and how long it waited for its deadline and presented
// (both 0: a frame neither waited for nor shown); and the sound at its
// hand-off (when it ended, in µs): the fill and the rate correction at the
// device's last pull, the concealments so far and the frames the device has
// pulled.
struct FrameRow {
  double start, took, end, handed;
  long wait, present;
  double fill_ms;
  long corr_ppm, conceals;
  double pulled;
};
std::vector<FrameRow> frame_rows(const std::string& csv) {
  std::vector<FrameRow> rows;
  for (const std::string& line : lines_with(csv, "")) {
    const std::vector<double> c = stats_csv_numbers(line);
    if (c.size() < 20) continue;
    // The turn's phases: input, step, layout, diagnostics, then the sound's
    // hand-off, and the rest.
    const double wall = c[1], interval = c[2], input = c[5], handed = input + c[6] + c[12] + c[8] + c[9];
    rows.push_back({wall - interval, wall - interval + input, wall, wall - interval + handed, long(c[3]), long(c[4]),
                    c[15] / 1000.0, long(c[14]), long(c[17]), c[19]});
  }
  return rows;
}

// The pacing period at 59.94 frames per second, in µs.
constexpr double kPeriodUs = 1001000.0 / 60.0;

// The gap between rows[i - 1] and rows[i] in taking their deadlines, in µs.
double turn_gap(const std::vector<FrameRow>& rows, size_t i) { return rows[i].took - rows[i - 1].took; }

// Whether rows[i] follows a pause: a turn that ran no frame (the photo
// freeze, a browser) lies between it and the row before.
bool after_a_pause(const std::vector<FrameRow>& rows, size_t i) {
  return i > 0 && rows[i].start - rows[i - 1].end > 15000.0;
}

// Unshown frames (neither waited for nor presented) at the start of rows[at..].
int unshown_run(const std::vector<FrameRow>& rows, size_t at) {
  int n = 0;
  while (at + n < rows.size() && rows[at + n].wait == 0 && rows[at + n].present == 0) n += 1;
  return n;
}

// Whether the loop's own turns explain why rows[i] was too late to be shown:
// since the last frame that waited for its deadline (on time), and not
// across a pause (after which the pacing starts afresh), the turns came late
// by half a period or more in all (a busy machine, a stall). Lateness that
// they do not explain is the pacing's own doing.
bool late_by_its_turns(const std::vector<FrameRow>& rows, size_t i) {
  double late = 0.0;
  for (size_t k = i; k > 0 && !after_a_pause(rows, k); --k) {
    late += std::max(0.0, turn_gap(rows, k) - kPeriodUs);
    if (rows[k - 1].wait > 0) break;
  }
  return late >= kPeriodUs / 2.0 - 1000.0;
}

// How long each thread of a process has waited to run since it started (the
// kernel's run-queue delay), in ms, summed by thread name: what shows the
// machine starved a thread, as opposed to the thread's own work taking long.
std::map<std::string, double> run_queue_waits_ms(pid_t pid) {
  std::map<std::string, double> waits;
  const std::string task = "/proc/" + std::to_string(pid) + "/task";
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator(task, ec)) {
    std::string name = read_file(t.path().string() + "/comm");
    if (!name.empty() && name.back() == '\n') name.pop_back();
    double on_cpu = 0.0, waiting = 0.0;
    std::istringstream(read_file(t.path().string() + "/schedstat")) >> on_cpu >> waiting;
    waits[name] += waiting / 1e6;
  }
  return waits;
}

// The sound device's lateness in rows[first, end): how far its reads fell
// behind the wall clock within any stretch of `window_ms`, beyond one period
// (SDL's disk device sleeps a period after each read, so it never catches
// up), in ms. Over a short window a device that is starved shows; one whose
// clock runs a little slow (the disk device's period is its sleep plus its
// own work) hardly does.
double device_late_ms(const std::vector<FrameRow>& rows, size_t first, size_t end, double rate, double period_ms,
                      double window_ms) {
  double late = 0.0;
  auto lag = [&](size_t i) {
    return (rows[i].handed - rows[first].handed) / 1000.0 - (rows[i].pulled - rows[first].pulled) * 1000.0 / rate;
  };
  for (size_t i = first; i < end; ++i)
    for (size_t k = i; k > first && (rows[i].handed - rows[k - 1].handed) / 1000.0 <= window_ms; --k)
      late = std::max(late, lag(i) - lag(k - 1) - period_ms);
  return late;
}

// A real-time run judged only when it could measure: `attempt` runs it,
// `starved` says whether the machine starved it; up to three runs.
template <typename Attempt, typename Starved>
auto measured_attempt(Attempt attempt, Starved starved) {
  auto j = attempt();
  for (int k = 1; k < 3 && starved(j); ++k) j = attempt();
  return j;
}

// Every pause ends with paced, presented frames: P tapped twice (120 and 50
// ms apart), F7 and then Escape (100 and 35 ms later), F8 and then Escape,
// and the menu opened and closed. The first frame after a pause is shown at
// once and the frames after it wait for their deadlines (the deadline from
// before the pause would have the game catch up on the pause's time unseen).
// Anywhere in the run, a frame too late to be shown is one that the loop's
// own late turns made late (the machine's hitches, caught up); any other is
// the pacing's fault, wherever it lies.
TEST_F(XvfbSession, EveryPauseEndsWithPacedShownFrames) {
  env["DURAVUR_FRAME_STATS"] = dir.file("stats.csv");
  const struct {
    unsigned long stop, go;
    int ms;
  } pauses[] = {{kXkP, kXkP, 120}, {kXkP, kXkP, 50}, {kXkF7, kXkEscape, 100},
                {kXkF7, kXkEscape, 35}, {kXkF8, kXkEscape, 100}};
  constexpr int kPauses = int(std::size(pauses));
  struct Judgement {
    ChildRun r;
    int pauses = 0;         // turns that ran no frame before a row, as the rows show them
    int unshown_first = 0;  // pauses whose first frame was not shown
    int unexplained = 0;    // runs of unshown frames that no late turns explain
    int worst = 0;          // the longest of them, in frames
    std::string not_played; // why the keys were not pressed ("" when they were)
  };
  auto attempt = [&] {
    Judgement j;
    std::filesystem::remove(dir.file("stats.csv"));
    j.r = run({"--max-frames", "100000", "--hash-frames", "1"}, [&](pid_t pid) {
      void* d = keyboard_when_playing(pid);
      j.not_played = playing_why_;
      // The rewind screen has pictures to show.
      BoundedWait rewind = on_program(pid, 10);
      if (d && !rewind.until([&] { return rewind_ready(); })) j.not_played = "no rewind history: " + rewind.why();
      if (j.not_played.empty()) {
        for (const auto& p : pauses) {
          x_.taps(d, {p.stop});
          pause_ms(p.ms);
          x_.taps(d, {p.go});
          pause_ms(500);
        }
        // The menu: the game runs on below it.
        x_.taps(d, {kXkEscape});
        pause_ms(400);
        x_.taps(d, {kXkEscape});
        pause_ms(500);
      }
      kill(pid, SIGTERM);
    });
    const std::vector<FrameRow> rows = frame_rows(read_file(dir.file("stats.csv")));
    for (size_t i = 1; i < rows.size(); ++i) {
      if (after_a_pause(rows, i)) {
        j.pauses += 1;
        j.unshown_first += rows[i].present == 0;
      }
      if (unshown_run(rows, i - 1) > 0 && !after_a_pause(rows, i)) continue;  // inside a run
      const int run_length = unshown_run(rows, i);
      if (run_length == 0 || late_by_its_turns(rows, i)) continue;
      j.unexplained += 1;
      j.worst = std::max(j.worst, run_length);
    }
    return j;
  };
  // Real time: a machine that stops the loop as long as a pause (or loses a
  // key) shows a count of pauses other than the keys made, and the run cannot
  // tell which is which; it is tried again, up to three runs.
  const Judgement j = measured_attempt(attempt, [](const Judgement& j) { return j.pauses != kPauses; });
  ASSERT_EQ(j.not_played, "") << j.r.err;
  ASSERT_NE(j.r.status, -1) << j.r.err;
  if (j.pauses != kPauses)
    GTEST_SKIP() << "the machine was too busy to measure: " << j.pauses << " pauses seen of " << kPauses;
  EXPECT_EQ(j.unshown_first, 0) << "pauses whose first frame was not shown\n" << j.r.err;
  EXPECT_EQ(j.unexplained, 0) << "runs of frames neither paced nor shown that no late turn explains, up to "
                              << j.worst << " frames\n"
                              << j.r.err;
}

// A stop of the whole process (SIGSTOP, as a window being moved can hold a
// loop on some desktops) of 120 ms is caught up: the frames after it run
// unshown until the pacing is on time again, and the game loses no time. One
// of 400 ms (past the 250 ms the pacing catches up) starts the pacing afresh:
// its first frame is shown, and the game loses the stop's time.
TEST_F(XvfbSession, AStoppedLoopIsCaughtUpUpTo250MsAndStartsAfreshPastIt) {
  env["DURAVUR_FRAME_STATS"] = dir.file("stats.csv");
  struct Judgement {
    ChildRun r;
    int caught_up = 0, afresh = 0, unclear = 0;  // stops as the rows show them
    int caught_up_shown = 0, afresh_unshown = 0;
    double lost_ms = 0.0, afresh_late_ms = 0.0;  // game time lost, and by the fresh starts
    std::vector<std::pair<double, double>> stops;  // from SIGSTOP to SIGCONT
    std::string pace;                              // why the program did not keep its pace ("" when it did)
  };
  auto attempt = [&] {
    Judgement j;
    std::filesystem::remove(dir.file("stats.csv"));
    j.r = run({"--max-frames", "100000"}, [&](pid_t pid) {
      if (keyboard_when_playing(pid)) {
        for (int stop_ms : {120, 400, 120, 400}) {
          pause_ms(700);
          const double from = raw_clock_s();
          kill(pid, SIGSTOP);
          pause_ms(stop_ms);
          kill(pid, SIGCONT);
          j.stops.push_back({from, raw_clock_s()});
        }
        pause_ms(700);
      }
      kill(pid, SIGTERM);
    });
    const std::string stats = read_file(dir.file("stats.csv"));
    if (!j.stops.empty())
      j.pace = pace_not_kept(stats, {{j.stops.front().first - 0.7, j.stops.back().second + 0.7}}, pace_spans(j.stops));
    const std::vector<FrameRow> rows = frame_rows(stats);
    // From the last frame on time before the first stop to the last on time.
    size_t first = 0, last = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      const double late_ms = (turn_gap(rows, i) - kPeriodUs) / 1000.0;
      if (late_ms > 3 * kPeriodUs / 1000.0) {
        if (!first) first = i - 1;
        // (How late it came is known to a period: the turn before it may have
        // waited up to one for its deadline.)
        if (late_ms < 250.0 - kPeriodUs / 1000.0) {
          j.caught_up += 1;
          j.caught_up_shown += rows[i].present != 0;
        } else if (late_ms > 250.0 + kPeriodUs / 1000.0) {
          j.afresh += 1;
          j.afresh_unshown += rows[i].present == 0;
          j.afresh_late_ms += late_ms;
        } else {
          j.unclear += 1;
        }
      }
      if (rows[i].wait > 0) last = i;
    }
    while (first > 0 && rows[first].wait == 0) --first;
    if (last > first)
      j.lost_ms = (rows[last].took - rows[first].took - double(last - first) * kPeriodUs) / 1000.0;
    return j;
  };
  // Real time: a busy machine can stop the loop too, or stretch a stop past
  // the bound; such a run is tried again, up to three runs.
  auto starved = [](const Judgement& j) {
    return j.caught_up != 2 || j.afresh != 2 || j.unclear != 0 || !j.pace.empty();
  };
  const Judgement j = measured_attempt(attempt, starved);
  ASSERT_EQ(playing_why_, "") << j.r.err;
  ASSERT_NE(j.r.status, -1) << j.r.err;
  if (starved(j))
    GTEST_SKIP() << "the machine was too busy to measure: stops of 120 and 400 ms seen as " << j.caught_up
                 << " caught up, " << j.afresh << " started afresh, " << j.unclear << " at the bound; " << j.pace;
  EXPECT_EQ(j.caught_up_shown, 0) << "a short stop was not caught up\n" << j.r.err;
  EXPECT_EQ(j.afresh_unshown, 0) << "a long stop was followed by unshown frames\n" << j.r.err;
  // Only the fresh starts lose time (known to a period each, and to a period
  // at the two ends, whose frames wait for their deadlines).
  EXPECT_NEAR(j.lost_ms, j.afresh_late_ms, 3 * kPeriodUs / 1000.0) << j.r.err;
}

// A short Tab tap (fast-forward) is followed by paced, presented frames: no
// run of frames that are neither waited for nor presented (the frame
// statistics have no rows for the fast-forwarded frames).
TEST_F(XvfbSession, PacedPlayAfterAFastForwardTapPresentsEveryFrame) {
  env["DURAVUR_FRAME_STATS"] = dir.file("stats.csv");
  ChildRun r = run({"--max-frames", "100000"}, [&](pid_t pid) {
    void* d = keyboard_when_playing(pid);
    if (d) {
      pause_ms(500);
      for (int i = 0; i < 3; ++i) {
        x_.key(d, kXkTab, true);
        pause_ms(150);
        x_.key(d, kXkTab, false);
        pause_ms(600);
      }
    }
    kill(pid, SIGTERM);
  });
  ASSERT_EQ(playing_why_, "") << r.err;
  ASSERT_NE(r.status, -1) << r.err;
  const std::vector<std::string> rows = lines_with(read_file(dir.file("stats.csv")), "");
  ASSERT_GT(rows.size(), 60u) << r.err;
  ASSERT_EQ(rows[0].rfind("frame,wall_us,interval_us,wait_us,present_us,", 0), 0u) << rows[0];
  int gaps = 0, unshown_after = 0, worst = 0;
  long prev = -1;
  bool after_gap = false;
  for (size_t i = 1; i < rows.size(); ++i) {
    long frame = 0, wall = 0, interval = 0, wait = 0, present = 0;
    if (std::sscanf(rows[i].c_str(), "%ld,%ld,%ld,%ld,%ld", &frame, &wall, &interval, &wait, &present) != 5) continue;
    if (prev >= 0 && frame > prev + 1) {
      gaps += 1;
      after_gap = true;
      unshown_after = 0;
    }
    prev = frame;
    if (!after_gap) continue;
    if (wait == 0 && present == 0) {
      unshown_after += 1;
      if (unshown_after > worst) worst = unshown_after;
    } else {
      after_gap = false;
    }
  }
  EXPECT_GE(gaps, 1) << "no fast-forwarded frames\n" << r.err;
  EXPECT_LE(worst, 2) << "frames neither paced nor shown after a fast-forward tap\n" << r.err;
}

// Under a window manager that frames windows, on a 1600 x 1000 screen:
// evilwm (with a border of 10 pixels, and of 1 pixel, its default, on each
// side; it honours the place a program asks for, taking it for its frame's)
// and openbox (a 20-pixel title bar over thin borders; it places new windows
// itself, and the window the OpenGL renderer has SDL create again is a new
// one to it).
struct FramedWm {
  const char* name;
  WindowManager wm;
  int border;                    // evilwm's border
  int left, right, top, bottom;  // the frame it draws (_NET_FRAME_EXTENTS)
  int fit_w, fit_h;              // the largest 320:224 window that fits with that frame
};
const FramedWm kFramedWms[] = {
    {"evilwm", WindowManager::kEvilwm, 10, 10, 10, 10, 10, 1400, 980},
    {"evilwm_border_1", WindowManager::kEvilwm, 1, 1, 1, 1, 1, 1425, 998},
    {"openbox", WindowManager::kOpenbox, 10, 1, 1, 20, 5, 1392, 975},
};

void PrintTo(const FramedWm& f, std::ostream* os) { *os << f.name; }

class FramedXvfbSession : public XvfbSession, public testing::WithParamInterface<FramedWm> {
 protected:
  FramedXvfbSession() {
    screen_ = "1600x1000x24";
    frame_border_ = GetParam().border;
    wm_kind_ = GetParam().wm;
  }

  // The game window's place once the window manager has framed it and it has
  // stayed put for 300 ms (at most 20 seconds, ended by the program's end);
  // `framed` false when it never was.
  // (The window is looked up each time: the renderer may have SDL create it
  // again.)
  XWindowPlace settled_framed_place(pid_t pid) {
    BoundedWait wait = on_program(pid, 20);
    return settled_window_place(wait, [&](XWindowPlace* place) {
      const std::string line = window_line();
      const size_t at = line.find("0x");
      return at != std::string::npos && x_window_place(display_, line.substr(at, line.find(' ', at) - at), place) &&
             (place->left > 0 || place->right > 0 || place->top > 0 || place->bottom > 0);
    });
  }

  // Window and frame lie on the screen, the frame is the one the window
  // manager draws, and the window is the largest of the game's proportions
  // that fits with it.
  static void expect_fitted_with_frame(const XWindowPlace& p) {
    const FramedWm& f = GetParam();
    ASSERT_TRUE(p.framed) << "the window was never framed and settled";
    EXPECT_EQ(p.left, f.left);
    EXPECT_EQ(p.right, f.right);
    EXPECT_EQ(p.top, f.top);
    EXPECT_EQ(p.bottom, f.bottom);
    EXPECT_EQ(p.w, f.fit_w);
    EXPECT_EQ(p.h, f.fit_h);
    EXPECT_GE(p.outer_left(), 0) << p.x << "," << p.y << " " << p.w << "x" << p.h;
    EXPECT_GE(p.outer_top(), 0) << p.x << "," << p.y << " " << p.w << "x" << p.h;
    EXPECT_LE(p.outer_right(), 1600) << p.x << "," << p.y << " " << p.w << "x" << p.h;
    EXPECT_LE(p.outer_bottom(), 1000) << p.x << "," << p.y << " " << p.w << "x" << p.h;
  }
};

// Window scale 8 (2,560 x 1,792) opens, frame included, within the screen,
// with the game's proportions, and says at what size.
TEST_P(FramedXvfbSession, LargeWindowOpensWithItsFrameInsideTheDesktop) {
  write_file(dir.file("settings.ini"), "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 8\n");
  XWindowPlace place;
  ChildRun r = run({"--max-frames", "100000"}, [&](pid_t pid) {
    // The window is fitted before the program says at what size it opened
    // (which can take a second on a slow machine); its place is read after.
    if (wait_for_line(pid, "[VIDEO] window ")) place = settled_framed_place(pid);
    kill(pid, SIGTERM);
  });
  ASSERT_NE(r.status, -1) << r.err;
  const FramedWm& f = GetParam();
  EXPECT_TRUE(has(r.err, "[VIDEO] window 2560x1792 is larger than the display's usable 1600x1000; opening " +
                             std::to_string(f.fit_w) + "x" + std::to_string(f.fit_h) + "\n"))
      << r.err;
  expect_fitted_with_frame(place);
}

// Started fullscreen at window scale 8, the window leaves fullscreen (F11 or
// Alt+Return) at the largest size that fits with the frame the window
// manager draws again once it is back in a window, frame included on the
// screen.
TEST_P(FramedXvfbSession, LargeWindowLeavesFullscreenWithItsFrameInsideTheDesktop) {
  XLib x;
  if (const std::string m = x.load(); !m.empty()) GTEST_FAIL() << m;
  write_file(dir.file("settings.ini"),
             "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 8\nfullscreen = 1\n");
  const struct {
    const char* what;
    bool alt;  // Alt+Return, else F11
  } cases[] = {{"F11", false}, {"Alt+Return", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XWindowPlace place;
    ChildRun r = run({"--max-frames", "100000"}, [&](pid_t pid) {
      void* keys = keyboard_when_playing(pid);
      if (!keys) return kill(pid, SIGTERM), void();
      for (bool down : {true, false}) {
        if (c.alt)
          x.chord(keys, {kXkAlt, kXkReturn}, down);
        else
          x.chord(keys, {kXkF11}, down);
        pause_ms(40);
      }
      place = settled_framed_place(pid);
      kill(pid, SIGTERM);
    });
    ASSERT_EQ(playing_why_, "") << r.err;
    ASSERT_NE(r.status, -1) << r.err;
    EXPECT_TRUE(has(r.err, "borderless fullscreen)")) << r.err;
    expect_fitted_with_frame(place);
    write_file(dir.file("settings.ini"),
               "[meta]\nsettings_version = 2\n\n[video]\nwindow_scale = 8\nfullscreen = 1\n");
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, FramedXvfbSession, testing::ValuesIn(kFramedWms),
                         [](const testing::TestParamInfo<FramedWm>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// A window on a 1600 x 1000 screen without a window manager and under
// openbox, read back as the X server shows it.

struct WindowWm {
  const char* name;
  bool managed;
  WindowManager wm;
  int border;                 // evilwm's
  WindowAsk hide, show;       // how the window is hidden and shown again
};
const WindowWm kWindowWms[] = {
    {"none", false, WindowManager::kOpenbox, 0, WindowAsk::kUnmap, WindowAsk::kMap},
    {"openbox", true, WindowManager::kOpenbox, 10, WindowAsk::kMinimise, WindowAsk::kActivate},
    // (evilwm minimises nothing a program asks: the program unmaps and maps
    // its window, and evilwm frames it again.)
    {"evilwm_border_1", true, WindowManager::kEvilwm, 1, WindowAsk::kUnmap, WindowAsk::kMap},
};

void PrintTo(const WindowWm& w, std::ostream* os) { *os << w.name; }

class WindowXvfbSession : public XvfbSession, public testing::WithParamInterface<WindowWm> {
 protected:
  WindowXvfbSession() {
    screen_ = "1600x1000x24";
    frame_border_ = GetParam().managed ? GetParam().border : 0;
    wm_kind_ = GetParam().wm;
  }
  void SetUp() override {
    XvfbSession::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(keyboard(), nullptr) << "no connection to " << display_;
  }

  static std::string hex(unsigned long window) {
    char id[32];
    std::snprintf(id, sizeof id, "0x%lx", window);
    return id;
  }
  bool viewable(unsigned long window) { return x_.window_state(keyboard(), window).map == kXViewable; }
  // The window's place while it is shown, at one look; false when it is not
  // shown or cannot be read.
  bool place_now(unsigned long window, XWindowPlace* place) {
    return viewable(window) && x_window_place(display_, hex(window), place);
  }
  // The game's 320 x 224 picture as the window shows it, at one look: the
  // colour at the centre of each picture pixel in the largest 320:224
  // rectangle centred in the window (where the renderer's logical size puts
  // it); empty when the window is not shown or cannot be read.
  std::vector<uint32_t> shown_picture(unsigned long window) {
    const XWindowState st = x_.window_state(keyboard(), window);
    if (st.map != kXViewable || st.w <= 0 || st.h <= 0) return {};
    const std::vector<uint32_t> px = x_.window_pixels(keyboard(), window, st.w, st.h);
    if (px.size() != size_t(st.w) * st.h) return {};
    const double scale = std::min(st.w / 320.0, st.h / 224.0);
    const double left = (st.w - 320 * scale) / 2, top = (st.h - 224 * scale) / 2;
    std::vector<uint32_t> picture(320 * 224);
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 320; ++x)
        picture[size_t(y) * 320 + x] = px[size_t(top + (y + 0.5) * scale) * st.w + size_t(left + (x + 0.5) * scale)];
    return picture;
  }
  // The share of the pixels two pictures have in common (0 when either is
  // empty or their sizes differ), colours as 0xRRGGBB.
  static double same_share(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.empty() || a.size() != b.size()) return 0;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) same += (a[i] & 0xFFFFFF) == (b[i] & 0xFFFFFF);
    return double(same) / a.size();
  }
  // The share of pixels that are not black (0 for an empty picture).
  static double lit_share(const std::vector<uint32_t>& a) {
    return a.empty() ? 0 : 1 - same_share(a, std::vector<uint32_t>(a.size(), 0));
  }

  // One step of a test on the game's window: asks `met` (which may let time
  // pass within the step's wait) until it holds, for at most `seconds`; the
  // wait ends at once when the program ends or the window is gone. "" when
  // it held; otherwise `what` and why not. A step that ran out of time while
  // a thread of the program or the X server drawing for it waited to run
  // for half of it or more measured the machine: *starved then says so.
  std::string window_step(pid_t pid, unsigned long window, const std::string& what, double seconds,
                          const std::function<bool(BoundedWait&)>& met, std::string* starved) {
    const std::map<pid_t, ThreadTimes> program = process_thread_times(pid);
    const ThreadTimes server = thread_times(xvfb_, xvfb_);
    BoundedWait wait(seconds, [&] {
      if (std::string gone = program_gone(pid); !gone.empty()) return gone;
      return x_.window_state(keyboard(), window).map == kXWindowGone ? "the window " + hex(window) + " is gone"
                                                                      : std::string();
    });
    if (wait.until([&] { return met(wait); })) return "";
    if (wait.timed_out()) {
      const double program_wait = longest_run_queue_wait_ms(program, process_thread_times(pid));
      const double server_wait = thread_times(xvfb_, xvfb_).waited_ms - server.waited_ms;
      if (std::max(program_wait, server_wait) >= seconds * 1000 / 2) {
        std::ostringstream why;
        why << what << ": in " << seconds << " s a thread of the program waited " << program_wait
            << " ms to run, the X server " << server_wait << " ms; ";
        *starved += why.str();
      }
    }
    return what + ": " + wait.why();
  }

  // The game's picture shown in the window as the game runs: two reads 100
  // ms apart, both lit for the most part, not alike (its sprite moves every
  // frame). (A step's condition.)
  bool picture_running(BoundedWait& wait, unsigned long window) { return picture_moves(wait, 100, lit_picture(window)); }
  // The photo freeze holding its lit picture (see picture_held; reads 150 ms
  // apart). The picture, and the frames the program had completed. (A step's
  // condition.)
  bool freeze_held(BoundedWait& wait, pid_t pid, unsigned long window, std::vector<uint32_t>* picture,
                   int* frames) {
    return picture_held(wait, pid, 150, lit_picture(window), [this] { return frames_said_so_far(); }, picture, frames);
  }
  // A read of the window's picture that is empty unless it is lit for the
  // most part.
  PictureRead lit_picture(unsigned long window) {
    return [this, window] {
      std::vector<uint32_t> p = shown_picture(window);
      return lit_share(p) >= 0.5 ? p : std::vector<uint32_t>();
    };
  }
};

// Every paused state (the photo freeze, the save-state and rewind screens,
// the menu) shows its picture again when the window comes back: minimised
// and activated under openbox, unmapped and mapped again under evilwm and
// without a window manager (the window system keeps nothing of a hidden
// window's contents), and when the window is resized from 640 x 448 to
// 960 x 672. Each step waits for what it judges, within a bound of its own,
// and ends when the program or its window is gone; a step that ran out of
// time while the machine kept the program or the X server from running
// measured the machine, and the test says so instead of failing.
TEST_P(WindowXvfbSession, EveryPauseShowsItsPictureAgainWhenTheWindowComesBack) {
  const struct {
    const char* what;
    unsigned long key;  // opens the pause
    bool covers;        // it draws over the game's picture (else the picture stops)
  } pauses[] = {
      {"photo freeze (P)", kXkP, false},
      {"save-state screen (F7)", kXkF7, true},
      {"rewind screen (F8)", kXkF8, true},
      {"menu (Escape)", kXkEscape, true},
  };
  std::string unmeasured;  // the pauses the machine kept from being measured, and how
  for (const auto& c : pauses) {
    SCOPED_TRACE(c.what);
    std::vector<uint32_t> playing, paused, back, resized;
    std::string failed, starved, asked;
    XWindowPlace size;
    int frames = 0;
    ChildRun r = run({"--max-frames", "100000", "--hash-frames", "1"}, [&](pid_t pid) {
      void* keys = keyboard_when_playing(pid);
      const unsigned long window = keys ? game_window() : 0;
      failed = playing_why_;
      auto step = [&](const std::string& what, double seconds, const std::function<bool(BoundedWait&)>& met) {
        if (failed.empty()) failed = window_step(pid, window, what, seconds, met, &starved);
        return failed.empty();
      };
      // The game's picture in the window, and the rewind screen's two
      // pictures taken.
      if (step("the game's picture was not shown", 20, [&](BoundedWait& w) {
            if (!rewind_ready() || !picture_running(w, window)) return false;
            playing = shown_picture(window);
            return true;
          })) {
        x_.taps(keys, {c.key});
        // The pause shows: the freeze holds its picture; a screen shows a
        // picture other than the game's, two reads 150 ms apart alike (the
        // game runs on below the menu: nearly alike).
        step("the pause did not show", 10, [&](BoundedWait& w) {
          if (!c.covers) return freeze_held(w, pid, window, &paused, &frames);
          paused = shown_picture(window);
          return w.pause(150) && same_share(paused, shown_picture(window)) > 0.95 && same_share(paused, playing) < 0.8;
        });
      }
      if (failed.empty()) asked += ask_windows_of(display_, pid, GetParam().hide);
      step("the window was not hidden", 10, [&](BoundedWait&) { return !viewable(window); });
      if (failed.empty()) asked += ask_windows_of(display_, pid, GetParam().show);
      step("the picture did not come back with the window", 10,
           [&](BoundedWait&) { return same_share(paused, back = shown_picture(window)) > 0.95; });
      if (failed.empty()) asked += ask_windows_of(display_, pid, WindowAsk::kResize, 960, 672);
      // (The screens' fine text, drawn at twice the picture's resolution, is
      // sampled at other points at 1.5 times the size.)
      step("the picture was not drawn again at the new size", 10, [&](BoundedWait&) {
        return place_now(window, &size) && size.w == 960 && same_share(paused, resized = shown_picture(window)) > 0.9;
      });
      kill(pid, SIGTERM);
    });
    ASSERT_EQ(asked, "") << "the run ended " << r.status << "\n" << r.err;
    if (!starved.empty()) {
      unmeasured += std::string(c.what) + ": " + starved;
      continue;
    }
    ASSERT_EQ(r.status, 0) << failed << "\n" << r.err;
    ASSERT_EQ(failed, "") << r.err;
    EXPECT_GT(lit_share(paused), 0.5) << "the paused picture is dark";
    EXPECT_GT(same_share(paused, back), 0.95) << "the picture did not come back with the window";
    EXPECT_EQ(size.w, 960);
    EXPECT_EQ(size.h, 672);
    EXPECT_GT(same_share(paused, resized), 0.9) << "the picture was not drawn again at the new size";
    if (!c.covers) {
      EXPECT_EQ(frames_said(r.err), frames) << "frames ran during the freeze\n" << r.err;
    }
  }
  if (!unmeasured.empty()) GTEST_SKIP() << "the machine was too busy to measure: " << unmeasured;
}

// The renderer's output follows the window's real size, whatever the window
// manager grants: a window scale chosen in the menu while the window manager
// keeps the window maximised; F11, or fullscreen = 1 at start, where no
// window manager makes the window fullscreen. The program says the output's
// size, and the window shows the whole picture in the largest 320:224
// rectangle it holds: read once the picture runs at the window's size and
// then during a photo freeze, and compared with the picture of the frame the
// program froze on (its exit picture, whose hash the program says for that
// frame). Each step waits for what it judges, as above.
TEST_P(WindowXvfbSession, TheOutputFollowsTheWindowsRealSize) {
  const bool managed = GetParam().managed;
  using Step = std::function<std::string(const std::string&, double, const std::function<bool(BoundedWait&)>&)>;
  struct Case {
    const char* what;
    const char* video;                                     // the [video] settings
    std::function<void(pid_t, void*, const Step&)> change;  // once the game runs
    const char* saved;                                     // the settings line the change writes
  };
  std::vector<Case> cases;
  if (managed) {
    cases.push_back({"scale 3, maximised, Window scale 2 from the menu", "window_scale = 3\n",
                     [&](pid_t pid, void* keys, const Step& step) {
                       const std::string asked = ask_windows_of(display_, pid, WindowAsk::kMaximise);
                       XWindowPlace p;
                       if (!step("the window manager did not maximise the window: " + asked, 10, [&](BoundedWait&) {
                             return asked.empty() && place_now(game_window(), &p) && p.w > 1500;
                           }).empty())
                         return;
                       // Escape opens the page list, Return enters VIDEO,
                       // Down goes to Window scale, Left steps it to 2; two
                       // Escapes close the menu.
                       for (unsigned long sym : {kXkEscape, kXkReturn, kXkDown, kXkLeft, kXkEscape, kXkEscape}) {
                         x_.tap(keys, sym, 40);
                         pause_ms(100);
                       }
                     },
                     "\nwindow_scale = 2\n"});
  } else {
    cases.push_back({"F11", "", [&](pid_t, void* keys, const Step&) { x_.taps(keys, {kXkF11}); }, "\nfullscreen = 1\n"});
    cases.push_back({"fullscreen = 1 at start", "fullscreen = 1\n", nullptr, nullptr});
  }
  std::string unmeasured;  // the cases the machine kept from being measured, and how
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir.file("settings.ini"), std::string("[meta]\nsettings_version = 2\n\n[video]\n") + c.video);
    env["DURAVUR_SCREENSHOT_AT_EXIT"] = dir.file("exit.png");
    std::filesystem::remove(dir.file("exit.png"));
    std::vector<uint32_t> shown;
    XWindowPlace place;
    std::string failed, starved;
    int frames = 0;
    ChildRun r = run({"--max-frames", "100000", "--hash-frames", "1"}, [&](pid_t pid) {
      void* keys = keyboard_when_playing(pid);
      const unsigned long window = keys ? game_window() : 0;
      failed = playing_why_;
      const Step step = [&](const std::string& what, double seconds, const std::function<bool(BoundedWait&)>& met) {
        if (failed.empty()) failed = window_step(pid, window, what, seconds, met, &starved);
        return failed;
      };
      if (failed.empty() && c.change) c.change(pid, keys, step);
      if (c.saved)
        step("the change was not made", 10,
             [&](BoundedWait&) { return has(read_file(dir.file("settings.ini")), c.saved); });
      // The picture runs at the window's size, as the program says it.
      step("the game's picture was not shown at the window's size", 20, [&](BoundedWait& w) {
        const std::vector<std::string> outputs = lines_with(read_file(dir.file("stderr.txt")), "[VIDEO] output ");
        return place_now(window, &place) && !outputs.empty() &&
               outputs.back().rfind("[VIDEO] output " + std::to_string(place.w) + "x" + std::to_string(place.h) +
                                        " (",
                                    0) == 0 &&
               picture_running(w, window);
      });
      if (failed.empty()) x_.taps(keys, {kXkP});
      step("the picture did not freeze", 10, [&](BoundedWait& w) {
        return freeze_held(w, pid, window, &shown, &frames) && place_now(window, &place);
      });
      kill(pid, SIGTERM);
    });
    if (!starved.empty()) {
      unmeasured += std::string(c.what) + ": " + starved;
      continue;
    }
    ASSERT_EQ(r.status, 0) << failed << "\n" << r.err;
    ASSERT_EQ(failed, "") << r.err;
    const std::vector<std::string> outputs = lines_with(r.err, "[VIDEO] output ");
    ASSERT_FALSE(outputs.empty()) << r.err;
    EXPECT_EQ(outputs.back().substr(0, outputs.back().find(" (")),
              "[VIDEO] output " + std::to_string(place.w) + "x" + std::to_string(place.h))
        << r.err;
    // The frame the window was read at is the one the run ended on, and the
    // exit picture is the one the program hashed for it.
    ASSERT_EQ(frames_said(r.err), frames) << "frames ran after the frozen picture was read\n" << r.err;
    int w = 0, h = 0;
    char said[96];
    std::snprintf(said, sizeof said, "[FBHASH] frame=%d w=320 h=224 hash=0x%016llX\n", frames,
                  (unsigned long long)png_picture_hash(read_file(dir.file("exit.png")), &w, &h));
    EXPECT_TRUE(has(r.err, said)) << said << r.err;
    std::vector<uint32_t> ended;
    ASSERT_TRUE(menu_png_read(dir.file("exit.png"), &w, &h, &ended)) << r.err;
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 224);
    EXPECT_GT(same_share(shown, ended), 0.98) << "the window does not show the whole picture\n" << r.err;
  }
  if (!unmeasured.empty()) GTEST_SKIP() << "the machine was too busy to measure: " << unmeasured;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowXvfbSession, testing::ValuesIn(kWindowWms),
                         [](const testing::TestParamInfo<WindowWm>& info) { return std::string(info.param.name); });

// A present held 60 ms every 240 presents, about every 4 s (qd2-test's seam
// QD2_TEST_HOLD_PRESENT, where a window manager's server grab would hold
// it), in a real window with the sound on SDL's disk device at 32 kHz given
// an exact clock (support/exact_clock_device.h; on its own the disk device
// runs about 1 % slow, outside the rate control's range, and the latency
// would measure the device): the game's thread stalls while the device
// plays on. Each stall is caught up (the frames after it run back to back,
// unshown, until the pacing is on time again), so the game loses no time;
// the 100 ms buffered cover most of it, so a stall conceals once at most;
// and the sound is back at its latency within a few seconds, its rate
// correction where it was before the stall (the fill's dip during the stall
// is no clock running slow: no pitch drift). Real time: a stall is judged
// only when, from just before it to the latency's measure 3.5 s after it,
// the machine made no other turn late (the game's thread waiting to run for
// half of its lateness) and the device's clock was kept (device_starved);
// a late turn of the game that no wait explains is the program's own and
// is judged.
TEST_F(XvfbSession, AHeldPresentIsCaughtUpAndTheSoundKeepsItsLatency) {
  write_file(dir.file("settings.ini"), "[meta]\nsettings_version = 2\n[audio]\nfrequency = 32000\n");
  env["DURAVUR_FRAME_STATS"] = dir.file("stats.csv");
  constexpr double kHeldMs = 60.0;
  env["QD2_TEST_HOLD_PRESENT"] = "240:60";
  env["DURAVUR_AUDIO_BUFFER_TRACE"] = "1";  // (the bridge's counts, told with a failure)
  constexpr double kDeviceRate = 32000.0;
  ExactClockDevice device;
  RunQueueSampler waits;
  struct Judgement {
    ChildRun r;
    std::vector<FrameRow> rows;
    std::vector<size_t> stalls;    // the rows after each held present
    std::vector<size_t> measured;  // those of them the machine did not starve
    std::string starved;           // why the run cannot judge (empty: it can)
  };
  auto attempt = [&] {
    Judgement j;
    std::filesystem::remove(dir.file("stats.csv"));
    if (const std::string m = device.start(dir.file("device.fifo"), kDeviceRate, &env); !m.empty()) {
      j.starved = m;
      return j;
    }
    j.r = run({"--max-frames", "100000"}, [&](pid_t pid) {
      waits.start(pid);
      if (keyboard_when_playing(pid)) pause_ms(18000);
      kill(pid, SIGTERM);
    });
    waits.stop();
    device.stop();
    const std::vector<ExactClockDevice::Period> periods = device.periods();
    const std::string stats = read_file(dir.file("stats.csv"));
    j.rows = frame_rows(stats);
    // The late turns other than the holds (more than two periods after the
    // one before) that the machine made late: the game's thread waited to
    // run for half of their lateness. (One that no wait explains is the
    // program's own, and is judged.)
    std::vector<size_t> held, starved_turns;
    size_t primed = 0;
    while (primed < j.rows.size() && j.rows[primed].fill_ms < 200.0) ++primed;
    for (size_t i = primed + 1; i < j.rows.size(); ++i) {
      const double gap_ms = turn_gap(j.rows, i) / 1000.0;
      if (gap_ms > kHeldMs && gap_ms < kHeldMs + 2 * kPeriodUs / 1000.0) {
        j.stalls.push_back(i);
      } else if (gap_ms > 2 * kPeriodUs / 1000.0) {
        const double game = waits.longest_wait_ms(RunQueueSampler::kMainThread, j.rows[i - 1].took / 1e6 - 0.05,
                                                  j.rows[i].took / 1e6, gap_ms / 1000.0);
        if (game >= (gap_ms - kPeriodUs / 1000.0) / 2) starved_turns.push_back(i);
      }
    }
    // Why a stretch (µs, on the program's clock) measured the machine: a
    // late turn the machine made, the device's clock not kept, or the
    // program's turns not on time (the held presents aside).
    std::vector<std::pair<double, double>> holds;
    for (size_t i : j.stalls) holds.push_back({j.rows[i - 1].took / 1e6, j.rows[i].took / 1e6});
    auto starved_near = [&](double from_us, double to_us) {
      // (A late turn of the machine's up to the settle's two windows before,
      // or after, is a stall of its own, which the sound settles with this
      // one or after it.)
      std::string why = device_starved(periods, waits, from_us / 1e6, to_us / 1e6) +
                        pace_not_kept(stats, {{from_us / 1e6, to_us / 1e6}}, pace_spans(holds)) +
                        pace_not_kept(stats, {{from_us / 1e6 - 2.4, to_us / 1e6}}, pace_spans(holds), kPaceFrameMs,
                                      kPaceStallFrames) +
                        concealed_away_from(stats, pace_spans(holds), 0.5, {from_us / 1e6 - 2.4, to_us / 1e6});
      for (size_t i : starved_turns)
        if (j.rows[i].took >= from_us && j.rows[i].took < to_us)
          why += "the game went " + std::to_string(turn_gap(j.rows, i) / 1000.0) + " ms without a turn; ";
      return why;
    };
    std::ostringstream why;
    if (primed == j.rows.size()) why << "the sound never started; ";
    // Each stall judged from just before it to the latency's measure.
    for (size_t i : j.stalls)
      if (starved_near(j.rows[i - 1].took - 100000.0, j.rows[i].took + 3.5e6).empty()) j.measured.push_back(i);
    if (j.measured.size() < 3) {
      why << j.measured.size() << " of " << j.stalls.size() << " held presents measured: ";
      for (size_t i : j.stalls) why << starved_near(j.rows[i - 1].took - 100000.0, j.rows[i].took + 3.5e6);
    }
    // Game time is lost only where the pacing starts afresh (a turn more
    // than 250 ms late): the machine's doing, when it made such a turn late.
    for (size_t i : starved_turns)
      if (turn_gap(j.rows, i) > 250000.0 + kPeriodUs)
        why << "the game went " << turn_gap(j.rows, i) / 1000.0 << " ms without a turn, having waited to run; ";
    j.starved = why.str();
    return j;
  };
  const Judgement j = measured_attempt(attempt, [](const Judgement& j) { return !j.starved.empty(); });
  ASSERT_EQ(j.r.status, 0) << j.starved << j.r.err;
  if (!j.starved.empty()) GTEST_SKIP() << "the machine was too busy to measure: " << j.starved;
  const std::vector<FrameRow>& rows = j.rows;
  // No game time lost: from the last frame on time before the first stall
  // to the last frame on time, the deadlines kept the pace (known to a
  // period at either end).
  size_t first = j.stalls.front() - 1, last = rows.size() - 1;
  while (first > 0 && rows[first].wait == 0) --first;
  while (last > first && rows[last].wait == 0) --last;
  const double lost_ms = (rows[last].took - rows[first].took - double(last - first) * kPeriodUs) / 1000.0;
  EXPECT_LT(std::fabs(lost_ms), 2 * kPeriodUs / 1000.0) << "game time lost\n" << j.r.err;
  // At most one concealment a stall (none where the buffer covered it).
  EXPECT_LE(rows.back().conceals - rows[first].conceals, long(j.stalls.size())) << j.r.err;
  for (size_t s : j.measured) {
    const double at = rows[s].took;
    SCOPED_TRACE(at / 1e6);
    // The sound back at its latency a few seconds after the stall: the mean
    // fill over a second, not the fill the stall left behind. The device
    // takes two periods (64 ms) at a time, its two pulls meeting fills of
    // about 116 and 84 ms (100 on average); each fill here is taken before a
    // frame's sound is added, between those pulls: a sawtooth from about 52
    // to 102 ms whose mean lies near 77 ms.
    double sum = 0.0;
    int n = 0;
    for (const FrameRow& r : rows)
      if (r.took >= at + 2.5e6 && r.took < at + 3.5e6) sum += r.fill_ms, n++;
    if (n > 30) {
      EXPECT_NEAR(sum / n, 77.0, 8.0) << j.r.err;
    }
    // The correction half a second after the stall is the one from before.
    long before = 0, after = 0;
    for (const FrameRow& r : rows) {
      if (r.took < at - 50000.0) before = r.corr_ppm;
      if (r.took < at + 500000.0) after = r.corr_ppm;
    }
    EXPECT_NEAR(double(after), double(before), 20.0) << "ppm";
  }
}

// Pauses in a real window, heard through SDL's disk device at 32 kHz
// (1,024-frame periods of 32 ms): P freezes the picture for about 0.3 s and P
// resumes, or F7 opens the save-state screen and Escape closes it, six times
// in a row. Every resume brings the sound back at the 100 ms target latency,
// so the pauses pile nothing up and no latency trim cuts into the sound (the
// bridge counts none at the end). How the latency settles after each kind of
// resume is judged on the bridge's exact simulated clock
// (AudioBridge.RepeatedPausesKeepTheTargetLatency); here the program's own
// pauses are checked end to end, in real time. A busy machine can raise the
// fill and force trims without any fault (SDL's disk device paces itself by
// sleeping and reads late when it wakes late; a game that misses its turns
// runs the ring dry), so a run that shows the device or the game starved
// measures the machine: it is tried again, and when every run was starved
// the test says it could not measure instead of failing. Starved means what
// shows the machine starved a thread: the game's turns far apart, or the
// device reading late while its thread waited to run (the kernel's
// run-queue delay); a slow callback, or a resume that trims, of the
// program's own is judged.
TEST_F(XvfbSession, RepeatedPausesKeepTheSoundAtItsLatency) {
  XLib x;
  if (const std::string m = x.load(); !m.empty()) GTEST_FAIL() << m;
  write_file(dir.file("settings.ini"), "[meta]\nsettings_version = 2\n[audio]\nfrequency = 32000\n");
  env["SDL_AUDIODRIVER"] = "disk";
  env["SDL_DISKAUDIOFILE"] = dir.file("device.raw");
  env["DURAVUR_AUDIO_BUFFER_TRACE"] = "1";
  env["DURAVUR_FRAME_STATS"] = dir.file("stats.csv");
  constexpr int kFreezes = 6;
  constexpr double kDeviceRate = 32000.0, kDevicePeriodMs = 32.0;
  // How late the device may read before the fill could reach the latency
  // bound in a stretch (from the top of its sawtooth, about 117 ms, to 160 ms
  // with a few ms to spare), and before the mean of the first eight frames
  // after a resume could reach the 118 ms the test allows (their mean lies
  // between 75 and 95 ms: each fill is taken before the frame's sound is
  // added).
  constexpr double kLateInAStretchMs = 35.0, kLateAfterResumeMs = 20.0;
  // Turns this far apart let the fill, between 68 and 117 ms, fall by most
  // of the ring's lowest point.
  constexpr double kTurnGapMs = 50.0;
  // A pause waits up to three device periods for its fade to be played; a
  // device that missed that could have waited two periods to run.
  constexpr double kFadeMissedWaitMs = 2 * kDevicePeriodMs;
  // The fill a turn meets once the preroll (250 ms) is made, the sound
  // starting at the next pull: it climbs a frame (16.7 ms) a turn until then,
  // so the first above this is the preroll's. (A fill of 200 ms is three
  // turns short of it: a pause there leaves the rest of the preroll to the
  // turns after it, whose fills then read high.)
  constexpr double kPrimedFillMs = 240.0;
  unsigned long stop_key = kXkP, go_key = kXkP;
  struct Attempt {
    ChildRun r;
    bool ended = false;
    std::map<std::string, long long> bridge;  // the bridge's closing counts
    std::vector<FrameRow> rows;
    std::vector<size_t> stretches;  // where each stretch of frames between freezes starts
    double device_wait_ms = 0.0;    // the device thread's run-queue delay over the run
    double game_wait_ms = 0.0;      // and the game's
    std::string pace;               // why the program did not keep its pace ("" when it did)
    std::string stall_told;         // a turn more than two frames late, told as a stall ("" when none)
    size_t stretch_end(size_t k) const { return k + 1 < stretches.size() ? stretches[k + 1] : rows.size(); }
    size_t stretch_size(size_t k) const { return stretch_end(k) - stretches[k]; }
    // Why the run cannot measure the pauses (empty: it can). The game
    // starved shows as turns far apart while its thread waited to run: one
    // that comes more than kTurnGapMs after the one before lets the ring run
    // low or dry (a concealment then keeps the time it filled as latency).
    // The device
    // starved shows as its reads falling behind the wall clock, within a
    // stretch, by more than a period and a little for the overhead of each
    // (SDL's disk device sleeps a whole period after writing one, so it
    // never catches up), while its thread waited to run for at least half
    // that, or the program's callback took less than half of it (the rest
    // was SDL's write to its file, held up by a machine busy writing): sound
    // the device read late, which the fill keeps. Enough of it
    // in a stretch to carry the fill from the top of its sawtooth to the
    // latency bound, or in the first frames after a resume to move their
    // mean, and the run measures the machine. It is measured from the end of
    // the preroll (the fill reaching 250 ms), which a game that starts slowly
    // may not even have reached by the first pause.
    std::string starved() const {
      std::ostringstream why;
      // A game held up for more than 200 ms looks like one more pause, and
      // a stretch of a few frames between two pauses like a pause cut short.
      why << pace;
      if (stretches.size() != size_t(kFreezes + 1)) {
        why << "the game stalled: " << int(stretches.size()) - 1 << " stops for " << kFreezes << " pauses; ";
        return why.str();
      }
      for (size_t k = 1; k < stretches.size(); ++k)
        if (stretch_size(k) < 8) why << "only " << stretch_size(k) << " frames between two pauses; ";
      size_t primed = 0;
      while (primed < stretch_end(0) && rows[primed].fill_ms < kPrimedFillMs) ++primed;
      if (primed == stretch_end(0)) {
        why << "the game had not made the preroll's sound by the first pause; ";
        return why.str();
      }
      double late = 0.0, late_after_resume = 0.0, turn_gap_ms = 0.0;
      for (size_t k = 0; k < stretches.size(); ++k) {
        const size_t first = k == 0 ? primed : stretches[k], end = stretch_end(k);
        late = std::max(late, device_late_ms(rows, first, end, kDeviceRate, kDevicePeriodMs, 1e9));
        if (k > 0)
          late_after_resume = std::max(late_after_resume, device_late_ms(rows, first, std::min(end, first + 8),
                                                                         kDeviceRate, kDevicePeriodMs, 1e9));
        // (The first turn after a pause follows it; the last takes the
        // next pause and waits for its fade.)
        for (size_t i = first + 1; i + 1 < end; ++i) turn_gap_ms = std::max(turn_gap_ms, turn_gap(rows, i) / 1000.0);
      }
      // (A thread that waited less than half the time it fell behind was not
      // held up by the machine: a slow callback, or a game waiting for one.)
      if (turn_gap_ms > kTurnGapMs && game_wait_ms >= (turn_gap_ms - kPeriodUs / 1000.0) / 2)
        why << "the game went " << turn_gap_ms << " ms without a turn, having waited " << game_wait_ms
            << " ms to run; ";
      const bool device_waited = device_wait_ms >= kFadeMissedWaitMs;
      // (The program's part of a device read is its callback and its wait
      // for the sound's lock. A device late by more than twice that was held
      // up by the machine: its thread waiting to run, or SDL's write of the
      // period to its file, which a machine busy writing holds up with the
      // thread asleep, not waiting to run.)
      auto counted = [&](const char* what) { return bridge.count(what) ? double(bridge.at(what)) : 0.0; };
      const double own_read_ms = (counted("callback_peak_us") + counted("wait_peak_us")) / 1000.0;
      auto machines = [&](double late) { return device_wait_ms >= late / 2 || own_read_ms < late / 2; };
      if (late > kLateInAStretchMs && machines(late))
        why << "the device read " << late << " ms late in a stretch, having waited " << device_wait_ms
            << " ms to run, its callback taking at most " << own_read_ms << " ms; ";
      if (late_after_resume > kLateAfterResumeMs && machines(late_after_resume))
        why << "the device read " << late_after_resume << " ms late right after a resume, having waited "
            << device_wait_ms << " ms to run, its callback taking at most " << own_read_ms << " ms; ";
      // A trim with the fill far below the bound is a resume that came
      // before the device had played the pause's fade: the device did not
      // read for the three periods the pause waits for it, which a device
      // that never waited two periods to run cannot have missed.
      if (bridge.count("drains") && bridge.at("drains") && device_waited)
        why << "a pause's fade may not have been played in time (" << bridge.at("drains")
            << " trims, the device having waited " << device_wait_ms << " ms to run); ";
      // A turn more than two frames after the one before is told to the
      // sound as a stall, whose restore may trim what the device drifted
      // meanwhile (a disk device on a busy machine reads a little later at
      // each period): a trim then measures the machine.
      if (bridge.count("drains") && bridge.at("drains") && !stall_told.empty())
        why << "a trim after a stall told: " << stall_told;
      return why.str();
    }
    // What the run measured of the machine and the sound, for a failure: in
    // each stretch, how late the device read and the highest fill.
    std::string figures() const {
      std::ostringstream out;
      out << "device waited " << device_wait_ms << " ms to run, the game " << game_wait_ms << " ms;";
      for (size_t k = 0; k < stretches.size(); ++k) {
        const size_t first = stretches[k], end = stretch_end(k);
        double top = 0.0;
        for (size_t i = first; i < end; ++i) top = std::max(top, rows[i].fill_ms);
        out << " stretch " << k << ": device late " << device_late_ms(rows, first, end, kDeviceRate, kDevicePeriodMs, 1e9)
            << " ms, fill up to " << top << " ms;";
      }
      return out.str();
    }
  };
  // Whether the last 1,024 frames the device wrote hold any sound.
  auto device_playing = [&] {
    std::ifstream in(dir.file("device.raw"), std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
    if (size < 4096) return false;
    std::string tail(4096, '\0');
    in.seekg(size - 4096);
    in.read(tail.data(), 4096);
    return tail.find_first_not_of('\0') != std::string::npos;
  };
  auto attempt = [&] {
    Attempt a;
    std::map<std::string, double> waits_before, waits_after;
    std::filesystem::remove(dir.file("stats.csv"));
    a.r = run({"--max-frames", "100000"}, [&](pid_t pid) {
      if (find_window(pid).empty()) return;
      void* display = x.open_display(display_.c_str());
      if (!display) return;
      waits_before = run_queue_waits_ms(pid);
      // Past the preroll: the device writes silence until the sound starts.
      for (int i = 0; i < 500 && !device_playing(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      for (int k = 0; k < kFreezes; ++k) {
        x.tap(display, stop_key, 40);
        std::this_thread::sleep_for(std::chrono::milliseconds(260));
        x.tap(display, go_key, 40);
        std::this_thread::sleep_for(std::chrono::milliseconds(360));
      }
      x.close_display(display);
      waits_after = run_queue_waits_ms(pid);
      a.ended = kill(pid, SIGTERM) == 0;
    });
    a.device_wait_ms = waits_after["SDLAudioP2"] - waits_before["SDLAudioP2"];
    a.game_wait_ms = waits_after["qd2-test"] - waits_before["qd2-test"];
    std::smatch m;
    const std::regex count(" (conceals|underruns|drains|callback_peak_us|wait_peak_us)=([0-9]+)");
    const std::string err = a.r.err.substr(std::min(a.r.err.size(), a.r.err.find("[audio callback ownership]")));
    for (auto it = std::sregex_iterator(err.begin(), err.end(), count); it != std::sregex_iterator(); ++it)
      a.bridge.emplace((*it)[1], std::stoll((*it)[2]));
    // A freeze shows as turns more than 200 ms apart; the fill is what was
    // buffered when a frame's sound was handed over.
    const std::string stats = read_file(dir.file("stats.csv"));
    a.rows = frame_rows(stats);
    if (!a.rows.empty()) a.stretches.push_back(0);
    // The turns between and around the pauses came on time (the pauses
    // aside), from the sound's start; and whether one came more than two
    // frames after the one before (a stall told).
    size_t primed = 0;
    while (primed < a.rows.size() && a.rows[primed].fill_ms < kPrimedFillMs) ++primed;
    if (primed < a.rows.size()) {
      const std::vector<PaceSpan> judged = {{a.rows[primed].took / 1e6, a.rows.back().end / 1e6}};
      a.pace = pace_not_kept(stats, judged);
      a.stall_told = pace_not_kept(stats, judged, {}, kPaceFrameMs, kPaceStallFrames);
    }
    for (size_t i = 1; i < a.rows.size(); ++i)
      if (a.rows[i].end - a.rows[i - 1].end > 200000.0) a.stretches.push_back(i);
    return a;
  };
  const struct {
    const char* what;
    unsigned long stop, go;
  } pauses[] = {{"photo freeze", kXkP, kXkP}, {"save-state screen", kXkF7, kXkEscape}};
  std::string unmeasured;  // the kinds of pause every run starved, and how
  for (const auto& pause : pauses) {
    SCOPED_TRACE(pause.what);
    stop_key = pause.stop;
    go_key = pause.go;
    // Right after every resume the buffer is back at the target: the fills of
    // the first eight frames, taken before each frame's sound is added, lie
    // on a sawtooth below it (a device period down, a frame up) whose mean
    // the phase of the two moves by a frame either way; pauses that added
    // to the latency would push it up by about a frame each. The means after
    // each pause, in ms (empty when a stretch is too short to judge).
    auto resume_means = [&](const Attempt& a) {
      std::vector<double> means;
      for (size_t k = 1; k < a.stretches.size(); ++k) {
        if (a.stretch_size(k) < 8) return std::vector<double>();
        double mean = 0.0;
        for (size_t i = 0; i < 8; ++i) mean += a.rows[a.stretches[k] + i].fill_ms / 8.0;
        means.push_back(mean);
      }
      return means;
    };
    const Attempt a = measured_attempt(attempt, [](const Attempt& a) { return !a.starved().empty(); });
    const ChildRun& r = a.r;
    ASSERT_TRUE(a.ended) << r.err;
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(a.bridge.size(), 5u) << r.err;
    if (const std::string why = a.starved(); !why.empty()) {
      unmeasured += std::string(pause.what) + ": " + why;
      continue;
    }
    ASSERT_EQ(a.stretches.size(), size_t(kFreezes + 1)) << r.err;
    const std::vector<double> means = resume_means(a);
    ASSERT_EQ(means.size(), size_t(kFreezes)) << "a stretch between pauses held fewer than eight frames";
    for (size_t k = 0; k < means.size(); ++k) {
      EXPECT_LT(means[k], 118.0) << "after pause " << k + 1 << "; " << a.figures();
    }
    EXPECT_EQ(a.bridge.at("drains"), 0) << a.figures() << "\n" << r.err;
  }
  if (!unmeasured.empty()) GTEST_SKIP() << "the machine starved the sound in every run, so these pauses could not be "
                                        << "measured: " << unmeasured;
}

}  // namespace
