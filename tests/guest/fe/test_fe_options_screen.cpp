// The per-player options screen over frames on the game's own system library
// (whole dispatch table, its vertical- and line-interrupt handlers), entered
// as the pre-race sequence calls it: func_01E568 with the two screens before
// it answered at once, the options screen from its BSR at $01E570. Pads are
// scripted per pass of the screen's loop (a pass may take more than one
// frame); each sprite refresh records the objects as that pass's handlers
// left them, each vertical blank the transfers pending for its flush.
#include <cstdlib>
#include <string>

#include "fe_fixture.h"
#include "guest/race_gfx/race_gfx.h"
#include "guestbench/call_log.h"
#include "runtime/dispatch.h"
#include "runtime/fiber.h"
#include "runtime/frame.h"
#include "runtime/m68k_access.h"

using namespace fe_fixture;

namespace {

constexpr uint32_t kObj = 0xFF2554, kObj2 = kObj + 120;
constexpr uint32_t kTwoPlayer = 0xFF189E;
constexpr uint32_t kP1Opt = 0xFF1B5E, kP2Opt = 0xFF1FB6, kP1Money = 0xFF1B84, kP2Money = 0xFF1FDC;
constexpr uint8_t kDown = 0x02, kRight = 0x08, kB = 0x10, kStart = 0x80;

// Object i's pieces (19 objects: the row objects 4-12 and the cursor objects
// 14-18 with a piece per level).
FeObjectBlock block() {
  FeObjectBlock b;
  b.tiles = 2;
  for (int i = 0; i < 19; i++) {
    std::vector<FePiece> pieces;
    const int n = (i >= 4 && i <= 12) || i >= 14 ? 6 : i == 1 ? 2 : 1;
    for (int k = 0; k < n; k++) pieces.push_back({int16_t(4 * k), 0x0500, uint16_t(k), int16_t(-8 * k)});
    b.objects.push_back(pieces);
  }
  return b;
}

FePicture picture(uint16_t w, uint16_t h, uint8_t seed, bool two_maps = false) {
  FePicture p{w, h, {}, 2, seed, {}};
  for (uint16_t i = 0; i < w * h; i++) p.map.push_back(uint16_t(i % 2));
  if (two_maps) p.extra_maps = p.map;
  return p;
}

void rom_data() {
  gb_rom_bytes(0x0B684E, packed_encode(fe_picture_bytes(picture(2, 2, 0x11))));
  gb_rom_bytes(0x0B4044, packed_encode(fe_picture_bytes(picture(30, 12, 0x22, true))));
  gb_rom_bytes(0x0B469A, packed_encode(fe_picture_bytes(picture(18, 10, 0x33))));
  gb_rom_bytes(0x0B4C0C, packed_encode(fe_object_block_bytes(block())));
  for (uint32_t c = 0; c < 16; c++) {
    gb_rom16(0x0B4BEC + 2 * c, fe_colour(7, uint8_t(c % 8), 5));
    gb_rom16(0x01E6E2 + 2 * c, fe_colour(uint8_t(c % 8), 6, 3));
  }
}

// Pads of pad 1 and pad 2 for pass n (written after the vertical-interrupt
// handler read the real ones, so the pass's read finds them); pass 0 is the
// refresh before the fade-in.
using Pads = std::function<std::pair<uint8_t, uint8_t>(int)>;

struct Blank {
  uint16_t phase1, phase2, last1;
  uint16_t colour0, colour2;  // palette_buffer words 0 and 32 (lines 0 and 2)
};

struct ScreenRun {
  bool done = false;
  int frames = 0;
  uint64_t misses = 0;
  std::vector<Blank> blanks;   // one a pass
  std::vector<size_t> queued;  // transfers pending at each vertical blank
  std::vector<GbCallRecord> calls;
  M68kCpu after{};
};

Pads g_pads;
ScreenRun* g_run = nullptr;
int g_pass = 0;

ScreenRun run_screen(uint16_t two_players, const Pads& pads, const std::function<void()>& setup = nullptr,
               int max_frames = 900) {
  ScreenRun run;
  if (!gb_setup_cart(kCart_guest_fe_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size()))) {
    ADD_FAILURE() << "no cartridge";
    return run;
  }
  const char* strict = std::getenv("DURAVUR_STRICT_JSR_STACK");
  const std::string strict_before = strict ? strict : "";
  setenv("DURAVUR_STRICT_JSR_STACK", "1", 1);
  if (!s_game_fiber) glue_init(nullptr, 0);
  machine();
  rom_data();
  gb_ram16(kTwoPlayer, two_players);
  // Option bytes 1-9 and the money of both players.
  for (uint32_t i = 0; i < 9; i++) {
    gb_ram8(kP1Opt + i, uint8_t(i == 8 ? 2 : i % 3));
    gb_ram8(kP2Opt + i, uint8_t(i == 8 ? 1 : (i + 1) % 3));
  }
  gb_ram16(kP1Money, 40);
  gb_ram16(kP2Money, 7);
  g_cpu.SR = 0x2700;
  if (setup) setup();
  gb_calls_reset();
  gb_record_calls({0x02147E, 0x01F618}, GbPass::kReturn);
  gb_record_calls({0x01FD48, 0x020458}, GbPass::kDispatch);
  g_pads = pads;
  g_run = &run;
  g_pass = 0;
  g_gb_call_observer = [](const GbCallRecord& r) {
    if (r.address != 0x020458) return;
    g_run->blanks.push_back({gb_peek_ram16(kObj), gb_peek_ram16(kObj2), gb_peek_ram16(kObj + 2),
                             gb_peek_ram16(kPalette), gb_peek_ram16(kPalette + 64)});
    g_pass++;
  };
  g_gb_vblank = [] {
    g_run->queued.push_back(fe_dma_queue().size());
    vantor_call_addr(0xFF01EA);
    const auto [p1, p2] = g_pads(g_pass);
    gb_ram8(0xFF1BA9, p1);
    gb_ram8(0xFF2001, p2);
  };
  g_gb_hblank = [] { vantor_call_addr(0xFFF9FE); };
  const M68kCpu regs = g_cpu;
  const uint64_t misses = g_miss_count_any;
  g_gb_entry = [regs, &run] {
    g_cpu = regs;
    EXPECT_EQ(gb_call(0x01E568, GB_TRANSLATED), 0);
    run.after = g_cpu;
    run.done = true;
  };
  glue_restart_game_fiber(0);
  for (; run.frames < max_frames && !run.done; run.frames++) machine_run_frame_ex(nullptr, nullptr, nullptr);
  run.misses = g_miss_count_any - misses;
  for (const GbCallRecord& c : g_gb_call_log)
    if (c.address != 0x020458) run.calls.push_back(c);
  g_gb_call_observer = nullptr;
  if (strict)
    setenv("DURAVUR_STRICT_JSR_STACK", strict_before.c_str(), 1);
  else
    unsetenv("DURAVUR_STRICT_JSR_STACK");
  g_gb_vblank = g_gb_hblank = nullptr;
  g_gb_entry = nullptr;
  g_run = nullptr;
  return run;
}

uint8_t ram8(uint32_t a) { return gb_peek_bytes(a, 1)[0]; }

TEST(FeOptionsScreen, OnePlayerStartEndsAfterTheNextRefreshAndWritesBack) {
  // Start from pass 10 on; pad 2 is never read.
  ScreenRun r = run_screen(0, [&](int n) { return std::pair<uint8_t, uint8_t>{n >= 10 ? kStart : 0, kStart}; });
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.misses, 0u);
  // Entered from the pre-race sequence's BSR at $01E570.
  ASSERT_EQ(r.calls.size(), 3u);
  EXPECT_EQ(r.calls[2].address, 0x01FD48u);
  EXPECT_EQ(r.calls[2].ret, 0x01E574u);
  // Phase 3 straight from editing (no dimming), player 2 never dispatched.
  bool saw3 = false;
  for (const Blank& b : r.blanks) {
    EXPECT_TRUE(b.phase1 == 0 || b.phase1 == 3) << b.phase1;
    EXPECT_EQ(b.phase2, 0);
    saw3 |= b.phase1 == 3;
  }
  EXPECT_TRUE(saw3);
  // The pass that set phase 3 is followed by exactly one more (its handler answers 1).
  ASSERT_GE(r.blanks.size(), 12u);
  EXPECT_EQ(r.blanks[10].phase1, 3);
  EXPECT_EQ(r.blanks.size(), 12u);
  for (size_t q : r.queued) EXPECT_LE(q, 16u);
  // Everything written back unchanged, rows 5-7 from the bytes in reverse.
  for (uint32_t i = 0; i < 9; i++) {
    EXPECT_EQ(ram8(kP1Opt + i), uint8_t(i == 8 ? 2 : i % 3)) << i;
    EXPECT_EQ(ram8(kP2Opt + i), uint8_t(i == 8 ? 1 : (i + 1) % 3)) << i;
  }
  // Rows 5, 6, 7 held the bytes at $FF1B65, $FF1B64, $FF1B63 (1, 0, 2).
  EXPECT_EQ(gb_peek_ram16(kObj + 20), 1);
  EXPECT_EQ(gb_peek_ram16(kObj + 22), 0);
  EXPECT_EQ(gb_peek_ram16(kObj + 24), 2);
  EXPECT_EQ(gb_peek_ram16(kObj2 + 20), 2);  // player 2: $FF1FBD
  EXPECT_EQ(gb_peek_ram16(kP1Money), 40);
  EXPECT_EQ(gb_peek_ram16(kP2Money), 7);
  // Display off, interrupts masked on return; lines 2 and 3 never lit.
  EXPECT_EQ(r.after.SR & 0x0700, 0x0700);
  EXPECT_EQ(gb_peek_ram16(0xFF0108) & 0x40, 0);
  for (const Blank& b : r.blanks) EXPECT_EQ(b.colour2, 0);
}

TEST(FeOptionsScreen, OnePlayerBuysAndTheRowsGoBackInTheirBytes) {
  // A button at a time, two blank frames after each (the release wait):
  // Down x8 to row 8 (start level 2, limit 5), Right (level 0), Down, Down
  // (level 4), Right (level 5), B, then Start.
  std::vector<uint8_t> script;
  for (int k = 0; k < 8; k++) script.insert(script.end(), {kDown, 0, 0});
  script.insert(script.end(), {kRight, 0, 0, kDown, 0, 0, kDown, 0, 0, kRight, 0, 0, kB, 0, 0, kStart});
  const int loop_at = 10;
  ScreenRun r = run_screen(0, [&](int n) {
    const int i = n - loop_at;
    const uint8_t pad = i < 0 ? 0 : i < int(script.size()) ? script[size_t(i)] : kStart;
    return std::pair<uint8_t, uint8_t>{pad, 0};
  });
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.misses, 0u);
  EXPECT_EQ(ram8(kP1Opt + 8), 5);
  for (uint32_t i = 0; i < 8; i++) EXPECT_EQ(ram8(kP1Opt + i), uint8_t(i % 3)) << i;
  EXPECT_EQ(gb_peek_ram16(kP1Money), 40);  // row 8 is free
}

TEST(FeOptionsScreen, TwoPlayersFirstDoneDimsWhileTheScreenRunsOn) {
  // Player 1 presses Start from pass 10 on; player 2 from pass 30 on.
  ScreenRun r = run_screen(1, [](int n) {
    return std::pair<uint8_t, uint8_t>{n >= 10 ? kStart : 0, n >= 30 ? kStart : 0};
  });
  ASSERT_TRUE(r.done);
  EXPECT_EQ(r.misses, 0u);
  // Player 1: phase 2 (dimming) then 3, reached before player 2 starts.
  int dim_from = -1, done1 = -1, done2 = -1;
  for (size_t i = 0; i < r.blanks.size(); i++) {
    if (r.blanks[i].phase1 == 2 && dim_from < 0) dim_from = int(i);
    if (r.blanks[i].phase1 == 3 && done1 < 0) done1 = int(i);
    if (r.blanks[i].phase2 >= 2 && done2 < 0) done2 = int(i);
  }
  for (size_t q : r.queued) EXPECT_LE(q, 16u);
  ASSERT_GT(dim_from, 0);
  ASSERT_GT(done1, dim_from);
  ASSERT_GT(done2, done1);
  // At most four steps, one every second pass (plus the step that finds it done).
  EXPECT_EQ(dim_from, 10);
  EXPECT_LE(done1 - dim_from, 2 * 4 + 2);
  EXPECT_LT(done1, 30);
  // Player 1's line 0 dimmed to half while player 2's line 2 stays lit.
  const Blank& mid = r.blanks[size_t(done2 - 1)];
  EXPECT_EQ(mid.colour0, fe_colour(3, 0, 2));
  EXPECT_EQ(mid.colour2, fe_colour(7, 0, 5));
}

TEST(FeOptionsScreen, HeldButtonWaitsForTheNextChange) {
  // Right held for passes 10-29, then released, then Start from pass 40.
  ScreenRun r = run_screen(0, [](int n) {
    const uint8_t pad = n >= 10 && n < 30 ? kRight : n >= 40 ? kStart : 0;
    return std::pair<uint8_t, uint8_t>{pad, 0};
  });
  ASSERT_TRUE(r.done);
  ASSERT_GT(r.blanks.size(), 32u);
  // Phase 1 from the press while the pad byte stays $08; back to 0 on the
  // second pass whose byte differs (pass 31).
  for (int i = 1; i < 10; i++) EXPECT_EQ(r.blanks[size_t(i)].phase1, 0) << i;
  for (int i = 10; i <= 30; i++) EXPECT_EQ(r.blanks[size_t(i)].phase1, 1) << i;
  EXPECT_EQ(r.blanks[31].phase1, 0);
  EXPECT_EQ(r.blanks[10].last1, kRight);
}

// ---------------------------------------------------------------- the unpack stop

TEST(FeOptionsScreenDeathTest, SpriteUnpackPastWorkRamStopsWithABlueBackdrop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        gb_setup_cart(kCart_guest_fe_path, kQd2DispatchTable.data(), uint32_t(kQd2DispatchTable.size()));
        machine();
        rom_data();
        gb_override(0x004512, unpack_past_work_ram<0x0B4C0C>);
        g_m68k_access_hooks.crash_report = report_backdrop;
        g_cpu.SR = 0x2700;
        gb_call(0x01FD48, GB_TRANSLATED);
      },
      "\\[ILLEGAL\\] m68k trap vec=4 pc=01FEDC opcode=4AFC \xE2\x80\x94 abort(.|\n)*backdrop 0E00");
}

}  // namespace
