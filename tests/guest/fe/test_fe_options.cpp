// The options screen's editing handler and one player's half of its display:
// against the listing on the interpreter (registers, memory, calls, cycles),
// and against expectations worked out here from the cartridge's fixture
// tables (limits 3, 3, 2, 3, 3, 1, 3, 3, 5; price of level l of row r is
// l x (r + 4); row groups 0, 0, 1, 1, 2, 2, 3, 3, 4).
#include "fe_fixture.h"
#include "guestbench/call_log.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kObj = 0xFF2554;   // player 1's option object (A4 of the screen)
constexpr uint32_t kObj2 = kObj + 120;
constexpr uint32_t kBlock = 0xFF4DB2;  // the screen's display object block
constexpr uint32_t kPool = 0xFF4ACC;   // the screen's sprite pool
constexpr uint32_t kPlaneA = kObj + 1400;

constexpr uint8_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kB = 0x10, kC = 0x20, kA = 0x40,
                  kStart = 0x80;
constexpr uint16_t kLimits[9] = {3, 3, 2, 3, 3, 1, 3, 3, 5};
constexpr uint8_t kGroups[9] = {0, 0, 1, 1, 2, 2, 3, 3, 4};
uint16_t price(uint32_t row, uint32_t level) { return uint16_t(level * (row + 4)); }

// An option object: phase, last pad, counter, row, level cursor, nine levels,
// money, the nine start levels and the start money.
struct Obj {
  uint16_t phase = 0, last = 0, counter = 0, row = 0, cursor = 0;
  std::array<uint16_t, 9> level{};
  uint16_t money = 0;
  std::array<uint16_t, 9> base{};
  uint16_t base_money = 0;
  bool operator==(const Obj&) const = default;
};

void put(uint32_t at, const Obj& o) {
  std::vector<uint16_t> w{o.phase, o.last, o.counter, o.row, o.cursor};
  w.insert(w.end(), o.level.begin(), o.level.end());
  w.push_back(o.money);
  w.insert(w.end(), o.base.begin(), o.base.end());
  w.push_back(o.base_money);
  gb_ram_words(at, w);
}

Obj get(uint32_t at) {
  Obj o;
  o.phase = ram16(at);
  o.last = ram16(at + 2);
  o.counter = ram16(at + 4);
  o.row = ram16(at + 6);
  o.cursor = ram16(at + 8);
  for (uint32_t r = 0; r < 9; r++) o.level[r] = ram16(at + 10 + 2 * r);
  o.money = ram16(at + 28);
  for (uint32_t r = 0; r < 9; r++) o.base[r] = ram16(at + 30 + 2 * r);
  o.base_money = ram16(at + 48);
  return o;
}

// Money 5, row 0 at level 2 (started at 1), the cursor on the row list.
Obj sample() {
  Obj o;
  o.level = {2, 1, 0, 3, 1, 0, 2, 1, 4};
  o.base = {1, 1, 0, 0, 1, 0, 2, 0, 4};
  o.money = 5;
  o.base_money = 9;
  return o;
}

// The helpers', screens' and scenes' tables with the options screen's and
// the menu handlers (the release wait and the finished handler).
constexpr auto kTable = guest_merge_tables(kOwnTable, kOptionsScreenDispatch, kMenusDispatch);

class FeOptions : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_path, kTable.data(), uint32_t(kTable.size()))); }
};

// ---------------------------------------------------------------- editing

// The editor in the given mode on object o with pad byte pad (upper bytes of D0 set).
Obj edit(GbMode mode, const Obj& o, uint8_t pad, uint16_t two_players = 0) {
  gb_reset();
  machine();
  gb_ram16(0xFF189E, two_players);
  put(kObj, o);
  g_cpu.A[4] = kObj;
  g_cpu.D[0] = 0x5A5A0000u | 0x1200u | pad;
  EXPECT_EQ(gb_call(0x0201D2, mode), 0);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0u);
  return get(kObj);
}

TEST_F(FeOptions, EditorAgreesWithItsListing) {
  const uint8_t pads[] = {0, kUp, kDown, kLeft, kRight, kB, kC, kStart, kB | kStart, kRight | kB, kUp | kDown};
  int cases = 0;
  for (uint16_t row : {0, 3, 7, 8})
    for (uint16_t cursor : {0, 1, 2, 3, 4, 5, 6})
      for (uint8_t pad : pads)
        for (uint16_t two : {0, 1}) {
          Obj o = sample();
          o.row = row;
          o.cursor = cursor;
          EXPECT_EQ(differential(0x0201D2,
                                 [&] {
                                   gb_ram16(0xFF189E, two);
                                   put(kObj, o);
                                   g_cpu.A[4] = kObj;
                                   g_cpu.D[0] = 0x12345600u | pad;
                                 }),
                    "")
              << "row " << row << " cursor " << cursor << " pad " << int(pad) << " two " << two;
          cases++;
        }
  EXPECT_EQ(cases, 4 * 7 * 11 * 2);
  // The register spans refused: the same outcome.
  EXPECT_EQ(differential(0x0201D2,
                         [&] {
                           Obj o = sample();
                           o.cursor = 4;
                           put(kObj, o);
                           g_cpu.A[4] = kObj;
                           g_cpu.D[0] = kB;
                           gb_refuse_spans();
                         }),
            "");
}

// Each case: the object before, the pad byte, what changes (the last-pad
// word always takes the pad byte when it is non-zero).
TEST_F(FeOptions, EditorMovesBuysAndEnds) {
  struct Case {
    const char* name;
    uint16_t row, cursor;
    uint8_t pad;
    uint16_t two;
    std::function<void(Obj&)> expect;  // applied to the object before
  };
  // A stored change: phase + 1, counter 2, the new row and cursor.
  auto stored = [](uint16_t row, uint16_t cursor) {
    return [=](Obj& o) {
      o.phase++;
      o.counter = 2;
      o.row = row;
      o.cursor = cursor;
    };
  };
  auto refused = [](Obj&) {};
  const Case cases[] = {
      {"buy above the start level", 0, 4, kB, 0,
       [](Obj& o) {  // level 3 (price 12) with level 2 (8) refunded: 5 + 8 - 12
         o.level[0] = 3, o.money = 1, o.phase++, o.counter = 2, o.cursor = 0;
       }},
      {"back to the start level", 0, 2, kB, 0,
       [](Obj& o) { o.level[0] = 1, o.money = 13, o.phase++, o.counter = 2, o.cursor = 0; }},
      {"below the start level", 0, 1, kB, 0, refused},
      {"the level held", 0, 3, kB, 0, refused},
      {"row 8 is free", 8, 6, kB, 0, [](Obj& o) { o.level[8] = 5, o.phase++, o.counter = 2, o.cursor = 0; }},
      {"row 8 below its start", 8, 1, kB, 0, [](Obj& o) { o.level[8] = 0, o.phase++, o.counter = 2, o.cursor = 0; }},
      {"B on the row list", 0, 0, kB, 0, refused},
      {"A and C do nothing", 0, 4, kA | kC, 0, refused},
      {"Right enters at level 0", 3, 0, kRight, 0, stored(3, 1)},
      {"Left on the row list", 3, 0, kLeft, 0, refused},
      {"Up on the row list", 3, 0, kUp, 0, stored(2, 0)},
      {"Up at row 0", 0, 0, kUp, 0, refused},
      {"Down at row 8", 8, 0, kDown, 0, refused},
      {"Down on the row list", 7, 0, kDown, 0, stored(8, 0)},
      {"Up on the first line", 1, 2, kUp, 0, refused},
      {"Up a line", 1, 4, kUp, 0, stored(1, 2)},
      {"Down within the limit", 1, 2, kDown, 0, stored(1, 4)},   // level 1 to 3, limit 3
      {"Down past the limit", 1, 3, kDown, 0,                     // level 2 to 4 > 3
       [](Obj&) {}},
      {"Down past a limit of 1", 5, 1, kDown, 0, refused},        // level 0 to 2 > 1
      {"Right from the left column unchecked", 5, 3, kRight, 0, stored(5, 4)},  // level 3 > limit 1
      {"Right from the right column", 1, 2, kRight, 0, refused},
      {"Left from the left column", 1, 3, kLeft, 0, stored(1, 0)},
      {"Left from the right column", 1, 4, kLeft, 0, stored(1, 3)},
      {"Start, one player", 4, 3, kStart, 0, [](Obj& o) { o.phase = 3; }},
      {"Start, two players", 4, 3, kStart, 1, [](Obj& o) { o.phase = 2; }},
      {"Start with B", 4, 0, kStart | kB, 0, [](Obj& o) { o.phase = 3; }},
      {"a direction before Start", 4, 0, kStart | kDown, 0, stored(5, 0)},
      {"a direction before B", 0, 4, kB | kUp, 0, stored(0, 2)},
  };
  for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED})
    for (const Case& c : cases) {
      Obj before = sample();
      before.phase = 4;  // any phase: the handler adds one
      before.row = c.row;
      before.cursor = c.cursor;
      Obj want = before;
      want.last = c.pad;
      c.expect(want);
      EXPECT_EQ(edit(mode, before, c.pad, c.two), want) << c.name << (mode == GB_TRANSLATED ? " (translated)" : "");
    }
}

TEST_F(FeOptions, EditorRefusesWhatTheMoneyDoesNotCover) {
  Obj before = sample();
  before.row = 3;          // level 3, start level 0, money 5
  before.cursor = 3;       // level 2 in place of 3: 21 refunded, 14 paid
  Obj want = before;
  want.last = kB;
  want.level[3] = 2;
  want.money = uint16_t(5 + price(3, 3) - price(3, 2));
  want.phase = 1, want.counter = 2, want.cursor = 0;
  EXPECT_EQ(edit(GB_TRANSLATED, before, kB), want);

  before.row = 6;          // level 2, start level 2; level 3 costs 30 > 5
  before.cursor = 4;
  want = before;
  want.last = kB;          // only the last-pad word changes
  EXPECT_EQ(edit(GB_TRANSLATED, before, kB), want);
  EXPECT_EQ(edit(GB_INTERPRETED, before, kB), want);

  // No button: nothing is written at all.
  EXPECT_EQ(edit(GB_TRANSLATED, before, 0), before);
}

// ---------------------------------------------------------------- one player's half

// Object i's pieces: object 1's second piece places the money field; the
// row objects (4-12) and the cursor objects (14-18) have a piece per level.
// Pieces lie left of the origin, so that the row objects' cells stay clear
// of the money field.
FeObjectBlock half_block() {
  FeObjectBlock b;
  b.tiles = 1;
  for (int i = 0; i < 19; i++) {
    std::vector<FePiece> pieces;
    const int n = (i >= 4 && i <= 12) || i >= 14 ? 6 : i == 1 ? 2 : 1;
    for (int k = 0; k < n; k++)
      pieces.push_back({int16_t(-8 + 4 * k + i), uint16_t(((k * 5 + i) & 0x0F) << 8 | 0x00AA),
                        uint16_t(0x0100 * i + k), int16_t(-8 * k - i)});
    b.objects.push_back(pieces);
  }
  b.objects[0][0] = {-12, 0x0500, 0x0010, 6};   // the level sprite's anchor
  b.objects[1][1] = {16, 0x0400, 0x0020, 8};    // 2 cells wide: the field starts 24 px right of its x
  return b;
}

void half_machine(const Obj& o, uint32_t object, uint16_t d5, uint16_t d7) {
  machine();
  gb_ram_bytes(kBlock, fe_object_block_bytes(half_block()));
  put(object, o);
  for (uint32_t i = 0; i < 24; i++) gb_ram8(kPlaneA + 11 * 128 + 16 + i, 0xEE);  // stale cells around the field
  g_cpu.A[0] = kBlock;
  g_cpu.A[1] = object;
  g_cpu.A[2] = kPool;
  g_cpu.A[4] = kObj;
  g_cpu.D[5] = 0xABCD0000u | d5;
  g_cpu.D[6] = 184;
  g_cpu.D[7] = d7;
}

TEST_F(FeOptions, HalfAgreesWithItsListing) {
  struct Case {
    uint16_t money, row, cursor;
    uint32_t object;
    uint16_t d5, d7;
  };
  const Case cases[] = {
      {0, 0, 0, kObj, 0x0100, 200},     {5, 1, 1, kObj, 0x0100, 200},    {10, 2, 2, kObj, 0x0040, 144},
      {1023, 7, 5, kObj2, 0x4040, 256}, {65535, 8, 6, kObj, 0x8001, 200}, {100, 4, 3, kObj2, 0x6000, 256},
  };
  for (const Case& c : cases) {
    Obj o = sample();
    o.money = c.money;
    o.row = c.row;
    o.cursor = c.cursor;
    EXPECT_EQ(differential(0x0204E0, [&] { half_machine(o, c.object, c.d5, c.d7); }), "") << c.money;
  }
}

// The eight cells of the money field: digits of the money, then three zeros,
// then clear cells; digit d is (D5 + $2000 AND $6000) OR $2001 + d.
TEST_F(FeOptions, MoneyShowsItsDigitsAndThreeZeros) {
  struct Case {
    uint16_t money;
    std::vector<int> digits;  // -1: a clear cell
  };
  const Case cases[] = {
      {0, {0, -1, -1, -1, -1, -1, -1, -1}},  {5, {5, 0, 0, 0, -1, -1, -1, -1}},
      {10, {1, 0, 0, 0, 0, -1, -1, -1}},     {1023, {1, 0, 2, 3, 0, 0, 0, -1}},
      {65535, {6, 5, 5, 3, 5, 0, 0, 0}},
  };
  // The field: object 1's second piece at y 16, x 8, two cells wide; origin
  // (184, 200): column (8 + 16 + 184 - 128) / 8 = 10, row (16 + 200 - 128) / 8 = 11.
  const uint32_t field = kPlaneA + 11 * 128 + 2 * 10;
  struct Player {
    uint32_t object;
    uint16_t d5, zero;  // the caller's tile base (line 0) and the cell of digit 0
  };
  for (const Player& p : {Player{kObj, 0x0100, 0x2001}, Player{kObj2, 0x4100, 0x6001}})
    for (const Case& c : cases) {
      gb_reset();
      half_machine(Obj{}, p.object, p.d5, 200);
      gb_ram16(p.object + 28, c.money);
      route_callees_to_listing();
      ASSERT_EQ(gb_call(0x0204E0, GB_TRANSLATED), 0);
      for (uint32_t k = 0; k < 8; k++) {
        const uint16_t want = c.digits[k] < 0 ? 0 : uint16_t(p.zero + c.digits[k]);
        EXPECT_EQ(ram16(field + 2 * k), want) << c.money << " cell " << k;
      }
      EXPECT_EQ(ram16(field + 16), 0xEEEE);  // the cell after the field is not touched
      EXPECT_EQ(ram16(field - 2), 0xEEEE);
      // Registers the caller keeps.
      EXPECT_EQ(g_cpu.A[1], p.object);
      EXPECT_EQ(g_cpu.A[0], kBlock);
      EXPECT_EQ(g_cpu.A[3], 0xFF8408u);
      EXPECT_EQ(g_cpu.D[5], p.d5);
      EXPECT_EQ(g_cpu.D[6], 184u);
      EXPECT_EQ(g_cpu.D[7], 200u);
    }
}

// The sprites and the queued field, as the calls receive them.
TEST_F(FeOptions, HalfDrawsObjectsLevelAndCursor) {
  for (uint16_t cursor : {0, 3}) {
    gb_reset();
    Obj o = sample();
    o.row = 2;        // group 1, level 0
    o.level[2] = 3;   // the row's level: piece 3 of object 6
    o.cursor = cursor;
    half_machine(o, kObj, 0x0100, 144);
    gb_calls_reset();
    gb_record_calls({0x001CE0, 0x001272}, GbPass::kReturn);
    ASSERT_EQ(gb_call(0x0204E0, GB_TRANSLATED), 0);
    const FeObjectBlock b = half_block();
    std::vector<GbCallRecord> sprites, queued;
    for (const GbCallRecord& r : g_gb_call_log) (r.address == 0x001CE0 ? sprites : queued).push_back(r);
    auto words = [](const GbCallRecord& r) {
      return std::array<uint16_t, 4>{uint16_t(r.cpu.D[1]), uint16_t(r.cpu.D[2]), uint16_t(r.cpu.D[3]),
                                     uint16_t(r.cpu.D[4])};
    };
    auto piece = [&](int obj, int k, uint16_t base) {
      const FePiece& p = b.objects[obj][k];
      return std::array<uint16_t, 4>{uint16_t(p.y + 144), uint16_t(p.size & 0xFF00), uint16_t(p.tile + base),
                                     uint16_t(p.x + 184)};
    };
    // Object 0, object g + 2 = 3, object row + 4 = 6 (six pieces, the last
    // three as cells), the level sprite, the cursor.
    ASSERT_EQ(sprites.size(), 1u + 1u + 3u + 1u + 1u);
    EXPECT_EQ(words(sprites[0]), piece(0, 0, 0x0100));
    EXPECT_EQ(words(sprites[1]), piece(3, 0, 0x0100));
    for (int k = 0; k < 3; k++) EXPECT_EQ(words(sprites[2 + k]), piece(6, k, 0x2100)) << k;
    // The level sprite: piece 3 of object 6, centred on object 0's first piece + (56, 44).
    const FePiece& v = b.objects[6][3];
    const int h = ((v.size >> 8) & 3) + 1, w = ((v.size >> 10) & 3) + 1;
    EXPECT_EQ(words(sprites[5]), (std::array<uint16_t, 4>{uint16_t(-12 + 144 + 44 - 4 * h), uint16_t(v.size & 0xFF00),
                                                          uint16_t(v.tile + 0x2100), uint16_t(6 + 184 + 56 - 4 * w)}));
    // The cursor: object 13 on the row list, else piece cursor - 1 of object g + 14 = 15.
    EXPECT_EQ(words(sprites[6]), cursor == 0 ? piece(13, 0, 0x2100) : piece(15, cursor - 1, 0x2100));
    // Two queued transfers: the row object's cells, then the money field:
    // 8 words from the field to plane A, row (16 + 144 - 128) / 8 = 4, column 10.
    ASSERT_EQ(queued.size(), 2u);
    const uint32_t offset = 4 * 128 + 20;
    EXPECT_EQ(queued[1].cpu.A[0], kPlaneA + offset);
    EXPECT_EQ(queued[1].cpu.D[0] & 0xFFFF, 8u);
    EXPECT_EQ(queued[1].cpu.D[1] & 0xFFFF, 0xC000u + offset);
    EXPECT_EQ(queued[1].cpu.D[2], 0x00804000u);
    EXPECT_EQ(queued[1].ret, 0x020656u);
  }
}

// ---------------------------------------------------------------- dispatch and refresh

// The handler of (phase AND 3), entered with D0 and A4 as given.
TEST_F(FeOptions, DispatchSelectsTheHandlerOfTheLowBits) {
  struct Case {
    uint16_t phase;
    uint32_t handler;
  };
  const Case cases[] = {{0, 0x0201D2}, {1, 0x020378}, {2, 0x02038E}, {3, 0x020452},
                        {4, 0x0201D2}, {7, 0x020452}, {0xFFFE, 0x02038E}, {0x8001, 0x020378}};
  for (const Case& c : cases) {
    Obj o = sample();
    o.phase = c.phase;
    EXPECT_EQ(differential(0x0201AA,
                           [&] {
                             put(kObj2, o);
                             g_cpu.A[4] = kObj2;
                             g_cpu.D[0] = 0xAB00 | kDown;
                           }),
              "")
        << c.phase;
    // The jump goes through the dispatcher: the four handlers are recording
    // doubles in the table.
    gb_reset();
    machine();
    put(kObj2, o);
    g_cpu.A[4] = kObj2;
    g_cpu.D[0] = 0xAB00 | kDown;
    gb_calls_reset();
    std::vector<DispatchEntry> table(kTable.begin(), kTable.end());
    for (DispatchEntry& e : table)
      if (e.address == 0x0201D2 || e.address == 0x020378 || e.address == 0x02038E || e.address == 0x020452)
        e.fn = gb_recorder(e.address, GbPass::kReturn);
    gb_use_table(table.data(), uint32_t(table.size()));
    const int rc = gb_call(0x0201AA, GB_TRANSLATED);
    gb_use_table(kTable.data(), uint32_t(kTable.size()));
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(g_gb_call_log.size(), 1u) << c.phase;
    EXPECT_EQ(g_gb_call_log[0].address, c.handler) << c.phase;
    EXPECT_EQ(g_gb_call_log[0].cpu.A[4], kObj2);
    EXPECT_EQ(g_gb_call_log[0].cpu.D[0] & 0xFFFF, 0xAB00u | kDown);
    EXPECT_EQ(g_gb_call_log[0].cpu.A[0], c.handler);
  }
  // The finished handler answers 1 for phase 7.
  gb_reset();
  machine();
  Obj o = sample();
  o.phase = 7;
  put(kObj, o);
  g_cpu.A[4] = kObj;
  ASSERT_EQ(gb_call(0x0201AA, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 1u);
}

void refresh_machine(uint16_t two_players, uint16_t sprites) {
  machine();
  gb_ram16(0xFF189E, two_players);
  gb_ram16(0xFFEFFE, sprites);  // the count the listing's table stand-in answers
  gb_ram_bytes(kBlock, fe_object_block_bytes(half_block()));
  Obj o = sample();
  put(kObj, o);
  o.money = 777;
  o.row = 8;
  put(kObj2, o);
  g_cpu.A[4] = kObj;
  g_cpu.D[5] = 0x0120;
}

TEST_F(FeOptions, RefreshAgreesWithItsListing) {
  for (uint16_t two : {0, 1})
    for (uint16_t sprites : {0, 1, 40})
      EXPECT_EQ(differential(0x020458, [&] { refresh_machine(two, sprites); }), "") << two << " " << sprites;
}

// One half at (184, 200), or two at (184, 144) and (184, 256), player 2's
// with A1 = A4 + 120 and the tile base + $4000; the table queued as four
// words a sprite, nothing queued without sprites.
TEST_F(FeOptions, RefreshDrawsEachActivePlayersHalf) {
  struct Case {
    uint16_t two, sprites;
    std::vector<std::array<uint32_t, 3>> halves;  // A1, D5.w, D7.w
  };
  const Case cases[] = {
      {0, 5, {{kObj, 0x0120, 200}}},
      {1, 9, {{kObj, 0x0120, 144}, {kObj2, 0x4120, 256}}},
      {1, 0, {{kObj, 0x0120, 144}, {kObj2, 0x4120, 256}}},
  };
  for (const Case& c : cases) {
    gb_reset();
    refresh_machine(c.two, c.sprites);
    route_callees_to_listing();
    gb_calls_reset();
    gb_record_calls({0x0204E0, 0x001272}, GbPass::kReturn);
    ASSERT_EQ(gb_call(0x020458, GB_TRANSLATED), 0);
    std::vector<GbCallRecord> halves, queued;
    for (const GbCallRecord& r : g_gb_call_log) (r.address == 0x0204E0 ? halves : queued).push_back(r);
    ASSERT_EQ(halves.size(), c.halves.size());
    for (size_t i = 0; i < halves.size(); i++) {
      EXPECT_EQ(halves[i].cpu.A[1], c.halves[i][0]);
      EXPECT_EQ(halves[i].cpu.D[5] & 0xFFFF, c.halves[i][1]);
      EXPECT_EQ(halves[i].cpu.D[7] & 0xFFFF, c.halves[i][2]);
      EXPECT_EQ(halves[i].cpu.D[6] & 0xFFFF, 184u);
      EXPECT_EQ(halves[i].cpu.A[0], kBlock);
      EXPECT_EQ(halves[i].cpu.A[2], kPool);
    }
    if (c.sprites == 0) {
      EXPECT_TRUE(queued.empty());
    } else {
      ASSERT_EQ(queued.size(), 1u);
      EXPECT_EQ(queued[0].cpu.A[0], 0xFF2844u);
      EXPECT_EQ(queued[0].cpu.D[0] & 0xFFFF, 4u * c.sprites);
      EXPECT_EQ(queued[0].cpu.D[1] & 0xFFFF, 0xA800u);
      EXPECT_EQ(queued[0].cpu.D[2], 0x00804000u);
    }
    EXPECT_EQ(g_cpu.D[5] & 0xFFFF, 0x0120u);
    EXPECT_EQ(g_cpu.A[4], kObj);
  }
}

}  // namespace
