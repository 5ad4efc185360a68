// The first two pre-race screens over frames on the game's own system
// library (whole dispatch table, each screen's interrupt handlers), entered as
// the pre-race sequence calls them: func_01E568, the options screen after
// them answered at once. The set-up screen: the menus cartridge supplies the
// key map, the character table and the page draws; the handler tables are
// fixture data naming the real page handlers; pads are scripted per turn of
// the screen's loop (turn n reads the pads of the vertical blank after the
// n-th refresh). The track presentation: fixture pictures, glyph sheets and
// record, Start held from a chosen vertical blank of its own.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cart_guest_menus.h"
#include "fe_fixture.h"
#include "guest/guest_ram.h"
#include "guest/race_gfx/race_gfx.h"
#include "guestbench/call_log.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/m68k_access.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kObj1 = gram::setup_obj_p1, kObj2 = gram::setup_obj_p2;
constexpr uint32_t kWords1 = gram::player1_record + gram::pr_setup_words;
constexpr uint32_t kWords2 = gram::player2_record + gram::pr_setup_words;
constexpr uint32_t kHandlerTable = 0x0219CA;  // phase -> state table
constexpr uint32_t kStateTables = 0x0C0000;   // fixture: the five state tables, 8 longs apart
constexpr uint32_t kAnswer = 0x0C0100;        // fixture handler: D0.w := word +36 of the object
constexpr uint32_t kPalette0 = 0x01E5F6, kPalette1 = 0x01E702;
constexpr uint8_t kUp = 0x01, kDown = 0x02, kLeft = 0x04, kRight = 0x08, kA = 0x40, kStart = 0x80;

// Return addresses of the screen's own calls.
constexpr uint32_t kDispatchP1 = 0x0217EC, kDispatchP2 = 0x021806, kFadeIn = 0x0217C4;

// The game's table with the fixture handler, run from the image.
const std::vector<DispatchEntry>& table() {
  static const std::vector<DispatchEntry> t = [] {
    std::vector<DispatchEntry> v(kQd2DispatchTable.begin(), kQd2DispatchTable.end());
    v.push_back({kAnswer, gb_interpreted<kAnswer>});
    std::sort(v.begin(), v.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
    return v;
  }();
  return t;
}

// Handler tables by phase (the row menu, the name page and the three word
// pages): state 0 acts, 1 waits for the release, the row menu's Start on
// row 0 leads to 2 (two players) or 3 (one), its other rows to 5, which
// opens the page; a page's end (3) goes back to the row menu's state 4,
// whose palette step returns it to state 0.
void handler_tables(uint32_t done) {
  const std::vector<std::vector<uint32_t>> phases = {
      {0x021A62, 0x021D04, done, done, 0x021D1C, 0x021A56},
      {0x021AD8, 0x021D04, 0x021C0A, 0x021A4A},
      {0x021C0E, 0x021D04, 0x021C0A, 0x021A4A},
      {0x021C60, 0x021D04, 0x021C0A, 0x021A4A},
      {0x021CB2, 0x021D04, 0x021C0A, 0x021A4A},
  };
  for (uint32_t p = 0; p < phases.size(); p++) {
    gb_rom32(kHandlerTable + 4 * p, kStateTables + 32 * p);
    for (uint32_t s = 0; s < phases[p].size(); s++) gb_rom32(kStateTables + 32 * p + 4 * s, phases[p][s]);
  }
  gb_rom_words(kAnswer, {0x302C, 0x0024, 0x4E75});  // MOVE.W 36(A4),D0; RTS
}

FePicture picture(uint16_t w, uint16_t h, uint8_t seed, bool two_maps = false) {
  FePicture p{w, h, {}, 3, seed, {}};
  for (uint16_t i = 0; i < w * h; i++) p.map.push_back(uint16_t(i % 3));
  if (two_maps) p.extra_maps = p.map;
  return p;
}

// The plane-size table of the layout derivation, pictures, palettes and the
// sprite pieces: 48 display objects of one piece (labels, row cursors and the
// 36 key highlights the page draws name), unpacked from two packed halves
// back to back.
void rom_data() {
  gb_rom_words(0x0013FE, {64, 128, 256, 256});  // plane sizes by register 16's size fields
  gb_rom_bytes(0x0B4044, packed_encode(fe_picture_bytes(picture(4, 2, 0x11, true))));
  gb_rom_bytes(0x0BA3F4, packed_encode(fe_picture_bytes(picture(3, 2, 0x22))));
  gb_rom_bytes(0x0BA928, packed_encode(fe_picture_bytes(picture(8, 5, 0x33))));
  FeObjectBlock b;
  for (int i = 0; i < 48; i++) b.objects.push_back({{int16_t(i), 0x0000, uint16_t(i % 2), int16_t(-i)}});
  const std::vector<uint8_t> block = fe_object_block_bytes(b);
  const size_t half = block.size() / 2;
  gb_rom_bytes(0x0B87D0, packed_encode({block.begin(), block.begin() + long(half)}));
  gb_rom_bytes(0x0B8D38, packed_encode({block.begin() + long(half), block.end()}));
  for (uint32_t c = 0; c < 16; c++) {
    gb_rom16(kPalette0 + 2 * c, fe_colour(uint8_t(c % 8), 5, 2));
    gb_rom16(kPalette1 + 2 * c, fe_colour(3, uint8_t(c % 8), 6));
  }
}

// One player's pads turn by turn: a button held for one turn and released for
// the two turns the release wait needs.
std::vector<uint8_t> presses(std::initializer_list<uint8_t> buttons, size_t idle_before = 0) {
  std::vector<uint8_t> out(idle_before, 0);
  for (uint8_t b : buttons) out.insert(out.end(), {b, 0, 0});
  return out;
}
std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct Script {
  uint16_t two_players = 0;
  std::vector<uint8_t> pad1, pad2;    // per turn from turn 1; 0 after the end
  uint16_t answer1 = 1, answer2 = 1;  // the fixture handler's answers (word +36)
  int answer2_from = 0;               // turn from which player 2's answer is 1 (0: never changed)
  bool track = false;                 // the track presentation runs (else answered at once)
  int track_start = 0;                // its vertical blank from which Start is held on pad 1
};

// A vertical blank with the screen's handler in force.
struct Blank {
  int turn;
  uint16_t phase1, phase2;  // the objects' phases as the handler found them
  uint32_t a5;              // the line table it left for the line interrupt
  uint16_t vscroll;         // VSRAM 0 after it
};
struct Dispatch {
  int turn;
  uint32_t ret;
  uint16_t sr, pad;
  uint32_t object;
};

struct ScreenRun {
  bool done = false;
  uint64_t misses = 0;
  std::vector<Blank> blanks;
  std::vector<Dispatch> dispatches;
  uint32_t lines = 0, line_mismatches = 0;  // line interrupts of the screen's handler
  std::vector<GbCallRecord> calls;          // the sequence's screens, fade-in, store
  std::vector<uint16_t> palette_after_fade;
  std::vector<uint16_t> band;  // plane B's scroll of line 8 after each of the track's vertical blanks
};

const Script* g_script = nullptr;
ScreenRun* g_run = nullptr;
int g_turn = 0;
uint32_t g_line_table = 0;  // table entry the next line should send

uint8_t pad_at(const std::vector<uint8_t>& pads, int turn) {
  return turn >= 1 && size_t(turn) <= pads.size() ? pads[size_t(turn - 1)] : 0;
}

ScreenRun run_screen(const Script& script, const std::function<void()>& setup = nullptr, int max_frames = 900) {
  ScreenRun run;
  if (!gb_setup_cart(kCart_guest_menus_path, table().data(), uint32_t(table().size()))) {
    ADD_FAILURE() << "no cartridge";
    return run;
  }
  const char* strict = std::getenv("DURAVUR_STRICT_JSR_STACK");
  const std::string strict_before = strict ? strict : "";
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 1);
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  rom_data();
  handler_tables(0x021E68);
  gb_ram16(gram::two_player_flag, script.two_players);
  gb_ram16(kObj1 + 36, script.answer1);
  gb_ram16(kObj2 + 36, script.answer2);
  g_cpu.SR = 0x2700;
  if (setup) setup();
  gb_calls_reset();
  gb_record_calls({0x02147E, 0x0219B6, 0x021E6E, 0x001680, 0x021860}, GbPass::kDispatch);
  gb_record_calls({0x01F618}, script.track ? GbPass::kDispatch : GbPass::kReturn);
  gb_record_calls({0x01FD48}, GbPass::kReturn);
  g_script = &script;
  g_run = &run;
  g_turn = 0;
  g_gb_call_observer = [](const GbCallRecord& r) {
    if (r.address == 0x021E6E) {
      g_turn++;
    } else if (r.address == 0x0219B6) {
      g_run->dispatches.push_back({g_turn, r.ret, r.cpu.SR, uint16_t(r.cpu.D[0]), r.cpu.A[4]});
      // The first turn follows the fade-in.
      if (g_run->palette_after_fade.empty()) g_run->palette_after_fade = fe_line_table(gram::palette_buffer, 64);
    } else if (r.address == 0x001680 || r.address == 0x021860) {
      g_run->calls.push_back(r);
    }
  };
  g_gb_vblank = [] {
    const uint32_t handler = glue_peek32(gram::vint_trampoline + 2);
    const bool ours = handler == 0x0213D8;
    Blank b{g_turn, gb_peek_ram16(kObj1), gb_peek_ram16(kObj2), 0, 0};
    vantor_call_addr(gram::vint_trampoline);
    if (handler == 0x01E722) {  // the track presentation's default pair
      g_run->band.push_back(uint16_t(g_machine.vdp.vram[0xAC22] << 8 | g_machine.vdp.vram[0xAC23]));
      gb_ram8(gram::pad1_buttons, int(g_run->band.size()) >= g_script->track_start ? kStart : 0);
      return;
    }
    b.a5 = g_cpu.A[5];
    b.vscroll = g_machine.vdp.vsram[0];
    g_line_table = b.a5;
    if (ours) g_run->blanks.push_back(b);
    gb_ram8(gram::pad1_buttons, pad_at(g_script->pad1, g_turn));
    gb_ram8(gram::pad2_buttons, pad_at(g_script->pad2, g_turn));
    if (g_script->answer2_from && g_turn >= g_script->answer2_from) gb_ram16(kObj2 + 36, 1);
  };
  // Each line sends the next word of the table the vertical blank chose.
  // The vertical blank addresses VSRAM 0 before its transfers, so the first
  // line's word goes where the last transfer left the VDP's address; VSRAM
  // is checked from the second line on.
  g_gb_hblank = [] {
    const bool ours = glue_peek32(gram::hint_trampoline + 2) == 0x021472;
    const uint32_t a5 = g_cpu.A[5];
    vantor_call_addr(gram::hint_trampoline);
    if (!ours) return;
    g_run->lines++;
    const bool first = !g_run->blanks.empty() && a5 == g_run->blanks.back().a5;
    if (a5 != g_line_table || g_cpu.A[5] != a5 + 2 || (!first && g_machine.vdp.vsram[0] != glue_peek16(a5)))
      g_run->line_mismatches++;
    g_line_table = a5 + 2;
  };
  const M68kCpu regs = g_cpu;
  const uint64_t misses = g_miss_count_any;
  g_gb_entry = [regs, &run] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(0x01E568, GB_TRANSLATED), 0);
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (int frames = 0; frames < max_frames && !run.done; frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  run.misses = g_miss_count_any - misses;
  for (const GbCallRecord& c : g_gb_call_log)
    if (c.address == 0x02147E || c.address == 0x01F618 || c.address == 0x01FD48) run.calls.push_back(c);
  g_gb_call_observer = nullptr;
  if (strict)
    setenv("DURAVUR_STRICT_JSR_STACK", strict_before.c_str(), 1);
  else
    unsetenv("DURAVUR_STRICT_JSR_STACK");
  g_gb_vblank = g_gb_hblank = nullptr;
  g_gb_entry = nullptr;
  g_run = nullptr;
  g_script = nullptr;
  return run;
}

std::string text(uint32_t at) {
  const std::vector<uint8_t> b = gb_peek_bytes(at, 12);
  return std::string(b.begin(), b.end());
}

const GbCallRecord* find(const ScreenRun& r, uint32_t address) {
  for (const GbCallRecord& c : r.calls)
    if (c.address == address) return &c;
  return nullptr;
}

// Player 1's pads: Down to row 1 and Start open the name page (the turn after
// Start opens it); Right crosses the two cells of the end key to the first
// key of row 4, Down wraps to 'A' at the top left; A types it over the
// default name, Right and A type 'B'; Left, Up, Left reach the end key and A
// ends the entry; the page's end and the palette step take two turns; Up to
// row 0 and Start: done.
std::vector<uint8_t> types_ab() {
  return presses({kDown}) + presses({kStart}) + std::vector<uint8_t>{0} +
         presses({kRight, kDown, kA, kRight, kA, kLeft, kUp, kLeft, kA}) + std::vector<uint8_t>{0, 0} +
         presses({kUp, kStart});
}
// Player 2's: the name page opened after player 1's, left by A on the end key
// where the cursor starts, after player 1 has left his.
std::vector<uint8_t> keeps_default(size_t wait_in_page) {
  return presses({kDown}, 9) + presses({kStart}) + std::vector<uint8_t>(1 + wait_in_page, 0) + presses({kA}) +
         std::vector<uint8_t>{0, 0} + presses({kUp, kStart});
}

void default_names() {
  gb_ram_bytes(gram::player1_name, {'P', 'L', 'A', 'Y', 'E', 'R', '.', 'O', 'N', 'E', '.', '.'});
  gb_ram_bytes(gram::player2_name, {'P', 'L', 'A', 'Y', 'E', 'R', '.', 'T', 'W', 'O', '.', '.'});
  gb_ram_words(kWords1, {1, 0, 2, 1});
  gb_ram_words(kWords2, {0, 1, 3, 1});
}

TEST(FeSetupScenario, TwoPlayersNameEntryAndTheLineTables) {
  Script s;
  s.two_players = 1;
  s.pad1 = types_ab();
  s.pad2 = keeps_default(30);
  const ScreenRun r = run_screen(s, default_names);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.misses, 0u);
  // The sequence's three calls and their return addresses.
  ASSERT_NE(find(r, 0x02147E), nullptr);
  EXPECT_EQ(find(r, 0x02147E)->ret, 0x01E56Cu);
  ASSERT_NE(find(r, 0x01F618), nullptr);
  EXPECT_EQ(find(r, 0x01F618)->ret, 0x01E570u);
  ASSERT_NE(find(r, 0x01FD48), nullptr);
  EXPECT_EQ(find(r, 0x01FD48)->ret, 0x01E574u);
  // Player 1's name typed and stored with '.' after it, the default flag
  // cleared; player 2's name, words and flag as they were.
  EXPECT_EQ(text(gram::player1_name), "AB..........");
  EXPECT_EQ(fe_line_table(kWords1, 4), (std::vector<uint16_t>{1, 0, 2, 0}));
  EXPECT_EQ(text(gram::player2_name), "PLAYER.TWO..");
  EXPECT_EQ(fe_line_table(kWords2, 4), (std::vector<uint16_t>{0, 1, 3, 1}));
  // Player 1's object, then player 2's, once a turn with their own pads, the
  // line interrupt open (SR $2300).
  ASSERT_FALSE(r.dispatches.empty());
  for (size_t i = 0; i < r.dispatches.size(); i++) {
    const Dispatch& d = r.dispatches[i];
    const bool second = i % 2 == 1;
    EXPECT_EQ(d.turn, int(i / 2) + 1) << i;
    EXPECT_EQ(d.ret, second ? kDispatchP2 : kDispatchP1) << "turn " << d.turn;
    EXPECT_EQ(d.object, second ? kObj2 : kObj1) << "turn " << d.turn;
    EXPECT_EQ(d.pad, pad_at(second ? s.pad2 : s.pad1, d.turn)) << "turn " << d.turn;
    EXPECT_EQ(d.sr & 0xFF00, 0x2300) << "turn " << d.turn;
  }
  EXPECT_EQ(r.dispatches.size() % 2, 0u);
  // The fade-in: all four lines, lines 2 and 3 toward the same palettes.
  const GbCallRecord* fade = find(r, 0x001680);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->ret, kFadeIn);
  EXPECT_EQ(fade->cpu.D[0] & 0xFFFF, 15u);
  EXPECT_EQ(fade->cpu.A[0], kPalette0);
  EXPECT_EQ(fade->cpu.A[1], kPalette1);
  EXPECT_EQ(fade->cpu.A[2], kPalette0);
  EXPECT_EQ(fade->cpu.A[3], kPalette1);
  for (uint32_t line = 0; line < 4; line++)
    for (uint32_t c = 0; c < 16; c++)
      EXPECT_EQ(r.palette_after_fade[16 * line + c], glue_peek16((line % 2 ? kPalette1 : kPalette0) + 2 * c))
          << "line " << line << " colour " << c;
  // Every vertical blank picks the table of the phases it finds; each line
  // sends that table's next word; all four tables were in use.
  std::map<uint32_t, int> used;
  for (const Blank& b : r.blanks) {
    const bool open1 = b.phase1 == 1, open2 = b.phase2 == 1;
    const uint32_t want = open1 && open2 ? 0xFF51A0 : open1 ? 0xFF4DA0 : open2 ? 0xFF4FA0 : 0xFF4BA0;
    EXPECT_EQ(b.a5, want) << "turn " << b.turn << " phases " << b.phase1 << "/" << b.phase2 << std::hex << " $" << b.a5;
    used[b.a5]++;
  }
  for (uint32_t t : {0xFF4BA0u, 0xFF4DA0u, 0xFF4FA0u, 0xFF51A0u}) EXPECT_GT(used[t], 0) << std::hex << t;
  EXPECT_GT(r.lines, 100u * r.blanks.size());
  EXPECT_EQ(r.line_mismatches, 0u);
  // The tables as the build left them: closed 503 - i, open all zero.
  for (uint32_t i = 0; i < 256; i++) {
    EXPECT_EQ(glue_peek16(gram::setup_vscroll_closed + 2 * i), 503 - i) << i;
    EXPECT_EQ(glue_peek16(gram::setup_vscroll_open + 2 * i), 0u) << i;
  }
}

TEST(FeSetupScenario, OnePlayerScrollsTheGridByPhase) {
  Script s;
  s.pad1 = types_ab();
  s.pad2 = std::vector<uint8_t>(60, kStart);  // never read
  const ScreenRun r = run_screen(s, default_names);
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.misses, 0u);
  EXPECT_EQ(text(gram::player1_name), "AB..........");
  EXPECT_EQ(text(gram::player2_name), "PLAYER.TWO..");
  // Player 1 alone, the line interrupt masked (SR $2500).
  ASSERT_FALSE(r.dispatches.empty());
  for (size_t i = 0; i < r.dispatches.size(); i++) {
    const Dispatch& d = r.dispatches[i];
    EXPECT_EQ(d.turn, int(i) + 1) << i;
    EXPECT_EQ(d.ret, kDispatchP1) << "turn " << d.turn;
    EXPECT_EQ(d.sr & 0xFF00, 0x2500) << "turn " << d.turn;
  }
  EXPECT_EQ(r.lines, 0u);
  // Fade-in of lines 0 and 1 alone.
  const GbCallRecord* fade = find(r, 0x001680);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->cpu.D[0] & 0xFFFF, 3u);
  for (uint32_t c = 0; c < 16; c++) {
    EXPECT_EQ(r.palette_after_fade[c], glue_peek16(kPalette0 + 2 * c)) << c;
    EXPECT_EQ(r.palette_after_fade[16 + c], glue_peek16(kPalette1 + 2 * c)) << c;
    EXPECT_EQ(r.palette_after_fade[32 + c], 0) << c;
    EXPECT_EQ(r.palette_after_fade[48 + c], 0) << c;
  }
  // Plane A's vertical scroll: 0 while the grid is open, 256 otherwise.
  int open = 0, closed = 0;
  for (const Blank& b : r.blanks) {
    EXPECT_EQ(b.vscroll, b.phase1 == 1 ? 0 : 256) << "turn " << b.turn << " phase " << b.phase1;
    (b.phase1 == 1 ? open : closed)++;
  }
  EXPECT_GT(open, 10);
  EXPECT_GT(closed, 10);
}

// The loop ends on the first turn whose answers have a common bit (player
// 1's alone in a one-player game): both objects reach the answering state on
// turn 2 (Start on row 0 on turn 1); where that does not end it, player 2
// answers 1 from turn 12 on.
TEST(FeSetupScenario, LoopEndsOnTheAndOfTheAnswers) {
  struct Row {
    const char* name;
    uint16_t two_players, answer1, answer2;
    int last_turn;
  };
  const std::vector<Row> rows = {
      {"1 and $FFFF", 1, 1, 0xFFFF, 2}, {"1 and 0", 1, 1, 0, 12},      {"1 and 2", 1, 1, 2, 12},
      {"$8001 and 3", 1, 0x8001, 3, 2}, {"one player, 1", 0, 1, 0, 2}, {"one player, 0", 0, 0, 1, -1},
  };
  for (const Row& row : rows) {
    Script s;
    s.two_players = row.two_players;
    s.pad1 = s.pad2 = {kStart};
    s.answer1 = row.answer1;
    s.answer2 = row.answer2;
    s.answer2_from = 12;
    const ScreenRun r = run_screen(
        s, [] { handler_tables(kAnswer); }, row.last_turn < 0 ? 120 : 900);
    if (row.last_turn < 0) {
      EXPECT_FALSE(r.done) << row.name;
      ASSERT_FALSE(r.dispatches.empty()) << row.name;
      EXPECT_GT(r.dispatches.back().turn, 12) << row.name;
      for (const Dispatch& d : r.dispatches) EXPECT_EQ(d.ret, kDispatchP1) << row.name;
      continue;
    }
    ASSERT_TRUE(r.done) << row.name;
    EXPECT_EQ(r.misses, 0u) << row.name;
    ASSERT_FALSE(r.dispatches.empty()) << row.name;
    EXPECT_EQ(r.dispatches.back().turn, row.last_turn) << row.name;
    const GbCallRecord* store = find(r, 0x021860);
    ASSERT_NE(store, nullptr) << row.name;
    EXPECT_EQ(store->ret, 0x02181Eu) << row.name;
  }
}

// ---------------------------------------------------------------- the track presentation after it

constexpr uint32_t kRecord = 0xFF7400;  // the fixture's TrackRecord
constexpr uint32_t kTrackPicture = 0x0A0000, kTrackColours = 0x0A1000;
constexpr uint8_t kBackgroundSeed = 0x50, kPieceSeed = 0x60;
constexpr uint16_t kPieceW = 3, kPieceH = 2;  // cells of one map piece

// The track's pictures, glyph sheets and target lines, and a TrackRecord
// with map group `group` and the four characters `text`. Map m of the map
// pieces names glyphs 6m..6m+5 of its sheet, so a plane cell's tile tells
// which map it came from.
void track_data(uint8_t group, uint32_t text) {
  FePicture background{2, 28, std::vector<uint16_t>(56, 0), 2, kBackgroundSeed, {}};
  background.map[1] = 1;
  gb_rom_bytes(0x0B0702, packed_encode(fe_picture_bytes(background)));
  gb_rom_bytes(kTrackPicture, packed_encode(fe_picture_bytes(picture(4, 2, 0x51))));
  gb_rom_bytes(0x0B0E2E, packed_encode(fe_picture_bytes(picture(3, 2, 0x52))));
  FePicture glyphs = picture(1, 1, 0x53);
  glyphs.tiles = 30;
  gb_rom_bytes(0x0B3788, packed_encode(fe_picture_bytes(glyphs)));
  gb_rom_bytes(0x0B38AA, packed_encode(fe_picture_bytes(picture(2, 2, 0x54))));
  FePicture frames = picture(2, 1, 0x55);
  frames.tiles = 6;
  gb_rom_bytes(0x0B3B62, packed_encode(fe_picture_bytes(frames)));
  FePicture sprites = picture(1, 1, 0x56);
  sprites.tiles = 30;
  gb_rom_bytes(0x0B3F8C, packed_encode(fe_picture_bytes(sprites)));
  FePicture pieces{kPieceW, kPieceH, {}, 60, kPieceSeed, {}};
  for (uint16_t g = 0; g < 60; g++) (g < 6 ? pieces.map : pieces.extra_maps).push_back(g);
  gb_rom_bytes(0x0B175C, packed_encode(fe_picture_bytes(pieces)));
  for (uint32_t c = 0; c < 16; c++) {
    gb_rom16(0x01E576 + 2 * c, fe_colour(1, 2, uint8_t(c % 8)));
    gb_rom16(kTrackColours + 2 * c, fe_colour(uint8_t(c % 8), 1, 1));
    gb_rom16(0x0B173C + 2 * c, fe_colour(2, uint8_t(c % 8), 0));
    gb_rom16(0x01E6B6 + 2 * c, fe_colour(4, 4, uint8_t(c % 8)));
  }
  gb_rom_words(0x01E6D6, {0x0000, 0x0222, 0x0444, 0x0666, 0x0888, 0x0AAA});
  gb_ram32(gram::track_record_ptr, kRecord);
  gb_ram_bytes(kRecord + 6, {group, 3, '0', '9', 1});
  gb_ram32(kRecord + 12, text);
  gb_ram8(kRecord + 16, 2);
  gb_ram32(kRecord + 88, kTrackPicture);
  gb_ram32(kRecord + 112, kTrackColours);
}

// The map a plane A cell shows: its tile's bytes against the map pieces'
// glyphs (-1 when none matches).
int map_of_cell(uint32_t column, uint32_t row) {
  const uint32_t tile = fe_vram_cell(0xC000, column, row) & 0x07FF;
  const std::vector<uint8_t> bytes(g_machine.vdp.vram + 32 * tile, g_machine.vdp.vram + 32 * tile + 32);
  for (uint32_t g = 0; g < 60; g++)
    if (bytes == fe_tile(kPieceSeed, g)) return int(g / 6);
  return -1;
}

// The sequence with the set-up screen ended on its second turn, then the
// track presentation on the real library, Start held from its 20th vertical
// blank: the digit sprites by the record's text (a leading space adds none),
// the map pieces by its group, the band's scroll, and what the screen leaves.
TEST(FeTrackScenario, PresentationAfterTheSetUpScreen) {
  struct Row {
    const char* name;
    uint8_t group;
    uint32_t text;
    std::vector<uint16_t> xs;  // the sprites' x, the item last
    int first_map, second_map;
  };
  const std::vector<Row> rows = {
      {"\" 123\", group 0", 0, 0x20313233, {336, 344, 352, 337}, 0, 1},
      {"\"1234\", group 7", 7, 0x31323334, {328, 336, 344, 352, 337}, 5, 9},
      {"\"1234\", group 4", 4, 0x31323334, {328, 336, 344, 352, 337}, 5, 6},
  };
  for (const Row& row : rows) {
    Script s;
    s.pad1 = {kStart};
    s.track = true;
    s.track_start = 20;
    const ScreenRun r = run_screen(s, [&] {
      handler_tables(kAnswer);
      track_data(row.group, row.text);
    });
    ASSERT_TRUE(r.done) << row.name;
    EXPECT_EQ(r.misses, 0u) << row.name;
    ASSERT_NE(find(r, 0x01F618), nullptr);
    EXPECT_EQ(find(r, 0x01F618)->ret, 0x01E570u);
    // The sprite table in VRAM: the digits on row 312, the item on 328.
    std::vector<std::pair<uint16_t, uint16_t>> shown, want;
    for (const FeSprite& sp : fe_sprite_table()) shown.push_back({sp.x, sp.y});
    for (size_t i = 0; i < row.xs.size(); i++) want.push_back({row.xs[i], i + 1 < row.xs.size() ? 312 : 328});
    std::sort(shown.begin(), shown.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(shown, want) << row.name;
    // Plane A rows 10 and 12 from column 14: the group's first map and its
    // second by the low two bits.
    for (uint32_t c = 0; c < kPieceW; c++)
      for (uint32_t k = 0; k < kPieceH; k++) {
        EXPECT_EQ(map_of_cell(14 + c, 10 + k), row.first_map) << row.name << " c" << c << " r" << k;
        EXPECT_EQ(map_of_cell(14 + c, 12 + k), row.second_map) << row.name << " c" << c << " r" << k;
      }
    // The band: lines 8-71 of plane B lowered by 2 on each scrolling frame
    // from 0, so the first step wraps to $FFFE; at least one step a frame in
    // the key loop (from the 20th blank on until Start is seen).
    ASSERT_GT(r.band.size(), 20u) << row.name;
    uint16_t before = 0;
    int steps = 0;
    for (size_t i = 0; i < r.band.size(); i++) {
      const uint16_t drop = uint16_t(before - r.band[i]);
      EXPECT_TRUE(drop == 0 || drop == 2) << row.name << " blank " << i << ": " << r.band[i];
      steps += drop == 2;
      before = r.band[i];
    }
    EXPECT_GE(steps, 18) << row.name;
    for (uint32_t line = 0; line < 64; line++)
      EXPECT_EQ(glue_peek16(gram::track_band_scroll + 4 * line + 2), uint16_t(0x10000 - 2 * steps))
          << row.name << " line " << 8 + line;
    // Afterwards: tile 0 blank, the background from tile 1, registers 11
    // and 12 at 0 (and their shadows), the display off.
    for (uint32_t a = 0; a < 32; a++) EXPECT_EQ(g_machine.vdp.vram[a], 0) << row.name << " tile 0 byte " << a;
    EXPECT_EQ(fe_vram_cell(0xE000, 0, 0), 1) << row.name;
    EXPECT_EQ(fe_vram_cell(0xE000, 1, 0), 2) << row.name;
    EXPECT_EQ(std::vector<uint8_t>(g_machine.vdp.vram + 32, g_machine.vdp.vram + 64), fe_tile(kBackgroundSeed, 0));
    EXPECT_EQ(g_machine.vdp.reg[11], 0) << row.name;
    EXPECT_EQ(g_machine.vdp.reg[12], 0) << row.name;
    EXPECT_EQ(glue_peek16(gram::vdp_reg_shadow + 2 * 11), 0x8B00u) << row.name;
    EXPECT_EQ(glue_peek16(gram::vdp_reg_shadow + 2 * 12), 0x8C00u) << row.name;
    EXPECT_EQ(glue_peek16(gram::vdp_reg1_shadow) & 0x40, 0u) << row.name;
  }
}

// ---------------------------------------------------------------- the sprite pieces' overrun

TEST(FeSetupScenarioDeathTest, SpritePiecesPastWorkRamStopWithABlueBackdrop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        gb_setup_cart(kCart_guest_menus_path, table().data(), uint32_t(table().size()));
        machine();
        rom_data();
        gb_override(0x004512, unpack_past_work_ram<0x0B8D38>);
        g_m68k_access_hooks.crash_report = report_backdrop;
        g_cpu.SR = 0x2700;
        gb_call(0x01E568, GB_TRANSLATED);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=021708 opcode=4AFC \xE2\x80\x94 abort(.|\n)*backdrop 0E00");
}

}  // namespace
