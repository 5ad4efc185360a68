// Engine workers, host streams, the background writer and the safe store.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "state/engine_work.h"
#include "support/param_names.h"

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

INSTANTIATE_TEST_SUITE_P(CpuCounts, HostStream, ::testing::Values(1, 4), cpu_count_name);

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

INSTANTIATE_TEST_SUITE_P(CpuCounts, Persist, ::testing::Values(1, 4), cpu_count_name);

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

// What sits at the target before a store, and what must be there after it.
struct TargetCase {
  const char* name;
  // Builds the target in `dir`; returns "" or the reason the case cannot be
  // built here (the case is then skipped with that reason).
  std::string (*make)(const std::string& dir, const std::string& target);
  int result;
  const char* reason;      // the store's reason text ("" on success)
  mode_t type_after;       // lstat type of the target afterwards (0: missing)
  const char* file_after;  // bytes of the file the target names afterwards (nullptr: not checked)
};

std::string fifo_at(const std::string&, const std::string& t) {
  return mkfifo(t.c_str(), 0644) == 0 ? "" : std::string("mkfifo: ") + std::strerror(errno);
}

const TargetCase kTargets[] = {
    {"regular file", [](const std::string&, const std::string& t) { write_text(t, "old"); return std::string(); },
     1, "", S_IFREG, "new bytes"},
    {"missing", [](const std::string&, const std::string&) { return std::string(); }, 1, "", S_IFREG, "new bytes"},
    {"directory",
     [](const std::string&, const std::string& t) {
       fs::create_directory(t);
       return std::string();
     },
     0, "it is a directory, not a regular file; left untouched", S_IFDIR, nullptr},
    {"FIFO", fifo_at, 0, "it is a FIFO, not a regular file; left untouched", S_IFIFO, nullptr},
    {"character device",
     [](const std::string&, const std::string& t) {
       if (mknod(t.c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0) return std::string();
       return std::string("mknod of a character device not permitted here: ") + std::strerror(errno);
     },
     0, "it is a character device, not a regular file; left untouched", S_IFCHR, nullptr},
    {"socket",
     [](const std::string&, const std::string& t) {
       if (mknod(t.c_str(), S_IFSOCK | 0644, 0) == 0) return std::string();
       return std::string("mknod of a socket not permitted here: ") + std::strerror(errno);
     },
     0, "it is a socket, not a regular file; left untouched", S_IFSOCK, nullptr},
    {"symbolic link to a file",
     [](const std::string& d, const std::string& t) {
       write_text(d + "/real.srm", "old");
       return symlink("real.srm", t.c_str()) == 0 ? std::string() : std::string("symlink failed");
     },
     1, "", S_IFLNK, "new bytes"},
    {"symbolic link to a FIFO",
     [](const std::string& d, const std::string& t) {
       std::string err = fifo_at(d, d + "/pipe");
       if (err.empty() && symlink("pipe", t.c_str()) != 0) err = "symlink failed";
       return err;
     },
     0, "it is a symbolic link to a FIFO, not to a regular file; left untouched", S_IFLNK, nullptr},
    {"dangling link",
     [](const std::string&, const std::string& t) {
       return symlink("nowhere.srm", t.c_str()) == 0 ? std::string() : std::string("symlink failed");
     },
     0, "it is a symbolic link to a missing file (No such file or directory); left untouched", S_IFLNK, nullptr},
};

TEST(AtomicStore, TargetsOfEveryKind) {
  for (const TargetCase& c : kTargets) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string target = dir.file("game.srm");
    const std::string why_not = c.make(dir.path.string(), target);
    if (!why_not.empty()) {
      std::printf("note: case \"%s\" not run here: %s\n", c.name, why_not.c_str());
      continue;
    }
    if (std::strcmp(c.name, "directory") == 0) write_text(target + "/inside", "kept");
    std::vector<std::string> before;
    for (const auto& e : fs::directory_iterator(dir.path)) before.push_back(e.path().filename().string());

    const char data[] = "new bytes";
    // The store for files outside the data folder refuses every link and
    // leaves the file a link names as it was.
    const bool link = c.type_after == S_IFLNK;
    EXPECT_EQ(duravur_atomic_file_store_no_link(target.c_str(), data, sizeof data - 1), link ? 0 : c.result);
    EXPECT_STREQ(duravur_atomic_store_reason(),
                 link ? "it is a symbolic link, not a regular file; left untouched" : c.reason);
    if (link && c.result) {
      EXPECT_EQ(slurp(target).size(), 3u) << "the linked file still holds \"old\"";
    }
    char why[320] = "unset";
    EXPECT_EQ(duravur_atomic_file_store_why(target.c_str(), data, sizeof data - 1, why, sizeof why), c.result);
    EXPECT_STREQ(why, c.reason);
    // The plain store gives the same result and leaves its reason for the caller.
    EXPECT_EQ(duravur_atomic_file_store(target.c_str(), data, sizeof data - 1), c.result);
    EXPECT_STREQ(duravur_atomic_store_reason(), c.reason);

    struct stat st;
    ASSERT_EQ(lstat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, c.type_after);
    if (c.file_after) {
      const std::vector<uint8_t> got = slurp(target);  // through a link: the file it names
      EXPECT_EQ(std::string(got.begin(), got.end()), c.file_after);
    }
    if (std::strcmp(c.name, "directory") == 0) {
      EXPECT_EQ(slurp(target + "/inside").size(), 4u);
    }
    // No temporary is left beside the target; nothing new appears but the target.
    std::vector<std::string> after;
    for (const auto& e : fs::directory_iterator(dir.path)) after.push_back(e.path().filename().string());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    if (std::strcmp(c.name, "missing") == 0) before.push_back("game.srm");
    EXPECT_EQ(after, before);
  }
}

TEST(AtomicStore, KeepsTheReplacedFilesPermissions) {
  TempDir dir;
  const std::string target = dir.file("game.srm");
  write_text(target, "old");
  chmod(target.c_str(), 0600);
  ASSERT_EQ(duravur_atomic_file_store(target.c_str(), "new", 3), 1);
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// A write past the file-size limit: with the signal ignored it is an
// ordinary failure (result 0, reason "File too large"), the target keeps its
// bytes and the temporary is gone. Run in a child, whose limit and signal
// disposition do not reach the test program.
TEST(AtomicStore, FileSizeLimitIsAnOrdinaryFailure) {
  TempDir dir;
  const std::string target = dir.file("game.srm");
  write_text(target, "old");
  std::fflush(nullptr);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    duravur_store_ignore_file_size_signal();
    struct rlimit lim = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    std::vector<uint8_t> big(65536, 0x5A);
    char why[320];
    const int r = duravur_atomic_file_store_why(target.c_str(), big.data(), big.size(), why, sizeof why);
    const bool reason_ok = std::strstr(why, "write failed: File too large") != nullptr;
    _exit(r == 0 && reason_ok ? 0 : 10 + r);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(slurp(target), std::vector<uint8_t>({'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

// Temporaries of the store's own shape are removed at start only when the
// process that made them is gone; anything else stays.
TEST(AtomicStore, StaleTemporariesOfEndedProcessesAreRemoved) {
  TempDir dir;
  // A process id that is certainly gone: a child that has been reaped.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"game.srm.tmp-" + dead + "-1a2b-0", true},
      {"settings.ini.tmp-" + dead + "-ff-15", true},
      {"game.srm.tmp-" + alive + "-1a2b-0", false},              // its process still runs
      {"game.srm.tmp-" + std::to_string(getpid()) + "-1-0", false},  // ours
      {"game.srm", false},
      {"game.srm.tmp-" + dead + "-1a2b-0.bak", false},  // not the shape
      {"game.srm.tmp-" + dead + "-XYZ-0", false},
      {"game.srm.tmp-" + dead, false},
      {".tmp-" + dead + "-1-0", false},
  };
  for (const Case& c : cases) write_text(dir.file(c.name.c_str()), "x");
  // A directory of the shape is never removed either.
  fs::create_directory(dir.file(("d.tmp-" + dead + "-1-0").c_str()));
  testing::internal::CaptureStderr();
  EXPECT_EQ(duravur_remove_stale_temps(dir.path.c_str()), 2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[store] removed 2 temporary file(s) left in " + dir.path.string() + " by ended processes"),
            std::string::npos)
      << log;
  for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.file(c.name.c_str())), !c.removed) << c.name;
  EXPECT_TRUE(fs::is_directory(dir.file(("d.tmp-" + dead + "-1-0").c_str())));
}

// A store through a symbolic link makes its temporary beside the file the
// link names. A killed run's temporaries there are removed at the next start
// as well: in the linked file's folder, and only that file's.
TEST(AtomicStore, StaleTemporariesBesideALinkedFileAreRemoved) {
  TempDir files, elsewhere;
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  ASSERT_GT(gone, 0);
  waitpid(gone, nullptr, 0);
  const std::string dead = std::to_string(gone), alive = std::to_string(getppid());
  write_text(elsewhere.file("real.ini"), "[audio]\n");
  fs::create_directory(elsewhere.file("folder"));
  ASSERT_EQ(symlink(elsewhere.file("real.ini").c_str(), files.file("settings.ini").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.file("folder").c_str(), files.file("linked-folder").c_str()), 0);
  ASSERT_EQ(symlink(elsewhere.file("gone.srm").c_str(), files.file("dangling.srm").c_str()), 0);
  struct Case {
    std::string name;  // in the other folder
    bool removed;
  } cases[] = {
      {"real.ini.tmp-" + dead + "-1a2b-0", true},    // the linked file's, its process gone
      {"real.ini.tmp-" + alive + "-1a2b-0", false},  // its process still runs
      {"other.ini.tmp-" + dead + "-1a2b-0", false},  // no link of ours names other.ini
      {"settings.ini.tmp-" + dead + "-1a2b-0", false},  // the link's own name: not made there
      {"gone.srm.tmp-" + dead + "-1a2b-0", false},  // a dangling link is never stored through
  };
  for (const Case& c : cases) write_text(elsewhere.file(c.name.c_str()), "x");
  // This process's own temporary of the linked file stays (it may be writing).
  char ours[512];
  duravur_atomic_temp_name(ours, sizeof ours, elsewhere.file("real.ini").c_str(), 3);
  write_text(ours, "x");
  testing::internal::CaptureStderr();
  EXPECT_EQ(duravur_remove_stale_temps(files.path.c_str()), 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[store] removed 1 temporary file(s) left in " + elsewhere.path.string() + " by ended processes\n");
  for (const Case& c : cases) EXPECT_EQ(fs::exists(elsewhere.file(c.name.c_str())), !c.removed) << c.name;
  EXPECT_TRUE(fs::exists(elsewhere.file("real.ini")));
  EXPECT_TRUE(fs::exists(ours));
}

}  // namespace
