// The display library: VDP set-up, plane maps, sprite slot lists, palette
// fades and text output. Translations against their reference listings on
// the interpreter, the values the routines must produce, and the fades run
// in frames with the default front-end handler delivering vertical
// interrupts.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cart_guest_gfx.h"
#include "guest/boot/display.h"
#include "guest/boot/sys.h"
#include "guest/dispatch_table.h"
#include "guestbench/guestbench.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue.h"
#include "runtime/machine.h"

namespace {

// The palette buffer at kPalette is 64 words, 128 bytes, so it ends at 0xFF01C6. The frame counter
// that run_fade reads sits right there, and a clear running one word too far would hit it.
constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kVdp = 0xC00000;
constexpr uint32_t kPalette = 0xFF0146;

// Stand-ins of the routines other work translates: the random step counts its
// calls; the screen callback counts its calls and scrambles every register.
uint32_t s_callbacks;
// The count lives in guest RAM at 0xFF0F00 and not in a host variable, so it belongs to the guest
// state like any other result of a call.
void standin_random() {
  GLUE_ENTER();
  m68k_write16(0xFF0F00, glue_add<16>(m68k_read16(0xFF0F00), 1));            glue_charge(20);
  GLUE_RTS(0);
}
// The loops reach D0 to D7 and A0 to A5 only: A6 keeps the VDP base and A7 the stack, which the
// return needs. The SR line sets all five condition flags but keeps the upper byte, so the
// interrupt mask and supervisor state survive.
void standin_callback() {
  GLUE_ENTER();
  s_callbacks++;
  for (int i = 0; i < 8; i++) g_cpu.D[i] = 0xDEAD0000u + uint32_t(i);
  for (int i = 0; i < 6; i++) g_cpu.A[i] = 0x00FF7000u + 0x10u * uint32_t(i);
  g_cpu.SR = uint16_t((g_cpu.SR & 0xFF00) | 0x1F);
  glue_charge(100);
  GLUE_RTS(0);
}

// Guest addresses mapped to their doubles. 0x01FC2C is the value the callback fades receive in A5,
// so it must stay in this table for those calls to resolve.
constexpr std::array<DispatchEntry, 2> kStandins{{{0x004430, standin_random}, {0x01FC2C, standin_callback}}};
constexpr auto kBenchTable = guest_merge_tables(kBootSysDispatch, kBootDisplayDispatch, kStandins);

void gfx_setup() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_gfx_path, kBenchTable.data(), uint32_t(kBenchTable.size())));
}

// Call it before a case sets its own registers, because seeding replaces them. Whatever a case
// leaves alone then holds seed values. The word at 0xFF0108 is the shadow of VDP register 1,
// stored as its full set-register command.
void machine(uint32_t seed = 0x1000) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[6] = kVdp;
  gb_ram16(0xFF0108, 0x8164);
  m68k_write16(kVdp + 4, 0x8F02);  // auto-increment 2, as the callers keep it
}

// Guest memory is big-endian, so ram8 takes the high half of the word for an even address and the
// low half for an odd one. ram32 joins two word reads and so needs only an even address.
uint16_t ram16(uint32_t a) { return gb_peek_ram16(a); }
uint32_t ram32(uint32_t a) { return (uint32_t(ram16(a)) << 16) | ram16(a + 2); }
uint8_t ram8(uint32_t a) { return uint8_t(ram16(a & ~1u) >> ((a & 1) ? 0 : 8)); }
uint16_t vram16(uint32_t a) { return uint16_t((g_machine.vdp.vram[a] << 8) | g_machine.vdp.vram[a + 1]); }

// The text fields: tile base, glyph W x H, cells per glyph, destination, step.
void text_fields(uint16_t base, uint16_t w, uint16_t h, uint16_t n, uint32_t dest, uint16_t step) {
  gb_ram16(0xFF01D8, base);
  gb_ram16(0xFF01DA, w);
  gb_ram16(0xFF01DC, h);
  // Zero selects the one-cell path, where the tile is base + code - 0x20: 0x41 on base 0x4000
  // gives 0x4021. Otherwise the offset is multiplied by n: with base 0x2100 and n = 4, 0x41 gives
  // 0x2100 + 0x21 * 4 = 0x2184.
  gb_ram16(0xFF01DE, n);
  // The top byte selects the kind of output. 0x80 and 0xC0 put a sprite list address in the lower
  // part, with positions in cells and in pixels respectively; with neither, 0xFF8000 is a map in
  // RAM and 0xC000 one in VRAM.
  gb_ram32(0xFF01E0, dest);
  gb_ram16(0xFF01E4, step);
}

// The shadow of register r lies at 0xFF0106 + 2 * r, so register 12 is at 0xFF011E. Each word is a
// whole VDP command, 0x80 + r in the high byte and the value in the low byte.
void shadows(uint16_t r2, uint16_t r3, uint16_t r4, uint16_t r12, uint16_t r16) {
  gb_ram16(0xFF010A, r2);
  gb_ram16(0xFF010C, r3);
  gb_ram16(0xFF010E, r4);
  gb_ram16(0xFF011E, r12);
  gb_ram16(0xFF0126, r16);
}

// A step of 0x0101 changes both bytes from word to word, so a skipped, repeated or byte-shifted
// word shows up in the result.
void source_words(uint32_t a, int n, uint16_t first) {
  for (int i = 0; i < n; i++) gb_ram16(a + 2 * uint32_t(i), uint16_t(first + 0x0101 * i));
}

// Only the words given are written; a list shorter than a 16-colour line leaves the rest of the
// line as it was.
void palette_line(uint32_t a, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    gb_ram16(a, w);
    a += 2;
  }
}

// A string in RAM.
void text_at(uint32_t a, const char* s, bool zero = true) {
  while (*s) gb_ram8(a++, uint8_t(*s++));
  // Routines that take a count need no terminator, and the counted case below turns it off.
  if (zero) gb_ram8(a, 0);
}

// ---------------------------------------------------------------- translation against the listing

struct DiffCase {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  const char* name;
  uint32_t address;
  // Handed to gb_differential, not run by the test body, so it has to build the complete starting
  // state by itself.
  std::function<void()> setup;
};
// GoogleTest finds this by argument lookup and prints the name on a failure; without it the report
// would show the struct's raw bytes.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }
std::string case_name(const ::testing::TestParamInfo<DiffCase>& info) { return info.param.name; }

// Every setup starts with machine(), then changes only what the routine reads or what should
// expose a difference. Some run the translated list routines first to get a valid sprite list;
// those calls are preparation, and the comparison is of the routine at the case's address.
const DiffCase kDiffCases[] = {
    {"layout_h40", 0x001372, [] { machine(); shadows(0x8230, 0x832C, 0x8407, 0x8C81, 0x9011); }},
    {"layout_h32", 0x001372, [] { machine(); shadows(0x82FF, 0x83FF, 0x84FF, 0x8C00, 0x9031); }},
    {"vram_clear", 0x001406, [] { machine(); std::memset(g_machine.vdp.vram, 0x5A, sizeof g_machine.vdp.vram); }},
    {"data_fill", 0x001438, [] { machine(); m68k_write32(kVdp + 4, 0x40200000); g_cpu.D[5] = 0x12345678; g_cpu.D[6] = 7; }},
    {"vsram_clear", 0x001442, [] { machine(); for (auto& v : g_machine.vdp.vsram) v = 0x3FF; }},
    {"cram_clear", 0x001458, [] { machine(); for (auto& c : g_machine.vdp.cram) c = 0xEEE; source_words(kPalette, 64, 0x0222); }},
    {"map_fill_copy", 0x001476, [] {
       // Source block at A0, map at A1, 3 columns by 2 rows, 128 bytes per map row, placed at
       // column 1 of row 2. The value in D5 is added to the words copied.
       machine(); source_words(0xFF6000, 6, 0x0011);
       g_cpu.A[0] = 0xFF6000; g_cpu.A[1] = 0xFF8000; g_cpu.D[1] = 3; g_cpu.D[2] = 2; g_cpu.D[3] = 128; g_cpu.D[4] = 8;
       g_cpu.D[5] = 0x8000; g_cpu.D[6] = 1; g_cpu.D[7] = 2;
     }},
    {"map_copy", 0x00148E, [] {
       machine(); source_words(0xFF6000, 6, 0x0011);
       g_cpu.A[0] = 0xFF6000; g_cpu.A[1] = 0xFF8000; g_cpu.D[1] = 3; g_cpu.D[2] = 2; g_cpu.D[3] = 128;
       g_cpu.D[5] = 0x2000; g_cpu.D[6] = 1; g_cpu.D[7] = 2;
     }},
    {"map_rect", 0x0014D0, [] {
       // The upper half of D7 carries a marker, so code that treats the register as a long instead
       // of a word gives a different result.
       machine(); g_cpu.A[0] = 0xFF9F3C; g_cpu.D[1] = 16; g_cpu.D[2] = 1; g_cpu.D[3] = 128; g_cpu.D[5] = 0x0100;
       g_cpu.D[6] = 15; g_cpu.D[7] = 0xABCD000F;
     }},
    {"line_step_mixed", 0x001708, [] {
       // The pairs, current against target, cover a component falling, rising, both directions
       // within one colour, no change at all, and stray bits outside the colour mask 0x0EEE.
       machine(); palette_line(0xFF6000, {0x0E0E, 0x0000, 0x0246, 0x0EEE, 0xF111, 0x0020, 0x0E00, 0x000E});
       palette_line(0xFF6100, {0x0000, 0x0E0E, 0x0642, 0x0EEE, 0x0111, 0x0000, 0x0200, 0x0002});
       g_cpu.A[4] = 0xFF6000; g_cpu.A[0] = 0xFF6100; g_cpu.D[3] = 0;
     }},
    {"line_step_equal", 0x001708, [] {
       // Both pairs differ only in bits outside 0x0EEE, which are no part of a VDP colour. D3
       // starts nonzero so that any change to it can be seen.
       machine(); palette_line(0xFF6000, {0xF0EE, 0x1000}); palette_line(0xFF6100, {0x00EE, 0x0000});
       g_cpu.A[4] = 0xFF6000; g_cpu.A[0] = 0xFF6100; g_cpu.D[3] = 0x0040;
     }},
    {"block_desc", 0x001B1C, [] { machine(); g_cpu.A[1] = 0xFF6000; g_cpu.D[0] = 0x0120; g_cpu.D[1] = 4; g_cpu.D[2] = 3; }},
    {"block_desc_one", 0x001B1C, [] { machine(); g_cpu.A[1] = 0xFF6000; g_cpu.D[1] = 1; g_cpu.D[2] = 1; }},
    {"list_init", 0x001C82, [] { machine(); gb_ram16(0xFF01D6, 80); g_cpu.A[2] = 0xFF6000; }},
    {"list_add_fresh", 0x001CE0, [] {
       machine(); gb_ram16(0xFF01D6, 80); g_cpu.A[2] = 0xFF6000;
       // The four values end up in the slot in this order: vertical position, size, tile,
       // horizontal position.
       gb_call(0x001C82, GB_TRANSLATED); g_cpu.D[1] = 0x0098; g_cpu.D[2] = 0x0500; g_cpu.D[3] = 0x2184; g_cpu.D[4] = 0x00A8;
     }},
    {"list_add_full", 0x001CE0, [] { machine(); g_cpu.A[2] = 0xFF6000; gb_ram8(0xFF6001, 0); }},
    {"list_close_three", 0x001D1A, [] {
       machine(); gb_ram16(0xFF01D6, 64); g_cpu.A[2] = 0xFF6000; gb_call(0x001C82, GB_TRANSLATED);
       for (int i = 0; i < 3; i++) {
         g_cpu.D[1] = uint32_t(0x80 + i); g_cpu.D[2] = 0x0500; g_cpu.D[3] = uint32_t(0x100 + i); g_cpu.D[4] = uint32_t(0x90 + i);
         gb_call(0x001CE0, GB_TRANSLATED);
       }
       // A0 is where the closed list is written out as sprite table entries, away from the list
       // itself at A2.
       g_cpu.A[0] = 0xFF7000;
     }},
    {"list_close_empty", 0x001D1A, [] { machine(); gb_ram16(0xFF6000, 0); g_cpu.A[2] = 0xFF6000; g_cpu.A[0] = 0xFF7000; }},
    {"char_cell_ram", 0x001838, [] { machine(); text_fields(0x4000, 1, 1, 0, 0xFF8000, 0x80); g_cpu.D[0] = 0x41; g_cpu.D[1] = 2; g_cpu.D[2] = 3; }},
    {"char_cell_vram", 0x001838, [] { machine(); text_fields(0x4000, 1, 1, 0, 0xC000, 0x80); g_cpu.D[0] = 0x41; g_cpu.D[1] = 2; g_cpu.D[2] = 3; }},
    {"char_glyph_vram", 0x001838, [] { machine(); text_fields(0x2100, 2, 2, 4, 0xC000, 0x80); g_cpu.D[0] = 0x41; g_cpu.D[1] = 3; g_cpu.D[2] = 5; }},
    {"char_glyph_ram", 0x001838, [] { machine(); text_fields(0x2100, 2, 3, 6, 0xFF8000, 0x80); g_cpu.D[0] = 0x42; g_cpu.D[1] = 3; g_cpu.D[2] = 5; }},
    {"char_glyph_sprite_cells", 0x001838, [] {
       machine(); gb_ram16(0xFF01D6, 80); g_cpu.A[2] = 0xFF6000; gb_call(0x001C82, GB_TRANSLATED);
       // Row 3 again, but with bit 15 of the row word set as well.
       text_fields(0x2100, 2, 2, 4, 0x80FF6000, 0x80); g_cpu.D[0] = 0x41; g_cpu.D[1] = 0x8003; g_cpu.D[2] = 5;
     }},
    {"char_glyph_sprite_pixels", 0x001838, [] {
       machine(); gb_ram16(0xFF01D6, 80); g_cpu.A[2] = 0xFF6000; gb_call(0x001C82, GB_TRANSLATED);
       text_fields(0x2100, 2, 2, 4, 0xC0FF6000, 0x80); g_cpu.D[0] = 0x41; g_cpu.D[1] = 0x90; g_cpu.D[2] = 0x40;
     }},
    {"char_glyph_sprite_space", 0x001838, [] {
       machine(); gb_ram16(0xFF01D6, 80); g_cpu.A[2] = 0xFF6000; gb_call(0x001C82, GB_TRANSLATED);
       // Code 0x20 is the space, which advances the column but takes no slot.
       text_fields(0x2100, 2, 2, 4, 0x80FF6000, 0x80); g_cpu.D[0] = 0x20; g_cpu.D[1] = 3; g_cpu.D[2] = 5;
     }},
    {"string_cells_ram", 0x001864, [] {
       machine(); text_fields(0x4000, 1, 1, 0, 0xFF8000, 0x80); text_at(0xFF6800, "AB"); g_cpu.A[0] = 0xFF6800;
       // D3 and D7 are picked to show a save as words with sign extension on restore: 0x00008001
       // would come back as 0xFFFF8001 and 0x12340042 as 0x00000042.
       g_cpu.D[1] = 2; g_cpu.D[2] = 3; g_cpu.D[3] = 0x00008001; g_cpu.D[7] = 0x12340042;
     }},
    {"string_empty", 0x001864, [] { machine(); text_fields(0x4000, 1, 1, 0, 0xC000, 0x80); gb_ram8(0xFF6800, 0); g_cpu.A[0] = 0xFF6800; }},
    {"string_glyphs_vram", 0x001864, [] {
       machine(); text_fields(0x2100, 2, 2, 4, 0xC000, 0x80); text_at(0xFF6800, "HI!"); g_cpu.A[0] = 0xFF6800;
       g_cpu.D[1] = 1; g_cpu.D[2] = 1;
     }},
    {"count_cells", 0x00189A, [] {
       // text_at stops at the embedded zero and writes only the A, so the C is stored separately.
       // The count of 3 in D7 has to carry the routine across the byte between them.
       machine(); text_fields(0x4000, 1, 1, 0, 0xFF8000, 0x40); text_at(0xFF6800, "A\0C", false); gb_ram8(0xFF6802, 'C');
       g_cpu.A[0] = 0xFF6800; g_cpu.D[7] = 3; g_cpu.D[1] = 1; g_cpu.D[2] = 0;
     }},
    {"count_glyphs", 0x00189A, [] {
       machine(); text_fields(0x2100, 1, 2, 2, 0xFF8000, 0x80); text_at(0xFF6800, "XY");
       g_cpu.A[0] = 0xFF6800; g_cpu.D[7] = 2; g_cpu.D[1] = 4; g_cpu.D[2] = 7;
     }},
};

class DisplayDiff : public ::testing::TestWithParam<DiffCase> {
 protected:
  void SetUp() override { gfx_setup(); }
};

TEST_P(DisplayDiff, TranslationMatchesTheListing) {
  const DiffCase& c = GetParam();
  // gb_differential returns a description of the differences, and an empty string means that both
  // runs agreed.
  EXPECT_EQ(gb_differential(c.address, c.setup), "") << c.name;
  // The count of missed addresses can exceed what the list stores, hence the second bound. None of
  // the misses may be a display routine, as that would mean a call to one had found no
  // translation.
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++)
    for (const DispatchEntry& e : kBootDisplayDispatch) EXPECT_NE(g_miss_unique_addrs[i], e.address) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Routines, DisplayDiff, ::testing::ValuesIn(kDiffCases), case_name);

// ---------------------------------------------------------------- VDP set-up

TEST(DisplaySetUp, LayoutFromTheShadowWords) {
  // Register 12 selects the screen width: 0x81 is the 40-cell mode with 80 sprites, 0x00 the
  // 32-cell mode with 64.
  for (uint16_t r12 : {uint16_t(0x8C81), uint16_t(0x8C00)}) {
    gfx_setup();
    machine();
    shadows(0x8230, 0x832C, 0x8407, r12, 0x9011);
    gb_call(0x001372, GB_TRANSLATED);
    // The bases come from the low bytes of the shadows: 0x30 << 10 = 0xC000 for plane A, 0x2C <<
    // 10 = 0xB000 for the window, 0x07 << 13 = 0xE000 for plane B.
    EXPECT_EQ(ram16(0xFF01C8), 0xC000u);
    EXPECT_EQ(ram16(0xFF01CC), 0xB000u);
    EXPECT_EQ(ram16(0xFF01CA), 0xE000u);
    EXPECT_EQ(ram16(0xFF01D6), r12 == 0x8C81 ? 80u : 64u);
    // $9011: both size fields index the fixture table's second word (128).
    EXPECT_EQ(ram16(0xFF01CE), 128u);
    // 64 rows of 128 bytes make the full map size of 8192 bytes, and the last field is half of
    // that.
    EXPECT_EQ(ram16(0xFF01D0), 64u);
    EXPECT_EQ(ram16(0xFF01D2), 128u * 64u);
    EXPECT_EQ(ram16(0xFF01D4), 128u * 32u);
  }
}

TEST(DisplaySetUp, ClearsAndTheirRegisters) {
  gfx_setup();
  machine();
  std::memset(g_machine.vdp.vram, 0x5A, sizeof g_machine.vdp.vram);
  gb_call(0x001406, GB_TRANSLATED);
  // ASSERT stops at the first wrong byte; EXPECT could report tens of thousands.
  for (uint32_t a = 0; a < sizeof g_machine.vdp.vram; a++) ASSERT_EQ(g_machine.vdp.vram[a], 0) << a;
  EXPECT_EQ(g_cpu.D[5], 0u);
  EXPECT_EQ(g_cpu.D[6] & 0xFFFF, 0x0FFFu);
  // 0xFFFF is what a DBRA counter holds once its loop has run out.
  EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);

  // Both the RAM palette and CRAM are filled with nonzero colours first, because the one call must
  // clear both. A0 then ends just past the buffer, at 0xFF0146 + 0x80 = 0xFF01C6.
  source_words(kPalette, 64, 0x0222);
  for (auto& c : g_machine.vdp.cram) c = 0xEEE;
  gb_call(0x001458, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.A[0], 0xFF01C6u);
  for (int i = 0; i < 64; i++) {
    EXPECT_EQ(g_machine.vdp.cram[i], 0u);
    EXPECT_EQ(ram16(kPalette + 2 * uint32_t(i)), 0u);
  }
  for (auto& v : g_machine.vdp.vsram) v = 0x3FF;
  gb_call(0x001442, GB_TRANSLATED);
  for (auto v : g_machine.vdp.vsram) EXPECT_EQ(v, 0u);
}

TEST(DisplaySetUp, BlockCopyAndRectangleInAPlaneMap) {
  gfx_setup();
  machine();
  source_words(0xFF6000, 6, 0x0011);
  g_cpu.A[0] = 0xFF6000;
  g_cpu.A[1] = 0xFF8000;
  g_cpu.D[1] = 3;
  g_cpu.D[2] = 2;
  g_cpu.D[3] = 128;
  g_cpu.D[5] = 0x2000;
  g_cpu.D[6] = 1;
  g_cpu.D[7] = 2;
  gb_call(0x00148E, GB_TRANSLATED);
  // Byte offsets in the map: row 2 * 128 + column 1 * 2 = 258 for the first cell, and 128 more for
  // the row below.
  const uint32_t offsets[6] = {258, 260, 262, 386, 388, 390};
  for (int i = 0; i < 6; i++) EXPECT_EQ(ram16(0xFF8000 + offsets[i]), uint16_t(0x2011 + 0x0101 * i)) << offsets[i];
  // The cell left of the block must stay untouched, which would catch a copy starting one column
  // early.
  EXPECT_EQ(ram16(0xFF8000 + 256), 0u);
  EXPECT_EQ(g_cpu.A[0], 0xFF600Cu);

  gb_reset();
  machine();
  g_cpu.A[0] = 0xFF8000;
  g_cpu.D[1] = 2;
  g_cpu.D[2] = 2;
  g_cpu.D[3] = 128;
  g_cpu.D[5] = 0x0100;
  g_cpu.D[6] = 0;
  g_cpu.D[7] = 0x55550000;
  gb_call(0x0014D0, GB_TRANSLATED);
  // The rectangle is filled with consecutive tile numbers, row by row: 0x0100 and 0x0101, then
  // 0x0102 and 0x0103 one map row further. D5 comes back as the next unused number, so calls can
  // be chained, and the upper half of D7 is preserved.
  EXPECT_EQ(ram16(0xFF8000), 0x0100u);
  EXPECT_EQ(ram16(0xFF8002), 0x0101u);
  EXPECT_EQ(ram16(0xFF8080), 0x0102u);
  EXPECT_EQ(ram16(0xFF8082), 0x0103u);
  EXPECT_EQ(g_cpu.D[5] & 0xFFFF, 0x0104u);
  EXPECT_EQ(g_cpu.D[7], 0x55550000u);
}

// ---------------------------------------------------------------- sprite lists

TEST(DisplaySprites, InitAddCloseAndFull) {
  gfx_setup();
  machine();
  gb_ram16(0xFF01D6, 80);
  g_cpu.A[2] = 0xFF6000;
  gb_call(0x001C82, GB_TRANSLATED);
  // The header reads as bytes 0 and 1, then the slot limit as a word, 0x50 = 80. The link bytes
  // from 0xFF6004 chain the free slots, each naming the next, and 0 ends the chain.
  EXPECT_EQ(ram32(0xFF6000), 0x00010050u);
  for (uint32_t k = 1; k < 80; k++) EXPECT_EQ(ram8(0xFF6003 + k), k + 1);
  EXPECT_EQ(ram8(0xFF6003 + 80), 0u);

  for (int i = 0; i < 3; i++) {
    g_cpu.D[1] = uint32_t(0x80 + i);
    g_cpu.D[2] = 0x0500;
    g_cpu.D[3] = uint32_t(0x100 + i);
    g_cpu.D[4] = uint32_t(0x90 + i);
    gb_call(0x001CE0, GB_TRANSLATED);
    // The low word of D0 reports the outcome: 1 when the sprite got a slot, 0 when the list was
    // full.
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 1u);
  }
  g_cpu.A[0] = 0xFF7000;
  // The number of sprites comes back in the low word, while the marker in the upper half must
  // survive.
  g_cpu.D[7] = 0xABCD0000;
  gb_call(0x001D1A, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.D[7], 0xABCD0003u);
  for (int n = 0; n < 3; n++) {
    const uint32_t e = 0xFF7000 + 8 * uint32_t(n);
    EXPECT_EQ(ram16(e), uint16_t(0x82 - n));  // newest first
    // Byte 3 of a sprite table entry is the link to the next entry. The three entries link 1, 2,
    // 0, and the 0 tells the VDP where to stop.
    EXPECT_EQ(ram8(e + 3), n < 2 ? uint8_t(n + 1) : 0u);
    EXPECT_EQ(ram16(e + 4), uint16_t(0x102 - n));
  }

  // Both sprite limits are filled to the last slot, then one more add is tried. It must return 0
  // and leave the whole list, header and slots, byte for byte as it was.
  for (uint16_t limit : {uint16_t(64), uint16_t(80)}) {
    gb_reset();
    machine();
    gb_ram16(0xFF01D6, limit);
    g_cpu.A[2] = 0xFF6000;
    gb_call(0x001C82, GB_TRANSLATED);
    for (int i = 0; i < limit; i++) {
      gb_call(0x001CE0, GB_TRANSLATED);
      ASSERT_EQ(g_cpu.D[0] & 0xFFFF, 1u);
    }
    // 86 bytes precede the slot data, and each slot takes 8. g_ram is indexed by the low 16 bits
    // of the guest address.
    std::vector<uint8_t> before(g_ram + 0x6000, g_ram + 0x6000 + 86 + 8 * limit);
    gb_call(0x001CE0, GB_TRANSLATED);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u) << limit;
    EXPECT_EQ(std::memcmp(before.data(), g_ram + 0x6000, before.size()), 0) << limit;
  }
}

TEST(DisplaySprites, BlockDescriptorProduct) {
  struct Case {
    uint16_t w, h, product;
  };
  // A product of 1 is stored as 0, which is also the cells-per-glyph value that selects the
  // one-cell path in text output. The word at offset 6 corresponds to that field's place after the
  // tile base.
  for (const Case& c : {Case{4, 3, 12}, Case{1, 1, 0}, Case{0, 5, 0}}) {
    gfx_setup();
    machine();
    g_cpu.A[1] = 0xFF6000;
    g_cpu.D[0] = 0x0120;
    g_cpu.D[1] = c.w;
    g_cpu.D[2] = c.h;
    gb_call(0x001B1C, GB_TRANSLATED);
    EXPECT_EQ(ram16(0xFF6000), 0x0120u);
    EXPECT_EQ(ram16(0xFF6006), c.product) << c.w << "x" << c.h;
  }
}

// ---------------------------------------------------------------- text

TEST(DisplayText, GlyphIntoVramColumnFirst) {
  gfx_setup();
  machine();
  text_fields(0x2100, 2, 2, 4, 0xC000, 0x80);
  g_cpu.D[0] = 0x41;
  g_cpu.D[1] = 3;
  g_cpu.D[2] = 5;
  gb_call(0x001838, GB_TRANSLATED);
  // Row 3, column 5 is at 0xC000 + 3 * 0x80 + 5 * 2 = 0xC18A. Tiles run down the first column and
  // then down the second, the order in which the VDP also reads a sprite's tiles. D2 moves on by
  // the glyph width, from 5 to 7.
  EXPECT_EQ(vram16(0xC18A), 0x2184u);
  EXPECT_EQ(vram16(0xC20A), 0x2185u);
  EXPECT_EQ(vram16(0xC18C), 0x2186u);
  EXPECT_EQ(vram16(0xC20C), 0x2187u);
  EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 7u);
}

TEST(DisplayText, GlyphAsASpriteInCells) {
  for (uint8_t code : {uint8_t(0x41), uint8_t(0x20)}) {
    gfx_setup();
    machine();
    gb_ram16(0xFF01D6, 80);
    g_cpu.A[2] = 0xFF6000;
    gb_call(0x001C82, GB_TRANSLATED);
    text_fields(0x2100, 2, 2, 4, 0x80FF6000, 0x80);
    g_cpu.D[0] = code;
    g_cpu.D[1] = 3;
    g_cpu.D[2] = 5;
    gb_call(0x001838, GB_TRANSLATED);
    EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 7u);
    if (code == 0x20) {
      EXPECT_EQ(ram8(0xFF6000), 0u);  // nothing entered
      continue;
    }
    ASSERT_EQ(ram8(0xFF6000), 1u);
    // Cell positions become sprite coordinates, which start 128 before the visible screen: 128 + 3
    // * 8 = 0x98 down and 128 + 5 * 8 = 0xA8 across. The size 0x0500 is code 1, two cells, in both
    // directions.
    EXPECT_EQ(ram16(0xFF6000 + 86), 0x98u);
    EXPECT_EQ(ram16(0xFF6000 + 88), 0x0500u);
    EXPECT_EQ(ram16(0xFF6000 + 90), 0x2184u);
    EXPECT_EQ(ram16(0xFF6000 + 92), 0xA8u);
  }
}

TEST(DisplayText, SpriteInPixelsMovesByEightPerCell) {
  gfx_setup();
  machine();
  gb_ram16(0xFF01D6, 80);
  g_cpu.A[2] = 0xFF6000;
  gb_call(0x001C82, GB_TRANSLATED);
  text_fields(0x2100, 3, 2, 6, 0xC0FF6000, 0x80);
  g_cpu.D[0] = 0x41;
  g_cpu.D[1] = 0x90;
  g_cpu.D[2] = 0x40;
  gb_call(0x001838, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 0x40u + 24u);
  // In pixel mode the coordinates go into the slot exactly as given, with no offset of 128.
  EXPECT_EQ(ram16(0xFF6000 + 86), 0x90u);
  EXPECT_EQ(ram16(0xFF6000 + 92), 0x40u);
  EXPECT_EQ(ram16(0xFF6000 + 88), 0x0900u);  // width 3 (code 2), height 2 (code 1)
}

TEST(DisplayText, OneCellTextIntoRamAndOverTextDestForVram) {
  gfx_setup();
  machine();
  text_fields(0x4000, 1, 1, 0, 0xFF8000, 0x80);
  text_at(0xFF6800, "AB");
  g_cpu.A[0] = 0xFF6800;
  g_cpu.D[1] = 2;
  g_cpu.D[2] = 3;
  gb_call(0x001864, GB_TRANSLATED);
  // 0xFF8000 + 2 * 0x80 + 3 * 2 = 0xFF8106. A0 ends after the terminator, three bytes past the
  // start of "AB".
  EXPECT_EQ(ram16(0xFF8106), 0x4021u);
  EXPECT_EQ(ram16(0xFF8108), 0x4022u);
  EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 5u);
  EXPECT_EQ(g_cpu.A[0], 0xFF6803u);

  gb_reset();
  machine();
  text_fields(0x4000, 1, 1, 0, 0xC000, 0x80);
  text_at(0xFF6800, "AB");
  g_cpu.A[0] = 0xFF6800;
  g_cpu.D[1] = 2;
  g_cpu.D[2] = 3;
  // The snapshot must be taken before the call. For a VRAM destination the one-cell path stores
  // its cells over the destination field at 0xFF01E0 and leaves VRAM alone, so the field has to be
  // set again before further output.
  std::vector<uint8_t> vram(g_machine.vdp.vram, g_machine.vdp.vram + sizeof g_machine.vdp.vram);
  gb_call(0x001864, GB_TRANSLATED);
  EXPECT_EQ(ram16(0xFF01E0), 0x4021u);
  EXPECT_EQ(ram16(0xFF01E2), 0x4022u);
  EXPECT_EQ(std::memcmp(vram.data(), g_machine.vdp.vram, vram.size()), 0);
}

TEST(DisplayText, PrintingRestoresD3ToD7SignExtended) {
  gfx_setup();
  machine();
  text_fields(0x4000, 1, 1, 0, 0xFF8000, 0x80);
  g_cpu.D[0] = 0x41;
  // The registers are saved as words, and a word restore on the 68000 sign-extends to 32 bits.
  // 0x12348001 returns as 0xFFFF8001 and 0xAAAA7FFF as 0x00007FFF, so callers cannot keep long
  // values in D3 to D7 across a print.
  g_cpu.D[3] = 0x12348001;
  g_cpu.D[4] = 0xFFFF0002;
  g_cpu.D[5] = 0x0000F000;
  g_cpu.D[6] = 0xAAAA7FFF;
  g_cpu.D[7] = 0x00018000;
  gb_call(0x001838, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.D[3], 0xFFFF8001u);
  EXPECT_EQ(g_cpu.D[4], 0x00000002u);
  EXPECT_EQ(g_cpu.D[5], 0xFFFFF000u);
  EXPECT_EQ(g_cpu.D[6], 0x00007FFFu);
  EXPECT_EQ(g_cpu.D[7], 0xFFFF8000u);
}

TEST(DisplayText, CountOfZeroDraws65536Characters) {
  gfx_setup();
  machine();
  text_fields(0x4000, 1, 1, 1, 0xC000, 0x80);  // one-cell glyphs into VRAM: RAM is left alone
  g_cpu.A[0] = 0x000200;
  // The counter is a word that is decremented before it is tested, so 0 wraps and gives 65,536
  // rounds. A0 starts in the cartridge because the routine reads that many bytes in sequence.
  g_cpu.D[7] = 0;
  g_cpu.D[1] = 0;
  g_cpu.D[2] = 0;
  gb_call(0x00189A, GB_TRANSLATED);
  EXPECT_EQ(g_cpu.A[0], 0x000200u + 65536u);
  EXPECT_EQ(g_cpu.D[2] & 0xFFFF, 0u);  // 65,536 columns later
}

// ---------------------------------------------------------------- fades, in frames

struct FadeRun {
  int uploads = 0;
  std::vector<std::array<uint16_t, 64>> passes;  // palette_buffer at each upload
  uint32_t vblanks = 0;
  M68kCpu before{}, after{};
  // Stays false when the frame limit runs out first, so tests assert it before they look at the
  // other fields.
  bool done = false;
};
// The override is a plain function that can capture nothing, so it reaches the current run through
// this pointer. It is set only while run_fade is executing.
FadeRun* s_run;

// Copies the 64 colours at A0 on entry and then runs the real routine, so the upload still takes
// place and CRAM can be checked afterwards.
void recording_append() {
  std::array<uint16_t, 64> p;
  for (int i = 0; i < 64; i++) p[i] = ram16(g_cpu.A[0] + 2 * uint32_t(i));
  s_run->passes.push_back(p);
  s_run->uploads++;
  func_001272();
}

// Runs the routine at `address` on the game fiber; frames run with the
// default front-end handler as the vertical interrupt until it returns.
FadeRun run_fade(uint32_t address, const std::function<void()>& setup, int max_frames = 2000) {
  FadeRun run;
  s_run = &run;
  gfx_setup();
  // The fiber is created on the first run only; later runs restart the existing one below.
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  setup();
  gb_override(0x001272, recording_append);
  g_gb_vblank = [] { vantor_call_addr(0x01E722); };
  m68k_write16(kVdp + 4, 0x8164);  // display and vertical interrupt on
  // The registers prepared by the setup are captured here and put back inside the fiber, so the
  // routine starts from them whatever starting the fiber does to g_cpu.
  const M68kCpu regs = g_cpu;
  g_gb_entry = [address, regs, &run] {
    g_cpu = regs;
    run.before = g_cpu;
    const uint16_t v0 = ram16(0xFF01C6);
    gb_call(address, GB_TRANSLATED);
    // The difference is cut to 16 bits, so it stays right when the counter wraps: from 0xFFFE to
    // 0x0001 gives 3.
    run.vblanks = uint16_t(ram16(0xFF01C6) - v0);
    run.after = g_cpu;
    run.done = true;
  };
  glue_restart_game_fiber(0);
  // The frame limit keeps a fade that never finishes from hanging the test.
  for (int f = 0; f < max_frames && !run.done; f++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  g_gb_vblank = nullptr;
  s_run = nullptr;
  return run;
}

void fill_palette(uint16_t colour) {
  for (int i = 0; i < 64; i++) gb_ram16(kPalette + 2 * uint32_t(i), colour);
}

// Targets at $FF6000: 64 black colours.
void toward_black(uint16_t mask, uint16_t waits) {
  for (int i = 0; i < 64; i++) gb_ram16(0xFF6000 + 2 * uint32_t(i), 0);
  // Each mask bit selects one palette line, with bit 0 for the first. The value in D1 is one less
  // than the number of vertical blanks per pass.
  g_cpu.D[0] = mask;
  g_cpu.D[1] = waits;
  g_cpu.A[4] = kPalette;
  // One pointer per palette line; all four can share an address since every target is black.
  g_cpu.A[0] = g_cpu.A[1] = g_cpu.A[2] = g_cpu.A[3] = 0xFF6000;
}

TEST(DisplayFades, TowardTargetsOneStepAPass) {
  FadeRun r = run_fade(0x001680, [] {
    fill_palette(0x0000);
    gb_ram16(kPalette, 0x0E0E);
    toward_black(1, 0);
  });
  ASSERT_TRUE(r.done);
  ASSERT_EQ(r.uploads, 7);
  // Each nonzero component moves by 2 a pass, so 0xE needs seven passes. The fade ends with the
  // pass that reaches the target, without an extra one to find nothing left to do.
  const uint16_t want[7] = {0x0C0C, 0x0A0A, 0x0808, 0x0606, 0x0404, 0x0202, 0x0000};
  for (int p = 0; p < 7; p++) EXPECT_EQ(r.passes[p][0], want[p]) << "pass " << p + 1;
  EXPECT_EQ(r.vblanks, 7u);
  EXPECT_EQ(r.after.D[3] & 0xFFFF, 0u);
  EXPECT_EQ(r.after.D[2] & 0xFFFF, 0xFFFFu);
  EXPECT_EQ(r.after.D[0], r.before.D[0]);
  EXPECT_EQ(r.after.D[1], r.before.D[1]);
  for (int i = 0; i < 5; i++) EXPECT_EQ(r.after.A[i], r.before.A[i]) << "A" << i;
  EXPECT_EQ(g_machine.vdp.cram[0], 0u);  // the last pass reached CRAM
}

TEST(DisplayFades, NoLineSelectedUploadsOnceAndWaits) {
  FadeRun r = run_fade(0x001680, [] {
    fill_palette(0x0E0E);
    toward_black(0, 2);
  });
  ASSERT_TRUE(r.done);
  // The pass is made even when the mask selects nothing: one upload and 2 + 1 = 3 vertical blanks,
  // with the colours unchanged.
  EXPECT_EQ(r.uploads, 1);
  EXPECT_EQ(r.vblanks, 3u);
  EXPECT_EQ(ram16(kPalette), 0x0E0Eu);
}

TEST(DisplayFades, ToBlack) {
  struct Case {
    uint16_t colour;
    int passes;
    uint16_t after_first, last;
  };
  // A lone red component does not keep the fade going: 0x000E ends after one pass at 0x000C. With
  // blue present, 0x0E02 runs seven passes, red being gone after the first. Even an all-black
  // palette costs one pass.
  const Case cases[] = {
      {0x0000, 1, 0x0000, 0x0000},
      {0x000E, 1, 0x000C, 0x000C},
      {0x0E02, 7, 0x0C00, 0x0000},
  };
  for (const Case& c : cases) {
    FadeRun r = run_fade(0x0014FC, [&] {
      fill_palette(0x0000);
      // Byte offset 40 is word 20, a colour in the second palette line, which is why the checks
      // read index 20.
      gb_ram16(kPalette + 40, c.colour);
    });
    ASSERT_TRUE(r.done);
    ASSERT_EQ(r.uploads, c.passes) << std::hex << c.colour;
    EXPECT_EQ(r.passes[0][20], c.after_first);
    EXPECT_EQ(r.passes.back()[20], c.last);
    EXPECT_EQ(r.vblanks, uint32_t(2 * c.passes));
    EXPECT_EQ(r.after.A[0], kPalette);
    EXPECT_EQ(r.after.A[1], kPalette + 128);
    EXPECT_EQ(r.after.A[2], kPalette + 96);
    EXPECT_EQ(r.after.D[0] & 0xFFFF, 15u);
    EXPECT_EQ(r.after.D[1] & 0xFFFF, 1u);
  }
}

TEST(DisplayFades, CallbackRunsAfterEveryVblankAndCannotChangeTheFade) {
  s_callbacks = 0;
  FadeRun r = run_fade(0x0017A6, [] {
    fill_palette(0x0000);
    // 0x0404 takes two passes, by way of 0x0202. The callback overwrites D0 to D7 and A0 to A5
    // each time, so reaching black and getting the registers back shows that the fade saves them
    // around the call.
    gb_ram16(kPalette, 0x0404);
    toward_black(1, 1);
    g_cpu.A[5] = 0x01FC2C;
  });
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.uploads, 2);
  EXPECT_EQ(s_callbacks, 4u);  // D1.w + 1 = 2 per pass
  EXPECT_EQ(r.passes[1][0], 0u);
  for (int i = 0; i < 2; i++) EXPECT_EQ(r.after.D[i], r.before.D[i]);
  for (int i = 0; i < 6; i++) EXPECT_EQ(r.after.A[i], r.before.A[i]);

  s_callbacks = 0;
  // The fade to black with a callback needs no targets or mask, only A5. From 0x0400 it also takes
  // two passes, each with two vertical blanks.
  FadeRun b = run_fade(0x0015B2, [] {
    fill_palette(0x0000);
    gb_ram16(kPalette, 0x0400);
    g_cpu.A[5] = 0x01FC2C;
  });
  ASSERT_TRUE(b.done);
  EXPECT_EQ(b.uploads, 2);
  EXPECT_EQ(s_callbacks, 4u);  // twice per pass
  EXPECT_EQ(b.after.A[5], 0x01FC2Cu);
}

}  // namespace
