// Audio bridge as pure code: synthetic publishes and pulls, no device.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <initializer_list>
#include <random>
#include <vector>

#include "runner/audio_bridge.h"
#include "runner/bridge_pulls.h"

namespace {

constexpr double kIn = 223721.0;
constexpr double kPi = 3.14159265358979323846;

// A bridge with a sine generator on the producer side.
struct Bridge {
  rab_bridge b{};
  double phase = 0.0;  // in cycles
  explicit Bridge(double rate = 48000.0, int classic = 0) { EXPECT_EQ(rab_init(&b, rate, classic), 0); }
  ~Bridge() { rab_free(&b); }

  // n frames of a sine of `period` input frames (any real value).
  void sine(size_t n, double period, double amp = 0.5) {
    std::vector<float> buf(2 * n);
    for (size_t k = 0; k < n; ++k) {
      float v = float(amp * std::sin(2.0 * kPi * phase));
      buf[2 * k] = v;
      buf[2 * k + 1] = -v;
      phase += 1.0 / period;
      phase -= std::floor(phase);
    }
    rab_publish(&b, buf.data(), nullptr, n);
  }
  void silence(size_t n) {
    std::vector<float> buf(2 * n, 0.0f);
    rab_publish(&b, buf.data(), nullptr, n);
  }
  std::vector<int16_t> pull(uint32_t frames) {
    std::vector<int16_t> out(2 * frames);
    rab_pull(&b, out.data(), frames);
    return out;
  }
  double fill_ms() const { return rab_pending_frames(&b) * 1000.0 / kIn; }
};

size_t frames_of_ms(double ms) { return size_t(ms * kIn / 1000.0); }

int max_abs(const std::vector<int16_t>& v) {
  int m = 0;
  for (int16_t s : v) m = std::max(m, std::abs(int(s)));
  return m;
}

// Largest step between neighbouring frames of the left channel.
int max_step(const std::vector<int16_t>& v) {
  int m = 0;
  for (size_t k = 2; k < v.size(); k += 2) m = std::max(m, std::abs(int(v[k]) - int(v[k - 2])));
  return m;
}

// Frequency of the left channel from its upward zero crossings.
double measured_hz(const std::vector<int16_t>& v, double rate) {
  long first = -1, last = -1, crossings = 0;
  for (size_t k = 2; k < v.size(); k += 2) {
    if (v[k - 2] < 0 && v[k] >= 0) {
      if (first < 0) first = long(k / 2);
      last = long(k / 2);
      crossings++;
    }
  }
  if (crossings < 2) return 0.0;
  return double(crossings - 1) * rate / double(last - first);
}

}  // namespace

TEST(AudioBridge, InitFillsTheRecordAndRejectsBadRates) {
  Bridge br(48000.0);
  const rab_bridge& b = br.b;
  EXPECT_EQ(b.channels, 2);
  EXPECT_EQ(b.in_rate, kIn);
  EXPECT_EQ(b.capacity, 64913u);
  EXPECT_EQ(b.read_pos, 15.0);
  EXPECT_DOUBLE_EQ(b.step, kIn / 48000.0);
  EXPECT_EQ(b.preroll_threshold_ms, 250.0);
  EXPECT_EQ(b.latency_margin_ms + b.target_ms, 160.0);

  rab_bridge bad{};
  EXPECT_EQ(rab_init(&bad, 0.0, 0), -1);
  EXPECT_EQ(rab_init(&bad, -44100.0, 0), -1);
  EXPECT_EQ(bad.sinc, nullptr);
  EXPECT_EQ(bad.ring, nullptr);
}

TEST(AudioBridge, SincPhasesAreNormalisedAndCentred) {
  Bridge br(48000.0);
  for (int p = 0; p < kRabPhases; p += 37) {
    double sum = 0.0;
    for (int j = 0; j < kRabTaps; ++j) sum += br.b.sinc[p * kRabTaps + j];
    EXPECT_NEAR(sum, 1.0, 1e-5) << "phase " << p;
  }
  // Phase 0 peaks on tap 15 (x = 0); the window is zero at the far tap.
  const float* row0 = br.b.sinc;
  for (int j = 0; j < kRabTaps; ++j) {
    if (j != 15) {
      EXPECT_LT(row0[j], row0[15]);
    }
  }
  EXPECT_EQ(row0[31], 0.0f);
}

TEST(AudioBridge, SilentUntil250MsThenStartsAt100Ms) {
  Bridge br;
  br.sine(frames_of_ms(240), 507.0);
  auto out = br.pull(1024);
  EXPECT_EQ(max_abs(out), 0);
  EXPECT_EQ(br.b.primed, 0u);

  br.sine(frames_of_ms(11), 507.0);  // now 251 ms buffered
  uint64_t w = br.b.write_index;
  double read_before = br.b.read_pos;
  out = br.pull(1024);
  EXPECT_EQ(br.b.primed, 1u);
  EXPECT_NEAR(br.b.fill_ms, 100.0, 0.01);
  double start = double(w) - kIn * 0.1;
  EXPECT_EQ(br.b.prime_skipped, uint64_t(start - read_before));
  // The ramp fades in over 3 ms, then the tone is there.
  EXPECT_GT(max_abs(out), 15000);
  EXPECT_LT(std::abs(int(out[0])), 200);
}

TEST(AudioBridge, ResampledTonePitchAtTheDeviceRate) {
  for (double rate : {48000.0, 44100.0}) {
    Bridge br(rate);
    const double hz = 440.4;
    br.sine(frames_of_ms(260), kIn / hz);
    std::vector<int16_t> all;
    for (int cb = 0; cb < 20; ++cb) {
      br.sine(size_t(1024 * kIn / rate), kIn / hz);
      auto out = br.pull(1024);
      if (cb >= 2) all.insert(all.end(), out.begin(), out.end());
    }
    EXPECT_NEAR(measured_hz(all, rate), hz, 0.5) << rate;
    EXPECT_EQ(br.b.conceals, 0u);
  }
}

TEST(AudioBridge, CorrectionHoldsInsideTheDeadBandAndIsBounded) {
  Bridge br;
  br.sine(frames_of_ms(251), 507.0);
  br.pull(1024);
  ASSERT_EQ(br.b.primed, 1u);
  // A fill steady at 102 ms with a correction already in place: it holds.
  br.b.correction = 0.001;
  br.b.error_ema = 0.0;
  for (int i = 0; i < 5; ++i) {
    br.b.read_pos = double(br.b.write_index) - 0.102 * kIn;
    br.pull(1024);
    EXPECT_EQ(br.b.correction, 0.001);
  }
  // Outside the band the correction moves, by at most 0.005 % per second.
  br.b.correction = 0.0;
  for (int i = 0; i < 5; ++i) {
    br.b.read_pos = double(br.b.write_index) - 0.130 * kIn;
    double before = br.b.correction;
    br.pull(1024);
    double per_second = (br.b.correction - before) / (1024.0 / 48000.0);
    EXPECT_GT(per_second, 0.0);
    EXPECT_LE(per_second, 0.00005 + 1e-12);
  }
}

TEST(AudioBridge, RateControllerFollowsAFastProducerWithinHalfAPercent) {
  Bridge br;
  const double drift = 1.002;  // the producer runs 0.2 % fast
  double owed = 0.0;
  double max_corr = 0.0, min_fill = 1e9, max_fill = 0.0;
  br.sine(frames_of_ms(251), 507.0);
  for (int cb = 0; cb < 48000 / 1024 * 90; ++cb) {  // 90 seconds
    br.pull(1024);
    owed += 1024.0 * kIn / 48000.0 * drift;
    size_t n = size_t(owed);
    owed -= double(n);
    br.sine(n, 507.0);
    max_corr = std::max(max_corr, std::fabs(br.b.correction));
    min_fill = std::min(min_fill, br.b.fill_ms);
    max_fill = std::max(max_fill, br.b.fill_ms);
  }
  // The slow slew lets the latency swing but never out of the bound.
  EXPECT_LE(max_corr, 0.005);
  EXPECT_GT(br.b.correction, 0.001);
  EXPECT_LT(br.b.correction, 0.004);
  EXPECT_GT(min_fill, 75.0);
  EXPECT_LT(max_fill, 150.0);
  EXPECT_EQ(br.b.drains, 0u);
  EXPECT_EQ(br.b.overflows, 0u);
  EXPECT_EQ(br.b.conceals, 0u);
}

TEST(AudioBridge, ClassicControllerStaysBounded) {
  Bridge br(48000.0, 1);
  br.sine(frames_of_ms(251), 507.0);
  for (int cb = 0; cb < 400; ++cb) {
    br.pull(1024);
    br.sine(size_t(1024 * kIn / 48000.0 * 1.01), 507.0);  // 1 % fast: more than it may correct
    ASSERT_LE(std::fabs(br.b.correction), 0.005);
  }
  EXPECT_NEAR(br.b.correction, 0.005, 1e-9);
}

// Before the stream is heard (the preroll), what the ring has no room for is
// its oldest unread frames; no frame overtakes the reader.
TEST(AudioBridge, AFullRingBeforeThePrerollDropsTheOldestUnreadFrames) {
  Bridge br;
  const uint64_t cap = br.b.capacity;
  // read_pos starts at 15, its first tap at 0: room for 86 more.
  br.silence(size_t(cap - 86));
  std::vector<int16_t> s16(2 * 3733, 1000);
  std::vector<float> f(2 * 3733, 0.25f);
  double read_before = br.b.read_pos;
  uint64_t dropped = rab_publish(&br.b, f.data(), s16.data(), 3733);
  EXPECT_EQ(dropped, 0u) << "nothing heard was cut";
  EXPECT_EQ(br.b.overflows, 0u);
  EXPECT_EQ(br.b.prime_skipped, 3647u);
  EXPECT_EQ(br.b.read_pos, read_before + 3647.0);
  EXPECT_EQ(br.b.pushed_frames, cap - 86 + 3733);
  // Never more than capacity - 1 frames pending.
  EXPECT_LE(rab_pending_frames(&br.b), double(cap - 1));
  EXPECT_FLOAT_EQ(br.b.ring[2 * ((br.b.write_index - 1) % cap)], 0.25f);
}

TEST(AudioBridge, BlockPublishWrapsAndEqualsFrameByFrame) {
  Bridge a, b;
  for (Bridge* x : {&a, &b}) {
    x->b.write_index = x->b.capacity - 10;  // wrap inside the next block
    x->b.read_pos = double(x->b.write_index) - 100.0;
  }
  std::vector<float> f(2 * 50);
  std::vector<int16_t> s(2 * 50);
  for (int k = 0; k < 100; ++k) {
    s[k] = int16_t(k * 300 - 15000);
    f[k] = float(s[k]) / 32768.0f;
  }
  rab_publish(&a.b, f.data(), nullptr, 50);
  rab_publish(&b.b, nullptr, s.data(), 50);
  for (uint64_t i = 0; i < a.b.capacity * 2; ++i) ASSERT_EQ(a.b.ring[i], b.b.ring[i]) << i;
  EXPECT_EQ(a.b.ring[0], f[20]);
}

TEST(AudioBridge, LatencyAboveTheBoundIsTrimmedWithFades) {
  Bridge br;
  br.sine(frames_of_ms(251), 507.0);
  br.pull(1024);
  br.sine(frames_of_ms(150), 507.0);  // about 230 ms buffered
  double fill_before = rab_pending_frames(&br.b) * 1000.0 / kIn;
  ASSERT_GT(fill_before, 200.0);
  auto out = br.pull(1024);
  EXPECT_EQ(br.b.drains, 1u);
  EXPECT_GT(br.b.drained_frames, uint64_t(frames_of_ms(fill_before - 160.0 - 2.0)));
  const int L = int(48000 * 0.004);
  // Fade out to near silence at frame L, then back up by 2L.
  auto level = [&](int a, int b) {
    int m = 0;
    for (int k = a; k < b; ++k) m = std::max(m, std::abs(int(out[2 * k])));
    return m;
  };
  EXPECT_GT(level(0, 20), 8000);
  EXPECT_LT(level(L - 2, L + 2), 1000);
  EXPECT_GT(level(2 * L + 10, 2 * L + 60), 8000);
  EXPECT_LT(br.fill_ms(), 161.0);
  EXPECT_EQ(br.b.trim_state, 0);
}

TEST(AudioBridge, StallIsConcealedByLoopingThePeriodWithoutAClick) {
  Bridge br;
  const double period = 2000.0;  // about 112 Hz, inside the 5-25 ms search range
  br.sine(frames_of_ms(251), period, 0.6);
  std::vector<int16_t> normal;
  for (int cb = 0; cb < 10; ++cb) {
    auto out = br.pull(1024);
    if (cb > 0) normal.insert(normal.end(), out.begin(), out.end());
    br.sine(size_t(1024 * kIn / 48000.0), period, 0.6);
  }
  const int normal_step = max_step(normal);
  // The producer stalls: the buffered 100 ms play out, then the loop takes over.
  std::vector<int16_t> stall;
  for (int cb = 0; cb < 15; ++cb) {
    auto out = br.pull(1024);
    stall.insert(stall.end(), out.begin(), out.end());
  }
  EXPECT_EQ(br.b.conceals, 1u);
  EXPECT_GT(br.b.repeated, 0u);
  EXPECT_NEAR(std::fmod(br.b.loop_period, period), 0.0, 2.0);
  EXPECT_LE(max_step(stall), normal_step * 11 / 10);
  // The tone goes on at full level to the end of the stall.
  std::vector<int16_t> tail(stall.end() - 4096, stall.end());
  EXPECT_GT(max_abs(tail), 17000);
  EXPECT_NEAR(measured_hz(tail, 48000.0), kIn / period, 3.0);

  // Real data resumes only once 50 ms are buffered again.
  br.sine(frames_of_ms(30), period, 0.6);
  uint64_t repeated = br.b.repeated;
  std::vector<int16_t> resume = br.pull(1024);
  EXPECT_EQ(br.b.concealing, 1u);
  EXPECT_EQ(br.b.repeated, repeated + 1024);
  br.sine(frames_of_ms(30), period, 0.6);
  auto more = br.pull(1024);
  resume.insert(resume.end(), more.begin(), more.end());
  EXPECT_EQ(br.b.concealing, 0u);
  // The loop fades out and the tone fades back in, each over the 3 ms ramp
  // (144 frames at 48 kHz), as around a pause: no step larger than the
  // tone's own and a fade's, and the output passes through silence.
  const int fade_step = int(std::ceil(0.6 * 32768.0 / 144.0));
  EXPECT_LE(max_step(resume), normal_step * 11 / 10 + fade_step);
  int quietest = 32767;
  for (size_t k = 2048; k < resume.size(); k += 2) quietest = std::min(quietest, std::abs(int(resume[k])));
  EXPECT_EQ(quietest, 0);
  EXPECT_GT(max_abs(std::vector<int16_t>(resume.end() - 1024, resume.end())), 17000) << "the tone is back in full";
}

// A device that asks for two periods at once (1,024 frames each at 32 kHz:
// 64 ms) and the game's sound back after a concealment with 55 ms buffered:
// more than the 50 ms it comes back at, less than the device takes before
// the game can hand over more. It comes back only with room for both
// periods, and does not run dry again at once (a second concealment).
TEST(AudioBridge, AConcealmentEndsWithRoomForWhatTheDeviceTakesAtOnce) {
  Bridge br(32000.0);
  const double period = 2000.0;
  const size_t per_pull = size_t(1024 * kIn / 32000.0);
  br.sine(frames_of_ms(251), period, 0.6);
  for (int cb = 0; cb < 10; ++cb) {
    br.pull(1024);
    br.sine(per_pull, period, 0.6);
  }
  for (int cb = 0; cb < 10; ++cb) br.pull(1024);
  ASSERT_EQ(br.b.conceals, 1u);
  ASSERT_EQ(br.b.concealing, 1u);
  br.sine(frames_of_ms(55), period, 0.6);
  for (int pair = 0; pair < 8; ++pair) {
    br.pull(1024);
    br.pull(1024);
    br.sine(2 * per_pull, period, 0.6);
  }
  EXPECT_EQ(br.b.concealing, 0u) << "the game's sound is back";
  EXPECT_EQ(br.b.conceals, 1u) << "it ran dry again";
}

TEST(AudioBridge, ResetReturnsToThePrerollWait) {
  Bridge br;
  br.sine(frames_of_ms(251), 507.0);
  br.pull(1024);
  ASSERT_EQ(br.b.primed, 1u);
  rab_reset(&br.b);
  EXPECT_EQ(br.b.primed, 0u);
  EXPECT_EQ(br.b.write_index, 0u);
  EXPECT_EQ(br.b.read_pos, 15.0);
  EXPECT_EQ(br.b.pushed_frames, 0u);
  br.sine(frames_of_ms(100), 507.0);
  EXPECT_EQ(max_abs(br.pull(1024)), 0);
}

TEST(AudioBridge, SampleAtReadsZeroBeforeTheStart) {
  Bridge br;
  std::vector<float> f(2 * 64, 0.5f);
  rab_publish(&br.b, f.data(), nullptr, 64);
  float v[2];
  rab__sample_at(&br.b, v, 0.0);  // taps -15..16: half of them before the start
  EXPECT_GT(v[0], 0.1f);
  EXPECT_LT(v[0], 0.45f);
  rab__sample_at(&br.b, v, 30.0);
  EXPECT_NEAR(v[0], 0.5f, 1e-4);
}

namespace {

// Largest step any fade of the ramp makes at `rate`: full scale over the
// 3 ms ramp, plus rounding.
int fade_step_bound(double rate) { return int(std::ceil(32768.0 / (rate * 0.003))) + 2; }

// A bridge playing a loud low tone (about 112 Hz) at steady latency, stopped
// where the output is near its peak.
void play_to_a_peak(Bridge& br, std::vector<int16_t>* played) {
  const double period = 2000.0;
  br.sine(frames_of_ms(251), period, 0.9);
  for (int cb = 0; cb < 60; ++cb) {
    auto out = br.pull(1024);
    br.sine(size_t(1024 * kIn / br.b.out_rate), period, 0.9);
    played->insert(played->end(), out.begin(), out.end());
    if (cb >= 4 && std::abs(int(out[out.size() - 2])) > 20000) return;
  }
  ADD_FAILURE() << "the tone never ended a callback near its peak";
}

// A slow linear rise: input frame k carries kBase + k * kSlope, so a played
// sample tells the input position it was taken at (about 6 frames per unit).
constexpr double kBase = 0.30, kSlope = 0.55 / 400000.0;
struct Rise {
  uint64_t next = 0;       // input position of the next frame published
  double slope = kSlope;   // a slower one lasts longer before it clips
  void publish(rab_bridge* b, size_t n) {
    std::vector<float> buf(2 * n);
    for (size_t k = 0; k < n; ++k) buf[2 * k] = buf[2 * k + 1] = float(kBase + double(next + k) * slope);
    rab_publish(b, buf.data(), nullptr, n);
    next += n;
  }
  double position(int16_t sample) const { return (double(sample) / 32768.0 - kBase) / slope; }
};
double position_of(int16_t sample) { return (double(sample) / 32768.0 - kBase) / kSlope; }

// A quarter of a second of the rise published, then 20 device reads of 1,024
// frames with the game keeping pace; what the device played.
std::vector<int16_t> play_steadily(Bridge* br, Rise* rise) {
  rise->publish(&br->b, frames_of_ms(251));
  std::vector<int16_t> played;
  for (int cb = 0; cb < 20; ++cb) {
    auto out = br->pull(1024);
    played.insert(played.end(), out.begin(), out.end());
    rise->publish(&br->b, size_t(1024 * kIn / 48000.0));
  }
  return played;
}

}  // namespace

// Stopping the output (hold before a device pause) and discarding it (state
// loads) both fade over the 3 ms ramp: the largest step between neighbouring
// samples around the event is the tone's own plus the fade's.
TEST(AudioBridge, HoldAndDiscardFadeOutInsteadOfCutting) {
  struct Case {
    const char* name;
    double rate;
    void (*event)(rab_bridge*);
  } cases[] = {
      {"hold 48000", 48000.0, rab_hold},
      {"hold 44100", 44100.0, rab_hold},
      {"discard 48000", 48000.0, rab_discard},
      {"discard 22050", 22050.0, rab_discard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bridge br(c.rate);
    std::vector<int16_t> played;
    play_to_a_peak(br, &played);
    const int tone_step = max_step(played);
    const int16_t last = played[played.size() - 2];
    c.event(&br.b);
    auto after = br.pull(1024);
    std::vector<int16_t> around(played.end() - 2, played.end());
    around.insert(around.end(), after.begin(), after.end());
    EXPECT_LE(max_step(around), tone_step + fade_step_bound(c.rate)) << "from " << last;
    // Silent once the fade is done, 3 ms in.
    const size_t fade = size_t(c.rate * 0.003) + 2;
    EXPECT_EQ(max_abs(std::vector<int16_t>(after.begin() + 2 * fade, after.end())), 0);
  }
}

// A load whose game runs ahead at once (its turns catching up) hands over
// the new sound before the device reads again: the old sound still fades
// out first, and the new one fades in from silence after it, with the
// device's and the game's clocks known (an aimed restart) or not.
TEST(AudioBridge, ANewSoundHandedOverRightAfterADiscardFadesInAfterTheOldFadesOut) {
  for (const bool clocked : {false, true}) {
    SCOPED_TRACE(clocked ? "on the clocks" : "without clocks");
    Bridge br;
    const double period = 2000.0, frame = kIn / 60.0, pull_s = 1024.0 / 48000.0;
    double t = 0.0, game = 0.0, handed = 0.0;
    auto hand_over = [&](double at) {
      const size_t n = size_t(std::floor(handed + frame) - std::floor(handed));
      handed += frame;
      std::vector<float> buf(2 * n);
      for (size_t k = 0; k < n; ++k) {
        buf[2 * k] = buf[2 * k + 1] = float(0.9 * std::sin(2.0 * kPi * br.phase));
        br.phase += 1.0 / period;
        br.phase -= std::floor(br.phase);
      }
      if (clocked)
        rab_publish_at(&br.b, buf.data(), nullptr, n, at, 0.0);
      else
        rab_publish(&br.b, buf.data(), nullptr, n);
    };
    auto pull = [&] {
      std::vector<int16_t> out(2 * 1024);
      if (clocked)
        rab_pull_at(&br.b, out.data(), 1024, t);
      else
        rab_pull(&br.b, out.data(), 1024);
      t += pull_s;
      return out;
    };
    // Steady play, each of the game's frames at its time, until a pull ends
    // near the tone's peak.
    std::vector<int16_t> played;
    for (int cb = 0; cb < 200; ++cb) {
      for (; game <= t; game += 1.0 / 60.0) hand_over(game);
      auto out = pull();
      played.insert(played.end(), out.begin(), out.end());
      if (cb >= 60 && std::abs(int(out[out.size() - 2])) > 20000) break;
    }
    ASSERT_GT(std::abs(int(played[played.size() - 2])), 20000);
    const int tone_step = max_step(played);
    rab_discard(&br.b);
    // The loaded game's first nine frames come back to back, then the rest
    // at the game's pace.
    br.phase = 0.25;  // (the new sound starts elsewhere in its wave)
    for (int k = 0; k < 9; ++k) hand_over(t - pull_s / 2.0);
    game = t;
    std::vector<int16_t> after(played.end() - 2, played.end());
    for (int cb = 0; cb < 20; ++cb) {
      for (; game <= t; game += 1.0 / 60.0) hand_over(game);
      auto out = pull();
      after.insert(after.end(), out.begin(), out.end());
    }
    EXPECT_EQ(br.b.primed, 1u);
    EXPECT_GT(max_abs(std::vector<int16_t>(after.end() - 2 * 1024, after.end())), 20000) << "the new sound plays";
    EXPECT_LE(max_step(after), tone_step + fade_step_bound(48000.0));
  }
}

// A freeze: hold, the output fades out and the read position stops; after
// release the output fades in and goes on from where the fade ended. Nothing
// buffered is dropped, and the sound is back within the ramp of the release.
TEST(AudioBridge, ReleaseAfterHoldContinuesTheStreamWithoutASkip) {
  Bridge br;
  Rise rise;
  std::vector<int16_t> before = play_steadily(&br, &rise);
  const uint64_t start_skip = br.b.prime_skipped;  // the start's jump to 100 ms
  rab_hold(&br.b);
  auto fade_out = br.pull(1024);
  EXPECT_TRUE(rab_held(&br.b));
  const double pending = rab_pending_frames(&br.b);
  const double read_pos = br.b.read_pos;
  // Callbacks that run between the fade and the device's pause change nothing.
  auto idle = br.pull(1024);
  EXPECT_EQ(max_abs(idle), 0);
  EXPECT_EQ(br.b.read_pos, read_pos);
  EXPECT_EQ(rab_pending_frames(&br.b), pending);

  rab_release(&br.b);
  auto resumed = br.pull(1024);
  const size_t ramp = size_t(48000 * 0.003) + 1;
  // Full level again right after the ramp.
  EXPECT_GT(resumed[2 * ramp], 12000);
  // The last sample before the fade and the first after it are about 6 ms of
  // input apart (two 3 ms fades): nothing was skipped.
  const double last_full = position_of(before[before.size() - 2]);
  const double first_full = position_of(resumed[2 * ramp]);
  const double step = kIn / 48000.0;
  EXPECT_NEAR(first_full - last_full, 2.0 * double(ramp) * step, 4.0 * step + 50.0);
  EXPECT_EQ(br.b.drains, 0u);
  EXPECT_EQ(br.b.overflows, 0u);
  EXPECT_EQ(br.b.prime_skipped, start_skip);
}

// After a discard the output waits only for about the target latency (100 ms,
// not the 250 ms preroll of a start) and then plays the new sound from its
// first frame, skipping none of it.
TEST(AudioBridge, DiscardRestartsFromTheFirstNewFrameAtTheTargetLatency) {
  Bridge br;
  br.sine(frames_of_ms(251), 507.0);
  br.pull(1024);
  br.sine(frames_of_ms(20), 507.0);
  br.pull(1024);
  rab_discard(&br.b);
  EXPECT_EQ(br.b.primed, 0u);
  EXPECT_EQ(br.b.write_index, 0u);
  Rise rise;
  std::vector<int16_t> out;
  int callbacks = 0;
  while (!br.b.primed && callbacks < 40) {
    rise.publish(&br.b, size_t(1024 * kIn / 48000.0));
    out = br.pull(1024);
    ++callbacks;
  }
  ASSERT_EQ(br.b.primed, 1u);
  EXPECT_EQ(br.b.prime_skipped, 0u);
  // Primed within half a callback of the target: 100 ms +- 10.7 ms.
  const double half_period_ms = 1024 * 1000.0 / 48000.0 / 2.0;
  EXPECT_GE(double(rise.next - 15) * 1000.0 / kIn, 100.0 - half_period_ms);
  EXPECT_LT(double(rise.next - 15) * 1000.0 / kIn, 100.0 + half_period_ms + 1.0);
  // The priming callback fades in from the start of the new sound (read
  // position 15): the first full-level sample is the ramp's length into it.
  const size_t ramp = size_t(48000 * 0.003) + 1;
  const double step = kIn / 48000.0;
  EXPECT_LT(std::abs(int(out[0])), 300);
  EXPECT_NEAR(position_of(out[2 * ramp]), 15.0 + double(ramp) * step, 2.0 * step + 40.0);
}

namespace {

// The game and the device on one exact clock: the game publishes a guest
// frame every 1001/60000 s (its 3,733 or 3,734 frames of sound), the device
// pulls 1,024 frames every 1,024/48,000 s. A pause holds the bridge when a
// turn begins, waits for the callback that plays the fade, and pauses the
// device (its callbacks stop pulling); on release the device pulls again at
// its next callback and the game's first frame follows after `restart_s`
// (the pacer starts afresh after a long pause).
struct PausedPlay {
  Bridge br;
  const double cb_period = 1024.0 / 48000.0, frame_period = 1001.0 / 60000.0;
  double now = 0.0, next_cb = 0.0, next_frame = 0.0;
  uint64_t frames_made = 0;
  std::vector<double> fills;  // the fill each pulling callback started with

  void publish_frame() {
    const double per = kIn * frame_period;
    const size_t n = size_t(std::floor(double(frames_made + 1) * per) - std::floor(double(frames_made) * per));
    br.sine(n, 507.0);
    frames_made++;
  }
  void callback() {
    br.pull(1024);
    fills.push_back(br.b.fill_ms);
  }
  // Both sides run until `until`.
  void play(double until) {
    while (std::min(next_cb, next_frame) < until) {
      if (next_cb <= next_frame) {
        now = next_cb;
        callback();
        next_cb += cb_period;
      } else {
        now = next_frame;
        publish_frame();
        next_frame += frame_period;
      }
    }
    now = until;
  }
  // A pause taken by the turn due next. `frame_in_turn`: that turn still
  // runs its frame after the device paused (a photo freeze); otherwise the
  // turn runs none (the save-state screen).
  void pause(double seconds, bool frame_in_turn, double restart_s) {
    play(next_frame);  // the turn begins
    now = next_frame;
    rab_hold(&br.b);
    while (next_cb < now) next_cb += cb_period;
    now = next_cb;  // the fade's callback
    callback();
    next_cb += cb_period;
    ASSERT_TRUE(rab_held(&br.b));
    if (frame_in_turn) publish_frame();
    const double release = now + seconds;
    while (next_cb < release) next_cb += cb_period;  // the paused device pulls nothing
    rab_release(&br.b);
    now = release;
    next_frame = release + restart_s;
  }
};

}  // namespace

// Repeated pauses do not pile up latency: after every resume the buffered
// sound is back at the 100 ms target, so the 160 ms bound is never reached
// and no trim cuts into the sound. A photo freeze (P, whose turn still runs
// one frame, the next after 10 ms) pressed every 0.7 s for 0.3 s, 50 times,
// and the save-state screen opened and closed 30 times, also with a game
// that comes back 40 ms after the device does.
TEST(AudioBridge, RepeatedPausesKeepTheTargetLatency) {
  struct Case {
    const char* name;
    int pauses;
    double pause_s, play_s;
    bool frame_in_turn;
    double restart_s;
  } cases[] = {
      {"photo freeze", 50, 0.3, 0.4, true, 0.010},
      {"save-state screen", 30, 0.5, 0.5, false, 0.0},
      {"save-state screen, the game back late", 30, 0.5, 0.5, false, 0.040},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PausedPlay p;
    p.play(2.0);
    ASSERT_EQ(p.br.b.primed, 1u);
    for (int k = 0; k < c.pauses; ++k) {
      p.pause(c.pause_s, c.frame_in_turn, c.restart_s);
      const size_t first = p.fills.size();
      p.play(p.now + c.play_s);
      ASSERT_GT(p.fills.size(), first + 10);
      double sum = 0.0;
      for (size_t i = first; i < p.fills.size(); ++i) sum += p.fills[i];
      const double mean = sum / double(p.fills.size() - first);
      // The phase of frames and callbacks moves a fill by up to a frame.
      EXPECT_NEAR(mean, 100.0, 12.0) << "after pause " << k + 1;
      if (std::abs(mean - 100.0) > 12.0) break;
    }
    EXPECT_EQ(p.br.b.drains, 0u);
    EXPECT_EQ(p.br.b.underruns, 0u);
    EXPECT_EQ(p.br.b.conceals, 0u);
    // What a resume drops is what the pause added: about a frame each.
    EXPECT_LT(double(p.br.b.resume_skipped) / c.pauses, double(frames_of_ms(34)));
  }
}

// The first pull after a release puts the latency back at the 100 ms target:
// more buffered is dropped while the output is still silent, less is waited
// for in silence (the game publishing meanwhile), and the output fades in
// from where it stopped, past what was dropped. Within the dead band (3 ms,
// and below the target also the 3 ms the fade-out took) the stream goes on
// at once.
TEST(AudioBridge, ReleaseRestoresTheTargetLatency) {
  struct Case {
    const char* name;
    double fill_ms;  // buffered when the device reads again
    double dropped_ms, quiet_ms;
  } cases[] = {
      {"at the target", 100.0, 0.0, 0.0},
      {"within the dead band above", 102.5, 0.0, 0.0},
      {"within the dead band and the fade below", 94.5, 0.0, 0.0},
      {"a frame above", 116.7, 16.7, 0.0},
      {"two frames above", 133.4, 33.4, 0.0},
      {"20 ms short", 80.0, 0.0, 20.0},
      {"40 ms short, longer than a pull", 60.0, 0.0, 40.0},
  };
  const size_t per_pull = size_t(1024 * kIn / 48000.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bridge br;
    Rise rise;
    rise.publish(&br.b, frames_of_ms(251));
    br.pull(1024);  // primed at 100 ms
    br.pull(1024);
    br.pull(1024);  // about 36 ms left
    rab_hold(&br.b);
    br.pull(1024);  // the fade: 3 ms of input
    ASSERT_TRUE(rab_held(&br.b));
    const double stopped_at = br.b.read_pos;
    ASSERT_LT(br.fill_ms(), c.fill_ms);
    rise.publish(&br.b, frames_of_ms(c.fill_ms - br.fill_ms()));
    rab_release(&br.b);
    std::vector<int16_t> out;
    for (int pull = 0; pull < 4; ++pull) {
      auto more = br.pull(1024);
      out.insert(out.end(), more.begin(), more.end());
      rise.publish(&br.b, per_pull);
    }
    size_t quiet = 0;
    while (quiet < out.size() / 2 && out[2 * quiet] == 0) ++quiet;
    EXPECT_NEAR(double(quiet), 48.0 * c.quiet_ms, 2.0);
    const size_t ramp = size_t(48000 * 0.003) + 1;
    EXPECT_LT(std::abs(int(out[2 * quiet])), 300) << "fades in";
    const double step = kIn / 48000.0;
    EXPECT_NEAR(position_of(out[2 * (quiet + ramp)]), stopped_at + kIn * c.dropped_ms / 1000.0 + double(ramp) * step,
                2.0 * step + 60.0);
    EXPECT_NEAR(double(br.b.resume_skipped), kIn * c.dropped_ms / 1000.0, 30.0);
    EXPECT_EQ(br.b.drains, 0u);
  }
}

// A release that comes before the output finished fading out (a device that
// stalled during the hold) drops the backlog above the target with the
// trim's fades rather than with a jump in the sound.
TEST(AudioBridge, ReleaseBeforeTheFadeEndedTrimsTheBacklogWithFades) {
  Bridge br;
  Rise rise;
  std::vector<int16_t> played = play_steadily(&br, &rise);
  const int rise_step = max_step(played);
  rab_hold(&br.b);
  rise.publish(&br.b, frames_of_ms(60.0));
  rab_release(&br.b);  // no callback ran in between
  auto resumed = br.pull(1024);
  std::vector<int16_t> around(played.end() - 2, played.end());
  around.insert(around.end(), resumed.begin(), resumed.end());
  EXPECT_LE(max_step(around), rise_step + fade_step_bound(48000.0));
  EXPECT_EQ(br.b.drains, 1u);
  EXPECT_NEAR(double(br.b.drained_frames), double(frames_of_ms(60.0)), 30.0);
  EXPECT_EQ(br.b.resume_skipped, 0u);
}

// The device stops reading while the game goes on (its thread starved, a
// sound server that stalled) until the ring has no room for what comes: the
// frames are never dropped under the reader. When the device reads again,
// the sound it was playing fades out (on a copy of what followed) and the
// game's newest sound fades in at the target latency: one cut, no step
// larger than the rise's own and a fade's.
TEST(AudioBridge, AFullRingWhileHeardFadesOutAndComesBackAtTheTarget) {
  Bridge br;
  Rise rise;
  const std::vector<int16_t> before = play_steadily(&br, &rise);
  const int rise_step = max_step(before);
  for (int k = 0; k < 24; ++k) rise.publish(&br.b, 3733);  // 400 ms unread
  EXPECT_GT(br.b.overflows, 0u);
  EXPECT_EQ(br.b.drains, 1u);
  EXPECT_LE(rab_pending_frames(&br.b), double(br.b.capacity - 1));
  const double newest = double(rise.next);
  std::vector<int16_t> after;
  for (int cb = 0; cb < 6; ++cb) {
    auto more = br.pull(1024);
    after.insert(after.end(), more.begin(), more.end());
    rise.publish(&br.b, size_t(1024 * kIn / 48000.0));
  }
  std::vector<int16_t> around(before.end() - 2, before.end());
  around.insert(around.end(), after.begin(), after.end());
  EXPECT_LE(max_step(around), rise_step + fade_step_bound(48000.0));
  // Through silence, from where the sound stopped to the newest sound less
  // the target latency, as it stands when the pull started (the pull's
  // fade-out and fade-in, 3 ms each, played on).
  size_t quiet = 0;
  while (quiet < after.size() / 2 && after[2 * quiet] != 0) ++quiet;
  ASSERT_LT(quiet, size_t(48000 * 0.004)) << "fades out within the ramp";
  const size_t ramp = size_t(48000 * 0.003) + 1;
  const double step = kIn / 48000.0;
  EXPECT_NEAR(position_of(after[2 * (quiet + ramp)]), newest - kIn * 0.1 + double(quiet + ramp) * step,
              4.0 * step + 60.0);
  EXPECT_NEAR(br.b.fill_ms, 100.0, 12.0) << "back at the target";
  EXPECT_EQ(br.b.drains, 1u) << "one cut";
  EXPECT_EQ(br.b.underruns, 0u);
}

namespace {

// Exponential draws from a seeded generator (mt19937 gives the same numbers
// everywhere, so every run plays the same load).
struct Draws {
  std::mt19937 rng;
  explicit Draws(uint32_t seed) : rng(seed) {}
  double uniform() { return (double(rng()) + 0.5) / 4294967296.0; }
  double exponential(double mean) { return mean > 0.0 ? -mean * std::log(uniform()) : 0.0; }
};

// How a busy machine shows to the bridge while it is loaded.
struct Load {
  double device_late_ms;  // mean lateness of each device callback
  double turn_late_ms;    // mean extra length of each turn of the game
  double stall_chance;    // of a turn stalling on top of that
  double stall_ms;
};

// The game and the device on one exact clock, as in PausedPlay, with a
// stretch of load from `from` to `to` seconds. The device's callbacks come
// late and it never catches up (SDL's disk device sleeps a period after each
// callback). The game's turns take longer: a turn hands its frame's sound
// over when its work is done and the next starts at the frame's deadline, at
// once when late; a turn more than 250 ms late starts the pacing afresh, and
// the frames it missed are never made.
struct LoadedPlay {
  Bridge br;
  Load load;
  double from, to;
  Draws draws;
  const double cb_period, frame_period = 896040.0 / 53693175.0;
  double next_cb = 0.0, deadline = 0.0, publish_at = -1.0;
  uint64_t frames_made = 0;
  BridgePulls pulls;

  LoadedPlay(double rate, const Load& l, double load_from, double load_to, uint32_t seed)
      : br(rate), load(l), from(load_from), to(load_to), draws(seed), cb_period(1024.0 / rate) {}
  bool loaded(double t) const { return t >= from && t < to; }
  // The turn starting at `start`: when its frame's sound is handed over.
  double turn(double start) {
    double due = deadline;
    deadline += frame_period;
    if (start - due > 0.25) {  // the pacing starts afresh
      due = start;
      deadline = start + frame_period;
    }
    double work = 0.002;
    if (loaded(start)) {
      work += draws.exponential(load.turn_late_ms / 1000.0);
      if (draws.uniform() < load.stall_chance) work += load.stall_ms / 1000.0;
    }
    return start + work;
  }
  void publish_frame() {
    const double per = kIn * frame_period;
    const size_t n = size_t(std::floor(double(frames_made + 1) * per) - std::floor(double(frames_made) * per));
    br.sine(n, 507.0);
    frames_made++;
  }
  void play(double until) {
    if (publish_at < 0.0) publish_at = turn(0.0);
    while (std::min(next_cb, publish_at) < until) {
      if (next_cb <= publish_at) {
        br.pull(1024);
        pulls.note(next_cb, br.b);
        next_cb += cb_period + (loaded(next_cb) ? draws.exponential(load.device_late_ms / 1000.0) : 0.0);
      } else {
        publish_frame();
        // The turn waits for its frame's deadline, then the next one starts.
        publish_at = turn(std::max(publish_at, deadline - frame_period));
      }
    }
  }
};

}  // namespace

// Half a minute of load beside a paced run, then quiet (the device on an
// exact clock). However the load showed (a device reading late, a game
// producing late and now and then missing frames, both), within a few seconds
// of its end the latency is back at the 100 ms target, with at most one trim
// or wait to get it there, and there it stays: the rate control did not take
// the load for a clock running slow or fast. A stall of the game or of the
// device alone is followed the same way.
TEST(AudioBridge, LatencyReturnsToTheTargetAfterALoad) {
  struct Case {
    const char* name;
    double rate;
    Load load;
    double seconds;
  } cases[] = {
      {"the device reading late", 32000.0, {4.0, 0.0, 0.0, 0.0}, 30.0},
      {"the device reading a little late", 32000.0, {2.0, 0.0, 0.0, 0.0}, 30.0},
      {"the game producing late", 32000.0, {0.0, 12.0, 0.01, 300.0}, 30.0},
      {"the game producing late, stalls of 0.4 s", 32000.0, {0.0, 6.0, 0.003, 400.0}, 30.0},
      {"the device and the game late", 32000.0, {3.0, 10.0, 0.005, 300.0}, 30.0},
      {"the device and the game late, 48 kHz", 48000.0, {1.0, 4.0, 0.002, 200.0}, 30.0},
      {"the game stalled for 0.6 s", 32000.0, {0.0, 0.0, 1.0, 600.0}, 0.01},
      {"the device stalled for 0.3 s", 48000.0, {300.0, 0.0, 0.0, 0.0}, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double end = 5.0 + c.seconds;
    LoadedPlay p(c.rate, c.load, 5.0, end, 7);
    p.play(end + 30.0);
    ASSERT_EQ(p.br.b.primed, 1u);
    ASSERT_GT(p.br.b.conceals + p.br.b.drains, 0u) << "the load upset nothing";
    // Once the machine is quiet: one trim or wait at most (a settle and the
    // trim it makes fall in one pull), and nothing runs dry.
    EXPECT_LE(p.pulls.trims_and_waits(end + 0.5), 1);
    EXPECT_EQ(p.pulls.pulls.back().conceals, p.pulls.at(end + 0.5).conceals);
    // Back at the target within a few seconds (the mean over a second of
    // the sawtooth), and near it to the end: the correction the rate control
    // made as the fill ran low before a stall showed itself is left to the
    // rate control to take back at its slow slew, which moves the fill by a
    // few ms meanwhile.
    for (double t = end + 3.0; t < end + 6.0; t += 1.0) {
      EXPECT_NEAR(p.pulls.mean_fill(t, t + 1.0), 100.0, 5.0) << t - end << " s after the load";
    }
    for (double t = end + 6.0; t < end + 30.0; t += 1.0) {
      EXPECT_NEAR(p.pulls.mean_fill(t, t + 1.0), 100.0, 12.0) << t - end << " s after the load";
    }
  }
}

// After a stall the stream comes back short of the target (the concealment
// ends once 50 ms are buffered again). Once it has played calmly, the missing
// time is waited for in silence between two fades of the trim's length, and
// nothing is skipped: the sound goes on after the gap from where it faded.
// The rate control held meanwhile.
TEST(AudioBridge, ShortfallAfterAStallIsWaitedForInSilenceBetweenFades) {
  Bridge br;
  Rise rise;
  rise.slope = kSlope / 8;  // about 48 frames per unit: five seconds before it clips
  const std::vector<int16_t> before = play_steadily(&br, &rise);
  const int rise_step = max_step(before);
  for (int cb = 0; cb < 10; ++cb) br.pull(1024);  // the game stalls
  ASSERT_EQ(br.b.conceals, 1u);
  const double held = br.b.correction;
  const size_t per_pull = size_t(1024 * kIn / 48000.0);
  std::vector<int16_t> out;
  std::vector<double> fills;
  size_t gap_pull = 0;
  double correction_at_settle = 0.0;
  for (int cb = 0; cb < 48000 / 1024 * 4; ++cb) {  // four seconds at pace
    rise.publish(&br.b, per_pull);
    const uint64_t settles = br.b.settles;
    auto more = br.pull(1024);
    if (br.b.settles != settles) {
      gap_pull = out.size() / 2;
      correction_at_settle = br.b.correction;
    }
    if (!gap_pull) fills.push_back(br.b.fill_ms);
    out.insert(out.end(), more.begin(), more.end());
  }
  ASSERT_EQ(br.b.settles, 1u);
  EXPECT_EQ(correction_at_settle, held) << "the rate control held";
  EXPECT_EQ(br.b.drains, 0u);
  EXPECT_NEAR(br.b.fill_ms, 100.0, 3.0);
  // One silent stretch, as long as the last second's fill was short.
  double mean = 0.0;
  for (size_t i = fills.size() - 47; i < fills.size(); ++i) mean += fills[i] / 47.0;
  ASSERT_LT(mean, 90.0);
  size_t start = gap_pull;
  while (start < out.size() / 2 && out[2 * start] != 0) ++start;
  size_t end = start;
  while (end < out.size() / 2 && out[2 * end] == 0) ++end;
  EXPECT_NEAR(double(end - start) / 48.0, 100.0 - mean, 2.0);
  // Faded out and in: no step larger than the rise's own and a fade's.
  std::vector<int16_t> around(out.begin() + 2 * (start - 300), out.begin() + 2 * (end + 300));
  EXPECT_LE(max_step(around), rise_step + int(std::ceil(32768.0 / 192.0)) + 2);
  // Nothing skipped: before the fade out and after the fade in lie only the
  // two fades' input apart.
  const size_t L = 192;  // 4 ms at 48 kHz
  const double step = kIn / 48000.0;
  const double last = rise.position(out[2 * (start - L - 1)]);
  const double first = rise.position(out[2 * (end + L)]);
  EXPECT_NEAR(first - last, double(2 * L + 1) * step, 4.0 * step + 400.0);
}

namespace {

// The device and the game at pace for `seconds`: a pull of 1,024 frames at
// 48 kHz, then the frames the game makes meanwhile (and `extra` more, the
// first pulls' worth, for a catch-up).
void keep_pace(Bridge* br, double seconds, double extra_ms = 0.0) {
  const size_t per_pull = size_t(1024 * kIn / 48000.0);
  size_t extra = frames_of_ms(extra_ms);
  for (int cb = 0; cb < int(seconds * 48000.0 / 1024.0); ++cb) {
    br->pull(1024);
    const size_t more = std::min(extra, size_t(3733));
    extra -= more;
    br->sine(per_pull + more, 507.0);
  }
}

double lost_ms(uint64_t frames) { return double(frames) * 1000.0 / kIn; }

}  // namespace

// Every frame of the game's sound that the device never played is counted,
// by its cause: a device that stopped reading (the ring without room, then
// the skip back to the target when it reads again), a stall's cut (what its
// catch-up left no room for, and the skip back to the target after it), the
// latency put back at the target. A device that stops right after a stall
// does not pass for the stall: the stall's window ends once the game has run
// past it, read or not, and the stall answers for no more than it owed. A
// stall caught up with the device stopped too (the whole process stopped)
// is no overflow.
TEST(AudioBridge, LostSoundIsCountedByItsCause) {
  struct Case {
    const char* what;
    double stall_ms;       // a stall reported and caught up before the stop (0: none)
    bool process_stopped;  // the game stopped with the device (else it runs on)
    double stop_ms;
    double lost_ms;          // the frames never played, to within 25 ms
    double device_ms_least;  // of them the device's
    double stall_ms_most;    // of them the stall's
    double overflow_ms_least, overflow_ms_most;
  } cases[] = {
      {"the device stopped 2 s", 0.0, false, 2000.0, 2000.0, 1975.0, 0.0, 1700.0, 1850.0},
      {"the device stopped 2 s after a 40 ms stall", 40.0, false, 2000.0, 2040.0, 1880.0, 141.0, 1650.0, 1900.0},
      {"the device stopped 0.5 s", 0.0, false, 500.0, 500.0, 475.0, 0.0, 200.0, 350.0},
      // A stop this long comes back after a silence (its cut), and the
      // device's time that silence takes is lost too.
      {"the whole process stopped 250 ms", 250.0, true, 250.0, 270.0, 0.0, 300.0, 0.0, 0.0},
      {"the whole process stopped 150 ms", 150.0, true, 150.0, 150.0, 0.0, 175.0, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bridge br;
    br.sine(frames_of_ms(251), 507.0);
    keep_pace(&br, 3.0);
    ASSERT_EQ(br.b.primed, 1u);
    ASSERT_EQ(rab_lost_frames(&br.b).total(), 0u) << "steady play loses nothing";
    if (c.process_stopped) {
      // Nothing runs meanwhile; the game then catches up what it owes.
      rab_note_stall(&br.b, double(frames_of_ms(c.stall_ms)));
      keep_pace(&br, 4.0, c.stall_ms);
    } else {
      if (c.stall_ms > 0.0) {
        rab_note_stall(&br.b, double(frames_of_ms(c.stall_ms)));
        br.sine(frames_of_ms(c.stall_ms), 507.0);
      }
      for (double t = 0.0; t < c.stop_ms; t += 1000.0 / 60.0) br.sine(3729, 507.0);  // the device reads nothing
      keep_pace(&br, 4.0);
    }
    const AudioLostFrames lost = rab_lost_frames(&br.b);
    EXPECT_NEAR(lost_ms(lost.total()), c.lost_ms, 25.0)
        << "device " << lost.device << ", stall " << lost.stall << ", restored " << lost.restored;
    EXPECT_GE(lost_ms(lost.device), c.device_ms_least);
    EXPECT_LE(lost_ms(lost.stall), c.stall_ms_most);
    EXPECT_GE(lost_ms(br.b.overflows), c.overflow_ms_least);
    EXPECT_LE(lost_ms(br.b.overflows), c.overflow_ms_most);
    if (c.process_stopped) {
      EXPECT_EQ(br.b.overflows, 0u) << "a caught-up stall is no overflow";
      EXPECT_EQ(lost.device, 0u);
    }
    EXPECT_EQ(br.b.stall_window, 0u) << "the stall's window is over";
    EXPECT_NEAR(br.b.fill_ms, 100.0, 25.0) << "back near the target (the settle after a stall made)";
  }
}

// A stall's window (within which a ring without room is the stall's doing)
// ends with the device's time, and also once the game has run past it (the
// catch-up it owed and the window's second) while the device read nothing:
// a device that stopped reading does not keep it open.
TEST(AudioBridge, AStallsWindowEndsWhenTheGameHasRunPastIt) {
  for (double owed_ms : {0.0, 40.0, 250.0}) {
    SCOPED_TRACE(owed_ms);
    Bridge br;
    br.sine(frames_of_ms(251), 507.0);
    keep_pace(&br, 1.0);
    rab_note_stall(&br.b, double(frames_of_ms(owed_ms)));
    ASSERT_GT(br.b.stall_window, 0u);
    double ran_ms = 0.0;
    for (; ran_ms < 1000.0 + 2.0 * owed_ms - 20.0; ran_ms += 1000.0 / 60.0) br.sine(3729, 507.0);
    EXPECT_GT(br.b.stall_window, 0u) << "open until the game has run past it";
    for (; ran_ms < 1000.0 + 2.0 * owed_ms + 20.0; ran_ms += 1000.0 / 60.0) br.sine(3729, 507.0);
    EXPECT_EQ(br.b.stall_window, 0u) << "the device read nothing for " << ran_ms << " ms";
  }
}

// What the bridge drops by design is no lost sound where it is no sound of
// the game's to play: the start's preroll (the stream starts at the target
// latency) and a discard (a load's or a rewind's, of sound the game left).
// What it drops to put the latency back at the target is: a trim at the
// latency bound and what a release drops above the target. A discard keeps
// the totals.
TEST(AudioBridge, LostSoundOfTheLatencyRestoresAndNoneOfThePrerollOrADiscard) {
  Bridge br;
  br.sine(frames_of_ms(251), 507.0);
  keep_pace(&br, 1.0);
  EXPECT_GT(br.b.prime_skipped, 0u);
  EXPECT_EQ(rab_lost_frames(&br.b).total(), 0u) << "the preroll's skip";

  // 150 ms more than the device reads: trimmed at the bound.
  br.sine(frames_of_ms(150), 507.0);
  keep_pace(&br, 0.2);
  ASSERT_GT(br.b.drained_frames, 0u);
  EXPECT_EQ(rab_lost_frames(&br.b).restored, br.b.drained_frames);

  // A pause: the game made 60 ms more while the output was held.
  const uint64_t restored = rab_lost_frames(&br.b).restored;
  rab_hold(&br.b);
  br.pull(1024);
  ASSERT_TRUE(rab_held(&br.b));
  br.sine(frames_of_ms(60), 507.0);
  rab_release(&br.b);
  keep_pace(&br, 0.2);
  ASSERT_GT(br.b.resume_skipped, 0u);
  EXPECT_EQ(rab_lost_frames(&br.b).restored, br.b.resume_skipped + br.b.drained_frames);
  EXPECT_NEAR(lost_ms(rab_lost_frames(&br.b).restored - restored), 60.0, 25.0);

  const AudioLostFrames before = rab_lost_frames(&br.b);
  EXPECT_EQ(before.device + before.stall, 0u);
  rab_discard(&br.b);
  keep_pace(&br, 1.0);
  const AudioLostFrames after = rab_lost_frames(&br.b);
  EXPECT_EQ(after.total(), before.total()) << "a discard's sound is no loss, and the totals stay";
  EXPECT_EQ(br.b.drained_frames, 0u) << "(the counters of a reset start again)";
}
