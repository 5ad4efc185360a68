// Cartridge RAM persistence: loading, the quiet-period store, failures and
// the shutdown flush.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "runtime/machine.h"
#include "state/engine_work.h"
#include "support/param_names.h"
#include "state/slot_file.h"
#include "state/sram.h"

namespace fs = std::filesystem;

namespace {

std::string g_dir;
const char* in_dir(const char* name) {
  static std::string buf;
  buf = g_dir + "/" + name;
  return buf.c_str();
}

void write_bytes(const std::string& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

std::vector<uint8_t> slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class Sram : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    g_duravur_cpu_count_override = GetParam();
    char tmpl[] = "/tmp/qd2-sram-XXXXXX";
    g_dir = mkdtemp(tmpl);
    duravur_state_set_path_resolver(in_dir);
    std::memset(&g_machine.bus, 0, sizeof g_machine.bus);
    g_machine.bus.sram_enabled = 1;
    g_machine.bus.sram_size = 8192;
  }
  void TearDown() override {
    runner_sram_reset_for_tests();
    duravur_state_set_path_resolver(nullptr);
    g_duravur_cpu_count_override = 0;
    fs::remove_all(g_dir);
  }
  std::string srm() const { return g_dir + "/race.final.srm"; }
  // Runs frames [from, to) and returns the stderr text they printed.
  std::string run_frames(uint32_t from, uint32_t to, void (*write_at)(uint32_t) = nullptr) {
    testing::internal::CaptureStderr();
    for (uint32_t f = from; f < to; ++f) {
      if (write_at) write_at(f);
      runner_sram_note_frame(f);
      // Let a background store finish between frames, as frame time would.
      if (GetParam() > 1) SDL_Delay(0);
    }
    return testing::internal::GetCapturedStderr();
  }
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(SramName, StemOfTheDumpPlusSrm) {
  struct Case {
    const char* dump;
    const char* name;
  } cases[] = {{"/games/race.final.bin", "race.final.srm"},
               {"race", "race.srm"},
               {"C:\\roms\\qd2.md", "qd2.srm"},
               {"dir.v2/game", "game.srm"}};
  for (const Case& c : cases) {
    char out[300];
    sram_file_name(c.dump, out, sizeof out);
    EXPECT_STREQ(out, c.name) << c.dump;
  }
}

TEST_P(Sram, LoadsAMatchingFileAndIgnoresAForeignOne) {
  std::vector<uint8_t> image(8192);
  for (size_t i = 0; i < image.size(); ++i) image[i] = uint8_t(i * 13);
  std::ofstream(srm(), std::ios::binary).write(reinterpret_cast<char*>(image.data()), 8192);
  testing::internal::CaptureStderr();
  runner_sram_init_and_load("/games/race.final.bin");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[SRAM] loaded 8192/8192 bytes from " + srm()), std::string::npos) << log;
  EXPECT_EQ(std::memcmp(g_machine.bus.sram, image.data(), 8192), 0);
  EXPECT_TRUE(runner_sram_loaded_at_boot());
  runner_sram_reset_for_tests();

  // One byte short: ignored, kept aside, the game starts fresh.
  std::memset(g_machine.bus.sram, 0, sizeof g_machine.bus.sram);
  std::ofstream(srm(), std::ios::binary | std::ios::trunc).write(reinterpret_cast<char*>(image.data()), 8191);
  testing::internal::CaptureStderr();
  runner_sram_init_and_load("/games/race.final.bin");
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[SRAM] IGNORING " + srm() + " \xE2\x80\x94 file 8191 B != cart SRAM 8192 B"), std::string::npos)
      << log;
  EXPECT_FALSE(runner_sram_loaded_at_boot());
  EXPECT_EQ(g_machine.bus.sram[1], 0);
  EXPECT_EQ(slurp(srm() + ".foreign").size(), 8191u);
  runner_sram_flush();
  EXPECT_EQ(slurp(srm()).size(), 8192u);
  EXPECT_EQ(slurp(srm() + ".foreign").size(), 8191u);
}

TEST_P(Sram, MissingFileStartsFreshAndNoWindowStaysOff) {
  testing::internal::CaptureStderr();
  runner_sram_init_and_load("race.final.bin");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[SRAM] no save file yet (" + srm() + ") \xE2\x80\x94 starting fresh"), std::string::npos);
  runner_sram_reset_for_tests();
  g_machine.bus.sram_enabled = 0;
  runner_sram_init_and_load("race.final.bin");
  EXPECT_FALSE(runner_sram_active());
}

TEST_P(Sram, StoresOnceAfterThirtyQuietFrames) {
  runner_sram_init_and_load("race.final.bin");
  testing::internal::CaptureStderr();
  for (uint32_t f = 0; f < 260; ++f) {
    if (f == 100 || f == 110) g_machine.bus.sram[f] = 0xAA;
    runner_sram_note_frame(f);
    if (f <= 140) {
      // The store starts exactly at frame 140, 30 frames after the last
      // change (inline, or handed to the worker, whose store is collected
      // here): not one frame earlier.
      runner_sram_complete();
      EXPECT_EQ(fs::exists(srm()), f == 140) << "frame " << f;
    }
  }
  runner_sram_complete();  // a background store may still be running on a busy machine
  runner_sram_note_frame(260);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(log, "[SRAM] flushed 8192 bytes to " + srm()), 1u) << log;
  EXPECT_FALSE(runner_sram_dirty());
  auto disk = slurp(srm());
  ASSERT_EQ(disk.size(), 8192u);
  EXPECT_EQ(disk[100], 0xAA);
  EXPECT_EQ(disk[110], 0xAA);
}

TEST_P(Sram, NoStoreBeforeTheQuietPeriodEnds) {
  runner_sram_init_and_load("race.final.bin");
  std::string log = run_frames(0, 140, [](uint32_t f) {
    if (f == 100 || f == 110) g_machine.bus.sram[f] = 0xAA;
  });
  EXPECT_EQ(count(log, "[SRAM] flushed"), 0u);
  EXPECT_FALSE(fs::exists(srm()));
}

// A game that writes its cartridge RAM more often than every 30 frames never
// leaves it quiet: it is stored all the same, so that at every frame the file
// holds every write made at least kSramLongestWaitFrames frames earlier, and
// no more often than once in that many frames. When the writes stop, the
// usual store 30 quiet frames later holds the last one.
TEST_P(Sram, ContentsThatKeepChangingAreStoredEveryFewSeconds) {
  for (uint32_t period : {1u, 5u, kSramQuietFrames - 1}) {
    SCOPED_TRACE("a write every " + std::to_string(period) + " frames");
    fs::remove(srm());
    runner_sram_reset_for_tests();
    std::memset(g_machine.bus.sram, 0, sizeof g_machine.bus.sram);
    runner_sram_init_and_load("race.final.bin");
    // Each write stores its frame number (plus 1) in the first four bytes.
    constexpr uint32_t kFirst = 60, kLast = 2000, kEnd = 2100;
    auto stored = [&]() -> uint32_t {
      const std::vector<uint8_t> disk = slurp(srm());
      if (disk.size() < 4) return 0;
      return uint32_t(disk[0]) | uint32_t(disk[1]) << 8 | uint32_t(disk[2]) << 16 | uint32_t(disk[3]) << 24;
    };
    uint32_t last_write = 0, last_stored = 0, stores = 0, last_store_frame = 0;
    testing::internal::CaptureStderr();
    for (uint32_t f = 0; f < kEnd; ++f) {
      if (f >= kFirst && f <= kLast && (f - kFirst) % period == 0) {
        const uint32_t v = f + 1;
        std::memcpy(g_machine.bus.sram, &v, 4);
        last_write = f;
      }
      runner_sram_note_frame(f);
      runner_sram_complete();  // a background store lands within its frame
      const uint32_t now = stored();
      if (now != last_stored) {
        if (stores > 0 && f <= kLast) {
          EXPECT_GE(f - last_store_frame, kSramLongestWaitFrames) << "frame " << f;
        }
        ++stores;
        last_stored = now;
        last_store_frame = f;
      }
      // Every write made kSramLongestWaitFrames frames ago or earlier is on disk.
      if (f >= kFirst + kSramLongestWaitFrames) {
        const uint32_t due = std::min(f - kSramLongestWaitFrames, kLast);
        const uint32_t due_write = due - (due - kFirst) % period;
        ASSERT_GE(now, due_write + 1) << "frame " << f << ": a write of frame " << due_write << " is not stored";
      }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stored(), last_write + 1) << "the last write, 30 quiet frames later";
    EXPECT_GE(stores, (kLast - kFirst) / kSramLongestWaitFrames);
    EXPECT_LE(stores, (kLast - kFirst) / kSramLongestWaitFrames + 2);
    EXPECT_EQ(count(log, "[SRAM] flushed 8192 bytes to " + srm()), stores) << log;
  }
  if (GetParam() == 1) return;
  // With the stores left to the worker (collected by later frames, as in
  // play), a write every frame while a store is on its way does not start
  // the next store as soon as that one lands: the next waits its turn.
  fs::remove(srm());
  runner_sram_reset_for_tests();
  runner_sram_init_and_load("race.final.bin");
  constexpr uint32_t kFrames = 3000;
  const std::string log = run_frames(0, kFrames, [](uint32_t f) {
    g_machine.bus.sram[f % 64] = uint8_t(f);
    usleep(100);  // frame time, in which a store can land
  });
  testing::internal::CaptureStderr();
  runner_sram_complete();
  const std::string rest = testing::internal::GetCapturedStderr();
  const size_t stores = count(log + rest, "[SRAM] flushed 8192 bytes to " + srm());
  EXPECT_GE(stores, 1u) << log;
  EXPECT_LE(stores, kFrames / kSramLongestWaitFrames) << log;
}

TEST_P(Sram, QuitWithinThirtyFramesStillWrites) {
  runner_sram_init_and_load("race.final.bin");
  run_frames(0, 5, [](uint32_t f) {
    if (f == 3) g_machine.bus.sram[7] = 0x77;
  });
  g_machine.bus.sram[8] = 0x88;  // changed after the last frame step
  testing::internal::CaptureStderr();
  runner_sram_shutdown(false);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(log, "[SRAM] flushed 8192 bytes"), 1u) << log;
  auto disk = slurp(srm());
  ASSERT_EQ(disk.size(), 8192u);
  EXPECT_EQ(disk[7], 0x77);
  EXPECT_EQ(disk[8], 0x88);
}

TEST_P(Sram, FailedStoreBacksOffSaysSoOnceAndRetries) {
  runner_sram_init_and_load("race.final.bin");
  runner_sram_flush();  // a good file first
  // Stores fail from now on: the target becomes a directory.
  fs::remove(srm());
  fs::create_directories(srm() + "/x");
  const uint32_t attempts_before = runner_sram_store_attempts();
  std::string log = run_frames(0, 1000, [](uint32_t f) {
    if (f == 1) g_machine.bus.sram[0] = 1;
  });
  testing::internal::CaptureStderr();
  runner_sram_complete();  // collect a background store still running
  log += testing::internal::GetCapturedStderr();
  const std::string reason = "(it is a directory, not a regular file; left untouched)";
  EXPECT_EQ(count(log, "[SRAM] atomic flush failed; previous save retained, retry pending: " + srm() + " " + reason) +
                count(log, "[SRAM] atomic flush failed: " + srm() + " " + reason),
            1u)
      << log;
  EXPECT_EQ(count(log, "[SRAM] stores to " + srm() + " keep failing; retrying less often"), 1u) << log;
  EXPECT_EQ(count(log, "[SRAM]"), 2u) << log;
  // Waits of 30, 60, 120, 240 and 480 frames: a handful of attempts, not one a frame.
  const uint32_t attempts = runner_sram_store_attempts() - attempts_before;
  EXPECT_GE(attempts, 4u);
  EXPECT_LE(attempts, 7u);
  EXPECT_TRUE(runner_sram_dirty());
  EXPECT_TRUE(fs::is_directory(srm() + "/x"));
  // Once the way is clear, a later attempt stores and says so.
  fs::remove_all(srm());
  log = run_frames(1000, 3000);
  EXPECT_EQ(count(log, "[SRAM] flushed 8192 bytes"), 1u) << log;
  EXPECT_EQ(slurp(srm())[0], 1);
  // A failure after that success is reported again.
  fs::remove(srm());
  fs::create_directories(srm() + "/x");
  log = run_frames(3000, 3100, [](uint32_t f) {
    if (f == 3001) g_machine.bus.sram[0] = 2;
  });
  testing::internal::CaptureStderr();
  runner_sram_complete();
  log += testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(log, "atomic flush failed"), 1u) << log;
}

// Window titles the notices set, with the frame they were set in.
std::vector<std::pair<uint32_t, std::string>> s_titles;
uint32_t s_title_frame;
void note_title(const char* title) { s_titles.emplace_back(s_title_frame, title); }

// Frames of the titles that contain `what`.
std::vector<uint32_t> title_frames(const std::string& what) {
  std::vector<uint32_t> out;
  for (const auto& [frame, title] : s_titles)
    if (title.find(what) != std::string::npos) out.push_back(frame);
  return out;
}

// Stores that fail during play are shown in the window, at most one notice
// in 300 frames while they keep failing, and the first store that succeeds
// after them is shown too; the end of the run shows nothing (the window is
// going) but keeps the failure for the exit status, naming the file.
TEST_P(Sram, FailingStoresAreShownInTheWindowAndTheirEndToo) {
  g_state_file_services.set_window_title = note_title;
  s_titles.clear();
  runner_sram_init_and_load("race.final.bin");
  runner_sram_flush();  // a good file first
  fs::remove(srm());
  fs::create_directories(srm() + "/x");
  const std::string failed = " - CARTRIDGE SAVE FAILED: it is a directory, not a regular file";
  for (uint32_t f = 0; f < 2000; ++f) {
    s_title_frame = f;
    if (f == 1) g_machine.bus.sram[0] = 1;
    testing::internal::CaptureStderr();
    runner_sram_note_frame(f);
    testing::internal::GetCapturedStderr();
    if (GetParam() > 1) SDL_Delay(0);
  }
  std::vector<uint32_t> shown = title_frames("CARTRIDGE SAVE FAILED");
  ASSERT_GE(shown.size(), 2u);
  EXPECT_LE(shown.size(), 5u);
  EXPECT_GE(shown[0], 31u) << "not before the first store, after 30 quiet frames";
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i] - shown[i - 1], kSramNoticeGapFrames);
  EXPECT_EQ(title_frames(failed).size(), shown.size()) << s_titles.back().second;
  EXPECT_TRUE(title_frames("CARTRIDGE SAVED").empty());
  // The way is clear again: the next store that lands is shown, once.
  fs::remove_all(srm());
  for (uint32_t f = 2000; f < 4200; ++f) {
    s_title_frame = f;
    if (f == 4000) g_machine.bus.sram[0] = 3;  // a later store: no notice
    testing::internal::CaptureStderr();
    runner_sram_note_frame(f);
    testing::internal::GetCapturedStderr();
    if (GetParam() > 1) SDL_Delay(0);
  }
  testing::internal::CaptureStderr();
  runner_sram_complete();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(title_frames("- CARTRIDGE SAVED").size(), 1u);
  EXPECT_EQ(slurp(srm())[0], 3);
  EXPECT_EQ(title_frames("CARTRIDGE SAVE FAILED").size(), shown.size());
  // The final store at the end fails: nothing in the window, the failure kept.
  fs::remove(srm());
  fs::create_directories(srm() + "/x");
  g_machine.bus.sram[0] = 4;
  const size_t titles = s_titles.size();
  testing::internal::CaptureStderr();
  runner_sram_shutdown(false);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(s_titles.size(), titles);
  EXPECT_TRUE(runner_sram_final_store_failed());
  EXPECT_NE(err.find("[SRAM] the cartridge save was not stored in " + srm() +
                     " (it is a directory, not a regular file; left untouched); this run's battery save is lost, "
                     "and the run ends with status 2\n"),
            std::string::npos)
      << err;
  // A final store that lands is no failure.
  fs::remove_all(srm());
  runner_sram_init_and_load("race.final.bin");
  g_machine.bus.sram[0] = 5;
  testing::internal::CaptureStderr();
  runner_sram_shutdown(false);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(runner_sram_final_store_failed());
  EXPECT_EQ(slurp(srm())[0], 5);
  g_state_file_services.set_window_title = nullptr;
}


// A store that fails part-way through its data leaves the old file as it
// was, byte for byte; a later store replaces it.
TEST_P(Sram, FailedStoreKeepsTheOldFileByteForByte) {
  runner_sram_init_and_load("race.final.bin");
  for (size_t i = 0; i < 8192; ++i) g_machine.bus.sram[i] = uint8_t(i * 7 + 1);
  runner_sram_flush();  // a good file first
  const auto before = slurp(srm());
  ASSERT_EQ(before.size(), 8192u);
  testing::internal::CaptureStderr();
  {
    FileSizeLimit limit(4096);
    for (uint32_t f = 0; f < 80; ++f) {
      if (f == 1) g_machine.bus.sram[0] = 0xEE;
      runner_sram_note_frame(f);
    }
    runner_sram_complete();  // collect a background store still running
  }
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_GE(count(log, "atomic flush failed"), 1u) << log;
  EXPECT_TRUE(runner_sram_dirty());
  EXPECT_EQ(slurp(srm()), before);
  log = run_frames(80, 2000);
  runner_sram_complete();
  EXPECT_GE(count(log, "[SRAM] flushed 8192 bytes"), 1u) << log;
  auto after = before;
  after[0] = 0xEE;
  EXPECT_EQ(slurp(srm()), after);
}

// Two different mismatched files, one after the other, are both kept; the
// same mismatched file seen again is not copied twice.
TEST_P(Sram, EveryMismatchedFileIsKeptAside) {
  std::string first(8191, 'a'), second(100, 'b');
  write_bytes(srm(), first);
  testing::internal::CaptureStderr();
  runner_sram_init_and_load("race.final.bin");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[SRAM] kept the mismatched file as " + srm() + ".foreign\n"), std::string::npos) << log;
  runner_sram_shutdown(false);
  runner_sram_reset_for_tests();
  runner_sram_init_and_load("race.final.bin");  // the game's own file now: nothing kept aside
  g_machine.bus.sram[3] = 3;
  runner_sram_shutdown(false);
  runner_sram_reset_for_tests();

  write_bytes(srm(), second);
  for (int run = 0; run < 2; ++run) {  // the second run sees the same file again
    testing::internal::CaptureStderr();
    runner_sram_init_and_load("race.final.bin");
    log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(runner_sram_start_failed());
    if (run == 0) {
      EXPECT_NE(log.find("[SRAM] kept the mismatched file as " + srm() + ".foreign-2\n"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("[SRAM] the mismatched file is already kept as " + srm() + ".foreign-2\n"),
                std::string::npos)
          << log;
    }
    runner_sram_reset_for_tests();
  }
  runner_sram_init_and_load("race.final.bin");
  runner_sram_flush();
  EXPECT_EQ(slurp(srm()).size(), 8192u);
  EXPECT_EQ(slurp(srm() + ".foreign"), std::vector<uint8_t>(first.begin(), first.end()));
  EXPECT_EQ(slurp(srm() + ".foreign-2"), std::vector<uint8_t>(second.begin(), second.end()));
  EXPECT_FALSE(fs::exists(srm() + ".foreign-3"));
}

// The reader over what may sit at the cartridge RAM path: the message, whether
// start-up may go on, and that a file that could not be used is never
// replaced (a changed cartridge RAM is then not stored at shutdown either).
struct ReaderCase {
  const char* name;
  std::string (*make)(const std::string& srm);  // "" or why the case cannot be built here
  const char* message;                          // after the path
  bool start_fails;
  bool loaded;
};

std::string no_problem(const std::string&) { return ""; }

const ReaderCase kReaderCases[] = {
    {"matching file", [](const std::string& p) { write_bytes(p, std::string(8192, '\x11')); return std::string(); },
     "[SRAM] loaded 8192/8192 bytes from @\n", false, true},
    {"missing", no_problem, "[SRAM] no save file yet (@) \xE2\x80\x94 starting fresh\n", false, false},
    {"one byte short", [](const std::string& p) { write_bytes(p, std::string(8191, 'x')); return std::string(); },
     "[SRAM] IGNORING @ \xE2\x80\x94 file 8191 B != cart SRAM 8192 B (truncated/oversized/foreign); starting fresh\n",
     false, false},
    {"oversized", [](const std::string& p) { write_bytes(p, std::string(9000, 'x')); return std::string(); },
     "[SRAM] IGNORING @ \xE2\x80\x94 file 9000 B != cart SRAM 8192 B (truncated/oversized/foreign); starting fresh\n",
     false, false},
    {"directory",
     [](const std::string& p) {
       fs::create_directory(p);
       return std::string();
     },
     "[SRAM] cannot read @: it is a directory, not a regular file; the file is kept and the game does not start "
     "(fix or move the file)\n",
     true, false},
    {"FIFO", [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0 ? std::string() : "mkfifo failed"; },
     "[SRAM] cannot read @: it is a FIFO, not a regular file; the file is kept and the game does not start (fix or "
     "move the file)\n",
     true, false},
    {"no read permission",
     [](const std::string& p) {
       write_bytes(p, std::string(8192, '\x22'));
       chmod(p.c_str(), 0);
       if (FILE* f = std::fopen(p.c_str(), "rb")) {
         std::fclose(f);
         return std::string("this user reads files without read permission (root)");
       }
       return std::string();
     },
     "[SRAM] cannot read @: Permission denied; the file is kept and the game does not start (fix or move the file)\n",
     true, false},
    {"symbolic link loop",
     [](const std::string& p) { return symlink(p.c_str(), p.c_str()) == 0 ? std::string() : "symlink failed"; },
     "[SRAM] cannot read @: Too many levels of symbolic links; the file is kept and the game does not start (fix or "
     "move the file)\n",
     true, false},
    {"dangling link",
     [](const std::string& p) {
       return symlink("elsewhere.srm", p.c_str()) == 0 ? std::string() : "symlink failed";
     },
     "[SRAM] cannot read @: it is a symbolic link to a missing file; the file is kept and the game does not start "
     "(fix or move the file)\n",
     true, false},
    {"100 MB file",
     [](const std::string& p) {
       write_bytes(p, "");
       return truncate(p.c_str(), 100 << 20) == 0 ? std::string() : "truncate failed";
     },
     "[SRAM] cannot use @: file 104857600 B != cart SRAM 8192 B and it is too large to copy aside (over 64 MiB); "
     "the file is kept and the game does not start (fix or move the file)\n",
     true, false},
    {"link to a matching file",
     [](const std::string& p) {
       write_bytes(p + ".real", std::string(8192, '\x33'));
       return symlink((p + ".real").c_str(), p.c_str()) == 0 ? std::string() : "symlink failed";
     },
     "[SRAM] loaded 8192/8192 bytes from @\n", false, true},
};

// Type and bytes of what is at a path (not following a link), and of the file
// a link names.
std::string describe(const std::string& p) {
  struct stat st;
  if (lstat(p.c_str(), &st) != 0) return "missing";
  std::string d = std::to_string(st.st_mode & S_IFMT);
  if (S_ISREG(st.st_mode) && st.st_size > (1 << 20)) {
    d += ":" + std::to_string(st.st_size) + " bytes";  // a huge file: its size and time
    d += "@" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
  } else if (S_ISREG(st.st_mode)) {
    auto bytes = slurp(p);
    d += ":" + std::string(bytes.begin(), bytes.end());
  }
  if (S_ISLNK(st.st_mode)) {
    char to[512] = {0};
    (void)!readlink(p.c_str(), to, sizeof to - 1);
    d += "->" + std::string(to);
  }
  return d;
}

TEST_P(Sram, ReaderTable) {
  for (const ReaderCase& c : kReaderCases) {
    SCOPED_TRACE(c.name);
    runner_sram_reset_for_tests();
    std::memset(g_machine.bus.sram, 0, sizeof g_machine.bus.sram);
    fs::remove_all(g_dir);
    fs::create_directory(g_dir);
    const std::string why_not = c.make(srm());
    if (!why_not.empty()) {
      std::printf("note: case \"%s\" not run here: %s\n", c.name, why_not.c_str());
      continue;
    }
    const std::string before = describe(srm());
    testing::internal::CaptureStderr();
    runner_sram_init_and_load("race.final.bin");
    const std::string log = testing::internal::GetCapturedStderr();
    std::string want = c.message;
    want.replace(want.find('@'), 1, srm());
    EXPECT_EQ(log.substr(0, want.size()), want) << log;
    // One outcome, said once: a refusal is the only line, and a start never
    // speaks of not starting.
    if (c.start_fails) {
      EXPECT_EQ(log, want);
    } else {
      EXPECT_EQ(log.find("does not start"), std::string::npos) << log;
    }
    EXPECT_EQ(runner_sram_start_failed(), c.start_fails);
    EXPECT_EQ(runner_sram_loaded_at_boot(), c.loaded);
    if (!c.start_fails) continue;
    // Nothing is stored over the file, however the game changes its RAM.
    EXPECT_FALSE(runner_sram_active());
    g_machine.bus.sram[0] = 0x99;
    run_frames(0, 100);
    testing::internal::CaptureStderr();
    runner_sram_shutdown(false);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(describe(srm()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(g_dir), fs::directory_iterator()), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(CpuCounts, Sram, ::testing::Values(1, 4), cpu_count_name);

}  // namespace
