// The object sprite builders: the tile block each one picks (view_block_dma,
// written before the room test), the entries pushed below the index from the
// placement tables, the vertical table, the odd-frame gate and the D0.b
// answer (only its low byte set), the charges stated for each path, with
// spans taken whole and refused; each case also against the reference
// listing on the interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sprites_fixture.h"

namespace {

using namespace sprites_fixture;

constexpr uint32_t kBlockDma = 0xFF23A6;  // player 1's view_block_dma
constexpr uint32_t kP1 = gram::player1_record;
// Passed in the low word of D7; each pushed attribute word is the placement word plus this, modulo
// $10000.
constexpr uint16_t kT0 = 0x818F;
// kSpriteWord goes into the horizontal sum and kOrigin into the vertical one. kSpriteY is the
// vertical term while actor_base_word is zero; once that is set, a word of the vertical table
// takes its place.
constexpr uint16_t kSpriteWord = 0x0014, kOrigin = 0x0030, kSpriteY = 0x0088;

// One input state for a builder. The defaults give an odd frame with no flags set and plenty of
// room, so a case names just what it changes.
struct Obj {
  uint16_t frame = 4, phase = 3;   // D0.w, D6.w
  uint16_t counter = 1;            // race_frame_counter
  uint16_t base_word = 0;          // actor_base_word
  uint16_t view_code = 0;          // view_frame_code
  uint8_t tileset = 0;             // track_tileset_flag
  uint16_t use_timer = 0, surge = 0, edge_band = 0, edge_bits = 0;
  // Entries are pushed downwards from here: with $40 the first lands in slot $3F and the second in
  // $3E, and the list index ends at the last slot written.
  uint16_t index = 0x40;
};

// Placement words of table t, entry e: horizontal and attribute words of two sprites.
uint16_t place_word(uint32_t table, uint32_t e, uint32_t w) { return uint16_t((table & 0xFFF) << 4 | e << 2 | w); }

// Overwrites the placement and vertical tables with words that name their own origin, so a wrong
// table, entry or word number shows in the result. Word 3 of table $9C0A, for example, becomes
// $C0A3.
void tables() {
  for (uint32_t t : {0x009BFAu, 0x009C02u, 0x009C0Au})
    for (uint32_t w = 0; w < 4; w++) gb_rom16(t + 2 * w, place_word(t, 0, w));
  // These tables hold five entries of four words, 8 bytes apart, and the odd-frame builders pick
  // the entry by frame code. The three tables above have one entry each, because there the code
  // picks the table.
  for (uint32_t t : {0x009D8Eu, 0x009EAAu, 0x009F8Eu})
    for (uint32_t e = 0; e < 5; e++)
      for (uint32_t w = 0; w < 4; w++) gb_rom16(t + 8 * e + 2 * w, place_word(t, e, w));
  // Just the first six words are replaced, enough for view codes 0-5 and $20-$25. The $0100 and
  // $0200 bases tell the two vertical tables apart.
  for (uint32_t j = 0; j < 6; j++) gb_rom16(0x009BA2 + 2 * j, uint16_t(0x0100 + j));
  for (uint32_t j = 0; j < 6; j++) gb_rom16(0x009F3A + 2 * j, uint16_t(0x0200 + j));
}

// Puts the whole input state in place, ROM tables included. It doubles as the setup callback of
// gb_differential, so everything a case depends on has to be set here. The upper halves of D0, D6
// and D7 carry marks that show whether a routine disturbs them.
void obj(const Obj& o) {
  machine(o.index);
  tables();
  g_cpu.D[0] = 0xD0D00000u | o.frame;
  g_cpu.D[6] = 0xD6D60000u | o.phase;
  g_cpu.D[7] = 0xD7D70000u | kT0;
  g_cpu.A[0] = kBlockDma;
  g_cpu.A[4] = kP1;
  gb_ram16(gram::race_frame_counter, o.counter);
  gb_ram16(gram::actor_base_word, o.base_word);
  gb_ram16(gram::view_frame_code, o.view_code);
  gb_ram8(gram::track_tileset_flag, o.tileset);
  gb_ram16(gram::view_sprite_word, kSpriteWord);
  gb_ram16(gram::view_draw_origin, kOrigin);
  gb_ram16(gram::view_sprite_y, kSpriteY);
  gb_ram16(kP1 + gram::pr_use_timer, o.use_timer);
  gb_ram16(kP1 + gram::pr_surge_flag, o.surge);
  gb_ram16(kP1 + gram::pr_edge_band, o.edge_band);
  gb_ram16(kP1 + gram::pr_edge_bits, o.edge_bits);
  gb_ram16(kBlockDma, 0);
  // Filler that is not a valid block, so a builder that fails to write view_block_dma cannot pass
  // by accident.
  gb_ram32(kBlockDma + 2, 0x12345678);
  // Every slot gets its own tag, which lets a test prove that a given slot was left alone.
  for (uint32_t k = 0; k < 128; k++) put_entry(slot(k), tagged(0x7000, k));
}

// Splits a byte address into the three VDP DMA source register words, which hold the address in
// words, low byte first. For $0EC87A the halved address is $07643D, giving $953D, $9664 and $9707.
std::array<uint16_t, 3> dma_words(uint32_t s) {
  return {uint16_t(0x9500 + ((s >> 1) & 0xFF)), uint16_t(0x9600 + ((s >> 9) & 0xFF)), uint16_t(0x9700 + ((s >> 17) & 0x7F))};
}
std::array<uint16_t, 3> block_dma() { return {r16(kBlockDma), r16(kBlockDma + 2), r16(kBlockDma + 4)}; }

// The entry made from placement words (x, attributes) at vertical y with size s.
std::array<uint16_t, 4> made(uint16_t y, uint16_t size, uint16_t x_word, uint16_t attr_word) {
  // The placement tables store horizontal before attributes, but the entry has attributes third
  // and horizontal last. All sums wrap at 16 bits: an attribute word $C0A1 plus $818F gives $4230.
  return {y, size, uint16_t(attr_word + kT0), uint16_t(x_word + kSpriteWord + 0x100)};
}

struct Charges {
  uint64_t insns;
  uint32_t cycles;
};
// Runs one builder from a fresh machine and leaves the resulting state for the caller to inspect.
// It returns a value, so it has to use EXPECT_EQ: gtest's ASSERT macros need a void function.
Charges run_builder(uint32_t address, const Obj& o, bool refuse = false) {
  gb_reset();
  obj(o);
  if (refuse) gb_refuse_spans();
  EXPECT_EQ(gb_call(address, GB_TRANSLATED), 0);
  // Spans are allowed again before returning, so the refusal does not leak into whatever the
  // caller runs next.
  if (refuse) gb_allow_spans();
  return {gb_insns() - 1, gb_cycles()};  // less the bench's call
}

// The bench's return address below the stack pointer is the call's, not the routine's.
void forget_return_address(const GbState& before, GbState& after) {
  // Copies the four bytes back from the earlier capture, so that a comparison of all RAM sees the
  // routine's own writes. The addresses are cut to 16 bits because the captured RAM is indexed
  // from its start.
  for (uint32_t a = (kSp - 4) & 0xFFFF; a < (kSp & 0xFFFF); a++) after.ram[a] = before.ram[a];
}

// Labels a failing case. The numbers 186, 190, 748 and 750 are the player record offsets behind
// use_timer, surge, edge_band and edge_bits.
std::string show(const Obj& o) {
  char b[160];
  snprintf(b, sizeof b, "F=%u p=%u counter=%u base=%u code=$%X tileset=%u 186=%u 190=%u 748=$%X 750=%u index=$%X", o.frame,
           o.phase, o.counter, o.base_word, o.view_code, o.tileset, o.use_timer, o.surge, o.edge_band, o.edge_bits,
           o.index);
  return b;
}

// ---------------------------------------------------------------- default builder

TEST(ObjectSprites, DefaultBuilderWorkedBlockAndEntries) {
  setup_bench();
  Obj o;  // code 4, phase 3, +186 zero
  const Charges r = run_builder(0x009AF2, o);
  // The literal words check dma_words itself as well as the builder; the next line then ties them
  // to the block address.
  EXPECT_EQ(block_dma(), (std::array<uint16_t, 3>{0x953D, 0x9664, 0x9707}));
  EXPECT_EQ(block_dma(), dma_words(0x0EC87A));
  EXPECT_EQ(r.insns, 68u);
  EXPECT_EQ(r.cycles, 644u);
  // $FFF8 is -8, so this is $30 + $88 - 8 = $00B0.
  const uint16_t y = uint16_t(0xFFF8 + kOrigin + kSpriteY);
  EXPECT_EQ(entry(slot(0x3F)), made(y, 0x0800, place_word(0x9C0A, 0, 0), place_word(0x9C0A, 0, 1)));
  EXPECT_EQ(entry(slot(0x3E)), made(y, 0x0800, place_word(0x9C0A, 0, 2), place_word(0x9C0A, 0, 3)));
  EXPECT_EQ(r16(gram::sprite_list_index), 0x3E);
  // A0 ends past the three block words. D0 ends with the new list index in its low word and the
  // first block word, $953D, in its upper half.
  EXPECT_EQ(g_cpu.A[0], kBlockDma + 6);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x3Eu);
  EXPECT_EQ(g_cpu.D[0] >> 16, 0x953Du);
  EXPECT_EQ(gb_differential(0x009AF2, [&] { obj(o); }), "");
}

// With +186 zero and actor_base_word set the builder returns at once: nothing
// written, view_block_dma included; only D0, D2 and A1 change.
TEST(ObjectSprites, DefaultBuilderReturnsEarlyWithTheBaseWordAndNoTimer) {
  setup_bench();
  Obj o;
  o.base_word = 1;
  obj(o);
  const GbState before = gb_capture();
  ASSERT_EQ(gb_call(0x009AF2, GB_TRANSLATED), 0);
  EXPECT_EQ(gb_cycles(), 90u);
  EXPECT_EQ(gb_insns() - 1, 9u);
  GbState after = gb_capture();
  forget_return_address(before, after);
  EXPECT_EQ(after.ram, before.ram);
  // The registers that may change are put back to their old values, so gb_diff reports a change in
  // any other one.
  after.cpu.D[0] = before.cpu.D[0], after.cpu.D[2] = before.cpu.D[2], after.cpu.A[1] = before.cpu.A[1];
  after.cpu.SR = before.cpu.SR;
  EXPECT_EQ(gb_diff(before, after), "");
  EXPECT_EQ(gb_differential(0x009AF2, [&] { obj(o); }), "");
}

TEST(ObjectSprites, DefaultBuilderBlocksAndCharges) {
  setup_bench();
  struct Case {
    Obj o;
    uint32_t block;
    // Zero means the count is not checked; the cycles are checked in all rows.
    uint64_t insns;
    uint32_t cycles;
    uint32_t table;  // placement table used (0: no entries)
  };
  auto with = [](auto f) { Obj o; f(o); return o; };
  // With +186 zero the block is $0EC03A plus $300 for each step of the frame code away from 2,
  // plus $C0 per phase: code 0, phase 1 gives $600 + $C0. Codes 0 and 1 use table $9BFA, 2 uses
  // $9C02, 3 and 4 use $9C0A. The last row has index 2, which is too little room: the block is
  // still written but no entry is.
  const Case cases[] = {
      {with([](Obj& o) { o.frame = 2; o.phase = 0; }), 0x0EC03A, 0, 618, 0x9C02},
      {with([](Obj& o) { o.frame = 0; o.phase = 1; }), 0x0EC03A + 0x600 + 0xC0, 0, 640, 0x9BFA},
      {with([](Obj& o) { o.frame = 1; o.phase = 2; }), 0x0EC03A + 0x300 + 0x180, 0, 640, 0x9BFA},
      {with([](Obj& o) { o.frame = 3; o.phase = 2; }), 0x0EC03A + 0x300 + 0x180, 0, 644, 0x9C0A},
      {with([](Obj& o) { o.use_timer = 5; o.counter = 7; }), 0x0EC03A + 0x1B00 + 0x600 + 0x240, 77, 734, 0x9C0A},
      {with([](Obj& o) { o.use_timer = 5; o.counter = 4; }), 0x0EC03A + 0x1200 + 0x600 + 0x240, 78, 742, 0x9C0A},
      {with([](Obj& o) { o.use_timer = 5; o.counter = 7; o.base_word = 1; o.frame = 3; }), 0x0EE43A + 0x180, 75, 704, 0x9C0A},
      {with([](Obj& o) { o.use_timer = 5; o.counter = 4; o.base_word = 1; o.frame = 3; }), 0x0EE43A + 0xC0, 76, 712, 0x9C0A},
      {with([](Obj& o) { o.use_timer = 5; o.counter = 1; o.base_word = 1; o.frame = 4; o.view_code = 0x20; }), 0x0EE43A, 76, 712, 0x9C0A},
      {with([](Obj& o) { o.use_timer = 5; o.counter = 2; o.base_word = 1; o.frame = 4; o.view_code = 0x25; }), 0x0EE43A + 0xC0, 0, 712, 0x9C0A},
      {with([](Obj& o) { o.index = 2; }), 0x0EC87A, 53, 484, 0},
  };
  for (const Case& c : cases) {
    const Charges r = run_builder(0x009AF2, c.o);
    EXPECT_EQ(block_dma(), dma_words(c.block)) << show(c.o);
    if (c.insns) {
      EXPECT_EQ(r.insns, c.insns) << show(c.o);
    }
    EXPECT_EQ(r.cycles, c.cycles) << show(c.o);
    // This run resets the machine, so the entry and index checks below look at the state left with
    // spans refused, while the block check above saw the run with spans allowed.
    const Charges refused = run_builder(0x009AF2, c.o, true);
    EXPECT_EQ(refused.cycles, r.cycles) << show(c.o);
    EXPECT_EQ(refused.insns, r.insns) << show(c.o);
    if (c.table) {
      // The horizontal word of the first entry and the attribute word of the second are placement
      // words 0 and 3, enough to identify the table and the order of the pushes.
      EXPECT_EQ(r16(slot(c.o.index - 1) + 6), uint16_t(place_word(c.table, 0, 0) + kSpriteWord + 0x100)) << show(c.o);
      EXPECT_EQ(r16(slot(c.o.index - 2) + 4), uint16_t(place_word(c.table, 0, 3) + kT0)) << show(c.o);
    } else {
      EXPECT_EQ(entry(slot(c.o.index - 1)), tagged(0x7000, c.o.index - 1)) << show(c.o);
      EXPECT_EQ(r16(gram::sprite_list_index), c.o.index);
    }
    EXPECT_EQ(gb_differential(0x009AF2, [&] { obj(c.o); }), "") << show(c.o);
  }
}

// The vertical table: index v below $1F, else v - $20; $1F reads the word
// just before the table (here the listing's last word before it).
TEST(ObjectSprites, VerticalTableIndex) {
  setup_bench();
  struct Case {
    uint32_t address, table;
    uint16_t base;
  };
  for (const Case& c : {Case{0x009AF2, 0x009BA2, 0xFFF8}, Case{0x009ED2, 0x009F3A, 0xFFEC}}) {
    for (uint16_t code : {0x03, 0x1F, 0x20, 0x25}) {
      Obj o;
      // A nonzero base word selects the vertical table. The timer must then be nonzero too, or the
      // default builder would return before making any entry.
      o.base_word = 1;
      o.use_timer = 1;
      o.frame = 3;
      o.view_code = code;
      run_builder(c.address, o);
      // Code $25 gives index 5, so for the table at $9BA2 the expected vertical is $0105 + $30 - 8
      // = $012D. For $1F the subtraction wraps below zero, and the next line names the word at
      // table - 2 outright.
      const uint32_t j = code < 0x1F ? code : uint32_t(code - 0x20);
      const uint16_t at = code == 0x1F ? r16(c.table - 2) : r16(c.table + 2 * j);
      EXPECT_EQ(r16(slot(0x3F)), uint16_t(c.base + kOrigin + at)) << std::hex << c.address << " " << code;
      EXPECT_EQ(gb_differential(c.address, [&] { obj(o); }), "") << std::hex << c.address << " " << code;
    }
  }
}

// ---------------------------------------------------------------- odd-frame builders

// On an even frame the three odd-frame builders change only D5 and D0.b (0).
TEST(ObjectSprites, EvenFrameChangesOnlyD5AndD0Low) {
  setup_bench();
  for (uint32_t address : {0x009ED2u, 0x009CF0u, 0x009DEAu}) {
    gb_reset();
    Obj o;
    // Even, so the gate closes; the surge flag and both edge bits are set to give the builders
    // something to draw if it did not.
    o.counter = 6;
    o.surge = 1;
    o.edge_bits = 3;
    obj(o);
    const GbState before = gb_capture();
    ASSERT_EQ(gb_call(address, GB_TRANSLATED), 0);
    EXPECT_EQ(gb_cycles(), 52u) << std::hex << address;
    GbState after = gb_capture();
    forget_return_address(before, after);
    EXPECT_EQ(after.ram, before.ram) << std::hex << address;
    // Just the low byte is cleared: the frame code 4 goes and the mark in the upper half stays.
    EXPECT_EQ(after.cpu.D[0], (before.cpu.D[0] & 0xFFFFFF00u)) << std::hex << address;
    // The counter shifted right once: 6 becomes 3, and the bit shifted out is the odd-frame test.
    EXPECT_EQ(after.cpu.D[5] & 0xFFFF, 3u) << std::hex << address;
    after.cpu.D[0] = before.cpu.D[0], after.cpu.D[5] = before.cpu.D[5], after.cpu.SR = before.cpu.SR;
    EXPECT_EQ(gb_diff(before, after), "") << std::hex << address;
    EXPECT_EQ(gb_differential(address, [&] { obj(o); }), "") << std::hex << address;
  }
}

TEST(ObjectSprites, OddFrameBuildersBlocksEntriesAndCharges) {
  setup_bench();
  struct Case {
    uint32_t address;
    Obj o;
    uint32_t block;
    uint64_t insns;
    uint32_t cycles;
    // A low byte of $FF is the positive answer, given even when no edge bit asks for an entry.
    // Without room the low byte is 0 and the high byte is left from index minus the slots needed:
    // index 1 with two needed gives $FFFF, hence $FF00.
    uint16_t d0;     // low word of D0 at the end
    uint16_t index;  // at the end
    // words (horizontal, attribute) of the entries written from slot I - 1 down: placement word numbers
    std::vector<uint32_t> sprites;
  };
  // Frame code 2 here, so the expected words come from entry 2 of the placement table.
  auto with = [](auto f) { Obj o; o.frame = 2; f(o); return o; };
  // The block follows the frame counter. For $009CF0, counter 3 has bits 1-2 equal to 1, minus 1
  // gives block 0, while counter 1 has them 0, taken as 2, and gives $80. In the last row two edge
  // bits ask for entries but index 2 has room for one, so the first is pushed and the answer is
  // still $FF.
  const Case cases[] = {
      // func_009ED2: block (1 + bit 2) x $80.
      {0x009ED2, with([](Obj&) {}), 0x0EBA3A + 0x80, 55, 560, 0x00FF, 0x3E, {0, 2}},
      {0x009ED2, with([](Obj& o) { o.counter = 5; }), 0x0EBA3A + 0x100, 55, 560, 0x00FF, 0x3E, {0, 2}},
      {0x009ED2, with([](Obj& o) { o.base_word = 1; o.view_code = 2; }), 0x0EBA3A + 0x80, 0, 596, 0x00FF, 0x3E, {0, 2}},
      {0x009ED2, with([](Obj& o) { o.base_word = 1; o.view_code = 0x22; }), 0x0EBA3A + 0x80, 0, 604, 0x00FF, 0x3E, {0, 2}},
      {0x009ED2, with([](Obj& o) { o.index = 2; }), 0x0EBA3A + 0x80, 40, 400, 0x0000, 2, {}},
      {0x009ED2, with([](Obj& o) { o.index = 1; }), 0x0EBA3A + 0x80, 40, 400, 0xFF00, 1, {}},
      {0x009ED2, with([](Obj& o) { o.index = 0; }), 0x0EBA3A + 0x80, 40, 400, 0xFF00, 0, {}},
      // func_009CF0: (bits 1-2, 0 as 2, minus 1) x $80; +190 two entries, else one by byte +748.
      {0x009CF0, with([](Obj& o) { o.surge = 1; }), 0x0EBA3A + 0x80, 55, 560, 0x00FF, 0x3E, {0, 2}},
      {0x009CF0, with([](Obj& o) { o.surge = 1; o.counter = 3; }), 0x0EBA3A, 54, 552, 0x00FF, 0x3E, {0, 2}},
      {0x009CF0, with([](Obj& o) { o.edge_band = 0x0100; }), 0x0EBA3A + 0x80, 51, 522, 0x00FF, 0x3F, {0}},
      {0x009CF0, with([](Obj& o) { o.edge_band = 0xFE01; }), 0x0EBA3A + 0x80, 52, 530, 0x00FF, 0x3F, {2}},
      {0x009CF0, with([](Obj& o) { o.surge = 1; o.index = 2; }), 0x0EBA3A + 0x80, 40, 400, 0x0000, 2, {}},
      {0x009CF0, with([](Obj& o) { o.index = 1; }), 0x0EBA3A + 0x80, 0, 0, 0x0000, 1, {}},
      // func_009DEA: (bits 2-3, 0 as 2, minus 1) x $80 from $0EBBBA or $0EBD3A; an entry per bit of +750.
      {0x009DEA, with([](Obj& o) { o.edge_bits = 0; }), 0x0EBBBA + 0x80, 48, 480, 0x00FF, 0x40, {}},
      {0x009DEA, with([](Obj& o) { o.edge_bits = 1; }), 0x0EBBBA + 0x80, 56, 564, 0x00FF, 0x3F, {2}},
      {0x009DEA, with([](Obj& o) { o.edge_bits = 2; }), 0x0EBBBA + 0x80, 57, 574, 0x00FF, 0x3F, {0}},
      {0x009DEA, with([](Obj& o) { o.edge_bits = 3; }), 0x0EBBBA + 0x80, 65, 658, 0x00FF, 0x3E, {0, 2}},
      {0x009DEA, with([](Obj& o) { o.edge_bits = 3; o.tileset = 0xFF; }), 0x0EBD3A + 0x80, 66, 670, 0x00FF, 0x3E, {0, 2}},
      {0x009DEA, with([](Obj& o) { o.edge_bits = 3; o.counter = 5; }), 0x0EBBBA, 64, 650, 0x00FF, 0x3E, {0, 2}},
      {0x009DEA, with([](Obj& o) { o.edge_bits = 3; o.index = 1; }), 0x0EBBBA + 0x80, 41, 408, 0x0000, 1, {}},
      {0x009DEA, with([](Obj& o) { o.edge_bits = 3; o.index = 2; }), 0x0EBBBA + 0x80, 55, 554, 0x00FF, 1, {0}},
  };
  for (const Case& c : cases) {
    const Charges r = run_builder(c.address, c.o);
    EXPECT_EQ(block_dma(), dma_words(c.block)) << std::hex << c.address << " " << show(c.o);
    if (c.insns) {
      EXPECT_EQ(r.insns, c.insns) << std::hex << c.address << " " << show(c.o);
    }
    // Zero leaves the cycles unchecked, as it does for the instruction count.
    if (c.cycles) {
      EXPECT_EQ(r.cycles, c.cycles) << std::hex << c.address << " " << show(c.o);
    }
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, c.d0) << std::hex << c.address << " " << show(c.o);
    // Unlike the default builder, these keep the upper half of D0.
    EXPECT_EQ(g_cpu.D[0] >> 16, 0xD0D0u) << std::hex << c.address << " " << show(c.o);
    EXPECT_EQ(r16(gram::sprite_list_index), c.index) << std::hex << c.address << " " << show(c.o);
    const uint32_t table = c.address == 0x009ED2 ? 0x9F8E : c.address == 0x009CF0 ? 0x9D8E : 0x9EAA;
    // The vertical base is -20 for $009ED2 and -16 for the other two. Masking with $1F matches the
    // table rule for the codes used here: $22 and 2 both read word 2, giving $0202 + $30 - 20 =
    // $021E.
    const uint16_t y = uint16_t((c.address == 0x009ED2 ? 0xFFEC : 0xFFF0) + kOrigin +
                                (c.o.base_word ? r16(0x009F3A + 2 * (c.o.view_code & 0x1F)) : kSpriteY));
    for (uint32_t k = 0; k < c.sprites.size(); k++) {
      // The number of the horizontal word; the attribute word follows it, so 0 is the first sprite
      // of the entry and 2 the second.
      const uint32_t w = c.sprites[k];
      EXPECT_EQ(entry(slot(c.o.index - 1 - k)),
                made(y, 0x0500, place_word(table, c.o.frame, w), place_word(table, c.o.frame, w + 1)))
          << std::hex << c.address << " " << show(c.o) << " entry " << k;
    }
    // The guard keeps the slot number from going below zero when the index is 0.
    if (c.o.index > c.sprites.size()) {  // the slot below the last entry written is untouched
      EXPECT_EQ(entry(slot(c.o.index - 1 - uint32_t(c.sprites.size()))),
                tagged(0x7000, c.o.index - 1 - uint32_t(c.sprites.size())))
          << std::hex << c.address << " " << show(c.o);
    }
    if (c.insns) {
      // Has to come after the entry checks, since it resets the machine and builds the list again.
      const Charges refused = run_builder(c.address, c.o, true);
      EXPECT_EQ(refused.cycles, r.cycles) << std::hex << c.address << " " << show(c.o);
    }
    EXPECT_EQ(gb_differential(c.address, [&] { obj(c.o); }), "") << std::hex << c.address << " " << show(c.o);
  }
}

}  // namespace
