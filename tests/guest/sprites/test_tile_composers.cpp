// The view tile windows: the clear (buffer and dirty byte by view_tile_select,
// 132 blank words, the registers it leaves), the two tile-map composers
// (mirroring by the mask, empty cells, palette line and pattern offset,
// 16-bit wrap, the pattern request and its tag test, the rows each writes,
// the second composer's window sprites and its clear of player 1's +726) and
// the selector; charges with spans allowed and refused; each case also
// against the reference listing on the interpreter.
#include <gtest/gtest.h>

#include "view_fixture.h"

namespace {

using namespace view_fixture;

// ---------------------------------------------------------------- clear

TEST(TileClear, BufferAndDirtyByteBySelect) {
  setup_bench();
  struct Case {
    uint16_t select;
    uint32_t base, other;
    uint32_t dirty, other_dirty;
    uint64_t insns;
    uint32_t cycles;
  };
  // The non-zero selects put their bits in different places, $0001, $0002, $FFFE and $8000, yet
  // all expect buffer 2 at the same cost. The choice therefore rests on the whole word being zero
  // or not; a test of bit 0 or of the sign alone would fail at least one row.
  const Case cases[] = {
      {0x0000, kBuffer1, kBuffer2, gram::view_tile_dirty, gram::view_tile_dirty_p2, 23, 714},
      {0x0001, kBuffer2, kBuffer1, gram::view_tile_dirty_p2, gram::view_tile_dirty, 25, 732},
      {0x0002, kBuffer2, kBuffer1, gram::view_tile_dirty_p2, gram::view_tile_dirty, 25, 732},
      {0xFFFE, kBuffer2, kBuffer1, gram::view_tile_dirty_p2, gram::view_tile_dirty, 25, 732},
      {0x8000, kBuffer2, kBuffer1, gram::view_tile_dirty_p2, gram::view_tile_dirty, 25, 732},
  };
  for (const Case& c : cases) {
    // Both passes expect the same instruction and cycle counts, so refusing spans must not change
    // what the routine charges.
    for (bool refused : {false, true}) {
      gb_reset();
      auto setup = [&] {
        machine();
        windows();
        gb_ram16(gram::view_tile_select, c.select);
        g_cpu.SR = 0x271F;  // X must survive, N Z V C are cleared
      };
      setup();
      if (refused) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x00A8E8, GB_TRANSLATED), 0);
      gb_allow_spans();
      EXPECT_EQ(window(c.base), blank_window()) << std::hex << c.select;
      EXPECT_EQ(r8(c.dirty), 0xFF) << std::hex << c.select;
      // The unselected buffer must still hold the fill pattern that the selected one has lost,
      // which catches a clear that writes to both or picks the wrong one.
      for (int r = 0; r < 11; r++)
        for (int col = 0; col < 12; col++) ASSERT_EQ(r16(cell(c.other, r, col)), kFill) << std::hex << c.select;
      EXPECT_EQ(r8(c.other_dirty), 0) << std::hex << c.select;
      // Guard words on either side of the buffers. A window is 11 rows of 12 words, 264 or $108
      // bytes, so kBuffer2 + $108 is the first word past its end, and a clear one word too long
      // would change it.
      EXPECT_EQ(r16(kBuffer1 - 2), kFill);
      EXPECT_EQ(r16(kBuffer2 + 0x108), kFill);
      EXPECT_EQ(g_cpu.A[0], c.base);
      EXPECT_EQ(g_cpu.A[1], c.base);
      // The blank word $0002 fills both halves of D0 to D7. Callers that run on after the clear
      // get these values, so a rewrite must leave them as well as the cleared memory.
      for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], 0x00020002u) << "D" << i;
      EXPECT_EQ(g_cpu.SR & 0x1F, 0x10) << std::hex << c.select;
      EXPECT_EQ(gb_insns(), c.insns + 1) << std::hex << c.select;  // and the bench's call
      EXPECT_EQ(gb_cycles(), c.cycles) << std::hex << c.select;
      if (!refused) {
        EXPECT_EQ(gb_differential(0x00A8E8, setup), "") << std::hex << c.select;
      }
    }
  }
}

// ---------------------------------------------------------------- composers

// The expected window of a composition: `rows` rows from first_row, column c
// of the map into window column c (11 - c when mirrored).
Window composed(const std::vector<uint16_t>& map, int rows, int first_row, uint16_t mask, uint16_t select,
                uint16_t offset) {
  Window w = blank_window();
  // The select has two uses: zero or non-zero picks the buffer, while its low two bits become the
  // palette line in bits 13-14 of the tile word. Select 2 gives $4000, and $4000 | $8111 is $C111,
  // so a map word of 1 becomes $C112.
  const uint16_t line = uint16_t((select & 3) << 13);
  // The line is ORed in but the offset is added. For select 1 and offset $3A this gives $A111 +
  // $3A = $A14B.
  const uint16_t base = uint16_t((line | 0x8111) + offset);
  for (int c = 0; c < 12; c++)
    for (int r = 0; r < rows; r++) {
      // The map is stored column by column, top to bottom. With 5 rows, word 5 is the top of
      // column 1, not the sixth word of a row.
      const uint16_t m = map[size_t(c * rows + r)];
      // Zero is tested before the mask is applied, so an empty cell stays $8002 even when the XOR
      // would make it non-zero. Otherwise the mask goes in first and the base is added after: map
      // word 1 with mask $0800 gives $0801 + $8111 = $8912. A mask without the flip bit still
      // reverses the columns.
      w[size_t(first_row + r)][size_t(mask ? 11 - c : c)] = m ? uint16_t((m ^ mask) + base) : 0x8002;
    }
  return w;
}

// The inputs of one composer run: registers, the select word and the image's table entries. The
// defaults give an unmirrored image 3 for player 1 with a pattern request; a test changes just the
// fields it is about.
struct Compose {
  uint16_t d6 = 0x0003;  // image 3, mask 0
  uint16_t d5 = 0x0000;  // previous image word: low byte 0 never matches
  uint16_t d7 = 0x0000;
  uint16_t select = 0;
  std::vector<uint16_t> map;
  // Signed offsets from the composer's map and pattern bases; RequestWords uses a negative one.
  int16_t map_offset = 0x0100, pattern_offset = 0x0200;
  // A byte count. The request carries it as it is and also halved, in words: $0340 becomes $01A0.
  uint16_t length = 0x0340;
  uint16_t selector_word = 0x0000;  // the second composer's mode entry word
};

// Builds the complete starting state for either composer. It is passed to gb_differential as well
// as run before the direct call, so whatever a case depends on has to be set here and not beside
// the call.
void compose_setup(const ImageTables& t, const Compose& c) {
  machine();
  windows();
  // The low byte of D6 is the image number and the high byte is the mask, so $0803 installs image
  // 3.
  image(t, uint8_t(c.d6), c.map_offset, c.pattern_offset, c.length, c.map);
  gb_ram16(gram::view_tile_select, c.select);
  // A marker in all six request words shows whether a request was written, and the no-request
  // cases expect it intact.
  for (uint32_t i = 0; i < 6; i++) gb_ram16(kRequest + 2 * i, 0xEEEE);
  // Both players' bytes start non-zero, so the second composer's clear of player 1's byte shows,
  // and so would a wrong clear of player 2's.
  gb_ram8(gram::player1_record + gram::pr_patterns_sent, 0xFF);
  gb_ram8(gram::player2_record + gram::pr_patterns_sent, 0xFF);
  g_cpu.A[4] = kRequest;
  // The upper halves of D5 to D7 hold junk, since the inputs are words; code that used the full
  // long would go wrong here.
  g_cpu.D[5] = 0x55550000u | c.d5;
  g_cpu.D[6] = 0x66660000u | c.d6;
  g_cpu.D[7] = 0x77770000u | c.d7;
  // The second composer's mode entry and window sprites.
  gb_rom16(kModeTable + 4, 0x0000);
  gb_rom16(kModeTable + 6, c.selector_word);
  g_cpu.A[1] = kModeTable;
  g_cpu.D[0] = 0x00000004;
  g_cpu.A[0] = gram::view_block_dma;
  g_cpu.D[4] = 0x0000018F;
  gb_ram16(gram::view_draw_origin, 0x0030);
  gb_ram16(gram::view_sprite_y, 0x0088);
}

std::vector<uint16_t> with_zeros(std::vector<uint16_t> m) {
  // A step of 3 divides neither 5 nor 10 rows, so the empty cells fall on different rows from
  // column to column. Index 0 is among them, which makes the map's first cell the worked empty
  // one.
  for (size_t i = 0; i < m.size(); i += 3) m[i] = 0;
  return m;
}

TEST(Composer1, Table) {
  setup_bench();
  struct Case {
    const char* what;
    Compose c;
    uint32_t at;  // one worked cell
    uint16_t word;
  };
  const std::vector<uint16_t> map = map_words(12, 5);
  auto with = [&](auto f) {
    Compose c;
    c.map = map;
    f(c);
    return c;
  };
  // The worked cell is a literal result, checked apart from composed(), so a mistake shared by
  // that model and the routine cannot pass unnoticed. In the wrap case $7FFF + $8111 = $10110,
  // which is kept as $0110.
  const Case cases[] = {
      {"plain", with([](Compose&) {}), cell(kBuffer1, 6, 0), 0x8112},
      {"mask $0800: reversed, flip toggled", with([](Compose& c) { c.d6 = 0x0803; }), cell(kBuffer1, 6, 11), 0x8912},
      {"mask $0100: reversed, pattern changed", with([](Compose& c) { c.d6 = 0x0103; }), cell(kBuffer1, 6, 11),
       0x8212},
      {"select 2: player 2's buffer, palette line 2", with([](Compose& c) { c.select = 2; }), cell(kBuffer2, 6, 0),
       0xC112},
      {"select 1 and pattern offset $3A", with([](Compose& c) { c.select = 1; c.d7 = 0x3A; }), cell(kBuffer2, 10, 11),
       uint16_t(0xA111 + 0x3A + 0xB5)},
      {"empty words give $8002 whatever the mask, palette and offset",
       with([&](Compose& c) { c.map = with_zeros(map); c.d6 = 0x0803; c.select = 3; c.d7 = 0x3A; }),
       cell(kBuffer2, 6, 11), 0x8002},
      {"the sum wraps at 16 bits", with([](Compose& c) { c.map[0] = 0x7FFF; }), cell(kBuffer1, 6, 0), 0x0110},
  };
  for (const Case& k : cases) {
    gb_reset();
    auto setup = [&] { compose_setup(kComposer1, k.c); };
    setup();
    ASSERT_EQ(gb_call(0x00A9EA, GB_TRANSLATED), 0) << k.what;
    const uint32_t base = k.c.select ? kBuffer2 : kBuffer1;
    const uint16_t mask = k.c.d6 & 0xFF00;
    EXPECT_EQ(r16(k.at), k.word) << k.what;
    EXPECT_EQ(window(base), composed(k.c.map, 5, 6, mask, k.c.select, k.c.d7)) << k.what;  // rows 0-5 stay $0002
    EXPECT_EQ(r8(k.c.select ? gram::view_tile_dirty_p2 : gram::view_tile_dirty), 0xFF) << k.what;
    // Registers at the RTS.
    const uint16_t line = uint16_t((k.c.select & 3) << 13);
    // The pointer starts at row 6, $90 bytes in, and moves one word per column. Twelve steps right
    // end at $90 + $18 = $A8; mirrored, it starts at column 11, $A6, and twelve steps left end at
    // $8E.
    EXPECT_EQ(g_cpu.A[0], base + (mask ? 0x8E : 0xA8)) << k.what;
    EXPECT_EQ(g_cpu.A[1], kComposer1.maps + 0x100 + 120) << k.what;
    EXPECT_EQ(g_cpu.A[2], kComposer1.images) << k.what;
    EXPECT_EQ(g_cpu.A[4], kRequest + 12) << k.what;
    EXPECT_EQ(uint16_t(g_cpu.D[1]), 0x8002) << k.what;
    EXPECT_EQ(uint16_t(g_cpu.D[2]), uint16_t((line | 0x8111) + k.c.d7)) << k.what;
    EXPECT_EQ(uint16_t(g_cpu.D[4]), 0x0018) << k.what;
    // The step from the bottom of one column to the top of the next: five rows of $18 are $78,
    // less 2 to go right or plus 2 to go left.
    EXPECT_EQ(uint16_t(g_cpu.D[5]), mask ? 0x007A : 0x0076) << k.what;
    EXPECT_EQ(uint16_t(g_cpu.D[6]), mask) << k.what;
    EXPECT_EQ(uint16_t(g_cpu.D[7]), 0xFFFF) << k.what;
    EXPECT_EQ(g_cpu.A[7], kSp) << k.what;
    EXPECT_EQ(gb_differential(0x00A9EA, setup), "") << k.what;
  }
}

// The request: written unless the image number equals the previous word's
// low byte minus $40 (16-bit: a low byte below $40 never matches).
TEST(Composer1, PatternRequest) {
  setup_bench();
  struct Case {
    const char* what;
    uint16_t d6, d5;
    bool request;
  };
  // In the last two rows an 8-bit subtraction would match: $30 - $40 is $F0 as a byte but $FFF0 as
  // a word, which differs from image $00F0. These rows pin the comparison to 16 bits.
  const Case cases[] = {
      {"low byte n + $40: no request", 0x0003, 0x0043, false},
      {"high byte of the tag word ignored", 0x0803, 0xFF43, false},
      {"another image", 0x0003, 0x0044, true},
      {"tagged for the second composer", 0x0003, 0x0063, true},
      {"image $F0, previous low byte $30", 0x00F0, 0x0030, true},
      {"image $C0, previous low byte 0", 0x00C0, 0x0000, true},
  };
  for (const Case& k : cases) {
    gb_reset();
    Compose c;
    c.map = map_words(12, 5);
    c.d6 = k.d6;
    c.d5 = k.d5;
    auto setup = [&] { compose_setup(kComposer1, c); };
    setup();
    ASSERT_EQ(gb_call(0x00A9EA, GB_TRANSLATED), 0) << k.what;
    if (k.request) {
      EXPECT_EQ(request_at(kRequest), request_words(0x0E4464 + 0x0200, 0x0340)) << k.what;
      EXPECT_EQ(request_at(kRequest)[0], 0x9532);
      EXPECT_EQ(request_at(kRequest)[5], 0x9401);
      EXPECT_EQ(g_cpu.A[4], kRequest + 12) << k.what;
      EXPECT_EQ(r16(kSp - 4 - 2), 0x01A0) << k.what;  // L >> 1, pushed and popped below the stack pointer
    } else {
      EXPECT_EQ(request_at(kRequest), (std::array<uint16_t, 6>{0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE, 0xEEEE}))
          << k.what;
      EXPECT_EQ(g_cpu.A[4], kRequest) << k.what;
    }
    EXPECT_EQ(gb_differential(0x00A9EA, setup), "") << k.what;
  }
}

// A source address with bits 17-23 set and a negative pattern offset.
TEST(Composer1, RequestWords) {
  setup_bench();
  Compose c;
  c.map = map_words(12, 5);
  c.pattern_offset = -0x0464;  // $0E4000
  c.length = 0x2A02;
  auto setup = [&] { compose_setup(kComposer1, c); };
  setup();
  ASSERT_EQ(gb_call(0x00A9EA, GB_TRANSLATED), 0);
  // The VDP's DMA registers take the source halved: $0E4000 >> 1 = $72000 gives $00, $20 and $07
  // for registers $95 to $97. The fourth word is the byte length, and its half, $1501, is split
  // over $93 (low) and $94 (high).
  EXPECT_EQ(request_at(kRequest), (std::array<uint16_t, 6>{0x9500, 0x9620, 0x9707, 0x2A02, 0x9301, 0x9415}));
  EXPECT_EQ(gb_differential(0x00A9EA, setup), "");
}

// 2,784 cycles for an all-zero map without a request (besides the clear's
// 714), 3,624 for a map without zeros; a request adds 272, a mask 18.
TEST(Composer1, Charges) {
  setup_bench();
  struct Case {
    bool zeros, request;
    uint16_t d6;
    uint64_t insns;
    uint32_t cycles;
  };
  // A non-empty cell costs two instructions and 14 cycles more than an empty one: 60 x 14 = 840,
  // the gap between 2,784 and 3,624.
  const Case cases[] = {
      {true, false, 0x0003, 16 + 5 + 9 + 60 * 5 + 12 * 2 + 1, 2784},
      {true, true, 0x0003, 16 + 27 + 5 + 9 + 60 * 5 + 12 * 2 + 1, 2784 + 272},
      {false, false, 0x0003, 16 + 5 + 9 + 60 * 7 + 12 * 2 + 1, 3624},
      {false, true, 0x0803, 16 + 27 + 7 + 9 + 60 * 7 + 12 * 2 + 1, 3624 + 272 + 18},
  };
  for (const Case& k : cases) {
    gb_reset();
    Compose c;
    c.map = k.zeros ? std::vector<uint16_t>(60, 0) : map_words(12, 5);
    c.d6 = k.d6;
    // Without a request, the previous word must carry the tag of this same image, $43 for image 3;
    // the mask byte is dropped first.
    c.d5 = k.request ? 0x0000 : uint16_t((k.d6 & 0xFF) + 0x40);
    compose_setup(kComposer1, c);
    ASSERT_EQ(gb_call(0x00A9EA, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_insns(), k.insns + 23 + 1);  // the clear's and the bench's call
    EXPECT_EQ(gb_cycles(), k.cycles + 714);
  }
}

TEST(Composer2, RowsAndRequest) {
  setup_bench();
  struct Case {
    const char* what;
    Compose c;
    int first_row;
    bool request;
    uint32_t at;
    uint16_t word;
  };
  const std::vector<uint16_t> map = map_words(12, 10);
  auto with = [&](auto f) {
    Compose c;
    c.map = map;
    f(c);
    return c;
  };
  // Bit 0 of the entry word moves the ten rows down by one. Mirrored from row 1, the first word
  // lands at $18 + $16 = $2E. The tag here is $60, so $43, which the first composer accepts for
  // image 3, still causes a request.
  const Case cases[] = {
      {"bit 0 clear: rows 0-9", with([](Compose&) {}), 0, true, cell(kBuffer1, 0, 0), 0x8112},
      {"bit 0 set: rows 1-10", with([](Compose& c) { c.selector_word = 0x0001; }), 1, true, cell(kBuffer1, 1, 0),
       0x8112},
      {"mask and bit 0: first word at base + $2E", with([](Compose& c) { c.selector_word = 0x7FFF; c.d6 = 0x0803; }),
       1, true, kBuffer1 + 0x2E, 0x8912},
      {"player 2, a request clears player 1's +726", with([](Compose& c) { c.select = 1; c.d7 = 0x3A; }), 0, true,
       cell(kBuffer2, 0, 0), 0xA14C},
      {"tagged $40 by the first composer's entries: a request", with([](Compose& c) { c.d5 = 0x0043; }), 0, true,
       cell(kBuffer1, 9, 11), uint16_t(0x8111 + 0xBA)},
      {"tagged $60: no request", with([](Compose& c) { c.d5 = 0x0063; c.select = 2; }), 0, false,
       cell(kBuffer2, 0, 0), 0xC112},
      {"empty words", with([&](Compose& c) { c.map = with_zeros(map); c.d6 = 0x0103; }), 0, true,
       cell(kBuffer1, 0, 11), 0x8002},
  };
  for (const Case& k : cases) {
    gb_reset();
    auto setup = [&] { compose_setup(kComposer2, k.c); };
    setup();
    ASSERT_EQ(gb_call(0x00ACF2, GB_TRANSLATED), 0) << k.what;
    const uint32_t base = k.c.select ? kBuffer2 : kBuffer1;
    const uint16_t mask = k.c.d6 & 0xFF00;
    EXPECT_EQ(r16(k.at), k.word) << k.what;
    EXPECT_EQ(window(base), composed(k.c.map, 10, k.first_row, mask, k.c.select, k.c.d7)) << k.what;
    if (k.request) {
      EXPECT_EQ(request_at(kRequest), request_words(0x0E70F4 + 0x0200, 0x0340)) << k.what;
      EXPECT_EQ(r8(gram::player1_record + gram::pr_patterns_sent), 0) << k.what;
    } else {
      EXPECT_EQ(request_at(kRequest)[0], 0xEEEE) << k.what;
      EXPECT_EQ(r8(gram::player1_record + gram::pr_patterns_sent), 0xFF) << k.what;
    }
    EXPECT_EQ(r8(gram::player2_record + gram::pr_patterns_sent), 0xFF) << k.what;
    // The window sprites came first: two entries and the tile block of image number n.
    EXPECT_EQ(r16(gram::sprite_list_index), 0x7D) << k.what;
    EXPECT_EQ(entry(slot(0x7E))[1], 0x0C00) << k.what;
    // The sprites' tile blocks lie $100 bytes apart, indexed by the image number without its mask.
    // For image 3, $0EB43A >> 1 = $75A1D, so the word is $951D.
    EXPECT_EQ(r16(gram::view_block_dma), 0x9500 | (((0x0EB13A + ((k.c.d6 & 0xFF) << 8)) >> 1) & 0xFF)) << k.what;
    // Registers at the RTS.
    const int row_offset = k.first_row * 0x18;
    // Same walk as in the first composer, from the chosen first row. Mirrored from row 0 it ends
    // at base - 2, just below the buffer.
    EXPECT_EQ(g_cpu.A[0], base + row_offset + (mask ? 0x16 - 0x18 : 0x18)) << k.what;
    EXPECT_EQ(g_cpu.A[1], kComposer2.maps + 0x100 + 240) << k.what;
    EXPECT_EQ(g_cpu.A[2], kComposer2.images) << k.what;
    EXPECT_EQ(uint16_t(g_cpu.D[5]), mask ? 0x00F2 : 0x00EE) << k.what;
    EXPECT_EQ(uint16_t(g_cpu.D[7]), 0xFFFF) << k.what;
    EXPECT_EQ(g_cpu.A[7], kSp) << k.what;
    EXPECT_EQ(gb_differential(0x00ACF2, setup), "") << k.what;
  }
}

// Steps: 102 + 84 (the calls' own included), 20 or 28, 82, 288 for a
// request, 52 or 70, 72, 398 to 538 a column, 16; func_00AC4C's 462 and the
// clear's 714 besides.
TEST(Composer2, Charges) {
  setup_bench();
  struct Case {
    bool zeros, request;
    uint16_t d6, selector_word;
    uint32_t cycles;
  };
  // The columns differ by 538 - 398 = 140 cycles, ten cells at 14, the same price per non-empty
  // cell as in the first composer.
  const Case cases[] = {
      {true, false, 0x0003, 0x0000, 102 + 84 + 20 + 82 + 52 + 72 + 12 * 398 + 16},
      {false, true, 0x0803, 0x0001, 102 + 84 + 28 + 82 + 288 + 70 + 72 + 12 * 538 + 16},
  };
  for (const Case& k : cases) {
    for (bool refused : {false, true}) {
      gb_reset();
      Compose c;
      c.map = k.zeros ? std::vector<uint16_t>(120, 0) : map_words(12, 10);
      c.d6 = k.d6;
      c.d5 = k.request ? 0x0000 : uint16_t((k.d6 & 0xFF) + 0x60);
      c.selector_word = k.selector_word;
      compose_setup(kComposer2, c);
      if (refused) gb_refuse_spans();
      ASSERT_EQ(gb_call(0x00ACF2, GB_TRANSLATED), 0);
      gb_allow_spans();
      const uint32_t window_sprites = (k.d6 & 0x0800) ? 472 : 462;  // flipped: one branch more
      EXPECT_EQ(gb_cycles(), k.cycles + window_sprites + 714) << refused;
    }
  }
}

// ---------------------------------------------------------------- selector

uint16_t s_seen_sr;
uint32_t s_seen_target;
// The doubles note the status register on entry, before anything can change it, and charge 16
// cycles for the return they replace.
void composer1_double() { s_seen_sr = g_cpu.SR; s_seen_target = 0x00A9EA; glue_charge(16); }
void composer2_double() { s_seen_sr = g_cpu.SR; s_seen_target = 0x00ACF2; glue_charge(16); }

TEST(ComposerSelector, BitSevenOfTheEntry) {
  setup_bench();
  struct Case {
    uint16_t word;  // the entry's second word
    uint16_t sr;
    uint32_t target;
    uint16_t sr_after;
    uint32_t cycles;
  };
  // Bit 7 of the entry's third byte is bit 15 of this word. Testing it may change Z alone: $271F
  // becomes $271B when the bit is set, $271B becomes $271F when it is clear, and X, N, V and C
  // stay as they were.
  const Case cases[] = {
      {0x8000, 0x271F, 0x00A9EA, 0x271B, 28}, {0x80FF, 0x2700, 0x00A9EA, 0x2700, 28},
      {0x7FFF, 0x2700, 0x00ACF2, 0x2704, 38}, {0x0000, 0x271B, 0x00ACF2, 0x271F, 38},
  };
  for (const Case& k : cases) {
    gb_reset();
    machine();
    // All ones in the entry's first word: a selector reading that word instead would send the
    // $7FFF and $0000 cases to the first composer.
    gb_rom16(kModeTable + 4, 0xFFFF);
    gb_rom16(kModeTable + 6, k.word);
    g_cpu.A[1] = kModeTable;
    g_cpu.D[0] = 0xFFFF0004;  // the offset is a word
    g_cpu.SR = k.sr;
    gb_override(0x00A9EA, composer1_double);
    gb_override(0x00ACF2, composer2_double);
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(0x00ABA2, GB_TRANSLATED), 0);
    EXPECT_EQ(s_seen_target, k.target) << std::hex << k.word;
    EXPECT_EQ(s_seen_sr, k.sr_after) << std::hex << k.word;
    for (int i = 0; i < 8; i++) EXPECT_EQ(g_cpu.D[i], before.D[i]);
    for (int i = 0; i < 7; i++) EXPECT_EQ(g_cpu.A[i], before.A[i]);
    EXPECT_EQ(gb_cycles(), k.cycles + 16) << std::hex << k.word;  // and the double's RTS
  }
}

// Through the selector into the composers as the mode entries reach them.
TEST(ComposerSelector, IntoTheComposers) {
  setup_bench();
  // $8000 leads to the first composer, five rows from row 6. $0001 has bit 15 clear and bit 0 set,
  // so it leads to the second, ten rows from row 1.
  for (uint16_t word : {uint16_t(0x8000), uint16_t(0x0001)}) {
    gb_reset();
    Compose c;
    const bool first = word & 0x8000;
    c.map = map_words(12, first ? 5 : 10);
    c.selector_word = word;
    auto setup = [&] { compose_setup(first ? kComposer1 : kComposer2, c); };
    setup();
    ASSERT_EQ(gb_call(0x00ABA2, GB_TRANSLATED), 0);
    EXPECT_EQ(window(kBuffer1), first ? composed(c.map, 5, 6, 0, 0, 0) : composed(c.map, 10, 1, 0, 0, 0));
    EXPECT_EQ(gb_entry_count(first ? 0x00A9EA : 0x00ACF2), 1u);
    EXPECT_EQ(gb_differential(0x00ABA2, setup), "") << std::hex << word;
  }
}

}  // namespace
