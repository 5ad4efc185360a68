// Engine workers, host streams, the background writer and the safe store.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/engine_work.h"

namespace fs = std::filesystem;

namespace {

struct TempDir {
  fs::path path;
  TempDir() {
    char tmpl[] = "/tmp/qd2-state-XXXXXX";
    path = mkdtemp(tmpl);
  }
  ~TempDir() { fs::remove_all(path); }
  std::string file(const char* name) const { return (path / name).string(); }
};

std::vector<uint8_t> slurp(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void write_text(const std::string& p, const std::string& text) {
  std::ofstream(p, std::ios::binary) << text;
}

struct CpuCount {
  explicit CpuCount(int n) { g_duravur_cpu_count_override = n; }
  ~CpuCount() { g_duravur_cpu_count_override = 0; }
};

TEST(EngineWorker, RunsJobsOneAtATimeAndNoneOnOneCpu) {
  {
    CpuCount one(1);
    EXPECT_EQ(duravur_worker_create(), nullptr);
  }
  CpuCount four(4);
  DuravurWorker* w = duravur_worker_create();
  ASSERT_NE(w, nullptr);
  static std::atomic<int> runs;
  runs = 0;
  for (int i = 0; i < 50; ++i) duravur_worker_submit(w, [](void*) { runs++; }, nullptr);
  duravur_worker_wait_idle(w);
  EXPECT_EQ(runs.load(), 50);
  EXPECT_EQ(w->completed, 50u);
  EXPECT_FALSE(duravur_worker_busy(w));
  duravur_worker_destroy(w);
}

class HostStream : public ::testing::TestWithParam<int> {};

TEST_P(HostStream, WritesEveryByteInOrderAcrossHalves) {
  CpuCount cpus(GetParam());
  TempDir dir;
  std::string path = dir.file("stream.bin");
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  DuravurHostStream* s = duravur_host_stream_open(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->worker != nullptr, GetParam() > 1);
  std::vector<uint8_t> data(262145);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + (i >> 9));
  // Uneven pieces so halves fill in the middle of a write.
  size_t pos = 0, step = 1000;
  while (pos < data.size()) {
    size_t n = std::min(step, data.size() - pos);
    duravur_host_stream_write(s, data.data() + pos, n);
    pos += n;
    step = step * 3 % 70001 + 1;
  }
  EXPECT_EQ(duravur_host_stream_destroy(s), 1);
  std::fclose(f);
  EXPECT_EQ(slurp(path), data);
}

TEST_P(HostStream, PartialHalfStaysBufferedUntilFlush) {
  CpuCount cpus(GetParam());
  TempDir dir;
  std::string path = dir.file("partial.bin");
  FILE* f = std::fopen(path.c_str(), "wb");
  DuravurHostStream* s = duravur_host_stream_open(f);
  std::vector<uint8_t> data(kHostStreamHalf, 0x5A);
  duravur_host_stream_write(s, data.data(), 100);
  std::fflush(f);
  EXPECT_EQ(fs::file_size(path), 0u);
  duravur_host_stream_write(s, data.data(), kHostStreamHalf - 100);  // exactly one full half
  EXPECT_EQ(s->fill, 0u);
  EXPECT_EQ(s->active_half, 1u);
  duravur_host_stream_write(s, data.data(), 1);
  EXPECT_EQ(s->fill, 1u);
  EXPECT_EQ(duravur_host_stream_flush_all(), 1);
  EXPECT_EQ(fs::file_size(path), kHostStreamHalf + 1);
  EXPECT_EQ(duravur_host_stream_destroy(s), 1);
  std::fclose(f);
}

TEST_P(HostStream, FailedWriteStopsTheStream) {
  CpuCount cpus(GetParam());
  FILE* f = std::fopen("/dev/full", "wb");
  ASSERT_NE(f, nullptr);
  DuravurHostStream* s = duravur_host_stream_open(f);
  std::vector<uint8_t> data(kHostStreamHalf * 3, 1);
  duravur_host_stream_write(s, data.data(), data.size());
  EXPECT_TRUE(s->failed);
  duravur_host_stream_write(s, data.data(), 10);  // ignored
  EXPECT_EQ(duravur_host_stream_destroy(s), 0);
  std::fclose(f);
}

INSTANTIATE_TEST_SUITE_P(CpuCounts, HostStream, ::testing::Values(1, 4));

TEST(HostStreamList, FlushAllWithNoStreamsSucceeds) { EXPECT_EQ(duravur_host_stream_flush_all(), 1); }

struct StoreLog {
  std::atomic<int> stores{0};
  int completions = 0;
  std::vector<uint8_t> last_completed;
  std::atomic<bool> block{false};
  int result = 1;
};
StoreLog* g_log;

int logging_store(const char*, const void*, size_t) {
  while (g_log->block.load()) SDL_Delay(1);
  g_log->stores++;
  return g_log->result;
}

void logging_completion(const char*, const void* data, size_t len, void* ctx) {
  StoreLog* log = static_cast<StoreLog*>(ctx);
  log->completions++;
  log->last_completed.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + len);
}

class Persist : public ::testing::TestWithParam<int> {};

TEST_P(Persist, CommitsAfterCompletionExactlyOnce) {
  CpuCount cpus(GetParam());
  StoreLog log;
  g_log = &log;
  uint8_t initial[4] = {1, 2, 3, 4}, image[4] = {9, 8, 7, 6};
  DuravurPersist* p = duravur_persist_create("x.srm", logging_store, logging_completion, &log, initial, 4);
  ASSERT_NE(p, nullptr);
  if (GetParam() > 1) log.block = true;
  duravur_persist_submit(p, image);
  if (GetParam() > 1) {
    EXPECT_EQ(duravur_persist_poll(p), 1);  // still running: nothing changes
    EXPECT_EQ(std::memcmp(p->committed, initial, 4), 0);
    EXPECT_EQ(log.completions, 0);
    log.block = false;
    duravur_worker_wait_idle(p->worker);
  }
  EXPECT_EQ(duravur_persist_poll(p), 1);
  EXPECT_EQ(std::memcmp(p->committed, image, 4), 0);
  EXPECT_EQ(log.completions, 1);
  EXPECT_EQ(duravur_persist_poll(p), 1);
  EXPECT_EQ(log.completions, 1);
  EXPECT_EQ(duravur_persist_destroy(p), 1);
}

TEST_P(Persist, SecondSubmitWaitsForTheRunningStore) {
  CpuCount cpus(GetParam());
  StoreLog log;
  g_log = &log;
  uint8_t a[4] = {1, 1, 1, 1}, b[4] = {2, 2, 2, 2};
  DuravurPersist* p = duravur_persist_create("x.srm", logging_store, logging_completion, &log, a, 4);
  duravur_persist_submit(p, a);
  duravur_persist_submit(p, b);
  EXPECT_EQ(duravur_persist_destroy(p), 1);
  EXPECT_EQ(log.stores.load(), 2);
  EXPECT_EQ(log.completions, 2);
  EXPECT_EQ(log.last_completed, std::vector<uint8_t>(b, b + 4));
}

TEST_P(Persist, FailedStoreKeepsCommittedAndSticks) {
  CpuCount cpus(GetParam());
  StoreLog log;
  log.result = 0;
  g_log = &log;
  uint8_t a[2] = {1, 2}, b[2] = {3, 4};
  DuravurPersist* p = duravur_persist_create("x.srm", logging_store, logging_completion, &log, a, 2);
  duravur_persist_submit(p, b);
  duravur_worker_wait_idle(p->worker);
  EXPECT_EQ(duravur_persist_poll(p), 0);
  EXPECT_EQ(std::memcmp(p->committed, a, 2), 0);
  EXPECT_EQ(duravur_persist_poll(p), 0);
  EXPECT_EQ(log.completions, 0);
  EXPECT_EQ(duravur_persist_destroy(p), 0);
}

INSTANTIATE_TEST_SUITE_P(CpuCounts, Persist, ::testing::Values(1, 4));

TEST(AtomicStore, ReplacesTheTargetAndLeavesNoTemporary) {
  TempDir dir;
  std::string target = dir.file("game.srm");
  write_text(target, "old");
  const char data[] = "new contents";
  EXPECT_EQ(duravur_atomic_file_store(target.c_str(), data, sizeof data - 1), 1);
  EXPECT_EQ(slurp(target), std::vector<uint8_t>(data, data + sizeof data - 1));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicStore, EmptyStoreCreatesEmptyFile) {
  TempDir dir;
  std::string target = dir.file("empty.bin");
  EXPECT_EQ(duravur_atomic_file_store(target.c_str(), nullptr, 0), 1);
  EXPECT_TRUE(fs::exists(target));
  EXPECT_EQ(fs::file_size(target), 0u);
}

TEST(AtomicStore, RefusesBadArgumentsAndKeepsTargetOnFailure) {
  TempDir dir;
  std::string target = dir.file("keep.srm");
  write_text(target, "keep");
  EXPECT_EQ(duravur_atomic_file_store(nullptr, "x", 1), 0);
  EXPECT_EQ(duravur_atomic_file_store("", "x", 1), 0);
  EXPECT_EQ(duravur_atomic_file_store(target.c_str(), nullptr, 1), 0);

  // All 16 temporary names taken: refused, target unchanged.
  char name[4096];
  for (unsigned n = 0; n < 16; ++n) {
    duravur_atomic_temp_name(name, sizeof name, target.c_str(), n);
    write_text(name, "busy");
  }
  EXPECT_EQ(duravur_atomic_file_store(target.c_str(), "zzzz", 4), 0);
  EXPECT_EQ(slurp(target), std::vector<uint8_t>({'k', 'e', 'e', 'p'}));
  for (unsigned n = 0; n < 16; ++n) {
    duravur_atomic_temp_name(name, sizeof name, target.c_str(), n);
    fs::remove(name);
  }

  // A directory in the way of the rename: refused, temporary removed.
  std::string blocked = dir.file("blocked");
  fs::create_directory(blocked);
  fs::create_directory(blocked + "/inner");
  EXPECT_EQ(duravur_atomic_file_store(blocked.c_str(), "data", 4), 0);
  EXPECT_TRUE(fs::is_directory(blocked));
  size_t entries = std::distance(fs::directory_iterator(dir.path), fs::directory_iterator());
  EXPECT_EQ(entries, 2u);  // keep.srm and blocked/
}

}  // namespace
