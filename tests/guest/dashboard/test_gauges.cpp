// The dashboard gauge queue: the slot store's words, its compare before write
// and its three fixed costs; the gauge pass's sources for the worked values
// and the out-of-range fields, its masks on the first, an unchanged and a
// counter-only pass, and the pass against its listing.
#include <functional>
#include <random>
#include <string>

#include "dashboard_fixture.h"

namespace {

using namespace dash_fixture;

// Slot 5 of the queue: six bytes per slot, a long and a word, so 6 * 5 is the byte offset and the
// matching changed bit in D6 is bit 5.
constexpr uint32_t kSlot = gram::hud_dma_queue + 6 * 5;

// ---------------------------------------------------------------- slot store

struct StoreCase {
  const char* name;
  uint32_t source;
  // What the slot holds before the call. The store compares against this, so it decides both the
  // cost and whether D6 gets a bit.
  Slot before;
  uint32_t cycles;
  bool rewritten;
};

// The cost follows the order of the compares. A differing long settles it at 188 cycles whatever
// the word holds, an equal long with an equal word costs 184, and an equal long with a differing
// word costs the most, 210.
TEST(DashSlotStore, WordsCompareAndCostByCase) {
  setup_bench();
  // The words are VDP register writes $95, $96 and $97 carrying the halved source address, low
  // byte first: $0A15CE / 2 = $050AE7 gives $95E7, $960A, $9705.
  const Slot a = slot_of(0x0A15CE), b = slot_of(0xFF19DA);
  ASSERT_EQ(a, (Slot{0x95E7960A, 0x9705}));
  ASSERT_EQ(b, (Slot{0x95ED968C, 0x977F}));
  const StoreCase cases[] = {
      {"cleared slot", 0x0A15CE, {0, 0}, 188, true},
      {"counter tiles over another source", 0xFF19DA, a, 188, true},
      {"equal", 0x0A15CE, a, 184, false},
      {"long equal, word differs", 0xFF19DA, {b.l, 0x9705}, 210, true},
      {"long differs, word equal", 0x0A15CE, {0x95E79600, 0x9705}, 188, true},
  };
  for (const StoreCase& c : cases) {
    // Both values must set bit 5, since 37 mod 32 = 5, while the counter itself goes on to 6 or
    // 38.
    for (uint16_t d7 : {5, 37}) {  // bit D7 mod 32
      gb_reset();
      machine();
      gb_ram32(kSlot, c.before.l);
      gb_ram16(kSlot + 4, c.before.m);
      g_cpu.A[0] = kSlot;
      g_cpu.A[2] = c.source;
      // Two bits outside slot 5 are set beforehand, to show that the store adds its own bit and
      // keeps the others.
      g_cpu.D[6] = 0x80000001;
      g_cpu.D[7] = 0xABCD0000u | d7;
      const uint32_t d2 = g_cpu.D[2], a1 = g_cpu.A[1];
      ASSERT_EQ(gb_call(0x00F79A, GB_TRANSLATED), 0) << c.name;
      EXPECT_EQ(gb_cycles(), c.cycles) << c.name;
      EXPECT_EQ(slot_at(kSlot), c.rewritten ? slot_of(c.source) : c.before) << c.name;
      // The bit is set only on a rewrite; an equal slot leaves D6 as it came in.
      EXPECT_EQ(g_cpu.D[6], c.rewritten ? 0x80000001u | 1u << 5 : 0x80000001u) << c.name;
      // The counter advances even when nothing is written, so slot and bit stay in step. $ABCD in
      // the upper half shows that only the word is counted.
      EXPECT_EQ(g_cpu.D[7], 0xABCD0000u | uint32_t(d7 + 1)) << c.name;
      EXPECT_EQ(g_cpu.A[0], kSlot + 6) << c.name;
      EXPECT_EQ(g_cpu.A[2], c.source) << c.name;
      EXPECT_EQ(g_cpu.D[1], slot_of(c.source).l) << c.name;
      // D0 ends as the new third word after a rewrite and as 0 when the slot was already equal.
      EXPECT_EQ(g_cpu.D[0], c.rewritten ? uint32_t(slot_of(c.source).m) : 0u) << c.name;
      EXPECT_EQ(g_cpu.D[2], d2) << c.name;
      EXPECT_EQ(g_cpu.A[1], a1) << c.name;
    }
    EXPECT_EQ(gb_differential(0x00F79A, [&] {
                machine();
                gb_ram32(kSlot, c.before.l);
                gb_ram16(kSlot + 4, c.before.m);
                g_cpu.A[0] = kSlot;
                g_cpu.A[2] = c.source;
              }),
              "")
        << c.name;
  }
}

// The glyph entry: 42 cycles, then the store of glyph g's bytes 8-63.
TEST(DashSlotStore, GlyphEntryFallsIntoTheStore) {
  setup_bench();
  for (uint16_t g : {0, 1, 10, 0x3FF, 0xFFFE}) {
    gb_reset();
    machine();
    g_cpu.A[0] = kSlot;
    // The upper half of D0 is filled with $1234 because the glyph number is a word; the expected
    // address depends on g alone.
    g_cpu.D[0] = 0x12340000u | g;
    g_cpu.D[7] = 5;
    ASSERT_EQ(gb_call(0x00F78E, GB_TRANSLATED), 0);
    // 188 is the store's cost when the long differs, so the slot must not already hold this
    // glyph's words when the call begins.
    EXPECT_EQ(gb_cycles(), 42u + 188u) << g;
    EXPECT_EQ(g_cpu.A[2], glyph(g)) << g;
    EXPECT_EQ(slot_at(kSlot), slot_of(glyph(g))) << g;
    EXPECT_EQ(gb_differential(0x00F78E, [&] {
                machine();
                g_cpu.A[0] = kSlot;
                g_cpu.D[0] = g;
              }),
              "")
        << g;
  }
}

// ---------------------------------------------------------------- gauge pass

// A pass on a fresh machine (race initialisation's state) with one player's
// fields; the slot of interest against its expected source.
struct SourceCase {
  const char* name;
  std::function<void(Player&)> set;
  int slot;
  uint32_t source;
  // Passed to machine() as the lap count that caps slot 23's n. The cap is applied after the floor
  // of 1: marker -1 gives n 1 with 9 laps, but n 0 with 0 laps.
  uint8_t laps = 9;
};

// Returns a mask of the wrong slots, bit i for slot first + i, and 0 when all three match; a
// result of 5 means the first and third differ.
uint32_t glyphs3(int p, int first, uint32_t g0, uint32_t g1, uint32_t g2) {
  const Slot want[3] = {slot_of(glyph(g0)), slot_of(glyph(g1)), slot_of(glyph(g2))};
  uint32_t bad = 0;
  for (int i = 0; i < 3; i++) bad |= queue_slot(p, first + i) == want[i] ? 0 : 1u << i;
  return bad;
}

TEST(DashGaugePass, SourcesOfTheWorkedAndOutOfRangeValues) {
  setup_bench();
  // Several rows sit on either side of a limit: 7864 and 7865 part k 11 from k 12, 41943 and 41944
  // part the clamp from the sign case. Gear $0200 * 192 = $18000 keeps only $8000 as a signed
  // word, so its source lies 32768 bytes below the base. For position -3 the undivided $FFFFFFFD
  // is read as quotient $FFFD and remainder $FFFF; adding 1 to each gives glyphs $FFFE and 0.
  const SourceCase cases[] = {
      {"+42 0", [](Player& p) { p.engine = 0; }, 0, 0x0A15CE},
      {"+42 4000: k 6", [](Player& p) { p.engine = 4000; }, 0, 0x0A1D4E},
      {"+42 4000, last block", [](Player& p) { p.engine = 4000; }, 5, 0x0A1D4E + 288},
      {"+42 7864: k 11", [](Player& p) { p.engine = 7864; }, 0, 0x0A15CE + 320 * 11},
      {"+42 7865: k 12", [](Player& p) { p.engine = 7865; }, 0, 0x0A24CE},
      {"+42 8000: clamped", [](Player& p) { p.engine = 8000; }, 0, 0x0A24CE},
      {"+42 41943: clamped", [](Player& p) { p.engine = 41943; }, 0, 0x0A24CE},
      {"+42 41944: sign set, not clamped", [](Player& p) { p.engine = 41944; }, 0, 0x0A15CE},
      {"+42 65535: k 3", [](Player& p) { p.engine = 65535; }, 0, 0x0A15CE + 320 * 3},
      {"+724 6", [](Player&) {}, 9, 0x0A260E + 224 * 6},
      {"+724 6, last tile", [](Player&) {}, 15, 0x0A260E + 224 * 6 + 192},
      {"+724 -1: the block below", [](Player& p) { p.uses = -1; }, 9, 0x0A260E - 224},
      {"+724 -128", [](Player& p) { p.uses = -128; }, 9, 0x0A260E - 224 * 128},
      {"+38 2, option 1", [](Player& p) { p.gear = 2; p.option3 = 1; }, 16, 0x0A2ECE + 0x0C00 + 384},
      {"+38 2, option 1, last tile", [](Player& p) { p.gear = 2; p.option3 = 1; }, 21, 0x0A2ECE + 0x0C00 + 384 + 160},
      {"+38 $0200: 16-bit product", [](Player& p) { p.gear = 0x200; }, 16, 0x0A2ECE + uint32_t(int16_t(0x200 * 192))},
      {"option 4: the word behind the table", [](Player& p) { p.option3 = 4; }, 16, 0x0A2ECE + 0x0444},
      {"+202 -1: n 1", [](Player&) {}, 23, 0x0A108E + 64},
      {"+202 -300: n 1", [](Player& p) { p.marker = -300; }, 23, 0x0A108E + 64},
      {"+202 4: n 5", [](Player& p) { p.marker = 4; }, 23, 0x0A108E + 64 * 5},
      {"+202 8: capped at 9", [](Player& p) { p.marker = 8; }, 23, 0x0A108E + 64 * 9},
      {"+202 30: capped at 9", [](Player& p) { p.marker = 30; }, 23, 0x0A108E + 64 * 9},
      {"track +7 of 0: n 0", [](Player&) {}, 23, 0x0A108E, 0},
      {"track +7 of 200: n 31", [](Player& p) { p.marker = 30; }, 23, 0x0A108E + 64 * 31, 200},
      {"position 1: entry 0", [](Player& p) { p.position = 1; }, 26, 0x0B1000},
      {"position 1: entry 0, second long", [](Player& p) { p.position = 1; }, 27, 0x0B1080},
      {"position 3: entry 2", [](Player& p) { p.position = 3; }, 27, 0x0B1280},
      {"position 12: entry 3", [](Player& p) { p.position = 12; }, 26, 0x0B1300},
      {"position 1: glyphs 0", [](Player& p) { p.position = 1; }, 24, glyph(0)},
      {"position 1: and 2", [](Player& p) { p.position = 1; }, 25, glyph(2)},
      {"position 9: glyph 0", [](Player& p) { p.position = 9; }, 24, glyph(0)},
      {"position 12: glyphs 2", [](Player& p) { p.position = 12; }, 24, glyph(2)},
      {"position 12: and 3", [](Player& p) { p.position = 12; }, 25, glyph(3)},
      // DIVU overflows on the sign-extended long: the register stays $FFFFFFFD.
      {"position -3: tens", [](Player& p) { p.position = -3; }, 24, glyph(0xFFFE)},
      {"position -3: units", [](Player& p) { p.position = -3; }, 25, glyph(0)},
      {"slot 22: the counter tiles", [](Player&) {}, 22, gram::player1_record + 272},
  };
  for (const SourceCase& c : cases) {
    gb_reset();
    machine(0, c.laps);
    // The bases are words, so option 4 reads at 4 * 2 = 8. A fixed value there gives that case a
    // known source.
    gb_rom16(dash_rom::gauge38_bases + 8, 0x0444);  // the word behind the four bases
    Player p;
    c.set(p);
    player(0, p);
    ASSERT_EQ(run_pass(0), 0) << c.name;
    EXPECT_EQ(queue_slot(0, c.slot), slot_of(c.source)) << c.name;
    // 28 slots, bits 0 to 27: on a fresh machine each slot differs from its new words, so all of
    // them are flagged.
    EXPECT_EQ(g_cpu.D[6], 0x0FFFFFFFu) << c.name;
  }
}

// Negative positions index before the tile table (reads only), as the listing does.
TEST(DashGaugePass, PositionZeroOrLessReadsBeforeTheTable) {
  setup_bench();
  for (int16_t pos : {0, -1, -3, -4096, -32768}) {
    // The offset is cut to a signed word, as in the pass. Position 0 gives -8, -4096 gives -32776,
    // which wraps to +32760, and -32768 wraps to -8 again.
    const int16_t e = int16_t((pos - 1) * 8);
    gb_reset();
    machine();
    player(0, Player{.position = pos});
    ASSERT_EQ(run_pass(0), 0);
    EXPECT_EQ(queue_slot(0, 26), slot_of(glue_peek32(dash_rom::position_tiles + uint32_t(int32_t(e))))) << pos;
    EXPECT_EQ(gb_differential(0x00F5A0, [&] {
                machine();
                player(0, Player{.position = pos});
                g_cpu.A[4] = kRecord[0];
                g_cpu.A[0] = kQueue[0];
              }),
              "")
        << pos;
  }
}

struct ReadoutCase {
  uint16_t speed, setup2;
  uint32_t g0, g1, g2;
};

TEST(DashGaugePass, SpeedReadoutGlyphs) {
  setup_bench();
  // A digit d shows as glyph d + 1 and a leading zero as glyph 0, so 2, 1, 6 reads 105 and speed 0
  // still shows one zero. Any nonzero setup2 selects the other scale, $8000 as well as 1. The wrap
  // shows at 21845 * 3 = 65535, which reads 541, against 21846 * 3 = 65538, which leaves 2 and
  // reads 0.
  const ReadoutCase cases[] = {
      {1000, 0, 0, 3, 5},   {1000, 1, 0, 4, 10},   {0, 0, 0, 0, 1},      {0, 1, 0, 0, 1},
      {4267, 0, 2, 1, 6},   {10000, 0, 3, 5, 8},   {10000, 0x8000, 4, 10, 10}, {300, 0, 0, 0, 8},
      {0xFFFF, 0, 6, 5, 2}, {21845, 0, 6, 5, 2},   {21846, 0, 0, 0, 1},  // 3 x speed wraps at 16 bits
  };
  for (const ReadoutCase& c : cases) {
    gb_reset();
    machine();
    player(0, Player{.speed = c.speed, .setup2 = c.setup2});
    ASSERT_EQ(run_pass(0), 0);
    EXPECT_EQ(glyphs3(0, 6, c.g0, c.g1, c.g2), 0u) << c.speed << " " << c.setup2;
  }
}

// Race initialisation's state: every slot flagged, D7.w 28, A0 past the 168
// bytes, the counter tiles drawn once. Then an unchanged pass only counts, and
// a change of the counter levels alone redraws and flags slot 22.
TEST(DashGaugePass, FirstUnchangedAndCounterOnlyPasses) {
  setup_bench();
  for (int p = 0; p < 2; p++) {
    gb_reset();
    machine();
    player(p, Player{.engine = 3000, .speed = 5000, .gear = 3, .marker = 2, .position = 2, .option3 = 2});
    // Starts the pass counter at its top value, so the first pass wraps it to 0 and the second
    // leaves exactly 1.
    gb_ram16(gram::hud_pass_count, 0xFFFF);
    const uint32_t d4 = g_cpu.D[4], d5 = g_cpu.D[5];
    ASSERT_EQ(run_pass(p), 0);
    EXPECT_EQ(g_cpu.D[6], 0x0FFFFFFFu);
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 28u);
    EXPECT_EQ(g_cpu.A[0], kQueue[p] + 168);
    EXPECT_EQ(g_cpu.D[4], d4);
    EXPECT_EQ(g_cpu.D[5], d5);
    EXPECT_EQ(g_cpu.A[3], gram::work_base);
    EXPECT_EQ(g_cpu.A[4], kRecord[p]);
    EXPECT_EQ(g_cpu.A[7], kSp);
    EXPECT_EQ(gb_entry_count(0x00FC5E), 1u);
    EXPECT_EQ(ram32(kRecord[p] + gram::pr_counter_drawn), 0u);
    EXPECT_EQ(ram16(gram::hud_pass_count), 0u);  // wraps

    const GbState before = gb_capture();
    const uint32_t a1 = g_cpu.A[1];
    // The machine is not set up again here: the pass has to find the slots and drawn levels left
    // by the first one.
    ASSERT_EQ(run_pass(p), 0);
    EXPECT_EQ(g_cpu.D[6], 0u);
    EXPECT_EQ(g_cpu.A[1], a1);  // changed only inside the counter tiles
    EXPECT_EQ(gb_entry_count(0x00FC5E), 1u);
    GbState after = gb_capture();
    // The captured RAM is indexed by the low 16 bits of the address; the counter is a big-endian
    // word, so its low byte is at count + 1.
    const uint32_t count = gram::hud_pass_count & 0xFFFF;
    EXPECT_EQ(after.ram[count + 1], 1u);
    after.ram[count + 1] = 0;
    // With the count and the registers evened out, the comparison covers everything else, and any
    // other write by an unchanged pass shows up.
    after.cpu = before.cpu;
    EXPECT_EQ(gb_diff(before, after), "");

    // Byte 2 of the big-endian long of levels, hence $00000300 in the drawn copy below.
    gb_ram8(kRecord[p] + gram::pr_counter_level + 2, 3);
    ASSERT_EQ(run_pass(p), 0);
    EXPECT_EQ(g_cpu.D[6], 0x00400000u);
    EXPECT_EQ(gb_entry_count(0x00FC5E), 2u);
    EXPECT_EQ(ram32(kRecord[p] + gram::pr_counter_drawn), 0x00000300u);
  }
}

// A slot whose long is equal but whose word differs is rewritten whole; the
// player-2 pass writes only its own 168 bytes.
TEST(DashGaugePass, WordOnlyDifferenceAndPlayerTwoBytes) {
  setup_bench();
  gb_reset();
  machine();
  ASSERT_EQ(run_pass(1), 0);
  const Slot s9 = queue_slot(1, 9);
  // Only the word is spoiled. The long still matches, so the slot is repaired only if the pass
  // goes on to the second compare.
  gb_ram16(kQueue[1] + 6 * 9 + 4, 0x9701);
  const std::vector<uint8_t> p1 = peek_bytes(kQueue[0], 168);
  ASSERT_EQ(run_pass(1), 0);
  EXPECT_EQ(g_cpu.D[6], 1u << 9);
  EXPECT_EQ(queue_slot(1, 9), s9);
  EXPECT_EQ(peek_bytes(kQueue[0], 168), p1);
}

// The pass against its listing on random fields, including out-of-range ones,
// with the slots half stale.
TEST(DashGaugePass, RandomFieldsMatchTheListing) {
  setup_bench();
  // The fixed seed makes each round repeatable, so the round number in a failure is enough to find
  // its fields.
  std::mt19937 rng(77);
  for (int round = 0; round < 60; round++) {
    Player p;
    p.engine = uint16_t(rng());
    p.speed = uint16_t(rng());
    // The first 30 rounds keep most fields in or near their normal range; the later ones take
    // whole random words, and option3 then also reaches 4 and 5, past the four bases.
    p.gear = uint16_t(round < 30 ? rng() % 8 : rng());
    p.setup2 = uint16_t(rng() % 3 == 0 ? 0 : rng());
    p.marker = int16_t(round < 30 ? int(rng() % 12) - 2 : int(uint16_t(rng())));
    p.position = int16_t(round < 30 ? int(rng() % 20) + 1 : int(uint16_t(rng())));
    p.option3 = uint8_t(round < 30 ? rng() % 4 : rng() % 6);
    p.uses = int8_t(rng());
    p.levels = rng() & (round % 3 == 0 ? 0x03030303u : 0xFFFFFFFFu);
    // In every fourth round the drawn levels equal the current ones, which covers the path that
    // skips redrawing the counter tiles.
    const uint32_t drawn = round % 4 == 0 ? p.levels : rng();
    const uint8_t laps = uint8_t(rng());
    const int who = round & 1;
    // Drawn outside the set-up function, like the other random values, so that the set-up gives
    // the same state each time it runs.
    const uint32_t stale = rng();
    EXPECT_EQ(gb_differential(0x00F5A0, [&] {
                machine(uint32_t(round), laps);
                player(who, p);
                gb_ram32(kRecord[who] + gram::pr_counter_drawn, drawn);
                // Longs come in pairs, two cleared and then two stale. As slots are six bytes, the
                // pattern shifts against them, and some slots are part cleared and part stale.
                for (uint32_t i = 0; i < 168; i += 4) gb_ram32(kQueue[who] + i, (i & 8) ? stale * i : 0);
                g_cpu.A[4] = kRecord[who];
                g_cpu.A[0] = kQueue[who];
              }),
              "")
        << round;
  }
}

}  // namespace
