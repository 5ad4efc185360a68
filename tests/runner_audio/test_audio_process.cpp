// The whole program with the basic cartridge as a child process: sound
// device through SDL's disk driver, --wav captures, a full disk, --benchmark
// without a device and --measure-runtime without a working one; and the
// sound through a stall, on the disk device given an exact clock
// (support/exact_clock_device.h). The whole process stopped (SIGSTOP, as a
// debugger or job control holds it, the sound thread with it) and a present
// held 250 ms (qd2-test's seam QD2_TEST_HOLD_PRESENT, where a window
// manager's grab holds it while the device plays on) are caught up without
// a click: no step between neighbouring samples larger than 1.5 times the
// stream's 99.9th percentile, and nothing dropped for want of room in the
// ring. Photo freezes (P, in a real window) trim nothing after them. A
// device whose thread is held 2 s (one thread stopped through ptrace, the
// game's playing on) has every frame of the game's sound it never played
// counted, and told. Real time: a machine that starves the program near a
// stall measures the machine. The program's own waits say so (the run-queue delay of its main
// thread and its sound thread near each stall, and how late this test's
// reader of the device woke); such a run is tried again, up to three runs,
// and when every run was starved the test says so instead of judging.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cart_basic.h"
#include "support/child_process.h"
#include "support/exact_clock_device.h"
#include "support/kept_pace.h"
#include "support/xtest_keys.h"
#include "support/xvfb.h"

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
// `spread`: how far off 440 Hz the tone may be played, as a fraction. The
// game's own mix is exact; a device plays it up to half a percent sharp or
// flat while the rate control or a glide takes the latency back to its target
// (the disk driver's clock wanders with the machine's load, as it sleeps its
// period in whole milliseconds). There the tone is taken at its strongest
// between the semitones, which must lie within that bound (and a quarter of a
// hertz, the steps it is sought in).
bool holds_a4(const int16_t* frames, size_t n, double rate, double spread = 0.0) {
  double p = power_at(frames, n, 440.0, rate);
  if (spread > 0.0) {
    double peak_hz = 440.0;
    for (double hz = 425.0; hz <= 455.0; hz += 0.25) {
      const double q = power_at(frames, n, hz, rate);
      if (q > p) p = q, peak_hz = hz;
    }
    if (std::fabs(peak_hz - 440.0) > 440.0 * spread + 0.25) return false;
  }
  return p > 0.0 && p > 20.0 * power_at(frames, n, 415.3, rate) && p > 20.0 * power_at(frames, n, 466.2, rate);
}

// The most the device's pitch is off the game's (the bridge's largest step
// correction).
constexpr double kDeviceSpread = 0.005;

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
    device_holds =
        holds_a4(reinterpret_cast<const int16_t*>(pcm.data()) + 2 * (n - window), window, 48000.0, kDeviceSpread);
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


void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The bridge's closing counts from the buffer trace's last line (-1: none).
long long bridge_count(const std::string& err, const std::string& name) {
  const size_t line = err.rfind("[audio callback ownership]");
  if (line == std::string::npos) return -1;
  std::smatch m;
  const std::string rest = err.substr(line, err.find('\n', line) - line);
  if (!std::regex_search(rest, m, std::regex(" " + name + "=([0-9]+)"))) return -1;
  return std::stoll(m[1]);
}

// What the device played, as the left channel, with where each of its
// periods came in.
struct Heard {
  std::vector<int> left;
  std::vector<ExactClockDevice::Period> periods;
  size_t first_sound = 0;  // the first sample past the preroll's silence

  // The samples that came in between two times.
  std::pair<size_t, size_t> between(double a, double z) const {
    const size_t from = ExactClockDevice::period_at(periods, a), to = ExactClockDevice::period_at(periods, z);
    return {std::max(from * 1024, first_sound + 1), std::min(to * 1024, left.size())};
  }
  int step(size_t k) const { return std::abs(left[k] - left[k - 1]); }
  // When sample k came in (the time its period was read).
  double time_of(size_t k) const { return periods.empty() ? 0.0 : periods[std::min(k / 1024, periods.size() - 1)].read; }
  // The 99.9th percentile of the steps between neighbouring samples, past
  // the preroll.
  int usual_step() const {
    std::vector<int> s;
    for (size_t k = first_sound + 1; k < left.size(); ++k) s.push_back(step(k));
    if (s.empty()) return 0;
    const size_t at = size_t(0.999 * double(s.size() - 1));
    std::nth_element(s.begin(), s.begin() + long(at), s.end());
    return s[at];
  }
  int largest_step(double a, double z) const {
    const auto [from, to] = between(a, z);
    int most = 0;
    for (size_t k = from; k < to; ++k) most = std::max(most, step(k));
    return most;
  }
};

// The program's sound through stalls, on SDL's disk device given an exact
// clock, with the buffer trace and the frame statistics.
class StalledSound : public AudioProcess {
 protected:
  void SetUp() override {
    AudioProcess::SetUp();
    env_["DURAVUR_AUDIO_BUFFER_TRACE"] = "1";
    env_["DURAVUR_FRAME_STATS"] = dir_ + "/stats.csv";
  }
  void TearDown() override {
    stop_xvfb(&xvfb_);
    AudioProcess::TearDown();
  }

  void device_rate(int rate) {
    rate_ = rate;
    std::ofstream(dir_ + "/settings.ini") << "[meta]\nsettings_version = 2\n[audio]\nfrequency = " << rate << "\n";
  }

  // One run: `during` acts on the running program once its sound has
  // started (past the preroll), each of its waits ending at once when the
  // program has (child_ended_within); the run then ends with SIGTERM.
  struct Run {
    int status = -1;
    std::string err;
    Heard heard;
    std::string stats;  // the frame statistics
  };
  Run run(const std::function<void(pid_t)>& during, const std::vector<std::string>& options = {}) {
    Run r;
    if (const std::string m = device_.start(dir_ + "/device.fifo", rate_, &env_); !m.empty()) {
      r.err = m;
      return r;
    }
    std::filesystem::remove(dir_ + "/stats.csv");
    std::vector<std::string> args = {QD2_AUDIO_TEST_EXE, dir_ + "/basic.bin", "--max-frames", "100000"};
    args.insert(args.end(), options.begin(), options.end());
    const pid_t pid = start_child(args, env_, dir_, dir_ + "/stderr.txt");
    waits_.start(pid);
    // Past the preroll: the device plays silence until the sound starts
    // (at most 20 s; at once when the program ended).
    bool playing = false;
    for (int i = 0; i < 2000 && !playing && !child_ended_within(pid, 0); ++i) {
      const std::vector<int16_t> f = device_.frames();
      playing = std::any_of(f.begin(), f.end(), [](int16_t v) { return v != 0; });
      if (!playing) pause_ms(10);
    }
    if (playing && !child_ended_within(pid, 1000)) during(pid);
    kill(pid, SIGCONT);
    kill(pid, SIGTERM);
    if (!child_ended_within(pid, 10000)) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    waits_.stop();
    device_.stop();
    r.err = slurp(dir_ + "/stderr.txt");
    r.stats = slurp(dir_ + "/stats.csv");
    const std::vector<int16_t> f = device_.frames();
    for (size_t k = 0; k < f.size(); k += 2) r.heard.left.push_back(f[k]);
    r.heard.periods = device_.periods();
    while (r.heard.first_sound < r.heard.left.size() && std::abs(r.heard.left[r.heard.first_sound]) < 200)
      ++r.heard.first_sound;
    return r;
  }

  // Why a stretch of the run measured the machine for what fades cannot
  // take care of (empty: it did not): the program's main thread or its sound
  // thread, or this test's reader of the device, kept from running for most
  // of the ring's room (290 ms, less the 100 ms buffered) within a fifth of a
  // second. The ring then has no room for what the game makes, and what it
  // cuts (with fades) is counted.
  std::string starved_for_room(const Heard& h, double a, double z) const {
    constexpr double kRoomMs = 150.0;
    std::ostringstream why;
    const double game = waits_.longest_wait_ms(RunQueueSampler::kMainThread, a, z, 0.2);
    const double sound = waits_.longest_wait_ms("SDLAudio", a, z, 0.2);
    const double reader = ExactClockDevice::reader_late_ms(h.periods, a, z);
    if (game >= kRoomMs) why << "the game's thread waited " << game << " ms to run; ";
    if (sound >= kRoomMs) why << "the sound thread waited " << sound << " ms to run; ";
    if (reader >= kRoomMs) why << "the device's reader woke " << reader << " ms late; ";
    return why.str();
  }

  // Why a stretch of the run measured the machine for a latency that only
  // a stall moves (empty: it did not): a turn of the game came more than two
  // periods after the one before (a stall, which the sound settles after)
  // while its thread waited to run for half of its lateness, or the device's
  // clock was not kept (device_starved). A late turn that no wait explains
  // is the program's own, and is judged.
  std::string starved_for_latency(const Run& r, double a, double z) const {
    constexpr double kPeriod = 1001.0 / 60000.0;
    std::string why = device_starved(r.heard.periods, waits_, a, z);
    std::istringstream csv(r.stats);
    double prev_took = -1.0, prev_end = 0.0;
    for (std::string line; std::getline(csv, line);) {
      std::vector<double> c;
      std::stringstream cells(line);
      for (std::string cell; std::getline(cells, cell, ',');) c.push_back(std::atof(cell.c_str()));
      if (c.size() < 6 || c[1] <= 0.0) continue;
      // When the turn started, took its deadline (after its input phase)
      // and ended, in seconds.
      const double end = c[1] / 1e6, start = end - c[2] / 1e6, took = start + c[5] / 1e6;
      const bool after_pause = prev_took >= 0.0 && start - prev_end > 0.015;  // a turn ran no frame
      const double gap = took - prev_took;
      if (prev_took >= 0.0 && !after_pause && gap > 2 * kPeriod && took >= a && took < z) {
        const double waited = waits_.longest_wait_ms(RunQueueSampler::kMainThread, prev_took - 0.05, took, gap);
        if (waited >= (gap - kPeriod) * 1000.0 / 2)
          why += "the game went " + std::to_string(gap * 1000.0) + " ms without a turn, having waited " +
                 std::to_string(waited) + " ms to run; ";
      }
      prev_took = took;
      prev_end = end;
    }
    return why;
  }

  int rate_ = 48000;
  ExactClockDevice device_;
  RunQueueSampler waits_;
  pid_t xvfb_ = -1;
};

// The held presents a run's frame statistics show: the turns on either side
// of each gap between turn starts (wall_us less the turn's interval, on the
// clock of this test's samples) of `shortest` to 0.3 s.
std::vector<std::pair<double, double>> held_presents(const std::string& stats, double shortest) {
  std::vector<std::pair<double, double>> holds;
  std::istringstream csv(stats);
  double prev = -1.0;
  for (std::string line; std::getline(csv, line);) {
    const std::vector<double> c = stats_csv_numbers(line);
    if (c.size() < 3 || c[1] <= 0.0) continue;
    const double start = (c[1] - c[2]) / 1e6;
    if (prev > 0.0 && start - prev > shortest && start - prev < 0.3) holds.push_back({prev, start});
    prev = start;
  }
  return holds;
}

// A run judged only when it could measure: `attempt` runs it and says why it
// measured the machine (empty: it did not); up to three runs.
template <typename Attempt>
auto measured_run(Attempt attempt) {
  auto j = attempt();
  for (int k = 1; k < 3 && !j.starved.empty(); ++k) j = attempt();
  return j;
}

// The whole process stopped for 0.1 to 0.4 s, six times, 1.5 s apart, at 48
// kHz: up to 250 ms the game catches the stop up, frames back to back, while
// the device (stopped with it) has read nothing (from 0.2 s on, more than
// the ring has room for); past it the pacing starts afresh. No step larger
// than 1.5 times the stream's 99.9th percentile near any stop, and nothing
// dropped for want of room that the stall does not explain.
TEST_F(StalledSound, AStoppedProcessIsCaughtUpWithoutAClickOrAnOverflow) {
  device_rate(48000);
  const int stops_ms[] = {100, 200, 220, 240, 300, 400};
  struct Judgement {
    Run r;
    std::vector<std::pair<double, double>> stops;  // from SIGSTOP to SIGCONT
    std::string starved;
  };
  auto attempt = [&] {
    Judgement j;
    j.r = run([&](pid_t pid) {
      for (int ms : stops_ms) {
        const double from = raw_clock_s();
        kill(pid, SIGSTOP);
        pause_ms(ms);
        kill(pid, SIGCONT);
        j.stops.push_back({from, raw_clock_s()});
        if (child_ended_within(pid, 1500)) return;
      }
    });
    for (const auto& [from, to] : j.stops) j.starved += starved_for_room(j.r.heard, from - 0.3, to + 1.5);
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.stops, 0.3, 1.5), pace_spans(j.stops));
    return j;
  };
  const Judgement j = measured_run(attempt);
  ASSERT_NE(j.r.status, -1) << j.r.err;
  ASSERT_EQ(j.stops.size(), std::size(stops_ms)) << "the program never played, or ended\n" << j.r.err;
  if (!j.starved.empty()) GTEST_SKIP() << "the machine starved the program near a stop in every run: " << j.starved;
  EXPECT_EQ(bridge_count(j.r.err, "overflows"), 0) << j.r.err;
  const int usual = j.r.heard.usual_step();
  ASSERT_GT(usual, 0) << j.r.err;
  for (size_t k = 0; k < j.stops.size(); ++k) {
    const auto [from, to] = j.stops[k];
    EXPECT_LE(j.r.heard.largest_step(from - 0.1, to + 1.5), 1.5 * usual)
        << "a stop of " << stops_ms[k] << " ms; the stream's 99.9th percentile step is " << usual << "\n"
        << j.r.err;
  }
}

// Where the device played silence (exact zeros, as a paused device or a
// held output writes) for at least `min` samples: [begin, end).
std::vector<std::pair<size_t, size_t>> silences(const Heard& h, size_t min) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t k = h.first_sound;
  while (k < h.left.size()) {
    while (k < h.left.size() && h.left[k] != 0) ++k;
    const size_t begin = k;
    while (k < h.left.size() && h.left[k] == 0) ++k;
    if (k - begin >= min) out.push_back({begin, k});
  }
  return out;
}

// From just before the end of each of the `silences` (a freeze's release, as
// the device heard it) to half a second after it, on the frame statistics'
// clock: where the sound running dry is the program's doing.
std::vector<PaceSpan> release_spans(const Heard& h, const std::vector<std::pair<size_t, size_t>>& silences) {
  std::vector<PaceSpan> spans;
  for (const auto& [begin, end] : silences) {
    const double at = h.time_of(end);
    spans.push_back({at - 0.05, at + 0.5});
  }
  return spans;
}

// Dips of the sound (a fade out and back in: a trim, a wait in silence, a
// concealment's loop) between samples a and z: stretches where the level
// over a tone's period (the basic cartridge's 440 Hz) falls below a third of
// its level 15 ms before. The tone beats slowly (its two chips are 0.4 Hz
// apart), far slower than that. A fade out and straight back in reaches
// about that third, and may cross it more than once: a dip that begins
// within 15 ms of the last one's low is that one. Returns the sample where
// each begins.
std::vector<size_t> dips(const Heard& h, size_t a, size_t z, int rate) {
  const size_t period = size_t(std::lround(rate / 440.4)), back = size_t(rate * 0.015);
  auto level = [&](size_t end) {
    double sum = 0.0;
    for (size_t k = end - period; k < end; ++k) sum += double(h.left[k]) * double(h.left[k]);
    return std::sqrt(sum / double(period));
  };
  std::vector<size_t> out;
  bool in_dip = false;
  size_t last_low = 0;
  for (size_t k = std::max(a, period + back); k < z; k += 8) {
    const bool low = level(k) < level(k - back) / 3.0;
    if (low && !in_dip && (out.empty() || k - last_low > back)) out.push_back(k);
    if (low) last_low = k;
    in_dip = low;
  }
  return out;
}

// When the dips heard from just before each of `spans` until `after`
// seconds after it begin, on the frame statistics' clock.
std::vector<double> heard_dips_around(const Heard& h, const std::vector<std::pair<double, double>>& spans,
                                      double after, int rate) {
  std::vector<double> heard;
  for (const auto& [from, to] : spans) {
    const auto [a, z] = h.between(from - 0.1, to + after);
    for (size_t d : dips(h, a, z, rate)) heard.push_back(h.time_of(d));
  }
  return heard;
}

// From just before each of `spans` until `after` seconds after it: no step
// larger than 1.5 times the stream's 99.9th percentile, and one dip at most
// (the stall's one restore).
void expect_one_restore_each(const Heard& h, const std::string& err,
                             const std::vector<std::pair<double, double>>& spans, double after, int rate) {
  const int usual = h.usual_step();
  ASSERT_GT(usual, 0) << err;
  for (const auto& [from, to] : spans) {
    SCOPED_TRACE(from);
    EXPECT_LE(h.largest_step(from - 0.1, to + after), 1.5 * usual)
        << "the stream's 99.9th percentile step is " << usual << "\n"
        << err;
    const auto [a, z] = h.between(from - 0.1, to + after);
    const std::vector<size_t> d = dips(h, a, z, rate);
    EXPECT_LE(d.size(), 1u) << "dips in the sound around a stall, the last "
                            << (d.empty() ? 0.0 : double(d.back() - a) / rate) << " s after its judging began\n"
                            << err;
  }
}

// The whole process stopped for 150 to 250 ms, five times, 3.5 s apart, at
// 48 kHz, each frame of the game working 8 ms more (a slower machine, whose
// catch-up takes about as long as the stop): the game catches each stop up,
// and the catch-up carries the fill past the stall's bound, where the sound
// is cut (or trimmed, a stop that carries it only just past). It comes back
// at the target from the latency before the stop, less the time the device
// (stopped with it) lost, on the device's own clock; that is the stop's one
// restore. Judged from just before each stop until 3 s after it (past where
// a settle 2 s after the catch-up would trim or wait in silence), the sound
// dips once at most, and no step is larger than 1.5 times the stream's
// 99.9th percentile.
TEST_F(StalledSound, AStoppedProcessIsRestoredOnce) {
  device_rate(48000);
  env_["QD2_TEST_TURN_WORK"] = "8";
  const int stops_ms[] = {160, 200, 250, 220, 190};
  struct Judgement {
    Run r;
    std::vector<std::pair<double, double>> stops;  // from SIGSTOP to SIGCONT
    std::string starved;
  };
  auto attempt = [&] {
    Judgement j;
    j.r = run([&](pid_t pid) {
      for (int ms : stops_ms) {
        const double from = raw_clock_s();
        kill(pid, SIGSTOP);
        pause_ms(ms);
        kill(pid, SIGCONT);
        j.stops.push_back({from, raw_clock_s()});
        if (child_ended_within(pid, 3500)) return;
      }
    });
    for (const auto& [from, to] : j.stops)
      j.starved += starved_for_room(j.r.heard, from - 0.3, to + 3.0) + starved_for_latency(j.r, to + 0.3, to + 3.0);
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.stops, 0.3, 3.0), pace_spans(j.stops));
    // (A late turn of the machine's is a stall of its own, which the sound
    // may settle after.)
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.stops, 2.5, 3.0), pace_spans(j.stops), kPaceFrameMs,
                               kPaceStallFrames);
    j.starved += dips_after_late_turns(j.r.stats, heard_dips_around(j.r.heard, j.stops, 3.0, rate_),
                                       pace_spans(j.stops));
    return j;
  };
  const Judgement j = measured_run(attempt);
  ASSERT_NE(j.r.status, -1) << j.r.err;
  ASSERT_EQ(j.stops.size(), std::size(stops_ms)) << "the program never played, or ended\n" << j.r.err;
  if (!j.starved.empty()) GTEST_SKIP() << "the machine starved the program near a stop in every run: " << j.starved;
  EXPECT_EQ(bridge_count(j.r.err, "overflows"), 0) << j.r.err;
  expect_one_restore_each(j.r.heard, j.r.err, j.stops, 3.0, rate_);
}

// An X server grab of 150 ms (as a window manager makes while it moves a
// window), five times, 3 s apart, at 48 kHz, the game in a window on Xvfb:
// its thread waits on the display while the device plays on, the
// concealment covers what the buffered 100 ms do not, and the game catches
// the grab up. The sound comes back at the target where the read position
// would be had the device played on: that is the grab's one restore.
// Judged from just before each grab until 2.6 s after it (past where a
// settle 2 s after the catch-up would trim or wait in silence), the sound
// dips once at most, and no step is larger than 1.5 times the stream's 99.9th
// percentile.
TEST_F(StalledSound, AServerGrabIsRestoredOnce) {
  device_rate(48000);
  XLib x;
  if (const std::string m = x.load(); !m.empty()) GTEST_FAIL() << m;
  const auto grab = reinterpret_cast<int (*)(void*)>(dlsym(x.x11, "XGrabServer"));
  const auto ungrab = reinterpret_cast<int (*)(void*)>(dlsym(x.x11, "XUngrabServer"));
  const auto sync = reinterpret_cast<int (*)(void*, int)>(dlsym(x.x11, "XSync"));
  ASSERT_TRUE(grab && ungrab && sync) << "libX11.so.6 lacks XGrabServer, XUngrabServer or XSync";
  std::string display;
  if (const std::string m = start_xvfb_for_children(&xvfb_, &display, &env_); !m.empty()) GTEST_FAIL() << m;
  constexpr int kGrabs = 5;
  struct Judgement {
    Run r;
    std::vector<std::pair<double, double>> grabs;  // from the grab to its end
    std::string starved;
  };
  auto attempt = [&] {
    Judgement j;
    j.r = run([&](pid_t pid) {
      // (The window's first turns after the sound starts may come late, a
      // stall of their own: the first grab comes well past the settle that
      // would follow them.)
      if (child_ended_within(pid, 1500)) return;
      void* d = x.open_display(display.c_str());
      if (!d) return;
      for (int k = 0; k < kGrabs; ++k) {
        const double from = raw_clock_s();
        grab(d);
        sync(d, 0);
        pause_ms(150);
        ungrab(d);
        sync(d, 0);
        j.grabs.push_back({from, raw_clock_s()});
        if (child_ended_within(pid, 3000)) break;
      }
      x.close_display(d);
    });
    for (const auto& [from, to] : j.grabs)
      j.starved += starved_for_room(j.r.heard, from - 0.3, to + 2.6) + starved_for_latency(j.r, to + 0.3, to + 2.6);
    // (The grab's own: the turns it held, and the first after it, which
    // meets the display's backlog.)
    const std::vector<PaceSpan> own = pace_spans(j.grabs, 0.0, 0.1);
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.grabs, 0.3, 2.6), own);
    // (A late turn of the machine's is a stall of its own, which the sound
    // may settle after.)
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.grabs, 2.4, 2.6), own, kPaceFrameMs, kPaceStallFrames);
    j.starved += dips_after_late_turns(j.r.stats, heard_dips_around(j.r.heard, j.grabs, 2.6, rate_), own);
    return j;
  };
  const Judgement j = measured_run(attempt);
  ASSERT_NE(j.r.status, -1) << j.r.err;
  ASSERT_EQ(j.grabs.size(), size_t(kGrabs)) << "the program never played, or ended\n" << j.r.err;
  if (!j.starved.empty()) GTEST_SKIP() << "the machine starved the program near a grab in every run: " << j.starved;
  EXPECT_EQ(bridge_count(j.r.err, "overflows"), 0) << j.r.err;
  EXPECT_GE(bridge_count(j.r.err, "conceals"), 1) << "the grabs outlasted what was buffered\n" << j.r.err;
  expect_one_restore_each(j.r.heard, j.r.err, j.grabs, 2.6, rate_);
}

// A present held 250 ms every 150 presents (about every 2.5 s) at 32 kHz:
// the device plays on, the buffered 100 ms run out and the concealment
// loops the last period until 50 ms are buffered again; the game's sound
// comes back at the latency that lands on the target once the game has
// caught the stall up (after a silence, while it still owes too much). That
// is the stall's one restore: judged from just before each stall until the
// next (or 2.4 s after it, past where a settle that followed would trim or
// wait in silence), the sound dips once at most, and no step is larger than
// 1.5 times the stream's 99.9th percentile (a loop of frames the catch-up
// had overwritten would click, as would a restore without fades). Nothing
// is dropped for want of room.
TEST_F(StalledSound, AHeldPresentIsConcealedAndCaughtUpWithoutAClick) {
  device_rate(32000);
  env_["QD2_TEST_HOLD_PRESENT"] = "150:250";
  struct Judgement {
    Run r;
    std::vector<std::pair<double, double>> holds;   // the turns on either side of each
    std::vector<std::pair<double, double>> judged;  // the stretch judged around each
    std::string starved;
  };
  auto attempt = [&] {
    Judgement j;
    j.r = run([](pid_t pid) { child_ended_within(pid, 11000); });
    // A held present delays the next turn by 250 ms.
    j.holds = held_presents(j.r.stats, 0.2);
    // Each judged until the next, or 2.4 s after it; the last only when the
    // run went on that long.
    const double heard_until = j.r.heard.periods.empty() ? 0.0 : j.r.heard.periods.back().read;
    for (size_t k = 0; k < j.holds.size(); ++k) {
      const double until = k + 1 < j.holds.size() ? std::min(j.holds[k + 1].first - 0.1, j.holds[k].second + 2.4)
                                                  : j.holds[k].second + 2.4;
      if (until <= heard_until) j.judged.push_back({j.holds[k].first - 0.1, until});
    }
    if (j.judged.size() < 3) j.starved = "only " + std::to_string(j.judged.size()) + " held presents seen; ";
    // (A late turn the machine made is a stall of its own, which the sound
    // may settle after.)
    for (const auto& [from, to] : j.judged)
      j.starved += starved_for_room(j.r.heard, from - 0.2, to) + starved_for_latency(j.r, from + 0.3, to);
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.judged, 0.2), pace_spans(j.holds));
    // (A late turn of the machine's is a stall of its own, which the sound
    // may settle after, or with a held present's that follows it within the
    // settle's two windows.)
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.judged, 2.4), pace_spans(j.holds), kPaceFrameMs,
                               kPaceStallFrames);
    std::vector<double> heard_dips;
    for (const auto& [from, to] : j.judged) {
      const auto [a, z] = j.r.heard.between(from, to);
      for (size_t d : dips(j.r.heard, a, z, rate_)) heard_dips.push_back(j.r.heard.time_of(d));
    }
    j.starved += dips_after_late_turns(j.r.stats, heard_dips, pace_spans(j.holds));
    j.starved += concealed_away_from(j.r.stats, pace_spans(j.holds));
    return j;
  };
  const Judgement j = measured_run(attempt);
  ASSERT_NE(j.r.status, -1) << j.r.err;
  if (!j.starved.empty()) GTEST_SKIP() << "the machine starved the program near a stall in every run: " << j.starved;
  EXPECT_EQ(bridge_count(j.r.err, "overflows"), 0) << j.r.err;
  EXPECT_GE(bridge_count(j.r.err, "conceals"), 3) << "the stalls outlasted what was buffered\n" << j.r.err;
  const int usual = j.r.heard.usual_step();
  ASSERT_GT(usual, 0) << j.r.err;
  for (const auto& [from, to] : j.judged) {
    SCOPED_TRACE(from);
    EXPECT_LE(j.r.heard.largest_step(from, to), 1.5 * usual)
        << "the stream's 99.9th percentile step is " << usual << "\n"
        << j.r.err;
    const auto [a, z] = j.r.heard.between(from, to);
    const std::vector<size_t> d = dips(j.r.heard, a, z, rate_);
    EXPECT_LE(d.size(), 1u) << "dips in the sound around a stall, the last "
                            << (d.empty() ? 0.0 : double(d.back() - a) / rate_) << " s after its judging began\n"
                            << j.r.err;
  }
}

// A present held 200 ms every 200 presents (about every 3.3 s) at 48 kHz,
// and P pressed 3 to 40 ms after each hold ends, while the game catches the
// stall up, and again 500 ms later (qd2-test's seam: the key events come
// from SDL's timer thread). The pause ends the stall's state: its fade
// covers the loop and whatever the catch-up still owed, and the sound comes
// back at the target latency as after any pause. Between the freezes'
// silences (and their fades) the tone plays on with no dip, save the
// stall's own return where the game caught up before the key came (one at
// most, within 0.15 s of the hold's end); no step is larger than 1.5 times
// the stream's 99.9th percentile, and nothing is trimmed or overflows.
TEST_F(StalledSound, APauseDuringAStallsCatchUpComesBackWithoutALoopOrADip) {
  device_rate(48000);
  env_["QD2_TEST_HOLD_PRESENT"] = "200:200:3-40:500";
  struct Judgement {
    Run r;
    std::vector<std::pair<double, double>> holds;  // the turns on either side of each
    std::vector<std::pair<size_t, size_t>> freezes;  // their silences, as the device heard them
    std::vector<size_t> dips;                        // where dips outside them begin
    std::vector<int> stall_dips;                     // dips within each hold's stretch
    std::vector<double> heard_dips;                  // when each dip was heard
    std::vector<double> dry_after_release;           // concealments right after a freeze ended
    std::string starved;
  };
  auto attempt = [&] {
    Judgement j;
    j.r = run([](pid_t pid) { child_ended_within(pid, 14000); });
    const Heard& h = j.r.heard;
    j.holds = held_presents(j.r.stats, 0.18);
    // A freeze: at least 0.3 s of silence after the sound started; each
    // hold's stretch, from its start to 0.15 s past its end, in samples.
    const size_t margin = size_t(rate_ * 0.010);
    j.freezes = silences(h, size_t(rate_ * 0.3));
    std::vector<std::pair<size_t, size_t>> stretches;
    for (const auto& [from, to] : j.holds) stretches.push_back(h.between(from, to + 0.15));
    j.stall_dips.assign(stretches.size(), 0);
    auto judge = [&](size_t a, size_t z) {
      if (z <= a) return;
      for (size_t d : dips(h, a, z, rate_)) {
        j.heard_dips.push_back(h.time_of(d));
        bool in_stall = false;
        for (size_t k = 0; k < stretches.size(); ++k)
          if (d >= stretches[k].first && d < stretches[k].second) j.stall_dips[k]++, in_stall = true;
        if (!in_stall) j.dips.push_back(d);
      }
    };
    size_t at = h.first_sound + 1;
    for (const auto& [begin, end] : j.freezes) {
      judge(at, begin > margin ? begin - margin : 0);
      at = end + margin;
    }
    judge(at, h.left.size());
    if (j.holds.size() < 3) j.starved = "only " + std::to_string(j.holds.size()) + " held presents seen; ";
    if (j.freezes.size() != j.holds.size())
      j.starved += "the device heard " + std::to_string(j.freezes.size()) + " freezes for " +
                   std::to_string(j.holds.size()) + " held presents; ";
    for (const auto& [from, to] : j.holds) {
      j.starved += starved_for_room(h, from - 0.3, to + 1.5);
      j.starved += starved_for_latency(j.r, from - 0.3, to + 1.5);
    }
    j.starved += dips_after_late_turns(j.r.stats, j.heard_dips, pace_spans(j.holds));
    // (The sound running dry right after a freeze's release is the
    // program's, unless the machine held a turn right before it.)
    const std::vector<PaceSpan> released = release_spans(h, j.freezes);
    j.starved += concealed_away_from(j.r.stats, pace_spans(j.holds), 0.5, {-1e18, 1e18}, released);
    j.dry_after_release = concealed_in(j.r.stats, released);
    j.starved += held_before_dry(j.r.stats, j.dry_after_release, pace_spans(j.holds));
    return j;
  };
  const Judgement j = measured_run(attempt);
  ASSERT_NE(j.r.status, -1) << j.r.err;
  if (!j.starved.empty()) GTEST_SKIP() << "the machine starved the program near a stall in every run: " << j.starved;
  EXPECT_TRUE(j.dry_after_release.empty()) << "the sound ran dry right after a freeze ended, at "
                                           << (j.dry_after_release.empty() ? 0.0 : j.dry_after_release[0]) << " s ("
                                           << j.dry_after_release.size() << " times)\n"
                                           << j.r.err;
  EXPECT_TRUE(j.dips.empty()) << j.dips.size() << " dips in the sound between the freezes, the first "
                              << (j.dips.empty() ? 0.0 : double(j.dips[0]) / rate_)
                              << " s into what the device played\n"
                              << j.r.err;
  for (size_t k = 0; k < j.stall_dips.size(); ++k) EXPECT_LE(j.stall_dips[k], 1) << "hold " << k << "\n" << j.r.err;
  EXPECT_EQ(bridge_count(j.r.err, "drains"), 0) << j.r.err;
  EXPECT_EQ(bridge_count(j.r.err, "overflows"), 0) << j.r.err;
  const int usual = j.r.heard.usual_step();
  ASSERT_GT(usual, 0) << j.r.err;
  for (const auto& [from, to] : j.holds)
    EXPECT_LE(j.r.heard.largest_step(from - 0.1, to + 1.5), 1.5 * usual)
        << "the stream's 99.9th percentile step is " << usual << "\n"
        << j.r.err;
}

// Photo freezes in a real window at 32 kHz (1,024-frame periods of 32 ms):
// P, and P again 60 ms later, 25 times 0.16 s apart, then 2.6 s of play,
// and all of it again. The P key waits for the sound's fade (up to three device
// periods) before the turn takes its deadline; that wait is the pause's own
// and no stall of the game's loop: nothing is trimmed after the freezes (the
// settle that follows a stall would trim or wait in silence about two
// seconds after it). Between the freezes' silences the tone plays on
// without a dip, nothing is trimmed and nothing overflows.
TEST_F(StalledSound, PhotoFreezesTrimNothing) {
  device_rate(32000);
  XLib x;
  if (const std::string m = x.load(); !m.empty()) GTEST_FAIL() << m;
  std::string display;
  if (const std::string m = start_xvfb_for_children(&xvfb_, &display, &env_); !m.empty()) GTEST_FAIL() << m;
  constexpr int kGroups = 2, kFreezes = 25;
  struct Judgement {
    Run r;
    std::vector<std::pair<double, double>> groups;  // from the first P to the end of the play after the last
    size_t freezes = 0;                             // as the device heard them
    std::vector<size_t> dips;                       // the samples where other dips begin
    std::vector<double> dry_after_release;          // concealments right after a freeze ended
    std::string starved;
  };
  auto attempt = [&] {
    Judgement j;
    j.r = run([&](pid_t pid) {
      void* d = x.open_display(display.c_str());
      if (!d) return;
      bool ended = false;
      for (int g = 0; g < kGroups && !ended; ++g) {
        const double from = raw_clock_s();
        for (int k = 0; k < kFreezes && !ended; ++k) {
          x.tap(d, kXkP, 20);
          pause_ms(40);
          x.tap(d, kXkP, 20);
          ended = child_ended_within(pid, 80);
        }
        ended = ended || child_ended_within(pid, 2600);
        if (!ended) j.groups.push_back({from, raw_clock_s()});
      }
      x.close_display(d);
    });
    const Heard& h = j.r.heard;
    // A freeze: at least 25 ms of silence. Dips are looked for outside the
    // freezes' silences and their fades (10 ms on either side), from the
    // sound's start to the end of the play after the last freeze.
    const size_t margin = size_t(rate_ * 0.010);
    if (j.groups.size() != kGroups) return j;
    const auto [from, to] = h.between(j.groups.front().first, j.groups.back().second);
    size_t at = from;
    std::vector<std::pair<size_t, size_t>> frozen;
    for (const auto& [begin, end] : silences(h, size_t(rate_ * 0.025))) {
      if (begin < from || end > to) continue;
      frozen.push_back({begin, end});
      j.freezes += 1;
      for (size_t d : dips(h, at, begin > margin ? begin - margin : 0, rate_)) j.dips.push_back(d);
      at = end + margin;
    }
    for (size_t d : dips(h, at, to, rate_)) j.dips.push_back(d);
    // (The sound running dry right after a freeze's release is the
    // program's, unless the machine held a turn right before it.)
    const std::vector<PaceSpan> released = release_spans(h, frozen);
    j.dry_after_release = concealed_in(j.r.stats, released);
    const std::string held = held_before_dry(j.r.stats, j.dry_after_release);
    // (A machine that holds the program up for as long as a freeze, or loses
    // a key, shows another count of them; so does a program whose sound runs
    // dry after its own releases, which is no sign of the machine.)
    if (j.freezes != kGroups * kFreezes && (j.dry_after_release.empty() || !held.empty()))
      j.starved = "the device heard " + std::to_string(j.freezes) + " freezes of " +
                  std::to_string(kGroups * kFreezes) + "; ";
    j.starved += held;
    for (const auto& [a, z] : j.groups) j.starved += starved_for_latency(j.r, a - 0.3, z);
    j.starved += pace_not_kept(j.r.stats, pace_spans(j.groups, 0.3));
    std::vector<double> heard_dips;
    for (size_t d : j.dips) heard_dips.push_back(h.time_of(d));
    j.starved += dips_after_late_turns(j.r.stats, heard_dips) +
                 concealed_away_from(j.r.stats, {}, 0.5, {-1e18, 1e18}, released);
    return j;
  };
  const Judgement j = measured_run(attempt);
  ASSERT_NE(j.r.status, -1) << j.r.err;
  ASSERT_EQ(j.groups.size(), size_t(kGroups)) << "the program never played, or ended\n" << j.r.err;
  if (!j.starved.empty())
    GTEST_SKIP() << "the machine starved the program near the freezes in every run: " << j.starved;
  EXPECT_TRUE(j.dry_after_release.empty()) << "the sound ran dry right after a freeze ended, at "
                                           << (j.dry_after_release.empty() ? 0.0 : j.dry_after_release[0]) << " s ("
                                           << j.dry_after_release.size() << " times)\n"
                                           << j.r.err;
  EXPECT_EQ(j.dips.size(), 0u) << "dips in the sound between freezes, the first "
                               << (j.dips.empty() ? 0.0 : double(j.dips[0]) / rate_)
                               << " s into what the device played\n"
                               << j.r.err;
  EXPECT_EQ(bridge_count(j.r.err, "drains"), 0) << j.r.err;
  EXPECT_EQ(bridge_count(j.r.err, "overflows"), 0) << j.r.err;
}

// The id of the child's thread whose name begins with `name` (-1: none).
pid_t thread_named(pid_t pid, const std::string& name) {
  std::error_code ec;
  for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::string comm;
    std::getline(std::ifstream(t.path() / "comm"), comm);
    if (comm.rfind(name, 0) == 0) return pid_t(std::atol(t.path().filename().c_str()));
  }
  return -1;
}

// Holds one thread of the child for `ms` while its others run on (as a
// debugger stops one thread): false when it could not be held. The hold
// ends when this process does, however it ends.
bool hold_thread(pid_t tid, int ms) {
  if (ptrace(PTRACE_SEIZE, tid, nullptr, nullptr) != 0) return false;
  int status = 0;
  const bool held =
      ptrace(PTRACE_INTERRUPT, tid, nullptr, nullptr) == 0 && waitpid(tid, &status, __WALL) == tid && WIFSTOPPED(status);
  if (held) pause_ms(ms);
  ptrace(PTRACE_DETACH, tid, nullptr, nullptr);
  return held;
}

// A count in the frame statistics' line ("name":N; -1 when it is not there).
long long frame_stats_count(const std::string& err, const std::string& name) {
  std::smatch m;
  if (!std::regex_search(err, m, std::regex("\\[FRAME-STATS\\] .*\"" + name + "\":([0-9]+)"))) return -1;
  return std::stoll(m[1]);
}

// The device stops reading for 2 s (its thread held after its 300th
// period) while the game plays on, alone and right after the game's own
// thread was held 40 ms (a stall the game catches up): about 2 s of the
// game's sound are never played, and every frame of it is told, by its
// cause, in the buffer trace, the frame statistics and the evidence files:
// the device's, for want of room in the ring and to come back at the
// target, not the stall's, whose window does not stay open while the
// device reads nothing.
TEST_F(StalledSound, ADeviceThatStopsReadingHasItsLostSoundCounted) {
  device_rate(48000);
  constexpr double kIn = 223721.0;
  for (int stall_ms : {0, 40}) {
    SCOPED_TRACE(stall_ms ? "after a 40 ms stall" : "no stall before");
    struct Judgement {
      Run r;
      double from = 0.0, to = 0.0;  // the device's hold
      bool held = false;
      double longest_turn_ms = 0.0;  // just before it
      std::string starved;
    };
    auto attempt = [&] {
      Judgement j;
      j.r = run(
          [&](pid_t pid) {
            for (int i = 0; i < 3000 && device_.periods().size() < 300 && !child_ended_within(pid, 10); ++i) {
            }
            const pid_t sound = thread_named(pid, "SDLAudio");
            if (sound < 0 || (stall_ms && !hold_thread(pid, stall_ms))) return;
            j.from = raw_clock_s();
            j.held = hold_thread(sound, 2000);
            j.to = raw_clock_s();
            child_ended_within(pid, 2000);
          },
          {"--debug"});
      // The game's thread plays on meanwhile, unless the sound thread was
      // held with the device's lock (in its callback), or the machine kept
      // it from running. (Its own hold shows as a turn that long.)
      std::istringstream csv(j.r.stats);
      for (std::string line; std::getline(csv, line);) {
        std::vector<double> c;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');) c.push_back(std::atof(cell.c_str()));
        if (c.size() < 3) continue;
        // (The turn the hold kept waiting ends as the hold does, or just after.)
        if (c[1] / 1e6 > j.from + 0.1 && c[1] / 1e6 < j.to + 0.5 && c[2] > 100000.0)
          j.starved = "the game went " + std::to_string(c[2] / 1000.0) + " ms without a turn while the device was held; ";
        if (c[1] / 1e6 > j.from - 0.3 && c[1] / 1e6 < j.from + 0.1)
          j.longest_turn_ms = std::max(j.longest_turn_ms, c[2] / 1000.0);
      }
      // A machine that starved the program near the hold loses sound of its
      // own making (stalls of the game or of the device's reader), and a
      // turn of the game's more than two frames late there is a stall of
      // the machine's, which answers for what the ring drops meanwhile up to
      // what it owed (the 40 ms hold is the test's own).
      j.starved += starved_for_room(j.r.heard, j.from - 0.3, j.to + 1.5);
      std::vector<PaceSpan> own;
      if (stall_ms) own.push_back({j.from - 0.1, j.from + 0.05});
      j.starved += pace_not_kept(j.r.stats, {{j.from - 0.3, j.to + 0.5}}, own, kPaceFrameMs, kPaceStallFrames);
      return j;
    };
    const Judgement j = measured_run(attempt);
    ASSERT_NE(j.r.status, -1) << j.r.err;
    if (!j.held) GTEST_SKIP() << "the program's sound thread could not be found and held (ptrace refused here?)\n"
                              << j.r.err;
    if (!j.starved.empty()) GTEST_SKIP() << "in every run: " << j.starved;
    if (stall_ms) {
      EXPECT_GE(j.longest_turn_ms, stall_ms) << "the game's thread was held just before the device's";
    }
    const double held_s = j.to - j.from;
    const long long lost = bridge_count(j.r.err, "lost_frames");
    EXPECT_NEAR(double(lost) / kIn, held_s, 0.3) << "the frames never played, of a hold of " << held_s << " s\n"
                                                 << j.r.err;
    // (A stall answers for what it owed, at most the 250 ms the pacing
    // catches up, and a target's latency more: the 40 ms one, or one the
    // machine made.)
    EXPECT_GE(double(bridge_count(j.r.err, "lost_device")) / kIn, held_s - 0.45) << j.r.err;
    EXPECT_LE(double(bridge_count(j.r.err, "lost_stall")) / kIn, 0.35) << j.r.err;
    EXPECT_GE(double(bridge_count(j.r.err, "overflows")) / kIn, held_s - 0.5) << "for want of room\n" << j.r.err;
    EXPECT_NEAR(double(frame_stats_count(j.r.err, "lost_frames")), double(lost), 0.05 * kIn) << j.r.err;
    std::smatch m;
    const std::string evidence = slurp(dir_ + "/dispatch_misses.toml");
    ASSERT_TRUE(std::regex_search(evidence, m, std::regex("# sound_lost: +([0-9]+) frames"))) << evidence;
    EXPECT_NEAR(double(std::stoll(m[1])), double(lost), 0.05 * kIn) << evidence;
  }
}

}  // namespace
