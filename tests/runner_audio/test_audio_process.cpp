// The whole program with the basic cartridge as a child process: sound
// device through SDL's disk driver, --wav captures, a full disk, --benchmark
// without a device and --measure-runtime without a working one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "support/child_process.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

// Goertzel power of the left channel of s16 stereo frames.
double power_at(const int16_t* frames, size_t n, double hz, double rate) {
  double w = 2.0 * kPi * hz / rate, c = 2.0 * std::cos(w), s1 = 0.0, s2 = 0.0;
  for (size_t i = 0; i < n; ++i) {
    double s0 = frames[2 * i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The tone is there when 440 Hz stands far above the neighbouring semitones.
bool holds_a4(const int16_t* frames, size_t n, double rate) {
  double p = power_at(frames, n, 440.0, rate);
  return p > 0.0 && p > 20.0 * power_at(frames, n, 415.3, rate) && p > 20.0 * power_at(frames, n, 466.2, rate);
}

// Why a real-time run measured the machine rather than the sound path, from
// its frame statistics (empty: it did not). The device's lag behind the wall
// clock rises by a 1,024-frame period between two of its reads (SDL's disk
// device sleeps a period after each one and never catches up); what it rises
// by beyond that is a read that came late, which leaves more buffered than
// the frames made (trimmed). Turns more than 50 ms apart let the ring run
// low or dry (concealed). The start (the first 20 frames, the preroll) is
// left out.
std::string starved_run(const std::string& stats_csv, double device_rate) {
  std::istringstream csv(slurp(stats_csv));
  std::string line;
  std::getline(csv, line);
  double lowest = 0.0, late = 0.0, gap = 0.0, wall0 = -1.0, pulled0 = 0.0;
  for (int row = 0; std::getline(csv, line); ++row) {
    std::vector<double> cells;
    std::stringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');) cells.push_back(std::stod(cell));
    if (cells.size() < 20 || row < 20) continue;
    if (wall0 < 0.0) wall0 = cells[1], pulled0 = cells[19];
    const double lag = (cells[1] - wall0) / 1000.0 - (cells[19] - pulled0) * 1000.0 / device_rate;
    lowest = std::min(lowest, lag);
    late = std::max(late, lag - lowest - 1024.0 * 1000.0 / device_rate);
    if (row > 20) gap = std::max(gap, cells[2] / 1000.0);
  }
  std::string why;
  if (late > 10.0) why += "the device read " + std::to_string(late) + " ms late; ";
  if (gap > 50.0) why += "the game went " + std::to_string(gap) + " ms without a turn; ";
  return why;
}

class AudioProcess : public ::testing::Test {
 protected:
  using Result = ChildResult;

  void SetUp() override {
    char tmpl[] = "/tmp/qd2-audio-proc-XXXXXX";
    dir_ = mkdtemp(tmpl);
    std::filesystem::copy_file(kCart_basic_path, dir_ + "/basic.bin");
    env_["HOME"] = dir_;
    env_["PATH"] = dir_;  // no desktop pickers
    env_["SDL_VIDEODRIVER"] = "dummy";
    env_["SDL_AUDIODRIVER"] = "disk";
    env_["SDL_DISKAUDIOFILE"] = dir_ + "/device.raw";
    env_["DURAVUR_USER_DIR"] = dir_ + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // `fsize_limit`: the size the child's files may not grow past (a disk that
  // fills up; 0: none).
  Result run(std::vector<std::string> args, rlim_t fsize_limit = 0) {
    args.insert(args.begin(), {QD2_AUDIO_TEST_EXE, dir_ + "/basic.bin"});
    return run_child(args, env_, dir_, "", false, fsize_limit);
  }

  static bool has(const Result& r, const std::string& text) { return r.err.find(text) != std::string::npos; }

  std::string dir_;
  std::map<std::string, std::string> env_;
};

TEST_F(AudioProcess, WavCaptureAndDeviceOutputHoldTheTone) {
  std::string wav_path = dir_ + "/out.wav";
  env_["DURAVUR_FRAME_STATS"] = dir_ + "/stats.csv";
  Result r = run({"--max-frames", "100", "--wav", wav_path});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r, "[audio] DRC bridge: 223721 Hz internal -> 48000 Hz device (preroll 250 ms -> target 100 ms, "
                     "conceal on, max correction 0.50%, ring 290 ms, latency bound 160 ms)\n"))
      << r.err;
  EXPECT_TRUE(has(r, "[audio] WAV capture started: " + wav_path + "\n")) << r.err;
  EXPECT_FALSE(has(r, "write failed")) << r.err;

  std::string wav = slurp(wav_path);
  ASSERT_GT(wav.size(), 44u);
  uint32_t data = le32(wav, 40);
  EXPECT_EQ(wav.size(), 44u + data);
  EXPECT_EQ(le32(wav, 4), data + 36);
  EXPECT_EQ(le32(wav, 24), 223721u);
  EXPECT_TRUE(has(r, "[audio] WAV capture stopped: " + std::to_string(data) + " bytes\n")) << r.err;
  EXPECT_NEAR(data / 4.0, 100 * 3733.5, 200.0);  // every frame's mix
  const size_t tail = 67116;                     // the last 0.3 s
  ASSERT_GT(data / 4, tail);
  EXPECT_TRUE(holds_a4(reinterpret_cast<const int16_t*>(wav.data() + 44) + 2 * (data / 4 - tail), tail, 223721.0));

  // The device is fed in real time: on a starved machine it runs dry and the
  // bridge's concealment smears the tone, which measures the machine rather
  // than the sound path. Up to two more runs are made for the device's part;
  // when the tone never held and every run was starved, the test says it
  // could not measure.
  const size_t window = 24000;  // the last 0.5 s the device played
  bool device_holds = false;
  std::string starved;
  for (int attempt = 0; attempt < 3 && !device_holds; ++attempt) {
    if (attempt > 0) {
      r = run({"--max-frames", "100", "--wav", wav_path});
      ASSERT_EQ(r.status, 0) << r.err;
    }
    std::string pcm = slurp(dir_ + "/device.raw");
    size_t n = pcm.size() / 4;
    ASSERT_GT(n, 48000u) << r.err;
    device_holds = holds_a4(reinterpret_cast<const int16_t*>(pcm.data()) + 2 * (n - window), window, 48000.0);
    starved = starved_run(dir_ + "/stats.csv", 48000.0);
    if (starved.empty()) break;
  }
  if (!device_holds && !starved.empty())
    GTEST_SKIP() << "the machine starved the sound in every run, so the device's tone could not be measured: "
                 << starved;
  EXPECT_TRUE(device_holds);
}

TEST_F(AudioProcess, FullDiskPrintsTheWriteFailureBeforeTheStoppedLine) {
  // The disk takes the capture's header and nothing more.
  Result r = run({"--max-frames", "30", "--wav", dir_ + "/out.wav"}, 44);
  size_t failed = r.err.find("[audio] WAV capture write failed\n");
  size_t stopped = r.err.find("[audio] WAV capture stopped: ");
  ASSERT_NE(failed, std::string::npos) << r.err;
  ASSERT_NE(stopped, std::string::npos) << r.err;
  EXPECT_LT(failed, stopped);
}

// A capture that reaches the largest size a WAV file can describe (lowered
// here from 4 GiB to 100,000 bytes) stops with a line that says so, the file
// is a whole WAV of that size, the run goes on to its end and then ends with
// status 2, naming the capture. Below the limit the same run ends with 0.
TEST_F(AudioProcess, WavCaptureAtTheSizeLimitFailsTheRun) {
  const std::string wav_path = dir_ + "/out.wav";
  for (bool limited : {true, false}) {
    SCOPED_TRACE(limited ? "limit reached" : "below the limit");
    if (limited)
      env_["QD2_TEST_WAV_LIMIT"] = "100000";
    else
      env_["QD2_TEST_WAV_LIMIT"] = "100000000";
    Result r = run({"--max-frames", "30", "--wav", wav_path});
    const std::string wav = slurp(wav_path);
    ASSERT_GE(wav.size(), 44u) << r.err;
    EXPECT_EQ(wav.size(), 44u + le32(wav, 40));
    EXPECT_EQ(le32(wav, 4), le32(wav, 40) + 36);
    EXPECT_TRUE(has(r, "[DONE] 30 frames completed\n")) << r.err;
    if (limited) {
      EXPECT_EQ(r.status, 2) << r.err;
      EXPECT_EQ(le32(wav, 40), 100000u);
      EXPECT_TRUE(has(r, "[audio] WAV capture reached the largest size a WAV file can describe (100000 bytes); "
                         "stopping: the rest of the run is not in " + wav_path + "\n"))
          << r.err;
      EXPECT_TRUE(has(r, "[diagnostics] the WAV capture " + wav_path +
                             " was not written in full; the run ends with status 2\n"))
          << r.err;
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_GT(le32(wav, 40), 100000u);
      EXPECT_FALSE(has(r, "largest size")) << r.err;
    }
  }
}

TEST_F(AudioProcess, BenchmarkOpensNoDevice) {
  Result r = run({"--benchmark", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has(r, "DRC bridge")) << r.err;
}

TEST_F(AudioProcess, MeasureRuntimeNeedsAWorkingDevice) {
  env_["SDL_DISKAUDIOFILE"] = dir_ + "/no-such-dir/device.raw";  // the disk driver cannot open its file
  Result r = run({"--measure-runtime", "5"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r, "audio: SDL_OpenAudioDevice failed: ")) << r.err;
  EXPECT_TRUE(has(r, "--measure-runtime requires a working audio device/mixer\n")) << r.err;
}

// The capture records the game's sound whether or not a device plays it: a
// device that fails to open, or no sound driver at all (a machine without
// sound), leaves one note on standard error and the run goes on silently.
TEST_F(AudioProcess, WavCaptureHoldsTheToneWithoutAWorkingDevice) {
  const std::string open_failed = "audio: SDL_OpenAudioDevice failed: ";
  const std::string no_driver = "[audio] no sound: Audio target 'nosuch' not available; the game plays silently\n";
  struct {
    const char* what;
    const char* variable;
    std::string value;
    std::string note;
  } cases[] = {
      {"the device fails to open", "SDL_DISKAUDIOFILE", dir_ + "/no-such-dir/device.raw", open_failed},
      {"no such sound driver", "SDL_AUDIODRIVER", "nosuch", no_driver},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, std::string> saved = env_;
    env_[c.variable] = c.value;
    std::string wav_path = dir_ + "/out.wav";
    std::filesystem::remove(wav_path);
    Result r = run({"--max-frames", "60", "--wav", wav_path});
    env_ = saved;
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r, "[DONE] 60 frames completed\n")) << r.err;
    // One note, the one for this case.
    EXPECT_TRUE(has(r, c.note)) << r.err;
    auto count = [&](const std::string& text) {
      size_t n = 0;
      for (size_t at = r.err.find(text); at != std::string::npos; at = r.err.find(text, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count(open_failed) + count("[audio] no sound: "), 1u) << r.err;
    EXPECT_FALSE(has(r, "DRC bridge")) << r.err;
    EXPECT_TRUE(has(r, "[audio] WAV capture started: " + wav_path + "\n")) << r.err;
    std::string wav = slurp(wav_path);
    ASSERT_GE(wav.size(), 44u);
    uint32_t data = le32(wav, 40);
    EXPECT_EQ(wav.size(), 44u + data);
    EXPECT_EQ(le32(wav, 4), data + 36);
    EXPECT_TRUE(has(r, "[audio] WAV capture stopped: " + std::to_string(data) + " bytes\n")) << r.err;
    EXPECT_NEAR(data / 4.0, 60 * 3733.5, 120.0);  // every frame's mix
    const size_t tail = 67116;                    // the last 0.3 s
    ASSERT_GT(data / 4, tail);
    EXPECT_TRUE(holds_a4(reinterpret_cast<const int16_t*>(wav.data() + 44) + 2 * (data / 4 - tail), tail, 223721.0));
  }
}

// Without any sound driver a benchmark (which plays nothing) runs, and a
// measuring run, which needs a device, ends with status 2.
TEST_F(AudioProcess, NoSoundDriverStopsOnlyAMeasuringRun) {
  env_["SDL_AUDIODRIVER"] = "nosuch";
  Result r = run({"--benchmark", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(has(r, "[audio] no sound: ")) << "a benchmark plays no sound\n" << r.err;
  r = run({"--measure-runtime", "5"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_TRUE(has(r, "[audio] no sound: Audio target 'nosuch' not available; the game plays silently\n")) << r.err;
  EXPECT_TRUE(has(r, "--measure-runtime requires a working audio device/mixer\n")) << r.err;
}

TEST_F(AudioProcess, MissingDeviceRunsSilent) {
  env_["SDL_DISKAUDIOFILE"] = dir_ + "/no-such-dir/device.raw";
  Result r = run({"--max-frames", "5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has(r, "audio: SDL_OpenAudioDevice failed: ")) << r.err;
  EXPECT_TRUE(has(r, "[DONE] 5 frames completed")) << r.err;
}

}  // namespace
