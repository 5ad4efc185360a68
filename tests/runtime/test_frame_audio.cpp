// The frame-audio step: carry-over, counts and buffers, worker and inline
// replays, race-sound routing with gains, source classification.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "runtime/bus.h"
#include "runtime/chipwrite.h"
#include "runtime/fm_shadow.h"
#include "runtime/frame_audio.h"
#include "runtime/mixer.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"

namespace {

// Drives the mixer one frame at a time through global state. Tests push writes with a stamp, port,
// value and origin into the chip-write ring, frame() runs audio_frame_step into buffers of its
// own, and the checks read the samples, the two chip slots and whatever stays in the ring. Since
// that state outlives a test, fresh() resets it around each test and between runs that are
// compared. Expected samples come from a second run or from mixer jobs given the same events
// directly. Stamps count from the frame's start, and those at or past kFrame lie beyond its end.
constexpr uint32_t kFrame = 896040;

// An executor that runs the worker's job on a thread of its own.
int s_exec_calls;
// Runs the worker's job at the same time as the caller's own job and returns only when both are
// done, so the step can read both results straight afterwards.
void thread_executor(AudioJobFn fn, void* arg, AudioJobFn worker_fn, void* worker_arg, void*) {
  ++s_exec_calls;
  std::thread worker([=] {
    if (worker_fn) worker_fn(worker_arg);
  });
  fn(arg);
  // The join also has to come before the thread object goes out of scope, because destroying a
  // joinable std::thread ends the process.
  worker.join();
}

// One frame's output.
struct Out {
  // One entry per stereo frame, left in the low 16 bits and right in the high 16, while psg holds
  // one mono sample per entry.
  std::vector<int32_t> fm;
  std::vector<int16_t> psg;
};

class FrameAudio : public testing::Test {
 public:
  void SetUp() override { fresh(); }
  void TearDown() override {
    fresh();
    // An ASSERT that fails leaves the test before its own unsetenv, and the variable would then
    // reach the tests after it.
    unsetenv("DURAVUR_MIXER_NO_PAIRGUARD");
  }

  // Puts both slots, the ring, the gains' frame state, the routing flags and the executor back to
  // a known start. With no executor installed the step mixes inline.
  static void fresh() {
    chipwrite_clear();
    audio_frame_reset();
    audio_install_executor(nullptr, nullptr);
    fm_shadow_disarm();
    g_chip_routing_dual = 0;
    g_first_z80_sfx = 0;
    mixer_filter_init(false);
    for (int s = 0; s < 2; ++s) {
      ym2612_init_chip(s);
      psg_init_chip(s);
    }
  }

  // One YM2612 register write (address and data with the same stamp).
  static void fm(uint32_t stamp, uint8_t reg, uint8_t value, uint8_t origin = 0, int part = 0) {
    // Part 0 uses ports 0 (address) and 1 (data), part 1 uses ports 2 and 3. The address goes
    // first because the data write lands in whichever register was latched last.
    chipwrite_push(stamp, uint8_t(part * 2), reg, origin);
    chipwrite_push(stamp, uint8_t(part * 2 + 1), value, origin);
  }
  static void psg(uint32_t stamp, uint8_t value, uint8_t origin = 0) {
    chipwrite_push(stamp, CHIPW_PORT_PSG, value, origin);
  }
  // A sustained note on channel 1 (part I) with all four operators as carriers.
  static void fm_note(uint32_t stamp, uint8_t origin = 0) {
    fm(stamp, 0xB0, 0x07, origin);
    fm(stamp, 0xB4, 0xC0, origin);
    // The operators' registers lie four apart, so op takes 0, 4, 8 and 12. Both decay rates are
    // zero, which keeps the note at full level until it is keyed off.
    for (uint8_t op = 0; op < 16; op += 4) {
      fm(stamp, 0x30 + op, 0x01, origin);
      fm(stamp, 0x40 + op, 0x08, origin);
      fm(stamp, 0x50 + op, 0x1F, origin);
      fm(stamp, 0x60 + op, 0x00, origin);
      fm(stamp, 0x70 + op, 0x00, origin);
      fm(stamp, 0x80 + op, 0x0F, origin);
    }
    // The high frequency byte must precede the low one: the chip holds it in a latch and applies
    // both when $A0 is written. Key-on comes last, once the whole voice is set.
    fm(stamp, 0xA4, 0x22, origin);
    fm(stamp, 0xA0, 0x69, origin);
    fm(stamp, 0x28, 0xF0, origin);
  }

  Out frame(size_t fm_cap = 4096, size_t psg_cap = 16384) {
    Out o;
    o.fm.assign(fm_cap, 0);
    o.psg.assign(psg_cap, 0);
    // Starting values larger than either default capacity, so a step that fails to store its
    // counts shows up as a wrong size instead of an empty frame.
    size_t nf = 99999, np = 99999;
    SimAudioOut a{o.fm.data(), fm_cap, &nf, o.psg.data(), psg_cap, &np};
    audio_frame_step(&a);
    o.fm.resize(nf);
    o.psg.resize(np);
    return o;
  }

  // Copies the ring without taking anything out, so the next frame still sees the same writes.
  static std::vector<ChipWriteEvent> pending() {
    std::vector<ChipWriteEvent> v(chipwrite_pending());
    chipwrite_peek(v.data(), v.size());
    return v;
  }
};

TEST_F(FrameAudio, LatePairIsCarriedIntoTheNextFrame) {
  struct Case {
    bool no_pairguard;
    uint32_t addr_stamp, data_stamp;
  };
  // The address at 896,000 is 40 inside the frame and its data at 896,100 is 60 past the end. With
  // the guard the address travels with its data and both are restamped 60. Without it the address
  // would land at -40 and is expected at 0, ahead of its data at 60. The early PSG write must be
  // gone in both cases.
  for (const Case& c : {Case{false, 60, 60}, Case{true, 0, 60}}) {
    SCOPED_TRACE(c.no_pairguard);
    fresh();
    if (c.no_pairguard) setenv("DURAVUR_MIXER_NO_PAIRGUARD", "1", 1);
    chipwrite_push(1000, 4, 0x9F, 0);
    chipwrite_push(896000, 0, 0x30, 0);
    chipwrite_push(896100, 1, 0x71, 0);
    testing::internal::CaptureStderr();
    frame();
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<ChipWriteEvent> p = pending();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].port, 0);
    EXPECT_EQ(p[0].stamp, c.addr_stamp);
    EXPECT_EQ(p[1].port, 1);
    EXPECT_EQ(p[1].stamp, c.data_stamp);
    // The toggle line appears only when a toggle is set, so the guarded case must print nothing at
    // all.
    EXPECT_EQ(err, c.no_pairguard ? "[MIXER-TOGGLE] no_spread=0 no_pairguard=1 no_leftover=0 no_clamp=0\n" : "");
    unsetenv("DURAVUR_MIXER_NO_PAIRGUARD");
  }
}

TEST_F(FrameAudio, CountsFollowTheChipRates) {
  // 896,040 = 888 x 1,008 + 936 = 3,733 x 240 + 120.
  const size_t fm_counts[] = {888, 889, 889};
  const size_t psg_counts[] = {3733, 3734, 3733};
  for (int f = 0; f < 3; ++f) {
    Out o = frame();
    EXPECT_EQ(o.fm.size(), fm_counts[f]) << f;
    EXPECT_EQ(o.psg.size(), psg_counts[f]) << f;
  }
}

TEST_F(FrameAudio, NullRecordUsesScratchAndSmallCapacityDefersTheRest) {
  audio_frame_step(nullptr);
  EXPECT_EQ(ym2612_chip(0)->produced, 0u);  // taken into the scratch buffers
  EXPECT_EQ(psg_chip(0)->produced, 0u);

  fresh();
  Out o = frame(100, 1000);
  EXPECT_EQ(o.fm.size(), 100u);
  EXPECT_EQ(o.psg.size(), 1000u);
  // What did not fit waits in the chip's buffer: 888 - 100 = 788 and 3,733 - 1,000 = 2,733. The
  // next frame hands these over together with its own samples.
  EXPECT_EQ(ym2612_chip(0)->produced - ym2612_chip(0)->consumed, 788u);
  EXPECT_EQ(psg_chip(0)->produced - psg_chip(0)->consumed, 2733u);
  o = frame();
  EXPECT_EQ(o.fm.size(), 788u + 889u);
  EXPECT_EQ(o.psg.size(), 2733u + 3734u);
}

// The same writes over four frames, mixed inline and through the worker.
std::vector<Out> scripted_frames(FrameAudio* t, Out (FrameAudio::*frame)(size_t, size_t)) {
  std::vector<Out> outs;
  for (int f = 0; f < 4; ++f) {
    if (f == 0) {
      chipwrite_push(0, 4, 0x8A, 0);  // PSG tone 0 period $0A
      chipwrite_push(0, 4, 0x02, 0);
      chipwrite_push(5000, 4, 0x92, 1);
    }
    if (f == 1) {
      chipwrite_push(300000, 0, 0x28, 1);  // key on (address) ...
      chipwrite_push(300000, 1, 0xF0, 1);
      chipwrite_push(896000, 0, 0xA0, 0);  // a late pair, carried into frame 2
      chipwrite_push(896100, 1, 0x80, 0);
    }
    if (f == 2) {
      chipwrite_push(400000, 0, 0x28, 0);  // key off
      chipwrite_push(400000, 1, 0x00, 0);
      chipwrite_push(450000, 4, 0x9F, 2);
    }
    // Default arguments do not apply through a member pointer, so the capacities are spelled out.
    // The fourth frame gets no new writes and covers the case of a chip that just runs on.
    outs.push_back((t->*frame)(4096, 16384));
  }
  return outs;
}

TEST_F(FrameAudio, WorkerAndInlinePathsGiveIdenticalSamples) {
  fm_shadow_arm(false);
  fm_note(0);
  std::vector<Out> inline_out = scripted_frames(this, &FrameAudio::frame);

  fresh();
  fm_shadow_arm(false);
  s_exec_calls = 0;
  audio_install_executor(thread_executor, nullptr);
  fm_note(0);
  std::vector<Out> worker_out = scripted_frames(this, &FrameAudio::frame);
  // One call per frame shows that the executor really was used. Without this the comparison could
  // pass with both runs mixed inline.
  EXPECT_EQ(s_exec_calls, 4);

  ASSERT_EQ(inline_out.size(), worker_out.size());
  bool audible = false;
  for (size_t f = 0; f < inline_out.size(); ++f) {
    SCOPED_TRACE(f);
    EXPECT_EQ(inline_out[f].fm, worker_out[f].fm);
    EXPECT_EQ(inline_out[f].psg, worker_out[f].psg);
    // Two constant outputs would compare equal and prove nothing, so some sample has to differ
    // from the first one of its frame.
    for (int32_t v : inline_out[f].fm) audible |= v != inline_out[f].fm[0];
  }
  EXPECT_TRUE(audible);
}

TEST_F(FrameAudio, FmFramesArePackedLeftInTheLowHalf) {
  // Reference: the same writes through a mixing job on a fresh slot.
  fm_note(0);
  Out o = frame();
  std::vector<AudioFrameEvent> evs;
  fresh();
  fm_note(0);
  // The events are drained into a list because the job reads an array, not the ring. The buffer
  // beside it holds 8,192 stereo frames, hence twice as many values.
  evs.resize(chipwrite_pending());
  chipwrite_drain(evs.data(), evs.size());
  std::vector<int16_t> ref(2 * 8192);
  MixJob job{evs.data(), evs.size(), kFrame, ref.data(), 8192, 0, 1, nullptr, 0, kMixAllOrigins};
  mixer_fm_job(&job);
  ASSERT_EQ(job.produced, o.fm.size());
  bool nonzero = false;
  for (size_t i = 0; i < o.fm.size(); ++i) {
    uint32_t p = uint32_t(o.fm[i]);
    ASSERT_EQ(int16_t(p & 0xFFFF), ref[2 * i]) << i;
    ASSERT_EQ(int16_t(p >> 16), ref[2 * i + 1]) << i;
    nonzero |= ref[2 * i] != 0;
  }
  EXPECT_TRUE(nonzero);
}

TEST_F(FrameAudio, MuteLeavesOutTheMainZ80OnTheInlinePath) {
  setenv("DURAVUR_AUDIO_MUTE_Z80", "1", 1);
  chipwrite_push(100, 4, 0x85, 1);
  chipwrite_push(100, 4, 0xA6, 0);
  testing::internal::CaptureStderr();
  frame();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[MIXER-TOGGLE] mute_z80=1 (measurement only)\n");
  unsetenv("DURAVUR_AUDIO_MUTE_Z80");
  // Period 1 is what a reset slot holds, so the $85 from origin 1 never arrived (it would have
  // left 5), while $A6 from the 68000 set channel 1 to 6.
  EXPECT_EQ(psg_chip(0)->period[0], 1);
  EXPECT_EQ(psg_chip(0)->period[1], 6);
}

// Routing ----------------------------------------------------------------------

// Loud PSG tones on three channels (period = lo | hi << 4) from the given
// origin, white noise silent, and a DAC level.
void loud_everything(uint32_t stamp, uint8_t origin, uint8_t lo, uint8_t hi, uint8_t dac) {
  // Each channel gets a latch byte with the low four period bits, then the high six, then
  // attenuation 0, the loudest. With lo 3 and hi $3F the period is $3F3.
  for (uint8_t ch = 0; ch < 3; ++ch) {
    chipwrite_push(stamp, 4, uint8_t(0x80 | (ch << 5) | lo), origin);
    chipwrite_push(stamp, 4, hi, origin);
    chipwrite_push(stamp, 4, uint8_t(0x90 | (ch << 5)), origin);
  }
  chipwrite_push(stamp, 4, 0xE4, origin);  // white noise
  chipwrite_push(stamp, 4, 0xFF, origin);  // noise silent
  // Each row is address port, register, value: both speakers on for channel 6, DAC enabled, then
  // the DAC level, which replaces that channel's FM output.
  const uint8_t regs[][3] = {{2, 0xB6, 0xC0}, {0, 0x2B, 0x80}, {0, 0x2A, dac}};
  for (const auto& r : regs) {
    chipwrite_push(stamp, r[0], r[1], origin);
    chipwrite_push(stamp, uint8_t(r[0] + 1), r[2], origin);
  }
}

// Takes a wide value so that the sum is formed before it is clamped: 16,383 + 32,767 = 49,150
// becomes 32,767 instead of wrapping negative.
inline int16_t sat(int64_t v) { return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

TEST_F(FrameAudio, RoutingSumsHalfMusicAndFullEffects) {
  g_chip_routing_dual = 1;
  audio_set_gain_targets(128, 256);
  // Without the snap the gains would move towards their targets during the frame, and the constant
  // half and full of the reference would not match. 256 is unity.
  audio_request_snap_gains();
  loud_everything(0, 1, 3, 0x3F, 0xF0);     // music: main Z80
  loud_everything(2000, 0, 5, 0x3F, 0xE0);  // effects: the 68000
  // The step consumes the ring, so the reference jobs need their own copy of the events, taken
  // beforehand.
  std::vector<AudioFrameEvent> evs(chipwrite_pending());
  {
    std::vector<ChipWriteEvent> raw(chipwrite_pending());
    chipwrite_peek(raw.data(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i) evs[i] = {raw[i].stamp, raw[i].port, raw[i].value, raw[i].origin, 0, 0};
  }
  Out o = frame();
  EXPECT_EQ(audio_dual_drained(), 1);
  AudioGainState g = audio_current_gains();
  EXPECT_EQ(g.dual_music, 128);
  EXPECT_EQ(g.dual_sfx, 256);
  // Each pair's own output (for the per-chip dumps), kept before the reference runs.
  std::vector<int16_t> pair_psg[2], pair_fm[2];
  for (int pair = 0; pair < 2; ++pair) {
    const int16_t *psg = nullptr, *fm = nullptr;
    size_t np = 0, nf = 0;
    ASSERT_TRUE(audio_dual_pair_output(pair, &psg, &np, &fm, &nf));
    pair_psg[pair].assign(psg, psg + np);
    pair_fm[pair].assign(fm, fm + 2 * nf);
  }
  EXPECT_FALSE(audio_dual_pair_output(2, nullptr, nullptr, nullptr, nullptr));

  // The main Z80 reached slot 0 only, the 68000 slot 1 only.
  EXPECT_EQ(psg_chip(0)->period[0], 0x3F3);
  EXPECT_EQ(psg_chip(1)->period[0], 0x3F5);

  // Reference: each slot's own jobs, then slot 0 / 2 + slot 1, saturated.
  fresh();
  std::vector<int16_t> f0(2 * 8192), f1(2 * 8192), p0(8192), p1(8192);
  // The last field selects origins by bit: 0b10 is origin 1 (the main Z80), 0b101 is origins 0 and
  // 2. The field before it is the chip slot, so every job gets the full event list and picks out
  // its own writes.
  MixJob jf0{evs.data(), evs.size(), kFrame, f0.data(), 8192, 0, 1, nullptr, 0, 0b10};
  MixJob jp0{evs.data(), evs.size(), kFrame, p0.data(), 8192, 0, 1, nullptr, 0, 0b10};
  MixJob jf1{evs.data(), evs.size(), kFrame, f1.data(), 8192, 0, 1, nullptr, 1, 0b101};
  MixJob jp1{evs.data(), evs.size(), kFrame, p1.data(), 8192, 0, 1, nullptr, 1, 0b101};
  mixer_fm_job(&jf0);
  mixer_psg_job(&jp0);
  mixer_fm_job(&jf1);
  mixer_psg_job(&jp1);
  ASSERT_EQ(o.fm.size(), jf0.produced);
  ASSERT_EQ(o.psg.size(), jp0.produced);
  ASSERT_EQ(pair_psg[0].size(), jp0.produced);
  ASSERT_EQ(pair_psg[1].size(), jp1.produced);
  EXPECT_TRUE(std::equal(pair_psg[0].begin(), pair_psg[0].end(), p0.begin()));
  EXPECT_TRUE(std::equal(pair_psg[1].begin(), pair_psg[1].end(), p1.begin()));
  ASSERT_EQ(pair_fm[0].size(), 2 * jf0.produced);
  EXPECT_TRUE(std::equal(pair_fm[0].begin(), pair_fm[0].end(), f0.begin()));
  EXPECT_TRUE(std::equal(pair_fm[1].begin(), pair_fm[1].end(), f1.begin()));
  bool saturated = false;
  for (size_t i = 0; i < o.psg.size(); ++i) {
    // The shift rounds down, so -3 gives -2 where a division by two would give -1. The mixer's
    // result is compared bit for bit.
    int16_t want = sat((int64_t(p0[i]) >> 1) + p1[i]);
    ASSERT_EQ(o.psg[i], want) << i;
    saturated |= want == 32767 || want == -32768;
  }
  // Makes sure the tones are loud enough to reach the clamp, as otherwise a mix that wraps would
  // pass too.
  EXPECT_TRUE(saturated);
  for (size_t i = 0; i < o.fm.size(); ++i) {
    uint32_t p = uint32_t(o.fm[i]);
    ASSERT_EQ(int16_t(p & 0xFFFF), sat((int64_t(f0[2 * i]) >> 1) + f1[2 * i])) << i;
    ASSERT_EQ(int16_t(p >> 16), sat((int64_t(f0[2 * i + 1]) >> 1) + f1[2 * i + 1])) << i;
  }
}

TEST_F(FrameAudio, RoutingWithTheSamplePlayerInTheMainZ80) {
  g_chip_routing_dual = 1;
  g_first_z80_sfx = 1;
  // Each origin writes a different tone channel, so one look at slot 1 shows that all three
  // arrived there.
  chipwrite_push(100, 4, 0x84, 1);  // main Z80: counted as effects, slot 1
  chipwrite_push(100, 4, 0xA6, 0);  // 68000: slot 1
  chipwrite_push(100, 4, 0xC7, 2);  // second Z80: slot 1
  frame();
  EXPECT_EQ(psg_chip(0)->period[0], 1);  // slot 0 got nothing
  EXPECT_EQ(psg_chip(0)->period[1], 1);
  EXPECT_EQ(psg_chip(1)->period[0], 4);
  EXPECT_EQ(psg_chip(1)->period[1], 6);
  EXPECT_EQ(psg_chip(1)->period[2], 7);
  EXPECT_EQ(audio_live_sources(), 2);
}

TEST_F(FrameAudio, RoutingKeepsLateWritesInTheFrame) {
  g_chip_routing_dual = 1;
  // This stamp is 3,960 past the frame's end. With routing on the write is applied in this frame
  // and nothing is carried, unlike the late pair in the single-chip case.
  chipwrite_push(900000, 4, 0x85, 0);
  frame();
  EXPECT_EQ(chipwrite_pending(), 0u);
  EXPECT_EQ(psg_chip(1)->period[0], 5);
  g_chip_routing_dual = 0;
  frame();
  EXPECT_EQ(audio_dual_drained(), 0);
}

// Sources and the single-chip gain ------------------------------------------------

TEST_F(FrameAudio, SourceClassificationTable) {
  struct Case {
    std::vector<uint8_t> origins;
    uint32_t first_z80_sfx;
    uint32_t frame_sources;
    int live;
  };
  // Frame sources are bits, 1 for music and 2 for effects. The live source follows the larger
  // number of writes: two against one gives 1, while ties such as {1, 0} give 2. The rows run in
  // order without a reset, and the empty last one relies on the 2 left by the row before it.
  const Case cases[] = {
      {{1}, 0, 1, 1},          {{0}, 0, 2, 2},          {{2, 2}, 0, 2, 2},   {{1, 1, 0}, 0, 3, 1},
      {{1, 0}, 0, 3, 2},       {{1, 1, 2, 2}, 0, 3, 2}, {{1}, 1, 2, 2},      {{}, 0, 0, 2},  // nothing changes
  };
  int i = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(i++);
    g_first_z80_sfx = c.first_z80_sfx;
    for (uint8_t o : c.origins) chipwrite_push(10, 4, 0xFF, o);
    frame();
    EXPECT_EQ(audio_frame_sources(), c.frame_sources);
    EXPECT_EQ(audio_live_sources(), c.live);
  }
}

TEST_F(FrameAudio, SingleChipGainRampsToTheEffectsGain) {
  // Reference output at unity gain.
  loud_everything(0, 0, 4, 0, 0xF0);
  Out ref = frame();

  fresh();
  audio_set_gain_targets(256, 128);  // effects at half
  loud_everything(0, 0, 4, 0, 0xF0);    // effects only: the gain moves 256 -> 128 over the frame
  Out ramp = frame();
  ASSERT_EQ(ramp.psg.size(), ref.psg.size());
  size_t n = ref.psg.size();
  for (size_t k = 0; k < n; ++k) {
    // The gain is scaled by 65,536, which is why the product is shifted by 16. It starts at 65,536
    // on the first sample and reaches 32,768 exactly on the last.
    int64_t g = audio_gain_at(256, 128, k, n);
    ASSERT_EQ(ramp.psg[k], sat((int64_t(ref.psg[k]) * g) >> 16)) << k;
  }
  EXPECT_EQ(audio_current_gains().single, 128);

  // Snapped: the next frame with writes is at the target throughout.
  fresh();
  audio_set_gain_targets(256, 128);
  audio_request_snap_gains();
  loud_everything(0, 0, 4, 0, 0xF0);
  Out snap = frame();
  // The request is good for one use: the step that applies it also clears it.
  EXPECT_FALSE(audio_snap_gains_pending());
  for (size_t k = 0; k < n; ++k) ASSERT_EQ(snap.psg[k], int16_t(ref.psg[k] >> 1)) << k;
  size_t nf = ref.fm.size();
  for (size_t k = 0; k < nf; ++k) {
    int16_t l = int16_t(uint32_t(ref.fm[k]) & 0xFFFF);
    ASSERT_EQ(int16_t(uint32_t(snap.fm[k]) & 0xFFFF), int16_t(l >> 1)) << k;
  }
}

TEST(FrameAudioGain, RampArithmetic) {
  struct Case {
    int cur, target;
    size_t k, n;
    int64_t want;
  };
  // A gain of 256 gives 65,536, and the ramp divides by n - 1 so that the last sample hits the
  // target. For k = 1 of 100 the step is 32,768 / 99 = 330, giving 65,206. With n = 1 there is no
  // interval to divide by, and the current gain is expected: 100 x 256 = 25,600.
  const Case cases[] = {
      {256, 128, 0, 100, 65536}, {256, 128, 99, 100, 32768}, {256, 128, 1, 100, 65536 - 32768 / 99},
      {100, 200, 0, 1, 25600},   {0, 256, 1, 3, 32768},
  };
  for (const Case& c : cases) EXPECT_EQ(audio_gain_at(c.cur, c.target, c.k, c.n), c.want);
}

}  // namespace
