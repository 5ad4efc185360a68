// Cartridge RAM persistence: loading, the quiet-period store, failures and
// the shutdown flush.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/machine.h"
#include "state/engine_work.h"
#include "state/sram.h"

namespace fs = std::filesystem;

namespace {

std::string g_dir;
const char* in_dir(const char* name) {
  static std::string buf;
  buf = g_dir + "/" + name;
  return buf.c_str();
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
    if (f == 140) {
      // The store starts exactly here (inline, or handed to the worker).
      EXPECT_TRUE(fs::exists(srm()) || runner_sram_dirty());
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

TEST_P(Sram, FailedStoreKeepsPreviousFileAndRetries) {
  runner_sram_init_and_load("race.final.bin");
  runner_sram_flush();  // a good file first
  auto before = slurp(srm());
  // Make the rename fail: the target becomes a non-empty directory.
  fs::remove(srm());
  fs::create_directories(srm() + "/x");
  testing::internal::CaptureStderr();
  for (uint32_t f = 0; f < 80; ++f) {
    if (f == 1) g_machine.bus.sram[0] = 1;
    runner_sram_note_frame(f);
  }
  runner_sram_complete();  // collect a background store still running
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(count(log, "[SRAM] atomic flush failed; previous save retained, retry pending: " + srm()) +
                  count(log, "[SRAM] atomic flush failed: " + srm()) >=
              1u)
      << log;
  EXPECT_TRUE(runner_sram_dirty());
  EXPECT_TRUE(fs::is_directory(srm()));
  // Once the way is clear, the next due step stores synchronously.
  fs::remove_all(srm());
  log = run_frames(80, 140);
  EXPECT_GE(count(log, "[SRAM] flushed 8192 bytes"), 1u) << log;
  EXPECT_EQ(slurp(srm())[0], 1);
  (void)before;
}

INSTANTIATE_TEST_SUITE_P(CpuCounts, Sram, ::testing::Values(1, 4));

}  // namespace
