// The standings scene over frames: the scene on the game fiber, its VBlank
// handler through the RAM trampoline, Start on pad 1 from chosen frames.
// Against its listing frame by frame (the listing's stand-ins as the callees
// in both runs), then on the game's own library with fixture pictures and
// sprite art unpacked and placed by the library; doubles stand in for the
// tile loaders, the background and the fades. The text goes through the
// library's printers into the plane image, which the cases read back cell by
// cell. Also the digit printers against their listing.
#include <algorithm>
#include <functional>
#include <string>

#include "standings_fixture.h"
#include "guest/dispatch_table.h"
#include "guest/fe_screens/fe_screens.h"
#include "guestbench/gb_timing.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/machine.h"

using namespace standings_fixture;

namespace {

constexpr uint32_t kPlane = kWork + 0x598;  // the plane A image
constexpr uint32_t kTrackRecord = 0xFF3000;
constexpr uint32_t kSceneLog = 0xFFC800;    // the call log of whole scene runs
constexpr uint32_t kLabels = 0x0230F2, kRowTexts = 0x0230C6, kNames = 0x023142;

// Counts of the doubles' calls.
int s_password = 0, s_selector_screen = 0, s_reset = 0;

void returns() {
  GLUE_ENTER();
  GLUE_RTS(0);
}
void font_tiles_double() {
  GLUE_ENTER();
  glue_set<16>(g_cpu.D[5], 0);
  GLUE_RTS(0);
}
void background_double() {
  GLUE_ENTER();
  glue_set<16>(g_cpu.D[0], 0x2000);
  GLUE_RTS(0);
}
void password_double() {
  GLUE_ENTER();
  s_password++;
  GLUE_RTS(0);
}
void selector_screen_double() {
  GLUE_ENTER();
  s_selector_screen++;
  glue_set<8>(g_cpu.D[0], 0xFF);
  GLUE_RTS(0);
}
void reset_double() {
  GLUE_ENTER();
  s_reset++;
  GLUE_RTS(0);
}

std::vector<uint8_t> text_bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Labels "P01 " .. "P20 ", row texts "aa".."jj", names "NAME01......"
// .. "NAME20......", blank zero-terminated page texts; a packed font of one
// single-cell glyph and packed sprite art whose objects 0-3 are one 16 x 16
// piece each at the object's origin.
void scene_rom() {
  gb_rom_bytes(0x0B68CE, packed_encode(fe_picture_bytes({1, 1, {0x0000}, 1, 0x10, {}})));
  FeObjectBlock art;
  for (uint16_t n = 0; n < 4; n++) art.objects.push_back({{0, 0x0500, uint16_t(n + 1), 0}});
  gb_rom_bytes(0x0B6B70, packed_encode(fe_object_block_bytes(art)));
  for (int p = 1; p <= 20; p++) {
    char label[5];
    std::snprintf(label, sizeof label, "P%02d ", p);
    gb_rom_bytes(kLabels + 4 * (p - 1), text_bytes(label));
    char name[13];
    std::snprintf(name, sizeof name, "NAME%02d......", p);
    gb_rom_bytes(kNames + 12 * (p - 1), text_bytes(name));
  }
  for (int i = 0; i < 10; i++) gb_rom_bytes(kRowTexts + 2 * i, {uint8_t('a' + i), uint8_t('a' + i)});
  for (uint32_t at : {0x0209ECu, 0x0209FAu, 0x020A04u}) gb_rom_bytes(at, {0x20, 0});
}

// The character shown at plane row r, column k (the font's tile 0 is code 32).
char cell(uint32_t row, uint32_t column) {
  const uint16_t w = ram16(kPlane + row * 128 + 2 * column);
  return char(((w & 0x7FF) + 32) & 0xFF);
}
std::string cells(uint32_t row, uint32_t column, uint32_t n) {
  std::string s;
  for (uint32_t i = 0; i < n; i++) s += cell(row, column + i);
  return s;
}

struct SceneRun {
  bool done = false;
  int frames = 0;
  uint64_t misses = 0;
  M68kCpu after{};
};

// How a run is driven: translated, or the listing on the interpreter with
// its instructions charged by the timing tables (so that both reach each
// vertical interrupt at the same point); with `listing` the stand-ins' call
// log grows over the whole run in free work RAM after the scene's areas
// (room for 700 calls); `frame` sees the machine after each frame.
struct RunMode {
  GbMode mode = GB_TRANSLATED;
  bool listing = false;
  std::function<void(int)> frame;
};

// Runs the standings scene on the game fiber after `setup`, as the results
// scene leaves it (a return address pushed), Start held in the frames
// start(frame) names, until it returns or max_frames pass.
SceneRun run_scene(const std::function<void()>& setup, const std::function<bool(int)>& start, int max_frames,
                   const RunMode& how = {}) {
  SceneRun run;
  if (!s_game_fiber) glue_init(nullptr, 0);
  EXPECT_TRUE(gb_setup_cart(kCart_guest_fe_standings_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size())));
  machine();
  g_cpu.A[6] = 0xC00000;
  m68k_write16(0xC00004, 0x8164);  // display and vertical interrupt on
  gb_ram16(0xFF0108, 0x8164);
  gb_ram16(0xFF01EA, 0x4EF9);
  gb_ram32(0xFF01EC, 0x01E722);
  gb_ram16(0xFFF9FE, 0x4EF9);
  gb_ram32(0xFFFA00, 0x01E762);
  g_cpu.SR = 0x2700;
  scene_rom();
  write_season(plain_season());
  std::array<uint16_t, 20> totals{};
  write_entries(totals);
  gb_ram32(0xFF241C, kTrackRecord);
  gb_ram8(kTrackRecord + 3, 0);
  gb_ram32(kRng, 0x3A7D5678);
  gb_ram16(kP1Position, 4);
  gb_ram32(kRaceLength, 0);
  for (uint32_t k = 0; k < 10; k++) gb_ram16(kFinishTimes + 2 * k, uint16_t(3000 + 100 * k));
  s_password = s_selector_screen = s_reset = 0;
  gb_override(0x02086C, font_tiles_double);
  gb_override(0x02088C, font_tiles_double);
  gb_override(0x01FC5A, background_double);
  gb_override(0x001680, returns);
  gb_override(0x0014FC, returns);
  gb_override(0x0251A0, returns);
  gb_override(0x024A20, password_double);
  gb_override(0x0220A6, selector_screen_double);
  gb_override(0x0041B6, reset_double);
  setup();
  g_gb_vblank = [] { vantor_call_addr(0xFF01EA); };
  g_gb_hblank = [] { vantor_call_addr(0xFFF9FE); };
  const M68kCpu regs = g_cpu;
  const uint64_t misses = g_miss_count_any;
  const GbMode mode = how.mode;
  g_gb_entry = [regs, mode, &run] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(0x020E94, mode), 0);
    run.after = g_cpu;
    run.done = true;
  };
  if (how.listing) gb_ram32(fe_fixture::kCallLogPtr, kSceneLog);
  gb_set_table_timing(how.listing);
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) {
    g_machine.bus.pad_buttons[0] = start(run.frames) ? BTN_START : 0;
    machine_run_frame_ex(nullptr, nullptr, nullptr);
    if (how.frame) how.frame(run.frames);
  }
  gb_set_table_timing(false);
  g_gb_vblank = nullptr;
  g_gb_hblank = nullptr;
  g_gb_entry = nullptr;
  run.misses = g_miss_count_any - misses;
  return run;
}

bool always(int) { return true; }

TEST(FeStandingsScene, EndsByTheTracksFlags) {
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 1);
  setenv("DURAVUR_FLOOR", "0", 1);
  struct Case {
    uint8_t flags;
    int resets, passwords, selector;
  };
  const Case cases[] = {{0, 0, 0, 0}, {1, 1, 1, 0}, {2, 0, 0, 1}, {3, 1, 0, 1}};
  for (const Case& c : cases) {
    const SceneRun run = run_scene([&] { gb_ram8(kTrackRecord + 3, c.flags); }, always, 400);
    ASSERT_TRUE(run.done) << int(c.flags);
    EXPECT_EQ(s_reset, c.resets) << int(c.flags);
    EXPECT_EQ(s_password, c.passwords) << int(c.flags);
    EXPECT_EQ(s_selector_screen, c.selector) << int(c.flags);
    EXPECT_EQ(run.after.D[0] & 0xFF, c.selector ? 0xFFu : 0u) << int(c.flags);
    EXPECT_EQ(run.after.A[7], kSp) << int(c.flags);
    EXPECT_EQ(run.misses, 0u) << int(c.flags);
    // Held throughout: both pages pass without a stop, in the frames
    // PagesWaitForStart counts, whichever way out.
    EXPECT_EQ(run.frames, 76) << int(c.flags);
    EXPECT_EQ(ram16(kWork), 256) << int(c.flags);
  }
}

// The scroll word after each frame of a run on the game's library: 0 until
// the frame after the one whose interrupt saw Start on page 1, then 4 more
// each frame (one round of the page change a frame) up to 256 in the 64th.
// Page 2 then waits for Start as page 1 did; the way out takes one frame
// wait more. Held throughout, both waits end at their first frame.
TEST(FeStandingsScene, PagesWaitForStart) {
  struct Case {
    const char* what;
    std::function<bool(int)> start;
    int first_round;  // the frame whose end shows the first 4 pixels
    int frames;       // frames run until the scene returned
  };
  // Start seen on page 2 in frame B, the scene returns in frame B + 4: the
  // way out's frame wait, then the library's front-end mode clearing VRAM.
  const Case cases[] = {
      {"held throughout", always, 7, 71 + 5},
      {"page 1 until 150, page 2 until 250", [](int f) { return (f >= 150 && f < 152) || f >= 250; }, 151, 250 + 5},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> scroll;
    const SceneRun run = run_scene([] {}, c.start, 600, {GB_TRANSLATED, false, [&](int) { scroll.push_back(ram16(kWork)); }});
    ASSERT_TRUE(run.done) << c.what;
    EXPECT_EQ(run.frames, c.frames) << c.what;
    for (int f = 0; f < int(scroll.size()); f++) {
      const int rounds = std::clamp(f - c.first_round + 1, 0, 64);
      EXPECT_EQ(scroll[f], 4 * rounds) << c.what << " frame " << f;
    }
  }
}

TEST(FeStandingsScene, PageOneRows) {
  const SceneRun run = run_scene([] {
    gb_ram16(kFinishTimes, 5999);        // doubled: 1:59.98 or .99
    gb_ram16(kFinishTimes + 4, 2000);    // doubled: 40.00 or .01, under a minute
    for (uint32_t i = 0; i < 12; i += 2) gb_ram16(0xFF1680 + i, uint16_t(('P' << 8) | '1'));
  }, always, 400);
  ASSERT_TRUE(run.done);
  for (uint32_t place = 1; place <= 10; place++) {
    const uint32_t row = 7 + 2 * (place - 1);
    char label[5];
    std::snprintf(label, sizeof label, "P%02u ", place);
    EXPECT_EQ(cells(row, 2, 4), label) << place;
    EXPECT_EQ(cells(row, 28, 2), std::string(2, char('a' + place - 1))) << place;
    // The name of the entry that finished in this place: player 1's text
    // for entry 19, the table's name otherwise (driver 19 too, one player).
    for (uint32_t k = 0; k < 20; k++) {
      if (ram8(kStandings + 6 * k + 4) != place) continue;
      char name[13];
      std::snprintf(name, sizeof name, "NAME%02u......", k + 1);
      EXPECT_EQ(cells(row, 7, 12), k == 19 ? std::string("P1P1P1P1P1P1") : std::string(name)) << place;
    }
  }
  const uint16_t t0 = ram16(kFinishTimes), t2 = ram16(kFinishTimes + 4);
  EXPECT_EQ(t0 & ~1u, 11998u);
  EXPECT_EQ(cells(7, 19, 8), std::string(" 1 59 9") + char('0' + t0 % 10));
  EXPECT_EQ(t2 & ~1u, 4000u);
  EXPECT_EQ(cells(11, 19, 8), std::string(" 0 40 0") + char('0' + t2 % 10));
}

// Page 2 with no points won in the race (a points table of zeros), so the
// standings are those of the totals written here.
TEST(FeStandingsScene, PageTwoRows) {
  struct Row {
    const char* label;  // columns 3-6
    char tie;           // column 7
    int entry;          // whose name, columns 9-20
    const char* points; // columns 26-28
  };
  struct Case {
    const char* what;
    std::array<uint16_t, 20> totals;
    std::vector<Row> rows;  // from row 38
  };
  const Case cases[] = {
      {"tie at 3", {100, 90, 80, 80},
       {{"P01 ", ' ', 0, "100"}, {"P02 ", ' ', 1, " 90"}, {"P03 ", '=', 3, " 80"}, {"    ", '=', 2, " 80"},
        {"P05 ", '=', 19, "  0"}, {"    ", '=', 18, "  0"}}},
      {"all at 0", {},
       {{"P01 ", '=', 19, "  0"}, {"    ", '=', 18, "  0"}, {"    ", '=', 17, "  0"}}},
  };
  for (const Case& c : cases) {
    const SceneRun run = run_scene([&] {
      Season season = plain_season();
      season.points.fill(0);
      write_season(season);
      write_entries(c.totals);
      for (uint32_t i = 0; i < 12; i += 2) gb_ram16(0xFF1680 + i, uint16_t(('P' << 8) | '1'));
    }, always, 400);
    ASSERT_TRUE(run.done) << c.what;
    for (size_t i = 0; i < c.rows.size(); i++) {
      const Row& r = c.rows[i];
      const uint32_t row = 38 + uint32_t(i);
      char name[24];
      std::snprintf(name, sizeof name, "NAME%02d......", r.entry + 1);
      EXPECT_EQ(cells(row, 3, 4), r.label) << c.what << " row " << row;
      EXPECT_EQ(cell(row, 7), r.tie) << c.what << " row " << row;
      EXPECT_EQ(cells(row, 9, 12), r.entry == 19 ? std::string("P1P1P1P1P1P1") : std::string(name)) << c.what << " row " << row;
      EXPECT_EQ(cells(row, 26, 3), r.points) << c.what << " row " << row;
    }
    // All twenty rows are used, the last with the first table entry.
    if (c.totals[0] == 0) {
      EXPECT_EQ(cells(57, 9, 12), "NAME01......") << c.what;
    }
    // No row carries the fourth place label.
    for (uint32_t row = 38; row < 58; row++) EXPECT_NE(cells(row, 3, 4), "P04 ") << c.what;
  }
}

// The digit printers against their listing: the quotient kept, and on a
// DIVU overflow the upper word printed and D3 left as it was.
TEST(FeStandingsScene, DigitPrinters) {
  setup();
  for (const uint32_t address : {0x02135Eu, 0x02137Au})
    for (const uint32_t d3 : {0u, 9u, 59u, 12345u, 0x0009FFFFu, 0x000A0000u, 0x00050000u, 0x00061234u})
      EXPECT_EQ(gb_differential(address, [&] {
        machine();
        g_cpu.D[3] = d3;
        fe_fixture::route_callees_to_listing();
        gb_override(0x001838, fe_fixture::listing_callee<0x001838>);
      }), "") << std::hex << address << " " << d3;
  // $000A0000 / 10 overflows: '0' + $A printed, D3 back as $0000.
  machine();
  g_cpu.D[3] = 0x000A0000;
  gb_override(0x001838, fe_fixture::listing_callee<0x001838>);
  ASSERT_EQ(gb_call(0x02135E, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[3], 0u);
  EXPECT_EQ(ram16(fe_fixture::kCallLog), 0x1838);
  EXPECT_EQ(ram16(fe_fixture::kCallLog + 2), 0x30 + 0xA);
  // 12345: '5' printed, 1234 left with its upper word 0.
  machine();
  g_cpu.D[3] = 12345;
  gb_override(0x001838, fe_fixture::listing_callee<0x001838>);
  ASSERT_EQ(gb_call(0x02135E, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[3], 1234u);
  EXPECT_EQ(ram16(fe_fixture::kCallLog + 2), uint16_t('5'));
}

// The page change on the game's library, Start held from the results
// screen through page 1's first frame (frame 6) and again from frame 120: from frame 100 page 2
// is shown (scroll word 256 in RAM and VSRAM 0), the page-2 objects (origins
// y 400 and 422) stand at y 144 and 166 in the list and in the VRAM sprite
// table sent after the last round, the page-1 objects (origins 144 and 174)
// at -112 and -82 above the screen.
TEST(FeStandingsScene, PageChangeShowsPageTwo) {
  constexpr uint32_t kList = kWork + 0x2B2;
  std::vector<uint16_t> list_y, vsram0;
  std::vector<FeSprite> table;
  const SceneRun run = run_scene([] {}, [](int f) { return f < 8 || f >= 120; }, 300,
                                 {GB_TRANSLATED, false, [&](int f) {
                                    if (f != 100) return;
                                    EXPECT_EQ(ram16(kWork), 256);
                                    vsram0.push_back(fe_vsram()[0]);
                                    for (uint32_t n = 0; n < ram8(kList); n++) list_y.push_back(ram16(kList + 86 + 8 * n));
                                    table = fe_sprite_table();
                                  }});
  ASSERT_TRUE(run.done);
  EXPECT_EQ(run.misses, 0u);
  EXPECT_EQ(vsram0, std::vector<uint16_t>{256});
  // Oldest first: objects 0, 2, 3 of page 1, then 1 and 3 of page 2.
  const std::vector<uint16_t> expected = {uint16_t(144 - 256), uint16_t(174 - 256), uint16_t(174 - 256), 144, 166};
  EXPECT_EQ(list_y, expected);
  // The table holds the list newest first.
  ASSERT_EQ(table.size(), 5u);
  for (size_t i = 0; i < 5; i++) EXPECT_EQ(table[i].y, expected[4 - i]) << i;
  EXPECT_EQ(table[0].x, 0x154);
  EXPECT_EQ(table[1].x, 0xC1);
}

// Driver number 19 on both pages: player 2's text when two play, the name
// table's entry 19 when one plays; driver 20 is player 1's text. Entry 18
// (driver 19) leads the championship alone (no points from the race), so
// page 2 names it on row 38; with two players it also finished first.
TEST(FeStandingsScene, DriverNineteenByPlayers) {
  struct Case {
    const char* what;
    bool two_players;
    const char* name;
  };
  const Case cases[] = {{"two players", true, "P2P2P2P2P2P2"}, {"one player", false, "NAME19......"}};
  for (const Case& c : cases) {
    const SceneRun run = run_scene([&] {
      Season season = plain_season();
      season.points.fill(0);
      write_season(season);
      std::array<uint16_t, 20> totals{};
      totals[18] = 100;
      write_entries(totals);
      gb_ram16(kTwoPlayer, c.two_players ? 1 : 0);
      gb_ram16(kP2Position, 1);
      for (uint32_t i = 0; i < 12; i += 2) {
        gb_ram16(0xFF1680 + i, uint16_t(('P' << 8) | '1'));
        gb_ram16(0xFF1674 + i, uint16_t(('P' << 8) | '2'));
      }
    }, always, 400);
    ASSERT_TRUE(run.done) << c.what;
    EXPECT_EQ(cells(38, 9, 12), c.name) << c.what;
    const uint8_t place = ram8(kStandings + 6 * 18 + 4);
    if (c.two_players) {
      EXPECT_EQ(place, 1) << c.what;
    }
    if (place <= 10) {
      EXPECT_EQ(cells(7 + 2 * (place - 1), 7, 12), c.name) << c.what;
    }
    // Driver 20 finished fourth (player 1's place) and is named by player 1's text.
    EXPECT_EQ(cells(7 + 2 * 3, 7, 12), "P1P1P1P1P1P1") << c.what;
  }
}

// The callees the listing reaches through its stand-ins, routed to the same
// stand-ins in the translated run.
void listing_doubles() {
  using fe_fixture::listing_callee;
  gb_override(0x0010EC, listing_callee<0x0010EC>);
  gb_override(0x001272, listing_callee<0x001272>);
  gb_override(0x001372, listing_callee<0x001372>);
  gb_override(0x0014FC, listing_callee<0x0014FC>);
  gb_override(0x001680, listing_callee<0x001680>);
  gb_override(0x001838, listing_callee<0x001838>);
  gb_override(0x001864, listing_callee<0x001864>);
  gb_override(0x00189A, listing_callee<0x00189A>);
  gb_override(0x001B1C, listing_callee<0x001B1C>);
  gb_override(0x001C82, listing_callee<0x001C82>);
  gb_override(0x001D1A, listing_callee<0x001D1A>);
  gb_override(0x0041B6, listing_callee<0x0041B6>);
  gb_override(0x004512, listing_callee<0x004512>);
  gb_override(0x01F508, listing_callee<0x01F508>);
  gb_override(0x01FC5A, listing_callee<0x01FC5A>);
  gb_override(0x0206AE, listing_callee<0x0206AE>);
  gb_override(0x02086C, listing_callee<0x02086C>);
  gb_override(0x02088C, listing_callee<0x02088C>);
  gb_override(0x021336, listing_callee<0x021336>);
  gb_override(0x022064, listing_callee<0x022064>);
  gb_override(0x024A20, listing_callee<0x024A20>);
  gb_override(0x0251A0, listing_callee<0x0251A0>);
}

// The listing on the interpreter and the translation over the same frames:
// page 1 held without Start, Start for two frames, the page change, page 2
// held, Start again, the way out by each pair of the track's flags. After
// every frame the work RAM (with the call log so far), VRAM, CRAM, VSRAM
// and the VDP registers agree; at the end also the registers, in the same
// frame.
TEST(FeStandingsScene, AgreesWithItsListingFrameByFrame) {
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 1);
  const auto start = [](int f) { return (f >= 12 && f < 14) || f >= 100; };
  for (const uint8_t flags : {uint8_t(0), uint8_t(1), uint8_t(2), uint8_t(3)}) {
    std::vector<GbState> frames[2];
    SceneRun runs[2];
    for (const GbMode mode : {GB_INTERPRETED, GB_TRANSLATED}) {
      std::vector<GbState>& seen = frames[mode == GB_TRANSLATED];
      runs[mode == GB_TRANSLATED] = run_scene([&] {
        gb_ram8(kTrackRecord + 3, flags);
        listing_doubles();
        // The stand-ins leave the sprite list alone: the five objects' entries
        // (y at the origins, oldest first) for the page change to move.
        const uint32_t list = kWork + 0x2B2;
        const uint16_t origins[5] = {144, 174, 174, 400, 422};
        gb_ram8(list, 5);
        for (uint32_t n = 1; n <= 5; n++) {
          gb_ram8(list + 4 + (n - 1), uint8_t(n - 1));
          gb_ram16(list + 86 + 8 * (n - 1), origins[n - 1]);
        }
      }, start, 300, {mode, true, [&](int) { seen.push_back(gb_capture()); }});
    }
    const SceneRun& listing = runs[0];
    const SceneRun& translated = runs[1];
    ASSERT_TRUE(listing.done) << int(flags);
    ASSERT_TRUE(translated.done) << int(flags);
    EXPECT_EQ(listing.frames, translated.frames) << int(flags);
    ASSERT_EQ(frames[0].size(), frames[1].size()) << int(flags);
    for (size_t f = 0; f + 1 < frames[0].size(); f++) {
      GbState mid = frames[1][f];
      mid.cpu = frames[0][f].cpu;  // registers are compared where both runs stop
      // A frame that ends with interrupts masked (the build, the way out)
      // ends inside a stretch of work, which the translation checks for the
      // frame's end at its calls and waits rather than at every instruction:
      // there the video state is compared, the RAM at the next wait.
      const bool masked = (frames[0][f].cpu.SR & 0x0700) == 0x0700;
      if (masked) mid.ram = frames[0][f].ram;
      ASSERT_EQ(gb_diff(frames[0][f], mid), "") << "flags " << int(flags) << " frame " << f;
    }
    EXPECT_EQ(gb_diff(frames[0].back(), frames[1].back()), "") << int(flags);
    EXPECT_EQ(translated.after.A[7], kSp) << int(flags);
    EXPECT_LT(ram32(fe_fixture::kCallLogPtr), fe_fixture::kCallLogPtr) << "the log ran into the stand-ins' pointer";
    // One round of the page change a frame: Start is seen at frame 12's
    // interrupt, the first round follows the interrupt of frame 13 and the
    // 64th that of frame 76; Start held from frame 100 ends page 2 there and
    // the way out's frame wait takes frame 101.
    for (int run = 0; run < 2; run++) {
      for (size_t f = 0; f < frames[run].size(); f++) {
        const uint32_t at = kWork - 0xFF0000;
        const uint16_t scroll = uint16_t(frames[run][f].ram[at] << 8 | frames[run][f].ram[at + 1]);
        EXPECT_EQ(scroll, f < 13 ? 0u : f > 76 ? 256u : 4 * (f - 12)) << "flags " << int(flags) << " run " << run << " frame " << f;
      }
    }
    EXPECT_EQ(translated.frames, 102) << int(flags);
  }
}

}  // namespace
