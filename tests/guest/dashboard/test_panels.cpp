// The race-start dashboard: one player's panels (ten sprite entries, the
// static tiles by CPU writes in their order, the counter tiles, the map
// picture of the track's data block, the lap glyph) and the set-up around
// them (fixed sprite entries, dashboard sprite tiles with the players'
// alternatives, layout, fill, one or two panel calls), each against the
// expected port traffic and also against its listing.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "dashboard_fixture.h"
#include "guestbench/fe_bench.h"
#include "guestbench/gb_trace.h"
#include "guestbench/packed_stream.h"
#include "guest/race_setup/race_setup.h"

namespace {

using namespace dash_fixture;

constexpr uint16_t kVramMark = 0x5A5A;         // what the fixture leaves in VRAM $0000-$3FFF
constexpr uint32_t kMarkedVram = 0x4000;
constexpr uint32_t kGlyphsFrom = 0x098000;     // label and 8 x 16 glyphs, and what lies below them
constexpr uint32_t kGlyphsTo = 0x0A1400;
constexpr uint32_t kSpriteTilesEnd = 0x0A438E;
constexpr uint32_t kPackedBlock = 0x051000;    // the track record's packed block
constexpr uint32_t kPanels[2] = {gram::hud_sprites_p1, gram::hud_sprites_p2};
constexpr uint32_t kRamMark = 0xA5;            // what the fixture leaves in the panel tables

uint8_t rom_pattern(uint32_t a) { return uint8_t(a * 11 + (a >> 7) * 5 + 3); }
uint8_t picture_byte(uint32_t i) { return uint8_t(i * 13 + (i >> 6) + 0x21); }
uint32_t command_long(uint16_t a) { return 0x40000000u | uint32_t(a & 0x3FFF) << 16 | uint32_t(a >> 14); }
uint16_t vram16(const GbState& s, uint32_t a) { return uint16_t(s.vram[a] << 8 | s.vram[a + 1]); }

// The unpacked track block: N = 4, the arrays at +6, the picture at
// `picture` (header word +4); the picture bytes from +16.
std::vector<uint8_t> track_block(int16_t picture) {
  std::vector<uint8_t> block = {0x00, 0x04, 0x00, 0x06, uint8_t(uint16_t(picture) >> 8), uint8_t(picture)};
  for (uint32_t i = 0; i < 10; i++) block.push_back(uint8_t(0x30 + i));
  for (uint32_t i = 0; i < 1536; i++) block.push_back(picture_byte(i));
  return block;
}

// The glyphs and the sprite tiles in ROM, and the track record's block,
// packed, with a divisor of 256 for the track data routine.
void rom_fixture(int16_t picture = 16) {
  for (uint32_t a = kGlyphsFrom; a < kGlyphsTo; a += 2) gb_rom16(a, uint16_t(rom_pattern(a) << 8 | rom_pattern(a + 1)));
  for (uint32_t a = dash_rom::sprite_tiles; a < kSpriteTilesEnd; a += 2)
    gb_rom16(a, uint16_t(rom_pattern(a) << 8 | rom_pattern(a + 1)));
  gb_rom_bytes(kPackedBlock, packed_encode(track_block(picture)));
  gb_rom32(kTrack + TrackRecord::track_block_ptr, kPackedBlock);
  gb_rom16(kTrack + TrackRecord::segment_stretch, 256);
}

// The race-start machine: race VDP mode (register 1 and its shadow $8124,
// auto-increment 2), VRAM $0000-$3FFF and both panel tables marked, SR $2700.
void race_start_machine(uint32_t seed) {
  machine(seed);
  g_cpu.A[6] = 0xC00000;
  gb_ram16(gram::vdp_reg1_shadow, 0x8124);
  m68k_write16(0xC00004, 0x8124);
  m68k_write16(0xC00004, 0x8F02);
  m68k_write32(0xC00004, 0x40000000);
  for (uint32_t a = 0; a < kMarkedVram; a += 2) m68k_write16(0xC00000, kVramMark);
  for (uint32_t a = gram::hud_sprites_p1; a < gram::map_markers + 48; a++) gb_ram8(a, kRamMark);
}

// A double for the track data routine: the picture at `s_picture` from
// decomp_buffer, header word +4 pointing at it; every register but A7 changed.
int16_t s_picture = 16;
int s_track_calls = 0;
void track_data_double() {
  GLUE_ENTER();
  s_track_calls++;
  m68k_write16(gram::decomp_buffer + 4, uint16_t(s_picture));
  for (uint32_t i = 0; i < 1536; i++) m68k_write8(gram::decomp_buffer + uint32_t(int32_t(s_picture)) + i, picture_byte(i));
  for (int r = 0; r < 8; r++) g_cpu.D[r] = 0xDEAD0000u + uint32_t(r);
  for (int r = 0; r < 7; r++) g_cpu.A[r] = 0x00BAD000u + uint32_t(r);
  GLUE_RTS(0);
}

// One call of the panels.
struct PanelCase {
  const char* name;
  int player;
  uint16_t setup760, setup762, lap;
  uint16_t attr, vram, x, y;
  int16_t picture;
};
constexpr PanelCase kPanelCases[] = {
    {"player1_words_zero", 0, 0, 0, 3, 0x8004, 0x0080, 144, 142, 16},
    {"player1_words_set", 0, 1, 5, 0, 0x8004, 0x0080, 144, 142, 16},
    {"player2", 1, 0, 1, 9, 0x8085, 0x10A0, 144, 245, 16},
    {"lap_512_reads_below_the_glyphs", 0, 0x8000, 0, 512, 0x8004, 0x0080, 144, 142, 16},
    {"picture_below_the_buffer", 1, 2, 0, 1023, 0x6123, 0x2F00, 0xFFF0, 0x0010, -0x700},
};

void panel_machine(const PanelCase& c) {
  race_start_machine(uint32_t(c.lap) + c.vram);
  rom_fixture(c.picture);
  gb_ram16(gram::lap_param, c.lap);
  gb_ram16(kRecord[c.player] + gram::pr_setup_word1, c.setup760);
  gb_ram16(kRecord[c.player] + gram::pr_setup_word2, c.setup762);
  g_cpu.A[0] = kPanels[c.player];
  g_cpu.A[4] = kRecord[c.player];
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | c.attr;
  g_cpu.D[1] = (g_cpu.D[1] & 0xFFFF0000u) | c.vram;
  g_cpu.D[6] = (g_cpu.D[6] & 0xFFFF0000u) | c.x;
  g_cpu.D[7] = (g_cpu.D[7] & 0xFFFF0000u) | c.y;
}

using PortWrites = std::vector<std::pair<uint32_t, uint32_t>>;  // (port, long)

// What one player's panels send, group by group: (offset from D1, bytes, source).
PortWrites expected_panel_writes(uint16_t d1, bool set760, bool set762, uint16_t lap, uint32_t picture) {
  struct Group {
    uint32_t offset, bytes, source;
  };
  std::vector<Group> g = {{0x1E0, 32, set762 ? 0x0A0F4Eu : 0x0A0F6Eu}, {0x260, 32, 0x0A0FAE}, {0x2E0, 32, 0x0A0F2E}};
  if (!set760)
    g.insert(g.end(), {{0x320, 32, 0x0A0F6E}, {0x380, 32, 0x0A0FEE}, {0x3E0, 32, 0x0A0ECE},
                       {0x440, 32, 0x0A100E}, {0x4A0, 32, 0x0A0FEE}, {0x500, 32, 0x0A0FCE}});
  else
    g.insert(g.end(), {{0x320, 32, 0x0A0D2E}, {0x380, 32, 0x0A0FEE}, {0x3E0, 32, 0x0A100E},
                       {0x440, 32, 0x0A0EAE}, {0x4A0, 32, 0x0A102E}});
  g.push_back({0x720, 1024, picture});
  for (uint32_t c = 0; c < 8; c++) g.push_back({0xB20 + 0x80 * c, 64, picture + 1024 + 64 * c});
  g.insert(g.end(), {{0xBF4, 32, 0x0A0FCE}, {0xC74, 32, 0x0A0FEE}, {0xCF4, 32, 0x0A0FAE}, {0xE74, 32, 0x0A0F8E}});
  g.push_back({0xEE0, 64, 0x0A108E + uint32_t(int32_t(int16_t(uint16_t(lap * 64))))});
  PortWrites out;
  for (const Group& w : g) {
    out.push_back({0xC00004, command_long(uint16_t(d1 + w.offset))});
    for (uint32_t i = 0; i < w.bytes; i += 4) out.push_back({0xC00000, m68k_read32(w.source + i)});
  }
  return out;
}

PortWrites port_writes() {
  PortWrites out;
  for (const GbTraceEntry& e : gb_trace())
    if (e.write) {
      EXPECT_EQ(e.size, 4u) << std::hex << e.address;
      out.push_back({e.address, e.value});
    }
  return out;
}

class DashPanels : public ::testing::TestWithParam<PanelCase> {
 protected:
  void SetUp() override { setup_bench(); }
};

// The ten entries at their offsets, the static writes in order with
// their command longs, the registers on return, the counter tiles drawn.
TEST_P(DashPanels, EntriesTilesAndRegisters) {
  const PanelCase& c = GetParam();
  gb_reset();
  panel_machine(c);
  s_picture = c.picture;
  s_track_calls = 0;
  gb_override(0x00378C, track_data_double);
  const M68kCpu in = g_cpu;
  gb_trace_start();
  gb_trace_window(0xC00000, 0xC0001F);
  ASSERT_EQ(gb_call(0x00F952, GB_TRANSLATED), 0);
  const PortWrites got = port_writes();
  gb_trace_stop();
  EXPECT_EQ(s_track_calls, 1);
  const uint32_t picture = gram::decomp_buffer + uint32_t(int32_t(c.picture));
  const PortWrites want = expected_panel_writes(c.vram, c.setup760 != 0, c.setup762 != 0, c.lap, picture);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
  for (size_t i = 0; i < got.size() && i < want.size(); i++)
    if (got[i] != want[i]) {
      ADD_FAILURE() << "write " << i << ": " << std::hex << got[i].first << "=" << got[i].second << " want "
                    << want[i].second;
      break;
    }
  // x offset, y offset, size word, first tile of each sprite.
  struct Sprite { uint16_t dx, dy, size, tile; };
  constexpr Sprite kSprites[10] = {{0, 0, 0x0F00, 0},    {32, 0, 0x0700, 16},   {0, 32, 0x0E00, 24},  {32, 32, 0x0A00, 36},
                                   {8, 56, 0x0E00, 45},  {160, 0, 0x0F00, 57},  {192, 0, 0x0F00, 73}, {160, 32, 0x0F00, 89},
                                   {192, 32, 0x0F00, 105}, {176, 64, 0x0D00, 121}};
  const uint32_t table = kPanels[c.player];
  for (uint32_t k = 0; k < 10; k++) {
    const uint32_t e = table + 8 * k;
    EXPECT_EQ(ram16(e), uint16_t(c.y + kSprites[k].dy)) << k;
    EXPECT_EQ(ram16(e + 2), kSprites[k].size) << k;
    EXPECT_EQ(ram16(e + 4), uint16_t(c.attr + kSprites[k].tile)) << k;
    EXPECT_EQ(ram16(e + 6), uint16_t(c.x + kSprites[k].dx)) << k;
  }
  // The other player's table and the fixed entries are not written.
  const uint32_t other = kPanels[1 - c.player];
  for (uint32_t a = other; a < other + 80; a++) EXPECT_EQ(ram8(a), kRamMark) << std::hex << a;
  for (uint32_t a = gram::map_markers; a < gram::map_markers + 48; a++) EXPECT_EQ(ram8(a), kRamMark) << std::hex << a;
  EXPECT_EQ(g_cpu.A[0], table + 80);
  EXPECT_EQ(g_cpu.D[0], (in.D[0] & 0xFFFF0000u) | uint16_t(c.attr + 129));
  EXPECT_EQ(g_cpu.D[1], in.D[1]);
  EXPECT_EQ(g_cpu.D[6], (in.D[6] & 0xFFFF0000u) | uint16_t(c.x + 176));
  EXPECT_EQ(g_cpu.D[7], (in.D[7] & 0xFFFF0000u) | uint16_t(c.y + 64));
  for (int r : {2, 4}) EXPECT_EQ(g_cpu.D[r], in.D[r]) << "D" << r;
  for (int r = 3; r < 7; r++) EXPECT_EQ(g_cpu.A[r], in.A[r]) << "A" << r;
  EXPECT_EQ(g_cpu.A[7], kSp);
  // The counter tiles of the player's record were drawn.
  EXPECT_EQ(ram32(kRecord[c.player] + gram::pr_counter_drawn), ram32(kRecord[c.player] + gram::pr_counter_level));
  // With +760 set, tile +40 keeps what the set-up left.
  if (c.setup760) {
    const GbState s = gb_capture();
    for (uint32_t a = 0; a < 32; a += 2) EXPECT_EQ(vram16(s, uint16_t(c.vram + 40 * 32 + a)), kVramMark) << a;
  }
}

TEST_P(DashPanels, MatchesListing) {
  const PanelCase& c = GetParam();
  EXPECT_EQ(gb_differential(0x00F952, [&] { panel_machine(c); }), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DashPanels, ::testing::ValuesIn(kPanelCases),
                         [](const ::testing::TestParamInfo<PanelCase>& i) { return std::string(i.param.name); });

// Player 1's worked figures: +762 = 0 sends $0A0F6E to $0260 first, the map
// block's line starts at $0C74, a lap_param of 3 sends $0A108E + $C0 to $0F60.
TEST(DashPanelsWorked, FirstGlyphMapLineAndLapGlyph) {
  setup_bench();
  gb_reset();
  panel_machine(kPanelCases[0]);
  s_picture = 16;
  gb_override(0x00378C, track_data_double);
  gb_trace_start();
  gb_trace_window(0xC00000, 0xC0001F);
  ASSERT_EQ(gb_call(0x00F952, GB_TRANSLATED), 0);
  const PortWrites got = port_writes();
  gb_trace_stop();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], std::make_pair(0xC00004u, 0x42600000u));
  EXPECT_EQ(got[1], std::make_pair(0xC00000u, m68k_read32(0x0A0F6E)));
  const auto at = [&](uint32_t cmd) {
    for (size_t i = 0; i < got.size(); i++)
      if (got[i] == std::make_pair(0xC00004u, cmd)) return i;
    return got.size();
  };
  const size_t line = at(0x4C740000);
  ASSERT_LT(line + 1, got.size());
  EXPECT_EQ(got[line + 1].second, m68k_read32(0x0A0FCE));
  const size_t lap = at(0x4F600000);
  ASSERT_EQ(lap + 17, got.size());  // the last group: 16 longs
  for (uint32_t i = 0; i < 16; i++) EXPECT_EQ(got[lap + 1 + i].second, m68k_read32(0x0A108E + 0xC0 + 4 * i)) << i;
}

// ---------------------------------------------------------------- set-up

constexpr uint8_t kFixedSprites[48] = {
    0x00, 0x8E, 0x05, 0x00, 0x81, 0x06, 0x01, 0x30, 0x00, 0x9E, 0x05, 0x00, 0x81, 0x0E, 0x01, 0x40,
    0x00, 0x96, 0x05, 0x00, 0xA1, 0x0A, 0x01, 0x38, 0x00, 0xFD, 0x05, 0x00, 0xA1, 0x0A, 0x01, 0x38,
    0x01, 0x05, 0x05, 0x00, 0x81, 0x0E, 0x01, 0x40, 0x00, 0xF5, 0x05, 0x00, 0x81, 0x06, 0x01, 0x30};

struct SetupCase {
  const char* name;
  uint16_t two_players, demo;
  uint8_t option1, option2;  // the players' last option bytes
  uint8_t track1, track2;    // TrackRecord +136, +137
  bool alt1, alt2;           // the alternative patterns expected
};
constexpr SetupCase kSetupCases[] = {
    {"standard", 0, 0, 0, 0, 2, 2, false, false},
    {"player1_two", 0, 0, 2, 1, 0, 0, true, false},
    {"player2_two_in_a_one_player_race", 0, 0, 3, 2, 0, 0, false, true},
    {"both_two", 1, 0, 2, 2, 0, 0, true, true},
    {"demo_takes_the_track_bytes", 1, 0xFFFF, 2, 2, 0, 1, false, false},
    {"demo_track_bytes_two", 0, 1, 0, 0, 2, 2, true, true},
    {"demo_track_byte1_two", 1, 0x8000, 1, 2, 2, 3, true, false},
};

void setup_machine(const SetupCase& c) {
  race_start_machine(c.option1 * 7u + c.option2);
  rom_fixture();
  gb_ram16(gram::two_player_flag, c.two_players);
  gb_ram16(gram::demo_mode, c.demo);
  gb_ram8(kRecord[0] + gram::pr_option_byte9, c.option1);
  gb_ram8(kRecord[1] + gram::pr_option_byte9, c.option2);
  gb_rom16(kTrack + TrackRecord::demo_option_p1, uint16_t(c.track1 << 8 | c.track2));
  gb_ram16(gram::lap_param, 2);
  gb_ram16(kRecord[0] + gram::pr_setup_word1, 1);
  gb_ram16(kRecord[1] + gram::pr_setup_word2, 1);
}

// The sprite tiles' traffic: the standard 96 longs, then each alternative.
PortWrites expected_sprite_tiles(bool alt1, bool alt2) {
  PortWrites out = {{0xC00004, 0x60C00000}};
  for (uint32_t i = 0; i < 384; i += 4) out.push_back({0xC00000, m68k_read32(dash_rom::sprite_tiles + i)});
  if (alt1) {
    out.push_back({0xC00004, 0x60C00000});
    for (uint32_t i = 0; i < 128; i += 4) out.push_back({0xC00000, m68k_read32(dash_rom::sprite_tiles_alt1 + i)});
  }
  if (alt2) {
    out.push_back({0xC00004, 0x61400000});
    for (uint32_t i = 0; i < 128; i += 4) out.push_back({0xC00000, m68k_read32(dash_rom::sprite_tiles_alt2 + i)});
  }
  return out;
}

class DashSetup : public ::testing::TestWithParam<SetupCase> {
 protected:
  void SetUp() override { setup_bench(); }
};

// The fixed entries, the sprite tiles and their alternatives, the layout, the
// fill of both tile ranges, and one panel call per player, player 2's by
// falling in; the fill and the layout are the translated ones.
TEST_P(DashSetup, SpritesTilesFillAndPanelCalls) {
  const SetupCase& c = GetParam();
  gb_reset();
  setup_machine(c);
  s_picture = 16;
  s_track_calls = 0;
  gb_override(0x00378C, track_data_double);
  gb_trace_start();
  gb_trace_window(0xC00000, 0xC0001F);
  ASSERT_EQ(gb_call(0x00F7FA, GB_TRANSLATED), 0);
  std::vector<GbTraceEntry> writes;
  for (const GbTraceEntry& e : gb_trace())
    if (e.write) writes.push_back(e);
  gb_trace_stop();
  const GbState s = gb_capture();
  EXPECT_EQ(g_cpu.A[7], kSp);
  // The trace begins with the sprite tiles and goes on with the layout.
  const PortWrites tiles = expected_sprite_tiles(c.alt1, c.alt2);
  ASSERT_GT(writes.size(), tiles.size());
  for (size_t i = 0; i < tiles.size(); i++)
    ASSERT_EQ(std::make_pair(writes[i].address, writes[i].value), tiles[i]) << "write " << i;
  EXPECT_EQ(std::make_pair(writes[tiles.size()].address, writes[tiles.size()].value),
            std::make_pair(0xC00004u, 0x40000003u));
  // Tiles $106-$111 after the fill.
  for (uint32_t k = 0; k < 384; k++) {
    const uint32_t src = c.alt1 && k < 128                ? dash_rom::sprite_tiles_alt1 + k
                         : c.alt2 && k >= 128 && k < 256 ? dash_rom::sprite_tiles_alt2 + k - 128
                                                          : dash_rom::sprite_tiles + k;
    ASSERT_EQ(s.vram[0x20C0 + k], uint8_t(m68k_read8(src))) << k;
  }
  for (uint32_t a = 0; a < 0x80; a += 2) EXPECT_EQ(vram16(s, a), kVramMark) << "tiles 0-3 untouched";
  for (uint32_t k = 0; k < 48; k++) EXPECT_EQ(ram8(gram::map_markers + k), kFixedSprites[k]) << k;
  // One panel call per player; player 2's range stays as the fill left it in a one-player race.
  EXPECT_EQ(gb_entry_count(0x00F952), c.two_players ? 2u : 1u);
  EXPECT_EQ(s_track_calls, c.two_players ? 2 : 1);
  EXPECT_EQ(ram16(gram::hud_sprites_p1 + 4), 0x8004);
  EXPECT_EQ(ram16(gram::hud_sprites_p1), 0x008E);
  if (c.two_players) {
    EXPECT_EQ(ram16(gram::hud_sprites_p2), 0x00F5);
    EXPECT_EQ(ram16(gram::hud_sprites_p2 + 4), 0x8085);
    EXPECT_EQ(ram16(gram::hud_sprites_p2 + 6), 0x0090);
    EXPECT_EQ(ram16(gram::hud_sprites_p2 + 72 + 4), 0x8085 + 121);
    bool p2_first = false;
    for (const GbTraceEntry& e : writes) p2_first |= e.address == 0xC00004 && e.value == 0x52800000u;
    EXPECT_TRUE(p2_first) << "player 2's first glyph at $1280";
  } else {
    for (uint32_t a = gram::hud_sprites_p2; a < gram::hud_sprites_p2 + 80; a++) EXPECT_EQ(ram8(a), kRamMark);
    for (uint32_t a = 0x10A0; a < 0x20C0; a++) ASSERT_EQ(s.vram[a], 0u) << std::hex << a;
  }
  // The player 1 range outside the panel writes is clear: tile +40 with +760 set.
  for (uint32_t a = 0x0080 + 40 * 32; a < 0x0080 + 41 * 32; a++) EXPECT_EQ(s.vram[a], 0u) << std::hex << a;
}

TEST_P(DashSetup, MatchesListing) {
  const SetupCase& c = GetParam();
  EXPECT_EQ(gb_differential(0x00F7FA, [&] {
              setup_machine(c);
              gb_override(0x0011CC, gb_interpreted<0x0011CC>);
            }),
            "");
}

INSTANTIATE_TEST_SUITE_P(Cases, DashSetup, ::testing::ValuesIn(kSetupCases),
                         [](const ::testing::TestParamInfo<SetupCase>& i) { return std::string(i.param.name); });

// The whole set-up with the game's own track data routine on the packed
// block: the map picture of the block's header word +4 lands in sprites 6-9
// of both players.
TEST(DashSetupTrackBlock, MapPictureFromThePackedBlock) {
  setup_bench();
  gb_reset();
  setup_machine(kSetupCases[3]);
  ASSERT_EQ(gb_call(0x00F7FA, GB_TRANSLATED), 0);
  const GbState s = gb_capture();
  for (uint32_t base : {0x0080u, 0x10A0u}) {
    for (uint32_t i = 0; i < 1024; i++) ASSERT_EQ(s.vram[base + 0x720 + i], picture_byte(i)) << std::hex << base << " " << i;
    for (uint32_t c = 0; c < 8; c++)
      for (uint32_t i = 0; i < 64; i++)
        ASSERT_EQ(s.vram[base + 0xB20 + 0x80 * c + i], picture_byte(1024 + 64 * c + i)) << c << " " << i;
  }
  EXPECT_EQ(g_cpu.A[7], kSp);
}

}  // namespace
