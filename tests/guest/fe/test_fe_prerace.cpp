// The set-up screen's object routines and the track presentation's band
// step: each against its reference listing (differential runs on the
// listing's logging stand-ins), then their behaviour against values worked
// out here: the descending scroll table, the dispatch by phase and state,
// the sprite refresh in one- and two-player games (origins, palette bit of
// player 2, registers kept around a draw routine that spoils them, nothing
// queued for an empty list) and the band step lowering plane B's words.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cart_guest_fe_prerace.h"
#include "guest/dispatch_table.h"
#include "guest/fe_screens/setup_screen.h"
#include "guestbench/gb_timing.h"
#include "guestbench/guestbench.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/glue_helpers.h"
#include "runtime/machine.h"
#include "runtime/m68k_access.h"

namespace {

constexpr uint32_t kSp = 0xFFFE00;
constexpr uint32_t kObject = 0xFF2554;                   // A4 of the set-up screen
constexpr uint32_t kP1 = 0xFF2556, kP2 = 0xFF25C4;       // the two set-up objects
constexpr uint32_t kTwoPlayer = 0xFF189E;
constexpr uint32_t kHandlerTable = 0x0219CA, kDrawTable = 0x021F2C;
constexpr uint32_t kHandlerAnswer = 0xFFEFFC, kSpriteCount = 0xFFEFFE;
constexpr uint32_t kCallLogPtr = 0xFFF000, kCallLog = 0xFFD000;
constexpr uint32_t kHandler = 0x030100, kDraw = 0x030200;
constexpr uint32_t kBand = 0xFF9F5C;
constexpr uint32_t kHandlerAnswer2 = 0xFFEFFA, kUnpackEnd = 0xFFEFF6;
constexpr uint32_t kVblank = 0xFF01C6;
constexpr uint32_t kPad1 = 0xFF1BA9, kPad2 = 0xFF2001;

// The pre-race screens' routines (the listing's stand-ins take the place of the
// others, also of the translated set-up value copies) and the doubles.
constexpr std::array<DispatchEntry, 10> kTable{{
    {0x01F618, func_01F618}, {0x01FC2C, func_01FC2C}, {0x02147E, func_02147E}, {0x02184C, func_02184C},
    {0x0219B6, func_0219B6}, {0x021E6E, func_021E6E}, {0x021EEA, func_021EEA}, {0x024FC4, func_024FC4},
    {kHandler, gb_interpreted<kHandler>}, {kDraw, gb_interpreted<kDraw>},
}};
static_assert(guest_table_strictly_sorted(kTable));

uint16_t ram16(uint32_t a) { return uint16_t(glue_peek16(a)); }
uint32_t ram32(uint32_t a) { return glue_peek32(a); }

// The listing with this screen's routines, registers as guest code keeps
// them, an empty call log, the handler and draw tables pointing at the
// listing's doubles, and the system-library callees run from the stand-ins.
void machine(uint32_t seed = 0x2100) {
  gb_seed_registers(seed, kSp, 0x2000);
  g_cpu.A[3] = 0xFF8408;
  g_cpu.A[6] = 0xC00000;
  gb_ram32(kCallLogPtr, kCallLog);
  // Register 1 as the front end's mode leaves it (vertical interrupt on) and
  // its shadow; the front end's layout words: 64 x 64 planes.
  m68k_write16(0xC00004, 0x8164);
  gb_ram16(0xFF0108, 0x8164);
  gb_ram16(0xFF01CE, 128), gb_ram16(0xFF01D0, 64), gb_ram16(0xFF01D2, 0x2000), gb_ram16(0xFF01D4, 0x1000);
  // Phases 0-3: a state table at $031000 + 16 x phase, every state the handler.
  for (uint32_t phase = 0; phase < 4; phase++) {
    gb_rom32(kHandlerTable + 4 * phase, 0x031000 + 16 * phase);
    for (uint32_t state = 0; state < 4; state++) gb_rom32(0x031000 + 16 * phase + 4 * state, kHandler);
    gb_rom32(kDrawTable + 4 * phase, kDraw);
  }
  gb_override(0x001272, gb_interpreted<0x001272>);
  gb_override(0x001C82, gb_interpreted<0x001C82>);
  gb_override(0x001D1A, gb_interpreted<0x001D1A>);
  // The screen's callees: the listing's logging stand-ins in both modes.
  gb_override(0x0010EC, gb_interpreted<0x0010EC>);
  gb_override(0x001372, gb_interpreted<0x001372>);
  gb_override(0x00148E, gb_interpreted<0x00148E>);
  gb_override(0x0014FC, gb_interpreted<0x0014FC>);
  gb_override(0x001680, gb_interpreted<0x001680>);
  gb_override(0x004512, gb_interpreted<0x004512>);
  gb_override(0x0014D0, gb_interpreted<0x0014D0>);
  gb_override(0x0015B2, gb_interpreted<0x0015B2>);
  gb_override(0x0017A6, gb_interpreted<0x0017A6>);
  gb_override(0x001CE0, gb_interpreted<0x001CE0>);
  gb_override(0x01FB94, gb_interpreted<0x01FB94>);
  gb_override(0x01FC5A, gb_interpreted<0x01FC5A>);
  gb_override(0x01F508, gb_interpreted<0x01F508>);
  gb_override(0x0207F2, gb_interpreted<0x0207F2>);
  gb_override(0x02086C, gb_interpreted<0x02086C>);
  gb_override(0x02088C, gb_interpreted<0x02088C>);
  gb_override(0x021860, gb_interpreted<0x021860>);
  gb_override(0x021930, gb_interpreted<0x021930>);
  gb_override(0x025184, gb_interpreted<0x025184>);
}

void setup() { ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_prerace_path, kTable.data(), uint32_t(kTable.size()))); }

// Log records: (address word, D0.w, D1.w, D2.l, A0.l) = 14 bytes, then the
// stand-in's extras: $1C82 +4 (A2); draw double records are 16 bytes.
struct LogEntry {
  uint16_t what;
  uint16_t d0, d1;
  uint32_t d2, a0;
  uint16_t d3, d4, d5, d6, d7;
  uint32_t a1, a2, a3, a4;
};
std::vector<LogEntry> call_log() {
  std::vector<LogEntry> out;
  uint32_t p = kCallLog;
  const uint32_t end = ram32(kCallLogPtr);
  while (p < end) {
    LogEntry e{};
    e.what = ram16(p);
    if (e.what == 0x0200) {
      e.d5 = ram16(p + 2), e.d6 = ram16(p + 4), e.d7 = ram16(p + 6), e.a1 = ram32(p + 8), e.a4 = ram32(p + 12);
      p += 16;
    } else {
      e.d0 = ram16(p + 2), e.d1 = ram16(p + 4), e.d2 = ram32(p + 6), e.a0 = ram32(p + 10);
      p += 14;
      if (e.what == 0x148E || e.what == 0x14D0 || e.what == 0x1CE0) {
        e.d3 = ram16(p), e.d4 = ram16(p + 2), e.d5 = ram16(p + 4), e.d6 = ram16(p + 6), e.d7 = ram16(p + 8);
        e.a1 = ram32(p + 10);
        p += 14;
      }
      if (e.what == 0x1C82) p += 4;
      if (e.what == 0x4512) e.a1 = ram32(p), p += 4;
      if (e.what == 0x1680) e.a1 = ram32(p), e.a2 = ram32(p + 4), e.a3 = ram32(p + 8), e.a4 = ram32(p + 12), p += 16;
    }
    out.push_back(e);
  }
  return out;
}
std::vector<LogEntry> draws(const std::vector<LogEntry>& log) {
  std::vector<LogEntry> out;
  for (const LogEntry& e : log)
    if (e.what == 0x0200) out.push_back(e);
  return out;
}
size_t count(const std::vector<LogEntry>& log, uint16_t what) {
  size_t n = 0;
  for (const LogEntry& e : log) n += e.what == what;
  return n;
}

struct Case {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
};

TEST(FePrerace, RoutinesAgreeWithTheirListings) {
  setup();
  const std::vector<Case> cases = {
      {"table", 0x02184C, [] { g_cpu.A[0] = 0xFF4DA0; }},
      {"dispatch_0_0", 0x0219B6, [] { gb_ram16(kP1, 0), gb_ram16(kP1 + 2, 0), gb_ram16(kHandlerAnswer, 0xFFFF); g_cpu.A[4] = kP1; }},
      {"dispatch_3_2", 0x0219B6, [] { gb_ram16(kP2, 3), gb_ram16(kP2 + 2, 2), gb_ram16(kHandlerAnswer, 1); g_cpu.A[4] = kP2; }},
      {"refresh_1p_none", 0x021E6E, [] { gb_ram16(kTwoPlayer, 0), gb_ram16(kSpriteCount, 0); g_cpu.A[4] = kObject; }},
      {"refresh_2p_five", 0x021E6E, [] {
         gb_ram16(kTwoPlayer, 1), gb_ram16(kSpriteCount, 5), gb_ram16(kP1, 1), gb_ram16(kP2, 2);
         g_cpu.A[4] = kObject;
         g_cpu.D[5] = 0xABCD8123;
       }},
      {"draw", 0x021EEA, [] {
         gb_ram16(kP2, 2);
         g_cpu.A[1] = kP2;
         g_cpu.D[5] = 0x12348000, g_cpu.D[6] = 0x000000B8, g_cpu.D[7] = 0xFFFF0100;
       }},
      {"empty", 0x024FC4, [] {}},
      {"band", 0x01FC2C, [] {
         for (uint32_t i = 0; i < 64; i++) gb_ram32(kBand + 4 * i, 0x00010000u * i + i);
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gb_differential(c.address, [&] {
                machine();
                c.setup();
              }),
              "")
        << c.name;
}

TEST(FePrerace, DescendingTableLeavesA0AtItsStart) {
  for (GbMode mode : {GB_TRANSLATED, GB_INTERPRETED}) {
    setup();
    machine();
    g_cpu.A[0] = 0xFF4FA0;
    ASSERT_EQ(gb_call(0x02184C, mode), 0);
    for (uint32_t i = 0; i < 256; i++) ASSERT_EQ(ram16(0xFF4FA0 + 2 * i), 503 - i) << i;
    EXPECT_EQ(ram16(0xFF4FA0 + 512), 0) << "one word past the table";
    EXPECT_EQ(g_cpu.A[0], 0xFF4FA0u);
    EXPECT_EQ(g_cpu.A[1], 0xFF4FA0u + 512);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 0x00F7u);
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, 0xFFFFu);
  }
}

TEST(FePrerace, DispatcherJumpsThroughPhaseAndStateTables) {
  setup();
  machine();
  // Phase 2, state 3 alone leads to a second handler that answers 7.
  gb_rom32(0x031000 + 16 * 2 + 4 * 3, 0x030180);
  gb_rom16(0x030180, 0x303C), gb_rom16(0x030182, 7), gb_rom16(0x030184, 0x4E75);  // MOVE.W #7,D0; RTS
  const std::array<DispatchEntry, 3> table{
      {{0x0219B6, func_0219B6}, {kHandler, gb_interpreted<kHandler>}, {0x030180, gb_interpreted<0x030180>}}};
  gb_use_table(table.data(), uint32_t(table.size()));
  struct Row { uint16_t phase, state, d0, d1; uint32_t a0; };
  for (const Row& r : {Row{2, 3, 7, 12, 0x030180}, Row{2, 2, 0x5555, 8, kHandler}, Row{3, 3, 0x5555, 12, kHandler}}) {
    gb_ram16(kHandlerAnswer, 0x5555);
    gb_ram16(kP1, r.phase), gb_ram16(kP1 + 2, r.state);
    g_cpu.A[4] = kP1;
    g_cpu.D[0] = 0x00000080;
    ASSERT_EQ(gb_call(0x0219B6, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, r.d0) << r.phase << "," << r.state;
    EXPECT_EQ(g_cpu.D[1] & 0xFFFF, r.d1);
    EXPECT_EQ(g_cpu.A[0], r.a0);
    EXPECT_EQ(g_cpu.A[4], kP1);
  }
}

TEST(FePrerace, SpriteRefreshDrawsEachPlayersObjectAtItsPanel) {
  struct Row { const char* name; uint16_t two_player; uint16_t sprites; };
  for (const Row& r : {Row{"one player", 0, 3}, Row{"two players", 1, 4}, Row{"two players, none", 1, 0}}) {
    setup();
    machine();
    gb_ram16(kTwoPlayer, r.two_player);
    gb_ram16(kSpriteCount, r.sprites);
    g_cpu.A[4] = kObject;
    g_cpu.D[5] = 0x55550120;
    ASSERT_EQ(gb_call(0x021E6E, GB_TRANSLATED), 0) << r.name;
    const auto log = call_log();
    const auto d = draws(log);
    // The double spoils D5-D7 and A4 after logging; the next object still
    // sees the refresh's own values.
    ASSERT_EQ(d.size(), r.two_player ? 2u : 1u) << r.name;
    EXPECT_EQ(d[0].a1, kP1);
    EXPECT_EQ(d[0].d5, 0x0120);
    EXPECT_EQ(d[0].d6, 184);
    EXPECT_EQ(d[0].d7, r.two_player ? 144 : 200);
    EXPECT_EQ(d[0].a4, kObject);
    if (r.two_player) {
      EXPECT_EQ(d[1].a1, kP2);
      EXPECT_EQ(d[1].d5, 0x4120) << "palette line 2";
      EXPECT_EQ(d[1].d6, 184);
      EXPECT_EQ(d[1].d7, 256);
      EXPECT_EQ(d[1].a4, kObject);
    }
    // The draw caller gives D5 back sign-extended from its word, and the
    // refresh restores only the word.
    EXPECT_EQ(g_cpu.D[5], 0x00000120u) << r.name;
    EXPECT_EQ(g_cpu.A[4], kObject);
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, r.sprites);
    EXPECT_EQ(log.front().what, 0x1C82);
    EXPECT_EQ(ram32(kCallLog + 14), 0xFF48BAu) << "the screen's work list";
    ASSERT_EQ(count(log, 0x1272), r.sprites ? 1u : 0u) << r.name;
    if (r.sprites) {
      const LogEntry& q = log.back();
      EXPECT_EQ(q.d0, 4 * r.sprites);
      EXPECT_EQ(q.d1, 0xA800);
      EXPECT_EQ(q.d2, 0x00804000u);
      EXPECT_EQ(q.a0, 0xFF2632u);
    }
  }
}

TEST(FePrerace, DrawCallerRestoresRegistersSignExtended) {
  setup();
  machine();
  gb_ram16(kP1, 3);
  g_cpu.A[1] = kP1;
  g_cpu.A[4] = 0xFF1234;
  g_cpu.D[5] = 0x00008001, g_cpu.D[6] = 0xFFFF0040, g_cpu.D[7] = 0x12347FFF;
  ASSERT_EQ(gb_call(0x021EEA, GB_TRANSLATED), 0);
  EXPECT_EQ(g_cpu.D[5], 0xFFFF8001u);
  EXPECT_EQ(g_cpu.D[6], 0x00000040u);
  EXPECT_EQ(g_cpu.D[7], 0x00007FFFu);
  EXPECT_EQ(g_cpu.A[4], 0xFF1234u);
  EXPECT_EQ(g_cpu.D[0] & 0xFFFF, 3u);
  EXPECT_EQ(g_cpu.D[1] & 0xFFFF, 12u);
  EXPECT_EQ(g_cpu.A[0], kDraw);
}

TEST(FePrerace, BandStepLowersPlaneBWordsAndQueuesThem) {
  setup();
  machine();
  for (uint32_t i = 0; i < 64; i++) gb_ram32(kBand + 4 * i, 0x7000u + i);  // plane A word $0000, plane B word 0 + i
  gb_ram16(kBand + 2, 0x0001);
  gb_ram32(kBand + 256, 0xCAFEF00D);
  ASSERT_EQ(gb_call(0x01FC2C, GB_TRANSLATED), 0);
  ASSERT_EQ(gb_call(0x01FC2C, GB_TRANSLATED), 0);
  EXPECT_EQ(ram16(kBand + 2), 0xFFFD) << "wraps at 16 bits";
  for (uint32_t i = 1; i < 64; i++) {
    EXPECT_EQ(ram16(kBand + 4 * i), 0) << "plane A's word, line " << 8 + i;
    EXPECT_EQ(ram16(kBand + 4 * i + 2), uint16_t(0x7000 + i - 4)) << "line " << 8 + i;
  }
  EXPECT_EQ(ram32(kBand + 256), 0xCAFEF00Du) << "behind the buffer";
  const auto log = call_log();
  ASSERT_EQ(log.size(), 2u);
  for (const LogEntry& e : log) {
    EXPECT_EQ(e.what, 0x1272);
    EXPECT_EQ(e.d0, 128);
    EXPECT_EQ(e.d1, 0xAC20);
    EXPECT_EQ(e.d2, 0x00804000u);
    EXPECT_EQ(e.a0, kBand);
  }
}

// ---------------------------------------------------------------- the set-up screen over frames

// Per frame (after VBlank n): pad bytes and the two handlers' answers.
struct ScreenScript {
  uint16_t two_player = 0;
  std::function<uint16_t(int)> answer1 = [](int) { return uint16_t(0); };
  std::function<uint16_t(int)> answer2 = [](int) { return uint16_t(0); };
};

struct ScreenRun {
  bool done = false;
  int frames = 0;
  uint32_t cycles = 0;
  GbState end;
  uint32_t sp_before = 0;
  std::vector<LogEntry> log;  // the whole run's calls
};

// The screen from $02147E until its RTS on the game fiber; the vertical
// interrupt a double that counts vblank_counter and sets the answers.
ScreenRun run_screen(GbMode mode, const ScreenScript& script, const std::function<void()>& extra = [] {}) {
  ScreenRun run;
  setup();
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  gb_ram32(kCallLogPtr, kCallLog);
  gb_ram16(kTwoPlayer, script.two_player);
  g_cpu.SR = 0x2700;
  for (uint32_t c = 0; c < 16; c++) gb_rom16(0x01E5F6 + 2 * c, uint16_t(0x0EEE - c)), gb_rom16(0x01E702 + 2 * c, uint16_t(0x0222 * (c % 8)));
  extra();
  gb_set_table_timing(true);
  static int s_vblanks;
  s_vblanks = 0;
  static const ScreenScript* s_script;
  s_script = &script;
  g_gb_vblank = [] {
    s_vblanks++;
    gb_ram16(kVblank, uint16_t(gb_peek_ram16(kVblank) + 1));
    gb_ram16(kHandlerAnswer, s_script->answer1(s_vblanks));
    gb_ram16(kHandlerAnswer2, s_script->answer2(s_vblanks));
  };
  const M68kCpu regs = g_cpu;
  run.sp_before = regs.A[7];
  const uint32_t c0 = gb_cycles();
  g_gb_entry = [mode, regs, &run] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(0x02147E, mode), 0);
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < 400 && !run.done; run.frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  run.cycles = gb_cycles() - c0;
  gb_set_table_timing(false);
  g_gb_vblank = nullptr;
  g_gb_entry = nullptr;
  run.end = gb_capture();
  run.log = call_log();
  return run;
}

const auto kNever = [](int) { return uint16_t(0); };

TEST(FeSetupScreen, AgreesWithItsListingOverFrames) {
  struct Row {
    const char* name;
    ScreenScript script;
  };
  const std::vector<Row> rows = {
      {"one player, done on frame 6", {0, [](int n) { return uint16_t(n >= 6 ? 1 : 0); }, kNever}},
      {"two players, 1 and $FFFF", {1, [](int n) { return uint16_t(n >= 3 ? 1 : 0); },
                                    [](int n) { return uint16_t(n >= 9 ? 0xFFFF : 0); }}},
      {"two players, 1 and 2 then 3", {1, [](int n) { return uint16_t(n >= 3 ? 1 : 0); },
                                       [](int n) { return uint16_t(n >= 12 ? 3 : 2); }}},
  };
  for (const Row& r : rows) {
    const ScreenRun interp = run_screen(GB_INTERPRETED, r.script);
    const ScreenRun native = run_screen(GB_TRANSLATED, r.script);
    ASSERT_TRUE(interp.done) << r.name;
    ASSERT_TRUE(native.done) << r.name;
    EXPECT_EQ(gb_diff(interp.end, native.end), "") << r.name;
    EXPECT_EQ(interp.frames, native.frames) << r.name;
    EXPECT_NEAR(double(interp.cycles), double(native.cycles), 2000.0) << r.name;
    EXPECT_EQ(native.end.cpu.A[7], native.sp_before) << r.name;
  }
}

// The loop ends on the first frame whose answer (the AND of both players'
// in a two-player game) is non-zero.
TEST(FeSetupScreen, LoopEndsOnTheAndOfBothAnswers) {
  struct Row {
    const char* name;
    ScreenScript script;
    int last_handler_frame;  // the VBlank after which the deciding answers were read
  };
  const auto from = [](int n0, uint16_t v) { return [n0, v](int n) { return uint16_t(n >= n0 ? v : 0); }; };
  const std::vector<Row> rows = {
      {"1P: player 1 alone", {0, from(5, 1), from(1, 0xFFFF)}, 5},
      {"2P: 1 and $FFFF end it", {1, from(4, 1), from(8, 0xFFFF)}, 8},
      {"2P: 1 and 0 go on", {1, from(2, 1), [](int n) { return uint16_t(n >= 20 ? 1 : 0); }}, 20},
      {"2P: 1 and 2 go on", {1, from(2, 1), [](int n) { return uint16_t(n >= 15 ? 0x8001 : 2); }}, 15},
  };
  for (const Row& r : rows) {
    const ScreenRun run = run_screen(GB_TRANSLATED, r.script);
    ASSERT_TRUE(run.done) << r.name;
    // The names are stored back once, after the last handler turn, and the
    // fade-out follows.
    size_t stores = 0, fades_out = 0;
    for (const LogEntry& e : run.log) stores += e.what == 0x1860, fades_out += e.what == 0x14FC;
    EXPECT_EQ(stores, 1u) << r.name;
    EXPECT_EQ(fades_out, 1u) << r.name;
    EXPECT_EQ(ram16(kVblank), uint16_t(r.last_handler_frame + 1)) << r.name << ": one frame wait after the loop";
    EXPECT_EQ(run.end.cpu.SR & 0x0700, 0x0700) << r.name;
  }
}

// What the build leaves: tables, palette fields, objects; the fade-in mask;
// the two placements per picture in a two-player game.
TEST(FeSetupScreen, BuildFillsTablesObjectsAndPalettes) {
  for (uint16_t two : {uint16_t(0), uint16_t(1)}) {
    ScreenScript script{two, [](int) { return uint16_t(1); }, [](int) { return uint16_t(1); }};
    const ScreenRun run = run_screen(GB_TRANSLATED, script, [] {
      for (uint32_t a = 0xFF2556; a < 0xFF2632; a += 2) gb_ram16(a, 0xA5A5);  // both objects dirty
      for (uint32_t a = 0xFF4BA0; a < 0xFF53A0; a += 2) gb_ram16(a, 0x5A5A);  // the four tables dirty
    });
    ASSERT_TRUE(run.done);
    for (uint32_t i = 0; i < 256; i++) {
      ASSERT_EQ(ram16(0xFF4BA0 + 2 * i), 503 - i) << "closed " << i;
      ASSERT_EQ(ram16(0xFF4DA0 + 2 * i), i >= 7 && i <= 102 ? 0 : 503 - i) << "p1 open " << i;
      ASSERT_EQ(ram16(0xFF4FA0 + 2 * i), i >= 119 && i <= 214 ? 0 : 503 - i) << "p2 open " << i;
      ASSERT_EQ(ram16(0xFF51A0 + 2 * i), 0) << "open " << i;
    }
    // The grid's first tile without palette bits (the stand-in answers $0101).
    EXPECT_EQ(ram16(0xFF2554), 0x0101);
    for (uint32_t obj : {kP1, kP2}) {
      const bool p2 = obj == kP2;
      for (uint32_t f : {0u, 2u, 4u, 6u, 28u}) EXPECT_EQ(ram16(obj + f), 0) << "field " << f << " p2 " << p2;
      EXPECT_EQ(ram16(obj + 32), 6);
      EXPECT_EQ(ram16(obj + 34), 4);
      EXPECT_EQ(ram16(obj + 40), 0);
      EXPECT_EQ(ram16(obj + 42), 1);
      EXPECT_EQ(ram16(obj + 44), p2 ? 12 : 3);
      for (uint32_t c = 0; c < 16; c++) {
        EXPECT_EQ(ram16(obj + 46 + 2 * c), uint16_t(((0x0EEE - c) >> 1) & 0x0EEE)) << c;
        EXPECT_EQ(ram16(obj + 78 + 2 * c), uint16_t(((0x0222 * (c % 8)) >> 1) & 0x0EEE)) << c;
      }
      EXPECT_EQ(ram16(obj + 36), 0xA5A5) << "not set here";
    }
    // Fade-in mask 3 (lines 2 and 3 too in a two-player game, toward the same palettes).
    size_t fades = 0, placements = 0;
    for (const LogEntry& e : run.log) {
      if (e.what == 0x1680) {
        fades++;
        EXPECT_EQ(e.d0, two ? 15 : 3);
        EXPECT_EQ(e.a0, 0x01E5F6u);
      }
      placements += e.what == 0x148E;
    }
    EXPECT_EQ(fades, 1u);
    EXPECT_EQ(placements, two ? 4u : 2u);
    EXPECT_EQ(ram16(0xFF22F8), 1) << "the stand-ins do not move the tile cursor";
  }
}

// The sprite pieces' unpack ending at or past $1000000: CRAM 0 := $0E00 and
// the stop at $021708 (the build runs no frame before it).
void overrun_fixture() {
  setup();
  machine();
  gb_ram16(kTwoPlayer, 0);
  gb_ram32(kUnpackEnd, 0x01000000);
  g_cpu.SR = 0x2700;
}

TEST(FeSetupScreen, SpritePieceOverrunTurnsTheBackdropBlue) {
  overrun_fixture();
  g_machine.vdp.cram[0] = 0x0EEE;
  EXPECT_NE(gb_call(0x02147E, GB_INTERPRETED), 0);
  EXPECT_EQ(g_machine.vdp.cram[0], 0x0E00u);
  EXPECT_EQ(g_cpu.PC & 0xFFFFFF, 0x021708u);
}

TEST(FeSetupScreenDeath, SpritePieceOverrunStopsAtTheIllegalInstruction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        overrun_fixture();
        gb_call(0x02147E, GB_TRANSLATED);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=021708 opcode=4AFC");
}


// ---------------------------------------------------------------- the track presentation over frames

constexpr uint32_t kRecord = 0xFF7000;   // the fixture's TrackRecord
constexpr uint32_t kWork = 0xFFBF3C;     // the work area behind the plane image
constexpr uint32_t kPieces = 0xFF6422;   // where the map pieces are unpacked
constexpr uint16_t kPieceW = 3, kPieceH = 2;

struct TrackFields {
  uint8_t map_group = 0, lap = 3;
  uint16_t chars = 0x3132;       // "12"
  uint8_t frame = 0;
  uint32_t text = 0x31323334;    // "1234"
  uint8_t item = 2;
};

// The record, a picture block in the work area (4 x 2 cells, its map from
// +16, 5 tiles from +32) and the map pieces' block (3 x 2 cells per map,
// maps from +16). The unpacking stand-in writes nothing, so every picture of
// the screen reads the work area's block.
void track_fixture(const TrackFields& f) {
  gb_ram32(0xFF241C, kRecord);
  gb_ram8(kRecord + 6, f.map_group);
  gb_ram8(kRecord + 7, f.lap);
  gb_ram16(kRecord + 8, f.chars);
  gb_ram8(kRecord + 10, f.frame);
  gb_ram32(kRecord + 12, f.text);
  gb_ram8(kRecord + 16, f.item);
  gb_ram32(kRecord + 88, 0x0A0000);
  gb_ram32(kRecord + 112, 0x0A1000);
  for (uint32_t c = 0; c < 16; c++) gb_rom16(0x0A1000 + 2 * c, uint16_t(0x0200 + c));
  gb_ram16(kWork + 0, 4), gb_ram16(kWork + 2, 2), gb_ram32(kWork + 4, 16), gb_ram32(kWork + 8, 32);
  gb_ram16(kWork + 12, 5);
  for (uint32_t i = 0; i < 8; i++) gb_ram16(kWork + 16 + 2 * i, uint16_t(i));
  gb_ram16(kPieces + 0, kPieceW), gb_ram16(kPieces + 2, kPieceH), gb_ram32(kPieces + 4, 16);
  gb_ram32(kPieces + 8, 0x400);
  for (uint32_t a = 0; a < 128; a++) g_machine.vdp.vram[a] = 0xAA;  // tiles 0-3 not blank
}

struct TrackRun {
  bool done = false;
  int frames = 0;
  uint32_t cycles = 0;
  GbState end;
  uint32_t sp_before = 0;
  std::vector<LogEntry> log;
};

// The screen from $01F618 until its RTS on the game fiber; Start on pad 1
// from VBlank `start` on.
TrackRun run_track(GbMode mode, const TrackFields& f, int start) {
  TrackRun run;
  setup();
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  track_fixture(f);
  g_cpu.SR = 0x2700;
  gb_set_table_timing(true);
  static int s_vblanks, s_start;
  s_vblanks = 0;
  s_start = start;
  g_gb_vblank = [] {
    s_vblanks++;
    gb_ram16(kVblank, uint16_t(gb_peek_ram16(kVblank) + 1));
    gb_ram8(kPad1, s_vblanks >= s_start ? 0x80 : 0x00);
  };
  const M68kCpu regs = g_cpu;
  run.sp_before = regs.A[7];
  const uint32_t c0 = gb_cycles();
  g_gb_entry = [mode, regs, &run] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(0x01F618, mode), 0);
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < 400 && !run.done; run.frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  run.cycles = gb_cycles() - c0;
  gb_set_table_timing(false);
  g_gb_vblank = nullptr;
  g_gb_entry = nullptr;
  run.end = gb_capture();
  run.log = call_log();
  return run;
}

std::vector<LogEntry> only(const std::vector<LogEntry>& log, uint16_t what) {
  std::vector<LogEntry> out;
  for (const LogEntry& e : log)
    if (e.what == what) out.push_back(e);
  return out;
}

TEST(FeTrackScreen, AgreesWithItsListingOverFrames) {
  struct Row {
    const char* name;
    TrackFields fields;
    int start;
  };
  const std::vector<Row> rows = {
      {"four digits, Start at once", TrackFields{}, 1},
      {"space and three digits, Start late", TrackFields{7, 9, 0x3039, 2, 0x20313233, 5}, 12},
  };
  for (const Row& r : rows) {
    const TrackRun interp = run_track(GB_INTERPRETED, r.fields, r.start);
    const TrackRun native = run_track(GB_TRANSLATED, r.fields, r.start);
    ASSERT_TRUE(interp.done) << r.name;
    ASSERT_TRUE(native.done) << r.name;
    EXPECT_EQ(gb_diff(interp.end, native.end), "") << r.name;
    EXPECT_EQ(interp.frames, native.frames) << r.name;
    EXPECT_NEAR(double(interp.cycles), double(native.cycles), 2000.0) << r.name;
    EXPECT_EQ(native.end.cpu.A[7], native.sp_before) << r.name;
  }
}

// Four digit sites from x 328, 8 apart (a leading space adds no sprite) and
// the item at x 337; the table sent to $A800 has four words per sprite.
TEST(FeTrackScreen, NumberSpritesAndItem) {
  struct Row {
    const char* name;
    uint32_t text;
    std::vector<uint16_t> xs;
    std::vector<uint16_t> tiles;  // glyph base $2101 + 2 x digit, the item $2101 + 20 + 2 x item
  };
  const std::vector<Row> rows = {
      {"\" 123\"", 0x20313233, {336, 344, 352, 337}, {0x2103, 0x2105, 0x2107, 0x2101 + 20 + 6}},
      {"\"1234\"", 0x31323334, {328, 336, 344, 352, 337}, {0x2103, 0x2105, 0x2107, 0x2109, 0x2101 + 20 + 6}},
      {"\"0 9Z\"", 0x3020395A, {328, 336, 344, 352, 337}, {0x2101, 0x2101 - 32, 0x2113, 0x2101 + 2 * 42, 0x2101 + 26}},
  };
  for (const Row& r : rows) {
    TrackFields f;
    f.text = r.text;
    f.item = 3;
    const TrackRun run = run_track(GB_TRANSLATED, f, 1);
    ASSERT_TRUE(run.done) << r.name;
    const auto sprites = only(run.log, 0x1CE0);
    ASSERT_EQ(sprites.size(), r.xs.size()) << r.name;
    for (size_t i = 0; i < sprites.size(); i++) {
      EXPECT_EQ(sprites[i].d4, r.xs[i]) << r.name << " sprite " << i;
      EXPECT_EQ(sprites[i].d3, r.tiles[i]) << r.name << " sprite " << i;
    }
    EXPECT_EQ(sprites.back().d1, 328) << "the item's y";
    EXPECT_EQ(sprites.back().d2, 0x0400);
    EXPECT_EQ(sprites.front().d1, 312);
    EXPECT_EQ(sprites.front().d2, 0x0100);
    bool sent = false;
    for (const LogEntry& e : only(run.log, 0x10EC))
      if (e.d1 == 0xA800) {
        sent = true;
        EXPECT_EQ(e.d0, 4 * r.xs.size()) << r.name;
        EXPECT_EQ(e.a0, 0xFF3C9Au);
      }
    EXPECT_TRUE(sent) << r.name;
  }
}

// +6 / 4 picks a group of five maps, +6 AND 3 the second map after the
// group's first: at rows 10 and 12 of plane A from column 14.
TEST(FeTrackScreen, MapPiecesByGroupAndPair) {
  struct Row { uint8_t value; uint32_t first, second; };
  for (const Row& r : {Row{0, 0, 1}, Row{7, 5, 9}, Row{4, 5, 6}, Row{1, 0, 2}}) {
    TrackFields f;
    f.map_group = r.value;
    const TrackRun run = run_track(GB_TRANSLATED, f, 1);
    ASSERT_TRUE(run.done);
    const auto pieces = only(run.log, 0xFB94);
    ASSERT_EQ(pieces.size(), 2u);
    const uint32_t map_bytes = 2u * kPieceW * kPieceH, base = kPieces + 16;
    EXPECT_EQ((pieces[0].a0 - base) / map_bytes, r.first) << int(r.value);
    EXPECT_EQ((pieces[1].a0 - base) / map_bytes, r.second) << int(r.value);
    EXPECT_EQ(pieces[0].d1, uint16_t(0xC000 + 10 * 128 + 28));
    EXPECT_EQ(pieces[1].d1, uint16_t(0xC000 + 12 * 128 + 28));
  }
}

// The band: one step a frame from the fade-in on, each lowering plane B's
// words by 2 (wrapping at 16 bits); the screen leaves registers 11 and 12 at
// 0, the display off, SR $2700; tile 0 blank and the background from tile 1.
TEST(FeTrackScreen, BandScrollsAndTheScreenLeavesTheVdpAsFound) {
  TrackFields f;
  const TrackRun run = run_track(GB_TRANSLATED, f, 6);
  ASSERT_TRUE(run.done);
  size_t steps = 0;
  for (const LogEntry& e : only(run.log, 0x1272)) steps += e.d1 == 0xAC20 && e.a0 == kBand && e.d0 == 128;
  EXPECT_GE(steps, 7u) << "two in each fade, one a frame in the key loop";
  for (uint32_t i = 0; i < 64; i++) {
    EXPECT_EQ(ram16(kBand + 4 * i), 0) << "plane A, line " << 8 + i;
    EXPECT_EQ(ram16(kBand + 4 * i + 2), uint16_t(0x10000 - 2 * steps)) << "plane B, line " << 8 + i;
  }
  EXPECT_EQ(ram16(0xFF011C), 0x8B00);
  EXPECT_EQ(ram16(0xFF011E), 0x8C00);
  EXPECT_EQ(ram16(0xFF0108) & 0x40, 0);
  EXPECT_EQ(run.end.cpu.SR & 0x0700, 0x0700);
  EXPECT_EQ(run.end.cpu.A[3], 0xFF8408u);
  EXPECT_EQ(run.end.cpu.A[6], 0xC00000u);
  const auto background = only(run.log, 0xFC5A);
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0].d1, 1) << "the background's first tile";
  for (uint32_t a = 0; a < 64; a++) EXPECT_EQ(g_machine.vdp.vram[a], 0) << "tile 0, byte " << a;
  EXPECT_EQ(g_machine.vdp.vram[64], 0xAA) << "tile 2 untouched";
  // Line 1's target: the track's colours, 0-5 from $01E6D6.
  const auto fades = only(run.log, 0x17A6);
  ASSERT_EQ(fades.size(), 1u);
  EXPECT_EQ(fades[0].d0, 15);
  for (uint32_t c = 6; c < 16; c++) EXPECT_EQ(ram16(0xFF9F3C + 2 * c), uint16_t(0x0200 + c)) << c;
}

}  // namespace
