// The descriptor-list tile fill: the level from actor_column_bias (bounds,
// D0's upper word), the frame number stored before the clear, the first tile
// word from the first descriptor, the three layouts with the block writer
// run twice (the last run entered by the call whose return address is the
// writer's own entry), the 16-bit increment carrying into the attribute
// bits; charges with spans allowed and refused; each case also against the
// reference listing on the interpreter.
#include <gtest/gtest.h>

#include <algorithm>

#include "view_fixture.h"

namespace {

using namespace view_fixture;

constexpr uint32_t kFrameBytes = 0x0057C8;  // level -> frame number
constexpr uint32_t kFrames = 0x0E0000;      // the descriptor's frame table (ROM)
constexpr uint32_t kRecords = 0x0E1000;     // frame records, $20 apart
constexpr uint32_t kBlock = 0xFF9100;       // the descriptor's data block (work RAM)
constexpr uint32_t kPartOffset = 0x10;      // k: part record R = E + 8 + k
constexpr uint32_t kEntryOffset = 0x40;     // long +2 of R: the pattern entry at block + $40 + 4

struct Fill {
  int16_t offset = 0;
  uint16_t pattern = 0x0120;        // descriptor word +8
  uint16_t pattern_offset = 5;      // the data block's word
  uint16_t attributes = 0, layout = 0;
  uint16_t select = 0;
};

uint16_t frame_of(int level) { return uint16_t(0x10 + level); }
uint32_t record_of(int level) { return kRecords + 0x20 * uint32_t(level); }

void fill_setup(const Fill& f) {
  machine();
  windows();
  for (int i = 0; i < 5; i++) gb_rom16(kFrameBytes + 2 * i, uint16_t(frame_of(2 * i) << 8 | frame_of(2 * i + 1)));
  gb_ram32(gram::descriptor_list, kBlock);
  gb_ram32(gram::descriptor_list + 4, kFrames);
  gb_ram16(gram::descriptor_list + 8, f.pattern);
  gb_ram32(gram::descriptor_list + 10, 0xDEADBEEF);  // the second record is not read
  for (int level = 0; level <= 8; level++) {
    const uint32_t e = record_of(level);
    gb_rom32(kFrames + 4 * frame_of(level), e);
    gb_rom16(e, kPartOffset);
    gb_rom16(e + 6, f.attributes);
    gb_rom16(e + 8, f.layout);
    gb_rom32(e + 8 + kPartOffset + 2, kEntryOffset);
  }
  gb_ram16(kBlock + kEntryOffset + 4, f.pattern_offset);
  gb_ram16(gram::actor_column_bias, uint16_t(f.offset));
  gb_ram16(gram::view_tile_select, f.select);
  gb_ram16(gram::view_frame_code, 0xBEEF);
  g_cpu.D[0] = 0xDDDD0000u;
}

// The image: columns 2-5 then 9-6 (left half and its mirror), 2-9 (whole) or
// 9-2 (whole, bit 11 of T set), four consecutive words down each.
Window filled(uint16_t t, uint16_t layout, uint32_t tile_base_row = 7) {
  Window w = blank_window();
  auto column = [&](int c, uint16_t first) {
    for (int r = 0; r < 4; r++) w[tile_base_row + r][size_t(c)] = uint16_t(first + r);
  };
  if (layout == 0) {
    for (int i = 0; i < 4; i++) column(2 + i, uint16_t(t + 4 * i));
    for (int i = 0; i < 4; i++) column(9 - i, uint16_t((t ^ 0x0800) + 4 * i));
  } else {
    for (int i = 0; i < 8; i++) column((t & 0x0800) ? 9 - i : 2 + i, uint16_t(t + 4 * i));
  }
  return w;
}

uint32_t s_seen_d0;
void fill_double() { s_seen_d0 = g_cpu.D[0]; glue_charge(16); }

// floor((offset + 36) / 8) bounded to 0-8, as a word; a bound replaces the
// whole register.
TEST(FillLevel, OffsetsToLevels) {
  setup_bench();
  struct Case {
    int16_t offset;
    uint32_t d0;  // D0 handed to the fill
    uint32_t cycles;
  };
  const Case cases[] = {
      {0, 0xDDDD0004, 74},       {-4, 0xDDDD0004, 74},     {-28, 0xDDDD0001, 74},   {-24, 0xDDDD0001, 74},
      {20, 0xDDDD0007, 74},      {24, 0xDDDD0007, 74},     {27, 0xDDDD0007, 74},    {-32, 0xDDDD0000, 74},
      {-36, 0xDDDD0000, 74},     {-37, 0x00000000, 78},    {-128, 0x00000000, 78},  {28, 0x00000008, 78},
      {124, 0x00000008, 78},     {0x7FF8, 0x00000000, 78},  // offset + 36 wraps at 16 bits: negative
  };
  for (const Case& c : cases) {
    gb_reset();
    Fill f;
    f.offset = c.offset;
    fill_setup(f);
    gb_override(0x00AEC2, fill_double);
    ASSERT_EQ(gb_call(0x00AEA6, GB_TRANSLATED), 0);
    EXPECT_EQ(s_seen_d0, c.d0) << c.offset;
    EXPECT_EQ(gb_cycles(), c.cycles + 16) << c.offset;  // and the double's RTS
    EXPECT_EQ(gb_insns(), (c.cycles == 74 ? 8u : 9u) + 1 + 1) << c.offset;
  }
}

TEST(FillLevel, FrameNumberOfTheLevel) {
  setup_bench();
  for (int16_t offset : {int16_t(-100), int16_t(-24), int16_t(0), int16_t(4), int16_t(100)}) {
    gb_reset();
    Fill f;
    f.offset = offset;
    auto setup = [&] { fill_setup(f); };
    setup();
    ASSERT_EQ(gb_call(0x00AEA6, GB_TRANSLATED), 0);
    const int level = std::clamp((offset + 36) >> 3, 0, 8);
    EXPECT_EQ(r16(gram::view_frame_code), frame_of(level)) << offset;
    EXPECT_EQ(gb_differential(0x00AEA6, setup), "") << offset;
  }
}

uint16_t s_code_at_clear;
void clear_watch() {
  s_code_at_clear = r16(gram::view_frame_code);
  func_00A8E8();
}

TEST(Fill, Layouts) {
  setup_bench();
  struct Case {
    const char* what;
    Fill f;
    uint16_t t;
    uint32_t a0;  // from the buffer base, after the second block
    uint16_t d5, d6;
    uint32_t layout_cycles, layout_insns;
  };
  auto with = [](auto g) { Fill f; g(f); return f; };
  const Case cases[] = {
      {"half and mirror", with([](Fill&) {}), 0x8125, 0xB2, 0x62, 0x8925 + 16, 64, 7},
      {"half and mirror, T with bit 11", with([](Fill& f) { f.attributes = 0x0800; }), 0x8925, 0xB2, 0x62,
       0x8125 + 16, 64, 7},
      {"whole", with([](Fill& f) { f.layout = 1; }), 0x8125, 0xBC, 0x5E, 0x8125 + 32, 56, 5},
      {"whole, mirrored", with([](Fill& f) { f.layout = 0x8000; f.attributes = 0x0800; }), 0x8925, 0xAA, 0x62,
       0x8925 + 32, 54, 5},
      {"player 2, palette line 2", with([](Fill& f) { f.select = 2; f.layout = 1; }), 0xC125, 0xBC, 0x5E,
       0xC125 + 32, 56, 5},
      {"attributes and palette ORed", with([](Fill& f) { f.select = 1; f.attributes = 0x2001; }), 0xA125, 0xB2,
       0x62, 0xA925 + 16, 64, 7},
      {"the increment carries into bit 11", with([](Fill& f) { f.pattern = 0x07F0; f.pattern_offset = 0x0E; }),
       0x87FE, 0xB2, 0x62, 0x8FFE + 16, 64, 7},
  };
  for (const Case& c : cases) {
    for (bool refused : {false, true}) {
      gb_reset();
      auto setup = [&] { fill_setup(c.f); };
      setup();
      gb_override(0x00A8E8, clear_watch);
      if (refused) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x00AEC0, GB_TRANSLATED), 0) << c.what;
      gb_allow_spans();
      const uint32_t base = c.f.select ? kBuffer2 : kBuffer1;
      EXPECT_EQ(window(base), filled(c.t, c.f.layout)) << c.what;  // rows 0-6, columns 0-1 and 10-11 blank
      EXPECT_EQ(r8(c.f.select ? gram::view_tile_dirty_p2 : gram::view_tile_dirty), 0xFF) << c.what;
      EXPECT_EQ(r16(gram::view_frame_code), frame_of(4)) << c.what;
      EXPECT_EQ(s_code_at_clear, frame_of(4)) << c.what;  // stored before the clear
      EXPECT_EQ(gb_entry_count(0x00AF58), 2u) << c.what;
      // Registers after the second block.
      EXPECT_EQ(uint16_t(g_cpu.D[3]), c.t) << c.what;
      EXPECT_EQ(uint16_t(g_cpu.D[4]), 0x0018) << c.what;
      EXPECT_EQ(uint16_t(g_cpu.D[5]), c.d5) << c.what;
      EXPECT_EQ(uint16_t(g_cpu.D[6]), c.d6) << c.what;
      EXPECT_EQ(g_cpu.A[0], base + c.a0) << c.what;
      EXPECT_EQ(g_cpu.A[1], kBlock + kEntryOffset + 4) << c.what;
      EXPECT_EQ(g_cpu.A[2], record_of(4) + 8 + kPartOffset) << c.what;
      EXPECT_EQ(uint16_t(g_cpu.D[0]), c.f.pattern_offset) << c.what;
      EXPECT_EQ(g_cpu.D[1], uint32_t(c.f.attributes) << 16 | c.f.layout) << c.what;
      EXPECT_EQ(g_cpu.A[7], kSp) << c.what;
      // 4 + 320 + the layout's + 2 x 368, and the clear's.
      const uint32_t clear = c.f.select ? 732 : 714;
      EXPECT_EQ(gb_cycles(), 4 + 320 + c.layout_cycles + 2 * 368 + clear) << c.what;
      EXPECT_EQ(gb_insns(), 1 + 33 + c.layout_insns + 2 * 53 + (c.f.select ? 25 : 23) + 1) << c.what;
      if (!refused) {
        EXPECT_EQ(gb_differential(0x00AEC0, setup), "") << c.what;
      }
    }
  }
}

// The whole chain from the offset, each layout, against the listing.
TEST(Fill, FromTheOffset) {
  setup_bench();
  for (uint16_t layout : {uint16_t(0), uint16_t(1)}) {
    for (uint16_t attributes : {uint16_t(0), uint16_t(0x0800)}) {
      gb_reset();
      Fill f;
      f.offset = -24;
      f.layout = layout;
      f.attributes = attributes;
      auto setup = [&] { fill_setup(f); };
      setup();
      ASSERT_EQ(gb_call(0x00AEA6, GB_TRANSLATED), 0);
      EXPECT_EQ(window(kBuffer1), filled(uint16_t(0x8125 | attributes), layout));
      EXPECT_EQ(r16(gram::view_frame_code), frame_of(1));
      EXPECT_EQ(gb_cycles(), 74 + 320 + (layout ? (attributes ? 54 : 56) : 64) + 2 * 368 + 714);
      EXPECT_EQ(gb_differential(0x00AEA6, setup), "") << layout << " " << attributes;
    }
  }
}

// The block writer alone: 16 words, D6 + 16, A0 moved by 4 x (4 x D4 - D5).
TEST(Fill, BlockWriter) {
  setup_bench();
  for (uint16_t step : {uint16_t(0x5E), uint16_t(0x62)}) {
    gb_reset();
    auto setup = [&] {
      machine();
      windows();
      g_cpu.A[0] = cell(kBuffer1, 7, 5);
      g_cpu.D[4] = 0x0018;
      g_cpu.D[5] = step;
      g_cpu.D[6] = 0x1234FFFE;
    };
    setup();
    ASSERT_EQ(gb_call(0x00AF58, GB_TRANSLATED), 0);
    EXPECT_EQ(r16(cell(kBuffer1, 7, 5)), 0xFFFE);
    EXPECT_EQ(r16(cell(kBuffer1, 9, 5)), 0x0000);  // the word wraps, the upper half stays
    EXPECT_EQ(r16(cell(kBuffer1, 10, step == 0x5E ? 8 : 2)), 0x000D);
    EXPECT_EQ(g_cpu.D[6], 0x1234000Eu);
    EXPECT_EQ(g_cpu.A[0], cell(kBuffer1, 7, 5) + 4 * (4 * 0x18 - step));
    EXPECT_EQ(gb_cycles(), 368u);
    EXPECT_EQ(gb_insns(), 53u + 1);
    EXPECT_EQ(gb_differential(0x00AF58, setup), "") << step;
  }
}

}  // namespace
