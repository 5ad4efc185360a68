// The results scene as the game reaches it after a race: the translated
// post-race flow func_001E82 on the bench's game fiber with the game's
// dispatch table and its own system library (unpacker, loaders, text and
// sprite routines, fades, the VBlank handler through the trampoline), over
// frames, with the boot bench's doubles for the race and pre-race routines,
// a double for the display-mode switch and one for the standings scene (which
// notes the stack it is entered with and answers D0.b = 0). The instruction
// hook answers 1 at the main-loop head $001E18, which ends the run there with
// D0 as the flow leaves it; D0.b = 0 shows as the next race double's call.
// Fixture pictures, font, object art, tables and palettes only (packed with
// the cartridge's stream format where the game unpacks them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "guest/boot/boot.h"
#include "guest/boot/display.h"
#include "guest/dispatch_table.h"
#include "guest/fe_scenes/results.h"
#include "guest/guest_ram.h"
#include "guestbench/boot_bench.h"
#include "guestbench/fe_bench.h"
#include "guestbench/guestbench.h"
#include "guestbench/packed_stream.h"
#include "runtime/dispatch.h"
#include "runtime/frame.h"
#include "runtime/machine.h"

namespace {

constexpr uint32_t kTrackRecord = 0xFF3000;
constexpr uint32_t kPlaneImage = gram::decomp_buffer + 0x598;

// The fixture's pictures: title background, the three panels, the font
// (glyphs of 1 x 2 cells) and the object art, each with its own tiles.
const FePicture kBackground{4, 5, std::vector<uint16_t>(20, 0), 3, 0x10, {}};
const FePicture kPanelLower{3, 2, {0x0000, 0x0001, 0x0002, 0x0802, 0x0001, 0x0000}, 3, 0x20, {}};
const FePicture kPanelUpper{2, 2, {0x0001, 0x0000, 0x0000, 0x0001}, 2, 0x30, {}};
const FePicture kPanelBottom{4, 1, {0x0000, 0x0001, 0x0001, 0x0000}, 2, 0x40, {}};
const FePicture kFont{1, 2, {0x0000, 0x0001}, 4, 0x50, {}};
const FeObjectBlock kObjectArt{{{{-8, 0x0500, 1, 4}, {0, 0x0000, 0, -8}}}, 2, 0x60};

constexpr uint32_t kLine0 = 0x01E5D6, kLine1 = 0x01E5B6, kLine2 = 0x01E696;
uint16_t line_colour(uint32_t line, uint32_t i) { return fe_colour(uint8_t(i & 7), uint8_t((line >> 4) & 7), 5); }

std::vector<uint8_t> text(const std::string& s, bool zero_end) {
  std::vector<uint8_t> v(s.begin(), s.end());
  if (zero_end) v.push_back(0);
  return v;
}

// Points for places 1-6, award values and texts for them, labels and row
// texts for all twenty places, the two texts after the row text, the caption.
std::vector<uint8_t> fixture_image() {
  std::vector<uint8_t> img = gb_fixture_image();
  // The row pitches by plane-size field that the front-end mode's layout
  // derivation reads.
  gb_put_words(img, 0x0013FE, {64, 128, 256, 256});
  gb_put_bytes(img, 0x0B0000, packed_encode(fe_picture_bytes(kBackground)));
  gb_put_bytes(img, 0x0B7AE2, packed_encode(fe_picture_bytes(kPanelLower)));
  gb_put_bytes(img, 0x0B7312, packed_encode(fe_picture_bytes(kPanelUpper)));
  gb_put_bytes(img, 0x0B82C6, packed_encode(fe_picture_bytes(kPanelBottom)));
  gb_put_bytes(img, 0x0B6E4E, packed_encode(fe_picture_bytes(kFont)));
  gb_put_bytes(img, 0x0B71CE, packed_encode(fe_object_block_bytes(kObjectArt)));
  for (uint32_t line : {kLine0, kLine1, kLine2})
    for (uint32_t i = 0; i < 16; i++) gb_put16(img, line + 2 * i, line_colour(line, i));
  for (uint32_t p = 1; p <= 20; p++) {
    gb_put16(img, results_rom::points_table + 2 * (p - 1), uint16_t(p <= 6 ? 16 - 2 * p : 0));
    char label[5], row[3];
    std::snprintf(label, sizeof label, "P%02u>", p);
    std::snprintf(row, sizeof row, "%c%c", char('a' + p - 1), char('a' + p - 1));
    gb_put_bytes(img, results_rom::place_labels + 4 * (p - 1), text(label, false));
    gb_put_bytes(img, results_rom::row_texts + 2 * (p - 1), text(row, false));
  }
  for (uint32_t p = 1; p <= 6; p++) {
    gb_put16(img, results_rom::award_values + 2 * (p - 1), uint16_t(0x0100 * p + 0x20));
    gb_put_bytes(img, results_rom::award_texts + 6 * (p - 1), text("$" + std::to_string(p) + "0000", false));
  }
  gb_put_bytes(img, results_rom::points_text, text("#", true));
  gb_put_bytes(img, results_rom::points_text_sixth, text("%", true));
  gb_put_bytes(img, results_rom::caption, text("GO ON", true));
  gb_seal(img, true);
  return img;
}

// ---------------------------------------------------------------- doubles

struct Noted {
  int standings = 0;               // entries of the standings double
  uint32_t standings_top = 0;      // the long on top of the stack there
  uint32_t standings_sp = 0;
  uint16_t fade_in_done = 0;       // vblank_counter when the fade-in returned
  uint16_t fade_out_at = 0;        // ... when the exit's fade began
  std::vector<uint16_t> cram;      // colour RAM when the exit's fade began
  std::vector<FeSprite> sprites;   // the sprite table then
  std::vector<uint8_t> vram;       // VRAM then
  std::vector<uint16_t> plane;     // plane A cells 0-39 x 0-27 then
  uint16_t tile_cursor = 0;
} s_noted;

void standings_double() {
  GLUE_ENTER();
  s_noted.standings++;
  s_noted.standings_sp = g_cpu.A[7];
  s_noted.standings_top = m68k_read32(g_cpu.A[7]);
  glue_set<8>(g_cpu.D[0], 0);
  GLUE_RTS(0);
}
void display_switch_double() {
  GLUE_ENTER();
  g_gb_calls.push_back(0x02301E);
  GLUE_RTS(0);
}
void fade_in_noted() {
  func_001680();
  s_noted.fade_in_done = gb_peek_ram16(gram::vblank_counter);
}
void fade_out_noted() {
  s_noted.fade_out_at = gb_peek_ram16(gram::vblank_counter);
  s_noted.cram = fe_cram();
  s_noted.sprites = fe_sprite_table();
  s_noted.vram.assign(g_machine.vdp.vram, g_machine.vdp.vram + sizeof g_machine.vdp.vram);
  s_noted.plane.clear();
  for (uint32_t r = 0; r < 28; r++)
    for (uint32_t c = 0; c < 40; c++) s_noted.plane.push_back(fe_vram_cell(0xC000, c, r));
  s_noted.tile_cursor = gb_peek_ram16(gram::vram_tile_cursor);
  func_0014FC();
}

// ---------------------------------------------------------------- runs

struct Race {
  uint16_t two_players = 0;
  uint16_t place1 = 1, place2 = 20;
  uint16_t money1 = 0x1000, money2 = 0x2000;
  uint8_t track_flags = 0;
  std::function<bool(int)> start = [](int) { return true; };
};

struct FlowRun {
  bool at_title = false;  // the flow came back to the main-loop head
  uint32_t d0 = 0;        // D0 there
  int frames = 0;
  uint64_t misses = 0;
  std::vector<uint32_t> doubles;  // the boot bench's doubles called, in order
  uint16_t money1 = 0, money2 = 0;
};

// After the race: func_001E82 entered on the game fiber as the race leaves
// the machine (race_over 1, display on, interrupts masked), the race double
// ending the next race with race_over 2.
FlowRun run_flow(const Race& race, int max_frames = 600) {
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 1);
  setenv("DURAVUR_FLOOR", "0", 1);
  FlowRun run;
  s_noted = Noted{};
  gb_reset();
  gb_flow_reset();
  gb_use_boot_table();
  gb_use_table(kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size()));
  g_gb_flow.race_over = {2};
  const std::vector<uint8_t> img = fixture_image();
  g_gb_hook = [&run](uint32_t pc) {
    if (pc != 0x001E18) return 0;
    if (!run.at_title) run.d0 = g_cpu.D[0];
    run.at_title = true;
    return 1;
  };
  EXPECT_TRUE(gb_boot(img, [race] {
    g_cpu.SR = 0x2700;
    g_cpu.A[7] = 0xFFFE00;
    g_cpu.A[3] = gram::work_base;
    g_cpu.A[6] = 0xC00000;
    m68k_write16(0xC00004, 0x8164);
    m68k_write16(gram::race_over, 1);
    m68k_write16(gram::two_player_flag, race.two_players);
    m68k_write32(gram::track_record_ptr, kTrackRecord);
    m68k_write8(kTrackRecord + 3, race.track_flags);
    const std::string names = "BOB.........ANN.........";  // player 2's name, then player 1's
    for (uint32_t i = 0; i < 24; i++) m68k_write8(gram::entry_text_p2 + i, uint8_t(names[i]));
    m68k_write16(gram::player_field(0, gram::pr_race_position), race.place1);
    m68k_write16(gram::player_field(1, gram::pr_race_position), race.place2);
    m68k_write16(gram::player_field(0, gram::pr_money), race.money1);
    m68k_write16(gram::player_field(1, gram::pr_money), race.money2);
    // Colours where A3 points, so that a fade of line 3 from there would show.
    for (uint32_t i = 0; i < 16; i++) m68k_write16(gram::work_base + 2 * i, 0x0EEE);
    gb_call(0x001E82, GB_TRANSLATED);
  }));
  // The scene itself runs translated (the boot bench's double for it goes).
  gb_override(0x020A62, func_020A62);
  gb_override(0x020E94, standings_double);
  gb_override(0x02301E, display_switch_double);
  gb_override(0x001680, fade_in_noted);
  gb_override(0x0014FC, fade_out_noted);
  const uint64_t misses = g_miss_count_any;
  for (; run.frames < max_frames && !run.at_title; run.frames++) {
    const uint16_t pad = race.start(run.frames) ? uint16_t(BTN_START) : uint16_t(0);
    gb_frames(1, {{pad, 0}});
  }
  g_gb_hook = nullptr;
  run.misses = g_miss_count_any - misses;
  for (uint32_t i = 0; i < g_miss_unique_count && i < kMissListSize; i++) {
    const uint32_t a = g_miss_unique_addrs[i];
    EXPECT_FALSE(a >= 0x020A62 && a <= 0x020E93) << std::hex << a;
  }
  run.doubles = g_gb_calls;
  run.money1 = gb_peek_ram16(gram::player_field(0, gram::pr_money));
  run.money2 = gb_peek_ram16(gram::player_field(1, gram::pr_money));
  return run;
}

// ---------------------------------------------------------------- reading the screen

// The tile word of character c in the font loaded at `font_tile` (palette
// line 2; glyphs of two cells from code 32).
uint16_t glyph(uint16_t font_tile, char c) { return uint16_t((font_tile | 0x4000) + 2 * (uint8_t(c) - 32)); }

bool has_sprite(const std::vector<FeSprite>& s, uint16_t x, uint16_t y, uint16_t tile) {
  return std::any_of(s.begin(), s.end(), [&](const FeSprite& e) { return e.x == x && e.y == y && e.tile == tile; });
}
// A text drawn from text cell (column, row): one sprite per character other
// than a space, one column per character.
bool has_text(const std::vector<FeSprite>& s, uint16_t font_tile, uint32_t column, uint32_t row, const std::string& t) {
  for (size_t i = 0; i < t.size(); i++)
    if (t[i] != ' ' && !has_sprite(s, uint16_t(128 + 8 * (column + i)), uint16_t(128 + 8 * row), glyph(font_tile, t[i])))
      return false;
  return true;
}

// The panel's map at cell (column, row) of plane A with its first tile and
// palette line 1.
void expect_panel(const std::vector<uint16_t>& plane, const FePicture& p, uint32_t column, uint32_t row,
                  uint16_t first_tile, const std::string& what) {
  for (uint32_t r = 0; r < p.height; r++)
    for (uint32_t c = 0; c < p.width; c++)
      EXPECT_EQ(plane[(row + r) * 40 + column + c], uint16_t(p.map[r * p.width + c] + (first_tile | 0x2000)))
          << what << " cell " << c << "," << r;
}

// The tiles of a picture or object block at VRAM tile `first`.
void expect_tiles(const std::vector<uint8_t>& vram, uint8_t seed, uint32_t count, uint32_t first,
                  const std::string& what) {
  for (uint32_t k = 0; k < count; k++) {
    const std::vector<uint8_t> want = fe_tile(seed, k);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), vram.begin() + 32 * (first + k))) << what << " tile " << k;
  }
}

// ---------------------------------------------------------------- cases

// Bit 1 of the track record's byte +3: straight to the standings, nothing
// drawn, no award, no outcome word (the standings are entered with the
// post-race return address on top), then the next race.
TEST(FeResultsScenario, TrackFlagGoesStraightToTheStandings) {
  Race race;
  race.track_flags = 2;
  race.place1 = 3;
  const FlowRun run = run_flow(race);
  ASSERT_TRUE(run.at_title);
  EXPECT_EQ(s_noted.standings, 1);
  EXPECT_EQ(s_noted.standings_top, 0x001E98u);
  EXPECT_EQ(s_noted.standings_sp, 0xFFFE00u - 8) << "the flow's own call and the bench's: nothing else pushed";
  EXPECT_EQ(s_noted.fade_out_at, 0) << "no exit fade";
  EXPECT_EQ(gb_entry_count(0x020DF8), 0u);
  EXPECT_EQ(gb_entry_count(0x020D36), 0u);
  EXPECT_EQ(gb_entry_count(0x01F508), 0u) << "nothing drawn";
  EXPECT_EQ(run.money1, 0x1000);
  EXPECT_EQ(std::count(run.doubles.begin(), run.doubles.end(), 0x0064C2u), 1) << "the next race";
  EXPECT_EQ(run.misses, 0u);
}

// One player: place 10 shows the caption at row 16, column 11 and leaves
// with outcome 0 into the standings and on to the next race; place 11 shows
// display object 0 at origin (56, 128) and returns $00FF to $001E98, from
// where the flow goes back to the title.
TEST(FeResultsScenario, OnePlayerCaptionOrObject) {
  struct Case {
    uint16_t place;
    bool caption;
  };
  for (const Case& c : {Case{10, true}, Case{11, false}}) {
    Race race;
    race.place1 = c.place;
    const FlowRun run = run_flow(race);
    ASSERT_TRUE(run.at_title) << c.place;
    EXPECT_EQ(run.misses, 0u) << c.place;
    // Tiles from 0 in load order: background, the two panels, font, object.
    const uint16_t font = 3 + 3 + 2;
    expect_tiles(s_noted.vram, kBackground.seed, 3, 0, "background");
    expect_tiles(s_noted.vram, kPanelLower.seed, 3, 3, "player panel");
    expect_tiles(s_noted.vram, kPanelBottom.seed, 2, 6, "bottom panel");
    expect_tiles(s_noted.vram, kFont.seed, 4, font, "font");
    const auto& s = s_noted.sprites;
    if (c.caption) {
      EXPECT_TRUE(has_text(s, font, 11, 16, "GO ON")) << c.place;
      EXPECT_EQ(s_noted.standings, 1) << c.place;
      EXPECT_EQ(s_noted.standings_top, 0x001E98u) << "the post-race return address on top again";
      EXPECT_EQ(s_noted.standings_sp, 0xFFFE00u - 8);
      EXPECT_EQ(std::count(run.doubles.begin(), run.doubles.end(), 0x0064C2u), 1) << "D0.b = 0: the next race";
      EXPECT_EQ(s_noted.tile_cursor, font + 4);
    } else {
      expect_tiles(s_noted.vram, kObjectArt.seed, 2, font + 4, "object art");
      const uint16_t art = uint16_t((font + 4) | 0x4000);
      EXPECT_TRUE(has_sprite(s, 56 + 4, 128 - 8, uint16_t(art + 1))) << "piece 0 at the origin + (4, -8)";
      EXPECT_TRUE(has_sprite(s, 56 - 8, 128, art)) << "piece 1 at the origin + (-8, 0)";
      EXPECT_FALSE(has_text(s, font, 11, 16, "GO ON"));
      EXPECT_EQ(s_noted.standings, 0);
      EXPECT_EQ(run.d0 & 0xFFFF, 0x00FFu) << "D0.w at $001E98";
      EXPECT_EQ(std::count(run.doubles.begin(), run.doubles.end(), 0x0064C2u), 0) << "no next race";
    }
    // The panels at (9, 6) and (6, 15) on palette line 1.
    expect_panel(s_noted.plane, kPanelLower, 9, 6, 3, "player panel");
    expect_panel(s_noted.plane, kPanelBottom, 6, 15, 6, "bottom panel");
    // The block: no points for 10th or 11th, so one line at row 6 + 2.
    EXPECT_TRUE(has_text(s, font, 11, 8, "ANN.........")) << c.place;
    EXPECT_TRUE(has_text(s, font, 25, 8, c.place == 10 ? "P10>" : "P11>")) << c.place;
    EXPECT_EQ(run.money1, 0x1000) << "no award";
    // Palette lines 0-2 faded in, line 3 black.
    for (uint32_t i = 0; i < 16; i++) {
      EXPECT_EQ(s_noted.cram[i], line_colour(kLine0, i)) << i;
      EXPECT_EQ(s_noted.cram[16 + i], line_colour(kLine1, i)) << i;
      EXPECT_EQ(s_noted.cram[32 + i], line_colour(kLine2, i)) << i;
      EXPECT_EQ(s_noted.cram[48 + i], 0) << i;
    }
  }
}

// Two players: both blocks, at rows 3 and 11, whatever the places; the
// caption when one of them is in places 1-10 (either one), the object when
// neither; the panels at (9, 3), (9, 11) and (6, 20).
TEST(FeResultsScenario, TwoPlayersBothBlocks) {
  struct Case {
    uint16_t place1, place2;
    bool caption;
  };
  for (const Case& c : {Case{4, 15, true}, Case{15, 4, true}, Case{12, 15, false}}) {
    Race race;
    race.two_players = 1;
    race.place1 = c.place1;
    race.place2 = c.place2;
    const FlowRun run = run_flow(race);
    const std::string what = std::to_string(c.place1) + "/" + std::to_string(c.place2);
    ASSERT_TRUE(run.at_title) << what;
    EXPECT_EQ(run.misses, 0u) << what;
    const uint16_t font = 3 + 2 + 3 + 2;
    expect_tiles(s_noted.vram, kPanelUpper.seed, 2, 3, "upper panel");
    expect_tiles(s_noted.vram, kPanelLower.seed, 3, 5, "lower panel");
    expect_tiles(s_noted.vram, kPanelBottom.seed, 2, 8, "bottom panel");
    expect_tiles(s_noted.vram, kFont.seed, 4, font, "font");
    expect_panel(s_noted.plane, kPanelUpper, 9, 3, 3, "upper panel");
    expect_panel(s_noted.plane, kPanelLower, 9, 11, 5, "lower panel");
    expect_panel(s_noted.plane, kPanelBottom, 6, 20, 8, "bottom panel");
    const auto& s = s_noted.sprites;
    // A place with points puts the name at R + 1, one without at R + 2.
    EXPECT_TRUE(has_text(s, font, 11, c.place1 <= 6 ? 4 : 5, "ANN.........")) << what;
    EXPECT_TRUE(has_text(s, font, 11, c.place2 <= 6 ? 12 : 13, "BOB.........")) << what;
    EXPECT_EQ(has_text(s, font, 11, 21, "GO ON"), c.caption) << what;
    EXPECT_EQ(s_noted.standings, c.caption ? 1 : 0) << what;
    if (!c.caption) {
      EXPECT_TRUE(has_sprite(s, 56 + 4, 168 - 8, uint16_t(((font + 4) | 0x4000) + 1))) << "origin (56, 168)";
      EXPECT_EQ(run.d0 & 0xFFFF, 0x00FFu);
    }
  }
}

// The result block on the game's text routines: place 6 with points prints
// the row text and the text at $02323A, place 2 the one at $023232, each with
// its award text, and adds its award word (wrapping at 16 bits).
TEST(FeResultsScenario, ResultBlockLines) {
  struct Case {
    uint16_t place, money, money_after;
    const char* after_row;
  };
  for (const Case& c : {Case{6, 0xFFF0, uint16_t(0xFFF0 + 0x0620), "%"}, Case{2, 0x0005, 0x0225, "#"}}) {
    Race race;
    race.place1 = c.place;
    race.money1 = c.money;
    const FlowRun run = run_flow(race);
    ASSERT_TRUE(run.at_title) << c.place;
    const uint16_t font = 8;
    const auto& s = s_noted.sprites;
    const char r = char('a' + c.place - 1);
    EXPECT_TRUE(has_text(s, font, 11, 7, "ANN.........")) << c.place;
    EXPECT_TRUE(has_text(s, font, 25, 7, "P0" + std::to_string(c.place) + ">")) << c.place;
    EXPECT_TRUE(has_text(s, font, 11, 10, std::string{r, r} + c.after_row)) << c.place;
    EXPECT_TRUE(has_text(s, font, 23, 10, "$" + std::to_string(c.place) + "0000")) << c.place;
    EXPECT_EQ(run.money1, c.money_after) << c.place;
  }
}

// Start held when the scene begins: it leaves one frame after its fade-in.
// Start first pressed later: it leaves in the first frame that sees it.
TEST(FeResultsScenario, StartEndsTheWait) {
  Race held;
  held.place1 = 1;
  const FlowRun a = run_flow(held);
  ASSERT_TRUE(a.at_title);
  EXPECT_EQ(uint16_t(s_noted.fade_out_at - s_noted.fade_in_done), 1);
  const uint16_t first_fade_in = s_noted.fade_in_done;

  Race late = held;
  late.start = [](int f) { return f >= 120; };
  const FlowRun b = run_flow(late);
  ASSERT_TRUE(b.at_title);
  EXPECT_EQ(s_noted.fade_in_done, first_fade_in) << "the same fade-in";
  EXPECT_GT(uint16_t(s_noted.fade_out_at - s_noted.fade_in_done), 20);
  EXPECT_GT(b.frames, 120);
}

}  // namespace
