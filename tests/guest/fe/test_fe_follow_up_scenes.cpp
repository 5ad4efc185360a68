// The follow-up screens and the text scene over frames: the routine on the
// game fiber, the interrupts through the RAM trampolines (so each scene's own
// handler pair, or the default one it keeps, runs between frames), Start on
// pad 1 from a chosen frame. Against the listings (the system library's
// stand-ins in both runs), then on the game's own library: the hold lengths,
// the movers' first frame and arrival, the printer's first call, and the
// whole chain from the selector back to its caller.
#include <array>
#include <functional>
#include <set>

#include "fe_fixture.h"
#include "guest/fe_helpers/fe_helpers.h"
#include "guest/fe_scenes/fe_scenes.h"
#include "guest/fe_screens/fe_screens.h"
#include "guest/boot/sys.h"
#include "guestbench/gb_timing.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kVblank = 0xFF01C6;
constexpr uint32_t kWork = 0xFF2554;       // FollowUpWork
constexpr uint32_t kTextWork = 0xFF9F3C;   // TextScrollWork
constexpr uint32_t kTextRom = 0x02338A;    // where the text scene reads its text
constexpr uint16_t kRts = 0x4E75;

// ---------------------------------------------------------------- fixture ROM

// Colour i of the fixture palette line at ROM `at` (each line its own green).
uint16_t fixture_colour(uint32_t at, uint32_t i) { return fe_colour(uint8_t(i & 7), uint8_t(at >> 5 & 7), 3); }
// The whole palette a screen fades in to: its four fixture lines.
std::vector<uint16_t> fixture_palette(const std::array<uint32_t, 4>& lines) {
  std::vector<uint16_t> p;
  for (uint32_t at : lines)
    for (uint32_t i = 0; i < 16; i++) p.push_back(fixture_colour(at, i));
  return p;
}

// Small pictures (2 x 1 cells, 2 tiles) at every picture address the screens
// and the text scene unpack, the sprite blocks (objects 0-7, one 16 x 16
// piece each at offset 0, object n's tile n + 1), sixteen-colour palette
// lines and a three-line text.
void scene_rom(const std::vector<uint8_t>& text = {1, 'A', 'B', 0, 2, 'C', 0, 0}) {
  uint8_t seed = 0x10;
  for (uint32_t at : {0x0A4958u, 0x0A4F94u, 0x0A5474u, 0x0A6426u, 0x0A6A0Cu, 0x0A6D42u, 0x0A7C3Eu, 0x0A84B2u,
                      0x0A850Cu, 0x0623DEu, 0x0619B8u, 0x0B68CEu}) {
    const std::vector<uint8_t> packed =
        packed_encode(fe_picture_bytes({2, 1, {0x0000, 0x0001}, 2, seed, {}}));
    ASSERT_LT(packed.size(), 0x5Au) << std::hex << at;  // $0A84B2 and $0A850C lie 90 bytes apart
    gb_rom_bytes(at, packed);
    seed = uint8_t(seed + 0x11);
  }
  FeObjectBlock objects;
  for (uint16_t n = 0; n < 8; n++) objects.objects.push_back({{0, 0x0500, uint16_t(n + 1), 0}});
  for (uint32_t at : {0x0A5C56u, 0x060000u}) gb_rom_bytes(at, packed_encode(fe_object_block_bytes(objects)));
  for (uint32_t at : {0x0A8568u, 0x0A8588u, 0x0A85A8u, 0x0A85C8u, 0x0A85E8u, 0x0A8608u, 0x0A8628u, 0x0A8648u,
                      0x0A8668u, 0x0A8688u, 0x062418u, 0x01E656u}) {
    for (uint32_t i = 0; i < 16; i++) gb_rom16(at + 2 * i, fixture_colour(at, i));
  }
  gb_rom_bytes(kTextRom, text);
}

// ---------------------------------------------------------------- frame runs

struct SceneRun {
  bool done = false;
  int frames = 0;
  uint64_t misses = 0;
  M68kCpu before{}, after{};
};

// Runs the routine at `address` in `mode` on the game fiber after machine()
// and `setup`, as the standings scene leaves the machine (default pair,
// display off, mask 7, a return address pushed), with Start down on pad 1
// in the frames start(frame) names, until it returns or max_frames pass.
// `listing` keeps the call log to the frame's calls (both runs alike).
SceneRun run_scene(uint32_t address, GbMode mode, const std::function<void()>& setup,
                   const std::function<bool(int)>& start, int max_frames, bool listing = false) {
  SceneRun run;
  if (!s_game_fiber) glue_init(nullptr, 0);
  setup_game_table();  // the cartridge as built: no ROM poke of an earlier run left
  machine();
  gb_ram16(0xFF01EA, 0x4EF9);
  gb_ram32(0xFF01EC, 0x01E722);
  gb_ram16(0xFFF9FE, 0x4EF9);
  gb_ram32(0xFFFA00, 0x01E762);
  gb_ram16(0xFF0108, 0x8124);
  m68k_write16(kVdp + 4, 0x8124);
  g_cpu.SR = 0x2700;
  setup();
  g_gb_vblank = [] { vantor_call_addr(0xFF01EA); };
  g_gb_hblank = [] { vantor_call_addr(0xFFF9FE); };
  const M68kCpu regs = g_cpu;
  const uint64_t misses = g_miss_count_any;
  g_gb_entry = [address, mode, regs, &run] {
    g_cpu = regs;
    run.before = g_cpu;
    EXPECT_EQ(gb_call(address, mode), 0) << std::hex << address;
    run.after = g_cpu;
    run.done = true;
  };
  // Listing runs charge the interpreter's instructions by the timing tables,
  // so that both runs reach each vertical interrupt at the same point.
  gb_set_table_timing(listing);
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) {
    g_machine.bus.pad_buttons[0] = start(run.frames) ? BTN_START : 0;
    if (listing) gb_ram32(kCallLogPtr, kCallLog);
    machine_run_frame_ex(nullptr, nullptr, nullptr);
  }
  gb_set_table_timing(false);
  g_gb_vblank = nullptr;
  g_gb_hblank = nullptr;
  g_gb_entry = nullptr;
  run.misses = g_miss_count_any - misses;
  return run;
}

bool always(int) { return true; }

// A double that ends the chain where it would enter `address`: the RTS of
// the routine the chain began with.
void end_here() {
  GLUE_ENTER();
  GLUE_RTS(0);
}

// The callees the listings reach through stand-ins, routed alike in the
// translated run; the screens' jump to the text scene ends the run (RTS
// poked at $022CBC for the listing, a double for the translation).
void listing_doubles(bool stop_at_text_scene) {
  route_callees_to_listing();
  gb_override(0x0251BC, listing_callee<0x0251BC>);
  gb_override(0x001B1C, listing_callee<0x001B1C>);
  if (stop_at_text_scene) {
    gb_rom16(0x022CBC, kRts);
    gb_override(0x022CBC, end_here);
  }
}

class FeFollowUpScenes : public ::testing::Test {
 protected:
  void SetUp() override { setup_game_table(); }
};

// ---------------------------------------------------------------- against the listings

// Each screen and the text scene from its listing on the interpreter and
// translated, over frames on the same stand-ins and handlers: the same
// memory, video state and registers at the end, in the same frame.
TEST_F(FeFollowUpScenes, ScenesAgreeWithTheirListingsOverFrames) {
  struct Row {
    const char* name;
    uint32_t address;
    std::function<bool(int)> start;
    bool to_text_scene;
  };
  const Row rows[] = {
      {"screen 0", 0x0220A6, always, false},
      {"screen 0, start late", 0x0220A6, [](int f) { return f < 40 || f > 290; }, false},
      {"screen 1", 0x0223D0, always, false},
      {"screen 2", 0x022716, always, false},
      {"screen 2, start while moving", 0x022716, [](int f) { return f < 100 || f > 400; }, false},
      {"text scene", 0x022CBC, always, true},
  };
  for (const Row& r : rows) {
    GbState states[2];
    int frames[2] = {0, 0};
    for (GbMode mode : {GB_INTERPRETED, GB_TRANSLATED}) {
      const SceneRun run = run_scene(r.address, mode, [&] {
        scene_rom();
        listing_doubles(!r.to_text_scene);
      }, r.start, 1200, true);
      ASSERT_TRUE(run.done) << r.name << (mode == GB_TRANSLATED ? " translated" : " listing");
      states[mode == GB_TRANSLATED] = gb_capture();
      frames[mode == GB_TRANSLATED] = run.frames;
    }
    EXPECT_EQ(gb_diff(states[0], states[1]), "") << r.name;
    EXPECT_EQ(frames[0], frames[1]) << r.name;
  }
}

// The selector on the interpreter and translated, the three screens ending
// at once (RTS at their addresses, doubles in the translation): the same
// registers and flags (D0.w: 0 for option 0, the option - 1 otherwise).
TEST_F(FeFollowUpScenes, SelectorAgreesWithItsListing) {
  setup_listing();
  for (uint16_t option : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(0xFFFF)}) {
    const std::string d = differential(0x022064, [option] {
      gb_ram16(0xFF2420, option);
      for (uint32_t screen : {0x0220A6u, 0x0223D0u, 0x022716u}) {
        gb_rom16(screen, kRts);
        gb_override(screen, end_here);
      }
    });
    EXPECT_EQ(d, "") << option;
  }
}

// ---------------------------------------------------------------- on the game's library

// Frame counters around the fades: the frame the fade-in returned in and the
// one the fade to black began in (the hold's last pass).
uint16_t s_fade_in_done, s_fade_out_at;
std::vector<uint16_t> s_held_palette;  // palette_buffer while the screen was held
// Name-table cells a test names, read while the screen was held.
struct PlaneCell {
  uint32_t table, column, row;
  uint16_t want;
};
std::vector<PlaneCell> s_cells_to_note;
std::vector<uint16_t> s_held_planes;
void fade_in_noted() {
  func_001680();
  s_fade_in_done = gb_peek_ram16(kVblank);
}
void fade_out_noted() {
  s_fade_out_at = gb_peek_ram16(kVblank);
  s_held_palette = fe_line_table(kPalette, 64);
  s_held_planes.clear();
  for (const PlaneCell& c : s_cells_to_note) s_held_planes.push_back(fe_vram_cell(c.table, c.column, c.row));
  func_0014FC();
}

struct Hold {
  int passes = 0;  // passes of the hold loop, one frame each
  bool done = false;
};
Hold hold_of(uint32_t screen, const std::function<bool(int)>& start) {
  s_fade_in_done = s_fade_out_at = 0;
  const SceneRun run = run_scene(screen, GB_TRANSLATED, [] {
    scene_rom();
    gb_override(0x001680, fade_in_noted);
    gb_override(0x0014FC, fade_out_noted);
    gb_override(0x022CBC, end_here);
  }, start, 1500);
  EXPECT_EQ(run.misses, 0u) << std::hex << screen;
  if (run.done) {
    EXPECT_EQ(run.after.A[7], run.before.A[7]) << std::hex << screen;  // the chain's RTS
  }
  return {int(uint16_t(s_fade_out_at - s_fade_in_done)), run.done};
}

// Start held throughout: screens 0 and 1 leave in hold pass 250, with the
// four palette lines faded in to their own targets; Start up while the
// countdown runs, down again later, leaves in the first pass with Start
// down after the countdown's end; Start released before the end and never
// pressed again keeps the screen up.
TEST_F(FeFollowUpScenes, ScreensZeroAndOneHoldForTheCountdown) {
  const std::pair<uint32_t, std::array<uint32_t, 4>> screens[] = {
      {0x0220A6, {0x0A8568, 0x0A8588, 0x0A85A8, 0x0A85C8}}, {0x0223D0, {0x0A85E8, 0x0A8608, 0x0A8628, 0x0A8668}}};
  for (const auto& [screen, lines] : screens) {
    const Hold held = hold_of(screen, always);
    ASSERT_TRUE(held.done) << std::hex << screen;
    EXPECT_EQ(held.passes, 250) << std::hex << screen;
    EXPECT_EQ(s_held_palette, fixture_palette(lines)) << std::hex << screen;
    // Start only in the first 200 frames: the hold runs on.
    const Hold early = hold_of(screen, [](int f) { return f < 200; });
    EXPECT_FALSE(early.done) << std::hex << screen;
  }
  // Start from frame 400: far past the countdown, the pass of that frame.
  s_fade_in_done = 0;
  const Hold late = hold_of(0x0220A6, [](int f) { return f >= 400; });
  ASSERT_TRUE(late.done);
  EXPECT_GT(late.passes, 300);
  EXPECT_LT(late.passes, 400);
}

// The planes each screen builds, with the fixture's 2 x 1 pictures of two
// tiles each loaded from tile 0 in order: every picture's two cells at its
// place with its palette bits, the first picture's first cell everywhere
// else; plane A the same image with the last picture over it.
TEST_F(FeFollowUpScenes, ScreensBuildTheirPlanesFromThePictures) {
  constexpr uint32_t B = 0xE000, A = 0xC000;
  struct Screen {
    uint32_t address;
    std::vector<PlaneCell> cells;
  };
  const Screen screens[] = {
      {0x0220A6, {{B, 0, 3, 0x0000}, {B, 1, 3, 0x0001}, {B, 8, 6, 0x0002}, {B, 9, 6, 0x0003},
                          {A, 1, 3, 0x0001}, {A, 8, 6, 0x2004}, {A, 9, 6, 0x2005}, {A, 10, 6, 0x0000}}},
      {0x0223D0, {{B, 1, 2, 0x4001}, {B, 0, 5, 0x4002}, {B, 1, 5, 0x4003}, {A, 0, 0, 0x6004},
                          {A, 1, 0, 0x6005}, {A, 1, 5, 0x4003}, {A, 2, 5, 0x4000}}},
      {0x022716, {{B, 1, 2, 0x4001}, {B, 1, 0, 0x4003}, {B, 0, 26, 0x4004}, {B, 1, 26, 0x4005},
                          {B, 0, 6, 0x4006}, {B, 1, 6, 0x4007}, {A, 0, 0, 0x6008}, {A, 1, 0, 0x6009},
                          {A, 1, 26, 0x4005}, {A, 2, 6, 0x4000}}},
  };
  for (const Screen& s : screens) {
    s_cells_to_note = s.cells;
    ASSERT_TRUE(hold_of(s.address, always).done) << std::hex << s.address;
    ASSERT_EQ(s_held_planes.size(), s.cells.size());
    for (size_t i = 0; i < s.cells.size(); i++)
      EXPECT_EQ(s_held_planes[i], s.cells[i].want)
          << std::hex << s.address << " table " << s.cells[i].table << " cell " << std::dec << s.cells[i].column
          << "," << s.cells[i].row;
  }
  s_cells_to_note.clear();
}

// The move step acts on even counts; the first acting step comes before the
// first frame, the 158th sets the left mover's arrival bit (157 steps from
// -25 to 132, then the bit), the right one's came at the 145th: the hold
// pass in which word +0 first reads 3, worked out from the fade's end.
int arrival_pass(uint16_t fade_done) {
  int acting = 1;  // the step before the first frame
  for (int pass = 1;; pass++) {
    if (((fade_done + pass - 1) & 1) == 0) acting++;
    if (acting == 158) return pass;
  }
}

// Screen 2 with Start held leaves in the pass where both movers have
// arrived (313 or 314); Start while they move does nothing.
TEST_F(FeFollowUpScenes, ScreenTwoLeavesOnceBothMoversArrived) {
  const Hold held = hold_of(0x022716, always);
  ASSERT_TRUE(held.done);
  EXPECT_EQ(held.passes, arrival_pass(s_fade_in_done));
  EXPECT_TRUE(held.passes == 313 || held.passes == 314) << held.passes;
  EXPECT_EQ(s_held_palette, fixture_palette({0x0A85E8, 0x0A8688, 0x0A8648, 0x0A8668}));
  EXPECT_EQ(gb_peek_ram16(kWork), 3);
  EXPECT_EQ(gb_peek_ram16(kWork + 2), 200);
  EXPECT_EQ(gb_peek_ram16(kWork + 4), 132);
  // Start down only while they move: no way out.
  const Hold moving = hold_of(0x022716, [](int f) { return f < 250; });
  EXPECT_FALSE(moving.done);
}

// Screen 2's first frame: the movers one step in (343 and -24), so the
// right mover's piece at sprite x 471 and the mirrored left mover's 16-pixel
// piece ending at 104 with the flip bit; the still and blinking objects at
// x 160; plane A at (-32, -72).
std::vector<FeSprite> s_first_sprites;
uint16_t s_first_words[3], s_first_hscroll, s_first_vscroll;
void first_frame_noted() {
  s_first_sprites = fe_sprite_table();
  s_first_hscroll = uint16_t(g_machine.vdp.vram[0xAC00] << 8 | g_machine.vdp.vram[0xAC01]);
  s_first_vscroll = fe_vsram()[0];
  for (int i = 0; i < 3; i++) s_first_words[i] = gb_peek_ram16(kWork + 2 * i);
  func_001680();
}
TEST_F(FeFollowUpScenes, ScreenTwoFirstFrameShowsTheMoversOneStepIn) {
  const SceneRun run = run_scene(0x022716, GB_TRANSLATED, [] {
    scene_rom();
    gb_override(0x001680, first_frame_noted);
    gb_override(0x022CBC, end_here);
  }, always, 1500);
  EXPECT_TRUE(run.done);
  ASSERT_EQ(s_first_sprites.size(), 4u);
  EXPECT_EQ(s_first_words[0], 0);
  EXPECT_EQ(s_first_words[1], 343);
  EXPECT_EQ(int16_t(s_first_words[2]), -24);
  // (x, flipped) of each sprite, in any link order.
  std::multiset<std::pair<uint16_t, bool>> got;
  for (const FeSprite& s : s_first_sprites) got.insert({s.x, (s.tile & 0x0800) != 0});
  const std::multiset<std::pair<uint16_t, bool>> want = {{160, false}, {471, false}, {104 - 16, true}, {160, false}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(s_first_hscroll, 0xFFE0);
  EXPECT_EQ(s_first_vscroll, 0xFFB8 & 0x3FF);  // VSRAM keeps ten bits
}

// The text scene: the printer first runs after the counter's 8th step (16
// frames after the fade-in on an even count, 15 on an odd one) and then every
// 16 frames; the scene returns with D0.b = $FF, its handler pair and the
// auto-increment 4 its vertical handler sets left behind. A text that ends
// at once still fades out and returns.
std::vector<uint16_t> s_printer_frames;
void printer_noted() {
  s_printer_frames.push_back(gb_peek_ram16(kVblank));
  EXPECT_EQ(gb_peek_ram16(kTextWork) % 8, 0);
  func_022F28();
}
TEST_F(FeFollowUpScenes, TextScenePrintsEverySixteenFramesAndReturns) {
  struct Row {
    std::vector<uint8_t> text;
    size_t calls;
  };
  for (const Row& r : {Row{{1, 'A', 'B', 0, 2, 'C', 0, 0}, 4}, Row{{0}, 1}}) {
    s_printer_frames.clear();
    s_fade_in_done = 0;
    const SceneRun run = run_scene(0x022CBC, GB_TRANSLATED, [&] {
      scene_rom(r.text);
      gb_override(0x001680, fade_in_noted);
      gb_override(0x022F28, printer_noted);
    }, always, 1200);
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.misses, 0u);
    ASSERT_EQ(s_printer_frames.size(), r.calls);
    EXPECT_EQ(uint16_t(s_printer_frames[0] - s_fade_in_done), 16 - (s_fade_in_done & 1));
    for (size_t i = 1; i < s_printer_frames.size(); i++)
      EXPECT_EQ(uint16_t(s_printer_frames[i] - s_printer_frames[i - 1]), 16) << i;
    EXPECT_EQ(run.after.D[0] & 0xFF, 0xFFu);
    EXPECT_EQ(run.after.SR & 0x0700, 0x0700);
    EXPECT_EQ(run.after.A[7], run.before.A[7]);
    EXPECT_EQ(glue_peek32(0xFF01EC), 0x022C0Eu);
    EXPECT_EQ(glue_peek32(0xFFFA00), 0x022C98u);
    EXPECT_EQ(gb_peek_ram16(0xFF0124), 0x8F04);
    EXPECT_EQ(g_machine.vdp.reg[1] & 0x40, 0);
  }
}

// The whole chain from the selector, entered as the standings scene leaves
// it: every title option reaches its screen, the text scene and the closing
// fade, and returns to the pushed address with D0.b = $FF and A7 balanced.
TEST_F(FeFollowUpScenes, EveryTitleOptionReturnsToThePostRaceFlow) {
  const std::pair<uint16_t, uint32_t> rows[] = {
      {0, 0x0220A6}, {1, 0x0223D0}, {2, 0x022716}, {3, 0x022716}, {0xFFFF, 0x022716}};
  for (const auto& [option, screen] : rows) {
    const SceneRun run = run_scene(0x022064, GB_TRANSLATED, [option = option] {
      scene_rom();
      gb_ram16(0xFF2420, option);
    }, always, 2000);
    ASSERT_TRUE(run.done) << option;
    EXPECT_EQ(run.misses, 0u) << option;
    EXPECT_EQ(run.after.D[0] & 0xFF, 0xFFu) << option;
    EXPECT_EQ(run.after.A[7], run.before.A[7]) << option;
    EXPECT_EQ(run.after.SR, 0x2700) << option;
    for (uint32_t s : {0x0220A6u, 0x0223D0u, 0x022716u}) EXPECT_EQ(gb_entry_count(s), s == screen ? 1u : 0u) << option;
    EXPECT_EQ(gb_entry_count(0x022CBC), 1u) << option;
  }
}

}  // namespace
