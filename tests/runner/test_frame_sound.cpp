// Frame sound hand-off: the mix, the master volume, delivery into the bridge
// (headless), turbo with a WAV capture, and the underrun reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "runner/audio_bridge.h"
#include "runner/audio_capture.h"
#include "runner/frame_sound.h"
#include "runner/frame_sound_mix.h"
#include "runner/present.h"
#include "rise_game.h"
#include "runner_test_util.h"

namespace {

int32_t fm_pair(int16_t l, int16_t r) { return int32_t(uint32_t(uint16_t(l)) | uint32_t(uint16_t(r)) << 16); }

// A fresh headless bridge and hand-off around each test.
class Handoff : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(audio_init_headless(48000), 0);
    frame_sound_reset();
    frame_sound_set_psg_divisor(8);
    frame_sound_set_master_volume(256);
  }
  void TearDown() override {
    audio_wav_stop();
    audio_close();
    frame_sound_set_master_volume(256);
  }
  // One frame of constant PSG value with no FM.
  void deliver(size_t n, int16_t psg_value, int turbo = 0, uint32_t frame = 0) {
    std::vector<int16_t> psg(n, psg_value);
    frame_sound_deliver(psg.data(), n, nullptr, 0, turbo, frame);
  }
};

}  // namespace

TEST(FrameSoundMix, TableOfCases) {
  struct Case {
    const char* name;
    std::vector<int16_t> psg;
    std::vector<int32_t> fm;
    int div;
    std::vector<int16_t> want;  // L R per frame
  };
  const Case cases[] = {
      {"-9/8 truncates to -1", {-9}, {}, 8, {-1, -1}},
      {"9/8 truncates to 1", {9}, {}, 8, {1, 1}},
      {"left clamps alone", {8000}, {fm_pair(32000, -5)}, 8, {32767, 995}},
      {"right clamps alone", {-8000}, {fm_pair(7, -32000)}, 8, {-993, -32768}},
      {"divisor 1", {100, -100}, {fm_pair(1, 2)}, 1, {101, 102, -99, -98}},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> out(2 * c.psg.size());
    runner_mix_frame_sound(c.psg.data(), c.psg.size(), c.fm.empty() ? nullptr : c.fm.data(), c.fm.size(), c.div,
                           out.data());
    EXPECT_EQ(out, c.want) << c.name;
  }
}

TEST(FrameSoundMix, FmFramesStretchOverThePsgSamples) {
  const size_t n = 3733, m = 889;
  std::vector<int16_t> psg(n, 0);
  std::vector<int32_t> fm(m);
  for (size_t j = 0; j < m; ++j) fm[j] = fm_pair(int16_t(j), int16_t(-int(j)));
  std::vector<int16_t> out(2 * n);
  runner_mix_frame_sound(psg.data(), n, fm.data(), m, 8, out.data());
  for (size_t i = 0; i < n; ++i) {
    ASSERT_EQ(out[2 * i], int16_t(i * m / n)) << i;
    ASSERT_EQ(out[2 * i + 1], int16_t(-int(i * m / n))) << i;
  }
  for (size_t i = 0; i <= 4; ++i) EXPECT_EQ(out[2 * i], 0);  // FM frame 0 serves samples 0 to 4
  EXPECT_EQ(out[2 * 5], 1);
}

TEST_F(Handoff, MasterVolumeScalesAfterTheCapture) {
  TempDir dir;
  ASSERT_TRUE(audio_wav_start(dir.file("v.wav").c_str()));
  frame_sound_set_master_volume(128);
  deliver(10, -24);  // -24 / 8 = -3
  const int16_t* out = frame_sound_last_output();
  EXPECT_EQ(out[0], -1);  // 128 x -3 / 256 truncates to -1
  EXPECT_EQ(out[1], -1);
  audio_wav_stop();
  std::string wav = read_file(dir.file("v.wav"));
  ASSERT_EQ(wav.size(), 44u + 40u);
  int16_t first;
  std::memcpy(&first, wav.data() + 44, 2);
  EXPECT_EQ(first, -3);  // the capture holds the sound before the master volume
}

TEST_F(Handoff, VolumePercentSetting) {
  const int cases[][2] = {{100, 256}, {50, 128}, {0, 0}, {150, 256}, {-5, 0}};
  for (auto& c : cases) {
    frame_sound_set_volume_percent(c[0]);
    EXPECT_EQ(frame_sound_master_volume(), c[1]) << c[0];
  }
}

TEST_F(Handoff, DeliveryWritesFloatsIntoTheRingAndKeepsStatistics) {
  std::vector<int16_t> psg(3733);
  for (size_t i = 0; i < psg.size(); ++i) psg[i] = int16_t(int(i % 200) * 80 - 8000);
  std::vector<int32_t> fm(889, fm_pair(100, -100));
  frame_sound_deliver(psg.data(), psg.size(), fm.data(), fm.size(), 0, 1);
  EXPECT_EQ(s_bridge.write_index, 3733u);
  EXPECT_EQ(s_bridge.pushed_frames, 3733u);
  const int16_t* out = frame_sound_last_output();
  for (size_t i = 0; i < 3733; i += 111) {
    EXPECT_FLOAT_EQ(s_bridge.ring[2 * i], float(out[2 * i]) / 32768.0f);
    EXPECT_FLOAT_EQ(s_bridge.ring[2 * i + 1], float(out[2 * i + 1]) / 32768.0f);
  }
  frame_sound_deliver(psg.data(), 3700, fm.data(), 880, 0, 2);
  const FrameSoundStats* st = frame_sound_stats();
  EXPECT_EQ(st->mixes, 2u);
  EXPECT_EQ(st->fm_frames_last, 880u);
  EXPECT_EQ(st->psg_samples_last, 3700u);
  EXPECT_EQ(st->fm_frames_total, 889u + 880u);
  EXPECT_EQ(st->psg_samples_total, 3733u + 3700u);
  // The statistics record was refreshed before the second frame was added.
  EXPECT_EQ(s_host_timing.pushed_frames, 3733u);
  EXPECT_EQ(s_host_timing.fill_us, uint32_t((3733.0 - 15.0) * 1e6 / 223721.0));
}

TEST_F(Handoff, NothingWithoutSamplesOrWithoutAnOutput) {
  frame_sound_deliver(nullptr, 0, nullptr, 0, 0, 1);
  EXPECT_EQ(frame_sound_stats()->mixes, 0u);
  audio_close();
  deliver(100, 800);
  EXPECT_EQ(frame_sound_stats()->mixes, 0u);
}

TEST_F(Handoff, TurboStillCapturesButDeliversNothing) {
  TempDir dir;
  ASSERT_TRUE(audio_wav_start(dir.file("t.wav").c_str()));
  for (uint32_t f = 0; f < 5; ++f) deliver(3733, 800, /*turbo=*/1, f);
  EXPECT_EQ(frame_sound_stats()->skipped_deliveries, 5u);
  EXPECT_EQ(frame_sound_stats()->mixes, 5u);
  EXPECT_EQ(s_bridge.write_index, 0u);
  EXPECT_EQ(audio_wav_data_bytes(), 5u * 3733u * 4u);
}

TEST_F(Handoff, FullRingTakesTheFrameByFramePath) {
  // Room for 86 more frames (read_pos starts at 15, its first tap at 0);
  // 3,733 arrive before the stream is heard: the oldest unread frames make
  // room.
  const size_t before = size_t(s_bridge.capacity - 86);
  std::vector<float> fill(2 * before, 0.0f);
  rab_publish(&s_bridge, fill.data(), nullptr, before);
  deliver(3733, 800);
  EXPECT_EQ(s_bridge.prime_skipped, 3647u);
  EXPECT_EQ(s_bridge.overflows, 0u);
  EXPECT_LE(rab_pending_frames(&s_bridge), double(s_bridge.capacity - 1));
  // The 16-bit samples, converted: 800 / 8 on both sides.
  EXPECT_FLOAT_EQ(s_bridge.ring[2 * ((s_bridge.write_index - 1) % s_bridge.capacity)], 100.0f / 32768.0f);
}

// The sound the device never played goes with the statistics the hand-off
// refreshes (for the frame statistics and the evidence), and its totals
// outlive the bridge: the buffer trace's closing line tells them, and they
// are read after the close.
TEST_F(Handoff, LostSoundGoesWithTheStatisticsAndTheTrace) {
  audio_close();
  setenv("DURAVUR_AUDIO_BUFFER_TRACE", "1", 1);
  ASSERT_EQ(audio_init_headless(48000), 0);
  unsetenv("DURAVUR_AUDIO_BUFFER_TRACE");
  std::vector<int16_t> device(2 * 1024);
  for (uint32_t f = 0; f < 16; ++f) deliver(3733, 800, 0, f);  // past the preroll
  duravur_audio_callback(nullptr, reinterpret_cast<Uint8*>(device.data()), int(device.size() * 2));
  ASSERT_EQ(s_bridge.primed, 1u);
  // The device reads no more: the ring has no room for what follows.
  for (uint32_t f = 16; f < 40; ++f) deliver(3733, 800, 0, f);
  const AudioLostFrames lost = rab_lost_frames(&s_bridge);
  ASSERT_GT(lost.device, 0u);
  deliver(3733, 800, 0, 40);
  EXPECT_EQ(s_host_lost.device, lost.device) << "refreshed before the frame was written";
  EXPECT_EQ(audio_lost_frames().device, rab_lost_frames(&s_bridge).device);
  const AudioLostFrames last = rab_lost_frames(&s_bridge);
  ::testing::internal::CaptureStderr();
  audio_close();
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(audio_lost_frames().device, last.device) << "the totals the bridge ended with";
  EXPECT_NE(err.find(" overflows=" + std::to_string(s_bridge.overflows) + " "), std::string::npos) << err;
  EXPECT_NE(err.find(" lost_frames=" + std::to_string(last.total()) + " lost_device=" + std::to_string(last.device) +
                     " lost_stall=0 lost_restored=0\n"),
            std::string::npos)
      << err;
}

TEST_F(Handoff, NoUnderrunReportInTheFirst30Mixes) {
  ::testing::internal::CaptureStderr();
  for (uint32_t f = 0; f < 30; ++f) {
    s_bridge.underruns += 5;  // the bridge counts underruns every frame
    deliver(100, 800, 0, f);
  }
  std::string early = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(early.find("UNDERRUN"), std::string::npos);
  EXPECT_EQ(frame_sound_stats()->underrun_events, 0u);

  ::testing::internal::CaptureStderr();
  s_bridge.underruns += 1;
  deliver(100, 800, 0, 30);
  deliver(100, 800, 0, 31);  // no change since: no event
  std::string later = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(frame_sound_stats()->underrun_events, 1u);
  EXPECT_NE(later.find("[AUDIO-DELIVERY] UNDERRUN frame=30 flush=30 dt_us="), std::string::npos) << later;
  EXPECT_NE(later.find("(event 1)"), std::string::npos);
}

TEST_F(Handoff, UnderrunReportsThinOutAfterTwenty) {
  for (uint32_t f = 0; f < 30; ++f) deliver(10, 1, 0, f);
  ::testing::internal::CaptureStderr();
  for (uint32_t f = 30; f < 30 + 250; ++f) {
    s_bridge.underruns++;
    deliver(10, 1, 0, f);
  }
  std::string log = ::testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t at = log.find("[AUDIO-DELIVERY]"); at != std::string::npos; at = log.find("[AUDIO-DELIVERY]", at + 1))
    ++lines;
  EXPECT_EQ(lines, 20u + 2u);  // events 1-20, 100 and 200
  EXPECT_NE(log.find("(event 200)"), std::string::npos);
}

TEST_F(Handoff, StepBuffersAreClearedOverTheUsedPart) {
  SimAudioOut* a = runner_frame_sound_begin();
  ASSERT_EQ(a->psg_capacity, kFrameSoundPsgMax);
  ASSERT_EQ(a->fm_capacity, kFrameSoundFmMax);
  for (int i = 0; i < 50; ++i) a->psg[i] = 77;
  *a->psg_count = 50;
  *a->fm_count = 0;
  runner_frame_sound_handoff(0, 1);
  EXPECT_EQ(frame_sound_stats()->psg_samples_last, 50u);
  a = runner_frame_sound_begin();
  EXPECT_EQ(runner_frame_sound_psg_count(), 0u);
  EXPECT_EQ(a->psg[49], 0);
}

// The live post-drain step writes the frame's pre-resample output to the
// dumps and starts the level statistics afresh; the hand-off gathers them.
TEST_F(Handoff, PostDrainDumpsTheFrameAndResetsItsLevels) {
  TempDir dir;
  EnvVar env("DURAVUR_AUDIO_PREDRC", dir.file("pre"));
  ::testing::internal::CaptureStderr();
  struct Frame {
    std::vector<int16_t> psg;
    std::vector<int32_t> fm;
    uint32_t psg_peak, fm_peak;
    uint64_t psg_squares, fm_squares;
  };
  const Frame frames[] = {
      {{3, -4, 0}, {fm_pair(-7, 2)}, 4, 7, 9 + 16, 49 + 4},
      {{-32768, 1}, {fm_pair(5, 0), fm_pair(0, -6)}, 32768, 6, 32768ull * 32768 + 1, 25 + 36},
  };
  std::string fm_bytes, psg_bytes;
  for (const Frame& f : frames) {
    SimAudioOut* a = runner_frame_sound_begin();
    std::copy(f.psg.begin(), f.psg.end(), a->psg);
    std::copy(f.fm.begin(), f.fm.end(), a->fm);
    *a->psg_count = f.psg.size();
    *a->fm_count = f.fm.size();
    EXPECT_EQ(live_post_drain(nullptr), 1);
    EXPECT_EQ(frame_sound_levels()->psg_samples, 0u);
    EXPECT_EQ(frame_sound_levels()->fm_peak, 0u);
    runner_frame_sound_handoff(0, 1);
    const FrameSoundLevels* l = frame_sound_levels();
    EXPECT_EQ(l->psg_peak, f.psg_peak);
    EXPECT_EQ(l->fm_peak, f.fm_peak);
    EXPECT_EQ(l->psg_sum_squares, f.psg_squares);
    EXPECT_EQ(l->fm_sum_squares, f.fm_squares);
    EXPECT_EQ(l->psg_samples, f.psg.size());
    EXPECT_EQ(l->fm_samples, 2 * f.fm.size());
    psg_bytes.append(reinterpret_cast<const char*>(f.psg.data()), 2 * f.psg.size());
    fm_bytes.append(reinterpret_cast<const char*>(f.fm.data()), 4 * f.fm.size());
  }
  EXPECT_EQ(dump_predrc_close(), 1);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(read_file(dir.file("pre.fm.s16")), fm_bytes);
  EXPECT_EQ(read_file(dir.file("pre.psg.s16")), psg_bytes);
}

TEST_F(Handoff, QueueLineEvery300FramesWithDebugIni) {
  ::testing::internal::CaptureStderr();
  runner_audio_queue_line(true, 0, 300, 3733, 889);
  runner_audio_queue_line(true, 0, 0, 3733, 889);
  runner_audio_queue_line(true, 1, 600, 3733, 889);
  runner_audio_queue_line(false, 0, 900, 3733, 889);
  runner_audio_queue_line(true, 0, 301, 3733, 889);
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(log, "[AUDIO-Q] frame=300  queued=0 bytes (0.0 frames worth)  psg_count=3733  fm_count=889\n");
}

TEST_F(Handoff, DigestDependsOnTheTotalsOnly) {
  uint64_t d0 = frame_sound_state_digest();
  deliver(100, 5);
  uint64_t d1 = frame_sound_state_digest();
  EXPECT_NE(d0, d1);
  frame_sound_reset();
  EXPECT_EQ(frame_sound_state_digest(), d0);
}

namespace {

// The rise's slope: about 14 frames per unit.
constexpr double kRiseSlope = 0.07;
constexpr uint32_t kPullFrames = 800;  // about one guest frame at 48 kHz

std::vector<int16_t> device_pull(uint32_t frames) {
  std::vector<int16_t> out(2 * frames);
  duravur_audio_callback(nullptr, reinterpret_cast<Uint8*>(out.data()), int(frames * 4));
  return out;
}

double stream_position(int16_t sample) { return rise_position(sample, kRiseSlope); }

}  // namespace

// Playback off and on through the process-wide bridge: after a freeze (the
// game did not run, or ran one frame in the freeze's first turn) the sound
// goes on from where it faded out, less only what lies beyond the 100 ms
// target when the device reads again (the first turn's frame, dropped in the
// silence before the fade-in, so that the latency stays at the target);
// after fast-forward (frames stepped whose sound was never delivered) it
// starts from the frame the game is at. Either way it is back well within
// the 250 ms preroll of a start, and none of the sound the game made since
// is skipped.
TEST_F(Handoff, PlaybackResumesWhereItStoppedOrAtTheGamesFrame) {
  struct Case {
    const char* name;
    int frames_while_off;
    int turbo;
  } cases[] = {
      {"freeze", 0, 0},
      {"freeze with the first turn's frame", 1, 0},
      {"fast-forward", 25, 1},
  };
  const double step = 223721.0 / 48000.0;
  const size_t ramp = size_t(48000 * 0.003) + 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(audio_init_headless(48000), 0);
    frame_sound_reset();
    frame_sound_set_psg_divisor(1);
    RiseGame game{kRiseSlope};
    std::vector<int16_t> out;
    for (int f = 0; f < 40; ++f) {
      game.step(0);
      out = device_pull(kPullFrames);
    }
    ASSERT_EQ(s_bridge.primed, 1u);
    const double last_heard = stream_position(out[out.size() - 2]);

    audio_set_playback_enabled(false);
    EXPECT_FALSE(audio_playback_enabled());
    out = device_pull(kPullFrames);
    EXPECT_EQ(out[2 * (ramp + 1)], 0) << "faded out within the ramp";
    for (int f = 0; f < c.frames_while_off; ++f) game.step(c.turbo);
    const uint64_t first_after = game.next;

    audio_set_playback_enabled(true);
    int frames_to_sound = 0;
    for (;;) {
      game.step(0);
      ++frames_to_sound;
      out = device_pull(kPullFrames);
      if (out[2 * (kPullFrames - 1)] != 0 || frames_to_sound > 30) break;
    }
    size_t k = 0;
    while (out[2 * k] == 0) ++k;
    ASSERT_LT(k + ramp, kPullFrames);
    const double heard = stream_position(out[2 * (k + ramp)]);
    if (c.turbo) {
      // Waits for the target latency, then plays from the first frame after
      // fast-forward (read position 15) with nothing of it skipped.
      EXPECT_LE(frames_to_sound, 8);
      EXPECT_NEAR(heard, double(first_after) + 15.0 + double(ramp) * step, 2.0 * step + 30.0);
    } else {
      // At once, from where the fade-out ended plus what was dropped: the
      // first turn's frame less the fade's 3 ms of input, or nothing.
      EXPECT_EQ(frames_to_sound, 1);
      EXPECT_EQ(k, 0u);
      const double dropped = double(s_bridge.resume_skipped);
      EXPECT_NEAR(heard - last_heard, 2.0 * double(ramp) * step + dropped, 4.0 * step + 30.0);
      if (c.frames_while_off) {
        EXPECT_NEAR(dropped, double(kRisePsg) - double(ramp) * step, 200.0);
        EXPECT_NEAR(s_bridge.fill_ms, 100.0, 0.01) << "back at the target latency";
      } else {
        EXPECT_EQ(dropped, 0.0);
        EXPECT_LT(s_bridge.fill_ms, 100.0);
      }
    }
    audio_close();
  }
}

// Without an output (no device, or it failed to open) the frame is still
// mixed into a running capture; nothing is played or counted for a bridge.
TEST_F(Handoff, CaptureRecordsWithoutAnOutput) {
  audio_close();
  TempDir dir;
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(audio_wav_start(dir.file("c.wav").c_str()));
  for (uint32_t f = 0; f < 3; ++f) deliver(3733, 800, 0, f);
  EXPECT_EQ(audio_wav_data_bytes(), 3u * 3733u * 4u);
  EXPECT_EQ(frame_sound_last_output()[0], 100);
  audio_wav_stop();
  std::string log = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[audio] WAV capture stopped: 44796 bytes\n"), std::string::npos) << log;
}
