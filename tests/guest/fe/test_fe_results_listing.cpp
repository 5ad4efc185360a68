// The results scene's routines against their listing (guest_fe_results): the
// result block and the picture panel run on the interpreter and translated
// from the same fixture (registers, flags, memory, video state and the
// cycles charged), and the scene with its exit over frames on the game
// fiber, its callees the listing's logging stand-ins in both runs, Start on
// pad 1 from a chosen frame.
#include <functional>
#include <string>

#include "cart_guest_fe_results.h"
#include "fe_fixture.h"
#include "guest/fe_scenes/results.h"
#include "guestbench/gb_timing.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kWork = 0xFF9F3C;  // decomp_buffer
constexpr uint32_t kUnpack = kWork + 0x2598;
constexpr uint32_t kRecord1 = 0xFF18CA, kRecord2 = 0xFF1D22;
constexpr uint32_t kTrackRecord = 0xFF3000;
constexpr uint32_t kLogEntry = 14;  // address word, D0.w, D1.w, D2.l, A0.l

// The listing cartridge on the game's table (the VBlank handler through the
// trampoline is the game's own).
void setup_results_listing() {
  ASSERT_TRUE(gb_setup_cart(kCart_guest_fe_results_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size())));
}

// Every callee of the four routines runs from the listing's stand-in, in
// both runs.
void route_results_callees() {
  route_callees_to_listing();
  gb_override(0x001B1C, listing_callee<0x001B1C>);
  gb_override(0x00189A, listing_callee<0x00189A>);
  gb_override(0x01F434, listing_callee<0x01F434>);
  gb_override(0x01F508, listing_callee<0x01F508>);
  gb_override(0x0206AE, listing_callee<0x0206AE>);
  gb_override(0x02086C, listing_callee<0x02086C>);
  gb_override(0x02088C, listing_callee<0x02088C>);
  gb_override(0x020E94, listing_callee<0x020E94>);
  gb_override(0x0251A0, listing_callee<0x0251A0>);
}

// Place p's word in the points and award tables.
void place_words(uint16_t place, uint16_t points, uint16_t value) {
  gb_rom16(results_rom::points_table + 2 * uint32_t(place - 1), points);
  gb_rom16(results_rom::award_values + 2 * uint32_t(place - 1), value);
}

// ---------------------------------------------------------------- block and panel

TEST(FeResultsListing, BlockAgreesWithItsListing) {
  struct Case {
    const char* what;
    uint16_t place, points, value, award;
  };
  const Case cases[] = {
      {"first place", 1, 25, 1000, 0x0100},
      {"sixth place, own text, award wraps", 6, 8, 0x0300, 0xFF00},
      {"tenth place", 10, 1, 0x8000, 0x9000},
      {"no points", 12, 0, 0x0777, 0x1234},
      {"twentieth place with points", 20, 3, 0x0011, 0xFFFF},
      {"place 0 reads before each table", 0, 4, 0x0123, 0x0002},
  };
  for (const Case& c : cases) {
    setup_results_listing();
    for (bool refuse : {false, true}) {
      const std::string d = differential(0x020D36, [&] {
        route_results_callees();
        place_words(c.place, c.points, c.value);
        gb_ram16(kRecord2 + 210, c.place);
        gb_ram16(kRecord2 + 698, c.award);
        g_cpu.A[0] = 0xFF1674;
        g_cpu.A[1] = kRecord2;
        g_cpu.A[2] = kWork + 0x2B2;
        g_cpu.D[5] = 0x55550009;
        g_cpu.D[6] = 0xAAAA000B;
        if (refuse) gb_refuse_spans();
      });
      gb_allow_spans();
      EXPECT_EQ(d, "") << c.what << (refuse ? ", spans refused" : "");
    }
    // The listing's own outcome: the place in D0, the award word.
    const uint16_t want = c.points ? uint16_t(c.award + c.value) : c.award;
    EXPECT_EQ(g_cpu.D[0] & 0xFFFF, c.place) << c.what;
    EXPECT_EQ(ram16(kRecord2 + 698), want) << c.what;
  }
}

TEST(FeResultsListing, PanelAgreesWithItsListing) {
  struct Case {
    uint32_t picture;
    uint16_t column, row, width, height, cursor;
  };
  const Case cases[] = {
      {0x0B7AE2, 9, 6, 22, 8, 0x0040},
      {0x0B82C6, 6, 15, 28, 6, 0x0123},
      {0x0B7312, 9, 3, 22, 7, 0x07F0},
  };
  for (const Case& c : cases) {
    setup_results_listing();
    const std::string d = differential(0x020DF8, [&] {
      route_results_callees();
      g_cpu.A[4] = kWork;
      g_cpu.A[0] = c.picture;
      g_cpu.D[6] = 0x12340000u | c.column;
      g_cpu.D[7] = 0x56780000u | c.row;
      gb_ram16(0xFF22F8, c.cursor);
      gb_ram16(kUnpack, c.width);
      gb_ram16(kUnpack + 2, c.height);
      gb_ram32(kUnpack + 4, 0x10 + 2u * c.width);
    });
    EXPECT_EQ(d, "") << std::hex << c.picture;
    // The placer's entry as the listing logs it: D1 = width, D2 = height,
    // A0 = the map; D5 = the first tile on palette line 1.
    const uint32_t last = ram32(kCallLogPtr) - kLogEntry;
    EXPECT_EQ(ram16(last), 0x148E);
    EXPECT_EQ(ram16(last + 4), c.width);
    EXPECT_EQ(ram32(last + 10), kUnpack + 0x10 + 2u * c.width);
    EXPECT_EQ(g_cpu.D[5] & 0xFFFF, uint32_t(c.cursor | 0x2000));
  }
}

// ---------------------------------------------------------------- scene over frames

struct SceneRun {
  bool done = false;
  int frames = 0;
  M68kCpu before{}, after{};
};

// Runs the scene in `mode` on the game fiber after machine() and `setup`,
// entered as the post-race flow enters it (interrupts masked, a return
// address pushed), Start down on pad 1 in the frames start(frame) names,
// until it returns or max_frames pass.
SceneRun run_scene(GbMode mode, const std::function<void()>& setup, const std::function<bool(int)>& start,
                   int max_frames) {
  SceneRun run;
  if (!s_game_fiber) glue_init(nullptr, 0);
  setup_results_listing();
  machine();
  gb_ram16(0xFF01EA, 0x4EF9);
  gb_ram32(0xFF01EC, 0x01E722);
  gb_ram16(0xFFF9FE, 0x4EF9);
  gb_ram32(0xFFFA00, 0x01E762);
  gb_ram32(0xFF241C, kTrackRecord);
  g_cpu.SR = 0x2700;
  route_results_callees();
  setup();
  g_gb_vblank = [] { vantor_call_addr(0xFF01EA); };
  g_gb_hblank = [] { vantor_call_addr(0xFFF9FE); };
  const M68kCpu regs = g_cpu;
  g_gb_entry = [mode, regs, &run] {
    g_cpu = regs;
    run.before = g_cpu;
    EXPECT_EQ(gb_call(0x020A62, mode), 0);
    run.after = g_cpu;
    run.done = true;
  };
  // Both runs charge the listing's instructions by the timing tables, so
  // that they reach each vertical interrupt at the same point.
  gb_set_table_timing(true);
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) {
    g_machine.bus.pad_buttons[0] = start(run.frames) ? BTN_START : 0;
    machine_run_frame_ex(nullptr, nullptr, nullptr);
  }
  gb_set_table_timing(false);
  g_gb_vblank = nullptr;
  g_gb_hblank = nullptr;
  g_gb_entry = nullptr;
  return run;
}

// The callee addresses of the call log, in order (the stand-ins log the low
// word of theirs).
std::vector<uint16_t> logged_calls() {
  std::vector<uint16_t> out;
  for (uint32_t a = kCallLog; a < ram32(kCallLogPtr); a += kLogEntry) out.push_back(ram16(a));
  return out;
}

TEST(FeResultsListing, SceneAgreesWithItsListingOverFrames) {
  // The plane geometry of each row: the scene clears and sends plane_words
  // words. With 2,048 words its build ends within the first frame; with
  // 4,096 and two players it runs past that frame's vertical interrupt, and
  // the interrupt kept pending under the mask is then taken one frame wait
  // apart on the interpreter and in the translation (a difference of the
  // bench's two ways of running guest code, not of the scene), so the full
  // geometry is compared with one player only.
  struct Row {
    const char* name;
    uint16_t two_players, place1, place2;
    uint8_t track_flags;
    std::function<bool(int)> start;
    bool standings;  // the exit went on to the standings (outcome 0)
    uint16_t plane_words = 0x0800;
  };
  const auto always = [](int) { return true; };
  const Row rows[] = {
      {"one player, place 10", 0, 10, 0, 0, always, true},
      {"one player, place 10, full plane", 0, 10, 0, 0, always, true, 0x1000},
      {"one player, place 11", 0, 11, 0, 0, always, false},
      {"one player, place 11, full plane", 0, 11, 0, 0, always, false, 0x1000},
      {"one player, place 1, Start late", 0, 1, 0, 0, [](int f) { return f >= 30; }, true},
      {"two players, 4 and 15", 1, 4, 15, 0, always, true},
      {"two players, 15 and 4", 1, 15, 4, 0, always, true},
      {"two players, 12 and 15", 1, 12, 15, 0, always, false},
      {"two players, 12 and 15, Start late", 1, 12, 15, 0, [](int f) { return f >= 30; }, false},
      {"track flag bit 1", 0, 3, 0, 2, always, true},
      {"track flag bits 0 and 2 only", 0, 3, 0, 5, always, true},
  };
  for (const Row& r : rows) {
    GbState states[2];
    int frames[2] = {0, 0};
    std::vector<uint16_t> calls;
    for (GbMode mode : {GB_INTERPRETED, GB_TRANSLATED}) {
      const SceneRun run = run_scene(mode, [&] {
        gb_ram8(kTrackRecord + 3, r.track_flags);
        gb_ram16(0xFF189E, r.two_players);
        gb_ram16(0xFF01D4, r.plane_words);
        gb_ram16(kRecord1 + 210, r.place1);
        gb_ram16(kRecord2 + 210, r.place2);
        for (uint16_t p = 1; p <= 20; p++) place_words(p, p <= 10 ? uint16_t(11 - p) : 0, uint16_t(100 * p));
      }, r.start, 400);
      ASSERT_TRUE(run.done) << r.name << (mode == GB_TRANSLATED ? " translated" : " listing");
      EXPECT_EQ(run.after.A[7], run.before.A[7]) << r.name;
      states[mode == GB_TRANSLATED] = gb_capture();
      frames[mode == GB_TRANSLATED] = run.frames;
      if (mode == GB_INTERPRETED) calls = logged_calls();
    }
    EXPECT_EQ(gb_diff(states[0], states[1]), "") << r.name;
    EXPECT_EQ(frames[0], frames[1]) << r.name;
    // The listing's own path: the standings stand-in last, or an RTS with
    // D0.w = $00FF; nothing but the standings when the track's bit 1 is set.
    ASSERT_FALSE(calls.empty()) << r.name;
    EXPECT_EQ(calls.back() == 0x0E94, r.standings) << r.name;
    if (r.track_flags & 2) {
      EXPECT_EQ(calls, std::vector<uint16_t>{0x0E94}) << r.name;
    }
    if (!r.standings) {
      EXPECT_EQ(states[1].cpu.D[0] & 0xFFFF, 0x00FFu) << r.name;
    }
  }
}

}  // namespace
