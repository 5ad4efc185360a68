// Feedback replays on the basic cartridge: recording through the writer
// thread, the log's lines, generations, refusals, and playback that matches
// or reports the first divergence.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "launcher/mod_provider.h"
#include "runtime/frame.h"
#include "runtime/game_record.h"
#include "runtime/glue.h"
#include "state/evidence.h"
#include "state/replay.h"
#include "state/replay_writer.h"
#include "state/slot_file.h"
#include "state/snapshot.h"
#include "state/sram.h"
#include "test_snapshot_fixture.h"

namespace {

std::string read_text(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}
void write_text(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) out.push_back("(empty)");
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}
bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

constexpr const char* kSuffixes[] = {"", ".sav", ".config.ini", ".mods.txt", ".mods.toml"};


class Replay : public ::testing::Test {
 protected:
  std::string dir, path;
  uint32_t frame = 0;

  void SetUp() override {
    ASSERT_TRUE(statefx::boot()) << "basic cartridge not available";
    dir = statefx::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    path = dir + "/logs/QD2-feedback.replay";
    for (int g = 0; g <= 3; ++g)
      for (const char* s : kSuffixes) {
        char name[1200];
        duravur_replay_generation_path(path.c_str(), g, s, name, sizeof name);
        std::remove(name);
      }
    reset_services();
  }
  void TearDown() override {
    duravur_replay_set_history_limit(kReplayLogLimit);
    duravur_replay_reset_for_tests();
    reset_services();
    unsetenv("DURAVUR_REPLAY_RECORD");
    statefx::settle();
  }
  static void reset_services() { statefx::replay_reset_services(); }

  // A fresh machine, the service started (recording, or playing `replay`),
  // then the cold machine stamped as start-up does.
  int start(const char* replay = nullptr, int (*stop_requested)() = nullptr) {
    frame = 0;
    return statefx::replay_session_start(dir, replay, stop_requested);
  }
  int step() { return statefx::replay_session_step(&frame); }
  void steps(int n) {
    for (int i = 0; i < n; ++i) step();
  }
  // Plays the log back; the number of frames that ran.
  int play(std::string* err) {
    testing::internal::CaptureStderr();
    int ran = -1;
    if (start(path.c_str())) {
      ran = 0;
      while (ran < 100000 && step()) ++ran;
    }
    duravur_replay_shutdown();
    *err = testing::internal::GetCapturedStderr();
    return ran;
  }
  void record(int frames) {
    ASSERT_EQ(start(), 1);
    steps(frames);
    duravur_replay_shutdown();
  }
  // A recording with a state load: 10 frames, a save to a slot (it lands at
  // the cartridge's boundary), 5 frames, the load of that slot, 10 frames.
  // From the load on no file may grow past `limit` bytes (0: no limit). The
  // frames recorded before the load in *before.
  void record_with_load(rlim_t limit, uint32_t* before) {
    const std::string slot = dir + "/native_save_1.bin";
    std::remove(slot.c_str());
    ASSERT_EQ(start(), 1);
    steps(10);
    ASSERT_EQ(runner_save_state_file(slot.c_str()), 1);
    for (int i = 0; i < 60 && host_state_pending[0]; ++i) step();
    ASSERT_TRUE(exists(slot));
    steps(5);
    *before = g_replay.executions;
    std::optional<FileSizeLimit> full;
    if (limit) full.emplace(limit);
    ASSERT_EQ(runner_load_state_file(slot.c_str()), 1);
    steps(10);
    duravur_replay_shutdown();
  }
};

TEST_F(Replay, FramesWithoutEventsGiveHeaderStartAttachmentPairsAndEnd) {
  testing::internal::CaptureStderr();
  record(6);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[feedback-replay] " + path + " (diagnostics on; attach the replay and all sidecars)\n"),
            std::string::npos);
  const auto l = lines_of(read_text(path));
  ASSERT_EQ(l.size(), 4u + 2 + 12 + 1);
  EXPECT_EQ(l[0], "DURAVURREPLAY 1");
  char build[32];
  std::snprintf(build, sizeof build, "BUILD %08x ", duravur_build_exe_fingerprint());
  EXPECT_EQ(l[1].rfind(build, 0), 0u) << l[1];
  char rom[64];
  std::snprintf(rom, sizeof rom, "ROM %08x 1048576", duravur_state_rom_crc32());
  EXPECT_EQ(l[2], rom);
  EXPECT_EQ(l[3], "SRAM 0");
  EXPECT_EQ(l[4], "S 0 0 811c9dc5") << "no cartridge RAM: an empty first attachment";
  EXPECT_EQ(l[5], "K 1") << "the cold machine";
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(l[6 + 2 * k].rfind("I " + std::to_string(k) + " ", 0), 0u) << l[6 + 2 * k];
    EXPECT_EQ(l[7 + 2 * k].rfind("H " + std::to_string(k + 1) + " ", 0), 0u) << l[7 + 2 * k];
    EXPECT_EQ(l[7 + 2 * k].size(), 2u + std::to_string(k + 1).size() + 4 * 9);
    EXPECT_EQ(l[7 + 2 * k].substr(l[7 + 2 * k].size() - 8), "811c9dc5") << "the game part is empty";
  }
  EXPECT_EQ(l[6], "I 0 48 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0");
  EXPECT_EQ(l.back(), "E 6");
  EXPECT_EQ(read_text(path + ".mods.txt"), "(none)\n");
  EXPECT_TRUE(exists(path + ".config.ini"));
  EXPECT_EQ(read_text(path + ".sav"), "");
}

TEST_F(Replay, NothingIsRecordedWhenSwitchedOffOrVetoed) {
  g_replay_services.recording_wanted = [] { return 0; };
  duravur_replay_install();
  g_replay_services.recording_wanted = [] { return 0; };
  setenv("DURAVUR_REPLAY_RECORD", "1", 1);
  ASSERT_EQ(duravur_replay_init(dir.c_str(), nullptr, 0, 1048576, nullptr, 0, 0), 1);
  EXPECT_EQ(duravur_replay_recording(), 0);
  duravur_replay_reset_for_tests();
  g_replay_services.recording_wanted = [] { return 1; };
  setenv("DURAVUR_REPLAY_RECORD", "0", 1);
  ASSERT_EQ(duravur_replay_init(dir.c_str(), nullptr, 0, 1048576, nullptr, 0, 0), 1);
  EXPECT_EQ(duravur_replay_recording(), 0);
  EXPECT_FALSE(exists(path));
}

TEST_F(Replay, PlaybackOfARecordedSessionMatchesEveryExecution) {
  record(40);
  std::string err;
  EXPECT_EQ(play(&err), 40);
  EXPECT_NE(err.find("[feedback-replay] all 40 recorded executions matched\n"), std::string::npos) << err;
  EXPECT_EQ(duravur_replay_finished(), 1);
  EXPECT_EQ(duravur_replay_failed(), 0);
}

TEST_F(Replay, AnEditedWorkRamDigestIsTheFirstDivergence) {
  record(20);
  std::string text = read_text(path);
  const size_t at = text.find("\nH 11 ");
  ASSERT_NE(at, std::string::npos);
  const size_t ram = at + 6 + 9;  // second digest
  text[ram] = text[ram] == '0' ? '1' : '0';
  write_text(path, text);
  std::string err;
  EXPECT_EQ(play(&err), 11) << "the diverging frame counts as run; no further frame";
  EXPECT_NE(err.find("[feedback-replay] FIRST DIVERGENCE execution=10 work RAM actual="), std::string::npos) << err;
  EXPECT_NE(err.find("[feedback-replay] " + path + ": checkpoint mismatch\n"), std::string::npos) << err;
  EXPECT_EQ(duravur_replay_failed(), 1);
  EXPECT_EQ(duravur_replay_finished(), 0);
}

// Damaged logs: the reason, and whether start-up refuses (init 0) or the
// playback fails on the way.
struct DamageCase {
  const char* what;
  const char* find;
  const char* replace;
  const char* reason;
  bool refused_at_start;
};
// Lines of a five-frame log: 1-4 the header, 5 the start attachment, 6 "K 1",
// then "I k" on line 7 + 2k and its "H" after it, "E 5" on line 17.
#define NOT_OURS "; not a replay this program wrote"
const DamageCase kDamage[] = {
    {"key gap", "\nK 1\n", "\nK 2\n", "damaged log: line 6 is no stamp of checkpoint 1, the next one" NOT_OURS,
     true},
    {"key not a number", "\nK 1\n", "\nK 1x\n",
     "damaged log: line 6 is no stamp of checkpoint 1, the next one" NOT_OURS, true},
    {"restore of an unknown key", "\nE ", "\nR 5\nE ",
     "damaged log: line 17 restores checkpoint 5, which no line before it stamps" NOT_OURS, true},
    {"restore before its key", "\nK 1\n", "\nR 1\nK 1\n",
     "damaged log: line 6 restores checkpoint 1, which no line before it stamps" NOT_OURS, true},
    {"restore not a number", "\nE ", "\nR 1 1\nE ", "damaged log: line 17 is no restore of a checkpoint" NOT_OURS,
     true},
    // File text shown in a refusal is cut to 40 bytes at a whole character.
    {"unknown record cut inside a letter", "\nI 4 ",
     "\nZ 3456789012345678901234567890123456789\xC3\xA9\xC3\xA9\nI 4 ",
     "damaged log: line 15 is no record this program writes (\"Z 3456789012345678901234567890123456789\")" NOT_OURS,
     true},
    {"unknown record cut after a letter", "\nI 4 ",
     "\nZ 345678901234567890123456789012345678\xC3\xA9\xC3\xA9\nI 4 ",
     "damaged log: line 15 is no record this program writes (\"Z 345678901234567890123456789012345678\xC3\xA9\")"
     NOT_OURS, true},
    {"other version", "DURAVURREPLAY 1\n", "DURAVURREPLAY 2\n", "missing, damaged, wrong-ROM or different-build report",
     true},
    {"other build", "BUILD ", "BUILD 1", "missing, damaged, wrong-ROM or different-build report", true},
    {"other ROM size", " 1048576\n", " 1048577\n", "missing, damaged, wrong-ROM or different-build report", true},
    {"start attachment digest", "S 0 0 811c9dc5", "S 0 0 811c9dc6", "invalid startup SRAM attachment", true},
    {"pad word above the 12 bits", "\nI 3 ", "\nI 3 1000 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\nX ",
     "damaged log: line 13 has invalid controller bits" NOT_OURS, true},
    {"connected mask out of range", "\nI 2 48 0 0 0 0 0 0 0 3 ", "\nI 2 48 0 0 0 0 0 0 0 40 ",
     "damaged log: line 11 has invalid frame inputs or display policy" NOT_OURS, true},
    {"negative width", "\nI 2 48 0 0 0 0 0 0 0 3 0 ", "\nI 2 48 0 0 0 0 0 0 0 3 -1 ",
     "damaged log: line 11 has invalid frame inputs or display policy" NOT_OURS, true},
    {"an input that is no frame", "\nI 4 ", "\nI x\nI 4 ",
     "damaged log: line 15 has invalid frame inputs or display policy" NOT_OURS, true},
    {"an input numbered out of turn", "\nI 4 ", "\nI 0 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\nI 4 ",
     "damaged log: line 15 has invalid frame inputs or display policy" NOT_OURS, true},
    {"short digest in a result", "\nH 3 ", "\nH 3 0 ", "damaged log: line 12 is no result of execution 3" NOT_OURS,
     true},
    {"an event inside a frame", "\nH 5 ", "\nW\nH 5 ",
     "damaged log: line 16 comes between a frame's input and its result" NOT_OURS, true},
    {"blank after the end", "\nE 5\n", "\nE 5\n\n", "damaged log: line 18 follows the end of the replay" NOT_OURS,
     true},
    {"a frame after the end", "\nE 5\n", "\nE 5\nI 5 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\n",
     "damaged log: line 18 follows the end of the replay" NOT_OURS, true},
    {"a save request after the end", "\nE 5\n", "\nE 5\nW\n",
     "damaged log: line 18 follows the end of the replay" NOT_OURS, true},
    {"end of another length", "\nE 5\n", "\nE 4\n", "damaged log: line 17 is no end of a replay of 5 frames" NOT_OURS,
     true},
    {"unknown record", "\nI 4 ", "\nZ\nI 4 ", "damaged log: line 15 is no record this program writes (\"Z\")" NOT_OURS,
     true},
    {"unknown record with control characters", "\nI 4 ", "\nZ \x1b[2J\nI 4 ",
     "damaged log: line 15 is no record this program writes (\"Z \\x1b[2J\")" NOT_OURS, true},
    {"an attachment without a state load", "\nE 5\n", "\nS 0 1 00000000\nE 5\n",
     "damaged log: line 17 is no record this program writes (\"S 0 1 00000000\")" NOT_OURS, true},
    {"a state load without its attachment", "\nE 5\n", "\nL\nE 5\n",
     "damaged log: line 18 is no attachment of the state load before it" NOT_OURS, true},
    {"an attachment over another", "\nE 5\n", "\nL\nS 0 1 00000000\nL\nS 0 1 00000000\nE 5\n",
     "damaged log: line 20 is no attachment of the state load before it" NOT_OURS, true},
    {"a memory write of another width", "\nE 5\n", "\nM 24 ff8000 55\nE 5\n",
     "damaged log: line 17 is no valid memory write of a script" NOT_OURS, true},
    {"a memory write wider than its width", "\nE 5\n", "\nM 8 ff8000 155\nE 5\n",
     "damaged log: line 17 is no valid memory write of a script" NOT_OURS, true},
    {"a stop at another frame", "\nE 5\n", "\nX 4 input history limit reached\n",
     "damaged log: line 17 is no stop record of a replay of 5 frames" NOT_OURS, true},
    {"a stop with a control character", "\nE 5\n", "\nX 5 stop\x1b[2J\n",
     "damaged log: line 17 is no stop record of a replay of 5 frames" NOT_OURS, true},
    {"a stop without a reason", "\nE 5\n", "\nX 5\n",
     "damaged log: line 17 is no stop record of a replay of 5 frames" NOT_OURS, true},
    {"cut after an input", "\nH 5 ", "\nX",
     "incomplete result after input (possible hang/crash, or a full disk that left no room to mark where the "
     "recording stopped)",
     false},
    {"cut between frames", "\nE 5\n", "\n",
     "incomplete report: no normal end marker (possible hang/crash, or a full disk that left no room to mark where "
     "the recording stopped)",
     false},
    {"cut at a state load before its attachment", "\nE 5\n", "\nL\n",
     "incomplete report: no normal end marker (possible hang/crash, or a full disk that left no room to mark where "
     "the recording stopped)",
     false},
};
#undef NOT_OURS

TEST_F(Replay, DamagedLogsAreRefusedWithTheirReason) {
  record(5);
  const std::string good = read_text(path);
  for (const DamageCase& c : kDamage) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    const size_t at = text.find(c.find);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.find), c.replace);
    if (std::string(c.what) == "pad word above the 12 bits") text = text.substr(0, text.find("\nX ") + 1) + "E 5\n";
    if (std::string(c.what) == "cut after an input") text = text.substr(0, text.find("\nX") + 1);
    write_text(path, text);
    std::string err;
    const int ran = play(&err);
    EXPECT_NE(err.find(std::string(": ") + c.reason + "\n"), std::string::npos) << err;
    if (c.refused_at_start) {
      EXPECT_EQ(ran, -1);
    } else {
      EXPECT_GE(ran, 0);
    }
    EXPECT_EQ(duravur_replay_finished(), 0);
  }
}

// Logs and attachment files that are missing, cut, converted or oversized:
// each told by its own reason, refused before any frame, never reported as
// a divergence, and the user's files left as they were.
TEST_F(Replay, UnusableFilesAreToldApartFromADivergence) {
  record(5);
  const std::string good = read_text(path), sav = path + ".sav", good_sav = read_text(sav);
  auto crlf = [](std::string t) {
    for (size_t at = 0; (at = t.find('\n', at)) != std::string::npos; at += 2) t.insert(at, "\r");
    return t;
  };
  const size_t h3 = good.find("\nH 3 ") + 1;
  const size_t h3_end = good.find('\n', h3);
  const std::string long_limit = std::to_string(kReplayLogLimit), sav_limit = std::to_string(kReplayAttachLimit);
  // Bytes that are no replay at all, with a CRLF pair and a NUL in them, and
  // a line feed at the end.
  std::string noise(4096, '\0');
  uint32_t seed = 0x2545F491u;
  for (char& ch : noise) ch = char((seed = seed * 1103515245u + 12345u) >> 23);
  noise.replace(1000, 2, "\r\n");
  noise.back() = '\n';
  struct {
    const char* what;
    std::function<void()> damage;
    std::string reason;  // after "[feedback-replay] <log path>: "
    bool refused_at_start;
  } cases[] = {
      {"missing log", [&] { std::remove(path.c_str()); }, "cannot open the log: No such file or directory", true},
      {"log is a FIFO", [&] { std::remove(path.c_str()), mkfifo(path.c_str(), 0644); },
       "cannot open the log: not a regular file (a FIFO)", true},
      {"empty log", [&] { write_text(path, ""); }, "empty log", true},
      {"oversized log", [&] { (void)truncate(path.c_str(), off_t(kReplayLogLimit) + 1); },
       "log larger than " + long_limit + " bytes; not a replay this program wrote", true},
      {"CRLF endings", [&] { write_text(path, crlf(good)); },
       "log has CRLF line endings (from line 1): it was converted as text; use the file as recorded", true},
      {"random bytes", [&] { write_text(path, noise); },
       "not a replay log: it does not begin with \"DURAVURREPLAY 1\"", true},
      {"another first line", [&] { write_text(path, "REPLAY 1\r\n" + good.substr(good.find('\n') + 1)); },
       "not a replay log: it does not begin with \"DURAVURREPLAY 1\"", true},
      {"cut inside an H line", [&] { write_text(path, good.substr(0, h3 + 10)); },
       "truncated log: line " + std::to_string(1 + std::count(good.begin(), good.begin() + h3, '\n')) +
           " has no line end (a recording cut short: a hang, a crash or a full disk)",
       true},
      {"NUL byte", [&] { write_text(path, good.substr(0, h3) + '\0' + good.substr(h3 + 1)); },
       "damaged log: NUL byte on line " + std::to_string(1 + std::count(good.begin(), good.begin() + h3, '\n')),
       true},
      {"short digest in an H line", [&] { write_text(path, good.substr(0, h3_end - 2) + good.substr(h3_end)); },
       "damaged log: line 12 is no result of execution 3; not a replay this program wrote", true},
      {"missing .sav", [&] { std::remove(sav.c_str()); },
       "cannot open the attachment file " + sav + ": No such file or directory", true},
      {".sav is a directory", [&] { std::remove(sav.c_str()), mkdir(sav.c_str(), 0755); },
       "cannot open the attachment file " + sav + ": not a regular file (a directory)", true},
      {"oversized .sav", [&] { (void)truncate(sav.c_str(), off_t(kReplayAttachLimit) + 1); },
       "attachment file " + sav + " larger than " + sav_limit + " bytes", true},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(path);
    std::filesystem::remove_all(sav);
    write_text(path, good);
    write_text(sav, good_sav);
    c.damage();
    // Only regular files are read back (opening the FIFO would wait for a writer).
    auto bytes = [](const std::string& p) { return std::filesystem::is_regular_file(p) ? read_text(p) : "(none)"; };
    const std::string log_before = bytes(path), sav_before = bytes(sav);
    std::string err;
    alarm(60);  // a reader waiting on the FIFO ends the test program
    const int ran = play(&err);
    alarm(0);
    EXPECT_NE(err.find("[feedback-replay] " + path + ": " + c.reason + "\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("FIRST DIVERGENCE"), std::string::npos) << err;
    EXPECT_EQ(err.find("checkpoint mismatch"), std::string::npos) << err;
    if (c.refused_at_start) {
      EXPECT_EQ(ran, -1);
    } else {
      EXPECT_EQ(ran, 3) << "the frame whose result is damaged runs; no further frame";
    }
    EXPECT_EQ(duravur_replay_finished(), 0);
    EXPECT_EQ(bytes(path), log_before);
    EXPECT_EQ(bytes(sav), sav_before);
  }
}

TEST_F(Replay, GenerationsKeepTwoEarlierRunsAndForeignFilesAreNeverOverwritten) {
  for (int run = 1; run <= 4; ++run) record(run);
  EXPECT_EQ(lines_of(read_text(path)).back(), "E 4");
  EXPECT_EQ(lines_of(read_text(path + ".previous-1")).back(), "E 3");
  EXPECT_EQ(lines_of(read_text(path + ".previous-2")).back(), "E 2");
  EXPECT_TRUE(exists(path + ".previous-2.sav"));
  EXPECT_TRUE(exists(path + ".previous-1.mods.txt"));
  EXPECT_FALSE(exists(path + ".previous-3"));

  write_text(path, "not a replay\n");
  testing::internal::CaptureStderr();
  record(3);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(": replay file write failed\n"), std::string::npos) << err;
  EXPECT_EQ(read_text(path), "not a replay\n");
  EXPECT_EQ(lines_of(read_text(path + ".previous-1")).back(), "E 3") << "nothing rotated";
  EXPECT_EQ(lines_of(read_text(path + ".previous-2")).back(), "E 2");
  EXPECT_EQ(duravur_replay_failed(), 1);
}

// A side file that this recorder did not write (its content is no replay's,
// or it is no regular file), at any generation, stops the recording before
// anything is moved or replaced.
TEST_F(Replay, ForeignSideFilesSurviveARecording) {
  struct Case {
    const char* name;
    std::string file;  // suffix after the replay path
    void (*plant)(const std::string& name);
  };
  auto text = [](const std::string& n) { write_text(n, "the user's own words\n"); };
  const Case cases[] = {
      {"attachment file with other bytes", ".sav", text},
      {"settings side file", ".config.ini", text},
      {"mods side file", ".mods.txt", text},
      {"older generation's mods side file", ".previous-1.mods.txt", text},
      {"side file of a generation that has no log", ".previous-2.config.ini", text},
      {"FIFO as a side file", ".mods.txt", [](const std::string& n) {
         std::remove(n.c_str());
         ASSERT_EQ(mkfifo(n.c_str(), 0644), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int g = 0; g <= 3; ++g)
      for (const char* sfx : kSuffixes) {
        char name[1200];
        duravur_replay_generation_path(path.c_str(), g, sfx, name, sizeof name);
        std::remove(name);
      }
    record(1);
    record(2);
    const std::string victim = path + c.file;
    c.plant(victim);
    struct stat before;
    ASSERT_EQ(lstat(victim.c_str(), &before), 0);
    const std::string victim_bytes = S_ISREG(before.st_mode) ? read_text(victim) : "";
    const std::string log_before = exists(path) ? read_text(path) : "";
    testing::internal::CaptureStderr();
    record(3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[feedback-replay] " + victim + " is not a file this recorder wrote; nothing is moved or replaced\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find(": replay file write failed\n"), std::string::npos) << err;
    struct stat after;
    ASSERT_EQ(lstat(victim.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    if (S_ISREG(before.st_mode)) {
      EXPECT_EQ(read_text(victim), victim_bytes);
    }
    EXPECT_EQ(exists(path) ? read_text(path) : "", log_before) << "nothing rotated";
    EXPECT_EQ(lines_of(read_text(path + ".previous-1")).back(), "E 1");
  }
}

TEST_F(Replay, ASessionWithARewindAndASlotLoadReplaysWithMatchingDigests) {
  const std::string slot = dir + "/native_save_1.bin";
  std::remove(slot.c_str());
  ASSERT_EQ(start(), 1);
  steps(10);
  std::vector<uint8_t> blob(duravur_rb_bound());
  blob.resize(duravur_rb_save_untracked(blob.data(), blob.size()));
  duravur_rb_save(blob.data());  // K 2
  steps(10);
  testing::internal::CaptureStderr();
  ASSERT_EQ(runner_save_state_file(slot.c_str()), 1);  // W
  for (int i = 0; i < 60 && host_state_pending[0]; ++i) step();
  ASSERT_EQ(host_state_pending[0], '\0');
  ASSERT_TRUE(exists(slot));
  steps(5);
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);  // R 2
  if (g_game_spec.post_reset) g_game_spec.post_reset();
  steps(5);
  ASSERT_EQ(runner_load_state_file(slot.c_str()), 1);  // L, S
  steps(10);
  duravur_replay_shutdown();
  testing::internal::GetCapturedStderr();
  const std::string text = read_text(path);
  for (const char* rec : {"\nK 2\n", "\nW\n", "\nR 2\n", "\nL\nS 0 "})
    EXPECT_NE(text.find(rec), std::string::npos) << rec;
  EXPECT_EQ(duravur_replay_failed(), 0);

  const int resets = statefx::post_reset_calls();
  std::string err;
  const int ran = play(&err);
  EXPECT_GT(ran, 40);
  EXPECT_NE(err.find("recorded executions matched\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("FIRST DIVERGENCE"), std::string::npos) << err;
  EXPECT_EQ(statefx::post_reset_calls(), resets + 2) << "the rewind's and the load's post-restore steps";
  EXPECT_FALSE(exists(dir + "/replay-loaded-state.bin"));
  EXPECT_TRUE(exists(dir + "/replay-saved-state.bin"));
}

// A refused load leaves the queued save as it was (nothing of it is
// recorded, and playback's save lands where the recorded one landed); a load
// that succeeds drops it, which its "L" repeats in playback.
TEST_F(Replay, ASaveQueuedBeforeARefusedOrAcceptedLoadReplaysWithMatchingDigests) {
  const std::string slot = dir + "/native_save_1.bin", other = dir + "/native_save_2.bin";
  std::remove(slot.c_str());
  std::remove(other.c_str());
  ASSERT_EQ(start(), 1);
  steps(10);
  testing::internal::CaptureStderr();
  ASSERT_EQ(runner_save_state_file(slot.c_str()), 1);  // W
  ASSERT_EQ(runner_load_state_file((dir + "/missing.bin").c_str()), 0);
  ASSERT_STREQ(host_state_pending, slot.c_str());
  for (int i = 0; i < 60 && host_state_pending[0]; ++i) step();
  ASSERT_TRUE(exists(slot)) << "the save queued before the refused load landed";
  steps(5);
  ASSERT_EQ(runner_save_state_file(other.c_str()), 1);  // W
  ASSERT_EQ(runner_load_state_file(slot.c_str()), 1);   // L, S: drops the queued save
  ASSERT_EQ(host_state_pending[0], '\0');
  steps(10);
  duravur_replay_shutdown();
  const std::string recorded = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(exists(other));
  EXPECT_NE(recorded.find("[SAVE] cancelled before a resumable boundary: " + other + " (a state was loaded first)"),
            std::string::npos)
      << recorded;
  const std::string text = read_text(path);
  EXPECT_EQ(text.find("\nL\n"), text.rfind("\nL\n")) << "one load recorded, the one that succeeded";
  EXPECT_EQ(duravur_replay_failed(), 0);

  std::string err;
  EXPECT_GT(play(&err), 25);
  EXPECT_NE(err.find("recorded executions matched\n"), std::string::npos) << err;
  EXPECT_EQ(err.find("FIRST DIVERGENCE"), std::string::npos) << err;
}

// A recorder restores a snapshot at most once per frame it ran, besides the
// start-up self-test's few: a log with more restores than that is refused
// before any frame (it would hold the program restoring); one at the bound
// plays.
TEST_F(Replay, RestoresBeyondWhatARecorderWritesAreRefused) {
  record(5);
  const std::string good = read_text(path);
  struct Case {
    uint64_t restores;
    bool refused;
  } const cases[] = {{5 + kReplayExtraRestores, false}, {5 + kReplayExtraRestores + 1, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.restores);
    std::string restores;
    for (uint64_t i = 0; i < c.restores; ++i) restores += "R 1\n";
    std::string text = good;
    text.insert(text.find("\nK 1\n") + 5, restores);
    write_text(path, text);
    std::string err;
    const int ran = play(&err);
    if (c.refused) {
      EXPECT_EQ(ran, -1);
      // Lines 7 on are the restores; the one past the bound is named.
      const uint64_t past = 5 + kReplayExtraRestores + 1;
      EXPECT_NE(err.find("[feedback-replay] " + path + ": damaged log: line " + std::to_string(6 + past) +
                         " is restore " + std::to_string(past) + " of " + std::to_string(c.restores) +
                         " in 5 frames, more than a recording writes (" + std::to_string(past - 1) +
                         "); not a replay this program wrote\n"),
                std::string::npos)
          << err;
    } else {
      EXPECT_EQ(ran, 5);
      EXPECT_NE(err.find("all 5 recorded executions matched\n"), std::string::npos) << err;
    }
  }
}

// A request to end the run is seen among a frame's events: playback stops
// there, without a failure, long before the events are through.
TEST_F(Replay, ARequestToEndStopsPlaybackAmongAFramesEvents) {
  record(5);
  std::string text = read_text(path), restores;
  for (uint64_t i = 0; i < 5 + kReplayExtraRestores; ++i) restores += "R 1\n";
  text.insert(text.find("\nK 1\n") + 5, restores);
  write_text(path, text);
  static int s_looks;
  s_looks = 0;
  const int resets = statefx::post_reset_calls();
  testing::internal::CaptureStderr();
  ASSERT_EQ(start(path.c_str()), 1);
  g_replay_services.stop_requested = [] { return ++s_looks >= 1 ? 1 : 0; };
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(duravur_replay_interrupted(), 1);
  EXPECT_EQ(duravur_replay_failed(), 0);
  EXPECT_EQ(step(), 0) << "stays stopped";
  duravur_replay_shutdown();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_looks, 1);
  EXPECT_LT(statefx::post_reset_calls() - resets, 64) << "stopped within the first look's lines";
}

// A request to end the run is seen while a long log is read before the
// first frame: reading stops there, told as a playback stopped before the
// replay's end, not as a refusal of the log.
TEST_F(Replay, ARequestToEndStopsTheReadingOfALongLog) {
  record(5);
  std::string text = read_text(path);
  ASSERT_EQ(text.substr(text.size() - 4), "E 5\n");
  text.erase(text.size() - 4);
  constexpr int kFrames = 5000;
  for (int i = 5; i < kFrames; ++i)
    text += "I " + std::to_string(i) + " 0 0 0 0 0 0 0 0 3 0 0 0 0 0 0 0\nH " + std::to_string(i + 1) +
            " 00000000 00000000 00000000 00000000\n";
  write_text(path, text + "E " + std::to_string(kFrames) + "\n");
  static int s_looks;
  s_looks = 0;
  testing::internal::CaptureStderr();
  EXPECT_EQ(start(path.c_str(), [] { return ++s_looks >= 2 ? 1 : 0; }), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(duravur_replay_interrupted(), 1);
  EXPECT_EQ(s_looks, 2);
  // The second look comes before line 5 + 2 * 4096 is read.
  EXPECT_NE(err.find("[feedback-replay] " + path +
                     ": playback stopped while the replay was read, after its line 8196, before its first frame\n"),
            std::string::npos)
      << err;
  duravur_replay_shutdown();
}

// After the last recorded frame only the end marker is left: a playback that
// ran every frame reaches it when concluded; one cut short does not.
TEST_F(Replay, APlaybackOfEveryRecordedFrameConcludesAtTheEndMarker) {
  record(6);
  for (int frames : {6, 5}) {
    SCOPED_TRACE(frames);
    testing::internal::CaptureStderr();
    ASSERT_EQ(start(path.c_str()), 1);
    for (int i = 0; i < frames; ++i) ASSERT_EQ(step(), 1);
    EXPECT_EQ(duravur_replay_finished(), 0);
    EXPECT_EQ(duravur_replay_conclude(), frames == 6 ? 1 : 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("all 6 recorded executions matched\n") != std::string::npos, frames == 6) << err;
    EXPECT_EQ(duravur_replay_failed(), 0);
    duravur_replay_shutdown();
  }
}

TEST_F(Replay, RecordingFailsOnSnapshotsInsideAFrameAndUnrecordedRestores) {
  ASSERT_EQ(start(), 1);
  steps(2);
  std::vector<uint8_t> blob(duravur_rb_bound());
  blob.resize(duravur_rb_save_untracked(blob.data(), blob.size()));
  testing::internal::CaptureStderr();
  ASSERT_EQ(duravur_rb_load(blob.data(), blob.size()), 1);  // key 0: never recorded
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(": restored checkpoint was not recorded\n"), std::string::npos) << err;
  EXPECT_EQ(duravur_replay_recording(), 0);
  steps(2);
  duravur_replay_shutdown();
  EXPECT_EQ(lines_of(read_text(path)).back(), "X 2 restored checkpoint was not recorded")
      << "no end line after a failure: where and why the recording stopped";
}

// A recording that reaches its history limit ends the log with where and
// why it stopped, within the limit; playback plays every frame up to there,
// says so, and has reached the replay's end.
TEST_F(Replay, ARecordingStoppedByItsHistoryLimitSaysWhereAndPlaysToThere) {
  constexpr uint64_t kLimit = 4096;
  duravur_replay_set_history_limit(kLimit);
  testing::internal::CaptureStderr();
  record(100);
  std::string err = testing::internal::GetCapturedStderr();
  duravur_replay_set_history_limit(kReplayLogLimit);
  const std::string text = read_text(path);
  EXPECT_LE(text.size(), kLimit);
  const auto l = lines_of(text);
  int frames = 0;
  for (const std::string& line : l) frames += line.rfind("H ", 0) == 0 ? 1 : 0;
  ASSERT_GT(frames, 10);
  ASSERT_LT(frames, 100);
  const std::string stop = "X " + std::to_string(frames) + " ";
  ASSERT_EQ(l.back().rfind(stop, 0), 0u) << l.back();
  const std::string reason = l.back().substr(stop.size());
  EXPECT_TRUE(reason == "64 MiB input history limit reached; restart the game for another report" ||
              reason == "input history limit reached")
      << reason;
  EXPECT_NE(err.find("[feedback-replay] " + path + ": " + reason + "\n"), std::string::npos) << err;

  EXPECT_EQ(play(&err), frames);
  EXPECT_NE(err.find("[feedback-replay] the recording stopped at frame " + std::to_string(frames) + " (" + reason +
                     "); all " + std::to_string(frames) + " recorded executions matched\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(duravur_replay_finished(), 1);
  EXPECT_EQ(duravur_replay_failed(), 0);
}

// A recording that stops inside a frame (its input written, its result not)
// says so after that input; playback runs the frames before it only.
TEST_F(Replay, ARecordingStoppedInsideAFramePlaysTheFramesBeforeIt) {
  ASSERT_EQ(start(), 1);
  steps(3);
  SimInput in = statefx::idle_input();
  ASSERT_EQ(duravur_replay_begin(&in), 1);  // I 3
  testing::internal::CaptureStderr();
  duravur_replay_fail("stopped for the test");
  duravur_replay_shutdown();
  testing::internal::GetCapturedStderr();
  const auto l = lines_of(read_text(path));
  ASSERT_GE(l.size(), 2u);
  EXPECT_EQ(l[l.size() - 2].rfind("I 3 ", 0), 0u) << l[l.size() - 2];
  EXPECT_EQ(l.back(), "X 3 stopped for the test");
  std::string err;
  EXPECT_EQ(play(&err), 3);
  EXPECT_NE(err.find("[feedback-replay] the recording stopped at frame 3 (stopped for the test); all 3 recorded "
                     "executions matched\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(duravur_replay_finished(), 1);
  EXPECT_EQ(duravur_replay_failed(), 0);
}

// An input script's memory writes are recorded where they happen and
// repeated there by playback, which then matches; without them the next
// frame's work RAM differs.
TEST_F(Replay, AScriptsMemoryWritesAreRecordedAndRepeated) {
  ASSERT_EQ(start(), 1);
  steps(10);
  duravur_replay_script_store(8, 0xFF8000, 0x55);
  duravur_replay_script_store(16, 0xFF8002, 0x1234);
  duravur_replay_script_store(32, 0xFF8004, 0xCAFEF00D);
  steps(10);
  duravur_replay_shutdown();
  const std::string text = read_text(path);
  const std::string writes = "\nM 8 ff8000 55\nM 16 ff8002 1234\nM 32 ff8004 cafef00d\nI 10 ";
  ASSERT_NE(text.find(writes), std::string::npos) << text;
  std::string err;
  EXPECT_EQ(play(&err), 20);
  EXPECT_NE(err.find("[feedback-replay] all 20 recorded executions matched\n"), std::string::npos) << err;

  std::string without = text;
  without.replace(without.find(writes), writes.size(), "\nI 10 ");
  write_text(path, without);
  EXPECT_EQ(play(&err), 11);
  EXPECT_NE(err.find("[feedback-replay] FIRST DIVERGENCE execution=10 work RAM actual="), std::string::npos) << err;
}

// A state load without room left for its attachment stops the recording
// before its "L": the log never holds a load without its file, and plays.
TEST_F(Replay, AStateLoadWithoutRoomForItsFileStopsTheRecordingBeforeIt) {
  const std::string slot = dir + "/native_save_2.bin";
  std::remove(slot.c_str());
  ASSERT_EQ(start(), 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(runner_save_state_file(slot.c_str()), 1);
  for (int i = 0; i < 60 && host_state_pending[0]; ++i) step();
  ASSERT_TRUE(exists(slot));
  const uint32_t frames = g_replay.executions;
  // Room for the "L" line but not for its attachment's share.
  g_replay.text_bytes = kReplayLogLimit - kReplayStopReserve - 65;
  ASSERT_EQ(runner_load_state_file(slot.c_str()), 1);
  duravur_replay_shutdown();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[feedback-replay] " + path + ": input history limit reached\n"), std::string::npos) << err;
  const auto l = lines_of(read_text(path));
  EXPECT_EQ(l.back(), "X " + std::to_string(frames) + " input history limit reached");
  EXPECT_NE(l[l.size() - 2], "L");
  std::string played;
  EXPECT_EQ(play(&played), int(frames));
  EXPECT_NE(played.find("[feedback-replay] the recording stopped at frame " + std::to_string(frames)),
            std::string::npos)
      << played;
}

// A recording that a full disk stops at a state load (the file-size limit
// stands for it: the load's state does not fit in the attachment file)
// leaves a log that plays up to the load, then ends as any replay cut short
// does (status 2), never refused as damaged; so does a replay whose
// attachment file was cut inside a load's state while its log has no end
// marker. A log with its end marker vouches for a whole attachment file: a
// state missing there is damage.
TEST_F(Replay, AReplayCutShortAtAStateLoadPlaysUpToTheLoad) {
  const std::string cut_short =
      "incomplete report: no normal end marker (possible hang/crash, or a full disk that left no room to mark where "
      "the recording stopped)";
  struct Case {
    const char* what;
    rlim_t limit;
    bool drop_end;  // the log's end marker taken away
    bool cut_sav;   // the attachment file cut inside the load's state
    std::string reason;
  } const cases[] = {
      {"the disk filled with the load's state", 65536, false, false, cut_short},
      {"attachment file cut, log without its end", 0, true, true, cut_short},
      {"attachment file cut, log with its end", 0, false, true, "invalid or unavailable replay checkpoint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    uint32_t before = 0;
    testing::internal::CaptureStderr();
    record_with_load(c.limit, &before);
    const std::string recorded = testing::internal::GetCapturedStderr();
    std::string text = read_text(path);
    if (c.limit) {
      EXPECT_NE(recorded.find("[feedback-replay] cannot write " + path + ".sav: File too large\n"), std::string::npos)
          << recorded;
      EXPECT_NE(recorded.find("[feedback-replay] " + path + ": replay file write failed\n"), std::string::npos)
          << recorded;
      EXPECT_EQ(text.find("\nL\n"), std::string::npos) << "no load without its state";
      EXPECT_EQ(text.rfind('\n', text.size() - 2), text.rfind("\nH " + std::to_string(before) + " "))
          << "the log ends with the frame before the load";
    }
    if (c.drop_end) {
      const size_t last = text.rfind('\n', text.size() - 2) + 1;
      ASSERT_EQ(text.compare(last, 2, "E "), 0) << text.substr(last);
      text.erase(last);
      write_text(path, text);
    }
    if (c.cut_sav) {
      const size_t load = text.find("\nL\nS 0 ");
      ASSERT_NE(load, std::string::npos);
      const long size = std::atol(text.c_str() + load + 7);
      ASSERT_GT(size, 2);
      ASSERT_EQ(truncate((path + ".sav").c_str(), off_t(size / 2)), 0);
    }
    std::string err;
    EXPECT_EQ(play(&err), int(before)) << err;
    EXPECT_NE(err.find("[feedback-replay] " + path + ": " + c.reason + "\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("damaged log"), std::string::npos) << err;
    EXPECT_EQ(duravur_replay_failed(), 1);
    EXPECT_EQ(duravur_replay_finished(), 0);
  }
}

// A recorder never writes more of the records it bounds than playback
// takes: the one past the bound stops the recording, which says so.
TEST_F(Replay, ARecorderStopsBeforeItsEventsPassTheirBound) {
  struct Case {
    const char* what;
    uint64_t bound;
    std::function<int()> record;
    std::string reason;
  } const cases[] = {
      {"cartridge-RAM stores", kReplayExtraEvents, [] { return duravur_replay_line("P\n"); },
       "more restores, state loads, saves or cartridge-RAM stores than frames; event history limit reached"},
      {"script memory writes", kReplayMaxScriptWrites,
       [] {
         duravur_replay_script_store(8, 0xFF8000, 0);
         return duravur_replay_recording();
       },
       "script memory write limit reached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(start(), 1);
    testing::internal::CaptureStderr();
    for (uint64_t i = 0; i < c.bound; ++i) ASSERT_EQ(c.record(), 1) << i;
    EXPECT_EQ(c.record(), 0);
    duravur_replay_shutdown();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("[feedback-replay] " + path + ": " + c.reason + "\n"), std::string::npos) << err;
    EXPECT_EQ(lines_of(read_text(path)).back(), "X 0 " + c.reason);
    std::string played;
    EXPECT_EQ(play(&played), 0);
    EXPECT_NE(played.find("[feedback-replay] the recording stopped at frame 0 (" + c.reason + ")"), std::string::npos)
        << played;
  }
}

// Lines a recorder bounds, beyond what it writes over the log's frames (one
// per frame and a few besides; a script's directives), are refused before
// any of them is done; at the bound the replay is played.
TEST_F(Replay, EventsBeyondWhatARecorderWritesAreRefused) {
  record(5);
  const std::string good = read_text(path);
  const uint64_t bound = 5 + kReplayExtraEvents;
  auto times = [](uint64_t n, const std::function<std::string(uint64_t)>& line) {
    std::string out;
    for (uint64_t i = 0; i < n; ++i) out += line(i);
    return out;
  };
  // The line of the record past the bound (after "K 1" on line 6, each
  // record taking `lines` lines) is named.
  auto over = [&](const char* what, uint64_t lines) {
    return "damaged log: line " + std::to_string(6 + bound * lines + 1) + " is " + what + " " +
           std::to_string(bound + 1) + " of " + std::to_string(bound + 1) +
           " in 5 frames, more than a recording writes (" + std::to_string(bound) +
           "); not a replay this program wrote";
  };
  struct Case {
    const char* what;
    std::string lines;
    std::string reason;  // "": plays
  } const cases[] = {
      {"save requests at the bound", times(bound, [](uint64_t) { return "W\n"; }), ""},
      {"save requests beyond", times(bound + 1, [](uint64_t) { return "W\n"; }), over("save request", 1)},
      {"cartridge-RAM stores at the bound", times(bound, [](uint64_t) { return "P\n"; }), ""},
      {"cartridge-RAM stores beyond", times(bound + 1, [](uint64_t) { return "P\n"; }),
       over("cartridge-RAM store", 1)},
      {"state loads beyond",
       times(bound + 1, [](uint64_t i) { return "L\nS " + std::to_string(i) + " 1 00000000\n"; }),
       over("state load", 2)},
      {"script memory writes at the bound", times(kReplayMaxScriptWrites, [](uint64_t) { return "M 8 ff8000 0\n"; }),
       ""},
      {"script memory writes beyond", times(kReplayMaxScriptWrites + 1, [](uint64_t) { return "M 8 ff8000 0\n"; }),
       "damaged log: line " + std::to_string(6 + kReplayMaxScriptWrites + 1) +
           " is one script memory write more than a script has; not a replay this program wrote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    text.insert(text.find("\nK 1\n") + 5, c.lines);
    write_text(path, text);
    std::string err;
    const int ran = play(&err);
    if (c.reason.empty()) {
      // Played (the events were not the recording's: whether it matches
      // is not the point).
      EXPECT_GE(ran, 1);
      EXPECT_EQ(err.find("damaged log"), std::string::npos) << err;
    } else {
      EXPECT_EQ(ran, -1);
      EXPECT_NE(err.find("[feedback-replay] " + path + ": " + c.reason + "\n"), std::string::npos) << err;
      EXPECT_EQ(err.find("[SAVE]"), std::string::npos) << "nothing of the log was done";
    }
  }
}

// ---------------------------------------------------------------- writer

// Opens the writer's log at `path` (its open record), and with `attachment`
// writes the start attachment "abc" after it.
void open_writer_log(DuravurReplayWriter* w, const std::string& path, bool attachment) {
  char* payload;
  size_t len;
  duravur_replay_open_payload(path.c_str(), "DURAVURREPLAY 1\n", "[video]\n", "(none)\n", &payload, &len);
  ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindOpen, payload, len), 1);
  std::free(payload);
  if (attachment) ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindAttachment, "abc", 3), 1);
}

// Records that come faster than the thread takes them (each part of 4 MiB
// to digest; the ring holds three) wait for room: every one is written.
TEST(ReplayWriter, AFullRingWaitsForTheThreadToMakeRoom) {
  const std::string dir = statefx::scratch_dir("ReplayWriterWaits");
  const std::string path = dir + "/wait.replay";
  for (const char* s : kSuffixes) std::remove((path + s).c_str());
  DuravurReplayWriter* w = duravur_replay_writer_create();
  ASSERT_EQ(duravur_replay_writer_start(w), 1);
  ASSERT_NO_FATAL_FAILURE(open_writer_log(w, path, false));
  std::vector<uint8_t> part(4u << 20, 0x5A);
  const ReplayPiece pieces[4] = {{part.data(), part.size()}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
  constexpr int kRecords = 24;
  for (int i = 1; i <= kRecords; ++i) ASSERT_EQ(duravur_replay_writer_digests(w, uint32_t(i), pieces), 1) << i;
  ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindFinish, nullptr, 0), 1);
  duravur_replay_writer_stop(w);
  EXPECT_EQ(duravur_replay_writer_error_code(w), 0);
  duravur_replay_writer_destroy(w);
  const auto l = lines_of(read_text(path));
  ASSERT_EQ(l.size(), 1u + kRecords);
  char last[64];
  std::snprintf(last, sizeof last, "H %d %08x 811c9dc5 811c9dc5 811c9dc5", kRecords, fnv1a32(part.data(), part.size()));
  EXPECT_EQ(l.back(), last);
}

// A thread that takes nothing out of a full ring (a blocked disk) is waited
// for only so long: then the record is lost as "fell behind", and the
// frame loop goes on.
TEST(ReplayWriter, AWriterThatTakesNothingIsWaitedForOnlySoLong) {
  DuravurReplayWriter* w = duravur_replay_writer_create();
  ASSERT_NE(w, nullptr);
  // A thread that never reads the ring and ends when told to stop.
  w->thread = SDL_CreateThread(
      [](void* data) {
        auto* stuck = static_cast<DuravurReplayWriter*>(data);
        while (!SDL_AtomicGet(&stuck->stop)) SDL_Delay(1);
        return 0;
      },
      "stuck-writer", w);
  ASSERT_NE(w->thread, nullptr);
  const uint32_t saved = g_replay_stall_ms;
  g_replay_stall_ms = 100;
  std::vector<uint8_t> chunk(1 << 20, 'x');
  int queued = 0;
  const uint32_t t0 = SDL_GetTicks();
  while (queued < 16 && duravur_replay_writer_one(w, kReplayKindText, chunk.data(), chunk.size())) ++queued;
  const uint32_t waited = SDL_GetTicks() - t0;
  g_replay_stall_ms = saved;
  EXPECT_EQ(queued, 15);
  EXPECT_GE(waited, 100u);
  EXPECT_LT(waited, 2000u);
  EXPECT_STREQ(DuravurReplayWriterError(w), "replay disk writer fell behind; bounded queue full");
  duravur_replay_writer_destroy(w);
}

TEST(ReplayWriter, AFullRingWithoutAThreadIsAnErrorAndOversizedRecordsAreRefused) {
  DuravurReplayWriter* w = duravur_replay_writer_create();
  ASSERT_NE(w, nullptr);
  std::vector<uint8_t> chunk(1 << 20, 'x');
  int queued = 0;
  while (duravur_replay_writer_one(w, kReplayKindText, chunk.data(), chunk.size())) ++queued;
  EXPECT_EQ(queued, 15) << "16 MiB less one byte holds fifteen 1 MiB records with their headers";
  EXPECT_EQ(duravur_replay_writer_error_code(w), kReplayErrQueueFull);
  EXPECT_STREQ(DuravurReplayWriterError(w), "replay disk writer fell behind; bounded queue full");
  EXPECT_EQ(duravur_replay_writer_one(w, kReplayKindText, "a", 1), 0) << "refused after the first error";
  duravur_replay_writer_destroy(w);

  struct Case {
    size_t length;
  } const kSizes[] = {{kReplayRingSize}, {kReplayRingMask - kReplayRecordHeaderSize + 1}};
  for (const Case& c : kSizes) {
    w = duravur_replay_writer_create();
    EXPECT_EQ(duravur_replay_writer_one(w, kReplayKindText, nullptr, c.length), 0);
    EXPECT_STREQ(DuravurReplayWriterError(w), "invalid or oversized replay write");
    duravur_replay_writer_destroy(w);
  }
  EXPECT_EQ(DuravurReplayWriterError(nullptr), nullptr);
}

TEST(ReplayWriter, RecordsWrapAroundTheRingEndAndQueuedRecordsAreWrittenAtStop) {
  const std::string dir = statefx::scratch_dir("ReplayWriterWrap");
  const std::string path = dir + "/wrap.replay";
  for (const char* s : kSuffixes) std::remove((path + s).c_str());
  DuravurReplayWriter* w = duravur_replay_writer_create();
  const int start = int(kReplayRingSize - 13);
  SDL_AtomicSet(&w->read_index, start);
  SDL_AtomicSet(&w->write_index, start);
  w->producer_cursor = uint32_t(start);
  ASSERT_NO_FATAL_FAILURE(open_writer_log(w, path, true));
  const uint8_t parts[] = {1, 2, 3, 4, 5};
  const ReplayPiece pieces[4] = {{parts, 2}, {parts + 2, 3}, {parts, 0}, {nullptr, 0}};
  ASSERT_EQ(duravur_replay_writer_digests(w, 7, pieces), 1);
  ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindText, "E 1\n", 4), 1);
  ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindFinish, nullptr, 0), 1);
  ASSERT_EQ(duravur_replay_writer_start(w), 1);
  duravur_replay_writer_stop(w);
  EXPECT_EQ(duravur_replay_writer_error_code(w), 0);
  duravur_replay_writer_destroy(w);
  char expect[256];
  std::snprintf(expect, sizeof expect, "DURAVURREPLAY 1\nS 0 3 %08x\nH 7 %08x %08x 811c9dc5 811c9dc5\nE 1\n",
                fnv1a32("abc", 3), fnv1a32(parts, 2), fnv1a32(parts + 2, 3));
  EXPECT_EQ(read_text(path), expect);
  EXPECT_EQ(read_text(path + ".sav"), "abc");
  EXPECT_EQ(read_text(path + ".config.ini"), "[video]\n");
  EXPECT_EQ(read_text(path + ".mods.txt"), "(none)\n");
}

// A disk that fills up while the writer writes (the file-size limit stands
// for it) leaves a log that ends at its last whole record: a line the disk
// took only in part is cut away, and so is a state load whose "S" did not
// follow its "L" or whose state the attachment file could not take; that
// file gives back the part of a state it took.
TEST(ReplayWriter, AFullDiskLeavesTheLogAtItsLastWholeRecord) {
  const std::string dir = statefx::scratch_dir("ReplayWriterFullDisk");
  const std::string path = dir + "/full.replay";
  const std::string big(4096, 's'), small(8, 's');  // loaded states larger and smaller than the log
  std::string lines;
  for (int i = 0; i < 20; ++i) lines += "M 8 ff8000 55\n";
  // The log the records below make with room enough.
  auto whole_log = [&](const std::string& state) {
    char s0[32], s1[32];
    std::snprintf(s0, sizeof s0, "S 0 3 %08x\n", fnv1a32("abc", 3));
    std::snprintf(s1, sizeof s1, "S 3 %zu %08x\n", state.size(), fnv1a32(state.data(), state.size()));
    return "DURAVURREPLAY 1\n" + std::string(s0) + "K 1\n" + lines + "L\n" + s1 + "M 16 ff8002 1234\nE 0\n";
  };
  const std::string with_big = whole_log(big), with_small = whole_log(small);
  const size_t load = with_small.find("\nL\n") + 1, big_load = with_big.find("\nL\n") + 1;
  const size_t first_line = with_big.find("M 8 ");
  struct Case {
    const char* what;
    const std::string& state;
    rlim_t limit;  // 0: none
    std::string log;
    std::string sav;
  } const cases[] = {
      {"a line the disk took in part", big, first_line + 5, with_big.substr(0, first_line), "abc"},
      {"a load whose state did not fit", big, 1024, with_big.substr(0, big_load), "abc"},
      {"a load whose S did not follow its L", small, load + 3, with_small.substr(0, load), "abc" + small},
      {"room enough", small, 0, with_small, "abc" + small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* s : kSuffixes) std::remove((path + s).c_str());
    DuravurReplayWriter* w = duravur_replay_writer_create();
    ASSERT_NE(w, nullptr);
    ASSERT_NO_FATAL_FAILURE(open_writer_log(w, path, true));
    ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindText, "K 1\n", 4), 1);
    ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindText, lines.data(), lines.size()), 1);
    ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindText, "L\n", 2), 1);
    ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindAttachment, c.state.data(), c.state.size()), 1);
    ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindText, "M 16 ff8002 1234\n", 17), 1);
    ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindText, "E 0\n", 4), 1);
    ASSERT_EQ(duravur_replay_writer_one(w, kReplayKindFinish, nullptr, 0), 1);
    // What the writer says goes to a file under the same limit: it is kept
    // out of the test's output, not read (the recording tests read it).
    testing::internal::CaptureStderr();
    {
      std::optional<FileSizeLimit> full;
      if (c.limit) full.emplace(c.limit);
      ASSERT_EQ(duravur_replay_writer_start(w), 1);
      duravur_replay_writer_stop(w);
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(duravur_replay_writer_error_code(w), c.limit ? kReplayErrFile : 0);
    duravur_replay_writer_destroy(w);
    EXPECT_EQ(read_text(path), c.log);
    EXPECT_EQ(read_text(path + ".sav"), c.sav);
  }
}

// ---------------------------------------------------------------- strict fields

// Resource paths of a played-back replay must lie inside the replay's
// directory once symbolic links are resolved.
TEST(ReplayMods, ResourcePathsAreConfinedAfterResolvingLinks) {
  const std::string root = std::filesystem::absolute(statefx::scratch_dir("ReplayModsConfinement")).string();
  const std::string dir = root + "/logs", outside = root + "/outside";
  std::filesystem::remove_all(dir);
  std::filesystem::remove_all(outside);
  std::filesystem::create_directories(dir + "/art");
  std::filesystem::create_directories(outside);
  write_text(dir + "/art/cover.png", "in");
  write_text(outside + "/secret.png", "out");
  ASSERT_EQ(symlink(outside.c_str(), (dir + "/out").c_str()), 0);
  ASSERT_EQ(symlink((outside + "/secret.png").c_str(), (dir + "/link.png").c_str()), 0);
  ASSERT_EQ(symlink("art/cover.png", (dir + "/alias.png").c_str()), 0);
  ASSERT_EQ(symlink("..", (dir + "/up").c_str()), 0);
  ASSERT_EQ(symlink("../not-there-yet", (dir + "/dangling").c_str()), 0);
  const std::string replay = dir + "/QD2-feedback.replay";
  static std::vector<std::string> s_set;
  VantorLauncherCModProvider provider{};
  provider.resource_set = [](void*, const char*, const char*, const char*, const char* path) {
    s_set.push_back(path);
    return 1;
  };
  struct Case {
    const char* path;
    bool accepted;
  } cases[] = {
      {"art/cover.png", true},         {"art/not-yet-there.png", true}, {"alias.png", true},
      {"out/secret.png", false},       {"link.png", false},             {"up/outside/secret.png", false},
      {"out/missing/deeper.png", false}, {"dangling/later.png", false},    {"dangling", false},
      {"../outside/secret.png", false}, {"/etc/passwd", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    write_text(replay + ".mods.txt", std::string("P\tpkg\tfeat\tres\t") + c.path + "\n");
    s_set.clear();
    testing::internal::CaptureStderr();
    const int ok = duravur_replay_mods(&provider, replay.c_str());
    const std::string err = testing::internal::GetCapturedStderr();
    duravur_replay_reset_for_tests();
    EXPECT_EQ(ok, c.accepted ? 1 : 0);
    if (c.accepted) {
      ASSERT_EQ(s_set.size(), 1u);
      EXPECT_EQ(s_set[0], dir + "/" + c.path);
    } else {
      EXPECT_TRUE(s_set.empty());
      EXPECT_NE(err.find("resource path outside the replay's directory: " + std::string(c.path)), std::string::npos)
          << err;
    }
  }
}

TEST(ReplayFields, NumbersMustParseCompletely) {
  uint64_t v;
  int32_t i;
  EXPECT_TRUE(replay_parse_u64("1000000", 1000000, &v));
  EXPECT_FALSE(replay_parse_u64("1000001", 1000000, &v));
  EXPECT_FALSE(replay_parse_u64("", 10, &v));
  EXPECT_FALSE(replay_parse_u64("-1", UINT64_MAX, &v));
  EXPECT_FALSE(replay_parse_u64("18446744073709551616", UINT64_MAX, &v));
  EXPECT_TRUE(replay_parse_hex("fff", 0xFFF, &v));
  EXPECT_FALSE(replay_parse_hex("1000", 0xFFF, &v));
  EXPECT_FALSE(replay_parse_hex("0x1", 0xFFF, &v));
  EXPECT_TRUE(replay_parse_i32("-2147483648", &i));
  EXPECT_EQ(i, INT32_MIN);
  EXPECT_FALSE(replay_parse_i32("2147483648", &i));
  char line[] = "K  1";
  char* f[4];
  EXPECT_EQ(replay_split(line, f, 4), -1) << "two blanks";
  char trailing[] = "K 1 ";
  EXPECT_EQ(replay_split(trailing, f, 4), -1);
}

}  // namespace
