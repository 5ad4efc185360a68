// The title chain: the title scene, the title wait, the menu entry, the
// screen build, the menu loop and the sprite refresh. Each routine against
// its reference listing (the routines without frame waits by the bench's
// differential run; the whole chain over frames, interpreted and translated,
// on the listing's stand-ins), then the chain on the game's own system
// library with doubles for the menu handlers, the draw routines and the
// password scenes: idle timeout, intro pictures, password paths, option
// transfers, the sprite refresh and the unpack guard.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "cart_guest_fe_title.h"
#include "fe_fixture.h"
#include "guestbench/gb_timing.h"
#include "game/qd2_game.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/m68k_access.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kObject = 0xFF2554;       // title_menu_object
constexpr uint32_t kResult = 0xFF23B2;       // title_menu_result
constexpr uint32_t kStartMode = 0xFF16C2;
constexpr uint32_t kIntro = 0xFF2410;        // title_intro_pending
constexpr uint32_t kVblank = 0xFF01C6;
constexpr uint32_t kTwoPlayer = 0xFF189E, kPlayers = 0xFF18A0, kOption = 0xFF2420, kOptionMenu = 0xFF2422;
constexpr uint32_t kSoundMode = 0xFF240E;
constexpr uint32_t kSlot1 = 0xFF18A2, kSlot2 = 0xFF18B2;
constexpr uint32_t kVintLong = 0xFF01EC, kHintLong = 0xFFFA00;
// Words the listing's stand-ins answer with.
constexpr uint32_t kSceneChars = 0xFFEF00, kSceneAnswer = 0xFFEFFA, kHandlerAnswer = 0xFFEFFC;
constexpr uint32_t kSpriteCount = 0xFFEFFE;
// Fixture handler and draw routines of the runs on the system library.
constexpr uint32_t kHandlerDouble = 0x031100, kDrawDouble = 0x031200;

constexpr auto kTitleTable = guest_merge_tables(
    kTitleDispatch, kTitleScreenDispatch,
    std::array<DispatchEntry, 2>{{{0x030100, gb_interpreted<0x030100>}, {0x030200, gb_interpreted<0x030200>}}});

// ---------------------------------------------------------------- fixture data

FePicture picture(uint16_t w, uint16_t h, uint8_t seed) {
  FePicture p{w, h, {}, 3, seed, {}};
  for (uint16_t i = 0; i < w * h; i++) p.map.push_back(uint16_t(i % 3 | (i & 4 ? 0x0800 : 0)));
  return p;
}

// The packed pictures and blocks the chain unpacks, and its palettes.
void rom_pictures() {
  gb_rom_bytes(0x0A450E, packed_encode(fe_picture_bytes(picture(12, 6, 0x11))));
  gb_rom_bytes(0x0A86A8, packed_encode(fe_picture_bytes(picture(38, 24, 0x22))));
  gb_rom_bytes(0x0B0000, packed_encode(fe_picture_bytes(picture(40, 5, 0x33))));
  gb_rom_bytes(0x0BAC5E, packed_encode(fe_picture_bytes(picture(30, 7, 0x44))));
  FeObjectBlock b;
  b.objects = {{{0, 0x0500, 0x0001, 0}}, {{8, 0x0000, 0x0002, 16}, {-8, 0x0400, 0x0003, 4}}};
  gb_rom_bytes(0x0BACC8, packed_encode(fe_object_block_bytes(b)));
  for (uint32_t line : {0x0A4938u, 0x0A9628u, 0x01E5D6u, 0x0B06E2u, 0x0BAC3Eu})
    for (uint32_t c = 0; c < 16; c++) gb_rom16(line + 2 * c, fe_colour(uint8_t(c % 8), 3, uint8_t(line % 7)));
}

// The listing's system-library stand-ins, also for the translated callees.
void route_title_callees() {
  route_callees_to_listing();
  gb_override(0x01F508, listing_callee<0x01F508>);
  gb_override(0x02086C, listing_callee<0x02086C>);
  gb_override(0x02088C, listing_callee<0x02088C>);
  gb_override(0x023BE0, listing_callee<0x023BE0>);
  gb_override(0x023C60, listing_callee<0x023C60>);
  gb_override(0x024404, listing_callee<0x024404>);
  gb_override(0x025018, listing_callee<0x025018>);
  gb_override(0x02514E, listing_callee<0x02514E>);
  gb_override(0x0251D8, listing_callee<0x0251D8>);
}

void setup_title_listing() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_title_path, kTitleTable.data(), uint32_t(kTitleTable.size())));
}

// The menu object with phase, state and the option copies.
void object(uint16_t phase, uint16_t state, uint16_t option, uint16_t sound, uint16_t players) {
  gb_ram16(kObject + 0, phase);
  gb_ram16(kObject + 2, state);
  gb_ram16(kObject + 6, option);
  gb_ram16(kObject + 12, sound);
  gb_ram16(kObject + 18, players);
}

// ---------------------------------------------------------------- differential runs

struct Case {
  const char* name;
  uint32_t address;
  std::function<void()> setup;
};

TEST(FeTitleDifferential, RoutinesWithoutFrameWaitsAgreeWithTheirListings) {
  setup_title_listing();
  const std::vector<Case> cases = {
      {"options_in", 0x01ED2C, [] {
         object(3, 4, 9, 9, 9);
         gb_ram16(kPlayers, 1);
         gb_ram16(kOption, 0);
         gb_ram16(kOptionMenu, 2);
         gb_ram16(kSoundMode, 1);
         g_cpu.A[4] = kObject;
       }},
      {"commit_start_mode", 0x01ED42, [] {
         object(0, 0, 2, 1, 0x0102);
         gb_ram16(kStartMode, 2);
         g_cpu.A[4] = kObject;
       }},
      {"commit", 0x01ED46, [] {
         object(0, 0, 0xFFFF, 0x8000, 3);
         g_cpu.A[4] = kObject;
       }},
      {"dispatch_0_0", 0x01ED68, [] {
         object(0, 0, 0, 0, 0);
         gb_ram16(kHandlerAnswer, 0xFFFE);
         g_cpu.A[4] = kObject;
       }},
      {"dispatch_1_3", 0x01ED68, [] {
         object(1, 3, 0, 0, 0);
         gb_ram16(kHandlerAnswer, 1);
         g_cpu.A[4] = kObject;
       }},
      {"refresh_none", 0x01F258, [] {
         object(2, 0, 0, 0, 0);
         gb_ram16(kSpriteCount, 0);
         g_cpu.A[4] = kObject;
         g_cpu.D[5] = 0x12342140;
       }},
      {"refresh_three", 0x01F258, [] {
         object(3, 0, 0, 0, 0);
         gb_ram16(kSpriteCount, 3);
         g_cpu.A[4] = kObject;
         g_cpu.D[5] = 0x00008010;
       }},
      {"draw", 0x01F2A8, [] {
         object(1, 0, 0, 0, 0);
         g_cpu.A[1] = kObject;
         g_cpu.A[2] = kObject + 0x2A4;
         g_cpu.A[4] = 0xFF4444;
         g_cpu.D[5] = 0xAAAA8001;
         g_cpu.D[6] = 0x00000080;
         g_cpu.D[7] = 0xFFFF00C0;
       }},
      {"background", 0x01F434, [] {
         rom_pictures();
         g_cpu.A[4] = kPlaneImage;
         g_cpu.A[2] = kPlaneImage + 0x2000;
         g_cpu.D[5] = 0x0000FFFF;
       }},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gb_differential(c.address, [&] {
                machine();
                c.setup();
                route_title_callees();
              }),
              "")
        << c.name;
}

// ---------------------------------------------------------------- frame runs

struct FrameScript {
  std::function<uint8_t(int)> pad = [](int) { return uint8_t(0); };         // pad1_buttons after VBlank n
  std::function<uint16_t(int)> answer = [](int) { return uint16_t(0); };    // the listing handler's D0
  std::function<uint16_t(int)> scene = [](int) { return uint16_t(0); };     // the password scenes' D0
};

struct ChainRun {
  bool done = false;
  int frames = 0;
  uint32_t cycles = 0;
  GbState end;
  M68kCpu before{};
};

// The whole chain from $01E764 until its last RTS, on the game fiber: the
// listing interpreted, or translated; the vertical interrupt a double that
// counts vblank_counter and sets the pad byte and the handler's answer.
ChainRun run_listing_chain(GbMode mode, const FrameScript& script, const std::function<void()>& setup) {
  ChainRun run;
  setup_title_listing();
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  rom_pictures();
  g_cpu.SR = 0x2700;
  m68k_write16(kVdp + 4, 0x8164);
  setup();
  route_title_callees();
  gb_set_table_timing(true);
  static int s_vblanks;
  s_vblanks = 0;
  static const FrameScript* s_script;
  s_script = &script;
  g_gb_vblank = [] {
    s_vblanks++;
    gb_ram16(kVblank, uint16_t(gb_peek_ram16(kVblank) + 1));
    gb_ram8(0xFF1BA9, s_script->pad(s_vblanks));
    gb_ram16(kHandlerAnswer, s_script->answer(s_vblanks));
    gb_ram16(kSceneAnswer, s_script->scene(s_vblanks));
    gb_ram32(kCallLogPtr, kCallLog);  // the log holds one frame's calls
  };
  const M68kCpu regs = g_cpu;
  const uint32_t c0 = gb_cycles();
  g_gb_entry = [mode, regs, &run] {
    g_cpu = regs;
    run.before = g_cpu;
    EXPECT_EQ(gb_call(0x01E764, mode), 0);
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < 3000 && !run.done; run.frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  run.cycles = gb_cycles() - c0;
  gb_set_table_timing(false);
  g_gb_vblank = nullptr;
  g_gb_entry = nullptr;
  run.end = gb_capture();
  return run;
}

TEST(FeTitleDifferential, WholeChainOverFramesAgreesWithItsListing) {
  struct Chain {
    const char* name;
    FrameScript script;
    std::function<void()> setup;
  };
  const auto idle = [](int) { return uint8_t(0); };
  const auto zero = [](int) { return uint16_t(0); };
  const std::vector<Chain> chains = {
      {"intro_start_late",
       {[](int n) { return uint8_t(n >= 230 && n < 240 ? 0x80 : 0); },
        [](int n) { return uint16_t(n == 300 ? 1 : 0); }, zero},
       [] { gb_ram8(kIntro, 0xFF); }},
      {"start_on_frame_12", {idle, [](int n) { return uint16_t(n == 12 ? 1 : 0); }, zero}, [] {}},
      {"entry_abandoned_then_accepted",
       {idle,
        [](int n) { return uint16_t(n == 5 || n == 40 ? 0xFFFF : 0); },
        [](int n) { return uint16_t(n < 20 ? 0xFFFF : 0x0001); }},
       [] {
         for (uint32_t i = 0; i < 16; i++) gb_ram8(kSceneChars + i, uint8_t('A' + i));
       }},
      {"stored_started",
       {idle, [](int n) { return uint16_t(n == 7 ? 0x8000 : 0); }, [](int) { return uint16_t(0xFFF0); }}, [] {}},
      {"stored_left_then_start",
       {idle, [](int n) { return uint16_t(n == 7 ? 0xFFFE : n == 60 ? 1 : 0); }, zero}, [] {}},
  };
  for (const Chain& c : chains) {
    const ChainRun interp = run_listing_chain(GB_INTERPRETED, c.script, c.setup);
    const ChainRun native = run_listing_chain(GB_TRANSLATED, c.script, c.setup);
    ASSERT_TRUE(interp.done) << c.name;
    ASSERT_TRUE(native.done) << c.name;
    EXPECT_EQ(gb_diff(interp.end, native.end), "") << c.name;
    // The frames agree; the cycle totals may differ by a few polling rounds
    // of a frame wait, whose number depends on where the interrupt falls.
    EXPECT_EQ(interp.frames, native.frames) << c.name;
    EXPECT_NEAR(double(interp.cycles), double(native.cycles), 2000.0) << c.name;
    EXPECT_EQ(native.end.cpu.A[7], native.before.A[7]) << c.name;
  }
}

// ---------------------------------------------------------------- on the system library

// What the doubles do: the handler's answers call by call (then 0), a change
// of the object on a call, the password scenes' answers, the draw routine's
// sprite count.
struct MenuScript {
  std::vector<uint16_t> answers;
  std::function<void(int)> on_handler;
  std::vector<uint16_t> entry, stored;
  int sprites = 2;
};
MenuScript g_script;
int g_handler_calls, g_entry_calls, g_stored_calls;

// A boundary-site pass: its site, the frame and cycle counts, the registers.
struct SitePass {
  uint32_t site;
  uint16_t vblank;
  uint32_t cycles;
  M68kCpu cpu;
  std::vector<uint8_t> object;  // the first 28 bytes of the menu object
};
std::vector<SitePass> g_passes;
// vblank_counter at each entry of the fade to black and at each return of the fade loop.
std::vector<uint16_t> g_fade_out, g_fade_in_done;

uint16_t next(const std::vector<uint16_t>& v, int i) { return size_t(i) < v.size() ? v[size_t(i)] : 0; }

void handler_double() {
  GLUE_ENTER();
  const int i = g_handler_calls++;
  if (g_script.on_handler) g_script.on_handler(i);
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | next(g_script.answers, i);
  GLUE_RTS(0);
}

// Sprites k = 0.. at (x + 16k, y + 8k), tile base + k.
void draw_double() {
  GLUE_ENTER();
  const uint32_t x = g_cpu.D[6] & 0xFFFF, y = g_cpu.D[7] & 0xFFFF, tile = g_cpu.D[5] & 0xFFFF;
  for (int k = 0; k < g_script.sprites; k++) {
    g_cpu.D[1] = y + 8 * uint32_t(k);
    g_cpu.D[2] = 0x0500;
    g_cpu.D[3] = tile + uint32_t(k);
    g_cpu.D[4] = x + 16 * uint32_t(k);
    vantor_call_addr(0x001CE0);
  }
  GLUE_RTS(0);
}

// A password scene as the real ones leave the machine: the default pair
// installed, SR $2700, the scripted D0 and A0 at 16 characters.
void scene_double(const std::vector<uint16_t>& answers, int& calls) {
  const int i = calls++;
  gb_ram32(kVintLong, 0x01E722);
  gb_ram32(kHintLong, 0x01E762);
  g_cpu.SR = 0x2700;
  g_cpu.D[0] = (g_cpu.D[0] & 0xFFFF0000u) | next(answers, i);
  g_cpu.A[0] = kSceneChars;
}
void entry_double() { scene_double(g_script.entry, g_entry_calls); }
void stored_double() { scene_double(g_script.stored, g_stored_calls); }

void fade_out_double() {
  g_fade_out.push_back(gb_peek_ram16(kVblank));
  func_0014FC();
}
void fade_in_double() {
  func_001680();
  g_fade_in_done.push_back(gb_peek_ram16(kVblank));
}

std::vector<DispatchEntry> game_table_with_doubles() {
  std::vector<DispatchEntry> t(kQd2DispatchTable.begin(), kQd2DispatchTable.end());
  t.push_back({kHandlerDouble, handler_double});
  t.push_back({kDrawDouble, draw_double});
  std::sort(t.begin(), t.end(), [](const DispatchEntry& a, const DispatchEntry& b) { return a.address < b.address; });
  return t;
}

struct TitleRun {
  bool done = false;
  int frames = 0;
  uint64_t misses = 0;
  M68kCpu before{}, after{};
};

// The chain translated on the game's system library until its last RTS;
// pads(frame) is pad 1 in SimInput bits.
TitleRun run_title(const std::function<void()>& setup, const std::function<uint16_t(int)>& pads = nullptr,
                   int max_frames = 1600) {
  TitleRun run;
  static const std::vector<DispatchEntry> table = game_table_with_doubles();
  if (!gb_setup_cart(kCart_guest_fe_title_path, table.data(), uint32_t(table.size()))) {
    ADD_FAILURE() << "no cartridge";
    return run;
  }
  // A stack mismatch at any call site ends the process; nothing runs on the
  // interpreter floor (the run counts the dispatcher's misses instead).
  const char* strict = std::getenv("DURAVUR_STRICT_JSR_STACK");
  const std::string strict_before = strict ? strict : "";
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 1);
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  rom_pictures();
  for (uint32_t p = 0; p < 8; p++) {
    gb_rom32(0x01ED7C + 4 * p, 0x031000);
    gb_rom32(0x031000 + 4 * p, kHandlerDouble);
    gb_rom32(0x01F2FA + 4 * p, kDrawDouble);
  }
  gb_ram16(0xFF01EA, 0x4EF9);
  gb_ram32(kVintLong, 0x01E722);
  gb_ram16(0xFFF9FE, 0x4EF9);
  gb_ram32(kHintLong, 0x01E762);
  g_cpu.SR = 0x2700;
  g_handler_calls = g_entry_calls = g_stored_calls = 0;
  g_passes.clear();
  g_fade_out.clear();
  g_fade_in_done.clear();
  setup();
  gb_override(0x024404, entry_double);
  gb_override(0x023C60, stored_double);
  gb_override(0x0014FC, fade_out_double);
  gb_override(0x001680, fade_in_double);
  g_gb_hook = [](uint32_t pc) {
    if (pc == 0x01E9D8 || pc == 0x01EBF6)
      g_passes.push_back({pc, gb_peek_ram16(kVblank), gb_cycles(), g_cpu, gb_peek_bytes(kObject, 28)});
    return 0;
  };
  g_gb_vblank = [] { vantor_call_addr(0xFF01EA); };
  g_gb_hblank = [] { vantor_call_addr(0xFFF9FE); };
  const M68kCpu regs = g_cpu;
  const uint64_t misses = g_miss_count_any;
  g_gb_entry = [regs, &run] {
    g_cpu = regs;
    run.before = g_cpu;
    EXPECT_EQ(gb_call(0x01E764, GB_TRANSLATED), 0);
    run.after = g_cpu;
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) {
    g_machine.bus.pad_buttons[0] = pads ? pads(run.frames) : 0;
    machine_run_frame_ex(nullptr, nullptr, nullptr);
  }
  run.misses = g_miss_count_any - misses;
  if (strict)
    setenv("DURAVUR_STRICT_JSR_STACK", strict_before.c_str(), 1);
  else
    unsetenv("DURAVUR_STRICT_JSR_STACK");
  g_gb_vblank = g_gb_hblank = nullptr;
  g_gb_entry = nullptr;
  g_gb_hook = nullptr;
  return run;
}

std::vector<SitePass> passes_at(uint32_t site) {
  std::vector<SitePass> out;
  for (const SitePass& p : g_passes)
    if (p.site == site) out.push_back(p);
  return out;
}

class FeTitle : public ::testing::Test {
 protected:
  void SetUp() override { g_script = MenuScript{}; }
  void TearDown() override { g_script = MenuScript{}; }
};

// No input: 1,000 idle passes after the fade-in, then the timeout: result 0,
// start_mode 0, the options committed, video memories and the queue empty,
// the main loop's stack pointer back.
TEST_F(FeTitle, IdleMenuEndsAfterAThousandFrames) {
  TitleRun r;
  r = run_title([] {
    object(7, 7, 7, 7, 7);
    gb_ram16(kPlayers, 1);
    gb_ram16(kOptionMenu, 2);
    gb_ram16(kSoundMode, 1);
    gb_ram16(kStartMode, 5);
    gb_ram16(kResult, 0x1234);
  });
  ASSERT_TRUE(r.done) << r.frames;
  EXPECT_EQ(r.misses, 0u);
  const std::vector<SitePass> loop = passes_at(0x01EBF6);
  ASSERT_EQ(loop.size(), 1000u);
  EXPECT_EQ(loop.front().cpu.D[7] & 0xFFFF, 999u);
  EXPECT_EQ(loop.back().cpu.D[7] & 0xFFFF, 0u);
  ASSERT_EQ(g_fade_in_done.size(), 1u);
  ASSERT_EQ(g_fade_out.size(), 1u);
  EXPECT_EQ(uint16_t(g_fade_out[0] - g_fade_in_done[0]), 1000) << "frames from the fade-in to the end";
  EXPECT_EQ(ram16(kResult), 0);
  EXPECT_EQ(ram16(kStartMode), 0);
  EXPECT_EQ(ram16(kTwoPlayer), 1);
  EXPECT_EQ(ram16(kPlayers), 1);
  EXPECT_EQ(ram16(kOption), 2);
  EXPECT_EQ(ram16(kOptionMenu), 2);
  EXPECT_EQ(ram16(kSoundMode), 1);
  for (uint32_t a = 0; a < 0x10000; a++) ASSERT_EQ(g_machine.vdp.vram[a], 0) << a;
  EXPECT_EQ(fe_vsram(), std::vector<uint16_t>(40, 0));
  EXPECT_TRUE(fe_dma_queue().empty());
  EXPECT_EQ(r.after.A[7], r.before.A[7]);
  // The title menu's pair is in force at the end.
  EXPECT_EQ(ram32(kVintLong), 0x01EA18u);
  EXPECT_EQ(ram32(kHintLong), 0x01EA80u);
}

// The idle count is tested before the result: a start in the last idle frame
// still ends by the timeout; a start one frame earlier is a start.
TEST_F(FeTitle, TimeoutWinsOverAStartInItsFrame) {
  struct Row {
    int call;
    uint16_t result;
  };
  for (const Row& row : {Row{999, 0}, Row{998, 0xFFFF}}) {
    g_script = MenuScript{};
    g_script.answers.assign(size_t(row.call + 1), 0);
    g_script.answers[size_t(row.call)] = 1;
    TitleRun r;
    r = run_title([] {});
    ASSERT_TRUE(r.done);
    EXPECT_EQ(ram16(kResult), row.result) << row.call;
    EXPECT_EQ(g_handler_calls, row.call + 1);
    EXPECT_EQ(g_fade_out.size(), 1u);
  }
}

// Held Start, Up or Down, or a phase other than 0, keep the menu alive; Left,
// Right, A, B and C alone do not.
TEST_F(FeTitle, IdleCounterResetByStartUpDownAndPhase) {
  struct Row {
    uint16_t pad;
    uint16_t phase;
    bool resets;
  };
  const Row rows[] = {{BTN_START, 0, true}, {BTN_UP, 0, true}, {BTN_DOWN, 0, true}, {BTN_LEFT, 0, false},
                      {BTN_RIGHT, 0, false}, {BTN_A | BTN_B | BTN_C, 0, false}, {0, 1, true}};
  for (const Row& row : rows) {
    g_script = MenuScript{};
    g_script.answers.assign(60, 0);
    g_script.answers.push_back(1);  // a start on the 61st pass ends the run
    const uint16_t phase = row.phase;
    g_script.on_handler = [phase](int) { gb_ram16(kObject, phase); };
    TitleRun r;
    r = run_title([] {}, [&row](int) { return row.pad; });
    ASSERT_TRUE(r.done);
    const std::vector<SitePass> loop = passes_at(0x01EBF6);
    ASSERT_EQ(loop.size(), 61u);
    // D7 as the 61st pass found it, after 60 counted passes.
    EXPECT_EQ(loop.back().cpu.D[7] & 0xFFFF, row.resets ? 999u : 939u) << row.pad << " " << row.phase;
  }
}

// The first picture is held 200 frames whatever the pads do, then the
// second waits for Start; Start held from the start ends the title wait in its
// first pass; title_intro_pending is cleared, so a second run shows neither.
TEST_F(FeTitle, IntroPicturesHoldAndWaitForStart) {
  struct Row {
    int start_from;     // first frame with Start held
    size_t wait_passes; // title-wait passes
  };
  for (const Row& row : {Row{0, 1}, Row{400, 0}}) {
    g_script = MenuScript{};
    g_script.answers = {1};
    TitleRun r;
    const int from = row.start_from;
    r = run_title([] { gb_ram8(kIntro, 0xFF); },
                  [from](int f) { return uint16_t(f >= from ? BTN_START | BTN_A : BTN_B | BTN_LEFT); });
    ASSERT_TRUE(r.done);
    EXPECT_EQ(r.misses, 0u);
    // Fades in: picture 1, picture 2, the menu; fades out: picture 1, the
    // title wait, the menu's start.
    ASSERT_EQ(g_fade_in_done.size(), 3u);
    ASSERT_EQ(g_fade_out.size(), 3u);
    EXPECT_EQ(uint16_t(g_fade_out[0] - g_fade_in_done[0]), 200) << from;
    const std::vector<SitePass> wait = passes_at(0x01E9D8);
    if (row.wait_passes) {
      EXPECT_EQ(wait.size(), row.wait_passes);
    } else {
      ASSERT_GT(wait.size(), 100u);
      // One pass charges 40 cycles: the least distance between two passes
      // and the most common one (the others hold an interrupt handler's run).
      std::map<uint32_t, int> deltas;
      for (size_t i = 1; i < wait.size(); i++) deltas[wait[i].cycles - wait[i - 1].cycles]++;
      EXPECT_EQ(deltas.begin()->first, 40u);
      EXPECT_GT(deltas.begin()->second, int(wait.size()) * 9 / 10);
    }
    const uint8_t intro = gb_peek_bytes(kIntro, 1)[0];
    EXPECT_EQ(intro, 0);
    EXPECT_EQ(ram16(kResult), 0xFFFF);
    // A second run with the flag as the first left it: neither picture, no title wait.
    g_script = MenuScript{};
    g_script.answers = {1};
    r = run_title([intro] { gb_ram8(kIntro, intro); });
    ASSERT_TRUE(r.done);
    EXPECT_TRUE(passes_at(0x01E9D8).empty());
    EXPECT_EQ(g_fade_in_done.size(), 1u);
  }
}

// The password entry: accepted, both slots hold its characters, start_mode
// 1, result $FFFF and no fade of the menu's own; abandoned, the screen is
// built again with the object as the handler left it, the result cleared and
// the idle count back at 999. The stored-password scene: a start gives
// start_mode 2 and writes no slot. The menu's handler longs come back after
// every scene.
TEST_F(FeTitle, PasswordScenesFromTheMenu) {
  struct Row {
    const char* name;
    std::vector<uint16_t> answers, entry, stored;
    uint16_t start_mode, result;
    bool slots;
    int fades_out;  // the menu's own fade to black ran
  };
  const Row rows[] = {
      {"entry_accepted", {0, 0xFFFF}, {1}, {}, 1, 0xFFFF, true, 0},
      {"entry_abandoned_then_start", {0, 0xFFFF, 0, 1}, {0xFFFF}, {}, 0, 0xFFFF, false, 1},
      {"stored_started", {0xFFFE}, {}, {0xFFFF}, 2, 0xFFFF, false, 0},
      {"stored_left_then_start", {0x8000, 0, 1}, {}, {0}, 0, 0xFFFF, false, 1},
  };
  for (const Row& row : rows) {
    g_script = MenuScript{};
    g_script.answers = row.answers;
    g_script.entry = row.entry;
    g_script.stored = row.stored;
    // The handler leaves the object in phase 0, state 6 with its copies changed.
    g_script.on_handler = [](int) {
      gb_ram16(kObject + 2, 6);
      gb_ram16(kObject + 6, 1);
      gb_ram16(kObject + 18, 1);
    };
    TitleRun r;
    r = run_title([] {
      for (uint32_t i = 0; i < 16; i++) gb_ram8(kSceneChars + i, uint8_t(0x41 + 3 * i));
      for (uint32_t i = 0; i < 32; i++) gb_ram8(kSlot1 + i, 0xEE);
    });
    ASSERT_TRUE(r.done) << row.name;
    EXPECT_EQ(r.misses, 0u) << row.name;
    EXPECT_EQ(ram16(kStartMode), row.start_mode) << row.name;
    EXPECT_EQ(ram16(kResult), row.result) << row.name;
    std::vector<uint8_t> chars(16), untouched(16, 0xEE);
    for (uint32_t i = 0; i < 16; i++) chars[i] = uint8_t(0x41 + 3 * i);
    EXPECT_EQ(gb_peek_bytes(kSlot1, 16), row.slots ? chars : untouched) << row.name;
    EXPECT_EQ(gb_peek_bytes(kSlot2, 16), row.slots ? chars : untouched) << row.name;
    EXPECT_EQ(int(g_fade_out.size()), row.fades_out) << row.name;
    EXPECT_EQ(ram32(kVintLong), 0x01EA18u) << row.name;
    EXPECT_EQ(ram32(kHintLong), 0x01EA80u) << row.name;
    EXPECT_EQ(ram16(kTwoPlayer), 1) << row.name << ": the options committed";
    EXPECT_EQ(ram16(kOption), 1) << row.name;
    EXPECT_EQ(r.after.A[7], r.before.A[7]) << row.name;
    // After a scene that was left the screen is built again: the next pass
    // sees the result cleared, D7 = 999 and the object as the handler left it.
    const std::vector<SitePass> loop = passes_at(0x01EBF6);
    const int scene_pass = int(std::find_if(row.answers.begin(), row.answers.end(),
                                            [](uint16_t a) { return a & 0x8000; }) -
                               row.answers.begin());
    if (size_t(scene_pass + 1) < loop.size()) {
      const SitePass& after = loop[size_t(scene_pass + 1)];
      EXPECT_EQ(after.cpu.D[7] & 0xFFFF, 999u) << row.name;
      EXPECT_EQ(after.object[2], 0) << row.name;
      EXPECT_EQ(after.object[3], 6) << row.name << ": state kept";
      EXPECT_EQ(after.object[7], 1) << row.name << ": option copy kept";
      EXPECT_EQ(g_fade_in_done.size(), 2u) << row.name << ": the screen faded in again";
    }
  }
}

// The menu starts from title_option_menu, not title_option; with the game
// layer's race sound on music the sound item starts at 1 while sound_mode
// keeps 0 until the commit, which writes 1.
TEST_F(FeTitle, OptionsComeFromTheMenuCopyAndTheRaceSoundHook) {
  g_script.answers = {1};
  g_gb_hook_forward = qd2_instruction_hook;
  s_mode = 1;
  s_racesound = 1;
  TitleRun r;
  r = run_title([] {
    gb_ram16(kOption, 0);
    gb_ram16(kOptionMenu, 2);
    gb_ram16(kPlayers, 0);
    gb_ram16(kSoundMode, 0);
  });
  s_mode = 0;
  s_racesound = 0;
  g_gb_hook_forward = nullptr;
  ASSERT_TRUE(r.done);
  const std::vector<SitePass> loop = passes_at(0x01EBF6);
  ASSERT_FALSE(loop.empty());
  EXPECT_EQ(loop[0].object[7], 2) << "+6 from $FF2422";
  EXPECT_EQ(loop[0].object[13], 1) << "+12 on music";
  EXPECT_EQ(ram16(kOption), 2);
  EXPECT_EQ(ram16(kOptionMenu), 2);
  EXPECT_EQ(ram16(kSoundMode), 1) << "written by the commit";
}

// The refresh: origin (128, 192); sprites reach VRAM newest first; a phase
// that adds none queues nothing.
TEST_F(FeTitle, SpriteRefreshQueuesTheTableNewestFirst) {
  static const std::vector<DispatchEntry> table = game_table_with_doubles();
  for (int n : {0, 3}) {
    ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_title_path, table.data(), uint32_t(table.size())));
    machine();
    for (uint32_t p = 0; p < 8; p++) gb_rom32(0x01F2FA + 4 * p, kDrawDouble);
    g_script.sprites = n;
    object(2, 0, 0, 0, 0);
    g_cpu.A[4] = kObject;
    g_cpu.D[5] = 0x00002140;
    for (uint32_t a = 0xA800; a < 0xA800 + 80; a++) g_machine.vdp.vram[a] = 0x5A;
    const M68kCpu before = g_cpu;
    ASSERT_EQ(gb_call(0x01F258, GB_TRANSLATED), 0);
    EXPECT_EQ(g_cpu.D[5], before.D[5]);
    EXPECT_EQ(g_cpu.A[4], kObject);
    EXPECT_EQ(g_cpu.D[7] & 0xFFFF, uint32_t(n));
    const std::vector<FeDmaEntry> q = fe_dma_queue();
    if (n == 0) {
      EXPECT_TRUE(q.empty());
      continue;
    }
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].words, 4 * n);
    EXPECT_EQ(q[0].source, kObject + 28);
    EXPECT_EQ(q[0].command, fe_vram_dma_command(0xA800));
    ASSERT_EQ(gb_call(0x0012F0, GB_TRANSLATED), 0);
    const std::vector<FeSprite> sprites = fe_sprite_table();
    ASSERT_EQ(sprites.size(), 3u);
    for (int i = 0; i < 3; i++) {
      const int k = 2 - i;  // the last added first
      EXPECT_EQ(sprites[size_t(i)].y, 192 + 8 * k);
      EXPECT_EQ(sprites[size_t(i)].x, 128 + 16 * k);
      EXPECT_EQ(sprites[size_t(i)].tile, 0x2140 + k);
      EXPECT_EQ(sprites[size_t(i)].size_link, 0x0500 | (i < 2 ? i + 1 : 0));
    }
  }
}

// ---------------------------------------------------------------- the unpack guard

TEST(FeTitleDeathTest, SpriteUnpackPastWorkRamStopsWithABlueBackdrop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  static const std::vector<DispatchEntry> table = game_table_with_doubles();
  EXPECT_DEATH(
      {
        gb_setup_cart(kCart_guest_fe_title_path, table.data(), uint32_t(table.size()));
        machine();
        rom_pictures();
        gb_override(0x004512, unpack_past_work_ram<0x0BACC8>);
        g_m68k_access_hooks.crash_report = report_backdrop;
        g_cpu.SR = 0x2700;
        gb_call(0x01EACA, GB_TRANSLATED);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=01EB7C opcode=4AFC \xE2\x80\x94 abort(.|\n)*backdrop 0E00");
}

}  // namespace
