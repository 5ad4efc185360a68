// The basic cartridge's tone (PSG period 254, about 440.4 Hz, and a YM2612
// A4) through the frame sound hand-off: into a WAV capture, and through the
// audio bridge to SDL's disk audio driver at real-time pace; pauses,
// fast-forward and a discard as the disk device plays them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "cart_basic.h"
#include "runner/audio_bridge.h"
#include "runner/audio_capture.h"
#include "runner/frame_sound.h"
#include "runner/rise_game.h"
#include "runtime/boot.h"
#include "runtime/frame.h"
#include "tools/homebrew_game.h"

const GameSpec g_game_spec = QD2_HOMEBREW_GAME_SPEC("basic", kCart_basic_crc32);

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFrameSeconds = 896040.0 / 53693175.0;

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(s[at + i]);
  return v;
}

// Left channel of interleaved s16 stereo as doubles.
std::vector<double> left_of(const int16_t* frames, size_t n) {
  std::vector<double> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = frames[2 * i];
  return v;
}

// Power of one frequency (Goertzel) over the whole block.
double power_at(const std::vector<double>& x, double hz, double rate) {
  double w = 2.0 * kPi * hz / rate, c = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (double v : x) {
    double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The strongest frequency between 300 and 600 Hz in 0.5 Hz steps.
double dominant_hz(const std::vector<double>& x, double rate) {
  double best = 0.0, best_p = -1.0;
  for (double hz = 300.0; hz <= 600.0; hz += 0.5) {
    double p = power_at(x, hz, rate);
    if (p > best_p) {
      best_p = p;
      best = hz;
    }
  }
  return best;
}

double rms(const std::vector<double>& x) {
  double s = 0.0;
  for (double v : x) s += v * v;
  return x.empty() ? 0.0 : std::sqrt(s / double(x.size()));
}

class BasicCartSound : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::ifstream in(kCart_basic_path, std::ios::binary);
    rom_ = std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(duravur_machine_boot(rom_.data(), rom_.size()), 1);
    for (int f = 0; f < 10; ++f) step_only();  // set-up done, note playing
  }
  static void step_only() {
    SimInput in{};
    in.connected = 3;
    duravur_sim_step(&in, runner_frame_sound_begin(), nullptr);
  }
  // One frame: the step, then the hand-off as the session loop does it.
  static void frame(uint32_t f, int turbo = 0) {
    step_only();
    if (!turbo || audio_wav_active()) runner_frame_sound_handoff(turbo, f);
  }
  static std::vector<uint8_t> rom_;
};
std::vector<uint8_t> BasicCartSound::rom_;

TEST_F(BasicCartSound, WavCaptureHoldsTheToneAtTheMixRate) {
  char tmpl[] = "/tmp/qd2-audio-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string path = dir + "/tone.wav";
  ASSERT_EQ(audio_init_headless(48000), 0);
  ASSERT_TRUE(audio_wav_start(path.c_str()));
  for (uint32_t f = 0; f < 60; ++f) frame(f, /*turbo=*/f % 2);  // a capture takes turbo frames too
  audio_wav_stop();
  audio_close();

  std::string wav = read_all(path);
  ASSERT_GT(wav.size(), 44u);
  uint32_t data = le32(wav, 40);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(wav, 4), data + 36);
  EXPECT_EQ(le32(wav, 24), 223721u);
  EXPECT_EQ(wav.size(), 44u + data);
  EXPECT_NEAR(double(data) / 4.0, 60 * 223721.0 * kFrameSeconds, 2.0 * 60);
  const int16_t* frames = reinterpret_cast<const int16_t*>(wav.data() + 44);
  auto x = left_of(frames + 2 * (data / 4 - 67116), 67116);  // the last 0.3 s
  EXPECT_GT(rms(x), 500.0);
  EXPECT_NEAR(dominant_hz(x, 223721.0), 440.0, 1.0);
  std::remove(path.c_str());
  rmdir(dir.c_str());
}

// Whether the machine let a real-time run keep its pace. Frames made late
// run the ring low or dry. A device that reads late (SDL's disk device
// sleeps a period after each read, so it never catches up) leaves more
// buffered than the frames made, which a resume drops and a trim cuts: its
// lag behind the clock rises by a period between two of its reads (and falls
// when it reads); what it rises by beyond that is a read that came late.
// With both on time, a concealment, an underrun or a trim is the sound
// path's own doing.
struct PaceWatch {
  double device_late_ms = 0.0, frame_late_ms = 0.0;
  uint64_t start = 0, pulled0 = 0;
  double lowest = 0.0;
  // A stretch of frames begins (the device's lag is measured within it).
  void begin() { start = 0; }
  // Frame due at `due` (performance counter) is about to be made.
  void frame(uint64_t due) {
    const uint64_t now = SDL_GetPerformanceCounter();
    const double freq = double(SDL_GetPerformanceFrequency());
    frame_late_ms = std::max(frame_late_ms, double(now - due) * 1000.0 / freq);
    audio_lock();
    const uint64_t pulled = s_bridge.pulled_frames;
    const double rate = s_bridge.out_rate;
    audio_unlock();
    if (!start) start = now, pulled0 = pulled, lowest = 0.0;
    const double lag = double(now - start) * 1000.0 / freq - double(pulled - pulled0) * 1000.0 / rate;
    lowest = std::min(lowest, lag);
    device_late_ms = std::max(device_late_ms, lag - lowest - 1024.0 * 1000.0 / rate);  // 1,024-frame reads
  }
  // Why the run measured the machine (empty: it did not).
  std::string starved() const {
    std::string why;
    if (device_late_ms > 10.0) why += "the device read " + std::to_string(device_late_ms) + " ms late; ";
    if (frame_late_ms > 1000.0 * kFrameSeconds) why += "a frame came " + std::to_string(frame_late_ms) + " ms late; ";
    return why;
  }
};

// One real-time run of the frame loop into SDL's disk audio device.
struct DiskRun {
  std::string log, pcm;
  double rate = 0.0;
  uint64_t primed = 0, conceals = 0, underruns = 0, mixes = 0;
  PaceWatch pace;
};

DiskRun run_into_disk_device(const std::string& raw, uint32_t frames, void (*frame)(uint32_t)) {
  DiskRun r;
  std::remove(raw.c_str());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ::testing::internal::CaptureStderr();
  int rc = audio_init(48000);
  r.log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(rc, 0) << r.log;
  r.rate = s_bridge.out_rate;
  frame_sound_reset();

  // Frames at the machine's own frame rate.
  const uint64_t freq = SDL_GetPerformanceFrequency();
  const uint64_t start = SDL_GetPerformanceCounter();
  r.pace.begin();
  for (uint32_t f = 0; f < frames; ++f) {
    uint64_t due = start + uint64_t(double(f) * kFrameSeconds * double(freq));
    while (SDL_GetPerformanceCounter() < due) SDL_Delay(1);
    r.pace.frame(due);
    frame(f);
  }
  // Starvation counts while frames were coming; the drain after them is not one.
  audio_lock();
  r.conceals = s_bridge.conceals;
  r.underruns = s_bridge.underruns;
  audio_unlock();
  SDL_Delay(150);  // let the device play what is buffered
  audio_lock();
  r.primed = s_bridge.primed;
  audio_unlock();
  audio_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  r.mixes = frame_sound_stats()->mixes;
  r.pcm = read_all(raw);
  return r;
}

TEST_F(BasicCartSound, ToneReachesTheDiskDeviceAtThePitch) {
  char tmpl[] = "/tmp/qd2-audio-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string raw = dir + "/device.raw";
  const uint32_t kFrames = 96;  // about 1.6 seconds

  // The loop runs in real time: on a starved machine the device runs dry and
  // the bridge conceals the gap, which smears the tone. Such a run measures
  // the machine, not the sound path, so it is tried again (up to three runs);
  // when every run was starved the test says it could not measure.
  DiskRun r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = run_into_disk_device(raw, kFrames, [](uint32_t f) { frame(f); });
    if (r.pace.starved().empty()) break;
  }
  if (const std::string why = r.pace.starved(); !why.empty()) {
    std::remove(raw.c_str());
    rmdir(dir.c_str());
    GTEST_SKIP() << "the machine starved the sound in every run, so the tone could not be measured: " << why;
  }
  EXPECT_NE(r.log.find("[audio] DRC bridge: 223721 Hz internal -> "), std::string::npos) << r.log;
  EXPECT_EQ(r.primed, 1u);
  EXPECT_EQ(r.mixes, kFrames);
  const double rate = r.rate;
  const size_t n = r.pcm.size() / 4;
  ASSERT_GT(n, size_t(rate * 1.0)) << "the device wrote " << n << " frames";
  const int16_t* frames = reinterpret_cast<const int16_t*>(r.pcm.data());
  // Silence while the preroll fills, then the tone.
  auto head = left_of(frames, size_t(rate * 0.1));
  EXPECT_LT(rms(head), 50.0);
  auto tail = left_of(frames + 2 * (n - size_t(rate * 0.5)), size_t(rate * 0.5));
  EXPECT_GT(rms(tail), 500.0);
  // The tone is 440.4 Hz (PSG period 254); the rate controller may bend it by
  // up to 0.5% while it steers the device's buffer (more of it the busier the
  // machine), so +-2.2 Hz plus the analysis's resolution (1 Hz for half a second).
  // The YM2612's A4 (440.1 Hz) beats with it: near the beat's low the sum's
  // phase turns, and its strongest frequency over the half second moves up
  // to 2.5 Hz off, where 440.0 itself lies on the peak's skirt (30 times
  // below it in a run where the peak was 438 Hz).
  const double peak_hz = dominant_hz(tail, rate);
  EXPECT_NEAR(peak_hz, 440.4, 440.4 * 0.005 + 1.0) << "conceals " << r.conceals << ", underruns " << r.underruns;
  // Nothing near the neighbouring semitones, next to the tone at its strongest.
  const double peak = power_at(tail, peak_hz, rate);
  EXPECT_GT(peak, 20.0 * power_at(tail, 415.3, rate));
  EXPECT_GT(peak, 20.0 * power_at(tail, 466.2, rate));
  std::remove(raw.c_str());
  rmdir(dir.c_str());
}


// The rise's slope (see RiseGame): about 33 frames per unit.
constexpr double kRiseSlope = 0.03;

// A run with a freeze, a fast-forward, a discard and a closing pause.
struct PauseRun {
  std::string pcm;
  double rate = 0.0;
  uint64_t conceals = 0, underruns = 0, drains = 0;
  uint64_t ff_first = 0, discard_first = 0;  // stream positions where the sound restarts
  uint64_t freeze_dropped = 0;               // input frames the freeze's resume dropped
  double fill_after_freeze = 0.0;            // ms buffered 40 frames after the freeze
  PaceWatch pace;
};
constexpr int kFreezeMs = 500;

PauseRun run_with_pauses(const std::string& raw) {
  PauseRun r;
  std::remove(raw.c_str());
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  EXPECT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(audio_init(48000), 0);
  ::testing::internal::GetCapturedStderr();
  r.rate = s_bridge.out_rate;
  frame_sound_reset();
  frame_sound_set_psg_divisor(1);
  RiseGame game{kRiseSlope};
  // The bridge's starvation and trim counts (a discard zeroes them).
  auto count = [&r] {
    audio_lock();
    r.conceals += s_bridge.conceals;
    r.underruns += s_bridge.underruns;
    r.drains += s_bridge.drains;
    audio_unlock();
  };
  const uint64_t freq = SDL_GetPerformanceFrequency();
  // n frames at the machine's frame rate, from now.
  auto frames = [&](int n) {
    const uint64_t start = SDL_GetPerformanceCounter();
    r.pace.begin();
    for (int f = 0; f < n; ++f) {
      uint64_t due = start + uint64_t(double(f) * kFrameSeconds * double(freq));
      while (SDL_GetPerformanceCounter() < due) SDL_Delay(1);
      r.pace.frame(due);
      game.step(0);
    }
  };
  frames(40);
  audio_set_playback_enabled(false);  // freeze: the game does not run
  SDL_Delay(kFreezeMs);
  audio_set_playback_enabled(true);
  frames(40);
  audio_lock();
  r.freeze_dropped = s_bridge.resume_skipped;
  r.fill_after_freeze = s_bridge.fill_ms;
  audio_unlock();
  audio_set_playback_enabled(false);  // fast-forward: frames run unheard
  for (int f = 0; f < 30; ++f) game.step(1);
  r.ff_first = game.next;
  count();
  audio_set_playback_enabled(true);
  frames(40);
  count();
  audio_discard_playback();  // a state load
  r.discard_first = game.next;
  frames(40);
  count();
  audio_set_playback_enabled(false);
  SDL_Delay(60);
  audio_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  frame_sound_set_psg_divisor(8);
  frame_sound_reset();
  r.pcm = read_all(raw);
  return r;
}

// Silent stretches (at least 5 ms of exact zeros) between sounds: [begin, end)
// in device frames of the left channel.
struct Gap {
  size_t begin, end;
};
std::vector<Gap> gaps_between_sounds(const int16_t* frames, size_t n, size_t min_len) {
  std::vector<Gap> gaps;
  size_t k = 0;
  while (k < n && frames[2 * k] == 0) ++k;  // the preroll's silence
  while (k < n) {
    while (k < n && frames[2 * k] != 0) ++k;
    size_t start = k;
    while (k < n && frames[2 * k] == 0) ++k;
    if (k - start >= min_len) gaps.push_back({start, k});
  }
  return gaps;
}

// Pausing, fast-forward and a state load heard through SDL's disk device:
// every stop fades (no step larger than the 3 ms fade's), a freeze resumes at
// once where the sound stopped (less what lay beyond the target latency when
// the device read again) and stays at the target latency, and after
// fast-forward or a discard the sound is back within the preroll of a start,
// from the first frame made after it.
TEST(DiskDevicePauses, StopsFadeAndResumesWithoutSkippingSound) {
  char tmpl[] = "/tmp/qd2-audio-XXXXXX";
  std::string dir = mkdtemp(tmpl);
  std::string raw = dir + "/device.raw";
  // Real time, as the other device test: on a starved machine the device runs
  // dry (the concealment loops the rise), reads late (a resume drops more,
  // the latency trim cuts some of it) or the frames come late, which
  // measures the machine. Such a run is tried again (up to three runs); when
  // every run was starved the test says it could not measure.
  PauseRun r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = run_with_pauses(raw);
    if (r.pace.starved().empty()) break;
  }
  if (const std::string why = r.pace.starved(); !why.empty()) {
    std::remove(raw.c_str());
    rmdir(dir.c_str());
    GTEST_SKIP() << "the machine starved the sound in every run, so the pauses could not be measured: " << why;
  }
  const double rate = r.rate;
  const size_t n = r.pcm.size() / 4;
  const int16_t* out = reinterpret_cast<const int16_t*>(r.pcm.data());
  ASSERT_GT(n, size_t(rate * 2.0));

  // 1. No step larger than a fade of full scale over 3 ms (the rise itself
  // moves a fraction of a unit per sample).
  const int fade_bound = int(std::ceil(32768.0 / (rate * 0.003))) + 2;
  int largest = 0;
  size_t at = 0;
  for (size_t k = 1; k < n; ++k) {
    int d = std::abs(int(out[2 * k]) - int(out[2 * k - 2]));
    if (d > largest) largest = d, at = k;
  }
  EXPECT_LE(largest, fade_bound) << "at device frame " << at;

  // 2. Four silent stretches after the first sound: freeze, fast-forward,
  // discard, and the closing pause.
  std::vector<Gap> gaps = gaps_between_sounds(out, n, size_t(rate * 0.005));
  const std::string run = "conceals " + std::to_string(r.conceals) + ", underruns " + std::to_string(r.underruns) +
                          ", drains " + std::to_string(r.drains);
  ASSERT_EQ(gaps.size(), 4u) << run;
  const double step = 223721.0 / rate;
  const size_t lead = size_t(rate * 0.003) + 8;  // past the fades, at full level
  auto before = [&](const Gap& g) { return rise_position(out[2 * (g.begin - lead)], kRiseSlope); };
  auto after = [&](const Gap& g) { return rise_position(out[2 * (g.end + lead)], kRiseSlope); };

  // Freeze: back within 100 ms of the key (the device's own buffer aside),
  // and the stream goes on where it stopped: only the two fades lie between,
  // and what the resume dropped above the target latency (the frames the game
  // made until the device read again after the game's second frame since
  // the freeze, less half a frame and the time since the last: here, where
  // the frames come a frame's time apart from the first, four at most).
  const Gap& freeze = gaps[0];
  EXPECT_LT(double(freeze.end - freeze.begin) / rate * 1000.0, kFreezeMs + 100.0);
  EXPECT_LT(double(r.freeze_dropped), 4.0 * 223721.0 * kFrameSeconds) << run;
  EXPECT_NEAR(after(freeze) - before(freeze), 2.0 * double(lead) * step + double(r.freeze_dropped), 400.0) << run;
  EXPECT_NEAR(r.fill_after_freeze, 100.0, 25.0) << run;

  // Fast-forward and discard: back within the preroll of a start (250 ms),
  // from the first frame made after them (read position 15).
  for (const auto& [gap, first] : {std::pair{gaps[1], r.ff_first}, std::pair{gaps[2], r.discard_first}}) {
    EXPECT_LT(double(gap.end - gap.begin) / rate * 1000.0, 250.0);
    EXPECT_NEAR(after(gap), double(first) + 15.0 + double(lead) * step, 400.0) << run;
  }
  std::remove(raw.c_str());
  rmdir(dir.c_str());
}

}  // namespace
