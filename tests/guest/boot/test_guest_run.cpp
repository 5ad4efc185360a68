// guest-run over a sealed fixture image: the game layer boots it with the
// game's translated routines (the doubled routines run from the image on the
// interpreter), and the dumps show the cold state; with the forced
// interpreter the translated boot stands aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "boot_test_util.h"
#include "cart_guest_race_loop.h"
#include "guest/dashboard/dashboard.h"
#include "guest/race_display/race_display.h"
#include "guest/race_loop/race_loop.h"
#include "guest/sprites/sprites.h"
#include "guestbench/packed_stream.h"
#include "support/child_process.h"

using namespace boot_test;

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The race's stand-ins, taken from the race loop's reference cartridge: every
// callee of the race main and the frame body returns at once; the palette
// step, the colour step, the horizontal routine's words and the race vertical
// handler are the cartridge's, each copied up to its first RTS or RTE (an RTE
// becomes an RTS: the game layer enters interrupt handlers as calls). The
// vertical handler also counts vblank_counter before it returns, as the
// race's own handler does: the vertical-blank wait of the screen change after
// the race relies on it. The race logic ($00DB02, called by the vertical
// handler) ends the race once 20 frame bodies have run. The fixture track
// gives the translated race set-up something to build. The front end's
// stand-in asks for a demonstration the first time (no demonstration has
// picked its track yet) and then waits for ever, frame by frame, so that
// the run ends with what the race and the flow after it left.
void put_race_standins(std::vector<uint8_t>& img) {
  const std::vector<uint8_t> cart = read_all(kCart_guest_race_loop_path);
  ASSERT_GE(cart.size(), 0x020400u) << kCart_guest_race_loop_path;
  // Returns the address of the final RTS.
  const auto copy = [&](uint32_t from) {
    for (uint32_t a = from; a + 1 < cart.size(); a += 2) {
      img[a] = cart[a], img[a + 1] = cart[a + 1];
      const uint16_t op = uint16_t(cart[a] << 8 | cart[a + 1]);
      if (op == 0x4E73) gb_put16(img, a, 0x4E75);  // the game layer enters interrupt handlers as calls
      if (op == 0x4E75 || op == 0x4E73) return a;
    }
    return uint32_t(cart.size());
  };
  for (uint32_t a : {0x0012E8u, 0x001458u, 0x002304u, 0x0023B2u, 0x002520u, 0x002628u, 0x004512u, 0x0052C2u,
                     0x006996u, 0x007218u, 0x007336u, 0x00754Cu, 0x0079D6u, 0x007A10u, 0x007F90u, 0x007FA8u,
                     0x008402u, 0x008414u, 0x0084E6u, 0x008548u, 0x0087EAu, 0x0087FCu, 0x00887Cu, 0x0088A2u,
                     0x00893Au, 0x008B32u, 0x00977Cu, 0x009FB6u, 0x00B85Eu, 0x00DAE8u, 0x00E66Au, 0x00F37Eu,
                     0x00F522u, 0x00F7FAu, 0x00FF6Au, 0x0253EEu, 0x025418u, 0x004682u, 0x00673Cu, 0x0203E0u})
    copy(a);
  // ADDQ.W #1,$FF01C6; RTS in place of the vertical handler's return
  const uint32_t handler_end = copy(0x004714);
  const uint16_t count[] = {0x5279, 0x00FF, 0x01C6, 0x4E75};
  for (size_t i = 0; i < std::size(count); ++i) gb_put16(img, handler_end + 2 * uint32_t(i), count[i]);
  // TST.W $FF189C; BNE.S wait; MOVE.W #0,$FF23B2; RTS;
  // wait: MOVE.W $FF01C6,D0; CMP.W $FF01C6,D0; BEQ.S *-6; BRA.S wait
  const uint16_t front[] = {0x4A79, 0x00FF, 0x189C, 0x660A, 0x33FC, 0x0000, 0x00FF, 0x23B2, 0x4E75,
                            0x3039, 0x00FF, 0x01C6, 0xB079, 0x00FF, 0x01C6, 0x67F8, 0x60F0};
  for (size_t i = 0; i < std::size(front); ++i) gb_put16(img, 0x01E764 + 2 * uint32_t(i), front[i]);
  // Every track of the table is one track record at $0C0000: 60 entries in
  // its packed block, a curve table, empty feature and part lists.
  constexpr uint32_t kRecord = 0x0C0000, kCurves = 0x0C0F00, kBlock = 0x0C1000, kEnd = 0x0FFFF8;
  for (uint32_t n = 0; n < 64; ++n) gb_put32(img, kGbTrackTable + 4 * n, kRecord);
  gb_put8(img, kRecord + 7, 2);
  gb_put8(img, kRecord + 20, 60), gb_put8(img, kRecord + 21, 50), gb_put8(img, kRecord + 22, 7), gb_put8(img, kRecord + 23, 9);
  gb_put32(img, kRecord + 24, 0x12345678);
  gb_put32(img, kRecord + 28, kBlock);
  gb_put16(img, kRecord + 34, 256);
  gb_put32(img, kRecord + 36, kCurves);
  for (uint32_t at : {64u, 68u, 72u, 76u, 144u}) gb_put32(img, kRecord + at, kEnd);  // feature lists, part list
  gb_put32(img, kEnd, 0xFFFFFFFF);
  for (uint32_t i = 0; i < 16; ++i) gb_put8(img, kCurves + i, uint8_t(int8_t(i & 1 ? -int(i / 2) : int(i / 2))));
  std::vector<uint8_t> block = {0x00, 60, 0x00, 0x06, 0x12, 0x34};
  for (uint32_t s = 0; s < 3; ++s)
    for (uint32_t i = 0; i < 60; ++i) block.push_back(uint8_t(s == 2 ? i * 7 + i / 5 : 0x40 * s + i));
  const std::vector<uint8_t> packed = packed_encode(block);
  for (size_t i = 0; i < packed.size(); ++i) gb_put8(img, kBlock + uint32_t(i), packed[i]);
  // CMPI.W #20,$FF23B4; BCS.S +8; MOVE.W #1,$FF2336; RTS
  const uint16_t logic[] = {0x0C79, 0x0014, 0x00FF, 0x23B4, 0x6508, 0x33FC, 0x0001, 0x00FF, 0x2336, 0x4E75};
  for (size_t i = 0; i < std::size(logic); ++i) gb_put16(img, 0x00DB02 + 2 * uint32_t(i), logic[i]);
  // The road-table kernels' jump tables: code c to a line routine of its set.
  constexpr uint32_t kSetA[5] = {0x7B88, 0x7BA4, 0x7BEC, 0x7C14, 0x7C3E};
  constexpr uint32_t kSetB[4] = {0x7D64, 0x7D84, 0x7DA8, 0x7DD2}, kSetC[4] = {0x7EF8, 0x7F18, 0x7F3C, 0x7F66};
  for (uint32_t c = 0; c < 32; ++c) {
    gb_put32(img, 0x007B08 + 4 * c, kSetA[c % 5]);
    gb_put32(img, 0x007CE4 + 4 * c, kSetB[c % 4]);
    gb_put32(img, 0x007E78 + 4 * c, kSetC[c % 4]);
  }
}

struct GuestRunResult {
  ChildResult child;
  std::string out;
  std::vector<uint8_t> ram, vram, cram, vsram;
};

// Each test its own directory: ctest runs them side by side. `race_vblank`
// false runs the image's stand-in in place of the race vertical handler.
GuestRunResult guest_run(const std::string& name, const std::map<std::string, std::string>& env,
                         bool race_vblank = false) {
  const char* bin = std::getenv("QD2_BINARY_DIR");
  const std::string dir = std::string(bin ? bin : std::filesystem::current_path().string()) + "/guest_run_" + name;
  mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> img = gb_fixture_image();
  gb_put_68k_standins(img);
  put_race_standins(img);
  gb_seal(img, true);
  const std::string image = dir + "/fixture.bin";
  std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), std::streamsize(img.size()));
  GuestRunResult r;
  // The image's stand-ins where the dispatcher is sent: the race vertical
  // handler (inside the translated installer's range), the palette step the
  // translated palette work calls, the race logic and the front end (the
  // palette work's colour step is the translated one).
  std::vector<std::string> args = {QD2_GUEST_RUN_EXE, image, "--frames", "360", "--dump", dir + "/dump",
                                   "--standin", "203E0", "--standin", "DB02", "--standin", "1E764"};
  if (!race_vblank) args.insert(args.end(), {"--standin", "4714"});
  r.child = run_child(args, env, dir, dir + "/out.txt");
  const std::vector<uint8_t> out = read_all(dir + "/out.txt");
  r.out.assign(out.begin(), out.end());
  r.ram = read_all(dir + "/dump.ram");
  r.vram = read_all(dir + "/dump.vram");
  r.cram = read_all(dir + "/dump.cram");
  r.vsram = read_all(dir + "/dump.vsram");
  return r;
}

uint16_t word(const std::vector<uint8_t>& ram, uint32_t a) { return uint16_t(ram[a & 0xFFFF] << 8 | ram[(a + 1) & 0xFFFF]); }

TEST(GuestRun, BootsAFixtureImageThroughTheGameLayer) {
  const GuestRunResult r = guest_run("translated", {});
  ASSERT_EQ(r.child.status, 0) << r.child.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("frames=360 fbhash=[0-9a-f]{16} fps=[0-9]+\n"))) << r.out;
  ASSERT_EQ(r.ram.size(), 65536u);
  EXPECT_EQ(r.vram.size(), 65536u);
  EXPECT_EQ(r.cram.size(), 128u);
  EXPECT_EQ(r.vsram.size(), 80u);
  EXPECT_EQ(r.ram[gram::first_pass_flag & 0xFFFF], 0xFF);
  EXPECT_EQ(word(r.ram, gram::rng16_state), 0xC2FA) << "the boot's draws and the demonstration grid's one";
  EXPECT_EQ(word(r.ram, gram::demo_mode), 0xFFFF) << "the front end's stand-in asked for a demonstration";
  EXPECT_EQ(word(r.ram, gram::demo_start_flag), 1);
  // The demonstration forced sound_mode to 1 and title_option to 2 for its
  // race; the flow puts both back after the race.
  EXPECT_EQ(word(r.ram, gram::sound_mode), 0) << "not put back after the race";
  EXPECT_EQ(word(r.ram, gram::title_option), 0) << "not put back after the race";
  EXPECT_EQ(std::string(r.ram.begin() + (gram::player1_name & 0xFFFF), r.ram.begin() + (gram::player1_name & 0xFFFF) + 12),
            "PLAYER ONE  ");
  // The demonstration entered the race main: it built the race on the fixture
  // track and ran frame bodies, with no dispatch miss for a race loop address.
  EXPECT_EQ(uint32_t(word(r.ram, gram::track_record_ptr)) << 16 | word(r.ram, gram::track_record_ptr + 2), 0x0C0000u);
  EXPECT_GE(word(r.ram, gram::race_frame_counter), 1) << "no frame body ran";
  // The race ended: 20 frame bodies, one more once race_over was set, then the
  // closing fade over cleared target palettes until the fade state went
  // negative.
  EXPECT_EQ(word(r.ram, gram::race_over), 1);
  EXPECT_GE(word(r.ram, gram::race_frame_counter), 22);
  EXPECT_EQ(word(r.ram, gram::race_fade_mode), 2);
  EXPECT_EQ(word(r.ram, gram::race_fade_state), 0xFFFF);
  for (uint32_t i = 0; i < 128; i += 2) EXPECT_EQ(word(r.ram, gram::race_palettes + i), 0) << "race_palettes + " << i;
  // The race main returned to its caller at $001FEA: the screen change called
  // there installed the front end's handler pair, the flow put the saved words
  // back (above) and went round to the front end, whose stand-in now waits
  // without a second demonstration.
  EXPECT_EQ(uint32_t(word(r.ram, gram::vint_trampoline + 2)) << 16 | word(r.ram, gram::vint_trampoline + 4), 0x01E722u);
  EXPECT_EQ(uint32_t(word(r.ram, gram::hint_trampoline + 2)) << 16 | word(r.ram, gram::hint_trampoline + 4), 0x01E762u);
  EXPECT_EQ(word(r.ram, gram::demo_track_cursor), 1);
  EXPECT_EQ(r.child.err.find("$004714"), std::string::npos) << r.child.err;
  // The race main's dashboard set-up drew player 1's panels (the first
  // entry's attribute word) and laid out plane A's first dashboard cell.
  EXPECT_EQ(word(r.ram, gram::hud_sprites_p1 + 4), 0x8004);
  EXPECT_EQ(uint16_t(r.vram[0xC004] << 8 | r.vram[0xC005]), 0x8004);
  std::vector<uint32_t> watched;
  for (const DispatchEntry& e : kRaceLoopDispatch) watched.push_back(e.address);
  for (const DispatchEntry& e : kDashboardDispatch) watched.push_back(e.address);
  for (uint32_t address : watched) {
    char text[16];
    std::snprintf(text, sizeof text, "$%06X", address);
    EXPECT_EQ(r.child.err.find(std::string("miss: ") + text), std::string::npos) << r.child.err;
    EXPECT_EQ(r.child.err.find(std::string("miss ") + text), std::string::npos) << r.child.err;
  }
}

// The same run with the race's own vertical handler: the frame bodies'
// frames are uploaded, with no dispatch miss of a race display or sprite
// and view window address and no stack mismatch at any call site. The
// handler calls the translated race logic directly (the image's stand-in at
// $00DB02 is reached only through the dispatcher), so this race does not end
// within the run.
TEST(GuestRun, RaceRunsWithItsOwnVerticalHandler) {
  const GuestRunResult r =
      guest_run("race_vblank", {{"DURAVUR_STRICT_JSR_STACK", "1"}, {"DURAVUR_FLOOR", "0"}}, true);
  ASSERT_EQ(r.child.status, 0) << r.child.err;
  ASSERT_EQ(r.ram.size(), 65536u);
  EXPECT_EQ(r.child.err.find("JSR stack mismatch"), std::string::npos) << r.child.err;
  std::vector<uint32_t> watched;
  for (const DispatchEntry& e : kRaceDisplayDispatch) watched.push_back(e.address);
  for (const DispatchEntry& e : kSpritesDispatch) watched.push_back(e.address);
  // The view passes' object passes, window drivers and requests by address,
  // whatever the table holds.
  for (uint32_t a : {0x00A41Cu, 0x00A43Cu, 0x00A492u, 0x00A544u, 0x00A670u, 0x00A896u, 0x00A8C4u, 0x00A940u,
                     0x00A9B2u, 0x00AB02u, 0x00AB52u, 0x00AE7Au, 0x00AE90u, 0x00AFC2u, 0x00B008u, 0x00B04Cu,
                     0x00B1B2u})
    watched.push_back(a);
  for (uint32_t address : watched) {
    char text[16];
    std::snprintf(text, sizeof text, "$%06X", address);
    EXPECT_EQ(r.child.err.find(std::string("miss: ") + text), std::string::npos) << r.child.err;
    EXPECT_EQ(r.child.err.find(std::string("miss ") + text), std::string::npos) << r.child.err;
  }
  EXPECT_GE(word(r.ram, gram::race_frame_counter), 1) << "no frame body ran";
  EXPECT_NE(word(r.ram, gram::race_vblank_count), 0) << "the handler never ran";
  EXPECT_GE(word(r.ram, gram::vblank_dma_peak), 0x0348) << "no frame uploaded";
}

TEST(GuestRun, ForcedInterpreterRunsTheImageItself) {
  const GuestRunResult r = guest_run("interpreted", {{"DURAVUR_FORCE_INTERP", "1"}});
  ASSERT_EQ(r.child.status, 0) << r.child.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("frames=360 fbhash=[0-9a-f]{16} fps=[0-9]+\n"))) << r.out;
  EXPECT_NE(r.child.err.find("[FORCE_INTERP] enabled"), std::string::npos);
  ASSERT_EQ(r.ram.size(), 65536u);
  EXPECT_EQ(r.ram[gram::first_pass_flag & 0xFFFF], 0x00) << "the fixture holds no boot code of its own";
}

}  // namespace

namespace {

// Routine mode: the race loop's per-frame snapshot from the race loop's
// reference cartridge, once through the game's table and once on the
// interpreter (its listing): the same registers, flags and work RAM.
struct RoutineRun {
  ChildResult child;
  std::string out, regs;
  std::vector<uint8_t> ram, vsram;
};

RoutineRun routine_run(const std::string& name, const std::map<std::string, std::string>& env,
                       const std::vector<std::string>& extra = {}) {
  const char* bin = std::getenv("QD2_BINARY_DIR");
  const std::string dir = std::string(bin ? bin : std::filesystem::current_path().string()) + "/guest_run_" + name;
  mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> ram(65536, 0);
  for (size_t i = 0; i < ram.size(); ++i) ram[i] = uint8_t(i * 7 + (i >> 8));
  ram[0x217E] = 0, ram[0x217F] = 18;  // car_count
  std::ofstream(dir + "/preset.ram", std::ios::binary).write(reinterpret_cast<const char*>(ram.data()), 65536);
  std::vector<std::string> args = {QD2_GUEST_RUN_EXE, kCart_guest_race_loop_path, "--routine", "E170",
                                   "--ram", dir + "/preset.ram", "--reg", "A3=FF8408", "--reg", "D7=12345678",
                                   "--dump", dir + "/dump"};
  args.insert(args.end(), extra.begin(), extra.end());
  RoutineRun r;
  r.child = run_child(args, env, dir, dir + "/out.txt");
  const std::vector<uint8_t> out = read_all(dir + "/out.txt"), regs = read_all(dir + "/dump.regs");
  r.out.assign(out.begin(), out.end());
  r.regs.assign(regs.begin(), regs.end());
  r.ram = read_all(dir + "/dump.ram");
  r.vsram = read_all(dir + "/dump.vsram");
  return r;
}

TEST(GuestRun, RoutineModeRunsOneRoutineTranslatedOrOnTheInterpreter) {
  const RoutineRun t = routine_run("routine_translated", {});
  const RoutineRun i = routine_run("routine_interpreted", {{"DURAVUR_FORCE_INTERP", "1"}});
  ASSERT_EQ(t.child.status, 0) << t.child.err;
  ASSERT_EQ(i.child.status, 0) << i.child.err;
  EXPECT_TRUE(std::regex_match(t.out, std::regex("routine=\\$00E170 status=0 insns=[0-9]+\n"))) << t.out;
  EXPECT_NE(i.child.err.find("[FORCE_INTERP] enabled"), std::string::npos);
  EXPECT_NE(t.regs.find("D7=1234FFFF\n"), std::string::npos) << t.regs;
  EXPECT_NE(t.regs.find("A7=00FFFE00\n"), std::string::npos) << t.regs;
  EXPECT_NE(t.regs.find("flags="), std::string::npos) << t.regs;
  EXPECT_EQ(t.regs, i.regs);
  ASSERT_EQ(t.ram.size(), 65536u);
  EXPECT_EQ(t.ram, i.ram);
  EXPECT_EQ(t.vsram.size(), 80u);
  EXPECT_EQ(t.vsram, i.vsram);
  // A stand-in in place of the translated routine: the image's code on the
  // interpreter, entered through the dispatcher, with the same outcome.
  const RoutineRun s = routine_run("routine_standin", {}, {"--standin", "E170"});
  ASSERT_EQ(s.child.status, 0) << s.child.err;
  EXPECT_NE(s.child.err.find("--standin E170: the image's code replaces the game's routine there"), std::string::npos)
      << s.child.err;
  EXPECT_EQ(s.regs, t.regs);
  EXPECT_EQ(s.ram, t.ram);
  // Car 18's position long from the car table into the snapshot table.
  EXPECT_EQ(std::vector<uint8_t>(t.ram.begin() + 0x053C + 12 * 18, t.ram.begin() + 0x053C + 12 * 18 + 6),
            std::vector<uint8_t>(t.ram.begin() + 0x173C + 6 * 18, t.ram.begin() + 0x173C + 6 * 18 + 6));
}

// The dumps carry VSRAM as the routine left it: a routine of a fixture image
// that writes its first two words, on the interpreter.
TEST(GuestRun, RoutineModeDumpsVsram) {
  const char* bin = std::getenv("QD2_BINARY_DIR");
  const std::string dir = std::string(bin ? bin : std::filesystem::current_path().string()) + "/guest_run_vsram";
  mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> img = gb_fixture_image();
  // MOVE.L #$40000010,$C00004; MOVE.W #$0123,$C00000; MOVE.W #$0345,$C00000; RTS
  const uint16_t code[] = {0x23FC, 0x4000, 0x0010, 0x00C0, 0x0004, 0x33FC, 0x0123, 0x00C0,
                           0x0000, 0x33FC, 0x0345, 0x00C0, 0x0000, 0x4E75};
  for (size_t i = 0; i < std::size(code); ++i) gb_put16(img, 0x000300 + 2 * uint32_t(i), code[i]);
  gb_seal(img, true);
  const std::string image = dir + "/fixture.bin";
  std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), std::streamsize(img.size()));
  const ChildResult child = run_child({QD2_GUEST_RUN_EXE, image, "--routine", "300", "--dump", dir + "/dump"},
                                      {{"DURAVUR_FORCE_INTERP", "1"}}, dir, dir + "/out.txt");
  ASSERT_EQ(child.status, 0) << child.err;
  const std::vector<uint8_t> vsram = read_all(dir + "/dump.vsram");
  ASSERT_EQ(vsram.size(), 80u);
  EXPECT_EQ(std::vector<uint8_t>(vsram.begin(), vsram.begin() + 6), (std::vector<uint8_t>{0x01, 0x23, 0x03, 0x45, 0, 0}));
}

TEST(GuestRun, RoutineModeRefusesBadArguments) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } kCases[] = {
      {{"--reg", "Q9=1"}, "--reg Q9=1"},
      {{"--standin", "4715"}, "--standin 4715 is not an even 24-bit hexadecimal address"},
      {{"--standin", "1004714"}, "--standin 1004714 is not"},
      {{"--standin", "47G4"}, "--standin 47G4 is not"},
      {{"--standin"}, "--standin needs a value"},
  };
  for (const auto& c : kCases) {
    const RoutineRun bad = routine_run("routine_bad", {}, c.args);
    EXPECT_EQ(bad.child.status, 2) << c.message;
    EXPECT_NE(bad.child.err.find(c.message), std::string::npos) << bad.child.err;
  }
}

}  // namespace
