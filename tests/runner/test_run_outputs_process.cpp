// The run's diagnostic outputs and the signals that must not cost them:
// qd2-test as a child process under SDL's dummy drivers, with a copy of the
// basic cartridge and a settings file in a private folder.
//
// - an output naming a file the run reads or keeps (an earlier run's feedback
//   replay and evidence among them) or another output is refused before the
//   window opens, whatever the path's text;
// - an evidence file --debug could not write (kept as it was) fails the run;
// - an output that cannot be written stops the run at start; one that fails
//   later fails the run;
// - no output waits for a reader: what is not a regular file is refused, and
//   the battery save and the replay are stored before any optional output;
// - SIGHUP ends the run as SIGTERM does, with every file finished;
// - standard streams whose reader went away never kill the run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "cart_basic.h"
#include "cart_basic_sram.h"
#include "runner/runner_test_util.h"
#include "runtime/host_file.h"
#include "support/child_process.h"

#ifndef QD2_TEST_EXE
#error "QD2_TEST_EXE names the qd2-test program"
#endif

namespace {

struct ChildEnd {
  int status = -1;  // exit status; -1 when a signal ended the process
  int signal = 0;   // the signal that ended it
  std::string err;
};

// Where the child's standard output and error go.
enum class Streams {
  kFile,            // a file, read back afterwards
  kReaderGone,      // a pipe whose reader closed before the child started
  kReaderTakesOne,  // a pipe whose reader takes one line and goes (`| head -1`)
};

uint32_t le32(const std::string& s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

class RunOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    env = headless_child_env(dir.path());
    std::filesystem::copy_file(kCart_basic_path, dump());
    write_file(settings(), "[meta]\nsettings_version = 2\n\n[audio]\nvolume = 80\n");  // nothing to migrate
  }

  std::string dump() const { return dir.file(dump_name); }
  std::string settings() const { return dir.file("settings.ini"); }

  // qd2-test with the dump and `args`; `during` runs while it is alive.
  ChildEnd run(std::vector<std::string> args, Streams streams = Streams::kFile,
          const std::function<void(pid_t)>& during = nullptr) {
    args.insert(args.begin(), {exe, dump()});
    ChildExec exec(args, env);
    const std::string err_path = dir.file("stderr.txt");
    std::filesystem::remove(err_path);
    int fds[2] = {-1, -1};
    if (streams != Streams::kFile && pipe(fds) != 0) return ChildEnd{};
    if (streams == Streams::kReaderGone) close(fds[0]);
    pid_t pid = guarded_fork();
    if (pid == 0) {
      int out = streams == Streams::kFile ? open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644) : fds[1];
      int in = open("/dev/null", O_RDONLY);
      dup2(in, 0), dup2(out, 1), dup2(out, 2);
      if (hangup_ignored) signal(SIGHUP, SIG_IGN);  // as nohup starts a program
      exec.exec_in(cwd.empty() ? dir.path() : cwd, fsize_limit);
    }
    if (streams != Streams::kFile) {
      close(fds[1]);
      if (streams == Streams::kReaderTakesOne) {
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n') {
        }
        close(fds[0]);
      }
    }
    if (during) during(pid);
    ChildEnd r;
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    if (streams == Streams::kFile) r.err = read_file(err_path);
    return r;
  }

  // The WAV file's header gives exactly the sound that follows it, and there
  // is some.
  void expect_finished_wav(const std::string& path) {
    const std::string wav = read_file(path);
    ASSERT_GE(wav.size(), 44u) << path;
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(le32(wav, 40), wav.size() - 44) << "the header's data size is the data in the file";
    EXPECT_EQ(le32(wav, 4), le32(wav, 40) + 36);
    EXPECT_GT(le32(wav, 40), 0u);
    EXPECT_EQ(le32(wav, 40) % 4, 0u);
  }

  static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

  // A run with `args` and the extra environment stops with status 1 before
  // the window opens, saying `message` (a frame limit ends a run that is not
  // stopped).
  void expect_stopped_at_start(const std::vector<std::string>& args, const std::map<std::string, std::string>& extra,
                               const std::string& message) {
    const auto saved = env;
    for (const auto& [k, v] : extra) env[k] = v;
    std::vector<std::string> all = {"--max-frames", "2"};
    all.insert(all.end(), args.begin(), args.end());
    const ChildEnd r = run(all);
    env = saved;
    ASSERT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, message)) << r.err;
    EXPECT_FALSE(has(r.err, "[VIDEO]")) << "stopped before the window opens\n" << r.err;
  }

  // A run that must end by itself: one still running after a minute (a
  // wait without end) is killed, and so fails with the signal.
  ChildEnd run_bounded(std::vector<std::string> args, const std::function<void(pid_t)>& during = nullptr) {
    return run(std::move(args), Streams::kFile, [&](pid_t pid) {
      if (during) during(pid);
      if (!child_ended_within(pid, 60000)) kill(pid, SIGKILL);
    });
  }

  // Waits until the child has presented its first picture; false when it
  // ended before.
  bool wait_for_picture(pid_t pid) {
    for (int i = 0; i < 6000; ++i) {
      if (has(read_file(dir.file("stderr.txt")), "[VIDEO] output")) return true;
      if (child_ended_within(pid, 0)) return false;
      usleep(10000);
    }
    return false;
  }

  // Every file in the data folder (but the captured standard error), with
  // its bytes; folders as "<folder>".
  std::map<std::string, std::string> data_files() const {
    std::map<std::string, std::string> out;
    for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) {
      const std::string p = e.path().string();
      if (p == dir.file("stderr.txt")) continue;
      out[p] = e.is_directory() ? "<folder>" : read_file(p);
    }
    return out;
  }

  TempDir dir;
  std::map<std::string, std::string> env;
  std::string exe = QD2_TEST_EXE;  // the program (dump() copies its cartridge)
  std::string dump_name = "basic.bin";  // the dump's copy in the data folder
  std::string cwd;                      // the working folder ("": the data folder)
  rlim_t fsize_limit = 0;
  bool hangup_ignored = false;
};

// An output naming a file the run reads, by any path, or naming another
// output, is refused before the window opens; the file keeps its bytes.
TEST_F(RunOutputs, AnOutputThatIsAnInputOrAnotherOutputIsRefusedBeforeTheWindowOpens) {
  write_file(dir.file("s.txt"), "WAIT 5\nEXIT 0\n");
  write_file(dir.file("dump-ram.txt"), "WAIT 1\nDUMP_RAM " + dump() + "\nEXIT 0\n");
  write_file(dir.file("shot.txt"), "SCREENSHOT settings.ini\nEXIT 0\n");
  ASSERT_EQ(link(dump().c_str(), dir.file("other-name.bin").c_str()), 0);
  ASSERT_EQ(symlink(settings().c_str(), dir.file("settings-link.ini").c_str()), 0);
  const std::string d = dump(), s = settings(), script = dir.file("s.txt"), twice = dir.file("twice.out");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string kept;     // the input that must keep its bytes ("" for two outputs)
    std::string message;  // the refusal
  } cases[] = {
      {"--wav names the dump", {"--wav", d}, {}, d,
       "[startup] the WAV capture " + d + " is the same file as the cartridge dump " + d +
           "; refusing to overwrite it\n"},
      {"--framelog names the dump by a hard link", {"--framelog", dir.file("other-name.bin")}, {}, d,
       "[startup] the frame log " + dir.file("other-name.bin") + " is the same file as the cartridge dump " + d},
      {"--exec-coverage-out names the dump by a relative path", {"--exec-coverage-out", "./basic.bin"}, {}, d,
       "[startup] the execution coverage file ./basic.bin is the same file as the cartridge dump " + d},
      {"--wav names settings.ini through a symbolic link", {"--wav", dir.file("settings-link.ini")}, {}, s,
       "is the same file as the settings file " + s},
      {"--framelog names the input script", {"--framelog", script, "--input-script", script}, {}, script,
       "[startup] the frame log " + script + " is the same file as the input script " + script},
      {"the yield log names the dump", {}, {{"DURAVUR_YIELD_LOG", d}}, d,
       "[startup] the yield log " + d + " is the same file as the cartridge dump"},
      {"the present trace names settings.ini", {}, {{"DURAVUR_PRESENT_TRACE", s}}, s,
       "[startup] the present trace " + s + " is the same file as the settings file"},
      {"the input script's DUMP_RAM names the dump", {"--input-script", dir.file("dump-ram.txt")}, {}, d,
       "[startup] the input script's DUMP_RAM (line 2) " + d + " is the same file as the cartridge dump " + d},
      {"the input script's SCREENSHOT names settings.ini by a relative name",
       {"--input-script", dir.file("shot.txt")}, {}, s,
       "[startup] the input script's SCREENSHOT (line 1) " + s + " is the same file as the settings file " + s},
      {"--wav and --framelog name one new file", {"--wav", twice, "--framelog", twice}, {}, "",
       "[startup] the frame log " + twice + " is the same file as the WAV capture " + twice +
           "; each needs a file of its own\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string before = c.kept.empty() ? "" : read_file(c.kept);
    expect_stopped_at_start(c.args, c.env, c.message);
    if (!c.kept.empty()) {
      EXPECT_EQ(read_file(c.kept), before) << c.kept;
    }
    EXPECT_FALSE(std::filesystem::exists(twice));
  }
  // The same bytes in another file are another file.
  std::filesystem::copy_file(d, dir.file("copy.bin"));
  ChildEnd r = run({"--max-frames", "2", "--wav", dir.file("copy.bin")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r.err, "[audio] WAV capture started: " + dir.file("copy.bin"))) << r.err;
  // A script's SAVE_STATE may name a save-state slot: that is what they are for.
  // (The test cartridge has no boundary to save at: only the start matters.)
  write_file(dir.file("slot.txt"), "WAIT 2\nSAVE_STATE native_save_3.bin\nWAIT 30\nEXIT 0\n");
  r = run({"--max-frames", "4", "--input-script", dir.file("slot.txt")});
  EXPECT_FALSE(has(r.err, "refusing to overwrite")) << r.err;
  EXPECT_TRUE(has(r.err, "[SAVE] queued for the next resumable gameplay boundary: " + dir.file("native_save_3.bin")))
      << r.err;
}

// The file an input script writes is the one its writer writes: a name alone
// in the data folder wherever the run was started, an absolute path or one
// with ".." as written. None may be a file the run reads or keeps: the
// battery save where it is really stored, the slots' thumbnails,
// settings.ini, feedback replays and evidence files (whether or not this run
// records them), another output. Such a script stops the run before the
// window opens and the file keeps its bytes: a valid battery save is never
// replaced by a RAM dump.
TEST_F(RunOutputs, AScriptsFilesAreResolvedAsWrittenAndAreNeverTheRunsOwn) {
  exe = QD2_TEST_SRAM_EXE;
  dump_name = "basic_sram.bin";
  std::filesystem::copy_file(kCart_basic_sram_path, dump());
  const TempDir elsewhere;
  cwd = elsewhere.path();  // started from another folder
  const std::string srm = dir.file("basic_sram.srm"), thumb = dir.file("native_save_4.bin.thumb");
  const std::string replay = dir.file("logs/QD2-feedback.replay"), evidence = dir.file("floor_coverage.toml");
  const std::string save(16384, '\x5A');
  write_file(srm, save);
  write_file(thumb, "GTHUMB1 an earlier slot's picture");
  std::filesystem::create_directories(dir.file("logs"));
  write_file(replay, "DURAVURREPLAY 1\nan earlier session\n");
  write_file(evidence, "format_version = 1\n");
  const std::string up = "../" + std::filesystem::path(dir.path()).filename().string() + "/";
  const std::string refusing = "; refusing to overwrite it\n";
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> args;
    std::string message;
    std::string kept;  // the file that keeps its bytes ("" for none)
    bool save_moved_away;
  } cases[] = {
      {"DUMP_RAM names the battery save by its name", "WAIT 1\nDUMP_RAM basic_sram.srm\nEXIT 0\n", {},
       "[startup] the input script's DUMP_RAM (line 2) " + srm + " is the same file as the cartridge RAM file " + srm +
           refusing,
       srm, false},
      {"DUMP_RAM names the battery save not stored yet", "DUMP_RAM basic_sram.srm\n", {},
       "[startup] the input script's DUMP_RAM (line 1) " + srm + " is the same file as the cartridge RAM file " + srm +
           refusing,
       "", true},
      {"DUMP_VRAM reaches the battery save through ..", "DUMP_VRAM " + up + "basic_sram.srm\n", {},
       "[startup] the input script's DUMP_VRAM (line 1) " + dir.file(up + "basic_sram.srm") +
           " is the same file as the cartridge RAM file " + srm + refusing,
       srm, false},
      {"SCREENSHOT names a slot's thumbnail", "SCREENSHOT native_save_4.bin.thumb\n", {},
       "[startup] the input script's SCREENSHOT (line 1) " + thumb + " is the same file as the save-state thumbnail " +
           thumb + refusing,
       thumb, false},
      {"SAVE_STATE names settings.ini", "SAVE_STATE settings.ini\n", {},
       "[startup] the input script's SAVE_STATE (line 1) " + settings() + " is the same file as the settings file " +
           settings() + refusing,
       settings(), false},
      {"DUMP_RAM names a feedback replay this run does not record", "DUMP_RAM logs/QD2-feedback.replay\n", {},
       "[startup] the input script's DUMP_RAM (line 1) " + replay + " is the same file as the feedback replay " +
           replay + refusing,
       replay, false},
      {"DUMP_VRAM names an evidence file without --debug", "DUMP_VRAM floor_coverage.toml\n", {},
       "[startup] the input script's DUMP_VRAM (line 1) " + evidence + " is the same file as the evidence file " +
           evidence + refusing,
       evidence, false},
      {"SCREENSHOT names the run's WAV capture", "SCREENSHOT cap.wav\n", {"--wav", dir.file("cap.wav")},
       "[startup] the input script's SCREENSHOT (line 1) " + dir.file("cap.wav") +
           " is the same file as the WAV capture " + dir.file("cap.wav") + refusing,
       "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir.file("s.txt"), c.script);
    if (c.save_moved_away) std::filesystem::rename(srm, dir.file("moved.srm"));
    const std::string before = c.kept.empty() ? "" : read_file(c.kept);
    std::vector<std::string> args = {"--input-script", dir.file("s.txt")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    expect_stopped_at_start(args, {}, c.message);
    if (!c.kept.empty()) {
      EXPECT_TRUE(read_file(c.kept) == before) << c.kept << " keeps its bytes";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("cap.wav")));
    if (c.save_moved_away) {
      EXPECT_FALSE(std::filesystem::exists(srm)) << "nothing written in its place";
      std::filesystem::rename(dir.file("moved.srm"), srm);
    }
  }
  // A script's own files: a name alone in the data folder (not the working
  // folder), a path with ".." where it leads. The battery save is loaded,
  // kept, and loaded again by the next start.
  const std::string out = "../" + std::filesystem::path(elsewhere.path()).filename().string() + "/vram.bin";
  write_file(dir.file("s.txt"), "WAIT 1\nDUMP_RAM ram.bin\nDUMP_VRAM " + out + "\nEXIT 0\n");
  for (int start = 0; start < 2; ++start) {
    const ChildEnd r = run({"--max-frames", "30", "--input-script", dir.file("s.txt")});
    ASSERT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, "[SRAM] loaded 16384/16384 bytes from " + srm + "\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[RAMDUMP] wrote " + dir.file("ram.bin") + "\n")) << r.err;
    EXPECT_TRUE(has(r.err, "[VRAMDUMP] wrote " + dir.file(out) + " (")) << r.err;
    EXPECT_EQ(read_file(dir.file("ram.bin")).size(), 65536u);
    EXPECT_EQ(read_file(elsewhere.file("vram.bin")).size(), 65536u);
    EXPECT_FALSE(std::filesystem::exists(elsewhere.file("ram.bin")));
    EXPECT_TRUE(read_file(srm) == save) << "the battery save keeps its bytes";
  }
}

// An output that cannot be written stops the run at start with status 1,
// naming the path and the reason.
TEST_F(RunOutputs, AnOutputThatCannotBeWrittenStopsTheRunAtStart) {
  const std::string missing = dir.file("no-such-folder");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string message;
  } cases[] = {
      {"--wav into a folder", {"--wav", dir.path()}, {},
       "[startup] cannot write the WAV capture " + dir.path() + ": Is a directory\n"},
      {"--wav into a missing folder", {"--wav", missing + "/cap.wav"}, {},
       "[startup] cannot write the WAV capture " + missing + "/cap.wav: No such file or directory\n"},
      {"--framelog into a missing folder", {"--framelog", missing + "/f.log"}, {},
       "[startup] cannot write the frame log " + missing + "/f.log: No such file or directory\n"},
      {"--exec-coverage-out into a missing folder", {"--exec-coverage-out", missing + "/c.txt"}, {},
       "[startup] cannot write the execution coverage file " + missing + "/c.txt: No such file or directory\n"},
      {"the yield log into a missing folder", {}, {{"DURAVUR_YIELD_LOG", missing + "/y.log"}},
       "[startup] cannot write the yield log " + missing + "/y.log: No such file or directory\n"},
      {"the present trace into a missing folder", {},
       {{"DURAVUR_PRESENT_TRACE", missing + "/t.csv"}},
       "[startup] cannot write the present trace " + missing + "/t.csv: No such file or directory\n"},
      {"--mem-write-log into a missing folder", {"--mem-write-log", missing + "/m.log"}, {},
       "[startup] --mem-write-log " + missing + "/m.log cannot be written: this program has no memory-write log\n"},
      {"--mem-write-log into a folder that exists", {"--mem-write-log", dir.file("m.log")}, {},
       "[MEM-WRITE-LOG] failed to arm (spec=" + dir.file("m.log") + ")\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_stopped_at_start(c.args, c.env, c.message);
    EXPECT_FALSE(std::filesystem::exists(missing));
  }
}

// No output waits for a reader. An output that is there already and is not a
// regular file (a FIFO, with or without a reader, reached by its name or a
// link; a device) stops the run with status 1 before the window opens; a
// script's SCREENSHOT, DUMP_RAM or DUMP_VRAM at a FIFO fails with the
// directive's line, and the run ends by itself with the script's failure
// status. The FIFO stays a FIFO.
TEST_F(RunOutputs, AnOutputThatIsNotARegularFileIsRefusedAndNothingWaitsForAReader) {
  const std::string fifo = dir.file("w.fifo"), link = dir.file("link.out");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(dir.file("p.fm.s16").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(dir.file("cA.wav").c_str(), 0644), 0);
  ASSERT_EQ(symlink(fifo.c_str(), link.c_str()), 0);
  const std::string refused = ": not a regular file (a FIFO)\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string message;
    bool reader = false;  // something holds the FIFO open for reading
  } cases[] = {
      {"--wav", {"--wav", fifo}, {}, "[startup] cannot write the WAV capture " + fifo + refused},
      {"--wav with a reader", {"--wav", fifo}, {}, "[startup] cannot write the WAV capture " + fifo + refused, true},
      {"--wav through a link", {"--wav", link}, {}, "[startup] cannot write the WAV capture " + link + refused},
      {"--wav at a device", {"--wav", "/dev/full"}, {},
       "[startup] cannot write the WAV capture /dev/full: not a regular file (a character device)\n"},
      {"--framelog", {"--framelog", fifo}, {}, "[startup] cannot write the frame log " + fifo + refused},
      {"--exec-coverage-out", {"--exec-coverage-out", fifo}, {},
       "[startup] cannot write the execution coverage file " + fifo + refused},
      {"the frame statistics", {}, {{"DURAVUR_FRAME_STATS", fifo}},
       "[startup] cannot write the frame statistics file " + fifo + refused},
      {"the screenshot at exit", {}, {{"DURAVUR_SCREENSHOT_AT_EXIT", "w.fifo"}},
       "[startup] cannot write the screenshot at exit " + fifo + refused},
      {"the yield log", {}, {{"DURAVUR_YIELD_LOG", fifo}}, "[startup] cannot write the yield log " + fifo + refused},
      {"the present trace", {}, {{"DURAVUR_PRESENT_TRACE", fifo}},
       "[startup] cannot write the present trace " + fifo + refused},
      {"the pre-resample dump", {}, {{"DURAVUR_AUDIO_PREDRC", dir.file("p")}},
       "[startup] cannot write the pre-resample dump " + dir.file("p.fm.s16") + refused},
      {"the per-chip dump", {}, {{"DURAVUR_AUDIO_CHIPDUMP", dir.file("c")}},
       "[startup] cannot write the per-chip dump " + dir.file("cA.wav") + refused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int reader = c.reader ? open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    const auto saved = env;
    for (const auto& [k, v] : c.env) env[k] = v;
    std::vector<std::string> args = {"--max-frames", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ChildEnd r = run_bounded(args);
    env = saved;
    if (reader >= 0) close(reader);
    ASSERT_EQ(r.signal, 0) << "still waiting after a minute\n" << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_FALSE(has(r.err, "[VIDEO]")) << "stopped before the window opens\n" << r.err;
  }
  // A script's files are judged when it writes them.
  struct Directive {
    const char* what;
    std::string script;
    std::string said;
  } directives[] = {
      {"SCREENSHOT", "WAIT 2\nSCREENSHOT w.fifo\nEXIT 0\n",
       "[SCREENSHOT] failed to write " + fifo + refused + "[input_script] line 2: SCREENSHOT w.fifo was not written\n"},
      {"SCREENSHOT through a link", "WAIT 2\nSCREENSHOT link.out\nEXIT 0\n",
       "[SCREENSHOT] failed to write " + link + refused},
      {"DUMP_RAM", "WAIT 2\nDUMP_RAM w.fifo\nEXIT 0\n",
       "[RAMDUMP] failed to open " + fifo + ": it is a FIFO, not a regular file; left untouched\n"
       "[input_script] line 2: DUMP_RAM " + fifo + " was not written\n"},
      {"DUMP_VRAM", "WAIT 2\nDUMP_VRAM w.fifo\nEXIT 0\n",
       "[VRAMDUMP] failed to open " + fifo + ": it is a FIFO, not a regular file; left untouched\n"
       "[input_script] line 2: DUMP_VRAM " + fifo + " was not written\n"},
  };
  for (const Directive& d : directives) {
    SCOPED_TRACE(d.what);
    write_file(dir.file("s.txt"), d.script);
    const ChildEnd r = run_bounded({"--max-frames", "600", "--input-script", dir.file("s.txt")});
    ASSERT_EQ(r.signal, 0) << "still waiting after a minute\n" << r.err;
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_TRUE(has(r.err, d.said)) << r.err;
    EXPECT_TRUE(has(r.err, "[input_script] 1 directive(s) failed (the first on line 2); the run ends with status 3\n"))
        << r.err;
  }
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The end of a run stores the battery save and closes the feedback replay
// before it writes any optional output, and no output waits: a FIFO put at
// the frame statistics file's name during the run is refused at the end
// (status 2, naming it), after the battery save was stored, and the replay
// is whole. Whether the run ends by its script or by SIGTERM.
TEST_F(RunOutputs, TheBatterySaveAndTheReplayAreStoredBeforeTheOptionalOutputs) {
  exe = QD2_TEST_SRAM_EXE;
  dump_name = "basic_sram.bin";
  std::filesystem::copy_file(kCart_basic_sram_path, dump());
  const std::string stats = dir.file("stats.csv"), srm = dir.file("basic_sram.srm");
  const std::string replay = dir.file("logs/QD2-feedback.replay");
  env["DURAVUR_FRAME_STATS"] = stats;
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "script EXIT");
    std::filesystem::remove(stats);
    std::filesystem::remove(srm);
    write_file(dir.file("s.txt"),
               // Written once, just before the end: stored by the end alone.
               std::string("WAIT 240\nWRITE_RAM8 A130F1 01\nWRITE_RAM8 200003 A5\n") +
                   (by_signal ? "WAIT 100000\n" : "EXIT 0\n"));
    bool made = false, signalled = false;
    const ChildEnd r = run_bounded({"--debug", "--input-script", dir.file("s.txt")}, [&](pid_t pid) {
      if (!wait_for_picture(pid)) return;
      made = mkfifo(stats.c_str(), 0644) == 0;
      if (!by_signal) return;
      for (int i = 0; i < 6000 && !has(read_file(dir.file("stderr.txt")), "($200003=$A5)"); ++i) usleep(10000);
      signalled = kill(pid, SIGTERM) == 0;
    });
    ASSERT_TRUE(made) << r.err;
    ASSERT_EQ(r.signal, 0) << "still waiting after a minute\n" << r.err;
    EXPECT_EQ(by_signal, signalled) << r.err;
    EXPECT_EQ(r.status, 2) << r.err;
    expect_lines_in_order(r.err, {"[SRAM] flushed 16384 bytes to " + srm + "\n",
                                  "[FRAME-STATS] cannot write " + stats + "\n",
                                  "[diagnostics] the frame statistics file " + stats +
                                      " was not written in full; the run ends with status 2\n"});
    const std::string saved = read_file(srm);
    ASSERT_EQ(saved.size(), 16384u) << r.err;
    EXPECT_EQ(saved[3], char(0xA5)) << "the last write is stored";
    EXPECT_TRUE(has(read_file(replay), "\nE ")) << "the replay is whole";
  }
}

// A script never replaces the run's own files, whatever the folders hold
// when it starts: in a fresh data folder (no logs/ yet) and with logs/ there,
// a DUMP_RAM or SCREENSHOT at the feedback replay or its attachment, by any
// form of the path, stops the run before the window opens, and the next
// --debug run records as ever. A name that only becomes the replay's during
// the run (a link made meanwhile) is judged when the directive writes (a
// SAVE_STATE when it is handed on): the directive fails with its line and the
// replay stays whole. So it is in a run that records nothing, for the earlier
// run's replay and evidence files.
TEST_F(RunOutputs, AScriptNeverWritesTheRunsOwnFilesInAnyFolderState) {
  const std::string logs = dir.file("logs"), replay = logs + "/QD2-feedback.replay";
  const std::string refusing = "; refusing to overwrite it\n";
  struct Case {
    const char* what;
    std::string directive;
    std::string owner;  // what the refusal names
  } cases[] = {
      {"DUMP_RAM at the replay", "DUMP_RAM logs/QD2-feedback.replay", "the feedback replay " + replay},
      {"SCREENSHOT at its attachment", "SCREENSHOT logs/QD2-feedback.replay.sav",
       "the feedback replay attachment file " + replay + ".sav"},
      {"DUMP_VRAM with a doubled slash", "DUMP_VRAM logs//QD2-feedback.replay", "the feedback replay " + replay},
      {"DUMP_RAM through ..", "DUMP_RAM " + dir.file("logs/../logs/QD2-feedback.replay"),
       "the feedback replay " + replay},
  };
  for (const bool logs_there : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (logs_there ? ", logs/ there" : ", no logs/ yet"));
      std::filesystem::remove_all(logs);
      if (logs_there) std::filesystem::create_directories(logs);
      write_file(dir.file("s.txt"), "WAIT 5\n" + c.directive + "\nEXIT 0\n");
      const ChildEnd r = run_bounded({"--debug", "--input-script", dir.file("s.txt")});
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_TRUE(has(r.err, " (line 2) ")) << r.err;
      EXPECT_TRUE(has(r.err, " is the same file as " + c.owner + refusing)) << r.err;
      EXPECT_FALSE(has(r.err, "[VIDEO]")) << r.err;
      const ChildEnd next = run_bounded({"--debug", "--max-frames", "3"});
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_TRUE(has(read_file(replay), "\nE 3\n")) << next.err;
    }
  }
  // A link made during the run turns a new name into the replay's folder.
  std::filesystem::remove_all(logs);
  write_file(dir.file("s.txt"),
             "WAIT 240\nDUMP_RAM later/QD2-feedback.replay\nSCREENSHOT later/QD2-feedback.replay.sav\nWAIT 1\n"
             "SAVE_STATE " + dir.file("later/QD2-feedback.replay") + "\nEXIT 0\n");
  bool linked = false;
  const ChildEnd r = run_bounded({"--debug", "--input-script", dir.file("s.txt")}, [&](pid_t pid) {
    linked = wait_for_picture(pid) && symlink("logs", dir.file("later").c_str()) == 0;
  });
  ASSERT_TRUE(linked) << r.err;
  EXPECT_EQ(r.status, 3) << r.err;
  expect_lines_in_order(r.err, {"[input_script] line 2: DUMP_RAM " + dir.file("later/QD2-feedback.replay") +
                                    " was not written: it is the same file as the feedback replay " + replay +
                                    refusing,
                                "[input_script] line 3: SCREENSHOT " + dir.file("later/QD2-feedback.replay.sav") +
                                    " was not written: it is the same file as the feedback replay attachment file " +
                                    replay + ".sav" + refusing,
                                "[input_script] line 5: SAVE_STATE " + dir.file("later/QD2-feedback.replay") +
                                    " was not written: it is the same file as the feedback replay " + replay +
                                    refusing});
  EXPECT_FALSE(has(r.err, "[RAMDUMP] wrote")) << r.err;
  EXPECT_FALSE(has(r.err, "[SCREENSHOT] wrote")) << r.err;
  EXPECT_FALSE(has(r.err, "[SAVE] queued")) << r.err;
  EXPECT_TRUE(has(read_file(replay), "\nE ")) << "the replay is whole";
  EXPECT_NE(read_file(replay + ".sav").rfind("\x89PNG", 0), 0u) << "the attachment is the recorder's";
  const ChildEnd next = run_bounded({"--debug", "--max-frames", "3"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_FALSE(has(next.err, "not a file this recorder wrote")) << next.err;
  // A run that records nothing keeps the earlier run's replay and evidence
  // alike: a link to the data folder made during the run reaches them.
  const std::string floor = dir.file("floor_coverage.toml"), misses = dir.file("dispatch_misses.toml");
  const std::string here = dir.file("here");
  write_file(dir.file("s.txt"),
             "WAIT 240\nDUMP_VRAM here/floor_coverage.toml\nSCREENSHOT here/logs/QD2-feedback.replay\nWAIT 1\n"
             "SAVE_STATE " + here + "/dispatch_misses.toml\nEXIT 0\n");
  const std::string kept[] = {replay, floor, misses};
  std::map<std::string, std::string> before;
  for (const std::string& f : kept) before[f] = read_file(f);
  const ChildEnd plain = run_bounded({"--input-script", dir.file("s.txt")}, [&](pid_t pid) {
    linked = wait_for_picture(pid) && symlink(".", here.c_str()) == 0;
  });
  ASSERT_TRUE(linked) << plain.err;
  EXPECT_EQ(plain.status, 3) << plain.err;
  expect_lines_in_order(plain.err, {"[input_script] line 2: DUMP_VRAM " + here + "/floor_coverage.toml" +
                                        " was not written: it is the same file as the evidence file " + floor +
                                        refusing,
                                    "[input_script] line 3: SCREENSHOT " + here + "/logs/QD2-feedback.replay" +
                                        " was not written: it is the same file as the feedback replay " + replay +
                                        refusing,
                                    "[input_script] line 5: SAVE_STATE " + here + "/dispatch_misses.toml" +
                                        " was not written: it is the same file as the evidence file " + misses +
                                        refusing});
  for (const std::string& f : kept) EXPECT_TRUE(read_file(f) == before[f]) << f << " keeps its bytes";
}

// The files --debug and --replay-diagnostic own are outputs and inputs like
// the options' files: the feedback replay with its side files and earlier
// generations, the evidence files, a played replay's side files and its
// scratch state files. An option naming one of them stops the run before the
// window opens, and nothing is written.
TEST_F(RunOutputs, TheReplayAndEvidenceFilesAreComparedWithTheOptionsFiles) {
  ChildEnd first = run({"--debug", "--max-frames", "3"});
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string r = dir.file("logs/QD2-feedback.replay");
  ASSERT_TRUE(std::filesystem::exists(r)) << first.err;
  ASSERT_TRUE(std::filesystem::exists(dir.file("floor_coverage.toml"))) << first.err;
  const std::string own = "; each needs a file of its own\n", read = "; refusing to overwrite it\n";
  const std::string diagnostics_on = "[meta]\nsettings_version = 2\n\n[mods.diagnostics]\nenabled = 1\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string settings;  // settings.ini for the case ("" keeps the fixture's)
    std::string message;
  } cases[] = {
      {"--debug --wav names the feedback replay", {"--debug", "--wav", r}, "",
       "[startup] the WAV capture " + r + " is the same file as the feedback replay " + r + own},
      {"--debug --framelog names its attachment file", {"--debug", "--framelog", r + ".sav"}, "",
       "[startup] the frame log " + r + ".sav is the same file as the feedback replay attachment file " + r +
           ".sav" + own},
      {"--debug --framelog names an earlier generation not there yet",
       {"--debug", "--framelog", r + ".previous-2.config.ini"}, "",
       "[startup] the frame log " + r + ".previous-2.config.ini is the same file as the earlier feedback replay "
       "settings file " + r + ".previous-2.config.ini" + own},
      {"the diagnostics setting records too", {"--wav", r}, diagnostics_on,
       "[startup] the WAV capture " + r + " is the same file as the feedback replay " + r + own},
      {"--debug --exec-coverage-out names an evidence file",
       {"--debug", "--exec-coverage-out", "./floor_coverage.toml"}, "",
       "[startup] the execution coverage file ./floor_coverage.toml is the same file as the evidence file " +
           dir.file("floor_coverage.toml") + own},
      {"--debug --framelog names an earlier build's evidence file",
       {"--debug", "--framelog", dir.file("dispatch_misses.prev.toml")}, "",
       "[startup] the frame log " + dir.file("dispatch_misses.prev.toml") +
           " is the same file as the earlier build's evidence file " + dir.file("dispatch_misses.prev.toml") + own},
      {"a played replay's attachment file", {"--replay-diagnostic", r, "--framelog", r + ".sav"}, "",
       "[startup] the frame log " + r + ".sav is the same file as the replay attachment file " + r + ".sav" + read},
      {"a played replay's settings file", {"--replay-diagnostic", r, "--framelog", r + ".config.ini"}, "",
       "[startup] the frame log " + r + ".config.ini is the same file as the replay settings file " + r +
           ".config.ini" + read},
      {"a played replay's mods file", {"--replay-diagnostic", r, "--wav", r + ".mods.txt"}, "",
       "[startup] the WAV capture " + r + ".mods.txt is the same file as the replay mods file " + r + ".mods.txt" +
           read},
      {"a played replay's scratch state file",
       {"--replay-diagnostic", r, "--framelog", dir.file("replay-saved-state.bin")}, "",
       "[startup] the frame log " + dir.file("replay-saved-state.bin") +
           " is the same file as the replay scratch state file " + dir.file("replay-saved-state.bin") + own},
  };
  const std::string fixture_settings = read_file(settings());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(settings(), c.settings.empty() ? fixture_settings : c.settings);
    const auto before = data_files();
    expect_stopped_at_start(c.args, {}, c.message);
    EXPECT_TRUE(data_files() == before) << "nothing is written";
  }
  // Without --debug (and without the setting) the replay is still the one
  // the next --debug run carries on, even when it is not there yet.
  write_file(settings(), fixture_settings);
  std::filesystem::remove(r);
  expect_stopped_at_start({"--framelog", r}, {},
                          "[startup] the frame log " + r + " is the same file as the feedback replay " + r + read);
  EXPECT_FALSE(std::filesystem::exists(r));
}

// How a run records: an earlier run's files are its own outputs when it
// records them, else files it keeps.
struct Recording {
  const char* name;
  std::vector<std::string> args;
  bool diagnostics_setting;
  bool replay, evidence;  // what the run records
};
const Recording kRecordings[] = {
    {"NotRecording", {}, false, false, false},
    {"Debug", {"--debug"}, false, true, true},
    {"DiagnosticsSetting", {}, true, true, false},
};

void PrintTo(const Recording& r, std::ostream* os) { *os << r.name; }

class RunOutputsRecording : public RunOutputs, public ::testing::WithParamInterface<Recording> {};

// An earlier run's feedback replay (with its side files) and evidence files
// are kept for a report and carried on by the next --debug run. No output an
// option or the environment names may be one of them, by its name, a hard
// link or a symbolic link at the output's name, whether or not this run
// records them: the run stops with status 1 before the window opens, naming
// the output's file and what it is; nothing is written, and the next --debug
// run records as ever.
TEST_P(RunOutputsRecording, NoOutputReplacesAnEarlierRunsReplayOrEvidence) {
  const Recording& rec = GetParam();
  ASSERT_EQ(run({"--debug", "--max-frames", "3"}).status, 0);
  const std::string r = dir.file("logs/QD2-feedback.replay"), floor = dir.file("floor_coverage.toml");
  ASSERT_TRUE(std::filesystem::exists(r + ".config.ini"));
  ASSERT_EQ(link((r + ".config.ini").c_str(), dir.file("report.config.ini").c_str()), 0);
  struct Target {
    const char* what;  // what the refusal calls it
    std::string file;  // the run's file
    std::string name;  // the name the output is given (or links to)
    bool replay;       // a feedback replay's file (else an evidence file)
  } targets[] = {
      {"feedback replay", r, r, true},
      {"feedback replay settings file", r + ".config.ini", dir.file("report.config.ini"), true},  // a hard link
      {"evidence file", floor, floor, false},
  };
  // How an output is asked for: `name` goes to the option or variable; a
  // derived file name (a suffix, a fixed name) is made a link to the target.
  using Ask = std::function<void(const std::string& name, std::vector<std::string>* args,
                                 std::map<std::string, std::string>* env)>;
  const auto option = [](const char* flag) -> Ask {
    return [flag](const std::string& name, std::vector<std::string>* args, std::map<std::string, std::string>*) {
      args->insert(args->end(), {flag, name});
    };
  };
  const auto variable = [](const char* key) -> Ask {
    return [key](const std::string& name, std::vector<std::string>*, std::map<std::string, std::string>* env) {
      (*env)[key] = name;
    };
  };
  const std::string stem = dir.file("out");
  struct Output {
    const char* what;
    Ask ask;
    std::string linked;  // the output's file, made a link to the target ("": the name itself)
  } outputs[] = {
      {"WAV capture", option("--wav"), ""},
      {"frame log", option("--framelog"), ""},
      {"execution coverage file", option("--exec-coverage-out"), ""},
      {"frame statistics file", variable("DURAVUR_FRAME_STATS"), ""},
      {"screenshot at exit", variable("DURAVUR_SCREENSHOT_AT_EXIT"), ""},
      {"HD capture",
       [](const std::string& name, std::vector<std::string>*, std::map<std::string, std::string>* env) {
         (*env)["DURAVUR_HD_CAPTURE"] = name;
         (*env)["DURAVUR_HD_VERIFY_AT"] = "10";
       },
       ""},
      {"present trace", variable("DURAVUR_PRESENT_TRACE"), ""},
      {"yield log", variable("DURAVUR_YIELD_LOG"), ""},
      {"yield log", [](const std::string&, std::vector<std::string>* args,
                       std::map<std::string, std::string>*) { args->push_back("--yield-log"); },
       dir.file("yield_log_native.log")},
      {"pre-resample dump", variable("DURAVUR_AUDIO_PREDRC"), stem + ".fm.s16"},
      {"per-chip dump", variable("DURAVUR_AUDIO_CHIPDUMP"), stem + "A.wav"},
      {"window capture",
       [](const std::string& name, std::vector<std::string>*, std::map<std::string, std::string>* env) {
         (*env)["DURAVUR_WINDOW_CAPTURE_FRAMES"] = "5";
         (*env)["DURAVUR_WINDOW_CAPTURE_PREFIX"] = name;
       },
       stem + "-5.png"},
  };
  const std::string fixture_settings = read_file(settings());
  if (rec.diagnostics_setting)
    write_file(settings(), "[meta]\nsettings_version = 2\n\n[mods.diagnostics]\nenabled = 1\n");
  for (const Output& out : outputs) {
    for (const Target& t : targets) {
      SCOPED_TRACE(std::string(out.what) + " at " + t.name);
      if (!out.linked.empty()) {
        ASSERT_EQ(symlink(t.name.c_str(), out.linked.c_str()), 0);
      }
      std::vector<std::string> args = rec.args;
      std::map<std::string, std::string> extra;
      out.ask(out.linked.empty() ? t.name : stem, &args, &extra);
      const bool own = t.replay ? rec.replay : rec.evidence;
      const auto before = data_files();
      expect_stopped_at_start(args, extra,
                              "[startup] the " + std::string(out.what) + " " +
                                  (out.linked.empty() ? t.name : out.linked) + " is the same file as the " + t.what +
                                  " " + t.file +
                                  (own ? "; each needs a file of its own\n" : "; refusing to overwrite it\n"));
      EXPECT_TRUE(data_files() == before) << "nothing is written";
      if (!out.linked.empty()) std::filesystem::remove(out.linked);
    }
  }
  write_file(settings(), fixture_settings);
  const ChildEnd next = run({"--debug", "--max-frames", "3"});
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_FALSE(has(next.err, "not a file this recorder wrote")) << next.err;
  EXPECT_TRUE(has(read_file(r), "\nE 3\n")) << next.err;
}

INSTANTIATE_TEST_SUITE_P(Runs, RunOutputsRecording, ::testing::ValuesIn(kRecordings),
                         [](const ::testing::TestParamInfo<Recording>& info) { return std::string(info.param.name); });

// A feedback replay that --debug asks for and that cannot be written stops
// the run at start with status 1, naming the replay and the reason; nothing
// is written. The diagnostics setting alone records when it can and the game
// goes on.
TEST_F(RunOutputs, AFeedbackReplayThatCannotBeWrittenStopsTheRunAtStart) {
  const std::string logs = dir.file("logs"), r = logs + "/QD2-feedback.replay";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string message;
  } cases[] = {
      {"logs is a plain file", [&] { write_file(logs, "not a folder"); },
       "[startup] cannot write the feedback replay " + r + ": Not a directory\n"},
      {"an earlier generation's name is a folder",
       [&] { std::filesystem::create_directories(r + ".previous-2"); },
       "[startup] cannot write the feedback replay " + r + ": " + r +
           ".previous-2 is not a file this recorder wrote; it is left as it is: move or rename it to record a "
           "replay\n"},
      {"the replay's name holds someone's notes",
       [&] {
         std::filesystem::create_directories(logs);
         write_file(r, "my notes\n");
       },
       "[startup] cannot write the feedback replay " + r + ": " + r +
           " is not a file this recorder wrote; it is left as it is: move or rename it to record a replay\n"},
      {"a side file holds someone's notes",
       [&] {
         std::filesystem::create_directories(logs);
         write_file(r + ".config.ini", "my notes\n");
       },
       "[startup] cannot write the feedback replay " + r + ": " + r +
           ".config.ini is not a file this recorder wrote; it is left as it is: move or rename it to record a "
           "replay\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(logs);
    c.prepare();
    const auto before = data_files();
    expect_stopped_at_start({"--debug"}, {}, c.message);
    EXPECT_TRUE(data_files() == before) << "nothing is written";
    EXPECT_FALSE(std::filesystem::exists(dir.file("dispatch_misses.toml")));
  }
  // The setting alone: the recording fails, said with the reason, the run goes on.
  std::filesystem::remove_all(logs);
  write_file(logs, "not a folder");
  write_file(settings(), "[meta]\nsettings_version = 2\n\n[mods.diagnostics]\nenabled = 1\n");
  ChildEnd r2 = run({"--max-frames", "3"});
  EXPECT_EQ(r2.status, 0) << r2.err;
  EXPECT_TRUE(has(r2.err, "[feedback-replay] cannot create " + logs + ": Not a directory\n")) << r2.err;
  EXPECT_TRUE(has(r2.err, "[feedback-replay] " + r + ": cannot create logs directory\n")) << r2.err;
  EXPECT_EQ(read_file(logs), "not a folder");
  // A missing logs folder is made.
  std::filesystem::remove(logs);
  ChildEnd made = run({"--debug", "--max-frames", "3"});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_TRUE(std::filesystem::exists(r)) << made.err;
}

// What the recorder itself left in logs/ never stops the next --debug run:
// the side files of a replay moved away to go with a report, the files of a
// run killed as it started, and a replay cut short by a full disk are moved
// on as the earlier copy, byte for byte, and the new replay is recorded. The
// cartridge has cartridge RAM: the attachment file holds it.
TEST_F(RunOutputs, WhatTheRecorderLeftIsMovedOnByTheNextRecording) {
  exe = QD2_TEST_SRAM_EXE;
  std::filesystem::copy_file(kCart_basic_sram_path, dump(), std::filesystem::copy_options::overwrite_existing);
  const std::string logs = dir.file("logs"), r = logs + "/QD2-feedback.replay";
  struct Case {
    const char* what;
    std::function<void()> leave;
  } cases[] = {
      {"a replay moved away to attach it to a report",
       [&] {
         ASSERT_EQ(run({"--debug", "--max-frames", "3"}).status, 0);
         std::filesystem::rename(r, dir.file("report.replay"));
       }},
      {"a run killed as it started",
       [&] {
         // Killed once the writer has made the log, before it wrote a line.
         run({"--debug", "--max-frames", "100000"}, Streams::kFile, [&](pid_t pid) {
           for (int i = 0; i < 20000 && !std::filesystem::exists(r); ++i) usleep(500);
           kill(pid, SIGKILL);
         });
         ASSERT_TRUE(std::filesystem::exists(r));
         // A busy machine may have let the writer flush its header first:
         // the log is what a kill before that leaves, an empty file.
         std::filesystem::resize_file(r, 0);
       }},
      {"a disk that filled up",
       [&] {
         fsize_limit = 4096;
         run({"--debug", "--max-frames", "120", "--turbo"});
         fsize_limit = 0;
         ASSERT_FALSE(has(read_file(r), "\nE ")) << "the recording was cut short";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(logs);
    c.leave();
    std::map<std::string, std::string> left;
    for (const char* suffix : {"", ".sav", ".config.ini", ".mods.txt"})
      if (std::filesystem::exists(r + suffix)) left[suffix] = read_file(r + suffix);
    ASSERT_FALSE(left.empty());
    const ChildEnd next = run({"--debug", "--max-frames", "3"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_FALSE(has(next.err, "cannot write the feedback replay")) << next.err;
    EXPECT_TRUE(has(read_file(r), "\nE 3\n")) << "the new replay is whole";
    for (const auto& [suffix, bytes] : left) {
      EXPECT_EQ(read_file(r + ".previous-1" + suffix), bytes) << "moved on: " << suffix;
    }
    EXPECT_EQ(std::filesystem::exists(r + ".previous-1"), left.count("") == 1);
  }
}

// --debug with evidence from another build that cannot be moved aside (its
// ".prev.toml" name is a folder): the file is kept as it is and that is
// said; the other evidence files are written. A final write that fails is
// said once; both fail the run (status 2, naming the first file and
// counting the other).
TEST_F(RunOutputs, AnotherBuildsEvidenceThatCannotBeMovedAsideIsKept) {
  const std::string other =
      "# build_id:       exe=00000001 rom=00000002\n# sessions:       4\nformat_version = 1\n\n[functions]\n"
      "extra = [\n  0x000100,\n  0x000200,\n]\n";
  write_file(dir.file("floor_coverage.toml"), other);
  std::filesystem::create_directories(dir.file("floor_coverage.prev.toml"));
  // A link to nothing: every write of this file fails.
  ASSERT_EQ(symlink(dir.file("nowhere/dispatch_misses.toml").c_str(), dir.file("dispatch_misses.toml").c_str()), 0);
  const ChildEnd r = run({"--debug", "--max-frames", "3"});
  ASSERT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[diagnostics] the evidence file " + dir.file("dispatch_misses.toml") +
                             " and 1 more output(s) were not written in full; the run ends with status 2\n"))
      << r.err;
  EXPECT_TRUE(has(r.err, "[evidence] floor_coverage.toml: written by a different build (exe=00000001 rom=00000002); "
                         "cannot move its 2 entries to floor_coverage.prev.toml (Is a directory); the file is kept as "
                         "it is and gets no evidence this session\n"))
      << r.err;
  EXPECT_EQ(read_file(dir.file("floor_coverage.toml")), other);
  EXPECT_TRUE(std::filesystem::is_empty(dir.file("floor_coverage.prev.toml")));
  EXPECT_TRUE(has(read_file(dir.file("interior_label_misses.toml")), "# sessions:       1\n"));
  const std::string final_write = "[evidence] final write of " + dir.file("dispatch_misses.toml") + " failed";
  const size_t first = r.err.find(final_write);
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(final_write, first + 1), std::string::npos) << "said once\n" << r.err;
}

// --debug with an evidence file larger than any the program writes (sparse,
// so it costs no disk): standard error names it with its size once and says
// it gets no evidence; it is left as it is, the other evidence files are
// written, and the run ends with status 2, naming the file not written.
TEST_F(RunOutputs, EvidenceOverItsBoundIsToldOnceAndLeftAlone) {
  const std::string floor = dir.file("floor_coverage.toml");
  const uint64_t size = uint64_t(1) << 30;
  write_file(floor, "format_version = 1\n");
  std::filesystem::resize_file(floor, size);
  struct stat before {};
  ASSERT_EQ(stat(floor.c_str(), &before), 0);
  const ChildEnd r = run({"--debug", "--max-frames", "3"});
  ASSERT_EQ(r.signal, 0) << r.err;
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[diagnostics] the evidence file " + floor +
                             " was not written in full; the run ends with status 2\n"))
      << r.err;
  const std::string told = "[file] " + floor + ": it is " + std::to_string(size) +
                           " bytes, more than this program reads there (" + std::to_string(kReadMaxEvidence) +
                           "); it was not read\n";
  const std::string kept = "[evidence] floor_coverage.toml cannot be read (too large); the file is kept as it is "
                           "and gets no evidence this session\n";
  for (const std::string& line : {told, kept}) {
    const size_t first = r.err.find(line);
    EXPECT_NE(first, std::string::npos) << line << r.err;
    EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << "said once\n" << r.err;
  }
  struct stat after {};
  ASSERT_EQ(stat(floor.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
  EXPECT_EQ(uint64_t(after.st_size), size);
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))  // not parked, moved aside or replaced
    EXPECT_TRUE(e.path() == floor || e.path().filename().string().rfind("floor_coverage", 0) != 0) << e.path();
  EXPECT_TRUE(has(read_file(dir.file("dispatch_misses.toml")), "# sessions:       1\n"));
}

// --debug with something in an evidence file's place that this run cannot
// write its evidence to (a folder, a FIFO, another game's file that cannot
// be parked, which keeps every file from this run's evidence): it is kept as
// it is, said once at start, and the run ends with status 2, naming the
// evidence file not written (the first, and how many more). The files that
// can be written are.
TEST_F(RunOutputs, AnEvidenceFileThatCannotBeWrittenFailsTheRun) {
  const std::string floor = dir.file("floor_coverage.toml"), misses = dir.file("dispatch_misses.toml");
  const std::string other_game = "# game:           OTHER (Other Game)\nformat_version = 1\n";
  const std::string kept = "; the file is kept as it is and gets no evidence this session\n";
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string said;    // at start, once
    std::string failed;  // at the end
    bool others_written;
  } cases[] = {
      {"a folder in its place", [&] { ASSERT_TRUE(std::filesystem::create_directory(floor)); },
       "[evidence] floor_coverage.toml cannot be read (not a regular file (a directory))" + kept,
       "[diagnostics] the evidence file " + floor + " was not written in full; the run ends with status 2\n", true},
      {"a FIFO in its place", [&] { ASSERT_EQ(mkfifo(floor.c_str(), 0644), 0); },
       "[evidence] floor_coverage.toml cannot be read (not a regular file (a FIFO))" + kept,
       "[diagnostics] the evidence file " + floor + " was not written in full; the run ends with status 2\n", true},
      {"another game's file that cannot be parked",
       [&] {
         write_file(floor, other_game);
         write_file(dir.file("floor_coverage.OTHER.toml"), other_game);
       },
       "[evidence] floor_coverage.toml belongs to OTHER and cannot be parked as floor_coverage.OTHER.toml (that "
       "file already exists); it is left alone and no evidence is written this session\n",
       "[diagnostics] the evidence file " + misses +
           " and 3 more output(s) were not written in full; the run ends with status 2\n",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
      if (e.path().extension() == ".toml") std::filesystem::remove_all(e.path());
    c.prepare();
    struct stat before {};
    ASSERT_EQ(lstat(floor.c_str(), &before), 0);
    const std::string bytes = S_ISREG(before.st_mode) ? read_file(floor) : "";
    const ChildEnd r = run_bounded({"--debug", "--max-frames", "3"});
    ASSERT_EQ(r.signal, 0) << "still waiting after a minute\n" << r.err;
    EXPECT_EQ(r.status, 2) << r.err;
    const size_t first = r.err.find(c.said);
    EXPECT_NE(first, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find(c.said, first + 1), std::string::npos) << "said once\n" << r.err;
    EXPECT_TRUE(has(r.err, c.failed)) << r.err;
    struct stat after {};
    ASSERT_EQ(lstat(floor.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    if (S_ISREG(before.st_mode)) {
      EXPECT_EQ(read_file(floor), bytes);
    }
    if (S_ISDIR(before.st_mode)) {
      EXPECT_TRUE(std::filesystem::is_empty(floor));
    }
    EXPECT_EQ(has(read_file(misses), "# sessions:       1\n"), c.others_written) << r.err;
  }
}

// An output that fails during the run (a disk that fills up: the file-size
// limit, which also raises SIGXFSZ; the captured standard error stays
// within it) fails the run: status 2 after the output's own message, never
// an end by the signal.
TEST_F(RunOutputs, AnOutputThatFailsDuringTheRunFailsTheRun) {
  const std::string wav = dir.file("cap.wav"), log = dir.file("frames.log");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    rlim_t fsize_limit;
    int status;
    std::string message;
  } cases[] = {
      {"--wav past the file-size limit", {"--wav", wav}, {}, 32768, 2, "[audio] WAV capture write failed\n"},
      {"--framelog past the file-size limit", {"--framelog", log}, {}, 4096, 2,
       "[framelog] cannot write " + log + "\n"},
      {"--wav with room enough", {"--wav", wav}, {}, 0, 0, "[audio] WAV capture stopped: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto saved = env;
    for (auto& [k, v] : c.env) env[k] = v;
    fsize_limit = c.fsize_limit;
    std::filesystem::remove(wav);
    std::vector<std::string> args = {"--max-frames", "30", "--turbo"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    ChildEnd r = run(args);
    env = saved;
    ASSERT_EQ(r.signal, 0) << "ended by a signal, not by the program\n" << r.err;
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(has(r.err, c.message)) << r.err;
    EXPECT_TRUE(has(r.err, "[DONE] 30 frames completed\n")) << r.err;
    EXPECT_EQ(has(r.err, "not written in full; the run ends with status 2\n"), c.status != 0) << r.err;
    if (std::filesystem::exists(wav)) expect_finished_wav(wav);
  }
}

// A feedback replay that --debug asks for and that fails during the run (here
// the file-size limit, which the captured standard error stays within) fails
// the run: the file and the reason are said, then the replay is named at the
// end with status 2. What the disk took of it ends at a whole record: its
// playback plays as far as it goes and ends with status 2, saying it may have
// been cut by a full disk.
TEST_F(RunOutputs, AFeedbackReplayThatFailsDuringTheRunFailsTheRun) {
  const std::string log = dir.file("logs/QD2-feedback.replay");
  fsize_limit = 4096;
  const ChildEnd r = run({"--debug", "--max-frames", "120", "--turbo"});
  ASSERT_EQ(r.signal, 0) << "ended by a signal, not by the program\n" << r.err;
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r.err, "[DONE] 120 frames completed\n")) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] cannot write " + log + ": File too large\n")) << r.err;
  EXPECT_TRUE(has(r.err, "[feedback-replay] " + log + ": replay file write failed\n")) << r.err;
  EXPECT_TRUE(has(r.err, "[diagnostics] the feedback replay " + log +
                             " was not written in full; the run ends with status 2\n"))
      << r.err;
  const std::string text = read_file(log);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "the log ends at a whole line";
  // No room was left to mark where the recording stopped: playing the
  // replay back names a full disk among the causes of its incomplete end.
  fsize_limit = 0;
  const ChildEnd p = run({"--replay-diagnostic", log});
  ASSERT_EQ(p.signal, 0) << p.err;
  EXPECT_EQ(p.status, 2) << p.err;
  EXPECT_TRUE(has(p.err, "[feedback-replay] " + log + ": incomplete ")) << p.err;
  EXPECT_TRUE(has(p.err, "a full disk that left no room to mark where the recording stopped)\n")) << p.err;
  EXPECT_FALSE(has(p.err, "FIRST DIVERGENCE")) << p.err;
}

// SIGHUP (the terminal closed) ends the run as SIGTERM does: the end sequence
// runs, the WAV header describes the sound that follows it and the frame log
// is complete; status 0. A hang-up ignored from the start (nohup) stays
// ignored.
TEST_F(RunOutputs, HangupEndsTheRunAsTermDoesWithEveryFileFinished) {
  struct Case {
    const char* what;
    int signal;
    bool ignored;
    std::vector<std::string> args;
    std::string end;  // a line the end of the run prints
  } cases[] = {
      {"SIGHUP", SIGHUP, false, {"--max-frames", "100000"}, "[audio] WAV capture stopped: "},
      {"SIGTERM", SIGTERM, false, {"--max-frames", "100000"}, "[audio] WAV capture stopped: "},
      {"SIGHUP under nohup", SIGHUP, true, {"--max-frames", "90"}, "[DONE] 90 frames completed\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string wav = dir.file("cap.wav"), log = dir.file("frames.log");
    hangup_ignored = c.ignored;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--wav", wav, "--framelog", log});
    bool signalled = false;
    ChildEnd r = run(args, Streams::kFile, [&](pid_t pid) {
      // A few frames after the first picture.
      const std::string err_path = dir.file("stderr.txt");
      for (int i = 0; i < 2000 && !has(read_file(err_path), "[VIDEO] output"); ++i) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) return;
        usleep(10000);
      }
      usleep(300000);
      signalled = kill(pid, c.signal) == 0;
    });
    hangup_ignored = false;
    ASSERT_TRUE(signalled) << r.err;
    ASSERT_EQ(r.signal, 0) << "ended by the signal itself, not by the program\n" << r.err;
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.err, c.end)) << r.err;
    expect_finished_wav(wav);
    const std::string text = read_file(log);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "whole lines";
    EXPECT_TRUE(has(r.err, "[audio] WAV capture stopped: " + std::to_string(read_file(wav).size() - 44) + " bytes\n"))
        << r.err;
  }
}

// A field of the process's /proc status ("SigCgt:", "Threads:"), as a
// number in `base`; 0 when it cannot be read (the process ended).
unsigned long long proc_status(pid_t pid, const char* field, int base) {
  const std::string status = read_file("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find(std::string("\n") + field);
  if (at == std::string::npos) return 0;
  return std::strtoull(status.c_str() + at + 1 + std::strlen(field), nullptr, base);
}

// Signals while the run ends change nothing: a session that ends sends TERM
// after TERM, an impatient user presses Ctrl+C twice. The run ends with its
// own status: 0, or 2 with an evidence file that cannot be written (a link
// into a missing folder), whose line is printed. A flood sends the signal
// every millisecond from the first to the end of the process; "twice" sends
// the second as soon as the program would no longer catch SIGINT (the moment
// a default action would end it), or else once it is down to its main
// thread (the end is closing SDL). Each case runs a few times: where the
// program loses its handlers during the end, most flooded runs end by the
// signal. A process that ended before the second signal could be sent is a
// run not made (the test's own timing), tried again, never a fault.
TEST_F(RunOutputs, SignalsWhileTheRunEndsKeepItsOwnStatus) {
  enum Send { kFlood, kTwice };
  const struct {
    const char* what;
    int signal;
    Send send;
    bool evidence_fails;
  } cases[] = {
      {"SIGTERM flood", SIGTERM, kFlood, false},
      {"SIGINT flood", SIGINT, kFlood, false},
      {"SIGTERM flood, evidence not written", SIGTERM, kFlood, true},
      {"SIGINT flood, evidence not written", SIGINT, kFlood, true},
      {"SIGINT twice", SIGINT, kTwice, false},
      {"SIGINT twice, evidence not written", SIGINT, kTwice, true},
  };
  const std::string evidence = dir.file("dispatch_misses.toml");
  const std::string failed_line =
      "[diagnostics] the evidence file " + evidence + " was not written in full; the run ends with status 2\n";
  const std::string err_path = dir.file("stderr.txt");
  std::string not_made;  // cases of which no run could be made
  for (const auto& c : cases) {
    std::filesystem::remove(evidence);
    if (c.evidence_fails) {
      ASSERT_EQ(symlink(dir.file("nowhere/dispatch_misses.toml").c_str(), evidence.c_str()), 0);
    }
    int made = 0;
    for (int attempt = 1; attempt <= 12 && made < 3; ++attempt) {
      SCOPED_TRACE(std::string(c.what) + ", attempt " + std::to_string(attempt));
      int sent = 0;
      ChildEnd r = run({"--debug", "--max-frames", "100000"}, Streams::kFile, [&](pid_t pid) {
        for (int i = 0; i < 2000 && !has(read_file(err_path), "[VIDEO] output"); ++i) {
          if (child_ended_within(pid, 0)) return;
          usleep(10000);
        }
        usleep(200000);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        if (c.send == kFlood) {
          while (!child_ended_within(pid, 0) && std::chrono::steady_clock::now() < until) {
            sent += kill(pid, c.signal) == 0;
            usleep(1000);
          }
        } else {
          sent += kill(pid, c.signal) == 0;
          while (!child_ended_within(pid, 0) && std::chrono::steady_clock::now() < until) {
            const bool caught = (proc_status(pid, "SigCgt:", 16) >> (c.signal - 1) & 1) != 0;
            if (!caught || proc_status(pid, "Threads:", 10) == 1) {
              // Sent to a process still running (a zombie takes a signal too).
              if (!child_ended_within(pid, 0)) sent += kill(pid, c.signal) == 0;
              break;
            }
            usleep(50);
          }
        }
        if (!child_ended_within(pid, 30000)) kill(pid, SIGKILL);
      });
      ASSERT_GE(sent, 1) << r.err;
      if (sent < (c.send == kFlood ? 1 : 2)) continue;  // ended before its second signal: not made
      ++made;
      ASSERT_EQ(r.signal, 0) << "ended by signal " << r.signal << " after " << sent << " signals\n" << r.err;
      EXPECT_EQ(r.status, c.evidence_fails ? 2 : 0) << r.err;
      EXPECT_EQ(has(r.err, failed_line), c.evidence_fails) << r.err;
    }
    if (made == 0) not_made += std::string(" ") + c.what + ";";
  }
  if (!not_made.empty()) GTEST_SKIP() << "every process ended before its second signal could be sent:" << not_made;
}

// Standard output and error into a pipe whose reader went away: the writes
// fail, the run does not; its files are finished and the status is 0.
TEST_F(RunOutputs, ClosedStandardStreamsNeverEndTheRun) {
  env["DURAVUR_RUN_DONE"] = "1";  // a line on standard output as well
  struct Case {
    const char* what;
    Streams streams;
  } cases[] = {
      {"reader gone before the first line", Streams::kReaderGone},
      {"reader takes one line and goes", Streams::kReaderTakesOne},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string wav = dir.file("cap.wav");
    std::filesystem::remove(wav);
    ChildEnd r = run({"--max-frames", "60", "--turbo", "--wav", wav, "--framelog", dir.file("frames.log")}, c.streams);
    ASSERT_EQ(r.signal, 0) << "killed by signal " << r.signal;
    EXPECT_EQ(r.status, 0);
    expect_finished_wav(wav);
    const std::string log = read_file(dir.file("frames.log"));
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 60);
  }
}

}  // namespace
