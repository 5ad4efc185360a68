// YM2612 slots: frame production, the output stage and filter, and slot 0's
// saved form.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "runtime/ym2612.h"

namespace {

// Register write through the slot's ports.
void ym_reg(int slot, uint32_t addr, uint8_t v) {
  // Bit 8 of the address picks the register bank: 0x1B6 becomes address 0xB6 on port 2 and data on
  // port 3, while 0x2B uses ports 0 and 1.
  const uint8_t part = uint8_t(addr >> 8);
  ym2612_write(slot, uint8_t(part * 2), uint8_t(addr));
  ym2612_write(slot, uint8_t(part * 2 + 1), v);
}

// A sine note on channel 1 (algorithm 7, S1 only), keyed on.
void ym_note(int slot, unsigned block, unsigned fnum) {
  ym_reg(slot, 0xB0, 7);
  ym_reg(slot, 0xB4, 0xC0);
  ym_reg(slot, 0x30, 1);
  ym_reg(slot, 0x40, 0);
  ym_reg(slot, 0x50, 31);
  ym_reg(slot, 0x80, 0x0F);
  // Total level 127 mutes the other three operators, which algorithm 7 would otherwise add to the
  // output.
  for (uint32_t off : {0x4u, 0x8u, 0xCu}) ym_reg(slot, 0x40 + off, 127);
  // The high byte goes first because the chip latches it until the low byte is written. Block 4
  // with fnum 0x43B gives 0x24 here, then 0x3B.
  ym_reg(slot, 0xA4, uint8_t((block << 3) | (fnum >> 8)));
  ym_reg(slot, 0xA0, uint8_t(fnum));
  ym_reg(slot, 0x28, 0xF0);
}

struct Ym2612Slot : ::testing::Test {
  void SetUp() override {
    ym2612_init_chip(0);
    ym2612_init_chip(1);
  }
  static YmChip& slot(int i) { return *ym2612_chip(i); }
  // Setting both counters to zero makes the next frame land at index 0. The chip's clock remainder
  // and filter history are left alone.
  static void consume(int i) { slot(i).produced = slot(i).consumed = 0; }
  // Returns the frames from consumed up to produced as interleaved left and right samples, without
  // consuming them.
  static std::vector<int16_t> frames(int i, bool filtered) {
    const YmChip& c = slot(i);
    std::vector<int16_t> v;
    for (uint64_t f = c.consumed; f < c.produced; ++f) {
      v.push_back(filtered ? c.filtered[f][0] : c.raw[f][0]);
      v.push_back(filtered ? c.filtered[f][1] : c.raw[f][1]);
    }
    return v;
  }
};

TEST_F(Ym2612Slot, SlotsOutsideTheRangeAreIgnored) {
  EXPECT_EQ(ym2612_chip(2), nullptr);
  EXPECT_EQ(ym2612_chip(-1), nullptr);
  ym2612_init_chip(2);
  ym2612_emit_samples(2, 10);
  ym2612_advance_chip(5, 5000);
  ym2612_write(3, 0, 0x28);
  EXPECT_EQ(slot(0).index, 0);
  EXPECT_EQ(slot(1).index, 1);
  // The 16 saved bytes after the clock remainder are the filter state.
  const YmChip& c = slot(0);
  EXPECT_EQ(reinterpret_cast<const char*>(c.filter_x) - reinterpret_cast<const char*>(&c.clock_remainder), 4);
  EXPECT_EQ(reinterpret_cast<const char*>(c.filter_y) - reinterpret_cast<const char*>(&c.clock_remainder), 12);
}

TEST_F(Ym2612Slot, BufferHoldsAtMost8192Frames) {
  ym2612_emit_samples(0, 10000);
  // Frames beyond the capacity are dropped rather than wrapped, so a full buffer takes nothing
  // more until the counters are reset.
  EXPECT_EQ(slot(0).produced, 8192u);
  ym2612_emit_samples(0, 10);
  EXPECT_EQ(slot(0).produced, 8192u);
  consume(0);
  ym2612_emit_samples(0, 10);
  EXPECT_EQ(slot(0).produced, 10u);
}

TEST_F(Ym2612Slot, OneFramePer1008MasterClocks) {
  struct Step {
    uint32_t clocks;
    uint64_t produced;
    uint32_t remainder;
  };
  // Clocks left over carry into the next call. 896040 is 888 * 1008 + 936, so it adds 888 frames
  // and keeps 936; the last 72 clocks complete one more.
  const Step steps[] = {{1007, 0, 1007}, {1, 1, 0}, {2016, 3, 0}, {896040, 3 + 888, 936}, {72, 3 + 889, 0}};
  for (const Step& s : steps) {
    ym2612_advance_chip(0, s.clocks);
    EXPECT_EQ(slot(0).produced, s.produced) << s.clocks;
    EXPECT_EQ(slot(0).clock_remainder, s.remainder) << s.clocks;
  }
}

TEST_F(Ym2612Slot, OutputStageAppliesLadderPanAndScale) {
  // Silence: every enabled channel contributes its ladder step of +4.
  ym2612_emit_samples(0, 1);
  // The order of the integer divisions matters because each one truncates: 196608 / 390 = 504, 504
  // * 195 = 98280, and 98280 / 256 = 383.
  const int32_t silent = 6 * 4 * 8192 / 390 * 195 / 256;
  EXPECT_EQ(slot(0).raw[0][0], silent);
  EXPECT_EQ(slot(0).raw[0][1], silent);
  // DAC on channel 6 routed left only.
  ym_reg(0, 0x1B6, 0x80);
  ym_reg(0, 0x2B, 0x80);
  consume(0);
  for (int v : {0x00, 0x40, 0x80, 0xC0, 0xFF}) {
    ym_reg(0, 0x2A, uint8_t(v));
    ym2612_emit_samples(0, 1);
    // The DAC byte is centred on 0x80 and doubled, then moved away from zero by the ladder, -3
    // below zero and +4 from zero up. For v = 0 that is -256 - 3, and with the other five
    // channels' 20 the sum is -239, giving -3823 on the left.
    const int32_t dac = v * 2 - 256;
    const int32_t left = (5 * 4 + (dac < 0 ? dac - 3 : dac + 4)) * 8192 / 390 * 195 / 256;
    // The channel panned away adds nothing on this side, not even its ladder step, so only five
    // steps of 4 remain and the result is 319.
    const int32_t right = 5 * 4 * 8192 / 390 * 195 / 256;
    EXPECT_EQ(slot(0).raw[slot(0).produced - 1][0], left) << v;
    EXPECT_EQ(slot(0).raw[slot(0).produced - 1][1], right) << v;
  }
}

TEST_F(Ym2612Slot, DacRampComesOutOfTheSlotAsWritten) {
  ym_reg(0, 0x2B, 0x80);
  // Starts below the int16_t range so that the first level passes the strict comparison too.
  int prev = -40000;
  for (int v = 0; v < 256; ++v) {
    ym_reg(0, 0x2A, uint8_t(v));
    ym2612_emit_samples(0, 1);
    const int now = slot(0).raw[slot(0).produced - 1][0];
    EXPECT_GT(now, prev) << v;
    prev = now;
  }
}

TEST_F(Ym2612Slot, FilterIsAFirstOrderLowPassWithUnitDcGain) {
  ym_reg(0, 0x2B, 0x80);
  ym_reg(0, 0x2A, 0xFF);
  // 3000 frames of a constant input let the filter settle. The gain is exactly one at rest, since
  // 2 * 9484 = 65536 - 46568.
  ym2612_emit_samples(0, 3000);
  const YmChip& c = slot(0);
  EXPECT_NEAR(c.filtered[2999][0], c.raw[2999][0], 4);  // truncation settles a few steps low
  // Drop to the lowest level: the filtered output falls over several frames.
  ym_reg(0, 0x2A, 0x00);
  // Only the buffer restarts here; the filter still holds the high level, which is what makes the
  // fall visible from index 0.
  consume(0);
  ym2612_emit_samples(0, 4);
  EXPECT_GT(c.filtered[0][0], c.filtered[1][0]);
  EXPECT_GT(c.filtered[1][0], c.raw[1][0]);
  EXPECT_EQ(c.raw[0][0], c.raw[1][0]);
  // y = (46568 y' + 9484 (x + x')) / 65536
  const int64_t y1 = (46568 * int64_t(c.filtered[0][0]) + 9484 * (int64_t(c.raw[1][0]) * 2)) / 65536;
  EXPECT_EQ(c.filtered[1][0], y1);
}

TEST_F(Ym2612Slot, SavedFormRoundTripsMidNote) {
  ym_note(0, 4, 0x43B);
  // Stops 500 clocks into a frame so that the saved remainder is not zero and its loss would shift
  // every later frame.
  ym2612_advance_chip(0, 1008 * 700 + 500);
  consume(0);
  FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  ASSERT_TRUE(ym2612_save_state(f));
  const long size = std::ftell(f);
  ym2612_advance_chip(0, 1008 * 2000);
  const auto expect = frames(0, true);
  const auto expect_raw = frames(0, false);
  // Something else entirely, then load.
  ym2612_init_chip(0);
  ym2612_advance_chip(0, 5000);
  std::rewind(f);
  ASSERT_TRUE(ym2612_load_state(f));
  // The load must read exactly as many bytes as the save wrote, and it also empties the frame
  // buffer.
  EXPECT_EQ(std::ftell(f), size);
  EXPECT_EQ(slot(0).produced, 0u);
  EXPECT_EQ(slot(0).clock_remainder, 500u);
  ym2612_advance_chip(0, 1008 * 2000);
  EXPECT_EQ(frames(0, true), expect);
  EXPECT_EQ(frames(0, false), expect_raw);
  std::fclose(f);
}

TEST_F(Ym2612Slot, DamagedSavedFormChangesNothing) {
  ym_note(0, 4, 0x43B);
  ym2612_advance_chip(0, 1008 * 300 + 17);
  FILE* good = std::tmpfile();
  ASSERT_TRUE(ym2612_save_state(good));
  std::vector<uint8_t> bytes(size_t(std::ftell(good)));
  std::rewind(good);
  ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), good), bytes.size());
  std::fclose(good);

  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  std::vector<Case> cases;
  // The saved form is a four-byte blob length, the blob, the four-byte clock remainder and 16
  // bytes of filter state, so everything outside the blob takes 24 bytes.
  auto with_length = [&](uint32_t len) {
    std::vector<uint8_t> b = bytes;
    std::memcpy(b.data(), &len, 4);
    return b;
  };
  cases.push_back({"length 1,048,577", with_length(1048577)});
  cases.push_back({"length off by one", with_length(uint32_t(bytes.size() - 24 + 1))});
  cases.push_back({"short tail", std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)});
  cases.push_back({"short blob", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 100)});
  cases.push_back({"empty", {}});
  cases.push_back({"remainder 1008", bytes});
  // A valid remainder is 0 to 1007, because 1008 clocks would already have made a frame. The field
  // begins 20 bytes before the end.
  const uint32_t bad_rem = 1008;
  std::memcpy(cases.back().file.data() + bytes.size() - 20, &bad_rem, 4);
  cases.push_back({"damaged blob", bytes});
  // The length and the tail stay valid, so the refusal has to come from the contents of the blob.
  cases.back().file[40] ^= 0x55;

  // The slot as it is now, to compare against after each refused load.
  ym2612_advance_chip(0, 3);
  const uint32_t rem = slot(0).clock_remainder;
  const int32_t fy = slot(0).filter_y[0];
  const auto blob_before = [] {
    std::vector<uint8_t> b;
    ym2612_save_blob(0, &b);
    return b;
  }();
  for (const Case& c : cases) {
    FILE* f = std::tmpfile();
    if (!c.file.empty()) std::fwrite(c.file.data(), 1, c.file.size(), f);
    // A stream must be repositioned between writing and reading, and the load starts at the
    // current position.
    std::rewind(f);
    EXPECT_FALSE(ym2612_load_state(f)) << c.what;
    std::fclose(f);
    std::vector<uint8_t> now;
    ym2612_save_blob(0, &now);
    EXPECT_EQ(now, blob_before) << c.what;
    EXPECT_EQ(slot(0).clock_remainder, rem) << c.what;
    EXPECT_EQ(slot(0).filter_y[0], fy) << c.what;
  }
}

TEST_F(Ym2612Slot, SlotOneIsNeitherSavedNorTouchedByALoad) {
  ym_note(1, 5, 0x300);
  ym2612_advance_chip(1, 1008 * 100);
  std::vector<uint8_t> before;
  ym2612_save_blob(1, &before);
  FILE* f = std::tmpfile();
  ASSERT_TRUE(ym2612_save_state(f));
  std::rewind(f);
  ASSERT_TRUE(ym2612_load_state(f));
  std::fclose(f);
  std::vector<uint8_t> after;
  ym2612_save_blob(1, &after);
  EXPECT_EQ(before, after);
  // A blob loads into either slot.
  ASSERT_TRUE(ym2612_load_blob(0, before.data(), before.size()));
  EXPECT_FALSE(ym2612_load_blob(2, before.data(), before.size()));
}

}  // namespace
