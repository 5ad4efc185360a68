// The view tile window's sprite entries: func_00A796's six entries (positions
// and attributes from the register halves, priority from actor_drawn, palette
// from view_tile_select, the floor tests before and after) followed by the
// window's clear, and func_00AC4C's two entries with their tile block's DMA
// source (flip, block numbers of $80 and up, the floor tested only before);
// charges with spans allowed and refused; each case also against the
// reference listing on the interpreter.
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace {

using namespace view_fixture;

using Entry = std::array<uint16_t, 4>;  // Y, size and link, attributes, X

// ---------------------------------------------------------------- func_00A796

struct Window6 {
  uint32_t d0 = 0x0120'0080, d1 = 0x0098'0050, d2 = 0x0300'0400;
  uint16_t select = 1;
  uint8_t drawn = 0;
  uint16_t index = 0x40, floor = 0x10;
};

void window_entries(const Window6& w) {
  machine(w.index, w.floor);
  windows();
  for (uint32_t k = 0; k < 128; k++) put_entry(slot(k), tagged(0x7000, k));
  gb_ram16(gram::view_tile_select, w.select);
  gb_ram8(gram::actor_drawn, w.drawn);
  gb_ram8(gram::actor_drawn + 1, 0x7F);  // the low byte of the word read is masked off
  gb_ram16(gram::view_draw_origin, 0x1234);
  gb_ram16(gram::view_sprite_word, 0x4321);
  g_cpu.D[0] = w.d0;
  g_cpu.D[1] = w.d1;
  g_cpu.D[2] = w.d2;
}

TEST(WindowEntries, SixEntriesThenTheClear) {
  setup_bench();
  struct Case {
    const char* what;
    Window6 w;
    std::array<Entry, 6> entries;  // slots index - 1 down to index - 6
  };
  Window6 base;
  Window6 drawn = base;
  drawn.drawn = 0xFF;
  Window6 pal2 = base;
  pal2.select = 0xFFFE;
  Window6 pal3 = base;
  pal3.select = 0xFFFF;
  pal3.d2 = 0x8B00'9400;  // bit 15 passed in stays; the palette is ORed over the high word's bits
  Window6 wrap = base;
  wrap.d0 = 0xFFF0'FFF0;
  wrap.d1 = 0x0010'0008;
  const Case cases[] = {
      {"worked", base,
       {{{0x0040, 0x0900, 0x0400, 0x0080}, {0x0040, 0x0900, 0x0406, 0x0098}, {0x0070, 0x0C00, 0x2300, 0x0120},
         {0x0070, 0x0C00, 0x2B00, 0x0140}, {0x0078, 0x0F00, 0x2304, 0x0120}, {0x0078, 0x0F00, 0x2B04, 0x0140}}}},
      {"actor_drawn $FF: bit 15 in all six", drawn,
       {{{0x0040, 0x0900, 0x8400, 0x0080}, {0x0040, 0x0900, 0x8406, 0x0098}, {0x0070, 0x0C00, 0xA300, 0x0120},
         {0x0070, 0x0C00, 0xAB00, 0x0140}, {0x0078, 0x0F00, 0xA304, 0x0120}, {0x0078, 0x0F00, 0xAB04, 0x0140}}}},
      {"$FFFE: palette 2 in entries 3-6 only", pal2,
       {{{0x0040, 0x0900, 0x0400, 0x0080}, {0x0040, 0x0900, 0x0406, 0x0098}, {0x0070, 0x0C00, 0x4300, 0x0120},
         {0x0070, 0x0C00, 0x4B00, 0x0140}, {0x0078, 0x0F00, 0x4304, 0x0120}, {0x0078, 0x0F00, 0x4B04, 0x0140}}}},
      {"$FFFF: palette 3; bit 15 passed in kept", pal3,
       {{{0x0040, 0x0900, 0x9400, 0x0080}, {0x0040, 0x0900, 0x9406, 0x0098}, {0x0070, 0x0C00, 0xEB00, 0x0120},
         {0x0070, 0x0C00, 0xE300, 0x0140}, {0x0078, 0x0F00, 0xEB04, 0x0120}, {0x0078, 0x0F00, 0xE304, 0x0140}}}},
      {"16-bit wrap of positions", wrap,
       {{{0xFFF8, 0x0900, 0x0400, 0xFFF0}, {0xFFF8, 0x0900, 0x0406, 0x0008}, {0xFFE8, 0x0C00, 0x2300, 0xFFF0},
         {0xFFE8, 0x0C00, 0x2B00, 0x0010}, {0xFFF0, 0x0F00, 0x2304, 0xFFF0}, {0xFFF0, 0x0F00, 0x2B04, 0x0010}}}},
  };
  for (const Case& c : cases) {
    gb_reset();
    auto setup = [&] { window_entries(c.w); };
    setup();
    ASSERT_EQ(gb_call(0x00A796, GB_TRANSLATED), 0) << c.what;
    for (uint32_t k = 0; k < 6; k++) EXPECT_EQ(entry(slot(c.w.index - 1 - k)), c.entries[k]) << c.what << " entry " << k + 1;
    EXPECT_EQ(entry(slot(c.w.index)), tagged(0x7000, c.w.index)) << c.what;
    EXPECT_EQ(entry(slot(c.w.index - 7)), tagged(0x7000, c.w.index - 7)) << c.what;
    EXPECT_EQ(r16(gram::sprite_list_index), c.w.index - 6) << c.what;
    EXPECT_EQ(r16(gram::view_draw_origin), uint16_t(c.w.d1 >> 16)) << c.what;
    EXPECT_EQ(r16(gram::view_sprite_word), 0) << c.what;
    // The clear of the window view_tile_select picks (any non-zero: player 2's).
    EXPECT_EQ(window(kBuffer2), blank_window()) << c.what;
    EXPECT_EQ(r8(gram::view_tile_dirty_p2), 0xFF) << c.what;
    EXPECT_EQ(r16(kBuffer1), kFill) << c.what;
    EXPECT_EQ(gb_differential(0x00A796, setup), "") << c.what;
  }
}

// The registers the routine leaves (before the clear's own, which replaces
// D0-D7, A0 and A1): checked through a stand-in clear that only returns.
void clear_double() { glue_charge(16); }

TEST(WindowEntries, RegistersLeft) {
  setup_bench();
  window_entries(Window6{});
  gb_ram8(gram::actor_drawn, 0x80);
  gb_override(0x00A8E8, clear_double);
  ASSERT_EQ(gb_call(0x00A796, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[0], 0x0098'0140u);  // halves swapped: entry 2's X high, entry 6's low
  EXPECT_EQ(g_cpu.D[1], 0x0040'0078u);
  EXPECT_EQ(g_cpu.D[2], 0x8406'AB04u);
  EXPECT_EQ(uint16_t(g_cpu.D[3]), 0x3A);
  EXPECT_EQ(uint16_t(g_cpu.D[4]), 0x8000);
  EXPECT_EQ(uint16_t(g_cpu.D[5]), 0x0F00);
  EXPECT_EQ(uint16_t(g_cpu.D[6]), 0x0120);
  EXPECT_EQ(uint16_t(g_cpu.D[7]), 0x2000);
  EXPECT_EQ(g_cpu.A[0], slot(0x40 - 6));
  EXPECT_EQ(g_cpu.A[7], kSp);
}

// The floor: at or below it nothing is written (origin, word and clear still
// happen); six entries are written whenever the index is above it, and the
// lowered index is stored only when it is not below the floor.
TEST(WindowEntries, FloorTests) {
  setup_bench();
  struct Case {
    uint16_t index, floor;
    bool written;
    uint16_t index_after;
    uint64_t insns;
    uint32_t cycles;  // besides the clear's 714 (player 2's: 732)
  };
  const Case cases[] = {
      {0x10, 0x10, false, 0x10, 10, 120},
      {0x0F, 0x10, false, 0x0F, 10, 120},
      {0x14, 0x10, true, 0x14, 68, 562},  // floor + 4: six entries, two of them below the floor; index kept
      {0x15, 0x10, true, 0x15, 68, 562},  // floor + 5: floor - 1 would be stored, the index is kept
      {0x16, 0x10, true, 0x10, 69, 574},  // floor + 6: the floor itself is stored
      {0x40, 0x10, true, 0x3A, 69, 574},
      {0x03, -4 & 0xFFFF, true, 0xFFFD, 69, 574},  // signed: -3 stored, the entries land below slot 0
  };
  for (const Case& c : cases) {
    for (bool refused : {false, true}) {
      gb_reset();
      Window6 w;
      w.index = c.index;
      w.floor = c.floor;
      auto setup = [&] { window_entries(w); };
      setup();
      if (refused) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x00A796, GB_TRANSLATED), 0);
      gb_allow_spans();
      EXPECT_EQ(r16(gram::sprite_list_index), c.index_after) << c.index;
      const uint32_t k = c.index - 1u;
      if (c.written) {
        EXPECT_EQ(entry(slot(k)), (Entry{0x0040, 0x0900, 0x0400, 0x0080})) << c.index;
      } else {
        EXPECT_EQ(entry(slot(k)), tagged(0x7000, k)) << c.index;
      }
      EXPECT_EQ(r16(gram::view_draw_origin), 0x0098) << c.index;
      EXPECT_EQ(r16(gram::view_sprite_word), 0) << c.index;
      EXPECT_EQ(window(kBuffer2), blank_window()) << c.index;
      EXPECT_EQ(gb_insns(), c.insns + 25 + 1) << c.index;  // the clear's 25 and the bench's call
      EXPECT_EQ(gb_cycles(), c.cycles + 732) << c.index;
      if (!refused) {
        EXPECT_EQ(gb_differential(0x00A796, setup), "") << c.index;
      }
    }
  }
}

// Entries below slot 0: index 3, floor -4 puts entries 4-6 into the three
// slots below the list (the words before sprite_list_ptr), unchecked.
TEST(WindowEntries, NoCheckAgainstSlotZero) {
  setup_bench();
  Window6 w;
  w.index = 3;
  w.floor = 0xFFFC;
  auto setup = [&] { window_entries(w); };
  setup();
  ASSERT_EQ(gb_call(0x00A796, GB_TRANSLATED), 0);
  EXPECT_EQ(entry(kList - 24), (Entry{0x0078, 0x0F00, 0x2B04, 0x0140}));  // entry 6 at slot -3
  EXPECT_EQ(r16(gram::sprite_list_index), 0xFFFD);
  EXPECT_EQ(gb_differential(0x00A796, setup), "");
}

// ---------------------------------------------------------------- func_00AC4C

struct Pair {
  uint16_t d6 = 0x0005, d4 = 0x018F;
  uint8_t flag = 0x00;  // byte +2 of the mode entry
  uint16_t index = 0x40, floor = 0x10;
  uint16_t origin = 0x0030, sprite_y = 0x0088;
};

constexpr uint32_t kEntryOffset = 8;  // D0.w: the third entry of the mode table

void pair_setup(const Pair& p) {
  machine(p.index, p.floor);
  for (uint32_t k = 0; k < 128; k++) put_entry(slot(k), tagged(0x7000, k));
  gb_rom16(kModeTable + kEntryOffset, 0x1234);
  gb_rom16(kModeTable + kEntryOffset + 2, uint16_t(p.flag << 8 | 0x7F));
  gb_rom16(kModeTable + kEntryOffset + 6, 0x8080);  // the next entry's flag is not read
  for (uint32_t i = 0; i < 3; i++) gb_ram16(gram::view_block_dma + 2 * i, 0xEEEE);
  gb_ram16(gram::view_draw_origin, p.origin);
  gb_ram16(gram::view_sprite_y, p.sprite_y);
  g_cpu.A[0] = gram::view_block_dma;
  g_cpu.A[1] = kModeTable;
  g_cpu.D[0] = 0xABCD0000u | kEntryOffset;
  g_cpu.D[4] = 0x44440000u | p.d4;
  g_cpu.D[6] = 0x66660000u | p.d6;
}

std::array<uint16_t, 3> block_dma() {
  return {r16(gram::view_block_dma), r16(gram::view_block_dma + 2), r16(gram::view_block_dma + 4)};
}

TEST(WindowSprites, EntriesAndBlock) {
  setup_bench();
  struct Case {
    const char* what;
    uint16_t d6;
    Entry first, second;  // slots index - 1, index - 2
    uint32_t source;
  };
  const uint16_t y = 0x0030 + 0x0088 - 9;
  const Case cases[] = {
      {"$0005: T at $E0, T + 4 at $100", 0x0005, {y, 0x0C00, 0x018F, 0x00E0}, {y, 0x0C00, 0x0193, 0x0100}, 0x0EB63A},
      {"$0805: flipped, swapped", 0x0805, {y, 0x0C00, 0x098F, 0x0100}, {y, 0x0C00, 0x0993, 0x00E0}, 0x0EB63A},
      {"block $85 below $0EB13A", 0x0085, {y, 0x0C00, 0x018F, 0x00E0}, {y, 0x0C00, 0x0193, 0x0100}, 0x0E363A},
      {"block $FF", 0xF0FF, {y, 0x0C00, 0x018F, 0x00E0}, {y, 0x0C00, 0x0193, 0x0100}, 0x0EB03A},
      {"block 0, bits 12-15 ignored", 0xF000, {y, 0x0C00, 0x018F, 0x00E0}, {y, 0x0C00, 0x0193, 0x0100}, 0x0EB13A},
  };
  for (const Case& c : cases) {
    gb_reset();
    Pair p;
    p.d6 = c.d6;
    auto setup = [&] { pair_setup(p); };
    setup();
    const uint32_t d5 = g_cpu.D[5], d7 = g_cpu.D[7];
    ASSERT_EQ(gb_call(0x00AC4C, GB_TRANSLATED), 0) << c.what;
    EXPECT_EQ(entry(slot(0x3F)), c.first) << c.what;
    EXPECT_EQ(entry(slot(0x3E)), c.second) << c.what;
    EXPECT_EQ(entry(slot(0x3D)), tagged(0x7000, 0x3D)) << c.what;
    EXPECT_EQ(r16(gram::sprite_list_index), 0x3E) << c.what;
    const std::array<uint16_t, 6> want = request_words(c.source, 0);
    EXPECT_EQ(block_dma(), (std::array<uint16_t, 3>{want[0], want[1], want[2]})) << c.what;
    EXPECT_EQ(g_cpu.A[0], gram::view_block_dma + 6) << c.what;
    EXPECT_EQ(g_cpu.A[1], c.source) << c.what;
    EXPECT_EQ(g_cpu.A[2], slot(0x3E)) << c.what;
    EXPECT_EQ(g_cpu.D[6], 0x66660000u | c.d6) << c.what;
    EXPECT_EQ(g_cpu.D[5], d5) << c.what;
    EXPECT_EQ(g_cpu.D[7], d7) << c.what;
    EXPECT_EQ(gb_differential(0x00AC4C, setup), "") << c.what;
  }
}

// Bit 7 of the entry's byte +2 stops it at once; the floor is tested only
// before writing, so an index one above it ends one below it.
TEST(WindowSprites, StopsAndFloor) {
  setup_bench();
  struct Case {
    const char* what;
    Pair p;
    bool written;
    uint16_t index_after;
    uint64_t insns;
    uint32_t cycles;
  };
  auto with = [](auto f) { Pair p; f(p); return p; };
  const Case cases[] = {
      {"bit 7 set", with([](Pair& p) { p.flag = 0x80; }), false, 0x40, 3, 44},
      {"bit 7 set with bits 0-6", with([](Pair& p) { p.flag = 0xFF; }), false, 0x40, 3, 44},
      {"bit 6 only", with([](Pair& p) { p.flag = 0x7F; }), true, 0x3E, 45, 462},
      {"index on the floor", with([](Pair& p) { p.index = 0x10; }), false, 0x10, 10, 128},
      {"index floor + 1", with([](Pair& p) { p.index = 0x11; }), true, 0x0F, 45, 462},
      {"flipped", with([](Pair& p) { p.d6 = 0x0800; }), true, 0x3E, 46, 472},
  };
  for (const Case& c : cases) {
    for (bool refused : {false, true}) {
      gb_reset();
      auto setup = [&] { pair_setup(c.p); };
      setup();
      const M68kCpu before = g_cpu;
      if (refused) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x00AC4C, GB_TRANSLATED), 0) << c.what;
      gb_allow_spans();
      EXPECT_EQ(r16(gram::sprite_list_index), c.index_after) << c.what;
      EXPECT_EQ(entry(slot(c.p.index - 1)) != tagged(0x7000, c.p.index - 1), c.written) << c.what;
      EXPECT_EQ(block_dma() != (std::array<uint16_t, 3>{0xEEEE, 0xEEEE, 0xEEEE}), c.written) << c.what;
      if (c.cycles == 44) {
        for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]) << c.what << " D" << i;
        for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.A[i], before.A[i]) << c.what << " A" << i;
      }
      EXPECT_EQ(gb_insns(), c.insns + 1) << c.what;  // and the bench's call
      EXPECT_EQ(gb_cycles(), c.cycles) << c.what;
      if (!refused) {
        EXPECT_EQ(gb_differential(0x00AC4C, setup), "") << c.what;
      }
    }
  }
}

}  // namespace
