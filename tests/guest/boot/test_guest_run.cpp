// guest-run over a sealed fixture image: the game layer boots it with the
// game's translated routines (the doubled routines run from the image on the
// interpreter), and the dumps show the cold state; with the forced
// interpreter the translated boot stands aside.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "boot_test_util.h"
#include "cart_guest_race_loop.h"
#include "support/child_process.h"

using namespace boot_test;

namespace {

std::vector<uint8_t> read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct GuestRunResult {
  ChildResult child;
  std::string out;
  std::vector<uint8_t> ram, vram, cram;
};

// Each test its own directory: ctest runs them side by side.
GuestRunResult guest_run(const std::string& name, const std::map<std::string, std::string>& env) {
  const char* bin = std::getenv("QD2_BINARY_DIR");
  const std::string dir = std::string(bin ? bin : std::filesystem::current_path().string()) + "/guest_run_" + name;
  mkdir(dir.c_str(), 0755);
  std::vector<uint8_t> img = gb_fixture_image();
  gb_put_68k_standins(img);
  gb_seal(img, true);
  const std::string image = dir + "/fixture.bin";
  std::ofstream(image, std::ios::binary).write(reinterpret_cast<const char*>(img.data()), std::streamsize(img.size()));
  GuestRunResult r;
  r.child = run_child({QD2_GUEST_RUN_EXE, image, "--frames", "300", "--dump", dir + "/dump"}, env, dir, dir + "/out.txt");
  const std::vector<uint8_t> out = read_all(dir + "/out.txt");
  r.out.assign(out.begin(), out.end());
  r.ram = read_all(dir + "/dump.ram");
  r.vram = read_all(dir + "/dump.vram");
  r.cram = read_all(dir + "/dump.cram");
  return r;
}

uint16_t word(const std::vector<uint8_t>& ram, uint32_t a) { return uint16_t(ram[a & 0xFFFF] << 8 | ram[(a + 1) & 0xFFFF]); }

TEST(GuestRun, BootsAFixtureImageThroughTheGameLayer) {
  const GuestRunResult r = guest_run("translated", {});
  ASSERT_EQ(r.child.status, 0) << r.child.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("frames=300 fbhash=[0-9a-f]{16} fps=[0-9]+\n"))) << r.out;
  ASSERT_EQ(r.ram.size(), 65536u);
  EXPECT_EQ(r.vram.size(), 65536u);
  EXPECT_EQ(r.cram.size(), 128u);
  EXPECT_EQ(r.ram[gram::first_pass_flag & 0xFFFF], 0xFF);
  EXPECT_EQ(word(r.ram, gram::rng16_state), 0x3A7D);
  EXPECT_EQ(word(r.ram, gram::demo_mode), 0xFFFF) << "the front end's stand-in asked for a demonstration";
  EXPECT_EQ(word(r.ram, gram::demo_start_flag), 1);
  EXPECT_EQ(word(r.ram, gram::sound_mode), 1) << "forced while the demonstration waits in the display-mode switch";
  EXPECT_EQ(std::string(r.ram.begin() + (gram::player1_name & 0xFFFF), r.ram.begin() + (gram::player1_name & 0xFFFF) + 12),
            "PLAYER ONE  ");
}

TEST(GuestRun, ForcedInterpreterRunsTheImageItself) {
  const GuestRunResult r = guest_run("interpreted", {{"DURAVUR_FORCE_INTERP", "1"}});
  ASSERT_EQ(r.child.status, 0) << r.child.err;
  EXPECT_TRUE(std::regex_match(r.out, std::regex("frames=300 fbhash=[0-9a-f]{16} fps=[0-9]+\n"))) << r.out;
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
  std::vector<uint8_t> ram;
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
  // Car 18's position long from the car table into the snapshot table.
  EXPECT_EQ(std::vector<uint8_t>(t.ram.begin() + 0x053C + 12 * 18, t.ram.begin() + 0x053C + 12 * 18 + 6),
            std::vector<uint8_t>(t.ram.begin() + 0x173C + 6 * 18, t.ram.begin() + 0x173C + 6 * 18 + 6));
}

TEST(GuestRun, RoutineModeRefusesBadArguments) {
  const RoutineRun bad_reg = routine_run("routine_bad_reg", {}, {"--reg", "Q9=1"});
  EXPECT_EQ(bad_reg.child.status, 2);
  EXPECT_NE(bad_reg.child.err.find("--reg Q9=1"), std::string::npos) << bad_reg.child.err;
}

}  // namespace
