// qd2-test records a session of the basic cartridge with --debug; the replay
// is played back with --replay-diagnostic in its own data directory, as it
// arrives with a bug report, then edited to check the refusals and statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "tests/runner/runner_test_util.h"
#include "tests/support/child_process.h"

namespace {

struct ChildRun {
  int status = -1;
  std::string err;
};

// Frames of the runs that outrun the replay's writer.
constexpr const char* kFastFrames = "400";

// Runs qd2-test on the basic cartridge with `dir` as its data directory.
// `extra`: more environment.
ChildRun run(const std::string& dir, std::vector<std::string> args,
             const std::map<std::string, std::string>& extra = {}) {
  args.insert(args.begin(), kCart_basic_path);
  args.insert(args.begin(), QD2_TEST_EXE);
  const std::string err_path = dir + "/stderr.txt";
  auto env = headless_child_env(dir);
  for (const auto& [k, v] : extra) env[k] = v;
  const pid_t pid = start_child(args, env, dir, err_path);
  int status = 0;
  waitpid(pid, &status, 0);
  ChildRun r;
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = read_file(err_path);
  return r;
}

std::string fresh_dir(const std::string& name) {
  const char* bin = std::getenv("QD2_BINARY_DIR");
  std::string dir = std::string(bin ? bin : ".") + "/test_replay_scratch";
  mkdir(dir.c_str(), 0755);
  dir += "/" + name;
  std::system(("rm -rf '" + dir + "'").c_str());
  mkdir(dir.c_str(), 0755);
  return dir;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ReplayProcess : public ::testing::Test {
 protected:
  std::string rec, log, test_;
  void SetUp() override {
    // Each test records into its own directory: CTest runs them in parallel.
    test_ = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    rec = fresh_dir(test_ + "-record");
    const ChildRun r = run(rec, {"--debug", "--max-frames", "40"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(has(r.err, "[diagnostics] --debug: feedback replay and runtime evidence on\n")) << r.err;
    log = rec + "/logs/QD2-feedback.replay";
    ASSERT_TRUE(has(read_file(log), "\nE 40\n"));
  }
  ChildRun play(const char* name) { return run(fresh_dir(test_ + "-" + name), {"--replay-diagnostic", log}); }
};

TEST_F(ReplayProcess, RecordedSessionPlaysBackAndMatches) {
  const ChildRun r = play("play");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] all 40 recorded executions matched\n")) << r.err;
  EXPECT_TRUE(has(r.err, "[session] diagnostic replay completed\n")) << r.err;
}

// A playback that the frame limit ends before the replay's end has not
// shown that the session replays: it says where it stopped, status 2. One
// that the limit ends at the last recorded frame has reached the end.
TEST_F(ReplayProcess, TheFrameLimitEndsPlaybackAtOrBeforeTheReplaysEnd) {
  struct Case {
    const char* frames;
    int status;
    bool matched;
  } const cases[] = {{"30", 2, false}, {"40", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frames);
    const ChildRun r = run(fresh_dir(test_ + "-" + c.frames), {"--replay-diagnostic", log, "--max-frames", c.frames});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(has(r.err, "[feedback-replay] " + log + ": playback stopped at frame 30 of 40, before the end of the "
                         "replay\n"),
              !c.matched)
        << r.err;
    EXPECT_TRUE(has(r.err, std::string("[DONE] ") + c.frames + " frames completed\n")) << r.err;
    EXPECT_EQ(has(r.err, "[feedback-replay] all 40 recorded executions matched\n"), c.matched) << r.err;
  }
}

// While it lives, this process (and every child it starts) runs on one CPU
// only.
class OneCpu {
 public:
  OneCpu() {
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &saved_)) {
        CPU_SET(c, &one);
        break;
      }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCpu() { sched_setaffinity(0, sizeof saved_, &saved_); }

 private:
  cpu_set_t saved_;
};

// Gives the replay writer thread of process `pid` only the time its CPU has
// left over (SCHED_IDLE), once the thread is there: a writer on a busy
// machine. False when it did not appear.
bool starve_writer(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  for (int i = 0; i < 20000; ++i) {
    std::error_code ec;
    for (const auto& t : std::filesystem::directory_iterator(tasks, ec)) {
      if (read_file(t.path().string() + "/comm").rfind("duravur-replay", 0) != 0) continue;
      const sched_param idle{};
      return sched_setscheduler(pid_t(std::stol(t.path().filename().string())), SCHED_IDLE, &idle) == 0;
    }
    usleep(500);
  }
  return false;
}

// A replay recorded while the frame loop outruns the writer thread (fast-
// forward, or a high frame rate whose wait spins) is whole: the loop waits
// for the writer, and every frame plays back. The loop and the writer share
// one CPU, the writer getting only what the loop leaves.
TEST_F(ReplayProcess, AReplayRecordedFasterThanItsWriterTakesItIsWhole) {
  struct Case {
    const char* what;
    std::vector<std::string> pace;
  } const cases[] = {{"fast-forward", {"--turbo"}}, {"1000 frames per second", {"--target-fps", "1000"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = fresh_dir(test_ + "-" + std::to_string(&c - cases));
    std::vector<std::string> args = {QD2_TEST_EXE, kCart_basic_path, "--debug", "--max-frames", kFastFrames};
    args.insert(args.end(), c.pace.begin(), c.pace.end());
    int status = -1;
    {
      const OneCpu one_cpu;
      const pid_t pid = start_child(args, headless_child_env(dir), dir, dir + "/stderr.txt");
      EXPECT_TRUE(starve_writer(pid));
      waitpid(pid, &status, 0);
    }
    const std::string err = read_file(dir + "/stderr.txt");
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << err;
    EXPECT_FALSE(has(err, "fell behind")) << err;
    const std::string recorded = dir + "/logs/QD2-feedback.replay";
    ASSERT_TRUE(has(read_file(recorded), std::string("\nE ") + kFastFrames + "\n"));
    if (&c != cases) continue;  // one playback shows the recording is exact
    const ChildRun r = run(fresh_dir(test_ + "-play"), {"--replay-diagnostic", recorded});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, std::string("[feedback-replay] all ") + kFastFrames + " recorded executions matched\n"))
        << r.err;
  }
}

// SIGTERM while playback replays a long stretch of a frame's events (here
// restores of the cold machine, as many as the replay has frames) ends the
// run at once, as a quit: where playback stopped, status 2.
TEST_F(ReplayProcess, SigtermEndsPlaybackAmongAFramesEvents) {
  constexpr int kRestores = 200000;
  std::string text = read_file(log), restores, frames;
  for (int i = 0; i < kRestores; ++i) restores += "R 1\n";
  // Frames the bound on restores counts, before the end; playback never
  // gets to them.
  for (int i = 40; i < 40 + kRestores; ++i)
    frames += "I " + std::to_string(i) + " 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\nH " + std::to_string(i + 1) +
              " 00000000 00000000 00000000 00000000\n";
  ASSERT_EQ(text.substr(text.size() - 5), "E 40\n");
  text.erase(text.size() - 5);
  text.insert(text.find("\nK 1\n") + 5, restores);
  write_file(log, text + frames + "E " + std::to_string(40 + kRestores) + "\n");
  const std::string dir = fresh_dir(test_ + "-play");
  const std::string err_path = dir + "/stderr.txt";
  const pid_t pid = start_child({QD2_TEST_EXE, kCart_basic_path, "--replay-diagnostic", log}, headless_child_env(dir), dir,
                                err_path);
  ASSERT_GT(pid, 0);
  // The session loop starts after the rewind ring's line (the replay was
  // read before it); the first frame's restores then take seconds.
  for (int i = 0; i < 3000 && !has(read_file(err_path), "[rewind] "); ++i) usleep(10000);
  usleep(300000);
  kill(pid, SIGTERM);
  const auto t0 = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(pid, &status, 0);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const std::string err = read_file(err_path);
  EXPECT_LT(seconds, 2.0) << err;
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << err;
  EXPECT_TRUE(has(err, "[feedback-replay] " + log + ": playback stopped at frame 0 of " +
                           std::to_string(40 + kRestores) + ", before the end of the replay\n"))
      << err;
}

// The read position of the file `suffix` names (the end of its path) while
// process `pid` has it open beside the file `beside` names; -1 otherwise.
long long open_position(pid_t pid, const std::string& suffix, const std::string& beside) {
  const std::string proc = "/proc/" + std::to_string(pid);
  long long position = -1;
  bool other = false;
  std::error_code ec;
  for (const auto& fd : std::filesystem::directory_iterator(proc + "/fd", ec)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
    if (ec) continue;
    auto ends_with = [&](const std::string& end) {
      return target.size() >= end.size() && target.compare(target.size() - end.size(), end.size(), end) == 0;
    };
    if (ends_with(beside)) other = true;
    if (!ends_with(suffix)) continue;
    const std::string info = read_file(proc + "/fdinfo/" + fd.path().filename().string());
    if (info.rfind("pos:", 0) == 0) position = std::atoll(info.c_str() + 4);
  }
  return other ? position : -1;
}

// SIGTERM while the log of a long replay is read before its first frame
// ends the run there, as a quit during playback does: where it stopped,
// status 2, without reading the rest of the log.
TEST_F(ReplayProcess, SigtermStopsTheReadingOfALargeLog) {
  std::string text = read_file(log);
  ASSERT_EQ(text.substr(text.size() - 5), "E 40\n");
  text.erase(text.size() - 5);
  int frames = 40;
  for (; text.size() < 62u << 20; ++frames)
    text += "I " + std::to_string(frames) + " 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\nH " + std::to_string(frames + 1) +
            " 00000000 00000000 00000000 00000000\n";
  text += "E " + std::to_string(frames) + "\n";
  const long long lines = std::count(text.begin(), text.end(), '\n');
  write_file(log, text);
  text.clear();
  const std::string dir = fresh_dir(test_ + "-play");
  const std::string err_path = dir + "/stderr.txt";
  const pid_t pid =
      start_child({QD2_TEST_EXE, kCart_basic_path, "--replay-diagnostic", log}, headless_child_env(dir), dir, err_path);
  ASSERT_GT(pid, 0);
  // The log is read before the first frame with its attachment file open
  // beside it (the check of the files before reads it alone): once 4 MiB of
  // it are read there, the signal comes in the middle of the reading.
  bool reading = false;
  for (int i = 0; i < 60000 && !reading && !child_ended_within(pid, 0); ++i) {
    reading = open_position(pid, "/logs/QD2-feedback.replay", "/logs/QD2-feedback.replay.sav") > (4 << 20);
    if (!reading) usleep(500);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string err = read_file(err_path);
  ASSERT_TRUE(reading) << "the reading of the log was not seen\n" << err;
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << err;
  const std::string told =
      "[feedback-replay] " + log + ": playback stopped while the replay was read, after its line ";
  const size_t at = err.find(told);
  ASSERT_NE(at, std::string::npos) << err;
  const long long stopped = std::atoll(err.c_str() + at + told.size());
  EXPECT_GT(stopped, 5) << err;
  EXPECT_LT(stopped, lines) << "the rest of the log was not read";
  EXPECT_TRUE(has(err.substr(at + told.size()), ", before its first frame\n")) << err;
  EXPECT_FALSE(has(err, "playback stopped at frame")) << err;
}

// Lines that are no frames never lift the bounds: a replay with lines after
// its end marker, more events than its frames allow, damaged checkpoint
// stamps and restores, or a line that is no record of this program is
// refused before any of it is done, status 1, naming the line (shown to a
// whole character).
TEST_F(ReplayProcess, CraftedLinesAreRefusedAtStart) {
  const std::string good = read_file(log);
  const size_t after_key = good.find("\nK 1\n") + 5;
  auto times = [](int n, const std::string& line) {
    std::string out;
    out.reserve(line.size() * size_t(n));
    for (int i = 0; i < n; ++i) out += line;
    return out;
  };
  auto line_after = [](const std::string& text) {
    return std::to_string(std::count(text.begin(), text.end(), '\n') + 1);
  };
  const std::string restores = times(1000000, "R 1\n");
  std::string loads;  // each with its attachment, one byte each
  for (int i = 0; i < 105; ++i) loads += "L\nS " + std::to_string(i) + " 1 00000000\n";
  const std::string restored = good.substr(0, after_key) + restores + good.substr(after_key);
  struct Case {
    const char* name;
    std::string text;
    std::string reason;
  } const cases[] = {
      {"frames-after-end", restored + times(1000000, "I 0\n"),
       "damaged log: line " + line_after(restored) + " follows the end of the replay"},
      {"saves", good.substr(0, after_key) + times(100000, "W\n") + good.substr(after_key),
       "damaged log: line 111 is save request 105 of 100000 in 40 frames, more than a recording writes (104)"},
      {"restores", good.substr(0, after_key) + times(105, "R 1\n") + good.substr(after_key),
       "damaged log: line 111 is restore 105 of 105 in 40 frames, more than a recording writes (104)"},
      {"stores", good.substr(0, after_key) + times(105, "P\n") + good.substr(after_key),
       "damaged log: line 111 is cartridge-RAM store 105 of 105 in 40 frames, more than a recording writes (104)"},
      {"loads", good.substr(0, after_key) + loads + good.substr(after_key),
       "damaged log: line 215 is state load 105 of 105 in 40 frames, more than a recording writes (104)"},
      {"script-writes", good.substr(0, after_key) + times(4097, "M 8 ff8000 0\n") + good.substr(after_key),
       "damaged log: line 4103 is one script memory write more than a script has"},
      {"key-gap", good.substr(0, after_key) + "K 3\n" + good.substr(after_key),
       "damaged log: line 7 is no stamp of checkpoint 2, the next one"},
      {"unstamped-restore", good.substr(0, after_key) + "R 2\n" + good.substr(after_key),
       "damaged log: line 7 restores checkpoint 2, which no line before it stamps"},
      {"cut-letter", good.substr(0, after_key) + "Q " + std::string(37, 'a') + "\xc3\xa9\n" + good.substr(after_key),
       "damaged log: line 7 is no record this program writes (\"Q " + std::string(37, 'a') + "\")"},
      {"malformed-input", good.substr(0, after_key) + "I 0 zz\n" + good.substr(after_key),
       "damaged log: line 7 has invalid frame inputs or display policy"},
      {"unknown", good.substr(0, after_key) + "Q 1\n" + good.substr(after_key),
       "damaged log: line 7 is no record this program writes (\"Q 1\")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(log, c.text);
    const ChildRun r = play(c.name);
    EXPECT_EQ(r.status, 1) << r.err.substr(0, 4000);
    EXPECT_TRUE(has(r.err, "[feedback-replay] " + log + ": " + c.reason + "; not a replay this program wrote\n"))
        << r.err.substr(0, 4000);
    EXPECT_FALSE(has(r.err, "[SAVE]")) << "nothing of the replay was done";
    EXPECT_LT(r.err.size(), 20000u) << "no line of the replay prints";
  }
}

// A recording that reaches its input history limit (lowered for the test)
// ends its run with status 2 and marks in the replay where and why it
// stopped; playback plays to that frame, says so and ends with status 0.
TEST_F(ReplayProcess, AReplayStoppedAtItsLimitPlaysToWhereItStopped) {
  const std::string dir = fresh_dir(test_ + "-limited");
  const ChildRun r = run(dir, {"--debug", "--max-frames", "200", "--turbo"}, {{"QD2_TEST_REPLAY_LIMIT", "8000"}});
  const std::string limited = dir + "/logs/QD2-feedback.replay";
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[diagnostics] the feedback replay " + limited +
                             " was not written in full; the run ends with status 2\n"))
      << r.err;
  const std::string text = read_file(limited);
  EXPECT_LE(text.size(), 8000u);
  const size_t last = text.rfind('\n', text.size() - 2) + 1;
  ASSERT_EQ(text.compare(last, 2, "X "), 0) << text.substr(last);
  const std::string stop = text.substr(last + 2, text.size() - last - 3);  // "<frames> <reason>"
  const std::string frames = stop.substr(0, stop.find(' ')), reason = stop.substr(stop.find(' ') + 1);
  size_t results = 0;
  for (size_t at = 0; (at = text.find("\nH ", at)) != std::string::npos; ++at) ++results;
  EXPECT_EQ(std::to_string(results), frames) << "the frames recorded whole\n" << text;
  EXPECT_TRUE(has(r.err, "[feedback-replay] " + limited + ": " + reason + "\n")) << r.err;
  EXPECT_TRUE(has(reason, "input history limit reached")) << reason;

  const ChildRun p = run(fresh_dir(test_ + "-play"), {"--replay-diagnostic", limited});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(has(p.err, "[feedback-replay] the recording stopped at frame " + frames + " (" + reason + "); all " +
                             frames + " recorded executions matched\n"))
      << p.err;
  EXPECT_TRUE(has(p.err, "[session] diagnostic replay completed\n")) << p.err;
  EXPECT_FALSE(has(p.err, "possible hang/crash")) << p.err;
}

// A replay that ends without a marker (a hang, a crash, or a full disk that
// left no room to mark the stop) is told as incomplete, naming each.
TEST_F(ReplayProcess, AReplayWithoutAnEndMarkerNamesAFullDisk) {
  std::string text = read_file(log);
  ASSERT_EQ(text.substr(text.size() - 5), "E 40\n");
  write_file(log, text.substr(0, text.size() - 5));
  const ChildRun r = play("cut");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] " + log +
                             ": incomplete report: no normal end marker (possible hang/crash, or a full disk that "
                             "left no room to mark where the recording stopped)\n"))
      << r.err;
}

// An input script that writes memory while --debug records: the replay
// carries the write, and playback repeats it and matches.
TEST_F(ReplayProcess, AScriptsMemoryWriteIsRecordedAndPlaysBackMatched) {
  const std::string dir = fresh_dir(test_ + "-script");
  const std::string script = dir + "/write.txt";
  write_file(script, "WAIT 20\nWRITE_RAM8 FF8000 55\nWAIT 20\nEXIT 0\n");
  const ChildRun r = run(dir, {"--debug", "--input-script", script});
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string recorded = dir + "/logs/QD2-feedback.replay";
  EXPECT_TRUE(has(read_file(recorded), "\nM 8 ff8000 55\n")) << read_file(recorded);
  const ChildRun p = run(fresh_dir(test_ + "-play"), {"--replay-diagnostic", recorded});
  EXPECT_EQ(p.status, 0) << p.err;
  EXPECT_TRUE(has(p.err, " recorded executions matched\n")) << p.err;
  EXPECT_FALSE(has(p.err, "FIRST DIVERGENCE")) << p.err;
}

// A script's state saves and loads while --debug records: a refused load
// leaves the save queued before it as it was (the test cartridge has no
// boundary, so the save waits its 900 frames and is given up), saves and
// loads act in the script's order (a load after a save waits for it, and the
// directives after the load wait too: a WAIT counts from the load, a memory
// write after it is kept), and playback repeats the run frame for frame.
TEST(ReplayScriptStates, ARefusedLoadLeavesTheQueuedSaveAndPlaysBackMatched) {
  const struct {
    const char* name;
    std::string script;
    std::vector<std::string> said;  // in this order; "%s": the data folder
  } cases[] = {
      {"save-then-load", "WAIT 30\nSAVE_STATE s1.state\nWAIT 3\nLOAD_STATE s1.state\nWAIT 30\nEXIT 0\n",
       {"[SAVE] queued for the next resumable gameplay boundary: %s/s1.state\n",
        "[input_script] LOAD_STATE requested at frame 34 (path=s1.state)\n",
        "[SAVE] no resumable game boundary in 900 frames; previous state retained.\n",
        "[input_script] line 2: SAVE_STATE s1.state was not written\n",
        "[LOAD] rejected: missing, damaged, incompatible build or configuration %s/s1.state\n",
        "[input_script] line 4: LOAD_STATE s1.state was rejected; the game goes on from its own state\n",
        "[input_script] EXIT 0 at frame 961\n"}},
      {"write-after-waiting-load",
       "WAIT 30\nWRITE_RAM32 FF8000 11111111\nWAIT 1\nSAVE_STATE a.state\nLOAD_STATE b.state\n"
       "WRITE_RAM32 FF8000 22222222\nWAIT 1\nASSERT_RAM8 FF8000 22\nEXIT 0\n",
       {"[input_script] LOAD_STATE requested at frame 32 (path=b.state)\n",
        "[SAVE] queued for the next resumable gameplay boundary: %s/a.state\n",
        "[SAVE] no resumable game boundary in 900 frames; previous state retained.\n",
        "[input_script] line 4: SAVE_STATE a.state was not written\n",
        "[LOAD] rejected: missing, damaged, incompatible build or configuration %s/b.state\n",
        "[input_script] line 5: LOAD_STATE b.state was rejected; the game goes on from its own state\n",
        "[input_script] WRITE_RAM32 at frame 932 ($FF8000=$22222222)\n", "[input_script] EXIT 0 at frame 933\n"}},
      {"refused-load-and-save", "WAIT 30\nLOAD_STATE junk.bin\nSAVE_STATE s1.bin\nWAIT 3\nEXIT 0\n",
       {"[LOAD] rejected: missing, damaged, incompatible build or configuration %s/junk.bin\n",
        "[input_script] line 2: LOAD_STATE junk.bin was rejected; the game goes on from its own state\n",
        "[SAVE] queued for the next resumable gameplay boundary: %s/s1.bin\n",
        "[input_script] EXIT waits for the queued SAVE_STATE s1.bin\n",
        "[SAVE] no resumable game boundary in 900 frames; previous state retained.\n",
        "[input_script] line 3: SAVE_STATE s1.bin was not written\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = fresh_dir(std::string("script-states-") + c.name);
    write_file(dir + "/script.txt", c.script);
    write_file(dir + "/junk.bin", "not a state file\n");
    const ChildRun r = run(dir, {"--debug", "--turbo", "--input-script", "script.txt", "--max-frames", "3000"});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_FALSE(has(r.err, "cancelled")) << r.err;
    EXPECT_FALSE(has(r.err, "CRASH REPORT")) << r.err;
    expect_lines_in_order(r.err, c.said, dir);
    const ChildRun p = run(fresh_dir(std::string("script-states-play-") + c.name),
                           {"--turbo", "--replay-diagnostic", dir + "/logs/QD2-feedback.replay"});
    EXPECT_EQ(p.status, 0) << p.err;
    EXPECT_TRUE(has(p.err, " recorded executions matched\n")) << p.err;
    EXPECT_FALSE(has(p.err, "FIRST DIVERGENCE")) << p.err;
  }
}

// A data folder whose path leaves no room for a state file's name: the
// script's SAVE_STATE and LOAD_STATE are refused at once, each on one line
// with its own line number, and the run goes on to its EXIT with status 3.
TEST(ReplayScriptStates, AStateFileWithoutRoomInTheDataFolderIsRefusedAtOnce) {
  const std::string dir = fresh_dir("long-data-folder");
  std::string folder = dir;
  while (folder.size() < 454) folder += "/" + std::string(std::min<size_t>(200, 454 - folder.size() - 1), 'f');
  const std::string name = std::string(200, 'x') + ".bin";
  write_file(dir + "/script.txt", "WAIT 2\nSAVE_STATE " + name + "\nWAIT 2\nLOAD_STATE " + name + "\nWAIT 2\nEXIT 0\n");
  const ChildRun r = run(dir, {"--input-script", dir + "/script.txt", "--max-frames", "600"},
                         {{"DURAVUR_USER_DIR", folder}});
  EXPECT_EQ(r.status, 3) << r.err;
  const std::string refused = " " + name + " refused: its path would be longer than the 511 characters a state file's "
                              "path may have\n";
  expect_lines_in_order(r.err, {"[input_script] line 2: SAVE_STATE" + refused,
                                "[input_script] line 4: LOAD_STATE" + refused, "[input_script] EXIT 0 at frame 7\n",
                                "[input_script] 2 directive(s) failed (the first on line 2); the run ends with status 3\n"});
  for (const char* once : {"[input_script] line 2: ", "[input_script] line 4: "}) {
    const size_t first = r.err.find(once);
    EXPECT_EQ(r.err.find(once, first + 1), std::string::npos) << "said once: " << once << "\n" << r.err;
  }
  EXPECT_FALSE(has(r.err, "path too long")) << r.err;
  EXPECT_FALSE(has(r.err, "[SAVE]")) << r.err;
  EXPECT_FALSE(has(r.err, "[LOAD]")) << r.err;
  EXPECT_FALSE(has(r.err, "EXIT waits")) << r.err;
  EXPECT_LT(r.err.size(), 20000u);
}

TEST_F(ReplayProcess, EditedWorkRamDigestIsADivergenceWithStatus2) {
  std::string text = read_file(log);
  const size_t at = text.find("\nH 21 ");
  ASSERT_NE(at, std::string::npos);
  const size_t ram = at + 6 + 9;
  text[ram] = text[ram] == 'f' ? 'e' : 'f';
  write_file(log, text);
  const ChildRun r = play("diverge");
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] FIRST DIVERGENCE execution=20 work RAM actual=")) << r.err;
  EXPECT_TRUE(has(r.err, ": checkpoint mismatch\n")) << r.err;
}

TEST_F(ReplayProcess, MalformedCheckpointKeysAreRefusedWithStatus1) {
  std::string text = read_file(log);
  const size_t at = text.find("\nK 1\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 5, "\nK 3\n");
  write_file(log, text);
  const ChildRun r = play("keys");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] " + log +
                             ": damaged log: line 6 is no stamp of checkpoint 1, the next one; not a replay this "
                             "program wrote\n"))
      << r.err;
}

// A log or attachment file that cannot be used ends the run with status 1
// and its own reason before anything of it is used, never as a divergence.
TEST_F(ReplayProcess, UnusableFilesEndWithTheirReasonAndStatus1) {
  const std::string good = read_file(log), good_sav = read_file(log + ".sav");
  const size_t h21 = good.find("\nH 21 ") + 1;
  const std::string h21_line = std::to_string(1 + std::count(good.begin(), good.begin() + h21, '\n'));
  std::string crlf = good;
  for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  // Bytes that are no replay at all, with CRLF pairs among them.
  std::string noise;
  for (int i = 0; i < 300; ++i) noise += std::string(1, char(0x80 + i % 100)) + (i % 7 ? "\n" : "\r\n");
  struct {
    const char* name;
    std::string text;  // the log
    bool with_sav;
    std::string reason;
  } cases[] = {
      {"cut", good.substr(0, h21 + 12), true, "truncated log: line " + h21_line +
                                                   " has no line end (a recording cut short: a hang, a crash or a "
                                                   "full disk)"},
      {"crlf", crlf, true,
       "log has CRLF line endings (from line 1): it was converted as text; use the file as recorded"},
      {"nosav", good, false, "cannot open the attachment file " + log + ".sav: No such file or directory"},
      {"noise", noise, true, "not a replay log: it does not begin with \"DURAVURREPLAY 1\""},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    write_file(log, c.text);
    std::remove((log + ".sav").c_str());
    if (c.with_sav) write_file(log + ".sav", good_sav);
    const ChildRun r = play(c.name);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, "[feedback-replay] " + log + ": " + c.reason + "\n")) << r.err;
    EXPECT_FALSE(has(r.err, "FIRST DIVERGENCE")) << r.err;
    EXPECT_EQ(read_file(log), c.text) << "the log is never written";
  }
}

// A resource path of the replay's mods file that is refused is named with
// its control characters escaped: the file cannot steer the terminal.
TEST_F(ReplayProcess, ARefusedModsPathIsShownWithControlCharactersEscaped) {
  write_file(log + ".mods.txt", "P\tpack\tart\timage\t/etc/\x1b]0;owned\x07\x1b[2J\x1b[31mred.png\n");
  const ChildRun r = play("mods");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] " + log + ".mods.txt: resource path outside the replay's directory: "
                         "/etc/\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mred.png\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] cannot restore recorded mods\n")) << r.err;
  EXPECT_EQ(r.err.find_first_of("\x1b\x07"), std::string::npos) << "a raw control character\n" << r.err;
}

TEST_F(ReplayProcess, PlaybackNeedsAnIsolatedDataDirectory) {
  const std::string dir = fresh_dir("shared");
  std::vector<std::string> args = {QD2_TEST_EXE, kCart_basic_path, "--replay-diagnostic", log};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::string err_path = dir + "/stderr.txt";
  const pid_t pid = guarded_fork();
  if (pid == 0) {
    const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(e, 2);
    if (chdir(dir.c_str()) != 0) _exit(99);
    char* envp[] = {const_cast<char*>("SDL_VIDEODRIVER=dummy"), const_cast<char*>("HOME=/nonexistent"), nullptr};
    execve(argv[0], argv.data(), envp);
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_TRUE(has(read_file(err_path), "Replay requires an isolated DURAVUR_USER_DIR")) << read_file(err_path);
}

}  // namespace
