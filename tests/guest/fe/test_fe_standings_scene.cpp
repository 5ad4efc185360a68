// The standings scene over frames on the game's own library: the scene on
// the game fiber, its VBlank handler through the RAM trampoline, Start on
// pad 1 from chosen frames. Doubles stand in for the unpacker, the tile
// loaders, the background, the fades and the sprite placer; the text goes
// through the library's printers into the plane image, which the cases
// read back cell by cell. Also the digit printers against their listing.
#include <functional>
#include <string>

#include "standings_fixture.h"
#include "guest/dispatch_table.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/machine.h"

using namespace standings_fixture;

namespace {

constexpr uint32_t kPlane = kWork + 0x598;  // the plane A image
constexpr uint32_t kTrackRecord = 0xFF3000;
constexpr uint32_t kLabels = 0x0230F2, kRowTexts = 0x0230C6, kNames = 0x023142;

// Counts of the doubles' calls.
int s_password = 0, s_selector_screen = 0, s_reset = 0;

void returns() {
  GLUE_ENTER();
  GLUE_RTS(0);
}
// The unpacker: a one-cell font header (1 x 1 cells) at A1.
void unpack_double() {
  GLUE_ENTER();
  gb_ram16(g_cpu.A[1], 1);
  gb_ram16(g_cpu.A[1] + 2, 1);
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
// .. "NAME20......", blank zero-terminated page texts.
void scene_rom() {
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

// Runs the standings scene translated on the game fiber after `setup`, as
// the results scene leaves it (a return address pushed), Start held in the
// frames start(frame) names, until it returns or max_frames pass.
SceneRun run_scene(const std::function<void()>& setup, const std::function<bool(int)>& start, int max_frames) {
  SceneRun run;
  if (!s_game_fiber) glue_init(nullptr, 0);
  EXPECT_TRUE(gb_setup_cart(kCart_guest_fe_standings_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size())));
  machine();
  g_cpu.A[6] = 0xC00000;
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
  gb_override(0x004512, unpack_double);
  gb_override(0x02086C, font_tiles_double);
  gb_override(0x02088C, font_tiles_double);
  gb_override(0x01FC5A, background_double);
  gb_override(0x0206AE, returns);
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
  g_gb_entry = [regs, &run] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(0x020E94, GB_TRANSLATED), 0);
    run.after = g_cpu;
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) {
    g_machine.bus.pad_buttons[0] = start(run.frames) ? BTN_START : 0;
    machine_run_frame_ex(nullptr, nullptr, nullptr);
  }
  g_gb_vblank = nullptr;
  g_gb_hblank = nullptr;
  g_gb_entry = nullptr;
  run.misses = g_miss_count_any - misses;
  return run;
}

bool always(int) { return true; }
// Start from frame 150 on only.
bool late(int f) { return f >= 150; }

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
    // Held throughout: both pages pass without a stop (the run ends before
    // one that releases Start after the first page, below).
    EXPECT_LT(run.frames, 150) << int(c.flags);
    EXPECT_EQ(ram16(kWork), 256) << int(c.flags);
  }
}

TEST(FeStandingsScene, PagesWaitForStart) {
  // Page 1 holds until frame 150; the 64 frames of the page change follow.
  const SceneRun run = run_scene([] {}, late, 600);
  ASSERT_TRUE(run.done);
  EXPECT_GT(run.frames, 150 + 64);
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
      char name[13];
      std::snprintf(name, sizeof name, "NAME%02d......", r.entry + 1);
      EXPECT_EQ(cells(row, 3, 4), r.label) << c.what << " row " << row;
      EXPECT_EQ(cell(row, 7), r.tie) << c.what << " row " << row;
      EXPECT_EQ(cells(row, 9, 12), r.entry == 19 ? std::string("P1P1P1P1P1P1") : std::string(name)) << c.what << " row " << row;
      EXPECT_EQ(cells(row, 26, 3), r.points) << c.what << " row " << row;
    }
    // All twenty rows are used, the last with the first table entry.
    if (c.totals[0] == 0) EXPECT_EQ(cells(57, 9, 12), "NAME01......") << c.what;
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

}  // namespace
