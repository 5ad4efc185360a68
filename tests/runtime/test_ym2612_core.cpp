// OPN2 core: pitch, envelopes, SSG-EG, LFO, algorithms, channel-3 mode, DAC
// and the state blob, measured on rendered output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/ym2612_core.h"

namespace {

constexpr double kRate = 7670453.0 / 144.0;  // output samples per second

// Builds voices on a core with a line or two per case.
struct Fm {
  opn2::Iface iface;
  opn2::Core core{iface};

  void reg(uint32_t addr, uint8_t v) {
    const uint32_t part = addr >> 8;
    core.write(part * 2, uint8_t(addr));
    core.write(part * 2 + 1, v);
  }
  // Operator register of channel ch (0-5), operator sn = 1..4 (S1..S4).
  void opreg(int ch, int sn, uint32_t base, uint8_t v) {
    static constexpr uint32_t kSlot[5] = {0, 0, 8, 4, 12};
    reg((ch >= 3 ? 0x100 : 0) + base + kSlot[sn] + uint32_t(ch % 3), v);
  }
  void chreg(int ch, uint32_t base, uint8_t v) { reg((ch >= 3 ? 0x100 : 0) + base + uint32_t(ch % 3), v); }
  void tone(int ch, unsigned block, unsigned fnum) {
    chreg(ch, 0xA4, uint8_t((block << 3) | (fnum >> 8)));
    chreg(ch, 0xA0, uint8_t(fnum));
  }
  // mask bit 0 = S1 … bit 3 = S4
  void key(int ch, unsigned mask) { reg(0x28, uint8_t((mask << 4) | (ch >= 3 ? 4 + ch - 3 : ch))); }
  // Algorithm 7 with only operator sn audible: a plain sine.
  void sine(int ch, int sn, unsigned block, unsigned fnum, unsigned mul = 1) {
    chreg(ch, 0xB0, 7);
    chreg(ch, 0xB4, 0xC0);
    for (int s = 1; s <= 4; ++s) {
      opreg(ch, s, 0x30, uint8_t(mul & 15));
      opreg(ch, s, 0x40, s == sn ? 0 : 127);
      opreg(ch, s, 0x50, 31);
      opreg(ch, s, 0x60, 0);
      opreg(ch, s, 0x70, 0);
      opreg(ch, s, 0x80, 0x0F);
      opreg(ch, s, 0x90, 0);
    }
    tone(ch, block, fnum);
  }
  std::vector<int> run(int ch, size_t n) {
    std::vector<int> v(n);
    for (size_t i = 0; i < n; ++i) {
      core.clock();
      v[i] = core.channel_output(ch);
    }
    return v;
  }
  const opn2::Operator& op(int ch, int sn) { return core.state().op[ch][sn - 1]; }
};

// Frequency from rising zero crossings (interpolated) in [from, to).
double frequency(const std::vector<int>& s, size_t from = 1, size_t to = SIZE_MAX) {
  to = std::min(to, s.size());
  double first = -1, last = -1;
  int count = 0;
  for (size_t i = std::max<size_t>(from, 1); i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double t = double(i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  return count < 2 ? 0.0 : (count - 1) / (last - first) * kRate;
}

// Peak |output| of each 4-sample window (carrier of exactly 4 samples per cycle).
std::vector<int> peaks4(const std::vector<int>& s) {
  std::vector<int> p(s.size() / 4);
  for (size_t i = 0; i < p.size(); ++i)
    for (int k = 0; k < 4; ++k) p[i] = std::max(p[i], std::abs(s[4 * i + k]));
  return p;
}

// A carrier of exactly 4 samples per cycle: block 7, F-number 1,024, multiple 4.
void four_sample_carrier(Fm& fm, int ch) { fm.sine(ch, 1, 7, 1024, 4); }

TEST(Ym2612Core, PitchFollowsBlockFnumAndMultiple) {
  struct Case {
    unsigned block, fnum, mul;
    double hz;
  };
  const Case cases[] = {
      {4, 0x43B, 1, 440.0},   // A4
      {4, 0x43B, 2, 880.0},   {4, 0x43B, 0, 220.0}, {3, 0x43B, 1, 220.0},
      {5, 0x43B, 1, 880.0},   {4, 0x284, 1, 261.6},  // C4
  };
  for (const Case& c : cases) {
    Fm fm;
    fm.sine(0, 4, c.block, c.fnum, c.mul);
    fm.key(0, 0xF);
    const double f = frequency(fm.run(0, 26634));
    EXPECT_NEAR(f, c.hz, c.hz * 0.005) << "block " << c.block << " fnum " << c.fnum << " mul " << c.mul;
  }
}

TEST(Ym2612Core, DetuneShiftsPitchBothWays) {
  double f[8];
  for (unsigned dt = 0; dt < 8; ++dt) {
    Fm fm;
    fm.sine(0, 1, 4, 0x43B, 1);
    fm.opreg(0, 1, 0x30, uint8_t((dt << 4) | 1));
    fm.key(0, 1);
    f[dt] = frequency(fm.run(0, 26634));
  }
  // key code 18: detune 1/2/3 add 3, 6, 9 increment units (= 3 x 0.0508 Hz).
  const double unit = kRate / 1048576.0;
  EXPECT_NEAR(f[1] - f[0], 3 * unit, 0.02);
  EXPECT_NEAR(f[2] - f[0], 6 * unit, 0.02);
  EXPECT_NEAR(f[3] - f[0], 9 * unit, 0.02);
  EXPECT_NEAR(f[0] - f[5], 3 * unit, 0.02);
  EXPECT_NEAR(f[0] - f[7], 9 * unit, 0.02);
  EXPECT_NEAR(f[4], f[0], 0.005);
}

TEST(Ym2612Core, AlgorithmsSoundTheirCarriers) {
  // Carriers per algorithm, bit n = operator S(n+1).
  const unsigned carriers[8] = {0b1000, 0b1000, 0b1000, 0b1000, 0b1010, 0b1110, 0b1110, 0b1111};
  for (unsigned alg = 0; alg < 8; ++alg) {
    for (int sn = 1; sn <= 4; ++sn) {
      Fm fm;
      fm.sine(0, sn, 4, 0x43B);
      fm.chreg(0, 0xB0, uint8_t(alg));
      fm.key(0, 0xF);
      const auto s = fm.run(0, 2000);
      const int peak = std::abs(*std::max_element(s.begin(), s.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
      if (carriers[alg] & (1u << (sn - 1))) {
        EXPECT_GE(peak, 250) << "alg " << alg << " S" << sn;
      } else {
        EXPECT_EQ(peak, 0) << "alg " << alg << " S" << sn;
      }
    }
  }
}

TEST(Ym2612Core, ModulationFollowsTheAlgorithmGraph) {
  struct Case {
    unsigned alg;
    int modulator, carrier;
    bool changes;
  };
  const Case cases[] = {
      {0, 3, 4, true},  {0, 2, 4, true},  {1, 1, 4, true},  {1, 2, 4, true},  {2, 1, 4, true},
      {3, 3, 4, true},  {4, 1, 2, true},  {4, 3, 4, true},  {4, 1, 4, false}, {4, 3, 2, false},
      {5, 1, 2, true},  {5, 1, 3, true},  {5, 1, 4, true},  {6, 1, 2, true},  {6, 1, 3, false},
      {6, 1, 4, false}, {7, 1, 4, false}, {7, 3, 4, false},
  };
  for (const Case& c : cases) {
    // Every operator audible but the modulator, which is switched on and off.
    std::vector<int> out[2];
    for (int with = 0; with < 2; ++with) {
      Fm fm;
      fm.sine(0, c.carrier, 4, 0x43B);
      fm.chreg(0, 0xB0, uint8_t(c.alg));
      for (int s = 1; s <= 4; ++s)
        if (c.changes || s == c.carrier) fm.opreg(0, s, 0x40, 0);
      fm.opreg(0, c.modulator, 0x40, with ? 0 : 127);
      fm.key(0, 0xF);
      out[with] = fm.run(0, 600);
    }
    if (c.changes) {
      EXPECT_NE(out[0], out[1]) << "alg " << c.alg << " S" << c.modulator << ">S" << c.carrier;
    } else {
      // Not a modulator of the carrier: the difference is just the modulator's
      // own output when it is a carrier itself, never a change of the carrier.
      Fm solo;
      solo.sine(0, c.modulator, 4, 0x43B);
      solo.chreg(0, 0xB0, uint8_t(c.alg));
      solo.opreg(0, c.carrier, 0x40, 127);
      solo.key(0, 0xF);
      const auto alone = solo.run(0, 600);
      for (size_t i = 0; i < alone.size(); ++i) {
        const int expect = std::clamp((out[0][i] + alone[i]), -256, 255);
        ASSERT_NEAR(out[1][i], expect, 1) << "alg " << c.alg << " sample " << i;
      }
    }
  }
}

TEST(Ym2612Core, FeedbackBendsOperatorOne) {
  Fm plain, fb;
  plain.sine(0, 1, 4, 0x43B);
  fb.sine(0, 1, 4, 0x43B);
  fb.chreg(0, 0xB0, 7 | (3 << 3));
  plain.key(0, 1);
  fb.key(0, 1);
  const auto a = plain.run(0, 400), b = fb.run(0, 400);
  EXPECT_NE(a, b);
  // Feedback keeps the fundamental.
  EXPECT_NEAR(frequency(b), frequency(a), 3.0);
}

TEST(Ym2612Core, CarriersAreCutToNineBitsBeforeTheyAreAdded) {
  // Equal carriers (same pitch and level, modulators silent): the channel is
  // the sum of the carriers' 9-bit values, clamped to 9 bits.
  struct Case {
    unsigned alg, carriers;  // bit n = operator S(n+1)
  };
  const Case cases[] = {{7, 0b1111}, {6, 0b1110}, {5, 0b1110}, {4, 0b1010}};
  for (const Case& c : cases) {
    const int first = __builtin_ctz(c.carriers) + 1, n = __builtin_popcount(c.carriers);
    for (unsigned tl : {0u, 9u, 20u, 31u}) {
      Fm solo, all;
      for (Fm* fm : {&solo, &all}) {
        fm->sine(0, first, 4, 0x43B);
        fm->chreg(0, 0xB0, uint8_t(c.alg));
      }
      solo.opreg(0, first, 0x40, uint8_t(tl));
      for (int s = 1; s <= 4; ++s)
        if (c.carriers & (1u << (s - 1))) all.opreg(0, s, 0x40, uint8_t(tl));
      solo.key(0, 0xF);
      all.key(0, 0xF);
      const auto one = solo.run(0, 600), sum = all.run(0, 600);
      for (size_t i = 0; i < one.size(); ++i)
        ASSERT_EQ(sum[i], std::clamp(n * one[i], -256, 255)) << "alg " << c.alg << " TL " << tl << " sample " << i;
    }
  }
}

TEST(Ym2612Core, KeyOnPerOperatorAndChannelNumbering) {
  Fm fm;
  for (int ch = 0; ch < 6; ++ch) fm.sine(ch, 4, 4, 0x43B);
  fm.key(4, 0x8);  // channel 5 (part II), S4 only
  fm.core.clock();
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(fm.op(ch, 4).key, ch == 4 ? 1 : 0) << ch;
  EXPECT_EQ(fm.op(4, 1).key, 0);
  fm.reg(0x28, 0xF3);  // channel code 3: no channel
  fm.reg(0x28, 0xF7);  // channel code 7: no channel
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(fm.op(ch, 1).key, 0) << ch;
}

TEST(Ym2612Core, KeyChangesTakeEffectAfterTheNextSample) {
  // Key-on: the first sample is still heard at the old (silent) attenuation,
  // so nothing enters operator 1's feedback history on it.
  for (unsigned fb : {6u, 7u}) {
    Fm fm;
    fm.sine(0, 1, 4, 0x43B);
    fm.chreg(0, 0xB0, uint8_t(7 | fb << 3));
    fm.key(0, 1);
    EXPECT_EQ(fm.op(0, 1).key, 0) << fb;
    EXPECT_EQ(fm.run(0, 1)[0], 0) << fb;
    EXPECT_EQ(fm.core.state().ch[0].fb[0], 0) << "feedback " << fb;
    EXPECT_EQ(fm.op(0, 1).key, 1) << fb;
    EXPECT_EQ(fm.op(0, 1).att, 0) << fb;  // attack rate 31: full level from the next sample
    fm.core.clock();
    EXPECT_NE(fm.core.state().ch[0].fb[0], 0) << fb;
  }
  // Key-off with the fastest release: the sample after the write sounds as if
  // the key were still on, at every position in the envelope clock and the
  // carrier's cycle.
  for (int offset = 0; offset < 12; ++offset) {
    Fm off, on;
    for (Fm* fm : {&off, &on}) {
      four_sample_carrier(*fm, 0);
      fm->opreg(0, 1, 0x80, 0x0F);
      fm->key(0, 1);
      fm->run(0, size_t(40 + offset));
    }
    off.key(0, 0);
    EXPECT_EQ(off.run(0, 1), on.run(0, 1)) << "offset " << offset;
    EXPECT_EQ(off.op(0, 1).eg, opn2::EG_RELEASE) << offset;
  }
}

// --- Envelopes -------------------------------------------------------------------

// The chip's rate tables as documented: increments per update for each rate
// class and the updates' spacing in envelope clocks (one per 3 samples).
int test_rate_shift(int rate) { return rate < 44 ? 11 - rate / 4 : 0; }
const int* test_rate_pattern(int rate) {
  static const int kLow[4][8] = {{0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1},
                                 {0, 1, 1, 1, 1, 1, 1, 1}};
  static const int kHigh[12][8] = {
      {1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 2, 1, 1, 1, 2}, {1, 2, 1, 2, 1, 2, 1, 2}, {1, 2, 2, 2, 1, 2, 2, 2},
      {2, 2, 2, 2, 2, 2, 2, 2}, {2, 2, 2, 4, 2, 2, 2, 4}, {2, 4, 2, 4, 2, 4, 2, 4}, {2, 4, 4, 4, 2, 4, 4, 4},
      {4, 4, 4, 4, 4, 4, 4, 4}, {4, 4, 4, 8, 4, 4, 4, 8}, {4, 8, 4, 8, 4, 8, 4, 8}, {4, 8, 8, 8, 4, 8, 8, 8}};
  static const int kTop[8] = {8, 8, 8, 8, 8, 8, 8, 8};
  return rate < 48 ? kLow[rate & 3] : rate < 60 ? kHigh[rate - 48] : kTop;
}
int test_key_code(unsigned block, unsigned fnum) {
  const unsigned f11 = (fnum >> 10) & 1, f10 = (fnum >> 9) & 1, f9 = (fnum >> 8) & 1, f8 = (fnum >> 7) & 1;
  const unsigned n = f11 ? (2 | (f10 | f9 | f8)) : (f10 & f9 & f8);
  return int((block << 2) | n);
}

// Range of envelope updates needed for a step function from `from` to reach
// `target`, over every starting position in the increment pattern.
template <class Step>
std::pair<int, int> updates_needed(int rate, int from, Step step, int target) {
  int lo = 1 << 30, hi = 0;
  for (int start = 0; start < 8; ++start) {
    int att = from, n = 0;
    while (!step(att, target)) {
      att = step.apply(att, test_rate_pattern(rate)[(start + n) & 7]);
      ++n;
    }
    lo = std::min(lo, n);
    hi = std::max(hi, n);
  }
  return {lo, hi};
}

struct DecayStep {
  bool operator()(int att, int target) const { return att >= target; }
  int apply(int att, int inc) const { return std::min(att + inc, 0x3FF); }
};
struct AttackStep {
  bool operator()(int att, int) const { return att == 0; }
  int apply(int att, int inc) const { return std::max(0, att + ((~att * inc) >> 4)); }
};

TEST(Ym2612Core, DecayAndAttackTimesFollowTheRateTables) {
  struct Case {
    unsigned r5, ks, block, fnum;
  };
  const Case cases[] = {
      {4, 1, 4, 0x43B},  {5, 0, 4, 0x43B},  {5, 3, 4, 0x43B}, {8, 1, 4, 0x43B},  {10, 2, 4, 0x43B},
      {12, 0, 1, 0x200}, {14, 3, 7, 0x7FF}, {18, 1, 6, 0x600}, {22, 0, 5, 0x300}, {27, 2, 3, 0x43B},
  };
  for (const Case& c : cases) {
    const int rate = std::min<int>(63, int(2 * c.r5) + (test_key_code(c.block, c.fnum) >> (3 - c.ks)));
    const int step_samples = 3 << test_rate_shift(rate);
    // Decay: instant attack, then D1R down to sustain level 15 (attenuation $3E0).
    {
      Fm fm;
      fm.sine(0, 1, c.block, c.fnum);
      fm.opreg(0, 1, 0x50, uint8_t((c.ks << 6) | 31));
      fm.opreg(0, 1, 0x60, uint8_t(c.r5));
      fm.opreg(0, 1, 0x80, 0xFF);
      fm.key(0, 1);
      fm.core.clock();  // the key-on sample: full level from the next one
      int samples = 1;
      while (fm.op(0, 1).att < 0x3E0 && samples < 40000000) {
        fm.core.clock();
        ++samples;
      }
      const auto [lo, hi] = updates_needed(rate, 0, DecayStep{}, 0x3E0);
      EXPECT_GE(samples, (lo - 1) * step_samples) << "decay rate " << rate;
      EXPECT_LE(samples, (hi + 1) * step_samples) << "decay rate " << rate;
    }
    // Attack from silence with AR = r5.
    {
      Fm fm;
      fm.sine(0, 1, c.block, c.fnum);
      fm.opreg(0, 1, 0x50, uint8_t((c.ks << 6) | c.r5));
      fm.key(0, 1);
      int samples = 0;
      while (fm.op(0, 1).att != 0 && samples < 40000000) {
        fm.core.clock();
        ++samples;
      }
      const auto [lo, hi] = updates_needed(rate, 0x3FF, AttackStep{}, 0);
      EXPECT_GE(samples, (lo - 1) * step_samples) << "attack rate " << rate;
      EXPECT_LE(samples, (hi + 1) * step_samples) << "attack rate " << rate;
    }
  }
}

TEST(Ym2612Core, ReleaseAndSustainRates) {
  Fm fm;
  fm.sine(0, 1, 4, 0x43B);
  fm.opreg(0, 1, 0x60, 0);     // no decay: stays at 0
  fm.opreg(0, 1, 0x80, 0x0A);  // RR 10 -> rate 42 + key scale 2 = 44: every envelope clock, 0/1
  fm.key(0, 1);
  fm.run(0, 30);
  EXPECT_EQ(fm.op(0, 1).att, 0);
  fm.key(0, 0);
  int samples = 0;
  while (fm.op(0, 1).att < 0x3FF) {
    fm.core.clock();
    ++samples;
  }
  // 1,023 steps at half a step per envelope clock, 3 samples each.
  EXPECT_NEAR(samples, 1023 * 2 * 3, 12);
}

TEST(Ym2612Core, SlowRatesFollowATwelveBitEnvelopeCounter) {
  // Decay steps per 4,096 envelope clocks (12,288 samples) at the slow rates,
  // where the counter's top bits pick the increment pattern. A counter that
  // never wrapped would give 1.5, 1.75, 2, 2.5, 3 and 3.5.
  struct Case {
    unsigned d1r, block, fnum;
    int rate, steps;
  };
  const Case cases[] = {
      {1, 1, 0x200, 2, 1}, {1, 2, 0x200, 3, 1}, {2, 1, 0x200, 4, 2},
      {2, 2, 0x200, 5, 2}, {3, 1, 0x200, 6, 3}, {3, 3, 0x200, 7, 3},  // key code 12
  };
  constexpr int kPeriods = 32;
  for (const Case& c : cases) {
    ASSERT_EQ(std::min<int>(63, int(2 * c.d1r) + (test_key_code(c.block, c.fnum) >> 3)), c.rate);
    Fm fm;
    fm.sine(0, 1, c.block, c.fnum);
    fm.opreg(0, 1, 0x60, uint8_t(c.d1r));
    fm.opreg(0, 1, 0x80, 0xF0);
    fm.key(0, 1);
    fm.run(0, 12);
    ASSERT_EQ(fm.op(0, 1).eg, opn2::EG_DECAY);
    const int from = fm.op(0, 1).att;
    for (int i = 0; i < kPeriods * 4096 * 3; ++i) fm.core.clock();
    EXPECT_EQ(fm.op(0, 1).att - from, kPeriods * c.steps) << "rate " << c.rate;
  }
}

TEST(Ym2612Core, KeyOffDuringAttackReleasesFromTheCurrentLevel) {
  Fm fm;
  fm.sine(0, 1, 4, 0x43B);
  fm.opreg(0, 1, 0x50, 6);  // slow attack
  fm.opreg(0, 1, 0x80, 0x05);
  fm.key(0, 1);
  while (fm.op(0, 1).att > 0x180) fm.core.clock();
  const int level = fm.op(0, 1).att;
  ASSERT_EQ(fm.op(0, 1).eg, opn2::EG_ATTACK);
  fm.key(0, 0);
  fm.core.clock();  // the key-off takes effect after this sample
  EXPECT_EQ(fm.op(0, 1).eg, opn2::EG_RELEASE);
  EXPECT_EQ(fm.op(0, 1).att, level);
  int prev = level;
  for (int i = 0; i < 3000; ++i) {
    fm.core.clock();
    const int att = fm.op(0, 1).att;
    ASSERT_GE(att, prev);
    ASSERT_LE(att - prev, 8);  // no jump
    prev = att;
  }
  EXPECT_GT(prev, level);
}

TEST(Ym2612Core, SsgEgModesGiveTheirShapes) {
  // Shape per cycle: F falling loudness, R rising, H held loud, Z silent.
  struct Case {
    unsigned mode;
    const char* shape;
  };
  const Case cases[] = {{8, "FFF"},  {9, "FZZ"},  {10, "FRF"}, {11, "FHH"},
                        {12, "RRR"}, {13, "RHH"}, {14, "RFR"}, {15, "RZZ"}};
  // Rate 19 x 2 + key scale 3 = 41: two envelope clocks per update, pattern
  // sum 5 of 8, four times the step in SSG mode: 512 / (4 x 5/16) clocks.
  const double cycle = 3.0 * 512.0 / (4.0 * 5.0 / 16.0);
  for (const Case& c : cases) {
    Fm fm;
    four_sample_carrier(fm, 0);
    fm.opreg(0, 1, 0x60, 19);
    fm.opreg(0, 1, 0x80, 0xF0);
    fm.opreg(0, 1, 0x90, uint8_t(c.mode));
    fm.key(0, 1);
    const auto peaks = peaks4(fm.run(0, size_t(cycle * 3.2)));
    auto at = [&](double pos) { return peaks[size_t(pos * cycle / 4.0)]; };
    for (int k = 0; k < 3; ++k) {
      const int a = at(k + 0.2), b = at(k + 0.5), d = at(k + 0.8);
      switch (c.shape[k]) {
        case 'F': EXPECT_TRUE(a > b && b > d) << c.mode << " cycle " << k << ": " << a << " " << b << " " << d; break;
        case 'R': EXPECT_TRUE(a < b && b < d) << c.mode << " cycle " << k << ": " << a << " " << b << " " << d; break;
        case 'H': EXPECT_TRUE(a >= 250 && b == a && d == a) << c.mode << " cycle " << k << ": " << a; break;
        case 'Z': EXPECT_TRUE(a == 0 && b == 0 && d == 0) << c.mode << " cycle " << k << ": " << a; break;
      }
    }
    // A cycle spans 48 dB: its loud end is full scale, its quiet end about 1/256.
    const int first = c.shape[0] == 'F' ? peaks[1] : *std::max_element(peaks.begin(), peaks.begin() + size_t(cycle / 4));
    EXPECT_GE(first, 240) << c.mode;
  }
}

TEST(Ym2612Core, SsgEgEndOfCycleChecksRunDuringTheAttack) {
  // Attack rate 26 from silence, no decay. Rate 55 here: three envelope
  // clocks at $200 or beyond, so the alternate modes end flipped once.
  // Loud: full level at the end; quiet: 48 dB down or more.
  struct Case {
    unsigned mode;
    bool loud;
  };
  const Case cases[] = {{0, true},   {8, true},  {9, true},  {10, false}, {11, false},
                        {12, false}, {13, false}, {14, true}, {15, true}};
  for (const Case& c : cases) {
    Fm fm;
    four_sample_carrier(fm, 0);
    fm.opreg(0, 1, 0x50, 26);
    fm.opreg(0, 1, 0x90, uint8_t(c.mode));
    fm.key(0, 1);
    const auto peaks = peaks4(fm.run(0, 4000));
    ASSERT_EQ(fm.op(0, 1).att, 0) << c.mode;
    const int end = *std::max_element(peaks.end() - 100, peaks.end());
    if (c.loud) {
      EXPECT_GE(end, 250) << "mode " << c.mode;
    } else {
      EXPECT_LE(end, 1) << "mode " << c.mode;
    }
  }
}

TEST(Ym2612Core, SsgEgRepeatHoldsThePhaseUntilTheAttackPassesHalfway) {
  // Modes 8 and 12 restart the phase every sample while the attenuation is at
  // $200 or beyond, attack included; other modes leave it running.
  for (unsigned mode : {0u, 8u, 10u, 12u}) {
    Fm fm;
    four_sample_carrier(fm, 0);
    fm.opreg(0, 1, 0x50, 22);
    fm.opreg(0, 1, 0x90, uint8_t(mode));
    fm.key(0, 1);
    fm.core.clock();
    const uint32_t inc = fm.op(0, 1).inc;
    const bool holds = mode == 8 || mode == 12;
    int held = 0;
    uint32_t expect = inc;  // after the key-on sample
    while (fm.op(0, 1).att >= 0x200) {
      fm.core.clock();
      expect = (fm.op(0, 1).att >= 0x200 && holds) ? inc : (expect + inc) & 0xFFFFF;
      ASSERT_EQ(fm.op(0, 1).phase, expect) << "mode " << mode << " sample " << held;
      ++held;
    }
    EXPECT_GE(held, 9) << mode;
    for (int i = 0; i < 8; ++i) {
      fm.core.clock();
      expect = (expect + inc) & 0xFFFFF;
      ASSERT_EQ(fm.op(0, 1).phase, expect) << "mode " << mode << " after the hold";
    }
  }
}

// --- LFO ---------------------------------------------------------------------------

TEST(Ym2612Core, LfoRatesMeasureAsTheTable) {
  const int samples_per_step[8] = {108, 77, 71, 67, 62, 44, 8, 5};
  for (unsigned rate = 0; rate < 8; ++rate) {
    Fm fm;
    four_sample_carrier(fm, 0);
    fm.opreg(0, 1, 0x60, 0x80);  // AM on
    fm.chreg(0, 0xB4, 0xC0 | (3 << 4));
    fm.key(0, 1);
    fm.reg(0x22, uint8_t(8 | rate));
    const size_t period = size_t(128 * samples_per_step[rate]);
    const auto peaks = peaks4(fm.run(0, period * 3 + 64));
    // Loudest plateaus start once per LFO cycle; measure their spacing.
    const int top = *std::max_element(peaks.begin(), peaks.end());
    std::vector<size_t> starts;
    for (size_t i = 1; i < peaks.size(); ++i)
      if (peaks[i] == top && peaks[i - 1] != top) starts.push_back(i * 4);
    ASSERT_GE(starts.size(), 2u) << rate;
    for (size_t i = 1; i < starts.size(); ++i)
      EXPECT_NEAR(double(starts[i] - starts[i - 1]), double(period), 4.0) << "rate " << rate;
    // Depth at AMS 3: 11.8 dB between loudest and quietest.
    const int bottom = *std::min_element(peaks.begin() + 8, peaks.end());
    EXPECT_NEAR(20.0 * std::log10(double(top) / bottom), 11.8, 0.6) << rate;
  }
}

TEST(Ym2612Core, TremoloDepthPerAms) {
  const double db[4] = {0.0, 1.4, 5.9, 11.8};
  for (unsigned ams = 0; ams < 4; ++ams) {
    Fm fm;
    four_sample_carrier(fm, 0);
    fm.opreg(0, 1, 0x60, 0x80);
    fm.chreg(0, 0xB4, uint8_t(0xC0 | (ams << 4)));
    fm.key(0, 1);
    fm.reg(0x22, 8 | 6);
    const auto peaks = peaks4(fm.run(0, 128 * 8 * 2 + 64));
    const int top = *std::max_element(peaks.begin() + 4, peaks.end());
    const int bottom = *std::min_element(peaks.begin() + 4, peaks.end());
    EXPECT_NEAR(20.0 * std::log10(double(top) / bottom), db[ams], 0.4) << "ams " << ams;
  }
}

TEST(Ym2612Core, StoppedLfoHoldsTheTremoloAtItsDeepest) {
  struct Case {
    unsigned ams;
    double db;
  };
  const Case cases[] = {{1, 1.4}, {2, 5.9}, {3, 11.8}};
  for (const Case& c : cases) {
    int level[2];
    for (int am = 0; am < 2; ++am) {
      Fm fm;
      four_sample_carrier(fm, 0);
      fm.opreg(0, 1, 0x60, uint8_t(am << 7));
      fm.chreg(0, 0xB4, uint8_t(0xC0 | (c.ams << 4)));
      fm.key(0, 1);
      const auto peaks = peaks4(fm.run(0, 400));
      level[am] = *std::max_element(peaks.begin() + 4, peaks.end());
    }
    EXPECT_NEAR(20.0 * std::log10(double(level[0]) / level[1]), c.db, 0.2) << "ams " << c.ams;
  }
}

TEST(Ym2612Core, TremoloStartsDeepestWhenTheLfoStarts) {
  Fm fm;
  four_sample_carrier(fm, 0);
  fm.opreg(0, 1, 0x60, 0x80);
  fm.chreg(0, 0xB4, 0xC0 | (3 << 4));
  fm.key(0, 1);
  const int stopped = peaks4(fm.run(0, 64)).back();
  fm.reg(0x22, 8 | 6);  // 8 samples per LFO step: half a cycle is 128 peak windows
  const auto peaks = peaks4(fm.run(0, 128 * 8));
  EXPECT_EQ(peaks[0], stopped);
  for (size_t i = 1; i < 127; ++i) ASSERT_GE(peaks[i], peaks[i - 1]) << i;
  EXPECT_GE(peaks[127], 250);  // no tremolo at the middle of the cycle
  for (size_t i = 130; i < peaks.size(); ++i) ASSERT_LE(peaks[i], peaks[i - 1]) << i;
  EXPECT_LE(peaks.back(), stopped + 2);
}

TEST(Ym2612Core, SsgKeyOffReleasesFromTheHeardLevel) {
  for (unsigned mode : {8u, 12u, 13u}) {
    Fm fm;
    four_sample_carrier(fm, 0);
    fm.opreg(0, 1, 0x60, 19);
    fm.opreg(0, 1, 0x80, 0xF8);
    fm.opreg(0, 1, 0x90, uint8_t(mode));
    fm.key(0, 1);
    const auto before = peaks4(fm.run(0, mode == 13 ? 2400 : 700));
    fm.key(0, 0);
    const auto after = peaks4(fm.run(0, 8));
    // Release starts where the output was: no jump at the key-off.
    EXPECT_NEAR(after[0], before.back(), before.back() / 8 + 2) << mode;
  }
}

TEST(Ym2612Core, VibratoDepthMeasuresAsTheTable) {
  const double cents[8] = {0, 3.4, 6.7, 10, 14, 20, 40, 80};
  for (unsigned pms = 1; pms < 8; ++pms) {
    Fm fm;
    fm.sine(0, 1, 7, 0x400);  // 3.3 kHz, 16 samples per cycle
    fm.chreg(0, 0xB4, uint8_t(0xC0 | pms));
    fm.key(0, 1);
    fm.reg(0x22, 8);  // slowest rate: 432 samples per vibrato step
    const auto s = fm.run(0, 128 * 108 + 64);
    double lo = 1e9, hi = 0;
    for (size_t w = 0; w + 432 <= s.size(); w += 108) {
      const double f = frequency(s, w + 1, w + 432);
      lo = std::min(lo, f);
      hi = std::max(hi, f);
    }
    const double centre = 0x400 * 128 / 2.0 * kRate / 1048576.0;
    const double up = 1200.0 * std::log2(hi / centre), down = 1200.0 * std::log2(centre / lo);
    EXPECT_NEAR(up, cents[pms], cents[pms] * 0.1 + 0.3) << "pms " << pms;
    EXPECT_NEAR(down, cents[pms], cents[pms] * 0.1 + 0.3) << "pms " << pms;
  }
}

TEST(Ym2612Core, LfoOffMeansNoModulation) {
  Fm fm;
  four_sample_carrier(fm, 0);
  fm.opreg(0, 1, 0x60, 0x80);
  fm.chreg(0, 0xB4, 0xC0 | (3 << 4) | 7);
  fm.key(0, 1);
  const auto peaks = peaks4(fm.run(0, 20000));
  EXPECT_EQ(*std::min_element(peaks.begin() + 4, peaks.end()), *std::max_element(peaks.begin() + 4, peaks.end()));
}

// --- Channel 3, DAC, output routing ---------------------------------------------------

TEST(Ym2612Core, Channel3SpecialModeGivesOperatorsTheirOwnPitch) {
  struct Case {
    int sn;
    uint32_t lo_reg, hi_reg;
  };
  const Case cases[] = {{1, 0xA9, 0xAD}, {2, 0xAA, 0xAE}, {3, 0xA8, 0xAC}};
  for (const Case& c : cases) {
    for (int special = 0; special < 2; ++special) {
      Fm fm;
      fm.sine(2, c.sn, 4, 0x43B);  // 440 Hz on the channel registers
      fm.reg(c.hi_reg, uint8_t((5 << 3) | (0x43B >> 8)));
      fm.reg(c.lo_reg, uint8_t(0x43B & 0xFF));  // 880 Hz on the special register
      fm.reg(0x27, special ? 0x40 : 0x00);
      fm.key(2, 0xF);
      const double f = frequency(fm.run(2, 13000));
      EXPECT_NEAR(f, special ? 880.0 : 440.0, 4.0) << "S" << c.sn << " special " << special;
    }
  }
  // S4 keeps the channel frequency in special mode.
  Fm fm;
  fm.sine(2, 4, 4, 0x43B);
  fm.reg(0xAD, 5 << 3);
  fm.reg(0xA9, 0x3B);
  fm.reg(0x27, 0x40);
  fm.key(2, 0xF);
  EXPECT_NEAR(frequency(fm.run(2, 13000)), 440.0, 3.0);
}

TEST(Ym2612Core, FrequencyHighByteIsLatchedUntilTheLowWrite) {
  Fm fm;
  fm.sine(0, 1, 4, 0x43B);
  fm.key(0, 1);
  fm.chreg(0, 0xA4, uint8_t((5 << 3) | 4));  // not yet applied
  EXPECT_NEAR(frequency(fm.run(0, 13000)), 440.0, 3.0);
  fm.chreg(0, 0xA0, 0x3B);
  EXPECT_NEAR(frequency(fm.run(0, 13000)), 880.0, 5.0);
}

TEST(Ym2612Core, DacRampComesOutAsWritten) {
  Fm fm;
  fm.reg(0x2B, 0x80);
  EXPECT_TRUE(fm.core.dac_enabled());
  for (int v = 0; v < 256; ++v) {
    for (int low = 0; low < 2; ++low) {
      fm.reg(0x2C, uint8_t(low << 3));
      fm.reg(0x2A, uint8_t(v));
      fm.core.clock();
      ASSERT_EQ(fm.core.dac_output(), v * 2 + low - 256);
    }
  }
  fm.reg(0x2B, 0x00);
  EXPECT_FALSE(fm.core.dac_enabled());
}

TEST(Ym2612Core, PanAndGlobalRegistersOnlyInPartOne) {
  Fm fm;
  EXPECT_TRUE(fm.core.left_enabled(3));
  EXPECT_TRUE(fm.core.right_enabled(3));
  fm.chreg(3, 0xB4, 0x80);
  fm.core.clock();
  EXPECT_TRUE(fm.core.left_enabled(3));
  EXPECT_FALSE(fm.core.right_enabled(3));
  fm.reg(0x12B, 0x80);  // $2B in part II: no such register
  EXPECT_FALSE(fm.core.dac_enabled());
}

// --- State blob ------------------------------------------------------------------------

// A busy chip: several voices, LFO, SSG-EG, channel-3 mode, mid-note.
void busy_chip(Fm& fm) {
  for (int ch = 0; ch < 6; ++ch) {
    fm.sine(ch, 1 + ch % 4, unsigned(2 + ch % 5), unsigned(0x300 + 0x55 * ch));
    fm.chreg(ch, 0xB0, uint8_t(ch | ((ch % 7) << 3)));
    fm.chreg(ch, 0xB4, uint8_t(0xC0 | (ch & 3) << 4 | ch));
    for (int s = 1; s <= 4; ++s) {
      fm.opreg(ch, s, 0x40, uint8_t(10 * s));
      fm.opreg(ch, s, 0x50, uint8_t(0x40 * (s & 3) | (20 + s)));
      fm.opreg(ch, s, 0x60, uint8_t(0x80 | (8 + s)));
      fm.opreg(ch, s, 0x70, uint8_t(4 + s));
      fm.opreg(ch, s, 0x80, uint8_t(0x47));
    }
  }
  fm.opreg(1, 2, 0x90, 0x0A);
  fm.reg(0x22, 0x0D);
  fm.reg(0x27, 0x40);
  fm.reg(0xA9, 0x80);
  for (int ch = 0; ch < 6; ++ch) fm.key(ch, 0xF);
  fm.run(0, 5000);
}

std::vector<int> all_outputs(Fm& fm, size_t n) {
  std::vector<int> v;
  for (size_t i = 0; i < n; ++i) {
    fm.core.clock();
    for (int ch = 0; ch < 6; ++ch) v.push_back(fm.core.channel_output(ch));
  }
  return v;
}

TEST(Ym2612Core, StateBlobRoundTripsMidNote) {
  Fm a;
  busy_chip(a);
  const std::vector<uint8_t> blob = a.core.save_state();
  ASSERT_LE(blob.size(), opn2::kMaxStateBytes);
  EXPECT_EQ(blob, a.core.save_state());  // stable
  const auto expect = all_outputs(a, 20000);
  Fm b;
  ASSERT_TRUE(b.core.load_state(blob.data(), blob.size()));
  EXPECT_EQ(all_outputs(b, 20000), expect);
  EXPECT_EQ(a.core.save_state(), b.core.save_state());
}

TEST(Ym2612Core, EnvelopeCounterWrapsAfterALoad) {
  Fm a;
  while (a.core.state().eg_counter != 4095) a.core.clock();
  const std::vector<uint8_t> blob = a.core.save_state();
  Fm b;
  ASSERT_TRUE(b.core.load_state(blob.data(), blob.size()));
  EXPECT_EQ(b.core.state().eg_counter, 4095);
  for (int i = 0; i < 3 && b.core.state().eg_counter == 4095; ++i) b.core.clock();
  EXPECT_EQ(b.core.state().eg_counter, 0);
}

TEST(Ym2612Core, DamagedBlobIsRefusedAndChangesNothing) {
  Fm src;
  busy_chip(src);
  const std::vector<uint8_t> good = src.core.save_state();
  auto fix_checksum = [](std::vector<uint8_t>& b) {
    uint32_t h = 2166136261u;
    for (size_t i = 12; i + 4 < b.size(); ++i) h = (h ^ b[i]) * 16777619u;
    std::memcpy(b.data() + b.size() - 4, &h, 4);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> blob;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"truncated", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  cases.push_back({"longer", good});
  cases.back().blob.push_back(0);
  cases.push_back({"magic", good});
  cases.back().blob[0] ^= 1;
  cases.push_back({"version", good});
  cases.back().blob[4] ^= 1;
  cases.push_back({"checksum", good});
  cases.back().blob[100] ^= 1;
  cases.push_back({"address out of range", good});  // the latch follows the register file
  cases.back().blob[12 + 0x200 + 1] = 0x02;
  fix_checksum(cases.back().blob);
  cases.push_back({"previous version", good});
  cases.back().blob[4] = 1;
  cases.push_back({"envelope counter out of range", good});  // after the LFO and envelope-clock bytes
  {
    constexpr size_t kCounterAt = 12 + 0x200 + 2 + 1 + 1 + 3 * 3 + 5;
    uint32_t saved;
    std::memcpy(&saved, good.data() + kCounterAt, 4);
    ASSERT_EQ(saved, src.core.state().eg_counter);
    const uint32_t bad = 4096;
    std::memcpy(cases.back().blob.data() + kCounterAt, &bad, 4);
    fix_checksum(cases.back().blob);
  }
  cases.push_back({"attenuation out of range", good});  // last operator's att
  cases.back().blob[good.size() - 4 - 5] = 0x04;
  fix_checksum(cases.back().blob);
  for (const Case& c : cases) {
    Fm a, b;
    busy_chip(a);
    busy_chip(b);
    EXPECT_FALSE(a.core.load_state(c.blob.data(), c.blob.size())) << c.what;
    EXPECT_EQ(all_outputs(a, 3000), all_outputs(b, 3000)) << c.what;
  }
  EXPECT_FALSE(src.core.load_state(nullptr, 0));
}

}  // namespace
