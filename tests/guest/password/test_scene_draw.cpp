// The password scenes' draws and the character row, on the listing's
// logging stand-ins (display objects, piece lists, the sprite pool): the
// objects each draw places with their palette lines, the row's positions
// (four groups of four), glyph tiles base + 2 x code, the entry scene's
// blinking cursor and its refused-password objects; each against the
// listing on the interpreter too.
#include "scene_fixture.h"

using namespace pwscene;

namespace {

constexpr uint16_t kBase = 0x0123;
// The listing's piece-list stand-in: object i's pieces at the block + $40 + 16 i.
uint32_t pieces(uint32_t block, uint32_t object) { return block + 0x40 + 16 * object; }

// Object 5's first piece places the row (y, x); object 0's fifth piece's
// tile word is the glyph base.
void row_pieces(uint32_t block) {
  gb_ram16(pieces(block, 5) + 0, 0xFFF8);  // y -8
  gb_ram16(pieces(block, 5) + 6, 0x0003);  // x +3
  gb_ram16(pieces(block, 0) + 36, 0x0200);
}

struct Obj {
  uint16_t object, x, y, tile;
  bool operator==(const Obj&) const = default;
};
std::vector<Obj> objects_drawn() {
  std::vector<Obj> out;
  for (const LoggedCall& c : call_log())
    if (c.callee == 0x06AE) out.push_back({c.d[0], c.d[6], c.d[7], c.d[5]});
  return out;
}
struct Spr {
  uint16_t y, size, tile, x;
  bool operator==(const Spr&) const = default;
};
std::vector<Spr> sprites_offered() {
  std::vector<Spr> out;
  for (const LoggedCall& c : call_log())
    if (c.callee == 0x1CE0) out.push_back({c.d[1], c.d[2], c.d[3], c.d[4]});
  return out;
}

// Positions' x offsets, written out: four groups of four, 16 pixels apart.
constexpr uint16_t kOffsets[16] = {0, 8, 16, 24, 48, 56, 64, 72, 96, 104, 112, 120, 144, 152, 160, 168};

std::array<uint8_t, 16> codes() {
  std::array<uint8_t, 16> c{};
  for (uint8_t i = 0; i < 16; ++i) c[i] = uint8_t(i == 3 ? 0 : i == 9 ? 40 : i * 2 + 1);
  return c;
}

void entry_draw_case(uint16_t vblank, uint8_t mark, uint16_t key, uint16_t cursor) {
  machine();
  put_chars(kTitleArea, codes());
  put_entry(kTitleArea, {.key = key, .mark = mark, .cursor = cursor});
  row_pieces(kTitleArea + PasswordEntryArea::object_block);
  gb_ram16(kVblank, vblank);
  g_cpu.A[4] = kTitleArea;
  g_cpu.A[1] = kObject;
  g_cpu.A[2] = kTitleArea + PasswordEntryArea::sprite_list;
  g_cpu.D[5] = 0x77770000u | kBase;
  g_cpu.D[6] = 0x66660000u | 144;
  g_cpu.D[7] = 0x55550000u | 184;
  route_callees_to_listing();
}

TEST(SceneDraw, PositionOffsets) {
  setup_listing();
  for (uint16_t p = 0; p < 16; ++p) {
    machine();
    g_cpu.D[2] = 0xABCD0000u | p;
    ASSERT_EQ(gb_call(0x024A12, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[2], 0xABCD0000u | kOffsets[p]) << p;
    EXPECT_EQ(g_cpu.D[3] & 0xFFFF, 8u * p) << p;
    EXPECT_EQ(differential(0x024A12, [&] { g_cpu.D[2] = 0xABCD0000u | p; }), "") << p;
  }
}

TEST(SceneDraw, EntryDrawObjectsRowAndBlinkingCursor) {
  setup_listing();
  const struct {
    const char* name;
    uint16_t vblank;
    uint8_t mark;
    bool cursor;
  } cases[] = {
      {"counter 0", 0, 0, true},      {"counter 15", 15, 0, true},   {"counter 16", 16, 0, false},
      {"counter 31", 31, 0, false},   {"counter 32", 32, 0, true},   {"counter $FFF0", 0xFFF0, 0, false},
      {"refused, shown", 3, 0xFF, true}, {"refused, hidden", 20, 0xFF, false},
  };
  const uint16_t key = 21, cursor = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gb_reset();
    entry_draw_case(c.vblank, c.mark, key, cursor);
    ASSERT_EQ(gb_call(0x0248A8, GB_TRANSLATED), 0);
    std::vector<Obj> want = {{39, 144 + 56, 184 - 32, kBase + 0x4000}, {38, 144 + 104, 184 - 32, kBase + 0x4000}};
    if (c.mark == 0) {
      want.push_back({0, 144, 184, kBase + 0x6000});
      want.push_back({key + 1, 144, 184, kBase + 0x6000});
    } else {
      want.push_back({40, 144 + 84, 184 + 20, kBase});
      want.push_back({38, 144 + 80, 184 + 44, kBase});
    }
    if (c.cursor) want.push_back({5, uint16_t(144 + 16 + 48), 184 + 96, kBase + 0x6000});
    EXPECT_EQ(objects_drawn(), want);
    // The row: 16 pixels above object 5's first piece at each position.
    const std::array<uint8_t, 16> cs = codes();
    std::vector<Spr> row;
    for (int i = 0; i < 16; ++i)
      row.push_back({uint16_t(184 + 96 - 8 - 16), 0x0100, uint16_t(kBase + 0x6000 + 0x200 + 2 * cs[size_t(i)]),
                     uint16_t(144 + 16 + 3 + kOffsets[i])});
    EXPECT_EQ(sprites_offered(), row);
    // D5-D7 come back from their saved words (sign-extended).
    EXPECT_EQ(g_cpu.D[5], uint32_t(kBase));
    EXPECT_EQ(g_cpu.D[6], 144u);
    EXPECT_EQ(g_cpu.D[7], 184u);
    EXPECT_EQ(g_cpu.A[1], kObject);
    for (bool refuse : {false, true}) {
      EXPECT_EQ(differential(0x0248A8, [&] {
                  entry_draw_case(c.vblank, c.mark, key, cursor);
                  if (refuse) gb_refuse_spans();
                }),
                "");
      gb_allow_spans();
    }
  }
}

// The cursor under each position; code c's tile pair at base + 2c.
TEST(SceneDraw, CursorFollowsEveryPosition) {
  setup_listing();
  for (uint16_t cursor = 0; cursor < 16; ++cursor) {
    gb_reset();
    entry_draw_case(0, 0, 9, cursor);
    ASSERT_EQ(gb_call(0x0248A8, GB_TRANSLATED), 0);
    const std::vector<Obj> drawn = objects_drawn();
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn.back(), (Obj{5, uint16_t(144 + 16 + kOffsets[cursor]), 184 + 96, kBase + 0x6000})) << cursor;
  }
}

void stored_draw_case(uint16_t group) {
  machine();
  gb_ram16(kTitleArea + PasswordSceneArea::strip_centre, group);
  g_cpu.A[4] = kTitleArea;
  g_cpu.A[1] = kTitleArea;
  g_cpu.A[2] = kTitleArea + PasswordSceneArea::sprite_list;
  g_cpu.D[5] = kBase;
  g_cpu.D[6] = 160;
  g_cpu.D[7] = 160;
  route_callees_to_listing();
}

TEST(SceneDraw, StoredDrawMarksTheGroupByItsOffsets) {
  setup_listing();
  // The listing's group offsets: $F00C for group 4 is 16 left and 12 down.
  const struct {
    uint16_t group;
    int16_t dx, dy;
  } cases[] = {{0, 0, 0}, {1, 16, 8}, {4, -16, 12}, {5, -32, -12}, {6, 127, -128}, {7, -128, 127}, {12, -1, -1}, {15, -64, -64}};
  for (const auto& c : cases) {
    gb_reset();
    stored_draw_case(c.group);
    ASSERT_EQ(gb_call(0x02429E, GB_TRANSLATED), 0);
    const std::vector<Obj> want = {{0, 160 + 30, 160 - 20, kBase + 0x2000},
                                   {uint16_t(c.group + 1), uint16_t(160 + c.dx), uint16_t(160 + c.dy), kBase + 0x6000}};
    EXPECT_EQ(objects_drawn(), want) << c.group;
    EXPECT_EQ(differential(0x02429E, [&] { stored_draw_case(c.group); }), "") << c.group;
  }
}

void display_draw_case() {
  machine();
  const std::array<uint8_t, 16> cs = codes();
  for (uint32_t i = 0; i < 16; ++i) gb_ram8(0xFF3000 + i, cs[i]);
  row_pieces(gram::decomp_buffer + PasswordDisplayArea::object_block);
  g_cpu.A[4] = gram::decomp_buffer;
  g_cpu.A[1] = 0xFF3000;
  g_cpu.A[2] = gram::decomp_buffer + PasswordDisplayArea::sprite_list;
  g_cpu.D[5] = kBase;
  g_cpu.D[6] = 160;
  g_cpu.D[7] = 200;
  route_callees_to_listing();
}

TEST(SceneDraw, DisplayDrawObjectAndRowFromA1) {
  setup_listing();
  display_draw_case();
  ASSERT_EQ(gb_call(0x024BEA, GB_TRANSLATED), 0);
  EXPECT_EQ(objects_drawn(), (std::vector<Obj>{{38, 160 + 64, 200 - 40, kBase + 0x4000}}));
  const std::array<uint8_t, 16> cs = codes();
  std::vector<Spr> row;
  for (int i = 0; i < 16; ++i)
    row.push_back({uint16_t(200 - 8 - 16), 0x0100, uint16_t(kBase + 0x6000 + 0x200 + 2 * cs[size_t(i)]),
                   uint16_t(160 + 3 + kOffsets[i])});
  EXPECT_EQ(sprites_offered(), row);
  EXPECT_EQ(differential(0x024BEA, [] { display_draw_case(); }), "");
}

}  // namespace
