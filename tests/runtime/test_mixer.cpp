// Mixing jobs (write timing, origin filter, output hand-over) and the output
// filter ramps.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/mixer.h"
#include "runtime/psg.h"
#include "runtime/ym2612.h"

namespace {

// Job length in master clocks. It divides evenly by neither chip's step: 3,733 PSG ticks of 240
// leave 120 clocks, and 888 FM frames of 1,008 leave 936.
constexpr uint32_t kFrame = 896040;
constexpr uint32_t kTick = kPsgMasterPerTick;  // 240

// Stamps are master clocks from the start of the job. In these tests port 4 carries PSG bytes,
// while ports 0/1 and 2/3 are the FM address and data pairs. Origin n is selected by bit n of a
// job's mask.
AudioFrameEvent ev(uint32_t stamp, uint8_t port, uint8_t value, uint8_t origin = 0) {
  return AudioFrameEvent{stamp, port, value, origin, 0, 0};
}

// PSG bytes: channel 0 tone period 1 (toggles every tick) and its volume.
constexpr uint8_t kPsgTone0Lo = 0x81;  // latch tone ch0, period low 1
constexpr uint8_t kPsgTone0Hi = 0x00;  // period high 0
constexpr uint8_t kPsgLoud0 = 0x90;    // ch0 attenuation 0
constexpr uint8_t kPsgQuiet0 = 0x9F;   // ch0 attenuation 15

// Filtered and unfiltered samples of one job, both cut to the count the job handed over, so
// raw.size() equals produced.
struct PsgRun {
  std::vector<int16_t> out, raw;
  uint64_t produced;
};

// Fresh PSG slot, one job over the events.
PsgRun run_psg(int slot, std::vector<AudioFrameEvent> evs, uint32_t mask = kMixAllOrigins, uint64_t cap = 8192,
               uint32_t keep = 1) {
  // Both slots are reset whichever one is asked for, so no phase, volume or clock remainder leaks
  // in from an earlier run.
  psg_init_chip(0);
  psg_init_chip(1);
  PsgRun r;
  // The buffers hold 8192 samples, so a cap passed by a test must not exceed that.
  r.out.assign(8192, 0);
  r.raw.assign(8192, 0);
  MixJob job{evs.data(), evs.size(), kFrame, r.out.data(), cap, 0, keep, r.raw.data(), slot, mask};
  mixer_psg_job(&job);
  r.produced = job.produced;
  r.out.resize(job.produced);
  r.raw.resize(job.produced);
  return r;
}

// Indices of the non-zero unfiltered samples, as [first, last + 1).
std::pair<size_t, size_t> loud_span(const std::vector<int16_t>& raw) {
  // first == raw.size() means nothing found yet. An all-silent run returns {0, 0}. Zeros between
  // two loud samples do not split the span.
  size_t first = raw.size(), last = 0;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != 0) {
      if (first == raw.size()) first = i;
      last = i + 1;
    }
  }
  return {first == raw.size() ? 0 : first, last};
}

// Each case turns a list of timed writes into the span of audible samples. With one sample per 240
// clocks, a volume write at 10 * kTick first shows in sample 10, and a quiet write at 20 * kTick
// makes sample 19 the last loud one.
TEST(MixerPsgJob, WriteTimingTable) {
  struct Case {
    const char* name;
    std::vector<AudioFrameEvent> evs;
    uint32_t mask;
    // A last of 3733 means the tone is still sounding when the job ends, because the silencing
    // write was filtered out or never sent.
    size_t first, last;  // loud samples [first, last)
  };
  const Case cases[] = {
      {"loud from tick 10 to tick 20",
       {ev(0, 4, kPsgTone0Lo), ev(0, 4, kPsgTone0Hi), ev(10 * kTick, 4, kPsgLoud0), ev(20 * kTick, 4, kPsgQuiet0)},
       kMixAllOrigins,
       10,
       20},
      {"two writes with the same stamp leave no sample between them",
       {ev(0, 4, kPsgTone0Lo), ev(10 * kTick, 4, kPsgLoud0), ev(10 * kTick, 4, kPsgQuiet0)},
       kMixAllOrigins,
       0,
       0},
      {"a stamp below the previous one is applied at the previous stamp",
       {ev(0, 4, kPsgTone0Lo), ev(30 * kTick, 4, kPsgLoud0), ev(5 * kTick, 4, kPsgQuiet0)},
       kMixAllOrigins,
       0,
       0},
      {"a mid-tick stamp changes the tick it falls in",
       {ev(0, 4, kPsgTone0Lo), ev(10 * kTick + 1, 4, kPsgLoud0), ev(12 * kTick + 239, 4, kPsgQuiet0)},
       kMixAllOrigins,
       10,
       12},
      {"origin mask 0b10 applies only the main Z80's writes",
       {ev(0, 4, kPsgTone0Lo, 1), ev(10 * kTick, 4, kPsgLoud0, 1), ev(20 * kTick, 4, kPsgQuiet0, 0)},
       0b10,
       10,
       3733},
      {"origin mask 0b101 ignores the main Z80",
       {ev(0, 4, kPsgTone0Lo, 2), ev(10 * kTick, 4, kPsgLoud0, 1), ev(20 * kTick, 4, kPsgLoud0, 0),
        ev(40 * kTick, 4, kPsgQuiet0, 1)},
       0b101,
       20,
       3733},
      {"FM events are skipped by the PSG job",
       {ev(0, 4, kPsgTone0Lo), ev(10 * kTick, 1, kPsgLoud0), ev(10 * kTick, 4, kPsgLoud0)},
       kMixAllOrigins,
       10,
       3733},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PsgRun r = run_psg(0, c.evs, c.mask);
    EXPECT_EQ(r.produced, 3733u);  // 896,040 / 240, the chip is always stepped to the end
    // Measured on the unfiltered samples: the low-pass output depends on earlier samples and would
    // blur the edges that the table pins to exact ticks.
    auto span = loud_span(r.raw);
    EXPECT_EQ(span.first, c.first);
    EXPECT_EQ(span.second, c.last);
  }
}

// Valid slots are 0 and 1. A job for slot 2 must report zero samples and leave the caller's buffer
// as it was.
TEST(MixerPsgJob, SlotOutsideRangeProducesNothing) {
  std::vector<AudioFrameEvent> evs = {ev(0, 4, kPsgLoud0)};
  PsgRun r = run_psg(2, evs);
  EXPECT_EQ(r.produced, 0u);
  // Filled with 7 so that even a written zero would be noticed. An FM job writes two values per
  // frame, so a cap of 8 needs 16 entries.
  std::vector<int16_t> out(16, 7);
  MixJob fm{evs.data(), 1, kFrame, out.data(), 8, 0, 1, nullptr, 2, kMixAllOrigins};
  mixer_fm_job(&fm);
  EXPECT_EQ(fm.produced, 0u);
  EXPECT_EQ(out[0], 7);
}

// The cap limits what is handed over, not what is generated: the slot steps all 3,733 ticks, gives
// out 1,000 and keeps 2,733. The next take drains those, and only then do both counters return to
// 0.
TEST(MixerPsgJob, CapacityLeavesTheRestForTheNextTake) {
  std::vector<AudioFrameEvent> evs = {ev(0, 4, kPsgTone0Lo), ev(0, 4, kPsgLoud0)};
  PsgRun r = run_psg(0, evs, kMixAllOrigins, 1000);
  EXPECT_EQ(r.produced, 1000u);
  PsgChip* chip = psg_chip(0);
  EXPECT_EQ(chip->produced, 3733u);
  EXPECT_EQ(chip->consumed, 1000u);
  std::vector<int16_t> rest(8192);
  EXPECT_EQ(mixer_psg_take(0, rest.data(), nullptr, 8192), 2733u);
  EXPECT_EQ(chip->produced, 0u);
  EXPECT_EQ(chip->consumed, 0u);
}

// The job's keep flag decides whether the 120 clocks left over after the last whole tick stay in
// the slot for the next job or are dropped.
TEST(MixerPsgJob, RemainderKeptOrDropped) {
  // 896,040 = 3,733 ticks + 120 clocks.
  run_psg(0, {}, kMixAllOrigins, 8192, 1);
  EXPECT_EQ(psg_chip(0)->clock_remainder, 120u);
  run_psg(0, {}, kMixAllOrigins, 8192, 0);
  EXPECT_EQ(psg_chip(0)->clock_remainder, 0u);
}

// The DAC level acts as a step signal: set to centre at stamp 0 and raised at 100 * 1008 clocks,
// the start of frame 100, it must change the output exactly there.
TEST(MixerFmJob, DacWriteLandsAtItsFrame) {
  ym2612_init_chip(0);
  std::vector<AudioFrameEvent> evs = {
      ev(0, 2, 0xB6), ev(0, 3, 0xC0),  // channel 6 to both sides
      ev(0, 0, 0x2B), ev(0, 1, 0x80),  // DAC on
      ev(0, 0, 0x2A), ev(0, 1, 0x80),  // DAC centre
      ev(100 * 1008, 0, 0x2A), ev(100 * 1008, 1, 0xF0),
  };
  // FM output is interleaved stereo, so frame n has its left value at 2 * n and its right value at
  // 2 * n + 1.
  std::vector<int16_t> out(2 * 8192), raw(2 * 8192);
  MixJob job{evs.data(), evs.size(), kFrame, out.data(), 8192, 0, 1, raw.data(), 0, kMixAllOrigins};
  mixer_fm_job(&job);
  ASSERT_EQ(job.produced, 888u);  // 896,040 / 1,008
  EXPECT_EQ(ym2612_chip(0)->clock_remainder, 896040u % 1008u);
  // Frame 99 still equals frame 0, which shows both that the stamp 0 writes were applied before
  // the first frame and that the later write did not act early.
  EXPECT_EQ(raw[2 * 99], raw[0]);
  EXPECT_NE(raw[2 * 100], raw[2 * 99]);
  // The new level is held up to frame 887, the last one of the job.
  EXPECT_EQ(raw[2 * 100], raw[2 * 887]);
  EXPECT_EQ(raw[2 * 100], raw[2 * 100 + 1]);
  // The filtered output approaches the new level instead of jumping.
  EXPECT_NE(out[2 * 100], raw[2 * 100]);
  EXPECT_EQ(ym2612_chip(0)->produced, 0u);

  // Origin mask: the same list with every write tagged as the 68000's and a
  // mask of the main Z80 only leaves the DAC off.
  ym2612_init_chip(0);
  std::vector<int16_t> raw2(2 * 8192);
  MixJob masked{evs.data(), evs.size(), kFrame, out.data(), 8192, 0, 1, raw2.data(), 0, 0b10};
  mixer_fm_job(&masked);
  EXPECT_EQ(masked.produced, 888u);
  // With no write let through, frame 100 shows no step at all.
  EXPECT_EQ(raw2[2 * 100], raw2[0]);
}

// Filter ramps ------------------------------------------------------------------

struct RampStep {
  size_t index;
  int16_t value;
};

// The mix counts from 0 (filtered) to 266 (unfiltered), one step per frame, and each output is
// (mix * raw + (266 - mix) * filtered) / 266. Frame 133 therefore gives 133 * 1000 / 266 = 500
// when the filtered side is 0.
TEST(MixerFilterRamp, BypassOnRampsOver266Frames) {
  mixer_filter_init(false);
  // Once the start is marked, a bypass change sets only the target, and the mix moves as frames
  // are presented. That is why it still reads 0 after the call below.
  mixer_mark_filter_started();
  mixer_set_filter_bypass(true);  // after the start: ramps
  EXPECT_EQ(mixer_fm_filter_mix(), 0u);
  std::vector<int16_t> out(2 * 300, 0), raw(2 * 300, 1000);
  // The blend is done in place: out enters with the filtered samples and leaves with the mixed
  // ones.
  filter_present(out.data(), raw.data(), 300, kFmFilterSpan, true);
  const RampStep steps[] = {{0, 0}, {1, 1000 * 1 / 266}, {2, 1000 * 2 / 266}, {133, 500}, {265, 1000 * 265 / 266},
                            {266, 1000}, {299, 1000}};
  for (const RampStep& s : steps) {
    EXPECT_EQ(out[2 * s.index], s.value) << s.index;
    EXPECT_EQ(out[2 * s.index + 1], s.value) << s.index;
  }
  EXPECT_EQ(mixer_fm_filter_mix(), kFmFilterSpan);

  // And back: off ramps down, then leaves the rest alone.
  mixer_set_filter_bypass(false);
  // Opposite signs make the balance visible: at mix 133 the two halves cancel to 0.
  std::vector<int16_t> out2(2 * 300, -500), raw2(2 * 300, 500);
  filter_present(out2.data(), raw2.data(), 300, kFmFilterSpan, true);
  EXPECT_EQ(out2[0], 500);                       // mix 266: fully unfiltered
  EXPECT_EQ(out2[2 * 133], (133 * 500 + 133 * -500) / 266);
  EXPECT_EQ(out2[2 * 266], -500);                // mix 0: untouched from here on
  EXPECT_EQ(out2[2 * 299], -500);
  EXPECT_EQ(mixer_fm_filter_mix(), 0u);
}

// With the last argument false the ramp still advances by 100 frames, but the samples stay at 3,
// neither blended nor replaced.
TEST(MixerFilterRamp, ApplyClearMovesTheMixOnly) {
  mixer_filter_init(false);
  mixer_mark_filter_started();
  mixer_set_filter_bypass(true);
  std::vector<int16_t> out(2 * 100, 3), raw(2 * 100, 9);
  filter_present(out.data(), raw.data(), 100, kFmFilterSpan, false);
  EXPECT_EQ(mixer_fm_filter_mix(), 100u);
  for (int16_t v : out) EXPECT_EQ(v, 3);
}

// With no start marked there is no sound to keep smooth, so both mixes jump straight to their end
// value. The init call has to come first, since the ramp state is shared with the other tests.
TEST(MixerFilterRamp, SettingBeforeTheFirstFrameJumps) {
  mixer_filter_init(false);
  mixer_set_filter_bypass(true);
  EXPECT_EQ(mixer_fm_filter_mix(), kFmFilterSpan);
  EXPECT_EQ(mixer_psg_filter_mix(), kPsgFilterSpan);
  mixer_filter_init(true);
  EXPECT_EQ(mixer_fm_filter_mix(), kFmFilterSpan);
  mixer_set_filter_bypass(false);
  EXPECT_EQ(mixer_fm_filter_mix(), 0u);
  EXPECT_EQ(mixer_psg_filter_mix(), 0u);
}

// The PSG ramp is mono and 1,118 samples long. Negative input exposes the rounding: -2000 / 1118
// must give -1, where rounding down would give -2.
TEST(MixerFilterRamp, PsgRampTruncatesTowardZero) {
  mixer_filter_init(false);
  mixer_mark_filter_started();
  mixer_set_filter_bypass(true);
  std::vector<int16_t> out(2000, 0), raw(2000, -1000);
  mixer_psg_filter_ramp(out.data(), raw.data(), 2000);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], -1000 / 1118);            // 0 (toward zero)
  EXPECT_EQ(out[2], -2000 / 1118);            // -1
  EXPECT_EQ(out[559], -559000 / 1118);        // -500
  EXPECT_EQ(out[1118], -1000);
  EXPECT_EQ(out[1999], -1000);
  // Leaves the shared filter state with the bypass off for whatever runs next.
  mixer_filter_init(false);
}

}  // namespace
