// Sound captures: WAV header and capture, the 32-bit size limit, a full disk,
// per-chip dumps, pre-resample dumps and the mixing-job executor.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runner/audio_capture.h"
#include "runner/outputs.h"
#include "runtime/fm_shadow.h"
#include "runtime/frame_audio.h"
#include "runner_test_util.h"
#include "state/engine_work.h"

namespace {

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}
uint32_t le16(const std::string& s, size_t at) { return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8; }

// One guest frame of a recognisable pattern: frame k, sample i.
std::vector<int16_t> frame_pattern(uint32_t k, size_t n) {
  std::vector<int16_t> v(2 * n);
  for (size_t i = 0; i < n; ++i) {
    v[2 * i] = int16_t(k * 7 + i);
    v[2 * i + 1] = int16_t(-int(k) - int(i));
  }
  return v;
}

// Runs `body` in a child process whose files may not grow past `limit` bytes
// (a disk that fills up; SIGXFSZ ignored, as the program does). Its standard
// error goes through a pipe (a file would be cut by the limit too) and is
// returned; *status is the child's exit status (-1: it did not exit). Only
// regular files are written, so a disk that takes no more is this limit,
// never a device.
std::string stderr_with_file_size_limit(rlim_t limit, const std::function<void()>& body, int* status) {
  *status = -1;
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    close(fds[0]);
    dup2(fds[1], 2);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim = {limit, limit};
    setrlimit(RLIMIT_FSIZE, &lim);
    body();
    _exit(0);
  }
  close(fds[1]);
  std::string log;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) log.append(buf, size_t(n));
  close(fds[0]);
  int raw = 0;
  if (waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) *status = WEXITSTATUS(raw);
  return log;
}

}  // namespace

TEST(WavHeader, FieldsTable) {
  uint8_t h[44];
  wav_build_header(h, 1000);
  std::string s(reinterpret_cast<char*>(h), 44);
  struct Field {
    size_t at;
    int bytes;
    uint32_t value;
  };
  const Field fields[] = {{4, 4, 1036}, {16, 4, 16}, {20, 2, 1}, {22, 2, 2},       {24, 4, 223721},
                          {28, 4, 894884}, {32, 2, 4}, {34, 2, 16}, {40, 4, 1000}};
  EXPECT_EQ(s.substr(0, 4), "RIFF");
  EXPECT_EQ(s.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(s.substr(36, 4), "data");
  for (const Field& f : fields) EXPECT_EQ(f.bytes == 4 ? le32(s, f.at) : le16(s, f.at), f.value) << "offset " << f.at;
}

TEST(WavCapture, SixHundredFramesGiveAMatchingHeader) {
  TempDir dir;
  std::string path = dir.file("cap.wav");
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(audio_wav_start(path.c_str()));
  EXPECT_TRUE(audio_wav_active());
  std::vector<int16_t> expect;
  for (uint32_t k = 0; k < 600; ++k) {
    auto f = frame_pattern(k, 3733 + k % 2);
    audio_wav_append(f.data(), f.size() / 2);
    expect.insert(expect.end(), f.begin(), f.end());
  }
  audio_wav_stop();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(audio_wav_active());
  std::string wav = read_file(path);
  uint32_t data = uint32_t(expect.size() * 2);
  ASSERT_EQ(wav.size(), 44u + data);
  EXPECT_EQ(le32(wav, 40), data);
  EXPECT_EQ(le32(wav, 4), data + 36);
  EXPECT_EQ(std::memcmp(wav.data() + 44, expect.data(), data), 0);
  EXPECT_EQ(log, "[audio] WAV capture started: " + path + "\n[audio] WAV capture stopped: " +
                     std::to_string(data) + " bytes\n");
}

TEST(WavCapture, UnopenablePathSaysSo) {
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(audio_wav_start("/nonexistent-dir/x.wav"));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[WAV] failed to open /nonexistent-dir/x.wav\n");
  EXPECT_FALSE(audio_wav_active());
  audio_wav_stop();  // nothing to stop
}

// On a full disk, a capture larger than the stream's buffer and one that
// stays in it until the stop alike: the failure is said before the stopped
// line, which counts the sound the file holds (none).
TEST(WavCapture, FullDiskPrintsTheFailureBeforeTheStoppedLine) {
  for (const uint32_t frames : {100u, 1u}) {  // more than one stream half; a few bytes
    SCOPED_TRACE(std::to_string(frames) + " frame(s)");
    TempDir dir;
    const std::string path = dir.file("cap.wav");
    int status = 0;
    const std::string log = stderr_with_file_size_limit(0, [&] {
      if (!audio_wav_start(path.c_str())) _exit(9);
      for (uint32_t k = 0; k < frames; ++k) {
        auto f = frame_pattern(k, 3733);
        audio_wav_append(f.data(), 3733);
      }
      audio_wav_stop();
    }, &status);
    ASSERT_EQ(status, 0) << log;
    EXPECT_NE(log.find("[audio] WAV capture write failed\n[audio] WAV capture stopped: 0 bytes\n"),
              std::string::npos)
        << log;
  }
}

// A capture whose writes are cut short by the file-size limit: the header
// describes exactly the sound in the file (whole frames, the cut tail
// removed), the stopped line says how much that is, and the sound is the
// start of what was captured. The same for a per-chip dump. Each limit runs
// in a child process, which alone has the limit.
TEST(WavCapture, WritesCutShortLeaveAHeaderThatMatchesTheFile) {
  struct {
    rlim_t limit;
    uint32_t data;  // what the header then gives
  } cases[] = {
      {65536, 65492},  // 65,536 - 44 bytes, whole frames
      {65535, 65488},  // a cut frame is dropped
      {4096, 4052},
      {46, 0},         // no whole frame after the header
  };
  for (auto& c : cases) {
    for (bool chip : {false, true}) {
      SCOPED_TRACE(std::to_string(c.limit) + (chip ? " chip dump" : " capture"));
      TempDir dir;
      const std::string path = dir.file(chip ? "chip_A.wav" : "cap.wav");
      std::vector<int16_t> expect;
      for (uint32_t k = 0; k < 100; ++k) {  // 1.5 MB: more than one stream half
        auto f = frame_pattern(k, 3733);
        expect.insert(expect.end(), f.begin(), f.end());
      }
      int status = 0;
      const std::string log = stderr_with_file_size_limit(c.limit, [&] {
        if (chip) {
          setenv("DURAVUR_AUDIO_CHIPDUMP", dir.file("chip_").c_str(), 1);
          chip_dump_forget_prefix();
          chip_dump_open(0);
          for (size_t at = 0; at < expect.size(); at += 2 * 3733) chip_dump_append(0, expect.data() + at, 3733);
          chip_dump_stop();
        } else {
          if (!audio_wav_start(path.c_str())) _exit(9);
          for (size_t at = 0; at < expect.size(); at += 2 * 3733) audio_wav_append(expect.data() + at, 3733);
          audio_wav_stop();
        }
      }, &status);
      ASSERT_EQ(status, 0) << log;
      const std::string wav = read_file(path);
      ASSERT_EQ(wav.size(), 44u + c.data) << log;
      EXPECT_EQ(le32(wav, 40), c.data);
      EXPECT_EQ(le32(wav, 4), c.data + 36);
      EXPECT_EQ(std::memcmp(wav.data() + 44, expect.data(), c.data), 0);
      if (chip) {
        EXPECT_NE(log.find("[audio] chip dump A: write failed: " + path + "\n"), std::string::npos) << log;
      } else {
        EXPECT_NE(log.find("[audio] WAV capture write failed\n[audio] WAV capture stopped: " +
                           std::to_string(c.data) + " bytes\n"),
                  std::string::npos)
            << log;
      }
    }
  }
}

// At the format's size limit the capture stops instead of wrapping: the file
// holds what fits, the stop is said, and the capture counts as an output not
// written in full (the run goes on and ends with status 2). A per-chip dump
// at the limit stops adding sound and counts the same.
TEST(WavCapture, SizeLimitStopsTheCaptureInsteadOfWrapping) {
  EXPECT_EQ(kWavMaxDataBytes + 36, 0xFFFFFFFCull);  // the RIFF size still fits 32 bits
  TempDir dir;
  std::string path = dir.file("limit.wav");
  runner_outputs_reset_for_tests();
  audio_wav_set_size_limit(10000);  // stands in for the 4 GiB limit
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(audio_wav_start(path.c_str()));
  auto f = frame_pattern(1, 1000);
  audio_wav_append(f.data(), 1000);  // 4,000 bytes
  audio_wav_append(f.data(), 1000);  // 8,000
  EXPECT_TRUE(audio_wav_active());
  EXPECT_EQ(runner_outputs_failed(), 0);
  audio_wav_append(f.data(), 1000);  // only 500 frames fit
  EXPECT_FALSE(audio_wav_active());
  audio_wav_append(f.data(), 1000);  // nothing more
  std::string log = ::testing::internal::GetCapturedStderr();
  std::string wav = read_file(path);
  EXPECT_EQ(wav.size(), 44u + 10000u);
  EXPECT_EQ(le32(wav, 40), 10000u);
  EXPECT_EQ(le32(wav, 4), 10036u);
  size_t limit = log.find("[audio] WAV capture reached the largest size a WAV file can describe (10000 bytes); "
                          "stopping: the rest of the run is not in " + path + "\n");
  size_t stopped = log.find("[audio] WAV capture stopped: 10000 bytes");
  ASSERT_NE(limit, std::string::npos) << log;
  ASSERT_NE(stopped, std::string::npos) << log;
  EXPECT_LT(limit, stopped);
  EXPECT_EQ(log.find("write failed"), std::string::npos) << log;
  EXPECT_EQ(runner_outputs_failed(), 1);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(runner_outputs_end_status(), kOutputFailedStatus);
  log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[diagnostics] the WAV capture " + path + " was not written in full; the run ends with status 2\n");

  runner_outputs_reset_for_tests();
  setenv("DURAVUR_AUDIO_CHIPDUMP", dir.file("chip_").c_str(), 1);
  chip_dump_forget_prefix();
  ::testing::internal::CaptureStderr();
  chip_dump_open(0);
  for (int i = 0; i < 3; ++i) chip_dump_append(0, f.data(), 1000);
  EXPECT_EQ(chip_dump_bytes(0), 10000u);
  chip_dump_stop();
  log = ::testing::internal::GetCapturedStderr();
  unsetenv("DURAVUR_AUDIO_CHIPDUMP");
  chip_dump_forget_prefix();
  audio_wav_set_size_limit(0);
  EXPECT_NE(log.find("[audio] chip dump A reached the largest size a WAV file can describe; no more sound added\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(runner_outputs_failed(), 1);
  runner_outputs_reset_for_tests();
}

TEST(WavCapture, StartingAgainFinishesThePreviousCapture) {
  TempDir dir;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(audio_wav_start(dir.file("a.wav").c_str()));
  auto f = frame_pattern(2, 10);
  audio_wav_append(f.data(), 10);
  ASSERT_TRUE(audio_wav_start(dir.file("b.wav").c_str()));
  audio_wav_stop();
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(le32(read_file(dir.file("a.wav")), 40), 40u);
  EXPECT_EQ(le32(read_file(dir.file("b.wav")), 40), 0u);
}

TEST(ChipDump, NeverOpensWithoutThePrefix) {
  unsetenv("DURAVUR_AUDIO_CHIPDUMP");
  chip_dump_forget_prefix();
  for (int i = 0; i < 50; ++i) {
    chip_dump_open(i % 2);
    EXPECT_FALSE(chip_dump_is_open(i % 2));
  }
  chip_dump_stop();
}

TEST(ChipDump, OpensOncePerPairAndPatchesAtStop) {
  TempDir dir;
  EnvVar env("DURAVUR_AUDIO_CHIPDUMP", dir.file("chip_"));
  chip_dump_forget_prefix();
  ::testing::internal::CaptureStderr();
  chip_dump_open(0);
  chip_dump_open(0);
  chip_dump_open(1);
  chip_dump_open(7);  // not a pair
  auto f = frame_pattern(3, 25);
  chip_dump_append(0, f.data(), 25);
  chip_dump_append(0, f.data(), 25);
  chip_dump_append(1, f.data(), 10);
  EXPECT_EQ(chip_dump_bytes(0), 200u);
  chip_dump_stop();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[audio] chip dump started: " + dir.file("chip_A.wav") + "\n[audio] chip dump started: " +
                     dir.file("chip_B.wav") + "\n");
  std::string a = read_file(dir.file("chip_A.wav")), b = read_file(dir.file("chip_B.wav"));
  EXPECT_EQ(a.size(), 244u);
  EXPECT_EQ(le32(a, 40), 200u);
  EXPECT_EQ(le32(b, 40), 40u);
  EXPECT_EQ(le32(b, 4), 76u);
  EXPECT_FALSE(chip_dump_is_open(0));
  chip_dump_forget_prefix();
}

// A dump whose writes fail says so once, whether the failure shows in a short
// write, in the header or only when the file is closed.
TEST(ChipDump, FailedWritesAreReportedOncePerDump) {
  TempDir dir;
  const std::string a = dir.file("chip_A.wav"), b = dir.file("chip_B.wav");
  EnvVar env("DURAVUR_AUDIO_CHIPDUMP", dir.file("chip_"));
  chip_dump_forget_prefix();
  int status = 0;
  // The disk takes the headers and nothing more.
  const std::string log = stderr_with_file_size_limit(44, [] {
    chip_dump_open(0);
    chip_dump_open(1);
    auto small = frame_pattern(1, 10);    // stays in the stream's buffer until closed
    auto large = frame_pattern(2, 8000);  // more than the buffer: a short write
    chip_dump_append(0, small.data(), 10);
    chip_dump_append(1, large.data(), 8000);
    chip_dump_append(1, large.data(), 8000);
    std::fputs("-- stop --\n", stderr);
    chip_dump_stop();
  }, &status);
  ASSERT_EQ(status, 0) << log;
  EXPECT_EQ(log, "[audio] chip dump started: " + a + "\n[audio] chip dump started: " + b +
                     "\n[audio] chip dump B: write failed: " + b + "\n-- stop --\n[audio] chip dump A: write failed: " +
                     a + "\n");
  chip_dump_forget_prefix();
}

TEST(ChipDump, UnopenablePrefixIsReported) {
  EnvVar env("DURAVUR_AUDIO_CHIPDUMP", "/nonexistent-dir/c");
  chip_dump_forget_prefix();
  ::testing::internal::CaptureStderr();
  chip_dump_open(1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[audio] chip dump: cannot open /nonexistent-dir/cB.wav\n");
  EXPECT_FALSE(chip_dump_is_open(1));
  chip_dump_forget_prefix();
}

TEST(PreDrcDump, WritesBothAccumulatorsRaw) {
  TempDir dir;
  EnvVar env("DURAVUR_AUDIO_PREDRC", dir.file("pre"));
  ::testing::internal::CaptureStderr();
  int32_t fm[3] = {0x00020001, -1, 0x7FFF8000};
  int16_t psg[5] = {1, -2, 3, -4, 5};
  dump_predrc(fm, 3, psg, 5);
  dump_predrc(fm, 1, psg, 2);
  EXPECT_EQ(dump_predrc_close(), 1);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[PREDRC] dumping pre-resample mixer output to " + dir.file("pre") + ".{fm,psg}.s16\n");
  std::string f = read_file(dir.file("pre.fm.s16")), p = read_file(dir.file("pre.psg.s16"));
  ASSERT_EQ(f.size(), 16u);
  ASSERT_EQ(p.size(), 14u);
  EXPECT_EQ(le16(f, 0), 1u);  // left first
  EXPECT_EQ(le16(f, 2), 2u);
  EXPECT_EQ(le32(f, 12), 0x00020001u);
  EXPECT_EQ(le16(p, 2), 0xFFFEu);
}

namespace {
std::atomic<int> s_main_runs, s_worker_runs;
std::atomic<bool> s_worker_thread_differs;
SDL_threadID s_caller_thread;
void main_job(void*) { s_main_runs++; }
void worker_job(void*) {
  SDL_Delay(5);  // still running when the caller's job is done
  s_worker_runs++;
  s_worker_thread_differs = SDL_ThreadID() != s_caller_thread;
}
}  // namespace

TEST(ShadowExecutor, RunsBothJobsAndReturnsWhenBothFinished) {
  s_caller_thread = SDL_ThreadID();
  // Without a worker both run on the caller.
  s_main_runs = s_worker_runs = 0;
  execute_shadow_jobs(main_job, nullptr, worker_job, nullptr, nullptr);
  EXPECT_EQ(s_main_runs.load(), 1);
  EXPECT_EQ(s_worker_runs.load(), 1);
  EXPECT_FALSE(s_worker_thread_differs.load());

  g_duravur_cpu_count_override = 4;
  DuravurWorker* w = duravur_worker_create();
  ASSERT_NE(w, nullptr);
  for (int i = 0; i < 20; ++i) execute_shadow_jobs(main_job, nullptr, worker_job, nullptr, w);
  EXPECT_EQ(s_main_runs.load(), 21);
  EXPECT_EQ(s_worker_runs.load(), 21);  // every worker job had finished on return
  EXPECT_TRUE(s_worker_thread_differs.load());
  execute_shadow_jobs(main_job, nullptr, nullptr, nullptr, w);
  EXPECT_EQ(s_main_runs.load(), 22);
  duravur_worker_destroy(w);
  g_duravur_cpu_count_override = 0;
}

TEST(ShadowExecutor, WorkerOnlyWithTheShadowArmedAndMoreThanOneCpu) {
  ::testing::internal::CaptureStderr();
  fm_shadow_disarm();
  EXPECT_FALSE(audio_shadow_worker_init());
  EXPECT_FALSE(audio_executor_installed());

  fm_shadow_arm(false);
  g_duravur_cpu_count_override = 1;  // single CPU: mixes inline, no worker line at the end
  EXPECT_FALSE(audio_shadow_worker_init());
  EXPECT_FALSE(audio_executor_installed());
  shadow_worker_cleanup();
  {
    EnvVar env("DURAVUR_ENGINE_WORKERS", "off");
    g_duravur_cpu_count_override = 4;
    EXPECT_FALSE(audio_shadow_worker_init());
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr().find("[Engine work]"), std::string::npos);

  ::testing::internal::CaptureStderr();
  g_duravur_cpu_count_override = 4;
  EXPECT_TRUE(audio_shadow_worker_init());
  EXPECT_TRUE(audio_executor_installed());
  shadow_worker_cleanup();
  EXPECT_FALSE(audio_executor_installed());
  shadow_worker_cleanup();  // a second clean-up (the exit handler) does nothing
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "[Engine work] mode=shadow completed=0\n");
  g_duravur_cpu_count_override = 0;
  fm_shadow_disarm();
}
