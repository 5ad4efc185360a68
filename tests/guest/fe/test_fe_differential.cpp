// Every front-end helper and screen routine against its reference listing on
// the interpreter: registers, flags, memory, VDP memories and the call log of
// the stand-ins, and the cycles charged.
#include "fe_fixture.h"

using namespace fe_fixture;

namespace {

// The cases lay their data out $1000 bytes apart: work area at $FF3000, cell destination at
// $FF4000, object block at $FF5000, pool at $FF6000, target palettes at $FF7000. A block that
// grows past $1000 bytes runs into the next one. cell_upload gives no pool, so it reuses $FF6000
// for its map words and $FF7000 for its tiles.
constexpr uint32_t kBlock = 0xFF5000;  // a display object block in RAM
constexpr uint32_t kPool = 0xFF6000;   // the SpritePool the stand-in is given
constexpr uint32_t kWork = 0xFF3000;   // a screen's work area (plane A image at +1400)

// The pre-race picture (two maps of 3 x 2) and the background (4 x 28).
FePicture pre_picture() {
  return {3, 2, {0x0000, 0x0001, 0x0802, 0x2003, 0x0004, 0x8005}, 6, 0x20, {0x0005, 0x0004, 0x1003, 0x0002, 0x0001, 0x0000}};
}
FePicture background() {
  FePicture p{4, 28, {}, 5, 0x30, {}};
  for (uint16_t i = 0; i < 4 * 28; i++) p.map.push_back(uint16_t((i % 5) | (i & 8 ? 0x2000 : 0)));
  return p;
}
FeObjectBlock objects() {
  FeObjectBlock b;
  // Each piece is y offset, size word, tile word, x offset. The three objects hold 3, 1 and 6
  // pieces, with offsets of both signs; the cases choose among them by the low word of D0, so
  // changing a piece count changes what several cases cover.
  b.objects = {
      {{-16, 0x0500, 0x0001, 8}, {0, 0x0F17, 0x8405, -12}, {12, 0x0D00, 0x2002, 7}},
      {{0, 0x0000, 0x0000, 0}},
      {{0, 0x0100, 0x0001, 0}, {8, 0x0400, 0x0002, 16}, {-8, 0x0500, 0x0003, -16}, {16, 0x0D00, 0x0004, 24},
       {24, 0x0000, 0x0005, 0}, {-4, 0x0F00, 0x0006, 40}},
  };
  b.tiles = 3;
  return b;
}

// The palette buffer and four target lines at $FF7000 + 32 n.
void palettes(uint8_t from, uint8_t to) {
  for (uint32_t n = 0; n < 4; n++) {
    for (uint32_t c = 0; c < 16; c++) {
      // The start colours vary by column and line, so a step applied to the wrong line or entry
      // shows up in the memory comparison. The callers' from values reach at most 6, which keeps
      // from + 1 within a three-bit channel.
      gb_ram16(kPalette + 32 * n + 2 * c, fe_colour(uint8_t(from + c % 2), from, uint8_t(from + n % 2)));
      gb_ram16(0xFF7000 + 32 * n + 2 * c, fe_colour(to, uint8_t(to - c % 3), uint8_t(to - n)));
    }
  }
  // The four target lines go in A0-A3 and the buffer in A4, replacing the A3 that machine() set.
  g_cpu.A[0] = 0xFF7000;
  g_cpu.A[1] = 0xFF7020;
  g_cpu.A[2] = 0xFF7040;
  g_cpu.A[3] = 0xFF7060;
  g_cpu.A[4] = kPalette;
}

// A palette object at kWork.
void palette_object(uint16_t delay, uint16_t reload, uint16_t mask) {
  gb_ram16(kWork + 0, 5);
  gb_ram16(kWork + 50, delay);
  gb_ram16(kWork + 52, reload);
  gb_ram16(kWork + 54, mask);
  for (uint32_t c = 0; c < 16; c++) {
    gb_ram16(kWork + 56 + 2 * c, fe_colour(7, uint8_t(c % 8), 0));
    gb_ram16(kWork + 88 + 2 * c, fe_colour(0, 7, uint8_t(c % 8)));
    gb_ram16(kPalette + 2 * c, fe_colour(1, 1, 1));
  }
  g_cpu.A[4] = kWork;
}

void dirty_video() {
  // The factor 13 is odd, so any 256 consecutive bytes take every value once; a clear that stops
  // short or runs too far leaves a visible edge.
  for (uint32_t a = 0; a < 0x10000; a++) g_machine.vdp.vram[a] = uint8_t(a * 13 + 5);
  for (uint32_t i = 0; i < 40; i++) g_machine.vdp.vsram[i] = uint16_t(i * 3 + 1);
  // The mask keeps just the three bits per channel that CRAM stores, so entry 9 is 18 and $0EEE,
  // which is 2.
  for (uint32_t i = 0; i < 64; i++) g_machine.vdp.cram[i] = uint16_t(i * 2) & 0x0EEE;
  gb_ram32(0xFF0002, 0x00030020);
}

struct Case {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
};

class FeDifferential : public ::testing::Test {
 protected:
  // This runs once per test, not once per table row; whatever a row needs must be written by its
  // own setup.
  void SetUp() override { setup_listing(); }
};

TEST_F(FeDifferential, RoutinesAgreeWithTheirListings) {
  const std::vector<Case> cases = {
      {"mode", 0x01F508, [] { dirty_video(); g_cpu.SR = 0x2314; }},
      {"picture_tiles", 0x02086C, [] {
         gb_ram_bytes(kBlock, fe_picture_bytes(pre_picture()));
         g_cpu.A[0] = kBlock;
         gb_ram16(kTileCursor, 0x0123);
       }},
      {"object_tiles", 0x02088C, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         g_cpu.A[0] = kBlock;
         gb_ram16(kTileCursor, 0x0040);
       }},
      {"pre_picture_one", 0x0207F2, [] {
         gb_rom_bytes(0x0B4044, packed_encode(fe_picture_bytes(pre_picture())));
         g_cpu.A[4] = 0xFF4000;
         // The filled upper word makes a translation show itself if it uses D6 at another width
         // than the listing.
         g_cpu.D[6] = 0x12340005;
         gb_ram16(kTileCursor, 0x0010);
       }},
      {"pre_picture_two", 0x0207F2, [] {
         gb_rom_bytes(0x0B4044, packed_encode(fe_picture_bytes(pre_picture())));
         g_cpu.A[4] = 0xFF4000;
         g_cpu.D[6] = 0x00000009;
         // $FF189E is the word standings_fixture.h names kTwoPlayer; the picture is the same as in
         // pre_picture_one.
         gb_ram16(0xFF189E, 1);
       }},
      {"background", 0x01FC5A, [] {
         gb_rom_bytes(0x0B0702, packed_encode(fe_picture_bytes(background())));
         g_cpu.A[4] = kPlaneImage;
         gb_ram16(kTileCursor, 1);
       }},
      {"cell_upload", 0x01FB94, [] {
         // Six map words for 3 x 2 cells, matching the low words of D1 and D2. The highest tile
         // number is 5, inside the eight tiles written next.
         gb_ram_words(0xFF6000, {0x0805, 0x1005, 0x8000, 0x6001, 0x0003, 0x0002});
         for (uint32_t k = 0; k < 8; k++) gb_ram_bytes(0xFF7000 + 32 * k, fe_tile(0x50, k));
         g_cpu.A[0] = 0xFF6000;
         g_cpu.A[1] = 0xFF7000;
         g_cpu.D[1] = 0x00AA0003;
         g_cpu.D[2] = 0x00BB0002;
         g_cpu.D[3] = 0x00CC0006;
         g_cpu.D[7] = 0x0000C080;
         gb_ram16(kTileCursor, 100);
       }},
      {"emit", 0x0206AE, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         g_cpu.A[0] = kBlock;
         g_cpu.A[2] = kPool;
         // The low word picks object 0, with its three pieces; the upper word is set to show a
         // difference in operand width.
         g_cpu.D[0] = 0xFFFF0000;
         g_cpu.D[5] = 0x2100;
         g_cpu.D[6] = 0x00A0;
         g_cpu.D[7] = 0x0090;
       }},
      {"emit_one_piece", 0x0206AE, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         g_cpu.A[0] = kBlock;
         g_cpu.A[2] = kPool;
         g_cpu.D[0] = 1;
       }},
      {"emit_with_cells", 0x0206EE, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         g_cpu.A[0] = kBlock;
         g_cpu.A[2] = kPool;
         g_cpu.A[4] = kWork;
         g_cpu.D[0] = 2;
         g_cpu.D[5] = 0x0100;
         g_cpu.D[6] = 0x00C8;
         g_cpu.D[7] = 0x80EC;  // 236, upper word of a negative word
       }},
      {"emit_three_pieces", 0x0206EE, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         g_cpu.A[0] = kBlock;
         g_cpu.A[2] = kPool;
         g_cpu.A[4] = kWork;
         g_cpu.D[0] = 0;
       }},
      {"lookup", 0x0207D6, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         g_cpu.A[0] = kBlock;
         g_cpu.D[0] = 0x55550002;
       }},
      {"object_cells", 0x0208AC, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         g_cpu.A[0] = kBlock;
         g_cpu.A[1] = 0xFF4000;
         g_cpu.D[0] = 2;
         // The mask leaves $00010080: 128 in the low word under a nonzero upper word.
         g_cpu.D[3] = 0x0001FF80 & 0xFFFF0080;
         g_cpu.D[5] = 0x0001FFFF;
         g_cpu.D[6] = 3;
         g_cpu.D[7] = 4;
       }},
      {"pieces", 0x0208DA, [] {
         gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
         // A0 points at object 0's piece list inside the block, where the other object cases pass
         // the start of the block.
         g_cpu.A[0] = kBlock + fe_object_pieces(objects(), 0);
         g_cpu.A[2] = 0xFF4000;
         g_cpu.D[0] = 2;
         g_cpu.D[3] = 128;
         g_cpu.D[5] = 0x0100;
         g_cpu.D[6] = 10;
         g_cpu.D[7] = 6;
       }},
      {"step_all", 0x0203E0, [] { palettes(0, 7); g_cpu.D[0] = 0x000F; }},
      {"step_none", 0x0203E0, [] { palettes(2, 5); g_cpu.D[0] = 0xFFF0; }},
      {"step_odd", 0x0203E0, [] { palettes(6, 1); g_cpu.D[0] = 0x0005; }},
      {"object_waits", 0x02038E, [] { palette_object(3, 2, 0x000F); }},
      {"object_steps_two", 0x02038E, [] { palette_object(0, 2, 0x0003); }},
      {"object_steps_four", 0x02038E, [] { palette_object(0, 0, 0x000F); }},
      {"object_done", 0x02038E, [] { palette_object(0, 1, 0x0000); }},
      {"fade_a", 0x01EE6C, [] { gb_ram16(kWork + 2, 4); g_cpu.A[4] = kWork; }},
      {"fade_b", 0x01EE96, [] { gb_ram16(kWork + 2, 0xFFFF); g_cpu.A[4] = kWork; }},
      {"fade_b_clear", 0x01EEC0, [] { gb_ram16(kWork + 2, 9); g_cpu.A[4] = kWork; }},
  };
  // The comparison answers with a text of the differences, empty when both runs agree. EXPECT lets
  // the remaining rows run after a mismatch, and the name tells them apart.
  for (const Case& c : cases) EXPECT_EQ(differential(c.address, c.setup), "") << c.name;
}

// With the register spans refused and allowed alike (the routines have none,
// so both give the same outcome), and at a frame's end where the vertical
// blank check runs inside.
TEST_F(FeDifferential, AgreeUnderARefusedBudget) {
  EXPECT_EQ(differential(0x0208AC, [] {
              gb_ram_bytes(kBlock, fe_object_block_bytes(objects()));
              g_cpu.A[0] = kBlock;
              g_cpu.A[1] = 0xFF4000;
              g_cpu.D[0] = 0;
              g_cpu.D[3] = 128;
              // The refusal belongs in the setup, so that it is part of the state the compared
              // runs start from.
              gb_refuse_spans();
            }),
            "");
}

// The palette objects change only their state word: +1 for $01EE6C and
// $01EE96, 0 for $01EEC0, after the fade loop ran on line 3 toward their palettes.
TEST_F(FeDifferential, BlockingPaletteObjectsSetTheirState) {
  struct Row {
    uint32_t address;
    uint16_t before, after;
    uint32_t palette;
  };
  // $FFFF + 1 wraps to 0 in the state word, and the last row starts at 9 so that its 0 must have
  // been written.
  for (const Row& r : {Row{0x01EE6C, 4, 5, 0x01E636}, Row{0x01EE96, 0xFFFF, 0, 0x0BAC3E},
                       Row{0x01EEC0, 9, 0, 0x0BAC3E}}) {
    // The log is read from its first byte below, so each row needs a fresh machine and an empty
    // log before the call.
    gb_reset();
    machine();
    gb_ram16(kWork + 2, r.before);
    g_cpu.A[4] = kWork;
    route_callees_to_listing();
    ASSERT_EQ(gb_call(r.address, GB_TRANSLATED), 0);
    EXPECT_EQ(ram16(kWork + 2), r.after) << std::hex << r.address;
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
    EXPECT_EQ(g_cpu.A[4], kWork);
    // The log: $1680, D0.w 8 (line 3), D1.w 1 (two frames a step), then A3, A4.
    EXPECT_EQ(ram16(kCallLog), 0x1680);
    EXPECT_EQ(ram16(kCallLog + 2), 8);
    EXPECT_EQ(ram16(kCallLog + 4), 1);
    // A3 follows the 14-byte common part of the record: 2 + 2 + 2 for the address, D0.w and D1.w,
    // then 4 + 4 for D2 and A0. A4 comes four bytes later, at 18.
    EXPECT_EQ(ram32(kCallLog + 14), r.palette);
    EXPECT_EQ(ram32(kCallLog + 18), kPalette);
  }
}

}  // namespace
