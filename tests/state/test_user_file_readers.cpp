// Every reader of a file the user can name or place (save-state slots and
// their thumbnails, the crash report's symbol list, evidence files, a replay's
// log and side files) refuses a directory, a FIFO or a link loop at once:
// nothing waits for a writer on a FIFO, and nothing is written over it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "state/crash_report.h"
#include "state/evidence.h"
#include "state/paths.h"
#include "state/replay.h"
#include "state/rewind_capture.h"
#include "state/slot_file.h"
#include "support/unreadable_file.h"
#include "test_snapshot_fixture.h"

namespace {

std::string s_dir;
const char* in_dir(const char* name) {
  static std::string buf;
  buf = s_dir + "/" + name;
  return buf.c_str();
}

class UserFileReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(statefx::boot()) << "basic cartridge not available";
    s_dir = statefx::scratch_dir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    duravur_state_set_path_resolver(in_dir);
  }
  void TearDown() override {
    runtime_evidence_reset_for_tests();
    duravur_state_set_path_resolver(nullptr);
    statefx::settle();
  }
};

TEST_F(UserFileReaders, AnythingButARegularFileIsRefusedWithoutWaiting) {
  struct {
    const char* what;
    const char* name;  // the file the reader opens, in the scratch folder
    std::function<bool(const std::string& dir)> refused;
  } readers[] = {
      {"save-state slot load", "native_save_2.bin",
       [](const std::string& d) { return runner_load_state_file((d + "/native_save_2.bin").c_str()) == 0; }},
      {"slot thumbnail", "native_save_2.bin.thumb",
       [](const std::string& d) {
         static uint32_t thumb[kThumbPixels];
         return duravur_thumb_read((d + "/native_save_2.bin.thumb").c_str(), thumb) == 0;
       }},
      {"crash-report symbols", "annotations_from_disasm.csv",
       [](const std::string& d) { return crash_report_load_symbols((d + "/annotations_from_disasm.csv").c_str()) < 0; }},
      {"replay log, for the start-up cartridge RAM", "r.txt",
       [](const std::string& d) {
         int loaded = 0;
         return replay_read_startup_sram((d + "/r.txt").c_str(), nullptr, 0, &loaded) == 0;
       }},
      {"replay mods side file", "r.txt.mods.txt",
       [](const std::string& d) { return replay_playback_mods(nullptr, (d + "/r.txt").c_str()) == 0; }},
      {"evidence file", "dispatch_misses.toml",
       [](const std::string&) {
         // A file it cannot read is no evidence of earlier sessions: it starts
         // its own count.
         static const uint8_t dump[4] = {1, 2, 3, 4};
         runtime_evidence_reset_for_tests();
         runtime_evidence_set_enabled(1);
         runtime_evidence_init(dump, sizeof dump);
         return runtime_evidence_file(EVIDENCE_DISPATCH_MISSES)->sessions <= 1;
       }},
  };
  for (const auto& r : readers) {
    for (Unreadable k : kUnreadableKinds) {
      SCOPED_TRACE(std::string(r.what) + ", " + unreadable_name(k));
      const std::string path = s_dir + "/" + r.name;
      ASSERT_TRUE(make_unreadable(k, path));
      testing::internal::CaptureStderr();
      alarm(30);  // a reader that waits on the FIFO ends the test program
      const bool refused = r.refused(s_dir);
      alarm(0);
      testing::internal::GetCapturedStderr();
      EXPECT_TRUE(refused);
      EXPECT_TRUE(unreadable_unchanged(k, path));
      runtime_evidence_reset_for_tests();
      std::filesystem::remove(path);
    }
  }
}

}  // namespace
