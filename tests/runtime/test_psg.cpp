// PSG slots: write rules, tick rate, tones and noise, the silent-run
// shortcut and the 52-byte saved form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/psg.h"

namespace {

struct PsgSlot : ::testing::Test {
  void SetUp() override {
    psg_init_chip(0);
    psg_init_chip(1);
  }
  static PsgChip& chip(int i) { return *psg_chip(i); }
  static void consume(int i) { chip(i).produced = chip(i).consumed = 0; }
  static void ticks(int i, uint64_t n) { psg_advance_chip(i, uint32_t(n * kPsgMasterPerTick)); }
  // Tone channel c: period and attenuation through latch and data bytes.
  static void tone(int i, unsigned c, unsigned period, unsigned atten) {
    psg_write(i, uint8_t(0x80 | (c << 5) | (period & 15)));
    psg_write(i, uint8_t((period >> 4) & 0x3F));
    psg_write(i, uint8_t(0x90 | (c << 5) | atten));
  }
  static std::vector<int16_t> raw(int i) {
    return std::vector<int16_t>(chip(i).raw + chip(i).consumed, chip(i).raw + chip(i).produced);
  }
  // Everything the chip steps (the saved head without the filter, and the remainder).
  static std::vector<uint8_t> generator_state(int i) {
    std::vector<uint8_t> v(reinterpret_cast<const uint8_t*>(&chip(i)), reinterpret_cast<const uint8_t*>(&chip(i)) + 40);
    const auto* r = reinterpret_cast<const uint8_t*>(&chip(i).clock_remainder);
    v.insert(v.end(), r, r + 4);
    return v;
  }
};

TEST_F(PsgSlot, ResetState) {
  const PsgChip& c = chip(0);
  EXPECT_EQ(c.period[0], 1);
  EXPECT_EQ(c.counter[2], 1);
  EXPECT_EQ(c.atten[3], 15);
  EXPECT_EQ(c.noise_counter, 16);
  EXPECT_EQ(c.noise_shift, 0x8000);
  EXPECT_EQ(c.initialised, 1);
  EXPECT_EQ(psg_chip(2), nullptr);
  psg_init_chip(2);
  psg_advance_chip(2, 1000);
  psg_write(-1, 0x9F);
}

TEST_F(PsgSlot, WriteRules) {
  struct Case {
    std::vector<uint8_t> bytes;
    unsigned field;  // 0-2 period[c], 3-6 atten[c-3], 7 noise control
    unsigned value;
    uint8_t latch;
  };
  const Case cases[] = {
      {{0x8A}, 0, 0x00A, 0},             // latch tone 0, low bits
      {{0x8A, 0x3F}, 0, 0x3FA, 0},       // data byte: high six bits
      {{0xA5, 0x12}, 1, 0x125, 2},       // tone 1
      {{0xC7, 0x01, 0x02}, 2, 0x027, 4},  // second data byte replaces the high bits
      {{0x93}, 3, 3, 1},                 // attenuation 0
      {{0xB0, 0x0C}, 4, 12, 3},          // attenuation 1 via data byte
      {{0xFF, 0x05}, 6, 5, 7},           // noise attenuation via data byte
      {{0xE6}, 7, 6, 6},                 // noise control
      {{0xE0, 0x07}, 7, 7, 6},           // noise control via data byte
  };
  for (const Case& c : cases) {
    psg_init_chip(0);
    for (uint8_t b : c.bytes) psg_write(0, b);
    const PsgChip& p = chip(0);
    const unsigned got = c.field < 3 ? p.period[c.field] : c.field < 7 ? p.atten[c.field - 3] : p.noise_ctrl;
    EXPECT_EQ(got, c.value) << "case starting " << int(c.bytes[0]);
    EXPECT_EQ(p.latch, c.latch) << "case starting " << int(c.bytes[0]);
  }
}

TEST_F(PsgSlot, NoiseLatchResetsTheShiftRegisterEvenWhenUnchanged) {
  psg_write(0, 0xE4);
  psg_write(0, 0xF0);
  ticks(0, 500);
  ASSERT_NE(chip(0).noise_shift, 0x8000);
  psg_write(0, 0xE4);
  EXPECT_EQ(chip(0).noise_shift, 0x8000);
  ticks(0, 500);
  psg_write(0, 0x04);  // data byte with the noise latched
  EXPECT_EQ(chip(0).noise_shift, 0x8000);
}

TEST_F(PsgSlot, TickRate) {
  psg_advance_chip(0, 239);
  EXPECT_EQ(chip(0).produced, 0u);
  EXPECT_EQ(chip(0).clock_remainder, 239u);
  psg_advance_chip(0, 1);
  EXPECT_EQ(chip(0).produced, 1u);
  EXPECT_EQ(chip(0).clock_remainder, 0u);
  psg_advance_chip(0, 896040);
  EXPECT_EQ(chip(0).produced, 1u + 3733);
  EXPECT_EQ(chip(0).clock_remainder, 896040u - 3733 * 240);
}

TEST_F(PsgSlot, SquareWavePeriodIsTwicePeriodTicks) {
  for (unsigned period : {254u, 1u, 0u, 1023u}) {
    psg_init_chip(0);
    tone(0, 0, period, 0);
    ticks(0, 8192);
    const auto s = raw(0);
    std::vector<size_t> rises;
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i] > 0 && s[i - 1] < 0) rises.push_back(i);
    ASSERT_GE(rises.size(), 3u) << period;
    const size_t cycle = 2 * (period ? period : 1);
    for (size_t i = 1; i < rises.size(); ++i) EXPECT_EQ(rises[i] - rises[i - 1], cycle) << period;
    EXPECT_EQ(s[rises[0]], 8191) << period;
    EXPECT_EQ(s[rises[0] - 1], -8191) << period;
  }
}

TEST_F(PsgSlot, SampleIsTheSumOfSignedAmplitudes) {
  tone(0, 0, 100, 0);
  tone(0, 1, 200, 4);
  tone(0, 2, 300, 15);
  psg_write(0, 0xFF);
  ticks(0, 1);
  // tone 0 and 1 flip to 1 on the first tick; tone 2 silent; noise bit 0 -> minus 0.
  EXPECT_EQ(raw(0)[0], 8191 + 3261 + 0 - 0);
  psg_write(0, 0xF0);  // noise loudest, output bit still 0
  ticks(0, 1);
  EXPECT_EQ(raw(0)[1], 8191 + 3261 - 8191);
}

TEST_F(PsgSlot, PeriodicNoiseGivesOnePulsePerSixteenShifts) {
  psg_write(0, 0xE0);  // periodic, rate 0: reload 16, a shift every 32 ticks
  psg_write(0, 0xF0);
  ticks(0, 8192);
  const auto s = raw(0);
  std::vector<size_t> rises;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] > s[i - 1]) rises.push_back(i);
  ASSERT_GE(rises.size(), 3u);
  for (size_t i = 1; i < rises.size(); ++i) EXPECT_EQ(rises[i] - rises[i - 1], 16u * 32u);
}

TEST_F(PsgSlot, WhiteNoiseFollowsTheFeedbackTaps) {
  psg_write(0, 0xE7);  // white, rate 3: follows tone 2's period
  tone(0, 2, 1, 15);
  psg_write(0, 0xF0);
  // Reference register: shift right, bit 0 XOR bit 3 into bit 15, once per two ticks.
  uint16_t reg = 0x8000;
  std::vector<int> expect;
  for (int t = 0; t < 2000; ++t) {
    // the counter first runs down from its reset value 16, then reloads with 1
    if (t >= 15 && (t - 15) % 2 == 0) reg = uint16_t((reg >> 1) | (((reg ^ (reg >> 3)) & 1) << 15));
    expect.push_back(reg & 1);
  }
  ticks(0, 2000);
  const auto s = raw(0);
  for (int t = 0; t < 2000; ++t) ASSERT_EQ(s[size_t(t)] > 0, expect[size_t(t)] == 1) << t;
}

TEST_F(PsgSlot, SilentRunEqualsSteppingTickByTick) {
  struct Case {
    unsigned p0, p1, p2;
    uint8_t noise;
    uint64_t run;
  };
  const Case cases[] = {
      {254, 3, 0, 0x04, 1000}, {1, 0, 7, 0x07, 1000}, {1023, 500, 2, 0x05, 1000},
      {9, 10, 1, 0x07, 8000},  {9, 10, 1, 0x03, 8000}, {17, 33, 0, 0x06, 1},
      {5, 6, 1, 0x07, 37},     {5, 6, 3, 0x04, 4095},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 2; ++i) {
      psg_init_chip(i);
      tone(i, 0, c.p0, 15);
      tone(i, 1, c.p1, 15);
      tone(i, 2, c.p2, 15);
      psg_write(i, uint8_t(0xE0 | c.noise));
      ticks(i, 3);
      consume(i);
    }
    // Slot 1 cannot take the shortcut (a non-zero filter state): it steps tick by tick.
    chip(1).filter_prev_out = 1;
    ticks(0, c.run);
    ticks(1, c.run);
    EXPECT_EQ(chip(0).produced, c.run);
    for (int16_t v : raw(0)) ASSERT_EQ(v, 0);
    EXPECT_EQ(generator_state(0), generator_state(1)) << c.p0 << "/" << int(c.noise) << "/" << c.run;
    // Then an audible write: the same waveform phase.
    for (int i = 0; i < 2; ++i) {
      consume(i);
      psg_write(i, 0x90);
      psg_write(i, 0xB2);
      psg_write(i, 0xD4);
      psg_write(i, 0xF0);
      ticks(i, 3000);
    }
    EXPECT_EQ(raw(0), raw(1)) << c.p0 << "/" << int(c.noise) << "/" << c.run;
  }
}

TEST_F(PsgSlot, FullBufferStopsTheChip) {
  tone(0, 0, 37, 0);
  ticks(0, 8192);
  const auto before = generator_state(0);
  const int16_t last = chip(0).raw[8191];
  psg_advance_chip(0, 240 * 100 + 7);
  EXPECT_EQ(chip(0).produced, 8192u);
  EXPECT_EQ(chip(0).raw[8191], last);
  auto after = generator_state(0);
  EXPECT_EQ(chip(0).clock_remainder, 7u);
  // Only the remainder moved.
  std::memset(after.data() + 40, 0, 4);
  auto expect = before;
  std::memset(expect.data() + 40, 0, 4);
  EXPECT_EQ(after, expect);
}

TEST_F(PsgSlot, FilterIsTheFixedLowPass) {
  tone(0, 0, 1000, 0);
  ticks(0, 3);
  const PsgChip& c = chip(0);
  int64_t y = 0, x = 0;
  for (int i = 0; i < 3; ++i) {
    const int64_t s = c.raw[i];
    y = (60504 * y + 2517 * (s + x)) / 65536;
    x = s;
    EXPECT_EQ(c.filtered[i], y) << i;
  }
}

TEST_F(PsgSlot, SavedFormRoundTripsMidNote) {
  tone(0, 0, 254, 2);
  tone(0, 1, 77, 5);
  psg_write(0, 0xE5);
  psg_write(0, 0xF3);
  psg_advance_chip(0, 240 * 1234 + 99);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(psg_save_state(f));
  EXPECT_EQ(std::ftell(f), long(kPsgSavedSize));
  consume(0);
  ticks(0, 5000);
  const auto expect = raw(0);
  const std::vector<int16_t> expect_f(chip(0).filtered, chip(0).filtered + chip(0).produced);
  psg_init_chip(0);
  ticks(0, 10);
  std::rewind(f);
  ASSERT_TRUE(psg_load_state(f));
  EXPECT_EQ(chip(0).produced, 0u);
  EXPECT_EQ(chip(0).clock_remainder, 99u);
  ticks(0, 5000);
  EXPECT_EQ(raw(0), expect);
  EXPECT_EQ(std::vector<int16_t>(chip(0).filtered, chip(0).filtered + chip(0).produced), expect_f);
  std::fclose(f);
}

TEST_F(PsgSlot, DamagedSavedFormIsRefusedAndChangesNothing) {
  tone(0, 0, 254, 2);
  ticks(0, 100);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(psg_save_state(f));
  std::vector<uint8_t> good(kPsgSavedSize);
  std::rewind(f);
  ASSERT_EQ(std::fread(good.data(), 1, good.size(), f), good.size());
  std::fclose(f);
  struct Case {
    const char* what;
    size_t offset;  // byte to change; SIZE_MAX = cut the file short
    uint8_t value;
  };
  const Case cases[] = {
      {"short", SIZE_MAX, 0},         {"period above 10 bits", 1, 0x04}, {"attenuation 16", 23, 16},
      {"flip-flop 2", 20, 2},         {"noise control 8", 27, 8},        {"latch 8", 36, 8},
      {"remainder 240", 48, 240},
  };
  const auto before = generator_state(0);
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    if (c.offset == SIZE_MAX)
      bytes.resize(51);
    else
      bytes[c.offset] = c.value;
    FILE* g = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), g);
    std::rewind(g);
    EXPECT_FALSE(psg_load_state(g)) << c.what;
    std::fclose(g);
    EXPECT_EQ(generator_state(0), before) << c.what;
  }
}

}  // namespace
