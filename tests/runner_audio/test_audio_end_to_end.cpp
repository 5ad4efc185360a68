// The basic cartridge's tone (PSG period 254, about 440.4 Hz, and a YM2612
// A4) through the frame sound hand-off: into a WAV capture, and through the
// audio bridge to SDL's disk audio driver at real-time pace.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cart_basic.h"
#include "runner/audio_bridge.h"
#include "runner/audio_capture.h"
#include "runner/frame_sound.h"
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

// One real-time run of the frame loop into SDL's disk audio device.
struct DiskRun {
  std::string log, pcm;
  double rate = 0.0;
  uint64_t primed = 0, conceals = 0, underruns = 0, mixes = 0;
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
  for (uint32_t f = 0; f < frames; ++f) {
    uint64_t due = start + uint64_t(double(f) * kFrameSeconds * double(freq));
    while (SDL_GetPerformanceCounter() < due) SDL_Delay(1);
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
  // the last run is judged whatever it was.
  DiskRun r;
  for (int attempt = 0; attempt < 3; ++attempt) {
    r = run_into_disk_device(raw, kFrames, [](uint32_t f) { frame(f); });
    if (r.conceals == 0 && r.underruns == 0) break;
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
  EXPECT_NEAR(dominant_hz(tail, rate), 440.4, 440.4 * 0.005 + 1.0) << "conceals " << r.conceals << ", underruns " << r.underruns;
  // Nothing near the neighbouring semitones.
  double p440 = power_at(tail, 440.0, rate);
  EXPECT_GT(p440, 20.0 * power_at(tail, 415.3, rate));
  EXPECT_GT(p440, 20.0 * power_at(tail, 466.2, rate));
  std::remove(raw.c_str());
  rmdir(dir.c_str());
}

}  // namespace
