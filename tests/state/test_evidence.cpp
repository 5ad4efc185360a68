// Runtime evidence files across runs of one build, another build and another game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/host_file.h"
#include "state/engine_work.h"
#include "support/param_names.h"
#include "state/evidence.h"
#include "state/paths.h"

namespace fs = std::filesystem;

namespace {

std::string g_dir;
// The files the last final write said got no evidence of the session.
std::vector<std::string> g_not_written;
void note_not_written(const char* path) { g_not_written.push_back(path); }

const char* in_dir(const char* name) {
  static std::string buf;
  buf = g_dir + "/" + name;
  return buf.c_str();
}

std::string read_text(const std::string& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const uint8_t kDumpA[] = {1, 2, 3, 4};
const uint8_t kDumpB[] = {9, 9, 9, 9};

class Evidence : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    g_duravur_cpu_count_override = GetParam();
    char tmpl[] = "/tmp/qd2-evidence-XXXXXX";
    g_dir = mkdtemp(tmpl);
    duravur_state_set_path_resolver(in_dir);
    unsetenv("DURAVUR_EVIDENCE_FRESH");
  }
  void TearDown() override {
    runtime_evidence_reset_for_tests();
    duravur_state_set_path_resolver(nullptr);
    g_duravur_cpu_count_override = 0;
    fs::remove_all(g_dir);
  }
  // One run: start, add entries, run frames, final flush; returns stderr.
  // The files the flush counts as not written are in g_not_written.
  std::string run(const uint8_t* dump, int misses_from, int misses_to, bool fresh = false) {
    runtime_evidence_reset_for_tests();
    testing::internal::CaptureStderr();
    runtime_evidence_set_enabled(1);
    runtime_evidence_set_fresh(fresh);
    runtime_evidence_init(dump, 4);
    for (int a = misses_from; a < misses_to; ++a) runtime_evidence_note(EVIDENCE_DISPATCH_MISSES, 0x1000 + a * 2, nullptr);
    for (int f = 1; f <= 10; ++f) {
      s_evidence_session_frames = uint64_t(f);
      runtime_evidence_frame();
    }
    g_not_written.clear();
    const int not_written = runtime_evidence_flush(note_not_written);
    EXPECT_EQ(not_written, int(g_not_written.size()));
    return testing::internal::GetCapturedStderr();
  }
  std::string misses() const { return g_dir + "/dispatch_misses.toml"; }
};

TEST_P(Evidence, DisabledWritesNothing) {
  runtime_evidence_init(kDumpA, 4);
  EXPECT_FALSE(runtime_evidence_started());
  EXPECT_TRUE(fs::is_empty(g_dir));
}

TEST_P(Evidence, SecondRunOfOneBuildKeepsEntriesAndCountsSessions) {
  run(kDumpA, 0, 3);
  std::string first = read_text(misses());
  EXPECT_NE(first.find("# sessions:       1\n"), std::string::npos) << first;
  EXPECT_NE(first.find("  0x001000, # session 1 frame"), std::string::npos) << first;
  EXPECT_NE(first.find("format_version = 1\nevidence_kind = \"dispatch_miss\"\n\n[functions]\nextra = [\n"),
            std::string::npos);
  std::string first_updated = first.substr(first.find("# first_updated:"), 40);

  std::string log = run(kDumpA, 3, 4);
  EXPECT_TRUE(g_not_written.empty()) << "every file written";
  std::string second = read_text(misses());
  EXPECT_NE(second.find("# sessions:       2\n"), std::string::npos) << second;
  EXPECT_NE(second.find("# entries:        4\n"), std::string::npos) << second;
  EXPECT_NE(second.find("0x001000"), std::string::npos);
  EXPECT_NE(second.find("0x001006, # session 2 frame"), std::string::npos);
  EXPECT_NE(second.find(first_updated), std::string::npos);
  EXPECT_NE(log.find("[evidence] dispatch_misses.toml: 3 entries from 1 earlier session(s) of this build"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("; session 2 of this build"), std::string::npos) << log;
}

TEST_P(Evidence, AnotherBuildOrFreshMovesEntriesToPrev) {
  run(kDumpA, 0, 3);
  std::string log = run(kDumpB, 0, 0);
  EXPECT_NE(log.find("[evidence] dispatch_misses.toml: written by a different build (exe="), std::string::npos)
      << log;
  EXPECT_NE(log.find("; moved 3 entries to dispatch_misses.prev.toml"), std::string::npos) << log;
  EXPECT_NE(read_text(g_dir + "/dispatch_misses.prev.toml").find("0x001004"), std::string::npos);
  std::string now = read_text(misses());
  EXPECT_NE(now.find("# sessions:       1\n"), std::string::npos);
  EXPECT_NE(now.find("# entries:        0\n"), std::string::npos);

  run(kDumpB, 0, 2);
  log = run(kDumpB, 0, 0, /*fresh=*/true);
  EXPECT_NE(log.find("dispatch_misses.toml: fresh evidence requested"), std::string::npos) << log;
}

TEST_P(Evidence, AnotherGamesFileIsParkedAndOnlySafeWordsNameFiles) {
  std::ofstream(misses()) << "# game:           OTHER (Other Game)\n"
                             "# build_id:       exe=1 rom=2\nfunctions = [\n  0x000100,\n]\n";
  std::string log = run(kDumpA, 0, 0);
  EXPECT_NE(log.find("[evidence] dispatch_misses.toml belongs to OTHER; parked it as dispatch_misses.OTHER.toml"),
            std::string::npos)
      << log;
  EXPECT_TRUE(fs::exists(g_dir + "/dispatch_misses.OTHER.toml"));

  // A game word with path characters is never used in a file name.
  std::ofstream(g_dir + "/floor_coverage.toml") << "# game:           ../../evil\nfunctions = [\n  0x000100,\n]\n";
  log = run(kDumpA, 0, 0);
  EXPECT_EQ(log.find("parked it as floor_coverage"), std::string::npos) << log;
  for (auto& e : fs::recursive_directory_iterator(g_dir)) EXPECT_EQ(e.path().string().find("evil"), std::string::npos);
}

// Another game's file that cannot be parked (its parked name is taken, or
// the directory cannot be written) is left alone, and this session writes no
// evidence at all, with one message; the final write counts every file as
// not written.
TEST_P(Evidence, AnotherGamesFileThatCannotBeParkedIsLeftAlone) {
  const std::string other = "# game:           OTHER (Other Game)\n"
                            "# build_id:       exe=1 rom=2\nfunctions = [\n  0x000100,\n]\n";
  const std::string parked = "# game:           OTHER (Other Game)\nfunctions = [\n  0x000200,\n]\n";
  std::ofstream(g_dir + "/floor_coverage.toml") << other;
  std::ofstream(g_dir + "/floor_coverage.OTHER.toml") << parked;  // an earlier parked file
  std::string log = run(kDumpA, 0, 3);
  EXPECT_EQ(read_text(g_dir + "/floor_coverage.toml"), other);
  EXPECT_EQ(read_text(g_dir + "/floor_coverage.OTHER.toml"), parked);
  EXPECT_FALSE(runtime_evidence_started());
  const std::string msg =
      "[evidence] floor_coverage.toml belongs to OTHER and cannot be parked as floor_coverage.OTHER.toml (that file "
      "already exists); it is left alone and no evidence is written this session\n";
  EXPECT_NE(log.find(msg), std::string::npos) << log;
  EXPECT_EQ(log.find("[evidence]"), log.find(msg)) << "one message only: " << log;
  EXPECT_EQ(log.find("[evidence]", log.find(msg) + 1), std::string::npos) << log;
  const std::vector<std::string> none = {misses(), g_dir + "/floor_coverage.toml",
                                         g_dir + "/interior_label_misses.toml", g_dir + "/floor_unsafe.toml"};
  EXPECT_EQ(g_not_written, none);
  // Nothing was written: no file of this game, no temporaries.
  EXPECT_FALSE(fs::exists(misses()));
  size_t files = 0;
  for (auto& e : fs::directory_iterator(g_dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 2u);
}

TEST_P(Evidence, AFailedFinalWriteNamesTheFileAndPromisesNoRetry) {
  // The file is a link to nothing: the store refuses it and leaves it.
  const std::string target = g_dir + "/nowhere/dispatch_misses.toml";
  ASSERT_EQ(symlink(target.c_str(), misses().c_str()), 0);
  const std::string log = run(kDumpA, 0, 2);
  const std::string final_line = "[evidence] final write of " + misses() +
                                 " failed: it is a symbolic link to a missing file (No such file or directory); "
                                 "left untouched; previous file retained, this session's changes are not saved\n";
  EXPECT_NE(log.find(final_line), std::string::npos) << log;
  EXPECT_EQ(g_not_written, std::vector<std::string>{misses()});
  EXPECT_EQ(log.find("final write failed; changes retained for retry"), std::string::npos) << log;
  EXPECT_TRUE(fs::is_symlink(misses()));
  EXPECT_EQ(fs::read_symlink(misses()).string(), target);
  // The exit hook after the end sequence's final write writes and says nothing more.
  testing::internal::CaptureStderr();
  runtime_evidence_flush();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// Another build's file that cannot be moved aside (the previous-build name
// is a folder) keeps its bytes and gets no evidence this session, said once;
// the other files go on. The final write counts it as not written.
TEST_P(Evidence, AnotherBuildsFileThatCannotBeMovedAsideIsKept) {
  run(kDumpA, 0, 3);
  const std::string before = read_text(misses());
  fs::create_directory(g_dir + "/dispatch_misses.prev.toml");
  const std::string log = run(kDumpB, 5, 7);
  const std::string msg = "[evidence] dispatch_misses.toml: written by a different build (exe=";
  const size_t at = log.find(msg);
  ASSERT_NE(at, std::string::npos) << log;
  EXPECT_NE(log.find("; cannot move its 3 entries to dispatch_misses.prev.toml (Is a directory); the file is kept "
                     "as it is and gets no evidence this session\n",
                     at),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("dispatch_misses", log.find('\n', at)), std::string::npos) << "said once: " << log;
  EXPECT_EQ(g_not_written, std::vector<std::string>{misses()});
  EXPECT_EQ(read_text(misses()), before);
  EXPECT_TRUE(fs::is_empty(g_dir + "/dispatch_misses.prev.toml"));
  const std::string floor = read_text(g_dir + "/floor_coverage.toml");
  EXPECT_NE(floor.find("# sessions:       1\n"), std::string::npos) << floor;
  const size_t id = before.find("# build_id:");
  const std::string old_id = before.substr(id, before.find('\n', id) - id);
  EXPECT_NE(floor.find("# build_id:       exe="), std::string::npos) << floor;
  EXPECT_EQ(floor.find(old_id), std::string::npos) << "rewritten for this build: " << floor;
}

TEST_P(Evidence, CommentsAreSanitizedAndAddressesKeep24Bits) {
  runtime_evidence_set_enabled(1);
  runtime_evidence_init(kDumpA, 4);
  runtime_evidence_note(EVIDENCE_FLOOR_UNSAFE, 0x1234, "bad #1, [x]");
  runtime_evidence_flush();
  std::string text = read_text(g_dir + "/floor_unsafe.toml");
  EXPECT_NE(text.find("  0x001234, # session 1 frame "), std::string::npos) << text;
  EXPECT_NE(text.find("bad  1   x "), std::string::npos) << text;

  // Entries read back keep their low 24 bits; a repeated address keeps its first comment.
  std::string stamp = text.substr(text.find("# build_id:"));
  stamp = stamp.substr(0, stamp.find('\n') + 1);
  std::ofstream(misses()) << stamp << "functions = [\n  0x7FABCDEF, # kept\n  0xABCDEF, # dup\n]\n";
  runtime_evidence_reset_for_tests();
  runtime_evidence_set_enabled(1);
  runtime_evidence_init(kDumpA, 4);
  EvidenceFile* f = runtime_evidence_file(EVIDENCE_DISPATCH_MISSES);
  ASSERT_EQ(f->entry_count, 1);
  EXPECT_EQ(f->entries[0].address, 0xABCDEFu);
  EXPECT_STREQ(f->entries[0].comment, "kept");
}

TEST_P(Evidence, FloorCoverageRecordsLowAddressesWithTheirEntry) {
  runtime_evidence_set_enabled(1);
  runtime_evidence_init(kDumpA, 4);
  floor_record_coverage(0x2000, 0x2000);
  floor_record_coverage(0x2004, 0x2000);
  floor_record_coverage(0x2004, 0x3000);    // already present
  floor_record_coverage(0x100000, 0x2000);  // not cartridge code
  runtime_evidence_sync(EVIDENCE_FLOOR_COVERAGE);
  runtime_evidence_flush();
  std::string text = read_text(g_dir + "/floor_coverage.toml");
  EXPECT_NE(text.find("  0x002000, # session 1 frame "), std::string::npos) << text;
  EXPECT_NE(text.find("  0x002004, # session 1 frame 0 floor_entry $002000\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("0x100000"), std::string::npos);
  EXPECT_NE(text.find("# entries:        2\n"), std::string::npos);
}

// A file in an evidence file's place that cannot be read (larger than any
// file the writer makes, here a sparse one of no blocks, a FIFO or a folder)
// is said once with its name and left as it is: no entry of this session is
// written over it, and the other files go on. The final write counts it as
// not written.
TEST_P(Evidence, AFileThatCannotBeReadIsKeptAndGetsNoEvidence) {
  enum Kind { kLarge, kFifo, kFolder };
  struct {
    const char* what;
    Kind kind;
    const char* reason;
  } cases[] = {
      {"over the bound", kLarge, "too large"},
      {"a FIFO", kFifo, "not a regular file (a FIFO)"},
      {"a folder", kFolder, "not a regular file (a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(misses());
    fs::remove(g_dir + "/floor_coverage.toml");
    if (c.kind == kFifo) {
      ASSERT_EQ(mkfifo(misses().c_str(), 0644), 0);
    } else if (c.kind == kFolder) {
      ASSERT_TRUE(fs::create_directory(misses()));
    } else {
      // A size of its own in each run: the refusal is told once per file
      // and size in a process, and a new file may take an old one's inode.
      static uint64_t s_over = 0;
      std::ofstream(misses()).put('#');
      fs::resize_file(misses(), kReadMaxEvidence + ++s_over);
    }
    struct stat before{};
    ASSERT_EQ(lstat(misses().c_str(), &before), 0);
    alarm(30);  // a reader that waits on the FIFO ends the test program
    const std::string log = run(kDumpA, 0, 3);
    alarm(0);
    const std::string said = std::string("[evidence] dispatch_misses.toml cannot be read (") + c.reason +
                             "); the file is kept as it is and gets no evidence this session\n";
    const size_t at = log.find(said);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(said, at + 1), std::string::npos) << "said once: " << log;
    EXPECT_EQ(g_not_written, std::vector<std::string>{misses()});
    if (c.kind == kLarge) {
      const std::string told = "[file] " + misses() + ": it is " + std::to_string(uint64_t(before.st_size)) +
                               " bytes, more than this program reads there (" + std::to_string(kReadMaxEvidence) +
                               "); it was not read\n";
      const size_t first = log.find(told);
      EXPECT_NE(first, std::string::npos) << log;
      EXPECT_EQ(log.find(told, first + 1), std::string::npos) << "told once: " << log;
    }
    struct stat after{};
    ASSERT_EQ(lstat(misses().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "never replaced";
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtime, before.st_mtime);
    EXPECT_EQ(S_ISFIFO(after.st_mode), c.kind == kFifo);
    EXPECT_EQ(S_ISDIR(after.st_mode), c.kind == kFolder);
    if (c.kind == kFolder) {
      EXPECT_TRUE(fs::is_empty(misses()));
    }
    for (const auto& e : fs::directory_iterator(g_dir))
      EXPECT_EQ(e.path().filename().string().find("dispatch_misses.toml."), std::string::npos) << e.path();
    const std::string floor = read_text(g_dir + "/floor_coverage.toml");
    EXPECT_NE(floor.find("# sessions:       1\n"), std::string::npos) << floor;
    runtime_evidence_reset_for_tests();
  }
}

// The longest entry the program writes (its comment at the most it keeps)
// reads back whole in the next session of the build.
TEST_P(Evidence, TheLongestEntryReadsBackWhole) {
  runtime_evidence_set_enabled(1);
  runtime_evidence_init(kDumpA, 4);
  runtime_evidence_note(EVIDENCE_FLOOR_UNSAFE, 0xFFFFFF, std::string(kEvidenceCommentMax, 'x').c_str());
  runtime_evidence_flush();
  const std::string comment = runtime_evidence_file(EVIDENCE_FLOOR_UNSAFE)->entries[0].comment;
  ASSERT_EQ(comment.size(), kEvidenceCommentMax);
  const std::string text = read_text(g_dir + "/floor_unsafe.toml");
  const std::string line = "  0xFFFFFF, # " + comment + "\n";
  EXPECT_EQ(line.size(), kEvidenceLineMax);
  EXPECT_NE(text.find(line), std::string::npos) << text;
  runtime_evidence_reset_for_tests();
  runtime_evidence_set_enabled(1);
  runtime_evidence_init(kDumpA, 4);
  const EvidenceFile* f = runtime_evidence_file(EVIDENCE_FLOOR_UNSAFE);
  ASSERT_EQ(f->entry_count, 1);
  EXPECT_EQ(f->entries[0].comment, comment);
}

// A set holds at most kEvidenceMaxEntries entries and keeps at most
// kEvidenceCommentMax characters of a comment: what the reader's bound was
// made for.
TEST(EvidenceIndex, AFullSetTakesNoMoreAndACommentIsCut) {
  EvidenceFile f{};
  const std::string long_comment(kEvidenceCommentMax + 40, 'c');
  ASSERT_EQ(set_insert(&f, 0, long_comment.c_str()), 1);
  EXPECT_EQ(std::string(f.entries[0].comment), long_comment.substr(0, kEvidenceCommentMax));
  int added = 1;
  for (uint32_t a = 1; a < uint32_t(kEvidenceMaxEntries); ++a) added += set_insert(&f, a, nullptr);
  EXPECT_EQ(added, kEvidenceMaxEntries);
  EXPECT_EQ(set_insert(&f, 0xFFFFFF, nullptr), 0) << "full";
  EXPECT_EQ(f.entry_count, kEvidenceMaxEntries);
  evidence_file_clear(&f);
}

TEST(EvidenceIndex, InsertsAreUniqueAcrossGrowth) {
  EvidenceFile f{};
  for (uint32_t a = 0; a < 5000; ++a) EXPECT_EQ(set_insert(&f, a * 6, nullptr), 1);
  for (uint32_t a = 0; a < 5000; ++a) EXPECT_EQ(set_insert(&f, a * 6, "x"), 0);
  EXPECT_EQ(f.entry_count, 5000);
  EXPECT_GE(f.index_capacity, 2u * 5000u);
  EXPECT_EQ(f.entries[4999].address, 4999u * 6);
  evidence_file_clear(&f);
}

TEST(EvidenceHash, Fnv1a32KnownValues) {
  EXPECT_EQ(fnv1a32("", 0), 0x811C9DC5u);
  EXPECT_EQ(fnv1a32("a", 1), 0xE40C292Cu);
}

// Every evidence file tells the sound of the game the device never played in
// the latest session, by cause, as the runner last set it: also when that
// changed after a write of all four files in the same frame (the final write
// is then made again).
TEST_P(Evidence, EveryFileTellsTheSoundTheDeviceNeverPlayed) {
  static long s_now;
  s_now = 1000;
  g_evidence_clock = [] { return s_now; };
  runtime_evidence_set_enabled(1);
  runtime_evidence_init(kDumpA, 4);
  runtime_evidence_set_sound_lost({400, 30, 2});
  s_now += 60;
  s_evidence_session_frames = 600;
  runtime_evidence_frame();  // the periodic write of all four files
  runtime_evidence_set_sound_lost({447000, 31000, 2500});
  g_not_written.clear();
  EXPECT_EQ(runtime_evidence_flush(note_not_written), 0);
  g_evidence_clock = [] { return long(std::time(nullptr)); };
  for (const char* name : {"dispatch_misses", "floor_coverage", "interior_label_misses", "floor_unsafe"}) {
    const std::string text = read_text(g_dir + "/" + name + ".toml");
    EXPECT_NE(text.find("# session_frames: 600 (latest session)\n# sound_lost:     480500 frames (latest session; "
                        "device stopped 447000, stall 31000, latency restored 2500)\n"),
              std::string::npos)
        << name << "\n"
        << text;
  }
}

INSTANTIATE_TEST_SUITE_P(CpuCounts, Evidence, ::testing::Values(1, 4), cpu_count_name);

}  // namespace
