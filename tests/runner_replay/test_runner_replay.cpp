// qd2-test records a session of the basic cartridge with --debug; the replay
// is played back with --replay-diagnostic in its own data directory, as it
// arrives with a bug report, then edited to check the refusals and statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "tests/support/child_process.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void write_file(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

struct ChildRun {
  int status = -1;
  std::string err;
};

// Runs qd2-test on the basic cartridge with `dir` as its data directory.
ChildRun run(const std::string& dir, std::vector<std::string> args) {
  args.insert(args.begin(), kCart_basic_path);
  args.insert(args.begin(), QD2_TEST_EXE);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "HOME=" + dir, "SDL_VIDEODRIVER=dummy",
                                  "SDL_AUDIODRIVER=dummy", "DURAVUR_USER_DIR=" + dir, "DURAVUR_FORCE_INTERP=1"};
  for (std::string& o : sanitizer_options_for_child()) env.push_back(std::move(o));
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string err_path = dir + "/stderr.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    const int e = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int n = open("/dev/null", O_RDWR);
    dup2(n, 0), dup2(n, 1), dup2(e, 2);
    if (chdir(dir.c_str()) != 0) _exit(99);
    execve(argv[0], argv.data(), envp.data());
    _exit(98);
  }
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
// shown that the session replays: it says where it stopped, status 2.
TEST_F(ReplayProcess, PlaybackCutShortByTheFrameLimitSaysWhereItStopped) {
  const ChildRun r = run(fresh_dir(test_ + "-cut"), {"--replay-diagnostic", log, "--max-frames", "30"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] " + log + ": playback stopped at frame 30 of 40, before the end of the "
                         "replay\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[DONE] 30 frames completed\n")) << r.err;
  EXPECT_FALSE(has(r.err, "recorded executions matched")) << r.err;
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
  EXPECT_TRUE(has(r.err, ": invalid checkpoint history\n")) << r.err;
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
      {"cut", good.substr(0, h21 + 12), true, "truncated log: line " + h21_line + " has no line end"},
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
  const pid_t pid = fork();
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
